#include "share/dialogs/dns_wizard.h"

#include "resources/strings.h"
#include "share/dialogs/photo_server_post.h"
#include "share/dialogs/server_option_rules.h"
#include "share/dialogs/service_requests.h"
#include "share/dialogs/share_links.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"
#include "ui/data_exchange.h"
#include "ui/message_box.h"

namespace share {
namespace {

constexpr UINT kStringNoName = 10049;
constexpr UINT kStringNoCountry = 10051;
constexpr UINT kStringNoPassword = 10052;
constexpr UINT kStringPasswordSent = 10411;

bool HasAsciiLetter(const std::string& text) {
  for (unsigned char c : text)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
  return false;
}

// The drop-down of a page's domains, or the read-only edit when there is at most one;
// `selected` is the entry to select in the drop-down (-1 none).
void ShowDomains(ui::Dialog& page, UINT listId, UINT editId,
                 const std::vector<std::string>& domains, int selected) {
  if (domains.size() >= 2) {
    auto* list = page.GetDlgItem<ui::ComboBox>(listId);
    if (!list) return;
    list->ResetContent();
    for (const std::string& domain : domains) list->AddString(domain);
    page.ShowDlgItem(listId, true);
    page.EnableDlgItem(listId, list->GetCount() > 0);
    list->SetCurSel(selected);
    return;
  }
  page.SetDlgItemText(editId, domains.empty() ? std::string() : domains.front());
  page.ShowDlgItem(editId, true);
}

// The domain the page's controls name: the read-only edit's text with exactly one domain,
// else the drop-down's chosen entry.
std::string DomainOf(const ui::Dialog& page, UINT listId, UINT editId,
                     const std::vector<std::string>& domains) {
  if (domains.size() == 1) return page.GetDlgItemText(editId);
  auto* list = page.GetDlgItem<ui::ComboBox>(listId);
  return list && list->GetCurSel() >= 0 ? list->GetLBText(list->GetCurSel()) : std::string();
}

bool Refuse(QWidget* page, const std::string& message) {
  ui::MessageBox(page, message, {}, ui::MB_OK);
  return false;
}

bool Refuse(QWidget* page, UINT messageId) {
  return Refuse(page, resources::LoadString(messageId));
}

ui::DialogTemplate Page1Template() {
  using namespace ui::tpl;
  using P = CPhotoServerDNSPage_1;
  return Template(P::kTemplateId)
      .Child()
      .Row(Label("您要為 Picora 分享設定一個網站名稱嗎? 例如: john.picorashare.com").Chars(50))
      .Row(Label("您和其他人可以用這個名稱在因特網上觀看您分享的圖像。").Chars(50))
      .Row(Radio(P::kYesRadio, "是(&Y)").Group())
      .Row(Radio(P::kNoRadio, "否(&O)"))
      .Row(Stretch());
}

ui::DialogTemplate Page2Template() {
  using namespace ui::tpl;
  using P = CPhotoServerDNSPage_2;
  return Template(P::kTemplateId)
      .Child()
      .Row(Label("您已經有一個 Picora 分享帳號嗎?").Chars(50))
      .Row(Radio(P::kNewUserRadio, "新增使用者(&)").Group())
      .Row(Radio(P::kExistingUserRadio, "存在使用者(&E)"))
      .Row(Stretch());
}

ui::DialogTemplate AccountNewTemplate() {
  using namespace ui::tpl;
  using P = CPhotoServerDNSPage_AccountNew;
  return Template(P::kTemplateId)
      .Child()
      .Row(Label("名稱:"), Edit(P::kNameEdit).Chars(30).Stretch())
      .Row(Label("公司:"), Edit(P::kCompanyEdit).Chars(30).Stretch())
      .Row(Label("電子郵件:"), Edit(P::kEmailEdit).Chars(30).Stretch())
      .Row(Label("國家:"), DropList(P::kCountryList).Style(ui::CBS_SORT).Chars(30).Stretch())
      .Row(Label("密碼:"), Edit(P::kPasswordEdit, ui::ES_PASSWORD).Chars(30).Stretch())
      .Row(Label("確認密碼:"), Edit(P::kConfirmEdit, ui::ES_PASSWORD).Chars(30).Stretch())
      .Row(Stretch());
}

ui::DialogTemplate AccountOldTemplate() {
  using namespace ui::tpl;
  using P = CPhotoServerDNSPage_AccountOld;
  return Template(P::kTemplateId)
      .Child()
      .Row(Label("網站名稱:"), Edit(P::kSiteEdit).Chars(30).Stretch())
      .Row(Label("域:"), DropList(P::kDomainList).Chars(30).Stretch().Hidden(),
           Edit(P::kDomainEdit, ui::ES_READONLY).Chars(30).Stretch().Hidden())
      .Row(Label("密碼:"), Edit(P::kPasswordEdit, ui::ES_PASSWORD).Chars(30).Stretch())
      .Row(Stretch(), Push(P::kMailPasswordButton, "&E-mail密碼給您"))
      .Row(Stretch());
}

ui::DialogTemplate ServerTemplate() {
  using namespace ui::tpl;
  using P = CPhotoServerDNSPage_Server;
  return Template(P::kTemplateId)
      .Child()
      .Row(Label("網站名稱:"), Edit(P::kSiteEdit).Chars(30).Stretch())
      .Row(Label("域:"), DropList(P::kDomainList).Chars(30).Stretch().Hidden(),
           Edit(P::kDomainEdit, ui::ES_READONLY).Chars(30).Stretch().Hidden())
      .Row(Stretch());
}

ui::DialogTemplate FinishedTemplate() {
  using namespace ui::tpl;
  return Template(CPhotoServerDNSPage_Finished::kTemplateId)
      .Child()
      .Row(Label("您已成功設定一個 Picora 分享帳戶。").Chars(50))
      .Row(Stretch());
}

ui::DialogTemplate ErrorTemplate() {
  using namespace ui::tpl;
  return Template(CPhotoServerDNSPage_Error::kTemplateId)
      .Child()
      .Row(Label("網站名稱設定完成。").Chars(50))
      .Row(Label("找不到伺服器。伺服器可能暫時無法使用或網路的錯誤使您無法連結。請檢查您的網路連線"
                 "及設定。")
               .Chars(50))
      .Row(Stretch());
}

ui::DialogTemplate UseOwnDomainTemplate() {
  using namespace ui::tpl;
  using P = CPhotoServerDNSPage_UseOwnDomain;
  return Template(P::kTemplateId)
      .Child()
      .Row(Label("域名:"), Edit(P::kDomainEdit).Chars(40).Stretch())
      .Row(Stretch());
}

}  // namespace

// ---------------------------------------------------------------- page base

CPhotoServerDNSPage::CPhotoServerDNSPage(ui::DialogTemplate t, CPhotoServerWizardsBase& wizard,
                                         UINT titleId, UINT subTitleId)
    : batch::CWizardPage(std::move(t), std::string(), 0), wizard_(wizard) {
  if (titleId == 0)
    SetHideHeader(true);
  else
    SetHeader(titleId, subTitleId);
}

bool CPhotoServerDNSPage::OnSetActive() {
  batch::CWizardPage::OnSetActive();
  wizard_.SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  return true;
}

// ---------------------------------------------------------------- Page_1

CPhotoServerDNSPage_1::CPhotoServerDNSPage_1(CPhotoServerWizardsBase& wizard)
    : CPhotoServerDNSPage(Page1Template(), wizard, 10043, 10044) {}

void CPhotoServerDNSPage_1::DoDataExchange(ui::DataExchange& dx) {
  dx.Radio(kYesRadio, choice_);
}

bool CPhotoServerDNSPage_1::OnSetActive() {
  ui::PropertyPage::OnSetActive();
  const bool first = wizard_.GetPageIndex(this) == 0;
  wizard_.SetWizardButtons(first ? ui::PSWIZB_NEXT : ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  return true;
}

LRESULT CPhotoServerDNSPage_1::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  return WantsSiteName() ? CPhotoServerDNSPage_2::kTemplateId
                         : CPhotoServerDNSPage_UseOwnDomain::kTemplateId;
}

// ---------------------------------------------------------------- Page_2

CPhotoServerDNSPage_2::CPhotoServerDNSPage_2(CPhotoServerWizardsBase& wizard)
    : CPhotoServerDNSPage(Page2Template(), wizard, 10045, 10046) {}

void CPhotoServerDNSPage_2::DoDataExchange(ui::DataExchange& dx) {
  dx.Radio(kNewUserRadio, choice_);
}

LRESULT CPhotoServerDNSPage_2::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  std::vector<std::string>& domains =
      NewUser() ? wizard_.ServerPage().domains : wizard_.AccountOldPage().domains;
  domains.clear();
  if (!GetServiceDomainList(domains, &wizard_)) return CPhotoServerDNSPage_Error::kTemplateId;
  return NewUser() ? CPhotoServerDNSPage_AccountNew::kTemplateId
                   : CPhotoServerDNSPage_AccountOld::kTemplateId;
}

