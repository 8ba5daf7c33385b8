// The import: the decoders' image-type map handed to the catalog, the import request, then
// with optimise set the optimise request in three phases, all on one exclusive connection.
#include "maintenance/tools/import_catalog_worker.h"

#include <string>

#include "catalog/client/db_entry_points.h"
#include "foundation/registry/reg_key.h"
#include "maintenance/exclusive_catalog.h"
#include "maintenance/maintenance_utilities.h"
#include "maintenance/tools/export_target.h"
#include "platform/registry.h"
#include "plugins/image/image.h"
#include "resources/strings.h"

namespace maintenance {

namespace {

constexpr const char* kExportPathValue = "ExportPath";
constexpr int kFormText = 0, kFormCompressed = 1;
constexpr int kOptimizeAll = 7;

// The catalog's own texts for the failures the user can act on; empty for the others.
std::string ImportFailureText(int code) {
  switch (code) {
    case 1022:
    case 1023:
      return resources::LoadString(6089);  // made by another version
    case 1052:
      return resources::LoadString(6281);  // a damaged exchange file
    case 1063:
      return resources::LoadString(11505);  // the catalog of a disc
    default:
      return {};
  }
}

// "/x/list.txt" gives "/x"; a bare name, or a file directly below "/", gives an empty string.
std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

}  // namespace

// Sets the status and error text only on failure. The exclusive connection and the strings handed
// to the requests are locals, so each request is waited for before this returns.
int ImportCatalogWorker(MaintenanceWizardData& data, RequestMeeting& meeting) {
  MaintenanceProgressTarget& page = meeting.Target();
  const bool text = data.textFormat != 0;
  std::string source = data.path;
  {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, data.registryKey.c_str());
    // DefaultExportPath reads a value of this name to propose an export folder, so a text import
    // stores the folder of its file and a copy stores its folder as given, before the slash is
    // added below.
    key.SetString(kExportPathValue, text ? FolderOf(source) : source);
  }
  // A compressed copy is named by its folder and gets a closing slash; a text source is a file and
  // must stay as it is.
  if (!text && !source.empty() && source.back() != '/') source += '/';

  std::string catalogFolder = data.catalogFolder;
  if (!catalogFolder.empty() && catalogFolder.back() != '/') catalogFolder += '/';
  ExclusiveCatalog exclusive(catalogFolder);
  if (!exclusive.open()) {
    data.status = kMaintenanceFailed;
    return 1;
  }
  std::string documents, desktop;
  GetSpecialFolderPath(documents, CSIDL_PERSONAL);
  GetSpecialFolderPath(desktop, CSIDL_DESKTOPDIRECTORY);

  if (StepStopped(data, meeting)) return 1;
  page.Post(ProgressEvent::Step(0, StepState::kRunning));
  page.Post(ProgressEvent::Of(ProgressEvent::kShowBar));
  page.Post(ProgressEvent::Of(ProgressEvent::kShowStatus));
  catalog::ImageTypeMap types;
  if (plugins::PlugInManager* plugIns = plugins::Image::GetPlugInManager())
    BuildImageTypeMap(*plugIns, types);
  // The map goes in before the import request is made. Without a plug-in manager it is set empty.
  catalog::DBSetImageTypeMap(exclusive.db(), &types);
  meeting.Begin();
  // Begin comes before each request that WaitFor then waits on; the optimise below repeats the
  // pair on the same meeting.
  int result = meeting.WaitFor(catalog::DBAsyncImportCatalog(
      exclusive.NewRequestHandle(), &PostProgressText, &meeting, text ? kFormText : kFormCompressed,
      source.c_str(), 0, data.importOption, documents.c_str(), desktop.c_str()));
  page.Post(ProgressEvent::Of(ProgressEvent::kHideBar));
  page.Post(ProgressEvent::Of(ProgressEvent::kHideStatus));

  if (result == catalog::kClientOk) {
    page.Post(ProgressEvent::Step(0, StepState::kDone));
    // A stop at this point skips the optimise and leaves the import's good result standing.
    if (data.optimize && !StepStopped(data, meeting)) {
      page.Post(ProgressEvent::Step(1, StepState::kRunning));
      page.Post(ProgressEvent::Of(ProgressEvent::kShowBar));
      page.Post(ProgressEvent::Of(ProgressEvent::kShowStatus));
      meeting.Begin();
      // This overwrites the import's result: when the optimise fails, the whole operation is
      // reported as failed although row 0 stays marked done.
      result = meeting.WaitFor(catalog::DBAsyncOptimizeDB(
          exclusive.NewRequestHandle(), &ThreePhaseProgressCallback, &meeting, kOptimizeAll));
      page.Post(ProgressEvent::Of(ProgressEvent::kHideBar));
      page.Post(ProgressEvent::Of(ProgressEvent::kHideStatus));
      page.Post(ProgressEvent::Step(
          1, result == catalog::kClientOk ? StepState::kDone : StepState::kFailed));
    }
  } else {
    page.Post(ProgressEvent::Step(0, StepState::kFailed));
  }
  if (result != catalog::kClientOk) {
    data.status = kMaintenanceFailed;
    // A code from the optimise passes through the same table; codes without a text of their own
    // leave the error text empty.
    data.errorText = ImportFailureText(result);
  }
  return 1;
}

}  // namespace maintenance
