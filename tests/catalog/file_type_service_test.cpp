// The file-type and asset-type service: deletes refused while a type is in use (and undone
// when a later step fails), the joins between the two kinds of type, the extension filter,
// and writes refused on a read-only connection.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "catalog/storage/tables/type_tables.h"
#include "service_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

CDBFileTypeInterface* Types(const ServiceCatalog& c) {
  return c.conn.GetFileTypeInterface();
}

// A failed add is recorded but does not stop the test, so the returned ID is then whatever the
// record holds. AddFileType takes the record by pointer and writes the new ID into it.
std::int64_t NewFileType(const ServiceCatalog& c, const std::string& name,
                         const std::string& extensions) {
  CDBFileTypeRec rec;
  rec.name = name;
  rec.extensions = extensions;
  EXPECT_EQ(Types(c)->AddFileType(&rec), kDbOk) << name;
  return rec.id;
}

std::int64_t NewAssetType(const ServiceCatalog& c, const std::string& name) {
  CDBAssetTypeRec rec;
  rec.name = name;
  rec.description = name + " files";
  EXPECT_EQ(Types(c)->AddAssetType(&rec), kDbOk) << name;
  return rec.id;
}

// The IDs go into a set so that the tests can compare without depending on list order. A type
// listed twice would collapse into one entry, so this helper cannot show duplicates.
std::set<std::int64_t> FileTypeIds(const ServiceCatalog& c, const std::string& filter = "") {
  foundation::CollectionClass<CDBFileTypeRec> list;
  EXPECT_EQ(Types(c)->GetFileTypeList(&list, filter), kDbOk);
  std::set<std::int64_t> ids;
  for (auto* r = list.GetFirst(); r; r = list.GetNext()) ids.insert(r->id);
  return ids;
}

// Goes through the service from the asset type's side; JoinRows looks at the same joins from the
// file type's side.
std::set<std::int64_t> FileTypesOf(const ServiceCatalog& c, std::int64_t assetType) {
  foundation::CollectionClass<CDBFileTypeRec> list;
  EXPECT_EQ(Types(c)->GetFileTypeListForAssetType(assetType, &list), kDbOk);
  std::set<std::int64_t> ids;
  for (auto* r = list.GetFirst(); r; r = list.GetNext()) ids.insert(r->id);
  return ids;
}

// Counts in the join table itself, past the service, so a join is counted even when the asset type
// it names does not exist.
int JoinRows(const ServiceCatalog& c, std::int64_t fileType) {
  CDBIDVector ids;
  EXPECT_EQ(c.Table<CDBJoinAssetTypeFileTypeTable>(TableSlot::kJoinAssetTypeFileType)
                ->ListByFileType(fileType, ids),
            kDbOk);
  return ids.GetCount();
}

}  // namespace

TEST(FileTypeService, DeleteFileTypeKeepsATypeInUseWhole) {
  // Each case states the one thing that holds the type, if anything does, and the answer the
  // delete must give.
  struct Case {
    const char* name;
    bool usedByAsset;
    bool boundToFieldSet;
    int expected;
  } cases[] = {
      {"unused: the type and its joins go", false, false, kDbOk},
      {"an asset has it: refused, all kept", true, false, kDbReferenced},
      {"a field set is bound to it: refused, all kept", false, true, kDbReferenced},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Each case gets a catalog of its own, so the join counts below come from this case alone.
    ServiceCatalog c;
    const std::int64_t type = NewFileType(c, "Raw", "*.nef;*.cr2");
    const std::int64_t photos = NewAssetType(c, "Photos");
    const std::int64_t prints = NewAssetType(c, "Prints");
    // Two joins make a half-done delete visible: the count afterwards must be 2 or 0, and 1 would
    // mean that only some were removed or restored.
    ASSERT_EQ(Types(c)->AddFileTypeToAssetType(type, photos), kDbOk);
    ASSERT_EQ(Types(c)->AddFileTypeToAssetType(type, prints), kDbOk);
    if (k.usedByAsset) {
      CDBAssetRec rec;
      rec.folderId = c.Root();
      rec.fileTypeId = type;
      rec.name = "a.nef";
      ASSERT_EQ(c.Assets()->AddAsset(&rec), kDbOk);
    }
    // Here the type is held by a field set definition and no asset has it, so the refusal must
    // come from this binding alone.
    if (k.boundToFieldSet) {
      CDBFieldSetDefnRec defn;
      defn.name = "Camera";
      ASSERT_EQ(c.conn.GetFieldSetInterface()->AddFieldSetDefn(&defn), kDbOk);
      std::int64_t join = 0;
      ASSERT_EQ(c.conn.GetFieldSetInterface()->AddFieldSetDefnToFileType(defn.id, type, &join),
                kDbOk);
    }
    EXPECT_EQ(Types(c)->DeleteFileType(type), k.expected);
    // Turns the expected code into the expected state. With kDbReferenced the type is listed once,
    // has 2 joins and shows under Photos; with kDbOk all three counts are 0.
    const bool kept = k.expected != kDbOk;
    EXPECT_EQ(FileTypeIds(c).count(type), kept ? 1u : 0u);
    EXPECT_EQ(JoinRows(c, type), kept ? 2 : 0);
    EXPECT_EQ(FileTypesOf(c, photos).count(type), kept ? 1u : 0u);
  }
}

