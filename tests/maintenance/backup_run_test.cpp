// The backup run to a folder on a real catalog: a full backup of 300 catalogued pictures over
// two folder trees and the user's Pictures folder, then an update after 5 files changed and 10
// were added (the folders, the catalog archive read by unzip, the descriptor read back, the
// catalog's units and file rows); a file that cannot be read, which the next update copies;
// files planted at the top of the backup folder, which the archive never takes; and the runs
// that fail or are cancelled, which leave the catalog's units and the target as they were.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

#include "app/settings/options_template.h"
#include "catalog/services/catalog_files.h"
#include "maintenance/backup/backup_descriptor.h"
#include "maintenance/backup/backup_engine.h"
#include "maintenance/last_backup_time.h"
#include "maintenance_fixture.h"
#include "model/virtual_folder.h"
#include "platform/datetime.h"
#include "plugins/image/image.h"
#include "plugins/plugin_abi.h"
#include "plugins/plugin_manager.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace maintenance;
using maintenance_test::Bytes;
using maintenance_test::RecordingProgress;
using maintenance_test::Shell;

class BackupRun : public maintenance_test::MaintenanceFixture {
 protected:
  // A new set of the catalogued pictures into `target`, prepared as the pages prepare it.
  std::unique_ptr<BackupEngine> NewBackup(const fs::path& target, bool files = true) {
    auto engine = std::make_unique<BackupEngine>();
    EXPECT_TRUE(engine->Open(catalogFolder, app::kRegistryRoot, hub.get(), false));
    BackupTypeChoices c;
    c.backUpFiles = files;
    c.thumbnails = 2;
    c.images = true;
    c.source = 0;
    engine->BuildNewSet(c);
    fs::create_directories(target);
    const BackupLocationEntry place{target.string(), 0};
    EXPECT_EQ(engine->ApplyLocation(&place, "Trips"), 0);
    return engine;
  }
  // The names the catalog archive holds, as unzip lists them.
  static std::set<std::string> ArchiveNames(const fs::path& zip) {
    std::set<std::string> names;
    std::istringstream lines(Shell("unzip -Z1 '" + zip.string() + "'"));
    for (std::string line; std::getline(lines, line);)
      if (!line.empty()) names.insert(line);
    return names;
  }
  // The catalog's table files, without or with the thumbnail tables.
  std::set<std::string> TableFiles(bool thumbnails) const {
    std::vector<catalog::CatalogFile> files;
    EXPECT_EQ(catalog::ListCatalogFiles(catalogFolder, files), catalog::kDbOk);
    std::set<std::string> out;
    for (const auto& f : files)
      if (f.thumbnail == thumbnails) out.insert(f.name);
    return out;
  }
  // Every regular file below `folder`, relative to it.
  static std::set<std::string> FilesBelow(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
      if (e.is_regular_file()) out.insert(fs::relative(e.path(), folder).string());
    return out;
  }
  // Where a picture lies below a unit's folder.
  fs::path InUnit(const fs::path& unit, const fs::path& picture) const {
    const fs::path pictures = home / "Pictures";
    const std::string p = picture.string();
    if (p.rfind(pictures.string() + "/", 0) == 0)
      return unit / "Pictures" / fs::relative(picture, pictures);
    return unit / picture.relative_path();
  }
};

