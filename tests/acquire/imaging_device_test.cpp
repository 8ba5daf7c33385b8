// The imaging-device controller: a camera reached through the bundled camera plug-in on the
// port the device list names (libgphoto2's "disk:" camera over a folder), whatever camera the
// plug-in would choose itself; its previews made thumbnails from the reported size with the
// pixel bytes checked; downloads and the deletion of taken pictures; a SANE scanner (the
// "test" backend) whose scan dialog's pages become the items the copy moves into place.
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "acquire/devices/acquire_fl_controller_wia.h"
#include "acquire/twain/scan_dialog.h"
#include "acquire/twain/twain_connection.h"
#include "copy_fixture.h"
#include "imaging/dib.h"
#include "platform/folders.h"
#include "plugins/plugin_abi.h"
#include "plugins/plugin_manager.h"
#include "qt_environment.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using acquire::CAcquireFLControllerWIA;
using acquire::ImagingDevice;
using acquire::TwainConnection;
using acquire_test::CopyFixture;
using acquire_test::RecordingObserver;
using picora::test::PumpUntil;

class ImagingCameraTest : public CopyFixture {
 protected:
  void SetUp() override {
    CopyFixture::SetUp();
    card = root / "camera-card";
    acquire_test::MakeCardTree(card);
    // The camera the plug-in would choose on its own is another one, with nothing on it.
    other = root / "other-camera";
    fs::create_directories(other);
    port =
        std::make_unique<picora::test::ScopedEnv>("PICORA_CAMERA_PORT", "disk:" + other.string());
  }
  void TearDown() override {
    port.reset();
    CopyFixture::TearDown();
  }
  plugins::DC_PlugIn* PlugIn() {
    int model = -1;
    return picora::test::BundledPlugInsSuite::manager->FindCameraPlugIn("Directory Browse", &model);
  }

  fs::path card, other;
  std::unique_ptr<picora::test::ScopedEnv> port;
};

