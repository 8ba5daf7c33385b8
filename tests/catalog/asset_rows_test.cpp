// Rows of the Asset table: finding by name, reading columns by mask, writing field values
// of every kind into the Asset table and its side tables, image types and text columns.
#include <gtest/gtest.h>

#include "asset_fixture.h"
#include "xbase/field.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Fields not passed stay zero through st{}, so seconds and milliseconds are 0 and two calls with
// the same arguments compare equal. A failed conversion marks the test as failed but still returns
// d. Date(3001, 1, 1) has to convert here too, since the range that a column can hold is only
// applied when the value is written.
DBDateTime Date(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0) {
  SYSTEMTIME st{};
  st.wYear = year;
  st.wMonth = month;
  st.wDay = day;
  st.wHour = hour;
  st.wMinute = minute;
  DBDateTime d;
  EXPECT_TRUE(d.FromSystemTime(st));
  return d;
}

// V has to be the class that FieldValue::Create makes for kind, because the static_cast checks
// nothing at run time. The set takes over the value, so the returned reference is good only as
// long as the set lives. Callers use it to fill the value after it has been added.
template <class V>
V& Add(FieldValueSet& set, int kind, std::int64_t fieldId) {
  auto v = FieldValue::Create(kind, fieldId);
  // Taken before the move, which leaves v empty. The object itself stays where it is and only its
  // owner changes.
  V& ref = static_cast<V&>(*v);
  EXPECT_TRUE(set.Add(std::move(v)));
  return ref;
}

}  // namespace

TEST(CatalogAssetRows, FindByName) {
  AssetCatalog c;
  CDBAssetTable* t = c.Assets();
  const std::string base(239, 'a');
  // 240 and 241 bytes sharing their first 240; a name whose 240th byte is inside a
  // character; the same name in two folders; names that differ only by the case of ASCII
  // and of other letters, which are other names (the tag folds case, the look-up does not).
  const std::string at240 = base + "b";
  // This name and the next differ only in their last byte, the 241st. A look-up that compared no
  // more than the first 240 bytes could return either row for both.
  const std::string at241x = base + "bx";
  const std::string at241y = base + "by";
  // The 238 letters are followed by two characters of three bytes each, so 238 + 3 + 3 = 244. The
  // first 240 bytes end after the second byte of 日.
  const std::string splitChar = std::string(238, 'c') + "日本";  // 244 bytes, 240 characters
  const std::int64_t a240 = c.AddAsset(1, at240);
  const std::int64_t a241x = c.AddAsset(1, at241x);
  const std::int64_t a241y = c.AddAsset(1, at241y);
  const std::int64_t split = c.AddAsset(1, splitChar);
  const std::int64_t inOne = c.AddAsset(1, "IMG_0001.JPG");
  const std::int64_t lowerInOne = c.AddAsset(1, "img_0001.jpg");
  const std::int64_t inTwo = c.AddAsset(2, "img_0001.jpg");
  const std::int64_t greek = c.AddAsset(1, "Ωmega.png");
  // Added and deleted again at once, so that the look-up in folder 3 can show that a deleted row
  // is no longer found by its name.
  const std::int64_t gone = c.AddAsset(3, "gone.jpg");
  ASSERT_EQ(t->DeleteByID(gone), kDbOk);

  // The id column counts only where rc is kDbOk. The 0 in the other rows is filler, as the loop
  // does not look at id after a miss.
  const struct {
    std::int64_t folder;
    std::string name;
    int rc;
    std::int64_t id;
  } cases[] = {
      {1, at240, kDbOk, a240},
      {1, base + "B", kDbNotFound, 0},
      {1, at241x, kDbOk, a241x},
      {1, at241y, kDbOk, a241y},
      {1, base + "BY", kDbNotFound, 0},
      {1, base + "bz", kDbNotFound, 0},
      {1, base, kDbNotFound, 0},
      {1, splitChar, kDbOk, split},
      {1, std::string(238, 'C') + "日本", kDbNotFound, 0},
      {1, std::string(238, 'c') + "日", kDbNotFound, 0},
      {1, "IMG_0001.JPG", kDbOk, inOne},
      {1, "img_0001.jpg", kDbOk, lowerInOne},
      {1, "Img_0001.jpg", kDbNotFound, 0},
      {2, "img_0001.jpg", kDbOk, inTwo},
      {2, "IMG_0001.JPG", kDbNotFound, 0},
      {3, "img_0001.jpg", kDbNotFound, 0},
      {1, "Ωmega.png", kDbOk, greek},
      {1, "ωMEGA.PNG", kDbNotFound, 0},
      {1, "img_0001", kDbNotFound, 0},
      {3, "gone.jpg", kDbNotFound, 0},
      {1, "", kDbNotFound, 0},
  };
  for (const auto& cs : cases) {
    // Starts at a value that no case expects, so a look-up that reports kDbOk without setting id
    // fails the comparison.
    std::int64_t id = -1;
    EXPECT_EQ(t->FindByName(cs.folder, cs.name, id), cs.rc) << cs.name.size() << " " << cs.name;
    if (cs.rc == kDbOk) {
      EXPECT_EQ(id, cs.id) << cs.name;
    }
  }
  // The key is the tag's own: the same bytes the index holds for the row.
  ASSERT_EQ(t->SeekAsset(split), kDbOk);
  // The name has 244 bytes, yet its key has exactly the tag's width. A key of another length would
  // not line up with what the index holds.
  EXPECT_EQ(CDBAssetTable::NameKey(splitChar).size(), std::size_t(CDBAssetTable::kNameWidth));
}

