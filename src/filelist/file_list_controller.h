#pragma once
// The browser window's own file list: the list of what the view filter finds, filled batch
// by batch as a browse delivers, kept current by the window's events, and opening its
// selection in the viewer on Enter or a double click. It leaves decoding to the window's
// cataloguing (the fetch thread only shows what the cache holds).
#include <QPointer>
#include <cstdint>
#include <vector>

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

  // ---- drop target, drag and overlays: not offered by this list yet
  void OnDragLeave(QWidget*) override {}
  DWORD OnDragOver(QWidget*, const QMimeData*, DWORD, POINT) override { return 0; }
  int OnDrop(QWidget*, const QMimeData*, DWORD, POINT) override { return 0; }
  int OnDropEx(QWidget*, const QMimeData*, DWORD, DWORD, POINT) override { return -1; }
  void GetTargetAt(DirEntryRefCountPtr& out, const POINT*, int) override { out.reset(); }
  void OnBeginDrag(int) override {}
  void DrawItemOverlays(int, QPainter&, const RECT&, bool) override {}
  bool HitTestOverlay(int, POINT, POINT) override { return false; }

  // The position in `selection` of the item with the focused item's serial number; 0 when
  // none has it.
  static int IndexOfFocused(const CDirRefTable& selection, const DirEntryRefCountPtr& focused);

 private:
  void AppendBatch(const CDirRefTable& batch, bool last);
  void Empty();
  void RedrawItems(const CDirRefTable& items);

  QPointer<CFileListCtrl> list_;
  bool batchSeen_ = false;  // a batch of the running browse has arrived
};
