#include "properties/column_picker.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <algorithm>

#include "resources/strings.h"
#include "ui/help.h"

namespace {

// (control, topic) pairs of the dialog's pop-up help.
constexpr DWORD kHelpIds[] = {3010, 51, 52, 52, 3004, 53, 0, 0};

}  // namespace

// ---------------------------------------------------------------- the list

CPropertyPickerListCtrl::CPropertyPickerListCtrl(CPropertyPickerDialog* dialog, QWidget* parent)
    : ui::ListCtrl(parent), dialog_(dialog) {}

LRESULT CPropertyPickerListCtrl::Notify(int code, ui::NotifyHeader& header) {
  if (code == ui::LVN_ITEMCHANGED) {
    const auto& nm = static_cast<const ui::NMLISTVIEW&>(header);
    const UINT watched = ui::LVIS_SELECTED | ui::LVIS_FOCUSED;
    if ((nm.uChanged & ui::LVIF_STATE) && ((nm.uNewState ^ nm.uOldState) & watched))
      dialog_->UpdateButtons();
    return 0;
  }
  return ui::ListCtrl::Notify(code, header);
}

void CPropertyPickerListCtrl::resizeEvent(QResizeEvent* e) {
  ui::ListCtrl::resizeEvent(e);
  if (GetColumnCount() > 0) SetColumnWidth(0, viewport()->width());
}

// A click that keeps a row selected while it drops the others announces the drop alone:
// the buttons follow the selection as the click leaves it.
void CPropertyPickerListCtrl::mousePressEvent(QMouseEvent* e) {
  ui::ListCtrl::mousePressEvent(e);
  dialog_->UpdateButtons();
}

void CPropertyPickerListCtrl::mouseReleaseEvent(QMouseEvent* e) {
  ui::ListCtrl::mouseReleaseEvent(e);
  dialog_->UpdateButtons();
}

void CPropertyPickerListCtrl::keyPressEvent(QKeyEvent* e) {
  ui::ListCtrl::keyPressEvent(e);
  if (e->key() == Qt::Key_Delete)
    dialog_->OnRemove();
  else
    dialog_->UpdateButtons();
}

void CPropertyPickerListCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
  ui::ListCtrl::mouseDoubleClickEvent(e);
  const std::vector<int> selected = GetSelectedItems();
  if (!selected.empty()) dialog_->ReturnToTree(selected.front());
}

// ---------------------------------------------------------------- the dialog

CPropertyPickerDialog::CPropertyPickerDialog(DataManager* dataManager,
                                             app::COptions::Handle<app::CFileListOptions> options,
                                             QWidget* parent)
    : CFieldListPicker(ui::LVS_REPORT | ui::LVS_SHOWSELALWAYS | ui::LVS_NOCOLUMNHEADER, 30,
                       ui::TVI_SORT, dataManager, std::move(options), parent) {}

CPropertyPickerDialog::~CPropertyPickerDialog() {
  // The items' data lives here: the controls forget it first.
  if (tree_) tree_->DeleteAllItems();
  if (list_) list_->DeleteAllItems();
}

ui::ListCtrl* CPropertyPickerDialog::MakeList(QWidget* parent) {
  list_ = new CPropertyPickerListCtrl(this, parent);
  list_->SetView(ui::LVS_REPORT);
  list_->SetStyle(ui::LVS_SHOWSELALWAYS | ui::LVS_NOCOLUMNHEADER);
  list_->InsertColumn(0, "Property", ui::LVCFMT_LEFT, 200);
  return list_;
}

const ui::MessageMap& CPropertyPickerDialog::GetMessageMap() const {
  using D = CPropertyPickerDialog;
  static const auto map =
      ui::MessageMap::For<D>(CFieldListPicker::BaseMap()).Message(ui::WM_HELP, &D::OnHelp);
  return map;
}

LRESULT CPropertyPickerDialog::OnHelp(WPARAM, LPARAM info) {
  ShowPickerHelp(reinterpret_cast<const ui::HELPINFO*>(info), kHelpIds, this);
  return 1;
}

bool CPropertyPickerDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  if (!LoadFieldTables(resources::LoadString(kCaptionString))) return true;
  {
    browse::ColumnInfoTable columns;
    options_.Access()->GetColumns(columns);
    for (int i = 0; i < columns.GetCount(); ++i)
      if (const browse::ColumnInfo* column = columns.GetAt(i))
        columnFields_.emplace_back(column->group, column->tag);
  }
  BuildTree(ui::TVI_ROOT, 0);
  FillList();
  UpdateButtons();
  return true;
}

ItemDataStruct* CPropertyPickerDialog::NewData(int group, const MetadataField* field) {
  items_.push_back(std::make_unique<ItemDataStruct>(group, field));
  return items_.back().get();
}

