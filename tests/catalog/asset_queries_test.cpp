// Questions about many assets: counts and lists by folder and file type, the calendar's
// date navigation and date counts, ratings of a selection and the re-typing of assets.
#include <gtest/gtest.h>

#include "asset_fixture.h"
#include "catalog/storage/tables/thumb_table.h"
#include "catalog/storage/tables/type_tables.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Parts that are not given stay zero, so a plain date means midnight. An impossible date fails the
// expectation in the calling test, but a value is still returned.
DBDateTime At(int y, int mo, int d, int h = 0, int mi = 0) {
  SYSTEMTIME st{};
  st.wYear = WORD(y);
  st.wMonth = WORD(mo);
  st.wDay = WORD(d);
  st.wHour = WORD(h);
  st.wMinute = WORD(mi);
  DBDateTime v;
  EXPECT_TRUE(v.FromSystemTime(st));
  return v;
}

// The cases fill this by position, so the order of the members matters: {1, "f", date, 0, 1} is a
// visible row of file type 1, the type used here for folder placeholders. Left-out members fall
// back to a visible, unrated row of file type 2.
struct Row {
  std::int64_t folder = 1;
  const char* name;
  DBDateTime date;
  int hidden = 0;
  std::int64_t fileType = 2;
  int rating = 0;
};

// An asset catalog with rows made from a table of cases.
struct Assets : AssetCatalog {
  std::int64_t Add(const Row& r) {
    const std::int64_t id = AddAsset(r.folder, r.name);
    CDBAssetTable* t = AssetCatalog::Assets();
    // AddAsset has already released its locks, so the row is found and locked again before the
    // remaining columns are changed.
    EXPECT_EQ(t->SeekAsset(id), kDbOk);
    EXPECT_EQ(t->LockRecord(t->GetDataHandle()->RecNo()), kDbOk);
    DBDateTime date = r.date;
    EXPECT_EQ(t->SetDateTime(date, "ZAVDATE"), kDbOk);
    EXPECT_EQ(t->SetInt("ISHIDDEN", r.hidden), kDbOk);
    EXPECT_EQ(t->SetInt64("FILE_TP_ID", r.fileType), kDbOk);
    EXPECT_EQ(t->SetInt("RATING", r.rating), kDbOk);
    // The argument is evaluated first, so the record is written while the lock is still held, and
    // the unlock follows even when the write fails.
    EXPECT_EQ(t->UnlockAll(t->WriteRecord()), kDbOk);
    return id;
  }
  // Inside this struct the name Assets means the struct itself and hides the inherited accessor,
  // which is why the call is qualified.
  CDBAssetTable* T() const { return AssetCatalog::Assets(); }
};

// Keeps the first eight characters, year, month and day, so 1 May 2004 gives 20040501 and the time
// of day drops out of comparisons. An empty date gets a visible word for failure messages.
std::string Text(const DBDateTime& d) {
  return d.IsEmpty() ? "<none>" : d.Format().substr(0, 8);
}

}  // namespace

TEST(CatalogAssetQueries, CountsAndListsByFolderAndFileType) {
  Assets a;
  // Starting at -1 shows that the call itself writes the zero for an empty folder.
  std::int64_t count = -1;
  EXPECT_EQ(a.T()->CountFolderAssets(7, count), kDbOk);
  EXPECT_EQ(count, 0) << "a folder without assets";

  a.Add({7, "a.jpg", At(2004, 5, 1)});
  a.Add({7, "b.jpg", At(2004, 5, 2)});
  a.Add({7, "Sub", {}, 0, 1});  // the placeholder of a sub-folder
  const std::int64_t gone = a.Add({7, "c.jpg", At(2004, 5, 3)});
  a.Add({8, "other.jpg", At(2004, 5, 4), 0, 3});
  ASSERT_EQ(a.T()->CDBTableBase::DeleteByID(gone), kDbOk);

  EXPECT_EQ(a.T()->CountFolderAssets(7, count), kDbOk);
  // Two photos and the Sub placeholder count; the deleted c.jpg and the row in folder 8 do not.
  EXPECT_EQ(count, 3);
  foundation::CollectionClass<CDBAssetRec> images, all, typed;
  // The flag decides about placeholders: false leaves out the row of file type 1 and gives two,
  // true includes it and gives three.
  EXPECT_EQ(a.T()->GetAssetsInFolder(7, false, images), kDbOk);
  EXPECT_EQ(images.GetCount(), 2);
  EXPECT_EQ(a.T()->GetAssetsInFolder(7, true, all), kDbOk);
  EXPECT_EQ(all.GetCount(), 3);
  EXPECT_EQ(a.T()->GetAssetsInFolder(7, true, all), kDbOk);
  EXPECT_EQ(all.GetCount(), 3) << "an asset already listed is not added again";
  EXPECT_EQ(a.T()->GetAssetsOfFileType(3, typed), kDbOk);
  // This has to stop the test on failure, because the next line dereferences the first entry.
  ASSERT_EQ(typed.GetCount(), 1);
  EXPECT_EQ(typed.GetFirst()->name, "other.jpg");
}

