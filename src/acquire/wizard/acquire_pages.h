#pragma once
// The acquire wizard's welcome and completion pages, and the dialog that lists the files a
// run could not acquire.
#include <string>

#include "acquire/wizard/acquire_wizard.h"
#include "ui/dialog.h"

namespace acquire {

class CAcquireWelcome : public CAcquirePage {
 public:
  static constexpr UINT kTitleId = 3037;
  static constexpr UINT kSkipId = 3392;  // skip this page next time

  explicit CAcquireWelcome(CAcquireWizard& wizard);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
};

class CAcquireFinish : public CAcquirePage {
 public:
  static constexpr UINT kTitleId = 3118;
  static constexpr UINT kBrowseId = 3126;  // browse the new pictures

  explicit CAcquireFinish(CAcquireWizard& wizard);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnWizardFinish() override;
  LRESULT OnWizardBack() override { return -1; }
};

// The files a run did not acquire, one per line.
class CAquireErrorDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 174;
  static constexpr UINT kFilesId = 3442;

  CAquireErrorDlg(const std::string& files, QWidget* parent);
  bool OnInitDialog() override;

  // The dialog showing now (tests close it); null when none.
  static CAquireErrorDlg* Showing();

 private:
  std::string files_;
};

// Shows the files (one per line) in the dialog, modally; its result.
int ShowAcquireErrors(const std::string& files, QWidget* parent);

}  // namespace acquire
