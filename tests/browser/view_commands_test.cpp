// The browser's View commands through the real window over a real catalog and folders of
// JPEGs made by ImageMagick (sizes and modified times set apart): the list modes from their
// menu items and keys with the filmstrip and the Preview pane, the sort orders compared with
// `ls`, the custom order, a picked sort field, the display filters, the new-file check (an
// unreadable folder included), the automatic refresh, the preview sizes and the layout reset.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QMenuBar>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/column_info.h"
#include "browse/folder_enumeration.h"
#include "browser/browser_frame.h"
#include "browser/file_list_area.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "frames/browser_dialogs.h"
#include "frames/picker_dialogs.h"
#include "frames/select_items_request.h"
#include "model/data_manager.h"
#include "panes/pane_bars.h"
#include "platform/registry.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/draw.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;
using Names = std::vector<std::string>;

// The pictures: names, sizes and modified times each in a different order.
struct Picture {
  const char* name;
  int width;  // a larger picture of one colour makes a larger file
  int hours;  // modified this many hours after a fixed day
};
// The three orders all differ, so a list sorted by the wrong key can't pass: by name a, b, c, d;
// by width b (16), d (64), a (128), c (256); by time b (10), c (20), a (30), d (40).
constexpr Picture kPictures[] = {
    {"a.jpg", 128, 30}, {"b.jpg", 16, 10}, {"c.jpg", 256, 20}, {"d.jpg", 64, 40}};

