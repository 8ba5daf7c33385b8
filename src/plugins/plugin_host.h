#pragma once
// The program's plug-ins: one settings store and one manager, owned by whoever runs the
// program (main today, the application object later) and taken down by it in named stages
// before main returns, so that no plug-in library is released during static destruction.
// The windows the manager may show (fault questions, registration progress) are handed in by
// the owner; this layer never creates one itself.
#include <memory>

#include "plugins/fault_prompts.h"
#include "plugins/plugin_manager.h"

namespace plugins {

// The user-interface side the manager talks to; either may be null (quiet starts, tests).
struct PlugInWindows {
  FaultPrompts* prompts = nullptr;
  RegistrationProgress* progress = nullptr;
};

class PlugInHost {
 public:
  PlugInHost(std::unique_ptr<SettingsStore> store, PlugInWindows windows = {});
  // Runs whichever shut-down stages the owner has not run yet.
  ~PlugInHost();
  PlugInHost(const PlugInHost&) = delete;
  PlugInHost& operator=(const PlugInHost&) = delete;

  // Start-up stage: settings, folders and host information; from here on every Image finds
  // its decoders through this manager.
  void Initialize(const InitRecord& record);
  // One registration phase: the kinds of `mask` (-1 every kind, kDecoder alone for a quick
  // start, 0x3B the rest later), the standard codec file kept loaded, the progress window
  // closed. The number of plug-in objects registered.
  int RegisterPlugIns(int mask, void* progressOwner = nullptr);

  // Shut-down stage 1: no window is shown any more; the progress window closes and fault
  // reactions still queued for the user-interface thread are dropped.
  void CloseWindows();
  // Shut-down stage 2: images no longer find decoders here and every plug-in library is
  // released (each kind's Free entry runs first).
  void ReleasePlugIns();

  PlugInManager& manager() { return *manager_; }
  SettingsStore& store() { return *store_; }

 private:
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<PlugInManager> manager_;
  bool registered_ = false;  // Images use this manager
  bool windowsClosed_ = false;
  bool released_ = false;
};

}  // namespace plugins
