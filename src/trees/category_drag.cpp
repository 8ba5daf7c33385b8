/*
 * Moves categories and files into the category tree by clipboard and by drag and drop. A category
 * travels as its id, a copy or move mark and the path of its catalog, and is accepted only where
 * the catalog path is the same. Drag events go to OnDragOver, which picks the effect; a drop asks
 * it once more and then enters DropOrPaste, which a paste reaches directly. There a category is
 * moved or copied in the tree, while files are looked up and assigned to the target row; a rating
 * row takes the file path whatever the data holds. lastKeyState_ and dropData_ carry state from
 * one drag event to the next.
 */
#include "trees/category_drag.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <memory>
#include <utility>

#include "frames/browser.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "model/drop_data.h"
#include "trees/category_assign.h"
#include "trees/category_tree_ctrl.h"
#include "ui/drag_drop.h"
#include "ui/wait_cursor.h"

namespace categoryclip {

// Makes a new object on each call. The catalog path goes along because an id has a meaning only
// within its own catalog, and CategoryOf compares it.
QMimeData* MakeCategoryData(std::int64_t categoryId, DWORD effect, const std::string& catalog) {
  auto* data = new QMimeData;
  data->setData(QLatin1String(dropformats::kCategoryId), dropformats::EncodeCategoryId(categoryId));
  data->setData(QLatin1String(dropformats::kKdeCutSelection),
                effect == ui::DROPEFFECT_MOVE ? QByteArray("1") : QByteArray("0"));
  data->setData(QLatin1String(kCatalogIdentity), QByteArray::fromStdString(catalog));
  return data;
}

bool HasCategory(const QMimeData* data) {
  return data && data->hasFormat(QLatin1String(dropformats::kCategoryId));
}

// Gives a value only when both formats are present and the catalogs match. Id 12 copied from one
// catalog is refused in a window showing another, where 12 may be a different category.
std::optional<std::int64_t> CategoryOf(const QMimeData* data, const std::string& catalog) {
  if (!HasCategory(data) || !data->hasFormat(QLatin1String(kCatalogIdentity))) return {};
  if (data->data(QLatin1String(kCatalogIdentity)).toStdString() != catalog) return {};
  return dropformats::DecodeCategoryId(data->data(QLatin1String(dropformats::kCategoryId)));
}

// Only "1", blanks trimmed, means move. Data without the mark, such as files from a program that
// does not set it, counts as a copy.
DWORD PreferredEffectOf(const QMimeData* data) {
  if (!data || !data->hasFormat(QLatin1String(dropformats::kKdeCutSelection)))
    return ui::DROPEFFECT_COPY;
  return data->data(QLatin1String(dropformats::kKdeCutSelection)).trimmed() == "1"
             ? ui::DROPEFFECT_MOVE
             : ui::DROPEFFECT_COPY;
}

}  // namespace categoryclip

namespace {

constexpr DWORD kLeftButton = 0x01;
constexpr DWORD kRightButton = 0x02;
constexpr DWORD kShift = 0x04;
constexpr DWORD kControl = 0x08;

// Packs buttons and modifiers into one bit set, so OnDragOver can compare it with the previous
// event's. The left button with Ctrl gives 0x01 | 0x08 = 0x09.
DWORD KeyStateOf(const QDropEvent& e) {
  DWORD state = 0;
  if (e.buttons() & Qt::LeftButton) state |= kLeftButton;
  if (e.buttons() & Qt::RightButton) state |= kRightButton;
  if (e.modifiers() & Qt::ShiftModifier) state |= kShift;
  if (e.modifiers() & Qt::ControlModifier) state |= kControl;
  return state;
}

}  // namespace

// The path stays empty when there is no host or data manager.
std::string CCategoryTreeCtrl::CatalogIdentity() const {
  std::string path;
  if (DataManager* hub = GetHost() ? GetHost()->GetDataManager() : nullptr)
    hub->GetCatalogPath(path);
  return path;
}

