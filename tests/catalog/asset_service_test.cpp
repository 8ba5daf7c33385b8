// The asset service: adding, editing, updating, moving, copying and deleting assets with
// everything that hangs on them, on a real catalog.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "service_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Runs the asset calls of a connection on a catalog and checks each change by reading it back
// another way: Read fetches the whole record, and the fixture's row, thumbnail, keyword and link
// counters look at what hangs on it. Every test builds its own ServiceCatalog and adds the folders
// and assets it needs first, because the later calls work with the ids those steps return. ASSERT
// guards steps whose failure would make the rest meaningless; EXPECT lets the remaining checks
// run. Read itself only reports a failed lookup and still returns the record, so its caller goes
// on with whatever the record then holds.
CDBAssetRec Read(const ServiceCatalog& c, std::int64_t id) {
  CDBAssetRec rec;
  EXPECT_EQ(c.Assets()->GetAssetInfo(id, kAssetMaskAllColumns, nullptr, &rec), kDbOk) << id;
  return rec;
}

}  // namespace

TEST(AssetService, AddChecksArgumentsReferencesAndNames) {
  ServiceCatalog c;
  const std::int64_t root = c.Root();
  CDBAssetRec good;
  good.folderId = root;
  good.fileTypeId = kUnknownFileType;
  good.name = "a.jpg";
  good.rating = 4;
  good.columnMask = 0;  // every column is written whatever the caller's mask says
  // This row has to exist before the case table runs, since the "same name" case collides with it.
  ASSERT_EQ(c.Assets()->AddAsset(&good), kDbOk);
  // AddAsset writes the new id back into the caller's record, and the last check of this test
  // compares against it.
  EXPECT_NE(good.id, 0);
  EXPECT_EQ(Read(c, good.id).rating, 4);

  // Each case spoils one argument and keeps the others valid, so the code returned can only come
  // from that argument. The id 999 stands for a folder or file type that has no row.
  struct Case {
    const char* what;
    std::int64_t folder, fileType;
    const char* name;
    int expected;
  } cases[] = {
      {"empty name", root, kUnknownFileType, "", kDbInvalidArg},
      {"same name", root, kUnknownFileType, "a.jpg", kDbExists},
      {"missing folder", 999, kUnknownFileType, "b.jpg", kDbNoReference},
      {"missing file type", root, 999, "c.jpg", kDbNoReference},
  };
  for (const Case& k : cases) {
    // A fresh record for each case keeps anything one call wrote into its record away from the
    // next call.
    CDBAssetRec rec;
    rec.folderId = k.folder;
    rec.fileTypeId = k.fileType;
    rec.name = k.name;
    EXPECT_EQ(c.Assets()->AddAsset(&rec), k.expected) << k.what;
  }
  EXPECT_EQ(c.Assets()->AddAsset(nullptr), kDbInvalidArg);
  // The name in another case is another file's name.
  CDBAssetRec otherCase;
  otherCase.folderId = root;
  otherCase.fileTypeId = kUnknownFileType;
  otherCase.name = "A.JPG";
  EXPECT_EQ(c.Assets()->AddAsset(&otherCase), kDbOk);
  EXPECT_NE(otherCase.id, good.id);
}

TEST(AssetService, EditRefusesUnknownFileTypeAndStaleRecord) {
  ServiceCatalog c;
  const std::int64_t id = c.NewAsset(c.Root(), "a.jpg");
  // Edits start from a record that was read, because EditAsset compares its stamp with the one on
  // the row.
  CDBAssetRec rec = Read(c, id);
  rec.columnMask = kAssetMaskRating;
  rec.rating = 2;
  // The mask names only the rating, yet the unknown file type is still refused: the reference is
  // checked whether or not its column is to be written.
  rec.fileTypeId = 999;
  EXPECT_EQ(c.Assets()->EditAsset(&rec), kDbNoTargetFolder);
  EXPECT_EQ(Read(c, id).rating, 0) << "nothing written";

  rec.fileTypeId = kUnknownFileType;
  // Copied before the first edit, so it keeps the stamp the row had at that time while the row
  // moves on through two writes.
  CDBAssetRec stale = rec;
  ASSERT_EQ(c.Assets()->EditAsset(&rec), kDbOk);
  EXPECT_EQ(Read(c, id).rating, 2);
  // The stamp has millisecond resolution: let the next write get another one.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // Read again so that this record carries the row's present stamp; only then does the second edit
  // pass.
  CDBAssetRec again = Read(c, id);
  again.columnMask = kAssetMaskRating;
  again.rating = 3;
  ASSERT_EQ(c.Assets()->EditAsset(&again), kDbOk);
  stale.columnMask = kAssetMaskRating;
  stale.rating = 5;
  // The late writer gets kDbChanged and its rating of 5 is dropped, so the 3 from the edit before
  // it survives.
  EXPECT_EQ(c.Assets()->EditAsset(&stale), kDbChanged);
  EXPECT_EQ(Read(c, id).rating, 3);
}

