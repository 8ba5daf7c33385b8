// The image basket as a drop target (images only) and as a drag source: its own items
// dragged inside it are reordered, dragged elsewhere they go as files.
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "filelist/drop_source.h"
#include "filelist/file_list_ctrl.h"
#include "imaging/dib.h"
#include "model/data_manager.h"
#include "model/dir_entries_data_object.h"
#include "panes/image_basket.h"
#include "ui/drag_drop.h"
#include "ui/views/list_ctrl.h"

namespace {

// The longest side of a drag image.
constexpr int kDragImageSize = 80;

}  // namespace

bool CImageBasket::ReadDroppedImages(const QMimeData* data, CDirRefTable& items) {
  if (!data || data != readData_) {
    ForgetDroppedImages();
    readData_ = data;
    DataManager* hub = GetDataManager();
    if (hub && data && dropData_.Attach(data) && dropData_.ReadFiles(false, false)) {
      for (const std::string& path : dropData_.GetFiles()) {
        DirEntryRefCountPtr item = hub->LookupItem(path);
        // One folder or other file refuses the whole drop.
        if (!item || !item->IsImage()) {
          readItems_.clear();
          break;
        }
        readItems_.push_back(std::move(item));
      }
    }
  }
  items = readItems_;
  return !items.empty();
}

void CImageBasket::ForgetDroppedImages() {
  readData_ = nullptr;
  readItems_.clear();
  dropData_.Clear();
}

DWORD CImageBasket::OnDragEnter(QWidget* window, const QMimeData* data, DWORD keyState,
                                POINT point) {
  // A new drag: what an earlier one read is no answer for it.
  ForgetDroppedImages();
  return CFileListControllerBase::OnDragEnter(window, data, keyState, point);
}

DWORD CImageBasket::OnDragOver(QWidget*, const QMimeData* data, DWORD, POINT point) {
  CDirRefTable items;
  if (!ReadDroppedImages(data, items)) return ui::DROPEFFECT_NONE;
  DWORD effect = ContainsAll(items) ? ui::DROPEFFECT_NONE : ui::DROPEFFECT_LINK;
  UpdateInsertMark(point.x, point.y);
  if (ownDrag_ && insertTarget_ >= 0) effect = ui::DROPEFFECT_LINK;
  return effect;
}

int CImageBasket::OnDropEx(QWidget*, const QMimeData*, DWORD, DWORD, POINT) {
  // No drop menu: a right-button drop adds as a left-button one does.
  return -1;
}

int CImageBasket::OnDrop(QWidget* window, const QMimeData* data, DWORD, POINT) {
  if (insertDrawn_ >= 0) DrawInsertMark(insertDrawn_, true);
  insertDrawn_ = -1;
  // The basket's own items dropped inside it are moved once the drag has ended.
  if (ownDrag_ && insertTarget_ >= 0) {
    ForgetDroppedImages();
    return 1;
  }
  CDirRefTable items;
  if (!ReadDroppedImages(data, items)) {
    OnDragLeave(window);
    return 0;
  }
  ForgetDroppedImages();
  AddItems(items);
  return 1;
}

void CImageBasket::OnDragLeave(QWidget* window) {
  CMyDropTargetHandler::OnDragLeave(window);
  if (insertDrawn_ >= 0) DrawInsertMark(insertDrawn_, true);
  ForgetDroppedImages();
  // The own drag keeps its target: a drag that leaves the basket moves nothing.
  insertTarget_ = -1;
  insertDrawn_ = -1;
}

void CImageBasket::UpdateInsertMark(int x, int y) {
  CFileListCtrl* list = GetList();
  if (!ownDrag_ || !list) {
    insertTarget_ = -1;
    return;
  }
  const int view = GetViewMode();
  // The report styles run top to bottom; the icon styles left to right.
  const bool rows = view == 1 || view == 2;
  const auto beyondMiddle = [&](int hit) {
    const RECT r = list->GetItemRect(hit, ui::LVIR_BOUNDS);
    return rows ? y > (r.top + r.bottom) / 2 : x > (r.left + r.right) / 2;
  };
  const QSize spacing = list->GetIconSpacing();
  int target = -1;
  if (const int hit = list->HitTest(QPoint(x, y)); hit >= 0) {
    target = hit + (beyondMiddle(hit) ? 1 : 0);
  } else if (const int right = list->HitTest(QPoint(x + spacing.width() / 2, y)); right >= 0) {
    target = right;
  } else if (const int above = list->HitTest(QPoint(x, y - spacing.height() / 2)); above >= 0) {
    target = above + (beyondMiddle(above) ? 1 : 0);
  } else {
    target = GetItemCount(true);
  }
  insertTarget_ = target;
  if (target != insertDrawn_) {
    if (insertDrawn_ >= 0) DrawInsertMark(insertDrawn_, true);
    DrawInsertMark(target, false);
    insertDrawn_ = target;
  }
}

void CImageBasket::OnBeginDrag(int item) {
  CFileListCtrl* list = GetList();
  if (!list) return;
  BeginOwnDragForTesting();
  if (DirEntriesDataObject* data = NewSelectionDragData()) {
    const QPixmap image = ThumbnailDragImage(item, kDragImageSize);
    dragRunning_ = true;
    CDropSource source(data);
    source.DoDragDrop(list, data->GetAllowedEffects(), image);
    dragRunning_ = false;
  }
  EndOwnDragForTesting();
}

void CImageBasket::BeginOwnDragForTesting() {
  ownDrag_ = 1;
  insertTarget_ = -1;
  insertDrawn_ = -1;
}

void CImageBasket::EndOwnDragForTesting() {
  const int target = insertTarget_;
  if (insertDrawn_ >= 0) DrawInsertMark(insertDrawn_, true);
  insertTarget_ = -1;
  insertDrawn_ = -1;
  if (target >= 0) MoveSelectedTo(target);
  ownDrag_ = 0;
}
