// Repairs of table files, the warm-up read, and pack, memo pack and reindex of one table and
// of the whole catalog with their progress, a cancelling client, a failing pack and a table
// held by another process.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "catalog/storage/query_result_queue.h"
#include "catalog/storage/table_base.h"
#include "catalog/storage/tables/thumb_table.h"
#include "catalog_fixture.h"
#include "resources/strings.h"
#include "xbase/context.h"
#include "xbase/field.h"
#include "xbase/table.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// A smaller table than in the table base tests, with one text and one memo column, which is enough
// for packing rows, packing memos and rebuilding the index.
class ProbeTable : public CDBTableBase {
 public:
  using CDBTableBase::CDBTableBase;
  int Create() override {
    const xbase::FieldList fields = {{"NAME", xbase::kTypeText, 20},
                                     {"NOTES", xbase::kTypeMemo, 4}};
    const xbase::TagList tags = {{"NAME_TAG", "NAME", "", false, false}};
    return CreateTable("PROBE_ID", &fields, &tags, "Probe", 0);
  }
  int Open(bool rebuild) override { return OpenTable("Probe", rebuild); }
  // FixDBFIndex depends on this list to restore NAME_TAG, so it must match the tag in Create.
  int GetIdColumn(xbase::TagList& tags, std::string& id, const std::string&) override {
    tags.push_back({"NAME_TAG", "NAME", "", false, false});
    id = "PROBE_ID";
    return kDbOk;
  }
  std::int64_t Add(const std::string& name) {
    xbase::Table* t = GetDataHandle();
    if (MapResult(t->AppendStart()) != kDbOk) return -1;
    t->Blank();
    if (SetString("NAME", name) != kDbOk) return -1;
    // Each row gets a memo of 600 characters, so that packing memos has contents to move.
    if (SetMemo("NOTES", std::string(600, 'n')) != kDbOk) return -1;
    if (UnlockAll(MapResult(t->Append())) != kDbOk) return -1;
    return GetInt64("PROBE_ID");
  }
};

struct Connected {
  std::string folder = NewCatalog("repair");
  CDBConnectionCore core{nullptr};
  explicit Connected(int type = kConnNormal) {
    EXPECT_EQ(core.Connect(folder, type, false), kDbOk);
  }
};

// A probe table of `rows` rows in a fresh catalog, closed again.
std::string MakeProbe(Connected& c, int rows) {
  ProbeTable probe(&c.core);
  EXPECT_EQ(probe.Create(), kDbOk);
  EXPECT_EQ(probe.Open(false), kDbOk);
  for (int i = 1; i <= rows; ++i) EXPECT_EQ(probe.Add("row" + std::to_string(i)), i);
  // The caller reads and damages the file next, so it must not stay open here, although the
  // connection does.
  probe.Close();
  return c.folder + "Probe.dbf";
}

// Low byte first. The cast to an unsigned byte comes before widening, because a negative char such
// as 0x90 would otherwise fill all higher bits with ones.
std::uint32_t Load32(const std::string& b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 16 |
         std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}
std::uint32_t Load16(const std::string& b, std::size_t at) {
  return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8;
}
void Poke16(std::string& b, std::size_t at, std::uint32_t v) {
  b[at] = char(v & 0xFF);
  b[at + 1] = char(v >> 8 & 0xFF);
}

// Takes every message of a queue on a thread of its own until the final one.
class Collector {
 public:
  // The thread starts while the object is being built and writes to the vectors without a lock.
  // They may be read only after Join.
  explicit Collector(QueryResultQueue& q)
      : thread_([this, &q] {
          void* data = nullptr;
          int status = 0, progress = 0;
          while (q.Remove(data, status, progress)) {
            // The queue hands over ownership of the text, so it is freed here. A message without
            // text is kept as an empty one, so that texts and percents stay in step.
            std::unique_ptr<std::string> text(static_cast<std::string*>(data));
            texts.push_back(text ? *text : "");
            percents.push_back(progress);
            finalStatus = status;
            // A status other than 0 marks the final message; nothing is taken from the queue after
            // it.
            if (status != 0) break;
          }
        }) {}
  // Must be called before the collector is destroyed, since destroying a thread that is still
  // joinable ends the program. It waits for the final message, so the sender has to finish first.
  void Join() { thread_.join(); }
  std::vector<std::string> texts;
  std::vector<int> percents;
  int finalStatus = 0;

