// The viewer's display modes: full screen and back, sizing the window to the image
// (auto-size), what moves, sizes and state changes of the window mean, screens that come, go or
// change, and the cursor hidden over the image in full screen.
#include "viewer/viewer_display_modes.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "app/settings/options.h"
#include "app/settings/viewer_options.h"
#include "panes/menu_bar.h"
#include "panes/status_bar.h"
#include "panes/tool_bar.h"
#include "plugins/image/file_operations.h"
#include "plugins/image/image.h"
#include "plugins/plugin.h"
#include "plugins/view/image_view.h"
#include "plugins/view/plugin_view.h"
#include "ui/cmd_ui.h"
#include "ui/frame/window_placement.h"
#include "viewer/image_view_wnd.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer/zoom_steps.h"

namespace viewer {

namespace {

// A zoomed side, rounded as the image is drawn, held to the limit without passing through int.
std::int64_t ZoomedSide(int side, double zoom) {
  const double zoomed = std::floor(double(side) * zoom + 0.5);
  if (!(zoomed > 0)) return 0;  // also a zoom that is not a number
  return zoomed >= double(kAutoSizeLimit) ? kAutoSizeLimit : std::int64_t(zoomed);
}

int Limited(std::int64_t value) {
  return int(std::clamp<std::int64_t>(value, 0, kAutoSizeLimit));
}

}  // namespace

QRect AutoSizeRect(const AutoSizeInput& in) {
  int width = kAutoSizeDefaultWidth, height = kAutoSizeDefaultHeight;
  if (in.imageWidth > 0 && in.imageHeight > 0) {
    const std::int64_t imageWidth = ZoomedSide(in.imageWidth, in.zoom);
    const std::int64_t imageHeight = ZoomedSide(in.imageHeight, in.zoom);
    // The client: the image, the bars under the menu and the sizing border, held to the limit;
    // then the frame around it, the caption and the menu bar, held again.
    const std::int64_t clientWidth = Limited(std::int64_t(in.frameX) + imageWidth);
    const std::int64_t clientHeight = Limited(std::int64_t(in.toolBarHeight) + in.statusBarHeight +
                                              in.frameY + imageHeight + in.extraHeight);
    width = Limited(clientWidth + 2 * std::int64_t(in.frameX));
    height = Limited(clientHeight + 2 * std::int64_t(in.frameY) + in.caption +
                     (in.showMenu ? in.menuHeight : 0));
  }
  int minWidth = 0, minHeight = 0;
  if (in.showToolbar || in.showStatusbar) {
    minWidth = kAutoSizeBarsMinWidth;
    minHeight = kAutoSizeBarsMinHeight;
  } else if (in.showMenu) {
    minWidth = kAutoSizeMenuMinWidth;
    minHeight = kAutoSizeMenuMinHeight;
  }
  if (width > in.work.width()) width = in.work.width();
  if (width < minWidth) width = minWidth;
  if (height > in.work.height()) height = in.work.height();
  if (height < minHeight) height = minHeight;

  int x = in.position.x(), y = in.position.y();
  if (in.autoCenter) {
    x = in.work.x() + in.work.width() / 2 - width / 2;
    y = in.work.y() + in.work.height() / 2 - height / 2;
  }
  const int right = in.work.x() + in.work.width(), bottom = in.work.y() + in.work.height();
  if (x + width > right) x = right - width;
  if (y + height > bottom) y = bottom - height;
  if (x < in.work.x()) x = in.work.x();
  if (y < in.work.y()) y = in.work.y();
  return QRect(x, y, width, height);
}

QRect PullIntoWorkArea(const QRect& normal, const QRect& work) {
  int left = normal.x(), top = normal.y();
  int right = normal.x() + normal.width(), bottom = normal.y() + normal.height();
  const int workRight = work.x() + work.width(), workBottom = work.y() + work.height();
  if (left < work.x()) left = work.x();
  if (top < work.y()) top = work.y();
  if (right > workRight) right = workRight;
  if (bottom > workBottom) bottom = workBottom;
  return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

}  // namespace viewer

namespace {

// Whether the platform lets programs place their windows (Wayland does not).
bool PositionsApply() {
  return !QGuiApplication::platformName().startsWith("wayland");
}

// How far the pointer may move before a hidden cursor shows again, and how long it rests
// before it is hidden.
constexpr int kCursorShowDistance = 3;
constexpr UINT kCursorHideDelay = 1000;

template <class F>
auto ReadOptions(app::COptions* options, F&& read) {
  if (!options) return read(app::CViewerOptions());
  auto handle = options->GetViewerOptions();
  auto access = handle.Access();
  const app::CViewerOptions* values = access.Get();
  return values ? read(*values) : read(app::CViewerOptions());
}

}  // namespace

// ---------------------------------------------------------------- the message table

const ui::MessageMap& Viewer::DisplayModesMap() {
  static const auto map = ui::MessageMap::For<Viewer>(EditMap())
                              .Command(viewer::VIEWER_VIEW_FULLSCREEN, &Viewer::OnToggleFullScreen)
                              .Update(viewer::VIEWER_VIEW_FULLSCREEN, &Viewer::OnUpdateFullScreen)
                              .Command(VIEWER_MINIMIZE, &Viewer::OnMinimize);
  return map;
}

// ---------------------------------------------------------------- the screen and the frame

bool Viewer::IsFullScreen() const {
  return windowState() & Qt::WindowFullScreen;
}

QScreen* Viewer::NearestScreen() const {
  if (QScreen* under = QGuiApplication::screenAt(frameGeometry().center())) return under;
  if (QScreen* own = screen()) return own;
  return QGuiApplication::primaryScreen();
}

QMargins Viewer::FrameMargins() const {
  if (isVisible() && !IsFullScreen() && !isMinimized()) {
    const QRect outer = frameGeometry(), inner = geometry();
    const QMargins now(
        std::max(0, inner.left() - outer.left()), std::max(0, inner.top() - outer.top()),
        std::max(0, outer.right() - inner.right()), std::max(0, outer.bottom() - inner.bottom()));
    // Just out of full screen the window system may not have framed the window again yet:
    // the frame it had before stands for the one it gets.
    if (!now.isNull()) {
      frameMargins_ = now;
      return now;
    }
    return frameMargins_.value_or(now);
  }
  if (frameMargins_) return *frameMargins_;
  // Before the window system has framed the window: borders of 4 and the style's caption.
  const int caption = style()->pixelMetric(QStyle::PM_TitleBarHeight);
  return QMargins(4, 4 + caption, 4, 4);
}

void Viewer::PlaceWindow(const QRect& client) {
  const bool placing = placing_;
  placing_ = true;
  ownGeometry_ = client;
  if (PositionsApply())
    setGeometry(client);
  else
    resize(client.size());
  // What the window got (a layout may hold it larger than asked).
  ownGeometry_ = geometry();
  placing_ = placing;
}

bool Viewer::IsOwnGeometry() const {
  return placing_ || IsFullScreen() || (ownGeometry_.isValid() && geometry() == ownGeometry_);
}

// ---------------------------------------------------------------- full screen

void Viewer::SetFullScreen(bool on) {
  if (parts_.options) parts_.options->GetViewerOptions().Access()->fullScreenMode = on ? 1 : 0;
  QScreen* monitor = NearestScreen();
  const bool autoSize = ReadOptions(parts_.options, [](const auto& o) { return o.autoSizeWindow; });
  // The size the user gave the window (not auto-size's) is what leaving gives back.
  if (!IsFullScreen() && placementValid_ && (isMaximized() || !autoSize || !autoSized_)) {
    const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
    savedPlacement_ = SavedPlacement{normal, isMaximized()};
  }
  setUpdatesEnabled(false);
  placing_ = true;
  if (on) {
    menuBar_->hide();
    statusBar_->hide();
    mainToolBar_->hide();
    // The screen under the window's centre, not the one the window system last placed it on.
    if (QWindow* handle = windowHandle(); handle && monitor) handle->setScreen(monitor);
    // Covered also where no window manager honours the full-screen state (a geometry set
    // after it would end that state).
    if (monitor && PositionsApply() && !IsFullScreen()) setGeometry(monitor->geometry());
    showFullScreen();
    ownGeometry_ = geometry();
  } else if (savedPlacement_) {
    const SavedPlacement saved = *savedPlacement_;
    savedPlacement_.reset();
    if (saved.maximized) {
      // Hidden first, so that the normal rectangle is set behind the maximised window.
      hide();
      setWindowState(windowState() & ~Qt::WindowFullScreen);
      PlaceWindow(saved.normal);
      showMaximized();
      ownGeometry_ = geometry();
    } else {
      showNormal();
      const QRect work = monitor ? monitor->availableGeometry() : saved.normal;
      PlaceWindow(viewer::PullIntoWorkArea(saved.normal, work));
    }
  } else {
    showNormal();
    if (autoSize) {
      AutoSizeToImage();
    } else {
      RestorePlacement(RootKey(), kViewerPlacementValue, ui::SW_SHOWDEFAULT);
      ownGeometry_ = geometry();
    }
    placementValid_ = true;
  }
  placing_ = false;
  if (!on) {
    // A windowed viewer never hides the cursor.
    KillTimer(kHideCursorTimer);
    if (cursorHidden_) ShowHiddenCursor();
    const auto shown = [this](auto field) {
      return ReadOptions(parts_.options, [field](const auto& o) { return o.*field != 0; });
    };
    menuBar_->setVisible(shown(&app::CViewerOptions::showMenu));
    statusBar_->setVisible(shown(&app::CViewerOptions::showStatusbar));
    mainToolBar_->setVisible(shown(&app::CViewerOptions::showToolbar));
  }
  setUpdatesEnabled(true);
  update();
}

void Viewer::OnToggleFullScreen() {
  SetFullScreen(!IsFullScreen());
  if (viewer::IsFitMode(zoomMode_)) {
    // The fit box is the image window as it now is.
    sizing_ = true;
    ApplyFitZoom();
    sizing_ = false;
  }
}

void Viewer::OnUpdateFullScreen(ui::CmdUI& cmd) {
  cmd.SetCheck(IsFullScreen() ? 1 : 0);
}

void Viewer::OnMinimize() {
  showMinimized();
}

void Viewer::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) {
    SendCommand(viewer::VIEWER_VIEW_FULLSCREEN);
    return;
  }
  ui::FrameWnd::mousePressEvent(event);
}

