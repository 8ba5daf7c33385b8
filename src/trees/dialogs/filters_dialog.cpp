#include "trees/dialogs/filters_dialog.h"

#include "app/settings/options.h"
#include "frames/browser.h"
#include "frames/browser_dialogs.h"
#include "frames/help_file.h"
#include "trees/dialogs/caption_dialog.h"
#include "trees/dialogs/image_basket_delete_dialog.h"
#include "trees/dialogs/import_description.h"
#include "trees/dialogs/move_copy_dialog.h"
#include "trees/dialogs/multi_selection_dialog.h"
#include "trees/dialogs/time_range_dialog.h"
#include "trees/select_items/cx_select_items_dialog.h"
#include "ui/frame/frame_wnd.h"
#include "ui/help.h"

namespace {

using app::CFileListOptions;

// The four kinds that the rule picks from.
constexpr UINT kKindBoxes[] = {CFiltersDlg::kImagesId, CFiltersDlg::kMediaId,
                               CFiltersDlg::kFoldersId, CFiltersDlg::kArchivesId};

ui::DialogTemplate FiltersTemplate() {
  using namespace ui::tpl;
  return Template(CFiltersDlg::kTemplateId, "篩選")
      .Row(Group("組態篩選")
               .Row(Radio(CFiltersDlg::kShowAllId, "顯示所有圖像(&A)").Group())
               .Row(Radio(CFiltersDlg::kApplyFiltersId, "套用篩選規則(&C)"))
               .Row(Column()
                        .Row(Check(CFiltersDlg::kImagesId, "顯示圖像檔案(&I)"))
                        .Row(Check(CFiltersDlg::kMediaId, "顯示媒體檔案(&M)"))
                        .Row(Check(CFiltersDlg::kFoldersId, "顯示資料夾(&F)"))
                        .Row(Check(CFiltersDlg::kArchivesId, "顯示壓縮檔案(&R)"))))
      .Row(Check(CFiltersDlg::kHiddenId, "顯示隱藏的檔案與資料夾(&H)"))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

// One value, read under the group's lock.
bool Read(app::COptions* options, int CFileListOptions::*member) {
  return options->GetFileListOptions().Access().Get()->*member != 0;
}

// One value, written under the group's lock when it changed.
bool WriteIfChanged(app::COptions* options, int CFileListOptions::*member, bool was, bool now) {
  if (was == now) return false;
  options->GetFileListOptions().Access().Get()->*member = now ? 1 : 0;
  return true;
}

class TreesBrowserDialogs : public BrowserDialogs {
 public:
  int RunSelectItemsDialog(QWidget* owner, IBrowser* host, const SelectItemsRequest& request,
                           std::vector<std::string>& paths) override {
    CCXSelectItemsDialog dialog(owner, host, request, &paths);
    const int result = dialog.DoModal();
    if (result < 0) return -1;
    return result == ui::IDOK ? 1 : 0;
  }
  bool RunFiltersDialog(QWidget* parent, app::COptions& options) override {
    CFiltersDlg dialog(&options, parent);
    return dialog.DoModal() == ui::IDOK;
  }
  // ---- the browser's and the viewer's copy and move to a folder
  int RunMoveCopyDialog(QWidget* owner, FileOperationRequest& request, IBrowser* host,
                        DataManager* hub, app::COptions* options) override {
    CMoveCopyFilesToDlg dialog(owner, &request, host, hub, options);
    return dialog.DoModal() == ui::IDOK ? ui::IDOK : ui::IDCANCEL;
  }
  // ---- the caption and image-basket delete dialogs
  bool HasSetCaptionDialog() const override { return true; }
  int RunSetCaptionDialog(QWidget* owner, const std::string& displayName, std::string& caption,
                          bool offerApplyToAll, bool& applyToAll) override {
    CSetCaptionDlg dialog(owner);
    dialog.SetTarget(displayName);
    dialog.SetCaption(caption);
    dialog.SetOfferApplyToAll(offerApplyToAll);
    if (dialog.DoModal() != ui::IDOK) return ui::IDCANCEL;
    dialog.GetCaption(caption);
    applyToAll = dialog.GetApplyToAll();
    return ui::IDOK;
  }
  int RunImageBasketDeleteDialog(QWidget* owner, bool& deleteFromDisk) override {
    CImageBasketDeleteDialog dialog(&deleteFromDisk, owner);
    return dialog.DoModal() == ui::IDOK ? ui::IDOK : ui::IDCANCEL;
  }
  // ---- the search criteria's value choosers
  int RunTimeRangeDialog(QWidget* owner, int& kind, SYSTEMTIME& from, SYSTEMTIME& to) override {
    CSelectTimeRangeDlg dialog(&kind, &from, &to, owner);
    return dialog.DoModal() == ui::IDOK ? ui::IDOK : ui::IDCANCEL;
  }
  int RunLookupValuesDialog(QWidget* owner, DataManager* hub, std::int64_t lookupListId,
                            std::vector<std::int64_t>& chosenIds) override {
    CMultiSelectionDlg dialog(hub, lookupListId, &chosenIds, owner);
    return dialog.DoModal() == ui::IDOK ? ui::IDOK : ui::IDCANCEL;
  }
  // ---- the Database menu's description import
  int RunDescriptionImport(IBrowser* host, DataManager* hub, const std::string& listPath,
                           bool subfolders) override {
    CImportDescriptionDlg dialog(host ? host->GetFrameWnd() : nullptr);
    return subfolders ? dialog.ImportTree(host, hub, listPath)
                      : dialog.ImportFolder(host, hub, listPath);
  }
};

}  // namespace

CFiltersDlg::CFiltersDlg(app::COptions* options, QWidget* parent)
    : ui::Dialog(FiltersTemplate(), parent), options_(options) {}

const ui::MessageMap& CFiltersDlg::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CFiltersDlg>(ui::Dialog::BaseMap())
                              .Notify(kShowAllId, ui::BN_CLICKED, &CFiltersDlg::OnModeClicked)
                              .Notify(kApplyFiltersId, ui::BN_CLICKED, &CFiltersDlg::OnModeClicked)
                              .Message(ui::WM_HELP, &CFiltersDlg::OnHelp);
  return map;
}

