// The folder roots, the folder trees below them and the per-request folder caches.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "catalog/storage/folder_caches.h"
#include "catalog/storage/tables/small_tables.h"
#include "folder_fixture.h"

using namespace catalog;
using namespace catalog::test;

TEST(CatalogFolderRoots, NamesAreUniqueWithTheirCase) {
  FolderCatalog c;
  const auto [local, localFolder] = c.AddRoot("/");
  const std::int64_t card = c.AddRoot("/media/\"quoted\" card", kRootTypeRemovable).first;
  CDBFolderRootRec dup;
  dup.name = "/media/\"quoted\" card";
  EXPECT_EQ(c.Roots()->AddRecord(dup), kDbExists);
  EXPECT_EQ(dup.id, 0);
  // Roots are paths, and Linux paths keep their case: another case is another root.
  CDBFolderRootRec other;
  other.name = "/MEDIA/\"QUOTED\" CARD";
  EXPECT_EQ(c.Roots()->AddRecord(other), kDbOk);
  EXPECT_NE(other.id, card);

  std::int64_t id = 0;
  EXPECT_EQ(c.Roots()->FindByName("/media/\"quoted\" card", id), kDbOk);
  EXPECT_EQ(id, card);
  EXPECT_EQ(c.Roots()->FindByName("/media/\"Quoted\" Card", id), kDbNotFound);
  EXPECT_EQ(c.Roots()->FindByName("/media", id), kDbNotFound);
  EXPECT_EQ(id, 0);
  // A name that would close the quote and add a clause of its own is only a name.
  EXPECT_EQ(c.Roots()->FindByName("x\") .OR. .T. .OR. (\"", id), kDbNotFound);

  // The new root has exactly one root folder.
  const CDBFolderRec root = c.Read(localFolder);
  EXPECT_EQ(root.name, "\\");
  EXPECT_EQ(root.parentId, 0);
  EXPECT_EQ(root.rootId, local);
  EXPECT_EQ(root.isExclude, CDBFolderTable::kIncluded);
  std::int64_t seek = 0;
  EXPECT_EQ(c.Folders()->SeekParent(local, seek), kDbOk);
  EXPECT_EQ(seek, localFolder);
  EXPECT_TRUE(c.Roots()->IsLocal(local));
  EXPECT_EQ(c.Roots()->AddRecordWithRootFolder(c.Folders(), nullptr, &seek), kDbInvalidArg);
}

TEST(CatalogFolderRoots, ListsEditsAndMatches) {
  FolderCatalog c;
  const struct {
    const char* name;
    const char* type;
  } roots[] = {{"/", "Local"},
               {"/media/a", "Removable"},
               {"/net/srv", "Remote"},
               {"/media/disc", "photodisc"},
               {"/media/b", "REMOVABLE"}};
  std::vector<std::int64_t> ids;
  for (const auto& r : roots) ids.push_back(c.AddRoot(r.name, r.type).first);
  // A deleted root is not listed.
  ASSERT_EQ(c.Roots()->DeleteByID(ids[4]), kDbOk);

  auto names = [&](bool removableOnly) {
    foundation::CollectionClass<CDBFolderRootRec> list;
    EXPECT_EQ(c.Roots()->GetRootList(&list, removableOnly), kDbOk);
    std::vector<std::string> out;
    for (auto* r = list.GetFirst(); r; r = list.GetNext()) out.push_back(r->name);
    return out;
  };
  EXPECT_EQ(names(true), (std::vector<std::string>{"/media/a", "/media/disc"}));
  EXPECT_EQ(names(false), (std::vector<std::string>{"/", "/media/a", "/net/srv", "/media/disc"}));
  EXPECT_EQ(c.Roots()->GetRootList(nullptr, false), kDbInvalidArg);

  CDBFolderRootRec rec;
  rec.id = ids[1];
  ASSERT_EQ(c.Roots()->ReadByID(rec), kDbOk);
  const DBDateTime old = rec.ts;
  // The stamp counts milliseconds: a write within the add's millisecond would carry the
  // same stamp, and the stale edit below could not be told apart.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  rec.discId = "DISC-1";
  ASSERT_EQ(c.Roots()->EditRecord(rec), kDbOk);
  rec.systemPath = "/dev/sdb1";
  EXPECT_EQ(c.Roots()->EditRecord(rec), kDbOk);  // with the TS of the last write
  CDBFolderRootRec stale = rec;
  stale.ts = old;
  EXPECT_EQ(c.Roots()->EditRecord(stale), kDbChanged);
  CDBFolderRootRec rename = rec;
  rename.name = "/net/srv";
  EXPECT_EQ(c.Roots()->EditRecord(rename), kDbExists);
  rec.id = 999;
  EXPECT_EQ(c.Roots()->EditRecord(rec), kDbNotFound);

  bool match = false, taken = false;
  std::int64_t found = 0;
  EXPECT_EQ(c.Roots()->FindRootMatch("/MEDIA/A", "disc-1", "removable", match, taken, found),
            kDbOk);
  EXPECT_TRUE(match);
  EXPECT_EQ(found, ids[1]);
  EXPECT_EQ(c.Roots()->FindRootMatch("/media/a", "other", "Removable", match, taken, found), kDbOk);
  EXPECT_FALSE(match);
  EXPECT_TRUE(taken);
  EXPECT_EQ(c.Roots()->FindRootMatch("/MEDIA/A", "other", "Removable", match, taken, found), kDbOk);
  EXPECT_FALSE(taken) << "another case is another path";
  EXPECT_FALSE(c.Roots()->IsLocal(ids[1]));
}

