// The dynamic-DNS account as the user sets it up, against the fake service on loopback
// (fake_dns_service.h): a new account registered through the account wizard, an existing one
// signed in to (a wrong password gets the service's own message), a domain of the user's own,
// a domain list that cannot be fetched, the account options dialog's modifysite, and the
// account pages inside the share wizard. Whatever the user typed as a password ends in the
// secret store: the registry store keeps only a reference.
#include "share/dialogs/dns_wizard.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "fake_dns_service.h"
#include "platform/registry.h"
#include "share/dialogs/dns_account_dialog.h"
#include "share/dialogs/photo_server_post.h"
#include "share/dialogs/set_password_dialog.h"
#include "share/dialogs/share_wizard.h"
#include "share/server/settings/dns_secret.h"
#include "share_fixture.h"
#include "ui/controls/combo_box.h"

namespace share_test {
namespace {

namespace fs = std::filesystem;
using share::COptionsPhotoServerDNS;
using share::CPhotoServerDNSPage_1;
using share::CPhotoServerDNSPage_2;
using share::CPhotoServerDNSPage_AccountNew;
using share::CPhotoServerDNSPage_AccountOld;
using share::CPhotoServerDNSPage_Error;
using share::CPhotoServerDNSPage_Finished;
using share::CPhotoServerDNSPage_Server;
using share::CPhotoServerDNSPage_UseOwnDomain;

constexpr const char* kWrongPassword = "不正確的密碼。";
constexpr const char* kNoDomains = "無法還原域名。";

void Click(ui::Dialog& dialog, UINT id) {
  auto* button = dynamic_cast<QAbstractButton*>(dialog.GetDlgItem(id));
  ASSERT_TRUE(button) << id;
  button->click();
}

void Choose(ui::Dialog& dialog, UINT listId, const std::string& text) {
  auto* list = dialog.GetDlgItem<ui::ComboBox>(listId);
  ASSERT_TRUE(list) << listId;
  ASSERT_GE(list->FindStringExact(-1, text), 0) << text;
  list->SetCurSel(list->FindStringExact(-1, text));
}

// Everything the registry store holds on disk (its database and journal files).
std::string RegistryStoreBytes() {
  std::string bytes;
  const fs::path store(platform::RegistryStorePath());
  for (const auto& entry : fs::directory_iterator(store.parent_path())) {
    if (entry.path().filename().string().rfind(store.filename().string(), 0) != 0) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    bytes += text.str();
  }
  return bytes;
}

class DnsAccount : public ShareFixture {
 protected:
  static void SetUpTestSuite() {
    ShareFixture::SetUpTestSuite();
    FakeDnsService::Start();
  }
  static void TearDownTestSuite() {
    FakeDnsService::Stop();
    ShareFixture::TearDownTestSuite();
  }
  void SetUp() override {
    ShareFixture::SetUp();
    ASSERT_NE(FakeDnsService::TlsPort(), 0);
    caBundle_ = std::make_unique<picora::test::ScopedEnv>("CURL_CA_BUNDLE",
                                                          FakeDnsService::Certificate().c_str());
    share::ClearServiceDomainCache();
    FakeDnsService::ForgetPosts();
    FakeDnsService::SetDomainReply(std::nullopt);
    share::PhotoServerSettings settings;
    settings.Load();
    settings.dns.server = FakeDnsService::Host();
    ASSERT_TRUE(settings.Save());
  }
  void TearDown() override {
    StopDriving();
    share::ClearServiceDomainCache();
    caBundle_.reset();
    ShareFixture::TearDown();
  }

