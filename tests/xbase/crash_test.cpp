// A writer killed at any moment (kill -9) loses nothing it reported done, and the next open
// finds the table sound: records, count and every tag agree with what was committed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>

#include "dbf_reader.h"
#include "test_env.h"
#include "xbase/repair.h"
#include "xbase/restructure.h"
#include "xbase/table.h"

using namespace xbase;

namespace {

const FieldList kFields = {{"ID", kTypeInteger, 4, 0, kAttrAutoIncrement},
                           {"NAME", kTypeText, 16},
                           {"NOTE", kTypeMemo, 4}};
const TagList kTags = {{"ID_TAG", "ID", "", true, false},
                       {"NAME_TAG", "UPPER(NAME)", "", false, false}};

std::string Name(char kind, int n) {
  return std::string(1, kind).append(std::to_string(n));
}

// The child: appends rows and renames earlier ones, telling the parent through `out`
// what it is about to do ("?") and what has returned done ("!"), one line each.
[[noreturn]] void Writer(const std::string& path, int out, unsigned seed, int first) {
  Context ctx;
  Table* t = ctx.Open(path);
  if (!t) _exit(1);
  std::mt19937 rng(seed);
  auto say = [&](char what, char kind, std::int64_t recno, const std::string& name) {
    char line[96];
    const int n = std::snprintf(line, sizeof line, "%c%c %lld %s\n", what, kind,
                                static_cast<long long>(recno), name.c_str());
    if (write(out, line, std::size_t(n)) != n) _exit(2);
  };
  for (int i = first;; ++i) {
    const std::int64_t count = t->RecCount();
    if (count > 0 && rng() % 3 == 0) {
      const std::int64_t r = std::int64_t(rng() % std::uint64_t(count)) + 1;
      const std::string name = Name('e', i);
      say('?', 'E', r, name);
      if (t->Go(r) != 0) _exit(3);
      t->GetField("NAME")->AssignString(name);
      t->GetField("NOTE")->AssignMemo(name + "|" + std::string(rng() % 300, 'm'));
      if (t->Write() != 0) _exit(4);
      say('!', 'E', r, name);
    } else {
      const std::string name = Name('a', i);
      say('?', 'A', count + 1, name);
      t->AppendStart();
      t->Blank();
      t->GetField("NAME")->AssignString(name);
      t->GetField("NOTE")->AssignMemo(name + "|");
      if (t->Append() != 0) _exit(5);
      say('!', 'A', t->RecNo(), name);
    }
  }
}

// Opens the table as the catalog does after a crash: a header the length disagrees with is
// repaired, an index that cannot be used is rebuilt.
Table* OpenAfterCrash(Context& ctx, const std::string& path) {
  int rc = 0;
  Table* t = ctx.Open(path, &rc);
  if (!t && rc == kErrData) {
    ctx.ClearError();
    if (RepairDbfHeader(ctx, path + ".dbf") != 0) return nullptr;
    t = ctx.Open(path, &rc);
  }
  if (!t && rc == kNoOpen) {
    ctx.settings.autoOpenIndex = false;
    t = ctx.Open(path, &rc);
    ctx.settings.autoOpenIndex = true;
    if (!t || t->CreateIndex(kTags) != 0) return nullptr;
  }
  return t;
}

// A writer child: `body` runs in a process of its own, writing its reports to the pipe it
// is given; the parent reads them from `reports`.
template <typename Body>
pid_t StartWriter(int& reports, Body body) {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    body(fds[1]);
  }
  close(fds[1]);
  reports = fds[0];
  return pid;
}

