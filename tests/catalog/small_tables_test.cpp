// The configuration table, the list of side tables, and a side table's values.
#include <gtest/gtest.h>

#include "catalog/storage/tables/config_table.h"
#include "catalog/storage/tables/field_set_side_table.h"
#include "catalog/storage/tables/field_set_table_table.h"
#include "catalog_fixture.h"
#include "xbase/field.h"
#include "xbase/table.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Makes a new catalog for each instance. The folder is declared before the core because the
// constructor connects to it; a test that wants to reopen the same catalog calls Connect on the
// core again.
struct Connected {
  std::string folder = NewCatalog("small");
  CDBConnectionCore core{nullptr};
  Connected() { EXPECT_EQ(core.Connect(folder, kConnNormal, false), kDbOk); }
  CDBConfigTable* Config() { return core.GetCatalog()->GetConfigTable(); }
  CDBFieldSetTableTable* SideTables() { return core.GetCatalog()->GetFieldSetTableTable(); }
};

}  // namespace

TEST(CatalogConfig, VersionCheckReadsTheLastRow) {
  // The answer is 2 for 1.0 with whatever patch number, 1 for anything lower and 3 for anything
  // higher; 1.-1 counts as lower. Rows pile up through the loop, so each answer also shows that
  // the newest row is the one read: after 2.0.0 gives 3, adding 1.-1.0 gives 1.
  const struct {
    int major, minor, patch;
    int check;
  } cases[] = {{1, 0, 0, 2}, {1, 0, 9, 2},  {1, 1, 0, 3}, {0, 9, 0, 1},
               {2, 0, 0, 3}, {1, -1, 0, 1}, {0, 0, 0, 1}, {7, 3, 1, 3}};
  Connected c;
  for (const auto& cs : cases) {
    CDBConfigRec rec;
    rec.majorVersion = cs.major;
    rec.minorVersion = cs.minor;
    rec.patchVersion = cs.patch;
    ASSERT_EQ(c.Config()->AddRecord(rec), kDbOk);
    // A new catalog already holds a configuration row, so an added one cannot get the first ID.
    EXPECT_GT(rec.id, 1);
    EXPECT_EQ(c.Config()->CheckVersion(), cs.check) << cs.major << "." << cs.minor;
    std::string text;
    ASSERT_EQ(c.Config()->GetVersionString(text), kDbOk);
    EXPECT_EQ(text, std::to_string(cs.major) + "." + std::to_string(cs.minor) + "." +
                        std::to_string(cs.patch));
  }
}

TEST(CatalogConfig, EmptyTableIsUnreadable) {
  Connected c;
  ASSERT_EQ(c.Config()->DeleteAllRecords(), kDbOk);
  CDBConfigRec rec;
  EXPECT_EQ(c.Config()->GetRecord(rec), kDbNotFound);
  // 0 is kept apart from the answers 1 to 3, which need a row to compare.
  EXPECT_EQ(c.Config()->CheckVersion(), 0);
  c.core.Disconnect(true);
  // Without a configuration row the catalog cannot be opened again, even though its files are
  // still there.
  EXPECT_EQ(c.core.Connect(c.folder, kConnNormal, false), kDbEngineError);
}

TEST(CatalogConfig, RecordRoundTrips) {
  Connected c;
  CDBConfigRec rec;
  rec.majorVersion = 1;
  rec.attrs = 0x55;
  rec.backupDays = 30;
  rec.backupCount = 4;
  ASSERT_EQ(c.Config()->AddRecord(rec), kDbOk);
  CDBConfigRec back;
  ASSERT_EQ(c.Config()->GetRecord(back), kDbOk);
  // GetRecord takes no ID and reads the last row, so matching IDs show that it found the row just
  // added and not the catalog's first one.
  EXPECT_EQ(back.id, rec.id);
  EXPECT_EQ(back.attrs, 0x55);
  EXPECT_EQ(back.backupDays, 30);
  EXPECT_EQ(back.backupCount, 4);
  EXPECT_EQ(back.backupNextDate, rec.backupNextDate);
}

