// The Calendar pane's month view in the real browser window over a real catalog: JPEGs made
// by ImageMagick and dated by exiftool (three taken on 2003-02-10, one on 2003-02-11),
// catalogued by the window. Picking days with the mouse and the keys browses their pictures;
// cells show their counts, tell them in a tip, and follow catalog changes and the options;
// the view's mode and position outlive the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QHelpEvent>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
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
#include "filelist/file_list_controller.h"
#include "foundation/controls/theme.h"
#include "foundation/util/format_helpers.h"
#include "model/date_manager.h"
#include "panes/calendar/calendar_cache.h"
#include "panes/calendar/calendar_month_ctrl.h"
#include "panes/calendar/calendar_view.h"
#include "panes/pane_bars.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/draw.h"
#include "window_host_double.h"

namespace {

namespace fs = std::filesystem;
using foundation::DateTimeFields;
using panes_test::MakeDatedJpeg;
using picora::test::PumpUntil;

constexpr const char* kTaken[] = {"2003:02:10 09:00:00", "2003:02:10 12:00:00",
                                  "2003:02:10 18:30:00", "2003:02:11 10:00:00"};

// What the window tells its observers: the calendar scopes it was handed (event 26), its
// rebrowses (38) and the cache's dated spans (25).
class Recorder : public foundation::Observer {
 public:
  int OnNotify(foundation::Observable*, foundation::ObserverEvent* event) override {
    if (event->code == kBrowserEventDateRanges)
      handedOver.push_back(*static_cast<BrowserDateRangesEvent*>(event)->ranges);
    if (event->code == kBrowserEventRebrowse) ++rebrowses;
    if (event->code == kCalendarDateRangeFound) ++spans;
    return -1;
  }
  std::vector<std::vector<catalog::CCalendarDateRange>> handedOver;
  int rebrowses = 0;
  std::atomic<int> spans{0};
};

std::string Digits(const catalog::DBDateTime& time) {
  DateTimeFields fields;
  fields.FromFileTime(time.ToFileTime());
  return fields.FormatDigits();
}

class CalendarMonthTest : public panes_test::CalendarWindowFixture {
 protected:
  CalendarMonthTest()
      : CalendarWindowFixture("Software\\PicoraTest\\CalendarMonth",
                              {std::begin(kTaken), std::end(kTaken)}) {
    observer = &recorder;
  }
  void SetUpCalendarOptions(app::CCalendarViewOptions& calendar) override {
    calendar.monthTime.clear();
    calendar.startOfWeek = 0;
    calendar.viewMode = 1;
  }
  CCalendarMonthCtrl* Month() { return View() ? View()->GetMonthCtrl() : nullptr; }
  // February 2003 shown first, its counts in.
  void ShowFebruary() {
    Month()->ShowDate(DateTimeFields(2003, 2, 1), false);
    // Under load the pane's layout can still be pending: wait until the cells are where the
    // control hits them, placing February again should a late layout have moved it.
    ASSERT_TRUE(PumpUntil(
        [&] {
          if (Month()->CellRect(DateTimeFields(2003, 2, 1)).isEmpty())
            Month()->ShowDate(DateTimeFields(2003, 2, 1), false);
          for (int day : {1, 10, 28}) {
            const QPoint centre = Centre(day);
            int part = 0;
            if (!Month()
                     ->HitTest(centre.x(), centre.y(), &part, nullptr)
                     .IsEqual(DateTimeFields(2003, 2, day)))
              return false;
          }
          return Month()->LookupCount(DateTimeFields(2003, 2, 10)) == 3;
        },
        20000));
  }
  // A counts answer for one day, as the cache posts it.
  void DeliverCount(const DateTimeFields& day, int count) {
    auto answer = std::make_shared<CCalDateCountSet>();
    answer->entries = std::make_unique<DateCountEntry[]>(1);
    FILETIME time{};
    ASSERT_TRUE(day.ToFileTime(time));
    answer->entries[0].date = catalog::DBDateTime(time);
    answer->entries[0].count = count;
    answer->count = 1;
    answer->start = day;
    answer->end = DateTimeFields(day.year, day.month, day.day, 23, 59, 59);
    answer->answered = true;
    CalendarCountsEvent event;
    event.code = kCalendarMonthCounts;
    event.answer = answer;
    Month()->OnNotify(View()->GetCache(), &event);
  }
  QPoint Centre(int day) { return Month()->CellRect(DateTimeFields(2003, 2, day)).center(); }
  void Click(int day, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(Month(), Qt::LeftButton, keys, Centre(day));
  }

