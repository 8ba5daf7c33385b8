/*
 * Edits how files are removed, renamed and overwritten. The check boxes and the collision radios
 * are bound to option fields and handled by the base class, while the separator character is
 * carried by hand: Load reads it, OnInitDialog shows it and Save writes it back.
 * IsValidSeparatorText is the one rule behind the warning while typing, the refusal in Validate
 * and the check in Save.
 */
#include "app/options_dialog/options_pages.h"
#include "ui/controls/edit.h"
#include "ui/message_box.h"

namespace app {
namespace {

using D = COptionsNewFileMgmtDlg;
using G = CFileOperationOptions;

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
    : COptionsDlgTemplate(FileMgmtTemplate(), kTitleId, context.options) {
  const auto files = &COptions::GetFileOperationOptions;
  SetChangeBits(kChangeBit);
  Bind(kConfirmFolderId, Shown::kCheck, files, &G::confirmDirectoryDelete, 1);
  Bind(kConfirmReadOnlyId, Shown::kCheck, files, &G::confirmReadOnly, 1);
  Bind(kConfirmFileId, Shown::kCheck, files, &G::confirmDelete, 1);
  Bind(kRecycleBinId, Shown::kCheck, files, &G::useRecycleBin, 1);
  // One binding, on the group's first radio, stands for all four collision choices.
  Bind(kAskId, Shown::kRadio, &COptions::GetMoveCopyOptions, &CMoveCopyOptions::collideAction, 0);
  Bind(kClickToRenameId, Shown::kCheck, &COptions::GetFileListOptions,
       &CFileListOptions::clickToRename, 1);
}

const ui::MessageMap& COptionsNewFileMgmtDlg::BaseMap() {
  static const auto map = ui::MessageMap::For<D>(COptionsDlgTemplate::BaseMap())
                              .Notify(kSeparatorId, ui::EN_CHANGE, &D::OnSeparatorChange);
  return map;
}

// Accepts exactly one byte that SanitizeSeparator returns unchanged. Empty text fails, and so does
// a character encoded in several bytes.
bool COptionsNewFileMgmtDlg::IsValidSeparatorText(const std::string& text) {
  if (text.size() != 1) return false;
  // Goes through unsigned char so that a byte above 127 does not turn negative.
  const auto code = static_cast<unsigned char>(text[0]);
  return CFileOperationOptions::SanitizeSeparator(code) == code;
}

bool COptionsNewFileMgmtDlg::OnInitDialog() {
  // The base call comes first: the controls and loadedSeparator_ must be ready before the edit box
  // is filled.
  COptionsDlgTemplate::OnInitDialog();
  if (auto* edit = GetDlgItem<ui::Edit>(kSeparatorId)) {
    edit->LimitText(1);
    // The group keeps only valid separators, so showing the stored one warns of nothing.
    edit->SetWindowText(std::string(1, static_cast<char>(loadedSeparator_)));
  }
  return true;
}

void COptionsNewFileMgmtDlg::Load() {
  COptionsDlgTemplate::Load();
  // Kept for two uses: the text first shown and the value Save compares with.
  loadedSeparator_ = Read(GetOptions()->GetFileOperationOptions(), &G::renameSeparator);
}

void COptionsNewFileMgmtDlg::Save() {
  COptionsDlgTemplate::Save();
  // Validate kept the page on anything else; a page saved without it keeps the stored one.
  const std::string text = GetDlgItemText(kSeparatorId);
  if (IsValidSeparatorText(text))
    WriteIfChanged(GetOptions()->GetFileOperationOptions(), &G::renameSeparator,
                   static_cast<int>(static_cast<unsigned char>(text[0])), loadedSeparator_);
}

bool COptionsNewFileMgmtDlg::Validate() {
  // Returning false is what keeps the page open, after the warning has put the focus back on the
  // box.
  if (IsValidSeparatorText(GetDlgItemText(kSeparatorId))) return true;
  ShowInvalidSeparator();
  return false;
}

void COptionsNewFileMgmtDlg::OnSeparatorChange() {
  // Runs at every change of the text, so emptying the box warns too. The text itself is left as
  // typed.
  if (!IsValidSeparatorText(GetDlgItemText(kSeparatorId))) ShowInvalidSeparator();
}

void COptionsNewFileMgmtDlg::ShowInvalidSeparator() {
  ui::MessageBox(this, kInvalidSeparatorText, 0, ui::MB_ICONWARNING);
  if (auto* edit = GetDlgItem<ui::Edit>(kSeparatorId)) {
    // Follows the message box, which takes the focus while it is open.
    GotoDlgCtrl(edit);
    // Selects the whole text so that the next key replaces it; with a limit of one character, a
    // full box would otherwise take no more.
    edit->SetSel(0, -1);
  }
}

}  // namespace app
