#pragma once
// The item and folder model's process-wide side as the application sees it: set-up and
// tear-down of its shared state, the per-window data hubs it builds, the catalog's
// notification handlers, and the catalog steps done when a window first opens the catalog.
// The program fills the slot at start-up; an application without it opens no window.
#include <memory>
#include <string>

#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "platform/process_state.h"

class FolderModel {
 public:
  virtual ~FolderModel() = default;
  // The model's process-wide state (locks, the desktop folder, the folder caches).
  virtual void InitFolderModel() = 0;
  virtual void ExitFolderModel() = 0;
  // The folders items start from (the desktop, the documents folder).
  virtual void InitShellRoots() = 0;
  virtual void ExitShellRoots() = 0;
  // One window's data hub on a catalog folder, the catalog client writing its log to
  // `clientLogPath`.
  virtual std::unique_ptr<DataManager> NewDataManager(const std::string& catalogFolder,
                                                      const std::string& clientLogPath) = 0;
  virtual std::unique_ptr<CDBNotificationHandlers> NewNotificationHandlers() = 0;
  // A catalog created now: the folders a new catalog leaves out are marked excluded.
  virtual void MarkDefaultExcludedFolders(DataManager& hub) = 0;
  // Reloads the map from lower-cased folder path to folder-root id from the catalog.
  virtual void LoadFolderRootCache(DataManager& hub) = 0;
  // The catalog closed: the map is emptied and the cached folders forget their catalog IDs,
  // so that the next catalog opened in this process files nothing under this one's.
  virtual void ForgetFolderRootCache() = 0;
  // Sizes the hub's thumbnail cache for one more window.
  virtual void UpdateThumbnailCacheCapacity(DataManager& hub) = 0;
};

// The model's slot in the state owner (the application object, a test's fixture): filled at
// its start-up (RegisterFolderModel), null until then and again once the owner is gone.
inline FolderModel*& FolderModelSlot() {
  return platform::ProcessState::Current().Slot<FolderModel>();
}

// Fills the slot with the model of this folder, owned by the current state owner.
void RegisterFolderModel();
