// Renaming and deleting files from the real browser window over a real catalog and five
// JPEGs made by ImageMagick: F2 and a typed name rename on disk, in the list and in the
// catalog; a name that is taken is refused; Delete sends the selection to the trash.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "model/data_manager.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/message_box.h"
#include "ui/messages.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

// Counts the times the window hands items to a viewer.
class ViewCountingBrowser : public CBrowser {
 public:
  using CBrowser::CBrowser;
  void ViewItems(CDirRefTable items, int start, bool singleImage, int viewerFlag,
                 bool noViewAll) override {
    ++viewed;
    CBrowser::ViewItems(std::move(items), start, singleImage, viewerFlag, noViewAll);
  }
  int viewed = 0;
};

class FileChangesWindowTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    folder = picora::test::MakeTempDir("changes") / "Photos";
    fs::create_directories(folder);
    const std::string command =
        "convert -size 64x48 xc:red xc:green xc:blue xc:gray xc:white -quality 90 '" +
        (folder / "p_%d.jpg").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    browser =
        std::make_unique<ViewCountingBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->ShowFirstTime();
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    browser->BrowsePath(folder.string());
    ASSERT_TRUE(PumpUntil([&] { return Controller()->GetItemCount(true) == 5; }, 20000));
  }
  void TearDown() override {
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  CFileListController* Controller() const { return browser->GetFileListController(); }
  CFileListCtrl* List() const { return Controller()->GetList(); }
  int IndexOf(const std::string& name) {
    for (int i = 0; i < Controller()->GetItemCount(true); ++i)
      if (auto item = Controller()->GetItem(i);
          item && fs::path(item->GetPath()).filename() == name)
        return i;
    return -1;
  }
  std::vector<std::string> Shown() {
    std::vector<std::string> names;
    for (int i = 0; i < Controller()->GetItemCount(true); ++i)
      if (auto item = Controller()->GetItem(i))
        names.push_back(fs::path(item->GetPath()).filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // The catalog's asset id of a name in the folder; 0 when there is none.
  std::int64_t AssetId(const std::string& name) {
    FolderPtr f = hub->GetFolder(folder.string(), nullptr, {});
    std::int64_t folderId = 0, own = 0, id = 0;
    bool found = false;
    if (!f || !f->GetFolderRecord(folderId, own, hub.get(), false) || folderId <= 0) return 0;
    hub->GetDatabase()->GetAssetID(folderId, name, id, found);
    return found ? id : 0;
  }
  // F2 on the item, the name typed, Enter.
  void RenameByKeys(int index, const std::string& typed) {
    List()->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return List()->hasFocus(); }));
    List()->SetItemState(-1, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    List()->SetItemState(index, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                         ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    QTest::keyClick(List(), Qt::Key_F2);
    QLineEdit* edit = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
      edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      return edit != nullptr;
    }));
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(typed));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
  }
  // The typed name for `base`: the list may show names without their extension.
  std::string Typed(int index, const std::string& base) {
    std::string shown;
    Controller()->GetItemDisplayName(index, shown);
    return fs::path(shown).has_extension() ? base + ".jpg" : base;
  }

  app::COptions options{"Software\\PicoraTest\\FileChanges"};
  app::CPicoraColorManager colors;
  fs::path folder;
  std::unique_ptr<ViewCountingBrowser> browser;
};

TEST_F(FileChangesWindowTest, F2RenamesOnDiskInTheListAndInTheCatalog) {
  const int second = IndexOf("p_1.jpg");
  ASSERT_GE(second, 0);
  const std::int64_t id = Controller()->GetItem(second)->GetAssetId(2);
  ASSERT_GT(id, 0);
  RenameByKeys(second, Typed(second, "harbour"));
  EXPECT_TRUE(PumpUntil([&] { return fs::exists(folder / "harbour.jpg"); }));
  EXPECT_FALSE(fs::exists(folder / "p_1.jpg"));
  EXPECT_TRUE(PumpUntil([&] { return IndexOf("harbour.jpg") >= 0; }));
  EXPECT_EQ(IndexOf("p_1.jpg"), -1);
  EXPECT_EQ(AssetId("harbour.jpg"), id) << "the same record under the new name";
  EXPECT_EQ(AssetId("p_1.jpg"), 0);
  EXPECT_TRUE(boxes.empty());

  // A name that is taken: refused with the message, nothing changes.
  const int third = IndexOf("p_2.jpg");
  RenameByKeys(third, Typed(third, "p_3"));
  ASSERT_TRUE(PumpUntil([&] { return !boxes.empty(); }));
  EXPECT_EQ(boxes, std::vector<std::string>{resources::LoadString(1260)});
  if (auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
    QTest::keyClick(edit, Qt::Key_Escape);  // the editor opened again for a correction
  EXPECT_EQ(Shown(),
            (std::vector<std::string>{"harbour.jpg", "p_0.jpg", "p_2.jpg", "p_3.jpg", "p_4.jpg"}));
  EXPECT_NE(picora::test::ReadFile(folder / "p_2.jpg"), picora::test::ReadFile(folder / "p_3.jpg"))
      << "the taken name kept its own file";
}

TEST_F(FileChangesWindowTest, TheEnterThatEndsARenameOpensNothing) {
  const int second = IndexOf("p_1.jpg");
  ASSERT_GE(second, 0);
  RenameByKeys(second, Typed(second, "quay"));
  EXPECT_TRUE(PumpUntil([&] { return fs::exists(folder / "quay.jpg"); }));
  PumpUntil([] { return false; }, 200);
  EXPECT_EQ(browser->viewed, 0) << "the Enter that ended the edit opened the picture too";
  // The next Enter, on the list, opens it as ever.
  List()->setFocus();
  QTest::keyClick(List(), Qt::Key_Return);
  EXPECT_TRUE(PumpUntil([&] { return browser->viewed == 1; }));
}

TEST_F(FileChangesWindowTest, DeleteSendsTheFilesToTheTrashAndTheListDropsThem) {
  std::vector<std::string> asked;
  auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    asked.push_back(r.text);
    return ui::IDYES;
  });
  CDirRefTable items = {Controller()->GetItem(IndexOf("p_0.jpg")),
                        Controller()->GetItem(IndexOf("p_4.jpg"))};
  // The user's trash lies in the data folder of the test process's own root. (GLib reads the
  // folder once a process, and the window has asked GIO for applications already.)
  const char* home = std::getenv("XDG_DATA_HOME");
  ASSERT_TRUE(home);
  const fs::path data = home;
  const int result = Controller()->DeleteItems(items);
  ui::SetMessageBoxHook(previous);
  EXPECT_EQ(result, 0);
  EXPECT_LE(asked.size(), 1u) << "one question for the batch";
  EXPECT_FALSE(fs::exists(folder / "p_0.jpg"));
  EXPECT_FALSE(fs::exists(folder / "p_4.jpg"));
  const fs::path trash = data / "Trash";
  EXPECT_TRUE(fs::exists(trash / "files/p_0.jpg"));
  EXPECT_TRUE(fs::exists(trash / "info/p_4.jpg.trashinfo"));
  EXPECT_TRUE(PumpUntil([&] { return Controller()->GetItemCount(true) == 3; }));
  EXPECT_EQ(Shown(), (std::vector<std::string>{"p_1.jpg", "p_2.jpg", "p_3.jpg"}));
}

}  // namespace
