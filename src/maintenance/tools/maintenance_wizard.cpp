// The maintenance wizard's sheet and its shared pages: welcome, summary, progress and finish.
#include "maintenance/tools/maintenance_wizard.h"

#include <QPushButton>
#include <QTimer>
#include <deque>
#include <mutex>

#include "batch/wizard_sheet.h"
#include "resources/strings.h"
#include "ui/controls/slider.h"
#include "ui/controls/static.h"
#include "ui/help.h"
#include "ui/icons.h"
#include "ui/message_box.h"

namespace maintenance {

namespace {

// Runs one maintenance operation as a wizard, from the welcome page to the finish page. Run picks
// the WizardOperation for the state's operation number and puts its pages after the welcome page;
// the shared pages then call its function slots as the user moves through the sheet. The sheet's
// pages and the worker share one MaintenanceWizardData. The progress page starts the worker, takes
// its events through a locked queue and applies them on its own thread. The end event joins the
// worker before it presses Next, so the finish page reads the status after the thread is over.
constexpr UINT kWatermarkBitmap = 6000, kHeaderBitmap = 6001;
// Some of these ids are bases to which the operation number is added: the caption of operation 3
// is 11460 + 3 = 11463. The summary title, the three result texts and the Finish label are used as
// they stand.
constexpr UINT kStringCaption = 11460, kStringWelcomeTitle = 6174, kStringWelcomeBody = 6060;
constexpr UINT kStringSummaryTitle = 6124, kStringSummarySubTitle = 6181;
constexpr UINT kStringProgressTitle = 6187, kStringProgressSubTitle = 6193;
constexpr UINT kStringSucceeded = 6163, kStringFailed = 6164, kStringNoConnection = 6165;
constexpr UINT kStringDoneTitle = 6107, kStringFailedTitle = 6156, kStringFinish = 6118;
constexpr int kStartDelayMs = 100;
constexpr int kStepIconSize = 16;

batch::CWizardSheet* g_running = nullptr;

using namespace ui::tpl;

ui::DialogTemplate WelcomeTemplate() {
  using P = CMaintenanceWelcomePage;
  return Template(P::kTemplateId)
      .Row(Label({}, P::kTitle))
      .Row(Label({}, P::kDescription))
      .Row(Stretch())
      .Row(Label("按「下一步」繼續。"));
}

// The lines do not stand in array order: the fifth, kLines[4], is shown third. The line at index 3
// is shortened as a path, so a summary that returns a path should put it there.
ui::DialogTemplate SummaryTemplate() {
  using P = CMaintenanceSummaryPage;
  return Template(P::kTemplateId)
      .Row(Label({}, P::kLines[0]).Stretch())
      .Row(Label({}, P::kLines[1]).Stretch())
      .Row(Label({}, P::kLines[4]).Stretch())
      .Row(Label({}, P::kLines[2]).Stretch())
      .Row(Label({}, P::kLines[3]).Style(ui::SS_PATHELLIPSIS).Stretch())
      .Row(Stretch())
      .Row(Label("按「下一步」開始。"));
}

ui::DialogTemplate ProgressTemplate() {
  using P = CMaintenanceProgressPage;
  ui::DialogTemplate t = Template(P::kTemplateId);
  // The rows start without icon or text, which SetUpRows fills in. The status text and the bar
  // start hidden and appear when an event shows them.
  for (int row = 0; row < P::kRows; ++row)
    t.Row(Image(P::kIcons[row]), Label({}, P::kLabels[row]).Stretch());
  return t.Row(Stretch())
      .Row(Label({}, P::kStatus).Style(ui::SS_PATHELLIPSIS).Stretch().Hidden())
      .Row(Progress(P::kBar).Range(0, 100).Stretch().Hidden());
}

ui::DialogTemplate FinishTemplate() {
  using P = CMaintenanceFinishPage;
  return Template(P::kTemplateId).Row(Label({}, P::kTitle)).Row(Label({}, P::kBody)).Row(Stretch());
}

}  // namespace

// The maker is built at the first call, so code in another source file can fill the slot during
// static initialisation whatever the order of the files.
WizardOperationMaker& ConversionOperationSlot() {
  static WizardOperationMaker maker;
  return maker;
}

batch::CWizardSheet* RunningMaintenanceSheet() {
  return g_running;
}

// ---------------------------------------------------------------- the sheet

MaintenanceWizard::MaintenanceWizard(MaintenanceWizardData& data, const QFont& titleFont,
                                     HelpCallback help)
    : data_(data), titleFont_(titleFont), help_(std::move(help)) {}

// An empty callback is allowed; the request for help then does nothing.
void MaintenanceWizard::Help(QWidget* page, UINT command, std::uintptr_t data) const {
  if (help_) help_(page, command, data);
}

int MaintenanceWizard::Run() {
  const int o = data_.operation;
  switch (o) {
    case kOperationExport:
      operation_ = MakeExportOperation(*this);
      break;
    case kOperationImport:
      operation_ = MakeImportOperation(*this);
      break;
    case kOperationOptimize:
      operation_ = MakeOptimizeOperation(*this);
      break;
    case kOperationConvert:
      // Calling an empty std::function throws, so the slot is tested before it is called.
      if (!ConversionOperationSlot()) return 0;
      operation_ = ConversionOperationSlot()(*this);
      break;
    default:
      return 0;
  }
  // An operation without pages or without a worker routine shows no sheet, and the caller gets the
  // same 0 as for a cancelled one.
  if (operation_.pages.empty() || !operation_.run) return 0;

  batch::CWizardSheet sheet(resources::LoadString(kStringCaption + UINT(o)), data_.parent,
                            kHeaderBitmap, kWatermarkBitmap);
  // The optimise wizard has no help of its own.
  const bool help = o != kOperationOptimize;
  sheet.SetHasHelp(help);
  sheet.setWindowFlag(Qt::WindowContextHelpButtonHint, help);
  // These pages are locals declared after the sheet, so they are destroyed before it. The
  // operation's own pages stay owned by operation_, and the sheet is only lent their pointers.
  CMaintenanceWelcomePage welcome(*this);
  CMaintenanceSummaryPage summary(*this);
  CMaintenanceProgressPage progress(*this);
  CMaintenanceFinishPage finish(*this);
  sheet.AddPage(&welcome);
  for (const auto& page : operation_.pages) sheet.AddPage(page.get());
  const bool finished = batch::ShowWizard(sheet, g_running, {&summary, &progress, &finish}, [&] {
    // A sheet closed under a running operation (its owner went away) stops it at its next
    // step and waits for it: the catalog is never left inside a request.
    progress.StopRun();
  });
  return finished ? 1 : 0;
}

// ---------------------------------------------------------------- page base

CMaintenancePage::CMaintenancePage(ui::DialogTemplate t, MaintenanceWizard& wizard, UINT titleId,
                                   UINT subTitleId, const DWORD* controlHelp)
    : CMaintenanceWizardPage(
          std::move(t),
          [&wizard](QWidget* page, UINT command, std::uintptr_t data) {
            // The base class is built before wizard_ is set, so the callback captures the
            // constructor's argument and not the member. The wizard must outlive the page.
            wizard.Help(page, command, data);
          },
          0, titleId, subTitleId, controlHelp),
      wizard_(wizard) {}

// ---------------------------------------------------------------- welcome

CMaintenanceWelcomePage::CMaintenanceWelcomePage(MaintenanceWizard& wizard)
    : CMaintenancePage(WelcomeTemplate(), wizard) {}

// The texts depend on the operation, so they are loaded here and not written in the template: the
// title for operation 2 is 6174 + 2 = 6176.
bool CMaintenanceWelcomePage::OnInitDialog() {
  CMaintenancePage::OnInitDialog();
  const UINT o = UINT(Data().operation);
  SetDlgItemText(kTitle, resources::LoadString(kStringWelcomeTitle + o));
  if (QWidget* title = GetDlgItem(kTitle)) title->setFont(wizard_.TitleFont());
  SetDlgItemText(kDescription, resources::LoadString(kStringWelcomeBody + o));
  return true;
}

bool CMaintenanceWelcomePage::OnSetActive() {
  CMaintenancePage::OnSetActive();
  SetButtons(ui::PSWIZB_NEXT);
  return true;
}

LRESULT CMaintenanceWelcomePage::OnWizardNext() {
  // The slot is optional; with or without it, the 0 lets the sheet go on.
  if (const auto& next = wizard_.Operation().welcomeNext) next(Data());
  return 0;
}

// ---------------------------------------------------------------- summary

CMaintenanceSummaryPage::CMaintenanceSummaryPage(MaintenanceWizard& wizard)
    : CMaintenancePage(SummaryTemplate(), wizard, kStringSummaryTitle,
                       kStringSummarySubTitle + UINT(wizard.Data().operation)) {}

bool CMaintenanceSummaryPage::OnSetActive() {
  CMaintenancePage::OnSetActive();
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  // The lines are made anew at each activation, so choices changed after Back show up. Without a
  // summary slot five empty strings clear them.
  const auto& summary = wizard_.Operation().summary;
  const std::array<std::string, 5> lines = summary ? summary(Data()) : std::array<std::string, 5>{};
  for (int i = 0; i < 5; ++i) SetDlgItemText(kLines[i], lines[std::size_t(i)]);
  return true;
}

LRESULT CMaintenanceSummaryPage::OnWizardNext() {
  const auto& next = wizard_.Operation().summaryNext;
  // 0 moves on and -1 keeps the page. A missing slot counts as consent.
  return !next || next(this, Data()) ? 0 : -1;
}

LRESULT CMaintenanceSummaryPage::OnWizardBack() {
  const auto& back = wizard_.Operation().summaryBack;
  return back ? back(Data()) : 0;
}

// ---------------------------------------------------------------- progress

CMaintenanceProgressPage::CMaintenanceProgressPage(MaintenanceWizard& wizard)
    : CMaintenancePage(ProgressTemplate(), wizard,
                       kStringProgressTitle + UINT(wizard.Data().operation),
                       kStringProgressSubTitle + UINT(wizard.Data().operation)) {}

const ui::MessageMap& CMaintenanceProgressPage::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CMaintenanceProgressPage>(PageMap()).Message(
      WM_EVENTS_POSTED, &CMaintenanceProgressPage::OnEventsPosted);
  return map;
}

