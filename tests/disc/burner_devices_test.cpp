// Recorders, their media and erasing, on libburn pseudo-drives over files.
#include <gtest/gtest.h>

#include "disc/recording/burner_codes.h"
#include "disc/recording/burner_wrapper.h"
#include "disc_fixture.h"
#include "foundation/threads/thread_lib.h"
#include "platform/disc_drives.h"
#include "platform/mounts.h"
#include "test_env.h"

namespace {

using namespace disc_test;
using disc::CBurnerWrapper;
using disc::CDstDeviceInfo;

// gtest builds a new fixture object for every test, so dir is set before any test forms a path
// from it. The thread library is initialised here because the tests below start an erase on a
// thread and read the thread count.
struct DiscDevices : ::testing::Test {
  void SetUp() override {
    foundation::ThreadLib::Init();
    dir = picora::test::MakeTempDir("discs");
  }
  fs::path dir;
};

TEST_F(DiscDevices, TheImageDeviceComesFirstAndRecordersAfterIt) {
  {
    // The scanner is replaced before the wrapper exists, so the results below depend on this empty
    // list and not on the drives of the machine. The block ends before the next list is installed,
    // since the destructor of ScopedRecorders clears whatever scanner is set.
    ScopedRecorders none({});
    CBurnerWrapper w;
    std::vector<CDstDeviceInfo> list;
    EXPECT_EQ(w.EnumerateWriters(list, 0), 0) << "the image device is no recorder";
    EXPECT_EQ(w.lastError, disc::kErrorNoDevice);
    // The second argument decides whether the image device counts: with 0 the empty list is an
    // error, with 1 the same wrapper returns one entry.
    ASSERT_EQ(w.EnumerateWriters(list, 1), 1);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].deviceNumber, disc::kImageDeviceNumber);
    EXPECT_EQ(w.Initialize(), 1) << "a second Initialize finds it done";
  }
  // The second recorder has no name, so its address is expected back as displayName.
  ScopedRecorders two({{"stdio:" + (dir / "a.iso").string(), "Disc A", 0},
                       {"stdio:" + (dir / "b.iso").string(), "", 0}});
  CBurnerWrapper w;
  std::vector<CDstDeviceInfo> before;
  ASSERT_EQ(w.ListAvailableWriters(before), 1) << "before Initialize, from a list of its own";
  ASSERT_EQ(before.size(), 2u);
  std::vector<CDstDeviceInfo> list;
  ASSERT_EQ(w.Initialize(), 1);
  ASSERT_EQ(w.EnumerateDevices(list), 1);
  EXPECT_EQ(list, before) << "the same recorders under the same numbers";
  EXPECT_EQ(list[0].deviceNumber, 1);
  EXPECT_EQ(list[0].displayName, "Disc A");
  EXPECT_EQ(list[1].displayName, "stdio:" + (dir / "b.iso").string());
  EXPECT_EQ(w.ListAvailableWriters(before), 0) << "not once the wrapper has its own";
  EXPECT_TRUE(before.empty());

  // Two recorders are listed and numbering starts at 1, so 3 selects nothing.
  EXPECT_EQ(w.SelectWriter(3, 0, 1), 0);
  EXPECT_EQ(w.lastError, disc::kErrorDeviceNumber);
  // 7 is neither of the two answers, 0 and 1, so any write to the variable would show.
  int blank = 7;
  EXPECT_EQ(w.IsMediumBlank(blank), 0) << "no medium loaded";
  EXPECT_EQ(blank, 7) << "the answer is left as it was";
}

