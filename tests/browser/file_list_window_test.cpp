// The browser's file list in a real window over real folders and a real catalog: browse
// batches, overlay icons in pixels and their clicks, reordering by a drag inside one
// folder, activation of folders, archives and other files, a new folder named in place,
// pasting into a folder item, the thumbnail-size control, the selection summary, and the
// desktop's "Open With" menu on Shift+F10.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QDragMoveEvent>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "double_click.h"
#include "filelist/drop_source.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "filelist/thumb_size_ctrl.h"
#include "frames/clipboard_save.h"
#include "model/dir_entries_data_object.h"
#include "model/drop_data.h"
#include "model/selection_properties.h"
#include "model/virtual_folder.h"
#include "qt_environment.h"
#include "test_env.h"
#include "ui/drag_drop.h"
#include "ui/menu.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

// The output path is quoted for the shell here, but the arguments are passed as they are, so a
// colour such as '#ffffff' needs its own quotes from the caller. A failed assertion leaves this
// helper alone; the calling test runs on.
void Convert(const std::string& args, const fs::path& out) {
  ASSERT_EQ(std::system(("convert " + args + " '" + out.string() + "'").c_str()), 0) << out;
}

// A window that records the overlay clicks it is told of.
class RecordingBrowser : public CBrowser {
 public:
  using CBrowser::CBrowser;
  // The base class is not called, so a click has no effect beyond the record. A click without an
  // item is kept under an empty name.
  void OnOverlayClicked(DirEntryRefCountPtr item, int, int, int kind) override {
    clicks.push_back({item ? item->GetName() : std::string(), kind});
  }
  std::vector<std::pair<std::string, int>> clicks;
};