TEST(AssetService, UpdateAssetsStatusesAndMissingCount) {
  struct Case {
    const char* what;
    bool addMissing;
    bool secondHasName;
    int expected;
    // Expected value of found for each record: 1 is a row found and updated, 3 a missing one that
    // was skipped, 5 a missing one that was added, 4 a missing one that could not be added, and 0
    // a record the loop never reached.
    std::uint8_t statuses[3];
    // Counts the records that had no row, whatever then became of them, so it is 1 in all three
    // cases, even where the record was added.
    int missing;
  } cases[] = {
      {"missing skipped", false, true, kDbOk, {1, 3, 1}, 1},
      {"missing added", true, true, kDbOk, {1, 5, 1}, 1},
      {"missing without a name ends the loop", true, false, kDbNotFound, {1, 4, 0}, 1},
  };
  for (const Case& k : cases) {
    // A new catalog for each case, because the second case leaves 2.jpg behind and the updates
    // change ratings that the next case expects to start at 0.
    ServiceCatalog c;
    const std::int64_t root = c.Root();
    const std::int64_t first = c.NewAsset(root, "1.jpg");
    const std::int64_t third = c.NewAsset(root, "3.jpg");
    CDBAssetRec recs[3];
    // The three records are identified in different ways: the first by id alone, the second by a
    // folder and name that match nothing, the third by a folder and name that match a row.
    recs[0].id = first;
    recs[1].folderId = root;
    recs[1].fileTypeId = kUnknownFileType;
    if (k.secondHasName) recs[1].name = "2.jpg";
    recs[2].folderId = root;
    recs[2].name = "3.jpg";  // found by name
    for (CDBAssetRec& r : recs) {
      r.rating = 5;
      r.columnMask = kAssetMaskRating;
    }
    // Starts at a value no count can have, so a call that leaves it untouched fails the check
    // below.
    int missing = -1;
    EXPECT_EQ(c.Assets()->UpdateAssets(recs, 3, &missing, k.addMissing), k.expected) << k.what;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(recs[i].found, k.statuses[i]) << k.what << " " << i;
    EXPECT_EQ(missing, k.missing) << k.what;
    EXPECT_EQ(Read(c, first).rating, 5) << k.what;
    // In the third case the loop stops at the second record, so the third keeps status 0 and 3.jpg
    // its rating 0. The update of 1.jpg made before the stop is not undone, which the line above
    // checks.
    EXPECT_EQ(Read(c, third).rating, k.statuses[2] == 1 ? 5 : 0) << k.what;
    EXPECT_EQ(c.Assets()->AssetExists(root, "2.jpg"), k.statuses[1] == 5) << k.what;
  }
}

TEST(AssetService, SetAssetFolderChecksTheFolder) {
  ServiceCatalog c;
  const std::int64_t root = c.Root();
  const std::int64_t sub = c.Folder(root, "\\sub\\");
  const std::int64_t id = c.NewAsset(root, "a.jpg");
  // A zero id on either side is an argument error, while a nonzero folder id without a row answers
  // kDbNoTargetFolder.
  EXPECT_EQ(c.Assets()->SetAssetFolder(0, sub), kDbInvalidArg);
  EXPECT_EQ(c.Assets()->SetAssetFolder(id, 0), kDbInvalidArg);
  EXPECT_EQ(c.Assets()->SetAssetFolder(id, 4242), kDbNoTargetFolder);
  EXPECT_EQ(c.Assets()->SetAssetFolder(id, sub), kDbOk);
  EXPECT_EQ(Read(c, id).folderId, sub);
  EXPECT_TRUE(c.Assets()->AssetExists(sub, "a.jpg"));
  // Names are compared with their case, so A.jpg does not find the a.jpg that was just moved here.
  EXPECT_FALSE(c.Assets()->AssetExists(sub, "A.jpg"));
  EXPECT_FALSE(c.Assets()->AssetExists(root, "a.jpg"));
}

