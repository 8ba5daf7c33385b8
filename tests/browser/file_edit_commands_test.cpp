// The browser's File and Edit commands through the real window over a real catalog and
// JPEGs made by ImageMagick: cut in one window and paste in another, copy and paste twice,
// the clipboard's formats, delete to the trash, copy and move to a folder through the
// dialog slot's plain forms, rotation, the selection commands, go to file, the refresh
// delay, and the enabling rules of the commands.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/browser_options.h"
#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "dialog_script.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/controls/progress_dialog.h"
#include "foundation/util/shell_helpers.h"
#include "frames/browser_dialogs.h"
#include "model/data_manager.h"
#include "model/drop_data.h"
#include "model/favorites_folder.h"
#include "panes/image_basket.h"
#include "panes/pane_bars.h"
#include "platform/desktop_bookmarks.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "trees/dialogs/add_to_favorites_dialog.h"
#include "trees/dialogs/filters_dialog.h"
#include "trees/dialogs/image_basket_delete_dialog.h"
#include "trees/dialogs/move_copy_dialog.h"
#include "ui/cmd_ui.h"
#include "ui/common_dialogs.h"
#include "ui/dialog.h"
#include "ui/message_box.h"
#include "ui/messages.h"
#include "ui/views/list_ctrl.h"
#include "window_host_double.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

void Convert(const std::string& args, const fs::path& out) {
  ASSERT_EQ(std::system(("convert " + args + " '" + out.string() + "'").c_str()), 0) << out;
}

// A window that counts its rebrowses.
class CountingBrowser : public CBrowser {
 public:
  using CBrowser::CBrowser;
  void Rebrowse() override {
    ++rebrowses;
    CBrowser::Rebrowse();
  }
  int rebrowses = 0;
};

class FileEditCommandsTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    RegisterBrowserDialogs();
    root = picora::test::MakeTempDir("file-edit");
    fs::create_directories(root / "A");
    fs::create_directories(root / "B");
    Convert("-size 64x48 xc:red xc:green xc:blue -quality 90", root / "A" / "p_%d.jpg");
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
  }
  void TearDown() override {
    ui::SetFolderPickerHook(nullptr);
    for (auto& window : windows) CloseWindow(window);
    if (QGuiApplication::clipboard()) QGuiApplication::clipboard()->clear();
    BrowserWindowFixture::TearDown();
  }
  CountingBrowser* Open(const fs::path& folder) {
    auto window = std::make_unique<CountingBrowser>(
        WindowParts{hub.get(), nullptr, &options, &colors, &host});
    EXPECT_TRUE(window->LoadFrame());
    window->resize(1000, 700);
    window->ShowFirstTime();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    window->BrowsePath(folder.string());
    CountingBrowser* shown = window.get();
    windows.push_back(std::move(window));
    EXPECT_TRUE(PumpUntil([&] { return Count(shown) == Entries(folder); }, 20000));
    return shown;
  }
  static int Entries(const fs::path& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) (void)entry, ++count;
    return count;
  }
  static int Count(CBrowser* window) { return window->GetFileListController()->GetItemCount(true); }
  static std::vector<std::string> Shown(CBrowser* window) {
    std::vector<std::string> names;
    CFileListController* list = window->GetFileListController();
    for (int i = 0; i < list->GetItemCount(true); ++i)
      if (auto item = list->GetItem(i)) names.push_back(fs::path(item->GetPath()).filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  static int IndexOf(CBrowser* window, const std::string& name) {
    CFileListController* list = window->GetFileListController();
    for (int i = 0; i < list->GetItemCount(true); ++i)
      if (auto item = list->GetItem(i); item && fs::path(item->GetPath()).filename() == name)
        return i;
    return -1;
  }
  // Only the named items selected (the first focused), the list focused, the summary
  // computed as the list's delayed selection change would.
  static void Select(CBrowser* window, const std::vector<std::string>& names) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    CFileListCtrl* list = window->GetFileListController()->GetList();
    list->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return list->hasFocus(); }));
    list->SetItemState(-1, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    for (std::size_t i = 0; i < names.size(); ++i) {
      const int index = IndexOf(window, names[i]);
      ASSERT_GE(index, 0) << names[i];
      const UINT state = i == 0 ? ui::LVIS_SELECTED | ui::LVIS_FOCUSED : ui::LVIS_SELECTED;
      list->SetItemState(index, state, state);
    }
    window->GetFileListController()->ComputeSelectionProperties();
  }
  static std::vector<std::string> Selected(CBrowser* window) {
    CDirRefTable items;
    window->GetFileListController()->GetSelection(items);
    std::vector<std::string> names;
    for (const auto& item : items) names.push_back(fs::path(item->GetPath()).filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Runs `id` as a menu or key would: asked its state first, not run when disabled.
  static bool Run(UINT id) { return ui::ExecuteCommand(QApplication::focusWidget(), id); }
  static bool Enabled(CBrowser* window, UINT id) {
    ui::CmdUI state(id);
    state.DoUpdate(QApplication::focusWidget() ? QApplication::focusWidget() : window);
    return state.IsEnabled();
  }
  // Answers every move/copy destination dialog that opens: the folder typed into its box,
  // then OK; a dialog that stays open (a refused destination) is cancelled.
  void AnswerFolderPicker(const fs::path& folder) {
    answerFolder_ = folder;
    if (answerTimer_) return;
    answerTimer_ = std::make_unique<QTimer>();
    QObject::connect(answerTimer_.get(), &QTimer::timeout, [this] {
      auto* dialog = dynamic_cast<CMoveCopyFilesToDlg*>(QApplication::activeModalWidget());
      if (!dialog || dialog->property("answered").toBool()) return;
      dialog->setProperty("answered", true);
      dialog->SetDlgItemText(CMoveCopyFilesToDlg::kDestinationId, answerFolder_.string());
      dialog->OnOK();
      if (dialog->isVisible()) dialog->OnCancel();
    });
    answerTimer_->start(10);
  }

  picora::test::WindowHostDouble host;
  app::COptions options{"Software\\PicoraTest\\FileEdit"};
  app::CPicoraColorManager colors;
  fs::path root;
  std::vector<std::unique_ptr<CountingBrowser>> windows;
  fs::path answerFolder_;
  std::unique_ptr<QTimer> answerTimer_;
};

// ---------------------------------------------------------------- the clipboard

TEST_F(FileEditCommandsTest, CutInOneWindowPasteInAnotherMovesTheFilesAndBothListsFollow) {
  CountingBrowser* a = Open(root / "A");
  CountingBrowser* b = Open(root / "B");
  Select(a, {"p_0.jpg", "p_2.jpg"});
  ASSERT_TRUE(Enabled(a, EDIT_CUT1));
  ASSERT_TRUE(Run(EDIT_CUT1));
  EXPECT_FALSE(a->GetCutText().empty()) << "a cut records its text";

  // Both the desktop's file managers' forms say "cut".
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(clip);
  const auto uris = dropformats::DecodeUriList(clip->data(dropformats::kUriList));
  EXPECT_EQ(uris, (std::vector<std::string>{(root / "A/p_0.jpg").string(),
                                            (root / "A/p_2.jpg").string()}));
  EXPECT_TRUE(clip->data(dropformats::kGnomeCopiedFiles).startsWith("cut\n"));
  EXPECT_EQ(clip->data(dropformats::kKdeCutSelection), "1");

  b->GetFileListController()->GetList()->setFocus();
  b->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(b));
  b->GetFileListController()->GetList()->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return b->GetFileListController()->GetList()->hasFocus(); }));
  ASSERT_TRUE(Enabled(b, EDIT_PASTE1));
  ASSERT_TRUE(Run(EDIT_PASTE1));
  EXPECT_TRUE(fs::exists(root / "B/p_0.jpg"));
  EXPECT_TRUE(fs::exists(root / "B/p_2.jpg"));
  EXPECT_FALSE(fs::exists(root / "A/p_0.jpg"));
  EXPECT_TRUE(PumpUntil([&] { return Shown(b).size() == 2; }, 10000)) << Shown(b).size();
  EXPECT_TRUE(PumpUntil([&] { return Shown(a) == std::vector<std::string>{"p_1.jpg"}; }, 10000))
      << Shown(a).size();
  // The catalog follows the files to their new folder.
  EXPECT_TRUE(hub->GetItem((root / "B/p_0.jpg").string()));
}

TEST_F(FileEditCommandsTest, CopyThenPasteTwiceMakesTwoCopiesNamedByTheItemModel) {
  CountingBrowser* a = Open(root / "A");
  Select(a, {"p_1.jpg"});
  ASSERT_TRUE(Run(EDIT_COPY1));
  EXPECT_TRUE(a->GetCutText().empty()) << "a copy records no cut";
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(clip);
  EXPECT_TRUE(clip->data(dropformats::kGnomeCopiedFiles).startsWith("copy\n"));
  EXPECT_EQ(clip->text().toStdString(), (root / "A/p_1.jpg").string());

  Select(a, {});
  ASSERT_TRUE(Run(EDIT_PASTE1));
  ASSERT_TRUE(Run(EDIT_PASTE1));
  int copies = 0;
  const std::string prefix = resources::LoadString(1245);
  for (const auto& entry : fs::directory_iterator(root / "A"))
    if (entry.path().filename().string().find("p_1.jpg") != std::string::npos &&
        entry.path().filename() != "p_1.jpg")
      ++copies;
  EXPECT_EQ(copies, 2);
  EXPECT_TRUE(fs::exists(root / "A" / (prefix + "p_1.jpg")));
  EXPECT_TRUE(PumpUntil([&] { return Count(a) == 5; }, 10000)) << Count(a);
}

