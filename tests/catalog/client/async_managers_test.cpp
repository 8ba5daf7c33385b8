// The asynchronous request service and query manager: requests that run on their own
// copies after the poster returned, queries read message by message, closed when nobody
// reads, reaped after their workers end, and never confused with later queries.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <future>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "catalog/client/async_query_manager.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/storage/query_result_queue.h"
#include "client_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// ---------------------------------------------------------------- request service

// What the export request saw, and a gate that holds the worker until the test opens it.
struct SeenExport {
  std::string target, folder1, folder2;
  std::vector<std::int64_t> ids;
  std::int16_t options = 0;
  std::promise<void> ran;
  std::promise<void> gate;
};

class RecordingProtocols : public CLocalProtocols {
 public:
  explicit RecordingProtocols(SeenExport& seen) : seen_(seen) {}
  void AsyncExportCatalog(CLocalDatabase*, AsyncProgressCallback, void*, std::int32_t, std::int32_t,
                          std::int16_t options, const char* target, const std::int64_t* ids,
                          std::int32_t count, const char* folder1, const char* folder2) override {
    seen_.gate.get_future().wait();
    seen_.target = target ? target : "(null)";
    seen_.folder1 = folder1 ? folder1 : "(null)";
    seen_.folder2 = folder2 ? folder2 : "(null)";
    seen_.ids.assign(ids, ids + count);
    seen_.options = options;
    seen_.ran.set_value();
  }

 private:
  SeenExport& seen_;
};

// A handle that says when it is destroyed.
class WatchedDatabase : public CLocalDatabase {
 public:
  WatchedDatabase(std::string path, std::atomic<bool>& gone)
      : CLocalDatabase(std::move(path)), gone_(gone) {}
  ~WatchedDatabase() override { gone_ = true; }

 private:
  std::atomic<bool>& gone_;
};

struct RequestServiceTest : ::testing::Test {
  void SetUp() override {
    EnsureThreadLib();
    ASSERT_EQ(DBClientStartup(nullptr), 1);
  }
  void TearDown() override {
    DBClientStop();
    DBClientShutdown();
    LocalProtocolsSlot() = &CDBCommunicationLayer::Instance().RequestProtocol();
  }
};

TEST_F(RequestServiceTest, ExportRunsOnItsOwnCopiesAfterTheCallerFreedItsArguments) {
  SeenExport seen;
  RecordingProtocols protocol(seen);
  LocalProtocolsSlot() = &protocol;
  std::atomic<bool> gone{false};
  auto* db = new WatchedDatabase("/catalog/", gone);
  LocalProtocolsSlot() = &CDBCommunicationLayer::Instance().RequestProtocol();

  auto target = std::make_unique<char[]>(32);
  std::strcpy(target.get(), "/backup/target");
  auto ids = std::make_unique<std::int64_t[]>(3);
  for (int i = 0; i < 3; ++i) ids[std::size_t(i)] = 7 + i;
  std::string folder1 = "/first/";
  EXPECT_EQ(DBAsyncExportCatalog(db, nullptr, nullptr, 1, 2, 0x11, target.get(), ids.get(), 3,
                                 folder1.c_str(), nullptr),
            kClientOk);
  // Answered while the request still waits at the gate; the caller frees everything.
  EXPECT_FALSE(gone);
  std::memset(target.get(), 'X', 31);
  target.reset();
  ids.reset();
  folder1.assign(64, 'Y');
  seen.gate.set_value();
  ASSERT_EQ(seen.ran.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(seen.target, "/backup/target");
  EXPECT_EQ(seen.ids, (std::vector<std::int64_t>{7, 8, 9}));
  EXPECT_EQ(seen.folder1, "/first/");
  EXPECT_EQ(seen.folder2, "(null)");
  EXPECT_EQ(seen.options, 0x11);
  EXPECT_TRUE(WaitFor([&] { return gone.load(); }));
}

TEST_F(RequestServiceTest, UnknownCodeIsRefusedAndTheHandleStaysThePosters) {
  CLocalDatabase db("/catalog/");
  AsyncMaintenanceArgs args;
  EXPECT_EQ(CDBCommunicationLayer::Instance().RequestService().PostMaintenance(999, &db, args), 0);
  EXPECT_EQ(CDBCommunicationLayer::Instance().RequestService().PostMaintenance(kAsyncOptimizeDB,
                                                                               nullptr, args),
            kClientNoHandle);
  EXPECT_STREQ(AsyncRequestName(999), "UNKNOWN");
  EXPECT_STREQ(AsyncRequestName(kAsyncExportCatalog), "MESSAGE_ASYNCEXPORTCATALOG");
}

TEST_F(RequestServiceTest, AnotherThreadIsAttachedBeforeItPosts) {
  // A thread the thread library never saw: the service could not answer it unattached.
  auto answer = std::async(std::launch::async, [] {
    return DBAsyncOptimizeDB(new CLocalDatabase("/catalog/"), nullptr, nullptr, 3);
  });
  ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready);
  EXPECT_EQ(answer.get(), kClientOk);
}

