#pragma once
// The host callbacks command- and pane-extension plug-ins call while a command runs or a pane
// lives: image and page information, decoding, catalog properties, encoders and item
// selection. The command host remembers the window a command runs for (one command runs at
// a time); pane callbacks get their window handed back from the pane's start record and only
// accept windows whose pane host is alive.
#include "plugins/plugin_abi.h"

class IBrowser;

namespace app {

// The tables handed to the plug-ins, in the order of their records.
const CXP_HostCallbacksS& CommandHostCallbacks();
const PXP_HostCallbacksS& PaneHostCallbacks();

// Makes `host` the window of the command running in this scope (the previous one returns
// afterwards).
class ScopedCommandHost {
 public:
  explicit ScopedCommandHost(IBrowser* host);
  ~ScopedCommandHost();
  ScopedCommandHost(const ScopedCommandHost&) = delete;
  ScopedCommandHost& operator=(const ScopedCommandHost&) = delete;

 private:
  IBrowser* previous_;
};
IBrowser* CurrentCommandHost();

// Windows with a live pane host: the pane callbacks refuse any other host pointer.
void RegisterPaneHost(IBrowser* host);
void UnregisterPaneHost(IBrowser* host);

}  // namespace app
