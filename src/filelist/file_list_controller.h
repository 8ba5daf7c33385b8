#pragma once
// The browser window's own file list: the list of what the view filter finds, filled batch
// by batch as a browse delivers, kept current by the window's events, and opening its
// selection in the viewer on Enter or a double click. It leaves decoding to the window's
// cataloguing (the fetch thread only shows what the cache holds).
#include <QPixmap>
#include <QPointer>
#include <cstdint>
#include <vector>

#include "filelist/drop_target.h"
#include "filelist/file_list_controller_base.h"
#include "filelist/file_list_ctrl.h"
#include "foundation/threads/observer.h"

class QWidget;

class CFileListController : public CFileListControllerBase, public foundation::Observer {
 public:
  // The kind of list the painter and the options know the browser's list by.
  static constexpr int kListKind = 1;

  explicit CFileListController(IBrowser* host);
  // Takes the list window down first: it calls back into the controller while it goes.
  ~CFileListController() override;
  CFileListController(const CFileListController&) = delete;
  CFileListController& operator=(const CFileListController&) = delete;

  // Makes the list window, a child of `parent` with control id `id`. False when it exists
  // already or cannot be made.
  bool Create(QWidget* parent, UINT id);
  CFileListCtrl* GetList() const { return list_.data(); }
  // The thumbnail size or the list's looks changed in the options: the list lays itself out
  // again.
  void ApplyThumbnailSize();
  // Shows `items` in place of what the list showed (a finished browse of the window).
  void ShowItems(const CDirRefTable& items);
  // Keeps the column order and widths before the options dialog may change them.
  void StoreColumnLayout() { SaveColumnOrder(); }
  // The header follows the options' columns: with `deleteColumns` every column is made again
  // from the column table (titles, widths, display order); otherwise only the sort marks
  // are set anew.
  void RebuildColumns(bool deleteColumns);

  // ---- the window's events: 18 (new scope: empties the list), 33 and 34 (browse batches),
  // 16 and 17 (items changed: redrawn), 20 (browse completed: thumbnails asked again)
  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;

  // ---- Enter or a double click: a folder is browsed into; otherwise the selection opens
  // in the viewer at the focused item.
  void OnItemActivate() override;

  // ---- a right click on items opens their sub-menu of the file list's menu resource
  UINT GetContextMenuId() override { return kFileListMenu; }

  // ---- drop target: files dropped on a folder item go into it; dropped elsewhere on the
  // list they go into the folder the list shows, when it shows one. A drop into a folder
  // puts the new items into the window's scope and hands them to its cataloguing.
  void OnDragLeave(QWidget* window) override;
  DWORD OnDragOver(QWidget* window, const QMimeData* data, DWORD keyState, POINT point) override;
  int OnDrop(QWidget* window, const QMimeData* data, DWORD effect, POINT point) override;
  int OnDropEx(QWidget* window, const QMimeData* data, DWORD defaultEffect, DWORD offeredEffects,
               POINT point) override;
  void GetTargetAt(DirEntryRefCountPtr& out, const POINT* point, int effect) override;
  // The folder item under the point (list client coordinates), else the window's single
  // folder, else none. With `highlight` the item under the point is drawn as the drop
  // target; without a point the mark goes and there is no target.
  DirEntryRefCountPtr GetDropTargetItem(const POINT* point, bool highlight);
  // Drags the selection out of the list, with the item's thumbnail as the drag image.
  void OnBeginDrag(int item) override;
  CMyDropTarget& GetDropTarget() { return dropTarget_; }

  // ---- overlays: not drawn by this list yet
  void DrawItemOverlays(int, QPainter&, const RECT&, bool) override {}
  bool HitTestOverlay(int, POINT, POINT) override { return false; }

  // The position in `selection` of the item with the focused item's serial number; 0 when
  // none has it.
  static int IndexOfFocused(const CDirRefTable& selection, const DirEntryRefCountPtr& focused);

 private:
  void AppendBatch(const CDirRefTable& batch, bool last);
  void Empty();
  void RedrawItems(const CDirRefTable& items);

  // The index of the folder item under the point; -1 for none.
  int FolderItemAt(const POINT* point);
  // Draws the item (-1: none) as the drop target.
  void MarkDropTarget(int index);
  // The drag image of an item: its thumbnail as the list shows it, else its icon.
  QPixmap DragImage(int item);

  QPointer<CFileListCtrl> list_;
  CMyDropTarget dropTarget_;
  int dropHighlight_ = -1;  // the item drawn as the drop target
  bool batchSeen_ = false;  // a batch of the running browse has arrived
};