TEST(CatalogFolders, PathsAreMadeOnceAndInheritExclusion) {
  FolderCatalog c;
  const auto [root, rootFolder] = c.AddRoot("/");
  bool created = false;
  std::int64_t id = 0;
  ASSERT_EQ(c.Folders()->FindByPath(root, "\\Photos\\2004\\", true, false, created, id, nullptr),
            kDbOk);
  EXPECT_TRUE(created);
  const std::int64_t y2004 = id;
  ASSERT_EQ(c.Folders()->FindByPath(root, "\\Photos\\2004", true, false, created, id, nullptr),
            kDbOk);
  EXPECT_FALSE(created);
  EXPECT_EQ(id, y2004);
  // Another case is another folder (Linux tells "Photos" from "photos").
  ASSERT_EQ(c.Folders()->FindByPath(root, "\\photos\\2004", true, false, created, id, nullptr),
            kDbOk);
  EXPECT_TRUE(created);
  EXPECT_NE(id, y2004);
  EXPECT_EQ(c.BuiltPath(id), "\\photos\\2004\\");
  EXPECT_EQ(c.BuiltPath(y2004), "\\Photos\\2004\\");
  EXPECT_EQ(c.BuiltPath(rootFolder), "\\");
  // The root separator alone is the root folder.
  EXPECT_EQ(c.Path(root, "\\"), rootFolder);
  // Without create a missing part is not found.
  EXPECT_EQ(c.Folders()->FindByPath(root, "\\Photos\\2005\\", false, false, created, id, nullptr),
            kDbNotFound);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(c.Folders()->FindByPath(999, "\\a\\", true, false, created, id, nullptr), kDbNotFound);

  // Below an excluded folder new folders are excluded.
  CDBFolderRec photos = c.Read(c.Path(root, "\\Photos\\"));
  photos.isExclude = CDBFolderTable::kExcluded;
  ASSERT_EQ(c.Folders()->EditRecord(photos), kDbOk);
  const std::int64_t deep = c.Path(root, "\\Photos\\2006\\May\\");
  EXPECT_EQ(c.Read(deep).isExclude, CDBFolderTable::kExcluded);
  EXPECT_TRUE(c.Folders()->IsExcluded(deep));
  EXPECT_EQ(c.Read(c.Path(root, "\\Other\\")).isExclude, CDBFolderTable::kIncluded);
  EXPECT_TRUE(c.Folders()->IsOnLocalRoot(deep));
}

