// The table base over the engine: typed columns, IDs, locks, copies and the repairs made
// when a table opens.
#include "catalog/storage/table_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <mutex>

#include "catalog/storage/table_name_lock.h"
#include "catalog_fixture.h"
#include "xbase/field.h"
#include "xbase/table.h"

using namespace catalog;
using namespace catalog::test;

namespace {

// A table with a column of every type the catalog uses.
class ProbeTable : public CDBTableBase {
 public:
  using CDBTableBase::CDBTableBase;
  // Only the table's own columns and tag are passed. CreateTable adds PROBE_ID, TS and the two ID
  // tags itself, and with flags of 0 the engine fills in both the ID and the time stamp.
  int Create() override {
    // REF_ID keeps a 64-bit ID in a double, which is exact for whole numbers up to 2^53.
    const xbase::FieldList fields = {
        {"NAME", xbase::kTypeText, 20},       {"COUNT", xbase::kTypeInteger, 4},
        {"SIZE", xbase::kTypeDouble, 8},      {"REF_ID", xbase::kTypeDouble, 8},
        {"TAKEN", xbase::kTypeDateTime, 8},   {"NOTES", xbase::kTypeMemo, 4},
        {"THUMB", xbase::kTypeBinaryMemo, 4},
    };
    const xbase::TagList tags = {{"NAME_TAG", "NAME", "", false, false}};
    return CreateTable("PROBE_ID", &fields, &tags, "Probe", 0);
  }
  int Open(bool rebuild) override { return OpenTable("Probe", rebuild); }
  // Gives the table's own tags and ID column, so that a lost index can be rebuilt. The tag must
  // match the one in Create, or the rebuilt index would differ from the first. The ID tags are
  // left out, as the base adds them.
  int GetIdColumn(xbase::TagList& tags, std::string& id, const std::string&) override {
    tags.push_back({"NAME_TAG", "NAME", "", false, false});
    id = "PROBE_ID";
    return kDbOk;
  }

  // Appends a row named `name`; its ID.
  std::int64_t Add(const std::string& name) {
    // The new row stays current after the append, so the final read gives the ID just assigned,
    // and callers can go on to set columns of that row. A failing step gives -1, which the
    // callers' checks for a positive ID refuse.
    xbase::Table* t = GetDataHandle();
    if (MapResult(t->AppendStart()) != kDbOk) return -1;
    t->Blank();
    if (SetString("NAME", name) != kDbOk) return -1;
    // UnlockAll takes the mapped result of the append, so locks are given back even when the
    // append fails, and that failure is still what comes out.
    if (UnlockAll(MapResult(t->Append())) != kDbOk) return -1;
    return GetInt64("PROBE_ID");
  }
};

// The folder is declared before the connection because members are built in that order and Connect
// needs the path. Declare tables after a Connected, so that they are destroyed before the
// connection they point to. EXPECT is used since ASSERT cannot return from a constructor.
struct Connected {
  std::string folder = NewCatalog("probe");
  CDBConnectionCore core{nullptr};
  Connected() { EXPECT_EQ(core.Connect(folder, kConnNormal, false), kDbOk); }
};

// The parts must form a real date, or the EXPECT fails. An ASSERT cannot stand here, as it only
// works in functions that return void.
DBDateTime At(int y, int mo, int d, int h, int mi, int s, int ms) {
  SYSTEMTIME st;
  st.wYear = WORD(y);
  st.wMonth = WORD(mo);
  st.wDay = WORD(d);
  st.wHour = WORD(h);
  st.wMinute = WORD(mi);
  st.wSecond = WORD(s);
  st.wMilliseconds = WORD(ms);
  DBDateTime v;
  EXPECT_TRUE(v.FromSystemTime(st));
  return v;
}

}  // namespace

