// Damaged and hostile files: a header with one damaged field, a memo file whose next free
// block points at live memos, a memo longer than its file, an index whose entries name no
// record, an index header claiming more than the file holds. Each is refused or repaired
// without losing a surviving record, and the independent reader reads every record after.
// Also the checksums that tell a sound index page, in both forms an index file may carry.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "dbf_reader.h"
#include "test_env.h"
#include "xbase/datetime.h"
#include "xbase/expr.h"
#include "xbase/page_checksum.h"
#include "xbase/raw_file.h"
#include "xbase/repair.h"
#include "xbase/table.h"

namespace fs = std::filesystem;
using namespace xbase;
using xbase::test::RunReader;

namespace {

std::string Path(const std::string& name) {
  return (picora::test::MakeTempDir("xbd") / name).string();
}

void Poke(const std::string& file, std::int64_t at, std::uint64_t v, int bytes,
          bool bigEndian = false) {
  Context ctx;
  auto raw = ctx.OpenRaw(file);
  ASSERT_NE(raw, nullptr);
  unsigned char b[8];
  for (int i = 0; i < bytes; ++i) b[bigEndian ? bytes - 1 - i : i] = (unsigned char)(v >> (8 * i));
  ASSERT_EQ(raw->Write(at, b, std::size_t(bytes)), 0);
}

std::uint64_t Peek(const std::string& file, std::int64_t at, int bytes, bool bigEndian = false) {
  Context ctx;
  auto raw = ctx.OpenRaw(file);
  unsigned char b[8] = {};
  raw->Read(at, b, std::size_t(bytes));
  std::uint64_t v = 0;
  for (int i = 0; i < bytes; ++i) v |= std::uint64_t(b[bigEndian ? bytes - 1 - i : i]) << (8 * i);
  return v;
}

std::string Numbered(int i) {
  return std::string("r").append(std::to_string(i));
}

// Nine records (N = record number, TEXT = "r<N>"), two columns.
std::string MakeNine(const std::string& name) {
  const std::string path = Path(name);
  Context ctx;
  Table* t = ctx.Create(path, {{"N", kTypeInteger, 4}, {"TEXT", kTypeText, 10}}, {});
  EXPECT_NE(t, nullptr);
  for (int i = 1; i <= 9; ++i) {
    t->AppendStart();
    t->GetField("N")->AssignInt(i);
    t->GetField("TEXT")->AssignString(Numbered(i));
    EXPECT_EQ(t->Append(), 0);
  }
  return path + ".dbf";
}

std::string NineAsRead() {
  std::ostringstream out;
  out << "field N I 4 0\nfield TEXT C 10 0\n";
  for (int i = 1; i <= 9; ++i) out << "record N=" << i << "|TEXT=" << Numbered(i) << "\n";
  out << "deleted 0\n";
  return out.str();
}

// One damaged header field at a time. Repaired: every record survives, the engine opens
// the table and the independent reader reads it. Refused: the file is left as it was.
TEST(XbaseDamage, HeaderRepairTrustsOnlyWhatTheFileProves) {
  constexpr std::int64_t kTerminator = 32 + 2 * 32;  // after the two descriptors
  struct Case {
    const char* name;
    std::int64_t at;
    std::uint64_t value;
    int bytes;
    bool repaired;
  };
  const Case cases[] = {
      {"count too small", 4, 7, 4, true},
      {"count too large", 4, 20, 4, true},
      {"count far too large", 4, 0xFFFFFFFF, 4, true},
      {"record length 0xFFFF", 10, 0xFFFF, 2, true},
      {"record length short", 10, 5, 2, true},
      {"header length 40", 8, 40, 2, true},
      {"header length past the file", 8, 0xFFF0, 2, true},
      {"record length 0", 10, 0, 2, false},
      {"no columns", 32, 0x0D, 1, false},
      {"descriptors not terminated", kTerminator, 'X', 1, false},
      {"column of unknown type", 32 + 11, 'Q', 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dbf = MakeNine("header");
    Poke(dbf, c.at, c.value, c.bytes);
    const std::string damaged = picora::test::ReadFile(dbf);
    Context ctx;
    HeaderRepairReport report;
    const int rc = RepairDbfHeader(ctx, dbf, &report);
    if (!c.repaired) {
      EXPECT_EQ(rc, kErrData);
      EXPECT_EQ(picora::test::ReadFile(dbf), damaged);
      continue;
    }
    ASSERT_EQ(rc, 0) << ctx.ErrorMessage();
    EXPECT_TRUE(report.rewritten);
    EXPECT_EQ(report.computedCount, 9);
    EXPECT_GE(fs::file_size(dbf) + 1, damaged.size());  // at most the end marker went
    Table* t = ctx.Open(dbf);
    ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
    ASSERT_EQ(t->RecCount(), 9);
    for (int i = 1; i <= 9; ++i) {
      ASSERT_EQ(t->Go(i), 0);
      EXPECT_EQ(t->GetField("TEXT")->Trimmed(), Numbered(i));
    }
    ctx.CloseAll();
    EXPECT_EQ(RunReader(dbf), NineAsRead());
  }
}

// Five records, each with a memo; record 3's memo lies in the middle of the memo file.
std::string MakeMemos(const std::string& name, std::vector<std::string>& memos) {
  const std::string path = Path(name);
  Context ctx;
  ctx.settings.memoBlockSize = 64;
  Table* t = ctx.Create(path, {{"N", kTypeInteger, 4}, {"NOTE", kTypeMemo, 4}}, {});
  EXPECT_NE(t, nullptr);
  memos.clear();
  for (int i = 1; i <= 5; ++i) {
    memos.push_back(std::string(std::size_t(40 * i), char('a' + i)));
    t->AppendStart();
    t->GetField("N")->AssignInt(i);
    t->GetField("NOTE")->AssignMemo(memos.back());
    EXPECT_EQ(t->Append(), 0);
  }
  return path;
}

std::uint32_t MemoBlockOf(const std::string& path, int recno) {
  Context ctx;
  Table* t = ctx.Open(path);
  const std::int64_t at = t->HeaderLength() + std::int64_t(recno - 1) * t->RecordLength() + 5;
  ctx.CloseAll();
  return std::uint32_t(Peek(path + ".dbf", at, 4));
}

void ExpectMemos(Table* t, const std::vector<std::string>& memos) {
  ASSERT_EQ(t->RecCount(), std::int64_t(memos.size()));
  for (std::size_t i = 0; i < memos.size(); ++i) {
    ASSERT_EQ(t->Go(std::int64_t(i) + 1), 0);
    EXPECT_TRUE(t->GetField("NOTE")->Memo() == memos[i]) << "record " << i + 1;
  }
}

// A next free block that would send new memos over the header or over live memos is
// damage: the next open repairs it by compressing the memos, and every memo, old and new,
// reads back; while another handle keeps the repair from running, memo writes are refused.
TEST(XbaseDamage, MemoNextFreeNeverWritesOverLiveMemos) {
  struct Case {
    const char* name;
    int nextFree;  // -1: record 3's block; -2: far past the end
    bool repaired;
  };
  const Case cases[] = {
      {"sound", 0, false},
      {"zero", 0, true},
      {"at a live memo", -1, true},
      {"past the end", -2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> memos;
    const std::string path = MakeMemos("memo", memos);
    const std::string fpt = path + ".fpt";
    if (c.repaired) {
      const std::uint64_t next = c.nextFree == -1   ? MemoBlockOf(path, 3)
                                 : c.nextFree == -2 ? 0x7FFFFFF0u
                                                    : 0;
      Poke(fpt, 0, next, 4, true);
    }

    // Held open elsewhere, the open cannot repair: memo writes are refused, nothing lost.
    if (c.repaired) {
      Context other, ctx;
      other.settings.readOnly = true;  // a reader: it repairs nothing itself
      ctx.settings.lockAttempts = 1;
      const std::string before = picora::test::ReadFile(fpt);
      ASSERT_NE(other.Open(path), nullptr);
      Table* t = ctx.Open(path);
      ASSERT_NE(t, nullptr);
      t->AppendStart();
      t->GetField("NOTE")->AssignMemo("new");
      EXPECT_EQ(t->Append(), kErrMemo);
      ASSERT_EQ(t->Go(2), 0);  // the refused append is dropped on moving
      t->GetField("NOTE")->AssignMemo(std::string(500, 'z'));
      EXPECT_EQ(t->Write(), kErrMemo);
      EXPECT_NE(ctx.Close(t), 0);  // the refused change is still refused
      EXPECT_TRUE(picora::test::ReadFile(fpt) == before);
      ExpectMemos(other.Tables().front().get(), memos);
    }

    Context ctx;
    Table* t = ctx.Open(path);
    ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
    EXPECT_EQ(ctx.Error(), 0) << ctx.ErrorMessage();
    ExpectMemos(t, memos);
    ASSERT_EQ(t->Go(2), 0);
    memos[1] = std::string(500, 'z');  // larger: new blocks at the end
    t->GetField("NOTE")->AssignMemo(memos[1]);
    ASSERT_EQ(t->Write(), 0) << ctx.ErrorMessage();
    t->AppendStart();
    memos.push_back("new");
    t->GetField("N")->AssignInt(6);
    t->GetField("NOTE")->AssignMemo(memos.back());
    ASSERT_EQ(t->Append(), 0) << ctx.ErrorMessage();
    ctx.CloseAll();
    t = ctx.Open(path);
    ExpectMemos(t, memos);
    ctx.CloseAll();
    const std::string read = RunReader(path + ".dbf");
    for (const std::string& m : memos) EXPECT_NE(read.find("NOTE=" + m + "\n"), std::string::npos);
  }
}

// A memo file cut short (or its header's next free block sent past the end): the repair
// keeps every memo that lies whole in what is left, empties every other reference, and
// leaves a file new memos go into safely. Every record survives for the independent reader.
TEST(XbaseDamage, MemoRepairKeepsEveryWholeMemo) {
  struct Case {
    const char* name;
    int cutAfterMemo;  // the file ends with memo N's blocks (0: the header cut to 100 bytes)
  };
  const Case cases[] = {{"cut to 100 bytes", 0}, {"cut after memo 2", 2}, {"cut after memo 4", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> memos;
    const std::string path = MakeMemos("repair", memos);
    const std::string fpt = path + ".fpt";
    std::int64_t cut = 100;
    if (c.cutAfterMemo > 0) {
      const std::uint32_t block = MemoBlockOf(path, c.cutAfterMemo);
      cut = std::int64_t(block) * 64 + 8 +
            std::int64_t(memos[std::size_t(c.cutAfterMemo) - 1].size());
    }
    fs::resize_file(fpt, std::uintmax_t(cut));

    // Another handle has the table: the repair does not run and nothing changes.
    {
      Context other, ctx;
      other.settings.readOnly = true;
      ctx.settings.lockAttempts = 1;
      ASSERT_NE(other.Open(path), nullptr);
      Table* t = ctx.Open(path);
      ASSERT_NE(t, nullptr);
      ctx.ClearError();
      EXPECT_TRUE(t->MemoNeedsRepair());
      MemoRepairReport report;
      EXPECT_EQ(t->RepairMemo(report), kBusy);
      EXPECT_EQ(fs::file_size(fpt), std::uintmax_t(cut));
    }

    Context ctx;
    ctx.settings.sharing = Sharing::kExclusive;
    Table* t = ctx.Open(path);
    ASSERT_NE(t, nullptr);
    ctx.ClearError();
    ASSERT_TRUE(t->MemoNeedsRepair());
    MemoRepairReport report;
    ASSERT_EQ(t->RepairMemo(report), 0) << ctx.ErrorMessage();
    EXPECT_EQ(report.kept, c.cutAfterMemo);
    EXPECT_EQ(report.emptied, 5 - c.cutAfterMemo);
    ASSERT_EQ(report.emptiedRecords.size(), std::size_t(5 - c.cutAfterMemo));
    if (!report.emptiedRecords.empty()) {
      EXPECT_EQ(report.emptiedRecords.front(), c.cutAfterMemo + 1);
    }
    EXPECT_FALSE(t->MemoNeedsRepair());
    for (std::size_t i = std::size_t(c.cutAfterMemo); i < memos.size(); ++i) memos[i].clear();
    ExpectMemos(t, memos);
    EXPECT_EQ(ctx.Error(), 0) << ctx.ErrorMessage();
    t->AppendStart();
    memos.push_back("after the repair");
    t->GetField("N")->AssignInt(6);
    t->GetField("NOTE")->AssignMemo(memos.back());
    ASSERT_EQ(t->Append(), 0) << ctx.ErrorMessage();
    ctx.CloseAll();
    t = ctx.Open(path);
    ExpectMemos(t, memos);
    ctx.CloseAll();
    const std::string read = RunReader(path + ".dbf");
    for (int n = 1; n <= 6; ++n)
      EXPECT_NE(read.find("record N=" + std::to_string(n) + "|"), std::string::npos) << read;
    for (const std::string& m : memos) {
      if (!m.empty()) {
        EXPECT_NE(read.find("NOTE=" + m + "\n"), std::string::npos);
      }
    }
  }
}

// Memo references that name no memo lying whole in the file (garbage written over the
// records): past the end, into the header, into the middle of another memo, and text where
// the block number was. The check finds them, the repair empties exactly them, keeps every
// other memo, and the independent reader reads every record after.
TEST(XbaseDamage, GarbageMemoReferencesAreFoundAndEmptied) {
  const struct {
    const char* name;
    std::uint32_t (*block)(const std::string& path);
  } cases[] = {
      {"past the end", [](const std::string&) { return std::uint32_t(0x00FFFFF0); }},
      {"into the header", [](const std::string&) { return std::uint32_t(2); }},
      {"into another memo", [](const std::string& path) { return MemoBlockOf(path, 5) + 1; }},
      {"text", [](const std::string&) { return std::uint32_t(0x64636261); }},  // "abcd"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> memos;
    const std::string path = MakeMemos("garbage", memos);
    {
      Context ctx;
      Table* t = ctx.Open(path);
      ASSERT_NE(t, nullptr);
      EXPECT_FALSE(t->MemoNeedsRepair()) << "a sound file needs nothing";
    }
    // Records 2 and 4 get the garbage.
    const std::uint32_t garbage = c.block(path);
    for (const int recno : {2, 4}) {
      Context ctx;
      Table* t = ctx.Open(path);
      const std::int64_t at = t->HeaderLength() + std::int64_t(recno - 1) * t->RecordLength() + 5;
      ctx.CloseAll();
      Poke(path + ".dbf", at, garbage, 4);
    }
    Context ctx;
    ctx.settings.sharing = Sharing::kExclusive;
    Table* t = ctx.Open(path);
    ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
    ctx.ClearError();
    ASSERT_TRUE(t->MemoNeedsRepair());
    MemoRepairReport report;
    ASSERT_EQ(t->RepairMemo(report), 0) << ctx.ErrorMessage();
    EXPECT_EQ(report.kept, 3);
    EXPECT_EQ(report.emptied, 2);
    EXPECT_EQ(report.emptiedRecords, (std::vector<std::int64_t>{2, 4}));
    EXPECT_FALSE(t->MemoNeedsRepair());
    memos[1].clear();
    memos[3].clear();
    ExpectMemos(t, memos);
    ctx.CloseAll();
    const std::string read = RunReader(path + ".dbf");
    EXPECT_EQ(read.find("Traceback"), std::string::npos) << read;
    for (int n = 1; n <= 5; ++n)
      EXPECT_NE(read.find("record N=" + std::to_string(n) + "|"), std::string::npos) << read;
  }
}

// A header whose 32 bytes were zeroed, descriptors and records intact: made again from the
// descriptors and the file's length, with the memo and index flags the table's columns and
// its index file prove; every record, memo and index key is there after. Records that end
// with the end marker tell that the count alone was wrong; a cut inside a record does not.
TEST(XbaseDamage, AWipedHeaderIsMadeAgainFromItsDescriptors) {
  const std::string path = Path("wiped");
  {
    Context ctx;
    Table* t = ctx.Create(path, {{"N", kTypeInteger, 4}, {"NOTE", kTypeMemo, 4}},
                          {{"BYN", "N", "", false, false}});
    ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
    for (int i = 1; i <= 7; ++i) {
      t->AppendStart();
      t->GetField("N")->AssignInt(100 - i);
      t->GetField("NOTE")->AssignMemo("note " + std::to_string(i));
      ASSERT_EQ(t->Append(), 0);
    }
  }
  const std::string dbf = path + ".dbf";
  const std::string good = picora::test::ReadFile(dbf);
  std::string wiped = good;
  std::fill(wiped.begin(), wiped.begin() + 32, '\0');
  picora::test::WriteFile(dbf, wiped);
  {
    Context ctx;
    EXPECT_EQ(ctx.Open(dbf), nullptr) << "refused as it stands";
  }
  Context ctx;
  HeaderRepairReport report;
  ASSERT_EQ(RepairDbfHeader(ctx, dbf, &report), 0) << ctx.ErrorMessage();
  EXPECT_TRUE(report.headerWiped);
  EXPECT_TRUE(report.rewritten);
  EXPECT_EQ(report.computedCount, 7);
  EXPECT_TRUE(report.endIntact);
  const std::string after = picora::test::ReadFile(dbf);
  EXPECT_EQ(after[0], good[0]) << "the version";
  EXPECT_EQ(after.substr(4, 8), good.substr(4, 8)) << "count and lengths";
  EXPECT_EQ(after[28], good[28]) << "the memo and index flags";
  EXPECT_EQ(after.substr(32), good.substr(32, after.size() - 32)) << "nothing else changes";
  Table* t = ctx.Open(dbf);
  ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
  ASSERT_EQ(t->RecCount(), 7);
  ASSERT_EQ(t->SelectTag("BYN"), 0) << ctx.ErrorMessage();
  ASSERT_EQ(t->Top(), 0);
  EXPECT_EQ(t->GetField("N")->AsDouble(), 93) << "the index leads";
  EXPECT_EQ(t->GetField("NOTE")->Memo(), "note 7");
  ctx.CloseAll();
  const std::string read = RunReader(dbf);
  for (int i = 1; i <= 7; ++i)
    EXPECT_NE(read.find("NOTE=note " + std::to_string(i) + "\n"), std::string::npos) << read;

  // The count alone too large: the records end whole. Cut inside a record: they do not.
  for (const bool cut : {false, true}) {
    SCOPED_TRACE(cut ? "cut inside a record" : "count too large");
    const std::string nine = MakeNine(cut ? "cut" : "counted");
    if (cut) fs::resize_file(nine, fs::file_size(nine) - 6);
    Poke(nine, 4, 1009, 4);
    Context c2;
    HeaderRepairReport r2;
    ASSERT_EQ(RepairDbfHeader(c2, nine, &r2), 0);
    EXPECT_EQ(r2.endIntact, !cut);
    EXPECT_EQ(r2.computedCount, cut ? 8 : 9);
    EXPECT_FALSE(r2.headerWiped);
  }
}

// Hostile lengths and numbers read from files are held against the bytes there before use.
TEST(XbaseDamage, HostileLengthsAndRecordNumbersAreRefused) {
  // A memo claiming 4 GB: unreadable, nothing allocated, the rest reads.
  {
    std::vector<std::string> memos;
    const std::string path = MakeMemos("memolen", memos);
    const std::uint32_t block = MemoBlockOf(path, 2);
    Poke(path + ".fpt", std::int64_t(block) * 64 + 4, 0xFFFFFFF0u, 4, true);
    Context ctx;
    Table* t = ctx.Open(path);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Go(2), 0);
    EXPECT_EQ(t->GetField("NOTE")->Memo(), "");
    EXPECT_EQ(ctx.Error(), kErrMemo);
    ctx.ClearError();
    ASSERT_EQ(t->Go(3), 0);
    EXPECT_EQ(t->GetField("NOTE")->Memo(), memos[2]);
  }
  // The last memo (200 bytes in four blocks of 64) claiming a few bytes past the file's end:
  // short as it is, it is unreadable too, and the others read.
  {
    std::vector<std::string> memos;
    const std::string path = MakeMemos("memoend", memos);
    const std::uint32_t block = MemoBlockOf(path, 5);
    ASSERT_EQ(std::filesystem::file_size(path + ".fpt"), (std::uintmax_t(block) + 4) * 64);
    Poke(path + ".fpt", std::int64_t(block) * 64 + 4, 4 * 64 - 8 + 2, 4, true);
    Context ctx;
    Table* t = ctx.Open(path);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Go(5), 0);
    EXPECT_EQ(t->GetField("NOTE")->Memo(), "");
    EXPECT_EQ(ctx.Error(), kErrMemo);
    ctx.ClearError();
    ASSERT_EQ(t->Go(4), 0);
    EXPECT_EQ(t->GetField("NOTE")->Memo(), memos[3]);
  }

  // Index: the header's page counts and directory length past the file; a leaf entry
  // whose record number is 0 (refused on open) or past the count (refused on use).
  struct Case {
    const char* name;
    std::int64_t at;
    std::uint64_t value;
    int bytes;
    bool opens;
  };
  const Case cases[] = {
      {"directory pages past the file", 12, 0x00FFFFFF, 4, false},
      {"directory length past the file", 32, 0x7FFFFFFF, 4, false},
      {"next page past the file", 28, 0x00FFFFFF, 4, false},
      {"leaf record number 0", -1, 0, 4, false},
      {"leaf record number past the count", -1, 999, 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("hostile");
    {
      Context ctx;
      Table* t = ctx.Create(path, {{"N", kTypeInteger, 4}}, {{"N_TAG", "N", "", false, false}});
      ASSERT_NE(t, nullptr);
      for (int i = 1; i <= 3; ++i) {
        t->AppendStart();
        t->GetField("N")->AssignInt(i);
        ASSERT_EQ(t->Append(), 0);
      }
    }
    const std::string cdx = path + ".cdx";
    if (c.at >= 0) {
      Poke(cdx, c.at, c.value, c.bytes);
    } else {
      // The first entry of the tag's only leaf: its record number, then the leaf's
      // checksum made to agree, so that only the number is wrong.
      const std::int64_t leaf = std::int64_t(Peek(cdx, 12, 4)) * 4096;
      Poke(cdx, leaf + 20 + 8, c.value, 4, true);
      const std::string bytes = picora::test::ReadFile(cdx).substr(std::size_t(leaf) + 20, 3 * 12);
      Poke(cdx, leaf + 16, Crc32c(bytes.data(), bytes.size()), 4, true);
    }
    Context ctx;
    int rc = 0;
    Table* t = ctx.Open(path, &rc);
    if (!c.opens) {
      EXPECT_EQ(t, nullptr);
      EXPECT_EQ(rc, kNoOpen);
      continue;
    }
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->SelectTag("N_TAG"), 0);
    EXPECT_EQ(t->Top(), kErrIndex);
    EXPECT_EQ(ctx.Error(), kErrIndex);
  }
}

TEST(XbaseIndexFile, Crc32cMatchesItsDefinitionWithAndWithoutTheInstruction) {
  EXPECT_EQ(Crc32c("123456789", 9), 0xE3069283u);
  EXPECT_EQ(Crc32cByTable("123456789", 9), 0xE3069283u);
  EXPECT_EQ(Crc32c("", 0), 0u);
  std::string bytes;
  for (int i = 0; i < 9000; ++i) bytes.push_back(char(i * 37 + i / 251 + 11));
  // Every length and alignment the eight-byte steps, the three interleaved runs (of 384 and
  // 3,072 bytes) and the tail can meet, a page and more.
  for (std::size_t from = 0; from < 9; ++from)
    for (std::size_t n = 0; from + n <= bytes.size(); n += n < 400 ? 7 : 61)
      ASSERT_EQ(Crc32c(bytes.data() + from, n), Crc32cByTable(bytes.data() + from, n))
          << from << " " << n;
  // Carried on from a register kept at any cut, the sum is the sum of the whole.
  for (std::size_t cut = 0; cut <= 4096; cut += cut < 64 ? 1 : 123) {
    const std::uint32_t kept = Crc32cExtend(kCrc32cStart, bytes.data(), cut);
    ASSERT_EQ(~Crc32cExtend(kept, bytes.data() + cut, 4096 - cut), Crc32c(bytes.data(), 4096))
        << cut;
  }
}

// An index written before the pages carried CRC32C (its header's checksum field 0, its
// pages and journal summed by FNV-1a) is read, changed and written in its own form.
TEST(XbaseIndexFile, PagesOfTheOlderChecksumAreStillReadAndWritten) {
  const std::string path = Path("older");
  const std::string cdx = path + ".cdx";
  {
    Context ctx;
    Table* t = ctx.Create(path, {{"N", kTypeInteger, 4}}, {{"N_TAG", "N", "", false, false}});
    ASSERT_NE(t, nullptr);
    for (int i = 1; i <= 1000; ++i) {
      t->AppendStart();
      t->GetField("N")->AssignInt(i);
      ASSERT_EQ(t->Append(), 0);
    }
  }
  // Turned into the older form: each leaf's entries (12 bytes each: integer keys) and the
  // journal summed again by FNV-1a.
  const std::int64_t dirPages = std::int64_t(Peek(cdx, 12, 4));
  const std::int64_t nextPage = std::int64_t(Peek(cdx, 28, 4));
  ASSERT_EQ(Peek(cdx, 48, 4), std::uint64_t(PageSum::kCrc32c));
  const std::string file = picora::test::ReadFile(cdx);
  int leaves = 0;
  for (std::int64_t p = dirPages; p < nextPage; ++p, ++leaves) {
    const std::size_t at = std::size_t(p) * kIndexPageSize;
    ASSERT_EQ(Peek(cdx, std::int64_t(at), 4, true), 0x4641454Cu);  // a leaf page
    const std::size_t count = std::size_t(Peek(cdx, std::int64_t(at) + 12, 2, true));
    const std::string entries = file.substr(at + 20, count * 12);
    ASSERT_EQ(Peek(cdx, std::int64_t(at) + 16, 4, true), Crc32c(entries.data(), entries.size()));
    Poke(cdx, std::int64_t(at) + 16, Fnv1a(entries.data(), entries.size()), 4, true);
  }
  ASSERT_GT(leaves, 1);
  const std::size_t journal = std::size_t(dirPages - 1) * kIndexPageSize;
  Poke(cdx, std::int64_t(journal) + kIndexPageSize - 4,
       Fnv1a(file.data() + journal, kIndexPageSize - 4), 4);
  Poke(cdx, 48, std::uint64_t(PageSum::kFnv1a), 4);

  for (int round = 0; round < 2; ++round) {
    Context ctx;
    int rc = 0;
    Table* t = ctx.Open(path, &rc);
    ASSERT_NE(t, nullptr) << rc << " " << ctx.ErrorMessage();
    ASSERT_EQ(t->SelectTag("N_TAG"), 0);
    EXPECT_EQ(t->Seek(500.0), 0);
    EXPECT_EQ(t->RecNo(), 500);
    // Changes written in the older form; the next open checks every page of it.
    t->AppendStart();
    t->GetField("N")->AssignInt(-1 - round);
    ASSERT_EQ(t->Append(), 0);
    ASSERT_EQ(t->Seek(double(-1 - round)), 0);
    EXPECT_EQ(t->RecNo(), 1001 + round);
    EXPECT_EQ(ctx.Error(), 0) << ctx.ErrorMessage();
  }
  EXPECT_EQ(Peek(cdx, 48, 4), std::uint64_t(PageSum::kFnv1a));
  // A reindex writes the file afresh, in the current form.
  {
    Context ctx;
    Table* t = ctx.Open(path);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->Reindex(), 0);
  }
  EXPECT_EQ(Peek(cdx, 48, 4), std::uint64_t(PageSum::kCrc32c));
  Context ctx;
  Table* t = ctx.Open(path);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->SelectTag("N_TAG"), 0);
  EXPECT_EQ(t->Seek(-2.0), 0);
  EXPECT_EQ(t->RecNo(), 1002);
}

}  // namespace

namespace {

// A date-time column whose day word is 0x7FFFFFFF (75 bytes, tests/data): the day is out of
// every year a date can have. It reads as blank, as text and through DTOS, and nothing
// computes with it first (the sanitizer preset catches the overflow that did).
TEST(XbaseDamage, ADateDayBeyondAnyYearReadsBlank) {
  const std::string path = Path("date_day_overflow.dbf");
  fs::copy_file(picora::test::DataPath("xbase/date_day_overflow.dbf"), path);
  Context ctx;
  ctx.settings.readOnly = true;
  Table* t = ctx.Open(path);
  ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
  ASSERT_EQ(t->Go(1), 0);
  const Field* f = t->GetField("D");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->AsDateTime().julianDay, 0x7FFFFFFF);
  EXPECT_EQ(f->AsString(), "");
  int rc = 0;
  auto key = Expr::Compile(*t, "DTOS(D)", &rc);
  ASSERT_NE(key, nullptr) << rc;
  EXPECT_EQ(key->Evaluate().text, std::string(8, ' '));
  const SYSTEMTIME st = ToSystemTime(f->AsDateTime());
  EXPECT_EQ(st.wYear, 0);
  EXPECT_EQ(st.wDayOfWeek, 0);
}

}  // namespace
