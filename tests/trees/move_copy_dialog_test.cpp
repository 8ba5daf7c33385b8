// The move/copy destination dialog in the real browser window over real folders of
// ImageMagick JPEGs and a real catalog: the dialog is driven through its own controls as it
// opens, message boxes are answered by the test, and what the disk and the catalog hold is
// read back afterwards.
#include "trees/dialogs/move_copy_dialog.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/util/window_helpers.h"
#include "model/category_tree.h"
#include "model/data_manager.h"
#include "model/file_operation_request.h"
#include "model/file_operations.h"
#include "panes/pane_bars.h"
#include "platform/file_copy.h"
#include "platform/registry.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "tree_drawing.h"
#include "trees/dialogs/file_operation_progress.h"
#include "trees/dialogs/filters_dialog.h"
#include "trees/dialogs/move_copy_destination.h"
#include "trees/folder_tree_ctrl.h"
#include "trees/folder_tree_main.h"
#include "ui/cmd_ui.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/tab_ctrl.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using D = CMoveCopyFilesToDlg;
using picora::test::PumpUntil;

// Must agree with the number of colours in SetUp's convert command, which writes p_0.jpg to
// p_4.jpg.
constexpr int kPictures = 5;

// FNV-1a over the file's bytes.
std::uint64_t Checksum(const fs::path& path) {
  std::uint64_t hash = 1469598103934665603ull;
  // Reading the bytes as unsigned char keeps them between 0 and 255; a negative char would be
  // sign-extended and change the upper bits as well. The product may wrap, which is defined for
  // unsigned integers.
  for (unsigned char c : picora::test::ReadFile(path)) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

// Lists files and subfolders alike, by bare name and one level deep. The folder has to exist,
// because the iterator throws otherwise.
std::set<std::string> Names(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

// Reads the registry value directly and not through a dialog, so the tests compare what was really
// stored.
std::vector<std::string> StoredHistory() {
  std::vector<std::string> texts;
  foundation::ReadHistoryValue(app::kRegistryRoot, kMoveCopyHistoryValue, texts);
  return texts;
}

// Writes the history as the dialog writes it: zero-terminated texts, an empty one last.
void StoreHistory(const std::vector<std::string>& texts) {
  // The texts "a" and "b" become a, 0, b, 0, 0: five bytes. An empty text in the middle would be
  // written as the same lone zero that ends the list.
  std::string bytes;
  for (const std::string& text : texts) bytes += text + '\0';
  bytes += '\0';
  HKEY key = nullptr;
  ASSERT_EQ(platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, app::kRegistryRoot, 0,
                                     platform::KEY_ALL_ACCESS, &key),
            0u);
  // The length is passed explicitly, zeros included, since the data holds zeros between the texts
  // and cannot be measured as a C string.
  platform::RegSetValueEx(key, kMoveCopyHistoryValue, platform::REG_BINARY,
                          reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()));
  platform::RegCloseKey(key);
}

std::string Text(UINT id) {
  return resources::LoadString(id);
}

// Fills in the first "%s" of a resource string, 2 being the length of that marker. A string
// without the marker makes replace() throw, because find() then returns npos.
std::string WithPath(UINT id, const std::string& path) {
  std::string text = Text(id);
  text.replace(text.find("%s"), 2, path);
  return text;
}

// Runs `step` on every destination dialog that opens, once; a dialog the step left open
// (a refused destination) is cancelled, so the test never hangs on it.
class DialogAnswerer {
 public:
  // The command under test blocks in the dialog's own event loop, so the test cannot act after
  // calling it. The timer set up here keeps firing inside that loop every 10 ms and looks for the
  // active dialog. The callback holds `this`, so the object must stay in scope until the command
  // has returned.
  explicit DialogAnswerer(std::function<void(D&)> step) : step_(std::move(step)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget());
      // The cast lets other modal windows, such as a progress window, pass untouched, and the
      // property stops a second run on the same dialog.
      if (!dialog || dialog->property("answered").toBool()) return;
      // Marked before the step runs, because a step may pump events itself and the timer would
      // then start it again on this dialog.
      dialog->setProperty("answered", true);
      ++opened;
      step_(*dialog);
      // Still visible after the step means that the dialog did not accept what was entered.
      // `leftOpen` records this, so a test can tell a refusal from an accepted answer.
      if (dialog->isVisible()) {
        ++leftOpen;
        dialog->OnCancel();
      }
    });
    timer_.start(10);
  }
  int opened = 0;
  int leftOpen = 0;

 private:
  std::function<void(D&)> step_;
  QTimer timer_;
};

// Types the destination and presses OK.
std::function<void(D&)> TypeAndOk(const std::string& text) {
  // The text is captured by value, since the returned function runs later, when a temporary passed
  // by the caller is gone.
  return [text](D& dialog) {
    dialog.SetDlgItemText(D::kDestinationId, text);
    dialog.OnOK();
  };
}