TEST(CatalogAssetRows, ReadColumnsByMask) {
  AssetCatalog c;
  CDBAssetTable* t = c.Assets();
  // The two trailing blanks are deliberate: the name is expected back as "read.jpg", without them.
  const std::int64_t id = c.AddAsset(7, "read.jpg  ");
  ASSERT_EQ(t->SeekAsset(id), kDbOk);
  // The Set calls below name a column but no asset, so they depend on the row that SeekAsset has
  // just made current. The lock is taken on that same record number.
  ASSERT_EQ(t->LockRecord(t->GetDataHandle()->RecNo()), kDbOk);
  // Seven different dates, so that two swapped columns cannot pass unnoticed. dates, dateColumns
  // and the later read array share one index: entry 4, for example, is 2005-06-07 in EXIFDATE and
  // comes back in exifDate.
  DBDateTime dates[] = {Date(2001, 2, 3), Date(2002, 3, 4), Date(2003, 4, 5), Date(2004, 5, 6),
                        Date(2005, 6, 7), Date(2006, 7, 8), Date(2007, 8, 9)};
  const char* dateColumns[] = {"FTMODIFIED", "FTCREATED",  "FTACCESSED", "ZAVDATE",
                               "EXIFDATE",   "LMTSCNCMPL", "RECCREDATE"};
  for (int i = 0; i < 7; ++i) ASSERT_EQ(t->SetDateTime(dates[i], dateColumns[i]), kDbOk);
  // n goes up after each use, so the columns get consecutive values: CRC 11, SORT_ORDER 12, and so
  // on up to HASEXIFSCN 23. The flag columns get such numbers as well, which shows that they are
  // read back as plain integers. The expectations below depend on the order of this list.
  int n = 1;
  for (const char* col : {"CRC", "SORT_ORDER", "ISREADONLY", "ISHIDDEN", "HASASAUDIO", "HASEMCPROF",
                          "ATTRS", "WIDTH", "HEIGHT", "BPP", "NUM_PAGES", "RATING", "HASEXIFSCN"})
    ASSERT_EQ(t->SetInt(col, 10 + n++), kDbOk);
  // Larger than 2147483647, the highest signed 32-bit value, so a read that went through a 32-bit
  // int would not return it.
  ASSERT_EQ(t->SetInt64("FILE_TP_ID", 4000000000LL), kDbOk);
  ASSERT_EQ(t->SetInt64("IMAGE_TYPE", 5), kDbOk);
  ASSERT_EQ(t->SetDouble("SIZE", 123456789.0), kDbOk);
  ASSERT_EQ(t->SetMemo("CAPTION", "cap"), kDbOk);
  ASSERT_EQ(t->SetMemo("AUTHOR", "me"), kDbOk);
  ASSERT_EQ(t->SetMemo("NOTES", "n"), kDbOk);
  ASSERT_EQ(t->UnlockAll(kDbOk), kDbOk);

  namespace m = asset_column;
  CDBAssetRec all;
  ASSERT_EQ(t->SeekAsset(id), kDbOk);
  // Asks for more than the columns: the annotation flag is worked out, and the path bit is passed
  // although ReadColumns does not serve it. columnMask reports what was really read, so that bit
  // has to be missing from it afterwards.
  ASSERT_EQ(t->ReadColumns(all, m::kAllColumns | m::kHasAnnotation | m::kFullPath, 0), kDbOk);
  EXPECT_EQ(all.id, id);
  EXPECT_FALSE(all.ts.IsEmpty());
  EXPECT_EQ(all.folderId, 7);
  EXPECT_EQ(all.fileTypeId, 4000000000LL);
  EXPECT_EQ(all.name, "read.jpg");
  EXPECT_EQ(all.crc, 11);
  EXPECT_EQ(all.sortOrder, 12);
  EXPECT_EQ(all.isReadOnly, 13);
  EXPECT_EQ(all.isHidden, 14);
  EXPECT_EQ(all.hasAudio, 15);
  EXPECT_EQ(all.hasColourProfile, 16);
  EXPECT_EQ(all.attrs, 17);
  EXPECT_EQ(all.width, 18);
  EXPECT_EQ(all.height, 19);
  EXPECT_EQ(all.bpp, 20);
  EXPECT_EQ(all.numPages, 21);
  EXPECT_EQ(all.rating, 22);
  EXPECT_EQ(all.hasExifScan, 23);
  EXPECT_EQ(all.imageType, 5);
  EXPECT_EQ(all.size, 123456789.0);
  EXPECT_EQ(all.caption, "cap");
  EXPECT_EQ(all.author, "me");
  EXPECT_EQ(all.notes, "n");
  // Must stay in the order of dateColumns, as the loop pairs the entries by index alone.
  const DBDateTime* read[] = {&all.ftModified,   &all.ftCreated, &all.ftAccessed,
                              &all.zavDate,      &all.exifDate,  &all.lastScanComplete,
                              &all.recordCreated};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(*read[i], dates[i]) << dateColumns[i];
  // No keyword was linked to this asset, so the flag can only come from the memos written above.
  EXPECT_TRUE(all.hasAnnotation);
  EXPECT_EQ(all.columnMask, m::kAllColumns | m::kHasAnnotation) << "the path is not read here";

  // One bit reads one column and leaves the others alone.
  const struct {
    std::uint32_t bit;
    std::function<bool(const CDBAssetRec&)> set;
  } bits[] = {
      {m::kName, [](const CDBAssetRec& r) { return r.name == "read.jpg"; }},
      {m::kWidth, [](const CDBAssetRec& r) { return r.width == 18; }},
      {m::kNotes, [](const CDBAssetRec& r) { return r.notes == "n"; }},
      {m::kExifDate, [&](const CDBAssetRec& r) { return r.exifDate == dates[4]; }},
  };
  // Each pass starts with a fresh record. A field whose bit was not asked for therefore still has
  // its default, and nothing carries over from the pass before.
  for (const auto& b : bits) {
    CDBAssetRec one;
    ASSERT_EQ(t->ReadColumns(one, b.bit, 0), kDbOk);
    EXPECT_TRUE(b.set(one)) << b.bit;
    EXPECT_EQ(one.columnMask, b.bit);
    // The stored CRC is 11, so a 0 here means the column was left unread, not that it was read as
    // empty.
    EXPECT_EQ(one.crc, 0);
    EXPECT_EQ(one.id, id) << "ID and TS are always read";
  }
  CDBAssetRec basic;
  // ReadBasic gets neither a mask nor an ID. It works on the row that the last SeekAsset made
  // current.
  ASSERT_EQ(t->ReadBasic(basic), kDbOk);
  EXPECT_EQ(basic.name, "read.jpg");
  EXPECT_EQ(basic.sortOrder, 12);
  EXPECT_EQ(basic.fileTypeId, 4000000000LL);
}