TEST(CatalogFolders, NamesUnderOneParentAreUnique) {
  FolderCatalog c;
  const auto [root, rootFolder] = c.AddRoot("/");
  const std::int64_t a = c.Path(root, "\\Photos\\");
  const struct {
    std::int64_t parent, rootId;
    std::string name;
    int rc;
  } cases[] = {
      {rootFolder, root, "Photos", kDbExists},
      {rootFolder, root, "Photos  ", kDbExists},  // trailing blanks are not stored
      {rootFolder, root, "photos", kDbOk},        // another name: case counts
      {rootFolder, root, "Photos2", kDbOk},
      {a, root, "Photos", kDbOk},  // the same name under another parent
      {0, root, "x", kDbInvalidArg},
      {rootFolder, 0, "x", kDbInvalidArg},
      {rootFolder, root, "", kDbInvalidArg},
      {rootFolder, root, "a\\b", kDbInvalidArg},  // names come escaped
      {rootFolder, root, std::string(521, 'n'), kDbFieldTooWide},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    CDBFolderRec rec;
    rec.rootId = k.rootId;
    rec.name = k.name;
    EXPECT_EQ(c.Folders()->AddRecord(k.parent, rec), k.rc);
  }
  // A date the column cannot hold adds nothing.
  CDBFolderRec bad;
  bad.rootId = root;
  bad.name = "late";
  bad.lastScan = DBDateTime::FromValue(~0ull >> 1);
  EXPECT_EQ(c.Folders()->AddRecord(rootFolder, bad), kDbBadDateTime);
  std::int64_t found = 0;
  EXPECT_EQ(c.Folders()->FindChild(rootFolder, "late", found), kDbOk);
  EXPECT_EQ(found, 0);

  // A rename onto a sibling's name changes nothing.
  const std::int64_t b = c.Path(root, "\\Other\\");
  CDBFolderRec other = c.Read(b);
  other.name = "Photos";
  EXPECT_EQ(c.Folders()->EditRecord(other), kDbExists);
  EXPECT_EQ(c.Read(b).name, "Other");
  other.name = "other";  // its own name in another case is fine
  EXPECT_EQ(c.Folders()->EditRecord(other), kDbOk);
  CDBFolderRec stale = c.Read(b);
  stale.ts = DBDateTime::FromValue(stale.ts.Value() - 10000);
  EXPECT_EQ(c.Folders()->EditRecord(stale), kDbChanged);
}

TEST(CatalogFolders, MovesStayInsideTheTree) {
  FolderCatalog c;
  const auto [one, oneRoot] = c.AddRoot("/");
  const auto [two, twoRoot] = c.AddRoot("/media/usb", kRootTypeRemovable);
  const std::int64_t a = c.Path(one, "\\A\\");
  const std::int64_t b = c.Path(one, "\\A\\B\\");
  const std::int64_t cc = c.Path(one, "\\A\\B\\C\\");
  const std::int64_t d = c.Path(one, "\\D\\");
  const std::int64_t dB = c.Path(one, "\\D\\B\\");
  const std::int64_t x = c.Path(two, "\\X\\");

  const struct {
    const char* what;
    std::int64_t folder, root, parent;
    int rc;
  } refused[] = {
      {"into itself", a, one, a, kDbInvalidArg},
      {"into its own subtree", a, one, cc, kDbInvalidArg},
      {"below a missing parent", a, one, 999, kDbNotFound},
      {"below a parent of another root", a, two, oneRoot, kDbInvalidArg},
      {"onto a taken name", b, one, d, kDbExists},
      {"a root folder", oneRoot, one, d, kDbInvalidArg},
      {"a missing folder", 999, one, d, kDbNotFound},
  };
  for (const auto& r : refused) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(c.Folders()->MoveTree(r.folder, r.root, r.parent), r.rc);
  }
  EXPECT_EQ(c.BuiltPath(cc), "\\A\\B\\C\\");
  EXPECT_EQ(c.BuiltPath(dB), "\\D\\B\\");

  // Within a root only the moved folder changes.
  ASSERT_EQ(c.Folders()->MoveTree(cc, one, d), kDbOk);
  EXPECT_EQ(c.BuiltPath(cc), "\\D\\C\\");
  // To another root the whole subtree follows.
  ASSERT_EQ(c.Folders()->MoveTree(a, two, x), kDbOk);
  EXPECT_EQ(c.BuiltPath(b), "\\X\\A\\B\\");
  EXPECT_EQ(c.Read(b).rootId, two);
  EXPECT_EQ(c.Read(a).rootId, two);
  EXPECT_EQ(c.Read(cc).rootId, one);
}