TEST_F(FileEditCommandsTest, TheHtmlFormCarriesNamesWithMarkupAndCjkWhole) {
  const std::string odd = "a\"<&b 中文.jpg";
  Convert("-size 16x16 xc:red", root / "A" / odd);
  CountingBrowser* a = Open(root / "A");
  Select(a, {odd});
  ASSERT_TRUE(Run(EDIT_COPY1));
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(clip);
  const QByteArray html = clip->data("text/html");
  // The name cannot close the attribute or open a tag: only the markup's own quotes and
  // brackets are there.
  EXPECT_EQ(html.count('"'), 2) << html.constData();
  EXPECT_EQ(html.count('<'), 5) << html.constData();  // <html><body><img></body></html>
  const int from = html.indexOf("src=\"") + 5;
  const QByteArray uri = html.mid(from, html.indexOf('"', from) - from);
  EXPECT_EQ(QUrl(QString::fromUtf8(uri)).toLocalFile().toStdString(), (root / "A" / odd).string());
  EXPECT_EQ(dropformats::DecodeUriList(clip->data(dropformats::kUriList)),
            std::vector<std::string>{(root / "A" / odd).string()});
}

// ---------------------------------------------------------------- delete and rename

TEST_F(FileEditCommandsTest, DeleteSendsTheSelectionToTheTrash) {
  CountingBrowser* a = Open(root / "A");
  auto previous = ui::SetMessageBoxHook([](const ui::MessageBoxRequest&) { return ui::IDYES; });
  options.GetFileOperationOptions().Access()->useRecycleBin = 1;
  Select(a, {"p_2.jpg"});
  ASSERT_TRUE(Enabled(a, EDIT_DELETE));
  ASSERT_TRUE(Run(EDIT_DELETE));
  ui::SetMessageBoxHook(previous);
  const char* data = std::getenv("XDG_DATA_HOME");
  ASSERT_TRUE(data);
  EXPECT_FALSE(fs::exists(root / "A/p_2.jpg"));
  EXPECT_TRUE(fs::exists(fs::path(data) / "Trash/files/p_2.jpg"));
  EXPECT_TRUE(PumpUntil([&] { return Count(a) == 2; }, 10000));
}

// Three pictures deleted together, one of them on a read-only file system: the other two go,
// the one left behind is named with the system's reason, and the delete is not called done.
TEST_F(FileEditCommandsTest, ADeleteThatLeavesAnItemBehindNamesItWithTheReason) {
  const fs::path locked = root / "locked";
  fs::create_directories(locked);
  // A read-only mount where one can be made (root writes into folders of any mode), else a
  // folder of mode 0555.
  const bool mounted = ::mount("tmpfs", locked.c_str(), "tmpfs", 0, "size=1m") == 0;
  if (!mounted && ::geteuid() == 0)
    GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  struct Unlock {
    fs::path at;
    bool mounted;
    ~Unlock() {
      if (mounted) ::umount2(at.c_str(), MNT_DETACH);
      std::error_code ec;
      fs::permissions(at, fs::perms::owner_all, ec);
    }
  } unlock{locked, mounted};
  const auto setReadOnly = [&](bool on) {
    if (mounted)
      return ::mount(nullptr, locked.c_str(), nullptr, MS_REMOUNT | (on ? MS_RDONLY : 0),
                     nullptr) == 0;
    std::error_code ec;
    fs::permissions(locked,
                    on ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all, ec);
    return !ec;
  };
  const std::string reason = std::strerror(mounted ? EROFS : EACCES);
  Convert("-size 16x16 xc:green", locked / "kept.jpg");
  CountingBrowser* a = Open(root / "A");
  a->BrowseFolders(CDirRefTable{hub->GetItem((root / "A").string()), hub->GetItem(locked.string())},
                   0);
  ASSERT_TRUE(PumpUntil([&] { return Count(a) == 4; }, 20000));
  const struct {
    const char* name;
    int recycle;
    std::vector<std::string> selected, left;
  } rounds[] = {{"to the trash", 1, {"p_0.jpg", "kept.jpg", "p_1.jpg"}, {"kept.jpg", "p_2.jpg"}},
                {"for good", 0, {"kept.jpg", "p_2.jpg"}, {"kept.jpg"}}};
  for (const auto& round : rounds) {
    SCOPED_TRACE(round.name);
    {
      auto files = options.GetFileOperationOptions();
      files.Access()->useRecycleBin = round.recycle;
      files.Access()->confirmDelete = 0;
      files.Access()->confirmReadOnly = 0;
    }
    ASSERT_TRUE(setReadOnly(false));
    Select(a, round.selected);
    ASSERT_TRUE(Enabled(a, EDIT_DELETE));
    // The folder turns read-only after the listing (a share remounted, a mode changed).
    ASSERT_TRUE(setReadOnly(true));
    boxes.clear();
    ASSERT_TRUE(Run(EDIT_DELETE));
    ASSERT_EQ(boxes.size(), 1u);
    // A delete for good gives the system's own error; the trash gives its reason, which
    // may be that it keeps nothing from such a file system.
    const std::string named = resources::LoadString(1491) + "\n\n\"kept.jpg\": ";
    if (round.recycle) {
      EXPECT_EQ(boxes[0].compare(0, named.size(), named), 0) << boxes[0];
      EXPECT_GT(boxes[0].size(), named.size()) << "the reason is told";
    } else {
      EXPECT_EQ(boxes[0], named + reason);
    }
    EXPECT_TRUE(fs::exists(locked / "kept.jpg"));
    EXPECT_TRUE(PumpUntil([&] { return Shown(a) == round.left; }, 10000));
  }
  EXPECT_FALSE(fs::exists(root / "A/p_0.jpg"));
  EXPECT_FALSE(fs::exists(root / "A/p_1.jpg"));
  EXPECT_FALSE(fs::exists(root / "A/p_2.jpg"));
}

