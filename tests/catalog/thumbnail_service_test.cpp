// The thumbnail service on real catalogs with JPEG thumbnails: reads and writes by asset and
// by folder, the batch read of a file-list page, the folder tests and deletes, the counts,
// definitions that cannot be changed or that do not exist, and two processes writing the
// same thumbnails at once.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "service_fixture.h"
#include "thumbnail_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

constexpr std::int64_t kLarge = 1;  // the two definitions of a new catalog
constexpr std::int64_t kSmall = 2;
constexpr std::int64_t kNoDefinition = 77;

CDBThumbnailInterface* Thumbs(const ServiceCatalog& c) {
  return c.conn.GetThumbnailInterface();
}

// The name of a sub-folder's entry in its parent.
std::int64_t EntryOf(const ServiceCatalog& c, std::int64_t parent, const std::string& name) {
  std::int64_t id = 0;
  EXPECT_EQ(c.AssetRows()->FindByName(parent, name, id), kDbOk) << name;
  return id;
}

void Store(const ServiceCatalog& c, std::int64_t defn, std::int64_t asset,
           const std::string& bytes) {
  CDBThumbnailRec rec = ThumbnailOf(defn, asset, bytes, 160, 120);
  EXPECT_EQ(Thumbs(c)->SetThumbnailInfo(&rec), kDbOk) << asset;
}

std::string StoredBytes(const ServiceCatalog& c, std::int64_t defn, std::int64_t asset) {
  CDBThumbnailRec rec;
  const int rc = Thumbs(c)->GetThumbnailInfo(defn, asset, &rec);
  return rc == kDbOk ? rec.GetData() : "rc " + std::to_string(rc);
}

int LiveRows(const ServiceCatalog& c) {
  std::int32_t n = -1;
  EXPECT_EQ(Thumbs(c)->GetThumbnailCount(&n, false), kDbOk);
  return n;
}

}  // namespace

TEST(ThumbnailService, JpegsComeBackByteForByteByAssetAndByFolder) {
  ServiceCatalog c;
  const std::int64_t root = c.Root();
  const std::int64_t asset = c.NewAsset(root, "beach.jpg");
  const std::string large = MakeJpeg(160, 120, 1), small = MakeJpeg(80, 60, 2);
  ASSERT_FALSE(large.empty());
  CDBThumbnailRec rec = ThumbnailOf(kLarge, asset, large, 160, 120);
  ASSERT_EQ(Thumbs(c)->AddThumbnail(&rec), kDbOk);
  EXPECT_GT(rec.id, 0);
  CDBThumbnailRec second = ThumbnailOf(kSmall, asset, small, 80, 60);
  ASSERT_EQ(Thumbs(c)->AddThumbnail(&second), kDbOk);

  CDBThumbnailRec byAsset, byFolder;
  ASSERT_EQ(Thumbs(c)->GetThumbnailInfo(kLarge, asset, &byAsset), kDbOk);
  ASSERT_EQ(Thumbs(c)->GetThumbnailInfo(kSmall, root, std::string("beach.jpg"), &byFolder), kDbOk);
  EXPECT_EQ(byAsset.GetData(), large);
  EXPECT_EQ(IdentifySize(byAsset.GetData()), "160x120");
  EXPECT_EQ(byFolder.GetData(), small);
  EXPECT_EQ(IdentifySize(byFolder.GetData()), "80x60");
  EXPECT_EQ(byAsset.thumbDefnId, kLarge);
  EXPECT_EQ(byAsset.id, rec.id);

  CDBThumbnailRec none;
  EXPECT_EQ(Thumbs(c)->GetThumbnailInfo(kLarge, asset + 100, &none), kDbNotFound);
  EXPECT_EQ(Thumbs(c)->GetThumbnailInfo(kLarge, root, std::string("none.jpg"), &none), kDbNotFound);
  EXPECT_EQ(Thumbs(c)->GetThumbnailInfo(kLarge, asset, nullptr), kDbInvalidArg);
  std::int32_t exists = -1;
  EXPECT_EQ(Thumbs(c)->DoesThumbnailExist(kLarge, asset, &exists), kDbOk);
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(Thumbs(c)->DoesThumbnailExist(kLarge, asset + 100, &exists), kDbOk);
  EXPECT_EQ(exists, 0);
}

