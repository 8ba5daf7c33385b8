// The remote form of paths on network mounts, from mount tables as the kernel writes them,
// and the texts of a volume as the folder rebind shows them.
#include "maintenance/tools/mapped_drive.h"

#include <gtest/gtest.h>

#include "maintenance/tools/volume_text.h"
#include "test_env.h"

namespace {

// A source such as nas:/export/photos becomes //nas/export/photos and the rest of the path is
// added. The user of user@box is dropped, and a cifs source has the right form already. Mount 3
// shows a part of its export, so its root /sub/dir goes in between.
TEST(MappedDrive, PathsOnNetworkMountsTakeTheirRemoteForm) {
  const std::string table =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "40 22 0:50 / /mnt/photos rw,relatime shared:20 - nfs4 nas:/export/photos rw,vers=4.2\n"
      "41 22 0:51 / /media/share rw,relatime shared:21 - cifs //files/Pictures rw,vers=3.0\n"
      "42 22 0:52 /sub/dir /srv/bound rw,relatime shared:22 - nfs nas:/export rw\n"
      "43 22 0:53 / /home/u/remote rw shared:23 - fuse.sshfs user@box:/data rw\n";
  const std::vector<platform::MountPoint> mounts = platform::ParseMountInfo(table);
  ASSERT_EQ(mounts.size(), 5u);
  struct Case {
    std::size_t mount;
    std::string path, expected;
  };
  // /mnt/photosets begins with the letters of /mnt/photos but is not inside it, so it stays
  // unchanged: the match must end at a slash or at the path's end.
  const Case cases[] = {
      {0, "/home/u/Pictures/a.jpg", "/home/u/Pictures/a.jpg"},
      {1, "/mnt/photos/2024/a.jpg", "//nas/export/photos/2024/a.jpg"},
      {1, "/mnt/photos", "//nas/export/photos"},
      {1, "/mnt/photosets/a.jpg", "/mnt/photosets/a.jpg"},
      {2, "/media/share/Trip", "//files/Pictures/Trip"},
      {3, "/srv/bound/x.jpg", "//nas/export/sub/dir/x.jpg"},
      {4, "/home/u/remote/y.jpg", "//box/data/y.jpg"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(maintenance::RemotePathOnMount(c.path, mounts[c.mount]), c.expected) << c.path;

  // A local folder of this machine stays as it is.
  const std::string local = picora::test::MakeTempDir("mapped").string();
  std::string remote;
  // False means not mapped, yet remote is still filled, with the path as given.
  EXPECT_FALSE(maintenance::GetMappedDriveRemotePath(local, remote));
  EXPECT_EQ(remote, local);
}

}  // namespace

namespace {

TEST(VolumeText, SerialsShowTheirHalvesAndMissingVolumesNothing) {
  // Each half keeps its leading zeros: 0x000F0001 shows as 000F:0001.
  const std::pair<DWORD, const char*> serials[] = {{0x1234ABCDu, "1234:ABCD"},
                                                   {0x000F0001u, "000F:0001"},
                                                   {0u, "0000:0000"},
                                                   {0xFFFFFFFFu, "FFFF:FFFF"}};
  for (const auto& [serial, text] : serials) EXPECT_EQ(maintenance::VolumeSerialText(serial), text);

  // Filled beforehand, so the checks below show that a failed call clears both texts.
  std::string label = "x", serial = "x";
  EXPECT_FALSE(maintenance::VolumeTextsOf("/no/such/volume/here", label, serial));
  EXPECT_EQ(label, "");
  EXPECT_EQ(serial, "");
  EXPECT_TRUE(
      maintenance::VolumeTextsOf(picora::test::MakeTempDir("volume").string(), label, serial));
  // Four digits, the colon and four digits.
  EXPECT_EQ(serial.size(), 9u);
}

}  // namespace
