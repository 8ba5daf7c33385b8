// The maintenance service's backups over real catalogs and real files: backup sets and
// units, the choice of a full and an incremental backup (touched files, deleted assets,
// assets leaving the scope), the restore lists, the copy of the catalog's table files with
// its failures and a cancel, the restore of a catalog folder with moves that fail, and the
// relocated catalog copy of a disc.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include "catalog/services/catalog_files.h"
#include "catalog/storage/tables/backup_tables.h"
#include "catalog/storage/tables/relocation.h"
#include "catalog/storage/tables/temp_tables.h"
#include "catalog/storage/tables/type_tables.h"
#include "maintenance_fixture.h"
#include "platform/files.h"
#include "platform/mounts.h"

using namespace catalog;
using namespace catalog::test;
namespace fs = std::filesystem;

namespace {

// The scope most tests here use: images, on local roots only. Media, archives and the removable
// root fall outside it, which is why an image that turns into a media file counts as removed.
constexpr std::int32_t kLocalImages = kBackupImages | kBackupLocalRoots;

// A catalog in a folder of its own (its parent holds the restore's temporary folders), with
// the asset types "Image", "Media" and "Archive", one file type each.
struct BackupCatalog : MaintenanceCatalog {
  std::map<std::string, std::int64_t> fileType;  // asset type name → its file type

  // Static because its result is an argument of the base class constructor and is needed before
  // any member exists. The core used for the creation is local, so it is gone before the base
  // class opens the folder.
  static std::string Place() {
    const std::string folder = picora::test::MakeTempDir("backup").string() + "/catalog/";
    CDBConnectionCore core(nullptr);
    EXPECT_EQ(core.CreateCatalog(folder, false, false), kDbOk);
    return folder;
  }
  BackupCatalog() : MaintenanceCatalog(Place()) {
    for (const char* name : {"Image", "Media", "Archive"}) {
      CDBAssetTypeRec type;
      type.name = name;
      EXPECT_EQ(Table<CDBAssetTypeTable>(TableSlot::kAssetType)->AddRecord(type), kDbOk);
      CDBFileTypeRec files;
      files.name = std::string(name) + " files";
      // The type's name doubles as its extension, so a file called "f0.Image" bears the extension
      // of its own type.
      files.extensions = name;
      EXPECT_EQ(Table<CDBFileTypeTable>(TableSlot::kFileType)->AddRecord(files), kDbOk);
      // The join row ties the two records by their IDs, which the two adds above have filled in;
      // it cannot be added before them.
      std::int64_t join = 0;
      EXPECT_EQ(Table<CDBJoinAssetTypeFileTypeTable>(TableSlot::kJoinAssetTypeFileType)
                    ->AddRecord(files.id, type.id, join),
                kDbOk);
      fileType[name] = files.id;
    }
  }
  // The folder ends with a slash, so the first step only drops that: "/t/backup/catalog/" becomes
  // "/t/backup/catalog", and the second step gives "/t/backup".
  std::string Parent() const { return fs::path(folder).parent_path().parent_path().string(); }

