#pragma once
// CPrintDlg: the one modal window of printing and contact sheets. It owns the two format
// records, the images to lay out and the pages laid out; the format pages sit on its left,
// the printer, page and output pages on its right, the preview between them. Its mode is
// fixed by the entry point; in mode 0 the user picks the layout.
#include <QImage>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "frames/print_request.h"
#include "print/page_layout.h"
#include "print/picture_colors.h"
#include "print/print_formats.h"
#include "print/print_job.h"
#include "ui/dialog.h"

namespace plugins {
class Image;
}
namespace ui {
class PageHost;
class TabCtrl;
}  // namespace ui

namespace print {

class CFullPageFormatDlg;
class CContactSheetFormatDlg;
class CPageSettingsDlg;
class CPrinterSettingsDlg;
class CHeaderFooterDlg;
class CContactSheetOutputDlg;
class DialogJobUser;

// Dialog and control ids.
inline constexpr UINT IDD_PRINT = 13000;
inline constexpr UINT IDC_PRINT_PRINT = 13019;
inline constexpr UINT IDC_PRINT_RESET = 13020;
inline constexpr UINT IDC_PRINT_HELP = 13022;
inline constexpr UINT IDC_PRINT_UNITS = 13100;
inline constexpr UINT IDC_PRINT_UNITS_LABEL = 13101;
inline constexpr UINT IDC_PRINT_PREVIEW = 13102;
inline constexpr UINT IDC_PRINT_RIGHT_TABS = 13103;
inline constexpr UINT IDC_PRINT_LEFT_TABS = 13104;
inline constexpr UINT IDC_PRINT_LINK = 13106;
inline constexpr UINT IDC_PRINT_LAYOUT_LABEL = 13108;
inline constexpr UINT IDC_PRINT_PREV = 13124;
inline constexpr UINT IDC_PRINT_NEXT = 13126;
inline constexpr UINT IDC_PRINT_FIRST = 13127;
inline constexpr UINT IDC_PRINT_LAST = 13128;
inline constexpr UINT IDC_PRINT_PAGE_TEXT = 13129;
inline constexpr UINT IDC_PRINT_FULL_PAGE = 13138;
inline constexpr UINT IDC_PRINT_CONTACT_SHEET = 13140;
// The place of the two format pages in the left panel.
inline constexpr UINT IDC_PRINT_FORMAT_HOST = 13130;

// Private messages.
inline constexpr UINT WM_PRINT_PAGE_READY = ui::WM_USER + 1;
inline constexpr UINT WM_PRINT_LAYOUT_DONE = ui::WM_USER + 2;
inline constexpr UINT WM_PRINT_CELL_DECODED = ui::WM_USER + 3;
inline constexpr UINT WM_PRINT_JOB_DONE = ui::WM_USER + 4;
inline constexpr UINT WM_LINK_NOTIFY = ui::WM_USER + 101;
inline constexpr UINT kFirstLayoutTimer = 1000;

inline constexpr int kMinDialogWidth = 768;
inline constexpr int kMinDialogHeight = 600;

enum PrintMode : int { kModeBoth = 0, kModeFullPage = 1, kModeContactSheet = 2, kModeToFile = 3 };
enum PrintLayout : int {
  kLayoutFullPage = 1,
  kLayoutContactSheet = 2,
  kLayoutToFile = 3,
  kLayoutFromRadios = 4
};

class CPrintDlg : public ui::Dialog {
 public:
  CPrintDlg(int mode, QWidget* owner);
  ~CPrintDlg() override;

  static ui::DialogTemplate Template();
  const ui::MessageMap& GetMessageMap() const override;

  // ---- taking the request
  void TakeRequest(const PrintRequest& request, DataManager* hub,
                   const std::vector<DirEntryRefCountPtr>& items);
  void TakeImages(const PrintRequest& request, const std::vector<plugins::Image*>& images);
  void SetHelpPath(const std::string& path) { helpPath_ = path; }
  void SetToolsHelpFile(const std::string& file) { toolsHelpFile_ = file; }

