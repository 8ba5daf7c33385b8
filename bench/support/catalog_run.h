#pragma once
// A started catalog client and, per run, a fresh catalog with its hub and browse manager,
// below a bench's own folder, for the benchmarks that catalogue folders.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "browse/browse_and_scan_manager.h"
#include "browse/catalog_jobs.h"
#include "browse/metadata_manager.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "model/catalog_ids.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/db_notification_handlers.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "support/decoder_manager.h"

namespace bench {

struct CatalogClient {
  explicit CatalogClient(const std::string& root) {
    foundation::ThreadLib::Init();
    catalog::DBClientStartup(&handlers);
    FolderFactory::Init();
    // The hub's file types come from the catalog, as in the program.
    FileTypeRegistry::InstallServices();
    InstallMetadataService();
    DecoderManager();
    // One fixed volume under the bench's folder, as the tests describe theirs: the machine's
    // own mount table may hold volumes the catalog cannot name.
    const std::string text = "1 0 8:2 / " + root + " rw - ext4 /dev/sda2 rw\n";
    const platform::MountProbe probe{root + "/sysblock", root + "/disk"};
    catalog_ids::SetMountTableSource(
        [text, probe] { return platform::ParseMountInfo(text, probe); });
  }
  CDBNotificationHandlers handlers;
};

// A fresh catalog and hub below `root` (a started CatalogClient's), gone with the run.
struct CatalogRun {
  CatalogRun(const std::string& root, int index) {
    // The folder factory's folders belong to one hub: each run starts with none.
    FolderFactory::Init();
    folder = root + "/catalog-" + std::to_string(getpid()) + "-" + std::to_string(index) + "/";
    std::filesystem::remove_all(folder);
    catalog::CLocalDatabase db(folder);
    catalog::DBCreateCatalog(&db);
    hub = std::make_unique<DataManager>(folder);
    manager = std::make_unique<CBrowseAndScanManager>(hub.get());
  }
  ~CatalogRun() {
    manager.reset();
    FolderFactory::Exit();
    hub.reset();
    std::filesystem::remove_all(folder);
  }
  // Catalogues the folder now, as the program's catalogue command does.
  bool Catalog(const std::filesystem::path& photos, int workers) {
    CBrowseParam request;
    request.items.push_back(hub->LookupItem(photos.string()));
    CScanParam scan;
    scan.makeThumbnails = true;
    scan.readMetadata = true;
    scan.useEmbeddedThumbnails = true;
    scan.dateMode = 1;
    scan.workerThreads = workers;
    return manager->CatalogFoldersNow(request, scan, nullptr);
  }
  std::string folder;
  std::unique_ptr<DataManager> hub;
  std::unique_ptr<CBrowseAndScanManager> manager;
};

}  // namespace bench