// ---------------------------------------------------------------- AccountNew

CPhotoServerDNSPage_AccountNew::CPhotoServerDNSPage_AccountNew(CPhotoServerWizardsBase& wizard,
                                                               const PhotoServerDnsAccount& dns)
    : CPhotoServerDNSPage(AccountNewTemplate(), wizard, 10047, 10048), account(dns) {}

bool CPhotoServerDNSPage_AccountNew::OnInitDialog() {
  if (auto* list = GetDlgItem<ui::ComboBox>(kCountryList)) {
    for (UINT id = kFirstCountryString; id <= kLastCountryString; ++id)
      list->AddString(resources::LoadString(id));
  }
  if (country.empty()) country = resources::LoadString(kDefaultCountryString);
  return ui::PropertyPage::OnInitDialog();
}

void CPhotoServerDNSPage_AccountNew::DoDataExchange(ui::DataExchange& dx) {
  dx.Text(kNameEdit, name);
  dx.Text(kCompanyEdit, company);
  dx.Text(kEmailEdit, email);
  dx.ComboTextExact(kCountryList, country);
  dx.Text(kPasswordEdit, password);
  dx.Text(kConfirmEdit, confirmation);
}

LRESULT CPhotoServerDNSPage_AccountNew::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  const bool accepted = [&] {
    if (name.empty() || !HasAsciiLetter(name)) return Refuse(this, kStringNoName);
    if (email.empty()) return Refuse(this, AccountCheckMessage(AccountCheck::kNoEmail));
    if (country.empty()) return Refuse(this, kStringNoCountry);
    if (password.empty()) return Refuse(this, kStringNoPassword);
    if (password != confirmation) return Refuse(this, kPasswordsMismatchMessage);
    if (!IsAlphanumeric(password)) return Refuse(this, kPasswordCharsMessage);
    if (!IsValidEmailAddress(email))
      return Refuse(this, AccountCheckMessage(AccountCheck::kBadEmail));
    return true;
  }();
  return accepted ? LRESULT(CPhotoServerDNSPage_Server::kTemplateId) : -1;
}

