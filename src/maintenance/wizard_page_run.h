#pragma once
// The one run of a maintenance wizard's progress page (backup, restore): the engine runs on
// the user-interface thread, below the page, and lets the window's events through at each
// step. A cancel while it runs is noted for its next step instead of closing the sheet; once
// it is over, the sheet goes on to the next page or, when the run failed or was cancelled,
// closes.
#include <functional>

#include "platform/wintypes.h"

namespace ui {
class PropertyPage;
}  // namespace ui

namespace maintenance {

class WizardPageRun {
 public:
  explicit WizardPageRun(ui::PropertyPage& page) : page_(page) {}

  // Runs `run` the first time only; its answer, non-zero for done, picks Next or Cancel.
  void RunOnce(const std::function<int()>& run);
  // The sheet's question on Cancel: refused (and noted) while the run is on the stack.
  bool QueryCancel();
  bool IsRunning() const { return running_; }
  bool WasCancelled() const { return cancelled_; }

  // The progress bar `bar` at `position`, then the events through; false once cancelled.
  bool SetPos(UINT bar, int position);
  // The sheet's Cancel button on or off, then the events through.
  void EnableCancel(bool enable);
  // The window's events through.
  void Pump();

 private:
  ui::PropertyPage& page_;
  bool running_ = false;
  bool ran_ = false;
  bool cancelled_ = false;
};

}  // namespace maintenance
