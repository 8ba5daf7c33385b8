// Whole catalogs exported, backed up and imported, and category trees merged by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "../xbase/dbf_reader.h"
#include "asset_fixture.h"
#include "catalog/storage/exchange_xml.h"
#include "catalog/storage/export_info_ini.h"
#include "catalog/storage/tables/category_tables.h"
#include "catalog/storage/tables/join_tables.h"
#include "catalog/storage/xml_grammar.h"
#include "xbase/context.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Moves category trees between catalogs by every route the tests use: a plain export, a backup
// that leaves one tree out, an import by name, and an XML document. The fixture writes straight to
// the table objects, so a tree is two rows, a root row and a root category of the same name tied
// to it by rootId, and the root row has to exist first. Outcomes are read back as backslash paths
// of the live categories, as row counts, or from the files left on disk. Import tests keep source
// and target as two separate catalogs and often repeat the import, because a second run has to
// match what the first one added.
struct TreeCatalog : AssetCatalog {
  TreeCatalog() : AssetCatalog(NewCatalog("trees")) {}
  template <class T>
  T* Table(TableSlot slot) const {
    // The cast is unchecked, so the slot has to be the one that holds a T; a wrong pair compiles
    // and then reads the wrong object.
    return static_cast<T*>(core.GetCatalog()->GetTable(slot));
  }
  CDBCategoryRootTable* Roots() const {
    return Table<CDBCategoryRootTable>(TableSlot::kCategoryRoot);
  }
  CDBCategoryTable* Cats() const { return Table<CDBCategoryTable>(TableSlot::kCategory); }
  CDBJoinCategoryAssetTable* Links() const {
    return Table<CDBJoinCategoryAssetTable>(TableSlot::kJoinCategoryAsset);
  }
  // A tree with a root category of its name; returns (tree ID, root category ID).
  std::pair<std::int64_t, std::int64_t> Tree(const std::string& name) {
    CDBCategoryRootRec root;
    root.name = name;
    // AddRecord puts the new ID into root.id, which the category below needs as its rootId, so the
    // root row goes first.
    EXPECT_EQ(Roots()->AddRecord(root), kDbOk);
    CDBCategoryRec cat;
    cat.name = name;
    cat.rootId = root.id;
    // Parent 0 makes this the top category of the tree. It carries the tree's own name, which is
    // why paths begin with "Trips" and not with the first child.
    EXPECT_EQ(Cats()->AddRecord(0, cat, false), kDbOk);
    return {root.id, cat.id};
  }
  std::int64_t Child(std::int64_t tree, std::int64_t parent, const std::string& name) {
    CDBCategoryRec cat;
    cat.name = name;
    cat.rootId = tree;
    // Tree and parent are passed on as given, so the caller has to name a parent that lies in that
    // same tree.
    EXPECT_EQ(Cats()->AddRecord(parent, cat, false), kDbOk);
    return cat.id;
  }
  void Link(std::int64_t category) {
    CDBJoinCategoryAssetRec link;
    // The file name comes from the category ID, so category 5 gets "a5.jpg" and links to different
    // categories get assets of different names.
    link.assetId = AddAsset(1, "a" + std::to_string(category) + ".jpg");
    link.categoryId = category;
    EXPECT_EQ(Links()->AddRecord(link, false), kDbOk);
  }
  // "tree/child/grandchild" of every live category.
  std::set<std::string> Paths() const {
    std::set<std::string> out;
    // IDs are collected first and paths asked for after the walk, so GetPath never runs on the
    // category table while ForEachWhere is still stepping through it.
    std::vector<std::int64_t> ids;
    Cats()->ForEachWhere("", [&] {
      ids.push_back(Cats()->GetInt64("CAT_ID"));
      return true;
    });
    for (std::int64_t id : ids) {
      std::string path;
      EXPECT_EQ(Cats()->GetPath(id, path), kDbOk);
      // Equal paths fold into one set entry, so a tree added twice under one name would not show
      // here; Live on the root table catches that.
      out.insert(path);
    }
    return out;
  }
  int Live(CDBTableBase* t) const {
    int n = 0;
    // The callback returns true to keep the walk going; returning false would end the count early.
    t->ForEachWhere("", [&] {
      ++n;
      return true;
    });
    return n;
  }
};

