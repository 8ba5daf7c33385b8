/*
 * Makes the slide-show wizard's pages and puts the two creation tools behind the CreationWizards
 * interface. Registration leaves a pointer to one static object in the slot; a call through it
 * makes the wizard or dialog on the stack and runs it modally, so it is gone when the call
 * returns. The wizard gets its pages through a callback.
 */
#include "create/slideshow/creation_wizards.h"

#include "create/slideshow/glimmerbox_pages.h"
#include "create/slideshow/kespa_dlg.h"
#include "frames/browser.h"
#include "frames/creation_wizards.h"

namespace create {

// The wizard owns the pages; the returned struct only borrows them.
GlimmerboxPages MakeGlimmerboxPages(CGlimmerboxWizard& wizard) {
  GlimmerboxPages pages;
  pages.intro = wizard.Adopt(std::make_unique<CGlimmerboxIntroPage>(wizard));
  auto* files = wizard.Adopt(std::make_unique<CGlimmerboxFilesPage>(wizard));
  if (wizard.UsesImageBasket()) files->UseImageBasket();
  pages.files = files;
  pages.fileSettings = wizard.Adopt(std::make_unique<CGlimmerboxFileSettingsPage>(wizard));
  pages.settings = wizard.Adopt(std::make_unique<CGlimmerboxSettingsPage>(wizard));
  pages.flashSettings = wizard.Adopt(std::make_unique<CGlimmerboxFlashSettingsPage>(wizard));
  pages.flashOutput = wizard.Adopt(std::make_unique<CGlimmerboxFlashOutputPage>(wizard));
  pages.output = wizard.Adopt(std::make_unique<CGlimmerboxOutputPage>(wizard));
  auto* build = wizard.Adopt(std::make_unique<CGlimmerboxBuildPage>(wizard));
  pages.build = build;
  wizard.SetBuildProgress(build);
  return pages;
}

namespace {

// The browser's commands of the two.
constexpr unsigned kCreateGlimmerbox = 2193;
constexpr unsigned kCreateKespa = 2049;

class SlideShowCreationWizards : public CreationWizards {
 public:
  void RunGlimmerboxWizard(DataManager& hub, QWidget* parent, bool fromBasket) override {
    // The basket flag must be set before the pages are made, because MakeGlimmerboxPages reads it
    // once, for the files page.
    CGlimmerboxWizard wizard(&hub, parent, [fromBasket](CGlimmerboxWizard& w) {
      if (fromBasket) w.UseImageBasket();
      return MakeGlimmerboxPages(w);
    });
    wizard.DoModal();
  }
  void RunKespaDialog(QWidget* parent) override {
    // The cast gives null when the parent is null or is no IBrowser.
    CKespaDlg dialog(dynamic_cast<IBrowser*>(parent), parent);
    dialog.DoModal();
  }
  // The PDF wizard registers beside these (RegisterPdfWizard).
  void RunPdfWizard(DataManager&, const char*, QWidget*) override {}
  bool Offers(unsigned command) const override {
    return command == kCreateGlimmerbox || command == kCreateKespa;
  }
};

}  // namespace

void RegisterCreationWizards() {
  // Static, so the pointer in the slot outlives this call.
  static SlideShowCreationWizards wizards;
  CreationWizardsSlot() = &wizards;
}

}  // namespace create