// Each test fills folders under its own temporary root and then calls Open, which builds the
// window. Options needed at the start are therefore set before Open, and the hooks installed by
// the tests are taken out again in TearDown.
class FileListWindow : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    root = picora::test::MakeTempDir("file-list-window");
    // Requests to open a file are kept as "path|folder", so one string comparison checks both. The
    // hook captures the fixture and must not outlive it.
    CFileListController::SetOpenHook([this](const std::string& path, const std::string& folder) {
      opened.push_back(path + "|" + folder);
      return true;
    });
  }
  void TearDown() override {
    // The hooks are static and may refer to the fixture or to a test's locals, so they are cleared
    // before anything else is taken down.
    CFileListController::SetOpenHook(nullptr);
    CDropSource::SetDragHook(nullptr);
    ui::SetPopupMenuHook(nullptr);
    // A test that failed before Open has no window to close.
    if (browser) CloseWindow(browser);
    // The clipboard belongs to the application and not to the test; what was left on it would
    // reach the next one.
    if (QGuiApplication::clipboard()) QGuiApplication::clipboard()->clear();
    BrowserWindowFixture::TearDown();
  }
  void Open(const fs::path& folder, int listed, int style = 0) {
    // The style and the tip setting are written before the window is created, so it starts with
    // them.
    options.GetFileListOptions().Access()->listStyle = style;
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    browser =
        std::make_unique<RecordingBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1024, 700);
    browser->ShowFirstTime();
    BrowseTo(folder, listed);
  }
  void BrowseTo(const fs::path& folder, int listed) {
    browser->BrowsePath(folder.string());
    // The wait looks at the number of items alone. Going between two folders with equally many
    // items could end it while the old list is still shown, so callers choose folders whose counts
    // differ.
    ASSERT_TRUE(PumpUntil([&] { return Names().size() == std::size_t(listed); }, 15000))
        << Names().size();
  }
  CFileListController* Controller() { return browser->GetFileListController(); }
  CFileListCtrl* List() { return Controller()->GetList(); }
  QWidget* Viewport() { return List()->viewport(); }
  // The names come in list order, so a position in this vector is also the item's index in the
  // list; IndexOf relies on that.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (int i = 0; i < Controller()->GetItemCount(true); ++i)
      names.push_back(Controller()->GetItem(i)->GetName());
    return names;
  }
  int IndexOf(const std::string& name) {
    const std::vector<std::string> names = Names();
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : int(it - names.begin());
  }
  QPoint CentreOf(int index) {
    // The rectangle is in the viewport's coordinates, which is where the mouse events are sent. A
    // cell from 10 to 110 across has its centre at 60.
    const RECT r = List()->GetItemRect(index, ui::LVIR_BOUNDS);
    return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void SelectOnly(std::initializer_list<int> indexes) {
    // Index -1 addresses all items at once, so whatever was selected or focused before is cleared
    // first. The first index given then gets the focus, and an empty list leaves nothing selected.
    List()->SetItemState(-1, 0, ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
    for (int i : indexes) List()->SetItemState(i, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    if (indexes.size() > 0)
      List()->SetItemState(*indexes.begin(), ui::LVIS_FOCUSED, ui::LVIS_FOCUSED);
  }
  void DoubleClick(int index) {
    SelectOnly({index});
    picora::test::DoubleClick(Viewport(), Qt::LeftButton, CentreOf(index));
  }
  void ShowOverlays(std::initializer_list<int> kinds) {
    // All kinds are switched off before the wanted ones go on, so the list passed in is exactly
    // what is shown. This changes options alone; a picture of the result needs a repaint.
    auto thumbs = options.GetThumbnailOptions();
    for (int k = 0; k < app::CThumbnailOptions::kOverlayCount; ++k)
      thumbs.Access()->SetOverlayShown(k, 0);
    for (int k : kinds) thumbs.Access()->SetOverlayShown(k, 1);
  }

  app::COptions options{"Software\\PicoraTest\\FileListWindow"};
  app::CPicoraColorManager colors;
  std::unique_ptr<RecordingBrowser> browser;
  fs::path root;
  std::vector<std::string> opened;
};

// ---------------------------------------------------------------- browse batches

TEST_F(FileListWindow, BatchesGrowTheListAndTheCompleteListIsAppendedOrReplaces) {
  fs::create_directories(root / "a");
  // Sizes 1, 10, 100 and 1000 bytes: every sum tells which files it counted.
  for (int i = 0; i < 4; ++i)
    std::ofstream(root / "a" / ("f" + std::to_string(i) + ".txt"))
        << std::string(std::size_t(std::pow(10, i)), 'x');
  Open(root / "a", 4);
  // The table is copied because the events sent below replace the controller's own list, while the
  // steps still pick items by their first positions.
  CDirRefTable items = Controller()->GetItems();
  // The events are made by hand and broadcast through the window, so the test decides which items
  // come in which batch.
  auto deliver = [&](int code, std::vector<int> which) {
    BrowserItemsEvent event;
    event.code = code;
    for (int i : which) event.items.push_back(items[std::size_t(i)]);
    browser->BroadcastEvent(&event);
  };
  struct Step {
    int code;
    std::vector<int> items;
    std::vector<std::string> listed;
    std::int64_t total;
  };
  // The totals follow from the sizes: f3 and f1 give 1000 + 10 = 1010, which must stay while
  // batches arrive, and all four give 1111. A list replaced when it should grow would show in both
  // names and total.
  const std::vector<Step> steps = {
      // Without batches before it the complete list replaces what was shown.
      {kBrowserEventBrowseResults, {3, 1}, {"f3.txt", "f1.txt"}, 1010},
      // Batches grow the list; the total waits for the complete list, which is appended.
      {kBrowserEventBrowseResultsPartial, {0, 1}, {"f0.txt", "f1.txt"}, 1010},
      {kBrowserEventBrowseResultsPartial, {2}, {"f0.txt", "f1.txt", "f2.txt"}, 1010},
      {kBrowserEventBrowseResults, {3}, {"f0.txt", "f1.txt", "f2.txt", "f3.txt"}, 1111},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.listed.size());
    // A new run of results is announced by the scope event, which empties the list. The second
    // batch finds results already arriving and gets no such event, or the first batch would be
    // lost.
    if (step.code == kBrowserEventBrowseResultsPartial && !Controller()->IsResultsArriving()) {
      BrowserFolderScopeEvent scope;
      scope.code = kBrowserEventFolderScope;
      browser->BroadcastEvent(&scope);
      EXPECT_TRUE(Names().empty());
    }
    deliver(step.code, step.items);
    EXPECT_EQ(Names(), step.listed);
    // The controller and the list control each keep a count, and both must follow every event.
    EXPECT_EQ(List()->GetItemCount(), int(step.listed.size()));
    EXPECT_EQ(Controller()->GetTotalSize(), step.total);
  }
  EXPECT_FALSE(Controller()->IsResultsArriving());
}

// ---------------------------------------------------------------- overlays

TEST_F(FileListWindow, OverlaysShowInTheirSlotsAndAClickReportsTheKindDrawn) {
  fs::create_directories(root / "pics");
  Convert("-size 200x150 xc:'#ffffff'", root / "pics" / "a.jpg");
  Convert("-size 200x150 xc:'#ffffff'", root / "pics" / "b.jpg");
  // This file shares just its base name with a.jpg; it is also the third item that Open waits for.
  std::ofstream(root / "pics" / "a.wav") << "RIFF";
  ShowOverlays({1, 2, 3});
  Open(root / "pics", 3);
  const int a = IndexOf("a.jpg");
  ASSERT_GE(a, 0);
  const DirEntryRefCountPtr item = Controller()->GetItem(a);
  ASSERT_TRUE(PumpUntil([&] { return item->IsCatalogued(); }, 15000));
  item->SetRating(3, 0);
  item->SetCategorizedFlag(1);
  // A selection highlight would tint the pixels sampled below, so nothing is selected while the
  // images are taken.
  SelectOnly({});

  auto grab = [&] {
    Viewport()->repaint();
    return Viewport()->grab().toImage();
  };
  const RECT cell = List()->GetThumbCellRect(a);
  // The two images differ in nothing but the overlay options, so a changed pixel within a slot
  // comes from an overlay drawn there.
  const QImage shown = grab();
  ShowOverlays({0});  // the metadata overlay alone draws nothing, the layout stays
  const QImage plain = grab();
  const auto& overlaySlots = Controller()->GetOverlaySlots();
  // Slot rectangles are relative to the thumbnail cell, so the cell's corner is added to reach the
  // image. More than 40 pixels must change, which keeps a few stray ones from passing for an icon.
  auto differs = [&](int slot) {
    const RECT r = overlaySlots[std::size_t(slot)].rect;
    int changed = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        changed +=
            shown.pixel(cell.left + x, cell.top + y) != plain.pixel(cell.left + x, cell.top + y);
    return changed > 40;
  };
  struct Case {
    int slot;
    bool drawn;
  };
  for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}, Case{3, true}, Case{4, true},
                       Case{5, false}}) {
    SCOPED_TRACE(c.slot);
    EXPECT_EQ(differs(c.slot), c.drawn);
  }
  // The rating icon is the amber one: red above blue where it is drawn.
  const RECT rating = overlaySlots[4].rect;
  const QRgb p = shown.pixel(cell.left + rating.left + 2, cell.top + rating.top + 8);
  // White or grey has equal red and blue, so the margin of 40 fails when the icon is missing or
  // drawn without colour.
  EXPECT_GT(qRed(p), qBlue(p) + 40) << std::hex << p;

  // The excluded icon lies where the offline one would: a click reports what is drawn.
  const FolderPtr folder = item->GetParentFolder();
  ASSERT_TRUE(folder);
  // Excluding the folder marks the picture through its parent; the item itself is not touched.
  ASSERT_TRUE(folder->SetExcluded(folder, hub.get(), true));
  ShowOverlays({5, 6});
  SelectOnly({a});
  // Kinds 5 and 6 are both switched on and slot 0 can hold one icon. The drawn kind is asked for
  // first, then the click in that slot must report the same one.
  EXPECT_EQ(Controller()->DrawnOverlayKind(a, 0), 6);
  const RECT first = overlaySlots[0].rect;
  const QPoint at(cell.left + (first.left + first.right) / 2,
                  cell.top + (first.top + first.bottom) / 2);
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, at);
  ASSERT_EQ(browser->clicks.size(), 1u);
  EXPECT_EQ(browser->clicks[0], std::make_pair(std::string("a.jpg"), 6));
  // The exclusion is taken back so that it does not stay behind in the hub.
  ASSERT_TRUE(folder->SetExcluded(folder, hub.get(), false));
}

