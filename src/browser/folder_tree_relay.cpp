#include "browser/folder_tree_relay.h"

#include "browser/viewfilter/history_item.h"
#include "frames/browser.h"
#include "model/folder_tree.h"

int FolderTreeScopeRelay::OnNotify(foundation::Observable* source,
                                   foundation::ObserverEvent* event) {
  if (!tree_ || !event) return 0;
  BrowserScopeEvent scope;
  scope.code = event->code;
  switch (event->code) {
    case kBrowserEventItemsAdded: {
      const auto* e = static_cast<const BrowserItemsAddedEvent*>(event);
      scope.item = e->folder;
      scope.items = e->items;
      scope.value = e->select;
      break;
    }
    case kBrowserEventFoldersRemoved:
      scope.paths = static_cast<const BrowserPathsEvent*>(event)->paths;
      break;
    case kBrowserEventItemsChanged:
    case kBrowserEventItemAttributesChanged:
      scope.items = static_cast<const BrowserItemsEvent*>(event)->items;
      break;
    case kBrowserEventFolderScope: {
      const auto* e = static_cast<const BrowserFolderScopeEvent*>(event);
      scope.items = e->folders;
      scope.value = e->value;
      break;
    }
    case kBrowserEventSelectiveScope: {
      const auto* e = static_cast<const BrowserSelectiveScopeEvent*>(event);
      if (e->scope) scope.items = e->scope->folders;
      scope.value = e->value;
      break;
    }
    default:
      return 0;
  }
  return tree_->OnNotify(source, &scope);
}
