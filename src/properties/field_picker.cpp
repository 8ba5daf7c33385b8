/*
 * A tree control with tick boxes serves two kinds of field picker, and helpers for the two-pane
 * kind stand beside it. The tree keeps a running count of ticked items and tells its controller
 * after each tick whether any is left, which the single-pane dialog uses to enable OK. That dialog
 * fills the tree from a field tree it owns and, on OK, turns the ticked items into parallel lists
 * of group indexes and field codes. Item data points into the owned tables, so the items must not
 * outlive them.
 */
#include "properties/field_picker.h"

#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>

#include "browse/metadata_manager.h"
#include "frames/help_file.h"
#include "resources/bitmaps.h"
#include "resources/strings.h"
#include "ui/help.h"

namespace {

constexpr int kStateImageWidth = 16;

}  // namespace

// ---------------------------------------------------------------- the tick tree

CMultiplePropertyPickerDialogTree::CMultiplePropertyPickerDialogTree(QWidget* parent)
    : ui::TreeCtrl(parent) {
  // A click takes the focus no more than it selects: only the keyboard's Tab brings it.
  setFocusPolicy(Qt::TabFocus);
}

// Call it before adding items: the tick count restarts at 0 and ticks reach no controller until
// one is set here. The old images are dropped first, so a second call doesn't pile up a second
// set.
void CMultiplePropertyPickerDialogTree::Init(IMultiplePropertyPickerController* controller) {
  stateImages_.RemoveAll();
  const std::string png = resources::LoadBitmapPng(kStateBitmap);
  QPixmap strip;
  strip.loadFromData(reinterpret_cast<const uchar*>(png.data()), uint(png.size()), "PNG");
  // White is the images' background.
  if (!strip.isNull()) strip.setMask(strip.createMaskFromColor(Qt::white));
  // Only whole images are cut: a strip 50 pixels wide gives three, at 0, 16 and 32, and the last
  // two pixels are dropped. A bitmap that failed to load has width 0 and gives none.
  for (int x = 0; x + kStateImageWidth <= strip.width(); x += kStateImageWidth)
    stateImages_.Add(strip.copy(x, 0, kStateImageWidth, strip.height()));
  SetImageList(&stateImages_, ui::TVSIL_STATE);
  checkedCount_ = 0;
  controller_ = controller;
}

bool CMultiplePropertyPickerDialogTree::IsTicked(ui::HTREEITEM item) const {
  // The state image's index stands in the bits from 12 up, so index 2 is stored as 0x2000; the
  // shift undoes INDEXTOSTATEIMAGEMASK.
  return item && (GetItemState(item, ui::TVIS_STATEIMAGEMASK) >> 12) == UINT(kTicked);
}

// The count moves by one on each call, so the precondition is that `ticked` differs from the
// item's present state.
void CMultiplePropertyPickerDialogTree::SetCheck(ui::HTREEITEM item, bool ticked) {
  if (!item) return;
  SetItemState(item, ui::INDEXTOSTATEIMAGEMASK(ticked ? kTicked : kUnticked),
               ui::TVIS_STATEIMAGEMASK);
  checkedCount_ += ticked ? 1 : -1;
  if (controller_) controller_->OnCheckCountChanged(checkedCount_ > 0);
}

// Doesn't ask whether the item may be ticked, and would give a tick to an item without a box. The
// callers see to that: the mouse by hitting the box itself, the keyboard through IsCheckable.
void CMultiplePropertyPickerDialogTree::Toggle(ui::HTREEITEM item) {
  const bool ticked = IsTicked(item);
  SetItemState(item, ui::INDEXTOSTATEIMAGEMASK(ticked ? kUnticked : kTicked),
               ui::TVIS_STATEIMAGEMASK);
  checkedCount_ += ticked ? -1 : 1;
  if (controller_) controller_->OnCheckCountChanged(checkedCount_ > 0);
}

// Walks depth first: the first child, else the next sibling, else the next sibling of the nearest
// ancestor that has one. With B and C under A, D under C, and E after A, the order is A, B, C, D,
// E; from D the climb passes C and A to reach E.
ui::HTREEITEM CMultiplePropertyPickerDialogTree::GetNextItem(ui::HTREEITEM item) const {
  if (!item) return nullptr;
  if (ui::HTREEITEM child = GetChildItem(item)) return child;
  for (ui::HTREEITEM up = item; up; up = GetParentItem(up))
    if (ui::HTREEITEM next = GetNextSiblingItem(up)) return next;
  return nullptr;
}

