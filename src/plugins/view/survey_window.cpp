/*
 * Shows a whole image small with a marker over the part a view displays, and turns clicks and
 * drags into scroll positions for that view. Messages supply one picture source at a time, along
 * with the image size, zoom, scroll position and range. Painting goes through a cached back buffer
 * that holds the scaled picture without the marker, so a change of picture has to clear it. A
 * thumbnail made on the worker thread comes back as a posted message, is matched by its job number
 * and is put on show by a short timer.
 */
#include "plugins/view/survey_window.h"

#include <QApplication>
#include <QBuffer>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QWheelEvent>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

#include "imaging/resize.h"
#include "platform/sync.h"
#include "platform/thread.h"
#include "plugins/view/image_view.h"
#include "ui/tray_icon.h"  // the mouse message numbers

namespace plugins {
namespace {

// ---- the program's one thumbnail thread ----------------------------------------------------
//
// Started and stopped on the interface thread only. The thread reads its own copy of the
// bitmap and posts the result to the window it was made for, so no window state is shared.
class ThumbnailThread {
 public:
  static ThumbnailThread& Get() {
    static ThumbnailThread instance;
    return instance;
  }
  ~ThumbnailThread() { Stop(); }

  // One picture is made at a time: the previous thread is stopped and joined first. The flags and
  // done_ are set before the thread is created because it may run at once; a Reset after that
  // could wipe out its signal and leave Stop waiting for good. The lambda's copy of input keeps
  // the bitmap alive while the thread reads it.
  void Start(std::shared_ptr<imaging::Dib> input, SIZE size, HWND target, std::uint64_t job) {
    Stop();
    run_ = true;
    running_ = true;
    target_ = target;
    done_.Reset();
    ++started_;
    thread_ = platform::Thread::Create([this, input, size, target, job]() -> DWORD {
      imaging::Dib* made =
          imaging::ResampleDib(input.get(), int(size.cx), int(size.cy), imaging::kFilterLanczos3,
                               &ThumbnailThread::Progress, imaging::DibProgressContext(this));
      // Owned from here on, so a picture finished after Stop has cleared run_ is freed here
      // instead of being posted.
      std::unique_ptr<imaging::Dib> result(made);
      // A window gone meanwhile drops the picture with the message.
      if (result && run_.load())
        ui::PostOwned(target, WM_SURVEY_THUMBNAIL_READY, job, std::move(result));
      running_ = false;
      done_.Set();
      return 0;
    });
    if (!thread_) {
      running_ = false;
      done_.Set();
      return;
    }
    thread_->SetName("navigator thumb");
  }

  // Asks the thread to stop and waits for it without a time limit: it only resamples, and
  // the resampler asks after every band whether to go on.
  void Stop() {
    // Makes Progress return 0 and the thread drop its result. A picture posted just before this
    // still arrives and is judged by its job number in OnThumbnailReady.
    run_ = false;
    if (!thread_) return;
    done_.Wait(platform::INFINITE);
    thread_->Join();
    thread_.reset();
    target_ = nullptr;
  }

  // thread_ stays set after the work is done, until Stop joins it, so this names the last window
  // served even when Running() is already false.
  HWND Target() const { return thread_ ? target_ : nullptr; }
  bool Running() const { return running_.load(); }
  int Started() const { return started_; }

 private:
  static int Progress(imaging::DibProgressContext context, int, int) {
    return reinterpret_cast<ThumbnailThread*>(context)->run_.load() ? 1 : 0;
  }

