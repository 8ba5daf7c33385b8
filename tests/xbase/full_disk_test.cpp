// A disk with no room left. The fixture is a child process whose file size limit
// (RLIMIT_FSIZE, with SIGXFSZ ignored) makes its writes fail with EFBIG part way, as a full
// disk fails them with ENOSPC: no loop device, no root. The append that does not fit is
// refused with kErrNoRoom, the file is cut back to the records its header counts, and the
// table opens again with no repair, reading every record that was reported written, here,
// through every tag of its index, and in the independent reader.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "dbf_reader.h"
#include "test_env.h"
#include "xbase/table.h"

namespace fs = std::filesystem;
using namespace xbase;

namespace {

struct Mode {
  const char* name;
  bool buffered;  // appends held back and written in runs (exclusive, write buffering)
  bool memo;      // each record also writes a memo
  // Long keys in scattered order: leaves split in halves and the index outgrows the
  // records, so that the index, not the table, meets the full disk first.
  bool scattered = false;
};

std::string RowText(const Mode& mode, int row) {
  if (!mode.scattered) return "row " + std::to_string(row);
  std::string text;
  std::uint32_t h = std::uint32_t(row) * 2654435761u;
  while (text.size() < 60) {
    text += char('a' + h % 26);
    h = h * 1103515245u + 12345u;
  }
  return text;
}

// In the child: appends until one is refused. Exit 0 when the refusal was kErrNoRoom, with
// the number of appends reported done written to `countFile`.
[[noreturn]] void AppendUntilFull(const std::string& path, const Mode& mode,
                                  const std::string& countFile) {
  std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{64 * 1024, 64 * 1024};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
  Context ctx;
  if (mode.buffered) {
    ctx.settings.sharing = Sharing::kExclusive;
    ctx.settings.writeBuffering = Buffering::kOn;
    ctx.settings.memoryLimit = 8 * 1024;
  }
  Table* t = ctx.Open(path);
  if (!t) ::_exit(11);
  if (mode.buffered) ctx.StartBuffering();
  int done = int(t->RecCount());
  int rc = 0;
  for (int i = 0; i < 100000 && rc == 0; ++i) {
    t->AppendStart();
    t->GetField("N")->AssignInt(done + 1);
    t->GetField("TEXT")->AssignString(RowText(mode, done + 1));
    if (mode.memo) t->GetField("NOTE")->AssignMemo(std::string(300, char('a' + done % 26)));
    rc = t->Append();
    if (rc == 0) ++done;
  }
  // Held-back records reported done are counted only once they are written.
  if (mode.buffered) {
    const std::int64_t before = t->RecCount();
    if (rc == kErrNoRoom) ctx.ClearError();
    const int frc = ctx.SuspendBuffering();
    if (frc != 0) rc = frc;
    done = int(std::min<std::int64_t>(before, t->RecCount()));
  }
  std::ofstream(countFile) << done;
  ::_exit(rc == kErrNoRoom ? 0 : 12);
}

TEST(XbaseFullDisk, AnAppendWithoutRoomLeavesTheTableAsCounted) {
  const Mode modes[] = {
      {"record by record", false, false},
      {"record by record with memos", false, true},
      {"held back in runs", true, false},
      {"held back in runs with memos", true, true},
      {"the index full first, record by record", false, false, true},
      {"the index full first, held back in runs", true, false, true},
  };
  for (const Mode& mode : modes) {
    SCOPED_TRACE(mode.name);
    const fs::path dir = picora::test::MakeTempDir("xfull");
    const std::string path = (dir / "t").string();
    {
      Context ctx;
      FieldList fields = {{"N", kTypeInteger, 4}, {"TEXT", kTypeText, 60}};
      if (mode.memo) fields.push_back({"NOTE", kTypeMemo, 4});
      Table* t = ctx.Create(path, fields,
                            {{"N", "N", "", false, false}, {"TEXT", "TEXT", "", false, false}});
      ASSERT_NE(t, nullptr);
      for (int i = 1; i <= 3; ++i) {
        t->AppendStart();
        t->GetField("N")->AssignInt(i);
        t->GetField("TEXT")->AssignString(RowText(mode, i));
        if (mode.memo) t->GetField("NOTE")->AssignMemo(std::string(300, char('a' + (i - 1) % 26)));
        ASSERT_EQ(t->Append(), 0);
      }
    }
    const std::string countFile = (dir / "count").string();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) AppendUntilFull(path, mode, countFile);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the refusal was not kErrNoRoom";
    int written = 0;
    std::ifstream(countFile) >> written;
    ASSERT_GT(written, 3);

    Context ctx;
    Table* t = ctx.Open(path);
    ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
    EXPECT_EQ(ctx.Error(), 0) << "opened with no repair: " << ctx.ErrorMessage();
    ASSERT_EQ(t->RecCount(), written);
    for (int r = 1; r <= written; ++r) {
      ASSERT_EQ(t->Go(r), 0);
      ASSERT_EQ(t->GetField("N")->AsInt(), r);
      if (mode.memo) {
        ASSERT_EQ(t->GetField("NOTE")->Memo(), std::string(300, char('a' + (r - 1) % 26)));
      }
    }
    // Every key is in the index as written: found through it, in both tags.
    for (const char* tag : {"N", "TEXT"}) {
      ASSERT_EQ(t->SelectTag(tag), 0);
      int seen = 0;
      for (int nav = t->Top(); nav == 0; nav = t->Skip()) ++seen;
      EXPECT_EQ(seen, written) << tag;
    }
    for (int r = 1; r <= written; r += 37) {
      ASSERT_EQ(t->Seek(RowText(mode, r)), 0) << r;
      EXPECT_EQ(t->GetField("TEXT")->Trimmed(), RowText(mode, r));
    }
    ASSERT_EQ(t->SelectTag(""), 0);
    // The table takes appends again once there is room.
    t->AppendStart();
    t->GetField("N")->AssignInt(written + 1);
    ASSERT_EQ(t->Append(), 0) << ctx.ErrorMessage();
    ctx.CloseAll();
    const std::string read = xbase::test::RunReader(path + ".dbf");
    EXPECT_NE(read.find("record N=" + std::to_string(written + 1) + "|"), std::string::npos)
        << read.substr(0, 400);
    EXPECT_EQ(read.find("Error"), std::string::npos) << read.substr(0, 400);
  }
}

