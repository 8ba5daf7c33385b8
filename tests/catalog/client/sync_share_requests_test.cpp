// The sync-device and photo-share requests on real catalogs through the client entry points
// (and the protocol, for the three requests that have no entry point): shares with their
// passwords kept only as hashes, the time-stamp check, the folder or category a share
// publishes; devices with their rows, the rows marked deleted; and, on a read-only
// connection, every change refused.
#include <algorithm>
#include <chrono>
#include <map>
#include <thread>

#include "../service_fixture.h"
#include "request_family_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

using ShareRequests = RequestFamilyTest;
using SyncRequests = RequestFamilyTest;

// Searched for byte for byte in the catalog's files further down, so it has to be a string that
// would not turn up there by chance.
constexpr const char* kClearPassword = "Sunny-Beach-2024";

// Time stamps count milliseconds: a change made in the same one as the read that it should
// outdate would carry the same stamp.
void NextMillisecond() {
  // sleep_for waits at least the time it is given, so the millisecond count has moved on when it
  // returns.
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
}

// Serves GetJoinSyncDeviceAssetInfo, EditJoinSyncDeviceAsset and DeleteJoinRecsMarkedForDeletion,
// which the tests below call on the protocol itself; the other requests go through the DB...
// functions.
CDBProtocolsBase& Protocol() {
  return CDBCommunicationLayer::Instance().RequestProtocol();
}

// Builds a share that is not stored yet; DBAddShareDefinition fills in its id. Leaving out the
// password is not the same as passing an empty one: std::nullopt asks for no password change,
// while an empty string asks for the password to be removed.
CDBShareDefinitionRec Share(const std::string& name, std::int32_t type,
                            std::optional<std::string> password = std::nullopt) {
  CDBShareDefinitionRec rec;
  rec.name = name;
  rec.shareType = type;
  rec.newPassword = std::move(password);
  rec.htmlTitle = name + " page";
  return rec;
}

// Reads the shares afresh on each call and copies them out by id, so a result does not follow
// later edits. Looking up a missing id with [] adds a blank record to the returned map, so check
// the size or the id first where that matters.
std::map<std::int64_t, CDBShareDefinitionRec> Shares(CLocalDatabase& db) {
  foundation::CollectionClass<CDBShareDefinitionRec> list;
  // EXPECT and not ASSERT, because an ASSERT macro returns without a value and does not compile in
  // a function that returns one.
  EXPECT_EQ(DBGetShareDefinitionList(&db, &list), kClientOk);
  std::map<std::int64_t, CDBShareDefinitionRec> out;
  for (auto* r = list.GetFirst(); r; r = list.GetNext()) out[r->id] = *r;
  return out;
}

