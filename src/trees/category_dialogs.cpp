/*
 * Runs the three dialogs that create, edit and pick a category, each laid out by a template
 * function in the unnamed namespace. The create and edit dialogs fill their controls in
 * OnInitDialog and write to the CCategoryTree model only in OnOK, once the trimmed name has passed
 * the character and sibling checks; a refused name leaves the dialog open. The chooser gets a
 * model from the host's category manager, shows it in a tree control and reads the selection in
 * OnOK. In the model calls that take a parent, null stands for the top level, so the root node is
 * turned into null first.
 */
#include "trees/category_dialogs.h"

#include "foundation/controls/category_icons.h"
#include "foundation/controls/icon_controls.h"
#include "frames/browser.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "resources/strings.h"
#include "trees/category_tree_base.h"
#include "ui/controls/edit.h"
#include "ui/dialog_template.h"
#include "ui/message_box.h"
#include "ui/string_ids.h"

namespace {

constexpr UINT kForbiddenCharsString = 1369;
constexpr UINT kNameExistsString = 1246;
constexpr int kMaxNameChars = 125;
constexpr DWORD kChooserTreeStyle = ui::TVS_HASBUTTONS | ui::TVS_SHOWSELALWAYS | ui::TVS_HASLINES;

// Cuts blanks from both ends and keeps those inside. For "  Jazz " the first kept index is 2 and
// the last is 5, so substr takes 5 - 2 + 1 = 4 characters.
std::string Trimmed(const std::string& text) {
  const char* blanks = " \t\r\n";
  const std::size_t first = text.find_first_not_of(blanks);
  // Text of blanks only must leave here: substr would throw std::out_of_range if it were given
  // npos as its start.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

// Adds the whole id range, both ends included. A null combo is accepted because the callers pass
// the result of a dynamic_cast.
void AddCategoryIcons(foundation::CSmallIconComboBox* combo) {
  if (!combo) return;
  for (UINT id = kFirstCategoryIcon; id <= kLastCategoryIcon; ++id) combo->AddIcon(id);
}

// The OnInitDialog and OnOK methods find the combo again by a dynamic_cast to this class, so a
// factory that made another type would leave them without icons.
ui::ControlFactory IconComboFactory() {
  return [](QWidget* parent, const ui::ControlTemplate&) -> QWidget* {
    return new foundation::CSmallIconComboBox(parent);
  };
}

ui::DialogTemplate CreateTemplate() {
  using namespace ui::tpl;
  return Template(CCategoryCreateDlg::kTemplateId, "建立類別")
      .Row(Label("您可以建立新的最高等級類別，編目您完全不同的布景媒體。或在目前選取的類別下面建立"
                 "新的子類別。"))
      .Row(Radio(CCategoryCreateDlg::kTopLevelRadio, "建立新最高等級類別(&T)").Group())
      .Row(Radio(CCategoryCreateDlg::kSubcategoryRadio, "用目前所選建立子類別(&S):"),
           Edit(CCategoryCreateDlg::kSelectedEdit, ui::ES_READONLY).Stretch())
      .Row(Group("新增類別詳細資料")
               .Row(Label("名稱(&N): "), Edit(CCategoryCreateDlg::kNameEdit).Stretch())
               .Row(Label("圖示(&I):"), DropList(CCategoryCreateDlg::kIconCombo).Chars(8),
                    Stretch()))
      .MinWidth(50)
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

ui::DialogTemplate EditTemplate() {
  using namespace ui::tpl;
  return Template(CCategoryEditDlg::kTemplateId, "編輯類別")
      .Row(Label("您可更名類別，也可以套用不同的類別圖示，若類別為根類別。"))
      .Row(Group("類別詳細資料")
               .Row(Label("名稱(&N):"), Edit(CCategoryEditDlg::kNameEdit).Stretch())
               .Row(Label("圖示(&I):"), DropList(CCategoryEditDlg::kIconCombo).Chars(8), Stretch()))
      .MinWidth(45)
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

ui::DialogTemplate ChooserTemplate() {
  using namespace ui::tpl;
  return Template(CCategoryTreeChooserDlg::kTemplateId, "選取類別")
      .Row(Label("選取一個類別:", CCategoryTreeChooserDlg::kPromptLabel))
      .Row(Tree(CCategoryTreeChooserDlg::kTreeId, kChooserTreeStyle).Stretch())
      .MinWidth(40)
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

// Whether the trimmed name may be confirmed: the button follows the text as it is typed.
void EnableOkForName(ui::Dialog& dialog, UINT editId) {
  // Only emptiness is tested while typing; forbidden characters and names already taken are
  // reported in OnOK.
  dialog.EnableDlgItem(ui::IDOK, !Trimmed(dialog.GetDlgItemText(editId)).empty());
}

}  // namespace

// The nine characters are ASCII, so this byte search cannot match inside a multi-byte UTF-8
// character. "AC/DC" gives true.
bool HasForbiddenCategoryChar(const std::string& name) {
  return name.find_first_of("\\/:*?\"<>|") != std::string::npos;
}

// ================================================================ CCategoryCreateDlg

CCategoryCreateDlg::CCategoryCreateDlg(QWidget* owner, CCategoryTree* model,
                                       CCategoryTreeNode* selected, UINT defaultNameId)
    : ui::Dialog(CreateTemplate(), owner),
      model_(model),
      selected_(model && selected == model->GetRootNode() ? nullptr : selected),
      defaultName_(resources::LoadString(defaultNameId)),
      icon_(kDefaultCategoryIcon) {
  RegisterCategoryIcons();
  SetControlClass(kIconCombo, IconComboFactory());
  int icon = 0;
  // A new subcategory starts with the icon of its top-level category. A failed lookup or an icon
  // of 0 keeps the default set in the initializer list.
  if (model_ && selected_ && model_->LookupRootIcon(selected_, icon) && icon > 0)
    icon_ = UINT(icon);
  // name_ is the copy that gets altered to be unique; defaultName_ stays as loaded, so OnOK can
  // derive a fresh proposal from it under another parent.
  name_ = defaultName_;
  if (model_) model_->MakeUniqueName(selected_, name_);
}

const ui::MessageMap& CCategoryCreateDlg::GetMessageMap() const {
  // The static map is built on the first call and shared by every instance, so it may hold member
  // pointers but nothing that belongs to one dialog. It chains to the base map, which handles what
  // is not listed here.
  static const auto map =
      ui::MessageMap::For<CCategoryCreateDlg>(ui::Dialog::BaseMap())
          .Notify(kTopLevelRadio, ui::BN_CLICKED, &CCategoryCreateDlg::OnTopLevel)
          .Notify(kSubcategoryRadio, ui::BN_CLICKED, &CCategoryCreateDlg::OnSubcategory)
          .Notify(kNameEdit, ui::EN_CHANGE, &CCategoryCreateDlg::OnNameChange);
  return map;
}

bool CCategoryCreateDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  auto* combo = dynamic_cast<foundation::CSmallIconComboBox*>(GetDlgItem(kIconCombo));
  AddCategoryIcons(combo);
  if (combo) combo->SelectIcon(icon_);
  // selected_ is already null when the caller passed the root, so this one test tells the two
  // modes apart. The icon combo is disabled for a subcategory, whose icon comes from its top-level
  // category.
  if (selected_) {
    SetDlgItemText(kSelectedEdit, CCategoryTree::GetNodeName(selected_));
    EnableDlgItem(kIconCombo, false);
  } else {
    EnableDlgItem(kSubcategoryRadio, false);
    EnableDlgItem(kSelectedEdit, false);
  }
  CheckRadioButton(kTopLevelRadio, kSubcategoryRadio,
                   selected_ ? kSubcategoryRadio : kTopLevelRadio);
  auto* edit = dynamic_cast<ui::Edit*>(GetDlgItem(kNameEdit));
  if (edit) edit->LimitText(kMaxNameChars);
  SetDlgItemText(kNameEdit, name_);
  if (edit) {
    // Selects the whole proposal, so that the first key typed replaces it.
    edit->SetSel(0, -1);
    edit->setFocus();
  }
  EnableOkForName(*this, kNameEdit);
  // False follows the Win32 convention for a dialog that has set the focus itself; true would ask
  // for the default focus.
  return false;
}

// The two radio handlers change only which controls are enabled. The parent is worked out from the
// radio state in OnOK, and the name in the edit is left as it is.
void CCategoryCreateDlg::OnTopLevel() {
  EnableDlgItem(kIconCombo, true);
  EnableDlgItem(kSelectedEdit, false);
}

void CCategoryCreateDlg::OnSubcategory() {
  EnableDlgItem(kIconCombo, false);
  EnableDlgItem(kSelectedEdit, true);
}

void CCategoryCreateDlg::OnNameChange() {
  EnableOkForName(*this, kNameEdit);
}

// The order matters: trim, test the characters, settle the parent, test the siblings, then create.
// Each early return keeps the dialog open with the model unchanged.
void CCategoryCreateDlg::OnOK() {
  name_ = Trimmed(GetDlgItemText(kNameEdit));
  if (name_.empty() || !model_) return;
  if (HasForbiddenCategoryChar(name_)) {
    ui::MessageBox(this, kForbiddenCharsString, 0, ui::MB_OK | ui::MB_ICONINFORMATION);
    return;
  }
  CCategoryTreeNode* parent = IsDlgButtonChecked(kSubcategoryRadio) == 1 ? selected_ : nullptr;
  // The name was made unique below selected_, but the user may have changed the radio or the text
  // since, so it is checked again under the parent that will really receive it.
  if (model_->FindChildByName(parent, name_)) {
    // The name is taken: the default name, made unique there, is proposed instead.
    name_ = defaultName_;
    model_->MakeUniqueName(parent, name_);
    SetDlgItemText(kNameEdit, name_);
    ui::MessageBox(this, kNameExistsString, 0, ui::MB_OK | ui::MB_ICONINFORMATION);
    return;
  }
  // An id of 0 means that nothing is selected and keeps icon_. The combo is read in both modes;
  // for a subcategory it is disabled and still holds the icon chosen in OnInitDialog.
  if (auto* combo = dynamic_cast<foundation::CSmallIconComboBox*>(GetDlgItem(kIconCombo)))
    if (UINT id = combo->GetSelectedIconId()) icon_ = id;
  parent_ = parent;
  // The dialog closes with IDOK whatever CreateNode returns, so a caller has to test
  // GetCreatedNode before using the node.
  created_ = model_->CreateNode(parent, name_, int(icon_));
  EndDialog(ui::IDOK);
}

// ================================================================ CCategoryEditDlg

CCategoryEditDlg::CCategoryEditDlg(QWidget* owner, CCategoryTree* model, CCategoryTreeNode* node)
    : ui::Dialog(EditTemplate(), owner), model_(model), node_(node) {
  RegisterCategoryIcons();
  SetControlClass(kIconCombo, IconComboFactory());
}

const ui::MessageMap& CCategoryEditDlg::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CCategoryEditDlg>(ui::Dialog::BaseMap())
                              .Notify(kNameEdit, ui::EN_CHANGE, &CCategoryEditDlg::OnNameChange);
  return map;
}

bool CCategoryEditDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // Must be known before the icon combo is set up below, and OnOK uses it again to decide whether
  // an icon may be written. A missing model or node counts as not top-level.
  topLevel_ = model_ && node_ && CCategoryTree::GetParent(node_) == model_->GetRootNode();
  auto* combo = dynamic_cast<foundation::CSmallIconComboBox*>(GetDlgItem(kIconCombo));
  AddCategoryIcons(combo);
  // A subcategory shows the icon of its top-level category and cannot change it.
  if (!topLevel_) EnableDlgItem(kIconCombo, false);
  auto* edit = dynamic_cast<ui::Edit*>(GetDlgItem(kNameEdit));
  if (edit) edit->LimitText(kMaxNameChars);
  int icon = 0;
  // icon_ keeps the icon the category had on opening, and OnOK compares the combo with it.
  if (model_ && node_ && model_->LookupRootIcon(node_, icon)) icon_ = UINT(icon);
  if (combo) combo->SelectIcon(icon_);
  // Kept for two uses in OnOK: to see whether the name was changed, and to put it back when the
  // new one is taken.
  previousName_ = CCategoryTree::GetNodeName(node_);
  SetDlgItemText(kNameEdit, previousName_);
  if (edit) {
    edit->SetSel(0, -1);
    edit->setFocus();
  }
  EnableOkForName(*this, kNameEdit);
  return false;
}

void CCategoryEditDlg::OnNameChange() {
  EnableOkForName(*this, kNameEdit);
}

void CCategoryEditDlg::OnOK() {
  const std::string name = Trimmed(GetDlgItemText(kNameEdit));
  if (name.empty() || !model_ || !node_) return;
  if (HasForbiddenCategoryChar(name)) {
    ui::MessageBox(this, kForbiddenCharsString, 0, ui::MB_OK | ui::MB_ICONINFORMATION);
    return;
  }
  // An unchanged name skips the sibling lookup, which would find node_ itself among its parent's
  // children and refuse the name. The icon can thus be changed alone.
  if (name != previousName_) {
    CCategoryTreeNode* parent = CCategoryTree::GetParent(node_);
    // The parent of a top-level category is the root node, which is passed as null here, as in the
    // create dialog.
    if (model_->FindChildByName(parent == model_->GetRootNode() ? nullptr : parent, name)) {
      ui::MessageBox(this, kNameExistsString, ui::kIdsAppTitle, ui::MB_OK | ui::MB_ICONINFORMATION);
      SetDlgItemText(kNameEdit, previousName_);
      return;
    }
    model_->RenameNode(node_, name);
  }
  // The icon is written only for a top-level category and only when a different one was picked; an
  // id of 0, no selection, writes nothing.
  if (topLevel_)
    if (auto* combo = dynamic_cast<foundation::CSmallIconComboBox*>(GetDlgItem(kIconCombo)))
      if (UINT id = combo->GetSelectedIconId(); id && id != icon_)
        model_->SetRootIcon(node_, int(id), true);
  EndDialog(ui::IDOK);
}

// ================================================================ CCategoryTreeChooserDlg

CCategoryTreeChooserDlg::CCategoryTreeChooserDlg(IBrowser* host, QWidget* owner)
    : ui::Dialog(ChooserTemplate(), owner), host_(host) {
  // The tree needs the host and a model, which a control template does not carry, so the factory
  // captures this and calls MakeTree. tree_ and model_ are null until it has run.
  SetControlClass(kTreeId, [this](QWidget* p, const ui::ControlTemplate&) { return MakeTree(p); });
}

CCategoryTreeChooserDlg::~CCategoryTreeChooserDlg() = default;

// Each link from host to manager may be missing, which leaves model_ null. The control is made all
// the same, and OnInitDialog then closes the dialog.
QWidget* CCategoryTreeChooserDlg::MakeTree(QWidget* parent) {
  DataManager* hub = host_ ? host_->GetDataManager() : nullptr;
  CCategoryManager* manager = hub ? hub->GetCategoryManager() : nullptr;
  model_ = manager ? manager->BuildCategoryTree() : nullptr;
  tree_ = new CBaseCategoryTreeCtrl(
      host_, model_, nullptr, kCategoryTreeCategories | kCategoryTreeDiscs | kCategoryTreeIcons,
      parent);
  tree_->Create(parent, kTreeId, kChooserTreeStyle);
  tree_->setMinimumHeight(240);
  return tree_;
}

const ui::MessageMap& CCategoryTreeChooserDlg::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CCategoryTreeChooserDlg>(ui::Dialog::BaseMap())
          .Notify(kTreeId, ui::TVN_SELCHANGED, &CCategoryTreeChooserDlg::OnTreeSelChanged);
  return map;
}