TEST_F(FileEditCommandsTest, RenameStartsEditingOneItemAndRefusesAnInvalidName) {
  CountingBrowser* a = Open(root / "A");
  Select(a, {"p_0.jpg"});
  ASSERT_TRUE(Run(EDIT_RENAME));
  EXPECT_TRUE(a->GetFileListController()->IsEditingLabel());
  // A name with a separator is no name: the file keeps its own.
  const int index = IndexOf(a, "p_0.jpg");
  EXPECT_NE(a->GetFileListController()->RenameItem(index, "x/y.jpg"), 0);
  EXPECT_TRUE(fs::exists(root / "A/p_0.jpg"));
}

// ---------------------------------------------------------------- copy and move to a folder

TEST_F(FileEditCommandsTest, CopyAndMoveToAFolderGoThroughTheDestinationDialog) {
  CountingBrowser* a = Open(root / "A");
  AnswerFolderPicker(root / "B");
  Select(a, {"p_0.jpg"});
  ASSERT_TRUE(Run(EDIT_COPYTOFOLDER));
  EXPECT_TRUE(fs::exists(root / "B/p_0.jpg"));
  EXPECT_TRUE(fs::exists(root / "A/p_0.jpg"));

  Select(a, {"p_1.jpg"});
  ASSERT_TRUE(Run(EDIT_MOVETOFOLDER));
  EXPECT_TRUE(fs::exists(root / "B/p_1.jpg"));
  EXPECT_FALSE(fs::exists(root / "A/p_1.jpg"));
  EXPECT_TRUE(PumpUntil([&] { return IndexOf(a, "p_1.jpg") < 0; }, 10000));
  EXPECT_TRUE(boxes.empty());

  // A move onto the items' own folder changes nothing and says nothing.
  AnswerFolderPicker(root / "A");
  Select(a, {"p_2.jpg"});
  ASSERT_TRUE(Run(EDIT_MOVETOFOLDER));
  EXPECT_TRUE(fs::exists(root / "A/p_2.jpg"));
  QTest::qWait(50);
  EXPECT_GE(IndexOf(a, "p_2.jpg"), 0);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(FileEditCommandsTest, CopyToAReadOnlyFolderShowsTheTargetInMessage973) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  CountingBrowser* a = Open(root / "A");
  fs::permissions(root / "B", fs::perms::owner_read | fs::perms::owner_exec);
  AnswerFolderPicker(root / "B");
  auto previous = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
    boxes.push_back(r.text);
    return r.type == ui::MB_OK ? ui::IDOK : ui::IDCANCEL;
  });
  Select(a, {"p_0.jpg"});
  ASSERT_TRUE(Run(EDIT_COPYTOFOLDER));
  ui::SetMessageBoxHook(previous);
  fs::permissions(root / "B", fs::perms::owner_all);
  EXPECT_FALSE(fs::exists(root / "B/p_0.jpg"));
  std::string expected = resources::LoadString(973);
  expected.replace(expected.find("%s"), 2, (root / "B").string());
  // The dialog refuses the folder before anything is copied: the reason follows the text.
  EXPECT_NE(std::find_if(boxes.begin(), boxes.end(),
                         [&](const std::string& box) { return box.rfind(expected, 0) == 0; }),
            boxes.end())
      << (boxes.empty() ? std::string("no box") : boxes.back());
}