// A table copied where there is no room for all of it: the copy is refused with kErrNoRoom
// and leaves nothing under the copy's names, no half table another program could take up.
TEST(XbaseFullDisk, ACopyWithoutRoomLeavesNoHalfTable) {
  const fs::path dir = picora::test::MakeTempDir("xcopy");
  const std::string path = (dir / "t").string(), copy = (dir / "copy").string();
  {
    Context ctx;
    Table* t = ctx.Create(path, {{"N", kTypeInteger, 4}, {"NOTE", kTypeMemo, 4}},
                          {{"N", "N", "", false, false}});
    ASSERT_NE(t, nullptr);
    for (int i = 1; i <= 200; ++i) {
      t->AppendStart();
      t->GetField("N")->AssignInt(i);
      t->GetField("NOTE")->AssignMemo(std::string(400, 'n'));
      ASSERT_EQ(t->Append(), 0);
    }
  }
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    // Room for the records file, not for the memo file.
    const rlimit limit{32 * 1024, 32 * 1024};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
    Context ctx;
    Table* t = ctx.Open(path);
    if (!t) ::_exit(11);
    ::_exit(t->CopyTo(copy) == kErrNoRoom ? 0 : 12);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the refusal was not kErrNoRoom";
  for (const auto& entry : fs::directory_iterator(dir)) {
    const std::string name = entry.path().filename().string();
    EXPECT_TRUE(name.rfind("t.", 0) == 0) << "left behind: " << name;
  }
  // With room, the copy is whole.
  Context ctx;
  Table* t = ctx.Open(path);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->CopyTo(copy), 0);
  Table* c = ctx.Open(copy);
  ASSERT_NE(c, nullptr) << ctx.ErrorMessage();
  EXPECT_EQ(c->RecCount(), 200);
}

}  // namespace
