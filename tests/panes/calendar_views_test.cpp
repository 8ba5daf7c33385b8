// The Calendar pane's year and day views and the title picker, in the real browser window over
// a real catalog: JPEGs made by ImageMagick and dated by exiftool (1998-07-04 10:15 and 22:40,
// 2003-02-10), catalogued by the window. The browser's view commands switch among the three
// views; months, half days and hours picked with the mouse browse their pictures; a double
// click opens the finer view; the picker on a title scrolls the view to the chosen year.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "calendar_window_fixture.h"
#include "dated_catalog.h"
#include "display_host.h"
#include "double_click.h"
#include "filelist/file_list_controller.h"
#include "foundation/controls/theme.h"
#include "model/date_manager.h"
#include "panes/calendar/calendar_cache.h"
#include "panes/calendar/calendar_day_ctrl.h"
#include "panes/calendar/calendar_fonts.h"
#include "panes/calendar/calendar_menu.h"
#include "panes/calendar/calendar_month_ctrl.h"
#include "panes/calendar/calendar_view.h"
#include "panes/calendar/calendar_year_ctrl.h"
#include "panes/pane_bars.h"
#include "qt_environment.h"
#include "test_env.h"
#include "ui/draw.h"
#include "window_host_double.h"

namespace {

namespace fs = std::filesystem;
using foundation::DateTimeFields;
using panes_test::MakeDatedJpeg;
using picora::test::PumpUntil;

constexpr const char* kTaken[] = {"1998:07:04 10:15:00", "1998:07:04 22:40:00",
                                  "2003:02:10 09:00:00"};

// The calendar scopes the window was handed (event 26).
class Recorder : public foundation::Observer {
 public:
  int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
    if (event->code == kBrowserEventDateRanges)
      handedOver.push_back(*static_cast<BrowserDateRangesEvent*>(event)->ranges);
    return -1;
  }
  std::vector<std::vector<catalog::CCalendarDateRange>> handedOver;
};

std::string Digits(const catalog::DBDateTime& time) {
  DateTimeFields fields;
  fields.FromFileTime(time.ToFileTime());
  return fields.FormatDigits();
}

// Pixels of a colour inside a rectangle of an image.
int CountPixels(const QImage& image, const QRect& rect, const QColor& color) {
  int n = 0;
  for (int y = rect.top(); y <= rect.bottom(); ++y)
    for (int x = rect.left(); x <= rect.right(); ++x) n += image.pixelColor(x, y) == color;
  return n;
}

// Runs `script` on the picker once it is open (its modal loop runs meanwhile).
void WhenPickerOpens(std::function<void(CCalendarMenu&)> script) {
  auto poll = std::make_shared<std::function<void()>>();
  *poll = [poll, script] {
    if (CCalendarMenu* menu = CCalendarMenu::Active()) {
      script(*menu);
      *poll = nullptr;  // breaks the cycle once done
    } else {
      QTimer::singleShot(5, *poll);
    }
  };
  QTimer::singleShot(0, *poll);
}

void SendPointer(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButton button,
                 Qt::MouseButtons held) {
  QMouseEvent event(type, local, widget->mapToGlobal(local), button, held, Qt::NoModifier);
  QApplication::sendEvent(widget, &event);
}

class CalendarViewsTest : public panes_test::CalendarWindowFixture {
 protected:
  CalendarViewsTest()
      : CalendarWindowFixture("Software\\PicoraTest\\CalendarViews",
                              {std::begin(kTaken), std::end(kTaken)}) {
    observer = &recorder;
  }
  void SetUpCalendarOptions(app::CCalendarViewOptions& calendar) override {
    calendar.yearTime.clear();
    calendar.monthTime.clear();
    calendar.dayTime.clear();
    calendar.viewMode = 0;
    calendar.use24HourClock = 0;
  }
  void OnPaneShown() override {
    // A locale that writes its clock with AM and PM, whatever the machine's is.
    View()->setLocale(QLocale(QStringLiteral("en_US")));
  }
  CCalendarYearCtrl* Year() { return View() ? View()->GetYearCtrl() : nullptr; }
  CCalendarMonthCtrl* Month() { return View() ? View()->GetMonthCtrl() : nullptr; }
  CCalendarDayCtrl* Day() { return View() ? View()->GetDayCtrl() : nullptr; }

