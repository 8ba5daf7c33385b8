#pragma once
// The file management page of the Options dialog: the confirmations before removing, the
// recycle bin, renaming in place, what a copy or move does with a file of the same name, and
// the character that joins a name and its number when a collision renames a file.
#include <string>

#include "app/options_dialog/options_dlg_template.h"

namespace app {

class COptionsNewFileMgmtDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kPageId = 125;
  static constexpr UINT kTitleId = 1026;
  static constexpr UINT kConfirmFolderId = 3215;
  static constexpr UINT kConfirmFileId = 3216;
  static constexpr UINT kConfirmReadOnlyId = 3217;
  static constexpr UINT kClickToRenameId = 3218;
  static constexpr UINT kRecycleBinId = 3220;
  static constexpr UINT kAskId = 3221;
  static constexpr UINT kRenameId = 3223;
  static constexpr UINT kReplaceId = 3225;
  static constexpr UINT kSkipId = 3226;
  static constexpr UINT kSeparatorId = 3227;
  static constexpr UINT kInvalidSeparatorText = 1025;
  static constexpr DWORD kChangeBit = 0x400;

  explicit COptionsNewFileMgmtDlg(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void Load() override;
  void Save() override;
  // A separator that would break the renamed file's name is refused and the page kept.
  bool Validate() override;

  // True when `text` is one character a collision rename may put in a file name.
  static bool IsValidSeparatorText(const std::string& text);

 private:
  void OnSeparatorChange();
  void ShowInvalidSeparator();

  int loadedSeparator_ = '_';
};

}  // namespace app
