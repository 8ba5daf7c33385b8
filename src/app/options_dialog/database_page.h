#pragma once
// The database page of the Options dialog: where the catalog lives (taken at the next
// start), the backup reminder, importing EXIF metadata, the date the catalog records for new
// files, and the button to the list of excluded folders.
#include <string>

#include "app/options_dialog/options_dlg_template.h"
#include "platform/wintypes.h"

namespace app {

class COptionsNewDatabaseDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kPageId = 127;
  static constexpr UINT kTitleId = 1053;
  static constexpr UINT kPathId = 3190;
  static constexpr UINT kBrowseId = 3191;
  static constexpr UINT kBackupId = 3460;
  static constexpr UINT kEveryLabelId = 10328;
  static constexpr UINT kIntervalId = 3433;
  static constexpr UINT kExcludedId = 3719;
  static constexpr UINT kImportExifId = 3728;
  static constexpr UINT kSetDateId = 3727;
  static constexpr UINT kExifDateId = 10081;
  static constexpr UINT kModifiedDateId = 10082;
  static constexpr UINT kGivenDateId = 10083;
  static constexpr UINT kPickerId = 10084;
  static constexpr DWORD kChangeBit = 0x100;
  static constexpr DWORD kExifSwitchedOnBit = 0x80000;

  explicit COptionsNewDatabaseDlg(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;
  DWORD GetChangeFlags(DWORD& mask) override;

  // The catalog folder the label shows.
  std::string GetPathText() const;

 private:
  void OnBrowse();
  void OnBackupClicked();
  void OnSetDateClicked();
  void OnExcludedFolders();
  void EnableControls();
  void SetPathText(const std::string& path);

  foundation::LockedShared<CGlobalOptions> global_;
  IBrowser* browser_;
  std::string loadedPath_;
  int setDate_ = 0, dateRadio_ = 0;
  SYSTEMTIME givenDate_{};
  bool exifSwitchedOn_ = false;
};

}  // namespace app
