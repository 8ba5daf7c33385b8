// Adding, editing, refreshing and reading whole asset records, alone and from two
// processes at once.
#include <gtest/gtest.h>

#include <map>

#include "catalog/storage/folder_caches.h"
#include "catalog/storage/tables/category_tables.h"
#include "catalog/storage/tables/join_tables.h"
#include "folder_fixture.h"
#include "platform/text_case.h"

using namespace catalog;
using namespace catalog::test;

namespace c = catalog::asset_column;

namespace {

// AddRecord wants a file type that exists and refuses an ID such as 999 with kDbNoReference, so
// the test records use this one.
constexpr std::int64_t kUnknownFileType = 2;

// The time parts stay 0, so the result is midnight of the given day. A date that cannot be
// converted marks the test failed.
DBDateTime Date(WORD year, WORD month, WORD day) {
  SYSTEMTIME st{};
  st.wYear = year;
  st.wMonth = month;
  st.wDay = day;
  DBDateTime d;
  EXPECT_TRUE(d.FromSystemTime(st));
  return d;
}

template <class V>
V& Add(FieldValueSet& set, int kind, std::int64_t fieldId) {
  // V must be the class that Create makes for this kind, because the static_cast below does not
  // check it.
  auto v = FieldValue::Create(kind, fieldId);
  // The reference is taken before the pointer is moved. The move hands over ownership but leaves
  // the object where it is, so the reference stays good as long as the set keeps the value.
  V& ref = static_cast<V&>(*v);
  EXPECT_TRUE(set.Add(std::move(v)));
  return ref;
}

// A catalog with one root "/" and the folders \A\ and \B\.
struct RecordCatalog : FolderCatalog {
  std::int64_t a = 0, b = 0;
  // By default each test gets a catalog of its own; the two-process test passes a folder so that
  // it can open the same catalog again later.
  explicit RecordCatalog(std::string f = NewCatalog("records")) : FolderCatalog(std::move(f)) {
    const std::int64_t root = AddRoot("/").first;
    a = Path(root, "\\A\\");
    b = Path(root, "\\B\\");
    // Discards what the setup has sent, so that a test counts its own notifications.
    TakeNotifications(folder);
  }
  static CDBAssetRec NewAsset(std::int64_t folderId, const std::string& name) {
    CDBAssetRec rec;
    rec.folderId = folderId;
    rec.fileTypeId = kUnknownFileType;
    rec.name = name;
    // The mask names the columns an add writes. A test that sets a further member has to add its
    // bit too, or the value is not stored.
    rec.columnMask = c::kFolder | c::kFileType | c::kName;
    return rec;
  }
  // After a successful add the returned record carries the new ID and TS and an empty mask, ready
  // to be edited.
  CDBAssetRec Added(std::int64_t folderId, const std::string& name) const {
    CDBAssetRec rec = NewAsset(folderId, name);
    EXPECT_EQ(Assets()->AddRecord(rec), kDbOk) << name;
    return rec;
  }
  CDBAssetRec Read(std::int64_t id) const {
    CDBAssetRec rec;
    EXPECT_EQ(Assets()->GetRecord(id, c::kAllColumns, nullptr, rec, true), kDbOk);
    return rec;
  }
  // Walks the whole table and ignores case, so a row left behind under a different spelling of the
  // name would be counted as well.
  int Count(std::int64_t folderId, const std::string& name) const {
    int n = 0;
    Assets()->ForEachWhere("", [&] {
      n += Assets()->GetInt64("FOLDER_ID") == folderId &&
           platform::EqualsNoCase(Assets()->GetString("NAME"), name);
      return true;
    });
    return n;
  }
};

}  // namespace