std::string Out(const std::string& hint) {
  // The result ends in a slash because callers append file names directly. Nothing here creates
  // the "export" folder itself.
  return picora::test::MakeTempDir(hint).string() + "/export/";
}

}  // namespace

TEST(CatalogTransfer, ExportCatalogWritesEveryTableAndTheInfoFile) {
  TreeCatalog c;
  const auto [tree, root] = c.Tree("Trips");
  // An asset in "Rome" gives the asset and link tables a row each, so the copies checked below are
  // not all empty tables.
  c.Link(c.Child(tree, root, "Rome"));
  const std::string out = Out("export");
  ASSERT_EQ(
      c.core.GetCatalog()->ExportCatalog(out, {"/home/me/Documents", "/home/me/Desktop"}, nullptr),
      kDbOk);
  // Every table file of the catalog has its copy, readable by an independent reader.
  int tables = 0;
  // The loop runs over the source folder, not the export, so a table that was never copied fails
  // the test instead of going unnoticed.
  for (const auto& e : std::filesystem::directory_iterator(c.folder)) {
    if (e.path().extension() != ".dbf") continue;
    ++tables;
    const std::string copy = out + e.path().filename().string();
    ASSERT_TRUE(std::filesystem::exists(copy)) << copy;
    const std::string read = xbase::test::RunReader(copy);
    // A crash of the reader shows up as a Python "Traceback" in its output, so the text is
    // searched for that word.
    EXPECT_EQ(read.find("Traceback"), std::string::npos) << copy << "\n" << read;
  }
  // Guards the loop above, which would pass without a single check if the folder held no tables.
  // It is a lower bound, so adding a table does not break it.
  EXPECT_GT(tables, 30);
  EXPECT_NE(xbase::test::RunReader(out + "Category.dbf").find("Rome"), std::string::npos);
  ExportInfo info;
  ASSERT_TRUE(ReadExportInfo(out, info));
  EXPECT_EQ(info.desktop, "/home/me/Desktop");
}

TEST(CatalogTransfer, ExportInfoIsWrittenEvenWhenATableFails) {
  TreeCatalog c;
  const std::string out = Out("export-fails");
  // A folder where the copy of "Category" must go: that step fails.
  std::filesystem::create_directories(out + "Category.dbf");
  // The call has to report the failed table, yet the info file read next must still be complete; a
  // failing step may not end the export before that file is written.
  EXPECT_NE(c.core.GetCatalog()->ExportCatalog(out, {"/d", "/k"}, nullptr), kDbOk);
  ExportInfo info;
  ASSERT_TRUE(ReadExportInfo(out, info));
  EXPECT_EQ(info.myDocuments, "/d");
  EXPECT_EQ(info.desktop, "/k");
}

TEST(CatalogTransfer, BackupLeavesOneTreeOutAndKeepsTheOtherIds) {
  TreeCatalog c;
  const auto [keptTree, keptRoot] = c.Tree("Kept");
  const std::int64_t keptChild = c.Child(keptTree, keptRoot, "Child");
  const auto [goneTree, goneRoot] = c.Tree("Gone");
  c.Child(goneTree, goneRoot, "Other");
  const std::string out = Out("backup");
  // The third argument is the ID of the tree to leave out. Its root row, its root category and
  // "Other" must all be missing from the copy, while the kept rows keep their IDs.
  ASSERT_EQ(c.core.GetCatalog()->BackupTables(out, 1, goneTree, nullptr), kDbOk);
  xbase::Context* ctx = c.Cats()->GetCodeBase();
  auto ids = [&](const std::string& table, const char* column) {
    int rc = 0;
    xbase::Table* t = ctx->Open(out + table + ".dbf", &rc);
    std::set<std::int64_t> got;
    EXPECT_NE(t, nullptr) << table;
    // EXPECT_NE only records the failure and goes on, and ASSERT cannot be used in a lambda that
    // returns a value, so a null table has to be left by hand here.
    if (!t) return got;
    // Record numbers in a DBF table start at 1. No deletion mark is looked at, so a left-out row
    // that was copied and merely marked deleted would still turn up in the set.
    for (std::int64_t r = 1; r <= t->RecCount(); ++r) {
      t->Go(r);
      got.insert(std::int64_t(t->GetField(column)->AsDouble()));
    }
    ctx->Close(t);
    return got;
  };
  EXPECT_EQ(ids("CategoryRoot", "CAT_ROOTID"), (std::set<std::int64_t>{keptTree}));
  EXPECT_EQ(ids("Category", "CAT_ID"), (std::set<std::int64_t>{keptRoot, keptChild}));
  EXPECT_FALSE(std::filesystem::exists(out + "Folder.dbf")) << "folders are not backed up";
}

