#pragma once
// The export operation of the maintenance wizard, run on its worker: a compressed read-only
// copy of the catalog into a folder, or the catalog's exchange text file.
#include "maintenance/tools/maintenance_worker.h"

namespace maintenance {

// 1 when the export ran (its result is the state's status), 0 when the target's volume lacks
// the room for it (the page stays, with Back).
int ExportCatalogWorker(MaintenanceWizardData& data, RequestMeeting& meeting);

}  // namespace maintenance