class MoveCopyDialogTest : public browser_test::BrowserWindowFixture {
 protected:
  // The options key is deleted so that nothing an earlier test stored under it remains. The
  // dialogs are registered here too, before any window is opened.
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kOptionsKey);
    OpenCatalog();
    RegisterBrowserDialogs();
    trees::RegisterFileOperationProgressDlg();
    root = picora::test::MakeTempDir("move-copy");
    photos = root / "Photos";
    fs::create_directories(photos);
    // One command writes all five files, numbered from 0 through "%d". Each has its own colour, so
    // a checksum tells not only whether a file is intact but also which one it is.
    const std::string command =
        "convert -size 64x48 xc:red xc:green xc:blue xc:gold xc:navy "
        "-quality 90 '" +
        (photos / "p_%d.jpg").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    // Questions are answered as the test says (default: yes, OK, cancel for Retry).
    previousBox_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      // Text and type are appended together, so boxes[i] and boxTypes[i] describe the same
      // message. A test that reads both by index has to clear both.
      boxes.push_back(r.text);
      boxTypes.push_back(r.type);
      // A test's own `answer` comes before the defaults and sees every box, so it has to return
      // something for each kind it may meet.
      if (answer) return answer(r);
      // The mask leaves only the button set, so an icon or other flag in the type does not affect
      // which default is chosen.
      const UINT buttons = r.type & ui::MB_TYPEMASK;
      if (buttons == ui::MB_YESNO) return ui::IDYES;
      // Cancel, not Retry: the cause is still there unless the test removes it, so a default of
      // Retry would ask the same question again.
      if (buttons == ui::MB_RETRYCANCEL) return ui::IDCANCEL;
      if (buttons == ui::MB_ABORTRETRYIGNORE) return ui::IDABORT;
      return ui::IDOK;
    });
  }
  // The hooks are global and the message box hook captures this fixture, so both are reset while
  // it is still alive. The window closes before the mounts it may be showing are detached.
  void TearDown() override {
    platform::SetCopyFaultHook(nullptr);
    ui::SetMessageBoxHook(previousBox_);
    if (browser) CloseWindow(browser);
    // MNT_DETACH takes the mount out of the tree at once, even if something still has a file open
    // on it.
    for (const fs::path& at : mounts) ::umount2(at.c_str(), MNT_DETACH);
    BrowserWindowFixture::TearDown();
  }

  void Open() {
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 700);
    browser->ShowFirstTime();
    browser->activateWindow();
    // Commands go to the widget that has the focus, so the window must be active before a test
    // runs one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    browser->BrowsePath(photos.string());
    // Counted from the disk at this moment, subfolders included: five pictures and a folder "A"
    // made earlier by the test give 6.
    const int entries = int(Names(photos).size());
    ASSERT_TRUE(PumpUntil([&] { return Listed() == entries; }, 20000));
  }
  int Listed() { return browser->GetFileListController()->GetItemCount(true); }

  // Every picture catalogued with a caption of its own and the category "Harbour".
  void Describe() {
    // The assertions here return only from Describe(), which is why the callers check
    // HasFatalFailure() before going on.
    CCategoryTree* tree = hub->GetCategoryManager()->BuildCategoryTree();
    CCategoryTreeNode* harbour = tree->CreateNode(tree->GetAttrib2Root(), "Harbour", 0);
    ASSERT_TRUE(harbour);
    CDirRefTable all;
    for (int i = 0; i < kPictures; ++i) {
      DirEntryRefCountPtr item = hub->LookupItem(Picture(i).string());
      ASSERT_TRUE(item);
      // The picture must have its catalog id before it is given a caption, since later checks read
      // that caption back from the row.
      ASSERT_GT(item->GetAssetId(2), 0);
      item->SetCaption("caption " + std::to_string(i), 1);
      all.push_back(item);
    }
    ASSERT_TRUE(tree->AddItemsToCategory(harbour, all));
  }
  fs::path Picture(int i) const { return photos / ("p_" + std::to_string(i) + ".jpg"); }

  // The catalog's caption and categories of a file, read from its row by a fresh item.
  std::string RowOf(const fs::path& p) {
    DirEntryRefCountPtr item = hub->LookupItem(p.string());
    if (!item) return "<none>";
    hub->RemoveItem(item, false, false);
    item = hub->LookupItem(p.string());
    if (!item || item->GetAssetId(2) <= 0) return "<no row>";
    std::string categories;
    item->GetCategoriesText(categories, 2);
    return item->GetCaption(2) + " | " + categories;
  }

  // Selects the whole list by passing -1 as the row, then gives row 0 the focus mark. The focus
  // wait matters, because Run() sends the command through the focused widget.
  void SelectAll() {
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    CFileListCtrl* list = browser->GetFileListController()->GetList();
    list->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return list->hasFocus(); }));
    list->SetItemState(-1, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    list->SetItemState(0, ui::LVIS_FOCUSED, ui::LVIS_FOCUSED);
    // The selection was set from code, so its summary is brought up to date here, before a command
    // that works on the selection is run.
    browser->GetFileListController()->ComputeSelectionProperties();
  }
  void Select(const std::vector<std::string>& names) {
    browser->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    CFileListCtrl* list = browser->GetFileListController()->GetList();
    list->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return list->hasFocus(); }));
    // Clears selection and focus marks on all rows first, so rows chosen earlier in the test do
    // not join the new selection.
    list->SetItemState(-1, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    CFileListController* files = browser->GetFileListController();
    // Rows are matched by exact name, and a name that is not listed is passed over silently. The
    // caller's checks have to notice that.
    for (int i = 0; i < files->GetItemCount(true); ++i)
      if (auto item = files->GetItem(i))
        for (const std::string& name : names)
          if (item->GetName() == name) list->SetItemState(i, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    files->ComputeSelectionProperties();
  }
  // Starts at the focused widget, so SelectAll() or Select() has to come first to put the focus
  // into the file list.
  static bool Run(UINT id) { return ui::ExecuteCommand(QApplication::focusWidget(), id); }

  // The dialog run on its own over a request of the paths, with `step` driving it; the
  // dialog's answer.
  int RunDialog(FileOperationKind kind, const std::vector<fs::path>& items,
                std::function<void(D&)> step, FileOperationRequest* out = nullptr) {
    // The dialog receives a pointer to this request and writes its outcome there. It is copied to
    // `out` after the dialog ends, also when the dialog was cancelled.
    FileOperationRequest request;
    request.operation = kind;
    for (const fs::path& p : items) request.items.push_back(hub->LookupItem(p.string()));
    CMoveCopyFilesToDlg dialog(browser.get(), &request, browser.get(), hub.get(), &options);
    // Queued before DoModal() and run once its event loop turns. The references to locals hold,
    // because DoModal() does not return until the dialog is closed.
    QTimer::singleShot(0, [&] {
      step(dialog);
      // A refused destination leaves the dialog open, so it is cancelled here. That is why a
      // refusal shows up as IDCANCEL in the tests. A failed assertion in a step ends the same way.
      if (dialog.isVisible()) dialog.OnCancel();
    });
    const int result = dialog.DoModal();
    if (out) *out = request;
    return result;
  }

  // Gives an empty path if the mount is not permitted, and the callers then take another way. The
  // directory under `root` is made first, so it exists even after a failed mount. Only a
  // successful mount is remembered for TearDown.
  fs::path MountTmpfs(const std::string& name, const char* options) {
    const fs::path at = root / name;
    fs::create_directories(at);
    if (::mount("tmpfs", at.c_str(), "tmpfs", 0, options) != 0) return {};
    mounts.push_back(at);
    return at;
  }

  static constexpr const char* kOptionsKey = "Software\\PicoraTest\\MoveCopyDialog";
  app::COptions options{kOptionsKey};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path root, photos;
  std::vector<fs::path> mounts;
  std::vector<std::string> boxes;
  std::vector<UINT> boxTypes;
  std::function<int(const ui::MessageBoxRequest&)> answer;

 private:
  ui::MessageBoxHook previousBox_;
};

