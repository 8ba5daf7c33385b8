#include "trees/dialogs/image_basket_delete_dialog.h"

namespace {

ui::DialogTemplate BasketDeleteTemplate() {
  using namespace ui::tpl;
  return Template(CImageBasketDeleteDialog::kTemplateId, "選圖櫃刪除")
      .Row(Label("您想怎麼做?"))
      .Row(Radio(CImageBasketDeleteDialog::kRemoveFromBasketId, "從選圖櫃移除選取的檔案(&R)")
               .Group())
      .Row(Radio(CImageBasketDeleteDialog::kDeletePermanentlyId, "永久移除選取的檔案(&P)"))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

}  // namespace

CImageBasketDeleteDialog::CImageBasketDeleteDialog(bool* deleteFromDisk, QWidget* parent)
    : ui::Dialog(BasketDeleteTemplate(), parent), deleteFromDisk_(deleteFromDisk) {}

bool CImageBasketDeleteDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  const bool fromDisk = deleteFromDisk_ && *deleteFromDisk_;
  CheckDlgButton(kDeletePermanentlyId, fromDisk ? 1 : 0);
  CheckDlgButton(kRemoveFromBasketId, fromDisk ? 0 : 1);
  return true;
}

void CImageBasketDeleteDialog::OnOK() {
  if (deleteFromDisk_) *deleteFromDisk_ = IsDlgButtonChecked(kDeletePermanentlyId) != 0;
  EndDialog(ui::IDOK);
}
