// The restore's run over a real catalog and a real backup made by the backup's own run: the
// files, thumbnails and rows come back, the special folders of the machine that made it are
// rebound, a moved backup is found, and a failed run leaves the open catalog as it was.
#include <functional>
#include <memory>

#include "app/settings/options_template.h"
#include "catalog/client/client_codes.h"
#include "catalog/client/db_entry_points.h"
#include "maintenance/backup/backup_descriptor.h"
#include "maintenance/backup/backup_engine.h"
#include "maintenance/restore/restore_engine.h"
#include "maintenance_fixture.h"

namespace {

using namespace maintenance;
using maintenance_test::Bytes;
using maintenance_test::RecordingProgress;
namespace fs = std::filesystem;

class Progress : public RestoreProgress {
 public:
  void SetRange(int, int) override {}
  bool SetPos(int) override { return !cancel; }
  void DisableSheetCancel() override { cancelDisabled = true; }
  void SetStepIcon(int control, int icon) override {
    icons[control] = icon;
    if (onIcon) onIcon(control, icon);
  }
  std::map<int, int> icons;
  std::function<void(int control, int icon)> onIcon;
  bool cancel = false, cancelDisabled = false;
};

class RestoreRun : public maintenance_test::MaintenanceFixture {
 protected:
  // A full backup of the catalogued pictures, files and all thumbnails, into `target`.
  CDBBackupRec BackUp(const fs::path& target, const std::string& name = "Trips") {
    BackupEngine engine;
    EXPECT_TRUE(engine.Open(catalogFolder, app::kRegistryRoot, hub.get(), false));
    BackupTypeChoices c;
    c.backUpFiles = true;
    c.thumbnails = 2;
    c.images = true;
    engine.BuildNewSet(c);
    fs::create_directories(target);
    const BackupLocationEntry place{target.string(), 0};
    EXPECT_EQ(engine.ApplyLocation(&place, name), 0);
    RecordingProgress progress;
    EXPECT_EQ(engine.RunBackup(progress), 1) << ::testing::PrintToString(boxes);
    return engine.CurrentSet();
  }
  std::vector<CDBBackupRec> LiveUnits() {
    catalog::CLocalDatabase db(catalogFolder);
    std::vector<CDBBackupRec> units;
    EXPECT_EQ(catalog::DBGetBackupList(&db, &units), catalog::kClientOk);
    return units;
  }
};

TEST_F(RestoreRun, FilesAndCatalogComeBackFromAFolderBackup) {
  std::vector<fs::path> trees = MakePictures(root / "trees" / "Alps", 20);
  std::vector<fs::path> mine = MakePictures(home / "Pictures" / "Trip", 10);
  std::vector<fs::path> all = trees;
  all.insert(all.end(), mine.begin(), mine.end());
  Catalogue(all);
  std::map<fs::path, std::string> before;
  for (const fs::path& p : all) before[p] = Bytes(p);
  const CDBBackupRec unit = BackUp(root / "target");
  ASSERT_EQ(LiveUnits().size(), 1u);

  // Afterwards: files changed and lost, and a second set recorded in the catalog.
  fs::remove(all[0]);
  std::ofstream(all[1], std::ios::binary) << "changed";
  fs::remove_all(home / "Pictures" / "Trip");
  BackUp(root / "second", "Later");
  ASSERT_EQ(LiveUnits().size(), 2u);

  RestoreEngine engine(catalogFolder);
  engine.LoadBackupList();
  ASSERT_EQ(engine.BackupList().size(), 2u);
  engine.SelectUnit(unit.unitId);
  ASSERT_NE(engine.Selection(), nullptr);
  EXPECT_EQ(engine.RowCount(), 4);
  Progress progress;
  ASSERT_EQ(engine.Run(progress), 1)
      << ::testing::PrintToString(boxes) << ::testing::PrintToString(progress.icons);
  EXPECT_TRUE(engine.Restored());
  EXPECT_FALSE(engine.HasErrors()) << engine.ErrorLogPath();
  EXPECT_TRUE(progress.cancelDisabled);
  for (int row : RestoreEngine::kRowIcons) EXPECT_EQ(progress.icons[row], kIconDone) << row;
  for (const auto& [path, bytes] : before) EXPECT_EQ(Bytes(path), bytes) << path;
  // The thumbnail tables the backup kept beside its archive are the catalog's again.
  const ThumbnailTables thumbnails = FindThumbnailTables(unit.location);
  EXPECT_FALSE(thumbnails.names.empty());
  for (const std::string& name : thumbnails.names)
    EXPECT_EQ(Bytes(fs::path(catalogFolder) / name), Bytes(fs::path(unit.location) / name)) << name;
  // The catalog is the one of the backup: one set, and no restore folder left beside it.
  EXPECT_EQ(LiveUnits().size(), 1u);
  EXPECT_FALSE(fs::exists(fs::path(catalogFolder).parent_path().parent_path() / "Restore"));
}

TEST_F(RestoreRun, SpecialFoldersRebindAndAMovedBackupIsFound) {
  std::vector<fs::path> mine = MakePictures(home / "Pictures" / "Trip", 6);
  std::vector<fs::path> trees = MakePictures(root / "trees" / "Alps", 4);
  Catalogue(mine);
  Catalogue(trees);
  const CDBBackupRec unit = BackUp(root / "target");
  // This machine's pictures folder is elsewhere now, and the backup was moved.
  const fs::path pictures = home / "Bilder";
  fs::create_directories(pictures);
  {
    std::ofstream dirs(fs::path(std::getenv("XDG_CONFIG_HOME")) / "user-dirs.dirs", std::ios::app);
    dirs << "XDG_PICTURES_DIR=\"" << pictures.string() << "\"\n";
  }
  const fs::path moved = root / "moved";
  fs::rename(root / "target", moved);
  for (const fs::path& p : trees) fs::remove(p);

  RestoreEngine engine(catalogFolder);
  engine.LoadBackupList();
  CDBBackupRec browsed;
  const fs::path folder = moved / fs::path(unit.location).filename();
  ASSERT_EQ(ReadDescriptorFile((folder / kDescriptorName).string(), browsed), 1);
  browsed.location = folder.string();
  engine.SetSelection(browsed);
  EXPECT_EQ(VerifyBackupFolder(browsed), 0u);
  Progress progress;
  ASSERT_EQ(engine.Run(progress), 1) << ::testing::PrintToString(boxes);
  EXPECT_FALSE(engine.HasErrors()) << Bytes(engine.ErrorLogPath());
  for (const fs::path& p : trees) EXPECT_TRUE(fs::exists(p)) << p;
  for (const fs::path& p : mine)
    EXPECT_EQ(Bytes(pictures / fs::relative(p, home / "Pictures")), Bytes(p)) << p;
}

TEST_F(RestoreRun, TheOptionPagesListsOfSetsAndDates) {
  Catalogue(MakePictures(root / "trees" / "Alps", 3));
  const CDBBackupRec trips = BackUp(root / "a", "Trips");
  const CDBBackupRec later = BackUp(root / "b", "Later");
  RestoreEngine engine(catalogFolder);
  engine.LoadBackupList();
  int selected = -1;
  const std::vector<RestoreListEntry> names = engine.NameEntries(&selected);
  ASSERT_EQ(names.size(), 2u);
  // The set used last first, and selected while no set is the default.
  EXPECT_EQ(names[0].id, later.setId);
  EXPECT_EQ(names[1].id, trips.setId);
  EXPECT_EQ(selected, 0);
  const std::vector<RestoreListEntry> dates = engine.DateEntries(trips.setId);
  ASSERT_EQ(dates.size(), 1u);
  EXPECT_EQ(dates[0].id, trips.unitId);
  std::string text;
  FormatFileTimeText(trips.unitDate.ToFileTime(), text);
  EXPECT_EQ(dates[0].text, text);
  ASSERT_NE(engine.Selection(), nullptr);
  EXPECT_EQ(engine.Selection()->unitId, trips.unitId);
  engine.SelectUnit(later.unitId);
  EXPECT_EQ(engine.Selection()->unitId, later.unitId);
  engine.SelectUnit(12345);
  EXPECT_EQ(engine.Selection()->unitId, later.unitId);
}

TEST_F(RestoreRun, CancelsAndTheRowsOfTheSetsFlags) {
  Catalogue(MakePictures(root / "trees" / "Alps", 4));
  const CDBBackupRec unit = BackUp(root / "target");
  RestoreEngine engine(catalogFolder);
  engine.LoadBackupList();
  engine.SelectUnit(unit.unitId);
  // The rows: unpacking, thumbnails, files, catalog, as the set's flags leave them.
  struct Rows {
    std::int32_t flags;
    int count, files, catalog;
  };
  for (const Rows& r :
       {Rows{0x0, 4, 2, 3}, Rows{0x1, 3, 1, 2}, Rows{0x8, 3, 2, 2}, Rows{0x9, 2, 2, 1}}) {
    CDBBackupRec flagged = unit;
    flagged.setType = r.flags;
    engine.SetSelection(flagged);
    EXPECT_EQ(engine.RowCount(), r.count) << r.flags;
    if (!(r.flags & 0x8)) {
      EXPECT_EQ(engine.FileRow(), r.files) << r.flags;
    }
    EXPECT_EQ(engine.CatalogRow(), r.catalog) << r.flags;
  }
  // A cancel during the unpacking: no message, nothing left, the catalog as it was.
  engine.SelectUnit(unit.unitId);
  Progress progress;
  progress.cancel = true;
  EXPECT_EQ(engine.Run(progress), 0);
  EXPECT_TRUE(engine.Cancelled());
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  EXPECT_FALSE(fs::exists(fs::path(catalogFolder).parent_path().parent_path() / "Restore"));
  EXPECT_EQ(LiveUnits().size(), 1u);
}

TEST_F(RestoreRun, AFailedUnpackingLeavesTheOpenCatalog) {
  Catalogue(MakePictures(root / "trees" / "Alps", 4));
  const CDBBackupRec unit = BackUp(root / "target");
  // A hostile archive in the unit's place.
  const fs::path zip = fs::path(unit.location) / "PicoraDB.zip";
  fs::remove(zip);
  ASSERT_EQ(std::system(("python3 -c \"import zipfile; z=zipfile.ZipFile('" + zip.string() +
                         "','w'); z.writestr('../evil.dbf', b'x'); z.close()\"")
                            .c_str()),
            0);
  RestoreEngine engine(catalogFolder);
  engine.LoadBackupList();
  engine.SelectUnit(unit.unitId);
  Progress progress;
  EXPECT_EQ(engine.Run(progress), 0);
  EXPECT_FALSE(engine.Restored());
  EXPECT_EQ(boxes, (std::vector<std::string>{resources::LoadString(kStringArchiveUnreadable)}));
  EXPECT_EQ(progress.icons[RestoreEngine::kRowIcons[0]], kIconFailed);
  const fs::path parent = fs::path(catalogFolder).parent_path().parent_path();
  EXPECT_FALSE(fs::exists(parent / "Restore"));
  EXPECT_FALSE(fs::exists(parent / "evil.dbf"));
  EXPECT_EQ(LiveUnits().size(), 1u);
}

TEST_F(RestoreRun, StepsThatFailInsideTheRun) {
  const std::vector<fs::path> pictures = MakePictures(root / "trees" / "Alps", 4);
  Catalogue(pictures);
  const CDBBackupRec unit = BackUp(root / "target");
  const fs::path restoreFolder = fs::path(catalogFolder).parent_path().parent_path() / "Restore";
  const ThumbnailTables thumbnails = FindThumbnailTables(unit.location);
  ASSERT_EQ(thumbnails.names.size() % 3, 0u);
  ASSERT_FALSE(thumbnails.names.empty());

  // A thumbnail table losing a file as its step starts: the rest of the run goes on, and the
  // error log and the finish page say that the thumbnails must be made again.
  {
    fs::remove(pictures[0]);
    RestoreEngine engine(catalogFolder);
    engine.LoadBackupList();
    engine.SelectUnit(unit.unitId);
    Progress progress;
    progress.onIcon = [&](int control, int icon) {
      if (control == RestoreEngine::kRowIcons[engine.ThumbnailRow()] && icon == kIconCurrent)
        fs::remove(fs::path(unit.location) / thumbnails.names[0]);
    };
    ASSERT_EQ(engine.Run(progress), 1) << ::testing::PrintToString(boxes);
    EXPECT_TRUE(engine.HasErrors());
    EXPECT_EQ(progress.icons[RestoreEngine::kRowIcons[engine.ThumbnailRow()]], kIconFailed);
    ASSERT_FALSE(engine.ErrorLogPath().empty());
    EXPECT_NE(Bytes(engine.ErrorLogPath()).find(resources::LoadString(kStringThumbnailsFailed)),
              std::string::npos);
    EXPECT_TRUE(fs::exists(pictures[0])) << "the files came back all the same";
    fs::remove(engine.ErrorLogPath());
  }

  // The unpacked catalog gone before the file step can open it: not one file can be put
  // back, which is a failed restore, never an empty one; the open catalog stays.
  {
    fs::remove(pictures[1]);
    const std::size_t before = LiveUnits().size();
    RestoreEngine engine(catalogFolder);
    engine.LoadBackupList();
    engine.SelectUnit(unit.unitId);
    Progress progress;
    progress.onIcon = [&](int control, int icon) {
      if (control != RestoreEngine::kRowIcons[engine.FileRow()] || icon != kIconCurrent) return;
      for (const auto& e : fs::directory_iterator(restoreFolder)) fs::remove(e.path());
    };
    boxes.clear();
    EXPECT_EQ(engine.Run(progress), 0);
    EXPECT_FALSE(engine.Restored());
    EXPECT_EQ(boxes, (std::vector<std::string>{resources::LoadString(kStringCatalogNotRestored)}));
    EXPECT_FALSE(fs::exists(pictures[1]));
    EXPECT_FALSE(fs::exists(restoreFolder));
    EXPECT_EQ(LiveUnits().size(), before);
  }
}

}  // namespace
