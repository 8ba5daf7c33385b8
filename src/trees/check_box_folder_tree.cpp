/*
 * Keeps the box states of a folder tree in a map keyed by item serial and draws each row's box
 * from it. A click runs from mousePressEvent through OnLeftButtonDown to SetItemCheck, which
 * stores the state, updates the row and repeats this for the loaded children. GetItemStateImage
 * reads the map back when a row needs its box, climbing to the parents where a folder has no
 * entry. Selection changes are turned down in Notify, so clicks act on boxes and buttons alone.
 */
#include "trees/check_box_folder_tree.h"

#include <QMouseEvent>
#include <QPixmap>

#include "resources/bitmaps.h"

namespace {

constexpr int kStateImageWidth = 16;

}  // namespace

CCheckBoxFolderTreeCtrl::CCheckBoxFolderTreeCtrl(IBrowser* browser, CFolderTree* model,
                                                 int checkedIndex, int uncheckedIndex,
                                                 int rootFlags, QWidget* parent)
    : CBaseFolderTreeCtrl(browser, model, nullptr, rootFlags, parent),
      checked_(checkedIndex),
      unchecked_(uncheckedIndex) {}

CCheckBoxFolderTreeCtrl::~CCheckBoxFolderTreeCtrl() {
  // The model calls in through the base's virtual slot: it stops before the storages go.
  if (CFolderTree* model = GetModel()) model->RemoveObserver(this);
  states_.clear();
}

bool CCheckBoxFolderTreeCtrl::Create(QWidget* parent, UINT id, DWORD style) {
  // The images come first: the first folders take their boxes as they are inserted.
  CreateStateImages();
  return CBaseFolderTreeCtrl::Create(parent, id, style);
}

void CCheckBoxFolderTreeCtrl::CreateStateImages() {
  // Emptied first so that a repeated call replaces the images instead of appending to them, which
  // would leave the old ones at the indexes in use.
  stateImages_.RemoveAll();
  const std::string png = resources::LoadBitmapPng(kStateBitmap);
  QPixmap strip;
  strip.loadFromData(reinterpret_cast<const uchar*>(png.data()), uint(png.size()), "PNG");
  if (!strip.isNull()) strip.setMask(strip.createMaskFromColor(Qt::white));
  // Cuts the strip into 16-pixel tiles, and a tile's position is its state index: x = 32 gives
  // index 2. A narrower remainder is dropped, and a bitmap that failed to load has width 0 and
  // adds nothing.
  for (int x = 0; x + kStateImageWidth <= strip.width(); x += kStateImageWidth)
    stateImages_.Add(strip.copy(x, 0, kStateImageWidth, strip.height()));
  SetImageList(&stateImages_, ui::TVSIL_STATE);
}

CCheckBoxFolderTreeCtrl::CStateStorage* CCheckBoxFolderTreeCtrl::FindStateStorage(
    const DirEntryRefCountPtr& entry) const {
  if (!entry) return nullptr;
  const auto found = states_.find(entry->GetSerial());
  return found == states_.end() ? nullptr : found->second.get();
}

UINT CCheckBoxFolderTreeCtrl::GetItemStateImage(NodeId node) {
  CFolderTree* model = GetModel();
  const DirEntryRefCountPtr entry = model->GetNodeItem(node);
  if (!entry || entry->IsExcluded()) return 0;
  // The node itself is tried first, then each parent, so the nearest stored state wins. With no
  // entry up to the root the unchecked index is used: index 3 becomes 0x3000.
  for (NodeId at = node; at; at = model->GetParent(at))
    if (const CStateStorage* storage = FindStateStorage(model->GetNodeItem(at)))
      return storage->GetState();
  return UINT(unchecked_) << 12;
}

bool CCheckBoxFolderTreeCtrl::IsItemChecked(HTREEITEM item) {
  return item && int(GetItemState(item, kStateMask) >> 12) == checked_;
}

void CCheckBoxFolderTreeCtrl::SetItemCheck(HTREEITEM item, UINT state) {
  if (!item) return;
  const DirEntryRefCountPtr entry = GetNodeItem(item);
  // An excluded folder keeps no state of its own: one stored now would tick it through a
  // later inclusion that nobody asked for.
  if (!entry || entry->IsExcluded()) return;
  // An existing storage is updated in place, since a subclass may keep data of its own in it.
  if (CStateStorage* storage = FindStateStorage(entry))
    storage->SetState(state);
  else
    AddStateStorage(item, entry, state);
  SetItemState(item, state, kStateMask);
  // Only rows already in the tree are visited; a folder loaded later with no entry finds its state
  // through its parents. Skipping an excluded child also skips its whole branch.
  for (int i = 0; i < item->childCount(); ++i) {
    HTREEITEM child = item->child(i);
    const DirEntryRefCountPtr folder = GetNodeItem(child);
    if (folder && !folder->IsExcluded()) SetItemCheck(child, state);
  }
}

void CCheckBoxFolderTreeCtrl::AddStateStorage(HTREEITEM item, const DirEntryRefCountPtr& entry,
                                              UINT state) {
  std::unique_ptr<CStateStorage> storage = CreateStateStorage(item, entry);
  if (!storage || !entry) return;
  storage->SetState(state);
  states_[entry->GetSerial()] = std::move(storage);
}

void CCheckBoxFolderTreeCtrl::OnLeftButtonDown(UINT flags, QPoint point) {
  // HitTest overwrites flags with the part of the row that was hit, so the value passed in does
  // not matter.
  HTREEITEM item = HitTest(point, &flags);
  if (!item) return;
  if (flags & ui::TVHT_ONITEMSTATEICON) {
    SetItemCheck(item, UINT(IsItemChecked(item) ? unchecked_ : checked_) << 12);
  } else if (flags & ui::TVHT_ONITEMBUTTON) {
    Expand(item, item->isExpanded() ? ui::TVE_COLLAPSE : ui::TVE_EXPAND);
  }
}

LRESULT CCheckBoxFolderTreeCtrl::Notify(int code, ui::NotifyHeader& header) {
  // A nonzero answer to this notification refuses the change.
  if (code == ui::TVN_SELCHANGING) return OnSelChanging() ? 1 : 0;
  return CBaseFolderTreeCtrl::Notify(code, header);
}

void CCheckBoxFolderTreeCtrl::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) OnLeftButtonDown(0, e->position().toPoint());
  e->accept();
}

void CCheckBoxFolderTreeCtrl::mouseReleaseEvent(QMouseEvent* e) {
  e->accept();
}

void CCheckBoxFolderTreeCtrl::mouseDoubleClickEvent(QMouseEvent* e) {
  // Qt sends the second press of a double click here and not to mousePressEvent, so a quick second
  // click does not toggle the box again.
  OnDoubleClick();
  e->accept();
}
