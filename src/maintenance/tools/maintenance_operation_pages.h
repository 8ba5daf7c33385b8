#pragma once
// The own pages of the maintenance wizard's export, import and optimise operations.
#include <string>

#include "maintenance/tools/maintenance_wizard.h"

namespace maintenance {

// What to export: the whole catalog or the selection as a compressed copy, or parts of the
// catalog as an exchange text file.
class CExportOptionsPage : public CMaintenancePage {
 public:
  static constexpr UINT kTemplateId = 6006;
  static constexpr UINT kWholeRadio = 6213, kSelectedRadio = 6105, kTextRadio = 6202;
  static constexpr UINT kItemsCheck = 6179, kKeywordsCheck = 6177, kCategoriesCheck = 6178;
  explicit CExportOptionsPage(MaintenanceWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;

 private:
  bool HasSelection() { return Data().hasSelection && !Data().selection.empty(); }
  void UpdateNext();
  void OnWhole();
  void OnSelected();
  void OnText();
  void OnItems();
  void OnKeywords();
  void OnCategories();
};

// Where to export: the folder, and for a text export the file's name.
class CExportLocationPage : public CMaintenancePage {
 public:
  static constexpr UINT kTemplateId = 6185;
  static constexpr UINT kFolderEdit = 6219, kBrowse = 6226, kNameEdit = 6229;
  explicit CExportLocationPage(MaintenanceWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

 private:
  void UpdateNext();
  void OnBrowse();
  // Shows why CheckTargetPath refused `path`; false then.
  bool CheckTarget(const std::string& path);
};

// What to import: a compressed copy (a folder) or an exchange text file.
class CImportOptionsPage : public CMaintenancePage {
 public:
  static constexpr UINT kTemplateId = 6007;
  static constexpr UINT kCopyRadio = 6213, kTextRadio = 6202, kSource = 6178, kBrowse = 6226,
                        kOptimizeCheck = 6110;
  explicit CImportOptionsPage(MaintenanceWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

 private:
  // Next while the shown source fits the chosen format.
  void UpdateNext();
  void OnCopy();
  void OnText();
  void OnBrowse();
};

// What to optimise: the tables and fields, the orphan records.
class COptimizeOptionsPage : public CMaintenancePage {
 public:
  static constexpr UINT kTemplateId = 6008;
  static constexpr UINT kOptimizeCheck = 6234, kOrphansCheck = 6256;
  explicit COptimizeOptionsPage(MaintenanceWizard& wizard);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;

 private:
  void UpdateNext();
  void OnOptimize();
  void OnOrphans();
};

// The export's default folder: "ExportPath" under the maintenance key, else "Export" beside
// the catalog folder.
std::string DefaultExportPath(const std::string& catalogFolder, const std::string& maintenanceKey);

}  // namespace maintenance
