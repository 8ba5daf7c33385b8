#include "app/options_dialog/file_mgmt_page.h"

#include "ui/controls/edit.h"
#include "ui/data_exchange.h"
#include "ui/message_box.h"

namespace app {
namespace {

using D = COptionsNewFileMgmtDlg;

ui::DialogTemplate FileMgmtTemplate() {
  using namespace ui::tpl;
  return Template(D::kPageId)
      .Child()
      .Row(Check(D::kConfirmFolderId, "資料夾移除確認(&L)"))
      .Row(Check(D::kConfirmFileId, "檔案移除確認(&C)"))
      .Row(Check(D::kConfirmReadOnlyId, "唯讀檔更名及移除確認(&C)"))
      .Row(Check(D::kClickToRenameId, "編輯檔名(&N)"))
      .Row(Check(D::kRecycleBinId, "使用資源回收筒(&U)"))
      .Row(Group("覆蓋相同檔案")
               .Row(Radio(D::kAskId, "詢問(&A)").Group(), Radio(D::kRenameId, "更名(&E)"),
                    Radio(D::kReplaceId, "取代(&P)"), Radio(D::kSkipId, "略過(&)"), Stretch()))
      .Row(Label("分割字母(&H):"), Edit(D::kSeparatorId).Chars(3), Stretch())
      .Row(Stretch());
}

}  // namespace

COptionsNewFileMgmtDlg::COptionsNewFileMgmtDlg(const OptionsPageContext& context)
    : COptionsDlgTemplate(FileMgmtTemplate(), kTitleId, context.options) {}

const ui::MessageMap& COptionsNewFileMgmtDlg::BaseMap() {
  static const auto map = ui::MessageMap::For<D>(COptionsDlgTemplate::BaseMap())
                              .Notify(kSeparatorId, ui::EN_CHANGE, &D::OnSeparatorChange);
  return map;
}

bool COptionsNewFileMgmtDlg::IsValidSeparatorText(const std::string& text) {
  if (text.size() != 1) return false;
  const auto code = static_cast<unsigned char>(text[0]);
  return CFileOperationOptions::SanitizeSeparator(code) == code;
}

bool COptionsNewFileMgmtDlg::OnInitDialog() {
  COptionsDlgTemplate::OnInitDialog();
  if (auto* edit = GetDlgItem<ui::Edit>(kSeparatorId)) {
    edit->LimitText(1);
    // The group keeps only valid separators, so showing the stored one warns of nothing.
    edit->SetWindowText(std::string(1, static_cast<char>(loadedSeparator_)));
  }
  return true;
}

void COptionsNewFileMgmtDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(kConfirmFolderId, confirmFolder_);
  dx.Check(kConfirmFileId, confirmFile_);
  dx.Check(kConfirmReadOnlyId, confirmReadOnly_);
  dx.Check(kClickToRenameId, clickToRename_);
  dx.Check(kRecycleBinId, recycleBin_);
  dx.Radio(kAskId, collide_);
}

void COptionsNewFileMgmtDlg::Load() {
  const auto files = GetOptions()->GetFileOperationOptions();
  using G = CFileOperationOptions;
  confirmFolder_ = loadedConfirmFolder_ = Read(files, &G::confirmDirectoryDelete);
  confirmFile_ = loadedConfirmFile_ = Read(files, &G::confirmDelete);
  confirmReadOnly_ = loadedConfirmReadOnly_ = Read(files, &G::confirmReadOnly);
  recycleBin_ = loadedRecycleBin_ = Read(files, &G::useRecycleBin);
  loadedSeparator_ = Read(files, &G::renameSeparator);
  clickToRename_ = loadedClickToRename_ =
      Read(GetOptions()->GetFileListOptions(), &CFileListOptions::clickToRename);
  collide_ = loadedCollide_ =
      Read(GetOptions()->GetMoveCopyOptions(), &CMoveCopyOptions::collideAction);
}

void COptionsNewFileMgmtDlg::Save() {
  const auto files = GetOptions()->GetFileOperationOptions();
  using G = CFileOperationOptions;
  WriteIfChanged(files, &G::confirmDirectoryDelete, confirmFolder_, loadedConfirmFolder_);
  WriteIfChanged(files, &G::confirmReadOnly, confirmReadOnly_, loadedConfirmReadOnly_);
  WriteIfChanged(files, &G::confirmDelete, confirmFile_, loadedConfirmFile_);
  WriteIfChanged(files, &G::useRecycleBin, recycleBin_, loadedRecycleBin_);
  WriteIfChanged(GetOptions()->GetMoveCopyOptions(), &CMoveCopyOptions::collideAction, collide_,
                 loadedCollide_);
  WriteIfChanged(GetOptions()->GetFileListOptions(), &CFileListOptions::clickToRename,
                 clickToRename_, loadedClickToRename_);
  // Validate kept the page on anything else; a page saved without it keeps the stored one.
  const std::string text = GetDlgItemText(kSeparatorId);
  if (IsValidSeparatorText(text))
    WriteIfChanged(files, &G::renameSeparator,
                   static_cast<int>(static_cast<unsigned char>(text[0])), loadedSeparator_);
}

void COptionsNewFileMgmtDlg::SetDefaults() {
  confirmFolder_ = confirmFile_ = confirmReadOnly_ = 1;
  recycleBin_ = 1;
  clickToRename_ = 1;
  collide_ = 0;
}

bool COptionsNewFileMgmtDlg::Validate() {
  if (IsValidSeparatorText(GetDlgItemText(kSeparatorId))) return true;
  ShowInvalidSeparator();
  return false;
}

void COptionsNewFileMgmtDlg::OnSeparatorChange() {
  if (!IsValidSeparatorText(GetDlgItemText(kSeparatorId))) ShowInvalidSeparator();
}

void COptionsNewFileMgmtDlg::ShowInvalidSeparator() {
  ui::MessageBox(this, kInvalidSeparatorText, 0, ui::MB_ICONWARNING);
  if (auto* edit = GetDlgItem<ui::Edit>(kSeparatorId)) {
    GotoDlgCtrl(edit);
    edit->SetSel(0, -1);
  }
}

}  // namespace app
