// The folder tree's commands in the real browser window over real folders of JPEGs and a real
// catalog, sent as the menu sends them while the Folders pane has the focus: new folder and
// its label editing, cut, copy and paste through the clipboard (never into itself), delete to
// the trash or for good, drag and drop onto folders, Favorites and Offline Media, the context
// menu's entries, and the check-box tree the catalogue wizard picks folders with.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUrl>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "../model/photo_disc_files.h"
#include "app/settings/browser_options.h"
#include "app/settings/color_manager.h"
#include "app/settings/file_operation_options.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser/nav_bars.h"
#include "browser/tool_commands.h"
#include "browser_window_fixture.h"
#include "dialog_script.h"
#include "double_click.h"
#include "filelist/drop_source.h"
#include "foundation/util/shell_helpers.h"
#include "model/dir_entries_data_object.h"
#include "model/drop_data.h"
#include "model/favorites_folder.h"
#include "model/file_folder.h"
#include "model/folder_tree.h"
#include "model/photo_disc_commands.h"
#include "model/photodisc/disc_folders_dialog.h"
#include "panes/pane_bars.h"
#include "panes/status_bar.h"
#include "platform/disc_drives.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "trees/check_box_folder_tree.h"
#include "trees/dialogs/add_to_favorites_dialog.h"
#include "trees/folder_tree_ctrl.h"
#include "trees/folder_tree_main.h"
#include "ui/cmd_ui.h"
#include "ui/common_dialogs.h"
#include "ui/drag_drop.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "viewer/viewer_frame.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;
using HTREEITEM = ui::HTREEITEM;

// These ids are repeated as numbers and have to match the program's own, or Run sends something
// else. FT_NEWPHOTODISC and DATABASE_IMPORTPHOTODISC, used further down, come from the included
// headers.
constexpr UINT FILE_NEW_FOLDER = 2025;
constexpr UINT FILE_NEW_SHORTCUT = 2026;
constexpr UINT FILE_ADDTOFAVOURITES = 2027;
constexpr UINT EDIT_DELETE = 2031;
constexpr UINT EDIT_RENAME = 2032;
constexpr UINT EDIT_CUT1 = 2103;
constexpr UINT EDIT_COPY1 = 2104;
constexpr UINT EDIT_PASTE1 = 2105;
constexpr UINT FT_UPDATEPHOTODISC = 2382;
constexpr UINT EXCLUDE_FROMDATABASE = 2546;

// One picture is drawn and duplicated count - 1 times: 3 gives p_00.jpg, p_01.jpg and p_02.jpg. A
// count of 0 leaves an empty folder and returns before the subtraction would give -1.
void MakePictures(const fs::path& folder, int count) {
  fs::create_directories(folder);
  if (count == 0) return;
  const std::string command = "convert -size 32x24 xc:teal -duplicate " +
                              std::to_string(count - 1) + " '" + (folder / "p_%02d.jpg").string() +
                              "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// Counts files and folders directly inside, not what lies deeper: B with three pictures and "sub"
// gives 4. A folder that does not exist makes the iterator throw.
int Entries(const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) (void)entry, ++count;
  return count;
}

// Counts the window's folder scopes (event 18) and keeps the last one's paths.
struct ScopeCounter : foundation::Observer {
  // Each scope replaces the paths of the one before, so a test can poll `last` until the scope it
  // waits for arrives. Being a set, it compares without regard to the order of the folders.
  int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
    if (event->code != kBrowserEventFolderScope) return 0;
    ++count;
    last.clear();
    for (const auto& f : static_cast<BrowserFolderScopeEvent*>(event)->folders)
      if (f) last.insert(f->GetPath());
    return 0;
  }
  int count = 0;
  std::set<std::string> last;
};

class FolderTreeCommandsTest : public browser_test::BrowserWindowFixture {
 protected:
  // Everything is on disk before a test calls Open. Photos gets exactly four sub-folders, the
  // number Open waits for, so a test that needs more folders makes them deeper down or beside
  // Photos.
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    root = picora::test::MakeTempDir("folder-tree-commands");
    photos = root / "Photos";
    MakePictures(photos / "A", 2);
    MakePictures(photos / "B", 3);
    fs::create_directories(photos / "B" / "sub");
    for (const char* name : {"C", "D"}) MakePictures(photos / name, 0);
  }
  // The hooks are global and may hold references to locals of the finished test, so they go before
  // the window closes. The clipboard is emptied so that the next test does not find this one's
  // files in it, and the observer leaves before the browser does.
  void TearDown() override {
    CDropSource::SetDragHook(nullptr);
    ui::SetPopupMenuHook(nullptr);
    if (QGuiApplication::clipboard()) QGuiApplication::clipboard()->clear();
    if (browser) {
      browser->RemoveObserver(&scopes);
      CloseWindow(browser);
    }
    BrowserWindowFixture::TearDown();
  }
  void Open() {
    // Switched off before the window is first shown, so that no tip takes the focus the commands
    // depend on.
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1200, 800);
    browser->ShowFirstTime();
    browser->activateWindow();
    // Run sends commands to the focus widget, and a window that is not active has none to offer.
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    browser->BrowsePath(photos.string());
    browser->AddObserver(&scopes);
    main = &browser->GetFolderBar()->GetTreeMain();
    tree = main->GetTree();
    ASSERT_TRUE(tree);
    // A small indentation keeps the labels of deep rows further to the left, where the tests click
    // them.
    tree->setIndentation(6);
    // Browsing selects the folder in the tree some time later, so the item can be taken only once
    // the selection has arrived there.
    ASSERT_TRUE(PumpUntil([&] { return Path(tree->GetSelectedItem()) == photos.string(); }, 15000));
    photosItem = tree->GetSelectedItem();
    // Sub-folders are loaded after the expansion, not during it. The four awaited are A, B, C and
    // D; pictures get no rows.
    tree->Expand(photosItem, ui::TVE_EXPAND);
    ASSERT_TRUE(
        PumpUntil([&] { return photosItem->isExpanded() && photosItem->childCount() == 4; }));
  }
  // An item without a folder behind it gives an empty string, which lets the polling loops compare
  // paths before the tree has settled.
  std::string Path(HTREEITEM item) {
    DirEntryRefCountPtr folder = tree->GetNodeItem(item);
    return folder ? folder->GetPath() : std::string();
  }
  // Looks at direct children that are loaded already, by label. A null parent gives null, so
  // lookups can be nested as in ChildOf(Child("C"), "gone-to-trash").
  HTREEITEM ChildOf(HTREEITEM parent, const std::string& name) {
    for (int i = 0; parent && i < parent->childCount(); ++i)
      if (tree->GetItemText(parent->child(i)) == name) return parent->child(i);
    return nullptr;
  }
  HTREEITEM Child(const std::string& name) { return ChildOf(photosItem, name); }
  // The point lies 4 pixels inside the label's left edge and halfway down: a label at left 40, top
  // 100, bottom 120 gives (44, 110). Scrolling comes first because the rectangle depends on the
  // scroll position.
  QPoint LabelCentre(HTREEITEM item) {
    tree->scrollToItem(item);
    const RECT label = tree->GetItemRect(item, true);
    return QPoint(label.left + 4, (label.top + label.bottom) / 2);
  }
  // A click on the item's label: it is browsed and the tree has the focus. A real click also
  // activates the window (a copy's progress window may have taken the activation with it).
  void Click(HTREEITEM item) {
    ASSERT_TRUE(item);
    ASSERT_TRUE(picora::test::ActivateWindowOf(tree));
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, LabelCentre(item));
    // Browsing may move the focus to another pane, while Run goes to whichever widget has it. The
    // wait makes sure the next command reaches the tree.
    tree->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return tree->hasFocus(); }));
    ASSERT_EQ(tree->GetSelectedItem(), item);
  }
  // Runs `id` as a menu or key would: asked its state first, not run when disabled.
  static bool Run(UINT id) { return ui::ExecuteCommand(QApplication::focusWidget(), id); }
  // Walks all loaded items with a stack of its own, collapsed branches included, and stops at the
  // first ghosted one. The order of the walk does not matter.
  bool AnyCutMark() {
    std::vector<HTREEITEM> pending;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) pending.push_back(tree->topLevelItem(i));
    while (!pending.empty()) {
      HTREEITEM item = pending.back();
      pending.pop_back();
      if (tree->GetItemState(item, ui::TVIS_CUT)) return true;
      for (int c = 0; c < item->childCount(); ++c) pending.push_back(item->child(c));
    }
    return false;
  }
  // Enter, move and drop at a point of the tree as a drag from the list arrives.
  bool Drop(QMimeData* data, QPoint at, Qt::KeyboardModifiers keys) {
    // All three effects are offered, so the choice between copy, move and link is left to the tree
    // and the keys held.
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QWidget* viewport = tree->viewport();
    QDragEnterEvent enter(at, offered, data, Qt::LeftButton, keys);
    QApplication::sendEvent(viewport, &enter);
    // A refusal on entering ends the drag here; no move or drop is sent after it.
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, offered, data, Qt::LeftButton, keys);
    QApplication::sendEvent(viewport, &move);
    // A target can also refuse while the drag hovers, by ignoring the move or by answering with no
    // action. The leave event then ends the drag for the tree, and no drop follows.
    if (!move.isAccepted() || move.dropAction() == Qt::IgnoreAction) {
      QDragLeaveEvent leave;
      QApplication::sendEvent(viewport, &leave);
      return false;
    }
    QDropEvent drop(at, offered, data, Qt::LeftButton, keys);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted();
  }
  // The clip holds the URI list alone, as another program's drag might. The caller keeps the data
  // alive until Drop returns, because the events carry only a raw pointer to it.
  static std::unique_ptr<QMimeData> FilesClip(const std::vector<fs::path>& files) {
    std::vector<std::string> paths;
    for (const fs::path& f : files) paths.push_back(f.string());
    auto data = std::make_unique<QMimeData>();
    data->setData(dropformats::kUriList, dropformats::EncodeUriList(paths));
    return data;
  }

  // Options and colours come before the browser, which gets pointers to them, so that they outlive
  // it.
  app::COptions options{"Software\\PicoraTest\\FolderTreeCommands"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  ScopeCounter scopes;
  fs::path root, photos;
  // Not owned: these point into the browser's Folders pane. Open sets them, and they are of no use
  // once the window is closed.
  CFolderTreeMain* main = nullptr;
  CFolderTreeCtrl* tree = nullptr;
  HTREEITEM photosItem = nullptr;
};

