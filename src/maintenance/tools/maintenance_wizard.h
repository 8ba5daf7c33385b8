#pragma once
// The maintenance wizard: one sheet for the export, import, optimise and convert operations,
// with a welcome page, the operation's own pages, a summary, the progress page that runs the
// operation on DBMaintenanceWorkerThread and the finish page. An operation brings its pages,
// its summary lines, its progress rows and its worker routine (WizardOperation); the
// conversion puts its own in through ConversionOperationSlot.
#include <QFont>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "frames/db_maintenance.h"
#include "maintenance/maintenance_wizard_page.h"
#include "maintenance/tools/maintenance_worker.h"
#include "ui/property_sheet.h"

namespace batch {
class CWizardSheet;
}  // namespace batch

namespace maintenance {

class MaintenanceWizard;

// What one operation brings to the sheet.
struct WizardOperation {
  // The pages between the welcome and the summary, in order; the sheet shows them.
  std::vector<std::unique_ptr<ui::PropertyPage>> pages;
  // Next on the welcome page (the conversion looks for the older catalogs again).
  std::function<void(MaintenanceWizardData&)> welcomeNext;
  // The summary's five text lines (controls 6081 to 6085).
  std::function<std::array<std::string, 5>(const MaintenanceWizardData&)> summary;
  // Next on the summary page: false keeps the page (a question refused, a folder not made).
  std::function<bool(QWidget* page, MaintenanceWizardData&)> summaryNext;
  // Back on the summary page: 0 the page before, or the template id of the page to go to.
  std::function<LRESULT(MaintenanceWizardData&)> summaryBack;
  // The labels (string ids) of the progress page's rows, from the top.
  std::function<std::vector<unsigned>(MaintenanceWizardData&)> progressRows;
  MaintenanceOperationRun run;
};

using WizardOperationMaker = std::function<WizardOperation(MaintenanceWizard&)>;

// The conversion's pages and worker (operation 4); while empty the convert wizard does not
// show.
WizardOperationMaker& ConversionOperationSlot();

// The pages of the three operations built here.
WizardOperation MakeExportOperation(MaintenanceWizard& wizard);
WizardOperation MakeImportOperation(MaintenanceWizard& wizard);
WizardOperation MakeOptimizeOperation(MaintenanceWizard& wizard);

// The sheet of the maintenance wizard while it runs (tests drive it); null when none runs.
batch::CWizardSheet* RunningMaintenanceSheet();

class MaintenanceWizard {
 public:
  using HelpCallback = ::DBMaintenanceCommands::HelpCallback;
  MaintenanceWizard(MaintenanceWizardData& data, const QFont& titleFont, HelpCallback help);

  // Builds and shows the sheet for the state's operation: 1 when it ended with Finish, 0 when
  // it was cancelled or could not be shown.
  int Run();

  MaintenanceWizardData& Data() { return data_; }
  const QFont& TitleFont() const { return titleFont_; }
  const WizardOperation& Operation() const { return operation_; }
  // The page's Help: the state's topic, or a table of control topics.
  void Help(QWidget* page, UINT command, std::uintptr_t data) const;

 private:
  MaintenanceWizardData& data_;
  QFont titleFont_;
  HelpCallback help_;
  WizardOperation operation_;
};

// The shared page base: the wizard, its header from two string ids (none: the page shows
// the watermark), the Help button at the state's topic and F1 on a control at `controlHelp`.
class CMaintenancePage : public CMaintenanceWizardPage {
 public:
  CMaintenancePage(ui::DialogTemplate t, MaintenanceWizard& wizard, UINT titleId = 0,
                   UINT subTitleId = 0, const DWORD* controlHelp = nullptr);

 protected:
  UINT HelpTopic() const override { return UINT(wizard_.Data().helpContext); }
  MaintenanceWizardData& Data() { return wizard_.Data(); }
  MaintenanceWizard& wizard_;
};

class CMaintenanceWelcomePage : public CMaintenancePage {
 public:
  static constexpr UINT kTemplateId = 6002;
  static constexpr UINT kTitle = 6264, kDescription = 6262;
  explicit CMaintenanceWelcomePage(MaintenanceWizard& wizard);
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
};

class CMaintenanceSummaryPage : public CMaintenancePage {
 public:
  static constexpr UINT kTemplateId = 6013;
  static constexpr UINT kLines[5] = {6081, 6082, 6083, 6084, 6085};
  explicit CMaintenanceSummaryPage(MaintenanceWizard& wizard);
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
};

// The progress page: seven rows of a step icon and a label, the status text and the bar; the
// worker starts 100 ms after the page shows and its events come in on the page's thread.
class CMaintenanceProgressPage : public CMaintenancePage, public MaintenanceProgressTarget {
 public:
  static constexpr UINT kTemplateId = 6010;
  static constexpr int kRows = 7;
  static constexpr UINT kIcons[kRows] = {6284, 6285, 6286, 6287, 6288, 6289, 6290};
  static constexpr UINT kLabels[kRows] = {6291, 6292, 6293, 6294, 6295, 6296, 6297};
  static constexpr UINT kStatus = 6258, kBar = 6254;
  // The worker's events are waiting in the page's queue.
  static constexpr UINT WM_EVENTS_POSTED = ui::WM_USER + 40;
  explicit CMaintenanceProgressPage(MaintenanceWizard& wizard);
  ~CMaintenanceProgressPage() override;
  const ui::MessageMap& GetMessageMap() const override;
  bool OnSetActive() override;
  bool OnQueryCancel() override { return !IsRunning(); }
  bool IsRunning() const { return worker_ && worker_->Running(); }
  // The sheet went away: the operation starts no further step; waits for the one under way.
  void StopRun();

  // ---- MaintenanceProgressTarget, from the worker's and the requests' threads
  void Post(ProgressEvent event) override;

 private:
  void SetUpRows();
  void StartWorker();
  LRESULT OnEventsPosted(WPARAM, LPARAM);
  void Apply(const ProgressEvent& event);
  void SetStep(int row, StepState state);
  std::unique_ptr<DBMaintenanceWorkerThread> worker_;
  bool started_ = false;
  std::mutex eventsLock_;
  std::deque<ProgressEvent> events_;
};

class CMaintenanceFinishPage : public CMaintenancePage {
 public:
  static constexpr UINT kTemplateId = 6003;
  static constexpr UINT kBody = 6059, kTitle = 6266;
  explicit CMaintenanceFinishPage(MaintenanceWizard& wizard);
  bool OnSetActive() override;
};

}  // namespace maintenance
