#include "properties/tiles_picker.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "resources/strings.h"

namespace {

// A stored line count outside 1-9 (a hand-edited setting) counts as one line.
int ValidLines(int lines) {
  return lines >= 1 && lines <= 9 ? lines : 1;
}

}  // namespace

// ---------------------------------------------------------------- the list

CTilesPropertyListCtrl::CTilesPropertyListCtrl(CTilesPickerDialog* dialog, QWidget* parent)
    : ui::ListCtrl(parent), dialog_(dialog) {}

LRESULT CTilesPropertyListCtrl::Notify(int code, ui::NotifyHeader& header) {
  switch (code) {
    case ui::LVN_ITEMCHANGED: {
      const auto& nm = static_cast<const ui::NMLISTVIEW&>(header);
      const UINT watched = ui::LVIS_SELECTED | ui::LVIS_FOCUSED;
      if (nm.iItem >= 0 && (nm.uChanged & ui::LVIF_STATE) &&
          ((nm.uNewState ^ nm.uOldState) & watched))
        dialog_->UpdateButtons();
      return 0;
    }
    case ui::LVN_BEGINLABELEDIT: {
      // Only a count cell is edited; the name never is.
      if (editColumn_ == 0) return 1;
      auto& info = static_cast<ui::LVDISPINFO&>(header);
      RECT cell = GetSubItemRect(editRow_, editColumn_, ui::LVIR_BOUNDS);
      cell.top -= 1;
      cell.right -= 1;
      SetLabelEditRect(cell);
      info.text = GetItemText(editRow_, editColumn_);
      info.textMax = 1;
      return 0;
    }
    case ui::LVN_ENDLABELEDIT: {
      if (editColumn_ == 0) return 0;
      const auto& info = static_cast<const ui::LVDISPINFO&>(header);
      if (info.hasText) dialog_->SetRowLines(editRow_, info.text);
      editColumn_ = 0;
      editRow_ = -1;
      return 0;
    }
    default:
      return ui::ListCtrl::Notify(code, header);
  }
}

QLineEdit* CTilesPropertyListCtrl::EditLineCount(int row) {
  if (row < 0 || row >= GetItemCount()) return nullptr;
  if (editColumn_ == 1 && editRow_ == row && GetEditControl()) return GetEditControl();
  editRow_ = row;
  editColumn_ = 1;
  QLineEdit* edit = EditLabel(row);
  if (!edit) {
    editColumn_ = 0;
    editRow_ = -1;
    return nullptr;
  }
  // One digit 1 to 9: a 0 or a letter is not even taken (a range validator would take a 0 as
  // the start of a number and hold the edit open).
  edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[1-9]")), edit));
  edit->setMaxLength(1);
  edit->selectAll();
  return edit;
}

void CTilesPropertyListCtrl::mouseReleaseEvent(QMouseEvent* e) {
  ui::ListCtrl::mouseReleaseEvent(e);
  dialog_->UpdateButtons();
  if (e->button() != Qt::LeftButton) return;
  int subItem = 0;
  const int row = HitTest(e->position().toPoint(), nullptr, &subItem);
  if (row >= 0 && subItem > 0) EditLineCount(row);
}

void CTilesPropertyListCtrl::resizeEvent(QResizeEvent* e) {
  ui::ListCtrl::resizeEvent(e);
  if (GetColumnCount() > 1) {
    SetColumnWidth(0, std::max(viewport()->width() - CTilesPickerDialog::kLinesColumnWidth, 20));
    SetColumnWidth(1, CTilesPickerDialog::kLinesColumnWidth);
  }
}

void CTilesPropertyListCtrl::keyPressEvent(QKeyEvent* e) {
  ui::ListCtrl::keyPressEvent(e);
  if (e->key() == Qt::Key_Delete)
    dialog_->OnRemove();
  else
    dialog_->UpdateButtons();
}

// ---------------------------------------------------------------- the dialog

CTilesPickerDialog::CTilesPickerDialog(DataManager* dataManager,
                                       app::COptions::Handle<app::CFileListOptions> options,
                                       QWidget* parent, int mode)
    : CFieldListPicker(ui::LVS_REPORT | ui::LVS_SHOWSELALWAYS | ui::LVS_EDITLABELS, 34,
                       ui::TVI_LAST, dataManager, std::move(options), parent),
      mode_(mode == kTilesMode ? kTilesMode : kCaptionsMode) {}