TEST(FileTypeService, AFailedDeleteRecallsTheJoinsItDeleted) {
  ServiceCatalog c;
  const std::int64_t type = NewFileType(c, "Raw", "*.nef");
  // Joins that name an asset type which is not there: its delete fails after the joins went.
  ASSERT_EQ(Types(c)->AddFileTypeToAssetTypeDirect(type, 4242), kDbOk);
  // type + 1 is not a file type this test added. The direct call stores the pair although its
  // asset type is absent, where AddFileTypeToAssetType would answer kDbNotFound.
  ASSERT_EQ(Types(c)->AddFileTypeToAssetTypeDirect(type + 1, 4242), kDbOk);
  EXPECT_EQ(Types(c)->DeleteAssetType(4242), kDbNotFound);
  CDBIDVector joins;
  ASSERT_EQ(c.Table<CDBJoinAssetTypeFileTypeTable>(TableSlot::kJoinAssetTypeFileType)
                ->ListByAssetType(4242, joins),
            kDbOk);
  // Both joins must be back, the one with a real file type and the one without, so the undo covers
  // each row and not just the last.
  EXPECT_EQ(joins.GetCount(), 2);

  // A present asset type goes with its joins; the file types stay.
  const std::int64_t photos = NewAssetType(c, "Photos");
  ASSERT_EQ(Types(c)->AddFileTypeToAssetType(type, photos), kDbOk);
  EXPECT_EQ(Types(c)->DeleteAssetType(photos), kDbOk);
  foundation::CollectionClass<CDBAssetTypeRec> left;
  ASSERT_EQ(Types(c)->GetAssetTypeList(&left), kDbOk);
  EXPECT_EQ(left.Lookup(photos), nullptr);
  // The type had joins to 4242 and to photos, and only the second went. The row of type + 1 is not
  // counted, because JoinRows lists by file type.
  EXPECT_EQ(JoinRows(c, type), 1);  // the dangling one of 4242
  EXPECT_EQ(FileTypeIds(c).count(type), 1u);
}

