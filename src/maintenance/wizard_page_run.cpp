#include "maintenance/wizard_page_run.h"

#include "batch/dialog_pump.h"
#include "ui/controls/slider.h"
#include "ui/dialog.h"
#include "ui/property_sheet.h"

namespace maintenance {

void WizardPageRun::RunOnce(const std::function<int()>& run) {
  if (ran_) return;
  ran_ = true;
  running_ = true;
  const int done = run();
  running_ = false;
  ui::PropertySheet* sheet = page_.GetSheet();
  if (!sheet) return;
  if (done) {
    sheet->SetWizardButtons(ui::PSWIZB_NEXT);
    sheet->PressButton(ui::PSBTN_NEXT);
  } else {
    sheet->PressButton(ui::PSBTN_CANCEL);
  }
}

bool WizardPageRun::QueryCancel() {
  // The run is on the stack below: it hears of the cancel at its next step and ends the
  // sheet itself.
  if (running_) {
    cancelled_ = true;
    return false;
  }
  return true;
}

bool WizardPageRun::SetPos(UINT bar, int position) {
  if (auto* control = dynamic_cast<ui::ProgressCtrl*>(page_.GetDlgItem(bar)))
    control->SetPos(position);
  Pump();
  return !cancelled_;
}

void WizardPageRun::EnableCancel(bool enable) {
  if (ui::PropertySheet* sheet = page_.GetSheet()) sheet->EnableButton(ui::IDCANCEL, enable);
  Pump();
}

void WizardPageRun::Pump() {
  batch::PumpDialogMessages(&page_);
}

}  // namespace maintenance
