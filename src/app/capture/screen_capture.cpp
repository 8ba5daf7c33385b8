// The capture library. It waits for the hot key (grabbed on the X root window, with every
// combination of the lock keys, and seen by a native event filter) or for the timer, then
// captures what the request names with the screen's own grab, and hands the picture over:
// to the clipboard (as PNG and BMP) or, as a packed bitmap, to the picture callback.
//
// The window under the cursor and its frame come from X (XQueryPointer); the cursor is
// drawn in from XFixes. Without X (Wayland, the offscreen platform) a global hot key cannot
// be had, so only the timer starts a capture; on Wayland the desktop portal takes the
// picture, elsewhere the window sources take the screen.
#include <QAbstractNativeEventFilter>
#include <QBuffer>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QRubberBand>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

#include "app/capture/capture_request.h"
#include "app/capture/screenshot_portal.h"
#include "imaging/clipboard.h"
#include "imaging/dib.h"

// Xlib last: its macros (None, Bool, KeyPress, ...) would clash with the names above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/keysym.h>

namespace app {
namespace {

Display* XDisplay() {
  if (QGuiApplication::platformName() != "xcb") return nullptr;
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

KeySym KeySymOf(uint16_t vk) {
  if (vk >= '0' && vk <= '9') return XK_0 + (vk - '0');
  if (vk >= 'A' && vk <= 'Z') return XK_a + (vk - 'A');
  if (vk >= 0x70 && vk <= 0x87) return XK_F1 + (vk - 0x70);
  switch (vk) {
    case 0x08:
      return XK_BackSpace;
    case 0x09:
      return XK_Tab;
    case 0x0D:
      return XK_Return;
    case 0x13:
      return XK_Pause;
    case 0x1B:
      return XK_Escape;
    case 0x20:
      return XK_space;
    case 0x21:
      return XK_Page_Up;
    case 0x22:
      return XK_Page_Down;
    case 0x23:
      return XK_End;
    case 0x24:
      return XK_Home;
    case 0x25:
      return XK_Left;
    case 0x26:
      return XK_Up;
    case 0x27:
      return XK_Right;
    case 0x28:
      return XK_Down;
    case 0x2C:
      return XK_Print;
    case 0x2D:
      return XK_Insert;
    case 0x2E:
      return XK_Delete;
    default:
      return NoSymbol;
  }
}

unsigned XModifiersOf(uint16_t registration) {
  unsigned m = 0;
  if (registration & MOD_ALT) m |= Mod1Mask;
  if (registration & MOD_CONTROL) m |= ControlMask;
  if (registration & MOD_SHIFT) m |= ShiftMask;
  return m;
}

// Caps Lock, Num Lock and both: a hot key works whatever lock is on.
constexpr unsigned kLockVariants[4] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

QScreen* ScreenUnderCursor() {
  QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
  return screen ? screen : QGuiApplication::primaryScreen();
}

// The rectangle (root coordinates) of the window under the cursor: its top-level frame, or
// the deepest window there.
QRect WindowUnderCursor(Display* display, bool deepest) {
  if (!display) return {};
  const Window root = DefaultRootWindow(display);
  Window rootReturn = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned mask = 0;
  if (!XQueryPointer(display, root, &rootReturn, &child, &rootX, &rootY, &x, &y, &mask) || !child)
    return {};
  Window target = child;
  while (deepest) {
    Window next = 0;
    if (!XQueryPointer(display, target, &rootReturn, &next, &rootX, &rootY, &x, &y, &mask) || !next)
      break;
    target = next;
  }
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, target, &attributes)) return {};
  int left = 0, top = 0;
  Window ignored = 0;
  XTranslateCoordinates(display, target, root, 0, 0, &left, &top, &ignored);
  return QRect(left, top, attributes.width, attributes.height);
}

// Draws the pointer's picture into a capture of `area` (root coordinates).
void DrawCursor(Display* display, QImage& picture, const QRect& area) {
  if (!display) return;
  int event = 0, error = 0;
  if (!XFixesQueryExtension(display, &event, &error)) return;
  XFixesCursorImage* cursor = XFixesGetCursorImage(display);
  if (!cursor) return;
  QImage image(int(cursor->width), int(cursor->height), QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < int(cursor->height); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < int(cursor->width); ++x)
      row[x] = QRgb(cursor->pixels[size_t(y) * cursor->width + size_t(x)] & 0xFFFFFFFFu);
  }
  QPainter p(&picture);
  p.drawImage(QPoint(cursor->x - cursor->xhot - area.left(), cursor->y - cursor->yhot - area.top()),
              image);
  XFree(cursor);
}

