#include "app/options_dialog/file_list_page.h"

#include "app/options_dialog/options_dlg.h"
#include "foundation/util/ui_helpers.h"
#include "frames/browser_dialogs.h"
#include "ui/data_exchange.h"

namespace app {
namespace {

ui::DialogTemplate FileListTemplate() {
  using namespace ui::tpl;
  using D = COptionsNewFilelistDlg;
  return Template(135)
      .Child()
      .Row(Check(D::kAutoSelectId, "自動選取新檔案(&W)"))
      .Row(Check(D::kGroupArchivesId, "群組壓縮檔案(&G)"))
      .Row(Check(D::kEmbeddedThumbsId, "使用內嵌的 JPEG 縮圖(&U)"))
      .Row(Check(D::kFolderThumbsId, "顯示資料夾中的縮圖(&M)"))
      .Row(Check(D::kInfoTipsId, "顯示檔案清單項目的資訊和提示"))
      .Row(Check(D::kShellMenuId, "顯示 Windows 檔案總管快顯功能表做為預設的滑鼠右鍵功能表(&E)"))
      .Row(Group("標亮圖像檔案(&H)")
               .Row(Radio(D::kNoHighlightId, "不標亮圖像檔案").Group())
               .Row(Radio(D::kOneColourId, "使用單色標亮圖像檔案"))
               .Row(Radio(D::kManyColoursId, "使用多色標亮圖像檔案")))
      .Row(Check(D::kHotTrackingId, "<Ctrl> 鍵啟用追蹤"))
      .Row(Push(D::kFiltersId, "組態篩選(&F)..."), Stretch())
      .Row(Stretch());
}

}  // namespace

COptionsNewFilelistDlg::COptionsNewFilelistDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate(FileListTemplate(), 1027, context.options), frame_(context.frame) {}

const ui::MessageMap& COptionsNewFilelistDlg::BaseMap() {
  using D = COptionsNewFilelistDlg;
  static const auto map = ui::MessageMap::For<D>(COptionsDlgTemplate::BaseMap())
                              .Notify(kFiltersId, ui::BN_CLICKED, &D::OnFilters);
  return map;
}

bool COptionsNewFilelistDlg::OnInitDialog() {
  COptionsDlgTemplate::OnInitDialog();
  if (!foundation::IsWindowsXPOrLater()) ShowDlgItem(kHotTrackingId, false);
  return true;
}

void COptionsNewFilelistDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(kAutoSelectId, autoSelect_);
  dx.Check(kGroupArchivesId, groupArchives_);
  dx.Check(kEmbeddedThumbsId, embeddedThumbs_);
  dx.Check(kFolderThumbsId, folderThumbs_);
  dx.Check(kInfoTipsId, infoTips_);
  dx.Check(kShellMenuId, shellMenu_);
  dx.Radio(kNoHighlightId, highlight_);
  dx.Check(kHotTrackingId, hotTracking_);
}

void COptionsNewFilelistDlg::Load() {
  COptions* options = GetOptions();
  {
    auto list = options->GetFileListOptions().Access();
    groupArchives_ = loadedGroupArchives_ = list->groupArchives;
    highlight_ = loadedHighlight_ = list->highlightStyle;
    autoSelect_ = loadedAutoSelect_ = list->autoSelectNewFiles;
    embeddedThumbs_ = loadedEmbeddedThumbs_ = list->useEmbeddedThumbnails;
    infoTips_ = loadedInfoTips_ = list->showInfoTips;
  }
  folderThumbs_ = loadedFolderThumbs_ =
      Read(options->GetThumbnailOptions(), &CThumbnailOptions::showThumbOnFolder);
  shellMenu_ = loadedShellMenu_ =
      Read(options->GetGenericOptions(), &CGenericOptions::showShellContextAsDefault);
  hotTracking_ = loadedHotTracking_ =
      Read(options->GetBrowserOptions(), &CBrowserOptions::hotTracking);
}

void COptionsNewFilelistDlg::Save() {
  COptions* options = GetOptions();
  auto list = options->GetFileListOptions();
  WriteIfChanged(list, &CFileListOptions::groupArchives, groupArchives_, loadedGroupArchives_);
  // A highlight outside the three choices shows no radio and stays as stored.
  if (highlight_ >= 0)
    WriteIfChanged(list, &CFileListOptions::highlightStyle, highlight_, loadedHighlight_);
  WriteIfChanged(list, &CFileListOptions::autoSelectNewFiles, autoSelect_, loadedAutoSelect_);
  WriteIfChanged(options->GetThumbnailOptions(), &CThumbnailOptions::showThumbOnFolder,
                 folderThumbs_, loadedFolderThumbs_);
  if (embeddedThumbs_ != loadedEmbeddedThumbs_) {
    Write(list, &CFileListOptions::useEmbeddedThumbnails, embeddedThumbs_);
    embeddedChanged_ = true;
  }
  WriteIfChanged(options->GetGenericOptions(), &CGenericOptions::showShellContextAsDefault,
                 shellMenu_, loadedShellMenu_);
  WriteIfChanged(list, &CFileListOptions::showInfoTips, infoTips_, loadedInfoTips_);
  WriteIfChanged(options->GetBrowserOptions(), &CBrowserOptions::hotTracking, hotTracking_,
                 loadedHotTracking_);
}

DWORD COptionsNewFilelistDlg::GetChangeFlags(DWORD& mask) {
  mask |= kChangeBits;
  if (embeddedChanged_) mask |= kEmbeddedThumbsBit;
  return mask;
}

void COptionsNewFilelistDlg::SetDefaults() {
  groupArchives_ = 0;
  highlight_ = 2;
  autoSelect_ = 1;
  embeddedThumbs_ = 1;
  shellMenu_ = 0;
  infoTips_ = 1;
  folderThumbs_ = 1;
  hotTracking_ = 1;
}

void COptionsNewFilelistDlg::OnFilters() {
  BrowserDialogs* dialogs = BrowserDialogsSlot();
  // The filter dialog stores what it changed itself; the opener refreshes even after Cancel.
  if (dialogs && dialogs->RunFiltersDialog(this, *GetOptions()) && frame_)
    frame_->SetFiltersChanged();
}

}  // namespace app
