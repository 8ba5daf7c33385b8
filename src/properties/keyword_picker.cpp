/*
 * Counts how many selected items carry each keyword id, shows the master keywords in two lists by
 * that count, and writes the result back on OK. FillLists stores the id and the partial mark in
 * each row, and from then on the rows are the record of the user's choices. AssignedTable reads
 * them back, and ApplyKeywords builds the lists to write from that table through KeywordListFor.
 * Items, rows and master entries are linked by id and not by text, so a keyword renamed in the
 * master list keeps its place.
 */
#include "properties/keyword_picker.h"

#include <QIcon>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>

#include "browse/metadata_manager.h"
#include "model/metadata_value.h"
#include "ui/icons.h"

namespace {

constexpr int kCatalogGroup = 2;
constexpr int kKeywordsCode = 22;
constexpr UINT kAllIcon = 359;
constexpr UINT kSomeIcon = 358;
// Write modes: the file where possible and the catalog; the catalog only.
constexpr int kWriteFileAndCatalog = 0;
constexpr int kWriteCatalog = 1;
constexpr int kLoadWhenNeeded = 1;

QIcon IconOf(UINT id) {
  return QIcon(ui::LoadAlphaIconPixmap(id));
}

ui::DialogTemplate PickerTemplate() {
  using namespace ui::tpl;
  using D = CKeywordPickerDialog;
  ui::DialogTemplate t = Template(D::kTemplate, "關鍵字選取器");
  ui::ControlTemplate left = Column();
  left.rows = {{Label("可用關鍵字:")}, {List(D::kAvailableId).Lines(12).Chars(22)}};
  ui::ControlTemplate middle = Column();
  middle.rows = {{Stretch()},
                 {Push(D::kAssignId, "指定(&A) ->").Disabled()},
                 {Push(D::kRemoveId, "<- 移除(&R)").Disabled()},
                 {Push(D::kAssignAllId, "指定全部").Disabled()},
                 {Stretch()},
                 {Push(D::kEditListId, "編輯清單(&E)")}};
  ui::ControlTemplate right = Column();
  right.rows = {{Label("已指定關鍵字:")}, {List(D::kAssignedId).Lines(12).Chars(22)}};
  t.Row(left, middle, right)
      .Row(Label("關鍵字已指定到所有已選取的檔案"))
      .Row(Label("關鍵字已指定到部分已選取的檔案"))
      .Buttons({ui::IDOK, ui::IDCANCEL});
  return t;
}

// The result points into `entries`, so it is valid only while that vector lives unchanged; it is
// null when no entry has the id.
const catalog::CDBLookupListItemRec* FindEntry(
    const std::vector<catalog::CDBLookupListItemRec>& entries, std::int64_t id) {
  for (const catalog::CDBLookupListItemRec& entry : entries)
    if (entry.id == id) return &entry;
  return nullptr;
}

}  // namespace

std::vector<catalog::CDBLookupListItemRec> KeywordListFor(
    const std::vector<AssignedKeyword>& assigned,
    const std::vector<catalog::CDBLookupListItemRec>& entries,
    const std::vector<catalog::CDBLookupListItemRec>* had) {
  std::vector<catalog::CDBLookupListItemRec> list;
  for (const AssignedKeyword& keyword : assigned) {
    // With a common keyword 5 and a partial keyword 7 in the table, an item that has 7 gets 5 and
    // 7, while an item with an empty list gets only 5. A null `had` lets partial rows through as
    // if they were common.
    if (had && keyword.partial &&
        std::none_of(had->begin(), had->end(),
                     [&](const catalog::CDBLookupListItemRec& e) { return e.id == keyword.id; }))
      continue;
    if (const auto* entry = FindEntry(entries, keyword.id)) list.push_back(*entry);
  }
  return list;
}

