#pragma once
// The backup reminder (dialog 6014): more than the interval has passed since the last backup;
// back up now or later, and whether to be reminded again.
#include <string>

#include "ui/dialog.h"

namespace maintenance {

class CBackupReminderDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 6014;
  static constexpr UINT kText = 6301, kYesRadio = 6298, kNoRadio = 6299, kDoNotRemind = 6300;
  // `interval` the "BackupTimeInterval" value (0 one week ... 6 one year).
  CBackupReminderDlg(QWidget* parent, DWORD interval);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  // 1 when the user chose to back up now (set by the radios, cleared by Cancel).
  int Choice() const { return choice_; }
  // The name of an interval, empty for values without one.
  static std::string IntervalName(DWORD interval);

 private:
  void OnYes();
  void OnNo();
  void OnDoNotRemind();
  DWORD interval_;
  int choice_ = 0;
  bool doNotRemind_ = false;
};

}  // namespace maintenance
