#pragma once
// The pages of the slide-show wizard: what to make (intro), which pictures in which order
// (files), each picture's transition, caption and sound (file settings), the show's settings
// (two tabs for the executable and the screen saver, one page for the Flash movie), the output
// file and its size, and the build with what to do with its result. Each page keeps its own
// copy of the values while the wizard runs and exchanges them with the wizard's settings.
#include <QPointer>
#include <memory>
#include <string>
#include <vector>

#include "create/slideshow/creation_build_page.h"
#include "create/slideshow/glimmerbox_wizard.h"
#include "create/slideshow/picture_list_pages.h"
#include "ui/logfont.h"

class IBrowser;
class QFont;

namespace ui {
class PropertySheet;
}

namespace create {

class CKespaFileList;
class CGlimmerboxListBox;
class CGlimmerboxTextTab;

// The wizard's own pages, made for one wizard and owned by it.
GlimmerboxPages MakeGlimmerboxPages(CGlimmerboxWizard& wizard);

// ---------------------------------------------------------------- intro (dialog 181)

class CGlimmerboxIntroPage : public CGlimmerboxPropertyPage {
 public:
  static constexpr UINT kTemplateId = 181;
  static constexpr UINT kTitle = 3581;
  static constexpr UINT kExecutable = 3556, kScreenSaver = 3572, kFlash = 3528, kDiscVideo = 3565;

  explicit CGlimmerboxIntroPage(CGlimmerboxWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;

  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  void DoDataExchange(ui::DataExchange& dx) override;

  int GetOutputKind() const { return outputKind_; }

 private:
  CGlimmerboxWizard& wizard_;
  int outputKind_ = 0;
  std::unique_ptr<QFont> titleFont_;
};

// ---------------------------------------------------------------- files (dialog 146)

class CGlimmerboxFilesPage : public CPictureFilesPage {
 public:
  static constexpr UINT kTemplateId = 146;

  explicit CGlimmerboxFilesPage(CGlimmerboxWizard& wizard);

  void UseImageBasket() { useImageBasket_ = true; }

 protected:
  // The browser's selection, folders opened (each sorted by name) before the files, only
  // still images.
  CDirRefTable InitialItems() override;
  // Two pictures, or one of several pages.
  bool HasEnoughPictures() override;
  // Only images are offered.
  void PrepareAddRequest(SelectItemsRequest& request) override;
  // With the picture's own sound, else its sound file.
  CGlimmerboxFile* NewRecord(const DirEntryRefCountPtr& item) override;

 private:
  bool useImageBasket_ = false;
};

// ---------------------------------------------------------------- file settings (112)

class CGlimmerboxFileSettingsPage : public CPictureSettingsPage {
 public:
  static constexpr UINT kTemplateId = 112;

  explicit CGlimmerboxFileSettingsPage(CGlimmerboxWizard& wizard);

  // 0 sound, 1 caption, 2 transition; the Flash movie has no caption or sound.
  LRESULT OnLinkClicked(WPARAM index, LPARAM link) override;

 protected:
  void EnableLinks() override;
  // The thumbnails as the browser's file list reads them.
  void PrepareScan(CScanParam& scan) override;

 private:
  CGlimmerboxWizard& wizard_;
};

// ---------------------------------------------------------------- settings (147, 150, 178)

class CGlimmerboxGeneralTab : public ui::PropertyPage {
 public:
  static constexpr UINT kTemplateId = 150;
  static constexpr UINT kAutomatic = 3569, kManual = 3570;
  static constexpr UINT kDelay = 3278, kDelaySpin = 3292;
  static constexpr UINT kEffect = 3432;
  static constexpr UINT kRepeat = 3096, kAutoHide = 3088;
  static constexpr UINT kBackground = 3571, kBackgroundLabel = 10344;
  static constexpr UINT kLoopAudio = 3528, kPlayOnce = 3525, kFitToAudio = 3527, kLoopSlides = 3533;
  static constexpr UINT kAudioFile = 3444, kBrowse = 3532;
  static constexpr UINT kQuality = 3084;