  // A root of its own type whose root folder is returned.
  std::int64_t TypedRoot(const std::string& name, const char* type) const {
    CDBFolderRootRec rec;
    rec.name = name;
    rec.rootType = type;
    std::int64_t rootFolder = 0;
    EXPECT_EQ(Table<CDBFolderRootTable>(TableSlot::kFolderRoot)
                  ->AddRecordWithRootFolder(Folders(), &rec, &rootFolder),
              kDbOk);
    // This is the ID of the folder row made together with the root, not the ID of the root: assets
    // and subfolders hang on folders.
    return rootFolder;
  }
  // An asset of the asset type `type` with the file's modification time (none: 2021).
  std::int64_t Add(std::int64_t folderId, const std::string& name, const std::string& type,
                   const std::string& file = {}) const {
    CDBAssetRec rec;
    rec.folderId = folderId;
    // `at` throws for a type the constructor did not set up, where [] would quietly insert the ID
    // 0.
    rec.fileTypeId = fileType.at(type);
    rec.name = name;
    // A fixed size for every asset, whatever its file holds, so that the size test can expect 1000
    // times the number of assets.
    rec.size = 1000;
    rec.ftModified = file.empty() ? Year(2021) : Modified(file);
    EXPECT_EQ(Assets()->AddAsset(&rec), kDbOk) << name;
    return rec.id;
  }
  // Rescans an asset: its modification time from the file, its type as given.
  void Rescan(std::int64_t id, const std::string& file, const std::string& type) const {
    CDBAssetRec rec;
    // The whole row is read first because the whole record goes back with EditAsset. Only the time
    // and the type are to change.
    ASSERT_EQ(AssetRows()->GetRecord(id, asset_column::kAllColumns, nullptr, rec, true), kDbOk);
    rec.ftModified = Modified(file);
    rec.fileTypeId = fileType.at(type);
    ASSERT_EQ(Assets()->EditAsset(&rec), kDbOk);
  }
  static DBDateTime Modified(const std::string& file) {
    FILETIME write{};
    EXPECT_TRUE(platform::GetFileTimes(file, nullptr, nullptr, &write)) << file;
    return DBDateTime(write);
  }
  static DBDateTime Year(int year) {
    // Starts zeroed, but months and days count from 1 in a SYSTEMTIME, so both have to be set for
    // a valid date.
    SYSTEMTIME st{};
    st.wYear = WORD(year);
    st.wMonth = 3;
    st.wDay = 1;
    DBDateTime d;
    d.FromSystemTime(st);
    return d;
  }
  CDBBackupRec NewUnit(std::int32_t type, const std::string& location,
                       const std::string& setFolder = {}) const {
    CDBBackupRec rec;
    rec.setName = "Weekly";
    rec.setType = type;
    rec.setFolder = setFolder;
    rec.location = location;
    // The 0 asks for a new set. The ID of an existing unit in its place puts the new unit into
    // that unit's set. The call fills in the IDs of the record, which is then returned.
    EXPECT_EQ(Maintenance()->AddBackupUnit(0, &rec), kDbOk);
    return rec;
  }
};

// Drops order and duplicates, so a test that must rule out an asset listed twice also compares the
// number of IDs.
std::set<std::int64_t> SetOf(const std::vector<std::int64_t>& ids) {
  return {ids.begin(), ids.end()};
}

// Runs `command` through the shell; a failing tool fails the test.
void Shell(const std::string& command) {
  // ASSERT returns from this function only. The calling test goes on, with the failure recorded.
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// 300 assets: 100 images, 50 media and 50 archives on the local root "/", each a real file;
// 100 images on the removable root "/media/picora-card".
struct Selection : BackupCatalog {
  std::string photos;                        // the folder of the real files
  std::map<std::int64_t, std::string> file;  // asset → its file
  std::set<std::int64_t> localImages, removableImages, localOthers;
  Selection() {
    Root("/");
    photos = picora::test::MakeTempDir("photos").string();
    const std::int64_t folder = FolderAt(photos);
    for (int i = 0; i < 200; ++i) {
      // The number decides the type: 0 to 99 are images, 100 to 149 media and 150 to 199 archives.
      const std::string type = i < 100 ? "Image" : i < 150 ? "Media" : "Archive";
      const std::string name = "f" + std::to_string(i) + "." + type;
      const std::string path = photos + "/" + name;
      picora::test::WriteFile(path, "bytes of " + name);
      // Sets the file five years back before Add reads its time into the asset, so every asset
      // starts out older than any unit made by a test.
      fs::last_write_time(path,
                          fs::file_time_type::clock::now() - std::chrono::hours(24 * 365 * 5));
      const std::int64_t id = Add(folder, name, type, path);
      file[id] = path;
      (type == "Image" ? localImages : localOthers).insert(id);
    }
    const std::int64_t card =
        Folder(TypedRoot("/media/picora-card", kRootTypeRemovable), "\\DCIM\\");
    // These assets have no files on disk. Add is given no path and falls back on the fixed time in
    // 2021.
    for (int i = 0; i < 100; ++i)
      removableImages.insert(Add(card, "c" + std::to_string(i) + ".jpg", "Image"));
  }
  std::vector<CDBJoinBackupAssetRec> Stored(const std::vector<std::int64_t>& ids) const {
    std::vector<CDBJoinBackupAssetRec> out;
    for (const std::int64_t id : ids) {
      CDBJoinBackupAssetRec rec;
      rec.assetId = id;
      // The asset's ID makes each location unique, as in "/backups/weekly/42", so a test can find
      // a row again by its location alone.
      rec.location = "/backups/weekly/" + std::to_string(id);
      out.push_back(rec);
    }
    return out;
  }
};

}  // namespace

TEST(CatalogBackupSelection, FullThenIncrementalOverTouchedDeletedAndMovedAssets) {
  Selection c;
  CDBBackupRec unit = c.NewUnit(kLocalImages, "/backups/weekly/unit-1.zip");
  std::vector<std::int64_t> ids, removed;
  // The empty date asks for a full backup: each asset in scope is chosen whatever its time, and
  // nothing can have been removed yet.
  ASSERT_EQ(c.Maintenance()->GetBackupAssetIDs(&unit, DBDateTime(), &ids, &removed), kDbOk);
  EXPECT_EQ(SetOf(ids), c.localImages);
  EXPECT_EQ(ids.size(), c.localImages.size());
  EXPECT_TRUE(removed.empty());
  const auto stored = c.Stored(ids);
  // Records the 100 assets as held by this unit. The incremental choice below is measured against
  // this record.
  ASSERT_EQ(c.Maintenance()->AddBackupAssetInfo(unit.unitId, &stored), kDbOk);

  // Five files touched and rescanned, two assets deleted, one image become a media file,
  // three new images that were never backed up.
  std::vector<std::int64_t> images(c.localImages.begin(), c.localImages.end());
  std::set<std::int64_t> touched(images.begin(), images.begin() + 5);
  for (const std::int64_t id : touched) {
    // Touching alone changes only the file. The rescan after it carries the new time, later than
    // the unit's date, into the asset's row.
    Shell("touch -d '2035-06-01 08:00' '" + c.file[id] + "'");
    c.Rescan(id, c.file[id], "Image");
  }
  const std::int64_t gone1 = images[10], gone2 = images[11], moved = images[12];
  ASSERT_EQ(c.Assets()->DeleteAsset(gone1), kDbOk);
  ASSERT_EQ(c.Assets()->DeleteAsset(gone2), kDbOk);
  // The asset still exists but is no longer an image, so it leaves the scope of the set and must
  // be reported just like the two deleted ones.
  c.Rescan(moved, c.file[moved], "Media");
  std::set<std::int64_t> fresh;
  const std::int64_t folder = c.FolderAt(c.photos);
  // These get the time of 2021, long before the unit's date, and are expected all the same: an
  // asset never backed up is chosen whatever its time.
  for (int i = 0; i < 3; ++i) fresh.insert(c.Add(folder, "new" + std::to_string(i), "Image"));

  ids.clear();
  ASSERT_EQ(c.Maintenance()->GetBackupAssetIDs(&unit, unit.unitDate, &ids, &removed), kDbOk);
  std::set<std::int64_t> expected = touched;
  expected.insert(fresh.begin(), fresh.end());
  EXPECT_EQ(SetOf(ids), expected);
  EXPECT_EQ(SetOf(removed), (std::set<std::int64_t>{gone1, gone2, moved}));

  // The unit's own list: the paths of the selected assets, the removed ones without one.
  CDBBackupRec second = unit;
  ASSERT_EQ(c.Maintenance()->AddBackupUnit(unit.unitId, &second), kDbOk);
  std::vector<CDBJoinBackupAssetRec> list;
  ASSERT_EQ(c.Maintenance()->GetBackupAssets(second.unitId, &list), kDbOk);
  std::map<std::int64_t, std::string> where;
  for (const auto& r : list) where[r.assetId] = r.location;
  // Eight chosen assets, five touched and three new, and the three removed ones make 11 rows.
  EXPECT_EQ(where.size(), expected.size() + 3);
  for (const std::int64_t id : touched) EXPECT_EQ(where[id], c.file[id]);
  EXPECT_EQ(where[gone1], "");
}

TEST(CatalogBackupSelection, EdgeCases) {
  Selection c;
  // Finds the root's ID by its name, because the fixture keeps only the folder below it. The
  // folder that belongs to this root is what the last check of the test expects.
  const std::int64_t cardRoot = [&] {
    std::int64_t root = 0;
    EXPECT_EQ(
        c.Table<CDBFolderRootTable>(TableSlot::kFolderRoot)->FindByName("/media/picora-card", root),
        kDbOk);
    return root;
  }();
  std::int64_t cardTop = 0;
  ASSERT_EQ(c.Folders()->SeekParent(cardRoot, cardTop), kDbOk);
  // A neighbour whose name extends the card's: its assets are no part of the card's tree.
  const std::int64_t neighbour =
      c.Folder(c.TypedRoot("/media/picora-cardigan", kRootTypeRemovable), "\\x\\");
  c.Add(neighbour, "n.jpg", "Image");

  struct Case {
    const char* what;
    std::int32_t type;
    std::string setFolder;
    // True passes a date in 2022, false the empty date of a full backup. The record of a case has
    // no unit to compare with, so the incremental one must fail.
    bool incremental;
    int code;
    std::set<std::int64_t> ids;
  };
  std::set<std::int64_t> allLocal = c.localImages;
  allLocal.insert(c.localOthers.begin(), c.localOthers.end());
  // The card's images are reached through a folder text only. Choosing by roots leaves them out,
  // even with the remote roots included, since the card is a removable root.
  const Case cases[] = {
      {"empty folder text", kBackupImages, "", false, kDbBackupState, {}},
      {"relative folder text", kBackupImages, "media/picora-card", false, kDbBackupState, {}},
      {"a mount point is the whole volume", kBackupImages, "/media/picora-card", false, kDbOk,
       c.removableImages},
      {"a folder of the volume", kBackupImages, "/media/picora-card/DCIM", false, kDbOk,
       c.removableImages},
      {"no asset type", kBackupLocalRoots, "", false, kDbBackupState, {}},
      {"every type of the local roots",
       kBackupLocalRoots | kBackupImages | kBackupMedia | kBackupArchives, "", false, kDbOk,
       allLocal},
      {"remote roots too", kBackupLocalAndRemoteRoots | kBackupImages, "", false, kDbOk,
       c.localImages},
      {"incremental without a unit", kLocalImages, "", true, kDbSystemError, {}},
  };
  for (const Case& k : cases) {
    // A new record for each case, because the call may write into it, as the check of rootFolderId
    // below shows.
    CDBBackupRec rec;
    rec.setType = k.type;
    rec.setFolder = k.setFolder;
    std::vector<std::int64_t> ids, removed;
    EXPECT_EQ(c.Maintenance()->GetBackupAssetIDs(
                  &rec, k.incremental ? BackupCatalog::Year(2022) : DBDateTime(), &ids, &removed),
              k.code)
        << k.what;
    EXPECT_EQ(SetOf(ids), k.ids) << k.what;
  }
  CDBBackupRec card;
  card.setType = kBackupImages;
  card.setFolder = "/media/picora-card";
  std::vector<std::int64_t> ids, removed;
  ASSERT_EQ(c.Maintenance()->GetBackupAssetIDs(&card, DBDateTime(), &ids, &removed), kDbOk);
  // Besides the IDs, the call resolves the folder text and leaves the volume's top folder in the
  // record.
  EXPECT_EQ(card.rootFolderId, cardTop);
}

TEST(CatalogBackupSets, UnitsSetsSpansAndRestoreLists) {
  Selection c;
  CDBBackupRec bad;
  bad.location = "/backups/weekly/x";
  EXPECT_EQ(c.Maintenance()->AddBackupUnit(0, &bad), kDbNotFullPath);
  // With one more character in the last name the location is accepted, and the unknown unit 999 is
  // what the call refuses.
  bad.location = "/backups/weekly/xy";
  EXPECT_EQ(c.Maintenance()->AddBackupUnit(999, &bad), kDbNotFound);

  CDBBackupRec first = c.NewUnit(kLocalImages, "/backups/weekly/unit-1.zip");
  // The copy starts with the IDs of the first unit. The add replaces the unit's ID and keeps that
  // of the set, so two units share one set.
  CDBBackupRec second = first;
  second.location = "/backups/weekly/unit-2.zip";
  ASSERT_EQ(c.Maintenance()->AddBackupUnit(first.unitId, &second), kDbOk);
  EXPECT_EQ(second.setId, first.setId);
  EXPECT_EQ(c.Maintenance()->AddBackupSpanDiscID(second.unitId, 77), kDbOk);
  // An unknown unit gives kDbBackupState here, while AddBackupUnit answers kDbNotFound for the
  // same ID.
  EXPECT_EQ(c.Maintenance()->AddBackupSpanDiscID(999, 77), kDbBackupState);
  std::vector<CDBBackupRec> list;
  ASSERT_EQ(c.Maintenance()->GetBackupList(&list), kDbOk);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].location, "/backups/weekly/unit-2.zip");
  EXPECT_EQ(list[1].span, 77);
  EXPECT_EQ(list[0].setName, "Weekly");

  // Restore lists: the newest unit that holds an asset decides; a deleted asset keeps ID 0.
  const std::vector<std::int64_t> images(c.localImages.begin(), c.localImages.end());
  // The first unit holds three images and the second holds one of them again under another
  // location, so that one has two candidates for the restore.
  auto stored = c.Stored({images[0], images[1], images[2]});
  ASSERT_EQ(c.Maintenance()->AddBackupAssetInfo(first.unitId, &stored), kDbOk);
  auto again = c.Stored({images[1]});
  again[0].location = "/backups/weekly/newer";
  ASSERT_EQ(c.Maintenance()->AddBackupAssetInfo(second.unitId, &again), kDbOk);
  ASSERT_EQ(c.Assets()->DeleteAsset(images[2]), kDbOk);
  CDBIDVector units;
  units.Add(first.unitId);
  units.Add(second.unitId);
  std::vector<CDBJoinBackupAssetRec> restore;
  ASSERT_EQ(c.Maintenance()->GetRestoreAssets(&units, &restore), kDbOk);
  std::map<std::string, CDBJoinBackupAssetRec> byLocation;
  // Keyed by location because assetId does not hold the asset's ID in a restore list.
  for (const auto& r : restore) byLocation[r.location] = r;
  ASSERT_EQ(byLocation.size(), 3u);
  // In a restore list assetId carries the ID of the unit to restore from: the second unit for the
  // image it holds again, the first for the one held there alone, and 0 for the deleted asset.
  EXPECT_EQ(byLocation["/backups/weekly/newer"].assetId, second.unitId);
  EXPECT_EQ(byLocation["/backups/weekly/newer"].restoreTarget, c.file[images[1]]);
  EXPECT_EQ(byLocation["/backups/weekly/" + std::to_string(images[0])].assetId, first.unitId);
  EXPECT_EQ(byLocation["/backups/weekly/" + std::to_string(images[2])].assetId, 0);

  // The set goes with its last unit, not before.
  auto sets = [&] {
    // Counts the rows of the set table. The callback returns true to go on to the next row.
    std::int64_t n = 0;
    c.Table<CDBBackupRootTable>(TableSlot::kBackupRoot)->ForEachWhere("", [&] {
      ++n;
      return true;
    });
    return n;
  };
  ASSERT_EQ(c.Maintenance()->RemoveBackupUnit(first.unitId), kDbOk);
  EXPECT_EQ(sets(), 1);
  restore.clear();
  ASSERT_EQ(c.Maintenance()->GetRestoreAssets(&units, &restore), kDbOk);
  // The list of units still names the removed one, which now adds nothing. Only the image held by
  // the second unit is left.
  EXPECT_EQ(restore.size(), 1u);
  ASSERT_EQ(c.Maintenance()->RemoveBackupUnit(second.unitId), kDbOk);
  EXPECT_EQ(sets(), 0);
  EXPECT_EQ(c.Maintenance()->RemoveBackupUnit(second.unitId), kDbNotFound);
  std::int64_t out = 0;
  EXPECT_EQ(c.Maintenance()->GetLastFullBackupInfo(&out), kDbNotSupported);
  EXPECT_EQ(c.Maintenance()->GetLastIncrementalBackupInfo(&out), kDbNotSupported);
}