  // The year view shown with 1998 first and its counts in.
  void ShowYear1998() {
    browser->SendCommand(CALENDAR_YEAR_VIEW);
    ASSERT_TRUE(PumpUntil([&] { return Year()->isVisible() && View()->GetViewMode() == 0; }));
    ASSERT_TRUE(PumpUntil(
        [&] {
          if (Year()->CellRect(DateTimeFields(1998, 7, 1)).isEmpty())
            Year()->ShowDate(DateTimeFields(1998, 1, 1), false);
          const QPoint july = Year()->CellRect(DateTimeFields(1998, 7, 1)).center();
          return Year()->HitTest(july.x(), july.y(), nullptr, nullptr).month == 7 &&
                 Year()->LookupCount(DateTimeFields(1998, 7, 1)) == 2;
        },
        20000));
  }
  // The day view shown with 1998-07-04 in it and its counts in.
  void ShowFourthOfJuly() {
    browser->SendCommand(CALENDAR_DAY_VIEW);
    ASSERT_TRUE(PumpUntil([&] { return Day()->isVisible() && View()->GetViewMode() == 2; }));
    const DateTimeFields fourth(1998, 7, 4);
    ASSERT_TRUE(PumpUntil(
        [&] {
          if (Day()->CellRect(fourth, CCalendarBaseCtrl::kPartTitle).isEmpty())
            Day()->ShowDate(fourth, false);
          const QPoint ten = Day()->CellRect(DateTimeFields(1998, 7, 4, 10)).center();
          return Day()->HitTest(ten.x(), ten.y(), nullptr, nullptr).hour == 10 &&
                 Day()->LookupCount(DateTimeFields(1998, 7, 4, 22)) == 1;
        },
        20000));
  }
  void ExpectOneHandOver(std::size_t index, const char* start, const char* end) {
    ASSERT_TRUE(PumpUntil([&] { return recorder.handedOver.size() == index + 1; }));
    ASSERT_EQ(recorder.handedOver[index].size(), 1u);
    EXPECT_EQ(Digits(recorder.handedOver[index][0].GetStart()), start);
    EXPECT_EQ(Digits(recorder.handedOver[index][0].GetEnd()), end);
  }
  static QColor SelectionFill(bool focused) {
    return focused
               ? ui::ToQColor(ui::GetSysColor(ui::COLOR_HIGHLIGHT))
               : ui::ToQColor(foundation::BlendColor(ui::GetSysColor(ui::COLOR_BTNFACE),
                                                     ui::GetSysColor(ui::COLOR_HIGHLIGHT), 0.7));
  }

  Recorder recorder;
};

// The main road of the year view: 1998 holds two pictures, both in July; a click on July
// browses the month, a double click opens it in the month view.
TEST_F(CalendarViewsTest, YearViewPicksMonthsAndOpensThem) {
  ShowYear1998();
  CCalendarYearCtrl* year = Year();
  EXPECT_EQ(year->LookupCount(DateTimeFields(1998, 8, 1)), 0);
  const QImage image = year->grab().toImage();
  // The total in blue in the title; July's name in black (bold, it holds items), August's in
  // the grey of an empty month.
  EXPECT_GT(CountPixels(image, year->CellRect(DateTimeFields(1998, 0, 0)), QColor(0, 0, 255)), 0);
  EXPECT_GT(CountPixels(image, year->CellRect(DateTimeFields(1998, 7, 1)), Qt::black), 0);
  EXPECT_EQ(CountPixels(image, year->CellRect(DateTimeFields(1998, 8, 1)), Qt::black), 0);

  const QPoint july = year->CellRect(DateTimeFields(1998, 7, 1)).center();
  QTest::mouseClick(year, Qt::LeftButton, {}, july);
  ExpectOneHandOver(0, "19980701000000", "19980731235959");
  EXPECT_TRUE(PumpUntil([&] { return ListCount() == 2; }, 20000));
  PumpUntil([] { return false; }, 150);
  EXPECT_EQ(recorder.handedOver.size(), 1u) << "one hand-over per change";

  picora::test::DoubleClick(year, Qt::LeftButton, july);
  EXPECT_EQ(View()->GetViewMode(), 1);
  EXPECT_TRUE(Month()->isVisible());
  EXPECT_FALSE(year->isVisible());
  EXPECT_FALSE(Month()->CellRect(DateTimeFields(1998, 7, 31)).isEmpty()) << "July 1998 shown";
  ASSERT_EQ(View()->Selection().size(), 1u) << "the release does not clear the opened month";
  EXPECT_EQ(View()->Selection()[0].start.FormatDigits(), "19980701000000");
  EXPECT_EQ(View()->Selection()[0].end.FormatDigits(), "19980731235959");
}

