#pragma once
// CKespaFileList: the thumbnail list of the creation tools' image lists (the slide-show
// wizard's file page, the screen-saver dialog, the PDF wizard's image page). It shows the
// items it is given in a fixed order that the user changes: the owner's move buttons, a drag
// inside the list (the insertion mark shows where the items go) and image files dropped from
// outside. Its owner hears of every selection change through WM_FILELIST_SELCHANGED.
#include <QRect>

#include "filelist/drop_target.h"
#include "filelist/file_list_controller_base.h"
#include "foundation/threads/observer.h"

class CFileListCtrl;
class IBrowser;
class QWidget;

namespace create {

class CKespaFileList : public CFileListControllerBase, public foundation::Observer {
 public:
  static constexpr UINT kListId = 100;

  // The list control is made in `owner` over `rect` with the control id. With `reorder` the
  // user drags items inside the list and drops files into it, and SetItems appends.
  CKespaFileList(IBrowser* host, QWidget* owner, const QRect& rect, bool reorder,
                 UINT listId = kListId);
  ~CKespaFileList() override;
  CKespaFileList(const CKespaFileList&) = delete;
  CKespaFileList& operator=(const CKespaFileList&) = delete;

  CFileListCtrl* GetList() const { return list_; }
  QWidget* GetOwner() const { return owner_; }

  // ---- the controller's answers
  bool HasCaptionLines() override { return false; }
  bool HasOverlays() override { return false; }
  bool IsShortcutOverlayShown() override { return true; }
  int GetThumbCaptionLineTotal() override { return 0; }
  void DrawItemOverlays(int, QPainter&, const RECT&, bool) override {}
  bool HitTestOverlay(int, POINT, POINT) override { return false; }
  void StepThumbSize(bool) override {}
  void ShowContextMenu(int, int) override {}
  UINT GetContextMenuId() override { return 0; }
  void OnColumnClick(int) override {}
  bool CanRenameItem(int) override { return false; }
  void OnSelectionChangedDelayed() override;
  void OnItemActivate() override;
  void OnBeginDrag(int item) override;
  int GetViewMode() override { return 0; }
  bool IsThumbnailsView() override { return true; }
  bool IsDetailsView() override { return false; }
  bool IsTilesView() override { return false; }
  bool IsThumbsDetailsView() override { return false; }
  bool IsCustomDrawnView() override { return false; }
  bool IsFilmstripMode() override { return false; }
  SIZE GetThumbSpacing() override { return SIZE{5, 5}; }

  // ---- drops: only a list that reorders takes them, never into an item
  void OnDragLeave(QWidget* window) override { ReorderDragLeave(window); }
  DWORD OnDragOver(QWidget*, const QMimeData* data, DWORD, POINT point) override {
    return ReorderDragOver(data, point);
  }
  int OnDrop(QWidget* window, const QMimeData* data, DWORD, POINT) override {
    return ReorderDrop(window, data);
  }
  int OnDropEx(QWidget*, const QMimeData*, DWORD, DWORD, POINT) override { return -1; }
  void GetTargetAt(DirEntryRefCountPtr& out, const POINT*, int) override { out.reset(); }

 protected:
  void OnItemsChanged() override;

 private:
  void TellOwner();

  CFileListCtrl* list_ = nullptr;
  CMyDropTarget dropTarget_;
  QWidget* owner_;
};

}  // namespace create