TEST(CatalogFolders, TreesListDeleteAndExclude) {
  FolderCatalog c;
  const auto [root, rootFolder] = c.AddRoot("/");
  const std::int64_t a = c.Path(root, "\\A\\");
  const std::int64_t ab = c.Path(root, "\\A\\B\\");
  const std::int64_t abc = c.Path(root, "\\A\\B\\C\\");
  const std::int64_t ad = c.Path(root, "\\A\\D\\");
  const std::int64_t e = c.Path(root, "\\E\\");

  CDBIDVector ids;
  ASSERT_EQ(c.Folders()->GetChildren(a, ids), kDbOk);
  EXPECT_EQ(ids.Ids(), (std::vector<std::int64_t>{a, ab, abc, ad}));
  foundation::CollectionClass<CDBFolderRec> list;
  ASSERT_EQ(c.Folders()->GetChildList(rootFolder, list), kDbOk);
  EXPECT_EQ(list.GetCount(), 2);
  CDBFolderRec parent;
  ASSERT_EQ(c.Folders()->GetParent(abc, parent), kDbOk);
  EXPECT_EQ(parent.id, ab);
  ASSERT_EQ(c.Folders()->GetParent(rootFolder, parent), kDbOk);
  EXPECT_EQ(parent.id, 0);

  // Only the topmost excluded folder of a branch is listed.
  for (std::int64_t id : {ab, abc, e}) {
    CDBFolderRec rec = c.Read(id);
    rec.isExclude = CDBFolderTable::kExcluded;
    ASSERT_EQ(c.Folders()->EditRecord(rec), kDbOk);
  }
  std::vector<std::string> paths;
  ASSERT_EQ(c.Folders()->GetExclusionPaths(rootFolder, "/", paths), kDbOk);
  EXPECT_EQ(paths, (std::vector<std::string>{"/\\A\\B\\", "/\\E\\"}));

  // A folder with children goes only when forced, with its subtree and its shares.
  auto* shares = static_cast<CDBShareDefinitionTable*>(
      c.core.GetCatalog()->GetTable(TableSlot::kShareDefinition));
  CDBShareDefinitionRec share;
  share.name = "web";
  ASSERT_EQ(shares->AddRecord(share), kDbOk);
  CDBFolderRec shared = c.Read(abc);
  shared.shareDefinitionId = share.id;
  ASSERT_EQ(c.Folders()->EditRecord(shared), kDbOk);
  EXPECT_EQ(c.Folders()->DeleteTree(a, false), kDbReferenced);
  ASSERT_EQ(c.Folders()->DeleteTree(a, true), kDbOk);
  for (std::int64_t id : {a, ab, abc, ad}) {
    CDBFolderRec gone;
    gone.id = id;
    EXPECT_EQ(c.Folders()->ReadByID(gone), kDbNotFound) << id;
  }
  CDBShareDefinitionRec goneShare;
  EXPECT_EQ(shares->ReadByID(share.id, goneShare), kDbNotFound);
  EXPECT_EQ(c.Folders()->DeleteTree(e, false), kDbOk);
  EXPECT_EQ(c.Folders()->DeleteTree(e, false), kDbNotFound);
}

