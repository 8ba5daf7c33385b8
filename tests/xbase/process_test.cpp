// Tables shared with other readers and other processes: an independent reader, processes
// appending and locking at once, and a writer killed in the middle of appending.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "dbf_reader.h"
#include "test_env.h"
#include "xbase/raw_file.h"
#include "xbase/repair.h"
#include "xbase/table.h"

namespace fs = std::filesystem;
using namespace xbase;
using xbase::test::RunReader;

namespace {

// A prefix and a number ("w" + std::to_string(n) trips a false warning of the optimiser).
std::string Text(const char* prefix, int n) {
  return std::string(prefix).append(std::to_string(n));
}

std::string Path(const std::string& name) {
  return (picora::test::MakeTempDir("xbp") / name).string();
}

TEST(XbaseFiles, IndependentReaderReadsOurTable) {
  const std::string path = Path("reader");
  std::vector<std::string> stamps;
  {
    Context ctx;
    Table* t = ctx.Create(path,
                          {{"ID", kTypeDouble, 8, 0, kAttrAutoIncrement},
                           {"TS", kTypeDateTime, 8, 0, kAttrAutoTimeStamp},
                           {"NAME", kTypeText, 20},
                           {"RATING", kTypeInteger, 4},
                           {"SIZE", kTypeDouble, 8, 2},
                           {"TAKEN", kTypeDateTime, 8},
                           {"DESCR", kTypeMemo, 4},
                           {"THUMB", kTypeBinaryMemo, 4}},
                          {});
    ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
    struct Row {
      const char* name;
      int rating;
      double size;
      const char* taken;
      std::string descr, thumb;
      bool deleted;
    };
    const Row rows[] = {
        {"海灘.jpg", 5, 1234.5, "2024022913:45:07.123", "日落時的海灘",
         std::string("\x89PNG\0\1", 6), false},
        {"", -1, 0, "", "", "", false},
        {"gone", 0, 1, "1999123123:59:59.999", "x", "y", true},
        {"last", 2147483647, -0.25, "0001010100:00:00.000", std::string(700, 'm'), "", false},
    };
    for (const Row& r : rows) {
      t->AppendStart();
      t->Blank();
      t->GetField("NAME")->AssignString(r.name);
      t->GetField("RATING")->AssignInt(r.rating);
      t->GetField("SIZE")->AssignDouble(r.size);
      t->GetField("TAKEN")->AssignString(r.taken);
      t->GetField("DESCR")->AssignMemo(r.descr);
      t->GetField("THUMB")->AssignMemo(r.thumb);
      ASSERT_EQ(t->Append(), 0);
      // The stamp the append stored, as the reader will show it.
      const SYSTEMTIME st = ToSystemTime(t->GetField("TS")->AsDateTime());
      char iso[64];
      std::snprintf(iso, sizeof iso, "%04d-%02d-%02dT%02d:%02d:%02d.%03d", st.wYear, st.wMonth,
                    st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
      stamps.push_back(iso);
      if (r.deleted) {
        ASSERT_EQ(t->Delete(), 0);
      }
    }
  }
  const std::string out = RunReader(path + ".dbf");
  std::ostringstream expect;
  expect << "field ID B 8 0\nfield TS T 8 0\nfield NAME C 20 0\nfield RATING I 4 0\n"
            "field SIZE B 8 2\nfield TAKEN T 8 0\nfield DESCR M 4 0\nfield THUMB X 4 0\n";
  expect << "record ID=1.0|TS=" << stamps[0]
         << "|NAME=海灘.jpg|RATING=5|SIZE=1234.5|TAKEN=2024-02-29T13:45:07.123|DESCR=日落時的海灘|"
            "THUMB=hex:89504e470001\n";
  expect << "record ID=2.0|TS=" << stamps[1]
         << "|NAME=|RATING=-1|SIZE=0.0|TAKEN=None|DESCR=None|THUMB=None\n";
  expect << "record ID=4.0|TS=" << stamps[3]
         << "|NAME=last|RATING=2147483647|SIZE=-0.25|TAKEN=0001-01-01T00:00:00.000|DESCR="
         << std::string(700, 'm') << "|THUMB=None\n";
  expect << "deleted 1\n";
  EXPECT_EQ(out, expect.str());
}

// A rational value is kept as a pair of columns whose names carry '-'; they are made,
// added by a structure change and read back by name, and the independent reader reads
// them. A name still has to start with a letter and hold no other punctuation.
TEST(XbaseFiles, ColumnNamesWithDashesForValuePairs) {
  const std::string path = Path("rational");
  {
    Context ctx;
    Table* t = ctx.Create(
        path,
        {{"NAME", kTypeText, 8}, {"COL00042-N", kTypeInteger, 4}, {"COL00042-D", kTypeInteger, 4}},
        {{"NAME", "NAME", "", false, false}});
    ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
    ASSERT_EQ(t->AddFields({{"col00043-n", kTypeDouble, 8}, {"COL00043-D", kTypeDouble, 8}}), 0)
        << ctx.ErrorMessage();
    t->AppendStart();
    t->Blank();
    t->GetField("NAME")->AssignString("f");
    t->GetField("COL00042-N")->AssignInt(1);
    t->GetField("col00042-d")->AssignInt(250);
    t->GetField("COL00043-N")->AssignDouble(28);
    t->GetField("COL00043-D")->AssignDouble(10);
    ASSERT_EQ(t->Append(), 0);
  }
  Context ctx;
  Table* t = ctx.Open(path);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->Top(), 0);
  EXPECT_EQ(t->GetField("COL00042-D")->AsInt(), 250);
  EXPECT_EQ(t->GetField("COL00043-N")->AsDouble(), 28);
  EXPECT_EQ(RunReader(path + ".dbf"),
            "field NAME C 8 0\nfield COL00042-N I 4 0\nfield COL00042-D I 4 0\n"
            "field COL00043-N B 8 0\nfield COL00043-D B 8 0\n"
            "record NAME=f|COL00042-N=1|COL00042-D=250|COL00043-N=28.0|COL00043-D=10.0\n"
            "deleted 0\n");

  for (const char* bad : {"-COL", "COL 1", "COL.1", "9COL", "COL00042-NX"}) {
    SCOPED_TRACE(bad);
    int rc = 0;
    EXPECT_EQ(ctx.Create(Path("badname"), {{bad, kTypeInteger, 4}}, {}, &rc), nullptr);
    EXPECT_EQ(rc, kErrFieldName);
    ctx.ClearError();
  }
}

// Writes a table of `n` records (N = record number) and returns its path.
std::string MakeNumbered(const std::string& name, int n) {
  const std::string path = Path(name);
  Context ctx;
  Table* t = ctx.Create(path, {{"N", kTypeInteger, 4}, {"TEXT", kTypeText, 10}}, {});
  for (int i = 1; i <= n; ++i) {
    t->AppendStart();
    t->GetField("N")->AssignInt(i);
    t->GetField("TEXT")->AssignString(Text("r", i));
    t->Append();
  }
  return path + ".dbf";
}

void SetCount(const std::string& dbf, std::uint32_t count) {
  Context ctx;
  auto raw = ctx.OpenRaw(dbf);
  BYTE b[4];
  StoreLE32(b, count);
  raw->Write(kDbfCountOffset, b, 4);
}

TEST(XbaseFiles, HeaderRepairRecountsFromTheLength) {
  const std::string dbf = MakeNumbered("repair", 12);
  const auto length = fs::file_size(dbf);  // header + 12 records + end marker
  SetCount(dbf, 10);
  Context ctx;
  int rc = 0;
  EXPECT_EQ(ctx.Open(dbf, &rc), nullptr);
  EXPECT_EQ(rc, kErrData);
  ctx.ClearError();
  HeaderRepairReport report;
  ASSERT_EQ(RepairDbfHeader(ctx, dbf, &report), 0);
  EXPECT_TRUE(report.rewritten);
  EXPECT_EQ(report.storedCount, 10u);
  EXPECT_EQ(report.computedCount, 12);
  EXPECT_EQ(fs::file_size(dbf), length - 1);  // the stray end byte is cut
  Table* t = ctx.Open(dbf, &rc);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->RecCount(), 12);
  ASSERT_EQ(t->Go(12), 0);
  EXPECT_EQ(t->GetField("N")->AsInt(), 12);
  ctx.Close(t);

