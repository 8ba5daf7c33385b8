/*
 * Splits the entries of one lookup list between an available and a chosen side and hands back the
 * ids on the chosen side. Each row carries its entry's id as item data, so the two lists are
 * themselves the working state: FillLists puts an entry into one of them, MoveSelected carries
 * text and id across, and OnOK reads the ids back from the rows. The caller's vector is read while
 * the lists are filled and written only in OnOK, so leaving the dialog another way keeps it as it
 * was.
 */
#include "trees/dialogs/multi_selection_dialog.h"

#include <algorithm>
#include <string>

#include "model/data_manager.h"
#include "model/database_session.h"
#include "ui/views/list_ctrl.h"

namespace {

ui::DialogTemplate MultiSelectionTemplate() {
  using namespace ui::tpl;
  constexpr DWORD kList = ui::LVS_REPORT | ui::LVS_NOCOLUMNHEADER | ui::LVS_SHOWSELALWAYS;
  return Template(CMultiSelectionDlg::kTemplateId, "多值選取對話框")
      .Row(Column()
               .Row(Label("可用的選擇(&A):"))
               .Row(ListView(CMultiSelectionDlg::kAvailableId, kList).Chars(24).Lines(10))
               .Stretch(),
           Column()
               .Row(Stretch())
               .Row(Push(CMultiSelectionDlg::kAssignId, "指定(&S) ->").Disabled())
               .Row(Push(CMultiSelectionDlg::kRemoveId, "<- 移除(&R)").Disabled())
               .Row(Stretch()),
           Column()
               .Row(Label("已存在的選擇(&E):"))
               .Row(ListView(CMultiSelectionDlg::kChosenId, kList).Chars(24).Lines(10))
               .Stretch())
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

// Inserts a row where the ascending order of the texts puts it (the lists' sorted style).
void AppendSorted(ui::ListCtrl* list, const std::string& text, std::int64_t id) {
  // The scan is linear and compares bytes, not by locale. With `<=` a new row lands after rows of
  // equal text: a second "B" added to A, B, C goes in at index 2, so equal texts stand in the
  // order they were added.
  int at = 0;
  const int count = list->GetItemCount();
  while (at < count && list->GetItemText(at, 0) <= text) ++at;
  const int row = list->InsertItem(at, text);
  list->SetItemData(row, std::uintptr_t(id));
}

}  // namespace

CMultiSelectionDlg::CMultiSelectionDlg(DataManager* hub, std::int64_t lookupListId,
                                       std::vector<std::int64_t>* chosenIds, QWidget* parent)
    : ui::Dialog(MultiSelectionTemplate(), parent),
      hub_(hub),
      lookupListId_(lookupListId),
      chosenIds_(chosenIds) {}

const ui::MessageMap& CMultiSelectionDlg::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CMultiSelectionDlg>(ui::Dialog::BaseMap())
          .Notify(kAssignId, ui::BN_CLICKED, &CMultiSelectionDlg::OnAssign)
          .Notify(kRemoveId, ui::BN_CLICKED, &CMultiSelectionDlg::OnRemove)
          .Notify(kAvailableId, ui::LVN_ITEMCHANGED, &CMultiSelectionDlg::OnItemChanged)
          .Notify(kChosenId, ui::LVN_ITEMCHANGED, &CMultiSelectionDlg::OnItemChanged);
  return map;
}

ui::ListCtrl* CMultiSelectionDlg::AvailableList() const {
  return GetDlgItem<ui::ListCtrl>(kAvailableId);
}

ui::ListCtrl* CMultiSelectionDlg::ChosenList() const {
  return GetDlgItem<ui::ListCtrl>(kChosenId);
}

bool CMultiSelectionDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  const int width = AvailableList()->viewport()->width();
  for (ui::ListCtrl* list : {AvailableList(), ChosenList()})
    list->InsertColumn(0, {}, ui::LVCFMT_LEFT, width);
  FillLists();
  UpdateButtons();
  return true;
}

void CMultiSelectionDlg::FillLists() {
  // Without a list id, a hub, a session or a successful query both lists stay empty.
  if (lookupListId_ == 0 || !hub_) return;
  CDatabaseSession* session = hub_->GetDatabase();
  std::vector<catalog::CDBLookupListItemRec> entries;
  if (!session || !session->GetLookupListItemArray(lookupListId_, entries)) return;
  // A null vector counts as nothing chosen. An id in it that matches no entry gets no row.
  const std::vector<std::int64_t> chosen = chosenIds_ ? *chosenIds_ : std::vector<std::int64_t>{};
  for (const catalog::CDBLookupListItemRec& entry : entries) {
    const bool isChosen = std::find(chosen.begin(), chosen.end(), entry.id) != chosen.end();
    AppendSorted(isChosen ? ChosenList() : AvailableList(), entry.value, entry.id);
  }
}

// Deleting a row shifts the later ones up, so the search steps back by one. With rows 1 and 2
// selected, row 1 goes, old row 2 becomes row 1, and the search after row 0 finds it.
void CMultiSelectionDlg::MoveSelected(ui::ListCtrl* from, ui::ListCtrl* to) {
  int row = from->GetNextItem(-1, ui::LVNI_SELECTED);
  while (row >= 0) {
    const std::string text = from->GetItemText(row, 0);
    const auto id = std::int64_t(from->GetItemData(row));
    from->DeleteItem(row);
    AppendSorted(to, text, id);
    // The next selected row is looked for from where the deleted one stood.
    row = from->GetNextItem(row - 1, ui::LVNI_SELECTED);
  }
  UpdateButtons();
}

void CMultiSelectionDlg::OnAssign() {
  MoveSelected(AvailableList(), ChosenList());
}

void CMultiSelectionDlg::OnRemove() {
  MoveSelected(ChosenList(), AvailableList());
}

void CMultiSelectionDlg::OnItemChanged() {
  UpdateButtons();
}

void CMultiSelectionDlg::UpdateButtons() {
  EnableDlgItem(kAssignId, AvailableList()->GetSelectedCount() > 0);
  EnableDlgItem(kRemoveId, ChosenList()->GetSelectedCount() > 0);
}

// The ids go out in the order of the rows, which is that of their texts, not in the order the
// caller's vector had.
void CMultiSelectionDlg::OnOK() {
  if (chosenIds_) {
    chosenIds_->clear();
    ui::ListCtrl* chosen = ChosenList();
    for (int row = 0; row < chosen->GetItemCount(); ++row)
      chosenIds_->push_back(std::int64_t(chosen->GetItemData(row)));
  }
  EndDialog(ui::IDOK);
}
