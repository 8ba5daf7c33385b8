#pragma once
// The creation table of a hub's services, apart from the hub so a service can fill its own
// entry without the hub's class.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/item_fwd.h"

class CBrowseAndScanManager;
class CCategoryManager;
class CDatabaseSession;
class CDateManager;
class CFolderTree;
class CThumbnailCache;
class PidlHolder;
class DataManager;
class FileTypeTable;
class FunctionTimeTable;
class ItemHub;
class ItemMetadata;
struct EnumerateFolderArgs;

// One creation table for the hub's lazily made services: the subsystem that builds a
// service fills its entry at start-up. An empty entry leaves the service null.
struct DataManagerServiceTable {
  std::function<std::shared_ptr<FileTypeTable>(ItemHub&)> fileTypeRegistry;
  std::function<std::shared_ptr<CCategoryManager>(DataManager&, FunctionTimeTable&,
                                                  const std::string& catalogPath)>
      categoryManager;
  std::function<std::shared_ptr<CDateManager>(DataManager&, FunctionTimeTable&,
                                              const std::string& catalogPath)>
      dateManager;
  std::function<std::shared_ptr<CThumbnailCache>(DataManager&)> thumbnailCache;
  std::function<std::shared_ptr<CBrowseAndScanManager>(DataManager&)> browseAndScanManager;
  // Builds the metadata manager over the session; with `loadFields` it reads its field
  // definitions from the catalog.
  std::function<std::shared_ptr<ItemMetadata>(DataManager&, CDatabaseSession*, bool loadFields)>
      metadataManager;
  std::function<std::shared_ptr<CFolderTree>(DataManager&, const DirEntryRefCountPtr& root,
                                             bool showArchives, bool showHidden)>
      folderTree;
  // Lists a folder synchronously into `out` through the browse manager; 0 on success.
  std::function<int(DataManager&, CBrowseAndScanManager*, const std::string& path,
                    const PidlHolder* list, CDirRefTable& out, const EnumerateFolderArgs& args)>
      enumerateFolder;
  // ---- the catalog session's folder records
  // Adds the asset columns (to `mask`) and field-set field ids the window's lists show; the
  // browse subsystem fills it. Empty: the session's own columns alone.
  std::function<void(DataManager&, std::uint32_t& mask, std::vector<std::int64_t>& fieldIds)>
      fieldsToLoad;
};
DataManagerServiceTable& DataManagerServices();
