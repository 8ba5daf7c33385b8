// The viewer as the host of the panes, dialogs and tools that work on a window's items through
// IBrowser: every selection is the current item, changed items are told to the viewer's own
// observers, and what only a browser can do (show a scope, watch folders, scan) is dropped.
#include "model/db_notification_handlers.h"
#include "panes/folder_exclusion.h"
#include "panes/status_bar.h"
#include "viewer/viewer_frame.h"

namespace {

void PostItems(Viewer& viewer, int code, const CDirRefTable& items) {
  BrowserItemsEvent event;
  event.code = code;
  event.items = items;
  viewer.NotifyObservers(&event);
}

}  // namespace

void Viewer::BrowseFolders(const CDirRefTable& /*folders*/, int /*flag*/) {
  // The folders are not used: the viewer goes back to its browser with the item on show, as
  // File > Browse does, asking first about unsaved edits. Edit mode keeps the viewer as it is.
  OnFileBrowser();
}

void Viewer::ItemsChanged(const CDirRefTable& items) {
  PostItems(*this, kBrowserEventItemsChanged, items);
}

void Viewer::ItemAttributesChanged(const CDirRefTable& items) {
  PostItems(*this, kBrowserEventItemsChanged, items);
}

void Viewer::SetStatusText(const std::string& text) {
  if (statusBar_) statusBar_->SetPaneText(0, text);
}

void Viewer::GetSelection(int /*source*/, CDirRefTable& items, bool /*selectedOnly*/) {
  items.clear();
  if (DirEntryRefCountPtr current = GetCurrentItem()) items.push_back(std::move(current));
}

void Viewer::GetSelectionCount(int /*source*/, int& count) {
  // An empty viewer selects nothing: a command counting on a selection stays disabled.
  count = GetCurrentItem() ? 1 : 0;
}

bool Viewer::SetFoldersExcluded(QWidget* owner, bool exclude, const CDirRefTable& items,
                                int showMessages) {
  return panes::SetWindowFoldersExcluded(owner ? owner : this, exclude, items, GetDataManager(),
                                         GetOptions(), showMessages != 0);
}

bool Viewer::SetFolderExcluded(QWidget* owner, bool exclude, DirEntryRefCountPtr item, int flag) {
  CDirRefTable items;
  items.push_back(std::move(item));
  return SetFoldersExcluded(owner, exclude, items, flag);
}

void Viewer::SetNotificationHandlers(CDBNotificationHandlers* handlers) {
  // The catalog layer hands its handlers over when it opens for this window; the viewer leaves
  // them when it goes.
  parts_.handlers = handlers;
}

void Viewer::CategoriesChanged() {
  BrowserEvent event;
  event.code = kBrowserEventCategoriesChanged;
  NotifyObservers(&event);
}
