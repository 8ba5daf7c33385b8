/*
 * Wizard pages that hold no backup state in common except the engine each is given by reference,
 * so what one page settles reaches the next page and the run only if all are built on the same
 * engine. Control flows through the page overrides for activation, Back and Next, while the
 * summary, write and progress pages also declare window messages and handlers of their own. The
 * progress page faces both ways: to the sheet it is a page, to the engine it is the BackupProgress
 * that RunBackup calls back while it works.
 */
#pragma once
// The pages of the backup wizard: welcome, update, type, location, summary, write options,
// progress and finish. Each page shows and reads its controls and calls its engine for the
// rest; the progress page runs the backup once and reports it as a BackupProgress.
#include <string>

#include "maintenance/backup/backup_progress.h"
#include "maintenance/maintenance_wizard_page.h"
#include "maintenance/wizard_page_run.h"
#include "ui/property_sheet.h"

namespace batch {
class CResizePropertySheet;
}  // namespace batch

namespace maintenance {

class BackupEngine;

// The sheet of the backup wizard while it runs (tests drive it); null when none runs.
batch::CResizePropertySheet* RunningBackupSheet();

// Every page: its engine, the wizard's help topic and the pop-up help of its controls.
class CBackupPage : public CMaintenanceWizardPage {
 public:
  static constexpr UINT kHelpTopic = 4300;
  CBackupPage(ui::DialogTemplate t, BackupEngine& engine, UINT titleId, UINT subTitleId,
              const DWORD* controlTopics);

 protected:
  // Held by reference and not owned, so the engine must outlive every page.
  BackupEngine& engine_;
};

class CBackupWelcomePage : public CBackupPage {
 public:
  static constexpr UINT kTemplateId = 6015;
  static constexpr UINT kTitle = 6113, kBody = 6114, kNewRadio = 6362, kUpdateRadio = 6363;
  explicit CBackupWelcomePage(BackupEngine& engine);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
};

class CBackupUpdatePage : public CBackupPage {
 public:
  static constexpr UINT kTemplateId = 6303;
  // Control ids are unique only within a page's template: 6156 and 6158 here are also kTarget and
  // kSize on the summary page. Look a control up on its own page only.
  static constexpr UINT kSetCombo = 6156, kDate = 11032, kLocation = 6158, kThumbnails = 6123,
                        kFileTypes = 6124, kScopeLabel = 6374, kScope = 6125;
  explicit CBackupUpdatePage(BackupEngine& engine);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

 private:
  void ShowSelectedSet();
};

class CBackupTypePage : public CBackupPage {
 public:
  static constexpr UINT kTemplateId = 6177;
  static constexpr UINT kNoThumbnails = 6159, kOfflineThumbnails = 6160, kAllThumbnails = 6161;
  static constexpr UINT kFilesCheck = 6119, kImages = 6337, kMedia = 6338, kArchives = 6340;
  static constexpr UINT kSourceGroup = 6167, kLocalDisks = 6168, kNetworkDisks = 6372,
                        kOneFolder = 6169, kFolderEdit = 6170, kBrowse = 6171;
  explicit CBackupTypePage(BackupEngine& engine);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;

 private:
  void ApplyEnabling();
  void OnBrowse();
};

class CBackupLocationPage : public CBackupPage {
 public:
  static constexpr UINT kTemplateId = 6179;
  static constexpr UINT kPrompt = 6373, kList = 11007, kBrowse = 6143, kNameLabel = 6176,
                        kNameEdit = 6175;
  explicit CBackupLocationPage(BackupEngine& engine);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;

 private:
  void OnBrowse();
};

class CBackupSummaryPage : public CBackupPage {
 public:
  static constexpr UINT kTemplateId = 6182;
  static constexpr UINT kName = 6154, kDate = 6155, kTarget = 6156, kSize = 6158,
                        kThumbnails = 11004, kFileTypes = 11005, kScopeLabel = 11033, kScope = 6081;
  // The wizard's private messages take separate offsets from WM_USER: 101 to prepare the writer,
  // 102 to run the backup, 103 here. Give a new one its own offset.
  static constexpr UINT WM_SHOW_SIZE = ui::WM_USER + 103;
  explicit CBackupSummaryPage(BackupEngine& engine);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnSetActive() override;
  LRESULT OnWizardBack() override;
  LRESULT OnWizardNext() override;

