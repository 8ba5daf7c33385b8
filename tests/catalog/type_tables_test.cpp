// File types, asset types and their join: masks, imports by extension, pairs and the
// initial records of a new catalog.
#include "catalog/storage/tables/type_tables.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "catalog_fixture.h"
#include "resources/strings.h"
#include "xbase/table.h"

using namespace catalog;
using namespace catalog::test;

namespace {

struct Connected {
  std::string folder;
  CDBConnectionCore core{nullptr};
  explicit Connected(std::string f = NewCatalog("types")) : folder(std::move(f)) {
    EXPECT_EQ(core.Connect(folder, kConnNormal, false), kDbOk);
  }
  CDBFileTypeTable* FileTypes() {
    return static_cast<CDBFileTypeTable*>(core.GetCatalog()->GetTable(TableSlot::kFileType));
  }
  CDBAssetTypeTable* AssetTypes() {
    return static_cast<CDBAssetTypeTable*>(core.GetCatalog()->GetTable(TableSlot::kAssetType));
  }
  CDBJoinAssetTypeFileTypeTable* Join() {
    return static_cast<CDBJoinAssetTypeFileTypeTable*>(
        core.GetCatalog()->GetTable(TableSlot::kJoinAssetTypeFileType));
  }
  std::int64_t AddFileType(const std::string& name, const std::string& exts) {
    CDBFileTypeRec r;
    r.name = name;
    r.extensions = exts;
    EXPECT_EQ(FileTypes()->AddRecord(r), kDbOk);
    return r.id;
  }
  std::int64_t AddAssetType(const std::string& name, const std::string& descr = "") {
    CDBAssetTypeRec r;
    r.name = name;
    r.description = descr;
    EXPECT_EQ(AssetTypes()->AddRecord(r), kDbOk);
    return r.id;
  }
};

// Positions the table on the live row of `id`.
void Position(CDBTableBase* t, std::int64_t id) {
  bool found = false;
  ASSERT_EQ(t->FindByID(id, found, true), kDbOk);
  ASSERT_TRUE(found);
}

}  // namespace

TEST(CatalogTypes, NewCatalogHoldsTheInitialTypes) {
  Connected c;
  foundation::CollectionClass<CDBAssetTypeRec> assets;
  ASSERT_EQ(c.AssetTypes()->GetList(assets), kDbOk);
  ASSERT_EQ(assets.GetCount(), 1);
  const CDBAssetTypeRec* folder = assets.GetFirst();
  EXPECT_EQ(folder->name, resources::LoadString(22621));
  EXPECT_EQ(folder->description, resources::LoadString(22622));

  foundation::CollectionClass<CDBFileTypeRec> files;
  ASSERT_EQ(c.FileTypes()->GetRecordList("", files), kDbOk);
  ASSERT_EQ(files.GetCount(), 2);
  const CDBFileTypeRec* first = files.GetFirst();
  EXPECT_EQ(first->name, resources::LoadString(22500));
  EXPECT_EQ(files.GetNext()->name, resources::LoadString(22502));

  foundation::CollectionClass<CDBFileTypeRec> joined;
  ASSERT_EQ(c.Join()->ListFileTypesOfAssetType(folder->id, joined), kDbOk);
  ASSERT_EQ(joined.GetCount(), 1);
  EXPECT_EQ(joined.GetFirst()->id, first->id);
}

TEST(CatalogTypes, MaskKeepsTypesWhoseListHoldsIt) {
  Connected c;
  c.FileTypes()->DeleteAllRecords();
  const std::int64_t jpeg = c.AddFileType("JPEG", "jpg,JPEG,jpe");
  const std::int64_t tiff = c.AddFileType("TIFF", "tif,tiff");
  const std::int64_t none = c.AddFileType("None", "");
  const std::int64_t utf = c.AddFileType("Wide", "r\xC3\xA9s,x");
  (void)none;
  const struct {
    const char* mask;
    std::vector<std::int64_t> ids;
  } cases[] = {
      {"", {jpeg, tiff, none, utf}},
      {"jpe", {jpeg}},
      {"*jpe", {jpeg}},
      {"jpe*", {jpeg}},
      {"*tif*", {tiff}},
      {"t[h-j]f", {tiff}},
      {"t[!i]f", {}},
      {"PG", {jpeg}},
      {"r?s", {utf}},
      {"\xC3\xA9", {utf}},
      {"zzz", {}},
      {"?", {jpeg, tiff, utf}},
  };
  for (const auto& cs : cases) {
    foundation::CollectionClass<CDBFileTypeRec> out;
    ASSERT_EQ(c.FileTypes()->GetRecordList(cs.mask, out), kDbOk) << cs.mask;
    std::vector<std::int64_t> ids;
    for (auto* r = out.GetFirst(); r; r = out.GetNext()) ids.push_back(r->id);
    EXPECT_EQ(ids, cs.ids) << cs.mask;
  }
}

