/*
 * Runs a small picture window over a disabled owner: the frame turns tool-bar commands and keys
 * into calls on the image window, which loads the picture, page or zoom asked for and resizes the
 * frame around it. Paths and gamma are handed over between construction and Open, which builds the
 * tool bar, shows the frame and loads the first path. LoadCurrent, GotoPage and SetZoomPercent
 * each fit the frame and rewrite the title, so both follow the display control. Full screen
 * suspends the fitting, and a flag records whether it is due on the way back.
 */
#include "viewer/comparator/mini_viewer.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "panes/tool_bar.h"
#include "platform/thread.h"
#include "plugins/image/image.h"
#include "plugins/view/image_clipboard.h"
#include "plugins/view/image_view.h"
#include "resources/icons.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "ui/cmd_ui.h"
#include "ui/string_ids.h"
#include "ui/wait_cursor.h"

namespace viewer {

namespace {

constexpr UINT kMiniViewerIcons = 47970;
constexpr UINT kDisplayControlId = 1;
constexpr int kMinFrameWidth = 200;
constexpr int kMaxClientSide = 32000;
constexpr int kFirstDecodeSteps = 8;
// The framework's standard tool-bar id.
constexpr UINT kStandardToolBarId = 0xE800;

}  // namespace

// Relies on kMiniZoomSteps being in ascending order: from 120 the first larger step is 150, and
// MiniZoomOut, walking down from the top, gives 100.
int MiniZoomIn(int percent) {
  for (int step : kMiniZoomSteps)
    if (step > percent) return step;
  return 10000;
}

int MiniZoomOut(int percent) {
  for (auto at = std::rbegin(kMiniZoomSteps); at != std::rend(kMiniZoomSteps); ++at)
    if (*at < percent) return *at;
  return 5;
}

QRect FitMiniViewerFrame(QSize client, const QRect& current, const QRect& workArea,
                         const QMargins& frame) {
  int w = client.width() + frame.left() + frame.right();
  int h = client.height() + frame.top() + frame.bottom();
  w = std::min(std::max(w, kMinFrameWidth), workArea.width());
  h = std::min(h, workArea.height());
  // With a work area of 1024 x 768 at the origin, a frame of 1008 x 734 centred on (900, 400)
  // would start at (396, 33). The right edge allows a left of at most 16, so it ends up at (16,
  // 33).
  const QPoint centre = current.center();
  int left = centre.x() - w / 2;
  int top = centre.y() - h / 2;
  // Back inside the work area: first off its right and bottom edges, then off its left and top.
  left = std::min(left, workArea.left() + workArea.width() - w);
  top = std::min(top, workArea.top() + workArea.height() - h);
  left = std::max(left, workArea.left());
  top = std::max(top, workArea.top());
  return QRect(left, top, w, h);
}

void RegisterMiniViewerTables() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  using resources::TBBS_BUTTON;
  using resources::TBBS_SEPARATOR;
  // The second value of a button is its index in the icon strip below, so the two lists have to be
  // kept in step: 4 is the plus icon of MV_ZOOM_IN. Separators carry no command and no image.
  resources::RegisterToolBar({kMiniViewerToolBar,
                              kMiniViewerImages,
                              16,
                              15,
                              {{MV_PREVIOUS_IMAGE, 0, TBBS_BUTTON},
                               {MV_NEXT_IMAGE, 1, TBBS_BUTTON},
                               {0, -1, TBBS_SEPARATOR},
                               {MV_PREVIOUS_PAGE, 2, TBBS_BUTTON},
                               {MV_NEXT_PAGE, 3, TBBS_BUTTON},
                               {0, -1, TBBS_SEPARATOR},
                               {MV_ZOOM_IN, 4, TBBS_BUTTON},
                               {MV_ZOOM_OUT, 5, TBBS_BUTTON},
                               {MV_ZOOM_100, 6, TBBS_BUTTON},
                               {0, -1, TBBS_SEPARATOR},
                               {MV_FULL_SCREEN, 7, TBBS_BUTTON}}});
  const resources::IconSource strip[] = {
      {"go-previous-symbolic", "<", 0x00804020},   {"go-next-symbolic", ">", 0x00804020},
      {"go-up-symbolic", "^", 0x00206080},         {"go-down-symbolic", "v", 0x00206080},
      {"zoom-in-symbolic", "+", 0x00A06020},       {"zoom-out-symbolic", "-", 0x00A06020},
      {"zoom-original-symbolic", "1", 0x00A06020}, {"view-fullscreen-symbolic", "F", 0x00404040},
  };
  std::vector<UINT> icons;
  UINT id = kMiniViewerIcons;
  for (const resources::IconSource& source : strip) {
    resources::RegisterIcon(id, source);
    icons.push_back(id++);
  }
  resources::RegisterToolBarImages(kMiniViewerImages, std::move(icons));
}

