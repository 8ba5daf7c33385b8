// The viewer's zoom and view tools: the zoom commands (steps, fit modes, zoom lock, Zoom To,
// zoom to a selection or an area), pan lock, the three mouse tools, the resampling level, the
// fit box, reloading with the zoom kept, the decode progress and pixel information in the
// status bar, and the wheel and keys of the image.
#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QToolBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/settings/options.h"
#include "app/settings/thumbnail_options.h"
#include "app/settings/viewer_options.h"
#include "imaging/dib.h"
#include "imaging/handles.h"
#include "panes/docking_control_bar.h"
#include "panes/menu_bar.h"
#include "panes/status_bar.h"
#include "panes/tool_bar.h"
#include "platform/thread.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "resources/strings.h"
#include "ui/cmd_ui.h"
#include "ui/drag_drop.h"
#include "viewer/image_view_wnd.h"
#include "viewer/tool_bars/tool_bars.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer/zoom_steps.h"
#include "viewer/zoom_to_dlg.h"

using namespace viewer;

namespace {

// The first two are pane positions in the status bar, and kProgressRange is the full scale that
// SetPaneProgress values are measured against. UpdateDecodeProgress hands the view's progress on
// unscaled, so the two scales must stay the same.
constexpr int kPaneProgress = 6;
constexpr int kPaneDescription = 7;
constexpr int kProgressRange = 10000;
constexpr UINT kStringRed = 756, kStringGreen = 757, kStringBlue = 758;

// A rectangle whose sides are reversed counts as empty too: left 10 and right 4 gives true.
bool IsEmptyRect(const RECT& r) {
  return r.right <= r.left || r.bottom <= r.top;
}

// Text beyond 159 characters is cut off, and the result is still terminated. The values go through
// C varargs, so strings must be passed as const char*, not as std::string.
std::string Printf(const char* format, auto... values) {
  char text[160];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

}  // namespace

// ---------------------------------------------------------------- the message table

const ui::MessageMap& Viewer::ZoomMap() {
  // The map is built once, on the first call, and chains to ItemListMap. The ranges rely on the
  // command ids being consecutive. VIEWER_ZOOM_AUTO is entered as a range of one because OnZoomFit
  // needs the id to choose its mode, which a plain Command entry does not pass.
  static const auto map =
      ui::MessageMap::For<Viewer>(ItemListMap())
          .CommandRange(VIEWER_ZOOM_IN, VIEWER_ZOOM_OUT, &Viewer::OnZoomStep)
          .UpdateRange(VIEWER_ZOOM_IN, VIEWER_ZOOM_OUT, &Viewer::OnUpdateZoomStep)
          .Command(VIEWER_ZOOM_100, &Viewer::OnZoom100)
          .Update(VIEWER_ZOOM_100, &Viewer::OnUpdateZoomMode)
          .CommandRange(VIEWER_ZOOM_AUTO, VIEWER_ZOOM_AUTO, &Viewer::OnZoomFit)
          .Update(VIEWER_ZOOM_AUTO, &Viewer::OnUpdateZoomMode)
          .CommandRange(VIEWER_ZOOM_WIDTH, VIEWER_ZOOM_HEIGHT, &Viewer::OnZoomFit)
          .UpdateRange(VIEWER_ZOOM_WIDTH, VIEWER_ZOOM_HEIGHT, &Viewer::OnUpdateZoomMode)
          .Command(VIEWER_ZOOM_LOCK, &Viewer::OnZoomLock)
          .Update(VIEWER_ZOOM_LOCK, &Viewer::OnUpdateZoomMode)
          .Command(VIEWER_ZOOM_TO, &Viewer::OnZoomTo)
          .Update(VIEWER_ZOOM_TO, &Viewer::OnUpdateZoomTo)
          .Command(VIEWER_ZOOM_TO_SELECTION, &Viewer::ZoomToSelection)
          .Command(VIEWER_ZOOM_AREA, &Viewer::OnZoomArea)
          .Command(VIEWER_PANLOCK, &Viewer::OnPanLock)
          .Update(VIEWER_PANLOCK, &Viewer::OnUpdatePanLock)
          .CommandRange(VIEWER_SCROLL_MODE, VIEWER_ZOOM_MODE, &Viewer::OnToolMode)
          .UpdateRange(VIEWER_SCROLL_MODE, VIEWER_ZOOM_MODE, &Viewer::OnUpdateToolMode)
          .Command(VIEWER_CYCLE_RESAMPLE_LEVEL, &Viewer::OnCycleResampleLevel);
  return map;
}

// ---------------------------------------------------------------- state

bool Viewer::IsPanLocked() const {
  // Without options there is nowhere to keep the lock, so it reads as off.
  if (!parts_.options) return false;
  auto handle = parts_.options->GetViewerOptions();
  return handle.Access()->panLock != 0;
}

// Stores the mode without changing the zoom; callers that want a new fit call ApplyFitZoom
// afterwards. Extra work happens just on the change into kZoomLock, so setting the lock twice does
// not throw away the image read ahead a second time.
void Viewer::SetZoomMode(int mode) {
  const bool locking = mode == kZoomLock && zoomMode_ != kZoomLock;
  zoomMode_ = mode;
  if (!locking) return;
  // The image read ahead was decoded for a fit: it is decoded again at the kept factor.
  if (plugins::Image* ahead = items_.ahead.image.get()) {
    // The session is ended before the reset, so that the image is not reset under a decode still
    // using it.
    EndAheadSession();
    ahead->Reset(false);
    // The image on screen goes first: reading ahead starts again here only if the view's thread is
    // idle and the current page is complete. Otherwise the image read ahead is left reset.
    if (!(view_ && view_->IsDecodeThreadRunning()) && IsPageComplete(GetCurrentImage()))
      StartAheadDecode();
  }
}

bool Viewer::HasZoomableImage() const {
  plugins::Image* image = GetCurrentImage();
  if (!image || items_.pluginViewShown || !view_) return false;
  // While the view's thread decodes, the format is known already (the decode is begun
  // here); otherwise asking opens the image on this thread.
  const uint32_t format =
      view_->IsDecodeThreadRunning() ? image->info().formatId : image->GetFormatId();
  return format != 0 && format != PI_FORMAT_UNKNOWN;
}

// ---------------------------------------------------------------- the fit box

int Viewer::GetBarHeight(int bar) const {
  // Bar 0 is the menu, 1 the tool bar, and other values mean the status bar. Without options all
  // of them count as shown.
  QWidget* widget = nullptr;
  int shown = 0;
  if (parts_.options) {
    auto handle = parts_.options->GetViewerOptions();
    auto access = handle.Access();
    shown = bar == 0 ? access->showMenu : bar == 1 ? access->showToolbar : access->showStatusbar;
  } else {
    shown = 1;
  }
  widget = bar == 0   ? static_cast<QWidget*>(menuBar_)
           : bar == 1 ? static_cast<QWidget*>(mainToolBar_)
                      : static_cast<QWidget*>(statusBar_);
  if (!shown || !widget) return 0;
  // A bar that is switched on but not yet visible, as before the window is first shown, is
  // measured by its size hint, so the fit box comes out right before the first layout.
  const int height = widget->isVisible() ? widget->height() : widget->sizeHint().height();
  // Two pixels are added for a bar that takes part: a tool bar 24 high counts as 26, while one
  // switched off counts as 0.
  return height + 2;
}

// The first case that applies wins: the edit view, then the whole monitor in full screen, then the
// monitor's work area less the window's own parts for an auto-sized window, and last the image
// window as it stands.
SIZE Viewer::GetFitBox(bool autoSize) const {
  if (editMode_ && editor_) {
    // The edit view's client area, each side five pixels short where it has them to spare.
    const QSize client = editor_->GetViewClientSize();
    // 800 becomes 795, while 5 stays 5 and 0 stays 0, so a tiny or unlaid view does not turn
    // negative.
    const auto shorter = [](int side) { return side > 5 ? side - 5 : side; };
    return SIZE{shorter(client.width()), shorter(client.height())};
  }
  const QScreen* monitor = screen() ? screen() : QGuiApplication::primaryScreen();
  if (IsFullScreen() && monitor) {
    const QSize size = monitor->geometry().size();
    return SIZE{size.width(), size.height()};
  }
  if (autoSize && monitor) {
    // The window frame as the window system draws it once shown; before that, the style's
    // title bar and frames of 4 pixels.
    int frameX = 4, frameY = 4;
    int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    if (isVisible()) {
      // The bottom frame is taken as the top one too, and what is left above the client area is
      // the caption. With 8 pixels below and 39 above, frameY is 8 and caption 31.
      const QRect outer = frameGeometry(), inner = geometry();
      frameX = std::max(0, (outer.width() - inner.width()) / 2);
      frameY = std::max(0, outer.bottom() - inner.bottom());
      caption = std::max(0, inner.top() - outer.top() - frameY);
    }
    // Five frame widths are left free in each direction. A work area of 1920x1040 with frames of
    // 8, a caption of 31 and bars adding up to 72 gives 1880 by 1040 - 40 - 31 - 72 = 897.
    const QRect work = monitor->availableGeometry();
    return SIZE{work.width() - 5 * frameX, work.height() - 5 * frameY - GetBarHeight(0) - caption -
                                               GetBarHeight(2) - GetBarHeight(1)};
  }
  if (!imageWnd_) return SIZE{0, 0};
  return SIZE{imageWnd_->width(), imageWnd_->height()};
}

SIZE Viewer::GetAutoSizeFitBox() const {
  // An empty box tells the caller that no fit applies, since the zoom is then not derived from the
  // window.
  if (!IsFitMode(zoomMode_)) return SIZE{0, 0};
  bool autoSize = false;
  if (parts_.options) {
    auto handle = parts_.options->GetViewerOptions();
    autoSize = handle.Access()->autoSizeWindow != 0;
  }
  return GetFitBox(autoSize && !isMaximized());
}

// ---------------------------------------------------------------- zooming

void Viewer::SetZoomFactor(double factor, bool refit) {
  // All zoom changes in this file come through here; a factor of 1.0 is 100 percent. The zoom mode
  // is left alone, so callers set it themselves. In edit mode refit has no effect, and the
  // navigator is not told.
  if (editMode_ && editor_) {
    // The edit tabs take the zoom; the image window waits behind them.
    editor_->SetViewZoom(factor);
    UpdateStatusBar();
    return;
  }
  if (!view_) return;
  // The order matters: the layout and the scroll range follow from the new factor, and callers
  // such as ZoomToSelection read the scroll range and the view's size as soon as this returns.
  view_->SetZoom(factor);
  view_->Layout();
  view_->UpdateScrollRange();
  UpdateStatusBar();
  // The navigator's slider shows the zoom the status bar shows.
  if (navigatorPane_) navigatorPane_->SetZoomPercent(int(std::lround(view_->GetZoom() * 100)));
  if (refit) {
    // The window follows the image's new size when it sizes itself; otherwise the size is the
    // user's from now on.
    bool autoSize = false;
    // The handle is a temporary that ends with this statement, so the options are not held while
    // AutoSizeToImage runs.
    if (parts_.options) autoSize = parts_.options->GetViewerOptions().Access()->autoSizeWindow != 0;
    if (autoSize && !IsFullScreen() && !isMaximized())
      AutoSizeToImage();
    else
      autoSized_ = false;
  }
  // The slider above is set even in a hidden pane; the timer is started just for a visible one,
  // 100 ms after the zoom.
  if (navigatorPane_ && navigatorPane_->isVisible()) SetTimer(kNavigatorTimer, 100);
}

// Works out the factor for the current mode without applying it. With editing set, editor_ must
// exist, and editMode_ must agree, because GetFitBox tests both for itself.
std::optional<double> Viewer::FitZoomFor(SIZE image, bool editing) const {
  bool autoSize = false;
  FitRequest r;
  if (parts_.options) {
    auto handle = parts_.options->GetViewerOptions();
    auto access = handle.Access();
    autoSize = access->autoSizeWindow != 0;
    r.autoShrink = access->autoShrink != 0;
    r.autoZoom = access->autoZoom != 0;
  }
  // While sizing_ is set, the present image window is the box even when auto-size is on; otherwise
  // an auto-sized window is fitted against the space the screen has for it.
  const SIZE box = GetFitBox(!editing && autoSize && !isMaximized() && !sizing_);
  // Edit views not laid out yet have no area to fit into.
  if (editing && (box.cx <= 0 || box.cy <= 0)) return std::nullopt;
  r.mode = zoomMode_;
  r.imageWidth = image.cx;
  r.imageHeight = image.cy;
  r.boxWidth = box.cx;
  r.boxHeight = box.cy;
  r.currentZoom = editing ? editor_->GetZoom() : view_ ? view_->GetZoom() : 1.0;
  return FitZoomFactor(r);
}

// Fits the shown picture by zoomMode_, so the mode has to be set before the call. It passes refit
// as false: sizing the window to the image is left to the caller, as OnZoomFit does.
void Viewer::ApplyFitZoom() {
  const bool editing = editMode_ && editor_;
  if (!editing && (!view_ || !view_->GetImage())) return;
  SIZE image = SIZE{0, 0};
  if (editing) {
    const QSize edited = editor_->GetViewImageSize();
    image = SIZE{edited.width(), edited.height()};
  } else {
    image = view_->GetPageSize();
  }
  const std::optional<double> factor = FitZoomFor(image, editing);
  if (!factor) return;
  if (editing) {
    // The tabs zoom by whole percents: rounded down, the picture stays inside its area.
    SetZoomFactor(std::max(0.01, std::floor(*factor * 100) / 100), false);
    return;
  }
  // This refers to the view's own pointer, while fittedImage_ is locked for the comparison and
  // does not keep a picture alive. The same picture, box and mode give the same factor, which is
  // why the doubles can be compared exactly.
  const std::shared_ptr<plugins::Image>& shown = view_->GetImage();
  if (shown == fittedImage_.lock() && view_->IsExplicitZoom() && view_->GetZoom() == *factor) {
    // The fit made a moment ago for the same picture (showing a picture fits it, and so does
    // the laid-out window after it). The view's zoom would wait for the decode thread that has
    // just begun, up to tens of milliseconds, to decide again what it decided then.
    view_->Layout();
    view_->UpdateScrollRange();
    UpdateStatusBar();
  } else {
    SetZoomFactor(*factor, false);
    fittedImage_ = shown;
  }
  // Both paths end at the origin, so a fit gives up the scroll position. ReloadImage reads the
  // position before it fits and puts it back afterwards.
  ScrollViewToOrigin();
}

void Viewer::KeepPointerOnButton(UINT command, const std::function<void()>& act) {
  // A pointer that rested on the button stays on it when the tool bar moves under it (an
  // auto-sized window changes size with the image).
  QWidget* button = nullptr;
  if (mainToolBar_) {
    if (QAction* action = mainToolBar_->GetAction(command))
      button = mainToolBar_->widgetForAction(action);
  }
  // Taken before act, in the button's own coordinates, because act may move the tool bar. Without
  // a tool bar or button wasOver is false, and act still runs once.
  const bool wasOver = button && button->isVisible() &&
                       button->rect().contains(button->mapFromGlobal(QCursor::pos()));
  act();
  // The pointer is moved only if it was over the button and no longer is. A button that act has
  // hidden leaves it where it is.
  if (wasOver && button && button->isVisible() &&
      !button->rect().contains(button->mapFromGlobal(QCursor::pos())))
    QCursor::setPos(button->mapToGlobal(button->rect().center()));
}

// Takes one step from the present zoom and leaves zoomMode_ as it was; zoomChangedByUser_ records
// that the zoom on screen is no longer the mode's own.
void Viewer::OnZoomStep(UINT id) {
  if (!GetCurrentImage() || !view_) return;
  const bool in = id == VIEWER_ZOOM_IN;
  // In edit mode the step is taken from the edit view's zoom.
  const double current = editMode_ && editor_ ? editor_->GetZoom() : view_->GetZoom();
  KeepPointerOnButton(id, [&] { SetZoomFactor(ZoomStepPercent(current, in) * 0.01, true); });
  // Taken after the zoom, so the remembered centre belongs to the view as it now stands.
  TakePanPoint();
  zoomChangedByUser_ = true;
}

void Viewer::OnUpdateZoomStep(ui::CmdUI& cmd) {
  const double current = editMode_ && editor_ ? editor_->GetZoom() : view_ ? view_->GetZoom() : 1.0;
  const int percent = ZoomPercentOf(current);
  // Zooming out stops at 1 percent and zooming in at MaxZoomPercent, compared in the percents
  // ZoomPercentOf gives rather than in raw factors.
  const bool room = cmd.Id() == VIEWER_ZOOM_IN ? percent < MaxZoomPercent : percent > 1;
  // HasZoomableImage runs first and may open the image on this thread to learn its format.
  cmd.Enable(HasZoomableImage() && room);
}

void Viewer::OnZoom100() {
  // Pan lock works together with the zoom lock, so choosing another mode ends it. OnZoomFit does
  // the same.
  if (parts_.options) parts_.options->GetViewerOptions().Access()->panLock = 0;
  SetZoomMode(kZoomActualSize);
  KeepPointerOnButton(VIEWER_ZOOM_100, [&] { SetZoomFactor(1.0, true); });
  zoomChangedByUser_ = false;
}

void Viewer::OnZoomFit(UINT id) {
  if (parts_.options) parts_.options->GetViewerOptions().Access()->panLock = 0;
  SetZoomMode(id == VIEWER_ZOOM_WIDTH    ? kZoomFitWidth
              : id == VIEWER_ZOOM_HEIGHT ? kZoomFitHeight
                                         : kZoomFitImage);
  // With this cleared, FitZoomFor measures an auto-sized window against the screen again instead
  // of its present size.
  sizing_ = false;
  ApplyFitZoom();
  bool autoSize = false;
  if (parts_.options) autoSize = parts_.options->GetViewerOptions().Access()->autoSizeWindow != 0;
  // ApplyFitZoom does not size the window, so that is done here, once the zoom it must follow is
  // set.
  if (autoSize && !IsFullScreen() && !isMaximized()) AutoSizeToImage();
  zoomChangedByUser_ = false;
}

// Locking keeps the factor now shown: nothing is zoomed, and the status bar is brought up to date
// just when the mode really changes.
void Viewer::OnZoomLock() {
  if (zoomMode_ != kZoomLock) {
    SetZoomMode(kZoomLock);
    UpdateStatusBar();
  }
  zoomChangedByUser_ = false;
}

void Viewer::OnUpdateZoomMode(ui::CmdUI& cmd) {
  // Actual size is the starting value, which serves VIEWER_ZOOM_100, the one command of this
  // handler without a case below.
  int mode = kZoomActualSize;
  switch (cmd.Id()) {
    case VIEWER_ZOOM_AUTO:
      mode = kZoomFitImage;
      break;
    case VIEWER_ZOOM_WIDTH:
      mode = kZoomFitWidth;
      break;
    case VIEWER_ZOOM_HEIGHT:
      mode = kZoomFitHeight;
      break;
    case VIEWER_ZOOM_LOCK:
      mode = kZoomLock;
      break;
    default:
      break;
  }
  // A plugin's view does its own showing, so the mode commands are then unchecked and disabled,
  // whatever zoomMode_ holds.
  cmd.SetCheck(zoomMode_ == mode && !items_.pluginViewShown ? 1 : 0);
  cmd.Enable(!items_.pluginViewShown);
}

void Viewer::OnZoomTo() {
  if (!view_) return;
  CZoomToDlg dialog(this);
  // The present zoom is offered as a whole percent: 0.667 shows as 67.
  dialog.percentText = Printf("%.0f", view_->GetZoom() * 100);
  dialog.mode = kZoomPercentage;
  dialog.lock = zoomMode_ == kZoomLock;
  if (dialog.DoModal() == ui::IDOK) {
    if (dialog.mode == kZoomPercentage) {
      // 150 percent gives 1.5, and 0 leaves the zoom alone while the mode below is still set.
      const double factor = dialog.percent * 0.01;
      if (factor != 0) SetZoomFactor(factor, true);
      // Without the lock the mode goes back to fitting, but nothing is fitted here: the percentage
      // just applied stays on screen until a later fit.
      SetZoomMode(dialog.lock ? kZoomLock : kZoomFitImage);
    } else {
      SetZoomMode(dialog.mode);
      ApplyFitZoom();
      // The lock has to come last. FitZoomFor reads zoomMode_, so locking first would lose the
      // mode chosen in the dialog before it was applied.
      if (dialog.lock) SetZoomMode(kZoomLock);
    }
  }
  UpdateStatusBar();
}

void Viewer::OnUpdateZoomTo(ui::CmdUI& cmd) {
  cmd.Enable(HasZoomableImage());
}

void Viewer::ZoomToSelection() {
  if (!view_ || !view_->GetImage()) return;
  // Read before ClearSelection wipes it. The rectangle is in page pixels at 100 percent, which is
  // why it is multiplied by the factor further down.
  const RECT selection = view_->GetSelectionRect(1);
  view_->ClearSelection();
  // The pending area ends here even if the selection turns out empty, so the next Zoom Area
  // command starts anew.
  zoomAreaPending_ = false;
  // Nothing selected, nothing to fit: the zoom stays.
  if (IsEmptyRect(selection)) return;
  bool autoSize = false;
  if (parts_.options) {
    auto handle = parts_.options->GetViewerOptions();
    autoSize = handle.Access()->autoSizeWindow != 0;
  }
  const SIZE box = GetFitBox(autoSize && !isMaximized());
  const double factor = SelectionZoomFactor(box.cx, box.cy, selection);
  // With refit set, this may resize the window. The view's size and scroll range are therefore
  // read after it, not before.
  SetZoomFactor(factor, true);
  if (!(view_->IsDecodeThreadRunning()) && !IsPageComplete(GetCurrentImage()))
    view_->StartBackgroundDecode(platform::THREAD_PRIORITY_NORMAL, -1);
  // The middle of the selection goes to the middle of the view, as far as the scroll range allows.
  // For a selection from 100 to 300 at factor 4 in a view 800 wide, cx is 200 and the target is
  // 800 - 400 = 400. Halves are kept as doubles, so an odd width does not shift the centre before
  // it is scaled.
  const double cx = (selection.left + selection.right) / 2.0;
  const double cy = (selection.top + selection.bottom) / 2.0;
  const POINT range = view_->GetScrollRange();
  POINT to{std::clamp<LONG>(LONG(factor * cx - view_->width() / 2.0), 0, range.x),
           std::clamp<LONG>(LONG(factor * cy - view_->height() / 2.0), 0, range.y)};
  // The message carries the address of a local variable, so it must be sent and handled before
  // this method returns, not posted.
  view_->SendMessage(plugins::WM_IMAGEVIEW_SCROLL_TO, 0, reinterpret_cast<LPARAM>(&to));
  view_->repaint();
  zoomChangedByUser_ = true;
}

// While an area is pending the command does nothing. With a selection already under way it just
// cancels that, and a further call then starts the area.
void Viewer::OnZoomArea() {
  if (zoomAreaPending_ || !view_) return;
  if (view_->IsSelecting() || view_->IsSelectionMode()) {
    view_->ClearSelection();
    return;
  }
  // The next drag over the image draws the area; OnSelectionMade fits it.
  view_->SetSelectionMode(true);
  view_->RefreshCursor();
  zoomAreaPending_ = true;
}

void Viewer::ZoomToolClick(const QPoint& viewPoint) {
  if (!view_ || !GetCurrentImage()) return;
  // Zoom and scroll would otherwise show as two separate paints. The rest of the method has no
  // early return, because updates must be switched on again.
  setUpdatesEnabled(false);
  const double before = view_->GetZoom() > 0 ? view_->GetZoom() : 1.0;
  const POINT scroll = view_->GetScrollPos();
  // The page point under the pointer, found before the zoom changes. A click at 300 with scroll
  // 100 at zoom 2 is page point 200; at zoom 3 in a view 800 wide the target is 600 - 400 = 200,
  // which puts that point in the middle.
  const double x = (viewPoint.x() + scroll.x) / before;
  const double y = (viewPoint.y() + scroll.y) / before;
  OnZoomStep(VIEWER_ZOOM_IN);
  const double zoom = view_->GetZoom();
  POINT to{LONG(x * zoom - view_->width() / 2.0), LONG(y * zoom - view_->height() / 2.0)};
  view_->SendMessage(plugins::WM_IMAGEVIEW_SCROLL_TO, 0, reinterpret_cast<LPARAM>(&to));
  setUpdatesEnabled(true);
  view_->repaint();
  if (statusBar_ && statusBar_->isVisible()) statusBar_->repaint();
  zoomChangedByUser_ = true;
}

// ---------------------------------------------------------------- pan lock

void Viewer::TakePanPoint() {
  // Remembers the centre of the view as a fraction of the page rather than in pixels, so that
  // RecentreOnPanPoint can find the same spot in a picture of another size. Without a page size
  // the earlier point stays.
  if (!view_ || !GetCurrentImage()) return;
  const SIZE size = view_->GetPageSize();
  if (size.cx <= 0 || size.cy <= 0) return;
  const POINT centre = GetViewCentre();
  items_.centre = RelativePoint(centre, size);
  items_.centre.x = ClampPanFraction(items_.centre.x);
  items_.centre.y = ClampPanFraction(items_.centre.y);
}

void Viewer::RecentreOnPanPoint() {
  if (!view_ || !GetCurrentImage()) return;
  const SIZE size = view_->GetPageSize();
  if (size.cx <= 0 || size.cy <= 0) return;
  // A copy is clamped, so items_.centre keeps its value and repeated calls start from the same
  // point.
  RelativePoint kept = items_.centre;
  kept.x = ClampPanFraction(kept.x);
  kept.y = ClampPanFraction(kept.y);
  const POINT point = kept.ToPoint(size.cx, size.cy);
  const int px = point.x, py = point.y;
  const double zoom = view_->GetZoom();
  const POINT scroll = view_->GetScrollPos();
  // ScrollBy takes a distance, hence the present scroll is subtracted. A point at 0.5 of a page
  // 2000 wide is 1000; at zoom 0.8, with scroll 100 and a view 600 wide, the move is 800 - 100 -
  // 300 = 400.
  view_->ScrollBy(int(px * zoom - scroll.x - view_->width() / 2),
                  int(py * zoom - scroll.y - view_->height() / 2));
}

void Viewer::OnPanLock() {
  if (!parts_.options) return;
  {
    // The inner block gives the options back before TakePanPoint and OnZoomLock are called.
    auto handle = parts_.options->GetViewerOptions();
    auto access = handle.Access();
    if (access->panLock) {
      // Releasing pan lock leaves the zoom lock in place; the zoom commands end that.
      access->panLock = 0;
      return;
    }
    access->panLock = 1;
  }
  // Pan lock needs a point to hold and a zoom that stays put, so it takes both at once.
  TakePanPoint();
  OnZoomLock();
}

void Viewer::OnUpdatePanLock(ui::CmdUI& cmd) {
  cmd.SetCheck(IsPanLocked() && !items_.pluginViewShown ? 1 : 0);
}

// ---------------------------------------------------------------- tools and resampling

void Viewer::ApplyViewTool(int tool) {
  // Tool 1 selects, 2 zooms, and other values, 0 among them, give plain scrolling. The viewTool
  // option stores the same numbers.
  if (!view_) return;
  switch (tool) {
    case 1:
      view_->SetToolSelect();
      break;
    case 2:
      view_->SetToolZoom();
      break;
    default:
      view_->SetToolNone();
      break;
  }
}

void Viewer::OnToolMode(UINT id) {
  // The distance from the first id is the tool number, so the ids must stay in the order scroll,
  // select, zoom.
  const int tool = int(id - VIEWER_SCROLL_MODE);
  ApplyViewTool(tool);
  if (parts_.options) parts_.options->GetViewerOptions().Access()->viewTool = tool;
}

void Viewer::OnUpdateToolMode(ui::CmdUI& cmd) {
  bool checked = false;
  // The check mark follows the tool the view really has, not the stored option; without a view
  // nothing is checked.
  if (view_) {
    switch (cmd.Id()) {
      case VIEWER_SELECT_MODE:
        checked = view_->IsToolSelect();
        break;
      case VIEWER_ZOOM_MODE:
        checked = view_->IsToolZoom();
        break;
      default:
        checked = view_->IsToolNone();
        break;
    }
  }
  cmd.Enable(!items_.pluginViewShown);
  cmd.SetCheck(checked ? 1 : 0);
}

void Viewer::OnCycleResampleLevel() {
  // Used when there are no options to cycle through. With options, the next level is stored even
  // if there is no view to show it.
  int level = 2;
  if (parts_.options) {
    auto handle = parts_.options->GetDisplayOptions();
    auto access = handle.Access();
    access->resampleLevel = NextResampleLevel(access->resampleLevel);
    level = access->resampleLevel;
  }
  if (!view_) return;
  view_->SetResampleMode(level);
  view_->update();
}

// ---------------------------------------------------------------- reload

void Viewer::ReloadImage(bool refit, bool keepZoom) {
  // The question about unsaved edits comes before anything is touched, so a refusal leaves the
  // picture, the decode and the status bar as they were.
  bool cancelled = false;
  if (!ConfirmDiscardEdits(&cancelled)) return;
  if (statusBar_) {
    statusBar_->EnablePaneProgressBar(kPaneProgress, kProgressRange);
    statusBar_->SetPaneProgress(kPaneProgress, 0);
  }
  if (!view_) return;
  view_->StopBackgroundDecode();
  // This copy keeps the image alive while the view lets go of it and takes it back below.
  std::shared_ptr<plugins::Image> image = items_.currentImage;
  if (!image || view_->IsDecodeThreadRunning()) {
    // No image to read again, or an old decode has not let go of it: open the file afresh.
    ShowImage(items_.current, true);
    return;
  }
  // Page, scroll and zoom are read now because SetImage(nullptr) takes the picture they belong to
  // out of the view.
  const int page = view_->GetShownFrame();
  const POINT scroll = view_->GetScrollPos();
  const double zoom = view_->GetZoom();
  // The view has to let go before Reset and Open, or it could paint from an image being emptied.
  // An animated image comes back at frame 0, others at the page that was shown.
  view_->SetImage(nullptr, plugins::kNoRepaint);
  image->Reset(true);
  image->Open();
  view_->SetImage(image, plugins::kNoRepaint, image->IsAnimated() ? 0 : page);
  view_->UpdateScrollRange();
  if (keepZoom) SetZoomFactor(zoom, false);
  // A visible histogram or navigator turns off matching the screen. This is settled before the
  // decode starts below, so the new decode runs with the right setting.
  const bool fullDepth = (histogramPane_ && histogramPane_->isVisible()) ||
                         (navigatorPane_ && navigatorPane_->isVisible());
  view_->SetMatchScreen(!fullDepth);
  if (refit && keepZoom) ApplyFitZoom();
  const bool decode = !image->IsPageDecoded() && !image->IsDecoding();
  if (decode) view_->StartBackgroundDecode(platform::THREAD_PRIORITY_HIGHEST, -1);
  // The scroll limits are known once the decode has begun.
  const POINT range = view_->GetScrollRange();
  // The old position is kept as far as the new range allows: 900 in a range of 640 becomes 640.
  // The inner max keeps the upper limit from falling below 0, since std::clamp needs its limits in
  // order.
  POINT to{std::clamp<LONG>(scroll.x, 0, std::max<LONG>(0, range.x)),
           std::clamp<LONG>(scroll.y, 0, std::max<LONG>(0, range.y))};
  view_->SendMessage(plugins::WM_IMAGEVIEW_SCROLL_TO, 0, reinterpret_cast<LPARAM>(&to));
  UpdateStatusBar();
  ClearArrowKeys();
  view_->repaint();
}

// ---------------------------------------------------------------- looks and status

void Viewer::ApplyBackgroundColour() {
  if (!view_) return;
  COLORREF colour = 0;
  int style = 0;
  if (parts_.options) {
    {
      // The viewer options are given back at the end of this block, before the thumbnail options
      // are asked for.
      auto handle = parts_.options->GetViewerOptions();
      auto access = handle.Access();
      style = access->backgroundStyle;
      colour = COLORREF(access->backgroundColour);
    }
    // Style 1 uses the viewer's own colour; other styles borrow the thumbnails' background.
    // Without options it stays black.
    if (style != 1) {
      auto handle = parts_.options->GetThumbnailOptions();
      colour = handle.Access()->GetBackgroundColor();
    }
  }
  view_->SetBackgroundColor(colour);
  view_->update();
}

void Viewer::UpdateDecodeProgress() {
  if (!view_ || !statusBar_) return;
  // A negative value means there is no decode to report. The bar is created on demand and given up
  // again when the decode ends, is abandoned, or the status bar is hidden.
  const int progress = view_->GetDecodeProgress();
  if (progress >= 0 && statusBar_->isVisible() && !view_->IsDecodeAbandoned()) {
    if (!statusBar_->GetPaneProgressBar(kPaneProgress))
      statusBar_->EnablePaneProgressBar(kPaneProgress, kProgressRange);
    statusBar_->SetPaneProgress(kPaneProgress, progress);
    return;
  }
  statusBar_->EnablePaneProgressBar(kPaneProgress, 0);
  // With Shift held the description pane shows what ShowPixelInfo wrote, so the usual texts are
  // not put back over it.
  if (progress < 0 && !(QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier))
    UpdateStatusBar();
}

void Viewer::ShowPixelInfo(const QPoint& viewPoint) {
  plugins::Image* image = GetCurrentImage();
  if (!view_ || !image || !statusBar_ || view_->GetPageSize().cx <= 0) return;
  // What is shown depends on the selection: the size of one being dragged comes first, then that
  // of a finished one, and else the position and colour under the pointer. Outside the view or
  // during a decode the old text stays.
  std::string text;
  const RECT selection = view_->GetSelectionRect(1);
  if (view_->IsSelecting()) {
    const RECT drag = view_->GetDragRect(1);
    text = Printf("(%dx%d)", int(drag.right - drag.left), int(drag.bottom - drag.top));
  } else if (!IsEmptyRect(selection)) {
    text = Printf("(%dx%d)", int(selection.right - selection.left),
                  int(selection.bottom - selection.top));
  } else if (view_->rect().contains(viewPoint) && !view_->IsDecodeThreadRunning()) {
    const double zoom = view_->GetZoom() > 0 ? view_->GetZoom() : 1.0;
    const POINT scroll = view_->GetScrollPos();
    // From view to page coordinates: 250 in the view with scroll 50 at zoom 1.5 is page column
    // 200.
    const int x = int((viewPoint.x() + scroll.x) / zoom);
    const int y = int((viewPoint.y() + scroll.y) / zoom);
    // The bitmap may be decoded smaller than the page: its pixel under the page point.
    imaging::Dib page;
    page.AttachBitmap(image->GetPageBitmap(), 0);
    const SIZE size = view_->GetPageSize();
    if (page.IsEmpty() || size.cx <= 0 || size.cy <= 0) return;
    // Page column 2000 of 4000 falls on column 500 of a bitmap decoded 1000 wide. The product is
    // taken in 64 bits because two large sizes can overflow an int, and the clamp gives a point
    // beyond the page the nearest edge pixel.
    const int bx =
        std::clamp(int(std::int64_t(x) * page.GetWidth() / size.cx), 0, page.GetWidth() - 1);
    const int by =
        std::clamp(int(std::int64_t(y) * page.GetHeight() / size.cy), 0, page.GetHeight() - 1);
    BYTE bgr[3] = {0, 0, 0};
    page.GetPixelColor(bx, by, bgr);
    // The bytes are in the order blue, green, red, so they are read backwards. The strings behind
    // c_str() live until the whole call has returned.
    text = Printf("(%d,%d) - %s: %d %s: %d %s: %d", x, y, resources::LoadString(kStringRed).c_str(),
                  int(bgr[2]), resources::LoadString(kStringGreen).c_str(), int(bgr[1]),
                  resources::LoadString(kStringBlue).c_str(), int(bgr[0]));
  } else {
    return;
  }
  statusBar_->SetPaneText(kPaneDescription, text);
}

// ---------------------------------------------------------------- mouse, wheel and keys

void Viewer::OnViewMouseMove(const QPoint& viewPoint, UINT keys) {
  // The user drags the image: pan lock keeps the part now in view.
  if (IsPanLocked() && (keys & plugins::MK_LBUTTON) && view_ && view_->IsToolNone()) TakePanPoint();
  if (keys & plugins::MK_SHIFT) ShowPixelInfo(viewPoint);
}

void Viewer::DragCurrentItem() {
  // This counted pointer holds the entry for the length of the drag, even if the current item
  // changes meanwhile.
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (!item || !imageWnd_ || !view_) return;
  auto* data = new QMimeData;
  ui::SetFiles(*data, {item->GetPath()});
  // The view's own window does not take what it sends.
  imageWnd_->SetDragSource(true);
  ui::DoDragDrop(view_, data, ui::DROPEFFECT_COPY | ui::DROPEFFECT_MOVE | ui::DROPEFFECT_LINK);
  // DoDragDrop returns when the drag is over, so the window refuses drops just for that time.
  imageWnd_->SetDragSource(false);
}

void Viewer::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y();
  if (delta != 0) {
    const Qt::KeyboardModifiers keys = event->modifiers();
    // A negative delta is the wheel turned towards the user: zoom out, next page or next image.
    // Control wins over Shift, and one event is one step however large its delta. Without either
    // key the image changes even while a plugin's view is shown.
    const bool towards = delta < 0;
    if (keys & Qt::ControlModifier) {
      if (!items_.pluginViewShown) SendCommand(towards ? VIEWER_ZOOM_OUT : VIEWER_ZOOM_IN);
    } else if (keys & Qt::ShiftModifier) {
      if (!items_.pluginViewShown)
        SendCommand(towards ? VIEWER_VIEW_PAGENEXT : VIEWER_VIEW_PAGEPREV);
    } else {
      SendCommand(towards ? NEXTIMAGE : PREVIMAGE);
    }
  }
  ui::FrameWnd::wheelEvent(event);
}

