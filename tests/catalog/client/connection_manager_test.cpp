// The connection manager on real catalogs: hand-over between requests, the waiter queue,
// exclusive and optimized connections with their tickets, time-outs and shut-down.
#include "catalog/client/connection_manager.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "client_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

struct ManagerTest : ::testing::Test {
  void SetUp() override { EnsureThreadLib(); }
  std::unique_ptr<CConnectionManager> Make(CConnectionManager::Options o = FastOptions()) {
    auto m = std::make_unique<CConnectionManager>(std::move(o));
    m->Init(10);
    return m;
  }
  // `count` connections of `folder`, all held.
  static std::vector<CDBConnection*> Hold(CConnectionManager& m, const std::string& folder,
                                          int count) {
    std::vector<CDBConnection*> out;
    for (int i = 0; i < count; ++i) {
      CDBConnection* c = nullptr;
      EXPECT_EQ(m.ObtainConnection(folder, c, 0), kClientOk);
      out.push_back(c);
    }
    return out;
  }
  static void ReleaseAll(CConnectionManager& m, const std::vector<CDBConnection*>& held) {
    for (CDBConnection* c : held) EXPECT_EQ(m.ReleaseConnection(c), kClientOk);
  }
};

TEST_F(ManagerTest, IdleConnectionsAreReusedWithoutConnectingAgain) {
  const std::string a = NewCatalog("a");
  auto m = Make();
  CDBConnection* first = nullptr;
  ASSERT_EQ(m->ObtainConnection(a, first, 0), kClientOk);
  ASSERT_EQ(m->ReleaseConnection(first), kClientOk);
  CDBConnection* again = nullptr;
  ASSERT_EQ(m->ObtainConnection(a, again, 0), kClientOk);
  EXPECT_EQ(again, first);
  EXPECT_EQ(m->ConnectCount(), 1);
  m->ReleaseConnection(again);
  EXPECT_EQ(m->IdleCount(), 1);
  EXPECT_EQ(m->ReleaseConnection(nullptr), 0);
}

// Every connection holds the catalog's table files open: after a burst a quiet catalog keeps
// one, so a window does not sit on hundreds of open files.
TEST_F(ManagerTest, ABurstsIdleConnectionsCloseButOneWhenQuiet) {
  const std::string a = NewCatalog("a");
  const std::string b = NewCatalog("b");
  CConnectionManager::Options o = FastOptions();
  o.idleCloseMs = 50;
  auto m = Make(std::move(o));
  ReleaseAll(*m, Hold(*m, a, 4));
  ReleaseAll(*m, Hold(*m, b, 1));
  ASSERT_TRUE(WaitFor([&] { return m->IdleCount() == 2; }));
  EXPECT_EQ(m->LiveCount(), 2);
  // What is left still serves both catalogs without connecting again.
  const std::int64_t connects = m->ConnectCount();
  for (const std::string& folder : {a, b}) ReleaseAll(*m, Hold(*m, folder, 1));
  EXPECT_EQ(m->ConnectCount(), connects);
}

// The process's open files.
std::size_t OpenFiles() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
    ++count;
  return count;
}

// A burst of requests on one catalog leaves at most two idle connections open: each holds the
// table, index and memo files of every table, so nine left idle held some 800 files at once.
TEST_F(ManagerTest, ABurstLeavesTheOpenFilesOfTwoIdleConnections) {
  const std::string a = NewCatalog("a");
  auto m = Make();
  ReleaseAll(*m, Hold(*m, a, 1));
  const std::size_t withOne = OpenFiles();
  std::vector<CDBConnection*> held = Hold(*m, a, 9);
  const std::size_t perConnection = (OpenFiles() - withOne) / 8;
  ASSERT_GT(perConnection, 30u) << "a connection opens every table's files";
  ReleaseAll(*m, held);
  EXPECT_EQ(m->IdleCount(), 2);
  EXPECT_EQ(m->LiveCount(), 2);
  EXPECT_LE(OpenFiles(), withOne + perConnection + 2);
  // What stays still serves a request without connecting again.
  const std::int64_t connects = m->ConnectCount();
  ReleaseAll(*m, Hold(*m, a, 2));
  EXPECT_EQ(m->ConnectCount(), connects);
}

