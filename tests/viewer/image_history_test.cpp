// The image history as a table of edits: what is kept after many, how far undo goes, redo
// only where a result lies ahead, the low-memory rule and the description's length.
#include "viewer/image_history.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/utf8.h"
#include "test_env.h"

namespace {

// A 1 x 1 bitmap whose blue value tells which edit made it.
std::unique_ptr<imaging::Dib> Tagged(int tag) {
  auto dib = std::make_unique<imaging::Dib>();
  dib->Create(1, 1, 24);
  dib->SetPixel24(0, 0, DWORD(tag));
  return dib;
}

int TagOf(const imaging::Dib* dib) {
  if (!dib) return -1;
  BYTE bgr[3];
  dib->GetPixelColor(0, 0, bgr);
  return bgr[0];
}

// Free space that leaves the spill no room at all.
std::uint64_t HistorySpillReserve() {
  return viewer::HistorySpill::kFreeReserve;
}

void AddEdits(CImageHistory& history, int first, int last) {
  for (int i = first; i <= last; ++i) history.Add(Tagged(i), "edit " + std::to_string(i));
}

TEST(ImageHistory, SixtyEditsKeepTheLastFortyNineAndUndoReachesTheImageAsLoaded) {
  CImageHistory history;
  AddEdits(history, 1, 60);
  EXPECT_EQ(history.GetUndoCount(), 49);
  EXPECT_EQ(TagOf(history.GetCurrentDib()), 60);
  EXPECT_EQ(history.GetUndoDescription(), "edit 60");
  for (int expected = 59; expected >= 12; --expected) {
    EXPECT_EQ(TagOf(history.Undo()), expected);
    EXPECT_EQ(history.GetUndoDescription(), "edit " + std::to_string(expected));
  }
  EXPECT_EQ(history.Undo(), nullptr);  // the 49th undo: the image as loaded
  EXPECT_EQ(history.GetUndoCount(), 0);
  EXPECT_EQ(history.GetCurrentDib(), nullptr);
  EXPECT_EQ(history.Undo(), nullptr);  // nothing further back
  EXPECT_EQ(history.GetUndoCount(), 0);
  EXPECT_EQ(TagOf(history.Redo()), 12);
  EXPECT_EQ(history.GetRedoDescription(), "edit 13");
}

TEST(ImageHistory, RedoOnlyWhereAResultLiesAhead) {
  struct Case {
    const char* what;
    int adds;
    int undos;
    bool canRedo;
  } cases[] = {
      {"fresh", 0, 0, false},
      {"right after an add", 2, 0, false},
      {"after an undo", 2, 1, true},
      {"undone to the image as loaded", 2, 2, true},
  };
  for (const Case& c : cases) {
    CImageHistory history;
    AddEdits(history, 1, c.adds);
    for (int i = 0; i < c.undos; ++i) history.Undo();
    EXPECT_EQ(history.CanRedo(), c.canRedo) << c.what;
    const int count = history.GetUndoCount();
    imaging::Dib* current = history.GetCurrentDib();
    imaging::Dib* redone = history.Redo();
    if (c.canRedo) {
      EXPECT_EQ(history.GetUndoCount(), count + 1) << c.what;
      EXPECT_EQ(redone, history.GetCurrentDib()) << c.what;
    } else {
      // Without a stored result the count must not move past what is kept.
      EXPECT_EQ(redone, nullptr) << c.what;
      EXPECT_EQ(history.GetUndoCount(), count) << c.what;
      EXPECT_EQ(history.GetCurrentDib(), current) << c.what;
    }
    history.Clear();
    EXPECT_FALSE(history.CanRedo()) << c.what;
    EXPECT_EQ(history.GetUndoCount(), 0) << c.what;
  }
}

TEST(ImageHistory, AnEditAfterUndoFreesTheRedoEntries) {
  CImageHistory history;
  AddEdits(history, 1, 3);
  history.Undo();
  history.Undo();
  ASSERT_TRUE(history.CanRedo());
  history.Add(Tagged(9), "edit 9");
  EXPECT_FALSE(history.CanRedo());
  EXPECT_EQ(history.GetRedoDescription(), "");
  EXPECT_EQ(history.GetUndoCount(), 2);
  EXPECT_EQ(TagOf(history.GetCurrentDib()), 9);
  EXPECT_EQ(TagOf(history.Undo()), 1);
}

TEST(BitmapReleaser, FreesWhatItIsHandedFromAnyThreadByFlushOrByItsEnd) {
  for (bool flush : {true, false}) {
    SCOPED_TRACE(flush);
    viewer::BitmapReleaser releaser;
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t)
      senders.emplace_back([&] {
        for (int i = 0; i < 50; ++i) releaser.Release(Tagged(i));
        releaser.Release(nullptr);
      });
    for (std::thread& s : senders) s.join();
    // Flush waits for the thread; the end stops and joins it with bitmaps still queued
    // (the memory checkers report any left behind).
    if (flush) releaser.Flush();
  }
}

