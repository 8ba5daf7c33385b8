// The backup engine's preparation: units grouped into sets, the set texts, the flags a new set
// gets from the type page, the names of backup folders and sets, the default location, the
// update of a set whose folder is gone, and where every file of a unit goes below the backup
// folder.
#include "maintenance/backup/backup_engine.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "maintenance/backup/backup_set.h"
#include "maintenance_fixture.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/message_box.h"

namespace {

namespace fs = std::filesystem;
using namespace maintenance;
using maintenance_test::MaintenanceFixture;

// Fills in the fields that grouping works with. Dates are small raw values such as 700, as the
// test needs only their order and identity.
CDBBackupRec Unit(std::int64_t set, std::int64_t unit, std::int64_t span, std::uint64_t date) {
  CDBBackupRec r;
  r.setId = set;
  r.unitId = unit;
  r.span = span;
  r.unitDate = DBDateTime::FromValue(date);
  return r;
}

TEST(BackupSets, UnitsGroupIntoSetsWithNumbersFirstDatesAndSpanMarks) {
  // Out of order on purpose; set 2's units 4 and 5 are one unit spanning two discs.
  std::vector<CDBBackupRec> units = {Unit(3, 7, 0, 700), Unit(2, 5, 4, 500), Unit(1, 3, 0, 300),
                                     Unit(2, 2, 0, 200), Unit(3, 6, 0, 600), Unit(1, 1, 0, 100),
                                     Unit(2, 4, 0, 400)};
  // Works in place: sets ascend, and units ascend within a set. Set 2 arrives as units 5, 2, 4 and
  // leaves as 2, 4, 5 with update numbers 1, 2, 3, each with first date 200. Unit 5 names 4 as its
  // span, so unit 4, which came in with 0, is marked 4 as well, and unit 5, the last of the span,
  // is the master.
  SortAndGroupBackupRecs(units);
  const struct {
    std::int64_t unit, span;
    int update;
    std::uint64_t first;
    bool master;
  } expected[] = {{1, 0, 1, 100, false}, {3, 0, 2, 100, false}, {2, 0, 1, 200, false},
                  {4, 4, 2, 200, false}, {5, 4, 3, 200, true},  {6, 0, 1, 600, false},
                  {7, 0, 2, 600, false}};
  // Stops here on a wrong count, because the loop below uses the index of units for expected too.
  ASSERT_EQ(units.size(), std::size(expected));
  for (std::size_t i = 0; i < units.size(); ++i) {
    SCOPED_TRACE(expected[i].unit);
    EXPECT_EQ(units[i].unitId, expected[i].unit);
    EXPECT_EQ(units[i].span, expected[i].span);
    EXPECT_EQ(UpdateNumber(units[i]), expected[i].update);
    EXPECT_EQ(FirstDate(units[i]).Value(), expected[i].first);
    EXPECT_EQ(IsMaster(units[i]), expected[i].master);
  }
}

// The flags fall into groups read separately: 0x1, 0x2 and 0x4 choose the thumbnail text, 0x10,
// 0x20 and 0x40 the file types, 0x80, 0x100 and 0x200 the scope. Each of the seven combinations of
// file types has a text of its own, such as 6315 for 0x60. With 0x8 the types text is 6312, and no
// scope bit gives scope 0.
TEST(BackupSets, TextsOfTheFlags) {
  const struct {
    std::int32_t flags;
    unsigned thumbnails, types, scope;
  } cases[] = {
      {0x1 | 0x8, 6211, 6312, 0},
      {0x2 | 0x40 | 0x80, 6306, 6311, 6248},
      {0x4 | 0x20 | 0x100, 6213, 6308, 6250},
      {0x2 | 0x60 | 0x200, 6306, 6315, kScopeIsFolder},
      {0x1 | 0x10 | 0x80, 6211, 6309, 6248},
      {0x1 | 0x50 | 0x80, 6211, 6316, 6248},
      {0x1 | 0x30 | 0x80, 6211, 6314, 6248},
      {0x1 | 0x70 | 0x80, 6211, 6317, 6248},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    EXPECT_EQ(ThumbnailTextId(c.flags), c.thumbnails);
    EXPECT_EQ(FileTypesTextId(c.flags), c.types);
    EXPECT_EQ(ScopeTextId(c.flags), c.scope);
  }
  CDBBackupRec set;
  // For 0x200 ScopeTextId answers kScopeIsFolder, and the text is then the set's folder itself.
  set.setType = 0x200 | 0x40;
  set.setFolder = "/photos/2004";
  EXPECT_EQ(ScopeText(set), "/photos/2004");
}

TEST(BackupSets, TheTypePageChoicesMakeTheFlags) {
  BackupEngine engine;
  BackupTypeChoices none;
  none.backUpFiles = false;
  engine.BuildNewSet(none);
  // 0x001 is no thumbnails and 0x008 no files; neither a type bit nor a scope bit is set.
  EXPECT_EQ(engine.CurrentSet().setType, 0x009);
  EXPECT_EQ(UpdateNumber(engine.CurrentSet()), 1);
  // A new set is its own first unit, so both dates must be equal.
  EXPECT_EQ(engine.CurrentSet().unitDate.Value(), FirstDate(engine.CurrentSet()).Value());

  BackupTypeChoices folder;
  folder.backUpFiles = true;
  folder.thumbnails = 2;
  folder.source = 2;
  folder.folder = "/photos/";
  engine.BuildNewSet(folder);
  // 0x002 comes from thumbnails 2, 0x200 from source 2, and 0x040 from the default choices, as the
  // test sets no file type.
  EXPECT_EQ(engine.CurrentSet().setType, 0x242);
  EXPECT_EQ(engine.CurrentSet().setFolder, "/photos");
  // The slash at the end is dropped from "/photos/" but kept here, where dropping it would leave
  // an empty path.
  folder.folder = "/";
  engine.BuildNewSet(folder);
  EXPECT_EQ(engine.CurrentSet().setFolder, "/");

  BackupTypeChoices all;
  all.backUpFiles = true;
  all.thumbnails = 1;
  all.images = all.media = all.archives = true;
  all.source = 1;
  engine.BuildNewSet(all);
  // Thumbnails 1 gives 0x004 while 2 gave 0x002, so the choice is not the bit itself. The 0x200 of
  // the set before is gone: each BuildNewSet starts over.
  EXPECT_EQ(engine.CurrentSet().setType, 0x004 | 0x070 | 0x100);
}

TEST(BackupSets, FolderNamesTakeTodayAndANumberWhileTaken) {
  // The folder name holds a date, which depends on the zone; tzset makes the C library take up the
  // new TZ.
  picora::test::ScopedEnv zone("TZ", "UTC");
  ::tzset();
  BackupEngine engine;
  engine.SetClock([] { return std::int64_t(1097064000); });  // 2004-10-06 12:00 UTC
  const fs::path dir = picora::test::MakeTempDir("folder-names");
  std::string path = dir.string();
  // The path goes in as the parent folder and comes out as the full name of the backup folder.
  ASSERT_EQ(engine.MakeBackupFolderName(path), 1);
  EXPECT_EQ(path, (dir / "PicoraBK_2004-10-06").string());
  fs::create_directory(dir / "PicoraBK_2004-10-06");
  fs::create_directory(dir / "PicoraBK_2004-10-06(1)");
  // A parent with a slash at its end must not give a double one. The plain name and (1) are taken,
  // so (2) is next.
  path = dir.string() + "/";
  ASSERT_EQ(engine.MakeBackupFolderName(path), 1);
  EXPECT_EQ(path, (dir / "PicoraBK_2004-10-06(2)").string());
  // A link standing at a name takes it as well.
  fs::create_symlink("/nowhere", dir / "PicoraBK_2004-10-06(2)");
  // The link leads nowhere, so a test that follows links would call (2) free; the name itself has
  // to be looked at.
  path = dir.string();
  ASSERT_EQ(engine.MakeBackupFolderName(path), 1);
  EXPECT_EQ(path, (dir / "PicoraBK_2004-10-06(3)").string());
}

TEST(BackupSets, TheDefaultLocationIsBesideTheCatalogFolder) {
  const struct {
    const char* catalog;
    // The location is the catalog folder's parent plus PicoraBK, with or without a slash at the
    // end of the catalog path. For "/Catalog/" the parent is the root, which must give one slash,
    // not two.
    const char* location;
  } cases[] = {{"/data/picora/catalog/", "/data/picora/PicoraBK"},
               {"/Catalog/", "/PicoraBK"},
               {"/data/picora/catalog", "/data/picora/PicoraBK"}};
  for (const auto& c : cases) {
    BackupEngine engine;
    ASSERT_TRUE(engine.Open(c.catalog, "Software\\PicoraTest\\Backup", nullptr, false));
    const std::vector<BackupLocationEntry> entries = engine.FillLocationList();
    ASSERT_EQ(entries.size(), 1u) << c.catalog;
    EXPECT_EQ(entries[0].text, c.location);
    EXPECT_EQ(entries[0].data, 0u);
  }
  BackupEngine none;
  EXPECT_FALSE(none.Open("", "Software\\PicoraTest\\Backup", nullptr, false));
}

// Where the files of a unit go: (asset, source) -> location below the backup folder.
TEST(BackupSets, FilesMapBelowTheBackupFolder) {
  const std::string backup = "/b/PicoraBK_2004-10-06";
  // Each pair is a special folder and the leading part cut from paths below it:
  // /home/u/Pictures/Trip/a.jpg loses /home/u/ and lands in /Pictures/Trip.
  const std::vector<FolderPrefix> special = {{"/home/u/Pictures", "/home/u/"},
                                             {"/home/u/Documents", "/home/u/"}};
  // Longer than the room for a folder, so its files move to PicoraFiles under their asset number.
  const std::string longFolder = "/deep/" + std::string(BackupEngine::kFolderRoom, 'x');
  struct Case {
    std::int64_t id;
    std::string source, location;
  };
  // Asset 3 shows that a special folder matches whole names only: PicturesOld keeps its full path.
  // Asset 1 would land on asset 6's place, so it takes its number as its name. Asset 5 has no
  // folder and goes to PicoraFiles. Among the numbered files .jpeg is kept and .backup2 dropped.
  const std::vector<Case> cases = {
      {1, "/home/u/Pictures/Trip/a.jpg", "/Pictures/Trip/1.jpg"},  // taken by asset 6 first
      {2, "/home/u/Documents/Trips/b.jpg", "/Documents/Trips/b.jpg"},
      {3, "/home/u/PicturesOld/c.jpg", "/home/u/PicturesOld/c.jpg"},
      {4, "/mnt/nas/share/x/d.jpg", "/mnt/nas/share/x/d.jpg"},
      {5, "/e.jpg", "/PicoraFiles/e.jpg"},
      {6, "/Pictures/Trip/a.jpg", "/Pictures/Trip/a.jpg"},
      {7, longFolder + "/f.jpeg", "/PicoraFiles/7.jpeg"},
      {8, longFolder + "/g.backup2", "/PicoraFiles/8"},
      {9, "", ""},
  };
  std::vector<BackupFileRec> files;
  for (const Case& c : cases) files.push_back({c.id, c.source, {}});
  ASSERT_EQ(BackupEngine::MapFiles(files, backup, {}, special), 1);
  // Looked up by asset number, so the check does not depend on the order MapFiles leaves the files
  // in.
  std::map<std::int64_t, std::string> got;
  for (const BackupFileRec& f : files) got[f.assetId] = f.location;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A file without a source gets no location at all, not the bare backup folder.
    EXPECT_EQ(got[c.id], c.location.empty() ? "" : backup + c.location);
  }

