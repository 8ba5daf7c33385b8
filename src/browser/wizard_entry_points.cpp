/*
 * Logs each request for the acquire wizard, burn wizard or colour dialog in a record held by the
 * current process state, and answers with results preset there. The call is logged before the
 * optional whileRunning callback runs, so the callback already finds it.
 */
#include "browser/wizard_entry_points.h"

#include "platform/process_state.h"

namespace wizards {

WizardLog& RecordedWizardCalls() {
  return platform::ProcessState::Current().Get<WizardLog>();
}

void ResetRecordedWizardCalls() {
  RecordedWizardCalls() = WizardLog{};
}

AcquireWizardResult RunAcquireWizard(IBrowser* browser, int kind, const std::string& device) {
  WizardLog& log = RecordedWizardCalls();
  log.acquire.push_back({browser, kind, device});
  if (log.whileRunning) log.whileRunning();
  // Read after the callback, which can therefore still change the answer.
  return log.nextAcquireResult;
}

void RunBurnWizard(const std::string& title, IBrowser* browser, const std::string& itemPath) {
  WizardLog& log = RecordedWizardCalls();
  log.burn.push_back({title, browser, itemPath});
  if (log.whileRunning) log.whileRunning();
}

bool RunColorDialog(QWidget* parent) {
  WizardLog& log = RecordedWizardCalls();
  log.color.push_back({parent});
  if (log.whileRunning) log.whileRunning();
  return log.nextColorDialogOk;
}

}  // namespace wizards