TEST(CatalogTableBase, EveryColumnTypeRoundTrips) {
  Connected c;
  ProbeTable probe(&c.core);
  ASSERT_EQ(probe.Create(), kDbOk);
  EXPECT_FALSE(probe.IsOpen()) << "a named table is closed after its creation";
  ASSERT_EQ(probe.Open(false), kDbOk);
  // The table's own columns keep the order of creation, memos included, and the ID and time stamp
  // columns follow them.
  EXPECT_EQ(probe.ColumnOrder(),
            (std::vector<std::string>{"NAME", "COUNT", "SIZE", "REF_ID", "TAKEN", "NOTES", "THUMB",
                                      "PROBE_ID", "TS"}));
  EXPECT_NE(probe.GetTag("ID_TAG"), nullptr);
  // Tag names are found whatever their case.
  EXPECT_NE(probe.GetTag("id_nd_tag"), nullptr);
  EXPECT_EQ(probe.GetField("NOTES"), nullptr) << "memos are in the memo map";
  EXPECT_NE(probe.GetMemoField("notes"), nullptr);

  // A leap day with an odd number of milliseconds, so that a lost day or a value cut to whole
  // seconds would show.
  const DBDateTime taken = At(2024, 2, 29, 13, 45, 7, 123);
  // The length is given because the fifth byte is zero; without it the string would end after four
  // bytes.
  const std::string bytes("\x89PNG\0\r\n\x1a", 8);
  // 2^40 + 3 = 1099511627779 does not fit 32 bits but is still exact in a double column.
  const std::int64_t big = (std::int64_t(1) << 40) + 3;
  xbase::Table* t = probe.GetDataHandle();
  ASSERT_EQ(t->AppendStart(), 0);
  t->Blank();
  // SetDateTime takes a reference it may write to, so the constant is copied first.
  DBDateTime when = taken;
  ASSERT_EQ(probe.SetString("NAME", "海灘.jpg"), kDbOk);
  ASSERT_EQ(probe.SetInt("COUNT", -2147483647), kDbOk);
  ASSERT_EQ(probe.SetDouble("SIZE", 1234.5), kDbOk);
  ASSERT_EQ(probe.SetInt64("REF_ID", big), kDbOk);
  ASSERT_EQ(probe.SetDateTime(when, "TAKEN"), kDbOk);
  ASSERT_EQ(probe.SetMemo("NOTES", "日落 "), kDbOk);
  ASSERT_EQ(probe.SetMemo("THUMB", bytes), kDbOk);
  // An unknown column is refused without spoiling the pending row, which is appended on the next
  // line.
  EXPECT_EQ(probe.SetInt("NOSUCH", 1), kDbInvalidArg);
  ASSERT_EQ(probe.UnlockAll(probe.MapResult(t->Append())), kDbOk);
  const std::int64_t id = probe.GetInt64("PROBE_ID");
  EXPECT_EQ(id, 1);
  // Closing and opening again makes the reads below come from the files and not from the row
  // buffer left by the append.
  ASSERT_EQ(probe.Close(), kDbOk);

  ASSERT_EQ(probe.Open(false), kDbOk);
  bool found = false;
  ASSERT_EQ(probe.FindByID(id, found, true), kDbOk);
  ASSERT_TRUE(found);
  EXPECT_EQ(probe.GetString("NAME"), "海灘.jpg");
  EXPECT_EQ(probe.GetInt("COUNT"), -2147483647);
  EXPECT_EQ(probe.GetDouble("SIZE"), 1234.5);
  EXPECT_EQ(probe.GetInt64("REF_ID"), big);
  DBDateTime back;
  EXPECT_TRUE(probe.GetDateTime(back, "TAKEN"));
  EXPECT_EQ(back, taken);
  EXPECT_EQ(back.Value(), taken.Value());
  // The trailing blank survives a plain write and read of a text memo; only AppendCopy, tested
  // further down, drops it.
  EXPECT_EQ(probe.GetMemo("NOTES"), "日落 ");
  EXPECT_EQ(probe.GetMemo("THUMB"), bytes);
  DBDateTime ts;
  probe.GetDateTime(ts);
  EXPECT_FALSE(ts.IsEmpty()) << "the time stamp is set on append";
  EXPECT_EQ(probe.CompareDateTime(ts), 0);
  // Values count 100-ns steps, so 10000 is one millisecond, the finest step the column stores. The
  // answer tells where the argument lies: -1 for older than the stored stamp, 1 for newer.
  EXPECT_EQ(probe.CompareDateTime(DBDateTime::FromValue(ts.Value() - 10000)), -1);
  EXPECT_EQ(probe.CompareDateTime(DBDateTime::FromValue(ts.Value() + 10000)), 1);
}