 private:
  // Declared last on purpose: members are built in order of declaration, and the thread uses those
  // above as soon as it starts.
  std::thread thread_;
};

// The text must contain %s, as replace throws when find has no match.
std::string Text(unsigned id, const std::string& name) {
  std::string t = resources::LoadString(id);
  t.replace(t.find("%s"), 2, name);
  return t;
}

}  // namespace

TEST(CatalogTableRepair, HeaderRecountAndHeadersThatCannotBeTrusted) {
  // Only a wrong count is repaired, because the number of whole records can be worked out from the
  // file size. Where the header length, the record length or the header itself is unusable, the
  // file must stay byte for byte as it was.
  const struct {
    const char* name;
    void (*damage)(std::string& dbf);
    int expected;
    bool unchanged;
  } cases[] = {
      {"count agrees", [](std::string&) {}, kDbOk, true},
      {"count 10 of 12 records and a stray byte",
       [](std::string& b) {
         // Lowers the count, which starts at byte 4, from 12 to 10 without removing a record.
         b[4] = 10;
         b += 'x';
       },
       kDbOk, false},
      {"header length beyond the file",
       [](std::string& b) { Poke16(b, 8, std::uint32_t(b.size() + 4000) & 0xFFFF); }, kDbDamaged,
       true},
      {"record length 0", [](std::string& b) { Poke16(b, 10, 0); }, kDbDamaged, true},
      {"file shorter than a header", [](std::string& b) { b.resize(20); }, kDbDamaged, true},
  };
  for (const auto& cs : cases) {
    SCOPED_TRACE(cs.name);
    Connected c;
    const std::string dbf = MakeProbe(c, 12);
    const std::string good = picora::test::ReadFile(dbf);
    std::string damaged = good;
    cs.damage(damaged);
    picora::test::WriteFile(dbf, damaged);
    ProbeTable probe(&c.core);
    EXPECT_EQ(probe.FixDBFHeader(dbf), cs.expected);
    const std::string after = picora::test::ReadFile(dbf);
    if (cs.unchanged) {
      EXPECT_EQ(after, damaged) << "the file is left byte for byte";
      continue;
    }
    // The lengths are taken from the good file, at bytes 8 and 10 of the header, so the expected
    // size does not depend on what the repair wrote.
    const std::uint32_t headerLength = Load16(good, 8), recordLength = Load16(good, 10);
    EXPECT_EQ(Load32(after, 4), 12u);
    // Nothing may follow the twelfth record, so the added byte has to be gone.
    EXPECT_EQ(after.size(), headerLength + 12 * recordLength) << "partial record cut off";
    EXPECT_EQ(probe.Open(false), kDbOk);
  }
}

TEST(CatalogTableRepair, RepairsNeedAFileNobodyElseHolds) {
  Connected c;
  const std::string dbf = MakeProbe(c, 3);
  ProbeTable probe(&c.core);
  EXPECT_EQ(probe.FixDBFIsFileAccessible(dbf), kDbOk);
  // A missing file gives the same answer as one in use, so kDbBusy does not prove that there is a
  // file.
  EXPECT_EQ(probe.FixDBFIsFileAccessible(c.folder + "Missing.dbf"), kDbBusy);
  EXPECT_EQ(probe.FixDBFHeader(c.folder + "Missing.dbf"), kDbBusy);

  // Another holder that denies sharing: no test may pass and no repair may write.
  xbase::Context other;
  // Has to be set before the table is opened, since sharing is decided at that moment.
  other.settings.sharing = xbase::Sharing::kExclusive;
  xbase::Table* held = other.Open(dbf);
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(probe.FixDBFIsFileAccessible(dbf), kDbBusy);
  EXPECT_EQ(probe.FixDBFHeader(dbf), kDbBusy);
  EXPECT_EQ(probe.FixDBFIndex(dbf), kDbBusy);
  // Given back before the read-only part, so that the answers there come from the kind of
  // connection and not from a busy file.
  other.Close(held);

  // A read-only connection repairs nothing.
  c.core.Disconnect(true);
  ASSERT_EQ(c.core.Connect(c.folder, kConnReadOnly, false), kDbOk);
  ProbeTable reader(&c.core);
  EXPECT_EQ(reader.FixDBFHeader(dbf), kDbReadOnly);
  EXPECT_EQ(reader.FixDBFIndex(dbf), kDbReadOnly);
}

