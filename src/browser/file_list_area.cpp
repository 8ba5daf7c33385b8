/*
 * Lays out the file-list area by hand, without Qt layouts. CWrapperWnd runs its Place steps on
 * each resize or RecalcLayout call: each step takes the current top edge and returns the next one
 * or, for the selective pane, the list's left edge, and the list gets what remains. View style,
 * filmstrip mode and filter mode are read afresh on each run, so a change to them shows only after
 * another RecalcLayout. CViewPane2 builds its contents on first show and splits its height between
 * preview and tool bar.
 */
#include "browser/file_list_area.h"

#include <QPainter>
#include <algorithm>

#include "browser/browser_frame.h"
#include "filelist/file_list_ctrl.h"
#include "filelist/thumb_size_ctrl.h"
#include "foundation/controls/theme.h"
#include "panes/preview_ctrl.h"
#include "panes/tool_bar.h"
#include "ui/draw.h"
#include "ui/frame/frame_wnd.h"
#include "ui/frame/tool_bar.h"

namespace {

// The view modes ("FLStyle") whose row has no thumbnail-size slider: details, list, icons.
bool HasNoThumbnails(int style) {
  return style >= 1 && style <= 3;
}

}  // namespace

// ------------------------------------------------------------------ CViewPane2

CViewPane2::CViewPane2(IBrowser* host, app::CPicoraColorManager* colorManager)
    : host_(host), colourManager_(colorManager) {}

CViewPane2::~CViewPane2() = default;

bool CViewPane2::Create(QWidget* parent) {
  setParent(parent);
  setObjectName(QStringLiteral("ViewPane2"));
  ui::SetControlId(this, kId);
  hide();
  return true;
}

void CViewPane2::showEvent(QShowEvent* event) {
  ui::Wnd::showEvent(event);
  // Contents are built once; a later show only brings back the bar that hideEvent hid.
  if (!created_) CreateContents();
  if (toolBar_) toolBar_->show();
}

void CViewPane2::hideEvent(QHideEvent* event) {
  ui::Wnd::hideEvent(event);
  if (created_ && toolBar_) toolBar_->hide();
}

void CViewPane2::CreateContents() {
  preview_ = new CPreviewCtrl(host_, colourManager_);
  preview_->Create(this, kPreviewId, "PreviewCtrl2");
  QWidget* frame = host_ ? static_cast<QWidget*>(host_->GetFrameWnd()) : nullptr;
  toolBar_ = new CPicoraToolBar(kToolBarId, std::string(), frame ? frame : this, this);
  toolBar_->setObjectName(QStringLiteral("ViewPane2ToolBar"));
  ui::SetControlId(toolBar_, kToolBarId);
  toolBar_->LoadToolBar(kToolBarResource);
  toolBar_->setMovable(false);
  toolBar_->setWindowTitle(QString());
  toolBar_->listedForCustomization = 0;
  // Measured after LoadToolBar so that the hint covers the loaded buttons; Layout below depends on
  // this height.
  toolBarRowHeight_ = toolBar_->sizeHint().height() + 3;
  created_ = 1;
  Layout();
}

void CViewPane2::resizeEvent(QResizeEvent* event) {
  ui::Wnd::resizeEvent(event);
  // A resize before the first show is skipped without loss, because CreateContents ends with a
  // Layout at the current size.
  if (created_) Layout();
}

void CViewPane2::Layout() {
  const int w = width();
  const int h = height();
  if (preview_) preview_->setGeometry(0, 0, w, std::max(0, h - toolBarRowHeight_));
  if (toolBar_) {
    // The bar is centred at its preferred width: with a hint of 200 in a pane of 500 it starts at
    // 150. In a pane of 120 it shrinks to 120 and starts at 0.
    const int barWidth = std::min(w, toolBar_->sizeHint().width());
    toolBar_->setGeometry((w - barWidth) / 2, std::max(0, h - toolBarRowHeight_), barWidth,
                          toolBarRowHeight_);
    toolBar_->raise();
  }
}

