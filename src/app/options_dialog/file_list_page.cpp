/*
 * Puts the file list options on one page: a template lays out the controls, and the constructor
 * binds every check box and the highlight radio group to an option field. The bindings leave
 * loading and saving to COptionsDlgTemplate. Save adds a note of whether the embedded-thumbnail
 * box was changed, and GetChangeFlags turns that note into an extra bit, so Save has to run first.
 * The filter button works apart from this path, through BrowserDialogsSlot().
 */
#include "app/options_dialog/options_dlg.h"
#include "app/options_dialog/options_pages.h"
#include "foundation/util/ui_helpers.h"
#include "frames/browser_dialogs.h"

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
    : COptionsDlgTemplate(FileListTemplate(), 1027, context.options), frame_(context.frame) {
  using L = CFileListOptions;
  const auto list = &COptions::GetFileListOptions;
  SetChangeBits(kChangeBits);
  Bind(kGroupArchivesId, Shown::kCheck, list, &L::groupArchives, 0);
  Bind(kNoHighlightId, Shown::kRadio, list, &L::highlightStyle, 2);
  Bind(kAutoSelectId, Shown::kCheck, list, &L::autoSelectNewFiles, 1);
  Bind(kFolderThumbsId, Shown::kCheck, &COptions::GetThumbnailOptions,
       &CThumbnailOptions::showThumbOnFolder, 1);
  Bind(kEmbeddedThumbsId, Shown::kCheck, list, &L::useEmbeddedThumbnails, 1);
  Bind(kShellMenuId, Shown::kCheck, &COptions::GetGenericOptions,
       &CGenericOptions::showShellContextAsDefault, 0);
  Bind(kInfoTipsId, Shown::kCheck, list, &L::showInfoTips, 1);
  Bind(kHotTrackingId, Shown::kCheck, &COptions::GetBrowserOptions, &CBrowserOptions::hotTracking,
       1);
}

const ui::MessageMap& COptionsNewFilelistDlg::BaseMap() {
  using D = COptionsNewFilelistDlg;
  static const auto map = ui::MessageMap::For<D>(COptionsDlgTemplate::BaseMap())
                              .Notify(kFiltersId, ui::BN_CLICKED, &D::OnFilters);
  return map;
}

bool COptionsNewFilelistDlg::OnInitDialog() {
  COptionsDlgTemplate::OnInitDialog();
  // Comes after the base call because the control must exist by then. The box is only hidden; its
  // binding from the constructor stays.
  if (!foundation::IsWindowsXPOrLater()) ShowDlgItem(kHotTrackingId, false);
  return true;
}

// A highlight outside the three choices shows no radio and stays as stored.
void COptionsNewFilelistDlg::Save() {
  // Asked before the base Save, while the box can still be compared with the value it was loaded
  // with.
  embeddedChanged_ = Modified(kEmbeddedThumbsId);
  COptionsDlgTemplate::Save();
}

DWORD COptionsNewFilelistDlg::GetChangeFlags(DWORD& mask) {
  COptionsDlgTemplate::GetChangeFlags(mask);
  // Joins the bits already in the mask, so 0x800 becomes 0x40800. Until Save has run the note is
  // false and no bit is added.
  if (embeddedChanged_) mask |= kEmbeddedThumbsBit;
  return mask;
}

void COptionsNewFilelistDlg::OnFilters() {
  // An empty slot makes the button do nothing; without a frame_ the filter dialog still runs but
  // nobody is told.
  BrowserDialogs* dialogs = BrowserDialogsSlot();
  // The filter dialog stores what it changed itself; the opener refreshes even after Cancel.
  if (dialogs && dialogs->RunFiltersDialog(this, *GetOptions()) && frame_)
    frame_->SetFiltersChanged();
}

}  // namespace app