  // The set's own tree keeps its folders below the root folder's parent.
  std::vector<BackupFileRec> tree = {{10, "/photos/2004/May/h.jpg", {}}};
  // Only /photos, the parent of the set's folder, is cut, so 2004 stays as the top folder.
  ASSERT_EQ(BackupEngine::MapFiles(tree, backup, "/photos/2004", special), 1);
  EXPECT_EQ(tree[0].location, backup + "/2004/May/h.jpg");

  // A backup folder that leaves no room.
  std::vector<BackupFileRec> any = {{11, "/a/b.jpg", {}}};
  EXPECT_EQ(
      BackupEngine::MapFiles(any, "/" + std::string(BackupEngine::kFolderRoom, 'y'), {}, special),
      0);
}

class BackupEngineCatalog : public MaintenanceFixture {
 protected:
  // A unit of a new set, or the next unit of `previous`'s set.
  std::int64_t AddUnit(const std::string& name, const std::string& location,
                       std::int64_t previous = 0) {
    // The database is local to this call and closed on return, before a test opens an engine on
    // the same catalog.
    catalog::CLocalDatabase db(catalogFolder);
    CDBBackupRec rec;
    rec.setName = name;
    rec.setType =
        BackupSetFlags::kNoThumbnails | BackupSetFlags::kImageFiles | BackupSetFlags::kLocalDisks;
    rec.location = location;
    // EXPECT, not ASSERT, which cannot be used in a function that returns a value.
    EXPECT_EQ(catalog::DBAddBackupUnit(&db, previous, &rec), catalog::kClientOk);
    return rec.unitId;
  }
};