TEST(CatalogBackupSets, SizesCountTableFilesByTheirNames) {
  Selection c;
  std::vector<CatalogFile> files;
  ASSERT_EQ(ListCatalogFiles(c.folder, files), kDbOk);
  double catalogBytes = 0, thumbBytes = 0;
  for (const CatalogFile& f : files) {
    (f.thumbnail ? thumbBytes : catalogBytes) += f.size;
    // Table files whose names begin with "Thumb" count as thumbnails, except "ThumbDefn", which
    // belongs to the catalog part and so to its size.
    EXPECT_EQ(f.thumbnail, f.name.rfind("Thumb", 0) == 0 && f.name.rfind("ThumbDefn", 0) != 0)
        << f.name;
  }
  struct Case {
    std::int32_t type;
    double thumbnails;
    std::int32_t assets;
  };
  for (const Case& k : {Case{kLocalImages | kBackupAllThumbnails, thumbBytes, 100},
                        Case{kLocalImages | kBackupNoThumbnails, 0, 100},
                        Case{kBackupCatalogOnly | kBackupAllThumbnails, thumbBytes, 0}}) {
    CDBBackupRec rec;
    rec.setType = k.type;
    // Preset to -1 because 0 is a valid result in some cases; a value the call never wrote would
    // otherwise go unnoticed.
    double catalogSize = -1, thumbSize = -1, assetSize = -1;
    std::int32_t count = -1;
    ASSERT_EQ(c.Maintenance()->GetBackupSize(&rec, &catalogSize, &thumbSize, &assetSize, &count),
              kDbOk);
    EXPECT_EQ(catalogSize, catalogBytes);
    EXPECT_EQ(thumbSize, k.thumbnails);
    EXPECT_EQ(count, k.assets);
    // 100 images of 1000 bytes make 100000, and the catalog-only type makes 0.
    EXPECT_EQ(assetSize, 1000.0 * k.assets);
  }
  // The names are matched without regard to case, and the extension must be the last part, so
  // "Thumb1.dbf.old" is no table file.
  EXPECT_TRUE(IsThumbnailTableFile("THUMB2.CDX"));
  EXPECT_FALSE(IsThumbnailTableFile("thumbDefn.dbf"));
  EXPECT_FALSE(IsCatalogTableFile("Thumb1.dbf.old"));
}