TEST(ThumbnailService, AddSetAndEditFollowTheOneRowPerAssetRule) {
  ServiceCatalog c;
  const std::int64_t asset = c.NewAsset(c.Root(), "a.jpg");
  const std::string first = MakeJpeg(160, 120, 3), second = MakeJpeg(160, 120, 4);
  ASSERT_NE(first, second);
  CDBThumbnailRec rec = ThumbnailOf(kLarge, asset, first, 160, 120);
  ASSERT_EQ(Thumbs(c)->AddThumbnail(&rec), kDbOk);
  CDBThumbnailRec again = ThumbnailOf(kLarge, asset, second, 160, 120);
  EXPECT_EQ(Thumbs(c)->AddThumbnail(&again), kDbExists);
  EXPECT_EQ(StoredBytes(c, kLarge, asset), first);

  // Set rewrites, however often, and keeps one row.
  for (const std::string* bytes : {&second, &first, &second}) {
    CDBThumbnailRec set = ThumbnailOf(kLarge, asset, *bytes, 160, 120);
    EXPECT_EQ(Thumbs(c)->SetThumbnailInfo(&set), kDbOk);
    EXPECT_EQ(set.id, rec.id);
    EXPECT_EQ(StoredBytes(c, kLarge, asset), *bytes);
  }
  EXPECT_EQ(LiveRows(c), 1);

  // An edit with a record read before another writer changed the row is refused.
  CDBThumbnailRec read;
  ASSERT_EQ(Thumbs(c)->GetThumbnailInfo(kLarge, asset, &read), kDbOk);
  CDBThumbnailRec stale = read;
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a time stamp of its own
  read.SetData(first.data(), std::uint32_t(first.size()));
  ASSERT_EQ(Thumbs(c)->EditThumbnail(&read), kDbOk);
  stale.SetData("x", 1);
  EXPECT_EQ(Thumbs(c)->EditThumbnail(&stale), kDbChanged);
  EXPECT_EQ(StoredBytes(c, kLarge, asset), first);

  EXPECT_EQ(Thumbs(c)->DeleteThumbnail(kLarge, rec.id), kDbOk);
  EXPECT_EQ(Thumbs(c)->DeleteThumbnail(kLarge, rec.id), kDbNotFound);
  EXPECT_EQ(StoredBytes(c, kLarge, asset), "rc 1017");
}

TEST(ThumbnailService, ARecordWithAnotherAssetsThumbnailIdNeverRewritesThatRow) {
  ServiceCatalog c;
  const std::int64_t root = c.Root();
  const std::int64_t a = c.NewAsset(root, "a.jpg"), b = c.NewAsset(root, "b.jpg");
  const std::string bytesA = MakeJpeg(160, 120, 5), bytesB = MakeJpeg(160, 120, 6),
                    fresh = MakeJpeg(160, 120, 7);
  Store(c, kLarge, a, bytesA);
  Store(c, kSmall, b, bytesB);  // b's row in the small table has the ID a's has in the large
  Store(c, kLarge, b, bytesB);
  CDBThumbnailRec ofA, ofBSmall;
  ASSERT_EQ(Thumbs(c)->GetThumbnailInfo(kLarge, a, &ofA), kDbOk);
  ASSERT_EQ(Thumbs(c)->GetThumbnailInfo(kSmall, b, &ofBSmall), kDbOk);
  ASSERT_EQ(ofBSmall.id, ofA.id);

  // b's record carried over from the small table into the large one.
  CDBThumbnailRec carried = ofBSmall;
  carried.thumbDefnId = kLarge;
  carried.SetData(fresh.data(), std::uint32_t(fresh.size()));
  ASSERT_EQ(Thumbs(c)->SetThumbnailInfo(&carried), kDbOk);
  CDBThumbnailRec after;
  ASSERT_EQ(Thumbs(c)->GetThumbnailInfo(kLarge, a, &after), kDbOk);
  EXPECT_EQ(after.GetData(), bytesA);
  EXPECT_EQ(after.ts, ofA.ts);
  EXPECT_EQ(StoredBytes(c, kLarge, b), fresh);
  EXPECT_EQ(LiveRows(c), 3);
}

