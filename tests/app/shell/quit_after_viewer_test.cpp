// The built program on an X server of its own, as a user meets it: a folder of pictures in
// the browser, a picture opened in the browser's own viewer with a double click on its cell
// (found on the screen by its colour), the viewer closed, then the browser closed with the
// window system's close (WM_DELETE_WINDOW, what a window manager sends for its close button
// or Alt+F4). The program must end by itself with exit code 0, every time: a program that
// hangs after its windows have gone is what this finds, so its limit is one that only a hang
// misses, on a loaded machine and under the sanitizers alike (how fast the quit is, is no
// matter for a test). The viewer is closed the two ways it closes: the window system's close
// and File > Exit (Escape does not close this viewer). Twenty rounds each way, in batches of
// five, so that a batch stays within a test's time under the address sanitizer too.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <tuple>

#include "test_env.h"

// Last: Xlib's macros would change the names of the headers above.
#include <X11/Xlib.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kBatches = 4;
constexpr int kRoundsPerBatch = 5;
// The program's own shutdown, from the browser's close to its last stage, and then the exit
// (where a sanitizer build's leak check scans the whole heap). A shutdown that hangs never
// ends; one that merely meets a busy machine ends well within these.
constexpr auto kQuitLimit = 30s;
constexpr auto kExitLimit = 30s;

// A connection to the server, sending what a window manager sends.
class WindowSystem {
 public:
  explicit WindowSystem(const std::string& display) : display_(XOpenDisplay(display.c_str())) {}
  ~WindowSystem() {
    if (display_) XCloseDisplay(display_);
  }
  WindowSystem(const WindowSystem&) = delete;
  WindowSystem& operator=(const WindowSystem&) = delete;
  bool Open() const { return display_ != nullptr; }

  // The close button of a window manager: WM_DELETE_WINDOW through WM_PROTOCOLS.
  void AskToClose(unsigned long window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = Window(window);
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, Window(window), False, NoEventMask, &event);
    XFlush(display_);
  }

 private:
  Display* display_;
};

enum class Close { kWindowSystem, kFileExit };