// A title drag selects whole years; the drawn span follows the pointer.
TEST_F(CalendarViewsTest, YearTitlesSelectWholeYears) {
  ShowYear1998();
  CCalendarYearCtrl* year = Year();
  const QRect title = year->CellRect(DateTimeFields(1998, 0, 0));
  QTest::mouseClick(year, Qt::LeftButton, {}, title.center());
  ExpectOneHandOver(0, "19980101000000", "19981231235959");
  EXPECT_TRUE(PumpUntil([&] { return ListCount() == 2; }, 20000));
}

// Every pixel column of the month cells: the month a click there selects is the month painted
// under it, from the first column of a cell to its last.
TEST_F(CalendarViewsTest, YearViewClicksSelectTheMonthPaintedThere) {
  ShowYear1998();
  CCalendarYearCtrl* year = Year();
  year->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return year->hasFocus(); }));
  const QColor fill = SelectionFill(true);
  for (int month : {1, 2, 3, 4}) {
    const QRect cell = year->CellRect(DateTimeFields(1998, month, 1));
    QTest::mouseClick(year, Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(View()->Selection().size(), 1u);
    ASSERT_EQ(View()->Selection()[0].start.month, month);
    const QImage image = year->grab().toImage();
    // A pixel row near the cells' top, above their labels.
    const int y = cell.top() + 1;
    const QRect row = year->CellRect(DateTimeFields(1998, 1, 1))
                          .united(year->CellRect(DateTimeFields(1998, 4, 1)));
    for (int x = row.left(); x <= row.right(); ++x) {
      int part = 0;
      const DateTimeFields hit = year->HitTest(x, y, &part, nullptr);
      ASSERT_EQ(part, CCalendarBaseCtrl::kPartCell) << "x " << x;
      EXPECT_EQ(image.pixelColor(x, y) == fill, hit.month == month)
          << "x " << x << " hits month " << hit.month << " while month " << month
          << " is the one selected";
    }
  }
}

// The day view of 1998-07-04: hours 10 and 22 bold; the PM half browses the evening's picture;
// the 24-hour option relabels the hours and drops the half-day row.
TEST_F(CalendarViewsTest, DayViewPicksHalvesAndHours) {
  ShowFourthOfJuly();
  CCalendarDayCtrl* day = Day();
  ASSERT_TRUE(day->HasHalfDayRow());
  EXPECT_EQ(day->HourLabel(0), "12");
  EXPECT_EQ(day->HourLabel(13), "1");
  const QImage image = day->grab().toImage();
  for (int hour : {10, 22})
    EXPECT_GT(CountPixels(image, day->CellRect(DateTimeFields(1998, 7, 4, hour)), Qt::black), 0)
        << hour;
  EXPECT_EQ(CountPixels(image, day->CellRect(DateTimeFields(1998, 7, 4, 11)), Qt::black), 0);

  const QRect pm = day->CellRect(DateTimeFields(1998, 7, 4), CCalendarBaseCtrl::kPartPm);
  ASSERT_FALSE(pm.isEmpty());
  QTest::mouseClick(day, Qt::LeftButton, {}, pm.center());
  ExpectOneHandOver(0, "19980704120000", "19980704235959");
  EXPECT_TRUE(PumpUntil([&] { return ListCount() == 1; }, 20000));

  // An hour drag from 10 to 11 selects 10:00:00 to 11:59:59.
  const QPoint ten = day->CellRect(DateTimeFields(1998, 7, 4, 10)).center();
  const QPoint eleven = day->CellRect(DateTimeFields(1998, 7, 4, 11)).center();
  QTest::mousePress(day, Qt::LeftButton, {}, ten);
  QTest::mouseMove(day, eleven);
  QTest::mouseRelease(day, Qt::LeftButton, {}, eleven);
  ExpectOneHandOver(1, "19980704100000", "19980704115959");

  // The 24-hour clock from the Options dialog.
  program.answerOptions = [&](const OptionsDialogRequest& request) {
    request.options->GetCalendarViewOptions().Access()->use24HourClock = 1;
    return OptionsDialogResult{int(ui::IDOK), 0x2};
  };
  day->GetButton(CCalendarBaseCtrl::kOptionsButton)->click();
  ASSERT_TRUE(PumpUntil([&] { return !day->HasHalfDayRow(); }));
  EXPECT_EQ(day->HourLabel(0), "00");
  EXPECT_EQ(day->HourLabel(13), "13");
  EXPECT_TRUE(day->CellRect(DateTimeFields(1998, 7, 4), CCalendarBaseCtrl::kPartPm).isEmpty());
  const QRect title = day->CellRect(DateTimeFields(1998, 7, 4), CCalendarBaseCtrl::kPartTitle);
  EXPECT_EQ(title.bottom() + 1, day->CellRect(DateTimeFields(1998, 7, 4, 0)).top())
      << "the title covers the row of the halves";
}