  // A header that agrees is left as it is; a count beyond the length is cut back.
  ASSERT_EQ(RepairDbfHeader(ctx, dbf, &report), 0);
  EXPECT_FALSE(report.rewritten);
  SetCount(dbf, 20);
  EXPECT_EQ(ctx.Open(dbf, &rc), nullptr);
  ASSERT_EQ(RepairDbfHeader(ctx, dbf, &report), 0);
  EXPECT_EQ(report.computedCount, 12);

  // A record length of 0 describes no records at all.
  {
    auto raw = ctx.OpenRaw(dbf);
    const BYTE zero[2] = {0, 0};
    raw->Write(10, zero, 2);
  }
  ctx.ClearError();
  EXPECT_EQ(RepairDbfHeader(ctx, dbf), kErrData);
  EXPECT_EQ(RepairDbfHeader(ctx, dbf + ".missing"), kNoOpen);
}

// Runs `body` in a child process and returns its exit code.
template <typename F>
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

TEST(XbaseFiles, TwoProcessesAppendAndLockOneTable) {
  const std::string path = Path("shared");
  {
    Context ctx;
    ASSERT_NE(ctx.Create(path,
                         {{"ID", kTypeDouble, 8, 0, kAttrAutoIncrement},
                          {"WRITER", kTypeInteger, 4},
                          {"SEQ", kTypeInteger, 4},
                          {"DONE", kTypeInteger, 4},
                          {"NOTE", kTypeMemo, 4}},
                         {}),
              nullptr);
  }
  constexpr int kEach = 150;
  auto writer = [&](int who) {
    Context ctx;
    ctx.settings.lockAttempts = 1000;
    ctx.settings.lockRetryDelayMs = 1;
    Table* t = ctx.Open(path);
    if (!t) return 1;
    for (int i = 0; i < kEach; ++i) {
      t->AppendStart();
      t->Blank();
      t->GetField("WRITER")->AssignInt(who);
      t->GetField("SEQ")->AssignInt(i);
      t->GetField("NOTE")->AssignMemo(Text("w", who) + Text("/", i));
      if (t->Append() != 0) return 2;
      // Then change the new record under its lock.
      const std::int64_t r = t->RecNo();
      if (t->LockRecord(r) != 0) return 3;
      t->GetField("DONE")->AssignInt(1);
      if (t->Write() != 0 || t->Unlock() != 0) return 4;
    }
    return 0;
  };
  const pid_t a = Spawn([&] { return writer(1); });
  const pid_t b = Spawn([&] { return writer(2); });
  EXPECT_EQ(WaitExit(a), 0);
  EXPECT_EQ(WaitExit(b), 0);

  Context ctx;
  Table* t = ctx.Open(path);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->RecCount(), 2 * kEach);
  std::map<int, int> nextSeq;
  for (int rc = t->Top(); rc == 0; rc = t->Skip()) {
    const int who = t->GetField("WRITER")->AsInt(), seq = t->GetField("SEQ")->AsInt();
    EXPECT_EQ(t->GetField("ID")->AsDouble(), double(t->RecNo()));
    EXPECT_EQ(seq, nextSeq[who]++) << "writer " << who;
    EXPECT_EQ(t->GetField("DONE")->AsInt(), 1);
    EXPECT_EQ(t->GetField("NOTE")->Memo(), Text("w", who) + Text("/", seq));
  }
  EXPECT_EQ(nextSeq[1], kEach);
  EXPECT_EQ(nextSeq[2], kEach);
  EXPECT_EQ(t->NextAutoValue(), 2 * kEach + 1);

  // A record lock held here refuses the other process until it is released.
  ASSERT_EQ(t->LockRecord(5), 0);
  auto tryLock = [&] {
    Context other;
    other.settings.lockAttempts = 1;
    Table* u = other.Open(path);
    return u ? u->LockRecord(5) : 99;
  };
  EXPECT_EQ(WaitExit(Spawn(tryLock)), kLocked);
  ASSERT_EQ(t->Unlock(), 0);
  EXPECT_EQ(WaitExit(Spawn(tryLock)), 0);
}

