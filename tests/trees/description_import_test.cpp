// The description import in the real browser window over a real catalog: one folder's
// "descript.ion" (a quoted name with a blank, a name without a description, names differing
// only in case, a shortcut, a Big5 line, a line naming a file outside the folder) becomes the
// catalog captions of the files it names; a recursive import reaches three levels, passes a
// link back to the top once, and stops at once on Cancel, keeping what it wrote.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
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
#include "foundation/util/code_page.h"
#include "frames/browser_dialogs.h"
#include "qt_environment.h"
#include "test_env.h"
#include "trees/dialogs/filters_dialog.h"
#include "trees/dialogs/import_description.h"

namespace {

namespace fs = std::filesystem;
using D = CImportDescriptionDlg;
using picora::test::PumpUntil;
using picora::test::WriteFile;

// Runs ImageMagick's convert once per name, which picks the format from the extension. The single
// quotes carry a blank, as in "my photo.jpg", through the shell. The folder must exist already. A
// failed ASSERT_EQ leaves this helper, not the test that called it.
void MakeJpegs(const fs::path& folder, const std::vector<std::string>& names) {
  for (const std::string& name : names)
    ASSERT_EQ(std::system(("convert -size 8x8 xc:red '" + (folder / name).string() + "'").c_str()),
              0);
}

// One control, IDCANCEL, serves both purposes: its text reads "取消" while a tree import runs and
// "關閉" once the result shows.
QAbstractButton* Button(D& dialog) {
  return qobject_cast<QAbstractButton*>(dialog.GetDlgItem(ui::IDCANCEL));
}

// Presses the import dialog's button once `when` holds, from the import's own event pumping;
// `find` gives the dialog (it may be made by the code under test).
class PressWhen {
 public:
  // The connected lambda keeps `this`, so the object has to stay where it was built; the QTimer
  // member already makes it uncopyable. Destroying it destroys the timer and ends the polling.
  PressWhen(std::function<D*()> find, std::function<bool(D&)> when) {
    // Interval 0 fires on each pass of the event loop, so the press lands at the first pumping
    // after `when` comes true.
    timer_.setInterval(0);
    QObject::connect(&timer_, &QTimer::timeout,
                     [find = std::move(find), when = std::move(when), this] {
                       // Asked again on each tick, because the dialog may not exist yet on the
                       // first ones.
                       D* dialog = find();
                       if (!dialog || !dialog->isVisible() || !when(*dialog)) return;
                       // Stopped before the click: should the click pump events itself, a running
                       // timer would press a second time.
                       timer_.stop();
                       // Text and result are read first, since the click may close the dialog or
                       // change what it says.
                       seenText = Button(*dialog)->text().toStdString();
                       seenResult = dialog->GetDlgItemText(D::kResultId);
                       Button(*dialog)->click();
                     });
    timer_.start();
  }
  // Keeps a reference to the dialog, so the dialog must be declared before the presser and thus
  // die after it.
  PressWhen(D& dialog, std::function<bool(D&)> when)
      : PressWhen([&dialog] { return &dialog; }, std::move(when)) {}
  // Both stay empty when no press happened, so the tests' comparisons also fail if the condition
  // never came true.
  std::string seenText, seenResult;

 private:
  QTimer timer_;
};

class DescriptionImportTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    root = picora::test::MakeTempDir("description-import");
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(900, 600);
    browser->ShowFirstTime();
  }
  // The window holds plain pointers to the hub, the options and the colours, so it is closed
  // before the base fixture takes its turn.
  void TearDown() override {
    BrowserDialogsSlot() = nullptr;
    CloseWindow(browser);
    BrowserWindowFixture::TearDown();
  }
  // Browses the folder until at least `count` items show.
  void Browse(const fs::path& folder, int count) {
    browser->BrowsePath(folder.string());
    CFileListController* list = browser->GetFileListController();
    ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount(true) >= count; }, 30000));
  }
  // The caption the catalog row holds: a fresh item reads the row.
  std::string StoredCaption(const fs::path& path) {
    DirEntryRefCountPtr item = hub->LookupItem(path.string());
    if (!item) return "<none>";
    hub->RemoveItem(item, false, false);
    item = hub->LookupItem(path.string());
    return item ? item->GetCaption(2) : "<none>";
  }
  void SetCaption(const fs::path& path, const std::string& caption) {
    DirEntryRefCountPtr item = hub->LookupItem(path.string());
    ASSERT_TRUE(item);
    ASSERT_GT(item->GetAssetId(2), 0);
    item->SetCaption(caption, 1);
  }

  // Declared ahead of the browser, and so destroyed after it: the window was given the addresses
  // of the options and the colours.
  app::COptions options{"Software\\PicoraTest\\DescriptionImport"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path root;
};

