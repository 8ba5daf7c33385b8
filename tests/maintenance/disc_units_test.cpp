// Finding a disc backup's unit on whatever mount its volume has now, by label and serial,
// with real unit folders standing in for the mounted discs.
#include "maintenance/restore/disc_units.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "maintenance/backup/backup_descriptor.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using catalog::CDBBackupRec;

// Looks for a backup unit among lists of mount points built by hand, with real folders and
// descriptor files below them. Volume makes one such entry, a disc drive unless told otherwise.
// LocateDiscUnit has to match the volume first and then carry the recorded folder over to the
// place where that volume is mounted now, which is the step UnitFolderOnVolume is tested for by
// itself.
platform::MountPoint Volume(const fs::path& at, const std::string& label, DWORD serial,
                            UINT type = platform::DRIVE_CDROM) {
  platform::MountPoint m;
  m.mountPoint = at.string();
  m.label = label;
  m.serial = serial;
  m.driveType = type;
  m.fsType = type == platform::DRIVE_CDROM ? "iso9660" : "vfat";
  return m;
}

TEST(DiscUnits, AUnitIsFoundOnItsVolumeWhereverItIsMounted) {
  const fs::path work = picora::test::MakeTempDir("disc-units");
  CDBBackupRec unit;
  unit.setId = 4;
  unit.unitId = 41;
  unit.label = "PICORA_0001";
  // The record keeps the serial signed and the mount point unsigned. 0xBEEF0042 has its top bit
  // set, so it is negative here and the two must still compare equal.
  unit.serial = std::int32_t(0xBEEF0042u);
  unit.location = "/media/old/PICORA_0001/PicoraBK_1";
  // The disc now mounted elsewhere, and a disc of another label holding a copy.
  const fs::path now = work / "media" / "PICORA_0001", other = work / "media" / "OTHER";
  fs::create_directories(now / "PicoraBK_1");
  fs::create_directories(other / "PicoraBK_1");
  ASSERT_EQ(maintenance::WriteDescriptorFile((now / "PicoraBK_1").string(), unit, {}), 1);
  ASSERT_EQ(maintenance::WriteDescriptorFile((other / "PicoraBK_1").string(), unit, {}), 1);

  // The right volume stands last. The first entry differs in its drive type and the second in its
  // label, though that one holds a copy of the unit.
  const std::vector<platform::MountPoint> mounts = {
      Volume(work / "fixed", "PICORA_0001", 0xBEEF0042u, platform::DRIVE_FIXED),
      Volume(other, "OTHER", 0xBEEF0042u), Volume(now, "PICORA_0001", 0xBEEF0042u)};
  EXPECT_EQ(maintenance::LocateDiscUnit(unit, "/media/old/PICORA_0001", mounts),
            (now / "PicoraBK_1").string());
  // Without the mount point it was written under, the tails of the recorded folder are tried.
  EXPECT_EQ(maintenance::LocateDiscUnit(unit, {}, mounts), (now / "PicoraBK_1").string());
  // The number of leading folders is not known to the caller here; the last part, PicoraBK_1, is
  // what exists below the disc's present mount point.
  CDBBackupRec deeper = unit;
  deeper.location = "/run/media/someone/PICORA_0001/PicoraBK_1";
  EXPECT_EQ(maintenance::LocateDiscUnit(deeper, {}, mounts), (now / "PicoraBK_1").string());

  // A wrong old root is not the same as an empty one: with "/media/elsewhere" the result is
  // nothing even though the disc is mounted, while an empty root lets the shorter tails be tried.
  struct Case {
    const char* name;
    std::vector<platform::MountPoint> mounts;
    std::string oldRoot;
  };
  const Case missing[] = {
      {"the disc is not mounted", {mounts[0], mounts[1]}, "/media/old/PICORA_0001"},
      {"another serial", {Volume(now, "PICORA_0001", 0xBEEF0043u)}, "/media/old/PICORA_0001"},
      {"a removable volume without the unit",
       {Volume(work / "card", "PICORA_0001", 0xBEEF0042u, platform::DRIVE_REMOVABLE)},
       "/media/old/PICORA_0001"},
      {"a folder not below the old root", {mounts[2]}, "/media/elsewhere"},
      {"no old root, the disc not mounted", {mounts[0], mounts[1]}, ""},
  };
  for (const Case& c : missing)
    EXPECT_EQ(maintenance::LocateDiscUnit(unit, c.oldRoot, c.mounts), std::nullopt) << c.name;

  // The closing slash of the old root makes no difference. The folder a/b does not exist, so the
  // result is worked out from the texts alone.
  EXPECT_EQ(maintenance::UnitFolderOnVolume("/media/old/D/a/b", "/media/old/D/", mounts[2]),
            (now / "a/b").string());
  // The parent steps would lead out of the volume, so no folder is given.
  EXPECT_EQ(maintenance::UnitFolderOnVolume("/media/old/D/../../x", "/media/old/D", mounts[2]),
            std::nullopt);
  // "/media/old/DX" starts with the same characters as the old root but is another folder, so the
  // match has to end at a separator.
  EXPECT_EQ(maintenance::UnitFolderOnVolume("/media/old/DX/a", "/media/old/D", mounts[2]),
            std::nullopt);
  EXPECT_FALSE(maintenance::IsOnDiscVolume(work.string()));
}

}  // namespace