TEST_F(FolderTreeCommandsTest, NewFolderIsNamedUniquelyAndItsLabelEditsTheName) {
  Open();
  Click(photosItem);
  ASSERT_TRUE(Run(FILE_NEW_FOLDER));
  // The folder exists as soon as the command returns. Its row comes later, which is why the label
  // editor is waited for.
  EXPECT_TRUE(fs::is_directory(photos / "新增資料夾"));
  ASSERT_TRUE(PumpUntil([&] { return tree->GetEditControl() != nullptr; }))
      << "label editing starts when the new folder's node shows";
  // Escape leaves the editor without renaming. The folder keeps its default name, and that makes
  // the second command choose " (2)".
  QTest::keyClick(tree->GetEditControl(), Qt::Key_Escape);
  ASSERT_TRUE(PumpUntil([&] { return tree->GetEditControl() == nullptr; }));

  // The closed editor had the focus; without this the next command might not be sent to the tree.
  tree->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return tree->hasFocus(); }));
  ASSERT_TRUE(Run(FILE_NEW_FOLDER));
  EXPECT_TRUE(fs::is_directory(photos / "新增資料夾 (2)"));
  ASSERT_TRUE(PumpUntil([&] { return tree->GetEditControl() != nullptr; }));
  EXPECT_EQ(Path(tree->GetSelectedOrDropItem()).empty(), false);
  QLineEdit* edit = tree->GetEditControl();
  edit->setText("Trips");
  QTest::keyClick(edit, Qt::Key_Return);
  ASSERT_TRUE(PumpUntil([&] { return fs::is_directory(photos / "Trips"); }));
  // Together with the check for Trips this shows a rename on disk, not a second folder. The first
  // new folder must be untouched by it.
  EXPECT_FALSE(fs::exists(photos / "新增資料夾 (2)"));
  EXPECT_TRUE(fs::is_directory(photos / "新增資料夾"));
  EXPECT_TRUE(PumpUntil([&] { return Child("Trips") != nullptr; }));
}

// Another program takes the free name between the tree's look and its making (a real mkdir
// of the system's, run at that moment): the next number is made and edited instead. When
// every name tried is taken, the failure is told, never silent.
TEST_F(FolderTreeCommandsTest, NewFolderTakesTheNextNumberWhenAnotherProgramTakesTheName) {
  Open();
  Click(photosItem);
  std::vector<std::string> tried;
  // The hook sees each candidate path just before the tree makes it. Only on the first call does
  // it take the name, so the first try fails and the second succeeds.
  NewFolderRaceHook previous = SetNewFolderRaceHook([&](const std::string& path) {
    tried.push_back(path);
    if (tried.size() == 1) {
      EXPECT_EQ(QProcess::execute("mkdir", {QString::fromStdString(path)}), 0);
    }
  });
  const bool ran = Run(FILE_NEW_FOLDER);
  // Put back before the assertions, since a failed one would leave the test with a hook that
  // refers to the destroyed `tried`.
  SetNewFolderRaceHook(previous);
  ASSERT_TRUE(ran);
  EXPECT_EQ(tried, (std::vector<std::string>{(photos / "新增資料夾").string(),
                                             (photos / "新增資料夾 (2)").string()}));
  EXPECT_TRUE(fs::is_directory(photos / "新增資料夾 (2)"));
  ASSERT_TRUE(PumpUntil([&] { return tree->GetEditControl() != nullptr; }))
      << "the folder it made is the one whose label is edited";
  // The editor must open on the folder the tree made, not on the one mkdir made under the plain
  // name.
  EXPECT_EQ(tree->GetEditControl()->text().toStdString(), "新增資料夾 (2)");
  QTest::keyClick(tree->GetEditControl(), Qt::Key_Escape);
  ASSERT_TRUE(PumpUntil([&] { return tree->GetEditControl() == nullptr; }));

  tree->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return tree->hasFocus(); }));
  tried.clear();
  // This time each candidate is taken at once, so no try can succeed and the search has to end by
  // its own limit.
  previous = SetNewFolderRaceHook([&](const std::string& path) {
    tried.push_back(path);
    fs::create_directory(path);
  });
  std::vector<std::string> told;
  const ui::MessageBoxHook previousBox = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    told.push_back(r.text);
    return ui::IDOK;
  });
  // Counted after the first half of the test, so the folders made there do not enter the sum.
  const int before = Entries(photos);
  Run(FILE_NEW_FOLDER);
  ui::SetMessageBoxHook(previousBox);
  SetNewFolderRaceHook(previous);
  EXPECT_EQ(tried.size(), 100u) << "a bounded number of names is tried";
  // The hook made one folder for each of the 100 tries. One entry more would mean that the tree
  // made a folder as well.
  EXPECT_EQ(Entries(photos), before + int(tried.size())) << "only the other program's folders";
  ASSERT_EQ(told.size(), 1u) << "the failure is told";
  // The message has to carry the system's own reason, that the file exists, and not just say that
  // it failed.
  EXPECT_NE(told.front().find(std::strerror(EEXIST)), std::string::npos) << told.front();
  // Gives a label edit that was posted despite the failure the chance to show itself.
  QApplication::processEvents();
  EXPECT_EQ(tree->GetEditControl(), nullptr);
}

