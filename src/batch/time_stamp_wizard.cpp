#include "batch/time_stamp_wizard.h"

#include <QPushButton>
#include <climits>

#include "batch/batch_run.h"
#include "batch/time_stamp_tool.h"
#include "batch/wizard_sheet.h"
#include "model/dir_entry.h"
#include "platform/datetime.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/date_time.h"
#include "ui/controls/tab_ctrl.h"
#include "ui/data_exchange.h"
#include "ui/help.h"
#include "ui/message_box.h"

namespace batch {

namespace {

constexpr UINT kCaption = 4067;
constexpr UINT kSourceTitle = 4068, kSourceSubTitle = 4069;
constexpr UINT kDestinationTitle = 4070, kDestinationSubTitle = 4071;
constexpr UINT kProgressTitle = 4078, kProgressSubTitle = 4079;
constexpr UINT kFinishTitle = 4108, kFinishSubTitle = 4109;
constexpr UINT kStringDateTab = 4085, kStringOptionsTab = 4044;
constexpr UINT kStringAdjust = 4130;
constexpr UINT kSyncChoices[] = {4125, 4126, 4127, 4128, 4129};
constexpr UINT kStringAllOnDisc = 4178, kStringSomeOnDisc = 4179;
constexpr UINT kStringCreatedNotKept = 27401;

CWizardSheet* g_running = nullptr;

ui::DialogTemplate SourceTabTemplate() {
  using namespace ui::tpl;
  using D = CTimeStampSourceTabDialog;
  return Template(D::kTemplateId)
      .Child()
      .Row(Radio(D::kModifiedRadio, "最後修改日期(&M)").Group())
      .Row(Radio(D::kCreatedRadio, "建立日期(&C)"))
      .Row(Radio(D::kExifRadio, "EXIF 日期(&E)"))
      .Row(Radio(D::kDatabaseRadio, "資料庫日期(&D)"))
      .Row(Stretch());
}

ui::DialogTemplate OptionsTabTemplate() {
  using namespace ui::tpl;
  using D = CTimeStampOptionsTabDialog;
  return Template(D::kTemplateId)
      .Child()
      .Row(Check(D::kSkipCheck, "接受預設值並立即開始(&A)"))
      .Row(Check(D::kAutoCloseCheck, "完成後自動關閉(&C)"))
      .Row(Check(D::kSaveCheck, "將目前設定儲存為預設值(&S)"))
      .Row(Stretch());
}

ui::DialogTemplate SourceTemplate() {
  using namespace ui::tpl;
  return Template(CTimeStampSourceDialog::kTemplateId)
      .Row(Tab(CTimeStampSourceDialog::kTabs).Stretch());
}

ui::DialogTemplate DestinationTemplate() {
  using namespace ui::tpl;
  using D = CTimeStampDestinationDialog;
  return Template(D::kTemplateId)
      .Row(Radio(D::kSyncRadio, "與其他日期同步(&S)").Group())
      .Row(Radio(D::kChosenRadio, "設定為指定的日期和時間(&F)"))
      .Row(Radio(D::kSpreadRadio, "最早的圖像從指定的日期和時間開始(&E)"))
      .Row(Radio(D::kShiftRadio, "依小時數移動, 調整時區(&H)"))
      .Row(Line())
      .Row(Label("同步到:", D::kSyncLabel), DropList(D::kSyncCombo).Chars(30), Stretch())
      .Row(Label("最早圖像的日期和時間:", D::kSpreadFrame))
      .Row(Label("日期:", D::kDateLabel), DateTime(D::kDatePicker, ui::DTS_SHORTDATEFORMAT),
           Label("時間:", D::kTimeLabel), DateTime(D::kTimePicker, ui::DTS_TIMEFORMAT), Stretch())
      .Row(Radio(D::kForwardRadio, "向前(&W)").Group(), Radio(D::kBackwardRadio, "向後(&B)"),
           Label("小時數:", D::kHoursLabel), Edit(D::kHoursEdit).Chars(8),
           Spin(D::kHoursSpin).Buddy(D::kHoursEdit, true).Range(1, INT_MAX), Stretch())
      .Row(Stretch());
}

constexpr ProgressControls kProgressControls{CTimeStampProgressDialog::kBar, 0,
                                             CTimeStampProgressDialog::kCountLabel, 0};

}  // namespace

CWizardSheet* RunningTimeStampSheet() {
  return g_running;
}

// ---------------------------------------------------------------- page base

CTimeStampPage::CTimeStampPage(ui::DialogTemplate t, BatchToolTimeStamp& tool)
    : CBatchToolPage(std::move(t), tool, kHelpContext, resources::LoadString(kCaption)) {}

void CTimeStampPage::RelabelNext(UINT textId, bool hideBack) {
  ui::PropertySheet* sheet = GetSheet();
  if (!sheet) return;
  QPushButton* next = sheet->GetButton(ui::ID_WIZNEXT);
  if (next && nextText_.empty()) nextText_ = next->text().toStdString();
  sheet->SetButtonText(ui::ID_WIZNEXT, textId ? resources::LoadString(textId) : nextText_);
  sheet->ShowButton(ui::ID_WIZBACK, !hideBack);
}

// ---------------------------------------------------------------- page 1: the date to change

CTimeStampSourceTabDialog::CTimeStampSourceTabDialog(BatchToolTimeStamp& tool, QWidget* parent)
    : ui::Dialog(SourceTabTemplate(), parent), tool_(tool) {}

bool CTimeStampSourceTabDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // Linux cannot set a file's birth time; the catalog keeps the creation date instead.
  if (!tool_.CanSetCreated()) {
    EnableDlgItem(kCreatedRadio, false);
    if (QWidget* radio = GetDlgItem(kCreatedRadio))
      radio->setToolTip(QString::fromStdString(resources::LoadString(kStringCreatedNotKept)));
    if (tool_.StampToChange == kStampCreated) {
      tool_.StampToChange = kStampModified;
      UpdateData(false);
    }
  }
  return true;
}

