// Query browses against a catalog session whose query worker the test plays: results into
// the view and the window (a search batch by batch, in tables of at most 500 items), a
// query that cannot start, a failing status, and a cancel while the worker is silent.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browse/browse_and_scan_manager.h"
#include "catalog/client/client_codes.h"
#include "foundation/threads/thread_lib.h"
#include "model/browse_messages.h"
#include "model/data_manager.h"
#include "model/folder_factory.h"
#include "test_env.h"
#include "test_view_filter.h"
#include "ui/window.h"

namespace fs = std::filesystem;

namespace {

// The condition is tested before the clock, so one that already holds succeeds without handling an
// event, and one met by the last pass still counts. Pumping on the calling thread is what lets
// posted messages reach QueryWindow.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Pumps for the whole time whatever arrives, so that a test can then assert that a message did not
// come.
void PumpFor(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

class QueryWindow : public ui::Wnd {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg < platform::WM_APP + 2 || msg > platform::WM_APP + 10)
      return ui::Wnd::WindowProc(msg, wParam, lParam);
    // Kept in order of arrival, so a test can compare the whole sequence and catch an extra
    // message as well as a missing one.
    ids.push_back(msg);
    // The message carries a heap-allocated shared_ptr that belongs to the receiver; without the
    // delete its hold on the job would never be released.
    if (msg == WM_BROWSE_COMPLETED) delete reinterpret_cast<std::shared_ptr<ScanJob>*>(lParam);
    if (msg == WM_BROWSE_RESULTS_PARTIAL || msg == WM_BROWSE_RESULTS) {
      // Both result messages hand over a heap-allocated table; the unique_ptr frees it once its
      // size is noted.
      std::unique_ptr<CDirRefTable> batch(reinterpret_cast<CDirRefTable*>(lParam));
      batchSizes.push_back(batch->size());
    }
    if (msg == WM_JOB_PROGRESS) progress.push_back(int(wParam));
    return 0;
  }
  std::size_t Count(UINT id) const { return std::size_t(std::count(ids.begin(), ids.end(), id)); }
  std::vector<UINT> ids;
  std::vector<std::size_t> batchSizes;
  std::vector<int> progress;
};

// The catalog session: its query worker delivers what the test gives it.
class ScriptedSession : public CDatabaseSession {
 public:
  struct Batch {
    int status = catalog::kClientOk;
    int progress = 0;
    std::vector<std::string> paths;  // found files (folder and name)
  };
  // Destroying a std::thread that is still joinable terminates the program, and the worker reads
  // this object's members, so it must end first.
  ~ScriptedSession() override { Join(); }
  // The query and mask are recorded even when the start is refused. A refusal returns before any
  // thread is made, so the callback is never called.
  bool StartQuery(catalog::AssetListCallback callback, void* context, const CatalogQuery& query,
                  const std::vector<std::int64_t>&, const std::int32_t* mask) override {
    lastQuery = query;
    lastMask = mask ? *mask : 0;
    if (!starts) return false;
    // Assigning to a joinable std::thread terminates the program, so an earlier query is waited
    // for first.
    Join();
    // The worker reads batches and waitBeforeFirst through this without a lock: set them before
    // the browse and leave them alone until Join. With no batches the callback is never called.
    worker = std::thread([this, callback, context] {
      if (waitBeforeFirst) waitBeforeFirst();
      for (std::size_t i = 0; i < batches.size(); ++i) {
        catalog::AsyncQueryStatus status;
        status.code = batches[i].status;
        status.progress = batches[i].progress;
        auto* found = new catalog::CollectionClass<catalog::CDBAssetRec>();
        // Ids restart at 1 in each batch, so they tell records apart only within their own
        // collection.
        std::int64_t id = 1;
        for (const std::string& path : batches[i].paths) {
          auto* record = new catalog::CDBAssetRec();
          // The record holds folder and name apart: "/tmp/q/f0.jpg" becomes "/tmp/q" and "f0.jpg".
          const fs::path p(path);
          record->fullPath = p.parent_path().string();
          record->name = p.filename().string();
          found->Add(id++, record);
        }
        const bool last = i + 1 == batches.size();
        // Counted before the callback answers, so a batch that is refused is included.
        ++calls;
        // A non-zero answer from the callback stops the worker, and the batches after it are never
        // delivered.
        if (callback(context, &status, found, last ? 1 : 0) != 0 || last) return;
      }
    });
    return true;
  }
  void Join() {
    if (worker.joinable()) worker.join();
  }
  bool starts = true;
  std::vector<Batch> batches;
  std::function<void()> waitBeforeFirst;
  // Atomic because the worker raises it while the test's thread may read it.
  std::atomic<int> calls{0};
  CatalogQuery lastQuery;
  std::int32_t lastMask = 0;
  std::thread worker;
};