TEST_F(FolderTreeCommandsTest, NewShortcutIsMadeInTheSelectedFolder) {
  Open();
  Click(Child("C"));
  std::string offeredFolder;
  // Stands in for the dialog: it notes which folder the command proposes and answers with a target
  // and a name. The name "First" becomes First.lnk in that folder.
  auto previous = SetNewShortcutPrompt([&](HWND, const std::string& folder, const std::string&) {
    offeredFolder = folder;
    return std::optional<NewShortcutChoice>(
        NewShortcutChoice{(photos / "A" / "p_00.jpg").string(), "First"});
  });
  const bool ran = Run(FILE_NEW_SHORTCUT);
  SetNewShortcutPrompt(previous);
  ASSERT_TRUE(ran);
  EXPECT_EQ(offeredFolder, (photos / "C").string());
  std::string target;
  // Zero or above is success for an HRESULT, so the check accepts the success codes other than
  // S_OK too.
  ASSERT_GE(foundation::ResolveShortcut(nullptr, (photos / "C" / "First.lnk").string(), &target, 0,
                                        true, false),
            0);
  EXPECT_EQ(target, (photos / "A" / "p_00.jpg").string());
}

TEST_F(FolderTreeCommandsTest, AddToFavouritesNamesTheShortcutAndTheFavoritesShowIt) {
  Open();
  Click(Child("B"));
  picora::test::DialogScript script;
  // The step is prepared before the command because the dialog is modal and Run does not return
  // until it closes. Typing a name of its own shows that the shortcut takes the name from the
  // field, not from the folder.
  script.Then([](QWidget* modal) {
    auto* dialog = dynamic_cast<CAddToFavoritesDlg*>(modal);
    ASSERT_TRUE(dialog);
    dialog->SetDlgItemText(CAddToFavoritesDlg::kNameId, "Beach days");
    dynamic_cast<QAbstractButton*>(dialog->GetDlgItem(ui::IDOK))->click();
  });
  ASSERT_TRUE(Run(FILE_ADDTOFAVOURITES));
  // No step left means that the dialog did appear; a command that skipped it would leave one.
  EXPECT_EQ(script.Left(), 0u);
  std::string favourites, target;
  ASSERT_TRUE(GetFavoritesFolderPath(favourites));
  ASSERT_GE(
      foundation::ResolveShortcut(nullptr, favourites + "/Beach days.lnk", &target, 0, true, false),
      0);
  EXPECT_EQ(target, (photos / "B").string());
}

TEST_F(FolderTreeCommandsTest, CutAndPasteMovesTheFolderAndItsCatalogRecord) {
  Open();
  Click(Child("A"));
  std::int64_t folderId = 0, assetId = 0;
  // The catalog takes in the browsed folder in the background. Its id is needed from before the
  // move, so that the same record can be looked up afterwards.
  ASSERT_TRUE(PumpUntil(
      [&] {
        FolderPtr folder = hub->GetFolder((photos / "A").string(), nullptr, {});
        return folder && folder->GetFolderRecord(folderId, assetId, hub.get(), false) &&
               folderId > 0;
      },
      20000));
  ASSERT_TRUE(Run(EDIT_CUT1));
  EXPECT_TRUE(tree->GetItemState(Child("A"), ui::TVIS_CUT)) << "the cut folder is ghosted";
  EXPECT_EQ(browser->GetPicoraStatusBar()->GetPaneText(0), (photos / "A").string());
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(clip);
  EXPECT_TRUE(clip->hasFormat(dropformats::kUriList));
  EXPECT_TRUE(clip->hasFormat(dropformats::kFilesToCategory));
  EXPECT_TRUE(clip->hasFormat("text/plain"));
  // The first line of this format tells other file managers whether to move or to copy; the plain
  // URI list does not say.
  EXPECT_EQ(clip->data(dropformats::kGnomeCopiedFiles).left(4), QByteArray("cut\n"));

  Click(Child("D"));
  ASSERT_TRUE(Run(EDIT_PASTE1));
  ASSERT_TRUE(PumpUntil([&] { return fs::is_directory(photos / "D" / "A"); }, 10000));
  EXPECT_FALSE(fs::exists(photos / "A"));
  EXPECT_EQ(Entries(photos / "D" / "A"), 2);
  EXPECT_FALSE(AnyCutMark()) << "every ghosted item is cleared";
  std::string stored;
  // Looked up by the old id: the record has to follow the folder. A new record for D/A with the
  // old one left behind would fail here.
  ASSERT_TRUE(hub->GetDatabase()->GetFolderPath(folderId, stored));
  // The stored path may use backslashes; after this, one search for "/D/A" serves both spellings.
  for (char& c : stored)
    if (c == '\\') c = '/';
  EXPECT_NE(stored.find("/D/A"), std::string::npos) << stored;
}

TEST_F(FolderTreeCommandsTest, CopyPastesTwiceAndNeverIntoItsOwnSubFolder) {
  Open();
  Click(Child("B"));
  ASSERT_TRUE(Run(EDIT_COPY1));
  EXPECT_FALSE(AnyCutMark());
  EXPECT_EQ(QGuiApplication::clipboard()->mimeData()->data(dropformats::kGnomeCopiedFiles).left(5),
            QByteArray("copy\n"));
  // The second round shows that a copy stays on the clipboard after it was pasted, so it can be
  // pasted again.
  for (const char* target : {"C", "D"}) {
    SCOPED_TRACE(target);
    Click(Child(target));
    ASSERT_TRUE(Run(EDIT_PASTE1));
    ASSERT_TRUE(PumpUntil([&] { return fs::is_directory(photos / target / "B" / "sub"); }, 10000));
    // Three pictures and the folder "sub", the same as in the original.
    EXPECT_EQ(Entries(photos / target / "B"), 4);
  }
  EXPECT_EQ(Entries(photos / "B"), 4) << "the copied folder stays";

  // Into the folder itself or one of its sub-folders: refused, nothing made.
  HTREEITEM b = Child("B");
  // "sub" has no row to click until its parent was expanded and its children were loaded.
  tree->Expand(b, ui::TVE_EXPAND);
  ASSERT_TRUE(PumpUntil([&] { return ChildOf(b, "sub") != nullptr; }));
  for (HTREEITEM target : {ChildOf(b, "sub"), b}) {
    Click(target);
    // The fixture's list of message boxes is emptied for each target, so exactly one refusal per
    // paste is counted.
    boxes.clear();
    Run(EDIT_PASTE1);
    EXPECT_EQ(boxes.size(), 1u);
  }
  EXPECT_FALSE(fs::exists(photos / "B" / "sub" / "B"));
  EXPECT_FALSE(fs::exists(photos / "B" / "B"));
  EXPECT_EQ(Entries(photos / "B" / "sub"), 0);
}

