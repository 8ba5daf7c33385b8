// The folder service: look-ups by path and name, native paths, deletes with their assets,
// rebinding, exclusion, and refusals on read-only connections.
#include <gtest/gtest.h>

#include "service_fixture.h"
#include "test_env.h"

using namespace catalog;
using namespace catalog::test;

namespace {

CDBFolderInterface* Folders(const ServiceCatalog& c) {
  return c.conn.GetFolderInterface();
}

// Tests start from the root folder's ID, but many calls want the ID of the root itself. The two
// differ in kind, and the folder's record links them.
std::int64_t RootOf(const ServiceCatalog& c, std::int64_t folderId) {
  CDBFolderRec rec;
  EXPECT_EQ(Folders(c)->GetFolderInfo(folderId, &rec), kDbOk);
  return rec.rootId;
}

// Absence is a normal answer here, so nothing is reported as a failure; note that each code other
// than kDbOk counts as absent.
bool FolderExists(const ServiceCatalog& c, std::int64_t id) {
  CDBFolderRec rec;
  return Folders(c)->GetFolderInfo(id, &rec) == kDbOk;
}

std::string PathOf(const ServiceCatalog& c, std::int64_t id) {
  std::string path;
  EXPECT_EQ(Folders(c)->GetFolderPath(id, &path), kDbOk);
  return path;
}

}  // namespace

TEST(FolderService, LookupsByNameAndPath) {
  ServiceCatalog c;
  const std::int64_t rootFolder = c.Root();
  const std::int64_t root = RootOf(c, rootFolder);
  // Both outputs start with values the call must overwrite: -1 has to become the root folder's ID
  // and true has to become false.
  std::int64_t id = -1;
  bool created = true;
  // This overload takes a parent folder ID and a name. Parent 0 with a lone backslash means the
  // root folder itself; the next call shows that parent 0 with an ordinary name is refused.
  EXPECT_EQ(Folders(c)->GetFolderID(root, 0, "\\", false, false, &created, &id), kDbOk);
  EXPECT_EQ(id, rootFolder);
  EXPECT_FALSE(created);
  EXPECT_EQ(Folders(c)->GetFolderID(root, 0, "photos", false, false, &created, &id), kDbInvalidArg);

  // This overload takes a whole stored path from the root. With create off, a miss makes nothing
  // and resets the ID to 0.
  EXPECT_EQ(Folders(c)->GetFolderID(root, "\\photos\\2020\\", false, false, &created, &id),
            kDbNotFound);
  EXPECT_EQ(id, 0);
  // One call makes both missing levels, photos and then 2020, and returns the ID of the last.
  ASSERT_EQ(Folders(c)->GetFolderID(root, "\\photos\\2020\\", true, false, &created, &id), kDbOk);
  EXPECT_TRUE(created);
  EXPECT_EQ(PathOf(c, id), "/photos/2020/");
  EXPECT_TRUE(c.Assets()->AssetExists(rootFolder, "photos")) << "a made folder has its asset";

  CDBFolderRec rec;
  EXPECT_EQ(Folders(c)->GetFolderInfo(root, "\\PHOTOS\\", false, false, &created, &rec),
            kDbNotFound);  // another case is another folder
  ASSERT_EQ(Folders(c)->GetFolderInfo(root, "\\photos\\", false, false, &created, &rec), kDbOk);
  const std::int64_t photos = rec.id;
  std::int64_t byName = 0;
  // Looking up 2020 below photos must lead to the same folder as the full path did.
  ASSERT_EQ(Folders(c)->GetFolderID(root, photos, "2020", false, false, &created, &byName), kDbOk);
  EXPECT_EQ(byName, id);
  // The two true flags are create and exclude, so 2021 is made already excluded. It still counts
  // in the tree and child lists below.
  ASSERT_EQ(Folders(c)->GetFolderInfo(root, photos, "2021", true, true, &created, &rec), kDbOk);
  EXPECT_TRUE(created);
  EXPECT_EQ(rec.isExclude, CDBFolderTable::kExcluded);

  // A root with a mount point of its own.
  const std::int64_t card = c.Root("/media/card");
  const std::int64_t dcim = c.Folder(card, "\\DCIM\\");
  EXPECT_EQ(PathOf(c, dcim), "/media/card/DCIM/");
  EXPECT_EQ(PathOf(c, card), "/media/card/");
  std::string none;
  EXPECT_EQ(Folders(c)->GetFolderPath(4242, &none), kDbNotFound);

  foundation::CollectionClass<CDBFolderRec> tree, children;
  // Parent 0 asks for the whole tree of this root, its root folder included. DCIM lies under the
  // other root and is not among the 4.
  ASSERT_EQ(Folders(c)->GetFolderTree(root, 0, &tree), kDbOk);
  EXPECT_EQ(tree.GetCount(), 4) << "root folder, photos, 2020, 2021";
  ASSERT_EQ(Folders(c)->GetChildList(photos, &children), kDbOk);
  EXPECT_EQ(children.GetCount(), 2);
  foundation::CollectionClass<CDBFolderRootRec> roots;
  ASSERT_EQ(Folders(c)->GetFolderRootList(&roots), kDbOk);
  EXPECT_EQ(roots.GetCount(), 2);
}

