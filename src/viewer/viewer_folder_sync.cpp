// The viewer's side of following a folder: starting it from the command line or from the
// folder dialog, and taking the listings the watcher sends. Merging a listing into the item
// list is UpdateFromFolderSync (viewer_items.cpp).
#include <filesystem>
#include <memory>
#include <string>

#include "app/settings/options.h"
#include "app/settings/viewer_options.h"
#include "ui/cmd_ui.h"
#include "viewer/folder_sync.h"
#include "viewer/viewer_frame.h"

namespace {

namespace fs = std::filesystem;

// A folder path as typed or picked, without trailing separators, for comparing two of them.
std::string FolderKey(const std::string& path) {
  std::string key = fs::path(path).lexically_normal().string();
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

}  // namespace

LRESULT Viewer::OnSetItemsMessage(WPARAM, LPARAM payload) {
  const std::unique_ptr<viewer::FolderSyncListing> listing(
      reinterpret_cast<viewer::FolderSyncListing*>(payload));
  // A listing of a watcher stopped since (or replaced) says nothing about the list now.
  if (!listing || listing->generation != folderSync_.Generation()) return 0;
  UpdateFromFolderSync(listing->items.get());
  return 0;
}

bool Viewer::StartFolderSync(const std::string& folder) {
  viewer::FolderSync& sync = folderSync_;
  sync.target = GetSafeHwnd();
  sync.message = WM_VIEWER_SET_ITEMS;
  sync.registryRoot = RootKey();
  const viewer::ItemSettings s = ReadItemSettings();
  sync.showNew = s.syncShowNewImmediately;
  sync.ignoreOpen = s.syncIgnoreOpen;
  sync.sortByName = s.syncSort;
  sync.path = folder;
  return sync.Start(parts_.dataManager);
}

void Viewer::OnSyncToFolder() {
  viewer::FolderSync& sync = folderSync_;
  if (sync.IsRunning()) {
    sync.Stop();
    return;
  }
  const viewer::ItemSettings s = ReadItemSettings();
  std::string startFolder;
  if (const DirEntryRefCountPtr item = GetCurrentItem())
    startFolder = fs::path(item->GetPath()).parent_path().string();
  sync.target = GetSafeHwnd();
  sync.message = WM_VIEWER_SET_ITEMS;
  sync.registryRoot = RootKey();
  sync.showNew = s.syncShowNewImmediately;
  sync.ignoreOpen = s.syncIgnoreOpen;
  sync.sortByName = s.syncSort;
  sync.path = startFolder;

  // The dialog is modal: the auto advance waits for it, and resumes only after OK.
  const bool wasRunning = IsSlideShowRunning();
  if (wasRunning) StopSlideShow();
  if (!sync.ShowDialog()) return;
  if (parts_.options) {
    auto handle = parts_.options->GetViewerOptions();
    auto access = handle.Access();
    access->syncShowNewImmed = sync.showNew ? 1 : 0;
    access->syncIgnoreOpen = sync.ignoreOpen ? 1 : 0;
    access->syncSort = sync.sortByName ? 1 : 0;
  }
  // Another folder replaces the list; the current image's own folder keeps it and merges.
  if (FolderKey(sync.path) != FolderKey(startFolder)) ClearItems();
  sync.Start(parts_.dataManager);
  if (wasRunning && !IsSlideShowRunning()) StartSlideShow();
}

void Viewer::OnUpdateSyncToFolder(ui::CmdUI& cmd) {
  cmd.SetCheck(folderSync_.IsRunning() ? 1 : 0);
}
