/*
 * Lets the user pick a date range with two pickers and hands it back through the caller's
 * pointers. The preset handlers read the clock and fill both pickers; OnOwnRange instead switches
 * the pickers on or off to suit rangeKind_. Every handler ends in Validate, which derives
 * rangeKind_ from the pickers that hold a date and enables OK to match. The caller's variables are
 * written only in OnOK, so a cancelled dialog leaves them as they were.
 */
#include "trees/dialogs/time_range_dialog.h"

#include <QCheckBox>
#include <QDate>
#include <QDateTimeEdit>

#include "foundation/util/format_helpers.h"
#include "platform/datetime.h"
#include "ui/controls/date_time.h"

namespace {

// Choose goes through this list to clear the other buttons, so a new preset's radio has to be
// added here as well.
constexpr UINT kRadios[] = {CSelectTimeRangeDlg::kTodayId, CSelectTimeRangeDlg::kLastWeekId,
                            CSelectTimeRangeDlg::kLastMonthId, CSelectTimeRangeDlg::kLastYearId,
                            CSelectTimeRangeDlg::kOwnRangeId};

ui::DialogTemplate TimeRangeTemplate() {
  using namespace ui::tpl;
  // The style gives each picker a check box for "no date", which is what makes a range open at one
  // end possible.
  constexpr DWORD kPicker = ui::DTS_SHOWNONE;
  return Template(CSelectTimeRangeDlg::kTemplateId, "選取時間範圍")
      .Row(
          Group("選取一個時間範圍")
              .Row(Radio(CSelectTimeRangeDlg::kTodayId, "今天(&T)").Group())
              .Row(Radio(CSelectTimeRangeDlg::kLastWeekId, "最近一週內(&W)"))
              .Row(Radio(CSelectTimeRangeDlg::kLastMonthId, "最近一個月內(&M)"))
              .Row(Radio(CSelectTimeRangeDlg::kLastYearId, "最近一年內(&Y)"))
              .Row(Radio(CSelectTimeRangeDlg::kOwnRangeId, "讓我指定時期範圍(&L):"))
              .Row(Label("在此之後:"), DateTime(CSelectTimeRangeDlg::kAfterId, kPicker).Stretch())
              .Row(Label("在此之前:"), DateTime(CSelectTimeRangeDlg::kBeforeId, kPicker).Stretch()))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

QDate DateOf(const SYSTEMTIME& t) {
  return QDate(t.wYear, t.wMonth, t.wDay);
}

// `t` with its date replaced; the time of day stays.
SYSTEMTIME WithDate(SYSTEMTIME t, const QDate& date) {
  // An all-zero SYSTEMTIME, for example, gives an invalid QDate, and adding days, months or years
  // keeps it invalid, so such a time comes back unchanged.
  if (!date.isValid()) return t;
  t.wYear = WORD(date.year());
  t.wMonth = WORD(date.month());
  t.wDay = WORD(date.day());
  // Qt counts Monday 1 to Sunday 7 and SYSTEMTIME Sunday 0 to Saturday 6, so the remainder changes
  // Sunday alone: 7 % 7 = 0.
  t.wDayOfWeek = WORD(date.dayOfWeek() % 7);  // Sunday = 0
  return t;
}

SYSTEMTIME AtTime(SYSTEMTIME t, WORD hour, WORD minute, WORD second) {
  t.wHour = hour;
  t.wMinute = minute;
  t.wSecond = second;
  t.wMilliseconds = 0;
  return t;
}

SYSTEMTIME SystemNow() {
  SYSTEMTIME now;
  platform::GetLocalTime(&now);
  return now;
}

}  // namespace

// Steps in calendar days and keeps the time of day: 3 March 2024 14:30 gives 25 February 2024
// 14:30.
SYSTEMTIME TimeRangeLastWeekStart(const SYSTEMTIME& now) {
  return WithDate(now, DateOf(now).addDays(-7));
}

// Qt's month and year steps end on the last day of a shorter month.
SYSTEMTIME TimeRangeLastMonthStart(const SYSTEMTIME& now) {
  return WithDate(now, DateOf(now).addMonths(-1));
}

SYSTEMTIME TimeRangeLastYearStart(const SYSTEMTIME& now) {
  return WithDate(now, DateOf(now).addYears(-1));
}

// The three pointers are kept until OnOK writes through them, so their targets must outlive the
// dialog; each may be null. Without a kind rangeKind_ starts at 0, which OnOwnRange treats as no
// preference.
CSelectTimeRangeDlg::CSelectTimeRangeDlg(int* rangeKind, SYSTEMTIME* from, SYSTEMTIME* to,
                                         QWidget* parent)
    : ui::Dialog(TimeRangeTemplate(), parent),
      rangeKindOut_(rangeKind),
      rangeKind_(rangeKind ? *rangeKind : 0),
      fromOut_(from),
      toOut_(to),
      clock_(&SystemNow) {}

const ui::MessageMap& CSelectTimeRangeDlg::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CSelectTimeRangeDlg>(ui::Dialog::BaseMap())
          .Notify(kTodayId, ui::BN_CLICKED, &CSelectTimeRangeDlg::OnToday)
          .Notify(kLastWeekId, ui::BN_CLICKED, &CSelectTimeRangeDlg::OnLastWeek)
          .Notify(kLastMonthId, ui::BN_CLICKED, &CSelectTimeRangeDlg::OnLastMonth)
          .Notify(kLastYearId, ui::BN_CLICKED, &CSelectTimeRangeDlg::OnLastYear)
          .Notify(kOwnRangeId, ui::BN_CLICKED, &CSelectTimeRangeDlg::OnOwnRange)
          .Notify(kAfterId, ui::DTN_DATETIMECHANGE, &CSelectTimeRangeDlg::OnPickerChanged)
          .Notify(kBeforeId, ui::DTN_DATETIMECHANGE, &CSelectTimeRangeDlg::OnPickerChanged);
  return map;
}

