#pragma once
// The account pages that give the photo web server a public name: a site name under one of
// the dynamic-DNS service's domains (a new account registered there, or an existing one
// signed in to) or a domain of the user's own. They belong to the sheet both the account
// wizard and the share wizard run on; the share wizard continues from them into sharing.
//
// A password typed here lives only in the pages' copies of the account (SetPassword); the
// settings' save puts it into the secret store and the registry keeps the reference.
#include <string>
#include <vector>

#include "batch/wizard_pages.h"
#include "batch/wizard_sheet.h"
#include "share/server/settings/photo_server_settings.h"
#include "ui/property_sheet.h"

namespace share {

class CPhotoServerWizardsBase;

// Every account page: the sheet it runs on, its header from two string ids (none: the page
// shows the watermark), and Back and Next when it shows.
class CPhotoServerDNSPage : public batch::CWizardPage {
 public:
  CPhotoServerDNSPage(ui::DialogTemplate t, CPhotoServerWizardsBase& wizard, UINT titleId,
                      UINT subTitleId);
  bool OnSetActive() override;

 protected:
  CPhotoServerWizardsBase& wizard_;
};

// Whether the user wants a site name of the service (yes) or not (the own-domain page).
class CPhotoServerDNSPage_1 : public CPhotoServerDNSPage {
 public:
  static constexpr UINT kTemplateId = 275;
  static constexpr UINT kYesRadio = 4055, kNoRadio = 4056;
  explicit CPhotoServerDNSPage_1(CPhotoServerWizardsBase& wizard);
  void DoDataExchange(ui::DataExchange& dx) override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  bool WantsSiteName() const { return choice_ == 0; }

 private:
  int choice_ = 0;  // 0 yes, 1 no
};

// A new account or an existing one; Next fetches the service's domains for the page it leads
// to, or shows the error page when there are none.
class CPhotoServerDNSPage_2 : public CPhotoServerDNSPage {
 public:
  static constexpr UINT kTemplateId = 276;
  static constexpr UINT kNewUserRadio = 4047, kExistingUserRadio = 4046;
  explicit CPhotoServerDNSPage_2(CPhotoServerWizardsBase& wizard);
  void DoDataExchange(ui::DataExchange& dx) override;
  LRESULT OnWizardNext() override;
  bool NewUser() const { return choice_ == 0; }

 private:
  int choice_ = 0;  // 0 new user, 1 existing user
};

// Who the new account is for; Next checks the fields and goes on to the site name.
class CPhotoServerDNSPage_AccountNew : public CPhotoServerDNSPage {
 public:
  static constexpr UINT kTemplateId = 272;
  static constexpr UINT kNameEdit = 4062, kCompanyEdit = 4063, kEmailEdit = 4064;
  static constexpr UINT kCountryList = 10099, kPasswordEdit = 4066, kConfirmEdit = 4067;
  static constexpr UINT kFirstCountryString = 10118, kLastCountryString = 10327;
  static constexpr UINT kDefaultCountryString = 10314;
  CPhotoServerDNSPage_AccountNew(CPhotoServerWizardsBase& wizard,
                                 const PhotoServerDnsAccount& account);
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  LRESULT OnWizardNext() override;

  PhotoServerDnsAccount account;
  std::string name, company, email, country, password, confirmation;

 private:
};

// Signs in to an existing account (updatedns), or has its password mailed (sendpass).
class CPhotoServerDNSPage_AccountOld : public CPhotoServerDNSPage {
 public:
  static constexpr UINT kTemplateId = 280;
  static constexpr UINT kSiteEdit = 4049, kDomainList = 4048, kDomainEdit = 4051;
  static constexpr UINT kPasswordEdit = 4052, kMailPasswordButton = 4042;
  CPhotoServerDNSPage_AccountOld(CPhotoServerWizardsBase& wizard,
                                 const PhotoServerDnsAccount& account);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  void OnMailPassword();
  // What the account options dialog starts the page with.
  void Preset(const std::string& domain, const std::string& password, const std::string& site);

  PhotoServerDnsAccount account;
  std::vector<std::string> domains;
  std::string site, password;

