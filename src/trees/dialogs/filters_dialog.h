#pragma once
// CFiltersDlg: which kinds of entries the file list shows (template 123 "篩選"). It reads the
// six "Show..." values of the window's file-list options, writes back only those the user
// changed and answers IDOK only when something changed, so the caller re-reads the list only
// then.
#include "ui/dialog.h"

namespace app {
class COptions;
}  // namespace app

class CFiltersDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 123;
  static constexpr UINT kShowAllId = 3120;
  static constexpr UINT kApplyFiltersId = 3121;
  static constexpr UINT kImagesId = 3095;
  static constexpr UINT kMediaId = 3122;
  static constexpr UINT kFoldersId = 3123;
  static constexpr UINT kArchivesId = 3124;
  static constexpr UINT kHiddenId = 3125;

  CFiltersDlg(app::COptions* options, QWidget* parent);

  bool OnInitDialog() override;
  void OnOK() override;
  const ui::MessageMap& GetMessageMap() const override;

 private:
  // The values as read, in the order of kBoxes.
  struct Shown {
    bool all = true, images = true, media = true, folders = true, archives = true, hidden = true;
  };
  void OnModeClicked();
  void EnableKindBoxes();
  LRESULT OnHelp(WPARAM, LPARAM info);

  app::COptions* options_;
  Shown loaded_;
};

// Fills the trees subsystem's slot of browser dialogs (frames/browser_dialogs.h) at start-up.
void RegisterBrowserDialogs();