// Two processes appending to an indexed table keep one index that both see: every key
// once, in order, found by the other process's seeks.
TEST(XbaseFiles, TwoProcessesShareOneIndex) {
  const std::string path = Path("indexed");
  const FieldList fields = {{"ID", kTypeDouble, 8, 0, kAttrAutoIncrement},
                            {"WRITER", kTypeInteger, 4},
                            {"NAME", kTypeText, 16}};
  const TagList tags = {{"ID_TAG", "ID", "", true},
                        {"NAME_TAG", "UPPER(NAME)", ".NOT. DELETED()", false},
                        {"WS_TAG", "STRZERO(WRITER, 2) + UPPER(NAME)", "", true}};
  Context reader;
  reader.settings.lockAttempts = 1000;
  reader.settings.lockRetryDelayMs = 1;
  ASSERT_NE(reader.Create(path, fields, tags), nullptr);
  reader.CloseAll();
  Table* r = reader.Open(path);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->SelectTag("ID_TAG"), 0);
  EXPECT_EQ(r->Top(), kEof);

  constexpr int kEach = 120;
  auto writer = [&](int who) {
    Context ctx;
    ctx.settings.lockAttempts = 1000;
    ctx.settings.lockRetryDelayMs = 1;
    Table* t = ctx.Open(path);
    if (!t) return 1;
    for (int i = 0; i < kEach; ++i) {
      t->AppendStart();
      t->Blank();
      t->GetField("WRITER")->AssignInt(who);
      t->GetField("NAME")->AssignString(Text("n", 1000 - i));
      if (t->Append() != 0) return 2;
      if (i % 10 == 0) {  // and delete some of our own through a change
        if (t->Delete() != 0) return 3;
      }
    }
    // A key this writer stored before is refused by the unique tag.
    t->AppendStart();
    t->Blank();
    t->GetField("WRITER")->AssignInt(who);
    t->GetField("NAME")->AssignString("n1000");
    return t->Append() == kUnique ? 0 : 4;
  };
  const pid_t a = Spawn([&] { return writer(1); });
  const pid_t b = Spawn([&] { return writer(2); });
  EXPECT_EQ(WaitExit(a), 0);
  EXPECT_EQ(WaitExit(b), 0);

  // The reader's open index follows what the writers did.
  ASSERT_EQ(r->RecCount(), 2 * kEach);
  std::vector<double> ids;
  for (int rc = r->Top(); rc == 0; rc = r->Skip()) ids.push_back(r->GetField("ID")->AsDouble());
  ASSERT_EQ(ids.size(), std::size_t(2 * kEach));
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], double(i + 1));
  ASSERT_EQ(r->SelectTag("NAME_TAG"), 0);
  std::string last;
  int live = 0;
  for (int rc = r->Top(); rc == 0; rc = r->Skip(), ++live) {
    EXPECT_FALSE(r->Deleted());
    const std::string name = r->GetField("NAME")->Trimmed();
    EXPECT_LE(last, name);
    last = name;
  }
  EXPECT_EQ(live, 2 * (kEach - kEach / 10));
  ASSERT_EQ(r->SelectTag("WS_TAG"), 0);
  EXPECT_EQ(r->Seek("02N881"), 0);
  EXPECT_EQ(r->GetField("WRITER")->AsInt(), 2);
  EXPECT_EQ(r->GetField("NAME")->Trimmed(), "n881");
}

