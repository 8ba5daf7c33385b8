#include "trees/dialogs/browser_dialog_stand_ins.h"

#include "model/data_manager.h"
#include "model/file_operation_request.h"
#include "ui/common_dialogs.h"
#include "ui/dialog.h"

namespace {

constexpr UINT kBasketDeleteTemplateId = 10082;
constexpr UINT kDeleteFromDiskId = 10085;

ui::DialogTemplate BasketDeleteTemplate() {
  using namespace ui::tpl;
  return Template(kBasketDeleteTemplateId, "選圖櫃刪除")
      .Row(Label(kBasketDeleteQuestion))
      .Row(Check(kDeleteFromDiskId, kBasketDeleteFromDiskText))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

class PlainBasketDeleteDialog : public ui::Dialog {
 public:
  PlainBasketDeleteDialog(QWidget* owner, bool fromDisk)
      : ui::Dialog(BasketDeleteTemplate(), owner), fromDisk_(fromDisk) {}
  bool OnInitDialog() override {
    ui::Dialog::OnInitDialog();
    CheckDlgButton(kDeleteFromDiskId, fromDisk_ ? 1 : 0);
    return true;
  }
  void OnOK() override {
    fromDisk_ = IsDlgButtonChecked(kDeleteFromDiskId) != 0;
    ui::Dialog::OnOK();
  }
  bool FromDisk() const { return fromDisk_; }

 private:
  bool fromDisk_;
};

}  // namespace

int RunPlainMoveCopyDialog(QWidget* owner, FileOperationRequest& request, DataManager* hub) {
  if (!hub) return ui::IDCANCEL;
  const bool move = request.operation == FileOperationKind::Move;
  std::string chosen;
  if (!ui::BrowseForFolder(owner, move ? kMoveToFolderTitle : kCopyToFolderTitle, {}, chosen))
    return ui::IDCANCEL;
  FolderPtr folder = hub->GetFolder(chosen, nullptr, nullptr);
  if (!folder) return ui::IDCANCEL;
  request.targetFolder = folder;
  return ui::IDOK;
}

int RunPlainImageBasketDeleteDialog(QWidget* owner, bool& deleteFromDisk) {
  PlainBasketDeleteDialog dialog(owner, deleteFromDisk);
  const int answer = dialog.DoModal();
  if (answer == ui::IDOK) deleteFromDisk = dialog.FromDisk();
  return answer == ui::IDOK ? ui::IDOK : ui::IDCANCEL;
}
