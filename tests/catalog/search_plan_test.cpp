// Which index drives each stage of a search, on a seeded catalog with deleted assets and
// links: every kind of term gets its plan and the model's rows, delivered at once and in
// batches; a read-only search leaves the catalog folder as it was; a stage posts its
// first batch while it still walks.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "catalog/services/search.h"
#include "catalog/storage/tables/join_tables.h"
#include "search_catalog.h"
#include "service_fixture.h"

namespace catalog::test {
namespace {

using searchgen::SearchRequest;

DBDateTime Year(int y) {
  DBDateTime d;
  d.Parse(std::to_string(y) + "0101 00:00:00.000");
  return d;
}

// 20,000 assets; one in 50 deleted and one link in 20 removed afterwards, the model told.
class SearchPlanTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new std::string(NewCatalog("searchplan"));
    model_ = new searchgen::SearchModel;
    CDBConnection conn;
    ASSERT_EQ(conn.Connect(*folder_, kConnNormal), kDbOk);
    searchgen::GenerateOptions options;
    options.seed = 76;
    options.assets = 20000;
    ASSERT_EQ(searchgen::Generate(conn, options, *model_), kDbOk);
    auto* catalog = conn.Core()->GetCatalog();
    auto* assets = static_cast<CDBAssetTable*>(catalog->GetTable(TableSlot::kAsset));
    auto* links =
        static_cast<CDBJoinCategoryAssetTable*>(catalog->GetTable(TableSlot::kJoinCategoryAsset));
    int n = 0;
    for (auto it = model_->assets.begin(); it != model_->assets.end(); ++n) {
      auto& [id, a] = *it;
      if (n % 20 == 7 && !a.categories.empty()) {
        const std::int64_t category = *a.categories.begin();
        ASSERT_EQ(links->RemoveAssetsFromCategory(category, &id, 1), kDbOk);
        a.categories.erase(category);
      }
      // A deleted asset keeps its category links: a stage driven by them meets it.
      if (n % 50 == 11 && a.fileTypeId != 1) {
        ASSERT_EQ(assets->DeleteRecord(id), kDbOk);
        it = model_->assets.erase(it);
        continue;
      }
      ++it;
    }
  }
  static void TearDownTestSuite() {
    delete model_;
    delete folder_;
  }
  void SetUp() override { ASSERT_EQ(conn.Connect(*folder_, kConnNormal), kDbOk); }

  // The first category tree with links, and a folder with assets two levels down.
  static std::int64_t Category() {
    for (const auto& [id, a] : model_->assets)
      for (std::int64_t c : a.categories) return c;
    return 0;
  }
  static std::int64_t TopCategory() {
    std::int64_t c = Category();
    while (model_->categoryParent.at(c) != 0) c = model_->categoryParent.at(c);
    return c;
  }
  static std::int64_t Folder() {
    for (const auto& [id, parent] : model_->folderParent) {
      const auto p = model_->folderParent.find(parent);
      if (p != model_->folderParent.end() && p->second != 0 && model_->FolderTree(id).size() > 1)
        return id;
    }
    return 0;
  }

  static std::string* folder_;
  static searchgen::SearchModel* model_;
  CDBConnection conn;
};
std::string* SearchPlanTest::folder_ = nullptr;
searchgen::SearchModel* SearchPlanTest::model_ = nullptr;

