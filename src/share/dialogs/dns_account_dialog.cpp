#include "share/dialogs/dns_account_dialog.h"

#include "share/dialogs/dns_wizard.h"
#include "share/dialogs/photo_server_post.h"
#include "share/dialogs/server_option_rules.h"
#include "share/dialogs/service_requests.h"
#include "share/dialogs/set_password_dialog.h"
#include "share/server/catalog_location.h"
#include "share/server/photo_server_start.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/data_exchange.h"
#include "ui/message_box.h"

namespace share {
namespace {

ui::DialogTemplate AccountTemplate() {
  using namespace ui::tpl;
  using D = COptionsPhotoServerDNS;
  return Template(D::kTemplateId, "使用者帳戶選項")
      .Row(Group("修改您的帳戶資訊")
               .Row(Label("帳戶名稱:"), Edit(D::kSiteEdit).Chars(30).Stretch())
               .Row(Label("域:"), DropList(D::kDomainList).Chars(30).Stretch().Hidden(),
                    Edit(D::kDomainEdit, ui::ES_READONLY).Chars(30).Stretch().Hidden())
               .Row(Label("電子郵件:"), Edit(D::kEmailEdit).Chars(30).Stretch())
               .Row(Label("密碼:"), Stretch(), Push(D::kSetPasswordButton, "設定(&S)...")))
      .Row(Push(D::kChangeAccountButton, "變更帳戶(&C)"), Stretch())
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

}  // namespace

COptionsPhotoServerDNS::COptionsPhotoServerDNS(const PhotoServerDnsAccount& account,
                                               QWidget* parent)
    : ui::Dialog(AccountTemplate(), parent),
      dns(account),
      site(account.name),
      email(account.email),
      newPassword(account.GetPassword()),
      storedPassword_(newPassword) {}

const ui::MessageMap& COptionsPhotoServerDNS::GetMessageMap() const {
  using D = COptionsPhotoServerDNS;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(kSetPasswordButton, ui::BN_CLICKED, &D::OnSetPassword)
                              .Notify(kChangeAccountButton, ui::BN_CLICKED, &D::OnChangeAccount);
  return map;
}

bool COptionsPhotoServerDNS::OnInitDialog() {
  const bool result = ui::Dialog::OnInitDialog();
  if (domains.size() >= 2) {
    if (auto* list = GetDlgItem<ui::ComboBox>(kDomainList)) {
      for (const std::string& domain : domains) list->AddString(domain);
      ShowDlgItem(kDomainList, true);
      EnableDlgItem(kDomainList, list->GetCount() > 0);
      // A domain the service no longer lists stays unselected: OK then asks for one.
      list->SetCurSel(FindDomainChoice(domains, dns.domain));
    }
  } else {
    SetDlgItemText(kDomainEdit, domains.empty() ? std::string() : domains.front());
    ShowDlgItem(kDomainEdit, true);
  }
  return result;
}

void COptionsPhotoServerDNS::DoDataExchange(ui::DataExchange& dx) {
  dx.Text(kSiteEdit, site);
  dx.Text(kEmailEdit, email);
}

std::string COptionsPhotoServerDNS::ChosenDomain() const {
  if (domains.size() == 1) return GetDlgItemText(kDomainEdit);
  auto* list = GetDlgItem<ui::ComboBox>(kDomainList);
  return list && list->GetCurSel() >= 0 ? list->GetLBText(list->GetCurSel()) : std::string();
}

void COptionsPhotoServerDNS::OnSetPassword() {
  COptionsPhotoServerWebserverSetpassDlg dlg(this);
  dlg.password = newPassword;
  if (dlg.DoModal() == ui::IDOK) newPassword = dlg.password;
}

void COptionsPhotoServerDNS::OnChangeAccount() {
  CPhotoServerDNSWizard wizard(dns, this);
  wizard.AccountOldPage().Preset(dns.domain, storedPassword_, dns.name);
  if (wizard.DoModal() != int(ui::ID_WIZFINISH)) return;
  dns = wizard.account;
  EndDialog(ui::IDOK);
}

void COptionsPhotoServerDNS::OnOK() {
  if (!UpdateData(true)) return;
  const AccountFields typed{site, ChosenDomain(), email, newPassword};
  if (typed == AccountFields{dns.name, dns.domain, dns.email, storedPassword_}) {
    EndDialog(ui::IDOK);
    return;
  }
  if (const AccountCheck check = CheckAccountFields(typed); check != AccountCheck::kAccepted) {
    ui::MessageBox(this, AccountCheckMessage(check), {}, ui::MB_OK);
    return;
  }
  if (!PostAccountRequest(ServiceRequest::kModifySite, dns.server,
                          {dns.name, dns.domain, storedPassword_, typed.site, typed.domain,
                           typed.password, typed.email},
                          this))
    return;
  dns.name = typed.site;
  dns.domain = typed.domain;
  dns.SetPassword(typed.password);
  dns.email = typed.email;
  EndDialog(ui::IDOK);
}

bool ShowDnsSettings(PhotoServerSettings* settings, QWidget* parent) {
  PhotoServerSettings copy;
  if (settings)
    copy = *settings;
  else
    LoadPhotoServerSettings(copy);
  if (!copy.dns.name.empty() && !copy.dns.domain.empty()) {
    COptionsPhotoServerDNS dlg(copy.dns, parent);
    if (!GetServiceDomainList(dlg.domains, parent)) return false;
    if (dlg.DoModal() != ui::IDOK) return false;
    copy.dns = dlg.dns;
  } else {
    CPhotoServerDNSWizard wizard(copy.dns, parent);
    if (wizard.DoModal() != int(ui::ID_WIZFINISH)) return false;
    copy.dns = wizard.account;
  }
  const bool saved = ApplyRunOptionsAndSave(copy);
  if (settings) *settings = copy;
  return saved;
}

}  // namespace share
