/*
 * Two kinds of image view turn painting, scrolling and mouse events into work for their owner.
 * VImageView sends commands and direct calls to the Viewer and draws text overlays over the
 * picture; CCImageView owns the image it shows and tells its comparator pane about scrolls. In
 * VImageView the right button's press, move and release share state: the press notes the point, a
 * move may turn it into a file drag, and the release acts on what has happened since. Both set up
 * colour management before the base class paints.
 */
#include "viewer/vimage_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <cstdlib>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "app/settings/viewer_options.h"
#include "plugins/image/image.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_frame_tables.h"

namespace viewer {
namespace {

// Qt leaves the button just released out of buttons(), so on a release the flags name what is
// still held.
UINT KeysOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) {
  UINT keys = 0;
  if (buttons & Qt::LeftButton) keys |= plugins::MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= plugins::MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= plugins::MK_MBUTTON;
  if (mods & Qt::ShiftModifier) keys |= plugins::MK_SHIFT;
  if (mods & Qt::ControlModifier) keys |= plugins::MK_CONTROL;
  return keys;
}

}  // namespace

// ---------------------------------------------------------------- the viewer's view

VImageView::VImageView(Viewer& viewer, QWidget* host) : ImageView(host), viewer_(viewer) {
  // Notifications go to the viewer's window. The viewer is kept by reference and must outlive this
  // view.
  SetNotifyTarget(viewer.GetSafeHwnd(), WM_IMAGEVIEW_NOTIFY);
  SetFullQuality(true);
  // The select tool and the zoom area draw selections.
  SetSelectionEnabled(true);
}

VImageView::~VImageView() = default;

void VImageView::OnDecodeStep() {
  viewer_.UpdateDecodeProgress();
}

void VImageView::Paint(QPainter& dc, const QRect& rect) {
  // With painting off, the overlay boxes also keep their last values.
  if (!paintEnabled_) return;
  if (app::CPicoraColorManager* colors = viewer_.GetColorManager())
    colors->PrepareDC(&dc, colors->IsEnabledForViewer());
  ImageView::Paint(dc, rect);
  // The overlays are drawn last, over the image, at the view's edges.
  headerRect_ = footerRect_ = QRect();
  // The boxes were emptied just before, so an overlay that is not drawn leaves an empty one, which
  // RepaintOverlays skips.
  overlays_.Draw(dc, this->rect(), &headerRect_, &footerRect_);
}

void VImageView::SetOverlays(const CTextOverlaySettings& overlays) {
  // Asks for a repaint of the old boxes while they are still known, so that text switched off is
  // wiped.
  RepaintOverlays();
  overlays_ = overlays;
  // The new boxes are known once drawn: the next paint draws them, wherever they fall.
  if (overlays_.IsAnyShown()) update();
}

// Repaints the overlays' places and, after a scroll, the places their pixels were carried to. A
// box at 10 after a scroll of 30 to the right has left a copy at -20.
void VImageView::RepaintOverlays(int dx, int dy) {
  for (const QRect& box : {headerRect_, footerRect_}) {
    if (box.isEmpty()) continue;
    update(box);
    if (dx != 0 || dy != 0) update(box.translated(-dx, -dy));
  }
}

POINT VImageView::ScrollBy(int dx, int dy) {
  RepaintOverlays();
  const POINT moved = ImageView::ScrollBy(dx, dy);
  // Uses the distance really moved, which can be shorter than asked for at the edge of the
  // picture.
  RepaintOverlays(moved.x, moved.y);
  return moved;
}

void VImageView::OnButtonDown(int x, int y, UINT keys) {
  viewer_.setFocus();
  ImageView::OnButtonDown(x, y, keys);
}

void VImageView::OnButtonUp(int x, int y, UINT keys) {
  if (IsToolZoom() && !IsSelecting()) {
    // The zoom tool acts on the release, and not when a selection is being drawn. Zooming scrolls
    // too, so the scroll mark is cleared afterwards; a later right click would otherwise pass for
    // a pan.
    viewer_.ZoomToolClick(QPoint(x, y));
    ClearScrolledInTool();
  }
  ImageView::OnButtonUp(x, y, keys);
}

void VImageView::OnSelectionMade() {
  // An ordinary selection just stays; one drawn for Zoom Area is fitted, and ZoomToSelection ends
  // the pending state.
  if (viewer_.IsZoomAreaPending()) viewer_.ZoomToSelection();
}

