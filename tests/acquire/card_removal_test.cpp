// The files a card's rules chose leave the card one by one while the progress is told; a
// file that cannot be removed is passed over and Cancel stops after the current file. The
// controller's items are read as the rules see them, from a FAT card made by the real tools.
#include "acquire/sync/card_removal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "acquire/devices/acquire_fl_controller_msd.h"
#include "acquire/sync/card_records.h"
#include "acquire_fixture.h"
#include "copy_fixture.h"
#include "model/database_session.h"

namespace {

namespace fs = std::filesystem;

struct RemovalRecorder : acquire::CardRemovalObserver {
  bool IsCancelRequested() override { return cancelAfter >= 0 && int(files.size()) >= cancelAfter; }
  void ShowFolder(const std::string& shown) override { folder = shown; }
  void ShowFile(const std::string& path) override { files.push_back(path); }
  void SetProgress(int permille) override { progress.push_back(permille); }
  int cancelAfter = -1;
  std::string folder;
  std::vector<std::string> files;
  std::vector<int> progress;
};

class CardRemovalTest : public acquire_test::CopyFixture {};

TEST_F(CardRemovalTest, ChosenFilesGoOneByOneUntilCancel) {
  const fs::path card = root / "card";
  std::vector<std::string> paths;
  for (const char* name : {"A.JPG", "B.JPG", "C.JPG", "D.JPG"}) {
    picora::test::WriteFile(card / name, name);
    paths.push_back((card / name).string());
  }
  paths.insert(paths.begin() + 1, (card / "GONE.JPG").string());

  RemovalRecorder all;
  const acquire::CardRemovalOutcome whole = acquire::RunCardRemoval(paths, all);
  EXPECT_EQ(whole.removed, 4);
  EXPECT_EQ(whole.failed, 1) << "a missing file is passed over";
  EXPECT_FALSE(whole.cancelled);
  EXPECT_EQ(all.folder, card.string());
  EXPECT_EQ(all.files, paths);
  EXPECT_EQ(all.progress, (std::vector<int>{0, 0, 200, 400, 600, 800}));
  EXPECT_TRUE(acquire_test::Names(card).empty());

  for (const char* name : {"A.JPG", "B.JPG", "C.JPG"}) picora::test::WriteFile(card / name, name);
  paths = {(card / "A.JPG").string(), (card / "B.JPG").string(), (card / "C.JPG").string()};
  RemovalRecorder stopped;
  stopped.cancelAfter = 2;
  const acquire::CardRemovalOutcome part = acquire::RunCardRemoval(paths, stopped);
  EXPECT_TRUE(part.cancelled);
  EXPECT_EQ(part.removed, 2);
  EXPECT_EQ(acquire_test::Names(card), std::vector<std::string>{"C.JPG"});

  RemovalRecorder none;
  EXPECT_EQ(acquire::RunCardRemoval({}, none).removed, 0);
  EXPECT_TRUE(none.progress.empty());
}

TEST_F(CardRemovalTest, AFatCardsItemsAreReadWithTheirTimesAndSizes) {
  const fs::path tree = root / "fat-tree";
  acquire_test::MakeCardTree(tree);
  acquire_test::Mount mount;
  const fs::path at = root / "card-fat";
  if (!mount.FatImage(tree, root / "card.img", at)) GTEST_FAIL() << mount.reason;
  acquire::CAcquireFLControllerMSD controller(hub.get(), &options, at.string());
  const std::vector<acquire::CardFile> files = acquire::ReadCardFiles(controller);
  ASSERT_EQ(int(files.size()), controller.GetItemCount(true));
  std::set<std::string> names;
  for (std::size_t i = 0; i < files.size(); ++i) {
    names.insert(files[i].name);
    const std::string path = controller.GetItemDevicePath(int(i));
    EXPECT_EQ(files[i].size, fs::file_size(path)) << path;
    EXPECT_GT(files[i].lastWrite, 0u) << path;
    EXPECT_EQ(files[i].lastWrite % 10000, 0u) << "kept to the millisecond";
  }
  EXPECT_EQ(names.size(), files.size());
  EXPECT_TRUE(names.count("HOLIDAY.JPG"));
}

TEST_F(CardRemovalTest, KeptFilesAreRecordedAndNotTakenAgain) {
  const fs::path card = root / "card";
  acquire_test::MakeCardTree(card);
  const auto id = acquire::AddSyncDevice(hub->GetDatabase(), "card", 0x1A2B3C4D, {});
  ASSERT_TRUE(id);
  std::string kept;
  {
    acquire::CAcquireFLControllerMSD controller(hub.get(), &options, card.string());
    const int count = controller.GetItemCount(true);
    ASSERT_GE(count, 2);
    EXPECT_EQ(acquire::SelectNewCardFiles(controller, hub->GetDatabase(), *id), count);
    // The remove page: the first stays on the card (unchecked), the others the run took
    // go; the last was not taken (a failed copy): unchecked, it is neither removed nor
    // recorded, checked it would not be removed either.
    controller.SetAllChecked(true);
    controller.SetItemChecked(0, false);
    controller.SetItemChecked(count - 1, false);
    kept = controller.GetItemDevicePath(0);
    std::vector<int> taken;
    for (int i = 0; i < count - 1; ++i) taken.push_back(i);
    acquire::RecordKeptCardFiles(controller, hub->GetDatabase(), *id, taken);
    for (int i = 1; i < count - 1; ++i) EXPECT_FALSE(fs::exists(controller.GetItemDevicePath(i)));
    EXPECT_TRUE(fs::exists(controller.GetItemDevicePath(count - 1)));
  }
  ASSERT_TRUE(fs::exists(kept));
  {
    acquire::CAcquireFLControllerMSD controller(hub.get(), &options, card.string());
    ASSERT_EQ(controller.GetItemCount(true), 2);
    EXPECT_EQ(acquire::SelectNewCardFiles(controller, hub->GetDatabase(), *id), 1)
        << "the file never taken is new";
    const int keptItem = controller.GetItemDevicePath(0) == kept ? 0 : 1;
    EXPECT_FALSE(controller.IsItemChecked(keptItem));
    EXPECT_TRUE(controller.IsItemChecked(1 - keptItem));
    fs::remove(controller.GetItemDevicePath(1 - keptItem));
  }
  // The camera writes it again.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1700000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, kept.c_str(), times, 0), 0);
  acquire::CAcquireFLControllerMSD controller(hub.get(), &options, card.string());
  EXPECT_EQ(acquire::SelectNewCardFiles(controller, hub->GetDatabase(), *id), 1);
  EXPECT_TRUE(controller.IsItemChecked(0));
}

TEST_F(CardRemovalTest, AfterACopyOnlyFilesSafelyTakenLeaveTheCard) {
  const fs::path card = root / "card";
  acquire_test::MakeCardTree(card);
  CDatabaseSession* session = hub->GetDatabase();
  const auto id = acquire::AddSyncDevice(session, "card", 0x1A2B3C4D, {});
  ASSERT_TRUE(id);
  acquire::CAcquireFLControllerMSD controller(hub.get(), &options, card.string());
  const int count = controller.GetItemCount(true);
  ASSERT_GE(count, 4);
  std::vector<acquire::CardFile> files = acquire::ReadCardFiles(controller);
  // Item 0's name was taken before from another picture (the camera reused it); item 1 was
  // taken before as it is. The user unchecks both; neither may leave the card.
  acquire::CardFile reused = files[0];
  reused.lastWrite -= 20000000;
  acquire::RecordTakenFile(session, *id, reused);
  acquire::RecordTakenFile(session, *id, files[1]);
  controller.SetItemChecked(0, false);
  controller.SetItemChecked(1, false);
  std::vector<bool> unchecked(std::size_t(count), false);
  unchecked[0] = unchecked[1] = true;

  acquire_test::RecordingObserver observer;
  const acquire::AcquireCopyOutcome copied = Copy(controller, observer, false, false);
  ASSERT_EQ(int(copied.taken.size()), count - 2);
  // A file the copy did not take (as a failed or skipped one) stays too.
  std::vector<int> taken(copied.taken.begin() + 1, copied.taken.end());
  const int notTaken = copied.taken.front();

  acquire::SyncRules rules;  // a new card's: remove after copying
  const std::vector<std::string> paths = acquire::ApplyCardRemovalRules(
      controller, session, *id, rules, card.string(), taken, unchecked);
  EXPECT_EQ(paths.size(), taken.size());
  RemovalRecorder recorder;
  EXPECT_EQ(acquire::RunCardRemoval(paths, recorder).removed, int(taken.size()));
  for (const int item : {0, 1, notTaken})
    EXPECT_TRUE(fs::exists(controller.GetItemDevicePath(item))) << item;
  for (const int item : taken) EXPECT_FALSE(fs::exists(controller.GetItemDevicePath(item))) << item;
  EXPECT_EQ(acquire::ReadTakenFiles(session, *id).size(), 2u)
      << "nothing recorded, nothing dropped";
}

}  // namespace
