/*
 * Keeps the program's plug-in manager in a function-local static and runs a registration phase on
 * it, in a fixed order from initialising to closing the progress window.
 */
#include "plugins/view/plugin_startup.h"

#include "plugins/view/fault_dialogs.h"

namespace plugins {
namespace {

struct ProgramPlugIns {
  RegistrySettingsStore store;
  WindowFaultPrompts prompts;
  RegistrationProgressWindow progress;
  // Declared after the store and prompts it points to, so it is destroyed before them.
  PlugInManager manager{&store, &prompts};
  ProgramPlugIns() { manager.SetRegistrationProgress(&progress); }
  ~ProgramPlugIns() {
    manager.Shutdown();
    manager.SetRegistrationProgress(nullptr);
  }
};

}  // namespace

PlugInManager& ThePlugInManager() {
  static ProgramPlugIns plugIns;
  return plugIns.manager;
}

int StartPlugIns(const InitRecord& record, int mask, void* progressOwner) {
  PlugInManager& manager = ThePlugInManager();
  manager.Initialize(record);
  manager.SetProgressParent(progressOwner);
  const int registered = manager.RegisterPlugIns(mask);
  manager.LoadPlugInsByFileName(kStandardCodecFile);
  manager.CloseProgressDialog();
  return registered;
}

}  // namespace plugins