  // Runs the act of the wizard's active page, or `other` for another modal window, on the
  // topmost modal window at every turn of the event loop, with the pages the wizard shows
  // recorded in `pages`. Two timers take turns: while one waits inside a modal window an act
  // opened (a qt timer does not fire inside its own handler), the other drives that window. A
  // wizard that stays on one page for many turns is cancelled, so a test that lost its way
  // fails instead of hanging.
  using PageActs =
      std::map<UINT, std::function<void(share::CPhotoServerWizardsBase&, ui::PropertyPage&)>>;
  void Drive(PageActs acts, std::function<void(QWidget*)> other = {}) {
    dispatch_ = [this, acts, other] {
      QWidget* modal = QApplication::activeModalWidget();
      if (!modal) return;
      auto* wizard = dynamic_cast<share::CPhotoServerWizardsBase*>(modal);
      if (!wizard) {
        if (other) other(modal);
        return;
      }
      ui::PropertyPage* page = wizard->GetActivePage();
      if (!page) return;
      const UINT id = page->GetTemplate().id;
      if (pages.empty() || pages.back() != id) {
        pages.push_back(id);
        turns_ = 0;
      }
      if (++turns_ > 500) {
        ADD_FAILURE() << "the wizard stayed on page " << id;
        wizard->PressButton(ui::PSBTN_CANCEL);
        return;
      }
      if (auto act = acts.find(id); act != acts.end()) act->second(*wizard, *page);
    };
    for (QTimer* timer : {&driver_, &helper_}) {
      timer->setInterval(0);
      QObject::disconnect(timer, nullptr, nullptr, nullptr);
      QObject::connect(timer, &QTimer::timeout, [this] {
        if (dispatch_) dispatch_();
      });
      timer->start();
    }
  }
  void StopDriving() {
    driver_.stop();
    helper_.stop();
  }

  static share::PhotoServerSettings Stored() {
    share::PhotoServerSettings settings;
    settings.Load();
    return settings;
  }
  // The stored account keeps `password` in the secret store, none of it in the registry.
  static void ExpectPasswordOnlyInTheSecretStore(const std::string& password) {
    const share::PhotoServerSettings settings = Stored();
    EXPECT_EQ(settings.dns.GetPassword(), password);
    EXPECT_TRUE(share::secrets::IsReference(settings.dns.GetPasswordReference()))
        << settings.dns.GetPasswordReference();
    EXPECT_EQ(RegistryStoreBytes().find(password), std::string::npos);
  }

  std::vector<UINT> pages;