ui::HTREEITEM CMultiplePropertyPickerDialogTree::GetFirstChecked() const {
  ui::HTREEITEM item = GetRootItem();
  // GetNextChecked starts after the item it is given, so the root is tested by itself. In an empty
  // tree both calls take null and the result is null.
  return IsTicked(item) ? item : GetNextChecked(item);
}

ui::HTREEITEM CMultiplePropertyPickerDialogTree::GetNextChecked(ui::HTREEITEM item) const {
  for (item = GetNextItem(item); item; item = GetNextItem(item))
    if (IsTicked(item)) return item;
  return nullptr;
}

// Appends in tree order and doesn't clear `out`.
void CMultiplePropertyPickerDialogTree::GetCheckedItems(std::vector<ui::HTREEITEM>& out) const {
  for (ui::HTREEITEM item = GetFirstChecked(); item; item = GetNextChecked(item))
    out.push_back(item);
}

LRESULT CMultiplePropertyPickerDialogTree::Notify(int code, ui::NotifyHeader& header) {
  // A nonzero result refuses the change, so the selection moves only by keyboard.
  if (code == ui::TVN_SELCHANGING)
    return static_cast<ui::NMTREEVIEW&>(header).action == ui::TVC_BYKEYBOARD ? 0 : 1;
  if (code == ui::TVN_DELETEITEM) {
    // A ticked item that goes takes its tick with it.
    const auto& nm = static_cast<const ui::NMTREEVIEW&>(header);
    // itemOld still holds the state of the item being deleted. The controller isn't told of the
    // lower count, so whoever deletes items must refresh the buttons.
    if ((nm.itemOld.state & ui::TVIS_STATEIMAGEMASK) == ui::INDEXTOSTATEIMAGEMASK(kTicked))
      --checkedCount_;
  }
  if (code == ui::TVN_SELCHANGED) {
    if (controller_)
      controller_->OnSelectionChanged(static_cast<ui::NMTREEVIEW&>(header).itemNew.hItem);
    return 0;
  }
  return ui::TreeCtrl::Notify(code, header);
}

void CMultiplePropertyPickerDialogTree::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) {
    ui::TreeCtrl::mousePressEvent(e);
    return;
  }
  UINT flags = 0;
  ui::HTREEITEM item = HitTest(e->position().toPoint(), &flags);
  // Only a hit on the box itself toggles; a click on the item's text does nothing. The expand
  // button goes to the base class, which opens or closes the branch.
  if (item && (flags & ui::TVHT_ONITEMSTATEICON)) {
    Toggle(item);
  } else if (item && (flags & ui::TVHT_ONITEMBUTTON)) {
    ui::TreeCtrl::mousePressEvent(e);
    return;
  }
  // Anywhere else the click is swallowed: no selection, no focus change.
  e->accept();
}

void CMultiplePropertyPickerDialogTree::mouseReleaseEvent(QMouseEvent* e) {
  // The press was handled (or swallowed) whole; the release has nothing to finish.
  if (e->button() == Qt::LeftButton) {
    e->accept();
    return;
  }
  ui::TreeCtrl::mouseReleaseEvent(e);
}

void CMultiplePropertyPickerDialogTree::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space) {
    ui::HTREEITEM caret = currentItem();
    // Space is consumed even when the current item can't be ticked, so the base class never acts
    // on it.
    if (caret && controller_ && controller_->IsCheckable(caret)) Toggle(caret);
    e->accept();
    return;
  }
  ui::TreeCtrl::keyPressEvent(e);
}

// ---------------------------------------------------------------- the dialog

