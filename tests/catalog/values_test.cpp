// Record values, records and the field-set-field cache.
#include <gtest/gtest.h>

#include <vector>

#include "catalog/storage/db_datetime.h"
#include "catalog/storage/field_set_field_cache.h"
#include "catalog/storage/field_value.h"
#include "catalog/storage/records.h"

using namespace catalog;

// Checks the catalog's stored values and records, each test on objects it builds itself, so the
// tests can run in any order. Times are counts of 100-nanosecond ticks that compare and print by
// whole milliseconds, so 10000 ticks is the smallest step that shows. ID lists are walked with a
// cursor that GetFirst restarts, and field values carry a changed flag beside their value. The
// value set and the field cache keep the first entry under a key and refuse a later one.
TEST(CatalogValues, DateTimeComparesAtMilliseconds) {
  EXPECT_TRUE(DBDateTime::FromValue(1).IsEmpty());
  EXPECT_TRUE(DBDateTime::FromValue(9999).IsEmpty());
  EXPECT_FALSE(DBDateTime::FromValue(10000).IsEmpty());
  // Both are millisecond 2: 20000 / 10000 and 29999 / 10000 drop the rest. 30000 is the first tick
  // of millisecond 3.
  EXPECT_EQ(DBDateTime::FromValue(20000), DBDateTime::FromValue(29999));
  EXPECT_LT(DBDateTime::FromValue(29999), DBDateTime::FromValue(30000));
  // Only an exact 0 is the all-zero system time.
  EXPECT_EQ(DBDateTime::FromValue(1).ToSystemTime().wYear, 1601);
  EXPECT_EQ(DBDateTime().ToSystemTime(), SYSTEMTIME{});
}

TEST(CatalogValues, DateTimeTextRoundTripsToWholeMilliseconds) {
  DBDateTime now;
  now.SetToNow();
  const std::string text = now.Format();
  ASSERT_EQ(text.size(), 21u);
  DBDateTime back;
  ASSERT_TRUE(back.Parse(text)) << text;
  // The text ends at milliseconds, so the ticks below one are lost: the value that comes back is
  // rounded down to a multiple of 10000.
  EXPECT_EQ(back.Value(), now.Value() / 10000 * 10000);
  // Fields no date can have leave the value as it was.
  DBDateTime kept = back;
  EXPECT_FALSE(kept.Parse("20241301 10:00:00.000"));
  EXPECT_FALSE(kept.Parse("20240230 10:00:00.000"));
  EXPECT_EQ(kept.Value(), back.Value());
}

TEST(CatalogValues, IdVectorCursor) {
  CDBIDVector v;
  std::int64_t id = -1;
  EXPECT_EQ(v.GetFirst(id), 0);
  v.Add(7);
  EXPECT_EQ(v.GetFirst(id), 1);
  EXPECT_EQ(id, 7);
  EXPECT_EQ(v.GetNext(id), 0);
  const std::int64_t more[] = {8, 8};
  v.AddArray(more, 2);
  EXPECT_EQ(v.GetCount(), 3);
  // GetFirst restarts the walk after the cursor had reached the end, and the IDs added since then
  // are part of it.
  ASSERT_EQ(v.GetFirst(id), 1);
  ASSERT_EQ(v.GetNext(id), 1);
  EXPECT_EQ(id, 8);
}

TEST(CatalogValues, SettersMarkChangedAndRationalRefusesZero) {
  FieldValueString s(5);
  // 1013 comes back for the ignored null as well as for the stored text below, so the changed flag
  // tells the two apart, not the return code.
  EXPECT_EQ(s.SetValue(static_cast<const char*>(nullptr)), 1013);
  EXPECT_FALSE(s.IsChanged());
  EXPECT_EQ(s.SetValueTrimmed("abc  "), 1013);
  EXPECT_TRUE(s.IsChanged());
  EXPECT_EQ(s.GetValue(), "abc");

  FieldValueBinary b(6);
  // With a null pointer the length of 5 is not used: nothing is read and the value stays empty.
  EXPECT_EQ(b.SetValue(nullptr, 5), 1013);
  EXPECT_FALSE(b.IsChanged());
  EXPECT_TRUE(b.GetValue().empty());

  FieldValueRational r(9);
  EXPECT_EQ(r.GetValue(), 0.0);
  // A zero denominator is refused with a code of its own and leaves the flag alone, so GetValue
  // has no division by zero to face.
  EXPECT_EQ(r.SetDenominator(0), 1030);
  EXPECT_FALSE(r.IsChanged());
  r.SetNumerator(1);
  r.SetDenominator(8);
  EXPECT_DOUBLE_EQ(r.GetValue(), 0.125);

  FieldValueIDList list(3);
  CDBIDVector out;
  list.GetValue(out);
  EXPECT_TRUE(list.IsChanged()) << "reading a list marks it changed";

  for (int kind = 0; kind <= 10; ++kind) {
    auto v = FieldValue::Create(kind, 42);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetKind(), kind);
    EXPECT_EQ(v->GetFieldID(), 42);
    EXPECT_EQ(v->GetStorageState(), kValueNotStored);
  }
  // Kinds run from 0 to 10; the first number past them gives null instead of a value.
  EXPECT_EQ(FieldValue::Create(11, 1), nullptr);
}