// ---------------------------------------------------------------- auto-size

void Viewer::AutoSizeToImage() {
  autoSized_ = true;
  if (IsFullScreen()) SetFullScreen(false);
  autoSized_ = true;
  if (isMaximized()) showNormal();
  QScreen* monitor = NearestScreen();
  const QRect work = monitor ? monitor->availableGeometry() : QRect(0, 0, 1024, 768);
  const QMargins frame = FrameMargins();

  viewer::AutoSizeInput in;
  ReadOptions(parts_.options, [&in](const app::CViewerOptions& o) {
    in.showMenu = o.showMenu != 0;
    in.showToolbar = o.showToolbar != 0;
    in.showStatusbar = o.showStatusbar != 0;
    in.autoCenter = o.autoCenterWindow != 0;
    return 0;
  });
  if (view_ && view_->GetImage()) {
    const SIZE page = view_->GetPageSize();
    in.imageWidth = page.cx;
    in.imageHeight = page.cy;
    in.zoom = view_->GetZoom();
  } else if (plugins::Image* current = IsPlugInViewActive() ? GetCurrentImage() : nullptr) {
    // The plug-in shows the item at its own size; the view holds no image meanwhile.
    in.imageWidth = current->GetWidth();
    in.imageHeight = current->GetHeight();
  }
  // The media plug-in's player puts its controls under the picture.
  if (IsPlugInViewActive() && plugInView_->GetPlugIn() &&
      plugins::IsVideoDecoderFile(plugInView_->GetPlugIn()->FileName()))
    in.extraHeight = viewer::kMediaControlsHeight;
  in.menuHeight = GetBarHeight(0);
  in.toolBarHeight = GetBarHeight(1);
  in.statusBarHeight = GetBarHeight(2);
  in.frameX = frame.left();
  in.frameY = frame.bottom();
  in.caption = std::max(0, frame.top() - frame.bottom());
  in.work = work;
  const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
  in.position = normal.topLeft() - QPoint(frame.left(), frame.top());

  const QRect outer = viewer::AutoSizeRect(in);
  moving_ = false;
  PlaceWindow(outer.marginsRemoved(frame));
  if (!isVisible()) {
    setAttribute(Qt::WA_ShowWithoutActivating, true);
    show();
    setAttribute(Qt::WA_ShowWithoutActivating, false);
  }
  placementValid_ = true;
  autoSized_ = true;
}