  std::atomic<bool> run_{false};
  std::atomic<bool> running_{false};
  platform::Event done_{true, true};
  std::shared_ptr<platform::Thread> thread_;
  HWND target_ = nullptr;
  int started_ = 0;
};

// Numbers start at 1, so a wantedJob_ of 0 matches no thumbnail. One counter serves all
// navigators; it has no lock because it is used on the interface thread.
std::uint64_t NextJob() {
  static std::uint64_t job = 0;
  return ++job;
}

// Gives an invalid size (-1 x -1) when the SVG cannot be read, which OnSetMetafile turns into 0 x
// 0. The bytes are declared before the buffer because QBuffer only points at them.
QSize SvgSize(const std::string& svg) {
  QByteArray bytes(svg.data(), qsizetype(svg.size()));
  QBuffer device(&bytes);
  if (!device.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&device, "svg");
  return reader.size();
}

}  // namespace

SurveyWindow::SurveyWindow(QWidget* parent, bool child)
    : QWidget(parent, child ? Qt::Widget : Qt::Tool), ui::Window(this), child_(child) {
  // Qt does not clear the background before painting, so Render has to return a frame that covers
  // the whole window.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMouseTracking(true);
  setCursor(Qt::ArrowCursor);
  SetWindowText("Zav Survey Window");
  resize(200, 200);
}

SurveyWindow::~SurveyWindow() {
  // The thread works for this window: it ends before the window does.
  ThumbnailThread& thread = ThumbnailThread::Get();
  if (thread.Target() == GetSafeHwnd()) thread.Stop();
}

SurveyWindow* CreateSurveyWindow(QWidget* parent, bool child) {
  auto* window = new SurveyWindow(parent, child);
  window->hide();
  return window;
}

bool SurveyWindow::IsThumbnailThreadRunning() {
  return ThumbnailThread::Get().Running();
}

int SurveyWindow::ThumbnailThreadsStarted() {
  return ThumbnailThread::Get().Started();
}

const ui::MessageMap& SurveyWindow::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<SurveyWindow>(ui::Window::BaseMap())
                              .Message(WM_SURVEY_SET_METAFILE, &SurveyWindow::OnSetMetafile)
                              .Message(WM_SURVEY_SET_SIZE, &SurveyWindow::OnSetSize)
                              .Message(WM_SURVEY_SET_BITMAP, &SurveyWindow::OnSetBitmap)
                              .Message(WM_SURVEY_SET_VIEW, &SurveyWindow::OnSetView)
                              .Message(WM_SURVEY_SET_ZOOM, &SurveyWindow::OnSetZoom)
                              .Message(WM_SURVEY_SET_SCROLL_POS, &SurveyWindow::OnSetScrollPos)
                              .Message(WM_SURVEY_SET_SCROLL_RANGE, &SurveyWindow::OnSetScrollRange)
                              .Message(WM_SURVEY_SET_DIB, &SurveyWindow::OnSetDib)
                              .Message(WM_SURVEY_SET_DRIVE_VIEW, &SurveyWindow::OnSetDriveView)
                              .Message(ui::WM_MOUSEMOVE, &SurveyWindow::OnMouseMoveMessage)
                              .Message(WM_SURVEY_SET_TOP_MARGIN, &SurveyWindow::OnSetTopMargin)
                              .Message(WM_SURVEY_STOP, &SurveyWindow::OnStop)
                              .Message(WM_SURVEY_SET_BITMAP_ASYNC, &SurveyWindow::OnSetBitmapAsync)
                              .Message(WM_SURVEY_THUMBNAIL_READY, &SurveyWindow::OnThumbnailReady)
                              .Timer(&SurveyWindow::OnTimer);
  return map;
}

// ---- pictures ------------------------------------------------------------------------------

void SurveyWindow::DropPicture() {
  thumbnail_.reset();
  pendingThumbnail_.reset();
  KillTimer(kThumbnailTimer);
  givenDib_ = nullptr;
  metafile_.clear();
  hasMetafile_ = false;
  backBuffer_ = QImage();
  // Makes OnThumbnailReady refuse a picture still being made or already posted, without stopping
  // the thread. The image size is left as it was.
  wantedJob_ = 0;
}

void SurveyWindow::SizeFromBitmap(imaging::HBITMAP bitmap) {
  imaging::DIBSECTION ds;
  if (imaging::GetDibSection(bitmap, &ds)) {
    // A top-down bitmap has a negative height. If the call fails, the earlier size stays.
    imageWidth_ = std::abs(ds.dsBmih.biWidth);
    imageHeight_ = std::abs(ds.dsBmih.biHeight);
  }
}

