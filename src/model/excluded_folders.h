#pragma once
// Folders excluded from the catalog and included again. The state itself lives in the
// catalog and in the folder objects (CVirtualFolder::SetExcluded); here are its three users:
// the user's command over a list of folders, run on a worker thread while a small progress
// window shows; the list of folders a catalog leaves out by default (system, temporary and
// cache folders); and the exclusion of that list when the catalog is created.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "model/item_fwd.h"
#include "platform/wintypes.h"

class DataManager;
class QWidget;

// String ids of the command's messages.
inline constexpr UINT kExcludedFoldersCaptionId = 1065;
inline constexpr UINT kExcludedPathUnavailableId = 850;
inline constexpr UINT kFolderAlreadyExcludedId = 851;
inline constexpr UINT kFolderAlreadyIncludedId = 852;
inline constexpr UINT kFolderStateFixedId = 1526;
inline constexpr UINT kExcludeConfirmationId = 822;
inline constexpr UINT kExcludeNoShowId = 853;

// The busy window the user sees while the worker changes the folders: it closes itself once
// the worker has said it is done. The trees subsystem fills the slot with its dialog; an
// empty slot waits without a window.
class ExclusionBusyDialog {
 public:
  virtual ~ExclusionBusyDialog() = default;
  // Called by the worker (any thread) after its last folder.
  virtual void SetDone() = 0;
  // Keeps the interface alive until the worker is done; then the window is gone.
  virtual void RunModal() = 0;
};
std::function<std::unique_ptr<ExclusionBusyDialog>(QWidget* owner)>& ExclusionBusyDialogFactory();

// What the worker thread works on: its own copy of the list, owned by SetFoldersExcluded for
// the length of the command.
struct ExcludeFoldersParams {
  CDirRefTable items;
  bool exclude = false;
  DataManager* hub = nullptr;
  ExclusionBusyDialog* dialog = nullptr;
};

// Excludes the items' folders from the catalog (`exclude` true) or includes them again.
// Every item is checked first; the first that fails shows its message (when `showMessages`)
// and nothing changes. Before an exclusion, while `*informAboutExclusion` is set (null: not
// asked), the user confirms; ticking "do not show again" with OK clears it. 1 when the
// change was carried out, 0 when refused or cancelled.
int SetFoldersExcluded(QWidget* owner, bool exclude, const CDirRefTable& items, DataManager* hub,
                       int* informAboutExclusion, bool showMessages);

// The worker's thread function (the parameters stay the caller's); answers 0.
int ExcludeFoldersWorker(void* params);

// Excludes the folder of one path; one trailing separator of `path` is dropped in place.
void ExcludeFolderByPath(std::string& path, DataManager* hub);

// The paths of the folders a catalog leaves out on this system: those of `candidates` that
// exist and are none of `keep` nor a folder above one of them (compared as canonical paths).
std::vector<std::string> DefaultExcludedFolderPaths(const std::vector<std::string>& candidates,
                                                    const std::vector<std::string>& keep);
// The system's candidates (/proc, /sys, /dev, /run, /boot, /usr, /etc, /var, the private
// temporary folder, the cache folder and the trash) and what must stay catalogued (home,
// desktop, pictures and the hub's catalog folder).
std::vector<std::string> DefaultExclusionCandidates();
std::vector<std::string> FoldersKeptInCatalog(DataManager* hub);

// Appends the items of the default excluded folders; changes nothing in the catalog.
void GetDefaultExcludedFolders(DataManager* hub, CDirRefTable& items);
// Excludes every default folder.
void ExcludeDefaultFolders(DataManager* hub);

// A message box with texts from the string table; answers the button pressed.
int ShowMessageById(QWidget* owner, UINT captionId, UINT textId, UINT type);
