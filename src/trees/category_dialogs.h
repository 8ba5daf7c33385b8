#pragma once
// The category tree's dialogs: a new category (top-level or below the selected one), renaming
// a category (and the icon of a top-level one), and picking one category from the tree.
// Category names follow the file-name rule: none of \ / : * ? " < > | may appear; a name of
// blanks cannot be confirmed; a name that a sibling already has (letter case aside, Unicode
// letters too) is refused.
#include <string>

#include "model/category_tree.h"
#include "ui/dialog.h"

class IBrowser;
class CBaseCategoryTreeCtrl;

// True when the name holds one of the nine characters a category name may not hold.
bool HasForbiddenCategoryChar(const std::string& name);

class CCategoryCreateDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 213;
  static constexpr UINT kTopLevelRadio = 3578;
  static constexpr UINT kSubcategoryRadio = 3579;
  static constexpr UINT kSelectedEdit = 3446;
  static constexpr UINT kNameEdit = 3536;
  static constexpr UINT kIconCombo = 3431;

  // `selected` null (or the model's root) makes a top-level category.
  CCategoryCreateDlg(QWidget* owner, CCategoryTree* model, CCategoryTreeNode* selected,
                     UINT defaultNameId);

  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;

  // After IDOK: the new node (null when the catalog refused it) and its parent (null for a
  // top-level category).
  CCategoryTreeNode* GetCreatedNode() const { return created_; }
  CCategoryTreeNode* GetParentNode() const { return parent_; }
  const std::string& GetProposedName() const { return name_; }

 private:
  void OnTopLevel();
  void OnSubcategory();
  void OnNameChange();

  CCategoryTree* model_;
  CCategoryTreeNode* selected_;
  std::string defaultName_;
  std::string name_;
  UINT icon_;
  CCategoryTreeNode* created_ = nullptr;
  CCategoryTreeNode* parent_ = nullptr;
};

class CCategoryEditDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 186;
  static constexpr UINT kNameEdit = 3592;
  static constexpr UINT kIconCombo = 3593;

  CCategoryEditDlg(QWidget* owner, CCategoryTree* model, CCategoryTreeNode* node);

  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;
  bool IsTopLevel() const { return topLevel_; }

 private:
  void OnNameChange();

  CCategoryTree* model_;
  CCategoryTreeNode* node_;
  std::string previousName_;
  UINT icon_ = 0;
  bool topLevel_ = false;
};

class CCategoryTreeChooserDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 227;
  static constexpr UINT kPromptLabel = 3778;
  static constexpr UINT kTreeId = 1691;

  CCategoryTreeChooserDlg(IBrowser* host, QWidget* owner);
  ~CCategoryTreeChooserDlg() override;

  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;

  // After IDOK: the chosen category (of the window's model); null until then.
  CCategory* GetChosenCategory() const { return chosen_; }
  CBaseCategoryTreeCtrl* GetTree() const { return tree_; }

 private:
  QWidget* MakeTree(QWidget* parent);
  void OnTreeSelChanged(ui::NotifyHeader& header, LRESULT& result);

  IBrowser* host_;
  CBaseCategoryTreeCtrl* tree_ = nullptr;
  CCategoryTree* model_ = nullptr;
  CCategory* chosen_ = nullptr;
};
