/*
 * Checks how a mount table is turned into drive types, labels and serials, first on made-up text
 * and then on the running machine. The first test feeds lines in the format of
 * /proc/self/mountinfo to the parser, with a MountProbe that points to temporary folders in place
 * of the system's device folders, so the result does not depend on the hardware. Later tests ask
 * the real table, and the last one changes it inside a child process to see that the kept copy is
 * renewed.
 */
#include "platform/mounts.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "test_env.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

TEST(Mounts, ClassifiesTheEntriesOfAMountTable) {
  // A fake sysfs and /dev/disk: sdb is a removable card reader, sdc a fixed disk.
  const fs::path root = picora::test::MakeTempDir("mounts");
  fs::create_directories(root / "disks/sdb/sdb1");
  fs::create_directories(root / "disks/sdc");
  picora::test::WriteFile(root / "disks/sdb/removable", "1\n");
  picora::test::WriteFile(root / "disks/sdc/removable", "0\n");
  fs::create_directories(root / "sysblock");
  // Links are named by device number, as in /sys/dev/block. 8:17 leads to the partition sdb1,
  // which has no removable file; the flag lies one level up, in the folder of its disk. 8:32 leads
  // straight to a whole disk.
  fs::create_directory_symlink("../disks/sdb/sdb1", root / "sysblock/8:17");
  fs::create_directory_symlink("../disks/sdc", root / "sysblock/8:32");
  picora::test::WriteFile(root / "dev/sdb1", "");
  fs::create_directories(root / "disk/by-label");
  fs::create_directories(root / "disk/by-uuid");
  // The label link writes a space as \x20, while the mount table writes it as \040; both have to
  // come out as "My Card".
  fs::create_symlink(root / "dev/sdb1", root / "disk/by-label/My\\x20Card");
  fs::create_symlink(root / "dev/sdb1", root / "disk/by-uuid/1234-ABCD");

  const std::string card = (root / "dev/sdb1").string();
  // The number of fields before the lone "-" varies: the nfs4 line has no optional field, the
  // first has one and the last mount has two. Type and source must therefore be found from the
  // dash, not by counting from the start.
  const std::string text =
      "22 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
      "30 22 8:17 / /media/u/My\\040Card rw,nosuid shared:5 - vfat " +
      card +
      " rw\n"
      "31 22 0:45 / /mnt/nas rw - nfs4 nas:/photos rw\n"
      "32 22 11:0 / /media/u/DISC ro - iso9660 /dev/sr0 ro\n"
      "33 22 0:30 / /tmp rw - tmpfs tmpfs rw\n"
      "34 22 0:5 / /proc rw - proc proc rw\n"
      "35 22 0:50 / /mnt/share rw - cifs //server/share rw\n"
      "36 22 8:32 /photos /data rw master:3 shared:9 - ext4 /dev/sdc rw\n"
      "this line is not a mount\n";
  const auto mounts =
      ParseMountInfo(text, MountProbe{(root / "sysblock").string(), (root / "disk").string()});
  struct Expected {
    const char* mountPoint;
    const char* fsType;
    UINT driveType;
    bool pseudo;
  };
  // Nine lines give eight entries, as the malformed one is dropped. 8:2 and 11:0 have no link in
  // the fake sysfs, so their types cannot come from a removable flag.
  const Expected expected[] = {
      {"/", "ext4", DRIVE_FIXED, false},
      {"/media/u/My Card", "vfat", DRIVE_REMOVABLE, false},
      {"/mnt/nas", "nfs4", DRIVE_REMOTE, false},
      {"/media/u/DISC", "iso9660", DRIVE_CDROM, false},
      {"/tmp", "tmpfs", DRIVE_RAMDISK, false},
      {"/proc", "proc", DRIVE_UNKNOWN, true},
      {"/mnt/share", "cifs", DRIVE_REMOTE, false},
      {"/data", "ext4", DRIVE_FIXED, false},
  };
  ASSERT_EQ(mounts.size(), std::size(expected));
  for (std::size_t i = 0; i < mounts.size(); ++i) {
    EXPECT_EQ(mounts[i].mountPoint, expected[i].mountPoint);
    EXPECT_EQ(mounts[i].fsType, expected[i].fsType) << expected[i].mountPoint;
    EXPECT_EQ(mounts[i].driveType, expected[i].driveType) << expected[i].mountPoint;
    EXPECT_EQ(mounts[i].pseudo, expected[i].pseudo) << expected[i].mountPoint;
  }
  EXPECT_EQ(mounts[1].label, "My Card");
  EXPECT_EQ(mounts[1].uuid, "1234-ABCD");
  EXPECT_EQ(mounts[1].serial, 0x1234ABCDu);
  EXPECT_EQ(mounts[1].major, 8u);
  EXPECT_EQ(mounts[1].minor, 17u);
  EXPECT_EQ(mounts[2].source, "nas:/photos");
  // The fourth field, the folder of the file system that is mounted, which is not "/" when only a
  // part of it is.
  EXPECT_EQ(mounts[7].root, "/photos");
  EXPECT_TRUE(mounts[0].label.empty());
}