void CTimeStampSourceTabDialog::DoDataExchange(ui::DataExchange& dx) {
  dx.Radio(kModifiedRadio, tool_.StampToChange);
}

CTimeStampOptionsTabDialog::CTimeStampOptionsTabDialog(BatchToolTimeStamp& tool,
                                                       CTimeStampSourceDialog& page,
                                                       QWidget* parent)
    : ui::Dialog(OptionsTabTemplate(), parent), tool_(tool), page_(page) {}

const ui::MessageMap& CTimeStampOptionsTabDialog::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CTimeStampOptionsTabDialog>(ui::Dialog::BaseMap())
                              .Command(kSkipCheck, &CTimeStampOptionsTabDialog::OnSkip);
  return map;
}

void CTimeStampOptionsTabDialog::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(kSkipCheck, tool_.SkipOptions);
  dx.Check(kAutoCloseCheck, tool_.AutoClose);
  dx.Check(kSaveCheck, tool_.SaveSettings);
}

void CTimeStampOptionsTabDialog::OnSkip() {
  page_.ShowSkip(IsDlgButtonChecked(kSkipCheck) != 0);
}

CTimeStampSourceDialog::CTimeStampSourceDialog(BatchToolTimeStamp& tool)
    : CTimeStampPage(SourceTemplate(), tool) {
  SetHeader(kSourceTitle, kSourceSubTitle);
  // The controls of both tabs, which leave F1 to this page.
  using Source = CTimeStampSourceTabDialog;
  using Options = CTimeStampOptionsTabDialog;
  SetControlHelp({{Options::kSkipCheck, 5105},
                  {Options::kAutoCloseCheck, 5106},
                  {Options::kSaveCheck, 5107},
                  {Source::kModifiedRadio, 5101},
                  {Source::kCreatedRadio, 5102},
                  {Source::kExifRadio, 5103},
                  {Source::kDatabaseRadio, 5104}});
}

const ui::MessageMap& CTimeStampSourceDialog::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CTimeStampSourceDialog>(PageMap()).Notify(
      kTabs, ui::TCN_SELCHANGE, &CTimeStampSourceDialog::OnTabChanged);
  return map;
}

bool CTimeStampSourceDialog::OnInitDialog() {
  CTimeStampPage::OnInitDialog();
  auto* tabs = dynamic_cast<ui::TabCtrl*>(GetDlgItem(kTabs));
  if (!tabs) return true;
  QWidget* area = tabs->DisplayArea();
  source_ = new CTimeStampSourceTabDialog(tool_, area);
  options_ = new CTimeStampOptionsTabDialog(tool_, *this, area);
  tabs->InsertItem(0, resources::LoadString(kStringDateTab));
  tabs->InsertItem(1, resources::LoadString(kStringOptionsTab));
  for (ui::Dialog* tab : {static_cast<ui::Dialog*>(source_), static_cast<ui::Dialog*>(options_)}) {
    tab->Create(area);
    tabs->AddToDisplayArea(tab);
    tab->hide();
  }
  tabs->SetCurSel(0);
  source_->show();
  return true;
}