TEST(CatalogBackupRoots, AVolumeBecomesAFolderRootOnce) {
  BackupCatalog c;
  const std::string path = picora::test::MakeTempDir("volume").string();
  // The volume is the mount that contains the folder, so the expected name is the mount point and
  // not the path handed in.
  const auto mount = platform::FindMountPoint(path);
  ASSERT_TRUE(mount.has_value());
  std::int64_t rootId = 0;
  ASSERT_EQ(c.Maintenance()->AddFolderRoot(path.c_str(), &rootId), kDbOk);
  CDBFolderRootRec root;
  root.id = rootId;
  ASSERT_EQ(c.Table<CDBFolderRootTable>(TableSlot::kFolderRoot)->ReadByID(root), kDbOk);
  EXPECT_EQ(root.name, mount->mountPoint);
  EXPECT_EQ(root.systemPath, mount->mountPoint);
  EXPECT_EQ(root.discId.size(), 8u);
  EXPECT_EQ(root.catalogRootPath, root.rootType + "\\" + root.discId);
  // The volume is known by now, so the same path is refused the second time.
  EXPECT_EQ(c.Maintenance()->AddFolderRoot(path.c_str(), &rootId), kDbExists);
  EXPECT_EQ(c.Maintenance()->AddFolderRoot("relative", &rootId), kDbInvalidArg);
}