TEST(CatalogAssetRecords, AddRecord) {
  RecordCatalog k;
  CDBAssetTable* t = k.Assets();
  // A mask of 0 writes no column, yet the row has its ID, RECCREDATE and TS.
  CDBAssetRec bare = k.NewAsset(k.a, "bare.jpg");
  bare.columnMask = 0;
  DBDateTime before;
  // Taken before the add, so a creation date set during it cannot be earlier.
  before.SetToNow();
  ASSERT_EQ(t->AddRecord(bare), kDbOk);
  EXPECT_GT(bare.id, 0);
  EXPECT_FALSE(bare.ts.IsEmpty());
  const CDBAssetRec stored = k.Read(bare.id);
  // The caller set a folder and a name, but without their bits neither reached the row. The
  // reference test does not apply either: a written folder of 0 is refused further down.
  EXPECT_EQ(stored.folderId, 0);
  EXPECT_EQ(stored.name, "");
  EXPECT_GE(stored.recordCreated, before);
  EXPECT_EQ(stored.ts, bare.ts);

  CDBAssetRec first = k.Added(k.a, "IMG_0001.JPG");
  // Success clears the mask, so the next edit writes just the bits set after it.
  EXPECT_EQ(first.columnMask, 0u);
  // RECCREDATE is always now, whatever the caller set.
  CDBAssetRec dated = k.NewAsset(k.a, "dated.jpg");
  dated.recordCreated = Date(1999, 1, 1);
  dated.columnMask |= c::kRecordCreated;
  ASSERT_EQ(t->AddRecord(dated), kDbOk);
  EXPECT_GE(dated.recordCreated, before);
  EXPECT_EQ(k.Read(dated.id).recordCreated, dated.recordCreated);

  // Each case breaks one rule. The first also uses a name that exists in folder A, which shows
  // that the missing folder is reported rather than kDbExists.
  const struct {
    const char* what;
    std::int64_t folder, fileType;
    const char* name;
    int rc;
  } refused[] = {
      {"no folder, before the name test", 0, kUnknownFileType, "IMG_0001.JPG", kDbNoReference},
      {"a missing file type", k.a, 999, "new.jpg", kDbNoReference},
      {"the same name", k.a, kUnknownFileType, "IMG_0001.JPG", kDbExists},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    CDBAssetRec rec = k.NewAsset(r.folder, r.name);
    rec.fileTypeId = r.fileType;
    EXPECT_EQ(t->AddRecord(rec), r.rc);
    EXPECT_EQ(rec.columnMask, c::kFolder | c::kFileType | c::kName) << "kept for a retry";
  }
  // The same name in another folder, and the name in another case, are other assets.
  EXPECT_EQ(k.Added(k.b, "IMG_0001.JPG").folderId, k.b);
  EXPECT_NE(k.Added(k.a, "img_0001.jpg").id, first.id);
  // None of the adds so far wrote a file date, and RECCREDATE alone does not notify.
  EXPECT_EQ(TakeNotifications(k.folder).count, 0);

  // Dates written fire one notification of their kinds.
  CDBAssetRec shot = k.NewAsset(k.a, "shot.jpg");
  shot.ftCreated = Date(2020, 1, 1);
  shot.exifDate = Date(2019, 12, 31);
  shot.ftAccessed = Date(2021, 1, 1);
  shot.columnMask |= c::kCreated | c::kExifDate | c::kAccessed;
  ASSERT_EQ(t->AddRecord(shot), kDbOk);
  const Delivered d = TakeNotifications(k.folder);
  // Three dates were written, but they arrive as one notification with the mask 1 | 8 = 9; one
  // notification for each column would give a count of 3.
  EXPECT_EQ(d.count, 1);
  EXPECT_EQ(d.mask, 1u | 8u);
}

