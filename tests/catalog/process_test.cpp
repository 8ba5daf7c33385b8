// Catalogs shared between processes, and a writer killed at random moments: what it was
// told is committed must be in the files, readable by the next connection and by an
// independent reader.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <map>
#include <random>
#include <sstream>
#include <thread>

#include "catalog/storage/table_base.h"
#include "catalog/storage/tables/config_table.h"
#include "catalog/storage/tables/field_set_side_table.h"
#include "catalog/storage/tables/field_set_table_table.h"
#include "catalog_fixture.h"
#include "xbase/field.h"
#include "xbase/table.h"

using namespace catalog;
using namespace catalog::test;

namespace {

template <class F>
pid_t Spawn(F body) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  return pid;
}

int WaitExit(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status)
                           : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// A result code as an exit status (1013 → 13).
int Exit(int code) {
  return code - 1000;
}

std::string RunReader(const std::string& dbf) {
  const std::string script = picora::test::DataPath("catalog/read_table.py").string();
  const std::string cmd = "/usr/bin/python3 '" + script + "' '" + dbf + "' 2>&1";
  std::string out;
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return "popen failed";
  std::array<char, 4096> buf;
  std::size_t n;
  while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) out.append(buf.data(), n);
  pclose(p);
  return out;
}

// The side table of the writer tests: an integer value with a tag on it, and a text.
const CDBFieldSetFieldRec& ValueField() {
  static const CDBFieldSetFieldRec f = [] {
    CDBFieldSetFieldRec r;
    r.id = 1;
    r.dataType = kFieldInt;
    r.columnName = "COL00001";
    return r;
  }();
  return f;
}

const CDBFieldSetFieldRec& TextField() {
  static const CDBFieldSetFieldRec f = [] {
    CDBFieldSetFieldRec r;
    r.id = 2;
    r.dataType = kFieldString;
    r.columnName = "COL00002";
    return r;
  }();
  return f;
}

// The tags of a side table's indexed fields come from the field definitions; here the
// test names its one indexed field itself, so that a rebuilt index has its tag again.
class TestSideTable : public CDBFieldSetSideTable {
 public:
  using CDBFieldSetSideTable::CDBFieldSetSideTable;
  int GetIdColumn(xbase::TagList& tags, std::string& id, const std::string& name) override {
    tags.push_back({"COL00001", "COL00001", "", false, false});
    return CDBFieldSetSideTable::GetIdColumn(tags, id, name);
  }
};

void CreateSideTable(CDBConnectionCore& core) {
  TestSideTable side(&core);
  const xbase::FieldList fields = {{"COL00001", xbase::kTypeInteger, 4},
                                   {"COL00002", xbase::kTypeText, 24}};
  const xbase::TagList tags = {{"COL00001", "COL00001", "", false, false}};
  ASSERT_EQ(side.CreateTable("ASSET_ID", &fields, &tags, "AssetTest", 0), kDbOk);
}

}  // namespace

TEST(CatalogProcesses, TwoProcessesAddToOneTable) {
  const std::string folder = NewCatalog("two");
  constexpr int kEach = 60;
  auto adder = [&](int who) {
    CDBConnectionCore core(nullptr);
    if (const int rc = core.Connect(folder, kConnNormal, true); rc != kDbOk) return Exit(rc);
    auto* t = core.GetCatalog()->GetFieldSetTableTable();
    // Each add waits out the other process's adds itself, however busy the machine: no
    // add may answer kDbLocked while the other goes on adding name after name.
    auto add = [&](CDBFieldSetTableRec& rec) { return t->AddRecord(rec); };
    for (int i = 0; i < kEach; ++i) {
      // Names of its own, and names both processes add.
      CDBFieldSetTableRec own;
      own.name = "p" + std::to_string(who) + "-" + std::to_string(i);
      if (const int rc = add(own); rc != kDbOk) return Exit(rc);
      CDBFieldSetTableRec shared;
      shared.name = who == 1 ? "Shared" + std::to_string(i) : " SHARED" + std::to_string(i) + " ";
      if (const int rc = add(shared); rc != kDbOk && rc != kDbExists) return Exit(rc);
    }
    return 0;
  };
  const pid_t a = Spawn([&] { return adder(1); });
  const pid_t b = Spawn([&] { return adder(2); });
  EXPECT_EQ(WaitExit(a), 0);
  EXPECT_EQ(WaitExit(b), 0);

  CDBConnectionCore core(nullptr);
  ASSERT_EQ(core.Connect(folder, kConnNormal, false), kDbOk);
  foundation::CollectionClass<CDBFieldSetTableRec> all;
  ASSERT_EQ(core.GetCatalog()->GetFieldSetTableTable()->GetAll(all), kDbOk);
  // Besides the nine side tables of a new catalog.
  EXPECT_EQ(all.GetCount(), 3 * kEach + 9) << "every own name and each shared name once";
  std::set<std::string> names;
  for (auto* r = all.GetFirst(); r; r = all.GetNext()) names.insert(r->name);
  EXPECT_EQ(names.size(), std::size_t(3 * kEach + 9));
  for (int i = 0; i < kEach; ++i) {
    EXPECT_TRUE(names.count("p1-" + std::to_string(i)));
    EXPECT_TRUE(names.count("p2-" + std::to_string(i)));
  }
}

