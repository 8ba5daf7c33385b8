// The older catalog store converted into a new catalog: its volumes become folder roots and
// its folder nodes folders, read back through the catalog client.
#include "maintenance/convert/catalog_converter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "browser_window_fixture.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/client/local_protocols.h"
#include "catalog/services/catalog_converters.h"
#include "catalog/storage/result_codes.h"
#include "ddf_fixture.h"
#include "foundation/util/code_page.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace ddf_fixture;
using maintenance::convert::CatalogConverter;

class CatalogConverterTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    saved_ = catalog::RegisteredCatalogConverters();
    catalog::CatalogConverters installed = saved_;
    installed.catalogConverter = [](const catalog::ConversionJobArgs& args) {
      return std::make_unique<CatalogConverter>(args);
    };
    catalog::RegisterCatalogConverters(installed);
    dir_ = picora::test::MakeTempDir("convert-store");
  }
  void TearDown() override {
    catalog::RegisterCatalogConverters(saved_);
    BrowserWindowFixture::TearDown();
  }

  int Convert(const fs::path& store) {
    catalog::CLocalDatabase db(catalogFolder);
    catalog::CDBConvertParamsRec params;
    std::string* lines = nullptr;
    std::int32_t count = 0;
    const int rc =
        db.GetProtocols()->ConvertDatabaseEx(&db, 1, store.c_str(), "", &params, &lines, &count);
    delete[] lines;
    return rc;
  }

  std::vector<catalog::CDBFolderRootRec> Roots() {
    catalog::CLocalDatabase db(catalogFolder);
    catalog::CDBFolderRootRec* rows = nullptr;
    std::int32_t count = 0;
    EXPECT_EQ(catalog::DBGetFolderRootList(&db, &rows, &count), catalog::kClientOk);
    std::vector<catalog::CDBFolderRootRec> out(rows, rows + count);
    delete[] rows;
    return out;
  }

  // Every folder below the root's folder, as "\a\b" paths.
  std::set<std::string> Folders(std::int64_t rootId) {
    catalog::CLocalDatabase db(catalogFolder);
    std::int32_t created = 0;
    std::int64_t top = 0;
    EXPECT_EQ(catalog::DBGetFolderIDByPath(&db, rootId, "\\", 0, 0, &created, &top),
              catalog::kClientOk);
    std::set<std::string> out;
    std::vector<std::pair<std::int64_t, std::string>> open{{top, ""}};
    while (!open.empty()) {
      const auto [id, path] = open.back();
      open.pop_back();
      foundation::CollectionClass<catalog::CDBFolderRec> children;
      EXPECT_EQ(catalog::DBGetChildList(&db, id, &children), catalog::kClientOk);
      for (auto* c = children.GetFirst(); c; c = children.GetNext()) {
        EXPECT_EQ(c->rootId, rootId) << c->name;
        out.insert(path + "\\" + c->name);
        open.push_back({c->id, path + "\\" + c->name});
      }
    }
    return out;
  }

  catalog::CatalogConverters saved_;
  fs::path dir_;
};