// Finds the dragged node in this window's own model by its id, so no node pointer ever travels in
// the data. Null means no model, another catalog, or an id that the model does not hold.
CCategoryTreeNode* CCategoryTreeCtrl::DraggedCategory(const QMimeData* data) const {
  CCategoryTree* model = GetModel();
  const auto id = categoryclip::CategoryOf(data, CatalogIdentity());
  if (!model || !id) return nullptr;
  return model->FindNode(model->GetRootNode(), *id, true);
}

// The effects offered to the drop side. The node that GetAttrib4Root returns can only be copied; a
// row without a node offers nothing.
DWORD CCategoryTreeCtrl::GetDragEffects(HTREEITEM item) const {
  CCategoryTree* model = GetModel();
  Node* node = NodeOf(item);
  if (!node) return ui::DROPEFFECT_NONE;
  return model && node == model->GetAttrib4Root() ? ui::DROPEFFECT_COPY
                                                  : ui::DROPEFFECT_COPY | ui::DROPEFFECT_MOVE;
}

bool CCategoryTreeCtrl::PutCategoryOnClipboard(bool drag, bool cut, HTREEITEM item) {
  if (!item) item = SelectedRow();
  Node* node = NodeOf(item);
  // Only a cut needs a modifiable node; a copy of any category row is allowed.
  if (!node || (cut && !CCategoryTree::IsModifiable(node))) {
    SelectDropTarget(nullptr);
    return false;
  }
  // Removes the mark of an earlier cut first, since the clipboard is about to be replaced.
  ClearCutState();
  ui::WaitCursor wait;
  CCategoryTree* model = GetModel();
  const bool discRoot = model && node == model->GetAttrib4Root();
  const DWORD effect = cut && !discRoot ? ui::DROPEFFECT_MOVE : ui::DROPEFFECT_COPY;
  const std::int64_t id = CCategoryTreeNode::GetCategory(node)->GetCategoryID();
  const std::string catalog = CatalogIdentity();
  // The clipboard is filled for a drag too, before the drag starts, so whatever it held is
  // replaced.
  ui::SetClipboardData(categoryclip::MakeCategoryData(id, effect, catalog));
  if (drag) {
    // Needs a second data object: Qt's clipboard and a QDrag each take ownership of the QMimeData
    // given to them.
    ui::DoDragDrop(this, categoryclip::MakeCategoryData(id, effect, catalog), GetDragEffects(item));
  } else if (cut) {
    SetItemState(item, ui::TVIS_CUT, ui::TVIS_CUT);
  }
  SelectDropTarget(nullptr);
  return true;
}

// Tells whether the dragged category may land on a row. With Music > Jazz > Live, dragging Jazz is
// refused on Jazz itself, on Music, where it already is, and on Live, which lies below it.
bool CCategoryTreeCtrl::CanDropCategory(Node* dragged, HTREEITEM target) const {
  CCategoryTree* model = GetModel();
  if (!model || !dragged) return false;
  Node* root = model->GetRootNode();
  Node* node = NodeOf(target);
  if (!node) {
    // The Categories head: the top level, where a top-level category already is.
    return target == GetHeadItem(kHeadCategories) && CCategoryTree::GetParent(dragged) != root;
  }
  if (node == dragged || node == CCategoryTree::GetParent(dragged)) return false;
  // A category placed inside its own subtree would become its own ancestor and cut the branch off
  // from the root.
  return !CTree::IsInSubtree(dragged, node);
}

DWORD CCategoryTreeCtrl::FileDropEffect(const QMimeData* data) {
  if (!dropData_.Attach(data) || !dropData_.ReadFiles(false, true)) return ui::DROPEFFECT_NONE;
  DataManager* hub = GetHost() ? GetHost()->GetDataManager() : nullptr;
  if (!hub) return ui::DROPEFFECT_NONE;
  // One excluded item, or one that is the computer or the network, refuses the whole drop. A path
  // that the lookup does not find is passed over and does not refuse the others.
  for (const std::string& path : dropData_.GetFiles()) {
    const DirEntryRefCountPtr item = hub->LookupItem(path);
    if (!item) continue;
    if (item->IsExcluded() || IsComputerOrNetwork(item)) return ui::DROPEFFECT_NONE;
  }
  return ui::DROPEFFECT_LINK;
}

