// The camera controller over the bundled camera plug-in, whose libgphoto2 driver "Directory
// Browse" serves the camera card's folder on a "disk:" port: the camera's pictures are listed
// by their names, its previews become the list's thumbnails on a thread of their own (scaled
// to fit the thumbnail size), downloads arrive whole and upright, and taken pictures are
// deleted on the camera.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "acquire/devices/acquire_fl_controller_camera.h"
#include "copy_fixture.h"
#include "imaging/dib.h"
#include "plugins/camera_session.h"
#include "plugins/plugin_manager.h"
#include "qt_environment.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using acquire_test::CopyFixture;
using acquire_test::RecordingObserver;
using picora::test::PumpUntil;

class CameraTest : public CopyFixture {
 protected:
  void SetUp() override {
    CopyFixture::SetUp();
    card = root / "camera-card";
    acquire_test::MakeCardTree(card);
    port = std::make_unique<picora::test::ScopedEnv>("PICORA_CAMERA_PORT", "disk:" + card.string());
  }
  void TearDown() override {
    port.reset();
    CopyFixture::TearDown();
  }
  plugins::DC_PlugIn* PlugIn(int& model) {
    return picora::test::BundledPlugInsSuite::manager->FindCameraPlugIn("Directory Browse", &model);
  }

  fs::path card;
  std::unique_ptr<picora::test::ScopedEnv> port;
};

TEST_F(CameraTest, TheCamerasPicturesArePreviewedDownloadedUprightAndDeleted) {
  int model = -1;
  plugins::DC_PlugIn* plugIn = PlugIn(model);
  ASSERT_NE(plugIn, nullptr);
  acquire::CAcquireFLControllerCamera camera(hub.get(), &options);
  ASSERT_TRUE(camera.Connect(nullptr, plugIn, model));
  std::set<std::string> names;
  for (int i = 0; i < camera.GetItemCount(true); ++i) {
    names.insert(camera.GetItemFileName(i));
    EXPECT_EQ(camera.GetItemDevicePath(i), camera.GetItemFileName(i));
    EXPECT_TRUE(camera.IsItemChecked(i));
  }
  for (const char* name :
       {"PICT0001.JPG", "PICT0002.JPG", "PICT0003.JPG", "PICT0005.JPG", "HOLIDAY.JPG"})
    EXPECT_TRUE(names.count(name)) << name;
  EXPECT_EQ(camera.GetSampleItem(), nullptr) << "a camera's pictures are no items of the hub";
  EXPECT_TRUE(camera.CanDeleteFromDevice());

  // Previews arrive on the controller's own thread; a second start starts no second thread.
  options.GetAcquireOptions().Access()->thumbSizeWidth = 16;
  options.GetAcquireOptions().Access()->thumbSizeHeight = 16;
  camera.StartDeviceThumbnails();
  camera.StartDeviceThumbnails();
  const int pictures = acquire_test::kCardPictureCount;
  ASSERT_TRUE(PumpUntil([&] { return camera.GetThumbnailCount() >= pictures; }, 30000));
  camera.StopDeviceThumbnails();
  EXPECT_FALSE(camera.IsThumbnailThreadRunning());
  const int first = IndexOf(camera, "PICT0001.JPG");
  imaging::SharedDib* thumbnail = camera.QueryItemThumbnail(first, false);
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(thumbnail->dib.GetWidth(), 16);  // 32 x 24 made to fit 16 x 16
  EXPECT_EQ(thumbnail->dib.GetHeight(), 12);
  thumbnail->Release();
  EXPECT_EQ(camera.QueryItemThumbnail(IndexOf(camera, "NOTES.TXT"), false), nullptr)
      << "a file without a preview keeps its icon";

  // Only the pictures are taken; two are turned upright on the way.
  for (int i = 0; i < camera.GetItemCount(true); ++i)
    camera.SetItemChecked(i, camera.GetItemFileName(i).find(".JPG") != std::string::npos);
  const std::string holiday = picora::test::ReadFile(card / "HOLIDAY.JPG");
  RecordingObserver observer;
  const acquire::AcquireCopyOutcome outcome = Copy(camera, observer, true, true);
  EXPECT_FALSE(outcome.anyFailed) << outcome.failedFiles;
  EXPECT_EQ(outcome.taken.size(), std::size_t(pictures));
  EXPECT_EQ(observer.previews, pictures) << "each picture's preview came from the camera";
  EXPECT_EQ(observer.total, observer.last);
  EXPECT_EQ(acquire_test::Names(destination),
            (std::vector<std::string>{"HOLIDAY.JPG", "PICT0001.JPG", "PICT0002.JPG", "PICT0003.JPG",
                                      "PICT0004.JPG", "PICT0005.JPG"}));
  EXPECT_EQ(acquire_test::Exif(destination / "PICT0002.JPG", "ImageWidth"), "48");
  EXPECT_EQ(acquire_test::Exif(destination / "PICT0003.JPG", "ImageHeight"), "64");
  EXPECT_EQ(picora::test::ReadFile(destination / "HOLIDAY.JPG"), holiday);
  for (const DirEntryRefCountPtr& item : outcome.newItems) EXPECT_GT(item->GetAssetId(2), 0);

  // Deleted on the camera; what was not taken stays.
  EXPECT_FALSE(fs::exists(card / "DCIM/100PHOTO/PICT0002.JPG"));
  EXPECT_FALSE(fs::exists(card / "HOLIDAY.JPG"));
  EXPECT_TRUE(fs::exists(card / "DCIM/100PHOTO/PICT0001.THM"));
  EXPECT_TRUE(fs::exists(card / "NOTES.TXT"));
}

TEST(CameraThumbnail, APreviewThatFitsIsKeptALargerOneIsScaledInProportion) {
  const auto packed = [](int width, int height) {
    imaging::Dib dib;
    dib.Create(width, height, 24);
    std::memset(dib.bits, 0x40, std::size_t(dib.GetImageSize()));
    imaging::HGLOBAL block = dib.ToGlobal();
    const auto* bytes = static_cast<const std::uint8_t*>(imaging::GlobalLock(block));
    std::vector<std::uint8_t> out(bytes, bytes + imaging::GlobalSize(block));
    imaging::GlobalFree(block);
    return out;
  };
  struct Case {
    int width, height;
    int fitWidth, fitHeight;
  } cases[] = {
      {80, 60, 80, 60},  // exactly the target: kept
      {81, 60, 80, 59},  // a pixel wider: scaled
      {80, 61, 79, 60},  {160, 120, 80, 60},
      {60, 120, 30, 60},  // portrait: its proportions are kept
      {10, 10, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    imaging::SharedDib* thumbnail = acquire::MakeCameraThumbnail(packed(c.width, c.height), 80, 60);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->dib.GetWidth(), c.fitWidth);
    EXPECT_EQ(thumbnail->dib.GetHeight(), c.fitHeight);
    thumbnail->Release();
  }
  EXPECT_EQ(acquire::MakeCameraThumbnail({}, 80, 60), nullptr);
  EXPECT_EQ(acquire::MakeCameraThumbnail(std::vector<std::uint8_t>(10, 0), 80, 60), nullptr);
}

}  // namespace