// The month view's double click on a day opens the day view on it; the views' positions
// outlive the window.
TEST_F(CalendarViewsTest, MonthDoubleClickOpensTheDay) {
  browser->SendCommand(CALENDAR_MONTH_VIEW);
  ASSERT_TRUE(PumpUntil([&] { return Month()->isVisible() && View()->GetViewMode() == 1; }));
  const DateTimeFields fourth(1998, 7, 4);
  ASSERT_TRUE(PumpUntil([&] {
    if (Month()->CellRect(fourth).isEmpty()) Month()->ShowDate(DateTimeFields(1998, 7, 1), false);
    const QPoint centre = Month()->CellRect(fourth).center();
    return Month()->HitTest(centre.x(), centre.y(), nullptr, nullptr).IsEqual(fourth);
  }));
  const QPoint centre = Month()->CellRect(fourth).center();
  QTest::mouseClick(Month(), Qt::LeftButton, {}, centre);
  ExpectOneHandOver(0, "19980704000000", "19980704235959");
  picora::test::DoubleClick(Month(), Qt::LeftButton, centre);
  EXPECT_EQ(View()->GetViewMode(), 2);
  EXPECT_TRUE(Day()->isVisible());
  EXPECT_FALSE(Day()->CellRect(fourth, CCalendarBaseCtrl::kPartTitle).isEmpty());
  ASSERT_EQ(View()->Selection().size(), 1u);
  EXPECT_EQ(View()->Selection()[0].end.FormatDigits(), "19980704235959");

  DateTimeFields dayTop, yearTop;
  Day()->GetTopDate(&dayTop);
  Year()->GetTopDate(&yearTop);
  browser->RemoveObserver(&recorder);
  CloseWindow(browser);
  EXPECT_EQ(options.GetCalendarViewOptions().Access()->dayTime, dayTop.FormatDigits());
  EXPECT_EQ(options.GetCalendarViewOptions().Access()->yearTime, yearTop.FormatDigits());
  EXPECT_EQ(options.GetCalendarViewOptions().Access()->viewMode, 2);
  OpenWindow();
  EXPECT_EQ(View()->GetViewMode(), 2);
  EXPECT_TRUE(Day()->isVisible());
  DateTimeFields top;
  Day()->GetTopDate(&top);
  EXPECT_EQ(top.FormatDigits(), dayTop.FormatDigits());
}

