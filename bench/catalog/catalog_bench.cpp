// The catalog table base against the raw engine it stands on: finding a row by ID and
// reading six columns by name, on 100,000 rows. Also the time to connect to a catalog and
// to reopen a table whose writer was killed.
#include <benchmark/benchmark.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/table_base.h"
#include "xbase/field.h"
#include "xbase/table.h"

using namespace catalog;

namespace {

// The fill in Catalog and the range in RandomIds both depend on this count: IDs are drawn from 1
// to kRows, so a smaller fill would make seeks miss.
constexpr int kRows = 100000;

// A private folder for the catalog, the settings store and the error log.
const std::string& BenchDir() {
  // The parent folder is picked before TMPDIR is overwritten, and mkdtemp replaces the XXXXXX
  // inside the string itself. Both variables must be set before the first connection core is made,
  // which holds because Catalog calls this function first.
  static const std::string dir = [] {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/catalog-bench-XXXXXX";
    if (!mkdtemp(templ.data())) abort();
    setenv("PICORA_CONFIG_DIR", (templ + "/config").c_str(), 1);
    setenv("TMPDIR", templ.c_str(), 1);
    return templ;
  }();
  return dir;
}

class BenchTable : public CDBTableBase {
 public:
  using CDBTableBase::CDBTableBase;
  int Create() override {
    // The key column is not in this list; its name goes to CreateTable separately.
    const xbase::FieldList fields = {
        {"NAME", xbase::kTypeText, 120},    {"FOLDER_ID", xbase::kTypeDouble, 8},
        {"WIDTH", xbase::kTypeInteger, 4},  {"HEIGHT", xbase::kTypeInteger, 4},
        {"TAKEN", xbase::kTypeDateTime, 8}, {"SIZE", xbase::kTypeDouble, 8},
        {"RATING", xbase::kTypeInteger, 4}, {"CAPTION", xbase::kTypeText, 60},
    };
    const xbase::TagList tags;
    return CreateTable("ASSET_ID", &fields, &tags, "Bench", 0);
  }
  int Open(bool rebuild) override { return OpenTable("Bench", rebuild); }
  int GetIdColumn(xbase::TagList&, std::string& id, const std::string&) override {
    id = "ASSET_ID";
    return kDbOk;
  }
};

// The catalog with its filled bench table, made once.
const std::string& Catalog() {
  // Core and table are locals of the initializer, so both are destroyed before a benchmark opens
  // the same folder. The trailing slash matters: the engine benchmark appends "Bench" directly to
  // this path.
  static const std::string folder = [] {
    const std::string f = BenchDir() + "/catalog/";
    CDBConnectionCore core(nullptr);
    if (core.CreateCatalog(f, true, false) != kDbOk) abort();
    BenchTable table(&core);
    if (table.Create() != kDbOk || table.Open(false) != kDbOk) abort();
    xbase::Table* t = table.GetDataHandle();
    for (int i = 0; i < kRows; ++i) {
      // Blank comes before the assignments, so RATING and CAPTION, which are not set here, start
      // out blank in each row.
      t->AppendStart();
      t->Blank();
      t->GetField("NAME")->AssignString("IMG_" + std::to_string(100000 + i) + ".JPG");
      // Integer division puts 500 consecutive rows in one folder: rows 0 to 499 get 0, and the
      // last row, 99999, gets 199.
      t->GetField("FOLDER_ID")->AssignDouble(i / 500);
      t->GetField("WIDTH")->AssignInt(6000);
      t->GetField("HEIGHT")->AssignInt(4000);
      // The day cycles through 1,500 values, and the remainder keeps the time part below
      // 86,400,000: row 88434 gives 86,400,018, which wraps to 18.
      t->GetField("TAKEN")->AssignDateTime(
          xbase::DateTime{xbase::JulianDay(2020, 1, 1) + i % 1500, (i * 977) % 86400000});
      t->GetField("SIZE")->AssignDouble(2000000 + i * 13 % 999983);
      if (t->Append() != 0) abort();
    }
    return f;
  }();
  return folder;
}

// The fixed seed gives both find benchmarks the same sequence, and drawing the IDs beforehand
// keeps the generator out of the timed loops.
std::vector<std::int64_t> RandomIds() {
  std::mt19937 random(7);
  std::vector<std::int64_t> ids(4096);
  for (auto& id : ids) id = 1 + std::int64_t(random() % kRows);
  return ids;
}

void BM_CatalogFindByIdAndRead(benchmark::State& state) {
  CDBConnectionCore core(nullptr);
  if (core.Connect(Catalog(), kConnNormal, false) != kDbOk) abort();
  BenchTable table(&core);
  if (table.Open(false) != kDbOk) abort();
  const auto ids = RandomIds();
  std::size_t i = 0;
  for (auto _ : state) {
    bool found = false;
    // The index wraps after 4,096 lookups, so longer runs revisit the same rows.
    table.FindByID(ids[i++ % ids.size()], found, true);
    DBDateTime taken;
    benchmark::DoNotOptimize(table.GetString("NAME"));
    benchmark::DoNotOptimize(table.GetInt64("FOLDER_ID"));
    benchmark::DoNotOptimize(table.GetInt("WIDTH"));
    benchmark::DoNotOptimize(table.GetInt("HEIGHT"));
    benchmark::DoNotOptimize(table.GetDateTime(taken, "TAKEN"));
    benchmark::DoNotOptimize(table.GetDouble("SIZE"));
    if (!found) state.SkipWithError("not found");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CatalogFindByIdAndRead)->MeasureProcessCPUTime();

// The peer: the same seek and reads straight on the engine's table.
void BM_EngineFindByIdAndRead(benchmark::State& state) {
  xbase::Context ctx;
  xbase::Table* t = ctx.Open(Catalog() + "Bench");
  if (!t) abort();
  const auto ids = RandomIds();
  std::size_t i = 0;
  for (auto _ : state) {
    // Selecting the tag is part of each timed lookup, as the seek value is an ID and needs the ID
    // order.
    t->SelectTag("ID_ND_TAG");
    const int rc = t->Seek(double(ids[i++ % ids.size()]));
    benchmark::DoNotOptimize(t->GetField("NAME")->Trimmed());
    benchmark::DoNotOptimize(std::llround(t->GetField("FOLDER_ID")->AsDouble()));
    benchmark::DoNotOptimize(t->GetField("WIDTH")->AsInt());
    benchmark::DoNotOptimize(t->GetField("HEIGHT")->AsInt());
    benchmark::DoNotOptimize(t->GetField("TAKEN")->AsDateTime());
    benchmark::DoNotOptimize(t->GetField("SIZE")->AsDouble());
    if (rc != 0) state.SkipWithError("not found");
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineFindByIdAndRead)->MeasureProcessCPUTime();

void BM_Connect(benchmark::State& state) {
  const std::string folder = Catalog();
  for (auto _ : state) {
    // The core lives for one iteration, so its destruction is timed along with the connect.
    CDBConnectionCore core(nullptr);
    if (core.Connect(folder, kConnNormal, true) != kDbOk) state.SkipWithError("connect");
  }
}
BENCHMARK(BM_Connect)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A writer appending to the bench table is killed; the time is the next connect and the
// table's open, with whatever repair the kill calls for.
void BM_ReopenAfterKill(benchmark::State& state) {
  // The catalog must exist before the fork; otherwise the child would start building one itself.
  const std::string folder = Catalog();
  for (auto _ : state) {
    state.PauseTiming();
    int ready[2];
    if (pipe(ready) != 0) abort();
    const pid_t pid = fork();
    // The child leaves only through _exit or the kill, so it never runs the benchmark code or exit
    // handlers it inherited.
    if (pid == 0) {
      CDBConnectionCore core(nullptr);
      if (core.Connect(folder, kConnNormal, false) != kDbOk) _exit(1);
      BenchTable table(&core);
      if (table.Open(false) != kDbOk) _exit(2);
      xbase::Table* t = table.GetDataHandle();
      (void)!write(ready[1], "r", 1);
      for (;;) {
        t->AppendStart();
        t->Blank();
        t->GetField("NAME")->AssignString("killed.jpg");
        t->Append();
      }
    }
    // Blocks until the child has opened its table, so the kill cannot land during its connect.
    char c;
    (void)!read(ready[0], &c, 1);
    // Gives the child 20 ms of appending, so that the kill interrupts a writer at work.
    usleep(20000);
    kill(pid, SIGKILL);
    // Waiting for the child's end ensures its descriptors are closed before the timed connect
    // begins.
    waitpid(pid, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    state.ResumeTiming();
    CDBConnectionCore core(nullptr);
    if (core.Connect(folder, kConnNormal, false) != kDbOk) state.SkipWithError("connect");
    BenchTable table(&core);
    if (table.Open(false) != kDbOk) state.SkipWithError("open");
    // Closing is kept out of the figure. The table goes before the core it was built on, and
    // timing resumes to match the pause that opens the next iteration.
    state.PauseTiming();
    table.Close();
    core.Disconnect(true);
    state.ResumeTiming();
  }
}
// Rows appended before a kill can remain, so the table may grow from one iteration to the next.
// Registered last, this runs after the find benchmarks in the default order.
BENCHMARK(BM_ReopenAfterKill)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
