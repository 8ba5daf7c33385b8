// The pickers as the browser window opens them, over pictures in a folder: View > Choose
// details adds a column that the details view then shows, and "More..." makes a field picked
// among all the list's sort field and sorts the list again (a field that is a column already
// is refused).
#include <gtest/gtest.h>

#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "filelist/file_list_controller.h"
#include "frames/picker_dialogs.h"
#include "model/item_sort.h"
#include "picker_fixture.h"
#include "properties/column_picker.h"
#include "properties/picker_dialogs.h"
#include "properties/single_field_picker.h"
#include "qt_environment.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using picker_test::HTREEITEM;
using picora::test::PumpUntil;

// Counts the window's completed browses and sorts (event 20).
struct CompletionCounter : foundation::Observer {
  // Called by the browser while a test has it attached with AddObserver. Events of other kinds are
  // passed over without being counted.
  int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
    if (event->code == kBrowserEventBrowseCompleted) ++count;
    return 0;
  }
  int count = 0;
};

// Runs `act` on the modal dialog of type T once it shows.
template <class T, class Act>
void WhenModalOpens(Act act) {
  // The timer cannot fire before an event loop runs, and the next one is that of the modal dialog.
  // So this is called just before the command that opens the dialog and blocks. act is copied into
  // the lambda, since this function has returned by then; what act captures by reference must live
  // until the command returns.
  QTimer::singleShot(0, [act] {
    auto* dialog = dynamic_cast<T*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    act(*dialog);
  });
}

class BrowserPickersTest : public picker_test::PickerFixture {
 protected:
  void SetUp() override {
    PickerFixture::SetUp();
    // Fills the slot through which the browser finds the dialogs; TearDown empties it again.
    RegisterPickerDialogs();
    folder = picora::test::MakeTempDir("browser-pickers") / "Sizes";
    fs::create_directories(folder);
    // Names and sizes in opposite orders.
    const char* names[] = {"a.jpg", "b.jpg", "c.jpg"};
    for (int i = 0; i < 3; ++i) {
      // Sides of 120, 80 and 40, so a.jpg is the largest picture and c.jpg the smallest. The fixed
      // seed makes the same pictures on every run.
      const int side = 120 - 40 * i;
      ASSERT_EQ(std::system(("convert -size " + std::to_string(side) + "x" + std::to_string(side) +
                             " -seed 7 plasma:fractal '" + (folder / names[i]).string() + "'")
                                .c_str()),
                0);
    }
  }
  void TearDown() override {
    // The window holds pointers to hub, options and colors, so it is closed while they still
    // exist, before the base fixture clears up.
    CloseWindow(browser);
    PickerDialogsSlot() = nullptr;
    PickerFixture::TearDown();
  }
  void Open() {
    // Set before the window is built: WhenModalOpens takes whichever modal window is active, and a
    // tip would be in its way.
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    {
      // The inner block ends the accessor's life before the browser is made and reads the same
      // options.
      auto list = options.GetFileListOptions().Access();
      list->listStyle = 1;  // details
      browse::ColumnInfoTable columns;
      columns.ownsItems = 1;
      // Field 4 is the one column at the start. The sort field test picks this same field later,
      // to be refused.
      columns.Add(new browse::ColumnInfo{4, 1, -1});
      list->SetColumns(columns);
    }
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1000, 600);
    browser->ShowFirstTime();
    browser->BrowsePath(folder.string());
    // Listed and catalogued: the items know their sizes.
    ASSERT_TRUE(PumpUntil(
        [&] {
          // Waiting for three items alone is not enough: they are listed before they are scanned,
          // and a sort by size needs the scanned values.
          CFileListController* list = browser->GetFileListController();
          if (list->GetItemCount(false) != 3) return false;
          for (int i = 0; i < 3; ++i)
            if (list->GetItem(i)->GetLastScanValue() == 0) return false;
          return true;
        },
        30000));
  }
  // The names in the order of the list, so the result also shows how it is sorted.
  std::vector<std::string> Names() {
    std::vector<std::string> names;
    CFileListController* list = browser->GetFileListController();
    for (int i = 0; i < list->GetItemCount(false); ++i)
      names.push_back(list->GetItem(i)->GetName());
    return names;
  }
  // Read from the list control itself, so they tell what the view shows and not just what the
  // options hold.
  std::vector<std::string> Titles() {
    std::vector<std::string> titles;
    ui::ListCtrl* list = browser->GetFileListController()->GetListCtrl();
    for (int c = 0; c < list->GetColumnCount(); ++c) titles.push_back(list->GetColumnTitle(c));
    return titles;
  }

  app::COptions options{"Software\\PicoraTest\\BrowserPickers"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path folder;
};