LRESULT SurveyWindow::OnSetMetafile(WPARAM, LPARAM lParam) {
  DropPicture();
  if (const auto* picture = reinterpret_cast<const VectorPicture*>(lParam)) {
    metafile_ = picture->svg;
    hasMetafile_ = true;
    const QSize size = SvgSize(metafile_);
    imageWidth_ = std::max(0, size.width());
    imageHeight_ = std::max(0, size.height());
  }
  update();
  return 0;
}

LRESULT SurveyWindow::OnSetSize(WPARAM, LPARAM lParam) {
  if (const auto* s = reinterpret_cast<const SIZE*>(lParam)) {
    imageWidth_ = std::max<int>(0, int(s->cx));
    imageHeight_ = std::max<int>(0, int(s->cy));
  }
  return 0;
}

LRESULT SurveyWindow::OnSetBitmap(WPARAM, LPARAM lParam) {
  auto bitmap = reinterpret_cast<imaging::HBITMAP>(lParam);
  DropPicture();
  if (!bitmap) {
    update();
    return 0;
  }
  SizeFromBitmap(bitmap);
  // The window gets its final shape first, because the thumbnail is made at exactly the window's
  // size.
  ResizeToImage();
  imaging::Dib copy;
  copy.FromBitmap(bitmap);
  const int w = std::max(1, width()), h = std::max(1, height());
  thumbnail_.reset(imaging::ResampleDib(&copy, w, h, imaging::kFilterLanczos3));
  update();
  return 0;
}

LRESULT SurveyWindow::OnSetBitmapAsync(WPARAM, LPARAM lParam) {
  auto bitmap = reinterpret_cast<imaging::HBITMAP>(lParam);
  ThumbnailThread& thread = ThumbnailThread::Get();
  thread.Stop();
  DropPicture();
  if (!bitmap) {
    imageWidth_ = imageHeight_ = 0;
    update();
    return 0;
  }
  SizeFromBitmap(bitmap);
  ResizeToImage();
  // The copy lets the sender release its bitmap while the thread still reads. Until the result
  // arrives, Render shows a plain frame.
  auto copy = std::make_shared<imaging::Dib>();
  copy->FromBitmap(bitmap);
  if (copy->IsEmpty()) {
    update();
    return 0;
  }
  wantedJob_ = NextJob();
  thread.Start(std::move(copy), SIZE{std::max(1, width()), std::max(1, height())}, GetSafeHwnd(),
               wantedJob_);
  update();
  return 0;
}

LRESULT SurveyWindow::OnThumbnailReady(WPARAM job, LPARAM lParam) {
  // Taken over before the job is checked, so a refused picture is freed too. If job 3 arrives
  // after a newer bitmap has set wantedJob_ to 4, it is deleted here.
  std::unique_ptr<imaging::Dib> made(reinterpret_cast<imaging::Dib*>(lParam));
  // A picture made for what this window showed before is of no use now.
  if (!made || job != wantedJob_) return 0;
  pendingThumbnail_ = std::move(made);
  SetTimer(kThumbnailTimer, 5);
  return 0;
}

void SurveyWindow::OnTimer(UINT id) {
  if (id != kThumbnailTimer) return;
  KillTimer(kThumbnailTimer);
  if (!pendingThumbnail_) return;
  thumbnail_ = std::move(pendingThumbnail_);
  backBuffer_ = QImage();
  update();
}

LRESULT SurveyWindow::OnSetDib(WPARAM, LPARAM lParam) {
  DropPicture();
  // Only the pointer is kept: the Dib has to stay alive until another picture message drops it.
  givenDib_ = reinterpret_cast<const imaging::Dib*>(lParam);
  if (givenDib_) {
    imageWidth_ = givenDib_->GetWidth();
    imageHeight_ = givenDib_->GetHeight();
    ResizeToImage();
  }
  update();
  return 0;
}

LRESULT SurveyWindow::OnStop(WPARAM, LPARAM) {
  ThumbnailThread::Get().Stop();
  return 0;
}