 private:
  // After data exchange: the domain the controls name.
  std::string ChosenDomain() const;
};

// The new account's site name and domain; Next registers the account (registernew).
class CPhotoServerDNSPage_Server : public CPhotoServerDNSPage {
 public:
  static constexpr UINT kTemplateId = 277;
  static constexpr UINT kSiteEdit = 4057, kDomainList = 4054, kDomainEdit = 4058;
  CPhotoServerDNSPage_Server(CPhotoServerWizardsBase& wizard, const PhotoServerDnsAccount& account);
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  PhotoServerDnsAccount account;
  std::vector<std::string> domains;
  std::string site;
  // Taken over from the new-account page each time this page becomes active.
  std::string password, email, company, country, name;

 private:
};

class CPhotoServerDNSPage_Finished : public batch::CWizardPage {
 public:
  static constexpr UINT kTemplateId = 279;
  CPhotoServerDNSPage_Finished();
  bool OnSetActive() override;
};

// The domain list could not be fetched: the user is told to check the network and may go on.
class CPhotoServerDNSPage_Error : public CPhotoServerDNSPage {
 public:
  static constexpr UINT kTemplateId = 10001;
  explicit CPhotoServerDNSPage_Error(CPhotoServerWizardsBase& wizard);
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

 private:
};

class CPhotoServerDNSPage_UseOwnDomain : public CPhotoServerDNSPage {
 public:
  static constexpr UINT kTemplateId = 10005;
  static constexpr UINT kDomainEdit = 3534;
  CPhotoServerDNSPage_UseOwnDomain(CPhotoServerWizardsBase& wizard, const std::string& userDns);
  void DoDataExchange(ui::DataExchange& dx) override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;

  std::string domain;

 private:
};

// The sheet the photo server's wizards run on (header 520, watermark 519), with the eight
// account pages. A wizard on it adds the pages it shows and names the page that follows the
// account pages.
class CPhotoServerWizardsBase : public batch::CWizardSheet {
 public:
  static constexpr UINT kHeaderBitmap = 520, kWatermarkBitmap = 519;
  CPhotoServerWizardsBase(const std::string& caption, QWidget* parent,
                          const PhotoServerDnsAccount& account);
  ~CPhotoServerWizardsBase() override;

  // The first account page's answer (yes: a name of the service); yes while it is not shown.
  bool UsesServiceName() const { return page1_.WantsSiteName(); }
  bool NewUser() const { return page2_.NewUser(); }
  // Where Next goes after a name was registered, signed in to or typed.
  virtual UINT PageAfterServer() const = 0;
  // `dns` as the account pages leave it: the new or signed-in account without a domain of the
  // user's own, or only that domain (the service host stays).
  void ApplyAccountPages(PhotoServerDnsAccount& dns) const;

  CPhotoServerDNSPage_1& Page1() { return page1_; }
  CPhotoServerDNSPage_2& Page2() { return page2_; }
  CPhotoServerDNSPage_AccountNew& AccountNewPage() { return accountNew_; }
  CPhotoServerDNSPage_AccountOld& AccountOldPage() { return accountOld_; }
  CPhotoServerDNSPage_Server& ServerPage() { return server_; }
  CPhotoServerDNSPage_Finished& FinishedPage() { return finished_; }
  CPhotoServerDNSPage_Error& AccountErrorPage() { return accountError_; }
  CPhotoServerDNSPage_UseOwnDomain& UseOwnDomainPage() { return useOwnDomain_; }

 private:
  CPhotoServerDNSPage_1 page1_;
  CPhotoServerDNSPage_2 page2_;
  CPhotoServerDNSPage_AccountNew accountNew_;
  CPhotoServerDNSPage_AccountOld accountOld_;
  CPhotoServerDNSPage_Server server_;
  CPhotoServerDNSPage_Finished finished_;
  CPhotoServerDNSPage_Error accountError_;
  CPhotoServerDNSPage_UseOwnDomain useOwnDomain_;
};

// The account wizard on its own: its result is the account after Finish.
class CPhotoServerDNSWizard : public CPhotoServerWizardsBase {
 public:
  static constexpr UINT kCaptionString = 10068;
  CPhotoServerDNSWizard(const PhotoServerDnsAccount& account, QWidget* parent);
  UINT PageAfterServer() const override { return CPhotoServerDNSPage_Finished::kTemplateId; }
  // ID_WIZFINISH after Finish, when `account` holds the result; else IDCANCEL.
  int DoModal();

  PhotoServerDnsAccount account;
};

}  // namespace share