TEST_F(ShareRequests, PasswordsReachTheCatalogOnlyAsHashes) {
  ServiceCatalog c(NewCatalog("shares"));
  CLocalDatabase db(c.folder);
  CDBShareDefinitionRec locked = Share("Family", 1, kClearPassword);
  CDBShareDefinitionRec open = Share("Family", 2);  // names may repeat
  ASSERT_EQ(DBAddShareDefinition(&db, &locked), kClientOk);
  ASSERT_EQ(DBAddShareDefinition(&db, &open), kClientOk);
  EXPECT_NE(locked.id, open.id);
  EXPECT_FALSE(locked.newPassword) << "the clear text leaves the record with the write";

  auto listed = Shares(db);
  // Must stop the test on failure: the [] lookups below would otherwise make blank records and
  // compare those.
  ASSERT_EQ(listed.size(), 2u);
  // Kept as a copy because listed is read again after the edit, and the hash before and after must
  // be compared.
  const std::string hash = listed[locked.id].passwordHash;
  EXPECT_NE(hash, kClearPassword);
  EXPECT_TRUE(VerifySharePassword(hash, kClearPassword));
  EXPECT_FALSE(listed[open.id].HasPassword());
  EXPECT_EQ(listed[open.id].htmlTitle, "Family page");

  // An edit without a new password keeps the row's hash, whatever the record carries.
  CDBShareDefinitionRec edit = listed[locked.id];
  edit.name = "Family and friends";
  // Plants clear text in the hash field while newPassword stays unset. If the edit wrote this
  // field, the hash comparison below would fail.
  edit.passwordHash = kClearPassword;
  ASSERT_EQ(DBEditShareDefinition(&db, &edit), kClientOk);
  listed = Shares(db);
  EXPECT_EQ(listed[locked.id].name, "Family and friends");
  EXPECT_EQ(listed[locked.id].passwordHash, hash);

  // A record may not bring its own "hash": a clear text would be stored as it stands.
  CDBShareDefinitionRec smuggled = Share("Smuggled", 1);
  // newPassword is unset here, so the refusal can come from the filled passwordHash alone. The
  // count of 2 after it shows that no row was added.
  smuggled.passwordHash = kClearPassword;
  EXPECT_EQ(DBAddShareDefinition(&db, &smuggled), kDbInvalidArg);
  EXPECT_EQ(Shares(db).size(), 2u);

  // A new password replaces the hash; an empty one removes it.
  edit = listed[locked.id];
  // The record comes from the list read after the last successful edit, so its time stamp is
  // current and the edit is not refused with kDbChanged.
  edit.newPassword = "another one";
  ASSERT_EQ(DBEditShareDefinition(&db, &edit), kClientOk);
  EXPECT_TRUE(VerifySharePassword(Shares(db)[locked.id].passwordHash, "another one"));
  // An empty string still counts as a value in the optional, which is how removing differs from
  // leaving alone. The record is not read again first, so the previous edit must have left it with
  // a time stamp that still matches the row.
  edit.newPassword = "";
  ASSERT_EQ(DBEditShareDefinition(&db, &edit), kClientOk);
  EXPECT_FALSE(Shares(db)[locked.id].HasPassword());

  // No file of the catalog holds a clear password, not even in a deleted row's bytes.
  DBCloseIdleConnections(&db);
  // By now the first password has been replaced and the second removed, so this looks for
  // leftovers of both in each file's raw bytes, not just in rows that can still be read.
  for (const auto& [file, bytes] : CatalogBytes(c.folder)) {
    EXPECT_EQ(bytes.find(kClearPassword), std::string::npos) << file;
    EXPECT_EQ(bytes.find("another one"), std::string::npos) << file;
  }
}

TEST_F(ShareRequests, EditsAndDeletesAnswerTheirCodes) {
  ServiceCatalog c(NewCatalog("shares-codes"));
  CLocalDatabase db(c.folder);
  CDBShareDefinitionRec share = Share("Trip", 1);
  ASSERT_EQ(DBAddShareDefinition(&db, &share), kClientOk);
  // Copied after the add, so it holds the row's id and first time stamp. The edit below moves the
  // row's stamp on and leaves this copy behind.
  const CDBShareDefinitionRec stale = share;
  NextMillisecond();
  // The two edits touch different fields: this one sets recursive, the late one the name. Reading
  // back "Trip" with recursive 1 shows that the first edit stayed and nothing of the second got
  // in.
  share.recursive = 1;
  ASSERT_EQ(DBEditShareDefinition(&db, &share), kClientOk);
  CDBShareDefinitionRec late = stale;
  late.name = "Overwritten";
  EXPECT_EQ(DBEditShareDefinition(&db, &late), kDbChanged) << "written since it was read";
  EXPECT_EQ(Shares(db)[share.id].name, "Trip");
  EXPECT_EQ(Shares(db)[share.id].recursive, 1);

  CDBShareDefinitionRec gone = Share("Gone", 1);
  // The catalog has a single share, so an id 100 higher belongs to no row.
  gone.id = share.id + 100;
  EXPECT_EQ(DBEditShareDefinition(&db, &gone), kDbNotFound);
  EXPECT_EQ(DBAddShareDefinition(&db, nullptr), kDbInvalidArg);
  EXPECT_EQ(DBDeleteShareDefinition(&db, share.id), kClientOk);
  EXPECT_EQ(DBDeleteShareDefinition(&db, share.id), kDbNotFound);
  EXPECT_TRUE(Shares(db).empty());
}

