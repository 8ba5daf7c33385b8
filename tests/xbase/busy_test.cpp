// A table another handle holds is an answer (kBusy), never an engine error: the error hook
// stays silent, and nothing of the table changes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "test_env.h"
#include "xbase/dbf_format.h"
#include "xbase/file_io.h"
#include "xbase/lock_bytes.h"
#include "xbase/raw_file.h"
#include "xbase/table.h"

namespace fs = std::filesystem;
using namespace xbase;

namespace {

std::string Path(const std::string& name) {
  return (picora::test::MakeTempDir("xbb") / name).string();
}

// Counts what reaches the error hook.
struct HookCount {
  int calls = 0;
  void Install(Context& ctx) {
    ctx.SetErrorHook([this](Context&, int, int, std::string_view, std::string_view,
                            std::string_view) { ++calls; });
  }
};

// A table of five records (two deleted), a memo each, an index, and its files' bytes.
std::string MakeTable(const std::string& name) {
  const std::string path = Path(name);
  Context ctx;
  Table* t = ctx.Create(path, {{"N", kTypeInteger, 4}, {"NOTE", kTypeMemo, 4}},
                        {{"N", "N", "", false, false}});
  EXPECT_NE(t, nullptr);
  for (int i = 1; i <= 5; ++i) {
    t->AppendStart();
    t->GetField("N")->AssignInt(i);
    t->GetField("NOTE")->AssignMemo(std::string(100 * std::size_t(i), 'm'));
    EXPECT_EQ(t->Append(), 0);
  }
  t->Go(2);
  t->Delete();
  t->Go(4);
  t->Delete();
  // A memo rewritten larger leaves a dead block for a compression to take.
  t->Go(1);
  t->GetField("NOTE")->AssignMemo(std::string(2000, 'x'));
  EXPECT_EQ(t->Write(), 0);
  return path;
}

std::string Bytes(const std::string& path) {
  std::string all;
  for (const char* ext : {".dbf", ".fpt", ".cdx"}) all += picora::test::ReadFile(path + ext);
  return all;
}

using Operation = std::function<int(Table&)>;
struct Case {
  const char* name;
  Operation run;
};

const Case kMaintenance[] = {
    {"pack", [](Table& t) { return t.Pack(); }},
    {"pack memo", [](Table& t) { return t.PackMemo(); }},
    {"zap", [](Table& t) { return t.Zap(1, 2); }},
    {"add fields",
     [](Table& t) {
       return t.AddFields({{"EXTRA", kTypeInteger, 4}});
     }},
    {"drop fields", [](Table& t) { return t.DropFields({"NOTE"}); }},
};

TEST(XbaseBusy, OpenHeldExclusivelyElsewhereIsBusyAndUnraised) {
  const std::string path = MakeTable("held");
  Context a, b;
  HookCount hook;
  hook.Install(b);
  a.settings.sharing = Sharing::kExclusive;
  b.settings.lockAttempts = 1;
  ASSERT_NE(a.Open(path), nullptr);
  int rc = 0;
  EXPECT_EQ(b.Open(path, &rc), nullptr);
  EXPECT_EQ(rc, kBusy);
  EXPECT_EQ(b.OpenRaw(path + ".dbf", &rc), nullptr);
  EXPECT_EQ(rc, kBusy);
  EXPECT_EQ(b.OpenRaw(path + ".missing", &rc), nullptr);
  EXPECT_EQ(rc, kNoOpen);
  EXPECT_EQ(hook.calls, 0);
  EXPECT_EQ(b.Error(), 0);
}

// Every operation that rewrites or cuts the files answers kBusy while another handle, of
// this process or another, has the table open; once the other handle is gone it runs.
TEST(XbaseBusy, MaintenanceRefusedWhileAnotherHandleHasTheTable) {
  for (const bool otherProcess : {false, true}) {
    for (const Case& c : kMaintenance) {
      SCOPED_TRACE(std::string(c.name) + (otherProcess ? " (other process)" : ""));
      const std::string path = MakeTable("busy");
      const std::string before = Bytes(path);
      Context ctx;
      HookCount hook;
      hook.Install(ctx);
      ctx.settings.lockAttempts = 2;
      ctx.settings.lockRetryDelayMs = 1;
      Table* t = ctx.Open(path);
      ASSERT_NE(t, nullptr);

      int toChild[2], fromChild[2];
      ASSERT_EQ(pipe(toChild), 0);
      ASSERT_EQ(pipe(fromChild), 0);
      pid_t child = -1;
      Context other;
      if (otherProcess) {
        child = fork();
        if (child == 0) {
          Context mine;
          const bool opened = mine.Open(path) != nullptr;
          char c = opened ? 'o' : 'x', go = 0;
          (void)!write(fromChild[1], &c, 1);
          (void)!read(toChild[0], &go, 1);  // held until the parent has tried
          _exit(0);
        }
        char c = 0;
        ASSERT_EQ(read(fromChild[0], &c, 1), 1);
        ASSERT_EQ(c, 'o');
      } else {
        ASSERT_NE(other.Open(path), nullptr);
      }
      EXPECT_EQ(c.run(*t), kBusy);
      EXPECT_EQ(hook.calls, 0);
      EXPECT_EQ(ctx.Error(), 0);
      // The refused handle goes on as before.
      EXPECT_EQ(t->RecCount(), 5);
      ASSERT_EQ(t->Go(3), 0);
      EXPECT_EQ(t->GetField("NOTE")->Memo(), std::string(300, 'm'));
      EXPECT_EQ(ctx.Close(t), 0);
      EXPECT_EQ(Bytes(path), before);

      // Released: the same operation now runs.
      if (otherProcess) {
        (void)!write(toChild[1], "g", 1);
        int status = 0;
        waitpid(child, &status, 0);
      } else {
        other.CloseAll();
      }
      for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
      t = ctx.Open(path);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(c.run(*t), 0) << ctx.ErrorMessage();
    }
  }
}

// Opening reads the index under its lock byte. Another opener (of this process or
// another) holds that byte shared and must not refuse the open; a writer between a record
// and its keys holds it alone and does.
TEST(XbaseBusy, OpenWaitsForAWriterOfTheIndexButNotForAnotherOpener) {
  const std::string path = MakeTable("opening");
  struct Case {
    const char* holder;
    bool exclusive;
    int expected;
  };
  const Case cases[] = {{"another opener", false, 0}, {"a writer", true, kLocked}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.holder);
    const int fd = ::open((path + ".dbf").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(TryLockRange(fd, kIndexLockByte, 1, c.exclusive), LockResult::kLocked);
    Context ctx;
    ctx.settings.lockAttempts = 2;
    ctx.settings.lockRetryDelayMs = 1;
    int rc = -1;
    Table* t = ctx.Open(path, &rc);
    EXPECT_EQ(rc, c.expected);
    if (c.expected == 0) {
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->RecCount(), 5);
    } else {
      EXPECT_EQ(t, nullptr);
    }
    ::close(fd);
  }
}

