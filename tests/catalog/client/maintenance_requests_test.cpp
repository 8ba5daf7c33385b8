// The maintenance requests through the client's entry points over real catalogs: what each
// ticket policy leaves behind (the handle's ticket, an exclusive connection still open or
// not), a backup run that fails to start, the background runs with their progress, rows,
// cancel and results, and the requests whose operations are not offered.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "../maintenance_fixture.h"
#include "catalog/client/async_request_manager.h"
#include "request_fixture.h"

using namespace catalog;
using namespace catalog::test;

namespace {

namespace fs = std::filesystem;

// One call of a progress callback as it was seen.
struct Call {
  int code = 0;
  int progress = 0;
  int count = 0;
  bool hadPayload = false;
  std::string text;
  int done = 0;
};

// A progress callback that records every call, frees what it is given, answers 1 at the
// call `cancelAt` and lets a test wait for the request's last call.
struct Recorder {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<Call> calls;
  bool ended = false;
  int cancelAt = -1;
  std::function<void(void* payload, int count)> take = [](void*, int) {};

  static std::int32_t Callback(void* self, const AsyncQueryStatus* status, void* payload,
                               std::int32_t count, const char* text, std::int32_t done) {
    auto& r = *static_cast<Recorder*>(self);
    r.take(payload, count);
    std::lock_guard hold(r.lock);
    EXPECT_EQ(status->reserved1, 0);
    EXPECT_EQ(status->reserved2, 0);
    r.calls.push_back(
        {status->code, status->progress, count, payload != nullptr, text ? text : "", done});
    const bool cancel = int(r.calls.size()) - 1 == r.cancelAt;
    if (done || cancel) {
      r.ended = true;
      r.changed.notify_all();
    }
    return cancel ? 1 : 0;
  }
  bool WaitEnd(int ms = 120000) {
    std::unique_lock hold(lock);
    return changed.wait_for(hold, std::chrono::milliseconds(ms), [&] { return ended; });
  }
  std::vector<Call> Calls() {
    std::lock_guard hold(lock);
    return calls;
  }
};

template <class Row>
void DeleteRows(void* rows, int) {
  delete[] static_cast<Row*>(rows);
}

// A new handle for an asynchronous entry point, which takes it over.
CLocalDatabase* Handle(const std::string& folder, std::int32_t ticket = 0) {
  auto* db = new CLocalDatabase(folder);
  db->SetTicket(ticket);
  return db;
}

// Whether another handle could take the catalog's exclusive connection now (it is given
// back at once): false while one is open.
bool ExclusiveFree(const std::string& folder) {
  CLocalDatabase other(folder);
  std::int32_t ticket = 0;
  if (DBOpenExclusiveConnection(&other, &ticket) != kClientOk) return false;
  other.SetTicket(ticket);
  EXPECT_EQ(DBCloseExclusiveConnection(&other), kClientOk);
  return true;
}

// A catalog with `count` assets on the local root "/" (in /data/pics, whose two folder
// entries count among them), appended straight into the table.
std::string CatalogWithAssets(int count, const std::string& hint = "maint") {
  const std::string folder = NewCatalog(hint);
  MaintenanceCatalog c(folder);
  c.Root("/");
  const std::int64_t pics = c.FolderAt("/data/pics");
  xbase::Table* t = c.AssetRows()->GetDataHandle();
  for (int i = 0; i < count - 2; ++i) {
    EXPECT_EQ(t->AppendStart(), 0);
    t->Blank();
    t->GetField("NAME")->AssignString("IMG_" + std::to_string(100000 + i) + ".JPG");
    t->GetField("FOLDER_ID")->AssignDouble(double(pics));
    t->GetField("FILE_TP_ID")->AssignDouble(double(kUnknownFileType));
    EXPECT_EQ(t->Append(), 0);
  }
  EXPECT_EQ(t->Flush(), 0);
  return folder;
}

std::set<std::string> AssetNames(const std::string& folder) {
  MaintenanceCatalog c(folder, kConnNormal);
  std::set<std::string> names;
  c.AssetRows()->ForEachWhere("", [&] {
    if (c.AssetRows()->GetInt64("FILE_TP_ID") != CDBFolderTable::kFolderFileType)
      names.insert(c.AssetRows()->GetString("NAME"));
    return true;
  });
  return names;
}

using MaintenanceRequests = RequestTest;

}  // namespace