TEST(CatalogBackupRoots, ASpecialFolderMovesWithItsAssets) {
  BackupCatalog c;
  c.Root("/");
  const std::string home = picora::test::MakeTempDir("home").string();
  const std::string oldDesktop = home + "/Old Desktop", newDesktop = home + "/Desktop";
  // Only the new folder is made on disk. The old one exists just as folder rows in the catalog,
  // which is what the rebinding works on.
  fs::create_directories(newDesktop);
  const std::int64_t folder = c.FolderAt(oldDesktop);
  const std::int64_t a = c.Add(folder, "a.jpg", "Image");
  const std::int64_t b = c.Add(c.FolderAt(oldDesktop + "/sub"), "b.jpg", "Image");
  // The catalog has no folder at the former path given here. That is no error, and the assets stay
  // where they are for the next call.
  EXPECT_EQ(c.Maintenance()->RebindSpecialFolder(newDesktop.c_str(), (home + "/none").c_str()),
            kDbOk);
  ASSERT_EQ(c.Maintenance()->RebindSpecialFolder(newDesktop.c_str(), oldDesktop.c_str()), kDbOk);
  // Created after the move, so it cannot hold a path from before it.
  FolderPathCache paths(c.conn.Core());
  // The second asset lies one level deeper and shows that subfolders go along: ".../Old
  // Desktop/sub/b.jpg" becomes ".../Desktop/sub/b.jpg".
  for (auto [id, place] : {std::pair{a, newDesktop + "/a.jpg"}, {b, newDesktop + "/sub/b.jpg"}}) {
    CDBAssetRec rec;
    ASSERT_EQ(c.AssetRows()->GetRecord(id, asset_column::kFolder | asset_column::kName, nullptr,
                                       rec, true),
              kDbOk);
    std::string path;
    ASSERT_EQ(paths.GetPath(rec.folderId, path), kDbOk);
    EXPECT_EQ(path + rec.name, place);
  }
  bool created = false;
  std::int64_t old = 0;
  // The old path must no longer resolve, which shows that the folder was moved and not copied.
  EXPECT_EQ(c.Folders()->FindByFullPath(oldDesktop, false, false, created, old, nullptr),
            kDbNotFound);
}

// ---------------------------------------------------------------- file backup and restore

namespace {

// A catalog of 20 assets with thumbnails and a unit of a set of the type word.
struct FileBackup : BackupCatalog {
  // The asset names at the time the fixture was built. Tests add more assets later and compare
  // with this set to see whether a restore went back to that state.
  std::set<std::string> names;
  std::int64_t folderId = 0;
  CDBBackupRec unit;
  explicit FileBackup(std::int32_t type = kBackupAllThumbnails | kBackupCatalogOnly) {
    folderId = Folder(Root("/"), "\\pictures\\");
    for (int i = 0; i < 20; ++i) {
      const std::string name = "p" + std::to_string(i) + ".jpg";
      Thumbnails(Add(folderId, name, "Image"));
      names.insert(name);
    }
    unit = NewUnit(type, "/backups/catalog/unit.bak");
  }
  std::set<std::string> AssetNames() const {
    std::set<std::string> out;
    AssetRows()->ForEachWhere("", [&] {
      // Folders are rows of the asset table as well, marked by their file type, and have to be
      // skipped wherever assets are counted or named.
      if (AssetRows()->GetInt64("FILE_TP_ID") != CDBFolderTable::kFolderFileType)
        out.insert(AssetRows()->GetString("NAME"));
      return true;
    });
    return out;
  }
  std::string Target(const std::string& name) const {
    // Lies beside the catalog folder, so a listing of the parent shows it next to whatever a
    // restore leaves there.
    const std::string path = Parent() + "/" + name;
    fs::create_directories(path);
    return path;
  }
};

// Takes the names of the direct entries only and does not go into subfolders.
std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
  return out;
}

// Stops renames in `folder`: the immutable flag for root (who ignores permissions), else no
// write permission. False when neither holds here.
bool Freeze(const std::string& folder, bool on) {
  // Without root, the write permission is taken away and then tested with access, since a chmod
  // that succeeds does not prove that writing is now refused.
  if (::geteuid() != 0)
    return ::chmod(folder.c_str(), on ? 0555 : 0755) == 0 &&
           (!on || ::access(folder.c_str(), W_OK) != 0);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  int flags = 0;
  // The present flags are read first and only the immutable bit is changed, so the others stay. If
  // reading fails, nothing is written, because `ok` stops the second call.
  bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
  ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  ::close(fd);
  return ok;
}

}  // namespace

TEST(CatalogFileBackup, CopiesTheTableFilesAndRestoresThemInPlace) {
  FileBackup c;
  const std::string target = c.Target("backup");
  ASSERT_EQ(c.Maintenance()->BackupCatalog(c.unit.unitId, target.c_str(), 0, nullptr), kDbOk);
  std::vector<CatalogFile> files;
  ASSERT_EQ(ListCatalogFiles(c.folder, files), kDbOk);
  std::set<std::string> copied;
  for (const CatalogFile& f : files) {
    copied.insert(f.name);
    EXPECT_EQ(picora::test::ReadFile(target + "/" + f.name),
              picora::test::ReadFile(c.folder + f.name))
        << f.name;
  }
  // The target holds the catalog's table files and nothing else.
  EXPECT_EQ(Entries(target), copied);

  // Ten more assets after the backup; the restore brings the catalog of the backup back.
  for (int i = 0; i < 10; ++i) c.Add(c.folderId, "late" + std::to_string(i) + ".jpg", "Image");
  const std::string restored = c.Parent() + "/restored";
  // The restore uses up the folder it is given, so it gets a copy. In the listing below "backup"
  // is still there and "restored" is gone.
  fs::copy(target, restored);
  // This file and the folder "Temp1" occupy two names a restore could use for its temporary
  // folder. It has to find another and leave both untouched.
  picora::test::WriteFile(c.Parent() + "/Temp", "a file named like the first choice");
  fs::create_directories(c.Parent() + "/Temp1/kept");
  ASSERT_EQ(c.Maintenance()->RestoreCatalog(restored.c_str()), kDbOk);
  // The ten late assets are gone, as they came after the copy.
  EXPECT_EQ(c.AssetNames(), c.names);
  c.AssetRows()->ForEachWhere("", [&] {
    if (c.AssetRows()->GetInt64("FILE_TP_ID") != CDBFolderTable::kFolderFileType) {
      EXPECT_EQ(c.ThumbnailCount(c.AssetRows()->GetInt64("ASSET_ID")), 2);
    }
    return true;
  });
  // No temporary folder remains beside the catalog, and the two entries made above are still
  // there.
  EXPECT_EQ(Entries(c.Parent()), (std::set<std::string>{"backup", "catalog", "Temp", "Temp1"}));
  EXPECT_TRUE(fs::exists(c.Parent() + "/Temp1/kept"));
  // The restored catalog works on: it takes a new asset.
  c.Add(c.folderId, "after.jpg", "Image");
  EXPECT_EQ(c.AssetNames().size(), c.names.size() + 1);
}

