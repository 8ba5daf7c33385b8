// Folders on a real catalog through the client: catalog IDs of volumes from mount-table
// fixtures, folder records made with their parents, and exclusion.
#include <gtest/gtest.h>

#include <filesystem>

#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "catalog_hub.h"
#include "foundation/threads/thread_lib.h"
#include "model/catalog_ids.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/dir_ref_table.h"
#include "model/folder_factory.h"
#include "model/item_sort.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace catalog;

using model_test::CatalogHub;

struct FolderCatalog : model_test::CatalogHubTest<> {
  std::int64_t CatalogId(const fs::path& p) {
    std::int64_t id = 0;
    Folder(p)->GetDatabaseId(&id, hub.get());
    return id;
  }
  catalog::CDBFolderRootRec Root(std::int64_t id) {
    std::vector<catalog::CDBFolderRootRec> roots;
    EXPECT_TRUE(hub->session.GetFolderRootList(roots));
    for (const auto& r : roots)
      if (r.id == id) return r;
    return {};
  }
};

TEST_F(FolderCatalog, CatalogIdsOfVolumes) {
  // A removable stick with a UUID, as sysfs and /dev/disk show it.
  fs::create_directories(t / "sysblock/8:17");
  picora::test::WriteFile(t / "sysblock/8:17/removable", "1\n");
  picora::test::WriteFile(t / "dev/sdb1", "");
  fs::create_directories(t / "disk/by-uuid");
  fs::create_symlink(t / "dev/sdb1", t / "disk/by-uuid/1234-ABCD");
  Mounts(
      "1 0 8:2 / / rw - ext4 /dev/sda2 rw\n"
      "2 1 0:40 / @/ram rw - tmpfs tmpfs rw\n"
      "3 1 0:41 / @/net rw - nfs4 Srv:/export/photos rw\n"
      "4 1 0:42 / @/net2 rw - cifs //srv/other rw\n"
      "5 1 8:17 / @/media/A rw - vfat @/dev/sdb1 rw\n");

  const std::int64_t local = CatalogId(t / "a");
  ASSERT_GT(local, 0);
  EXPECT_EQ(CatalogId(t / "b/c"), local) << "one volume, one root";
  EXPECT_EQ(catalog_ids::RegisteredRootCount(), 1) << "registered with one request";
  EXPECT_EQ(Root(local).rootType, "Local");
  EXPECT_TRUE(Root(local).catalogRootPath.starts_with("Local\\"));
  EXPECT_EQ(Root(local).catalogRootPath.size(), 6u + 8u) << "eight hex digits";

  const std::int64_t ram = CatalogId(t / "ram/x");
  EXPECT_GT(ram, 0);
  EXPECT_NE(ram, local) << "a tmpfs is a volume of its own";

  const std::int64_t remote = CatalogId(t / "net/2024");
  EXPECT_NE(remote, local);
  EXPECT_EQ(Root(remote).rootType, "Remote");
  EXPECT_EQ(Root(remote).catalogRootPath, "Remote\\srv");
  EXPECT_EQ(CatalogId(t / "net2/y"), remote) << "all shares of a server share one root";

  const std::int64_t stick = CatalogId(t / "media/A/DCIM");
  EXPECT_EQ(Root(stick).rootType, "Removable");
  EXPECT_EQ(Root(stick).catalogRootPath, "Removable\\1234ABCD");
  const int registered = catalog_ids::RegisteredRootCount();
  EXPECT_EQ(registered, 4);

  // The stick comes back elsewhere in a later run: its root is found by its disc ID.
  FolderFactory::Exit();
  FolderFactory::Init();
  Mounts(
      "1 0 8:2 / / rw - ext4 /dev/sda2 rw\n"
      "5 1 8:17 / @/media/B rw - vfat @/dev/sdb1 rw\n");
  FolderFactory::LoadCatalogIds(hub.get());
  EXPECT_EQ(CatalogId(t / "media/B/DCIM"), stick);
  EXPECT_EQ(CatalogId(t / "a"), local) << "loaded from the catalog";
  EXPECT_EQ(catalog_ids::RegisteredRootCount(), 0) << "nothing registered again";
}

