// A folder of pictures taken over two years, catalogued by the real browser window with the
// program's own settings: each picture's catalog date is when it was taken (EXIF
// DateTimeOriginal, written by exiftool), or its file's date where it has none; the calendar
// counts those months and a thumbnail's date line shows that date. A catalog date given
// later survives a rescan of the changed file.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "dated_catalog.h"
#include "display_host.h"
#include "filelist/file_list_controller.h"
#include "foundation/util/format_helpers.h"
#include "model/data_manager_host.h"
#include "model/date_manager.h"
#include "panes/calendar/calendar_cache.h"
#include "panes/calendar/calendar_view.h"
#include "panes/pane_bars.h"
#include "qt_environment.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using foundation::DateTimeFields;
using picora::test::PumpUntil;

// Three pictures over two years, and one without EXIF whose file is dated in between.
constexpr const char* kTaken[] = {"2021:03:14 09:30:00", "2021:11:02 18:05:00",
                                  "2022:08:20 07:45:00"};
constexpr const char* kUndatedFileTime = "2022-01-15 12:00:00";
constexpr const char* kUndatedAsTaken = "2022:01:15 12:00:00";

class CalendarDatesTakenTest : public browser_test::BrowserWindowFixture {
 protected:
  static void SetUpTestSuite() {
    BrowserWindowFixture::SetUpTestSuite();
    CDateManager::InstallServices();
  }
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    previousHost_ = DataManagerHostSlot();
    DataManagerHostSlot() = &displayHost_;
    OpenCatalog();
    folder = picora::test::MakeTempDir("dates-taken") / "Trips";
    fs::create_directories(folder);
    for (int i = 0; i < int(std::size(kTaken)); ++i)
      panes_test::MakeDatedJpeg(folder / ("t" + std::to_string(i) + ".jpg"), kTaken[i], i);
    const std::string undated = (folder / "undated.jpg").string();
    ASSERT_EQ(std::system(("convert -size 16x16 xc:gray '" + undated + "' && touch -d '" +
                           kUndatedFileTime + "' '" + undated + "'")
                              .c_str()),
              0);
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
  }
  void TearDown() override {
    CloseWindow(browser);
    DataManagerHostSlot() = previousHost_;
    BrowserWindowFixture::TearDown();
  }
  void OpenAndCatalogue() {
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1200, 700);
    browser->ShowFirstTime();
    browser->BrowsePath(folder.string());
    CFileListController* list = browser->GetFileListController();
    ASSERT_TRUE(PumpUntil(
        [&] {
          if (list->GetItemCount(false) != 4) return false;
          for (int i = 0; i < 4; ++i)
            if (!list->GetItem(i)->IsCatalogued()) return false;
          return true;
        },
        30000));
    browser->ShowPane(browser->GetCalendarBar(), true);
    ASSERT_TRUE(PumpUntil([&] { return View() && View()->GetCache() && View()->isVisible(); }));
    cache = View()->GetCache();
  }
  CCalendarView* View() { return browser->GetCalendarBar()->GetCalendar(); }
  // The months the calendar counts from 2020 to 2023, as "YYYYMM" -> pictures.
  std::map<std::string, int> Months() {
    std::map<std::string, int> months;
    for (int year = 2020; year <= 2023; ++year) {
      DateTimeFields at(year, 1, 1), next;
      // Stepping from date to date through the catalog, as the calendar's arrows do.
      at = at - foundation::DateTimeSpan(0, 0, 0, 1);
      while (cache->GetNextDate(at, &next) && next.year == year) {
        ++months[next.FormatDigits().substr(0, 6)];
        at = next;
      }
    }
    return months;
  }
  std::int64_t TakenValue(const char* taken) {
    const DateTimeFields d = panes_test::TakenFields(taken);
    SYSTEMTIME t{};
    t.wYear = WORD(d.year), t.wMonth = WORD(d.month), t.wDay = WORD(d.day);
    t.wHour = WORD(d.hour), t.wMinute = WORD(d.minute), t.wSecond = WORD(d.second);
    FILETIME f{};
    EXPECT_TRUE(platform::SystemTimeToFileTime(&t, &f));
    return std::int64_t(f.Value());
  }
  DirEntryRefCountPtr Item(const std::string& name) {
    return hub->LookupItem((folder / name).string());
  }

  app::COptions options{"Software\\PicoraTest\\CalendarDatesTaken"};
  app::CPicoraColorManager colors;
  std::unique_ptr<CBrowser> browser;
  fs::path folder;
  CCalendarCache* cache = nullptr;

 private:
  panes_test::DisplayHost displayHost_;
  DataManagerHost* previousHost_ = nullptr;
};

TEST_F(CalendarDatesTakenTest, TheCalendarAndTheCaptionsShowWhenThePicturesWereTaken) {
  OpenAndCatalogue();
  ASSERT_TRUE(
      panes_test::AwaitCatalogDates(*cache, {kTaken[0], kTaken[1], kUndatedAsTaken, kTaken[2]}));
  EXPECT_EQ(Months(), (std::map<std::string, int>{
                          {"202103", 1}, {"202111", 1}, {"202201", 1}, {"202208", 1}}));

  // Each item's catalog date, and the date line under its thumbnail.
  CFileListController* list = browser->GetFileListController();
  const struct {
    const char* name;
    const char* taken;
  } cases[] = {{"t0.jpg", kTaken[0]}, {"t2.jpg", kTaken[2]}, {"undated.jpg", kUndatedAsTaken}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DirEntryRefCountPtr item = Item(c.name);
    ASSERT_TRUE(item);
    catalog::DBDateTime date;
    ASSERT_TRUE(item->GetDatabaseTime(date, 2));
    EXPECT_EQ(std::int64_t(date.Value()), TakenValue(c.taken));
    int index = -1;
    for (int i = 0; i < list->GetItemCount(true); ++i)
      if (list->GetItem(i) == item) index = i;
    ASSERT_GE(index, 0);
    std::string line;
    ASSERT_TRUE(list->GetThumbCaptionField(index, 1, line));
    EXPECT_EQ(line, foundation::FormatFileTimeLocal(date.ToFileTime(), true, true));
  }
}

TEST_F(CalendarDatesTakenTest, ACatalogDateGivenLaterSurvivesARescanOfTheChangedFile) {
  OpenAndCatalogue();
  DirEntryRefCountPtr item = Item("t1.jpg");
  ASSERT_TRUE(item);
  const std::uint64_t given = std::uint64_t(TakenValue("2019:06:01 08:00:00"));
  ASSERT_TRUE(item->SetDatabaseTime(FILETIME::From(given)));
  // The file changes; the window's refresh catalogues it again.
  ASSERT_EQ(std::system(("touch '" + (folder / "t1.jpg").string() + "'").c_str()), 0);
  const std::uint64_t scannedBefore = item->GetLastScanValue();
  browser->BrowsePath(folder.string());
  ASSERT_TRUE(
      PumpUntil([&] { return Item("t1.jpg")->GetLastScanValue() != scannedBefore; }, 30000));
  catalog::DBDateTime date;
  ASSERT_TRUE(Item("t1.jpg")->GetDatabaseTime(date, 2));
  EXPECT_EQ(date.Value(), given);
}

}  // namespace