// The thread must be over before the members go. The queue and its lock are declared after worker_
// and so are destroyed first; a join left to worker_'s own destructor would come too late for a
// thread still calling Post.
CMaintenanceProgressPage::~CMaintenanceProgressPage() {
  StopRun();
}

// Blocks the caller until the routine returns. It may be called twice, as when the sheet closes
// and then the page is destroyed: the second Join finds no joinable thread.
void CMaintenanceProgressPage::StopRun() {
  if (!worker_) return;
  worker_->RequestStop();
  worker_->Join();
}

void CMaintenanceProgressPage::SetUpRows() {
  // The slot gets the state by writable reference and is called before the worker exists, so it
  // can record the row of each step without a lock.
  const auto& rows = wizard_.Operation().progressRows;
  const std::vector<unsigned> labels = rows ? rows(Data()) : std::vector<unsigned>{};
  // Three labels show rows 0 to 2 and hide rows 3 to 6; labels beyond the seventh are ignored.
  for (int row = 0; row < kRows; ++row) {
    const bool used = std::size_t(row) < labels.size();
    ShowDlgItem(kIcons[row], used);
    ShowDlgItem(kLabels[row], used);
    SetDlgItemText(kLabels[row],
                   used ? resources::LoadString(labels[std::size_t(row)]) : std::string());
    SetStep(row, StepState::kPending);
  }
  ShowDlgItem(kStatus, false);
  ShowDlgItem(kBar, false);
}