TEST(CatalogProcesses, ExclusiveConnectionKeepsOthersOut) {
  const std::string folder = NewCatalog("excl");
  auto connect = [&](int type) {
    return Spawn([&, type] {
      CDBConnectionCore core(nullptr);
      return Exit(core.Connect(folder, type, true));
    });
  };
  {
    CDBConnectionCore holder(nullptr);
    ASSERT_EQ(holder.Connect(folder, kConnExclusive, true), kDbOk);
    EXPECT_EQ(WaitExit(connect(kConnNormal)), Exit(kDbCannotOpen));
    EXPECT_EQ(WaitExit(connect(kConnReadOnly)), Exit(kDbCannotOpen));
  }
  {
    CDBConnectionCore holder(nullptr);
    ASSERT_EQ(holder.Connect(folder, kConnNormal, true), kDbOk);
    EXPECT_EQ(WaitExit(connect(kConnExclusive)), Exit(kDbCannotOpen));
    EXPECT_EQ(WaitExit(connect(kConnNormal)), Exit(kDbOk)) << "normal connections share";
  }
  EXPECT_EQ(WaitExit(connect(kConnExclusive)), Exit(kDbOk));
}

TEST(CatalogProcesses, DeleteAllRecordsWhileAnotherProcessReads) {
  const std::string folder = NewCatalog("pack");
  {
    CDBConnectionCore core(nullptr);
    ASSERT_EQ(core.Connect(folder, kConnNormal, false), kDbOk);
    for (int i = 0; i < 200; ++i) {
      CDBFieldSetTableRec rec;
      rec.name = "n" + std::to_string(i);
      ASSERT_EQ(core.GetCatalog()->GetFieldSetTableTable()->AddRecord(rec), kDbOk);
    }
  }
  // The reader reads until told the delete was tried: however slowly the parent connects,
  // the delete meets an open reader.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  const pid_t reader = Spawn([&] {
    CDBConnectionCore core(nullptr);
    if (core.Connect(folder, kConnNormal, false) != kDbOk) return 1;
    xbase::Table* t = core.GetCatalog()->GetFieldSetTableTable()->GetDataHandle();
    (void)!write(ready[1], "r", 1);
    // A bound, so that a parent stopped by a failed assertion leaves no reader behind.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    pollfd told{done[0], POLLIN, 0};
    while (poll(&told, 1, 0) == 0 && std::chrono::steady_clock::now() < end)
      for (int rc = t->Top(); rc == 0; rc = t->Skip()) (void)t->GetField("NAME")->Trimmed();
    return 0;
  });
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  CDBConnectionCore core(nullptr);
  ASSERT_EQ(core.Connect(folder, kConnNormal, false), kDbOk);
  auto* table = core.GetCatalog()->GetFieldSetTableTable();
  EXPECT_EQ(table->DeleteAllRecords(), kDbLocked);
  ASSERT_EQ(write(done[1], "d", 1), 1);
  EXPECT_EQ(WaitExit(reader), 0) << "the reader never faults";
  foundation::CollectionClass<CDBFieldSetTableRec> all;
  ASSERT_EQ(table->GetAll(all), kDbOk);
  EXPECT_EQ(all.GetCount(), 200 + 9) << "a refused delete changes nothing (nine side tables)";
  EXPECT_EQ(table->DeleteAllRecords(), kDbOk) << "alone it may";
  EXPECT_EQ(table->GetDataHandle()->RecCount(), 0);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