TEST_F(FolderTreeCommandsTest, DeleteGoesToTheTrashAndWithShiftForGood) {
  // Each of the three parents gets one sub-folder before the window opens. Pictures have no rows,
  // so A shows one child although it holds three entries.
  fs::create_directories(photos / "C" / "gone-to-trash");
  fs::create_directories(photos / "D" / "gone-for-good");
  fs::create_directories(photos / "A" / "quiet");
  Open();
  // The desktop's trash keeps deleted files under Trash/files in the user's data folder, which the
  // test takes from the environment.
  const fs::path trash = fs::path(getenv("XDG_DATA_HOME")) / "Trash" / "files";
  for (const char* parent : {"C", "D", "A"}) {
    HTREEITEM item = Child(parent);
    tree->Expand(item, ui::TVE_EXPAND);
    ASSERT_TRUE(PumpUntil([&] { return item->childCount() == 1; }));
  }

  Click(ChildOf(Child("C"), "gone-to-trash"));
  std::vector<std::string> asked;
  // The question may come through either of two message box functions. Both hooks write to the
  // same list, so a size of 1 means one question in all, whichever asked it.
  const ui::MessageBoxHook previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    asked.push_back(r.text);
    return ui::IDYES;
  });
  const foundation::MessageBoxHook previousPlain =
      foundation::SetMessageBoxHook([&](const foundation::MessageBoxRequest& r) {
        asked.push_back(r.text);
        return foundation::IDYES;
      });
  const bool deleted = Run(EDIT_DELETE);
  ui::SetMessageBoxHook(previous);
  foundation::SetMessageBoxHook(previousPlain);
  ASSERT_TRUE(deleted);
  EXPECT_FALSE(fs::exists(photos / "C" / "gone-to-trash"));
  EXPECT_TRUE(fs::is_directory(trash / "gone-to-trash"));
  EXPECT_EQ(asked.size(), 1u) << "the folder's delete is confirmed";
  EXPECT_TRUE(PumpUntil([&] { return ChildOf(Child("C"), "gone-to-trash") == nullptr; }));
  // What remains of the selection is browsed: the folder above.
  EXPECT_TRUE(
      PumpUntil([&] { return scopes.last == std::set<std::string>{(photos / "C").string()}; }));
  // With its folder gone the selection moves up to the parent, not to a neighbour or to nothing.
  EXPECT_EQ(tree->GetSelectedItem(), Child("C"));

  // Shift: gone for good; Ctrl: nobody asked.
  Click(ChildOf(Child("D"), "gone-for-good"));
  boxes.clear();
  // Run carries no modifiers of its own. Sending real key presses to the window makes Qt report
  // Shift and Ctrl as held while the command runs.
  QTest::keyPress(browser->windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
  QTest::keyPress(browser->windowHandle(), Qt::Key_Control,
                  Qt::ShiftModifier | Qt::ControlModifier);
  const bool ran = Run(EDIT_DELETE);
  // Released in reverse order and before the assertion, so that a failure does not leave the keys
  // held for the clicks that follow.
  QTest::keyRelease(browser->windowHandle(), Qt::Key_Control, Qt::ShiftModifier);
  QTest::keyRelease(browser->windowHandle(), Qt::Key_Shift, Qt::NoModifier);
  ASSERT_TRUE(ran);
  EXPECT_FALSE(fs::exists(photos / "D" / "gone-for-good"));
  // Gone from its place is not enough: a folder deleted for good must not turn up in the trash
  // either.
  EXPECT_FALSE(fs::exists(trash / "gone-for-good"));
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(
      PumpUntil([&] { return scopes.last == std::set<std::string>{(photos / "D").string()}; }));

  // With folder deletes unconfirmed in the options nobody is asked either.
  options.GetFileOperationOptions().Access()->confirmDirectoryDelete = 0;
  Click(ChildOf(Child("A"), "quiet"));
  asked.clear();
  const ui::MessageBoxHook previousQuiet =
      ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
        asked.push_back(r.text);
        return ui::IDYES;
      });
  const foundation::MessageBoxHook previousQuietPlain =
      foundation::SetMessageBoxHook([&](const foundation::MessageBoxRequest& r) {
        asked.push_back(r.text);
        return foundation::IDYES;
      });
  const bool quiet = Run(EDIT_DELETE);
  ui::SetMessageBoxHook(previousQuiet);
  foundation::SetMessageBoxHook(previousQuietPlain);
  ASSERT_TRUE(quiet);
  EXPECT_TRUE(asked.empty());
  EXPECT_FALSE(fs::exists(photos / "A" / "quiet"));
  // Leaving out the question does not change the kind of delete; without Shift the folder still
  // goes to the trash.
  EXPECT_TRUE(fs::is_directory(trash / "quiet"));
}

TEST_F(FolderTreeCommandsTest, RenameAndExcludeActOnTheFolderTheCommandIsFor) {
  Open();
  // Rename, as the menu sends it while the Folders pane is active: the label edits the name
  // on disk.
  Click(Child("C"));
  // The state is asked first, so this also shows that renaming is enabled for an ordinary folder.
  ASSERT_TRUE(Run(EDIT_RENAME));
  ASSERT_TRUE(PumpUntil([&] { return tree->GetEditControl() != nullptr; }));
  QLineEdit* edit = tree->GetEditControl();
  edit->setText("Cats");
  QTest::keyClick(edit, Qt::Key_Return);
  ASSERT_TRUE(PumpUntil([&] { return fs::is_directory(photos / "Cats"); }));
  EXPECT_FALSE(fs::exists(photos / "C"));
  EXPECT_TRUE(PumpUntil([&] { return Child("Cats") != nullptr; }));

  // Exclude from the catalogue, chosen in the menu of another folder than the selected one:
  // the folder under the pointer is excluded after the question.
  picora::test::DialogScript script;
  script.Then([](QWidget* modal) {
    auto* box = dynamic_cast<ui::Dialog*>(modal);
    ASSERT_TRUE(box) << "expected the exclusion's question";
    dynamic_cast<QAbstractButton*>(box->GetDlgItem(ui::IDOK))->click();
  });
  // No menu is shown; the hook answers as if the exclusion had been picked. It stays set until
  // TearDown removes it.
  ui::SetPopupMenuHook([](QMenu*) -> UINT { return EXCLUDE_FROMDATABASE; });
  // Cats is still the selected folder while the menu is opened over D, so a command that used the
  // selection would exclude the wrong one.
  tree->ShowContextMenu(tree->viewport()->mapToGlobal(LabelCentre(Child("D"))));
  EXPECT_EQ(script.Left(), 0u);
  EXPECT_TRUE(hub->GetItem((photos / "D").string())->IsExcluded());
  EXPECT_FALSE(hub->GetItem((photos / "Cats").string())->IsExcluded());
}