TEST(CatalogFileBackup, ThumbnailTablesFollowTheTypeWord) {
  struct Case {
    std::int32_t type;
    // Passed as the third argument of BackupCatalog. A value of 1 leaves the thumbnail tables out
    // even though the type word asks for them.
    std::int32_t skip;
    bool thumbnails;
  };
  for (const Case& k : {Case{kBackupAllThumbnails | kBackupCatalogOnly, 0, true},
                        Case{kBackupAllThumbnails | kBackupCatalogOnly, 1, false},
                        Case{kBackupNoThumbnails | kBackupCatalogOnly, 0, false}}) {
    FileBackup c(k.type);
    const std::string target = c.Target("backup");
    ASSERT_EQ(c.Maintenance()->BackupCatalog(c.unit.unitId, target.c_str(), k.skip, nullptr),
              kDbOk);
    bool anyThumb = false, defn = false;
    for (const std::string& name : Entries(target)) {
      anyThumb |= IsThumbnailTableFile(name);
      // The table of thumbnail definitions is not one of the thumbnail tables and goes along in
      // all three cases.
      defn |= name == "ThumbDefn.dbf";
    }
    EXPECT_EQ(anyThumb, k.thumbnails) << k.type << " " << k.skip;
    EXPECT_TRUE(defn);
  }
  FileBackup c;
  // A second catalog on a normal connection: the backup needs an exclusive one, and its refusal
  // must not depend on the unit given.
  ServiceCatalog shared(NewCatalog("shared"), kConnNormal);
  EXPECT_EQ(
      shared.conn.GetMaintenanceInterface()->BackupCatalog(1, c.Target("x").c_str(), 0, nullptr),
      kDbNeedsExclusive);
  EXPECT_EQ(c.Maintenance()->BackupCatalog(999, c.Target("y").c_str(), 0, nullptr), kDbBackupState);
}

TEST(CatalogFileBackup, PhotoDiscThumbnailsAloneGoAlong) {
  FileBackup c(kBackupDiscThumbnails | kBackupCatalogOnly);
  const std::int64_t disc =
      c.Folder(c.TypedRoot("/media/photo-disc", kRootTypePhotoDisc), "\\PICS\\");
  std::set<std::int64_t> onDisc;
  for (int i = 0; i < 5; ++i) {
    onDisc.insert(c.Add(disc, "d" + std::to_string(i) + ".jpg", "Image"));
    // The set is sorted, so its last element is the asset just added, given that IDs rise with
    // each add.
    c.Thumbnails(*onDisc.rbegin());
  }
  CDBBackupRec rec = c.unit;
  double catalogBytes = 0, thumbBytes = 0, assetBytes = 0;
  std::int32_t count = 0;
  ASSERT_EQ(c.Maintenance()->GetBackupSize(&rec, &catalogBytes, &thumbBytes, &assetBytes, &count),
            kDbOk);
  EXPECT_GT(thumbBytes, 0);
  const std::string target = c.Target("backup");
  QueryResultQueue queue(0);
  int result = 0;
  // The backup writes its messages to the queue while they are read here, and its own result code
  // arrives in `result`.
  RunReading(
      queue,
      [&](QueryResultQueue* q) {
        return c.Maintenance()->BackupCatalog(c.unit.unitId, target.c_str(), 0, q);
      },
      result);
  ASSERT_EQ(result, kDbOk);
  const std::string restored = c.Parent() + "/restored";
  fs::copy(target, restored);
  ASSERT_EQ(c.Maintenance()->RestoreCatalog(restored.c_str()), kDbOk);
  int withThumbs = 0, assets = 0;
  c.AssetRows()->ForEachWhere("", [&] {
    const std::int64_t id = c.AssetRows()->GetInt64("ASSET_ID");
    if (c.AssetRows()->GetInt64("FILE_TP_ID") == CDBFolderTable::kFolderFileType) return true;
    ++assets;
    withThumbs += c.ThumbnailCount(id) > 0;
    // The 20 local assets had thumbnails as well, but only those on the photo disc come back with
    // their two.
    EXPECT_EQ(c.ThumbnailCount(id), onDisc.count(id) ? 2 : 0) << id;
    return true;
  });
  // Every asset row survives, 20 local and 5 from the disc: the type word narrows the thumbnails,
  // not the assets.
  EXPECT_EQ(assets, 25);
  EXPECT_EQ(withThumbs, 5);
}

TEST(CatalogFileBackup, AFailedCopyRemovesEveryCopiedFile) {
  FileBackup c;
  const std::string target = c.Target("backup");
  std::vector<CatalogFile> files;
  ASSERT_EQ(ListCatalogFiles(c.folder, files), kDbOk);
  // With at least four files there is one before the blocked file and more after it, so the
  // failure falls in the middle of the copying.
  ASSERT_GT(files.size(), 3u);
  // The second file cannot be written: a folder stands where it would go.
  fs::create_directory(target + "/" + files[1].name);
  EXPECT_EQ(c.Maintenance()->BackupCatalog(c.unit.unitId, target.c_str(), 0, nullptr),
            kDbSystemError);
  // The first file was copied and taken away again. What remains is the folder that stood in the
  // way, which the backup did not make.
  EXPECT_EQ(Entries(target), std::set<std::string>{files[1].name});
  EXPECT_EQ(c.AssetNames(), c.names);
  // The live catalog must still accept changes after the failed backup.
  c.Add(c.folderId, "after.jpg", "Image");
}