TEST_F(ManagerTest, EleventhRequestWaitsAndTakesOverTheFirstReleased) {
  const std::string a = NewCatalog("a");
  const std::string b = NewCatalog("b");
  struct Case {
    const char* name;
    bool otherCatalog;
  };
  for (const Case& c : {Case{"same catalog", false}, Case{"other catalog", true}}) {
    SCOPED_TRACE(c.name);
    auto m = Make();
    std::vector<CDBConnection*> held = Hold(*m, a, 10);
    const std::int64_t connects = m->ConnectCount();
    auto waiting = ObtainAsync(*m, c.otherCatalog ? b : a);
    ASSERT_TRUE(WaitFor([&] { return m->WaiterCount() == 1; }));
    EXPECT_FALSE(Ready(waiting, 50));
    CDBConnection* released = held.front();
    held.erase(held.begin());
    ASSERT_EQ(m->ReleaseConnection(released), kClientOk);
    Obtained got = waiting.get();
    ASSERT_EQ(got.rc, kClientOk);
    if (c.otherCatalog) {
      // The released connection was of the wrong catalog: destroyed, and a new one made.
      EXPECT_EQ(m->ConnectCount(), connects + 1);
      EXPECT_EQ(m->CatalogKey(got.connection->GetDBPath()), m->CatalogKey(b));
    } else {
      EXPECT_EQ(got.connection, released);
      EXPECT_EQ(m->ConnectCount(), connects);
    }
    EXPECT_EQ(m->LiveCount(), 10);
    held.push_back(got.connection);
    ReleaseAll(*m, held);
    // Each catalog keeps at most its few idle connections.
    const int keep = CConnectionManager::Options{}.idleKeep;
    EXPECT_EQ(m->IdleCount(), c.otherCatalog ? keep + 1 : keep);
  }
}

TEST_F(ManagerTest, TwentyFirstWaiterIsRefusedAndTheQueueIsServedInOrder) {
  const std::string a = NewCatalog("a");
  auto m = Make();
  m->Init(1);
  std::vector<CDBConnection*> held = Hold(*m, a, 1);
  std::vector<std::future<Obtained>> waiting;
  for (int i = 0; i < 20; ++i) {
    waiting.push_back(ObtainAsync(*m, a));
    ASSERT_TRUE(WaitFor([&] { return m->WaiterCount() == i + 1; }));
  }
  CDBConnection* refused = nullptr;
  EXPECT_EQ(m->ObtainConnection(a, refused, 0), kClientBusy);
  EXPECT_EQ(refused, nullptr);
  // Each release hands the one connection to the oldest waiter.
  m->ReleaseConnection(held.front());
  for (auto& w : waiting) {
    Obtained o = w.get();
    ASSERT_EQ(o.rc, kClientOk);
    m->ReleaseConnection(o.connection);
  }
  EXPECT_EQ(m->LiveCount(), 1);
  EXPECT_EQ(m->WaiterCount(), 0);
}

TEST_F(ManagerTest, NormalRequestsWaitWhileAnExclusiveConnectionIsOpen) {
  const std::string a = NewCatalog("a");
  const std::string b = NewCatalog("b");
  auto m = Make();
  std::int32_t ticket = 0;
  ASSERT_EQ(m->OpenExclusiveConnection(a, ticket, kConnExclusive), kClientOk);
  EXPECT_NE(ticket, 0);
  auto waiting = ObtainAsync(*m, a);
  EXPECT_FALSE(Ready(waiting, 700));  // more than one 500 ms step
  // Another catalog is not held up.
  CDBConnection* other = nullptr;
  ASSERT_EQ(m->ObtainConnection(b, other, 0), kClientOk);
  m->ReleaseConnection(other);
  // The ticket reaches the exclusive connection meanwhile.
  CDBConnection* special = nullptr;
  ASSERT_EQ(m->ObtainConnection(a, special, ticket), kClientOk);
  EXPECT_EQ(special->GetType(), kConnExclusive);
  m->ReleaseConnection(special);
  ASSERT_EQ(m->CloseExclusiveConnection(a, ticket), kClientOk);
  Obtained o = waiting.get();
  ASSERT_EQ(o.rc, kClientOk);
  EXPECT_EQ(o.connection->GetType(), kConnNormal);
  m->ReleaseConnection(o.connection);
}

