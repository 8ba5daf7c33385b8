#include "share/dialogs/set_password_dialog.h"

#include "share/dialogs/server_option_rules.h"
#include "ui/controls/edit.h"
#include "ui/data_exchange.h"
#include "ui/message_box.h"

namespace share {
namespace {

ui::DialogTemplate SetPasswordTemplate() {
  using namespace ui::tpl;
  using D = COptionsPhotoServerWebserverSetpassDlg;
  return Template(D::kTemplateId, "設定密碼")
      .Row(Label("新密碼:"), Edit(D::kPasswordEdit, ui::ES_PASSWORD).Chars(16).Stretch())
      .Row(Label("確認密碼:"), Edit(D::kConfirmEdit, ui::ES_PASSWORD).Chars(16).Stretch())
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

}  // namespace

COptionsPhotoServerWebserverSetpassDlg::COptionsPhotoServerWebserverSetpassDlg(QWidget* parent)
    : ui::Dialog(SetPasswordTemplate(), parent) {}

bool COptionsPhotoServerWebserverSetpassDlg::OnInitDialog() {
  typed_ = confirmation_ = password;
  return ui::Dialog::OnInitDialog();
}

void COptionsPhotoServerWebserverSetpassDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.Text(kPasswordEdit, typed_, kSetPasswordMaxChars);
  dx.Text(kConfirmEdit, confirmation_, kSetPasswordMaxChars);
}

void COptionsPhotoServerWebserverSetpassDlg::OnOK() {
  if (!UpdateData(true)) return;
  switch (CheckSetPassword(typed_, confirmation_)) {
    case SetPasswordCheck::kMismatch:
      ui::MessageBox(this, kPasswordsMismatchMessage, {}, ui::MB_OK);
      return;
    case SetPasswordCheck::kNotAlphanumeric:
      ui::MessageBox(this, kPasswordCharsMessage, {}, ui::MB_OK);
      return;
    case SetPasswordCheck::kAccepted:
      break;
  }
  password = typed_;
  EndDialog(ui::IDOK);
}

}  // namespace share