  // ---- the dialog's operations
  void SelectLayout(int layout);
  void UpdatePageNavigation();
  void StartLayout();
  // Cancel the worker and wait for it (up to 3 s); false when it did not end in time.
  bool StopLayout();
  void StartPreviewDecode();
  bool StopPreviewDecode();
  // The previewed pictures decoded again (after a gamma change).
  void RedecodePreview();
  bool IsLayoutRunning() const { return layoutRunning_.load(); }
  bool IsPreviewDecodeRunning() const { return decodeRunning_.load(); }
  // The sheet of a printer (its page, resolution and the offset of what it can print).
  void SetPageMetrics(const PageMetrics& metrics);
  const PageMetrics& GetPageMetrics() const { return pageMetrics_; }
  void SetPrinter(const PrinterSettings& settings, const std::string& deviceName);
  void SetOutputPage();
  bool HasInvalidNumberChars(const std::string& text) const;
  void ShowColorSettings();

  // ---- what the pages read
  int GetMode() const { return mode_; }
  int GetLayout() const { return layout_; }
  bool IsInteractive() const { return request_.interactive; }
  double DisplayFactor() const { return displayFactor_; }
  char DecimalSeparator() const { return decimal_; }
  bool IsMetricLocale() const { return metricLocale_; }
  const std::string& HelpPath() const { return helpPath_; }
  const std::string& AppTitle() const { return request_.productName; }
  FullPageFormat& FullPage() { return fullPage_; }
  ContactSheetFormat& ContactSheet() { return contactSheet_; }
  std::size_t ImageCount() const { return images_.size(); }
  int CurrentPage() const { return currentPage_; }
  int PageCount() const { return pages_.Count(); }
  const PageTable& Pages() const { return pages_; }
  // The request and the heights of the last layout; valid once it is done.
  const LayoutRequest& LastLayout() const { return layoutRequest_; }
  const LayoutMetrics& LastLayoutMetrics() const { return layoutMetrics_; }
  bool Overflow() const { return overflow_; }
  int TimesEachImage() const { return timesEachImage_; }
  void SetTimesEachImage(int times) { timesEachImage_ = times; }
  // The previewed page as it is drawn now, `size` pixels large.
  QImage RenderPreview(QSize size) const;
  int LayoutsStarted() const { return layoutsStarted_; }
  bool FirstLayoutDone() const { return firstLayoutDone_; }
  const PrintRequest& Request() const { return request_; }
  DataManager* Hub() const { return hub_; }
  CFullPageFormatDlg* FullPageFormatDlg() const { return fullPageDlg_.get(); }
  CContactSheetFormatDlg* ContactSheetFormatDlg() const { return contactSheetDlg_.get(); }
  CPageSettingsDlg* PageSettingsDlg() const { return pageDlg_.get(); }
  CPrinterSettingsDlg* PrinterSettingsDlg() const { return printerDlg_.get(); }
  CContactSheetOutputDlg* OutputDlg() const { return outputDlg_.get(); }
  // The folder of the first item: where the contact-sheet files go unless the user says.
  const std::string& OutputFolder() const { return outputFolder_; }
  // ---- the print job
  bool IsJobRunning() const { return jobRunning_.load(); }
  // The progress and questions of the running job; null when none runs.
  DialogJobUser* JobUserOf() const { return jobUser_.get(); }
  // What the last job came to.
  JobResult LastJobResult() const { return jobResult_; }
  CHeaderFooterDlg* HeaderFooterDlg(int kind) const {
    return kind >= 0 && kind < 3 ? bandDlgs_[kind].get() : nullptr;
  }
  // The saved window rectangle and maximised flag as read when the dialog opened.
  RECT SavedRect() const { return savedRect_; }