TEST_F(FolderTreeCommandsTest, DropsMoveCopyLinkIntoFavoritesAndOfflineMediaRefuses) {
  MakePictures(root / "Elsewhere", 4);
  Open();
  const fs::path from = root / "Elsewhere";
  {
    auto data = FilesClip({from / "p_00.jpg"});
    // The three events are sent directly, so the move is finished when Drop returns and the files
    // can be checked without waiting.
    ASSERT_TRUE(Drop(data.get(), LabelCentre(Child("C")), Qt::ShiftModifier));
    EXPECT_TRUE(fs::exists(photos / "C" / "p_00.jpg"));
    EXPECT_FALSE(fs::exists(from / "p_00.jpg")) << "Shift moves";
  }
  {
    auto data = FilesClip({from / "p_01.jpg"});
    ASSERT_TRUE(Drop(data.get(), LabelCentre(Child("C")), Qt::ControlModifier));
    EXPECT_TRUE(fs::exists(photos / "C" / "p_01.jpg"));
    EXPECT_TRUE(fs::exists(from / "p_01.jpg")) << "Ctrl copies";
  }
  std::string favourites;
  ASSERT_TRUE(GetFavoritesFolderPath(favourites));
  {
    auto data = FilesClip({from / "p_02.jpg"});
    // No key is held here: Favorites choose the link by themselves, and the picture stays where it
    // was.
    ASSERT_TRUE(Drop(data.get(), LabelCentre(tree->FindFavoritesRoot()), Qt::NoModifier));
    // The link's name replaces the picture's extension: p_02.jpg becomes p_02.lnk.
    const std::string link = favourites + "/p_02.lnk";
    ASSERT_TRUE(fs::exists(link)) << "Favorites take a link";
    std::string target;
    EXPECT_EQ(
        foundation::ResolveShortcut(nullptr, link, &target, foundation::SLR_NO_UI, true, false),
        foundation::S_OK);
    EXPECT_EQ(target, (from / "p_02.jpg").string());
    EXPECT_TRUE(fs::exists(from / "p_02.jpg"));
  }
  {
    auto data = FilesClip({from / "p_03.jpg"});
    // Even Shift, which asks for a move, does not get the file in, and the picture must still be
    // there after the refusal.
    EXPECT_FALSE(Drop(data.get(), LabelCentre(tree->FindOfflineRoot()), Qt::ShiftModifier));
    EXPECT_TRUE(fs::exists(from / "p_03.jpg"));
  }
  // A folder onto itself or below itself: refused while it is dragged.
  {
    HTREEITEM b = Child("B");
    tree->Expand(b, ui::TVE_EXPAND);
    ASSERT_TRUE(PumpUntil([&] { return ChildOf(b, "sub") != nullptr; }));
    auto data = FilesClip({photos / "B"});
    // The sub-folder is tried without a key and the folder itself with Ctrl, so neither the
    // default effect nor an explicit copy gets past the check.
    EXPECT_FALSE(Drop(data.get(), LabelCentre(ChildOf(b, "sub")), Qt::NoModifier));
    EXPECT_FALSE(Drop(data.get(), LabelCentre(b), Qt::ControlModifier));
    EXPECT_FALSE(fs::exists(photos / "B" / "sub" / "B"));
  }
}

// Keeps the URLs the program hands the desktop to open.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  std::vector<QUrl> opened;
 public Q_SLOTS:
  // Has to be a slot that takes one QUrl, because QDesktopServices calls it by the name given to
  // setUrlHandler. That is why the class needs Q_OBJECT and the moc include at the end of the
  // file.
  void Open(const QUrl& url) { opened.push_back(url); }
};

TEST_F(FolderTreeCommandsTest, ADoubleClickOnALinkInFavoritesOpensWhereItLeads) {
  UrlRecorder desktop;
  QDesktopServices::setUrlHandler("file", &desktop, "Open");
  ViewerFactory* previousViewers = ViewerFactorySlot();
  viewer::RegisterViewerFactory();
  // Undoes both global settings even when an assertion leaves the test early. It is declared after
  // the recorder and so destroyed before it, which takes the handler away while the recorder still
  // exists.
  struct Reset {
    ViewerFactory* viewers;
    ~Reset() {
      QDesktopServices::unsetUrlHandler("file");
      ViewerFactorySlot() = viewers;
    }
  } reset{previousViewers};
  MakePictures(root / "Kept", 3);
  {
    std::ofstream notes(root / "Kept" / "notes.txt");
    notes << "not a picture\n";
  }
  Open();
  // Links in Favorites to a picture and to a text: the tree lists them below the folders.
  for (const char* name : {"p_01.jpg", "notes.txt"}) {
    auto data = FilesClip({root / "Kept" / name});
    ASSERT_TRUE(Drop(data.get(), LabelCentre(tree->FindFavoritesRoot()), Qt::NoModifier));
  }
  std::string favourites;
  ASSERT_TRUE(GetFavoritesFolderPath(favourites));
  HTREEITEM favouritesRoot = tree->FindFavoritesRoot();
  // Expands on each round because the new links show up some time after the drop. Rows are
  // compared by the link's path, not by label. On a timeout the result is null, which the caller
  // asserts against.
  const auto link = [&](const std::string& name) -> HTREEITEM {
    HTREEITEM found = nullptr;
    EXPECT_TRUE(PumpUntil([&] {
      tree->Expand(favouritesRoot, ui::TVE_EXPAND);
      for (int i = 0; i < favouritesRoot->childCount(); ++i)
        if (Path(favouritesRoot->child(i)) == favourites + "/" + name)
          found = favouritesRoot->child(i);
      return found != nullptr;
    })) << name;
    return found;
  };
  HTREEITEM picture = link("p_01.lnk");
  HTREEITEM text = link("notes.lnk");
  ASSERT_TRUE(picture && text);

  // A link to a picture: the viewer opens at that picture among the pictures beside it.
  picora::test::DoubleClick(tree->viewport(), Qt::LeftButton, LabelCentre(picture));
  auto* shown = dynamic_cast<Viewer*>(browser->GetOwnViewer());
  ASSERT_NE(shown, nullptr) << "the viewer was opened";
  ASSERT_TRUE(PumpUntil([&] { return shown->GetCurrentItem() != nullptr; }));
  EXPECT_EQ(shown->GetCurrentItem()->GetPath(), (root / "Kept" / "p_01.jpg").string());
  // The three pictures in Kept; notes.txt lies beside them but is not part of the viewer's list.
  EXPECT_EQ(shown->GetItemState().Count(), 3);
  EXPECT_TRUE(shown->GetFrameWnd()->isVisible());
  EXPECT_TRUE(desktop.opened.empty());
  // The viewer has taken the browser's place on the screen, so the tree cannot be clicked again
  // until the browser is back.
  browser->ReturnFromViewer(shown->GetCurrentItem(), false);
  ASSERT_TRUE(PumpUntil([&] { return browser->isVisible(); }));

  // A link to anything else: the desktop opens what it leads to.
  picora::test::DoubleClick(tree->viewport(), Qt::LeftButton, LabelCentre(text), Qt::NoModifier,
                            QApplication::doubleClickInterval() + 20);
  ASSERT_TRUE(PumpUntil([&] { return !desktop.opened.empty(); }));
  EXPECT_EQ(desktop.opened.front().toLocalFile().toStdString(),
            (root / "Kept" / "notes.txt").string());
  // A double click on a folder keeps the control's own behaviour: nothing is opened.
  desktop.opened.clear();
  // The delay is longer than the double-click time, so these presses are not joined with those of
  // the double click before.
  picora::test::DoubleClick(tree->viewport(), Qt::LeftButton, LabelCentre(Child("A")),
                            Qt::NoModifier, QApplication::doubleClickInterval() + 20);
  QApplication::processEvents();
  EXPECT_TRUE(desktop.opened.empty());
}

