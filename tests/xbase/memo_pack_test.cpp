// Memo compression: a normal run, and runs stopped dead at each of their stages as a crash
// would stop them, after which the next open (or the next compression) must find every
// record's memos as they were.
#include "xbase/memo_pack.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "test_env.h"
#include "xbase/table.h"

namespace fs = std::filesystem;
using namespace xbase;

namespace {

struct Row {
  std::string note, thumb;
  bool deleted = false;
};

// Text that names its record and version all along, so a memo read through a moved block
// never passes for the right one.
std::string Pattern(int record, int version, std::size_t size) {
  const std::string tag =
      std::string("r").append(std::to_string(record)).append("v").append(std::to_string(version)) +
      "|";
  std::string s;
  while (s.size() < size) s += tag;
  s.resize(size);
  return s;
}

std::string Binary(int seed, std::size_t size) {
  std::string s(size, '\0');
  for (std::size_t i = 0; i < size; ++i) s[i] = char((i * 7 + std::size_t(seed)) % 251);
  return s;
}

// A table whose memo blocks move when compacted: grown notes leave their old blocks dead,
// emptied notes leave gaps, thumbnails are rewritten in place, deleted records keep their
// memos. The live memos come to more than the 1 MiB the copy moves at a time, so a stop
// during the copy leaves it half done.
std::vector<Row> MakeTable(const std::string& path) {
  Context ctx;
  ctx.settings.memoBlockSize = 64;
  Table* t = ctx.Create(
      path, {{"N", kTypeInteger, 4}, {"NOTE", kTypeMemo, 4}, {"THUMB", kTypeBinaryMemo, 4}},
      {{"N_TAG", "N", ""}});
  if (!t) {
    ADD_FAILURE() << ctx.ErrorMessage();
    return {};
  }
  constexpr int kRows = 40;
  std::vector<Row> rows(kRows);
  for (int i = 1; i <= kRows; ++i) {
    Row& r = rows[std::size_t(i - 1)];
    r.note = Pattern(i, 0, 40000 + 101 * std::size_t(i));
    r.thumb = i % 3 ? Binary(i, 3000 + std::size_t(i)) : "";
    t->AppendStart();
    t->Blank();
    t->GetField("N")->AssignInt(i);
    t->GetField("NOTE")->AssignMemo(r.note);
    t->GetField("THUMB")->AssignMemo(r.thumb);
    EXPECT_EQ(t->Append(), 0);
  }
  for (int i = 1; i <= kRows; ++i) {
    Row& r = rows[std::size_t(i - 1)];
    EXPECT_EQ(t->Go(i), 0);
    if (i % 4 == 1) {
      r.note = Pattern(i, 1, 45000 + std::size_t(i));
      t->GetField("NOTE")->AssignMemo(r.note);
    } else if (i % 5 == 2) {
      r.note.clear();
      t->GetField("NOTE")->AssignMemo(r.note);
    }
    if (i % 7 == 0 && !r.thumb.empty()) {
      r.thumb = Binary(i + 1, 100);
      t->GetField("THUMB")->AssignMemo(r.thumb);
    }
    EXPECT_EQ(t->Write(), 0);
    if (i % 6 == 3) {
      EXPECT_EQ(t->Delete(), 0);
      r.deleted = true;
    }
  }
  return rows;
}

void ExpectRows(Table* t, const std::vector<Row>& rows, const std::string& what) {
  ASSERT_EQ(t->RecCount(), std::int64_t(rows.size())) << what;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::int64_t r = std::int64_t(i) + 1;
    ASSERT_EQ(t->Go(r), 0) << what;
    EXPECT_EQ(t->GetField("N")->AsInt(), r) << what;
    EXPECT_EQ(t->Deleted(), rows[i].deleted) << what << ", record " << r;
    // Compared whole but reported briefly: the memos are long.
    EXPECT_TRUE(t->GetField("NOTE")->Memo() == rows[i].note) << what << ", NOTE of record " << r;
    EXPECT_TRUE(t->GetField("THUMB")->Memo() == rows[i].thumb) << what << ", THUMB of record " << r;
  }
  EXPECT_EQ(t->context().Error(), 0) << what << ": " << t->context().ErrorMessage();
}

std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