DWORD CCategoryTreeCtrl::OnDragOver(const QMimeData* data, DWORD keyState, QPoint point) {
  HTREEITEM item = itemAt(point);
  // Stored before any return, so the next event is always compared with this one, even when the
  // pointer was over no row.
  const DWORD previous = std::exchange(lastKeyState_, keyState);
  if (!item) return ui::DROPEFFECT_NONE;
  // The right button pressed during a left drag opens or closes the branch.
  const DWORD both = kLeftButton | kRightButton;
  // Acts on the change, not on the held state: going from 0x01 to 0x03 toggles the branch once,
  // and further moves at 0x03 do nothing. Without the second test the branch would flicker on
  // every move.
  if ((keyState & both) == both && (previous & both) != both) Expand(item, ui::TVE_TOGGLE);
  const CCategoryTreeBaseItem* special = SpecialOf(item);
  Node* node = NodeOf(item);
  if (!special && !node) return ui::DROPEFFECT_NONE;
  const bool rating = special && special->kind == CCategoryTreeBaseItem::kRating;
  // Among the special rows only ratings and the Categories head take a drop.
  if (special && !rating && item != GetHeadItem(kHeadCategories)) return ui::DROPEFFECT_NONE;
  // A category from another catalog does not come this way: HasCategory is still true for it, so
  // it goes on to DraggedCategory and is refused there.
  if (!categoryclip::HasCategory(data) || rating) {
    const DWORD effect = FileDropEffect(data);
    TrackDropTarget(point, int(effect));
    return effect;
  }
  Node* dragged = DraggedCategory(data);
  if (!dragged) return ui::DROPEFFECT_NONE;
  // Move is the default, and copy within the branch of GetAttrib4Root, its top node included. The
  // keys override both; with Shift and Ctrl together the result is copy, because Ctrl is tested
  // last.
  DWORD effect = ui::DROPEFFECT_MOVE;
  if (node) {
    // GetModel() needs no null test here, since DraggedCategory returns a node only when there is
    // a model.
    Node* discs = GetModel()->GetAttrib4Root();
    for (Node* up = node; up && discs; up = CCategoryTree::GetParent(up))
      if (up == discs) effect = ui::DROPEFFECT_COPY;
  }
  if (keyState & kShift) effect = ui::DROPEFFECT_MOVE;
  if (keyState & kControl) effect = ui::DROPEFFECT_COPY;
  if (!CanDropCategory(dragged, item)) return ui::DROPEFFECT_NONE;
  SelectDropTarget(item);
  return effect;
}

// An effect of -1 leaves the highlight alone, 0 removes it, and any other value puts it on the row
// under the point.
void CCategoryTreeCtrl::TrackDropTarget(QPoint point, int effect) {
  if (effect == -1) return;
  HTREEITEM item = effect ? itemAt(point) : nullptr;
  // Selects only on a change, as this runs for each move of the mouse.
  if (GetDropHilightItem() != item) SelectDropTarget(item);
}

bool CCategoryTreeCtrl::OnDrop(const QMimeData* data, DWORD effect, QPoint point) {
  HTREEITEM item = itemAt(point);
  return item && DropOrPaste(data, item, effect);
}

bool CCategoryTreeCtrl::OnDropEx(const QMimeData* data, DWORD effect, QPoint point) {
  return OnDrop(data, effect, point);
}