// ---------------------------------------------------------------- reordering

TEST_F(FileListWindow, DraggingTwoItemsAfterTheSixthNumbersTheFolderAndKeepsTheOrder) {
  fs::create_directories(root / "seq");
  for (int i = 1; i <= 8; ++i)
    Convert("-size 80x60 xc:'#4080c0'", root / "seq" / ("p" + std::to_string(i) + ".jpg"));
  Open(root / "seq", 8);
  // The new order is read back from the catalog, so every picture has to be in it before the drag
  // starts.
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (const DirEntryRefCountPtr& item : Controller()->GetItems())
          if (!item->IsCatalogued()) return false;
        return true;
      },
      15000));
  ASSERT_EQ(Names()[1], "p2.jpg");

  std::vector<bool> marked;
  // The hook takes the place of the system's drag loop, which would wait for a real mouse. It
  // sends the viewport the same chain of events: enter, two moves and the drop, all with the data
  // the list itself made.
  CDropSource::SetDragHook([&](QWidget*, DirEntriesDataObject* data, DWORD, const QPixmap&) {
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    const QPoint start = CentreOf(1);
    QDragEnterEvent enter(start, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &enter);
    // Close to where the drag began: no insert mark yet.
    QDragMoveEvent near(start + QPoint(20, 10), offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &near);
    // The first entry is taken 20 pixels across and 10 down from the start, still over the dragged
    // item, and must be false.
    marked.push_back(!Controller()->GetInsertMark().empty());
    // Past the middle of the sixth item: the insert mark goes after it.
    const RECT sixth = List()->GetItemRect(5, ui::LVIR_BOUNDS);
    // Four pixels inside the right edge is well past the middle of the sixth item, so the place
    // meant is after it and not before it.
    const QPoint after(sixth.right - 4, (sixth.top + sixth.bottom) / 2);
    QDragMoveEvent move(after, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &move);
    marked.push_back(!Controller()->GetInsertMark().empty());
    // The drop comes at the point of the last move, so it has to land where the insert mark was
    // shown.
    QDropEvent drop(after, offered, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &drop);
    return DWORD(ui::DROPEFFECT_NONE);
  });
  SelectOnly({1, 2});
  const QPoint from = CentreOf(1);
  // The move of 40 pixels is longer than Qt's usual start distance for a drag. The hook runs
  // inside that move, so its whole sequence is over before the release is sent.
  QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, from);
  QTest::mouseMove(Viewport(), from + QPoint(40, 0));
  QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, from + QPoint(40, 0));
  // Two entries also show that one drag was started: none would leave the vector empty, and two
  // would give four.
  EXPECT_EQ(marked, (std::vector<bool>{false, true}));

  // Taking out p2 and p3 leaves p1, p4, p5, p6, p7, p8; the pair goes in after p6 and keeps its
  // own order.
  const std::vector<std::string> expected = {"p1.jpg", "p4.jpg", "p5.jpg", "p6.jpg",
                                             "p2.jpg", "p3.jpg", "p7.jpg", "p8.jpg"};
  // The catalog holds the order 1..n; the next browse lists the folder in it.
  for (std::size_t j = 0; j < expected.size(); ++j) {
    const DirEntryRefCountPtr item = hub->GetItem((root / "seq" / expected[j]).string());
    ASSERT_TRUE(item);
    // Positions are stored from 1, so p4.jpg holds 2 and p2.jpg holds 5. They are read through the
    // hub by path and so do not depend on what the list shows.
    EXPECT_EQ(item->GetSortOrder(1), std::int32_t(j + 1)) << expected[j];
  }
  ASSERT_TRUE(
      PumpUntil([&] { return Names() == expected && browser->IsCustomSortActive(); }, 15000))
      << testing::PrintToString(Names());
  // The detour over the root, which holds just the one folder, makes the list really change;
  // browsing to the same eight items again would satisfy the wait at once.
  BrowseTo(root, 1);
  BrowseTo(root / "seq", 8);
  EXPECT_EQ(Names(), expected);
}

