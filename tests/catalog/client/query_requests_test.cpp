// The query and date requests through the client entry points on real catalogs: rows copied
// into arrays the caller owns, codes passed through, empty entry lists answered without a
// catalog, and the rescan list and photo-disc version handed over.
#include <gtest/gtest.h>

#include "../query_fixture.h"
#include "catalog/client/communication_layer.h"
#include "catalog/client/db_entry_points.h"
#include "catalog/client/request_frame.h"
#include "client_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Each test starts the client without a handler on a new catalog holding two dated assets in one
// folder, then sends requests through the protocol object or the DB functions. Results are checked
// by code, count and row content, with outputs preset to recognisable values so that clearing and
// leaving alone can be told apart. Injected faults are process-wide switches, so tear-down resets
// them after stopping and shutting down the client; one left armed would otherwise reach a later
// test.
struct QueryRequests : ::testing::Test {
  void SetUp() override {
    EnsureThreadLib();
    ASSERT_EQ(DBClientStartup(nullptr), 1);
    QueryCatalog c(folder);
    root = c.Folder(c.Root(), "\\q\\");
    first = c.Dated(root, "first.jpg", Day(2004, 3, 1));
    last = c.Dated(root, "last.jpg", Day(2004, 5, 1));
    // The seeded dates are read back through this field; the other one is a date field without an
    // index, which the date count refuses.
    zav = c.FieldOf("ZAVDATE").id;
    unindexed = c.FieldOfKind(kFieldDateTime, false).id;
  }
  void TearDown() override {
    DBClientStop();
    DBClientShutdown();
    FrameFaults::NextServiceCode() = 0;
    FrameFaults::FailNextRowArray() = false;
  }
  static CDBProtocolsBase& Protocol() {
    return CDBCommunicationLayer::Instance().RequestProtocol();
  }

  std::string folder = NewCatalog("qreq");
  // Built from the folder, so it must stay declared after it.
  CLocalDatabase db{folder};
  std::int64_t root = 0, first = 0, last = 0, zav = 0, unindexed = 0;
};

// The asset id is not set here: requests write it into the caller's entry when they find or add
// the asset.
CDBAssetLookupRec Entry(std::int64_t folder, const std::string& name) {
  CDBAssetLookupRec e;
  e.folderId = folder;
  e.name = name;
  e.fileTypeId = 2;
  return e;
}

TEST_F(QueryRequests, EmptyEntryListsAnswerWithoutACatalog) {
  CLocalDatabase nowhere("/nonexistent/catalog/");
  CDBAssetLookupRec entry = Entry(1, "x");
  // A marker address that is compared but never dereferenced; together with 77 it shows whether
  // the request wrote its outputs.
  CDBAssetBasicRec* rows = reinterpret_cast<CDBAssetBasicRec*>(0x1);
  std::int32_t count = 77;
  // Either a null array or a zero count makes the list empty, even when the other argument looks
  // usable.
  EXPECT_EQ(Protocol().GetAssetIDList(&nowhere, nullptr, 3, 1), kClientOk);
  EXPECT_EQ(Protocol().GetAssetIDList(&nowhere, &entry, 0, 1), kClientOk);
  EXPECT_EQ(Protocol().GetBrowseInfo(&nowhere, &entry, 0, nullptr, 0, 0, &rows, &count), kClientOk);
  EXPECT_EQ(rows, reinterpret_cast<CDBAssetBasicRec*>(0x1)) << "outputs are not cleared";
  EXPECT_EQ(count, 77);
  // With an entry the same handle reaches for its catalog and fails.
  EXPECT_NE(Protocol().GetAssetIDList(&nowhere, &entry, 1, 0), kClientOk);
}

TEST_F(QueryRequests, BrowseRowsAreCopiedForTheFoundEntries) {
  CDBAssetLookupRec entries[] = {Entry(root, "first.jpg"), Entry(root, "absent.jpg"),
                                 Entry(root, "last.jpg")};
  struct Case {
    const char* name;
    bool failAllocation;
    int answer;
    int count;
  } cases[] = {
      {"two rows for three entries", false, kClientOk, 2},
      {"no memory for the rows", true, kClientNoResultMemory, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // Set again on each pass, so a fault armed for one case cannot carry over into the next.
    FrameFaults::FailNextRowArray() = k.failAllocation;
    CDBAssetBasicRec* rows = nullptr;
    std::int32_t count = -1;
    EXPECT_EQ(Protocol().GetBrowseInfo(&db, entries, 3, nullptr, 0, 0, &rows, &count), k.answer);
    // Starting from -1, a zero here proves that the failed allocation also resets the count.
    EXPECT_EQ(count, k.count);
    if (k.count == 0) {
      EXPECT_EQ(rows, nullptr);
      continue;
    }
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows[0].id, first);
    EXPECT_EQ(rows[0].name, "first.jpg");
    EXPECT_EQ(rows[0].folderId, root);
    EXPECT_TRUE(rows[0].fullPath.empty());
    // Rows are packed without gaps for missing entries: the second row belongs to the third entry,
    // and the absent one keeps asset id 0.
    EXPECT_EQ(rows[1].id, last);
    EXPECT_EQ(entries[1].assetId, 0);
    // The array belongs to the caller and must be released with delete[].
    delete[] rows;
  }
}