TEST_F(RequestServiceTest, StoppedServiceRefusesAndFreesTheHandle) {
  DBClientStop();
  std::atomic<bool> gone{false};
  EXPECT_EQ(DBAsyncOptimizeDB(new WatchedDatabase("/catalog/", gone), nullptr, nullptr, 0), 0);
  EXPECT_TRUE(gone);
}

// ---------------------------------------------------------------- query manager

// A query function driven by the test: it posts `posts` progress messages, then a final
// one when `final` is set, and records what the queue answered.
struct Script {
  int posts = 0;
  bool final = true;
  std::promise<void>* holdBeforeLast = nullptr;  // waited for before the last post
  std::atomic<int> refused{0};
  std::atomic<bool> ended{false};
  bool keepPostingUntilRefused = false;
};

int RunScript(CDBConnection*, QueryResultQueue* queue, void* data) {
  auto& s = *static_cast<Script*>(data);
  for (int i = 0; i < s.posts; ++i) {
    if (s.holdBeforeLast && i == s.posts - 1) s.holdBeforeLast->get_future().wait();
    if (!queue->Insert(nullptr, 0, 10 * (i + 1))) {
      ++s.refused;
      s.ended = true;
      return 0;
    }
  }
  while (s.keepPostingUntilRefused) {
    if (!queue->Insert(nullptr, 0, 1)) {
      ++s.refused;
      break;
    }
  }
  if (s.final && !queue->Insert(nullptr, kQueryStatusDone, 100)) ++s.refused;
  s.ended = true;
  return 0;
}

std::atomic<int> g_completions{0};
int CountCompletion(CDBConnection*, std::int32_t, std::int32_t) {
  ++g_completions;
  return 1;
}

struct QueryTest : ::testing::Test {
  void SetUp() override {
    EnsureThreadLib();
    folder = NewCatalog("query");
    ASSERT_EQ(connection.Connect(folder, kConnNormal), kDbOk);
    CAsyncQueryManager::Options o;
    o.tickMs = -1;  // the test ticks
    manager = std::make_unique<CAsyncQueryManager>(o);
    ASSERT_EQ(manager->Init(&CountCompletion), 1);
  }
  void TearDown() override {
    manager->UnInit();
    connection.Disconnect();
  }
  AsyncQueryId Start(Script& script) {
    AsyncQueryId id = 0;
    EXPECT_EQ(manager->StartQuery(id, &connection, 0, kQueueDataNotOwned, &RunScript, &script, 0),
              kClientOk);
    return id;
  }
  int Read(AsyncQueryId id, int& code, int& progress) {
    void* batch = nullptr;
    return manager->GetResults(id, code, progress, batch);
  }
  void Ticks(int n) {
    for (int i = 0; i < n; ++i) manager->Tick();
  }
  std::string folder;
  CDBConnection connection;
  std::unique_ptr<CAsyncQueryManager> manager;
};

TEST_F(QueryTest, StartRefusesDeadConnectionsAndMissingFunctions) {
  Script script;
  CDBConnection dead;
  AsyncQueryId id = 99;
  EXPECT_EQ(manager->StartQuery(id, &dead, 0, 0, &RunScript, &script, 0), kClientBadConnection);
  EXPECT_EQ(id, 0u);
  EXPECT_EQ(manager->StartQuery(id, nullptr, 0, 0, &RunScript, &script, 0), kClientBadConnection);
  EXPECT_EQ(manager->StartQuery(id, &connection, 0, 0, nullptr, &script, 0), kClientBadConnection);
  EXPECT_EQ(manager->LiveCount(), 0);
}