TEST(CatalogAssetRecords, FailedAddLeavesNothing) {
  RecordCatalog k;
  CDBAssetTable* t = k.Assets();
  CDBAssetRec rec = k.NewAsset(k.a, "retry.jpg");
  // Two good values, one for a column of the asset row and one for a side table, go with a value
  // whose field does not exist. The whole add must fail, with no row left and no ID given to the
  // caller.
  rec.fieldValues = std::make_unique<FieldValueSet>();
  Add<FieldValueInt>(*rec.fieldValues, kFieldInt, k.Field(29).id).SetValue(640);  // WIDTH
  Add<FieldValueMemo>(*rec.fieldValues, kFieldMemo, k.Field(40).id)
      .SetValue(std::string_view("Camera"));                            // a side table
  Add<FieldValueInt>(*rec.fieldValues, kFieldInt, 987654).SetValue(1);  // no such field
  const int failed = t->AddRecord(rec);
  // Which error comes back is left open; what matters is that the add does not report success.
  EXPECT_NE(failed, kDbOk);
  EXPECT_EQ(rec.id, 0);
  EXPECT_EQ(k.Count(k.a, "retry.jpg"), 0);

  // Without the bad value the retry goes through.
  FieldValueSet good;
  // The same record is used again with just the two good values. Its mask is still set because the
  // failed add did not clear it, so folder, file type and name are written this time.
  Add<FieldValueInt>(good, kFieldInt, k.Field(29).id).SetValue(640);
  Add<FieldValueMemo>(good, kFieldMemo, k.Field(40).id).SetValue(std::string_view("Camera"));
  *rec.fieldValues = good;
  ASSERT_EQ(t->AddRecord(rec), kDbOk);
  EXPECT_EQ(k.Count(k.a, "retry.jpg"), 1);
  EXPECT_EQ(k.Read(rec.id).width, 640);
}

TEST(CatalogAssetRecords, EditRecord) {
  RecordCatalog k;
  CDBAssetTable* t = k.Assets();
  CDBAssetRec rec = k.Added(k.a, "edit.jpg");
  // These two assets hold the names needed for the conflicts below: "taken.jpg" blocks a rename
  // inside A, and the second "edit.jpg" blocks a move to B.
  k.Added(k.a, "taken.jpg");
  k.Added(k.b, "edit.jpg");
  TakeNotifications(k.folder);

  // With the TS of the last add or edit the edit goes through; a TS one millisecond older
  // is refused.
  rec.caption = "first";
  rec.columnMask = c::kCaption;
  ASSERT_EQ(t->EditRecord(rec), kDbOk);
  EXPECT_EQ(rec.columnMask, 0u);
  // The copy has the current TS, so taking 10000 units of 100 nanoseconds from it makes it exactly
  // one millisecond too old.
  CDBAssetRec stale = rec;
  stale.ts = DBDateTime::FromValue(rec.ts.Value() - 10000);
  stale.caption = "lost";
  stale.columnMask = c::kCaption;
  EXPECT_EQ(t->EditRecord(stale), kDbChanged);
  EXPECT_EQ(stale.columnMask, c::kCaption);

  // FTMODIFIED and ZAVDATE: one notification of mask 6.
  rec.ftModified = Date(2024, 1, 2);
  rec.zavDate = Date(2024, 1, 3);
  rec.columnMask = c::kModified | c::kZavDate;
  ASSERT_EQ(t->EditRecord(rec), kDbOk);
  const Delivered d = TakeNotifications(k.folder);
  EXPECT_EQ(d.count, 1);
  EXPECT_EQ(d.mask, 6u);

  // Renames and moves onto a taken name change nothing.
  const struct {
    const char* what;
    std::int64_t folder;
    const char* name;
    std::uint32_t mask;
  } refused[] = {
      {"rename", k.a, "taken.jpg", c::kName},
      {"move", k.b, "edit.jpg", c::kFolder},
      {"move and rename", k.b, "edit.jpg", c::kFolder | c::kName},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    // Each attempt starts from a copy with the current TS, so a refusal comes from the name and
    // not from kDbChanged.
    CDBAssetRec change = rec;
    change.folderId = r.folder;
    change.name = r.name;
    change.columnMask = r.mask;
    EXPECT_EQ(t->EditRecord(change), kDbExists);
    const CDBAssetRec now = k.Read(rec.id);
    EXPECT_EQ(now.folderId, k.a);
    EXPECT_EQ(now.name, "edit.jpg");
    // An unchanged TS shows that the refused edit did not touch the row at all.
    EXPECT_EQ(now.ts, rec.ts);
  }
  // Its own name in another case (another name: "taken.jpg" is not "TAKEN.JPG"), and a move
  // to a free name, are fine.
  rec.name = "TAKEN.JPG";
  rec.columnMask = c::kName;
  ASSERT_EQ(t->EditRecord(rec), kDbOk);
  rec.folderId = k.b;
  // B already has an "edit.jpg", so the move needs another name. Folder and name change in one
  // edit and are tested as a pair.
  rec.name = "moved.jpg";
  rec.columnMask = c::kFolder | c::kName;
  ASSERT_EQ(t->EditRecord(rec), kDbOk);
  EXPECT_EQ(rec.folderId, k.b);
  rec.folderId = 999;
  rec.columnMask = c::kFolder;
  EXPECT_EQ(t->EditRecord(rec), kDbNoReference);
  // The folder is still 999 and its bit is still set, yet the answer is kDbNotFound: the row is
  // looked for before its new folder is checked.
  rec.id = 999;
  EXPECT_EQ(t->EditRecord(rec), kDbNotFound);
}