TEST_F(BackupRun, AFullBackupAndAnUpdateOfItsChanges) {
  std::vector<fs::path> alps = MakePictures(root / "trees" / "Alps", 120);
  std::vector<fs::path> coast = MakePictures(root / "trees" / "Coast", 100);
  std::vector<fs::path> trip = MakePictures(home / "Pictures" / "Trip", 80);
  std::vector<fs::path> all = alps;
  all.insert(all.end(), coast.begin(), coast.end());
  all.insert(all.end(), trip.begin(), trip.end());
  Catalogue(all);

  const fs::path target = root / "target";
  std::unique_ptr<BackupEngine> engine = NewBackup(target);
  ASSERT_EQ(engine->CheckFolderTarget(), 0);
  RecordingProgress progress;
  ASSERT_EQ(engine->RunBackup(progress), 1) << ::testing::PrintToString(boxes);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  const CDBBackupRec set = engine->CurrentSet();
  const fs::path unit = set.location;
  EXPECT_EQ(unit.parent_path(), target);
  EXPECT_EQ(unit.filename().string().rfind("PicoraBK_", 0), 0u);

  // The folder: the pictures below their places, the descriptor, the archive, the thumbnail
  // tables beside it, and no other table file at the top.
  for (const fs::path& p : all) EXPECT_EQ(Bytes(InUnit(unit, p)), Bytes(p)) << p;
  std::set<std::string> top = {kDescriptorName, BackupEngine::kArchiveName, "Pictures",
                               root.relative_path().begin()->string()};
  for (const std::string& t : TableFiles(true)) top.insert(t);
  EXPECT_EQ(Entries(unit), top);
  EXPECT_EQ(FilesBelow(unit).size(), all.size() + top.size() - 2);

  // The archive: the catalog's tables under their bare names, no thumbnail table, whole.
  const fs::path zip = unit / BackupEngine::kArchiveName;
  EXPECT_EQ(ArchiveNames(zip), TableFiles(false));
  int status = -1;
  Shell("unzip -tq '" + zip.string() + "'", &status);
  EXPECT_EQ(status, 0);

  // The descriptor says what the catalog recorded.
  CDBBackupRec read;
  ASSERT_EQ(ReadDescriptorFile((unit / kDescriptorName).string(), read), 1);
  EXPECT_EQ(read.setName, "Trips");
  EXPECT_EQ(read.unitDate.Value(), set.unitDate.Value());
  EXPECT_EQ(read.setId, set.setId);
  EXPECT_EQ(read.unitId, set.unitId);
  EXPECT_EQ(read.setType, set.setType);
  EXPECT_EQ(read.location, unit.string());
  EXPECT_EQ(UpdateNumber(read), 1);
  EXPECT_EQ(SpecialFolderText(read, SpecialFolder::kMyPictures), (home / "Pictures").string());
  EXPECT_EQ(SpecialFolderText(read, SpecialFolder::kDesktop), (home / "Desktop").string());

  // The catalog: one unit, each picture recorded at its place in the unit.
  std::vector<CDBBackupRec> units = Units();
  ASSERT_EQ(units.size(), 1u);
  EXPECT_EQ(units[0].unitId, set.unitId);
  EXPECT_EQ(units[0].location, unit.string());
  std::map<std::string, std::string> rows = UnitFiles(set.unitId);
  ASSERT_EQ(rows.size(), all.size());
  for (const fs::path& p : all)
    EXPECT_EQ(unit.string() + rows[p.string()], InUnit(unit, p).string()) << p;
  std::int64_t last = 0;
  EXPECT_TRUE(ReadLastBackupTime(app::kRegistryRoot, last));
  // The backup folder is kept out of the catalog.
  const FolderPtr backupFolder = hub->GetItem(unit.string())->GetFolder();
  ASSERT_TRUE(backupFolder);
  EXPECT_TRUE(backupFolder->IsExcluded(hub.get()));
  // The steps as the page showed them; the bar only moved forward within each.
  ASSERT_GE(progress.steps.size(), 3u);
  EXPECT_EQ(progress.steps[0], "copy");
  EXPECT_EQ(progress.steps[1], "no burn");
  EXPECT_EQ(progress.steps.back(), "compress");
  EXPECT_EQ(std::find(progress.positions.begin(), progress.positions.end(), 100) !=
                progress.positions.end(),
            true);

  // Five changed and ten new pictures: the update copies exactly those.
  FILETIME later;
  platform::GetSystemTimeAsFileTime(&later);
  later = FILETIME::From(later.Value() + 3600ull * 10000000);
  std::set<std::string> changed;
  for (int i = 0; i < 5; ++i) {
    const fs::path p = alps[std::size_t(i) * 20];
    std::ofstream(p, std::ios::binary | std::ios::app) << "changed";
    Touch(p, later);
    changed.insert(p.string());
  }
  for (const fs::path& p : MakePictures(root / "trees" / "Coast", 10, 100)) {
    Catalogue({p});
    changed.insert(p.string());
  }
  auto update = std::make_unique<BackupEngine>();
  ASSERT_TRUE(update->Open(catalogFolder, app::kRegistryRoot, hub.get(), false));
  ASSERT_EQ(update->BackupList().size(), 1u);
  update->ApplyWelcomeChoice(1);
  ASSERT_EQ(update->AdoptSetForUpdate(0, nullptr), 0);
  ASSERT_EQ(update->CheckFolderTarget(), 0);
  RecordingProgress again;
  ASSERT_EQ(update->RunBackup(again), 1) << ::testing::PrintToString(boxes);
  const CDBBackupRec second = update->CurrentSet();
  const fs::path unit2 = second.location;
  EXPECT_EQ(unit2.parent_path(), target);
  EXPECT_EQ(unit2.filename().string(), unit.filename().string() + "(1)");
  units = Units();
  ASSERT_EQ(units.size(), 2u);
  EXPECT_EQ(units[0].setId, units[1].setId) << "one set, two units";
  rows = UnitFiles(second.unitId);
  std::set<std::string> updated;
  for (const auto& [path, location] : rows) {
    updated.insert(path);
    EXPECT_EQ(Bytes(unit2.string() + location), Bytes(path)) << path;
  }
  EXPECT_EQ(updated, changed);
  std::size_t pictures = 0;
  for (const std::string& f : FilesBelow(unit2)) pictures += f.find('/') != std::string::npos;
  EXPECT_EQ(pictures, changed.size());
  ASSERT_EQ(ReadDescriptorFile((unit2 / kDescriptorName).string(), read), 1);
  EXPECT_EQ(UpdateNumber(read), 2);
  EXPECT_EQ(read.setId, set.setId);
  EXPECT_EQ(FirstDate(second).Value(), units[0].unitDate.ToFileTime().Value());
}

