#pragma once
// The question a run asks once when a received file's name is taken at the destination:
// give the received files unique names, skip them, or replace the existing files (asked to
// be sure first, since the old files are gone for good).
#include "acquire/wizard/acquire_naming.h"
#include "ui/dialog.h"

namespace acquire {

class CAcquireDuplicateNameDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 166;
  static constexpr UINT kUniqueId = 3410;
  static constexpr UINT kSkipId = 3411;
  static constexpr UINT kReplaceId = 3412;
  static constexpr UINT kStringReplaceWarning = 680;

  explicit CAcquireDuplicateNameDlg(QWidget* parent);
  bool OnInitDialog() override;
  void OnOK() override;

  int GetChoice() const { return choice_; }

  // The dialog showing now (tests answer it); null when none.
  static CAcquireDuplicateNameDlg* Showing();

 private:
  int choice_ = kUniqueName;
};

// Asks modally; the choice, or kAskDuplicate when the dialog was cancelled.
int AskDuplicateName(QWidget* parent);

}  // namespace acquire