bool ApplyKeywords(int partlyAssigned, const CDirRefTable& items,
                   const std::vector<AssignedKeyword>& assigned,
                   const std::vector<catalog::CDBLookupListItemRec>& entries, DataManager* hub) {
  CMetadataManager* manager = MetadataManagerOf(hub);
  const MetadataField* field = manager ? manager->GetField(kCatalogGroup, kKeywordsCode) : nullptr;
  if (!field || items.empty()) return false;
  // When SetList refuses the list, the expression ends there and the item is not written; the
  // caller sees this as a failed write.
  auto write = [&](const DirEntryRefCountPtr& item, const LookupListValue& list, int mode) {
    MetadataValue value;
    return value.SetList(field, list) &&
           item->SetFieldValue(kCatalogGroup, kKeywordsCode, value, mode);
  };
  bool ok = true;
  // Here no item's current list matters, so one list is built once and given to every item.
  if (items.size() == 1 || !partlyAssigned) {
    const LookupListValue list = KeywordListFor(assigned, entries, nullptr);
    const int mode = items.size() == 1 ? kWriteFileAndCatalog : kWriteCatalog;
    // The write stands left of `&& ok` so that it still runs after an earlier item failed; the
    // other way round, the first failure would skip all later items.
    for (const DirEntryRefCountPtr& item : items)
      if (item) ok = write(item, list, mode) && ok;
    return ok;
  }
  for (const DirEntryRefCountPtr& item : items) {
    if (!item) continue;
    MetadataValue current;
    LookupListValue had;
    // An item whose keywords cannot be read is left alone.
    if (!item->GetFieldValue(kCatalogGroup, kKeywordsCode, current, kLoadWhenNeeded)) continue;
    // `had` decides about the partial rows only. The new list is built from the table, so a common
    // keyword is added even if the item lacks it, and one the user removed from the table is gone
    // even if the item had it.
    current.GetList(had);
    ok = write(item, KeywordListFor(assigned, entries, &had), kWriteFileAndCatalog) && ok;
  }
  return ok;
}

CKeywordPickerDialog::CKeywordPickerDialog(DataManager* hub, const CDirRefTable& items, int fieldId,
                                           int fieldGroup, QWidget* parent)
    : ui::Dialog(PickerTemplate(), parent),
      hub_(hub),
      items_(items),
      fieldGroup_(fieldGroup),
      fieldId_(fieldId),
      catalog_(MakeKeywordCatalog(hub)) {
  auto list = [](QListWidget*& slot) {
    // The returned factory runs after this lambda has ended. That works because `slot` refers to
    // the dialog's own member, available_ or assigned_, and not to a local variable.
    return [&slot](QWidget* p, const ui::ControlTemplate&) -> QWidget* {
      slot = new QListWidget(p);
      slot->setSortingEnabled(true);
      slot->setSelectionMode(QAbstractItemView::ExtendedSelection);
      slot->setIconSize(QSize(16, 16));
      return slot;
    };
  };
  SetControlClass(kAvailableId, list(available_));
  SetControlClass(kAssignedId, list(assigned_));
}

CKeywordPickerDialog::~CKeywordPickerDialog() = default;

bool CKeywordPickerDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  auto click = [this](UINT id, void (CKeywordPickerDialog::*handler)()) {
    if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(id)))
      QObject::connect(button, &QPushButton::clicked, this,
                       [this, handler] { (this->*handler)(); });
  };
  click(kAssignId, &CKeywordPickerDialog::OnAssign);
  click(kRemoveId, &CKeywordPickerDialog::OnRemove);
  click(kAssignAllId, &CKeywordPickerDialog::OnAssignAll);
  click(kEditListId, &CKeywordPickerDialog::OnEditList);
  for (QListWidget* list : {available_, assigned_})
    if (list)
      QObject::connect(list, &QListWidget::itemSelectionChanged, this, [this] { EnableButtons(); });
  if (available_)
    QObject::connect(available_, &QListWidget::itemDoubleClicked, this, [this] { OnAssign(); });
  // A double click selects its row first, so the moves can work on the selection alone, as they do
  // for the buttons.
  if (assigned_)
    QObject::connect(assigned_, &QListWidget::itemDoubleClicked, this, [this] { OnRemove(); });
  FillLists();
  return true;
}

