// The browser list as a drag source and a drop target.
#include <QIcon>
#include <QImage>
#include <filesystem>
#include <system_error>

#include "filelist/drop_source.h"
#include "filelist/file_list_controller.h"
#include "filelist/file_list_ctrl.h"
#include "frames/browser.h"
#include "imaging/clipboard.h"
#include "imaging/dib.h"
#include "model/dir_entries_data_object.h"
#include "ui/drag_drop.h"
#include "ui/views/list_ctrl.h"

namespace {

// The longest side of a drag image.
constexpr int kDragImageSize = 96;

}  // namespace

int CFileListController::FolderItemAt(const POINT* point) {
  CFileListCtrl* list = list_.data();
  if (!point || !list) return -1;
  const int hit = list->HitTest(QPoint(point->x, point->y));
  const DirEntryRefCountPtr item = hit >= 0 ? GetItem(hit) : nullptr;
  // Only a folder item takes files.
  return item && item->IsFolder(false, true) ? hit : -1;
}

void CFileListController::MarkDropTarget(int index) {
  CFileListCtrl* list = list_.data();
  if (!list || index == dropHighlight_) return;
  if (dropHighlight_ >= 0 && dropHighlight_ < list->GetItemCount())
    list->SetItemState(dropHighlight_, 0, ui::LVIS_DROPHILITED);
  if (index >= 0) list->SetItemState(index, ui::LVIS_DROPHILITED, ui::LVIS_DROPHILITED);
  dropHighlight_ = index;
}

DirEntryRefCountPtr CFileListController::GetDropTargetItem(const POINT* point, bool highlight) {
  const int hit = FolderItemAt(point);
  MarkDropTarget(highlight ? hit : -1);
  if (!point) return nullptr;
  // Elsewhere on the list the files go into the folder the window shows, when it shows one.
  DirEntryRefCountPtr target = hit >= 0 ? GetItem(hit) : nullptr;
  if (!target)
    if (IBrowser* host = GetHost()) host->GetSingleFolder(target);
  return target;
}

void CFileListController::GetTargetAt(DirEntryRefCountPtr& out, const POINT* point, int effect) {
  if (effect == -1) {
    // Only a look: the mark stays where it is.
    const int hit = FolderItemAt(point);
    out = hit >= 0 ? GetItem(hit) : nullptr;
    if (point && !out)
      if (IBrowser* host = GetHost()) host->GetSingleFolder(out);
    if (!point) out.reset();
    return;
  }
  out = GetDropTargetItem(point, effect != 0);
}

void CFileListController::OnDragLeave(QWidget* window) {
  CMyDropTargetHandler::OnDragLeave(window);
}

DWORD CFileListController::OnDragOver(QWidget* window, const QMimeData* data, DWORD keyState,
                                      POINT point) {
  return CMyDropTargetHandler::OnDragOver(window, data, keyState, point);
}

int CFileListController::OnDropEx(QWidget* window, const QMimeData* data, DWORD defaultEffect,
                                  DWORD offeredEffects, POINT point) {
  return CMyDropTargetHandler::OnDropEx(window, data, defaultEffect, offeredEffects, point);
}

int CFileListController::OnDrop(QWidget* window, const QMimeData* data, DWORD effect, POINT point) {
  dropFolder_.reset();
  dropTargets_.clear();
  dropReplaced_.clear();
  dropItems_.clear();
  dropSources_.clear();
  dropSourcePaths_.clear();
  const int answer = CMyDropTargetHandler::OnDrop(window, data, effect, point);
  IBrowser* host = GetHost();
  if (host && dropFolder_) {
    if (effect == ui::DROPEFFECT_MOVE) {
      std::vector<std::string> gone;
      for (const std::string& path : dropSourcePaths_)
        if (std::error_code error;
            !std::filesystem::exists(std::filesystem::symlink_status(path, error)))
          gone.push_back(path);
      if (!gone.empty()) host->RemoveFoldersFromScope(gone);
    }
    if (!dropTargets_.empty()) host->AddItemsToScope(dropFolder_, dropTargets_, 1);
    if (!dropReplaced_.empty()) host->ItemsChanged(dropReplaced_);
    CDirRefTable scan = dropTargets_;
    scan.insert(scan.end(), dropReplaced_.begin(), dropReplaced_.end());
    if (!scan.empty()) host->ScanItems(scan, 1);
  }
  dropFolder_.reset();
  dropTargets_.clear();
  dropReplaced_.clear();
  dropItems_.clear();
  dropSources_.clear();
  dropSourcePaths_.clear();
  return answer;
}

QPixmap CFileListController::DragImage(int item) {
  QImage image;
  if (imaging::SharedDib* thumbnail = GetItemThumbnail(item, false)) {
    image = imaging::StorageImage(thumbnail->dib).mirrored(false, true);
    thumbnail->Release();
  }
  if (!image.isNull())
    return QPixmap::fromImage(image.scaled(kDragImageSize, kDragImageSize, Qt::KeepAspectRatio,
                                           Qt::SmoothTransformation));
  const QIcon icon = GetItemIcon(item, true);
  return icon.isNull() ? QPixmap() : icon.pixmap(48, 48);
}

void CFileListController::OnBeginDrag(int item) {
  CFileListCtrl* list = list_.data();
  if (!list) return;
  CDirRefTable selection;
  GetSelection(selection);
  if (selection.empty()) return;
  ownDrag_ = 1;
  insertTarget_ = -1;
  insertDrawn_ = -1;
  if (IBrowser* host = GetHost()) host->ClearPreview();
  auto* data = new DirEntriesDataObject;
  if (!data->Build(selection)) {
    delete data;
    ownDrag_ = 0;
    return;
  }
  CDropSource source(data);
  source.DoDragDrop(list, data->GetAllowedEffects(), DragImage(item));
  ownDrag_ = 0;
}