// ---------------------------------------------------------------- the whole way

TEST_F(MoveCopyDialogTest, MoveToANewRelativeFolderCreatesCataloguesAndKeepsTheRows) {
  // Runs the real command from selection to result. "../sorted" is taken relative to the pictures'
  // folder, so root/Photos/../sorted becomes root/sorted, which does not exist yet and has to be
  // created.
  Open();
  Describe();
  ASSERT_FALSE(HasFatalFailure());
  // Taken before the move, as the sources will no longer be there to compare with.
  std::vector<std::uint64_t> sums;
  for (int i = 0; i < kPictures; ++i) sums.push_back(Checksum(Picture(i)));
  SelectAll();
  DialogAnswerer answerer(TypeAndOk("../sorted"));
  ASSERT_TRUE(Run(EDIT_MOVETOFOLDER));
  EXPECT_EQ(answerer.opened, 1);
  EXPECT_EQ(answerer.leftOpen, 0);

  const fs::path sorted = root / "sorted";
  ASSERT_TRUE(fs::is_directory(sorted));
  ASSERT_FALSE(boxes.empty());
  // The question quotes the text as typed, not the resolved path. The default hook answers Yes,
  // which lets the dialog create the folder.
  EXPECT_EQ(boxes.front(), WithPath(973, "../sorted") + Text(975));
  EXPECT_EQ(boxTypes.front() & ui::MB_TYPEMASK, ui::MB_YESNO);
  EXPECT_TRUE(Names(photos).empty()) << "the source folder is empty";
  for (int i = 0; i < kPictures; ++i) {
    const fs::path moved = sorted / Picture(i).filename();
    ASSERT_TRUE(fs::exists(moved)) << moved;
    EXPECT_EQ(Checksum(moved), sums[std::size_t(i)]);
    // The caption and category were set under the old path, so finding them here shows that the
    // row went with the file.
    EXPECT_EQ(RowOf(moved), "caption " + std::to_string(i) + " | Harbour") << moved;
  }
  // The new folder has its catalog row and shows in the Folders pane.
  const DirEntryRefCountPtr folder = hub->LookupItem(sorted.string());
  ASSERT_TRUE(folder);
  std::int64_t folderId = 0, assetId = 0;
  ASSERT_TRUE(folder->GetFolder());
  EXPECT_TRUE(folder->GetFolder()->GetFolderRecord(folderId, assetId, hub.get(), false));
  EXPECT_GT(folderId, 0);
  CFolderTree* model = hub->GetFolderTree();
  EXPECT_TRUE(PumpUntil([&] { return model->FindNode(folder) != 0; }, 10000));
  const std::vector<std::string> history = StoredHistory();
  ASSERT_FALSE(history.empty());
  // The history holds the resolved absolute path although a relative one was typed, so the entry
  // does not depend on the folder it was typed from.
  EXPECT_EQ(history.front(), sorted.string());
}

// ---------------------------------------------------------------- validation

