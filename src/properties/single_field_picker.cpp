/*
 * Runs a dialog that shows metadata fields in a tree of groups and lets one field be chosen.
 * OnInitDialog has the metadata manager build a field tree, and FillTree copies it into the tree
 * control, noting in fields_ which item stands for which field. A selection change asks
 * IsFieldSelected whether OK may be enabled. Both OK and a double-click on a field call
 * StoreSelection, which leaves the choice in group and tag, before the dialog ends.
 */
#include "properties/single_field_picker.h"

#include <QMouseEvent>

#include "browse/metadata_manager.h"
#include "properties/field_picker.h"
#include "resources/strings.h"

namespace {

// (control, topic) pairs of the dialog's pop-up help.
constexpr DWORD kHelpIds[] = {3774, 54, 0, 0};

}  // namespace

CSinglePropertyPickerDialogTree::CSinglePropertyPickerDialogTree(
    CSinglePropertyPickerDialog* dialog, QWidget* parent)
    : ui::TreeCtrl(parent), dialog_(dialog) {}

LRESULT CSinglePropertyPickerDialogTree::Notify(int code, ui::NotifyHeader& header) {
  if (code == ui::TVN_SELCHANGED) {
    dialog_->EnableDlgItem(ui::IDOK, dialog_->IsFieldSelected());
    return 0;
  }
  return ui::TreeCtrl::Notify(code, header);
}

// The base class handles the double-click first, and the selection is read afterwards. This path
// calls EndDialog without going through OnOK, so it has to store the selection itself.
void CSinglePropertyPickerDialogTree::mouseDoubleClickEvent(QMouseEvent* e) {
  ui::TreeCtrl::mouseDoubleClickEvent(e);
  if (e->button() == Qt::LeftButton && dialog_->IsFieldSelected()) {
    dialog_->StoreSelection();
    dialog_->EndDialog(ui::IDOK);
  }
}

CSinglePropertyPickerDialog::CSinglePropertyPickerDialog(DataManager* dataManager, QWidget* parent,
                                                         int fieldMask, UINT captionId)
    : ui::Dialog(FieldPickerTemplate(), parent),
      dataManager_(dataManager),
      fieldMask_(fieldMask),
      captionId_(captionId),
      fieldTree_(std::make_unique<MetadataFieldTree>()) {
  // tree_ is set only when this factory runs, which is why callers test it before they use the
  // tree.
  SetControlClass(kTreeId, [this](QWidget* p, const ui::ControlTemplate& t) -> QWidget* {
    tree_ = new CSinglePropertyPickerDialogTree(this, p);
    tree_->SetStyle(t.style);
    return tree_;
  });
}

// Tree items carry raw pointers to tables and fields reached through fieldTree_, so they are
// removed here, while the members still exist.
CSinglePropertyPickerDialog::~CSinglePropertyPickerDialog() {
  if (tree_) tree_->DeleteAllItems();
}

const ui::MessageMap& CSinglePropertyPickerDialog::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CSinglePropertyPickerDialog>(ui::Dialog::BaseMap())
                              .Message(ui::WM_HELP, &CSinglePropertyPickerDialog::OnHelp);
  return map;
}

LRESULT CSinglePropertyPickerDialog::OnHelp(WPARAM, LPARAM info) {
  ShowPickerHelp(reinterpret_cast<const ui::HELPINFO*>(info), kHelpIds, this);
  return 1;
}

bool CSinglePropertyPickerDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  setWindowTitle(QString::fromStdString(resources::LoadString(kCaptionString)));
  SetDlgItemText(kLabelId, resources::LoadString(kLabelString));
  // OK starts disabled; the tree's selection-change notification enables it once a field is
  // selected.
  EnableDlgItem(ui::IDOK, false);
  if (CMetadataManager* manager = MetadataManagerOf(dataManager_))
    manager->BuildFieldTree(*fieldTree_, fieldMask_, nullptr, 0);
  if (tree_) FillTree(ui::TVI_ROOT, fieldTree_->GetRoot());
  // A nonzero captionId_ replaces the title set above; 0 keeps the default one.
  if (captionId_ != 0) setWindowTitle(QString::fromStdString(resources::LoadString(captionId_)));
  return true;
}

// Walks the field tree depth first. A node with a table adds a group item, puts its fields under
// it and becomes the parent for its child nodes. A node without a table adds nothing and hands its
// own parent item down, so its children attach one level higher.
void CSinglePropertyPickerDialog::FillTree(ui::HTREEITEM parent, CTree::Node* node) {
  auto* fieldNode = static_cast<MetadataFieldTree::MetadataFieldTreeNode*>(node);
  if (const MetadataFieldTable* table = fieldNode->table.get()) {
    ui::HTREEITEM groupItem =
        tree_->InsertItem(table->GetGroupName(), -1, -1, parent, ui::TVI_SORT);
    // StoreSelection reads this pointer back from a field's parent item, so fields must stay
    // direct children of their table's group item.
    tree_->SetItemData(groupItem, std::uintptr_t(table));
    for (int b = 0; b < table->GetCount(); ++b) {
      const MetadataField* field = table->GetAt(b);
      // Empty slots and hidden fields get no item, so a group can end up with no children at all.
      if (!field || IsHiddenField(field->code)) continue;
      ui::HTREEITEM item = tree_->InsertItem(field->GetName(), -1, -1, groupItem, ui::TVI_SORT);
      tree_->SetItemData(item, std::uintptr_t(field));
      fields_[item] = field;
    }
    parent = groupItem;
  }
  for (CTree::Node* child = node->firstChild; child; child = child->nextSibling)
    FillTree(parent, child);
}

// Group items are not in fields_, so they give null, as a null item does.
const MetadataField* CSinglePropertyPickerDialog::FieldOf(ui::HTREEITEM item) const {
  const auto it = item ? fields_.find(item) : fields_.end();
  return it == fields_.end() ? nullptr : it->second;
}

// Having no children is not enough, since an empty group has none either; the item must also be
// known to FieldOf.
bool CSinglePropertyPickerDialog::IsFieldSelected() const {
  if (!tree_) return false;
  ui::HTREEITEM item = tree_->GetSelectedItem();
  // The caret is the selection: the view moves it before it marks the item selected.
  return item && !tree_->GetChildItem(item) && FieldOf(item);
}

// Without a selected field under a group, group and tag keep their earlier values.
void CSinglePropertyPickerDialog::StoreSelection() {
  if (!tree_) return;
  ui::HTREEITEM item = tree_->GetSelectedItem();
  ui::HTREEITEM parent = tree_->GetParentItem(item);
  const MetadataField* field = FieldOf(item);
  if (!item || !parent || !field) return;
  const auto* table = reinterpret_cast<const MetadataFieldTable*>(tree_->GetItemData(parent));
  group = table->GetGroupIndex();
  tag = field->code;
}

void CSinglePropertyPickerDialog::OnOK() {
  // OK is enabled only with a field selected; Enter may still reach here without one.
  if (!IsFieldSelected()) return;
  StoreSelection();
  ui::Dialog::OnOK();
}