ItemDataStruct* CPropertyPickerDialog::RowData(int row) const {
  if (!list_ || row < 0 || row >= list_->GetItemCount()) return nullptr;
  return reinterpret_cast<ItemDataStruct*>(list_->GetItemData(row));
}

bool CPropertyPickerDialog::IsFixed(const ItemDataStruct* data) const {
  return data && data->field && data->group == kFixedGroup && data->field->code == kFixedField;
}

bool CPropertyPickerDialog::IsCheckable(ui::HTREEITEM item) {
  // Only a field can be ticked: a group left without fields has no children either.
  const ItemDataStruct* data = ItemOf(item);
  return tree_->GetChildItem(item) == nullptr && data && data->field;
}

bool CPropertyPickerDialog::SetAsideForList(ItemDataStruct* data) {
  const std::pair<int, int> key{data->group, data->field->code};
  if (std::find(columnFields_.begin(), columnFields_.end(), key) == columnFields_.end())
    return false;
  shownItems_.push_back(data);
  return true;
}

void CPropertyPickerDialog::FillList() {
  browse::ColumnInfoTable columns;
  std::vector<int> order;
  {
    auto access = options_.Access();
    access->GetColumns(columns);
    order = access->GetColumnOrder();
  }
  // Entry i: the item of column i.
  std::vector<ItemDataStruct*> byColumn(size_t(columns.GetCount()), nullptr);
  for (int i = 0; i < columns.GetCount(); ++i) {
    const browse::ColumnInfo* column = columns.GetAt(i);
    if (!column) continue;
    for (ItemDataStruct* item : shownItems_)
      if (item->group == column->group && item->field->code == column->tag)
        byColumn[size_t(i)] = item;
  }
  shownItems_ = byColumn;
  std::vector<const ItemDataStruct*> listed;
  for (int index : order) {
    if (index < 0 || index >= int(byColumn.size())) continue;
    ItemDataStruct* item = byColumn[size_t(index)];
    // A column stored twice is listed once.
    if (!item || std::find(listed.begin(), listed.end(), item) != listed.end()) continue;
    listed.push_back(item);
    const int row = list_->InsertItem(list_->GetItemCount(), item->text);
    list_->SetItemData(row, std::uintptr_t(item));
  }
}

bool CPropertyPickerDialog::CanRemove() const {
  if (!list_ || list_->GetItemCount() < 2) return false;
  const std::vector<int> selected = list_->GetSelectedItems();
  if (selected.empty()) return false;
  for (int row : selected)
    if (IsFixed(RowData(row))) return false;
  return true;
}

void CPropertyPickerDialog::OnAdd() {
  if (!tree_ || !list_) return;
  const std::vector<int> selected = list_->GetSelectedItems();
  const int insertAt = selected.size() == 1 ? selected.front() + 1 : list_->GetItemCount();
  std::vector<ui::HTREEITEM> ticked;
  tree_->GetCheckedItems(ticked);
  if (!ticked.empty()) list_->SetItemState(-1, 0, ui::LVIS_SELECTED);
  for (size_t i = 0; i < ticked.size(); ++i) MoveToList(ticked[i], insertAt + int(i));
}

void CPropertyPickerDialog::MoveToList(ui::HTREEITEM item, int position) {
  ItemDataStruct* data = ItemOf(item);
  if (!data) return;
  if (!data->field) {
    // A group: its children, each taken as the first child left, all to the same place. The
    // group itself goes with its last child.
    std::vector<ui::HTREEITEM> children;
    for (ui::HTREEITEM c = tree_->GetChildItem(item); c; c = tree_->GetNextSiblingItem(c))
      children.push_back(c);
    for (ui::HTREEITEM child : children) MoveToList(child, position);
    return;
  }
  MoveLeafToList(item, data, position);
}

int CPropertyPickerDialog::InsertListRow(int at, ItemDataStruct* data) {
  const int row = list_->InsertItem(at, data->text);
  list_->SetItemData(row, std::uintptr_t(data));
  return row;
}

int CPropertyPickerDialog::ParentGroupOf(int group) const {
  return CMetadataManager::IsFixedField(group) && group != kFixedParentGroup ? kFixedParentGroup
                                                                             : -1;
}

bool CPropertyPickerDialog::ReturnToTree(int row) {
  ItemDataStruct* data = RowData(row);
  if (!data || !data->field || IsFixed(data)) return false;
  InsertLeaf(data, GroupItemFor(data->group));
  list_->DeleteItem(row);
  UpdateButtons();
  return true;
}