// Kills the writer wherever it is and appends what it reported to `all`; a failure naming
// the writer's exit code when it had stopped by itself.
testing::AssertionResult KillWriter(pid_t pid, int reports, std::string& all) {
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  char buf[4096];
  for (ssize_t n; (n = read(reports, buf, sizeof buf)) > 0;) all.append(buf, std::size_t(n));
  close(reports);
  if (WIFSIGNALED(status)) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "the writer stopped by itself, exit code "
                                     << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

TEST(XbaseCrash, KilledWriterLosesNothingCommittedAndLeavesTagsCurrent) {
  const std::string path = (picora::test::MakeTempDir("xbk") / "crash").string();
  {
    Context ctx;
    ASSERT_NE(ctx.Create(path, kFields, kTags), nullptr);
  }
  std::map<std::int64_t, std::string> committed;  // record -> name
  std::map<std::int64_t, std::string> memoOf;     // record -> what its memo starts with
  std::mt19937 rng(11);
  int next = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int reports = -1;
    const pid_t pid =
        StartWriter(reports, [&](int out) { Writer(path, out, unsigned(round), next); });
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2 + rng() % 25));
    // What the child reported: done lines are committed; the last intent may or may not be.
    std::string all;
    ASSERT_TRUE(KillWriter(pid, reports, all));
    char inFlightKind = 0;
    std::int64_t inFlightRecno = 0;
    std::string inFlightName;
    for (std::size_t at = 0; at < all.size();) {
      const std::size_t end = all.find('\n', at);
      if (end == std::string::npos) break;  // a line cut by the kill
      const std::string line = all.substr(at, end - at);
      at = end + 1;
      char what = 0, kind = 0, name[64] = {};
      long long recno = 0;
      ASSERT_EQ(std::sscanf(line.c_str(), "%c%c %lld %63s", &what, &kind, &recno, name), 4);
      if (what == '?') {
        inFlightKind = kind;
        inFlightRecno = recno;
        inFlightName = name;
      } else {
        committed[recno] = name;
        memoOf[recno] = name;
        inFlightKind = 0;
      }
      next = std::max(next, std::atoi(name + 1) + 1);
    }

    Context ctx;
    Table* t = OpenAfterCrash(ctx, path);
    ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
    const std::int64_t count = t->RecCount();
    const std::int64_t known = committed.empty() ? 0 : committed.rbegin()->first;
    ASSERT_GE(count, known);
    ASSERT_LE(count, known + (inFlightKind == 'A' ? 1 : 0));
    std::int64_t lastId = 0;
    for (std::int64_t r = 1; r <= count; ++r) {
      ASSERT_EQ(t->Go(r), 0);
      const std::string name = t->GetField("NAME")->Trimmed();
      const bool inFlight = inFlightKind && inFlightRecno == r && name == inFlightName;
      if (!inFlight) {
        ASSERT_TRUE(committed.count(r)) << "record " << r;
        ASSERT_EQ(name, committed[r]) << "record " << r;
      }
      committed[r] = name;
      // The record the kill cut into may hold its new memo (rewritten in place) with its
      // old name; every other record's memo is the one last committed for it.
      const std::string memo = t->GetField("NOTE")->Memo();
      std::string& expect = memoOf[r];
      if (inFlightKind && inFlightRecno == r && memo.rfind(inFlightName + "|", 0) == 0)
        expect = inFlightName;
      EXPECT_EQ(memo.substr(0, expect.size() + 1), expect + "|") << "record " << r;
      // A kill may skip a number, never hand one out twice.
      EXPECT_GT(t->GetField("ID")->AsInt(), lastId) << "record " << r;
      lastId = t->GetField("ID")->AsInt();
    }
    // Every tag has every record under its current key.
    for (Tag* tag : t->Tags()) EXPECT_EQ(tag->EntryCount(), count) << tag->Name();
    ASSERT_EQ(t->SelectTag("NAME_TAG"), 0);
    for (const auto& [r, name] : committed) {
      std::string upper = name;
      for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
      bool found = false;
      for (int rc = t->Seek(upper + " "); rc == 0 && !found; rc = t->SeekNext(upper + " "))
        found = t->RecNo() == r;
      EXPECT_TRUE(found) << "record " << r << " by NAME_TAG";
    }
    ASSERT_EQ(t->SelectTag("ID_TAG"), 0);
    for (std::int64_t r = 1; r <= count; ++r) {
      ASSERT_EQ(t->Go(r), 0);
      const double id = t->GetField("ID")->AsDouble();
      ASSERT_EQ(t->Seek(id), 0) << "record " << r << " by ID_TAG";
      EXPECT_EQ(t->RecNo(), r);
    }
    EXPECT_EQ(ctx.Error(), 0) << ctx.ErrorMessage();
  }
  const std::string read = xbase::test::RunReader(path + ".dbf");
  EXPECT_NE(read.find("deleted 0\n"), std::string::npos) << read.substr(0, 500);
}

// A writer that holds the table and adds 10,000 records at a time, inside an optimisation
// bracket or under the lock alone, and renames an earlier record now and then: its keys are
// written once, when the lock goes. Killed anywhere, it leaves every row it reported done,
// only whole rows besides, and an index the next open accepts or rebuilds.
constexpr int kHeldAppends = 10000;

