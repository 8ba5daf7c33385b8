#pragma once
// Sharing folders and categories through the photo web server, as the browser reaches it:
// the server's state and control, the share wizards and properties, the settings dialogs,
// the tell-a-friend message and the shared folder's web page. The sharing subsystem fills
// the slot at start-up; while it is empty the share commands are greyed and say why.
#include <cstdint>

#include "model/dir_entry.h"

class DataManager;
class IBrowser;
class QWidget;

// GetPhotoServerState's answers.
enum PhotoServerState {
  kPhotoServerStarting = 0,
  kPhotoServerRunning = 1,
  kPhotoServerStopped = 2,
  kPhotoServerStopping = 3,
  kPhotoServerNotInstalled = 4,
  kPhotoServerUnknown = 5,
};

class PhotoSharing {
 public:
  virtual ~PhotoSharing() = default;
  virtual int GetPhotoServerState() = 0;
  virtual void StartPhotoServer() = 0;  // with a progress dialog
  virtual void StopPhotoServer() = 0;
  // The item's folder carries a share definition.
  virtual bool IsFolderShared(const DirEntryRefCountPtr& item) = 0;
  virtual bool IsCategoryShared(std::int64_t categoryId) = 0;
  // Refuses items not on a local disk.
  virtual void ShareFolderWizard(DataManager& hub, const DirEntryRefCountPtr& item,
                                 IBrowser* owner) = 0;
  virtual void ShareCategoryWizard(std::int64_t categoryId, IBrowser* owner) = 0;
  virtual void UnshareFolder(DataManager& hub, const DirEntryRefCountPtr& item) = 0;
  virtual void UnshareCategory(std::int64_t categoryId) = 0;
  virtual void ShowFolderShareProperties(const DirEntryRefCountPtr& item, IBrowser* owner) = 0;
  virtual void ShowCategoryShareProperties(std::int64_t categoryId) = 0;
  virtual void TellFriendAboutFolder(const DirEntryRefCountPtr& item) = 0;
  virtual void TellFriendAboutCategory(std::int64_t categoryId) = 0;
  // The server's settings dialogs, modal, for the server as a whole (no share's record).
  virtual void ShowShareSettingsDialog(DataManager& hub, QWidget* owner) = 0;
  virtual void ShowWebSettingsDialog(DataManager& hub, QWidget* owner) = 0;
  // Opens the shared folder's web page in the user's browser.
  virtual void OpenFolderWebPage(DataManager& hub, const DirEntryRefCountPtr& item) = 0;
};

inline PhotoSharing*& PhotoSharingSlot() {
  static PhotoSharing* sharing = nullptr;
  return sharing;
}
