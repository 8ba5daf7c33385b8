/*
 * Asks whether to back up now and whether to keep reminding, and reports the two answers
 * separately. The backup answer stays in the dialog and is read through Choice after it closes,
 * while the modal result carries the reminder tick.
 */
#include "maintenance/commands/backup_reminder_dialog.h"

#include "resources/strings.h"

namespace maintenance {

namespace {

ui::DialogTemplate ReminderTemplate() {
  using namespace ui::tpl;
  using D = CBackupReminderDlg;
  return Template(D::kTemplateId, "資料庫備份提醒")
      .Row(Label({}, D::kText))
      .Row(Radio(D::kYesRadio, "是，啟動備份精靈(&Y)").Group())
      .Row(Radio(D::kNoRadio, "否，稍後再備份(&N)"))
      .Row(Check(D::kDoNotRemind, "不要再提醒我(&D)"))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

}  // namespace

CBackupReminderDlg::CBackupReminderDlg(QWidget* parent, DWORD interval)
    : ui::Dialog(ReminderTemplate(), parent), interval_(interval) {}

const ui::MessageMap& CBackupReminderDlg::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CBackupReminderDlg>(ui::Dialog::BaseMap())
                              .Command(kYesRadio, &CBackupReminderDlg::OnYes)
                              .Command(kNoRadio, &CBackupReminderDlg::OnNo)
                              .Command(kDoNotRemind, &CBackupReminderDlg::OnDoNotRemind);
  return map;
}

// The table is indexed by the stored interval, 0 to 6, in the order IsBackupDueAt uses. A value of
// 7 or more gives an empty name instead of reading past the end.
std::string CBackupReminderDlg::IntervalName(DWORD interval) {
  static constexpr UINT kNames[] = {6245, 6247, 6249, 6251, 6252, 6254, 6256};
  return interval < std::size(kNames) ? resources::LoadString(kNames[interval]) : std::string();
}

bool CBackupReminderDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  std::string text = resources::LoadString(kText);
  // Only the first placeholder is replaced; a text without one is shown as loaded.
  if (const auto at = text.find("%s"); at != std::string::npos)
    text.replace(at, 2, IntervalName(interval_));
  SetDlgItemText(kText, text);
  CheckRadioButton(kYesRadio, kNoRadio, kYesRadio);
  // Matches the radio checked above, so pressing OK at once means yes.
  choice_ = 1;
  doNotRemind_ = false;
  CheckDlgButton(kDoNotRemind, 0);
  return true;
}

void CBackupReminderDlg::OnYes() {
  choice_ = 1;
  CheckRadioButton(kYesRadio, kNoRadio, kYesRadio);
}

void CBackupReminderDlg::OnNo() {
  choice_ = 0;
  CheckRadioButton(kYesRadio, kNoRadio, kNoRadio);
}

void CBackupReminderDlg::OnDoNotRemind() {
  doNotRemind_ = IsDlgButtonChecked(kDoNotRemind) != 0;
}

// The result is 1 for a ticked box, not for OK as such: OK without the tick ends with 0, just as
// Cancel does.
void CBackupReminderDlg::OnOK() {
  EndDialog(doNotRemind_ ? 1 : 0);
}

// Cancel counts as "later" and drops the tick, so closing the dialog this way never stops the
// reminders.
void CBackupReminderDlg::OnCancel() {
  choice_ = 0;
  EndDialog(0);
}

}  // namespace maintenance