TEST_F(ShareRequests, AShareFindsTheLiveFolderOrCategoryThatPublishesIt) {
  ServiceCatalog c(NewCatalog("shares-published"));
  const std::int64_t folderId = c.Folder(c.Root(), "\\trip\\");
  CLocalDatabase db(c.folder);
  CDBShareDefinitionRec folderShare = Share("Folder", 1), categoryShare = Share("Category", 2),
                        unpublished = Share("Nobody", 1);
  // Goes through pointers so that each add writes the new id into the named record, which the
  // table of questions below uses.
  for (CDBShareDefinitionRec* s : {&folderShare, &categoryShare, &unpublished})
    ASSERT_EQ(DBAddShareDefinition(&db, s), kClientOk);
  CDBFolderRec folder;
  // The folder is read before it is edited, so the edit carries the row's current fields and time
  // stamp and changes just the share id.
  ASSERT_EQ(DBGetFolderInfo(&db, folderId, &folder), kClientOk);
  folder.shareDefinitionId = folderShare.id;
  ASSERT_EQ(DBEditFolder(&db, &folder), kClientOk);
  CDBCategoryRootRec root;
  root.name = "Albums";
  std::int64_t topId = 0;
  // topId receives the id of the category that stands for the new root; the share is put on that
  // category.
  ASSERT_EQ(DBAddCategoryRoot(&db, &root, &topId, 1), kClientOk);
  CDBCategoryRec category;
  ASSERT_EQ(DBGetCategoryInfo(&db, topId, &category), kClientOk);
  category.shareDefinitionId = categoryShare.id;
  ASSERT_EQ(DBEditCategory(&db, &category), kClientOk);

  // Both lookups have the same signature, so one function pointer type lets a single loop ask for
  // folders and categories.
  struct Ask {
    const char* what;
    int (*entry)(CLocalDatabase*, std::int64_t, std::int64_t*);
    std::int64_t shareId;
    int code;
    std::int64_t id;
  };
  // Two failures are told apart. kDbNoThumbOwner means the share exists but no row of the kind
  // asked for carries it, as when a category share is asked for its folder; kDbNotFound means
  // there is no such share.
  const Ask asks[] = {
      {"folder of a folder share", &DBGetShareDefinitionFolderID, folderShare.id, kClientOk,
       folderId},
      {"category of a category share", &DBGetShareDefinitionCategoryID, categoryShare.id, kClientOk,
       topId},
      {"folder of a category share", &DBGetShareDefinitionFolderID, categoryShare.id,
       kDbNoThumbOwner, 0},
      {"category of a folder share", &DBGetShareDefinitionCategoryID, folderShare.id,
       kDbNoThumbOwner, 0},
      {"a share no row carries", &DBGetShareDefinitionFolderID, unpublished.id, kDbNoThumbOwner, 0},
      {"an unknown share", &DBGetShareDefinitionFolderID, unpublished.id + 50, kDbNotFound, 0},
  };
  for (const Ask& ask : asks) {
    SCOPED_TRACE(ask.what);
    // Starts at -1, a value no case expects, so reading 0 after a failed lookup proves that the
    // function wrote it.
    std::int64_t id = -1;
    EXPECT_EQ(ask.entry(&db, ask.shareId, &id), ask.code);
    EXPECT_EQ(id, ask.id) << "the out ID is 0 before the look";
  }

  // A folder that leaves the catalog takes its share along.
  ASSERT_EQ(DBDeleteFolder(&db, folderId, 1), kClientOk);
  std::int64_t id = -1;
  // kDbNotFound and not kDbNoThumbOwner: the share row itself is gone, not just its link to the
  // folder. Of the three shares, two are left.
  EXPECT_EQ(DBGetShareDefinitionFolderID(&db, folderShare.id, &id), kDbNotFound);
  EXPECT_EQ(id, 0);
  EXPECT_EQ(Shares(db).size(), 2u);
}

// ---------------------------------------------------------------- sync devices

CDBSyncDeviceRec Device(const std::string& name) {
  // Builds a device that is not stored yet. pull is left untouched on purpose of the record's
  // default, which a test below expects to come back as kFlagUnset.
  CDBSyncDeviceRec rec;
  rec.name = name;
  rec.identity = "usb:" + name;
  rec.push = 1;
  // The length 9 keeps the zero byte inside the literal: five letters, the zero, "of" and a space.
  // Without it the string would end after "rules". For "camera" the rules are 15 bytes long, and a
  // store that stopped at the zero would lose ten of them.
  const std::string rules = std::string("rules\0of ", 9) + name;
  rec.SetSyncRules(rules.data(), std::uint32_t(rules.size()));
  return rec;
}

// Asset id 0 stands for a file on the device that has no asset in the catalog. deleted takes 0, 1
// or kFlagUnset.
CDBJoinSyncDeviceAssetRec Row(std::int64_t deviceId, std::int64_t assetId, std::uint8_t deleted,
                              const std::string& path) {
  CDBJoinSyncDeviceAssetRec rec;
  rec.syncDeviceId = deviceId;
  rec.assetId = assetId;
  rec.deleted = deleted;
  rec.devicePath = path;
  return rec;
}