void CViewPane2::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  ui::FillSolidRect(painter, GetClientRect(), foundation::GetPaneBackgroundColor());
}

void CViewPane2::ReloadPreview() {
  if (preview_) preview_->ReloadImage();
}

// ------------------------------------------------------------------ CWrapperWnd

CWrapperWnd::CWrapperWnd(CBrowser* browser) : browser_(browser) {
  // Without a browser or options the handle stays empty, and the layout then uses list style 0
  // with filmstrip mode off.
  if (app::COptions* options = browser ? browser->GetOptions() : nullptr)
    fileListOptions_ = options->GetFileListOptions();
}

CWrapperWnd::~CWrapperWnd() = default;

bool CWrapperWnd::Create(QWidget* parent) {
  setParent(parent);
  setObjectName(QStringLiteral("Wrapper"));
  // Resizing repaints only what the parts uncover; the frame paints itself.
  setAttribute(Qt::WA_StaticContents);
  show();
  return true;
}

// Only stores the parts; they move at the next RecalcLayout. The widgets are held in QPointers,
// which turn null when a widget is destroyed, but the selective pane is a plain pointer and must
// be replaced or cleared before it dies.
void CWrapperWnd::SetChildren(QWidget* filterStrip, ui::ToolBar* toolBar, CFileListCtrl* listCtrl,
                              CViewPane2* largePreview, ISelectiveBrowsingPane* selectivePane,
                              CThumbSizeCtrl* thumbSizeCtrl) {
  filterStrip_ = filterStrip;
  toolBar_ = toolBar;
  listCtrl_ = listCtrl;
  largePreview_ = largePreview;
  selectivePane_ = selectivePane;
  thumbSizeCtrl_ = thumbSizeCtrl;
}

QRect CWrapperWnd::GetInnerRect() const {
  return rect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
}

void CWrapperWnd::resizeEvent(QResizeEvent* event) {
  ui::Wnd::resizeEvent(event);
  RecalcLayout();
}

void CWrapperWnd::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QColor colour = ui::ToQColor(foundation::GetThemedHotTextColor());
  const QRect all = rect();
  const QRect inner = GetInnerRect();
  // The frame only: the parts paint the inside.
  painter.fillRect(QRect(all.left(), all.top(), all.width(), kFrameWidth), colour);
  // QRect's bottom() and right() are the last pixel inside the rectangle, so these two strips fit
  // only because the frame is one pixel wide.
  painter.fillRect(QRect(all.left(), all.bottom(), all.width(), kFrameWidth), colour);
  painter.fillRect(QRect(all.left(), inner.top(), kFrameWidth, inner.height()), colour);
  painter.fillRect(QRect(all.right(), inner.top(), kFrameWidth, inner.height()), colour);
}

void CWrapperWnd::RecalcLayout() {
  const QRect client = GetInnerRect();
  // One past the last inner row, unlike QRect::bottom(), so that bottom - top is a height.
  const int bottom = client.top() + client.height();
  int top = client.top();
  top = PlaceStrip(client, top);
  top = PlaceToolBarRow(client, top);
  // The pane starts below the tool bar row and moves only the list's left edge; the large preview
  // keeps the full width, and the raised pane covers its left part.
  const int listLeft = PlaceSelectivePane(client, top);
  top = PlaceLargePreview(client, top);
  if (listCtrl_)
    listCtrl_->setGeometry(listLeft, top, std::max(0, client.left() + client.width() - listLeft),
                           std::max(0, bottom - top));
  if (thumbSizeCtrl_) thumbSizeCtrl_->repaint();
}

int CWrapperWnd::PlaceStrip(const QRect& client, int top) {
  if (!filterStrip_) return top;
  const int height = CViewFilterCtrl::GetHeight();
  filterStrip_->setGeometry(client.left(), top, client.width(), height);
  return top + height;
}