TEST_F(MoveCopyDialogTest, ADestinationInsideAMovedFolderIsRefusedHoweverItIsSpelt) {
  // "A" has to exist, because one case reaches it through the link. The link itself lies outside
  // Photos, so comparing the spelling alone would not see that root/link/A is inside the moved
  // folder.
  fs::create_directories(photos / "A");
  fs::create_directory_symlink(photos, root / "link");
  Open();
  struct Case {
    const char* what;
    std::vector<fs::path> items;
    std::string text;
    int result;       // the dialog's answer
    std::string box;  // the first message shown; empty for none
  };
  // The refused cases are different spellings of one rule. "Photos/../Photos/A" is relative to the
  // moved folder's parent, so it gives root/Photos/A. Photos2 only shares the first letters and is
  // allowed, after the question whether to create it. A text of three spaces counts as empty and
  // has its own message.
  const std::string refused = Text(625);
  const std::vector<Case> cases = {
      {"the moved folder itself", {photos}, photos.string(), ui::IDCANCEL, refused},
      {"with a trailing separator", {photos}, photos.string() + "/", ui::IDCANCEL, refused},
      {"a folder below it", {photos}, (photos / "A" / "new").string(), ui::IDCANCEL, refused},
      {"through a symbolic link", {photos}, (root / "link" / "A").string(), ui::IDCANCEL, refused},
      {"through ..", {photos}, (photos / "A" / ".." / "x").string(), ui::IDCANCEL, refused},
      {"relative to the source", {photos}, "Photos/../Photos/A", ui::IDCANCEL, refused},
      {"a sibling sharing the name's start",
       {photos},
       (root / "Photos2").string(),
       ui::IDOK,
       WithPath(973, (root / "Photos2").string()) + Text(975)},
      {"files only, into their own folder",
       {Picture(0), Picture(1)},
       photos.string(),
       ui::IDOK,
       ""},
      {"an empty destination", {Picture(0)}, "   ", ui::IDCANCEL, Text(972)},
  };
  for (const Case& c : cases) {
    boxes.clear();
    FileOperationRequest request;
    EXPECT_EQ(RunDialog(FileOperationKind::Move, c.items, TypeAndOk(c.text), &request), c.result)
        << c.what;
    if (c.box.empty()) {
      // The streamed text is evaluated only if the expectation fails, and then there is a box, so
      // front() is not called on an empty vector.
      EXPECT_TRUE(boxes.empty()) << c.what << ": " << boxes.front();
    } else {
      ASSERT_FALSE(boxes.empty()) << c.what;
      EXPECT_EQ(boxes.front(), c.box) << c.what;
    }
    // The request carries a target folder exactly when the dialog ended with OK, so a refused
    // destination leaves nothing behind for a caller to act on.
    EXPECT_EQ(bool(request.targetFolder), c.result == ui::IDOK) << c.what;
  }
}

TEST_F(MoveCopyDialogTest, PathRulesCompareWholeComponents) {
  // The base is the folder itself, so one ".." leaves Photos and gives /p/sorted.
  EXPECT_EQ(trees::ResolveDestination("../sorted", "/p/Photos"), "/p/sorted");
  // An absolute text ignores the base. The "." and the trailing separator are dropped, so equal
  // folders come out with equal text.
  EXPECT_EQ(trees::ResolveDestination("/q/./r/", "/p"), "/q/r");
  EXPECT_EQ(trees::ResolveDestination("x", ""), "x");
  EXPECT_TRUE(trees::IsSameOrInside("/p/Photos", "/p/Photos"));
  EXPECT_TRUE(trees::IsSameOrInside("/p/Photos/x/y", "/p/Photos/"));
  // "/p/Photos2/x" begins with the characters "/p/Photos", so a plain prefix comparison would
  // wrongly accept it. Only whole components count.
  EXPECT_FALSE(trees::IsSameOrInside("/p/Photos2/x", "/p/Photos"));
  EXPECT_FALSE(trees::IsSameOrInside("/p", "/p/Photos"));
  // The folder asked about does not exist, as is usual for a destination still to be created, and
  // the question must have an answer all the same.
  EXPECT_FALSE(trees::IsNetworkPath(root.string() + "/not/yet"));
}

// ---------------------------------------------------------------- the history

