#pragma once
// What the acquire benchmarks stand on, as the program starts it: the model's services, the
// bundled plug-ins that lie beside the benchmark, and a new catalog reached through a data
// manager.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/thumbnail_cache_service.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/metadata_manager.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "model/folder_tree.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"

namespace bench {

struct AcquireWorld {
  CDBNotificationHandlers handlers;
  std::unique_ptr<plugins::PlugInManager> manager;
  std::unique_ptr<DataManager> hub;

  // Starts it all with the catalog in `catalogFolder` (ending in '/'), made new.
  void Start(const std::string& catalogFolder) {
    foundation::ThreadLib::Init();
    FolderFactory::Init();
    FileTypeRegistry::InstallServices();
    CCategoryManager::InstallServices();
    CFolderTree::InstallServices();
    InstallMetadataService();
    RegisterBrowseAndScanServices();
    app::RegisterThumbnailCacheService();
    // What the image plug-ins read of the pictures is kept, as the program keeps it.
    static plugins::MemorySettingsStore store;
    manager = std::make_unique<plugins::PlugInManager>(&store);
    plugins::InitRecord init;
    init.applicationFolder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    init.quiet = true;
    manager->Initialize(init);
    manager->RegisterPlugIns(-1);
    plugins::Image::SetPlugInManager(manager.get());
    if (catalog::DBClientStartup(&handlers) != 1) std::abort();
    catalog::CLocalDatabase db(catalogFolder);
    if (catalog::DBCreateCatalog(&db) != catalog::kClientOk) std::abort();
    hub = std::make_unique<DataManager>(catalogFolder);
  }
};

}  // namespace bench