// ---------------------------------------------------------------- AccountOld

CPhotoServerDNSPage_AccountOld::CPhotoServerDNSPage_AccountOld(CPhotoServerWizardsBase& wizard,
                                                               const PhotoServerDnsAccount& dns)
    : CPhotoServerDNSPage(AccountOldTemplate(), wizard, 10055, 10056), account(dns) {}

const ui::MessageMap& CPhotoServerDNSPage_AccountOld::GetMessageMap() const {
  using P = CPhotoServerDNSPage_AccountOld;
  static const auto map = ui::MessageMap::For<P>(PageMap()).Notify(
      kMailPasswordButton, ui::BN_CLICKED, &P::OnMailPassword);
  return map;
}

void CPhotoServerDNSPage_AccountOld::Preset(const std::string& domain,
                                            const std::string& presetPassword,
                                            const std::string& presetSite) {
  account.domain = domain;
  password = presetPassword;
  site = presetSite;
}

bool CPhotoServerDNSPage_AccountOld::OnInitDialog() {
  const bool result = ui::PropertyPage::OnInitDialog();
  const int found = FindDomainChoice(domains, account.domain);
  ShowDomains(*this, kDomainList, kDomainEdit, domains, found < 0 ? 0 : found);
  return result;
}

void CPhotoServerDNSPage_AccountOld::DoDataExchange(ui::DataExchange& dx) {
  dx.Text(kSiteEdit, site);
  dx.Text(kPasswordEdit, password);
}

std::string CPhotoServerDNSPage_AccountOld::ChosenDomain() const {
  return DomainOf(*this, kDomainList, kDomainEdit, domains);
}

