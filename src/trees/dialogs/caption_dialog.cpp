#include "trees/dialogs/caption_dialog.h"

#include <QPlainTextEdit>

#include "frames/help_file.h"
#include "ui/controls/edit.h"
#include "ui/help.h"

namespace {

ui::DialogTemplate CaptionTemplate() {
  using namespace ui::tpl;
  return Template(CSetCaptionDlg::kTemplateId, "編輯標題")
      .Row(Label("標題給(&C):"), Label("", CSetCaptionDlg::kTargetId).Stretch())
      .Row(
          Edit(CSetCaptionDlg::kCaptionId, ui::ES_MULTILINE | ui::ES_WANTRETURN).Chars(48).Lines(5))
      .Row(Check(CSetCaptionDlg::kApplyToAllId, "全部套用(&A)"))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

// The pop-up help topics of the two controls that have one, ended by two zeros.
const std::vector<DWORD>& HelpTopics() {
  static const std::vector<DWORD> topics = {
      CSetCaptionDlg::kCaptionId, 61, CSetCaptionDlg::kApplyToAllId, 62, 0, 0};
  return topics;
}

}  // namespace

CSetCaptionDlg::CSetCaptionDlg(QWidget* parent) : ui::Dialog(CaptionTemplate(), parent) {}

const ui::MessageMap& CSetCaptionDlg::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CSetCaptionDlg>(ui::Dialog::BaseMap())
                              .Message(ui::WM_HELP, &CSetCaptionDlg::OnHelp);
  return map;
}

bool CSetCaptionDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  auto* edit = GetDlgItem<ui::Edit>(kCaptionId);
  edit->SetWindowText(caption_);
  edit->SetSel(0, -1);
  if (QPlainTextEdit* text = edit->textEdit()) text->ensureCursorVisible();
  SetDlgItemText(kTargetId, target_);
  CheckDlgButton(kApplyToAllId, 0);
  ShowDlgItem(kApplyToAllId, offerApplyToAll_);
  GotoDlgCtrl(edit);
  return false;  // the focus is set
}

void CSetCaptionDlg::OnOK() {
  caption_ = GetDlgItemText(kCaptionId);
  applyToAll_ = offerApplyToAll_ && IsDlgButtonChecked(kApplyToAllId) != 0;
  EndDialog(ui::IDOK);
}

LRESULT CSetCaptionDlg::OnHelp(WPARAM, LPARAM info) {
  const auto* help = reinterpret_cast<const ui::HELPINFO*>(info);
  if (help && help->item)
    ui::ShowControlHelp(help->item, app::kHelpFileName, ui::HH_TP_HELP_WM_HELP, HelpTopics(), this);
  return 1;
}
