// The device detector's rules: which mounts are arrivals, and which volumes are cards (a
// camera's DCIM folder right below the root, in any case); and the detector started from the
// program's own command.
#include "acquire/devdetect/device_watch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_env.h"

namespace {

namespace fs = std::filesystem;

platform::MountPoint MountAt(const std::string& at, unsigned minor, bool pseudo = false) {
  platform::MountPoint m;
  m.mountPoint = at;
  m.source = "/dev/sdb" + std::to_string(minor);
  m.root = "/";
  m.major = 8;
  m.minor = minor;
  m.pseudo = pseudo;
  return m;
}

TEST(DeviceWatch, OnlyVolumesTheTableDidNotHaveAreArrivals) {
  const std::vector<platform::MountPoint> before = {MountAt("/", 1), MountAt("/media/a", 17)};
  const std::vector<platform::MountPoint> after = {
      MountAt("/", 1),         MountAt("/media/a", 17),
      MountAt("/media/b", 33), MountAt("/proc/x", 0, true),  // a kernel file system is no volume
      MountAt("/media/a", 18),                               // another volume over the same place
  };
  std::vector<std::string> arrived;
  for (const platform::MountPoint& m : devdetect::NewMounts(before, after))
    arrived.push_back(m.mountPoint + ":" + std::to_string(m.minor));
  EXPECT_EQ(arrived, (std::vector<std::string>{"/media/b:33", "/media/a:18"}));
  EXPECT_TRUE(devdetect::NewMounts(after, before).empty()) << "a volume that went is none";
}

TEST(DeviceWatch, ACardHoldsACameraFolderRightBelowItsRoot) {
  const fs::path root = picora::test::MakeTempDir("volumes");
  struct Case {
    const char* folder;
    bool card;
  } cases[] = {{"DCIM", true},         {"dcim", true},   {"Dcim", true},
               {"photos/DCIM", false}, {"DCIMX", false}, {"", false}};
  int n = 0;
  for (const Case& c : cases) {
    const fs::path volume = root / std::to_string(n++);
    fs::create_directories(volume / c.folder);
    EXPECT_EQ(devdetect::HoldsCameraFolder(volume.string()), c.card) << c.folder;
  }
  // A file named DCIM is no folder; a volume that cannot be read is no card.
  picora::test::WriteFile(root / "file" / "DCIM", "x");
  EXPECT_FALSE(devdetect::HoldsCameraFolder((root / "file").string()));
  EXPECT_FALSE(devdetect::HoldsCameraFolder((root / "missing").string()));
}

}  // namespace
