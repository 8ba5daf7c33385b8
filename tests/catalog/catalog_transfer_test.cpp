// Whole catalogs exported, backed up and imported, and category trees merged by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "../xbase/dbf_reader.h"
#include "asset_fixture.h"
#include "catalog/storage/export_info_ini.h"
#include "catalog/storage/tables/category_tables.h"
#include "catalog/storage/tables/join_tables.h"
#include "xbase/context.h"

using namespace catalog;
using namespace catalog::test;

namespace {

struct TreeCatalog : AssetCatalog {
  TreeCatalog() : AssetCatalog(NewCatalog("trees")) {}
  template <class T>
  T* Table(TableSlot slot) const {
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
    EXPECT_EQ(Roots()->AddRecord(root), kDbOk);
    CDBCategoryRec cat;
    cat.name = name;
    cat.rootId = root.id;
    EXPECT_EQ(Cats()->AddRecord(0, cat, false), kDbOk);
    return {root.id, cat.id};
  }
  std::int64_t Child(std::int64_t tree, std::int64_t parent, const std::string& name) {
    CDBCategoryRec cat;
    cat.name = name;
    cat.rootId = tree;
    EXPECT_EQ(Cats()->AddRecord(parent, cat, false), kDbOk);
    return cat.id;
  }
  void Link(std::int64_t category) {
    CDBJoinCategoryAssetRec link;
    link.assetId = AddAsset(1, "a" + std::to_string(category) + ".jpg");
    link.categoryId = category;
    EXPECT_EQ(Links()->AddRecord(link, false), kDbOk);
  }
  // "tree/child/grandchild" of every live category.
  std::set<std::string> Paths() const {
    std::set<std::string> out;
    std::vector<std::int64_t> ids;
    Cats()->ForEachWhere("", [&] {
      ids.push_back(Cats()->GetInt64("CAT_ID"));
      return true;
    });
    for (std::int64_t id : ids) {
      std::string path;
      EXPECT_EQ(Cats()->GetPath(id, path), kDbOk);
      out.insert(path);
    }
    return out;
  }
  int Live(CDBTableBase* t) const {
    int n = 0;
    t->ForEachWhere("", [&] {
      ++n;
      return true;
    });
    return n;
  }
};

std::string Out(const std::string& hint) {
  return picora::test::MakeTempDir(hint).string() + "/export/";
}

}  // namespace

TEST(CatalogTransfer, ExportCatalogWritesEveryTableAndTheInfoFile) {
  TreeCatalog c;
  const auto [tree, root] = c.Tree("Trips");
  c.Link(c.Child(tree, root, "Rome"));
  const std::string out = Out("export");
  ASSERT_EQ(c.core.GetCatalog()->ExportCatalog(out, {"/home/me/Documents", "/home/me/Desktop"},
                                               nullptr),
            kDbOk);
  // Every table file of the catalog has its copy, readable by an independent reader.
  int tables = 0;
  for (const auto& e : std::filesystem::directory_iterator(c.folder)) {
    if (e.path().extension() != ".dbf") continue;
    ++tables;
    const std::string copy = out + e.path().filename().string();
    ASSERT_TRUE(std::filesystem::exists(copy)) << copy;
    const std::string read = xbase::test::RunReader(copy);
    EXPECT_EQ(read.find("Traceback"), std::string::npos) << copy << "\n" << read;
  }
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
  ASSERT_EQ(c.core.GetCatalog()->BackupTables(out, 1, goneTree, nullptr), kDbOk);
  xbase::Context* ctx = c.Cats()->GetCodeBase();
  auto ids = [&](const std::string& table, const char* column) {
    int rc = 0;
    xbase::Table* t = ctx->Open(out + table + ".dbf", &rc);
    std::set<std::int64_t> got;
    EXPECT_NE(t, nullptr) << table;
    if (!t) return got;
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
  const auto [quoted, quotedRoot] = source.Tree("Say \") .OR. (.T.");
  source.Link(quotedRoot);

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
    for (int round = 0; round < 2; ++round) {
      ASSERT_EQ(target.core.GetCatalog()->ImportFromCatalog(&source.core, cs.options, 0, nullptr),
                kDbOk);
      EXPECT_EQ(target.Paths(), cs.paths) << "round " << round;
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
  ASSERT_EQ(roots->AppendStart(), 0);
  roots->Blank();
  roots->GetField("NAME")->AssignString("CD-ROM");
  ASSERT_EQ(roots->Append(), 0);
  roots->Flush();
  source.core.Disconnect(true);
  ASSERT_TRUE(CDBCatalog::IsDiscCatalog(source.folder));
  TreeCatalog target;
  EXPECT_EQ(target.core.GetCatalog()->ImportFromCatalogPath(source.folder, 1, 0, nullptr, false),
            kDbDiscCatalog);
  EXPECT_EQ(target.core.GetCatalog()->ImportFromCatalogPath(source.folder, 1, 0, nullptr, true),
            kDbOk);
}
