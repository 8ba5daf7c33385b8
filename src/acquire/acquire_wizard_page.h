#pragma once
// A page of the acquire wizards (the acquire wizard with its scanner and sync pages, the phone
// import) on the batch wizards' page base: its help from the program's help file at the
// wizard's topic, its wizard buttons, and the title of a welcome or completion page in bold
// Verdana of 12 points.
#include "batch/wizard_pages.h"

namespace acquire {

class CAcquireWizardPage : public batch::CWizardPage {
 public:
  CAcquireWizardPage(ui::DialogTemplate t, UINT helpContext);

 protected:
  void SetButtons(DWORD flags);
  void MakeTitleFont(UINT id);
};

}  // namespace acquire
