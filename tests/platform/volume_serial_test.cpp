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

}  // namespace