TEST(BitmapReleaser, ALastHoldEndsOffTheCallersThreadAndAShareStaysAlive) {
  // A picture the viewer stops showing is handed over as any object: whoever ends it records
  // the thread it ended on.
  struct Ending {
    explicit Ending(std::thread::id* where) : endedOn(where) {}
    ~Ending() { *endedOn = std::this_thread::get_id(); }
    std::thread::id* endedOn;
  };
  std::thread::id lastEndedOn, sharedEndedOn;
  auto shared = std::make_shared<Ending>(&sharedEndedOn);
  {
    viewer::BitmapReleaser releaser;
    releaser.Release(std::make_shared<Ending>(&lastEndedOn));
    releaser.Release(shared);  // a hold the caller keeps
    releaser.Flush();
    EXPECT_NE(lastEndedOn, std::thread::id());
    EXPECT_NE(lastEndedOn, std::this_thread::get_id());
    EXPECT_EQ(sharedEndedOn, std::thread::id()) << "ended while the caller still held it";
  }
  shared.reset();
  EXPECT_EQ(sharedEndedOn, std::this_thread::get_id());
}

TEST(ImageHistory, ShortOfMemoryEachEditDropsOneOldResultButNeverTheLast) {
  std::uint64_t free = 0;
  CImageHistory history;
  history.SetFreeMemoryProbe([&] { return free; });
  // Each row: the free memory at the add, and the count and oldest tag after it.
  struct Step {
    std::uint64_t free;
    int count;
    int oldest;
  } steps[] = {
      {0, 1, 1},        // one entry: nothing to drop
      {0, 2, 1},        // with one before the add, nothing is dropped either
      {0, 2, 2},        // two before: the oldest goes
      {1 << 20, 3, 2},  // enough memory again: the history grows
      {0, 3, 3},
  };
  int tag = 0;
  for (const Step& step : steps) {
    free = step.free;
    history.Add(Tagged(++tag), "edit");
    EXPECT_EQ(history.GetUndoCount(), step.count) << "edit " << tag;
    int count = history.GetUndoCount();
    imaging::Dib* oldest = history.GetCurrentDib();
    while (count-- > 1) oldest = history.Undo();
    EXPECT_EQ(TagOf(oldest), step.oldest) << "edit " << tag;
    while (history.CanRedo()) history.Redo();
  }
}

TEST(ImageHistory, DescriptionsAreCutAtTwoHundredNinetyNineCharacters) {
  std::string long_text;
  for (int i = 0; i < 400; ++i) long_text += "轉";
  CImageHistory history;
  history.Add(Tagged(1), long_text);
  const std::string kept = history.GetUndoDescription();
  EXPECT_EQ(platform::utf8::Count(kept), 299u);
  EXPECT_TRUE(platform::utf8::IsValid(kept));
  history.Add(Tagged(2), "右轉");
  EXPECT_EQ(history.GetUndoDescription(), "右轉");
}

// ---------------------------------------------------------------- byte budget and spill