TEST_F(SearchPlanTest, EachTermDrivesItsStageAndFindsTheModelsRows) {
  const searchgen::SearchModel& m = *model_;
  const std::int64_t category = TopCategory(), folder = Folder();
  ASSERT_NE(category, 0);
  ASSERT_NE(folder, 0);
  const std::string word = m.vocabulary.front();
  struct Case {
    const char* name;
    SearchRequest request;
    const char* plan;
  };
  std::vector<Case> cases;
  const auto add = [&](const char* name, const char* plan, auto fill) {
    SearchRequest r;
    r.masks = "";
    fill(r);
    cases.push_back({name, r, plan});
  };
  add("masks", "masks:scan", [](SearchRequest& r) { r.masks = "*.jpg"; });
  add("masks with fixed beginnings", "masks:name",
      [](SearchRequest& r) { r.masks = "dog*.jpg;Sea_1*;DOGS*"; });
  add("category tree", "category:categories", [&](SearchRequest& r) {
    r.categories = {category};
    r.flags = kSearchCategoryDescendants;
  });
  add("every category of a tree", "category:categories", [&](SearchRequest& r) {
    r.categories = {category, Category()};
    r.flags = kSearchCategoryDescendants | kSearchAllCategories;
  });
  add("folder tree", "relation:folders", [&](SearchRequest& r) {
    r.folders = {folder};
    r.flags = kSearchFolderDescendants;
  });
  add("name and date", "relation:dates", [&](SearchRequest& r) {
    r.phrases = {CDBQueryPhraseRec("NAME", kPhraseContains, word.substr(0, 2))};
    r.ranges = {CCalendarDateRange(Year(2004), Year(2012))};
    r.dateFieldId = m.exifFieldId;
  });
  add("empty date range", "relation:dates", [&](SearchRequest& r) {
    r.ranges = {CCalendarDateRange(Year(2012), Year(2004))};
    r.dateFieldId = m.exifFieldId;
  });
  // Overlapping ranges (each asset once), ranges open at either end, and one that is empty.
  add("several date ranges", "relation:dates", [&](SearchRequest& r) {
    r.ranges = {
        CCalendarDateRange(Year(2006), Year(2009)), CCalendarDateRange(Year(2004), Year(2007)),
        CCalendarDateRange(DBDateTime(), Year(2002)), CCalendarDateRange(Year(2011), DBDateTime()),
        CCalendarDateRange(Year(2010), Year(2003))};
    r.dateFieldId = m.exifFieldId;
  });
  add("date and mask", "relation:dates", [&](SearchRequest& r) {
    r.masks = "*.jpg";
    r.ranges = {CCalendarDateRange(Year(2005), Year(2008))};
    r.dateFieldId = m.exifFieldId;
  });
  add("name, date and category", "category:categories relation:ids", [&](SearchRequest& r) {
    r.phrases = {CDBQueryPhraseRec("NAME", kPhraseContains, word.substr(0, 2))};
    r.ranges = {CCalendarDateRange(Year(2004), Year(2012))};
    r.dateFieldId = m.exifFieldId;
    r.categories = {category};
    r.flags = kSearchCategoryDescendants;
  });
  add("folder and category", "relation:folders category:ids", [&](SearchRequest& r) {
    r.folders = {folder};
    r.categories = {category};
    r.flags = kSearchFolderDescendants | kSearchCategoryDescendants;
  });
  add("folder, uncategorized", "relation:folders uncategorized:ids", [&](SearchRequest& r) {
    r.folders = {folder};
    r.flags = kSearchFolderDescendants | kSearchUncategorized;
  });
  add("uncategorized", "uncategorized:scan",
      [&](SearchRequest& r) { r.flags = kSearchUncategorized; });
  add("words in two fields", "text:scan", [&](SearchRequest& r) {
    r.words = {word, m.vocabulary.back()};
    r.textFields = {m.captionFieldId, m.notesFieldId};
    r.flags = kSearchText | kSearchTextWholeCatalog | kSearchTextWholeWords;
  });
  add("category, then words", "category:categories text:ids", [&](SearchRequest& r) {
    r.categories = {category};
    r.words = {word};
    r.textFields = {m.captionFieldId, m.notesFieldId};
    r.flags = kSearchCategoryDescendants | kSearchText | kSearchTextCategories;
  });
  for (const Case& c : cases) {
    int expectRc = 0;
    const auto expect = searchgen::Expected(m, c.request, expectRc);
    EXPECT_FALSE(expect.empty() && std::string(c.name) != "empty date range") << c.name;
    for (const bool queued : {false, true}) {
      searchgen::SearchRun run;
      run.queued = queued;
      int rc = 0;
      const auto found = searchgen::RunSearch(conn, c.request, rc, &run);
      EXPECT_EQ(rc, expectRc) << c.name;
      EXPECT_EQ(found, expect) << c.name << (queued ? ", queued" : "");
      EXPECT_EQ(run.plan, c.plan) << c.name;
      EXPECT_TRUE(run.ascending) << c.name;
    }
  }
}

// Names, sizes and modification times of the catalog folder's files.
std::map<std::string, std::pair<std::uintmax_t, std::int64_t>> FolderState(
    const std::string& folder) {
  std::map<std::string, std::pair<std::uintmax_t, std::int64_t>> out;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    struct stat st {};
    if (::stat(e.path().c_str(), &st) != 0) continue;
    out[e.path().string()] = {std::uintmax_t(st.st_size),
                              std::int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
  }
  return out;
}

TEST_F(SearchPlanTest, AReadOnlySearchWritesNothingToTheCatalogFolder) {
  const searchgen::SearchModel& m = *model_;
  SearchRequest r;
  r.masks = "";
  r.folders = {Folder()};
  r.categories = {TopCategory()};
  r.phrases = {CDBQueryPhraseRec("NAME", kPhraseContains, m.vocabulary.front().substr(0, 1))};
  r.words = {m.vocabulary.front()};
  r.textFields = {m.captionFieldId};
  r.flags = kSearchFolderDescendants | kSearchCategoryDescendants | kSearchText;
  const auto before = FolderState(*folder_);
  int rc = 0;
  searchgen::RunSearch(conn, r, rc);
  EXPECT_EQ(rc, kDbOk);
  EXPECT_EQ(FolderState(*folder_), before);
}