std::string HeldName(std::int64_t recno, bool renamed) {
  return Name('n', int(recno)) + (renamed ? "x" : "");
}

// Ends a writer child that met an error, leaving the engine's message on stderr so that the
// parent's failure says more than the exit code.
[[noreturn]] void Stop(Context& ctx, int code) {
  std::fprintf(stderr, "writer stops with %d: %s\n", code, ctx.ErrorMessage().c_str());
  _exit(code);
}

[[noreturn]] void HeldWriter(const std::string& path, int out, bool bracket) {
  Context ctx;
  ctx.settings.writeBuffering = Buffering::kOn;
  // Small bounds, so that holds also write what they keep back midway.
  ctx.settings.memoryLimit = std::size_t(1) << 16;
  ctx.settings.indexCacheMemory = 48 * kIndexPageSize;
  Table* t = ctx.Open(path);
  if (!t) Stop(ctx, 1);
  std::mt19937 rng(unsigned(::getpid()));
  for (;;) {
    if (t->LockAll() != 0) Stop(ctx, 2);
    if (bracket) ctx.StartBuffering();
    for (int i = 0; i < kHeldAppends; ++i) {
      const std::int64_t recno = t->RecCount() + 1;
      t->AppendStart();
      t->Blank();
      t->GetField("NAME")->AssignString(HeldName(recno, false));
      t->GetField("NOTE")->AssignMemo(HeldName(recno, false) + "|");
      if (t->Append() != 0) Stop(ctx, 3);
      if (i % 500 == 499) {
        const std::int64_t r = std::int64_t(rng() % std::uint64_t(recno)) + 1;
        if (t->Go(r) != 0) Stop(ctx, 4);
        const bool renamed = t->GetField("NAME")->Trimmed() == HeldName(r, false);
        t->GetField("NAME")->AssignString(HeldName(r, renamed));
        if (t->Write() != 0) Stop(ctx, 5);
      }
    }
    if (bracket && ctx.SuspendBuffering() != 0) Stop(ctx, 6);
    if (t->Unlock() != 0) Stop(ctx, 7);
    char line[32];
    const int n = std::snprintf(line, sizeof line, "%lld\n", static_cast<long long>(t->RecCount()));
    if (write(out, line, std::size_t(n)) != n) Stop(ctx, 8);
  }
}

TEST(XbaseCrash, KilledHolderOfTheTableLeavesCommittedRowsAndASoundIndex) {
  const std::string path = (picora::test::MakeTempDir("xbh") / "held").string();
  {
    Context ctx;
    ASSERT_NE(ctx.Create(path, kFields, kTags), nullptr);
  }
  std::int64_t committed = 0;
  std::mt19937 rng(5);
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int reports = -1;
    const pid_t pid = StartWriter(reports, [&](int out) { HeldWriter(path, out, round % 2 == 0); });
    ASSERT_GT(pid, 0);
    // After its first hold is done (however slowly the build runs), anywhere in a later one.
    std::string all;
    char buf[512];
    if (const ssize_t n = read(reports, buf, sizeof buf); n > 0) all.append(buf, std::size_t(n));
    std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 200));
    ASSERT_TRUE(KillWriter(pid, reports, all));
    for (std::size_t at = 0, end; (end = all.find('\n', at)) != std::string::npos; at = end + 1)
      committed = std::max<std::int64_t>(committed, std::atoll(all.c_str() + at));

    Context ctx;
    Table* t = OpenAfterCrash(ctx, path);
    ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
    const std::int64_t count = t->RecCount();
    ASSERT_GE(count, committed);
    // Rows past the last reported hold are whole ones of a write midway or at the end of
    // the hold the kill cut short. Those, and a sample of the older ones, are read whole
    // and, now and then, found through the name tag under their current names.
    for (Tag* tag : t->Tags()) ASSERT_EQ(tag->EntryCount(), count) << tag->Name();
    ASSERT_EQ(t->SelectTag("NAME_TAG"), 0);
    for (std::int64_t r = 1; r <= count; ++r) {
      if (r <= committed && r % 97 != 0) continue;
      ASSERT_EQ(t->Go(r), 0);
      const std::string name = t->GetField("NAME")->Trimmed();
      ASSERT_TRUE(name == HeldName(r, true) || name == HeldName(r, false)) << "record " << r;
      ASSERT_EQ(t->GetField("NOTE")->Memo(), HeldName(r, false) + "|") << "record " << r;
      if (r % 7 != 0 && r != count) continue;
      std::string key = name;
      for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
      ASSERT_EQ(t->Seek(key + " "), 0) << "record " << r;
      EXPECT_EQ(t->RecNo(), r);
    }
    ASSERT_EQ(t->SelectTag("ID_TAG"), 0);
    ASSERT_EQ(t->Bottom(), 0);
    EXPECT_EQ(t->RecNo(), count);
    EXPECT_EQ(ctx.Error(), 0) << ctx.ErrorMessage();
    committed = count;
  }
  const std::string read = xbase::test::RunReader(path + ".dbf");
  EXPECT_NE(read.find("deleted 0\n"), std::string::npos) << read.substr(0, 500);
  EXPECT_NE(read.find(HeldName(committed, false)), std::string::npos) << read.substr(0, 500);
}

