// Searches over a generated catalog of 100,000 assets (folders four deep, a category tree,
// dates, memo text, keywords): a name phrase with a date range and a category with its
// descendants (about a thousand results), a file-mask search, a mask with a fixed beginning,
// a date range alone, a three-word whole-word text search and a folder with its
// descendants. The peer is SQLite holding the same rows with indexes on the date, the name
// (without case), the category links and the folder, asked the comparable SQL.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalog/services/connection.h"
#include "catalog/services/search.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "platform/text_case.h"
#include "search_catalog.h"

using namespace catalog;
using searchgen::SearchRequest;

namespace {

constexpr int kAssets = 100000;

// The state shared by all benchmarks here. The requests and id lists hold ids taken from the
// model, so they fit just the catalog generated along with it. The peer is filled from the same
// model, which makes the result counts of both sides comparable.
struct Bench {
  std::string folder;
  CDBConnection conn;
  searchgen::SearchModel model;
  sqlite3* db = nullptr;
  SearchRequest combined, masks, prefix, dates, words, folderTree;
  std::vector<std::int64_t> treeCategories, treeFolders;
};

// Drops the part below a millisecond: 10,000 units of the value make one. The stored dates and the
// bounds in the peer's SQL both pass through here, so they stay on the same scale.
std::int64_t Millis(const DBDateTime& d) {
  return std::int64_t(d.Value() / 10000);
}

void Exec(sqlite3* db, const std::string& sql) {
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) abort();
}

