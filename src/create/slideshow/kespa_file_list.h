#pragma once
// CKespaFileList: the thumbnail list of the creation tools' image lists (the slide-show
// wizard's file page, the screen-saver dialog, the PDF wizard's image page). It shows the
// items it is given in a fixed order that the user changes: the owner's move buttons, a drag
// inside the list (the insertion mark shows where the items go) and image files dropped from
// outside. Its owner hears of every selection change through WM_FILELIST_SELCHANGED.
#include <QRect>

#include "filelist/drop_target.h"
#include "filelist/thumbnails_only_controller.h"
#include "foundation/threads/observer.h"

class CFileListCtrl;
class IBrowser;
class QWidget;

namespace create {

class CKespaFileList : public CThumbnailsOnlyController, public foundation::Observer {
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
  bool IsShortcutOverlayShown() override { return true; }
  void OnSelectionChangedDelayed() override;
  void OnItemActivate() override;
  void OnBeginDrag(int item) override;

  // ---- drops: only a list that reorders takes them, never into an item
  void OnDragLeave(QWidget* window) override { ReorderDragLeave(window); }
  DWORD OnDragOver(QWidget*, const QMimeData* data, DWORD, POINT point) override {
    return ReorderDragOver(data, point);
  }
  int OnDrop(QWidget* window, const QMimeData* data, DWORD, POINT) override {
    return ReorderDrop(window, data);
  }

 protected:
  void OnItemsChanged() override;

 private:
  void TellOwner();

  CFileListCtrl* list_ = nullptr;
  CMyDropTarget dropTarget_;
  QWidget* owner_;
};

}  // namespace create
