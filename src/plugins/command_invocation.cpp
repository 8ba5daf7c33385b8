/*
 * Runs plug-in commands and starts plug-in panes by packing the caller's arguments into the
 * plug-in's own structures. A command is bracketed by AddUse and DropUse, which share a count per
 * plug-in, so overlapping commands do not unload the library under each other. Starting a pane
 * loads the plug-in but takes no part in that count.
 */
#include "plugins/command_invocation.h"

#include <map>
#include <mutex>

#include "foundation/util/message_box.h"
#include "plugins/plugin_strings.h"
#include "plugins/result_texts.h"

namespace plugins {
namespace {

// Running commands per plug-in: the library stays loaded while any of them runs.
std::mutex g_usesMutex;
std::map<CX_PlugIn*, int> g_uses;

// Loading and counting happen under one lock, so a DropUse on another thread cannot unload the
// library between the two.
bool AddUse(CX_PlugIn* plugIn) {
  std::lock_guard lock(g_usesMutex);
  if (plugIn->Load() != 0) return false;
  ++g_uses[plugIn];
  return true;
}

void DropUse(CX_PlugIn* plugIn) {
  std::lock_guard lock(g_usesMutex);
  auto it = g_uses.find(plugIn);
  // Two overlapping commands count 2: the first drop leaves 1 and returns here, the second reaches
  // 0 and unloads.
  if (it == g_uses.end() || --it->second > 0) return;
  g_uses.erase(it);
  plugIn->Unload();
}

}  // namespace

bool InvokePlugInCommand(CX_PlugIn* plugIn, uint32_t command, const std::vector<CommandItem>& items,
                         void* parent, const CommandCallbacks& callbacks, uint32_t* resultBits,
                         HWND owner) {
  if (resultBits) *resultBits = 0;
  if (!plugIn) return false;
  // The records borrow each path's characters from items, which must stay unchanged until
  // InvokeCommand returns.
  std::vector<CXP_ItemS> records(items.size());
  for (size_t i = 0; i < items.size(); ++i)
    records[i] = CXP_ItemS{items[i].properties, items[i].path.c_str(), items[i].value, 0, 0};
  CXP_InvocationS invocation{};
  invocation.magic = kCommandInvocationMagic;
  invocation.command = command;
  invocation.itemCount = uint32_t(records.size());
  invocation.items = records.empty() ? nullptr : records.data();
  invocation.parent = parent;
  invocation.callbacks = callbacks;

  if (!AddUse(plugIn)) return false;
  uint32_t result = 0;
  // g_usesMutex is not held here, so a long command does not block others from starting.
  const int rc = plugIn->InvokeCommand(&invocation, &result);
  DropUse(plugIn);
  if (rc == 0) {
    // Only the two lowest bits reach the caller: 6 becomes 2.
    if (resultBits) *resultBits = result & 3;
    return true;
  }
  // A disabled command fails silently; other codes are shown to the user before false is returned.
  if (rc != CXP_ERR_DISABLED) {
    std::string text;
    GetCommandErrorText(plugIn, rc, text);
    foundation::ShowMessageBox(owner, text, PlugInString(kStringCommandFailed),
                               foundation::MB_OK | foundation::MB_ICONWARNING);
  }
  return false;
}

void* StartPlugInPaneWindow(PX_PlugIn* plugIn, uint32_t pane, void* parent, uint32_t identifier,
                            const PaneCallbacks& callbacks, void* host) {
  if (!plugIn || plugIn->Load() != 0) return nullptr;
  PXP_StartS start{};
  start.magic = kPaneStartMagic;
  start.pane = pane;
  start.parent = parent;
  start.identifier = identifier;
  start.callbacks = callbacks;
  start.host = host;
  if (plugIn->StartPane(&start) != 0) return nullptr;
  // Zero-initialised above, so this is null when the plug-in reports success without setting a
  // window.
  return start.paneWindow;
}

}  // namespace plugins