TEST_F(ManagerTest, ExclusiveOpenWaitsForNormalConnectionsInUse) {
  const std::string a = NewCatalog("a");
  auto m = Make();
  std::vector<CDBConnection*> held = Hold(*m, a, 2);
  auto open = std::async(std::launch::async, [&] {
    std::int32_t t = 0;
    return m->OpenExclusiveConnection(a, t, kConnExclusive) == kClientOk ? t : 0;
  });
  EXPECT_FALSE(Ready(open, 100));
  ReleaseAll(*m, held);
  const std::int32_t ticket = open.get();
  ASSERT_NE(ticket, 0);
  // Opening closed the catalog's idle connections: only the exclusive one lives.
  EXPECT_EQ(m->IdleCount(), 0);
  EXPECT_EQ(m->LiveCount(), 1);
  EXPECT_EQ(m->CloseExclusiveConnection(a, ticket), kClientOk);
  EXPECT_EQ(m->LiveCount(), 0);
}

TEST_F(ManagerTest, RefusedOpensClosesAndTickets) {
  const std::string a = NewCatalog("a");
  const std::string b = NewCatalog("b");
  auto m = Make();
  std::int32_t exclusiveA = 0, optimizedB = 0, t = 0;
  ASSERT_EQ(m->OpenExclusiveConnection(a, exclusiveA, kConnExclusive), kClientOk);
  ASSERT_EQ(m->OpenOptimizedConnection(b, kOptimizeAssets, optimizedB), kClientOk);
  CDBConnection* c = nullptr;
  struct Case {
    const char* name;
    std::function<int()> call;
    int expected;
  };
  const std::vector<Case> cases = {
      {"second exclusive", [&] { return m->OpenExclusiveConnection(a, t, kConnExclusive); },
       kClientBusy},
      {"optimized beside exclusive", [&] { return m->OpenOptimizedConnection(a, 0, t); },
       kClientBusy},
      {"second optimized", [&] { return m->OpenOptimizedConnection(b, 0, t); }, kClientBusy},
      {"exclusive in mode 0", [&] { return m->OpenExclusiveConnection(b, t, kConnNormal); },
       kClientExclusiveMode0},
      {"ticket of another catalog", [&] { return m->ObtainConnection(a, c, optimizedB); },
       kClientBadTicket},
      {"ticket on a catalog without one",
       [&] { return m->ObtainConnection(NewCatalog("c"), c, exclusiveA); }, kClientBadTicket},
      {"close without ticket", [&] { return m->CloseExclusiveConnection(a, 0); }, kClientBadTicket},
      {"close with another catalog's ticket",
       [&] { return m->CloseExclusiveConnection(a, optimizedB); }, kClientBadConnection},
      {"close exclusive with optimized ticket",
       [&] { return m->CloseExclusiveConnection(b, optimizedB); }, kClientBadConnection},
      {"empty path", [&] { return m->ObtainConnection("   ", c, 0); }, kClientNoCatalogEntry},
      {"empty path open", [&] { return m->OpenOptimizedConnection("", 0, t); },
       kClientNoCatalogEntry},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.call(), k.expected);
    EXPECT_EQ(c, nullptr);
  }
  // Nothing above changed the two special connections.
  ASSERT_EQ(m->ObtainConnection(b, c, optimizedB), kClientOk);
  EXPECT_TRUE(c->IsOptimizing());
  m->ReleaseConnection(c);
  EXPECT_EQ(m->CloseOptimizedConnection(b, optimizedB), kClientOk);
  EXPECT_EQ(m->CloseExclusiveConnection(a, exclusiveA), kClientOk);
  // The optimized connection went back to the idle pool, out of optimisation.
  EXPECT_EQ(m->IdleCount(), 1);
  ASSERT_EQ(m->ObtainConnection(b, c, 0), kClientOk);
  EXPECT_FALSE(c->IsOptimizing());
  m->ReleaseConnection(c);
}