TEST(CatalogTypes, NamesWithQuotesAreFoundExactly) {
  Connected c;
  const char* names[] = {"say \"hi\"", "it's", ".OR.", "\") .OR. .T. .OR. (\"", "a' .OR. 'b"};
  for (const char* n : names) c.AddFileType(n, "x");
  for (const char* n : names) {
    CDBFileTypeRec r;
    ASSERT_EQ(c.FileTypes()->FindByName(n, r), kDbOk) << n;
    EXPECT_EQ(r.name, n);
  }
  CDBFileTypeRec r;
  EXPECT_EQ(c.FileTypes()->FindByName("IT'S", r), kDbOk);
  EXPECT_EQ(c.FileTypes()->FindByName("\") .OR. .T. .OR. (\"x", r), kDbNotFound);
  EXPECT_EQ(c.FileTypes()->FindByName("it", r), kDbNotFound);
}

TEST(CatalogTypes, EditChecksTheStampAndTheRow) {
  Connected c;
  CDBFileTypeRec r;
  r.name = "PNG";
  r.extensions = "png";
  ASSERT_EQ(c.FileTypes()->AddRecord(r), kDbOk);
  CDBFileTypeRec stale = r;
  // The stamps have milliseconds: the edit must fall in a later one.
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  r.extensions = "png,apng";
  ASSERT_EQ(c.FileTypes()->EditRecord(r), kDbOk);
  // A second writer with the stamp read before the first write is refused.
  stale.name = "Other";
  EXPECT_EQ(c.FileTypes()->EditRecord(stale), kDbChanged);
  CDBFileTypeRec back;
  ASSERT_EQ(c.FileTypes()->FindByName("png", back), kDbOk);
  EXPECT_EQ(back.extensions, "png,apng");
  CDBFileTypeRec missing;
  missing.id = 999;
  EXPECT_EQ(c.FileTypes()->EditRecord(missing), kDbNotFound);
}

TEST(CatalogTypes, PairsAreCheckedAndListed) {
  Connected c;
  const std::int64_t photo = c.AddAssetType("Photo");
  const std::int64_t video = c.AddAssetType("Video");
  const std::int64_t jpeg = c.AddFileType("JPEG", "jpg");
  const std::int64_t mov = c.AddFileType("MOV", "mov");
  std::int64_t id = 0;
  ASSERT_EQ(c.Join()->AddRecord(jpeg, photo, id), kDbOk);
  EXPECT_GT(id, 0);
  EXPECT_EQ(c.Join()->AddRecord(jpeg, photo, id), kDbExists);
  EXPECT_EQ(c.Join()->AddRecord(jpeg, 9999, id), kDbNoReference);
  EXPECT_EQ(c.Join()->AddRecord(9999, photo, id), kDbNoReference);
  ASSERT_EQ(c.Join()->AddRecord(mov, video, id), kDbOk);
  ASSERT_EQ(c.Join()->AddRecord(mov, photo, id), kDbOk);

  const struct {
    std::int64_t fileType;
    std::vector<std::int64_t> assetTypes;
    bool found;
  } any[] = {{jpeg, {video}, false},
             {jpeg, {video, photo}, true},
             {mov, {video}, true},
             {mov, {}, false},
             {12345, {photo}, false}};
  for (const auto& a : any) {
    bool found = false;
    ASSERT_EQ(
        c.Join()->HasAnyAssetType(a.fileType, a.assetTypes.data(), int(a.assetTypes.size()), found),
        kDbOk);
    EXPECT_EQ(found, a.found);
    // The flag is only ever set.
    bool set = true;
    ASSERT_EQ(
        c.Join()->HasAnyAssetType(a.fileType, a.assetTypes.data(), int(a.assetTypes.size()), set),
        kDbOk);
    EXPECT_TRUE(set);
  }
  CDBIDVector rows;
  ASSERT_EQ(c.Join()->ListByAssetType(photo, rows), kDbOk);
  EXPECT_EQ(rows.GetCount(), 2);
  foundation::CollectionClass<CDBFileTypeRec> ofPhoto;
  ASSERT_EQ(c.Join()->ListFileTypesOfAssetType(photo, ofPhoto), kDbOk);
  EXPECT_EQ(ofPhoto.GetCount(), 2);
  EXPECT_TRUE(ofPhoto.Lookup(jpeg) && ofPhoto.Lookup(mov));
}

