// The time range dialog on injected clocks: the presets fill the two pickers, what OK returns
// is always the pickers' state, and a start day the earlier month or year does not have
// becomes that month's last day instead of leaving the pickers as they were.
#include "trees/dialogs/time_range_dialog.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <memory>

#include "ui/controls/date_time.h"

namespace {

using D = CSelectTimeRangeDlg;

SYSTEMTIME At(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
  SYSTEMTIME t{};
  t.wYear = WORD(year);
  t.wMonth = WORD(month);
  t.wDay = WORD(day);
  t.wHour = WORD(hour);
  t.wMinute = WORD(minute);
  t.wSecond = WORD(second);
  return t;
}

std::string Text(const SYSTEMTIME& t) {
  char out[40];
  std::snprintf(out, sizeof out, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay,
                t.wHour, t.wMinute, t.wSecond);
  return out;
}

void Click(ui::Dialog& dialog, UINT id) {
  auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
  ASSERT_NE(button, nullptr) << id;
  button->click();
}

// A picker's "none" box, clicked as the user clicks it.
void ClickNoneBox(ui::Dialog& dialog, UINT id) {
  dialog.GetDlgItem<ui::DateTimeCtrl>(id)->noneBox()->click();
}

struct Values {
  int kind;
  SYSTEMTIME from, to;
};

class TimeRangeDialogTest : public ::testing::Test {
 protected:
  // Opens the dialog over the caller's values with the clock standing at `now`.
  void Open(int kind, const SYSTEMTIME& now) {
    run.kind = kind;
    run.from = At(2001, 1, 1, 1, 1, 1);
    run.to = At(2001, 12, 31, 2, 2, 2);
    dialog = std::make_unique<D>(&run.kind, &run.from, &run.to);
    dialog->SetClock([now] { return now; });
    ASSERT_TRUE(dialog->Create());
  }
  bool OkEnabled() const { return dialog->GetDlgItem(ui::IDOK)->isEnabled(); }
  bool Holds(UINT picker) const {
    SYSTEMTIME t;
    return dialog->GetDlgItem<ui::DateTimeCtrl>(picker)->GetTime(t) == ui::GDT_VALID;
  }
  Values run;
  std::unique_ptr<D> dialog;
};

TEST(TimeRangeStarts, AMissingDayBecomesTheMonthsLastDay) {
  struct Case {
    const char* name;
    SYSTEMTIME (*start)(const SYSTEMTIME&);
    SYSTEMTIME now;
    std::string expected;
  } cases[] = {
      {"week, leap February", &TimeRangeLastWeekStart, At(2004, 3, 3, 10), "2004-02-25 10:00:00"},
      {"week, common February", &TimeRangeLastWeekStart, At(2003, 3, 3, 10), "2003-02-24 10:00:00"},
      {"week, across the year", &TimeRangeLastWeekStart, At(2005, 1, 3, 8, 30),
       "2004-12-27 08:30:00"},
      {"month, 31 March common", &TimeRangeLastMonthStart, At(2023, 3, 31, 9),
       "2023-02-28 09:00:00"},
      {"month, 31 March leap", &TimeRangeLastMonthStart, At(2024, 3, 31, 9), "2024-02-29 09:00:00"},
      {"month, 31 May", &TimeRangeLastMonthStart, At(2024, 5, 31), "2024-04-30 00:00:00"},
      {"month, January", &TimeRangeLastMonthStart, At(2024, 1, 15, 7), "2023-12-15 07:00:00"},
      {"year, 29 February", &TimeRangeLastYearStart, At(2024, 2, 29, 12), "2023-02-28 12:00:00"},
      {"year, plain", &TimeRangeLastYearStart, At(2024, 6, 1, 12), "2023-06-01 12:00:00"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.start(c.now)), c.expected) << c.name;
}

TEST_F(TimeRangeDialogTest, PresetsFillBothPickersAndOkReturnsThem) {
  struct Case {
    const char* name;
    UINT radio;
    SYSTEMTIME now;
    std::string from, to;
  } cases[] = {
      {"today", D::kTodayId, At(2010, 7, 14, 15, 20, 5), "2010-07-14 00:00:00",
       "2010-07-14 23:59:59"},
      {"last week", D::kLastWeekId, At(2004, 3, 3, 10), "2004-02-25 10:00:00",
       "2004-03-03 10:00:00"},
      {"last month past the end of February", D::kLastMonthId, At(2023, 3, 31, 10),
       "2023-02-28 10:00:00", "2023-03-31 10:00:00"},
      {"last year from 29 February", D::kLastYearId, At(2024, 2, 29, 10), "2023-02-28 10:00:00",
       "2024-02-29 10:00:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open(kTimeRangeAfter, c.now);
    Click(*dialog, c.radio);
    EXPECT_TRUE(dialog->IsDlgButtonChecked(c.radio));
    EXPECT_FALSE(dialog->IsDlgButtonChecked(D::kOwnRangeId));
    Click(*dialog, ui::IDOK);
    EXPECT_EQ(dialog->GetResult(), ui::IDOK);
    EXPECT_EQ(run.kind, kTimeRangeBetween);
    EXPECT_EQ(Text(run.from), c.from);
    EXPECT_EQ(Text(run.to), c.to);
  }
}

TEST_F(TimeRangeDialogTest, TheCallersKindShowsInThePickersAndTheBoxesDecideTheResult) {
  // Opening with kind 6: the before picker holds no date, the after picker the caller's.
  Open(kTimeRangeAfter, At(2020, 5, 5));
  EXPECT_TRUE(dialog->IsDlgButtonChecked(D::kOwnRangeId));
  EXPECT_TRUE(Holds(D::kAfterId));
  EXPECT_FALSE(Holds(D::kBeforeId));
  EXPECT_TRUE(OkEnabled());

  // Both boxes cleared: OK is off, and Enter does not end the dialog either.
  ClickNoneBox(*dialog, D::kAfterId);
  EXPECT_FALSE(OkEnabled());
  dialog->OnOK();
  EXPECT_TRUE(dialog->isVisible());

  // The before box alone: kind 4, only the caller's "to" is written.
  ClickNoneBox(*dialog, D::kBeforeId);
  EXPECT_TRUE(OkEnabled());
  Click(*dialog, ui::IDOK);
  EXPECT_EQ(run.kind, kTimeRangeBefore);
  EXPECT_EQ(Text(run.from), "2001-01-01 01:01:01") << "the other value stays";
  EXPECT_EQ(Text(run.to), "2001-12-31 02:02:02");
}

TEST_F(TimeRangeDialogTest, CancelWritesNothing) {
  Open(kTimeRangeBefore, At(2020, 5, 5));
  EXPECT_FALSE(Holds(D::kAfterId));
  EXPECT_TRUE(Holds(D::kBeforeId));
  Click(*dialog, D::kTodayId);
  Click(*dialog, ui::IDCANCEL);
  EXPECT_EQ(dialog->GetResult(), ui::IDCANCEL);
  EXPECT_EQ(run.kind, kTimeRangeBefore);
  EXPECT_EQ(Text(run.from), "2001-01-01 01:01:01");
  EXPECT_EQ(Text(run.to), "2001-12-31 02:02:02");
}

}  // namespace
