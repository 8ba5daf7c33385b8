// The folder requests on real catalogs through the client entry points: the root list's
// rows, look-ups that create folders, every other request reaching the folder service, an
// engine error that costs the connection, and a folder deletion whose notifications wait
// for the next request that drains.
#include "../service_fixture.h"
#include "request_family_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

using FolderRequests = RequestFamilyTest;

// Gives access to the requests these tests call on the protocol object, beside those with a DB
// entry point of their own.
CDBProtocolsBase& Protocol() {
  return CDBCommunicationLayer::Instance().RequestProtocol();
}

// A root named after its mount point, as the program names local roots.
CDBFolderRootRec RootRecord(const std::string& disc, const std::string& path) {
  // For example, "card" and "/media/card" give the disc id "DISC-card", the name and system path
  // "/media/card" and the catalog root path "/media/card/catalog".
  CDBFolderRootRec rec;
  rec.name = path;
  rec.discId = "DISC-" + disc;
  rec.rootType = kRootTypeLocal;
  rec.systemPath = path;
  rec.catalogRootPath = path + "/catalog";
  return rec;
}

// A failed look-up is recorded as a test failure and gives an empty path, so the caller's
// comparison fails too instead of stopping the test here.
std::string PathOf(CLocalDatabase& db, std::int64_t folderId) {
  std::string path;
  EXPECT_EQ(DBGetFolderPath(&db, folderId, &path), kClientOk);
  return path;
}

TEST_F(FolderRequests, RootListRowsCarryEveryFieldInOrder) {
  CLocalDatabase db(NewCatalog("fold-roots"));
  // Only the address of this local matters, as a recognisable pointer value. It must never reach
  // delete[].
  CDBFolderRootRec sentinel;
  CDBFolderRootRec* rows = &sentinel;
  std::int32_t count = -1;
  ASSERT_EQ(DBGetFolderRootList(&db, &rows, &count), kClientOk);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(rows, &sentinel) << "an empty list leaves the caller's pointer";

  CDBFolderRootRec first = RootRecord("card", "/media/card");
  CDBFolderRootRec second = RootRecord("home", "/home/pat/Pictures");
  std::int64_t firstFolder = 0, secondFolder = 0;
  // Adding writes the new id into the record, which is what lets the rows be compared with first
  // and second later. The third argument receives the id of the folder made for the root, separate
  // from the root's own id.
  ASSERT_EQ(DBAddFolderRoot(&db, &first, &firstFolder), kClientOk);
  ASSERT_EQ(DBAddFolderRoot(&db, &second, &secondFolder), kClientOk);
  EXPECT_NE(firstFolder, 0);
  EXPECT_NE(secondFolder, firstFolder);

  ASSERT_EQ(DBGetFolderRootList(&db, &rows, &count), kClientOk);
  // The rows come in the order of adding, not by name: "/home/pat/Pictures" would sort before
  // "/media/card".
  ASSERT_EQ(count, 2);
  const CDBFolderRootRec* expected[] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(rows[i].id, expected[i]->id);
    EXPECT_EQ(rows[i].name, expected[i]->name);
    EXPECT_EQ(rows[i].discId, expected[i]->discId);
    EXPECT_EQ(rows[i].rootType, expected[i]->rootType);
    EXPECT_EQ(rows[i].systemPath, expected[i]->systemPath);
    EXPECT_EQ(rows[i].catalogRootPath, expected[i]->catalogRootPath);
    EXPECT_FALSE(rows[i].ts.IsEmpty());
  }
  // The stored time stamp comes along: an edit made with the row is accepted.
  CDBFolderRootRec edit = rows[1];
  edit.name = "/home/pat/Photos";
  EXPECT_EQ(DBEditFolderRoot(&db, &edit), kClientOk);
  delete[] rows;

  FrameFaults::FailNextRowArray() = true;
  // The earlier array has just been freed, so the pointer is set to a valid address again before
  // the request that is made to fail.
  rows = &sentinel;
  EXPECT_EQ(DBGetFolderRootList(&db, &rows, &count), kClientNoResultMemory);
  EXPECT_EQ(count, 0);
}