class CaptureSession;
CaptureSession* g_session = nullptr;

// A full-screen window over a frozen picture of the screen, on which the user drags the
// region to capture; Escape gives up.
class RegionPicker : public QWidget {
 public:
  RegionPicker(QPixmap frozen, std::function<void(QRect)> done)
      : frozen_(std::move(frozen)), done_(std::move(done)) {
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool);
    setAttribute(Qt::WA_DeleteOnClose);
    setCursor(Qt::CrossCursor);
    band_ = new QRubberBand(QRubberBand::Rectangle, this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.drawPixmap(rect(), frozen_);
  }
  void mousePressEvent(QMouseEvent* e) override {
    start_ = e->position().toPoint();
    band_->setGeometry(QRect(start_, QSize()));
    band_->show();
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    band_->setGeometry(QRect(start_, e->position().toPoint()).normalized());
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    Finish(QRect(start_, e->position().toPoint()).normalized());
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) Finish({});
  }

 private:
  void Finish(QRect area) {
    auto done = std::move(done_);
    close();
    if (done) done(area);
  }
  QPixmap frozen_;
  std::function<void(QRect)> done_;
  QRubberBand* band_;
  QPoint start_;
};

class CaptureSession : public QAbstractNativeEventFilter {
 public:
  explicit CaptureSession(const CaptureRequest& request) : request_(request) {}
  ~CaptureSession() override {
    Ungrab();
    if (filterInstalled_ && qGuiApp) qGuiApp->removeNativeEventFilter(this);
  }

  bool Start() {
    if (request_.startMode == kCaptureOnTimer) {
      timer_.setSingleShot(true);
      // A coarse timer may fire up to 5 % early; the user counted on the whole delay.
      timer_.setTimerType(Qt::PreciseTimer);
      QObject::connect(&timer_, &QTimer::timeout, [] { Trigger(); });
      timer_.start(std::max(0, request_.timerDelay) * 1000);
      return true;
    }
    if (request_.startMode == kCaptureOnHotKey) return GrabHotKey();
    return false;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !grabbed_) return false;
    // The key-press event's layout: type, key code, ..., state at byte 28.
    const auto* bytes = static_cast<const uint8_t*>(message);
    if ((bytes[0] & 0x7F) != 2) return false;
    uint16_t state = 0;
    std::memcpy(&state, bytes + 28, 2);
    const unsigned relevant = state & (ShiftMask | ControlMask | Mod1Mask);
    if (bytes[1] != keyCode_ || relevant != modifiers_) return false;
    QTimer::singleShot(0, [] { Trigger(); });
    return true;
  }

  static void Trigger();

  const CaptureRequest& Request() const { return request_; }

 private:
  bool GrabHotKey() {
    Display* display = XDisplay();
    if (!display) return false;
    const KeySym sym = KeySymOf(request_.virtualKey);
    if (sym == NoSymbol) return false;
    keyCode_ = XKeysymToKeycode(display, sym);
    if (!keyCode_) return false;
    modifiers_ = XModifiersOf(request_.hotKeyModifiers);
    const Window root = DefaultRootWindow(display);
    for (unsigned lock : kLockVariants)
      XGrabKey(display, keyCode_, modifiers_ | lock, root, True, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    grabbed_ = true;
    qGuiApp->installNativeEventFilter(this);
    filterInstalled_ = true;
    return true;
  }
  void Ungrab() {
    if (!grabbed_) return;
    if (Display* display = XDisplay()) {
      const Window root = DefaultRootWindow(display);
      for (unsigned lock : kLockVariants) XUngrabKey(display, keyCode_, modifiers_ | lock, root);
      XSync(display, False);
    }
    grabbed_ = false;
  }

  CaptureRequest request_;
  QTimer timer_;
  bool grabbed_ = false;
  bool filterInstalled_ = false;
  unsigned keyCode_ = 0;
  unsigned modifiers_ = 0;
};

// The captured picture on the clipboard as PNG and BMP, each encoded only when a program
// asks for it: a screen's PNG takes longer to make than the capture itself.
class CapturedImageData : public QMimeData {
 public:
  explicit CapturedImageData(QImage picture) : picture_(std::move(picture)) {
    setImageData(picture_);
  }
  QStringList formats() const override {
    return QMimeData::formats() << "image/png"
                                << "image/bmp";
  }
  bool hasFormat(const QString& type) const override { return formats().contains(type); }

