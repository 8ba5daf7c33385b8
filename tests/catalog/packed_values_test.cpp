// The packed byte form of field-value sets: a golden fixture byte for byte, and hostile
// bytes (every truncation, random mutations, lengths and counts that wrap in 32 bits).
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "catalog/storage/field_value.h"

using namespace catalog;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Digits are paired through high, which is -1 while no first digit is waiting: "fe" gives 15 * 16
// + 14 = 254. Spaces and anything else but 0-9 and a-f, capitals included, are skipped, and an odd
// last digit is dropped.
Bytes FromHex(const std::string& hex) {
  Bytes out;
  int high = -1;
  for (char c : hex) {
    int v;
    if (c >= '0' && c <= '9')
      v = c - '0';
    else if (c >= 'a' && c <= 'f')
      v = c - 'a' + 10;
    else
      continue;
    if (high < 0) {
      high = v;
    } else {
      out.push_back(std::uint8_t(high * 16 + v));
      high = -1;
    }
  }
  return out;
}

// One value of every kind, each entry: kind, field ID, changed, storage state, payload.
const char* const kGoldenEntries[] = {
    "00000000 0100000000000000 00000000 0200 feffffff",          // int -2
    "01000000 0200000000000000 01000000 0100 0807060504030201",  // int64
    "02000000 0300000000000000 01000000 0000 000000000000f83f",  // double 1.5
    "03000000 0400000000000000 01000000 0000 01",                // bool
    "04000000 0500000000000000 01000000 0000 706f5e4d3c2bda01",  // date-time
    "05000000 0600000000000000 01000000 0000 02000000 6162",     // "ab"
    "06000000 0700000000000000 01000000 0000 03000000 e4b880",   // memo, one CJK char
    "07000000 0800000000000000 00000000 0100 02000000 00ff",     // binary, unchanged
    "08000000 0900000001000000 01000000 0000 2a00000000000000",  // ID 42
    "09000000 0a00000000000000 01000000 0000 02000000"           // ID list {1, -1}
    " 0100000000000000 ffffffffffffffff",
    "0a000000 0b00000000000000 01000000 0000 fdffffff 04000000",  // rational -3/4
};

