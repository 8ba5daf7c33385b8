#pragma once
// The import operation of the maintenance wizard, run on its worker: a compressed copy of a
// catalog (a folder) or an exchange text file merged into the open catalog, optionally
// followed by an optimise.
#include "maintenance/tools/maintenance_worker.h"

namespace maintenance {

// Always 1: the import's result is the state's status and error text.
int ImportCatalogWorker(MaintenanceWizardData& data, RequestMeeting& meeting);

}  // namespace maintenance