TEST(FolderService, DeleteFolderTakesItsAssetsFirst) {
  ServiceCatalog c;
  const std::int64_t rootFolder = c.Root();
  const std::int64_t a = c.Folder(rootFolder, "\\a\\");
  const std::int64_t b = c.Folder(rootFolder, "\\a\\b\\");
  const std::int64_t inA = c.NewAsset(a, "1.jpg");
  const std::int64_t inB = c.NewAsset(b, "2.jpg");
  // The category link shows that deleting an asset with its folder also clears the rows that refer
  // to it; the link count is checked below.
  c.Link(inB, c.Category("Trips"));

  // With the second argument false, a folder that holds assets is refused; with true, the branch
  // goes together with its assets.
  EXPECT_EQ(Folders(c)->DeleteFolder(a, false), kDbReferenced) << "it holds an asset";
  EXPECT_EQ(Folders(c)->DeleteFolder(b, false), kDbReferenced);
  EXPECT_TRUE(c.HasRow(inA));
  // Only a is named, but b and the asset in it go too.
  ASSERT_EQ(Folders(c)->DeleteFolder(a, true), kDbOk);
  for (std::int64_t f : {a, b}) EXPECT_FALSE(FolderExists(c, f));
  EXPECT_FALSE(c.HasRow(inA));
  EXPECT_FALSE(c.HasRow(inB));
  EXPECT_EQ(c.Links(inB), 0);

  // A root folder loses its content and stays.
  const std::int64_t sub = c.Folder(rootFolder, "\\sub\\");
  const std::int64_t top = c.NewAsset(rootFolder, "top.jpg");
  ASSERT_EQ(Folders(c)->DeleteFolder(rootFolder, true), kDbOk);
  EXPECT_TRUE(FolderExists(c, rootFolder));
  EXPECT_FALSE(FolderExists(c, sub));
  EXPECT_FALSE(c.HasRow(top));
}