TEST(CatalogAssetRows, AnnotationFromMemosOrKeywords) {
  AssetCatalog c;
  CDBAssetTable* t = c.Assets();
  // None of the three assets gets a caption, author or notes, so only a linked item can set the
  // flag.
  const std::int64_t plain = c.AddAsset(1, "plain.jpg");
  const std::int64_t tagged = c.AddAsset(1, "tagged.jpg");
  const std::int64_t other = c.AddAsset(1, "other.jpg");
  CDBLookupValueItemRec item;
  item.assetId = tagged;
  item.fieldSetFieldId = c.Field(22).id;
  item.lookupItemId = c.KeywordItem("Holiday");
  ASSERT_EQ(c.Values()->AddRecord(item), kDbOk);
  // An item of another list field does not annotate.
  CDBFieldSetFieldRec otherList;
  otherList.displayName = "Other list";
  otherList.dataType = kFieldIDList;
  // AddRecord fills in otherList.id, which the item below needs, so the field has to be added
  // first.
  ASSERT_EQ(c.Fields()->AddRecord(otherList, true), kDbOk);
  item.assetId = other;
  // The item still points to "Holiday". Only the asset and the field change, so a difference in
  // the result comes from the field the item belongs to and not from the item itself.
  item.fieldSetFieldId = otherList.id;
  ASSERT_EQ(c.Values()->AddRecord(item), kDbOk);
  const struct {
    std::int64_t id;
    bool annotated;
  } cases[] = {{plain, false}, {tagged, true}, {other, false}};
  for (const auto& cs : cases) {
    ASSERT_EQ(t->SeekAsset(cs.id), kDbOk);
    CDBAssetRec rec;
    ASSERT_EQ(t->ReadColumns(rec, asset_column::kHasAnnotation, 0), kDbOk);
    EXPECT_EQ(rec.hasAnnotation, cs.annotated) << cs.id;
  }
}