TEST(CatalogValues, ValueSetHoldsOneValuePerField) {
  FieldValueSet set;
  EXPECT_TRUE(set.Add(FieldValue::Create(kFieldInt, 1)));
  EXPECT_TRUE(set.Add(FieldValue::Create(kFieldMemo, 2)));
  // The field ID alone is the key: a different kind does not make room for a second value of field
  // 1, and the first one stays.
  EXPECT_FALSE(set.Add(FieldValue::Create(kFieldDouble, 1)));
  ASSERT_EQ(set.GetCount(), 2);
  EXPECT_EQ(set.Lookup(1)->GetKind(), kFieldInt);
  EXPECT_EQ(set.Values()[1]->GetFieldID(), 2);
}

TEST(CatalogRecords, NewRecordsHoldTheirInitialValues) {
  CDBFieldSetFieldRec field;
  EXPECT_EQ(field.indexed, 255);
  EXPECT_EQ(field.id, 0);
  EXPECT_EQ(field.lookupListId, 0);
  EXPECT_EQ(field.sideTableId, 0);

  DBDateTime before, after;
  // The default date is the time of construction, so it is bracketed by two clock readings. The
  // bounds include equality because all three can fall in the same millisecond.
  before.SetToNow();
  CDBConfigRec config;
  after.SetToNow();
  EXPECT_EQ(config.backupDays, 120);
  EXPECT_GE(config.backupNextDate, before);
  EXPECT_LE(config.backupNextDate, after);

  CDBAssetRec asset;
  EXPECT_EQ(asset.sortOrder, -1);
  EXPECT_EQ(asset.columnMask, 0u);
  EXPECT_EQ(asset.fieldValues, nullptr);
  EXPECT_TRUE(asset.ts.IsEmpty());

  CDBLookupListRec list;
  EXPECT_EQ(list.keyHidden, 255);
  EXPECT_EQ(list.keyAutomatic, 255);
}

TEST(CatalogRecords, FieldSetFieldCacheKeepsFirstOfANameAndOfAnId) {
  FieldSetFieldCache cache;
  // The test never deletes this record, the one the ID index takes in. Those whose Add returns 0
  // stay with their unique_ptr, so a cache that deleted them would free them twice.
  auto* a = new CDBFieldSetFieldRec;
  a->id = 1;
  ASSERT_EQ(cache.Add("Caption", a), 1);

  auto b = std::make_unique<CDBFieldSetFieldRec>();
  b->id = 2;
  EXPECT_EQ(cache.Add("Caption", b.get()), 0);
  EXPECT_EQ(cache.FindByName("Caption"), a);
  EXPECT_EQ(cache.FindByID(2), nullptr);

  // A new name under a known ID: the name index gains it, the ID index keeps the first.
  auto c = std::make_unique<CDBFieldSetFieldRec>();
  c->id = 1;
  EXPECT_EQ(cache.Add("Title", c.get()), 0);
  EXPECT_EQ(cache.FindByID(1), a);
  EXPECT_EQ(cache.FindByName("Title"), c.get());
  // The two names are counted; the record refused for its repeated name is not.
  EXPECT_EQ(cache.InOrder().size(), 2u);

  cache.Clear();
  EXPECT_EQ(cache.FindByName("Caption"), nullptr);
  EXPECT_EQ(cache.FindByID(1), a) << "Clear keeps the ID collection";
  cache.Reset();
  EXPECT_EQ(cache.FindByID(1), nullptr);
}