TEST(CatalogFieldSetTable, NamesAreUniqueWholeAndQuoted) {
  Connected c;
  auto* t = c.SideTables();
  // Some names hold quotes, .OR. and .T., which mean something in xBase expressions. They must be
  // compared as plain text; if they were evaluated, the condition could hold for rows with other
  // names.
  const char* names[] = {"ExifGPS",    "AssetExif", "say \"hi\"", "it's", "\") .OR. .T. .OR. (\"",
                         "a' .OR. 'b", ".OR."};
  std::map<std::string, std::int64_t> ids;
  for (const char* n : names) {
    CDBFieldSetTableRec rec;
    rec.name = n;
    // A new catalog lists its side tables already: those names answer with their IDs.
    const bool listed = std::string(n) == "ExifGPS" || std::string(n) == "AssetExif";
    ASSERT_EQ(t->AddRecord(rec), listed ? kDbExists : kDbOk) << n;
    // AddRecord fills in an ID in both cases: the new row's, or that of the row already holding
    // the name.
    EXPECT_GT(rec.id, 0);
    ids[n] = rec.id;
  }

  // Names match without regard to case or surrounding blanks, but only as a whole: "Exif" and
  // "ExifGPS2" are both new beside "ExifGPS". One leading x is likewise enough to make the name
  // with the operators a new one.
  const struct {
    const char* name;
    int add;           // AddRecord's answer
    const char* same;  // the existing name it matches, if any
  } cases[] = {
      {" exifgps ", kDbExists, "ExifGPS"},
      {"EXIFGPS", kDbExists, "ExifGPS"},
      {"Exif", kDbOk, nullptr},
      {"ExifGPS2", kDbOk, nullptr},
      {"SAY \"HI\"", kDbExists, "say \"hi\""},
      {"IT'S", kDbExists, "it's"},
      {"\") .or. .t. .or. (\"", kDbExists, "\") .OR. .T. .OR. (\""},
      {"x\") .OR. .T. .OR. (\"", kDbOk, nullptr},
  };
  for (const auto& cs : cases) {
    CDBFieldSetTableRec rec;
    rec.name = cs.name;
    EXPECT_EQ(t->AddRecord(rec), cs.add) << cs.name;
    if (cs.same) {
      EXPECT_EQ(rec.id, ids[cs.same]) << cs.name;
    }
    // The right answer is not enough; a quote in a name must not leave an expression error behind
    // in the engine either.
    EXPECT_EQ(c.core.EngineErrorNumber(), 0) << cs.name;
  }

  // Lookup follows the same rules: blanks around the name are ignored, while "ExifG" finds nothing
  // although longer names begin with it. An empty name and one of 300 characters are simply not
  // found.
  const struct {
    std::string name;
    int rc;
    const char* is;
  } finds[] = {
      {"ExifGPS", kDbOk, "ExifGPS"},     {"  ExifGPS ", kDbOk, "ExifGPS"},
      {"Exif", kDbOk, "Exif"},           {"ExifG", kDbNotFound, nullptr},
      {"it's", kDbOk, "it's"},           {"", kDbNotFound, nullptr},
      {"nothing", kDbNotFound, nullptr}, {std::string(300, 'x'), kDbNotFound, nullptr},
  };
  ids["Exif"] = 0;
  for (const auto& f : finds) {
    std::int64_t id = -1;
    EXPECT_EQ(t->FindByName(f.name, id), f.rc) << f.name;
    // The case loop added "Exif" without noting its ID, so only the return code is checked for
    // that name.
    if (f.is && std::string(f.is) != "Exif") {
      EXPECT_EQ(id, ids[f.is]) << f.name;
    }
  }

  foundation::CollectionClass<CDBFieldSetTableRec> all;
  ASSERT_EQ(t->GetAll(all), kDbOk);
  // Nine tables are listed from the start, five of the seven names were new, and three of the
  // cases added a row: 9 + 5 + 3 = 17.
  EXPECT_EQ(all.GetCount(), 10 + 7) << "the nine side tables, two of them named here";
  EXPECT_EQ(all.Lookup(ids["it's"])->name, "it's");
  ASSERT_EQ(t->DeleteByID(ids["it's"]), kDbOk);
  std::int64_t id = 0;
  EXPECT_EQ(t->FindByName("it's", id), kDbNotFound) << "deleted rows are not found";
  CDBFieldSetTableRec again;
  again.name = "it's";
  EXPECT_EQ(t->AddRecord(again), kDbOk) << "a deleted name may be used again";
}