// ---- the view's state ----------------------------------------------------------------------

LRESULT SurveyWindow::OnSetView(WPARAM, LPARAM view) {
  view_ = reinterpret_cast<HWND>(view);
  return 0;
}

LRESULT SurveyWindow::OnSetZoom(WPARAM, LPARAM value) {
  if (const auto* z = reinterpret_cast<const double*>(value)) zoom_ = *z;
  return 0;
}

LRESULT SurveyWindow::OnSetScrollPos(WPARAM, LPARAM point) {
  if (const auto* p = reinterpret_cast<const POINT*>(point)) scrollPos_ = *p;
  // The marker may have moved under a resting mouse, which sends no move event.
  ChooseCursor(mapFromGlobal(QCursor::pos()));
  return 0;
}

LRESULT SurveyWindow::OnSetScrollRange(WPARAM, LPARAM point) {
  if (const auto* p = reinterpret_cast<const POINT*>(point)) scrollRange_ = *p;
  ChooseCursor(mapFromGlobal(QCursor::pos()));
  return 0;
}

LRESULT SurveyWindow::OnSetDriveView(WPARAM, LPARAM flag) {
  driveView_ = flag ? 1 : 0;
  return 0;
}

LRESULT SurveyWindow::OnSetTopMargin(WPARAM, LPARAM pixels) {
  topMargin_ = int(pixels);
  return 0;
}

// ---- geometry ------------------------------------------------------------------------------

SurveyWindow::Fractions SurveyWindow::GetFractions() const {
  // Turns zoomed pixels into shares of the image. scrollRange_ counts as the furthest scroll
  // position, so the image size minus range / zoom is the visible part. With a 1000 wide image,
  // zoom 0.5, position 100 and range 300, left is 100 / 0.5 / 1000 = 0.2, the visible part is 1000
  // - 600 = 400, and right is 0.2 + 0.4 = 0.6.
  Fractions f;
  const double w = imageWidth_, h = imageHeight_, z = zoom_;
  // Written as !(z > 0) so that a NaN zoom is refused as well as 0, the value before the first
  // zoom message.
  if (imageWidth_ <= 0 || imageHeight_ <= 0 || !(z > 0)) return f;
  f.left = scrollPos_.x / z / w;
  f.top = scrollPos_.y / z / h;
  f.right = f.left + (w - scrollRange_.x / z) / w;
  f.bottom = f.top + (h - scrollRange_.y / z) / h;
  f.valid = true;
  return f;
}

QRect SurveyWindow::GetMarkerRect() const {
  const Fractions f = GetFractions();
  if (!f.valid) return {};
  const double cw = width(), ch = height();
  // A zoom near 0 sends the fractions far out: keep the pixels within what an int holds.
  const auto at = [](double fraction, double side) {
    return int(std::lround(std::clamp(fraction * side, -1e6, 1e6)));
  };
  // QRect counts its second corner as inside, hence the - 1: fractions 0.2 to 0.6 in a 200 wide
  // window give pixels 40 to 119, 80 in all.
  return QRect(QPoint(at(f.left, cw), at(f.top, ch)),
               QPoint(at(f.right, cw) - 1, at(f.bottom, ch) - 1));
}

// Keeps the image's aspect by cutting the side that is too long. For a 400 x 200 image (aspect 2),
// both 300 x 100 and 200 x 200 become 200 x 100. The floor of 1 keeps a very long or narrow image
// from giving an empty window.
QRect SurveyWindow::KeepAspect(const QRect& proposed, bool move) const {
  if (imageWidth_ <= 0 || imageHeight_ <= 0 || proposed.height() <= 0) return proposed;
  const double aspect = double(imageWidth_) / imageHeight_;
  QRect r = proposed;
  const QWidget* parent = parentWidget();
  // A child window is centred in its parent's free area; a pop-up stays where it is put.
  const bool centre = move && child_ && parent;
  if (double(proposed.width()) / proposed.height() > aspect) {
    const int w = std::max(1, int(aspect * proposed.height()));
    r.setWidth(w);
    if (centre) r.moveLeft(proposed.left() + parent->width() / 2 - w / 2);
  } else {
    const int h = std::max(1, int(proposed.width() / aspect));
    r.setHeight(h);
    if (centre) r.moveTop(proposed.top() + (parent->height() - topMargin_) / 2 - h / 2);
  }
  return r;
}