TEST_F(ImagingCameraTest, TheCameraOnItsPortIsListedPreviewedDownloadedAndItsTakenPicturesDeleted) {
  // The device list names the camera the environment names first, by its port.
  const std::vector<ImagingDevice> devices = acquire::ListImagingDevices(nullptr, nullptr);
  ASSERT_FALSE(devices.empty());
  EXPECT_EQ(devices[0].kind, ImagingDevice::kCamera);
  EXPECT_EQ(devices[0].id, "disk:" + other.string());
  EXPECT_EQ(devices[0].model, "Directory Browse");

  plugins::DC_PlugIn* plugIn = PlugIn();
  ASSERT_NE(plugIn, nullptr);
  CAcquireFLControllerWIA wia(hub.get(), &options, nullptr);
  ASSERT_TRUE(wia.OpenCamera(plugIn, "Directory Browse", "disk:" + card.string()));
  EXPECT_FALSE(wia.IsScannerDevice());
  EXPECT_FALSE(wia.SelectsThroughDeviceDialog());
  EXPECT_FALSE(wia.IsScanner());
  std::set<std::string> names;
  for (int i = 0; i < wia.GetItemCount(true); ++i) {
    names.insert(wia.GetItemFileName(i));
    EXPECT_EQ(wia.GetItemDevicePath(i), wia.GetItemFileName(i));
    EXPECT_TRUE(wia.IsItemChecked(i));
  }
  EXPECT_EQ(names,
            (std::set<std::string>{"HOLIDAY.JPG", "PICT0001.JPG", "PICT0001.THM", "PICT0002.JPG",
                                   "PICT0003.JPG", "PICT0004.JPG", "PICT0004.THM", "PICT0005.JPG"}))
      << "the pictures of the port named, not of the camera the plug-in would choose";
  EXPECT_TRUE(wia.CanDeleteFromDevice());

  // The previews, made from their reported size and rows, fit the cell.
  options.GetAcquireOptions().Access()->thumbSizeWidth = 16;
  options.GetAcquireOptions().Access()->thumbSizeHeight = 16;
  wia.StartDeviceThumbnails();
  ASSERT_TRUE(
      PumpUntil([&] { return wia.GetThumbnailCount() >= acquire_test::kCardPictureCount; }, 30000));
  wia.StopDeviceThumbnails();
  imaging::SharedDib* thumbnail = wia.QueryItemThumbnail(IndexOf(wia, "PICT0001.JPG"), false);
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(thumbnail->dib.GetWidth(), 16);  // 32 x 24 made to fit 16 x 16
  EXPECT_EQ(thumbnail->dib.GetHeight(), 12);
  EXPECT_EQ(thumbnail->dib.GetBitCount(), 24);
  thumbnail->Release();

  // The pictures are taken and deleted on the camera; what was not taken stays.
  for (int i = 0; i < wia.GetItemCount(true); ++i)
    wia.SetItemChecked(i, wia.GetItemFileName(i).find(".JPG") != std::string::npos);
  const std::string holiday = picora::test::ReadFile(card / "HOLIDAY.JPG");
  RecordingObserver observer;
  const acquire::AcquireCopyOutcome outcome = Copy(wia, observer, false, true);
  EXPECT_FALSE(outcome.anyFailed) << outcome.failedFiles;
  EXPECT_EQ(outcome.taken.size(), std::size_t(acquire_test::kCardPictureCount));
  EXPECT_EQ(acquire_test::Names(destination),
            (std::vector<std::string>{"HOLIDAY.JPG", "PICT0001.JPG", "PICT0002.JPG", "PICT0003.JPG",
                                      "PICT0004.JPG", "PICT0005.JPG"}));
  EXPECT_EQ(picora::test::ReadFile(destination / "HOLIDAY.JPG"), holiday);
  EXPECT_FALSE(fs::exists(card / "HOLIDAY.JPG"));
  EXPECT_FALSE(fs::exists(card / "DCIM/100PHOTO/PICT0005.JPG"));
  EXPECT_TRUE(fs::exists(card / "DCIM/100PHOTO/PICT0001.THM"));
  EXPECT_TRUE(fs::exists(card / "NOTES.TXT"));
}

TEST_F(ImagingCameraTest, APortWithoutACameraIsNotOpened) {
  plugins::DC_PlugIn* plugIn = PlugIn();
  ASSERT_NE(plugIn, nullptr);
  CAcquireFLControllerWIA wia(hub.get(), &options, nullptr);
  EXPECT_FALSE(wia.OpenCamera(plugIn, "No Such Camera Model", "disk:" + card.string()));
  EXPECT_FALSE(wia.OpenCamera(plugIn, "Directory Browse", "nosuchport:0"));
  EXPECT_EQ(wia.GetItemCount(true), 0);
  EXPECT_FALSE(wia.CanDeleteFromDevice()) << "asked only when something is listed";
}

// A packed 24-bit DIB as the camera plug-in gives a preview, with `rows` of its rows present.
std::vector<std::uint8_t> PackedPreview(int width, int height, int rows) {
  PI_BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = height;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = PI_BI_RGB;
  const std::size_t stride = (std::size_t(width) * 3 + 3) & ~std::size_t(3);
  std::vector<std::uint8_t> out(sizeof header + stride * std::size_t(rows), 0x7F);
  std::memcpy(out.data(), &header, sizeof header);
  return out;
}

class ThumbnailsOf : public CAcquireFLControllerWIA {
 public:
  ThumbnailsOf() : CAcquireFLControllerWIA(nullptr, nullptr, nullptr) {}
  using CAcquireFLControllerWIA::MakeThumbnail;
};

