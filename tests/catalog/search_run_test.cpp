// Running searches on real catalogs: the three roads, batches to a result queue, the mended
// category and whole-word rules, and random requests against an in-memory model.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "catalog/services/search.h"
#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/tables/field_set_field_table.h"
#include "search_catalog.h"
#include "service_fixture.h"
#include "xbase/context.h"
#include "xbase/table.h"

namespace catalog::test {
namespace {

using searchgen::SearchRequest;

std::set<std::int64_t> Find(ServiceCatalog& c, const SearchRequest& r, int& rc) {
  return searchgen::RunSearch(c.conn, r, rc);
}

std::set<std::int64_t> Find(ServiceCatalog& c, const SearchRequest& r) {
  int rc = 0;
  auto out = Find(c, r, rc);
  EXPECT_EQ(rc, kDbOk) << r.Describe();
  return out;
}

// A small catalog whose answers are known by heart.
class SearchRunTest : public ::testing::Test {
 protected:
  ServiceCatalog c{NewCatalog("searchrun")};
  std::int64_t root = c.Root();
  std::int64_t sub = c.Folder(root, "\\sub\\");
  std::int64_t inner = c.Folder(root, "\\sub\\inner\\");
  std::int64_t a = c.NewAsset(root, "sunset.jpg");
  std::int64_t b = c.NewAsset(sub, "Sea.PNG");
  std::int64_t d = c.NewAsset(inner, "école.jpg");
  std::int64_t catA = c.Category("A"), catB = c.Category("B");
  std::int64_t catA1 = ChildCategory(catA, "A1");

