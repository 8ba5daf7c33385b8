#pragma once
// CMultiSelectionDlg: several entries of one catalog lookup list. The entries not chosen and
// the chosen ones stand in two sorted lists side by side, with buttons that move the selected
// rows across; OK rewrites the caller's list of chosen entry ids. Ids are kept whole (64-bit)
// in the rows and in the caller's list.
#include <cstdint>
#include <vector>

#include "ui/dialog.h"

class DataManager;
namespace ui {
class ListCtrl;
}  // namespace ui

class CMultiSelectionDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 215;
  static constexpr UINT kAvailableId = 3806;
  static constexpr UINT kChosenId = 3807;
  static constexpr UINT kAssignId = 3808;
  static constexpr UINT kRemoveId = 3738;

  // `chosenIds` is read when the dialog opens and rewritten on OK. A lookup-list id of 0
  // asks the catalog nothing.
  CMultiSelectionDlg(DataManager* hub, std::int64_t lookupListId,
                     std::vector<std::int64_t>* chosenIds, QWidget* parent = nullptr);

  bool OnInitDialog() override;
  void OnOK() override;

  ui::ListCtrl* AvailableList() const;
  ui::ListCtrl* ChosenList() const;

 protected:
  const ui::MessageMap& GetMessageMap() const override;

 private:
  void OnAssign();
  void OnRemove();
  void OnItemChanged();
  void FillLists();
  // Moves the selected rows of `from` into `to`.
  void MoveSelected(ui::ListCtrl* from, ui::ListCtrl* to);
  void UpdateButtons();

  DataManager* hub_;
  std::int64_t lookupListId_;
  std::vector<std::int64_t>* chosenIds_;
};
