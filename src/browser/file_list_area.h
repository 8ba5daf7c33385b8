#pragma once
// The browser's file-list area: CWrapperWnd, the main view of the browser frame, stacks the
// area's parts from top to bottom inside a one-pixel frame in the theme's hot-text colour:
// the view-filter strip, a row with the file-list tool bar and the thumbnail-size slider,
// in filmstrip mode the large preview (CViewPane2), and the file list. In selective browsing
// the selective-browsing pane (a child of the frame) takes the area's left side. Neither
// window handles commands: their tool bars route every command to the frame.
#include <QPointer>

#include "app/settings/options.h"
#include "browser/selective/selective_browsing_host.h"
#include "filelist/file_list_controller.h"
#include "ui/window.h"

class CBrowser;
class CFileListCtrl;
class CPicoraToolBar;
class CPreviewCtrl;
class CThumbSizeCtrl;
class IBrowser;
namespace app {
class CPicoraColorManager;
}  // namespace app
namespace ui {
class ToolBar;
}  // namespace ui

// The large preview above a filmstrip: a preview control with a small tool bar centred under
// it, made on the pane's first show.
class CViewPane2 : public ui::Wnd {
 public:
  static constexpr UINT kId = 111;
  static constexpr UINT kPreviewId = 102;
  static constexpr UINT kToolBarId = 0xE805;
  static constexpr UINT kToolBarResource = 482;

  CViewPane2(IBrowser* host, app::CPicoraColorManager* colorManager);
  ~CViewPane2() override;
  CViewPane2(const CViewPane2&) = delete;
  CViewPane2& operator=(const CViewPane2&) = delete;

  // A hidden child of `parent` named "ViewPane2".
  bool Create(QWidget* parent);
  // The preview loads its image again with the current options; nothing before it exists.
  void ReloadPreview();

  CPreviewCtrl* GetPreview() const { return preview_; }
  CPicoraToolBar* GetToolBar() const { return toolBar_; }
  int GetToolBarRowHeight() const { return toolBarRowHeight_; }
  bool IsContentCreated() const { return created_ != 0; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void CreateContents();
  void Layout();

  CPreviewCtrl* preview_ = nullptr;  // owned (a child); made on the first show
  CPicoraToolBar* toolBar_ = nullptr;
  IBrowser* host_;
  int toolBarRowHeight_ = 0;
  int created_ = 0;
  app::CPicoraColorManager* colourManager_;
};

class CWrapperWnd : public ui::Wnd, public IFileListArea {
 public:
  static constexpr int kFrameWidth = 1;
  static constexpr int kSliderWidth = 150;
  // Narrower than the slider and this much room for the tool bar, the row has no slider.
  static constexpr int kMinWidthForSlider = 150 + 300;
  static constexpr int kPreviewMargin = 52;
  static constexpr int kMinPreviewHeight = 40;

  explicit CWrapperWnd(CBrowser* browser);
  ~CWrapperWnd() override;
  CWrapperWnd(const CWrapperWnd&) = delete;
  CWrapperWnd& operator=(const CWrapperWnd&) = delete;

  // A visible child of `parent` named "Wrapper".
  bool Create(QWidget* parent);
  // The parts to place; any may be null.
  void SetChildren(QWidget* filterStrip, ui::ToolBar* toolBar, CFileListCtrl* listCtrl,
                   CViewPane2* largePreview, ISelectiveBrowsingPane* selectivePane,
                   CThumbSizeCtrl* thumbSizeCtrl);
  // Places the parts for the client size, the view filter's mode and the list options.
  void RecalcLayout() override;
  void ReloadPreview() override;
  void ToggleSelectiveBrowsingAutoHide();

  // The area inside the frame, in the wrapper's coordinates.
  QRect GetInnerRect() const;
  CViewPane2* GetLargePreview() const { return largePreview_; }
  void SetSelectivePane(ISelectiveBrowsingPane* pane) { selectivePane_ = pane; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Each step places its part from `top` down and answers the new top.
  int PlaceStrip(const QRect& client, int top);
  int PlaceToolBarRow(const QRect& client, int top);
  int PlaceSelectivePane(const QRect& client, int top);  // answers the list's left edge
  int PlaceLargePreview(const QRect& client, int top);

  QPointer<QWidget> filterStrip_;
  QPointer<ui::ToolBar> toolBar_;
  QPointer<CFileListCtrl> listCtrl_;
  QPointer<CViewPane2> largePreview_;
  ISelectiveBrowsingPane* selectivePane_ = nullptr;
  QPointer<CThumbSizeCtrl> thumbSizeCtrl_;
  app::COptions::Handle<app::CFileListOptions> fileListOptions_;
  CBrowser* browser_;
};