TEST(Mounts, SerialFromUuid) {
  struct Case {
    const char* uuid;
    DWORD serial;
  };
  // The first eight hex digits make the serial and dashes are passed over: "1234-ABCD" gives
  // 0x1234ABCD, and the sixteen-digit form keeps only 0x0A1B2C3D.
  for (const Case c :
       {Case{"1234-ABCD", 0x1234ABCDu}, Case{"2f7c1e0a-9b3d-4c61-8f2e-0123456789ab", 0x2F7C1E0Au},
        Case{"", 0u}, Case{"0A1B2C3D4E5F6071", 0x0A1B2C3Du}})
    EXPECT_EQ(SerialFromUuid(c.uuid), c.serial) << c.uuid;
}

TEST(Mounts, AnswersForThisMachine) {
  const auto mounts = ListMountPoints();
  ASSERT_FALSE(mounts.empty());
  for (const MountPoint& m : mounts) EXPECT_FALSE(m.pseudo) << m.mountPoint;
  const auto root = FindMountPoint("/");
  ASSERT_TRUE(root);
  EXPECT_EQ(root->mountPoint, "/");
  const auto temp = FindMountPoint(picora::test::TempRoot().string());
  ASSERT_TRUE(temp);
  // The mount point found must be a prefix of the path asked about.
  EXPECT_EQ(picora::test::TempRoot().string().rfind(temp->mountPoint, 0), 0u);
  EXPECT_NE(GetDriveType(picora::test::TempRoot().string()), DRIVE_NO_ROOT_DIR);
  EXPECT_EQ(GetDriveType("/no/such/folder"), DRIVE_NO_ROOT_DIR);
  // The list leaves pseudo file systems out, yet a path on one exists and so is unknown, not
  // without a root.
  EXPECT_EQ(GetDriveType("/proc/self"), DRIVE_UNKNOWN);
}

}  // namespace

namespace {

// Read system calls of this process so far (/proc/self/io).
long ReadCalls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long value = 0;
  while (io >> key >> value)
    if (key == "syscr:") return value;
  return -1;
}

// In a child with a mount namespace of its own: asking for the table again and again reads
// it once, and a mount made or taken away is seen at the next question.
TEST(Mounts, TheTableIsReadAgainOnlyWhenItChanged) {
  const fs::path point = picora::test::MakeTempDir("mountpoint");
  const pid_t child = fork();
  // The child reports by exit code: 77 means it lacks the rights, 1 to 4 name the step that
  // failed. It leaves through _exit so that the test program's own cleanup does not run a second
  // time.
  if (child == 0) {
    // Without the private remount, mounts made here could spread back to the parent's namespace.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      _exit(77);  // no right to a namespace of our own here
    const auto has = [&] {
      for (const MountPoint& m : ListMountPoints())
        if (m.mountPoint == point.string()) return true;
      return false;
    };
    if (has()) _exit(1);
    // has() has already filled the kept table, so 200 more questions should cost no reads of it;
    // the allowance of 20 covers reading the counter itself.
    const long before = ReadCalls();
    for (int i = 0; i < 200; ++i) ListMountPoints();
    if (ReadCalls() - before > 20) _exit(2);  // read again each time
    if (::mount("tmpfs", point.c_str(), "tmpfs", 0, "size=64k") != 0) _exit(77);
    if (!has()) _exit(3);
    if (::umount(point.c_str()) != 0 || has()) _exit(4);
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // False when a signal ended the child, in which case there is no exit code to look at.
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no mount namespace can be made here";
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
