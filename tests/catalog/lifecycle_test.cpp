// Connecting, creating and deleting catalogs; optimisation brackets and their notification.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "catalog/storage/error_log.h"
#include "catalog/storage/table_base.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/config_table.h"
#include "catalog/storage/tables/field_set_side_table.h"
#include "catalog/storage/tables/field_set_table_table.h"
#include "catalog/storage/tables/thumb_table.h"
#include "catalog_fixture.h"
#include "foundation/registry/reg_key.h"
#include "xbase/context.h"

using namespace catalog;
using namespace catalog::test;
namespace fs = std::filesystem;

namespace {

// Appends a configuration row of the version given (the last row is the current one).
void SetVersion(const std::string& folder, int major, int minor) {
  // This core lives only as long as the helper, so its connection is gone before the test connects
  // again, which the exclusive connects depend on. It connects as kConnNormal, so the folder must
  // still hold a version that type accepts: once a row such as 1.1 is last, a second call would
  // stop at the next line. A failed ASSERT here leaves only the helper, not the test that called
  // it.
  CDBConnectionCore core(nullptr);
  ASSERT_EQ(core.Connect(folder, kConnNormal, false), kDbOk);
  CDBConfigRec rec;
  rec.majorVersion = major;
  rec.minorVersion = minor;
  ASSERT_EQ(core.GetCatalog()->GetConfigTable()->AddRecord(rec), kDbOk);
}

}  // namespace

TEST(CatalogLifecycle, ConnectAnswersForWhatTheFolderHolds) {
  const std::string missing = picora::test::MakeTempDir("gone").string() + "/a/b";
  const std::string file = picora::test::MakeTempDir("file").string() + "/plain";
  picora::test::WriteFile(file, "x");
  const std::string empty = picora::test::MakeTempDir("empty").string();
  const std::string newer = NewCatalog("newer");
  // Three rows probe the comparison with 1.0: 1.1 is newer by the minor number alone, 0.9 is older
  // because the major number decides before the 9 is looked at, and 2.0 is newer by the major
  // number.
  SetVersion(newer, 1, 1);
  const std::string older = NewCatalog("older");
  SetVersion(older, 0, 9);
  const std::string later = NewCatalog("later");
  SetVersion(later, 2, 0);
  const std::string patched = NewCatalog("patch");
  {
    // SetVersion takes no patch number, so this row is written by hand. Version 1.0.7 must open
    // for every type tried below, which shows that the patch number plays no part in the check.
    CDBConnectionCore core(nullptr);
    ASSERT_EQ(core.Connect(patched, kConnNormal, false), kDbOk);
    CDBConfigRec rec;
    rec.majorVersion = 1;
    rec.patchVersion = 7;
    ASSERT_EQ(core.GetCatalog()->GetConfigTable()->AddRecord(rec), kDbOk);
  }

  // Version 1.1 appears twice: kConnNormal refuses it and kConnUpgrade takes it. A read-only
  // connection is no more lenient than a normal one, as the 2.0 row shows.
  const struct {
    std::string folder;
    int type;
    int expected;
  } cases[] = {
      {missing, kConnNormal, kDbNoCatalog},  {file, kConnNormal, kDbNotFolder},
      {empty, kConnNormal, kDbNoCatalog},    {newer, kConnNormal, kDbNewerVersion},
      {older, kConnNormal, kDbOlderVersion}, {later, kConnReadOnly, kDbNewerVersion},
      {patched, kConnNormal, kDbOk},         {patched, kConnReadOnly, kDbOk},
      {patched, kConnExclusive, kDbOk},      {newer, kConnUpgrade, kDbOk},
  };
  for (const auto& c : cases) {
    // A new core for each case drops the last connection at the end of the pass. Without that, the
    // exclusive connect to the patched folder would meet the shared ones made just before it.
    CDBConnectionCore core(nullptr);
    EXPECT_EQ(core.Connect(c.folder, c.type, true), c.expected) << c.folder << " type " << c.type;
    EXPECT_EQ(core.IsConnected(), c.expected == kDbOk) << c.folder;
    if (c.expected == kDbOk) {
      EXPECT_NE(core.GetAssetInterface(), nullptr);
      EXPECT_EQ(std::string(core.GetDBPath()).back(), '/');
    } else {
      // A refused connect leaves no half-open state behind: both getters answer null, so callers
      // must test the result before they use them.
      EXPECT_EQ(core.GetCatalog(), nullptr);
      EXPECT_EQ(core.GetMaintenanceInterface(), nullptr);
    }
  }
  EXPECT_FALSE(fs::exists(missing)) << "connect never creates the folder";
}