TEST_F(FolderTreeCommandsTest, DragsOfferNoLinkForOfflineMediaAndAConfirmedMoveMayBeCancelled) {
  Open();
  std::vector<DWORD> offered;
  bool dropIntoD = false;
  // Replaces the drag loop, which would wait for a real mouse. It records the effects the tree
  // offers; 0 means that nothing was dropped, and with dropIntoD set it drops on D with Shift and
  // reports a move.
  CDropSource::SetDragHook(
      [&](QWidget*, DirEntriesDataObject* data, DWORD allowed, const QPixmap&) -> DWORD {
        offered.push_back(allowed);
        if (!dropIntoD) return 0;
        return Drop(data, LabelCentre(Child("D")), Qt::ShiftModifier) ? ui::DROPEFFECT_MOVE : 0;
      });
  const auto drag = [&](HTREEITEM item) {
    const QPoint at = LabelCentre(item);
    // Two presses close together would make a double click.
    QTest::mousePress(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at,
                      QApplication::doubleClickInterval() + 20);
    // The event says that no button caused it while the left one is held. It reports a shift of 30
    // and 12 pixels, 42 together, well over Qt's default drag distance of 10. The hook runs inside
    // this sendEvent.
    QMouseEvent move(QEvent::MouseMove, at + QPoint(30, 12), tree->viewport()->mapToGlobal(at),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(tree->viewport(), &move);
    QTest::mouseRelease(tree->viewport(), Qt::LeftButton, Qt::NoModifier, at + QPoint(30, 12));
  };
  drag(Child("A"));
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered.back(), DWORD(ui::DROPEFFECT_COPY | ui::DROPEFFECT_MOVE | ui::DROPEFFECT_LINK));

  options.GetFolderTreeOptions().Access()->confirmMove = 1;
  dropIntoD = true;
  std::vector<std::string> asked;
  // Answers the question with Cancel. The hook is removed again before the last drag of A, which
  // goes through.
  const ui::MessageBoxHook previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    asked.push_back(r.text);
    return ui::IDCANCEL;
  });
  drag(Child("A"));
  ui::SetMessageBoxHook(previous);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked.front(), resources::LoadString(1128));
  // After a cancelled move the folder is in its old place and D has received nothing.
  EXPECT_TRUE(fs::is_directory(photos / "A"));
  EXPECT_FALSE(fs::exists(photos / "D" / "A"));

  // Answered OK the move goes through.
  drag(Child("A"));
  EXPECT_TRUE(PumpUntil([&] { return fs::is_directory(photos / "D" / "A"); }));
  EXPECT_FALSE(fs::exists(photos / "A"));

  // Offline Media can be neither copied nor moved, and no link may lead to it: no effect is
  // left to offer, so no drag starts at all.
  dropIntoD = false;
  const std::size_t before = offered.size();
  ASSERT_TRUE(tree->FindOfflineRoot());
  drag(tree->FindOfflineRoot());
  // Looks only at what was offered since `before`. With no drag started there is nothing to look
  // at, and an offer that was made must lack the link effect.
  for (std::size_t i = before; i < offered.size(); ++i)
    EXPECT_FALSE(offered[i] & ui::DROPEFFECT_LINK);
}

TEST_F(FolderTreeCommandsTest, TheContextMenuLeavesOutWhatTheTargetCannotDo) {
  Open();
  std::vector<UINT> shown;
  // Collects the command ids of the menu and its submenus instead of showing it. Separators and
  // submenu titles have no id and are passed over. Returning 0 means that nothing was chosen.
  ui::SetPopupMenuHook([&](QMenu* menu) -> UINT {
    shown.clear();
    std::vector<QMenu*> menus{menu};
    while (!menus.empty()) {
      QMenu* m = menus.back();
      menus.pop_back();
      for (QAction* action : m->actions()) {
        if (action->menu()) menus.push_back(action->menu());
        if (UINT id = ui::CommandOf(action)) shown.push_back(id);
      }
    }
    return 0;
  });
  // True for exactly one entry, so a command that the menu lists twice fails the checks that
  // expect it.
  const auto has = [&](UINT id) { return std::count(shown.begin(), shown.end(), id) == 1; };
  tree->ShowContextMenu(tree->viewport()->mapToGlobal(LabelCentre(Child("C"))));
  EXPECT_EQ(tree->GetContextTargetKind(), kContextTargetOrdinary);
  EXPECT_TRUE(has(EXCLUDE_FROMDATABASE) && has(EDIT_CUT1) && has(FILE_NEW_FOLDER));
  EXPECT_FALSE(has(FT_UPDATEPHOTODISC));
  EXPECT_EQ(tree->GetDropHilightItem(), nullptr) << "the drop highlight goes with the menu";

  // `shown` is filled anew for each menu, so the checks after this call see Offline Media's
  // entries alone.
  tree->ShowContextMenu(tree->viewport()->mapToGlobal(LabelCentre(tree->FindOfflineRoot())));
  EXPECT_EQ(tree->GetContextTargetKind(), kContextTargetOffline);
  EXPECT_FALSE(has(EXCLUDE_FROMDATABASE));
  EXPECT_FALSE(has(FT_UPDATEPHOTODISC));
  EXPECT_TRUE(has(EDIT_PASTE1));

  // From the keyboard the menu is for the caret's folder.
  Click(Child("D"));
  // The event's position is (0, 0) and points at no chosen folder; the reason Keyboard is what
  // makes the tree go by its caret.
  QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
  QApplication::sendEvent(tree, &key);
  EXPECT_EQ(tree->GetContextTargetKind(), kContextTargetOrdinary);
  EXPECT_TRUE(has(EXCLUDE_FROMDATABASE));
}

