#pragma once
// The disc-creation wizard as the browser starts it, and the lock that keeps it to one per
// user in the whole system. The disc subsystem fills the slot at start-up; while it is empty
// the create-disc command is greyed.
#include <string>

class QWidget;

class DiscWizards {
 public:
  virtual ~DiscWizards() = default;
  // CBurnWizardSheet, modal: the caption, the parent and which of the two lists had the focus.
  virtual void RunBurnWizard(const std::string& caption, QWidget* parent, bool fileListFocused,
                             bool basketFocused) = 0;
};

inline DiscWizards*& DiscWizardsSlot() {
  static DiscWizards* wizards = nullptr;
  return wizards;
}