TEST(CatalogAssetRecords, UpdateRecord) {
  RecordCatalog k;
  CDBAssetTable* t = k.Assets();
  const CDBAssetRec added = k.Added(k.a, "update.jpg");
  k.Added(k.a, "other.jpg");
  // Found by folder and name; the folder bit does not move it; TS is not tested.
  CDBAssetRec rec;
  rec.folderId = k.a;
  rec.name = "update.jpg";
  rec.width = 800;
  // EditRecord would refuse such an old TS with kDbChanged.
  rec.ts = Date(2000, 1, 1);
  rec.columnMask = c::kWidth | c::kFolder;
  rec.folderId = k.a;
  ASSERT_EQ(t->UpdateRecord(rec), kDbOk);
  // The record came without an ID, and the update fills in the one it found.
  EXPECT_EQ(rec.id, added.id);
  EXPECT_EQ(rec.columnMask, 0u);
  const CDBAssetRec now = k.Read(added.id);
  EXPECT_EQ(now.width, 800);
  EXPECT_EQ(now.folderId, k.a);

  // The copy has an ID by now, so the asset is found by it, although B has no asset of this name.
  // The call succeeds and the row stays in A.
  CDBAssetRec moved = rec;
  moved.folderId = k.b;
  moved.columnMask = c::kFolder;
  ASSERT_EQ(t->UpdateRecord(moved), kDbOk);
  EXPECT_EQ(k.Read(added.id).folderId, k.a);

  // A rename has to go by ID, since the name member now holds the new name. Here that name belongs
  // to the other asset in the same folder.
  CDBAssetRec rename = rec;
  rename.name = "other.jpg";
  rename.columnMask = c::kName;
  EXPECT_EQ(t->UpdateRecord(rename), kDbExists);
  EXPECT_EQ(k.Read(added.id).name, "update.jpg");

  CDBAssetRec missing;
  // The name exists in A, but the lookup needs folder and name to match together.
  missing.folderId = k.b;
  missing.name = "update.jpg";
  EXPECT_EQ(t->UpdateRecord(missing), kDbNotFound);
  missing.folderId = k.a;
  missing.name = "UPDATE.JPG";  // another name
  EXPECT_EQ(t->UpdateRecord(missing), kDbNotFound);
  missing.id = 999;
  EXPECT_EQ(t->UpdateRecord(missing), kDbNotFound);
}