// The media a recorder can hold, each asked everything the wizard and the backup ask.
TEST_F(DiscDevices, EachKindOfMediumAnswersAsItIs) {
  fs::create_directories(dir / "content");
  picora::test::WriteFile(dir / "content" / "a.txt", "alpha");
  ASSERT_TRUE(MakeFirstSession(dir / "appendable.iso", dir / "content", "FIRST"));
  // The copy is taken while the image holds just its first session, so the two media have equal
  // content and differ only in how they are opened.
  fs::copy_file(dir / "appendable.iso", dir / "closed.iso");
  // Declared outside the loop because the descriptor has to stay open for as long as a recorder
  // uses the address.
  ReadOnlyDisc closed(dir / "closed.iso");
  struct Case {
    const char* name;
    std::string address;
    // The first four are the expected flags; spaceResult is the return value of ReadMediumSpace,
    // not an amount.
    int blank, erasable, lastOpen, appendable, spaceResult;
    // An open session counts as one too: blank is 0 written + 1 open = 1, appendable 1 + 1 = 2,
    // closed 1 + 0 = 1.
    int sessions;
  };
  const Case cases[] = {
      {"blank", "stdio:" + (dir / "blank.iso").string(), 1, 1, 1, 0, 1, 1},
      {"appendable", "stdio:" + (dir / "appendable.iso").string(), 0, 1, 1, 1, 1, 2},
      {"closed", closed.Address(), 0, 0, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Installed before LoadRecorder, which enumerates through it, and destroyed after the wrapper
    // because it is declared first.
    ScopedRecorders recorders({{c.address, c.name, 0}});
    Loaded loaded = LoadRecorder();
    ASSERT_TRUE(loaded.ok) << loaded.wrapper->lastError;
    CBurnerWrapper& w = *loaded.wrapper;
    int blank = -1, erasable = -1, open = -1, dvd = -1;
    ASSERT_EQ(w.IsMediumBlank(blank), 1);
    EXPECT_EQ(blank, c.blank);
    ASSERT_EQ(w.IsMediumErasable(erasable), 1);
    EXPECT_EQ(erasable, c.erasable);
    ASSERT_EQ(w.IsMediumDVD(dvd), 1);
    EXPECT_EQ(dvd, 0);
    ASSERT_EQ(w.IsLastSessionOpen(open), 1);
    EXPECT_EQ(open, c.lastOpen);
    EXPECT_EQ(w.IsPreviousSessionCompatible(), c.appendable);
    EXPECT_EQ(w.GetTargetToc().SessionTot(), c.sessions);
    DWORD free = 0, used = 0;
    EXPECT_EQ(w.ReadMediumSpace(free, used), c.spaceResult);
    if (c.spaceResult) {
      EXPECT_GT(free, 0u);
    } else {
      EXPECT_EQ(w.lastError, disc::kErrorNoFreeSpace);
      EXPECT_GT(used, 0u) << "a closed disc is full of what it holds";
    }
    std::vector<unsigned long> speeds;
    ASSERT_EQ(w.GetWriteSpeeds(speeds), 1);
    EXPECT_EQ(speeds, std::vector<unsigned long>{80}) << "a file has no speeds of its own";
    EXPECT_EQ(w.ReleaseMedium(), 1);
    EXPECT_EQ(w.CloseWriters(), 1);
  }
}

// The other tests pass 0 as the third member. Here it is 1000, which comes back whole as free
// space because nothing has been written to the image.
TEST_F(DiscDevices, ACapacityMakesAPseudoDriveADiscOfThatSize) {
  ScopedRecorders recorders({{"stdio:" + (dir / "small.iso").string(), "", 1000}});
  Loaded loaded = LoadRecorder();
  ASSERT_TRUE(loaded.ok);
  DWORD free = 0, used = 0;
  ASSERT_EQ(loaded.wrapper->ReadMediumSpace(free, used), 1);
  EXPECT_EQ(free, 1000u);
  EXPECT_EQ(used, 0u);
}

TEST_F(DiscDevices, EraseLeavesABlankDiscAndRefusesWhatCannotBeErased) {
  fs::create_directories(dir / "content");
  picora::test::WriteFile(dir / "content" / "a.txt", "alpha");
  ASSERT_TRUE(MakeFirstSession(dir / "rewritable.iso", dir / "content", "OLD"));
  ASSERT_TRUE(MakeFirstSession(dir / "readonly.iso", dir / "content", "KEEP"));
  // Read before any recorder touches the image, to be compared byte for byte after the refused
  // erases.
  const std::string kept = picora::test::ReadFile(dir / "readonly.iso");
  ReadOnlyDisc closed(dir / "readonly.iso");
  {
    ScopedRecorders recorders({{"stdio:" + (dir / "rewritable.iso").string(), "", 0}});
    Loaded loaded = LoadRecorder();
    ASSERT_TRUE(loaded.ok);
    // Erase has done its work when it returns, so the medium can be queried on the next line
    // without pumping messages. StartErase, in contrast, reports through the window.
    ASSERT_EQ(loaded.wrapper->Erase(1), 1);
    int blank = 0;
    ASSERT_EQ(loaded.wrapper->IsMediumBlank(blank), 1);
    EXPECT_EQ(blank, 1);
    EXPECT_EQ(loaded.wrapper->GetTargetToc().SessionTot(), 1) << "the open session alone";
    EXPECT_EQ(loaded.wrapper->Erase(1), 1) << "a blank disc needs no erase";
  }
  // A second opinion from outside the wrapper, asked once the block has let go of the recorder. If
  // the tool can't be started, RunTool returns an empty string and the check fails instead of
  // passing unnoticed.
  EXPECT_NE(
      RunTool({"xorriso", "-indev", (dir / "rewritable.iso").string(), "-toc"}).find("is blank"),
      std::string::npos);
  {
    ScopedRecorders recorders({{closed.Address(), "", 0}});
    // With a window given, a refusal can only concern the medium; without one StartErase would
    // fail with kErrorNoWindow. It is declared before the wrapper so that it outlives it.
    MessageWindow window;
    Loaded loaded = LoadRecorder(window.hwnd());
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(loaded.wrapper->StartErase(), 0);
    EXPECT_EQ(loaded.wrapper->lastError, disc::kErrorNotErasable);
    EXPECT_EQ(loaded.wrapper->Erase(0), 0);
    EXPECT_EQ(loaded.wrapper->lastError, disc::kErrorNotErasable);
    EXPECT_FALSE(loaded.wrapper->IsErasing());
  }
  EXPECT_EQ(picora::test::ReadFile(dir / "readonly.iso"), kept);
}

TEST_F(DiscDevices, TheEraseThreadReportsOnceAndABlankDiscAtOnce) {
  fs::create_directories(dir / "content");
  picora::test::WriteFile(dir / "content" / "a.txt", "alpha");
  ASSERT_TRUE(MakeFirstSession(dir / "rw.iso", dir / "content", "OLD"));
  ScopedRecorders recorders({{"stdio:" + (dir / "rw.iso").string(), "", 0}});
  MessageWindow window;
  Loaded loaded = LoadRecorder(window.hwnd());
  ASSERT_TRUE(loaded.ok);
  // A return of 1 means only that the erase was accepted. The outcome comes later as
  // WM_BURN_ERASE_DONE, with wParam 1 for success.
  ASSERT_EQ(loaded.wrapper->StartErase(), 1);
  ASSERT_TRUE(window.PumpUntil([&] { return !window.messages.empty(); }));
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].message, disc::WM_BURN_ERASE_DONE);
  EXPECT_EQ(window.messages[0].wParam, 1u);
  EXPECT_EQ(window.messages[0].lParam, 0);
  // Now blank: the answer comes without a thread.
  ASSERT_TRUE(window.PumpUntil([&] { return !loaded.wrapper->IsErasing(); }));
  // Cleared only after the first erase has ended, so that its report can't satisfy the wait for
  // the second one.
  window.messages.clear();
  // Taken once the first erase is over; a count that included its thread could drop in between and
  // spoil the comparison.
  const int threads = foundation::ThreadLib::GetThreadCount();
  ASSERT_EQ(loaded.wrapper->StartErase(), 1);
  EXPECT_EQ(foundation::ThreadLib::GetThreadCount(), threads);
  // Even without a thread the result goes through the message queue, so it still has to be pumped.
  ASSERT_TRUE(window.PumpUntil([&] { return !window.messages.empty(); }));
  EXPECT_EQ(window.messages[0].message, disc::WM_BURN_ERASE_DONE);
  EXPECT_EQ(window.messages[0].wParam, 1u);
}