// The height is three quarters of the width in whole numbers, so 16 gives 16x12. The fixed seed
// repeats the same noise for the same size. The path sits in single quotes for the shell and so
// must hold none itself. A failed ASSERT returns from this helper only; callers look at
// HasFatalFailure() to stop as well.
void MakeJpeg(const fs::path& path, int width) {
  const std::string command = "convert -size " + std::to_string(width) + "x" +
                              std::to_string(width * 3 / 4) + " -seed 7 plasma:fractal '" +
                              path.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

void MakeAlbum(const fs::path& folder) {
  fs::create_directories(folder);
  // Thirty days back, so even the latest picture, 40 hours on, is older than a file a test makes
  // while it runs.
  const auto day = fs::file_time_type::clock::now() - std::chrono::hours(24 * 30);
  for (const Picture& p : kPictures) {
    MakeJpeg(folder / p.name, p.width);
    // Set after the JPEG is written, since writing it would stamp the current time.
    fs::last_write_time(folder / p.name, day + std::chrono::hours(p.hours));
  }
}

// The names `ls` lists the folder in with `flags` (C collation).
Names Ls(const fs::path& folder, const std::string& flags) {
  Names names;
  const std::string command = "LC_ALL=C ls -1 " + flags + " '" + folder.string() + "'";
  FILE* pipe = ::popen(command.c_str(), "r");
  // A pipe that fails to open gives an empty list, which is why the sorting test checks for four
  // names before it compares.
  if (!pipe) return names;
  // fgets would hand over a name of more than 510 characters in pieces; the names here are a few
  // characters long.
  char line[512];
  while (std::fgets(line, sizeof line, pipe)) {
    std::string name = line;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    names.push_back(name);
  }
  ::pclose(pipe);
  return names;
}

// A field picker that answers OK with the field it is given.
class RecordingPickers : public PickerDialogs {
 public:
  // The pickers no test here drives answer Cancel.
  int RunColumnPicker(DataManager*, QWidget*, app::COptions&) override { return ui::IDCANCEL; }
  int RunTilesPicker(DataManager*, QWidget*, app::COptions&, int) override { return ui::IDCANCEL; }
  int RunFieldPicker(DataManager*, QWidget*, int, unsigned, std::vector<int>&,
                     std::vector<int>&) override {
    return ui::IDCANCEL;
  }
  // The picked pair goes back through the two references, so a test sets pickedGroup and pickedTag
  // before it runs the command.
  int RunSingleFieldPicker(DataManager*, QWidget*, int, unsigned, int& group, int& tag) override {
    ++runs;
    group = pickedGroup;
    tag = pickedTag;
    return ui::IDOK;
  }
  int pickedGroup = -1, pickedTag = -1;
  int runs = 0;
};

// A filter dialog that keeps only images, as a user would tick it.
class ImagesOnlyFilters : public BrowserDialogs {
 public:
  int RunSelectItemsDialog(QWidget*, IBrowser*, const SelectItemsRequest&,
                           std::vector<std::string>&) override {
    return 0;
  }
  // Clears showAllFiles along with the other kinds and leaves images alone on, so a folder with a
  // text file, a subfolder and four JPEGs goes from six entries to four.
  bool RunFiltersDialog(QWidget*, app::COptions& options) override {
    ++runs;
    auto list = options.GetFileListOptions();
    list.Access()->showAllFiles = 0;
    list.Access()->showImageFiles = 1;
    list.Access()->showMediaFiles = 0;
    list.Access()->showArchiveFiles = 0;
    list.Access()->showFolders = 0;
    return true;
  }
  int runs = 0;
};

// SetUp prepares the catalog, the album and the options but opens no window. A test first puts its
// dialogs or options in place, then calls Open(), and only after that may it use the helpers that
// reach through `browser`.
class ViewCommandsTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    root = picora::test::MakeTempDir("view-commands");
    album = root / "album";
    MakeAlbum(album);
    // The ASSERT in MakeJpeg ends only MakeJpeg, so SetUp has to ask whether it failed.
    ASSERT_FALSE(HasFatalFailure());
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    // Details with a name, a date and a size column, sorted by name.
    auto list = options.GetFileListOptions();
    // Style 1 is what MODE_DETAILS sets, as the table of modes in the first test shows.
    list.Access()->listStyle = 1;
    browse::ColumnInfoTable columns;
    // The ColumnInfo objects below are made with new and nothing in the fixture deletes them, so
    // the table is marked as their owner.
    columns.ownsItems = 1;
    // The order gives the positions the sort commands count from: name (4) is
    // ARRANGE_BY_MENU_START + 0, date (10) is + 1 and size (8) is + 2. A change here moves the
    // columns in the sorting tests too.
    for (int code : {4, 10, 8}) columns.Add(new browse::ColumnInfo{code, 1, -1});
    list.Access()->SetColumns(columns);
    list.Access()->SetSortField(1, 4);
    list.Access()->sortReverse = 0;
    // The tests check for new files themselves: no watcher reads the folders behind them.
    list.Access()->autoRefresh = 0;
  }
  void TearDown() override {
    CloseWindow(browser);
    // The slots outlive the test, while the dialogs put in them are locals of a test body. Putting
    // the saved pointers back keeps the next test from reaching an object that is gone.
    PickerDialogsSlot() = savedPickers_;
    BrowserDialogsSlot() = savedDialogs_;
    // A hook left behind would make folders fail to open in later tests.
    browse::FolderOpenFaultHook() = nullptr;
    BrowserWindowFixture::TearDown();
  }
  // The window shown and active on `folder`, its list filled.
  void Open(const fs::path& folder) {
    // An ASSERT here leaves only Open(), so each test follows the call with its own
    // HasFatalFailure() check before it touches the window.
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1100, 700);
    browser->ShowFirstTime();
    browser->activateWindow();
    // The key tests depend on keyboard focus, which a window has to be active to give.
    ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
    Browse(folder);
  }
  // Waits for the browse to end as well as for the count. The count alone could be met by the list
  // of the folder before: the album and a fresh folder both hold four files.
  void Browse(const fs::path& folder) {
    browser->BrowsePath(folder.string());
    ASSERT_TRUE(PumpUntil(
        [&] {
          return !browser->GetViewFilter()->IsBrowseRunning() &&
                 Controller()->GetItemCount(true) == Count(folder);
        },
        20000));
  }
  // Counts each direct entry, subfolders and other file types included, so Browse() suits only a
  // folder whose entries the current filters all let through.
  static int Count(const fs::path& folder) {
    return int(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
  }
  CFileListController* Controller() const { return browser->GetFileListController(); }
  CFileListCtrl* List() const { return Controller()->GetList(); }
  Names Shown() const {
    Names names;
    for (int i = 0; i < Controller()->GetItemCount(true); ++i)
      names.push_back(fs::path(Controller()->GetItem(i)->GetPath()).filename().string());
    return names;
  }
  // Sorted, so the order in which the selection is handed out doesn't matter; an expected list
  // must be in name order too.
  Names Selected() const {
    CDirRefTable selection;
    Controller()->GetSelection(selection);
    Names names;
    for (const auto& item : selection) names.push_back(fs::path(item->GetPath()).filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  // Waits for the list to show `expected`; the list as it stands when it does not come.
  Names Await(const Names& expected) {
    // The result is dropped on purpose: the caller's EXPECT_EQ on the returned names then prints
    // what the list held instead.
    PumpUntil([&] { return Shown() == expected; }, 10000);
    return Shown();
  }
  // Turns names into the serials of the listed items. A name that isn't in the list is passed over
  // without an error, so a misspelt one shows up only in a later check of the selection.
  void Select(const Names& names) {
    std::vector<std::int32_t> serials;
    for (int i = 0; i < Controller()->GetItemCount(true); ++i) {
      const DirEntryRefCountPtr item = Controller()->GetItem(i);
      const std::string name = fs::path(item->GetPath()).filename();
      if (std::find(names.begin(), names.end(), name) != names.end())
        serials.push_back(item->GetSerial());
    }
    Controller()->SelectItemsById(serials);
    QApplication::processEvents();
  }
  void FocusList() {
    List()->setFocus();
    ASSERT_TRUE(PumpUntil([&] { return List()->hasFocus(); }));
  }
  bool Run(UINT id) { return ui::ExecuteCommand(browser.get(), id); }
  // Asks the window afresh at each call, so the answer is the command's state at that moment and
  // not one kept from an earlier menu.
  ui::CmdUI State(UINT id) {
    ui::CmdUI state(id);
    state.DoUpdate(browser.get());
    return state;
  }
  // The key goes to whichever widget has the focus, so FocusList() comes first when the list is
  // meant to get it.
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), modifiers);
    QApplication::processEvents();
  }
  // The item of the main menu with the command, found as the menus show it.
  QAction* MenuItem(UINT id) const {
    // Serves as a stack of menus still to search: the top menus first, then each submenu as it is
    // met. The search ends at the first action with the id, or with null when the stack runs out.
    std::vector<QMenu*> menus;
    for (QAction* top : browser->menuBar()->actions())
      if (top->menu()) menus.push_back(top->menu());
    while (!menus.empty()) {
      QMenu* menu = menus.back();
      menus.pop_back();
      // Sent before the actions are read, so a menu that fills itself on opening has its items by
      // then.
      emit menu->aboutToShow();
      for (QAction* action : menu->actions()) {
        if (action->menu()) menus.push_back(action->menu());
        if (ui::CommandOf(action) == id) return action;
      }
    }
    return nullptr;
  }
  app::COptions::Handle<app::CFileListOptions> FileList() { return options.GetFileListOptions(); }
  int Style() { return FileList().Access()->listStyle; }
  // Whether each pane shows, and where it is docked.
  struct PanePlace {
    // Two places are equal when id, visibility and dock area all match. Sizes are not recorded, so
    // a layout that differs only in pane widths counts as the same.
    UINT id;
    bool shown;
    Qt::DockWidgetArea area;
    bool operator==(const PanePlace&) const = default;
  };
  std::vector<PanePlace> Layout() const {
    std::vector<PanePlace> places;
    // isHidden() tells whether the pane itself was hidden, whatever the state of the window around
    // it. The places follow the order of Panes(), and comparing two layouts depends on that order
    // staying the same.
    for (ui::DockPane* pane : browser->Panes())
      places.push_back({pane->GetId(), !pane->isHidden(), browser->dockWidgetArea(pane)});
    return places;
  }

  app::COptions options{"Software\\PicoraTest\\ViewCommands"};
  app::CPicoraColorManager colors;
  fs::path root, album;
  // Declared after the options and colours it holds pointers to, so it is destroyed before them if
  // it still exists.
  std::unique_ptr<CBrowser> browser;

 private:
  // Read when the fixture is constructed, before a test body can replace the dialogs.
  PickerDialogs* savedPickers_ = PickerDialogsSlot();
  BrowserDialogs* savedDialogs_ = BrowserDialogsSlot();
};