Bytes Golden() {
  Bytes out;
  for (const char* e : kGoldenEntries) {
    const Bytes b = FromHex(e);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

// Offsets where an entry of the golden bytes ends.
std::vector<std::size_t> EntryEnds() {
  std::vector<std::size_t> ends;
  std::size_t at = 0;
  // The running total is stored after each entry. The first has an 18-byte head (4 kind, 8 field
  // ID, 4 changed, 2 state) and 4 bytes of payload, so it ends at 22; the second adds 26 and ends
  // at 48.
  for (const char* e : kGoldenEntries) ends.push_back(at += FromHex(e).size());
  return ends;
}

// Must stay in step with kGoldenEntries, value by value. The values are added in order of kind, 0
// to 10, which lets the round-trip test compare each kind with its index.
void BuildGoldenSet(FieldValueSet& set) {
  auto i = std::make_unique<FieldValueInt>(1);
  i->SetValue(-2);
  // Cleared after SetValue so that the setter cannot leave the flag set; values without this call
  // pack a changed flag of 1.
  i->ClearChanged();
  i->SetStorageState(kValueNoRow);
  set.Add(std::move(i));
  auto i64 = std::make_unique<FieldValueInt64>(2);
  // Eight different bytes, so any slip in byte order shows in the packed form.
  i64->SetValue(0x0102030405060708);
  i64->SetStorageState(kValueInStep);
  set.Add(std::move(i64));
  auto d = std::make_unique<FieldValueDouble>(3);
  d->SetValue(1.5);
  set.Add(std::move(d));
  auto b = std::make_unique<FieldValueBool>(4);
  b->SetValue(1);
  set.Add(std::move(b));
  auto t = std::make_unique<FieldValueDateTime>(5);
  t->SetValue(DBDateTime::FromValue(0x01DA2B3C4D5E6F70));
  set.Add(std::move(t));
  auto s = std::make_unique<FieldValueString>(6);
  s->SetValue("ab");
  set.Add(std::move(s));
  auto m = std::make_unique<FieldValueMemo>(7);
  // One character but three UTF-8 bytes; the packed length counts bytes and is 3.
  m->SetValue("\xe4\xb8\x80");
  set.Add(std::move(m));
  auto bin = std::make_unique<FieldValueBinary>(8);
  const std::uint8_t block[] = {0x00, 0xff};
  bin->SetValue(block, 2);
  bin->ClearChanged();
  bin->SetStorageState(kValueInStep);
  set.Add(std::move(bin));
  // This field ID needs more than 32 bits: cut to 32 it would read back as 9.
  auto id = std::make_unique<FieldValueID>(0x100000009);
  id->SetValue(42);
  set.Add(std::move(id));
  auto list = std::make_unique<FieldValueIDList>(10);
  CDBIDVector ids;
  ids.Add(1);
  ids.Add(-1);
  list->SetValue(ids);
  set.Add(std::move(list));
  auto r = std::make_unique<FieldValueRational>(11);
  r->SetNumerator(-3);
  r->SetDenominator(4);
  set.Add(std::move(r));
}

Bytes PackOf(const FieldValueSet& set) {
  // The buffer has just the size the set reports, so Pack succeeds only if GetPackedSize does not
  // fall short of what is written.
  Bytes out(std::size_t(set.GetPackedSize()));
  EXPECT_EQ(set.Pack(out.data(), std::int64_t(out.size())), 1);
  return out;
}

// Unpacks from a heap block of exactly `bytes` so that a read past the end is caught.
int UnpackExact(FieldValueSet& set, const Bytes& bytes) {
  // A vector may have spare capacity behind its data, where an overrun could go unnoticed by a
  // memory checker; this block ends with the last byte.
  auto block = std::make_unique<std::uint8_t[]>(bytes.size() + 0);
  std::copy(bytes.begin(), bytes.end(), block.get());
  return set.Unpack(bytes.empty() ? nullptr : block.get(), std::int64_t(bytes.size()));
}

}  // namespace

TEST(PackedValues, EveryKindPacksToTheGoldenBytesAndBack) {
  FieldValueSet set;
  BuildGoldenSet(set);
  const Bytes golden = Golden();
  EXPECT_EQ(set.GetPackedSize(), std::int64_t(golden.size()));
  EXPECT_EQ(PackOf(set), golden);

  FieldValueSet back;
  ASSERT_EQ(UnpackExact(back, golden), 1);
  ASSERT_EQ(back.GetCount(), 11);
  for (int i = 0; i < 11; ++i) {
    // Kinds equal positions here, so this also checks that unpacking keeps the order of the
    // entries.
    EXPECT_EQ(back.Values()[std::size_t(i)]->GetKind(), i);
    EXPECT_EQ(back.Values()[std::size_t(i)]->GetFieldID(),
              set.Values()[std::size_t(i)]->GetFieldID());
  }
  EXPECT_EQ(static_cast<FieldValueInt*>(back.Lookup(1))->GetValue(), -2);
  EXPECT_DOUBLE_EQ(static_cast<FieldValueDouble*>(back.Lookup(3))->GetValue(), 1.5);
  EXPECT_EQ(static_cast<FieldValueMemo*>(back.Lookup(7))->GetValue(), "\xe4\xb8\x80");
  EXPECT_DOUBLE_EQ(static_cast<FieldValueRational*>(back.Lookup(11))->GetValue(), -0.75);
  EXPECT_EQ(back.Lookup(1)->GetStorageState(), kValueNoRow);
  EXPECT_FALSE(back.Lookup(1)->IsChanged());
  // A block read back is always to be written again.
  ASSERT_TRUE(back.Lookup(8)->IsChanged());
  // The golden entry for field 8 has a changed flag of 0, so the flag set by unpacking must go
  // before the bytes can match again.
  back.Lookup(8)->ClearChanged();
  EXPECT_EQ(PackOf(back), golden);

  // Copies are deep and pack the same.
  FieldValueSet copy(back);
  // The source is emptied before the copy is packed, so a copy that shared its values would not
  // pass.
  back.Clear();
  EXPECT_EQ(PackOf(copy), golden);
}

TEST(PackedValues, SmallSetsAndTheirEdges) {
  FieldValueSet set;
  EXPECT_EQ(set.GetPackedSize(), 0);
  EXPECT_EQ(set.Unpack(nullptr, 0), 1);
  // A negative length counts as empty and succeeds, just like zero.
  EXPECT_EQ(set.Unpack(nullptr, -5), 1);

  // One Bool is 19 bytes; cut to 18 it enters the loop and fails, 16 never enters.
  auto b = std::make_unique<FieldValueBool>(77);
  b->SetValue(1);
  set.Add(std::move(b));
  const Bytes one = PackOf(set);
  ASSERT_EQ(one.size(), 19u);
  struct Case {
    std::size_t length;
    int result;
  };
  // Only zero remaining bytes count as a proper end. The 16-byte and 1-byte cases are too short to
  // start an entry, yet the leftover bytes still make the result 0.
  for (const Case c : {Case{19, 1}, Case{18, 0}, Case{17, 0}, Case{16, 0}, Case{1, 0}}) {
    FieldValueSet back;
    EXPECT_EQ(UnpackExact(back, Bytes(one.begin(), one.begin() + long(c.length))), c.result)
        << c.length;
  }

  // A field ID seen twice: the first value stays, alone.
  Bytes twice = one;
  twice.insert(twice.end(), one.begin(), one.end());
  FieldValueSet back;
  // The repeat makes the whole call answer 0, but what was read before it is kept, so callers can
  // find values in the set after a failure.
  EXPECT_EQ(UnpackExact(back, twice), 0);
  ASSERT_EQ(back.GetCount(), 1);
  EXPECT_EQ(back.Values()[0]->GetFieldID(), 77);

  // An unknown kind, and a buffer too small to pack into.
  Bytes unknown = one;
  // Known kinds run from 0 to 10, so 11 is the first one refused. The kind is stored lowest byte
  // first, which is why changing one byte is enough.
  unknown[0] = 11;
  EXPECT_EQ(UnpackExact(back, unknown), 0);
  // The set still held field 77 from the call before; a count of 0 shows that Unpack drops earlier
  // contents even when it then fails.
  EXPECT_EQ(back.GetCount(), 0);
  std::uint8_t small[18];
  // One byte less than the 19 needed; the next call has too little room even for the entry's head.
  EXPECT_EQ(set.Pack(small, sizeof small), 0);
  EXPECT_EQ(set.Pack(small, 4), 0);
}

TEST(PackedValues, EveryTruncationAnswersAtEntryEndsOnly) {
  const Bytes golden = Golden();
  const std::vector<std::size_t> ends = EntryEnds();
  for (std::size_t n = 0; n < golden.size(); ++n) {
    FieldValueSet set;
    const int rc = UnpackExact(set, Bytes(golden.begin(), golden.begin() + long(n)));
    std::size_t complete = 0;
    while (complete < ends.size() && ends[complete] <= n) ++complete;
    // With n = 30 one entry is complete (22 <= 30 < 48), but 30 is not an end, so the answer is 0
    // with one value kept. With n = 22 the answer is 1, also with one value. No bytes at all is a
    // valid empty set.
    const bool atEnd = n == 0 || (complete > 0 && ends[complete - 1] == n);
    EXPECT_EQ(rc, atEnd ? 1 : 0) << n;
    EXPECT_EQ(set.GetCount(), int(complete)) << n;
  }
}

TEST(PackedValues, RandomMutationsNeverReadOutside) {
  const Bytes golden = Golden();
  // The fixed seed gives the same sequence on every run, so a failing round can be repeated.
  std::mt19937 rng(20261214);
  for (int round = 0; round < 4000; ++round) {
    Bytes b = golden;
    const int flips = 1 + int(rng() % 6);
    for (int f = 0; f < flips; ++f) b[rng() % b.size()] = std::uint8_t(rng());
    // About a third of the rounds also cut the block, to any length from nothing to the full size.
    if (rng() % 3 == 0) b.resize(rng() % (b.size() + 1));
    FieldValueSet set;
    const int rc = UnpackExact(set, b);
    ASSERT_TRUE(rc == 0 || rc == 1);
    // What unpacked whole packs back to as many bytes as it came from.
    if (rc == 1) {
      EXPECT_EQ(set.GetPackedSize(), std::int64_t(b.size())) << round;
    }
  }
  for (int round = 0; round < 2000; ++round) {
    Bytes b(rng() % 80);
    // Three bytes in four are kept within 0 to 11, so that valid kinds and short lengths turn up
    // often enough to get past the first checks; the rest are arbitrary.
    for (auto& x : b) x = std::uint8_t(rng() % 4 == 0 ? rng() : rng() % 12);
    FieldValueSet set;
    const int rc = UnpackExact(set, b);
    ASSERT_TRUE(rc == 0 || rc == 1);
  }
}

// The sizes are chosen to look small in 32-bit arithmetic: 4 + 0xFFFFFFFF wraps to 3, and
// 0x20000000 IDs of 8 bytes wrap to 0. The last case has no wrap; it claims 7 bytes where 6
// follow.
TEST(PackedValues, LengthsThatWrapIn32BitsAreRefused) {
  const struct {
    const char* name;
    const char* hex;
  } cases[] = {
      {"text length 0xFFFFFFFF", "05000000 0100000000000000 01000000 0000 ffffffff 616263646566"},
      {"memo length 0xFFFFFFF7", "06000000 0100000000000000 01000000 0000 f7ffffff 616263646566"},
      {"binary length 0xFFFFFFFF", "07000000 0100000000000000 01000000 0000 ffffffff 0001020304"},
      {"ID count 0x20000000", "09000000 0100000000000000 01000000 0000 00000020 0100000000000000"},
      {"ID count 0x3FFFFFFF", "09000000 0100000000000000 01000000 0000 ffffff3f 0100000000000000"},
      {"text one byte short", "05000000 0100000000000000 01000000 0000 07000000 616263646566"},
  };
  for (const auto& c : cases) {
    const Bytes b = FromHex(c.hex);
    FieldValueSet set;
    EXPECT_EQ(UnpackExact(set, b), 0) << c.name;
    // A value whose payload is refused must not be left in the set half read.
    EXPECT_EQ(set.GetCount(), 0) << c.name;
    // The value record alone, as Deserialize meets it.
    const int kind = b[0];
    auto v = FieldValue::Create(kind, 1);
    // Skips the 4-byte kind and the 8-byte field ID, which Create receives as arguments instead;
    // the record starts at the changed flag.
    const Bytes record(b.begin() + 12, b.end());
    auto block = std::make_unique<std::uint8_t[]>(record.size());
    std::copy(record.begin(), record.end(), block.get());
    EXPECT_EQ(v->Deserialize(block.get(), std::int64_t(record.size())), 0) << c.name;
  }
}