// The picker on a year's title: moving two rows down and releasing shows that year in the
// pressed block; held above the column it scrolls back a year per tick, faster the farther
// the pointer is, down to the first dated year.
TEST_F(CalendarViewsTest, TitlePickerScrollsToTheChosenYear) {
  ShowYear1998();
  // Room for fewer years than are dated, so that the view can scroll.
  browser->resize(500, 500);
  ASSERT_TRUE(PumpUntil([&] {
    return Year()->GetRows() * Year()->GetColumns() < 4 &&
           !Year()->CellRect(DateTimeFields(1998, 0, 0)).isEmpty();
  }));
  Year()->ShowDate(DateTimeFields(1998, 1, 1), false);
  const QPoint title = Year()->CellRect(DateTimeFields(1998, 0, 0)).center();

  QStringList rows;
  bool onScreen = false;
  WhenPickerOpens([&](CCalendarMenu& menu) {
    for (int row = 0; row < CCalendarMenu::kRows; ++row) rows << menu.RowText(row);
    const QScreen* screen = QGuiApplication::screenAt(Year()->mapToGlobal(title));
    if (!screen) screen = QGuiApplication::primaryScreen();
    onScreen = screen->availableGeometry().contains(menu.geometry());
    const QPoint target = menu.RowRect(6).center();
    SendPointer(&menu, QEvent::MouseMove, target, Qt::NoButton, Qt::RightButton);
    SendPointer(&menu, QEvent::MouseButtonRelease, target, Qt::RightButton, Qt::NoButton);
  });
  QTest::mousePress(Year(), Qt::RightButton, {}, title);
  // The picker took the release; QTest's own record of the held button is let go here.
  QTest::mouseRelease(Year(), Qt::RightButton, {}, title);
  EXPECT_EQ(rows.join(','), ",,,,1998,1999,2000,2001,2002") << "the years before 1998 are blank";
  EXPECT_TRUE(onScreen);
  EXPECT_EQ(Year()->HitTest(title.x(), title.y(), nullptr, nullptr).year, 2000);
  EXPECT_FALSE(CCalendarMenu::Active());

  // From 2003 (rows 1999 to 2007), the pointer above the column steps back to 1998 and no
  // further, each step sooner the farther the pointer is; releasing outside chooses nothing.
  Year()->ShowDate(DateTimeFields(2003, 1, 1), true);
  const QPoint last = Year()->CellRect(DateTimeFields(2003, 0, 0)).center();
  ASSERT_EQ(Year()->HitTest(last.x(), last.y(), nullptr, nullptr).year, 2003);
  int firstInterval = 0, secondInterval = 0;
  DateTimeFields afterOne, afterThree;
  WhenPickerOpens([&](CCalendarMenu& menu) {
    const QPoint above(menu.width() / 2, -50);
    SendPointer(&menu, QEvent::MouseMove, above, Qt::NoButton, Qt::RightButton);
    firstInterval = menu.GetAutoScrollInterval();
    menu.SendMessage(platform::WM_TIMER, CCalendarMenu::kAutoScrollTimer);
    secondInterval = menu.GetAutoScrollInterval();
    afterOne = menu.GetTopDate();
    for (int i = 0; i < 2; ++i)
      menu.SendMessage(platform::WM_TIMER, CCalendarMenu::kAutoScrollTimer);
    afterThree = menu.GetTopDate();
    SendPointer(&menu, QEvent::MouseButtonRelease, above, Qt::RightButton, Qt::NoButton);
  });
  QTest::mousePress(Year(), Qt::RightButton, {}, last);
  QTest::mouseRelease(Year(), Qt::RightButton, {}, last);
  EXPECT_EQ(firstInterval, CCalendarMenu::kAutoScrollMs);
  EXPECT_EQ(secondInterval, CCalendarMenu::kAutoScrollMs - 50);
  EXPECT_EQ(afterOne.year, 1998);
  EXPECT_EQ(afterThree.year, 1998) << "the first dated year stays the top row";
  EXPECT_EQ(Year()->HitTest(last.x(), last.y(), nullptr, nullptr).year, 2003) << "no choice";
}

// Month names and the half-day row follow the window's locale.
TEST_F(CalendarViewsTest, NamesAndHalvesFollowTheLocale) {
  struct Case {
    const char* locale;
    const char* july;       // the year view's cell
    const char* yearMonth;  // the picker's month row
    bool halves;
  };
  const Case cases[] = {
      {"zh_TW", "7月", "1998年7月", true},
      {"ja_JP", "7月", "1998年7月", false},
      {"fr_CA", "juill", "juillet 1998", false},
      {"en_US", "Jul", "July 1998", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    const QLocale locale(QString::fromLatin1(c.locale));
    View()->setLocale(locale);
    EXPECT_EQ(Year()->MonthLabel(7), QString::fromUtf8(c.july));
    EXPECT_EQ(FormatYearMonth(locale, 1998, 7), QString::fromUtf8(c.yearMonth));
    EXPECT_EQ(Day()->HasHalfDayRow(), c.halves);
  }
}

}  // namespace