CTilesPickerDialog::~CTilesPickerDialog() {
  // The rows' and nodes' data lives here: the controls forget it first.
  if (list_) list_->DeleteAllItems();
  if (tree_) tree_->DeleteAllItems();
}

ui::ListCtrl* CTilesPickerDialog::MakeList(QWidget* parent) {
  list_ = new CTilesPropertyListCtrl(this, parent);
  list_->SetView(ui::LVS_REPORT);
  list_->SetStyle(ui::LVS_SHOWSELALWAYS | ui::LVS_EDITLABELS);
  list_->SetExtendedStyle(ui::LVS_EX_FULLROWSELECT);
  list_->InsertColumn(0, "Property", ui::LVCFMT_LEFT, 200);
  list_->InsertColumn(1, "Lines", ui::LVCFMT_LEFT, kLinesColumnWidth);
  return list_;
}

int CTilesPickerDialog::DefaultFlag() const {
  return mode_ == kTilesMode ? kFieldTilesLine : kFieldThumbnailLine;
}

bool CTilesPickerDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  if (!LoadFieldTables(resources::LoadString(mode_ == kTilesMode ? kTilesTitle : kCaptionsTitle)))
    return true;
  {
    browse::CTilesInfoTable lines;
    auto access = options_.Access();
    if (mode_ == kTilesMode)
      access->GetTilesLines(lines);
    else
      access->GetThumbsLines(lines);
    // Copied while the lock is held: the table's records are the options' own.
    for (int i = 0; i < lines.GetCount(); ++i)
      if (const browse::CTilesInfo* line = lines.GetAt(i)) stored_.push_back(*line);
  }
  BuildTree(ui::TVI_ROOT, 0);
  FillList();
  UpdateButtons();
  return true;
}

TilesData* CTilesPickerDialog::NewData(int group, const MetadataField* field) {
  data_.push_back(std::make_unique<TilesData>(group, field));
  return data_.back().get();
}

TilesData* CTilesPickerDialog::DataOf(ui::HTREEITEM item) const {
  return static_cast<TilesData*>(ItemOf(item));
}

TilesData* CTilesPickerDialog::RowData(int row) const {
  if (!list_ || row < 0 || row >= list_->GetItemCount()) return nullptr;
  return reinterpret_cast<TilesData*>(list_->GetItemData(row));
}

int CTilesPickerDialog::StoredIndex(const ItemDataStruct& data) const {
  if (!data.field) return -1;
  for (std::size_t i = 0; i < stored_.size(); ++i)
    if (stored_[i].group == data.group && stored_[i].tag == data.field->code) return int(i);
  return -1;
}

bool CTilesPickerDialog::SetAsideForList(ItemDataStruct* data) {
  if (StoredIndex(*data) < 0) return false;
  setAside_.push_back(static_cast<TilesData*>(data));
  return true;
}

int CTilesPickerDialog::InsertRow(int at, TilesData* data) {
  const int row = list_->InsertItem(at, data->text);
  list_->SetItemData(row, std::uintptr_t(data));
  list_->SetItemText(row, 1, std::to_string(data->lines));
  return row;
}

void CTilesPickerDialog::FillList() {
  std::vector<TilesData*> rows = setAside_;
  std::stable_sort(rows.begin(), rows.end(), [this](const TilesData* a, const TilesData* b) {
    return StoredIndex(*a) < StoredIndex(*b);
  });
  for (TilesData* data : rows) {
    data->lines = ValidLines(stored_[std::size_t(StoredIndex(*data))].lines);
    InsertRow(list_->GetItemCount(), data);
  }
}

void CTilesPickerDialog::OnAdd() {
  if (!tree_ || !list_) return;
  const std::vector<int> selected = list_->GetSelectedItems();
  const int insertAt = selected.size() == 1 ? selected.front() + 1 : -1;
  std::vector<ui::HTREEITEM> picked;
  tree_->GetCheckedItems(picked);
  if (!picked.empty()) list_->SetItemState(-1, 0, ui::LVIS_SELECTED);
  for (std::size_t i = 0; i < picked.size(); ++i)
    AddFromTree(picked[i], insertAt < 0 ? -1 : insertAt + int(i));
}

