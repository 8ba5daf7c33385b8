#pragma once
// The sheet every batch wizard is shown in, and the showing of it.
#include <functional>
#include <initializer_list>

#include "ui/property_sheet.h"

namespace batch {

// A batch wizard: header 4000, watermark 4001, no "?" caption button, modal to its owner.
class CWizardSheet : public ui::PropertySheet {
 public:
  CWizardSheet(UINT captionId, QWidget* parent);
  bool HideContextHelp = true;
};

// Shows `sheet` with `pages` until it closes; meanwhile `running` names it (tests find the
// running sheet there). `closed` runs once the sheet has closed, while `running` still names
// it: it stops what the pages started. True when the wizard ended with Finish.
bool ShowWizard(CWizardSheet& sheet, CWizardSheet*& running,
                std::initializer_list<ui::PropertyPage*> pages,
                const std::function<void()>& closed = {});

}  // namespace batch
