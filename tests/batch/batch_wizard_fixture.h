#pragma once
// What the tests of the batch wizards share: a real browser window over a catalog of the
// test's own, showing a fresh folder of pictures; the batch tools registered; the whole list
// selected as a user selects it; and the outputs of the command-line tools that make and read
// the pictures.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "batch/batch_tools.h"
#include "batch/existing_target.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "frames/batch_tools.h"
#include "plugins/image/file_replace.h"
#include "qt_environment.h"
#include "test_env.h"

namespace batch_test {

// What `command` prints, without its last line break.
inline std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 512> buffer{};
  while (std::fgets(buffer.data(), int(buffer.size()), pipe)) out += buffer.data();
  ::pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

inline std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class BatchWizardFixture : public browser_test::BrowserWindowFixture {
 protected:
  // `optionsKey`: the window's settings; the pictures go into `folderName` below a new
  // temporary folder named after `tempHint`.
  BatchWizardFixture(const char* optionsKey, const char* tempHint, const char* folderName = "Trip")
      : options(optionsKey), tempHint_(tempHint), folderName_(folderName) {}

  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    batch::RegisterBatchTools();
    folder = picora::test::MakeTempDir(tempHint_) / folderName_;
    std::filesystem::create_directories(folder);
  }
  void TearDown() override {
    plugins::SetReplaceRenameForTesting(nullptr);
    batch::SetConfirmAllHookForTesting(nullptr);
    CloseWindow(browser);
    BatchToolsSlot() = nullptr;
    BrowserWindowFixture::TearDown();
  }

  // A browser window showing the folder, once it lists `expected` files.
  void OpenBrowser(int expected) {
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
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
  // The listed item named `name`; null when it is not listed.
  DirEntryRefCountPtr Item(const std::string& name) const {
    for (int i = 0; i < List()->GetItemCount(true); ++i)
      if (auto item = List()->GetItem(i); item && item->GetName() == name) return item;
    return {};
  }
  void SelectAll() {
    CFileListCtrl* list = List()->GetList();
    list->setFocus();
    ASSERT_TRUE(picora::test::PumpUntil([&] { return list->hasFocus(); }, 30000));
    for (int i = 0; i < List()->GetItemCount(true); ++i)
      list->SetItemState(i, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    List()->ComputeSelectionProperties();
  }
  // Selects the named items, or every item.
  void Select(const std::vector<std::string>& names = {}) {
    // A wizard that closed may have left the window inactive.
    ASSERT_TRUE(picora::test::ActivateWindowOf(browser.get()));
    CFileListCtrl* list = List()->GetList();
    list->setFocus();
    ASSERT_TRUE(picora::test::PumpUntil([&] { return list->hasFocus(); }, 30000));
    for (int i = 0; i < List()->GetItemCount(true); ++i) {
      const DirEntryRefCountPtr item = List()->GetItem(i);
      const bool on =
          names.empty() || std::find(names.begin(), names.end(), item->GetName()) != names.end();
      list->SetItemState(i, on ? ui::LVIS_SELECTED : 0, ui::LVIS_SELECTED);
    }
    List()->ComputeSelectionProperties();
  }

  app::COptions options;
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  std::filesystem::path folder;

 private:
  std::string tempHint_, folderName_;
};

}  // namespace batch_test
