// The capture library on a real X server: the test starts its own Xvfb and runs the X half
// in a second process of this executable on that display (Qt's xcb platform), with xdotool
// pressing the hot key and xclip reading the clipboard as another program would.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>
#include <QProcess>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/capture/capture_request.h"
#include "imaging/dib.h"
#include "test_env.h"

extern char** environ;

namespace app {
namespace {

// Marks the child process. The child tests skip themselves without it, and the parent test skips
// itself with it, so the child never starts another server.
constexpr const char* kChildVariable = "PICORA_CAPTURE_X11_CHILD";
// Three different channel values, so a picture with red and blue swapped does not match.
constexpr QRgb kPattern = qRgb(200, 30, 160);

// The shell's command -v exits with 0 only when it finds the program; its output is discarded.
bool OnPath(const char* program) {
  return std::system((std::string("command -v ") + program + " > /dev/null 2>&1").c_str()) == 0;
}

// What the picture callback received: the picture's size and the colour at a point.
struct Received {
  int count = 0;
  int width = 0, height = 0;
  QRgb centre = 0;
};
// The picture callback has no context argument, so it reports here. Tests clear this before each
// start, or an old count would end the next wait at once.
Received g_received;

int TakePicture(imaging::HGLOBAL block, int) {
  imaging::Dib dib;
  dib.FromGlobal(block);
  ++g_received.count;
  g_received.width = dib.GetWidth();
  g_received.height = dib.GetHeight();
  // An empty picture still counts as received, but leaves the centre at 0, which differs from
  // kPattern.
  if (!dib.IsEmpty()) {
    BYTE bgr[3] = {};
    dib.GetPixelColor(dib.GetWidth() / 2, dib.GetHeight() / 2, bgr);
    // GetPixelColor delivers blue first. qRgb sets full alpha, as in kPattern, so the two compare
    // directly.
    g_received.centre = qRgb(bgr[2], bgr[1], bgr[0]);
  }
  return 1;
}

int g_clipboardCalls = 0;
int ClipboardDone() {
  ++g_clipboardCalls;
  return 1;
}

// Processes events until the condition holds or the time is up, and tests it once more at the end
// so that a change in the last round counts. With a condition that is never true it serves as a
// pause that keeps the event loop running.
bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
  return done();
}

// A window filled with one colour, under the pointer.
class PatternWindow : public QWidget {
 public:
  PatternWindow() {
    setGeometry(120, 90, 240, 160);
    show();
    // The window has to be on the screen before the pointer moves over it and before a capture can
    // find its colour.
    WaitFor([this] { return isExposed(); }, 3000);
    QCursor::setPos(geometry().center());
    WaitFor([] { return false; }, 300);  // the server paints it
  }
  // There is no window handle until the native window exists, so that is tested first.
  bool isExposed() const { return windowHandle() && windowHandle()->isExposed(); }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(kPattern)); }
};

CaptureRequest TimerRequest(int source, int delay) {
  CaptureRequest r;
  r.source = source;
  r.startMode = kCaptureOnTimer;
  r.timerDelay = delay;
  r.destination = kCaptureToFile;
  r.pictureCallback = TakePicture;
  return r;
}

TEST(CaptureX11Child, ScreenAndWindowHoldThePattern) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs inside CaptureX11.OnARealServer";
  PatternWindow window;
  for (int source : {kCaptureCurrentScreen, kCaptureWholeWindow, kCaptureWindowContents}) {
    SCOPED_TRACE(source);
    // Cleared for each source, so that the wait below sees this capture and not the one before.
    g_received = {};
    ASSERT_EQ(StartScreenCapture(TimerRequest(source, 0)), 1);
    ASSERT_TRUE(WaitFor([] { return g_received.count > 0; }, 60000));
    if (source == kCaptureCurrentScreen) {
      EXPECT_EQ(g_received.width, 640);
      EXPECT_EQ(g_received.height, 480);
    } else {
      // Both window modes are expected to give the same 240 x 160, so the test relies on a window
      // without a frame.
      EXPECT_EQ(g_received.width, 240);
      EXPECT_EQ(g_received.height, 160);
      EXPECT_EQ(g_received.centre, kPattern);
    }
  }
}