void FillPeer(Bench& b) {
  // The peer lives in memory, so its times contain no file access.
  sqlite3_open(":memory:", &b.db);
  // The closing BEGIN puts all rows into one transaction, which ends with the COMMIT after the
  // loop.
  Exec(b.db,
       "CREATE TABLE asset(id INTEGER PRIMARY KEY, folder_id INTEGER, file_type INTEGER, name "
       "TEXT, crc INTEGER, exif INTEGER, caption TEXT, notes TEXT);"
       "CREATE TABLE catlink(asset_id INTEGER, cat_id INTEGER);"
       "CREATE INDEX exif_ix ON asset(exif); CREATE INDEX folder_ix ON asset(folder_id);"
       "CREATE INDEX name_ix ON asset(name COLLATE NOCASE);"
       "CREATE INDEX cat_ix ON catlink(cat_id); CREATE INDEX catasset_ix ON catlink(asset_id);"
       "BEGIN");
  sqlite3_stmt* add = nullptr;
  sqlite3_prepare_v2(b.db, "INSERT INTO asset VALUES(?,?,?,?,?,?,?,?)", -1, &add, nullptr);
  sqlite3_stmt* link = nullptr;
  sqlite3_prepare_v2(b.db, "INSERT INTO catlink VALUES(?,?)", -1, &link, nullptr);
  for (const auto& [id, a] : b.model.assets) {
    sqlite3_bind_int64(add, 1, id);
    sqlite3_bind_int64(add, 2, a.folderId);
    sqlite3_bind_int64(add, 3, a.fileTypeId);
    sqlite3_bind_text(add, 4, a.name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(add, 5, a.crc);
    // An asset without a date gets 0, which lies below the lower bounds of the date queries, so
    // the peer never returns it for a range.
    sqlite3_bind_int64(add, 6, a.exifDate.IsEmpty() ? 0 : Millis(a.exifDate));
    sqlite3_bind_text(add, 7, a.caption.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(add, 8, a.notes.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(add);
    sqlite3_reset(add);
    for (std::int64_t c : a.categories) {
      sqlite3_bind_int64(link, 1, id);
      sqlite3_bind_int64(link, 2, c);
      sqlite3_step(link);
      sqlite3_reset(link);
    }
  }
  sqlite3_finalize(add);
  sqlite3_finalize(link);
  Exec(b.db, "COMMIT");
}

// Midnight at the start of 1 January, as the other fields stay zero. A range from Year(2005) to
// Year(2006) thus covers the year 2005 and ends at the first moment of 2006.
DBDateTime Year(int y) {
  SYSTEMTIME st{};
  st.wYear = WORD(y);
  st.wMonth = 1;
  st.wDay = 1;
  DBDateTime d;
  d.FromSystemTime(st);
  return d;
}

// Built on the first call and then shared. The runners call it before their timed loops, so the
// generating is not measured. The object is never deleted and stays valid for all benchmarks.
Bench& TheBench() {
  static Bench* bench = [] {
    auto* b = new Bench;
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/search-bench-XXXXXX";
    // mkdtemp replaces the six X characters in place, so from here on templ is the name of the
    // real folder.
    if (!mkdtemp(templ.data())) abort();
    // Set before the first connection is made. The folder it names lies below the temporary one
    // and is removed with it.
    setenv("PICORA_CONFIG_DIR", (templ + "/config").c_str(), 1);
    b->folder = templ + "/";
    // The catalog takes some 165 MB: gone when the run ends.
    static std::string made;
    // The exit handler takes no captures, so the path must be static. It is constructed before the
    // handler is registered, and therefore destroyed only after the handler has run.
    made = templ;
    std::atexit([] { std::filesystem::remove_all(made); });
    {
      CDBConnectionCore core(nullptr);
      if (core.CreateCatalog(b->folder, false, false) != kDbOk) abort();
    }
    if (b->conn.Connect(b->folder, kConnNormal) != kDbOk) abort();
    searchgen::GenerateOptions options;
    // A fixed seed, so that runs search the same generated data and their result counts can be
    // compared.
    options.seed = 2026;
    options.assets = kAssets;
    if (searchgen::Generate(b->conn, options, b->model) != kDbOk) abort();
    // Has to follow Generate, which fills the model that the peer's rows are copied from.
    FillPeer(*b);
    // The first category tree, and the second-level folder with the most assets below it.
    for (const auto& [id, parent] : b->model.categoryParent)
      if (parent == 0) {
        b->treeCategories.push_back(id);
        break;
      }
    std::int64_t best = 0;
    std::size_t bestCount = 0;
    for (const auto& [id, parent] : b->model.folderParent) {
      // Accepts a folder whose grandparent is a top folder. With A at the top, B in A, C in B and
      // D in C, C passes; D fails because B has a parent. The order of the tests matters: p must
      // be valid before it is read, and the key must exist before at(), which would throw.
      auto p = b->model.folderParent.find(parent);
      if (p == b->model.folderParent.end() || b->model.folderParent.count(p->second) == 0 ||
          b->model.folderParent.at(p->second) != 0)
        continue;
      const auto tree = b->model.FolderTree(id);
      std::size_t n = 0;
      // The tree is a set, so count adds 1 for an asset inside it and 0 otherwise. On equal counts
      // the folder met first stays.
      for (const auto& [aid, a] : b->model.assets) n += tree.count(a.folderId);
      if (n > bestCount) best = id, bestCount = n;
    }
    b->treeFolders.push_back(best);

    b->combined.masks = "";
    b->combined.phrases = {CDBQueryPhraseRec("NAME", kPhraseContains, "sea")};
    b->combined.ranges = {CCalendarDateRange(Year(2005), Year(2011))};
    b->combined.dateFieldId = b->model.exifFieldId;
    b->combined.categories = b->treeCategories;
    b->combined.flags = kSearchCategoryDescendants;

    b->masks.masks = "*.tif";
    b->prefix.masks = "sea*";

    b->dates.masks = "";
    b->dates.ranges = {CCalendarDateRange(Year(2005), Year(2006))};
    b->dates.dateFieldId = b->model.exifFieldId;

    b->words.masks = "";
    b->words.words = {"red", "sea", "city"};
    b->words.textFields = {b->model.captionFieldId, b->model.notesFieldId};
    b->words.flags = kSearchText | kSearchTextWholeCatalog | kSearchTextWholeWords;

    b->folderTree.masks = "";
    b->folderTree.folders = b->treeFolders;
    b->folderTree.flags = kSearchFolderDescendants;
    return b;
  }();
  return *bench;
}

// Reports the number found by the last iteration, to be held against the count RunPeer reports for
// the comparable SQL.
void RunSearch(benchmark::State& state, const SearchRequest& r) {
  Bench& b = TheBench();
  std::size_t found = 0;
  for (auto _ : state) {
    int rc = 0;
    found = searchgen::CountSearch(b.conn, r, rc);
    if (rc != kDbOk) state.SkipWithError("search failed");
  }
  state.counters["results"] = double(found);
}

std::size_t RunPeer(benchmark::State& state, const std::string& sql) {
  Bench& b = TheBench();
  std::size_t rows = 0;
  for (auto _ : state) {
    // The statement is prepared and finalized in every iteration, so parsing and planning the SQL
    // are part of the peer's time.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(b.db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      state.SkipWithError(sqlite3_errmsg(b.db));
      return 0;
    }
    // Reset for each iteration, so the counter shows the rows of one query and not a sum.
    rows = 0;
    // Every column of each row is read, as the search reads each asset's record.
    while (sqlite3_step(st) == SQLITE_ROW) {
      for (int i = 0; i < sqlite3_column_count(st); ++i)
        benchmark::DoNotOptimize(sqlite3_column_text(st, i));
      ++rows;
    }
    sqlite3_finalize(st);
  }
  state.counters["results"] = double(rows);
  return rows;
}

// Turns {3, 7, 12} into 3,7,12. An empty set gives an empty string, and SQLite accepts IN () as a
// list that matches nothing.
std::string IdList(const std::set<std::int64_t>& ids) {
  std::string out;
  for (std::int64_t id : ids) out += (out.empty() ? "" : ",") + std::to_string(id);
  return out;
}

void BM_Search_NameDateCategory(benchmark::State& state) {
  RunSearch(state, TheBench().combined);
}
void BM_Peer_NameDateCategory(benchmark::State& state) {
  Bench& b = TheBench();
  const auto cats = b.model.CategoryTree(b.treeCategories[0]);
  // The pattern begins with a wildcard and the name is wrapped in upper(), so the name index
  // cannot help; the date and category indexes can. The descendants are worked out beforehand and
  // passed as a list of ids.
  RunPeer(state, "SELECT * FROM asset WHERE upper(name) LIKE '%SEA%' AND exif >= " +
                     std::to_string(Millis(Year(2005))) +
                     " AND exif <= " + std::to_string(Millis(Year(2011))) +
                     " AND id IN (SELECT asset_id FROM catlink WHERE cat_id IN (" + IdList(cats) +
                     "))");
}
void BM_Search_FileMask(benchmark::State& state) {
  RunSearch(state, TheBench().masks);
}
void BM_Peer_FileMask(benchmark::State& state) {
  // GLOB distinguishes case, hence lower(). The function call and the leading star leave SQLite to
  // read the whole table.
  RunPeer(state, "SELECT * FROM asset WHERE lower(name) GLOB '*.tif'");
}
void BM_Search_NamePrefix(benchmark::State& state) {
  RunSearch(state, TheBench().prefix);
}
void BM_Peer_NamePrefix(benchmark::State& state) {
  // LIKE ignores the case of ASCII letters, and the name index is declared NOCASE, which lets
  // SQLite turn the fixed beginning into an index range.
  RunPeer(state, "SELECT * FROM asset WHERE name LIKE 'sea%'");
}
void BM_Search_DateRange(benchmark::State& state) {
  RunSearch(state, TheBench().dates);
}
void BM_Peer_DateRange(benchmark::State& state) {
  RunPeer(state, "SELECT * FROM asset WHERE exif >= " + std::to_string(Millis(Year(2005))) +
                     " AND exif <= " + std::to_string(Millis(Year(2006))));
}
void BM_Search_ThreeWholeWords(benchmark::State& state) {
  RunSearch(state, TheBench().words);
}
void BM_Peer_ThreeWholeWords(benchmark::State& state) {
  std::string where;
  // Builds six conditions joined by OR, one for each word and column. Spaces around the text let a
  // word match at either end: Red city becomes " RED CITY " and contains " RED ", while Redwood
  // does not. Tabs are turned into spaces first, so both separate words.
  for (const char* w : {"red", "sea", "city"})
    for (const char* col : {"caption", "notes"})
      where += std::string(where.empty() ? "" : " OR ") + "(' ' || replace(upper(" + col +
               "), char(9), ' ') || ' ') LIKE '% " + platform::FoldCase(w) + " %'";
  RunPeer(state, "SELECT * FROM asset WHERE " + where);
}
void BM_Search_FolderTree(benchmark::State& state) {
  RunSearch(state, TheBench().folderTree);
}
void BM_Peer_FolderTree(benchmark::State& state) {
  Bench& b = TheBench();
  RunPeer(state, "SELECT * FROM asset WHERE folder_id IN (" +
                     IdList(b.model.FolderTree(b.treeFolders[0])) + ")");
}

// Each search is registered next to its peer, so the report shows them in pairs. No iteration
// count is set: the queries only read, so the library may repeat them as often as it needs.
BENCHMARK(BM_Search_NameDateCategory)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_NameDateCategory)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_FileMask)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_FileMask)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_NamePrefix)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_NamePrefix)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_DateRange)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_DateRange)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_ThreeWholeWords)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_ThreeWholeWords)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search_FolderTree)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_FolderTree)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
