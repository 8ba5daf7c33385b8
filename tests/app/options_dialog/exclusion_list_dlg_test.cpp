// The excluded-folders dialog over a catalog double: what it lists, and what Add, Remove and
// Reset do to the catalog and to the list.
#include "app/options_dialog/exclusion_list_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>

#include "app/settings/options.h"
#include "exclusion_doubles.h"
#include "ui/common_dialogs.h"
#include "ui/controls/list_box.h"
#include "ui/message_box.h"

namespace app {
namespace {

using test::FakeCatalog;
using Paths = std::vector<std::string>;

// Runs the excluded-folders dialog directly over the catalog double, without the Options dialog
// around it. Message boxes and the folder picker are answered from boxAnswer and picked, both read
// at the time of the call, so a test can change them between clicks.
class ExclusionListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousBox_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return boxAnswer;
    });
    previousPicker_ = ui::SetFolderPickerHook(
        [this](const ui::FolderPickerRequest&) -> std::optional<std::string> { return picked; });
  }
  void TearDown() override {
    // The dialog holds pointers to options and catalog and may use the hooks, so it goes first,
    // while all of them are still in place.
    dlg.reset();
    ui::SetMessageBoxHook(previousBox_);
    ui::SetFolderPickerHook(previousPicker_);
  }
  // Fill the catalog before calling this: the list is taken from it as the dialog opens. A second
  // call replaces the earlier dialog, which lets a test loop over cases.
  COptionsExclusionListDlg& Open() {
    dlg = std::make_unique<COptionsExclusionListDlg>(nullptr, &options, &catalog);
    dlg->Create();
    return *dlg;
  }
  void Click(UINT id) { dlg->GetDlgItem<QAbstractButton>(id)->click(); }
  ui::ListBox* List() { return dlg->GetDlgItem<ui::ListBox>(COptionsExclusionListDlg::kListId); }
  bool RemoveEnabled() { return dlg->GetDlgItem(COptionsExclusionListDlg::kRemoveId)->isEnabled(); }
  // Presses OK and then tells whether the dialog reports a change. It ends the dialog, so it
  // belongs after the last click of a test.
  bool Closed() {
    dlg->OnOK();
    return dlg->IsChanged();
  }

  FakeCatalog catalog;
  COptions options;
  std::unique_ptr<COptionsExclusionListDlg> dlg;
  std::vector<std::string> boxes;
  // Yes by default, so Reset goes ahead unless a test answers otherwise.
  int boxAnswer = ui::IDYES;
  std::optional<std::string> picked;

 private:
  ui::MessageBoxHook previousBox_;
  ui::FolderPickerHook previousPicker_;
};

TEST_F(ExclusionListTest, ListsOrdinaryExcludedFoldersOnly) {
  // Two of the four are left out: /media/card sits on a removable drive, and no item can be made
  // for /gone. The other two keep the catalog's order.
  catalog.excluded = {"/home/u/tmp", "/media/card", "/gone", "/srv/cache"};
  catalog.removable = {"/media/card"};
  catalog.missing = {"/gone"};
  Open();
  EXPECT_EQ(dlg->GetListedPaths(), (Paths{"/home/u/tmp", "/srv/cache"}));
  EXPECT_EQ(List()->GetCurSel(), 0);
  EXPECT_TRUE(RemoveEnabled());
  // Leaving out the two hidden folders while filling the list does not count as a change.
  EXPECT_FALSE(Closed()) << "nothing changed";
  EXPECT_EQ(dlg->GetResult(), ui::IDOK);
}

TEST_F(ExclusionListTest, AnEmptyListDisablesRemove) {
  Open();
  EXPECT_TRUE(dlg->GetListedPaths().empty());
  EXPECT_FALSE(RemoveEnabled());
}

