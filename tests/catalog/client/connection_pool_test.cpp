// The bounded connection pool and the idle pool's two orders (per catalog, across catalogs).
#include "catalog/client/connection_pool.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "client_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// The limit of 2 is used up by two connections to the same folder. A successful release takes the
// connection over, so a and b are not deleted here, while the refused extra stays the test's own
// to delete.
TEST(ConnectionPool, RefusesAtTheLimitWithoutConnecting) {
  const std::string folder = NewCatalog("pool");
  CConnectionPool pool;
  pool.SetLimit(2);
  CDBConnection* a = nullptr;
  CDBConnection* b = nullptr;
  CDBConnection* c = nullptr;
  ASSERT_EQ(pool.GetNewConnection(a, folder, kConnNormal), kClientOk);
  ASSERT_EQ(pool.GetNewConnection(b, folder, kConnNormal), kClientOk);
  EXPECT_TRUE(a->IsConnected());
  EXPECT_EQ(pool.GetNewConnection(c, folder, kConnNormal), kClientPoolFull);
  EXPECT_EQ(c, nullptr);
  // Still 2 after three requests: the third was turned away before a connect was tried, not after
  // one had failed.
  EXPECT_EQ(pool.ConnectCount(), 2);
  EXPECT_EQ(pool.GetCount(), 2);
  EXPECT_EQ(pool.ReleaseConnection(a), 1);
  EXPECT_EQ(pool.ReleaseConnection(b), 1);
  // More releases than connections: refused, the count stays at 0.
  CDBConnection* extra = new CDBConnection();
  EXPECT_EQ(pool.ReleaseConnection(extra), 0);
  EXPECT_EQ(pool.ReleaseConnection(nullptr), 0);
  EXPECT_EQ(pool.GetCount(), 0);
  delete extra;
}

// An error code can come with a connection. kDbNoCatalog fills the pointer and takes a place in
// the count, so the caller has to release it as after kClientOk.
TEST(ConnectionPool, FolderWithoutCatalogIsHandedOutAndCounted) {
  const std::string empty = picora::test::MakeTempDir("nocat").string() + "/";
  CConnectionPool pool;
  CDBConnection* c = nullptr;
  ASSERT_EQ(pool.GetNewConnection(c, empty, kConnNormal), kDbNoCatalog);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(pool.GetCount(), 1);
  EXPECT_EQ(pool.ReleaseConnection(c), 1);
}

TEST(ConnectionPool, OtherConnectFailuresHandOutNothing) {
  // A damaged catalog: its Asset table is not a table.
  const std::string folder = NewCatalog("bad");
  { std::ofstream(folder + "Asset.dbf", std::ios::trunc) << "not a table"; }
  CConnectionPool pool;
  CDBConnection* c = nullptr;
  const int rc = pool.GetNewConnection(c, folder, kConnNormal);
  // The exact code is left open. What matters is that it differs from the two codes that hand out
  // a connection.
  EXPECT_NE(rc, kClientOk);
  EXPECT_NE(rc, kDbNoCatalog);
  EXPECT_EQ(c, nullptr);
  // A failed connect gives its place back; if it stayed counted, repeated failures would use up
  // the limit.
  EXPECT_EQ(pool.GetCount(), 0);
}

struct IdleFixture : ::testing::Test {
  CIdleConnectionPool idle;
  CIdleConnectionPool::Node catA, catB;
  // Raw pointers without a destructor to free them: each test deletes what it takes out, and must
  // not delete again what the pool or the test has already destroyed.
  std::vector<CDBConnection*> made;
  CDBConnection* Make() {
    made.push_back(new CDBConnection());
    return made.back();
  }
};

