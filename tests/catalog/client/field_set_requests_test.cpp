// The field-set requests: the rows they copy out whole, the plain array of definition IDs,
// and the two structure changes that open an exclusive connection of their own, use the
// handle's, or refuse an optimising one with the Asset table untouched.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <set>
#include <sstream>
#include <thread>

#include "../../xbase/dbf_reader.h"
#include "../asset_fixture.h"
#include "../service_fixture.h"
#include "catalog/services/field_set_interface.h"
#include "request_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// Returns a set, so comparisons ignore column order. The check for an empty result matters because
// two failed reads would otherwise compare as equal.
std::set<std::string> AssetColumns(const std::string& folder) {
  std::istringstream lines(xbase::test::RunReader(folder + "Asset.dbf"));
  std::set<std::string> out;
  // The name runs from position 6 to the next space: in "field ABC x" the space is at 9, so 9 - 6
  // = 3 characters give "ABC".
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("field ", 0) == 0) out.insert(line.substr(6, line.find(' ', 6) - 6));
  EXPECT_FALSE(out.empty()) << "the reader read nothing";
  return out;
}

// The ID is left at its default of 0. AddFieldSetFields fills it on success, which lets the tests
// tell a stored field from a refused one.
CDBFieldSetFieldRec TextField(const std::string& name) {
  CDBFieldSetFieldRec rec;
  rec.displayName = name;
  rec.dataType = kFieldString;
  rec.size = 40;
  return rec;
}

}  // namespace

using FieldSetRequests = RequestTest;

TEST_F(FieldSetRequests, RowsCarryEveryFieldAndIdsComeAsAPlainArray) {
  const std::string folder = NewCatalog("fsreq");
  CLocalDatabase db(folder);
  CDBProtocolsBase& p = Protocol(db);
  CDBFieldSetDefnRec defn;
  defn.name = "Camera";
  defn.clientId = 42;
  ASSERT_EQ(p.AddFieldSetDefn(&db, &defn), kClientOk);

  // No definition on the file type yet: 513, count 0, the row pointer untouched.
  std::int64_t* ids = Untouched<std::int64_t>();
  std::int32_t count = -1;
  EXPECT_EQ(DBGetFieldSetDefnListForFileType(&db, kUnknownFileType, &ids, &count), kClientOk);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(ids, Untouched<std::int64_t>());
  std::int64_t join = 0;
  ASSERT_EQ(DBAddFieldSetDefnToFileType(&db, defn.id, kUnknownFileType, &join), kClientOk);
  ASSERT_EQ(DBGetFieldSetDefnListForFileType(&db, kUnknownFileType, &ids, &count), kClientOk);
  ASSERT_EQ(count, 1);
  EXPECT_EQ(ids[0], defn.id);
  // The rows arrive in an array that the caller owns and frees with delete[].
  delete[] ids;

  CDBFieldSetDefnRec* defns = Untouched<CDBFieldSetDefnRec>();
  ASSERT_EQ(p.GetFieldSetDefnList(&db, &defns, &count), kClientOk);
  ASSERT_GE(count, 1);
  // The catalog may hold other definitions, so the new one is looked for at the end and the count
  // is only checked to be at least 1.
  EXPECT_EQ(defns[count - 1].id, defn.id);
  EXPECT_EQ(defns[count - 1].clientId, 42);  // the client finds its definitions by it
  delete[] defns;
  CDBIDVector byClient;
  ASSERT_EQ(DBGetFieldSetDefnIDsOrderByClientID(&db, &byClient), kClientOk);
  EXPECT_EQ(byClient.Ids().back(), defn.id);

  // Every field of every row, side-table ID and client ID included.
  foundation::CollectionClass<CDBFieldSetFieldRec> expected;
  {
    // Reads the same list directly from the service as the reference. The scope closes this
    // connection before the request opens its own.
    ServiceCatalog c(folder);
    ASSERT_EQ(c.conn.GetFieldSetInterface()->GetFieldSetFieldList(0, &expected), kDbOk);
  }
  CDBFieldSetFieldRec* fields = nullptr;
  ASSERT_EQ(p.GetFieldSetFieldList(&db, 0, &fields, &count), kClientOk);
  // Must stop the test on a difference, because the loop below indexes fields by the position in
  // expected and could run past the array.
  ASSERT_EQ(count, expected.GetCount());
  int i = 0, sideFields = 0;
  for (auto* f = expected.GetFirst(); f; f = expected.GetNext(), ++i) {
    SCOPED_TRACE(f->displayName);
    EXPECT_EQ(fields[i].id, f->id);
    EXPECT_EQ(fields[i].sideTableId, f->sideTableId);
    EXPECT_EQ(fields[i].clientId, f->clientId);
    EXPECT_EQ(fields[i].lookupListId, f->lookupListId);
    EXPECT_EQ(fields[i].columnName, f->columnName);
    EXPECT_EQ(fields[i].ts, f->ts);
    sideFields += f->sideTableId != 0;
  }
  delete[] fields;
  // Recorded and not checked, so the test report shows how many rows really had a side table to
  // compare.
  RecordProperty("side_table_fields", sideFields);

  CDBFieldSetFieldRec info;
  EXPECT_EQ(p.GetFieldSetFieldInfo(&db, 4242, &info), kDbNotFound);
  // Takes the ID of the join, not of the definition. The link goes first, then the definition it
  // refers to.
  EXPECT_EQ(p.RemoveFieldSetDefnFromFileType(&db, join), kClientOk);
  EXPECT_EQ(p.DeleteFieldSetDefn(&db, defn.id, 0), kClientOk);
}