TEST_F(ExclusionListTest, AddingAParentDropsTheChildrenItCovers) {
  catalog.excluded = {"/data/photos/raw", "/data/photos/raw/old", "/data/other", "/data2"};
  Open();
  // The trailing slash is dropped when the item is looked up, so the catalog is given
  // /data/photos.
  picked = "/data/photos/";
  Click(COptionsExclusionListDlg::kAddId);
  // One call in all: the two covered children leave the list without being included again in the
  // catalog one by one.
  EXPECT_EQ(catalog.calls, (Paths{"+/data/photos"}));
  // The listed child is under the new entry now; "/data2" only shares a prefix of its name.
  EXPECT_EQ(dlg->GetListedPaths(), (Paths{"/data/other", "/data2", "/data/photos"}));
  EXPECT_TRUE(Closed());
}

TEST_F(ExclusionListTest, AddIntoAnEmptyListSelectsAndEnables) {
  Open();
  picked = "/home/u/Downloads";
  Click(COptionsExclusionListDlg::kAddId);
  EXPECT_EQ(dlg->GetListedPaths(), (Paths{"/home/u/Downloads"}));
  // The list had no selection to keep, so the new entry becomes the selected one and Remove has
  // something to act on.
  EXPECT_EQ(List()->GetCurSel(), 0);
  EXPECT_TRUE(RemoveEnabled());
}

TEST_F(ExclusionListTest, CancelledOrRefusedAddLeavesTheListAlone) {
  catalog.excluded = {"/a"};
  Open();
  picked.reset();
  Click(COptionsExclusionListDlg::kAddId);
  // The first click was a cancelled picker; this one gets a folder, but the catalog refuses it.
  // Neither may add a row or report a change.
  catalog.failExclude = true;
  picked = "/b";
  Click(COptionsExclusionListDlg::kAddId);
  EXPECT_EQ(dlg->GetListedPaths(), (Paths{"/a"}));
  EXPECT_FALSE(Closed());
}

