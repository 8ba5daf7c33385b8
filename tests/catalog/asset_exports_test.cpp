// Parts of a catalog exported: the rows of chosen assets (list values, category links,
// thumbnails, side rows), a selection of assets with their folders and roots (as table
// files, or as an XML dump made back into tables), and the assets of a backup under their
// new locations.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "../xbase/dbf_reader.h"
#include "catalog/storage/export_info_ini.h"
#include "catalog/storage/table_dump_xml.h"
#include "catalog/storage/tables/category_tables.h"
#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/tables/relocation.h"
#include "catalog/storage/tables/temp_tables.h"
#include "catalog/storage/tables/thumb_table.h"
#include "folder_fixture.h"
#include "xbase/context.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// The path ends in a slash so that callers can append a file name directly. Only the temporary
// directory is made by name here; tests that write into "out/" themselves first call
// create_directories.
std::string Out(const std::string& hint) {
  return picora::test::MakeTempDir(hint).string() + "/out/";
}

// A catalog of two roots: "/" with \Trips\Rome\ (two photos) and \Work\ (one photo), and
// "/media/card" (one photo in its root folder). Keywords, category links, thumbnails and an
// EXIF side row hang on the photos.
struct Photos : FolderCatalog {
  // IDs of the two roots (local, card) and of four folders. cardTop is the root folder of
  // "/media/card", which AddRoot hands back together with the root's ID.
  std::int64_t local = 0, card = 0, trips = 0, rome = 0, work = 0, cardTop = 0;
  std::map<std::string, std::int64_t> id;  // photo name → asset ID
  std::int64_t category = 0;

  // The order matters: roots come before folders, folders before photos, since each step needs the
  // ID that the one before it gave. The photos are not linked to the category here; a test that
  // needs the links calls LinkAll.
  Photos() {
    std::int64_t localTop = 0;
    std::tie(local, localTop) = AddRoot("/");
    std::tie(card, cardTop) = AddRoot("/media/card", kRootTypeRemovable);
    rome = Path(local, "\\Trips\\Rome\\", true, false, Assets());
    trips = Read(rome).parentId;
    work = Path(local, "\\Work\\", true, false, Assets());
    Photo(rome, "r1.jpg");
    Photo(rome, "r2.jpg");
    Photo(work, "w1.jpg");
    Photo(cardTop, "c1.jpg");
    CDBCategoryRootRec tree;
    tree.name = "Places";
    // AddRecord writes the new ID into the record it is given, which is why tree.id can serve as
    // cat.rootId below and cat.id can be kept afterwards.
    EXPECT_EQ(Table<CDBCategoryRootTable>(TableSlot::kCategoryRoot)->AddRecord(tree), kDbOk);
    CDBCategoryRec cat;
    cat.name = "Places";
    cat.rootId = tree.id;
    EXPECT_EQ(Table<CDBCategoryTable>(TableSlot::kCategory)->AddRecord(0, cat, false), kDbOk);
    category = cat.id;
  }
  template <class T>
  T* Table(TableSlot slot) const {
    // The cast is unchecked, so T must be the class of the table that sits in that slot.
    return static_cast<T*>(core.GetCatalog()->GetTable(slot));
  }
  // An asset with a keyword, a category link, a thumbnail and an EXIF row.
  void Photo(std::int64_t folder, const std::string& name) {
    // Photo names key the id map, so a name must be unique across all folders: a second photo of
    // the same name would replace the first one's entry.
    const std::int64_t a = AddAsset(folder, name);
    id[name] = a;
    CDBLookupValueItemRec value;
    value.fieldSetFieldId = KeywordField();
    value.assetId = a;
    // Each photo gets a keyword of its own, such as "kw-r1.jpg", so every photo has exactly one
    // value row and the tests can compare row counts one to one.
    value.lookupItemId = KeywordItem("kw-" + name);
    EXPECT_EQ(Values()->AddRecord(value), kDbOk);
    CDBThumbnailRec thumb;
    thumb.assetId = a;
    thumb.width = 4;
    thumb.height = 3;
    // Plain text stands in for a JPEG, as these tests look at which rows are copied and not at the
    // picture. The string lives until after AddRecord, so the data stays valid whether the record
    // copies it or points to it.
    const std::string bytes = "jpeg of " + name;
    thumb.SetData(bytes.data(), std::uint32_t(bytes.size()));
    EXPECT_EQ(core.GetCatalog()->GetThumbTable(1)->AddRecord(thumb), kDbOk);
    CDBFieldSetSideTable* exif = Exif();
    EXPECT_EQ(exif->AddAssetRow(a), kDbOk);
  }
  CDBFieldSetSideTable* Exif() const {
    // The side table is looked up by table name because its side ID is not known here. The pointer
    // is borrowed from the asset table, which keeps ownership. If there is none, the test is
    // marked failed and null comes back.
    for (const auto& [sideId, side] : Assets()->SideTables())
      if (side->TableName() == "AssetExif") return side.get();
    ADD_FAILURE() << "no AssetExif";
    return nullptr;
  }
  // The keywords field (client code 22).
  std::int64_t KeywordField() const { return Field(22).id; }
  // Every photo linked to the category.
  void LinkAll() {
    for (const auto& [name, a] : id) {
      CDBJoinCategoryAssetRec link;
      link.assetId = a;
      link.categoryId = category;
      const int rc =
          Table<CDBJoinCategoryAssetTable>(TableSlot::kJoinCategoryAsset)->AddRecord(link, false);
      // A link that is already there counts as success, so the end state is the same: every photo
      // is linked.
      EXPECT_TRUE(rc == kDbOk || rc == kDbExists);
    }
  }
  // The values of `column` in the live rows of an exported table file.
  std::multiset<std::string> Column(const std::string& dbf, const char* column) const {
    // A multiset keeps duplicates, so a row that was exported twice shows up as a mismatch instead
    // of vanishing as it would in a set.
    std::multiset<std::string> out;
    xbase::Context* ctx = Assets()->GetCodeBase();
    int rc = 0;
    xbase::Table* t = ctx->Open(dbf, &rc);
    EXPECT_NE(t, nullptr) << dbf;
    if (!t) return out;
    // Record numbers start at 1. A deleted row still takes up its place in a table file until the
    // file is packed, so it is passed over by its flag.
    for (std::int64_t r = 1; r <= t->RecCount(); ++r) {
      t->Go(r);
      if (t->Deleted()) continue;
      const xbase::Field* f = t->GetField(column);
      EXPECT_NE(f, nullptr) << column;
      // Text fields are padded with blanks to the column width, so they are trimmed before they
      // are compared with names such as "r1.jpg".
      if (f) out.insert(f->Type() == xbase::kTypeText ? f->Trimmed() : f->AsString());
    }
    ctx->Close(t);
    return out;
  }
  std::multiset<std::string> Ids(const std::string& dbf, const char* column) const {
    std::multiset<std::string> out;
    // Going through a number makes the text independent of how the field is padded: "         5"
    // and "5" both become "5". A blank ID makes stoll throw, which fails the test.
    for (const std::string& v : Column(dbf, column)) out.insert(std::to_string(std::stoll(v)));
    return out;
  }
  std::multiset<std::string> AssetIds(std::initializer_list<const char*> names) const {
    std::multiset<std::string> out;
    // at() throws on a name the fixture does not have, where operator[] would quietly add it with
    // ID 0.
    for (const char* n : names) out.insert(std::to_string(id.at(n)));
    return out;
  }
};

}  // namespace