  Recorder recorder;
};

// The main road: a day's cell shows it holds items; a click browses that day, Ctrl+click
// adds the next one; the tip names the day and its count.
TEST_F(CalendarMonthTest, PickingDaysBrowsesTheirPictures) {
  ShowFebruary();
  CCalendarMonthCtrl* month = Month();
  EXPECT_EQ(month->LookupCount(DateTimeFields(2003, 2, 11)), 1);
  EXPECT_EQ(month->LookupCount(DateTimeFields(2003, 2, 12)), 0);
  // The 10th is written in black (bold, it holds items), the 12th in the grey of an empty day.
  const QImage image = month->grab().toImage();
  const auto blackPixels = [&](int day) {
    const QRect cell = month->CellRect(DateTimeFields(2003, 2, day));
    int n = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x) n += image.pixelColor(x, y) == Qt::black;
    return n;
  };
  EXPECT_GT(blackPixels(10), 0);
  EXPECT_EQ(blackPixels(12), 0);

  Click(10);
  ASSERT_TRUE(PumpUntil([&] { return recorder.handedOver.size() == 1; }));
  ASSERT_EQ(recorder.handedOver[0].size(), 1u);
  EXPECT_EQ(Digits(recorder.handedOver[0][0].GetStart()), "20030210000000");
  EXPECT_EQ(Digits(recorder.handedOver[0][0].GetEnd()), "20030210235959");
  ASSERT_TRUE(PumpUntil([&] { return ListCount() == 3; }, 20000));
  PumpUntil([] { return false; }, 150);
  EXPECT_EQ(recorder.handedOver.size(), 1u) << "one hand-over per change";

  Click(11, Qt::ControlModifier);
  ASSERT_TRUE(PumpUntil([&] { return recorder.handedOver.size() == 2; }));
  ASSERT_EQ(recorder.handedOver[1].size(), 1u) << "adjacent days merge";
  EXPECT_EQ(Digits(recorder.handedOver[1][0].GetEnd()), "20030211235959");
  EXPECT_TRUE(PumpUntil([&] { return ListCount() == 4; }, 20000));

  // The tip over the 10th.
  SYSTEMTIME tenth{};
  ASSERT_TRUE(DateTimeFields(2003, 2, 10).ToSystemTime(tenth));
  const QString expected = QString::fromStdString(foundation::FormatDateTime(tenth, true, false) +
                                                  " - 3 " + resources::LoadString(1108));
  EXPECT_EQ(month->BuildTipText(DateTimeFields(2003, 2, 10)), expected);
  QHelpEvent help(QEvent::ToolTip, Centre(10), month->mapToGlobal(Centre(10)));
  QApplication::sendEvent(month, &help);
  EXPECT_EQ(QToolTip::text(), expected);
  QToolTip::hideText();
}

