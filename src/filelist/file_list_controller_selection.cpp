// Reading and changing the list's selection: the selection commands and the selective
// browsing pane's "select the items of ..." requests.
#include <algorithm>

#include "app/settings/options.h"
#include "catalog/services/search.h"
#include "filelist/file_list_controller_base.h"
#include "filelist/file_list_controller_internal.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/metadata_value.h"
#include "ui/views/list_ctrl.h"

using namespace filelist_detail;

// ---------------------------------------------------------------- reading

int CFileListControllerBase::GetSelection(CDirRefTable& out) {
  out.clear();
  if (!list_) return 0;
  // The lock is held for the whole loop because ItemsLocked returns the shared table by reference.
  // The pointers copied to the output keep their items alive after it is released.
  std::lock_guard guard(fetch_->listLock);
  const CDirRefTable& items = fetch_->ItemsLocked();
  for (int i = list_->GetNextItem(-1, ui::LVNI_SELECTED); i >= 0;
       i = list_->GetNextItem(i, ui::LVNI_SELECTED)) {
    // Rows beyond the table and null items are left out, so the result can be smaller than
    // GetSelectedCount, which counts the view's rows.
    if (std::size_t(i) < items.size() && items[std::size_t(i)])
      out.push_back(items[std::size_t(i)]);
  }
  return int(out.size());
}

int CFileListControllerBase::GetSelectedCount() {
  return list_ ? list_->GetSelectedCount() : 0;
}

DirEntryRefCountPtr CFileListControllerBase::GetFocusedItem() {
  if (!list_) return {};
  const int focus = list_->GetNextItem(-1, ui::LVNI_FOCUSED);
  return focus >= 0 ? GetItem(focus) : DirEntryRefCountPtr{};
}

int CFileListControllerBase::GetFirstSelectedIndex() {
  return list_ ? list_->GetNextItem(-1, ui::LVNI_SELECTED) : -1;
}

int CFileListControllerBase::GetItemsOrSelection(CDirRefTable& out, bool all) {
  if (!all) return GetSelection(out);
  // The whole table is copied as it is; unlike GetSelection, this does not filter out null items.
  out = GetItems();
  return int(out.size());
}

// ---------------------------------------------------------------- changing

