/*
 * Fills and filters the thumbnail lists on either side of the item-selection dialog, with one
 * class serving both and the mode passed to the constructor telling them apart. Incoming tables go
 * through SetItems, which keeps what Passes accepts and gives the rest of the work to the base
 * controller. Changes of items or of selection both end in AfterChange, so the dialog recomputes
 * its button states from one place. Activating a single folder goes back through the host's
 * BrowseFolders.
 */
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
  // Only the last dot counts: "a.tar.gz" gives "gz", ".bmp" gives "bmp", and "name." gives an
  // empty string, since substr may start at the very end.
  const std::string name = item->GetName();
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Without an extension or a plug-in manager the answer is false, so the unencodable test then
// leaves the item out.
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
  // An archive counts as a file here even if it also reports itself as a folder:
  // kSelectLeaveOutFolders keeps it and kSelectLeaveOutFiles drops it.
  const bool folder = item->IsFolder(false) && !item->IsArchive();
  if ((flags & kSelectLeaveOutFolders) && folder) return false;
  if ((flags & kSelectLeaveOutFiles) && !folder) return false;
  if ((flags & kSelectLeaveOutNonImages) && !item->IsImage()) return false;
  if ((flags & kSelectLeaveOutReadOnly) && item->IsReadOnly()) return false;
  if ((flags & kSelectLeaveOutUnencodable) && !HasEncoderFor(ExtensionOf(item))) return false;
  // The restriction needs both the flag and extensionSwitch. Case is ignored, so "photo.JPG"
  // stays, while "photo.jpeg" goes because only the two exact extensions match.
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
  // If creation fails, list_ stays null, which is why HasSelection and OnItemActivate test it
  // first.
  if (!list->Create(parent, kListId, this, true)) {
    delete list;
    return;
  }
  list_ = list;
  list_->ModifyStyle(ui::LVS_EDITLABELS, 0);
  // The chosen items stand in the user's order: dragged, dropped into and appended to.
  SetReorderable(mode == kSelected);
  list_->setGeometry(rect);
  dropTarget_.Register(list_, this);
  list_->show();
}

CSelectItemsFileList::~CSelectItemsFileList() {
  // The drop target lets go while the window it was registered on still exists; the base
  // controller's pointer is cleared last, because the dying list still calls into this object.
  dropTarget_.Revoke();
  delete list_;
  list_ = nullptr;
  SetListCtrl(nullptr, nullptr);
}

// ---------------------------------------------------------------- the items

bool CSelectItemsFileList::Passes(const DirEntryRefCountPtr& item) {
  if (!item) return false;
  // A filter in the request decides alone, whatever the mode; the plain-image rule applies only
  // without one.
  if (request_ && request_->hasFilter) return FilterKeeps(request_->filter, item);
  if (mode_ == kSelected) return IsPlainImage(item);
  return true;
}

void CSelectItemsFileList::FilterItems(const CDirRefTable& in, CDirRefTable& out) {
  // The two arguments must be different tables, as clearing the output first would otherwise empty
  // the input.
  out.clear();
  out.reserve(in.size());
  for (const DirEntryRefCountPtr& item : in)
    if (Passes(item)) out.push_back(item);
}

void CSelectItemsFileList::SetItems(const CDirRefTable& items) {
  CDirRefTable filtered;
  FilterItems(items, filtered);
  CFileListControllerBase::SetItems(filtered);
}

DirEntryRefCountPtr CSelectItemsFileList::GetFocusedItem() {
  return CFileListControllerBase::GetFocusedItem();
}

bool CSelectItemsFileList::HasSelection() {
  return list_ && GetSelectedCount() > 0;
}

void CSelectItemsFileList::AfterChange() {
  if (dialog_) dialog_->UpdateDialogControls();
}

void CSelectItemsFileList::OnSelectionChangedDelayed() {
  AfterChange();
}

void CSelectItemsFileList::OnItemActivate() {
  // With none or several items selected there is no single folder to open, so the activation
  // counts as viewing.
  if (!list_ || GetSelectedCount() != 1) return ViewItem();
  const int mark = list_->GetSelectionMark();
  // A negative selection mark means none is set, and the first selected index stands in for it.
  const DirEntryRefCountPtr item = GetItem(mark >= 0 ? mark : GetFirstSelectedIndex());
  if (item && item->IsFolder(false) && !item->IsArchive()) {
    if (IBrowser* host = GetHost()) host->BrowseFolders(CDirRefTable{item}, 0);
    return;
  }
  ViewItem();
}

// ---------------------------------------------------------------- drag and drop

void CSelectItemsFileList::OnBeginDrag(int item) {
  RunOwnDrag(item, kDragImageSize);
}

DWORD CSelectItemsFileList::OnDragEnter(QWidget* window, const QMimeData* data, DWORD keyState,
                                        POINT point) {
  // The available list refuses a drag here, before the base class sees it.
  if (mode_ != kSelected) return ui::DROPEFFECT_NONE;
  return CFileListControllerBase::OnDragEnter(window, data, keyState, point);
}