void SurveyWindow::ResizeToImage() {
  if (imageWidth_ <= 0 || imageHeight_ <= 0) return;
  // The longer side of the image gets the larger side of the window, without moving it.
  const int side = std::max(std::max(width(), height()), 1);
  // The product is taken in 64 bits so that a large image cannot overflow it. With a side of 200,
  // a 3000 x 4000 image gives 150 x 200, and 10000 x 10 gives 200 x 1 because the quotient 0 is
  // raised to 1.
  QSize size = imageWidth_ >= imageHeight_
                   ? QSize(side, std::max(1, int(int64_t(side) * imageHeight_ / imageWidth_)))
                   : QSize(std::max(1, int(int64_t(side) * imageWidth_ / imageHeight_)), side);
  const QRect shaped = KeepAspect(QRect(pos(), size), false);
  // Recorded before setGeometry, so that resizeEvent recognises this geometry as the window's own
  // and does not shape or centre it again.
  lastShaped_ = shaped;
  setGeometry(shaped);
  backBuffer_ = QImage();
}

void SurveyWindow::resizeEvent(QResizeEvent*) {
  backBuffer_ = QImage();
  // Whoever sized the window (its parent's layout, the user at the frame) gets the image's
  // shape; the geometry set here comes back once and is left alone.
  if (geometry() != lastShaped_ && imageWidth_ > 0 && imageHeight_ > 0) {
    const QRect shaped = KeepAspect(geometry(), true);
    lastShaped_ = shaped;
    if (shaped != geometry()) setGeometry(shaped);
  }
}

void SurveyWindow::moveEvent(QMoveEvent*) {
  backBuffer_ = QImage();
}

// ---- painting ------------------------------------------------------------------------------

void SurveyWindow::BuildBackBuffer() {
  const QSize size(std::max(1, width()), std::max(1, height()));
  // Only the size is compared, so whoever replaces the picture has to clear the buffer for it to
  // be drawn again.
  if (!backBuffer_.isNull() && backBuffer_.size() == size) return;
  backBuffer_ = QImage(size, QImage::Format_RGB32);
  // A thumbnail wins over a borrowed Dib, and either wins over the SVG.
  const imaging::Dib* picture = thumbnail_ ? thumbnail_.get() : givenDib_;
  if (picture && !picture->IsEmpty()) {
    backBuffer_.fill(Qt::black);
    QPainter dc(&backBuffer_);
    picture->Draw(&dc, RECT{0, 0, size.width(), size.height()}, imaging::COLORONCOLOR);
    return;
  }
  backBuffer_.fill(Qt::white);
  QByteArray bytes(metafile_.data(), qsizetype(metafile_.size()));
  QBuffer device(&bytes);
  if (!device.open(QIODevice::ReadOnly)) return;
  QImageReader reader(&device, "svg");
  // Set before read, so that the SVG is drawn at the window's size instead of its natural one.
  reader.setScaledSize(size);
  const QImage played = reader.read();
  if (!played.isNull()) {
    QPainter dc(&backBuffer_);
    dc.drawImage(0, 0, played);
  }
}

QImage SurveyWindow::Render() {
  const QSize size(std::max(1, width()), std::max(1, height()));
  const bool picture = thumbnail_ || (givenDib_ && !givenDib_->IsEmpty()) || hasMetafile_;
  if (!picture) {
    QImage frame(size, QImage::Format_RGB32);
    frame.fill(palette().color(QPalette::Disabled, QPalette::WindowText));
    return frame;
  }
  BuildBackBuffer();
  // The marker goes on a copy: drawn on the buffer itself, the old outline would stay behind at
  // each move.
  QImage frame = backBuffer_.copy();
  const QRect marker = GetMarkerRect();
  if (!marker.isEmpty()) {
    QPainter dc(&frame);
    // Inverting keeps the marker visible on any picture.
    dc.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    dc.setPen(QPen(Qt::white, 2));
    dc.setBrush(Qt::NoBrush);
    dc.drawRect(marker);
  }
  return frame;
}