// Many columns and tags: a creation takes long enough for kills to land inside it.
FieldList WideFields() {
  FieldList fields = kFields;
  for (int i = 0; i < 60; ++i) fields.push_back({"F" + std::to_string(i), kTypeText, 20});
  return fields;
}

TagList WideTags() {
  TagList tags = kTags;
  for (int i = 0; i < 12; ++i)
    tags.push_back({"F" + std::to_string(i) + "_TAG", "F" + std::to_string(i), "", false, false});
  return tags;
}

// The child: creates tables t<first>, t<first+1>, ... one after the other, saying which it
// is about to create ("?") and which is done ("!").
[[noreturn]] void Creator(const std::string& dir, int out, int first) {
  const FieldList fields = WideFields();
  const TagList tags = WideTags();
  for (int i = first;; ++i) {
    const std::string line = "? " + std::to_string(i) + "\n";
    if (write(out, line.data(), line.size()) != ssize_t(line.size())) _exit(2);
    Context ctx;
    if (!ctx.Create(dir + "/t" + std::to_string(i), fields, tags)) _exit(3);
    ctx.CloseAll();
    const std::string done = "! " + std::to_string(i) + "\n";
    if (write(out, done.data(), done.size()) != ssize_t(done.size())) _exit(4);
  }
}

TEST(XbaseCrash, KilledCreatorLeavesNoHalfMadeTable) {
  const std::filesystem::path dir = picora::test::MakeTempDir("xbc");
  std::mt19937 rng(17);
  int next = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int reports = -1;
    const pid_t pid = StartWriter(reports, [&](int out) { Creator(dir.string(), out, next); });
    ASSERT_GT(pid, 0);
    std::string all;
    char buf[512];
    if (const ssize_t n = read(reports, buf, sizeof buf); n > 0) all.append(buf, std::size_t(n));
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 20000));
    ASSERT_TRUE(KillWriter(pid, reports, all));
    // The table being made when the kill came: the last one begun.
    const std::size_t at = all.rfind("? ");
    ASSERT_NE(at, std::string::npos);
    const int cut = std::atoi(all.c_str() + at + 2);
    next = cut + 1;

    // Every table there opens with its index as made, needing no repair; the one cut short
    // is whole or not there at all.
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".dbf" || name.front() == '.') continue;
      Context ctx;
      int rc = 0;
      Table* t = ctx.Open(entry.path().string(), &rc);
      ASSERT_NE(t, nullptr) << name << ": answer " << rc << " " << ctx.ErrorMessage();
      EXPECT_EQ(t->RecCount(), 0) << name;
      EXPECT_EQ(t->Tags().size(), WideTags().size()) << name;
      EXPECT_EQ(ctx.Error(), 0) << name << ": " << ctx.ErrorMessage();
    }
    // Made again under the same name (safety on), as a program would on its next start
    // when the table is missing: what the cut creation left is no obstacle, and goes.
    const std::string cutPath = (dir / ("t" + std::to_string(cut))).string();
    if (!std::filesystem::exists(cutPath + ".dbf")) {
      Context ctx;
      int rc = 0;
      ASSERT_NE(ctx.Create(cutPath, WideFields(), WideTags(), &rc), nullptr)
          << "answer " << rc << " " << ctx.ErrorMessage();
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir))
      EXPECT_NE(entry.path().filename().string().rfind(".t" + std::to_string(cut) + "~", 0), 0u)
          << "left behind: " << entry.path().filename();
  }
}

// ---------------------------------------------------------------- column changes

