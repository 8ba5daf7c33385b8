// Files dropped on the real browser window's list and pasted from the clipboard: JPEGs made
// by ImageMagick in another folder, dropped as a file manager drops them (text/uri-list)
// onto a folder item or the list's empty space, with keys or the right button's menu; and
// pastes of file managers' cut and copy clips and of the program's own clip. A child run on
// a private X server pastes clips written by xclip and lets xclip read the program's clip.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "filelist/clipboard_paste.h"
#include "filelist/drop_source.h"
#include "filelist/drop_target_handler.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/util/shell_helpers.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "model/dir_entries_data_object.h"
#include "model/drop_data.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/drag_drop.h"
#include "ui/menu.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

constexpr const char* kChildVariable = "PICORA_DRAG_DROP_X11_CHILD";

void MakeJpegs(const fs::path& folder, const std::vector<std::string>& names) {
  fs::create_directories(folder);
  for (const std::string& name : names)
    ASSERT_EQ(std::system(
                  ("convert -size 64x48 xc:'#3070b0' '" + (folder / name).string() + "'").c_str()),
              0);
}

std::unique_ptr<QMimeData> FilesClip(const std::vector<fs::path>& files, const char* mark) {
  std::vector<std::string> paths;
  for (const fs::path& f : files) paths.push_back(f.string());
  auto data = std::make_unique<QMimeData>();
  data->setData(dropformats::kUriList, dropformats::EncodeUriList(paths));
  if (mark)
    data->setData(dropformats::kGnomeCopiedFiles,
                  dropformats::EncodeGnomeCopiedFiles(paths, std::string(mark) == "cut"));
  return data;
}

// A window that only records how a paste of its clip ended.
class PasteOwner : public IBrowser {
 public:
  DataManager* GetDataManager() override { return nullptr; }
  app::COptions* GetOptions() override { return nullptr; }
  ui::FrameWnd* GetFrameWnd() override { return nullptr; }
  void HandlePaste(bool succeeded, bool copied) override { calls.push_back({succeeded, copied}); }
  std::vector<std::pair<bool, bool>> calls;
};

class DragDropWindow : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    root = picora::test::MakeTempDir("drag-drop-window");
    album = root / "Album";
    elsewhere = root / "Elsewhere";
    fs::create_directories(album / "Inbox");
    MakeJpegs(album, {"kept.jpg"});
    MakeJpegs(elsewhere, {"one.jpg", "two.jpg"});
  }
  void TearDown() override {
    if (browser) CloseWindow(browser);
    ui::SetPopupMenuHook(previousMenu_);
    if (QGuiApplication::clipboard()) QGuiApplication::clipboard()->clear();
    BrowserWindowFixture::TearDown();
  }
  void Open(const fs::path& folder, int listed) {
    {
      auto list = options.GetFileListOptions();
      list.Access()->listStyle = 1;  // details: one row per item
    }
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1024, 700);
    browser->ShowFirstTime();
    browser->BrowsePath(folder.string());
    ASSERT_TRUE(PumpUntil([&] { return Controller()->GetItemCount(true) == listed; }, 15000))
        << Controller()->GetItemCount(true);
  }
  CFileListController* Controller() { return browser->GetFileListController(); }
  QWidget* Viewport() { return Controller()->GetListCtrl()->viewport(); }
  int IndexOf(const std::string& name) {
    for (int i = 0; i < Controller()->GetItemCount(true); ++i)
      if (Controller()->GetItem(i)->GetName() == name) return i;
    return -1;
  }
  QPoint CentreOf(int index) {
    const RECT r = Controller()->GetListCtrl()->GetItemRect(index, ui::LVIR_LABEL);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // A point below the last row: the list's empty space.
  QPoint EmptySpace() { return QPoint(Viewport()->width() / 2, Viewport()->height() - 40); }
  // Enter, move and drop at a point as Qt delivers a drag from another program.
  bool Drop(QMimeData* data, QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys,
            Qt::DropAction* performed = nullptr) {
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, offered, data, buttons, keys);
    QApplication::sendEvent(Viewport(), &enter);
    if (!enter.isAccepted()) return false;
    QDragMoveEvent move(at, offered, data, buttons, keys);
    QApplication::sendEvent(Viewport(), &move);
    QDropEvent drop(at, offered, data, buttons, keys);
    QApplication::sendEvent(Viewport(), &drop);
    if (performed) *performed = drop.dropAction();
    return drop.isAccepted();
  }
  void ChooseFromMenus(std::function<UINT(QMenu*)> choose) {
    previousMenu_ = ui::SetPopupMenuHook(std::move(choose));
  }

  app::COptions options{"Software\\PicoraTest\\DragDropWindow"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path root, album, elsewhere;

 private:
  ui::PopupMenuHook previousMenu_;
};