void CTilesPickerDialog::AddFromTree(ui::HTREEITEM item, int index) {
  TilesData* data = DataOf(item);
  if (!data) return;
  if (!data->field) {
    // A group: its first child left, again and again, all to the same place. The group
    // itself goes with its last child.
    while (ui::HTREEITEM child = tree_->GetChildItem(item)) {
      const bool last = !tree_->GetNextSiblingItem(child);
      AddFromTree(child, index);
      if (last) break;
    }
    return;
  }
  MoveLeafToList(item, data, index);
}

int CTilesPickerDialog::InsertListRow(int at, ItemDataStruct* data) {
  return InsertRow(at, static_cast<TilesData*>(data));
}

int CTilesPickerDialog::ParentGroupOf(int group) const {
  return group >= kFirstExifSubgroup && group <= kLastExifSubgroup ? kExifGroup : -1;
}

bool CTilesPickerDialog::ReturnToTree(int row) {
  TilesData* data = RowData(row);
  if (!data || !data->field || !tree_) return false;
  // Shown where it went back to: the picker tree takes no selection but the keyboard's.
  tree_->EnsureVisible(InsertLeaf(data, GroupItemFor(data->group)));
  list_->DeleteItem(row);
  UpdateButtons();
  list_->viewport()->update();
  return true;
}

void CTilesPickerDialog::OnReset() {
  if (!tree_ || !list_) return;
  const int flag = DefaultFlag();
  auto isDefault = [flag](const TilesData* data) {
    return data && data->field && (data->field->flags & flag);
  };
  std::vector<ui::HTREEITEM> defaults;
  for (ui::HTREEITEM item = tree_->GetRootItem(); item; item = tree_->GetNextItem(item))
    if (isDefault(DataOf(item))) defaults.push_back(item);
  for (ui::HTREEITEM item : defaults) AddFromTree(item, -1);
  for (int row = 0; row < list_->GetItemCount();) {
    TilesData* data = RowData(row);
    if (isDefault(data)) {
      data->lines = 1;
      ++row;
    } else if (!ReturnToTree(row)) {
      ++row;
    }
  }
  std::vector<TilesData*> rows;
  for (int row = 0; row < list_->GetItemCount(); ++row) rows.push_back(RowData(row));
  std::stable_sort(rows.begin(), rows.end(),
                   [](const TilesData* a, const TilesData* b) { return a && b && a->Less(*b); });
  list_->DeleteAllItems();
  for (TilesData* data : rows)
    if (data) InsertRow(list_->GetItemCount(), data);
  UpdateButtons();
}

void CTilesPickerDialog::OnUp() {
  const std::vector<int> selected = list_ ? list_->GetSelectedItems() : std::vector<int>();
  if (selected.empty() || selected.front() == 0) return;
  TilesData* data = RowData(selected.front());
  if (!data) return;
  list_->DeleteItem(selected.front());
  list_->SetItemState(InsertRow(selected.front() - 1, data), ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  UpdateButtons();
}

void CTilesPickerDialog::OnDown() {
  const std::vector<int> selected = list_ ? list_->GetSelectedItems() : std::vector<int>();
  if (selected.empty() || selected.front() >= list_->GetItemCount() - 1) return;
  TilesData* data = RowData(selected.front());
  if (!data) return;
  list_->DeleteItem(selected.front());
  list_->SetItemState(InsertRow(selected.front() + 1, data), ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  UpdateButtons();
}

void CTilesPickerDialog::SetRowLines(int row, const std::string& text) {
  TilesData* data = RowData(row);
  if (!data || text.size() != 1 || text[0] < '1' || text[0] > '9') return;
  data->lines = text[0] - '0';
  list_->SetItemText(row, 1, text);
}

void CTilesPickerDialog::OnOK() {
  if (list_ && options_ && fieldRows_) {
    browse::CTilesInfoTable lines;
    lines.ownsItems = 1;
    for (int row = 0; row < list_->GetItemCount(); ++row)
      if (const TilesData* data = RowData(row); data && data->field)
        lines.Add(new browse::CTilesInfo{data->field->code, data->group, ValidLines(data->lines)});
    auto access = options_.Access();
    if (mode_ == kTilesMode)
      access->SetTilesLines(lines);
    else
      access->SetThumbsLines(lines);
  }
  ui::Dialog::OnOK();
}