TEST_F(FolderRequests, LookupsCreateWithTheirFlag) {
  CLocalDatabase db(NewCatalog("fold-look"));
  CDBFolderRootRec root = RootRecord("card", "/media/card");
  std::int64_t rootFolder = 0;
  ASSERT_EQ(DBAddFolderRoot(&db, &root, &rootFolder), kClientOk);

  // The cases build on each other. The first finds nothing and must not create anything, the
  // second creates the folder and reports created as 1, and the third finds that same folder and
  // reports 0. The last shows that names are matched with their case, as "\dcim\100\" is absent
  // beside "\DCIM\100\".
  const struct {
    const char* name;
    const char* path;
    std::int32_t create;
    int answer;
    std::int32_t created;
  } cases[] = {
      {"absent, not made", "\\DCIM\\100\\", 0, kDbNotFound, 0},
      {"made", "\\DCIM\\100\\", 1, kClientOk, 1},
      {"found again", "\\DCIM\\100\\", 1, kClientOk, 0},
      {"another case is another folder", "\\dcim\\100\\", 0, kDbNotFound, 0},
  };
  std::int64_t made = 0;
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    // The -1 proves that created is written even when the look-up answers kDbNotFound. The id is
    // checked only on success.
    std::int32_t created = -1;
    std::int64_t id = -1;
    EXPECT_EQ(DBGetFolderIDByPath(&db, root.id, cs.path, cs.create, 0, &created, &id), cs.answer);
    EXPECT_EQ(created, cs.created);
    if (cs.answer == kClientOk) {
      // The first success sets the id that later successes must repeat.
      if (made == 0) made = id;
      EXPECT_EQ(id, made);
    }
  }
  std::string path;
  // The root's system path and the relative path are joined, with backslashes turned into slashes
  // and one slash kept at the end.
  ASSERT_EQ(DBGetFolderPath(&db, made, &path), kClientOk);
  EXPECT_EQ(path, "/media/card/DCIM/100/");

  CDBFolderRec rec;
  std::int32_t created = -1;
  // Creation is off here, yet DCIM is found: making "\DCIM\100\" above also made the folder on the
  // way to it.
  ASSERT_EQ(DBGetFolderInfoByPath(&db, root.id, "\\DCIM\\", 0, 0, &created, &rec), kClientOk);
  const std::int64_t dcim = rec.id;
  EXPECT_EQ(rec.name, "DCIM");
  // The first 1 asks for creation, the second for the new folder to be excluded.
  ASSERT_EQ(DBGetFolderInfoByName(&db, root.id, dcim, "101", 1, 1, &created, &rec), kClientOk);
  EXPECT_EQ(created, 1);
  EXPECT_EQ(rec.parentId, dcim);
  EXPECT_EQ(rec.isExclude, CDBFolderTable::kExcluded) << "made excluded";
  std::int64_t byName = 0;
  // Looking up "100" below DCIM by name must reach the folder that was made by path.
  EXPECT_EQ(Protocol().GetFolderIDByName(&db, root.id, dcim, "100", 0, 0, &created, &byName),
            kClientOk);
  EXPECT_EQ(byName, made);
  EXPECT_EQ(created, 0);
}

