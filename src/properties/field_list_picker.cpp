/*
 * Fields move between a tick tree and a list, and this base does the part that doesn't depend on
 * what the list stores. LoadFieldTables must succeed before BuildTree, which reads the tables it
 * fetched and hands each field either to the tree or to the derived picker's list. Every tree item
 * carries an ItemDataStruct made by NewData; one with a null field marks a group. Groups are
 * deleted when their last field leaves and made again when one returns, so group items must be
 * looked up, not kept.
 */
#include "properties/field_list_picker.h"

#include <algorithm>

#include "resources/strings.h"

CFieldListPicker::CFieldListPicker(DWORD listStyle, int listChars, ui::HTREEITEM insertAfter,
                                   DataManager* dataManager,
                                   app::COptions::Handle<app::CFileListOptions> options,
                                   QWidget* parent)
    : ui::Dialog(FieldListPickerTemplate(listStyle, listChars), parent),
      dataManager_(dataManager),
      options_(std::move(options)),
      insertAfter_(insertAfter) {
  SetControlClass(kTreeId, [this](QWidget* p, const ui::ControlTemplate& t) -> QWidget* {
    tree_ = new CMultiplePropertyPickerDialogTree(p);
    tree_->SetStyle(t.style);
    return tree_;
  });
  // MakeList is pure virtual here, so it can't be called from this constructor; the lambda puts
  // the call off until the dialog makes its controls. Until then tree_ and fieldList_ are null.
  SetControlClass(kListId, [this](QWidget* p, const ui::ControlTemplate&) -> QWidget* {
    fieldList_ = MakeList(p);
    return fieldList_;
  });
}

CFieldListPicker::~CFieldListPicker() = default;

const ui::MessageMap& CFieldListPicker::BaseMap() {
  using D = CFieldListPicker;
  // Built once and shared by the pickers. The handlers are virtual, so a click runs the derived
  // picker's OnAdd, OnReset, OnUp or OnDown.
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(kAddId, ui::BN_CLICKED, &D::OnAdd)
                              .Notify(kRemoveId, ui::BN_CLICKED, &D::OnRemove)
                              .Notify(kResetId, ui::BN_CLICKED, &D::OnReset)
                              .Notify(kUpId, ui::BN_CLICKED, &D::OnUp)
                              .Notify(kDownId, ui::BN_CLICKED, &D::OnDown);
  return map;
}

bool CFieldListPicker::LoadFieldTables(const std::string& caption) {
  setWindowTitle(QString::fromStdString(caption));
  SetDlgItemText(kAvailableLabelId, resources::LoadString(kAvailableString));
  SetDlgItemText(kShownLabelId, resources::LoadString(kShownString));
  CMetadataManager* manager = MetadataManagerOf(dataManager_);
  // The tests run left to right and stop at the first failure. After false the table pointers are
  // null, so BuildTree must not be called.
  if (!manager || !manager->GetRows(fieldRows_, fieldRowCount_) ||
      !manager->GetGroups(groups_, groupCount_) || !tree_ || !fieldList_ || !options_) {
    fieldRows_ = nullptr;
    groups_ = nullptr;
    UpdateButtons();
    return false;
  }
  // Init zeroes the tick count and sets the tick images, so it comes before any item is inserted.
  tree_->Init(this);
  return true;
}

ItemDataStruct* CFieldListPicker::ItemOf(ui::HTREEITEM item) const {
  return item && tree_ ? reinterpret_cast<ItemDataStruct*>(tree_->GetItemData(item)) : nullptr;
}

bool CFieldListPicker::CanRemove() const {
  return fieldList_ && fieldList_->GetItemCount() > 0 && !fieldList_->GetSelectedItems().empty();
}

void CFieldListPicker::UpdateButtons() {
  if (!fieldList_ || !tree_) {
    for (UINT id : {kAddId, kRemoveId, kUpId, kDownId}) EnableDlgItem(id, false);
    return;
  }
  EnableDlgItem(kRemoveId, CanRemove());
  const std::vector<int> selected = fieldList_->GetSelectedItems();
  // The arrows need exactly one selected row: of five rows, row 0 can only go down, row 4 only up,
  // row 2 both ways.
  const bool one = selected.size() == 1;
  EnableDlgItem(kUpId, one && selected.front() > 0);
  EnableDlgItem(kDownId, one && selected.front() < fieldList_->GetItemCount() - 1);
  EnableDlgItem(kAddId, tree_->GetFirstChecked() != nullptr);
}

