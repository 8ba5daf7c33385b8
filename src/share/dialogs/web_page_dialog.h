#pragma once
// The web page sheet: how the photo web server's pages look (the home page, the header, the
// page size and colours, the image pages and the thumbnail grid). It edits a copy of the
// "HTML" values; the thumbnail and image sizes follow from the page size (FitPageLayout). The
// preview writes the values for the running server and opens its home page; a cancelled sheet
// puts back the values it was opened with. The launcher stores the result after OK.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "share/dialogs/web_page_preview.h"
#include "share/server/settings/photo_server_settings.h"
#include "ui/property_sheet.h"

class DataManager;
class QPushButton;

namespace share {

class COptionsPhotoServerWebDlg;

// What every page of the sheet does besides showing its controls: put its values into a
// record and check them.
class CWebSettingsPage : public ui::PropertyPage {
 public:
  CWebSettingsPage(ui::DialogTemplate t, const std::string& caption,
                   COptionsPhotoServerWebDlg& sheet);
  // The page's controls into `html` (only for a page whose window exists).
  virtual void Collect(PhotoServerHtmlSettings& html) = 0;
  // With `messages` a failed check says why and focuses the control.
  virtual bool Check(bool messages) = 0;
  // Fills the controls from the sheet's working copy again.
  virtual void Fill() = 0;
  bool OnKillActive() override;

 protected:
  COptionsPhotoServerWebDlg& sheet_;
};

class CWebHomePage : public CWebSettingsPage {
 public:
  static constexpr UINT kTemplateId = 258;
  static constexpr UINT kWelcomeRadio = 3954, kRedirectRadio = 3957, kWelcomeText = 3964;
  static constexpr UINT kWelcomeBkgCheck = 3479, kWelcomeBkgButton = 3960, kShareList = 3961;
  static constexpr UINT kHeaderTextCheck = 3996, kHeaderText = 3962;
  static constexpr UINT kHeaderBkgCheck = 3728, kHeaderBkgButton = 3965;

  CWebHomePage(COptionsPhotoServerWebDlg& sheet, DataManager* hub);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void Collect(PhotoServerHtmlSettings& html) override;
  bool Check(bool) override { return true; }
  void Fill() override;

  void OnChoice();
  void OnWelcomeBkgCheck();
  void OnHeaderBkgCheck();
  void OnWelcomeBkgButton();
  void OnHeaderBkgButton();

 private:
  void UpdateEnables();
  bool ChooseImage(std::string& path);

  DataManager* hub_;
  std::vector<std::int64_t> shareIds_;
  std::string welcomeImage_, headerImage_;
};

class CWebPagesPage : public CWebSettingsPage {
 public:
  static constexpr UINT kTemplateId = 257;
  static constexpr UINT kPresetRadio = 3974, kPageWidthRadio = 10379, kCustomRadio = 3975;
  static constexpr UINT kPresetList = 4008, kPageWidthList = 3428;
  static constexpr UINT kWidthEdit = 3949, kHeightEdit = 3950, kWidthSpin = 3952,
                        kHeightSpin = 3953;
  static constexpr UINT kFixedColourRadio = 3967, kTiledRadio = 3968;
  static constexpr UINT kColourButton = 3951, kBrowseButton = 3956;
  static constexpr UINT kCaptionBkgButton = 3959, kCaptionTextButton = 3963;

  explicit CWebPagesPage(COptionsPhotoServerWebDlg& sheet);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void Collect(PhotoServerHtmlSettings& html) override;
  bool Check(bool messages) override;
  void Fill() override;

  void OnMode();
  void OnBackgroundKind();
  void OnBrowse();

 private:
  void UpdateEnables();
  COLORREF Colour(UINT id);
  void SetColour(UINT id, COLORREF colour);

  std::string tiledImage_;
};

class CWebImagesPage : public CWebSettingsPage {
 public:
  static constexpr UINT kTemplateId = 260;
  static constexpr UINT kPresetRadio = 3997, kCustomRadio = 3998, kPresetList = 3973;
  static constexpr UINT kWidthEdit = 4000, kHeightEdit = 3999, kWidthSpin = 4009,
                        kHeightSpin = 4010;
  static constexpr UINT kSizeText = 10380;

  explicit CWebImagesPage(COptionsPhotoServerWebDlg& sheet);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void Collect(PhotoServerHtmlSettings& html) override;
  bool Check(bool messages) override;
  void Fill() override;

  void OnMode();
  void ShowSize();
};

class CWebThumbnailsPage : public CWebSettingsPage {
 public:
  static constexpr UINT kTemplateId = 259;
  static constexpr UINT kRowsEdit = 3982, kColsEdit = 3983, kRowsSpin = 3980, kColsSpin = 3981;
  static constexpr UINT kSizeText = 3984;

  explicit CWebThumbnailsPage(COptionsPhotoServerWebDlg& sheet);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  void Collect(PhotoServerHtmlSettings& html) override;
  bool Check(bool messages) override;
  void Fill() override;

  void OnChange() { Check(false); }
};

class COptionsPhotoServerWebDlg : public ui::PropertySheet {
 public:
  static constexpr UINT kPreviewButton = 1094;

  COptionsPhotoServerWebDlg(const PhotoServerHtmlSettings& html, DataManager* hub, QWidget* parent);
  ~COptionsPhotoServerWebDlg() override;

  // The values being edited; after IDOK the result.
  PhotoServerHtmlSettings working;
  // Opens the server's home page; the default asks for a running server and opens it in
  // the user's browser. Tests put their own.
  std::function<bool()> openHomePage;

  // The layout query of the pages: every page with a window into the working copy, fitted;
  // the fitted copy answered.
  PhotoServerHtmlSettings FittedLayout();
  // The page the sheet opens on: the one active when a sheet last closed.
  static int& RememberedPage();

  CWebHomePage& HomePage() { return *home_; }
  CWebPagesPage& PagesPage() { return *pages_; }
  CWebImagesPage& ImagesPage() { return *images_; }
  CWebThumbnailsPage& ThumbnailsPage() { return *thumbs_; }
  QPushButton* PreviewButton() const { return preview_; }
  bool Previewed() const { return preview.Previewed(); }

  void OnPreview();
  void OnOKPressed() override;
  void OnCancelPressed() override;

 protected:
  void OnHelp() override;

 private:
  void AddPreviewButton();
  std::vector<CWebSettingsPage*> Pages() const;
  bool Validate(bool forOk);
  void Collect();

  DataManager* hub_;
  HtmlPreview preview;
  std::unique_ptr<CWebHomePage> home_;
  std::unique_ptr<CWebPagesPage> pages_;
  std::unique_ptr<CWebImagesPage> images_;
  std::unique_ptr<CWebThumbnailsPage> thumbs_;
  QPushButton* preview_ = nullptr;
};

// The sheet over the stored values; on OK they are stored and saved. True on OK.
bool ShowWebPageSettingsDialog(DataManager* hub, PhotoServerSettings* settings, QWidget* parent);

}  // namespace share