TEST_F(DiscDevices, NoWindowNoEraseAndNoRecording) {
  ScopedRecorders recorders({{"stdio:" + (dir / "blank.iso").string(), "", 0}});
  CBurnerWrapper w;
  EXPECT_EQ(w.SetNotifyWindow(nullptr), 0);
  EXPECT_EQ(w.lastError, disc::kErrorNoWindow);
  // Called without a window, LoadRecorder skips SetNotifyWindow and still loads the medium; only
  // the later StartErase needs one.
  Loaded loaded = LoadRecorder();
  ASSERT_TRUE(loaded.ok);
  EXPECT_EQ(loaded.wrapper->StartErase(), 0) << "a blank disc, but nobody to tell";
  EXPECT_EQ(loaded.wrapper->lastError, disc::kErrorNoWindow);
}

// A disc volume that takes files written onto it (packet writing) keeps the recorder busy.
TEST_F(DiscDevices, OnlyAWritableOpticalVolumeWithASerialCountsAsPacketWriting) {
  fs::create_directories(dir / "mounted");
  const std::string root = (dir / "mounted").string();
  // The first row meets every condition, and each further row breaks a single one: no serial, a
  // folder that was never created, another drive type. The field absent is inverted, so 1 means no
  // packet writing.
  const struct {
    const char* name;
    platform::DiscDrive drive;
    int absent;
  } cases[] = {
      {"a writable disc volume", {root, "", platform::DRIVE_CDROM, "", 0x1234ABCD}, 0},
      {"without a serial", {root, "", platform::DRIVE_CDROM, "", 0}, 1},
      {"a volume not taking files", {(dir / "gone").string(), "", platform::DRIVE_CDROM, "", 7}, 1},
      {"a removable drive", {root, "", platform::DRIVE_REMOVABLE, "", 7}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The lambda refers to c in the cases array, so it must not outlive this test.
    platform::SetDiscDriveLister([&] { return std::vector<platform::DiscDrive>{c.drive}; });
    CBurnerWrapper w;
    EXPECT_EQ(w.NoWritableDiscVolume(), c.absent);
    EXPECT_EQ(w.IsPacketWritingAbsent(), c.absent);
  }
  // No scoped object guards this lister, so it is removed by hand before later tests can see the
  // made-up drives.
  platform::SetDiscDriveLister({});
  EXPECT_TRUE(fs::is_empty(dir / "mounted")) << "the probe's file is gone again";
}

}  // namespace
