// The backup reminder: the due test with a clock of the test's own (every interval, month ends
// that other months lack, a leap day, a stored time still to come, no stored time at all), and
// the reminder dialog's answers.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTimer>
#include <chrono>
#include <functional>

#include "foundation/registry/reg_key.h"
#include "maintenance/commands/backup_reminder_dialog.h"
#include "maintenance/commands/db_maintenance_commands.h"
#include "maintenance/last_backup_time.h"
#include "platform/registry.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/messages.h"

namespace {

using namespace maintenance;
using namespace std::chrono;

// Registry key that SetUp and TearDown delete, so no stored time or interval passes from one test
// to the next.
constexpr const char* kRoot = "Software\\PicoraTest\\BackupDue";

// Counts seconds from the start of 1970 with no time zone applied, the same unit that
// WriteLastBackupTime and the clock use here. At(2023, 6, 15, 9) is 19523 days and 9 hours, so
// 1686819600.
std::int64_t At(int y, unsigned m, unsigned d, int hour, int minute = 0, int second = 0) {
  // The type is spelled std::chrono::day because the variable being declared is already called day
  // inside its own initializer.
  const sys_days day{year{y} / month{m} / std::chrono::day{d}};
  return (sys_seconds{day} + hours{hour} + minutes{minute} + seconds{second})
      .time_since_epoch()
      .count();
}

struct DueCase {
  const char* what;
  std::int64_t now;
  std::optional<std::int64_t> last;  // none: no stored time
  std::optional<DWORD> interval;     // none: no stored interval (one month)
  bool due;
};

class BackupDue : public ::testing::Test {
 protected:
  void SetUp() override {
    picora::test::TempRoot();
    // A run that broke off before TearDown leaves its key behind, so the tree goes before the test
    // as well.
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kRoot);
  }
  void TearDown() override { platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kRoot); }
  // Writes just the values the case has; an empty optional leaves its value out of the registry.
  static void Store(const DueCase& c) {
    // Without this, the case with no stored interval would still find the 2 of the case before it,
    // which is one month too, and would pass without testing the default.
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kRoot);
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, kRoot);
    // Tests for presence, not for zero: interval 0 is a real choice, one week.
    if (c.interval) key.SetDWORD(kBackupIntervalValue, *c.interval);
    if (c.last) WriteLastBackupTime(kRoot, *c.last);
  }
};

// Intervals 0, 1 and 6 are fixed spans (7, 14 and 365 days), while 2 to 5 step back 1, 2, 3 and 6
// calendar months. A backup is due once the stored time is at or before that point, so exact cases
// are due and those a second or a day short are not.
TEST_F(BackupDue, EveryIntervalAndTheEdgesOfTheCalendar) {
  const std::int64_t now = At(2023, 6, 15, 9);
  const std::vector<DueCase> cases = {
      {"one week, exactly", now, now - 604800, 0, true},
      {"one week, a second short", now, now - 604799, 0, false},
      {"two weeks, exactly", now, now - 1209600, 1, true},
      {"two weeks, a second short", now, now - 1209599, 1, false},
      {"one month", now, At(2023, 5, 15, 9), 2, true},
      {"one month, a second short", now, At(2023, 5, 15, 9, 0, 1), 2, false},
      {"no interval stored is one month", now, At(2023, 5, 15, 9), std::nullopt, true},
      {"two months", now, At(2023, 4, 15, 9), 3, true},
      {"two months, a day short", now, At(2023, 4, 16, 9), 3, false},
      {"three months", now, At(2023, 3, 15, 9), 4, true},
      {"six months, across the year", At(2024, 2, 10, 9), At(2023, 8, 10, 9), 5, true},
      {"six months, a day short", At(2024, 2, 10, 9), At(2023, 8, 11, 9), 5, false},
      {"one year is 365 days", now, now - 31536000, 6, true},
      {"one year, a second short", now, now - 31535999, 6, false},
      {"interval 7 never", now, At(2000, 1, 1, 0), 7, false},
      // 31 March back one month is the last day of February, never early March.
      {"31 March: the end of February", At(2023, 3, 31, 10), At(2023, 2, 28, 10), 2, true},
      {"31 March: 2 March is not a month ago", At(2023, 3, 31, 10), At(2023, 3, 2, 10), 2, false},
      {"31 May back three months: 29 February", At(2024, 5, 31, 12), At(2024, 2, 29, 12), 4, true},
      {"31 May back three months: 1 March", At(2024, 5, 31, 12), At(2024, 3, 1, 12), 4, false},
      {"29 February back one month", At(2024, 2, 29, 8), At(2024, 1, 29, 8), 2, true},
      {"29 February back one month, a second short", At(2024, 2, 29, 8), At(2024, 1, 29, 8, 0, 1),
       2, false},
      {"from 29 February one year on", At(2025, 2, 28, 8), At(2024, 2, 29, 8), 6, true},
      {"a stored time still to come", now, now + 3600, 0, false},
      {"the stored time is now", now, now, 0, false},
  };
  for (const DueCase& c : cases) {
    SCOPED_TRACE(c.what);
    Store(c);
    maintenance::DBMaintenanceCommands commands("/catalog", kRoot);
    // The clock refers to the loop's case, which outlives the commands object made in the same
    // round.
    commands.SetClock([&] { return c.now; });
    EXPECT_EQ(commands.IsBackupDue(), c.due);
    // The stored time is left as it was.
    std::int64_t stored = 0;
    // Each row must give a stored time, since *c.last is read below. The time still to come also
    // has to survive: it is neither due nor replaced by now.
    ASSERT_TRUE(ReadLastBackupTime(kRoot, stored));
    EXPECT_EQ(stored, *c.last);
  }
}