TEST(CatalogTransfer, MergingCategoriesByName) {
  // The source: "Trips" holds assets below "Rome"; "Empty" holds none; a name with quotes.
  TreeCatalog source;
  const auto [trips, tripsRoot] = source.Tree("Trips");
  const std::int64_t italy = source.Child(trips, tripsRoot, "Italy");
  source.Link(source.Child(trips, italy, "Rome"));
  source.Child(trips, tripsRoot, "Unused");
  const auto [empty, emptyRoot] = source.Tree("Empty");
  source.Child(empty, emptyRoot, "Nothing");
  // The name closes a quoted string and goes on with .OR. (.T.). Pasted unescaped into a filter
  // expression it would match every row, and the import would take some other tree for this one.
  const auto [quoted, quotedRoot] = source.Tree("Say \") .OR. (.T.");
  // The asset hangs on the root category itself, so this tree counts as used without having any
  // children.
  source.Link(quotedRoot);

  // With option 1 alone a category comes along if it or something below it holds an asset: "Italy"
  // has none but is needed above "Rome", while "Unused" and the tree "Empty" stay behind. Adding 2
  // brings those as well.
  const struct {
    const char* name;
    int options;
    std::set<std::string> paths;
  } cases[] = {
      {"trees and categories holding assets",
       1,
       {"Home", "Trips", "Trips\\Italy", "Trips\\Italy\\Rome", "Say \") .OR. (.T."}},
      {"everything",
       1 | 2,
       {"Home", "Trips", "Trips\\Italy", "Trips\\Italy\\Rome", "Trips\\Unused", "Empty",
        "Empty\\Nothing", "Say \") .OR. (.T."}},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    TreeCatalog target;
    target.Tree("Home");
    // The second round runs against the target the first one filled, so each tree and category has
    // to be found by name; paths and tree count must not change.
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(target.core.GetCatalog()->ImportFromCatalog(&source.core, cs.options, 0, nullptr),
                kDbOk);
      EXPECT_EQ(target.Paths(), cs.paths) << "round " << round;
      // "Home" plus "Trips" and the quoted tree make 3; with option 2 "Empty" makes it 4. Counting
      // rows exposes a duplicate tree that the path set would hide.
      EXPECT_EQ(target.Live(target.Roots()), int(cs.options & 2 ? 4 : 3)) << round;
    }
  }
}

TEST(CatalogTransfer, ImportingTwiceAddsNothingTheSecondTime) {
  TreeCatalog source;
  const auto [tree, root] = source.Tree("Trips");
  source.Link(root);
  TreeCatalog target;
  ASSERT_EQ(target.core.GetCatalog()->ImportFromCatalog(&source.core, 1, 0, nullptr), kDbOk);
  std::map<int, int> first;
  // Physical record counts are kept per slot, so a row that the second import adds and deletes
  // again would also be noticed. Slots without an open table are passed over.
  for (int s = 0; s < int(TableSlot::kCount); ++s)
    if (CDBTableBase* t = target.core.GetCatalog()->GetTable(TableSlot(s)); t && t->IsOpen())
      first[s] = int(t->GetDataHandle()->RecCount());
  // From the folder, the source is held alone for the run.
  source.core.Disconnect(true);
  ASSERT_EQ(target.core.GetCatalog()->ImportFromCatalogPath(source.folder, 1, 0, nullptr, false),
            kDbOk);
  for (const auto& [s, rows] : first)
    EXPECT_EQ(int(target.core.GetCatalog()->GetTable(TableSlot(s))->GetDataHandle()->RecCount()),
              rows)
        << target.core.GetCatalog()->GetTable(TableSlot(s))->TableName();
}

