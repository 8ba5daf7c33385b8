#pragma once
// The PDF wizard's pages: what to make (intro), the pictures in their order (files), each
// picture's transition (file settings, slide shows only), the slide show's options and file
// (transition), the document or folder of the picture PDFs (convert), and the build.
#include <memory>
#include <string>

#include "create/pdf/wizard/pdf_wizard.h"
#include "create/slideshow/creation_build_page.h"
#include "create/slideshow/glimmerbox_list_box.h"
#include "create/slideshow/picture_list_pages.h"
#include "model/item_fwd.h"

class QFont;

namespace create {

class CKespaFileList;

// ---------------------------------------------------------------- intro (dialog 197)

class PDFIntroPage : public CGlimmerboxPropertyPage {
 public:
  static constexpr UINT kTemplateId = 197;
  static constexpr UINT kSlideShow = 3681, kOneDocument = 3684, kDocumentPerPage = 3685;
  static constexpr UINT kWelcome = 10359;

  explicit PDFIntroPage(PDFWizard& wizard);
  ~PDFIntroPage() override;

  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  PDFWizard& wizard_;
  int mode_ = 0;
  std::unique_ptr<QFont> welcomeFont_;
};

// ---------------------------------------------------------------- files (dialog 196)

class PDFFilesPage : public CPictureFilesPage {
 public:
  static constexpr UINT kTemplateId = 196;

  explicit PDFFilesPage(PDFWizard& wizard);

  // The move buttons only where the order counts (not for one PDF per picture).
  bool OnSetActive() override;

 protected:
  // The browser's selection, its still images only.
  CDirRefTable InitialItems() override;

 private:
  PDFWizard& wizard_;
};

// ---------------------------------------------------------------- file settings (112)

// The pictures with a transition link under each; the sound and caption links a slide show
// has are off.
class PDFListBox : public CGlimmerboxListBox {
 public:
  PDFListBox(IBrowser* browser, const CGlimmerboxFileTable* files, QWidget* parent, QWidget* page,
             const QRect& rect);
};

class PDFFileSettingsPage : public CPictureSettingsPage {
 public:
  static constexpr UINT kTemplateId = 112;

  explicit PDFFileSettingsPage(PDFWizard& wizard);

  PDFListBox* GetListBox() const {
    return static_cast<PDFListBox*>(CPictureSettingsPage::GetListBox());
  }
  // Only the transition link is on.
  LRESULT OnLinkClicked(WPARAM index, LPARAM link) override;

 protected:
  CGlimmerboxListBox* MakeListBox(QWidget* parent, const QRect& rect) override;
};

// ---------------------------------------------------------------- slide-show options (198)

class PDFTransitionPage : public CGlimmerboxPropertyPage {
 public:
  static constexpr UINT kTemplateId = 198;
  static constexpr UINT kAutomatic = 3560, kManual = 3659;
  static constexpr UINT kDelay = 3648, kDelaySpin = 3651;
  static constexpr UINT kOrder = 3692, kBackground = 3656, kRepeat = 3466;
  static constexpr UINT kOutput = 3690, kBrowse = 3687;

  explicit PDFTransitionPage(PDFWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;

  void LoadFromOptions(const PDFOptions& options);
  // Into the settings as the build starts.
  void StoreToOptions(PDFOptions& options);
  const std::string& GetOutputFile() const { return output_; }

  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void ApplyAdvance();
  void OnAutomatic();
  void OnManual();
  void OnDelayChanged();
  void OnOutputChanged();
  void OnBrowse();
  LRESULT OnColourChanged(WPARAM, LPARAM);
  void SetWizardButtons();

  PDFWizard& wizard_;
  int manual_ = 0;
  int repeat_ = 0;
  int delay_ = 2;
  int transitionTime_ = 2;
  int order_ = 0;
  COLORREF background_ = 0;
  std::string output_;
};

// ---------------------------------------------------------------- file options (195)

class PDFConvertPage : public CGlimmerboxPropertyPage {
 public:
  static constexpr UINT kTemplateId = 195;
  static constexpr UINT kOutput = 3690, kBrowse = 3687, kFullScreen = 3464;

  explicit PDFConvertPage(PDFWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;

  void LoadFromOptions(const PDFOptions& options);
  void StoreToOptions(PDFOptions& options);
  // The document (mode 1) or the folder (mode 2).
  const std::string& GetOutput() const { return output_; }

  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void OnOutputChanged();
  void OnBrowse();
  void SetWizardButtons();

  PDFWizard& wizard_;
  std::string output_;
  std::string proposedFile_;
  std::string proposedFolder_;
  int fullScreen_ = 0;
};

// ---------------------------------------------------------------- build (194)

class PDFBuildPage : public CCreationBuildPage {
 public:
  static constexpr UINT kTemplateId = 194;
  static constexpr UINT kProgress = 3518, kOpen = 10360;

  explicit PDFBuildPage(PDFWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;

  LRESULT OnWizardBack() override;
  void OnOpen();

 protected:
  bool RunBuild() override;
  void ShowBuilding() override;
  // Open, for one document.
  void ShowBuilt() override;

 private:
  void SetProgress(int position, int range);

  PDFWizard& wizard_;
};

// The checks of the pages' outputs; each shows its own message and answers false to keep the
// page. The folder of the picture PDFs: created when missing, once the user agrees.
bool CheckPdfOutputFolder(QWidget* owner, const std::string& folder);
// The one document of all pictures, whose folder must pass the folder check; `path` gets its
// "pdf" extension.
bool CheckPdfOutputFile(QWidget* owner, std::string& path);
// The slide show's document, whose missing folders are made (with every missing parent)
// once the user agrees.
bool CheckPdfShowFile(QWidget* owner, std::string& path);

}  // namespace create
