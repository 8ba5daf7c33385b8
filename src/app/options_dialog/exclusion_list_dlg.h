#pragma once
// COptionsExclusionListDlg: the folders the catalog leaves out, with buttons to add one,
// take one back and return to the default list. Unlike the other pages it edits no option
// value: every button acts on the catalog at once through the window's IBrowser, so closing
// only tells the opener whether the list changed (it then repaints its folder views).
#include <string>
#include <vector>

#include "app/options_dialog/options_dlg_template.h"
#include "model/data_manager.h"

class IBrowser;
namespace ui {
class ListBox;
}

namespace app {

class COptionsExclusionListDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kPageId = 175;
  static constexpr UINT kTitleId = 1065;
  static constexpr DWORD kChangeBit = 0x20000;
  static constexpr UINT kListId = 3575;
  static constexpr UINT kAddId = 3663;
  static constexpr UINT kRemoveId = 3671;
  static constexpr UINT kResetId = 3672;

  COptionsExclusionListDlg(QWidget* parent, COptions* options, IBrowser* browser);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void Load() override {}
  // Decides only whether the list changed since it was first shown.
  void Save() override;
  void SetDefaults() override {}

  // The paths shown now, in list order.
  std::vector<std::string> GetListedPaths() const;

  // Close: decides whether the list changed and ends the dialog.
  void OnOK() override;
  void OnCancel() override;

 private:
  void FillFromCatalog();
  bool ExcludeItem(const DirEntryRefCountPtr& item);
  void OnAdd();
  void OnRemove();
  void OnReset();
  void SelectFirstOrDisable();
  ui::ListBox* List() const;
  DataManager* Hub() const;

  IBrowser* browser_;
  std::vector<std::string> shownAtFirst_;
  bool filled_ = false;
};

// A folder path as the list shows it: without its trailing separator (the root stays "/").
std::string WithoutTrailingSeparator(std::string path);

}  // namespace app
