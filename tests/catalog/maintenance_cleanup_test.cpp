// The maintenance service's upkeep over real catalogs: the optimisation run with its steps,
// a reader that cancels at each of them, the orphan check in batches, the removal of
// orphans and folder contents, and the assets on photo discs.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "catalog/storage/tables/folder_root_table.h"
#include "maintenance_fixture.h"
#include "resources/strings.h"
#include "xbase/field.h"
#include "xbase/table.h"

using namespace catalog;
using namespace catalog::test;

namespace {

const std::string& Done() {
  static const std::string text = resources::LoadString(22512);
  return text;
}

std::string StepOf(const std::string& text) {
  const std::size_t comma = text.find(',');
  return comma == std::string::npos ? "" : text.substr(0, comma);
}

// A catalog of `count` assets appended straight into the table, every one but each fifth
// deleted when `withDeleted`; the live ones with captions, the first ten with thumbnails.
struct BulkCatalog : MaintenanceCatalog {
  std::map<std::int64_t, std::string> live;  // asset ID → name
  BulkCatalog(int count, bool withDeleted) {
    Root("/");
    const std::int64_t folder = FolderAt("/data/bulk");
    xbase::Table* t = AssetRows()->GetDataHandle();
    for (int i = 0; i < count; ++i) {
      EXPECT_EQ(t->AppendStart(), 0);
      t->Blank();
      t->GetField("NAME")->AssignString("IMG_" + std::to_string(10000 + i) + ".JPG");
      t->GetField("FOLDER_ID")->AssignDouble(double(folder));
      t->GetField("FILE_TP_ID")->AssignDouble(double(kUnknownFileType));
      t->GetField("CAPTION")->AssignMemo("A caption long enough to fill a memo block " +
                                         std::to_string(i) + std::string(200, '.'));
      EXPECT_EQ(t->Append(), 0);
      const std::int64_t id = AssetRows()->GetInt64("ASSET_ID");
      if (withDeleted && i % 5 != 0)
        EXPECT_EQ(t->Delete(), 0);
      else
        live[id] = "IMG_" + std::to_string(10000 + i) + ".JPG";
    }
    EXPECT_EQ(t->Flush(), 0);
    int thumbs = 0;
    for (const auto& [id, name] : live)
      if (thumbs++ < 10) Thumbnails(id);
  }
};

// Every live asset of the catalog in `folder` with its name and caption, read through a new
// connection; every table of the connection `open` still open.
void ExpectReadable(const std::string& folder, const std::map<std::int64_t, std::string>& live) {
  MaintenanceCatalog c(folder, kConnNormal);
  std::map<std::int64_t, std::string> names;
  c.AssetRows()->ForEachWhere("", [&] {
    if (c.AssetRows()->GetInt64("FILE_TP_ID") != CDBFolderTable::kFolderFileType)
      names[c.AssetRows()->GetInt64("ASSET_ID")] = c.AssetRows()->GetString("NAME");
    return true;
  });
  EXPECT_EQ(names, live);
  for (const auto& [id, name] : live) {
    CDBAssetRec rec;
    ASSERT_EQ(c.AssetRows()->GetRecord(id, asset_column::kName | asset_column::kCaption, nullptr,
                                       rec, true),
              kDbOk);
    EXPECT_EQ(rec.name, name);
    EXPECT_EQ(rec.caption.rfind("A caption", 0), 0u);
  }
  int thumbs = 0;
  for (const auto& [id, name] : live) thumbs += c.ThumbnailCount(id) > 0;
  EXPECT_EQ(thumbs, std::min<int>(10, int(live.size())));
}

void ExpectAllTablesOpen(const CDBCatalog& catalog) {
  for (int s = 0; s < int(TableSlot::kCount); ++s) {
    CDBTableBase* t = catalog.GetTable(TableSlot(s));
    if (t && s != int(TableSlot::kRelocation)) {
      EXPECT_TRUE(t->IsOpen()) << "slot " << s;
    }
  }
  for (const CDBThumbDefnRec& d : catalog.ThumbDefinitions())
    EXPECT_TRUE(catalog.GetThumbTable(d.id)->IsOpen()) << "thumbnails " << d.id;
}

std::uintmax_t AssetFileBytes(const std::string& folder) {
  std::uintmax_t n = 0;
  for (const char* ext : {".dbf", ".fpt", ".cdx"})
    n += std::filesystem::file_size(folder + "Asset" + ext);
  return n;
}

}  // namespace