void CFileListControllerBase::SelectExactly(const std::vector<bool>& flags, bool focusFirst) {
  if (!list_) return;
  // Rows past the end of the flags end up unselected, and flags past the last row are ignored.
  const int n = std::min(list_->GetItemCount(), int(flags.size()));
  // Index -1 addresses all rows at once, so the old selection is gone before the new one is built.
  list_->SetItemState(-1, 0, ui::LVIS_SELECTED);
  int first = -1;
  for (int i = 0; i < n; ++i) {
    if (!flags[std::size_t(i)]) continue;
    list_->SetItemState(i, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
    if (first < 0) first = i;
  }
  // With no flag set the selection stays empty, and neither the focus nor the scroll position
  // changes.
  if (first < 0) return;
  // The selection mark is the row from which a range selection extends, so it moves together with
  // the focus.
  if (focusFirst) {
    list_->SetItemState(first, ui::LVIS_FOCUSED, ui::LVIS_FOCUSED);
    list_->SetSelectionMark(first);
  }
  list_->EnsureVisible(first, false);
}

void CFileListControllerBase::SelectMatching(
    const std::function<bool(const DirEntryRefCountPtr&)>& match) {
  // The items are copied first: `match` may ask the items (and the hub) for anything, and
  // the fetch thread must not wait on the list lock meanwhile.
  const CDirRefTable items = GetItems();
  std::vector<bool> flags(items.size());
  // Null items are never passed to the test, so the lambdas given here may use the item without a
  // check of their own.
  for (std::size_t i = 0; i < items.size(); ++i) flags[i] = items[i] && match(items[i]);
  SelectExactly(flags, false);
}

void CFileListControllerBase::SelectAll() {
  if (list_) list_->SetItemState(-1, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
}

void CFileListControllerBase::SelectAllFiles() {
  SelectMatching([](const DirEntryRefCountPtr& item) { return !item->IsFolder(true); });
}

void CFileListControllerBase::SelectAllImages() {
  SelectMatching([](const DirEntryRefCountPtr& item) { return item->IsImage(); });
}

void CFileListControllerBase::SelectNone() {
  if (list_) list_->SetItemState(-1, 0, ui::LVIS_SELECTED);
}

void CFileListControllerBase::InvertSelection() {
  if (!list_) return;
  const int n = list_->GetItemCount();
  std::vector<bool> flags(std::size_t(std::max(0, n)));
  // The old states must be read in full before SelectExactly clears them. With row 1 of 4
  // selected, the result is rows 0, 2 and 3.
  for (int i = 0; i < n; ++i)
    flags[std::size_t(i)] = (list_->GetItemState(i, ui::LVIS_SELECTED) & ui::LVIS_SELECTED) == 0;
  SelectExactly(flags, false);
}

// Only the exact rating matches: 3 does not select items rated 4 or 5. Negative values are treated
// as 0.
void CFileListControllerBase::SelectByRating(int rating) {
  // An item without a rating counts as rating 0: "unrated"; 255 asks for those too.
  const int wanted = rating < 0 || rating == 255 ? 0 : rating;
  // An item listed without its rating loaded asks the catalog once (read mode 1).
  SelectMatching(
      [wanted](const DirEntryRefCountPtr& item) { return item && item->GetRating(1) == wanted; });
}

namespace {

// The caller must pass a valid row; SelectNext and SelectPrevious make sure of it through
// IsLastFocused and IsFirstFocused.
void FocusOnly(ui::ListCtrl* list, int index) {
  list->SetItemState(-1, 0, ui::LVIS_SELECTED);
  list->SetItemState(index, ui::LVIS_SELECTED | ui::LVIS_FOCUSED,
                     ui::LVIS_SELECTED | ui::LVIS_FOCUSED);
  list->SetSelectionMark(index);
  list->EnsureVisible(index, false);
}

}  // namespace

void CFileListControllerBase::SelectNext() {
  if (!list_ || IsLastFocused()) return;
  // Without a focus GetNextItem gives -1, so the first row is taken.
  FocusOnly(list_, list_->GetNextItem(-1, ui::LVNI_FOCUSED) + 1);
}

void CFileListControllerBase::SelectPrevious() {
  if (!list_ || IsFirstFocused()) return;
  const int focus = list_->GetNextItem(-1, ui::LVNI_FOCUSED);
  // Without a focus there is no previous row, and the first one is used instead of -2.
  FocusOnly(list_, focus < 0 ? 0 : focus - 1);
}

bool CFileListControllerBase::IsFirstFocused() {
  // An empty or absent list counts as being at its end, here and in IsLastFocused, which is what
  // stops SelectNext and SelectPrevious from addressing a row that does not exist.
  if (!list_ || list_->GetItemCount() == 0) return true;
  return list_->GetNextItem(-1, ui::LVNI_FOCUSED) == 0;
}

bool CFileListControllerBase::IsLastFocused() {
  if (!list_ || list_->GetItemCount() == 0) return true;
  return list_->GetNextItem(-1, ui::LVNI_FOCUSED) == list_->GetItemCount() - 1;
}

std::vector<std::int32_t> CFileListControllerBase::GetSelectedSerials() const {
  std::vector<std::int32_t> serials;
  if (!list_) return serials;
  // Rows without an item are skipped, so positions in the result need not match those in the
  // selection.
  for (const int index : list_->GetSelectedItems())
    if (const DirEntryRefCountPtr item = GetItem(index)) serials.push_back(item->GetSerial());
  return serials;
}

void CFileListControllerBase::SelectItemsById(const std::vector<std::int32_t>& serials) {
  if (!list_) return;
  std::vector<bool> flags(std::size_t(std::max(0, list_->GetItemCount())));
  int first = -1;
  for (const std::int32_t serial : serials) {
    int index = -1;
    // A serial that is not in the list, or whose row the view does not have yet, is passed over
    // and the others are still selected.
    if (!FindItemIndexById(serial, index) || index < 0 || std::size_t(index) >= flags.size())
      continue;
    flags[std::size_t(index)] = true;
    // The order of the serials decides the focus: if the first is at row 7 and the second at row
    // 2, both are selected and row 7 gets the focus.
    if (first < 0) first = index;
  }
  list_->SetItemState(-1, 0, ui::LVIS_SELECTED);
  for (std::size_t i = 0; i < flags.size(); ++i)
    if (flags[i]) list_->SetItemState(int(i), ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  if (first >= 0) {
    // The first one found, not the first in the list, takes the focus.
    list_->SetItemState(first, ui::LVIS_FOCUSED, ui::LVIS_FOCUSED);
    list_->SetSelectionMark(first);
    list_->EnsureVisible(first, false);
  }
  // repaint() draws at once, where update() would wait for the event loop.
  list_->viewport()->repaint();
}

void CFileListControllerBase::SelectItemsOfFolder(const DirEntryRefCountPtr& folder) {
  if (!folder) return;
  const FolderPtr own = folder->GetFolder();
  std::int64_t folderId = 0, assetId = 0;
  // Folder id 0 must be refused: an item without a record leaves held at 0 below and would
  // otherwise match.
  if (!own || !own->GetFolderRecord(folderId, assetId, hub_, false) || folderId == 0) return;
  SelectMatching([folderId](const DirEntryRefCountPtr& item) {
    std::int64_t held = 0;
    if (item) item->ReadRecord([&](const catalog::CDBAssetRec& rec) { held = rec.folderId; });
    return held == folderId;
  });
}

void CFileListControllerBase::SelectItemsInDateRange(const FileListDateRange& range) {
  // The calendar's field is read once, before the items are visited, so all of them are compared
  // by the same field and the options lock is not held while dates are loaded.
  const auto [group, tag] = ReadOptions(options_, &app::COptions::GetCalendarViewOptions,
                                        [](const app::CCalendarViewOptions& o) {
                                          return std::pair<int, int>{o.groupName, o.tagName};
                                        });
  const std::uint64_t start = range.start.Value(), end = range.end.Value();
  SelectMatching([start, end, group = group, tag = tag](const DirEntryRefCountPtr& item) {
    if (!item) return false;
    const auto dateOf = [&](int mode) -> std::uint64_t {
      MetadataValue value;
      FILETIME when{};
      if (!item->GetFieldValue(group, tag, value, mode) || !value.GetDateTime(when)) return 0;
      return when.Value();
    };
    // What the item holds first (read mode 3), so a loaded date is never read again; a date
    // the list did not load (the EXIF date of a folder's pictures) is fetched once from the
    // catalog or the file (read mode 0), else the range would select none of them.
    std::uint64_t date = dateOf(3);
    // 0 stands for no date, whether the field is absent or its value is not a date. This second
    // read can be slow, so it is made only for such items.
    if (date == 0) date = dateOf(0);
    // Both ends belong to the range. The test for 0 keeps undated items out even when the range
    // starts at 0.
    return date != 0 && start <= date && date <= end;
  });
}

bool CFileListControllerBase::FindItemsInCategories(const CDirRefTable& items,
                                                    std::vector<std::int32_t>& flags,
                                                    const std::vector<std::int64_t>& categoryIds,
                                                    int matchMode) {
  // No hub or no database gives false, which callers must tell apart from a search that found
  // nothing.
  CDatabaseSession* session = hub_ ? hub_->GetDatabase() : nullptr;
  return session && session->AreAssetsInCategories(items, flags, categoryIds, matchMode);
}

// SelectItemsInCategories hands its flags on unchanged as the catalog's match mode, so this bit
// must have the same value on both sides.
static_assert(CFileListControllerBase::kSelectUncategorized == catalog::kSearchUncategorized);

void CFileListControllerBase::SelectItemsInCategories(const std::vector<std::int64_t>& categoryIds,
                                                      int flags) {
  const bool uncategorized = (flags & kSelectUncategorized) != 0;
  const bool imageWell = (flags & kSelectImageWell) != 0;
  // A request that names nothing to look for leaves the current selection alone; a search that
  // runs and finds nothing clears it.
  if ((categoryIds.empty() && !uncategorized && !imageWell) || !list_) return;
  const CDirRefTable items = GetItems();
  if (items.empty()) return;
  std::vector<bool> selected(items.size());
  // This flag takes precedence: the category ids are then not looked at and the database is not
  // asked.
  if (imageWell) {
    // The image well holds the catalog's pictures: the listed images are its items here.
    for (std::size_t i = 0; i < items.size(); ++i) selected[i] = items[i] && items[i]->IsImage();
  } else {
    std::vector<std::int32_t> found(items.size(), 0);
    // A failed lookup returns before SelectExactly, so the user's selection survives it.
    if (!FindItemsInCategories(items, found, categoryIds, flags)) return;
    // The lookup receives the vector by reference and could resize it, so both lengths bound the
    // loop.
    for (std::size_t i = 0; i < items.size() && i < found.size(); ++i) selected[i] = found[i] != 0;
  }
  SelectExactly(selected, false);
}
