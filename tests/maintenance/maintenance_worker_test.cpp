// The maintenance wizard's engine: the worker runs an operation whose catalog requests report
// through the request callbacks to a progress target, and meets their end through the
// meeting's semaphore; then the export target's checks and the import's image-type map.
#include "maintenance/tools/maintenance_worker.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <climits>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <vector>

#include "catalog/client/db_entry_points.h"
#include "maintenance/tools/browse_for_path.h"
#include "maintenance/tools/export_target.h"
#include "maintenance_fixture.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace maintenance;
using maintenance_test::MaintenanceFixture;

// The progress page as a test sees it: every event in order, and a wait for the worker's end.
class RecordingTarget : public MaintenanceProgressTarget {
 public:
  // The meeting's callbacks post here as well as the worker, so the event is stored and the waiter
  // notified under the same lock that WaitForEnd and Events take.
  void Post(ProgressEvent event) override {
    std::lock_guard guard(lock_);
    events_.push_back(std::move(event));
    changed_.notify_all();
  }
  // The events once the worker said it ended (a generous bound; fails the test past it).
  std::vector<ProgressEvent> WaitForEnd() {
    // A unique_lock rather than a guard, because wait_for has to let go of lock_ while it sleeps;
    // otherwise Post could not add the end it waits for.
    std::unique_lock guard(lock_);
    // The predicate looks at the last event alone, so an end counts while nothing has been posted
    // after it. Either kind of end will do: the operation ended, or it did not run and the page
    // stays.
    const bool ended = changed_.wait_for(guard, std::chrono::minutes(2), [&] {
      return !events_.empty() && (events_.back().kind == ProgressEvent::kOperationEnded ||
                                  events_.back().kind == ProgressEvent::kStayWithBack);
    });
    // An EXPECT, since a fatal assertion cannot return from a function with a result. After a
    // timeout the caller still gets what has arrived, which is why the tests check the size before
    // they index.
    EXPECT_TRUE(ended);
    return events_;
  }
  // For reading without a wait: the callback test has no worker, so no end event would come and
  // WaitForEnd would run out its two minutes.
  std::vector<ProgressEvent> Events() {
    std::lock_guard guard(lock_);
    return events_;
  }

 private:
  // Guards events_; changed_ is signalled under it on each post.
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<ProgressEvent> events_;
};

class MaintenanceWorker : public MaintenanceFixture {};

