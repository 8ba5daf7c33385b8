/*
 * Translates a notification into a BrowserScopeEvent on the stack and passes it to the tree,
 * answering 0 when there is no tree, no event or no translation.
 */
#include "browser/folder_tree_relay.h"

#include "browser/viewfilter/history_item.h"
#include "frames/browser.h"
#include "frames/folder_model_events.h"
#include "model/folder_tree.h"

int FolderTreeScopeRelay::OnNotify(foundation::Observable* source,
                                   foundation::ObserverEvent* event) {
  if (!tree_ || !event) return 0;
  BrowserScopeEvent scope;
  scope.code = event->code;
  switch (event->code) {
    case kBrowserEventFolderScope: {
      // The event code alone vouches for the record's type, so each cast must match its case.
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
      if (!ToFolderModelEvent(*event, scope)) return 0;
      break;
  }
  // The record ends with this call.
  return tree_->OnNotify(source, &scope);
}
