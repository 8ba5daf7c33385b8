#pragma once
// The browser window over a fresh catalog with a folder of three pictures, the print
// dialogs registered and message boxes answered: what the print dialog tests and the print
// job tests start from.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "print/print_dlg.h"
#include "print/print_entry.h"
#include "qt_environment.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/message_box.h"
#include "window_host_double.h"

namespace print_test {

namespace fs = std::filesystem;
using namespace print;
using picora::test::PumpUntil;

// A click on button `id` of `dialog`, as the user makes it.
inline void Click(ui::Dialog& dialog, UINT id) {
  auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
  ASSERT_NE(button, nullptr) << id;
  button->click();
}

inline void Tool(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// The program the window belongs to: it names the settings root the print options go under.
class PrintHost : public picora::test::WindowHostDouble {
 public:
  void GetRegistryRoot(std::string& out) const override { out = "Software\\PicoraTest\\Print"; }
};

class PrintDialogs : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    folder = picora::test::MakeTempDir("print") / "Album";
    fs::create_directories(folder);
    for (const char* name : {"a", "b", "c"})
      Tool("convert -size 48x36 xc:'#3070c0' '" + (folder / (std::string(name) + ".jpg")).string() +
           "'");
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    options.GetFileListOptions().Access()->listStyle = 1;
    RegisterPrintDialogs();
    previousBoxes_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      messages.push_back(r.text);
      return ui::IDOK;
    });
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors, &host});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1200, 800);
    browser->ShowFirstTime();
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    browser->BrowsePath(folder.string());
    ASSERT_TRUE(PumpUntil([&] { return List()->GetItemCount(true) == 3; }, 20000));
    List()->GetList()->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return List()->GetList()->hasFocus(); }));
  }
  void TearDown() override {
    PrintDialogsSlot() = nullptr;
    ui::SetMessageBoxHook(previousBoxes_);
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  CFileListController* List() { return browser->GetFileListController(); }
  void SelectAll() {
    std::vector<std::int32_t> serials;
    for (int i = 0; i < List()->GetItemCount(true); ++i)
      serials.push_back(List()->GetItem(i)->GetSerial());
    List()->SelectItemsById(serials);
    // The list tells the window of a new selection at the program's next idle pass; this
    // test has no application object to run it.
    browser->OnIdle(0);
    QApplication::processEvents();
  }
  // Runs command `id` of the browser; `inside` sees the print dialog once it is up (its
  // first layout done), then the dialog is cancelled.
  void RunPrint(UINT id, const std::function<void(CPrintDlg&)>& inside) {
    RunPrintFrom(
        [&] {
          // A dialog that closed may have left the window inactive: the user's click on the
          // window is done here.
          ASSERT_TRUE(picora::test::ActivateWindowOf(browser.get())) << CommandContext();
          if (!QApplication::focusWidget()) {
            List()->GetList()->setFocus();
            ASSERT_TRUE(PumpUntil([&] { return QApplication::focusWidget() != nullptr; }, 30000));
          }
          QWidget* start =
              QApplication::focusWidget() ? QApplication::focusWidget() : browser.get();
          ASSERT_TRUE(ui::ExecuteCommand(start, id)) << CommandContext();
        },
        inside);
  }
  // The same, the dialog opened by `open`.
  void RunPrintFrom(const std::function<void()>& open,
                    const std::function<void(CPrintDlg&)>& inside) {
    bool seen = false;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      auto* dialog = dynamic_cast<CPrintDlg*>(QApplication::activeModalWidget());
      if (!dialog || seen || !dialog->FirstLayoutDone()) return;
      seen = true;
      optionsKey = dialog->Request().optionsKey;
      inside(*dialog);
      dialog->OnCancel();
    });
    timer.start(20);
    open();
    EXPECT_TRUE(seen) << "no print dialog opened";
  }
  // What decides whether a print command runs: the part with the focus and the list's
  // selection as its summary sees it (for the message of a command that did not run).
  std::string CommandContext() {
    const CSelectionProperties& summary = List()->GetSelectionProperties();
    QWidget* focus = QApplication::focusWidget();
    return "focused pane " + std::to_string(browser->GetFocusedPane()) + " (" +
           (focus ? focus->metaObject()->className() : "no focus") + "), window active " +
           std::to_string(browser->isActiveWindow()) + ", " +
           std::to_string(List()->GetSelectedCount()) + " selected, summary of " +
           std::to_string(summary.itemCount) + " (all pictures " +
           std::to_string(summary.allPictures) + ", all present " +
           std::to_string(summary.allPresent) + ")";
  }
  // The print options key the browser handed the last dialog.
  const std::string& OptionsKey() const { return optionsKey; }

  PrintHost host;
  app::COptions options{"Software\\PicoraTest\\Print"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path folder;
  std::vector<std::string> messages;
  std::string optionsKey;
  ui::MessageBoxHook previousBoxes_;
};

}  // namespace print_test