 protected:
  QVariant retrieveData(const QString& type, QMetaType wanted) const override {
    const char* format = type == "image/png" ? "PNG" : type == "image/bmp" ? "BMP" : nullptr;
    if (!format) return QMimeData::retrieveData(type, wanted);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    picture_.save(&buffer, format);
    return bytes;
  }

 private:
  QImage picture_;
};

// Hands the picture to the request's destination.
void Deliver(const CaptureRequest& request, const QImage& picture) {
  if (picture.isNull()) return;
  if (request.destination == kCaptureToClipboard) {
    QGuiApplication::clipboard()->setMimeData(new CapturedImageData(picture));
    if (request.clipboardCallback) request.clipboardCallback();
    return;
  }
  std::unique_ptr<imaging::Dib> dib(imaging::DibFromImage(picture));
  if (!dib || !request.pictureCallback) return;
  request.pictureCallback(dib->ToGlobal(), 0);
}

QImage Grab(const CaptureRequest& request, const QRect& area) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || area.isEmpty()) return {};
  QImage picture = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
  if (request.includeMouseCursor) DrawCursor(XDisplay(), picture, area);
  return picture;
}

// The fixed-size rectangle around the cursor, moved inside the screen.
QRect FixedArea(const CaptureRequest& request, const QRect& screen) {
  QRect fixed(0, 0, request.fixedWidth, request.fixedHeight);
  fixed.moveCenter(QCursor::pos());
  fixed.moveLeft(std::clamp(fixed.left(), screen.left(), screen.right() - fixed.width() + 1));
  fixed.moveTop(std::clamp(fixed.top(), screen.top(), screen.bottom() - fixed.height() + 1));
  return fixed.intersected(screen);
}

// Without access to the screen the portal takes the picture: the user picks the window or
// the region in the desktop's own picker; the screens and the fixed size are taken at once.
void CaptureThroughPortal(const CaptureRequest& request) {
  const bool pick = request.source != kCaptureCurrentScreen &&
                    request.source != kCaptureAllScreens && request.source != kCaptureFixedSize;
  RequestPortalScreenshot(pick, [request](QImage picture) {
    if (request.source == kCaptureFixedSize && !picture.isNull())
      picture = picture.copy(FixedArea(request, picture.rect()));
    Deliver(request, picture);
  });
}

void CaptureSession::Trigger() {
  if (!g_session) return;
  std::unique_ptr<CaptureSession> session(g_session);
  g_session = nullptr;
  const CaptureRequest request = session->Request();
  session.reset();  // the hot key is free again before anything else happens
  if (UsesScreenshotPortal()) return CaptureThroughPortal(request);

  Display* display = XDisplay();
  QRect area = ScreenUnderCursor()->geometry();
  switch (request.source) {
    case kCaptureAllScreens:
      area = QGuiApplication::primaryScreen()->virtualGeometry();
      break;
    case kCaptureWholeWindow:
      if (display) area = WindowUnderCursor(display, false);
      break;
    case kCaptureWindowContents:
    case kCaptureChildWindow:
    case kCaptureMenu:
      if (display) area = WindowUnderCursor(display, true);
      break;
    case kCaptureFixedSize:
      area = FixedArea(request, ScreenUnderCursor()->geometry());
      break;
    case kCaptureRegion: {
      const QRect screenArea = ScreenUnderCursor()->geometry();
      const QPixmap frozen = ScreenUnderCursor()->grabWindow(0);
      auto* picker = new RegionPicker(frozen, [request, screenArea, frozen](QRect picked) {
        if (picked.width() < 2 || picked.height() < 2) return;
        Deliver(request, frozen.copy(picked).toImage());
      });
      picker->setGeometry(screenArea);
      picker->show();
      return;
    }
    default:
      break;
  }
  Deliver(request, Grab(request, area));
}

}  // namespace

int StartScreenCapture(const CaptureRequest& request) {
  CancelScreenCapture();
  auto session = std::make_unique<CaptureSession>(request);
  g_session = session.get();
  if (!session->Start()) {
    g_session = nullptr;
    return 0;
  }
  session.release();
  return 1;
}

void CancelScreenCapture() {
  delete g_session;
  g_session = nullptr;
}

bool IsScreenCaptureWaiting() {
  return g_session != nullptr;
}

}  // namespace app
