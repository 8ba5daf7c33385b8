#pragma once
// The pages of the restore wizard: welcome, the choice of the unit to restore (one of the
// catalog's backups or a descriptor browsed to), the progress page that runs the restore as
// the engine's RestoreProgress, and the finish page with the link to the error log.
#include <string>

#include "maintenance/maintenance_wizard_page.h"
#include "maintenance/restore/restore_steps.h"
#include "maintenance/wizard_page_run.h"
#include "ui/property_sheet.h"

namespace batch {
class CResizePropertySheet;
}  // namespace batch

namespace maintenance {

class RestoreEngine;

// The sheet of the restore wizard while it runs (tests drive it); null when none runs.
batch::CResizePropertySheet* RunningRestoreSheet();

// Every page: its engine and the wizard's help topic.
class CRestorePage : public CMaintenanceWizardPage {
 public:
  CRestorePage(ui::DialogTemplate t, RestoreEngine& engine, UINT titleId, UINT subTitleId);

 protected:
  RestoreEngine& engine_;
};

class CRestoreWelcomePage : public CRestorePage {
 public:
  static constexpr UINT kTemplateId = 6186;
  static constexpr UINT kTitle = 6339, kBody = 6341, kPressNext = 6342;
  explicit CRestoreWelcomePage(RestoreEngine& engine);
  bool OnInitDialog() override;
  bool OnSetActive() override;
};

class CRestoreOptionPage : public CRestorePage {
 public:
  static constexpr UINT kTemplateId = 6187;
  static constexpr UINT kListRadio = 6366, kNameCombo = 6345, kDateCombo = 6360,
                        kBrowseRadio = 6365, kSearch = 6347;
  static constexpr UINT kNameLabel = 11025, kName = 6348, kDateLabel = 11026, kDate = 11027,
                        kLocationLabel = 11028, kLocation = 11029, kThumbnailsLabel = 11031,
                        kThumbnails = 6349, kFileTypesLabel = 11030, kFileTypes = 6350,
                        kScopeLabel = 6352, kScope = 6354;
  explicit CRestoreOptionPage(RestoreEngine& engine);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  bool Chosen() const { return chosen_; }

 private:
  void FillNameList();
  void FillDateList(std::int64_t setId);
  void ShowBackupDetails(bool nameAndDate);
  void HideDetails();
  void Choose();
  void OnListChoice();
  void OnBrowseChoice();
  void OnNameChange();
  void OnDateChange();
  void OnSearch();
  LRESULT OnHelpInfo(WPARAM, LPARAM info);
  bool chosen_ = false;
  std::string browsedPath_;
};

class CRestoreProgressPage : public CRestorePage, public RestoreProgress {
 public:
  static constexpr UINT kTemplateId = 6188;
  static constexpr UINT kBar = 6351;
  static constexpr UINT kRowLabels[4] = {6368, 6369, 6370, 6371};
  static constexpr UINT WM_RUN_RESTORE = ui::WM_USER + 1;
  explicit CRestoreProgressPage(RestoreEngine& engine);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnSetActive() override;
  bool OnQueryCancel() override;
  bool IsRunning() const { return run_.IsRunning(); }

  // ---- RestoreProgress
  void SetRange(int lower, int upper) override;
  bool SetPos(int position) override;
  void DisableSheetCancel() override;
  void SetStepIcon(int control, int icon) override;

 private:
  void SetUpProgressRows();
  LRESULT OnRunRestore(WPARAM, LPARAM);
  WizardPageRun run_{*this};
};

class CRestoreFinishPage : public CRestorePage {
 public:
  static constexpr UINT kTemplateId = 6189;
  static constexpr UINT kMessage = 11034, kLogLink = 11012;
  explicit CRestoreFinishPage(RestoreEngine& engine);
  ~CRestoreFinishPage() override;
  const ui::MessageMap& GetMessageMap() const override;
  bool OnSetActive() override;

 private:
  void OnOpenLog();
};

}  // namespace maintenance
