#pragma once
// The image basket the Image basket pane hosts: a collection of images the user gathers from
// anywhere (by command or by dropping files on it) to work on them together. It is a plain
// window filled by a file list, and it is that list's controller: the basket holds items in
// the user's order, each once, for as long as the browser window lives (nothing is stored).
// Its items are reordered by dragging them inside the basket and dragged out as files to
// other windows and programs.
#include <cstdint>
#include <memory>
#include <vector>

#include "filelist/drop_target.h"
#include "filelist/file_list_controller_base.h"
#include "foundation/threads/observer.h"
#include "model/dir_entry.h"
#include "model/selection_properties.h"
#include "ui/window.h"

class CFileListCtrl;
class IBrowser;

class CImageBasket : public ui::Wnd, public CFileListControllerBase, public foundation::Observer {
 public:
  // The list's child id; the basket's own command that clears it (or removes the selection).
  static constexpr UINT kListId = 100;
  static constexpr UINT kClearCommand = 101;
  // The question before the whole basket is emptied, its caption (the pane's name), and the
  // list's text while it is empty.
  static constexpr UINT kClearQuestion = 755;
  static constexpr UINT kPaneName = 1011;
  static constexpr UINT kEmptyText = 1067;
  static constexpr UINT kContextMenu = 411;

  explicit CImageBasket(IBrowser* host);
  // The list goes first: it calls back into its controller while it goes.
  ~CImageBasket() override;
  CImageBasket(const CImageBasket&) = delete;
  CImageBasket& operator=(const CImageBasket&) = delete;

  // Makes the window a visible child `id` of `parent` (named `name`) with its list filling
  // it. False when the list cannot be made.
  bool Create(QWidget* parent, UINT id, const char* name);
  bool IsCreated() const { return created_; }
  const ui::MessageMap& GetMessageMap() const override;
  CFileListCtrl* GetList() const { return list_; }

  // ---- what the browser calls
  // Appends the items not yet held (in their order) and selects exactly them.
  void AddItems(const CDirRefTable& items);
  // Whether every item is held (by its serial number).
  bool ContainsAll(const CDirRefTable& items);
  bool Contains(const DirEntryRefCountPtr& item);
  // Takes out the items equal to those given (the first match of each).
  void RemoveItems(const CDirRefTable& items);
  void RemoveSelectedItems();
  // With a selection removes it; without one asks, and on yes empties the basket.
  void ClearOrRemove();
  void OptionsUpdated();
  const CImageBasketSelectionProperties& GetSelectionProperties() const { return selection_; }

  // ---- the window's events (15 paths removed, 16 items changed, 32 options changed)
  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;

  // ---- the controller's answers
  int GetViewMode() override { return 0; }
  bool IsThumbnailsView() override { return true; }
  bool IsDetailsView() override { return false; }
  bool IsTilesView() override { return false; }
  bool IsThumbsDetailsView() override { return false; }
  // The small base size: the browser's thumbnail size does not reach the basket.
  SIZE GetThumbSize() override;
  bool HasCaptionLines() override { return false; }
  bool HasOverlays() override { return false; }
  bool AreLabelsShown() override { return false; }
  bool IsShortcutOverlayShown() override { return true; }
  bool HitTestOverlay(int, POINT, POINT) override { return false; }
  void DrawItemOverlays(int, QPainter&, const RECT&, bool) override {}
  COLORREF GetFocusRectColor(int item) override;
  void StepThumbSize(bool) override {}
  void OnColumnClick(int) override {}
  void OnListKillFocus() override {}
  void ReloadKeepSelection() override {}
  void OnListFocus() override;
  void OnSelectionChangedDelayed() override;
  void OnHotItemChanged(int oldItem, int newItem) override;
  void OnItemActivate() override;
  UINT GetContextMenuId() override { return kContextMenu; }

  // ---- drops: images only; the basket's own items are moved inside it
  DWORD OnDragEnter(QWidget* window, const QMimeData* data, DWORD keyState, POINT point) override;
  void OnDragLeave(QWidget* window) override;
  DWORD OnDragOver(QWidget* window, const QMimeData* data, DWORD keyState, POINT point) override;
  int OnDrop(QWidget* window, const QMimeData* data, DWORD effect, POINT point) override;
  int OnDropEx(QWidget* window, const QMimeData* data, DWORD defaultEffect, DWORD offeredEffects,
               POINT point) override;
  void GetTargetAt(DirEntryRefCountPtr& out, const POINT*, int) override { out.reset(); }
  // Drags the selection out of the basket as files; a drop inside the basket moves them.
  void OnBeginDrag(int item) override;
  // Moves the selected items before the item `target` (the count: to the end).
  void MoveSelectedTo(int target);
  // The insertion target an own drag at the point (list client coordinates) gives.
  void UpdateInsertMark(int x, int y);
  int GetInsertTarget() const { return insertTarget_; }
  // Tests: a drag of the basket's own items without the drag loop.
  void BeginOwnDragForTesting();
  void EndOwnDragForTesting();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void focusInEvent(QFocusEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void paintEvent(QPaintEvent*) override {}

 private:
  void ComputeSelection();
  // The dropped paths as items, none when one of them is not an image (or names nothing).
  // Read once per drag: the moves over the basket reuse the answer.
  bool ReadDroppedImages(const QMimeData* data, CDirRefTable& items);
  void ForgetDroppedImages();
  void EndOwnDrag();

  CFileListCtrl* list_ = nullptr;
  CMyDropTarget dropTarget_;
  CDropData dropData_;
  const QMimeData* readData_ = nullptr;  // the drag whose paths were read
  CDirRefTable readItems_;               // its images; empty when refused
  CImageBasketSelectionProperties selection_{CSelectionProperties::kImageBasket};
  bool created_ = false;
  bool dragRunning_ = false;
};
