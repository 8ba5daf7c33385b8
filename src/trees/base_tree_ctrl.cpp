/*
 * A tree view that keeps its own multi-selection beside the view's caret, with a map from model
 * nodes to their items. A left press on a row passes the derived tree's hooks, changes the
 * selection by the keys held and sends the change as a notification; the anchor it leaves is where
 * the next Shift range starts. Item pointers are held in the map, the selection, the anchor and
 * the hot item, and the delete notification removes them from all four. Scrolling and expanding
 * also repaint the attached selector strip, whose rows have to match the tree's.
 */
#include "trees/base_tree_ctrl.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include "trees/tree_selector.h"
#include "ui/draw.h"

CBaseTreeCtrl::CBaseTreeCtrl(CTreeCtrlSelector* selector, QWidget* parent)
    : ui::TreeCtrl(parent), ui::Window(this), selector_(selector) {
  // The hot item follows the pointer with no button held, and Qt sends such moves only with
  // tracking on.
  setMouseTracking(true);
  // The view's erase is never seen: rows paint over the window colour in one pass.
  viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
}

CBaseTreeCtrl::~CBaseTreeCtrl() = default;

// ---------------------------------------------------------------- the selection engine

bool CBaseTreeCtrl::SelectItemEx(HTREEITEM item, bool toggle) {
  // Takes the keys held at the moment of the call; a mouse press passes its event's own modifiers
  // instead.
  return SelectItemEx(item, toggle, QGuiApplication::keyboardModifiers());
}

bool CBaseTreeCtrl::SelectItemEx(HTREEITEM item, bool toggle, Qt::KeyboardModifiers keys) {
  // The tree takes the focus even when the item is then refused.
  setFocus(Qt::MouseFocusReason);
  if (!CanSelectItem(item)) return false;
  const bool shift = selector_ && (keys & Qt::ShiftModifier);
  const bool ctrl = selector_ && (keys & Qt::ControlModifier);
  if (!CanChangeSelection(item)) return false;
  // Shift without an anchor falls to the single-item branch, yet is still reported as an additive
  // selection.
  if (shift && anchor_) {
    SelectRange(anchor_, item, !(ctrl || toggle));
  } else {
    // With A and B selected, a plain click on A clears both and adds A again, leaving A alone; a
    // Ctrl click on A finds it still selected and removes it, leaving B. Without a selector the
    // clearing happens even for a toggle.
    if (!(ctrl || toggle) || !selector_) ClearSelection();
    if (IsItemSelected(item))
      RemoveFromSelection(item);
    else
      AddToSelection(item);
  }
  RedrawTree();
  ui::NMTREEVIEW nm;
  nm.itemNew.hItem = item;
  nm.itemNew.state = GetItemState(item, ~0u);
  nm.itemNew.lParam = LPARAM(GetItemData(item));
  nm.action = toggle            ? kSelectActionToggle
              : (ctrl || shift) ? kSelectActionAdd
                                : kSelectActionClick;
  // Sent after the selection is updated, so a handler that asks for the selected items gets the
  // new ones.
  Notify(ui::TVN_SELCHANGED, nm);
  return true;
}

void CBaseTreeCtrl::SelectRange(HTREEITEM from, HTREEITEM to, bool clearFirst) {
  HTREEITEM first = nullptr;
  // Whichever end is met first from the top is the upper one, so a range can be drawn in both
  // directions.
  for (HTREEITEM it = GetFirstVisibleItem(); it; it = GetNextVisibleItem(it))
    if (it == from || it == to) {
      first = it;
      break;
    }
  // Leaves before the clearing, so a failed range keeps the old selection.
  if (!first) return;
  if (clearFirst) ClearSelection();
  // With `from` on row 5 and `to` on row 2, the walk starts at `to` and ends at `from`. When both
  // are the same item, it ends after that one.
  const HTREEITEM last = first == from ? to : from;
  for (HTREEITEM it = first; it; it = GetNextVisibleItem(it)) {
    if (CanSelectItem(it)) AddToSelection(it);
    if (it == last) break;
  }
  // The next range starts here: a Shift click from row 2 to row 5 followed by one on row 8 selects
  // rows 5 to 8.
  anchor_ = to;
}

ui::HTREEITEM CBaseTreeCtrl::ItemFromRow(int row) const {
  if (row < 0) return nullptr;
  // The height hooks are not const, though this lookup is.
  auto* self = const_cast<CBaseTreeCtrl*>(this);
  int at = 0;
  for (HTREEITEM it = GetFirstVisibleItem(); it; it = GetNextVisibleItem(it)) {
    // `at` is the first row below the item. Heights 1, 3 and 1 give 1, 4 and 5, so row 3 belongs
    // to the second item and row 5 to none. A height below 1 still takes one row.
    at += self->HasIntegralHeight(it) ? std::max(1, self->GetIntegralHeight(it)) : 1;
    if (row < at) return it;
  }
  return nullptr;
}