class QueryHub : public DataManager {
 public:
  CDatabaseSession* GetDatabase() override { return &session; }
  ScriptedSession session;
};

class QueryFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The static makes the set-up run once per process, even when the suite is repeated.
    static const bool ready = [] {
      foundation::ThreadLib::Init();
      FolderFactory::Init();
      return true;
    }();
    (void)ready;
  }
  void SetUp() override {
    root = picora::test::MakeTempDir("query");
    manager = std::make_unique<CBrowseAndScanManager>(&hub);
  }
  void TearDown() override {
    // The manager goes first, while the hub, session and filter it was given still exist.
    manager.reset();
    hub.session.Join();
    filter.SetItems({});
  }
  std::vector<std::string> Files(int count) {
    std::vector<std::string> paths;
    for (int i = 0; i < count; ++i) {
      const fs::path path = root / ("f" + std::to_string(i) + ".jpg");
      std::ofstream(path) << "x";
      paths.push_back(path.string());
    }
    return paths;
  }
  // Both kinds of browse get the same name pattern, so the tests can show that a search passes it
  // to the query and a plain query does not.
  bool Run(int kind) {
    CBrowseParam request;
    request.kind = kind;
    request.viewFilter = &filter;
    request.namePatterns = "*.jpg";
    request.flags = 0x10;
    return manager->Browse(request, window.GetSafeHwnd());
  }
  // The browse ended: its thread cleared the view's busy flag and its posts have arrived.
  bool Ended() {
    const bool ok = PumpUntil([&] { return filter.BusyHistory().size() == 2; });
    // Once the worker has ended it can cause no further posts; the short pumping then delivers
    // those already queued.
    hub.session.Join();
    PumpFor(30);
    return ok;
  }

  // The filter and the manager take the hub's address, so it is declared before them and destroyed
  // after them.
  QueryHub hub;
  fs::path root;
  TestViewFilter filter{&hub};
  QueryWindow window;
  std::unique_ptr<CBrowseAndScanManager> manager;
};

TEST_F(QueryFixture, AQueryPublishesItsResultsAtTheEnd) {
  const std::vector<std::string> files = Files(3);
  hub.session.batches = {{catalog::kClientOk, 50, {files[0], files[1]}},
                         {catalog::kClientOk, 100, {files[2]}}};
  ASSERT_TRUE(Run(CBrowseParam::kQuery));
  ASSERT_TRUE(Ended());
  // Every batch's items are shown once the query has ended.
  EXPECT_EQ(filter.Items().size(), 3u);
  EXPECT_EQ(window.ids, (std::vector<UINT>{WM_BROWSE_COMPLETED}));
  // A plain query passes no search terms; the columns always hold what makes an item.
  EXPECT_TRUE(hub.session.lastQuery.namePatterns.empty());
  EXPECT_TRUE(hub.session.lastQuery.searchWords.empty());
  // Only the bits of this constant are compared; the mask may ask for further columns.
  EXPECT_EQ(hub.session.lastMask & 0x40208007, 0x40208007);
  // The query's entry (no folder) answers for any path.
  CDirRefTable items;
  bool anyFolder = false;
  EXPECT_TRUE(manager->LookupMasterList("/anywhere", items, anyFolder));
  EXPECT_TRUE(anyFolder);
  EXPECT_EQ(items.size(), 3u);
}

TEST_F(QueryFixture, ASearchDeliversBatchesOfAtMost500AndNoBrowseCompleted) {
  const std::vector<std::string> files = Files(1300);
  hub.session.batches = {
      {catalog::kClientOk, 40, std::vector<std::string>(files.begin(), files.begin() + 700)},
      {catalog::kClientOk, 100, std::vector<std::string>(files.begin() + 700, files.end())}};
  ASSERT_TRUE(Run(CBrowseParam::kSearch));
  ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_BROWSE_RESULTS) == 1; }));
  ASSERT_TRUE(Ended());
  // Each batch is cut up by itself: 700 gives 500 and 200, 600 gives 500 and 100. The 200 is not
  // topped up from the next batch. The first three tables are partial ones and the fourth is the
  // final result.
  EXPECT_EQ(window.batchSizes, (std::vector<std::size_t>{500, 200, 500, 100}));
  EXPECT_EQ(window.Count(WM_BROWSE_RESULTS_PARTIAL), 3u);
  EXPECT_EQ(window.Count(WM_JOB_FINISHED), 1u);
  EXPECT_EQ(window.Count(WM_BROWSE_COMPLETED), 0u);
  // The last batch's 100 is not posted as progress; the finished message marks the end.
  EXPECT_EQ(window.progress, (std::vector<int>{0, 40}));
  EXPECT_EQ(filter.Items().size(), 1300u);
  EXPECT_EQ(hub.session.lastQuery.namePatterns, "*.jpg");
}