TEST_F(QueryTest, TheLastMessageClosesTheQueueAndTheQueryIsReapedLater) {
  Script script;
  script.posts = 2;
  const int before = g_completions;
  const AsyncQueryId id = Start(script);
  int code = -1, progress = -1;
  ASSERT_EQ(Read(id, code, progress), 1);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(progress, 10);
  EXPECT_EQ(manager->Countdown(id), 60);
  ASSERT_EQ(Read(id, code, progress), 1);
  EXPECT_EQ(progress, 20);
  ASSERT_EQ(Read(id, code, progress), 1);
  EXPECT_EQ(code, kQueryStatusDone);
  EXPECT_EQ(progress, 100);
  EXPECT_EQ(Read(id, code, progress), 0);  // closed after the last message
  ASSERT_TRUE(WaitFor([&] { return script.ended.load() && g_completions == before + 1; }));
  ASSERT_TRUE(WaitFor([&] {
    manager->Tick();
    return manager->LiveCount() == 0;
  }));
  EXPECT_EQ(manager->FinishedCount(), 1);
  Ticks(59);
  EXPECT_EQ(manager->FinishedCount(), 1);
  Ticks(1);
  EXPECT_EQ(manager->FinishedCount(), 0);
}

TEST_F(QueryTest, AnUnreadQueryIsClosedAfterSixtyTicksAndItsWorkerStops) {
  Script script;
  std::promise<void> hold;
  script.posts = 2;
  script.holdBeforeLast = &hold;
  const AsyncQueryId id = Start(script);
  int code = 0, progress = 0;
  ASSERT_EQ(Read(id, code, progress), 1);
  Ticks(59);
  EXPECT_EQ(manager->Countdown(id), 1);
  manager->Tick();
  hold.set_value();  // the worker posts into the closed queue now
  ASSERT_TRUE(WaitFor([&] { return script.ended.load(); }));
  EXPECT_EQ(script.refused, 1);
  EXPECT_EQ(Read(id, code, progress), 0);
}

TEST_F(QueryTest, AQueryThatPostsNothingAnswersTheReaderAtOnce) {
  Script script;
  script.final = false;
  const AsyncQueryId id = Start(script);
  auto read = std::async(std::launch::async, [&] {
    int code = 0, progress = 0;
    return Read(id, code, progress);
  });
  ASSERT_EQ(read.wait_for(std::chrono::seconds(1)), std::future_status::ready);
  EXPECT_EQ(read.get(), 0);
}

TEST_F(QueryTest, AStaleQueryIdReachesNoLaterQuery) {
  Script first;
  const AsyncQueryId stale = Start(first);
  int code = 0, progress = 0;
  while (Read(stale, code, progress) == 1) {
  }
  ASSERT_TRUE(WaitFor([&] {
    manager->Tick();
    return manager->LiveCount() == 0;
  }));
  Ticks(60);  // destroyed
  std::vector<std::unique_ptr<Script>> later;
  for (int i = 0; i < 50; ++i) {
    later.push_back(std::make_unique<Script>());
    later.back()->posts = 1;
    const AsyncQueryId id = Start(*later.back());
    EXPECT_NE(id, stale);
  }
  EXPECT_EQ(Read(stale, code, progress), 0);
  EXPECT_EQ(manager->CancelQuery(stale), 0);
  EXPECT_EQ(manager->LiveCount(), 50);
  // The scripts outlive their workers.
  EXPECT_TRUE(WaitFor([&] {
    for (auto& script : later)
      if (!script->ended) return false;
    return true;
  }));
}

// Queries that each wait until the other runs: neither may wait for a thread the other
// holds. Queries one after another run on the thread the first one left waiting.
struct Meeting {
  std::atomic<int> arrived{0};
  std::atomic<DWORD> thread{0};
  std::atomic<bool> met{false};
};