 private:
  QTimer driver_, helper_;
  std::function<void()> dispatch_;
  int turns_ = 0;
  std::unique_ptr<picora::test::ScopedEnv> caBundle_;
};

void Next(share::CPhotoServerWizardsBase& wizard) {
  wizard.PressButton(ui::PSBTN_NEXT);
}

// A new account: the new-account page refuses what is missing or malformed in its order, the
// site page refuses a bad or taken name (the service's message), then the account is
// registered with the keys in order and stored, its password only in the secret store.
TEST_F(DnsAccount, ANewAccountIsRegisteredAndStored) {
  using New = CPhotoServerDNSPage_AccountNew;
  using Site = CPhotoServerDNSPage_Server;
  std::vector<std::string> refusals, siteRefusals;
  std::string defaultCountry;
  bool domainsShown = false;
  Drive({
      {CPhotoServerDNSPage_1::kTemplateId, [](auto& w, auto&) { Next(w); }},
      {CPhotoServerDNSPage_2::kTemplateId, [](auto& w, auto&) { Next(w); }},
      {New::kTemplateId,
       [&](auto& w, ui::PropertyPage& page) {
         defaultCountry = page.GetDlgItemText(New::kCountryList);
         struct Case {
           const char *name, *email, *password, *confirmation;
         };
         const Case cases[] = {
             {"", "jo@example.org", "Secret9", "Secret9"},
             {"1234", "jo@example.org", "Secret9", "Secret9"},
             {"Jo Smith", "", "Secret9", "Secret9"},
             {"Jo Smith", "jo@example.org", "", ""},
             {"Jo Smith", "jo@example.org", "Secret9", "secret9"},
             {"Jo Smith", "jo@example.org", "Secret 9", "Secret 9"},
             {"Jo Smith", "jo.example.org", "Secret9", "Secret9"},
             {"Zz", "jo@example.org", "Secret9", "Secret9"},  // accepted
         };
         page.SetDlgItemText(New::kCompanyEdit, "Jo & Co");
         for (const Case& c : cases) {
           if (w.GetActivePage() != &page) break;
           boxes.clear();
           page.SetDlgItemText(New::kNameEdit, c.name);
           page.SetDlgItemText(New::kEmailEdit, c.email);
           page.SetDlgItemText(New::kPasswordEdit, c.password);
           page.SetDlgItemText(New::kConfirmEdit, c.confirmation);
           Next(w);
           refusals.push_back(boxes.empty() ? std::string() : boxes.front());
         }
       }},
      {Site::kTemplateId,
       [&](auto& w, ui::PropertyPage& page) {
         domainsShown = page.GetDlgItem(Site::kDomainList)->isVisibleTo(&page) &&
                        !page.GetDlgItem(Site::kDomainEdit)->isVisibleTo(&page);
         Choose(page, Site::kDomainList, "b.example");
         for (const char* site : {"", "my site", "taken", "jo-photos_1"}) {
           if (w.GetActivePage() != &page) break;
           boxes.clear();
           page.SetDlgItemText(Site::kSiteEdit, site);
           Next(w);
           siteRefusals.push_back(boxes.empty() ? std::string() : boxes.front());
         }
       }},
      {CPhotoServerDNSPage_Finished::kTemplateId,
       [](auto& w, auto&) { w.PressButton(ui::PSBTN_FINISH); }},
  });
  ASSERT_TRUE(share::ShowDnsSettings(nullptr, nullptr));
  StopDriving();

  EXPECT_EQ(pages,
            (std::vector<UINT>{CPhotoServerDNSPage_1::kTemplateId,
                               CPhotoServerDNSPage_2::kTemplateId, New::kTemplateId,
                               Site::kTemplateId, CPhotoServerDNSPage_Finished::kTemplateId}));
  EXPECT_EQ(defaultCountry, "美國");
  EXPECT_EQ(refusals, (std::vector<std::string>{
                          "請輸入您的名稱。", "請輸入您的名稱。", "請輸入一個正確的電子郵件地址。",
                          "請輸入一個密碼。", "密碼不符合。", "您的密碼必須只能包含字母和號碼。",
                          "您輸入了一個無效的電子郵件地址。", ""}));
  EXPECT_TRUE(domainsShown);
  EXPECT_EQ(siteRefusals,
            (std::vector<std::string>{"請輸入一個站點名稱。",
                                      "您的站點名稱必須只能包含字母, 號碼, 和連字符。",
                                      "所選網站名稱不可用。請為您的網站選擇一個不同名稱。", ""}));
  EXPECT_EQ(FakeDnsService::Posts(),
            (std::vector<std::string>{
                "/getdomainlist.php?",
                "/registernew.php?kSiteName=taken&kDomainName=b.example&kPassword=Secret9"
                "&kEmail=jo%40example.org&kCompany=Jo+%26+Co&kCountry=%E7%BE%8E%E5%9C%8B&kName=Zz",
                "/registernew.php?kSiteName=jo-photos_1&kDomainName=b.example&kPassword=Secret9"
                "&kEmail=jo%40example.org&kCompany=Jo+%26+Co&kCountry=%E7%BE%8E%E5%9C%8B"
                "&kName=Zz"}));

  const share::PhotoServerSettings settings = Stored();
  EXPECT_EQ(settings.dns.name, "jo-photos_1");
  EXPECT_EQ(settings.dns.domain, "b.example");
  EXPECT_EQ(settings.dns.email, "jo@example.org");
  EXPECT_EQ(settings.dns.userDns, "");
  EXPECT_EQ(settings.dns.server, FakeDnsService::Host());
  ExpectPasswordOnlyInTheSecretStore("Secret9");
}

// An existing account on a service of one domain (shown read-only and sent): a wrong
// password gets the service's message and the page stays; the mail button reports where the
// password went; the right password signs in and the address the service names is kept.
TEST_F(DnsAccount, AnExistingAccountSignsInAndAWrongPasswordShowsTheServicesMessage) {
  using Old = CPhotoServerDNSPage_AccountOld;
  FakeDnsService::SetDomainReply("START DNS;only.example;END DNS");
  std::vector<std::vector<std::string>> shown;
  std::string domainText;
  bool listHidden = false;
  Drive({
      {CPhotoServerDNSPage_1::kTemplateId, [](auto& w, auto&) { Next(w); }},
      {CPhotoServerDNSPage_2::kTemplateId,
       [](auto& w, ui::PropertyPage& page) {
         Click(page, CPhotoServerDNSPage_2::kExistingUserRadio);
         Next(w);
       }},
      {Old::kTemplateId,
       [&](auto& w, ui::PropertyPage& page) {
         domainText = page.GetDlgItemText(Old::kDomainEdit);
         listHidden = !page.GetDlgItem(Old::kDomainList)->isVisibleTo(&page);
         page.SetDlgItemText(Old::kSiteEdit, "known");
         page.SetDlgItemText(Old::kPasswordEdit, "wrong");
         boxes.clear();
         Next(w);
         shown.push_back(boxes);
         boxes.clear();
         Click(page, Old::kMailPasswordButton);
         shown.push_back(boxes);
         boxes.clear();
         page.SetDlgItemText(Old::kPasswordEdit, "Right1");
         Next(w);
         shown.push_back(boxes);
       }},
      {CPhotoServerDNSPage_Finished::kTemplateId,
       [](auto& w, auto&) { w.PressButton(ui::PSBTN_FINISH); }},
  });
  ASSERT_TRUE(share::ShowDnsSettings(nullptr, nullptr));
  StopDriving();

  EXPECT_EQ(pages, (std::vector<UINT>{CPhotoServerDNSPage_1::kTemplateId,
                                      CPhotoServerDNSPage_2::kTemplateId, Old::kTemplateId,
                                      CPhotoServerDNSPage_Finished::kTemplateId}));
  EXPECT_EQ(domainText, "only.example");
  EXPECT_TRUE(listHidden);
  EXPECT_EQ(shown, (std::vector<std::vector<std::string>>{
                       {kWrongPassword}, {"您的密碼已經發送到 known@example.org"}, {}}));
  EXPECT_EQ(FakeDnsService::Posts(),
            (std::vector<std::string>{
                "/getdomainlist.php?",
                "/updatedns.php?kSiteName=known&kDomainName=only.example&kPassword=wrong",
                "/sendpass.php?kSiteName=known&kDomainName=only.example",
                "/updatedns.php?kSiteName=known&kDomainName=only.example&kPassword=Right1"}));
  const share::PhotoServerSettings settings = Stored();
  EXPECT_EQ(settings.dns.name, "known");
  EXPECT_EQ(settings.dns.domain, "only.example");
  EXPECT_EQ(settings.dns.email, "known@example.org");
  ExpectPasswordOnlyInTheSecretStore("Right1");
}

// A domain of the user's own replaces the service's account: the site name, domain, e-mail
// and password go (the password out of the secret store too), the service host stays. Back
// from the own-domain page returns to the first page.
TEST_F(DnsAccount, AnOwnDomainReplacesTheServiceAccount) {
  using Own = CPhotoServerDNSPage_UseOwnDomain;
  {
    share::PhotoServerSettings settings = Stored();
    settings.dns.userDns = "old.example.net";
    settings.dns.email = "me@example.org";
    settings.dns.SetPassword("Before1");
    ASSERT_TRUE(settings.Save());
  }
  std::string startedWith;
  int firstPageVisits = 0;
  Drive({
      {CPhotoServerDNSPage_1::kTemplateId,
       [&](auto& w, ui::PropertyPage& page) {
         ++firstPageVisits;
         Click(page, CPhotoServerDNSPage_1::kNoRadio);
         Next(w);
       }},
      {Own::kTemplateId,
       [&](auto& w, ui::PropertyPage& page) {
         if (firstPageVisits == 1) {
           startedWith = page.GetDlgItemText(Own::kDomainEdit);
           w.PressButton(ui::PSBTN_BACK);
           return;
         }
         page.SetDlgItemText(Own::kDomainEdit, "photos.example.org");
         Next(w);
       }},
      {CPhotoServerDNSPage_Finished::kTemplateId,
       [](auto& w, auto&) { w.PressButton(ui::PSBTN_FINISH); }},
  });
  ASSERT_TRUE(share::ShowDnsSettings(nullptr, nullptr));
  StopDriving();

  EXPECT_EQ(pages, (std::vector<UINT>{CPhotoServerDNSPage_1::kTemplateId, Own::kTemplateId,
                                      CPhotoServerDNSPage_1::kTemplateId, Own::kTemplateId,
                                      CPhotoServerDNSPage_Finished::kTemplateId}));
  EXPECT_EQ(startedWith, "old.example.net");
  EXPECT_TRUE(FakeDnsService::Posts().empty());
  const share::PhotoServerSettings settings = Stored();
  EXPECT_EQ(settings.dns.userDns, "photos.example.org");
  EXPECT_EQ(settings.dns.name, "");
  EXPECT_EQ(settings.dns.domain, "");
  EXPECT_EQ(settings.dns.email, "");
  EXPECT_EQ(settings.dns.GetPasswordReference(), "");
  EXPECT_EQ(settings.dns.server, FakeDnsService::Host());
  EXPECT_EQ(RegistryStoreBytes().find("Before1"), std::string::npos);
}

// A service whose domain list is unusable: the user is told, the error page is the last one
// and finishes; the account stays as it was but for the own domain, which is cleared.
TEST_F(DnsAccount, AnUnusableDomainListEndsOnTheErrorPage) {
  FakeDnsService::SetDomainReply("no domains today");
  {
    share::PhotoServerSettings settings = Stored();
    settings.dns.email = "me@example.org";
    settings.dns.userDns = "old.example.net";
    ASSERT_TRUE(settings.Save());
  }
  bool finishOffered = false;
  Drive({
      {CPhotoServerDNSPage_1::kTemplateId, [](auto& w, auto&) { Next(w); }},
      {CPhotoServerDNSPage_2::kTemplateId, [](auto& w, auto&) { Next(w); }},
      {CPhotoServerDNSPage_Error::kTemplateId,
       [&](auto& w, auto&) {
         finishOffered = (w.GetWizardButtons() & ui::PSWIZB_FINISH) != 0;
         w.PressButton(ui::PSBTN_FINISH);
       }},
  });
  ASSERT_TRUE(share::ShowDnsSettings(nullptr, nullptr));
  StopDriving();
  EXPECT_EQ(pages, (std::vector<UINT>{CPhotoServerDNSPage_1::kTemplateId,
                                      CPhotoServerDNSPage_2::kTemplateId,
                                      CPhotoServerDNSPage_Error::kTemplateId}));
  EXPECT_TRUE(finishOffered);
  EXPECT_EQ(boxes, std::vector<std::string>{kNoDomains});
  const share::PhotoServerSettings settings = Stored();
  EXPECT_EQ(settings.dns.email, "me@example.org");
  EXPECT_EQ(settings.dns.userDns, "");
}

// The account options dialog: OK without a change asks nothing of the service; a stored
// domain the service no longer lists must be chosen again; a change is sent as modifysite with
// the stored and the new values in the keys' order, and the new password (set through the
// password dialog) ends in the secret store. A service that refuses the stored password gets
// its message shown and nothing is stored.
TEST_F(DnsAccount, TheOptionsDialogSendsModifySiteWithTheKeysInOrder) {
  using D = COptionsPhotoServerDNS;
  struct Case {
    const char* storedDomain;
    const char* storedPassword;
    bool change;
    bool stored;
    std::vector<std::string> messages;
    std::vector<std::string> posts;
  };
  const Case cases[] = {
      {"a.example", "OldPw1", false, true, {}, {}},
      // A domain the service no longer lists is not selected: OK asks for one.
      {"gone.example", "OldPw1", false, false, {"請選取一個域。"}, {}},
      {"a.example",
       "wrong",
       true,
       false,
       {kWrongPassword},
       {"/modifysite.php?kOldSite=old-site&kOldDomainName=a.example&kOldPassword=wrong"
        "&kNewSite=new-site&kNewDomain=b.example&knewPassword=NewPw2"
        "&kNewEmail=new%40example.org"}},
      {"a.example",
       "OldPw1",
       true,
       true,
       {},
       {"/modifysite.php?kOldSite=old-site&kOldDomainName=a.example&kOldPassword=OldPw1"
        "&kNewSite=new-site&kNewDomain=b.example&knewPassword=NewPw2"
        "&kNewEmail=new%40example.org"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.storedDomain) + " " + c.storedPassword +
                 (c.change ? " changed" : " unchanged"));
    {
      share::PhotoServerSettings settings = Stored();
      settings.dns.name = "old-site";
      settings.dns.domain = c.storedDomain;
      settings.dns.email = "old@example.org";
      settings.dns.SetPassword(c.storedPassword);
      ASSERT_TRUE(settings.Save());
    }
    share::ClearServiceDomainCache();
    boxes.clear();
    std::string selectedDomain, shownPassword;
    bool refused = false;
    Drive({}, [&](QWidget* modal) {
      if (auto* pass = dynamic_cast<share::COptionsPhotoServerWebserverSetpassDlg*>(modal)) {
        shownPassword = pass->GetDlgItemText(pass->kPasswordEdit);
        pass->SetDlgItemText(pass->kPasswordEdit, "NewPw2");
        pass->SetDlgItemText(pass->kConfirmEdit, "NewPw2");
        Click(*pass, ui::IDOK);
        return;
      }
      auto* dlg = dynamic_cast<D*>(modal);
      if (!dlg || refused) return;
      selectedDomain = dlg->GetDlgItemText(D::kDomainList);
      FakeDnsService::ForgetPosts();
      if (c.change) {
        dlg->SetDlgItemText(D::kSiteEdit, "new-site");
        Choose(*dlg, D::kDomainList, "b.example");
        dlg->SetDlgItemText(D::kEmailEdit, "new@example.org");
        Click(*dlg, D::kSetPasswordButton);
      }
      Click(*dlg, ui::IDOK);
      if (dlg->GetResult() != ui::IDOK) {
        refused = true;
        Click(*dlg, ui::IDCANCEL);
      }
    });
    EXPECT_EQ(share::ShowDnsSettings(nullptr, nullptr), c.stored);
    StopDriving();
    EXPECT_EQ(selectedDomain, std::string(c.storedDomain) == "a.example" ? "a.example" : "");
    if (c.change) {
      EXPECT_EQ(shownPassword, c.storedPassword);
    }
    EXPECT_EQ(boxes, c.messages);
    EXPECT_EQ(FakeDnsService::Posts(), c.posts);
    const share::PhotoServerSettings settings = Stored();
    const bool changed = c.change && c.stored;
    EXPECT_EQ(settings.dns.name, changed ? "new-site" : "old-site");
    EXPECT_EQ(settings.dns.domain, changed ? "b.example" : c.storedDomain);
    EXPECT_EQ(settings.dns.email, changed ? "new@example.org" : "old@example.org");
    ExpectPasswordOnlyInTheSecretStore(changed ? "NewPw2" : c.storedPassword);
  }
}

// The options dialog's change-account button hands over to the wizard, its existing-account
// page preset with the stored account; Finish there closes the dialog as OK without a
// modifysite.
TEST_F(DnsAccount, ChangingTheAccountGoesThroughTheWizard) {
  using Old = CPhotoServerDNSPage_AccountOld;
  {
    share::PhotoServerSettings settings = Stored();
    settings.dns.name = "known";
    settings.dns.domain = "b.example";
    settings.dns.SetPassword("Kept1");
    ASSERT_TRUE(settings.Save());
  }
  std::string presetSite, presetPassword, presetDomain;
  bool handedOver = false;
  Drive(
      {
          {CPhotoServerDNSPage_1::kTemplateId, [](auto& w, auto&) { Next(w); }},
          {CPhotoServerDNSPage_2::kTemplateId,
           [](auto& w, ui::PropertyPage& page) {
             Click(page, CPhotoServerDNSPage_2::kExistingUserRadio);
             Next(w);
           }},
          {Old::kTemplateId,
           [&](auto& w, ui::PropertyPage& page) {
             presetSite = page.GetDlgItemText(Old::kSiteEdit);
             presetPassword = page.GetDlgItemText(Old::kPasswordEdit);
             presetDomain = page.GetDlgItemText(Old::kDomainList);
             Next(w);
           }},
          {CPhotoServerDNSPage_Finished::kTemplateId,
           [](auto& w, auto&) { w.PressButton(ui::PSBTN_FINISH); }},
      },
      [&](QWidget* modal) {
        auto* dlg = dynamic_cast<COptionsPhotoServerDNS*>(modal);
        if (!dlg || handedOver) return;
        handedOver = true;
        Click(*dlg, COptionsPhotoServerDNS::kChangeAccountButton);
      });
  ASSERT_TRUE(share::ShowDnsSettings(nullptr, nullptr));
  StopDriving();
  EXPECT_EQ(presetSite, "known");
  EXPECT_EQ(presetPassword, "Kept1");
  EXPECT_EQ(presetDomain, "b.example");
  EXPECT_EQ(FakeDnsService::Posts(),
            (std::vector<std::string>{
                "/getdomainlist.php?",
                "/updatedns.php?kSiteName=known&kDomainName=b.example&kPassword=Kept1"}));
  const share::PhotoServerSettings settings = Stored();
  EXPECT_EQ(settings.dns.email, "known@example.org");
  ExpectPasswordOnlyInTheSecretStore("Kept1");
}

// Inside the share wizard: without a public name the five account pages come first and a
// registered account continues into sharing; choosing an own domain continues there too, and
// the share page's Back returns to the first account page. With a public name the wizard
// opens on the share page.
TEST_F(DnsAccount, TheShareWizardShowsTheAccountPagesWithoutAPublicName) {
  using Share = share::CShareWithPhotoServerPage_ShareProp;
  struct Case {
    const char* name;
    const char* userDns;
    bool ownDomain;
    std::vector<UINT> pages;
  };
  const Case cases[] = {
      {"",
       "",
       false,
       {CPhotoServerDNSPage_1::kTemplateId, CPhotoServerDNSPage_2::kTemplateId,
        CPhotoServerDNSPage_AccountNew::kTemplateId, CPhotoServerDNSPage_Server::kTemplateId,
        Share::kTemplateId}},
      {"",
       "",
       true,
       {CPhotoServerDNSPage_1::kTemplateId, CPhotoServerDNSPage_UseOwnDomain::kTemplateId,
        Share::kTemplateId, CPhotoServerDNSPage_1::kTemplateId}},
      {"", "photos.example.org", false, {Share::kTemplateId}},
      {"mine", "", false, {Share::kTemplateId}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "|" + c.userDns + (c.ownDomain ? "|own" : ""));
    share::PhotoServerSettings settings = Stored();
    settings.dns.name = c.name;
    settings.dns.domain = *c.name ? "a.example" : "";
    settings.dns.userDns = c.userDns;
    settings.sharedRoots.welcomePage = false;
    const fs::path folder = MakePictures("dns-share", 1);
    catalog::CDBShareDefinitionRec record;
    share::CShareHelper::InitFolderShare(record, folder.string());
    share::CShareWithPhotoServerWizard wizard(hub.get(), settings, "Picora 分享", nullptr,
                                              share::kFolderShareType, record, folder.string());
    pages.clear();
    int sharePageVisits = 0;
    Drive({
        {CPhotoServerDNSPage_1::kTemplateId,
         [&](auto& w, ui::PropertyPage& page) {
           if (sharePageVisits > 0) {
             w.PressButton(ui::PSBTN_CANCEL);
             return;
           }
           if (c.ownDomain) Click(page, CPhotoServerDNSPage_1::kNoRadio);
           Next(w);
         }},
        {CPhotoServerDNSPage_2::kTemplateId, [](auto& w, auto&) { Next(w); }},
        {CPhotoServerDNSPage_AccountNew::kTemplateId,
         [](auto& w, ui::PropertyPage& page) {
           using New = CPhotoServerDNSPage_AccountNew;
           page.SetDlgItemText(New::kNameEdit, "Jo");
           page.SetDlgItemText(New::kEmailEdit, "jo@example.org");
           page.SetDlgItemText(New::kPasswordEdit, "Secret9");
           page.SetDlgItemText(New::kConfirmEdit, "Secret9");
           Next(w);
         }},
        {CPhotoServerDNSPage_Server::kTemplateId,
         [](auto& w, ui::PropertyPage& page) {
           page.SetDlgItemText(CPhotoServerDNSPage_Server::kSiteEdit, "jo");
           Next(w);
         }},
        {CPhotoServerDNSPage_UseOwnDomain::kTemplateId,
         [](auto& w, ui::PropertyPage& page) {
           page.SetDlgItemText(CPhotoServerDNSPage_UseOwnDomain::kDomainEdit, "jo.example.org");
           Next(w);
         }},
        {Share::kTemplateId,
         [&](auto& w, auto&) {
           ++sharePageVisits;
           // Back is offered only after an own domain was chosen, and leads to the first page.
           if (w.GetWizardButtons() & ui::PSWIZB_BACK)
             w.PressButton(ui::PSBTN_BACK);
           else
             w.PressButton(ui::PSBTN_CANCEL);
         }},
    });
    EXPECT_FALSE(wizard.Run());
    StopDriving();
    EXPECT_EQ(pages, c.pages);
    EXPECT_EQ(wizard.AccountPagesShown(), !*c.name && !*c.userDns);
    // Cancel before the share page's Next stores nothing.
    EXPECT_EQ(Stored().dns.name, "");
  }
  EXPECT_EQ(FakeDnsService::Posts(),
            (std::vector<std::string>{
                "/getdomainlist.php?",
                "/registernew.php?kSiteName=jo&kDomainName=a.example&kPassword=Secret9"
                "&kEmail=jo%40example.org&kCompany=&kCountry=%E7%BE%8E%E5%9C%8B&kName=Jo"}));
}

}  // namespace
}  // namespace share_test