// Another process appends inside its whole-table hold (the catalog's name lock): between
// the record and its count the file is a record longer than the count says. An open reads
// the count again under the append byte, which that hold covers; it waits the hold out
// (here longer than the engine's three tries of 100 ms) instead of answering kLocked.
TEST(XbaseBusy, OpenWaitsOutAnAppendInsideAnotherProcesssWholeTableHold) {
  const std::string path = MakeTable("appending");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    const int fd = ::open((path + ".dbf").c_str(), O_RDWR | O_CLOEXEC);
    if (fd < 0 || TryLockRange(fd, kTableLockStart, kTableLockLength, true) != LockResult::kLocked)
      _exit(1);
    BYTE count[4];
    StoreLE32(count, 4);  // the fifth record written, not counted yet
    if (::pwrite(fd, count, 4, kDbfCountOffset) != 4) _exit(2);
    (void)!write(ready[1], "r", 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    StoreLE32(count, 5);
    if (::pwrite(fd, count, 4, kDbfCountOffset) != 4) _exit(3);
    _exit(0);  // the hold ends with the process
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  Context ctx;  // the engine's usual tries: three, 100 ms apart
  int rc = -1;
  Table* t = ctx.Open(path, &rc);
  EXPECT_EQ(rc, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->RecCount(), 5);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  close(ready[0]);
  close(ready[1]);
}

}  // namespace