TEST_F(FolderCatalog, FolderRecordsWithParentsAndExclusion) {
  Mounts("1 0 8:2 / @ rw - ext4 /dev/sda2 rw\n");
  const FolderPtr top = Folder(t), a = Folder(t / "a"), b = Folder(t / "a/b");
  std::int64_t bId = 0, bAsset = 0, aId = 0, aAsset = 0, topId = 0, topAsset = 0;
  ASSERT_TRUE(b->GetFolderRecord(bId, bAsset, hub.get(), true));
  ASSERT_TRUE(a->GetFolderRecord(aId, aAsset, hub.get(), false)) << "made with b";
  ASSERT_TRUE(top->GetFolderRecord(topId, topAsset, hub.get(), false));
  EXPECT_GT(bId, 0);
  EXPECT_GT(aId, 0);
  EXPECT_NE(aId, bId);
  catalog::CDBFolderRec rec;
  ASSERT_TRUE(hub->session.GetFolderInfo(bId, rec));
  EXPECT_EQ(rec.parentId, aId);
  EXPECT_EQ(rec.name, "b");
  ASSERT_TRUE(hub->session.GetFolderInfo(aId, rec));
  EXPECT_EQ(rec.parentId, topId);
  EXPECT_TRUE(top->IsRootFolder()) << "the mount point is the top of its folder root";
  EXPECT_FALSE(a->IsRootFolder());
  // The folder's own asset in its parent.
  std::int64_t asset = 0;
  bool found = false;
  hub->session.GetAssetID(aId, "b", asset, found);
  EXPECT_TRUE(found);
  EXPECT_EQ(asset, bAsset);
  // Asked again: no new rows (the same IDs also from a new object of the path).
  FolderFactory::RemoveFolder(top);
  std::int64_t again = 0, againAsset = 0;
  ASSERT_TRUE(Folder(t / "a/b")->GetFolderRecord(again, againAsset, hub.get(), true));
  EXPECT_EQ(again, bId);
  EXPECT_EQ(againAsset, bAsset);

  // Excluding a: stored in the catalog, given to the cached b without asking the catalog,
  // and inherited by a folder made later.
  const FolderPtr a2 = Folder(t / "a"), b2 = Folder(t / "a/b");
  EXPECT_FALSE(b2->IsExcluded(hub.get(), false));
  const FolderPtr c = Folder(t / "a/b/c");
  ASSERT_TRUE(a2->SetExcluded(a2, hub.get(), true));
  EXPECT_TRUE(b2->IsExcluded(hub.get(), true)) << "known without a lookup";
  EXPECT_TRUE(c->IsExcluded(hub.get(), true));
  ASSERT_TRUE(hub->session.GetFolderInfo(aId, rec));
  EXPECT_EQ(rec.isExclude, 1);
  FolderFactory::RemoveFolder(a2);
  EXPECT_TRUE(Folder(t / "a/d")->IsExcluded(hub.get(), false)) << "inherited from a's record";
  EXPECT_FALSE(Folder(t / "e")->IsExcluded(hub.get(), false));
}

// The program opens another catalog in the same run: the folders it keeps from the first
// one find their rows in the new catalog, never under IDs of the first.
TEST_F(FolderCatalog, ASecondCatalogFilesFoldersUnderItsOwnIds) {
  Mounts("1 0 8:2 / @ rw - ext4 /dev/sda2 rw\n");
  FolderFactory::LoadCatalogIds(hub.get());
  std::int64_t id = 0, asset = 0;
  // Rows the second catalog will not have, so that the IDs of the two differ.
  ASSERT_TRUE(Folder(t / "x/y/z")->GetFolderRecord(id, asset, hub.get(), true));
  const FolderPtr b = Folder(t / "a/b");
  std::int64_t firstId = 0;
  ASSERT_TRUE(b->GetFolderRecord(firstId, asset, hub.get(), true));

  const std::string secondFolder = (t / "second").string() + "/";
  catalog::CLocalDatabase db(secondFolder);
  ASSERT_EQ(catalog::DBCreateCatalog(&db), catalog::kClientOk);
  CatalogHub second(secondFolder);
  FolderFactory::LoadCatalogIds(&second);
  std::int64_t secondId = 0, secondAsset = 0;
  ASSERT_TRUE(b->GetFolderRecord(secondId, secondAsset, &second, true));
  EXPECT_NE(secondId, firstId) << "a row of the first catalog";
  catalog::CDBFolderRec rec;
  ASSERT_TRUE(second.session.GetFolderInfo(secondId, rec));
  EXPECT_EQ(rec.name, "b");
  catalog::CDBFolderRec parent;
  ASSERT_TRUE(second.session.GetFolderInfo(rec.parentId, parent));
  EXPECT_EQ(parent.name, "a");
  bool found = false;
  std::int64_t own = 0;
  second.session.GetAssetID(rec.parentId, "b", own, found);
  EXPECT_TRUE(found) << "the folder's own entry in the second catalog";
  EXPECT_EQ(own, secondAsset);

  // Closed again: the folders ask the catalog open next, not the one that closed.
  FolderFactory::ForgetCatalogIds();
  FolderFactory::LoadCatalogIds(hub.get());
  ASSERT_TRUE(b->GetFolderRecord(id, asset, hub.get(), false));
  EXPECT_EQ(id, firstId);
}

TEST_F(FolderCatalog, SortByStoredPositionsFromTheCatalog) {
  Mounts("1 0 8:2 / @ rw - ext4 /dev/sda2 rw\n");
  fs::create_directories(t / "p");
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
    picora::test::WriteFile(t / "p" / name, name);
  // A hand-made order stored by one window: c, a; b and d have none.
  {
    CatalogHub writer(catalogFolder);
    for (auto [name, position] : {std::pair{"c.jpg", 0}, std::pair{"a.jpg", 1}}) {
      DirEntryRefCountPtr item = writer.LookupItem((t / "p" / name).string());
      ASSERT_TRUE(item);
      ASSERT_GT(item->GetAssetId(2), 0) << name;
      item->SetSortOrder(position, true);
    }
  }
  // Another window's items know nothing of it until the sort reads it.
  CDirRefTable table;
  for (const char* name : {"d.jpg", "c.jpg", "b.jpg", "a.jpg"})
    DirRefTableAdd(table, hub->LookupItem((t / "p" / name).string()));
  SortItems(table, hub.get(), 1, kSortFieldName, false, false, true, true);
  std::vector<std::string> names;
  for (const auto& item : table) names.push_back(fs::path(item->GetPath()).filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"c.jpg", "a.jpg", "b.jpg", "d.jpg"}));
}

}  // namespace
