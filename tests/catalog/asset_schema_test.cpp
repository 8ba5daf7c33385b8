// The Asset table and its side tables as a new catalog makes them: columns, engine types,
// field rows, field sets and lists, as our own reader and an independent one see them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdio>

#include "asset_fixture.h"
#include "catalog/storage/tables/field_set_defn_tables.h"
#include "catalog/storage/tables/field_set_table_table.h"
#include "resources/strings.h"
#include "xbase/field.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Returns everything the script prints. 2>&1 adds its error output, so a Python exception shows up
// as "Traceback" in the text. The exit status is not looked at: a failure is seen only by what the
// text contains, or by the words "popen failed".
std::string RunReader(const std::string& dbf) {
  const std::string script = picora::test::DataPath("catalog/read_table.py").string();
  const std::string cmd = "/usr/bin/python3 '" + script + "' '" + dbf + "' 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "popen failed";
  // Filled again and again until fread returns 0. Only the n bytes just read are appended, so
  // output of any length is collected and nothing left over from an earlier round gets in.
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

std::vector<xbase::FieldInfo> ColumnsOf(const CDBTableBase& t) {
  return t.GetDataHandle()->FieldInfos();
}

}  // namespace

// Compares the whole list, so a new, moved or changed column fails here and the expectation has to
// be changed along with the table.
TEST(CatalogAssetSchema, AssetColumnsInOrderWithTheirEngineTypes) {
  AssetCatalog c;
  using F = xbase::FieldInfo;
  constexpr int I = xbase::kTypeInteger, B = xbase::kTypeDouble, T = xbase::kTypeDateTime,
                M = xbase::kTypeMemo;
  // Left-out members keep their defaults, so only the last two rows name an attribute. IDs are
  // stored in 8-byte doubles, which hold whole numbers exactly up to 2^53.
  const std::vector<F> expected = {{"NAME", xbase::kTypeText, 261},
                                   {"FOLDER_ID", B, 8},
                                   {"FILE_TP_ID", B, 8},
                                   {"SIZE", B, 8},
                                   {"WIDTH", I, 4},
                                   {"HEIGHT", I, 4},
                                   {"BPP", I, 4},
                                   {"IMAGE_TYPE", B, 8},
                                   {"NUM_PAGES", I, 4},
                                   {"ISREADONLY", I, 4},
                                   {"ISHIDDEN", I, 4},
                                   {"HASASAUDIO", I, 4},
                                   {"HASEMCPROF", I, 4},
                                   {"HASEXIFSCN", I, 4},
                                   {"SORT_ORDER", I, 4},
                                   {"CAPTION", M, 4},
                                   {"RATING", I, 4},
                                   {"NOTES", M, 4},
                                   {"AUTHOR", M, 4},
                                   {"FTMODIFIED", T, 8},
                                   {"FTCREATED", T, 8},
                                   {"FTACCESSED", T, 8},
                                   {"ZAVDATE", T, 8},
                                   {"EXIFDATE", T, 8},
                                   {"LMTSCNCMPL", T, 8},
                                   {"RECCREDATE", T, 8},
                                   {"CRC", I, 4},
                                   {"ATTRS", I, 4},
                                   {"ASSET_ID", B, 8, 0, xbase::kAttrAutoIncrement},
                                   {"TS", T, 8, 0, xbase::kAttrAutoTimeStamp}};
  EXPECT_EQ(ColumnsOf(*c.Assets()), expected);

  std::vector<std::string> tags;
  for (const auto& t : c.Assets()->GetDataHandle()->TagInfos()) tags.push_back(t.name);
  EXPECT_EQ(tags, (std::vector<std::string>{"NAME_TAG", "F_ID_TAG", "FTYPID_TAG", "IMAGE_TYPE",
                                            "SORT_ORDER", "RATING", "FTMODIFIED", "FTCREATED",
                                            "FTACCESSED", "ZAVDATE", "EXIFDATE", "RECCREDATE",
                                            "ID_TAG", "ID_ND_TAG"}));
  // An index rebuilt from the table's own description has the same tags.
  xbase::TagList rebuilt;
  std::string idColumn;
  // Returns the ID column's name apart from the tag list. The open index has 14 tags and the
  // rebuilt list is expected to have 12, hence the + 2 below.
  ASSERT_EQ(c.Assets()->GetIdColumn(rebuilt, idColumn, "Asset"), kDbOk);
  EXPECT_EQ(idColumn, "ASSET_ID");
  EXPECT_EQ(rebuilt.size() + 2, tags.size());
}

