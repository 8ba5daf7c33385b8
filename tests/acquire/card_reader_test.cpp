// The card-reader controller on a camera card made by the real tools, on a tmpfs and on a FAT
// image mounted in the test's own mount namespace: the pictures below the card are listed
// (not its companions or other files), copied whole, stood upright by their EXIF orientation
// (losslessly: the pixels are jpegtran's), catalogued, and deleted from the card afterwards
// with their ".THM" companions, but only those that were taken.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "acquire/devices/acquire_fl_controller_msd.h"
#include "copy_fixture.h"
#include "foundation/threads/thread_lib.h"
#include "model/data_manager.h"
#include "plugins/image/file_replace.h"
#include "resources/strings.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using acquire_test::CopyFixture;
using acquire_test::Mount;
using acquire_test::RecordingObserver;

enum class Medium { kTmpfs, kFat };

const char* NameOf(Medium medium) {
  return medium == Medium::kTmpfs ? "tmpfs" : "FAT";
}

class CardReaderTest : public CopyFixture {
 protected:
  // The card's tree on the medium; its mount point, or empty (the test is skipped) when the
  // medium cannot be mounted here.
  fs::path MakeCard(Medium medium) {
    const fs::path at = root / (std::string("card-") + NameOf(medium));
    if (medium == Medium::kTmpfs) {
      if (!mount.Tmpfs(at, "8m")) return {};
      acquire_test::MakeCardTree(at);
      return at;
    }
    const fs::path tree = root / "fat-tree";
    acquire_test::MakeCardTree(tree);
    if (!mount.FatImage(tree, root / "card.img", at)) return {};
    return at;
  }
  std::set<std::string> ListedNames(acquire::CAcquireFLController& controller) {
    std::set<std::string> names;
    for (int i = 0; i < controller.GetItemCount(true); ++i)
      names.insert(controller.GetItemFileName(i));
    return names;
  }

  Mount mount;
};

TEST_F(CardReaderTest, ThePicturesBelowTheCardAreListedAllChecked) {
  for (Medium medium : {Medium::kTmpfs, Medium::kFat}) {
    SCOPED_TRACE(NameOf(medium));
    const fs::path card = MakeCard(medium);
    if (card.empty()) {
      ADD_FAILURE() << NameOf(medium) << ": " << mount.reason;
      continue;
    }
    acquire::CAcquireFLControllerMSD controller(hub.get(), &options, card.string());
    EXPECT_EQ(ListedNames(controller),
              (std::set<std::string>{"PICT0001.JPG", "PICT0002.JPG", "PICT0003.JPG", "PICT0004.JPG",
                                     "PICT0005.JPG", "HOLIDAY.JPG"}));
    EXPECT_EQ(controller.GetCheckedCount(), controller.GetItemCount(true));
    for (int i = 0; i < controller.GetItemCount(true); ++i) {
      const std::string path = controller.GetItemDevicePath(i);
      EXPECT_EQ(controller.GetItemSize(i), std::int64_t(fs::file_size(path))) << path;
    }
    const std::string first = (card / "DCIM/100PHOTO/PICT0001.JPG").string();
    EXPECT_EQ(controller.CompanionOf(first), (card / "DCIM/100PHOTO/PICT0001.THM").string());
    EXPECT_EQ(controller.CompanionOf((card / "DCIM/100PHOTO/PICT0002.JPG").string()), "");
    EXPECT_EQ(controller.CompanionOf((card / "HOLIDAY.JPG").string()), "");
    EXPECT_TRUE(controller.CanDeleteFromDevice());
    EXPECT_EQ(controller.GetSampleItem()->GetPath(), controller.GetItemDevicePath(0));
    mount.Unmount();
  }
}