// ---------------------------------------------------------------- activation

TEST_F(FileListWindow, DoubleClicksBrowseFoldersAndArchivesAndOpenOtherFiles) {
  fs::create_directories(root / "top" / "inner");
  std::ofstream(root / "top" / "inner" / "x.txt") << "x";
  std::ofstream(root / "top" / "notes.txt") << "some words";
  Convert("-size 40x30 xc:red", root / "member.png");
  // The picture lies outside "top" and is packed from within the root, so the archive holds it by
  // its bare name and "top" lists three items: inner, notes.txt and pack.zip.
  ASSERT_EQ(std::system(("cd '" + root.string() + "' && zip -q top/pack.zip member.png").c_str()),
            0);
  Open(root / "top", 3, 1);

  DoubleClick(IndexOf("notes.txt"));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], (root / "top" / "notes.txt").string() + "|" + (root / "top").string());

  DoubleClick(IndexOf("pack.zip"));
  // The double click itself must do the browsing, so the test waits for the contents to appear and
  // does not call BrowseTo.
  ASSERT_TRUE(PumpUntil([&] { return Names() == std::vector<std::string>{"member.png"}; }, 15000))
      << testing::PrintToString(Names());

  BrowseTo(root / "top", 3);
  DoubleClick(IndexOf("inner"));
  ASSERT_TRUE(PumpUntil([&] { return Names() == std::vector<std::string>{"x.txt"}; }, 15000))
      << testing::PrintToString(Names());
  // Still one request: neither the archive nor the folder was handed to the open hook.
  EXPECT_EQ(opened.size(), 1u);
}