TEST(CatalogRecords, GrowablePointerArrayStartsAtSixteen) {
  GrowablePointerArray arr;
  EXPECT_EQ(arr.Count(), 0);
  EXPECT_EQ(arr.Capacity(), 16);
  int dummy[40];
  // Forty entries force growth past the initial 16. They point into a stack array, so the
  // container must not free what it holds.
  for (int& d : dummy) ASSERT_TRUE(arr.Add(&d));
  EXPECT_EQ(arr.Count(), 40);
  EXPECT_EQ(arr.At(39), &dummy[39]);
  arr.Reset();
  EXPECT_EQ(arr.Count(), 0);
  EXPECT_EQ(arr.Capacity(), 16);
}

TEST(CatalogValues, DateTimeTextCases) {
  // Format and Parse over values with and without a fraction below the millisecond.
  const std::uint64_t values[] = {
      10000, 1, 9999, 133497036251234567ull, 125911584000000000ull, 0x01DA2B3C4D5E6F70ull};
  for (const std::uint64_t v : values) {
    const DBDateTime d = DBDateTime::FromValue(v);
    // 42 is no multiple of 10000, so a Parse that reported success without storing anything would
    // fail the comparison below.
    DBDateTime back = DBDateTime::FromValue(42);
    ASSERT_TRUE(back.Parse(d.Format())) << d.Format();
    EXPECT_EQ(back.Value(), v / 10000 * 10000) << d.Format();
  }
  // The text of the empty value reads back as empty.
  DBDateTime zero = DBDateTime::FromValue(123456789);
  EXPECT_EQ(DBDateTime().Format(), "00000000 00:00:00.000");
  EXPECT_TRUE(zero.Parse(DBDateTime().Format()));
  EXPECT_EQ(zero.Value(), 0u);

  const struct {
    const char* text;
    const char* formatted;  // null: refused, value unchanged
  } cases[] = {
      {"20240105 10:20:30.040", "20240105 10:20:30.040"},
      {"2024 1 5 10:20:30.040", "20240105 10:20:30.040"},  // blanks before digits, as atoi
      {"20240105 10:20:30.5", "20240105 10:20:30.005"},    // short milliseconds
      {"20240105 10:20:30", "20240105 10:20:30.000"},      // none at all
      {"20240105x10x20x30x040", "20240105 10:20:30.040"},  // separators are not looked at
      {"2024+1+5 10:20:30.040", "20240105 10:20:30.040"},  // a sign, as atoi
      {"20241301 10:00:00.000", nullptr},                  // month 13
      {"20240230 10:00:00.000", nullptr},                  // 30 February
      {"2024-1-5 10:20:30.040", nullptr},                  // a negative month
      {"20240105 24:00:00.000", nullptr},
      {"abcd0105 10:20:30.040", nullptr},  // year 0
  };
  for (const auto& c : cases) {
    DBDateTime d = DBDateTime::FromValue(10000);
    EXPECT_EQ(d.Parse(c.text), c.formatted != nullptr) << c.text;
    // A refused text leaves the starting 10000 ticks, which print as one millisecond after the
    // start of 1601.
    EXPECT_EQ(d.Format(), c.formatted ? c.formatted : "16010101 00:00:00.001") << c.text;
  }

  // Only the all-zero structure is the empty value.
  DBDateTime fromZero = DBDateTime::FromValue(10000);
  EXPECT_TRUE(fromZero.FromSystemTime(SYSTEMTIME{}));
  EXPECT_EQ(fromZero.Value(), 0u);
  SYSTEMTIME bad{};
  // A year with month 0 and day 0 is neither a date nor the all-zero structure, so it is refused.
  bad.wYear = 2024;
  EXPECT_FALSE(fromZero.FromSystemTime(bad));
}

TEST(CatalogValues, IdVectorCursorCases) {
  struct Case {
    std::vector<std::int64_t> ids;
    std::vector<std::int64_t> walked;
  };
  // Duplicates are kept, and -1 is an ID like another: the end of a walk is told by the return
  // value, not by the ID.
  for (const Case& c : {Case{{}, {}}, Case{{5}, {5}}, Case{{5, 5, -1}, {5, 5, -1}}}) {
    CDBIDVector v;
    v.AddArray(c.ids.data(), int(c.ids.size()));
    std::vector<std::int64_t> walked;
    std::int64_t id = 0;
    for (int ok = v.GetFirst(id); ok; ok = v.GetNext(id)) walked.push_back(id);
    EXPECT_EQ(walked, c.walked);
    EXPECT_EQ(v.GetNext(id), 0) << "the cursor stays at the end";
    CDBIDVector more;
    // Append takes the whole list although the source's cursor stands at its end, and drops no
    // repeats: three IDs appended twice give six.
    more.Append(v);
    more.Append(v);
    EXPECT_EQ(more.GetCount(), 2 * v.GetCount());
  }
}