TEST(CatalogAssetSchema, FieldRowsOfTheAssetColumns) {
  AssetCatalog c;
  foundation::CollectionClass<CDBFieldSetFieldRec> all;
  ASSERT_EQ(c.Fields()->GetAll(all), kDbOk);
  // Holds only rows with side table 0, the fields of the Asset table itself. The pointers lead
  // into all, which therefore has to outlive the map.
  std::map<std::string, const CDBFieldSetFieldRec*> byColumn;
  for (auto* r = all.GetFirst(); r; r = all.GetNext())
    if (r->sideTableId == 0) byColumn[r->columnName] = r;
  // The display column holds string resource numbers, so the names are compared with the loaded
  // text instead of a fixed wording.
  const struct {
    const char* column;
    std::int32_t type, client;
    int display;
    std::int32_t size;
    bool indexed;
  } cases[] = {
      {"FOLDER_ID", 1, 0, 22628, 8, false},  {"FILE_TP_ID", 1, 1, 22629, 8, false},
      {"SIZE", 2, 8, 22636, 0, false},       {"IMAGE_TYPE", 8, 28, 22655, 0, true},
      {"HASEXIFSCN", 3, 0, 22750, 0, false}, {"SORT_ORDER", 0, 2, 22631, 0, true},
      {"CAPTION", 6, 19, 22643, 0, false},   {"RATING", 0, 21, 22646, 0, true},
      {"FTMODIFIED", 4, 10, 22647, 0, true}, {"FTCREATED", 4, 11, 22650, 0, true},
      {"FTACCESSED", 4, 12, 22651, 0, true}, {"ZAVDATE", 4, 18, 22648, 0, true},
      {"EXIFDATE", 4, 61, 22649, 0, true},   {"LMTSCNCMPL", 4, 0, 22747, 0, false},
      {"RECCREDATE", 4, 0, 22753, 0, true},  {"ATTRS", 0, 25, 22652, 0, false},
  };
  for (const auto& cs : cases) {
    // Has to come before the [] below, which would insert a null pointer for a missing column, and
    // that pointer would then be dereferenced.
    ASSERT_TRUE(byColumn.count(cs.column)) << cs.column;
    const CDBFieldSetFieldRec& r = *byColumn[cs.column];
    EXPECT_EQ(r.dataType, cs.type) << cs.column;
    EXPECT_EQ(r.clientId, cs.client) << cs.column;
    EXPECT_EQ(r.displayName, resources::LoadString(UINT(cs.display))) << cs.column;
    EXPECT_EQ(r.size, cs.size) << cs.column;
    // The column holds 1 for indexed and 255 for not indexed. Code that merely tests for non-zero
    // would take every field here as indexed.
    EXPECT_EQ(r.indexed, cs.indexed ? 1 : 255) << cs.column;
  }
  EXPECT_EQ(byColumn.count("NAME"), 0u) << "NAME has no field row";
  // The keyword field: a list of items, no column.
  CDBFieldSetFieldRec keyword = c.Field(22);
  EXPECT_EQ(keyword.dataType, kFieldIDList);
  EXPECT_EQ(keyword.displayName, "關鍵字");
  // The field row has a column name, but the Asset table has no such column. The field's items are
  // found through its lookup list instead.
  EXPECT_EQ(c.Assets()->GetField(keyword.columnName), nullptr);
  CDBLookupListRec list;
  ASSERT_EQ(c.Lists()->ReadByID(keyword.lookupListId, list), kDbOk);
  EXPECT_EQ(list.name, "Keyword");
}

TEST(CatalogAssetSchema, FieldSetsAndTheImageTypeList) {
  AssetCatalog c;
  // GetTable returns the table by its slot, so the cast is right only if the type matches the slot
  // that is named.
  auto* sets =
      static_cast<CDBFieldSetDefnTable*>(c.core.GetCatalog()->GetTable(TableSlot::kFieldSetDefn));
  foundation::CollectionClass<CDBFieldSetDefnRec> list;
  ASSERT_EQ(sets->GetList(list), kDbOk);
  std::vector<std::pair<std::int32_t, std::string>> got;
  for (auto* r = list.GetFirst(); r; r = list.GetNext()) got.emplace_back(r->clientId, r->name);
  // Stops the test if the count is off, as the loop uses the same index for kFieldSetNames. Client
  // IDs count from 1, so got[0] has client 1 and got[16] has client 17.
  ASSERT_EQ(got.size(), 17u);
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].first, std::int32_t(i + 1));
    EXPECT_EQ(got[i].second, CDBAssetTable::kFieldSetNames[i]);
  }
  CDBLookupListRec image;
  // The image type list is expected under the fixed ID 1, which other tests also pass to
  // FindByKey.
  ASSERT_EQ(c.Lists()->ReadByID(1, image), kDbOk);
  EXPECT_EQ(image.name, "ImageType");
  EXPECT_EQ(c.Field(28).lookupListId, 1);
  // The shipped initial items reached the lists the Asset table made.
  std::int64_t jpeg = 0;
  EXPECT_EQ(c.Items()->FindByKey(1, "4673610", jpeg), kDbOk);
  CDBLookupListRec orientation;
  // Found by name, as its ID is not fixed in advance. The orientation field then has to refer to
  // the ID found.
  ASSERT_EQ(c.Lists()->FindByName("方向", orientation), kDbOk);
  EXPECT_EQ(c.Field(41).lookupListId, orientation.id);
  std::int64_t upright = 0;
  EXPECT_EQ(c.Items()->FindByKey(orientation.id, "1", upright), kDbOk);
}