int CWrapperWnd::PlaceToolBarRow(const QRect& client, int top) {
  // The row needs both parts; if either is missing, neither is moved and the next part starts at
  // the same top.
  if (!toolBar_ || !thumbSizeCtrl_) return top;
  const int rowHeight = toolBar_->sizeHint().height() + 3;
  const int style = fileListOptions_ ? fileListOptions_.Access()->listStyle : 0;
  // At an inner width of 450 the slider takes the right 150 and the bar the other 300; at 449, or
  // in styles 1 to 3 at any width, the bar gets the whole row.
  const bool hideSlider = HasNoThumbnails(style) || client.width() < kMinWidthForSlider;
  if (hideSlider) {
    toolBar_->setGeometry(client.left(), top, client.width(), rowHeight);
  } else {
    const int sliderLeft = std::max(client.left(), client.left() + client.width() - kSliderWidth);
    thumbSizeCtrl_->setGeometry(sliderLeft, top, kSliderWidth, rowHeight);
    toolBar_->setGeometry(client.left(), top, sliderLeft - client.left(), rowHeight);
  }
  toolBar_->show();
  thumbSizeCtrl_->setVisible(!hideSlider);
  return top + rowHeight;
}

int CWrapperWnd::PlaceSelectivePane(const QRect& client, int top) {
  QWidget* pane = selectivePane_ ? selectivePane_->GetPaneWindow() : nullptr;
  if (!pane) return client.left();
  CViewFilter* filter = browser_ ? browser_->GetViewFilter() : nullptr;
  // Outside selective mode the pane is hidden and the list starts at the inner left edge.
  if (!filter || !filter->IsSelectiveMode()) {
    pane->hide();
    return client.left();
  }
  const int width = selectivePane_->IsAutoHide() ? selectivePane_->GetCollapsedWidth()
                                                 : selectivePane_->GetPaneWidth();
  const QRect area(client.left(), top, std::max(0, width),
                   std::max(0, client.top() + client.height() - top));
  // The pane is the frame's child: its rectangle in the frame's coordinates.
  QWidget* parent = pane->parentWidget();
  // Going through global coordinates works whatever the nesting between the wrapper and the pane's
  // parent.
  const QPoint origin =
      parent ? parent->mapFromGlobal(mapToGlobal(area.topLeft())) : area.topLeft();
  pane->setGeometry(QRect(origin, area.size()));
  pane->raise();
  pane->show();
  // Uses the clamped width, so a negative pane width cannot push the list out to the left.
  return client.left() + area.width();
}

int CWrapperWnd::PlaceLargePreview(const QRect& client, int top) {
  if (!largePreview_) return top;
  const int filmstrip = fileListOptions_ ? fileListOptions_.Access()->filmstripMode : 0;
  if (!filmstrip) {
    largePreview_->hide();
    return top;
  }
  const int cellHeight = listCtrl_ ? int(listCtrl_->GetCellSize().cy) : 0;
  const int bottom = client.top() + client.height();
  // Leaves the list one row of cells plus the margin: with 600 left and cells 120 high the preview
  // gets 428 and the list 172. With 180 left the result of 8 is raised to 40, and the list gets
  // 140.
  const int height = std::max(kMinPreviewHeight, (bottom - top) - cellHeight - kPreviewMargin);
  largePreview_->setGeometry(client.left(), top, client.width(), height);
  largePreview_->show();
  return top + height;
}

void CWrapperWnd::ReloadPreview() {
  if (largePreview_) largePreview_->ReloadPreview();
}

void CWrapperWnd::ToggleSelectiveBrowsingAutoHide() {
  // Changes only the pane's state; PlaceSelectivePane picks the collapsed or full width from it on
  // its next run.
  if (selectivePane_) selectivePane_->SetAutoHide(!selectivePane_->IsAutoHide());
  if (browser_) browser_->setFocus();
}
