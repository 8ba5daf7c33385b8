#include "trees/select_items/select_items_file_list.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <algorithm>
#include <string>

#include "app/settings/options.h"
#include "filelist/drop_source.h"
#include "filelist/file_list_ctrl.h"
#include "frames/browser.h"
#include "frames/select_items_request.h"
#include "imaging/dib.h"
#include "model/data_manager.h"
#include "model/dir_entries_data_object.h"
#include "platform/text_case.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "trees/select_items/select_items_dialog.h"
#include "ui/drag_drop.h"
#include "ui/views/list_ctrl.h"

namespace {

// The longest side of a drag image.
constexpr int kDragImageSize = 80;

// The text after the last "." of the item's name; empty without one.
std::string ExtensionOf(const DirEntryRefCountPtr& item) {
  const std::string name = item->GetName();
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

bool HasEncoderFor(const std::string& extension) {
  if (extension.empty()) return false;
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  int index = -1;
  return manager && manager->FindEncoderByExtension(extension, &index) != nullptr;
}

// The caller's filter: the first flag whose test applies leaves the item out, so the later
// tests (the encoder look-up may load a plug-in) are not made for it.
bool FilterKeeps(const SelectItemsFilter& filter, const DirEntryRefCountPtr& item) {
  const std::uint32_t flags = filter.flags;
  if ((flags & kSelectLeaveOutRoots) && item->IsRoot()) return false;
  const bool folder = item->IsFolder(false) && !item->IsArchive();
  if ((flags & kSelectLeaveOutFolders) && folder) return false;
  if ((flags & kSelectLeaveOutFiles) && !folder) return false;
  if ((flags & kSelectLeaveOutNonImages) && !item->IsImage()) return false;
  if ((flags & kSelectLeaveOutReadOnly) && item->IsReadOnly()) return false;
  if ((flags & kSelectLeaveOutUnencodable) && !HasEncoderFor(ExtensionOf(item))) return false;
  if ((flags & kSelectOnlyBmpJpg) && filter.extensionSwitch) {
    const std::string extension = ExtensionOf(item);
    if (!platform::EqualsNoCase(extension, "bmp") && !platform::EqualsNoCase(extension, "jpg"))
      return false;
  }
  return true;
}

// What the selected list takes: images that are neither archives nor media.
bool IsPlainImage(const DirEntryRefCountPtr& item) {
  return item->IsImage() && !item->IsArchive() && !item->IsMedia();
}

}  // namespace

CSelectItemsFileList::CSelectItemsFileList(const SelectItemsRequest* request, IBrowser* host,
                                           CSelectItemsDialog* dialog, QWidget* parent,
                                           const QRect& rect, int mode)
    : CFileListControllerBase(host, 0), dialog_(dialog), request_(request), mode_(mode) {
  SetFullPathsInTips(true);
  auto* list = new CFileListCtrl(parent);
  if (!list->Create(parent, kListId, this, true)) {
    delete list;
    return;
  }
  list_ = list;
  list_->ModifyStyle(ui::LVS_EDITLABELS, 0);
  list_->setGeometry(rect);
  dropTarget_.Register(list_, this);
  list_->show();
}

CSelectItemsFileList::~CSelectItemsFileList() {
  dropTarget_.Revoke();
  delete list_;
  list_ = nullptr;
  SetListCtrl(nullptr, nullptr);
}

// ---------------------------------------------------------------- the items

bool CSelectItemsFileList::Passes(const DirEntryRefCountPtr& item) {
  if (!item) return false;
  if (request_ && request_->hasFilter) return FilterKeeps(request_->filter, item);
  if (mode_ == kSelected) return IsPlainImage(item);
  return true;
}

void CSelectItemsFileList::FilterItems(const CDirRefTable& in, CDirRefTable& out) {
  out.clear();
  out.reserve(in.size());
  for (const DirEntryRefCountPtr& item : in)
    if (Passes(item)) out.push_back(item);
}

void CSelectItemsFileList::SetItems(const CDirRefTable& items) {
  CDirRefTable filtered;
  FilterItems(items, filtered);
  if (mode_ == kSelected) {
    CDirRefTable table = GetItems();
    table.insert(table.end(), filtered.begin(), filtered.end());
    CFileListControllerBase::SetItems(std::move(table));
  } else {
    CFileListControllerBase::SetItems(std::move(filtered));
  }
  ReloadKeepFocus();
  AfterChange();
}

void CSelectItemsFileList::MoveSelectedItemsTo(int target) {
  if (!list_) return;
  std::vector<int> selected = list_->GetSelectedItems();
  std::sort(selected.begin(), selected.end());
  CDirRefTable table = GetItems();
  const int count = int(table.size());
  std::erase_if(selected, [count](int i) { return i < 0 || i >= count; });
  const int n = int(selected.size());
  if (n < 1) return;
  int focus = list_->GetNextItem(-1, ui::LVNI_FOCUSED);
  bool focusMoved = false;
  for (int i = 0; i < n; ++i)
    if (selected[std::size_t(i)] == focus) {
      focus = i;
      focusMoved = true;
    }
  CDirRefTable moved;
  int taken = 0;
  for (const int index : selected) {
    const int at = index - taken++;
    moved.push_back(table[std::size_t(at)]);
    table.erase(table.begin() + at);
    if (index < target) --target;
  }
  if (target > int(table.size())) target -= n;
  target = std::clamp(target, 0, int(table.size()));
  table.insert(table.begin() + target, moved.begin(), moved.end());
  CFileListControllerBase::SetItems(std::move(table));
  if (focusMoved) focus += target;
  ReloadList(-1);
  for (int i = 0; i < n; ++i) list_->SetItemState(target + i, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  if (focus >= 0 && focus < list_->GetItemCount()) {
    list_->SetSelectionMark(focus);
    list_->SetItemState(focus, ui::LVIS_FOCUSED | ui::LVIS_SELECTED,
                        ui::LVIS_FOCUSED | ui::LVIS_SELECTED);
    list_->EnsureVisible(focus, false);
  }
  AfterChange();
}

void CSelectItemsFileList::MoveSelection(bool up) {
  if (!list_ || !HasSelection()) return;
  int target = 0;
  if (up) {
    target = std::max(GetFirstSelectedIndex() - 1, 0);
  } else {
    std::vector<int> selected = list_->GetSelectedItems();
    const int last = *std::max_element(selected.begin(), selected.end());
    target = std::min(last + 2, GetItemCount(true));
  }
  MoveSelectedItemsTo(target);
}

void CSelectItemsFileList::RemoveSelectedItems() {
  if (!list_) return;
  std::vector<int> selected = list_->GetSelectedItems();
  if (selected.empty()) return;
  std::sort(selected.begin(), selected.end());
  const int focus = list_->GetNextItem(-1, ui::LVNI_FOCUSED);
  CDirRefTable table = GetItems();
  for (auto at = selected.rbegin(); at != selected.rend(); ++at)
    if (*at >= 0 && *at < int(table.size())) table.erase(table.begin() + *at);
  const int left = int(table.size());
  CFileListControllerBase::SetItems(std::move(table));
  ReloadList(std::min(focus, left - 1));
  AfterChange();
}

DirEntryRefCountPtr CSelectItemsFileList::GetFocusedItem() {
  return CFileListControllerBase::GetFocusedItem();
}

bool CSelectItemsFileList::HasSelection() {
  return list_ && GetSelectedCount() > 0;
}

bool CSelectItemsFileList::IsFirstItemSelected() {
  return list_ && GetItemCount(true) > 0 && (list_->GetItemState(0, ui::LVIS_SELECTED) != 0);
}

bool CSelectItemsFileList::IsLastItemSelected() {
  const int count = GetItemCount(true);
  return list_ && count > 0 && (list_->GetItemState(count - 1, ui::LVIS_SELECTED) != 0);
}

void CSelectItemsFileList::AfterChange() {
  if (dialog_) dialog_->UpdateDialogControls();
}

void CSelectItemsFileList::OnSelectionChangedDelayed() {
  AfterChange();
}

void CSelectItemsFileList::OnItemActivate() {
  if (!list_ || GetSelectedCount() != 1) return ViewItem();
  const int mark = list_->GetSelectionMark();
  const DirEntryRefCountPtr item = GetItem(mark >= 0 ? mark : GetFirstSelectedIndex());
  if (item && item->IsFolder(false) && !item->IsArchive()) {
    if (IBrowser* host = GetHost()) host->BrowseFolders(CDirRefTable{item}, 0);
    return;
  }
  ViewItem();
}

// ---------------------------------------------------------------- drag and drop

void CSelectItemsFileList::OnBeginDrag(int item) {
  if (!list_) return;
  BeginOwnDragForTesting();
  if (DirEntriesDataObject* data = NewSelectionDragData()) {
    const QPixmap image = ThumbnailDragImage(item, kDragImageSize);
    dragRunning_ = 1;
    CDropSource source(data);
    source.DoDragDrop(list_, data->GetAllowedEffects(), image);
    dragRunning_ = 0;
  }
  EndOwnDragForTesting();
}

void CSelectItemsFileList::BeginOwnDragForTesting() {
  selfDrag_ = 1;
  dropIndex_ = -1;
  insertMarkIndex_ = -1;
}

void CSelectItemsFileList::EndOwnDragForTesting() {
  EraseInsertMark();
  const int target = dropIndex_;
  dropIndex_ = -1;
  if (target != -1) MoveSelectedItemsTo(target);
  selfDrag_ = 0;
}

bool CSelectItemsFileList::ReadDroppedImages(const QMimeData* data, CDirRefTable& items) {
  items.clear();
  DataManager* hub = GetDataManager();
  if (!hub || !data || !dropData_.Attach(data) || !dropData_.ReadFiles(false, false)) return false;
  for (const std::string& path : dropData_.GetFiles()) {
    DirEntryRefCountPtr item = hub->LookupItem(path);
    // One folder or other file refuses the whole drop.
    if (!item || !item->IsImage()) {
      items.clear();
      return false;
    }
    items.push_back(std::move(item));
  }
  return !items.empty();
}

int CSelectItemsFileList::InsertionIndexAt(POINT point) {
  const int view = GetViewMode();
  // The report styles run top to bottom; the icon styles left to right.
  const bool rows = view == 1 || view == 2;
  const auto beyondMiddle = [&](int hit, POINT p) {
    const RECT r = list_->GetItemRect(hit, ui::LVIR_BOUNDS);
    return rows ? p.y > (r.top + r.bottom) / 2 : p.x > (r.left + r.right) / 2;
  };
  const QSize spacing = list_->GetIconSpacing();
  if (const int hit = list_->HitTest(QPoint(point.x, point.y)); hit >= 0)
    return hit + (beyondMiddle(hit, point) ? 1 : 0);
  if (const int right = list_->HitTest(QPoint(point.x + spacing.width() / 2, point.y)); right >= 0)
    return right;
  if (const int above = list_->HitTest(QPoint(point.x, point.y - spacing.height() / 2)); above >= 0)
    return above + (beyondMiddle(above, point) ? 1 : 0);
  return GetItemCount(true);
}

void CSelectItemsFileList::EraseInsertMark() {
  if (insertMarkIndex_ >= 0) DrawInsertMark(insertMarkIndex_, true);
  insertMarkIndex_ = -1;
}

DWORD CSelectItemsFileList::OnDragEnter(QWidget* window, const QMimeData* data, DWORD keyState,
                                        POINT point) {
  if (mode_ != kSelected) return ui::DROPEFFECT_NONE;
  return CFileListControllerBase::OnDragEnter(window, data, keyState, point);
}

DWORD CSelectItemsFileList::OnDragOver(QWidget*, const QMimeData* data, DWORD, POINT point) {
  if (mode_ != kSelected || !list_) return ui::DROPEFFECT_NONE;
  CDirRefTable items;
  if (!ReadDroppedImages(data, items)) return ui::DROPEFFECT_NONE;
  dropIndex_ = InsertionIndexAt(point);
  if (dropIndex_ != insertMarkIndex_) {
    EraseInsertMark();
    DrawInsertMark(dropIndex_, false);
    insertMarkIndex_ = dropIndex_;
  }
  return ui::DROPEFFECT_LINK;
}

void CSelectItemsFileList::OnDragLeave(QWidget* window) {
  CMyDropTargetHandler::OnDragLeave(window);
  EraseInsertMark();
  dropData_.Clear();
  // A drag of this list's own items that leaves it moves nothing.
  dropIndex_ = -1;
}

int CSelectItemsFileList::OnDrop(QWidget* window, const QMimeData* data, DWORD, POINT) {
  if (mode_ != kSelected) return 0;
  EraseInsertMark();
  // The list's own items are moved once its drag loop has ended.
  if (selfDrag_ && dropIndex_ != -1) return 1;
  CDirRefTable items;
  if (!ReadDroppedImages(data, items)) {
    OnDragLeave(window);
    return 0;
  }
  CDirRefTable table = GetItems();
  const int at = std::clamp(dropIndex_, 0, int(table.size()));
  table.insert(table.begin() + at, items.begin(), items.end());
  CFileListControllerBase::SetItems(std::move(table));
  dropData_.Clear();
  dropIndex_ = -1;
  ReloadKeepFocus();
  AfterChange();
  return 1;
}