  std::int64_t ChildCategory(std::int64_t parent, const std::string& name) {
    CDBCategoryRec rec;
    rec.name = name;
    CDBCategoryRec p;
    p.id = parent;
    EXPECT_EQ(c.Table<CDBCategoryTable>(TableSlot::kCategory)->ReadByID(p), kDbOk);
    rec.rootId = p.rootId;
    EXPECT_EQ(c.Table<CDBCategoryTable>(TableSlot::kCategory)->AddRecord(parent, rec, false),
              kDbOk);
    return rec.id;
  }
  std::int64_t Placeholder(std::int64_t folder) {
    std::int64_t id = 0;
    CDBFolderRec f;
    f.id = folder;
    EXPECT_EQ(c.Folders()->ReadByID(f), kDbOk);
    EXPECT_EQ(c.AssetRows()->FindByName(f.parentId, f.name, id), kDbOk);
    return id;
  }
  std::int64_t FieldId(const std::string& column) {
    foundation::CollectionClass<CDBFieldSetFieldRec> all;
    c.Table<CDBFieldSetFieldTable>(TableSlot::kFieldSetField)->GetAll(all);
    for (auto* f = all.GetFirst(); f; f = all.GetNext())
      if (f->columnName == column) return f->id;
    return 0;
  }
  void SetCaption(std::int64_t asset, const std::string& text) {
    SetText(asset, &CDBAssetRec::caption, kAssetMaskCaption, text);
  }
  void SetNotes(std::int64_t asset, const std::string& text) {
    SetText(asset, &CDBAssetRec::notes, kAssetMaskNotes, text);
  }
  void SetText(std::int64_t asset, std::string CDBAssetRec::*column, std::uint32_t mask,
               const std::string& text) {
    CDBAssetRec rec;
    ASSERT_EQ(c.AssetRows()->GetRecord(asset, kAssetMaskAllColumns, nullptr, rec, true), kDbOk);
    rec.*column = text;
    rec.columnMask = mask;
    ASSERT_EQ(c.AssetRows()->UpdateRecord(rec), kDbOk);
  }
};

TEST_F(SearchRunTest, FileMaskRoadWalksTheAssetsWithoutTemporaryTables) {
  const std::size_t tablesBefore = c.AssetRows()->GetCodeBase()->Tables().size();
  CDBAssetRecList results;
  CDBSearch search(c.AssetRows());
  ASSERT_EQ(
      search.Init("*.JPG", nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, 0, &results, nullptr),
      kDbOk);
  ASSERT_EQ(search.DoSearch(), kDbOk);
  EXPECT_EQ(c.AssetRows()->GetCodeBase()->Tables().size(), tablesBefore);
  std::set<std::int64_t> ids;
  for (auto* r = results.GetFirst(); r; r = results.GetNext()) ids.insert(r->id);
  EXPECT_EQ(ids, (std::set<std::int64_t>{a, d}));
  // No star: the name contains the mask; folder entries only without flag 0x400.
  SearchRequest r;
  r.masks = "u";
  EXPECT_EQ(Find(c, r), (std::set<std::int64_t>{a, Placeholder(sub)}));
  r.flags = kSearchNoFolderEntries;
  EXPECT_EQ(Find(c, r), (std::set<std::int64_t>{a}));
}

// Masks that all begin with fixed letters walk the name tag from those letters; a name
// stored escaped (not UTF-8) is still matched by its real name, and a deleted asset is left
// out. The rows are the same delivered at once and in batches.
TEST_F(SearchRunTest, MasksWithAFixedBeginningWalkTheNameTag) {
  const std::int64_t sunrise = c.NewAsset(sub, "SUNRISE.tif");
  const std::int64_t raw = c.NewAsset(sub, "sun\xff.jpg");
  const std::int64_t gone = c.NewAsset(sub, "sunny.jpg");
  // A name that ends where a quoted mask's blank begins lies before the names it matches.
  const std::int64_t ab = c.NewAsset(sub, "ab"), abx = c.NewAsset(sub, "AB x.jpg");
  ASSERT_EQ(c.AssetRows()->DeleteRecord(gone), kDbOk);
  struct Case {
    const char* masks;
    const char* plan;
    std::set<std::int64_t> expect;
  };
  const std::vector<Case> cases = {
      {"sun*", "masks:name", {a, sunrise, raw}},
      {"SUN*.JPG", "masks:name", {a, raw}},
      {"su*;sun*;\"sea*\"", "masks:name", {a, b, sunrise, raw, Placeholder(sub)}},
      {"s?n*", "masks:name", {a, sunrise, raw}},
      {"sun[rs]*", "masks:name", {a, sunrise}},
      {"\"ab *\"", "masks:name", {abx}},
      {"ab*", "masks:name", {ab, abx}},
      {"sun*;*.png", "masks:scan", {a, b, sunrise, raw}},
      {"sun", "masks:scan", {a, sunrise, raw}},
      {"\xc3\xa9*", "masks:scan", {d}},
  };
  for (const Case& k : cases)
    for (const bool queued : {false, true}) {
      SearchRequest r;
      r.masks = k.masks;
      searchgen::SearchRun run;
      run.queued = queued;
      int rc = 0;
      EXPECT_EQ(searchgen::RunSearch(c.conn, r, rc, &run), k.expect) << k.masks;
      EXPECT_EQ(rc, kDbOk);
      EXPECT_EQ(run.plan, k.plan) << k.masks;
    }
}

TEST_F(SearchRunTest, FoldersWithAndWithoutDescendants) {
  SearchRequest r;
  r.folders = {sub};
  EXPECT_EQ(Find(c, r), (std::set<std::int64_t>{b, Placeholder(inner)}));
  r.flags = kSearchFolderDescendants | kSearchNoFolderEntries;
  EXPECT_EQ(Find(c, r), (std::set<std::int64_t>{b, d}));
  r.masks = "*.jpg";
  EXPECT_EQ(Find(c, r), (std::set<std::int64_t>{d}));
  // A folder that is not there: with descendants it is an error.
  r.folders = {987654};
  int rc = 0;
  EXPECT_TRUE(Find(c, r, rc).empty());
  EXPECT_EQ(rc, kDbNotFound);
}

TEST_F(SearchRunTest, CategoryRules) {
  c.Link(a, catA);
  c.Link(a, catB);
  c.Link(b, catA1);
  c.Link(b, catB);
  c.Link(d, catA);
  struct Case {
    std::vector<std::int64_t> categories;
    std::uint16_t flags;
    std::set<std::int64_t> expect;
  };
  const std::vector<Case> cases = {
      {{catA}, 0, {a, d}},
      {{catA, catB}, 0, {a, b, d}},
      {{catA, catB}, kSearchAllCategories, {a}},
      {{catA}, kSearchCategoryDescendants, {a, b, d}},
      {{catA, catB}, kSearchAllCategories | kSearchCategoryDescendants, {a, b}},
      {{catA1}, kSearchAllCategories, {b}},
  };
  for (const Case& k : cases) {
    SearchRequest r;
    r.masks = "";
    r.categories = k.categories;
    r.flags = k.flags;
    // The category road fills the results directly; with a folder it is a stage.
    EXPECT_EQ(Find(c, r), k.expect) << k.flags;
    r.folders = {root};
    r.flags |= kSearchFolderDescendants;
    EXPECT_EQ(Find(c, r), k.expect) << "staged " << k.flags;
  }
  // A category test of known assets answers for those assets only.
  {
    CDBAssetRecList results;
    CDBSearch search(c.AssetRows());
    ASSERT_EQ(
        search.Init(nullptr, nullptr, 0, &catA, 1, nullptr, 0, 0, nullptr, 0, 0, &results, nullptr),
        kDbOk);
    ASSERT_EQ(search.SetResultFields(nullptr, 0, kSearchDefaultMask), kDbOk);
    CDBIDVector asked;
    asked.Add(b);
    asked.Add(d);
    ASSERT_EQ(search.SetAssetFilter(asked), kDbOk);
    ASSERT_EQ(search.DoSearch(), kDbOk);
    ASSERT_EQ(results.GetCount(), 1);
    EXPECT_EQ(results.GetFirst()->id, d);
  }
  SearchRequest none;
  none.categories = {987654};
  none.flags = kSearchCategoryDescendants;
  int rc = 0;
  Find(c, none, rc);
  EXPECT_EQ(rc, kDbNotFound);
  // Uncategorized: no link and no folder entry.
  const std::int64_t lonely = c.NewAsset(sub, "lonely.jpg");
  SearchRequest unc;
  unc.flags = kSearchUncategorized;
  EXPECT_EQ(Find(c, unc), (std::set<std::int64_t>{lonely}));
}

TEST_F(SearchRunTest, WholeWordsOnOneRowOrField) {
  SetCaption(a, "red sunset");
  SetCaption(b, "red\tsea sunset");
  SetCaption(d, "reddish sunsets");
  struct Case {
    std::vector<std::string> words;
    std::uint16_t flags;
    std::set<std::int64_t> expect;
  };
  const std::uint16_t base = kSearchText | kSearchTextWholeCatalog;
  const std::vector<Case> cases = {
      {{"red"}, base, {a, b, d}},
      {{"red"}, base | kSearchTextWholeWords, {a, b}},
      {{"RED", "sea"}, base | kSearchTextWholeWords | kSearchTextAllWords, {b}},
      {{"red", "sea"}, base | kSearchTextWholeWords, {a, b}},
      {{"sunset", "red"}, base | kSearchTextAllWords, {a, b, d}},
      {{"red"}, kSearchText, {}},  // no earlier stage and no whole-catalog flag
  };
  for (const Case& k : cases) {
    SearchRequest r;
    r.masks = "";
    r.flags = k.flags | kSearchNoFolderEntries;
    r.words = k.words;
    r.textFields = {FieldId("CAPTION")};
    EXPECT_EQ(Find(c, r), k.expect) << r.Describe();
  }
  // Folder names: "sub" holds b and the placeholder of "inner"; "inner" holds d.
  SearchRequest folders;
  folders.masks = "";
  folders.flags = kSearchText | kSearchTextWholeCatalog | kSearchTextFolders |
                  kSearchTextWholeWords | kSearchNoFolderEntries;
  folders.words = {"INNER"};
  EXPECT_EQ(Find(c, folders), (std::set<std::int64_t>{d}));
}

// Each asset is judged on its own texts: a field read for one asset (its notes, when its
// caption did not pass) never answers for the next asset, whose caption passed alone.
TEST_F(SearchRunTest, WholeWordsJudgeEachAssetOnItsOwnFields) {
  SetNotes(a, "blue");         // caption fails, notes hold the word
  SetCaption(b, "blueberry");  // caption holds it inside a word only; no notes
  SetCaption(d, "sky");
  SetNotes(d, "deep blue");
  const std::uint16_t base = kSearchText | kSearchTextWholeCatalog | kSearchNoFolderEntries;
  for (const bool earlierStage : {false, true}) {
    SearchRequest r;
    r.masks = "";
    r.flags = base | kSearchTextWholeWords;
    r.words = {"blue"};
    r.textFields = {FieldId("CAPTION"), FieldId("NOTES")};
    // Through an earlier stage's IDs as well as over the whole catalog.
    if (earlierStage) {
      r.folders = {root};
      r.flags |= kSearchFolderDescendants;
    }
    EXPECT_EQ(Find(c, r), (std::set<std::int64_t>{a, d})) << r.Describe();
  }
}

// All words over an asset's related rows: every word in some keyword (or category) of the
// asset, not all of them in one.
TEST_F(SearchRunTest, AllWordsSpreadOverAnAssetsKeywordsAndCategories) {
  const std::int64_t sunset = c.KeywordItem("sunset"), beach = c.KeywordItem("beach"),
                     sunsetBeach = c.KeywordItem("sunset beach"), sea = c.KeywordItem("sea");
  c.SetKeywords(a, {sunset, beach});  // one word a keyword
  c.SetKeywords(b, {sunsetBeach});    // both in one keyword
  c.SetKeywords(d, {sunset, sea});    // one of the words only
  const std::int64_t catSunset = c.Category("Sunset"), catBeach = c.Category("Beach");
  c.Link(b, catSunset);
  c.Link(b, catBeach);
  c.Link(d, catBeach);
  struct Case {
    const char* what;
    std::vector<std::string> words;
    bool keywords;
    std::uint16_t flags;
    std::set<std::int64_t> expect;
  };
  const std::uint16_t all = kSearchTextAllWords, whole = kSearchTextWholeWords;
  const std::vector<Case> cases = {
      {"keywords, whole and all", {"sunset", "beach"}, true, all | whole, {a, b}},
      {"keywords, all", {"SUNSET", "beach"}, true, all, {a, b}},
      {"keywords, any", {"sunset", "beach"}, true, whole, {a, b, d}},
      {"keywords, a part is no whole word", {"sun", "beach"}, true, all | whole, {}},
      {"keywords, a part with all", {"sun", "beach"}, true, all, {a, b}},
      {"categories, whole and all", {"sunset", "beach"}, false, all | whole, {b}},
      {"categories, any", {"sunset", "beach"}, false, whole, {b, d}},
  };
  for (const Case& k : cases) {
    SearchRequest r;
    r.masks = "";
    r.flags = k.flags | kSearchText | kSearchTextWholeCatalog | kSearchNoFolderEntries |
              (k.keywords ? 0 : kSearchTextCategories);
    r.words = k.words;
    if (k.keywords) r.lookupFieldId = c.KeywordField().id;
    EXPECT_EQ(Find(c, r), k.expect) << k.what;
  }
}

TEST_F(SearchRunTest, BooleanTermsAndTheirNegations) {
  // Booleans are stored as 0 and 1: "is not" finds every row the "is" term leaves out.
  CDBAssetRec rec;
  ASSERT_EQ(c.AssetRows()->GetRecord(a, kAssetMaskAllColumns, nullptr, rec, true), kDbOk);
  rec.isHidden = 1;
  rec.columnMask = kAssetMaskHidden;
  ASSERT_EQ(c.AssetRows()->UpdateRecord(rec), kDbOk);
  struct Case {
    int op;
    bool findsA, findsOthers;
  } const cases[] = {{kPhraseIs, true, false}, {kPhraseIsNot, false, true}};
  for (const Case& k : cases) {
    SearchRequest r;
    r.phrases = {CDBQueryPhraseRec(std::to_string(FieldId("ISHIDDEN")), k.op, "")};
    const auto found = Find(c, r);
    EXPECT_EQ(found.count(a) == 1, k.findsA) << k.op;
    EXPECT_EQ(found.count(b) == 1, k.findsOthers) << k.op;
    EXPECT_EQ(found.count(d) == 1, k.findsOthers) << k.op;
  }
}

TEST_F(SearchRunTest, HostileValuesNeverWidenTheSearch) {
  const std::string sep(1, '\x04');
  const std::vector<std::string> texts = {
      "\"", "'", "\") .OR. .T. .OR. (\"", "0 .OR. .T.", "[a]", "]", ".OR.", "\\", sep};
  for (const std::string& t : texts) {
    SearchRequest r;
    r.phrases = {CDBQueryPhraseRec("NAME", kPhraseContains, t)};
    int rc = 0;
    const auto found = Find(c, r, rc);
    if (t == sep) {
      EXPECT_EQ(rc, kDbBadOperator);  // two empty values
      continue;
    }
    EXPECT_EQ(rc, kDbOk) << t;
    EXPECT_TRUE(found.empty()) << t;
    // Numbers: refused, never an engine error.
    r.phrases = {CDBQueryPhraseRec("CRC", kPhraseIs, t)};
    Find(c, r, rc);
    EXPECT_EQ(rc, kDbBadOperator) << t;
    // Words of a text search are literals too.
    r.phrases.clear();
    r.masks = "";
    r.flags = kSearchText | kSearchTextWholeCatalog;
    r.words = {t};
    r.textFields = {FieldId("CAPTION")};
    EXPECT_TRUE(Find(c, r, rc).empty()) << t;
    EXPECT_EQ(rc, kDbOk) << t;
  }
}

TEST_F(SearchRunTest, AFailedSearchLeavesNoCalculations) {
  SearchRequest r;
  r.ranges = {CCalendarDateRange({}, {})};
  r.ranges[0].start.SetToNow();
  r.dateFieldId = FieldId("EXIFDATE");
  r.phrases = {CDBQueryPhraseRec("CRC", kPhraseIs, "x")};
  int rc = 0;
  Find(c, r, rc);
  EXPECT_EQ(rc, kDbBadOperator);
  EXPECT_FALSE(c.AssetRows()->GetCodeBase()->Calculation("DATEEXPR"));
}

// The results of 1,234 assets reach a consumer thread in batches.
TEST(SearchBatches, PostedInFivehundredsThenTheRest) {
  ServiceCatalog c{NewCatalog("searchbatch")};
  const std::int64_t root = c.Root();
  for (int i = 0; i < 1234; ++i) {
    CDBAssetRec rec;
    rec.folderId = root;
    rec.fileTypeId = kUnknownFileType;
    rec.name = "p" + std::to_string(i) + ".jpg";
    rec.columnMask = kAssetMaskAllColumns;
    ASSERT_EQ(c.AssetRows()->AddRecord(rec), kDbOk);
  }
  for (const bool close : {false, true}) {
    QueryResultQueue queue(kQueueDataNotOwned, DeleteAssetRecList);
    std::vector<std::pair<int, int>> batches;  // size, status
    // A consumer that has gone away closed the queue: the first batch is refused.
    if (close) queue.Close();
    std::thread consumer([&] {
      void* data = nullptr;
      int status = 0, progress = 0;
      while (!close && queue.Remove(data, status, progress)) {
        auto* list = static_cast<CDBAssetRecList*>(data);
        batches.emplace_back(list->GetCount(), status);
        delete list;
        if (status != 0) break;
      }
    });
    CDBSearch search(c.AssetRows());
    ASSERT_EQ(
        search.Init("*.jpg", nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, 0, nullptr, &queue),
        kDbOk);
    const int rc = search.DoSearch();
    queue.EndProducer();
    consumer.join();
    if (!close) {
      EXPECT_EQ(rc, kDbOk);
      EXPECT_EQ(batches, (std::vector<std::pair<int, int>>{{500, 0}, {500, 0}, {234, 513}}));
    } else {
      EXPECT_EQ(rc, kDbCancelled);
      EXPECT_TRUE(batches.empty());
    }
  }
}

// Random requests over every criterion and flag against the model; a failure names its seed.
TEST(SearchBruteForce, RandomRequestsMatchTheModel) {
  unsigned seed = 42;
  if (const char* s = std::getenv("PICORA_SEARCH_SEED"))
    seed = unsigned(std::strtoul(s, nullptr, 10));
  ServiceCatalog c{NewCatalog("searchbrute")};
  searchgen::SearchModel model;
  searchgen::GenerateOptions options;
  options.seed = seed;
  ASSERT_EQ(searchgen::Generate(c.conn, options, model), kDbOk);
  std::mt19937 rng(seed);
  for (int i = 0; i < 150; ++i) {
    const SearchRequest r = searchgen::RandomRequest(model, rng);
    int expectRc = 0, rc = 0;
    const auto expect = searchgen::Expected(model, r, expectRc);
    // Delivered at once and in batches to a consumer: the batches may come in a stage's own
    // order, the set is the same; the list comes in ascending IDs.
    for (const bool queued : {false, true}) {
      searchgen::SearchRun run;
      run.queued = queued;
      const auto found = searchgen::RunSearch(c.conn, r, rc, &run);
      ASSERT_EQ(rc, expectRc) << "seed " << seed << " request " << i << " queued " << queued << ": "
                              << r.Describe();
      ASSERT_EQ(found, expect) << "seed " << seed << " request " << i << " queued " << queued
                               << ": " << r.Describe();
      // A list delivered at once holds its assets in ascending IDs, whichever stage filled it.
      ASSERT_TRUE(run.ascending) << "seed " << seed << " request " << i << ": " << r.Describe();
    }
  }
}

}  // namespace
}  // namespace catalog::test