TEST(CatalogLifecycle, UpgradeConnectionOpensNoTable) {
  const std::string folder = NewCatalog();
  // A normal connect would refuse 3.0 as newer. The upgrade type has to get past that, since the
  // catalogs it is meant for are the ones whose version does not match.
  SetVersion(folder, 3, 0);
  CDBConnectionCore core(nullptr);
  ASSERT_EQ(core.Connect(folder, kConnUpgrade, false), kDbOk);
  // The table objects exist after an upgrade connect but are closed, so code that upgrades has to
  // open a table itself before it reads from it.
  EXPECT_FALSE(core.GetCatalog()->GetConfigTable()->IsOpen());
  EXPECT_FALSE(core.GetCatalog()->GetFieldSetTableTable()->IsOpen());
}

TEST(CatalogLifecycle, CreateWritesTablesAndVersionFile) {
  // Neither "deep" nor "er" exists yet. Creating makes the missing levels, whereas connecting
  // leaves them alone.
  const std::string folder = picora::test::MakeTempDir("new").string() + "/deep/er";
  CDBConnectionCore core(nullptr);
  ASSERT_EQ(core.CreateCatalog(folder, true, false), kDbOk);
  EXPECT_TRUE(core.IsConnected());
  // The creator stays connected, and exclusively. Others can't open the catalog until this core
  // disconnects or is destroyed.
  EXPECT_EQ(core.GetType(), kConnExclusive);
  const std::string bytes = picora::test::ReadFile(folder + "/ver.bin");
  // The length 12 has to be given: built from the literal alone, the string would end at the first
  // zero and hold one byte instead of twelve.
  EXPECT_EQ(bytes, std::string("\x01\0\0\0\0\0\0\0\0\0\0\0", 12));
  CDBConfigRec rec;
  ASSERT_EQ(core.GetCatalog()->GetConfigTable()->GetRecord(rec), kDbOk);
  EXPECT_EQ(rec.majorVersion, 1);
  EXPECT_EQ(rec.minorVersion, 0);
  EXPECT_EQ(rec.backupDays, 120);
  std::string version;
  EXPECT_EQ(core.GetCatalog()->GetConfigTable()->GetVersionString(version), kDbOk);
  EXPECT_EQ(version, "1.0.0");
  const auto files = FilesIn(folder);
  for (const char* f : {"Config.dbf", "Config.cdx", "FieldSetTable.dbf", "FieldSetTable.cdx"})
    EXPECT_TRUE(files.count(f)) << f;
  // The leading dot matters: "ver.bin" itself doesn't match, while a longer name with ".ver.bin"
  // in it, such as a leftover working copy, does.
  for (const auto& f : files) EXPECT_EQ(f.find(".ver.bin"), std::string::npos) << f;
  // The answer 0 covers two situations, a catalog that can't be opened now and a folder without
  // one, as the check on "nocat" below shows. The Disconnect has to come before the second call,
  // or it would answer 0 again.
  EXPECT_EQ(CDBCatalog::GetPhotoDiscVersion(folder), 0) << "held exclusively";
  core.Disconnect(true);
  EXPECT_EQ(CDBCatalog::GetPhotoDiscVersion(folder), 4);
  EXPECT_EQ(CDBCatalog::GetPhotoDiscVersion(picora::test::MakeTempDir("nocat").string()), 0);
  EXPECT_FALSE(CDBCatalog::IsDiscCatalog(folder));
}

