// What the list asks its controller about items, columns, layout and options.
#include <QApplication>
#include <QLineEdit>
#include <algorithm>

#include "browse/metadata_manager.h"
#include "filelist/file_list_controller_base.h"
#include "filelist/file_list_controller_internal.h"
#include "filelist/file_list_controller_item_facts.h"
#include "foundation/util/format_helpers.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "model/metadata_value.h"
#include "ui/views/list_ctrl.h"

using app::COptions;
using namespace filelist_detail;

namespace filelist_detail {

bool ReadItemFacts(const DirEntryRefCountPtr& item, ItemFacts& out) {
  if (!item) return false;
  catalog::CDBAssetRec* rec = item->LockRecord();
  if (!rec) return false;
  const std::uint32_t loaded = rec->columnMask;
  out.hasSize = (loaded & catalog::kAssetMaskSize) != 0;
  out.size = rec->size;
  out.modified = rec->ftModified.Value();
  out.created = rec->ftCreated.Value();
  out.accessed = rec->ftAccessed.Value();
  out.catalogDate = rec->zavDate.Value();
  out.exifDate = rec->exifDate.Value();
  out.width = rec->width;
  out.height = rec->height;
  out.numPages = rec->numPages;
  out.bpp = rec->bpp;
  out.hasCaption = (loaded & catalog::kAssetMaskCaption) != 0 && !rec->caption.empty();
  out.caption = rec->caption;
  out.hasRating = (loaded & catalog::kAssetMaskRating) != 0;
  out.rating = rec->rating;
  out.folderId = rec->folderId;
  item->UnlockRecord();
  return true;
}

std::uint64_t DateOfField(const ItemFacts& facts, int group, int tag) {
  if (group != 1 && group != 2) return 0;
  switch (tag) {
    case 10:
      return facts.modified;
    case 11:
      return facts.created;
    case 12:
      return facts.accessed;
    case 18:
      return facts.catalogDate;
    default:
      return 0;
  }
}

}  // namespace filelist_detail

namespace {

// The field codes the record answers from memory.
constexpr int kFieldName = 4;
constexpr int kFieldSize = 8;
constexpr int kFieldCaption = 19;
constexpr int kFieldRating = 21;
constexpr int kFieldBitsPerPixel = 24;
constexpr int kFieldHeight = 26;
constexpr int kFieldPages = 27;
constexpr int kFieldWidth = 29;

// Stores a number in the field's own kind of value; a field the catalog has not typed is
// text and takes the number as text.
bool SetNumber(MetadataValue& out, const MetadataField* field, double value) {
  switch (field->type) {
    case kMetaReal:
    case kMetaRational:
      return out.SetReal(field, value);
    case kMetaInt:
    case kMetaBool:
      return out.SetInt(field, std::int32_t(std::clamp(value, -2147483648.0, 2147483647.0)));
    default:
      return out.SetString(field, foundation::FormatNumber64(std::int64_t(value)));
  }
}

bool SetDate(MetadataValue& out, const MetadataField* field, std::uint64_t value) {
  if (value == 0) return false;
  const FILETIME t = FILETIME::From(value);
  if (field->type == kMetaDateTime)
    return out.SetDateTime(field, t.dwLowDateTime, t.dwHighDateTime);
  return out.SetString(field, foundation::FormatFileTimeLocal(t, true, true));
}

}  // namespace

// ---------------------------------------------------------------- items

bool CFileListControllerBase::ReadItemField(const DirEntryRefCountPtr& item, int group, int tag,
                                            MetadataValue& out) {
  const MetadataField* field = Metadata()->GetField(group, tag);
  if (!item || !field) return false;
  if (tag == kFieldName) return out.SetString(field, item->GetName());
  filelist_detail::ItemFacts facts;
  if (!filelist_detail::ReadItemFacts(item, facts)) return false;
  if (const std::uint64_t when = filelist_detail::DateOfField(facts, group, tag))
    return SetDate(out, field, when);
  // Image sizes of 0 are not known yet, not a size.
  auto known = [&](std::int32_t value) { return value > 0 && SetNumber(out, field, value); };
  switch (tag) {
    case kFieldSize:
      return facts.hasSize && SetNumber(out, field, facts.size);
    case kFieldCaption:
      return facts.hasCaption && out.SetString(field, facts.caption);
    case kFieldRating:
      return facts.hasRating && SetNumber(out, field, facts.rating);
    case kFieldBitsPerPixel:
      return known(facts.bpp);
    case kFieldHeight:
      return known(facts.height);
    case kFieldPages:
      return known(facts.numPages);
    case kFieldWidth:
      return known(facts.width);
    default:
      return false;
  }
}