TEST(CatalogAssetRecords, GetRecordReadsColumnsAndFields) {
  RecordCatalog k;
  CDBAssetTable* t = k.Assets();
  const std::int64_t holiday = k.KeywordItem("Holiday");
  CDBAssetRec rec = k.NewAsset(k.a, "fields.jpg");
  rec.width = 640;
  rec.caption = "A caption";
  rec.columnMask |= c::kWidth | c::kCaption;
  rec.fieldValues = std::make_unique<FieldValueSet>();
  Add<FieldValueDouble>(*rec.fieldValues, kFieldDouble, k.Field(8).id).SetValue(2.5);  // SIZE
  Add<FieldValueMemo>(*rec.fieldValues, kFieldMemo, k.Field(40).id)
      .SetValue(std::string_view("Camera"));
  CDBIDVector words;
  words.Add(holiday);
  Add<FieldValueIDList>(*rec.fieldValues, kFieldIDList, k.Field(22).id).SetValue(words);
  // A rational stored without a denominator.
  Add<FieldValueRational>(*rec.fieldValues, kFieldRational, k.Field(54).id).SetNumerator(5);
  ASSERT_EQ(t->AddRecord(rec), kDbOk);

  // Without a value set only the columns of the mask are read.
  CDBAssetRec plain;
  // The caption is stored but its bit is not in the mask, so it stays empty. On return the mask
  // tells which columns were read.
  ASSERT_EQ(t->GetRecord(rec.id, c::kWidth, nullptr, plain, true), kDbOk);
  EXPECT_EQ(plain.width, 640);
  EXPECT_EQ(plain.caption, "");
  EXPECT_EQ(plain.columnMask, c::kWidth);

  CDBAssetRec read;
  // The caller prepares an empty value of the right kind for each field it wants. GetRecord fills
  // these objects in place, so the references taken here show the results afterwards.
  read.fieldValues = std::make_unique<FieldValueSet>();
  auto& size = Add<FieldValueDouble>(*read.fieldValues, kFieldDouble, k.Field(8).id);
  auto& camera = Add<FieldValueMemo>(*read.fieldValues, kFieldMemo, k.Field(40).id);
  auto& keywords = Add<FieldValueIDList>(*read.fieldValues, kFieldIDList, k.Field(22).id);
  auto& exposure = Add<FieldValueRational>(*read.fieldValues, kFieldRational, k.Field(54).id);
  // A number that was not stored, so that a denominator left alone can be told from one
  // overwritten with the stored 0.
  exposure.SetDenominator(7);
  CDBIDVector ids;
  for (std::int32_t client : {8, 40, 22, 54, 29})
    ids.Add(k.Field(client).id);  // 29: not in the set
  ASSERT_EQ(t->GetRecord(rec.id, c::kCaption, &ids, read, true), kDbOk);
  EXPECT_EQ(read.caption, "A caption");
  EXPECT_EQ(size.GetValue(), 2.5);
  EXPECT_EQ(camera.GetValue(), "Camera");
  EXPECT_EQ(keywords.Ids().Ids(), std::vector<std::int64_t>{holiday});
  EXPECT_EQ(exposure.GetNumerator(), 5);
  EXPECT_EQ(exposure.GetDenominator(), 7) << "a stored 0 keeps the denominator";
  for (FieldValue* v : read.fieldValues->Values()) {
    // Values just read must not look edited. ID lists are exempt from this check, but like the
    // others they must be in step with the stored row.
    EXPECT_FALSE(v->IsChanged() && v->GetKind() != kFieldIDList);
    EXPECT_EQ(v->GetStorageState(), kValueInStep);
  }
  // A value of another kind than its field is refused, not read from the wrong bytes.
  CDBAssetRec wrong;
  wrong.fieldValues = std::make_unique<FieldValueSet>();
  // Field 8 was read as a double above, so a memo value under its ID does not fit. The other IDs
  // have no value in this set and are passed over, so this one alone causes the refusal.
  Add<FieldValueMemo>(*wrong.fieldValues, kFieldMemo, k.Field(8).id);
  EXPECT_EQ(t->GetRecord(rec.id, 0, &ids, wrong, true), kDbInvalidArg);
  // The value of the wrong kind is still in the set, but a missing row is reported first.
  EXPECT_EQ(t->GetRecord(999, 0, &ids, wrong, true), kDbNotFound);
}