namespace {

// A side table with one field of each kind, created and opened in a new catalog. The connection is
// declared before the table, which holds a pointer to its core, so the table is destroyed first.
struct SideTable {
  Connected c;
  CDBFieldSetSideTable table{&c.core};
  std::map<int, CDBFieldSetFieldRec> fields;  // by kind

  SideTable() {
    // The ID list has a field record but no column, because its items are not kept in the side
    // table. Bools are stored as integers, and 64-bit integers and IDs as doubles, which hold
    // whole numbers exactly up to 2^53.
    const struct {
      int kind;
      const char* column;
      xbase::FieldInfo info;
    } columns[] = {
        {kFieldInt, "COL00001", {"COL00001", xbase::kTypeInteger, 4}},
        {kFieldInt64, "COL00002", {"COL00002", xbase::kTypeDouble, 8}},
        {kFieldDouble, "COL00003", {"COL00003", xbase::kTypeDouble, 8}},
        {kFieldBool, "COL00004", {"COL00004", xbase::kTypeInteger, 4}},
        {kFieldDateTime, "COL00005", {"COL00005", xbase::kTypeDateTime, 8}},
        {kFieldString, "COL00006", {"COL00006", xbase::kTypeText, 40}},
        {kFieldMemo, "COL00007", {"COL00007", xbase::kTypeMemo, 4}},
        {kFieldBinary, "COL00008", {"COL00008", xbase::kTypeBinaryMemo, 4}},
        {kFieldID, "COL00009", {"COL00009", xbase::kTypeDouble, 8}},
        {kFieldIDList, "COL00010", {}},
        {kFieldRational, "COL00011", {"COL00011", xbase::kTypeDouble, 8}},
    };
    xbase::FieldList list;
    for (const auto& col : columns) {
      CDBFieldSetFieldRec rec;
      // Field IDs are the kind plus 100, so a test can work out the ID to expect from the kind.
      rec.id = 100 + col.kind;
      rec.dataType = col.kind;
      rec.columnName = col.column;
      fields[col.kind] = rec;
      if (!col.info.name.empty()) list.push_back(col.info);
    }
    // A rational keeps its two parts beside its quotient.
    list.push_back({"COL00011-N", xbase::kTypeInteger, 4});
    list.push_back({"COL00011-D", xbase::kTypeInteger, 4});
    const xbase::TagList tags;
    // ASSET_ID becomes the ID column, and the table has no index tags. Creating does not replace
    // opening, which follows as its own step.
    EXPECT_EQ(table.CreateTable("ASSET_ID", &list, &tags, "AssetTest", 0), kDbOk);
    EXPECT_EQ(table.OpenTable("AssetTest", false), kDbOk);
  }
};

// Only the year varies between callers; it must fit a 16-bit WORD.
DBDateTime Year(int y) {
  SYSTEMTIME st;
  st.wYear = WORD(y);
  st.wMonth = 6;
  st.wDay = 15;
  st.wHour = 8;
  st.wMilliseconds = 250;
  DBDateTime v;
  v.FromSystemTime(st);
  return v;
}

}  // namespace

TEST(CatalogSideTable, NeedsANameAndKeepsAssetIds) {
  SideTable s;
  // The class serves tables of different names, so the calls that take no name cannot work;
  // CreateTable and OpenTable are given one.
  EXPECT_EQ(s.table.Create(), kDbNotSupported);
  EXPECT_EQ(s.table.Open(false), kDbNotSupported);
  // The ID column holds the asset's own ID, so the engine must not number the rows itself.
  EXPECT_NE(s.table.GetField("ASSET_ID")->Attribute(), xbase::kAttrAutoIncrement);
  // This is 8589934593. Cut to 32 bits it would become 1, so the search below succeeds only if the
  // full ID is handled alike when storing and finding.
  const std::int64_t big = (std::int64_t(1) << 33) + 1;
  ASSERT_EQ(s.table.AddAssetRow(big), kDbOk);
  bool found = false;
  ASSERT_EQ(s.table.FindByID(big, found, true), kDbOk);
  EXPECT_TRUE(found);
}