TEST(CatalogLifecycle, CreateOverACatalogNeedsReplace) {
  const std::string folder = NewCatalog();
  SetVersion(folder, 1, 0);
  CDBConnectionCore core(nullptr);
  // With the last argument false an existing catalog is refused and the core stays unconnected, so
  // the same core can try again with true.
  EXPECT_EQ(core.CreateCatalog(folder, true, false), kDbCatalogExists);
  EXPECT_FALSE(core.IsConnected());
  ASSERT_EQ(core.CreateCatalog(folder, true, true), kDbOk);
  auto* fst = core.GetCatalog()->GetFieldSetTableTable();
  CDBFieldSetTableRec rec;
  rec.name = "Fresh";
  // AddRecord writes the new id back into the record. Nine rows are there from the start with ids
  // 1 to 9, so the first one added gets 10; rows carried over from before would push it higher.
  EXPECT_EQ(fst->AddRecord(rec), kDbOk);
  // After the nine side tables every new catalog lists.
  EXPECT_EQ(rec.id, 10) << "the replaced catalog starts afresh";
}

TEST(CatalogLifecycle, DeleteCatalogNeedsAnExclusiveConnection) {
  const std::string folder = NewCatalog();
  // A file the catalog doesn't own, put there to show that a delete removes the catalog's own
  // files and not the whole folder.
  picora::test::WriteFile(folder + "mine.txt", "not the catalog's");
  const auto before = FilesIn(folder);
  {
    // The inner block ends this shared connection before the exclusive one is asked for further
    // down.
    CDBConnectionCore core(nullptr);
    ASSERT_EQ(core.Connect(folder, kConnNormal, true), kDbOk);
    // The refusal comes before anything is touched: the connection stays up, and the file list
    // taken earlier still matches afterwards.
    EXPECT_EQ(core.DeleteCatalog(nullptr), kDbNeedsExclusive);
    EXPECT_TRUE(core.IsConnected());
  }
  EXPECT_EQ(FilesIn(folder), before);

  CDBConnectionCore core(nullptr);
  ASSERT_EQ(core.Connect(folder, kConnExclusive, true), kDbOk);
  EXPECT_EQ(core.DeleteCatalog(nullptr), kDbOk);
  // A successful delete also disconnects the core, so pointers obtained from it before must not be
  // used again.
  EXPECT_FALSE(core.IsConnected());
  EXPECT_EQ(FilesIn(folder), std::set<std::string>{"mine.txt"});
  // A delete that finds the catalog gone already has nothing left to do.
  ASSERT_EQ(core.CreateCatalog(folder, true, false), kDbOk);
  // CreateCatalog left the core connected exclusively, which is what lets this delete through
  // without a Connect in between. The mine.txt that stayed behind did not count as a catalog, so
  // the create needed no replace.
  EXPECT_EQ(core.DeleteCatalog(nullptr), kDbOk);
}