void SurveyWindow::paintEvent(QPaintEvent*) {
  const QImage frame = Render();
  QPainter dc(this);
  dc.drawImage(0, 0, frame);
}

// ---- mouse and keys ------------------------------------------------------------------------

void SurveyWindow::MoveView(int x, int y) {
  // Puts the marker's centre at the point and reverses the calculation in GetFractions. In a 200
  // wide window with an 80 wide marker, x = 120 gives the corner 80, and at zoom 0.5 on a 1000
  // wide image the position is 0.5 * 80 / 200 * 1000 = 200.
  const QRect marker = GetMarkerRect();
  const int cw = width(), ch = height();
  if (marker.isNull() || cw <= 0 || ch <= 0) return;
  const int cornerX = std::max(0, x - marker.width() / 2);
  const int cornerY = std::max(0, y - marker.height() / 2);
  POINT position{LONG(zoom_ * cornerX / cw * imageWidth_),
                 LONG(zoom_ * imageHeight_ * cornerY / ch)};
  scrollPos_ = position;
  update();
  if (driveView_ && view_ && ui::IsWindow(view_)) {
    // The message must be sent and not posted, because it carries the address of a local.
    ui::SendMessage(view_, WM_IMAGEVIEW_SCROLL_TO, 0, LPARAM(&position));
    // The view keeps its scroll position inside its range: show where it went.
    ui::SendMessage(view_, WM_IMAGEVIEW_GET_SCROLL, 0, LPARAM(&scrollPos_));
    update();
  }
}

void SurveyWindow::ChooseCursor(const QPoint& p) {
  if (GetMarkerRect().contains(p))
    setCursor(dragging_ ? Qt::PointingHandCursor : Qt::SizeAllCursor);
  else
    setCursor(Qt::ArrowCursor);
}

void SurveyWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  // Keeps the drag going when the pointer leaves the window.
  SetCapture();
  dragging_ = true;
  const QPoint p = event->position().toPoint();
  MoveView(p.x(), p.y());
  ChooseCursor(p);
}

void SurveyWindow::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dragging_ = false;
  if (ui::Window::GetCapture() == this) ui::Window::ReleaseCapture();
  ChooseCursor(event->position().toPoint());
}

void SurveyWindow::mouseMoveEvent(QMouseEvent* event) {
  const QPoint p = event->position().toPoint();
  if (dragging_) MoveView(p.x(), p.y());
  ChooseCursor(p);
}

LRESULT SurveyWindow::OnMouseMoveMessage(WPARAM, LPARAM point) {
  // The preview bar's navigator button relays its moves here as client points.
  const QPoint p{std::int16_t(LOWORD(DWORD(point))), std::int16_t(HIWORD(DWORD(point)))};
  if (dragging_) MoveView(p.x(), p.y());
  ChooseCursor(p);
  return 0;
}

void SurveyWindow::wheelEvent(QWheelEvent* event) {
  // The wheel scrolls the view's host, not the navigator.
  if (QWidget* parent = parentWidget()) {
    QWheelEvent copy(parent->mapFromGlobal(event->globalPosition()), event->globalPosition(),
                     event->pixelDelta(), event->angleDelta(), event->buttons(), event->modifiers(),
                     event->phase(), event->inverted());
    QApplication::sendEvent(parent, &copy);
  }
  // Accepted so that Qt does not pass the same turn to the parent a second time.
  event->accept();
}

void SurveyWindow::keyPressEvent(QKeyEvent* event) {
  // The key itself is not passed on; giving the parent the focus lets later keys reach it.
  if (QWidget* parent = parentWidget()) parent->setFocus();
  event->accept();
}

}  // namespace plugins
