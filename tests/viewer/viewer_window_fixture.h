#pragma once
// A real viewer window over a real catalog (the browser fixture of tests/support), made
// alone or opened from a real browser by a double click, pictures made by ImageMagick, and
// the waits its tests share: for the shown picture's decode, for idle passes, and for what
// the view paints.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "app/settings/viewer_options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "choose_file.h"
#include "double_click.h"
#include "filelist/file_list_controller.h"
#include "model/data_manager.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/views/list_ctrl.h"
#include "viewer/viewer_frame.h"

namespace viewer_test {

namespace fs = std::filesystem;

inline bool PumpUntil(const std::function<bool()>& done, int ms) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) {
    QApplication::processEvents(QEventLoop::AllEvents, 10);
    QTest::qWait(2);
  }
  return done();
}

inline bool Near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
         std::abs(a.blue() - b.blue()) < 40;
}

// The viewer window that is on screen, if any.
inline Viewer* ShownViewer() {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* viewer = dynamic_cast<Viewer*>(window); viewer && viewer->isVisible()) return viewer;
  return nullptr;
}

inline std::string NameOf(const DirEntryRefCountPtr& item) {
  return item ? fs::path(item->GetPath()).filename().string() : std::string();
}

inline std::string Rgb(const QColor& c) {
  return "'rgb(" + std::to_string(c.red()) + "," + std::to_string(c.green()) + "," +
         std::to_string(c.blue()) + ")'";
}

// Runs an ImageMagick command line; true when it succeeded.
inline bool Convert(const std::string& arguments) {
  return std::system(("convert " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// A picture of four solid quarters (top left, top right, bottom left, bottom right): four
// pixels scaled up, which ImageMagick makes far faster than the quarters themselves.
inline bool MakeQuarters(const fs::path& file, int width, int height, const QColor (&q)[4]) {
  return Convert("\\( xc:" + Rgb(q[0]) + " xc:" + Rgb(q[1]) + " +append \\) \\( xc:" + Rgb(q[2]) +
                 " xc:" + Rgb(q[3]) + " +append \\) -append -scale " + std::to_string(width) + "x" +
                 std::to_string(height) + "\\! -quality 92 '" + file.string() + "'");
}

// What a shell command line writes to its standard output.
inline std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[256];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// What `identify` says of a file, in `format` (-format's codes).
inline std::string Identify(const fs::path& file, const std::string& format) {
  return Shell("identify -format '" + format + "' '" + file.string() + "' 2>/dev/null");
}

// Runs `step` on the file dialog once it shows (once).
class FileDialogStep {
 public:
  explicit FileDialogStep(std::function<void(QFileDialog*)> step) : step_(std::move(step)) {
    timer_.setInterval(5);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) {
          timer_.stop();
          step_(d);
          return;
        }
    });
    timer_.start();
  }

 private:
  QTimer timer_;
  std::function<void(QFileDialog*)> step_;
};