bool CCategoryTreeChooserDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // The pointers are tested before Initialize is called through tree_. The result -1 lets a caller
  // tell this failure from IDOK and IDCANCEL.
  if (!model_ || !tree_ || !tree_->Initialize()) {
    EndDialog(-1);
    return false;
  }
  for (int i = 0; i < tree_->topLevelItemCount(); ++i) tree_->ExpandAll(tree_->topLevelItem(i));
  // Comes after Initialize and the expansion, so a selection change they might report cannot leave
  // OK enabled. From here on OnTreeSelChanged decides.
  EnableDlgItem(ui::IDOK, false);
  tree_->setFocus(Qt::OtherFocusReason);
  return false;
}

void CCategoryTreeChooserDlg::OnTreeSelChanged(ui::NotifyHeader& header, LRESULT&) {
  const auto& nm = static_cast<const ui::NMTREEVIEW&>(header);
  // OK needs a new row that is really selected and is not a head, since a head stands for no
  // category. Moving from a category to a head disables the button again.
  const ui::HTREEITEM item = nm.itemNew.hItem;
  EnableDlgItem(ui::IDOK, item && (nm.itemNew.state & ui::TVIS_SELECTED) && tree_ &&
                              !tree_->IsHeadItem(item));
}

void CCategoryTreeChooserDlg::OnOK() {
  // Read only on confirmation, so chosen_ stays null after a cancel.
  chosen_ = tree_ ? tree_->GetSelectedCategory() : nullptr;
  EndDialog(ui::IDOK);
}
