// The query service on real catalogs: asset-ID look-ups that may add the missing files,
// the browse rows of a folder's files, the calendar's date questions with their checks, and
// the small questions (rescan list, photo-disc version).
#include <gtest/gtest.h>

#include <cstdlib>

#include "query_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Runs the query service against real catalogs built by the QueryCatalog fixture and checks its
// answers, its return codes and what it leaves behind. Entry builds the look-up records that the
// asset-ID and browse tests pass in; the service writes its answers into those same records, so
// the tests read them back afterwards. Most tests walk a table of cases over one shared catalog,
// and in two of them a row depends on an asset that an earlier row added, so their order matters.
// The photo-disc test gets its input tables from a Python script run through the shell.
CDBAssetLookupRec Entry(std::int64_t folder, const std::string& name) {
  CDBAssetLookupRec e;
  e.folderId = folder;
  e.name = name;
  e.fileTypeId = kUnknownFileType;
  e.assetId = -1;  // shows whether the look-up wrote it
  return e;
}

TEST(CatalogQueryService, AssetIDsByFolderAndName) {
  QueryCatalog c;
  const std::int64_t folder = c.Folder(c.Root(), "\\photos\\");
  const std::int64_t a = c.NewAsset(folder, "a.jpg");
  const std::int64_t b = c.NewAsset(folder, "B.JPG");

  std::int64_t id = 0;
  EXPECT_EQ(c.Q()->GetAssetID(folder, "B.JPG", &id), kDbOk);
  EXPECT_EQ(id, b);
  EXPECT_EQ(c.Q()->GetAssetID(folder, "b.jpg", &id), kDbNotFound) << "names keep their case";
  // The name exists, but under another folder ID: the look-up goes by folder and name together.
  EXPECT_EQ(c.Q()->GetAssetID(folder + 1, "a.jpg", &id), kDbNotFound);

  struct Case {
    const char* name;
    bool create;
    // 0 expects no asset and -3 expects the ID remembered from the -2 case; other values are
    // compared as they stand.
    std::vector<std::int64_t> ids;  // -2: a new asset
    std::vector<int> added;
  } cases[] = {
      {"absent one answered 0", false, {a, 0, b}, {0, 0, 0}},
      {"absent one created", true, {a, -2, b}, {0, 1, 0}},
      {"created before is found", true, {a, -3, b}, {0, 0, 0}},
  };
  // Lives outside the loop because the second case sets it, while the third case and the
  // GetAssetInfo check after the loop read it. Moving the -3 row before the -2 row would compare
  // against 0.
  std::int64_t created = 0;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Built afresh in each round, so the answers of one case cannot pass for those of the next.
    CDBAssetLookupRec entries[] = {Entry(folder, "a.jpg"), Entry(folder, "new.jpg"),
                                   Entry(folder, "B.JPG")};
    ASSERT_EQ(c.Q()->GetAssetIDList(entries, 3, k.create), kDbOk);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(entries[i].added, k.added[std::size_t(i)]) << i;
      if (k.ids[std::size_t(i)] == -2) {
        created = entries[i].assetId;
        // A new asset gets an ID above those handed out before it; b was the last one made.
        EXPECT_GT(created, b);
      } else if (k.ids[std::size_t(i)] == -3) {
        EXPECT_EQ(entries[i].assetId, created);
      } else {
        EXPECT_EQ(entries[i].assetId, k.ids[std::size_t(i)]) << i;
      }
    }
  }
  // Reads the created asset back through the asset service, which shows that the look-up stored a
  // real row with the entry's name, folder and file type, and did not just hand out a number.
  CDBAssetRec made;
  ASSERT_EQ(c.Assets()->GetAssetInfo(created, asset_column::kAllColumns, nullptr, &made), kDbOk);
  EXPECT_EQ(made.name, "new.jpg");
  EXPECT_EQ(made.folderId, folder);
  EXPECT_EQ(made.fileTypeId, kUnknownFileType);

  // An add that fails (no such folder) leaves its entry at 0 and the loop goes on; its code
  // is the answer only when it was the last entry.
  const struct {
    const char* name;
    bool failingFirst;
    int rc;
  } failing[] = {{"failed add before a found entry", true, kDbOk},
                 {"failed add last", false, kDbNoReference}};
  for (const auto& k : failing) {
    SCOPED_TRACE(k.name);
    // No folder has this ID, so adding nowhere.jpg fails with kDbNoReference, while a.jpg exists
    // and is simply found.
    CDBAssetLookupRec entries[] = {Entry(folder, "a.jpg"), Entry(folder + 999, "nowhere.jpg")};
    // Swapping turns the order into nowhere.jpg, a.jpg. The look-up of a.jpg then comes last and
    // its kDbOk is the answer; unswapped, the failed add comes last and kDbNoReference is
    // returned. The two references below follow the same flag.
    if (k.failingFirst) std::swap(entries[0], entries[1]);
    EXPECT_EQ(c.Q()->GetAssetIDList(entries, 2, true), k.rc);
    const CDBAssetLookupRec& bad = entries[k.failingFirst ? 0 : 1];
    const CDBAssetLookupRec& good = entries[k.failingFirst ? 1 : 0];
    EXPECT_EQ(bad.assetId, 0);
    EXPECT_EQ(bad.added, 0);
    EXPECT_EQ(good.assetId, a);
  }

  // Entry presets assetId to -1 and a look-up that finds nothing writes 0, so a -1 that survives
  // proves the record was not touched.
  CDBAssetLookupRec none[1] = {Entry(folder, "x")};
  EXPECT_EQ(c.Q()->GetAssetIDList(none, 0, true), kDbOk);
  EXPECT_EQ(none[0].assetId, -1) << "no entry is read past the count";
  // A null array with a count above zero is refused instead of being read.
  EXPECT_EQ(c.Q()->GetAssetIDList(nullptr, 2, false), kDbInvalidArg);
}