// ---------------------------------------------------------------- the image basket's delete

TEST_F(FileEditCommandsTest, BasketDeleteAsksWhatDeleteMeansAndRemembersTheAnswer) {
  CountingBrowser* a = Open(root / "A");
  CImageBasketBar* bar = a->GetImageBasketBar();
  a->ShowPane(bar, true, false, true);
  ASSERT_TRUE(PumpUntil([&] { return bar->GetBasket() != nullptr; }));
  CImageBasket* basket = bar->GetBasket();
  auto item = [&](const std::string& name) {
    return a->GetFileListController()->GetItem(IndexOf(a, name));
  };
  auto previous = ui::SetMessageBoxHook([](const ui::MessageBoxRequest&) { return ui::IDYES; });
  auto focusBasket = [&] {
    a->activateWindow();
    if (!QTest::qWaitForWindowActive(a)) return false;
    bar->setFocusPolicy(Qt::StrongFocus);
    bar->setFocus();
    return PumpUntil([&] { return a->GetFocusedPane() == kPaneImageBasket; });
  };
  // Unticked: the items leave the basket, their files stay.
  basket->AddItems(CDirRefTable{item("p_0.jpg")});
  ASSERT_TRUE(focusBasket());
  picora::test::DialogScript script;
  script.Then([](QWidget* widget) {
    auto* dialog = dynamic_cast<CImageBasketDeleteDialog*>(widget);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->IsDlgButtonChecked(CImageBasketDeleteDialog::kRemoveFromBasketId))
        << "the stored answer starts with the basket only";
    dialog->accept();
  });
  ASSERT_TRUE(ui::ExecuteCommand(QApplication::focusWidget(), EDIT_DELETE));
  EXPECT_TRUE(basket->GetItems().empty());
  EXPECT_TRUE(fs::exists(root / "A/p_0.jpg"));

  // Ticked: the files go too, and the answer is kept for the next time.
  basket->AddItems(CDirRefTable{item("p_1.jpg")});
  ASSERT_TRUE(focusBasket());
  picora::test::DialogScript again;  // the new dialog may stand where the last one stood
  again.Then([](QWidget* widget) {
    auto* dialog = dynamic_cast<CImageBasketDeleteDialog*>(widget);
    ASSERT_TRUE(dialog);
    dialog->GetDlgItem<QAbstractButton>(CImageBasketDeleteDialog::kDeletePermanentlyId)->click();
    dialog->accept();
  });
  ASSERT_TRUE(ui::ExecuteCommand(QApplication::focusWidget(), EDIT_DELETE));
  ui::SetMessageBoxHook(previous);
  EXPECT_TRUE(basket->GetItems().empty());
  EXPECT_FALSE(fs::exists(root / "A/p_1.jpg"));
  EXPECT_EQ(options.GetBrowserOptions().Access()->imageBasketDeleteFromFileSystem, 1);
}

// ---------------------------------------------------------------- rotation

TEST_F(FileEditCommandsTest, RotateTurnsTheJpegAndAReadOnlyFileIsRefusedWith597) {
  // Left half red, right half blue: a clockwise turn puts red on top.
  Convert("-size 64x48 xc:red -fill blue -draw 'rectangle 32,0 63,47' -quality 95",
          root / "B" / "turn.jpg");
  Convert("-size 64x48 xc:red -quality 95", root / "B" / "locked.jpg");
  ::chmod((root / "B/locked.jpg").c_str(), 0444);
  CountingBrowser* b = Open(root / "B");
  Select(b, {"turn.jpg"});
  ASSERT_TRUE(PumpUntil([&] { return Enabled(b, ROTATECW); }, 10000));
  ASSERT_TRUE(Run(ROTATECW));
  QImage turned((root / "B/turn.jpg").c_str());
  ASSERT_EQ(turned.size(), QSize(48, 64));
  const QColor top = turned.pixelColor(24, 8), bottom = turned.pixelColor(24, 56);
  EXPECT_GT(top.red(), 200);
  EXPECT_LT(top.blue(), 60);
  EXPECT_GT(bottom.blue(), 200);
  EXPECT_LT(bottom.red(), 60);

  const std::string before = picora::test::ReadFile(root / "B/locked.jpg");
  Select(b, {"locked.jpg"});
  b->GetFileListController()->ComputeSelectionProperties();
  boxes.clear();
  ui::ExecuteCommand(b, ROTATECW);  // the handler itself refuses, whatever the state says
  EXPECT_EQ(boxes, std::vector<std::string>{resources::LoadString(597)});
  EXPECT_EQ(picora::test::ReadFile(root / "B/locked.jpg"), before);
  ::chmod((root / "B/locked.jpg").c_str(), 0644);
}

