/*
 * Builds two pages of check boxes, one for the folder tree and one for the category tree, and ties
 * each box to a stored option. The constructors bind control ids to option fields, and the base
 * class moves the values. The shared class adds one rule on top: whenever the easy-select value
 * may have changed, by loading, by defaults or by a click, the tooltip box is enabled or disabled
 * to match.
 */
#include "app/options_dialog/options_pages.h"

namespace app {
namespace {

ui::DialogTemplate FolderTemplate() {
  using namespace ui::tpl;
  using D = COptionsFolderDlg;
  return Template(D::kPageId)
      .Child()
      .Row(Check(kEasySelectId, "顯示簡易選取(&E)"))
      .Row(Label("    "), Check(kEasySelectTooltipId, "啟用簡易選取工具提示(&T)"), Stretch())
      .Row(Check(D::kArchivesId, "在資料夾中顯示壓縮檔(&S)"))
      .Row(Check(D::kConfirmMoveId, "在資料夾檢視確認拖放(&D)"))
      .Row(Check(D::kOverlayId, "顯示排除的資料夾重疊(&O)"))
      .Row(Stretch());
}

ui::DialogTemplate CategoriesTemplate() {
  using namespace ui::tpl;
  using D = COptionsCategoriesDlg;
  return Template(D::kPageId)
      .Child()
      .Row(Check(D::kConfirmAssignedId, "類別若有指定項目則確認(&A)"))
      .Row(Check(D::kConfirmSubCategoriesId, "類別中若有子類別則確認(&C)"))
      .Row(Check(D::kConfirmFileRemovalId, "檔案若有指定類別則確認(&F)"))
      .Row(Check(kEasySelectId, "顯示簡易選取(&E)"))
      .Row(Label("    "), Check(kEasySelectTooltipId, "啟用簡易選取工具提示"), Stretch())
      .Row(Stretch());
}

}  // namespace

// ---------------------------------------------------------------- both trees

const ui::MessageMap& CTreeOptionsPage::BaseMap() {
  // Neither page replaces this map and both use the same easy-select id, so one handler serves the
  // two.
  static const auto map =
      ui::MessageMap::For<CTreeOptionsPage>(COptionsDlgTemplate::BaseMap())
          .Notify(kEasySelectId, ui::BN_CLICKED, &CTreeOptionsPage::OnEasySelect);
  return map;
}

void CTreeOptionsPage::Load() {
  COptionsDlgTemplate::Load();
  // Runs after the base has loaded, because it looks at the easy-select value just read.
  EnableTooltip();
}

void CTreeOptionsPage::SetDefaults() {
  COptionsDlgTemplate::SetDefaults();
  EnableTooltip();
}

void CTreeOptionsPage::OnEasySelect() {
  // The click has changed only the control; the value must be fetched before EnableTooltip tests
  // it.
  UpdateData(true);
  EnableTooltip();
}

void CTreeOptionsPage::EnableTooltip() {
  EnableDlgItem(kEasySelectTooltipId, Value(kEasySelectId) != 0);
}

// ---------------------------------------------------------------- folders

COptionsFolderDlg::COptionsFolderDlg(const OptionsPageContext& context)
    : CTreeOptionsPage(FolderTemplate(), kTitleId, context.options) {
  using G = CFolderTreeOptions;
  const auto tree = &COptions::GetFolderTreeOptions;
  SetChangeBits(kChangeBit);
  Bind(kEasySelectId, Shown::kCheck, tree, &G::easySelect, 1);
  Bind(kEasySelectTooltipId, Shown::kCheck, tree, &G::easySelectTooltip, 1);
  Bind(kConfirmMoveId, Shown::kCheck, tree, &G::confirmMove, 1);
  // This box belongs to the browser options, not to the folder tree's group like its neighbours,
  // and it is the only one here whose default is off.
  Bind(kArchivesId, Shown::kCheck, &COptions::GetBrowserOptions,
       &CBrowserOptions::showArchivesInTree, 0);
  Bind(kOverlayId, Shown::kCheck, tree, &G::showExcludedOverlay, 1);
}

// ---------------------------------------------------------------- categories

COptionsCategoriesDlg::COptionsCategoriesDlg(const OptionsPageContext& context)
    : CTreeOptionsPage(CategoriesTemplate(), kTitleId, context.options) {
  using G = CCategoryTreeOptions;
  // The easy-select ids are the folder page's, but they are bound to the category group, so each
  // tree keeps its own choice.
  const auto tree = &COptions::GetCategoryTreeOptions;
  SetChangeBits(kChangeBit);
  Bind(kConfirmAssignedId, Shown::kCheck, tree, &G::confirmDelWithAssigned, 1);
  Bind(kConfirmSubCategoriesId, Shown::kCheck, tree, &G::confirmDelWithSubDirs, 1);
  Bind(kConfirmFileRemovalId, Shown::kCheck, tree, &G::confirmFileRemoval, 1);
  Bind(kEasySelectId, Shown::kCheck, tree, &G::easySelect, 1);
  Bind(kEasySelectTooltipId, Shown::kCheck, tree, &G::easySelectTooltip, 1);
}

}  // namespace app