// True means the key is used up here; false lets it go on to others, even after it has been acted
// on, as with Shift, Control and P.
bool Viewer::OnViewKey(QKeyEvent* event, bool down) {
  if (!isVisible()) return false;
  const bool keypad = event->modifiers() & Qt::KeypadModifier;
  // The keypad's 4, 8, 6 and 2 scroll as the arrows do.
  int key = event->key();
  // The modifier tells the keypad's digits from those of the main row, which must not scroll.
  if (keypad) {
    if (key == Qt::Key_4) key = Qt::Key_Left;
    if (key == Qt::Key_8) key = Qt::Key_Up;
    if (key == Qt::Key_6) key = Qt::Key_Right;
    if (key == Qt::Key_2) key = Qt::Key_Down;
  }
  // Auto-repeat sends releases as well as presses while a key is held. Those releases are ignored,
  // so the flag drops just on the real one and the scrolling does not stutter.
  if (bool* flag = HeldArrow(key)) {
    // Held keys scroll from the idle step, at a speed that does not depend on the key repeat.
    if (down || !event->isAutoRepeat()) *flag = down;
    return true;
  }
  switch (key) {
    case Qt::Key_Shift:
      if (down) UpdateDecodeProgress();
      [[fallthrough]];
    case Qt::Key_Control:
      // Shift and Control can change the tool's cursor without the mouse moving, so it is
      // refreshed at once if the pointer is over the view.
      if (view_ && view_->rect().contains(view_->mapFromGlobal(QCursor::pos())))
        view_->RefreshCursor();
      return false;
    case Qt::Key_P:
      pKeyHeld_ = down;
      UpdateStatusBar();
      return false;
    default:
      return false;
  }
}