class QuitAfterViewer : public ::testing::TestWithParam<std::tuple<Close, int>> {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "convert", "import"})
      if (std::system((std::string("command -v ") + tool + " >/dev/null").c_str()) != 0)
        GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";
    server_ = std::make_unique<picora::test::PrivateXServer>("1280x1024x24");
    ASSERT_TRUE(server_->Started());
    windows_ = std::make_unique<WindowSystem>(server_->Display());
    ASSERT_TRUE(windows_->Open());
    folder_ = picora::test::MakeTempDir("quit") / "Road";
    fs::create_directories(folder_);
    for (const char* colour : {"red", "green", "blue"}) {
      const std::string command = std::string("convert -size 320x240 xc:") + colour + " '" +
                                  (folder_ / (std::string(colour) + ".jpg")).string() + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
  }

  // xdotool's answer, a line a list entry; none when it failed.
  QList<QByteArray> XdoToolLines(const QStringList& args) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(server_->Display()));
    tool.setProcessEnvironment(environment);
    tool.start("xdotool", args);
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0) return {};
    return tool.readAllStandardOutput().trimmed().split('\n');
  }
  // Its first line, or empty.
  std::string XdoTool(const QStringList& args) {
    return XdoToolLines(args).value(0).trimmed().toStdString();
  }

  // The visible window of the program whose title matches, once there is one (within 20 s:
  // a sanitizer build on a busy machine has been seen to take more than the 10 s a single
  // waiting search was given, so short searches are repeated instead).
  unsigned long WindowOf(qint64 pid, const QString& title, std::chrono::milliseconds limit = 20s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
      const std::string id = XdoTool(
          {"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", title});
      if (!id.empty()) return std::stoul(id);
      std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < end);
    return 0;
  }

  // Whether the program shows `count` windows or more (an open menu is a window of its own).
  bool ShowsWindows(qint64 pid, int count) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < end) {
      if (XdoToolLines(
              {"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", ""})
              .size() >= count)
        return true;
      std::this_thread::sleep_for(20ms);
    }
    return false;
  }

  // Where the window shows a square of pure blue (inside the blue picture's thumbnail), as
  // the screen shows it; (-1, -1) when nowhere.
  QPoint FindBlue(unsigned long window) {
    QProcess grab;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(server_->Display()));
    grab.setProcessEnvironment(environment);
    grab.start("import", {"-window", QString::number(window), "png:-"});
    if (!grab.waitForFinished(10000)) return {-1, -1};
    const QImage shot = QImage::fromData(grab.readAllStandardOutput(), "PNG");
    const auto blue = [&](int x, int y) {
      const QRgb p = shot.pixel(x, y);
      return qBlue(p) > 200 && qRed(p) < 50 && qGreen(p) < 50;
    };
    for (int y = 0; y + 8 < shot.height(); ++y)
      for (int x = 0; x + 8 < shot.width(); ++x)
        if (blue(x, y) && blue(x + 8, y + 8)) return {x + 8, y + 8};
    return {-1, -1};
  }

  bool Logged(const std::string& log, const std::string& line, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (picora::test::ReadFile(log).find(line) != std::string::npos) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  // One round: browser, viewer, the viewer closed, the browser closed. Answers what went
  // wrong, or empty.
  std::string Round(int round, Close how) {
    const std::string log = (picora::test::MakeTempDir("log") / "events.log").string();
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(server_->Display()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("PICORA_TEST_EVENT_LOG", QString::fromStdString(log));
    // In an address-sanitizer build the leak check at the program's exit takes a block of a
    // loaded library's thread-local storage that happens to begin 16 bytes into a page for one
    // laid out by an old C library, reads a start and a size from the bytes before it and dies
    // scanning them (exit code 1, about one round in twenty). The sanitizer is told not to
    // follow those blocks by itself: the C library's own table of them, in each thread's
    // static storage, still makes what they hold reachable.
    const QString sanitizerOptions = environment.value("ASAN_OPTIONS");
    environment.insert("ASAN_OPTIONS", sanitizerOptions + (sanitizerOptions.isEmpty() ? "" : ":") +
                                           "intercept_tls_get_addr=0");
    program.setProcessEnvironment(environment);
    program.start(QString::fromStdString((picora::test::ExecutableDir() / "picora").string()),
                  {QString::fromStdString(folder_.string())});
    if (!program.waitForStarted(5000)) return "the program did not start";
    const auto stop = [&](const std::string& why) {
      program.kill();
      program.waitForFinished(5000);
      return "round " + std::to_string(round) + ": " + why + "\n" + picora::test::ReadFile(log);
    };
    if (!Logged(log, "browse listed: 3", 30s)) return stop("the folder was not listed");
    const unsigned long browser = WindowOf(program.processId(), "^Road - ");
    if (!browser) return stop("no browser window");
    // A double click on the blue picture's thumbnail, once it shows. On a loaded machine the
    // two clicks can reach the program too far apart to make a double click, or the list can
    // still be laying itself out under them: then the user clicks again, and so does the test.
    unsigned long viewer = 0;
    for (int clicks = 0; clicks < 3 && !viewer; ++clicks) {
      QPoint cell(-1, -1);
      for (int tries = 0; tries < 100 && cell.x() < 0; ++tries) {
        if (tries > 0) std::this_thread::sleep_for(50ms);
        cell = FindBlue(browser);
      }
      if (cell.x() < 0) return stop("no thumbnail on the screen");
      XdoTool({"mousemove", "--window", QString::number(browser), QString::number(cell.x()),
               QString::number(cell.y())});
      XdoTool({"click", "--repeat", "2", "--delay", "80", "1"});
      viewer = WindowOf(program.processId(), "\\.jpg - ", clicks < 2 ? 8s : 20s);
    }
    if (!viewer) return stop("no viewer window");
    if (how == Close::kWindowSystem) {
      windows_->AskToClose(viewer);
    } else {
      XdoTool({"windowfocus", "--sync", QString::number(viewer)});
      XdoTool({"key", "alt+f"});
      // Exit is chosen once the File menu shows, as a user sees it before pressing X.
      if (!ShowsWindows(program.processId(), 2)) return stop("the File menu did not open");
      XdoTool({"key", "x"});
    }
    // Back in the browser, which then closes as a window manager closes it.
    if (!WindowOf(program.processId(), "^Road - ")) return stop("the browser did not come back");
    std::this_thread::sleep_for(50ms);
    windows_->AskToClose(browser);
    // The program's last shutdown stage logs "ended"; then the process goes.
    if (!Logged(log, "ended", kQuitLimit))
      return stop("the program's shutdown did not end after the browser's close");
    if (!program.waitForFinished(int(std::chrono::milliseconds(kExitLimit).count())))
      return stop("the program did not exit after its shutdown");
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
      return "round " + std::to_string(round) + ": exit code " +
             std::to_string(program.exitCode()) + "\n" + picora::test::ReadFile(log) +
             program.readAllStandardError().right(4000).toStdString();
    return {};
  }

  std::unique_ptr<picora::test::PrivateXServer> server_;
  std::unique_ptr<WindowSystem> windows_;
  fs::path folder_;
};

TEST_P(QuitAfterViewer, EndsByItselfEveryRound) {
  const auto [how, batch] = GetParam();
  for (int round = batch * kRoundsPerBatch; round < (batch + 1) * kRoundsPerBatch; ++round) {
    const std::string failure = Round(round, how);
    ASSERT_TRUE(failure.empty()) << failure;
  }
}

INSTANTIATE_TEST_SUITE_P(
    ViewerClosed, QuitAfterViewer,
    ::testing::Combine(::testing::Values(Close::kWindowSystem, Close::kFileExit),
                       ::testing::Range(0, kBatches)),
    [](const ::testing::TestParamInfo<std::tuple<Close, int>>& info) {
      const char* how =
          std::get<0>(info.param) == Close::kWindowSystem ? "ByTheWindowSystem" : "ByFileExit";
      return std::string(how) + "_Rounds" + std::to_string(std::get<1>(info.param) + 1);
    });

}  // namespace
