#pragma once
// Running a command of a command-extension plug-in on the selected items, and starting a
// pane of a pane-extension plug-in: the records the plug-ins receive, filled as the browser's
// command and pane hosts do, which pass their callback tables in.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "plugins/plugin.h"

namespace plugins {

inline constexpr uint32_t kCommandInvocationMagic = 2047;
inline constexpr uint32_t kPaneStartMagic = 4095;
inline constexpr unsigned kStringCommandFailed = 978;  // "外掛程式命令失敗"

// One selected item as the command sees it.
struct CommandItem {
  uint32_t properties = 0;  // the host's property bits of the item
  std::string path;
  uint32_t value = 0;
};

using CommandCallbacks = CXP_HostCallbacksS;
using PaneCallbacks = PXP_HostCallbacksS;

// Runs command `command` (its index in the plug-in's command list) on the items, with
// `parent` (a QWidget*) as the owner of anything the plug-in shows. The plug-in is loaded
// for the call and unloaded afterwards unless another call still uses it. A failure other
// than -11 (the plug-in cannot run, nothing shown) is shown in a box captioned string 978,
// owned by `owner` (the handle of the window that is `parent`).
// True with `resultBits` holding bits 0 and 1 of the plug-in's result when it succeeded.
bool InvokePlugInCommand(CX_PlugIn* plugIn, uint32_t command, const std::vector<CommandItem>& items,
                         void* parent, const CommandCallbacks& callbacks, uint32_t* resultBits,
                         HWND owner = nullptr);

// Fills the start record and starts pane `pane` of the plug-in as a child of `parent`; the
// pane window (a QWidget*) the plug-in made, or null when it cannot be loaded or failed.
// `host` is handed back by the plug-in to the callbacks that need the browser. Fitting the
// window to its parent is the caller's (plugins/view/pane_host.h does it).
void* StartPlugInPaneWindow(PX_PlugIn* plugIn, uint32_t pane, void* parent, uint32_t identifier,
                            const PaneCallbacks& callbacks, void* host = nullptr);

}  // namespace plugins