TEST_F(MoveCopyDialogTest, TheHistoryKeepsAHundredWithoutDuplicatesAndCancelKeepsIt) {
  // Fills the history to its limit with folders that really exist, since an entry whose folder is
  // missing behaves differently, as the last part shows. It is stored before any dialog opens.
  std::vector<std::string> seeded;
  for (int i = 0; i < kMoveCopyHistoryLimit; ++i) {
    const fs::path folder = root / "h" / std::to_string(1000 + i);
    fs::create_directories(folder);
    seeded.push_back(folder.string());
  }
  StoreHistory(seeded);
  fs::create_directories(root / "fresh");
  Open();

  // Entries removed in the dialog stay stored when it is cancelled.
  EXPECT_EQ(
      RunDialog(FileOperationKind::Copy, {Picture(0)},
                [](D& dialog) {
                  ASSERT_EQ(dialog.GetHistoryCount(), kMoveCopyHistoryLimit);
                  ui::ListCtrl* list = dialog.GetHistoryList();
                  ASSERT_EQ(list->GetItemCount(), kMoveCopyHistoryLimit);
                  list->SetItemState(5, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                                     ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
                  // Sets the selected state on a second row without clearing the first, so the
                  // button has two rows to remove and the count drops by 2.
                  list->SetItemState(6, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
                  dynamic_cast<QAbstractButton*>(dialog.GetDlgItem(D::kRemoveHistoryId))->click();
                  EXPECT_EQ(dialog.GetHistoryCount(), kMoveCopyHistoryLimit - 2);
                  EXPECT_EQ(list->GetItemCount(), kMoveCopyHistoryLimit - 2);
                  dialog.OnCancel();
                }),
      ui::IDCANCEL);
  // Both entries removed in the dialog are still stored, in their old places, because the list is
  // written only when the dialog is accepted.
  EXPECT_EQ(StoredHistory(), seeded);

  // A new destination goes first and the oldest drops out.
  EXPECT_EQ(RunDialog(FileOperationKind::Copy, {Picture(0)}, TypeAndOk((root / "fresh").string())),
            ui::IDOK);
  std::vector<std::string> expected = seeded;
  expected.insert(expected.begin(), (root / "fresh").string());
  expected.pop_back();
  EXPECT_EQ(StoredHistory(), expected);

  // One already there moves to the top, once.
  EXPECT_EQ(RunDialog(FileOperationKind::Copy, {Picture(0)}, TypeAndOk(seeded[50])), ui::IDOK);
  // The entry sits at 51 and not 50, because "fresh" was put in front of the list a step earlier.
  // Taking it out before inserting it at the top keeps the length at the limit.
  expected.erase(expected.begin() + 51);
  expected.insert(expected.begin(), seeded[50]);
  EXPECT_EQ(StoredHistory(), expected);

  // An entry whose folder has gone leaves the destination as it was.
  EXPECT_EQ(RunDialog(FileOperationKind::Copy, {Picture(0)},
                      [&](D& dialog) {
                        // The folder is removed while the dialog is open, after the list was
                        // filled, so the dialog has to notice it at the moment of selection.
                        fs::remove(seeded[10]);
                        const std::string before = dialog.GetDlgItemText(D::kDestinationId);
                        ui::ListCtrl* list = dialog.GetHistoryList();
                        int row = -1;
                        // Searched by text, because the earlier steps moved the rows: with
                        // seeded[50] and "fresh" on top, seeded[10] is now at row 12.
                        for (int i = 0; i < list->GetItemCount(); ++i)
                          if (list->GetItemText(i, 0) == seeded[10]) row = i;
                        ASSERT_GE(row, 0);
                        list->SetItemState(row, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                                           ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
                        EXPECT_EQ(dialog.GetDlgItemText(D::kDestinationId), before);
                        // A live one is taken.
                        list->SetItemState(row + 1, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                                           ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
                        EXPECT_EQ(dialog.GetDlgItemText(D::kDestinationId),
                                  list->GetItemText(row + 1, 0));
                        dialog.OnCancel();
                      }),
            ui::IDCANCEL);
}

// Two dialogs in a row over the same options: the first sets the choice and the tab and is
// accepted, the second only looks at what it starts with.
TEST_F(MoveCopyDialogTest, TheOverwriteChoiceAndTheLastTabAreBackAtTheNextOpening) {
  fs::create_directories(root / "T");
  Open();
  EXPECT_EQ(RunDialog(FileOperationKind::Copy, {Picture(0)},
                      [&](D& dialog) {
                        auto* collide =
                            dynamic_cast<ui::ComboBox*>(dialog.GetDlgItem(D::kCollideId));
                        EXPECT_EQ(collide->GetCurSel(), 0);
                        collide->SetCurSel(3);
                        dialog.ShowTabPage(dialog.GetHistoryList());
                        // TypeAndOk() returns a function, which is called at once on this dialog.
                        TypeAndOk((root / "T").string())(dialog);
                      }),
            ui::IDOK);
  // Read from the options themselves, so a failure here separates a choice that was not saved from
  // one that was not restored by the next dialog.
  EXPECT_EQ(options.GetMoveCopyOptions().Access()->collideAction, 3);
  EXPECT_EQ(
      RunDialog(FileOperationKind::Copy, {Picture(0)},
                [&](D& dialog) {
                  auto* collide = dynamic_cast<ui::ComboBox*>(dialog.GetDlgItem(D::kCollideId));
                  EXPECT_EQ(collide->GetCurSel(), 3);
                  auto* tabs = dynamic_cast<ui::TabCtrl*>(dialog.GetDlgItem(D::kTabsId));
                  EXPECT_EQ(tabs->GetCurSel(), 1);
                  EXPECT_TRUE(dialog.GetHistoryList()->isVisible());
                  EXPECT_TRUE(dialog.GetDlgItem(D::kRemoveHistoryId)->isVisible());
                  // The previous destination is filled in again, without anything having been
                  // typed in this dialog.
                  EXPECT_EQ(dialog.GetDlgItemText(D::kDestinationId), (root / "T").string());
                  // Help opens the dialog's topic; F1 on a control its own.
                  std::vector<std::pair<UINT, std::uintptr_t>> calls;
                  // The handler is replaced for the whole program and refers to the local `calls`,
                  // so it must be put back before this step ends.
                  auto previous = ui::SetHelpHandler(
                      [&](QWidget*, const std::string&, UINT command, std::uintptr_t data) {
                        calls.emplace_back(command, data);
                        return true;
                      });
                  dynamic_cast<QAbstractButton*>(dialog.GetDlgItem(UINT(ui::IDHELP)))->click();
                  ui::HELPINFO info;
                  info.item = dialog.GetDlgItem(D::kCollideId);
                  info.ctrlId = D::kCollideId;
                  // The message carries the address of `info`, a local that lives past the call.
                  dialog.SendMessage(ui::WM_HELP, 0, LPARAM(&info));
                  // Restored before the assertion below, because a failed ASSERT returns at once
                  // and would leave a handler that refers to a destroyed vector.
                  ui::SetHelpHandler(previous);
                  ASSERT_EQ(calls.size(), 2u);
                  EXPECT_EQ(calls[0], (std::pair<UINT, std::uintptr_t>{ui::HH_HELP_CONTEXT, 550}));
                  EXPECT_EQ(calls[1].first, ui::HH_TP_HELP_WM_HELP);
                  dialog.OnCancel();
                }),
      ui::IDCANCEL);
}

// ---------------------------------------------------------------- the folder tree

TEST_F(MoveCopyDialogTest, TheFolderTreeDrawsItsNamesOverTheBaseColour) {
  Open();
  EXPECT_EQ(RunDialog(FileOperationKind::Copy, {Picture(0)},
                      [&](D& dialog) {
                        CBaseFolderTreeCtrl* tree = dialog.GetFolderTree();
                        // The tree reaches the pictures' folder some time after the dialog opens,
                        // so drawing is checked only once that row is selected.
                        ASSERT_TRUE(PumpUntil(
                            [&] {
                              DirEntryRefCountPtr item = tree->GetNodeItem(tree->GetSelectedItem());
                              return item && item->GetPath() == photos.string();
                            },
                            15000));
                        QApplication::processEvents();
                        EXPECT_GE(trees_test::ExpectRowsDrawnWithNames(tree), 2);
                        dialog.OnCancel();
                      }),
            ui::IDCANCEL);
}

TEST_F(MoveCopyDialogTest, ANewFolderIsMadeUnderTheTreesFolderAndFollowsItsRename) {
  Open();
  EXPECT_EQ(RunDialog(FileOperationKind::Copy, {Picture(0)},
                      [&](D& dialog) {
                        // Without history the tree opens on the items' folder.
                        CBaseFolderTreeCtrl* tree = dialog.GetFolderTree();
                        ASSERT_TRUE(PumpUntil(
                            [&] {
                              DirEntryRefCountPtr item = tree->GetNodeItem(tree->GetSelectedItem());
                              return item && item->GetPath() == photos.string();
                            },
                            15000));
                        EXPECT_EQ(dialog.GetDlgItemText(D::kDestinationId), photos.string());
                        auto* create =
                            dynamic_cast<QAbstractButton*>(dialog.GetDlgItem(D::kCreateFolderId));
                        ASSERT_TRUE(create->isEnabled());
                        create->click();
                        std::vector<fs::path> made;
                        // The name the dialog gives the new folder is not known in advance. Photos
                        // held only picture files before, so the single directory in it must be
                        // the new one.
                        for (const auto& entry : fs::directory_iterator(photos))
                          if (entry.is_directory()) made.push_back(entry.path());
                        ASSERT_EQ(made.size(), 1u);
                        // The destination already follows the click, before the tree has caught up
                        // and selected the new row.
                        EXPECT_EQ(dialog.GetDlgItemText(D::kDestinationId), made[0].string());
                        // The tree selects the new folder; its new name, told by the host as event
                        // 16,
                        // then becomes the destination.
                        ASSERT_TRUE(PumpUntil(
                            [&] {
                              DirEntryRefCountPtr item = tree->GetNodeItem(tree->GetSelectedItem());
                              return item && item->GetPath() == made[0].string();
                            },
                            10000));
                        // Renamed directly on disk, not through the tree, so the dialog can learn
                        // of it only from the event sent below.
                        fs::rename(made[0], photos / "Trips");
                        BrowserItemsEvent renamed;
                        renamed.code = kBrowserEventItemsChanged;
                        // The event carries an item looked up under the new path. The dialog
                        // therefore has to connect it with the folder it knew under the old one.
                        renamed.items = {hub->LookupItem((photos / "Trips").string())};
                        browser->NotifyObservers(&renamed);
                        EXPECT_TRUE(PumpUntil([&] {
                          return dialog.GetDlgItemText(D::kDestinationId) ==
                                 (photos / "Trips").string();
                        }));
                        dialog.OnCancel();
                      }),
            ui::IDCANCEL);
}

// ---------------------------------------------------------------- nothing is lost

// Presses the progress window's Cancel once `after` files are done; the press is seen at
// the next callback.
class CancelAfter : public trees::CFileOperationProgressDlg {
 public:
  CancelAfter(int after, bool& pressed) : after_(after), pressed_(pressed) {}
  // The caller takes a plain function pointer, so the replacement is a static function that gets
  // the object back from its first argument.
  int (*GetCallback())(void*, int, void*) override { return &Forward; }
  static int Forward(void* dialog, int kind, void* record) {
    auto* self = static_cast<CancelAfter*>(dialog);
    const auto& progress = *static_cast<FileOperationProgress*>(record);
    // Tested with >= because the count may already have passed the limit when a callback arrives.
    // The flag makes sure that Cancel is pressed only once.
    if (progress.filesDone >= self->after_ && !self->pressed_) {
      self->pressed_ = true;
      self->SetCancelled();
    }
    // Passed on in every case, also after the press, so the usual handling still runs and can
    // report the cancel to the copy.
    return Callback(dialog, kind, record);
  }

 private:
  int after_;
  // Refers to a variable of the test, which reads it after the progress window has been destroyed.
  bool& pressed_;
};

struct ClashCase {
  const char* what;
  int collide;                // the dialog's choice in 3065
  bool existingBytesKept;     // the target's p_0.jpg still holds its own bytes
  bool incomingAsSecondFile;  // the copy arrived under another name
};

// Copies p_0.jpg three times into a folder that already has a p_0.jpg with its own caption, once
// for each choice. In every round the source must keep its bytes and its row.
TEST_F(MoveCopyDialogTest, ANameClashFollowsTheChoiceAndKeepsTheExistingRow) {
  const fs::path target = root / "T";
  Open();
  Describe();
  ASSERT_FALSE(HasFatalFailure());
  const std::uint64_t mine = Checksum(Picture(0));
  const ClashCase cases[] = {
      {"skip", 3, true, false},
      {"rename", 1, true, true},
      {"replace", 2, false, false},
  };
  for (const ClashCase& c : cases) {
    // Rebuilt for each round, so a file that one choice left behind is not counted in the next.
    fs::remove_all(target);
    fs::create_directories(target);
    // A white 40x30 picture against the red 64x48 source: the two checksums differ, so either file
    // can be recognised under any name.
    const std::string command =
        "convert -size 40x30 xc:white '" + (target / "p_0.jpg").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::uint64_t theirs = Checksum(target / "p_0.jpg");
    DirEntryRefCountPtr existing = hub->LookupItem((target / "p_0.jpg").string());
    ASSERT_GT(existing->GetAssetId(2), 0);
    existing->SetCaption("theirs", 1);
    // The test lets go of its own reference before the copy starts.
    existing.reset();

    Select({"p_0.jpg"});
    DialogAnswerer answerer([&](D& dialog) {
      dynamic_cast<ui::ComboBox*>(dialog.GetDlgItem(D::kCollideId))->SetCurSel(c.collide);
      TypeAndOk(target.string())(dialog);
    });
    ASSERT_TRUE(Run(EDIT_COPYTOFOLDER)) << c.what;
    ASSERT_EQ(answerer.opened, 1) << c.what;

    EXPECT_EQ(Checksum(Picture(0)), mine) << c.what << ": the source is untouched";
    EXPECT_EQ(RowOf(Picture(0)), "caption 0 | Harbour") << c.what;
    EXPECT_EQ(Checksum(target / "p_0.jpg"), c.existingBytesKept ? theirs : mine) << c.what;
    // The caption "theirs" is expected only where the existing file survives. After a replacement
    // the row is not checked here.
    if (c.existingBytesKept) {
      EXPECT_EQ(RowOf(target / "p_0.jpg"), "theirs | ") << c.what;
    }
    std::set<std::string> names = Names(target);
    EXPECT_EQ(names.size(), c.incomingAsSecondFile ? 2u : 1u) << c.what;
    // Without the clashing name, only a renamed copy can be left, and it must hold the source's
    // bytes. After skip or replace the set is empty and the loop does nothing.
    names.erase("p_0.jpg");
    for (const std::string& other : names)
      EXPECT_EQ(Checksum(target / other), mine) << c.what << ": " << other;
  }
}

TEST_F(MoveCopyDialogTest, AFullDiskAbortedLeavesEverySourceWithItsRowAndNoHalfFile) {
  fs::path target = MountTmpfs("full", "size=1m");
  // MountTmpfs() has already made the directory when the mount fails, so root/full exists in both
  // branches and can be listed below.
  const bool injected = target.empty();
  if (injected) {
    // No tmpfs can be mounted here: the disk is full as far as the copy is told.
    target = root / "full";
    platform::SetCopyFaultHook([](const std::string&) { return ENOSPC; });
  } else {
    // Filled to the last block.
    picora::test::WriteFile(target / "filler", std::string(1024 * 1024, 'f'));
  }
  // Holds "filler" on the mounted disk and nothing with the injected fault. Comparing with this
  // set covers both.
  const std::set<std::string> before = Names(target);
  Open();
  Describe();
  ASSERT_FALSE(HasFatalFailure());
  std::vector<std::uint64_t> sums;
  for (int i = 0; i < kPictures; ++i) sums.push_back(Checksum(Picture(i)));
  SelectAll();
  DialogAnswerer answerer(TypeAndOk(target.string()));
  // A move across file systems copies; an injected fault only reaches a copy.
  ASSERT_TRUE(Run(injected ? EDIT_COPYTOFOLDER : EDIT_MOVETOFOLDER));
  ASSERT_EQ(answerer.opened, 1);
  bool abortAsked = false;
  // Looks for one box that both offers Abort, Retry and Ignore and contains the system's text for
  // a full disk. Other boxes may come before it. The default hook answers Abort, which ends the
  // operation.
  for (std::size_t i = 0; i < boxes.size(); ++i)
    abortAsked |= (boxTypes[i] & ui::MB_TYPEMASK) == ui::MB_ABORTRETRYIGNORE &&
                  boxes[i].find(std::strerror(ENOSPC)) != std::string::npos;
  EXPECT_TRUE(abortAsked) << (boxes.empty() ? "no box" : boxes.back());
  // Each source must still be there with the same bytes and its own row, since a move may give up
  // a source only after its copy is complete.
  for (int i = 0; i < kPictures; ++i) {
    ASSERT_TRUE(fs::exists(Picture(i))) << i;
    EXPECT_EQ(Checksum(Picture(i)), sums[std::size_t(i)]);
    EXPECT_EQ(RowOf(Picture(i)), "caption " + std::to_string(i) + " | Harbour");
  }
  EXPECT_EQ(Names(target), before) << "no half file is left in the target";
}

TEST_F(MoveCopyDialogTest, AReadOnlyTargetAsksRetryOrCancelAndNeverMakesLinks) {
  // A read-only mount refuses root too; a folder without write bits refuses only others.
  struct Target {
    const char* what;
    fs::path folder;
  };
  std::vector<Target> targets;
  // Mounted writable and then remounted read-only. The entry in `mounts` stays valid, so TearDown
  // detaches it as usual.
  const fs::path mounted = MountTmpfs("ro", "size=1m");
  if (!mounted.empty()) {
    ::mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr);
    targets.push_back({"a read-only mount", mounted});
  }
  // Root is not held back by permission bits, so the locked folder is tried only under another
  // user.
  if (::geteuid() != 0) {
    fs::create_directories(root / "locked");
    fs::permissions(root / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    targets.push_back({"a folder of mode 0555", root / "locked"});
  }
  Open();
  for (FileOperationKind kind : {FileOperationKind::Copy, FileOperationKind::Move}) {
    for (const Target& t : targets) {
      boxes.clear();
      boxTypes.clear();
      FileOperationRequest request;
      // The default answer to Retry is Cancel, so the dialog stays open without a destination and
      // RunDialog() closes it.
      EXPECT_EQ(RunDialog(kind, {Picture(0)}, TypeAndOk(t.folder.string()), &request), ui::IDCANCEL)
          << t.what;
      ASSERT_EQ(boxes.size(), 1u) << t.what;
      // rfind() with position 0 can match only at the start, so this tests a prefix. The next
      // check asks for more text after it.
      EXPECT_EQ(boxes[0].rfind(WithPath(973, t.folder.string()), 0), 0u) << boxes[0];
      EXPECT_GT(boxes[0].size(), WithPath(973, t.folder.string()).size())
          << "the system's reason follows";
      EXPECT_EQ(boxTypes[0] & ui::MB_TYPEMASK, ui::MB_RETRYCANCEL);
      // The request must keep the operation it was given, for Copy and for Move, because a caller
      // acts on that field.
      EXPECT_EQ(request.operation, kind) << t.what << ": never turned into links";
      EXPECT_FALSE(request.targetFolder);
    }
  }
  // Retry after the folder became writable goes on.
  if (!mounted.empty()) {
    boxes.clear();
    // The folder becomes writable while the box is being answered, before Retry is returned, so
    // the second attempt meets a changed disk.
    answer = [&](const ui::MessageBoxRequest& r) {
      ::mount(nullptr, mounted.c_str(), nullptr, MS_REMOUNT, nullptr);
      return (r.type & ui::MB_TYPEMASK) == ui::MB_RETRYCANCEL ? ui::IDRETRY : ui::IDOK;
    };
    FileOperationRequest request;
    EXPECT_EQ(
        RunDialog(FileOperationKind::Copy, {Picture(0)}, TypeAndOk(mounted.string()), &request),
        ui::IDOK);
    // A single box means the retry succeeded and did not ask again.
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(request.operation, FileOperationKind::Copy);
    // Cleared because it refers to locals of this test, and because the last part relies on the
    // default answer Abort.
    answer = nullptr;
  }
  // A refusal that only the copy meets (injected): the engine asks, Abort copies nothing.
  const fs::path open = root / "open";
  fs::create_directories(open);
  // The folder itself can be written to, so the dialog accepts it and the fault appears only once
  // copying starts. TearDown removes the hook.
  platform::SetCopyFaultHook([](const std::string&) { return EACCES; });
  boxes.clear();
  boxTypes.clear();
  Select({"p_0.jpg", "p_1.jpg"});
  DialogAnswerer answerer(TypeAndOk(open.string()));
  ASSERT_TRUE(Run(EDIT_COPYTOFOLDER));
  ASSERT_FALSE(boxes.empty());
  // The folder already exists, so no question about creating it comes first and the engine's box
  // is at index 0.
  EXPECT_EQ(boxTypes[0] & ui::MB_TYPEMASK, ui::MB_ABORTRETRYIGNORE);
  EXPECT_NE(boxes[0].find(std::strerror(EACCES)), std::string::npos) << boxes[0];
  EXPECT_TRUE(Names(open).empty()) << "no copy and no link";
}

TEST_F(MoveCopyDialogTest, CancelMidWayThroughTwoHundredFilesLosesAndDuplicatesNothing) {
  const fs::path many = root / "Many";
  const fs::path target = root / "T";
  fs::create_directories(target);
  std::set<std::string> all;
  for (int i = 0; i < 200; ++i) {
    // Adding 1000 and dropping the first digit pads the number: 7 gives "1007", then "007" and
    // f007.jpg.
    const std::string name = "f" + std::to_string(1000 + i).substr(1) + ".jpg";
    // The size encodes the number, so f007.jpg has 2007 bytes, all the letter h. No two files have
    // the same size, and a shortened or swapped one can be recognised later.
    picora::test::WriteFile(many / name, std::string(std::size_t(2000 + i), char('a' + i % 26)));
    all.insert(name);
  }
  photos = many;
  browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
  ASSERT_TRUE(browser->LoadFrame());
  browser->resize(1000, 700);
  browser->ShowFirstTime();
  browser->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
  browser->BrowsePath(many.string());
  // The window is opened by hand and not through Open(), with a longer limit for 200 entries:
  // 30000 instead of 20000.
  ASSERT_TRUE(PumpUntil([&] { return Listed() == 200; }, 30000));
  for (const std::string& name : all) {
    DirEntryRefCountPtr item = hub->LookupItem((many / name).string());
    ASSERT_GT(item->GetAssetId(2), 0) << name;
    // The caption repeats the file's name, so each row can later be matched with the file it
    // belongs to.
    item->SetCaption("c " + name, 1);
  }
  bool pressed = false;
  // The factory is shared by the whole program and its replacement refers to the local `pressed`,
  // so the old one is kept here and put back once the move is over.
  auto saved = FileOperationProgressDlgFactory();
  FileOperationProgressDlgFactory() = [&pressed] {
    return std::unique_ptr<CFileOperationProgressDlg>(new CancelAfter(60, pressed));
  };
  SelectAll();
  DialogAnswerer answerer(TypeAndOk(target.string()));
  ASSERT_TRUE(Run(EDIT_MOVETOFOLDER));
  FileOperationProgressDlgFactory() = saved;
  EXPECT_TRUE(pressed);

  const std::set<std::string> moved = Names(target);
  const std::set<std::string> left = Names(many);
  // Cancel is pressed once 60 files are reported done, so at least those have arrived. More may
  // follow before the cancel is noticed, hence no exact number.
  EXPECT_GE(moved.size(), 60u);
  EXPECT_LT(moved.size(), 200u) << "the cancel stopped the move";
  std::set<std::string> together = moved;
  // insert() reports false for a name that is already in the set, which would be a file present in
  // both folders. The comparison after the loop then finds names missing from both.
  for (const std::string& name : left) EXPECT_TRUE(together.insert(name).second) << name;
  EXPECT_EQ(together, all) << "nothing missing, nothing in both places";
  for (const std::string& name : moved) {
    // The number is read back from the name: "007" gives 7 and so 2007 bytes. This shows that the
    // file in progress at the cancel was not left half written.
    EXPECT_EQ(picora::test::ReadFile(target / name).size(),
              std::size_t(2000 + std::stoi(name.substr(1, 3))));
    EXPECT_EQ(RowOf(target / name), "c " + name + " | ") << name;
  }
  // Files that were not moved must still have their rows under the old path, so the cancel left
  // catalog and disk in agreement on both sides.
  for (const std::string& name : left) EXPECT_EQ(RowOf(many / name), "c " + name + " | ") << name;
}

}  // namespace