TEST_F(FolderTreeCommandsTest, DiscItemsComeFromTheTreesMenusAndADiscsMenuOffersItsUpdate) {
  // A disc of pictures in a drive of the test's drive list.
  const fs::path disc = root / "discs" / "trip";
  MakePictures(disc / "Beach", 3);
  std::vector<platform::DiscDrive> drives{
      {disc.string(), {}, platform::DRIVE_CDROM, "PHOTOS", 0x1A2B3C4D}};
  // Set before the window opens, so that the program sees this one disc as its drives from the
  // start.
  platform::SetDiscDriveLister([&] { return drives; });
  // The lister refers to `drives`. Declared after it, this guard is destroyed first and removes
  // the lister while the list still exists, also when an assertion ends the test early.
  struct ListerReset {
    ~ListerReset() { platform::SetDiscDriveLister(nullptr); }
  } listerReset;
  Open();
  std::vector<UINT> shown;
  UINT choice = 0;
  // `choice` is read when a menu opens, so a test block sets it first and then opens the menu to
  // have that entry picked.
  ui::SetPopupMenuHook([&](QMenu* menu) -> UINT {
    shown.clear();
    std::vector<QMenu*> menus{menu};
    while (!menus.empty()) {
      QMenu* m = menus.back();
      menus.pop_back();
      for (QAction* action : m->actions()) {
        if (action->menu()) menus.push_back(action->menu());
        if (UINT id = ui::CommandOf(action)) shown.push_back(id);
      }
    }
    return choice;
  });
  const auto has = [&](UINT id) { return std::count(shown.begin(), shown.end(), id) == 1; };
  // Accepts the folder selection as the dialog proposes it. The cast fails when another dialog
  // came up in its place.
  const auto foldersOk = [](QWidget* d) {
    auto* folders = dynamic_cast<model::CSpecifyFoldersDlg*>(d);
    ASSERT_TRUE(folders) << "expected the disc's folder selection";
    folders->OnOK();
  };
  HTREEITEM offline = tree->FindOfflineRoot();
  ASSERT_TRUE(offline);
  // Searched by name on each call, as the row appears some time after the command. Expanding again
  // also loads rows that were added since.
  const auto discItem = [&](const std::string& name) {
    tree->Expand(offline, ui::TVE_EXPAND);
    return ChildOf(offline, name);
  };
  // Empty when the browser shows no single folder, so the waits below simply go on until one is
  // browsed.
  const auto shownFolder = [&] {
    DirEntryRefCountPtr folder;
    return browser->GetSingleFolder(folder) && folder ? folder->GetPath() : std::string();
  };

  // New photo disc (2082) from Offline Media's menu: the disc is named, its folders chosen,
  // and its item shows under Offline Media, selected and browsed.
  {
    // The steps run in the order given, one for each dialog: the name first, then the folders.
    // Both are prepared before the menu opens because the dialogs are modal.
    picora::test::DialogScript script;
    script.Then([](QWidget* d) {
      auto* name = dynamic_cast<CNameDiscDlg*>(d);
      ASSERT_TRUE(name) << "expected the disc-name dialog";
      name->SetDlgItemText(IDC_DISC_TITLE, "Trip");
      name->OnOK();
    });
    script.Then(foldersOk);
    choice = FT_NEWPHOTODISC;
    tree->ShowContextMenu(tree->viewport()->mapToGlobal(LabelCentre(offline)));
    EXPECT_TRUE(has(FT_NEWPHOTODISC));
    EXPECT_EQ(script.Left(), 0u);
  }
  ASSERT_TRUE(PumpUntil([&] { return discItem("Trip") != nullptr; }, 15000));
  EXPECT_TRUE(PumpUntil([&] { return tree->GetSelectedItem() == discItem("Trip"); }, 10000));
  EXPECT_TRUE(PumpUntil([&] { return shownFolder() == "Trip"; }, 10000));

  // The dialogs took the activation: the window gets it back as the user's click would.
  const auto activate = [&] {
    // The click on Photos also takes the selection off the disc, so the later wait for the disc's
    // row shows that the command selected it again.
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    Click(photosItem);
  };
  // The disc's own menu offers its update (更新相片光碟) and not the exclusion; the update
  // (2382) asks for the disc's folders again and selects the disc.
  activate();
  {
    picora::test::DialogScript script;
    script.Then(foldersOk);
    choice = FT_UPDATEPHOTODISC;
    tree->ShowContextMenu(tree->viewport()->mapToGlobal(LabelCentre(discItem("Trip"))));
    EXPECT_EQ(tree->GetContextTargetKind(), kContextTargetDisc);
    EXPECT_TRUE(has(FT_UPDATEPHOTODISC));
    EXPECT_FALSE(has(EXCLUDE_FROMDATABASE));
    EXPECT_EQ(script.Left(), 0u);
  }
  EXPECT_TRUE(PumpUntil([&] { return tree->GetSelectedItem() == discItem("Trip"); }, 10000));
  EXPECT_TRUE(PumpUntil([&] { return shownFolder() == "Trip"; }, 10000));

  // A disc catalogue read from a file (2226), sent while the Folders pane is active: the disc
  // comes in under Offline Media and is selected.
  using namespace picora::test;
  // Describes a small catalogue file with one 640 by 480 picture. The helper turns it into the
  // bytes that the import reads.
  IndexLayout layout;
  layout.kind = 2;
  layout.label = "SHELF";
  layout.discId = "2B-3C4D";
  layout.serial = 0x2B3C4D5E;
  layout.items.resize(1);
  layout.items[0].width = 640;
  layout.items[0].height = 480;
  layout.items[0].smallThumb = 0;
  layout.items[0].texts[0] = "PICTURES\\p0.jpg";
  const fs::path index = root / "shelf.ddf";
  WriteFile(index, IndexBytes(layout));
  // The thumbnails go into a second file beside the index with the same stem.
  WriteFile(root / "shelf.DTF", ThumbnailFileBytes({{1, PackedDib24(8, 6, 0x0000FF)}}));
  // Answers the file dialog with the index just written, so no dialog has to be operated.
  const ui::FileDialogHook previousDialog =
      ui::SetFileDialogHook([&](const ui::FileDialogRequest&) {
        ui::FileDialogAnswer answer;
        answer.result = ui::IDOK;
        answer.paths = {index.string()};
        return answer;
      });
  activate();
  // Kept in a variable so that the dialog hook is restored before the assertion can leave the
  // test.
  const bool imported = Run(DATABASE_IMPORTPHOTODISC);
  ui::SetFileDialogHook(previousDialog);
  ASSERT_TRUE(imported);
  // The row takes its name from the label in the file, "SHELF", not from the file's own name,
  // "shelf".
  ASSERT_TRUE(PumpUntil([&] { return discItem("SHELF") != nullptr; }, 15000));
  EXPECT_TRUE(PumpUntil([&] { return tree->GetSelectedItem() == discItem("SHELF"); }, 10000));
  EXPECT_TRUE(PumpUntil([&] { return shownFolder() == "SHELF"; }, 10000));
}

// ---------------------------------------------------------------- with other programs

constexpr const char* kChildVariable = "PICORA_FOLDER_TREE_X11_CHILD";