// A table whose memos do not lie in record order: every third record's memo was rewritten
// longer and moved to the end, so the memo file a change writes afresh is laid out
// otherwise, and a records file beside the other generation's memo file reads wrong memos.
const FieldList kChangeFields = {{"ID", kTypeInteger, 4, 0, kAttrAutoIncrement},
                                 {"NAME", kTypeText, 16},
                                 {"CODE", kTypeText, 8},
                                 {"NOTE", kTypeMemo, 4}};
const TagList kChangeTags = {{"ID_TAG", "ID", "", true, false},
                             {"NAME_TAG", "UPPER(NAME)", "", false, false},
                             {"CODE_TAG", "CODE", "", false, false}};
constexpr int kChangeRows = 60;

std::string ChangeName(int i) {
  return "row" + std::to_string(i);
}
std::string ChangeMemo(int i, std::size_t pad) {
  return "note of " + ChangeName(i) + "|" + std::string(pad, char('a' + i % 26));
}

void MakeChangeTable(const std::string& path) {
  Context ctx;
  Table* t = ctx.Create(path, kChangeFields, kChangeTags);
  ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
  for (int i = 1; i <= kChangeRows; ++i) {
    t->AppendStart();
    t->Blank();
    t->GetField("NAME")->AssignString(ChangeName(i));
    t->GetField("CODE")->AssignString("c" + std::to_string(i % 7));
    t->GetField("NOTE")->AssignMemo(ChangeMemo(i, 10));
    ASSERT_EQ(t->Append(), 0) << ctx.ErrorMessage();
  }
  for (int i = 1; i <= kChangeRows; i += 3) {
    ASSERT_EQ(t->Go(i), 0);
    t->GetField("NOTE")->AssignMemo(ChangeMemo(i, 900));
    ASSERT_EQ(t->Write(), 0) << ctx.ErrorMessage();
  }
}

