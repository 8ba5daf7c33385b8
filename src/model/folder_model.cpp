#include "model/folder_model.h"

#include "model/excluded_folders.h"
#include "model/folder_factory.h"
#include "model/thumbnail_cache.h"

namespace {

// The model as the program runs it: the folder cache of the process, one hub per window.
class ProgramFolderModel final : public FolderModel {
 public:
  void InitFolderModel() override { FolderFactory::Init(); }
  void ExitFolderModel() override { FolderFactory::Exit(); }
  // The desktop and the documents folder are found by path when an item asks for them.
  void InitShellRoots() override {}
  void ExitShellRoots() override {}
  // The hub's catalog client keeps no log of its own.
  std::unique_ptr<DataManager> NewDataManager(const std::string& catalogFolder,
                                              const std::string& /*clientLogPath*/) override {
    return std::make_unique<DataManager>(catalogFolder);
  }
  std::unique_ptr<CDBNotificationHandlers> NewNotificationHandlers() override {
    return std::make_unique<CDBNotificationHandlers>();
  }
  void MarkDefaultExcludedFolders(DataManager& hub) override { ExcludeDefaultFolders(&hub); }
  void LoadFolderRootCache(DataManager& hub) override { FolderFactory::LoadCatalogIds(&hub); }
  void ForgetFolderRootCache() override { FolderFactory::ForgetCatalogIds(); }
  void UpdateThumbnailCacheCapacity(DataManager& hub) override {
    if (CThumbnailCache* cache = hub.GetThumbnailCache()) cache->UpdateCapacity(false);
  }
};

}  // namespace

void RegisterFolderModel() {
  platform::ProcessState& state = platform::ProcessState::Current();
  FolderModelSlot() = &state.Get<ProgramFolderModel>();
}