// ---------------------------------------------------------------- list modes

TEST_F(ViewCommandsTest, EachListModeFromItsMenuItemAndItsKeySetsTheStyleAndTheRadioMark) {
  Open(album);
  ASSERT_FALSE(HasFatalFailure());
  struct Mode {
    UINT id;
    int key;
    int style;
    int view;
  };
  // Thumbnails, icons and tiles share one list view, so the style number is checked beside the
  // view. The order makes each step a real change: the fixture starts in details, the first entry
  // is thumbnails, and the second pass starts from the last entry.
  const Mode modes[] = {
      {MODE_THUMBNAIL, Qt::Key_F8, 0, ui::LVS_ICON},
      {MODE_ICON, Qt::Key_F10, 3, ui::LVS_ICON},
      {MODE_LIST, Qt::Key_F11, 2, ui::LVS_LIST},
      {MODE_DETAILS, Qt::Key_F12, 1, ui::LVS_REPORT},
      {MODE_TILES, Qt::Key_F9, 4, ui::LVS_ICON},
      {MODE_THUMBSPLUS, Qt::Key_F6, 5, ui::LVS_REPORT},
  };
  for (bool byKey : {false, true}) {
    for (const Mode& m : modes) {
      SCOPED_TRACE(std::to_string(m.id) + (byKey ? " by key" : " from the menu"));
      if (byKey) {
        FocusList();
        Key(m.key);
      } else {
        QAction* item = MenuItem(m.id);
        ASSERT_TRUE(item);
        item->trigger();
        QApplication::processEvents();
      }
      EXPECT_EQ(Style(), m.style);
      EXPECT_EQ(List()->GetView(), m.view);
      EXPECT_EQ(Controller()->GetItemCount(true), 4);
      for (const Mode& other : modes) EXPECT_EQ(State(other.id).IsRadio(), other.id == m.id);
      // Asked separately because the filmstrip uses style 0 as well, the same as thumbnails.
      EXPECT_FALSE(State(MODE_FILMSTRIP).IsRadio());
    }
  }
}