// A writer killed at any point of an append leaves every earlier record intact; the header
// repair makes the table whole again (counting a record written but not yet counted).
TEST(XbaseFiles, KilledWriterLeavesRepairableTable) {
  const std::string path = Path("killed");
  {
    Context ctx;
    ASSERT_NE(ctx.Create(path,
                         {{"ID", kTypeDouble, 8, 0, kAttrAutoIncrement},
                          {"VAL", kTypeInteger, 4},
                          {"NOTE", kTypeMemo, 4}},
                         {}),
              nullptr);
  }
  for (int round = 0; round < 4; ++round) {
    const pid_t pid = Spawn([&] {
      Context ctx;
      Table* t = ctx.Open(path);
      if (!t) return 1;
      for (;;) {
        t->AppendStart();
        const int next = int(t->RecCount()) + 1;
        t->GetField("VAL")->AssignInt(next * 3);
        t->GetField("NOTE")->AssignMemo("memo " + std::to_string(next));
        if (t->Append() != 0) return 2;
      }
    });
    // Let it write a while (however slowly it starts), then kill it wherever it is.
    const auto start = fs::file_size(path + ".dbf");
    for (int i = 0; i < 500 && fs::file_size(path + ".dbf") < start + 20 * 21; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(3 + 7 * round));
    kill(pid, SIGKILL);
    EXPECT_EQ(WaitExit(pid), 100 + SIGKILL);

    Context ctx;
    ASSERT_EQ(RepairDbfHeader(ctx, path + ".dbf"), 0) << ctx.ErrorMessage();
    int rc = 0;
    Table* t = ctx.Open(path, &rc);
    ASSERT_NE(t, nullptr) << rc << " " << ctx.ErrorMessage();
    ASSERT_GT(t->RecCount(), 0);
    double lastId = 0;
    for (rc = t->Top(); rc == 0; rc = t->Skip()) {
      const int r = int(t->RecNo());
      // A kill between taking a number and writing the record skips that number.
      ASSERT_GT(t->GetField("ID")->AsDouble(), lastId);
      lastId = t->GetField("ID")->AsDouble();
      ASSERT_EQ(t->GetField("VAL")->AsInt(), r * 3);
      ASSERT_EQ(t->GetField("NOTE")->Memo(), "memo " + std::to_string(r));
    }
    EXPECT_GT(t->NextAutoValue(), t->RecCount());  // no number is ever handed out twice
  }
}