// ---------------------------------------------------------------- moves, sizes and states

void Viewer::OnUserPlacement(bool sized) {
  autoSized_ = false;
  SavePlacementIfAuto();
  if (sized && viewer::IsFitMode(zoomMode_) && view_ && view_->GetImage()) {
    sizing_ = true;
    ApplyFitZoom();
    sizing_ = false;
  }
}

void Viewer::OnWindowStateChanged() {
  statusBar_->ShowSizeGrip(isMaximized() ? 0 : 1);
  if (isMinimized()) {
    // Nothing advances behind a minimised window.
    KillTimer(kAutoAdvanceTimer);
    autoAdvanceRunning_ = false;
    advancePending_ = false;
    return;
  }
  if (!isVisible()) return;
  if (!isMaximized() && IsFullScreen() && fullScreenPending_) {
    // The screen changed while the window was away: full screen is taken again on it.
    fullScreenPending_ = false;
    SetFullScreen(true);
    return;
  }
  if (!IsFullScreen() && !IsOwnGeometry()) OnUserPlacement(false);
}

// ---------------------------------------------------------------- screens

void Viewer::WatchScreens() {
  const auto watch = [this](QScreen* screen) {
    connect(screen, &QScreen::geometryChanged, this, [this] { OnDisplayChange(); });
  };
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
    watch(screen);
    OnDisplayChange();
  });
  connect(qApp, &QGuiApplication::screenRemoved, this, [this] { OnDisplayChange(); });
}