TEST_F(BackupEngineCatalog, SetsOfferTheUpdateOncePerSetAndNamesStayUnique) {
  BackupEngine empty;
  ASSERT_TRUE(empty.Open(catalogFolder, app::kRegistryRoot, hub.get(), false));
  // Starts at 7 so that the 0 checked below must have been written by the call.
  int choice = 7;
  EXPECT_FALSE(empty.InitWelcomePage(choice)) << "no set, no update";
  EXPECT_EQ(choice, 0);
  std::string name;
  ASSERT_EQ(empty.MakeDefaultSetName(name), 1);
  EXPECT_EQ(name, "Picora7_Backup");

  const std::int64_t first = AddUnit("Picora7_Backup", (root / "sets/PicoraBK_1").string());
  AddUnit("picora7_backup(1)", (root / "sets/PicoraBK_2").string());
  // Passing the first unit makes this the second unit of the same set, so three units form two
  // sets.
  const std::int64_t update = AddUnit("Picora7_Backup", (root / "sets/PicoraBK_3").string(), first);
  BackupEngine engine;
  ASSERT_TRUE(engine.Open(catalogFolder, app::kRegistryRoot, hub.get(), false));
  ASSERT_EQ(engine.BackupList().size(), 2u) << "one entry per set";
  EXPECT_EQ(engine.BackupList().front().unitId, update) << "the newest unit, the set used last";
  EXPECT_EQ(UpdateNumber(engine.BackupList().front()), 2);
  EXPECT_TRUE(engine.InitWelcomePage(choice));
  ASSERT_EQ(engine.MakeDefaultSetName(name), 1);
  // Names compare without regard to case: the plain name is taken, and picora7_backup(1) blocks
  // (1).
  EXPECT_EQ(name, "Picora7_Backup(2)");
  std::vector<BackupLocationEntry> sets;
  EXPECT_EQ(engine.InitUpdatePage(sets), 0);
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0].text, "Picora7_Backup");

  // A new backup may not take a set's name.
  BackupTypeChoices c;
  engine.BuildNewSet(c);
  const BackupLocationEntry place{(root / "targets").string(), 0};
  // The refusals differ: -3 for a name in use, whatever its case, -1 for an empty name, -2 for no
  // location.
  EXPECT_EQ(engine.ApplyLocation(&place, "PICORA7_BACKUP"), -3);
  EXPECT_EQ(engine.ApplyLocation(&place, ""), -1);
  EXPECT_EQ(engine.ApplyLocation(nullptr, "x"), -2);
  EXPECT_EQ(engine.ApplyLocation(&place, "Holiday"), 0);
  EXPECT_EQ(engine.CurrentSet().setName, "Holiday");
  // The chosen place is the parent; the set's location is a new folder name inside it.
  EXPECT_EQ(fs::path(engine.CurrentSet().location).parent_path(), root / "targets");
  EXPECT_FALSE(fs::exists(engine.CurrentSet().location)) << "tried, then taken away again";
}