TEST_F(MaintenanceRequests, EachTicketPolicyLeavesTheHandleAndTheCatalogAsItsCallersExpect) {
  const std::string folder = NewCatalog("policy");
  CConnectionManager& manager = CConnectionManager::Instance();
  const struct Case {
    const char* name;
    enum { kNone, kExclusive, kOptimized, kUpgrade } held;
    std::function<int(CLocalDatabase*)> request;
    int code;
    bool ticketKept;  // else the handle ends without a ticket
  } cases[] = {
      // Own if none: a connection of its own, closed again, no ticket left behind; twice.
      {"optimise", Case::kNone,
       [](CLocalDatabase* db) { return ProtocolOf(*db).OptimizeDB(db, 0x1); }, kClientOk, false},
      {"optimise again", Case::kNone,
       [](CLocalDatabase* db) { return ProtocolOf(*db).OptimizeDB(db, 0x1); }, kClientOk, false},
      {"optimise, optimized ticket", Case::kOptimized,
       [](CLocalDatabase* db) { return ProtocolOf(*db).OptimizeDB(db, 0x1); }, kDbNeedsExclusive,
       true},
      {"optimise, caller's exclusive", Case::kExclusive,
       [](CLocalDatabase* db) { return ProtocolOf(*db).OptimizeDB(db, 0x1); }, kClientOk, true},
      {"upgrade, own exclusive", Case::kNone,
       [](CLocalDatabase* db) { return ProtocolOf(*db).UpgradeDatabase(db); }, kDbNeedsExclusive,
       false},
      {"upgrade, upgrade ticket", Case::kUpgrade,
       [](CLocalDatabase* db) { return ProtocolOf(*db).UpgradeDatabase(db); }, kClientOk, true},
      // Always own.
      {"new backup unit", Case::kNone,
       [](CLocalDatabase* db) {
         CDBBackupRec rec;
         rec.setName = "Weekly";
         rec.location = "/backups/weekly/unit.bak";
         return DBAddBackupUnit(db, 0, &rec);
       },
       kClientOk, false},
      // Caller's ticket: a pooled connection, or the caller's exclusive one kept open.
      {"backup list", Case::kNone,
       [](CLocalDatabase* db) {
         std::vector<CDBBackupRec> list;
         return DBGetBackupList(db, &list);
       },
       kClientOk, false},
      {"backup list, exclusive", Case::kExclusive,
       [](CLocalDatabase* db) {
         std::vector<CDBBackupRec> list;
         return DBGetBackupList(db, &list);
       },
       kClientOk, true},
      {"last full backup", Case::kNone,
       [](CLocalDatabase* db) {
         std::int64_t when = 77;
         const int rc = ProtocolOf(*db).GetLastFullBackupInfo(db, &when, 0);
         EXPECT_EQ(when, 0);
         return rc;
       },
       kDbNotSupported, false},
      // Ticket required.
      {"backup catalog", Case::kNone,
       [](CLocalDatabase* db) { return DBBackupCatalog(db, "/tmp/x", 1, 0, 0); }, kClientBadTicket,
       false},
      {"backup records", Case::kNone,
       [](CLocalDatabase* db) {
         CDBBackupAssetRec rec;
         return DBBackupAddAssetBackupRecs(db, &rec, 1);
       },
       kClientBadTicket, false},
      {"generate records", Case::kNone,
       [](CLocalDatabase* db) {
         CDBBackupAssetRec* rows = Untouched<CDBBackupAssetRec>();
         std::int32_t count = 5;
         const int rc = ProtocolOf(*db).BackupGenerateBackupRecs(db, "/tmp/x", 0, 0, &rows, &count);
         EXPECT_EQ(rows, nullptr);
         EXPECT_EQ(count, 0);
         return rc;
       },
       kClientBadTicket, false},
      {"generate records, exclusive", Case::kExclusive,
       [](CLocalDatabase* db) {
         CDBBackupAssetRec* rows = nullptr;
         std::int32_t count = 0;
         return ProtocolOf(*db).BackupGenerateBackupRecs(db, "/tmp/x", 0, 0, &rows, &count);
       },
       kDbNotSupported, true},
      {"end of backup", Case::kNone, [](CLocalDatabase* db) { return DBBackupUninit(db, 1); },
       kClientBadTicket, false},
      {"conversion without settings", Case::kNone,
       [](CLocalDatabase* db) {
         std::string* lines = Untouched<std::string>();
         std::int32_t count = 3;
         const int rc =
             ProtocolOf(*db).ConvertDatabaseEx(db, 3, "/a", "/b", nullptr, &lines, &count);
         EXPECT_EQ(lines, nullptr);
         EXPECT_EQ(count, 0);
         return rc;
       },
       kClientMissingArgument, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::int32_t held = 0;
    int opened = kClientOk;
    if (k.held == Case::kExclusive)
      opened = manager.OpenExclusiveConnection(folder, held, kConnExclusive);
    else if (k.held == Case::kUpgrade)
      opened = manager.OpenExclusiveConnection(folder, held, kConnUpgrade);
    else if (k.held == Case::kOptimized)
      opened = manager.OpenOptimizedConnection(folder, 0, held);
    ASSERT_EQ(opened, kClientOk);
    CLocalDatabase db(folder);
    db.SetTicket(held);
    EXPECT_EQ(k.request(&db), k.code);
    EXPECT_EQ(db.GetTicket(), k.ticketKept ? held : 0);
    // Only the caller's own special connection is still open.
    if (k.held == Case::kExclusive || k.held == Case::kUpgrade) {
      EXPECT_FALSE(ExclusiveFree(folder));
      EXPECT_EQ(manager.CloseExclusiveConnection(folder, held), kClientOk);
    } else if (k.held == Case::kOptimized) {
      EXPECT_EQ(manager.CloseOptimizedConnection(folder, held), kClientOk);
    }
    EXPECT_TRUE(ExclusiveFree(folder));
  }

  // An always-own request while another handle holds the exclusive connection: refused at
  // once, and the other's connection stays its own.
  CLocalDatabase holder(folder);
  std::int32_t ticket = 0;
  ASSERT_EQ(DBOpenExclusiveConnection(&holder, &ticket), kClientOk);
  CLocalDatabase other(folder);
  EXPECT_EQ(DBRemoveBackupUnit(&other, 1), kClientBusy);
  EXPECT_EQ(other.GetTicket(), 0);
  holder.SetTicket(ticket);
  std::vector<CDBBackupRec> list;
  EXPECT_EQ(DBGetBackupList(&holder, &list), kClientOk);
  EXPECT_EQ(DBCloseExclusiveConnection(&holder), kClientOk);
}

TEST_F(MaintenanceRequests, ABackupRunKeepsItsConnectionOnlyWhenItStarted) {
  const std::string folder = NewCatalog("run");
  // Started: the ticket in the handle and the output, the connection open until the end.
  CLocalDatabase session(folder);
  std::int32_t ticket = 0;
  ASSERT_EQ(DBBackupInit(&session, &ticket), kClientOk);
  EXPECT_NE(ticket, 0);
  EXPECT_EQ(session.GetTicket(), ticket);
  EXPECT_FALSE(ExclusiveFree(folder));
  // A second start on the run's own handle leaves its output 0.
  std::int32_t again = 9;
  EXPECT_EQ(DBBackupInit(&session, &again), kDbBackupState);
  EXPECT_EQ(again, 0);
  EXPECT_EQ(DBBackupUninit(&session, 1), kClientOk);
  EXPECT_EQ(session.GetTicket(), 0);
  EXPECT_TRUE(ExclusiveFree(folder));

  // A start that fails after the connection opened closes it: another handle's request
  // gets through at once instead of waiting for the connection's idle time-out.
  CLocalDatabase failing(folder);
  ticket = 5;
  FrameFaults::NextServiceCode() = kDbReadOnly;
  EXPECT_EQ(DBBackupInit(&failing, &ticket), kDbReadOnly);
  EXPECT_EQ(ticket, 0);
  EXPECT_EQ(failing.GetTicket(), 0);
  auto read = std::async(std::launch::async, [&] {
    CLocalDatabase reader(folder);
    std::int64_t id = 0;
    return DBGetAssetID(&reader, 1, "none.jpg", &id);
  });
  ASSERT_EQ(read.wait_for(std::chrono::seconds(1)), std::future_status::ready);
  EXPECT_EQ(read.get(), kDbNotFound);
}

TEST_F(MaintenanceRequests, ABackgroundOptimisationReportsItsStepsAndCanBeCancelled) {
  const std::string folder = CatalogWithAssets(20000, "optimise");
  Recorder run;
  ASSERT_EQ(DBAsyncOptimizeDB(Handle(folder), &Recorder::Callback, &run, 0x7), kClientOk);
  ASSERT_TRUE(run.WaitEnd());
  const std::vector<Call> calls = run.Calls();
  ASSERT_GE(calls.size(), 5u);
  std::set<char> steps;
  std::map<char, int> percent;  // the last one seen in each step
  for (std::size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(calls[i].code, kClientOk);
    EXPECT_EQ(calls[i].done, i + 1 == calls.size() ? 1 : 0);
    EXPECT_FALSE(calls[i].hadPayload);
    // Each step reports its own percentage, which only grows.
    if (calls[i].text.size() > 1 && calls[i].text[1] == ',') {
      const char step = calls[i].text[0];
      steps.insert(step);
      EXPECT_LE(percent[step], calls[i].progress);
      percent[step] = calls[i].progress;
    }
  }
  EXPECT_EQ(steps, (std::set<char>{'1', '2', '3', '4'}));
  EXPECT_EQ(calls.back().progress, 100);

  // Cancelled at the first progress: no further call, and the catalog opens and reads.
  ASSERT_TRUE(WaitFor([&] { return ExclusiveFree(folder); }, 60000));
  Recorder cancelled;
  cancelled.cancelAt = 0;
  ASSERT_EQ(DBAsyncOptimizeDB(Handle(folder), &Recorder::Callback, &cancelled, 0x7), kClientOk);
  ASSERT_TRUE(cancelled.WaitEnd());
  ASSERT_TRUE(WaitFor([&] { return ExclusiveFree(folder); }, 60000));
  EXPECT_EQ(cancelled.Calls().size(), 1u);
  EXPECT_EQ(cancelled.Calls()[0].done, 0);
  EXPECT_EQ(AssetNames(folder).size(), 19998u);

  // Without a callback the request still runs to its end and frees what it read.
  CLocalDatabase direct(folder);
  Protocol(direct).AsyncOptimizeDB(&direct, nullptr, nullptr, 0x7);
  EXPECT_EQ(direct.GetTicket(), 0);
  EXPECT_TRUE(WaitFor([&] { return ExclusiveFree(folder); }, 60000));

  // A handle holding an optimized connection's ticket: one call, 1033.
  std::int32_t optimized = 0;
  ASSERT_EQ(CConnectionManager::Instance().OpenOptimizedConnection(folder, 0, optimized),
            kClientOk);
  Recorder refused;
  ASSERT_EQ(DBAsyncOptimizeDB(Handle(folder, optimized), &Recorder::Callback, &refused, 0x7),
            kClientOk);
  ASSERT_TRUE(refused.WaitEnd());
  ASSERT_EQ(refused.Calls().size(), 1u);
  EXPECT_EQ(refused.Calls()[0].code, kDbNeedsExclusive);
  EXPECT_EQ(refused.Calls()[0].done, 1);
  EXPECT_EQ(CConnectionManager::Instance().CloseOptimizedConnection(folder, optimized), kClientOk);
}

TEST_F(MaintenanceRequests, TheOrphanCheckHandsItsRowsOverInBatches) {
  const std::string folder = CatalogWithAssets(120, "orphans");
  std::set<std::int64_t> seen;
  Recorder check;
  check.take = [&](void* rows, int count) {
    auto* array = static_cast<CDBOrphanAssetCheckRec*>(rows);
    for (int i = 0; i < count; ++i) seen.insert(array[i].assetId);
    delete[] array;
  };
  ASSERT_EQ(DBAsyncGetOrphanAssetCheckRecMap(Handle(folder), &Recorder::Callback, &check),
            kClientOk);
  ASSERT_TRUE(check.WaitEnd());
  std::vector<int> counts;
  for (const Call& c : check.Calls()) {
    EXPECT_EQ(c.code, kClientOk);
    counts.push_back(c.count);
  }
  EXPECT_EQ(counts, (std::vector<int>{50, 50, 20}));
  EXPECT_EQ(check.Calls().back().done, 1);
  EXPECT_EQ(seen.size(), 120u);

  // The check reads on an optimized connection too; without a callback it frees its rows.
  // The request lets its exclusive connection go only after the last call.
  ASSERT_TRUE(WaitFor([&] { return ExclusiveFree(folder); }, 10000));
  std::int32_t optimized = 0;
  ASSERT_EQ(CConnectionManager::Instance().OpenOptimizedConnection(folder, 0, optimized),
            kClientOk);
  CLocalDatabase db(folder);
  db.SetTicket(optimized);
  Protocol(db).AsyncGetOrphanAssetCheckRecMap(&db, nullptr, nullptr);
  Recorder onOptimized;
  onOptimized.take = DeleteRows<CDBOrphanAssetCheckRec>;
  ASSERT_EQ(DBAsyncGetOrphanAssetCheckRecMap(Handle(folder, optimized), &Recorder::Callback,
                                             &onOptimized),
            kClientOk);
  ASSERT_TRUE(onOptimized.WaitEnd());
  EXPECT_EQ(onOptimized.Calls().back().code, kClientOk);
  EXPECT_EQ(onOptimized.Calls().size(), 3u);
  EXPECT_EQ(CConnectionManager::Instance().CloseOptimizedConnection(folder, optimized), kClientOk);
}

TEST_F(MaintenanceRequests, AnExportedCatalogImportsIntoAnother) {
  const std::string source = CatalogWithAssets(40, "export");
  const std::string file = picora::test::MakeTempDir("xchg").string() + "/catalog.xml";
  Recorder exported;
  ASSERT_EQ(DBAsyncExportCatalog(Handle(source), &Recorder::Callback, &exported,
                                 kTransferExchangeFile, 0, 7, file.c_str(), nullptr, 0, "", ""),
            kClientOk);
  ASSERT_TRUE(exported.WaitEnd());
  EXPECT_EQ(exported.Calls().back().code, kClientOk);
  EXPECT_EQ(exported.Calls().back().done, 1);

  const std::string target = NewCatalog("import");
  {
    MaintenanceCatalog c(target);
    c.Root("/");
  }
  Recorder imported;
  ASSERT_EQ(DBAsyncImportCatalog(Handle(target), &Recorder::Callback, &imported,
                                 kTransferExchangeFile, file.c_str(), 0, 0, "", ""),
            kClientOk);
  ASSERT_TRUE(imported.WaitEnd());
  EXPECT_EQ(imported.Calls().back().code, kClientOk);
  ASSERT_TRUE(WaitFor([&] { return ExclusiveFree(target); }, 10000));
  EXPECT_EQ(AssetNames(target), AssetNames(source));

  // An export of chosen assets that cannot start (another handle holds the catalog): one
  // call with the manager's code; its copy of the IDs goes with the request.
  CLocalDatabase holder(source);
  std::int32_t ticket = 0;
  ASSERT_EQ(DBOpenExclusiveConnection(&holder, &ticket), kClientOk);
  const std::int64_t ids[] = {1, 2, 3};
  Recorder refused;
  ASSERT_EQ(DBAsyncExportCatalog(Handle(source), &Recorder::Callback, &refused, kTransferTableCopy,
                                 1, 0, file.c_str(), ids, 3, "", ""),
            kClientOk);
  ASSERT_TRUE(refused.WaitEnd());
  ASSERT_EQ(refused.Calls().size(), 1u);
  EXPECT_EQ(refused.Calls()[0].code, kClientBusy);
  holder.SetTicket(ticket);
  EXPECT_EQ(DBCloseExclusiveConnection(&holder), kClientOk);
}

TEST_F(MaintenanceRequests, ABackedUpCatalogIsRestoredToItsBackedUpState) {
  const std::string parent = picora::test::MakeTempDir("backup").string();
  const std::string folder = parent + "/catalog/";
  {
    CDBConnectionCore core(nullptr);
    ASSERT_EQ(core.CreateCatalog(folder, false, false), kDbOk);
  }
  {
    MaintenanceCatalog c(folder);
    const std::int64_t pics = c.Folder(c.Root("/"), "\\pictures\\");
    for (int i = 0; i < 5; ++i) c.NewAsset(pics, "early" + std::to_string(i) + ".jpg");
  }
  CLocalDatabase db(folder);
  CDBBackupRec unit;
  unit.setName = "Weekly";
  unit.setType = kBackupAllThumbnails | kBackupCatalogOnly;
  unit.location = "/backups/catalog/unit.bak";
  ASSERT_EQ(DBAddBackupUnit(&db, 0, &unit), kClientOk);
  EXPECT_EQ(db.GetTicket(), 0);
  const std::set<std::string> before = AssetNames(folder);

  const std::string copy = parent + "/copy";
  fs::create_directories(copy);
  Recorder backup;
  ASSERT_EQ(DBAsyncBackupCatalog(Handle(folder), &Recorder::Callback, &backup, unit.unitId,
                                 copy.c_str(), 0),
            kClientOk);
  ASSERT_TRUE(backup.WaitEnd());
  EXPECT_EQ(backup.Calls().back().code, kClientOk);
  EXPECT_EQ(backup.Calls().back().progress, 100);
  ASSERT_TRUE(WaitFor([&] { return ExclusiveFree(folder); }, 10000));

  {
    MaintenanceCatalog c(folder);
    const std::int64_t pics = c.Folder(c.Root("/late"), "\\more\\");
    c.NewAsset(pics, "late.jpg");
  }
  ASSERT_NE(AssetNames(folder), before);
  const std::string restored = parent + "/restored";
  fs::copy(copy, restored);
  EXPECT_EQ(DBRestoreCatalog(&db, restored.c_str()), kClientOk);
  EXPECT_EQ(db.GetTicket(), 0);
  EXPECT_EQ(AssetNames(folder), before);
}

TEST_F(MaintenanceRequests, RequestsWithoutAnOperationEndWithOneCall) {
  CDBConvertParamsRec params;
  struct Case {
    const char* name;
    int code;
    AsyncMaintenanceArgs args;
    int answer;
  };
  std::vector<Case> cases = {
      {"restore records", kAsyncRestoreGenerateRestoreRecs, {}, kDbNotSupported},
      {"short restore", kAsyncRestoreCatalog, {}, kDbNotSupported},
      {"backup records", kAsyncBackupGenerateBackupRecs, {}, kDbNotSupported},
      {"photo disc", kAsyncConvertPhotoDisc, {}, kDbNotSupported},
      {"photo disc, no settings", kAsyncConvertPhotoDisc, {}, kClientMissingArgument},
      {"conversion, no settings", kAsyncConvertDatabase, {}, kClientMissingArgument},
      {"import, no source ticket", kAsyncImportCatalogFromConnection, {}, kClientBadTicket},
  };
  std::vector<std::unique_ptr<Recorder>> runs;
  std::vector<std::string> folders;  // one catalog each: every request opens it exclusively
  for (Case& k : cases) {
    folders.push_back(NewCatalog("unoffered"));
    if (k.code == kAsyncConvertPhotoDisc && k.answer == kDbNotSupported) k.args.params = &params;
    k.args.text1 = folders.back().c_str();
    runs.push_back(std::make_unique<Recorder>());
    runs.back()->take = [](void* payload, int) { delete static_cast<QueryResultData*>(payload); };
    k.args.callback = &Recorder::Callback;
    k.args.context = runs.back().get();
  }
  // Posted together: the service's two workers run them side by side.
  CAsyncDatabaseRequestManager& service = CDBCommunicationLayer::Instance().RequestService();
  for (std::size_t i = 0; i < cases.size(); ++i)
    ASSERT_EQ(service.PostMaintenance(cases[i].code, Handle(folders[i]), cases[i].args), kClientOk)
        << cases[i].name;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    ASSERT_TRUE(runs[i]->WaitEnd(30000));
    const std::vector<Call> calls = runs[i]->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].code, cases[i].answer);
    EXPECT_EQ(calls[0].done, 1);
    EXPECT_EQ(calls[0].progress, 100);
    EXPECT_FALSE(calls[0].hadPayload);
    EXPECT_TRUE(WaitFor([&] { return ExclusiveFree(folders[i]); }, 10000));
  }
}