TEST(CatalogQueryService, ReadOnlyConnectionAddsNothingButStillReads) {
  std::string folderPath;
  std::int64_t folder = 0, a = 0;
  {
    // The writing catalog lives in its own block, so it is closed before the read-only connection
    // opens the same folder. Only the path and the two IDs are carried out.
    QueryCatalog w;
    folderPath = w.folder;
    folder = w.Folder(w.Root(), "\\f\\");
    a = w.NewAsset(folder, "a.jpg");
  }
  QueryCatalog r(folderPath, kConnReadOnly);
  // Taken after the read-only connection is open, so the comparison at the end covers the queries
  // alone and not what opening may do to the files.
  const auto before = CatalogBytes(folderPath);

  CDBAssetLookupRec ids[] = {Entry(folder, "a.jpg"), Entry(folder, "new.jpg")};
  // The create flag alone decides the refusal: a.jpg exists and would need no add, yet it gets no
  // answer either.
  EXPECT_EQ(r.Q()->GetAssetIDList(ids, 2, true), kDbReadOnly);
  EXPECT_EQ(ids[0].assetId, -1) << "refused before any look-up";
  EXPECT_EQ(r.Q()->GetAssetIDList(ids, 2, false), kDbOk);
  EXPECT_EQ(ids[0].assetId, a);
  // Now 0 instead of -1: the entry was looked up and the asset is absent, which is no error when
  // nothing is to be created.
  EXPECT_EQ(ids[1].assetId, 0);

  const struct {
    const char* name;
    std::int32_t flags;
    int rc;
    int rows;
  } browse[] = {
      {"browsing is a read", 0, kDbOk, 1},
      {"with categories still a read", kBrowseWithCategories, kDbOk, 1},
      {"adding the missing file is a write", kBrowseAddMissing, kDbReadOnly, 0},
  };
  for (const auto& k : browse) {
    SCOPED_TRACE(k.name);
    CDBAssetLookupRec entries[] = {Entry(folder, "a.jpg"), Entry(folder, "new.jpg")};
    RecordPtrVector<CDBAssetBasicRec> rows;
    // Makes the vector delete the row records that the service puts into it.
    rows.ownsRecords = true;
    EXPECT_EQ(r.Q()->GetBrowseInfo(entries, 2, nullptr, 0, k.flags, &rows), k.rc);
    EXPECT_EQ(rows.GetCount(), k.rows);
  }
  EXPECT_EQ(CatalogBytes(folderPath), before);
}

