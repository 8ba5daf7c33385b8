#include "share/dialogs/sharing_slot.h"

#include "frames/browser.h"
#include "frames/photo_sharing.h"
#include "model/category_manager.h"
#include "model/category_tree.h"
#include "model/data_manager.h"
#include "share/dialogs/share_commands.h"
#include "share/dialogs/share_links.h"
#include "share/dialogs/web_page_dialog.h"
#include "ui/frame/frame_wnd.h"

namespace share {
namespace {

// The category of the hub's category tree (the one whose cached share states the share
// commands keep); null when there is none with that id.
CCategory* FindCategory(DataManager& hub, std::int64_t categoryId) {
  CCategoryManager* manager = hub.GetCategoryManager();
  CCategoryTree* tree = manager ? manager->BuildCategoryTree() : nullptr;
  CCategoryTreeNode* node = tree ? tree->FindNode(tree->GetRootNode(), categoryId, true) : nullptr;
  return node ? CCategoryTreeNode::GetCategory(node) : nullptr;
}

std::string FolderPath(const DirEntryRefCountPtr& item) {
  const FolderPtr folder = item ? item->GetFolder() : FolderPtr();
  return folder ? folder->GetPath() : std::string();
}

QWidget* Window(IBrowser* owner) {
  return owner ? owner->GetFrameWnd() : nullptr;
}

class PhotoSharingLink final : public PhotoSharing {
 public:
  bool IsFolderShared(const DirEntryRefCountPtr& item) override {
    return share::IsFolderShared(item);
  }
  bool IsCategoryShared(DataManager& hub, std::int64_t categoryId) override {
    return share::IsCategoryShared(hub, FindCategory(hub, categoryId));
  }
  void ShareFolderWizard(DataManager& hub, const DirEntryRefCountPtr& item,
                         IBrowser* owner) override {
    ShareFolderItemWithWizard(hub, item, Window(owner));
  }
  void ShareCategoryWizard(DataManager& hub, std::int64_t categoryId, IBrowser* owner) override {
    ShareCategoryWithWizard(hub, FindCategory(hub, categoryId), Window(owner));
  }
  void UnshareFolder(DataManager& hub, const DirEntryRefCountPtr& item) override {
    if (const std::string path = FolderPath(item); !path.empty()) UnshareFolderPath(hub, path);
  }
  void UnshareCategory(DataManager& hub, std::int64_t categoryId) override {
    share::UnshareCategory(hub, FindCategory(hub, categoryId));
  }
  void ShowFolderShareProperties(DataManager& hub, const DirEntryRefCountPtr& item,
                                 IBrowser* owner) override {
    if (const std::string path = FolderPath(item); !path.empty())
      EditFolderShareProperties(hub, path, Window(owner));
  }
  void ShowCategoryShareProperties(DataManager& hub, std::int64_t categoryId) override {
    EditCategoryShareProperties(hub, FindCategory(hub, categoryId), nullptr);
  }
  void TellFriendAboutFolder(DataManager& hub, const DirEntryRefCountPtr& item) override {
    if (const std::string path = FolderPath(item); !path.empty()) EmailFolderShareLink(hub, path);
  }
  void TellFriendAboutCategory(DataManager& hub, std::int64_t categoryId) override {
    EmailCategoryShareLink(hub, categoryId);
  }
  void ShowShareSettingsDialog(DataManager& hub, QWidget* owner) override {
    share::ShowShareSettingsDialog(hub, nullptr, owner);
  }
  void ShowWebSettingsDialog(DataManager& hub, QWidget* owner) override {
    ShowWebPageSettingsDialog(&hub, nullptr, owner);
  }
  bool OffersWebSettings() const override { return true; }
  void ShowWebServerOptionsDialog(QWidget* owner) override {
    share::ShowWebServerOptionsDialog(nullptr, owner);
  }
  void OpenFolderWebPage(DataManager& hub, const DirEntryRefCountPtr& item) override {
    if (const std::string path = FolderPath(item); !path.empty())
      OpenFolderShareWebPage(hub, path, nullptr);
  }
  void OpenCategoryWebPage(DataManager& hub, std::int64_t categoryId) override {
    OpenCategoryShareWebPage(hub, categoryId, nullptr);
  }
};

}  // namespace

void RegisterPhotoSharing() {
  static PhotoSharingLink link;
  PhotoSharingSlot() = &link;
}

}  // namespace share