TEST(CatalogAssetRecords, SetAssetFolderChecksTheFolder) {
  RecordCatalog k;
  const CDBAssetRec rec = k.Added(k.a, "move.jpg");
  // The refused move must leave the asset in its old folder, which the read below confirms.
  EXPECT_EQ(k.Assets()->SetAssetFolder(rec.id, 999), kDbNoReference);
  EXPECT_EQ(k.Read(rec.id).folderId, k.a);
  ASSERT_EQ(k.Assets()->SetAssetFolder(rec.id, k.b), kDbOk);
  EXPECT_EQ(k.Read(rec.id).folderId, k.b);
  EXPECT_EQ(k.Assets()->SetAssetFolder(999, k.b), kDbNotFound);
  // The path of the asset follows its folder.
  FolderPathCache paths(&k.core);
  CDBAssetRec moved = k.Read(rec.id);
  ASSERT_EQ(paths.FillAssetPath(moved), kDbOk);
  EXPECT_EQ(moved.fullPath, "/B/");
}

TEST(CatalogAssetRecords, AssetsOfACategoryAndTheirFlag) {
  RecordCatalog k;
  CDBCatalog* catalog = k.core.GetCatalog();
  auto* trees = static_cast<CDBCategoryRootTable*>(catalog->GetTable(TableSlot::kCategoryRoot));
  auto* categories = static_cast<CDBCategoryTable*>(catalog->GetTable(TableSlot::kCategory));
  auto* links =
      static_cast<CDBJoinCategoryAssetTable*>(catalog->GetTable(TableSlot::kJoinCategoryAsset));
  // The order follows the references: the category needs the ID of its tree, and the links need
  // the ID of the category.
  CDBCategoryRootRec tree;
  tree.name = "People";
  ASSERT_EQ(trees->AddRecord(tree), kDbOk);
  CDBCategoryRec cat;
  cat.name = "Ann";
  cat.rootId = tree.id;
  ASSERT_EQ(categories->AddRecord(0, cat, false), kDbOk);

  // Two assets share a name in different folders, so the results have to be told apart by ID. The
  // third stays out of the category for the flag test below.
  const CDBAssetRec inA = k.Added(k.a, "ann.jpg");
  const CDBAssetRec inB = k.Added(k.b, "ann.jpg");
  const CDBAssetRec other = k.Added(k.a, "other.jpg");
  const std::int64_t ids[] = {inA.id, inB.id};
  ASSERT_EQ(links->AddAssetsToCategory(cat.id, ids, 2), kDbOk);

  foundation::CollectionClass<CDBAssetRec> assets;
  ASSERT_EQ(links->GetAssetsOfCategory(cat.id, assets), kDbOk);
  ASSERT_EQ(assets.GetCount(), 2);
  for (const CDBAssetRec& want : {inA, inB}) {
    const CDBAssetRec* got = assets.Lookup(want.id);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->folderId, want.folderId);
    EXPECT_EQ(got->name, "ann.jpg");
  }
  // The categorised flag of a whole record read.
  for (const auto& [id, flag] : {std::pair{inA.id, true}, std::pair{other.id, false}}) {
    CDBAssetRec rec;
    ASSERT_EQ(k.Assets()->GetRecord(id, c::kCategorised, nullptr, rec, true), kDbOk);
    EXPECT_EQ(rec.categorised, flag) << id;
  }
}

