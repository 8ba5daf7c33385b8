// A tag's ordered scan, random seeks and a filter query of the kind the search builds,
// on a table of a million records.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <random>
#include <string>

#include "xbase/relation.h"
#include "xbase/table.h"

using namespace xbase;

namespace {

constexpr int kRecords = 1000000;

struct Fixture {
  std::string dir;
  Context ctx;
  Table* table = nullptr;

  Fixture() {
    const char* tmp = getenv("TMPDIR");
    dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/xbase-index-bench-XXXXXX";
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
    Field* name = table->GetField("NAME");
    Field* folder = table->GetField("FOLDER_ID");
    Field* type = table->GetField("FILE_TP_ID");
    Field* rating = table->GetField("RATING");
    for (int i = 0; i < kRecords; ++i) {
      table->AppendStart();
      table->Blank();
      name->AssignString("IMG_" + std::to_string(100000 + i) + ".JPG");
      folder->AssignDouble(i % 2000);
      type->AssignDouble(i % 7);
      rating->AssignInt(i % 6);
      if (table->Append() != 0) abort();
    }
    if (table->Flush() != 0) abort();
  }
  ~Fixture() {
    ctx.CloseAll();
    std::filesystem::remove_all(dir);
  }
};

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
    for (int rc = t->Top(); rc == 0; rc = t->Skip()) sum += id->AsDouble();
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["cached_pages"] = double(t->IndexPagesCached());
  state.counters["index_MB"] = double(t->IndexMemoryInUse()) / (1 << 20);
}
BENCHMARK(BM_TagOrderedScan)->Unit(benchmark::kMillisecond);

void BM_RandomSeek(benchmark::State& state) {
  Table* t = Shared().table;
  t->SelectTag("ID_ND_TAG");
  std::mt19937 rng(5);
  std::int64_t found = 0;
  for (auto _ : state) {
    found += t->Seek(double(rng() % kRecords + 1)) == 0;
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomSeek);

void BM_RandomLookupWithoutMoving(benchmark::State& state) {
  Table* t = Shared().table;
  std::mt19937 rng(6);
  std::int64_t found = 0;
  for (auto _ : state) found += t->Lookup("ID_ND_TAG", std::to_string(rng() % kRecords + 1)) == 0;
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomLookupWithoutMoving);

// The search's phrase filter over the whole table in record order.
void BM_FilterQuery(benchmark::State& state) {
  Table* t = Shared().table;
  t->SelectTag("");
  std::int64_t rows = 0;
  for (auto _ : state) {
    Relation rel(*t);
    rel.SetQuery("(FOLDER_ID = 17) .AND. (RATING >= 3) .AND. .NOT. DELETED()");
    rows = rel.Count();
  }
  benchmark::DoNotOptimize(rows);
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FilterQuery)->Unit(benchmark::kMillisecond);

// A text phrase: case-blind containment in the name.
void BM_FilterQueryText(benchmark::State& state) {
  Table* t = Shared().table;
  t->SelectTag("");
  std::int64_t rows = 0;
  for (auto _ : state) {
    Relation rel(*t);
    rel.SetQuery("(\"12345\" $ UPPER(NAME)) .AND. .NOT. DELETED()");
    rows = rel.Count();
  }
  benchmark::DoNotOptimize(rows);
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_FilterQueryText)->Unit(benchmark::kMillisecond);

// A catalog-like tag of 240-byte path keys that agree over their first 40 bytes, on a
// table opened afresh with the default index cache: what one handle holds in memory, and
// seeks that must tell long keys apart.
struct LongKeys {
  static constexpr int kCount = 300000;
  std::string dir;
  Context ctx;
  Table* table = nullptr;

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
    if (t->CreateIndex({{"PATH_TAG", "UPPER(PATH)", "", false}}) != 0) abort();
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
  static LongKeys f;
  std::mt19937 rng(7);
  std::int64_t found = 0;
  for (auto _ : state) found += f.table->Seek(LongKeys::PathOf(int(rng() % LongKeys::kCount))) == 0;
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(state.iterations());
  state.counters["found"] = double(found) / double(state.iterations());
  state.counters["index_MB"] = double(f.table->IndexMemoryInUse()) / (1 << 20);
}
BENCHMARK(BM_LongKeySeek);

}  // namespace

BENCHMARK_MAIN();