// The order of steps matters: fill the set, seek and lock the row, call WriteFieldValues, unlock,
// then call AddListValues with the field IDs that WriteFieldValues collected. The values are then
// read back from the Asset row, the side tables and the value items.
TEST(CatalogAssetRows, WriteFieldValuesOfEveryKind) {
  AssetCatalog c;
  CDBAssetTable* t = c.Assets();
  // A run-time field of bytes, the one kind no built-in field has.
  CDBFieldSetFieldRec bytesField;
  bytesField.displayName = "Thumbnail bytes";
  bytesField.dataType = kFieldBinary;
  ASSERT_EQ(c.Fields()->AddRecord(bytesField, true), kDbOk);
  // Copied only after AddRecord, which fills in the field's ID and column name. AddFieldSetColumns
  // works from this copy, and the column has to exist before the value is written.
  const std::vector<CDBFieldSetFieldRec> added = {bytesField};
  ASSERT_EQ(t->AddFieldSetColumns(&added), kDbOk);

  const std::int64_t id = c.AddAsset(1, "every.jpg");
  const std::int64_t holiday = c.KeywordItem("Holiday"), sea = c.KeywordItem("Sea");
  FieldValueSet v;
  Add<FieldValueInt>(v, kFieldInt, c.Field(29).id).SetValue(640);              // WIDTH
  // 5000000000 does not fit in 32 bits, signed or unsigned, so it shows that the full value
  // reaches the column.
  Add<FieldValueInt64>(v, kFieldInt64, c.Field(1).id).SetValue(5000000000LL);  // FILE_TP_ID
  Add<FieldValueDouble>(v, kFieldDouble, c.Field(8).id).SetValue(2.5);         // SIZE
  Add<FieldValueBool>(v, kFieldBool, c.Field(13).id).SetValue(1);              // ISREADONLY
  auto& modified = Add<FieldValueDateTime>(v, kFieldDateTime, c.Field(10).id);
  modified.SetValue(Date(2024, 1, 2, 3, 4));
  // The reference is kept because the write changes this value in the set: the date in the year
  // 3001 is empty afterwards, and so is the column.
  auto& future = Add<FieldValueDateTime>(v, kFieldDateTime, c.Field(18).id);  // ZAVDATE
  future.SetValue(Date(3001, 1, 1));
  Add<FieldValueMemo>(v, kFieldMemo, c.Field(19).id).SetValue(std::string_view("A caption"));
  Add<FieldValueID>(v, kFieldID, c.Field(28).id).SetValue(3);  // IMAGE_TYPE
  CDBIDVector words;
  words.Add(holiday);
  words.Add(sea);
  Add<FieldValueIDList>(v, kFieldIDList, c.Field(22).id).SetValue(words);
  // Side tables: AssetExif, ExifImage and a maker table.
  Add<FieldValueMemo>(v, kFieldMemo, c.Field(40).id).SetValue(std::string_view("Camera"));
  Add<FieldValueID>(v, kFieldID, c.Field(41).id).SetValue(6);
  // A rational keeps its two parts and also their quotient: 1 and 250 are read back as they are,
  // and the field's main column holds 1 / 250 = 0.004.
  auto& exposure = Add<FieldValueRational>(v, kFieldRational, c.Field(54).id);
  exposure.SetNumerator(1);
  exposure.SetDenominator(250);
  Add<FieldValueString>(v, kFieldString, c.Field(63).id).SetValue(std::string_view("YCbCr"));
  Add<FieldValueInt>(v, kFieldInt, c.Field(58).id).SetValue(400);
  auto& taken = Add<FieldValueDateTime>(v, kFieldDateTime, c.Field(46).id);
  taken.SetValue(Date(2024, 5, 6, 7, 8));
  Add<FieldValueMemo>(v, kFieldMemo, c.Field(221).id).SetValue(std::string_view("Fine"));
  // Each byte has its purpose: the leading NUL would end a C string at once, 0xff cannot occur in
  // UTF-8 text, and the trailing blank would be lost by trimming.
  const char raw[] = {'\0', '\x01', '\xff', ' '};
  Add<FieldValueBinary>(v, kFieldBinary, bytesField.id).SetValue(raw, sizeof raw);
  // A value not set is not written.
  Add<FieldValueInt>(v, kFieldInt, c.Field(26).id);

  ASSERT_EQ(t->SeekAsset(id), kDbOk);
  ASSERT_EQ(t->LockRecord(t->GetDataHandle()->RecNo()), kDbOk);
  // WriteFieldValues does not store ID lists itself. It puts the IDs of the fields that hold them
  // in here, and AddListValues then adds their items for the asset.
  CDBIDVector lists;
  ASSERT_EQ(t->WriteFieldValues(v, lists), kDbOk);
  ASSERT_EQ(t->UnlockAll(kDbOk), kDbOk);
  EXPECT_EQ(lists.Ids(), (std::vector<std::int64_t>{c.Field(22).id}));
  EXPECT_TRUE(future.Value().IsEmpty()) << "a year the column cannot hold is stored as no date";
  ASSERT_EQ(t->AddListValues(id, lists, v), kDbOk);

  // Read back through the Asset table and the side tables.
  ASSERT_EQ(t->SeekAsset(id), kDbOk);
  CDBAssetRec rec;
  ASSERT_EQ(t->ReadColumns(rec, asset_column::kAllColumns | asset_column::kHasAnnotation, 0),
            kDbOk);
  EXPECT_EQ(rec.width, 640);
  EXPECT_EQ(rec.height, 0);
  EXPECT_EQ(rec.fileTypeId, 5000000000LL);
  EXPECT_EQ(rec.size, 2.5);
  EXPECT_EQ(rec.isReadOnly, 1);
  EXPECT_EQ(rec.ftModified, Date(2024, 1, 2, 3, 4));
  EXPECT_TRUE(rec.zavDate.IsEmpty());
  EXPECT_EQ(rec.caption, "A caption");
  EXPECT_EQ(rec.imageType, 3);
  EXPECT_TRUE(rec.hasAnnotation);

  // Reads one field from its side table and hands the value back to the caller. The side table is
  // found through the field row, and the row in it through the asset's ID. The value can be
  // created with field ID 0, as ReadValue is given the field row as a separate argument.
  auto readSide = [&](std::int32_t client, std::unique_ptr<FieldValue> into) {
    const CDBFieldSetFieldRec f = client ? c.Field(client) : bytesField;
    CDBFieldSetSideTable* side = t->SideTable(f.sideTableId);
    EXPECT_NE(side, nullptr) << client;
    EXPECT_EQ(side->ReadValue(id, *into, f), kDbOk) << client;
    EXPECT_EQ(into->GetStorageState(), kValueInStep) << client;
    return into;
  };
  auto memo = readSide(40, FieldValue::Create(kFieldMemo, 0));
  EXPECT_EQ(static_cast<FieldValueMemo&>(*memo).GetValue(), "Camera");
  auto orientation = readSide(41, FieldValue::Create(kFieldID, 0));
  EXPECT_EQ(static_cast<FieldValueID&>(*orientation).GetValue(), 6);
  auto ratio = readSide(54, FieldValue::Create(kFieldRational, 0));
  EXPECT_EQ(static_cast<FieldValueRational&>(*ratio).GetNumerator(), 1);
  EXPECT_EQ(static_cast<FieldValueRational&>(*ratio).GetDenominator(), 250);
  EXPECT_EQ(t->SideTable(c.Field(54).sideTableId)->GetDouble(c.Field(54).columnName), 0.004);
  auto text = readSide(63, FieldValue::Create(kFieldString, 0));
  EXPECT_EQ(static_cast<FieldValueString&>(*text).GetValue(), "YCbCr");
  auto iso = readSide(58, FieldValue::Create(kFieldInt, 0));
  EXPECT_EQ(static_cast<FieldValueInt&>(*iso).GetValue(), 400);
  auto when = readSide(46, FieldValue::Create(kFieldDateTime, 0));
  EXPECT_EQ(static_cast<FieldValueDateTime&>(*when).Value(), Date(2024, 5, 6, 7, 8));
  auto maker = readSide(221, FieldValue::Create(kFieldMemo, 0));
  EXPECT_EQ(static_cast<FieldValueMemo&>(*maker).GetValue(), "Fine");
  // The list field reads its items from the value items.
  CDBFieldSetFieldRec keyword = c.Field(22);
  // Changes only the local copy of the field row. The keyword field has no column to read, so it
  // is pointed at the table of field 40 just to have a side table to call ReadValue on.
  keyword.sideTableId = c.Field(40).sideTableId;
  CDBFieldSetSideTable* exif = t->SideTable(keyword.sideTableId);
  auto list = FieldValue::Create(kFieldIDList, keyword.id);
  ASSERT_EQ(exif->ReadValue(id, *list, keyword), kDbOk);
  EXPECT_EQ(static_cast<FieldValueIDList&>(*list).Ids().Ids(),
            (std::vector<std::int64_t>{holiday, sea}));
  // Bytes come back byte for byte.
  ASSERT_EQ(t->SeekAsset(id), kDbOk);
  // The length has to be given: built from raw alone, the expected string would stop at the
  // leading NUL and be empty.
  EXPECT_EQ(t->GetMemo(bytesField.columnName), std::string(raw, sizeof raw));
  // An asset without a side row reads as no value, marked so.
  const std::int64_t bare = c.AddAsset(1, "bare.jpg");
  auto none = FieldValue::Create(kFieldMemo, 0);
  // A missing row is no error. The result is kDbOk, so a caller can tell it from a stored value
  // only by the storage state.
  ASSERT_EQ(exif->ReadValue(bare, *none, c.Field(40)), kDbOk);
  EXPECT_EQ(none->GetStorageState(), kValueNoRow);
  // An unknown field ends the write.
  FieldValueSet unknown;
  Add<FieldValueInt>(unknown, kFieldInt, 999999).SetValue(1);
  EXPECT_EQ(t->WriteFieldValues(unknown, lists), kDbNotFound);
}