// Four tables are held to the same contract. Every photo has one row in each of them, so two
// chosen assets must give exactly two rows. r1.jpg and r2.jpg share a folder, which shows that the
// choice goes by asset and not by folder.
TEST(CatalogAssetExports, RowsOfChosenAssetsOnly) {
  Photos c;
  c.LinkAll();
  CDBIDVector two;
  two.Add(c.id["r1.jpg"]);
  two.Add(c.id["w1.jpg"]);
  // For ExportForAssets an empty list means no filter, not an empty result; the second run of each
  // case relies on this.
  const CDBIDVector none;
  auto* links = c.Table<CDBJoinCategoryAssetTable>(TableSlot::kJoinCategoryAsset);
  CDBThumbTable* thumbs = c.core.GetCatalog()->GetThumbTable(1);
  struct Case {
    const char* table;
    // The lambdas even out the signatures, since the side table's export takes one more argument
    // than the others. The table field is used both as the trace label and as the base name of the
    // exported file.
    std::function<int(const std::string&, const CDBIDVector&)> run;
  };
  const Case cases[] = {
      {"LookupValueItem",
       [&](const std::string& out, const CDBIDVector& ids) {
         return c.Values()->ExportForAssets(out, ids, nullptr);
       }},
      {"JoinCategoryAsset",
       [&](const std::string& out, const CDBIDVector& ids) {
         return links->ExportForAssets(out, ids, nullptr);
       }},
      {"Thumb1",
       [&](const std::string& out, const CDBIDVector& ids) {
         return thumbs->ExportForAssets(out, ids, nullptr);
       }},
      {"AssetExif",
       [&](const std::string& out, const CDBIDVector& ids) {
         return c.Exif()->ExportForAssets(out, ids, nullptr, nullptr);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.table);
    const std::string chosen = Out("chosen"), all = Out("all");
    std::filesystem::create_directories(chosen);
    std::filesystem::create_directories(all);
    ASSERT_EQ(k.run(chosen, two), kDbOk);
    EXPECT_EQ(c.Ids(chosen + k.table + ".dbf", "ASSET_ID"), c.AssetIds({"r1.jpg", "w1.jpg"}));
    // No list: every live row.
    ASSERT_EQ(k.run(all, none), kDbOk);
    EXPECT_EQ(c.Ids(all + k.table + ".dbf", "ASSET_ID"),
              c.AssetIds({"r1.jpg", "r2.jpg", "w1.jpg", "c1.jpg"}));
    // The copy is a table file others read.
    const std::string read = xbase::test::RunReader(chosen + k.table + ".dbf");
    // The reader is a separate program, and "Traceback" in its output is how a Python script
    // reports an uncaught error. Finding none means it got through the file.
    EXPECT_EQ(read.find("Traceback"), std::string::npos) << read;
  }
}

// Both tables are written into one document, then read back one table at a time. With one asset
// chosen, each table must hold a single record.
TEST(CatalogAssetExports, XmlDumpOfChosenAssets) {
  Photos c;
  c.LinkAll();
  CDBIDVector one;
  one.Add(c.id["r2.jpg"]);
  xmlCatalog doc;
  ASSERT_EQ(c.Values()->ExportXmlForAssets(&doc, one, 1, nullptr), kDbOk);
  ASSERT_EQ(c.Table<CDBJoinCategoryAssetTable>(TableSlot::kJoinCategoryAsset)
                ->ExportXmlForAssets(&doc, one, 2, nullptr),
            kDbOk);
  const std::string path = Out("xml") + "dump.xml";
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(doc.WriteFile(path));
  for (const char* table : {"LookupValueItem", "JoinCategoryAsset"}) {
    std::vector<std::unique_ptr<xmlRecord>> records;
    std::string error;
    ASSERT_TRUE(ReadDumpTable(path, table, records, error)) << error;
    ASSERT_EQ(records.size(), 1u) << table;
    std::string asset;
    for (const xmlField* f : records[0]->Fields())
      if (f->GetName() == "ASSET_ID") asset = f->GetValue();
    // The comparison is numeric, so the way the dump formats the number does not matter. If
    // ASSET_ID were absent, the empty string would make stoll throw.
    EXPECT_EQ(std::stoll(asset), c.id["r2.jpg"]) << table;
  }
}

// The table-file export is checked for three kinds of selection. As the cases show, kind 1 takes
// asset IDs, 2 folder IDs and 3 root IDs. The copied rows keep their source IDs, so the expected
// IDs come straight from the fixture.
TEST(CatalogAssetExports, SelectionsCopyTheirAssetsFoldersAndRoots) {
  Photos c;
  c.LinkAll();
  struct Case {
    const char* what;
    int kind;  // of the selection
    std::vector<std::int64_t> ids;
    std::multiset<std::string> assets, folders, roots;
  };
  // A folder's placeholder asset (FILE_TP_ID 1) stands for its tree.
  std::int64_t romePlaceholder = 0;
  // The placeholder of Rome is an asset named "Rome" that lies in the parent folder \Trips\, so
  // the search starts there and not in Rome itself.
  ASSERT_EQ(c.Assets()->FindByName(c.trips, "Rome", romePlaceholder), kDbOk);
  const std::multiset<std::string> rootFolderName{"\\"};
  // Folder.dbf gets the whole chain up to the root folder: choosing Rome brings "\", "Trips" and
  // "Rome" but not "Work". The placeholder row "Rome" appears among the assets only when it was
  // chosen itself, as in the third case, and not when the folder was.
  const Case cases[] = {
      {"one folder", 2, {c.rome}, {"r1.jpg", "r2.jpg"}, {"\\", "Trips", "Rome"}, {"/"}},
      {"one root", 3, {c.card}, {"c1.jpg"}, {"\\"}, {"/media/card"}},
      {"an asset and a folder placeholder",
       1,
       {c.id["w1.jpg"], romePlaceholder},
       {"w1.jpg", "r1.jpg", "r2.jpg", "Rome"},
       {"\\", "Trips", "Rome", "Work"},
       {"/"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string out = Out("subset");
    AssetSelection selection;
    selection.kind = k.kind;
    selection.ids = k.ids;
    ASSERT_EQ(c.core.GetCatalog()->ExportCatalog(out, ExportInfo{"/d", "/k"}, nullptr, &selection),
              kDbOk);
    const auto names = c.Column(out + "Asset.dbf", "NAME");
    EXPECT_EQ(names, k.assets);
    EXPECT_EQ(c.Column(out + "Folder.dbf", "NAME"), k.folders);
    EXPECT_EQ(c.Column(out + "FolderRoot.dbf", "NAME"), k.roots);
    // The rows that hang on the assets follow them and no other asset's rows come along.
    const std::multiset<std::string> ids = c.Ids(out + "Asset.dbf", "ASSET_ID");
    // Of the exported assets, only those in the id map have rows hanging on them. The placeholder
    // "Rome" is not in that map and drops out, so in the third case three IDs are expected for
    // four assets.
    std::multiset<std::string> photos;
    for (const std::string& n : names)
      if (c.id.count(n)) photos.insert(std::to_string(c.id[n]));
    EXPECT_EQ(c.Ids(out + "LookupValueItem.dbf", "ASSET_ID"), photos);
    EXPECT_EQ(c.Ids(out + "JoinCategoryAsset.dbf", "ASSET_ID"), photos);
    EXPECT_EQ(c.Ids(out + "Thumb1.dbf", "ASSET_ID"), photos);
    EXPECT_EQ(c.Ids(out + "AssetExif.dbf", "ASSET_ID"), photos);
    if (k.kind == 2) {
      for (const std::string dbf : {"Asset", "Folder", "FolderRoot"}) {
        const std::string read = xbase::test::RunReader(out + dbf + ".dbf");
        EXPECT_EQ(read.find("Traceback"), std::string::npos) << dbf << read;
      }
    }
  }
}

// The folder ID 987654 matches no folder of the fixture. The export still succeeds and writes its
// tables without rows; it neither fails nor falls back to copying everything.
TEST(CatalogAssetExports, ASelectionOfNothingCopiesNoRelatedRow) {
  Photos c;
  const std::string out = Out("nothing");
  const AssetSelection gone{2, {987654}};
  ASSERT_EQ(c.core.GetCatalog()->ExportCatalog(out, ExportInfo{}, nullptr, &gone), kDbOk);
  // Only emptiness counts here, so which column is read makes no difference. Column marks the test
  // failed if a file cannot be opened, so each of these tables must exist as well as be empty.
  for (const char* table : {"Asset", "LookupValueItem", "Thumb1", "AssetExif", "Folder"})
    EXPECT_TRUE(c.Column(out + table + ".dbf", "TS").empty()) << table;
}

// ---------------------------------------------------------------- XML dumps of a selection

namespace {

// The records of one table of a dump file.
std::vector<std::unique_ptr<xmlRecord>> DumpTable(const std::string& path, const char* table) {
  // A failed read marks the test as failed but does not stop it; the caller then goes on with
  // whatever records were read.
  std::vector<std::unique_ptr<xmlRecord>> records;
  std::string error;
  EXPECT_TRUE(ReadDumpTable(path, table, records, error)) << table << ": " << error;
  return records;
}

// The values of `field` in the dumped records of `table` (IDs as whole numbers).
std::multiset<std::string> DumpColumn(const std::string& path, const char* table,
                                      const char* field) {
  std::multiset<std::string> out;
  // The name's ending decides how values are compared, so a column ending in "_ID" must hold text
  // that starts with a number, or stoll throws.
  const bool id = std::string_view(field).ends_with("_ID");
  for (const auto& r : DumpTable(path, table))
    for (const xmlField* f : r->Fields())
      if (f->GetName() == field)
        out.insert(id ? std::to_string(std::stoll(f->GetValue())) : f->GetValue());
  return out;
}

// The import calls take plain pointers. The records stay owned by the vector passed in, which must
// outlive any use of the result.
std::vector<xmlRecord*> Raw(const std::vector<std::unique_ptr<xmlRecord>>& records) {
  std::vector<xmlRecord*> out;
  for (const auto& r : records) out.push_back(r.get());
  return out;
}

}  // namespace

// One ExportSelection call fills the document with the assets, their value rows and links, their
// folders and their roots. Unlike the table-file export, it dumps a folder with its full PATH and
// leaves out parents that hold no chosen asset: for Rome there is one folder record, not three.
TEST(CatalogAssetExports, XmlDumpOfASelection) {
  Photos c;
  c.LinkAll();
  std::int64_t romePlaceholder = 0;
  ASSERT_EQ(c.Assets()->FindByName(c.trips, "Rome", romePlaceholder), kDbOk);
  struct Case {
    const char* what;
    int kind;
    std::vector<std::int64_t> ids;
    std::multiset<std::string> assets, paths, roots;
  };
  // In the third case "\Trips\" is there because the placeholder of Rome lies in it. The single
  // "\" is the root folder of "/media/card", brought by c1.jpg; if the root folder of "/" were
  // dumped too, the multiset would hold "\" twice.
  const Case cases[] = {
      {"one folder", 2, {c.rome}, {"r1.jpg", "r2.jpg"}, {"\\Trips\\Rome\\"}, {"/"}},
      {"one root", 3, {c.card}, {"c1.jpg"}, {"\\"}, {"/media/card"}},
      // The placeholder of Rome brings Rome's assets; each asset's own folder is dumped.
      {"an asset and a folder placeholder",
       1,
       {c.id["c1.jpg"], romePlaceholder},
       {"c1.jpg", "r1.jpg", "r2.jpg", "Rome"},
       {"\\", "\\Trips\\", "\\Trips\\Rome\\"},
       {"/", "/media/card"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    xmlCatalog doc;
    ASSERT_EQ(
        c.Assets()->ExportSelection(&doc, k.kind, k.ids.data(), int(k.ids.size()), 1, nullptr),
        kDbOk);
    const std::string path = Out("selection") + "dump.xml";
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_TRUE(doc.WriteFile(path));
    // This needs xmllint on the path. It exits with 0 when the file is well-formed, a check that
    // does not depend on the catalog's own reader.
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
    const std::multiset<std::string> names = DumpColumn(path, "Asset", "NAME");
    EXPECT_EQ(names, k.assets);
    std::multiset<std::string> photos;
    for (const std::string& n : names)
      if (c.id.count(n)) photos.insert(std::to_string(c.id[n]));
    EXPECT_EQ(DumpColumn(path, "LookupValueItem", "ASSET_ID"), photos);
    EXPECT_EQ(DumpColumn(path, "JoinCategoryAsset", "ASSET_ID"), photos);
    EXPECT_EQ(DumpColumn(path, "Folder", "PATH"), k.paths);
    EXPECT_EQ(DumpColumn(path, "FolderRoot", "NAME"), k.roots);
  }
  // A selection that meets no asset has no folder to dump.
  xmlCatalog doc;
  // The same unknown folder ID that ExportCatalog answers with empty tables and kDbOk is refused
  // here with kDbInvalidArg.
  const std::int64_t gone = 987654;
  EXPECT_EQ(c.Assets()->ExportSelection(&doc, 2, &gone, 1, 1, nullptr), kDbInvalidArg);
  EXPECT_EQ(c.Folders()->ExportXml(&doc, 1, nullptr), kDbInvalidArg);
}

TEST(CatalogAssetExports, XmlDumpMadeBackIntoTables) {
  Photos c;
  // Rome and Work without their common parent: the import makes "\Trips\" from Rome's path.
  xmlCatalog doc;
  const std::int64_t folders[] = {c.rome, c.work};
  ASSERT_EQ(c.Assets()->ExportSelection(&doc, 2, folders, 2, 1, nullptr), kDbOk);
  const std::string dir = Out("back");
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(doc.WriteFile(dir + "dump.xml"));
  const auto roots = DumpTable(dir + "dump.xml", "FolderRoot");
  const auto folderRows = DumpTable(dir + "dump.xml", "Folder");
  const auto assets = DumpTable(dir + "dump.xml", "Asset");
  ASSERT_EQ(folderRows.size(), 2u);

  // Another catalog, whose own root and folder numbering differs, makes the tables.
  FolderCatalog b(NewCatalog("back"));
  // The catalog gets a root of its own first, so that an imported ID cannot simply be taken over.
  // This root must also still be the only one at the end of the test.
  b.AddRoot("/srv");
  const std::string made = dir + "made/";
  std::filesystem::create_directories(made);
  // The order is fixed: roots, then folders, then assets. A folder needs the new ID of its root,
  // which the root import has mapped, and the asset import needs the Folder file in the same
  // directory. The results go to the named files, not into the live tables of b.
  ASSERT_EQ(b.Roots()->ImportXml(made + "FolderRoot", Raw(roots), 1, nullptr), kDbOk);
  ASSERT_EQ(b.Folders()->ImportXml(made + "Folder", Raw(folderRows), 2, nullptr), kDbOk);
  ASSERT_EQ(b.Assets()->ImportXml(made + "Asset", Raw(assets), 3, nullptr), kDbOk);

  // Every asset lies in the folder of its old path in the new files.
  CDBFolderTable newFolders(&b.core);
  ASSERT_EQ(newFolders.OpenNamed(made + "Folder"), kDbOk);
  std::multiset<std::string> places;
  xbase::Context* ctx = b.Assets()->GetCodeBase();
  int orc = 0;
  xbase::Table* t = ctx->Open(made + "Asset.dbf", &orc);
  ASSERT_NE(t, nullptr);
  std::vector<std::pair<std::int64_t, std::string>> rows;
  for (std::int64_t r = 1; r <= t->RecCount(); ++r) {
    ASSERT_EQ(t->Go(r), 0);
    // The ID is read as a floating-point number and rounded to the nearest whole number, so a tiny
    // error in the conversion cannot turn 3 into 2.
    rows.emplace_back(std::llround(t->GetField("FOLDER_ID")->AsDouble()),
                      t->GetField("NAME")->Trimmed());
  }
  ctx->Close(t);
  for (const auto& [folder, name] : rows) {
    std::string path;
    EXPECT_EQ(newFolders.BuildPath(folder, path), kDbOk) << name;
    // A built path starts and ends with a backslash, so the name can follow directly:
    // "\Trips\Rome\" and "r1.jpg" give "\Trips\Rome\r1.jpg".
    places.insert(path + name);
  }
  EXPECT_EQ(places, (std::multiset<std::string>{"\\Trips\\Rome\\r1.jpg", "\\Trips\\Rome\\r2.jpg",
                                                "\\Work\\w1.jpg"}));
  newFolders.Close();
  // The source's IDs were not the new ones: the translation did the work.
  EXPECT_NE(b.Folders()->RemappedID(c.rome), c.rome);
  // The new files are tables others read.
  for (const char* table : {"FolderRoot", "Folder", "Asset"}) {
    const std::string read = xbase::test::RunReader(made + table + ".dbf");
    EXPECT_EQ(read.find("Traceback"), std::string::npos) << table << read;
  }
  // The files were made by b, but Column uses the fixture only for its open context and takes the
  // path as given. Two dumped folder records have become four rows, since "\" and "Trips" were
  // derived from the paths.
  EXPECT_EQ(c.Column(made + "FolderRoot.dbf", "NAME"), (std::multiset<std::string>{"/"}));
  EXPECT_EQ(c.Column(made + "Folder.dbf", "NAME"),
            (std::multiset<std::string>{"\\", "Trips", "Rome", "Work"}));
  // The catalog's own roots are untouched.
  int liveRoots = 0;
  // The empty condition visits every root, and returning true keeps the walk going. One root means
  // that the import left "/srv" as the only live one.
  b.Roots()->ForEachWhere("", [&] {
    ++liveRoots;
    return true;
  });
  EXPECT_EQ(liveRoots, 1);
}

// The first half gives the dump reader files it has to refuse with an error text. The second half
// gives the import calls odd values and pins down the exact result code of each.
TEST(CatalogAssetExports, HostileDumpsFailWithoutHarm) {
  // Files that are no dump, or that would recurse or allocate without bound.
  const std::string dir = Out("hostile");
  std::filesystem::create_directories(dir);
  auto write = [&](const std::string& name, const std::string& text) {
    // The stream is a temporary that is destroyed at the end of this statement, so the file is
    // flushed and closed before its path is returned.
    std::ofstream(dir + name, std::ios::binary) << text;
    return dir + name;
  };
  std::string nested = "<Catalog>";
  // The tables are opened inside each other and never closed, so a reader that recursed per
  // element would go 10,000 levels deep.
  for (int i = 0; i < 10000; ++i) nested += "<Table Name=\"Asset\">";
  const struct {
    const char* what;
    std::string path;
  } files[] = {
      {"missing", dir + "none.xml"},
      {"not well-formed", write("broken.xml", "<Catalog><Table Name=\"Asset\"><Record>")},
      {"another document", write("other.xml", "<ZavDB Version=\"1.0.0\"></ZavDB>")},
      {"nested 10,000 deep", write("nested.xml", nested)},
      {"a 100 MB text", write("huge.xml",
                              "<Catalog><Table Name=\"Asset\"><Record><Field "
                              "Name=\"NAME\">" +
                                  std::string(100u << 20, 'x'))},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.what);
    std::vector<std::unique_ptr<xmlRecord>> records;
    std::string error;
    // Refusing is not enough: each file must also leave a message in error, so that the user
    // learns why.
    EXPECT_FALSE(ReadDumpTable(f.path, "Asset", records, error));
    EXPECT_FALSE(error.empty());
  }

  // Rows whose values are hostile: each import ends with a clear answer.
  FolderCatalog b(NewCatalog("hostile"));
  auto record = [](std::initializer_list<std::pair<const char*, std::string>> fields) {
    auto r = std::make_unique<xmlRecord>();
    for (const auto& [name, text] : fields) r->AddField(name, text);
    return r;
  };
  // The name holds a double quote and xBase operators. Pasted as it is into a condition such as
  // NAME = "...", it would give NAME = "/a" .OR. .T. .OR. "", which no longer compares the whole
  // name. It has to be treated as plain text.
  const std::string quoted = "/a\" .OR. .T. .OR. \"";
  std::vector<std::unique_ptr<xmlRecord>> roots;
  roots.push_back(record({{"FOLD_RT_ID", "7"}, {"NAME", quoted}, {"ROOT_TYPE", "Local"}}));
  // 1e308 is a valid floating-point number but far beyond a 64-bit integer, and "nan" is no number
  // at all. Neither stops the import, and the sound root beside them still gets its new ID.
  roots.push_back(record({{"FOLD_RT_ID", "1e308"}, {"NAME", "/b"}, {"ROOT_TYPE", "Local"}}));
  roots.push_back(record({{"FOLD_RT_ID", "nan"}, {"NAME", "/c"}}));
  const std::string made = dir + "made/";
  std::filesystem::create_directories(made);
  ASSERT_EQ(b.Roots()->ImportXml(made + "FolderRoot", Raw(roots), 1, nullptr), kDbOk);
  EXPECT_GT(b.Roots()->RemappedID(7), 0);
  EXPECT_EQ(b.Roots()->RemappedID(0), 0) << "no junk ID maps onto a root";
  // A root named twice: the second cannot be told apart and ends the import.
  roots.push_back(record({{"FOLD_RT_ID", "8"}, {"NAME", quoted}, {"ROOT_TYPE", "Local"}}));
  // The ID differs (8, not 7) but the name is the same, and roots are told apart by name, so the
  // answer is kDbExists.
  EXPECT_EQ(b.Roots()->ImportXml(made + "FolderRoot", Raw(roots), 1, nullptr), kDbExists);

  // After the failed import, one with just the first root sets the mapping up again. The folder
  // cases below depend on it: root 7 is known and 99 is not.
  ASSERT_EQ(b.Roots()->ImportXml(made + "FolderRoot", {roots[0].get()}, 1, nullptr), kDbOk);
  const struct {
    const char* what;
    std::string rootId, path;
    int rc;
  } folders[] = {
      {"a path of empty parts", "7", "\\\\\\", kDbOk},
      {"a root the dump did not bring", "99", "\\x\\", kDbNotFound},
      {"no root at all", "junk", "\\x\\", kDbNotFound},
      {"a name wider than a folder name", "7", "\\" + std::string(5000, 'n') + "\\",
       kDbFieldTooWide},
  };
  for (const auto& f : folders) {
    SCOPED_TRACE(f.what);
    std::vector<std::unique_ptr<xmlRecord>> rows;
    rows.push_back(record({{"FOLDER_ID", "3"}, {"FOLD_RT_ID", f.rootId}, {"PATH", f.path}}));
    EXPECT_EQ(b.Folders()->ImportXml(made + "Folder", Raw(rows), 2, nullptr), f.rc);
  }
  const struct {
    const char* what;
    std::unique_ptr<xmlRecord> row;
    int rc;
  } assets[] = {
      {"a folder ID out of range", record({{"NAME", "a.jpg"}, {"FOLDER_ID", "1e300"}}), kDbOk},
      {"no folder ID", record({{"NAME", "b.jpg"}}), kDbOk},
      {"a column the table lacks", record({{"NAME", "c.jpg"}, {"NO_SUCH", "1"}}), kDbEngineError},
  };
  for (const auto& a : assets) {
    SCOPED_TRACE(a.what);
    EXPECT_EQ(b.Assets()->ImportXml(made + "Asset", {a.row.get()}, 3, nullptr), a.rc);
  }
  // Without the Folder file beside it an Asset file is not made.
  const std::string alone = dir + "alone/";
  std::filesystem::create_directories(alone);
  // This record was imported without error in made/, so the directory without a Folder file is
  // what makes the difference.
  EXPECT_EQ(b.Assets()->ImportXml(alone + "Asset", {assets[0].row.get()}, 3, nullptr), kDbMissing);
}

// ---------------------------------------------------------------- locations of a backup

TEST(CatalogRelocation, LocationTexts) {
  // The values hold the characters with a meaning in a location text: the comma between values,
  // the angle brackets around the descriptor and the percent sign of the escapes. Coming back
  // unchanged shows that building and parsing agree on the escaping.
  CDBFolderRootRec disc;
  disc.name = "Trip, 2004";
  disc.discId = "A<1>%2";
  disc.rootType = kRootTypeRemovable;
  disc.catalogRootPath = "Removable\\A1";
  const std::string location = BuildTargetLocation(disc, "\\2004\\May:\\", "img001.jpg");
  std::string descriptor, folder, file;
  ASSERT_EQ(SplitTargetLocation(location, descriptor, folder, file), kDbOk);
  // A folder whose name ends with a colon does not end the descriptor.
  EXPECT_EQ(folder, "\\2004\\May:\\");
  EXPECT_EQ(file, "img001.jpg");
  CDBFolderRootRec back;
  ASSERT_EQ(ParseRootDescriptor(descriptor, back), kDbOk);
  EXPECT_EQ(back.name, disc.name);
  // The descriptor carries no system path of its own; parsing fills that field with the root's
  // name.
  EXPECT_EQ(back.systemPath, disc.name);
  EXPECT_EQ(back.discId, disc.discId);
  EXPECT_EQ(back.rootType, disc.rootType);
  EXPECT_EQ(back.catalogRootPath, disc.catalogRootPath);

  struct Bad {
    const char* location;
    // The two result codes expected from splitting and from parsing. The parse code is looked at
    // only where the split succeeds, because otherwise there is no descriptor to parse.
    int split, parse;
  };
  const Bad bad[] = {
      {"<a,b,c,d>\\x\\y.jpg", kDbNotFullPath, kDbOk},  // no ":\"
      {"<a,b,c,d>:x.jpg", kDbNotFullPath, kDbOk},
      {"a,b,c,d:\\x\\y.jpg", kDbOk, kDbNotFullPath},  // descriptor without '<' '>'
      {"<a>:\\y.jpg", kDbOk, kDbOk},                  // missing values are empty
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.location);
    EXPECT_EQ(SplitTargetLocation(b.location, descriptor, folder, file), b.split);
    if (b.split == kDbOk) {
      CDBFolderRootRec rec;
      EXPECT_EQ(ParseRootDescriptor(descriptor, rec), b.parse);
    }
  }
  // Positions count from 0, so the second ":\" in a:\b:\c is at 4. A null pattern gives -1, the
  // same as not found, and a percent sign with no digits after it stays as it is.
  EXPECT_EQ(FindLast("a:\\b:\\c", ":\\"), 4);
  EXPECT_EQ(FindLast("abc", nullptr), -1);
  EXPECT_EQ(UnescapeDescriptorValue("100%"), "100%");
}

namespace {

struct Backup : Photos {
  CDBRelocationTable* Relocation() const {
    return Table<CDBRelocationTable>(TableSlot::kRelocation);
  }
  void Relocate(std::vector<CDBBackupAssetRec> rows) const {
    // The relocation table does not exist until Create makes it, so this must come before the
    // rows. A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(Relocation()->Create(), kDbOk);
    ASSERT_EQ(Relocation()->AddRecords(rows.data(), int(rows.size())), kDbOk);
  }
  // Asset ID → (FOLD_RT_ID, FOLDER_ID, NWASSET_ID) of the relocation rows.
  std::map<std::int64_t, std::array<std::int64_t, 3>> Rows() const {
    std::map<std::int64_t, std::array<std::int64_t, 3>> out;
    xbase::Table* t = Relocation()->GetDataHandle();
    // With no tag chosen the rows come in record order, independent of any index. The GetInt64
    // calls below read whichever row this handle stands on.
    t->SelectTag("");
    for (int rc = t->Top(); rc == 0 && !t->Eof(); rc = t->Skip(1))
      out[Relocation()->GetInt64("ASSET_ID")] = {Relocation()->GetInt64("FOLD_RT_ID"),
                                                 Relocation()->GetInt64("FOLDER_ID"),
                                                 Relocation()->GetInt64("NWASSET_ID")};
    return out;
  }
};

// Only the asset and its target are set. The new root, folder and asset IDs are filled in by the
// export, so Rows has to be read after BackupTables.
CDBBackupAssetRec Move(std::int64_t asset, const std::string& target) {
  CDBBackupAssetRec r;
  r.assetId = asset;
  r.targetLocation = target;
  return r;
}

}  // namespace

// Photos from two source roots move onto one disc. Three target locations with the same descriptor
// must end up as one root, and the rows hanging on the assets must carry the new asset IDs.
TEST(CatalogRelocation, AssetsGoToTheirNewPlacesWithTheirRows) {
  Backup c;
  c.LinkAll();
  CDBFolderRootRec disc;
  disc.name = "Disc 1";
  disc.discId = "D-0042";
  disc.rootType = kRootTypeRemovable;
  disc.catalogRootPath = "Removable\\D-0042";
  // With an empty file name the location ends in a backslash, so that the file names can be added
  // to it.
  const std::string may = BuildTargetLocation(disc, "\\2004\\May\\", "");
  c.Relocate({Move(c.id["r1.jpg"], may + "img001.jpg"), Move(c.id["r2.jpg"], may + "img002.jpg"),
              Move(c.id["c1.jpg"], BuildTargetLocation(disc, "\\", "card.jpg"))});
  const std::string out = Out("backup");
  ASSERT_EQ(c.core.GetCatalog()->BackupTables(out, 0, 0, nullptr), kDbOk);

  EXPECT_EQ(c.Column(out + "FolderRoot.dbf", "NAME"), std::multiset<std::string>{"Disc 1"});
  EXPECT_EQ(c.Column(out + "FolderRoot.dbf", "DISC_ID"), std::multiset<std::string>{"D-0042"});
  EXPECT_EQ(c.Column(out + "FolderRoot.dbf", "ROOT_TYPE"), std::multiset<std::string>{"Removable"});
  EXPECT_EQ(c.Column(out + "FolderRoot.dbf", "DB_RT_PATH"),
            std::multiset<std::string>{"Removable\\D-0042"});
  // Two rows of one directory make one folder.
  EXPECT_EQ(c.Column(out + "Folder.dbf", "NAME"),
            (std::multiset<std::string>{"\\", "2004", "May"}));
  // w1.jpg has no relocation row and stays out; the folders show as placeholders.
  EXPECT_EQ(c.Column(out + "Asset.dbf", "NAME"),
            (std::multiset<std::string>{"2004", "May", "img001.jpg", "img002.jpg", "card.jpg"}));

  const auto rows = c.Rows();
  const auto r1 = rows.at(c.id["r1.jpg"]), r2 = rows.at(c.id["r2.jpg"]),
             c1 = rows.at(c.id["c1.jpg"]);
  // The array holds root, folder and asset ID in that order. All three photos share the root;
  // r1.jpg and r2.jpg also share the folder May, while card.jpg lies in the disc's root folder.
  EXPECT_GT(r1[0], 0);
  EXPECT_EQ(r1[0], r2[0]);
  EXPECT_EQ(r1[0], c1[0]);
  EXPECT_EQ(r1[1], r2[1]);
  EXPECT_NE(r1[1], c1[1]);
  // The new IDs are the new catalog's own, and the rows that hang on assets follow them.
  const std::multiset<std::string> newIds{std::to_string(r1[2]), std::to_string(r2[2]),
                                          std::to_string(c1[2])};
  std::multiset<std::string> assetIds = c.Ids(out + "Asset.dbf", "ASSET_ID");
  for (const std::string& n : newIds) EXPECT_EQ(assetIds.count(n), 1u) << n;
  // Asset IDs start afresh: three photos and the placeholders of "2004" and "May" make five rows,
  // so the highest ID is 5. The comparison goes by number because as text "10" would sort before
  // "9".
  EXPECT_EQ(*std::max_element(assetIds.begin(), assetIds.end(),
                              [](auto& a, auto& b) { return std::stoll(a) < std::stoll(b); }),
            "5");
  for (const char* table : {"LookupValueItem", "JoinCategoryAsset", "Thumb1", "AssetExif"})
    EXPECT_EQ(c.Ids(out + std::string(table) + ".dbf", "ASSET_ID"), newIds) << table;
  // img001.jpg lies in May.
  xbase::Context* ctx = c.Assets()->GetCodeBase();
  int rc = 0;
  xbase::Table* assets = ctx->Open(out + "Asset.dbf", &rc);
  ASSERT_NE(assets, nullptr);
  // The check of the NAME column above has already shown that there is exactly one img001.jpg, so
  // the comparison inside the loop runs once.
  for (std::int64_t r = 1; r <= assets->RecCount(); ++r) {
    assets->Go(r);
    if (assets->GetField("NAME")->Trimmed() == "img001.jpg") {
      EXPECT_EQ(std::int64_t(assets->GetField("FOLDER_ID")->AsDouble()), r1[1]);
    }
  }
  ctx->Close(assets);
}

// Both the name and the disc ID hold a comma. Unescaped, <Trip, 2004,X,Y,Removable,> would be read
// as the name "Trip", the disc ID " 2004" and the root type "X".
TEST(CatalogRelocation, ALabelWithACommaStaysOneValue) {
  Backup c;
  CDBFolderRootRec disc;
  disc.name = "Trip, 2004";
  disc.discId = "X,Y";
  disc.rootType = kRootTypeRemovable;
  c.Relocate({Move(c.id["w1.jpg"], BuildTargetLocation(disc, "\\a\\", "w.jpg"))});
  const std::string out = Out("comma");
  ASSERT_EQ(c.core.GetCatalog()->BackupTables(out, 0, 0, nullptr), kDbOk);
  EXPECT_EQ(c.Column(out + "FolderRoot.dbf", "NAME"), std::multiset<std::string>{"Trip, 2004"});
  EXPECT_EQ(c.Column(out + "FolderRoot.dbf", "DISC_ID"), std::multiset<std::string>{"X,Y"});
  EXPECT_EQ(c.Column(out + "FolderRoot.dbf", "ROOT_TYPE"), std::multiset<std::string>{"Removable"});
}

// The colon after the descriptor is missing, so the location cannot be split. The backup must stop
// with that error and leave no table file behind, not even one for a table that holds no
// locations.
TEST(CatalogRelocation, ALocationWithoutRootSeparatorExportsNothing) {
  Backup c;
  c.Relocate({Move(c.id["w1.jpg"], "<Disc,1,Removable,>\\a\\w.jpg")});
  const std::string out = Out("bad");
  EXPECT_EQ(c.core.GetCatalog()->BackupTables(out, 0, 0, nullptr), kDbNotFullPath);
  for (const char* table : {"Asset", "Folder", "FolderRoot", "LookupValueItem"})
    EXPECT_FALSE(std::filesystem::exists(out + table + ".dbf")) << table;
}

// The plain fixture is used because it does not create the relocation table. Both the asset export
// and the value export must then say so with their own code instead of writing an empty file.
TEST(CatalogRelocation, NoRelocationTable) {
  Photos c;
  EXPECT_EQ(c.Assets()->ExportRelocated(Out("none"), 0, 0, nullptr, nullptr), kDbNoRelocation);
  EXPECT_EQ(c.Values()->ExportRelocated(Out("none"), 0, nullptr, nullptr), kDbNoRelocation);
}
