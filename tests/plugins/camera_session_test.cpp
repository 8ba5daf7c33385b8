// Cameras through the host's camera session: the bundled libgphoto2 plug-in over its
// "Directory Browse" driver, which serves a folder of JPEGs as a camera, and a fake plug-in
// for the listing faults no driver produces.
#include "plugins/camera_session.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dynamic_library.h"
#include "plugins/plugin_manager.h"
#include "test_env.h"

namespace picora::test {
namespace {

namespace fs = std::filesystem;
using plugins::CameraSession;
using plugins::DC_PlugIn;

int Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

class CameraTest : public ::testing::Test {
 public:
  DC_PlugIn* Start(const fs::path& file, const std::string& model) {
    const fs::path folder = MakeTempDir("apl");
    fs::copy_file(file, folder / file.filename());
    store_.Key(plugins::kSettingsKeyPath)->SetString("PIFolderV2", folder.string());
    manager_ = std::make_unique<plugins::PlugInManager>(&store_);
    plugins::InitRecord record;
    record.applicationFolder = MakeTempDir("app").string();
    record.quiet = true;
    manager_->Initialize(record);
    manager_->RegisterPlugIns(plugins::kCamera);
    return manager_->FindCameraPlugIn(model, nullptr);
  }

 protected:
  plugins::MemorySettingsStore store_;
  std::unique_ptr<plugins::PlugInManager> manager_;
};

// A folder of JPEGs with EXIF thumbnails, as a camera card holds them.
fs::path MakeCard(std::vector<std::string>& names) {
  const fs::path card = MakeTempDir("card");
  const fs::path work = MakeTempDir("work");
  const char* colours[] = {"red", "green", "blue"};
  for (int i = 0; i < 3; ++i) {
    const std::string name = "IMG_000" + std::to_string(i + 1) + ".JPG";
    const fs::path picture = card / name;
    const fs::path thumb = work / ("t" + std::to_string(i) + ".jpg");
    EXPECT_EQ(Shell(std::string("convert -size 320x240 gradient:") + colours[i] + "-white '" +
                    picture.string() + "'"),
              0);
    EXPECT_EQ(Shell("convert '" + picture.string() + "' -resize 160x120 '" + thumb.string() + "'"),
              0);
    EXPECT_EQ(Shell("exiftool -q -overwrite_original '-ThumbnailImage<=" + thumb.string() + "' '" +
                    picture.string() + "'"),
              0);
    names.push_back(name);
  }
  return card;
}

// The bundled plug-in over a card served as a camera through the "Directory Browse" driver.
DC_PlugIn* CameraOnCard(CameraTest& test, const fs::path& card) {
  setenv("PICORA_CAMERA_PORT", ("disk:" + card.string()).c_str(), 1);
  return test.Start(ExecutableDir() / "apl" / "DCP_ZavCam.apl", "Directory Browse");
}

TEST_F(CameraTest, FolderServedAsCameraListsPreviewsDownloadsAndDeletes) {
  std::vector<std::string> names;
  const fs::path card = MakeCard(names);
  DC_PlugIn* plugIn = CameraOnCard(*this, card);
  ASSERT_NE(plugIn, nullptr);

  CameraSession session(plugIn);
  ASSERT_EQ(session.Connect(), 0);
  std::vector<plugins::CameraPicture> pictures = session.Pictures();
  ASSERT_EQ(pictures.size(), names.size());
  std::vector<uint32_t> sizes, expected;
  for (const auto& p : pictures) sizes.push_back(p.size);
  for (const auto& n : names) expected.push_back(uint32_t(fs::file_size(card / n)));
  std::sort(sizes.begin(), sizes.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(sizes, expected);

  std::vector<std::string> originals, downloads;
  for (const auto& n : names) originals.push_back(ReadFile(card / n));
  const fs::path target = MakeTempDir("download");
  for (const auto& p : pictures) {
    std::vector<uint8_t> dib;
    ASSERT_EQ(session.GetThumbnail(p.id, dib), 0);
    ASSERT_GE(dib.size(), sizeof(PI_BITMAPINFOHEADER));
    PI_BITMAPINFOHEADER h;
    std::memcpy(&h, dib.data(), sizeof h);
    EXPECT_EQ(h.biWidth, 160);
    EXPECT_EQ(h.biHeight, 120);
    EXPECT_EQ(dib.size(), plugins::PackedDibSize(dib.data(), 4096));

    const fs::path file = target / ("p" + std::to_string(p.id) + ".jpg");
    ASSERT_EQ(session.Download(p.id, file.string()), 0);
    downloads.push_back(ReadFile(file));
    // A download never replaces a file that is there.
    EXPECT_NE(session.Download(p.id, file.string()), 0);
  }
  std::sort(originals.begin(), originals.end());
  std::sort(downloads.begin(), downloads.end());
  EXPECT_TRUE(originals == downloads);

  ASSERT_EQ(session.Delete(pictures[0].id), 0);
  session.Disconnect();
  EXPECT_EQ(std::distance(fs::directory_iterator(card), fs::directory_iterator()), 2);
  ASSERT_EQ(session.Connect(), 0);
  EXPECT_EQ(session.Pictures().size(), 2u);
}

TEST_F(CameraTest, TheDriverListIsLoadedOncePerLoadOfThePlugIn) {
  std::vector<std::string> names;
  DC_PlugIn* plugIn = CameraOnCard(*this, MakeCard(names));
  ASSERT_NE(plugIn, nullptr);
  CameraSession session(plugIn);
  ASSERT_EQ(session.Connect(), 0);  // the plug-in is loaded, with its driver list
  session.Disconnect();
  // From here on libgphoto2 would find no driver at all: a connect that loaded the list
  // again would know no model.
  const char* saved = std::getenv("CAMLIBS");
  const std::string before = saved ? saved : "";
  setenv("CAMLIBS", MakeTempDir("no-drivers").c_str(), 1);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(session.Connect(), 0) << i;
    EXPECT_EQ(session.Pictures().size(), names.size());
    session.Disconnect();
  }
  if (saved)
    setenv("CAMLIBS", before.c_str(), 1);
  else
    unsetenv("CAMLIBS");
}

TEST_F(CameraTest, ListingFaultsOfAPlugIn) {
  struct Case {
    const char* file;
    int connect;
    bool connected;
  };
  const Case cases[] = {
      {"dc_negative", 0, true},    // a negative count is an empty camera
      {"dc_dirfails", -1, false},  // a failed listing disconnects at once
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    DC_PlugIn* plugIn =
        Start(fs::path(PICORA_TEST_PLUGIN_DIR) / (std::string(c.file) + ".apl"), "Fake Camera");
    ASSERT_NE(plugIn, nullptr);
    CameraSession session(plugIn);
    EXPECT_EQ(session.Connect(), c.connect);
    EXPECT_EQ(session.IsConnected(), c.connected);
    EXPECT_TRUE(session.Pictures().empty());
    auto open =
        platform::GetProcAddressAs<int32_t (*)()>(plugIn->module, "TestCameraOpenConnections");
    auto dirs = platform::GetProcAddressAs<int32_t (*)()>(plugIn->module, "TestCameraOpenDirs");
    ASSERT_TRUE(open && dirs);
    EXPECT_EQ(open(), c.connected ? 1 : 0);
    session.Disconnect();
    EXPECT_EQ(open(), 0);
    EXPECT_EQ(dirs(), 0);
    // A plug-in that cannot be told a port is not connected to one.
    EXPECT_EQ(session.ConnectTo("Fake Camera", "usb:001,002"), DCP_ERR_NOT_IMPLEMENTED);
    EXPECT_FALSE(session.IsConnected());
    EXPECT_EQ(open(), 0);
  }
}

}  // namespace
}  // namespace picora::test