TEST_F(ManagerTest, ExclusiveOpenOnAFolderWithoutCatalogLeavesNothingBlocked) {
  const std::string empty = picora::test::MakeTempDir("nocat").string();
  auto m = Make();
  std::int32_t t = 0;
  EXPECT_EQ(m->OpenExclusiveConnection(empty, t, kConnExclusive), kDbNoCatalog);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(m->LiveCount(), 0);
  CDBConnection* c = nullptr;
  auto normal = ObtainAsync(*m, empty);
  ASSERT_TRUE(Ready(normal, 2000));
  Obtained o = normal.get();
  EXPECT_EQ(o.rc, kDbNoCatalog);
  m->ReleaseConnection(o.connection);
  EXPECT_EQ(m->OpenOptimizedConnection(empty, 0, t), kDbNoCatalog);
  EXPECT_EQ(m->OpenOptimizedConnection(empty, 0, t), kDbNoCatalog);  // not 618
  (void)c;
}

TEST_F(ManagerTest, TwoThreadsShareOneTicketInTurn) {
  const std::string a = NewCatalog("a");
  auto m = Make();
  std::int32_t ticket = 0;
  ASSERT_EQ(m->OpenOptimizedConnection(a, kOptimizeAssets, ticket), kClientOk);
  CDBConnection* first = nullptr;
  ASSERT_EQ(m->ObtainConnection(a, first, ticket), kClientOk);
  auto second = ObtainAsync(*m, a, ticket);
  EXPECT_FALSE(Ready(second, 100));  // the special connection is in use
  m->ReleaseConnection(first);
  Obtained o = second.get();
  ASSERT_EQ(o.rc, kClientOk);
  EXPECT_EQ(o.connection, first);
  // Closing waits for the request using it, too.
  auto close =
      std::async(std::launch::async, [&] { return m->CloseOptimizedConnection(a, ticket); });
  EXPECT_FALSE(Ready(close, 100));
  m->ReleaseConnection(o.connection);
  EXPECT_EQ(close.get(), kClientOk);
  CDBConnection* stale = nullptr;
  EXPECT_EQ(m->ObtainConnection(a, stale, ticket), kClientBadTicket);
}

TEST_F(ManagerTest, UnusedSpecialConnectionsTimeOut) {
  const std::string a = NewCatalog("a");
  const std::string b = NewCatalog("b");
  auto o = FastOptions();
  o.idleTicks = 20;
  auto m = Make(o);
  std::int32_t exclusive = 0, optimized = 0;
  CDBConnection* inUseA = nullptr;
  CDBConnection* inUseB = nullptr;
  // Connections in use never time out.
  ASSERT_EQ(m->OpenExclusiveConnection(a, exclusive, kConnExclusive), kClientOk);
  ASSERT_EQ(m->ObtainConnection(a, inUseA, exclusive), kClientOk);
  ASSERT_EQ(m->OpenOptimizedConnection(b, kOptimizeAssets, optimized), kClientOk);
  ASSERT_EQ(m->ObtainConnection(b, inUseB, optimized), kClientOk);
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  EXPECT_TRUE(inUseA->IsConnected());
  EXPECT_TRUE(inUseB->IsOptimizing());
  m->ReleaseConnection(inUseA);
  m->ReleaseConnection(inUseB);
  ASSERT_TRUE(WaitFor([&] { return m->LiveCount() == 1 && m->IdleCount() == 1; }));
  CDBConnection* c = nullptr;
  EXPECT_EQ(m->ObtainConnection(a, c, exclusive), kClientBadTicket);
  EXPECT_EQ(m->ObtainConnection(b, c, optimized), kClientBadTicket);
  // The catalogs are open to normal requests again; b reuses its former optimized connection.
  ASSERT_EQ(m->ObtainConnection(a, c, 0), kClientOk);
  m->ReleaseConnection(c);
  ASSERT_EQ(m->ObtainConnection(b, c, 0), kClientOk);
  EXPECT_FALSE(c->IsOptimizing());
  m->ReleaseConnection(c);
}