  explicit CGlimmerboxGeneralTab(CGlimmerboxWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;

  void LoadFromOptions(const CGlimmerboxOptions& options);
  void StoreToOptions(CGlimmerboxOptions& options);
  void SetQualityMax(int max) { qualityMax_ = max; }
  // The values from the controls, when the tab has them.
  void TakeData();
  // The seconds field is enabled and holds no text.
  bool IsDelayEmpty() const;
  void FocusDelay();
  int GetDelay() const { return delay_; }
  const std::string& GetAudioFile() const { return audioFile_; }

  bool OnInitDialog() override;
  bool OnSetActive() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void ApplyAdvance();
  void OnAdvance();
  void OnBrowse();
  LRESULT OnColourChanged(WPARAM, LPARAM);
  LRESULT OnHelp(WPARAM, LPARAM info);

  CGlimmerboxWizard& wizard_;
  int manual_ = 0;
  int delay_ = 3;
  int effect_ = -1;
  int repeat_ = 1;
  int autoHide_ = 0;
  COLORREF background_ = 0;
  int audioMode_ = 0;
  std::string audioFile_;
  int quality_ = 5;
  int qualityMax_ = 25;
};

class CGlimmerboxTextTab : public ui::PropertyPage {
 public:
  static constexpr UINT kTemplateId = 178;
  struct Ids {
    UINT show, align, useBackground, background, text, font, insert;
  };
  static constexpr Ids kHeader{3102, 3090, 3457, 3104, 3110, 3106, 3108};
  static constexpr Ids kFooter{3297, 3089, 3481, 3296, 3294, 3295, 3293};
  static constexpr Ids kCaption{0, 3548, 3550, 3552, 0, 3554, 0};

  // One group's values.
  struct Look {
    int show = 0;
    int align = 1;
    int useBackground = 1;
    COLORREF background = 0;
    COLORREF textColor = 0xFFFFFF;
    ui::LOGFONT font;
    std::string text;
  };

  explicit CGlimmerboxTextTab(CGlimmerboxWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;

  void SetDataManager(DataManager* hub) { hub_ = hub; }
  void LoadFromOptions(const CGlimmerboxOptions& options);
  void StoreToOptions(CGlimmerboxOptions& options);
  void TakeData();
  // The header's (footer's) text when it is shown, else empty.
  std::string GetHeaderText();
  std::string GetFooterText();

  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void ApplySwitches();
  void OnSwitch();
  void OnFont(UINT id);
  void OnInsert(UINT id);
  LRESULT OnColourChanged(WPARAM, LPARAM);
  LRESULT OnHelp(WPARAM, LPARAM info);

  CGlimmerboxWizard& wizard_;
  DataManager* hub_ = nullptr;
  Look header_, footer_, caption_;
};

class CGlimmerboxSettingsPage : public CGlimmerboxPropertyPage {
 public:
  static constexpr UINT kTemplateId = 147;
  static constexpr int kQualityMax = 25;

  explicit CGlimmerboxSettingsPage(CGlimmerboxWizard& wizard);
  ~CGlimmerboxSettingsPage() override;

  void LoadFromOptions(CGlimmerboxWizard& wizard) override;
  void StoreToOptions(CGlimmerboxWizard& wizard) override;

  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

  CGlimmerboxGeneralTab& General() { return general_; }
  CGlimmerboxTextTab& Text() { return text_; }
  ui::PropertySheet* Sheet() const { return sheet_.get(); }

 private:
  CGlimmerboxWizard& wizard_;
  CGlimmerboxGeneralTab general_;
  CGlimmerboxTextTab text_;
  std::unique_ptr<ui::PropertySheet> sheet_;
};

class CGlimmerboxFlashSettingsPage : public CGlimmerboxPropertyPage {
 public:
  static constexpr UINT kTemplateId = 193;
  static constexpr UINT kAutomatic = 3560, kManual = 3659;
  static constexpr UINT kTransition = 3280, kTransitionSpin = 3646;
  static constexpr UINT kSlide = 3648, kSlideSpin = 3651;
  static constexpr UINT kOrder = 3661, kRepeat = 3654, kAutoHide = 3657, kBackground = 3656;
  static constexpr UINT kFrameRate = 3084;