ui::DialogTemplate FieldPickerTemplate() {
  using namespace ui::tpl;
  using D = CMultiplePropertyPickerDialog;
  // The label is empty here and gets its text in OnInitDialog, which also replaces the caption.
  return Template(D::kTemplateId, "選取內容")
      .Font(ui::kShellDialogFace, 8)
      .Row(Label("", D::kLabelId).Stretch())
      .Row(Tree(D::kTreeId, kFieldTreeStyle).Lines(20).Chars(36).Stretch())
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

// ---------------------------------------------------------------- the two-pane pickers

bool ItemDataStruct::Less(const ItemDataStruct& other) const {
  // Compares by the fields' order numbers. Group data has no field, so it is neither less than nor
  // equal to anything, itself included; don't take two items as equal because neither is less.
  return field && other.field && field->order < other.field->order;
}

bool ItemDataStruct::Equal(const ItemDataStruct& other) const {
  return field && other.field && field->order == other.field->order;
}

ui::DialogTemplate FieldListPickerTemplate(DWORD listStyle, int listChars) {
  using namespace ui::tpl;
  using D = FieldListPickerIds;
  auto available = Column()
                       .Row(Label("", D::kAvailableLabelId).Stretch())
                       .Row(Tree(D::kTreeId, kFieldTreeStyle).Lines(16).Chars(30).Stretch());
  // The stretches above and below keep the buttons at mid-height.
  auto moves = Column()
                   .Row(Stretch())
                   .Row(Push(D::kAddId, "新增(&A) ->"))
                   .Row(Push(D::kRemoveId, "<- 移除(&R)"))
                   .Row(Stretch());
  auto shown = Column()
                   .Row(Label("", D::kShownLabelId).Stretch())
                   .Row(ListView(D::kListId, listStyle).Lines(16).Chars(listChars).Stretch());
  auto order = Column()
                   .Row(Stretch())
                   .Row(Push(D::kUpId, "上移(&U)"))
                   .Row(Push(D::kDownId, "下移(&D)"))
                   .Row(Push(D::kResetId, "重設(&S)"))
                   .Row(Stretch());
  // Only the tree and the list columns stretch, so a wider dialog gives its extra room to them and
  // the button columns keep their width.
  return Template(D::kTemplateId, "項目選取器")
      .Font(ui::kShellDialogFace, 8)
      .Row(available.Stretch(), moves, shown.Stretch(), order)
      .Row(Line())
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

// The climb meets the innermost group first, so the names are joined in reverse: for group B
// inside A and the name C the text is "A: B: C". A null group gives the name alone.
std::string GroupPathText(const ui::TreeCtrl& tree, ui::HTREEITEM groupItem,
                          const std::string& name) {
  std::vector<std::string> names;
  for (ui::HTREEITEM up = groupItem; up; up = tree.GetParentItem(up))
    names.push_back(tree.GetItemText(up));
  std::string text;
  for (auto it = names.rbegin(); it != names.rend(); ++it) text += *it + ": ";
  return text + name;
}

void DeleteEmptyGroupItems(ui::TreeCtrl& tree, ui::HTREEITEM item) {
  while (item && !tree.GetChildItem(item)) {
    // The parent is fetched first, as the handle is no longer valid after the deletion. The climb
    // ends at the first ancestor that still has a child, or past the root.
    ui::HTREEITEM parent = tree.GetParentItem(item);
    tree.DeleteItem(item);
    item = parent;
  }
}

void ShowPickerHelp(const ui::HELPINFO* help, const DWORD* ids, QWidget* dialog) {
  if (!help || !help->item) return;
  std::vector<DWORD> table;
  // `ids` holds pairs and must end with a pair of zeros, or the loop reads past the array. A pair
  // with just one zero is still copied. The loop stops before the end pair, so it is added again
  // below.
  for (const DWORD* p = ids; p[0] || p[1]; p += 2) table.insert(table.end(), {p[0], p[1]});
  table.insert(table.end(), {0, 0});
  ui::ShowControlHelp(help->item, app::kHelpFileName, ui::HH_TP_HELP_WM_HELP, table, dialog);
}

CMultiplePropertyPickerDialog::CMultiplePropertyPickerDialog(DataManager* dataManager,
                                                             QWidget* parent, int fieldMask,
                                                             UINT captionId)
    : ui::Dialog(FieldPickerTemplate(), parent),
      dataManager_(dataManager),
      fieldMask_(fieldMask),
      captionId_(captionId),
      fieldTree_(std::make_unique<MetadataFieldTree>()) {
  // Runs when the dialog makes its controls; tree_ is null until then, hence the tests for it
  // elsewhere.
  SetControlClass(kTreeId, [this](QWidget* p, const ui::ControlTemplate& t) -> QWidget* {
    tree_ = new CMultiplePropertyPickerDialogTree(p);
    tree_->SetStyle(t.style);
    return tree_;
  });
}

CMultiplePropertyPickerDialog::~CMultiplePropertyPickerDialog() {
  // The tree's items point into the field tree: the items go first.
  if (tree_) tree_->DeleteAllItems();
  groups.clear();
  tags.clear();
}

bool CMultiplePropertyPickerDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  setWindowTitle(QString::fromStdString(resources::LoadString(kCaptionString)));
  SetDlgItemText(kLabelId, resources::LoadString(kLabelString));
  if (CMetadataManager* manager = MetadataManagerOf(dataManager_))
    manager->BuildFieldTree(*fieldTree_, fieldMask_, nullptr, 0);
  // Nothing is ticked yet; the first tick enables OK through OnCheckCountChanged.
  EnableDlgItem(ui::IDOK, false);
  if (tree_) {
    tree_->Init(this);
    FillTree(ui::TVI_ROOT, fieldTree_->GetRoot());
  }
  // A caption given to the constructor replaces the default one set above; 0 keeps the default.
  if (captionId_ != 0) setWindowTitle(QString::fromStdString(resources::LoadString(captionId_)));
  return true;
}

// A node with a table becomes a group item holding the table's pointer, and its fields become
// leaves holding their index in that table; CollectChecked relies on both. A node without a table
// adds no item, and its children go under the same parent.
void CMultiplePropertyPickerDialog::FillTree(ui::HTREEITEM parent, CTree::Node* node) {
  auto* fieldNode = static_cast<MetadataFieldTree::MetadataFieldTreeNode*>(node);
  if (const MetadataFieldTable* table = fieldNode->table.get()) {
    ui::HTREEITEM group = tree_->InsertItem(table->GetGroupName(), -1, -1, parent, ui::TVI_SORT);
    tree_->SetItemData(group, std::uintptr_t(table));
    for (int b = 0; b < table->GetCount(); ++b) {
      const MetadataField* field = table->GetAt(b);
      // Skipped fields still use up their index: with field 1 hidden, the leaves hold 0 and 2. The
      // tree sorts by name, so a leaf's position can't stand in for its index.
      if (!field || field->code == kHiddenField) continue;
      ui::HTREEITEM item = tree_->InsertItem(field->GetName(), -1, -1, group, ui::TVI_SORT);
      tree_->SetItemData(item, std::uintptr_t(b));
      tree_->SetItemState(item,
                          ui::INDEXTOSTATEIMAGEMASK(CMultiplePropertyPickerDialogTree::kUnticked),
                          ui::TVIS_STATEIMAGEMASK);
    }
    // Sub-groups are nested inside this group, beside its fields.
    parent = group;
  }
  for (CTree::Node* child = node->firstChild; child; child = child->nextSibling)
    FillTree(parent, child);
}

// Entry i of `groups` and entry i of `tags` describe the same field, so both are pushed together
// or not at all. Both are emptied first, so collecting again doesn't repeat earlier entries.
void CMultiplePropertyPickerDialog::CollectChecked() {
  groups.clear();
  tags.clear();
  if (!tree_) return;
  std::vector<ui::HTREEITEM> checked;
  tree_->GetCheckedItems(checked);
  for (ui::HTREEITEM item : checked) {
    ui::HTREEITEM parent = tree_->GetParentItem(item);
    if (!parent) continue;
    const auto* table = reinterpret_cast<const MetadataFieldTable*>(tree_->GetItemData(parent));
    const int b = int(tree_->GetItemData(item));
    const MetadataField* field = table ? table->GetAt(b) : nullptr;
    if (!field) continue;
    groups.push_back(table->GetGroupIndex());
    tags.push_back(field->code);
  }
}

void CMultiplePropertyPickerDialog::OnOK() {
  // The results are filled before the base class handles OK, while the tree's items can still be
  // read.
  CollectChecked();
  ui::Dialog::OnOK();
}

void CMultiplePropertyPickerDialog::OnCheckCountChanged(bool anyChecked) {
  EnableDlgItem(ui::IDOK, anyChecked);
}

// Asked by the tree before Space toggles an item.
bool CMultiplePropertyPickerDialog::IsCheckable(ui::HTREEITEM item) {
  // A group the mask left without fields has no children either, but no field to tick: only
  // field items carry a tick image.
  return tree_ && tree_->GetChildItem(item) == nullptr &&
         tree_->GetItemState(item, ui::TVIS_STATEIMAGEMASK) != 0;
}