TEST_F(FolderRequests, EveryRequestReachesTheService) {
  ServiceCatalog c(NewCatalog("fold-all"));
  CLocalDatabase db(c.folder);
  CDBFolderRootRec root = RootRecord("pics", "/srv/pics");
  std::int64_t rootFolder = 0;
  ASSERT_EQ(DBAddFolderRoot(&db, &root, &rootFolder), kClientOk);
  std::int64_t a = 0, b = 0;
  std::int32_t created = 0;
  ASSERT_EQ(DBGetFolderIDByPath(&db, root.id, "\\a\\", 1, 0, &created, &a), kClientOk);
  ASSERT_EQ(DBGetFolderIDByPath(&db, root.id, "\\b\\", 1, 0, &created, &b), kClientOk);

  CDBFolderRec sub;
  sub.rootId = root.id;
  sub.name = "sub";
  // The parent is given as an argument and not through the record; reading the folder back shows
  // that it was stored.
  ASSERT_EQ(Protocol().AddFolder(&db, a, &sub), kClientOk);
  EXPECT_NE(sub.id, 0);
  CDBFolderRec rec;
  ASSERT_EQ(DBGetFolderInfo(&db, sub.id, &rec), kClientOk);
  EXPECT_EQ(rec.parentId, a);
  rec.attrs = 5;
  EXPECT_EQ(DBEditFolder(&db, &rec), kClientOk);
  CDBFolderRec stale = rec;
  // An edit has to carry the row's stored time stamp. With an empty one it is answered with
  // kDbChanged, as if the row had been altered since it was read.
  stale.ts = DBDateTime();
  EXPECT_EQ(DBEditFolder(&db, &stale), kDbChanged);

  CollectionClass<CDBFolderRec> children, tree;
  EXPECT_EQ(DBGetChildList(&db, a, &children), kClientOk);
  EXPECT_EQ(children.GetCount(), 1);
  EXPECT_EQ(Protocol().GetFolderTree(&db, root.id, 0, 0, &tree), kClientOk);
  EXPECT_EQ(tree.GetCount(), 4) << "root folder, a, a/sub, b";
  EXPECT_EQ(DBGetChildList(&db, a, nullptr), kDbInvalidArg);

  // From here on sub lies below b, so it shares b's fate in the deletions further down.
  EXPECT_EQ(DBMoveFolderTree(&db, sub.id, root.id, b), kClientOk);
  EXPECT_EQ(PathOf(db, sub.id), "/srv/pics/b/sub/");

  EXPECT_EQ(DBSetFolderExclusionState(&db, b, 1), kClientOk);
  std::vector<std::string> excluded;
  EXPECT_EQ(DBGetExclusionPaths(&db, root.id, &excluded), kClientOk);
  // Just the excluded folder is listed; sub, which lies below it, gets no entry of its own.
  EXPECT_EQ(excluded, std::vector<std::string>{"/srv/pics/b/"});
  EXPECT_EQ(DBSetFolderExclusionState(&db, b, 0), kClientOk);

  // The folder a takes the place of the folder at \c\ beside it (made for it).
  EXPECT_EQ(DBRebindFolder(&db, a, root.id, "\\c\\"), kClientOk);
  // The folder keeps its id while its path changes from "/srv/pics/a/" to "/srv/pics/c/".
  EXPECT_EQ(PathOf(db, a), "/srv/pics/c/");

  EXPECT_EQ(DBDeleteFolderRoot(&db, root.id), kDbReferenced) << "it still holds folders";
  // With 0 as the last argument a folder that still has a subfolder is refused. With 1 the whole
  // branch goes, which is why sub can no longer be found afterwards.
  EXPECT_EQ(DBDeleteFolder(&db, b, 0), kDbReferenced);
  EXPECT_EQ(DBDeleteFolder(&db, b, 1), kClientOk);
  EXPECT_EQ(DBGetFolderInfo(&db, sub.id, &rec), kDbNotFound);
  EXPECT_EQ(DBDeleteFolder(&db, a, 1), kClientOk);
  // An empty root goes.
  CDBFolderRootRec empty = RootRecord("empty", "/srv/empty");
  std::int64_t emptyFolder = 0;
  ASSERT_EQ(DBAddFolderRoot(&db, &empty, &emptyFolder), kClientOk);
  // The folder made along with the root does not count as content: it does not block the deletion
  // and is removed with the root.
  EXPECT_EQ(DBDeleteFolderRoot(&db, empty.id), kClientOk);
  EXPECT_EQ(DBGetFolderInfo(&db, emptyFolder, &rec), kDbNotFound);
}

