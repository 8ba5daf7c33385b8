// The window's date queries over a real catalog of 40 pictures dated over 12 days, two folders
// and a hidden picture on a day of its own: what each query answers under the window's kind
// switches, its hidden-files switch and the all-kinds flag, and a closed catalog's answer.
#include "model/date_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "browse/browse_and_scan_manager.h"
#include "browse/metadata_manager.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "item_fixture.h"
#include "model/data_manager.h"
#include "model/data_manager_host.h"
#include "model/db_notification_handlers.h"
#include "model/dir_entry.h"
#include "model/file_type_registry.h"
#include "model/folder_factory.h"
#include "model/hub_window.h"
#include "platform/datetime.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

using catalog::DBDateTime;

// Unit handed to GetDateCount; with it the tests expect one row per calendar day.
constexpr int kDayUnit = 2;
constexpr int kCatalogDateCode = 18;
constexpr int kPictureCount = 40;
constexpr int kDayCount = 12;
constexpr int kHiddenDay = 20;  // the hidden picture's day, after all the others

// Gives noon on the given day of March 2021. Year, month and hour are the same for every date made
// here, so two of them differ only in the day.
DBDateTime Day(int day) {
  SYSTEMTIME st{};
  st.wYear = 2021;
  st.wMonth = 3;
  st.wDay = WORD(day);
  st.wHour = 12;
  DBDateTime d;
  d.FromSystemTime(st);
  return d;
}

// Drops year, month and hour, which loses nothing here because Day fixes all three.
int DayOf(const DBDateTime& d) {
  return d.ToSystemTime().wDay;
}

// The window settings the test gives the date manager, read through the host.
struct SettingsHost : DataManagerHost {
  bool IsDatabaseLayerLoaded() override { return true; }
  // There are no handlers to give out: SetUp starts the client itself with the fixture's own.
  CDBNotificationHandlers* OpenDatabaseLayer(DataManager&) override { return nullptr; }
  HWND GetMainWindow() override { return nullptr; }
  app::COptions* NewOptions() override { return nullptr; }
  void DeleteOptions(app::COptions*) override {}
  // Ignores the options pointer and returns a copy of settings, so a test changes what the next
  // query sees by assigning host.settings.
  HubDisplaySettings ReadDisplaySettings(app::COptions*) override { return settings; }
  HubDisplaySettings settings;
};

struct Window : HubWindow {};

class DateManagerTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    model_test::PlugInSuite::SetUpTestSuite();
    // A function-local static is initialised once per process, so the services are installed once
    // even if the suite is set up again.
    static const bool ready = [] {
      foundation::ThreadLib::Init();
      FileTypeRegistry::InstallServices();
      InstallMetadataService();
      RegisterBrowseAndScanServices();
      CDateManager::InstallServices();
      return true;
    }();
    (void)ready;
  }
  static void TearDownTestSuite() { model_test::PlugInSuite::TearDownTestSuite(); }

  void SetUp() override {
    // The slot holds a plain pointer to a member of this fixture, so the earlier host is kept and
    // put back in TearDown before the fixture is destroyed.
    previousHost_ = DataManagerHostSlot();
    DataManagerHostSlot() = &host;
    FolderFactory::Init();
    ASSERT_EQ(catalog::DBClientStartup(&handlers), 1);
    // Set only after a successful start: TearDown runs even when an ASSERT in SetUp fails, and
    // must not stop a client that never started.
    clientUp_ = true;
    const fs::path t = picora::test::MakeTempDir("date-manager");
    const std::string catalogFolder = (t / "catalog").string() + "/";
    catalog::CLocalDatabase db(catalogFolder);
    ASSERT_EQ(catalog::DBCreateCatalog(&db), catalog::kClientOk);
    hub = std::make_unique<DataManager>(catalogFolder);
    FolderFactory::LoadCatalogIds(hub.get());
    auto* metadata = dynamic_cast<CMetadataManager*>(hub->GetMetadataManager());
    ASSERT_TRUE(metadata);
    // The catalog's own date of an item (the one SetDatabaseTime writes) is client field 18;
    // 11 is the file's creation time.
    ASSERT_TRUE(metadata->GetFieldSetFieldId(1, kCatalogDateCode, dateField));

    const fs::path photos = t / "photos";
    fs::create_directories(photos);
    // Picture 0 falls on day 1, picture 11 on day 12 and picture 12 on day 1 again. Forty pictures
    // thus give days 1 to 4 four each and days 5 to 12 three each: 16 + 24 = 40.
    for (int i = 0; i < kPictureCount; ++i)
      Catalogue(photos / ("p" + std::to_string(i) + ".jpg"), 1 + i % kDayCount, false);
    Catalogue(photos / ".secret.jpg", kHiddenDay, true);
    // The folders get catalog rows but no date from the test, and the expected totals leave them
    // out.
    for (const char* folder : {"sub1", "sub2"}) {
      fs::create_directories(photos / folder);
      const DirEntryRefCountPtr item = hub->LookupItem((photos / folder).string());
      ASSERT_TRUE(item && item->GetAssetId(2) > 0) << folder;
    }
    dates = hub->GetDateManager();
    ASSERT_TRUE(dates);
  }
  void TearDown() override {
    // The hub goes first, while the client is still running; the folder IDs and the host slot
    // follow after the client has stopped.
    hub.reset();
    if (clientUp_) {
      catalog::DBClientStop();
      catalog::DBClientShutdown();
    }
    FolderFactory::ForgetCatalogIds();
    FolderFactory::Exit();
    DataManagerHostSlot() = previousHost_;
  }
  // The picture must be on disk before it is looked up, and mode 2 must yield a row ID before the
  // date and hidden mark are set. UpdateAssetRecord comes last so that it follows both changes.
  void Catalogue(const fs::path& file, int day, bool hidden) {
    model_test::WritePicture(file, 8, 8);
    const DirEntryRefCountPtr item = hub->LookupItem(file.string());
    ASSERT_TRUE(item);
    ASSERT_GT(item->GetAssetId(2), 0) << file;
    item->SetDatabaseTime(Day(day), 2);
    if (hidden) item->SetHidden(true, 2);
    item->UpdateAssetRecord(false);
  }
  // Days with their counts, as the window with these settings sees them.
  std::vector<std::pair<int, int>> Counts(bool allKinds, BOOL* answer = nullptr) {
    // Both start at values no good answer has: a non-null dummy pointer and a count of -1. A count
    // of 0 with rows still at 0x1 would therefore show that the query left the pointer unset. The
    // dummy is never dereferenced, since the loop needs a positive count.
    catalog::CDBDateCountRec* rows = reinterpret_cast<catalog::CDBDateCountRec*>(0x1);
    std::int32_t count = -1;
    const BOOL ok = dates->GetDateCount(dateField, DBDateTime(), DBDateTime(), kDayUnit, &rows,
                                        &count, allKinds, &window);
    if (answer) *answer = ok;
    std::vector<std::pair<int, int>> out;
    for (int i = 0; rows && i < count; ++i) out.emplace_back(DayOf(rows[i].date), rows[i].count);
    // The caller owns the array and frees it with delete[], after the loop has copied what it
    // needs. A count of 0 or -1 leaves nothing to free.
    if (count > 0) delete[] rows;
    if (count == 0) {
      EXPECT_EQ(rows, nullptr);
    }
    return out;
  }

  SettingsHost host;
  Window window;
  CDBNotificationHandlers handlers;
  // Declared after host, window and handlers, so it would be destroyed before them even without
  // the reset in TearDown.
  std::unique_ptr<DataManager> hub;
  CDateManager* dates = nullptr;
  std::int64_t dateField = 0;

 private:
  DataManagerHost* previousHost_ = nullptr;
  bool clientUp_ = false;
};

// Clears showAllFiles and sets every other switch used here explicitly, so that none of them keeps
// its default.
HubDisplaySettings Only(bool images, bool folders, bool media, bool archives, bool hidden) {
  HubDisplaySettings s;
  s.showAllFiles = false;
  s.showImageFiles = images;
  s.showFolders = folders;
  s.showMediaFiles = media;
  s.showArchiveFiles = archives;
  s.showHiddenFiles = hidden;
  return s;
}

