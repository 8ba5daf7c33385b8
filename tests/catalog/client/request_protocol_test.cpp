// The request protocol's common frame on real catalogs: the connection it obtains and gives
// back, the codes it answers, the row arrays it hands out, the notifications it delivers on
// every way out; and every client entry point's answer to a null handle and to a request
// whose family is not built yet.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/client/request_frame.h"
#include "client_fixture.h"
#include "entry_point_table.h"

using namespace catalog;
using namespace catalog::test;

namespace {

struct Recorder : CNotificationHandlers {
  std::mutex lock;
  std::vector<std::pair<std::string, std::int32_t>> seen;
  int Notify(CDBNotification& n) override {
    std::lock_guard g(lock);
    seen.emplace_back(n.GetPath(), n.GetMask());
    return 1;
  }
  std::size_t Count() {
    std::lock_guard g(lock);
    return seen.size();
  }
};

// The process's client started with a recording handler, and taken down again.
struct ProtocolTest : ::testing::Test {
  void SetUp() override {
    EnsureThreadLib();
    ASSERT_EQ(DBClientStartup(&handler), 1);
  }
  void TearDown() override {
    DBClientStop();
    DBClientShutdown();
    FrameFaults::NextServiceCode() = 0;
    FrameFaults::FailNextRowArray() = false;
  }
  // A change the catalog queued, waiting for the next drain.
  static void QueueChange(const std::string& folder, std::uint32_t mask) {
    ChangeNotificationQueue::Instance().Post(std::make_unique<ChangeNotification>(folder, mask));
  }
  // A frame request whose service call answers `code` and counts its calls.
  int Request(const CLocalDatabase& db, int code) {
    return RunRequest(db, &CDBConnection::GetAssetInterface, [&](CDBAssetInterface&) {
      ++serviceCalls;
      return code;
    });
  }
  Recorder handler;
  int serviceCalls = 0;
};

TEST_F(ProtocolTest, FrameAnswersTheServiceCodeAndGivesTheConnectionBack) {
  const std::string folder = NewCatalog("frame");
  CLocalDatabase db(folder);
  struct Case {
    const char* name;
    int service;
    int answer;
  } cases[] = {
      {"catalog success becomes client success", kDbOk, kClientOk},
      {"not found passes through", kDbNotFound, kDbNotFound},
      {"engine error passes through", kDbEngineError, kDbEngineError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Request(db, c.service), c.answer);
    EXPECT_EQ(CConnectionManager::Instance().LiveCount(),
              CConnectionManager::Instance().IdleCount());
  }
  EXPECT_EQ(serviceCalls, 3);
}

TEST_F(ProtocolTest, EmptyOrUnknownPathAnswers614WithoutServiceAndStillDrains) {
  for (const std::string& path : {std::string(), NewCatalog("gone") + "missing/"}) {
    SCOPED_TRACE(path);
    const std::size_t before = handler.Count();
    QueueChange("/drained/" + std::to_string(before) + "/", 16);
    CLocalDatabase db(path);
    const int rc = Request(db, kDbOk);
    if (path.empty()) {
      EXPECT_EQ(rc, kClientNoCatalogEntry);
    } else {
      // A folder without a catalog: the connection comes back with the catalog's code.
      EXPECT_NE(rc, kClientOk);
    }
    EXPECT_EQ(serviceCalls, 0);
    EXPECT_EQ(handler.Count(), before + 1);
  }
}

TEST_F(ProtocolTest, InjectedEngineErrorDisconnectsAndReleasesTheConnection) {
  const std::string folder = NewCatalog("broken");
  CLocalDatabase db(folder);
  CConnectionManager& manager = CConnectionManager::Instance();
  ASSERT_EQ(Request(db, kDbOk), kClientOk);
  const std::int64_t connects = manager.ConnectCount();
  FrameFaults::NextServiceCode() = kDbEngineError;
  EXPECT_EQ(Request(db, kDbOk), kDbEngineError);
  EXPECT_EQ(manager.LiveCount(), manager.IdleCount());
  // The disconnected connection is never handed out as it stands: the next request
  // connects again.
  EXPECT_EQ(Request(db, kDbOk), kClientOk);
  EXPECT_EQ(manager.ConnectCount(), connects + 1);
}

TEST_F(ProtocolTest, RowsAreCopiedAfterTheConnectionWentBack) {
  const std::string folder = NewCatalog("rows");
  CLocalDatabase db(folder);
  CConnectionManager& manager = CConnectionManager::Instance();
  struct Case {
    const char* name;
    int count;
    bool failAllocation;
    int answer;
    int rowCount;
    bool array;
  } cases[] = {
      {"three rows", 3, false, kClientOk, 3, true},
      {"nothing found", 0, false, kClientOk, 0, false},
      {"no memory for the rows", 3, true, kClientNoResultMemory, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameFaults::FailNextRowArray() = c.failAllocation;
    std::vector<std::int64_t> found;
    CDBAssetRec* rows = nullptr;
    std::int32_t count = -1;
    bool heldWhileCopying = true;
    const int rc = RunRequest(
        db, &CDBConnection::GetAssetInterface,
        [&](CDBAssetInterface&) {
          for (int i = 0; i < c.count; ++i) found.push_back(100 + i);
          return kDbOk;
        },
        [&] {
          heldWhileCopying = manager.LiveCount() != manager.IdleCount();
          return CopyRowsOut(int(found.size()), &rows, &count, [&](CDBAssetRec* out) {
            for (std::size_t i = 0; i < found.size(); ++i) out[i].id = found[i];
          });
        });
    EXPECT_EQ(rc, c.answer);
    EXPECT_EQ(count, c.rowCount);
    EXPECT_FALSE(heldWhileCopying);
    ASSERT_EQ(rows != nullptr, c.array);
    if (rows) {
      EXPECT_EQ(rows[2].id, 102);
    }
    delete[] rows;
  }
}

TEST_F(ProtocolTest, NoOpDeliversQueuedNotificationsWithoutACatalog) {
  CLocalDatabase db("");
  QueueChange("/noop/", 64);
  EXPECT_EQ(CDBCommunicationLayer::Instance().RequestProtocol().NoOp(&db, 1, 2), kClientOk);
  ASSERT_EQ(handler.Count(), 1u);
  EXPECT_EQ(handler.seen[0].first, "/noop/");
  EXPECT_EQ(handler.seen[0].second, 64);
  QueueChange("/noop2/", 128);
  EXPECT_EQ(CDBCommunicationLayer::Instance().RequestProtocol().NoOp2(&db, 0, 0), kClientOk);
  EXPECT_EQ(handler.Count(), 2u);
}

TEST_F(ProtocolTest, ChangesLeftAtShutdownNeverReachTheNextStartsHandler) {
  CLocalDatabase db("");
  QueueChange("/before/", 64);
  DBClientStop();
  DBClientShutdown();
  Recorder next;
  ASSERT_EQ(DBClientStartup(&next), 1);
  QueueChange("/after/", 64);
  EXPECT_EQ(CDBCommunicationLayer::Instance().RequestProtocol().NoOp(&db, 1, 2), kClientOk);
  ASSERT_EQ(next.Count(), 1u);
  EXPECT_EQ(next.seen[0].first, "/after/");
  DBClientStop();
  DBClientShutdown();
  ASSERT_EQ(DBClientStartup(&handler), 1);  // as the fixture's tear-down expects
}

TEST_F(ProtocolTest, EveryEntryPointAnswers512ForANullHandle) {
  ASSERT_EQ(AllEntryPoints().size(), 126u);
  int asyncCount = 0;
  for (const EntryPoint& entry : AllEntryPoints()) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(entry.call(nullptr), kClientNoHandle);
    asyncCount += entry.async;
  }
  EXPECT_EQ(asyncCount, 8);
}

TEST_F(ProtocolTest, FamiliesNotBuiltYetAnswer512WithARealHandle) {
  CLocalDatabase db(NewCatalog("unbuilt"));
  for (const EntryPoint& entry : AllEntryPoints()) {
    if (entry.served) continue;
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(entry.call(&db), kClientNoHandle);
  }
  // The default protocol runs nothing at all.
  CDBProtocolsBase& none = CDBCommunicationLayer::Instance().DefaultProtocol();
  EXPECT_EQ(none.CreateCatalog(&db), kClientNoHandle);
  EXPECT_EQ(none.NoOp(&db, 0, 0), kClientNoHandle);
  EXPECT_EQ(none.Unsupported(&db), kClientNoHandle);
  EXPECT_EQ(none.UnsupportedStringCall(&db, "text"), 0);
}

TEST_F(ProtocolTest, ConnectionEntryPointsReachTheManager) {
  const std::string folder = picora::test::MakeTempDir("entry").string() + "/new/";
  CLocalDatabase db(folder);
  EXPECT_EQ(DBCreateCatalog(&db), kClientOk);
  EXPECT_EQ(DBCreateCatalog(&db), kClientCatalogExists);
  std::int32_t ticket = 0;
  ASSERT_EQ(DBOpenExclusiveConnection(&db, &ticket), kClientOk);
  EXPECT_NE(ticket, 0);
  db.SetTicket(ticket);
  EXPECT_EQ(DBCloseExclusiveConnection(&db), kClientOk);
  db.ClearTicket();
  EXPECT_EQ(DBCloseIdleConnections(&db), kClientOk);
  EXPECT_EQ(CConnectionManager::Instance().IdleCount(), 0);
}

TEST(ClientLayer, AfterShutdownRequestsAnswer619AndAStartAgainServes) {
  EnsureThreadLib();
  const std::string folder = NewCatalog("restart");
  CLocalDatabase db(folder);
  ASSERT_EQ(DBClientStartup(nullptr), 1);
  EXPECT_EQ(DBClientStop(), 1);
  EXPECT_EQ(DBCreateCatalog(&db), kClientCatalogExists);  // synchronous requests go on
  EXPECT_EQ(DBClientShutdown(), 1);
  EXPECT_EQ(DBCreateCatalog(&db), kClientShuttingDown);
  ASSERT_EQ(DBClientStartup(nullptr), 1);
  EXPECT_EQ(DBCreateCatalog(&db), kClientCatalogExists);
  DBClientStop();
  DBClientShutdown();
}

TEST(ClientLayer, FailedStartupStopsWhatItStarted) {
  EnsureThreadLib();
  for (int step : {1, 2, 3}) {
    SCOPED_TRACE(step);
    DBClientStartupFault() = step;
    EXPECT_EQ(DBClientStartup(nullptr), 0);
    DBClientStartupFault() = 0;
    EXPECT_EQ(CDBCommunicationLayer::Instance().RequestService().IsRunning(), 0);
    EXPECT_EQ(CDBCommunicationLayer::Instance().RequestService().GetWorkerCount(), 0u);
    // The asynchronous entry points find no service.
    EXPECT_EQ(DBAsyncOptimizeDB(new CLocalDatabase("/x/"), nullptr, nullptr, 0), 0);
  }
  ASSERT_EQ(DBClientStartup(nullptr), 1);
  DBClientStop();
  DBClientShutdown();
}

}  // namespace

namespace {

// A program that ends without stopping the client still ends, also once its thread library
// was taken down (as the application does at its end): its exit stops the client's threads
// within a bounded wait instead of waiting for them for ever. The alarm ends a hung exit as
// a failure.
TEST(ClientLayer, AProcessThatExitsWithoutStoppingTheClientEnds) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool threadLibDown : {false, true}) {
    SCOPED_TRACE(threadLibDown);
    EXPECT_EXIT(
        {
          ::alarm(20);
          EnsureThreadLib();
          const std::string folder = NewCatalog("exiting");
          if (DBClientStartup(nullptr) != 1) std::_Exit(3);
          CLocalDatabase db(folder);
          if (DBCreateCatalog(&db) != kClientCatalogExists) std::_Exit(4);
          if (threadLibDown) foundation::ThreadLib::Exit();
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
