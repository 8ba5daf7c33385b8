// The window's catalog session on a real catalog through the client, row by row, and a
// session without a catalog, whose every answer is a failure.
#include <gtest/gtest.h>

#include <functional>

#include "catalog/client/client_codes.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "foundation/threads/thread_lib.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/db_notification_handlers.h"
#include "test_env.h"

namespace {

using namespace catalog;

constexpr std::int64_t kUnknownFileType = 2;

// ---------------------------------------------------------------- the extension helper

struct ListCase {
  const char* list;
  const char* extension;
  bool found;
};

TEST(ExtensionList, MatchesWholeEntriesWithoutCase) {
  // A blank after the comma does not belong to the entry, so jpeg is found in the third list of
  // JPG names. An empty extension matches nothing, not even the empty entry between two commas.
  // Case folding joins É with é, but Å stays a different letter from A.
  const ListCase cases[] = {
      {"EPS,PSD", "PS", false},  // a part of an entry is no entry
      {"EPS,PSD", "psd", true},
      {"EPS,PSD", "EPS", true},
      {"JPG", "JPG", true},
      {"JPG,JPEG", "JPE", false},
      {"JPG, JPEG", "jpeg", true},
      {"", "", false},
      {"JPG,,PNG", "", false},
      {"TIF", "TIFF", false},
      // Letters beyond ASCII by the rule the engine's UPPER follows.
      {"ÉPS,PSD", "éps", true},
      {"ÅRW", "årw", true},
      {"ÅRW", "arw", false},
  };
  for (const ListCase& c : cases)
    EXPECT_EQ(ExtensionListHas(c.list, c.extension), c.found) << c.list << " / " << c.extension;
}

// ---------------------------------------------------------------- no catalog

TEST(CatalogSessionWithoutCatalog, EveryOperationFails) {
  CDatabaseSession session(nullptr, nullptr, "", nullptr, false);
  EXPECT_EQ(session.GetHandle(), nullptr);
  // This answer needs no catalog, so it is a value and not a failure.
  EXPECT_EQ(session.GetThumbnailFormat(), 90);
  // Each call is wrapped to answer a bool, so one loop can run them all and name the one that
  // claims success. Calls with output parameters get locals of their own, so no call sees what
  // another left.
  const std::vector<std::pair<const char*, std::function<bool()>>> refused = {
      {"CloseIdleConnections", [&] { return session.CloseIdleConnections(); }},
      {"OpenOptimizedConnection", [&] { return session.OpenOptimizedConnection(0); }},
      {"CloseOptimizedConnection", [&] { return session.CloseOptimizedConnection(); }},
      {"BeginBackup", [&] { return session.BeginBackup(); }},
      {"EndBackup", [&] { return session.EndBackup(); }},
      {"DeleteAsset", [&] { return session.DeleteAsset(1); }},
      {"RenameAsset", [&] { return session.RenameAsset(1, "x"); }},
      {"GetFolderInfo",
       [&] {
         CDBFolderRec r;
         return session.GetFolderInfo(1, r);
       }},
      {"RenameFolder", [&] { return session.RenameFolder(1, "x"); }},
      {"FindPhotoDiscRoot",
       [&] {
         std::int64_t id = 0;
         return session.FindPhotoDiscRoot("x", id);
       }},
      {"RenamePhotoDisc", [&] { return session.RenamePhotoDisc("a", "b"); }},
      {"ListFolderRoots",
       [&] {
         std::vector<std::string> names;
         return session.ListFolderRoots("Local", names, nullptr, nullptr);
       }},
      {"AddAsset",
       [&] {
         std::int64_t id = 0;
         // An ID other than 0 counts as success here, so the call must both answer false and leave
         // no ID behind.
         return session.AddAsset("a", 1, id, 1) || id != 0;
       }},
  };
  for (const auto& [name, call] : refused) EXPECT_FALSE(call()) << name;

  std::int64_t id = 7;
  // Starts as true, so that the check below proves the failing call resets it.
  bool found = true;
  EXPECT_EQ(session.GetAssetID(1, "a", id, found), kClientNoHandle);
  EXPECT_FALSE(found);
  CDBAssetRec record;
  EXPECT_EQ(session.UpdateAsset(record, true), kClientNoHandle);
  CDBIDVector ids;
  EXPECT_EQ(session.GetFieldSetDefnIDsOrderByClientID(ids), kClientNoHandle);
  CDBLookupListItemRec item;
  EXPECT_EQ(session.GetLookupListItemInfo(1, item), kClientNoHandle);
  // Calls that answer an ID have no code to give, so 0 stands for the failure.
  EXPECT_EQ(session.GetFileTypeIdForExtension("JPG"), 0);
  EXPECT_EQ(session.AddAssetType("Image", ""), 0);
  EXPECT_EQ(session.GetFolderAssetTypeId(), 0);
  // A list id of 0 needs no catalog.
  std::vector<CDBLookupListItemRec> items;
  EXPECT_TRUE(session.GetLookupListItemArray(0, items));
}

// ---------------------------------------------------------------- a real catalog

struct CatalogSession : ::testing::Test {
  // The order matters: the client must be started before the catalog can be made, and the catalog
  // must exist before the session works on it. A fatal check stops the set-up at the first step
  // that fails.
  void SetUp() override {
    foundation::ThreadLib::Init();
    ASSERT_EQ(DBClientStartup(&handlers), 1);
    folder = picora::test::MakeTempDir("session").string() + "/catalog/";
    CLocalDatabase db(folder);
    ASSERT_EQ(DBCreateCatalog(&db), kClientOk);
    session = std::make_unique<CDatabaseSession>(nullptr, nullptr, folder, nullptr, false);
  }
  void TearDown() override {
    // The session goes first, while the client it works through is still running; only then is the
    // client stopped and shut down.
    session.reset();
    DBClientStop();
    DBClientShutdown();
  }
  std::int64_t NewFolder(const std::string& stored) {
    std::int64_t root = 0, folderId = 0;
    EXPECT_TRUE(session->AddFolderRoot("Local\\0000ABCD", "/", "", "Local", root, nullptr));
    EXPECT_TRUE(session->GetFolderIDByPath(root, stored, folderId, true, false));
    return folderId;
  }
  // The client is given this object's address at start-up, so it is a member and lives until after
  // the shutdown in TearDown.
  CDBNotificationHandlers handlers;
  std::string folder;
  std::unique_ptr<CDatabaseSession> session;
};

TEST_F(CatalogSession, AssetsAreAddedFoundRenamedCopiedAndDeleted) {
  const std::int64_t photos = NewFolder("\\photos\\");
  ASSERT_NE(photos, 0);
  std::string path;
  ASSERT_TRUE(session->GetFolderPath(photos, path));
  EXPECT_EQ(path, "/photos/");

  std::int64_t id = 0;
  ASSERT_TRUE(session->AddAsset("a.jpg", photos, id, kUnknownFileType));
  ASSERT_NE(id, 0);
  std::int64_t found = 0;
  bool exists = false;
  EXPECT_EQ(session->GetAssetID(photos, "a.jpg", found, exists), kClientOk);
  EXPECT_TRUE(exists);
  EXPECT_EQ(found, id);

  EXPECT_TRUE(session->RenameAsset(id, "b.jpg"));
  // The old name must stop answering after the rename, and the flag must go back to false, though
  // it was true from the look-up before.
  EXPECT_NE(session->GetAssetID(photos, "a.jpg", found, exists), kClientOk);
  EXPECT_FALSE(exists);
  EXPECT_EQ(session->GetAssetID(photos, "b.jpg", found, exists), kClientOk);
  EXPECT_EQ(found, id);
  EXPECT_FALSE(session->RenameAsset(id + 1000, "c.jpg"));  // no row: nothing renamed

  // The ID goes both ways: it enters as the asset to copy and comes back as the new asset's.
  std::int64_t copy = id;
  ASSERT_TRUE(session->CopyAsset(copy, photos, "c.jpg"));
  EXPECT_NE(copy, id);
  // Only the copy is deleted; the original is still needed for the rating below.
  EXPECT_TRUE(session->DeleteAsset(copy));
  EXPECT_NE(session->GetAssetID(photos, "c.jpg", found, exists), kClientOk);
  EXPECT_FALSE(exists);

  CDBAssetRec record;
  record.id = id;
  record.rating = 4;
  // Both masks name the rating alone, so the other columns of this nearly empty record stay out of
  // the update.
  record.changedMask = kAssetMaskRating;
  record.columnMask = kAssetMaskRating;
  EXPECT_EQ(session->UpdateAsset(record, false), kClientOk);
  RecordPtrVector<CDBAssetRec> records;
  // The vector deletes its records, so the raw pointer read below is good only as long as the
  // vector lives.
  records.ownsRecords = true;
  auto* read = new CDBAssetRec;
  // The ID is set before the call because it tells which row is to be read into the record.
  read->id = id;
  records.Add(read);
  std::uint32_t mask = kAssetMaskRating;
  ASSERT_TRUE(session->GetAssetInfo(records, mask, {}));
  EXPECT_EQ(read->rating, 4);
}

TEST_F(CatalogSession, FoldersAreRenamedAndTheirAttributesSet) {
  const std::int64_t photos = NewFolder("\\photos\\");
  CDBFolderRec record;
  // 0 is the ID of no folder and is refused.
  EXPECT_FALSE(session->GetFolderInfo(0, record));
  EXPECT_TRUE(session->RenameFolder(photos, "pictures"));
  ASSERT_TRUE(session->GetFolderInfo(photos, record));
  EXPECT_EQ(record.name, "pictures");
  const std::int32_t attributes = 5;
  EXPECT_TRUE(session->SetFolderAttributes(photos, &attributes));
  EXPECT_TRUE(session->SetFolderAttributes(photos, nullptr));  // kept as it was
  // Read only after both calls, so that the 5 shows two things: the first call stored it and the
  // null pointer did not clear it.
  ASSERT_TRUE(session->GetFolderInfo(photos, record));
  EXPECT_EQ(record.attrs, 5);
  EXPECT_FALSE(session->RenameFolder(photos + 1000, "nothing"));
}

TEST_F(CatalogSession, PhotoDiscRootsAreFoundByNameWithoutCaseButByTypeExactly) {
  // The two roots differ in the case of their type, PhotoDisc and photodisc. TRIP therefore finds
  // Trip, as names ignore case, while Other is not found even when spelled exactly, because its
  // type does not match.
  std::int64_t trip = 0, other = 0;
  ASSERT_TRUE(session->AddFolderRoot("PhotoDisc\\Trip", "Trip", "D1", "PhotoDisc", trip, nullptr));
  ASSERT_TRUE(
      session->AddFolderRoot("PhotoDisc\\Other", "Other", "D2", "photodisc", other, nullptr));
  std::int64_t id = 0;
  EXPECT_TRUE(session->FindPhotoDiscRoot("TRIP", id));
  EXPECT_EQ(id, trip);
  EXPECT_FALSE(session->FindPhotoDiscRoot("Other", id));

  EXPECT_TRUE(session->RenamePhotoDisc("trip", "Journey"));
  EXPECT_FALSE(session->RenamePhotoDisc("nowhere", "x"));
  std::vector<std::string> names, discs;
  std::vector<std::int64_t> ids;
  // Names, disc labels and IDs come back as parallel lists. One entry in each shows that the root
  // of type photodisc is left out here too.
  ASSERT_TRUE(session->ListFolderRoots("PhotoDisc", names, &discs, &ids));
  EXPECT_EQ(names, (std::vector<std::string>{"Journey"}));
  EXPECT_EQ(discs, (std::vector<std::string>{"D1"}));
  EXPECT_EQ(ids, (std::vector<std::int64_t>{trip}));
  std::vector<CDBFolderRootRec> rows;
  // The rename has to reach both paths of the row: the catalog path keeps its PhotoDisc prefix and
  // changes only the part behind it, and the system path becomes the new name.
  ASSERT_TRUE(session->GetFolderRootList(rows));
  for (const CDBFolderRootRec& row : rows)
    if (row.id == trip) {
      EXPECT_EQ(row.catalogRootPath, "PhotoDisc\\Journey");
      EXPECT_EQ(row.systemPath, "Journey");
    }
  EXPECT_TRUE(session->DeleteFolderRoot(other));
}

TEST_F(CatalogSession, FileTypesMatchWholeExtensionsAndAssetTypesTellTheFolderType) {
  CDBFileTypeRec type;
  type.name = "Test Files";
  type.extensions = "QQS,XQQ";
  // The call also fills in type.id, which the look-ups below compare with.
  ASSERT_EQ(DBAddFileType(session->GetHandle(), &type), kClientOk);
  // QQ begins QQS and ends XQQ, but is a whole entry of neither, so no type is found.
  EXPECT_EQ(session->GetFileTypeIdForExtension("QQ"), 0);
  EXPECT_EQ(session->GetFileTypeIdForExtension("qqs"), type.id);
  EXPECT_EQ(session->GetFileTypeIdForExtension("XQQ"), type.id);

  std::vector<CDBAssetTypeRec> rows;
  ASSERT_TRUE(session->GetAssetTypeList(rows));
  std::int64_t folderType = 0;
  for (const auto& row : rows)
    if (row.name == "Folder") folderType = row.id;
  // The type is added only if the new catalog does not hold it yet, so the last check works in
  // either case.
  if (folderType == 0) {
    folderType = session->AddAssetType("Folder", "Folders");
    ASSERT_NE(folderType, 0);
    ASSERT_TRUE(session->GetAssetTypeList(rows));
  }
  EXPECT_EQ(session->GetFolderAssetTypeId(), folderType);
}

TEST_F(CatalogSession, AnOptimizedConnectionKeepsItsTicketUntilClosed) {
  ASSERT_TRUE(session->OpenOptimizedConnection(0));
  // The ticket is other than 0 just while the connection is open. Adding a root in between shows
  // that ordinary calls work during that time, and closing sets the ticket back to 0.
  EXPECT_NE(session->GetHandle()->GetTicket(), 0);
  std::int64_t root = 0;
  EXPECT_TRUE(session->AddFolderRoot("Local\\00000001", "/", "", "Local", root, nullptr));
  EXPECT_TRUE(session->CloseOptimizedConnection());
  EXPECT_EQ(session->GetHandle()->GetTicket(), 0);
}

}  // namespace