TEST(CatalogTableBase, IdsRoundHalfAwayFromZero) {
  Connected c;
  ProbeTable probe(&c.core);
  ASSERT_EQ(probe.Create(), kDbOk);
  ASSERT_EQ(probe.Open(false), kDbOk);
  ASSERT_GT(probe.Add("x"), 0);
  // The double nearest to 1e15 + 0.5 is exact, as doubles are 0.125 apart there, so it must round
  // up to 1000000000000001. Values that are not finite or exceed 64 bits, such as 1e300, read as
  // 0, and 2^32 shows that nothing is cut to 32 bits.
  const struct {
    double stored;
    std::int64_t read;
  } cases[] = {{2.5, 3}, {-2.5, -3},    {2.4999, 2}, {1e15 + 0.5, 1000000000000001},
               {NAN, 0}, {INFINITY, 0}, {1e300, 0},  {4294967296.0, 4294967296}};
  for (const auto& cs : cases) {
    // Add left its row current, so each round overwrites the same column and reads it straight
    // back.
    ASSERT_EQ(probe.SetDouble("REF_ID", cs.stored), kDbOk);
    EXPECT_EQ(probe.GetInt64("REF_ID"), cs.read) << cs.stored;
  }
}

TEST(CatalogTableBase, DateTimeTextAndItsLimits) {
  // The text is eight digits of date followed directly by the time, 20 characters in all. Year
  // 3000 is the last accepted, and a refused value leaves the text empty. The 1601 case needs its
  // one millisecond, because midnight of that day has the value 0, which means empty.
  const struct {
    DBDateTime value;
    int rc;
    const char* text;
  } cases[] = {
      {At(2024, 3, 1, 0, 0, 0, 0), kDbOk, "2024030100:00:00.000"},
      {At(3000, 12, 31, 23, 59, 59, 999), kDbOk, "3000123123:59:59.999"},
      {At(3001, 12, 31, 0, 0, 0, 0), kDbBadDateTime, ""},
      {At(1601, 1, 1, 0, 0, 0, 1), kDbOk, "1601010100:00:00.001"},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(CDBTableBase::FormatDateTime(c.value, text), c.rc) << c.text;
    EXPECT_EQ(text, c.text);
  }

  Connected c;
  ProbeTable probe(&c.core);
  ASSERT_EQ(probe.Create(), kDbOk);
  ASSERT_EQ(probe.Open(false), kDbOk);
  ASSERT_GT(probe.Add("x"), 0);
  // Starts as a real date, so that an empty result proves the read has overwritten it.
  DBDateTime out = At(2000, 1, 1, 0, 0, 0, 0);
  // The result is true for a blank column too, so callers must test IsEmpty to learn whether there
  // is a date.
  EXPECT_TRUE(probe.GetDateTime(out, "TAKEN"));
  EXPECT_TRUE(out.IsEmpty()) << "a blank column reads as the empty date";
  // Writing has the same upper limit as FormatDateTime: a date in 3001 is refused.
  DBDateTime tooLate = At(3001, 1, 1, 0, 0, 0, 0);
  EXPECT_EQ(probe.SetDateTime(tooLate, "TAKEN"), kDbBadDateTime);
  DBDateTime now;
  // With the last argument true, an empty value is replaced by a real one, which is both stored
  // and handed back through the reference.
  EXPECT_EQ(probe.SetDateTime(now, "TAKEN", true), kDbOk);
  EXPECT_FALSE(now.IsEmpty());
  probe.GetDateTime(out, "TAKEN");
  EXPECT_EQ(out, now);
  DBDateTime empty;
  // Without that argument an empty value is a valid write and blanks the column again.
  EXPECT_EQ(probe.SetDateTime(empty, "TAKEN"), kDbOk);
  probe.GetDateTime(out, "TAKEN");
  EXPECT_TRUE(out.IsEmpty());

  // Blanks in either word of a stored date-time read as that part empty.
  xbase::Field* f = probe.GetField("TAKEN");
  // Assigned through the engine's field, in the same 20-character layout that FormatDateTime
  // gives.
  ASSERT_EQ(f->AssignString("2024030112:00:00.000"), 0);
  SYSTEMTIME st;
  probe.GetDateTimeAsSystemTime(st, "TAKEN");
  EXPECT_EQ(st.wYear, 2024);
  EXPECT_EQ(st.wHour, 12);
}

