// The tiles and thumbnail-caption picker over a fresh catalog's fields and a window's
// file-list options, driven by its controls: stored lines stay out of the tree and come back
// under re-made group nodes, picked fields go in after the selected row, line counts are
// typed into their cells (one digit, 1 to 9), Reset gives the mode's defaults, OK stores
// the table (read back from the settings store) and Cancel nothing. The real Options
// dialog's button opens it on the window's options.
#include "properties/tiles_picker.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "app/options_dialog/options_dlg.h"
#include "app/options_dialog/options_pages.h"
#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "filelist/file_list_controller.h"
#include "picker_fixture.h"
#include "properties/picker_dialogs.h"
#include "qt_environment.h"
#include "test_env.h"

namespace {

using picker_test::HTREEITEM;
using D = CTilesPickerDialog;
using Field = std::pair<int, int>;       // group, tag
using Line = std::tuple<int, int, int>;  // group, tag, lines
using app::COptionsDlg;
using app::COptionsNewThumbnailDisplayDlg;

constexpr const char* kKey = "Software\\PicoraTest\\TilesPicker";

// Each test gets its own options object on the test key. Store fills it, Open shows a picker on
// it, and Stored reads the result back, so a test calls them in that order with the same mode.
class TilesPickerTest : public picker_test::PickerFixture {
 protected:
  void TearDown() override {
    // The dialog works on the options, so it goes first, and both go before the base fixture takes
    // down what it set up.
    dialog.reset();
    options.reset();
    PickerFixture::TearDown();
  }
  void Store(int mode, const std::vector<Line>& lines) {
    browse::CTilesInfoTable table;
    // The table takes ownership of the entries allocated below.
    table.ownsItems = 1;
    // Line is ordered group, tag, lines, while CTilesInfo takes the tag first, hence the swapped
    // indices.
    for (const Line& l : lines)
      table.Add(new browse::CTilesInfo{std::get<1>(l), std::get<0>(l), std::get<2>(l)});
    auto access = options->GetFileListOptions().Access();
    if (mode == D::kTilesMode)
      access->SetTilesLines(table);
    else
      access->SetThumbsLines(table);
  }
  // Takes the options as a parameter so that a test can read the live object or a second one
  // loaded from the settings store.
  static std::vector<Line> Stored(app::COptions& from, int mode) {
    browse::CTilesInfoTable table;
    auto access = from.GetFileListOptions().Access();
    if (mode == D::kTilesMode)
      access->GetTilesLines(table);
    else
      access->GetThumbsLines(table);
    std::vector<Line> lines;
    for (int i = 0; i < table.GetCount(); ++i)
      lines.emplace_back(table.GetAt(i)->group, table.GetAt(i)->tag, table.GetAt(i)->lines);
    return lines;
  }
  void Open(int mode) {
    dialog = std::make_unique<D>(hub.get(), options->GetFileListOptions(), nullptr, mode);
    ASSERT_TRUE(dialog->Create());
    // The size is fixed and events are processed before any click, because the click helpers
    // compute their points from the laid-out cells.
    dialog->resize(700, 500);
    QApplication::processEvents();
  }
  ui::ListCtrl& List() { return *dialog->GetList(); }
  CMultiplePropertyPickerDialogTree& Tree() { return *dialog->GetTree(); }
  // Reads the rows from their data and checks on the way that the Lines column shows the same
  // count, so each comparison of Rows() covers the display too.
  std::vector<Line> Rows() {
    std::vector<Line> rows;
    for (int r = 0; r < List().GetItemCount(); ++r) {
      const TilesData* data = dialog->RowData(r);
      rows.emplace_back(data->group, data->field->code, data->lines);
      EXPECT_EQ(List().GetItemText(r, 1), std::to_string(data->lines)) << r;
    }
    return rows;
  }
  void ClickRow(int row) {
    const RECT r = List().GetSubItemRect(row, 0, ui::LVIR_BOUNDS);
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {},
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  }
  // Clicks the row's Lines cell, types the keys and presses Enter.
  void TypeLines(int row, const QString& keys) {
    const RECT r = List().GetSubItemRect(row, 1, ui::LVIR_BOUNDS);
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {},
                      QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    // The editor need not exist as soon as the click returns, so it is awaited for up to two
    // seconds.
    ASSERT_TRUE(picora::test::PumpUntil([&] { return List().GetEditControl() != nullptr; }, 2000));
    QLineEdit* edit = List().GetEditControl();
    // With the old count selected, the first accepted key replaces it instead of being added to
    // it.
    edit->selectAll();
    QTest::keyClicks(edit, keys);
    QTest::keyClick(edit, Qt::Key_Return);
    // The editor has closed before the caller looks at the row.
    ASSERT_TRUE(picora::test::PumpUntil([&] { return List().GetEditControl() == nullptr; }, 2000));
  }
  const TilesData* DataOf(HTREEITEM item) { return dialog->DataOf(item); }
  // Searches by group and code together and skips nodes without a field. The tests read a null
  // result as a field that the tree doesn't offer.
  HTREEITEM FieldItem(const Field& f) {
    return Find(Tree(), [&](HTREEITEM item) {
      const TilesData* d = DataOf(item);
      return d && d->field && d->group == f.first && d->field->code == f.second;
    });
  }
  // A group node is told from a field node by its null field pointer.
  HTREEITEM GroupItem(int group) {
    return Find(Tree(), [&](HTREEITEM item) {
      const TilesData* d = DataOf(item);
      return d && !d->field && d->group == group;
    });
  }
  // The fields of the mode's defaults in display order.
  std::vector<Line> Defaults(int flag) {
    const ClientFieldRow* rows = nullptr;
    int count = 0;
    metadata->GetRows(rows, count);
    std::vector<std::pair<int, Line>> found;
    // The index in the client table is the field's code. Empty rows, hidden fields and fields
    // without the mode's flag are left out; the rest start with one line.
    for (int code = 0; code < count; ++code) {
      const MetadataField* f = rows[code].field.get();
      if (f && (f->flags & flag) && !D::IsHiddenField(code))
        found.push_back({f->order, Line{rows[code].group, code, 1}});
    }
    // Fields with the same order value keep their code order, so the expected list is unambiguous.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<Line> out;
    for (const auto& f : found) out.push_back(f.second);
    return out;
  }
  // A field of an EXIF sub-group that the tree offers.
  Field ExifField(int skip) {
    // Counts skip down over the offered fields of all sub-groups in turn: 0 gives the first field,
    // 1 the second, even if that one lies in the next sub-group.
    for (int g = D::kFirstExifSubgroup; g <= D::kLastExifSubgroup; ++g)
      for (int code : Offered(g))
        if (skip-- == 0) return {g, code};
    // This failure doesn't end the test, so a pair that is no real field is returned.
    ADD_FAILURE() << "too few EXIF fields";
    return {-1, -1};
  }

