#pragma once
// The per-window data hub of the item and folder model, and the items and folders it hands
// out: declared here with the operations the shared helpers call; the model implements them.
#include <cstdint>
#include <memory>
#include <string>

class CVirtualFolder;
namespace plugins {
class Image;
}

// One item (file or folder) of the model.
class CDirEntry {
 public:
  virtual ~CDirEntry() = default;
  virtual std::string GetPath() const = 0;
  // The item's folder; empty when the item is no folder or it cannot be opened.
  virtual std::shared_ptr<CVirtualFolder> GetFolder() = 0;
  // A new image object of the item, read from the start; empty when the item has no image
  // (a folder, or an item of a kind without one).
  virtual std::shared_ptr<plugins::Image> GetImage() { return {}; }
};

// The counted handle of an item; an empty handle holds none.
using DirEntryRefCountPtr = std::shared_ptr<CDirEntry>;

// A folder's record in the catalog.
struct FolderRecord {
  std::int64_t value = 0;  // positive for a folder the catalog knows
};

class CVirtualFolder {
 public:
  // Folder kinds by number; kCatalogued keeps its record in the catalog.
  static constexpr int kCatalogued = 3;
  // Drive types as the volume reports them.
  static constexpr int kDriveRemovable = 2;
  static constexpr int kDriveCdRom = 5;

  virtual ~CVirtualFolder() = default;
  virtual int GetKind() const = 0;
  virtual int GetDriveType() const = 0;
  // True when the folder's catalog record was read.
  virtual bool GetFolderRecord(FolderRecord& record) const = 0;
};

class CCategoryManager;

class DataManager {
 public:
  virtual ~DataManager() = default;
  // The item of a path, found in the hub or made and entered; empty for an unusable path.
  virtual DirEntryRefCountPtr LookupItem(const std::string& path) = 0;
  // The hub's category manager, made on first use.
  virtual CCategoryManager* GetCategoryManager() = 0;
  // Rebuilds the hub's cache of the folder paths the catalog holds.
  virtual void RefreshCataloguedFolderPaths() = 0;
};