TEST(CatalogFolders, DamagedParentChainsEndTheWalks) {
  FolderCatalog c;
  const auto [root, rootFolder] = c.AddRoot("/");
  const std::int64_t a = c.Path(root, "\\A\\");
  const std::int64_t b = c.Path(root, "\\A\\B\\");
  // A damaged file: A's parent is B, B's parent is A.
  xbase::Table* t = c.Folders()->GetDataHandle();
  ASSERT_EQ(t->SelectTag(kIdNdTag), 0);
  ASSERT_EQ(t->Seek(double(a)), 0);
  ASSERT_EQ(c.Folders()->SetInt64("PRNT_ID", b), kDbOk);
  ASSERT_EQ(t->Write(), 0);
  std::string path = "kept";
  EXPECT_EQ(c.Folders()->BuildPath(b, path), kDbDamaged);
  EXPECT_EQ(path, "");
  CDBIDVector ids;
  EXPECT_EQ(c.Folders()->GetChildren(a, ids), kDbDamaged);
  EXPECT_EQ(ids.GetCount(), 0);
  std::vector<std::string> paths;
  EXPECT_EQ(c.Folders()->GetExclusionPaths(b, "", paths), kDbDamaged);
  (void)rootFolder;
}

TEST(CatalogFolders, FullPathsFindTheirMountPoint) {
  FolderCatalog c;
  const auto [sys, sysFolder] = c.AddRoot("/");
  const auto [usb, usbFolder] = c.AddRoot("/media/usb", kRootTypeRemovable);
  const auto [inner, innerFolder] = c.AddRoot("/media/usb/inner", kRootTypeRemovable);
  const struct {
    std::string path;
    std::int64_t root;
    std::string stored;
  } cases[] = {
      {"/media/usb/DCIM/100", usb, "\\DCIM\\100\\"},
      {"/media/usb/inner/x", inner, "\\x\\"},
      {"/media/usbstick/y", sys, "\\media\\usbstick\\y\\"},
      {"/home/ann/My Photos/日本/a\\b", sys, "\\home\\ann\\My Photos\\日本\\a%5Cb\\"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.path);
    bool created = false;
    std::int64_t id = 0;
    ASSERT_EQ(c.Folders()->FindByFullPath(k.path, true, false, created, id, nullptr), kDbOk);
    EXPECT_TRUE(created);
    EXPECT_EQ(c.Read(id).rootId, k.root);
    EXPECT_EQ(c.BuiltPath(id), k.stored);
    // The cache gives the native path back.
    FolderPathCache cache(&c.core);
    std::string native;
    ASSERT_EQ(cache.GetPath(id, native), kDbOk);
    EXPECT_EQ(native, k.path + "/");
  }
  bool created = false;
  std::int64_t id = 0;
  EXPECT_EQ(c.Folders()->FindByFullPath("", true, false, created, id, nullptr), kDbInvalidArg);
  EXPECT_EQ(c.Folders()->FindByFullPath("media/usb", true, false, created, id, nullptr),
            kDbInvalidArg);
  (void)sysFolder;
  (void)usbFolder;
  (void)innerFolder;
}

TEST(CatalogFolders, FoldersMadeWithAssetsGetTheirPlaceholders) {
  FolderCatalog c;
  const auto [root, rootFolder] = c.AddRoot("/");
  const std::int64_t b = c.Path(root, "\\A\\B\\", true, false, c.Assets());
  const std::int64_t a = c.Read(b).parentId;
  const struct {
    std::int64_t folder;
    const char* name;
  } placeholders[] = {{rootFolder, "A"}, {a, "B"}};
  for (const auto& p : placeholders) {
    std::int64_t asset = 0;
    ASSERT_EQ(c.Assets()->FindByName(p.folder, p.name, asset), kDbOk) << p.name;
    CDBAssetRec rec;
    ASSERT_EQ(c.Assets()->GetRecord(asset, asset_column::kAllColumns, nullptr, rec, true), kDbOk);
    EXPECT_EQ(rec.fileTypeId, CDBFolderTable::kFolderFileType);
    EXPECT_EQ(rec.folderId, p.folder);
  }
  // A folder that cannot be added takes away only a placeholder it made: a second folder of
  // a name is refused and leaves the first one's placeholder, and a refused folder name
  // removes its new one.
  CDBFolderRec dup;
  dup.rootId = root;
  dup.name = "A";  // A exists under the root folder; its placeholder too
  EXPECT_EQ(c.Folders()->AddRecordWithAsset(c.Assets(), rootFolder, dup), kDbExists);
  std::int64_t kept = 0;
  EXPECT_EQ(c.Assets()->FindByName(rootFolder, "A", kept), kDbOk);
  CDBFolderRec fresh;
  fresh.rootId = root;
  fresh.name = "late";
  fresh.lastScan = DBDateTime::FromValue(~0ull >> 1);
  EXPECT_EQ(c.Folders()->AddRecordWithAsset(c.Assets(), rootFolder, fresh), kDbBadDateTime);
  std::int64_t asset = 0;
  EXPECT_EQ(c.Assets()->FindByName(rootFolder, "late", asset), kDbNotFound);
}

