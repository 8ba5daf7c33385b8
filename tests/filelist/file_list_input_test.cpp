// The file list's input through real key, mouse and wheel events: its own navigation and
// range selection in thumbnails, type-ahead, hot tracking with Ctrl, Ctrl+wheel, and
// renaming real files in place.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <string>

#include "file_list_draw_doubles.h"
#include "foundation/util/message_box.h"

using filelist_test::FileListFixture;

// ---------------------------------------------------------------- rules

TEST(FileListNavigation, MovesByTheLayoutMetrics) {
  // 10 items, 4 per row, 2 rows per page.
  struct Case {
    const char* name;
    // A page is 4 * 2 = 8 items: from 0 it leads to 8 and from 9 to 1, while 5 + 8 = 13 is cut to
    // the last index 9. Rows are not cut that way: 2 - 4 and 6 + 4 fall outside 0 to 9, so the
    // index stays where it was.
    int key, current, count;
    bool filmstrip;
    // -1 says there is nowhere to go, either because the list is empty or because the key is not a
    // navigation key. A move that is blocked returns the current index instead.
    int expected;
  } cases[] = {
      {"page down stops at the last item", Qt::Key_PageDown, 5, 10, false, 9},
      {"page down by a whole page", Qt::Key_PageDown, 0, 10, false, 8},
      {"page up stops at the first item", Qt::Key_PageUp, 5, 10, false, 0},
      {"page up by a whole page", Qt::Key_PageUp, 9, 10, false, 1},
      {"up one row", Qt::Key_Up, 5, 10, false, 1},
      {"up from the first row stays", Qt::Key_Up, 2, 10, false, 2},
      {"down one row", Qt::Key_Down, 5, 10, false, 9},
      {"down past the end stays", Qt::Key_Down, 6, 10, false, 6},
      {"left stops at 0", Qt::Key_Left, 0, 10, false, 0},
      {"right stops at the end", Qt::Key_Right, 9, 10, false, 9},
      {"home", Qt::Key_Home, 7, 10, false, 0},
      {"end", Qt::Key_End, 2, 10, false, 9},
      {"filmstrip: up does not move", Qt::Key_Up, 5, 10, true, 5},
      {"filmstrip: down does not move", Qt::Key_Down, 5, 10, true, 5},
      {"filmstrip: page up goes to the first", Qt::Key_PageUp, 5, 10, true, 0},
      {"filmstrip: page down goes to the last", Qt::Key_PageDown, 5, 10, true, 9},
      {"filmstrip: right still steps", Qt::Key_Right, 5, 10, true, 6},
      {"an empty list", Qt::Key_Home, 0, 0, false, -1},
      {"not a navigation key", Qt::Key_A, 3, 10, false, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CFileListCtrl::NavigateIndex(c.key, c.current, c.count, 4, 2, c.filmstrip),
              c.expected)
        << c.name;
}

// The extension is what the editor does not show and a rename must add back. It is empty when the
// shown name already ends in it, whatever the case of the letters, so that "photo.JPG" does not
// become "photo.JPG.JPG".
TEST(FileListRenaming, KeepsTheHiddenExtension) {
  struct Case {
    const char* name;
    std::string display, path;
    bool folder;
    std::string expected;
  } cases[] = {
      {"extension hidden", "photo", "/p/photo.JPG", false, ".JPG"},
      {"extension shown", "photo.JPG", "/p/photo.JPG", false, ""},
      {"shown in another case", "PHOTO.jpg", "/p/photo.JPG", false, ""},
      {"a folder never gets one", "Album", "/p/album.2024", true, ""},
      {"the last dot only", "archive.tar", "/p/archive.tar.gz", false, ".gz"},
      {"no dot at all", "Read me", "/p/README", false, ""},
      {"no file name", "x", "", false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CFileListCtrl::HiddenExtension(c.display, c.path, c.folder), c.expected) << c.name;
}

// The limit counts bytes and not characters, as file systems do for names.
TEST(FileListRenaming, CutsNamesAtWholeCharacters) {
  EXPECT_EQ(CFileListCtrl::LimitLabelText(std::string(300, 'a'), 255).size(), 255u);
  // Three-byte characters: 85 fill 255 bytes exactly; one byte less keeps only 84.
  std::string wide;
  // 127 characters make 381 bytes, well past both limits. A limit of 254 leaves 2 bytes after 84
  // characters, too few for another one, so the result ends at 252.
  for (int i = 0; i < 127; ++i) wide += "\xe7\x85\xa7";
  EXPECT_EQ(CFileListCtrl::LimitLabelText(wide, 255), wide.substr(0, 255));
  EXPECT_EQ(CFileListCtrl::LimitLabelText(wide, 254), wide.substr(0, 252));
  EXPECT_EQ(CFileListCtrl::LimitLabelText("short", 255), "short");
}

// ---------------------------------------------------------------- keys and mouse

namespace {

class InputFixture : public FileListFixture {
 protected:
  // Thumbnails laid out 4 to a row, 2 rows to a page.
  void OpenGrid(int items) {
    AddItems(items);
    // The first size is only provisional: the cell size can be read once the list is open, and the
    // final geometry is worked out from it.
    Open(kViewThumbnails, 800, 600);
    const SIZE cell = list->GetCellSize();
    // The 4 pixels are the gap that the controller's GetThumbSpacing answers in both directions.
    const int stepX = int(cell.cx) + 4, stepY = int(cell.cy) + 4;
    // The extra 30 and 20 pixels give some slack without making room for a fifth column or a third
    // row; the assertions below hold that to be so, since the expected indices in the tests depend
    // on it.
    list->setGeometry(0, 0, 4 * stepX + 30, 2 * stepY + 20);
    QApplication::processEvents();
    ASSERT_EQ(list->GetItemsPerRow(), 4);
    ASSERT_EQ(list->GetRowsPerPage(), 2);
  }
  // The point is in viewport coordinates, so mouse events made from it go to list->viewport() and
  // not to the list itself.
  QPoint CellCentre(int item) {
    const RECT cell = list->GetThumbCellRect(item);
    return QPoint((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  }
  void Click(int item, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, CellCentre(item));
  }
  void Type(const char* text) {
    QTest::keyClicks(list, text);
    // Input still pending is handled now, so that the focus can be compared right after typing.
    list->ProcessPendingInput();
  }
  // Sends the timer message directly instead of waiting for the timeout, which empties the typed
  // text at once.
  void ResetTypeAhead() { list->SendMessage(platform::WM_TIMER, CFileListCtrl::kTypeAheadTimer); }
};

}  // namespace

TEST_F(InputFixture, NavigationKeysMoveFocusAndSelectionInThumbnails) {
  OpenGrid(10);
  struct Case {
    const char* name;
    int key;
    int from;
    bool filmstrip;
    int expected;
  } cases[] = {
      {"page down", Qt::Key_PageDown, 5, false, 9},
      {"page up", Qt::Key_PageUp, 5, false, 0},
      {"down a row", Qt::Key_Down, 1, false, 5},
      {"filmstrip up stays", Qt::Key_Up, 5, true, 5},
      {"filmstrip down stays", Qt::Key_Down, 5, true, 5},
      {"filmstrip page down", Qt::Key_PageDown, 5, true, 9},
  };
  for (const Case& c : cases) {
    // The flag changes without a reload, so the list has to ask the controller again for these
    // cases to pass.
    controller->filmstrip = c.filmstrip;
    // The cases share one list, so each starts from its own focus and not from where the last one
    // ended.
    FocusOnly(c.from);
    QTest::keyClick(list, Qt::Key(c.key));
    EXPECT_EQ(Focused(), c.expected) << c.name;
    EXPECT_EQ(Selected(), std::vector<int>{c.expected}) << c.name;
  }
  // Ctrl moves only the focus; Shift extends from the anchor.
  controller->filmstrip = false;
  FocusOnly(1);
  QTest::keyClick(list, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(Focused(), 2);
  EXPECT_EQ(Selected(), std::vector<int>{1});
}

TEST_F(InputFixture, ShiftClickSelectsFromTheAnchor) {
  OpenGrid(10);
  struct Case {
    const char* name;
    Qt::KeyboardModifiers extra;
    std::vector<int> expected;
  } cases[] = {
      {"shift alone keeps only the range", {}, {3, 4, 5, 6, 7}},
      {"with ctrl the other selection stays", Qt::ControlModifier, {1, 3, 4, 5, 6, 7}},
  };
  for (const Case& c : cases) {
    // A plain click drops the selection of the previous case and sets the anchor at 7; the range
    // to 3 then runs backwards.
    Click(7);  // the anchor
    // Selects item 1 by state alone, which leaves the anchor at 7. It is the other selection that
    // only Ctrl+Shift keeps.
    list->SetItemState(1, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    Click(3, Qt::ShiftModifier | c.extra);
    EXPECT_EQ(Selected(), c.expected) << c.name;
  }
}

// The names sit at indices 0 to 4. "b" with the focus on 1 starts at 2 and finds berry; with the
// focus on 3 it passes cherry and apple and wraps to banana at 1.
TEST_F(InputFixture, TypeAheadFindsNamesByTheirStart) {
  for (const char* name : {"apple", "banana", "berry", "bread", "cherry"}) AddItem(name);
  Open(kViewThumbnails, 500, 300);
  struct Case {
    const char* name;
    int focus;
    const char* typed;
    int expected;
  } cases[] = {
      {"one letter searches after the focus", 1, "b", 2},
      {"and wraps to the first match", 3, "b", 1},
      {"more letters search from the focus itself", 1, "br", 3},
      {"a capital finds the small letter", 0, "B", 1},
      {"no match leaves the focus", 2, "z", 2},
  };
  for (const Case& c : cases) {
    // Without this the "b" left from one case would join the next one's "b" to "bb", which matches
    // no name.
    ResetTypeAhead();
    FocusOnly(c.focus);
    Type(c.typed);
    EXPECT_EQ(Focused(), c.expected) << c.name;
    EXPECT_EQ(Selected(), std::vector<int>{c.expected}) << c.name;
  }
  // The buffer empties when the timer fires.
  ResetTypeAhead();
  EXPECT_TRUE(list->GetTypeAhead().empty());
}

TEST_F(InputFixture, CtrlHotTrackingReportsTheItemAndItsEnd) {
  OpenGrid(10);
  const QPoint at = CellCentre(2);
  // Ctrl is carried by the event itself, as no key is really held down; the later key release is
  // what ends the tracking.
  QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton,
                   Qt::NoButton, Qt::ControlModifier);
  QApplication::sendEvent(list->viewport(), &move);
  ASSERT_EQ(controller->hotChanges, (std::vector<std::pair<int, int>>{{-1, 2}}));
  EXPECT_EQ(list->GetCtrlHotItem(), 2);
  QTest::keyRelease(list, Qt::Key_Control);
  EXPECT_EQ(controller->hotChanges.back(), std::make_pair(2, -1));
  EXPECT_EQ(list->GetCtrlHotItem(), -1);
  // Letting go of Ctrl reports even when nothing was hot.
  QTest::keyRelease(list, Qt::Key_Control);
  // The last entry was (2, -1) before, so finding (-1, -1) here proves that a new report was made.
  EXPECT_EQ(controller->hotChanges.back(), std::make_pair(-1, -1));
}

TEST_F(InputFixture, CtrlWheelStepsTheSizeAndStillScrolls) {
  // 60 items at 4 to a row make 15 rows with 2 on a page, so there is something to scroll.
  OpenGrid(60);
  QScrollBar* bar = list->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  // The wheel is turned up, which can only lower the bar's value if it does not start at 0.
  bar->setValue(bar->maximum());
  const QPoint at = CellCentre(list->GetTopIndex());
  // An angle delta of 120 is one notch of a common wheel, positive for away from the user; a
  // single step to a larger size is expected for it.
  QWheelEvent wheel(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(list->viewport(), &wheel);
  EXPECT_EQ(controller->sizeSteps, std::vector<bool>{true});
  EXPECT_LT(bar->value(), bar->maximum());
}

// ---------------------------------------------------------------- renaming

namespace {

// Answers message boxes with OK while it lives, so that no modal box stops the test, and keeps
// their texts for counting. The hook holds this object's address, so the object must stay in place
// until its destructor puts the previous hook back.
struct Boxes {
  Boxes() {
    previous = foundation::SetMessageBoxHook([this](const foundation::MessageBoxRequest& r) {
      texts.push_back(r.text);
      return foundation::IDOK;
    });
  }
  ~Boxes() { foundation::SetMessageBoxHook(previous); }
  foundation::MessageBoxHook previous;
  std::vector<std::string> texts;
};

}  // namespace

TEST_F(InputFixture, RenamingInPlace) {
  struct Case {
    const char* name;
    std::string shown, file;
    bool folder;
    std::string typed;  // empty: Escape
    std::string fileAfter;
    // message expects exactly one box, and none otherwise; reopens expects an editor to be open
    // again at the end.
    bool message, reopens;
  } cases[] = {
      {"the hidden extension is kept", "photo", "photo.JPG", false, "beach", "beach.JPG", false,
       false},
      {"a folder gets no extension", "album", "album", true, "trip", "trip", false, false},
      {"a colon is refused and the editor reopens", "photo", "photo.JPG", false, "a:b", "photo.JPG",
       true, true},
      {"an unchanged name ends the edit", "photo", "photo.JPG", false, "photo", "photo.JPG", false,
       false},
      {"escape ends the edit", "photo", "photo.JPG", false, "", "photo.JPG", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from an empty folder and table: a beach.JPG left by the first case would
    // still be there, and the new item must land at index 0, which is the one edited.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    controller->items.clear();
    AddItem(c.shown, c.file, c.folder);
    Open(kViewThumbnails, 400, 300);
    FocusOnly(0);
    // Made anew for each case, so texts starts empty, and in place before the edit can raise a
    // box.
    Boxes boxes;
    QLineEdit* edit = list->BeginLabelEdit(0);
    ASSERT_NE(edit, nullptr);
    // The editor starts with the shown name, "photo" and not "photo.JPG"; typing "beach" therefore
    // has to end as beach.JPG on disk.
    EXPECT_EQ(edit->text().toStdString(), c.shown);
    if (c.typed.empty()) {
      QTest::keyClick(edit, Qt::Key_Escape);
    } else {
      edit->setText(QString::fromStdString(c.typed));
      QTest::keyClick(edit, Qt::Key_Return);
    }
    // The editor reopens from a timer: waited for where it reopens; where it does not, the
    // timer was never started, so nothing can reopen it later.
    if (c.reopens)
      EXPECT_TRUE(QTest::qWaitFor([&] { return list->GetEditControl() != nullptr; }, 60000));
    else
      EXPECT_FALSE(list->HasTimer(CFileListCtrl::kReopenEditTimer));
    // Looks at the disk and not at the controller's table, so a rename that was only noted would
    // not pass.
    EXPECT_TRUE(std::filesystem::exists(folder / c.fileAfter));
    EXPECT_EQ(boxes.texts.size(), c.message ? 1u : 0u);
    EXPECT_EQ(list->GetEditControl() != nullptr, c.reopens);
    // The colon case ends with an open editor, which is closed before the next round replaces the
    // window.
    list->CancelEditLabel();
    // Gives events still pending a moment to run while this case's window and message hook are
    // there.
    QTest::qWait(5);
  }
}

TEST_F(InputFixture, RenamingIsRefusedWhereItMayNotStart) {
  AddItem("photo", "photo.JPG");
  AddItem("locked.jpg");
  controller->items[1].renamable = false;
  Open(kViewThumbnails, 400, 300);
  EXPECT_EQ(list->BeginLabelEdit(1), nullptr);  // the controller does not allow it
  // Only this flag differs from the successful call below, so the refusal must come from the
  // hidden labels.
  controller->labels = false;
  EXPECT_EQ(list->BeginLabelEdit(0), nullptr);  // labels hidden in thumbnails
  controller->labels = true;
  QLineEdit* edit = list->BeginLabelEdit(0);
  ASSERT_NE(edit, nullptr);
  // The name is held to NAME_MAX bytes less the kept extension, at whole characters.
  std::string wide;
  // 100 characters are 300 bytes. The limit is 255 less the 4 bytes of ".JPG", so 251, and whole
  // characters fit up to 83 * 3 = 249.
  for (int i = 0; i < 100; ++i) wide += "\xe7\x85\xa7";
  // The length is held while the text is in the editor, so it can be checked without committing
  // the rename.
  edit->setText(QString::fromStdString(wide));
  EXPECT_LE(edit->text().toUtf8().size(), 255 - 4);
  EXPECT_EQ(edit->text().toUtf8().size() % 3, 0);
  list->CancelEditLabel();
}
