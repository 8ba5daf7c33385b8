// Catalog records: defaults, deep copies, query phrases, the record vector and the
// orderings of backup data.
#include "catalog/storage/records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

using namespace catalog;

namespace {

// Checks the catalog's record types in memory, without opening a catalog: their default values,
// whether copies are independent, how a query phrase splits its values, who deletes the records in
// a vector, and how backup data is sorted. At builds a backup record with nothing but a location,
// which is what the path ordering is tested on. That ordering is tested twice, first on fixed
// pairs with known answers and then on random paths, to show that std::sort may rely on it.
CDBJoinBackupAssetRec At(const std::string& location) {
  CDBJoinBackupAssetRec r;
  r.location = location;
  return r;
}

// Counts deletions of the records a vector owns.
struct Counted {
  explicit Counted(int* deletions) : deletions_(deletions) {}
  virtual ~Counted() { ++*deletions_; }
  // Borrowed, not owned: the destructor writes through it, so the counter must outlive the record.
  int* deletions_;
};

}  // namespace

TEST(CatalogRecords, DefaultsOfTheRecords) {
  CDBAssetRec asset;
  EXPECT_EQ(asset.sortOrder, -1);
  EXPECT_EQ(asset.fieldValues, nullptr);
  // Joining both masks with OR lets one check cover them: a bit set in either makes the result
  // nonzero.
  EXPECT_EQ(asset.columnMask | asset.changedMask, 0u);
  EXPECT_EQ(asset.found, 0);
  // Asks for all 32 bits at once; the full-path bit must still stay clear.
  asset.MarkLoaded(0xffffffff);
  EXPECT_EQ(asset.columnMask, 0xffffffffu & ~kAssetMaskFullPath) << "the path is the item's";
  // None of these four flags may overlap the all-columns mask, or a request for all columns would
  // claim them as well.
  EXPECT_EQ(kAssetMaskAllColumns & (kAssetMaskCategorised | kAssetMaskAnnotated |
                                    kAssetMaskRemovable | kAssetMaskFullPath),
            0u);

  CDBAssetBasicRec basic;
  EXPECT_EQ(basic.sortOrder, -1);
  EXPECT_EQ(basic.basicValue, 0);
  EXPECT_TRUE(basic.basicDate2.IsEmpty());
  EXPECT_EQ(basic.basicNumbers[6], 0);

  CDBLookupListRec list;
  CDBSyncDeviceRec device;
  CDBJoinSyncDeviceAssetRec join;
  CDBFieldSetFieldRec field;
  for (const std::uint8_t flag :
       {list.keyHidden, list.keyAutomatic, device.push, device.pull, join.deleted, field.indexed})
    EXPECT_EQ(flag, kFlagUnset);

  CDBBackupRec backup;
  EXPECT_EQ(backup.flag, 1);
  EXPECT_EQ(backup.setId | backup.unitId | backup.span | backup.rootFolderId, 0);
  CDBConvertParamsRec convert;
  EXPECT_TRUE(std::all_of(std::begin(convert.fieldIds), std::end(convert.fieldIds),
                          [](std::int64_t id) { return id == 0; }));
  CDBQueryPhraseRec phrase;
  EXPECT_TRUE(phrase.date1.IsEmpty() && phrase.date2.IsEmpty());
}

