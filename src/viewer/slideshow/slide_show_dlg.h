#pragma once
// CSlideShowDlg: the dialog in which the user sets up a slide show before it starts (what to
// show, transitions, order, captions), and the start itself: one slide per page of every
// chosen picture and one per video, handed to a full-screen CSlideShow. In its screen-saver
// mode it edits the screen saver's settings and starts nothing.
//
// Calling order: construct; SetOptions; SetDataManager; SetSlideShow; SetSelection;
// SetFolderItems; SetBasketItems; then either StartShow at once (NeedsDialog() == 0) or the
// modal dialog and StartShow on OK.
#include <map>
#include <memory>
#include <string>

#include "model/item_fwd.h"
#include "ui/dialog.h"
#include "viewer/slideshow/slide_show_pages.h"

class DataManager;

namespace viewer {

inline constexpr UINT IDD_SLIDESHOW = 139;
inline constexpr UINT IDC_SS_INTRO = 3356;
inline constexpr UINT IDC_SS_SAVER_INTRO = 3357;
inline constexpr UINT IDC_SS_SHEET_AREA = 3291;
inline constexpr UINT IDC_SS_SAVE_DEFAULT = 3097;
inline constexpr UINT IDC_SS_HELP = 3607;

class CSlideShowSheet;

class CSlideShowDlg : public ui::Dialog {
 public:
  explicit CSlideShowDlg(QWidget* parent);
  ~CSlideShowDlg() override;
  const ui::MessageMap& GetMessageMap() const override;

  void SetOptions(app::CSlideShowOptions* options);
  void SetDataManager(DataManager* manager);
  void SetSlideShow(CSlideShow* show) { show_ = show; }
  void SetSelection(const CDirRefTable& items, int viewerFlag);
  void SetFolderItems(const CDirRefTable& items) { folderItems_ = items; }
  void SetBasketItems(const CDirRefTable& items);
  int NeedsDialog();
  void SetStartOnFileSelection() { startOnFileSelection_ = true; }
  void SetViewerMode() { viewerMode_ = true; }
  void SetScreenSaverMode();
  void SetHideSaveDefault() { hideSaveDefault_ = true; }

  // Builds the slides into the engine and starts it; false when nothing started.
  bool StartShow();
  // Fills the engine by the file-selection choice; false when a folder could not be listed
  // (what was collected before stays).
  bool BuildSlides();

  // 1 for the seven video kinds, by the text after the last '.'.
  static int IsMediaFile(const std::string& path);
  // The slides a file gives as a picture: its page count when a still-image decoder reads it
  // (from its header, no pixels), else 0.
  static int ImagePageCount(const std::string& path);
  static int IsImageFile(const std::string& path) { return ImagePageCount(path) > 0 ? 1 : 0; }

  CSlideShowFileSelectionPage& FilePage() { return filePage_; }
  CSlideShowBasicPage& BasicPage() { return basicPage_; }
  CSlideShowAdvancedPage& AdvancedPage() { return advancedPage_; }
  CSlideShowTextPage& TextPage() { return textPage_; }
  ui::PropertySheet* Sheet() const;
  bool IsScreenSaverMode() const { return screenSaverMode_; }
  bool IsViewerMode() const { return viewerMode_; }
  bool SavesAsDefault() const { return saveAsDefault_; }
  // The folder whose listing ended the last build early; empty when none did.
  const std::string& UnlistedFolder() const { return unlistedFolder_; }

  bool OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  bool AddItem(const DirEntryRefCountPtr& item, bool intoSubfolders);
  bool AddFolder(const DirEntryRefCountPtr& folder, bool intoSubfolders);
  void AddPath(const std::string& path);
  void AddFile(const std::string& path, bool image, int pages);
  int PagesOf(const std::string& path);
  void PrepareCaptions();
  void OnHelpButton();
  LRESULT OnHelp(WPARAM, LPARAM info);

  std::unique_ptr<CSlideShowSheet> sheet_;
  CSlideShowFileSelectionPage filePage_;
  CSlideShowBasicPage basicPage_;
  CSlideShowAdvancedPage advancedPage_;
  CSlideShowTextPage textPage_;

  app::CSlideShowOptions* options_ = nullptr;
  DataManager* dataManager_ = nullptr;
  CSlideShow* show_ = nullptr;
  CDirRefTable selection_, folderItems_, basketItems_;
  int saveAsDefault_ = 1;
  bool startOnFileSelection_ = false;
  bool viewerMode_ = false;
  bool hideSaveDefault_ = false;
  bool screenSaverMode_ = false;
  // Page counts read while classifying the selection, so building opens no file twice.
  std::map<std::string, int> pageCounts_;
  std::string unlistedFolder_;

  // What every slide of one build shares, taken from the pages once.
  struct SlideLooks;
  std::unique_ptr<SlideLooks> looks_;
};

}  // namespace viewer