TEST(XbaseMemoPack, CompactsInPlaceAndLeavesNothingBehind) {
  const fs::path dir = picora::test::MakeTempDir("memopack");
  const std::string path = (dir / "photos").string(), fpt = path + ".fpt";
  std::vector<Row> rows = MakeTable(path);
  const auto before = fs::file_size(fpt);
  Context a, b;
  Table* ta = a.Open(path);
  Table* tb = b.Open(path);
  ASSERT_TRUE(ta && tb);
  // Another handle of the files must not see its memos move: refused while it is open.
  EXPECT_EQ(ta->PackMemo(), kBusy);
  EXPECT_EQ(fs::file_size(fpt), before);
  ExpectRows(tb, rows, "the other handle, refused");
  b.CloseAll();
  ASSERT_EQ(ta->PackMemo(), 0) << a.ErrorMessage();
  tb = b.Open(path);
  ASSERT_NE(tb, nullptr);
  const auto after = fs::file_size(fpt);
  EXPECT_LT(after, before);
  EXPECT_GT(after, 1u << 20);  // the copy takes more than one step (the stop test needs it)
  EXPECT_EQ(Listing(dir), (std::set<std::string>{"photos.cdx", "photos.dbf", "photos.fpt"}));
  ExpectRows(ta, rows, "the compressing handle");
  ExpectRows(tb, rows, "the other handle");

  // Nothing moves a second time; a new memo goes right after the compacted ones.
  b.CloseAll();
  ASSERT_EQ(ta->PackMemo(), 0);
  tb = b.Open(path);
  ASSERT_NE(tb, nullptr);
  EXPECT_EQ(fs::file_size(fpt), after);
  ASSERT_EQ(tb->Go(2), 0);
  rows[1].note = "after";
  tb->GetField("NOTE")->AssignMemo(rows[1].note);
  ASSERT_EQ(tb->Write(), 0);
  EXPECT_EQ(fs::file_size(fpt), after + 64);
  ExpectRows(ta, rows, "after a new memo");
}

constexpr int kStopped = 42;
int stopStage = 0;

void StopAt(int stage) {
  if (stage == stopStage) _exit(kStopped);
}

// Opens the table in a child process that stops dead at `stage` of a memo compression (its
// own when `pack`, or the one the open finishes) and returns the child's exit code.
int RunStopped(const std::string& path, int stage, bool pack) {
  const pid_t pid = fork();
  if (pid == 0) {
    stopStage = stage;
    xbase::testing::SetPackMemoStageHook(StopAt);
    Context ctx;
    Table* t = ctx.Open(path);
    if (!t) _exit(1);
    if (pack && t->PackMemo() != 0) _exit(2);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(XbaseMemoPack, StoppedAtAnyStageLosesNoMemo) {
  using namespace xbase::testing;
  struct Case {
    const char* name;
    int stopAt;
    int stopRecoveryAt;  // the open that finishes it stops too, at this stage (0: it does not)
    bool byCompression;  // a compression of the handle that finished it changes nothing more
  };
  const Case cases[] = {
      {"redo file partly written", kPackMemoRedoPartial, 0, false},
      {"redo file synced", kPackMemoRedoSynced, 0, false},
      {"copy half done", kPackMemoCopying, 0, false},
      {"copy done", kPackMemoCopied, 0, false},
      {"first record moved", kPackMemoUpdating, 0, false},
      {"all applied", kPackMemoApplied, 0, false},
      {"stopped again while finished", kPackMemoCopied, kPackMemoCopying, false},
      {"compressed again once finished", kPackMemoUpdating, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (picora::test::MakeTempDir("memostop") / "photos").string();
    const std::string fpt = path + ".fpt", redo = MemoPackRedoPath(fpt);
    const std::vector<Row> rows = MakeTable(path);
    const auto before = fs::file_size(fpt);

    ASSERT_EQ(RunStopped(path, c.stopAt, true), kStopped);
    ASSERT_TRUE(fs::exists(redo));
    if (c.stopRecoveryAt) {
      ASSERT_EQ(RunStopped(path, c.stopRecoveryAt, false), kStopped);
    }
    const bool complete = c.stopAt >= kPackMemoRedoSynced;

    // A read-only handle can finish nothing: it refuses the table while a complete redo file
    // waits, rather than read memos through blocks that may have moved.
    {
      Context ro;
      ro.settings.readOnly = true;
      int rc = 0;
      Table* r = ro.Open(path, &rc);
      if (complete) {
        EXPECT_EQ(r, nullptr);
        EXPECT_EQ(rc, kErrMemo);
      } else {
        ASSERT_NE(r, nullptr) << ro.ErrorMessage();
        ExpectRows(r, rows, "read-only");
      }
    }

    Context ctx;
    Table* t = ctx.Open(path);
    ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
    if (c.byCompression) {
      const auto finished = fs::file_size(fpt);
      ASSERT_EQ(t->PackMemo(), 0) << ctx.ErrorMessage();
      EXPECT_EQ(fs::file_size(fpt), finished);
    }
    EXPECT_FALSE(fs::exists(redo));
    ExpectRows(t, rows, c.name);
    if (complete) {
      EXPECT_LT(fs::file_size(fpt), before);
    } else {
      EXPECT_EQ(fs::file_size(fpt), before);
    }
  }
}

}  // namespace