TEST_F(DragDropWindow, TwoJpegsDroppedOnAFolderItemAreCopiedWithCtrlAndMovedWithShift) {
  fs::create_directories(album / "Moved");
  Open(album, 3);
  const int inbox = IndexOf("Inbox");
  ASSERT_GE(inbox, 0);
  auto clip = FilesClip({elsewhere / "one.jpg", elsewhere / "two.jpg"}, nullptr);
  Qt::DropAction performed = Qt::IgnoreAction;
  ASSERT_TRUE(Drop(clip.get(), CentreOf(inbox), Qt::LeftButton, Qt::ControlModifier, &performed));
  EXPECT_EQ(performed, Qt::CopyAction);
  for (const char* name : {"one.jpg", "two.jpg"}) {
    EXPECT_TRUE(fs::exists(album / "Inbox" / name)) << name;
    EXPECT_TRUE(fs::exists(elsewhere / name)) << name;
  }
  EXPECT_TRUE(boxes.empty());

  ASSERT_TRUE(
      Drop(clip.get(), CentreOf(IndexOf("Moved")), Qt::LeftButton, Qt::ShiftModifier, &performed));
  EXPECT_EQ(performed, Qt::MoveAction);
  for (const char* name : {"one.jpg", "two.jpg"}) {
    EXPECT_TRUE(fs::exists(album / "Moved" / name)) << name;
    EXPECT_FALSE(fs::exists(elsewhere / name)) << name;
  }
  // The list shows the folder, whose own items did not change.
  EXPECT_EQ(Controller()->GetItemCount(true), 3);
}

TEST_F(DragDropWindow, AnItemDraggedOutOfTheListOntoItsFolderItemMovesThereAndLeavesTheList) {
  Open(album, 2);
  const int kept = IndexOf("kept.jpg");
  ASSERT_GE(kept, 0);
  DWORD allowed = 0;
  bool withImage = false;
  std::vector<std::string> dragged;
  const CDropSource::DragHook previous = CDropSource::SetDragHook(
      [&](QWidget*, DirEntriesDataObject* data, DWORD effects, const QPixmap& image) -> DWORD {
        allowed = effects;
        withImage = !image.isNull();
        dragged = dropformats::DecodeUriList(data->data(dropformats::kUriList));
        Qt::DropAction performed = Qt::IgnoreAction;
        Drop(data, CentreOf(IndexOf("Inbox")), Qt::LeftButton, Qt::ShiftModifier, &performed);
        return ui::ToDropEffect(performed);
      });
  // Pressed on the item and moved with the button down: the list starts the drag.
  const QPoint from = CentreOf(kept);
  QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(Viewport(), from + QPoint(40, 0));
  QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 0));
  CDropSource::SetDragHook(previous);
  EXPECT_EQ(allowed, 7u);
  EXPECT_TRUE(withImage);
  EXPECT_EQ(dragged, std::vector<std::string>{(album / "kept.jpg").string()});
  EXPECT_TRUE(fs::exists(album / "Inbox" / "kept.jpg"));
  EXPECT_FALSE(fs::exists(album / "kept.jpg"));
  EXPECT_TRUE(PumpUntil([&] { return IndexOf("kept.jpg") < 0; }, 10000));
}

