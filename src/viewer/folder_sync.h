#pragma once
// FolderSync: the folder a viewer follows, the dialog in which the user picks it with three
// options, and the watcher thread that lists the folder's images whenever it changes.
//
// The watcher never waits for the viewer: each listing goes to the window as a queued message
// whose payload (FolderSyncListing) the window takes over. Stop raises an eventfd and joins
// the thread; since the thread never blocks on the window's thread, the join cannot stall,
// and a listing still queued when Stop returns carries an older generation than the record,
// so the window drops it. A burst of changes (a camera writing many files) gives one listing
// at once and then at most one per kCoalesceMs, the last one taken after the last change.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "model/item_fwd.h"
#include "platform/messages.h"
#include "platform/wintypes.h"

class DataManager;
class QWidget;

// WM_USER+1: lParam a heap viewer::FolderSyncListing that the window takes over.
inline constexpr UINT WM_VIEWER_SET_ITEMS = 0x0400 + 1;
// The viewer's command that follows a folder (checked while it does).
inline constexpr UINT VIEWER_TOOLS_SYNCTOFOLDER = 2283;

namespace viewer {

// ---- the dialog (template 173)
inline constexpr UINT IDD_SYNC_FOLDER = 173;
inline constexpr UINT IDC_SYNC_FOLDER = 3451;       // the folder, with its history
inline constexpr UINT IDC_SYNC_BROWSE = 3191;       // the folder picker
inline constexpr UINT IDC_SYNC_SHOW_NEW = 3452;     // show new images at once
inline constexpr UINT IDC_SYNC_IGNORE_OPEN = 3454;  // skip files still being written
inline constexpr UINT IDC_SYNC_SORT = 3467;         // sort by name
inline constexpr UINT kSyncFolderHelpTopic = 11400;
inline constexpr UINT kStringInvalidPathName = 646;
inline constexpr UINT kStringErrorCaption = 647;
inline constexpr UINT kStringChooseSyncFolder = 648;
// The history of the folder box under the application's root, most recent first.
inline constexpr const char* kSyncHistoryValue = "HistSyncFolders";
inline constexpr int kSyncHistoryBytes = 1024;

// Changes that come within this many milliseconds of a listing wait for the next one.
inline constexpr int kCoalesceMs = 250;

// What one listing message carries: the folder's images, and the generation of the watcher
// run that made it.
struct FolderSyncListing {
  std::shared_ptr<const CDirRefTable> items;
  std::uint64_t generation = 0;
};

class FolderSync {
 public:
  FolderSync();
  // Stops the watcher.
  ~FolderSync();
  FolderSync(const FolderSync&) = delete;
  FolderSync& operator=(const FolderSync&) = delete;

  // ---- filled by the caller before ShowDialog and Start
  HWND target = nullptr;  // the viewer: parent of the dialog and receiver of the listings
  UINT message = WM_VIEWER_SET_ITEMS;
  std::string path;          // the synchronised folder
  std::string registryRoot;  // where the dialog keeps its history
  bool showNew = true;
  bool ignoreOpen = true;
  bool sortByName = false;
  // The hub the listings are made in; given to Start.
  DataManager* dataManager = nullptr;

  // Runs the dialog modally over the target window; true when it ended with OK, the path and
  // the three options then holding the user's choice. Call it on the window's thread.
  bool ShowDialog();

  // Stops a running watcher, delivers one listing of the folder at once (the target's
  // handler runs before Start returns) and starts a new watcher; a folder that cannot be
  // watched gets that one listing only. Call it on the window's thread. Answers true.
  bool Start(DataManager* hub);
  // Ends the watcher, if any, and waits for its thread; no listing it made is accepted
  // afterwards. Answers true.
  bool Stop();
  // Whether a watcher thread runs (started and not stopped).
  bool IsRunning() const { return watcher_.joinable(); }
  // The generation a listing must carry to be current.
  std::uint64_t Generation() const { return generation_; }

  // The images of `folder` listed in `hub` (nothing without one): the folder's entries that
  // are images, in the listing's order. A set `quit` flag cuts the listing short.
  static std::shared_ptr<CDirRefTable> Scan(DataManager* hub, const std::string& folder,
                                            const std::atomic<bool>* quit);

 private:
  struct Run;
  static void Watch(const std::shared_ptr<Run>& run);
  static void Deliver(const Run& run, std::shared_ptr<CDirRefTable> items);

  std::thread watcher_;
  std::shared_ptr<Run> run_;  // what the running watcher reads; shared with it
  std::uint64_t generation_ = 0;
};

}  // namespace viewer