TEST(CatalogAssetSchema, NineSideTablesWithTheirFields) {
  AssetCatalog c;
  const auto& sides = c.Assets()->SideTables();
  // The names are collected in the order in which SideTables() is walked, so the comparison below
  // checks that order as well as the names.
  ASSERT_EQ(sides.size(), 9u);
  std::vector<std::string> names;
  for (const auto& [id, side] : sides) {
    names.push_back(side->TableName());
    ASSERT_TRUE(side->IsOpen()) << side->TableName();
    const auto cols = ColumnsOf(*side);
    // Guards the size() - 2 below, which is unsigned and would wrap to a huge index for a table
    // with fewer than two columns.
    ASSERT_GE(cols.size(), 2u);
    EXPECT_EQ(cols[cols.size() - 2].name, "ASSET_ID");
    EXPECT_EQ(cols[cols.size() - 2].attribute, xbase::kAttrNone) << "the asset's ID, not its own";
    EXPECT_EQ(cols.back().name, "TS");
  }
  EXPECT_EQ(names, (std::vector<std::string>(CDBAssetTable::kSideTableNames.begin(),
                                             CDBAssetTable::kSideTableNames.end())));

  // Each name is a suffix to the field's column name. Field 54 is a rational and takes three
  // neighbouring columns: the quotient with 6 decimals under the plain name, then "-N" and "-D" as
  // integers. The other fields take one column each.
  const struct {
    std::int32_t client;
    std::vector<xbase::FieldInfo> columns;  // names filled from the field row
  } cases[] = {
      {54,
       {{"", xbase::kTypeDouble, 8, 6},
        {"-N", xbase::kTypeInteger, 4},
        {"-D", xbase::kTypeInteger, 4}}},
      {63, {{"", xbase::kTypeText, 10}}},
      {46, {{"", xbase::kTypeDateTime, 8}}},
      {142, {{"", xbase::kTypeDouble, 8}}},
      {221, {{"", xbase::kTypeMemo, 4}}},
  };
  for (const auto& cs : cases) {
    const CDBFieldSetFieldRec f = c.Field(cs.client);
    CDBFieldSetSideTable* side = c.Assets()->SideTable(f.sideTableId);
    ASSERT_NE(side, nullptr) << cs.client;
    const auto cols = ColumnsOf(*side);
    // Finds the field's first column. The loop then steps on from there, so the further columns
    // have to follow directly and in the given order.
    auto at = std::find_if(cols.begin(), cols.end(),
                           [&](const xbase::FieldInfo& i) { return i.name == f.columnName; });
    ASSERT_NE(at, cols.end()) << cs.client;
    for (const auto& want : cs.columns) {
      // Checked again for every column, because ++at may have reached the end when the table has
      // fewer columns than expected.
      ASSERT_NE(at, cols.end());
      EXPECT_EQ(at->name, f.columnName + want.name) << cs.client;
      EXPECT_EQ(at->type, want.type) << cs.client;
      EXPECT_EQ(at->length, want.length) << cs.client;
      EXPECT_EQ(at->decimals, want.decimals) << cs.client;
      ++at;
    }
  }
  // Client 46 and 62 are the indexed dates of ExifImage: each has its tag.
  const CDBFieldSetFieldRec created = c.Field(46);
  // The tag has the same name as the column it indexes.
  EXPECT_NE(c.Assets()->SideTable(created.sideTableId)->GetTag(created.columnName), nullptr);
  EXPECT_EQ(created.indexed, 1);
  // The media type takes its items from "MediaType"; the maker notes follow their strings.
  CDBLookupListRec media;
  ASSERT_EQ(c.Lists()->ReadByID(c.Field(142).lookupListId, media), kDbOk);
  EXPECT_EQ(media.name, "MediaType");
  EXPECT_EQ(c.Field(212).displayName, resources::LoadString(22731));
  EXPECT_EQ(c.Field(213).displayName, resources::LoadString(22754));
  EXPECT_EQ(c.Field(235).displayName, "Fuji 自動曝光警告");
  // Two fields that share a text keep apart in the dictionary.
  EXPECT_EQ(c.Field(55).displayName, "光圈值");
  // The later field gets " (2)" added to its name, so a field's displayName is not always equal to
  // its resource text.
  EXPECT_EQ(c.Field(66).displayName, "光圈值 (2)");
}