// A 64 x 48 bitmap of 24 bits, 1 bit or 16-bit grey, its pixels all following from `tag`.
std::unique_ptr<imaging::Dib> Patterned(int tag, int bits = 24) {
  auto dib = std::make_unique<imaging::Dib>();
  if (bits == 1) {
    const imaging::RGBQUAD palette[2] = {{0, 0, 0, 0}, {BYTE(tag), 255, 255, 0}};
    dib->Create(64, 48, 1, 2, palette);
  } else {
    dib->Create(64, 48, bits, 0, nullptr, nullptr, bits == 16 ? 1 : 0);
  }
  for (std::int64_t i = 0; i < dib->GetImageSize(); ++i) dib->bits[i] = BYTE(i * 7 + tag * 13);
  return dib;
}

// Header, colour table and rows compared byte for byte.
bool SameBitmap(const imaging::Dib* a, const imaging::Dib& b) {
  return a && a->GetImageSize() == b.GetImageSize() &&
         std::memcmp(a->header, b.header, 40 + std::size_t(b.GetColorCount()) * 4) == 0 &&
         std::memcmp(a->bits, b.bits, std::size_t(b.GetImageSize())) == 0;
}

class ImageHistorySpill : public ::testing::Test {
 protected:
  void SetUp() override {
    history.GetSpill().SetFolder(folder.string());
    // Room for three of the bitmaps: the current one and its two neighbours.
    history.SetMemoryBudget(std::uint64_t(Patterned(0)->GetImageSize()) * 3);
  }
  // Adds edits first..last, keeping a copy of each to compare with.
  void AddEdits(int first, int last, int bits = 24) {
    for (int i = first; i <= last; ++i) {
      expected[i] = Patterned(i, bits);
      history.Add(Patterned(i, bits), "edit " + std::to_string(i));
    }
  }
  int FilesInFolder() const {
    return int(std::distance(std::filesystem::directory_iterator(folder),
                             std::filesystem::directory_iterator()));
  }
  std::filesystem::path folder = picora::test::MakeTempDir("history-spill");
  CImageHistory history;
  std::map<int, std::unique_ptr<imaging::Dib>> expected;
};

TEST_F(ImageHistorySpill, BeyondTheBudgetOldStepsSpillAndComeBackExactly) {
  for (int bits : {24, 1, 16}) {
    SCOPED_TRACE(bits);
    history.Clear();
    const std::uint64_t one = std::uint64_t(Patterned(0, bits)->GetImageSize());
    history.SetMemoryBudget(3 * one);
    AddEdits(1, 12, bits);
    EXPECT_LE(history.GetBytesInMemory(), 3 * one);
    EXPECT_TRUE(history.IsSpilled(0));
    EXPECT_FALSE(history.IsSpilled(11));
    EXPECT_EQ(history.GetSpill().GetSpilledBytes() > 0, true);
    // The file has no name: nothing appears in its folder.
    EXPECT_EQ(FilesInFolder(), 0);
    // Back to the image as loaded, every step pixel-exact, the budget kept all the way.
    for (int step = 11; step >= 1; --step) {
      std::string error;
      ASSERT_TRUE(SameBitmap(history.Undo(&error), *expected[step])) << step << " " << error;
      EXPECT_EQ(history.GetUndoDescription(), "edit " + std::to_string(step));
      EXPECT_LE(history.GetBytesInMemory(), 3 * one);
    }
    EXPECT_EQ(history.Undo(), nullptr);
    // And forward again.
    for (int step = 1; step <= 12; ++step)
      ASSERT_TRUE(SameBitmap(history.Redo(), *expected[step])) << step;
  }
  history.Clear();
  EXPECT_EQ(history.GetSpill().GetSpilledBytes(), 0u);
}

