// The connection requests of the protocol on real catalogs, and exclusivity between two
// processes.
#include "catalog/client/connection_requests.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "../asset_fixture.h"
#include "catalog/client/local_database.h"
#include "client_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// A file that cannot be opened gives an empty string, so callers must check for that before they
// compare two results.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

struct RequestTest : ::testing::Test {
  void SetUp() override { EnsureThreadLib(); }
  // Built anew for each test, and before SetUp runs, because members are constructed first.
  CConnectionManager manager{FastOptions()};
};

TEST(LocalDatabase, NewHandleAndTicket) {
  CLocalDatabase db("/photos/catalog/");
  EXPECT_EQ(db.GetKind(), 1);
  EXPECT_EQ(db.GetPath(), "/photos/catalog/");
  EXPECT_EQ(db.GetOwnPath(), "/photos/catalog/");
  EXPECT_EQ(db.GetClassName(), "CLocalDatabase");
  EXPECT_EQ(db.GetTicket(), 0);
  EXPECT_EQ(db.SetTicket(42), 1);
  EXPECT_EQ(db.GetTicket(), 42);
  db.ClearTicket();
  // 0 stands for no ticket: a new handle starts with it and ClearTicket returns to it.
  EXPECT_EQ(db.GetTicket(), 0);
}

TEST_F(RequestTest, CreateThenExistsThenDeleteWithTheExclusiveTicket) {
  // The subfolder does not exist yet and the path has no trailing slash; the create request has to
  // cope with both.
  const std::string folder = picora::test::MakeTempDir("create").string() + "/new";
  CLocalDatabase db(folder);
  EXPECT_EQ(RequestCreateCatalog(manager, db), kClientOk);
  EXPECT_TRUE(std::filesystem::exists(folder + "/Asset.dbf"));
  EXPECT_EQ(RequestCreateCatalog(manager, db), kClientCatalogExists);

  EXPECT_EQ(RequestDeleteCatalog(manager, db), kDbNeedsExclusive);
  std::int32_t ticket = 0;
  ASSERT_EQ(RequestOpenExclusiveConnection(manager, db, ticket), kClientOk);
  // Opening only writes the ticket to the variable. The handle's requests use the exclusive
  // connection once the ticket is set on it.
  db.SetTicket(ticket);
  // Every request of the handle now runs on the exclusive connection.
  EXPECT_EQ(RequestCreatePooledConnectionOnce(manager, db), kClientOk);
  EXPECT_EQ(RequestDeleteCatalog(manager, db), kClientOk);
  EXPECT_FALSE(std::filesystem::exists(folder + "/Asset.dbf"));
  // Deleting the catalog does not end the exclusive connection, which still has to be closed with
  // its ticket.
  EXPECT_EQ(RequestCloseExclusiveConnection(manager, db), kClientOk);
  db.ClearTicket();
  EXPECT_EQ(RequestCloseExclusiveConnection(manager, db), kClientBadTicket);
  EXPECT_EQ(RequestCreateCatalog(manager, db), kClientOk);
}

TEST_F(RequestTest, OptimizedRequestsAndThePoolTests) {
  const std::string folder = NewCatalog("opt");
  CLocalDatabase db(folder);
  std::int32_t ticket = 0, refused = 0;
  ASSERT_EQ(RequestOpenOptimizedConnection(manager, db, kOptimizeAssets, ticket), kClientOk);
  // The refused call gets a variable of its own, so the ticket needed for closing cannot be
  // overwritten.
  EXPECT_EQ(RequestOpenOptimizedConnection(manager, db, kOptimizeAssets, refused), kClientBusy);
  db.SetTicket(ticket);
  EXPECT_EQ(RequestCreatePooledConnectionChecked(manager, db), kClientOk);
  EXPECT_EQ(RequestCreatePooledConnectionHeld(manager, db, 1), kClientOk);
  EXPECT_EQ(RequestCreatePooledExclusiveConnection(), kClientOk);
  EXPECT_EQ(RequestCloseOptimizedConnection(manager, db), kClientOk);
  EXPECT_EQ(RequestCloseIdleConnections(manager, folder), kClientOk);
  // Two closes lead to 0: the optimized connection goes by its ticket, the idle ones by their
  // folder.
  EXPECT_EQ(manager.LiveCount(), 0);
  // The ticket's connection is closed, so it must leave the handle before a normal request can
  // run.
  db.ClearTicket();
  EXPECT_EQ(RequestCreatePooledConnectionOnce(manager, db), kClientOk);
}

TEST_F(RequestTest, CreateOverACatalogWithoutConfigKeepsItsTables) {
  const std::string folder = NewCatalog("noconfig");
  {
    // The inner scope ends the catalog object before its files are removed and read.
    AssetCatalog cat(folder);
    cat.AddAsset(1, "kept.jpg");
  }
  for (const char* ext : {".dbf", ".cdx", ".fpt"}) std::filesystem::remove(folder + "Config" + ext);
  const std::string asset = ReadAll(folder + "Asset.dbf");
  ASSERT_FALSE(asset.empty());
  CLocalDatabase db(folder);
  // The code differs from the kClientCatalogExists given for a complete catalog: without Config
  // the refusal is kDbCatalogExists.
  EXPECT_EQ(RequestCreateCatalog(manager, db), kDbCatalogExists);
  EXPECT_EQ(ReadAll(folder + "Asset.dbf"), asset);
}

TEST_F(RequestTest, ExclusiveConnectionOfAnotherProcessRefusesThisOne) {
  const std::string folder = NewCatalog("twoproc");
  // ready carries bytes from child to parent, finish from parent to child. Both must exist before
  // the fork so that the two processes share them.
  int ready[2], finish[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(finish), 0);
  const pid_t child = fork();
  if (child == 0) {
    // The other process: a manager of its own without the time-out thread.
    CConnectionManager other(FastOptions());
    std::int32_t ticket = 0;
    const int rc = other.OpenExclusiveConnection(folder, ticket, kConnExclusive);
    char byte = rc == kClientOk ? 'y' : 'n';
    (void)!write(ready[1], &byte, 1);
    (void)!read(finish[0], &byte, 1);
    byte = other.CloseExclusiveConnection(folder, ticket) == kClientOk ? 'c' : 'n';
    (void)!write(ready[1], &byte, 1);
    // Leaves without running destructors or exit handlers, so the child does not go on into the
    // parent's test run.
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  ASSERT_EQ(byte, 'y');
  CDBConnection* c = nullptr;
  // The child still holds the catalog, as it waits for the byte on finish. The failed open must
  // leave neither a pointer nor a live connection behind.
  EXPECT_EQ(manager.ObtainConnection(folder, c, 0), kDbCannotOpen);
  EXPECT_EQ(c, nullptr);
  EXPECT_EQ(manager.LiveCount(), 0);
  byte = 'x';
  ASSERT_EQ(write(finish[1], &byte, 1), 1);
  // Waits until the child has closed its connection; without this the ObtainConnection below would
  // race with the close.
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'c');
  waitpid(child, nullptr, 0);
  ASSERT_EQ(manager.ObtainConnection(folder, c, 0), kClientOk);
  manager.ReleaseConnection(c);
  for (int fd : {ready[0], ready[1], finish[0], finish[1]}) close(fd);
}

}  // namespace