void VImageView::OnClickInSelection() {
  viewer_.ZoomToSelection();
}

void VImageView::mousePressEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  switch (event->button()) {
    case Qt::RightButton:
      rightDown_ = POINT{p.x(), p.y()};
      dragged_ = false;
      ImageView::mousePressEvent(event);
      return;
    case Qt::MiddleButton:
      viewer_.SendCommand(VIEWER_VIEW_FULLSCREEN);
      return;
    default:
      ImageView::mousePressEvent(event);
      return;
  }
}

void VImageView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) {
    ImageView::mouseReleaseEvent(event);
    return;
  }
  const QPoint p = event->position().toPoint();
  // This far-off point stands for no right press, so later moves cannot start a drag from it.
  rightDown_ = POINT{0x7FFF, 0x7FFF};
  if (IsToolZoom()) {
    // A right drag in the zoom tool pans; only a click zooms out.
    if (!WasScrolledInTool()) viewer_.SendCommand(VIEWER_ZOOM_OUT);
  } else if (!(IsToolSelect() && WasScrolledInTool())) {
    // The left button still down while the right comes up switches full screen instead of opening
    // the menu.
    if (event->buttons() & Qt::LeftButton) {
      ClearSelection();
      viewer_.SendCommand(VIEWER_VIEW_FULLSCREEN);
    } else if (!dragged_) {
      const QPoint global = mapToGlobal(p);
      QContextMenuEvent menu(QContextMenuEvent::Mouse, viewer_.mapFromGlobal(global), global,
                             event->modifiers());
      // The viewer opens the menu, so the event carries the position in the viewer's coordinates.
      QApplication::sendEvent(&viewer_, &menu);
    }
  }
  // Cleared after the tests above, which need to know whether this press panned.
  ClearScrolledInTool();
  OnMouseMove(p.x(), p.y(), KeysOf(event->buttons(), event->modifiers()));
}

void VImageView::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  const UINT keys = KeysOf(event->buttons(), event->modifiers());
  viewer_.OnCursorMove(event->globalPosition().toPoint());
  viewer_.OnViewMouseMove(p, keys);
  // Moving further than the threshold along either axis is enough. The point is reset before
  // DragCurrentItem so that one press starts one drag, and dragged_ keeps the menu shut
  // afterwards.
  if ((keys & plugins::MK_RBUTTON) && RightPointSet() && GetImage() &&
      (std::abs(p.x() - rightDown_.x) > kRightDragThreshold ||
       std::abs(p.y() - rightDown_.y) > kRightDragThreshold)) {
    rightDown_ = POINT{0x7FFF, 0x7FFF};
    if (IsToolNone()) {
      dragged_ = true;
      viewer_.DragCurrentItem();
    }
  }
  if (keys & plugins::MK_SHIFT) viewer_.UpdateDecodeProgress();
  ImageView::mouseMoveEvent(event);
  // The view picks its tool's cursor on every move; a small move leaves a hidden one hidden.
  if (viewer_.IsCursorHidden()) setCursor(Qt::BlankCursor);
}

void VImageView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Double clicks of other buttons are treated as presses below, so a second middle click switches
  // full screen again.
  if (event->button() == Qt::LeftButton && !IsToolZoom()) {
    viewer_.SendCommand(VIEWER_FILE_BROWSER);
    return;
  }
  // In the zoom tool the second click of a pair zooms again, as any click does.
  mousePressEvent(event);
}

void VImageView::contextMenuEvent(QContextMenuEvent* event) {
  // The mouse's menu opens when the right button comes up (a drag must not open it); the
  // keyboard's goes on to the viewer.
  if (event->reason() == QContextMenuEvent::Mouse)
    event->accept();
  else
    event->ignore();
}

// ---------------------------------------------------------------- a comparator pane's view

CCImageView::CCImageView(ComparatorPane& pane)
    : ImageView(pane.GetPaneWindow()),
      pane_(pane),
      colors_(std::make_unique<app::CPicoraColorManager>()) {
  app::COptions* options = pane.GetPaneOptions();
  colors_->SetOptions(options);
  SetBackgroundColor(0x000000);
  SetResampleMode(0);
  // A gamma of 1.0 changes nothing, so SetGamma is called just when the options switch on another
  // value.
  double gamma = 1.0;
  if (options) {
    auto handle = options->GetDisplayOptions();
    auto access = handle.Access();
    if (access->useGamma) gamma = access->gamma;
  }
  if (gamma != 1.0) SetGamma(gamma);
}