TEST(CatalogTableRepair, IndexRebuiltWithTheTablesOwnTags) {
  Connected c;
  const std::string dbf = MakeProbe(c, 30);
  // Replaces the whole index with bytes that are none, while the table is closed.
  picora::test::WriteFile(c.folder + "Probe.cdx", std::string(3000, '\x11'));
  ProbeTable probe(&c.core);
  ASSERT_EQ(probe.FixDBFIndex(dbf), kDbOk);
  ASSERT_EQ(probe.Open(false), kDbOk);
  xbase::Table* t = probe.GetDataHandle();
  // NAME_TAG comes from GetIdColumn and the two ID tags from the base; all three must be back.
  for (const char* tag : {"NAME_TAG", kIdTag, kIdNdTag}) EXPECT_NE(probe.GetTag(tag), nullptr);
  ASSERT_EQ(t->SelectTag("NAME_TAG"), 0);
  EXPECT_EQ(t->Seek("row17"), 0);
  bool found = false;
  ASSERT_EQ(probe.FindByID(23, found, true), kDbOk);
  EXPECT_TRUE(found);
}

TEST(CatalogTableRepair, PoundTableWalksAnyTable) {
  Connected c;
  MakeProbe(c, 0);
  ProbeTable probe(&c.core);
  ASSERT_EQ(probe.Open(false), kDbOk);
  // Having no rows to walk is a success, not an error.
  EXPECT_EQ(probe.PoundTable(""), kDbOk) << "an empty table";
  for (int i = 0; i < 2500; ++i) ASSERT_GT(probe.Add("r" + std::to_string(i)), 0);
  EXPECT_EQ(probe.PoundTable(""), kDbOk);
  EXPECT_EQ(probe.PoundTable("NAME_TAG"), kDbOk);
  EXPECT_EQ(probe.PoundTable("NO_SUCH_TAG"), kDbNoTag);
}

TEST(CatalogTableRepair, PackWithProgressAndACancellingClient) {
  Connected c;
  MakeProbe(c, 10);
  ProbeTable probe(&c.core);
  ASSERT_EQ(probe.Open(false), kDbOk);
  // The rows are only marked as deleted here, so all ten still count until the pack.
  for (std::int64_t id : {2, 4, 6}) ASSERT_EQ(probe.DeleteByID(id), kDbOk);

  {
    QueryResultQueue q(kQueueDataText);
    Collector collector(q);
    {
      ResultQueueProgress progress(&q);
      // Announces three steps, one for each call below. They give 33, 66 and 100 percent, with
      // fractions cut off.
      progress.Start(0, 0, 3, 1);
      EXPECT_EQ(probe.Pack(7, &progress), kDbOk);
      EXPECT_EQ(probe.PackMemo(7, &progress), kDbOk);
      EXPECT_EQ(probe.Reindex(7, &progress), kDbOk);
    }
    collector.Join();
    // Each text starts with the number passed to the operation and a comma. The fourth message is
    // the final one: it repeats the last text and carries the done status.
    const std::vector<std::string> want = {"7," + Text(22504, "Probe"), "7," + Text(22505, "Probe"),
                                           "7," + Text(22506, "Probe"),
                                           "7," + Text(22506, "Probe")};
    EXPECT_EQ(collector.texts, want);
    EXPECT_EQ(collector.percents, (std::vector<int>{33, 66, 100, 100}));
    EXPECT_EQ(collector.finalStatus, kQueryStatusDone);
  }
  EXPECT_EQ(probe.GetDataHandle()->RecCount(), 7) << "deleted rows are gone";

  // The client gave up: the operation stops before touching the table.
  ASSERT_EQ(probe.DeleteByID(8), kDbOk);
  QueryResultQueue closed(kQueueDataText);
  // Closing the queue stands for a client that has gone away; the progress then makes the
  // operation stop.
  closed.Close();
  ResultQueueProgress progress(&closed);
  EXPECT_EQ(probe.Pack(1, &progress), kDbCancelled);
  // Still 7, as the row marked above is counted until a pack really runs.
  EXPECT_EQ(probe.GetDataHandle()->RecCount(), 7);
}

