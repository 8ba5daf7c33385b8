// What the list asks its controller about items, columns, layout and options.
#include <QApplication>
#include <QLineEdit>
#include <algorithm>

#include "browse/metadata_manager.h"
#include "filelist/file_list_controller_base.h"
#include "filelist/file_list_controller_internal.h"
#include "foundation/util/format_helpers.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "model/metadata_value.h"
#include "ui/views/list_ctrl.h"

using app::COptions;
using namespace filelist_detail;

namespace {

// The categories are the catalog's alone: read once per item (mode 1 keeps them in the item).
constexpr int kFieldCategories = 23;
// The one field ReadItemField can answer from the display name when there is no metadata manager.
constexpr int kFieldName = 4;

}  // namespace

// ---------------------------------------------------------------- items

bool CFileListControllerBase::ReadItemField(const DirEntryRefCountPtr& item, int group, int tag,
                                            MetadataValue& out) {
  // The list paints from what the items hold (mode 3): painting never reads a file, and the
  // columns of the view come with the records the browse loads.
  if (!item) return false;
  // A value the item itself holds ends the look-up here, so the display name below never replaces
  // a name field that was read.
  if (item->GetFieldValue(group, tag, out, tag == kFieldCategories ? 1 : 3)) return true;
  // A window whose catalog did not open gives its items no fields to type their values by;
  // its list still names them.
  const MetadataField* field =
      tag == kFieldName && !MetadataManagerOf(hub_) ? Metadata()->GetField(group, tag) : nullptr;
  // The pointer is null for every tag but the name, and for the name too while the hub has a
  // metadata manager. A field the item lacks then gives false, and the column or caption line
  // stays empty.
  return field && out.SetString(field, item->GetDisplayName());
}

// Turns the column position into the group and tag stored for it in the options, then reads that
// field of the item. A column out of range returns before the text is cleared, so the caller's
// buffer keeps its old content in that case alone; later failures leave it empty.
bool CFileListControllerBase::GetItemColumnText(int item, int column, std::string& text) {
  if (column < 0 || column >= GetColumnCount()) return false;
  const auto [group, tag] = ReadListField(column, &app::CFileListOptions::GetColumnGroup,
                                          &app::CFileListOptions::GetColumnTag);
  return GetItemFieldText(item, group, tag, text);
}

// Columns, thumbnail captions and tile lines keep their fields in separate option lists. The two
// getters choose the list, so one look-up serves all three.
std::pair<int, int> CFileListControllerBase::ReadListField(int i, FieldGetter groupOf,
                                                           FieldGetter tagOf) {
  return ReadOptions(options_, &COptions::GetFileListOptions, [&](const app::CFileListOptions& o) {
    // Both start at -1, which stands wherever a getter writes nothing. GetLineFieldText reads a
    // group of -1 as a line without a field.
    int group = -1, tag = -1;
    (o.*groupOf)(i, &group);
    (o.*tagOf)(i, &tag);
    // Group and tag are read within one ReadOptions call and returned together, so the pair comes
    // from one options object.
    return std::pair<int, int>{group, tag};
  });
}

// Shared end of the column and caption look-ups. The text is cleared first, so a buffer reused
// from item to item cannot show the previous item's value when this one has no entry or no such
// field.
bool CFileListControllerBase::GetItemFieldText(int item, int group, int tag, std::string& text) {
  text.clear();
  const DirEntryRefCountPtr entry = GetItem(item);
  if (!entry) return false;
  MetadataValue value;
  if (!ReadItemField(entry, group, tag, value)) return false;
  return value.FormatExifValue(text);
}

// An index for which GetItem gives no entry answers false here, as in the other yes-or-no
// questions about items below, so callers need no check of their own.
bool CFileListControllerBase::IsItemFolder(int item) {
  const DirEntryRefCountPtr entry = GetItem(item);
  return entry && entry->IsFolder(true);
}

bool CFileListControllerBase::IsItemArchive(int item) {
  return IsBrowsableArchive(GetItem(item));
}

