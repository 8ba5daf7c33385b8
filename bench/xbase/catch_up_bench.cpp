// A reader following a writer on a large table, as the browse path follows the background
// catalogue: one handle appends a record, another (its own context, as another connection
// has it) finds the new record by its ID at once, so that every look-up first catches up
// with the append. Tables of 100,000 and 1,000,000 records with a long text key (a name
// tag) beside the IDs. The peer in the same run: SQLite in WAL mode, one connection
// inserting a row and another selecting it by its key, neither flushing to the disk per
// commit (the xbase writer leaves that to the kernel too). Each reports the whole process's CPU
// time per round ("proc_cpu_us") beside the wall time.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <time.h>

#include <filesystem>
#include <string>

#include "xbase/table.h"

using namespace xbase;

namespace {

std::string TempDir(const char* name) {
  const char* tmp = getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name + "-XXXXXX";
  if (!mkdtemp(dir.data())) abort();
  return dir;
}

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

std::string NameOf(std::int64_t i) {
  return "/photos/2024/holiday/IMG_" + std::to_string(1000000 + i) + ".JPG";
}

void BM_XbaseReaderFollowsAppends(benchmark::State& state) {
  const std::int64_t records = state.range(0);
  const std::string dir = TempDir("xbase-catch-up-bench");
  const std::string path = dir + "/Asset";
  {
    Context make;
    make.settings.sharing = Sharing::kExclusive;
    Table* t = make.Create(path,
                           {{"ASSET_ID", kTypeDouble, 8, 0, kAttrAutoIncrement},
                            {"NAME", kTypeText, 120},
                            {"FOLDER_ID", kTypeDouble, 8}},
                           {{"ID_TAG", "ASSET_ID", "", true},
                            {"NAME_TAG", "UPPER(NAME)", ""},
                            {"F_ID_TAG", "FOLDER_ID", ""}});
    if (!t) abort();
    make.StartBuffering();
    for (std::int64_t i = 0; i < records; ++i) {
      t->AppendStart();
      t->Blank();
      t->GetField("NAME")->AssignString(NameOf(i));
      t->GetField("FOLDER_ID")->AssignDouble(double(i % 100));
      if (t->Append() != 0) abort();
    }
    if (t->Flush() != 0) abort();
    make.CloseAll();
  }
  Context writerContext, readerContext;
  Table* writer = writerContext.Open(path);
  Table* reader = readerContext.Open(path);
  if (!writer || !reader || reader->SelectTag("ID_TAG") != 0) abort();
  std::int64_t next = records;
  double cpu = 0;
  for (auto _ : state) {
    const double before = ProcessCpuSeconds();
    writer->AppendStart();
    writer->Blank();
    writer->GetField("NAME")->AssignString(NameOf(next));
    writer->GetField("FOLDER_ID")->AssignDouble(double(next % 100));
    if (writer->Append() != 0) abort();
    ++next;
    if (reader->Seek(double(next)) != 0) state.SkipWithError("the reader missed the append");
    cpu += ProcessCpuSeconds() - before;
  }
  state.counters["proc_cpu_us"] = 1e6 * cpu / double(state.iterations());
  state.counters["whole_reads"] = double(reader->IndexWholeReads());
  writerContext.CloseAll();
  readerContext.CloseAll();
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_XbaseReaderFollowsAppends)
    ->MeasureProcessCPUTime()
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

void Exec(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) abort();
}

void BM_SqliteReaderFollowsInserts(benchmark::State& state) {
  const std::int64_t records = state.range(0);
  const std::string dir = TempDir("sqlite-catch-up-bench");
  const std::string path = dir + "/asset.db";
  sqlite3 *writer = nullptr, *reader = nullptr;
  if (sqlite3_open(path.c_str(), &writer) != SQLITE_OK) abort();
  Exec(writer, "PRAGMA journal_mode=WAL");
  // No flush to the disk per commit: the xbase writer stores through its mapping and leaves
  // the writing back to the kernel too.
  Exec(writer, "PRAGMA synchronous=OFF");
  Exec(writer,
       "CREATE TABLE asset (asset_id INTEGER PRIMARY KEY, name TEXT, folder_id REAL);"
       "CREATE INDEX name_tag ON asset (upper(name)); CREATE INDEX f_id_tag ON asset (folder_id)");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(writer, "INSERT INTO asset (name, folder_id) VALUES (?, ?)", -1, &insert,
                     nullptr);
  Exec(writer, "BEGIN");
  for (std::int64_t i = 0; i < records; ++i) {
    const std::string name = NameOf(i);
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 2, double(i % 100));
    if (sqlite3_step(insert) != SQLITE_DONE) abort();
    sqlite3_reset(insert);
  }
  Exec(writer, "COMMIT");
  if (sqlite3_open(path.c_str(), &reader) != SQLITE_OK) abort();
  sqlite3_stmt* select = nullptr;
  sqlite3_prepare_v2(reader, "SELECT name FROM asset WHERE asset_id = ?", -1, &select, nullptr);
  std::int64_t next = records;
  double cpu = 0;
  for (auto _ : state) {
    const double before = ProcessCpuSeconds();
    const std::string name = NameOf(next);
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_double(insert, 2, double(next % 100));
    if (sqlite3_step(insert) != SQLITE_DONE) abort();
    sqlite3_reset(insert);
    ++next;
    sqlite3_bind_int64(select, 1, next);
    if (sqlite3_step(select) != SQLITE_ROW) state.SkipWithError("the reader missed the insert");
    sqlite3_reset(select);
    cpu += ProcessCpuSeconds() - before;
  }
  state.counters["proc_cpu_us"] = 1e6 * cpu / double(state.iterations());
  sqlite3_finalize(select);
  sqlite3_finalize(insert);
  sqlite3_close(reader);
  sqlite3_close(writer);
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_SqliteReaderFollowsInserts)
    ->MeasureProcessCPUTime()
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