TEST(CatalogTransfer, DiscCatalogsAreImportedOnlyWhenAllowed) {
  TreeCatalog source;
  xbase::Table* roots = source.core.GetCatalog()->GetTable(TableSlot::kFolderRoot)->GetDataHandle();
  ASSERT_EQ(roots->RecCount(), 0);
  // A record is appended in steps: start it, blank the buffer, fill the field, then commit.
  // Blanking after the assignment would wipe the name.
  ASSERT_EQ(roots->AppendStart(), 0);
  roots->Blank();
  roots->GetField("NAME")->AssignString("CD-ROM");
  ASSERT_EQ(roots->Append(), 0);
  // The row has to be on disk and the catalog closed before the next calls, which look at the
  // folder by its path and not through this connection.
  roots->Flush();
  source.core.Disconnect(true);
  ASSERT_TRUE(CDBCatalog::IsDiscCatalog(source.folder));
  TreeCatalog target;
  // Same folder and options in both calls; only the last argument differs, and it alone decides
  // between refusal and import.
  EXPECT_EQ(target.core.GetCatalog()->ImportFromCatalogPath(source.folder, 1, 0, nullptr, false),
            kDbDiscCatalog);
  EXPECT_EQ(target.core.GetCatalog()->ImportFromCatalogPath(source.folder, 1, 0, nullptr, true),
            kDbOk);
}

TEST(CatalogTransfer, CategoriesThroughTheExchangeDocument) {
  TreeCatalog c;
  const auto [trips, tripsRoot] = c.Tree("Trips \"2004\" & <more>");
  const std::int64_t italy = c.Child(trips, tripsRoot, "Italy");
  c.Child(trips, italy, "Rome");
  const auto [hidden, hiddenRoot] = c.Tree("Hidden");
  c.Child(hidden, hiddenRoot, "Inside");
  // The hidden tree's root category carries bit 4; Italy carries attributes of its own.
  for (auto [id, attrs] : {std::pair{hiddenRoot, 4}, {italy, 9}, {tripsRoot, 2}}) {
    CDBCategoryRec rec;
    rec.id = id;
    // The whole record is read before one field is changed, so EditRecord writes name and parent
    // back as they were.
    ASSERT_EQ(c.Cats()->ReadByID(rec), kDbOk);
    rec.attrs = attrs;
    ASSERT_EQ(c.Cats()->EditRecord(rec), kDbOk);
  }
  CDBCategoryRootRec tree;
  tree.id = trips;
  ASSERT_EQ(c.Roots()->ReadByID(tree), kDbOk);
  tree.iconId = 7;
  ASSERT_EQ(c.Roots()->EditRecord(tree), kDbOk);

  xmlZavDB doc;
  doc.Version = "1.0.0";
  ASSERT_EQ(c.Cats()->ExportCategoriesXml(doc), kDbOk);
  ASSERT_EQ(doc.CategoryList().size(), 1u) << "the hidden tree is left out";
  const std::string path = picora::test::MakeTempDir("exchange").string() + "/categories.xml";
  ASSERT_EQ(xml::WriteDocumentFile(doc, path), xml::FileWrite::kWritten);
  EXPECT_NE(picora::test::ReadFile(path).find("<IconID>7</IconID>\r\n"), std::string::npos);
  EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
  std::string error;
  std::unique_ptr<xmlZavDB> read = ReadExchangeFile(path, error);
  ASSERT_NE(read, nullptr) << error;
  ASSERT_EQ(read->CategoryList().size(), 1u);
  // This is a reference into the document, so the edits made through it further down are part of
  // what gets imported.
  xmlCategory& trips2004 = *read->CategoryList()[0];
  EXPECT_EQ(trips2004.Attributes, 2);
  // "Italy" was stored with 9 above, but only the tree's top entry takes its attributes into the
  // document.
  EXPECT_EQ(trips2004.CategoryList()[0]->Attributes, 0) << "children go without attributes";

  // Into another catalog: a tree renamed through NewName with its icon, a child skipped
  // with its subtree, and the existing child's attributes set to the document's 0.
  TreeCatalog other;
  // The target already has this tree with "Italy" but without "Rome", so one import has to rename,
  // match an existing child and add a missing one.
  const auto [old, oldRoot] = other.Tree("Trips \"2004\" & <more>");
  const std::int64_t oldItaly = other.Child(old, oldRoot, "Italy");
  {
    CDBCategoryRec rec;
    rec.id = oldItaly;
    ASSERT_EQ(other.Cats()->ReadByID(rec), kDbOk);
    rec.attrs = 9;
    ASSERT_EQ(other.Cats()->EditRecord(rec), kDbOk);
  }
  trips2004.NewName = "Journeys";
  trips2004.IconID = 5;
  auto skipped = std::make_unique<xmlCategory>();
  skipped->Name = "Skipped";
  // Bit 4, which kept the hidden tree out of the export, also makes the import pass over an entry.
  // "Below" has no such bit and must go only because its parent does.
  skipped->Attributes = 4;
  auto below = std::make_unique<xmlCategory>();
  below->Name = "Below";
  skipped->AddCategory(std::move(below));
  trips2004.AddCategory(std::move(skipped));
  auto fresh = std::make_unique<xmlCategory>();
  fresh->Name = "Old name";
  fresh->NewName = "New tree";
  fresh->IconID = 3;
  read->AddCategory(std::move(fresh));
  ASSERT_EQ(other.Cats()->ImportCategoriesXml(nullptr, read->CategoryList(), 0), kDbOk);
  EXPECT_EQ(other.Paths(), (std::set<std::string>{"Journeys", "Journeys\\Italy",
                                                  "Journeys\\Italy\\Rome", "New tree"}));
  CDBCategoryRootRec renamed;
  // Paths come from category rows, so the root row is looked up separately to show that the rename
  // reached both.
  ASSERT_EQ(other.Roots()->FindByName("Journeys", renamed), kDbOk);
  EXPECT_EQ(renamed.iconId, 5);
  CDBCategoryRootRec added;
  ASSERT_EQ(other.Roots()->FindByName("New tree", added), kDbOk) << "both rows take the new name";
  EXPECT_EQ(added.iconId, 3);
  CDBCategoryRec italyAfter;
  italyAfter.id = oldItaly;
  ASSERT_EQ(other.Cats()->ReadByID(italyAfter), kDbOk);
  EXPECT_EQ(italyAfter.attrs, 0);

  // Imported again with option 1: the new names are taken now, so the trees are looked for
  // by their old names, which no tree has any more; existing rows stay as they are.
  ASSERT_EQ(other.Cats()->ImportCategoriesXml(nullptr, read->CategoryList(), 1), kDbOk);
  // The four paths from the first import stay. The old names add the tree, "Italy", "Rome" and
  // "Old name", which gives the 8 expected after the third run.
  EXPECT_EQ(other.Paths(), (std::set<std::string>{
                               "Journeys", "Journeys\\Italy", "Journeys\\Italy\\Rome", "New tree",
                               "Trips \"2004\" & <more>", "Trips \"2004\" & <more>\\Italy",
                               "Trips \"2004\" & <more>\\Italy\\Rome", "Old name"}));
  ASSERT_EQ(other.Cats()->ImportCategoriesXml(nullptr, read->CategoryList(), 1), kDbOk);
  EXPECT_EQ(other.Paths().size(), 8u) << "a third time adds nothing";
}