TEST_F(MaintenanceWorker, RequestsReportThroughTheCallbackAndTheWorkerWaitsForTheirEnd) {
  Catalogue(MakePictures(root / "pictures", 6));
  // Nothing creates this path under the fixture's folder, so the import has nothing to read and
  // must end in a failure.
  const std::string missing = (root / "no-such-copy").string() + "/";
  // An operation as the wizard's are written: each request sent, then waited for; a failure
  // is the wizard's status.
  struct Case {
    const char* name;
    // Gives back the code of sending the request, which WaitFor takes. The meeting's address goes
    // along as the callback's context, so the meeting has to outlive the request.
    std::function<int(RequestMeeting&)> send;
    bool succeeds;
  } cases[] = {
      {"optimise",
       [&](RequestMeeting& m) {
         return catalog::DBAsyncOptimizeDB(new catalog::CLocalDatabase(catalogFolder),
                                           &PostProgressText, &m, 7);
       },
       true},
      {"import of a copy that is not there",
       [&](RequestMeeting& m) {
         return catalog::DBAsyncImportCatalog(new catalog::CLocalDatabase(catalogFolder),
                                              &PostProgressText, &m, 0, missing.c_str(), 0, 345, "",
                                              "");
       },
       false},
      {"request without a catalog",
       [&](RequestMeeting& m) {
         // With no catalog to work on, the wait must still come back with a failing code. If it
         // did not, the worker would never post its end and the test would fail on WaitForEnd's
         // time limit.
         return catalog::DBAsyncOptimizeDB(nullptr, &PostProgressText, &m, 7);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MaintenanceWizardData data;
    data.operation = kOperationOptimize;
    // Declared before the worker, as are data and result, so all three are still there while the
    // worker runs and when it is destroyed.
    RecordingTarget target;
    int result = 0;
    {
      // The block ends the worker's life before result and data.status are read below.
      DBMaintenanceWorkerThread worker(
          data, target, [&](MaintenanceWizardData& d, RequestMeeting& meeting) {
            target.Post(ProgressEvent::Step(0, StepState::kRunning));
            // Begin goes before the send: the request runs on its own and its callback may report,
            // or even finish, before WaitFor is reached.
            meeting.Begin();
            result = meeting.WaitFor(c.send(meeting));
            // Failure alone is written here. The success the test expects at the end is in the
            // status without the operation's help.
            if (result != catalog::kClientOk) d.status = kMaintenanceFailed;
            target.Post(ProgressEvent::Step(
                0, result == catalog::kClientOk ? StepState::kDone : StepState::kFailed));
            // Says that the operation ran, not that it succeeded; a failed request returns 1 too
            // and shows through d.status. A 0 would make the worker post kStayWithBack instead of
            // the end.
            return 1;
          });
      worker.Start();
      const auto events = target.WaitForEnd();
      // The least there can be: the running step, the closing step and the worker's end, with the
      // request's texts between the first two. Fatal, because size() - 2 is used as an index
      // below.
      ASSERT_GE(events.size(), 3u);
      EXPECT_EQ(events.front().kind, ProgressEvent::kStep);
      EXPECT_EQ(events.back().kind, ProgressEvent::kOperationEnded);
      // The row's end comes after every report of the request: the worker waited for it.
      const ProgressEvent& rowEnd = events[events.size() - 2];
      EXPECT_EQ(rowEnd.kind, ProgressEvent::kStep);
      EXPECT_EQ(rowEnd.state, c.succeeds ? StepState::kDone : StepState::kFailed);
    }
    // Compares success with success, so the case does not depend on which failure code comes back;
    // the code is printed if they differ.
    EXPECT_EQ(result == catalog::kClientOk, c.succeeds) << result;
    EXPECT_EQ(data.status, c.succeeds ? kMaintenanceSucceeded : kMaintenanceFailed);
  }
  // The catalog still opens, alone, after the requests.
  catalog::CLocalDatabase db(catalogFolder);
  std::int32_t ticket = 0;
  EXPECT_EQ(catalog::DBOpenExclusiveConnection(&db, &ticket), catalog::kClientOk);
  catalog::DBCloseExclusiveConnection(&db);
}

// The operation's return value alone picks the end: 0 gives kStayWithBack, 1 gives
// kOperationEnded. The operation posts nothing itself, so the single event also shows that the
// worker adds no other.
TEST(MaintenanceWorkerEnd, AnOperationThatDidNotRunStaysOnTheProgressPage) {
  for (const int ran : {0, 1}) {
    MaintenanceWizardData data;
    RecordingTarget target;
    DBMaintenanceWorkerThread worker(data, target,
                                     [&](MaintenanceWizardData&, RequestMeeting&) { return ran; });
    worker.Start();
    const auto events = target.WaitForEnd();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, ran ? ProgressEvent::kOperationEnded : ProgressEvent::kStayWithBack);
  }
}

// A status as a request hands it to its callback, with code and progress set and the other fields
// as they are by default.
catalog::AsyncQueryStatus Status(int code, int progress) {
  catalog::AsyncQueryStatus s;
  s.code = code;
  s.progress = progress;
  return s;
}

// Calls the callbacks directly on the test's thread, with the meeting as context, as a request
// would. Each case's last call has done set, so the release is there before Wait is called.
TEST(RequestCallbacks, PostTheTextAndPositionAndReleaseTheWorkerOnce) {
  using Callback = decltype(&PostProgressText);
  struct Call {
    int code, progress;
    const char* text;
    // Nonzero on a request's last call, the one that has to release the worker if no failure has
    // done so before.
    int done;
  };
  // In the three-phase cases the leading number picks a third of the bar and the text is what
  // follows the last comma. 60 in phase 2 gives (100 + 60) / 3 = 53, and 90 in phase 3 gives (200
  // + 90) / 3 = 97 when rounded. An unknown phase or a text without a comma gives position 0.
  // Calls with 1052 or 1019 post nothing and become the result.
  const struct {
    const char* name;
    Callback callback;
    std::vector<Call> calls;
    std::vector<std::pair<std::string, int>> posted;  // text, position
    int result;
  } cases[] = {
      {"plain progress",
       &PostProgressText,
       {{513, 40, "Copying", 0}, {513, 100, "Done", 1}},
       {{"Copying", 40}, {"Done", 100}},
       513},
      {"plain failure, then the last call",
       &PostProgressText,
       {{513, 10, "Reading", 0}, {1052, 10, "", 0}, {1052, 10, "", 1}},
       {{"Reading", 10}},
       1052},
      {"three phases",
       &ThreePhaseProgressCallback,
       {{513, 30, "1,Indexes,Assets", 0},
        {513, 60, "2,Fields", 0},
        {513, 90, "3,Orphans", 0},
        {513, 50, "x,Other", 0},
        {513, 99, "No comma", 1}},
       {{"Assets", 10}, {"Fields", 53}, {"Orphans", 97}, {"Other", 0}, {"No comma", 0}},
       513},
      {"three phases failing",
       &ThreePhaseProgressCallback,
       {{513, 3, "1,a", 0}, {1019, 3, "", 1}},
       {{"a", 1}},
       1019},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingTarget target;
    RequestMeeting meeting(target);
    // The order of use for each request: Reset, Begin, the callbacks, then Wait.
    meeting.Reset();
    meeting.Begin();
    for (const Call& call : c.calls) {
      const auto status = Status(call.code, call.progress);
      // The callbacks return 0 even for a failing status; the failure reaches the worker through
      // the meeting.
      EXPECT_EQ(c.callback(&meeting, &status, nullptr, 0, call.text, call.done), 0);
    }
    EXPECT_EQ(meeting.Wait(), c.result);
    // Released once only: the request's reports after its failure leave nothing for the
    // next request's wait to take.
    EXPECT_FALSE(meeting.TryWait());
    const auto events = target.Events();
    // Fatal, because the loop runs over events and indexes c.posted with the same number.
    ASSERT_EQ(events.size(), c.posted.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].kind, ProgressEvent::kTextAndPosition);
      EXPECT_EQ(events[i].text, c.posted[i].first) << i;
      EXPECT_EQ(events[i].position, c.posted[i].second) << i;
    }
  }
}