int Meet(CDBConnection*, QueryResultQueue* queue, void* data) {
  auto& m = *static_cast<Meeting*>(data);
  m.thread = foundation::ThreadLib::CurrentThreadId();
  ++m.arrived;
  m.met = WaitFor([&] { return m.arrived.load() >= 2; });
  queue->Insert(nullptr, kQueryStatusDone, 100);
  return 0;
}

TEST_F(QueryTest, QueriesRunAtOnceAndAThreadServesTheNextQuery) {
  // Both functions share one meeting: the second arrival lets both go.
  Meeting shared;
  AsyncQueryId a = 0, b = 0;
  ASSERT_EQ(manager->StartQuery(a, &connection, 0, kQueueDataNotOwned, &Meet, &shared, 0),
            kClientOk);
  ASSERT_EQ(manager->StartQuery(b, &connection, 0, kQueueDataNotOwned, &Meet, &shared, 0),
            kClientOk);
  int code = 0, progress = 0;
  ASSERT_EQ(Read(a, code, progress), 1);
  ASSERT_EQ(Read(b, code, progress), 1);
  EXPECT_TRUE(shared.met);
  ASSERT_TRUE(WaitFor([&] { return manager->WaitingThreads() == 2; }));
  // One after another: each query takes a thread left waiting, and no new one is made.
  std::set<DWORD> threads;
  for (int i = 0; i < 3; ++i) {
    Meeting alone;
    alone.arrived = 1;
    AsyncQueryId id = 0;
    ASSERT_EQ(manager->StartQuery(id, &connection, 0, kQueueDataNotOwned, &Meet, &alone, 0),
              kClientOk);
    ASSERT_EQ(Read(id, code, progress), 1);
    EXPECT_EQ(code, kQueryStatusDone);
    EXPECT_TRUE(alone.met);
    ASSERT_TRUE(WaitFor([&] { return manager->WaitingThreads() == 2; }));
    threads.insert(alone.thread);
  }
  EXPECT_LE(threads.size(), 2u);
  EXPECT_EQ(threads.count(0), 0u);
}

TEST_F(QueryTest, UnInitClosesRunningQueriesAndWaitsForTheirWorkers) {
  Script script;
  script.keepPostingUntilRefused = true;
  const AsyncQueryId id = Start(script);
  int code = 0, progress = 0;
  ASSERT_EQ(Read(id, code, progress), 1);
  EXPECT_FALSE(script.ended);
  manager->UnInit();
  EXPECT_TRUE(script.ended);
  EXPECT_EQ(manager->State(), CAsyncQueryManager::kShutDown);
  EXPECT_EQ(Read(id, code, progress), 0);
}

TEST(AsyncQueryComplete, ClosesTheSpecialConnectionItWasGiven) {
  EnsureThreadLib();
  ASSERT_EQ(DBClientStartup(nullptr), 1);
  CConnectionManager& manager = CConnectionManager::Instance();
  for (bool optimized : {false, true}) {
    SCOPED_TRACE(optimized ? "optimized" : "exclusive");
    const std::string folder = NewCatalog("complete");
    std::int32_t ticket = 0;
    ASSERT_EQ(optimized ? manager.OpenOptimizedConnection(folder, kOptimizeAssets, ticket)
                        : manager.OpenExclusiveConnection(folder, ticket, kConnExclusive),
              kClientOk);
    CDBConnection* special = nullptr;
    ASSERT_EQ(manager.ObtainConnection(folder, special, ticket), kClientOk);
    EXPECT_EQ(special->IsOptimizing(), optimized);
    EXPECT_EQ(OnAsyncQueryComplete(special, ticket, 1), 1);
    // The ticket names nothing any more, and another special connection may open.
    CDBConnection* again = nullptr;
    EXPECT_NE(manager.ObtainConnection(folder, again, ticket), kClientOk);
    if (again) manager.ReleaseConnection(again);
    std::int32_t next = 0;
    EXPECT_EQ(manager.OpenExclusiveConnection(folder, next, kConnExclusive), kClientOk);
    EXPECT_EQ(manager.CloseExclusiveConnection(folder, next), kClientOk);
  }
  DBClientStop();
  DBClientShutdown();
}

}  // namespace