TEST(ThumbnailService, BatchFillsEveryRecordAndEmptiesTheMisses) {
  ServiceCatalog c;
  const std::int64_t root = c.Root();
  const std::int64_t a = c.NewAsset(root, "a.jpg"), b = c.NewAsset(root, "b.jpg");
  const std::string bytesA = MakeJpeg(160, 120, 8);
  Store(c, kLarge, a, bytesA);

  std::vector<CDBThumbnailRec> page(3);
  page[0].assetId = a;
  page[1].assetId = b;  // no thumbnail
  page[1].width = 99;
  page[1].SetData("old", 3);
  page[2].assetId = a;
  ASSERT_EQ(Thumbs(c)->GetThumbnailBatch(kLarge, page.data(), 3), kDbOk);
  EXPECT_EQ(page[0].GetData(), bytesA);
  EXPECT_EQ(page[2].GetData(), bytesA);
  EXPECT_EQ(page[1].assetId, 0);  // the empty record
  EXPECT_EQ(page[1].width, 0);
  EXPECT_EQ(page[1].GetSize(), 0);

  // A count of 0 touches nothing; a negative one is refused.
  CDBThumbnailRec untouched;
  untouched.assetId = a;
  EXPECT_EQ(Thumbs(c)->GetThumbnailBatch(kLarge, &untouched, 0), kDbOk);
  EXPECT_EQ(untouched.GetSize(), 0);
  EXPECT_EQ(Thumbs(c)->GetThumbnailBatch(kLarge, &untouched, -1), kDbInvalidArg);
  EXPECT_EQ(Thumbs(c)->GetThumbnailBatch(kLarge, nullptr, 2), kDbInvalidArg);
  EXPECT_EQ(untouched.GetSize(), 0);

  // More records than 16 bits count: every one is served.
  Store(c, kSmall, a, "tiny");
  std::vector<CDBThumbnailRec> many(70000);
  for (auto& r : many) r.assetId = a;
  ASSERT_EQ(Thumbs(c)->GetThumbnailBatch(kSmall, many.data(), std::int32_t(many.size())), kDbOk);
  EXPECT_EQ(many.front().GetData(), "tiny");
  EXPECT_EQ(many[65536].GetData(), "tiny");
  EXPECT_EQ(many.back().GetData(), "tiny");
}

TEST(ThumbnailService, FolderTestsSkipFolderEntriesAndFolderDeletesReachThem) {
  ServiceCatalog c;
  const std::int64_t root = c.Root();
  const std::int64_t sub = c.Folder(root, "\\sub\\");
  const std::int64_t inner = c.Folder(root, "\\sub\\inner\\");
  const std::int64_t subEntry = EntryOf(c, root, "sub");
  const std::int64_t innerEntry = EntryOf(c, sub, "inner");
  const std::int64_t photo = c.NewAsset(inner, "p.jpg");
  const std::string bytes = MakeJpeg(160, 120, 9);
  Store(c, kLarge, subEntry, bytes);
  Store(c, kSmall, innerEntry, bytes);

  struct Case {
    const char* name;
    std::int64_t folder;
    bool withSubfolders;
    std::int32_t expected;
  } before[] = {
      {"root: only a folder entry with a thumbnail", root, false, 0},
      {"sub: only a folder entry with a thumbnail", sub, false, 0},
      {"root and below: the photo has none yet", root, true, 0},
  };
  for (const Case& k : before) {
    SCOPED_TRACE(k.name);
    std::int32_t flag = -1;
    EXPECT_EQ(Thumbs(c)->DoAnyThumbnailsExistInFolder(k.folder, k.withSubfolders, &flag), kDbOk);
    EXPECT_EQ(flag, k.expected);
  }
  Store(c, kSmall, photo, bytes);
  const Case after[] = {
      {"inner holds the photo", inner, false, 1},
      {"root and below reach it", root, true, 1},
      {"sub alone does not", sub, false, 0},
  };
  for (const Case& k : after) {
    SCOPED_TRACE(k.name);
    std::int32_t flag = -1;
    EXPECT_EQ(Thumbs(c)->DoAnyThumbnailsExistInFolder(k.folder, k.withSubfolders, &flag), kDbOk);
    EXPECT_EQ(flag, k.expected);
  }
  EXPECT_EQ(Thumbs(c)->DoAnyThumbnailsExistInFolder(root, true, nullptr), kDbInvalidArg);

  // Deleting sub's own thumbnails takes its folder entry's (of inner), not the photo's.
  EXPECT_EQ(Thumbs(c)->DeleteThumbnailsInFolder(sub, false), kDbOk);
  EXPECT_EQ(c.ThumbnailCount(innerEntry), 0);
  EXPECT_EQ(c.ThumbnailCount(photo), 1);
  EXPECT_EQ(c.ThumbnailCount(subEntry), 1);
  EXPECT_EQ(Thumbs(c)->DeleteThumbnailsInFolder(root, true), kDbOk);
  EXPECT_EQ(LiveRows(c), 0);
}

