// Appending to and scanning a catalog-like table: about twenty columns, two memos.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "xbase/table.h"

using namespace xbase;

namespace {

// Both the loop bound of BuildTable's callers and the factor in SetItemsProcessed, so the reported
// item rate follows this one number.
constexpr int kRecords = 1000000;

// The static's initialiser runs on the first call alone, so the benchmarks and the clean-up in
// main name the same directory.
const std::string& BenchDir() {
  static const std::string dir = [] {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/xbase-bench-XXXXXX";
    // mkdtemp replaces the six X characters in place, which is why it gets templ's own buffer and
    // templ is returned afterwards.
    if (!mkdtemp(templ.data())) abort();
    return templ;
  }();
  return dir;
}

// FillRecord and BM_ScanThreeFields look these names up as strings, so renaming a column means
// changing them too.
FieldList CatalogLikeFields() {
  return {
      {"ASSET_ID", kTypeDouble, 8, 0, kAttrAutoIncrement},
      {"TS", kTypeDateTime, 8, 0, kAttrAutoTimeStamp},
      {"NAME", kTypeText, 120},
      {"FOLDER_ID", kTypeDouble, 8},
      {"FILE_TP_ID", kTypeDouble, 8},
      {"FILE_SIZE", kTypeDouble, 8},
      {"CREATED", kTypeDateTime, 8},
      {"MODIFIED", kTypeDateTime, 8},
      {"TAKEN", kTypeDateTime, 8},
      {"WIDTH", kTypeInteger, 4},
      {"HEIGHT", kTypeInteger, 4},
      {"BITS", kTypeInteger, 4},
      {"RATING", kTypeInteger, 4},
      {"LABEL", kTypeText, 20},
      {"TITLE", kTypeText, 60},
      {"AUTHOR", kTypeText, 40},
      {"FLAGS", kTypeInteger, 4},
      {"THUMB_OK", kTypeInteger, 4},
      {"DESCR", kTypeMemo, 4},
      {"XMP", kTypeBinaryMemo, 4},
  };
}

// Fills one record; every record gets a description, every tenth an XMP packet.
void FillRecord(Table* t, int i) {
  // Several columns, such as CREATED, LABEL and AUTHOR, are not assigned below, and XMP only
  // sometimes; they keep what Blank leaves in them.
  t->Blank();
  t->GetField("NAME")->AssignString("IMG_" + std::to_string(100000 + i) + ".JPG");
  // Integer division on purpose: records 0 to 499 get folder 0, record 500 starts folder 1.
  t->GetField("FOLDER_ID")->AssignDouble(i / 500);
  t->GetField("FILE_TP_ID")->AssignDouble(i % 7);
  // The product is reduced before the addition, so sizes run from 2000000 to 2999982. Record
  // 100000 gives 1300000 % 999983 = 300017, hence 2300017.
  t->GetField("FILE_SIZE")->AssignDouble(2000000 + i * 13 % 999983);
  // Record 100000 lands 1000 days after the first of January 2020, at 97700000 % 86400000 =
  // 11300000. The product i * 977 fits a 32-bit int up to i = 2198038, so a much larger kRecords
  // would need a wider type.
  t->GetField("TAKEN")->AssignDateTime(
      DateTime{JulianDay(2020, 1, 1) + i % 1500, (i * 977) % 86400000});
  t->GetField("WIDTH")->AssignInt(6000);
  t->GetField("HEIGHT")->AssignInt(4000);
  t->GetField("RATING")->AssignInt(i % 6);
  t->GetField("TITLE")->AssignString("Holiday " + std::to_string(i % 97));
  t->GetField("DESCR")->AssignMemo("Description of picture " + std::to_string(i));
  if (i % 10 == 0) t->GetField("XMP")->AssignMemo(std::string(200, char('a' + i % 26)));
}

// Closes the table before returning, so the path can be opened again from another Context. A
// failed create or append aborts the run, and no timing is reported for a partial table.
std::string BuildTable(const std::string& name, int records) {
  const std::string path = BenchDir() + "/" + name;
  Context ctx;
  ctx.settings.safety = false;
  ctx.settings.sharing = Sharing::kExclusive;
  ctx.settings.writeBuffering = Buffering::kExclusiveOnly;
  ctx.settings.memoryLimit = 15728640;
  Table* t = ctx.Create(path, CatalogLikeFields(), {});
  if (!t) abort();
  ctx.StartBuffering();
  for (int i = 0; i < records; ++i) {
    t->AppendStart();
    FillRecord(t, i);
    if (t->Append() != 0) abort();
  }
  ctx.SuspendBuffering();
  ctx.CloseAll();
  return path;
}

void BM_AppendCatalogRecords(benchmark::State& state) {
  // Creating and closing the table count towards the measured time, as they happen inside the
  // loop.
  for (auto _ : state) BuildTable("append", kRecords);
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_AppendCatalogRecords)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// Shared handle, no buffering: the normal connection's append.
void BM_AppendSharedUnbuffered(benchmark::State& state) {
  const int n = 100000;
  for (auto _ : state) {
    const std::string path = BenchDir() + "/shared";
    Context ctx;
    ctx.settings.safety = false;
    Table* t = ctx.Create(path, CatalogLikeFields(), {});
    for (int i = 0; i < n; ++i) {
      t->AppendStart();
      FillRecord(t, i);
      if (t->Append() != 0) abort();
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AppendSharedUnbuffered)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ScanThreeFields(benchmark::State& state) {
  // The library may call this function several times while it settles on an iteration count; the
  // static keeps the build to one per process, and outside the timed loop.
  static const std::string path = BuildTable("scan", kRecords);
  Context ctx;
  Table* t = ctx.Open(path);
  if (!t) abort();
  // Fields are looked up once here, so the loop measures the scan and not the search by name. The
  // pointers are read again after each Skip and must follow the current record.
  Field* id = t->GetField("ASSET_ID");
  Field* rating = t->GetField("RATING");
  Field* name = t->GetField("NAME");
  for (auto _ : state) {
    double sum = 0;
    std::size_t len = 0;
    for (int rc = t->Top(); rc == 0; rc = t->Skip()) {
      sum += id->AsDouble() + rating->AsInt();
      len += name->Raw().size();
    }
    // Without a visible use of the two totals the compiler could drop the field reads.
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(len);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ScanThreeFields)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove_all(BenchDir());
  return 0;
}
