#pragma once
// CSelectTimeRangeDlg: a date range for a search criterion. The presets (today, the last
// week, month or year) only fill in the two pickers; what the dialog returns is always the
// pickers' state: a range kind and the dates that belong to it.
#include <functional>

#include "platform/wintypes.h"
#include "ui/dialog.h"

namespace ui {
class DateTimeCtrl;
}  // namespace ui

// The range kinds.
inline constexpr int kTimeRangeBefore = 4;   // only the before picker: up to that date
inline constexpr int kTimeRangeAfter = 6;    // only the after picker: from that date
inline constexpr int kTimeRangeBetween = 7;  // both pickers

// The presets' start dates for the local time `now`. A day the earlier month or year does
// not have becomes the last day of that month (31 March to 28 or 29 February, 29 February
// to 28 February of a common year).
SYSTEMTIME TimeRangeLastWeekStart(const SYSTEMTIME& now);
SYSTEMTIME TimeRangeLastMonthStart(const SYSTEMTIME& now);
SYSTEMTIME TimeRangeLastYearStart(const SYSTEMTIME& now);

class CSelectTimeRangeDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 216;
  static constexpr UINT kTodayId = 3610;
  static constexpr UINT kLastWeekId = 3812;
  static constexpr UINT kLastMonthId = 3813;
  static constexpr UINT kLastYearId = 3815;
  static constexpr UINT kOwnRangeId = 3811;
  static constexpr UINT kAfterId = 3809;
  static constexpr UINT kBeforeId = 3810;

  // The caller's kind, from and to: read when the dialog opens, written on OK as the kind
  // says (4 only `to`, 6 only `from`, 7 both).
  CSelectTimeRangeDlg(int* rangeKind, SYSTEMTIME* from, SYSTEMTIME* to, QWidget* parent = nullptr);

  // The local time the presets start from (the system clock by default).
  using Clock = std::function<SYSTEMTIME()>;
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  bool OnInitDialog() override;
  void OnOK() override;

 protected:
  const ui::MessageMap& GetMessageMap() const override;

 private:
  void OnToday();
  void OnLastWeek();
  void OnLastMonth();
  void OnLastYear();
  void OnOwnRange();
  void OnPickerChanged();
  void Choose(UINT radio);
  void SetPresetRange(const SYSTEMTIME& after, const SYSTEMTIME& before);
  // The kind the pickers hold now; OK is enabled exactly when they hold one.
  void Validate();
  ui::DateTimeCtrl* Picker(UINT id) const;

  int* rangeKindOut_;
  int rangeKind_;
  SYSTEMTIME* fromOut_;
  SYSTEMTIME* toOut_;
  Clock clock_;
};
