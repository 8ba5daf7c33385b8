#pragma once
// CBaseTreeCtrl: the base of the folder and category trees. Over the tree view it keeps a map
// from model nodes (the items' data) to items, a multi-selection of its own (the view's
// current item stays the caret), a busy count of model requests still out that shows the
// wait cursor over the tree, and flicker-free expansion. With an easy-select strip attached
// (CTreeCtrlSelector) Ctrl and Shift extend the selection; without one every click replaces
// it.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "ui/views/tree_ctrl.h"
#include "ui/window.h"

class CTreeCtrlSelector;

// The action field of the selection notification SelectItemEx sends: a plain click, a
// toggle from the strip, an additive (Ctrl or Shift) selection.
inline constexpr UINT kSelectActionClick = ui::TVC_BYMOUSE;
inline constexpr UINT kSelectActionToggle = 8;
inline constexpr UINT kSelectActionAdd = 16;

class CBaseTreeCtrl : public ui::TreeCtrl, public ui::Window {
 public:
  using HTREEITEM = ui::HTREEITEM;
  using NodeData = std::uintptr_t;

  // The selector may be null.
  explicit CBaseTreeCtrl(CTreeCtrlSelector* selector, QWidget* parent = nullptr);
  ~CBaseTreeCtrl() override;

  CTreeCtrlSelector* GetSelector() const { return selector_; }

  // ---- the selection engine
  // Selects, adds or removes `item` by the keys held (read only with a selector attached);
  // `toggle` adds or removes it without clearing the rest. True when the selection changed;
  // the parent then gets a TVN_SELCHANGED whose action tells a toggle (8), an additive
  // selection (16) and a plain click (1) apart.
  bool SelectItemEx(HTREEITEM item, bool toggle);
  bool SelectItemEx(HTREEITEM item, bool toggle, Qt::KeyboardModifiers keys);
  // Adds the selectable visible items from one to the other, both included; the anchor
  // becomes `to`. Nothing when neither is visible.
  void SelectRange(HTREEITEM from, HTREEITEM to, bool clearFirst);
  HTREEITEM GetAnchorItem() const { return anchor_; }
  void SetAnchorItem(HTREEITEM item) { anchor_ = item; }
  // The visible item on row `row` (0 = the first visible one), an item of integral height
  // taking that many rows; null below the last.
  HTREEITEM ItemFromRow(int row) const;
  // The drop-highlighted item, else the caret; null when none or it has no data.
  HTREEITEM GetSelectedOrDropItem(NodeData* data = nullptr) const;

  // ---- lookups
  HTREEITEM ItemOfNode(NodeData node) const;
  bool IsItemSelected(HTREEITEM item) const;
  void AddToSelection(HTREEITEM item);
  bool AddNodeToSelection(NodeData node);
  void RemoveFromSelection(HTREEITEM item);
  void ClearSelection();
  // The selected items in the tree's order from the top.
  std::vector<HTREEITEM> GetSelectedItems() const;
  std::size_t GetSelectionCount() const { return selection_.size(); }

  // ---- states
  void SetItemStateBits(HTREEITEM item, UINT state);
  // Clears the cut mark of the item and everything below it (the whole tree for null).
  void ClearCutState(HTREEITEM item = nullptr);
  void ExpandAll(HTREEITEM item);
  void EnableLabelEdit(bool on);
  void EnableDragDrop(bool on);

  // ---- the busy count: the wait cursor shows over the tree while it is above 0
  void BeginBusy();
  // One request came back; extra completions leave the count at 0.
  void EndBusy();
  void ResetBusy();
  int GetBusyCount() const { return busy_; }

  // ---- what derived trees decide
  virtual bool CanSelectItem(HTREEITEM item) { return item != nullptr; }
  virtual bool HasIntegralHeight(HTREEITEM /*item*/) { return false; }
  virtual int GetIntegralHeight(HTREEITEM /*item*/) { return 1; }
  virtual void OnHotItemChanged(HTREEITEM /*before*/, HTREEITEM /*now*/) {}
  virtual void InvalidateSelector();
  virtual bool OnItemClicked(HTREEITEM /*item*/) { return true; }
  virtual bool CanChangeSelection(HTREEITEM /*item*/) { return true; }

  // Notifications of the view itself (delete, expand) are handled here first.
  LRESULT Notify(int code, ui::NotifyHeader& header) override;

 protected:
  // The place of a context-menu request, (-1, -1) for the menu key, and the item it is for:
  // the menu key takes the caret's item and moves `screen` to it, the pointer the item under
  // it. Null when there is none.
  HTREEITEM ContextMenuItem(QPoint& screen) const;

  void MapNode(NodeData node, HTREEITEM item);
  // Repaints without erasing, as after a scroll.
  void RedrawTree();

  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void keyReleaseEvent(QKeyEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void scrollContentsBy(int dx, int dy) override;
  // Fills the area with the window colour before the rows paint over it: the view is never
  // erased, so whatever was not painted would show what the buffer held before.
  void paintEvent(QPaintEvent* e) override;

 private:
  void SetHotItem(HTREEITEM item);
  void ShowBusyCursor();

  std::unordered_map<NodeData, HTREEITEM> nodes_;
  std::unordered_map<HTREEITEM, NodeData> selection_;
  CTreeCtrlSelector* selector_;
  HTREEITEM hot_ = nullptr;
  int busy_ = 0;
  HTREEITEM anchor_ = nullptr;
};