// What a stored day and time read as: its instant in 100-ns steps since 1601 (the values
// worked out apart), or the empty date-time where the parts are no day of the years 1601 to
// 30827 with a time of that day.
TEST(CatalogTableBase, StoredDateTimesReadAsTheirInstant) {
  Connected c;
  ProbeTable probe(&c.core);
  ASSERT_EQ(probe.Create(), kDbOk);
  ASSERT_EQ(probe.Open(false), kDbOk);
  ASSERT_GT(probe.Add("x"), 0);
  // 24 * 60 * 60 * 1000 - 1, the last millisecond of a day.
  constexpr std::int32_t kLastMs = 86399999;
  // One millisecond into 1601 gives 10000 steps, and 1970 begins 11644473600 seconds after 1601,
  // hence 116444736000000000. A value of 0 is the empty date-time.
  const struct {
    std::int32_t day, ms;
    std::uint64_t value;
  } cases[] = {
      {xbase::JulianDay(1970, 1, 1), 0, 116444736000000000ull},
      {xbase::JulianDay(2024, 5, 6), ((7 * 60 + 8) * 60 + 9) * 1000 + 123, 133594528891230000ull},
      {xbase::JulianDay(9999, 12, 31), kLastMs, 2650467743999990000ull},
      {xbase::JulianDay(1601, 1, 1), 1, 10000},
      {xbase::JulianDay(1600, 12, 31), 0, 0},          // before the first day
      {xbase::JulianDay(2024, 5, 6), kLastMs + 1, 0},  // a 24th hour
      {0, 5000, 0},                                    // a time without a day
      {xbase::kJulianDayOfYear10000, 0, 0},            // past the last year kept
  };
  xbase::Field* f = probe.GetField("TAKEN");
  for (const auto& cs : cases) {
    // Written as raw day and millisecond parts through the engine, since this is how a column can
    // come to hold parts that make no valid date.
    ASSERT_EQ(f->AssignDateTime(xbase::DateTime{cs.day, cs.ms}), 0);
    DBDateTime out = At(2000, 1, 1, 0, 0, 0, 0);
    EXPECT_TRUE(probe.GetDateTime(out, "TAKEN"));
    EXPECT_EQ(out.Value(), cs.value) << cs.day << " " << cs.ms;
  }
}

TEST(CatalogTableBase, OpenAndIdLookups) {
  Connected c;
  ProbeTable probe(&c.core);
  // Opening does not create: a table without files is reported as missing and stays closed.
  EXPECT_EQ(probe.Open(false), kDbMissing);
  EXPECT_FALSE(probe.IsOpen());
  EXPECT_EQ(probe.OpenTable("", false), kDbInvalidArg);
  ASSERT_EQ(probe.Create(), kDbOk);
  ASSERT_EQ(probe.Open(false), kDbOk);
  EXPECT_EQ(probe.Open(false), kDbOk) << "open twice";
  // The three are initialised from left to right, so a, b and d get the IDs 1, 2 and 3.
  const std::int64_t a = probe.Add("a"), b = probe.Add("b"), d = probe.Add("d");
  ASSERT_EQ(b, 2);

  EXPECT_EQ(probe.DeleteByID(b), kDbOk);
  // Set to true first, so that false below must come from the look-up. A row that is not found is
  // no error for FindByID, whereas DeleteByID and UndeleteByID answer kDbNotFound.
  bool found = true;
  EXPECT_EQ(probe.FindByID(b, found, false), kDbOk);
  EXPECT_FALSE(found) << "deleted rows are invisible to ID look-ups";
  EXPECT_EQ(probe.DeleteByID(b), kDbNotFound);
  EXPECT_EQ(probe.DeleteByID(99), kDbNotFound);
  // Deleting only marks the row, so it comes back with its ID and its columns.
  EXPECT_EQ(probe.UndeleteByID(b), kDbOk);
  EXPECT_EQ(probe.FindByID(b, found, true), kDbOk);
  EXPECT_TRUE(found);
  EXPECT_EQ(probe.GetString("NAME"), "b");
  EXPECT_EQ(probe.UndeleteByID(99), kDbNotFound);
  EXPECT_EQ(probe.CheckReference(&probe, d), kDbOk);
  EXPECT_EQ(probe.CheckReference(&probe, 77), kDbNoReference);
  EXPECT_EQ(probe.CheckReference(nullptr, a), kDbNoTable);

  // Seeks on the selected tag answer as the engine does.
  EXPECT_EQ(probe.GetDataHandle()->SelectTag("ID_TAG"), 0);
  EXPECT_EQ(probe.SeekID(a), xbase::kSuccess);
  EXPECT_EQ(probe.SeekID(99), xbase::kEof);
  EXPECT_EQ(probe.GetDataHandle()->SelectTag(""), 0);
  EXPECT_EQ(probe.SeekID(a), xbase::kNoTag);
}