TEST_F(IdleFixture, CatalogOrderAndPoolOrderAreOrderOfAdding) {
  CDBConnection* a1 = Make();
  CDBConnection* b1 = Make();
  CDBConnection* a2 = Make();
  CDBConnection* b2 = Make();
  for (auto [cat, c] : {std::pair{&catA, a1}, {&catB, b1}, {&catA, a2}, {&catB, b2}})
    ASSERT_EQ(idle.Add(*cat, c), 1);
  EXPECT_EQ(idle.Add(catA, nullptr), 0);
  EXPECT_EQ(idle.GetCount(), 4);

  // Taking a1 through its catalog also unlinks it from the pool order, so the next TakeOldest
  // gives b1 and not a1 again.
  EXPECT_EQ(idle.TakeOldestOfCatalog(catA), a1);
  EXPECT_EQ(idle.TakeOldest(), b1);
  EXPECT_EQ(idle.TakeOldest(), a2);
  EXPECT_EQ(idle.TakeOldestOfCatalog(catA), nullptr);
  EXPECT_EQ(idle.TakeOldestOfCatalog(catB), b2);
  EXPECT_EQ(idle.TakeOldest(), nullptr);
  EXPECT_EQ(idle.GetCount(), 0);
  // An empty catalog's head points to itself. TakeOldest took a2 without being given a catalog, so
  // it must have unlinked the catalog chain as well.
  EXPECT_EQ(catA.catalogNext, &catA);
  for (CDBConnection* c : made) delete c;
}

TEST_F(IdleFixture, StaleConnectionsGoButTheNewestOfEachCatalogStays) {
  CDBConnection* a1 = Make();
  CDBConnection* b1 = Make();
  CDBConnection* a2 = Make();
  CDBConnection* a3 = Make();
  idle.Add(catA, a1, 1);
  idle.Add(catB, b1, 1);
  idle.Add(catA, a2, 2);
  idle.Add(catA, a3, 5);
  // Idle since before tick 3: a1 and a2 (a3 is newer), not b1 (its catalog's only one).
  EXPECT_EQ(idle.TakeStale(3), a1);
  // Each call hands out one connection, so a caller repeats it until nullptr. Tick 2 is below 3
  // and a3 remains behind a2, so a2 may go.
  EXPECT_EQ(idle.TakeStale(3), a2);
  EXPECT_EQ(idle.TakeStale(3), nullptr);
  // Past every tick the newest of each catalog is still kept.
  EXPECT_EQ(idle.TakeStale(100), nullptr);
  EXPECT_EQ(idle.GetCount(), 2);
  // Reuse takes the most recently idle one.
  idle.Add(catA, a1, 6);
  EXPECT_EQ(idle.TakeNewestOfCatalog(catA), a1);
  // Keeping the last one is a rule of TakeStale alone: here a3 goes although it is the catalog's
  // last.
  EXPECT_EQ(idle.TakeNewestOfCatalog(catA), a3);
  EXPECT_EQ(idle.TakeNewestOfCatalog(catA), nullptr);
  EXPECT_EQ(idle.TakeOldest(), b1);
  for (CDBConnection* c : made) delete c;
}

TEST_F(IdleFixture, DetachedCatalogNeverComesBackFromTheOldest) {
  CDBConnection* a1 = Make();
  CDBConnection* b1 = Make();
  CDBConnection* a2 = Make();
  idle.Add(catA, a1);
  idle.Add(catB, b1);
  idle.Add(catA, a2);
  // The detached chain ends in null, unlike the ring under the head, and its nodes and connections
  // now belong to the caller.
  CIdleConnectionPool::Node* chain = idle.DetachCatalog(catA);
  std::vector<CDBConnection*> detached;
  while (chain) {
    // Read before the node is deleted, since the link lives inside it.
    CIdleConnectionPool::Node* next = chain->catalogNext;
    detached.push_back(chain->connection);
    delete chain->connection;
    delete chain;
    chain = next;
  }
  EXPECT_EQ(detached, (std::vector<CDBConnection*>{a1, a2}));
  EXPECT_EQ(idle.GetCount(), 1);
  EXPECT_EQ(idle.TakeOldest(), b1);
  EXPECT_EQ(idle.TakeOldest(), nullptr);
  // a1 and a2 were destroyed in the loop above, so deleting everything in made would free them
  // twice.
  delete b1;
}

TEST_F(IdleFixture, ClearDestroysWhatIsLeft) {
  idle.Add(catA, new CDBConnection());
  idle.Add(catB, new CDBConnection());
  idle.Clear();  // the sanitizer runs see a leak otherwise
  EXPECT_EQ(idle.GetCount(), 0);
  // The head outlives the nodes, so Clear must reset it too; a stale link would lead to freed
  // memory.
  EXPECT_EQ(idle.TakeOldestOfCatalog(catB), nullptr);
}

}  // namespace
