// Look-ups in the catalog dictionary: an item of a 20,000-item keyword list by value
// (case ignored) and by key, against SQLite on the same rows with an index on the list
// (the catalog's own tag); and field definitions served from the field cache.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/field_set_field_table.h"
#include "catalog/storage/tables/lookup_list_tables.h"

using namespace catalog;

namespace {

// List size and field count shared by the fixture and the look-up loops: picks are taken modulo
// kItems, and display names run from 0 to kFields - 1, so each look-up for an existing entry finds
// one.
constexpr int kItems = 20000;
constexpr int kFields = 300;

// Runs its setup once, on the first call. The parent directory is read from TMPDIR before TMPDIR
// is redirected, and the configuration directory is set before a caller can open a catalog under
// the returned path.
const std::string& BenchDir() {
  static const std::string dir = [] {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/dictionary-bench-XXXXXX";
    if (!mkdtemp(templ.data())) abort();
    setenv("PICORA_CONFIG_DIR", (templ + "/config").c_str(), 1);
    setenv("TMPDIR", templ.c_str(), 1);
    return templ;
  }();
  return dir;
}

// Gives each item a different value in scattered order: 7919 shares no factor with 100003, so no
// remainder repeats for i below 100003. Item 1 is "Keyword 7919" and item 13 is "Keyword 2944"
// (102947 - 100003).
std::string Word(int i) {
  return "Keyword " + std::to_string(i * 7919 % 100003);
}

struct Dictionary {
  std::string folder;
  std::int64_t list = 0;
  std::vector<std::int64_t> fieldIds;
};

// Builds the catalog once and keeps only its path and ids. The creating connection is local to the
// initializer, so it is gone before Open connects to the same folder.
const Dictionary& Made() {
  static const Dictionary d = [] {
    Dictionary out;
    out.folder = BenchDir() + "/catalog/";
    CDBConnectionCore core(nullptr);
    if (core.CreateCatalog(out.folder, true, false) != kDbOk) abort();
    auto* lists =
        static_cast<CDBLookupListTable*>(core.GetCatalog()->GetTable(TableSlot::kLookupList));
    auto* items = static_cast<CDBLookupListItemTable*>(
        core.GetCatalog()->GetTable(TableSlot::kLookupListItem));
    auto* fields =
        static_cast<CDBFieldSetFieldTable*>(core.GetCatalog()->GetTable(TableSlot::kFieldSetField));
    if (lists->AddKeywordList(out.list) != kDbOk) abort();
    for (int i = 0; i < kItems; ++i) {
      CDBLookupListItemRec r;
      r.lookupListId = out.list;
      r.key = "K" + std::to_string(i);
      r.value = Word(i);
      // The key check of a keyed add walks the list; the bench rows skip it.
      if (items->AddRecord(true, r) != kDbOk) abort();
    }
    for (int i = 0; i < kFields; ++i) {
      CDBFieldSetFieldRec f;
      f.displayName = "Field " + std::to_string(i);
      if (fields->AddRecord(f, true) != kDbOk) abort();
      // The id is read from the record after the add, so this relies on AddRecord writing the new
      // id back into f.
      out.fieldIds.push_back(f.id);
    }
    return out;
  }();
  return d;
}

// The fixed seed gives the catalog and SQLite benchmarks the same 512 picks in the same order, so
// both search for the same words.
std::vector<int> RandomPicks() {
  std::mt19937 random(11);
  std::vector<int> picks(512);
  for (int& p : picks) p = int(random() % kItems);
  return picks;
}

// One connection for one benchmark run. Calling Made() in the constructor puts the building of the
// catalog ahead of the timed loop. The table pointers come from core's catalog, so use them only
// while this object lives.
struct Open {
  CDBConnectionCore core{nullptr};
  Open() {
    if (core.Connect(Made().folder, kConnNormal, false) != kDbOk) abort();
  }
  CDBLookupListItemTable* Items() {
    return static_cast<CDBLookupListItemTable*>(
        core.GetCatalog()->GetTable(TableSlot::kLookupListItem));
  }
  CDBFieldSetFieldTable* Fields() {
    return static_cast<CDBFieldSetFieldTable*>(
        core.GetCatalog()->GetTable(TableSlot::kFieldSetField));
  }
};

void BM_FindByValue(benchmark::State& state) {
  Open o;
  const auto picks = RandomPicks();
  std::size_t i = 0;
  for (auto _ : state) {
    std::int64_t id = 0;
    std::string v = Word(picks[i++ % picks.size()]);
    // Stored "Keyword 7919" is sought as "KEYWORD 7919", so a look-up that minds case would fail
    // and abort. The cast keeps negative char values out of toupper, where they are undefined.
    for (char& c : v) c = char(std::toupper(static_cast<unsigned char>(c)));
    if (o.Items()->FindByValue(Made().list, v, id) != kDbOk) abort();
    benchmark::DoNotOptimize(id);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindByValue)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_KeyExists(benchmark::State& state) {
  Open o;
  const auto picks = RandomPicks();
  std::size_t i = 0;
  for (auto _ : state) {
    bool exists = false;
    // Stored keys run from "K0" to "K19999", so "absent 5" matches none of them and the loop
    // measures the miss.
    o.Items()->KeyExists(Made().list, "absent " + std::to_string(picks[i++ % picks.size()]),
                         exists);
    benchmark::DoNotOptimize(exists);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyExists)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The peer: the same rows in SQLite, indexed on the list and on the upper-cased value as
// the catalog's tags are.
void BM_SqliteFindByValue(benchmark::State& state) {
  sqlite3* db = nullptr;
  if (sqlite3_open((BenchDir() + "/peer.db").c_str(), &db) != SQLITE_OK) abort();
  // The DROP lets the function run again on the same file, as the library may call it several
  // times to settle the iteration count. BEGIN stays open until the COMMIT below, so all rows go
  // in as one transaction.
  sqlite3_exec(db,
               "DROP TABLE IF EXISTS item; CREATE TABLE item(id INTEGER PRIMARY KEY, list INTEGER,"
               " key TEXT, value TEXT); CREATE INDEX item_list ON item(list);"
               " CREATE INDEX item_value ON item(upper(value)); BEGIN;",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* ins = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO item(list, key, value) VALUES(1, ?, ?)", -1, &ins, nullptr);
  for (int i = 0; i < kItems; ++i) {
    const std::string key = "K" + std::to_string(i), value = Word(i);
    sqlite3_bind_text(ins, 1, key.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(ins, 2, value.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(ins);
    sqlite3_reset(ins);
  }
  sqlite3_finalize(ins);
  sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
  sqlite3_stmt* q = nullptr;
  // The condition repeats the indexed expression upper(value) exactly, which SQLite needs in order
  // to use item_value.
  sqlite3_prepare_v2(db, "SELECT id FROM item WHERE list = 1 AND upper(value) = upper(?) LIMIT 1",
                     -1, &q, nullptr);
  const auto picks = RandomPicks();
  std::size_t i = 0;
  for (auto _ : state) {
    const std::string v = Word(picks[i++ % picks.size()]);
    sqlite3_bind_text(q, 1, v.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(q) != SQLITE_ROW) abort();
    benchmark::DoNotOptimize(sqlite3_column_int64(q, 0));
    // A stepped statement must be reset before the next bind, which would otherwise be refused.
    sqlite3_reset(q);
  }
  sqlite3_finalize(q);
  sqlite3_close(db);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteFindByValue)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_FieldById(benchmark::State& state) {
  Open o;
  const auto& ids = Made().fieldIds;
  std::size_t i = 0;
  CDBFieldSetFieldRec rec;
  for (auto _ : state) {
    if (o.Fields()->GetRecord(ids[i++ % ids.size()], rec) != kDbOk) abort();
    benchmark::DoNotOptimize(rec.id);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FieldById)->MeasureProcessCPUTime();

void BM_FieldByDisplayName(benchmark::State& state) {
  Open o;
  std::vector<std::string> names;
  // These names must match the ones Made() stored. They are built ahead of the loop to keep string
  // building out of the timing.
  for (int i = 0; i < kFields; ++i) names.push_back("Field " + std::to_string(i));
  std::size_t i = 0;
  CDBFieldSetFieldRec rec;
  for (auto _ : state) {
    if (o.Fields()->GetRecordByDisplayName(names[i++ % names.size()], rec) != kDbOk) abort();
    benchmark::DoNotOptimize(rec.id);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FieldByDisplayName)->MeasureProcessCPUTime();

}  // namespace

BENCHMARK_MAIN();