// The whole name is compared and case matters: CON is refused while con and CONSOLE pass, and COM1
// is refused while COM0 passes. An empty name, a tab and bytes above 127 are accepted.
// CheckTargetPath upper-cases first, so it refuses con as well.
TEST(ExportTarget, FolderNamesRefuseDeviceNamesAndForbiddenCharacters) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {
      {"", true},      {"Photos", true}, {"CON", false},  {"con", true},     {"CONSOLE", true},
      {"COM1", false}, {"COM0", true},   {"LPT9", false}, {"CLOCK$", false}, {"a\"b", false},
      {"a*b", false},  {"a/b", false},   {"a:b", false},  {"a<b", false},    {"a>b", false},
      {"a?b", false},  {"a\\b", false},  {"a|b", false},  {"a\tb", true},    {"\xe7\x85\xa7", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsValidFolderName(c.name), c.valid) << c.name;
}

TEST(ExportTarget, TargetsOnReadOnlyMountsBadNamesAndLongPathsAreRefused) {
  const fs::path root = picora::test::MakeTempDir("export-target");
  fs::create_directories(root / "existing");
  { std::ofstream(root / "a-file") << "x"; }
  const fs::path readOnly = root / "read-only";
  fs::create_directories(readOnly);
  // Mounting needs rights the test may not have. Without them the folder stays an ordinary
  // writable one, and the last case of the table expects that instead.
  const bool mounted = ::mount("tmpfs", readOnly.c_str(), "tmpfs", MS_RDONLY, "size=64k") == 0;
  // One character more than a single name may have, so the name fails by its own length although
  // the whole path is short enough.
  const std::string longName(NAME_MAX + 1, 'n');
  // Grows by 201 characters a turn until it reaches PATH_MAX. Each name has 200 characters, within
  // NAME_MAX, so the total length is what gets the path refused.
  std::string longPath = root.string();
  while (longPath.size() < PATH_MAX) longPath += "/" + std::string(200, 'p');
  const struct {
    std::string path;
    bool ok;
    int reason;
  } cases[] = {
      {(root / "existing").string(), true, kTargetWritable},
      {(root / "existing").string() + "/", true, kTargetWritable},
      {(root / "new" / "deeper").string(), true, kTargetWritable},
      {(root / "export.txt").string(), true, kTargetWritable},
      {"/", true, kTargetWritable},
      {(root / "con").string(), false, kTargetBadName},  // upper-cased before the check
      {(root / "lpt1").string() + "/", false, kTargetBadName},
      {(root / "a:b").string(), false, kTargetBadName},
      {(root / longName).string(), false, kTargetBadName},
      {(root / longName / "short").string(), false, kTargetBadName},
      {longPath, false, kTargetBadName},
      {(readOnly / "copy").string(), !mounted, mounted ? kTargetNotWritable : kTargetWritable},
  };
  for (const auto& c : cases) {
    // A fresh variable for each path, so a check that wrote no reason could not pass on the value
    // left by the one before.
    int reason = -1;
    // Cut to 120 characters, or a failure of the long path would print thousands.
    EXPECT_EQ(CheckTargetPath(c.path, reason), c.ok) << c.path.substr(0, 120);
    EXPECT_EQ(reason, c.reason) << c.path.substr(0, 120);
  }
  // The mount has to go before remove_all, which cannot delete a folder that is still a read-only
  // mount point.
  if (mounted) {
    EXPECT_EQ(::umount(readOnly.c_str()), 0);
  }
  fs::remove_all(root);
}