// The steps run on the same asset, so each expected list depends on the step before. {a, b} is
// stored, then replaced by {b}. The third step offers {a} as unchanged and leaves {b}. The last
// one sets an empty list, which deletes the items.
TEST(CatalogAssetRows, ReplaceListValuesRewritesOrDeletes) {
  AssetCatalog c;
  CDBAssetTable* t = c.Assets();
  const std::int64_t id = c.AddAsset(1, "list.jpg");
  const std::int64_t keyword = c.Field(22).id;
  const std::int64_t a = c.KeywordItem("a"), b = c.KeywordItem("b");
  CDBIDVector fields;
  fields.Add(keyword);
  // Asks the table anew on each call, so the comparison is with what is stored and not with what
  // was passed in.
  auto items = [&] {
    CDBIDVector out;
    EXPECT_EQ(c.Values()->GetItemIDs(id, keyword, out), kDbOk);
    return out.Ids();
  };
  const struct {
    std::vector<std::int64_t> list;
    bool set;
    std::vector<std::int64_t> after;
  } steps[] = {
      {{a, b}, true, {a, b}},
      {{b}, true, {b}},
      {{a}, false, {b}},
      {{}, true, {}},
  };
  for (const auto& s : steps) {
    FieldValueSet v;
    CDBIDVector ids;
    for (auto i : s.list) ids.Add(i);
    auto& value = Add<FieldValueIDList>(v, kFieldIDList, keyword);
    value.SetValue(ids);
    // The value still holds its list but no longer counts as set. ReplaceListValues then leaves
    // the stored items alone, unlike with a set but empty list.
    if (!s.set) value.ClearChanged();
    ASSERT_EQ(t->ReplaceListValues(id, fields, v), kDbOk);
    EXPECT_EQ(items(), s.after);
  }
  // A failing add takes every item of the asset away with it.
  FieldValueSet bad;
  CDBIDVector ids;
  ids.Add(a);
  // No item has this ID. The real item a comes before it in the list, so the empty result below
  // shows that a does not remain after the failure either.
  ids.Add(987654);
  Add<FieldValueIDList>(bad, kFieldIDList, keyword).SetValue(ids);
  EXPECT_EQ(t->AddListValues(id, fields, bad), kDbNoReference);
  EXPECT_TRUE(items().empty());
}