// The device's rows (only those marked deleted with `deletedOnly`) as row ID -> path.
std::map<std::int64_t, std::string> Rows(CLocalDatabase& db, std::int64_t deviceId,
                                         bool deletedOnly = false) {
  foundation::CollectionClass<CDBJoinSyncDeviceAssetRec> list;
  EXPECT_EQ(DBGetJoinSyncDeviceAssetListBySyncDevice(&db, deviceId, deletedOnly, &list), kClientOk);
  std::map<std::int64_t, std::string> out;
  for (auto* r = list.GetFirst(); r; r = list.GetNext()) out[r->id] = r->devicePath;
  return out;
}

TEST_F(SyncRequests, DevicesKeepTheirRulesAndTheTimeStampCheck) {
  ServiceCatalog c(NewCatalog("devices"));
  CLocalDatabase db(c.folder);
  CDBSyncDeviceRec camera = Device("camera"), card = Device("card");
  ASSERT_EQ(DBAddSyncDevice(&db, &camera), kClientOk);
  ASSERT_EQ(DBAddSyncDevice(&db, &card), kClientOk);
  foundation::CollectionClass<CDBSyncDeviceRec> list;
  ASSERT_EQ(DBGetSyncDeviceList(&db, &list), kClientOk);
  // Guards the two Lookup results below, which are dereferenced without a check.
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.Lookup(camera.id)->SyncRules(), camera.SyncRules());
  EXPECT_EQ(list.Lookup(card.id)->pull, kFlagUnset);

  const CDBSyncDeviceRec stale = camera;
  NextMillisecond();
  camera.lastSync = "2024-05-01";
  ASSERT_EQ(DBEditSyncDevice(&db, &camera), kClientOk);
  CDBSyncDeviceRec late = stale;
  // Nothing in the late record was changed, so the refusal rests on its old time stamp and not on
  // its contents.
  EXPECT_EQ(DBEditSyncDevice(&db, &late), kDbChanged);
  CDBSyncDeviceRec unknown = Device("unknown");
  unknown.id = card.id + 100;
  EXPECT_EQ(DBEditSyncDevice(&db, &unknown), kDbNotFound);

  // A device without rows goes at once.
  EXPECT_EQ(DBDeleteSyncDevice(&db, card.id), kClientOk);
  EXPECT_EQ(DBDeleteSyncDevice(&db, card.id), kDbNotFound);
  // A new collection, because list still holds both devices from the earlier read.
  foundation::CollectionClass<CDBSyncDeviceRec> after;
  ASSERT_EQ(DBGetSyncDeviceList(&db, &after), kClientOk);
  ASSERT_EQ(after.GetCount(), 1);
  // The date from the accepted edit is still there, so the refused late edit did not overwrite it.
  EXPECT_EQ(after.GetFirst()->lastSync, "2024-05-01");
}