TEST(CatalogMaintenance, CatalogWideRunsReportEveryTableAndTheirRange) {
  Connected c;
  CDBCatalog* catalog = c.core.GetCatalog();
  // Counts only definitions that have a table, since one without a table takes no step in the
  // reindex.
  const int thumbs = [&] {
    int n = 0;
    for (const CDBThumbDefnRec& d : catalog->ThumbDefinitions())
      n += catalog->GetThumbTable(d.id) != nullptr;
    return n;
  }();
  // The range is the number of steps the percentages are based on, not the number of messages. It
  // must be adjusted here when the catalog's own range changes.
  const struct {
    const char* name;
    int (CDBCatalog::*run)(int, QueueProgress*);
    unsigned firstText;
    int range;
  } runs[] = {
      {"pack", &CDBCatalog::PackAllTables, 22504, 34},
      {"memo pack", &CDBCatalog::PackAllMemos, 22505, 16},
      {"reindex", &CDBCatalog::ReindexAllTables, 22506, 34 + thumbs},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    QueryResultQueue q(kQueueDataText);
    Collector collector(q);
    int rc = 0;
    {
      ResultQueueProgress progress(&q);
      rc = (catalog->*run.run)(3, &progress);
    }
    collector.Join();
    EXPECT_EQ(rc, kDbOk);
    // At least one table and the three closing messages.
    ASSERT_GE(collector.texts.size(), 4u);
    EXPECT_EQ(collector.texts.front(), "3," + Text(run.firstText, "Asset"));
    // One step per table: the k-th text stands at k of the run's range.
    const std::size_t steps = collector.texts.size() - 3;
    // With a range of 34 the first step gives 2 percent (2.94 cut off) and the second 5 (5.88 cut
    // off).
    for (std::size_t k = 0; k < steps; ++k)
      EXPECT_EQ(collector.percents[k], int((k + 1) * 100.0 / run.range)) << k;
    const std::string done = "3," + resources::LoadString(22512);
    EXPECT_EQ(collector.texts[steps], done);
    // The closing text is no step of its own and keeps the percentage of the last table; only the
    // messages after it go to 100.
    EXPECT_EQ(collector.percents[steps], collector.percents[steps - 1]);
    EXPECT_EQ(collector.percents[steps + 1], 100) << "finished";
    EXPECT_EQ(collector.percents[steps + 2], 100);
    EXPECT_EQ(collector.finalStatus, kQueryStatusDone);
  }
  EXPECT_EQ(catalog->PackAllTables(1, nullptr), kDbOk) << "no progress at all";
}

namespace {

template <class F>
pid_t Spawn(F body) {
  // The child leaves through _exit, so it never returns into the test runner and does not run the
  // parent's exit handlers. Objects local to the body are still destroyed first, which closes the
  // child's connection.
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

int WaitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  // An exit status has only eight bits, too few for result codes from 1000 up. The child therefore
  // sends its code less 1000 and it is added again here: 1005 travels as 5. A child ended by a
  // signal gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) + 1000 : -1;
}

}  // namespace