TEST(CatalogAssetQueries, DateNavigation) {
  Assets a;
  CDBAssetTable::DateFilter none;
  DBDateTime first, last, out;
  EXPECT_EQ(a.T()->GetDateRange("ZAVDATE", none, {}, {}, first, last), kDbNotFound)
      << "an empty table";

  a.Add({1, "undated", {}});
  a.Add({1, "folder", At(2001, 1, 1), 0, 1});  // a folder placeholder never counts
  a.Add({1, "a", At(2004, 3, 1)});
  a.Add({1, "b", At(2004, 5, 1)});
  a.Add({1, "c", At(2004, 5, 1)});
  a.Add({1, "hidden", At(2004, 7, 1), 1});
  a.Add({1, "d", At(2004, 9, 1)});

  // The lower bound is exclusive and the upper one inclusive. With 1 September as lower bound the
  // row of that day is not found, while 1 May as upper bound still returns 1 May. The bounded case
  // ends at 1 July because the empty filter lets the hidden row through.
  const struct {
    const char* name;
    DBDateTime lower, upper;
    int rc;
    const char *first, *last;
  } ranges[] = {
      {"both open", {}, {}, kDbOk, "20040301", "20040901"},
      {"bounded", At(2004, 4, 1), At(2004, 8, 1), kDbOk, "20040501", "20040701"},
      {"upper at a date", {}, At(2004, 5, 1), kDbOk, "20040301", "20040501"},
      {"all at the lower bound", At(2004, 9, 1), {}, kDbNotFound, "", ""},
      {"nothing inside", At(2004, 5, 2), At(2004, 6, 1), kDbNotFound, "", ""},
  };
  for (const auto& r : ranges) {
    SCOPED_TRACE(r.name);
    // Cleared for each case, so dates left from the case before cannot satisfy the checks.
    first.Clear();
    last.Clear();
    EXPECT_EQ(a.T()->GetDateRange("ZAVDATE", none, r.lower, r.upper, first, last), r.rc);
    if (r.rc != kDbOk) continue;
    EXPECT_EQ(Text(first), r.first);
    EXPECT_EQ(Text(last), r.last);
  }

  // A filter names a column and the value that excludes a row. Excluding ISHIDDEN 1 leaves the
  // visible rows, and excluding 0 leaves the hidden ones.
  CDBAssetTable::DateFilter skipHidden{"ISHIDDEN", 1, {}};
  CDBAssetTable::DateFilter onlyHidden{"ISHIDDEN", 0, {}};
  // The reference date itself is excluded in both directions, and rows sharing a date count as one
  // stop: next from 1 May skips both b and c and lands on 1 July. With no reference the answer is
  // 1 March, so neither the undated row nor the placeholder of 2001 is taken. Previous among
  // hidden rows finds nothing from 1 July, since the one hidden row lies on the reference.
  const struct {
    const char* name;
    bool next;
    const CDBAssetTable::DateFilter* filter;
    DBDateTime reference;
    int rc;
    const char* date;
  } steps[] = {
      {"next from nothing", true, &none, {}, kDbOk, "20040301"},
      {"next across a shared date", true, &none, At(2004, 5, 1), kDbOk, "20040701"},
      {"next from between dates", true, &none, At(2004, 4, 1), kDbOk, "20040501"},
      {"next from the latest", true, &none, At(2004, 9, 1), kDbNotFound, ""},
      {"next skipping hidden", true, &skipHidden, At(2004, 5, 1), kDbOk, "20040901"},
      {"next of hidden only", true, &onlyHidden, {}, kDbOk, "20040701"},
      {"nothing hidden after", true, &onlyHidden, At(2004, 7, 1), kDbNotFound, ""},
      {"previous from the earliest", false, &none, At(2004, 3, 1), kDbNotFound, ""},
      {"previous across a shared date", false, &none, At(2004, 7, 1), kDbOk, "20040501"},
      {"previous from after the end", false, &none, At(2005, 1, 1), kDbOk, "20040901"},
      {"previous skipping hidden", false, &skipHidden, At(2004, 9, 1), kDbOk, "20040501"},
      {"previous of hidden only", false, &onlyHidden, At(2004, 7, 1), kDbNotFound, ""},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    out.Clear();
    const int rc = s.next ? a.T()->GetNextDate("ZAVDATE", *s.filter, s.reference, out)
                          : a.T()->GetPreviousDate("ZAVDATE", *s.filter, s.reference, out);
    EXPECT_EQ(rc, s.rc);
    if (rc == kDbOk) {
      EXPECT_EQ(Text(out), s.date);
    }
  }
}