bool CFileListControllerBase::GetItemColumnText(int item, int column, std::string& text) {
  if (column < 0 || column >= GetColumnCount()) return false;
  const auto [group, tag] = ReadListField(column, &app::CFileListOptions::GetColumnGroup,
                                          &app::CFileListOptions::GetColumnTag);
  return GetItemFieldText(item, group, tag, text);
}

std::pair<int, int> CFileListControllerBase::ReadListField(int i, FieldGetter groupOf,
                                                           FieldGetter tagOf) {
  return ReadOptions(options_, &COptions::GetFileListOptions, [&](const app::CFileListOptions& o) {
    int group = -1, tag = -1;
    (o.*groupOf)(i, &group);
    (o.*tagOf)(i, &tag);
    return std::pair<int, int>{group, tag};
  });
}

bool CFileListControllerBase::GetItemFieldText(int item, int group, int tag, std::string& text) {
  text.clear();
  const DirEntryRefCountPtr entry = GetItem(item);
  if (!entry) return false;
  MetadataValue value;
  if (!ReadItemField(entry, group, tag, value)) return false;
  return value.FormatExifValue(text);
}

bool CFileListControllerBase::IsItemFolder(int item) {
  const DirEntryRefCountPtr entry = GetItem(item);
  return entry && entry->IsFolder(true);
}

bool CFileListControllerBase::IsItemArchive(int item) {
  return IsBrowsableArchive(GetItem(item));
}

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

std::int64_t CFileListControllerBase::GetItemSize(int item) {
  filelist_detail::ItemFacts facts;
  if (!filelist_detail::ReadItemFacts(GetItem(item), facts) || !facts.hasSize) return 0;
  return std::int64_t(std::clamp(facts.size, 0.0, 9.2e18));
}

std::uint64_t CFileListControllerBase::GetItemScanDate(int item) {
  const DirEntryRefCountPtr entry = GetItem(item);
  return entry ? entry->GetLastScanValue() : 0;
}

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

bool CFileListControllerBase::IsCustomDrawnView() {
  return IsThumbnailsView() || IsTilesView() || IsThumbsDetailsView();
}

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

void CFileListControllerBase::SetColumnWidth(int column, int width) {
  WriteOptions(options_, &COptions::GetFileListOptions,
               [&](app::CFileListOptions& o) { o.SetColumnWidth(column, width); });
}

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

void CFileListControllerBase::SortByColumn(int column) {
  sortColumnWithheld_ = false;
  WriteOptions(options_, &COptions::GetFileListOptions, [&](app::CFileListOptions& o) {
    int group = -1, tag = -1;
    o.GetColumnGroup(column, &group);
    o.GetColumnTag(column, &tag);
    if (group != -1 && tag != -1) o.SetSortField(group, tag);
  });
}

void CFileListControllerBase::SetSortReversed(bool reversed) {
  sortColumnWithheld_ = false;
  WriteOptions(options_, &COptions::GetFileListOptions,
               [&](app::CFileListOptions& o) { o.sortReverse = reversed ? 1 : 0; });
}

bool CFileListControllerBase::IsEditingLabel() {
  const QLineEdit* edit = list_ ? list_->GetEditControl() : nullptr;
  return edit && edit->hasFocus();
}

void CFileListControllerBase::ProcessPendingInput() {
  if (!idleStep_) return;
  std::lock_guard guard(fetch_->listLock);
  idleStep_();
}

bool CFileListControllerBase::IsCustomSortActive() {
  return host_ && host_->IsCustomSortActive();
}
