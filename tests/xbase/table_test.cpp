/*
 * Drives tables through a Context and the Table handles it gives out, and compares what is read
 * back with what was stored. A new record goes through AppendStart, field assignments and Append;
 * a changed one is stored by Write, or by moving off it. What must be on disk is checked through a
 * close and reopen, or through a second handle on the same path, so that the answer cannot come
 * from the writing handle's own buffers. Return codes are part of each contract: 0 is success, and
 * codes such as kEof or kLocked are expected outcomes, not test failures.
 */
#include "xbase/table.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/folders.h"
#include "test_env.h"
#include "xbase/raw_file.h"
#include "xbase/repair.h"

namespace fs = std::filesystem;
using namespace xbase;

namespace {

// A column is given as name, type, length, decimals and attribute, the last two being optional.
// The round-trip test assigns neither ID nor TS, so the values it finds there must come from the
// engine.
FieldList AllTypes() {
  return {
      {"ID", kTypeDouble, 8, 0, kAttrAutoIncrement},
      {"TS", kTypeDateTime, 8, 0, kAttrAutoTimeStamp},
      {"NAME", kTypeText, 12},
      {"SIZE", kTypeDouble, 8, 2},
      {"COUNT", kTypeInteger, 4},
      {"TAKEN", kTypeDateTime, 8},
      {"NOTE", kTypeMemo, 4},
      {"BLOB", kTypeBinaryMemo, 4},
  };
}

// MakeTempDir runs at each call, so a test that opens one table several times keeps the result in
// a variable. The path has no extension; tests add ".dbf" when they need the record file itself.
std::string Path(const std::string& name) {
  return (picora::test::MakeTempDir("xb") / name).string();
}

// rc starts at -1 so that a Create which never sets it fails the check. EXPECT is used because
// gtest's ASSERT macros cannot stand in a function returning a value; the caller therefore still
// has to expect a null table.
Table* MustCreate(Context& ctx, const std::string& path, const FieldList& fields) {
  int rc = -1;
  Table* t = ctx.Create(path, fields, {}, &rc);
  EXPECT_EQ(rc, 0) << ctx.ErrorMessage();
  return t;
}

// Every type keeps its value through append, close and reopen; text is cut on a character
// boundary, never inside one.
TEST(XbaseTable, EveryTypeRoundTrips) {
  struct Row {
    std::string name, expectName;
    double size;
    std::int32_t count;
    std::string taken;  // date-time text
    std::string note;
    std::string blob;
  };
  // The length is given because the first byte is zero: built from the pointer alone, the string
  // would be empty.
  const std::string binary("\0\x01\xff\x1a\r\n", 6);
  // The rows pair ordinary values with edges: empty fields, both ends of the 32-bit range, and the
  // first and last dates tried. The 5000-byte memo needs at least 79 blocks of 64 bytes. In the
  // last row the text is 11 + 3 = 14 bytes; a plain cut at 12 would keep one byte of the final
  // character, so 11 bytes are expected.
  const std::vector<Row> rows = {
      {"plain", "plain", 1.25, 7, "2024022913:45:07.123", "a memo", binary},
      {"", "", 0, 0, "", "", ""},
      {"négatif", "négatif", -3.5e10, -2147483647 - 1, "0001010100:00:00.000",
       std::string(5000, 'x'), ""},
      // 12 bytes: "漢字漢字" is 12 bytes, "漢字漢字漢" 15 -> cut to 12
      {"漢字漢字漢", "漢字漢字", 0.1, 2147483647, "9999123123:59:59.999", "多字節",
       binary + binary},
      {"abcdefghijk漢", "abcdefghijk", 1, 1, "1970010100:00:00.000", "x", "y"},
  };
  const std::string path = Path("types");
  {
    Context ctx;
    ctx.settings.memoBlockSize = 64;
    Table* t = MustCreate(ctx, path, AllTypes());
    ASSERT_NE(t, nullptr);
    for (const Row& r : rows) {
      ASSERT_EQ(t->AppendStart(), 0);
      t->Blank();
      EXPECT_EQ(t->GetField("NAME")->AssignString(r.name), 0);
      t->GetField("SIZE")->AssignDouble(r.size);
      t->GetField("COUNT")->AssignInt(r.count);
      EXPECT_EQ(t->GetField("TAKEN")->AssignString(r.taken), 0) << r.taken;
      t->GetField("NOTE")->AssignMemo(r.note);
      t->GetField("BLOB")->AssignMemo(r.blob);
      ASSERT_EQ(t->Append(), 0) << ctx.ErrorMessage();
    }
    EXPECT_EQ(ctx.Close(t), 0);
  }
  // This Context is not told the memo block size of 64, so the memos must be readable from what
  // the files themselves say.
  Context ctx;
  Table* t = ctx.Open(path);
  ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
  ASSERT_EQ(t->RecCount(), std::int64_t(rows.size()));
  EXPECT_EQ(t->GetField("NAME")->Type(), kTypeText);
  EXPECT_EQ(t->GetField("TS")->Type(), kTypeDateTime);
  EXPECT_EQ(t->GetField("ID")->Attribute(), kAttrAutoIncrement);
  EXPECT_EQ(t->GetField("TS")->Attribute(), kAttrAutoTimeStamp);
  EXPECT_EQ(t->GetField("SIZE")->Decimals(), 2);
  EXPECT_EQ(t->GetField("BLOB")->Type(), kTypeBinaryMemo);
  int i = 0;
  // The loop ends on any nonzero code, an error as well as kEof; the count compared after it shows
  // that no row was missed.
  for (int rc = t->Top(); rc == 0; rc = t->Skip(), ++i) {
    const Row& r = rows[std::size_t(i)];
    SCOPED_TRACE(r.name);
    // Automatic numbers start at 1, so row index 0 carries ID 1.
    EXPECT_EQ(t->GetField("ID")->AsDouble(), i + 1);
    EXPECT_FALSE(t->GetField("TS")->AsDateTime().IsEmpty());
    EXPECT_EQ(t->GetField("NAME")->Trimmed(), r.expectName);
    // The stored field keeps its full width of 12 bytes even when the text is empty or was cut to
    // 11.
    EXPECT_EQ(t->GetField("NAME")->Raw().size(), 12u);
    EXPECT_EQ(t->GetField("SIZE")->AsDouble(), r.size);
    EXPECT_EQ(t->GetField("COUNT")->AsInt(), r.count);
    EXPECT_EQ(t->GetField("TAKEN")->AsString(), r.taken);
    EXPECT_EQ(t->GetField("NOTE")->Memo(), r.note);
    EXPECT_EQ(t->GetField("BLOB")->Memo(), r.blob);
  }
  EXPECT_EQ(i, int(rows.size()));
  // The counter is read after the reopen: five rows used 1 to 5, so 6 must come next.
  EXPECT_EQ(t->NextAutoValue(), std::int64_t(rows.size()) + 1);
}

TEST(XbaseTable, MemoRewriteKeepsOtherRecordsMemos) {
  Context ctx;
  ctx.settings.memoBlockSize = 64;
  Table* t = MustCreate(ctx, Path("memo"), {{"NOTE", kTypeMemo, 4}, {"N", kTypeInteger, 4}});
  for (int i = 0; i < 3; ++i) {
    t->AppendStart();
    t->Blank();
    t->GetField("N")->AssignInt(i);
    t->GetField("NOTE")->AssignMemo(std::string(40, char('a' + i)));
    ASSERT_EQ(t->Append(), 0);
  }
  // Shorter text fits its blocks and is rewritten in place; longer text moves.
  const std::string longer(300, 'L');
  ASSERT_EQ(t->Go(2), 0);
  // Five bytes replace 40, which fit one 64-byte block. The 300 bytes given to record 1 below need
  // at least five, and growing in place could run into the memos of records 2 and 3.
  t->GetField("NOTE")->AssignMemo("short");
  ASSERT_EQ(t->Write(), 0);
  ASSERT_EQ(t->Go(1), 0);
  t->GetField("NOTE")->AssignMemo(longer);
  ASSERT_EQ(t->Write(), 0);
  // A new record started from record 3 must not share record 3's memo.
  ASSERT_EQ(t->Go(3), 0);
  // Unlike in the loop above, no Blank follows, so whatever the new record takes over from record
  // 3 is still there when the memo is assigned.
  t->AppendStart();
  t->GetField("NOTE")->AssignMemo("fresh");
  ASSERT_EQ(t->Append(), 0);
  const std::vector<std::string> expect = {longer, "short", std::string(40, 'c'), "fresh"};
  for (int r = 1; r <= 4; ++r) {
    ASSERT_EQ(t->Go(r), 0);
    EXPECT_EQ(t->GetField("NOTE")->Memo(), expect[std::size_t(r - 1)]) << r;
  }
}

// Under a held table lock new memos are held back with the appends; a record stored at
// once (a change) must never name blocks another handle cannot read yet.
TEST(XbaseTable, HeldLockStoresMemosBeforeTheRecordsNamingThem) {
  const std::string path = Path("heldmemo");
  Context a, b;
  a.settings.memoBlockSize = 64;
  Table* ta = MustCreate(a, path, {{"NOTE", kTypeMemo, 4}, {"N", kTypeInteger, 4}});
  for (int i = 0; i < 2; ++i) {
    ta->AppendStart();
    ta->Blank();
    ta->GetField("NOTE")->AssignMemo("first");
    ASSERT_EQ(ta->Append(), 0);
  }
  Table* tb = b.Open(path);
  ASSERT_NE(tb, nullptr);
  ASSERT_EQ(ta->LockAll(), 0);
  ta->AppendStart();
  ta->Blank();
  ta->GetField("NOTE")->AssignMemo("added");
  ASSERT_EQ(ta->Append(), 0);
  const std::string longer(300, 'L');  // more blocks than the old memo: new ones
  ASSERT_EQ(ta->Go(1), 0);
  ta->GetField("NOTE")->AssignMemo(longer);
  ASSERT_EQ(ta->Write(), 0);
  // The other handle sees the change whole, and not yet the append.
  EXPECT_EQ(tb->RecCount(), 2);
  ASSERT_EQ(tb->Go(1), 0);
  EXPECT_EQ(tb->GetField("NOTE")->Memo(), longer);
  // Memo returns text and no code, so a block that could not be read is looked for in the
  // context's error as well.
  EXPECT_EQ(b.Error(), 0) << b.ErrorMessage();
  // Giving up the table lock also releases the held append, which is why the other handle now
  // counts three records.
  ASSERT_EQ(ta->Unlock(), 0);
  ASSERT_EQ(tb->RecCount(), 3);
  ASSERT_EQ(tb->Go(3), 0);
  EXPECT_EQ(tb->GetField("NOTE")->Memo(), "added");
  ASSERT_EQ(tb->Go(2), 0);
  EXPECT_EQ(tb->GetField("NOTE")->Memo(), "first");
}

TEST(XbaseTable, NavigationInRecordOrder) {
  Context ctx;
  Table* t = MustCreate(ctx, Path("nav"), {{"N", kTypeInteger, 4}});
  // An empty table has no record to stand on, so it is at both ends at once.
  EXPECT_EQ(t->Top(), kEof);
  EXPECT_TRUE(t->Eof() && t->Bof());
  for (int i = 1; i <= 5; ++i) {
    t->AppendStart();
    t->GetField("N")->AssignInt(i * 10);
    ASSERT_EQ(t->Append(), 0);
  }
  struct Step {
    const char* what;
    std::function<int()> op;
    int rc;
    std::int64_t recno;
  };
  // The steps form one walk, each starting where the one before it stopped, so their order
  // matters. With five records, Skip stops at 6, one past the last, and stays there, while a Skip
  // of -5 from record 2 stops at 1 with kBof. Go is stricter: 0 and 6 are refused and the position
  // stays at 4.
  const std::vector<Step> steps = {
      {"top", [&] { return t->Top(); }, 0, 1},
      {"skip 2", [&] { return t->Skip(2); }, 0, 3},
      {"skip -1", [&] { return t->Skip(-1); }, 0, 2},
      {"skip -5", [&] { return t->Skip(-5); }, kBof, 1},
      {"bottom", [&] { return t->Bottom(); }, 0, 5},
      {"skip past end", [&] { return t->Skip(); }, kEof, 6},
      {"skip at eof", [&] { return t->Skip(); }, kEof, 6},
      {"back from eof", [&] { return t->Skip(-1); }, 0, 5},
      {"go 4", [&] { return t->Go(4); }, 0, 4},
      {"go 0", [&] { return t->Go(0); }, kErrRecord, 4},
      {"go 6", [&] { return t->Go(6); }, kErrRecord, 4},
  };
  for (const Step& s : steps) {
    // The context keeps its first error until cleared, so one refused step must not colour the
    // next.
    ctx.ClearError();
    EXPECT_EQ(s.op(), s.rc) << s.what;
    EXPECT_EQ(t->RecNo(), s.recno) << s.what;
    // Past the end there is no record whose field could be compared.
    if (s.rc == 0) {
      EXPECT_EQ(t->GetField("N")->AsInt(), s.recno * 10) << s.what;
    }
  }
}

TEST(XbaseTable, DeleteRecallAndRangeWriteTheFlag) {
  Context ctx;
  const std::string path = Path("del");
  Table* t = MustCreate(ctx, path,
                        {{"N", kTypeInteger, 4}, {"TS", kTypeDateTime, 8, 0, kAttrAutoTimeStamp}});
  for (int i = 1; i <= 6; ++i) {
    t->AppendStart();
    t->GetField("N")->AssignInt(i);
    ASSERT_EQ(t->Append(), 0);
  }
  ASSERT_EQ(t->Go(2), 0);
  ASSERT_EQ(t->Delete(), 0);
  // The range may reach beyond the table: it marks 4, 5 and 6 and still returns 0. With 2 marked
  // before and 5 recalled after, the flags read ".*.*.*".
  ASSERT_EQ(t->DeleteRange(4, 1000000000), 0);
  ASSERT_EQ(t->Go(5), 0);
  ASSERT_EQ(t->Recall(), 0);
  ctx.Close(t);
  Table* u = ctx.Open(path);
  ASSERT_NE(u, nullptr);
  std::string flags;
  // Deleted records are still visited when moving, so the string has one character for each of the
  // six records.
  for (int rc = u->Top(); rc == 0; rc = u->Skip()) flags += u->Deleted() ? '*' : '.';
  EXPECT_EQ(flags, ".*.*.*");
}

TEST(XbaseTable, ChangedRecordIsStoredWhenMovingAndStamped) {
  Context ctx;
  const std::string path = Path("stamp");
  Table* t = MustCreate(ctx, path,
                        {{"N", kTypeInteger, 4}, {"TS", kTypeDateTime, 8, 0, kAttrAutoTimeStamp}});
  t->AppendStart();
  t->Blank();
  ASSERT_EQ(t->Append(), 0);
  // Put an old stamp in place, then change the record without an explicit write.
  t->GetField("TS")->AssignString("2000010100:00:00.000");
  t->GetField("N")->AssignInt(5);
  // The only record is also the first, so Top lands where it already stood; the pending change has
  // to be stored all the same, with a new stamp over the one from 2000.
  EXPECT_EQ(t->Top(), 0);
  EXPECT_EQ(t->GetField("N")->AsInt(), 5);
  EXPECT_GT(t->GetField("TS")->AsDateTime().julianDay, JulianDay(2020, 1, 1));
}

TEST(XbaseTable, CreateHonoursSafetyAndValidatesColumns) {
  Context ctx;
  const std::string path = Path("safe");
  ASSERT_NE(MustCreate(ctx, path, {{"A", kTypeText, 5}}), nullptr);
  // With the table closed, the refusal below can come only from the file being there, not from a
  // handle holding it.
  ctx.CloseAll();
  int rc = 0;
  EXPECT_EQ(ctx.Create(path, {{"A", kTypeText, 5}}, {}, &rc), nullptr);
  EXPECT_EQ(rc, kErrExists);
  ctx.ClearError();
  ctx.settings.safety = false;
  Table* t = ctx.Create(path, {{"B", kTypeInteger, 4}}, {}, &rc);
  ASSERT_NE(t, nullptr);
  EXPECT_NE(t->GetField("B"), nullptr);
  ctx.CloseAll();

  // In order: no columns, an empty name, an 11-letter name, two names differing only in case, a
  // text of length zero, an unknown type, and an automatic attribute on a type that cannot carry
  // it (twice). All share the code kErrFieldName, even where the name is fine. Safety is still
  // off, so an existing file cannot be the cause.
  const std::vector<FieldList> bad = {
      {},
      {{"", kTypeText, 5}},
      {{"TOOLONGNAME", kTypeText, 5}},
      {{"A", kTypeText, 5}, {"a", kTypeText, 5}},
      {{"A", kTypeText, 0}},
      {{"A", 'Z', 4}},
      {{"A", kTypeText, 5, 0, kAttrAutoIncrement}},
      {{"A", kTypeInteger, 4, 0, kAttrAutoTimeStamp}},
  };
  for (const FieldList& f : bad) {
    // Without this, Error would still hold the code of the previous case and the last check would
    // prove nothing.
    ctx.ClearError();
    EXPECT_EQ(ctx.Create(Path("bad"), f, {}, &rc), nullptr);
    EXPECT_EQ(rc, kErrFieldName);
    EXPECT_EQ(ctx.Error(), kErrFieldName);
  }
}

TEST(XbaseTable, ErrorsReachTheHookAndStayUntilCleared) {
  Context ctx;
  struct Call {
    int error, location;
    std::string t1, t2;
  };
  std::vector<Call> calls;
  // The texts arrive as views, so they are copied into strings before the hook returns.
  ctx.SetErrorHook(
      [&](Context& c, int e, int loc, std::string_view a, std::string_view b, std::string_view) {
        EXPECT_EQ(&c, &ctx);
        calls.push_back({e, loc, std::string(a), std::string(b)});
      });
  int rc = 0;
  // Path makes the directory but not "missing" within it, so the open has to fail.
  EXPECT_EQ(ctx.Open(Path("missing") + "/none.dbf", &rc), nullptr);
  EXPECT_EQ(rc, kErrOpen);
  Table* t = MustCreate(ctx, Path("err"), {{"T", kTypeDateTime, 8}});
  EXPECT_EQ(ctx.Error(), kErrOpen);  // the first error stays
  EXPECT_EQ(t->GetField("T")->AssignString("not a date"), kErrParameter);
  // The hook hears of both errors although Error keeps the first. The count is asserted because
  // the entries are indexed next.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].error, kErrOpen);
  EXPECT_NE(calls[0].t1.find("none.dbf"), std::string::npos);
  EXPECT_EQ(calls[1].error, kErrParameter);
  EXPECT_EQ(ctx.Error(), kErrOpen);
  EXPECT_EQ(ctx.ErrorMessage(), std::string(ErrorText(kErrOpen)));
  ctx.ClearError();
  EXPECT_EQ(ctx.Error(), 0);
  EXPECT_TRUE(ctx.ErrorMessage().empty());
}

// The private temporary folder itself may stay; no file of the table may.
bool NoFilesBelow(const fs::path& dir) {
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (!e.is_directory()) return false;
  return true;
}

TEST(XbaseTable, TemporaryTableLeavesNothingBehind) {
  const fs::path tmp = picora::test::MakeTempDir("tmpdir");
  setenv("TMPDIR", tmp.c_str(), 1);
  Context ctx;
  ctx.settings.readOnly = true;  // a temporary table is writable whatever the context says
  Table* t = ctx.Create("", {{"TEMPID", kTypeDouble, 8}, {"TEXT", kTypeMemo, 4}}, {});
  ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
  EXPECT_TRUE(t->IsTemporary());
  EXPECT_TRUE(t->IsExclusive());
  // Checked while the table is still open: the names must be gone already, not merely removed on
  // closing.
  EXPECT_TRUE(NoFilesBelow(tmp));
  for (int i = 0; i < 100; ++i) {
    t->AppendStart();
    t->GetField("TEMPID")->AssignDouble(i);
    t->GetField("TEXT")->AssignMemo("row " + std::to_string(i));
    ASSERT_EQ(t->Append(), 0);
  }
  // Record numbers start at 1, so record 77 holds the memo written with i = 76.
  ASSERT_EQ(t->Go(77), 0);
  EXPECT_EQ(t->GetField("TEXT")->Memo(), "row 76");
  EXPECT_EQ(ctx.Close(t), 0);
  EXPECT_TRUE(NoFilesBelow(tmp));
}

// Appends held back while buffering are visible to the handle, reach the file when the
// memory limit is met, and all of them on suspend.
TEST(XbaseTable, WriteBufferingHoldsAppendsWithinTheLimit) {
  const std::string path = Path("buf");
  Context ctx;
  ctx.settings.sharing = Sharing::kExclusive;
  ctx.settings.writeBuffering = Buffering::kExclusiveOnly;
  // At 13 bytes a record, the first 50 take 650 bytes and stay held; 100 would take 1300, so the
  // second loop has to push some into the file.
  ctx.settings.memoryLimit = 1000;
  Table* t = MustCreate(ctx, path,
                        {{"ID", kTypeDouble, 8, 0, kAttrAutoIncrement}, {"NOTE", kTypeMemo, 4}});
  ASSERT_EQ(ctx.StartBuffering(), 0);
  const auto dbfSize = [&] { return fs::file_size(path + ".dbf"); };
  // The size right after creation, with no records yet, is the mark for telling whether any append
  // reached the file.
  const auto empty = dbfSize();
  for (int i = 0; i < 50; ++i) {  // 50 records of 13 bytes: below the limit
    t->AppendStart();
    t->GetField("NOTE")->AssignMemo(
        std::string("n").append(std::to_string(i)));  // (not "n" + ...: a false -O3 warning)
    ASSERT_EQ(t->Append(), 0);
  }
  EXPECT_EQ(dbfSize(), empty);
  EXPECT_EQ(t->RecCount(), 50);
  ASSERT_EQ(t->Go(50), 0);
  EXPECT_EQ(t->GetField("ID")->AsDouble(), 50);
  EXPECT_EQ(t->GetField("NOTE")->Memo(), "n49");
  for (int i = 50; i < 100; ++i) {
    t->AppendStart();
    ASSERT_EQ(t->Append(), 0);
  }
  EXPECT_GT(dbfSize(), empty);
  ASSERT_EQ(ctx.SuspendBuffering(), 0);
  ctx.CloseAll();
  // Back to default settings, so the reopen is no longer bound to the exclusive, buffered mode of
  // the first part.
  ctx.settings = Settings{};
  Table* u = ctx.Open(path);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->RecCount(), 100);
  EXPECT_EQ(u->NextAutoValue(), 101);
  ASSERT_EQ(u->Go(10), 0);
  EXPECT_EQ(u->GetField("NOTE")->Memo(), "n9");
}