TEST(CatalogMaintenanceOptimize, FlagsChooseTheStepsAndTheirTexts) {
  MaintenanceCatalog c;
  const std::string pack1 = "1," + TextWithName(22504, "Asset");
  const std::string reindex4 = "4," + TextWithName(22506, "Asset");
  const struct Case {
    std::int32_t flags;
    std::vector<std::string> mustHave, mustLack;
  } cases[] = {
      {0x3, {pack1, "1," + Done(), "4," + Done()}, {reindex4, "2," + Done()}},
      {0x1, {reindex4, "4," + Done()}, {pack1}},
      {0x0, {"4," + Done()}, {pack1, reindex4}},
      {0x7,
       {pack1, "1," + Done(), "2," + Done(), "3," + resources::LoadString(22749), "3," + Done(),
        "4," + Done()},
       {reindex4}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flags);
    QueryResultQueue queue(kQueueDataText);
    int rc = 0;
    const auto messages = RunReading(
        queue, [&](QueryResultQueue* q) { return c.Maintenance()->OptimizeDB(k.flags, q); }, rc);
    EXPECT_EQ(rc, kDbOk);
    std::vector<std::string> texts;
    for (const QueueMessage& m : messages) texts.push_back(m.text);
    for (const std::string& t : k.mustHave)
      EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    for (const std::string& t : k.mustLack)
      EXPECT_EQ(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
    // Steps only move forward, and the run ends once, done, on the last step's text.
    for (std::size_t i = 1; i < texts.size(); ++i)
      EXPECT_LE(StepOf(texts[i - 1]), StepOf(texts[i]));
    ASSERT_EQ(Finals(messages).size(), 1u);
    EXPECT_EQ(messages.back().status, kQueryStatusDone);
    EXPECT_EQ(messages.back().percent, 100);
    EXPECT_EQ(messages.back().text, "4," + Done());
  }
  EXPECT_EQ(c.Maintenance()->OptimizeDB(0x7, nullptr), kDbOk) << "no queue, no posts";
}

TEST(CatalogMaintenanceOptimize, PackingDropsDeletedRowsAndKeepsTheRest) {
  BulkCatalog c(2500, true);
  ASSERT_EQ(c.live.size(), 500u);
  const std::uintmax_t before = AssetFileBytes(c.folder);
  EXPECT_EQ(c.Maintenance()->OptimizeDB(0x7, nullptr), kDbOk);
  c.conn.Disconnect();
  const std::uintmax_t after = AssetFileBytes(c.folder);
  EXPECT_LT(after * 3, before) << "four rows in five went";
  ExpectReadable(c.folder, c.live);
}

TEST(CatalogMaintenanceOptimize, AReaderThatCancelsAtAnyStepLeavesAWorkingCatalog) {
  const struct Case {
    std::int32_t flags;
    const char* step;
  } cases[] = {{0x7, "1"}, {0x7, "2"}, {0x7, "3"}, {0x1, "4"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.step);
    BulkCatalog c(300, true);
    QueryResultQueue queue(kQueueDataText);
    int rc = 0;
    RunReading(
        queue, [&](QueryResultQueue* q) { return c.Maintenance()->OptimizeDB(k.flags, q); }, rc,
        TakeText, [&](const QueueMessage& m) { return StepOf(m.text) == k.step; });
    EXPECT_EQ(rc, kDbCancelled);
    ExpectAllTablesOpen(*c.Catalog());
    EXPECT_EQ(c.AssetRows()->SeekAsset(c.live.begin()->first), kDbOk);
    c.conn.Disconnect();
    ExpectReadable(c.folder, c.live);
  }
}

// ---------------------------------------------------------------- orphans

namespace {

// 120 assets under the local root "/" (two folder entries and 118 files), five files and a
// folder entry on a removable card, three files on a network share.
struct OrphanCatalog : MaintenanceCatalog {
  std::map<std::int64_t, std::string> local;  // asset ID → full path
  std::int64_t pics = 0;
  OrphanCatalog() {
    Root("/");
    pics = FolderAt("/data/pics");
    for (int i = 0; i < 118; ++i) {
      const std::string name = "IMG_" + std::to_string(1000 + i) + ".JPG";
      local[NewAsset(pics, name)] = "/data/pics/" + name;
    }
    local[Entry(pics)] = "/data/pics";
    CDBFolderRec data;
    data.id = pics;
    EXPECT_EQ(Folders()->ReadByID(data), kDbOk);
    local[Entry(data.parentId)] = "/data";
    for (const char* type : {kRootTypeRemovable, kRootTypeRemote}) {
      CDBFolderRootRec root;
      root.name = type == kRootTypeRemovable ? "/media/card" : "/net/share";
      root.rootType = type;
      std::int64_t top = 0;
      EXPECT_EQ(Table<CDBFolderRootTable>(TableSlot::kFolderRoot)
                    ->AddRecordWithRootFolder(Folders(), &root, &top),
                kDbOk);
      const std::int64_t dcim = Folder(top, "\\DCIM\\");
      for (int i = 0; i < 5; ++i) NewAsset(dcim, "CARD_" + std::to_string(i) + ".JPG");
    }
  }
  // The folder entry that stands for `folderId` in its parent.
  std::int64_t Entry(std::int64_t folderId) const {
    CDBFolderRec f;
    f.id = folderId;
    EXPECT_EQ(Folders()->ReadByID(f), kDbOk);
    std::int64_t id = 0;
    EXPECT_EQ(AssetRows()->FindByName(f.parentId, f.name, id), kDbOk);
    return id;
  }
};

// Takes the orphan maps a queue carries, keeping their entries.
struct OrphanBatches {
  std::map<std::int64_t, std::string> paths;
  std::map<std::int64_t, int> folders;
  TakeData Taker() {
    return [this](QueueMessage& m, void* data) {
      std::unique_ptr<OrphanAssetCheckMap> map(static_cast<OrphanAssetCheckMap*>(data));
      if (!map) return;
      m.entries = map->GetCount();
      for (auto* e = map->GetFirst(); e; e = map->GetNext()) {
        EXPECT_TRUE(paths.emplace(e->assetId, e->fullPath).second) << "an asset once";
        folders[e->assetId] = e->isFolder;
      }
    };
  }
};

}  // namespace

TEST(CatalogMaintenanceOrphans, TheCheckListsLocalAssetsInBatchesOfFifty) {
  OrphanCatalog c;
  QueryResultQueue queue(kQueueDataNotOwned, DeleteOrphanAssetCheckMap);
  OrphanBatches batches;
  int rc = 0;
  const auto messages = RunReading(
      queue,
      [&](QueryResultQueue* q) { return c.Maintenance()->GetOrphanAssetCheckRecMap(nullptr, q); },
      rc, batches.Taker());
  EXPECT_EQ(rc, kDbOk);
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].entries, 50);
  EXPECT_EQ(messages[0].status, 0);
  EXPECT_EQ(messages[0].percent, 50 * 100 / 120);
  EXPECT_EQ(messages[1].entries, 50);
  EXPECT_EQ(messages[1].status, 0);
  EXPECT_EQ(messages[2].entries, 20);
  EXPECT_EQ(messages[2].status, kQueryStatusDone);
  EXPECT_EQ(messages[2].percent, 100);
  EXPECT_EQ(batches.paths, c.local) << "neither the card nor the share";
  for (const auto& [id, path] : c.local)
    EXPECT_EQ(batches.folders[id], path.find(".JPG") == std::string::npos) << path;

  // The synchronous form fills the caller's map with the same entries.
  OrphanAssetCheckMap map;
  EXPECT_EQ(c.Maintenance()->GetOrphanAssetCheckRecMap(&map, nullptr), kDbOk);
  std::map<std::int64_t, std::string> paths;
  for (auto* e = map.GetFirst(); e; e = map.GetNext()) paths[e->assetId] = e->fullPath;
  EXPECT_EQ(paths, c.local);

  // A reader that stops after the first batch: the walk ends as cancelled. With four batches
  // to post, one is still to come when the reader closes: the queue holds only two.
  for (int i = 0; i < 40; ++i) c.NewAsset(c.pics, "MORE_" + std::to_string(i) + ".JPG");
  QueryResultQueue early(kQueueDataNotOwned, DeleteOrphanAssetCheckMap);
  OrphanBatches first;
  RunReading(
      early,
      [&](QueryResultQueue* q) { return c.Maintenance()->GetOrphanAssetCheckRecMap(nullptr, q); },
      rc, first.Taker(), [](const QueueMessage&) { return true; });
  EXPECT_EQ(rc, kDbCancelled);
}

