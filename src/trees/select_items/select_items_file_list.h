#pragma once
// CSelectItemsFileList: the two thumbnail lists of the item-selection dialog. The list of
// available items (mode 0) shows a folder's contents or a category's items, limited by the
// caller's filter; the list of selected items (mode 1) collects images in the user's order,
// reordered by buttons or by dragging inside it, and takes files dropped from elsewhere. Only
// the selected list accepts drops.
#include <QRect>
#include <cstdint>

#include "filelist/drop_target.h"
#include "filelist/file_list_controller_base.h"
#include "foundation/threads/observer.h"
#include "model/dir_entry.h"

class CFileListCtrl;
class CSelectItemsDialog;
class IBrowser;
struct SelectItemsRequest;

class CSelectItemsFileList : public CFileListControllerBase, public foundation::Observer {
 public:
  static constexpr int kAvailable = 0;
  static constexpr int kSelected = 1;
  static constexpr UINT kListId = 100;

  // Both lists get the dialog's own IBrowser as host; only the available list gets the
  // request. The list control is made a child of `parent` over `rect`.
  CSelectItemsFileList(const SelectItemsRequest* request, IBrowser* host,
                       CSelectItemsDialog* dialog, QWidget* parent, const QRect& rect, int mode);
  // The list goes first: it calls back into its controller while it goes.
  ~CSelectItemsFileList() override;
  CSelectItemsFileList(const CSelectItemsFileList&) = delete;
  CSelectItemsFileList& operator=(const CSelectItemsFileList&) = delete;

  CFileListCtrl* GetList() const { return list_; }
  int GetMode() const { return mode_; }

  // The filtered items: mode 1 appends them (an item held already comes again), mode 0
  // shows exactly them.
  void SetItems(const CDirRefTable& items);
  // The items the caller's filter keeps (mode 0 with a request), else the images that are
  // neither archives nor media (mode 1), else all.
  void FilterItems(const CDirRefTable& in, CDirRefTable& out);
  // Whether the filter keeps the item.
  bool Passes(const DirEntryRefCountPtr& item);
  DirEntryRefCountPtr GetFocusedItem();
  bool HasSelection();

  // ---- the controller's answers
  void OnItemActivate() override;
  void ViewItem() {}
  void OnBeginDrag(int item) override;
  void OnSelectionChangedDelayed() override;
  SIZE GetThumbSpacing() override { return SIZE{5, 5}; }
  int GetViewMode() override { return 0; }
  bool IsThumbnailsView() override { return true; }
  bool IsDetailsView() override { return false; }
  bool IsTilesView() override { return false; }
  bool IsThumbsDetailsView() override { return false; }
  bool HasOverlays() override { return false; }
  bool HitTestOverlay(int, POINT, POINT) override { return false; }
  void DrawItemOverlays(int, QPainter&, const RECT&, bool) override {}
  void StepThumbSize(bool) override {}
  void OnColumnClick(int) override {}
  bool CanRenameItem(int) override { return false; }

  // ---- drops (the selected list only)
  DWORD OnDragEnter(QWidget* window, const QMimeData* data, DWORD keyState, POINT point) override;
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
  void OnItemsChanged() override { AfterChange(); }

 private:
  void AfterChange();

  CFileListCtrl* list_ = nullptr;
  CMyDropTarget dropTarget_;
  CSelectItemsDialog* dialog_;
  const SelectItemsRequest* request_;
  int mode_;
};