bool CMaintenanceProgressPage::OnSetActive() {
  CMaintenancePage::OnSetActive();
  // Come back to from the finish page: the operation ran once and its rows stay as it left
  // them.
  if (started_) {
    SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
    return true;
  }
  SetButtons(0);
  // OnQueryCancel refuses only while the worker runs, so the disabled button also covers the delay
  // before the worker exists.
  if (GetSheet()) GetSheet()->EnableButton(ui::IDCANCEL, false);
  SetUpRows();
  // Set before the timer fires, so that showing the page again during the delay does not start a
  // second worker.
  started_ = true;
  // With the page as its context object, the timer is dropped if the page is destroyed first.
  QTimer::singleShot(kStartDelayMs, this, [this] { StartWorker(); });
  return true;
}

void CMaintenanceProgressPage::StartWorker() {
  // After a kStayWithBack event a second start replaces the earlier worker, whose thread was
  // already joined there.
  worker_ = std::make_unique<DBMaintenanceWorkerThread>(Data(), *this, wizard_.Operation().run);
  worker_->Start();
}

void CMaintenanceProgressPage::Post(ProgressEvent event) {
  // The events wait in the page's own queue, in the order the senders posted them, and the
  // page's thread is woken once for every batch; a page gone drops what is left.
  bool wake = false;
  {
    std::lock_guard guard(eventsLock_);
    // Read before the push, so only an event that finds the queue empty wakes the page: of three
    // posted before the page takes any, the first sends the message.
    wake = events_.empty();
    events_.push_back(std::move(event));
  }
  if (wake) PostMessage(WM_EVENTS_POSTED);
}

LRESULT CMaintenanceProgressPage::OnEventsPosted(WPARAM, LPARAM) {
  // One at a time: a message box an event shows runs the loop, and the events that come in
  // meanwhile are still applied in their order.
  for (;;) {
    ProgressEvent event;
    {
      // The lock covers only the removal. Apply must run without it, because it can join the
      // worker, which may be waiting to post, and a message box can bring this handler in again on
      // the same thread.
      std::lock_guard guard(eventsLock_);
      if (events_.empty()) return 0;
      event = std::move(events_.front());
      events_.pop_front();
    }
    Apply(event);
  }
  return 0;
}

