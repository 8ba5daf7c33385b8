#pragma once
// The dynamic-DNS account's options: its site name, domain, e-mail address and password,
// changed at the service (modifysite) when OK is pressed, or replaced by another account
// through the account wizard. The password stays in memory and in the secret store; the
// registry keeps only its reference.
#include <string>
#include <vector>

#include "share/server/settings/photo_server_settings.h"
#include "ui/dialog.h"

namespace share {

class COptionsPhotoServerDNS : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 268;
  static constexpr UINT kSiteEdit = 4009, kDomainList = 4032, kDomainEdit = 4011;
  static constexpr UINT kEmailEdit = 4010, kSetPasswordButton = 3922;
  static constexpr UINT kChangeAccountButton = 10087;

  COptionsPhotoServerDNS(const PhotoServerDnsAccount& account, QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  // Sends the changes to the service; stays open with its message when they are refused.
  void OnOK() override;
  void OnSetPassword();
  void OnChangeAccount();

  // In: the stored account. Out after IDOK: the account to store.
  PhotoServerDnsAccount dns;
  // The service's domains; the caller fills them before DoModal.
  std::vector<std::string> domains;
  // What the fields hold (after data exchange).
  std::string site, email, newPassword;

 private:
  std::string ChosenDomain() const;
  std::string storedPassword_;
};

// The account's settings over `settings` (loaded when null; the result copied back): the
// options dialog when the account has a site name and a domain (after the service's domains
// were fetched; false without a dialog when they cannot be), else the account wizard. On OK
// or Finish the account is stored and the settings applied and saved: the save's answer.
bool ShowDnsSettings(PhotoServerSettings* settings, QWidget* parent);

}  // namespace share