TEST_F(MaintenanceRequests, AnotherProcessHoldingABackupRunRefusesAnOwnConnectionAtOnce) {
  const std::string folder = NewCatalog("processes");
  int ready[2], release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t child = fork();
  if (child == 0) {
    // The other process: the catalog's exclusive connection with a backup run started,
    // held until the test lets go.
    close(ready[0]);
    close(release[1]);
    CDBConnection conn;
    int rc = conn.Connect(folder, kConnExclusive);
    if (rc == kDbOk) rc = conn.GetMaintenanceInterface()->BackupInit();
    const char state = rc == kDbOk ? 'r' : 'f';
    if (write(ready[1], &state, 1) != 1) _exit(2);
    char done = 0;
    while (read(release[0], &done, 1) > 0) {
    }
    if (rc == kDbOk) conn.GetMaintenanceInterface()->BackupUninit();
    _exit(rc == kDbOk ? 0 : 1);
  }
  close(ready[1]);
  close(release[0]);
  char state = 0;
  ASSERT_EQ(read(ready[0], &state, 1), 1);
  ASSERT_EQ(state, 'r');
  auto attempt = std::async(std::launch::async, [&] {
    CLocalDatabase db(folder);
    CDBBackupRec rec;
    rec.setName = "Weekly";
    rec.location = "/backups/weekly/unit.bak";
    const int rc = DBAddBackupUnit(&db, 0, &rec);
    EXPECT_EQ(db.GetTicket(), 0);
    return rc;
  });
  const bool answered = attempt.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
  close(release[1]);
  close(ready[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_TRUE(answered);
  const int rc = attempt.get();
  EXPECT_TRUE(rc == kDbCannotOpen || rc == kClientBusy) << rc;
  // Once the other process let go, the request gets its connection.
  CLocalDatabase db(folder);
  CDBBackupRec rec;
  rec.setName = "Weekly";
  rec.location = "/backups/weekly/unit.bak";
  EXPECT_EQ(DBAddBackupUnit(&db, 0, &rec), kClientOk);
}