TEST(CatalogRecords, CopiesOwnTheirBlocksAndValues) {
  CDBAssetRec asset;
  asset.name = "a.jpg";
  asset.fieldValues = std::make_unique<FieldValueSet>();
  // 9 is the field ID under which the value is looked up again below.
  auto text = std::make_unique<FieldValueString>(9);
  text->SetValue("caption");
  asset.fieldValues->Add(std::move(text));

  // Copy constructor and assignment are separate code paths, so both are exercised and then
  // checked in the same loop.
  CDBAssetRec copy(asset);
  CDBAssetRec assigned;
  assigned = asset;
  // Empties the source's set before dropping it. If a copy shared the set instead of owning its
  // own, its value 9 would be gone as well.
  asset.fieldValues->Clear();
  asset.fieldValues.reset();
  for (const CDBAssetRec* r : {&copy, &assigned}) {
    ASSERT_NE(r->fieldValues, nullptr);
    EXPECT_EQ(r->name, "a.jpg");
    // The cast holds because the value added under 9 was created as a FieldValueString.
    EXPECT_EQ(static_cast<FieldValueString*>(r->fieldValues->Lookup(9))->GetValue(), "caption");
  }
  assigned = asset;  // a record without values drops the copy's
  EXPECT_EQ(assigned.fieldValues, nullptr);

  CDBThumbnailRec thumb;
  thumb.SetData("abc", 3);
  thumb.SetData("xy", 2);  // the last block only
  CDBThumbnailRec thumbCopy = thumb;
  // Null data clears the block whatever size is given, so GetSize is 0 and not 5, and the copy
  // made before keeps its two bytes.
  thumb.SetData(nullptr, 5);
  EXPECT_EQ(thumb.GetSize(), 0);
  EXPECT_EQ(thumbCopy.GetData(), "xy");

  CDBSyncDeviceRec device;
  device.SetSyncRules("rule", 4);
  CDBSyncDeviceRec deviceCopy = device;
  device.SetSyncRules("r2", 2);
  EXPECT_EQ(deviceCopy.SyncRules(), "rule");
  EXPECT_EQ(device.SyncRulesSize(), 2);

  // A backup unit's copy keeps everything but the engine's run texts 2 to 4.
  CDBBackupRec unit;
  unit.setName = "root";
  unit.label = "label";
  // The default is 1, so only a 0 can show that the copy took the flag over and did not start from
  // the default.
  unit.flag = 0;
  // The texts 2 to 4 named above are counted from one: t1, t2 and t3 are dropped, while t0 and t4
  // are kept.
  for (int i = 0; i < 5; ++i) unit.texts[i] = "t" + std::to_string(i);
  const CDBBackupRec unitCopy(unit);
  EXPECT_EQ(unitCopy.setName, "root");
  EXPECT_EQ(unitCopy.label, "label");
  EXPECT_EQ(unitCopy.flag, 0);
  EXPECT_EQ(unitCopy.texts[0], "t0");
  EXPECT_EQ(unitCopy.texts[4], "t4");
  EXPECT_TRUE(unitCopy.texts[1].empty() && unitCopy.texts[2].empty() && unitCopy.texts[3].empty());
}

TEST(CatalogRecords, QueryPhraseValues) {
  CDBQueryPhraseRec trimmed("  CAPTION ", kPhraseContains, " a ");
  EXPECT_EQ(trimmed.fieldName, "CAPTION");
  EXPECT_EQ(trimmed.value, " a ") << "the value text is kept as given";

  const struct {
    std::string text;
    // The count is the number of separators plus one, empty parts included, so even an empty text
    // counts as 1. GetValue skips empty parts: the last case has four separators and thus count 5,
    // but its values 1 and 2 are x and y.
    int count;
    std::vector<std::string> tokens;
  } cases[] = {
      {"", 1, {}},
      {"a", 1, {"a"}},
      {"a\x04"
       "b",
       2,
       {"a", "b"}},
      {"\x04\x04", 3, {}},
      {"\x04x\x04\x04y\x04", 5, {"x", "y"}},
  };
  for (const auto& c : cases) {
    CDBQueryPhraseRec p("F", kPhraseIs, c.text);
    EXPECT_EQ(p.GetValueCount(), c.count) << c.text;
    // Values are numbered from one; 0 and the number after the last give an empty text.
    for (std::size_t i = 0; i < c.tokens.size(); ++i)
      EXPECT_EQ(p.GetValue(int(i) + 1), c.tokens[i]) << c.text;
    EXPECT_EQ(p.GetValue(int(c.tokens.size()) + 1), "") << c.text;
    EXPECT_EQ(p.GetValue(0), "") << c.text;
  }

  CDBQueryPhraseRec added;
  // The first value goes in without a separator, the second puts one in front of itself.
  added.AddValue("a");
  added.AddValue("b");
  // The literal is split in two because a hex escape swallows all hex digits that follow: written
  // in one piece, \x04b would be the single character 0x4B.
  EXPECT_EQ(added.value,
            "a\x04"
            "b");
  EXPECT_EQ(added.GetValueCount(), 2);
  EXPECT_EQ(added.GetValue(2), "b");
  EXPECT_EQ(added.GetValue(3), "");

  // Upper case as the engine's UPPER: letters beyond ASCII too.
  CDBQueryPhraseRec upper("F", kPhraseIs, "straße é ÿ 攝影");
  upper.MakeValueUpper();
  // Looks no further than STRA, so the test does not fix what becomes of the sharp s. Characters
  // without case must come through unchanged.
  EXPECT_EQ(upper.value.find("STRA"), 0u);
  EXPECT_NE(upper.value.find("É"), std::string::npos);
  EXPECT_NE(upper.value.find("攝影"), std::string::npos);

  CDBQueryPhraseRec assigned;
  assigned.Assign(upper);
  EXPECT_EQ(assigned.value, upper.value);
  assigned.Set(" G ", kPhraseBetween, "", DBDateTime::FromValue(10000), DBDateTime());
  EXPECT_EQ(assigned.oper, kPhraseBetween);
  EXPECT_FALSE(assigned.date1.IsEmpty());
}

