/*
 * Fills the disc slot with an object whose calls each run a wizard sheet modally on the stack.
 */
#include "disc/wizard/disc_wizards.h"

#include "disc/wizard/burn_wizard_sheet.h"
#include "frames/disc_wizard.h"

namespace disc {

namespace {

class InstalledDiscWizards : public DiscWizards {
 public:
  void RunBurnWizard(const std::string& caption, IBrowser* browser, bool fileListFocused,
                     bool basketFocused) override {
    // Leaving this scope destroys the sheet, which waits for its workers to quit before the caller
    // continues.
    CBurnWizardSheet sheet(caption, browser, fileListFocused, basketFocused, 0);
    sheet.Run();
  }
  void RunBurnWizardForItem(const std::string& caption, IBrowser* browser,
                            const DirEntryRefCountPtr& item) override {
    if (!item) return;
    CBurnWizardSheet sheet(caption, browser, item, 0);
    sheet.Run();
  }
};

}  // namespace

void RegisterDiscWizards() {
  // Static because the slot holds its address after this function returns.
  static InstalledDiscWizards wizards;
  DiscWizardsSlot() = &wizards;
}

}  // namespace disc
