// The built program on an X server of its own, as a user meets it: a folder of pictures in
// the browser, a picture opened in the browser's own viewer with a double click on its cell
// (found on the screen by its colour), the viewer closed, then the browser closed with the
// window system's close (WM_DELETE_WINDOW, what a window manager sends for its close button
// or Alt+F4). The program must end by itself with exit code 0 within 2 s, every time. The
// viewer is closed the two ways it closes: the window system's close and File > Exit (Escape
// does not close this viewer).
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "test_env.h"

// Last: Xlib's macros would change the names of the headers above.
#include <X11/Xlib.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr int kRounds = 20;
constexpr int kQuitLimitMs = 2000;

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

class QuitAfterViewer : public ::testing::Test {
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

  // xdotool's answer (its first line), or empty when it failed.
  std::string XdoTool(const QStringList& args) {
    QProcess tool;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(server_->Display()));
    tool.setProcessEnvironment(environment);
    tool.start("xdotool", args);
    if (!tool.waitForFinished(10000) || tool.exitCode() != 0) return {};
    return tool.readAllStandardOutput().split('\n').value(0).trimmed().toStdString();
  }

  // The visible window of the program whose title matches, once there is one.
  unsigned long WindowOf(qint64 pid, const QString& title) {
    const std::string id = XdoTool({"search", "--sync", "--all", "--onlyvisible", "--pid",
                                    QString::number(pid), "--name", title});
    return id.empty() ? 0 : std::stoul(id);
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

  enum class Close { kWindowSystem, kFileExit };

  // One round: browser, viewer, the viewer closed, the browser closed. Answers what went
  // wrong, or empty.
  std::string Round(int round, Close how) {
    const std::string log = (picora::test::MakeTempDir("log") / "events.log").string();
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("DISPLAY", QString::fromStdString(server_->Display()));
    environment.insert("QT_QPA_PLATFORM", "xcb");
    environment.insert("PICORA_TEST_EVENT_LOG", QString::fromStdString(log));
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
    // A double click on the blue picture's thumbnail, once it shows.
    QPoint cell(-1, -1);
    for (int tries = 0; tries < 100 && cell.x() < 0; ++tries) {
      if (tries > 0) std::this_thread::sleep_for(50ms);
      cell = FindBlue(browser);
    }
    if (cell.x() < 0) return stop("no thumbnail on the screen");
    XdoTool({"mousemove", "--window", QString::number(browser), QString::number(cell.x()),
             QString::number(cell.y())});
    XdoTool({"click", "--repeat", "2", "--delay", "80", "1"});
    const unsigned long viewer = WindowOf(program.processId(), "\\.jpg - ");
    if (!viewer) return stop("no viewer window");
    if (how == Close::kWindowSystem) {
      windows_->AskToClose(viewer);
    } else {
      XdoTool({"windowfocus", "--sync", QString::number(viewer)});
      XdoTool({"key", "alt+f"});
      XdoTool({"key", "x"});
    }
    // Back in the browser, which then closes as a window manager closes it.
    if (!WindowOf(program.processId(), "^Road - ")) return stop("the browser did not come back");
    std::this_thread::sleep_for(50ms);
    windows_->AskToClose(browser);
    if (!program.waitForFinished(kQuitLimitMs))
      return stop("the program did not end within 2 s of the browser's close");
    if (program.exitStatus() != QProcess::NormalExit || program.exitCode() != 0)
      return "round " + std::to_string(round) + ": exit code " +
             std::to_string(program.exitCode()) + "\n" + picora::test::ReadFile(log);
    return {};
  }

  void Rounds(Close how) {
    for (int round = 0; round < kRounds; ++round) {
      const std::string failure = Round(round, how);
      ASSERT_TRUE(failure.empty()) << failure;
    }
  }

  std::unique_ptr<picora::test::PrivateXServer> server_;
  std::unique_ptr<WindowSystem> windows_;
  fs::path folder_;
};

TEST_F(QuitAfterViewer, ViewerClosedByTheWindowSystem) {
  Rounds(Close::kWindowSystem);
}

TEST_F(QuitAfterViewer, ViewerClosedByFileExit) {
  Rounds(Close::kFileExit);
}

}  // namespace