TEST(CatalogTableBase, CreateFlagsAndTemporaryTables) {
  Connected c;
  // The first two flags say whether the column exists, the last two whether the engine fills it.
  // Leaving out the ID column also leaves out both ID tags.
  const struct {
    int flags;
    bool id, ts, autoId, autoTs;
  } cases[] = {
      {0, true, true, true, true},
      {kCreateNoId | kCreateNoTs, false, false, false, false},
      {kCreateIdNoAuto | kCreateTsNoAuto, true, true, false, false},
      {kCreateNoTs, true, false, true, false},
  };
  for (const auto& cs : cases) {
    CDBTableBase table(&c.core);
    const xbase::FieldList fields = {{"NAME", xbase::kTypeText, 8}};
    const xbase::TagList tags;
    // A null name makes the table temporary. Unlike a named one it is open at once, so its columns
    // can be examined without a call to Open.
    ASSERT_EQ(table.CreateTable("X_ID", &fields, &tags, nullptr, cs.flags), kDbOk);
    ASSERT_TRUE(table.IsOpen()) << "a temporary table stays open";
    xbase::Field* id = table.GetField("X_ID");
    xbase::Field* ts = table.GetField("TS");
    EXPECT_EQ(id != nullptr, cs.id) << cs.flags;
    EXPECT_EQ(ts != nullptr, cs.ts) << cs.flags;
    EXPECT_EQ(table.GetTag("ID_TAG") != nullptr, cs.id) << cs.flags;
    EXPECT_EQ(table.GetTag("ID_ND_TAG") != nullptr, cs.id) << cs.flags;
    // The attribute can only be read where the column exists, so for the row without columns the
    // two auto values are not compared.
    if (id) {
      EXPECT_EQ(id->Attribute() == xbase::kAttrAutoIncrement, cs.autoId);
    }
    if (ts) {
      EXPECT_EQ(ts->Attribute() == xbase::kAttrAutoTimeStamp, cs.autoTs);
    }
  }
  CDBTableBase table(&c.core);
  const xbase::TagList tags;
  EXPECT_EQ(table.CreateTable("X_ID", nullptr, &tags, nullptr, 0), kDbInvalidArg);
}

TEST(CatalogTableBase, AppendCopyAndDeleteAll) {
  Connected c;
  ProbeTable from(&c.core);
  ASSERT_EQ(from.Create(), kDbOk);
  ASSERT_EQ(from.Open(false), kDbOk);
  ASSERT_EQ(from.Add("one"), 1);
  // Add has left row 1 current, so these calls change that row, and WriteRecord stores it.
  ASSERT_EQ(from.SetMemo("NOTES", "text   "), kDbOk);
  ASSERT_EQ(from.SetMemo("THUMB", std::string("\0 \0  ", 5)), kDbOk);
  ASSERT_EQ(from.SetInt("COUNT", 5), kDbOk);
  ASSERT_EQ(from.WriteRecord(), kDbOk);

  // The copy is placed in the connection's folder, so that OpenTable finds it by its bare name.
  ASSERT_EQ(from.CreateEmptyCopy(c.folder + "Copy", true), kDbOk);
  CDBTableBase to(&c.core);
  ASSERT_EQ(to.OpenTable("Copy", false), kDbOk);
  EXPECT_EQ(to.GetField("PROBE_ID")->Attribute(), xbase::kAttrNone)
      << "the copy keeps IDs as given";
  // Copies the current row of the source and leaves the new row current here. An ID of 1 alone
  // would not prove that IDs are kept, as numbering starts at 1 too; the attribute check above
  // does that.
  ASSERT_EQ(to.AppendCopy(&from), kDbOk);
  EXPECT_EQ(to.GetInt64("PROBE_ID"), 1);
  EXPECT_EQ(to.GetString("NAME"), "one");
  EXPECT_EQ(to.GetInt("COUNT"), 5);
  EXPECT_EQ(to.GetMemo("NOTES"), "text") << "text memos lose trailing blanks";
  EXPECT_EQ(to.GetMemo("THUMB"), std::string("\0 \0  ", 5)) << "bytes stay bytes";

  // These rows take the IDs 2 to 6, which is why the row added after the deletion must get 7.
  for (int i = 0; i < 5; ++i) ASSERT_GT(from.Add("n" + std::to_string(i)), 0);
  ASSERT_EQ(from.GetDataHandle()->SelectTag("ID_ND_TAG"), 0);
  ASSERT_EQ(from.DeleteAllRecords(), kDbOk);
  // RecCount includes rows that are only marked as deleted, so 0 means they are really gone.
  EXPECT_EQ(from.GetDataHandle()->RecCount(), 0);
  EXPECT_EQ(from.Add("after"), 7) << "numbering goes on";
}