// ---------------------------------------------------------------- selection

TEST_F(FileEditCommandsTest, SelectionCommandsOverAMixedFolder) {
  fs::create_directories(root / "A" / "sub");
  std::ofstream(root / "A" / "notes.txt") << "text";
  CountingBrowser* a = Open(root / "A");
  auto item = [&](const std::string& name) {
    return a->GetFileListController()->GetItem(IndexOf(a, name));
  };
  item("p_0.jpg")->SetRating(3, 1);
  item("p_1.jpg")->SetRating(5, 1);
  Select(a, {"p_0.jpg"});
  const std::vector<std::string> all{"notes.txt", "p_0.jpg", "p_1.jpg", "p_2.jpg", "sub"};
  struct Case {
    UINT id;
    std::vector<std::string> from, expected;
  } cases[] = {
      {EDIT_SELECTALL, {}, all},
      {EDIT_SELECTALLFILES, {"sub"}, {"notes.txt", "p_0.jpg", "p_1.jpg", "p_2.jpg"}},
      {EDIT_SELECTALLIMAGES, {"notes.txt"}, {"p_0.jpg", "p_1.jpg", "p_2.jpg"}},
      {EDIT_SELECTNONE, {"p_0.jpg", "sub"}, {}},
      {EDIT_INVERT_SELECTION, {"p_0.jpg", "sub"}, {"notes.txt", "p_1.jpg", "p_2.jpg"}},
      {EDIT_SELECT_RATING_ONE + 2, {}, {"p_0.jpg"}},
      {EDIT_SELECT_RATING_FIVE, {}, {"p_1.jpg"}},
      {EDIT_SELECT_RATING_ONE, {}, {}},
  };
  for (const Case& c : cases) {
    Select(a, c.from);
    ASSERT_TRUE(Run(c.id)) << c.id;
    EXPECT_EQ(Selected(a), c.expected) << c.id;
  }
  // No rating: the items that carry none, the image without one among them.
  Select(a, {});
  ASSERT_TRUE(Run(EDIT_SELECT_RATING_ZERO));
  const std::vector<std::string> unrated = Selected(a);
  EXPECT_NE(std::find(unrated.begin(), unrated.end(), "p_2.jpg"), unrated.end());
  EXPECT_EQ(std::find(unrated.begin(), unrated.end(), "p_0.jpg"), unrated.end());
}

// ---------------------------------------------------------------- navigation

TEST_F(FileEditCommandsTest, GoToFileLandsInTheFolderWithTheItemSelected) {
  Convert("-size 16x16 xc:green", root / "B" / "far.jpg");
  CountingBrowser* a = Open(root / "A");
  // A scope of two folders, as a search or a multi-folder browse gives.
  CDirRefTable both{hub->GetItem((root / "A").string()), hub->GetItem((root / "B").string())};
  a->BrowseFolders(both, 0);
  ASSERT_TRUE(PumpUntil([&] { return Count(a) == 4; }, 20000));
  Select(a, {"far.jpg"});
  ASSERT_TRUE(Enabled(a, FILE_GOTOFILE));
  ASSERT_TRUE(Run(FILE_GOTOFILE));
  ASSERT_TRUE(PumpUntil([&] { return Count(a) == 1; }, 20000));
  EXPECT_TRUE(PumpUntil([&] { return Selected(a) == std::vector<std::string>{"far.jpg"}; }));
  // With one folder in the scope a plain file has nowhere else to go.
  Select(a, {"far.jpg"});
  EXPECT_FALSE(Enabled(a, FILE_GOTOFILE));
}