  std::unique_ptr<app::COptions> options = std::make_unique<app::COptions>(kKey);
  std::unique_ptr<D> dialog;
};

TEST_F(TilesPickerTest, StoredLinesAreListedAndComeBackUnderReMadeGroupNodes) {
  // Every EXIF field stored: the EXIF node and all its sub-groups are gone from the tree. A
  // hand-edited count of 0 is shown and stored as 1.
  std::vector<Line> stored;
  for (int code : Offered(D::kExifGroup)) stored.emplace_back(D::kExifGroup, code, 2);
  for (int g = D::kFirstExifSubgroup; g <= D::kLastExifSubgroup; ++g)
    for (int code : Offered(g)) stored.emplace_back(g, code, 1);
  // The test changes the second line and removes the last one, so these must be different lines.
  ASSERT_GT(stored.size(), 2u);
  std::get<2>(stored[1]) = 0;
  Store(D::kTilesMode, stored);
  Open(D::kTilesMode);
  EXPECT_EQ(dialog->windowTitle().toStdString(), "並列檢視內容");
  std::vector<Line> shown = stored;
  std::get<2>(shown[1]) = 1;
  EXPECT_EQ(Rows(), shown);
  EXPECT_EQ(GroupItem(D::kExifGroup), nullptr);
  // This field's whole sub-group is stored, so no node for it is left. Removing the row has to
  // build the sub-group and the EXIF node above it again.
  const Line last = stored.back();
  const Field lastField{std::get<0>(last), std::get<1>(last)};
  EXPECT_EQ(FieldItem(lastField), nullptr);
  // 16 and 23 are never offered.
  for (HTREEITEM item : AllItems(Tree()))
    if (const TilesData* d = DataOf(item); d && d->field) {
      EXPECT_NE(d->field->code, 16);
      EXPECT_NE(d->field->code, 23);
      EXPECT_EQ(StateImage(Tree(), item), 3);
    }

  // Removed with Delete: back under its group, under a new EXIF node.
  ClickRow(int(stored.size()) - 1);
  // The last row can be removed but has nowhere to move down to.
  EXPECT_TRUE(Enabled(*dialog, D::kRemoveId));
  EXPECT_FALSE(Enabled(*dialog, D::kDownId));
  QTest::keyClick(&List(), Qt::Key_Delete);
  const HTREEITEM back = FieldItem(lastField);
  ASSERT_NE(back, nullptr);
  const HTREEITEM group = Tree().GetParentItem(back);
  ASSERT_NE(group, nullptr);
  EXPECT_EQ(DataOf(group)->group, lastField.first);
  ASSERT_NE(Tree().GetParentItem(group), nullptr);
  EXPECT_EQ(DataOf(Tree().GetParentItem(group))->group, D::kExifGroup);
  EXPECT_TRUE(group->isExpanded());
  EXPECT_EQ(List().GetItemCount(), int(stored.size()) - 1);
  // The last row is selected again.
  EXPECT_EQ(List().GetSelectedItems(), std::vector<int>{int(stored.size()) - 2});

  Click(*dialog, ui::IDOK);
  ASSERT_EQ(dialog->GetResult(), ui::IDOK);
  dialog.reset();
  options->SaveAll();
  // A second options object on the same key sees only what SaveAll wrote, so this checks the
  // settings store and not the live object.
  app::COptions reread(kKey);
  // The removed row is gone from the expectation, while the corrected count of 1 stays in it.
  shown.pop_back();
  EXPECT_EQ(Stored(reread, D::kTilesMode), shown);
}

TEST_F(TilesPickerTest, PickedFieldsGoAfterTheSelectedRowAndCountsAreTypedIntoTheirCells) {
  const Field first{1, Offered(1).front()};
  const Field second{2, Offered(2).front()};
  // Different counts, 1 and 2, show whether each count stays with its field when rows are inserted
  // between them.
  Store(D::kCaptionsMode, {{first.first, first.second, 1}, {second.first, second.second, 2}});
  Open(D::kCaptionsMode);
  EXPECT_EQ(dialog->windowTitle().toStdString(), "縮圖標題內容");
  const Field x = ExifField(0), y = ExifField(1);
  // The selection sets the insertion point: after row 0 the two new fields become rows 1 and 2,
  // and the old row 1 becomes row 3.
  ClickRow(0);
  ClickTick(Tree(), FieldItem(x));
  ClickTick(Tree(), FieldItem(y));
  EXPECT_TRUE(Enabled(*dialog, D::kAddId));
  Click(*dialog, D::kAddId);
  EXPECT_EQ(Rows(), (std::vector<Line>{{first.first, first.second, 1},
                                       {x.first, x.second, 1},
                                       {y.first, y.second, 1},
                                       {second.first, second.second, 2}}));
  EXPECT_EQ(List().GetSelectedItems(), (std::vector<int>{1, 2}));
  std::string exif;
  metadata->GetGroupName(D::kExifGroup, exif);
  // A search limited to position 0 is a prefix test: the text of a sub-group's field starts with
  // the name of the EXIF group.
  EXPECT_EQ(List().GetItemText(1, 0).rfind(exif + ": ", 0), 0u) << List().GetItemText(1, 0);

  // 0, a letter and two digits do nothing; 3 sets three lines.
  for (const char* keys : {"0", "x"}) {
    TypeLines(2, keys);
    EXPECT_EQ(dialog->RowData(2)->lines, 1) << keys;
  }
  // The 3 is taken and the 7 dropped, so the count becomes 3, not 37.
  TypeLines(2, "37");
  EXPECT_EQ(dialog->RowData(2)->lines, 3);
  EXPECT_EQ(List().GetItemText(2, 1), "3");
  // The name column is never edited.
  ClickRow(1);
  // The second click lands on a row that is already selected, which is when list views usually
  // start editing a label.
  ClickRow(1);
  QApplication::processEvents();
  EXPECT_EQ(List().GetEditControl(), nullptr);

  // Move down and up.
  ClickRow(2);
  // Down and up again cancel out, so the order stored below is the one from the insertion.
  Click(*dialog, D::kDownId);
  EXPECT_EQ(std::get<1>(Rows()[3]), y.second);
  Click(*dialog, D::kUpId);
  EXPECT_EQ(std::get<1>(Rows()[2]), y.second);

  Click(*dialog, ui::IDOK);
  ASSERT_EQ(dialog->GetResult(), ui::IDOK);
  const std::vector<Line> expected{{first.first, first.second, 1},
                                   {x.first, x.second, 1},
                                   {y.first, y.second, 3},
                                   {second.first, second.second, 2}};
  EXPECT_EQ(Stored(*options, D::kCaptionsMode), expected);
  // The sum over all rows: 1 + 1 + 3 + 2 = 7.
  EXPECT_EQ(options->GetFileListOptions().Access()->GetThumbsLineCount(), 7);
}

TEST_F(TilesPickerTest, ResetGivesTheModesDefaultsAndCancelKeepsTheOptions) {
  struct Case {
    int mode;
    int flag;
  } cases[] = {{D::kTilesMode, kFieldTilesLine}, {D::kCaptionsMode, kFieldThumbnailLine}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const Field kept{2, Offered(2).back()};
    // Four lines can't be mistaken for a default, since those are expected with one line each.
    Store(c.mode, {{kept.first, kept.second, 4}});
    const std::vector<Line> before = Stored(*options, c.mode);
    Open(c.mode);
    Click(*dialog, D::kResetId);
    const std::vector<Line> defaults = Defaults(c.flag);
    // With no defaults, the comparison and the loop below would pass without checking anything.
    ASSERT_FALSE(defaults.empty());
    EXPECT_EQ(Rows(), defaults);
    // Reset must also take the default fields out of the tree, as adding them by hand does.
    for (const Line& l : defaults) EXPECT_EQ(FieldItem({std::get<0>(l), std::get<1>(l)}), nullptr);
    Click(*dialog, ui::IDCANCEL);
    EXPECT_EQ(dialog->GetResult(), ui::IDCANCEL);
    // The next round stores its lines and opens its own dialog, so this one is closed first.
    dialog.reset();
    EXPECT_EQ(Stored(*options, c.mode), before);
  }
}

TEST_F(TilesPickerTest, TheOptionsDialogsButtonOpensThePickerOnTheWindowsOptions) {
  RegisterPickerDialogs();
  const Field field{1, Offered(1).front()};
  // Starting from an empty table, the one picked field is the whole expected result.
  Store(D::kTilesMode, {});
  COptionsDlg sheet(nullptr, options.get(), hub.get(), true);
  sheet.SetStartPage(124);
  ASSERT_TRUE(sheet.Create());
  // The start page given above must be this page; the cast gives null for any other.
  auto* page = dynamic_cast<COptionsNewThumbnailDisplayDlg*>(sheet.GetActivePage());
  ASSERT_NE(page, nullptr);
  // The picker runs modally: it is driven once it shows.
  bool seen = false;
  // Queued before the click, because click() returns only after the modal picker has closed. The
  // picker's own event loop runs this callback.
  QTimer::singleShot(0, [&] {
    auto* picker = dynamic_cast<D*>(QApplication::activeModalWidget());
    if (!picker) {
      ADD_FAILURE() << "no picker shown";
      return;
    }
    seen = true;
    HTREEITEM item = Find(*picker->GetTree(), [&](HTREEITEM i) {
      const TilesData* d = picker->DataOf(i);
      return d && d->field && d->group == field.first && d->field->code == field.second;
    });
    ASSERT_NE(item, nullptr);
    ClickTick(*picker->GetTree(), item);
    Click(*picker, D::kAddId);
    // Ends the modal loop, which lets click() below return.
    Click(*picker, ui::IDOK);
  });
  auto* button = qobject_cast<QAbstractButton*>(
      page->GetDlgItem(COptionsNewThumbnailDisplayDlg::kTileLinesId));
  ASSERT_NE(button, nullptr);
  button->click();
  // Shows that the callback really reached a picker.
  EXPECT_TRUE(seen);
  EXPECT_EQ(Stored(*options, D::kTilesMode), (std::vector<Line>{{field.first, field.second, 1}}));
}

TEST_F(TilesPickerTest, TheTilesViewShowsTheChosenLinesOfATaggedJpeg) {
  namespace fs = std::filesystem;
  const fs::path folder = picora::test::MakeTempDir("tiles-picker") / "Camera";
  fs::create_directories(folder);
  const fs::path jpeg = folder / "tagged.jpg";
  // The test needs the convert and exiftool programs; a missing one gives a non-zero status and
  // stops it here.
  ASSERT_EQ(std::system(("convert -size 64x48 xc:'#808080' '" + jpeg.string() + "'").c_str()), 0);
  ASSERT_EQ(std::system(("exiftool -q -overwrite_original -Make=Zavtest -Model=Tiler '" +
                         jpeg.string() + "'")
                            .c_str()),
            0);
  // No tile lines at first, so those checked at the end can only come from the picker.
  Store(D::kTilesMode, {});
  options->GetDisplayOptions().Access()->showTipOfDay = 0;
  options->GetFileListOptions().Access()->listStyle = 4;  // tiles
  // Declared before the browser, which holds a pointer to it, and so destroyed after it.
  app::CPicoraColorManager colors;
  auto browser =
      std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, options.get(), &colors});
  ASSERT_TRUE(browser->LoadFrame());
  browser->resize(1024, 700);
  browser->ShowFirstTime();
  browser->BrowsePath(folder.string());
  CFileListController* list = browser->GetFileListController();
  ASSERT_TRUE(picora::test::PumpUntil([&] { return list->GetItemCount(true) == 1; }, 20000));
  const DirEntryRefCountPtr item = list->GetItem(0);
  // Being listed is not enough: the tags shown below come from the catalog, so the test also waits
  // until the file is catalogued.
  ASSERT_TRUE(picora::test::PumpUntil([&] { return item->IsCatalogued(); }, 15000));

  // The EXIF maker and model, the model on three lines.
  Open(D::kTilesMode);
  // The model is looked up as the code right after the maker's, in the same group.
  const Field make = FieldNamed("製造商"), model{make.first, make.second + 1};
  for (const Field& f : {make, model}) {
    const HTREEITEM node = FieldItem(f);
    ASSERT_NE(node, nullptr) << f.first << "/" << f.second;
    ClickTick(Tree(), node);
  }
  Click(*dialog, D::kAddId);
  ASSERT_EQ(List().GetItemCount(), 2);
  // Row 1 is the model, as the fields were ticked in the order maker, model.
  TypeLines(1, "3");
  Click(*dialog, ui::IDOK);

  // The open browser must have taken over the new lines as soon as OK returns; nothing is reloaded
  // or awaited here.
  EXPECT_EQ(list->GetTileEntryCount(), 2);
  EXPECT_EQ(list->GetTileLineCount(0), 1);
  EXPECT_EQ(list->GetTileLineCount(1), 3);
  std::string text;
  // The text may arrive later than the layout, so it is polled, and the last text read is printed
  // if it never matches.
  EXPECT_TRUE(picora::test::PumpUntil(
      [&] { return list->GetTileField(0, 0, text) && text == "Zavtest"; }, 15000))
      << text;
  // Read without waiting, as the maker's text from the same file is already there.
  EXPECT_TRUE(list->GetTileField(0, 1, text));
  EXPECT_EQ(text, "Tiler");
  // The picker shares the options and the hub with the browser and is destroyed before the window
  // closes.
  dialog.reset();
  CloseWindow(browser);
}

}  // namespace
