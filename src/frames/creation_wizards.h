#pragma once
// The creation wizards as the browser starts them: the slide-show file (Glimmerbox), the
// screen saver (Kespa) and the PDF wizard. The creation subsystem fills the slot at start-up;
// while it is empty their commands are greyed.
class DataManager;
class QWidget;

class CreationWizards {
 public:
  virtual ~CreationWizards() = default;
  // CGlimmerboxWizard: `fromBasket` starts it from the image basket.
  virtual void RunGlimmerboxWizard(DataManager& hub, QWidget* parent, bool fromBasket) = 0;
  // CKespaDlg (dialog template 140).
  virtual void RunKespaDialog(QWidget* parent) = 0;
  // PDFWizard with its title.
  virtual void RunPdfWizard(DataManager& hub, const char* title, QWidget* parent) = 0;
  // Whether the wizard of the command (CREATE_GLIMMERBOX 2193, CREATE_KESPA 2049, CREATE_PDF
  // 2535) is installed; the commands of the others stay greyed.
  virtual bool Offers(unsigned command) const {
    (void)command;
    return true;
  }
};

inline CreationWizards*& CreationWizardsSlot() {
  static CreationWizards* wizards = nullptr;
  return wizards;
}