TEST_F(QueryRequests, AssetIDListAddsThroughTheRequest) {
  CDBAssetLookupRec entries[] = {Entry(root, "first.jpg"), Entry(root, "made.jpg")};
  // The final 1 asks for missing assets to be added: the first entry gets its existing id, while
  // the second is created with a new id above those seeded and is marked as added.
  EXPECT_EQ(Protocol().GetAssetIDList(&db, entries, 2, 1), kClientOk);
  EXPECT_EQ(entries[0].assetId, first);
  EXPECT_GT(entries[1].assetId, last);
  EXPECT_EQ(entries[1].added, 1);
  std::int64_t id = 0;
  EXPECT_EQ(DBGetAssetID(&db, root, "made.jpg", &id), kClientOk);
  EXPECT_EQ(id, entries[1].assetId);
  // Names match by exact case, and a null name answers not found rather than an argument error.
  EXPECT_EQ(DBGetAssetID(&db, root, "MADE.JPG", &id), kDbNotFound);
  EXPECT_EQ(DBGetAssetID(&db, root, "nothing.jpg", &id), kDbNotFound);
  EXPECT_EQ(DBGetAssetID(&db, root, nullptr, &id), kDbNotFound);
}

TEST_F(QueryRequests, DateCountRows) {
  const DBDateTime none;
  struct Case {
    const char* name;
    std::int64_t field;
    DBDateTime from, to;
    bool failAllocation;
    int answer;
    int count;
  } cases[] = {
      {"months with assets", zav, none, none, false, kClientOk, 2},
      {"a range without assets", zav, Day(2010, 1, 1), none, false, kClientOk, 0},
      {"no memory for the rows", zav, none, none, true, kClientNoResultMemory, 0},
      {"date field without an index", unindexed, none, none, false, kDbDateQuery, 0},
      {"from after to", zav, Day(2005, 1, 1), Day(2004, 1, 1), false, kDbInvalidArg, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    FrameFaults::FailNextRowArray() = k.failAllocation;
    // Starts non-null so that a null afterwards proves the call cleared it, also when it answers
    // with an error such as a range whose start lies after its end.
    CDBDateCountRec* rows = reinterpret_cast<CDBDateCountRec*>(0x1);
    std::int32_t count = -1;
    EXPECT_EQ(DBGetDateCount(&db, k.field, 0, 0, k.from, k.to, 1, nullptr, 0, &rows, &count, 0),
              k.answer);
    EXPECT_EQ(count, k.count);
    if (k.count == 0) {
      EXPECT_EQ(rows, nullptr) << "cleared on entry";
      continue;
    }
    ASSERT_NE(rows, nullptr);
    // March and May 2004 hold one asset each, giving two rows in ascending order; April has none
    // and gets no row.
    EXPECT_EQ(Text(rows[0].date), "20040301");
    EXPECT_EQ(rows[0].count, 1);
    EXPECT_EQ(Text(rows[1].date), "20040501");
    delete[] rows;
  }
}

TEST_F(QueryRequests, DateRangeAndNavigationPassTheirCodes) {
  const DBDateTime none;
  DBDateTime a, b;
  EXPECT_EQ(DBGetDateRange(&db, zav, 0, 0, none, none, nullptr, 0, &a, &b, 0), kClientOk);
  EXPECT_EQ(Text(a), "20040301");
  EXPECT_EQ(Text(b), "20040501");
  EXPECT_EQ(DBGetDateRange(&db, zav, 0, 0, Day(2010, 1, 1), none, nullptr, 0, &a, &b, 0),
            kDbNotFound);
  // Both still held the 2004 dates from the call before, so a range without assets must empty
  // them.
  EXPECT_TRUE(a.IsEmpty() && b.IsEmpty());
  EXPECT_EQ(DBGetNextDate(&db, zav, 0, 0, nullptr, 0, Day(2004, 3, 1), &a, 0), kClientOk);
  EXPECT_EQ(Text(a), "20040501");
  // The search excludes the given date: an asset lies on 1 May itself, yet nothing is found after
  // it. From 1 March the same call steps to 1 May.
  EXPECT_EQ(DBGetNextDate(&db, zav, 0, 0, nullptr, 0, Day(2004, 5, 1), &a, 0), kDbNotFound);
  EXPECT_EQ(DBGetPreviousDate(&db, zav, 0, 0, nullptr, 0, Day(2004, 5, 1), &a, 0), kClientOk);
  EXPECT_EQ(Text(a), "20040301");
  // Field id 0 is refused as an argument, which is distinct from finding no earlier date.
  EXPECT_EQ(DBGetPreviousDate(&db, 0, 0, 0, nullptr, 0, Day(2004, 5, 1), &a, 0), kDbInvalidArg);
}

TEST_F(QueryRequests, SmallQuestions) {
  CDBIDVector* list = reinterpret_cast<CDBIDVector*>(0x1);
  EXPECT_EQ(DBGetReScanVector(&db, &list), kClientOk);
  EXPECT_EQ(list, nullptr) << "nothing to rescan";
  std::int32_t version = -1;
  const std::string plain = picora::test::MakeTempDir("plain").string();
  // The version is looked up in the folder passed as text, not in the handle's catalog; a folder
  // without one is a success with version 0.
  EXPECT_EQ(DBGetPhotoDiscVersion(&db, &version, plain.c_str()), kClientOk);
  EXPECT_EQ(version, 0) << "a folder without a Config table";

  // An engine error met by the service takes the connection down before it goes back.
  FrameFaults::NextServiceCode() = kDbEngineError;
  // The fault is armed only after the earlier requests, so that this call is the one to meet it.
  EXPECT_EQ(DBGetReScanVector(&db, &list), kDbEngineError);
  // Equal counts mean that no connection is still held by a request.
  EXPECT_EQ(CConnectionManager::Instance().LiveCount(), CConnectionManager::Instance().IdleCount());
}

}  // namespace