TEST_F(ExclusionListTest, RemoveSelectsTheEntryBefore) {
  // The selection moves to the row before the removed one, and stays at 0 when there is none
  // before: 2 gives 1, 1 gives 0, 0 gives 0.
  struct Case {
    int selected;
    Paths left;
    int selectedAfter;
  } cases[] = {
      {2, {"/a", "/b"}, 1},
      {0, {"/b", "/c"}, 0},
      {1, {"/a", "/c"}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    // The catalog is shared by all the cases, so the entries and calls of the previous one are
    // cleared before the next dialog reads it.
    catalog.Reset();
    catalog.excluded = {"/a", "/b", "/c"};
    Open();
    List()->SetCurSel(c.selected);
    Click(COptionsExclusionListDlg::kRemoveId);
    EXPECT_EQ(dlg->GetListedPaths(), c.left);
    EXPECT_EQ(List()->GetCurSel(), c.selectedAfter);
    EXPECT_EQ(catalog.excluded, c.left);
    EXPECT_TRUE(Closed());
  }
}

TEST_F(ExclusionListTest, RemovingTheLastEntryDisablesRemove) {
  catalog.excluded = {"/a"};
  Open();
  Click(COptionsExclusionListDlg::kRemoveId);
  EXPECT_TRUE(dlg->GetListedPaths().empty());
  EXPECT_FALSE(RemoveEnabled());
}

TEST_F(ExclusionListTest, RefusedRemoveKeepsTheEntry) {
  catalog.excluded = {"/a", "/b"};
  // The catalog answers false before it touches its entries, and the row must stay because the
  // folder is still excluded.
  catalog.failInclude = true;
  Open();
  Click(COptionsExclusionListDlg::kRemoveId);
  EXPECT_EQ(dlg->GetListedPaths(), (Paths{"/a", "/b"}));
  EXPECT_FALSE(Closed());
}

// A folder that vanished while the dialog was open has no item: the user is told, and the
// catalog is not handed an empty item.
TEST_F(ExclusionListTest, RemovingAVanishedFolderSaysSo) {
  catalog.excluded = {"/a"};
  Open();
  // Set after Open, so /a is already listed when its lookup starts to fail.
  catalog.missing = {"/a"};
  Click(COptionsExclusionListDlg::kRemoveId);
  ASSERT_EQ(boxes.size(), 1u);
  // The message says that /a could not be removed from the exclusion list.
  EXPECT_EQ(boxes[0], "無法從排除列表移除 /a");
  EXPECT_TRUE(catalog.calls.empty());
  EXPECT_EQ(dlg->GetListedPaths(), (Paths{"/a"}));
}

TEST_F(ExclusionListTest, ResetIncludesTheListedAndExcludesTheDefaults) {
  catalog.excluded = {"/x", "/y"};
  catalog.defaults = {"/x", "/tmp", "/var/cache"};
  Open();
  Click(COptionsExclusionListDlg::kResetId);
  EXPECT_EQ(boxes.size(), 1u);
  // The listed folders are included first and the defaults excluded afterwards. The order matters
  // for /x, which is in both: the other way round, its inclusion would undo the default just set.
  EXPECT_EQ(catalog.calls, (Paths{"-/x", "-/y", "+/x", "+/tmp", "+/var/cache"}));
  EXPECT_EQ(dlg->GetListedPaths(), (Paths{"/x", "/tmp", "/var/cache"}));
  EXPECT_EQ(List()->GetCurSel(), 0);
  EXPECT_TRUE(RemoveEnabled());
  EXPECT_TRUE(Closed());
}

TEST_F(ExclusionListTest, ResetReportsAChangeEvenWhenTheDefaultsMatch) {
  catalog.excluded = {"/tmp"};
  catalog.defaults = {"/tmp"};
  Open();
  Click(COptionsExclusionListDlg::kResetId);
  EXPECT_EQ(dlg->GetListedPaths(), (Paths{"/tmp"}));
  // The list reads the same before and after, but Reset did act on the catalog, so it still counts
  // as a change and gives bit 0x20000.
  EXPECT_TRUE(Closed());
  DWORD mask = 0;
  EXPECT_EQ(dlg->GetChangeFlags(mask), 0x20000u);
}

TEST_F(ExclusionListTest, ResetAnsweredNoOrRefusedChangesNothing) {
  catalog.excluded = {"/x"};
  catalog.defaults = {"/tmp"};
  Open();
  // Answering No stops before the first catalog call. The second round answers Yes but has the
  // exclusions refused, and the dialog then keeps its list and reports no change.
  boxAnswer = ui::IDNO;
  Click(COptionsExclusionListDlg::kResetId);
  EXPECT_TRUE(catalog.calls.empty());
  boxAnswer = ui::IDYES;
  catalog.failExclude = true;
  Click(COptionsExclusionListDlg::kResetId);
  EXPECT_EQ(dlg->GetListedPaths(), (Paths{"/x"}));
  EXPECT_FALSE(Closed());
}

// Folder names differ by case here: a list that only changed the case of an entry changed.
TEST_F(ExclusionListTest, AnEntryThatChangedOnlyInCaseCountsAsAChange) {
  catalog.excluded = {"/Photos"};
  Open();
  Click(COptionsExclusionListDlg::kRemoveId);
  picked = "/photos";
  Click(COptionsExclusionListDlg::kAddId);
  // One entry before and one after, so a comparison of counts, or of text without case, would miss
  // this change.
  EXPECT_EQ(dlg->GetListedPaths(), (Paths{"/photos"}));
  EXPECT_TRUE(Closed());
}

TEST_F(ExclusionListTest, EscapeStillReportsWhatTheButtonsChanged) {
  catalog.excluded = {"/a"};
  Open();
  Click(COptionsExclusionListDlg::kRemoveId);
  // Remove has already acted on the catalog, and cancelling does not take it back, so the caller
  // still has to hear of it.
  dlg->OnCancel();
  EXPECT_TRUE(dlg->IsChanged());
}

}  // namespace
}  // namespace app