// Every record is there with its own name and code, its memo is its own (when the table
// has memos: it starts with its name), each tag finds it, and the reader reads the table.
void ExpectWhole(Table& t, const std::string& path) {
  ASSERT_EQ(t.RecCount(), kChangeRows);
  const bool memos = t.GetField("NOTE") != nullptr;
  for (int i = 1; i <= kChangeRows; ++i) {
    ASSERT_EQ(t.Go(i), 0);
    ASSERT_EQ(t.GetField("NAME")->Trimmed(), ChangeName(i));
    if (Field* code = t.GetField("CODE")) {
      EXPECT_EQ(code->Trimmed(), "c" + std::to_string(i % 7));
    }
    if (memos) {
      EXPECT_EQ(t.GetField("NOTE")->Memo(), ChangeMemo(i, i % 3 == 1 ? 900 : 10)) << "record " << i;
    }
  }
  for (Tag* tag : t.Tags()) EXPECT_EQ(tag->EntryCount(), kChangeRows) << tag->Name();
  ASSERT_EQ(t.SelectTag("NAME_TAG"), 0);
  for (int i = 1; i <= kChangeRows; i += 7) {
    std::string key = ChangeName(i);
    for (char& c : key) c = char(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_EQ(t.Seek(key + " "), 0) << ChangeName(i);
    EXPECT_EQ(t.RecNo(), i);
  }
  const std::string read = xbase::test::RunReader(path + ".dbf");
  EXPECT_NE(read.find("NAME=" + ChangeName(kChangeRows)), std::string::npos) << read.substr(0, 500);
  EXPECT_EQ(read.find("Traceback"), std::string::npos) << read.substr(0, 2000);
}

// The names of the table's columns, in order.
std::string ColumnsOf(Table& t) {
  std::string names;
  for (const FieldInfo& f : t.FieldInfos()) names += f.name + " ";
  return names;
}

// Only the table's own files are in its folder.
void ExpectOnlyTableFiles(const std::string& path) {
  const std::filesystem::path table(path);
  for (const auto& entry : std::filesystem::directory_iterator(table.parent_path())) {
    const std::string name = entry.path().filename().string();
    EXPECT_EQ(name.rfind(table.filename().string() + ".", 0), 0u) << "left behind: " << name;
  }
}

int g_killAtStep = -1;
void KillAtStep(int step) {
  if (step == g_killAtStep) ::kill(::getpid(), SIGKILL);
}

// A column change killed after each step of its switch to the new files: the next open
// finds the old table whole (killed before the new files were named) or the new one whole,
// never a records file beside the other generation's memo file or index; and the next
// change leaves nothing of the killed one behind.
TEST(XbaseCrash, ColumnChangeKilledAtEachStepLeavesTheOldOrTheNewTableWhole) {
  struct Case {
    const char* name;
    int (*change)(Table&);
    const char* oldColumns;
    const char* newColumns;
  };
  const Case cases[] = {
      {"add a column",
       [](Table& t) {
         return t.AddFields({{"EXTRA", kTypeInteger, 4}});
       },
       "ID NAME CODE NOTE ", "ID NAME CODE NOTE EXTRA "},
      {"drop the memo column", [](Table& t) { return t.DropFields({"NOTE"}); },
       "ID NAME CODE NOTE ", "ID NAME CODE "},
      {"drop a tagged column", [](Table& t) { return t.DropFields({"CODE"}); },
       "ID NAME CODE NOTE ", "ID NAME NOTE "},
  };
  constexpr int kSteps = 5;  // the new files whole, the marker, memo file, index, records
  for (const Case& c : cases) {
    for (int step = 0; step < kSteps; ++step) {
      SCOPED_TRACE(std::string(c.name) + ", killed after step " + std::to_string(step));
      const std::string path = (picora::test::MakeTempDir("xbcol") / "changed").string();
      MakeChangeTable(path);
      const pid_t pid = fork();
      if (pid == 0) {
        g_killAtStep = step;
        SetColumnChangeStepHook(&KillAtStep);
        Context ctx;
        Table* t = ctx.Open(path);
        if (!t) _exit(1);
        c.change(*t);
        _exit(2);  // the step was never reached
      }
      ASSERT_GT(pid, 0);
      int status = 0;
      ASSERT_EQ(waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFSIGNALED(status)) << "exit code " << WEXITSTATUS(status);

      Context ctx;
      Table* t = ctx.Open(path);
      ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
      EXPECT_EQ(ColumnsOf(*t), step == 0 ? c.oldColumns : c.newColumns);
      ExpectWhole(*t, path);
      EXPECT_EQ(t->GetTag("CODE_TAG") != nullptr, t->GetField("CODE") != nullptr);
      EXPECT_EQ(std::filesystem::exists(path + ".fpt"), t->GetField("NOTE") != nullptr);
      // The next change finds its way and tidies up after the killed one.
      ASSERT_EQ(t->AddFields({{"LATER", kTypeInteger, 4}}), 0) << ctx.ErrorMessage();
      ExpectWhole(*t, path);
      ctx.CloseAll();
      ExpectOnlyTableFiles(path);
    }
  }
}

// A writer that rewrites a memo and changes the columns, over and over (a column added, then
// dropped again), killed at random moments over many rounds: every open after a kill finds
// every record with its own memo.
TEST(XbaseCrash, ColumnChangesKilledAtRandomNeverMixTheTablesFiles) {
  const std::string path = (picora::test::MakeTempDir("xbcolrandom") / "changed").string();
  MakeChangeTable(path);
  std::mt19937 rng(23);
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int reports = -1;
    const pid_t pid = StartWriter(reports, [&](int out) {
      Context ctx;
      Table* t = ctx.Open(path);
      if (!t) _exit(1);
      for (std::mt19937 mine{unsigned(round)};;) {
        const int i = int(mine() % kChangeRows) + 1;
        if (t->Go(i) != 0) _exit(3);
        t->GetField("NOTE")->AssignMemo(ChangeMemo(i, i % 3 == 1 ? 900 : 10));
        if (t->Write() != 0) _exit(4);
        const int rc = t->GetField("EXTRA") ? t->DropFields({"EXTRA"})
                                            : t->AddFields({{"EXTRA", kTypeInteger, 4}});
        if (rc != 0) _exit(5);
        if (write(out, "!", 1) != 1) _exit(6);
      }
    });
    ASSERT_GT(pid, 0);
    // After the first change is done (however slowly the build runs), anywhere in a later one.
    char first = 0;
    ASSERT_EQ(read(reports, &first, 1), 1);
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
    std::string all;
    ASSERT_TRUE(KillWriter(pid, reports, all));

    Context ctx;
    Table* t = ctx.Open(path);
    ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
    ExpectWhole(*t, path);
    EXPECT_EQ(ctx.Error(), 0) << ctx.ErrorMessage();
  }
  // What the changes cut short left goes with the next one.
  Context ctx;
  Table* t = ctx.Open(path);
  ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
  ASSERT_EQ(t->AddFields({{"LATER", kTypeInteger, 4}}), 0) << ctx.ErrorMessage();
  ctx.CloseAll();
  ExpectOnlyTableFiles(path);
}

}  // namespace