// The cases share one catalog. The second row adds missing.jpg, so the later successful rows
// expect three names even without kBrowseAddMissing; placing them earlier would break their
// expectations.
TEST(CatalogQueryService, BrowseRowsFollowTheEntries) {
  QueryCatalog c;
  const std::int64_t folder = c.Folder(c.Root(), "\\b\\");
  CDBAssetRec rec;
  rec.folderId = folder;
  rec.fileTypeId = kUnknownFileType;
  rec.name = "first.jpg";
  // The value that comes back as basicValue when the rating field sits in the first column slot.
  rec.rating = 4;
  rec.caption = "a caption";
  ASSERT_EQ(c.Assets()->AddAsset(&rec), kDbOk);
  // AddAsset writes the new ID into the record it was given.
  const std::int64_t first = rec.id;
  const std::int64_t last = c.NewAsset(folder, "last.jpg");
  const std::int64_t category = c.Category("Trips");
  // Just the first asset gets a category, so its row must show categorisedFlag 1 and that of
  // last.jpg 0.
  c.Link(first, category);

  const CDBFieldSetFieldRec rating = c.FieldOf("RATING");
  const CDBFieldSetFieldRec idField = c.FieldOfKind(kFieldID, false);

  // Columns: the first slot is the rating as the row's number.
  std::vector<std::int64_t> columns(11, 0);
  // The other ten slots stay 0, which the service takes as no column.
  columns[0] = rating.id;

  struct Case {
    const char* name;
    std::vector<std::int64_t> fields;
    std::int32_t flags;
    int rc;
    std::vector<std::string> rows;  // names in order
  } cases[] = {
      {"absent middle entry gives no row", {}, 0, kDbOk, {"first.jpg", "last.jpg"}},
      {"absent middle entry added",
       {},
       kBrowseAddMissing,
       kDbOk,
       {"first.jpg", "missing.jpg", "last.jpg"}},
      {"a column field", columns, 0, kDbOk, {"first.jpg", "missing.jpg", "last.jpg"}},
      {"an ID field has no column", {idField.id}, 0, kDbInvalidArg, {}},
      {"an ID field as twelfth only marks",
       [&] {
         // Eleven column slots are filled, so this lands at index 11, the twelfth. The same ID
         // field in slot one is refused with kDbInvalidArg by the case above.
         auto f = columns;
         f.push_back(idField.id);
         return f;
       }(),
       kBrowseWithCategories,
       kDbOk,
       {"first.jpg", "missing.jpg", "last.jpg"}},
      {"an unknown field", {987654}, 0, kDbNotFound, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CDBAssetLookupRec entries[] = {Entry(folder, "first.jpg"), Entry(folder, "missing.jpg"),
                                   Entry(folder, "last.jpg")};
    RecordPtrVector<CDBAssetBasicRec> rows;
    rows.ownsRecords = true;
    EXPECT_EQ(
        c.Q()->GetBrowseInfo(entries, 3, k.fields.data(), int(k.fields.size()), k.flags, &rows),
        k.rc);
    // Stops the test on a wrong count, since the loop and the checks below index into the rows.
    ASSERT_EQ(rows.GetCount(), int(k.rows.size()));
    for (int i = 0; i < rows.GetCount(); ++i) {
      EXPECT_EQ(rows.GetAt(i)->name, k.rows[std::size_t(i)]);
      EXPECT_NE(rows.GetAt(i)->id, 0) << "each row carries its asset";
    }
    // The refused cases have no rows, so GetAt(0) below has nothing to read.
    if (k.rc != kDbOk) continue;
    EXPECT_EQ(rows.GetAt(0)->id, first);
    EXPECT_EQ(rows.GetAt(rows.GetCount() - 1)->id, last);
    // The successful cases that pass fields both start with the rating, so the first row must
    // carry its 4.
    if (!k.fields.empty()) {
      EXPECT_EQ(rows.GetAt(0)->basicValue, 4);
    }
    // Row 2 is last.jpg here because the flagged case runs after missing.jpg was added and so has
    // three rows.
    if (k.flags & kBrowseWithCategories) {
      EXPECT_EQ(rows.GetAt(0)->categorisedFlag, 1);
      EXPECT_EQ(rows.GetAt(2)->categorisedFlag, 0);
    }
  }
}

TEST(CatalogQueryService, AssetsOfAFolder) {
  QueryCatalog c;
  const std::int64_t root = c.Root();
  const std::int64_t folder = c.Folder(root, "\\p\\");
  c.Folder(root, "\\p\\sub\\");  // leaves a placeholder asset in \p\ .
  c.NewAsset(folder, "a.jpg");
  c.NewAsset(folder, "b.jpg");
  foundation::CollectionClass<CDBAssetRec> files, all;
  EXPECT_EQ(c.Q()->GetAssetListByFolder(folder, false, &files), kDbOk);
  // The two files; the placeholder that stands for the subfolder is left out.
  EXPECT_EQ(files.GetCount(), 2);
  EXPECT_EQ(c.Q()->GetAssetListByFolder(folder, true, &all), kDbOk);
  // With the flag set the placeholder counts too: 2 + 1 = 3.
  EXPECT_EQ(all.GetCount(), 3);
  EXPECT_EQ(c.Q()->GetAssetListByFolder(folder, true, nullptr), kDbInvalidArg);
}

TEST(CatalogQueryService, DateQuestionsCheckTheirFields) {
  QueryCatalog c;
  const std::int64_t folder = c.Folder(c.Root(), "\\d\\");
  c.Dated(folder, "a", Day(2004, 3, 1));
  c.Dated(folder, "b", Day(2004, 5, 1));
  c.Dated(folder, "c", Day(2004, 5, 1));
  // The one asset that the ISHIDDEN filter drops: the count for 2004 falls from 4 to 3, and
  // GetPreviousDate steps over its July date.
  c.Dated(folder, "hidden", Day(2004, 7, 1), 1);
  c.Dated(folder, "d", Day(2005, 9, 1));

  const std::int64_t zav = c.FieldOf("ZAVDATE").id;
  const std::int64_t hidden = c.FieldOf("ISHIDDEN").id;
  const std::int64_t rating = c.FieldOf("RATING").id;
  const std::int64_t unindexed = c.FieldOfKind(kFieldDateTime, false).id;
  // An empty date, which leaves that end of the range open.
  const DBDateTime none;

  struct Case {
    const char* name;
    std::int64_t date, filter;
    int filterValue;
    DBDateTime from, to;
    // Three codes, because the calls take different arguments. GetNextDate has no from and to, so
    // a reversed range fails the other two calls while it still answers.
    int countRc, rangeRc, nextRc;
    std::vector<std::pair<std::string, int>> counts;  // year → assets
    const char *first, *last, *next;
  } cases[] = {
      {"no date field",
       0,
       0,
       0,
       none,
       none,
       kDbInvalidArg,
       kDbInvalidArg,
       kDbInvalidArg,
       {},
       "<none>",
       "<none>",
       "<none>"},
      {"from after to",
       zav,
       0,
       0,
       Day(2005, 1, 1),
       Day(2004, 1, 1),
       kDbInvalidArg,
       kDbInvalidArg,
       kDbOk,
       {},
       "<none>",
       "<none>",
       "20040301"},
      {"not a date field",
       rating,
       0,
       0,
       none,
       none,
       kDbInvalidArg,
       kDbInvalidArg,
       kDbInvalidArg,
       {},
       "<none>",
       "<none>",
       "<none>"},
      {"date field without an index",
       unindexed,
       0,
       0,
       none,
       none,
       kDbDateQuery,
       kDbDateQuery,
       kDbDateQuery,
       {},
       "<none>",
       "<none>",
       "<none>"},
      {"filter field not Boolean",
       zav,
       rating,
       1,
       none,
       none,
       kDbInvalidArg,
       kDbInvalidArg,
       kDbInvalidArg,
       {},
       "<none>",
       "<none>",
       "<none>"},
      {"unknown filter field",
       zav,
       987654,
       1,
       none,
       none,
       kDbNotFound,
       kDbNotFound,
       kDbNotFound,
       {},
       "<none>",
       "<none>",
       "<none>"},
      {"every asset",
       zav,
       0,
       0,
       none,
       none,
       kDbOk,
       kDbOk,
       kDbOk,
       {{"2004", 4}, {"2005", 1}},
       "20040301",
       "20050901",
       "20040301"},
      {"hidden ones left out",
       zav,
       hidden,
       1,
       none,
       none,
       kDbOk,
       kDbOk,
       kDbOk,
       {{"2004", 3}, {"2005", 1}},
       "20040301",
       "20050901",
       "20040301"},
      {"a range without assets",
       zav,
       0,
       0,
       Day(2006, 1, 1),
       Day(2007, 1, 1),
       kDbOk,
       kDbNotFound,
       kDbOk,
       {},
       "<none>",
       "<none>",
       "20040301"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    foundation::CollectionClass<CDBDateCountRec> counts;
    EXPECT_EQ(c.Q()->GetDateCount(k.date, k.filter, k.filterValue, 0, k.from, k.to, 0, nullptr, 0,
                                  &counts),
              k.countRc);
    std::vector<std::pair<std::string, int>> got;
    // Keeps the first four characters of the date text, so a group dated in 2004 becomes the pair
    // 2004 and its count.
    for (auto* r = counts.GetFirst(); r; r = counts.GetNext())
      got.emplace_back(Text(r->date).substr(0, 4), r->count);
    EXPECT_EQ(got, k.counts);

    DBDateTime first = Day(1999, 1, 1), last = Day(1999, 1, 1);
    EXPECT_EQ(c.Q()->GetDateRange(k.date, k.filter, k.filterValue, 0, k.from, k.to, nullptr, 0,
                                  &first, &last),
              k.rangeRc);
    EXPECT_EQ(Text(first), k.first) << "no made-up dates";
    EXPECT_EQ(Text(last), k.last);

    // The search starts in 2000, before the earliest asset, so an accepted case must give 1 March
    // 2004.
    DBDateTime next;
    EXPECT_EQ(
        c.Q()->GetNextDate(k.date, k.filter, k.filterValue, 0, nullptr, 0, Day(2000, 1, 1), &next),
        k.nextRc);
    if (k.nextRc == kDbOk) {
      EXPECT_EQ(Text(next), k.next);
    }
  }

  DBDateTime out;
  // The start date itself is not a hit: asset d lies exactly on it, and still nothing is found.
  EXPECT_EQ(c.Q()->GetNextDate(zav, 0, 0, 0, nullptr, 0, Day(2005, 9, 1), &out), kDbNotFound)
      << "after the last date";
  EXPECT_EQ(c.Q()->GetPreviousDate(zav, 0, 0, 0, nullptr, 0, Day(2005, 9, 1), &out), kDbOk);
  EXPECT_EQ(Text(out), "20040701");
  EXPECT_EQ(c.Q()->GetPreviousDate(zav, hidden, 1, 0, nullptr, 0, Day(2005, 9, 1), &out), kDbOk);
  EXPECT_EQ(Text(out), "20040501") << "the hidden asset is skipped";
  // Strict in this direction as well: the earliest asset lies on the start date and does not count
  // as previous.
  EXPECT_EQ(c.Q()->GetPreviousDate(zav, 0, 0, 0, nullptr, 0, Day(2004, 3, 1), &out), kDbNotFound);

  // Asset types keep only assets whose file type belongs to one of them: the catalog's
  // unknown file type is in none of a new asset type.
  const std::int64_t noType = 987654;
  foundation::CollectionClass<CDBDateCountRec> counts;
  // A type filter that matches nothing is a valid question with an empty answer, not an error.
  EXPECT_EQ(c.Q()->GetDateCount(zav, 0, 0, 0, none, none, 0, &noType, 1, &counts), kDbOk);
  EXPECT_EQ(counts.GetCount(), 0);
}

TEST(CatalogQueryService, RescanListIsHandedOverOnce) {
  QueryCatalog c;
  std::unique_ptr<CDBIDVector> list;
  EXPECT_EQ(c.Q()->GetReScanVector(&list), kDbOk);
  // Nothing to rescan is reported as success with a null list.
  EXPECT_EQ(list, nullptr);
  // Puts an ID into the list kept by the asset rows, the place the service takes it from.
  c.AssetRows()->RescanList().Add(42);
  EXPECT_EQ(c.Q()->GetReScanVector(&list), kDbOk);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->Ids(), std::vector<std::int64_t>{42});
  // The pointer still holds the list from the call before, so this also shows that the service
  // resets it to null.
  EXPECT_EQ(c.Q()->GetReScanVector(&list), kDbOk);
  EXPECT_EQ(list, nullptr);
}

// Config tables written by an independent DBF writer, one folder per case (an empty case
// leaves its folder without one).
std::vector<std::string> DiscFolders(const std::vector<std::string>& cases) {
  std::vector<std::string> folders;
  std::string cmd =
      "/usr/bin/python3 '" + picora::test::DataPath("catalog/write_config_dbf.py").string() + "'";
  for (const std::string& what : cases) {
    folders.push_back(picora::test::MakeTempDir("disc").string());
    // The script takes pairs of a folder and what to write there. An empty case makes the folder
    // but adds no pair.
    if (!what.empty()) cmd += " '" + folders.back() + "' " + what;
  }
  cmd += " 2>/dev/null";
  // Zero means that the script ran and ended well; otherwise the message shows the command, so it
  // can be repeated by hand.
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return folders;
}

TEST(CatalogQueryService, PhotoDiscVersionFromTheConfigTable) {
  QueryCatalog c;
  // The stored value 0 gives version 3 and 1 gives 4. Other numbers, an empty table, a table
  // without the entry and a missing table all give 0.
  const std::vector<std::pair<std::string, int>> cases = {
      {"0", 3}, {"1", 4}, {"2", 0}, {"-1", 0}, {"empty", 0}, {"other", 0}, {"", 0},
  };
  std::vector<std::string> whats;
  for (const auto& k : cases) whats.push_back(k.first);
  const std::vector<std::string> folders = DiscFolders(whats);
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].first);
    // No case expects -5, so a call that fails to write the output shows up.
    std::int32_t version = -5;
    // Succeeds in all cases: a missing or unusable setting is answered by version 0, not by an
    // error code.
    EXPECT_EQ(c.Q()->GetPhotoDiscVersion(&version, folders[i]), kDbOk);
    EXPECT_EQ(version, cases[i].second);
  }
}

}  // namespace