TEST(CatalogSideTable, ValuesOfEveryKindRoundTrip) {
  SideTable s;
  // The count covers three control bytes, a space and "memo"; without it the string would end at
  // the leading zero byte.
  const std::string bytes("\0\x01\xff memo", 8);
  // Sets a value by its kind. The casts are unchecked and rely on GetKind matching the class that
  // FieldValue::Create made.
  auto fill = [&](FieldValue& v) {
    switch (v.GetKind()) {
      case kFieldInt:
        static_cast<FieldValueInt&>(v).SetValue(-7);
        break;
      case kFieldInt64:
        // 2^40 does not fit in 32 bits but is below 2^53, so the double column keeps it exactly.
        static_cast<FieldValueInt64&>(v).SetValue(std::int64_t(1) << 40);
        break;
      case kFieldDouble:
        static_cast<FieldValueDouble&>(v).SetValue(2.8);
        break;
      case kFieldBool:
        static_cast<FieldValueBool&>(v).SetValue(1);
        break;
      case kFieldDateTime:
        static_cast<FieldValueDateTime&>(v).SetValue(Year(2007));
        break;
      case kFieldString:
        static_cast<FieldValueString&>(v).SetValue("Canon EOS 5D");
        break;
      case kFieldMemo:
        // The trailing blank must survive as well as the non-ASCII text.
        static_cast<FieldValueMemo&>(v).SetValue("長い説明 ");
        break;
      case kFieldBinary:
        static_cast<FieldValueBinary&>(v).SetValue(bytes.data(), 8);
        break;
      case kFieldID:
        // Larger than a signed 32-bit integer can hold, whose limit is 2147483647.
        static_cast<FieldValueID&>(v).SetValue(3000000000);
        break;
      case kFieldRational:
        static_cast<FieldValueRational&>(v).SetNumerator(-3);
        static_cast<FieldValueRational&>(v).SetDenominator(8);
        break;
      case kFieldIDList: {
        CDBIDVector items;
        items.Add(7);
        static_cast<FieldValueIDList&>(v).SetValue(items);
        break;
      }
      default:
        break;
    }
  };
  const std::int64_t asset = 42;
  CDBIDVector lists;
  for (auto& [kind, field] : s.fields) {
    auto v = FieldValue::Create(kind, field.id);
    fill(*v);
    ASSERT_EQ(s.table.WriteValue(asset, *v, field, lists), kDbOk) << kind;
    // Writing clears the changed mark except on the ID list: the table cannot store it, so it adds
    // the field's ID to lists and leaves the mark set for whoever writes the items.
    EXPECT_EQ(v->IsChanged(), kind == kFieldIDList) << kind;
    EXPECT_EQ(v->GetStorageState(), kValueInStep) << kind;
  }
  EXPECT_EQ(lists.Ids(), std::vector<std::int64_t>{100 + kFieldIDList});
  // The first write made the row and the later ones had to find it again, or there would be one
  // row per field.
  EXPECT_EQ(s.table.GetDataHandle()->RecCount(), 1) << "one row per asset";

  // Closing and reopening makes the reads below come from the stored table and not from state left
  // over by the writes.
  s.table.Close();
  ASSERT_EQ(s.table.OpenTable("AssetTest", false), kDbOk);
  for (auto& [kind, field] : s.fields) {
    if (kind == kFieldIDList) continue;
    auto expected = FieldValue::Create(kind, field.id);
    fill(*expected);
    auto v = FieldValue::Create(kind, field.id);
    ASSERT_EQ(s.table.ReadValue(asset, *v, field), kDbOk) << kind;
    EXPECT_FALSE(v->IsChanged());
    EXPECT_EQ(v->GetStorageState(), kValueInStep);
    switch (kind) {
      case kFieldInt:
        EXPECT_EQ(static_cast<FieldValueInt&>(*v).GetValue(), -7);
        break;
      case kFieldInt64:
        EXPECT_EQ(static_cast<FieldValueInt64&>(*v).GetValue(), std::int64_t(1) << 40);
        break;
      case kFieldDouble:
        EXPECT_EQ(static_cast<FieldValueDouble&>(*v).GetValue(), 2.8);
        break;
      case kFieldBool:
        EXPECT_EQ(static_cast<FieldValueBool&>(*v).GetValue(), 1);
        break;
      case kFieldDateTime:
        EXPECT_EQ(static_cast<FieldValueDateTime&>(*v).Value(), Year(2007));
        break;
      case kFieldString:
        EXPECT_EQ(static_cast<FieldValueString&>(*v).GetValue(), "Canon EOS 5D");
        break;
      case kFieldMemo:
        EXPECT_EQ(static_cast<FieldValueMemo&>(*v).GetValue(), "長い説明 ");
        break;
      case kFieldBinary:
        EXPECT_EQ(static_cast<FieldValueBinary&>(*v).GetValue(), bytes);
        break;
      case kFieldID:
        EXPECT_EQ(static_cast<FieldValueID&>(*v).GetValue(), 3000000000);
        break;
      case kFieldRational: {
        auto& r = static_cast<FieldValueRational&>(*v);
        EXPECT_EQ(r.GetNumerator(), -3);
        EXPECT_EQ(r.GetDenominator(), 8);
        // -3 / 8 is exact in binary, so comparing with == is sound here.
        EXPECT_EQ(r.GetValue(), -0.375);
        EXPECT_EQ(s.table.GetDouble("COL00011"), -0.375) << "the quotient is stored too";
        break;
      }
      default:
        break;
    }
  }
  // A denominator of 0 stored by another writer reads as a value of 0.0.
  ASSERT_EQ(s.table.SetInt("COL00011-D", 0), kDbOk);
  ASSERT_EQ(s.table.WriteRecord(), kDbOk);
  FieldValueRational r(111);
  ASSERT_EQ(s.table.ReadValue(asset, r, s.fields[kFieldRational]), kDbOk);
  EXPECT_EQ(r.GetDenominator(), 0);
  // The numerator is still -3; the division is skipped and not allowed to give an infinity, while
  // the stored denominator is reported as it is.
  EXPECT_EQ(r.GetValue(), 0.0);
}