// ---------------------------------------------------------------- new folder and paste

TEST_F(FileListWindow, ANewFolderIsSelectedInEditAndTypingRenamesIt) {
  fs::create_directories(root / "work");
  std::ofstream(root / "work" / "keep.txt") << "k";
  Open(root / "work", 1, 1);
  ASSERT_TRUE(Controller()->CreateNewFolder());
  // The folder is on the disk under its first name before anything is typed; the editing that
  // follows is a rename of an existing folder.
  EXPECT_TRUE(fs::is_directory(root / "work" / "新增資料夾"));
  const int index = IndexOf("新增資料夾");
  ASSERT_GE(index, 0);
  EXPECT_EQ(List()->GetSelectedItems(), std::vector<int>{index});
  QLineEdit* edit = List()->GetEditControl();
  ASSERT_TRUE(edit && edit->isVisible());
  // The whole name is selected so that the typed one replaces it and is not added to it.
  edit->selectAll();
  QTest::keyClicks(edit, "Holiday");
  QTest::keyClick(edit, Qt::Key_Return);
  ASSERT_TRUE(PumpUntil([&] { return fs::is_directory(root / "work" / "Holiday"); }, 60000));
  // The old name must be gone, which tells a rename from a second folder being made.
  EXPECT_FALSE(fs::exists(root / "work" / "新增資料夾"));
}