TEST_F(FileEditCommandsTest, RefreshTwiceWithinTheDelayBrowsesOnceAndTheDelayCatchesUp) {
  CountingBrowser* a = Open(root / "A");
  Select(a, {});
  a->rebrowses = 0;
  ASSERT_TRUE(Run(VIEW_REFRESH));
  ASSERT_TRUE(Run(VIEW_REFRESH));
  EXPECT_EQ(a->rebrowses, 1) << "the second refresh inside the delay does not browse now";
  // A file that came meanwhile is not lost: the delay's end browses once more.
  Convert("-size 16x16 xc:white", root / "A" / "late.jpg");
  EXPECT_TRUE(PumpUntil([&] { return a->rebrowses == 2; }, 60000));
  EXPECT_TRUE(PumpUntil([&] { return IndexOf(a, "late.jpg") >= 0; }, 10000));
  QTest::qWait(700);
  EXPECT_EQ(a->rebrowses, 2) << "one catch-up, not a chain";
}

// Add to Favourites is offered for every file-system item: each gets its shortcut in
// Favorites, named in the dialog, and a folder also becomes a desktop bookmark, once.
TEST_F(FileEditCommandsTest, AddToFavouritesMakesAShortcutOfAFileOrFolderAndBookmarksFolders) {
  fs::create_directories(root / "A" / "sub dir");
  CountingBrowser* a = Open(root / "A");
  std::string favourites;
  ASSERT_TRUE(GetFavoritesFolderPath(favourites));
  const auto add = [&](const std::string& item, const std::string& name) {
    Select(a, {item});
    ASSERT_TRUE(Enabled(a, FILE_ADDTOFAVOURITES)) << item;
    picora::test::DialogScript script;
    script.Then([name](QWidget* modal) {
      auto* dialog = dynamic_cast<CAddToFavoritesDlg*>(modal);
      ASSERT_TRUE(dialog);
      dialog->SetDlgItemText(CAddToFavoritesDlg::kNameId, name);
      dynamic_cast<QAbstractButton*>(dialog->GetDlgItem(ui::IDOK))->click();
    });
    ASSERT_TRUE(Run(FILE_ADDTOFAVOURITES));
    EXPECT_EQ(script.Left(), 0u);
    // The command browses the scope again.
    ASSERT_TRUE(PumpUntil([&] { return Count(a) == 4 && IndexOf(a, item) >= 0; }, 10000));
  };
  const struct {
    const char* item;
    const char* name;
  } rows[] = {{"p_0.jpg", "Red picture"}, {"sub dir", "Sub folder"}, {"sub dir", "Sub again"}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    add(row.item, row.name);
    std::string target;
    ASSERT_GE(foundation::ResolveShortcut(nullptr, favourites + "/" + row.name + ".lnk", &target, 0,
                                          true, false),
              0);
    EXPECT_EQ(target, (root / "A" / row.item).string());
  }
  const auto marks = platform::ReadFolderBookmarks();
  EXPECT_EQ(std::count(marks.begin(), marks.end(), (root / "A" / "sub dir").string()), 1);
  EXPECT_EQ(std::count(marks.begin(), marks.end(), (root / "A" / "p_0.jpg").string()), 0)
      << "a file is no folder bookmark";
  EXPECT_NE(picora::test::ReadFile(platform::DesktopBookmarksPath()).find("sub%20dir"),
            std::string::npos);
}

TEST_F(FileEditCommandsTest, NewWindowAsksTheApplicationForABrowserOfTheBrowsedFolder) {
  CountingBrowser* a = Open(root / "A");
  Select(a, {"p_0.jpg"});
  ASSERT_TRUE(Run(FILE_NEW_WINDOW));
  EXPECT_EQ(host.newWindows, std::vector<std::string>{(root / "A").string()});
}