ui::HTREEITEM CBaseTreeCtrl::GetSelectedOrDropItem(NodeData* data) const {
  HTREEITEM item = GetDropHilightItem();
  if (!item) item = GetSelectedItem();
  const NodeData d = GetItemData(item);
  // The data is handed out even when the result is null; data 0 counts as none.
  if (data) *data = d;
  return item && d ? item : nullptr;
}

// ---------------------------------------------------------------- lookups

ui::HTREEITEM CBaseTreeCtrl::ItemOfNode(NodeData node) const {
  if (!node) return nullptr;
  const auto it = nodes_.find(node);
  return it == nodes_.end() ? nullptr : it->second;
}

CBaseTreeCtrl::HTREEITEM CBaseTreeCtrl::ContextMenuItem(QPoint& screen) const {
  if (screen != QPoint(-1, -1)) return itemAt(viewport()->mapFromGlobal(screen));
  const HTREEITEM caret = GetSelectedItem();
  if (caret) screen = viewport()->mapToGlobal(ui::ToQRect(GetItemRect(caret, true)).center());
  return caret;
}

void CBaseTreeCtrl::MapNode(NodeData node, HTREEITEM item) {
  // A node mapped again points to its newest item.
  nodes_[node] = item;
}

bool CBaseTreeCtrl::IsItemSelected(HTREEITEM item) const {
  return item && selection_.contains(item);
}

void CBaseTreeCtrl::AddToSelection(HTREEITEM item) {
  // Adding an item twice keeps one entry.
  if (item) selection_[item] = GetItemData(item);
}

bool CBaseTreeCtrl::AddNodeToSelection(NodeData node) {
  HTREEITEM item = ItemOfNode(node);
  if (!item) return false;
  AddToSelection(item);
  return true;
}

void CBaseTreeCtrl::RemoveFromSelection(HTREEITEM item) {
  selection_.erase(item);
}

void CBaseTreeCtrl::ClearSelection() {
  selection_.clear();
}

std::vector<ui::HTREEITEM> CBaseTreeCtrl::GetSelectedItems() const {
  std::vector<HTREEITEM> out;
  if (selection_.empty()) return out;
  // In the tree's order, so that the last one is the lowest row.
  std::vector<HTREEITEM> pending;
  // The stack is filled from the bottom up, so the topmost item is popped first and its children
  // come before its next sibling. The walk stops once every selected item was found.
  for (int i = topLevelItemCount() - 1; i >= 0; --i) pending.push_back(topLevelItem(i));
  while (!pending.empty() && out.size() < selection_.size()) {
    HTREEITEM it = pending.back();
    pending.pop_back();
    if (selection_.contains(it)) out.push_back(it);
    for (int c = it->childCount() - 1; c >= 0; --c) pending.push_back(it->child(c));
  }
  return out;
}

// ---------------------------------------------------------------- states

void CBaseTreeCtrl::SetItemStateBits(HTREEITEM item, UINT state) {
  // State and mask are the same bits, so these are set and the others stay as they are.
  SetItemState(item, state, state);
}

void CBaseTreeCtrl::ClearCutState(HTREEITEM item) {
  std::vector<HTREEITEM> pending;
  if (item) {
    pending.push_back(item);
  } else {
    for (int i = 0; i < topLevelItemCount(); ++i) pending.push_back(topLevelItem(i));
  }
  while (!pending.empty()) {
    HTREEITEM it = pending.back();
    pending.pop_back();
    SetItemState(it, 0, ui::TVIS_CUT);
    for (int c = 0; c < it->childCount(); ++c) pending.push_back(it->child(c));
  }
}

void CBaseTreeCtrl::ExpandAll(HTREEITEM item) {
  if (!item) return;
  std::vector<HTREEITEM> pending{item};
  while (!pending.empty()) {
    HTREEITEM it = pending.back();
    pending.pop_back();
    Expand(it, ui::TVE_EXPAND);
    // Children are read after the expansion, so those inserted during it are expanded as well.
    for (int c = 0; c < it->childCount(); ++c) pending.push_back(it->child(c));
  }
}

void CBaseTreeCtrl::EnableLabelEdit(bool on) {
  SetStyle(on ? GetStyle() | ui::TVS_EDITLABELS : GetStyle() & ~ui::TVS_EDITLABELS);
}

void CBaseTreeCtrl::EnableDragDrop(bool on) {
  // The style bit means "disabled", so switching drag and drop on clears it.
  SetStyle(on ? GetStyle() & ~ui::TVS_DISABLEDRAGDROP : GetStyle() | ui::TVS_DISABLEDRAGDROP);
}