TEST(CatalogTableBase, LocksWithinAndOutsideAnOptimisation) {
  Connected c;
  ProbeTable probe(&c.core);
  ASSERT_EQ(probe.Create(), kDbOk);
  ASSERT_EQ(probe.Open(false), kDbOk);
  ASSERT_GT(probe.Add("a"), 0);
  ASSERT_EQ(probe.LockRecord(1), kDbOk);
  EXPECT_EQ(probe.UnlockAll(kDbOk), kDbOk);
  EXPECT_EQ(probe.UnlockAll(kDbNotFound), kDbNotFound) << "an earlier failure is kept";

  ASSERT_EQ(probe.StartOptimization(true), kDbOk);
  ASSERT_EQ(c.core.GetCodeBase()->LockGroup(), 0);
  EXPECT_TRUE(probe.GetDataHandle()->HoldsTableLock());
  // Locking and unlocking a record still succeed inside the bracket, but the unlock leaves the
  // table lock alone, so code written for single rows works unchanged in both situations.
  EXPECT_EQ(probe.LockRecord(1), kDbOk);
  EXPECT_EQ(probe.UnlockAll(kDbOk), kDbOk);
  EXPECT_TRUE(probe.GetDataHandle()->HoldsTableLock()) << "the bracket keeps the table locked";
  ASSERT_GT(probe.Add("b"), 0);
  // The table's bracket is ended before the engine's group lock is given back, the reverse of the
  // order in which they were taken.
  EXPECT_EQ(probe.EndOptimization(), kDbOk);
  EXPECT_EQ(c.core.GetCodeBase()->UnlockGroup(), 0);
  EXPECT_FALSE(probe.IsOptimised());
}

// Rows added one by one under a name hold stay under its lock: each add's own unlock keeps
// the engine's lock (another handle cannot take the table between them), and the hold's end
// stores them and gives it back.
TEST(CatalogTableBase, ANameHoldKeepsTheTableLockedOverTheRowsAddedUnderIt) {
  Connected c;
  ProbeTable probe(&c.core);
  ASSERT_EQ(probe.Create(), kDbOk);
  ASSERT_EQ(probe.Open(false), kDbOk);
  ProbeTable other(&c.core);
  ASSERT_EQ(other.Open(false), kDbOk);
  // The lock test below means something only between two separate handles, as a handle is not
  // refused by its own lock.
  ASSERT_NE(other.GetDataHandle(), probe.GetDataHandle());
  std::recursive_mutex mutex;
  {
    TableNameLock hold(mutex, probe);
    ASSERT_EQ(hold.Result(), kDbOk);
    ASSERT_GT(probe.Add("a"), 0);
    EXPECT_TRUE(probe.GetDataHandle()->HoldsTableLock()) << "the add's unlock ended the hold";
    ASSERT_GT(probe.Add("b"), 0);
    xbase::Context& ctx = other.GetDataHandle()->context();
    xbase::SettingsScope scope(ctx);
    // A single attempt makes the refused lock answer at once instead of trying again.
    ctx.settings.lockAttempts = 1;
    EXPECT_EQ(other.GetDataHandle()->LockAll(), xbase::kLocked);
    // Released by hand to get the result of storing the rows. The hold's destructor still runs
    // after this at the end of the block.
    ASSERT_EQ(hold.Release(), kDbOk);
  }
  EXPECT_FALSE(probe.GetDataHandle()->HoldsTableLock());
  ASSERT_EQ(other.GetDataHandle()->LockAll(), 0);
  // The count is read through the second handle, so it shows that both rows were stored.
  EXPECT_EQ(other.GetDataHandle()->RecCount(), 2);
  EXPECT_EQ(other.GetDataHandle()->Unlock(), 0);
}

