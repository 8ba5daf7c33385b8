// A window's metadata manager as the hub makes it, on a catalog that already holds every
// format of the bundled plug-ins: construction, the join with the catalog and the file-type
// sync it runs (which then registers nothing), warm. Peer in the same run: SQLite reading
// the same rows (file types with their field sets, asset types, image types) from an
// in-memory database.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "browse/metadata_manager.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "foundation/threads/thread_lib.h"
#include "model/database_session.h"
#include "plugins/plugin_manager.h"

namespace {

std::string ProgramFolder() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).parent_path().string();
}

plugins::PlugInManager& PlugIns() {
  static plugins::MemorySettingsStore store;
  static plugins::PlugInManager* manager = [] {
    auto* m = new plugins::PlugInManager(&store);
    plugins::InitRecord record;
    record.applicationFolder = ProgramFolder();
    record.quiet = true;
    m->Initialize(record);
    m->RegisterPlugIns(-1);
    return m;
  }();
  return *manager;
}

// A new catalog whose file types were synchronised once, as by the first window.
const std::string& CatalogFolder() {
  static const std::string folder = [] {
    const char* tmp = getenv("TMPDIR");
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/file-types-bench-XXXXXX";
    if (!mkdtemp(templ.data())) abort();
    setenv("PICORA_CONFIG_DIR", (templ + "/config").c_str(), 1);
    const std::string f = templ + "/catalog/";
    catalog::CDBConnectionCore core(nullptr);
    if (core.CreateCatalog(f, true, false) != catalog::kDbOk) abort();
    foundation::ThreadLib::Init();
    if (catalog::DBClientStartup(nullptr) != 1) abort();
    return f;
  }();
  return folder;
}

std::shared_ptr<CMetadataManager> OpenWindow(CDatabaseSession& session) {
  auto manager = std::make_shared<CMetadataManager>(nullptr, session.GetHandle());
  CMetadataManager* raw = manager.get();
  manager->SetFileTypeSync([&session, raw] { session.SyncFileTypes(*raw, &PlugIns()); });
  manager->Init();
  return manager;
}

void BM_ManagerInitAndFileTypeSync(benchmark::State& state) {
  CDatabaseSession session(nullptr, nullptr, CatalogFolder(), nullptr, false);
  OpenWindow(session);  // the first window registers every format
  std::int64_t types = 0;
  for (auto _ : state) {
    auto manager = OpenWindow(session);
    types = session.GetImageAssetTypeId();
    benchmark::DoNotOptimize(manager->GetFieldType(0, 28));
  }
  state.counters["image_asset_type"] = double(types);
}
BENCHMARK(BM_ManagerInitAndFileTypeSync)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// Peer: what the sync reads of a catalog that needs nothing, from SQLite: every file type,
// each type's field sets (as the base-set check and the manager's join read them), the
// asset types and the image-type list, plus the 236 client-field rows the join reads.
void BM_Peer_SqliteSameRows(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  sqlite3_exec(db,
               "CREATE TABLE ft(id INTEGER PRIMARY KEY, name TEXT, ext TEXT);"
               "CREATE TABLE fs(ft INTEGER, defn INTEGER);"
               "CREATE INDEX fs_ft ON fs(ft);"
               "CREATE TABLE at(id INTEGER PRIMARY KEY, name TEXT, descr TEXT);"
               "CREATE TABLE li(id INTEGER PRIMARY KEY, list INTEGER, k TEXT, v TEXT);"
               "CREATE TABLE f(client INTEGER PRIMARY KEY, id INTEGER, type INTEGER, list "
               "INTEGER);",
               nullptr, nullptr, nullptr);
  auto exec = [&](const std::string& sql) {
    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
  };
  // Two base types and one per bundled format (six decoders, four archives), each with the
  // sets of its kind.
  for (int t = 1; t <= 12; ++t) {
    exec("INSERT INTO ft VALUES(" + std::to_string(t) + ",'Format " + std::to_string(t) + "','ext" +
         std::to_string(t) + "')");
    for (int s = 0; s < (t == 3 ? 16 : 3); ++s)
      exec("INSERT INTO fs VALUES(" + std::to_string(t) + "," + std::to_string(s + 1) + ")");
  }
  for (const char* name : {"Folder", "Image", "Media", "Archive"})
    exec(std::string("INSERT INTO at(name, descr) VALUES('") + name + "','x')");
  for (int k = 0; k < 6; ++k)
    exec("INSERT INTO li VALUES(" + std::to_string(k + 1) + ",1,'" + std::to_string(4673610 + k) +
         "','T')");
  for (int c = 1; c < 236; ++c)
    exec("INSERT INTO f VALUES(" + std::to_string(c) + "," + std::to_string(c + 100) + ",5,0)");
  auto read = [&](const char* sql, std::int64_t param, std::int64_t& sum) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (param >= 0) sqlite3_bind_int64(st, 1, param);
    while (sqlite3_step(st) == SQLITE_ROW) {
      sum += sqlite3_column_int64(st, 0);
      benchmark::DoNotOptimize(sqlite3_column_text(st, 1));
    }
    sqlite3_finalize(st);
  };
  for (auto _ : state) {
    std::int64_t sum = 0;
    read("SELECT id, name, ext FROM ft", -1, sum);
    read("SELECT id, name, descr FROM at", -1, sum);
    read("SELECT id, k, v FROM li WHERE list = 1", -1, sum);
    read("SELECT client, id, type, list FROM f ORDER BY client", -1, sum);
    for (std::int64_t t : {1, 2}) read("SELECT defn, ft FROM fs WHERE ft = ?", t, sum);
    benchmark::DoNotOptimize(sum);
  }
  sqlite3_close(db);
}
BENCHMARK(BM_Peer_SqliteSameRows)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