TEST_F(DragDropWindow, FilesDroppedOnTheEmptySpaceGoIntoTheShownFolderAndIntoTheList) {
  Open(album, 2);
  auto clip = FilesClip({elsewhere / "one.jpg", elsewhere / "two.jpg"}, nullptr);
  ASSERT_TRUE(Drop(clip.get(), EmptySpace(), Qt::LeftButton, Qt::ControlModifier));
  EXPECT_TRUE(fs::exists(album / "one.jpg"));
  EXPECT_TRUE(fs::exists(album / "two.jpg"));
  ASSERT_TRUE(PumpUntil([&] { return IndexOf("one.jpg") >= 0 && IndexOf("two.jpg") >= 0; }, 10000));
  // The window catalogues what came in.
  const DirEntryRefCountPtr one = Controller()->GetItem(IndexOf("one.jpg"));
  EXPECT_TRUE(PumpUntil([&] { return one->IsCatalogued(); }, 15000));
  // Dropped again on the folder they now lie in, nothing is accepted.
  auto again = FilesClip({album / "one.jpg"}, nullptr);
  EXPECT_FALSE(Drop(again.get(), EmptySpace(), Qt::LeftButton, Qt::NoModifier));
}

TEST_F(DragDropWindow, ARightButtonDropOffersTheAllowedEffectsAndLinkMakesALinkThatResolves) {
  Open(album, 2);
  std::vector<UINT> offered;
  UINT defaultItem = 0;
  ChooseFromMenus([&](QMenu* menu) {
    for (QAction* action : menu->actions())
      if (UINT id = ui::CommandOf(action)) offered.push_back(id);
    defaultItem = ui::GetMenuDefaultItem(menu);
    return DRAGDROP_LINK;
  });
  auto clip = FilesClip({elsewhere / "one.jpg"}, nullptr);
  Qt::DropAction performed = Qt::IgnoreAction;
  EXPECT_TRUE(
      Drop(clip.get(), CentreOf(IndexOf("Inbox")), Qt::RightButton, Qt::NoModifier, &performed));
  EXPECT_EQ(performed, Qt::LinkAction) << boxes.size();
  EXPECT_EQ(offered,
            (std::vector<UINT>{DRAGDROP_MOVE, DRAGDROP_COPY, DRAGDROP_LINK, DRAGDROP_CANCEL}));
  EXPECT_EQ(defaultItem, DRAGDROP_MOVE);  // one file system: a move by default
  EXPECT_TRUE(fs::exists(elsewhere / "one.jpg"));
  std::vector<fs::path> made;
  for (const auto& entry : fs::directory_iterator(album / "Inbox")) made.push_back(entry.path());
  ASSERT_EQ(made.size(), 1u);
  std::string target;
  ASSERT_TRUE(foundation::SUCCEEDED(foundation::ResolveShortcut(
      nullptr, made[0].string(), &target, foundation::SLR_NO_UI, true, false)));
  EXPECT_EQ(fs::path(target), elsewhere / "one.jpg");

  // Cancel does nothing.
  ChooseFromMenus([](QMenu*) { return DRAGDROP_CANCEL; });
  auto second = FilesClip({elsewhere / "two.jpg"}, nullptr);
  EXPECT_FALSE(Drop(second.get(), CentreOf(IndexOf("Inbox")), Qt::RightButton, Qt::NoModifier));
  EXPECT_FALSE(fs::exists(album / "Inbox" / "two.jpg"));
}