// Sharing modes become locks on the file: an exclusive handle refuses every other, and
// any open handle refuses an exclusive one; the raw layer follows the same rule.
TEST(XbaseTable, SharingModesHoldBetweenHandles) {
  const std::string path = Path("share");
  Context a, b;
  // One attempt makes a refused open return at once instead of retrying.
  a.settings.lockAttempts = b.settings.lockAttempts = 1;
  ASSERT_NE(MustCreate(a, path, {{"N", kTypeInteger, 4}}), nullptr);
  b.settings.sharing = Sharing::kExclusive;
  int rc = 0;
  EXPECT_EQ(b.Open(path, &rc), nullptr);
  EXPECT_EQ(rc, kBusy);
  EXPECT_EQ(b.OpenRaw(path + ".dbf", &rc), nullptr);
  EXPECT_EQ(rc, kBusy);
  b.settings.sharing = Sharing::kShared;
  EXPECT_NE(b.OpenRaw(path + ".dbf", &rc), nullptr);
  EXPECT_NE(b.Open(path, &rc), nullptr);
  // Both sides close first, since a single open handle would refuse the exclusive open that
  // follows.
  a.CloseAll();
  b.CloseAll();
  a.settings.sharing = Sharing::kExclusive;
  ASSERT_NE(a.Open(path), nullptr);
  EXPECT_EQ(b.Open(path, &rc), nullptr);
  EXPECT_EQ(rc, kBusy);
}