namespace {

// Writes the low byte first, the order of numbers in a table header: 300 becomes 0x2C, 0x01. Both
// positions must lie inside the string.
void Poke16(std::string& bytes, std::size_t at, unsigned v) {
  bytes[at] = char(v & 0xFF);
  bytes[at + 1] = char((v >> 8) & 0xFF);
}

}  // namespace

TEST(CatalogTableBase, OpenRepairsHandDamagedFiles) {
  namespace fs = std::filesystem;
  // Each damage gets the path without extension and works on closed files. An index can be rebuilt
  // from the table, so its loss is repaired unless the connection is read-only. A table whose
  // header gives no usable record length is refused and left as it is.
  const struct {
    const char* name;
    std::function<void(const std::string& base)> damage;
    int type;
    int expected;
    bool dbfUnchanged;
  } cases[] = {
      {"count 10 of 12 records and a stray byte",
       [](const std::string& base) {
         std::string b = picora::test::ReadFile(base + ".dbf");
         // The record count starts at byte 4, low byte first, so this turns 12 into 10 while all
         // 12 records stay in the file.
         b[4] = 10;
         picora::test::WriteFile(base + ".dbf", b + "\x1a");
       },
       kConnNormal, kDbOk, false},
      {"index missing", [](const std::string& base) { fs::remove(base + ".cdx"); }, kConnNormal,
       kDbOk, true},
      {"index of garbage",
       [](const std::string& base) {
         picora::test::WriteFile(base + ".cdx", std::string(4096, '\x5a'));
       },
       kConnNormal, kDbOk, true},
      {"index cut short",
       [](const std::string& base) {
         const std::string b = picora::test::ReadFile(base + ".cdx");
         picora::test::WriteFile(base + ".cdx", b.substr(0, b.size() / 2));
       },
       kConnNormal, kDbOk, true},
      {"record length 0",
       [](const std::string& base) {
         std::string b = picora::test::ReadFile(base + ".dbf");
         Poke16(b, 10, 0);
         picora::test::WriteFile(base + ".dbf", b);
       },
       kConnNormal, kDbDamaged, true},
      {"empty file", [](const std::string& base) { picora::test::WriteFile(base + ".dbf", ""); },
       kConnNormal, kDbDamaged, true},
      {"index missing, read-only", [](const std::string& base) { fs::remove(base + ".cdx"); },
       kConnReadOnly, kDbDamaged, true},
  };
  for (const auto& cs : cases) {
    Connected c;
    const std::string base = c.folder + "Probe";
    {
      ProbeTable probe(&c.core);
      ASSERT_EQ(probe.Create(), kDbOk);
      ASSERT_EQ(probe.Open(false), kDbOk);
      for (int i = 1; i <= 12; ++i) ASSERT_EQ(probe.Add("row" + std::to_string(i)), i);
    }
    // The table is closed by the end of the block above and the connection here, so no open handle
    // can write over the damage or hide it.
    c.core.Disconnect(true);
    cs.damage(base);
    // Read after the damage, so the comparison shows what Open changes and not what the damage
    // did.
    const std::string before = picora::test::ReadFile(base + ".dbf");
    ASSERT_EQ(c.core.Connect(c.folder, cs.type, false), kDbOk);
    ProbeTable probe(&c.core);
    EXPECT_EQ(probe.Open(false), cs.expected) << cs.name;
    EXPECT_EQ(picora::test::ReadFile(base + ".dbf") == before, cs.dbfUnchanged) << cs.name;
    if (cs.expected != kDbOk) {
      EXPECT_FALSE(probe.IsOpen()) << cs.name;
      continue;
    }
    // The ID look-up and the seek by name use different tags, so both the base's tags and the
    // table's own must work after the repair.
    for (int i = 1; i <= 12; ++i) {
      bool found = false;
      ASSERT_EQ(probe.FindByID(i, found, true), kDbOk) << cs.name;
      EXPECT_TRUE(found) << cs.name << " ID " << i;
      EXPECT_EQ(probe.GetString("NAME"), "row" + std::to_string(i)) << cs.name;
      xbase::Table* t = probe.GetDataHandle();
      ASSERT_EQ(t->SelectTag("NAME_TAG"), 0);
      EXPECT_EQ(t->Seek("row" + std::to_string(i)), 0) << cs.name << " by name " << i;
    }
    // The numbering must continue after the highest ID and not start again.
    EXPECT_EQ(probe.Add("more"), 13) << cs.name;
  }
}
