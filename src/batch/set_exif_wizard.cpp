#include "batch/set_exif_wizard.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QFont>
#include <QMetaObject>
#include <QPointer>
#include <QPushButton>
#include <QVariant>
#include <cstring>

#include "batch/batch_run.h"
#include "batch/set_exif_tool.h"
#include "batch/wizard_sheet.h"
#include "platform/datetime.h"
#include "resources/strings.h"
#include "ui/controls/date_time.h"
#include "ui/data_exchange.h"
#include "ui/help.h"
#include "ui/message_box.h"

namespace batch {

namespace {

constexpr UINT kCaption = 4200;
constexpr UINT kValuesTitle = 4201, kValuesSubTitle = 4202;
constexpr UINT kProgressCaption = 27410, kProgressTitle = 4207, kProgressSubTitle = 27412;
constexpr UINT kFinishTitle = 4204, kFinishSubTitle = 4205;
constexpr UINT kStringMultiple = 4206, kStringFinish = 4171;
constexpr UINT kStringReplaceQuestion = 27420, kStringBadNumber = 27421, kStringBadDate = 27422;
constexpr const char* kDateTimeFormat = "yyyy/MM/dd HH:mm:ss";

// The labels of the entries, in entry order.
constexpr const char* kNames[kSetExifFieldCount] = {
    "修改日期時間", "原始日期時間", "數位化日期時間", "像素 X 尺寸", "像素 Y 尺寸", "型號",
    "製造商",       "圖像描述",     "作者",           "版權",        "使用者註解",
};

CWizardSheet* g_running = nullptr;

std::string FormatName(UINT id, int entry) {
  std::string out = resources::LoadString(id);
  const std::size_t at = out.find("%s");
  if (at != std::string::npos) out.replace(at, 2, kNames[entry]);
  return out;
}

ui::DialogTemplate ValuesTemplate(const BatchToolSetExif& tool) {
  using namespace ui::tpl;
  ui::DialogTemplate t = Template(CSetExifValuesDialog::kTemplateId);
  for (int i = 0; i < kSetExifFieldCount; ++i) {
    const SetExifField& entry = tool.Fields[std::size_t(i)];
    if (entry.Kind == SetExifKind::kDate)
      t.Row(Label(std::string(kNames[i]) + ":").Chars(14),
            DateTime(entry.Control, ui::DTS_SHORTDATEFORMAT | ui::DTS_SHOWNONE).Chars(24),
            Stretch());
    else
      t.Row(Label(std::string(kNames[i]) + ":").Chars(14),
            Edit(entry.Control).Chars(entry.IsNumber ? 10 : 40), Stretch());
  }
  t.Row(Check(CSetExifValuesDialog::kAutoCloseCheck, "完成後自動關閉(&C)"));
  return t;
}

// Tells the page when a date picker (or its box) takes the focus.
class FocusWatch : public QObject {
 public:
  FocusWatch(CSetExifValuesDialog& page, QObject* parent) : QObject(parent), page_(page) {}
  void Watch(QWidget* widget, int entry) {
    if (!widget) return;
    widget->installEventFilter(this);
    widget->setProperty("setExifEntry", entry);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      const QVariant entry = watched->property("setExifEntry");
      if (entry.isValid()) page_.OnFieldFocus(entry.toInt());
    }
    return false;
  }

 private:
  CSetExifValuesDialog& page_;
};

ui::DateTimeCtrl* Picker(ui::Dialog& page, UINT id) {
  return dynamic_cast<ui::DateTimeCtrl*>(page.GetDlgItem(id));
}

}  // namespace

CWizardSheet* RunningSetExifSheet() {
  return g_running;
}

// ---------------------------------------------------------------- page base

CSetExifPage::CSetExifPage(ui::DialogTemplate t, UINT captionId, BatchToolSetExif& tool)
    : CBatchToolPage(std::move(t), tool, kHelpContext, resources::LoadString(captionId)) {}

// ---------------------------------------------------------------- page 1: values

CSetExifValuesDialog::CSetExifValuesDialog(BatchToolSetExif& tool)
    : CSetExifPage(ValuesTemplate(tool), kCaption, tool) {
  SetHeader(kValuesTitle, kValuesSubTitle);
  SetControlHelp({{4340, 901},
                  {4341, 902},
                  {4342, 903},
                  {4343, 904},
                  {4339, 905},
                  {4338, 906},
                  {4347, 907},
                  {4348, 908},
                  {4349, 909},
                  {4335, 911},
                  {4337, 910},
                  {kAutoCloseCheck, 912}});
  tool_.ResetFields();
}