TEST(CatalogLifecycle, OptimisationBracket) {
  const std::string folder = NewCatalog();
  // Taking the notifications also empties the queue. This first call discards what is there so
  // far, so that the counts below start from zero.
  TakeNotifications(folder);
  CDBConnectionCore core(nullptr);
  ASSERT_EQ(core.Connect(folder, kConnNormal, true), kDbOk);
  CDBCatalog* cat = core.GetCatalog();

  // A mask with an unknown bit is refused and opens no bracket, as the next call succeeds.
  EXPECT_EQ(core.StartOptimization(0x100), kDbInvalidArg);
  ASSERT_EQ(core.StartOptimization(kOptimizeAssets | kOptimizeFolders), kDbOk);
  EXPECT_TRUE(core.IsOptimizing());
  // Brackets don't nest, even for a kind the open one already covers.
  EXPECT_EQ(core.StartOptimization(kOptimizeAssets), kDbOptimizing);
  // The answer is true although nothing is delivered yet, so callers can't tell from it whether
  // the change was held.
  EXPECT_TRUE(cat->FireChangeNotification(16));
  EXPECT_TRUE(cat->FireChangeNotification(32));
  EXPECT_EQ(TakeNotifications(folder).count, 0) << "held until the bracket ends";
  ASSERT_EQ(core.EndOptimization(), kDbOk);
  EXPECT_FALSE(core.IsOptimizing());
  const Delivered d = TakeNotifications(folder);
  EXPECT_EQ(d.count, 1);
  // Held changes are merged by OR: 16 | 32 = 48, delivered as one notification instead of two.
  EXPECT_EQ(d.mask, 48u);

  // No change, no notification.
  ASSERT_EQ(core.StartOptimization(kOptimizeCategories), kDbOk);
  ASSERT_EQ(core.EndOptimization(), kDbOk);
  EXPECT_EQ(TakeNotifications(folder).count, 0);
  EXPECT_EQ(core.EndOptimization(), kDbOk) << "ending twice is harmless";

  // Suppressed: nothing queued, in or out of a bracket.
  core.notificationsSuppressed = 1;
  // A suppressed change is dropped, not postponed: after the flag is cleared, the count is still
  // 0. The call answers true all the same.
  EXPECT_TRUE(cat->FireChangeNotification(4));
  core.notificationsSuppressed = 0;
  EXPECT_EQ(TakeNotifications(folder).count, 0);
  // An empty mask is accepted but queues nothing.
  EXPECT_TRUE(cat->FireChangeNotification(0));
  EXPECT_EQ(TakeNotifications(folder).count, 0);
  EXPECT_TRUE(cat->FireChangeNotification(8));
  // Outside a bracket the change goes out at once. The mask is 8 and not 12, so the suppressed 4
  // has left no trace.
  EXPECT_EQ(TakeNotifications(folder).mask, 8u);
}

TEST(CatalogLifecycle, OptimisationIsANoOpForReadOnlyAndExclusive) {
  const std::string folder = NewCatalog();
  for (int type : {kConnReadOnly, kConnExclusive}) {
    CDBConnectionCore core(nullptr);
    ASSERT_EQ(core.Connect(folder, type, true), kDbOk);
    // Callers can bracket their work without asking for the connection type first: the call
    // succeeds but opens nothing.
    EXPECT_EQ(core.StartOptimization(kOptimizeAssets), kDbOk);
    EXPECT_FALSE(core.IsOptimizing());
    // Had the first call opened a bracket, this one would answer kDbOptimizing, as it does on a
    // normal connection.
    EXPECT_EQ(core.StartOptimization(kOptimizeAssets), kDbOk) << "never 1044";
    EXPECT_EQ(core.GetCatalog()->PendingNotification(), nullptr);
  }
}

TEST(CatalogLifecycle, ConnectedCountFollowsTheCores) {
  // The count belongs to the process, so the test compares with the value at its start instead of
  // with fixed numbers.
  const int before = CDBConnectionCore::ConnectedCount();
  const std::string folder = NewCatalog();
  {
    CDBConnectionCore a(nullptr), b(nullptr);
    ASSERT_EQ(a.Connect(folder, kConnNormal, false), kDbOk);
    EXPECT_EQ(b.Connect(folder + "missing", kConnNormal, false), kDbNoCatalog);
    EXPECT_EQ(CDBConnectionCore::ConnectedCount(), before + 1) << "a failed connect is not counted";
    // The core whose connect failed is used again: the failure leaves it fit for another try, and
    // only the success is counted.
    ASSERT_EQ(b.Connect(folder, kConnNormal, false), kDbOk);
    EXPECT_EQ(CDBConnectionCore::ConnectedCount(), before + 2);
  }
  // Neither core was disconnected by hand; their destructors at the end of the block brought the
  // count down.
  EXPECT_EQ(CDBConnectionCore::ConnectedCount(), before);
}

