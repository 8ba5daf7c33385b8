#include "share/dialogs/restrictions_dialog.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <algorithm>

#include "share/dialogs/server_option_rules.h"
#include "ui/controls/edit.h"
#include "ui/controls/list_box.h"
#include "ui/message_box.h"

namespace share {
namespace {

constexpr const char* kNotAnAddress = "請輸入一個正確的 IP 位址。";

ui::DialogTemplate RestrictionsTemplate() {
  using namespace ui::tpl;
  using D = COptionsPhotoServerRestrictionsDlg;
  return Template(D::kTemplateId, "阻擋")
      .Row(Label("Picora 分享將拒絕來自下列 IP 位址的連線。"))
      .Row(List(D::kListId).Chars(24).Lines(8).Stretch(),
           Column()
               .Row(Edit(D::kAddressEdit).Chars(16))
               .Row(Push(D::kAddButton, "新增(&A)"))
               .Row(Push(D::kRemoveButton, "移除(&R)"))
               .Row(Stretch()))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

}  // namespace

COptionsPhotoServerRestrictionsDlg::COptionsPhotoServerRestrictionsDlg(QWidget* parent)
    : ui::Dialog(RestrictionsTemplate(), parent) {}

COptionsPhotoServerRestrictionsDlg::~COptionsPhotoServerRestrictionsDlg() = default;

const ui::MessageMap& COptionsPhotoServerRestrictionsDlg::GetMessageMap() const {
  using D = COptionsPhotoServerRestrictionsDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(kAddButton, ui::BN_CLICKED, &D::OnAdd)
                              .Notify(kRemoveButton, ui::BN_CLICKED, &D::OnRemove);
  return map;
}

ui::ListBox* COptionsPhotoServerRestrictionsDlg::List() const {
  return GetDlgItem<ui::ListBox>(kListId);
}

bool COptionsPhotoServerRestrictionsDlg::OnInitDialog() {
  const bool result = ui::Dialog::OnInitDialog();
  if (auto* address = GetDlgItem<ui::Edit>(kAddressEdit); address && address->lineEdit()) {
    // Up to four groups of up to three digits: what an address field lets through; the
    // whole address is checked on Add.
    static const QRegularExpression kDotted(QStringLiteral("[0-9]{0,3}(\\.[0-9]{0,3}){0,3}"));
    address->lineEdit()->setValidator(new QRegularExpressionValidator(kDotted, address));
  }
  edit_ = std::make_unique<DenyListEdit>(deniedAddresses);
  ShowEntries(-1);
  return result;
}

void COptionsPhotoServerRestrictionsDlg::ShowEntries(int selection) {
  ui::ListBox* list = List();
  if (!list || !edit_) return;
  list->ResetContent();
  for (const std::string& entry : edit_->Entries()) list->AddString(entry);
  if (selection >= 0) list->SetCurSel(selection);
}

void COptionsPhotoServerRestrictionsDlg::OnAdd() {
  if (!edit_) return;
  const std::string address = GetDlgItemText(kAddressEdit);
  switch (edit_->Add(address)) {
    case DenyListEdit::AddResult::kNotAnAddress:
      ui::MessageBox(this, kNotAnAddress, {}, ui::MB_OK);
      return;
    case DenyListEdit::AddResult::kAlreadyListed:
      return;
    case DenyListEdit::AddResult::kAdded:
      break;
  }
  const auto& entries = edit_->Entries();
  const auto at = std::find(entries.begin(), entries.end(), address);
  ShowEntries(static_cast<int>(at - entries.begin()));
}

void COptionsPhotoServerRestrictionsDlg::OnRemove() {
  ui::ListBox* list = List();
  if (!list || !edit_) return;
  ShowEntries(edit_->Remove(list->GetCurSel()));
}

void COptionsPhotoServerRestrictionsDlg::OnOK() {
  if (edit_) {
    deniedAddresses = edit_->Result();
    changed = edit_->Changed();
  }
  EndDialog(ui::IDOK);
}

}  // namespace share