TEST_F(ManagerTest, AfterShutDownEverythingAnswers619AndWaitersWake) {
  const std::string a = NewCatalog("a");
  auto m = Make();
  m->Init(1);
  std::vector<CDBConnection*> held = Hold(*m, a, 1);
  auto waiting = ObtainAsync(*m, a);
  ASSERT_TRUE(WaitFor([&] { return m->WaiterCount() == 1; }));
  m->UnInit();
  EXPECT_EQ(waiting.get().rc, kClientShuttingDown);
  CDBConnection* c = nullptr;
  std::int32_t t = 0;
  EXPECT_EQ(m->ObtainConnection(a, c, 0), kClientShuttingDown);
  EXPECT_EQ(m->OpenExclusiveConnection(a, t, kConnExclusive), kClientShuttingDown);
  EXPECT_EQ(m->OpenOptimizedConnection(a, 0, t), kClientShuttingDown);
  EXPECT_EQ(m->CloseExclusiveConnection(a, 5), kClientShuttingDown);
  EXPECT_EQ(m->CloseIdleConnections(a), kClientShuttingDown);
  // A connection given back late is destroyed.
  EXPECT_EQ(m->ReleaseConnection(held.front()), kClientOk);
  EXPECT_EQ(m->LiveCount(), 0);
}

TEST_F(ManagerTest, ShutDownWaitsForTheRequestUsingASpecialConnection) {
  const std::string a = NewCatalog("a");
  auto m = Make();
  std::int32_t ticket = 0;
  ASSERT_EQ(m->OpenExclusiveConnection(a, ticket, kConnExclusive), kClientOk);
  CDBConnection* inUse = nullptr;
  ASSERT_EQ(m->ObtainConnection(a, inUse, ticket), kClientOk);
  auto down = std::async(std::launch::async, [&] { m->UnInit(); });
  EXPECT_FALSE(Ready(down, 200));
  EXPECT_TRUE(inUse->IsConnected());  // still usable by its request
  m->ReleaseConnection(inUse);
  ASSERT_TRUE(Ready(down, 5000));
  EXPECT_EQ(m->LiveCount(), 0);
}

TEST_F(ManagerTest, FirstSightOfAFolderRemovesItsEngineLogOnce) {
  const std::string a = NewCatalog("a");
  auto m = Make();
  { std::ofstream(a + "C4.log") << "old"; }
  CDBConnection* c = nullptr;
  ASSERT_EQ(m->ObtainConnection(a, c, 0), kClientOk);
  m->ReleaseConnection(c);
  EXPECT_FALSE(std::filesystem::exists(a + "C4.log"));
  { std::ofstream(a + "C4.log") << "new"; }
  ASSERT_EQ(m->ObtainConnection(a.substr(0, a.size() - 1), c, 0), kClientOk);
  m->ReleaseConnection(c);
  EXPECT_TRUE(std::filesystem::exists(a + "C4.log"));
}

TEST_F(ManagerTest, CloseIdleConnectionsDestroysOnlyThatCatalogs) {
  const std::string a = NewCatalog("a");
  const std::string b = NewCatalog("b");
  auto m = Make();
  ReleaseAll(*m, Hold(*m, a, 3));
  ReleaseAll(*m, Hold(*m, b, 2));
  EXPECT_EQ(m->CloseIdleConnections(a), kClientOk);
  EXPECT_EQ(m->IdleCount(), 2);
  EXPECT_EQ(m->LiveCount(), 2);
  EXPECT_EQ(m->CloseIdleConnections(""), kClientNoCatalogEntry);
}

// ---------------------------------------------------------------- mended faults