TEST(CatalogRecords, RecordVectorCursorAndOwnership) {
  // Declared before the records and the vectors, since their destructors still write to it.
  int deletions = 0;
  {
    // The inner block ends the vector's life, and that is what deletes the two records before they
    // are counted.
    RecordPtrVector<Counted> v;
    v.ownsRecords = true;
    EXPECT_EQ(v.GetFirst(), nullptr);
    auto* a = new Counted(&deletions);
    auto* b = new Counted(&deletions);
    v.Add(a);
    v.Add(b);
    EXPECT_EQ(v.GetFirst(), a);
    EXPECT_EQ(v.GetNext(), b);
    EXPECT_EQ(v.GetNext(), nullptr);
    // The cursor stays at the end on repeated calls; only GetFirst takes it back.
    EXPECT_EQ(v.GetNext(), nullptr);
    EXPECT_EQ(v.GetFirst(), a);
  }
  EXPECT_EQ(deletions, 2);

  // A vector that does not own leaves the records alone.
  Counted kept(&deletions);
  {
    // Ownership is off unless switched on. Were it on here, the vector would delete a record that
    // lives on the stack.
    RecordPtrVector<Counted> v;
    v.Add(&kept);
  }
  EXPECT_EQ(deletions, 2);

  CDBDateRangeRec ranges[3];
  // Array index 1 becomes position 2, because the collection is keyed from one; key 0 finds
  // nothing.
  ranges[1].from = DBDateTime::FromValue(50000);
  foundation::CollectionClass<CDBDateRangeRec> byPosition;
  CollectDateRanges(ranges, 3, byPosition);
  EXPECT_EQ(byPosition.GetCount(), 3);
  ASSERT_NE(byPosition.Lookup(2), nullptr);
  EXPECT_EQ(byPosition.Lookup(2)->from.Value(), 50000u);
  EXPECT_EQ(byPosition.Lookup(0), nullptr);
}