// The common end of drop and paste. The result tells whether the data was taken; dropEvent ignores
// the event when it is false.
bool CCategoryTreeCtrl::DropOrPaste(const QMimeData* data, HTREEITEM target, DWORD effect) {
  CCategoryTree* model = GetModel();
  if (!target || !data || !model) return false;
  const CCategoryTreeBaseItem* special = SpecialOf(target);
  Node* node = NodeOf(target);
  if (!special && !node) return false;
  const bool rating = special && special->kind == CCategoryTreeBaseItem::kRating;
  // The Categories head has no node of its own, so the root stands in for it; MoveOrCopyCategory
  // is then given null, the top level.
  if (special && !rating) node = model->GetRootNode();
  if (!categoryclip::HasCategory(data) || rating) {
    if (!dropData_.Attach(data) || !dropData_.ReadFiles(true, true)) return false;
    DataManager* hub = GetHost() ? GetHost()->GetDataManager() : nullptr;
    CDirRefTable items;
    // Paths that the lookup does not find are left out of the list, and with no item left
    // AssignItems is not called.
    if (hub)
      for (const std::string& path : dropData_.GetFiles())
        if (DirEntryRefCountPtr item = hub->LookupItem(path)) items.push_back(std::move(item));
    if (!items.empty()) AssignItems(target, &items);
    SelectDropTarget(nullptr);
    return true;
  }
  Node* receiving = node;
  if (!special && effect == ui::DROPEFFECT_LINK &&
      (!target->isExpanded() || !CCategoryTree::GetFirstChild(node)))
    receiving = CCategoryTree::GetParent(node);
  Node* dragged = DraggedCategory(data);
  const bool done =
      dragged && MoveOrCopyCategory(
                     dragged, receiving == model->GetRootNode() ? nullptr : receiving, int(effect));
  SelectDropTarget(nullptr);
  if (!done) return false;
  // After a move the clipboard is emptied, so the same cut cannot be pasted a second time. A copy
  // stays there and can be pasted again.
  if (effect == ui::DROPEFFECT_MOVE) QGuiApplication::clipboard()->clear();
  // The host is told only after a change that succeeded.
  if (GetHost()) GetHost()->CategoriesChanged();
  return true;
}

// Pastes into the selected row, with the effect read from the data instead of the keys. With no
// row selected, DropOrPaste returns false.
bool CCategoryTreeCtrl::PasteFromClipboard() {
  const QMimeData* data = ui::GetClipboardData();
  const bool done = data && DropOrPaste(data, SelectedRow(), categoryclip::PreferredEffectOf(data));
  SelectDropTarget(nullptr);
  return done;
}

// ---------------------------------------------------------------- Qt's drag events

void CCategoryTreeCtrl::dragEnterEvent(QDragEnterEvent* e) {
  // Forgets the buttons of an earlier drag. A leftover 0x03 would hide the first press of the
  // right button in this one.
  lastKeyState_ = 0;
  // Accepted without looking at the data, because Qt sends move events only after an accepted
  // enter; whether a row takes the drop is decided in dragMoveEvent.
  e->acceptProposedAction();
}

void CCategoryTreeCtrl::dragMoveEvent(QDragMoveEvent* e) {
  const DWORD effect = OnDragOver(e->mimeData(), KeyStateOf(*e), e->position().toPoint());
  if (!effect) return e->ignore();
  // The action is set before accept(), so the drag source and the cursor get the effect chosen
  // here and not the one Qt proposed.
  e->setDropAction(effect == ui::DROPEFFECT_COPY   ? Qt::CopyAction
                   : effect == ui::DROPEFFECT_MOVE ? Qt::MoveAction
                                                   : Qt::LinkAction);
  e->accept();
}

// A drag that leaves ends without a drop, so both the highlight and the attached data are dropped
// here.
void CCategoryTreeCtrl::dragLeaveEvent(QDragLeaveEvent*) {
  SelectDropTarget(nullptr);
  dropData_.Clear();
}

void CCategoryTreeCtrl::dropEvent(QDropEvent* e) {
  const QPoint point = e->position().toPoint();
  // Worked out again at the moment of the drop, since the keys or the row may differ from the last
  // move event. An effect of 0 stops before OnDropEx is called.
  const DWORD effect = OnDragOver(e->mimeData(), KeyStateOf(*e), point);
  if (!effect || !OnDropEx(e->mimeData(), effect, point)) {
    SelectDropTarget(nullptr);
    return e->ignore();
  }
  e->accept();
}
