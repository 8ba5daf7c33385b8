// The desktop's menu of the file list, opened with Shift+F10 on two text files of different
// folders: it offers the applications of their type from a test desktop entry in a private
// XDG_DATA_HOME, and the one chosen starts with exactly those two paths, each taken whole
// although a file of the same name lies in the first file's folder.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "../model/item_doubles.h"
#include "app/settings/options.h"
#include "bundled_plugins.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "filelist/shell_context_menu.h"
#include "foundation/threads/thread_lib.h"
#include "frames/browser.h"
#include "fresh_process.h"
#include "qt_environment.h"
#include "test_env.h"
#include "ui/menu.h"

namespace fs = std::filesystem;

namespace {

using picora::test::PumpUntil;

// Gives the controller the test's hub and options. It owns neither, so both must outlive it.
class Host : public IBrowser {
 public:
  Host(DataManager* hub, app::COptions* options) : hub_(hub), options_(options) {}
  DataManager* GetDataManager() override { return hub_; }
  app::COptions* GetOptions() override { return options_; }

 private:
  DataManager* hub_;
  app::COptions* options_;
};

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Builds a private desktop setup and a real controller with its list in a shown window. The data
// home is switched before the controller exists and is put back in TearDown, because the
// environment belongs to the whole process.
class ShellMenuTest : public picora::test::BundledPlugInsSuite {
 protected:
  static void SetUpTestSuite() {
    foundation::ThreadLib::Init();
    BundledPlugInsSuite::SetUpTestSuite();
  }

  void SetUp() override {
    dir = picora::test::MakeTempDir("shellmenu");
    fs::create_directories(dir / "one");
    fs::create_directories(dir / "two");
    std::ofstream(dir / "one" / "a.txt") << "a";
    // The decoy: a launch that joined the second file's name to the first file's folder would hand
    // over this path.
    std::ofstream(dir / "one" / "b.txt") << "the wrong b";
    std::ofstream(dir / "two" / "b.txt") << "b";
    // The recorder writes its arguments, one a line.
    const fs::path data = dir / "data";
    fs::create_directories(data / "applications");
    record = dir / "launched.txt";
    const fs::path script = dir / "recorder.sh";
    // The script writes to a ".part" file and renames it at the end. A rename within one folder is
    // atomic, so once launched.txt exists it is complete, and a test may wait for its existence
    // alone.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > '"
                          << record.string() << ".part'\nmv '" << record.string() << ".part' '"
                          << record.string() << "'\n";
    fs::permissions(script, fs::perms::owner_all);
    // %F passes all the chosen files to a single launch as separate arguments; %f would take one
    // file per launch.
    std::ofstream(data / "applications" / "picora-recorder.desktop")
        << "[Desktop Entry]\nType=Application\nName=Recorder\nExec=" << script.string()
        << " %F\nMimeType=text/plain;\n";
    // This cache maps a type to its desktop entries. It is normally generated by a tool, so the
    // test writes it by hand.
    std::ofstream(data / "applications" / "mimeinfo.cache")
        << "[MIME Cache]\ntext/plain=picora-recorder.desktop;\n";
    // The value is copied because setenv may invalidate the pointer. The flag tells a variable
    // that was unset from one that was empty, so TearDown can restore either.
    const char* old = std::getenv("XDG_DATA_HOME");
    oldDataHome = old ? old : "";
    hadDataHome = old != nullptr;
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);

    options = std::make_unique<app::COptions>(picora::test::MakeTempDir("shellmenu-opts").string());
    options->GetFileListOptions().Access()->listStyle = 1;
    options->GetGenericOptions().Access()->showShellContextAsDefault = 1;
    host = std::make_unique<Host>(&hub, options.get());
    controller = std::make_unique<CFileListController>(host.get());
    window = std::make_unique<QWidget>();
    ASSERT_TRUE(controller->CreateFileListArea(window.get()));
    controller->GetList()->setGeometry(0, 0, 640, 400);
    window->resize(640, 400);
    window->show();
    // The order matters: a.txt becomes row 0 and b.txt row 1, which the selection and the recorded
    // output rely on.
    controller->ShowItems({hub.LookupItem((dir / "one" / "a.txt").string()),
                           hub.LookupItem((dir / "two" / "b.txt").string())});
    QApplication::processEvents();
  }
  void TearDown() override {
    // The hooks capture locals of the test body by reference, and those are gone by now.
    ui::SetPopupMenuHook(nullptr);
    // The controller goes while the window holding its list still exists.
    controller.reset();
    window.reset();
    if (hadDataHome)
      ::setenv("XDG_DATA_HOME", oldDataHome.c_str(), 1);
    else
      ::unsetenv("XDG_DATA_HOME");
  }