void Viewer::OnDisplayChange() {
  update();
  // The images were decoded for the old screen: they are decoded again for the new one.
  if (GetCurrentImage()) ReloadImage(false, true);
  if (!isVisible() || isMinimized() || !IsFullScreen())
    fullScreenPending_ = true;
  else
    SetFullScreen(true);
  if (plugins::Image* ahead = GetAheadImage()) {
    // Decoded again, at the new screen's size, when the idle work comes back to it.
    EndAheadSession();
    ahead->Reset(false);
  }
}

// ---------------------------------------------------------------- the hidden cursor

void Viewer::OnCursorMove(const QPoint& global) {
  if (cursorHidden_ && (std::abs(global.x() - cursorHiddenAt_.x()) > kCursorShowDistance ||
                        std::abs(global.y() - cursorHiddenAt_.y()) > kCursorShowDistance))
    ShowHiddenCursor();
  const bool fullScreen = IsFullScreen();
  if (fullScreen && autoAdvanceRunning_) {
    // A slide show moves nothing under a still pointer: a move to the same point is no move.
    if (global == lastAutoAdvanceCursor_) return;
    lastAutoAdvanceCursor_ = global;
  }
  KillTimer(kHideCursorTimer);
  if (fullScreen && ReadOptions(parts_.options, [](const auto& o) { return o.blankCursor != 0; }))
    SetTimer(kHideCursorTimer, kCursorHideDelay);
}

void Viewer::ShowHiddenCursor() {
  cursorHidden_ = false;
  if (!view_) return;
  view_->setCursor(Qt::ArrowCursor);
  view_->RefreshCursor();
}

void Viewer::OnHideCursorTimer() {
  KillTimer(kHideCursorTimer);
  if (!imageWnd_ || !view_) return;
  const QPoint at = QCursor::pos();
  if (!imageWnd_->rect().contains(imageWnd_->mapFromGlobal(at))) return;
  view_->setCursor(Qt::BlankCursor);
  cursorHidden_ = true;
  cursorHiddenAt_ = at;
}