// Of the eight lines six count: "plain.jpg" has no description and "../x.jpg" lies outside the
// folder. The other lines each write one caption, which gives the expected 6.
TEST_F(DescriptionImportTest, OneFolderGetsTheCaptionsItsListNames) {
  const fs::path folder = root / "Trip";
  fs::create_directories(folder);
  MakeJpegs(root, {"x.jpg"});
  // "Case.jpg" and "case.jpg" can be two files only on a file system that tells case apart.
  MakeJpegs(folder, {"my photo.jpg", "plain.jpg", "MIXED.JPG", "Case.jpg", "case.jpg", "target.jpg",
                     "big5.jpg"});
  WriteFile(folder / "link.url",
            "[InternetShortcut]\nURL=file://" + (folder / "target.jpg").string() + "\n");
  // "mixed.jpg" has no exact match and must reach MIXED.JPG, while the two spellings of "case"
  // must each find their own file. Only the last line is converted to CP950; the others are ASCII
  // and have the same bytes there.
  WriteFile(folder / "descript.ion",
            "\"my photo.jpg\" Beach at noon\n"
            "plain.jpg\n"
            "mixed.jpg Found without case\n"
            "Case.jpg Upper C\n"
            "case.jpg Lower c\n"
            "link.url Through the shortcut\n"
            "../x.jpg Outside\n" +
                foundation::FromUtf8To("big5.jpg 海灘\n", "CP950"));
  Browse(folder, 8);
  // Captions set beforehand tell an untouched row from one the import has emptied or overwritten.
  SetCaption(folder / "plain.jpg", "kept");
  SetCaption(root / "x.jpg", "kept outside");

  D dialog(browser.get());
  bool ownerDisabled = false;
  // The condition doubles as a probe: it samples the browser's enabled state while the dialog is
  // up, which cannot be seen after ImportFolder returns.
  PressWhen close(dialog, [&](D& shown) {
    ownerDisabled = !browser->isEnabled();
    return shown.GetDlgItem(D::kResultId)->isVisible();
  });
  // The presser must be armed before this call, as its timer fires while the import handles
  // events.
  const int written =
      dialog.ImportFolder(browser.get(), hub.get(), (folder / "descript.ion").string());
  EXPECT_EQ(written, 6);
  EXPECT_EQ(close.seenText, "關閉");
  EXPECT_EQ(close.seenResult, "6 個檔案資訊已匯入。");
  EXPECT_TRUE(ownerDisabled) << "the browser waits while the dialog shows";
  EXPECT_TRUE(browser->isEnabled());
  EXPECT_FALSE(dialog.isVisible());

  struct Case {
    fs::path path;
    std::string caption;
  } cases[] = {
      {folder / "my photo.jpg", "Beach at noon"},
      {folder / "plain.jpg", "kept"},  // listed without a description
      {folder / "MIXED.JPG", "Found without case"},
      {folder / "Case.jpg", "Upper C"},
      {folder / "case.jpg", "Lower c"},
      {folder / "target.jpg", "Through the shortcut"},
      {folder / "big5.jpg", "海灘"},
      {root / "x.jpg", "kept outside"},
  };
  for (const Case& c : cases) EXPECT_EQ(StoredCaption(c.path), c.caption) << c.path;
}

TEST_F(DescriptionImportTest, TheTreeIsWalkedOnceBelowTheListsFolder) {
  const fs::path one = root / "one", two = one / "two", three = two / "three";
  fs::create_directories(three);
  // Each caption carries its own folder's name, so a list applied at the wrong level would show in
  // the final comparison.
  for (const fs::path& level : {root, one, two, three}) {
    MakeJpegs(level, {"p.jpg"});
    WriteFile(level / "descript.ion", "p.jpg At " + level.filename().string() + "\n");
  }
  // Makes the tree a cycle: a walk that followed the link would meet the root again below "three"
  // and count more than four folders.
  fs::create_directory_symlink(root, three / "back to the top");
  Browse(root, 3);

  // Through the slot the Database menu's command calls.
  RegisterBrowserDialogs();
  // The dialog is made inside RunDescriptionImport, so it is searched for among the browser's
  // children and null is returned until it is there.
  PressWhen close(
      [&]() -> D* {
        for (QDialog* shown : browser->findChildren<QDialog*>())
          if (auto* dialog = dynamic_cast<D*>(shown)) return dialog;
        return nullptr;
      },
      [](D& shown) { return shown.GetDlgItem(D::kResultId)->isVisible(); });
  EXPECT_EQ(BrowserDialogsSlot()->RunDescriptionImport(browser.get(), hub.get(),
                                                       (root / "descript.ion").string(), true),
            4);
  BrowserDialogsSlot() = nullptr;
  EXPECT_EQ(close.seenResult, "已處理 4 個資料夾。") << "the link is no folder of the tree";
  for (const fs::path& level : {root, one, two, three})
    EXPECT_EQ(StoredCaption(level / "p.jpg"), "At " + level.filename().string()) << level;
}

// The finished folder "two" had two captions written, yet ImportTree returns 1: the result counts
// folders, not files.
TEST_F(DescriptionImportTest, CancelStopsTheTreeAtOnceAndKeepsWhatWasWritten) {
  const fs::path one = root / "one", two = one / "two";
  fs::create_directories(two);
  for (const fs::path& level : {root, one, two}) {
    MakeJpegs(level, {"a.jpg", "b.jpg"});
    WriteFile(level / "descript.ion", "a.jpg New\nb.jpg New\n");
  }
  Browse(root, 3);
  // With "Old" in place, an a.jpg that was never reached can be told from one that was written.
  for (const fs::path& level : {root, one, two}) SetCaption(level / "a.jpg", "Old");

  // The deepest folder comes first; Cancel arrives as its parent's first item is reached.
  D dialog(browser.get());
  // One folder done means that "two" is complete and its parent "one" is next, whose a.jpg must
  // still read "Old" afterwards.
  PressWhen cancel(dialog, [](D& shown) { return shown.GetFoldersDone() == 1; });
  EXPECT_EQ(dialog.ImportTree(browser.get(), hub.get(), (root / "descript.ion").string()), 1);
  EXPECT_TRUE(dialog.IsCancelled());
  EXPECT_EQ(cancel.seenText, "取消");
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_TRUE(browser->isEnabled());
  EXPECT_EQ(StoredCaption(two / "a.jpg"), "New");
  EXPECT_EQ(StoredCaption(two / "b.jpg"), "New");
  EXPECT_EQ(StoredCaption(one / "a.jpg"), "Old");
  EXPECT_EQ(StoredCaption(root / "a.jpg"), "Old");
}

}  // namespace