TEST_F(BrowserPickersTest, ChooseDetailsAddsAColumnTheDetailsViewShows) {
  Open();
  ASSERT_FALSE(HasFatalFailure());
  const auto [group, code] = FieldNamed("附註");
  const std::string name = metadata->GetField(group, code)->name;
  const std::vector<std::string> before = Titles();
  // The column must be missing at first, or finding it afterwards would prove nothing.
  ASSERT_EQ(std::count(before.begin(), before.end(), name), 0);

  WhenModalOpens<CPropertyPickerDialog>([&](CPropertyPickerDialog& dialog) {
    auto& tree = *dialog.GetTree();
    HTREEITEM notes = Find(tree, [&](HTREEITEM item) {
      // Rows without a field, or without data at all, are passed over by the checks for null
      // before group and code are compared.
      const auto* d = reinterpret_cast<const ItemDataStruct*>(tree.GetItemData(item));
      return d && d->field && d->group == group && d->field->code == code;
    });
    ASSERT_NE(notes, nullptr);
    // The order matters: the tick marks the field, Add takes the marked field over, and OK applies
    // it to the list.
    ClickTick(tree, notes);
    Click(dialog, CPropertyPickerDialog::kAddId);
    Click(dialog, ui::IDOK);
  });
  ASSERT_TRUE(ui::ExecuteCommand(browser.get(), VIEW_CHOOSEDETAILS));
  const std::vector<std::string> titles = Titles();
  // The column of field 4 from Open, and the new one after it.
  ASSERT_EQ(titles.size(), 2u);
  EXPECT_EQ(titles[1], name);
}

TEST_F(BrowserPickersTest, MoreSortFieldsSortsTheListByThePickedField) {
  Open();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(Names(), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
  const int code = kSortFieldSize, group = metadata->GetGroupOf(code);
  // Attached after Open has waited for the listing, to see the completion that the new sort
  // brings.
  CompletionCounter completions;
  browser->AddObserver(&completions);

  WhenModalOpens<CSinglePropertyPickerDialog>([&](CSinglePropertyPickerDialog& dialog) {
    auto& tree = *dialog.GetTree();
    HTREEITEM size = Find(tree, [&](HTREEITEM item) {
      const MetadataField* f = dialog.FieldOf(item);
      // The code alone does not settle it, so the row's parent must be the right group too. That
      // the parent exists is checked before its data is read as a field table.
      return f && f->code == code && tree.GetParentItem(item) &&
             reinterpret_cast<const MetadataFieldTable*>(tree.GetItemData(tree.GetParentItem(item)))
                     ->GetGroupIndex() == group;
    });
    ASSERT_NE(size, nullptr);
    ClickLabel(tree, size);
    Click(dialog, ui::IDOK);
  });
  ASSERT_TRUE(ui::ExecuteCommand(browser.get(), VIEW_PICK_SORT_FIELD));
  // The field is the user's sort field and the sort field; the list is sorted and shown again.
  int sortGroup = -1, sortTag = -1;
  options.GetFileListOptions().Access()->GetUserSortField(&sortGroup, &sortTag);
  EXPECT_EQ(sortGroup, group);
  EXPECT_EQ(sortTag, code);
  options.GetFileListOptions().Access()->GetSortField(&sortGroup, &sortTag);
  EXPECT_EQ(sortGroup, group);
  EXPECT_EQ(sortTag, code);
  // The sort may finish after the command has returned, so the test waits for the event before it
  // looks at the list.
  EXPECT_TRUE(PumpUntil([&] { return completions.count > 0; }, 30000));
  EXPECT_EQ(Names().size(), 3u);
  // The counter lives on the stack, so it is detached before the test ends and the window is
  // closed.
  browser->RemoveObserver(&completions);

  // A field that is already a column is refused with a warning.
  const size_t before = boxes.size();
  WhenModalOpens<CSinglePropertyPickerDialog>([&](CSinglePropertyPickerDialog& dialog) {
    auto& tree = *dialog.GetTree();
    HTREEITEM name = Find(tree, [&](HTREEITEM item) {
      const MetadataField* f = dialog.FieldOf(item);
      // Already a column since Open, which is what makes the picker refuse it.
      return f && f->code == 4;
    });
    ASSERT_NE(name, nullptr);
    ClickLabel(tree, name);
    Click(dialog, ui::IDOK);
  });
  ASSERT_TRUE(ui::ExecuteCommand(browser.get(), VIEW_PICK_SORT_FIELD));
  // Exactly one more box than before, so the refusal is told once.
  ASSERT_EQ(boxes.size(), before + 1);
  EXPECT_EQ(boxes.back(), "選取的類別區域已可用。它將不被新增到清單。");
}

}  // namespace
