#pragma once
// The browser pane page of the Options dialog: where a new browser starts, the notification
// area icon and start at logon, the colour scheme of the panes, the path history and the
// title bar.
#include "app/options_dialog/options_dlg_template.h"
#include "foundation/util/item_id_list.h"

namespace app {

class COptionsNewBrowserDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kLastFolderId = 3201;
  static constexpr UINT kGivenFolderId = 3202;
  static constexpr UINT kFolderLabelId = 3203;
  static constexpr UINT kBrowseId = 3204;
  static constexpr UINT kTrayIconId = 3205;
  static constexpr UINT kRunInTrayId = 3206;
  static constexpr UINT kRunAtLogonId = 3208;
  static constexpr UINT kSchemeId = 3311;
  static constexpr UINT kClearHistoryId = 3211;
  static constexpr UINT kFullPathId = 3266;
  static constexpr DWORD kChangeBits = 0x40;

  explicit COptionsNewBrowserDlg(const OptionsPageContext& context);
  ~COptionsNewBrowserDlg() override;

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void Load() override;
  void Save() override;
  void SetDefaults() override;

  foundation::LPCITEMIDLIST GetCurrentFolder() const { return current_; }

 private:
  void OnBrowse();
  void OnTrayIcon();
  void ShowFolder();
  void EnableTrayBoxes();
  void SetFolder(foundation::LPITEMIDLIST list);

  // The stored start rule counts as a switch: any number but 0 is the last folder.
  int startInLastDir_ = 0, loadedStartInLastDir_ = 0;
  foundation::LPITEMIDLIST current_ = nullptr;  // owned
  foundation::LPITEMIDLIST loaded_ = nullptr;   // owned
};

}  // namespace app