TEST_F(DateManagerTest, QueriesFollowTheWindowsKindAndHiddenSwitches) {
  HubDisplaySettings every;
  every.showHiddenFiles = false;
  HubDisplaySettings everyWithHidden = every;
  everyWithHidden.showHiddenFiles = true;
  struct Case {
    const char* name;
    HubDisplaySettings settings;
    bool allKinds;
    // The hidden picture's day counts too, giving 13 where hidden files are shown.
    int days;      // days with pictures
    int firstDay;  // of the range (0: none)
    int lastDay;
  } cases[] = {
      {"every kind, hidden files not shown", every, false, kDayCount, 1, kDayCount},
      {"every kind with hidden files", everyWithHidden, false, kDayCount + 1, 1, kHiddenDay},
      {"pictures only", Only(true, false, false, false, false), false, kDayCount, 1, kDayCount},
      {"media only: asked, and nothing found", Only(false, false, true, false, false), false, 0, 0,
       0},
      {"folders only: nothing to ask", Only(false, true, false, false, false), false, 0, 0, 0},
      {"no kind selected", Only(false, false, false, false, false), false, 0, 0, 0},
      {"all kinds over a folders-only view", Only(false, true, false, false, false), true,
       kDayCount, 1, kDayCount},
      {"all kinds still honour hidden files", Only(false, true, false, false, true), true,
       kDayCount + 1, 1, kHiddenDay},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host.settings = c.settings;
    BOOL answer = FALSE_;
    const auto counts = Counts(c.allKinds, &answer);
    // An empty result is still a success: the media-only and folders-only cases also expect TRUE_.
    EXPECT_EQ(answer, TRUE_);
    ASSERT_EQ(int(counts.size()), c.days);
    int total = 0;
    for (const auto& [day, n] : counts) total += n;
    // Twelve days hold the 40 visible pictures; a thirteenth adds the hidden one, making 41. The
    // rows must come in date order, as the first is taken to be day 1, which holds pictures 0, 12,
    // 24 and 36.
    if (c.days >= kDayCount) {
      EXPECT_EQ(total, kPictureCount + (c.days > kDayCount ? 1 : 0));
      EXPECT_EQ(counts.front(), std::make_pair(1, 4)) << "40 pictures over 12 days: 4 on day 1";
    }

    DBDateTime first, last;
    EXPECT_EQ(dates->GetDateRange(dateField, DBDateTime(), DBDateTime(), &first, &last, c.allKinds,
                                  &window),
              TRUE_);
    if (c.firstDay) {
      EXPECT_EQ(DayOf(first), c.firstDay);
      EXPECT_EQ(DayOf(last), c.lastDay);
    }
    // Without any dated picture there are no neighbouring days to look for.
    if (!c.days) continue;
    DBDateTime next, previous;
    // Day 3 has pictures of its own at exactly this time, so answers of 4 and 2 show that both
    // searches leave out the date they start from.
    EXPECT_EQ(dates->GetNextDate(dateField, Day(3), &next, c.allKinds, &window), TRUE_);
    EXPECT_EQ(DayOf(next), 4);
    EXPECT_EQ(dates->GetPreviousDate(dateField, Day(3), &previous, c.allKinds, &window), TRUE_);
    EXPECT_EQ(DayOf(previous), 2);
    DBDateTime after;
    // With hidden files off the last day is 12, so finding a date here would mean that the hidden
    // picture on day 20 had slipped through.
    const BOOL afterLast =
        dates->GetNextDate(dateField, Day(c.lastDay), &after, c.allKinds, &window);
    EXPECT_EQ(afterLast, FALSE_) << "no date after the last one";
  }
}

// The four queries run only for their entries in the hub's timing table, so their answers are
// ignored. Other rows may be present: each name just has to occur.
TEST_F(DateManagerTest, EachQueryIsTimedUnderItsName) {
  host.settings = HubDisplaySettings{};
  Counts(false);
  DBDateTime first, last, next;
  dates->GetDateRange(dateField, DBDateTime(), DBDateTime(), &first, &last, false, &window);
  dates->GetNextDate(dateField, Day(1), &next, false, &window);
  dates->GetPreviousDate(dateField, Day(5), &next, false, &window);
  std::vector<std::string> names;
  for (const CFunctionTime& row : hub->GetTimingTable().Snapshot()) names.push_back(row.text);
  for (const char* name : {"GetDateCount", "GetDateRange", "GetNextDate", "GetPreviousDate"})
    EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST_F(DateManagerTest, AClosedCatalogAnswersFalseAndInventsNoDates) {
  host.settings = HubDisplaySettings{};
  // The client is stopped under a live hub, so the queries below run through a date manager that
  // was set up while the catalog was open.
  catalog::DBClientStop();
  catalog::DBClientShutdown();
  // Starts as TRUE_, so the FALSE_ expected below has to come from the query.
  BOOL answer = TRUE_;
  EXPECT_TRUE(Counts(false, &answer).empty());
  EXPECT_EQ(answer, FALSE_);
  DBDateTime first, last, next;
  EXPECT_EQ(
      dates->GetDateRange(dateField, DBDateTime(), DBDateTime(), &first, &last, false, &window),
      FALSE_);
  EXPECT_TRUE(first.IsEmpty());
  EXPECT_TRUE(last.IsEmpty());
  EXPECT_EQ(dates->GetNextDate(dateField, Day(1), &next, true, &window), FALSE_);
  EXPECT_EQ(dates->GetPreviousDate(dateField, Day(5), &next, true, &window), FALSE_);
  // With nothing to ask the answer needs no catalog.
  host.settings = Only(false, true, false, false, false);
  // The same closed catalog now gives TRUE_ with no rows, because a folders-only view without the
  // all-kinds flag selects no kind that has dates to count.
  EXPECT_TRUE(Counts(false, &answer).empty());
  EXPECT_EQ(answer, TRUE_);
  // clientUp_ is still true, so TearDown will stop the client once more and needs it running.
  ASSERT_EQ(catalog::DBClientStartup(&handlers), 1);  // TearDown stops it again
}

}  // namespace
