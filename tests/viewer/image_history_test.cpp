// The image history as a table of edits: what is kept after many, how far undo goes, redo
// only where a result lies ahead, the low-memory rule and the description's length.
#include "viewer/image_history.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/utf8.h"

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

}  // namespace