TEST_F(FolderRequests, EngineErrorCostsTheConnection) {
  CLocalDatabase db(NewCatalog("fold-broken"));
  CDBFolderRootRec root = RootRecord("r", "/r");
  std::int64_t rootFolder = 0;
  ASSERT_EQ(DBAddFolderRoot(&db, &root, &rootFolder), kClientOk);
  CConnectionManager& manager = CConnectionManager::Instance();
  // Three kinds of request, a single record, a row array and a deletion, must all treat the engine
  // error alike.
  const struct {
    const char* name;
    std::function<int()> call;
  } requests[] = {
      {"info",
       [&] {
         CDBFolderRec rec;
         return DBGetFolderInfo(&db, rootFolder, &rec);
       }},
      {"root list",
       [&] {
         // Null from the start, so delete[] is harmless when the request ends without making an
         // array.
         CDBFolderRootRec* rows = nullptr;
         std::int32_t count = 0;
         const int rc = DBGetFolderRootList(&db, &rows, &count);
         delete[] rows;
         return rc;
       }},
      {"delete", [&] { return DBDeleteFolder(&db, 987654, 1); }},
  };
  for (const auto& r : requests) {
    SCOPED_TRACE(r.name);
    // Taken anew in each round, because every round adds one connection.
    const std::int64_t connects = manager.ConnectCount();
    FrameFaults::NextServiceCode() = kDbEngineError;
    EXPECT_EQ(r.call(), kDbEngineError);
    // Equal counts mean that no connection is still lent out after the error.
    EXPECT_EQ(manager.LiveCount(), manager.IdleCount()) << "given back";
    CDBFolderRec rec;
    EXPECT_EQ(DBGetFolderInfo(&db, rootFolder, &rec), kClientOk);
    // Exactly one more than before: the failing request ran on a connection already open, and the
    // request after it had to open a new one. Reusing the broken connection would leave the count
    // unchanged.
    EXPECT_EQ(manager.ConnectCount(), connects + 1) << "the broken connection was not reused";
  }
}

TEST_F(FolderRequests, DeletionNotifiesOnlyAtTheNextDrain) {
  ServiceCatalog c(NewCatalog("fold-notify"));
  CLocalDatabase db(c.folder);
  const std::int64_t rootFolder = c.Root("/media/x");
  const std::int64_t doomed = c.Folder(rootFolder, "\\doomed\\");
  c.NewAsset(doomed, "a.jpg");
  // What the set-up queued goes first.
  ASSERT_TRUE(WaitFor([&] {
    // Each of these requests gives the queue a chance to drain. Without an empty queue,
    // notifications from the set-up could be mistaken for those of the deletion.
    Protocol().NoOp(&db, 0, 0);
    return ChangeNotificationQueue::Instance().PendingCount() == 0;
  }));

  const std::size_t before = handlers.Of(c.folder).size();
  // The manager's tick may deliver on another thread right after the deletion, so a bare count
  // would prove nothing. What is ruled out is a delivery on this thread, the one that called the
  // deletion.
  const std::thread::id self = std::this_thread::get_id();
  ASSERT_EQ(DBDeleteFolder(&db, doomed, 1), kClientOk);
  const auto after = handlers.Of(c.folder);
  for (std::size_t i = before; i < after.size(); ++i)
    EXPECT_NE(after[i].thread, self) << "delivered by the deletion itself";
  // A later request (or the manager's tick) hands them on.
  EXPECT_TRUE(WaitFor([&] {
    CDBFolderRec rec;
    // Its answer does not matter; the request is made only so that waiting notifications are
    // handed on. If the tick was quicker, the count is already higher and the wait ends at once.
    DBGetFolderInfo(&db, rootFolder, &rec);
    return handlers.Of(c.folder).size() > before;
  }));
}

}  // namespace