TEST(AssetService, DeleteTakesEverythingThatHangsOnTheAsset) {
  ServiceCatalog c;
  const std::int64_t root = c.Root();
  const std::int64_t id = c.NewAsset(root, "a.jpg");
  const std::int64_t other = c.NewAsset(root, "b.jpg");
  const std::int64_t cat = c.Category("Trips");
  // Both assets get the same kinds of attachments, and both link to one category. A delete that
  // filtered by category or by table instead of by asset would show up in the counts of the
  // neighbour.
  for (std::int64_t a : {id, other}) {
    c.Thumbnails(a);
    c.SetKeywords(a, {c.KeywordItem("sea" + std::to_string(a))});
    c.Link(a, cat);
  }
  CDBSyncDeviceRec dev;
  dev.name = "phone";
  ASSERT_EQ(c.Table<CDBSyncDeviceTable>(TableSlot::kSyncDevice)->AddRecord(dev), kDbOk);
  CDBJoinSyncDeviceAssetRec copy;
  copy.syncDeviceId = dev.id;
  copy.assetId = id;
  // Starts at 0 so that the 1 read back later can only come from the delete, which marks the
  // device's row instead of removing it.
  copy.deleted = 0;
  auto* copies = c.Table<CDBJoinSyncDeviceAssetTable>(TableSlot::kJoinSyncDeviceAsset);
  ASSERT_EQ(copies->AddRecord(copy), kDbOk);

  EXPECT_EQ(c.Assets()->DeleteAsset(0), kDbInvalidArg);
  ASSERT_EQ(c.Assets()->DeleteAsset(id), kDbOk);
  EXPECT_FALSE(c.HasRow(id));
  EXPECT_EQ(c.ThumbnailCount(id), 0);
  EXPECT_TRUE(c.Keywords(id).empty());
  EXPECT_EQ(c.Links(id), 0);
  CDBJoinSyncDeviceAssetRec after;
  ASSERT_EQ(copies->GetRecord(copy.id, after), kDbOk) << "the device keeps its copy row";
  EXPECT_EQ(after.deleted, 1);
  // The neighbour keeps everything.
  EXPECT_TRUE(c.HasRow(other));
  EXPECT_EQ(c.ThumbnailCount(other), 2);
  EXPECT_EQ(c.Keywords(other).size(), 1u);
  EXPECT_EQ(c.Links(other), 1);

  // Rows left behind by an asset that is gone are cleared; the answer says it was gone.
  c.Link(other, c.Category("Old"));
  // Goes to the table directly, past the service, so the asset row disappears while its links,
  // thumbnails and keywords stay for the next call to find.
  ASSERT_EQ(c.AssetRows()->DeleteRecord(other), kDbOk);
  EXPECT_EQ(c.Assets()->DeleteAsset(other), kDbNotFound);
  EXPECT_EQ(c.Links(other), 0);
  EXPECT_EQ(c.ThumbnailCount(other), 0);
  EXPECT_TRUE(c.Keywords(other).empty());
}

TEST(AssetService, DeleteByFolderTakesFilesAndPlaceholders) {
  ServiceCatalog c;
  const std::int64_t root = c.Root();
  const std::int64_t sub = c.Folder(root, "\\sub\\");
  // Making a folder also puts an asset row with its name into the parent folder: "inner" lies in
  // sub, and "sub" lies in root. A delete by the id of sub therefore takes the first and leaves
  // the second.
  c.Folder(root, "\\sub\\inner\\");
  const std::int64_t a = c.NewAsset(sub, "a.jpg");
  const std::int64_t keep = c.NewAsset(root, "keep.jpg");
  c.Thumbnails(a);
  ASSERT_EQ(c.Assets()->DeleteAssetsByFolderID(sub), kDbOk);
  EXPECT_FALSE(c.HasRow(a));
  EXPECT_EQ(c.ThumbnailCount(a), 0);
  EXPECT_FALSE(c.Assets()->AssetExists(sub, "inner")) << "the placeholder of the subfolder";
  EXPECT_TRUE(c.HasRow(keep));
  EXPECT_TRUE(c.Assets()->AssetExists(root, "sub")) << "the folder's own placeholder stays";
}