TEST(CatalogAssetQueries, CallerColumnNamesAreNeverEvaluated) {
  Assets a;
  a.Add({1, "a", At(2004, 3, 1)});
  DBDateTime first, last;
  // Placed inside an xBase expression, this text would close a parenthesis and add a condition
  // that is true for each row. It has to be refused as a column name, with an error and not an
  // empty result.
  const CDBAssetTable::DateFilter injected{"ISHIDDEN) .OR. (.T.", 1, {}};
  EXPECT_EQ(a.T()->GetDateRange("ZAVDATE", injected, {}, {}, first, last), kDbInvalidArg);
  const CDBAssetTable::DateFilter none;
  // NAME is an existing column that AddAsset fills, yet it is refused as well, because it does not
  // hold a date.
  for (const char* column : {"ZAVDATE) .OR. (.T.", "NO_COLUMN", "NAME"})
    EXPECT_EQ(a.T()->GetNextDate(column, none, {}, first), kDbInvalidArg) << column;
  bool excluded = false;
  EXPECT_EQ(a.T()->IsExcludedByFlag("ISHIDDEN) .OR. (.T.", 1, excluded), kDbInvalidArg);
  DateCountMap counts;
  EXPECT_EQ(a.T()->GetDateCount("ZAVDATE", injected, {}, {}, 1, counts), kDbInvalidArg);
}