// Every pixel of a painted day cell hits that day; the selection colour fills the cell the
// click selected and nothing beside it.
TEST_F(CalendarMonthTest, HitCellsArePaintedCells) {
  ShowFebruary();
  CCalendarMonthCtrl* month = Month();
  month->setFocus();
  Click(19);
  const QImage image = month->grab().toImage();
  // The selection fill, with the focus in the control or not.
  const QColor focused = ui::ToQColor(ui::GetSysColor(ui::COLOR_HIGHLIGHT));
  const QColor unfocused = ui::ToQColor(foundation::BlendColor(
      ui::GetSysColor(ui::COLOR_BTNFACE), ui::GetSysColor(ui::COLOR_HIGHLIGHT), 0.7));
  for (int day = 1; day <= 28; ++day) {
    const DateTimeFields date(2003, 2, day);
    const QRect cell = month->CellRect(date);
    ASSERT_FALSE(cell.isEmpty()) << day;
    int misses = 0, selectedPixels = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x) {
        int part = 0;
        misses += !month->HitTest(x, y, &part, nullptr).IsEqual(date) || part != 5;
        const QColor pixel = image.pixelColor(x, y);
        selectedPixels += pixel == focused || pixel == unfocused;
      }
    EXPECT_EQ(misses, 0) << "day " << day;
    if (day == 19)
      EXPECT_GT(selectedPixels, cell.width() * cell.height() / 2);
    else
      EXPECT_EQ(selectedPixels, 0) << "day " << day;
  }
  // Just outside the cell, another cell (or nothing) is hit.
  const QRect cell = month->CellRect(DateTimeFields(2003, 2, 19));
  int part = 0;
  EXPECT_FALSE(month->HitTest(cell.right() + 1, cell.center().y(), &part, nullptr)
                   .IsEqual(DateTimeFields(2003, 2, 19)));
  EXPECT_FALSE(month->HitTest(cell.center().x(), cell.bottom() + 1, &part, nullptr)
                   .IsEqual(DateTimeFields(2003, 2, 19)));
}

// A larger font makes larger months: as many as fit the window now are laid out, none cut off
// at its edge.
TEST_F(CalendarMonthTest, AFontChangeLaysTheMonthsOutAgain) {
  ShowFebruary();
  CCalendarMonthCtrl* month = Month();
  const int columns = month->GetColumns(), rows = month->GetRows(), width = month->GetBlockWidth();
  ASSERT_GT(columns * rows, 1);
  QFont larger = month->font();
  larger.setPixelSize(QFontMetrics(larger).height() * 2);
  month->setFont(larger);
  ASSERT_GT(month->GetBlockWidth(), width);
  const QRect grid = month->GetGridRect();
  EXPECT_LE(month->GetColumns() * month->GetBlockWidth(), grid.width());
  EXPECT_LE(month->GetRows() * month->GetBlockHeight(), grid.height());
  EXPECT_LT(month->GetColumns() * month->GetRows(), columns * rows);
  EXPECT_FALSE(month->CellRect(DateTimeFields(2003, 2, 10)).isEmpty())
      << "the month in view stays in view";
}

