// What devices and disks do to a run that it must survive: a camera naming its pictures
// "../x.jpg", "a/b.jpg" or "\x01.jpg" writes only into the destination; a picture that goes
// from the card while the run is on, and a destination that fills up, are said plainly,
// leave no partial file and no picture deleted from the device.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "acquire/devices/acquire_fl_controller_camera.h"
#include "acquire/devices/acquire_fl_controller_msd.h"
#include "copy_fixture.h"
#include "plugins/plugin_manager.h"
#include "plugins/settings_key.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using acquire_test::CopyFixture;
using acquire_test::Mount;
using acquire_test::RecordingObserver;

class BadInputTest : public CopyFixture {
 protected:
  // A card of `count` large JPEGs (about 100 KB each) on a tmpfs.
  fs::path LargeCard(int count) {
    const fs::path at = root / "large-card";
    if (!card.Tmpfs(at, "16m")) return {};
    for (int i = 1; i <= count; ++i) {
      const fs::path path = at / ("DCIM/100PHOTO/PICT000" + std::to_string(i) + ".JPG");
      fs::create_directories(path.parent_path());
      EXPECT_EQ(acquire_test::Run("convert -size 400x300 -seed " + std::to_string(i) +
                                  " plasma:fractal -quality 100 " + acquire_test::Quoted(path)),
                0);
    }
    return at;
  }

  Mount card, target;
};

TEST_F(BadInputTest, ACamerasNamesNeverLeadOutOfTheDestination) {
  const fs::path folder = picora::test::MakeTempDir("hostile-apl");
  fs::copy_file(PICORA_HOSTILE_CAMERA, folder / "DCP_HostileNames.apl");
  plugins::MemorySettingsStore store;
  store.Key(plugins::kSettingsKeyPath)->SetString("PIFolderV2", folder.string());
  plugins::PlugInManager manager(&store);
  plugins::InitRecord init;
  init.applicationFolder = picora::test::MakeTempDir("hostile-app").string();
  init.quiet = true;
  manager.Initialize(init);
  manager.RegisterPlugIns(plugins::kCamera);
  int model = -1;
  plugins::DC_PlugIn* plugIn = manager.FindCameraPlugIn("Hostile Camera", &model);
  ASSERT_NE(plugIn, nullptr);

  destination = root / "out" / "dest";
  fs::create_directories(destination);
  {
    acquire::CAcquireFLControllerCamera camera(hub.get(), &options);
    ASSERT_TRUE(camera.Connect(nullptr, plugIn, model));
    ASSERT_EQ(camera.GetItemCount(true), 4);
    RecordingObserver observer;
    const acquire::AcquireCopyOutcome outcome = Copy(camera, observer, false, true);
    EXPECT_FALSE(outcome.anyFailed) << outcome.failedFiles;
    EXPECT_EQ(outcome.taken.size(), 4u);
    EXPECT_FALSE(outcome.deleteFailed);
  }
  EXPECT_EQ(acquire_test::Names(destination),
            (std::vector<std::string>{"_.jpg", "b.jpg", "plain.jpg", "x.jpg"}));
  EXPECT_EQ(acquire_test::Names(root / "out"), std::vector<std::string>{"dest"});
  EXPECT_EQ(picora::test::ReadFile(destination / "x.jpg"), std::string(16, 'b'));
  EXPECT_EQ(picora::test::ReadFile(destination / "plain.jpg"), std::string(19, 'e'));
  manager.Shutdown();
}

TEST_F(BadInputTest, APictureThatVanishesMidRunIsListedAndNothingOfItIsLeft) {
  const fs::path at = LargeCard(3);
  if (at.empty()) GTEST_SKIP() << card.reason;
  acquire::CAcquireFLControllerMSD controller(hub.get(), &options, at.string());
  ASSERT_EQ(controller.GetItemCount(true), 3);
  // While the first picture is copied, the last goes from the card.
  const std::string gone = controller.GetItemDevicePath(2);
  RecordingObserver observer;
  observer.onFile = [&](const std::string&) {
    if (observer.files.size() == 1) fs::remove(gone);
  };
  const acquire::AcquireCopyOutcome outcome = Copy(controller, observer, false, true);
  EXPECT_TRUE(outcome.anyFailed);
  EXPECT_NE(
      outcome.failedFiles.find(fs::path(gone).filename().string() + ": " + std::strerror(ENOENT)),
      std::string::npos)
      << outcome.failedFiles;
  EXPECT_EQ(outcome.taken.size(), 2u);
  EXPECT_EQ(acquire_test::Names(destination).size(), 2u) << "no partial or temporary file";
  // The last item failed: nothing is deleted from the card.
  EXPECT_TRUE(fs::exists(controller.GetItemDevicePath(0)));
  EXPECT_TRUE(fs::exists(controller.GetItemDevicePath(1)));
}

TEST_F(BadInputTest, ADestinationThatFillsUpSaysSoAndDeletesNothing) {
  const fs::path at = LargeCard(3);
  if (at.empty()) GTEST_SKIP() << card.reason;
  // Room for none of the pictures.
  destination = root / "small";
  if (!target.Tmpfs(destination, "48k")) GTEST_SKIP() << target.reason;
  std::vector<std::uintmax_t> sizes;
  acquire::CAcquireFLControllerMSD controller(hub.get(), &options, at.string());
  ASSERT_EQ(controller.GetItemCount(true), 3);
  for (int i = 0; i < 3; ++i) ASSERT_GT(controller.GetItemSize(i), 64 * 1024);
  RecordingObserver observer;
  const acquire::AcquireCopyOutcome outcome = Copy(controller, observer, true, true);
  EXPECT_TRUE(outcome.anyFailed);
  EXPECT_TRUE(outcome.taken.empty());
  EXPECT_TRUE(outcome.newItems.empty());
  for (int i = 0; i < 3; ++i) {
    const std::string name = fs::path(controller.GetItemDevicePath(i)).filename().string();
    EXPECT_NE(outcome.failedFiles.find(name + ": " + std::strerror(ENOSPC)), std::string::npos)
        << outcome.failedFiles;
    EXPECT_TRUE(fs::exists(controller.GetItemDevicePath(i))) << "the card keeps " << name;
    EXPECT_FALSE(controller.IsItemChecked(i));
  }
  EXPECT_TRUE(acquire_test::Names(destination).empty()) << "no partial or temporary file";
}

}  // namespace
