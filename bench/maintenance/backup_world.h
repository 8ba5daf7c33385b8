#pragma once
// The catalog the maintenance benchmarks back up and restore: 2,000 catalogued JPEGs of about
// 512 KB (1 GB; PICORA_BENCH_BACKUP_FILES sets another number) in 20 folders of a catalog of
// 20,000 assets (the other 18,000 outside the set), with the started catalog client and the
// archive plug-in, and the backup as the wizard's run makes it. The pictures are hard links
// of one ImageMagick picture.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/client/notifications.h"
#include "catalog/services/catalog_files.h"
#include "catalog/storage/tables/folder_root_table.h"
#include "catalog/storage/tables/folder_table.h"
#include "catalog/storage/tables/type_tables.h"
#include "foundation/threads/thread_lib.h"
#include "maintenance/backup/backup_engine.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "support/asset_catalog.h"
#include "support/picture_folder.h"

namespace bench::maintenance_world {

namespace fs = std::filesystem;
using namespace catalog;

constexpr int kAssets = 20000;
constexpr int kFolders = 20;

inline int FromEnv(const char* name, int fallback) {
  const char* value = std::getenv(name);
  const int n = value ? std::atoi(value) : 0;
  return n > 0 ? n : fallback;
}

struct NoHandlers : CNotificationHandlers {
  int Notify(CDBNotification&) override { return 1; }
};

// What a run does not time: its progress shown nowhere.
class NoProgress : public maintenance::BackupProgress {
 public:
  void SetActivityText(const std::string&) override {}
  bool SetPos(int) override { return true; }
  void ShowCopyStep() override {}
  void ShowCompressStep() override {}
  void ShowBurnStep() override {}
  void HideBurnStep(int) override {}
  void EnableSheetCancel() override {}
  void DisableSheetCancel() override {}
  QWidget* Owner() const override { return nullptr; }
};

// The stored form of a native folder below the root "/": "\a\b\".
inline std::string Stored(const std::string& native) {
  std::string out;
  for (char c : native) out += c == '/' ? '\\' : c;
  return out.ends_with('\\') ? out : out + "\\";
}

// The catalog with its pictures, the started client and the archive plug-in; made once.
struct World {
  explicit World(const char* name) : work(bench::BenchDir(name)) {
    pictures = FromEnv("PICORA_BENCH_BACKUP_FILES", 2000);
    const fs::path seeds = bench::PictureFolder(
        "picora-bench-512k-jpegs", 1,
        [](const fs::path& seed) {
          return bench::Shell("convert -size 1000x750 xc: +noise Random -quality 90 '" +
                              seed.string() + "'");
        },
        false);
    if (seeds.empty()) abort();
    const fs::path seed = seeds / bench::PictureName(0);
    photos = work + "/photos";
    std::vector<std::string> folders;
    for (int f = 0; f < kFolders; ++f) {
      folders.push_back(photos + "/roll" + std::to_string(f));
      fs::create_directories(folders.back());
    }
    for (int i = 0; i < pictures; ++i)
      fs::create_hard_link(seed, folders[std::size_t(i % kFolders)] + "/" + bench::PictureName(i));
    const double size = double(fs::file_size(seed));

    catalogFolder = work + "/catalog/";
    std::vector<std::int64_t> real, other;
    {
      CDBConnectionCore core(nullptr);
      if (core.CreateCatalog(catalogFolder, true, false) != kDbOk) abort();
      CDBCatalog* cat = core.GetCatalog();
      auto* roots = static_cast<CDBFolderRootTable*>(cat->GetTable(TableSlot::kFolderRoot));
      auto* table = static_cast<CDBFolderTable*>(cat->GetTable(TableSlot::kFolder));
      CDBFolderRootRec root;
      root.name = "/";
      root.rootType = kRootTypeLocal;
      std::int64_t top = 0;
      if (roots->AddRecordWithRootFolder(table, &root, &top) != kDbOk) abort();
      for (int f = 0; f < kFolders; ++f) {
        for (auto [list, path] :
             {std::pair{&real, folders[std::size_t(f)]},
              std::pair{&other, work + "/elsewhere/roll" + std::to_string(f)}}) {
          bool created = false;
          std::int64_t id = 0;
          if (table->FindByPath(root.id, Stored(path), true, false, created, id,
                                bench::AssetTable(core)) != kDbOk)
            abort();
          list->push_back(id);
        }
      }
      CDBAssetTypeRec image;
      image.name = "Image";
      if (static_cast<CDBAssetTypeTable*>(cat->GetTable(TableSlot::kAssetType))->AddRecord(image) !=
          kDbOk)
        abort();
      std::int64_t join = 0;
      if (static_cast<CDBJoinAssetTypeFileTypeTable*>(
              cat->GetTable(TableSlot::kJoinAssetTypeFileType))
              ->AddRecord(2, image.id, join) != kDbOk)
        abort();
    }
    const int count = pictures;
    bench::AppendAssets(catalogFolder, false, kAssets, [&](int i, xbase::Table& t) {
      bench::FillPhotoColumns(i, t);
      const bool picture = i < count;
      t.GetField("NAME")->AssignString(bench::PictureName(picture ? i : i - count));
      t.GetField("FOLDER_ID")
          ->AssignDouble(
              double(picture ? real[std::size_t(i % kFolders)] : other[std::size_t(i % kFolders)]));
      if (picture) t.GetField("SIZE")->AssignDouble(size);
    });

    foundation::ThreadLib::Init();
    if (DBClientStartup(&handlers) != 1) abort();
    static plugins::MemorySettingsStore store;
    manager = std::make_unique<plugins::PlugInManager>(&store);
    plugins::InitRecord record;
    std::error_code error;
    record.applicationFolder = fs::read_symlink("/proc/self/exe", error).parent_path().string();
    record.quiet = true;
    manager->Initialize(record);
    manager->RegisterPlugIns(PI_KIND_ARCHIVE);
    plugins::Image::SetPlugInManager(manager.get());
    // The first gigabyte written makes the system find free pages for it; a copy made and
    // removed once here spares that to whichever side is timed first.
    bench::Shell("cp -r '" + photos + "' '" + work + "/warm' && rm -rf '" + work +
                 "/warm' && sync");
  }