TEST(CatalogAssetQueries, CompareDatesByGranularity) {
  const DBDateTime morning = At(2004, 10, 6, 10), night = At(2004, 10, 6, 23);
  // Granularity 0 compares years, 1 goes down to the month, 2 to the day, and 3 also sees the
  // time. 10:00 and 23:00 on one day are therefore equal at 2 and differ at 3. Values outside 0 to
  // 3 give -1 even for two equal dates, so that result alone does not prove that the first date is
  // earlier.
  const struct {
    DBDateTime a, b;
    int granularity, expected;
  } cases[] = {
      {morning, night, 2, 0},    {morning, night, 3, -1},           {night, morning, 3, 1},
      {morning, night, 0, 0},    {At(2004, 9, 30), morning, 1, -1}, {At(2005, 1, 1), morning, 0, 1},
      {morning, morning, 4, -1}, {morning, morning, -1, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CDBAssetTable::CompareDates(c.a, c.b, c.granularity), c.expected)
        << Text(c.a) << " " << Text(c.b) << " at " << c.granularity;
}

TEST(CatalogAssetLists, DateCountsPerUnit) {
  Assets a;
  a.Add({1, "a", At(2004, 5, 1)});
  a.Add({1, "b", At(2004, 5, 20)});
  a.Add({1, "c", At(2004, 6, 2)});
  a.Add({1, "h", At(2004, 6, 3), 1});
  a.Add({1, "f", At(2004, 6, 4), 0, 1});
  CDBAssetTable::DateFilter none, skipHidden{"ISHIDDEN", 1, {}};
  // Each group is keyed by the earliest date counted in it, not by the start of the unit: June
  // appears as 20040602. By year the four photos fall together under 20040501, and the placeholder
  // f is left out. Here the start date is included too, unlike the lower bound of GetDateRange:
  // starting at 20 May still counts b.
  const struct {
    const char* name;
    const CDBAssetTable::DateFilter* filter;
    DBDateTime start, end;
    int granularity;
    std::vector<std::pair<std::string, int>> expected;
  } cases[] = {
      {"by month", &skipHidden, {}, {}, 1, {{"20040501", 2}, {"20040602", 1}}},
      {"hidden counted", &none, {}, {}, 1, {{"20040501", 2}, {"20040602", 2}}},
      {"by day", &skipHidden, {}, {}, 2, {{"20040501", 1}, {"20040520", 1}, {"20040602", 1}}},
      {"inclusive end",
       &skipHidden,
       At(2004, 5, 20),
       At(2004, 6, 2),
       2,
       {{"20040520", 1}, {"20040602", 1}}},
      {"by year", &none, {}, {}, 0, {{"20040501", 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DateCountMap counts;
    ASSERT_EQ(a.T()->GetDateCount("ZAVDATE", *c.filter, c.start, c.end, c.granularity, counts),
              kDbOk);
    std::vector<std::pair<std::string, int>> got;
    // The pairs are compared as a vector, so Dates() must also deliver the dates in ascending
    // order.
    for (const DBDateTime& d : counts.Dates()) got.emplace_back(Text(d), counts.Count(d));
    EXPECT_EQ(got, c.expected);
  }
  DateCountMap counts;
  // A range with no rows is reported as not found, not as success with an empty map.
  EXPECT_EQ(a.T()->GetDateCount("ZAVDATE", none, At(2005, 1, 1), {}, 1, counts), kDbNotFound);
}

TEST(CatalogAssetLists, RatingStatusOfASelection) {
  Assets a;
  const std::int64_t r3a = a.Add({1, "a", {}, 0, 2, 3});
  const std::int64_t r3b = a.Add({1, "b", {}, 0, 2, 3});
  const std::int64_t r5 = a.Add({1, "c", {}, 0, 2, 5});
  const std::int64_t r4a = a.Add({1, "d", {}, 0, 2, 4});
  const std::int64_t r4b = a.Add({1, "e", {}, 0, 2, 4});
  auto status = [&](std::initializer_list<std::int64_t> ids, std::map<int, int>& out) {
    CDBIDVector v;
    for (auto id : ids) v.Add(id);
    return a.T()->GetRatingStatusList(v, out);
  };
  // The map for the failing call starts with an entry that no asset here could produce, so any
  // write to it would show.
  std::map<int, int> mixed, same, missing{{9, 9}};
  EXPECT_EQ(status({r3a, r3b, r5}, mixed), kDbOk);
  // The second number is a status and not a count: 1 means that some of the selection has the
  // rating, 2 that all of it has. Rating 3 gets 1 although two of the three assets carry it, and
  // rating 4 gets 2 when both selected assets do.
  EXPECT_EQ(mixed, (std::map<int, int>{{3, 1}, {5, 1}}));
  EXPECT_EQ(status({r4a, r4b}, same), kDbOk);
  EXPECT_EQ(same, (std::map<int, int>{{4, 2}}));
  EXPECT_EQ(status({r4a, 999}, missing), kDbNotFound);
  EXPECT_EQ(missing, (std::map<int, int>{{9, 9}})) << "left unchanged";
}

TEST(CatalogAssetQueries, FileAndImageTypesChangeTogether) {
  Assets a;
  const std::int64_t x = a.Add({1, "x.jpg", {}, 0, 5});
  const std::int64_t y = a.Add({1, "y.jpg", {}, 0, 5});
  const std::int64_t z = a.Add({1, "z.png", {}, 0, 6});
  const std::int64_t w = a.Add({1, "w.gif", {}, 0, 7});
  // Each entry is keyed by the present file type and holds that type, the new file type and the
  // image type. Type 5 becomes 9 with image type 41, and type 6 stays while its image type becomes
  // 42. The gif has type 7, which has no entry, so its row must keep 7 and 0.
  std::map<std::int64_t, CDBAssetTable::FileTypeChange> changes = {
      {5, {5, 9, 41}},  // re-typed
      {6, {6, 6, 42}},  // the image type only
  };
  ASSERT_EQ(a.T()->UpdateFileAndImageTypes(changes), kDbOk);
  const struct {
    std::int64_t id, fileType, imageType;
  } want[] = {{x, 9, 41}, {y, 9, 41}, {z, 6, 42}, {w, 7, 0}};
  for (const auto& e : want) {
    ASSERT_EQ(a.T()->SeekAsset(e.id), kDbOk);
    EXPECT_EQ(a.T()->GetInt64("FILE_TP_ID"), e.fileType) << e.id;
    EXPECT_EQ(a.T()->GetInt64("IMAGE_TYPE"), e.imageType) << e.id;
  }
}

TEST(CatalogAssetLists, SideRowsByTable) {
  Assets a;
  const std::int64_t id = a.Add({1, "a", {}});
  // The next line dereferences the first entry, so an empty collection has to end the test here.
  ASSERT_FALSE(a.T()->SideTables().empty());
  const std::int64_t sideId = a.T()->SideTables().begin()->first;
  // A missing row and an unknown table both answer false; the caller cannot tell them apart.
  EXPECT_FALSE(a.T()->HasSideRow(id, sideId));
  EXPECT_FALSE(a.T()->HasSideRow(id, 999999)) << "no such side table";
}

TEST(CatalogAssetQueries, BrowseRowsReadNamedColumns) {
  Assets a;
  const std::int64_t id = a.Add({4, "row.jpg", At(2004, 5, 1), 1, 2, 4});
  ASSERT_EQ(a.T()->SeekAsset(id), kDbOk);
  ASSERT_EQ(a.T()->LockRecord(a.T()->GetDataHandle()->RecNo()), kDbOk);
  ASSERT_EQ(a.T()->SetMemo("CAPTION", "a caption"), kDbOk);
  ASSERT_EQ(a.T()->SetInt("WIDTH", 640), kDbOk);
  ASSERT_EQ(a.T()->UnlockAll(a.T()->WriteRecord()), kDbOk);

  // The position decides where a column lands: first the value, then two dates, a text and seven
  // numbers, eleven in all. FOLDER_ID thus goes to basicValue, RATING at index 4 to
  // basicNumbers[0], WIDTH to basicNumbers[1] and ISHIDDEN at index 10 to basicNumbers[6].
  const std::vector<std::string> names = {"FOLDER_ID", "ZAVDATE", "", "CAPTION", "RATING",  "WIDTH",
                                          "HEIGHT",    "",        "", "",        "ISHIDDEN"};
  CDBAssetBasicRec rec;
  ASSERT_EQ(a.T()->GetBasicInfo(id, names, false, rec), kDbOk);
  EXPECT_EQ(rec.name, "row.jpg");
  EXPECT_EQ(rec.basicValue, 4);
  EXPECT_EQ(Text(rec.basicDate1), "20040501");
  EXPECT_TRUE(rec.basicDate2.IsEmpty());
  EXPECT_EQ(rec.basicText, "a caption");
  const std::int32_t numbers[7] = {4, 640, 0, 0, 0, 0, 1};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(rec.basicNumbers[i], numbers[i]) << i;
  EXPECT_EQ(a.T()->GetBasicInfo(987654, names, false, rec), kDbNotFound);

  // Names are columns or nothing: an expression in their place reads nothing.
  std::vector<std::string> bad = names;
  // Index 4 feeds basicNumbers[0], which must still be 0 after the refusal.
  bad[4] = "RATING) .OR. (.T.";
  CDBAssetBasicRec other;
  ASSERT_EQ(a.T()->SeekAsset(id), kDbOk);
  EXPECT_EQ(a.T()->ReadBrowseRow(other, bad, {}, false), kDbInvalidArg);
  EXPECT_EQ(other.basicNumbers[0], 0);
  // A list shorter than the eleven positions is refused too, even though its one name is a real
  // column.
  EXPECT_EQ(a.T()->ReadBrowseRow(other, {"FOLDER_ID"}, {}, false), kDbInvalidArg);

  // Whether any of the given fields holds a value, by the field's data type.
  const struct {
    const char* column;
    int type;
    bool has;
  } fields[] = {
      {"HEIGHT", 0, false}, {"WIDTH", 0, true},  {"FTMODIFIED", 4, false},
      {"ZAVDATE", 4, true}, {"NOTES", 6, false}, {"CAPTION", 6, true},
  };
  for (const auto& f : fields) {
    CDBFieldSetFieldRec field;
    field.columnName = f.column;
    field.dataType = f.type;
    CDBAssetBasicRec r;
    // ReadBrowseRow takes no asset ID and reads the table's current row, so the asset is sought
    // before each read.
    ASSERT_EQ(a.T()->SeekAsset(id), kDbOk);
    ASSERT_EQ(a.T()->ReadBrowseRow(r, names, {field}, false), kDbOk);
    EXPECT_EQ(r.hasExtraValues, f.has ? 1 : 0) << f.column;
  }
}

TEST(CatalogAssetLists, ScanStatusesFromStoredRowsAndThumbnails) {
  Assets a;
  const DBDateTime scanned = At(2005, 3, 4, 10);
  // Photos of 1600 x 1200 scanned at `scanned`, with the thumbnails each one has stored:
  // (width, height) in the first and the second thumbnail table, 0 for none.
  const struct {
    const char* name;
    int small, large;
  } photos[] = {
      {"ok.jpg", 200, 200},
      {"no-small.jpg", 0, 200},
      {"small-too-small.jpg", 160, 200},
      {"no-large.jpg", 200, 0},
      {"large-other-size.jpg", 200, 320},
  };
  for (const auto& p : photos) {
    const std::int64_t id = a.Add({1, p.name, At(2005, 1, 1)});
    CDBAssetTable* t = a.T();
    ASSERT_EQ(t->SeekAsset(id), kDbOk);
    ASSERT_EQ(t->LockRecord(t->GetDataHandle()->RecNo()), kDbOk);
    DBDateTime stamp = scanned;
    ASSERT_EQ(t->SetDateTime(stamp, "LMTSCNCMPL"), kDbOk);
    ASSERT_EQ(t->SetInt("WIDTH", 1600), kDbOk);
    ASSERT_EQ(t->SetInt("HEIGHT", 1200), kDbOk);
    ASSERT_EQ(t->UnlockAll(t->WriteRecord()), kDbOk);
    // The number in each pair is the thumbnail table and the other part the width to store there;
    // a width of 0 leaves that table without a row for the photo.
    for (const auto& [def, width] : {std::pair{1, p.small}, {2, p.large}}) {
      if (width == 0) continue;
      CDBThumbnailRec thumb;
      thumb.assetId = id;
      thumb.width = width;
      // Keeps the 4:3 shape of the 1600 x 1200 photo: 200 gives 150, 160 gives 120 and 320 gives
      // 240.
      thumb.height = width * 3 / 4;
      thumb.SetData("jpeg", 4);
      ASSERT_EQ(a.core.GetCatalog()->GetThumbTable(def)->AddRecord(thumb), kDbOk);
    }
  }
  const DBDateTime later = At(2005, 3, 5);
  // Status 1 means up to date, 2 that the file time differs or a thumbnail is missing, 3 that the
  // folder has no such name, and 4 comes back for folder 0. A first thumbnail of 160 gives 7 and a
  // second one of 320 gives 6. Without thumbs the stored thumbnails are ignored; with thumbs but
  // without size, a missing or small first thumbnail still gives 1.
  const struct {
    std::int64_t folder;
    const char* name;
    DBDateTime fileTime;
    bool thumbs, size;
    int status;
  } cases[] = {
      {1, "ok.jpg", scanned, false, false, 1},
      {1, "ok.jpg", later, true, true, 2},
      {1, "missing.jpg", scanned, false, false, 3},
      {0, "ok.jpg", scanned, false, false, 4},
      {1, "", scanned, false, false, 4},
      {1, "ok.jpg", scanned, true, true, 1},
      {1, "no-small.jpg", scanned, true, true, 2},
      {1, "no-small.jpg", scanned, true, false, 1},
      {1, "small-too-small.jpg", scanned, true, true, 7},
      {1, "small-too-small.jpg", scanned, true, false, 1},
      {1, "no-large.jpg", scanned, true, true, 2},
      {1, "large-other-size.jpg", scanned, true, true, 6},
      {1, "large-other-size.jpg", scanned, false, false, 1},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(std::string(cs.name) + " in " + std::to_string(cs.folder));
    CDBAssetRec rec, after;
    rec.folderId = after.folderId = cs.folder;
    rec.name = after.name = cs.name;
    rec.ftModified = cs.fileTime;
    // after asks for the same folder and name as rec, so it would receive a status if the scan
    // went on past the null entry; 0 shows that it stopped there.
    std::vector<CDBAssetRec*> request = {&rec, nullptr, &after};
    ASSERT_EQ(a.T()->GetScanInfo(request, kAssetMaskName, nullptr, cs.thumbs, cs.size, 200, 150),
              kDbOk);
    EXPECT_EQ(int(rec.scanStatus), cs.status);
    EXPECT_EQ(int(after.scanStatus), 0) << "nothing past the null entry";
    // Statuses 1 and 2 come from a stored row, so the scan must also have filled in its ID.
    if (cs.status <= 2) {
      EXPECT_GT(rec.id, 0);
    }
  }
}