TEST(CatalogFolders, AFolderListedBeforeItsRecordKeepsItsAsset) {
  // A listing of the parent catalogues the folder as an asset of the folder type before
  // anything asks for the folder's own record (sharing it, scanning it).
  FolderCatalog c;
  const auto [root, rootFolder] = c.AddRoot("/");
  CDBAssetRec listed;
  listed.name = "holiday";
  listed.folderId = rootFolder;
  listed.fileTypeId = CDBFolderTable::kFolderFileType;
  listed.columnMask = asset_column::kFileType | asset_column::kFolder | asset_column::kName;
  ASSERT_EQ(c.Assets()->AddRecord(listed), kDbOk);

  const std::int64_t holiday = c.Path(root, "\\holiday\\", true, false, c.Assets());
  ASSERT_NE(holiday, 0);
  EXPECT_EQ(c.Read(holiday).name, "holiday");
  std::int64_t asset = 0;
  ASSERT_EQ(c.Assets()->FindByName(rootFolder, "holiday", asset), kDbOk);
  EXPECT_EQ(asset, listed.id);
  // Found again, not made twice.
  EXPECT_EQ(c.Path(root, "\\holiday\\", true, false, c.Assets()), holiday);
}

TEST(CatalogFolderCaches, OneReadPerFolderAndRemovableRoots) {
  FolderCatalog c;
  const auto [disc, discFolder] = c.AddRoot("/media/cdrom", "photodisc");
  const auto [local, localFolder] = c.AddRoot("/");
  const std::int64_t onDisc = c.Path(disc, "\\Trip\\");
  const std::int64_t onLocal = c.Path(local, "\\home\\");

  FolderPathCache paths(&c.core);
  FolderRootTypeCache types(&c.core);
  CDBAssetRec first, second;
  first.folderId = second.folderId = onDisc;
  ASSERT_EQ(paths.FillAssetPath(first), kDbOk);
  ASSERT_EQ(types.FillAssetRemovable(first), kDbOk);
  EXPECT_EQ(first.fullPath, "/media/cdrom/Trip/");
  EXPECT_TRUE(first.removable);
  EXPECT_EQ(first.columnMask, kAssetMaskFullPath | kAssetMaskRemovable);
  // The second asset of the folder is served from the caches: the folder is gone by now.
  ASSERT_EQ(c.Folders()->DeleteTree(onDisc, true), kDbOk);
  ASSERT_EQ(paths.FillAssetPath(second), kDbOk);
  ASSERT_EQ(types.FillAssetRemovable(second), kDbOk);
  EXPECT_EQ(second.fullPath, "/media/cdrom/Trip/");
  EXPECT_TRUE(second.removable);

  bool removable = true;
  ASSERT_EQ(types.IsRemovable(onLocal, removable), kDbOk);
  EXPECT_FALSE(removable);
  std::string path;
  ASSERT_EQ(paths.GetPath(localFolder, path), kDbOk);
  EXPECT_EQ(path, "/");

  // A folder that is not there leaves the record's bits clear.
  CDBAssetRec missing;
  missing.folderId = 4242;
  EXPECT_EQ(paths.FillAssetPath(missing), kDbNotFound);
  EXPECT_EQ(types.FillAssetRemovable(missing), kDbNotFound);
  EXPECT_EQ(missing.columnMask, 0u);
  EXPECT_TRUE(missing.fullPath.empty());
  (void)discFolder;
}