  // The catalog's tables as the backup packs them: every table file but the thumbnails'.
  std::vector<std::string> TableFiles() const {
    std::vector<CatalogFile> files;
    ListCatalogFiles(catalogFolder, files);
    std::vector<std::string> names;
    for (const CatalogFile& f : files)
      if (!f.thumbnail) names.push_back(f.name);
    return names;
  }

  // A new set of the photos' tree, as the wizard's type page makes it; `discs` offers the
  // disc writers.
  bool NewSet(maintenance::BackupEngine& engine, bool discs) const {
    if (!engine.Open(catalogFolder, "Software\\PicoraBench\\Backup", nullptr, discs)) return false;
    maintenance::BackupTypeChoices choices;
    choices.backUpFiles = true;
    choices.source = 2;
    choices.folder = photos;
    engine.BuildNewSet(choices);
    return true;
  }

  // One backup as the wizard's run makes it: a new set of the photos' tree into `target`.
  bool Backup(const std::string& target, int round) {
    maintenance::BackupEngine engine;
    if (!NewSet(engine, false)) return false;
    const maintenance::BackupLocationEntry place{target, 0};
    if (engine.ApplyLocation(&place, "Bench " + std::to_string(round)) != 0) return false;
    NoProgress progress;
    if (engine.CheckFolderTarget() != 0 || engine.RunBackup(progress) != 1 ||
        !engine.FailedFiles().empty())
      return false;
    lastUnit = engine.CurrentSet();
    return true;
  }

  void Close() {
    plugins::Image::SetPlugInManager(nullptr);
    manager.reset();
    DBClientStop();
    DBClientShutdown();
    fs::remove_all(work);
  }

  NoHandlers handlers;
  std::string work, photos, catalogFolder;
  CDBBackupRec lastUnit;  // the unit the last backup made
  int pictures = 0;
  std::unique_ptr<plugins::PlugInManager> manager;
};

}  // namespace bench::maintenance_world
