// The multi-value selection dialog over a real catalog lookup list, one entry of which has an
// id past 32 bits whose low half equals another entry's id: it starts where the caller's list
// puts it, can be chosen, and comes back whole; unknown ids are dropped; list id 0 asks the
// catalog nothing.
#include "trees/dialogs/multi_selection_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <memory>
#include <string>
#include <vector>

#include "../catalog/service_fixture.h"
#include "browser_window_fixture.h"
#include "catalog/storage/tables/lookup_list_tables.h"
#include "model/database_session.h"
#include "ui/views/list_ctrl.h"

namespace {

using D = CMultiSelectionDlg;

// A hub that counts its catalog requests.
class CountingHub : public DataManager {
 public:
  using DataManager::DataManager;
  CDatabaseSession* GetDatabase() override {
    ++asked;
    return DataManager::GetDatabase();
  }
  int asked = 0;
};

std::vector<std::string> Texts(ui::ListCtrl* list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list->GetItemCount(); ++i) texts.push_back(list->GetItemText(i, 0));
  return texts;
}

int RowOf(ui::ListCtrl* list, const std::string& text) {
  for (int i = 0; i < list->GetItemCount(); ++i)
    if (list->GetItemText(i, 0) == text) return i;
  return -1;
}

void Click(ui::Dialog& dialog, UINT id) {
  auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
  ASSERT_NE(button, nullptr) << id;
  ASSERT_TRUE(button->isEnabled()) << id;
  button->click();
}

class MultiSelectionDialogTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    counting = std::make_unique<CountingHub>(catalogFolder);
    catalog::test::ServiceCatalog direct(catalogFolder);
    catalog::CDBLookupListRec list;
    list.name = "Towns";
    list.keyName = "Key";
    list.valueName = "Value";
    list.keyHidden = 255;
    list.keyAutomatic = 1;
    ASSERT_EQ(direct.conn.GetLookupListInterface()->AddLookupList(&list), catalog::kDbOk);
    listId = list.id;
    // Entries through the window's catalog session; the last one's id is past 32 bits with
    // the same low half as the first one's.
    apple = Add("Apple");
    cherry = Add("Cherry");
    auto* items =
        direct.Table<catalog::CDBLookupListItemTable>(catalog::TableSlot::kLookupListItem);
    ASSERT_EQ(items->GetDataHandle()->SetNextAutoValue((std::int64_t(1) << 32) + apple), 0);
    banana = Add("Banana");
    ASSERT_EQ(banana, (std::int64_t(1) << 32) + apple);
  }
  void TearDown() override {
    dialog.reset();
    counting.reset();
    BrowserWindowFixture::TearDown();
  }
  std::int64_t Add(const std::string& value) {
    catalog::CDBLookupListItemRec rec;
    rec.lookupListId = listId;
    rec.value = value;
    EXPECT_TRUE(hub->GetDatabase()->AddLookupListItem(rec)) << value;
    return rec.id;
  }
  void Open(std::int64_t list) {
    dialog = std::make_unique<D>(counting.get(), list, &chosen);
    ASSERT_TRUE(dialog->Create());
  }
  bool Enabled(UINT id) const { return dialog->GetDlgItem(id)->isEnabled(); }

  std::unique_ptr<CountingHub> counting;
  std::int64_t listId = 0, apple = 0, cherry = 0, banana = 0;
  std::vector<std::int64_t> chosen;
  std::unique_ptr<D> dialog;
};

TEST_F(MultiSelectionDialogTest, AnEntryPast32BitsIsChosenAndComesBackWhole) {
  // The caller holds Apple and an id no entry has.
  chosen = {apple, 987654321};
  Open(listId);
  EXPECT_EQ(Texts(dialog->AvailableList()), (std::vector<std::string>{"Banana", "Cherry"}))
      << "the entry whose low half is Apple's does not start chosen";
  EXPECT_EQ(Texts(dialog->ChosenList()), std::vector<std::string>{"Apple"});
  EXPECT_FALSE(Enabled(D::kAssignId));
  EXPECT_FALSE(Enabled(D::kRemoveId));

  // Banana and Cherry selected and assigned: both move, sorted, and the buttons go grey.
  ui::ListCtrl* available = dialog->AvailableList();
  for (const char* name : {"Banana", "Cherry"})
    available->SetItemState(RowOf(available, name), ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  EXPECT_TRUE(Enabled(D::kAssignId));
  Click(*dialog, D::kAssignId);
  EXPECT_TRUE(Texts(available).empty());
  EXPECT_EQ(Texts(dialog->ChosenList()), (std::vector<std::string>{"Apple", "Banana", "Cherry"}));
  EXPECT_FALSE(Enabled(D::kAssignId));
  EXPECT_FALSE(Enabled(D::kRemoveId));

  // Apple back out, then OK: the caller's list holds the chosen rows' whole ids.
  ui::ListCtrl* chosenList = dialog->ChosenList();
  chosenList->SetItemState(RowOf(chosenList, "Apple"), ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  EXPECT_TRUE(Enabled(D::kRemoveId));
  Click(*dialog, D::kRemoveId);
  Click(*dialog, ui::IDOK);
  EXPECT_EQ(dialog->GetResult(), ui::IDOK);
  EXPECT_EQ(chosen, (std::vector<std::int64_t>{banana, cherry})) << "the unknown id is dropped";

  // Opened again over that list: the entry past 32 bits starts chosen, Apple does not.
  Open(listId);
  EXPECT_EQ(Texts(dialog->ChosenList()), (std::vector<std::string>{"Banana", "Cherry"}));
  EXPECT_EQ(Texts(dialog->AvailableList()), std::vector<std::string>{"Apple"});
}

TEST_F(MultiSelectionDialogTest, ListIdZeroAsksNothingAndOkEmptiesTheCallersList) {
  chosen = {apple};
  Open(0);
  EXPECT_EQ(counting->asked, 0);
  EXPECT_EQ(dialog->AvailableList()->GetItemCount(), 0);
  EXPECT_EQ(dialog->ChosenList()->GetItemCount(), 0);
  Click(*dialog, ui::IDCANCEL);
  EXPECT_EQ(chosen, std::vector<std::int64_t>{apple}) << "Cancel writes nothing";
  Open(0);
  Click(*dialog, ui::IDOK);
  EXPECT_TRUE(chosen.empty());
}

}  // namespace