TEST_F(BackupEngineCatalog, UpdatingASetWhoseFolderIsGoneAsksFirst) {
  const fs::path sets = root / "sets";
  // Only the catalog learns of this unit; the test makes no folder at its location.
  AddUnit("Trips", (sets / "PicoraBK_2004-01-01").string());
  BackupEngine engine;
  ASSERT_TRUE(engine.Open(catalogFolder, app::kRegistryRoot, hub.get(), false));
  engine.ApplyWelcomeChoice(1);
  ASSERT_TRUE(engine.IsUpdateMode());
  // No comes first: it must leave the engine able to adopt the same set when asked again.
  for (const int answer : {ui::IDNO, ui::IDYES}) {
    boxes.clear();
    const ui::MessageBoxHook previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      EXPECT_EQ(r.type & ui::MB_TYPEMASK, ui::MB_YESNO);
      return answer;
    });
    const int adopted = engine.AdoptSetForUpdate(0, nullptr);
    // Put back before the checks, as the hook refers to this round's answer and a failed ASSERT
    // would leave the test with it still set.
    ui::SetMessageBoxHook(previous);
    EXPECT_TRUE(Boxed(11466));
    if (answer == ui::IDNO) {
      EXPECT_EQ(adopted, -1);
      continue;
    }
    ASSERT_EQ(adopted, 0);
    const CDBBackupRec& set = engine.CurrentSet();
    // The adopted set is a unit still to be recorded: its number is 0, it counts as update 2, and
    // PreviousUnitId ties it to the set's existing unit.
    EXPECT_EQ(set.unitId, 0);
    EXPECT_EQ(UpdateNumber(set), 2);
    EXPECT_EQ(engine.PreviousUnitId(), engine.BackupList()[0].unitId);
    // The new unit gets a fresh folder name beside the lost one, not the old path.
    EXPECT_EQ(fs::path(set.location).parent_path(), sets);
    EXPECT_EQ(fs::path(set.location).filename().string().rfind("PicoraBK_", 0), 0u);
  }
  // The list has one entry, so index 5 is out of range, and that has its own answer, apart from
  // the -1 of a No.
  EXPECT_EQ(engine.AdoptSetForUpdate(5, nullptr), -2);
}

}  // namespace