bool CFiltersDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  if (options_) {
    loaded_.all = Read(options_, &CFileListOptions::showAllFiles);
    loaded_.images = Read(options_, &CFileListOptions::showImageFiles);
    loaded_.media = Read(options_, &CFileListOptions::showMediaFiles);
    loaded_.folders = Read(options_, &CFileListOptions::showFolders);
    loaded_.archives = Read(options_, &CFileListOptions::showArchiveFiles);
    loaded_.hidden = Read(options_, &CFileListOptions::showHiddenFiles);
  }
  CheckRadioButton(kShowAllId, kApplyFiltersId, loaded_.all ? kShowAllId : kApplyFiltersId);
  CheckDlgButton(kImagesId, loaded_.images);
  CheckDlgButton(kMediaId, loaded_.media);
  CheckDlgButton(kFoldersId, loaded_.folders);
  CheckDlgButton(kArchivesId, loaded_.archives);
  CheckDlgButton(kHiddenId, loaded_.hidden);
  EnableKindBoxes();
  return true;
}

void CFiltersDlg::EnableKindBoxes() {
  const bool rule = !IsDlgButtonChecked(kShowAllId);
  for (UINT id : kKindBoxes) EnableDlgItem(id, rule);
}

void CFiltersDlg::OnModeClicked() {
  EnableKindBoxes();
}

void CFiltersDlg::OnOK() {
  bool changed = false;
  if (options_) {
    using L = CFileListOptions;
    // Every box is compared, the greyed ones and the hidden-files box too: each is written
    // only when it differs from what was read.
    changed |= WriteIfChanged(options_, &L::showAllFiles, loaded_.all,
                              IsDlgButtonChecked(kShowAllId) != 0);
    changed |= WriteIfChanged(options_, &L::showImageFiles, loaded_.images,
                              IsDlgButtonChecked(kImagesId) != 0);
    changed |= WriteIfChanged(options_, &L::showMediaFiles, loaded_.media,
                              IsDlgButtonChecked(kMediaId) != 0);
    changed |= WriteIfChanged(options_, &L::showFolders, loaded_.folders,
                              IsDlgButtonChecked(kFoldersId) != 0);
    changed |= WriteIfChanged(options_, &L::showArchiveFiles, loaded_.archives,
                              IsDlgButtonChecked(kArchivesId) != 0);
    changed |= WriteIfChanged(options_, &L::showHiddenFiles, loaded_.hidden,
                              IsDlgButtonChecked(kHiddenId) != 0);
  }
  EndDialog(changed ? ui::IDOK : ui::IDCANCEL);
}

LRESULT CFiltersDlg::OnHelp(WPARAM, LPARAM info) {
  const auto* help = reinterpret_cast<const ui::HELPINFO*>(info);
  if (help && help->item)
    ui::ShowControlHelp(help->item, app::kHelpFileName, ui::HH_TP_HELP_WM_HELP,
                        ui::ControlHelpIds(GetTemplate()), this);
  return 1;
}

void RegisterBrowserDialogs() {
  static TreesBrowserDialogs dialogs;
  BrowserDialogsSlot() = &dialogs;
}