// ---------------------------------------------------------------- the image window

CImageViewWnd2::CImageViewWnd2(CMiniViewerFrame& frame)
    : QWidget(&frame), ui::Window(this), frame_(frame) {
  // Qt then skips erasing the background, which makes paintEvent responsible for filling the whole
  // widget.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

CImageViewWnd2::~CImageViewWnd2() {
  // The decoder thread lets go of the image by itself; nothing may paint into a window going.
  if (view_) view_->StopBackgroundDecode();
}

const ui::MessageMap& CImageViewWnd2::BaseMap() {
  using W = CImageViewWnd2;
  // The id must be the one Create() gives the display control, or its double clicks would not be
  // dispatched here.
  static const auto map = ui::MessageMap::For<W>(ui::Window::BaseMap())
                              .Notify(kDisplayControlId, ui::NM_DBLCLK, &W::OnViewDoubleClick);
  return map;
}

void CImageViewWnd2::SetGamma(double gamma) {
  gamma_ = gamma;
  if (view_) view_->SetGamma(gamma);
}

void CImageViewWnd2::AddPath(const std::string& path) {
  paths_.push_back(path);
}

// Returns a reference, so the answer for an index outside the list needs a static string to refer
// to. A reference into the list lasts only until AddPath makes the vector reallocate.
const std::string& CImageViewWnd2::GetCurrentPath() const {
  static const std::string none;
  return index_ >= 0 && index_ < GetCount() ? paths_[std::size_t(index_)] : none;
}

void CImageViewWnd2::Create() {
  view_ = new plugins::ImageView(this);
  ui::SetControlId(view_, kDisplayControlId);
  view_->SetResampleMode(0);
  view_->SetGamma(gamma_);
  view_->SetBackgroundColor(0);
  view_->SetZoom(zoomPercent_ * 0.01);
  index_ = 0;
  LoadCurrent();
}

void CImageViewWnd2::LoadCurrent() {
  if (!view_) return;
  std::shared_ptr<plugins::Image> image;
  const std::string& path = GetCurrentPath();
  if (!path.empty()) {
    image = std::make_shared<plugins::Image>(path.c_str());
    // A file no decoder reads leaves the window without a picture.
    if (!image->EnsureOpen() || image->GetWidth() <= 0 || image->GetHeight() <= 0) image.reset();
  }
  view_->SetImage(image, plugins::kOwnImage, -1);
  if (image) {
    // The zoom carries over from picture to picture, and it has to be set before FitFrame reads it
    // back from the view.
    view_->SetZoom(zoomPercent_ * 0.01);
    view_->DecodeSteps(kFirstDecodeSteps, true);
    view_->StartBackgroundDecode(platform::THREAD_PRIORITY_NORMAL, -1);
  }
  FitFrame();
  UpdateTitle();
}

void CImageViewWnd2::Next(bool wrap) {
  if (index_ + 1 < GetCount())
    ++index_;
  else if (wrap)
    index_ = 0;
  else
    return;
  LoadCurrent();
}

void CImageViewWnd2::Previous(bool wrap) {
  if (index_ > 0)
    --index_;
  else if (wrap)
    index_ = std::max(GetCount() - 1, 0);
  else
    return;
  LoadCurrent();
}

int CImageViewWnd2::GetPage() const {
  return view_ ? view_->GetShownFrame() : 0;
}

// Frames of an animation do not count as pages. Pages are numbered from 0, so an image of three
// pages can go forward from 0 and 1 but not from 2.
bool CImageViewWnd2::CanPageForward() const {
  if (!view_ || !view_->GetImage()) return false;
  plugins::Image& image = *view_->GetImage();
  return !image.IsAnimated() && GetPage() + 1 < image.GetPageCount();
}

bool CImageViewWnd2::CanPageBack() const {
  if (!view_ || !view_->GetImage()) return false;
  return !view_->GetImage()->IsAnimated() && GetPage() > 0;
}

void CImageViewWnd2::GotoPage(bool forward) {
  ui::WaitCursor wait;
  if (!view_ || !view_->GetImage()) return;
  const std::shared_ptr<plugins::Image> image = view_->GetImage();
  if (image->IsAnimated()) return;
  const int current = GetPage();
  const int target = current + (forward ? 1 : -1);
  if (target == current || target < 0 || target >= image->GetPageCount()) return;
  // The decoder has to stop before the target page is freed under it. If its thread is still
  // running after this call, the page is left as it is.
  view_->StopBackgroundDecode();
  // Decoded afresh, at the zoom it is shown with now.
  if (!view_->IsDecodeThreadRunning()) image->FreePage(target);
  view_->SetPage(target);
  const POINT scroll = view_->GetScrollPos();
  view_->ScrollBy(-scroll.x, -scroll.y);
  view_->StartBackgroundDecode(platform::THREAD_PRIORITY_NORMAL, -1);
  if (image->GetWidth(target) > 0 && image->GetHeight(target) > 0) {
    zoomPercent_ = 100;
    view_->SetZoom(1.0);
  }
  FitFrame();
  UpdateTitle();
}

// Asks the control, so that zoom steps start from what is shown; zoomPercent_ stands in until
// there is a control. Rounding matters because 0.29 * 100 comes out just below 29 in floating
// point and would be cut to 28.
int CImageViewWnd2::CurrentZoom() const {
  return view_ ? int(std::lround(view_->GetZoom() * 100)) : zoomPercent_;
}

// Takes the percentage as given; the range of 5 to 10000 comes from the step functions behind
// ZoomIn and ZoomOut. FitFrame computes the size from the view's zoom, so the view is set first.
void CImageViewWnd2::SetZoomPercent(int percent) {
  zoomPercent_ = percent;
  if (view_) view_->SetZoom(percent * 0.01);
  UpdateTitle();
  FitFrame();
}

void CImageViewWnd2::ZoomIn() {
  SetZoomPercent(MiniZoomIn(CurrentZoom()));
}

void CImageViewWnd2::ZoomOut() {
  SetZoomPercent(MiniZoomOut(CurrentZoom()));
}

void CImageViewWnd2::ZoomTo100() {
  SetZoomPercent(100);
}

void CImageViewWnd2::FitFrame() {
  if (frame_.isMaximized() || frame_.IsFullScreenOn()) {
    if (view_) view_->Layout();
    return;
  }
  QSize client(0, 0);
  if (view_ && view_->GetImage()) {
    plugins::Image& image = *view_->GetImage();
    const int page = GetPage();
    const double zoom = view_->GetZoom();
    // The limit is applied while the value is still a double, before narrowing to int: 5000 pixels
    // at 1000 percent give 50000, which becomes 32000.
    const auto side = [zoom](int pixels) {
      return int(std::min<double>(std::lround(pixels * zoom), kMaxClientSide));
    };
    client = QSize(side(image.GetWidth(page)), side(image.GetHeight(page)));
  }
  client.rheight() += kMiniViewerToolBarHeight;
  QScreen* screen = frame_.screen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const QRect outer = frame_.frameGeometry(), inner = frame_.geometry();
  const QMargins borders(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
  const QRect placed = FitMiniViewerFrame(client, outer, work, borders);
  // setGeometry() takes the area inside the window decoration, so the borders added by
  // FitMiniViewerFrame come off again.
  frame_.setGeometry(placed.marginsRemoved(borders));
  // Called directly because Qt sends no resize event when the frame's size comes out unchanged,
  // although the zoom or page may differ.
  if (view_) view_->Layout();
}

// Pages are stored from 0 and shown from 1: the first of three at 100 percent adds " [1/3] @
// 100%". The zoom comes from zoomPercent_, so callers set that first.
void CImageViewWnd2::UpdateTitle() {
  std::string title = resources::LoadString(ui::kIdsAppTitle) + " - ";
  if (view_ && view_->GetImage()) {
    plugins::Image& image = *view_->GetImage();
    const int page = GetPage();
    const char* name = image.GetSourceName();
    title += plugins::FormatImageDescription(name ? name : "", image.GetFormatId(),
                                             image.GetWidth(page), image.GetHeight(page),
                                             image.GetBitsPerPixel(page), 0, true, false, true);
    char buffer[64];
    const int pages = image.GetPageCount();
    if (pages > 1 && !image.IsAnimated()) {
      std::snprintf(buffer, sizeof buffer, " [%d/%d]", page + 1, pages);
      title += buffer;
    }
    std::snprintf(buffer, sizeof buffer, " @ %d%%", zoomPercent_);
    title += buffer;
  }
  frame_.setWindowTitle(QString::fromStdString(title));
}

void CImageViewWnd2::OnViewDoubleClick() {
  // Posted: the double click is still being handled by the view the close deletes.
  CMiniViewerFrame* frame = &frame_;
  QMetaObject::invokeMethod(
      frame, [frame] { frame->close(); }, Qt::QueuedConnection);
}

void CImageViewWnd2::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  dc.fillRect(rect(), Qt::black);
}

void CImageViewWnd2::resizeEvent(QResizeEvent*) {
  if (view_) view_->Layout();
}

// ---------------------------------------------------------------- the frame

CMiniViewerFrame::CMiniViewerFrame() : ui::FrameWnd(nullptr) {
  // Closing deletes the frame, so it has to be created with new and must not be used after it has
  // closed.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlag(Qt::WindowMinimizeButtonHint, false);
  image_ = new CImageViewWnd2(*this);
}

CMiniViewerFrame::~CMiniViewerFrame() {
  EnableOwner();
}

const ui::MessageMap& CMiniViewerFrame::BaseMap() {
  using F = CMiniViewerFrame;
  // The command ids have a gap, hence two ranges: 23055 to 23057 and 23069 to 23073. This map does
  // not dispatch an id outside them.
  static const auto map = ui::MessageMap::For<F>(ui::FrameWnd::BaseMap())
                              .CommandRange(MV_ZOOM_IN, MV_ZOOM_100, &F::OnCommand)
                              .CommandRange(MV_PREVIOUS_IMAGE, MV_FULL_SCREEN, &F::OnCommand)
                              .UpdateRange(MV_ZOOM_IN, MV_ZOOM_100, &F::OnUpdateCommand)
                              .UpdateRange(MV_PREVIOUS_IMAGE, MV_FULL_SCREEN, &F::OnUpdateCommand);
  return map;
}

void CMiniViewerFrame::Open(QWidget* owner) {
  RegisterMiniViewerTables();
  owner_ = owner;
  if (owner) {
    setWindowIcon(owner->window()->windowIcon());
    // An owned window goes with its owner.
    connect(owner, &QObject::destroyed, this, [this] {
      // When destroyed is emitted, the QWidget part of the owner is already gone. Dropping the
      // pointer first keeps closeEvent from enabling or activating it.
      owner_ = nullptr;
      close();
    });
    owner->setEnabled(false);
  }
  toolBar_ = new CPicoraToolBar(kStandardToolBarId, "", this, this);
  toolBar_->LoadToolBar(kMiniViewerToolBar);
  toolBar_->setMovable(false);
  toolBar_->setFixedHeight(kMiniViewerToolBarHeight);
  AddToolBar(toolBar_, Qt::TopToolBarArea);
  ui::SetControlId(image_, kMiniViewerImageWindow);
  setCentralWidget(image_);
  // Makes the native window before show(), so that windowHandle() exists and the transient parent
  // is set when the window first appears.
  create();
  if (owner && windowHandle() && owner->window()->windowHandle())
    windowHandle()->setTransientParent(owner->window()->windowHandle());
  show();
  // Loading ends in FitFrame, which reads the frame's screen and borders, so it comes after the
  // frame is shown.
  image_->Create();
  toolBar_->UpdateButtons();
}

// Clearing owner_ makes a second call do nothing, which lets both closeEvent and the destructor
// call this.
void CMiniViewerFrame::EnableOwner() {
  if (!owner_) return;
  owner_->setEnabled(true);
  owner_ = nullptr;
}

void CMiniViewerFrame::closeEvent(QCloseEvent* event) {
  QPointer<QWidget> owner = owner_;
  EnableOwner();
  if (owner) owner->activateWindow();
  ui::FrameWnd::closeEvent(event);
}

void CMiniViewerFrame::resizeEvent(QResizeEvent* event) {
  ui::FrameWnd::resizeEvent(event);
  if (image_ && image_->GetView()) image_->GetView()->Layout();
}

// FitFrame consults fullScreen_ and leaves the frame's size alone while it is set. The flag
// therefore goes up before the switch to full screen and comes down before the fitting on the way
// back.
void CMiniViewerFrame::ToggleFullScreen() {
  if (!fullScreen_) {
    savedRect_ = geometry();
    fullScreen_ = true;
    changedInFullScreen_ = false;
    if (toolBar_) toolBar_->hide();
    showFullScreen();
    return;
  }
  fullScreen_ = false;
  showNormal();
  if (toolBar_) toolBar_->show();
  if (changedInFullScreen_)
    image_->FitFrame();
  else
    setGeometry(savedRect_);
  changedInFullScreen_ = false;
}

void CMiniViewerFrame::Run(UINT id, bool wrap, bool fromKey) {
  switch (id) {
    case MV_PREVIOUS_IMAGE:
      image_->Previous(wrap);
      break;
    case MV_NEXT_IMAGE:
      image_->Next(wrap);
      break;
    case MV_PREVIOUS_PAGE:
      image_->GotoPage(false);
      break;
    case MV_NEXT_PAGE:
      image_->GotoPage(true);
      break;
    case MV_ZOOM_IN:
      image_->ZoomIn();
      break;
    case MV_ZOOM_OUT:
      image_->ZoomOut();
      break;
    case MV_ZOOM_100:
      image_->ZoomTo100();
      break;
    case MV_FULL_SCREEN:
      ToggleFullScreen();
      // Returns before NoteChange, so that switching full screen does not itself count as a change
      // and discard the saved rectangle.
      return;
    default:
      return;
  }
  NoteChange();
  if (toolBar_) toolBar_->UpdateButtons();
  if (!fromKey && toolBar_ && !fullScreen_) toolBar_->MoveCursorToButton(id);
}

void CMiniViewerFrame::OnCommand(UINT id) {
  // Tool-bar commands do not wrap, in line with OnUpdateCommand, which disables the image buttons
  // at the ends of the list.
  Run(id, false, false);
}

void CMiniViewerFrame::OnUpdateCommand(ui::CmdUI& cmd) {
  switch (cmd.Id()) {
    case MV_PREVIOUS_IMAGE:
      cmd.Enable(image_->GetIndex() > 0);
      break;
    case MV_NEXT_IMAGE:
      cmd.Enable(image_->GetIndex() < image_->GetCount() - 1);
      break;
    case MV_PREVIOUS_PAGE:
      cmd.Enable(image_->CanPageBack());
      break;
    case MV_NEXT_PAGE:
      cmd.Enable(image_->CanPageForward());
      break;
    default:
      cmd.Enable(true);
      break;
  }
}

void CMiniViewerFrame::keyPressEvent(QKeyEvent* event) {
  const bool keypad = (event->modifiers() & Qt::KeypadModifier) != 0;
  struct Key {
    int key;
    UINT command;
    bool wrap;
  };
  // Backspace and Space are the wrapping counterparts of Left and Right. With a single picture,
  // wrapping loads that picture again.
  static const Key keys[] = {
      {Qt::Key_Left, MV_PREVIOUS_IMAGE, false},  {Qt::Key_Backspace, MV_PREVIOUS_IMAGE, true},
      {Qt::Key_Right, MV_NEXT_IMAGE, false},     {Qt::Key_Space, MV_NEXT_IMAGE, true},
      {Qt::Key_PageUp, MV_PREVIOUS_PAGE, false}, {Qt::Key_PageDown, MV_NEXT_PAGE, false},
      {Qt::Key_Plus, MV_ZOOM_IN, false},         {Qt::Key_Equal, MV_ZOOM_IN, false},
      {Qt::Key_Minus, MV_ZOOM_OUT, false},       {Qt::Key_Underscore, MV_ZOOM_OUT, false},
      {Qt::Key_Asterisk, MV_ZOOM_100, false},    {Qt::Key_F, MV_FULL_SCREEN, false},
  };
  if (event->key() == Qt::Key_Escape) {
    close();
    return;
  }
  // The 8 key of the main keyboard (its shifted sign is the asterisk), not of the pad.
  if (event->key() == Qt::Key_8 && !keypad) {
    Run(MV_ZOOM_100, false, true);
    return;
  }
  for (const Key& k : keys)
    if (event->key() == k.key) {
      Run(k.command, k.wrap, true);
      return;
    }
  ui::FrameWnd::keyPressEvent(event);
}

}  // namespace viewer