// Kills a writer of new and edited rows at random moments, many rounds; after each the next
// connection must find every committed row with its values through the ID tags and, with
// `valueTag`, through the tag on the edited value too.
static void KillWriterRounds(bool valueTag) {
  const std::string folder = NewCatalog("kill");
  {
    CDBConnectionCore core(nullptr);
    ASSERT_EQ(core.Connect(folder, kConnNormal, false), kDbOk);
    CreateSideTable(core);
  }
  std::map<std::int64_t, int> committed;  // asset → last value reported committed
  std::int64_t nextAsset = 1;
  int nextValue = 1;
  std::mt19937 random(12345);
  constexpr int kRounds = 12;
  for (int round = 0; round < kRounds; ++round) {
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    const std::int64_t firstAsset = nextAsset;
    const int firstValue = nextValue;
    const pid_t pid = Spawn([&] {
      close(pipeFd[0]);
      CDBConnectionCore core(nullptr);
      if (core.Connect(folder, kConnNormal, true) != kDbOk) return 1;
      TestSideTable side(&core);
      if (side.OpenTable("AssetTest", false) != kDbOk) return 2;
      CDBFieldSetTableTable* names = core.GetCatalog()->GetFieldSetTableTable();
      CDBIDVector lists;
      std::int64_t asset = firstAsset;
      for (int value = firstValue;; ++value) {
        // A new asset, then an edit of an earlier one, alternately; each value is new.
        const bool edit = value % 2 == 0 && asset > 1;
        const std::int64_t target = edit ? 1 + (value * 7919) % (asset - 1) : asset++;
        FieldValueInt v(ValueField().id);
        v.SetValue(value);
        if (side.WriteValue(target, v, ValueField(), lists) != kDbOk) return 3;
        FieldValueString s(TextField().id);
        s.SetValue("v" + std::to_string(value));
        if (side.WriteValue(target, s, TextField(), lists) != kDbOk) return 4;
        if (value % 5 == 0) {
          CDBFieldSetTableRec rec;
          rec.name = "name" + std::to_string(value);
          if (names->AddRecord(rec) != kDbOk) return 5;
        }
        char line[64];
        const int n =
            std::snprintf(line, sizeof line, "%lld %d\n", static_cast<long long>(target), value);
        if (write(pipeFd[1], line, std::size_t(n)) != n) return 6;
      }
    });
    close(pipeFd[1]);
    // Read what it reports, and kill it at a random moment once it is writing.
    std::string reported;
    const auto killAt =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(30 + random() % 120);
    bool started = false;
    while (std::chrono::steady_clock::now() < killAt || !started) {
      pollfd p{pipeFd[0], POLLIN, 0};
      if (poll(&p, 1, 5) <= 0) continue;
      char buf[4096];
      const ssize_t n = read(pipeFd[0], buf, sizeof buf);
      if (n <= 0) break;
      reported.append(buf, std::size_t(n));
      started = true;
    }
    kill(pid, SIGKILL);
    const int status = WaitExit(pid);
    ASSERT_EQ(status, 100 + SIGKILL) << "the writer failed on its own in round " << round;
    char buf[4096];
    ssize_t n;
    while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) reported.append(buf, std::size_t(n));
    close(pipeFd[0]);

    std::istringstream lines(reported);
    long long asset;
    int value;
    while (lines >> asset >> value) {
      committed[asset] = value;
      nextAsset = std::max<std::int64_t>(nextAsset, asset + 1);
      nextValue = std::max(nextValue, value + 1);
    }
    // The next writer starts past anything the killed one may have written unreported.
    nextAsset += 2;
    nextValue += 2;
    ASSERT_FALSE(committed.empty());

    CDBConnectionCore core(nullptr);
    ASSERT_EQ(core.Connect(folder, kConnNormal, false), kDbOk) << "round " << round;
    TestSideTable side(&core);
    ASSERT_EQ(side.OpenTable("AssetTest", false), kDbOk) << "round " << round;
    xbase::Table* t = side.GetDataHandle();
    for (const auto& [id, last] : committed) {
      FieldValueInt v(ValueField().id);
      ASSERT_EQ(side.ReadValue(id, v, ValueField()), kDbOk);
      ASSERT_EQ(v.GetStorageState(), kValueInStep) << "round " << round << " asset " << id;
      // A write after the last report may have landed before the kill.
      ASSERT_GE(v.GetValue(), last) << "round " << round << " asset " << id;
      FieldValueString s(TextField().id);
      ASSERT_EQ(side.ReadValue(id, s, TextField()), kDbOk);
      // The text is written after the value: a kill between the two leaves it behind.
      ASSERT_EQ(s.GetValue().substr(0, 1), "v");
      const int text = std::stoi(s.GetValue().substr(1));
      EXPECT_GE(text, last) << "round " << round << " asset " << id;
      EXPECT_LE(text, v.GetValue()) << "round " << round << " asset " << id;
      for (const char* tag : {"ID_TAG", "ID_ND_TAG"}) {
        ASSERT_EQ(t->SelectTag(tag), 0);
        ASSERT_EQ(t->Seek(double(id)), 0) << tag << " round " << round << " asset " << id;
      }
      if (!valueTag) continue;
      ASSERT_EQ(t->SelectTag("COL00001"), 0);
      ASSERT_EQ(t->Seek(double(v.GetValue())), 0) << "value tag, round " << round;
      EXPECT_EQ(side.GetInt64("ASSET_ID"), id);
    }
  }
  for (const char* table : {"AssetTest", "Config", "FieldSetTable"}) {
    const std::string out = RunReader(folder + table + ".dbf");
    EXPECT_EQ(out.find("Traceback"), std::string::npos) << table << "\n" << out;
    EXPECT_NE(out.find("record "), std::string::npos) << table << "\n" << out;
    if (std::string(table) == "AssetTest") {
      // Every committed asset is a record the independent reader sees.
      for (const auto& [id, last] : committed)
        EXPECT_NE(out.find("|ASSET_ID=" + std::to_string(id) + ".0|"), std::string::npos)
            << "asset " << id;
    }
  }
}

TEST(CatalogProcesses, KilledWriterLosesNothingCommitted) {
  KillWriterRounds(false);
}

// The engine notices at open an index whose write a kill cut off after its record's
// (equal counts), and rebuilds it.
TEST(CatalogProcesses, KilledWriterLeavesNoStaleTag) {
  KillWriterRounds(true);
}