// Every repaint after a change shows it, though the control keeps the months it painted: the
// picture it paints next equals the one it paints from nothing, and differs from the one
// before the change.
TEST_F(CalendarMonthTest, RepaintsShowEveryChange) {
  ShowFebruary();
  CCalendarMonthCtrl* month = Month();
  month->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return month->hasFocus(); }));
  // The highlight colour is the program's: put back whatever the test ends in.
  struct HighlightGuard {
    ~HighlightGuard() { ui::SetSysColorOverride(ui::COLOR_HIGHLIGHT, 0, true); }
  } highlightGuard;
  program.answerOptions = [&](const OptionsDialogRequest& request) {
    request.options->GetCalendarViewOptions().Access()->startOfWeek = 1;
    return OptionsDialogResult{int(ui::IDOK), 0x2};
  };
  const int sundayFirst = month->CellRect(DateTimeFields(2003, 2, 1)).left();
  struct Step {
    const char* what;
    std::function<void()> change;
    std::function<bool()> settled;
  };
  const auto now = [] { return true; };
  const Step steps[] = {
      {"a day selected", [&] { Click(19); }, now},
      {"another day added", [&] { Click(20, Qt::ControlModifier); }, now},
      {"a drag running from the 3rd to the 5th",
       [&] {
         QTest::mousePress(month, Qt::LeftButton, {}, Centre(3));
         QTest::mouseMove(month, Centre(5));
       },
       now},
      {"the 4th taken out of the dragged days",
       [&] {
         QTest::mouseRelease(month, Qt::LeftButton, {}, Centre(5));
         Click(4, Qt::ControlModifier);
       },
       now},
      {"the pointer over March's title",
       [&] {
         // From outside every window, so that the window sees the pointer enter whatever
         // the tests before left the pointer over.
         QCursor::setPos(-1000, -1000);
         QTest::mouseMove(month, month->CellRect(DateTimeFields(2003, 3, 0)).center());
       },
       [&] { return month->underMouse(); }},
      {"a count changed", [&] { DeliverCount(DateTimeFields(2003, 2, 12), 5); },
       [&] { return month->LookupCount(DateTimeFields(2003, 2, 12)) == 5; }},
      {"the focus gone", [&] { month->clearFocus(); }, [&] { return !month->hasFocus(); }},
      {"another highlight colour",
       [&] {
         ui::SetSysColorOverride(ui::COLOR_HIGHLIGHT, RGB(200, 30, 30));
         month->update();
       },
       now},
      {"the week starting on Monday",
       [&] { month->GetButton(CCalendarBaseCtrl::kOptionsButton)->click(); },
       [&] { return month->CellRect(DateTimeFields(2003, 2, 1)).left() != sundayFirst; }},
      {"French names", [&] { View()->setLocale(QLocale(QLocale::French, QLocale::France)); }, now},
  };
  // The months and the space around them; the buttons below are not the calendar's drawing.
  const auto picture = [&] { return month->grab(month->GetClientAreaRect()).toImage(); };
  QImage before = picture();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    ASSERT_TRUE(PumpUntil(step.settled));
    const QImage after = picture();
    month->ForgetPictures();
    const QImage fresh = picture();
    EXPECT_NE(after, before) << "the change shows";
    EXPECT_EQ(after, fresh) << "no kept month is stale";
    before = fresh;
  }
}

// The arrows move the focus cell and select it; a key the table does not bind reaches the
// browser: F5 refreshes the list.
TEST_F(CalendarMonthTest, KeysMoveTheFocusCellAndOthersReachTheBrowser) {
  ShowFebruary();
  CCalendarMonthCtrl* month = Month();
  Click(10);
  ASSERT_TRUE(PumpUntil([&] { return recorder.handedOver.size() == 1; }));
  month->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return month->hasFocus(); }));
  QTest::keyClick(month, Qt::Key_Right);
  EXPECT_EQ(month->GetFocusDate().FormatDigits(), "20030211000000");
  QTest::keyClick(month, Qt::Key_Down);
  EXPECT_EQ(month->GetFocusDate().FormatDigits(), "20030218000000");
  ASSERT_TRUE(PumpUntil([&] { return recorder.handedOver.size() == 2; }))
      << "the two moves reach the browser once";
  ASSERT_EQ(recorder.handedOver[1].size(), 1u);
  EXPECT_EQ(Digits(recorder.handedOver[1][0].GetStart()), "20030218000000");
  EXPECT_TRUE(PumpUntil([&] { return ListCount() == 0; }, 20000));

  const int before = recorder.rebrowses;
  QTest::keyClick(month, Qt::Key_F5);
  EXPECT_TRUE(PumpUntil([&] { return recorder.rebrowses > before; }));
  EXPECT_EQ(month->GetFocusDate().FormatDigits(), "20030218000000");
}

// The O button opens the Options dialog on its calendar page; a new start of the week moves
// the days' columns.
TEST_F(CalendarMonthTest, OptionsFromTheButtonRepaintTheWeek) {
  ShowFebruary();
  CCalendarMonthCtrl* month = Month();
  int page = 0;
  program.answerOptions = [&](const OptionsDialogRequest& request) {
    page = request.startPage;
    request.options->GetCalendarViewOptions().Access()->startOfWeek = 1;
    return OptionsDialogResult{int(ui::IDOK), 0x2};
  };
  // 2003-02-01 was a Saturday: the last column from Sunday, the one before from Monday.
  const int sundayFirst = month->CellRect(DateTimeFields(2003, 2, 1)).left();
  const int cellWidth = month->CellRect(DateTimeFields(2003, 2, 1)).width();
  month->GetButton(CCalendarBaseCtrl::kOptionsButton)->click();
  EXPECT_EQ(page, 131);
  ASSERT_TRUE(PumpUntil([&] {
    return month->CellRect(DateTimeFields(2003, 2, 1)).left() == sundayFirst - cellWidth;
  }));
}