namespace catalog::test {
namespace {

// Two connections search the same catalog with date ranges at the same time: each keeps its
// own named calculations, and both get the model's answers.
TEST(SearchThreads, TwoConnectionsWithDateRangesAtOnce) {
  const std::string folder = NewCatalog("searchthreads");
  searchgen::SearchModel model;
  {
    CDBConnection conn;
    ASSERT_EQ(conn.Connect(folder, kConnNormal), kDbOk);
    searchgen::GenerateOptions options;
    options.seed = 5;
    options.assets = 400;
    ASSERT_EQ(searchgen::Generate(conn, options, model), kDbOk);
  }
  std::vector<std::string> failures[2];
  const auto work = [&](int n) {
    CDBConnection conn;
    if (conn.Connect(folder, kConnNormal) != kDbOk) {
      failures[n].push_back("connect");
      return;
    }
    std::mt19937 rng(unsigned(100 + n));
    for (int i = 0; i < 12; ++i) {
      SearchRequest r = searchgen::RandomRequest(model, rng);
      r.dateFieldId = model.exifFieldId;
      if (r.ranges.empty()) {
        DBDateTime from;
        from.Parse("20100101 00:00:00.000");
        r.ranges.emplace_back(from, DBDateTime());
      }
      int expectRc = 0, rc = 0;
      const auto expect = searchgen::Expected(model, r, expectRc);
      const auto found = searchgen::RunSearch(conn, r, rc);
      if (rc != expectRc || found != expect) failures[n].push_back(r.Describe());
    }
  };
  std::thread first(work, 0), second(work, 1);
  first.join();
  second.join();
  EXPECT_TRUE(failures[0].empty()) << failures[0].front();
  EXPECT_TRUE(failures[1].empty()) << failures[1].front();
}

}  // namespace
}  // namespace catalog::test
