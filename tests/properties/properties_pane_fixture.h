#pragma once
// The Properties pane with its real pages in a real browser window over a real catalog: a
// folder of files made by ImageMagick, browsed, and a way to select some of its items by name
// and wait for the pane to follow.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/browser_options.h"
#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "panes/property_bar.h"
#include "qt_environment.h"
#include "test_env.h"

namespace properties_test {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

inline void Shell(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class PropertiesPaneFixture : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    root = picora::test::MakeTempDir("properties-pane");
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    // The file tab: the pages these tests look at (the catalog tab would be preferred).
    options.GetPropertiesOptions().Access()->defaultTab = kPropertyTabFile;
  }
  void TearDown() override {
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  // A picture made by ImageMagick in the folder.
  void MakeImage(const std::string& name,
                 const std::string& canvas = "64x48 xc:'rgb(90,120,200)'") {
    Shell("convert -size " + canvas + " '" + (root / name).string() + "'");
  }
  // Opens the window on the folder with `count` items and shows the pane.
  void Open(std::size_t count) {
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->ShowFirstTime();
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    browser->BrowsePath(root.string());
    ASSERT_TRUE(PumpUntil([&] { return Items().size() == count; }, 20000));
    browser->ShowPane(Bar(), true, false, false);
    ASSERT_TRUE(PumpUntil([&] { return Bar()->IsContentCreated() && Bar()->GetTabStrip(); }));
  }
  CPropertyBar2* Bar() const { return browser->GetPropertyBar(); }
  CDirRefTable Items() const { return browser->GetFileListController()->GetItems(); }
  // Selects the items with these names and waits for the pane to follow.
  void Select(const std::vector<std::string>& names) {
    CDirRefTable chosen;
    for (const DirEntryRefCountPtr& item : Items())
      if (std::find(names.begin(), names.end(), item->GetName()) != names.end())
        chosen.push_back(item);
    ASSERT_EQ(chosen.size(), names.size());
    browser->SelectItems(chosen);
    browser->GetFileListController()->GetList()->setFocus();
    browser->FocusChanged(chosen);
    // The pane holds these very items: a count alone is already right when one item follows
    // another. A refresh of the list that was still on its way when the items were chosen
    // can leave it without a selection; the user chooses again then.
    ASSERT_TRUE(PumpUntil([&] {
      CDirRefTable selected;
      browser->GetFileListController()->GetSelection(selected);
      if (selected.empty()) {
        browser->SelectItems(chosen);
        browser->FocusChanged(chosen);
      }
      CDirRefTable shown;
      Bar()->CopyItems(shown);
      if (shown.size() != chosen.size()) return false;
      for (const DirEntryRefCountPtr& item : chosen)
        if (std::find(shown.begin(), shown.end(), item) == shown.end()) return false;
      return true;
    })) << SelectionContext(names);
    QApplication::processEvents();
  }
  // What the pane and the list hold, and where the focus is (for a selection the pane did not
  // follow).
  std::string SelectionContext(const std::vector<std::string>& names) const {
    const auto list = [](const CDirRefTable& items) {
      std::string out;
      for (const DirEntryRefCountPtr& item : items) out += (item ? item->GetName() : "-") + " ";
      return out;
    };
    CDirRefTable shown, selected;
    Bar()->CopyItems(shown);
    browser->GetFileListController()->GetSelection(selected);
    QWidget* focus = QApplication::focusWidget();
    std::string chosen;
    for (const std::string& name : names) chosen += name + " ";
    return "chosen: " + chosen + "| pane: " + list(shown) + "| list of " +
           std::to_string(Items().size()) + ", selected: " + list(selected) + "| focused pane " +
           std::to_string(browser->GetFocusedPane()) + " (" +
           (focus ? focus->metaObject()->className() : "no focus") + "), window active " +
           std::to_string(browser->isActiveWindow());
  }
  template <class Page>
  Page* FindPage() const {
    for (const auto& page : Bar()->GetPageSet().pages)
      if (auto* found = dynamic_cast<Page*>(page.get())) return found;
    return nullptr;
  }
  std::string Title() const { return Bar()->windowTitle().toStdString(); }

  app::COptions options{"Software\\PicoraTest\\PropertiesPane"};
  app::CPicoraColorManager colors;
  fs::path root;
  std::unique_ptr<CBrowser> browser;
};

}  // namespace properties_test
