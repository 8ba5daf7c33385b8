#include "plugins/plugin_host.h"

#include "plugins/process_manager.h"

namespace plugins {

PlugInHost::PlugInHost(std::unique_ptr<SettingsStore> store, PlugInWindows windows)
    : store_(std::move(store)),
      manager_(std::make_unique<PlugInManager>(store_.get(), windows.prompts)) {
  manager_->SetRegistrationProgress(windows.progress);
}

PlugInHost::~PlugInHost() {
  CloseWindows();
  ReleasePlugIns();
}

void PlugInHost::Initialize(const InitRecord& record) {
  manager_->Initialize(record);
  if (!registered_ && !released_) {
    SetProcessPlugInManager(manager_.get());
    registered_ = true;
  }
}

int PlugInHost::RegisterPlugIns(int mask, void* progressOwner) {
  manager_->SetProgressParent(progressOwner);
  const int registered = manager_->RegisterPlugIns(mask);
  manager_->LoadPlugInsByFileName(kStandardCodecFile);
  manager_->CloseProgressDialog();
  return registered;
}

void PlugInHost::CloseWindows() {
  if (windowsClosed_) return;
  windowsClosed_ = true;
  manager_->StopUserInterface();
}

void PlugInHost::ReleasePlugIns() {
  if (released_) return;
  CloseWindows();
  released_ = true;
  // Images stop finding decoders before the decoders go.
  if (registered_ && GetProcessPlugInManager() == manager_.get()) SetProcessPlugInManager(nullptr);
  registered_ = false;
  manager_->ReleasePlugIns();
}

}  // namespace plugins