LRESULT CPhotoServerDNSPage_AccountOld::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  const std::string domain = ChosenDomain();
  const bool accepted = [&] {
    if (site.empty()) return Refuse(this, AccountCheckMessage(AccountCheck::kNoSite));
    if (domain.empty()) return Refuse(this, AccountCheckMessage(AccountCheck::kNoDomain));
    if (password.empty()) return Refuse(this, AccountCheckMessage(AccountCheck::kNoPassword));
    return true;
  }();
  if (!accepted) return -1;
  const std::optional<std::string> reply = PostAccountRequest(
      ServiceRequest::kUpdateDns, account.server, {site, domain, password}, &wizard_);
  if (!reply) return -1;
  account.name = site;
  account.domain = domain;
  account.SetPassword(password);
  account.email = ExtractServiceEmail(*reply).value_or("");
  return wizard_.PageAfterServer();
}

LRESULT CPhotoServerDNSPage_AccountOld::OnWizardBack() {
  return CPhotoServerDNSPage_2::kTemplateId;
}

void CPhotoServerDNSPage_AccountOld::OnMailPassword() {
  if (!UpdateData(true)) return;
  const std::string domain = ChosenDomain();
  if (site.empty()) {
    Refuse(this, AccountCheckMessage(AccountCheck::kNoSite));
    return;
  }
  if (domain.empty()) {
    Refuse(this, AccountCheckMessage(AccountCheck::kNoDomain));
    return;
  }
  const std::optional<std::string> reply =
      PostAccountRequest(ServiceRequest::kSendPass, account.server, {site, domain}, &wizard_);
  if (!reply) return;
  // The address the password went to stands between the two markers; without them the
  // service said nothing usable.
  const std::optional<std::string> mailedTo = ExtractServiceEmail(*reply);
  if (!mailedTo || reply->find(";END EMAIL;") == std::string::npos) {
    ui::MessageBox(this, ServiceResultMessage(ServiceRequest::kSendPass, std::nullopt), {},
                   ui::MB_OK);
    return;
  }
  std::string message = resources::LoadString(kStringPasswordSent);
  if (const std::size_t at = message.find("%s"); at != std::string::npos)
    message.replace(at, 2, *mailedTo);
  ui::MessageBox(this, message, {}, ui::MB_OK);
}

// ---------------------------------------------------------------- Server

CPhotoServerDNSPage_Server::CPhotoServerDNSPage_Server(CPhotoServerWizardsBase& wizard,
                                                       const PhotoServerDnsAccount& dns)
    : CPhotoServerDNSPage(ServerTemplate(), wizard, 10060, 10061), account(dns) {}

bool CPhotoServerDNSPage_Server::OnInitDialog() {
  const bool result = ui::PropertyPage::OnInitDialog();
  ShowDomains(*this, kDomainList, kDomainEdit, domains, 0);
  return result;
}

void CPhotoServerDNSPage_Server::DoDataExchange(ui::DataExchange& dx) {
  dx.Text(kSiteEdit, site);
}

bool CPhotoServerDNSPage_Server::OnSetActive() {
  CPhotoServerDNSPage::OnSetActive();
  const CPhotoServerDNSPage_AccountNew& owner = wizard_.AccountNewPage();
  account = owner.account;
  password = owner.password;
  email = owner.email;
  company = owner.company;
  country = owner.country;
  name = owner.name;
  return true;
}

LRESULT CPhotoServerDNSPage_Server::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  const std::string domain = DomainOf(*this, kDomainList, kDomainEdit, domains);
  const bool accepted = [&] {
    if (site.empty()) return Refuse(this, AccountCheckMessage(AccountCheck::kNoSite));
    if (!IsValidHostLabel(site)) return Refuse(this, AccountCheckMessage(AccountCheck::kBadSite));
    if (domain.empty()) return Refuse(this, AccountCheckMessage(AccountCheck::kNoDomain));
    return true;
  }();
  if (!accepted) return -1;
  const std::optional<std::string> reply =
      PostAccountRequest(ServiceRequest::kRegisterNew, account.server,
                         {site, domain, password, email, company, country, name}, &wizard_);
  if (!reply) return -1;
  account.name = site;
  account.domain = domain;
  account.SetPassword(password);
  account.email = email;
  return wizard_.PageAfterServer();
}

