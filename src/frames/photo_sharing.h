#pragma once
// Sharing folders and categories through the photo web server, as the browser reaches it:
// the share wizards and properties, the settings dialogs, the tell-a-friend message and the
// shared folder's web page (the server's own state and control are photo_server.h's). The
// sharing subsystem fills the slot at start-up; while it is empty the share commands are
// greyed and say why.
#include <cstdint>

#include "frames/photo_server.h"
#include "model/dir_entry.h"

class DataManager;
class IBrowser;
class QWidget;

// The share command's text while the selection is not shared, and the string it shows while
// it is (the browser's and the category tree's menus both change it).
inline constexpr const char* kPhotoSharingShareText = "分享選取項目(&R)";
inline constexpr unsigned kPhotoSharingUnshareString = 10112;

class PhotoSharing {
 public:
  virtual ~PhotoSharing() = default;
  // The item's folder carries a share definition.
  virtual bool IsFolderShared(const DirEntryRefCountPtr& item) = 0;
  virtual bool IsCategoryShared(DataManager& hub, std::int64_t categoryId) = 0;
  // Refuses items not on a local disk.
  virtual void ShareFolderWizard(DataManager& hub, const DirEntryRefCountPtr& item,
                                 IBrowser* owner) = 0;
  virtual void ShareCategoryWizard(DataManager& hub, std::int64_t categoryId, IBrowser* owner) = 0;
  virtual void UnshareFolder(DataManager& hub, const DirEntryRefCountPtr& item) = 0;
  virtual void UnshareCategory(DataManager& hub, std::int64_t categoryId) = 0;
  virtual void ShowFolderShareProperties(DataManager& hub, const DirEntryRefCountPtr& item,
                                         IBrowser* owner) = 0;
  virtual void ShowCategoryShareProperties(DataManager& hub, std::int64_t categoryId) = 0;
  virtual void TellFriendAboutFolder(DataManager& hub, const DirEntryRefCountPtr& item) = 0;
  virtual void TellFriendAboutCategory(DataManager& hub, std::int64_t categoryId) = 0;
  // The server's settings dialogs, modal, for the server as a whole (no share's record).
  virtual void ShowShareSettingsDialog(DataManager& hub, QWidget* owner) = 0;
  virtual void ShowWebSettingsDialog(DataManager& hub, QWidget* owner) = 0;
  // Whether the web page settings dialog is there (it comes with the server's options).
  virtual bool OffersWebSettings() const = 0;
  // The server's configuration (address, port, time-out, log, run options), modal.
  virtual void ShowWebServerOptionsDialog(QWidget* owner) = 0;
  // Opens the shared folder's (category's) web page in the user's browser.
  virtual void OpenFolderWebPage(DataManager& hub, const DirEntryRefCountPtr& item) = 0;
  virtual void OpenCategoryWebPage(DataManager& hub, std::int64_t categoryId) = 0;
};

inline PhotoSharing*& PhotoSharingSlot() {
  static PhotoSharing* sharing = nullptr;
  return sharing;
}