TEST_F(FieldSetRequests, StructureChangesOpenTheirOwnExclusiveConnection) {
  const std::string folder = NewCatalog("own");
  CLocalDatabase db(folder);
  CDBProtocolsBase& p = Protocol(db);
  const auto columnsBefore = AssetColumns(folder);

  // Normal requests on another thread run alongside; each waits while the exclusive
  // connection is open and then proceeds.
  std::atomic<bool> stop{false};
  std::atomic<int> served{0}, failed{0};
  std::thread reader([&] {
    // The thread has its own handle, so it shares no ticket with db; the counters and the stop
    // flag are atomic because both threads use them.
    CLocalDatabase other(folder);
    while (!stop) {
      std::int32_t n = 0;
      if (DBGetThumbnailCount(&other, &n, 0) == kClientOk)
        ++served;
      else
        ++failed;
    }
  });
  CDBFieldSetFieldRec rec = TextField("Lens");
  // While the thread runs, failures are reported with EXPECT. An ASSERT would leave the function
  // with reader still joinable, and its destructor would end the program.
  EXPECT_EQ(p.AddFieldSetFields(&db, &rec, 1, nullptr, 0), kClientOk);
  EXPECT_GT(rec.id, 0);
  // The exclusive connection opened for the change is internal to the request: its ticket must not
  // stay on the caller's handle.
  EXPECT_EQ(db.GetTicket(), 0);
  const auto columnsAdded = AssetColumns(folder);
  EXPECT_EQ(columnsAdded.size(), columnsBefore.size() + 1);
  EXPECT_EQ(p.DeleteFieldSetFields(&db, &rec.id, 1), kClientOk);
  EXPECT_EQ(db.GetTicket(), 0);
  // Makes sure that at least one request got through; otherwise failed could be 0 simply because
  // the thread had not run.
  EXPECT_TRUE(WaitFor([&] { return served.load() > 0; }));
  stop = true;
  // After the join no request is under way, so failed is final and the Asset table can be read
  // undisturbed.
  reader.join();
  EXPECT_EQ(failed.load(), 0);
  EXPECT_EQ(AssetColumns(folder), columnsBefore);

  // The exclusive connection is gone: another one can be opened and closed.
  std::int32_t ticket = 0;
  // Would be refused if a structure change had left its own exclusive connection open.
  ASSERT_EQ(DBOpenExclusiveConnection(&db, &ticket), kClientOk);
  db.SetTicket(ticket);
  EXPECT_EQ(DBCloseExclusiveConnection(&db), kClientOk);
}

