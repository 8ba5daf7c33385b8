#pragma once
// The conversion of an older catalog into the open one (operation 4 of the maintenance
// wizard): the search for the older catalogs, the source and options pages, the summary and
// the warning before the work starts. The worker is in convert_catalog_worker.h.
//
// Older catalogs were made under another system: on Linux they are found below the user's
// Wine prefix ($WINEPREFIX, else ~/.wine), in the application-data folders its users have,
// or in the places the older versions' registry values name.
#include <string>
#include <vector>

#include "maintenance/tools/maintenance_wizard.h"
#include "ui/dialog.h"

namespace maintenance {

enum OldCatalogKind : int {
  kOldCatalogNone = 0,
  kOldCatalogStore = 1,     // versions 3.1 and 4.x: an "ImageDB.ddf" store
  kOldCatalogExtended = 2,  // version 5.x: the store with an "ExtendedDB" folder beside it
  kOldCatalogFolder = 3,    // version 6.x: a catalog folder holding "Config.dbf"
};

// The application-data folders of the Wine prefix's users, where the older versions kept
// their catalogs; those that exist.
std::vector<std::string> WineAppDataFolders();

// Fills the three kinds' paths; true when any older catalog was found.
bool FindOldCatalog(MaintenanceWizardData& data);

// Kind 3: the path names a folder holding "Config.dbf"; the others: the path exists and its
// extension, compared without case, is "DDF".
bool IsValidOldCatalogPath(const std::string& path, int kind);

inline constexpr UINT kOldCatalogFoundDialog = 6168, kConversionWarningDialog = 6176;

// The two small questions of the conversion: dialog 6168 (an older catalog was found: copy it
// into the current catalog? Yes or No) and dialog 6176 (the warning before the conversion:
// OK or Cancel). Either button ends the dialog with its id.
class CConfirmDialog : public ui::Dialog {
 public:
  static constexpr UINT kText = 6001;
  CConfirmDialog(QWidget* parent, UINT dialogId);
  void OnOK() override { EndDialog(ui::IDOK); }
  void OnCancel() override { EndDialog(ui::IDCANCEL); }
};

// Shows dialog 6168 or 6176 modally over the owner: true when the user chose OK (Yes).
bool ConfirmDialog(QWidget* owner, UINT dialogId);

// The source page: which generation made the catalog, and where it is.
class CConvertSourcePage : public CMaintenancePage {
 public:
  static constexpr UINT kTemplateId = 6009;
  static constexpr UINT kStoreRadio = 6278, kExtendedRadio = 6272, kFolderRadio = 6283,
                        kPathEdit = 6223, kBrowse = 6078;
  explicit CConvertSourcePage(MaintenanceWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

 private:
  // Shows the kind's radio checked and its path, with the edit and the browse button.
  void ShowSourcePath(int kind);
  void OnKind(int kind);
  void OnStore() { OnKind(kOldCatalogStore); }
  void OnExtended() { OnKind(kOldCatalogExtended); }
  void OnFolder() { OnKind(kOldCatalogFolder); }
  void OnBrowse();
};

// The options page: rebuild the thumbnails and EXIF data, optimise afterwards.
class CConvertOptionsPage : public CMaintenancePage {
 public:
  static constexpr UINT kTemplateId = 6302;
  static constexpr UINT kRebuildCheck = 6357, kOptimizeCheck = 6249;
  explicit CConvertOptionsPage(MaintenanceWizard& wizard);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
};

WizardOperation MakeConvertOperation(MaintenanceWizard& wizard);

// Puts the conversion's pages and worker into the wizard's slot; at start-up.
void RegisterConversionWizard();

}  // namespace maintenance