ui::DateTimeCtrl* CSelectTimeRangeDlg::Picker(UINT id) const {
  return GetDlgItem<ui::DateTimeCtrl>(id);
}

bool CSelectTimeRangeDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  const std::string pattern = foundation::GetLocaleDateTimePattern(true, true);
  for (UINT id : {kAfterId, kBeforeId}) Picker(id)->SetFormat(pattern);
  // The dates go in before OnOwnRange, which keeps the date a picker shows and clears the side
  // that the kind excludes.
  if (fromOut_) Picker(kAfterId)->SetTime(fromOut_);
  if (toOut_) Picker(kBeforeId)->SetTime(toOut_);
  OnOwnRange();
  return true;
}

void CSelectTimeRangeDlg::Choose(UINT radio) {
  for (UINT id : kRadios) CheckDlgButton(id, id == radio ? 1 : 0);
}

void CSelectTimeRangeDlg::SetPresetRange(const SYSTEMTIME& after, const SYSTEMTIME& before) {
  Picker(kAfterId)->SetTime(&after);
  Picker(kBeforeId)->SetTime(&before);
}

void CSelectTimeRangeDlg::OnToday() {
  Choose(kTodayId);
  const SYSTEMTIME now = clock_();
  // Both ends come from one clock reading, so they fall on the same date even if midnight passes
  // meanwhile.
  SetPresetRange(AtTime(now, 0, 0, 0), AtTime(now, 23, 59, 59));
  Validate();
}

void CSelectTimeRangeDlg::OnLastWeek() {
  Choose(kLastWeekId);
  const SYSTEMTIME now = clock_();
  SetPresetRange(TimeRangeLastWeekStart(now), now);
  Validate();
}

void CSelectTimeRangeDlg::OnLastMonth() {
  Choose(kLastMonthId);
  const SYSTEMTIME now = clock_();
  SetPresetRange(TimeRangeLastMonthStart(now), now);
  Validate();
}

void CSelectTimeRangeDlg::OnLastYear() {
  Choose(kLastYearId);
  const SYSTEMTIME now = clock_();
  SetPresetRange(TimeRangeLastYearStart(now), now);
  Validate();
}

// Runs at opening and on a click of its radio. It goes by the kind in rangeKind_: 4 clears the
// after picker and holds the before picker, and Validate then finds 4 again. After a preset the
// kind is 7, so both preset dates stay as a starting point for editing.
void CSelectTimeRangeDlg::OnOwnRange() {
  Choose(kOwnRangeId);
  // A picker that holds a date keeps the one it shows.
  const auto hold = [this](UINT id, bool on) {
    ui::DateTimeCtrl* picker = Picker(id);
    if (!on) {
      picker->SetTime(nullptr);
      return;
    }
    // Ticking the box and enabling the editor directly, without SetTime, leaves the displayed date
    // alone.
    picker->noneBox()->setChecked(true);
    picker->editor()->setEnabled(true);
  };
  switch (rangeKind_) {
    case kTimeRangeBefore:
      hold(kAfterId, false);
      hold(kBeforeId, true);
      break;
    case kTimeRangeAfter:
      hold(kAfterId, true);
      hold(kBeforeId, false);
      break;
    case kTimeRangeBetween:
      hold(kAfterId, true);
      hold(kBeforeId, true);
      break;
    // With no known kind, such as the initial 0, the pickers stay as they are and Validate takes
    // the kind from them.
    default:
      break;
  }
  Validate();
}

// The radios are left alone here, so a preset stays marked after one of its dates is edited.
void CSelectTimeRangeDlg::OnPickerChanged() {
  Validate();
}

void CSelectTimeRangeDlg::Validate() {
  // One variable serves both reads because only the return codes matter here.
  SYSTEMTIME t;
  const bool after = Picker(kAfterId)->GetTime(t) == ui::GDT_VALID;
  const bool before = Picker(kBeforeId)->GetTime(t) == ui::GDT_VALID;
  if (after && before)
    rangeKind_ = kTimeRangeBetween;
  else if (after)
    rangeKind_ = kTimeRangeAfter;
  else if (before)
    rangeKind_ = kTimeRangeBefore;
  // With both pickers empty rangeKind_ keeps its last value, so clicking the own-range radio
  // switches the same pickers on again.
  EnableDlgItem(ui::IDOK, after || before);
}

void CSelectTimeRangeDlg::OnOK() {
  Validate();
  SYSTEMTIME after, before;
  const bool hasAfter = Picker(kAfterId)->GetTime(after) == ui::GDT_VALID;
  const bool hasBefore = Picker(kBeforeId)->GetTime(before) == ui::GDT_VALID;
  // Enter reaches here even while OK is greyed: without a date there is nothing to return.
  if (!hasAfter && !hasBefore) return;
  if (rangeKindOut_) *rangeKindOut_ = rangeKind_;
  // Only the bounds that belong to the kind are written: with kind 6 the caller's `to` keeps its
  // old value, so the caller must look at the kind before using either date.
  if (hasAfter && fromOut_ && rangeKind_ != kTimeRangeBefore) *fromOut_ = after;
  if (hasBefore && toOut_ && rangeKind_ != kTimeRangeAfter) *toOut_ = before;
  EndDialog(ui::IDOK);
}