void CTimeStampSourceDialog::OnTabChanged() {
  auto* tabs = dynamic_cast<ui::TabCtrl*>(GetDlgItem(kTabs));
  if (!tabs || !source_ || !options_) return;
  source_->setVisible(tabs->GetCurSel() == 0);
  options_->setVisible(tabs->GetCurSel() == 1);
}

bool CTimeStampSourceDialog::OnSetActive() {
  CTimeStampPage::OnSetActive();
  if (ui::PropertySheet* sheet = GetSheet()) sheet->SetWizardButtons(ui::PSWIZB_NEXT);
  ShowSkip(tool_.SkipOptions != 0);
  return true;
}

void CTimeStampSourceDialog::ShowSkip(bool skip) {
  RelabelNext(skip ? kStringAdjust : 0, skip);
}

bool CTimeStampSourceDialog::OnKillActive() {
  if (source_ && !source_->UpdateData(true)) return false;
  if (options_ && !options_->UpdateData(true)) return false;
  RelabelNext(0, false);
  return CTimeStampPage::OnKillActive();
}

LRESULT CTimeStampSourceDialog::OnWizardNext() {
  if (options_) options_->UpdateData(true);
  return tool_.SkipOptions ? LRESULT(CTimeStampProgressDialog::kTemplateId) : 0;
}

// ---------------------------------------------------------------- page 2: the new date

CTimeStampDestinationDialog::CTimeStampDestinationDialog(BatchToolTimeStamp& tool)
    : CTimeStampPage(DestinationTemplate(), tool) {
  SetHeader(kDestinationTitle, kDestinationSubTitle);
  SetControlHelp({{kSyncRadio, 5201},
                  {kChosenRadio, 5202},
                  {kSpreadRadio, 5203},
                  {kShiftRadio, 5204},
                  {kSyncCombo, 5205},
                  {kDatePicker, 5206},
                  {kTimePicker, 5207},
                  {kForwardRadio, 5210},
                  {kBackwardRadio, 5211},
                  {kHoursEdit, 5212}});
}

const ui::MessageMap& CTimeStampDestinationDialog::GetMessageMap() const {
  using D = CTimeStampDestinationDialog;
  static const auto map = ui::MessageMap::For<D>(PageMap())
                              .Command(kSyncRadio, &D::OnModeChanged)
                              .Command(kChosenRadio, &D::OnModeChanged)
                              .Command(kSpreadRadio, &D::OnModeChanged)
                              .Command(kShiftRadio, &D::OnModeChanged);
  return map;
}

bool CTimeStampDestinationDialog::OnInitDialog() {
  if (auto* combo = dynamic_cast<ui::ComboBox*>(GetDlgItem(kSyncCombo)))
    for (UINT id : kSyncChoices) combo->AddString(resources::LoadString(id));
  CTimeStampPage::OnInitDialog();
  // EXIF dates hold four-digit years from 1900 on.
  SYSTEMTIME lower{}, upper{};
  lower.wYear = 1900, lower.wMonth = 1, lower.wDay = 1;
  upper.wYear = 9999, upper.wMonth = 12, upper.wDay = 31, upper.wHour = 23, upper.wMinute = 59,
  upper.wSecond = 59;
  if (auto* date = dynamic_cast<ui::DateTimeCtrl*>(GetDlgItem(kDatePicker)))
    date->SetRange(&lower, &upper);
  ShowModeControls();
  return true;
}

void CTimeStampDestinationDialog::DoDataExchange(ui::DataExchange& dx) {
  dx.Radio(kSyncRadio, tool_.NewTimeMode);
  dx.ComboIndex(kSyncCombo, tool_.SyncTo);
  dx.Radio(kForwardRadio, tool_.ShiftBackward);
  dx.Int(kHoursEdit, tool_.ShiftHours, 1, INT_MAX);
  if (!dx.IsSaving() || dx.Failed()) return;
  if (tool_.NewTimeMode != kModeChosen && tool_.NewTimeMode != kModeSpread) return;
  // The date of one picker with the time of day of the other.
  SYSTEMTIME date{}, time{};
  auto* datePicker = dynamic_cast<ui::DateTimeCtrl*>(GetDlgItem(kDatePicker));
  auto* timePicker = dynamic_cast<ui::DateTimeCtrl*>(GetDlgItem(kTimePicker));
  if (!datePicker || !timePicker) return;
  datePicker->GetTime(date);
  timePicker->GetTime(time);
  SYSTEMTIME chosen = date;
  chosen.wHour = time.wHour, chosen.wMinute = time.wMinute, chosen.wSecond = time.wSecond;
  chosen.wMilliseconds = 0;
  FILETIME value{};
  if (chosen.wYear < 1900 || chosen.wYear > 9999 ||
      !platform::SystemTimeToFileTime(&chosen, &value)) {
    dx.Fail(kDatePicker, resources::LoadString(27402));
    return;
  }
  tool_.ChosenTime = value;
}