TEST(CatalogSideTable, AssetWithoutARowAndDatesTheTableRefuses) {
  SideTable s;
  FieldValueString v(106);
  v.SetValue("kept");
  v.ClearChanged();
  // A missing row is not an error: the call succeeds and only the storage state tells that nothing
  // was read.
  ASSERT_EQ(s.table.ReadValue(7, v, s.fields[kFieldString]), kDbOk);
  EXPECT_EQ(v.GetStorageState(), kValueNoRow);
  EXPECT_EQ(v.GetValue(), "kept") << "the value is left as it was";

  FieldValueDateTime when(105);
  when.SetValue(Year(3001));
  CDBIDVector lists;
  // The year 3001 is refused without an error: the row for asset 7 is made, an empty date is
  // stored, and the caller's value is emptied to match.
  ASSERT_EQ(s.table.WriteValue(7, when, s.fields[kFieldDateTime], lists), kDbOk);
  EXPECT_TRUE(when.Value().IsEmpty()) << "the value says what was stored";
  FieldValueDateTime back(105);
  // Starting from a real date shows that the empty result comes from the read; with no row the
  // value would have stayed at 2000.
  back.SetValue(Year(2000));
  ASSERT_EQ(s.table.ReadValue(7, back, s.fields[kFieldDateTime]), kDbOk);
  EXPECT_TRUE(back.Value().IsEmpty());

  // A second asset gets a row of its own; writing to the first again finds its row.
  FieldValueInt n(101);
  n.SetValue(5);
  ASSERT_EQ(s.table.WriteValue(8, n, s.fields[kFieldInt], lists), kDbOk);
  n.SetValue(6);
  // The table was last on asset 8's row. If this write went to the current row without searching,
  // asset 8 would read 6 below and not 5.
  ASSERT_EQ(s.table.WriteValue(7, n, s.fields[kFieldInt], lists), kDbOk);
  EXPECT_EQ(s.table.GetDataHandle()->RecCount(), 2);
  FieldValueInt r(101);
  ASSERT_EQ(s.table.ReadValue(8, r, s.fields[kFieldInt]), kDbOk);
  EXPECT_EQ(r.GetValue(), 5);
}