TEST_F(ManagerTest, EverySpellingOfAFolderIsOneEntry) {
  const std::string a = NewCatalog("spell");  // ends in '/'
  const std::string bare = a.substr(0, a.size() - 1);
  const std::filesystem::path parent = std::filesystem::path(bare).parent_path();
  const std::string leaf = std::filesystem::path(bare).filename().string();
  const std::string link = picora::test::MakeTempDir("link").string() + "/to";
  std::filesystem::create_directory_symlink(bare, link);
  const std::vector<std::string> spellings = {
      bare,
      a,
      parent.string() + "//" + leaf,
      parent.string() + "/./" + leaf + "/",
      bare + "/../" + leaf,
      link,
      bare + "   ",
  };
  auto m = Make();
  for (const std::string& s : spellings) {
    SCOPED_TRACE(s);
    EXPECT_EQ(m->CatalogKey(s), m->CatalogKey(a));
    CDBConnection* c = nullptr;
    ASSERT_EQ(m->ObtainConnection(s, c, 0), kClientOk);
    m->ReleaseConnection(c);
  }
  EXPECT_EQ(m->CatalogCount(), 1);
  EXPECT_EQ(m->ConnectCount(), 1);
  std::int32_t first = 0, second = 0;
  ASSERT_EQ(m->OpenExclusiveConnection(link, first, kConnExclusive), kClientOk);
  EXPECT_EQ(m->OpenExclusiveConnection(parent.string() + "//" + leaf, second, kConnExclusive),
            kClientBusy);
  EXPECT_EQ(m->CloseExclusiveConnection(a, first), kClientOk);
}

TEST_F(ManagerTest, ClosedTicketNeverNamesALaterConnection) {
  const std::string a = NewCatalog("a");
  auto m = Make();
  std::int32_t stale = 0;
  ASSERT_EQ(m->OpenOptimizedConnection(a, 0, stale), kClientOk);
  ASSERT_EQ(m->CloseOptimizedConnection(a, stale), kClientOk);
  std::set<std::int32_t> seen{stale};
  for (int i = 0; i < 100000; ++i) {
    std::int32_t t = 0;
    ASSERT_EQ(m->OpenOptimizedConnection(a, 0, t), kClientOk);
    ASSERT_TRUE(seen.insert(t).second) << "ticket " << t << " came twice";
    CDBConnection* c = nullptr;
    ASSERT_EQ(m->ObtainConnection(a, c, stale), kClientBadTicket);
    ASSERT_EQ(m->CloseOptimizedConnection(a, t), kClientOk);
  }
  EXPECT_EQ(m->ConnectCount(), 1);
}

TEST_F(ManagerTest, ConnectionsDisconnectedAfterAnEngineErrorAreGivenBack) {
  const std::string a = NewCatalog("a");
  auto m = Make();
  ReleaseAll(*m, Hold(*m, a, 2));
  const int before = m->LiveCount();
  std::vector<std::thread> requests;
  for (int i = 0; i < 20; ++i)
    requests.emplace_back([&] {
      CDBConnection* c = nullptr;
      ASSERT_EQ(m->ObtainConnection(a, c, 0), kClientOk);
      // The request met 1015: the protocol disconnects before it gives the connection back.
      c->Disconnect();
      EXPECT_EQ(m->ReleaseConnection(c), kClientOk);
    });
  for (auto& t : requests) t.join();
  EXPECT_LE(m->LiveCount(), before);
  EXPECT_EQ(m->LiveCount(), m->IdleCount());
  auto open = std::async(std::launch::async, [&] {
    std::int32_t t = 0;
    return m->OpenExclusiveConnection(a, t, kConnExclusive) == kClientOk ? t : 0;
  });
  ASSERT_TRUE(Ready(open, 5000)) << "an exclusive open waits for connections never given back";
  const std::int32_t ticket = open.get();
  ASSERT_NE(ticket, 0);
  EXPECT_EQ(m->CloseExclusiveConnection(a, ticket), kClientOk);
}

