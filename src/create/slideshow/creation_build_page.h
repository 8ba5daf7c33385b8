#pragma once
// The last page of the slide-show and PDF wizards: the build starts a moment after the page
// shows (so that it is drawn first) and runs on the user-interface thread with the sheet's
// buttons off and Cancel hidden; then the page tells how it ended and offers Back and Finish.
// Each wizard's page says how it builds and what else it shows before and after.
#include "create/slideshow/glimmerbox_wizard.h"

namespace create {

class CCreationBuildPage : public CGlimmerboxPropertyPage {
 public:
  static constexpr UINT kMessage = 3395, kStatus = 3396;
  static constexpr UINT kTimerStart = 567, kTimerSucceeded = 568, kTimerFailed = 569;
  // The string ids of the message and status lines: while building (no status: 0), after a
  // build that succeeded, and after one that failed.
  struct Texts {
    UINT building, buildingStatus, built, builtStatus, failed, failedStatus;
  };

  CCreationBuildPage(ui::DialogTemplate t, const Texts& texts);
  static const ui::MessageMap& BuildPageMap();
  const ui::MessageMap& GetMessageMap() const override { return BuildPageMap(); }

  bool OnSetActive() override;
  bool OnKillActive() override;

  // 0 building, 1 succeeded, 2 failed.
  int GetState() const { return state_; }

 protected:
  // The build; true when it wrote its output (a failure has shown its own message).
  virtual bool RunBuild() = 0;
  // The page as the build starts, and after one that succeeded.
  virtual void ShowBuilding() {}
  virtual void ShowBuilt() {}

 private:
  void OnTimer(UINT id);
  void ShowEnd(int state, UINT message, UINT status);

  Texts texts_;
  int state_ = 0;
};

}  // namespace create
