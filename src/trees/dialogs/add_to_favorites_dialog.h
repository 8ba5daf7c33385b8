#pragma once
// CAddToFavoritesDlg: names a new shortcut in the favourites folder for a folder or file. It
// shows the target's path and icon and proposes the target's title; the name the user gives
// comes back ending in ".lnk" (the folder tree makes the shortcut).
#include <string>

#include "model/dir_entry.h"
#include "ui/dialog.h"

class IBrowser;

class CAddToFavoritesDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 233;
  static constexpr UINT kIconId = 3804;
  static constexpr UINT kTargetId = 3803;
  static constexpr UINT kNameId = 3805;
  // "檔案名稱不可包含下列任何字元: ..."
  static constexpr UINT kForbiddenNameText = 1119;

  CAddToFavoritesDlg(IBrowser* host, QWidget* owner, DirEntryRefCountPtr item);

  // After IDOK: the name the user gave, with ".lnk" appended unless it ends so already.
  const std::string& GetShortcutName() const { return shortcutName_; }
  // The path the shortcut points at.
  const std::string& GetTarget() const { return target_; }
  IBrowser* GetHost() const { return host_; }

  // The proposed name of a target: its title without \ / : * ? " < > |.
  static std::string ProposedName(const std::string& target, bool isFolder);
  // The shortcut's file name for a name the user gave.
  static std::string ShortcutFileName(const std::string& name);

  bool OnInitDialog() override;
  void OnOK() override;

 protected:
  const ui::MessageMap& GetMessageMap() const override;

 private:
  void OnNameChanged();

  IBrowser* host_;  // kept for the caller; the dialog does not use it
  DirEntryRefCountPtr item_;
  std::string target_;
  std::string shortcutName_;
};