TEST(CatalogAssetRows, ImageTypeItemOfAFileName) {
  AssetCatalog c;
  CDBAssetTable* t = c.Assets();
  std::int64_t jpeg = 0;
  // The item's key is text in the list, while the map below holds the same number as an integer.
  ASSERT_EQ(c.Items()->FindByKey(1, "4673610", jpeg), kDbOk);
  std::int64_t item = -1;
  EXPECT_EQ(t->GetImageTypeItem("a.jpg", item), kDbOk) << "no map yet";
  EXPECT_EQ(item, 0);
  // Three kinds of entry: a number that has an item, a 0 that gives item 0 with kDbOk, and a
  // number without an item, which gives kDbNotFound. An extension missing from the map, such as
  // png, is treated like the 0.
  const ImageTypeMap map = {{"jpg", 4673610}, {"raw", 0}, {"xyz", 12345}};
  ASSERT_EQ(t->SetImageTypeMap(&map), kDbOk);
  const struct {
    const char* name;
    int rc;
    std::int64_t item;
  } cases[] = {
      {"a.jpg", kDbOk, jpeg}, {"A.JPG", kDbOk, jpeg},    {"x.tar.jpg", kDbOk, jpeg},
      {"noext", kDbOk, 0},    {"dot.", kDbOk, 0},        {"a.raw", kDbOk, 0},
      {"a.png", kDbOk, 0},    {"a.xyz", kDbNotFound, 0},
  };
  for (const auto& cs : cases) {
    // Reset for each case, because item has to be written even when the result is kDbNotFound:
    // a.xyz must turn the -1 into 0.
    item = -1;
    EXPECT_EQ(t->GetImageTypeItem(cs.name, item), cs.rc) << cs.name;
    EXPECT_EQ(item, cs.item) << cs.name;
  }
  // map was declared after c and is destroyed before it, so the table is told to let go of it
  // while both still exist.
  t->SetImageTypeMap(nullptr);
}