TEST(CatalogMaintenanceOrphans, RemovalTakesFolderTreesAndIsDoneTwice) {
  OrphanCatalog c;
  const std::int64_t sub = c.FolderAt("/data/pics/sub"),
                     deeper = c.FolderAt("/data/pics/sub/deeper");
  const std::int64_t cat = c.Category("Trips");
  const std::int64_t inSub = c.NewAsset(sub, "a.jpg"), inDeeper = c.NewAsset(deeper, "b.jpg");
  c.Link(inSub, cat);
  c.Link(inDeeper, cat);
  c.Thumbnails(inDeeper);
  const std::int64_t subEntry = c.Entry(sub);
  // An entry whose folder row went another way stays.
  const std::int64_t gone = c.FolderAt("/data/gone");
  const std::int64_t goneEntry = c.Entry(gone);
  ASSERT_EQ(c.Folders()->DeleteTree(gone, true), kDbOk);
  const std::int64_t orphans[] = {c.local.begin()->first, std::next(c.local.begin())->first};
  const std::int64_t entries[] = {subEntry, goneEntry};

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    int rc = 0;
    const std::uint32_t mask = NotifiedMask(
        c.Catalog(), [&] { rc = c.Maintenance()->RemoveOrphans(entries, 2, orphans, 2); });
    EXPECT_EQ(rc, kDbOk);
    EXPECT_EQ(mask & kChangedOrphansRemoved, kChangedOrphansRemoved);
    for (std::int64_t id : {orphans[0], orphans[1], inSub, inDeeper, subEntry})
      EXPECT_FALSE(c.HasRow(id)) << id;
    EXPECT_TRUE(c.HasRow(goneEntry));
    EXPECT_EQ(c.Links(inSub) + c.Links(inDeeper), 0);
    EXPECT_EQ(c.ThumbnailCount(inDeeper), 0);
    CDBFolderRec f;
    f.id = deeper;
    EXPECT_EQ(c.Folders()->ReadByID(f), kDbNotFound);
  }
}

