/*
 * Changes whether folders belong to the catalog, either for a list handed to the command or for a
 * default set. The command checks the items, may ask for confirmation, then gives a parameter
 * block to a worker thread and runs a busy dialog until the worker reports its end. Block and
 * dialog belong to SetFoldersExcluded, so it has to wait for the thread before it returns. The
 * default set is worked out from paths alone, looked up in the hub and excluded on the calling
 * thread without questions.
 */
#include "model/excluded_folders.h"

#include <QCoreApplication>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "foundation/controls/tip_dialog.h"
#include "foundation/threads/thread_lib.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "model/virtual_folder.h"
#include "platform/folders.h"
#include "ui/message_box.h"

namespace {

namespace fs = std::filesystem;

constexpr UINT kQuestionIcon = 32514;

// The first reason the item cannot take the state; 0 when it can.
UINT RefusalOf(const DirEntryRefCountPtr& item, bool exclude) {
  if (!item) return kExcludedPathUnavailableId;
  const FolderPtr folder = item->GetFolder();
  if (exclude && item->IsExcluded()) {
    // Folders of kinds whose state is fixed (drives of removable media, folders that are
    // not plain file-system folders) answer false here.
    return folder && !folder->IsFolderValueUnset() ? kFolderStateFixedId : kFolderAlreadyExcludedId;
  }
  if (!exclude && !item->IsExcluded()) return kFolderAlreadyIncludedId;
  // Tested last, so an item already in the wanted state gets that message even when it has no
  // folder object.
  if (!folder) return kExcludedPathUnavailableId;
  return 0;
}

// Asks before an exclusion; false when the user cancelled.
bool ConfirmExclusion(QWidget* owner, int* inform) {
  // A null pointer or a zero means the question is switched off, which counts as consent.
  if (!inform || !*inform) return true;
  foundation::COkCancelNoShowMessageBox box(kExcludeConfirmationId, kExcludeNoShowId,
                                            kExcludedFoldersCaptionId, kQuestionIcon, 0, owner);
  const int answer = box.DoModal();
  if (answer != ui::IDOK) return false;
  // Read only after OK: a cancelled box leaves the flag as it was, even if the tick was set.
  if (box.GetNoShow()) *inform = 0;
  return true;
}

// Resolves links in the part of the path that exists, so the path need not exist as a whole; on an
// error it is only tidied as text. Trailing slashes go because IsSameOrAbove expects the separator
// right after the ancestor; "/" alone stays.
std::string Canonical(const std::string& path) {
  std::error_code ec;
  const fs::path canonical = fs::weakly_canonical(fs::path(path), ec);
  std::string out = ec ? fs::path(path).lexically_normal().string() : canonical.string();
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// `ancestor` is `path` or a folder above it.
bool IsSameOrAbove(const std::string& ancestor, const std::string& path) {
  if (ancestor == path || ancestor == "/") return true;
  // The separator test keeps siblings apart: "/var" is above "/var/lib" (character 4 is '/'), but
  // not above "/variant" (character 4 is 'i').
  return path.size() > ancestor.size() && path.compare(0, ancestor.size(), ancestor) == 0 &&
         path[ancestor.size()] == '/';
}

std::string Env(const char* name) {
  // getenv answers null for an unset variable, and a std::string must not be built from null.
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

// ---- the busy window -----------------------------------------------------------------

namespace {

// Without a window (no user interface installed): waits for the worker.
class WaitingExclusionBusy : public ExclusionBusyDialog {
 public:
  void SetDone() override {
    {
      std::lock_guard lock(lock_);
      done_ = true;
    }
    doneChanged_.notify_all();
  }
  // The window thread's messages keep being handled meanwhile.
  void RunModal() override {
    for (;;) {
      if (QCoreApplication::instance()) QCoreApplication::processEvents();
      // The lock is taken anew each round and is not held while events are handled, so SetDone is
      // not blocked by a slow handler. The predicate is tested before waiting, so a SetDone that
      // came before RunModal is still seen; otherwise events get their turn again after about 10
      // ms.
      std::unique_lock lock(lock_);
      if (doneChanged_.wait_for(lock, std::chrono::milliseconds(10), [this] { return done_; }))
        return;
    }
  }

 private:
  std::mutex lock_;
  std::condition_variable doneChanged_;
  bool done_ = false;
};

}  // namespace

// The slot is a local static, built on first use, so it can be filled during static initialisation
// too. The reference lets callers assign to it.
std::function<std::unique_ptr<ExclusionBusyDialog>(QWidget* owner)>& ExclusionBusyDialogFactory() {
  static std::function<std::unique_ptr<ExclusionBusyDialog>(QWidget*)> factory;
  return factory;
}

// ---- the command -------------------------------------------------------------------

int ShowMessageById(QWidget* owner, UINT captionId, UINT textId, UINT type) {
  return ui::MessageBox(owner, textId, captionId, type);
}

int SetFoldersExcluded(QWidget* owner, bool exclude, const CDirRefTable& items, DataManager* hub,
                       int* informAboutExclusion, bool showMessages) {
  // The first refusal ends the command before any folder has changed. An empty list passes without
  // a question, and the command answers 1.
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (const UINT refusal = RefusalOf(items[i], exclude)) {
      if (showMessages)
        ShowMessageById(owner, kExcludedFoldersCaptionId, refusal, ui::MB_ICONINFORMATION);
      return 0;
    }
    // Asked once per command, with the first folder of an exclusion.
    if (i == 0 && exclude && showMessages && !ConfirmExclusion(owner, informAboutExclusion))
      return 0;
  }
  ExcludeFoldersParams params;
  params.items = items;
  params.exclude = exclude;
  params.hub = hub;
  std::unique_ptr<ExclusionBusyDialog> dialog;
  if (const auto& factory = ExclusionBusyDialogFactory()) dialog = factory(owner);
  if (!dialog) dialog = std::make_unique<WaitingExclusionBusy>();
  params.dialog = dialog.get();
  // The worker gets a pointer to the local block, so everything in it must be filled in by now.
  const DWORD worker = foundation::ThreadLib::CreateThread(&ExcludeFoldersWorker, &params, 1);
  if (!worker) {
    // No thread: the change is still carried out, on this one.
    ExcludeFoldersWorker(&params);
  } else {
    foundation::ThreadLib::SetThreadName(worker, "ExcludeFoldersWorker");
    foundation::ThreadLib::ResumeThread(worker);
  }
  // When the worker ran on this thread, SetDone has already been called here, so a dialog must
  // accept that call before RunModal.
  dialog->RunModal();
  // The dialog can finish while the worker is still inside SetDone. Without this wait, the dialog
  // and params could be destroyed under it.
  if (worker) foundation::ThreadLib::WaitForThreadExit(worker, -1);
  return 1;
}

int ExcludeFoldersWorker(void* data) {
  auto* params = static_cast<ExcludeFoldersParams*>(data);
  for (const DirEntryRefCountPtr& item : params->items) {
    if (!item) continue;
    // A failure is not reported: the other folders still change.
    if (const FolderPtr folder = item->GetFolder())
      folder->SetExcluded(folder, params->hub, params->exclude);
  }
  // Must stay after the loop, since it releases the caller's RunModal.
  if (params->dialog) params->dialog->SetDone();
  return 0;
}

// ---- default folders ----------------------------------------------------------------

void ExcludeFolderByPath(std::string& path, DataManager* hub) {
  if (!path.empty() && (path.back() == '/' || path.back() == '\\') && path.size() > 1)
    path.pop_back();
  if (!hub) return;
  const DirEntryRefCountPtr item = hub->LookupItem(path);
  if (!item) return;
  if (const FolderPtr folder = item->GetFolder()) folder->SetExcluded(folder, hub, true);
}

std::vector<std::string> DefaultExclusionCandidates() {
  std::vector<std::string> out = {"/proc", "/sys", "/dev", "/run", "/boot", "/usr", "/etc", "/var"};
  out.push_back(platform::GetTempPath());
  const std::string home = Env("HOME");
  std::string cache = Env("XDG_CACHE_HOME");
  // XDG_CACHE_HOME wins; without it the cache is ".cache" under HOME, and with neither set no
  // cache folder is listed.
  if (cache.empty() && !home.empty()) cache = home + "/.cache";
  if (!cache.empty()) out.push_back(cache);
  out.push_back(platform::GetUserFolder(platform::UserFolder::kAppData) + "/Trash");
  return out;
}

std::vector<std::string> FoldersKeptInCatalog(DataManager* hub) {
  std::vector<std::string> keep;
  if (const std::string home = Env("HOME"); !home.empty()) keep.push_back(home);
  keep.push_back(platform::GetUserFolder(platform::UserFolder::kDesktop));
  keep.push_back(platform::GetUserFolder(platform::UserFolder::kPictures));
  if (hub) {
    std::string catalog;
    hub->GetCatalogPath(catalog);
    // With a catalog in "/var/lib/x", this entry keeps "/var" out of the default exclusions.
    if (!catalog.empty()) keep.push_back(catalog);
  }
  return keep;
}

std::vector<std::string> DefaultExcludedFolderPaths(const std::vector<std::string>& candidates,
                                                    const std::vector<std::string>& keep) {
  std::vector<std::string> kept;
  // Both sides go through Canonical, or a folder reached through a link would not match its real
  // path.
  for (const std::string& k : keep)
    if (!k.empty()) kept.push_back(Canonical(k));
  std::vector<std::string> out;
  for (const std::string& candidate : candidates) {
    if (candidate.empty()) continue;
    std::error_code ec;
    // The error code form does not throw: a candidate that is missing or cannot be examined is
    // skipped.
    if (!fs::is_directory(candidate, ec)) continue;
    const std::string path = Canonical(candidate);
    bool holdsKept = false;
    // The test runs one way only: a candidate inside a kept folder, such as "/home/u/.cache" under
    // "/home/u", may still be excluded.
    for (const std::string& k : kept) holdsKept = holdsKept || IsSameOrAbove(path, k);
    if (holdsKept) continue;
    bool listed = false;
    // Only equal paths are merged, as when two candidates link to one folder; a folder and its
    // subfolder both stay.
    for (const std::string& o : out) listed = listed || o == path;
    if (!listed) out.push_back(path);
  }
  return out;
}

void GetDefaultExcludedFolders(DataManager* hub, CDirRefTable& items) {
  if (!hub) return;
  // Whether a folder lies inside another is decided from their paths alone: excluding a
  // folder to find out would drop the catalog records below it.
  for (const std::string& path :
       DefaultExcludedFolderPaths(DefaultExclusionCandidates(), FoldersKeptInCatalog(hub)))
    if (DirEntryRefCountPtr item = hub->LookupItem(path)) items.push_back(std::move(item));
}

void ExcludeDefaultFolders(DataManager* hub) {
  CDirRefTable items;
  GetDefaultExcludedFolders(hub, items);
  for (const DirEntryRefCountPtr& item : items) {
    // A copy is needed because ExcludeFolderByPath may shorten the string it is given.
    std::string path = item->GetPath();
    ExcludeFolderByPath(path, hub);
  }
}
