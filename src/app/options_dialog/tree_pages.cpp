#include "app/options_dialog/tree_pages.h"

#include "ui/data_exchange.h"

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

// ---------------------------------------------------------------- folders

COptionsFolderDlg::COptionsFolderDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate(FolderTemplate(), kTitleId, context.options) {}

const ui::MessageMap& COptionsFolderDlg::BaseMap() {
  static const auto map =
      ui::MessageMap::For<COptionsFolderDlg>(COptionsDlgTemplate::BaseMap())
          .Notify(kEasySelectId, ui::BN_CLICKED, &COptionsFolderDlg::OnEasySelect);
  return map;
}

bool COptionsFolderDlg::OnInitDialog() {
  COptionsDlgTemplate::OnInitDialog();
  EnableDlgItem(kEasySelectTooltipId, easySelect_ != 0);
  return true;
}

void COptionsFolderDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(kEasySelectId, easySelect_);
  dx.Check(kEasySelectTooltipId, tooltip_);
  dx.Check(kArchivesId, archives_);
  dx.Check(kConfirmMoveId, confirmMove_);
  dx.Check(kOverlayId, overlay_);
}

void COptionsFolderDlg::Load() {
  const auto tree = GetOptions()->GetFolderTreeOptions();
  easySelect_ = loadedEasySelect_ = Read(tree, &CFolderTreeOptions::easySelect);
  tooltip_ = loadedTooltip_ = Read(tree, &CFolderTreeOptions::easySelectTooltip);
  confirmMove_ = loadedConfirmMove_ = Read(tree, &CFolderTreeOptions::confirmMove);
  overlay_ = loadedOverlay_ = Read(tree, &CFolderTreeOptions::showExcludedOverlay);
  archives_ = loadedArchives_ =
      Read(GetOptions()->GetBrowserOptions(), &CBrowserOptions::showArchivesInTree);
  EnableDlgItem(kEasySelectTooltipId, easySelect_ != 0);
}

void COptionsFolderDlg::Save() {
  const auto tree = GetOptions()->GetFolderTreeOptions();
  WriteIfChanged(tree, &CFolderTreeOptions::easySelect, easySelect_, loadedEasySelect_);
  WriteIfChanged(tree, &CFolderTreeOptions::easySelectTooltip, tooltip_, loadedTooltip_);
  WriteIfChanged(tree, &CFolderTreeOptions::confirmMove, confirmMove_, loadedConfirmMove_);
  WriteIfChanged(GetOptions()->GetBrowserOptions(), &CBrowserOptions::showArchivesInTree, archives_,
                 loadedArchives_);
  WriteIfChanged(tree, &CFolderTreeOptions::showExcludedOverlay, overlay_, loadedOverlay_);
}

void COptionsFolderDlg::SetDefaults() {
  easySelect_ = 1;
  tooltip_ = 1;
  confirmMove_ = 1;
  archives_ = 0;
  overlay_ = 1;
  EnableDlgItem(kEasySelectTooltipId, true);
}

void COptionsFolderDlg::OnEasySelect() {
  UpdateData(true);
  EnableDlgItem(kEasySelectTooltipId, easySelect_ != 0);
}

// ---------------------------------------------------------------- categories

COptionsCategoriesDlg::COptionsCategoriesDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate(CategoriesTemplate(), kTitleId, context.options) {}

const ui::MessageMap& COptionsCategoriesDlg::BaseMap() {
  static const auto map =
      ui::MessageMap::For<COptionsCategoriesDlg>(COptionsDlgTemplate::BaseMap())
          .Notify(kEasySelectId, ui::BN_CLICKED, &COptionsCategoriesDlg::OnEasySelect);
  return map;
}

bool COptionsCategoriesDlg::OnInitDialog() {
  COptionsDlgTemplate::OnInitDialog();
  EnableDlgItem(kEasySelectTooltipId, easySelect_ != 0);
  return true;
}

void COptionsCategoriesDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(kConfirmAssignedId, assigned_);
  dx.Check(kConfirmSubCategoriesId, subCategories_);
  dx.Check(kConfirmFileRemovalId, fileRemoval_);
  dx.Check(kEasySelectId, easySelect_);
  dx.Check(kEasySelectTooltipId, tooltip_);
}

void COptionsCategoriesDlg::Load() {
  const auto tree = GetOptions()->GetCategoryTreeOptions();
  using G = CCategoryTreeOptions;
  assigned_ = loadedAssigned_ = Read(tree, &G::confirmDelWithAssigned);
  subCategories_ = loadedSubCategories_ = Read(tree, &G::confirmDelWithSubDirs);
  fileRemoval_ = loadedFileRemoval_ = Read(tree, &G::confirmFileRemoval);
  easySelect_ = loadedEasySelect_ = Read(tree, &G::easySelect);
  tooltip_ = loadedTooltip_ = Read(tree, &G::easySelectTooltip);
  EnableDlgItem(kEasySelectTooltipId, easySelect_ != 0);
}

void COptionsCategoriesDlg::Save() {
  const auto tree = GetOptions()->GetCategoryTreeOptions();
  using G = CCategoryTreeOptions;
  WriteIfChanged(tree, &G::confirmDelWithAssigned, assigned_, loadedAssigned_);
  WriteIfChanged(tree, &G::confirmDelWithSubDirs, subCategories_, loadedSubCategories_);
  WriteIfChanged(tree, &G::confirmFileRemoval, fileRemoval_, loadedFileRemoval_);
  WriteIfChanged(tree, &G::easySelect, easySelect_, loadedEasySelect_);
  WriteIfChanged(tree, &G::easySelectTooltip, tooltip_, loadedTooltip_);
}

void COptionsCategoriesDlg::SetDefaults() {
  assigned_ = subCategories_ = fileRemoval_ = 1;
  easySelect_ = 1;
  tooltip_ = 1;
  EnableDlgItem(kEasySelectTooltipId, true);
}

void COptionsCategoriesDlg::OnEasySelect() {
  UpdateData(true);
  EnableDlgItem(kEasySelectTooltipId, easySelect_ != 0);
}

}  // namespace app
