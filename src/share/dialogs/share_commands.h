#pragma once
// The entries the browser's and the category tree's share commands call: whether a folder or
// a category is shared, sharing through the share wizard, the removal of a share (the home
// page leaves a share that goes), a share's properties and the shares dialog.
#include <cstdint>
#include <string>

#include "model/dir_entry.h"
#include "platform/wintypes.h"

class CCategory;
class DataManager;
class QWidget;

namespace share {

class PhotoServerSettings;

inline constexpr UINT kStringOnlyLocalDisks = 10378;

// The item's folder carries a share.
bool IsFolderShared(const DirEntryRefCountPtr& item);
// The share wizard for the item's folder; a folder that is no ordinary folder on disk gets a
// message instead, a shared one nothing. True when the wizard finished.
bool ShareFolderItemWithWizard(DataManager& hub, const DirEntryRefCountPtr& item, QWidget* parent);
// The share wizard for the category (marked shared after Finish).
bool ShareCategoryWithWizard(DataManager& hub, CCategory* category, QWidget* parent);
// The properties dialog of the folder's (the category's) share; true when it was stored.
bool EditFolderShareProperties(DataManager& hub, const std::string& folderPath, QWidget* parent);
bool EditCategoryShareProperties(DataManager& hub, CCategory* category, QWidget* parent);
// The shares dialog over `settings` (loaded when null; the result copied back); true on OK.
bool ShowShareSettingsDialog(DataManager& hub, PhotoServerSettings* settings, QWidget* parent);
// The block list over `settings` (loaded when null; the result copied back): stored and
// saved on OK, and a restart of a running server offered when the list changed.
bool ShowIPRestrictionsDialog(PhotoServerSettings* settings, QWidget* parent);
// The server configuration over `settings` (the same way): stored and saved on OK, and a
// restart offered (a stopped server is offered a start).
bool ShowWebServerOptionsDialog(PhotoServerSettings* settings, QWidget* parent);

// True when the category is shared; the category caches the answer of its first question.
bool IsCategoryShared(DataManager& hub, CCategory* category);
// Removes the share of the folder at `folderPath`; false when it had none or the catalog
// refused. Nothing happens without an installed server.
bool UnshareFolderPath(DataManager& hub, const std::string& folderPath);
// Removes the category's share and marks the category not shared.
bool UnshareCategory(DataManager& hub, CCategory* category);
// A home page that redirects to `shareId` falls back to the welcome text (saved at once).
void ForgetHomePageShare(std::int64_t shareId);

}  // namespace share