LRESULT CPhotoServerDNSPage_Server::OnWizardBack() {
  return CPhotoServerDNSPage_AccountNew::kTemplateId;
}

// ---------------------------------------------------------------- Finished, Error

CPhotoServerDNSPage_Finished::CPhotoServerDNSPage_Finished()
    : batch::CWizardPage(FinishedTemplate(), std::string(), 0) {
  SetHideHeader(true);
}

bool CPhotoServerDNSPage_Finished::OnSetActive() {
  ui::PropertyPage::OnSetActive();
  GetSheet()->SetWizardButtons(ui::PSWIZB_FINISH);
  return true;
}

CPhotoServerDNSPage_Error::CPhotoServerDNSPage_Error(CPhotoServerWizardsBase& wizard)
    : CPhotoServerDNSPage(ErrorTemplate(), wizard, 0, 0) {}

bool CPhotoServerDNSPage_Error::OnSetActive() {
  ui::PropertyPage::OnSetActive();
  const bool last = wizard_.GetPageIndex(this) == wizard_.GetPageCount() - 1;
  wizard_.SetWizardButtons(last ? ui::PSWIZB_FINISH : ui::PSWIZB_NEXT);
  return true;
}

LRESULT CPhotoServerDNSPage_Error::OnWizardNext() {
  return wizard_.PageAfterServer();
}

// ---------------------------------------------------------------- UseOwnDomain

CPhotoServerDNSPage_UseOwnDomain::CPhotoServerDNSPage_UseOwnDomain(CPhotoServerWizardsBase& wizard,
                                                                   const std::string& userDns)
    : CPhotoServerDNSPage(UseOwnDomainTemplate(), wizard, 10401, 10402), domain(userDns) {}

void CPhotoServerDNSPage_UseOwnDomain::DoDataExchange(ui::DataExchange& dx) {
  dx.Text(kDomainEdit, domain);
}

LRESULT CPhotoServerDNSPage_UseOwnDomain::OnWizardNext() {
  if (!UpdateData(true)) return -1;
  return wizard_.PageAfterServer();
}

LRESULT CPhotoServerDNSPage_UseOwnDomain::OnWizardBack() {
  return CPhotoServerDNSPage_1::kTemplateId;
}

// ---------------------------------------------------------------- the sheet

CPhotoServerWizardsBase::CPhotoServerWizardsBase(const std::string& caption, QWidget* parent,
                                                 const PhotoServerDnsAccount& account)
    : batch::CWizardSheet(caption, parent, kHeaderBitmap, kWatermarkBitmap),
      page1_(*this),
      page2_(*this),
      accountNew_(*this, account),
      accountOld_(*this, account),
      server_(*this, account),
      accountError_(*this),
      useOwnDomain_(*this, account.userDns) {}

CPhotoServerWizardsBase::~CPhotoServerWizardsBase() = default;

void CPhotoServerWizardsBase::ApplyAccountPages(PhotoServerDnsAccount& dns) const {
  if (UsesServiceName()) {
    dns = page2_.NewUser() ? server_.account : accountOld_.account;
    dns.userDns.clear();
    return;
  }
  dns.userDns = useOwnDomain_.domain;
  dns.name.clear();
  dns.domain.clear();
  dns.email.clear();
  dns.SetPassword({});
}

// ---------------------------------------------------------------- the account wizard

CPhotoServerDNSWizard::CPhotoServerDNSWizard(const PhotoServerDnsAccount& dns, QWidget* parent)
    : CPhotoServerWizardsBase(resources::LoadString(kCaptionString), parent, dns), account(dns) {
  AddPage(&Page1());
  AddPage(&Page2());
  AddPage(&AccountNewPage());
  AddPage(&AccountOldPage());
  AddPage(&ServerPage());
  AddPage(&FinishedPage());
  AddPage(&UseOwnDomainPage());
  AddPage(&AccountErrorPage());
}

int CPhotoServerDNSWizard::DoModal() {
  const int result = batch::CWizardSheet::DoModal();
  if (result != int(ui::ID_WIZFINISH)) return ui::IDCANCEL;
  ApplyAccountPages(account);
  return result;
}

}  // namespace share