void CKeywordPickerDialog::AddRow(QListWidget* list, const std::string& text, std::int64_t id,
                                  int partial) {
  if (!list) return;
  auto* row = new QListWidgetItem(QString::fromStdString(text));
  row->setData(kIdRole, QVariant::fromValue<qlonglong>(id));
  row->setData(kPartialRole, partial);
  if (list == assigned_) row->setIcon(IconOf(partial ? kSomeIcon : kAllIcon));
  // The list sorts itself, so the row may land anywhere in it. Move therefore has to search for
  // the row it has just added.
  list->addItem(row);
}

// Rebuilds both lists from the items' stored values, which drops any moves the user has not yet
// confirmed. OnEditList does its own rebuild for that reason.
void CKeywordPickerDialog::FillLists() {
  if (!available_ || !assigned_) return;
  std::vector<std::pair<std::int64_t, int>> counts;  // in first-met order
  bool anyValue = false;
  for (const DirEntryRefCountPtr& item : items_) {
    if (!item) continue;
    MetadataValue value;
    LookupListValue list;
    if (!item->GetFieldValue(fieldGroup_, fieldId_, value, kLoadWhenNeeded)) continue;
    anyValue = true;
    value.GetList(list);
    for (const catalog::CDBLookupListItemRec& keyword : list) {
      auto found = std::find_if(counts.begin(), counts.end(),
                                [&](const auto& c) { return c.first == keyword.id; });
      if (found == counts.end())
        counts.push_back({keyword.id, 1});
      else
        ++found->second;
    }
  }
  partlyAssigned_ = 0;
  // An item that is null or cannot be read adds to no count but still belongs to the total. With
  // three items, one of them unreadable, a keyword on the other two has 2 of 3 and shows as partly
  // assigned.
  for (const auto& [id, count] : counts)
    if (count != int(items_.size())) partlyAssigned_ = 1;
  std::vector<catalog::CDBLookupListItemRec> master;
  catalog_->GetKeywords(master);
  available_->clear();
  assigned_->clear();
  // The master list decides which rows exist: an id found on an item but absent from the master
  // list gets no row, and so is not in the assigned table either.
  for (const catalog::CDBLookupListItemRec& entry : master) {
    const auto counted = std::find_if(counts.begin(), counts.end(),
                                      [&](const auto& c) { return c.first == entry.id; });
    if (anyValue && counted != counts.end())
      AddRow(assigned_, KeywordEntryText(entry), entry.id,
             counted->second != int(items_.size()) ? 1 : 0);
    else if (counted == counts.end())
      AddRow(available_, KeywordEntryText(entry), entry.id, 0);
  }
  EnableButtons();
}

// Moves the selected rows and then selects a neighbour in the source and the last moved row in the
// target, so that repeated clicks walk through the list.
void CKeywordPickerDialog::Move(QListWidget* from, QListWidget* to) {
  int last = -1;
  QListWidgetItem* added = nullptr;
  for (int i = 0; i < from->count();) {
    QListWidgetItem* row = from->item(i);
    if (!row->isSelected()) {
      ++i;
      continue;
    }
    // Moved rows count as given to every item.
    const std::int64_t id = row->data(kIdRole).toLongLong();
    const std::string text = row->text().toStdString();
    // takeItem hands the row over to the caller, who must delete it; the id and the text had to be
    // read before that. The next row slides into index i, so i does not advance.
    delete from->takeItem(i);
    AddRow(to, text, id, 0);
    added = to->findItems(QString::fromStdString(text), Qt::MatchExactly | Qt::MatchCaseSensitive)
                .value(0);
    last = i;
  }
  // `last` is where the last removed row stood, now taken by its follower. Of five rows with 1 and
  // 3 selected, row 1 goes at index 1 and row 3 at index 2, and index 2 then holds the old row 4.
  // When the end of the list was removed, the minimum picks the new last row.
  if (last >= 0 && from->count() > 0) {
    QListWidgetItem* next = from->item(std::min(last, from->count() - 1));
    from->setCurrentItem(next);
    next->setSelected(true);
  }
  if (added) {
    to->clearSelection();
    to->setCurrentItem(added);
    added->setSelected(true);
  }
  EnableButtons();
}