TEST_F(SyncRequests, RowsMarkedDeletedGoAndOnlyThose) {
  ServiceCatalog c(NewCatalog("device-rows"));
  const std::int64_t folder = c.Folder(c.Root(), "\\dcim\\");
  const std::int64_t a = c.NewAsset(folder, "a.jpg"), b = c.NewAsset(folder, "b.jpg"),
                     d = c.NewAsset(folder, "d.jpg");
  CLocalDatabase db(c.folder);
  CDBSyncDeviceRec camera = Device("camera"), other = Device("other");
  ASSERT_EQ(DBAddSyncDevice(&db, &camera), kClientOk);
  ASSERT_EQ(DBAddSyncDevice(&db, &other), kClientOk);

  // The rows cover each case the deletion must tell apart: unmarked, flag unset, marked, without
  // an asset both marked and not, and marked on another device. The two loose rows share device
  // and asset id 0 and are both accepted, so the rule against repeated pairs does not apply to
  // rows without an asset.
  CDBJoinSyncDeviceAssetRec kept = Row(camera.id, a, 0, "/DCIM/a.jpg"),
                            unset = Row(camera.id, b, kFlagUnset, "/DCIM/b.jpg"),
                            marked = Row(camera.id, d, 1, "/DCIM/d.jpg"),
                            loose1 = Row(camera.id, 0, 1, "/DCIM/x.mov"),
                            loose2 = Row(camera.id, 0, 0, "/DCIM/y.mov"),
                            elsewhere = Row(other.id, d, 1, "/d.jpg");
  for (CDBJoinSyncDeviceAssetRec* r : {&kept, &unset, &marked, &loose1, &loose2, &elsewhere})
    ASSERT_EQ(DBAddJoinSyncDeviceAsset(&db, r), kClientOk) << r->devicePath;

  struct Refused {
    const char* what;
    CDBJoinSyncDeviceAssetRec rec;
    int code;
  };
  // Each record breaks one rule and is otherwise valid, so the code points at that rule. The first
  // has a new path but an existing device and asset pair, which shows that the pair decides and
  // not the path.
  const Refused refused[] = {
      {"the same device and asset again", Row(camera.id, a, 0, "/again"), kDbExists},
      {"an asset the catalog lacks", Row(camera.id, d + 999, 0, "/x"), kDbNoReference},
      {"a device the catalog lacks", Row(other.id + 999, a, 0, "/x"), kDbNoReference},
  };
  for (const Refused& r : refused) {
    // The table is const and the request takes a pointer it may write through, so it gets a copy.
    CDBJoinSyncDeviceAssetRec rec = r.rec;
    EXPECT_EQ(DBAddJoinSyncDeviceAsset(&db, &rec), r.code) << r.what;
  }

  CDBJoinSyncDeviceAssetRec read;
  ASSERT_EQ(Protocol().GetJoinSyncDeviceAssetInfo(&db, marked.id, &read), kClientOk);
  EXPECT_EQ(read.devicePath, "/DCIM/d.jpg");
  EXPECT_EQ(read.deleted, 1);
  EXPECT_EQ(Protocol().GetJoinSyncDeviceAssetInfo(&db, elsewhere.id + 99, &read), kDbNotFound);

  // The device marks b deleted; the edit finds the row by device and asset.
  unset.deleted = 1;
  unset.devicePath = "/DCIM/b-moved.jpg";
  ASSERT_EQ(Protocol().EditJoinSyncDeviceAsset(&db, &unset), kClientOk);
  // Three rows now: the edited one, the one stored as marked, and the marked loose one. The row on
  // the other device carries the mark too but is not in this device's list.
  EXPECT_EQ(Rows(db, camera.id, true),
            (std::map<std::int64_t, std::string>{{unset.id, "/DCIM/b-moved.jpg"},
                                                 {marked.id, "/DCIM/d.jpg"},
                                                 {loose1.id, "/DCIM/x.mov"}}));

  ASSERT_EQ(Protocol().DeleteJoinRecsMarkedForDeletion(&db, camera.id), kClientOk);
  // Of the camera's five rows the three marked ones are gone; the two left were both stored with
  // deleted 0.
  EXPECT_EQ(Rows(db, camera.id), (std::map<std::int64_t, std::string>{{kept.id, "/DCIM/a.jpg"},
                                                                      {loose2.id, "/DCIM/y.mov"}}));
  EXPECT_EQ(Rows(db, other.id).size(), 1u) << "another device's marked row stays";

  EXPECT_EQ(DBDeleteJoinSyncDeviceAsset(&db, loose2.id), kClientOk);
  EXPECT_EQ(DBDeleteJoinSyncDeviceAsset(&db, loose2.id), kDbNotFound);

  // A device with rows takes them along; a list of a device without rows adds nothing.
  ASSERT_EQ(DBDeleteSyncDevice(&db, camera.id), kClientOk);
  foundation::CollectionClass<CDBJoinSyncDeviceAssetRec> none;
  // A placeholder under a key no row has. A request that cleared the collection, or added to it,
  // would change the count from 1.
  none.Add(-7, new CDBJoinSyncDeviceAssetRec);
  EXPECT_EQ(DBGetJoinSyncDeviceAssetListBySyncDevice(&db, camera.id, 0, &none), kClientOk);
  EXPECT_EQ(none.GetCount(), 1) << "the caller's collection as it was";
  // This row was not marked deleted, so it was the removal of the device that took it.
  EXPECT_EQ(Protocol().GetJoinSyncDeviceAssetInfo(&db, kept.id, &read), kDbNotFound);
}

// ---------------------------------------------------------------- read-only connections

