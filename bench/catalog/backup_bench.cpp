// Backups of a catalog of 100,000 assets in 100 folders of a local root, each asset with a
// thumbnail of about 1 KB in both thumbnail tables:
// - the file-copy BackupCatalog of the whole catalog folder (thumbnail tables included, each
//   file synced) against `cp -r` of the same folder, alone and followed by a sync of every
//   copied file, in bytes per second (each copy into a new folder, removed outside the
//   timing);
// - the incremental selection (GetBackupAssetIDs) of a set whose one unit holds every asset,
//   with 1,000 assets modified since.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "catalog/services/connection.h"
#include "catalog/services/maintenance_interface.h"
#include "catalog/storage/tables/backup_tables.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "catalog/storage/tables/thumb_table.h"
#include "catalog/storage/tables/type_tables.h"
#include "support/asset_catalog.h"

extern char** environ;

using namespace catalog;
namespace fs = std::filesystem;

namespace {

constexpr int kAssets = 100000;
constexpr int kFolders = 100;
constexpr int kModified = 1000;
constexpr std::size_t kThumbBytes = 1024;

const std::string& Dir() {
  return bench::BenchDir("backup-bench");
}

// Roots, folders and the "Image" asset type over the file type the assets carry.
std::vector<std::int64_t> Prepare(CDBConnectionCore& core) {
  CDBCatalog* cat = core.GetCatalog();
  auto* roots = static_cast<CDBFolderRootTable*>(cat->GetTable(TableSlot::kFolderRoot));
  auto* folders = static_cast<CDBFolderTable*>(cat->GetTable(TableSlot::kFolder));
  CDBFolderRootRec root;
  root.name = "/";
  root.rootType = kRootTypeLocal;
  std::int64_t top = 0;
  if (roots->AddRecordWithRootFolder(folders, &root, &top) != kDbOk) abort();
  std::vector<std::int64_t> ids;
  for (int f = 0; f < kFolders; ++f) {
    bool created = false;
    std::int64_t id = 0;
    const std::string path = "\\photos\\roll" + std::to_string(f) + "\\";
    if (folders->FindByPath(root.id, path, true, false, created, id, bench::AssetTable(core)) !=
        kDbOk)
      abort();
    ids.push_back(id);
  }
  CDBAssetTypeRec image;
  image.name = "Image";
  if (static_cast<CDBAssetTypeTable*>(cat->GetTable(TableSlot::kAssetType))->AddRecord(image) !=
      kDbOk)
    abort();
  std::int64_t join = 0;
  if (static_cast<CDBJoinAssetTypeFileTypeTable*>(cat->GetTable(TableSlot::kJoinAssetTypeFileType))
          ->AddRecord(2, image.id, join) != kDbOk)
    abort();
  return ids;
}

// The catalog, made once: assets, their thumbnails, and one backup unit holding them all.
const std::string& Catalog() {
  static const std::string folder = [] {
    const std::string path = Dir() + "/catalog/";
    std::vector<std::int64_t> folderIds;
    {
      CDBConnectionCore core(nullptr);
      if (core.CreateCatalog(path, true, false) != kDbOk) abort();
      folderIds = Prepare(core);
    }
    bench::AppendAssets(path, false, kAssets, [&](int i, xbase::Table& t) {
      bench::FillPhotoColumns(i, t);
      t.GetField("NAME")->AssignString("IMG_" + std::to_string(100000 + i) + ".JPG");
      t.GetField("FOLDER_ID")->AssignDouble(double(folderIds[std::size_t(i % kFolders)]));
    });
    CDBConnection c;
    if (c.Connect(path, kConnExclusive) != kDbOk) abort();
    CDBCatalog* cat = c.Core()->GetCatalog();
    std::vector<std::int64_t> assets;
    bench::AssetTable(*c.Core())->ForEachWhere("FILE_TP_ID = 2", [&] {
      assets.push_back(bench::AssetTable(*c.Core())->GetInt64("ASSET_ID"));
      return true;
    });
    std::string bytes(kThumbBytes, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 131 % 251);
    c.Core()->StartOptimization(kOptimizeAssets);
    for (const CDBThumbDefnRec& d : cat->ThumbDefinitions()) {
      CDBThumbTable* table = cat->GetThumbTable(d.id);
      for (const std::int64_t id : assets) {
        CDBThumbnailRec rec;
        rec.thumbDefnId = d.id;
        rec.assetId = id;
        rec.SetData(bytes.data(), std::uint32_t(bytes.size()));
        if (table->AppendRecord(rec) != kDbOk) abort();
      }
      table->Flush();
    }
    c.Core()->EndOptimization();
    // One full backup of every asset, dated now: the assets' own dates lie before it.
    CDBBackupRec unit;
    unit.setType = kBackupImages | kBackupLocalRoots | kBackupAllThumbnails;
    unit.location = Dir() + "/sets/unit-1.zip";
    if (c.GetMaintenanceInterface()->AddBackupUnit(0, &unit) != kDbOk) abort();
    std::vector<CDBJoinBackupAssetRec> stored;
    for (const std::int64_t id : assets) {
      CDBJoinBackupAssetRec r;
      r.assetId = id;
      r.location = "/sets/" + std::to_string(id);
      stored.push_back(r);
    }
    if (c.GetMaintenanceInterface()->AddBackupAssetInfo(unit.unitId, &stored) != kDbOk) abort();
    // Modified after the backup.
    CDBAssetTable* table = bench::AssetTable(*c.Core());
    for (int i = 0; i < kModified; ++i) {
      if (table->SeekAsset(assets[std::size_t(i) * (kAssets / kModified)]) != kDbOk) abort();
      table->GetDataHandle()
          ->GetField("FTMODIFIED")
          ->AssignDateTime(xbase::DateTime{xbase::JulianDay(2040, 1, 1), 0});
      if (table->GetDataHandle()->Flush() != 0) abort();
    }
    return path;
  }();
  return folder;
}

std::int64_t UnitId(CDBConnection& c) {
  std::vector<CDBBackupRec> units;
  if (c.GetMaintenanceInterface()->GetBackupList(&units) != kDbOk || units.empty()) abort();
  return units.front().unitId;
}

void BM_BackupCatalogFiles(benchmark::State& state) {
  const std::string& source = Catalog();
  CDBConnection c;
  if (c.Connect(source, kConnExclusive) != kDbOk) abort();
  const std::int64_t unit = UnitId(c);
  const std::string target = Dir() + "/copy";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(target);
    fs::create_directory(target);
    state.ResumeTiming();
    if (c.GetMaintenanceInterface()->BackupCatalog(unit, target.c_str(), 0, nullptr) != kDbOk)
      abort();
  }
  fs::remove_all(target);
  state.SetBytesProcessed(state.iterations() * bench::FolderBytes(source));
}
BENCHMARK(BM_BackupCatalogFiles)
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Runs a shell command line; a failure ends the run.
void Shell(const std::string& line) {
  char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(line.c_str()),
                  nullptr};
  pid_t pid = 0;
  int status = 0;
  if (posix_spawnp(&pid, "sh", nullptr, nullptr, argv, environ) != 0 ||
      waitpid(pid, &status, 0) != pid || status != 0)
    abort();
}

