// A tag's ordered scan, random seeks and a filter query of the kind the search builds,
// on a table of a million records; and seeks and ordered scans of catalogs of 100,000 and
// 1,000,000 assets with the default index cache, with the cache sized to the catalog, and in
// SQLite at its defaults over the same rows.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "xbase/relation.h"
#include "xbase/table.h"

using namespace xbase;

namespace {

// Row count of the shared table. Its IDs run from 1 to this number, so a random draw becomes a
// valid ID as `rng() % kRecords + 1`; a draw of 0 gives ID 1 and a draw of 999999 gives ID
// 1000000.
constexpr int kRecords = 1000000;

// A temporary folder with one table of kRecords rows, filled in the constructor and deleted with
// the object. Any failure while building aborts the process, so no benchmark runs on a half-filled
// table.
struct Fixture {
  std::string dir;
  Context ctx;
  Table* table = nullptr;

  Fixture() {
    const char* tmp = getenv("TMPDIR");
    dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/xbase-index-bench-XXXXXX";
    // mkdtemp overwrites the six X characters in place, so from here on `dir` holds the real
    // folder name, which the table path and the later removal both use.
    if (!mkdtemp(dir.data())) abort();
    ctx.settings.sharing = Sharing::kExclusive;
    ctx.settings.writeBuffering = Buffering::kExclusiveOnly;
    ctx.settings.memoryLimit = 15728640;
    // A warm cache: the leaves of the tag walked and sought fit in it.
    ctx.settings.indexCacheMemory = std::size_t(32) << 20;
    table = ctx.Create(dir + "/Asset",
                       {{"ASSET_ID", kTypeDouble, 8, 0, kAttrAutoIncrement},
                        {"TS", kTypeDateTime, 8, 0, kAttrAutoTimeStamp},
                        {"NAME", kTypeText, 120},
                        {"FOLDER_ID", kTypeDouble, 8},
                        {"FILE_TP_ID", kTypeDouble, 8},
                        {"RATING", kTypeInteger, 4},
                        {"CAPTION", kTypeMemo, 4}},
                       {{"ID_TAG", "ASSET_ID", "", true},
                        {"ID_ND_TAG", "ASSET_ID", ".NOT. DELETED()", true},
                        {"F_ID_TAG", "FOLDER_ID", ""},
                        {"FTYPID_TAG", "FILE_TP_ID", ""}});
    if (!table) abort();
    ctx.StartBuffering();
    // The field handles are fetched once and reused for each row, which keeps a million repeats of
    // the look-up by name out of the load.
    Field* name = table->GetField("NAME");
    Field* folder = table->GetField("FOLDER_ID");
    Field* type = table->GetField("FILE_TP_ID");
    Field* rating = table->GetField("RATING");
    for (int i = 0; i < kRecords; ++i) {
      table->AppendStart();
      table->Blank();
      name->AssignString("IMG_" + std::to_string(100000 + i) + ".JPG");
      // The row number fixes each value, so result sizes can be worked out: 2000 folders of 500
      // rows each, 7 file types and ratings 0 to 5. Row i = 2017 gets folder 17, type 1 and rating
      // 1.
      folder->AssignDouble(i % 2000);
      type->AssignDouble(i % 7);
      rating->AssignInt(i % 6);
      if (table->Append() != 0) abort();
    }
    // The appends ran with buffering started, so the flush result is checked as well as each
    // append before anything is measured.
    if (table->Flush() != 0) abort();
  }
  ~Fixture() {
    // The table is closed before its folder is deleted, so no handle is still open on the removed
    // files.
    ctx.CloseAll();
    std::filesystem::remove_all(dir);
  }
};

// The table is built on the first call and kept until the program exits. The library may call a
// benchmark function several times to settle its iteration count, and those calls then reuse one
// load. The selected tag and the position are shared too, so a benchmark that depends on a tag has
// to select it itself.
Fixture& Shared() {
  static Fixture f;
  return f;
}

void BM_TagOrderedScan(benchmark::State& state) {
  Table* t = Shared().table;
  t->SelectTag("ID_ND_TAG");
  Field* id = t->GetField("ASSET_ID");
  for (auto _ : state) {
    double sum = 0;
    // Top and Skip return 0 while they stand on a record; any other code ends the walk. Adding up
    // the IDs makes each step read its record's field, and DoNotOptimize keeps that work from
    // being dropped.
    for (int rc = t->Top(); rc == 0; rc = t->Skip()) sum += id->AsDouble();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["cached_pages"] = double(t->IndexPagesCached());
  state.counters["index_MB"] = double(t->IndexMemoryInUse()) / (1 << 20);
}
// MeasureProcessCPUTime counts the CPU time of the whole process, so work done on other threads is
// included.
BENCHMARK(BM_TagOrderedScan)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_RandomSeek(benchmark::State& state) {
  Table* t = Shared().table;
  t->SelectTag("ID_ND_TAG");
  // A fixed seed repeats the same sequence of keys in each run, so two runs can be compared.
  std::mt19937 rng(5);
  std::int64_t found = 0;
  for (auto _ : state) {
    found += t->Seek(double(rng() % kRecords + 1)) == 0;
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomSeek)->MeasureProcessCPUTime();

// Names its tag in the call and passes the key as text, so it does not depend on the tag an
// earlier benchmark selected. Formatting the number is part of the measured time.
void BM_RandomLookupWithoutMoving(benchmark::State& state) {
  Table* t = Shared().table;
  std::mt19937 rng(6);
  std::int64_t found = 0;
  for (auto _ : state) found += t->Lookup("ID_ND_TAG", std::to_string(rng() % kRecords + 1)) == 0;
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomLookupWithoutMoving)->MeasureProcessCPUTime();

// The search's phrase filter over the whole table in record order.
void BM_FilterQuery(benchmark::State& state) {
  Table* t = Shared().table;
  t->SelectTag("");
  std::int64_t rows = 0;
  for (auto _ : state) {
    Relation rel(*t);
    // Folder 17 holds the rows i = 17, 2017, 4017 and so on, 500 in all, whose ratings repeat as
    // 5, 1, 3. Two in three pass `RATING >= 3`, and no row is deleted, so the count is 333.
    rel.SetQuery("(FOLDER_ID = 17) .AND. (RATING >= 3) .AND. .NOT. DELETED()");
    rows = rel.Count();
  }
  benchmark::DoNotOptimize(rows);
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FilterQuery)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A text phrase: case-blind containment in the name.
void BM_FilterQueryText(benchmark::State& state) {
  Table* t = Shared().table;
  t->SelectTag("");
  std::int64_t rows = 0;
  for (auto _ : state) {
    Relation rel(*t);
    // The numbers in the names run from 100000 to 1099999. Nine have the form x12345, ten the form
    // 12345x, and 1012345 is the last, so 20 rows match.
    rel.SetQuery("(\"12345\" $ UPPER(NAME)) .AND. .NOT. DELETED()");
    rows = rel.Count();
  }
  benchmark::DoNotOptimize(rows);
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FilterQueryText)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A catalog-like tag of 240-byte path keys that agree over their first 40 bytes, on a
// table opened afresh with the default index cache: what one handle holds in memory, and
// seeks that must tell long keys apart.
struct LongKeys {
  static constexpr int kCount = 300000;
  std::string dir;
  Context ctx;
  Table* table = nullptr;

  // The row number in the file name makes each path unique, while the remainder by 997 scatters
  // neighbouring rows over different folders: 1000 gives folder 3 and `IMG_1000.JPG`. The text is
  // upper case already, so it equals its key under `UPPER(PATH)` and can be sought as it is.
  static std::string PathOf(int i) {
    return "/HOME/PHOTOGRAPHER/PICTURES/ARCHIVE/2024/" + std::to_string(i % 997) + "/IMG_" +
           std::to_string(i) + ".JPG";
  }
  LongKeys() {
    const char* tmp = getenv("TMPDIR");
    dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/xbase-longkey-bench-XXXXXX";
    if (!mkdtemp(dir.data())) abort();
    ctx.settings.sharing = Sharing::kExclusive;
    Table* t = ctx.Create(dir + "/Folder", {{"PATH", kTypeText, 240}}, {});
    if (!t) abort();
    Field* path = t->GetField("PATH");
    for (int i = 0; i < kCount; ++i) {
      t->AppendStart();
      t->Blank();
      path->AssignString(PathOf(i));
      if (t->Append() != 0) abort();
    }
    // The tag is created over the filled table, so the appends above have no index to maintain.
    if (t->CreateIndex({{"PATH_TAG", "UPPER(PATH)", "", false}}) != 0) abort();
    // Closing and opening again gives the benchmark a new handle that did not take part in the
    // load. `t` and `path` belong to the closed table; only `table` is used afterwards.
    ctx.CloseAll();
    table = ctx.Open(dir + "/Folder");
    if (!table || table->SelectTag("PATH_TAG") != 0) abort();
  }
  ~LongKeys() {
    ctx.CloseAll();
    std::filesystem::remove_all(dir);
  }
};

void BM_LongKeySeek(benchmark::State& state) {
  // Static, so that repeated calls by the library do not load the 300,000 rows again. The load
  // happens before the timed loop.
  static LongKeys f;
  std::mt19937 rng(7);
  std::int64_t found = 0;
  for (auto _ : state) found += f.table->Seek(LongKeys::PathOf(int(rng() % LongKeys::kCount))) == 0;
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
  // The share of seeks that hit; 1 means that each key was found.
  state.counters["found"] = double(found) / double(state.iterations());
  state.counters["index_MB"] = double(f.table->IndexMemoryInUse()) / (1 << 20);
}
BENCHMARK(BM_LongKeySeek)->MeasureProcessCPUTime();

// ---- the index cache sized to the catalog, beside SQLite --------------------------------

enum Engine { kDefaultCache, kSizedCache, kSqlite };

// An asset table of `records` rows written once per size: the xBase table with its ID and
// folder tags, and an SQLite file of the same rows (the ID as its integer primary key, an
// index on the folder).
struct CatalogFiles {
  std::string dir, table, sqlite;

  explicit CatalogFiles(int records) {
    const char* tmp = getenv("TMPDIR");
    dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/xbase-catalog-bench-XXXXXX";
    if (!mkdtemp(dir.data())) abort();
    table = dir + "/Asset";
    sqlite = dir + "/asset.db";
    Context ctx;
    ctx.settings.sharing = Sharing::kExclusive;
    ctx.settings.writeBuffering = Buffering::kExclusiveOnly;
    ctx.settings.memoryLimit = 15728640;
    Table* t = ctx.Create(table,
                          {{"ASSET_ID", kTypeDouble, 8, 0, kAttrAutoIncrement},
                           {"NAME", kTypeText, 120},
                           {"FOLDER_ID", kTypeDouble, 8}},
                          {{"ID_TAG", "ASSET_ID", "", true},
                           {"ID_ND_TAG", "ASSET_ID", ".NOT. DELETED()", true},
                           {"F_ID_TAG", "FOLDER_ID", ""}});
    if (!t) abort();
    ctx.StartBuffering();
    sqlite3* db = nullptr;
    if (sqlite3_open(sqlite.c_str(), &db) != SQLITE_OK) abort();
    sqlite3_exec(db,
                 "CREATE TABLE asset(asset_id INTEGER PRIMARY KEY, name TEXT, folder_id REAL);"
                 "CREATE INDEX asset_folder ON asset(folder_id); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO asset VALUES(?,?,?)", -1, &insert, nullptr);
    for (int i = 0; i < records; ++i) {
      const std::string name = "IMG_" + std::to_string(100000 + i) + ".JPG";
      t->AppendStart();
      t->Blank();
      t->GetField("NAME")->AssignString(name);
      t->GetField("FOLDER_ID")->AssignDouble(i % 2000);
      if (t->Append() != 0) abort();
      // The ID is given explicitly to match the xBase table's automatic numbering: row 0 is asset
      // 1 in both, named `IMG_100000.JPG`, in folder 0.
      sqlite3_bind_int64(insert, 1, i + 1);
      // SQLITE_TRANSIENT makes SQLite take its own copy, as `name` lives only for this turn of the
      // loop.
      sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_double(insert, 3, i % 2000);
      if (sqlite3_step(insert) != SQLITE_DONE) abort();
      sqlite3_reset(insert);
    }
    // The statement is finalized before the close, which SQLite refuses while statements remain,
    // and the commit comes before it too, since closing inside a transaction would roll the rows
    // back.
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    if (t->Flush() != 0) abort();
    ctx.CloseAll();
  }
  ~CatalogFiles() { std::filesystem::remove_all(dir); }
};

// Each size is written on first request and kept until exit, so the three engines read the same
// files. The pointer is null only when the map has just made the entry. Holding the object by
// pointer also means it is never copied, which matters because its destructor deletes the folder.
CatalogFiles& FilesFor(int records) {
  static std::map<int, std::unique_ptr<CatalogFiles>> files;
  auto& f = files[records];
  if (!f) f = std::make_unique<CatalogFiles>(records);
  return *f;
}

// The table opened afresh as a catalog opens it: the default cache, or sized for its hot tags.
Table* OpenAssets(Context& ctx, const CatalogFiles& files, Engine engine) {
  ctx.settings.sharing = Sharing::kExclusive;
  Table* t = ctx.Open(files.table);
  if (!t) abort();
  if (engine == kSizedCache) t->SizeIndexCacheFor({"ID_ND_TAG", "F_ID_TAG"});
  return t;
}

// Call it after the timed loop. The page count is reported as the table gives it, not divided by
// the iterations.
void ReportCache(benchmark::State& state, Table* t) {
  state.counters["cache_MB"] = double(t->IndexCacheMemory()) / (1 << 20);
  state.counters["pages_read"] = double(t->IndexPagesRead());
}

// Random seeks by asset ID, reading the name of the record found.
void BM_CatalogSeek(benchmark::State& state) {
  const int records = int(state.range(0));
  const auto engine = Engine(state.range(1));
  CatalogFiles& files = FilesFor(records);
  // The same seed for each engine, so all of them look up the same sequence of IDs.
  std::mt19937 rng(3);
  std::int64_t found = 0;
  if (engine == kSqlite) {
    sqlite3* db = nullptr;
    sqlite3_open(files.sqlite.c_str(), &db);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM asset WHERE asset_id=?", -1, &q, nullptr);
    for (auto _ : state) {
      sqlite3_bind_int64(q, 1, std::int64_t(rng() % unsigned(records)) + 1);
      // Asking for the column's length makes SQLite fetch the name, the counterpart of reading the
      // NAME field in the other branch.
      if (sqlite3_step(q) == SQLITE_ROW) found += sqlite3_column_bytes(q, 0) > 0;
      sqlite3_reset(q);
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
  } else {
    Context ctx;
    Table* t = OpenAssets(ctx, files, engine);
    t->SelectTag("ID_ND_TAG");
    Field* name = t->GetField("NAME");
    for (auto _ : state)
      if (t->Seek(double(rng() % unsigned(records) + 1)) == 0) found += !name->AsString().empty();
    ReportCache(state, t);
  }
  // Each iteration must find a row with a name that is not empty; a single miss turns the run into
  // an error instead of a time.
  if (found != std::int64_t(state.iterations())) state.SkipWithError("a seek missed");
  state.SetItemsProcessed(state.iterations());
}

// The whole table in ID order.
void BM_CatalogOrderedScan(benchmark::State& state) {
  const int records = int(state.range(0));
  const auto engine = Engine(state.range(1));
  CatalogFiles& files = FilesFor(records);
  double sum = 0;
  if (engine == kSqlite) {
    sqlite3* db = nullptr;
    sqlite3_open(files.sqlite.c_str(), &db);
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(db, "SELECT asset_id FROM asset ORDER BY asset_id", -1, &q, nullptr);
    for (auto _ : state) {
      while (sqlite3_step(q) == SQLITE_ROW) sum += double(sqlite3_column_int64(q, 0));
      // Rewinds the finished query so that the next iteration scans from the first row again.
      sqlite3_reset(q);
    }
    sqlite3_finalize(q);
    sqlite3_close(db);
  } else {
    Context ctx;
    Table* t = OpenAssets(ctx, files, engine);
    t->SelectTag("ID_ND_TAG");
    Field* id = t->GetField("ASSET_ID");
    for (auto _ : state)
      for (int rc = t->Top(); rc == 0; rc = t->Skip()) sum += id->AsDouble();
    ReportCache(state, t);
  }
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations() * records);
}

// Gives six runs, two sizes by three engines, with the size in the outer loop so that the engines
// of one size run next to each other.
void CatalogArgs(benchmark::internal::Benchmark* b) {
  b->ArgNames({"records", "engine"});
  for (int records : {100000, 1000000})
    for (int engine : {kDefaultCache, kSizedCache, kSqlite}) b->Args({records, engine});
}
BENCHMARK(BM_CatalogSeek)->MeasureProcessCPUTime()->Apply(CatalogArgs);
BENCHMARK(BM_CatalogOrderedScan)
    ->MeasureProcessCPUTime()
    ->Apply(CatalogArgs)
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Defines `main`, so it has to stand outside the unnamed namespace.
BENCHMARK_MAIN();
