// The names an acquire run writes under: what a device calls its files never leaves the
// destination folder, a taken name is numbered as " (2)", and the camera file-system rule
// decides which pictures have a ".THM" companion.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "acquire/devices/acquire_drives.h"
#include "acquire/devices/acquire_fl_controller_msd.h"
#include "acquire/devices/device_file_name.h"
#include "acquire/wizard/acquire_copy_thread.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

TEST(AcquireNames, OnlyTheLastComponentOfADeviceNameIsKeptAndMadeSafe) {
  struct Case {
    std::string device;
    std::string safe;
  } cases[] = {
      {"PICT0001.JPG", "PICT0001.JPG"},
      {"../x.jpg", "x.jpg"},
      {"a/b.jpg", "b.jpg"},
      {"/etc/passwd", "passwd"},
      {"\x01.jpg", "_.jpg"},
      {"tab\there.jpg", "tab_here.jpg"},
      {std::string("nul\0.jpg", 8), "nul_.jpg"},
      {"del\x7f.jpg", "del_.jpg"},
      {"..", "_"},
      {".", "_"},
      {"", "_"},
      {"folder/", "_"},
      {"a/..", "_"},
      {"back\\slash.jpg", "back\\slash.jpg"},  // a plain character of a Linux name
      {"\xe5\x9c\x96\xe7\x89\x87.jpg", "\xe5\x9c\x96\xe7\x89\x87.jpg"},
  };
  for (const Case& c : cases) EXPECT_EQ(acquire::SafeDeviceFileName(c.device), c.safe) << c.device;

  // A name too long for a file system is cut, never inside a character.
  std::string long_name;
  for (int i = 0; i < 100; ++i) long_name += "\xe5\x9c\x96";  // 300 bytes
  const std::string cut = acquire::SafeDeviceFileName(long_name + ".jpg");
  EXPECT_EQ(cut.size(), 255u);
  EXPECT_EQ(cut, long_name.substr(0, 255));
}

TEST(AcquireNames, ATakenNameIsNumberedFromTwo) {
  const fs::path folder = picora::test::MakeTempDir("unique");
  const fs::path first = folder / "IMG_0001.JPG";
  EXPECT_EQ(acquire::MakeUniqueAcquireName(first.string()), first.string());
  picora::test::WriteFile(first, "1");
  EXPECT_EQ(acquire::MakeUniqueAcquireName(first.string()), (folder / "IMG_0001 (2).JPG").string());
  picora::test::WriteFile(folder / "IMG_0001 (2).JPG", "2");
  EXPECT_EQ(acquire::MakeUniqueAcquireName(first.string()), (folder / "IMG_0001 (3).JPG").string());
  // A name without an extension, and a link that points nowhere, which still takes its name.
  picora::test::WriteFile(folder / "README", "r");
  EXPECT_EQ(acquire::MakeUniqueAcquireName((folder / "README").string()),
            (folder / "README (2)").string());
  fs::create_symlink(folder / "gone", folder / "link.jpg");
  EXPECT_EQ(acquire::MakeUniqueAcquireName((folder / "link.jpg").string()),
            (folder / "link (2).jpg").string());
  // A dot of a folder's name is no extension.
  fs::create_directories(folder / "v1.0");
  picora::test::WriteFile(folder / "v1.0" / "notes", "n");
  EXPECT_EQ(acquire::MakeUniqueAcquireName((folder / "v1.0" / "notes").string()),
            (folder / "v1.0" / "notes (2)").string());
}

TEST(AcquireNames, TheCameraFileSystemRule) {
  struct Case {
    const char* path;
    bool dcf;
  } cases[] = {
      {"DCIM/100PHOTO/PICT0001.JPG", true},
      {"dcim/100photo/pict0001.jpg", true},
      {"DCIM/999_____/____9999.___", true},
      {"DCIM/100PHOTO/PICT0001.THM", true},
      {"DCIM/099PHOTO/PICT0001.JPG", false},  // folder numbers start at 100
      {"DCIM/100PHOTO/PICT0000.JPG", false},  // file numbers are not all 0
      {"DCIM/100PHOT/PICT0001.JPG", false},
      {"DCIM/100PHOTOS/PICT0001.JPG", false},
      {"DCIM/100PHOTO/PICT001.JPG", false},
      {"DCIM/100PHOTO/PICTA001.JPG", false},
      {"DCIM/100PHOTO/PICT0001.JPEG", false},
      {"DCIM/100PHOTO/PICT0001JPG", false},
      {"DCIM/100PH-TO/PICT0001.JPG", false},
      {"DCIN/100PHOTO/PICT0001.JPG", false},
      {"MISC/100PHOTO/PICT0001.JPG", false},
      {"DCIM/100PHOTO/sub/PICT0001.JPG", false},
      {"holiday.jpg", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(acquire::IsDcfFilePath(c.path), c.dcf) << c.path;
}

// The source page offers removable and optical volumes, a drive being its mount point, named
// by its label when it has one.
TEST(AcquireDrives, RemovableAndOpticalVolumesAreOfferedByTheirLabels) {
  const auto mount = [](const char* at, UINT type, const char* label, bool pseudo = false) {
    platform::MountPoint m;
    m.mountPoint = at;
    m.driveType = type;
    m.label = label;
    m.pseudo = pseudo;
    return m;
  };
  const std::vector<platform::MountPoint> mounts = {
      mount("/", platform::DRIVE_FIXED, "root"),
      mount("/media/u/CARD", platform::DRIVE_REMOVABLE, "CARD"),
      mount("/net/photos", platform::DRIVE_REMOTE, "share"),
      mount("/media/u/DISC", platform::DRIVE_CDROM, ""),
      mount("/dev/shm", platform::DRIVE_RAMDISK, ""),
      mount("/media/u/odd", platform::DRIVE_REMOVABLE, "", true),
  };
  std::vector<std::string> rows;
  for (const acquire::AcquireDrive& drive : acquire::ListAcquireDrives(mounts))
    rows.push_back(drive.mountPoint + " = " + drive.text);
  EXPECT_EQ(rows, (std::vector<std::string>{"/media/u/CARD = CARD (/media/u/CARD)",
                                            "/media/u/DISC = (/media/u/DISC)"}));
  EXPECT_EQ(acquire::GetDriveFriendlyName(mount("/media/u/DISC", platform::DRIVE_CDROM, "")), "")
      << "a volume of no device has no device name";
  EXPECT_TRUE(acquire::IsDriveReady(picora::test::TempRoot().string()));
  EXPECT_FALSE(acquire::IsDriveReady((picora::test::TempRoot() / "no-such-drive").string()));
}

}  // namespace