  bool OnInitDialog() override;
  void OnCancel() override;
  void OnOK() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  LayoutRequest MakeLayoutRequest();
  static int LayoutThread(void* dialog);
  static int DecodeThread(void* dialog);
  void RunLayout();
  void RunPreviewDecode();
  void PaintPreview();
  QRect PreviewRect() const;
  // The frame and background pictures of the contact sheet, decoded when their path changes.
  void UpdateSheetPictures();
  bool CreateChildPages();
  void ApplyMode();
  void SetTitle();
  void LoadFormats();
  void LoadWindowPosition();
  void SaveWindowPosition();
  std::string PositionKey() const;
  void SaveCustomFormatsAndLayout();
  void RefreshPages();

  void OnLayoutRadio();
  void OnUnitsChanged();
  void OnReset();
  void OnHelpButton();
  void OnFirst();
  void OnPrevious();
  void OnNext();
  void OnLast();
  void OnTimer(UINT id);
  LRESULT OnPageReady(WPARAM, LPARAM);
  LRESULT OnLayoutDone(WPARAM, LPARAM);
  LRESULT OnCellDecoded(WPARAM, LPARAM);
  LRESULT OnJobDone(WPARAM, LPARAM);
  // Print: checks the printer and range (or the output names) and starts the job.
  bool StartJob();
  static int PrintThread(void* dialog);
  void RunJob();
  // The PDF file the pages go to when the system has no printer; empty when none was chosen.
  std::string ChoosePdfPath();
  RenderSource JobRenderSource() const;
  LRESULT OnLinkNotify(WPARAM, LPARAM);
  LRESULT OnHelpRequest(WPARAM, LPARAM info);

  int mode_;
  int layout_ = kLayoutFullPage;
  PrintRequest request_;
  DataManager* hub_ = nullptr;
  std::vector<DirEntryRefCountPtr> items_;
  std::vector<std::shared_ptr<plugins::Image>> images_;
  PageTable pages_;
  PageMetrics pageMetrics_;
  LayoutRequest layoutRequest_;
  LayoutMetrics layoutMetrics_;
  std::atomic<bool> layoutCancel_{false};
  std::atomic<bool> decodeCancel_{false};
  std::atomic<bool> layoutRunning_{false};
  std::atomic<bool> decodeRunning_{false};
  std::string framePath_, backgroundPath_;
  QImage frameImage_, backgroundImage_;
  DWORD layoutThread_ = 0;
  DWORD decodeThread_ = 0;
  // What the preview decoder works on, taken before it starts: the page and the preview's
  // place belong to the user-interface thread, which goes on changing them.
  int decodePage_ = 1;
  QRect decodePreview_;
  std::shared_ptr<const PictureColors> decodeColors_;
  // The preview's matching to the monitor, remade when the colour settings change.
  std::shared_ptr<const PictureColors> previewColors_;
  bool overflow_ = false;
  int currentPage_ = 0;
  int layoutsStarted_ = 0;
  int timesEachImage_ = 1;
  FullPageFormat fullPage_;
  ContactSheetFormat contactSheet_;
  double displayFactor_ = 1.0;
  char decimal_ = '.';
  bool metricLocale_ = false;
  std::string helpPath_;
  std::string toolsHelpFile_;
  std::string outputFolder_;
  bool initialised_ = false;
  bool firstLayoutDone_ = false;
  RECT savedRect_{0, 0, kMinDialogWidth, kMinDialogHeight};
  bool maximised_ = true;
  PrinterSettings printer_;

  // The running job: its thread, what it prints and how it reaches the user.
  DWORD printThread_ = 0;
  std::atomic<bool> jobRunning_{false};
  std::unique_ptr<DialogJobUser> jobUser_;
  PrintJobInput printInput_;
  FileJobInput fileInput_;
  JobResult jobResult_ = JobResult::kDone;

  std::unique_ptr<CFullPageFormatDlg> fullPageDlg_;
  std::unique_ptr<CContactSheetFormatDlg> contactSheetDlg_;
  std::unique_ptr<CPageSettingsDlg> pageDlg_;
  std::unique_ptr<CPrinterSettingsDlg> printerDlg_;
  std::unique_ptr<CContactSheetOutputDlg> outputDlg_;
  std::unique_ptr<CHeaderFooterDlg> bandDlgs_[3];
};

}  // namespace print