void CKeywordPickerDialog::OnAssign() {
  if (available_ && assigned_) Move(available_, assigned_);
}

void CKeywordPickerDialog::OnRemove() {
  if (available_ && assigned_) Move(assigned_, available_);
}

void CKeywordPickerDialog::OnAssignAll() {
  if (!assigned_) return;
  // Only the marks change. ApplyKeywords may still go item by item, since partlyAssigned_ stays as
  // FillLists set it, but an unmarked row passes KeywordListFor for every item.
  for (QListWidgetItem* row : assigned_->selectedItems()) {
    row->setData(kPartialRole, 0);
    row->setIcon(IconOf(kAllIcon));
  }
  // Changing marks does not change the selection, so no signal would refresh the buttons here.
  EnableButtons();
}

void CKeywordPickerDialog::EnableButtons() {
  if (!available_ || !assigned_) return;
  const QList<QListWidgetItem*> chosen = assigned_->selectedItems();
  EnableDlgItem(kRemoveId, !chosen.isEmpty());
  EnableDlgItem(kAssignId, !available_->selectedItems().isEmpty());
  EnableDlgItem(kAssignAllId, std::all_of(chosen.begin(), chosen.end(), [](QListWidgetItem* row) {
                  return row->data(kPartialRole).toInt() != 0;
                }));
}

void CKeywordPickerDialog::OnEditList() {
  CMasterKeywordPickerDialog editor(hub_, this);
  if (editor.DoModal() != ui::IDOK) return;
  masterListChanged_ = editor.GetChanged();
  // The rows' ids and marks are saved before the lists are cleared, so unconfirmed moves survive
  // the edit. A renamed keyword is found again by its id, a deleted one vanishes from both lists,
  // and a new one shows up as available.
  std::vector<std::pair<std::int64_t, int>> kept;
  for (int i = 0; assigned_ && i < assigned_->count(); ++i)
    kept.push_back({assigned_->item(i)->data(kIdRole).toLongLong(),
                    assigned_->item(i)->data(kPartialRole).toInt()});
  std::vector<catalog::CDBLookupListItemRec> master;
  catalog_->GetKeywords(master);
  available_->clear();
  assigned_->clear();
  for (const catalog::CDBLookupListItemRec& entry : master) {
    const auto found =
        std::find_if(kept.begin(), kept.end(), [&](const auto& k) { return k.first == entry.id; });
    if (found != kept.end())
      AddRow(assigned_, KeywordEntryText(entry), entry.id, found->second);
    else
      AddRow(available_, KeywordEntryText(entry), entry.id, 0);
  }
  EnableButtons();
}

std::vector<AssignedKeyword> CKeywordPickerDialog::AssignedTable() const {
  std::vector<AssignedKeyword> table;
  for (int i = 0; assigned_ && i < assigned_->count(); ++i)
    table.push_back({assigned_->item(i)->data(kIdRole).toLongLong(), 0,
                     assigned_->item(i)->data(kPartialRole).toInt()});
  return table;
}

void CKeywordPickerDialog::OnOK() {
  // The rows are read before the base class closes the dialog.
  const std::vector<AssignedKeyword> table = AssignedTable();
  ui::Dialog::OnOK();
  std::vector<catalog::CDBLookupListItemRec> master;
  // The entries are fetched anew so that the keywords written carry the catalog's current data,
  // including renames made through the list editor.
  catalog_->GetKeywords(master);
  ApplyKeywords(partlyAssigned_, items_, table, master, hub_);
}