TEST_F(CardReaderTest, AReadOnlyCardIsNotDeletedFrom) {
  const fs::path card = MakeCard(Medium::kTmpfs);
  if (card.empty()) GTEST_SKIP() << mount.reason;
  ASSERT_EQ(::mount(nullptr, card.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
  acquire::CAcquireFLControllerMSD controller(hub.get(), &options, card.string());
  EXPECT_EQ(controller.GetItemCount(true), acquire_test::kCardPictureCount);
  EXPECT_FALSE(controller.CanDeleteFromDevice());
}

TEST_F(CardReaderTest, CopyStandsPicturesUprightCataloguesThemAndDeletesOnlyTheTaken) {
  for (Medium medium : {Medium::kTmpfs, Medium::kFat}) {
    SCOPED_TRACE(NameOf(medium));
    const fs::path card = MakeCard(medium);
    if (card.empty()) {
      ADD_FAILURE() << NameOf(medium) << ": " << mount.reason;
      continue;
    }
    const fs::path scratch = root / ("scratch-" + std::string(NameOf(medium)));
    fs::create_directories(scratch);
    // The originals, as they were.
    for (const char* name : {"PICT0002.JPG", "PICT0003.JPG"})
      fs::copy_file(card / "DCIM/100PHOTO" / name, scratch / name);
    fs::copy_file(card / "HOLIDAY.JPG", scratch / "HOLIDAY.JPG");
    destination = root / ("dest-" + std::string(NameOf(medium)));
    fs::create_directories(destination);

    acquire::CAcquireFLControllerMSD controller(hub.get(), &options, card.string());
    const int unchecked = IndexOf(controller, "PICT0001.JPG");
    const int vanishing = IndexOf(controller, "PICT0004.JPG");
    ASSERT_GE(unchecked, 0);
    ASSERT_GE(vanishing, 0);
    controller.SetItemChecked(unchecked, false);
    // The picture goes from the card after the listing: its download fails.
    fs::remove(card / "DCIM/100PHOTO/PICT0004.JPG");
    // The last item the run takes on comes through, so the taken ones are deleted.
    int last = -1;
    for (int i = 0; i < controller.GetItemCount(true); ++i)
      if (controller.IsItemChecked(i)) last = i;
    ASSERT_NE(last, vanishing) << "the listing's order puts the failing picture last";

    RecordingObserver observer;
    const acquire::AcquireCopyOutcome outcome = Copy(controller, observer, true, true);
    EXPECT_TRUE(outcome.anyFailed);
    EXPECT_NE(outcome.failedFiles.find("PICT0004.JPG"), std::string::npos) << outcome.failedFiles;
    EXPECT_FALSE(controller.IsItemChecked(vanishing)) << "a failed item is unchecked";
    EXPECT_EQ(outcome.taken.size(), 4u);
    EXPECT_FALSE(outcome.deleteFailed);
    EXPECT_TRUE(observer.warnings.empty());

    // The destination holds the taken pictures, whole, and nothing half written.
    EXPECT_EQ(
        acquire_test::Names(destination),
        (std::vector<std::string>{"HOLIDAY.JPG", "PICT0002.JPG", "PICT0003.JPG", "PICT0005.JPG"}));
    // Upright: turned by the orientation, losslessly, and saying so.
    struct Turn {
      const char* name;
      const char* jpegtran;
    } turns[] = {{"PICT0002.JPG", "-rotate 90"}, {"PICT0003.JPG", "-rotate 270"}};
    for (const Turn& turn : turns) {
      SCOPED_TRACE(turn.name);
      const fs::path copy = destination / turn.name;
      EXPECT_EQ(acquire_test::Exif(copy, "ImageWidth"), "48");
      EXPECT_EQ(acquire_test::Exif(copy, "ImageHeight"), "64");
      const std::string orientation = acquire_test::Exif(copy, "Orientation");
      EXPECT_TRUE(orientation.empty() || orientation == "1") << orientation;
      EXPECT_EQ(acquire_test::Pixels(copy),
                acquire_test::JpegtranPixels(scratch / turn.name, turn.jpegtran, scratch));
    }
    EXPECT_EQ(picora::test::ReadFile(destination / "HOLIDAY.JPG"),
              picora::test::ReadFile(scratch / "HOLIDAY.JPG"))
        << "copied byte for byte";

    // Registered and catalogued.
    ASSERT_EQ(outcome.newItems.size(), 4u);
    for (const DirEntryRefCountPtr& item : outcome.newItems) {
      EXPECT_EQ(fs::path(item->GetPath()).parent_path(), destination);
      EXPECT_GT(item->GetAssetId(2), 0) << item->GetPath();
    }

    // Deleted from the card: the taken pictures (with no companion of their own); the
    // unchecked one and the failed one's companion stay.
    EXPECT_FALSE(fs::exists(card / "DCIM/100PHOTO/PICT0002.JPG"));
    EXPECT_FALSE(fs::exists(card / "DCIM/100PHOTO/PICT0003.JPG"));
    EXPECT_FALSE(fs::exists(card / "HOLIDAY.JPG"));
    EXPECT_FALSE(fs::exists(card / "DCIM/100PHOTO/PICT0005.JPG"));
    EXPECT_TRUE(fs::exists(card / "DCIM/100PHOTO/PICT0001.JPG"));
    EXPECT_TRUE(fs::exists(card / "DCIM/100PHOTO/PICT0001.THM"));
    EXPECT_TRUE(fs::exists(card / "DCIM/100PHOTO/PICT0004.THM"));
    EXPECT_TRUE(fs::exists(card / "NOTES.TXT"));
    mount.Unmount();
  }
}

// Cancel ends the run before the next item: what was taken stays taken, nothing is deleted
// from the card though deleting was asked for, and nothing of the item not begun is left.
TEST_F(CardReaderTest, CancelEndsTheRunBeforeTheNextItemAndDeletesNothing) {
  const fs::path card = MakeCard(Medium::kTmpfs);
  if (card.empty()) GTEST_SKIP() << mount.reason;
  acquire::CAcquireFLControllerMSD controller(hub.get(), &options, card.string());
  RecordingObserver observer;
  observer.onFile = [&](const std::string&) {
    if (observer.files.size() == 2) observer.cancel = true;
  };
  const acquire::AcquireCopyOutcome outcome = Copy(controller, observer, true, true);
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_FALSE(outcome.anyFailed) << "a cancel is no failure: " << outcome.failedFiles;
  ASSERT_EQ(outcome.taken.size(), 1u);
  EXPECT_EQ(acquire_test::Names(destination),
            std::vector<std::string>{controller.GetItemFileName(outcome.taken[0])});
  for (int i = 0; i < controller.GetItemCount(true); ++i)
    EXPECT_TRUE(fs::exists(controller.GetItemDevicePath(i))) << controller.GetItemDevicePath(i);
  ASSERT_EQ(outcome.newItems.size(), 1u);
  EXPECT_GT(outcome.newItems[0]->GetAssetId(2), 0) << "what was taken is catalogued";
}

// A picture whose turn fails keeps its unturned copy in the destination, is listed, and stays
// on the card; the others are taken and deleted as asked.
TEST_F(CardReaderTest, ATurnThatFailsKeepsTheUnturnedCopyAndThePictureOnTheCard) {
  const fs::path card = MakeCard(Medium::kTmpfs);
  if (card.empty()) GTEST_SKIP() << mount.reason;
  acquire::CAcquireFLControllerMSD controller(hub.get(), &options, card.string());
  // Every rewrite's last step, the rename over the picture, fails.
  plugins::SetReplaceRenameForTesting([](const char*, const char*) {
    errno = EIO;
    return -1;
  });
  RecordingObserver observer;
  const acquire::AcquireCopyOutcome outcome = Copy(controller, observer, true, true);
  plugins::SetReplaceRenameForTesting(nullptr);
  const std::string turnFailed = resources::LoadString(26195);
  for (const char* name : {"PICT0002.JPG", "PICT0003.JPG"}) {
    SCOPED_TRACE(name);
    EXPECT_NE(outcome.failedFiles.find(std::string(name) + ": " + turnFailed), std::string::npos)
        << outcome.failedFiles;
    EXPECT_EQ(acquire_test::Exif(destination / name, "ImageWidth"), "64") << "unturned";
    EXPECT_NE(acquire_test::Exif(destination / name, "Orientation"), "1");
    EXPECT_TRUE(fs::exists(card / "DCIM/100PHOTO" / name)) << "the card keeps it";
    EXPECT_FALSE(controller.IsItemChecked(IndexOf(controller, name)));
  }
  EXPECT_EQ(outcome.taken.size(), std::size_t(acquire_test::kCardPictureCount - 2));
  EXPECT_EQ(outcome.newItems.size(), std::size_t(acquire_test::kCardPictureCount))
      << "the unturned copies are registered too";
  EXPECT_FALSE(fs::exists(card / "DCIM/100PHOTO/PICT0001.JPG"));
  EXPECT_FALSE(fs::exists(card / "HOLIDAY.JPG"));
}

// The user's marks and the copy thread's reading of them meet without a lock (the race
// checker watches this test): a mark changed while the run goes on is taken or not, whole.
TEST_F(CardReaderTest, MarksChangedWhileTheCopyRunsAreReadWhole) {
  const fs::path card = MakeCard(Medium::kTmpfs);
  if (card.empty()) GTEST_SKIP() << mount.reason;
  acquire::CAcquireFLControllerMSD controller(hub.get(), &options, card.string());
  struct Run {
    CardReaderTest* test;
    acquire::CAcquireFLControllerMSD* controller;
    RecordingObserver observer;
    acquire::AcquireCopyOutcome outcome;
    std::atomic<bool> done{false};
  } run{this, &controller, {}, {}, {}};
  // A registered thread, as the wizard's copy thread is: the catalog answers only those.
  const DWORD thread = foundation::ThreadLib::CreateThread(
      [](void* data) {
        auto* r = static_cast<Run*>(data);
        r->outcome = r->test->Copy(*r->controller, r->observer, false, false);
        r->done = true;
        return 0;
      },
      &run, 1);
  ASSERT_NE(thread, 0u);
  ASSERT_NE(foundation::ThreadLib::ResumeThread(thread), 0);
  for (int flips = 0; !run.done; ++flips) {
    const int item = flips % controller.GetItemCount(true);
    controller.SetItemChecked(item, !controller.IsItemChecked(item));
    (void)controller.GetCheckedCount();
    QCoreApplication::processEvents();
  }
  foundation::ThreadLib::WaitForThreadExit(thread, -1);
  const acquire::AcquireCopyOutcome& outcome = run.outcome;
  EXPECT_FALSE(outcome.anyFailed) << outcome.failedFiles;
  EXPECT_EQ(acquire_test::Names(destination).size(), outcome.taken.size());
}

TEST_F(CardReaderTest, ATakenPictureTakesItsCompanionAlongOnce) {
  const fs::path card = MakeCard(Medium::kTmpfs);
  if (card.empty()) GTEST_SKIP() << mount.reason;
  acquire::CAcquireFLControllerMSD controller(hub.get(), &options, card.string());
  const int first = IndexOf(controller, "PICT0001.JPG");
  const int second = IndexOf(controller, "PICT0002.JPG");
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  EXPECT_TRUE(controller.DeleteTakenItems({first, second}));
  EXPECT_FALSE(fs::exists(card / "DCIM/100PHOTO/PICT0001.JPG"));
  EXPECT_FALSE(fs::exists(card / "DCIM/100PHOTO/PICT0001.THM"));
  EXPECT_FALSE(fs::exists(card / "DCIM/100PHOTO/PICT0002.JPG"));
  EXPECT_TRUE(fs::exists(card / "DCIM/100PHOTO/PICT0004.THM"));
  EXPECT_TRUE(fs::exists(card / "DCIM/100PHOTO/PICT0004.JPG"));
}

}  // namespace