// One process adds 10,000 records, each under a lock of the whole table whose keys are
// written when it goes, while another seeks and lists them: the reader finds every record
// the writer reported done, in key order, each whole, and never an index it cannot read.
TEST(XbaseFiles, ReaderFollowsAWriterHoldingTheTable) {
  const std::string path = Path("held");
  const FieldList fields = {{"ID", kTypeInteger, 4, 0, kAttrAutoIncrement},
                            {"NAME", kTypeText, 24},
                            {"FOLDER", kTypeInteger, 4}};
  const TagList tags = {{"ID_TAG", "ID", "", true},
                        {"NAME_TAG", "UPPER(NAME)", "", false},
                        {"FOLDER_TAG", "FOLDER", "", false}};
  {
    Context ctx;
    ASSERT_NE(ctx.Create(path, fields, tags), nullptr);
  }
  constexpr int kRecords = 10000;
  auto name = [](int recno) {
    char text[24];
    std::snprintf(text, sizeof text, "IMG_%06d.JPG", recno);
    return std::string(text);
  };
  // Records 1 .. *done are committed: the writer's Unlock has returned for them.
  void* shared = mmap(nullptr, sizeof(std::atomic<int>), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* done = new (shared) std::atomic<int>(0);
  const pid_t writer = Spawn([&] {
    Context ctx;
    ctx.settings.lockAttempts = 10000;
    ctx.settings.lockRetryDelayMs = 1;
    Table* t = ctx.Open(path);
    if (!t) return 1;
    for (int r = 1; r <= kRecords; ++r) {
      if (t->LockAll() != 0) return 2;
      t->AppendStart();
      t->Blank();
      t->GetField("NAME")->AssignString(name(r));
      t->GetField("FOLDER")->AssignInt(r % 7);
      if (t->Append() != 0 || t->RecNo() != r) return 3;
      // A change of the new record's key under the same hold.
      t->GetField("FOLDER")->AssignInt(r % 5);
      if (t->Write() != 0) return 4;
      if (t->Unlock() != 0) return 5;
      done->store(r);
    }
    return 0;
  });

  Context ctx;
  ctx.settings.lockAttempts = 10000;
  ctx.settings.lockRetryDelayMs = 1;
  int errors = 0;
  std::string firstError;
  ctx.SetErrorHook(
      [&](Context&, int, int, std::string_view p, std::string_view why, std::string_view) {
        if (errors++ == 0) firstError = std::string(p) + ": " + std::string(why);
      });
  Table* t = ctx.Open(path);
  ASSERT_NE(t, nullptr);
  int seeks = 0, misses = 0, disorder = 0;
  unsigned step = 7919u;
  for (int seen = 0; seen < kRecords && misses == 0;) {
    seen = done->load();
    if (seen == 0) {
      std::this_thread::yield();
      continue;
    }
    step = step * 1103515245u + 12345u;
    const int r = 1 + int(step % unsigned(seen));
    ++seeks;
    if (t->SelectTag("NAME_TAG") != 0 || t->Seek(name(r)) != 0 || t->RecNo() != r ||
        t->GetField("NAME")->Trimmed() != name(r) || t->GetField("ID")->AsInt() != r) {
      ++misses;
      break;
    }
    // A short list from there in key order: whole records, names rising.
    std::string last = name(r);
    for (int k = 0; k < 20 && t->Skip() == 0; ++k) {
      const std::string n = t->GetField("NAME")->Trimmed();
      if (n <= last || n != name(int(t->RecNo()))) ++disorder;
      last = n;
    }
    // Every committed record is in the folder tag under its changed key.
    if (t->SelectTag("FOLDER_TAG") != 0 || t->Seek(double(r % 5)) != 0) ++misses;
  }
  EXPECT_EQ(WaitExit(writer), 0);
  EXPECT_EQ(errors, 0) << firstError;
  EXPECT_EQ(misses, 0) << "of " << seeks << " seeks";
  EXPECT_EQ(disorder, 0);
  EXPECT_GT(seeks, 0);
  ASSERT_EQ(t->SelectTag("FOLDER_TAG"), 0);
  int listed = 0;
  for (int rc = t->Top(); rc == 0; rc = t->Skip(), ++listed)
    EXPECT_EQ(t->GetField("FOLDER")->AsInt(), int(t->RecNo() % 5));
  EXPECT_EQ(listed, kRecords);
  munmap(shared, sizeof(std::atomic<int>));
}

}  // namespace