void CMaintenanceProgressPage::SetStep(int row, StepState state) {
  // Rows outside 0 to 6 are ignored, which keeps the index inside kIcons.
  if (row < 0 || row >= kRows) return;
  if (auto* image = dynamic_cast<ui::Static*>(GetDlgItem(kIcons[row]))) {
    const int icon = StepIconId(state);
    image->SetIcon(ui::LoadIcon(UINT(icon)), kStepIconSize);
    image->setProperty("stepIcon", icon);
  }
}

void CMaintenanceProgressPage::Apply(const ProgressEvent& event) {
  auto* bar = dynamic_cast<ui::ProgressCtrl*>(GetDlgItem(kBar));
  switch (event.kind) {
    case ProgressEvent::kStep:
      SetStep(event.row, event.state);
      break;
    case ProgressEvent::kStatusText:
      SetDlgItemText(kStatus, event.text);
      break;
    case ProgressEvent::kAdvance:
      // This kind moves the bar only forward, and 0 means no position. With the bar at 40, 35 and
      // 0 change nothing and 41 moves it.
      if (bar && event.position != 0 && event.position > bar->GetPos()) bar->SetPos(event.position);
      break;
    case ProgressEvent::kShowBar:
      if (bar) {
        // Each showing starts from 0, since kAdvance could not bring the bar back from an earlier
        // phase.
        bar->SetPos(0);
        bar->show();
      }
      break;
    case ProgressEvent::kShowStatus:
      ShowDlgItem(kStatus, true);
      break;
    case ProgressEvent::kHideBar:
      ShowDlgItem(kBar, false);
      break;
    case ProgressEvent::kHideStatus:
      ShowDlgItem(kStatus, false);
      break;
    case ProgressEvent::kTextAndPosition:
      if (GetDlgItemText(kStatus) != event.text) SetDlgItemText(kStatus, event.text);
      // Unlike kAdvance, this may move the bar back: from 40 a position of 35 is applied. 0 still
      // leaves it alone.
      if (bar && event.position != 0 && event.position != bar->GetPos())
        bar->SetPos(event.position);
      break;
    case ProgressEvent::kOperationEnded:
      // The worker posts this event as its last act, so the wait is short. Joining before Next is
      // pressed makes the worker's status and error text complete for the finish page.
      if (worker_) worker_->Join();
      if (ui::PropertySheet* sheet = GetSheet()) {
        // The page ran without wizard buttons, so Next is turned on before it is pressed.
        sheet->SetWizardButtons(ui::PSWIZB_NEXT);
        sheet->PressButton(ui::PSBTN_NEXT);
      }
      break;
    case ProgressEvent::kStayWithBack:
      // The operation did not start: the user may go back and choose again.
      if (worker_) worker_->Join();
      // Lets the next activation set up the rows afresh and start a new worker.
      started_ = false;
      if (ui::PropertySheet* sheet = GetSheet()) {
        sheet->SetWizardButtons(ui::PSWIZB_BACK);
        sheet->EnableButton(ui::IDCANCEL, true);
      }
      break;
    case ProgressEvent::kMessage:
      ui::MessageBox(this, event.text, {}, ui::MB_OK | ui::MB_ICONWARNING);
      break;
  }
}

// ---------------------------------------------------------------- finish

CMaintenanceFinishPage::CMaintenanceFinishPage(MaintenanceWizard& wizard)
    : CMaintenancePage(FinishTemplate(), wizard) {}

bool CMaintenanceFinishPage::OnSetActive() {
  CMaintenancePage::OnSetActive();
  const MaintenanceWizardData& data = Data();
  const UINT o = UINT(data.operation);
  std::string body;
  // The operation's own text counts only together with kMaintenanceFailed. A failure without text
  // and a cancelled run both end at the generic kStringFailed.
  if (data.status == kMaintenanceFailed && !data.errorText.empty())
    body = data.errorText;
  else if (data.status == kMaintenanceSucceeded)
    body = resources::LoadString(kStringSucceeded);
  else if (data.status == kMaintenanceNoConnection)
    body = resources::LoadString(kStringNoConnection);
  else
    body = resources::LoadString(kStringFailed);
  SetDlgItemText(kBody, body);
  // Any status but success takes the failed title. For operation 3 the ids are 6107 + 3 = 6110
  // after success and 6156 + 3 = 6159 otherwise.
  SetDlgItemText(
      kTitle,
      resources::LoadString(
          (data.status == kMaintenanceSucceeded ? kStringDoneTitle : kStringFailedTitle) + o));
  if (QWidget* title = GetDlgItem(kTitle)) title->setFont(wizard_.TitleFont());
  SetButtons(ui::PSWIZB_BACK | ui::PSWIZB_FINISH);
  if (ui::PropertySheet* sheet = GetSheet()) {
    sheet->SetButtonText(ui::ID_WIZFINISH, resources::LoadString(kStringFinish));
    sheet->ShowButton(ui::IDCANCEL, false);
  }
  return true;
}

}  // namespace maintenance
