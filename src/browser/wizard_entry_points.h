#pragma once
// The entry points through which the browser starts the wizards of other subsystems: the
// acquire wizard (a device arrived), the disc-creation wizard and the colour-management
// dialog the print dialog asks for. Those subsystems are not built yet: each entry point is
// a stand-in that records its arguments and answers what the next call is set to answer,
// so the browser's side of each conversation runs and can be checked.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/wintypes.h"

class IBrowser;
class QWidget;

namespace wizards {

inline constexpr int kWizardFinish = 12325;  // a wizard's answer on Finish

// ---- acquire wizard (CAcquireWizard: browser, device record, kind)
struct AcquireWizardCall {
  IBrowser* browser = nullptr;
  int kind = 0;
  std::string device;  // the device record's description
};
struct AcquireWizardResult {
  int result = 0;                    // kWizardFinish on Finish
  bool browseToDestination = false;  // the acquire option to browse afterwards
  std::string destination;           // the folder the pictures went to
  std::vector<std::int32_t> transferredIds;
};
AcquireWizardResult RunAcquireWizard(IBrowser* browser, int kind, const std::string& device);

// ---- disc-creation wizard (CBurnWizardSheet: title, window, item)
struct BurnWizardCall {
  std::string title;
  IBrowser* browser = nullptr;
  std::string itemPath;
};
void RunBurnWizard(const std::string& title, IBrowser* browser, const std::string& itemPath);

// ---- the colour-management options dialog (OK answers true)
struct ColorDialogCall {
  QWidget* parent = nullptr;
};
bool RunColorDialog(QWidget* parent);

// What the stand-ins were called with, and what their next calls answer: the state owner's
// (the application object, a test's fixture), so that one owner's calls never reach the next.
struct WizardLog {
  std::vector<AcquireWizardCall> acquire;
  std::vector<BurnWizardCall> burn;
  std::vector<ColorDialogCall> color;
  AcquireWizardResult nextAcquireResult;
  bool nextColorDialogOk = false;
  // Set while a stand-in "runs": the browser's guards are checked from inside it.
  void (*whileRunning)() = nullptr;
};
WizardLog& RecordedWizardCalls();
void ResetRecordedWizardCalls();

}  // namespace wizards