  explicit CGlimmerboxFlashSettingsPage(CGlimmerboxWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;

  void LoadFromOptions(CGlimmerboxWizard& wizard) override;
  void StoreToOptions(CGlimmerboxWizard& wizard) override;

  bool OnInitDialog() override;
  LRESULT OnWizardNext() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void ApplyAdvance();
  void OnAutomatic();
  void OnManual();
  void OnSecondsChanged(UINT id);
  LRESULT OnColourChanged(WPARAM, LPARAM);

  CGlimmerboxWizard& wizard_;
  int manual_ = 0;
  int transition_ = 2;
  int slide_ = 2;
  int order_ = 0;
  int repeat_ = 0;
  int autoHide_ = 0;
  COLORREF background_ = 0;
  int frameRate_ = 30;
};

// ---------------------------------------------------------------- output (148, 192)

class CGlimmerboxOutputPage : public CGlimmerboxPropertyPage {
 public:
  static constexpr UINT kTemplateId = 148;
  static constexpr UINT kSize = 3346, kStretch = 3087, kPath = 3325, kBrowse = 3347;
  static constexpr UINT kEstimate = 3501;

  explicit CGlimmerboxOutputPage(CGlimmerboxWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;

  void LoadFromOptions(CGlimmerboxWizard& wizard) override;
  void StoreToOptions(CGlimmerboxWizard& wizard) override;
  // The largest picture of the chosen size.
  void GetOutputSize(int& width, int& height);
  // The list's texts, one per size index: the size the build uses.
  static std::vector<std::string> SizeNames();

  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void OnPathChanged();
  void OnSizeChanged();
  void OnBrowse();
  void UpdateEstimate();
  void SetWizardButtons();

  CGlimmerboxWizard& wizard_;
  int size_ = 5;
  int stretch_ = 0;
  std::string path_;
};

class CGlimmerboxFlashOutputPage : public CGlimmerboxPropertyPage {
 public:
  static constexpr UINT kTemplateId = 192;
  static constexpr UINT kWidth = 3673, kWidthSpin = 3665, kHeight = 3539, kHeightSpin = 3669;
  static constexpr UINT kStretch = 3672, kHtml = 3082, kPath = 3675, kBrowse = 3677;

  explicit CGlimmerboxFlashOutputPage(CGlimmerboxWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;

  void LoadFromOptions(CGlimmerboxWizard& wizard) override;
  void StoreToOptions(CGlimmerboxWizard& wizard) override;

  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void OnPathChanged();
  void OnBrowse();
  void SetWizardButtons();

  CGlimmerboxWizard& wizard_;
  int width_ = 400;
  int height_ = 400;
  int html_ = 1;
  int stretch_ = 0;
  std::string path_;
};

// ---------------------------------------------------------------- build (149)

class CGlimmerboxBuildPage : public CCreationBuildPage, public GlimmerboxBuildProgress {
 public:
  static constexpr UINT kTemplateId = 149;
  static constexpr UINT kProgress = 3322;
  static constexpr UINT kRun = 3500, kSendToDisc = 3513, kTest = 3509, kInstall = 3510;
  static constexpr UINT kDefault = 3511, kStop = 10377;

  explicit CGlimmerboxBuildPage(CGlimmerboxWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;

  // ---- GlimmerboxBuildProgress
  void SetRange(int low, int high) override;
  void SetPos(int position) override;
  void StepIt() override;
  void SetStatus(const std::string& text) override;
  void ShowBusy(bool busy) override;
  bool IsStopRequested() const override { return cancel_ != 0; }

  void OnRun();
  void OnTest();
  void OnSendToDisc();
  void OnInstall();
  void OnStop() { cancel_ = 1; }

 protected:
  bool RunBuild() override;
  void ShowBuilding() override;
  // What to do with the show: run it or put it on a disc; test or install the screen saver.
  void ShowBuilt() override { ShowResults(true); }

 private:
  void ShowResults(bool show);

  CGlimmerboxWizard& wizard_;
  int cancel_ = 0;
};

// The program's copy of a built screen saver: in the data folder, under the output's name.
std::string InstalledScreenSaverPath(const std::string& outputPath);

}  // namespace create