TEST(AssetService, DeleteOfAnAssetLockedElsewhereChangesNothing) {
  ServiceCatalog c;
  const std::int64_t id = c.NewAsset(c.Root(), "held.jpg");
  c.Thumbnails(id);
  c.SetKeywords(id, {c.KeywordItem("held")});
  c.Link(id, c.Category("Held"));

  // Two pipes order the two processes: the child writes to ready once it holds the lock, and the
  // parent writes to done after its checks. Without them the delete could run before the lock is
  // taken or after it is gone.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  // The lock holder is a separate process with its own connection to the same folder. Each step
  // that can fail returns its own number from 1 to 5, so the value from WaitChild tells which one
  // did.
  const pid_t child = SpawnChild([&] {
    CDBConnectionCore core(nullptr);
    if (core.Connect(c.folder, kConnNormal, false) != kDbOk) return 1;
    auto* assets = static_cast<CDBAssetTable*>(core.GetCatalog()->GetTable(TableSlot::kAsset));
    if (assets->SeekAsset(id) != kDbOk) return 2;
    // LockRecord takes a record number, so the seek above has to put the table on the asset's row
    // first.
    if (assets->LockRecord(assets->GetDataHandle()->RecNo()) != kDbOk) return 3;
    char b = 1;
    if (write(ready[1], &b, 1) != 1) return 4;
    // Blocks with the lock held until the parent is done. Nothing unlocks explicitly; the lock
    // goes when the connection ends with the return.
    if (read(done[0], &b, 1) != 1) return 5;
    return 0;
  });
  char b = 0;
  ASSERT_EQ(read(ready[0], &b, 1), 1);
  EXPECT_EQ(c.Assets()->DeleteAsset(id), kDbLocked);
  // The refusal has to leave the attachments as complete as the row, so a locked asset never ends
  // up without its thumbnails, keywords or links.
  EXPECT_TRUE(c.HasRow(id));
  EXPECT_EQ(c.ThumbnailCount(id), 2);
  EXPECT_EQ(c.Keywords(id).size(), 1u);
  EXPECT_EQ(c.Links(id), 1);
  ASSERT_EQ(write(done[1], &b, 1), 1);
  // Waiting for the child's end before deleting again makes sure the lock has been given up by
  // then.
  EXPECT_EQ(WaitChild(child), 0);
  EXPECT_EQ(c.Assets()->DeleteAsset(id), kDbOk) << "released, the delete goes through";
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST(AssetService, CopyCarriesColumnsValuesLinksAndThumbnails) {
  ServiceCatalog c;
  const std::int64_t root = c.Root();
  const std::int64_t target = c.Folder(root, "\\copies\\");
  const std::int64_t src = c.NewAsset(root, "a.jpg", 3);
  const std::int64_t word = c.KeywordItem("sea");
  c.SetKeywords(src, {word});
  const std::int64_t cat = c.Category("Trips");
  c.Link(src, cat);
  c.Thumbnails(src);
  // Empties the queue of what the setup posted, so the count checked after the copy belongs to the
  // copy alone.
  TakeNotifications(c.folder);

  c.conn.Core()->notificationsSuppressed = 0;
  CDBAssetRec out;
  ASSERT_EQ(c.Assets()->CopyAsset(src, target, "b.jpg", &out), kDbOk);
  EXPECT_EQ(c.conn.Core()->notificationsSuppressed, 0) << "the flag has its old value again";
  EXPECT_EQ(TakeNotifications(c.folder).count, 0) << "a copy raises no notification";
  ASSERT_NE(out.id, 0);
  ASSERT_NE(out.id, src);
  const CDBAssetRec copy = Read(c, out.id);
  EXPECT_EQ(copy.folderId, target);
  EXPECT_EQ(copy.name, "b.jpg");
  EXPECT_EQ(copy.rating, 3);
  // The test sets no width itself; the value comes with the row from NewAsset, which shows that
  // columns beyond the rating are carried too.
  EXPECT_EQ(copy.width, 640);
  EXPECT_EQ(c.Keywords(out.id), std::vector<std::int64_t>{word});
  EXPECT_EQ(c.Links(out.id), 1);
  EXPECT_EQ(c.ThumbnailCount(out.id), 2);
  CDBThumbnailRec thumb;
  const std::int64_t defn = c.Catalog()->ThumbDefinitions().front().id;
  ASSERT_EQ(c.conn.GetThumbnailInterface()->GetThumbnailInfo(defn, out.id, &thumb), kDbOk);
  // The bytes contain the id of the source, not of the copy, so they prove the thumbnail was
  // duplicated and not made anew for out.id.
  EXPECT_EQ(thumb.GetData(), "thumb-" + std::to_string(src));

  // Onto its own name in its own folder: the duplicate test refuses, nothing is copied, and
  // a flag that was set stays set.
  c.conn.Core()->notificationsSuppressed = 1;
  // Taken before the refused copy, so an added row would show even if nothing else gave it away.
  const std::int64_t rowsBefore = c.AssetRows()->GetDataHandle()->RecCount();
  CDBAssetRec again;
  EXPECT_EQ(c.Assets()->CopyAsset(src, root, "a.jpg", &again), kDbExists);
  EXPECT_EQ(c.conn.Core()->notificationsSuppressed, 1);
  c.conn.Core()->notificationsSuppressed = 0;
  EXPECT_EQ(c.AssetRows()->GetDataHandle()->RecCount(), rowsBefore);

  // Each entry spoils one of the four arguments; out set to false passes a null result pointer.
  struct Case {
    std::int64_t src, folder;
    const char* name;
    bool out;
  } bad[] = {{0, target, "x", true},
             {src, 0, "x", true},
             {src, target, nullptr, true},
             {src, target, "x", false}};
  for (const Case& k : bad) {
    CDBAssetRec rec;
    EXPECT_EQ(c.Assets()->CopyAsset(k.src, k.folder, k.name, k.out ? &rec : nullptr),
              kDbInvalidArg);
  }
  CDBAssetRec missing;
  EXPECT_EQ(c.Assets()->CopyAsset(4242, target, "x.jpg", &missing), kDbNotFound);
  EXPECT_EQ(c.conn.Core()->notificationsSuppressed, 0);
}

// The fields a copy carries are read from the dictionary once per connection; a field added
// or removed between two copies is seen by the next copy.
TEST(AssetService, CopyFollowsFieldsAddedAndRemovedBetweenCopies) {
  ServiceCatalog c(NewCatalog("copy-fields"), kConnExclusive);
  const std::int64_t root = c.Root();
  const std::int64_t src = c.NewAsset(root, "a.jpg");
  const std::int64_t word = c.KeywordItem("sea");
  c.SetKeywords(src, {word});
  CDBAssetRec first;
  // This copy makes the connection read its list of fields before the new one exists. Without it,
  // the copies below could not show that the list is refreshed.
  ASSERT_EQ(c.Assets()->CopyAsset(src, root, "b.jpg", &first), kDbOk);
  EXPECT_EQ(c.Keywords(first.id), std::vector<std::int64_t>{word});

  // A second list field over the keyword list, with a value on the source.
  CDBFieldSetFieldRec added;
  added.displayName = "Places";
  added.dataType = kFieldIDList;
  // Sharing the keyword list makes the item "harbour", created through KeywordItem, a valid value
  // for the new field too.
  added.lookupListId = c.KeywordField().lookupListId;
  ASSERT_EQ(c.conn.GetFieldSetInterface()->AddFieldSetFields(&added, 1, nullptr, 0), kDbOk);
  auto* values = c.Table<CDBLookupValueItemTable>(TableSlot::kLookupValueItem);
  CDBIDVector places;
  places.Add(c.KeywordItem("harbour"));
  ASSERT_EQ(values->ReplaceItems(src, added.id, places), kDbOk);
  CDBAssetRec second;
  ASSERT_EQ(c.Assets()->CopyAsset(src, root, "c.jpg", &second), kDbOk);
  CDBIDVector carried;
  ASSERT_EQ(values->GetItemIDs(second.id, added.id, carried), kDbOk);
  EXPECT_EQ(carried.Ids(), places.Ids()) << "the new field's values came along";

  // Removed again: the next copy does not ask for a field that is gone.
  ASSERT_EQ(c.conn.GetFieldSetInterface()->DeleteFieldSetFields(&added.id, 1), kDbOk);
  CDBAssetRec third;
  ASSERT_EQ(c.Assets()->CopyAsset(src, root, "d.jpg", &third), kDbOk);
  EXPECT_EQ(c.Keywords(third.id), std::vector<std::int64_t>{word});
}

TEST(AssetService, CopyThatFailsAfterTheAddLeavesNoHalfCopy) {
  ServiceCatalog c;
  const std::int64_t root = c.Root();
  const std::int64_t src = c.NewAsset(root, "a.jpg");
  c.Thumbnails(src);
  // A link to a category whose row is gone: copying it fails after the add.
  const std::int64_t cat = c.Category("Gone");
  c.Link(src, cat);
  auto* categories = c.Table<CDBCategoryTable>(TableSlot::kCategory);
  // The qualified call runs the base table's delete and not one that CDBCategoryTable may define,
  // so the category's row goes while the link from src stays and points nowhere.
  ASSERT_EQ(categories->CDBTableBase::DeleteByID(cat), kDbOk);
  CDBAssetRec out;
  EXPECT_EQ(c.Assets()->CopyAsset(src, root, "b.jpg", &out), kDbNoReference);
  EXPECT_FALSE(c.Assets()->AssetExists(root, "b.jpg")) << "the half copy is gone again";
  // The id is cleared along with the row, so the caller is not left holding the id of an asset
  // that no longer exists.
  EXPECT_EQ(out.id, 0);
  // Undoing the copy may touch only the copy's rows; the source keeps its link and both
  // thumbnails.
  EXPECT_EQ(c.Links(src), 1);
  EXPECT_EQ(c.ThumbnailCount(src), 2);
}

TEST(AssetService, FireUpdateMergesIntoThePendingNotificationWhileOptimising) {
  ServiceCatalog c;
  // Inside the bracket the mask lands in the catalog's pending notification. The second call below
  // runs outside it, so its mask arrives through the process's queue.
  EXPECT_EQ(NotifiedMask(c.Catalog(),
                         [&] { EXPECT_EQ(c.Assets()->FireUpdateAssetsNotification(), kDbOk); }),
            255u);
  TakeNotifications(c.folder);
  EXPECT_EQ(c.Assets()->FireUpdateAssetsNotification(), kDbOk);
  // The queue holds back a repeat of the mask it just delivered for half a second.
  std::uint32_t mask = 0;
  // At most 30 tries with 50 ms between them give about 1.5 seconds, three times the hold-back,
  // and the loop ends at the first mask that arrives.
  for (int i = 0; i < 30 && mask == 0; ++i) {
    mask = TakeNotifications(c.folder).mask;
    if (mask == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_EQ(mask, 255u);
}

TEST(AssetService, EveryChangeOnAReadOnlyConnectionAnswers1060AndWritesNothing) {
  std::int64_t root = 0, id = 0;
  const std::string folder = NewCatalog("ro");
  {
    // The writing connection lives in its own scope so that it is closed before the bytes are
    // recorded.
    ServiceCatalog c(folder);
    root = c.Root();
    id = c.NewAsset(root, "a.jpg");
    c.Thumbnails(id);
  }
  // Recorded between the two connections and compared after the second has closed, so whatever
  // opening, the calls or closing might write would count as a difference.
  const auto before = CatalogBytes(folder);
  {
    ServiceCatalog c(folder, kConnReadOnly);
    CDBAssetInterface* a = c.Assets();
    CDBAssetRec add;
    add.folderId = root;
    add.fileTypeId = kUnknownFileType;
    add.name = "new.jpg";
    EXPECT_EQ(a->AddAsset(&add), kDbReadOnly);
    // Reading still works on this connection, and it supplies a current record, so the edit has no
    // other reason to be refused.
    CDBAssetRec rec = Read(c, id);
    rec.columnMask = kAssetMaskRating;
    rec.rating = 1;
    EXPECT_EQ(a->EditAsset(&rec), kDbReadOnly);
    int missing = 0;
    EXPECT_EQ(a->UpdateAssets(&rec, 1, &missing, true), kDbReadOnly);
    // The calls get ids that exist, so the answer comes from the mode of the connection and not
    // from a failed lookup.
    EXPECT_EQ(a->SetAssetFolder(id, root), kDbReadOnly);
    EXPECT_EQ(a->DeleteAsset(id), kDbReadOnly);
    EXPECT_EQ(a->DeleteAssetNoFolderCheck(id), kDbReadOnly);
    EXPECT_EQ(a->DeleteAssetsByFolderID(root), kDbReadOnly);
    CDBAssetRec out;
    EXPECT_EQ(a->CopyAsset(id, root, "b.jpg", &out), kDbReadOnly);
    CDBThumbnailRec thumb;
    thumb.thumbDefnId = c.Catalog()->ThumbDefinitions().front().id;
    thumb.assetId = id;
    EXPECT_EQ(c.conn.GetThumbnailInterface()->AddThumbnail(&thumb), kDbReadOnly);
    EXPECT_TRUE(c.conn.IsConnected());
  }
  EXPECT_EQ(CatalogBytes(folder), before);
}