CSetExifValuesDialog::~CSetExifValuesDialog() = default;

const ui::MessageMap& CSetExifValuesDialog::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CSetExifValuesDialog>(PageMap()).NotifyRange(
      4335, 4343, ui::EN_SETFOCUS, &CSetExifValuesDialog::OnEditFocus);
  return map;
}

bool CSetExifValuesDialog::OnInitDialog() {
  CSetExifPage::OnInitDialog();
  auto* watch = new FocusWatch(*this, nullptr);
  focusWatch_.reset(watch);
  SYSTEMTIME lower{}, upper{};
  lower.wYear = 1900, lower.wMonth = 1, lower.wDay = 1;
  upper.wYear = 9999, upper.wMonth = 12, upper.wDay = 31, upper.wHour = 23, upper.wMinute = 59,
  upper.wSecond = 59;
  for (int i = 0; i < kSetExifFieldCount; ++i) {
    const SetExifField& entry = tool_.Fields[std::size_t(i)];
    if (entry.Kind != SetExifKind::kDate) continue;
    if (ui::DateTimeCtrl* picker = Picker(*this, entry.Control)) {
      picker->SetRange(&lower, &upper);
      watch->Watch(picker->editor(), i);
      watch->Watch(picker->noneBox(), i);
    }
  }
  return true;
}

void CSetExifValuesDialog::DoDataExchange(ui::DataExchange& dx) {
  dx.Check(kAutoCloseCheck, tool_.AutoClose);
}

void CSetExifValuesDialog::SetItalic(int entry, bool italic) {
  if (QWidget* control = GetDlgItem(tool_.Fields[std::size_t(entry)].Control)) {
    QFont font = control->font();
    font.setItalic(italic);
    control->setFont(font);
  }
}

void CSetExifValuesDialog::ShowMultipleDate(int entry) {
  ui::DateTimeCtrl* picker = Picker(*this, tool_.Fields[std::size_t(entry)].Control);
  if (!picker) return;
  picker->SetTime(nullptr);
  picker->SetFormat("'" + resources::LoadString(kStringMultiple) + " '");
  SetItalic(entry, true);
}

void CSetExifValuesDialog::ShowEntry(int entry) {
  const SetExifField& field = tool_.Fields[std::size_t(entry)];
  if (field.Kind == SetExifKind::kDate) {
    ui::DateTimeCtrl* picker = Picker(*this, field.Control);
    if (!picker) return;
    if (field.MultipleValues && !field.Changed) {
      ShowMultipleDate(entry);
      return;
    }
    picker->SetFormat(kDateTimeFormat);
    picker->SetTime(field.Time.wYear != 0 ? &field.Time : nullptr);
    SetItalic(entry, false);
    return;
  }
  SetDlgItemText(field.Control, field.IsNumber && field.Text == "0" ? std::string() : field.Text);
  SetItalic(entry, field.MultipleValues && !field.Changed);
}

bool CSetExifValuesDialog::OnSetActive() {
  CSetExifPage::OnSetActive();
  if (ui::PropertySheet* sheet = GetSheet()) sheet->SetWizardButtons(ui::PSWIZB_NEXT);
  tool_.ReadValues(resources::LoadString(kStringMultiple));
  for (int i = 0; i < kSetExifFieldCount; ++i) ShowEntry(i);
  return true;
}

void CSetExifValuesDialog::OnEditFocus(UINT id) {
  for (int i = 0; i < kSetExifFieldCount; ++i)
    if (tool_.Fields[std::size_t(i)].Control == id) OnFieldFocus(i);
}

void CSetExifValuesDialog::OnFieldFocus(int entry) {
  SetExifField& field = tool_.Fields[std::size_t(entry)];
  if (!field.MultipleValues || field.Changed || asking_) return;
  asking_ = true;
  if (field.Kind != SetExifKind::kDate)
    SetDlgItemText(field.Control, resources::LoadString(kStringMultiple));
  const int answer =
      ui::MessageBox(this, FormatName(kStringReplaceQuestion, entry),
                     resources::LoadString(kCaption), ui::MB_YESNO | ui::MB_ICONQUESTION);
  QWidget* control = GetDlgItem(field.Control);
  if (answer != ui::IDYES) {
    if (ui::PropertySheet* sheet = GetSheet())
      if (QPushButton* next = sheet->GetButton(ui::ID_WIZNEXT)) next->setFocus();
    if (field.Kind == SetExifKind::kDate)
      ShowMultipleDate(entry);
    else
      SetDlgItemText(field.Control, field.Text);
    asking_ = false;
    return;
  }
  field.Changed = true;
  if (field.Kind == SetExifKind::kDate) {
    SYSTEMTIME now{};
    platform::GetLocalTime(&now);
    now.wMilliseconds = 0;
    if (ui::DateTimeCtrl* picker = Picker(*this, field.Control)) {
      picker->SetFormat(kDateTimeFormat);
      picker->SetTime(&now);
    }
  } else {
    SetDlgItemText(field.Control, std::string());
  }
  SetItalic(entry, false);
  QPointer<QWidget> target(control);
  QMetaObject::invokeMethod(
      this,
      [target] {
        if (target) target->setFocus();
      },
      Qt::QueuedConnection);
  asking_ = false;
}

