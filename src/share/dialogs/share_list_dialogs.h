#pragma once
// The dialogs where the user sees and edits shares: the list of every share with its
// buttons (a child dialog that the shares dialog and the share wizard embed), the properties
// of one share, and the reduced form of the share wizard. The list writes every change to the
// catalog at once and reloads from it, so it keeps nothing unsaved between actions; only its
// settings copy (home page, site title) waits for its owner.
//
// Passwords are never shown: the catalog keeps only their hash. The password fields start
// empty and a share keeps its password unless the user types a new one.
#include <memory>
#include <string>
#include <vector>

#include "share/server/settings/photo_server_settings.h"
#include "share/server/share_helper.h"
#include "ui/dialog.h"

class DataManager;
class IBrowser;

namespace ui {
class ImageList;
class ListCtrl;
}  // namespace ui

namespace share {

// One share's properties (name, page title, new password twice, the two options).
class CPhotoServerSharesChildPropertiesDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 256;
  static constexpr UINT kLocationEdit = 3935, kNameEdit = 3936, kTitleEdit = 3937;
  static constexpr UINT kPasswordEdit = 3938, kConfirmEdit = 3939;
  static constexpr UINT kRecursiveCheck = 3940, kFullResolutionCheck = 3942;
  static constexpr int kPasswordChars = 15;

  explicit CPhotoServerSharesChildPropertiesDlg(QWidget* parent);
  void DoDataExchange(ui::DataExchange& dx) override;
  // Stays open with a message while the two passwords differ.
  void OnOK() override;

  std::string location, name, htmlTitle, newPassword, confirmPassword;
  bool recursive = false, fullResolutionDownload = false;
};

// The share wizard's form: name, title and the two options. Its set-password button opens the
// password dialog; the password waits in memory until the wizard hands it to the catalog,
// which keeps only its hash.
class CPhotoServerSharesPropOnlyDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 270;
  static constexpr UINT kNameEdit = 3936, kTitleEdit = 3937;
  static constexpr UINT kRecursiveCheck = 3940, kFullResolutionCheck = 3942;
  static constexpr UINT kSetPasswordButton = 4036;

  CPhotoServerSharesPropOnlyDlg(DataManager* hub, QWidget* parent, const std::string& location);
  const ui::MessageMap& GetMessageMap() const override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnSetPassword();

  std::string name, htmlTitle, password;
  bool recursive = true, fullResolutionDownload = true;

 private:
  DataManager* hub_;
};

// Copies the properties dialog's fields from and back to a share.
void LoadShareProperties(const ShareListEntry& entry, CPhotoServerSharesChildPropertiesDlg& dlg);
void StoreShareProperties(const CPhotoServerSharesChildPropertiesDlg& dlg,
                          catalog::CDBShareDefinitionRec& share);

// The list of all shares, with add folder, add category, remove, properties and go to the site.
class CPhotoServerSharesChildDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 255;
  static constexpr UINT kListId = 3995, kTitleEdit = 3993;
  static constexpr UINT kAddFolderButton = 4012, kAddCategoryButton = 1093, kRemoveButton = 4011;
  static constexpr UINT kPropertiesButton = 3992, kGoToSiteButton = 4013;
  static constexpr UINT kLockIconId = 367;
  static constexpr UINT kAlreadySharedFolder = 10384, kAlreadySharedCategory = 10383;
  static constexpr UINT kExcludedFolder = 10379, kNotOnDisk = 10378;

  CPhotoServerSharesChildDlg(DataManager* hub, const PhotoServerSettings& settings,
                             QWidget* parent);
  ~CPhotoServerSharesChildDlg() override;
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;

  // Runs the properties dialog for `entry`; true on OK (the entry then holds the edit).
  bool EditShareEntry(ShareListEntry& entry, const std::string& location);
  // Writes the entries to the catalog, unshares the removed ones and reloads.
  void ApplyChanges();

  const std::vector<ShareListEntry>& Entries() const { return entries_; }
  // The settings copy the owner reads back (home page reset, site title).
  const PhotoServerSettings& Settings() const { return settings_; }
  std::string webTitle;

 private:
  ui::ListCtrl* List() const;
  void LoadShares();
  void ShowEntries();
  void UpdateButtons();
  int SelectedRow() const;
  IBrowser* Browser() const;
  void OnAddFolder();
  void OnAddCategory();
  void OnRemove();
  void OnProperties();
  void OnGoToSite();
  void OnItemChanged();
  void OnDoubleClick();

  DataManager* hub_;
  CShareHelper helper_;
  PhotoServerSettings settings_;
  std::vector<ShareListEntry> entries_;
  std::vector<ShareListEntry> removed_;
  std::unique_ptr<ui::ImageList> images_;
  int lockImage_ = -1;
};

// The shares dialog: the share list and the site's title, modal, closed with "關閉" (OK),
// with help.
class COptionsPhotoServerSharesDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 263;
  static constexpr UINT kChildHost = 3994;
  static constexpr DWORD kHelpContext = 16100;
  COptionsPhotoServerSharesDlg(DataManager* hub, const PhotoServerSettings& settings,
                               QWidget* parent);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnHelpButton();
  void OnOK() override;
  CPhotoServerSharesChildDlg& Child() { return *child_; }
  // On OK: the list's settings copy with the title field as the site's name.
  PhotoServerSettings settings;

 private:
  CPhotoServerSharesChildDlg* child_;
};

}  // namespace share