TEST(CatalogMaintenanceOrphans, FolderContentsGoButFoldersAndTheirEntriesStay) {
  OrphanCatalog c;
  const std::int64_t sub = c.FolderAt("/data/pics/sub"),
                     deeper = c.FolderAt("/data/pics/sub/deeper");
  const std::int64_t cat = c.Category("Trips");
  const std::int64_t a = c.NewAsset(sub, "a.jpg"), b = c.NewAsset(deeper, "b.jpg");
  c.Link(b, cat);
  c.Thumbnails(b);
  const std::int64_t entries[] = {c.Entry(sub)};
  const std::int64_t deeperEntry = c.Entry(deeper);

  int rc = 0;
  const std::uint32_t mask =
      NotifiedMask(c.Catalog(), [&] { rc = c.Maintenance()->RemoveFolderContents(entries, 1); });
  EXPECT_EQ(rc, kDbOk);
  EXPECT_EQ(mask & kChangedOrphansRemoved, kChangedOrphansRemoved);
  EXPECT_FALSE(c.HasRow(a));
  EXPECT_FALSE(c.HasRow(b));
  EXPECT_EQ(c.Links(b), 0);
  EXPECT_EQ(c.ThumbnailCount(b), 0);
  EXPECT_TRUE(c.HasRow(entries[0]));
  EXPECT_TRUE(c.HasRow(deeperEntry));
  CDBFolderRec f;
  f.id = deeper;
  EXPECT_EQ(c.Folders()->ReadByID(f), kDbOk);
  // The pictures beside the cleaned folder are untouched; a second run finds nothing to do.
  for (const auto& [id, path] : c.local) EXPECT_TRUE(c.HasRow(id)) << path;
  EXPECT_EQ(c.Maintenance()->RemoveFolderContents(entries, 1), kDbOk);
  EXPECT_EQ(c.Maintenance()->RemoveFolderContents(nullptr, 0), kDbOk);
}

TEST(CatalogMaintenanceOrphans, PhotoDiscAssetsAreThoseOnPhotoDiscRoots) {
  OrphanCatalog c;
  CDBFolderRootRec disc;
  disc.name = "/media/photodisc";
  disc.rootType = "photodisc";
  std::int64_t top = 0;
  ASSERT_EQ(c.Table<CDBFolderRootTable>(TableSlot::kFolderRoot)
                ->AddRecordWithRootFolder(c.Folders(), &disc, &top),
            kDbOk);
  const std::int64_t roll = c.Folder(top, "\\ROLL1\\");
  std::map<std::int64_t, std::int64_t> want;
  for (std::int64_t folder : {top, roll})
    for (int i = 0; i < 3; ++i) {
      const std::int64_t id =
          c.NewAsset(folder, "PD_" + std::to_string(folder) + "_" + std::to_string(i));
      want[id] = id;
    }
  const std::int64_t rollEntry = c.Entry(roll);
  want[rollEntry] = rollEntry;
  std::map<std::int64_t, std::int64_t> got;
  EXPECT_EQ(c.Maintenance()->GetPhotoDiscAssetIDs(&got), kDbOk);
  EXPECT_EQ(got, want);
}