void CPropertyPickerDialog::CollectDefaultItems(std::vector<ui::HTREEITEM>& out) const {
  for (ui::HTREEITEM item = tree_->GetRootItem(); item; item = tree_->GetNextItem(item)) {
    const ItemDataStruct* data = ItemOf(item);
    if (data && data->field && (data->field->flags & kFieldDetailsColumn)) out.push_back(item);
  }
}

void CPropertyPickerDialog::OnReset() {
  if (!tree_ || !list_) return;
  std::vector<ui::HTREEITEM> defaults;
  CollectDefaultItems(defaults);
  for (ui::HTREEITEM item : defaults) MoveToList(item, -1);
  ResetList();
}

void CPropertyPickerDialog::ResetList() {
  for (int row = 0; row < list_->GetItemCount();) {
    const ItemDataStruct* data = RowData(row);
    const bool isDefault = data && data->field && (data->field->flags & kFieldDetailsColumn);
    if (isDefault || !ReturnToTree(row)) ++row;
  }
  std::vector<ItemDataStruct*> rows;
  for (int row = 0; row < list_->GetItemCount(); ++row) rows.push_back(RowData(row));
  std::stable_sort(rows.begin(), rows.end(), [](const ItemDataStruct* a, const ItemDataStruct* b) {
    return a && b && a->Less(*b);
  });
  list_->DeleteAllItems();
  for (ItemDataStruct* data : rows) {
    const int row = list_->InsertItem(list_->GetItemCount(), data ? data->text : std::string());
    list_->SetItemData(row, std::uintptr_t(data));
  }
  UpdateButtons();
}

void CPropertyPickerDialog::MoveRow(int from, int to) {
  ItemDataStruct* data = RowData(from);
  if (!data || to < 0 || to >= list_->GetItemCount()) return;
  list_->DeleteItem(from);
  const int row = list_->InsertItem(to, data->text);
  list_->SetItemData(row, std::uintptr_t(data));
  list_->SetItemState(row, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  UpdateButtons();
}

void CPropertyPickerDialog::OnUp() {
  const std::vector<int> selected = list_ ? list_->GetSelectedItems() : std::vector<int>();
  if (!selected.empty()) MoveRow(selected.front(), selected.front() - 1);
}

void CPropertyPickerDialog::OnDown() {
  const std::vector<int> selected = list_ ? list_->GetSelectedItems() : std::vector<int>();
  if (!selected.empty()) MoveRow(selected.front(), selected.front() + 1);
}

void CPropertyPickerDialog::OnOK() {
  if (!list_ || !options_ || list_->GetItemCount() == 0) {
    // Nothing to store: a list that could not be filled leaves the columns as they were.
    ui::Dialog::OnOK();
    return;
  }
  const int rows = list_->GetItemCount();
  int fixedPosition = 0;
  for (int row = 0; row < rows; ++row)
    if (IsFixed(RowData(row))) fixedPosition = row;

  browse::ColumnInfoTable current;
  std::vector<int> currentWidths;
  {
    auto access = options_.Access();
    access->GetColumns(current);
    for (int i = 0; i < current.GetCount(); ++i) currentWidths.push_back(access->GetColumnWidth(i));
  }
  // A column keeps the width it had, wherever it stood; a new one gets the default.
  auto widthOf = [&](const ItemDataStruct* data) {
    for (int i = 0; i < current.GetCount(); ++i) {
      const browse::ColumnInfo* c = current.GetAt(i);
      if (c && data && data->field && c->group == data->group && c->tag == data->field->code)
        return currentWidths[size_t(i)];
    }
    return kNewColumnWidth;
  };

  browse::ColumnInfoTable columns;
  columns.ownsItems = 1;
  std::vector<int> widths(size_t(rows), kNewColumnWidth);
  std::vector<int> order(size_t(rows), 0);
  // The fixed row (or, when it is missing, the first) becomes column 0 and keeps its place.
  const ItemDataStruct* first = RowData(fixedPosition);
  columns.Add(new browse::ColumnInfo{first->field->code, first->group, -1});
  widths[0] = widthOf(first);
  order[size_t(fixedPosition)] = 0;
  for (int p = 0; p < rows; ++p) {
    if (p == fixedPosition) continue;
    const ItemDataStruct* data = RowData(p);
    const int index = p < fixedPosition ? p + 1 : p;
    columns.Add(new browse::ColumnInfo{data->field->code, data->group, -1});
    widths[size_t(index)] = widthOf(data);
    order[size_t(p)] = index;
  }
  {
    // One hold for the three steps: nobody reads the table with its widths reset.
    auto access = options_.Access();
    access->SetColumns(columns);
    access->SetColumnOrder(order.data());
    for (int i = 0; i < rows; ++i) access->SetColumnWidth(i, widths[size_t(i)]);
  }
  ui::Dialog::OnOK();
}