TEST(DeviceThumbnail, TheRowsTheReportedSizeClaimsMustAllBeThere) {
  struct Case {
    std::int64_t width, height;
    std::size_t length;
    bool made;
  } cases[] = {
      {2, 2, 16, true},    // rows of 6 bytes padded to 8
      {2, 2, 15, false},   // the last row a byte short
      {2, 2, 12, false},   // rows without their padding
      {3, 1, 12, true},    // 9 bytes padded to 12
      {3, 1, 9, false},    // no padding
      {2, 2, 400, true},   // more bytes than rows: the rest is not read
      {1, 1, 0, false},    // no pixels at all
      {0, 4, 64, false},   // no width
      {4, 0, 64, false},   // no height
      {-2, 2, 64, false},  // negative sizes
      {2, -2, 64, false},
      {acquire::kMaxDeviceThumbnailSide + 1, 1, 20000, false},  // above the bound
      {1, acquire::kMaxDeviceThumbnailSide + 1, 20000, false},
      {INT32_MAX, INT32_MAX, 64, false},  // sizes whose rows would overflow
      {std::int64_t(1) << 40, 2, 64, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " in " +
                 std::to_string(c.length));
    // Exactly the bytes the device gave: a read beyond them is seen by the address checker.
    std::vector<std::uint8_t> pixels(c.length);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i);
    imaging::SharedDib* made = acquire::MakeDeviceThumbnail(
        c.width, c.height, pixels.empty() ? nullptr : pixels.data(), pixels.size());
    EXPECT_EQ(made != nullptr, c.made);
    if (!made) continue;
    EXPECT_EQ(made->dib.GetWidth(), c.width);
    EXPECT_EQ(made->dib.GetHeight(), c.height);
    EXPECT_EQ(made->dib.GetBitCount(), 24);
    // The device's first row is the bottom one.
    const std::size_t stride = (std::size_t(c.width) * 3 + 3) & ~std::size_t(3);
    EXPECT_EQ(std::memcmp(made->dib.Row(0), pixels.data(), std::size_t(c.width) * 3), 0);
    EXPECT_EQ(std::memcmp(made->dib.RowFromTop(0), pixels.data() + stride * (c.height - 1),
                          std::size_t(c.width) * 3),
              0);
    made->Release();
  }
  EXPECT_EQ(acquire::MakeDeviceThumbnail(2, 2, nullptr, 16), nullptr);

  // A preview of the plug-in whose rows are missing gives no thumbnail; a whole one is made
  // to fit the cell.
  ThumbnailsOf controller;
  EXPECT_EQ(controller.MakeThumbnail(PackedPreview(64, 64, 10), 80, 60), nullptr);
  EXPECT_EQ(controller.MakeThumbnail(PackedPreview(64, 64, 63), 80, 60), nullptr);
  EXPECT_EQ(controller.MakeThumbnail(std::vector<std::uint8_t>(20, 0), 80, 60), nullptr);
  imaging::SharedDib* whole = controller.MakeThumbnail(PackedPreview(160, 120, 120), 80, 60);
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->dib.GetWidth(), 80);
  EXPECT_EQ(whole->dib.GetHeight(), 60);
  whole->Release();
}

TEST(DeviceItemFileName, TheExtensionIsAddedOnlyWhenTheNameDoesNotEndWithIt) {
  struct Case {
    const char *name, *extension, *expected;
  } cases[] = {
      {"IMG_0001.JPG", ".jpg", "IMG_0001.JPG"},
      {"IMG_0001", ".jpg", "IMG_0001.jpg"},
      {"IMG_0001.png", ".jpg", "IMG_0001.png.jpg"},
      {"Scan 001", ".tif", "Scan 001.tif"},
      {"NOTES", "", "NOTES"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(acquire::DeviceItemFileName(c.name, c.extension), c.expected) << c.name;
}

class ImagingScannerTest : public CopyFixture {
 protected:
  void SetUp() override {
    CopyFixture::SetUp();
    acquire_test::KeepSaneTestBackendLoaded();
    saneEnv = std::make_unique<picora::test::ScopedEnv>("SANE_CONFIG_DIR",
                                                        picora::test::DataPath("sane").string());
    twain = std::make_unique<TwainConnection>(hub.get());
  }
  void TearDown() override {
    twain.reset();
    saneEnv.reset();
    CopyFixture::TearDown();
  }
  // Runs the controller's device dialog, scanning `pages` times before closing it.
  bool RunDialog(CAcquireFLControllerWIA& wia, int pages) {
    int scans = 0;
    QTimer driver;
    driver.setInterval(5);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      acquire::CScanDialog* dialog = acquire::CScanDialog::Showing();
      if (!dialog || twain->IsTransferring()) return;
      if (scans < pages) {
        ++scans;
        dialog->OnScan();
      } else {
        dialog->OnCancel();
      }
    });
    driver.start();
    return wia.RunDeviceDialog(nullptr);
  }

  std::unique_ptr<picora::test::ScopedEnv> saneEnv;
  std::unique_ptr<TwainConnection> twain;
};