bool CSetExifValuesDialog::OnKillActive() {
  if (!CSetExifPage::OnKillActive()) return false;
  for (SetExifField& field : tool_.Fields) {
    if (field.Kind == SetExifKind::kDate) {
      SYSTEMTIME picked{};
      ui::DateTimeCtrl* picker = Picker(*this, field.Control);
      if (!picker) continue;
      if (picker->GetTime(picked) != ui::GDT_VALID) picked = SYSTEMTIME{};
      picked.wMilliseconds = 0;
      picked.wDayOfWeek = 0;
      SYSTEMTIME held = field.Time;
      held.wMilliseconds = 0;
      held.wDayOfWeek = 0;
      const bool differs = std::memcmp(&picked, &held, sizeof picked) != 0;
      if (field.Changed || (differs && !field.MultipleValues)) {
        field.Changed = true;
        field.Time = picked;
      }
      continue;
    }
    const std::string text = GetDlgItemText(field.Control);
    bool differs = text != field.Text;
    // A number shown empty because the files hold 0 is unchanged while it stays empty.
    if (field.IsNumber && field.Text == "0" && text.empty()) differs = false;
    if (field.MultipleValues && !field.Changed) differs = false;
    if (field.Changed || differs) {
      field.Changed = true;
      field.Text = text;
    }
    // An emptied number box has nothing to write.
    if (field.IsNumber && text.empty()) field.Changed = false;
  }
  // A value that cannot be written keeps the user here; nothing is written.
  const int bad = tool_.FindInvalidField();
  if (bad >= 0) {
    const bool date = tool_.Fields[std::size_t(bad)].Kind == SetExifKind::kDate;
    ui::MessageBox(this, FormatName(date ? kStringBadDate : kStringBadNumber, bad),
                   resources::LoadString(kCaption), ui::MB_OK | ui::MB_ICONWARNING);
    if (QWidget* control = GetDlgItem(tool_.Fields[std::size_t(bad)].Control)) control->setFocus();
    return false;
  }
  return true;
}

// ---------------------------------------------------------------- page 2: progress

CSetExifProgressDialog::CSetExifProgressDialog(BatchToolSetExif& tool)
    : CExifProgressPage(kTemplateId, {}, tool, CSetExifPage::kHelpContext, kStringFinish,
                        resources::LoadString(kProgressCaption)),
      tool_(tool) {
  SetHeader(kProgressTitle, kProgressSubTitle);
}

void CSetExifProgressDialog::StartRun() {
  tool_.PrepareRun();
  StartWriting([this](BatchRun& run) { return tool_.ConfirmReadOnly(&run); },
               [this](int index, BatchRun& run) { tool_.SetValues(index, &run); },
               [this] { return tool_.AutoClose != 0 || tool_.Aborted; });
}

// ---------------------------------------------------------------- page 3: finish

CSetExifFinishDialog::CSetExifFinishDialog(BatchToolSetExif& tool)
    : CBatchFinishPage(kTemplateId, tool, CSetExifPage::kHelpContext,
                       resources::LoadString(kCaption)) {
  SetHeader(kFinishTitle, kFinishSubTitle);
}

// ---------------------------------------------------------------- the tool's wizard

bool BatchToolSetExif::RunWizard(const std::string& keyPath, const std::string& /*defaultFolder*/,
                                 const CDirRefTable* items, QWidget* owner) {
  SetItems(items);
  ReadSettings(keyPath);
  CWizardSheet sheet(kCaption, owner);
  CSetExifValuesDialog values(*this);
  CSetExifProgressDialog progress(*this);
  CSetExifFinishDialog finish(*this);
  const bool finished = ShowWizard(sheet, g_running, {&values, &progress, &finish}, [&] {
    progress.StopRun();
    StartPendingScans();
  });
  // The tool has no save-settings box: its one setting is kept after every Finish.
  if (finished) WriteSettings();
  return finished;
}

}  // namespace batch