TEST(ThumbnailService, CountsWithAndWithoutDeletedRows) {
  ServiceCatalog c;
  const std::int64_t root = c.Root();
  std::vector<std::int64_t> assets;
  for (int i = 0; i < 4; ++i) assets.push_back(c.NewAsset(root, "a" + std::to_string(i) + ".jpg"));
  for (std::int64_t a : assets) Store(c, kLarge, a, "large");
  Store(c, kSmall, assets[0], "small");
  CDBThumbnailRec gone;
  ASSERT_EQ(Thumbs(c)->GetThumbnailInfo(kLarge, assets[1], &gone), kDbOk);
  ASSERT_EQ(Thumbs(c)->DeleteThumbnail(kLarge, gone.id), kDbOk);
  std::int32_t all = 0, live = 0;
  EXPECT_EQ(Thumbs(c)->GetThumbnailCount(&all, true), kDbOk);
  EXPECT_EQ(Thumbs(c)->GetThumbnailCount(&live, false), kDbOk);
  EXPECT_EQ(all, 5);
  EXPECT_EQ(live, 4);
}

TEST(ThumbnailService, DefinitionsCannotChangeOnAnyConnection) {
  for (const int type : {kConnNormal, kConnReadOnly, kConnExclusive}) {
    SCOPED_TRACE(type);
    ServiceCatalog c(NewCatalog("defn"), type);
    CDBThumbDefnRec defn;
    defn.width = defn.height = 320;
    CDBThumbnailRec rec;
    EXPECT_EQ(Thumbs(c)->AddThumbDefn(&defn), kDbNotSupported);
    EXPECT_EQ(Thumbs(c)->EditThumbDefn(&defn), kDbNotSupported);
    EXPECT_EQ(Thumbs(c)->DeleteThumbDefn(kLarge), kDbNotSupported);
    EXPECT_EQ(Thumbs(c)->GetThumbnailInfo(std::int64_t(1), &rec), kDbNotSupported);
    foundation::CollectionClass<CDBThumbDefnRec> list;
    EXPECT_EQ(Thumbs(c)->GetThumbDefnList(&list), kDbOk);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(Thumbs(c)->GetThumbDefnList(nullptr), kDbInvalidArg);
  }
}

TEST(ThumbnailService, AnUnknownDefinitionAnswers1024FromEveryOperation) {
  ServiceCatalog c;
  const std::int64_t asset = c.NewAsset(c.Root(), "a.jpg");
  const std::int64_t root = c.Root("/other");
  CDBThumbnailRec rec = ThumbnailOf(kNoDefinition, asset, "bytes", 1, 1);
  std::int32_t flag = 0;
  const std::pair<const char*, std::function<int()>> ops[] = {
      {"info by asset", [&] { return Thumbs(c)->GetThumbnailInfo(kNoDefinition, asset, &rec); }},
      {"info by folder",
       [&] { return Thumbs(c)->GetThumbnailInfo(kNoDefinition, root, std::string("a"), &rec); }},
      {"batch", [&] { return Thumbs(c)->GetThumbnailBatch(kNoDefinition, &rec, 1); }},
      {"add", [&] { return Thumbs(c)->AddThumbnail(&rec); }},
      {"edit", [&] { return Thumbs(c)->EditThumbnail(&rec); }},
      {"set", [&] { return Thumbs(c)->SetThumbnailInfo(&rec); }},
      {"add direct", [&] { return Thumbs(c)->AddThumbnailDirect(&rec); }},
      {"delete", [&] { return Thumbs(c)->DeleteThumbnail(kNoDefinition, 1); }},
      {"exists", [&] { return Thumbs(c)->DoesThumbnailExist(kNoDefinition, asset, &flag); }},
  };
  for (const auto& [name, op] : ops) {
    SCOPED_TRACE(name);
    rec.thumbDefnId = kNoDefinition;
    EXPECT_EQ(op(), kDbNoTable);
  }
  EXPECT_EQ(LiveRows(c), 0);
}