class ViewerWindowFixture : public browser_test::BrowserWindowFixture {
 protected:
  static void SetUpTestSuite() {
    BrowserWindowFixture::SetUpTestSuite();
    viewer::RegisterViewerFactory();
  }
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    // Settings of the test's own, so that what one test sets never reaches the next.
    static int next = 0;
    options =
        std::make_unique<app::COptions>("Software\\PicoraTest\\ViewerWindow\\" +
                                        std::to_string(::getpid()) + "_" + std::to_string(next++));
    options->GetDisplayOptions().Access()->showTipOfDay = 0;
  }
  void TearDown() override {
    if (Viewer* viewer = ShownViewer()) viewer->hide();
    CloseWindow(browser);
    for (Viewer* viewer : made_) {
      viewer->StopSlideShow();
      viewer->ClearItems();
      delete viewer;
    }
    made_.clear();
    // A viewer a browser made for itself and left behind.
    for (QWidget* window : QApplication::topLevelWidgets())
      if (dynamic_cast<Viewer*>(window)) delete window;
    BrowserWindowFixture::TearDown();
  }

  // A viewer of the given class over the test's hub and options, shown at a fixed size.
  template <class V = Viewer>
  V* MakeViewer(int width = 800, int height = 600) {
    auto* viewer = new V(WindowParts{hub.get(), nullptr, options.get(), &colors, host});
    viewer->LoadFrame();
    viewer->resize(width, height);
    made_.push_back(viewer);
    return viewer;
  }
  // A browser on `folder`, showing thumbnails.
  void OpenBrowser(const fs::path& folder) {
    options->GetFileListOptions().Access()->listStyle = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, options.get(), &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1024, 768);
    browser->ShowFirstTime();
    browser->BrowsePath(folder.string());
  }
  // A double click on the named picture's cell, as a user opens it; the viewer shown then.
  Viewer* DoubleClick(const std::string& name) {
    if (!PumpUntil([&] { return Controller() && IndexOf(name) >= 0; }, 20000)) return nullptr;
    ui::ListCtrl* list = Controller()->GetListCtrl();
    const int index = IndexOf(name);
    list->EnsureVisible(index, false);
    const RECT cell = list->GetItemRect(index, ui::LVIR_ICON);
    const QPoint centre((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    picora::test::DoubleClick(list->viewport(), Qt::LeftButton, centre);
    PumpUntil([] { return ShownViewer() != nullptr; }, 10000);
    return ShownViewer();
  }
  CFileListController* Controller() { return browser->GetFileListController(); }
  int IndexOf(const std::string& name) {
    for (int i = 0; i < Controller()->GetItemCount(false); ++i)
      if (NameOf(Controller()->GetItem(i)) == name) return i;
    return -1;
  }

  void SetViewerOption(int app::CViewerOptions::*field, int value) {
    auto handle = options->GetViewerOptions();
    handle.Access().Get()->*field = value;
  }

  CDirRefTable Items(const std::vector<fs::path>& files) {
    CDirRefTable table;
    for (const fs::path& file : files) table.push_back(hub->GetItem(file.string()));
    return table;
  }

  // The shown picture decoded and its notices delivered.
  static bool Decoded(Viewer* viewer) {
    const auto done = [&] {
      plugins::Image* image = viewer->GetCurrentImage();
      if (!image || viewer->GetView()->IsDecodeThreadRunning()) return false;
      return image->IsPageDecoded() || image->GetLastError() != plugins::kImageOk;
    };
    bool decoded = PumpUntil(done, 20000);
    for (int i = 0; i < 5; ++i) QTest::qWait(2);
    // The timers that ran meanwhile may have started the view's thread again (the priority
    // raise of the first decode, for one): it is over too before the picture counts as in.
    if (decoded && !done()) decoded = PumpUntil(done, 20000);
    return decoded;
  }
  // Idle passes until the viewer asks for no more (at most `passes`).
  static int Idle(Viewer* viewer, int passes = 1000) {
    int n = 0;
    while (n < passes && viewer->OnIdle(n)) ++n;
    return n;
  }
  static bool Enabled(Viewer* viewer, UINT id) {
    ui::CmdUI cmd(id);
    viewer->OnCmdMsg(id, ui::CN_UPDATE_COMMAND_UI, &cmd);
    return cmd.IsEnabled();
  }
  static int Checked(Viewer* viewer, UINT id) {
    ui::CmdUI cmd(id);
    viewer->OnCmdMsg(id, ui::CN_UPDATE_COMMAND_UI, &cmd);
    return cmd.GetCheck();
  }
  // The colour at a point of the view as painted now.
  static QColor ViewColour(Viewer* viewer, QPoint at) {
    QApplication::processEvents();
    const QImage shot = viewer->GetView()->grab().toImage();
    return shot.pixelColor(at);
  }

  std::unique_ptr<app::COptions> options;
  app::CPicoraColorManager colors;
  WindowHost* host = nullptr;  // the program the viewers belong to; none by default
  std::unique_ptr<CBrowser> browser;

 private:
  std::vector<Viewer*> made_;
};

}  // namespace viewer_test