// The entry's own archive test comes first, so a folder object is asked for only when it passes.
// That folder must itself be an archive folder; an archive that yields none counts as not
// browsable.
bool CFileListControllerBase::IsBrowsableArchive(const DirEntryRefCountPtr& entry) {
  if (!entry || !entry->IsArchive()) return false;
  const FolderPtr folder = entry->GetFolder(false, true);
  return folder && folder->IsArchiveFolder();
}

bool CFileListControllerBase::IsItemImage(int item) {
  const DirEntryRefCountPtr entry = GetItem(item);
  return entry && entry->IsImage();
}

bool CFileListControllerBase::IsItemShortcut(int item) {
  const DirEntryRefCountPtr entry = GetItem(item);
  return entry && entry->IsShortcut();
}

bool CFileListControllerBase::ItemExists(int item) {
  const DirEntryRefCountPtr entry = GetItem(item);
  return entry && entry->Exists();
}

// False means there is no such item, and the text is then empty. GetItemPath keeps the same rule.
bool CFileListControllerBase::GetItemDisplayName(int item, std::string& text) {
  text.clear();
  const DirEntryRefCountPtr entry = GetItem(item);
  if (!entry) return false;
  text = entry->GetDisplayName();
  return true;
}

bool CFileListControllerBase::GetItemPath(int item, std::string& text) {
  text.clear();
  const DirEntryRefCountPtr entry = GetItem(item);
  if (!entry) return false;
  text = entry->GetPath(false);
  return true;
}

// Zero stands for an empty file as well as for a missing item or an unknown size.
std::int64_t CFileListControllerBase::GetItemSize(int item) {
  const DirEntryRefCountPtr entry = GetItem(item);
  double size = 0;
  if (!entry || !entry->GetFileSize(size, 3)) return 0;
  // The size arrives as a double. The upper limit lies just below 2^63, about 9.223e18, so the
  // cast cannot overflow; a size of -1 becomes 0.
  return std::int64_t(std::clamp(size, 0.0, 9.2e18));
}

std::uint64_t CFileListControllerBase::GetItemScanDate(int item) {
  const DirEntryRefCountPtr entry = GetItem(item);
  return entry ? entry->GetLastScanValue() : 0;
}

// Zero answers for no item and for no type colour, and is also the COLORREF for black.
COLORREF CFileListControllerBase::GetItemTypeColor(int item) {
  const DirEntryRefCountPtr entry = GetItem(item);
  COLORREF colour = 0;
  if (!entry || !entry->GetTypeColor(colour)) return 0;
  return colour;
}

bool CFileListControllerBase::CanRenameItem(int item) {
  const DirEntryRefCountPtr entry = GetItem(item);
  return entry && entry->CanRename();
}

// ---------------------------------------------------------------- columns

int CFileListControllerBase::GetColumnFormat(int column) {
  // Alignment follows the field shown, not the position, so it has to be asked again when a column
  // gets another field. Only a flag of exactly 1 aligns right.
  const auto [group, tag] = ReadListField(column, &app::CFileListOptions::GetColumnGroup,
                                          &app::CFileListOptions::GetColumnTag);
  // The metadata manager marks the fields whose values line up on the right (numbers).
  return Metadata()->GetColumnFlag(group, tag) == 1 ? ui::LVCFMT_RIGHT : ui::LVCFMT_LEFT;
}

bool CFileListControllerBase::GetColumnTitle(int column, std::string& text) {
  text.clear();
  if (column < 0 || column >= GetColumnCount()) return false;
  const auto [group, tag] = ReadListField(column, &app::CFileListOptions::GetColumnGroup,
                                          &app::CFileListOptions::GetColumnTag);
  return Metadata()->GetFieldName(group, tag, text);
}

// These four tests tie the view names to the stored mode numbers: 0, 1, 4 and 5. For any other
// number all four answer false.
bool CFileListControllerBase::IsThumbnailsView() {
  return GetViewMode() == 0;
}
bool CFileListControllerBase::IsDetailsView() {
  return GetViewMode() == 1;
}
bool CFileListControllerBase::IsTilesView() {
  return GetViewMode() == 4;
}
bool CFileListControllerBase::IsThumbsDetailsView() {
  return GetViewMode() == 5;
}

