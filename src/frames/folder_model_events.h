#pragma once
// The window's folder events in the folder model's own record: the model lies below the
// window contracts and reads its events as BrowserScopeEvent, while windows post the records
// of frames/browser.h.
#include "frames/browser.h"
#include "model/folder_tree.h"

// Items added, folders removed, items or their attributes changed, as the model reads them;
// false for any other event (the scope events are the window's own to translate).
inline bool ToFolderModelEvent(const foundation::ObserverEvent& event, BrowserScopeEvent& out) {
  out.code = event.code;
  switch (event.code) {
    case kBrowserEventItemsAdded: {
      const auto& added = static_cast<const BrowserItemsAddedEvent&>(event);
      out.item = added.folder;
      out.items = added.items;
      out.value = added.select;
      return true;
    }
    case kBrowserEventFoldersRemoved:
      out.paths = static_cast<const BrowserPathsEvent&>(event).paths;
      return true;
    case kBrowserEventItemsChanged:
    case kBrowserEventItemAttributesChanged:
      out.items = static_cast<const BrowserItemsEvent&>(event).items;
      return true;
    default:
      return false;
  }
}