TEST(FileTypeService, JoinsBetweenFileAndAssetTypes) {
  ServiceCatalog c;
  const std::int64_t type = NewFileType(c, "Raw", "*.nef");
  const std::int64_t photos = NewAssetType(c, "Photos");
  // The steps share one catalog and run in order, so joinsAfter is the state left by all steps so
  // far: 1 after the first add, still 1 after the repeat and the two refusals, then 0 once
  // removed. Reordering them changes the expected values.
  struct Step {
    const char* name;
    bool add;
    std::int64_t fileType, assetType;
    int expected;
    int joinsAfter;
  } steps[] = {
      {"add", true, type, photos, kDbOk, 1},
      {"add again: counts as added, one row", true, type, photos, kDbOk, 1},
      {"absent asset type", true, type, 4242, kDbNotFound, 1},
      {"absent file type", true, 4242, photos, kDbNotFound, 1},
      {"remove", false, type, photos, kDbOk, 0},
      {"remove again", false, type, photos, kDbNotFound, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    const int rc = s.add ? Types(c)->AddFileTypeToAssetType(s.fileType, s.assetType)
                         : Types(c)->RemoveFileTypeFromAssetType(s.fileType, s.assetType);
    EXPECT_EQ(rc, s.expected);
    EXPECT_EQ(JoinRows(c, type), s.joinsAfter);
  }
  // The refused add of file type 4242 could have left a row that the loop never sees, since it
  // counts the rows of the real type only.
  EXPECT_EQ(JoinRows(c, 4242), 0);
}

TEST(FileTypeService, ListsAndTheExtensionFilter) {
  ServiceCatalog c;
  const std::int64_t raw = NewFileType(c, "Raw", "*.nef;*.cr2");
  const std::int64_t tiff = NewFileType(c, "Tiff", "*.tif;*.tiff");
  const std::set<std::int64_t> all = FileTypeIds(c);
  // Checks membership only, so other file types in the list would not fail the test.
  EXPECT_TRUE(all.count(raw) && all.count(tiff));
  // The filter takes a bare extension and ignores case: CR2 finds *.cr2, the second pattern of
  // Raw.
  EXPECT_EQ(FileTypeIds(c, "CR2"), (std::set<std::int64_t>{raw}));
  EXPECT_EQ(FileTypeIds(c, "tif").count(tiff), 1u);
  EXPECT_EQ(FileTypeIds(c, "tif").count(raw), 0u);
  EXPECT_EQ(Types(c)->GetFileTypeList(nullptr, ""), kDbInvalidArg);
  EXPECT_EQ(Types(c)->GetAssetTypeList(nullptr), kDbInvalidArg);
  EXPECT_EQ(Types(c)->AddFileType(nullptr), kDbInvalidArg);

  // An edit with a stale time stamp is refused; a fresh one is kept.
  foundation::CollectionClass<CDBFileTypeRec> list;
  ASSERT_EQ(Types(c)->GetFileTypeList(&list, "nef"), kDbOk);
  CDBFileTypeRec rec = *list.Lookup(raw);
  // Both copies carry the time stamp that was read. The first edit gives the row a newer one, so
  // the second copy no longer matches; without the pause the two stamps could be equal and the
  // stale edit would pass.
  CDBFileTypeRec stale = rec;
  std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a time stamp of its own
  rec.extensions = "*.nef;*.cr2;*.arw";
  EXPECT_EQ(Types(c)->EditFileType(&rec), kDbOk);
  stale.extensions = "*.nef";
  EXPECT_EQ(Types(c)->EditFileType(&stale), kDbChanged);
  // Shows that the refused edit wrote nothing: had it gone through, the extensions would be *.nef
  // alone and this set would be empty.
  EXPECT_EQ(FileTypeIds(c, "arw"), (std::set<std::int64_t>{raw}));
}

TEST(FileTypeService, EveryWriteOnAReadOnlyConnectionAnswers1060AndWritesNothing) {
  const std::string folder = NewCatalog("ro");
  // Declared outside the blocks because the IDs made on the writable connection are used again on
  // the read-only one.
  std::int64_t type = 0, photos = 0;
  {
    ServiceCatalog c(folder);
    type = NewFileType(c, "Raw", "*.nef");
    photos = NewAssetType(c, "Photos");
    ASSERT_EQ(Types(c)->AddFileTypeToAssetType(type, photos), kDbOk);
  }
  // Taken after the block has ended the writable connection, so nothing it writes while closing
  // can fall between the two snapshots.
  const auto before = CatalogBytes(folder);
  {
    ServiceCatalog c(folder, kConnReadOnly);
    CDBFileTypeInterface* t = Types(c);
    CDBFileTypeRec ft;
    ft.name = "New";
    CDBAssetTypeRec at;
    at.name = "New";
    EXPECT_EQ(t->AddFileType(&ft), kDbReadOnly);
    // This record was never stored, as the add above was refused, yet the answer is kDbReadOnly
    // and not that the row is missing.
    EXPECT_EQ(t->EditFileType(&ft), kDbReadOnly);
    EXPECT_EQ(t->DeleteFileType(type), kDbReadOnly);
    EXPECT_EQ(t->AddAssetType(&at), kDbReadOnly);
    EXPECT_EQ(t->EditAssetType(&at), kDbReadOnly);
    EXPECT_EQ(t->DeleteAssetType(photos), kDbReadOnly);
    // The pair is already joined, which on a writable connection counts as added; here the refusal
    // wins.
    EXPECT_EQ(t->AddFileTypeToAssetType(type, photos), kDbReadOnly);
    EXPECT_EQ(t->RemoveFileTypeFromAssetType(type, photos), kDbReadOnly);
    EXPECT_EQ(t->AddFileTypeToAssetTypeDirect(type, photos), kDbReadOnly);
    // Reads still serve.
    EXPECT_EQ(FileTypesOf(c, photos), (std::set<std::int64_t>{type}));
  }
  // Compared after the read-only connection has ended, so connecting, reading and closing are
  // covered as well as the refused calls.
  EXPECT_EQ(CatalogBytes(folder), before);
}

TEST(FileTypeService, TheConversionHelpersEmptyTheirTables) {
  ServiceCatalog c;
  const std::int64_t type = NewFileType(c, "Raw", "*.nef");
  const std::int64_t photos = NewAssetType(c, "Photos");
  ASSERT_EQ(Types(c)->AddFileTypeToAssetTypeDirect(type, photos), kDbOk);
  // The joins go first, then the asset types, then the file types, so no join is left naming a
  // type that has been deleted.
  EXPECT_EQ(Types(c)->DeleteAllAssetTypeJoins(), kDbOk);
  EXPECT_EQ(JoinRows(c, type), 0);
  EXPECT_EQ(Types(c)->DeleteAllAssetTypes(), kDbOk);
  foundation::CollectionClass<CDBAssetTypeRec> types;
  ASSERT_EQ(Types(c)->GetAssetTypeList(&types), kDbOk);
  // Counts the whole list and not just Photos, so asset types from any other source must be gone
  // too.
  EXPECT_EQ(types.GetCount(), 0);
  EXPECT_EQ(Types(c)->DeleteAllFileTypes(), kDbOk);
  EXPECT_TRUE(FileTypeIds(c).empty());
}