TEST_F(DragDropWindow, PastesMoveCutFilesCopyCopiedOnesAndRefuseOnlyAMoveIntoTheSameFolder) {
  Open(album, 2);
  QClipboard* clipboard = QGuiApplication::clipboard();
  const FolderPtr inbox = hub->GetFolder((album / "Inbox").string(), nullptr, {});
  ASSERT_TRUE(inbox);

  // A file manager's cut: moved, and the clipboard is empty afterwards.
  clipboard->setMimeData(FilesClip({elsewhere / "one.jpg"}, "cut").release());
  int kinds = -1;
  EXPECT_EQ(PasteFromClipboard(hub.get(), browser.get(), browser.get(), inbox, &kinds, false), 1);
  EXPECT_EQ(kinds, kPastedFiles);
  EXPECT_TRUE(fs::exists(album / "Inbox" / "one.jpg"));
  EXPECT_FALSE(fs::exists(elsewhere / "one.jpg"));
  EXPECT_FALSE(CanPasteFromClipboard(true));

  // A copy: copied, and the clip stays.
  clipboard->setMimeData(FilesClip({elsewhere / "two.jpg"}, "copy").release());
  EXPECT_EQ(PasteFromClipboard(hub.get(), browser.get(), browser.get(), inbox, &kinds, false), 1);
  EXPECT_TRUE(fs::exists(album / "Inbox" / "two.jpg"));
  EXPECT_TRUE(fs::exists(elsewhere / "two.jpg"));
  EXPECT_TRUE(CanPasteFromClipboard(true));

  // "a" -> "ab": another folder whose name begins with the source's takes the copy.
  MakeJpegs(root / "a", {"x.jpg"});
  fs::create_directories(root / "ab");
  const FolderPtr ab = hub->GetFolder((root / "ab").string(), nullptr, {});
  clipboard->setMimeData(FilesClip({root / "a" / "x.jpg"}, "copy").release());
  EXPECT_EQ(PasteFromClipboard(hub.get(), browser.get(), browser.get(), ab, &kinds, false), 1);
  EXPECT_TRUE(fs::exists(root / "ab" / "x.jpg"));
  EXPECT_TRUE(boxes.empty());
  // A cut pasted back into its own folder, however the folder is written, is refused.
  const FolderPtr a = hub->GetFolder((root / "ab" / ".." / "a").string(), nullptr, {});
  ASSERT_TRUE(a);
  clipboard->setMimeData(FilesClip({root / "a" / "x.jpg"}, "cut").release());
  EXPECT_EQ(PasteFromClipboard(hub.get(), browser.get(), browser.get(), a, &kinds, false), 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], resources::LoadString(625));
  EXPECT_TRUE(fs::exists(root / "a" / "x.jpg"));
  // A copy into the same folder makes a copy beside it.
  const FolderPtr plainA = hub->GetFolder((root / "a").string(), nullptr, {});
  clipboard->setMimeData(FilesClip({root / "a" / "x.jpg"}, "copy").release());
  EXPECT_EQ(PasteFromClipboard(hub.get(), browser.get(), browser.get(), plainA, &kinds, false), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(root / "a"), fs::directory_iterator{}), 2);
}

TEST_F(DragDropWindow, TheProgramsOwnCutPastedHereTellsTheCuttingWindowAndEmptiesTheClipboard) {
  Open(album, 2);
  PasteOwner owner;
  auto* clip = new CCutPasteDataSource(&owner);
  clip->SetFiles({(elsewhere / "one.jpg").string()}, true);
  QGuiApplication::clipboard()->setMimeData(clip);
  const FolderPtr inbox = hub->GetFolder((album / "Inbox").string(), nullptr, {});
  EXPECT_EQ(PasteFromClipboard(hub.get(), browser.get(), browser.get(), inbox, nullptr, false), 1);
  EXPECT_TRUE(fs::exists(album / "Inbox" / "one.jpg"));
  EXPECT_EQ(owner.calls, (std::vector<std::pair<bool, bool>>{{true, false}}));
  EXPECT_FALSE(CanPasteFromClipboard(true));

  // Its copy leaves the clipboard and tells nobody.
  auto* copy = new CCutPasteDataSource(&owner);
  copy->SetFiles({(elsewhere / "two.jpg").string()}, false);
  QGuiApplication::clipboard()->setMimeData(copy);
  EXPECT_EQ(PasteFromClipboard(hub.get(), browser.get(), browser.get(), inbox, nullptr, false), 1);
  EXPECT_EQ(owner.calls.size(), 1u);
  EXPECT_TRUE(CanPasteFromClipboard(true));
}

// ---------------------------------------------------------------- with other programs

bool OnPath(const char* tool) {
  return !QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty();
}

