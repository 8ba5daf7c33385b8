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

}  // namespace

BENCHMARK_MAIN();
