/*
 * Runs a build as a chain of timers: activation resets the page and sets the first timer, its
 * handler calls RunBuild, and the result chooses the second timer, whose handler shows the end.
 * The state goes from 0 to 1 or 2, and coming back to the page starts again from 0 with a new
 * build.
 */
#include "create/slideshow/creation_build_page.h"

#include "resources/strings.h"

namespace create {

CCreationBuildPage::CCreationBuildPage(ui::DialogTemplate t, const Texts& texts)
    : CGlimmerboxPropertyPage(std::move(t)), texts_(texts) {}

const ui::MessageMap& CCreationBuildPage::BuildPageMap() {
  static const auto map =
      ui::MessageMap::For<CCreationBuildPage>(PageMap()).Timer(&CCreationBuildPage::OnTimer);
  return map;
}

bool CCreationBuildPage::OnSetActive() {
  CGlimmerboxPropertyPage::OnSetActive();
  state_ = 0;
  if (ui::PropertySheet* sheet = GetSheet()) {
    sheet->SetWizardButtons(ui::PSWIZB_DISABLEDFINISH);
    sheet->ShowButton(ui::IDCANCEL, false);
  }
  SetDlgItemText(kMessage, resources::LoadString(texts_.building));
  // A status id of 0 empties the line, so the text of an earlier build does not stay.
  SetDlgItemText(kStatus, texts_.buildingStatus ? resources::LoadString(texts_.buildingStatus)
                                                : std::string());
  ShowBuilding();
  SetTimer(kTimerStart, 100);
  return true;
}

bool CCreationBuildPage::OnKillActive() {
  // Whichever timer is pending must not fire once the page is left.
  for (const UINT id : {kTimerStart, kTimerSucceeded, kTimerFailed}) KillTimer(id);
  if (ui::PropertySheet* sheet = GetSheet()) sheet->ShowButton(ui::IDCANCEL, true);
  return CGlimmerboxPropertyPage::OnKillActive();
}

void CCreationBuildPage::ShowEnd(int state, UINT message, UINT status) {
  state_ = state;
  if (ui::PropertySheet* sheet = GetSheet())
    sheet->SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_FINISH);
  SetDlgItemText(kMessage, resources::LoadString(message));
  SetDlgItemText(kStatus, resources::LoadString(status));
}

void CCreationBuildPage::OnTimer(UINT id) {
  switch (id) {
    case kTimerStart:
      // Stopped before the build, so that a tick arriving while RunBuild pumps messages cannot
      // start a second build inside the first.
      KillTimer(kTimerStart);
      SetTimer(RunBuild() ? kTimerSucceeded : kTimerFailed, 100);
      break;
    case kTimerSucceeded:
      KillTimer(kTimerSucceeded);
      ShowEnd(1, texts_.built, texts_.builtStatus);
      ShowBuilt();
      break;
    case kTimerFailed:
      KillTimer(kTimerFailed);
      ShowEnd(2, texts_.failed, texts_.failedStatus);
      break;
    default:
      break;
  }
}

}  // namespace create
