#pragma once
// The real browser window over a real catalog of dated JPEGs, its Calendar pane shown on the
// taken-date field once the catalog holds every picture's date and the counts have been
// asked again. A fixture names its dates, its settings key and how it sets up the calendar
// options; `observer` hears the window's events while it is open.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "dated_catalog.h"
#include "display_host.h"
#include "filelist/file_list_controller.h"
#include "model/data_manager_host.h"
#include "model/date_manager.h"
#include "panes/calendar/calendar_base_ctrl.h"
#include "panes/calendar/calendar_cache.h"
#include "panes/calendar/calendar_view.h"
#include "panes/pane_bars.h"
#include "qt_environment.h"
#include "test_env.h"
#include "window_host_double.h"

namespace panes_test {

class CalendarWindowFixture : public browser_test::BrowserWindowFixture {
 protected:
  static constexpr int kTakenGroup = 8;
  static constexpr int kTakenCode = 61;

  CalendarWindowFixture(const char* settingsKey, std::vector<const char*> taken)
      : options(settingsKey), taken_(std::move(taken)) {}

  static void SetUpTestSuite() {
    BrowserWindowFixture::SetUpTestSuite();
    CDateManager::InstallServices();
  }
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    previousHost_ = DataManagerHostSlot();
    DataManagerHostSlot() = &displayHost_;
    OpenCatalog();
    folder = picora::test::MakeTempDir("calendar-window") / "Dated";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < int(taken_.size()); ++i)
      MakeDatedJpeg(folder / ("d" + std::to_string(i) + ".jpg"), taken_[std::size_t(i)], i);
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    {
      auto calendar = options.GetCalendarViewOptions();
      calendar.Access()->groupName = kTakenGroup;
      calendar.Access()->tagName = kTakenCode;
      SetUpCalendarOptions(*calendar.Access().Get());
    }
    OpenWindow();
  }
  void TearDown() override {
    if (browser && observer) browser->RemoveObserver(observer);
    CloseWindow(browser);
    DataManagerHostSlot() = previousHost_;
    BrowserWindowFixture::TearDown();
  }
  // The calendar options before the first window opens.
  virtual void SetUpCalendarOptions(app::CCalendarViewOptions& calendar) = 0;
  // Once the pane is shown, before its counts are asked again.
  virtual void OnPaneShown() {}

  void OpenWindow() {
    browser =
        std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors, &program});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1400, 800);
    browser->ShowFirstTime();
    browser->BrowsePath(folder.string());
    CFileListController* list = browser->GetFileListController();
    ASSERT_TRUE(picora::test::PumpUntil(
        [&] {
          if (list->GetItemCount(false) != int(taken_.size())) return false;
          for (int i = 0; i < list->GetItemCount(false); ++i)
            if (list->GetItem(i)->GetLastScanValue() == 0) return false;
          return true;
        },
        30000));
    browser->ShowPane(browser->GetCalendarBar(), true);
    ASSERT_TRUE(picora::test::PumpUntil([&] { return Shown() && Shown()->isVisible(); }));
    OnPaneShown();
    // The catalog's dates land after the scan: the window learns of them through the reset a
    // catalog change brings, made here once the window's own first one is over and the
    // catalog holds every date.
    ASSERT_TRUE(picora::test::PumpUntil(
        [&] { return View()->GetCache()->GetRunningThreadCount() == 1; }, 20000));
    ASSERT_TRUE(AwaitCatalogDates(*View()->GetCache(), taken_));
    View()->GetCache()->Reset();
    ASSERT_TRUE(picora::test::PumpUntil(
        [&] { return Shown()->IsSpanKnown() && Shown()->GetColumns() > 0; }, 20000));
    if (observer) browser->AddObserver(observer);
  }
  void ReopenWindow() {
    if (observer) browser->RemoveObserver(observer);
    CloseWindow(browser);
    OpenWindow();
  }
  CCalendarView* View() { return browser->GetCalendarBar()->GetCalendar(); }
  CCalendarBaseCtrl* Shown() { return View() ? View()->GetShownCtrl() : nullptr; }
  int ListCount() { return browser->GetFileListController()->GetItemCount(false); }

  app::COptions options;
  app::CPicoraColorManager colors;
  picora::test::WindowHostDouble program;
  std::unique_ptr<CBrowser> browser;
  std::filesystem::path folder;
  foundation::Observer* observer = nullptr;

 private:
  std::vector<const char*> taken_;
  DisplayHost displayHost_;
  DataManagerHost* previousHost_ = nullptr;
};

}  // namespace panes_test