TEST_F(FieldSetRequests, TheHandlesExclusiveConnectionIsUsedAndLeftOpen) {
  const std::string folder = NewCatalog("held");
  CLocalDatabase db(folder);
  CDBProtocolsBase& p = Protocol(db);
  std::int32_t ticket = 0;
  ASSERT_EQ(DBOpenExclusiveConnection(&db, &ticket), kClientOk);
  db.SetTicket(ticket);
  CDBFieldSetFieldRec rec = TextField("Lens");
  EXPECT_EQ(p.AddFieldSetFields(&db, &rec, 1, nullptr, 0), kClientOk);
  // The request borrows the connection that the handle already holds, and must neither replace nor
  // clear its ticket.
  EXPECT_EQ(db.GetTicket(), ticket);
  // Still open: the ticket serves the next request and closes it.
  EXPECT_EQ(p.DeleteFieldSetFields(&db, &rec.id, 1), kClientOk);
  EXPECT_EQ(DBCloseExclusiveConnection(&db), kClientOk);
}

TEST_F(FieldSetRequests, AnOptimisingConnectionRefusesStructureChanges) {
  const std::string folder = NewCatalog("opt");
  std::int64_t existing = 0;
  {
    // A real field is stored first, through an exclusive connection that closes with the scope.
    // The delete below then has a valid target, so its refusal comes from the optimising
    // connection and not from an unknown ID.
    ServiceCatalog c(folder, kConnExclusive);
    CDBFieldSetFieldRec rec = TextField("Existing");
    ASSERT_EQ(c.conn.GetFieldSetInterface()->AddFieldSetFields(&rec, 1, nullptr, 0), kDbOk);
    existing = rec.id;
  }
  const auto before = AssetColumns(folder);
  CLocalDatabase db(folder);
  std::int32_t ticket = 0;
  ASSERT_EQ(DBOpenOptimizedConnection(&db, kOptimizeAssets, &ticket), kClientOk);
  db.SetTicket(ticket);
  CDBFieldSetFieldRec rec = TextField("Lens");
  EXPECT_EQ(Protocol(db).AddFieldSetFields(&db, &rec, 1, nullptr, 0), 620);
  EXPECT_EQ(Protocol(db).DeleteFieldSetFields(&db, &existing, 1), 620);
  EXPECT_EQ(DBCloseOptimizedConnection(&db), kClientOk);
  // Compared after the close, so that a change written late by the optimising connection would
  // show as well.
  EXPECT_EQ(AssetColumns(folder), before);
}

TEST_F(FieldSetRequests, ACatalogHeldByAnotherProcessRefusesTheExclusiveOpen) {
  const std::string folder = NewCatalog("other");
  const auto before = AssetColumns(folder);
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = SpawnChild([&] {
    CDBConnection conn;
    // A normal connection is enough: exclusive access is refused while any other process has the
    // catalog open.
    const char state = conn.Connect(folder, kConnNormal) == kDbOk ? 'y' : 'n';
    if (write(ready[1], &state, 1) != 1) return 1;
    char go = 0;
    // Blocks here to keep conn alive. It is destroyed when the function returns, after the parent
    // has sent its byte; the return values 1 and 2 tell which pipe step failed.
    if (read(release[0], &go, 1) != 1) return 2;
    return 0;
  });
  char state = 0;
  ASSERT_EQ(read(ready[0], &state, 1), 1);
  // The request may start only once the child really holds the catalog, or it could succeed.
  ASSERT_EQ(state, 'y');
  CLocalDatabase db(folder);
  CDBFieldSetFieldRec rec = TextField("Lens");
  const int rc = Protocol(db).AddFieldSetFields(&db, &rec, 1, nullptr, 0);
  EXPECT_NE(rc, kClientOk);
  // A refused add leaves the record without an ID, so the caller cannot mistake it for a stored
  // field.
  EXPECT_EQ(rec.id, 0);
  const char go = 'g';
  ASSERT_EQ(write(release[1], &go, 1), 1);
  // Waits for the child to end, and so to let go of the catalog, before the columns are read
  // again.
  EXPECT_EQ(WaitChild(child), 0);
  EXPECT_EQ(AssetColumns(folder), before);
  EXPECT_EQ(db.GetTicket(), 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}
