// The export: the copy is written into a new folder beside the target and its files moved
// into the target only once the catalog's export succeeded, the marker file of an exported
// catalog last. An export that fails or is cancelled so never leaves a half-written copy that
// an import would take for a catalog.
#include "maintenance/tools/export_catalog_worker.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "catalog/client/db_entry_points.h"
#include "foundation/registry/reg_key.h"
#include "foundation/util/path_helpers.h"
#include "maintenance/exclusive_catalog.h"
#include "maintenance/maintenance_utilities.h"
#include "platform/registry.h"
#include "resources/strings.h"

namespace maintenance {

namespace {

constexpr unsigned kStringNoRoom = 6123;
constexpr const char* kExportPathValue = "ExportPath";
constexpr const char* kMarkerFile = "Config.dbf";
constexpr int kFormText = 0, kFormCompressed = 1;

std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::string WithoutSlash(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

std::vector<std::string> NamesIn(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
  }
  return names;
}

// The catalog's size as the room check counts it: each file in whole KB, rounded down.
std::uint64_t CatalogKb(const std::string& folder) {
  std::uint64_t kb = 0;
  for (const std::string& name : NamesIn(folder)) {
    struct stat st {};
    if (::stat((folder + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      kb += std::uint64_t(st.st_size) / 1024;
  }
  return kb;
}

// The free room of the volume that holds `path` (or its nearest existing folder), in KB.
std::uint64_t FreeKb(std::string path) {
  struct statvfs vfs {};
  while (!path.empty() && ::statvfs(path.c_str(), &vfs) != 0) {
    path = WithoutSlash(path);
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return 0;
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
  return path.empty() ? 0 : std::uint64_t(vfs.f_bavail) * vfs.f_frsize / 1024;
}

// The new folder beside `target` the copy is written into; empty when it cannot be made.
std::string MakeStagingFolder(const std::string& target) {
  std::string pattern = WithoutSlash(target) + ".export-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  return ::mkdtemp(name.data()) ? WithSlash(name.data()) : std::string();
}

// Moves the finished copy into the target: an earlier copy's marker goes first and the new
// marker comes last, so the target holds a catalog only once the whole copy is there.
bool MoveCopyIntoPlace(const std::string& staging, const std::string& target) {
  if (::mkdir(WithoutSlash(target).c_str(), 0777) != 0 && errno != EEXIST) return false;
  const std::string marker = target + kMarkerFile;
  if (::unlink(marker.c_str()) != 0 && errno != ENOENT) return false;
  bool hasMarker = false;
  for (const std::string& name : NamesIn(staging)) {
    if (name == kMarkerFile) {
      hasMarker = true;
      continue;
    }
    if (std::rename((staging + name).c_str(), (target + name).c_str()) != 0) return false;
  }
  return !hasMarker || std::rename((staging + kMarkerFile).c_str(), marker.c_str()) == 0;
}

// The command's kind of the selected IDs (assets or folders) when the export is limited to
// the selection; 0 for the whole catalog. Only the chosen form's own choice counts: a box
// ticked for a text export and left when the user went back to the whole catalog's copy must
// not cut that copy down to the selection.
int SelectionFlag(const MaintenanceWizardData& data) {
  if (!(data.textFormat ? data.includeItemInformation : data.selectedItems)) return 0;
  return data.selectionKind != 0 ? data.selectionKind : 1;
}

}  // namespace

int ExportCatalogWorker(MaintenanceWizardData& data, RequestMeeting& meeting) {
  MaintenanceProgressTarget& page = meeting.Target();
  {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, data.registryKey.c_str());
    key.SetString(kExportPathValue, data.path);
  }
  const bool text = data.textFormat != 0;
  const std::string folder = WithSlash(data.path);
  const std::int16_t contents =
      std::int16_t((data.includeCategories ? 1 : 0) | (data.includeKeywords ? 2 : 0) |
                   (data.includeItemInformation ? 4 : 0));
  const int selection = SelectionFlag(data);

  page.Post(ProgressEvent::Step(0, StepState::kRunning));
  if (FreeKb(folder) <= CatalogKb(WithSlash(data.catalogFolder))) {
    page.Post(
        {ProgressEvent::kMessage, 0, StepState::kPending, resources::LoadString(kStringNoRoom), 0});
    return 0;
  }
  page.Post(ProgressEvent::Step(0, StepState::kDone));
  if (StepStopped(data, meeting)) return 1;
  page.Post(ProgressEvent::Step(1, StepState::kRunning));
  page.Post(ProgressEvent::Of(ProgressEvent::kShowBar));
  page.Post(ProgressEvent::Of(ProgressEvent::kShowStatus));

  std::string documents, desktop;
  GetSpecialFolderPath(documents, CSIDL_PERSONAL);
  GetSpecialFolderPath(desktop, CSIDL_DESKTOPDIRECTORY);
  const std::string staging = text ? std::string() : MakeStagingFolder(folder);
  int result = catalog::kClientOk;
  if (!text && staging.empty()) {
    result = catalog::kClientNoHandle;
  } else {
    ExclusiveCatalog exclusive(WithSlash(data.catalogFolder));
    if (!exclusive.open()) {
      result = catalog::kClientNoHandle;
    } else {
      const std::string target = text ? folder + data.textFileName : staging;
      const std::vector<std::int64_t>& ids = data.selection;
      meeting.Begin();
      // The request's own handle, holding the exclusive connection's ticket; the request
      // frees it.
      result = meeting.WaitFor(catalog::DBAsyncExportCatalog(
          exclusive.NewRequestHandle(), &PostProgressText, &meeting,
          text ? kFormText : kFormCompressed, selection, contents, target.c_str(),
          selection && !ids.empty() ? ids.data() : nullptr,
          selection ? std::int32_t(ids.size()) : 0, documents.c_str(), desktop.c_str()));
    }
    if (!text) {
      if (result == catalog::kClientOk && !MoveCopyIntoPlace(staging, folder))
        result = catalog::kClientNoHandle;
      foundation::DeleteFolderTree(WithoutSlash(staging));
    }
  }
  page.Post(ProgressEvent::Of(ProgressEvent::kHideBar));
  page.Post(ProgressEvent::Of(ProgressEvent::kHideStatus));
  page.Post(
      ProgressEvent::Step(1, result == catalog::kClientOk ? StepState::kDone : StepState::kFailed));
  if (result != catalog::kClientOk) data.status = kMaintenanceFailed;
  return 1;
}

}  // namespace maintenance