TEST(ShareSyncServices, AReadOnlyConnectionRefusesEveryChange) {
  const std::string folder = NewCatalog("share-sync-ro");
  std::int64_t deviceId = 0, rowId = 0, shareId = 0;
  {
    // The inner block ends the writing connection before the files are captured and opened
    // read-only, so nothing it still writes on closing can show up as a difference.
    ServiceCatalog writer(folder);
    CDBSyncDeviceRec device = Device("camera");
    ASSERT_EQ(writer.conn.GetSyncDeviceInterface()->AddSyncDevice(&device), kDbOk);
    // Stored as marked, so DeleteJoinRecsMarkedForDeletion has a row it could remove if it were
    // not refused.
    CDBJoinSyncDeviceAssetRec row = Row(device.id, 0, 1, "/x.jpg");
    ASSERT_EQ(writer.conn.GetSyncDeviceInterface()->AddJoinSyncDeviceAsset(&row), kDbOk);
    CDBShareDefinitionRec share = Share("Kept", 1, kClearPassword);
    ASSERT_EQ(writer.conn.GetPhotoShareInterface()->AddShareDefinition(&share), kDbOk);
    // The ids are copied out because the records end with this block, and the deletes and reads
    // below need rows that exist.
    deviceId = device.id;
    rowId = row.id;
    shareId = share.id;
  }
  const auto before = CatalogBytes(folder);
  ServiceCatalog c(folder, kConnReadOnly);
  CDBSyncDeviceInterface& devices = *c.conn.GetSyncDeviceInterface();
  CDBPhotoShareInterface& shares = *c.conn.GetPhotoShareInterface();
  CDBSyncDeviceRec device = Device("new");
  CDBJoinSyncDeviceAssetRec row = Row(deviceId, 0, 0, "/y.jpg");
  CDBShareDefinitionRec share = Share("New", 2);
  foundation::CollectionClass<CDBJoinSyncDeviceAssetRec> rows;
  struct Call {
    // Wraps calls with different arguments in one type, so that a single loop can run them and
    // name the one that fails.
    const char* what;
    std::function<int()> run;
  };
  // The list of a device's rows stands among the changes because it too is refused on a read-only
  // connection. The edits pass records that were never stored and still expect kDbReadOnly, so the
  // connection is checked before the row is looked for.
  const Call changes[] = {
      {"AddSyncDevice", [&] { return devices.AddSyncDevice(&device); }},
      {"EditSyncDevice", [&] { return devices.EditSyncDevice(&device); }},
      {"DeleteSyncDevice", [&] { return devices.DeleteSyncDevice(deviceId); }},
      {"GetJoinSyncDeviceAssetListBySyncDevice",
       [&] { return devices.GetJoinSyncDeviceAssetListBySyncDevice(deviceId, 0, &rows); }},
      {"AddJoinSyncDeviceAsset", [&] { return devices.AddJoinSyncDeviceAsset(&row); }},
      {"EditJoinSyncDeviceAsset", [&] { return devices.EditJoinSyncDeviceAsset(&row); }},
      {"DeleteJoinSyncDeviceAsset", [&] { return devices.DeleteJoinSyncDeviceAsset(rowId); }},
      {"DeleteJoinRecsMarkedForDeletion",
       [&] { return devices.DeleteJoinRecsMarkedForDeletion(deviceId); }},
      {"AddShareDefinition", [&] { return shares.AddShareDefinition(&share); }},
      {"EditShareDefinition", [&] { return shares.EditShareDefinition(&share); }},
      {"DeleteShareDefinition", [&] { return shares.DeleteShareDefinition(shareId); }},
  };
  for (const Call& call : changes) EXPECT_EQ(call.run(), kDbReadOnly) << call.what;
  EXPECT_EQ(rows.GetCount(), 0);
  // Reading is allowed.
  foundation::CollectionClass<CDBSyncDeviceRec> deviceList;
  foundation::CollectionClass<CDBShareDefinitionRec> shareList;
  CDBJoinSyncDeviceAssetRec read;
  EXPECT_EQ(devices.GetSyncDeviceList(&deviceList), kDbOk);
  EXPECT_EQ(shares.GetShareDefinitionList(&shareList), kDbOk);
  EXPECT_EQ(devices.GetJoinSyncDeviceAssetInfo(rowId, &read), kDbOk);
  // One device and one share, just as the writer left them: the refused adds and deletes had no
  // effect.
  EXPECT_EQ(deviceList.GetCount(), 1);
  EXPECT_EQ(shareList.GetCount(), 1);
  // Compares whole maps of file names and contents, so a file that appeared or vanished fails the
  // test as well as a changed byte.
  EXPECT_EQ(CatalogBytes(folder), before) << "nothing was written";
}

}  // namespace