TEST_F(FileListWindow, PasteOnAFolderItemCopiesTheClipsFiles) {
  fs::create_directories(root / "dest" / "Inbox");
  fs::create_directories(root / "src");
  Convert("-size 40x30 xc:blue", root / "src" / "one.jpg");
  Convert("-size 40x30 xc:blue", root / "src" / "two.jpg");
  Open(root / "dest", 1, 1);
  std::vector<std::string> paths = {(root / "src" / "one.jpg").string(),
                                    (root / "src" / "two.jpg").string()};
  // The clipboard takes ownership of the data object, so it is not deleted here.
  auto* clip = new QMimeData;
  clip->setData(dropformats::kUriList, dropformats::EncodeUriList(paths));
  clip->setData(dropformats::kGnomeCopiedFiles, dropformats::EncodeGnomeCopiedFiles(paths, false));
  QGuiApplication::clipboard()->setMimeData(clip);
  const DirEntryRefCountPtr inbox = Controller()->GetItem(IndexOf("Inbox"));
  ASSERT_TRUE(Controller()->PasteIntoFolder(inbox));
  // Each file must be in both places: a paste that moved the files would pass the first check and
  // fail the second.
  for (const char* name : {"one.jpg", "two.jpg"}) {
    EXPECT_TRUE(fs::exists(root / "dest" / "Inbox" / name)) << name;
    EXPECT_TRUE(fs::exists(root / "src" / name)) << name;
  }
  EXPECT_TRUE(boxes.empty());
}

// The save dialog stood in for: the picture is written as "picture.png" in the folder.
bool SaveAsLowerCasePicture(QWidget*, const std::string& folder, const std::string&,
                            std::string& chosen) {
  // The path goes back through the last parameter and the result tells whether the picture could
  // be written, as the paste needs both.
  chosen = folder + "/picture.png";
  return QGuiApplication::clipboard()->image().save(QString::fromStdString(chosen), "PNG");
}

// The two names differ in one letter's case, so this needs a file system that keeps such names
// apart.
TEST_F(FileListWindow, APastedPictureBesideANameDifferingInCaseIsListedAsItsOwnFile) {
  fs::create_directories(root / "work");
  Convert("-size 40x30 xc:red", root / "work" / "Picture.png");
  Open(root / "work", 1, 1);
  QImage picture(24, 16, QImage::Format_RGB32);
  picture.fill(Qt::green);
  QGuiApplication::clipboard()->setImage(picture);
  // The slot is shared by the whole process. The earlier function is put back before the result is
  // asserted, so a failed paste does not leave this one in place for other tests.
  const ClipboardSaveAs before = ClipboardSaveAsSlot();
  ClipboardSaveAsSlot() = &SaveAsLowerCasePicture;
  DirEntryRefCountPtr folder;
  ASSERT_TRUE(browser->GetSingleFolder(folder) && folder);
  const bool pasted = Controller()->PasteIntoFolder(folder);
  ClipboardSaveAsSlot() = before;
  ASSERT_TRUE(pasted);
  ASSERT_TRUE(fs::exists(root / "work" / "picture.png"));
  EXPECT_TRUE(PumpUntil([&] { return Names().size() == 2; }, 60000));
  std::vector<std::string> names = Names();
  // The order of two names that differ just in case is not what is tested, so they are sorted by
  // byte value, which puts "P" before "p".
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Picture.png", "picture.png"}));
}

// ---------------------------------------------------------------- thumbnail size