CCImageView::~CCImageView() {
  // The view lets go before the owner does. The call names the base class because this class's own
  // SetImage takes a unique_ptr and hides it.
  ImageView::SetImage(nullptr, plugins::kNoRepaint);
  owned_.reset();
}

int CCImageView::SetImage(std::unique_ptr<plugins::Image> image, UINT flags, int page) {
  if (owned_) {
    // The pages go with the image the view held (the display control frees them as it lets
    // go, unless a thread of it still works in them).
    ImageView::SetImage(nullptr, plugins::kNoRepaint);
    owned_.reset();
  }
  // Ownership passes from the caller here. A null image is allowed: owned_ is then empty, and no
  // colour space is made.
  owned_ = std::shared_ptr<plugins::Image>(image.release());
  colourManaged_ = owned_ && colors_->IsEnabled();
  if (colourManaged_) colors_->CreateImageColorSpace(owned_.get());
  // Whatever the caller's flags say, old pages are not kept and the image is marked as owned.
  return ImageView::SetImage(owned_, (flags & ~plugins::kKeepOldPages) | plugins::kOwnImage, page);
}

void CCImageView::FitToPane() {
  plugins::Image* image = GetImage().get();
  QWidget* parent = parentWidget();
  if (!image || !parent || GetPageSize().cx <= 0) return;
  const SIZE page = GetPageSize();
  // A page of 1000x500 at zoom 0.5 is 500x250. In a parent of 808x608 there are 800x600 to use, so
  // the view sits at 150, 175. A larger picture starts at 4 and is cut to the available size,
  // leaving the rest to scrolling.
  const int zw = int(page.cx * GetZoom() + 0.5);
  const int zh = int(page.cy * GetZoom() + 0.5);
  const int availableW = parent->width() - 8, availableH = parent->height() - 8;
  const int x = (availableW - zw) / 2 > 3 ? (availableW - zw) / 2 : 4;
  const int y = (availableH - zh) / 2 > 3 ? (availableH - zh) / 2 : 4;
  setGeometry(x, y, std::min(availableW, zw), std::min(availableH, zh));
  show();
}

void CCImageView::ScrollToQuiet(int x, int y) {
  // Keeps ScrollBy from reporting this move; otherwise two synchronised panes would go on driving
  // each other.
  quiet_ = true;
  POINT target{x, y};
  SendMessage(plugins::WM_IMAGEVIEW_SCROLL_TO, 0, reinterpret_cast<LPARAM>(&target));
  quiet_ = false;
  update();
}

POINT CCImageView::ScrollBy(int dx, int dy) {
  const POINT before = GetScrollPos();
  const POINT applied = ImageView::ScrollBy(dx, dy);
  // The pane is told the position asked for, not the one reached. From 90 with a step of 30 it
  // hears 120, even if this view stopped at 100.
  if (!quiet_ && pane_.IsScrollSynchronised())
    pane_.FollowScroll(int(before.x) + dx, int(before.y) + dy);
  update();
  return applied;
}

void CCImageView::Paint(QPainter& dc, const QRect& rect) {
  // colourManaged_ was settled when the image was set, so switching colour management on later
  // does not affect an image without a colour space.
  colors_->PrepareDC(&dc, colourManaged_ && colors_->IsEnabled());
  ImageView::Paint(dc, rect);
}

void CCImageView::FocusPane() {
  if (QWidget* window = pane_.GetPaneWindow()) window->setFocus();
}

void CCImageView::OnButtonDown(int x, int y, UINT keys) {
  FocusPane();
  ImageView::OnButtonDown(x, y, keys);
}

void CCImageView::mousePressEvent(QMouseEvent* event) {
  // The focus moves before the menu opens, so the menu's commands meet the pane that was clicked.
  if (event->button() == Qt::RightButton) {
    FocusPane();
    pane_.ShowContextMenu(event->globalPosition().toPoint());
  }
  ImageView::mousePressEvent(event);
}

}  // namespace viewer