// The start is the path itself if it is a folder, otherwise the nearest parent that is:
// a/gone/deeper gives a, and so does a/file.txt, since a file is no folder. A trailing slash is
// dropped. A relative path with no existing part gives an empty start, not the root.
TEST(BrowseForPath, ThePickerStartsAtTheNearestExistingFolder) {
  const fs::path root = picora::test::MakeTempDir("browse-start");
  fs::create_directories(root / "a" / "b");
  { std::ofstream(root / "a" / "file.txt") << "x"; }
  const std::string r = root.string();
  const struct {
    std::string path, start;
  } cases[] = {
      {r + "/a/b", r + "/a/b"},
      {r + "/a/b/", r + "/a/b"},
      {r + "/a/gone/deeper", r + "/a"},
      {r + "/a/file.txt", r + "/a"},
      {"/", "/"},
      {"relative/gone", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(BrowseStartFolder(c.path), c.start) << c.path;
  fs::remove_all(root);
}

TEST_F(MaintenanceWorker, TheImageTypeMapHoldsTheEnabledDecodersExtensionsUpperCased) {
  plugins::PlugInManager& plugIns = *picora::test::BundledPlugInsSuite::manager;
  catalog::ImageTypeMap map;
  BuildImageTypeMap(plugIns, map);
  // Counted first and fatally, because operator[] below would insert a missing extension and
  // compare made-up zeros.
  ASSERT_TRUE(map.count("JPG") && map.count("JPEG") && map.count("PNG"));
  // Extensions of one format share its ID, while another format has its own.
  EXPECT_EQ(map["JPG"], map["JPEG"]);
  EXPECT_NE(map["JPG"], map["PNG"]);
  for (const auto& [extension, type] : map)
    EXPECT_EQ(extension.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos);

  // A disabled decoder's formats go, and an extension two decoders list keeps the first's.
  plugins::PlugInTable decoders;
  plugIns.GetDecoderPlugIns(decoders);
  plugins::PlugIn* jpegDecoder = nullptr;
  // The table can hold empty places and plug-ins without info; both are passed over. The first
  // decoder listing jpg is the one whose type the map keeps.
  for (plugins::PlugIn* p : decoders) {
    const auto info = p ? p->Info() : nullptr;
    if (!info) continue;
    for (const auto& f : info->formats)
      if (f.ListsExtension("jpg") && !jpegDecoder) jpegDecoder = p;
  }
  ASSERT_NE(jpegDecoder, nullptr);
  const auto before = jpegDecoder->flags.load();
  // Clears the enabled bit and leaves the others. The manager is shared, so the old flags go back
  // right after the second map is built, before any check that could leave the test.
  jpegDecoder->flags.store(before & ~plugins::PlugIn::kEnabled);
  catalog::ImageTypeMap without;
  BuildImageTypeMap(plugIns, without);
  jpegDecoder->flags.store(before);
  EXPECT_LT(without.size(), map.size());
  // What is left is what the other enabled decoders list, each with its format's ID.
  for (const auto& [extension, type] : without) {
    bool listed = false;
    for (plugins::PlugIn* p : decoders) {
      const auto info = p && p != jpegDecoder ? p->Info() : nullptr;
      if (!info || !(p->flags.load() & plugins::PlugIn::kEnabled)) continue;
      for (const auto& f : info->formats)
        if (f.ListsExtension(extension) && int(f.formatId) == type) listed = true;
    }
    EXPECT_TRUE(listed) << extension;
  }
  // Another decoder may still list JPG under an ID of its own; the disabled one's ID is what must
  // be gone. count comes first so that operator[] does not insert the key.
  EXPECT_FALSE(without.count("JPG") && without["JPG"] == map["JPG"]);
}

}  // namespace

namespace {

// Here the step events come from the request's own callback: the operation posts none, so the
// order seen is the order of the request's phases.
TEST_F(MaintenanceWorker, TheOptimiseStepsFollowTheRequestsPhases) {
  Catalogue(MakePictures(root / "pictures", 6));
  MaintenanceWizardData data;
  data.operation = kOperationOptimize;
  // The rows start at 3, so a callback that numbered its steps from 0 instead of looking them up
  // here would fail the comparison.
  data.stepRows = {{6150, 3}, {6151, 4}, {6321, 5}};
  RecordingTarget target;
  int result = 0;
  {
    DBMaintenanceWorkerThread worker(
        data, target, [&](MaintenanceWizardData&, RequestMeeting& meeting) {
          catalog::CLocalDatabase db(catalogFolder);
          std::int32_t ticket = 0;
          // If the catalog cannot be opened alone, no step is posted, and the comparison of steps
          // at the end fails the test.
          if (catalog::DBOpenExclusiveConnection(&db, &ticket) != catalog::kClientOk) return 1;
          db.SetTicket(ticket);
          meeting.Begin();
          // The ticket is set on db before the copy is made, so that the request can work through
          // the connection opened above. WaitFor returns once the request has ended, and the
          // connection is closed after that.
          result = meeting.WaitFor(catalog::DBAsyncOptimizeDB(new catalog::CLocalDatabase(db),
                                                              &OptimizeStepCallback, &meeting, 7));
          catalog::DBCloseExclusiveConnection(&db);
          return 1;
        });
    worker.Start();
    target.WaitForEnd();
  }
  EXPECT_EQ(result, catalog::kClientOk);
  // Texts and positions are dropped; how many of them come between the steps does not matter.
  std::vector<std::pair<int, StepState>> steps;
  for (const ProgressEvent& e : target.Events())
    if (e.kind == ProgressEvent::kStep) steps.emplace_back(e.row, e.state);
  const std::vector<std::pair<int, StepState>> expected = {
      {3, StepState::kRunning}, {3, StepState::kDone},    {4, StepState::kRunning},
      {4, StepState::kDone},    {5, StepState::kRunning}, {5, StepState::kDone}};
  EXPECT_EQ(steps, expected);
}

}  // namespace