// A folder of 600 assets drives the walk first, then nine of 30: the first batch is posted
// from inside the walk, its progress that of the driver on its first folders (under 10%),
// not after the stage (where 500 of its 870 rows would read as 57%). The end message comes
// last with the rest.
TEST(SearchFirstBatch, ArrivesWhileTheStageStillWalks) {
  ServiceCatalog c{NewCatalog("searchfirst")};
  const std::int64_t root = c.Root();
  std::vector<std::int64_t> folders;
  for (int f = 0; f < 10; ++f) folders.push_back(c.Folder(root, "\\f" + std::to_string(f) + "\\"));
  for (int f = 0; f < 10; ++f)
    for (int i = 0; i < (f == 0 ? 600 : 30); ++i) {
      CDBAssetRec rec;
      rec.folderId = folders[std::size_t(f)];
      rec.fileTypeId = kUnknownFileType;
      rec.name = "p" + std::to_string(f) + "_" + std::to_string(i) + ".jpg";
      rec.columnMask = kAssetMaskAllColumns;
      ASSERT_EQ(c.AssetRows()->AddRecord(rec), kDbOk);
    }
  SearchRequest r;
  r.masks = "";
  r.folders = {root};
  r.flags = kSearchFolderDescendants | kSearchNoFolderEntries;
  searchgen::SearchRun run;
  run.queued = true;
  int rc = 0;
  EXPECT_EQ(searchgen::RunSearch(c.conn, r, rc, &run).size(), 870u);
  EXPECT_EQ(rc, kDbOk);
  ASSERT_EQ(run.batches.size(), 2u);
  EXPECT_EQ(run.batches[0].first, 500);
  EXPECT_LT(run.batches[0].second, 50) << "posted after the stage";
  EXPECT_EQ(run.batches[1], (std::pair<int, int>{370, 100}));
}

// Every stage that comes last posts its first batch from inside its walk. The assets, in
// the order they were added: 520 "*.jpg" ones in one category, 520 uncategorized "*.png"
// ones, 1,500 "*.png" ones in another category. Each case's first 500 lie early in its
// stage's walk (progress under 50), where a batch posted after the stage would read 96.
TEST(SearchFirstBatch, EachLastStagePostsItsFirstBatchWhileItWalks) {
  ServiceCatalog c{NewCatalog("searchstages")};
  const std::int64_t root = c.Root();
  const std::int64_t folder = c.Folder(root, "\\pictures\\");
  const std::int64_t first = c.Category("first"), other = c.Category("other");
  const auto add = [&](int count, const char* kind, std::int64_t category) {
    for (int i = 0; i < count; ++i) {
      CDBAssetRec rec;
      rec.folderId = folder;
      rec.fileTypeId = kUnknownFileType;
      rec.name = std::string(kind) + std::to_string(i) + (category == first ? ".jpg" : ".png");
      rec.columnMask = kAssetMaskAllColumns;
      ASSERT_EQ(c.AssetRows()->AddRecord(rec), kDbOk);
      if (category != 0) c.Link(rec.id, category);
    }
  };
  add(520, "in_first_", first);
  add(520, "uncategorized_", 0);
  add(1500, "in_other_", other);
  struct Case {
    const char* name;
    const char* plan;
    std::vector<std::int64_t> folders, categories;
    std::uint16_t flags;
    const char* masks;
  };
  const Case cases[] = {
      {"masks", "masks:scan", {}, {}, 0, "*.jpg"},
      {"category", "category:categories", {}, {first}, 0, ""},
      {"category after folders",
       "relation:folders category:ids",
       {root},
       {first},
       kSearchFolderDescendants,
       ""},
      {"uncategorized", "uncategorized:scan", {}, {}, kSearchUncategorized, ""},
      {"uncategorized after folders",
       "relation:folders uncategorized:ids",
       {root},
       {},
       kSearchFolderDescendants | kSearchUncategorized,
       ""},
  };
  for (const Case& k : cases) {
    SearchRequest r;
    r.masks = k.masks;
    r.folders = k.folders;
    r.categories = k.categories;
    r.flags = k.flags;
    searchgen::SearchRun run;
    run.queued = true;
    int rc = 0;
    EXPECT_EQ(searchgen::RunSearch(c.conn, r, rc, &run).size(), 520u) << k.name;
    EXPECT_EQ(rc, kDbOk) << k.name;
    EXPECT_EQ(run.plan, k.plan) << k.name;
    ASSERT_EQ(run.batches.size(), 2u) << k.name;
    EXPECT_EQ(run.batches[0].first, 500) << k.name;
    EXPECT_LT(run.batches[0].second, 50) << k.name << ": posted after the stage";
    EXPECT_EQ(run.batches[1], (std::pair<int, int>{20, 100})) << k.name;
  }
}

}  // namespace
}  // namespace catalog::test