TEST(CatalogTransfer, ExportTextOfKeywordsAndCategories) {
  TreeCatalog c;
  c.KeywordItem("sea & sun");
  c.KeywordItem("mountains");
  const auto [tree, root] = c.Tree("Trips");
  c.Child(tree, root, "Rome");
  // The "made" folder does not exist yet, so the export has to create it before it can write the
  // file.
  const std::string folder = picora::test::MakeTempDir("text").string() + "/made/";
  // Flag 1 selects categories and flag 2 keywords. With neither there is nothing to write, and the
  // call is refused as a bad argument.
  const struct {
    int flags, rc;
    bool keywords, categories;
  } cases[] = {
      {1 | 2, kDbOk, true, true},
      {2, kDbOk, true, false},
      {1, kDbOk, false, true},
      {0, kDbInvalidArg, false, false},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.flags);
    const std::string path = folder + "exchange" + std::to_string(cs.flags) + ".xml";
    ASSERT_EQ(c.core.GetCatalog()->ExportCatalogXml(cs.flags, path, nullptr), cs.rc);
    if (cs.rc != kDbOk) continue;
    EXPECT_EQ(std::system(("xmllint --noout '" + path + "'").c_str()), 0);
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("<ZavDB Version=\"1."), std::string::npos) << text;
    // Comparing presence with the expected bool checks both ways: flag 1 must leave the keyword
    // out just as flag 2 must include it, with its ampersand escaped.
    EXPECT_EQ(text.find("<Name>sea &amp; sun</Name>") != std::string::npos, cs.keywords);
    EXPECT_EQ(text.find("<Name>Rome</Name>") != std::string::npos, cs.categories);
  }
}