TEST_F(QueryFixture, AQueryThatCannotStartEndsTheBrowse) {
  hub.session.starts = false;
  struct Case {
    int kind;
    std::vector<UINT> messages;
  };
  // A search that cannot start still posts its final results message, after the finished one,
  // while a plain query posts only its completion.
  const Case cases[] = {
      {CBrowseParam::kQuery, {WM_BROWSE_COMPLETED}},
      {CBrowseParam::kSearch, {WM_JOB_PROGRESS, WM_JOB_FINISHED, WM_BROWSE_RESULTS}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    window.ids.clear();
    TestViewFilter fresh(&hub);
    CBrowseParam request;
    request.kind = c.kind;
    request.viewFilter = &fresh;
    ASSERT_TRUE(manager->Browse(request, window.GetSafeHwnd()));
    ASSERT_TRUE(PumpUntil([&] { return fresh.BusyHistory().size() == 2; }));
    PumpFor(30);
    EXPECT_FALSE(fresh.IsBusy());
    EXPECT_TRUE(fresh.Items().empty());
    EXPECT_EQ(window.ids, c.messages);
    // The job was given a pointer to this round's filter, so it must be gone before the filter is
    // destroyed.
    EXPECT_TRUE(PumpUntil([&] { return manager->JobCount() == 0; }));
  }
}

TEST_F(QueryFixture, AFailingStatusStopsTheQueryQuietly) {
  const std::vector<std::string> files = Files(2);
  hub.session.batches = {
      {catalog::kClientOk, 10, {files[0]}}, {612, 20, {files[1]}}, {catalog::kClientOk, 100, {}}};
  ASSERT_TRUE(Run(CBrowseParam::kSearch));
  ASSERT_TRUE(Ended());
  // The first batch is taken, the second is refused for its status, and the third is never sent.
  EXPECT_EQ(hub.session.calls.load(), 2);
  EXPECT_EQ(window.Count(WM_BROWSE_RESULTS), 0u);
  EXPECT_EQ(window.Count(WM_JOB_FINISHED), 0u);
}

TEST_F(QueryFixture, ACancelledSearchPostsNoResultsAndALateBatchIsRefused) {
  const std::vector<std::string> files = Files(2);
  std::atomic<bool> release{false};
  hub.session.waitBeforeFirst = [&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  hub.session.batches = {{catalog::kClientOk, 50, {files[0]}},
                         {catalog::kClientOk, 100, {files[1]}}};
  ASSERT_TRUE(Run(CBrowseParam::kSearch));
  // Gives the browse time to start its query, so that the cancel meets a worker already waiting.
  PumpFor(50);
  manager->CancelAllJobs();
  // The browse does not wait for a silent query once cancelled.
  ASSERT_TRUE(PumpUntil([&] { return filter.BusyHistory().size() == 2; }));
  EXPECT_TRUE(PumpUntil([&] { return !manager->HasActiveJobs(); }));
  release = true;  // the query speaks up late: its batch is refused and it stops
  // The worker's wait refers to the local release flag, so the thread must end before this test
  // returns.
  hub.session.Join();
  PumpFor(30);
  EXPECT_EQ(hub.session.calls.load(), 1);
  EXPECT_EQ(window.Count(WM_BROWSE_RESULTS), 0u);
  EXPECT_EQ(window.Count(WM_BROWSE_COMPLETED), 0u);
  EXPECT_TRUE(filter.Items().empty());
}

TEST_F(QueryFixture, AFolderBrowseAfterAQueryStartsFromAnEmptyMasterList) {
  const std::vector<std::string> files = Files(2);
  hub.session.batches = {{catalog::kClientOk, 100, {files[0]}}};
  ASSERT_TRUE(Run(CBrowseParam::kQuery));
  ASSERT_TRUE(Ended());
  ASSERT_EQ(manager->MasterListSize(), 1u);
  const fs::path folder = root / "d";
  fs::create_directory(folder);
  std::ofstream(folder / "only.jpg") << "x";
  CBrowseParam request;
  request.viewFilter = &filter;
  request.items.push_back(hub.LookupItem(folder.string()));
  // Drops the query's own completion message, so the count awaited below can only come from the
  // folder browse.
  window.ids.clear();
  ASSERT_TRUE(manager->Browse(request, window.GetSafeHwnd()));
  ASSERT_TRUE(PumpUntil([&] { return window.Count(WM_BROWSE_COMPLETED) == 1; }));
  // The size was 1 before as well; a query entry left in place would make it 2, and the name
  // checked below shows which item is listed.
  EXPECT_EQ(manager->MasterListSize(), 1u);
  ASSERT_EQ(filter.Items().size(), 1u);
  EXPECT_EQ(filter.Items()[0]->GetName(), "only.jpg");
}

}  // namespace