TEST_F(FileListWindow, TheSizeControlResizesTheCellsHalfASecondAfterAChange) {
  fs::create_directories(root / "sz");
  Convert("-size 80x60 xc:green", root / "sz" / "g.jpg");
  // A known starting width makes the single wheel step land on 120.
  options.GetThumbnailOptions().Access()->thumbWidth = 100;
  Open(root / "sz", 1);
  CThumbSizeCtrl* size = Controller()->GetThumbSizeCtrl();
  ASSERT_TRUE(size);
  EXPECT_TRUE(size->isVisible());
  EXPECT_EQ(size->width(), 150);
  const SIZE before = List()->GetCellSize();
  // Ctrl+wheel over the list steps by 20.
  QWheelEvent wheel(CentreOf(0), Viewport()->mapToGlobal(CentreOf(0)), {}, {0, 120}, Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Viewport(), &wheel);
  // The slider and the option follow the wheel at once, while the cells wait until the pending
  // change is applied.
  EXPECT_EQ(size->GetSlider()->GetPos(), 120);
  EXPECT_EQ(options.GetThumbnailOptions().Access()->thumbWidth, 120);
  ASSERT_TRUE(PumpUntil([&] { return !size->IsApplyPending(); }, 60000));
  // The cell is wider than the thumbnail by a fixed amount, so the step of 20 shows up unchanged
  // in its width.
  EXPECT_EQ(List()->GetCellSize().cx, before.cx + 20);
  // In details there is no size control, nor below 450 pixels of width.
  Controller()->SetViewMode(1);
  EXPECT_FALSE(size->isVisible());
  Controller()->SetViewMode(0);
  EXPECT_TRUE(size->isVisible());
  browser->resize(420, 600);
  // The limit applies to the area's width and not to the window's, so the test waits until the
  // area itself is below 450.
  ASSERT_TRUE(PumpUntil([&] { return Controller()->GetWrapper()->width() < 450; }, 60000));
  EXPECT_FALSE(size->isVisible());
}

// ---------------------------------------------------------------- the selection summary