TEST_F(BackupRun, AFileThatCannotBeReadIsListedAndTheNextUpdateCopiesIt) {
  std::vector<fs::path> few = MakePictures(root / "trees" / "Few", 6);
  Catalogue(few);
  const fs::path blocked = few[2];
  const std::string whole = Bytes(blocked);
  // Root reads any file: a folder standing in its place cannot be read as one either.
  fs::remove(blocked);
  if (::geteuid() == 0)
    fs::create_directory(blocked);
  else
    picora::test::WriteFile(blocked, whole), fs::permissions(blocked, fs::perms::none);

  std::unique_ptr<BackupEngine> engine = NewBackup(root / "target");
  ASSERT_EQ(engine->CheckFolderTarget(), 0);
  RecordingProgress progress;
  ASSERT_EQ(engine->RunBackup(progress), 1);
  ASSERT_TRUE(Boxed(11491));
  EXPECT_NE(boxes.back().find(blocked.string()), std::string::npos);
  EXPECT_EQ(engine->FailedFiles(), std::vector<std::string>{blocked.string()});
  EXPECT_EQ(engine->FinishText(), resources::LoadString(11491));
  std::map<std::string, std::string> rows = UnitFiles(engine->CurrentSet().unitId);
  EXPECT_EQ(rows.size(), few.size() - 1);
  EXPECT_FALSE(rows.count(blocked.string())) << "recorded only when copied whole";

  // Readable again: the update takes it, though it did not change.
  fs::remove_all(blocked);
  picora::test::WriteFile(blocked, whole);
  BackupEngine update;
  ASSERT_TRUE(update.Open(catalogFolder, app::kRegistryRoot, hub.get(), false));
  update.ApplyWelcomeChoice(1);
  ASSERT_EQ(update.AdoptSetForUpdate(0, nullptr), 0);
  ASSERT_EQ(update.CheckFolderTarget(), 0);
  boxes.clear();
  RecordingProgress again;
  ASSERT_EQ(update.RunBackup(again), 1);
  EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
  rows = UnitFiles(update.CurrentSet().unitId);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(Bytes(update.CurrentSet().location + rows[blocked.string()]), whole);
}

TEST_F(BackupRun, FilesPlantedAtTheTopAreNeverPacked) {
  Catalogue(MakePictures(root / "trees" / "Few", 4));
  std::unique_ptr<BackupEngine> engine = NewBackup(root / "target");
  ASSERT_EQ(engine->CheckFolderTarget(), 0);
  const fs::path unit = engine->CurrentSet().location;
  RecordingProgress progress;
  // While the archive is made, another program puts table-like files beside it.
  progress.onActivity = [&](const std::string& text) {
    if (text != resources::LoadString(6231)) return;
    picora::test::WriteFile(unit / "12345.bin", "a user's file");
    picora::test::WriteFile(unit / "Stray.dbf", "not a table of this catalog");
  };
  ASSERT_EQ(engine->RunBackup(progress), 1);
  const std::set<std::string> names = ArchiveNames(unit / BackupEngine::kArchiveName);
  EXPECT_EQ(names, TableFiles(false));
  EXPECT_EQ(picora::test::ReadFile(unit / "12345.bin"), "a user's file");
  EXPECT_TRUE(fs::exists(unit / "Stray.dbf"));
  for (const std::string& t : TableFiles(false)) EXPECT_FALSE(fs::exists(unit / t)) << t;
}