TEST(DragDropX11, ClipsOfOtherProgramsOnARealServer) {
  if (std::getenv(kChildVariable)) GTEST_SKIP();
  for (const char* tool : {"Xvfb", "xclip", "convert"})
    if (!OnPath(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps)";
  const int status = picora::test::RunOnPrivateXServer("DragDropX11Child.*", kChildVariable);
  ASSERT_NE(status, -1) << "Xvfb or the child process did not start";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the X clipboard process failed";
}

// Runs xclip with `args`, feeding `input`, pumping events meanwhile (the program may own
// the clipboard xclip reads); its output.
QByteArray RunXclip(const QStringList& args, const QByteArray& input = {}) {
  QProcess xclip;
  xclip.start("xclip", args);
  if (!xclip.waitForStarted(5000)) return {};
  if (!input.isNull()) {
    xclip.write(input);
    xclip.closeWriteChannel();
  }
  PumpUntil([&] { return xclip.state() == QProcess::NotRunning; }, 10000);
  return xclip.readAllStandardOutput();
}

using DragDropX11Child = DragDropWindow;

// The X server ignores a clipboard claim older than the owner's: the program learns the
// server's time from its windows' events, which user input brings in a real session. A
// property change of the shown window brings one here.
void FreshServerTime(QWidget* window) {
  static int n = 0;
  window->setWindowTitle(QString("drop test %1").arg(++n));
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 200) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

TEST_F(DragDropX11Child, XclipsCutAndCopyArePastedAndItReadsTheProgramsClip) {
  if (!std::getenv(kChildVariable))
    GTEST_SKIP() << "runs inside DragDropX11.ClipsOfOtherProgramsOnARealServer";
  Open(album, 2);
  const FolderPtr inbox = hub->GetFolder((album / "Inbox").string(), nullptr, {});
  const auto offer = [](const char* mark, const fs::path& file) {
    // xclip stays in the background as the clipboard's owner until another takes it.
    RunXclip({"-selection", "clipboard", "-t", "x-special/gnome-copied-files", "-i"},
             dropformats::EncodeGnomeCopiedFiles({file.string()}, std::string(mark) == "cut"));
    return PumpUntil([] { return CanPasteFromClipboard(true); }, 5000);
  };
  ASSERT_TRUE(offer("cut", elsewhere / "one.jpg"));
  FreshServerTime(browser.get());
  EXPECT_EQ(PasteFromClipboard(hub.get(), browser.get(), browser.get(), inbox, nullptr, false), 1);
  EXPECT_TRUE(fs::exists(album / "Inbox" / "one.jpg"));
  EXPECT_FALSE(fs::exists(elsewhere / "one.jpg"));
  EXPECT_TRUE(PumpUntil([] { return !CanPasteFromClipboard(true); }, 60000));

  ASSERT_TRUE(offer("copy", elsewhere / "two.jpg"));
  EXPECT_EQ(PasteFromClipboard(hub.get(), browser.get(), browser.get(), inbox, nullptr, false), 1);
  EXPECT_TRUE(fs::exists(album / "Inbox" / "two.jpg"));
  EXPECT_TRUE(fs::exists(elsewhere / "two.jpg"));
  EXPECT_TRUE(CanPasteFromClipboard(true));

  PasteOwner owner;
  auto* clip = new CCutPasteDataSource(&owner);
  const std::vector<std::string> paths = {(elsewhere / "two.jpg").string(),
                                          (album / "kept.jpg").string()};
  clip->SetFiles(paths, true);
  FreshServerTime(browser.get());
  QGuiApplication::clipboard()->setMimeData(clip);
  // The server has made the program the owner before xclip asks (the xclip that offered
  // the copy has lost the clipboard then).
  ASSERT_TRUE(PumpUntil([] { return QGuiApplication::clipboard()->ownsClipboard(); }, 60000));
  ASSERT_TRUE(PumpUntil(
      [] {
        return RunXclip({"-selection", "clipboard", "-t", "TARGETS", "-o"})
            .contains("text/uri-list");
      },
      5000));
  EXPECT_EQ(RunXclip({"-selection", "clipboard", "-t", "text/uri-list", "-o"}),
            dropformats::EncodeUriList(paths));
  const QByteArray copied =
      RunXclip({"-selection", "clipboard", "-t", "x-special/gnome-copied-files", "-o"});
  EXPECT_TRUE(copied.startsWith("cut\n")) << copied.toStdString();
}

}  // namespace