  fs::path dir, record;
  std::string oldDataHome;
  bool hadDataHome = false;
  model_test::Hub hub;
  // The host points to the hub and the options and the controller to the host, so they are
  // declared in that order and destroyed in reverse.
  std::unique_ptr<app::COptions> options;
  std::unique_ptr<Host> host;
  std::unique_ptr<CFileListController> controller;
  std::unique_ptr<QWidget> window;
};

TEST_F(ShellMenuTest, ShiftF10OffersTheTypesApplicationsAndLaunchesWithBothPaths) {
  if (!picora::test::InFreshProcess()) return;
  CFileListCtrl* list = controller->GetList();
  // The third argument is the mask of the bits to change. Row 0 gets the focus as well as the
  // selection, row 1 only the selection.
  list->SetItemState(0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
  list->SetItemState(1, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  std::vector<std::string> offered;
  // The hook gets the menu in place of a user and returns the command to run; 0 chooses nothing.
  ui::SetPopupMenuHook([&](QMenu* menu) -> UINT {
    UINT chosen = 0;
    for (QAction* action : menu->actions()) {
      offered.push_back(action->text().toStdString());
      if (action->text() == "Recorder") chosen = ui::CommandOf(action);
    }
    return chosen;
  });
  list->setFocus();
  QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
  // The key is delivered synchronously, so the hook has already run here.
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(offered.front(), "Recorder");
  // The application starts as a separate process, so the events are pumped until its output
  // appears, for at most a minute.
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(record); }, 60000));
  // The whole text is compared, so an extra argument, a swapped order or the decoy's path would
  // fail.
  EXPECT_EQ(ReadAll(record),
            (dir / "one" / "a.txt").string() + "\n" + (dir / "two" / "b.txt").string() + "\n");
}

// The answer is 1 when a menu was shown, even though the hook picks nothing from it. One missing
// path is enough to refuse the whole set: a.txt exists, but together with gone.txt no menu
// appears.
TEST_F(ShellMenuTest, PathsThatDoNotExistOrNoPathsShowNoMenu) {
  int shown = 0;
  ui::SetPopupMenuHook([&](QMenu*) -> UINT {
    ++shown;
    return 0;
  });
  struct Case {
    std::vector<std::string> paths;
    int answer;
  };
  const Case cases[] = {
      {{}, 0},
      {{(dir / "one" / "a.txt").string(), (dir / "two" / "gone.txt").string()}, 0},
      {{"relative.txt"}, 0},
      {{(dir / "one" / "a.txt").string(), (dir / "two" / "b.txt").string()}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.paths));
    // The counter runs on across the cases, so each one looks at its own increase.
    const int before = shown;
    EXPECT_EQ(ShowShellContextMenu(window.get(), c.paths, 0, 0), c.answer);
    EXPECT_EQ(shown - before, c.answer);
  }
}

TEST_F(ShellMenuTest, TheTrashEntryGetsExactlyTheGivenPaths) {
  std::vector<std::string> trashed;
  ui::SetPopupMenuHook([&](QMenu* menu) -> UINT {
    // Finds the entry by part of its label. Without a match it returns 0, the callback never runs
    // and the final comparison fails.
    for (QAction* action : menu->actions())
      if (action->text().contains(QStringLiteral("垃圾桶"))) return ui::CommandOf(action);
    return 0;
  });
  const std::vector<std::string> paths = {(dir / "one" / "a.txt").string(),
                                          (dir / "two" / "b.txt").string()};
  EXPECT_EQ(ShowShellContextMenu(window.get(), paths, 0, 0,
                                 [&](const std::vector<std::string>& p) {
                                   // The callback takes the place of the real removal: it keeps
                                   // the paths and reports success, so the files stay on disk.
                                   trashed = p;
                                   return true;
                                 }),
            1);
  EXPECT_EQ(trashed, paths);
}

}  // namespace