TEST(CatalogTypes, ImportMatchesBySharedExtensionThenByName) {
  Connected here;
  const std::int64_t jpegHere = here.AddFileType("JPEG", "jpg,jpeg");
  here.AddFileType("Also jpeg", "jpe,jpg");
  const std::int64_t blankHere = here.AddFileType("Plain \"one\"", "");
  Connected there;
  const std::int64_t renamed = there.AddFileType("Joint Photo", "JFIF,JPE");
  const std::int64_t fresh = there.AddFileType("HEIC", "heic");
  const std::int64_t blank = there.AddFileType("Plain \"one\"", "");
  const std::int64_t injected = there.AddFileType("\") .OR. .T. .OR. (\"", "");

  const struct {
    std::int64_t source;
    std::int64_t match;  // -1: the ID of the first live "Also jpeg" row
  } cases[] = {{renamed, -1}, {fresh, 0}, {blank, blankHere}, {injected, 0}};
  CDBFileTypeRec also;
  ASSERT_EQ(here.FileTypes()->FindByName("Also jpeg", also), kDbOk);
  for (const auto& cs : cases) {
    Position(there.FileTypes(), cs.source);
    std::int64_t matched = -5;
    ASSERT_EQ(here.FileTypes()->ImportMatch(there.FileTypes(), matched), kDbOk);
    EXPECT_EQ(matched, cs.match == -1 ? also.id : cs.match) << cs.source;
  }
  // A new type is added as a copy with its own ID.
  Position(there.FileTypes(), fresh);
  std::int64_t added = 0;
  ASSERT_EQ(here.FileTypes()->ImportAdd(there.FileTypes(), added), kDbOk);
  CDBFileTypeRec back;
  ASSERT_EQ(here.FileTypes()->FindByName("HEIC", back), kDbOk);
  EXPECT_EQ(back.id, added);
  EXPECT_NE(added, jpegHere);
  EXPECT_EQ(back.extensions, "heic");
}

TEST(CatalogTypes, AssetTypeAndJoinImportHooks) {
  Connected here;
  const std::int64_t photoHere = here.AddAssetType("Photo", "old");
  const std::int64_t jpegHere = here.AddFileType("JPEG", "jpg");
  Connected there;
  const std::int64_t photo = there.AddAssetType("Photo", "new text");
  const std::int64_t quoted = there.AddAssetType("a\" .OR. \"b", "q");
  const std::int64_t jpeg = there.AddFileType("JPEG", "jpg");
  std::int64_t joinThere = 0;
  ASSERT_EQ(there.Join()->AddRecord(jpeg, photo, joinThere), kDbOk);

  std::int64_t matched = 0;
  Position(there.AssetTypes(), photo);
  ASSERT_EQ(here.AssetTypes()->ImportMatch(there.AssetTypes(), matched), kDbOk);
  EXPECT_EQ(matched, photoHere);
  ASSERT_EQ(here.AssetTypes()->ImportUpdate(there.AssetTypes(), matched), kDbOk);
  foundation::CollectionClass<CDBAssetTypeRec> list;
  ASSERT_EQ(here.AssetTypes()->GetList(list), kDbOk);
  EXPECT_EQ(list.Lookup(photoHere)->description, "new text");
  Position(there.AssetTypes(), quoted);
  ASSERT_EQ(here.AssetTypes()->ImportMatch(there.AssetTypes(), matched), kDbOk);
  EXPECT_EQ(matched, 0);

  // The join row's pair is translated through the types' remaps.
  here.AssetTypes()->SetRemappedID(photo, photoHere);
  here.FileTypes()->SetRemappedID(jpeg, jpegHere);
  Position(there.Join(), joinThere);
  ASSERT_EQ(here.Join()->ImportMatch(there.Join(), matched), kDbOk);
  EXPECT_EQ(matched, 0);
  std::int64_t added = 0;
  ASSERT_EQ(here.Join()->ImportAdd(there.Join(), added), kDbOk);
  bool exists = false;
  ASSERT_EQ(here.Join()->Exists(jpegHere, photoHere, exists), kDbOk);
  EXPECT_TRUE(exists);
  Position(there.Join(), joinThere);
  ASSERT_EQ(here.Join()->ImportMatch(there.Join(), matched), kDbOk);
  EXPECT_EQ(matched, added);
}
