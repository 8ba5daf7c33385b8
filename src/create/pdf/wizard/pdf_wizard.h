#pragma once
// PDFWizard: turns the pictures its user chose into a full-screen PDF slide show, one PDF of
// every picture, or one PDF per picture. The pages hold their values while the wizard runs and
// hand them to the settings only when a build starts, so a cancelled wizard saves what it read.
// The build runs on the user-interface thread from the build page and keeps the window alive.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "create/pdf/pdf_exporters.h"
#include "create/pdf/wizard/pdf_builder.h"
#include "create/pdf/wizard/pdf_options.h"
#include "create/slideshow/glimmerbox_file.h"
#include "create/slideshow/glimmerbox_wizard.h"

class DataManager;
class IBrowser;

namespace create {

class PDFWizard;

class PDFIntroPage;
class PDFFilesPage;
class PDFFileSettingsPage;
class PDFTransitionPage;
class PDFConvertPage;
class PDFBuildPage;

struct PDFWizardPages {
  PDFIntroPage* intro = nullptr;
  PDFFilesPage* files = nullptr;
  PDFFileSettingsPage* fileSettings = nullptr;
  PDFTransitionPage* transition = nullptr;
  PDFConvertPage* convert = nullptr;
  PDFBuildPage* build = nullptr;
};

class PDFWizard : public batch::CWizardSheet {
 public:
  enum Mode : int { kSlideShow = 0, kOneDocument = 1, kDocumentPerPage = 2 };

  PDFWizard(DataManager* hub, QWidget* browser, const std::string& caption = "Export PDF",
            std::string keyPath = PDFOptions::DefaultKeyPath());
  ~PDFWizard() override;

  const PDFWizardPages& Pages() const { return pages_; }
  // Every page after the intro page replaced by those of the mode.
  void ApplyPageSequence();

  // The build of the mode, from the pages' values; true when written. A failure's own
  // message has been shown.
  bool Build();
  // The pictures the build takes, in order, with their transitions.
  std::vector<PDFBuildRecord> Records() const;
  // The document (modes 0 and 1) or folder (mode 2) of the last build.
  const std::string& GetOutputPath() const { return outputPath_; }

  // The bar of the build page while a build runs.
  void SetProgress(std::function<void(int position, int range)> progress) {
    progress_ = std::move(progress);
  }
  // The seed of the builds' random choices; without one every build draws a fresh one.
  void SetRandomSeed(std::uint32_t seed) { seed_ = seed; }

  void RunPageIdle();
  QWidget* GetBrowserWidget() const { return browserWidget_; }
  IBrowser* GetBrowser() const;
  DataManager* GetDataManager() const { return hub_; }

  int mode = kSlideShow;
  CGlimmerboxFileTable files;  // the chosen pictures in their order, with their transitions
  PDFSlideShowExport show;
  PDFImageExport images;
  PDFOptions options;

 protected:
  void OnHelp() override;
  void showEvent(QShowEvent* e) override;

 private:
  DataManager* hub_;
  QWidget* browserWidget_;
  PDFWizardPages pages_;
  std::string outputPath_;
  std::function<void(int, int)> progress_;
  std::optional<std::uint32_t> seed_;
  // Last: the pages go before the pictures and settings they show.
  std::vector<std::unique_ptr<CGlimmerboxPropertyPage>> ownedPages_;
};

// Puts the PDF wizard into the creation wizards' slot beside the wizards already there.
void RegisterPdfWizard();

}  // namespace create