TEST_F(BackupRun, FailedAndCancelledRunsLeaveNoUnitAndNoBackup) {
  Catalogue(MakePictures(root / "trees" / "Few", 8));
  // Pictures large enough for the bar to move while they are copied.
  Catalogue(MakePictures(root / "trees" / "Large", 6, 0, "1200x900"));
  // A plug-in manager without the archive plug-in.
  plugins::MemorySettingsStore store;
  plugins::PlugInManager noArchives(&store);
  plugins::InitRecord record;
  record.applicationFolder = picora::test::ExecutableDir().string();
  record.quiet = true;
  noArchives.Initialize(record);
  noArchives.RegisterPlugIns(-1 & ~PI_KIND_ARCHIVE);

  struct Case {
    const char* what;
    bool files = true;
    // Prepares the target; answers false to skip (a mount this machine does not allow).
    std::function<bool(BackupEngine&, const fs::path& target)> prepare;
    bool cancel = false;             // at the first step of the copying
    std::vector<unsigned> messages;  // one of them is shown
    int check = 0;                   // what the target check answers
  };
  std::vector<fs::path> mounts;
  const std::vector<Case> cases = {
      {"the target fills during the run",
       true,
       [&](BackupEngine& e, const fs::path& target) {
         if (::mount("tmpfs", target.c_str(), "tmpfs", 0, "size=16m") != 0) return false;
         mounts.push_back(target);
         // Room for the check, taken by another program before the run.
         if (e.CheckFolderTarget() != 0) return false;
         std::ofstream filler(target / "filler", std::ios::binary);
         const std::string block(4096, 'f');
         while (filler.write(block.data(), block.size())) {
           if (fs::space(target).available < 40 * 1024) break;
         }
         return true;
       },
       false,
       {11482, 11486},
       0},
      {"no archive plug-in",
       true,
       [&](BackupEngine&, const fs::path&) {
         plugins::Image::SetPlugInManager(&noArchives);
         return true;
       },
       false,
       {11473},
       0},
      {"a link where the backup folder goes",
       true,
       [&](BackupEngine& e, const fs::path&) {
         fs::create_directories(root / "elsewhere");
         fs::create_symlink(root / "elsewhere", e.CurrentSet().location);
         return true;
       },
       false,
       {11499},
       -3},
      {"cancelled while the files are copied", true, nullptr, true, {}, 0},
      {"cancelled while the catalog copies its tables", false, nullptr, true, {}, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = root / ("target" + std::to_string(n++));
    std::unique_ptr<BackupEngine> engine = NewBackup(target, c.files);
    const std::size_t unitsBefore = Units().size();
    if (c.prepare && !c.prepare(*engine, target)) {
      ADD_FAILURE() << "could not prepare";
      continue;
    }
    if (c.what != std::string("the target fills during the run")) {
      EXPECT_EQ(engine->CheckFolderTarget(), c.check);
    }
    boxes.clear();
    RecordingProgress progress;
    if (c.cancel) progress.cancelAfter = resources::LoadString(6226);
    EXPECT_EQ(engine->RunBackup(progress), 0);
    plugins::Image::SetPlugInManager(picora::test::BundledPlugInsSuite::manager);
    if (c.messages.empty()) {
      EXPECT_TRUE(boxes.empty()) << ::testing::PrintToString(boxes);
    } else {
      EXPECT_TRUE(std::any_of(c.messages.begin(), c.messages.end(), [&](unsigned id) {
        return Boxed(id);
      })) << ::testing::PrintToString(boxes);
    }
    EXPECT_EQ(Units().size(), unitsBefore);
    EXPECT_FALSE(fs::exists(engine->CurrentSet().location) &&
                 !fs::is_symlink(engine->CurrentSet().location));
    for (const auto& e : fs::recursive_directory_iterator(target))
      EXPECT_NE(e.path().filename(), BackupEngine::kArchiveName) << e.path();
    EXPECT_TRUE(!fs::exists(root / "elsewhere") || fs::is_empty(root / "elsewhere"));
  }
  for (const fs::path& at : mounts) ::umount2(at.c_str(), MNT_DETACH);
}

}  // namespace