// CFileListCtrl::IsDrawnMode names the same three views; a new drawn view has to be added in both
// places.
bool CFileListControllerBase::IsCustomDrawnView() {
  return IsThumbnailsView() || IsTilesView() || IsThumbsDetailsView();
}

// The table is filled anew on each call, so the range checks on columns follow a change of the
// options at once.
int CFileListControllerBase::GetColumnCount() {
  return ReadOptions(options_, &COptions::GetFileListOptions, [](const app::CFileListOptions& o) {
    browse::ColumnInfoTable columns;
    o.GetColumns(columns);
    return columns.GetCount();
  });
}

int CFileListControllerBase::GetColumnWidth(int column) {
  return ReadOptions(options_, &COptions::GetFileListOptions,
                     [&](const app::CFileListOptions& o) { return o.GetColumnWidth(column); });
}

// Stores the width in the options only. The header on screen is set separately, which is why
// CFileListCtrl makes both calls when it widens a column itself.
void CFileListControllerBase::SetColumnWidth(int column, int width) {
  WriteOptions(options_, &COptions::GetFileListOptions,
               [&](app::CFileListOptions& o) { o.SetColumnWidth(column, width); });
}

// The output is written only on success. While the sort column is withheld the answer is false,
// and UpdateHeader then draws no arrow.
bool CFileListControllerBase::GetSortColumn(int& column) {
  if (sortColumnWithheld_) return false;
  int found = -1;
  const bool known =
      ReadOptions(options_, &COptions::GetFileListOptions, false,
                  [&](app::CFileListOptions& o) { return o.GetSortColumnIndex(&found); });
  if (!known) return false;
  column = found;
  return true;
}

std::vector<int> CFileListControllerBase::GetColumnOrder() {
  return ReadOptions(options_, &COptions::GetFileListOptions,
                     [](const app::CFileListOptions& o) { return o.GetColumnOrder(); });
}

void CFileListControllerBase::SetColumnOrder(const std::vector<int>& order) {
  WriteOptions(options_, &COptions::GetFileListOptions, [&](app::CFileListOptions& o) {
    browse::ColumnInfoTable columns;
    o.GetColumns(columns);
    // An order of another length would read or leave columns outside the table.
    if (int(order.size()) == columns.GetCount()) o.SetColumnOrder(order.data());
  });
}

// Choosing a column ends the withholding, so GetSortColumn can report it again. The sort is stored
// as a group and tag, not as a position, so it stays with its field when the columns change.
void CFileListControllerBase::SortByColumn(int column) {
  sortColumnWithheld_ = false;
  WriteOptions(options_, &COptions::GetFileListOptions, [&](app::CFileListOptions& o) {
    int group = -1, tag = -1;
    o.GetColumnGroup(column, &group);
    o.GetColumnTag(column, &tag);
    // A column without a complete field leaves the stored sort as it was.
    if (group != -1 && tag != -1) o.SetSortField(group, tag);
  });
}

void CFileListControllerBase::SetSortReversed(bool reversed) {
  sortColumnWithheld_ = false;
  WriteOptions(options_, &COptions::GetFileListOptions,
               [&](app::CFileListOptions& o) { o.sortReverse = reversed ? 1 : 0; });
}

// An edit control that exists but has lost the focus does not count as editing.
bool CFileListControllerBase::IsEditingLabel() {
  const QLineEdit* edit = list_ ? list_->GetEditControl() : nullptr;
  return edit && edit->hasFocus();
}

void CFileListControllerBase::ProcessPendingInput() {
  if (!idleStep_) return;
  // The step runs with the list lock held, so other users of that lock wait until it returns. Only
  // idleStep_ is tested, so fetch_ must exist whenever a step is set.
  std::lock_guard guard(fetch_->listLock);
  idleStep_();
}

bool CFileListControllerBase::IsCustomSortActive() {
  return host_ && host_->IsCustomSortActive();
}