TEST(CatalogFileBackup, ClosingTheQueueCancelsAndRemovesTheCopies) {
  FileBackup c;
  // Big thumbnails, so that the copy posts many steps.
  for (int i = 0; i < 40; ++i) {
    const std::int64_t id = c.Add(c.folderId, "big" + std::to_string(i) + ".jpg", "Image");
    for (const CDBThumbDefnRec& d : c.Catalog()->ThumbDefinitions()) {
      CDBThumbnailRec t;
      t.thumbDefnId = d.id;
      t.assetId = id;
      // 200000 bytes for each definition and asset, so one definition alone adds 8000000 bytes
      // over the 40 assets.
      const std::string bytes(200000, char('a' + i % 26));
      t.SetData(bytes.data(), std::uint32_t(bytes.size()));
      ASSERT_EQ(c.conn.GetThumbnailInterface()->AddThumbnail(&t), kDbOk);
    }
  }
  const std::string target = c.Target("backup");
  QueryResultQueue queue(0);
  int result = 0;
  // The last argument ends the reading at the first message with status 0, which is a progress
  // message, so the queue closes while the copy is still running.
  const auto messages = RunReading(
      queue,
      [&](QueryResultQueue* q) {
        return c.Maintenance()->BackupCatalog(c.unit.unitId, target.c_str(), 0, q);
      },
      result, TakeText, [](const QueueMessage& m) { return m.status == 0; });
  // A cancel through the queue comes back as kDbSystemError and not as a code of its own.
  EXPECT_EQ(result, kDbSystemError);
  EXPECT_TRUE(Entries(target).empty());
  EXPECT_EQ(c.AssetNames().size(), c.names.size() + 40);
}

TEST(CatalogFileBackup, ProgressGrowsToTheFinalMessage) {
  FileBackup c;
  const std::string target = c.Target("backup");
  QueryResultQueue queue(0);
  int result = 0;
  const auto messages = RunReading(
      queue,
      [&](QueryResultQueue* q) {
        return c.Maintenance()->BackupCatalog(c.unit.unitId, target.c_str(), 0, q);
      },
      result);
  ASSERT_EQ(result, kDbOk);
  ASSERT_FALSE(messages.empty());
  // Starts below zero so that a first message of 0 percent passes. After that each must be greater
  // than the last, so no percentage may be sent twice.
  int last = -1;
  // Leaves out the final message, which has a status of its own and is checked after the loop.
  for (std::size_t i = 0; i + 1 < messages.size(); ++i) {
    EXPECT_EQ(messages[i].status, 0);
    EXPECT_GT(messages[i].percent, last);
    last = messages[i].percent;
  }
  EXPECT_EQ(messages.back().status, kQueryStatusDone);
  EXPECT_EQ(messages.back().percent, 100);
}

TEST(CatalogRestore, AFailedMoveLeavesTheLiveCatalogOpen) {
  FileBackup c;
  const std::string target = c.Target("backup");
  ASSERT_EQ(c.Maintenance()->BackupCatalog(c.unit.unitId, target.c_str(), 0, nullptr), kDbOk);
  c.Add(c.folderId, "kept.jpg", "Image");
  // What the live catalog must hold after each failed restore: the names at the time of the backup
  // and the asset added since. Without that extra one, a restore that went through by mistake
  // would look the same.
  std::set<std::string> live = c.names;
  live.insert("kept.jpg");

  // The restored folder is gone once the live one stepped aside (it lay inside it): the
  // second move fails and the live catalog comes back.
  fs::copy(target, c.folder + "inside");
  EXPECT_EQ(c.Maintenance()->RestoreCatalog((c.folder + "inside").c_str()), kDbSystemError);
  EXPECT_EQ(c.AssetNames(), live);
  // Nothing to restore at all.
  EXPECT_EQ(c.Maintenance()->RestoreCatalog((c.Parent() + "/missing").c_str()), kDbSystemError);
  EXPECT_EQ(c.AssetNames(), live);
  // A folder that holds no catalog: the live one is put back.
  fs::create_directories(c.Parent() + "/empty");
  picora::test::WriteFile(c.Parent() + "/empty/Asset.dbf", "not a table");
  // Only a failure is demanded, not a certain code, as the test does not fix which error opening
  // such a folder gives.
  EXPECT_NE(c.Maintenance()->RestoreCatalog((c.Parent() + "/empty").c_str()), kDbOk);
  EXPECT_EQ(c.AssetNames(), live);
  // The catalog folder cannot be moved at all.
  const std::string parent = c.Parent();
  fs::copy(target, parent + "/restored");
  // Runs only where the parent can really be locked. The lock is lifted before the next check,
  // since later steps and the removal of the folder need to write there.
  if (Freeze(parent, true)) {
    EXPECT_EQ(c.Maintenance()->RestoreCatalog((parent + "/restored").c_str()), kDbSystemError);
    Freeze(parent, false);
    EXPECT_EQ(c.AssetNames(), live);
  }
  // The sources of the failed restores are still in place and no temporary folder is left, so each
  // failure was undone completely.
  EXPECT_EQ(Entries(parent), (std::set<std::string>{"backup", "catalog", "empty", "restored"}));
  c.Add(c.folderId, "after.jpg", "Image");
  ServiceCatalog shared(NewCatalog("shared"), kConnNormal);
  EXPECT_EQ(shared.conn.GetMaintenanceInterface()->RestoreCatalog(target.c_str()),
            kDbNeedsExclusive);
  EXPECT_EQ(c.Maintenance()->RestoreCatalog("a", "b", 0), kDbNotSupported);
}