TEST(CatalogLifecycle, CoresOfOneCatalogConnectSideBySide) {
  // Several requests of the program open the same catalog at the same moment: none of
  // them may be refused by another one's opening.
  const std::string folder = NewCatalog();
  const int before = CDBConnectionCore::ConnectedCount();
  constexpr int kCores = 8;
  std::vector<std::unique_ptr<CDBConnectionCore>> cores;
  // The cores are built before any thread starts, so that the threads compete in Connect alone.
  for (int i = 0; i < kCores; ++i) cores.push_back(std::make_unique<CDBConnectionCore>(nullptr));
  // Each thread writes only its own element, so the vector needs no lock. The -1 makes an element
  // that was never written fail the check.
  std::vector<int> results(kCores, -1);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < kCores; ++i)
    threads.emplace_back([&, i] {
      // Each thread reports itself and spins until all eight have, so the connects start as close
      // together as possible.
      ++ready;
      while (ready.load() < kCores) std::this_thread::yield();
      results[std::size_t(i)] = cores[std::size_t(i)]->Connect(folder, kConnNormal, true);
    });
  // The joins must come before the results are read: they make the threads' plain writes visible
  // here.
  for (auto& t : threads) t.join();
  for (int i = 0; i < kCores; ++i) EXPECT_EQ(results[std::size_t(i)], kDbOk) << "core " << i;
  EXPECT_EQ(CDBConnectionCore::ConnectedCount(), before + kCores);
  cores.clear();
  EXPECT_EQ(CDBConnectionCore::ConnectedCount(), before);
}

TEST(CatalogLifecycle, ConnectionTypesSetTheEngine) {
  const std::string folder = NewCatalog();
  const struct {
    int type;
    xbase::Sharing sharing;
    bool readOnly;
    int attempts;
    bool enforce;
    xbase::Buffering read, write;
    // The limits are 960 KiB for normal, 4 MiB for read-only and 15 MiB for the two exclusive
    // types. They hold only while the registry gives no cache size, so the override is tested
    // last.
    std::size_t memory;
  } cases[] = {
      {kConnNormal, xbase::Sharing::kShared, false, 3, true, xbase::Buffering::kOff,
       xbase::Buffering::kOff, 983040},
      {kConnReadOnly, xbase::Sharing::kShared, true, 3, true, xbase::Buffering::kOn,
       xbase::Buffering::kOff, 4194304},
      {kConnExclusive, xbase::Sharing::kExclusive, false, 1, false,
       xbase::Buffering::kExclusiveOnly, xbase::Buffering::kExclusiveOnly, 15728640},
      {kConnUpgrade, xbase::Sharing::kExclusive, false, 1, false, xbase::Buffering::kExclusiveOnly,
       xbase::Buffering::kExclusiveOnly, 15728640},
  };
  for (const auto& c : cases) {
    CDBConnectionCore core(nullptr);
    ASSERT_EQ(core.Connect(folder, c.type, false), kDbOk);
    const xbase::Settings& s = core.GetCodeBase()->settings;
    EXPECT_EQ(s.sharing, c.sharing) << c.type;
    EXPECT_EQ(s.readOnly, c.readOnly) << c.type;
    EXPECT_EQ(s.lockAttempts, c.attempts) << c.type;
    EXPECT_EQ(s.lockEnforce, c.enforce) << c.type;
    EXPECT_EQ(s.readBuffering, c.read) << c.type;
    EXPECT_EQ(s.writeBuffering, c.write) << c.type;
    EXPECT_EQ(s.memoryLimit, c.memory) << c.type;
    EXPECT_TRUE(s.autoOpenIndex);
    // 9 is no connection type. The call still answers kDbOk, so its result doesn't tell whether
    // the settings were applied.
    EXPECT_EQ(core.SetCode4Parms(9), kDbOk) << "another type changes nothing";
    EXPECT_EQ(s.memoryLimit, c.memory);
  }
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, kServerKey);
  // The value is set before the connect and replaces the built-in 983040 of a normal connection.
  key.SetDWORD(kCacheSizeValue, 123456);
  CDBConnectionCore core(nullptr);
  ASSERT_EQ(core.Connect(folder, kConnNormal, false), kDbOk);
  EXPECT_EQ(core.GetCodeBase()->settings.memoryLimit, 123456u);
  // The registry value outlives this test, so it is put back to 0 for the connections made later.
  key.SetDWORD(kCacheSizeValue, 0);
}