TEST_F(ManagerTest, NormalRequestsOfOneCatalogRunSideBySide) {
  // Eight requests hold connections at once; none waits for another to finish.
  const std::string a = NewCatalog("a");
  auto m = Make();
  std::vector<CDBConnection*> held = Hold(*m, a, 8);
  auto more = ObtainAsync(*m, a);
  ASSERT_TRUE(Ready(more, 2000));
  held.push_back(more.get().connection);
  ReleaseAll(*m, held);
}

// Connections made only when the test opens the gate, or refused on request: a connect
// that takes as long as the test wants.
struct ConnectGate {
  std::mutex lock;
  std::condition_variable changed;
  bool open = true;
  bool refuseNext = false;
  int inside = 0;

  CConnectionPool::Factory Factory(const std::shared_ptr<ConnectGate>& self) {
    return [self]() -> std::unique_ptr<CDBConnection> {
      std::unique_lock guard(self->lock);
      ++self->inside;
      self->changed.notify_all();
      self->changed.wait(guard, [&] { return self->open; });
      --self->inside;
      if (std::exchange(self->refuseNext, false)) return nullptr;
      return std::make_unique<CDBConnection>();
    };
  }
  void Set(bool isOpen, bool refuse = false) {
    std::lock_guard guard(lock);
    open = isOpen;
    refuseNext = refuse;
    changed.notify_all();
  }
  bool WaitInside(int count) {
    std::unique_lock guard(lock);
    return changed.wait_for(guard, std::chrono::seconds(5), [&] { return inside == count; });
  }
};

TEST_F(ManagerTest, ConnectingNeverHoldsUpOtherRequests) {
  const std::string a = NewCatalog("a");
  const std::string b = NewCatalog("b");
  auto gate = std::make_shared<ConnectGate>();
  CConnectionManager::Options o = FastOptions();
  o.factory = gate->Factory(gate);
  auto m = Make(std::move(o));
  ReleaseAll(*m, Hold(*m, a, 1));

  gate->Set(false);
  auto slowB = ObtainAsync(*m, b);
  ASSERT_TRUE(gate->WaitInside(1));
  // The idle connection of `a` is handed over and given back while `b` connects ...
  auto idleA = ObtainAsync(*m, a);
  ASSERT_TRUE(Ready(idleA, 5000)) << "a request with an idle connection waited for a connect";
  Obtained reused = idleA.get();
  ASSERT_EQ(reused.rc, kClientOk);
  // ... and a second connect runs beside the first.
  auto slowA = ObtainAsync(*m, a);
  EXPECT_TRUE(gate->WaitInside(2)) << "connects ran one at a time";
  EXPECT_EQ(m->ReleaseConnection(reused.connection), kClientOk);

  gate->Set(true);
  for (auto* pending : {&slowB, &slowA}) {
    Obtained got = pending->get();
    ASSERT_EQ(got.rc, kClientOk);
    EXPECT_EQ(m->ReleaseConnection(got.connection), kClientOk);
  }
  EXPECT_EQ(m->LiveCount(), 3);
  EXPECT_EQ(m->IdleCount(), 3);
}

TEST_F(ManagerTest, AFailedConnectGivesItsPlaceToAQueuedRequest) {
  const std::string a = NewCatalog("a");
  auto gate = std::make_shared<ConnectGate>();
  CConnectionManager::Options o = FastOptions();
  o.factory = gate->Factory(gate);
  auto m = Make(std::move(o));
  m->Init(1);

  gate->Set(false);
  auto failing = ObtainAsync(*m, a);
  ASSERT_TRUE(gate->WaitInside(1));
  // The connect in progress holds the pool's only place: the next request queues.
  auto queued = ObtainAsync(*m, a);
  ASSERT_TRUE(WaitFor([&] { return m->WaiterCount() == 1; }));
  gate->Set(true, true);
  EXPECT_EQ(failing.get().rc, kClientNoCatalogEntry);
  ASSERT_TRUE(Ready(queued, 5000)) << "the queued request was never woken";
  Obtained got = queued.get();
  ASSERT_EQ(got.rc, kClientOk);
  EXPECT_EQ(m->LiveCount(), 1);
  EXPECT_EQ(m->ReleaseConnection(got.connection), kClientOk);
}

}  // namespace