TEST(CatalogRestore, ARestoredFolderOnAnotherFileSystemIsCopiedFirst) {
  FileBackup c;
  const std::string target = c.Target("backup");
  ASSERT_EQ(c.Maintenance()->BackupCatalog(c.unit.unitId, target.c_str(), 0, nullptr), kDbOk);
  c.Add(c.folderId, "late.jpg", "Image");
  struct stat here {
  }, shm{};
  // A rename works only within one file system. The device numbers must differ for this test to
  // mean anything, so it is skipped where they are equal or the second place cannot be written.
  if (::stat(c.Parent().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
      here.st_dev == shm.st_dev || ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second file system to restore from";
  char elsewhere[] = "/dev/shm/picora-restore-XXXXXX";
  // mkdtemp writes the final name over the X characters, which is why the template is an array and
  // not a pointer to a literal.
  ASSERT_NE(::mkdtemp(elsewhere), nullptr);
  fs::copy(target, std::string(elsewhere) + "/catalog");
  EXPECT_EQ(c.Maintenance()->RestoreCatalog((std::string(elsewhere) + "/catalog").c_str()), kDbOk);
  EXPECT_EQ(c.AssetNames(), c.names);
  // The copy made on the catalog's own file system on the way must be gone too.
  EXPECT_EQ(Entries(c.Parent()), (std::set<std::string>{"backup", "catalog"}));
  // This folder lies outside the test's temporary folder and has to be removed by hand.
  fs::remove_all(elsewhere);
}

// ---------------------------------------------------------------- relocated copies

TEST(CatalogRelocatedCopy, TwentyAssetsAtTheirNewPlaces) {
  FileBackup c;
  const std::int64_t category = c.Category("Trips");
  CDBFolderRootRec disc;
  disc.name = "Disc 1";
  disc.discId = "D-0001";
  disc.rootType = kRootTypeRemovable;
  disc.catalogRootPath = "Removable\\D-0001";
  std::vector<CDBBackupAssetRec> rows;
  c.AssetRows()->ForEachWhere("", [&] {
    if (c.AssetRows()->GetInt64("FILE_TP_ID") == CDBFolderTable::kFolderFileType) return true;
    CDBBackupAssetRec r;
    r.assetId = c.AssetRows()->GetInt64("ASSET_ID");
    // Each asset gets a new folder and a new name on the disc: "p3.jpg" is to become "dp3.jpg" in
    // "\2004\". Both changes are checked in the copy.
    r.targetLocation =
        BuildTargetLocation(disc, "\\2004\\", "d" + c.AssetRows()->GetString("NAME"));
    rows.push_back(r);
    return true;
  });
  ASSERT_EQ(rows.size(), 20u);
  // The links are made after the walk over the asset rows has ended, from the rows collected
  // there.
  for (const auto& r : rows) c.Link(r.assetId, category);

  const std::string target = c.Parent() + "/disc";
  // The calls have a fixed order: BackupInit, the records, BackupCatalog, BackupUninit. Records
  // before the start give kDbNoRelocation; copying without records or starting twice gives
  // kDbBackupState.
  EXPECT_EQ(c.Maintenance()->BackupAddAssetBackupRecs(rows.data(), 20), kDbNoRelocation);
  ASSERT_EQ(c.Maintenance()->BackupInit(), kDbOk);
  EXPECT_EQ(c.Maintenance()->BackupCatalog(target.c_str(), 1, 0, nullptr), kDbBackupState);
  EXPECT_EQ(c.Maintenance()->BackupInit(), kDbBackupState);
  ASSERT_EQ(c.Maintenance()->BackupAddAssetBackupRecs(rows.data(), 20), kDbOk);
  // The second argument must not be 0. The refusal leaves the records in place, so the same call
  // with 1 succeeds right after.
  EXPECT_EQ(c.Maintenance()->BackupCatalog(target.c_str(), 0, 0, nullptr), kDbInvalidArg);
  ASSERT_EQ(c.Maintenance()->BackupCatalog(target.c_str(), 1, 0, nullptr), kDbOk);
  ASSERT_EQ(c.Maintenance()->BackupUninit(), kDbOk);
  EXPECT_FALSE(c.Table<CDBRelocationTable>(TableSlot::kRelocation)->IsOpen());
  // A finished run leaves nothing behind that would block the next start.
  ASSERT_EQ(c.Maintenance()->BackupInit(), kDbOk);
  ASSERT_EQ(c.Maintenance()->BackupUninit(), kDbOk);

  const std::string version = picora::test::ReadFile(target + "/ver.bin");
  // The length is given because the bytes after the first are zeros, at which a plain C string
  // would end. The file must be exactly these 12 bytes.
  EXPECT_EQ(version, std::string("\1\0\0\0\0\0\0\0\0\0\0\0", 12));
  // The copy must open as a catalog of its own, so the checks below read it through a second
  // connection and not through the source.
  MaintenanceCatalog copy(target + "/", kConnNormal);
  std::set<std::string> names;
  std::set<std::int64_t> ids;
  copy.AssetRows()->ForEachWhere("", [&] {
    if (copy.AssetRows()->GetInt64("FILE_TP_ID") == CDBFolderTable::kFolderFileType) return true;
    const std::int64_t id = copy.AssetRows()->GetInt64("ASSET_ID");
    ids.insert(id);
    names.insert(copy.AssetRows()->GetString("NAME"));
    std::string folder;
    EXPECT_EQ(copy.Folders()->BuildPath(copy.AssetRows()->GetInt64("FOLDER_ID"), folder), kDbOk);
    EXPECT_EQ(folder, "\\2004\\");
    return true;
  });
  std::set<std::string> expected;
  for (const std::string& n : c.names) expected.insert("d" + n);
  EXPECT_EQ(names, expected);
  for (const std::int64_t id : ids) {
    // The link to the category and both thumbnails must have followed each asset into the copy.
    EXPECT_EQ(copy.Links(id), 1) << id;
    EXPECT_EQ(copy.ThumbnailCount(id), 2) << id;
  }
}
