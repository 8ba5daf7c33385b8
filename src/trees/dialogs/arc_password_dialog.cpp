#include "trees/dialogs/arc_password_dialog.h"

#include <QLineEdit>
#include <algorithm>

#include "frames/archive_password_dialog.h"
#include "ui/controls/edit.h"

namespace {

ui::DialogTemplate PasswordTemplate() {
  using namespace ui::tpl;
  return Template(CArcPasswordDlg::kTemplateId, "壓縮檔密碼")
      .Row(Label("輸入密碼為:"),
           Label("", CArcPasswordDlg::kPromptId).Style(ui::SS_PATHELLIPSIS).Stretch())
      .Row(Edit(CArcPasswordDlg::kPasswordId, ui::ES_PASSWORD).Chars(32).Stretch())
      .Buttons({ui::IDOK, ui::IDCANCEL})
      .MinWidth(40);
}

}  // namespace

void WipeText(std::string& text) {
  std::fill(text.begin(), text.end(), '\0');
  text.clear();
}

CArcPasswordDlg::CArcPasswordDlg(QWidget* owner) : ui::Dialog(PasswordTemplate(), owner) {}

CArcPasswordDlg::~CArcPasswordDlg() {
  WipeText(password_);
}

const ui::MessageMap& CArcPasswordDlg::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CArcPasswordDlg>(ui::Dialog::BaseMap())
          .Notify(kPasswordId, ui::EN_CHANGE, &CArcPasswordDlg::OnPasswordChanged);
  return map;
}

int CArcPasswordDlg::DoModal() {
  return ui::Dialog::DoModal() == ui::IDOK ? ui::IDOK : 0;
}

bool CArcPasswordDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  SetDlgItemText(kPromptId, prompt_);
  OnPasswordChanged();
  GotoDlgCtrl(GetDlgItem(kPasswordId));
  return false;  // the focus is set
}

void CArcPasswordDlg::OnPasswordChanged() {
  EnableDlgItem(ui::IDOK, !GetDlgItemText(kPasswordId).empty());
}

void CArcPasswordDlg::WipeEdit() {
  if (auto* edit = GetDlgItem<ui::Edit>(kPasswordId))
    if (QLineEdit* line = edit->lineEdit()) line->clear();
}

void CArcPasswordDlg::OnOK() {
  // Enter reaches here even while OK is greyed.
  std::string text = GetDlgItemText(kPasswordId);
  if (text.empty()) return;
  WipeText(password_);
  password_ = std::move(text);
  WipeEdit();
  EndDialog(ui::IDOK);
}

void CArcPasswordDlg::OnCancel() {
  WipeText(password_);
  WipeEdit();
  EndDialog(0);
}

void CArcPasswordDlg::GetPassword(std::string& out) {
  WipeText(out);
  out = password_;
  WipeText(password_);
}

void RegisterArchivePasswordDialog() {
  ArchivePasswordDialogSlot() = [](QWidget* owner, const std::string& shown,
                                   std::string& password) {
    CArcPasswordDlg dialog(owner);
    dialog.SetPrompt(shown);
    const bool given = dialog.DoModal() == ui::IDOK;
    dialog.GetPassword(password);
    return given && !password.empty();
  };
}
