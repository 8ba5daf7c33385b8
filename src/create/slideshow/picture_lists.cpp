#include "create/slideshow/picture_lists.h"

#include <QLayout>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "create/slideshow/kespa_file_list.h"
#include "filelist/file_list_ctrl.h"
#include "frames/browser_dialogs.h"
#include "frames/select_items_request.h"
#include "model/data_manager.h"
#include "plugins/image/file_operations.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace create {

namespace {

constexpr UINT kStringUnsupported = 1468;

}  // namespace

bool IsStillImageItem(const DirEntryRefCountPtr& item) {
  std::string local;
  return item && item->GetLocalPath(local, true, nullptr, 0) && plugins::IsStillImageFile(local);
}

bool HoldsItem(const CDirRefTable& items, const DirEntryRefCountPtr& item) {
  return std::any_of(items.begin(), items.end(), [&item](const DirEntryRefCountPtr& held) {
    return held == item || (held && held->IsSameEntry(item));
  });
}

ui::ControlFactory ListPlaceholder(QSize minimum) {
  return [minimum](QWidget* parent, const ui::ControlTemplate&) {
    auto* placeholder = new QWidget(parent);
    placeholder->setMinimumSize(minimum);
    placeholder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return placeholder;
  };
}

void ReplacePlaceholder(QWidget* placeholder, QWidget* control) {
  if (!placeholder || !control) return;
  QWidget* parent = placeholder->parentWidget();
  if (QLayout* layout = parent ? parent->layout() : nullptr)
    delete layout->replaceWidget(placeholder, control, Qt::FindChildrenRecursively);
  placeholder->hide();
  control->show();
}

std::unique_ptr<CKespaFileList> MakePictureList(IBrowser* browser, QWidget* owner,
                                                QWidget* placeholder, bool reorder) {
  auto list = std::make_unique<CKespaFileList>(
      browser, owner, placeholder ? placeholder->geometry() : QRect(), reorder);
  if (CFileListCtrl* control = list->GetList(); control && placeholder) {
    control->setMinimumSize(placeholder->minimumSize());
    ReplacePlaceholder(placeholder, control);
  }
  return list;
}

bool ChooseMorePictures(QWidget* owner, IBrowser* browser, DataManager* hub,
                        const SelectItemsRequest& request, const CDirRefTable& held,
                        const std::string& caption, CDirRefTable& added) {
  BrowserDialogs* dialogs = BrowserDialogsSlot();
  if (!dialogs || !hub) return false;
  std::vector<std::string> paths;
  if (dialogs->RunSelectItemsDialog(owner, browser, request, paths) != 1) return false;
  bool refused = false;
  for (const std::string& path : paths) {
    const DirEntryRefCountPtr item = hub->LookupItem(path);
    if (!IsStillImageItem(item)) {
      refused = true;
      continue;
    }
    if (!HoldsItem(held, item) && !HoldsItem(added, item)) added.push_back(item);
  }
  if (refused) ui::MessageBox(owner, resources::LoadString(kStringUnsupported), caption, ui::MB_OK);
  return true;
}

}  // namespace create