TEST(CatalogMaintenance, AFailedPackEndsTheRunWithItsFailure) {
  // The file-size limit makes the engine's writes fail partway through the first table's
  // pack (its index is rewritten): a real failure, raised while packing.
  const std::string folder = NewCatalog("packfail");
  const pid_t child = Spawn([&] {
    // Without this the signal would kill the child at the first write beyond the limit; ignored,
    // it lets the write fail with an error that the engine can report.
    signal(SIGXFSZ, SIG_IGN);
    CDBConnectionCore core(nullptr);
    if (core.Connect(folder, kConnNormal, false) != kDbOk) return 1;
    // Set only after connecting, so that opening the catalog is not hindered. The limit holds for
    // the child process alone and leaves the other tests unaffected.
    rlimit limit{512, 512};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    return core.GetCatalog()->PackAllTables(1, nullptr) - 1000;
  });
  EXPECT_EQ(WaitExit(child), kDbEngineError);
}

TEST(CatalogMaintenance, ATableHeldByAnotherProcessIsReported) {
  Connected c;
  // Two pipes put the processes in step: the child reports on the first that its tables are open,
  // and waits on the second for leave to close them.
  int ready[2], quit[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(quit), 0);
  const pid_t child = Spawn([&] {
    CDBConnectionCore core(nullptr);
    const int rc = core.Connect(c.folder, kConnNormal, false);
    char b = rc == kDbOk ? 1 : 0;
    if (write(ready[1], &b, 1) != 1) return 1;
    // Blocks with the connection still open, which keeps the tables in use while the parent tries
    // its three operations.
    if (read(quit[0], &b, 1) != 1) return 2;
    return 0;
  });
  char b = 0;
  // Without this wait the parent could start packing before the child has opened anything.
  ASSERT_EQ(read(ready[0], &b, 1), 1);
  ASSERT_EQ(b, 1);
  CDBCatalog* catalog = c.core.GetCatalog();
  EXPECT_EQ(catalog->PackAllTables(1, nullptr), kDbLocked);
  EXPECT_EQ(catalog->PackAllMemos(1, nullptr), kDbLocked);
  EXPECT_EQ(catalog->ReindexAllTables(1, nullptr), kDbLocked);
  b = 1;
  ASSERT_EQ(write(quit[1], &b, 1), 1);
  // The child must have ended before the next pack, as only then are its files surely closed.
  EXPECT_EQ(WaitExit(child), 1000);
  EXPECT_EQ(catalog->PackAllTables(1, nullptr), kDbOk) << "free again";
  for (int fd : {ready[0], ready[1], quit[0], quit[1]}) close(fd);
}

TEST(CatalogMaintenance, ThumbnailTablesAreCompressedOverTheirRange) {
  Connected c;
  CDBCatalog* catalog = c.core.GetCatalog();
  int range = 0, tables = 0;
  for (const CDBThumbDefnRec& d : catalog->ThumbDefinitions())
    if (CDBThumbTable* t = catalog->GetThumbTable(d.id)) {
      // Adds up the rows of each table plus a fixed share per table. The sum appears only in the
      // failure message below.
      range += int(t->GetDataHandle()->RecCount()) + 12;
      ++tables;
    }
  ASSERT_GT(tables, 0);
  QueryResultQueue q(kQueueDataText);
  Collector collector(q);
  int rc = 0;
  {
    ResultQueueProgress progress(&q);
    rc = catalog->CompressThumbnails(5, &progress);
  }
  collector.Join();
  EXPECT_EQ(rc, kDbOk);
  ASSERT_GE(collector.texts.size(), 3u);
  EXPECT_EQ(collector.texts.front(), "5," + resources::LoadString(22749));
  // The run ends with the same three closing messages as the other catalog-wide runs, so the
  // closing text is third from the end.
  EXPECT_EQ(collector.texts[collector.texts.size() - 3], "5," + resources::LoadString(22512));
  EXPECT_EQ(collector.finalStatus, kQueryStatusDone);
  // Skips the first message and the three closing ones. The steps in between must not exceed 100,
  // which would happen if the run counted more steps than it announced.
  for (std::size_t i = 1; i + 3 < collector.percents.size(); ++i)
    EXPECT_LE(collector.percents[i], 100) << "steps stay within " << range;
  EXPECT_EQ(catalog->CompressThumbnails(5, nullptr), kDbOk) << "no reporter at all";
}