TEST_F(ViewCommandsTest, TheIconsViewDrawsEachItemsIconAndASelectionThatLeavesItSeen) {
  Open(album);
  ASSERT_FALSE(HasFatalFailure());
  FocusList();
  Key(Qt::Key_F10);
  ASSERT_EQ(List()->GetView(), ui::LVS_ICON);
  // Only item 0 is selected, so the loop below meets one selected and one plain icon.
  List()->SetItemState(0, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  QApplication::processEvents();
  const QImage shot = List()->viewport()->grab().toImage();
  // Taken two pixels in from the bottom right corner, which four small icons in a window this size
  // leave empty.
  const QRgb background = shot.pixel(shot.width() - 2, shot.height() - 2);
  const QRgb highlight = List()->palette().color(QPalette::Highlight).rgb();
  for (int item = 0; item < 2; ++item) {
    SCOPED_TRACE(item == 0 ? "selected" : "not selected");
    // The icon's place holds an icon: pixels of more than the one colour under it.
    const QRect icon =
        ui::ToQRect(List()->GetItemRect(item, ui::LVIR_ICON)).intersected(shot.rect());
    ASSERT_FALSE(icon.isEmpty());
    int drawn = 0;
    for (int y = icon.top(); y <= icon.bottom(); ++y)
      for (int x = icon.left(); x <= icon.right(); ++x) {
        const QRgb pixel = shot.pixel(x, y);
        // A pixel counts only when it is neither background nor highlight, so a selection painted
        // over the whole icon adds nothing.
        drawn += pixel != background && pixel != highlight;
      }
    // More than a tenth of the area must be drawn: a 32x32 place has 1024 pixels and needs at
    // least 103.
    EXPECT_GT(drawn, icon.width() * icon.height() / 10) << "no icon drawn";
  }
}

TEST_F(ViewCommandsTest, TheFilmstripHidesThePreviewPaneAndGivesItBackAsItWas) {
  Open(album);
  ASSERT_FALSE(HasFatalFailure());
  CPreviewBar* preview = browser->GetPreviewBar();
  for (bool previewShown : {true, false}) {
    SCOPED_TRACE(previewShown ? "the Preview pane shown" : "the Preview pane hidden");
    browser->ShowPane(preview, previewShown, false, false);
    // Both rounds enter the filmstrip from details, with the pane set as the round wants it.
    Run(MODE_DETAILS);
    FocusList();
    Key(Qt::Key_F7);
    EXPECT_EQ(FileList().Access()->filmstripMode, 1);
    // The pane is hidden in the filmstrip either way, so this option is what keeps its earlier
    // state for the way back.
    EXPECT_EQ(FileList().Access()->previewVisible, previewShown ? 1 : 0);
    EXPECT_EQ(Style(), 0);
    EXPECT_TRUE(preview->isHidden());
    EXPECT_TRUE(browser->GetFileListArea()->GetLargePreview()->isVisible());
    // Walks the ids as a range, so it depends on the mode commands, the filmstrip among them,
    // being numbered without gaps.
    for (UINT id = MODE_THUMBNAIL; id <= MODE_THUMBSPLUS; ++id)
      EXPECT_EQ(State(id).IsRadio(), id == MODE_FILMSTRIP) << id;

    // Leaving through another mode must restore the pane: shown in the first round, still hidden
    // in the second.
    Run(MODE_TILES);
    EXPECT_EQ(FileList().Access()->filmstripMode, 0);
    EXPECT_EQ(Style(), 4);
    EXPECT_EQ(preview->isHidden(), !previewShown);
    EXPECT_FALSE(browser->GetFileListArea()->GetLargePreview()->isVisible());
    EXPECT_TRUE(State(MODE_TILES).IsRadio());
    EXPECT_FALSE(State(MODE_FILMSTRIP).IsRadio());
  }
}

// ---------------------------------------------------------------- sorting

TEST_F(ViewCommandsTest, SortingByNameDateAndSizeEitherWayListsAsLsDoes) {
  Open(album);
  ASSERT_FALSE(HasFatalFailure());
  struct Case {
    const char* what;
    int column;
    UINT direction;
    const char* ls;
  };
  // `ls` puts the newest and the largest first with -t and -S, so the ascending cases add -r: -Sr
  // gives b, d, a, c.
  const Case cases[] = {
      {"name", 0, VIEW_SORTFORWARD, ""},    {"name backward", 0, VIEW_SORTBACKWARD, "-r"},
      {"date", 1, VIEW_SORTFORWARD, "-tr"}, {"date backward", 1, VIEW_SORTBACKWARD, "-t"},
      {"size", 2, VIEW_SORTFORWARD, "-Sr"}, {"size backward", 2, VIEW_SORTBACKWARD, "-S"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(Run(ARRANGE_BY_MENU_START + UINT(c.column)));
    // Sent after the column, because a newly chosen column starts ascending and would undo an
    // earlier choice of backward.
    ASSERT_TRUE(Run(c.direction));
    const Names expected = Ls(album, c.ls);
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_EQ(Await(expected), expected);
    EXPECT_TRUE(State(ARRANGE_BY_MENU_START + UINT(c.column)).IsRadio());
    EXPECT_EQ(State(VIEW_SORTBACKWARD).GetCheck(), c.direction == VIEW_SORTBACKWARD ? 1 : 0);
    EXPECT_EQ(State(VIEW_SORTFORWARD).GetCheck(), c.direction == VIEW_SORTFORWARD ? 1 : 0);
  }
  // The keypad's - and + turn the order.
  FocusList();
  // The loop ended on the size column, so the keys are compared with the two size orders.
  Key(Qt::Key_Minus, Qt::KeypadModifier);
  EXPECT_EQ(FileList().Access()->sortReverse, 1);
  EXPECT_EQ(Await(Ls(album, "-S")), Ls(album, "-S"));
  Key(Qt::Key_Plus, Qt::KeypadModifier);
  EXPECT_EQ(FileList().Access()->sortReverse, 0);
  EXPECT_EQ(Await(Ls(album, "-Sr")), Ls(album, "-Sr"));
}

TEST_F(ViewCommandsTest, TheCurrentColumnKeepsItsDirectionAndANewOneStartsAscending) {
  Open(album);
  ASSERT_FALSE(HasFatalFailure());
  Run(ARRANGE_BY_MENU_START + 1);  // date
  Run(VIEW_SORTBACKWARD);
  // Choosing the column already in force must not turn the order back: still descending, d, a, c,
  // b.
  Run(ARRANGE_BY_MENU_START + 1);  // the same column again
  EXPECT_EQ(FileList().Access()->sortReverse, 1);
  EXPECT_EQ(Await(Ls(album, "-t")), Ls(album, "-t"));
  Run(ARRANGE_BY_MENU_START + 2);  // size: a new column
  EXPECT_EQ(FileList().Access()->sortReverse, 0);
  EXPECT_EQ(Await(Ls(album, "-Sr")), Ls(album, "-Sr"));

  // A position past the column table names no field: the order shown stays, and no item
  // carries the mark.
  const Names before = Shown();
  // The order has to differ from the one by name, or a fall back to names would go unnoticed
  // below.
  ASSERT_NE(before, Ls(album, ""));
  Run(ARRANGE_BY_MENU_START + 20);
  // Started at 0 so that the -1 pair can only have come from the call.
  int group = 0, tag = 0;
  FileList().Access()->GetSortField(&group, &tag);
  EXPECT_EQ(group, -1);
  EXPECT_EQ(tag, -1);
  CDirRefTable listed;
  // The view filter's own order is read as well as the list's, since the list might still be
  // showing an order the filter has already lost.
  browser->GetViewFilter()->GetItems(listed);
  Names filterOrder;
  for (const auto& item : listed) filterOrder.push_back(fs::path(item->GetPath()).filename());
  EXPECT_EQ(filterOrder, before);
  QApplication::processEvents();
  EXPECT_EQ(Shown(), before);
  for (UINT i = 0; i < 3; ++i) EXPECT_FALSE(State(ARRANGE_BY_MENU_START + i).IsRadio());
}

TEST_F(ViewCommandsTest, TheCustomOrderIsOfferedOnlyForOnePlainFolderThatHasOne) {
  fs::create_directories(root / "other");
  MakeJpeg(root / "other" / "x.jpg", 32);
  ASSERT_FALSE(HasFatalFailure());
  Open(album);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(State(VIEW_CUSTOMSORT).IsEnabled());
  EXPECT_FALSE(State(VIEW_DELETECUSTOMSORT).IsEnabled());

  // d.jpg dragged to the top: the folder has a custom order, and shows it.
  Select({"d.jpg"});
  // Moves the selected item to position 0; the other three keep their order by name behind it.
  Controller()->ReorderSelection(0);
  const Names custom{"d.jpg", "a.jpg", "b.jpg", "c.jpg"};
  ASSERT_TRUE(PumpUntil([&] { return State(VIEW_CUSTOMSORT).IsEnabled(); }, 10000));
  EXPECT_EQ(Await(custom), custom);
  // The folder is browsed again in its new order; the user sees that list before choosing.
  ASSERT_TRUE(PumpUntil([&] { return !browser->GetViewFilter()->IsBrowseRunning(); }, 20000));
  EXPECT_EQ(Await(custom), custom);
  EXPECT_TRUE(State(VIEW_CUSTOMSORT).IsRadio());
  EXPECT_FALSE(State(VIEW_SORTFORWARD).IsEnabled());
  EXPECT_EQ(State(VIEW_SORTFORWARD).GetCheck(), 0);
  EXPECT_FALSE(State(VIEW_SORTBACKWARD).IsEnabled());
  EXPECT_FALSE(State(ARRANGE_BY_MENU_START).IsRadio());

  // A column's order ends it; the custom order is still offered and comes back.
  Run(ARRANGE_BY_MENU_START);
  // Position 0 is the name column, so plain `ls` gives the order to expect.
  const Names byName = Ls(album, "");
  EXPECT_EQ(Await(byName), byName);
  EXPECT_TRUE(State(VIEW_CUSTOMSORT).IsEnabled());
  EXPECT_FALSE(State(VIEW_CUSTOMSORT).IsRadio());
  EXPECT_EQ(State(VIEW_SORTFORWARD).GetCheck(), 1);
  ASSERT_TRUE(Run(VIEW_CUSTOMSORT));
  EXPECT_EQ(Await(custom), custom);

  // Two folders are no single plain folder.
  browser->BrowseFolders({hub->GetItem(album.string()), hub->GetItem((root / "other").string())},
                         0);
  // Four pictures from the album and x.jpg from the other folder.
  ASSERT_TRUE(PumpUntil([&] { return Controller()->GetItemCount(true) == 5; }, 20000));
  EXPECT_FALSE(State(VIEW_CUSTOMSORT).IsEnabled());
  // The removal refuses even when sent past its update (an accelerator's way).
  ui::RouteCmdMsg(browser.get(), VIEW_DELETECUSTOMSORT, ui::CN_COMMAND, nullptr);
  // The flag still being set shows that the refused command left the album's custom order alone.
  EXPECT_TRUE(hub->GetItem(album.string())->GetFolderFlag());

  // Back on the folder alone: removing the custom order lists it by name again.
  Browse(album);
  ASSERT_TRUE(PumpUntil([&] { return State(VIEW_DELETECUSTOMSORT).IsEnabled(); }, 10000));
  ASSERT_TRUE(Run(VIEW_DELETECUSTOMSORT));
  EXPECT_EQ(Await(byName), byName);
  EXPECT_FALSE(State(VIEW_CUSTOMSORT).IsEnabled());
}

TEST_F(ViewCommandsTest, APickedSortFieldThatIsAColumnIsRefusedAndAnotherBecomesTheUserField) {
  RecordingPickers pickers;
  PickerDialogsSlot() = &pickers;
  Open(album);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_FALSE(State(VIEW_USERSORTFIELD).IsEnabled());

  pickers.pickedGroup = 1;  // the date column's field
  pickers.pickedTag = 10;
  // Boxes are counted from here, so one shown earlier doesn't matter: the refused field adds
  // exactly one and the accepted field adds none.
  const std::size_t boxesBefore = boxes.size();
  ASSERT_TRUE(Run(VIEW_PICK_SORT_FIELD));
  EXPECT_EQ(pickers.runs, 1);
  ASSERT_EQ(boxes.size(), boxesBefore + 1);
  EXPECT_EQ(boxes.back(), resources::LoadString(1052));
  EXPECT_FALSE(FileList().Access()->HasUserSortField());
  int group = 0, tag = 0;
  FileList().Access()->GetSortField(&group, &tag);
  // The refusal leaves the sort on the fixture's name column, group 1 and tag 4.
  EXPECT_EQ(group, 1);
  EXPECT_EQ(tag, 4);

  pickers.pickedGroup = 2;  // the rating: no column
  pickers.pickedTag = 21;
  ASSERT_TRUE(Run(VIEW_PICK_SORT_FIELD));
  EXPECT_EQ(boxes.size(), boxesBefore + 1);
  EXPECT_TRUE(FileList().Access()->GetUserSortField(&group, &tag));
  EXPECT_EQ(group, 2);
  EXPECT_EQ(tag, 21);
  EXPECT_TRUE(State(VIEW_USERSORTFIELD).IsEnabled());
  EXPECT_EQ(State(VIEW_USERSORTFIELD).GetCheck(), 1);

  // Sorting by a column takes the mark off the user field but doesn't forget it, so the next
  // command can bring back 2 and 21 without the picker.
  Run(ARRANGE_BY_MENU_START);
  EXPECT_EQ(State(VIEW_USERSORTFIELD).GetCheck(), 0);
  ASSERT_TRUE(Run(VIEW_USERSORTFIELD));
  FileList().Access()->GetSortField(&group, &tag);
  EXPECT_EQ(group, 2);
  EXPECT_EQ(tag, 21);
  EXPECT_EQ(State(VIEW_USERSORTFIELD).GetCheck(), 1);
}

// ---------------------------------------------------------------- filters and new files

TEST_F(ViewCommandsTest, FiltersKeepingOnlyImagesListThemAndTheSelectionStays) {
  ImagesOnlyFilters filters;
  BrowserDialogsSlot() = &filters;
  // The note and the subfolder are made before Open(), whose wait expects all six entries while
  // the filters are still wide.
  picora::test::WriteFile(album / "notes.txt", "a note");
  fs::create_directory(album / "sub");
  Open(album);
  ASSERT_FALSE(HasFatalFailure());
  Select({"c.jpg"});
  FocusList();
  Key(Qt::Key_I, Qt::AltModifier);
  EXPECT_EQ(filters.runs, 1);
  const Names images{"a.jpg", "b.jpg", "c.jpg", "d.jpg"};
  EXPECT_EQ(Await(images), images);
  EXPECT_EQ(Selected(), Names{"c.jpg"});
}

TEST_F(ViewCommandsTest, ShiftF5ListsNewFilesDropsGoneOnesAndSelectsAsTheOptionSays) {
  Open(album);
  ASSERT_FALSE(HasFatalFailure());
  int round = 0;
  for (bool autoSelect : {true, false}) {
    SCOPED_TRACE(autoSelect ? "new files selected" : "selection kept");
    // Each round has its own folder, fresh0 and fresh1, so the second doesn't start with the files
    // the first one added.
    const fs::path folder = root / ("fresh" + std::to_string(round++));
    MakeAlbum(folder);
    ASSERT_FALSE(HasFatalFailure());
    Browse(folder);
    FileList().Access()->autoSelectNewFiles = autoSelect ? 1 : 0;
    Select({"a.jpg"});
    for (const char* name : {"e.jpg", "f.jpg", "g.jpg"}) MakeJpeg(folder / name, 40);
    fs::remove(folder / "b.jpg");
    FocusList();
    Key(Qt::Key_F5, Qt::ShiftModifier);
    // Four files, three new and one gone: 4 + 3 - 1 = 6.
    ASSERT_TRUE(PumpUntil([&] { return Controller()->GetItemCount(true) == 6; }, 10000));
    Names shown = Shown();
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, (Names{"a.jpg", "c.jpg", "d.jpg", "e.jpg", "f.jpg", "g.jpg"}));
    EXPECT_EQ(Selected(), autoSelect ? (Names{"e.jpg", "f.jpg", "g.jpg"}) : Names{"a.jpg"});
  }
}

TEST_F(ViewCommandsTest, AFolderThatCannotBeReadKeepsItsList) {
  Open(album);
  ASSERT_FALSE(HasFatalFailure());
  // With the automatic refresh off the list still holds four. A check that did read the folder
  // would come to three, so four afterwards shows that the failed read changed nothing.
  fs::remove(album / "b.jpg");
  struct Case {
    const char* name;
    bool byPermissions;  // root reads every folder whatever its permissions
    void (*breakIt)(const fs::path&);
    void (*mendIt)(const fs::path&);
  };
  const Case cases[] = {
      {"no permission", true, [](const fs::path& p) { fs::permissions(p, fs::perms::none); },
       [](const fs::path& p) { fs::permissions(p, fs::perms::owner_all); }},
      {"the system refuses to open it", false,
       [](const fs::path&) {
         // The hook gives back an error number in place of opening the folder, which works for
         // root too, where permissions would not.
         browse::FolderOpenFaultHook() = [](const std::string&) { return EACCES; };
       },
       [](const fs::path&) { browse::FolderOpenFaultHook() = nullptr; }},
      {"its share went away", false,
       [](const fs::path&) {
         browse::FolderOpenFaultHook() = [](const std::string&) { return EIO; };
       },
       [](const fs::path&) { browse::FolderOpenFaultHook() = nullptr; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Permissions don't stop root, so this case would fail there for the wrong reason.
    if (c.byPermissions && ::geteuid() == 0) continue;
    c.breakIt(album);
    Run(VIEW_CHECKFORNEWFILES);
    QApplication::processEvents();
    // Mended only after the check and the events waiting behind it have run, so that they meet the
    // broken folder.
    c.mendIt(album);
    EXPECT_EQ(Controller()->GetItemCount(true), 4);
    CDirRefTable listed;
    browser->GetViewFilter()->GetItems(listed);
    EXPECT_EQ(listed.size(), 4u);
  }
  // Readable again, the file that went is dropped.
  Run(VIEW_CHECKFORNEWFILES);
  EXPECT_TRUE(PumpUntil([&] { return Controller()->GetItemCount(true) == 3; }, 10000));
}

TEST_F(ViewCommandsTest, AutomaticRefreshStopsAndStartsWatchingTheScope) {
  // Turned on before the window opens, because the fixture had switched it off.
  FileList().Access()->autoRefresh = 1;
  Open(album);
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<std::string> scope{album.string()};
  ASSERT_TRUE(PumpUntil([&] { return browser->GetWatchedFolders() == scope; }, 10000));
  EXPECT_EQ(State(VIEW_AUTOCHECKFORNEWFILES).GetCheck(), 1);
  ASSERT_TRUE(Run(VIEW_AUTOCHECKFORNEWFILES));
  EXPECT_EQ(FileList().Access()->autoRefresh, 0);
  EXPECT_TRUE(browser->GetWatchedFolders().empty());
  EXPECT_EQ(State(VIEW_AUTOCHECKFORNEWFILES).GetCheck(), 0);
  ASSERT_TRUE(Run(VIEW_AUTOCHECKFORNEWFILES));
  EXPECT_EQ(FileList().Access()->autoRefresh, 1);
  // Read without waiting: the command has to set the watch up again before it returns.
  EXPECT_EQ(browser->GetWatchedFolders(), scope);
}

// ---------------------------------------------------------------- preview, columns, layout

TEST_F(ViewCommandsTest, PreviewSizesAndColumnWidths) {
  Open(album);
  ASSERT_FALSE(HasFatalFailure());
  const std::pair<UINT, int> sizes[] = {{PREVIEW_FULLSIZE, 0},
                                        {PREVIEW_HALFSIZE, 1},
                                        {PREVIEW_QUARTERSIZE, 2},
                                        {PREVIEW_EIGHTHSIZE, 3},
                                        {PREVIEW_AUTOSIZE, 4}};
  for (auto [id, mode] : sizes) {
    ASSERT_TRUE(MenuItem(id)) << id;
    MenuItem(id)->trigger();
    EXPECT_EQ(options.GetBrowserOptions().Access()->previewMode, mode) << id;
    // No mark shows the size in force.
    EXPECT_FALSE(State(id).IsRadio());
    EXPECT_EQ(State(id).GetCheck(), 0);
  }

  // The columns fit their contents, by the accelerator.
  List()->SetColumnWidth(0, 8);
  FocusList();
  Key(Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
  EXPECT_GT(List()->GetColumnWidth(0), 8);
}

TEST_F(ViewCommandsTest, ResetLayoutBringsBackTheFirstArrangement) {
  Open(album);
  ASSERT_FALSE(HasFatalFailure());
  const auto first = Layout();
  // The first two pane commands and the third work as toggles, so the result noted beside each
  // holds only from the first arrangement. The second call comes after the reset has restored it.
  const auto rearrange = [&] {
    Run(VIEW_FOLDERTREE);  // hidden
    Run(VIEW_SEARCHBAR);   // shown
    Run(VIEW_PROPERTIES);  // hidden
    browser->addDockWidget(Qt::RightDockWidgetArea, browser->GetPreviewBar());
    QApplication::processEvents();
  };
  rearrange();
  Run(VIEW_MAXIMIZEFILELIST);
  // Without a real change here, the comparison after the reset would prove nothing.
  ASSERT_NE(Layout(), first);
  QAction* reset = MenuItem(VIEW_RESET);
  ASSERT_TRUE(reset);
  reset->trigger();
  QApplication::processEvents();
  EXPECT_FALSE(browser->IsFileListMaximized());
  EXPECT_TRUE(Layout() == first);

  // A settings folder from before the first layout was stored: the layout stays.
  platform::RegDeleteTree(platform::HKEY_CURRENT_USER, CBrowser::DefaultLayoutKey().c_str());
  rearrange();
  const auto rearranged = Layout();
  Run(VIEW_RESET);
  QApplication::processEvents();
  EXPECT_TRUE(Layout() == rearranged);
  // The search bar is hidden at first, so its being shown confirms that the rearrangement took
  // effect and that the reset didn't touch it.
  EXPECT_FALSE(browser->GetSearchBar()->isHidden());
}

}  // namespace