// Three volumes (two local, one network) with their folders, a removable disc left alone, a
// folder named in the old code page, and a folder without its file list whose later siblings
// go with it.
TEST_F(CatalogConverterTest, VolumesBecomeRootsAndFolderNodesFolders) {
  SampleTree s = MakeSampleTree();
  Tree& t = s.tree;
  const std::string pictures = foundation::FromUtf8To("相片", "CP950");
  ASSERT_EQ(pictures.size(), 4u) << "the old code page holds each character in two bytes";
  const uint32_t container = kDdfNodeInUse | kDdfNodeContainer;
  const int volumeD =
      t.Add(s.local, {container, -1, -1, -1, -1, "Data", "D:\\", "", kDdfLocalVolume, 0xAB12});
  const int work = t.Add(volumeD, {kDdfNodeInUse, -1, -1, -1, -1, pictures, "", "", 0, 0});
  const int noList = t.Add(volumeD, {kDdfNodeInUse, -1, -1, -1, -1, "NoList", "", "", 0, 0});
  t.Add(volumeD, {kDdfNodeInUse, -1, -1, -1, -1, "AfterNoList", "", "", 0, 0});
  const int unused = t.Add(work, {0, -1, -1, -1, -1, "Unused", "", "", 0, 0});
  const int shared = t.Add(s.server, {kDdfNodeInUse, -1, -1, -1, -1, "Shared", "", "", 0, 0});
  std::vector<std::pair<int, std::vector<uint8_t>>> lists;
  for (int n :
       {s.volumeC, s.photos, s.trip, s.empty, s.server, s.disc, volumeD, work, unused, shared})
    lists.push_back({n, FileList(0, {})});
  (void)noList;
  const fs::path store = dir_ / "ImageDB.ddf";
  WriteStore(store, t, lists);
  const std::vector<uint8_t> before = ReadBytes(store);

  ASSERT_EQ(Convert(store), catalog::kClientOk);

  std::map<std::string, catalog::CDBFolderRootRec> roots;
  for (const auto& r : Roots()) roots[r.name] = r;
  ASSERT_EQ(roots.size(), 3u) << "the removable group is not converted";
  const std::string network = "\\\\server\\share";
  ASSERT_TRUE(roots.count("C:") && roots.count("D:") && roots.count(network));
  EXPECT_EQ(roots["C:"].rootType, "Local");
  EXPECT_EQ(roots["C:"].discId, "00000007");
  EXPECT_EQ(roots["C:"].catalogRootPath, "Local\\C");
  EXPECT_EQ(roots["C:"].systemPath, "C:");
  EXPECT_EQ(roots["D:"].discId, "0000AB12");
  EXPECT_EQ(roots["D:"].catalogRootPath, "Local\\Data");
  EXPECT_EQ(roots[network].rootType, "Remote");
  EXPECT_EQ(roots[network].catalogRootPath, "Remote\\server\\share");

  EXPECT_EQ(Folders(roots["C:"].id),
            (std::set<std::string>{"\\Photos", "\\Photos\\Trip 2003", "\\Photos\\Empty"}));
  EXPECT_EQ(Folders(roots["D:"].id), (std::set<std::string>{"\\相片"}))
      << "no folder for a node without its list, its later siblings, or a slot not in use";
  EXPECT_EQ(Folders(roots[network].id), (std::set<std::string>{"\\Shared"}));
  EXPECT_EQ(ReadBytes(store), before) << "the old catalog is only read";

  // A second run meets the first volume's root and stops there, adding nothing.
  EXPECT_EQ(Convert(store), catalog::kDbExists);
  EXPECT_EQ(Roots().size(), 3u);
  EXPECT_EQ(Folders(roots["C:"].id).size(), 3u);
}

// A chain of folders deeper than any path of the old system: the walk stops at its bound
// instead of following the damaged store down.
TEST_F(CatalogConverterTest, DeepFolderChainStopsAtItsBound) {
  SampleTree s = MakeSampleTree();
  Tree& t = s.tree;
  std::vector<std::pair<int, std::vector<uint8_t>>> lists{{s.volumeC, FileList(0, {})},
                                                          {s.photos, FileList(0, {})}};
  int parent = s.volumeC;
  for (int level = 0; level < maintenance::convert::kMaxFolderDepth + 20; ++level) {
    parent = t.Add(parent, {kDdfNodeInUse, -1, -1, -1, -1, "f", "", "", 0, 0});
    lists.push_back({parent, FileList(0, {})});
  }
  const fs::path store = dir_ / "deep.ddf";
  WriteStore(store, t, lists);
  ASSERT_EQ(Convert(store), catalog::kClientOk);
  std::int64_t volume = 0;
  for (const auto& r : Roots())
    if (r.name == "C:") volume = r.id;
  ASSERT_GT(volume, 0);
  // "Photos" (its own folders have no lists) beside the chain's first levels.
  EXPECT_EQ(Folders(volume).size(), size_t(maintenance::convert::kMaxFolderDepth) + 1);
}

// A store that cannot be opened adds nothing and answers that there is no catalog there.
TEST_F(CatalogConverterTest, StoreThatCannotBeOpenedIsNoCatalog) {
  const fs::path good = dir_ / "good.ddf";
  WriteStore(good, MakeSampleTree().tree, {});
  std::vector<uint8_t> wrong = ReadBytes(good);
  wrong[0] ^= 0xFF;
  const fs::path badSignature = dir_ / "signature.ddf";
  WriteBytes(badSignature, wrong);
  const fs::path truncated = dir_ / "truncated.ddf";
  WriteBytes(truncated, std::vector<uint8_t>(wrong.begin(), wrong.begin() + 100));
  for (const fs::path& store : {dir_ / "missing.ddf", badSignature, truncated}) {
    EXPECT_EQ(Convert(store), catalog::kDbNoCatalog) << store;
  }
  EXPECT_TRUE(Roots().empty());
}

}  // namespace
