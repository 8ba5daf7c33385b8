/*
 * Asks the user what to do about taken file names and hands the answer back as a number.
 * AskDuplicateName runs the dialog; OnOK stores the choice only once a replacement has been
 * confirmed.
 */
#include "acquire/wizard/acquire_duplicate_dlg.h"

#include "resources/strings.h"
#include "ui/dialog_template.h"
#include "ui/message_box.h"

namespace acquire {
namespace {

CAcquireDuplicateNameDlg* g_showing = nullptr;

ui::DialogTemplate DuplicateTemplate() {
  using namespace ui::tpl;
  using D = CAcquireDuplicateNameDlg;
  return Template(D::kTemplateId, "解決相同的檔案名稱")
      .Row(Label("目的資料夾中已有與接收的檔案同名的檔案。要如何處理?"))
      .Row(Radio(D::kUniqueId, "為接收的檔案指定唯一的名稱(&U)").Group())
      .Row(Radio(D::kSkipId, "略過這些接收的檔案(&S)"))
      .Row(Radio(D::kReplaceId, "以接收的檔案取代現有的檔案(&R)"))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

std::string ReplaceWarning() {
  std::string text = resources::LoadString(CAcquireDuplicateNameDlg::kStringReplaceWarning);
  if (text.empty()) text = "這會永久覆寫目標磁碟機上的檔案。確定要繼續嗎?";
  return text;
}

}  // namespace

CAcquireDuplicateNameDlg::CAcquireDuplicateNameDlg(QWidget* parent)
    : ui::Dialog(DuplicateTemplate(), parent) {}

bool CAcquireDuplicateNameDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // The choice is the radio button's distance from kUniqueId: 3411 is 1, 3412 is 2. The ids must
  // stay consecutive and in the same order as the choice constants.
  CheckRadioButton(kUniqueId, kReplaceId, kUniqueId + UINT(choice_));
  return true;
}

void CAcquireDuplicateNameDlg::OnOK() {
  const UINT checked = GetCheckedRadioButton(kUniqueId, kReplaceId);
  // With no button checked the choice falls back to 0, the first button.
  const int choice = checked >= kUniqueId && checked <= kReplaceId ? int(checked - kUniqueId) : 0;
  if (choice == kReplaceExisting &&
      ui::MessageBox(this, ReplaceWarning(), {}, ui::MB_ICONWARNING | ui::MB_YESNO) != ui::IDYES)
    return;  // the dialog stays open
  choice_ = choice;
  EndDialog(ui::IDOK);
}

CAcquireDuplicateNameDlg* CAcquireDuplicateNameDlg::Showing() {
  return g_showing;
}

int AskDuplicateName(QWidget* parent) {
  CAcquireDuplicateNameDlg dialog(parent);
  // The dialog lives on this stack frame, so the pointer must be put back before returning;
  // restoring the previous one keeps a nested call right.
  CAcquireDuplicateNameDlg* previous = g_showing;
  g_showing = &dialog;
  const int result = dialog.DoModal();
  g_showing = previous;
  return result == ui::IDOK ? dialog.GetChoice() : kAskDuplicate;
}

}  // namespace acquire