TEST(CaptureX11Child, TimerWaitsItsDelay) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs inside CaptureX11.OnARealServer";
  g_received = {};
  QElapsedTimer clock;
  // The clock starts before the request, so the measured time covers the full delay of 1 second.
  clock.start();
  ASSERT_EQ(StartScreenCapture(TimerRequest(kCaptureCurrentScreen, 1)), 1);
  ASSERT_TRUE(WaitFor([] { return g_received.count > 0; }, 60000));
  EXPECT_GE(clock.elapsed(), 1000);
}

TEST(CaptureX11Child, HotKeyStartsTheCapture) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs inside CaptureX11.OnARealServer";
  PatternWindow window;
  g_received = {};
  CaptureRequest r = TimerRequest(kCaptureWholeWindow, 0);
  r.startMode = kCaptureOnHotKey;
  r.hotKeyModifiers = MOD_CONTROL | MOD_SHIFT;
  r.virtualKey = 'P';
  ASSERT_EQ(StartScreenCapture(r), 1);
  // Gives a capture that wrongly ignored the hot key time to arrive.
  WaitFor([] { return false; }, 100);
  EXPECT_EQ(g_received.count, 0);  // nothing before the key
  // Blocks until xdotool has exited; the key press is then handled while the next wait processes
  // events.
  QProcess::execute("xdotool", {"key", "ctrl+shift+p"});
  ASSERT_TRUE(WaitFor([] { return g_received.count > 0; }, 60000));
  EXPECT_EQ(g_received.centre, kPattern);
  EXPECT_FALSE(IsScreenCaptureWaiting());
}

TEST(CaptureX11Child, ClipboardHoldsAPng) {
  if (!std::getenv(kChildVariable)) GTEST_SKIP() << "runs inside CaptureX11.OnARealServer";
  PatternWindow window;
  g_clipboardCalls = 0;
  CaptureRequest r = TimerRequest(kCaptureWholeWindow, 0);
  r.destination = kCaptureToClipboard;
  // For the clipboard the notice comes through clipboardCallback, which receives no picture, so
  // the result has to be read back from outside.
  r.pictureCallback = nullptr;
  r.clipboardCallback = ClipboardDone;
  ASSERT_EQ(StartScreenCapture(r), 1);
  ASSERT_TRUE(WaitFor([] { return g_clipboardCalls > 0; }, 60000));
  // xclip reads while this process keeps serving the clipboard.
  QProcess xclip;
  xclip.start("xclip", {"-selection", "clipboard", "-t", "image/png", "-o"});
  // Waiting must keep processing events: this process owns the clipboard and has to answer xclip's
  // request, so a blocking wait would leave both sides stuck.
  ASSERT_TRUE(WaitFor([&] { return xclip.state() == QProcess::NotRunning; }, 60000));
  const QByteArray png = xclip.readAllStandardOutput();
  ASSERT_GT(png.size(), 8);
  EXPECT_EQ(png.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
  QImage image;
  ASSERT_TRUE(image.loadFromData(png, "PNG"));
  EXPECT_EQ(image.size(), QSize(240, 160));
  // Compares the middle pixel without the alpha byte, which the PNG may carry differently.
  EXPECT_EQ(image.pixel(120, 80) & 0xFFFFFF, kPattern & 0xFFFFFF);
}

TEST(CaptureX11, OnARealServer) {
  if (std::getenv(kChildVariable)) GTEST_SKIP();
  for (const char* tool : {"Xvfb", "xdotool", "xclip"})
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";
  const int status = picora::test::RunOnPrivateXServer("CaptureX11Child.*", kChildVariable);
  ASSERT_NE(status, -1) << "Xvfb or the child process did not start";
  // A child killed by a signal has no exit code, so WIFEXITED is checked before the code is read.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the X capture process failed";
}

}  // namespace
}  // namespace app