// Group 0 gets no item: its own fields are left out and its sub-groups go straight under `parent`.
void CFieldListPicker::BuildTree(ui::HTREEITEM parent, int group) {
  if (group < 0 || group >= groupCount_) return;
  const MetadataGroupInfo& info = groups_[group];
  ui::HTREEITEM groupItem = parent;
  if (group != 0 && !(info.members.empty() && info.children.empty())) {
    groupItem = tree_->InsertItem(info.name, -1, -1, parent, insertAfter_);
    tree_->SetItemData(groupItem, std::uintptr_t(NewData(group, nullptr)));
    for (int code : info.members) {
      // A member code is an index into fieldRows_, so codes outside the table are skipped before
      // the lookup.
      if (IsHiddenField(code) || code < 0 || code >= fieldRowCount_) continue;
      const MetadataField* field = fieldRows_[code].field.get();
      if (!field) continue;
      ItemDataStruct* data = NewData(group, field);
      // The path is set before the field is offered to the list, which shows it as the row's text.
      data->text = GroupPathText(*tree_, groupItem, field->GetName());
      if (!SetAsideForList(data)) InsertLeaf(data, groupItem);
    }
  }
  // A group that names itself as a child would otherwise recurse without end.
  for (int child : info.children)
    if (child != group) BuildTree(groupItem, child);
  // A group whose every field is listed has nothing to offer until one comes back.
  if (groupItem != parent && !tree_->GetChildItem(groupItem)) tree_->DeleteItem(groupItem);
}

ui::HTREEITEM CFieldListPicker::InsertLeaf(ItemDataStruct* data, ui::HTREEITEM groupItem) {
  ui::HTREEITEM item = tree_->InsertItem(data->field->GetName(), -1, -1, groupItem, insertAfter_);
  tree_->SetItemData(item, std::uintptr_t(data));
  // The unticked image is what gives a field its tick box; group items get none.
  tree_->SetItemState(item, ui::INDEXTOSTATEIMAGEMASK(CMultiplePropertyPickerDialogTree::kUnticked),
                      ui::TVIS_STATEIMAGEMASK);
  return item;
}

ui::HTREEITEM CFieldListPicker::FindGroupItem(int group) const {
  if (group == 0) return nullptr;  // the root group has no item
  for (ui::HTREEITEM item = tree_->GetRootItem(); item; item = tree_->GetNextItem(item)) {
    const ItemDataStruct* data = ItemOf(item);
    // Fields carry their group's number too, so only data without a field identifies the group's
    // item.
    if (data && !data->field && data->group == group) return item;
  }
  return nullptr;
}

ui::HTREEITEM CFieldListPicker::MakeGroupItem(int group, ui::HTREEITEM parent) {
  const std::string name = group >= 0 && group < groupCount_ ? groups_[group].name : std::string();
  ui::HTREEITEM item = tree_->InsertItem(name, -1, -1, parent, insertAfter_);
  tree_->SetItemData(item, std::uintptr_t(NewData(group, nullptr)));
  return item;
}

// Looks one level up at most. If group 7 has parent group 4 and neither is in the tree, 4 is made
// at the root and 7 under it.
ui::HTREEITEM CFieldListPicker::GroupItemFor(int group) {
  if (ui::HTREEITEM item = FindGroupItem(group)) return item;
  ui::HTREEITEM parent = ui::TVI_ROOT;
  if (const int parentGroup = ParentGroupOf(group); parentGroup >= 0) {
    parent = FindGroupItem(parentGroup);
    if (!parent) parent = MakeGroupItem(parentGroup, ui::TVI_ROOT);
  }
  return MakeGroupItem(group, parent);
}

void CFieldListPicker::MoveLeafToList(ui::HTREEITEM item, ItemDataStruct* data, int position) {
  ui::HTREEITEM groupItem = tree_->GetParentItem(item);
  // The path is read from the group items' names, so it must be built before the emptied groups
  // are deleted below.
  data->text = GroupPathText(*tree_, groupItem, data->field->GetName());
  const int count = fieldList_->GetItemCount();
  const int row = InsertListRow(position < 0 || position > count ? count : position, data);
  fieldList_->SetItemState(row, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  EnableDlgItem(kUpId, row > 0);
  EnableDlgItem(kDownId, row < fieldList_->GetItemCount() - 1);
  tree_->DeleteItem(item);
  DeleteEmptyGroupItems(*tree_, groupItem);
  // Comes last because deleting a ticked item doesn't notify the controller, and Add depends on
  // the ticks that remain.
  UpdateButtons();
}

void CFieldListPicker::OnRemove() {
  if (!CanRemove()) return;
  const std::vector<int> selected = fieldList_->GetSelectedItems();  // ascending
  int moved = 0, last = -1;
  for (int row : selected) {
    // Each row already moved shifts the later ones up by one. With rows 1, 3 and 4 selected out of
    // six, the calls are for rows 1, 2 and 2; three rows stay and row 2, the former row 5, is
    // selected. A row that refuses to move adds nothing to the shift.
    const int at = row - moved;
    if (ReturnToTree(at)) {
      ++moved;
      last = at;
    }
  }
  if (last < 0) return;
  const int count = fieldList_->GetItemCount();
  if (count > 0)
    fieldList_->SetItemState(std::min(last, count - 1), ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  UpdateButtons();
}