// The peer: the same folder copied by `cp -r`; with arg 1 each copied file is then synced
// (`sync FILE...`), the durability BackupCatalog gives its copies.
void BM_CpRecursive(benchmark::State& state) {
  const std::string& source = Catalog();
  const std::string target = Dir() + "/copy";
  const std::string from = source.substr(0, source.size() - 1);
  std::string line = "cp -r '" + from + "' '" + target + "'";
  if (state.range(0)) line += " && sync '" + target + "'/*";
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(target);
    state.ResumeTiming();
    Shell(line);
  }
  fs::remove_all(target);
  state.SetBytesProcessed(state.iterations() * bench::FolderBytes(source));
}
BENCHMARK(BM_CpRecursive)
    ->MeasureProcessCPUTime()
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_IncrementalSelection(benchmark::State& state) {
  CDBConnection c;
  if (c.Connect(Catalog(), kConnNormal) != kDbOk) abort();
  std::vector<CDBBackupRec> units;
  if (c.GetMaintenanceInterface()->GetBackupList(&units) != kDbOk || units.empty()) abort();
  CDBBackupRec unit = units.front();
  std::size_t selected = 0;
  for (auto _ : state) {
    std::vector<std::int64_t> ids, removed;
    if (c.GetMaintenanceInterface()->GetBackupAssetIDs(&unit, unit.unitDate, &ids, &removed) !=
        kDbOk)
      abort();
    selected = ids.size();
  }
  if (selected != std::size_t(kModified)) abort();
  state.counters["selected"] = double(selected);
}
BENCHMARK(BM_IncrementalSelection)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(Dir());
  return 0;
}
