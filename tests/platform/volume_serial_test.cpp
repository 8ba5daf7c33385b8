// Volume serial numbers read by libblkid from a FAT image that mkfs.vfat made with a chosen
// volume ID (no mount needed), and nothing from a file that holds no file system.
#include "platform/volume_serial.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "test_env.h"

namespace {

namespace fs = std::filesystem;

TEST(VolumeSerial, FatVolumeIdIsReadFromTheImageAndGarbageGivesNone) {
  const fs::path folder = picora::test::MakeTempDir("volume-serial");
  const fs::path image = folder / "card.img";
  const std::string command =
      "mkfs.vfat -C -i 1A2B3C4D '" + image.string() + "' 1440 >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::optional<DWORD> serial = platform::ProbeVolumeSerial(image.string());
  ASSERT_TRUE(serial.has_value());
  EXPECT_EQ(*serial, 439041101u);  // 0x1A2B3C4D, as "1A2B-3C4D" reads

  const fs::path junk = folder / "junk.img";
  std::ofstream(junk, std::ios::binary) << std::string(64 * 1024, '\x5a');
  EXPECT_FALSE(platform::ProbeVolumeSerial(junk.string()).has_value());
  EXPECT_FALSE(platform::ProbeVolumeSerial((folder / "missing.img").string()).has_value());
}

// A network share has no serial of its own (the synchronisation records 0); a volume whose
// device cannot be probed keeps the serial of the UUID udev published for it.
TEST(VolumeSerial, NetworkSharesGiveZeroOthersFallBackToTheirUuid) {
  platform::MountPoint share;
  share.mountPoint = "/mnt/photos";
  share.source = "server:/export/photos";
  share.fsType = "nfs4";
  share.driveType = platform::DRIVE_REMOTE;
  share.serial = 0x12345678;
  EXPECT_EQ(platform::VolumeSerialOfMount(share), 0u);

  platform::MountPoint card;
  card.mountPoint = "/media/u/CARD";
  card.source = "/nonexistent/device/sdz1";  // cannot be opened: the UUID stands in
  card.fsType = "vfat";
  card.driveType = platform::DRIVE_REMOVABLE;
  card.uuid = "1A2B-3C4D";
  card.serial = platform::SerialFromUuid(card.uuid);
  EXPECT_EQ(platform::VolumeSerialOfMount(card), 439041101u);
}

}  // namespace