// Copy Image of an archive member: the progress window (titled 1479, saying 979) is made
// before the member is extracted and its Cancel stops the extraction without a word; without
// Cancel the picture reaches the clipboard.
TEST_F(FileEditCommandsTest, CopyImageOfAnArchiveMemberShowsProgressAndCanBeCancelled) {
  fs::create_directories(root / "Z");
  Convert("-size 400x300 plasma:fractal", root / "member.png");
  ASSERT_EQ(std::system(("cd '" + root.string() + "' && zip -q Z/pack.zip member.png").c_str()), 0);
  CountingBrowser* a = Open(root / "Z");
  a->BrowsePath((root / "Z" / "pack.zip").string());
  ASSERT_TRUE(PumpUntil([&] { return Shown(a) == std::vector<std::string>{"member.png"}; }, 20000));
  Select(a, {"member.png"});
  ASSERT_TRUE(Enabled(a, EDIT_COPYIMAGES));
  // The cataloguing of the archive's member extracts it once; the copy of each round extracts
  // it afresh.
  const DirEntryRefCountPtr member = a->GetFileListController()->GetItem(0);
  ASSERT_TRUE(PumpUntil([&] { return member && member->IsCatalogued(); }, 20000));
  const auto forgetExtracted = [] {
    const char* temporary = std::getenv("TMPDIR");
    ASSERT_TRUE(temporary);
    std::vector<fs::path> copies;
    for (const auto& entry : fs::recursive_directory_iterator(temporary))
      if (entry.path().filename() == "member.png") copies.push_back(entry.path());
    for (const fs::path& copy : copies) fs::remove(copy);
  };
  const auto extracted = [] {
    int copies = 0;
    for (const auto& entry : fs::recursive_directory_iterator(std::getenv("TMPDIR")))
      copies += entry.path().filename() == "member.png" ? 1 : 0;
    return copies;
  };

  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancelled" : "copied");
    forgetExtracted();
    QGuiApplication::clipboard()->clear();
    boxes.clear();
    std::string title, text;
    QTimer watch;
    watch.setInterval(0);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* dialog = dynamic_cast<ui::Dialog*>(window);
        if (!dialog || window->windowTitle().toStdString() != resources::LoadString(1479)) continue;
        title = window->windowTitle().toStdString();
        text = dialog->GetDlgItemText(foundation::kProgressTextId);
        if (cancel) qobject_cast<QAbstractButton*>(dialog->GetDlgItem(ui::IDCANCEL))->click();
        watch.stop();
      }
    });
    watch.start();
    ASSERT_TRUE(Run(EDIT_COPYIMAGES));
    watch.stop();
    EXPECT_EQ(title, resources::LoadString(1479)) << "the progress window was made";
    EXPECT_EQ(text, resources::LoadString(979));
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    if (cancel) {
      EXPECT_TRUE(boxes.empty()) << "a cancelled copy says nothing";
      EXPECT_FALSE(clip && clip->hasImage());
      EXPECT_EQ(extracted(), 0) << "no part of the member is left";
    } else {
      EXPECT_TRUE(boxes.empty());
      ASSERT_TRUE(clip && clip->hasImage());
      EXPECT_EQ(qvariant_cast<QImage>(clip->imageData()).size(), QSize(400, 300));
    }
  }
}

// ---------------------------------------------------------------- enabling

TEST_F(FileEditCommandsTest, EnablingFollowsTheFocusedPartAndTheClipboard) {
  CountingBrowser* a = Open(root / "A");
  Select(a, {"p_0.jpg"});
  QGuiApplication::clipboard()->clear();
  // The paste of the list's menu stays offered with nothing to paste.
  EXPECT_TRUE(Enabled(a, EDIT_PASTE2));
  EXPECT_FALSE(Enabled(a, EDIT_PASTE1));
  EXPECT_TRUE(Enabled(a, EDIT_COPYTOFOLDER));
  EXPECT_TRUE(Enabled(a, EDIT_COPYIMAGES));
  // The caption dialog is there: its command is offered for the selected item.
  EXPECT_TRUE(Enabled(a, EDIT_DESCRIBE));

  // With nothing selected in the list, copy to folder is not offered there...
  Select(a, {});
  EXPECT_FALSE(Enabled(a, EDIT_COPYTOFOLDER));
  EXPECT_FALSE(Enabled(a, EDIT_CUT1));
  // ...but with another part focused it is, whatever that part holds.
  a->ShowPane(a->GetSearchBar(), true, false, true);
  a->GetSearchBar()->setFocusPolicy(Qt::StrongFocus);
  a->GetSearchBar()->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return a->GetFocusedPane() == kPaneSearch; }));
  EXPECT_TRUE(Enabled(a, EDIT_COPYTOFOLDER));
  // Per-pane commands do nothing there.
  ASSERT_TRUE(Run(EDIT_COPY1) || true);
  EXPECT_FALSE(Enabled(a, EDIT_COPY1));
}

}  // namespace

namespace {

// Alt+C, the key the Edit menu shows for Copy to Folder, opens its dialog although the menu bar
// has a menu with the letter C ("建立(&C)"); Alt with a letter no key names still opens a menu.
TEST_F(FileEditCommandsTest, AltCOpensCopyToFolderOverTheMenuBarsLetter) {
  CountingBrowser* window = Open(root / "A");
  Select(window, {"p_0.jpg"});
  std::string opened;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      opened = dialog->metaObject()->className();
      if (dynamic_cast<CMoveCopyFilesToDlg*>(dialog)) opened = "CMoveCopyFilesToDlg";
      dialog->reject();
    }
  });
  watch.start(20);
  QTest::keyClick(window->GetFileListController()->GetList(), Qt::Key_C, Qt::AltModifier);
  EXPECT_TRUE(PumpUntil([&] { return !opened.empty(); }, 10000));
  EXPECT_EQ(opened, "CMoveCopyFilesToDlg");
}

}  // namespace