TEST(XbaseTable, RecordAndTableLocksBetweenHandles) {
  const std::string path = Path("locks");
  Context a, b;
  for (Context* c : {&a, &b}) {
    c->settings.lockAttempts = 2;
    c->settings.lockRetryDelayMs = 5;
  }
  Table* ta = MustCreate(a, path, {{"N", kTypeInteger, 4}});
  for (int i = 0; i < 3; ++i) {
    ta->AppendStart();
    ASSERT_EQ(ta->Append(), 0);
  }
  Table* tb = b.Open(path);
  Table* tc = b.Open(path);  // a second handle of the same context is a holder of its own
  ASSERT_TRUE(tb && tc);

  ASSERT_EQ(ta->LockRecord(2), 0);
  EXPECT_EQ(tb->LockRecord(2), kLocked);
  EXPECT_EQ(tb->LockRecord(3), 0);
  EXPECT_EQ(tc->LockRecord(3), kLocked);
  // Writing a record another handle holds is refused; one nobody holds is locked for it.
  ASSERT_EQ(tc->Go(2), 0);
  tc->GetField("N")->AssignInt(9);
  EXPECT_EQ(tc->Write(), kLocked);
  EXPECT_EQ(tc->Go(1), kLocked);      // the refused change is kept, not dropped on moving
  EXPECT_EQ(ta->LockAll(), kLocked);  // b holds record 3
  EXPECT_EQ(tb->Unlock(), 0);
  EXPECT_EQ(tc->Unlock(), kLocked);  // storing the kept change is still refused
  EXPECT_EQ(ta->Unlock(), 0);
  ASSERT_EQ(tc->Unlock(), 0);  // now it is stored
  ASSERT_EQ(ta->Go(2), 0);
  EXPECT_EQ(ta->GetField("N")->AsInt(), 9);

  // The group: both tables of `a` locked together, or neither.
  const std::string other = Path("locks2");
  Table* ta2 = MustCreate(a, other, {{"N", kTypeInteger, 4}});
  Table* tb2 = b.Open(other);
  ASSERT_NE(tb2, nullptr);
  // The table is still empty: a record number can be locked before the record exists, and that is
  // enough to refuse the whole-table lock.
  ASSERT_EQ(tb2->LockRecord(1), 0);
  a.QueueTableLock(ta);
  a.QueueTableLock(ta2);
  EXPECT_EQ(a.LockGroup(), kLocked);
  EXPECT_FALSE(ta->HoldsTableLock());
  EXPECT_EQ(tb->LockRecord(1), 0);  // nothing of the refused group is held
  tb->Unlock();
  tb2->Unlock();
  // The tables are not queued again, so the queue has to outlive the refused attempt.
  EXPECT_EQ(a.LockGroup(), 0);
  EXPECT_TRUE(ta->HoldsTableLock() && ta2->HoldsTableLock());
  tb->AppendStart();
  EXPECT_EQ(tb->Append(), kLocked);  // a whole-table lock also holds off appends
  EXPECT_EQ(a.UnlockGroup(), 0);
  // The refused record is kept: Append succeeds without a new AppendStart and brings the three
  // records to four.
  EXPECT_EQ(tb->Append(), 0);
  EXPECT_EQ(ta->RecCount(), 4);
}

