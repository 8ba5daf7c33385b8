#pragma once
// The creation tools as the user meets them: a real browser window over a catalog of the
// test's own, showing a folder of pictures ImageMagick made, with the program's creation
// wizards, slide-show engine and dialogs registered as the program registers them. A tool's
// command runs through the browser (the tool's dialog is modal: the test scripts it as it
// opens); the window's selection is set as a user sets it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "create/pdf/wizard/pdf_wizard.h"
#include "create/slideshow/creation_wizards.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "frames/browser_dialogs.h"
#include "frames/creation_wizards.h"
#include "frames/slide_show.h"
#include "properties/picker_dialogs.h"
#include "qt_environment.h"
#include "slide_show_fixtures.h"
#include "test_env.h"
#include "trees/dialogs/filters_dialog.h"
#include "ui/app.h"
#include "ui/cmd_ui.h"
#include "viewer/slideshow/slide_show_start.h"

namespace create_test {

namespace fs = std::filesystem;

// Every file (and folder) below `folder`, relative to it, sorted.
inline std::vector<std::string> Tree(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::end(it);
       it.increment(ec))
    names.push_back(fs::relative(it->path(), folder).string());
  std::sort(names.begin(), names.end());
  return names;
}

// Answers the next modal dialog of type T, once, from a timer of its own (a timer is not
// run again while its own handler runs: the wizard's step and its dialogs need one each).
template <class T>
class Answer {
 public:
  explicit Answer(std::function<void(T&)> step) : step_(std::move(step)) {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
      if (!dialog || done_) return;
      done_ = true;
      timer_.stop();
      step_(*dialog);
      // A dialog the step left open (a failed expectation) is closed: the test goes on.
      if (auto* shown = dynamic_cast<QDialog*>(dialog); shown && shown->isVisible())
        shown->reject();
    });
    timer_.start();
  }
  bool Done() const { return done_; }

 private:
  std::function<void(T&)> step_;
  QTimer timer_;
  bool done_ = false;
};

class CreateWindowFixture : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    RegisterBrowserDialogs();
    RegisterPickerDialogs();
    viewer::RegisterSlideShows();
    create::RegisterCreationWizards();
    create::RegisterPdfWizard();
    root = picora::test::MakeTempDir("create-window");
    folder = root / "Trip";
    fs::create_directories(folder);
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
  }
  void TearDown() override {
    CloseWindow(browser);
    CreationWizardsSlot() = nullptr;
    SlideShowsSlot() = nullptr;
    BrowserDialogsSlot() = nullptr;
    BrowserWindowFixture::TearDown();
    std::error_code ec;
    fs::remove_all(root, ec);
  }

  // Pictures named p_0.jpg, p_1.jpg ... of one colour each, in `where` (the folder).
  void MakePictures(int count, const fs::path& where = {}) {
    static const char* colours[] = {"red",  "lime",   "blue",   "yellow", "cyan",
                                    "gray", "orange", "purple", "white",  "navy"};
    const fs::path into = where.empty() ? folder : where;
    for (int i = 0; i < count; ++i)
      ASSERT_TRUE(slideshow_test::MakePicture(into / ("p_" + std::to_string(i) + ".jpg"), 64, 48,
                                              {colours[i % 10]}));
  }

  // A browser window showing the folder, once it lists `expected` files.
  void OpenBrowser(int expected) {
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->ShowFirstTime();
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get(), 30000));
    browser->BrowsePath(folder.string());
    ASSERT_TRUE(
        picora::test::PumpUntil([&] { return List()->GetItemCount(true) == expected; }, 30000));
  }
  CFileListController* List() const { return browser->GetFileListController(); }

  // Selects the named items of the window's list, in the list's order.
  void Select(const std::vector<std::string>& names) {
    ASSERT_TRUE(picora::test::ActivateWindowOf(browser.get()));
    CFileListCtrl* list = List()->GetList();
    list->setFocus();
    ASSERT_TRUE(picora::test::PumpUntil([&] { return list->hasFocus(); }, 30000));
    for (int i = 0; i < List()->GetItemCount(true); ++i) {
      const DirEntryRefCountPtr item = List()->GetItem(i);
      const bool on = std::find(names.begin(), names.end(), item->GetName()) != names.end();
      list->SetItemState(i, on ? ui::LVIS_SELECTED : 0, ui::LVIS_SELECTED);
    }
    List()->ComputeSelectionProperties();
  }

  // Whether the browser offers the command now, as its menu would show it.
  bool Offered(UINT id) {
    ui::CmdUI state(id);
    state.DoUpdate(QApplication::focusWidget());
    return state.IsEnabled();
  }
  // Runs the browser's command (its dialog is modal: a script answers it). A dialog that
  // came and went leaves no window active: the user clicks into the browser first.
  bool Execute(UINT id) {
    if (!picora::test::ActivateWindowOf(browser.get())) return false;
    QWidget* focus = QApplication::focusWidget();
    return ui::ExecuteCommand(focus ? focus : browser.get(), id);
  }

  // The metadata tag of the file name, as the field picker inserts it.
  std::string NameToken() const {
    const CMetadataManager* manager = MetadataManagerOf(hub.get());
    return manager ? CMetadataUtility::BuildTemplateToken(*manager, 1, 4) : std::string();
  }

  // The program's idle processing (the lists' selection notices, the wizard's idle work).
  ui::App idle;
  app::COptions options{"Software\\PicoraTest\\Create"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path root, folder;
};

}  // namespace create_test