// The due test writes as well as reads here: with no usable time stored it answers false and
// stores the clock's time as the start of the count.
TEST_F(BackupDue, WithoutAStoredTimeTheCountStartsNow) {
  const std::int64_t now = At(2023, 6, 15, 9);
  maintenance::DBMaintenanceCommands commands("/catalog", kRoot);
  commands.SetClock([&] { return now; });
  EXPECT_FALSE(commands.IsBackupDue());
  std::int64_t stored = 0;
  ASSERT_TRUE(ReadLastBackupTime(kRoot, stored));
  EXPECT_EQ(stored, now);
  // A stored value of another size is no time either.
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, kRoot);
  const BYTE shortValue[4] = {1, 2, 3, 4};
  key.SetBinary(kLastBackupValue, shortValue, sizeof shortValue);
  // The clock moves on 100 days with no interval stored, so one month applies. Had the count from
  // the first call survived, a backup would be due; false shows that the four-byte value made it
  // start again.
  commands.SetClock([&] { return now + 100 * 86400; });
  EXPECT_FALSE(commands.IsBackupDue());
  ASSERT_TRUE(ReadLastBackupTime(kRoot, stored));
  EXPECT_EQ(stored, now + 100 * 86400);
}

TEST_F(BackupDue, TheCommandsKeepTheirFoldersAndOfferTheirTools) {
  maintenance::DBMaintenanceCommands commands("/data/catalog", "Software\\Zav Systems\\Picora\\70");
  // The folder gains a slash at its end, and the maintenance key is the given key with DBMaint
  // below it.
  EXPECT_EQ(commands.GetCatalogFolder(), "/data/catalog/");
  EXPECT_EQ(commands.MaintenanceKey(), "Software\\Zav Systems\\Picora\\70\\DBMaint");
  EXPECT_TRUE(commands.Succeeded());
  for (DBMaintenanceTool offered :
       {DBMaintenanceTool::kBackup, DBMaintenanceTool::kRestore, DBMaintenanceTool::kImport,
        DBMaintenanceTool::kOptimize, DBMaintenanceTool::kExport,
        DBMaintenanceTool::kMaintenanceDialog, DBMaintenanceTool::kConvert})
    EXPECT_TRUE(commands.Offers(offered));
  {
    // An empty Wine prefix holds no older catalog: nothing is asked.
    const picora::test::ScopedEnv prefix("WINEPREFIX",
                                         picora::test::MakeTempDir("empty-prefix").string());
    EXPECT_FALSE(commands.CheckForOldCatalog(nullptr));
  }
  EXPECT_EQ(commands.CreateTitleFont().weight(), QFont::Bold);
  // Comparing addresses shows that both calls return the same font object, not two equal ones.
  EXPECT_EQ(&commands.CreateTitleFont(), &commands.CreateTitleFont()) << "made once";
}