 private:
  LRESULT OnShowSize(WPARAM, LPARAM);
};

// Shown only for a disc target: prepares the writer and its first disc, then offers the
// disc's write speeds and whether to close the disc.
class CBackupWritePage : public CBackupPage {
 public:
  static constexpr UINT kTemplateId = 6181;
  static constexpr UINT kSpeedCombo = 6152, kFinalizeCheck = 6153, kDvdNote = 11507;
  static constexpr UINT WM_PREPARE_WRITER = ui::WM_USER + 101;
  explicit CBackupWritePage(BackupEngine& engine);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;

 protected:
  UINT HelpTopic() const override { return 0; }

 private:
  LRESULT OnPrepareWriter(WPARAM, LPARAM);
  bool posted_ = false, prepared_ = false;
};

// The engine keeps a pointer to this object from the start of RunBackup until just before it
// returns, so the page must stay alive throughout. SetPos lets window events through, so other
// handlers of the page can be entered in the middle of a run.
class CBackupProgressPage : public CBackupPage, public BackupProgress {
 public:
  static constexpr UINT kTemplateId = 6183;
  static constexpr UINT kCopyIcon = 6325, kCopyLabel = 6322, kCompressIcon = 6326,
                        kCompressLabel = 6324, kBurnIcon = 6327, kBurnLabel = 11008,
                        kActivity = 6332, kBar = 6335;
  static constexpr UINT kIconPending = 6055, kIconCurrent = 6056, kIconDone = 6057,
                        kIconFailed = 6058;
  static constexpr UINT WM_RUN_BACKUP = ui::WM_USER + 102;
  explicit CBackupProgressPage(BackupEngine& engine);
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  // A cancel stops nothing by itself: the engine learns of it from the next SetPos that returns
  // false, then removes the unit it recorded and any folder it made.
  bool OnQueryCancel() override;
  bool IsRunning() const { return run_.IsRunning(); }
  bool WasCancelled() const { return run_.WasCancelled(); }

  // ---- BackupProgress
  void SetActivityText(const std::string& text) override;
  // Must let events through even when the position has not changed, because the engine repeats the
  // same value during long copies and while it waits for the catalog. A folder run reports 3 once
  // its unit is recorded; if the files are 600 of 1000 bytes in total, copying ends at 3 +
  // trunc(0.6 * 97) = 61. After 100 the bar returns to 0 for packing, so values may fall.
  bool SetPos(int position) override;
  void ShowCopyStep() override;
  // Called before the bar is set back to 0, as packing has a full 0 to 100 range of its own.
  void ShowCompressStep() override;
  void ShowBurnStep() override;
  // A folder run calls this with 0 right after ShowCopyStep, before any work is done.
  void HideBurnStep(int show) override;
  void EnableSheetCancel() override;
  void DisableSheetCancel() override;
  // Used during the run as well, as parent of the message that lists files that could not be
  // copied.
  QWidget* Owner() const override;

 private:
  // The engine accepts one run only: a second RunBackup on it returns 0 at once, without reporting
  // any progress.
  LRESULT OnRunBackup(WPARAM, LPARAM);
  void SetStepIcon(UINT control, UINT icon);
  WizardPageRun run_{*this};
  bool burnRow_ = true;
};

// The engine's list of failed files is emptied when a run starts and grows while files are copied,
// so it is final only after RunBackup returns. Results therefore have to be read on activation,
// not when the page is constructed.
class CBackupFinishPage : public CBackupPage {
 public:
  static constexpr UINT kTemplateId = 6184;
  static constexpr UINT kMessage = 11009, kName = 11010, kFailedList = 11011;
  explicit CBackupFinishPage(BackupEngine& engine);
  bool OnSetActive() override;
};

}  // namespace maintenance