void CTimeStampDestinationDialog::OnModeChanged() {
  int mode = tool_.NewTimeMode;
  ui::DataExchange dx(*this, true);
  dx.Radio(kSyncRadio, mode);
  if (mode >= 0) tool_.NewTimeMode = mode;
  ShowModeControls();
}

void CTimeStampDestinationDialog::ShowModeControls() {
  const int mode = tool_.NewTimeMode;
  for (UINT id : {kSyncLabel, kSyncCombo}) ShowDlgItem(id, mode == kModeSync);
  for (UINT id : {kDateLabel, kDatePicker, kTimeLabel, kTimePicker})
    ShowDlgItem(id, mode == kModeChosen || mode == kModeSpread);
  ShowDlgItem(kSpreadFrame, mode == kModeSpread);
  for (UINT id : {kForwardRadio, kBackwardRadio, kHoursLabel, kHoursEdit, kHoursSpin})
    ShowDlgItem(id, mode == kModeShift);
}

bool CTimeStampDestinationDialog::OnSetActive() {
  CTimeStampPage::OnSetActive();
  if (ui::PropertySheet* sheet = GetSheet())
    sheet->SetWizardButtons(ui::PSWIZB_BACK | ui::PSWIZB_NEXT);
  RelabelNext(kStringAdjust, false);
  ShowModeControls();
  return true;
}

bool CTimeStampDestinationDialog::OnKillActive() {
  if (!CTimeStampPage::OnKillActive()) return false;
  RelabelNext(0, false);
  return true;
}

// ---------------------------------------------------------------- page 3: progress

CTimeStampProgressDialog::CTimeStampProgressDialog(BatchToolTimeStamp& tool)
    : CBatchProgressPage(ProgressPageTemplate(kTemplateId, kProgressControls), tool,
                         CTimeStampPage::kHelpContext, kProgressControls, kStringAdjust,
                         resources::LoadString(kCaption)),
      tool_(tool) {
  SetHeader(kProgressTitle, kProgressSubTitle);
}

void CTimeStampProgressDialog::StartRun() {
  tool_.PrepareRun();
  // Time stamps are small writes: one worker, file by file, in selection order.
  BatchProgress::RunPlan plan =
      BatchProgress::FileByFile([this](BatchRun& run) { return tool_.ExamineFiles(&run); },
                                [this](int index, BatchRun& run) { tool_.StampFile(index, &run); });
  plan.autoClose = [this] { return tool_.AutoClose != 0 || tool_.Declined; };
  progress_.Start(std::move(plan));
}

// ---------------------------------------------------------------- page 4: finish

CTimeStampFinishDialog::CTimeStampFinishDialog(BatchToolTimeStamp& tool)
    : CBatchFinishPage(kTemplateId, tool, CTimeStampPage::kHelpContext,
                       resources::LoadString(kCaption)) {
  SetHeader(kFinishTitle, kFinishSubTitle);
  SetHideHeader(true);
}

// ---------------------------------------------------------------- the tool's wizard

bool BatchToolTimeStamp::RunWizard(const std::string& keyPath, const std::string& /*defaultFolder*/,
                                   const CDirRefTable* items, QWidget* owner) {
  // Files on a CD or DVD cannot take a new date.
  CDirRefTable kept;
  bool dropped = false;
  for (const DirEntryRefCountPtr& item : items ? *items : CDirRefTable{}) {
    std::string path;
    if (item) item->GetLocalPath(path, true, nullptr, 0);
    if (!path.empty() && IsOnCDROM(path)) {
      dropped = true;
      continue;
    }
    kept.push_back(item);
  }
  if (dropped) {
    ui::MessageBox(owner, kept.empty() ? kStringAllOnDisc : kStringSomeOnDisc, kCaption,
                   ui::MB_OK | ui::MB_ICONINFORMATION);
    if (kept.empty()) return false;
  }
  SetItems(&kept);
  ReadSettings(keyPath);
  CWizardSheet sheet(kCaption, owner);
  CTimeStampSourceDialog source(*this);
  CTimeStampDestinationDialog destination(*this);
  CTimeStampProgressDialog progress(*this);
  CTimeStampFinishDialog finish(*this);
  const bool finished = ShowWizard(sheet, g_running, {&source, &destination, &progress, &finish},
                                   [&] { progress.StopRun(); });
  SetItems(nullptr);
  if (finished && SaveSettings) WriteSettings();
  return finished;
}

}  // namespace batch