TEST(FolderService, DeleteFolderKeepsTheFoldersWhenAnAssetCannotGo) {
  ServiceCatalog c;
  const std::int64_t rootFolder = c.Root();
  const std::int64_t a = c.Folder(rootFolder, "\\a\\");
  const std::int64_t b = c.Folder(rootFolder, "\\a\\b\\");
  const std::int64_t held = c.NewAsset(b, "held.jpg");
  // Two pipes keep the processes in step: the child writes to ready once it holds the lock, and
  // the parent writes to done when the lock may go.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  // The lock is taken in another process with a connection of its own, so the delete meets it as a
  // foreign lock. Return codes 1 to 4 tell which step failed in the child.
  const pid_t child = SpawnChild([&] {
    CDBConnectionCore core(nullptr);
    if (core.Connect(c.folder, kConnNormal, false) != kDbOk) return 1;
    auto* assets = static_cast<CDBAssetTable*>(core.GetCatalog()->GetTable(TableSlot::kAsset));
    // The seek must come first: it moves the table to the asset's row, and RecNo then gives the
    // record number to lock.
    if (assets->SeekAsset(held) != kDbOk) return 2;
    if (assets->LockRecord(assets->GetDataHandle()->RecNo()) != kDbOk) return 3;
    char ch = 1;
    // The read blocks until the parent has finished its checks, which keeps the lock held during
    // the whole delete.
    if (write(ready[1], &ch, 1) != 1 || read(done[0], &ch, 1) != 1) return 4;
    return 0;
  });
  char ch = 0;
  // Waits for the child's byte. Without it the delete could run before the lock exists and
  // succeed.
  ASSERT_EQ(read(ready[0], &ch, 1), 1);
  // The locked asset is in b, one level below the folder being deleted. The refusal must still
  // keep both folders, so no folder may go before all the assets have gone.
  EXPECT_EQ(Folders(c)->DeleteFolder(a, true), kDbLocked);
  EXPECT_TRUE(FolderExists(c, a));
  EXPECT_TRUE(FolderExists(c, b));
  EXPECT_TRUE(c.HasRow(held));
  // Lets the child return. This must come after the checks above and before WaitChild, which would
  // otherwise wait for a child that is still blocked.
  ASSERT_EQ(write(done[1], &ch, 1), 1);
  EXPECT_EQ(WaitChild(child), 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

// Removes what holds the root one thing at a time: first the subfolder, then the asset that stands
// for it in the root folder. The root goes only after both.
TEST(FolderService, DeleteFolderRootOnlyWhenEmpty) {
  ServiceCatalog c;
  const std::int64_t rootFolder = c.Root("/media/card");
  const std::int64_t root = RootOf(c, rootFolder);
  const std::int64_t sub = c.Folder(rootFolder, "\\DCIM\\");
  EXPECT_EQ(Folders(c)->DeleteFolderRoot(root), kDbReferenced);
  EXPECT_TRUE(FolderExists(c, sub));
  ASSERT_EQ(Folders(c)->DeleteFolder(sub, true), kDbOk);
  // The folder's own asset in the root folder still holds the root.
  EXPECT_EQ(Folders(c)->DeleteFolderRoot(root), kDbReferenced);
  // Deleting DCIM leaves its own asset behind in the parent folder, so that row has to be deleted
  // separately.
  ASSERT_EQ(c.Assets()->DeleteAssetsByFolderID(rootFolder), kDbOk);
  ASSERT_EQ(Folders(c)->DeleteFolderRoot(root), kDbOk);
  foundation::CollectionClass<CDBFolderRootRec> roots;
  ASSERT_EQ(Folders(c)->GetFolderRootList(&roots), kDbOk);
  EXPECT_EQ(roots.GetCount(), 0);
}

TEST(FolderService, RebindRefusesItsOwnBranchAndMovesOtherwise) {
  ServiceCatalog c;
  const std::int64_t rootFolder = c.Root();
  const std::int64_t root = RootOf(c, rootFolder);
  const std::int64_t old = c.Folder(rootFolder, "\\old\\");
  const std::int64_t oldChild = c.Folder(rootFolder, "\\old\\child\\");
  const std::int64_t asset = c.NewAsset(old, "a.jpg");
  // Each row pairs a folder with a target that must be refused: the folder's own place, a place
  // above or below it in the branch, or any move of a root folder.
  const struct {
    const char* what;
    std::int64_t folder;
    const char* path;
  } refused[] = {
      {"itself", old, "\\old\\"},           {"its parent", oldChild, "\\old\\"},
      {"its child", old, "\\old\\child\\"}, {"below its child", old, "\\old\\child\\deeper\\"},
      {"the root folder", old, "\\"},       {"a root folder moved", rootFolder, "\\new\\"},
  };
  // The state is checked after each refusal and not just once at the end, so the message names the
  // case that did damage.
  for (const auto& k : refused) {
    EXPECT_EQ(Folders(c)->RebindFolder(k.folder, root, k.path), kDbInvalidArg) << k.what;
    EXPECT_TRUE(FolderExists(c, old)) << k.what;
    EXPECT_TRUE(FolderExists(c, oldChild)) << k.what;
    EXPECT_TRUE(c.HasRow(asset)) << k.what;
  }
  std::int64_t none = 0;
  // A rebind that is allowed makes a missing target first, so this proves that the refusal comes
  // before that step. The created output may be null.
  EXPECT_EQ(Folders(c)->GetFolderID(root, "\\old\\child\\deeper\\", false, false, nullptr, &none),
            kDbNotFound)
      << "a refused rebind makes no folder";

  // The folder takes the place of \new\place\, which goes with what it held.
  const std::int64_t target = c.Folder(rootFolder, "\\new\\place\\");
  const std::int64_t lost = c.NewAsset(target, "lost.jpg");
  ASSERT_EQ(Folders(c)->RebindFolder(old, root, "\\new\\place\\"), kDbOk);
  EXPECT_FALSE(FolderExists(c, target));
  EXPECT_FALSE(c.HasRow(lost));
  // The folder keeps its ID and only its place changes. The child's path follows without a call of
  // its own: /old/child/ becomes /new/place/child/.
  EXPECT_EQ(PathOf(c, old), "/new/place/");
  EXPECT_EQ(PathOf(c, oldChild), "/new/place/child/");
  CDBAssetRec rec;
  ASSERT_EQ(c.Assets()->GetAssetInfo(asset, kAssetMaskAllColumns, nullptr, &rec), kDbOk);
  EXPECT_EQ(rec.folderId, old) << "the assets stay in their folder";
  // A target that does not exist yet is made first.
  ASSERT_EQ(Folders(c)->RebindFolder(old, root, "\\elsewhere\\deep\\"), kDbOk);
  EXPECT_EQ(PathOf(c, old), "/elsewhere/deep/");
}

TEST(FolderService, ExclusionDeletesAssetsAndNotifiesOnce) {
  ServiceCatalog c;
  const std::int64_t rootFolder = c.Root();
  const std::int64_t root = RootOf(c, rootFolder);
  const std::int64_t a = c.Folder(rootFolder, "\\a\\");
  const std::int64_t b = c.Folder(rootFolder, "\\a\\b\\");
  const std::int64_t inA = c.NewAsset(a, "1.jpg");
  const std::int64_t inB = c.NewAsset(b, "2.jpg");
  c.NewAsset(b, "3.jpg");
  // Discards the notifications from the set-up, so the count below comes from the exclusion alone.
  TakeNotifications(c.folder);
  ASSERT_EQ(Folders(c)->SetFolderExclusionState(a, true), kDbOk);
  const Delivered d = TakeNotifications(c.folder);
  // Two folders change and three assets are deleted, yet a single notification is sent.
  EXPECT_EQ(d.count, 1);
  EXPECT_EQ(d.mask, 255u);
  EXPECT_FALSE(c.HasRow(inA));
  EXPECT_FALSE(c.HasRow(inB));
  // The state goes down the branch: b is marked too, though only a was named.
  for (std::int64_t f : {a, b}) {
    CDBFolderRec rec;
    ASSERT_EQ(Folders(c)->GetFolderInfo(f, &rec), kDbOk);
    EXPECT_EQ(rec.isExclude, CDBFolderTable::kExcluded);
  }
  // Excluding again changes and tells nothing.
  const std::int64_t late = c.NewAsset(a, "late.jpg");
  // Adding the late asset may notify as well, so the queue is emptied again before the repeated
  // call.
  TakeNotifications(c.folder);
  EXPECT_EQ(Folders(c)->SetFolderExclusionState(a, true), kDbOk);
  EXPECT_EQ(TakeNotifications(c.folder).count, 0);
  // The asset was added after the folder had been excluded. Its survival shows that a repeated
  // exclusion does not run the delete again.
  EXPECT_TRUE(c.HasRow(late));

  // Only the outermost excluded folder of a branch is listed.
  std::vector<std::string> paths;
  ASSERT_EQ(Folders(c)->GetExclusionPaths(root, &paths), kDbOk);
  // b is excluded as well, but a already covers it, so one path is returned and not two.
  EXPECT_EQ(paths, std::vector<std::string>{"/a/"});
  // Including a again also includes b, just as excluding it did.
  ASSERT_EQ(Folders(c)->SetFolderExclusionState(a, false), kDbOk);
  CDBFolderRec rec;
  ASSERT_EQ(Folders(c)->GetFolderInfo(b, &rec), kDbOk);
  EXPECT_EQ(rec.isExclude, CDBFolderTable::kIncluded);
  // Cleared first, so the emptiness check does not depend on whether the call empties the list
  // itself.
  paths.clear();
  ASSERT_EQ(Folders(c)->GetExclusionPaths(root, &paths), kDbOk);
  EXPECT_TRUE(paths.empty());
}

TEST(FolderService, EveryChangeOnAReadOnlyConnectionAnswers1060AndWritesNothing) {
  const std::string folder = NewCatalog("ro");
  // These IDs outlive the writable connection that makes them and name real rows for the read-only
  // calls.
  std::int64_t rootFolder = 0, root = 0, a = 0;
  {
    ServiceCatalog c(folder);
    rootFolder = c.Root();
    root = RootOf(c, rootFolder);
    a = c.Folder(rootFolder, "\\a\\");
    c.NewAsset(a, "1.jpg");
  }
  const auto before = CatalogBytes(folder);
  {
    ServiceCatalog c(folder, kConnReadOnly);
    CDBFolderInterface* f = Folders(c);
    std::int64_t id = 0;
    bool created = false;
    // The folder does not exist and create is on, so the answer must be kDbReadOnly and not
    // kDbNotFound. The next call asks the same through the parent and name overload.
    EXPECT_EQ(f->GetFolderID(root, "\\new\\", true, false, &created, &id), kDbReadOnly);
    EXPECT_EQ(f->GetFolderID(root, rootFolder, "new", true, false, &created, &id), kDbReadOnly);
    CDBFolderRootRec newRoot;
    newRoot.name = "/mnt";
    EXPECT_EQ(f->AddFolderRoot(&newRoot, &id), kDbReadOnly);
    EXPECT_EQ(f->AddFolderRootDirect(&newRoot), kDbReadOnly);
    CDBFolderRootRec rootRec;
    EXPECT_EQ(f->EditFolderRoot(&rootRec), kDbReadOnly);
    EXPECT_EQ(f->DeleteFolderRoot(root), kDbReadOnly);
    CDBFolderRec rec;
    // Reads still work here, so EditFolder is given a real record and its refusal cannot come from
    // a bad one.
    ASSERT_EQ(f->GetFolderInfo(a, &rec), kDbOk);
    EXPECT_EQ(f->EditFolder(&rec), kDbReadOnly);
    CDBFolderRec added;
    added.rootId = root;
    added.name = "x";
    EXPECT_EQ(f->AddFolder(rootFolder, &added), kDbReadOnly);
    EXPECT_EQ(f->AddFolderDirect(&added), kDbReadOnly);
    EXPECT_EQ(f->DeleteFolder(a, true), kDbReadOnly);
    EXPECT_EQ(f->MoveFolderTree(a, root, rootFolder), kDbReadOnly);
    EXPECT_EQ(f->RebindFolder(a, root, "\\b\\"), kDbReadOnly);
    EXPECT_EQ(f->SetFolderExclusionState(a, true), kDbReadOnly);
    // The refusals must leave the connection itself open.
    EXPECT_TRUE(c.conn.IsConnected());
  }
  EXPECT_EQ(CatalogBytes(folder), before);
}

// A root whose mount point (and system path and volume name) are not UTF-8: the root table
// holds them in the escape form file names take, so the strict reader reads it, and the
// catalog still finds the root by name and by the native paths below it, also after
// connecting again.
TEST(FolderService, ARootNamedInAnotherEncodingIsStoredForStrictReadersAndFoundAgain) {
  // The byte E9 opens a three-byte sequence in UTF-8, and the n after it cannot continue one, so
  // the name is not valid UTF-8. The same holds for FF in the volume name, a byte UTF-8 never
  // uses.
  const std::string mount = "/media/lat\xE9n";
  std::string folder;
  {
    ServiceCatalog c;
    folder = c.folder;
    // Works on the root table directly, so the name, system path and volume name can each be set
    // to the bytes under test.
    auto* roots = c.Table<CDBFolderRootTable>(TableSlot::kFolderRoot);
    CDBFolderRootRec rec;
    rec.name = rec.systemPath = mount;
    rec.discId = "CARD\xFF";
    rec.rootType = kRootTypeRemovable;
    std::int64_t rootFolder = 0;
    ASSERT_EQ(roots->AddRecordWithRootFolder(c.Folders(), &rec, &rootFolder), kDbOk);
    CDBFolderRootRec again = rec;
    EXPECT_EQ(roots->AddRecord(again), kDbExists) << "the name is found in its stored form";
    bool match = false, nameTaken = false;
    std::int64_t matched = 0;
    // The search is given the native bytes, not the stored form, and must still match the root
    // just added.
    ASSERT_EQ(
        roots->FindRootMatch(mount, "CARD\xFF", kRootTypeRemovable, match, nameTaken, matched),
        kDbOk);
    EXPECT_TRUE(match);
    EXPECT_EQ(matched, rec.id);
    bool created = false;
    std::int64_t dcim = 0;
    // Takes a full native path and must find the root in it by its mount point before DCIM can be
    // made below.
    ASSERT_EQ(
        c.Folders()->FindByFullPath(mount + "/DCIM", true, false, created, dcim, c.AssetRows()),
        kDbOk);
    EXPECT_TRUE(created);
    EXPECT_EQ(PathOf(c, dcim), mount + "/DCIM/");
  }
  // Read only after the block has ended the connection. A Python reader that fails prints a
  // Traceback, so the first check catches a table it could not read.
  const std::string read = picora::test::ReadTableIndependently(folder + "FolderRoot.dbf");
  EXPECT_EQ(read.find("Traceback"), std::string::npos) << read;
  // The expected text is U+FFFD, which is EF BF BD in UTF-8, followed by the name with byte E9
  // written as %E9. The closing bar makes sure that the value ends there.
  EXPECT_NE(read.find("NAME=\xEF\xBF\xBD/media/lat%E9n|"), std::string::npos) << read;
  EXPECT_NE(read.find("SYS_PATH=\xEF\xBF\xBD/media/lat%E9n|"), std::string::npos) << read;
  // The literal is split because C and A are hex digits: written in one piece, the escape after
  // the backslash would run on into CARD.
  EXPECT_NE(read.find("DISC_ID=\xEF\xBF\xBD"
                      "CARD%FF|"),
            std::string::npos)
      << read;

  ServiceCatalog c(folder);
  foundation::CollectionClass<CDBFolderRootRec> roots;
  ASSERT_EQ(Folders(c)->GetFolderRootList(&roots), kDbOk);
  std::int64_t rootId = 0;
  // Compares the native bytes in all three fields, so the escape form must not show through the
  // service. rootId stays 0 when no root matches.
  for (const CDBFolderRootRec* r = roots.GetFirst(); r; r = roots.GetNext())
    if (r->name == mount && r->systemPath == mount && r->discId == "CARD\xFF") rootId = r->id;
  ASSERT_NE(rootId, 0) << "the root reads back byte for byte";
  std::int64_t byName = 0;
  EXPECT_EQ(c.Table<CDBFolderRootTable>(TableSlot::kFolderRoot)->FindByName(mount, byName), kDbOk);
  EXPECT_EQ(byName, rootId);
  bool created = true;
  std::int64_t dcim = 0;
  // This time create is off and the path ends in a slash, so DCIM must be found and not made.
  // created starts as true to show that the call resets it.
  ASSERT_EQ(c.Folders()->FindByFullPath(mount + "/DCIM/", false, false, created, dcim, nullptr),
            kDbOk);
  EXPECT_FALSE(created);
  EXPECT_EQ(PathOf(c, dcim), mount + "/DCIM/");
}
