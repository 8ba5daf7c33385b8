#pragma once
// CPageView: the viewer's pane of the pages of a multi-page image (a TIFF of several pages),
// a column of page thumbnails with captions under a strip of a previous-page arrow, an
// editable list of page numbers and a next-page arrow. Choosing a page shows it in the viewer;
// the viewer keeps the pane's selection on the page it shows.
//
// The thumbnails come from a worker thread of the pane that decodes the pages of the pane's
// own image object (never the viewer's), the pages in view first. The worker publishes each
// thumbnail once (release) and asks the list to redraw that page; the UI thread reads the
// thumbnails (acquire) and frees them only after the worker has ended.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "filelist/thumbnail_interface.h"
#include "filelist/thumbnail_painter.h"
#include "model/dir_entry.h"
#include "panes/docking_control_bar.h"
#include "platform/sync.h"

class QComboBox;
class QListView;
class QToolButton;
class Viewer;
namespace app {
class COptions;
}  // namespace app
namespace imaging {
class Dib;
}  // namespace imaging
namespace plugins {
class Image;
}  // namespace plugins

namespace viewer {
class PageListModel;
}  // namespace viewer

class CPageView : public CPicoraDockingControlBar, public IThumbnailInterface {
 public:
  static constexpr UINT kListId = 110;
  static constexpr UINT kNextButtonId = 112;
  static constexpr UINT kPrevButtonId = 113;
  static constexpr UINT kPageBoxId = 114;
  // "第 %d 頁": the caption of a page without a name of its own.
  static constexpr UINT kPageCaptionString = 621;

  // `keyPath`: the registry root the pane's own settings (its thumbnail options) read from.
  CPageView(UINT id, const std::string& caption, const std::string& keyPath, QWidget* parent);
  ~CPageView() override;

  // ---- the viewer's calls
  void SetViewer(Viewer* viewer) { viewer_ = viewer; }
  // The pane holds an item and its path is the given item's.
  bool IsShowingItem(const DirEntryRefCountPtr& item) const;
  // 1 when the pane now shows the item's pages; 0 when its contents do not exist yet or the
  // item has fewer than two pages.
  int Load(const DirEntryRefCountPtr& item);
  // Stops the worker and forgets the item, its pages, thumbnails and image.
  void Clear();
  // Selects and reveals the page's item, puts the page into the page box and enables the
  // arrows that lead somewhere. Nothing for a page outside the list.
  void SelectPage(int page);
  // Notes the page item at the top of the list (the worker starts there); answers whether
  // the worker runs.
  bool UpdateFirstVisible();
  void StartWorker();
  // Stops the worker and waits for it under the wait cursor; the decoder is told through its
  // progress callback, so that it returns at its next report.
  void StopWorker();
  void FocusList();
  bool HasFocus() const;
  bool IsListFocused() const;

  // ---- state others read (the viewer, tests)
  int GetPageCount() const { return pageCount_; }
  const std::vector<std::string>& GetPageNames() const { return pageNames_; }
  // The page whose item is selected; -1 when none.
  int GetSelectedPage() const;
  bool IsWorkerRunning() const { return workerRunning_.load(std::memory_order_acquire); }
  // Whether the worker has published the page's thumbnail.
  bool HasThumbnail(int page) const;
  QListView* GetList() const { return list_; }
  QComboBox* GetPageBox() const { return pageBox_; }
  QToolButton* GetNextButton() const { return nextButton_; }
  QToolButton* GetPrevButton() const { return prevButton_; }
  // The cell size of the list's items (the painter's item size for the thumbnail size).
  SIZE GetItemSize() const { return itemSize_; }

  // Draws page `page` into `cell` as the list's custom draw does.
  void DrawPage(QPainter& dc, const QRect& cell, int page, bool selected);

  // ---- IThumbnailInterface
  bool HasCaptionLines() override { return false; }
  bool HasOverlays() override { return false; }
  bool IsShortcutOverlayShown() override { return true; }
  int GetThumbCaptionLineCount(int) override { return 1; }
  bool GetThumbCaptionField(int, int, std::string&) override { return false; }
  int GetThumbCaptionEntryCount() override { return 0; }
  int GetThumbCaptionLineTotal() override { return 0; }
  int GetTileLineCount(int) override { return 1; }
  bool GetTileField(int, int, std::string&) override { return false; }
  int GetTileEntryCount() override { return 0; }
  int GetItemIconIndex(int) override { return -1; }
  QIcon GetItemIcon(int, bool) override { return {}; }
  imaging::SharedDib* GetItemThumbnail(int, bool) override { return nullptr; }
  // A new copy of the page's thumbnail with one reference; null while it has none.
  imaging::SharedDib* QueryItemThumbnail(int item, bool) override;
  bool AreLabelsShown() override { return true; }
  bool IsDropShadowShown() override { return true; }
  bool IsThumbBorderShown() override { return true; }
  bool IsOuterBorderShown() override { return true; }
  int GetListKind() override { return 0; }
  SIZE GetItemImageSize(int) override { return SIZE{0, 0}; }
  COLORREF GetBackgroundColor() override;
  COLORREF GetFocusRectColor(int item) override;
  COLORREF GetThumbnailColor() override;
  COLORREF GetInfoTextColor() override;
  COLORREF GetLabelTextColor() override;
  bool IsHighQualityScaling() override;
  void DrawItemOverlays(int, QPainter&, const RECT&, bool) override {}
  bool HitTestOverlay(int, POINT, POINT) override { return false; }

  // Before showing, the pane takes the width of one column of items.
  void setVisible(bool visible) override;

 protected:
  void CreateContents() override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  SIZE ThumbSize() const;
  void ApplyListColours();
  void FreeThumbnails();
  // The worker's loop and one page of it.
  void WorkerMain(SIZE thumb);
  void DecodePage(int page, SIZE thumb);
  static int32_t AbortProgress(void* context, int32_t done, int32_t total);
  // The user's choices.
  void OnCurrentItemChanged(int row);
  void OnPageBoxSelected(int index);
  void OnPageBoxReturn();
  // Page Up and Page Down (with Shift: by page) anywhere in the pane; true when consumed.
  bool OnPaneKey(QKeyEvent* event);
  void RunViewerCommand(UINT id);

  Viewer* viewer_ = nullptr;
  std::unique_ptr<app::COptions> options_;
  ThumbnailPainter painter_;
  viewer::PageListModel* model_ = nullptr;
  QListView* list_ = nullptr;
  QToolButton* nextButton_ = nullptr;
  QToolButton* prevButton_ = nullptr;
  QComboBox* pageBox_ = nullptr;
  SIZE itemSize_{0, 0};

  DirEntryRefCountPtr item_;
  std::unique_ptr<plugins::Image> image_;
  int pageCount_ = 0;
  std::vector<std::string> pageNames_;
  std::unique_ptr<std::atomic<imaging::Dib*>[]> pageThumbs_;

  std::thread workerThread_;
  std::atomic<bool> workerRunning_{false};
  std::atomic<bool> abortRequested_{false};
  std::atomic<int> firstVisible_{0};
  platform::Event wakeEvent_{false, false};
  std::mutex lock_;
  bool selecting_ = false;
};