TEST_F(ImageHistorySpill, TheBudgetKeepsRoomForTheNextEditsResult) {
  // Room in the budget for five bitmaps; the next result takes `next` of them while it is made.
  const std::uint64_t one = std::uint64_t(Patterned(0)->GetImageSize());
  struct Case {
    std::uint64_t next;
    std::uint64_t inMemory;  // the most the history keeps in memory
  } cases[] = {{0, 5 * one},
               {one, 4 * one},
               {2 * one, 3 * one},
               // Never fewer than the current entry and the one the next undo shows.
               {5 * one, 2 * one},
               {100 * one, 2 * one}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next / one);
    history.Clear();
    history.SetMemoryBudget(5 * one);
    for (int i = 1; i <= 8; ++i) {
      history.SetNextEditBytes(c.next);
      expected[i] = Patterned(i);
      history.Add(Patterned(i), "edit " + std::to_string(i));
    }
    EXPECT_EQ(history.GetBytesInMemory(), c.inMemory);
    EXPECT_TRUE(history.IsSpilled(0));
    for (int step = 7; step >= 1; --step) {
      ASSERT_TRUE(SameBitmap(history.Undo(), *expected[step])) << step;
      // With a redo step ahead, it stays in memory too.
      EXPECT_LE(history.GetBytesInMemory(), std::max(c.inMemory, 3 * one));
    }
    for (int step = 2; step <= 8; ++step) ASSERT_TRUE(SameBitmap(history.Redo(), *expected[step]));
  }
}

TEST_F(ImageHistorySpill, AFailedSpillDropsTheOlderStepsKeepsTheCurrentAndSaysItOnce) {
  struct Case {
    const char* what;
    int error;  // of the write (0: the file system is short of room instead)
  } cases[] = {{"disk full", ENOSPC}, {"device error", EIO}, {"past the cap", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    history.Clear();
    history.GetSpill().SetFaultForTesting({});
    history.GetSpill().SetFreeSpaceProbe({});
    AddEdits(1, 5);
    ASSERT_TRUE(history.IsSpilled(0));
    EXPECT_FALSE(history.TakeDroppedNotice());
    if (c.error)
      history.GetSpill().SetFaultForTesting([&](bool write) { return write ? c.error : 0; });
    else
      history.GetSpill().SetFreeSpaceProbe([] { return HistorySpillReserve(); });
    AddEdits(6, 6);
    // Edit 3 could not go: it and the two spilled before it are gone, 4 to 6 stay.
    EXPECT_EQ(history.GetUndoCount(), 3);
    EXPECT_TRUE(SameBitmap(history.GetCurrentDib(), *expected[6]));
    EXPECT_TRUE(history.TakeDroppedNotice());
    EXPECT_FALSE(history.TakeDroppedNotice());
    AddEdits(7, 7);
    EXPECT_FALSE(history.TakeDroppedNotice());  // said once for the image
    EXPECT_TRUE(SameBitmap(history.GetCurrentDib(), *expected[7]));
    EXPECT_TRUE(SameBitmap(history.Undo(), *expected[6]));
    EXPECT_TRUE(SameBitmap(history.Undo(), *expected[5]));
    EXPECT_EQ(history.Undo(), nullptr);
    EXPECT_EQ(history.GetUndoCount(), 0);
  }
}

TEST_F(ImageHistorySpill, AFailedReadBackLeavesTheHistoryWhereItWas) {
  AddEdits(1, 6);
  ASSERT_TRUE(history.IsSpilled(2));
  EXPECT_TRUE(SameBitmap(history.Undo(), *expected[5]));
  EXPECT_TRUE(SameBitmap(history.Undo(), *expected[4]));
  int reads = 0;
  history.GetSpill().SetFaultForTesting([&](bool write) { return !write && ++reads ? EIO : 0; });
  std::string error;
  EXPECT_EQ(history.Undo(&error), nullptr);
  EXPECT_EQ(error, std::strerror(EIO));
  EXPECT_EQ(history.GetUndoCount(), 4);
  EXPECT_TRUE(SameBitmap(history.GetCurrentDib(), *expected[4]));
  // Once the file reads again, the same undo goes through.
  history.GetSpill().SetFaultForTesting({});
  error.clear();
  EXPECT_TRUE(SameBitmap(history.Undo(&error), *expected[3])) << error;
  EXPECT_EQ(reads, 1);
}

}  // namespace
