#pragma once
// The optimise operation of the maintenance wizard, run on its worker: the records of files
// that are gone from their folders removed, then the catalog's tables, memo fields and
// thumbnails compacted.
#include <cstdint>
#include <string>
#include <vector>

#include "catalog/storage/records.h"
#include "maintenance/tools/maintenance_worker.h"

namespace maintenance {

// What the orphan check's callback collects for one run: the context of
// DBAsyncGetOrphanAssetCheckRecMap. The catalog's folder roots tell which volume each record
// lies on.
struct OrphanCheck {
  RequestMeeting& meeting;
  DataManager* hub = nullptr;
  std::vector<catalog::CDBFolderRootRec> roots;
  std::vector<std::int64_t> folderEntries;  // orphaned records of folders (file type 1)
  std::vector<std::int64_t> assets;         // the other orphaned records
};

// Whether a record's file is gone for good: it does not exist, its root's volume is mounted
// where the catalog knows it (a file of a volume that is away is offline, never orphaned), and
// the folder that held it exists and is no archive.
bool IsOrphanedRecord(const OrphanCheck& check, const catalog::CDBOrphanAssetCheckRec& record);

// The orphan check's callback: `context` is the OrphanCheck.
std::int32_t OrphanCheckCallback(void* context, const catalog::AsyncQueryStatus* status,
                                 void* payload, std::int32_t count, const char* text,
                                 std::int32_t done);

// The progress page's rows of an optimise, in order, by their label strings: with orphan
// removal 6152, 6147, 6148; with optimise 6150, 6151, 6321. Each is also entered into the
// state's step map under its row.
std::vector<unsigned> OptimizeStepRows(MaintenanceWizardData& data);

// Always 1: the result is the state's status.
int OptimizeCatalogWorker(MaintenanceWizardData& data, RequestMeeting& meeting);

}  // namespace maintenance