// NAME holds 261 bytes. A text of 262 is stored cut and reported with -1. With 259 letters and the
// three-byte 日, a cut at 261 would leave two bytes of the character, so all of it is dropped and
// 259 bytes remain. A result of -1 thus means shortened, not unwritten.
TEST(CatalogAssetRows, AssignFieldTextCutsAtACharacter) {
  AssetCatalog c;
  CDBAssetTable* t = c.Assets();
  c.AddAsset(1, "x");
  xbase::Field* name = t->GetField("NAME");
  const struct {
    std::string text;
    int rc;
    std::string stored;
  } cases[] = {
      {"short", 0, "short"},
      {std::string(261, 'n'), 0, std::string(261, 'n')},
      {std::string(262, 'n'), -1, std::string(261, 'n')},
      {std::string(259, 'n') + "日", -1, std::string(259, 'n')},
  };
  for (const auto& cs : cases) {
    EXPECT_EQ(CDBAssetTable::AssignFieldText(*name, cs.text), cs.rc) << cs.text.size();
    EXPECT_EQ(name->Trimmed(), cs.stored) << cs.text.size();
  }
  xbase::Field* caption = t->GetMemoField("CAPTION");
  // Far beyond the width of NAME: the memo field takes all 5000 bytes and reports no cut.
  const std::string long_(5000, 'm');
  EXPECT_EQ(CDBAssetTable::AssignFieldBytes(*caption, long_.data(), long_.size()), 0);
  // The length is passed explicitly, so the NUL in the middle does not end the data after two
  // bytes.
  EXPECT_EQ(CDBAssetTable::AssignFieldBytes(*name, "ab\0c", 4), 0);
}