// The mode and the first month shown outlive the window; a damaged stored position shows the
// dated months instead of day 0.
TEST_F(CalendarMonthTest, ModeAndPositionSurviveReopening) {
  Month()->ShowDate(DateTimeFields(2003, 3, 1), false);
  DateTimeFields top;
  Month()->GetTopDate(&top);
  ASSERT_EQ(top.FormatDigits(), "20030301000000");
  ReopenWindow();
  EXPECT_EQ(View()->GetViewMode(), 1);
  Month()->GetTopDate(&top);
  EXPECT_EQ(top.FormatDigits(), "20030301000000");

  browser->RemoveObserver(&recorder);
  CloseWindow(browser);
  options.GetCalendarViewOptions().Access()->monthTime = "20031301000000";
  OpenWindow();
  Month()->GetTopDate(&top);
  EXPECT_EQ(top.year, 2003) << "the dated year, not day 0";
  EXPECT_EQ(top.day, 1);
  EXPECT_GE(top.month, 1);
  EXPECT_LE(top.month, 12);
  EXPECT_FALSE(Month()->CellRect(top).isEmpty());
}

// A picture added to the catalog updates the counts once the burst of changes is over.
TEST_F(CalendarMonthTest, ACatalogChangeUpdatesTheCounts) {
  ShowFebruary();
  const char* added = "2003:02:12 08:00:00";
  MakeDatedJpeg(folder / "added.jpg", added, 7);
  browser->SendCommand(VIEW_REFRESH);
  CFileListController* list = browser->GetFileListController();
  ASSERT_TRUE(PumpUntil(
      [&] {
        if (list->GetItemCount(false) != int(std::size(kTaken)) + 1) return false;
        for (int i = 0; i < list->GetItemCount(false); ++i)
          if (list->GetItem(i)->GetLastScanValue() == 0) return false;
        return true;
      },
      30000));
  std::vector<const char*> taken(std::begin(kTaken), std::end(kTaken));
  taken.push_back(added);
  ASSERT_TRUE(panes_test::AwaitCatalogDates(*View()->GetCache(), taken));
  View()->GetCache()->AddObserver(&recorder);
  const int spans = recorder.spans;
  BrowserCatalogChangeEvent changed;
  changed.code = kBrowserEventCatalogChanged;
  changed.flags = 1;
  for (int i = 0; i < 3; ++i) browser->NotifyObservers(&changed);
  EXPECT_EQ(Month()->LookupCount(DateTimeFields(2003, 2, 12)), 0) << "not before the burst ends";
  EXPECT_TRUE(
      PumpUntil([&] { return Month()->LookupCount(DateTimeFields(2003, 2, 12)) == 1; }, 20000));
  EXPECT_EQ(Month()->LookupCount(DateTimeFields(2003, 2, 10)), 3);
  EXPECT_EQ(recorder.spans - spans, 1) << "one reset";
  View()->GetCache()->RemoveObserver(&recorder);
}

// Closing the window while the counts are being asked for.
TEST_F(CalendarMonthTest, ClosingWhileCountingIsSafe) {
  for (int i = 0; i < 5; ++i) {
    Month()->ShowDate(DateTimeFields(2003, 1 + 2 * i, 1), false);
    View()->GetCache()->Reset();
  }
  browser->RemoveObserver(&recorder);
  CloseWindow(browser);
  EXPECT_FALSE(browser);
}

}  // namespace