// Two processes add the same names, make the same folders and roots at once: each name,
// folder and root is there once, and the other add was told so.
TEST(CatalogAssetRecords, TwoProcessesAddTheSameNames) {
  const std::string folder = NewCatalog("race");
  std::int64_t target = 0;
  {
    // The scope closes this connection before the children are started; each child then opens one
    // of its own.
    RecordCatalog k(folder);
    target = k.a;
  }
  constexpr int kNames = 1000;
  constexpr int kPaths = 20;
  // Both connect first, then start together: the race is between the adds.
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  auto child = [&] {
    FolderCatalog k(folder);
    char byte = 1;
    // The child reports that it is connected, then blocks until the parent sends the go byte.
    if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) return 5;
    int added = 0, refused = 0;
    for (int i = 0; i < kNames; ++i) {
      CDBAssetRec rec = RecordCatalog::NewAsset(target, "name" + std::to_string(i) + ".jpg");
      // For each name one process should get kDbOk and the other kDbExists. Any other result is
      // counted in neither, so the sum falls short of 1000 and the child returns 1.
      const int rc = k.Assets()->AddRecord(rec);
      added += rc == kDbOk;
      refused += rc == kDbExists;
    }
    if (added + refused != kNames) return 1;
    std::int64_t root = 0;
    if (k.Roots()->FindByName("/", root) != kDbOk) return 2;
    for (int i = 0; i < kPaths; ++i) {
      bool created = false;
      std::int64_t id = 0;
      // Each path makes three folders, one at each level.
      const std::string path = "\\p" + std::to_string(i) + "\\b\\c\\";
      // Unlike AddRecord, a path the other process has already made is no error here: it is found,
      // and the call still returns kDbOk.
      if (k.Folders()->FindByPath(root, path, true, false, created, id, k.Assets()) != kDbOk)
        return 3;
      CDBFolderRootRec r;
      r.name = "/media/r" + std::to_string(i);
      const int rrc = k.Roots()->AddRecord(r);
      if (rrc != kDbOk && rrc != kDbExists) return 4;
    }
    return 0;
  };
  const pid_t one = SpawnChild(child), two = SpawnChild(child);
  char bytes[2] = {1, 1};
  // Two reads of one byte each, because one read for two bytes may return as soon as the first
  // child has reported.
  ASSERT_EQ(read(ready[0], bytes, 1) + read(ready[0], bytes + 1, 1), 2);
  // One byte for each child; a child takes a single byte, so both are released by the same write.
  ASSERT_EQ(write(go[1], bytes, 2), 2);
  for (int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
  EXPECT_EQ(WaitChild(one), 0);
  EXPECT_EQ(WaitChild(two), 0);

  FolderCatalog k(folder);
  std::map<std::string, int> names;
  k.Assets()->ForEachWhere("", [&] {
    if (k.Assets()->GetInt64("FOLDER_ID") == target) ++names[k.Assets()->GetString("NAME")];
    return true;
  });
  // The size shows that no name is missing, and the counts below show that none is there twice;
  // neither check is enough alone.
  EXPECT_EQ(names.size(), std::size_t(kNames));
  for (const auto& [name, n] : names) EXPECT_EQ(n, 1) << name;
  std::map<std::pair<std::int64_t, std::string>, int> folders;
  k.Folders()->ForEachWhere("", [&] {
    // Rows without a parent are left out, so the expected number is 2 + 3 * 20 = 62.
    if (k.Folders()->GetInt64("PRNT_ID") != 0)
      ++folders[{k.Folders()->GetInt64("PRNT_ID"), k.Folders()->GetString("NAME")}];
    return true;
  });
  for (const auto& [key, n] : folders) EXPECT_EQ(n, 1) << key.second;
  EXPECT_EQ(folders.size(), std::size_t(2 + 3 * kPaths)) << "A, B and the paths";
  foundation::CollectionClass<CDBFolderRootRec> roots;
  ASSERT_EQ(k.Roots()->GetRootList(&roots, false), kDbOk);
  // The root "/" from the setup and r0 to r19 make 21, although both processes tried to add each
  // of the twenty.
  EXPECT_EQ(roots.GetCount(), 1 + kPaths);
}