TEST(CatalogAssetRows, TakeRescanListHandsItOver) {
  AssetCatalog c;
  CDBAssetTable* t = c.Assets();
  EXPECT_EQ(t->TakeRescanList(), nullptr);
  // RescanList() provides a list although TakeRescanList has just returned null, so the list comes
  // into being on demand. Taking it moves it to the caller, and the table has none until the next
  // ID is added.
  t->RescanList().Add(5);
  auto list = t->TakeRescanList();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Ids(), (std::vector<std::int64_t>{5}));
  EXPECT_EQ(t->TakeRescanList(), nullptr);
}

// The order of the rows matters. The first two have a type that does not exist and are refused by
// InitFields. The last two have a proper type but an unsuitable column and are refused by
// WriteFieldValues. The loops below split the rows at index 2.
TEST(CatalogAssetRows, DamagedFieldRowsAreRefusedCleanly) {
  AssetCatalog c;
  CDBAssetTable* t = c.Assets();
  // Rows a damaged or hostile dictionary could hold.
  const struct {
    const char* display;
    std::int32_t type;
    const char* column;
  } rows[] = {
      {"Type 99", 99, "WIDTH"},
      {"Type -1", -1, "WIDTH"},
      {"No column", kFieldInt, "NOPE"},
      {"Memo as int", kFieldInt, "CAPTION"},
  };
  std::vector<CDBFieldSetFieldRec> fields;
  for (const auto& r : rows) {
    CDBFieldSetFieldRec f;
    f.displayName = r.display;
    f.dataType = r.type;
    f.columnName = r.column;
    ASSERT_EQ(c.Fields()->AddRecord(f, false), kDbOk);
    // Stored after AddRecord so that the copy has the ID it filled in, which the loops below use.
    fields.push_back(f);
  }
  for (std::size_t i = 0; i < 2; ++i) {
    FieldValueSet values;
    CDBIDVector ids;
    ids.Add(fields[i].id);
    EXPECT_EQ(InitFields(c.core.GetCatalog(), values, ids), kDbInvalidArg) << rows[i].display;
  }
  const std::int64_t id = c.AddAsset(1, "a.jpg");
  for (std::size_t i = 2; i < fields.size(); ++i) {
    FieldValueSet values;
    // The value's kind matches the field's type here, so the refusal has to come from the column:
    // NOPE does not exist and CAPTION is a memo.
    auto v = FieldValue::Create(kFieldInt, fields[i].id);
    static_cast<FieldValueInt&>(*v).SetValue(5);
    values.Add(std::move(v));
    CDBIDVector lists;
    ASSERT_EQ(t->SeekAsset(id), kDbOk);
    EXPECT_EQ(t->WriteFieldValues(values, lists), kDbInvalidArg) << rows[i].display;
  }
  // A value whose kind is not its field's type writes nothing either.
  FieldValueSet mismatch;
  auto memo = FieldValue::Create(kFieldMemo, c.Field(29).id);  // WIDTH is an integer
  static_cast<FieldValueMemo&>(*memo).SetValue(std::string_view("wide"));
  mismatch.Add(std::move(memo));
  CDBIDVector lists;
  ASSERT_EQ(t->SeekAsset(id), kDbOk);
  EXPECT_EQ(t->WriteFieldValues(mismatch, lists), kDbInvalidArg);
  // The first row, with type 99, is enough for the whole call to be refused.
  EXPECT_EQ(t->AddFieldSetColumns(&fields), kDbInvalidArg) << "type 99 describes no column";
  EXPECT_EQ(GetFieldSetFieldInfo(c.core.GetCatalog(), fields[0].id, nullptr), kDbInvalidArg);
}