bool OnPath(const char* tool) {
  return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

// Starts this program once more on an X server of its own, limited to the FolderTreeX11Child tests
// and marked by the variable. Those tests skip themselves without the mark, and this one skips
// itself with it, so the process does not start itself again.
TEST(FolderTreeX11, TheTreesClipMeetsOtherProgramsOnARealServer) {
  if (std::getenv(kChildVariable)) GTEST_SKIP();
  for (const char* tool : {"Xvfb", "xclip", "convert"})
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";
  // -1 stands for a process that did not start. Any other value is a wait status, so it is taken
  // apart below: an end by a signal counts as a failure just like a non-zero exit code.
  const int status = picora::test::RunOnPrivateXServer("FolderTreeX11Child.*", kChildVariable);
  ASSERT_NE(status, -1) << "Xvfb or the child process did not start";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the X clipboard process failed";
}

// Runs xclip with `args`, feeding `input`, pumping events meanwhile (the program may own the
// clipboard xclip reads); its output.
QByteArray RunXclip(const QStringList& args, const QByteArray& input = {}) {
  // Output is empty both when xclip does not start and when it prints nothing, so callers check
  // the content.
  QProcess xclip;
  xclip.start("xclip", args);
  if (!xclip.waitForStarted(5000)) return {};
  // Null and empty differ here: the default is null and sends nothing, while an empty array would
  // still close the channel. Closing it tells xclip that its input is complete.
  if (!input.isNull()) {
    xclip.write(input);
    xclip.closeWriteChannel();
  }
  // Waiting in QProcess itself would stop the event loop. Then this program could not answer
  // xclip's request for the clipboard it owns, and both would wait for each other.
  PumpUntil([&] { return xclip.state() == QProcess::NotRunning; }, 10000);
  return xclip.readAllStandardOutput();
}

// The server ignores a clipboard claim older than its owner's: a property change of the
// shown window brings the program the server's time.
void FreshServerTime(QWidget* window) {
  // The number makes each title new; setting the title that the window already has would change no
  // property.
  static int n = 0;
  window->setWindowTitle(QString("folder tree test %1").arg(++n));
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 200) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

using FolderTreeX11Child = FolderTreeCommandsTest;

// The alias gives these tests a suite name of their own, which the parent's filter selects, while
// the fixture stays the same.
TEST_F(FolderTreeX11Child, XclipReadsTheTreesCopyAndItsFileIsPastedIntoTheTree) {
  if (!std::getenv(kChildVariable))
    GTEST_SKIP() << "runs inside FolderTreeX11.TheTreesClipMeetsOtherProgramsOnARealServer";
  MakePictures(root / "Elsewhere", 1);
  Open();
  Click(Child("B"));
  FreshServerTime(browser.get());
  ASSERT_TRUE(Run(EDIT_COPY1));
  ASSERT_TRUE(PumpUntil([] { return QGuiApplication::clipboard()->ownsClipboard(); }, 60000));
  // Asks for one format by name, so the test reads exactly what a file manager would read.
  const QByteArray copied =
      RunXclip({"-selection", "clipboard", "-t", "x-special/gnome-copied-files", "-o"});
  EXPECT_TRUE(copied.startsWith("copy\n")) << copied.toStdString();
  EXPECT_TRUE(copied.contains(
      QUrl::fromLocalFile(QString::fromStdString((photos / "B").string())).toEncoded()))
      << copied.toStdString();

  // xclip stays in the background as the clipboard's owner until another takes it.
  const fs::path picture = root / "Elsewhere" / "p_00.jpg";
  // The `false` marks the files as copied and not cut, which is why the picture must still be in
  // Elsewhere after the paste.
  RunXclip({"-selection", "clipboard", "-t", "x-special/gnome-copied-files", "-i"},
           dropformats::EncodeGnomeCopiedFiles({picture.string()}, false));
  // The change of owner reaches this program as an event, so the paste waits until the tree would
  // find xclip's files.
  ASSERT_TRUE(PumpUntil([] { return CanPasteFromClipboard(true); }, 60000));
  Click(Child("C"));
  ASSERT_TRUE(Run(EDIT_PASTE1));
  EXPECT_TRUE(PumpUntil([&] { return fs::exists(photos / "C" / "p_00.jpg"); }));
  EXPECT_TRUE(fs::exists(picture)) << "a copy";
}

// ---------------------------------------------------------------- the check-box tree

class PlainCheckTree : public CCheckBoxFolderTreeCtrl {
 public:
  using CCheckBoxFolderTreeCtrl::CCheckBoxFolderTreeCtrl;
  // A storage without anything added is enough, as the test only asks which folders have one and
  // how many there are.
  std::unique_ptr<CStateStorage> CreateStateStorage(HTREEITEM,
                                                    const DirEntryRefCountPtr&) override {
    return std::make_unique<CStateStorage>();
  }
};

TEST_F(FolderTreeCommandsTest, CheckBoxTreeTicksWhatLiesBelowWithoutStoragesAndSkipsExclusions) {
  fs::create_directories(photos / "C" / "inner");
  Open();
  // C is excluded from the catalog before the check-box tree shows it.
  ASSERT_TRUE(
      browser->SetFolderExcluded(browser.get(), true, hub->GetItem((photos / "C").string()), 0));
  // The model is the one the browser's own tree uses. It reports to one window at a time, so the
  // old one is remembered and put back at the end, while the check-box tree still exists.
  CFolderTree* model = hub->GetFolderTree();
  PlainCheckTree check(browser.get(), model, CCheckBoxFolderTreeCtrl::kStateChecked,
                       CCheckBoxFolderTreeCtrl::kStateEmpty, kRootShowDesktop);
  const HWND previous = model->SetNotifyWindow(check.GetSafeHwnd());
  ASSERT_TRUE(
      check.Create(nullptr, 1, ui::TVS_HASBUTTONS | ui::TVS_HASLINES | ui::TVS_LINESATROOT));
  check.resize(500, 700);
  check.show();
  // What the model holds already is announced to the new tree, then B is revealed.
  model->AnnounceSubtree(0);
  model->RevealItem(hub->GetItem((photos / "B").string()), 0);
  HTREEITEM photosRow = nullptr;
  // The node and its row are looked up on each round, since both appear while the model loads.
  // Four children are A, B, C and D, with the excluded C among them.
  ASSERT_TRUE(PumpUntil(
      [&] {
        const auto node = model->FindNode(hub->GetItem(photos.string()));
        photosRow = node ? check.ItemOfNodeId(node) : nullptr;
        return photosRow && photosRow->childCount() == 4;
      },
      15000));
  const auto row = [&](HTREEITEM parent, const std::string& name) -> HTREEITEM {
    for (int i = 0; parent && i < parent->childCount(); ++i)
      if (check.GetItemText(parent->child(i)) == name) return parent->child(i);
    return nullptr;
  };
  // The box's picture number sits in bits 12 to 15 of the state: 0x2000 gives 2. A 0 means that
  // the row has no box.
  const auto stateOf = [&](HTREEITEM item) { return check.GetItemState(item, 0xF000) >> 12; };
  // Clicks 6 pixels inside the left edge of the row's rectangle, where the box is drawn, so the
  // label is not hit.
  const auto clickBox = [&](HTREEITEM item) {
    check.scrollToItem(item);
    const QRect r = check.visualItemRect(item);
    QTest::mouseClick(check.viewport(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(r.left() + 6, r.center().y()));
  };
  HTREEITEM b = row(photosRow, "B"), c = row(photosRow, "C"), d = row(photosRow, "D");
  ASSERT_TRUE(b && c && d);
  EXPECT_EQ(stateOf(c), 0u) << "an excluded folder shows no box";
  EXPECT_EQ(stateOf(d), UINT(CCheckBoxFolderTreeCtrl::kStateEmpty));

  // A label click neither selects nor toggles.
  HTREEITEM before = check.GetSelectedItem();
  const RECT label = check.GetItemRect(d, true);
  QTest::mouseClick(check.viewport(), Qt::LeftButton, Qt::NoModifier,
                    QPoint(label.left + 4, (label.top + label.bottom) / 2));
  // The box is as it was; only a click on the box itself toggles it.
  EXPECT_EQ(stateOf(d), UINT(CCheckBoxFolderTreeCtrl::kStateEmpty));
  EXPECT_EQ(check.GetSelectedItem(), before);

  // The excluded folder's own sub-folder is loaded; ticking the parent of all passes it by.
  check.Expand(c, ui::TVE_EXPAND);
  ASSERT_TRUE(PumpUntil([&] { return row(c, "inner") != nullptr; }));
  // A precondition for the last part: B's sub-folder must not have been shown before the parent is
  // ticked.
  ASSERT_TRUE(b->childCount() == 0 || !b->isExpanded());
  clickBox(photosRow);
  EXPECT_TRUE(check.IsItemChecked(photosRow));
  EXPECT_TRUE(check.IsItemChecked(d));
  EXPECT_EQ(stateOf(c), 0u);
  // The excluded folder gets no state from its parent, neither a box nor a storage.
  EXPECT_EQ(check.FindStateStorage(check.GetNodeItem(c)), nullptr);
  EXPECT_FALSE(check.IsItemChecked(row(c, "inner"))) << "nothing is changed through C";
  // An excluded folder never keeps a state, even asked directly.
  check.SetItemCheck(c, UINT(CCheckBoxFolderTreeCtrl::kStateChecked) << 12);
  EXPECT_EQ(check.FindStateStorage(check.GetNodeItem(c)), nullptr);

  // B was collapsed: its sub-folder shows ticked when it loads, without a storage of its own.
  const std::size_t storages = check.GetStateStorageCount();
  check.Expand(b, ui::TVE_EXPAND);
  ASSERT_TRUE(PumpUntil([&] { return row(b, "sub") != nullptr; }));
  HTREEITEM sub = row(b, "sub");
  // The tick is worked out from the folders above, so showing a row does not by itself add a
  // storage; the count must stay the same.
  EXPECT_TRUE(check.IsItemChecked(sub));
  EXPECT_EQ(check.GetStateStorageCount(), storages);
  EXPECT_EQ(check.FindStateStorage(check.GetNodeItem(sub)), nullptr);
  // Unticking it changes it alone.
  clickBox(sub);
  EXPECT_FALSE(check.IsItemChecked(sub));
  EXPECT_TRUE(check.IsItemChecked(b));
  // A storage is made once a folder differs from what it takes from above: one for "sub", and none
  // more for B, which stays ticked.
  EXPECT_EQ(check.GetStateStorageCount(), storages + 1);
  model->SetNotifyWindow(previous);
}

}  // namespace

#include "folder_tree_commands_test.moc"