// Answers the reminder once it shows: `act` on the dialog, then OK or Cancel.
void AnswerReminder(const std::function<void(CBackupReminderDlg&)>& act, UINT button,
                    std::string* text) {
  // Call this before the dialog opens: the timer fires from the event loop, which the modal dialog
  // keeps running while its caller waits. The lambda copies its captures because this function has
  // returned by then; the string behind text must still exist.
  QTimer::singleShot(0, [=] {
    auto* dialog = dynamic_cast<CBackupReminderDlg*>(QApplication::activeModalWidget());
    if (!dialog) {
      AnswerReminder(act, button, text);  // not shown yet: look again
      return;
    }
    // The text is read before any click, as the last click ends the dialog.
    if (text) *text = dialog->GetDlgItemText(CBackupReminderDlg::kText);
    if (act) act(*dialog);
    static_cast<QAbstractButton*>(dialog->GetDlgItem(button))->click();
  });
}

// Presses the control as a user would, so the dialog's own handlers run. The cast is unchecked: id
// must name a button.
void Click(CBackupReminderDlg& dialog, UINT id) {
  static_cast<QAbstractButton*>(dialog.GetDlgItem(id))->click();
}

// OK takes both the radio choice and the tick, while Cancel means no backup now and drops the
// tick, so reminders go on.
TEST_F(BackupDue, TheReminderAnswers) {
  struct Case {
    const char* what;
    std::function<void(CBackupReminderDlg&)> act;
    UINT button;
    bool backUpNow, keepReminding;
  };
  const std::vector<Case> cases = {
      {"OK as it opens: back up now", nullptr, ui::IDOK, true, true},
      {"Cancel", nullptr, ui::IDCANCEL, false, true},
      {"No, then OK", [](CBackupReminderDlg& d) { Click(d, CBackupReminderDlg::kNoRadio); },
       ui::IDOK, false, true},
      {"No and Yes again, then OK",
       [](CBackupReminderDlg& d) {
         Click(d, CBackupReminderDlg::kNoRadio);
         Click(d, CBackupReminderDlg::kYesRadio);
       },
       ui::IDOK, true, true},
      {"do not remind, then OK",
       [](CBackupReminderDlg& d) { Click(d, CBackupReminderDlg::kDoNotRemind); }, ui::IDOK, true,
       false},
      {"do not remind, then Cancel",
       [](CBackupReminderDlg& d) { Click(d, CBackupReminderDlg::kDoNotRemind); }, ui::IDCANCEL,
       false, true},
  };
  const std::int64_t now = At(2023, 6, 15, 9);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the time and the interval reach the registry: 90 days ago with interval 3, two months.
    // The other fields are fillers.
    Store({"", now, now - 90 * 86400, 3, true});
    maintenance::DBMaintenanceCommands commands("/catalog", kRoot);
    commands.SetClock([&] { return now; });
    std::string text;
    AnswerReminder(c.act, c.button, &text);
    // Starts as the opposite of the expected answer, so the check below passes only if the call
    // sets it.
    bool keep = !c.keepReminding;
    EXPECT_EQ(commands.ShowBackupReminder(nullptr, keep), c.backUpNow);
    EXPECT_EQ(keep, c.keepReminding);
    std::string expected = resources::LoadString(6301);
    // The two characters of the %s give way to string 6251, the text expected while interval 3 is
    // stored.
    expected.replace(expected.find("%s"), 2, resources::LoadString(6251));
    EXPECT_EQ(text, expected);
    // Asked now: the next reminder counts from this moment.
    std::int64_t stored = 0;
    // This holds after Cancel too: being asked is enough to restart the count.
    ASSERT_TRUE(ReadLastBackupTime(kRoot, stored));
    EXPECT_EQ(stored, now);
  }
  // Interval 7 is the one that never falls due, and it has no name.
  EXPECT_EQ(CBackupReminderDlg::IntervalName(7), "");
  EXPECT_EQ(CBackupReminderDlg::IntervalName(0), resources::LoadString(6245));
}

}  // namespace