// A temporary table lives in the user's private temporary folder, its names gone at
// once: every file the process holds of it points there, and none is left behind.
TEST(XbaseTable, TemporaryTablesLiveInThePrivateTemporaryFolder) {
  const std::string folder = platform::GetTempPath();
  // Lists the targets of the process's open descriptors, which Linux shows under /proc/self/fd. A
  // file whose name is gone still shows its former path there with a suffix, hence the search for
  // a part of the name. The error code form skips a descriptor that can no longer be read instead
  // of throwing.
  auto held = [] {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      const std::string target = fs::read_symlink(e.path(), ec).string();
      if (!ec && target.find("xbtmp") != std::string::npos) out.push_back(target);
    }
    return out;
  };
  Context ctx;
  int rc = -1;
  Table* t = ctx.Create("", {{"N", kTypeInteger, 4}, {"NOTE", kTypeMemo, 4}},
                        {{"N", "N", "", false, false}}, &rc);
  ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
  t->AppendStart();
  t->GetField("NOTE")->AssignMemo("kept");
  ASSERT_EQ(t->Append(), 0);
  const std::vector<std::string> files = held();
  EXPECT_EQ(files.size(), 3u);  // records, memos, index
  // rfind from position 0 can match only at the start, so this tests for a prefix.
  for (const std::string& f : files) EXPECT_EQ(f.rfind(folder, 0), 0u) << f;
  // The descriptors are still open here, yet the folder must list none of their names.
  for (const auto& e : fs::directory_iterator(folder))
    EXPECT_EQ(e.path().filename().string().find("xbtmp"), std::string::npos) << e.path();
  EXPECT_EQ(ctx.Close(t), 0);
  EXPECT_TRUE(held().empty());
}

}  // namespace
