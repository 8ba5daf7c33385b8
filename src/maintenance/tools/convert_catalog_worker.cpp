// The conversion's worker: prepare a temporary catalog, convert the older catalog into it
// (request 110), import it into the open catalog (request 111), delete it, then optimise and
// turn the albums into categories as chosen.
#include "maintenance/tools/convert_catalog_worker.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/catalog_jobs.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/storage/records.h"
#include "catalog/storage/result_codes.h"
#include "filelist/scan_settings.h"
#include "maintenance/exclusive_catalog.h"
#include "maintenance/tools/convert_catalog_pages.h"
#include "maintenance/tools/export_target.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/hub_window.h"
#include "model/path_lists.h"
#include "platform/folders.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "resources/strings.h"

namespace maintenance {

namespace {

constexpr unsigned kRowPrepare = 6143, kRowConvert = 6144, kRowImport = 6145, kRowRemove = 6146,
                   kRowRebuild = 6200, kRowOptimize = 6114, kRowAlbums = 6153;
// The rebuild takes the assets in batches of a hundredth of them, at least one and at most
// 500, so that the bar moves a hundred times and a stop waits for one batch at most.
constexpr std::size_t kMostPerBatch = 500;
constexpr unsigned kStringOtherCategory = 1243;
constexpr unsigned kStringNotOlder = 6280, kStringCannotConvert = 6274, kStringDiscCatalog = 11505;
// The import's flags: 2 keeps what the open catalog knows beside what comes in; 4 also marks
// the converted files for their thumbnails and EXIF data to be read again.
constexpr std::int16_t kImportMerge = 2, kImportRescan = 4;
constexpr int kOptimizeAll = 7;
constexpr std::size_t kCategoryRootPlace = 17, kImageTypeListPlace = 16;

bool IsFolder(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void Step(RequestMeeting& meeting, unsigned label, StepState state) {
  const int row = meeting.StepRow(label);
  if (row >= 0) meeting.Target().Post(ProgressEvent::Step(row, state));
}

void Show(MaintenanceProgressTarget& page) {
  page.Post(ProgressEvent::Of(ProgressEvent::kShowBar));
  page.Post(ProgressEvent::Of(ProgressEvent::kShowStatus));
}

void Hide(MaintenanceProgressTarget& page) {
  page.Post(ProgressEvent::Of(ProgressEvent::kHideBar));
  page.Post(ProgressEvent::Of(ProgressEvent::kHideStatus));
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Removes the temporary catalog: through the catalog when it can, else its files; the folder
// made for it goes last. True when nothing of it is left.
bool RemoveTemporaryCatalog(const std::string& folder, ExclusiveCatalog* temporary) {
  bool deleted = false;
  if (temporary && temporary->open()) {
    catalog::CLocalDatabase handle(*temporary->db());
    deleted = catalog::DBDeleteCatalog(&handle) == catalog::kClientOk;
  }
  if (!deleted) deleted = CDatabaseSession::DeleteFolderFiles(folder);
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  return deleted && !std::filesystem::exists(folder, ec);
}

// Holds the plug-in manager's scanning flag for one rebuild: set while the assets are
// catalogued again, cleared however the rebuild ends.
class ScanningFlag {
 public:
  explicit ScanningFlag(plugins::PlugInManager* manager) : manager_(manager) {
    if (manager_) manager_->SetScanningFlag();
  }
  ~ScanningFlag() {
    if (manager_) manager_->ClearScanningFlag();
  }
  ScanningFlag(const ScanningFlag&) = delete;
  ScanningFlag& operator=(const ScanningFlag&) = delete;

 private:
  plugins::PlugInManager* manager_;
};

// What the window's file list asks of a catalogue, with the thumbnails and the metadata the
// rebuild is for.
CScanParam RebuildScanParam(DataManager* hub) {
  CScanParam scan;
  HubWindow* window = hub ? hub->GetHostWindow() : nullptr;
  if (app::COptions* options = window ? window->GetOptions() : nullptr)
    FillListScanSettings(*options, scan, true);
  scan.makeThumbnails = true;
  scan.readMetadata = true;
  scan.folderThumbnails = false;
  return scan;
}

// The converted local images catalogued again, batch by batch, on this thread; the exclusive
// connection is closed meanwhile, so that the window's catalog session can write. False when
// a batch failed, the connection could not be opened again, or a stop ended it between two
// items (the operation is cancelled then).
bool RebuildConverted(MaintenanceWizardData& data, RequestMeeting& meeting,
                      std::unique_ptr<ExclusiveCatalog>& current) {
  MaintenanceProgressTarget& page = meeting.Target();
  catalog::CDBIDVector* taken = nullptr;
  catalog::DBGetReScanVector(current->db(), &taken);
  const std::unique_ptr<catalog::CDBIDVector> vector(taken);
  if (!vector) return true;
  current.reset();
  bool well = true;
  const std::vector<std::int64_t>& ids = vector->Ids();
  if (!ids.empty()) {
    MaintenanceWizardData::RescanBatch rescan = data.rescanBatch;
    if (!rescan) {
      CBrowseAndScanManager* manager = data.hub ? data.hub->GetBrowseAndScanManager() : nullptr;
      const CScanParam scan = RebuildScanParam(data.hub);
      rescan = [manager, scan](const std::int64_t* batch, std::size_t n,
                               const std::atomic<bool>* quit) {
        return manager && manager->RescanAssets(batch, n, scan, quit);
      };
    }
    const std::size_t batch = RescanBatchSize(ids.size());
    ScanningFlag scanning(plugins::Image::GetPlugInManager());
    try {
      for (std::size_t done = 0; done < ids.size() && well;) {
        const std::size_t n = std::min(batch, ids.size() - done);
        // A batch cut short by a stop fails too; StepStopped then marks the operation
        // cancelled rather than failed.
        well = !StepStopped(data, meeting) && rescan(ids.data() + done, n, meeting.StopToken());
        if (!well) StepStopped(data, meeting);
        done += n;
        ProgressEvent advance = ProgressEvent::Of(ProgressEvent::kAdvance);
        advance.position = int(done * 100 / ids.size());
        page.Post(advance);
      }
    } catch (const std::exception&) {
      well = false;
    }
  }
  current = std::make_unique<ExclusiveCatalog>(data.catalogFolder);
  return well && current->open();
}

}  // namespace

std::size_t RescanBatchSize(std::size_t count) {
  return std::clamp<std::size_t>(count / 100, 1, kMostPerBatch);
}

int PrepareConversion(MaintenanceWizardData& data) {
  // A fresh folder of our own for every run: nothing another user or an earlier run left
  // can be taken for the conversion's catalog.
  data.tempCatalog.clear();
  std::string pattern = platform::CacheFolder() + "/ConvDB-XXXXXX";
  if (!::mkdtemp(pattern.data())) return 0;
  data.tempCatalog = pattern + "/";

  const catalog::CDBConvertParamsRec ids =
      CDatabaseSession::MakeConversionInfo(data.hub ? data.hub->GetMetadataManager() : nullptr);
  std::copy(std::begin(ids.fieldIds), std::end(ids.fieldIds), data.conversionIds.begin());

  catalog::CLocalDatabase creator(data.tempCatalog);
  if (catalog::DBCreateCatalog(&creator) != catalog::kClientOk) return 0;
  data.extendedFolder.clear();
  const int kind = data.oldKind;
  if (kind == kOldCatalogExtended) {
    // The converted categories go below a category of their own.
    catalog::CDBCategoryRootRec root;
    root.name = resources::LoadString(kStringOtherCategory);
    std::int64_t top = 0;
    if (catalog::DBAddCategoryRoot(&creator, &root, &top, 1) != catalog::kClientOk) return 0;
    data.conversionIds[kCategoryRootPlace] = root.id;
    data.sourcePath = data.oldPaths[kOldCatalogExtended];
    const std::string extended = ParentOf(data.sourcePath) + "ExtendedDB/";
    if (IsFolder(extended))
      data.extendedFolder = extended;
    else
      data.oldKind = kOldCatalogStore;
  } else if (kind >= kOldCatalogStore && kind <= kOldCatalogFolder) {
    data.sourcePath = data.oldPaths[std::size_t(kind)];
  }
  if (data.oldKind != kOldCatalogFolder && data.conversionIds[kImageTypeListPlace] != 0)
    CDatabaseSession::RegisterDecoderFormats(data.conversionIds[kImageTypeListPlace],
                                             data.tempCatalog);
  catalog::DBCloseIdleConnections(&creator);
  return 1;
}

std::int32_t ConversionCallback(void* context, const catalog::AsyncQueryStatus* status,
                                void* payload, std::int32_t count, const char* text,
                                std::int32_t done) {
  auto& conversion = *static_cast<ConversionMeeting*>(context);
  RequestMeeting& meeting = conversion.meeting;
  const bool well = status->code == catalog::kClientOk;
  if (auto* lines = static_cast<std::string*>(payload)) {
    {
      std::lock_guard guard(conversion.lock);
      conversion.albums.assign(lines, lines + std::max(count, 0));
    }
    delete[] lines;
  }
  if (!well) {
    meeting.Store(status->code);
  } else if (text && *text) {
    meeting.Target().Post(ProgressEvent::Text(text, status->progress));
  } else {
    ProgressEvent advance = ProgressEvent::Of(ProgressEvent::kAdvance);
    advance.position = status->progress;
    meeting.Target().Post(advance);
  }
  if (done || !well) meeting.End();
  return 0;
}

int ConvertCatalogWorker(MaintenanceWizardData& data, RequestMeeting& meeting) {
  MaintenanceProgressTarget& page = meeting.Target();
  ConversionMeeting conversion(meeting);
  int result = catalog::kClientOk;

  // 1. The temporary catalog.
  Step(meeting, kRowPrepare, StepState::kRunning);
  const bool prepared = PrepareConversion(data) == 1;
  Step(meeting, kRowPrepare, prepared ? StepState::kDone : StepState::kFailed);
  if (!prepared) result = catalog::kClientNoHandle;

  // 2. The older catalog converted into it.
  std::unique_ptr<ExclusiveCatalog> temporary;
  bool converted = false;
  if (prepared && !StepStopped(data, meeting)) {
    temporary = std::make_unique<ExclusiveCatalog>(data.tempCatalog);
    if (temporary->open()) {
      Step(meeting, kRowConvert, StepState::kRunning);
      Show(page);
      catalog::CDBConvertParamsRec params;
      std::copy(data.conversionIds.begin(), data.conversionIds.end(), params.fieldIds);
      meeting.Begin();
      result = meeting.WaitFor(catalog::DBAsyncConvertDatabase(
          temporary->NewRequestHandle(), &ConversionCallback, &conversion, data.oldKind,
          data.sourcePath.c_str(), data.extendedFolder.c_str(), &params));
      page.Post(ProgressEvent::Of(ProgressEvent::kStatusText));
      Hide(page);
    } else {
      result = catalog::kDbNoCatalog;
    }
    converted = result == catalog::kClientOk;
    Step(meeting, kRowConvert, converted ? StepState::kDone : StepState::kFailed);
    if (!converted) {
      data.status = kMaintenanceFailed;
      data.errorText = resources::LoadString(
          result == catalog::kDbNewerVersion ? kStringNotOlder : kStringCannotConvert);
    }
  }

  // 3. The temporary catalog imported into the open one.
  bool imported = false;
  std::unique_ptr<ExclusiveCatalog> current;
  if (converted && !StepStopped(data, meeting)) {
    current = std::make_unique<ExclusiveCatalog>(data.catalogFolder);
    if (current->open()) {
      Step(meeting, kRowImport, StepState::kRunning);
      Show(page);
      catalog::ImageTypeMap types;
      if (plugins::PlugInManager* plugIns = plugins::Image::GetPlugInManager())
        BuildImageTypeMap(*plugIns, types);
      catalog::DBSetImageTypeMap(current->db(), &types);
      // With the rebuild the import lists the converted local images for it.
      const std::int16_t flags = std::int16_t(kImportMerge | (data.rebuild ? kImportRescan : 0));
      meeting.Begin();
      result = meeting.WaitFor(catalog::DBAsyncImportCatalogFromConnection(
          current->NewRequestHandle(), &PostProgressText, &meeting, flags, data.tempCatalog.c_str(),
          temporary->db()->GetTicket()));
      page.Post(ProgressEvent::Of(ProgressEvent::kStatusText));
      Hide(page);
    } else {
      result = catalog::kDbNoCatalog;
    }
    imported = result == catalog::kClientOk;
  }
  if (converted) Step(meeting, kRowImport, imported ? StepState::kDone : StepState::kFailed);

  // 4. The temporary catalog goes, whatever happened before.
  if (!data.tempCatalog.empty()) {
    Step(meeting, kRowRemove, StepState::kRunning);
    const bool removed = RemoveTemporaryCatalog(data.tempCatalog, temporary.get());
    temporary.reset();
    std::error_code ec;
    std::filesystem::remove_all(data.tempCatalog, ec);
    Step(meeting, kRowRemove, removed ? StepState::kDone : StepState::kFailed);
  }

  // 5. The thumbnails and EXIF data of the converted images read again, then the optimise,
  // as chosen.
  bool well = imported;
  if (well && data.rebuild && !StepStopped(data, meeting)) {
    Step(meeting, kRowRebuild, StepState::kRunning);
    page.Post(ProgressEvent::Of(ProgressEvent::kShowBar));
    page.Post(ProgressEvent::Of(ProgressEvent::kHideStatus));
    well = RebuildConverted(data, meeting, current);
    page.Post(ProgressEvent::Of(ProgressEvent::kHideBar));
    Step(meeting, kRowRebuild, well ? StepState::kDone : StepState::kFailed);
    if (!well && data.status != kMaintenanceCancelled) result = catalog::kClientNoHandle;
  }
  if (well && data.optimize && !StepStopped(data, meeting)) {
    Step(meeting, kRowOptimize, StepState::kRunning);
    Show(page);
    meeting.Begin();
    result = meeting.WaitFor(catalog::DBAsyncOptimizeDB(
        current->NewRequestHandle(), &ThreePhaseProgressCallback, &meeting, kOptimizeAll));
    Hide(page);
    well = result == catalog::kClientOk;
    Step(meeting, kRowOptimize, well ? StepState::kDone : StepState::kFailed);
  }
  current.reset();

  // 6. The albums into categories of the window's catalog.
  const bool albumsRow = meeting.StepRow(kRowAlbums) >= 0;
  if (well && !StepStopped(data, meeting)) {
    if (albumsRow) {
      Step(meeting, kRowAlbums, StepState::kRunning);
      page.Post(ProgressEvent::Of(ProgressEvent::kShowBar));
      std::vector<std::string> albums;
      {
        std::lock_guard guard(conversion.lock);
        albums.swap(conversion.albums);
      }
      for (std::size_t i = 0; i < albums.size(); ++i) {
        if (data.hub && IsFile(albums[i])) LoadItemListFile(data.hub, albums[i]);
        ProgressEvent advance = ProgressEvent::Of(ProgressEvent::kAdvance);
        advance.position = int((i + 1) * 100 / albums.size());
        page.Post(advance);
      }
      page.Post(ProgressEvent::Of(ProgressEvent::kHideBar));
      Step(meeting, kRowAlbums, StepState::kDone);
    }
  } else if (data.status != kMaintenanceCancelled) {
    if (albumsRow) Step(meeting, kRowAlbums, StepState::kFailed);
    if (result == catalog::kDbDiscCatalog) {
      data.errorText = resources::LoadString(kStringDiscCatalog);
      data.status = kMaintenanceFailed;
    } else if (result == catalog::kDbNoCatalog) {
      data.status = kMaintenanceNoConnection;
    } else {
      data.status = kMaintenanceFailed;
    }
  }
  return 1;
}

}  // namespace maintenance