TEST(CatalogLifecycle, TablesOutliveTheirConnectionSafely) {
  const std::string folder = NewCatalog();
  CDBConnectionCore core(nullptr);
  ASSERT_EQ(core.Connect(folder, kConnNormal, false), kDbOk);
  // This table is separate from the config table the catalog keeps itself, and nothing closes it
  // for the test when the core disconnects.
  auto table = std::make_unique<CDBConfigTable>(&core);
  ASSERT_EQ(table->Open(false), kDbOk);
  core.Disconnect(true);
  ASSERT_EQ(core.Connect(folder, kConnNormal, false), kDbOk);
  // Close must succeed without touching the handle of the context that Disconnect ended. The Open
  // after it then has to work in the new context.
  EXPECT_EQ(table->Close(), kDbOk) << "the handle went with the old context";
  EXPECT_EQ(table->Open(false), kDbOk);
  // Destroying the table must take its handle out of the new context; otherwise the list checked
  // at the end would be one longer than the count.
  table.reset();
  std::size_t own = 0;
  for (int slot = 0; slot < int(TableSlot::kCount); ++slot) {
    // A slot can be empty, so the pointer is tested first; the bool then adds 0 or 1.
    const CDBTableBase* t = core.GetCatalog()->GetTable(TableSlot(slot));
    own += t && t->IsOpen();
  }
  // The Asset table holds its side tables open too.
  if (auto* assets = static_cast<CDBAssetTable*>(core.GetCatalog()->GetTable(TableSlot::kAsset)))
    for (const auto& [id, side] : assets->SideTables()) own += side->IsOpen();
  // So does the catalog its thumbnail tables.
  for (const CDBThumbDefnRec& def : core.GetCatalog()->ThumbDefinitions()) {
    const CDBTableBase* thumbs = core.GetCatalog()->GetThumbTable(def.id);
    own += thumbs && thumbs->IsOpen();
  }
  EXPECT_EQ(core.GetCodeBase()->Tables().size(), own) << "only the catalog's own tables stay";
}

TEST(CatalogLifecycle, FirstConnectClearsTheRebuildRequest) {
  const std::string folder = NewCatalog();
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, kServerKey);
  const struct {
    int type;
    // A read-only connection leaves the request at 1 for a later one that can write, while a
    // normal connection carries it out and sets it to 0. The core ends with each pass, so each
    // connect here is a first one.
    DWORD after;
  } cases[] = {{kConnReadOnly, 1}, {kConnNormal, 0}};
  for (const auto& c : cases) {
    key.SetDWORD(kRebuildIndexesValue, 1);
    CDBConnectionCore core(nullptr);
    ASSERT_EQ(core.Connect(folder, c.type, false), kDbOk);
    // The default 9 is neither expected value, so a value missing from the registry would fail the
    // check instead of passing as 0.
    EXPECT_EQ(key.GetDWORD(kRebuildIndexesValue, 9), c.after) << c.type;
  }
  // Only the first connection of the process rebuilds.
  CDBConnectionCore first(nullptr);
  ASSERT_EQ(first.Connect(folder, kConnNormal, false), kDbOk);
  // The request is made only after the first core has connected, so that one can't use it up and
  // the second is the one under test.
  key.SetDWORD(kRebuildIndexesValue, 1);
  CDBConnectionCore second(nullptr);
  ASSERT_EQ(second.Connect(folder, kConnNormal, false), kDbOk);
  EXPECT_EQ(key.GetDWORD(kRebuildIndexesValue, 9), 1u);
  // The request is withdrawn so that a later test's first connection doesn't act on it.
  key.SetDWORD(kRebuildIndexesValue, 0);
}