TEST(CatalogAssetSchema, AnIndependentReaderReadsTheTables) {
  AssetCatalog c;
  CDBAssetTable* t = c.Assets();
  const std::int64_t id = c.AddAsset(3, "photo.jpg");
  FieldValueSet values;
  auto make = FieldValue::Create(kFieldMemo, c.Field(40).id);
  // The last character is not ASCII, so the reader also has to find the memo text with its UTF-8
  // bytes unchanged.
  static_cast<FieldValueMemo&>(*make).SetValue(std::string_view("Model Ⅹ"));
  values.Add(std::move(make));
  ASSERT_EQ(t->SeekAsset(id), kDbOk);
  CDBIDVector lists;
  ASSERT_EQ(t->WriteFieldValues(values, lists), kDbOk);
  // Comes before the script runs, so that it reads the files after the catalog is done with them.
  // t belongs to that catalog and is not used from here on.
  c.core.Disconnect(true);

  const std::string asset = RunReader(c.folder + "Asset.dbf");
  EXPECT_NE(asset.find("field NAME C 261 0"), std::string::npos) << asset;
  EXPECT_NE(asset.find("NAME=photo.jpg"), std::string::npos) << asset;
  EXPECT_NE(asset.find("records 1"), std::string::npos) << asset;
  // Covers all side tables, including those that got no row, since a table without records has to
  // be readable too.
  for (const char* side : CDBAssetTable::kSideTableNames) {
    const std::string out = RunReader(c.folder + side + ".dbf");
    EXPECT_NE(out.find("field ASSET_ID B 8"), std::string::npos) << side << out;
    EXPECT_EQ(out.find("Traceback"), std::string::npos) << side << out;
  }
  const std::string exif = RunReader(c.folder + "AssetExif.dbf");
  EXPECT_NE(exif.find("Model Ⅹ"), std::string::npos) << exif;
  // One asset was given a value for this table, so it has one row.
  EXPECT_NE(exif.find("records 1"), std::string::npos) << exif;
}

TEST(CatalogAssetSchema, ASideTableThatCannotBeMadeFailsTheCatalog) {
  // A folder where a side table's file should go stands in for a disk refusing the file.
  const std::string folder = picora::test::MakeTempDir("noside").string() + "/";
  // The name is that of a side table's file, and a file cannot be created where a folder of the
  // same name already exists.
  ASSERT_EQ(::mkdir((folder + "ExifGPS.dbf").c_str(), 0700), 0);
  CDBConnectionCore core(nullptr);
  EXPECT_EQ(core.CreateCatalog(folder, false, false), kDbSystemError);
  // One side table that fails is enough to fail the whole call, and the core is then not left
  // connected to a half-made catalog.
  EXPECT_FALSE(core.IsConnected());
}

TEST(CatalogAssetSchema, SideTableNamesNeverLeaveTheCatalogFolder) {
  const std::string folder = NewCatalog("paths");
  const std::string other = NewCatalog("elsewhere");
  // other ends with a slash, so parent_path() only strips that and filename() then gives the
  // folder's own name. For "/tmp/x/" the result is "../x/AssetExif", which leads out of the
  // catalog folder to a neighbour.
  const std::string relative =
      "../" + std::filesystem::path(other).parent_path().filename().string() + "/AssetExif";
  {
    // The inner block ends this connection before AssetCatalog opens the same folder, so the added
    // rows are met when the side tables are opened anew.
    CDBConnectionCore core(nullptr);
    ASSERT_EQ(core.Connect(folder, kConnNormal, false), kDbOk);
    // Names a damaged or hostile catalog could list.
    for (const std::string& name : {other + "AssetExif", relative, std::string(".hidden")}) {
      CDBFieldSetTableRec rec;
      rec.name = name;
      // The table of names accepts such rows without an error, so they have to be turned away when
      // the catalog is opened.
      ASSERT_EQ(core.GetCatalog()->GetFieldSetTableTable()->AddRecord(rec), kDbOk) << name;
    }
  }
  AssetCatalog c(folder);
  // Still the nine built-in tables, so none of the three added names became one. The count is what
  // catches ".hidden", which has no slash for the loop below to find.
  ASSERT_EQ(c.Assets()->SideTables().size(), 9u);
  for (const auto& [id, side] : c.Assets()->SideTables())
    EXPECT_EQ(side->TableName().find('/'), std::string::npos) << side->TableName();
}