TEST_F(ImagingScannerTest, TheScanDialogsPagesAreTheItemsAndTheCopyMovesThemIntoPlace) {
  const std::vector<ImagingDevice> devices = acquire::ListImagingDevices(twain.get(), nullptr);
  const auto scanner = std::find_if(devices.begin(), devices.end(), [](const ImagingDevice& d) {
    return d.kind == ImagingDevice::kScanner && d.id == "test:0";
  });
  ASSERT_NE(scanner, devices.end());
  std::string folder;
  {
    CAcquireFLControllerWIA wia(hub.get(), &options, twain.get());
    ASSERT_TRUE(wia.OpenScanner(scanner->scannerIndex));
    EXPECT_TRUE(wia.SelectsThroughDeviceDialog());
    EXPECT_EQ(wia.GetItemCount(true), 0) << "a scanner lists nothing before its dialog";
    ASSERT_EQ(twain->SetCapability(TwainConnection::kCapResolution, 25), 25);

    ASSERT_TRUE(RunDialog(wia, 2));
    ASSERT_EQ(wia.GetItemCount(true), 2);
    EXPECT_EQ(wia.GetItemFileName(0), "Scan 001.jpg");
    EXPECT_EQ(wia.GetItemFileName(1), "Scan 002.jpg");
    EXPECT_TRUE(wia.IsItemChecked(0) && wia.IsItemChecked(1));
    EXPECT_GT(wia.GetItemSize(0), 0);
    EXPECT_FALSE(wia.CanDeleteFromDevice());

    // A second dialog replaces the first one's pages.
    ASSERT_TRUE(RunDialog(wia, 1));
    ASSERT_EQ(wia.GetItemCount(true), 1);
    EXPECT_EQ(wia.GetItemFileName(0), "Scan 001.jpg");
    EXPECT_TRUE(wia.IsItemChecked(0));
    for (const std::string& name : acquire_test::Names(platform::GetTempPath()))
      if (name.rfind("wia", 0) == 0) folder = name;
    EXPECT_FALSE(folder.empty()) << "the pages lie in a folder of the controller's own";

    RecordingObserver observer;
    const acquire::AcquireCopyOutcome outcome = Copy(wia, observer, false, false);
    EXPECT_FALSE(outcome.anyFailed) << outcome.failedFiles;
    EXPECT_EQ(acquire_test::Names(destination), std::vector<std::string>{"Scan 001.jpg"});
    const std::string jpeg = picora::test::ReadFile(destination / "Scan 001.jpg");
    ASSERT_GE(jpeg.size(), 2u);
    EXPECT_EQ(std::uint8_t(jpeg[0]), 0xFF);
    EXPECT_EQ(std::uint8_t(jpeg[1]), 0xD8);

    // Closed without a scan: nothing to take, and the dialog counts as failed.
    EXPECT_FALSE(RunDialog(wia, 0));
    EXPECT_EQ(wia.GetItemCount(true), 0);
  }
  // The controller's folder of pages is gone with the pages it held.
  EXPECT_FALSE(fs::exists(fs::path(platform::GetTempPath()) / folder));
}

}  // namespace