TEST(ThumbnailService, EveryWriteOnAReadOnlyConnectionAnswers1060AndWritesNothing) {
  const std::string folder = NewCatalog("ro");
  std::int64_t root = 0, asset = 0;
  CDBThumbnailRec stored;
  {
    ServiceCatalog c(folder);
    root = c.Root();
    asset = c.NewAsset(root, "a.jpg");
    Store(c, kLarge, asset, MakeJpeg(160, 120, 10));
    ASSERT_EQ(Thumbs(c)->GetThumbnailInfo(kLarge, asset, &stored), kDbOk);
  }
  const auto before = CatalogBytes(folder);
  {
    ServiceCatalog c(folder, kConnReadOnly);
    CDBThumbnailRec rec = stored;
    EXPECT_EQ(Thumbs(c)->AddThumbnail(&rec), kDbReadOnly);
    EXPECT_EQ(Thumbs(c)->EditThumbnail(&rec), kDbReadOnly);
    EXPECT_EQ(Thumbs(c)->SetThumbnailInfo(&rec), kDbReadOnly);
    EXPECT_EQ(Thumbs(c)->AddThumbnailDirect(&rec), kDbReadOnly);
    EXPECT_EQ(Thumbs(c)->DeleteThumbnail(kLarge, stored.id), kDbReadOnly);
    EXPECT_EQ(Thumbs(c)->DeleteThumbnailsInFolder(root, true), kDbReadOnly);
    EXPECT_EQ(StoredBytes(c, kLarge, asset), stored.GetData());
  }
  EXPECT_EQ(CatalogBytes(folder), before);
}

TEST(ThumbnailService, TwoProcessesSettingTheSameThumbnailsLeaveOneRowEach) {
  const std::string folder = NewCatalog("two");
  std::vector<std::int64_t> assets;
  {
    ServiceCatalog c(folder);
    const std::int64_t root = c.Root();
    for (int i = 0; i < 500; ++i) assets.push_back(c.NewAsset(root, "p" + std::to_string(i)));
  }
  auto writer = [&](const char* bytes) {
    return [&assets, &folder, bytes] {
      CDBConnection conn;
      if (conn.Connect(folder, kConnNormal) != kDbOk) return 1;
      for (std::int64_t a : assets)
        for (std::int64_t defn : {kLarge, kSmall}) {
          CDBThumbnailRec rec = ThumbnailOf(defn, a, bytes, 1, 1);
          if (conn.GetThumbnailInterface()->SetThumbnailInfo(&rec) != kDbOk) return 2;
        }
      return 0;
    };
  };
  const pid_t p1 = SpawnChild(writer("first"));
  const pid_t p2 = SpawnChild(writer("second"));
  EXPECT_EQ(WaitChild(p1), 0);
  EXPECT_EQ(WaitChild(p2), 0);
  ServiceCatalog c(folder);
  EXPECT_EQ(LiveRows(c), 1000);
  for (std::int64_t a : {assets.front(), assets.back()}) {
    const std::string got = StoredBytes(c, kSmall, a);
    EXPECT_TRUE(got == "first" || got == "second") << got;
  }
}

TEST(ThumbnailService, ARowAnotherProcessHoldsIsWaitedForNotRefused) {
  // The other process keeps the row locked past the engine's few tries of a record lock
  // (three in 200 ms), well within the name lock's time limit.
  const std::string folder = NewCatalog("heldrow");
  std::int64_t asset = 0;
  {
    ServiceCatalog c(folder);
    asset = c.NewAsset(c.Root(), "held.jpg");
    Store(c, kSmall, asset, "first");
  }
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = SpawnChild([&] {
    CDBConnectionCore other(nullptr);
    if (other.Connect(folder, kConnNormal, false) != kDbOk) return 1;
    CDBThumbTable* t = other.GetCatalog()->GetThumbTable(kSmall);
    CDBThumbnailRec row;
    if (!t || t->GetByAssetID(asset, row) != kDbOk) return 2;  // on the asset's row
    if (t->LockRecord(t->GetDataHandle()->RecNo()) != kDbOk) return 3;
    (void)!write(ready[1], "r", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    return 0;  // the lock goes with the process
  });
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ServiceCatalog c(folder);
  CDBThumbnailRec rec = ThumbnailOf(kSmall, asset, "second", 160, 120);
  EXPECT_EQ(Thumbs(c)->SetThumbnailInfo(&rec), kDbOk);
  EXPECT_EQ(WaitChild(holder), 0);
  EXPECT_EQ(StoredBytes(c, kSmall, asset), "second");
  EXPECT_EQ(LiveRows(c), 1);
  close(ready[0]);
  close(ready[1]);
}
