#pragma once
// The state of one run of the maintenance wizard (export, import, optimise, convert), shared by
// its pages and by the worker that runs the operation. The worker writes the status and the
// error text; the pages read them once it has ended.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

class DataManager;
class QWidget;

namespace maintenance {

enum MaintenanceOperation : int {
  kOperationExport = 1,
  kOperationImport = 2,
  kOperationOptimize = 3,
  kOperationConvert = 4,
};

enum MaintenanceStatus : int {
  kMaintenanceSucceeded = 0,
  kMaintenanceFailed = 1,
  kMaintenanceNoConnection = 2,  // the catalog to convert could not be opened
  kMaintenanceCancelled = 3,     // stopped between two of its steps
};

struct MaintenanceWizardData {
  int operation = kOperationExport;
  QWidget* parent = nullptr;
  std::string catalogFolder;  // the open catalog's folder, ending in '/'
  std::string registryKey;    // the registry root and "\DBMaint"
  int helpContext = 0;        // 4000 export, 4100 import, 4200 convert; optimise has none
  // The browser's selected items, for an export of the selection.
  std::vector<std::int64_t> selection;
  bool hasSelection = false;
  // What the IDs are: 1 asset records, 3 folder records (the export takes a folder's items).
  int selectionKind = 1;
  std::string path;          // the export folder, or the import's source folder or file
  std::string textFileName;  // the file name of a text export
  // The export and import choices.
  int textFormat = 0;
  int selectedItems = 0;
  int includeKeywords = 0;
  int includeCategories = 0;
  int includeItemInformation = 0;
  // Optimise the tables (also after an import or a conversion), and remove orphan records.
  int optimize = 0;
  int removeOrphans = 0;
  int importOption = 345;  // passed through to the import request
  int status = kMaintenanceSucceeded;
  std::string errorText;  // a failure's own text, shown in place of the generic one
  DataManager* hub = nullptr;
  // ---- the conversion of an older catalog
  int oldKind = 0;                               // 1, 2 or 3; 0 until chosen
  std::array<std::string, 4> oldPaths;           // the catalog found or chosen for each kind (1..3)
  std::string sourcePath;                        // what the conversion reads
  std::string extendedFolder;                    // a kind-2 catalog's "ExtendedDB" folder
  std::string tempCatalog;                       // the temporary catalog, ending in '/'
  std::array<std::int64_t, 20> conversionIds{};  // the IDs the converters read, by place
  int rebuild = 0;                               // rebuild the thumbnails and EXIF data afterwards
  // One batch of that rebuild: the assets catalogued again, stopped by the token; false when
  // the batch failed. Empty: the window's browse manager does it (RescanAssets).
  using RescanBatch =
      std::function<bool(const std::int64_t* ids, std::size_t count, const std::atomic<bool>*)>;
  RescanBatch rescanBatch;
  // The progress page's rows of the running operation: a step's label string to its row.
  std::map<unsigned, int> stepRows;
};

}  // namespace maintenance