TEST(CatalogRecords, BackupOrderingCases) {
  const struct {
    const char* a;
    const char* b;
    // The expected result of comparing a with b. False alone can mean after or equal, so pairs
    // appear both ways round: /p/a.jpg and /P/A.JPG give false twice and count as equal.
    bool before;
  } cases[] = {
      {"/p/a.jpg", "/p/sub/a.jpg", true},  // a file of the folder before its subfolders'
      {"/p/sub/a.jpg", "/p/a.jpg", false},
      {"/p/A.jpg", "/p/b.jpg", true},  // same folder: whole paths, case ignored
      {"/p/a.jpg", "/P/A.JPG", false},
      {"/P/A.JPG", "/p/a.jpg", false},
      {"/a/z.jpg", "/B/a.jpg", true},  // the first differing component decides
      {"", "/p/a.jpg", false},         // an empty location never sorts first
      {"/p/a.jpg", "", true},
      {"", "", false},
      {"a.jpg", "/p/a.jpg", false},  // no folder to sort by
      {"/p/a.jpg", "a.jpg", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompareBackupRecs(At(c.a), At(c.b)), c.before) << c.a << " < " << c.b;

  CDBBackupRec older, newer;
  older.unitDate = DBDateTime::FromValue(100000);
  newer.unitDate = DBDateTime::FromValue(200000);
  // Newest first: the later date sorts before the earlier one.
  EXPECT_TRUE(CompareBackupRecsByDate(newer, older));
  EXPECT_FALSE(CompareBackupRecsByDate(older, newer));
  older.setId = 1;
  older.unitId = 9;
  newer.setId = 1;
  newer.unitId = 10;
  EXPECT_TRUE(CompareBackupRecsByIDs(older, newer));
  // The set ID decides before the unit ID: with sets equal, unit 9 precedes 10 as a number, but
  // set 0 now goes ahead of set 1 in spite of its higher unit.
  newer.setId = 0;
  EXPECT_FALSE(CompareBackupRecsByIDs(older, newer));
  CDBJoinBackupAssetRec x, y;
  x.assetId = 5;
  y.assetId = 4;
  // Descending by asset ID, so 5 comes before 4.
  EXPECT_TRUE(CompareBackupAssetsByID(x, y));
}

TEST(CatalogRecords, BackupOrderingIsAStrictWeakOrder) {
  // A fixed seed, so a failing run can be repeated with the same paths.
  std::mt19937 rng(7);
  // Names that differ in case alone, and an empty one that yields double slashes, produce many
  // near-equal paths, where an ordering is most likely to contradict itself.
  const char* parts[] = {"a", "A", "b", "photos", "Photos", "x y", ""};
  auto randomPath = [&] {
    switch (rng() % 8) {
      case 0:
        return std::string();
      case 1:
        return std::string("loose.jpg");
      default: {
        std::string path;
        const int depth = int(rng() % 4);
        // Depth runs from 0 to 3; with depth 2 a path looks like /photos/b/a.jpg.
        for (int i = 0; i < depth; ++i) path += "/" + std::string(parts[rng() % 7]);
        return path + "/" + parts[rng() % 7] + ".jpg";
      }
    }
  };
  std::vector<CDBJoinBackupAssetRec> recs;
  // The three nested loops below visit 40 x 40 x 40 = 64000 triples, so this number drives the
  // running time.
  for (int i = 0; i < 40; ++i) recs.push_back(At(randomPath()));
  for (const auto& a : recs) {
    EXPECT_FALSE(CompareBackupRecs(a, a)) << a.location;
    for (const auto& b : recs) {
      if (CompareBackupRecs(a, b)) {
        EXPECT_FALSE(CompareBackupRecs(b, a)) << a.location;
      }
      for (const auto& c : recs) {
        if (CompareBackupRecs(a, b) && CompareBackupRecs(b, c)) {
          EXPECT_TRUE(CompareBackupRecs(a, c)) << a.location << " " << b.location;
        }
        // Incomparability is transitive too.
        const bool abEq = !CompareBackupRecs(a, b) && !CompareBackupRecs(b, a);
        // Two records are equivalent when neither sorts before the other. std::sort needs that
        // relation to carry over from a, b and b, c to a, c.
        const bool bcEq = !CompareBackupRecs(b, c) && !CompareBackupRecs(c, b);
        if (abEq && bcEq) {
          EXPECT_FALSE(CompareBackupRecs(a, c) || CompareBackupRecs(c, a));
        }
      }
    }
  }

  std::vector<CDBJoinBackupAssetRec> many;
  for (int i = 0; i < 10000; ++i) many.push_back(At(randomPath()));
  // std::sort has undefined behaviour with an inconsistent comparison, which is why the rules are
  // checked on triples first.
  std::sort(many.begin(), many.end(), CompareBackupRecs);
  EXPECT_TRUE(std::is_sorted(many.begin(), many.end(), CompareBackupRecs));
  // Locations without a folder sort behind those with one. Two of the eight draws produce such a
  // location, so 10000 records are practically certain to hold some.
  EXPECT_TRUE(many.back().location.empty() || many.back().location[0] != '/');
}