// ---------------------------------------------------------------- busy count

void CBaseTreeCtrl::BeginBusy() {
  ++busy_;
  ShowBusyCursor();
}

void CBaseTreeCtrl::EndBusy() {
  // After ResetBusy, answers to older requests may still arrive; the count must not go below 0.
  if (busy_ > 0) --busy_;
  ShowBusyCursor();
}

void CBaseTreeCtrl::ResetBusy() {
  busy_ = 0;
  ShowBusyCursor();
}

void CBaseTreeCtrl::ShowBusyCursor() {
  viewport()->setCursor(busy_ > 0 ? Qt::WaitCursor : Qt::ArrowCursor);
}

// ---------------------------------------------------------------- painting

void CBaseTreeCtrl::InvalidateSelector() {
  if (selector_) selector_->update();
}

void CBaseTreeCtrl::RedrawTree() {
  viewport()->update();
}

void CBaseTreeCtrl::paintEvent(QPaintEvent* e) {
  {
    // The inner block ends this painter before the base class paints, since a widget takes only
    // one active painter at a time.
    QPainter p(viewport());
    p.fillRect(e->rect(), ui::ToQColor(ui::GetSysColor(ui::COLOR_WINDOW)));
  }
  ui::TreeCtrl::paintEvent(e);
}

void CBaseTreeCtrl::scrollContentsBy(int dx, int dy) {
  ui::TreeCtrl::scrollContentsBy(dx, dy);
  // A sideways scroll moves no row up or down, so the strip needs no repaint.
  if (dy) InvalidateSelector();
}

// ---------------------------------------------------------------- notifications

LRESULT CBaseTreeCtrl::Notify(int code, ui::NotifyHeader& header) {
  switch (code) {
    case ui::TVN_DELETEITEM: {
      auto& nm = static_cast<ui::NMTREEVIEW&>(header);
      HTREEITEM item = nm.itemOld.hItem;
      const auto it = nodes_.find(NodeData(nm.itemOld.lParam));
      // The node may already be mapped to a newer item; that entry must survive the deletion of
      // the old one.
      if (it != nodes_.end() && it->second == item) nodes_.erase(it);
      selection_.erase(item);
      if (anchor_ == item) anchor_ = nullptr;
      // Cleared without OnHotItemChanged, so derived trees are not handed an item that is being
      // deleted.
      if (hot_ == item) hot_ = nullptr;
      break;
    }
    case ui::TVN_ITEMEXPANDED:
      InvalidateSelector();
      break;
    default:
      break;
  }
  return ui::TreeCtrl::Notify(code, header);
}

// ---------------------------------------------------------------- mouse and keys

void CBaseTreeCtrl::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return ui::TreeCtrl::mousePressEvent(e);
  UINT flags = 0;
  HTREEITEM item = HitTest(e->position().toPoint(), &flags);
  // Buttons and indents stay the view's; a click anywhere else on a row is the row's.
  const bool onItem = flags & (ui::TVHT_ONITEM | ui::TVHT_ONITEMRIGHT);
  if (!item || !onItem) return ui::TreeCtrl::mousePressEvent(e);
  // Takes the focus from an open label editor before the selection changes.
  if (GetEditControl()) GetEditControl()->clearFocus();
  // A derived tree that answers false has dealt with the click: selection and anchor stay, and the
  // view does not see the press.
  if (!OnItemClicked(item)) return;
  // A refused item does not become the anchor.
  if (SelectItemEx(item, false, e->modifiers())) anchor_ = item;
  e->accept();
}

void CBaseTreeCtrl::mouseMoveEvent(QMouseEvent* e) {
  // A row is hot only while Ctrl is held; moving without it clears the mark.
  SetHotItem((e->modifiers() & Qt::ControlModifier) ? itemAt(e->position().toPoint()) : nullptr);
  ui::TreeCtrl::mouseMoveEvent(e);
}

void CBaseTreeCtrl::keyReleaseEvent(QKeyEvent* e) {
  // Releasing Ctrl without moving the mouse sends no move event, so the mark is cleared here.
  if (e->key() == Qt::Key_Control) SetHotItem(nullptr);
  ui::TreeCtrl::keyReleaseEvent(e);
}

void CBaseTreeCtrl::leaveEvent(QEvent* e) {
  SetHotItem(nullptr);
  ui::TreeCtrl::leaveEvent(e);
}

void CBaseTreeCtrl::SetHotItem(HTREEITEM item) {
  // Moves within the same row end here, so the hook runs only on a real change.
  if (item == hot_) return;
  HTREEITEM before = hot_;
  // Stored before the hook runs; either item passed to it may be null.
  hot_ = item;
  OnHotItemChanged(before, item);
}
