#pragma once
// The share wizard: shares one folder or one category through the photo web server in one
// run. Its share page records the share and saves the settings before the server is started,
// so Cancel afterwards undoes nothing; a server that does not start ends on the error page, a
// server the service cannot reach from outside ends on the complete page with a warning. A
// server without a public name gets one first, on the account pages (dns_wizard.h).
#include <string>

#include "batch/wizard_pages.h"
#include "catalog/storage/records.h"
#include "share/dialogs/dns_wizard.h"
#include "share/server/settings/photo_server_settings.h"
#include "share/server/share_helper.h"
#include "ui/property_sheet.h"

class DataManager;

namespace foundation {
class CMyHyperLink;
}  // namespace foundation

namespace share {

class CPhotoServerSharesPropOnlyDlg;
class CShareWithPhotoServerWizard;

class CShareWithPhotoServerPage_Welcome : public batch::CWizardPage {
 public:
  static constexpr UINT kTemplateId = 261;
  static constexpr UINT kTitleId = 4030, kSkipCheck = 3988;
  explicit CShareWithPhotoServerPage_Welcome(bool showWelcome);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool showWelcome;

 private:
  void OnSkip();
};

class CShareWithPhotoServerPage_ShareProp : public batch::CWizardPage {
 public:
  static constexpr UINT kTemplateId = 269;
  static constexpr UINT kFormHost = 3995;
  CShareWithPhotoServerPage_ShareProp(CShareWithPhotoServerWizard& wizard, DataManager* hub,
                                      const PhotoServerSettings& settings, int shareType,
                                      const catalog::CDBShareDefinitionRec& share,
                                      const std::string& location);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  // Back to the first account page when the user chose a domain of their own there.
  LRESULT OnWizardBack() override;
  CPhotoServerSharesPropOnlyDlg* Form() const { return form_; }
  const catalog::CDBShareDefinitionRec& Share() const { return share_; }

 private:
  // Adds the share, or stores it over the folder's or category's existing one.
  bool RecordShare();

  CShareWithPhotoServerWizard& wizard_;
  DataManager* hub_;
  PhotoServerSettings settings_;
  int shareType_;
  catalog::CDBShareDefinitionRec share_;
  std::string location_;
  CShareHelper helper_;
  CPhotoServerSharesPropOnlyDlg* form_;
};

class CShareWithPhotoServerPage_Complete : public batch::CWizardPage {
 public:
  static constexpr UINT kTemplateId = 266;
  static constexpr UINT kLinkId = 4051, kTellFriendCheck = 4027;
  static constexpr UINT kWarningText = 4052, kWarningIcon = 10385;
  CShareWithPhotoServerPage_Complete(DataManager* hub, bool tellFriend);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  bool OnKillActive() override;
  bool OnWizardFinish() override;
  foundation::CMyHyperLink* Link() const { return link_; }
  bool tellFriend;
  bool testFailed = false;

 private:
  DataManager* hub_;
  foundation::CMyHyperLink* link_ = nullptr;
};

class CShareWithPhotoServerPage_Error : public batch::CWizardPage {
 public:
  static constexpr UINT kTemplateId = 273;
  CShareWithPhotoServerPage_Error();
  bool OnSetActive() override;
  bool shown = false;
};

class CShareWithPhotoServerWizard : public CPhotoServerWizardsBase {
 public:
  // `shareType` kFolderShareType or kCategoryShareType; `location` the folder's path or the
  // category's name.
  CShareWithPhotoServerWizard(DataManager* hub, PhotoServerSettings settings,
                              const std::string& caption, QWidget* parent, int shareType,
                              const catalog::CDBShareDefinitionRec& share,
                              const std::string& location);
  ~CShareWithPhotoServerWizard() override;
  // Adds the pages and shows the wizard; true when it ended with Finish. The account pages
  // come first when the server has no public name (neither a site name nor a domain of the
  // user's own).
  bool Run();
  UINT PageAfterServer() const override { return CShareWithPhotoServerPage_ShareProp::kTemplateId; }
  bool AccountPagesShown() const { return accountPagesShown_; }

  // The wizard's settings (its result) once the share page has stored them.
  PhotoServerSettings settings;
  // Whether the user asked for the link to be mailed.
  bool TellFriend() const;
  bool ErrorShown() const { return error_.shown; }
  // The share recorded by the share page (its id is 0 before).
  const catalog::CDBShareDefinitionRec& Share() const { return share_.Share(); }

  // What the share page stores at its Next: the account, the wizard's flags, "Run-State".
  // Only account pages the user was shown change the account.
  void StoreResults();
  CShareWithPhotoServerPage_Complete& CompletePage() { return complete_; }
  CShareWithPhotoServerPage_Error& ErrorPage() { return error_; }

 private:
  bool accountPagesShown_ = false;
  CShareWithPhotoServerPage_Welcome welcome_;
  CShareWithPhotoServerPage_ShareProp share_;
  CShareWithPhotoServerPage_Complete complete_;
  CShareWithPhotoServerPage_Error error_;
};

// Tests see the running share wizard (null when none runs).
CShareWithPhotoServerWizard* RunningShareWizard();

}  // namespace share