TEST_F(FileListWindow, TheSelectionSummaryTellsWhatTheItemsAllow) {
  const fs::path d = root / "mix";
  fs::create_directories(d / "sub");
  fs::create_directories(root / "shut");
  Convert("-size 40x30 xc:blue", d / "photo.jpg");
  Convert("-size 40x30 xc:blue", d / "plain.png");
  Convert("-size 40x30 xc:blue", d / "locked.jpg");
  ::chmod((d / "locked.jpg").c_str(), 0444);
  Convert("-size 40x30 xc:blue", root / "shut" / "hidden.jpg");
  Convert("-size 40x30 xc:red", root / "member.png");
  ASSERT_EQ(std::system(("cd '" + root.string() + "' && zip -q mix/pack.zip member.png").c_str()),
            0);
  // Five items are listed: the folder sub, three pictures and the archive. The "shut" folder lies
  // beside this one and its picture is fetched through the hub.
  Open(d, 5, 1);

  // No encoder writes PNG files in this run.
  const std::uint32_t png = 'P' | ('N' << 8) | ('G' << 16);
  // The map is one instance for the whole process, so both entries, by type and by extension, are
  // set back at the end.
  CIsEncodableMap::Instance().AddType(png, false);
  CIsEncodableMap::Instance().AddExtension("png", false);

  const FolderPtr shut = hub->GetItem((root / "shut").string())->GetFolder();
  ASSERT_TRUE(shut && shut->SetExcluded(shut, hub.get(), true));
  const DirEntryRefCountPtr excluded = hub->GetItem((root / "shut" / "hidden.jpg").string());
  CDirRefTable inZip;
  // The archive is read like a folder, and its one member becomes the item for the "in a zip" row.
  hub->GetItem((d / "pack.zip").string())->EnumerateAsFolder(inZip, nullptr, true, false);

  struct Row {
    const char* what;
    DirEntryRefCountPtr item;
    int anyFolder, anyPicture, anyWritable, anyNonWritable, anyReadOnly, anyInArchive, anyExcluded,
        allDeletable;
  };
  // Being read-only is a matter of its own: the locked jpeg still counts as a writable picture and
  // can be deleted. The archive member is read-only, not writable and not deletable all at once.
  const Row rows[] = {
      {"folder", hub->GetItem((d / "sub").string()), 1, 0, 0, 1, 0, 0, 0, 1},
      {"jpeg", hub->GetItem((d / "photo.jpg").string()), 0, 1, 1, 0, 0, 0, 0, 1},
      {"png without encoder", hub->GetItem((d / "plain.png").string()), 0, 1, 0, 1, 0, 0, 0, 1},
      {"read-only", hub->GetItem((d / "locked.jpg").string()), 0, 1, 1, 0, 1, 0, 0, 1},
      {"in a zip", inZip.empty() ? nullptr : inZip.front(), 0, 1, 0, 1, 1, 1, 0, 0},
      {"excluded folder", excluded, 0, 1, 1, 0, 0, 0, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // An item the hub could not find, or an archive that gave no member, stops the test here
    // before it is used.
    ASSERT_TRUE(r.item);
    // The value given to the constructor must come back as ownerValue after Compute has filled in
    // the rest.
    CSelectionProperties s(1);
    EXPECT_EQ(s.Compute({r.item}, CSelectionProperties::kFileList), 1);
    EXPECT_EQ(s.anyFolder, r.anyFolder);
    EXPECT_EQ(s.anyPicture, r.anyPicture);
    // With a single item "any" and "all" must agree; the pair below is where they part.
    EXPECT_EQ(s.allPictures, r.anyPicture);
    EXPECT_EQ(s.anyWritablePicture, r.anyWritable);
    EXPECT_EQ(s.anyNonWritable, r.anyNonWritable);
    EXPECT_EQ(s.anyReadOnly, r.anyReadOnly);
    EXPECT_EQ(s.anyInArchive, r.anyInArchive);
    EXPECT_EQ(s.anyExcluded, r.anyExcluded);
    EXPECT_EQ(s.allDeletable, r.allDeletable);
    EXPECT_EQ(s.allPresent, 1);
    EXPECT_EQ(s.ownerValue, 1);
  }
  // Together: a folder and a writable picture; an empty selection allows nothing.
  CSelectionProperties both;
  // Each item adds its own flag: the folder makes anyNonWritable 1 and the jpeg makes
  // anyWritablePicture 1. One item that is no picture is enough to bring allPictures to 0.
  both.Compute({rows[0].item, rows[1].item}, CSelectionProperties::kFileList);
  EXPECT_EQ(both.anyWritablePicture, 1);
  EXPECT_EQ(both.anyNonWritable, 1);
  EXPECT_EQ(both.allPictures, 0);
  CSelectionProperties none;
  EXPECT_EQ(none.Compute({}, CSelectionProperties::kFileList), 0);
  // With no items the "all" flags must be 0 and not true for want of a counterexample, or commands
  // would be offered on nothing.
  EXPECT_EQ(none.allDeletable + none.allMovable + none.allCopyable + none.allRenamable +
                none.allPictures + none.allPresent,
            0);
  // The file list's own summary follows its selection.
  SelectOnly({IndexOf("photo.jpg"), IndexOf("sub")});
  // The summary is computed on request from the current selection; the getter then returns what
  // was stored.
  Controller()->ComputeSelectionProperties();
  EXPECT_EQ(Controller()->GetSelectionProperties().itemCount, 2);
  EXPECT_EQ(Controller()->GetSelectionProperties().anyFolder, 1);

  // What the test changed outside its own folder is undone: the encoder entries and the excluded
  // folder.
  CIsEncodableMap::Instance().AddType(png, true);
  CIsEncodableMap::Instance().AddExtension("png", true);
  ASSERT_TRUE(shut->SetExcluded(shut, hub.get(), false));
  ::chmod((d / "locked.jpg").c_str(), 0644);
}

}  // namespace
