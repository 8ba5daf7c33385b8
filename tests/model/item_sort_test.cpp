// Item lists and their order: the list's growth and bounds, every comparison rule as a
// table over keys, and whole sorts over items of real files with stored positions read
// from the catalog in one request.
#include "model/item_sort.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "item_doubles.h"
#include "model/dir_ref_table.h"
#include "platform/text_case.h"
#include "test_env.h"

namespace {

using model_test::Hub;
namespace fs = std::filesystem;

TEST(DirRefTable, GrowsInStepsAndIgnoresEmptyHandlesAndBadIndexes) {
  CDirRefTable table;
  DirRefTableAdd(table, {});
  EXPECT_TRUE(table.empty()) << "an empty handle is not added";
  // The same item goes into every slot: duplicates are kept, which lets the handle count below
  // measure the slots.
  auto item = std::make_shared<CDirEntry>("/x/one.jpg", nullptr);
  struct Step {
    std::size_t count, capacity;
  };
  std::size_t added = 0;
  // Capacity starts at 32 and then grows by 64: 32, 96, 160. Counts 32 and 96 are the last that
  // fit, 33 and 97 the first that force a step.
  for (const Step step : {Step{1, 32}, Step{32, 32}, Step{33, 96}, Step{96, 96}, Step{97, 160}}) {
    while (added < step.count) {
      DirRefTableAdd(table, item);
      ++added;
    }
    EXPECT_EQ(table.size(), step.count);
    EXPECT_EQ(table.capacity(), step.capacity) << "after " << step.count << " adds";
  }
  // 97 slots and the local handle make 98.
  EXPECT_EQ(item.use_count(), 98) << "the list holds one count per slot";
  // The indexes just outside both ends: removing there changes nothing, and reading gives an empty
  // handle.
  for (std::ptrdiff_t bad : {std::ptrdiff_t(-1), std::ptrdiff_t(table.size())}) {
    DirRefTableRemoveAt(table, bad);
    EXPECT_EQ(table.size(), 97u);
    EXPECT_EQ(DirRefTableGetAt(table, bad), nullptr);
  }
  DirRefTableRemoveAt(table, 0);
  EXPECT_EQ(table.size(), 96u);
  table.clear();
  EXPECT_EQ(item.use_count(), 1) << "a list releases its handles, never the items";
}

// ---- the comparison rules

FILETIME Ft(std::uint64_t v) {
  FILETIME ft;
  // The cast keeps the low 32 bits and the shift brings down the rest: 2^32 + 5 becomes low 5,
  // high 1.
  ft.dwLowDateTime = DWORD(v);
  ft.dwHighDateTime = DWORD(v >> 32);
  return ft;
}
constexpr std::uint64_t kNoDate = ~0ull;  // what a key without any date holds

// A key with nothing but a name. The folded form has to be filled along with it, because names
// compare without case, and the date is set to the no-date value because zero would be the oldest
// date.
ItemSortKey Named(const std::string& name) {
  ItemSortKey k;
  k.name = name;
  k.folded = platform::FoldCase(name);
  k.date = Ft(kNoDate);
  return k;
}

// Where a field should decide, many rows name the items so that the name alone would give the
// opposite sign: "z" dated 100 must come before "a" dated 200.
struct Case {
  const char* what;
  ItemSortParams params;
  ItemSortKey a, b;
  int expected;  // sign of compare(a, b)
};

// Folders-first and stored order keep their defaults here; the rows that need them set them on a
// copy.
ItemSortParams By(int field, bool descending = false, int type = kSortTypeText) {
  ItemSortParams p;
  p.field = field;
  p.descending = descending;
  p.valueType = type;
  return p;
}

// Applies `set` on top of a named key, so a row states just the fields its rule looks at.
template <class F>
ItemSortKey With(const std::string& name, F set) {
  ItemSortKey k = Named(name);
  set(k);
  return k;
}

// The table expects -1, 0 or 1, while a comparison may return a number of another size with the
// same meaning.
int SignOf(int v) {
  return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

TEST(ItemSort, EveryComparisonRule) {
  auto folder = [](ItemSortKey& k) { k.folder = true; };
  auto dated = [](std::uint64_t v) { return [v](ItemSortKey& k) { k.date = Ft(v); }; };
  // A depth of 0 leaves hasDepth unset, which gives a key whose area is known but whose depth is
  // not.
  auto sized = [](std::uint32_t w, std::uint32_t h, std::uint32_t d = 0) {
    return [=](ItemSortKey& k) {
      k.hasWidth = true, k.width = w, k.height = h;
      if (d) k.hasDepth = true, k.depth = d;
      k.hasImageType = true;
    };
  };
  // Both number forms are filled, and the value type in the parameters picks one. In "size as
  // real" the integers are both 0, so the result 1 can come only from 2.5 against 1.5.
  auto value = [](std::int64_t i, double r = 0) {
    return [=](ItemSortKey& k) { k.hasValue = true, k.value.integer = i, k.value.real = r; };
  };
  auto text = [](const char* t) {
    return [=](ItemSortKey& k) { k.hasValue = true, k.value.text = t; };
  };
  auto placed = [](int pos) { return [=](ItemSortKey& k) { k.position = pos; }; };
  ItemSortParams stored = By(kSortFieldName);
  stored.useStoredOrder = true;
  ItemSortParams foldersFirst = By(kSortFieldName);
  foldersFirst.foldersFirst = true;
  ItemSortParams foldersFirstDown = foldersFirst;
  foldersFirstDown.descending = true;

  // Some numbers behind the rows: "content: then width" has areas 10 * 40 and 20 * 20, both 400 at
  // depth 8, so width 10 against 20 decides, and descending turns that into 1. "uncompressed:
  // product" compares 240000 with 80000. Direction does not treat gaps alike: an undated key
  // changes ends with it, while a key with a value or a known image size stays ahead of one
  // without even when descending. In "type 1 is never compared" 1 and 9 are ignored, and "b"
  // follows "a" by name.
  const Case cases[] = {
      {"names ignore case", By(kSortFieldName), Named("Photo.JPG"), Named("photo.jpg"), 0},
      {"names ascending", By(kSortFieldName), Named("apple"), Named("Banana"), -1},
      {"names descending", By(kSortFieldName, true), Named("apple"), Named("Banana"), 1},
      {"UTF-8 names fold too", By(kSortFieldName), Named("Ärger"), Named("ärger"), 0},
      {"a position beats none", stored, With("z", placed(5)), Named("a"), -1},
      {"smaller position first", stored, With("a", placed(7)), With("z", placed(2)), 1},
      {"no positions: by name", stored, Named("a"), Named("b"), -1},
      {"folder first ascending", foldersFirst, Named("a.jpg"), With("z", folder), 1},
      {"folder first descending", foldersFirstDown, With("a", folder), Named("z.jpg"), -1},
      {"two folders by name", foldersFirst, With("b", folder), With("a", folder), 1},
      {"older catalog date first", By(kSortFieldCatalogDate), With("z", dated(100)),
       With("a", dated(200)), -1},
      {"undated after dated ascending", By(kSortFieldCatalogDate), Named("a"), With("z", dated(5)),
       1},
      {"undated before dated descending", By(kSortFieldCatalogDate, true), Named("z"),
       With("a", dated(5)), -1},
      {"equal dates: by name", By(kSortFieldCatalogDate), With("b", dated(5)), With("a", dated(5)),
       1},
      {"known image size first", By(kSortFieldImageSize, true), With("z", sized(1, 1)), Named("a"),
       -1},
      {"smaller area first", By(kSortFieldImageSize), With("a", sized(100, 100)),
       With("z", sized(50, 50)), 1},
      {"content: depth decides", By(kSortFieldImageContent), With("a", sized(10, 10, 24)),
       With("z", sized(1000, 1000, 8)), 1},
      {"content: then area", By(kSortFieldImageContent), With("a", sized(10, 10, 8)),
       With("z", sized(20, 20, 8)), -1},
      {"content: then width", By(kSortFieldImageContent, true), With("a", sized(10, 40, 8)),
       With("z", sized(20, 20, 8)), 1},
      {"uncompressed: product", By(kSortFieldUncompressedSize), With("a", sized(100, 100, 24)),
       With("z", sized(100, 100, 8)), 1},
      {"uncompressed: unknown last", By(kSortFieldUncompressedSize), Named("a"),
       With("z", sized(1, 1, 1)), 1},
      {"size as real", By(kSortFieldSize, false, kSortTypeReal), With("a", value(0, 2.5)),
       With("z", value(0, 1.5)), 1},
      {"false before true ascending", By(61, false, kSortTypeBool), With("z", value(0)),
       With("a", value(1)), -1},
      {"false after true descending", By(61, true, kSortTypeBool), With("z", value(0)),
       With("a", value(1)), 1},
      {"a value beats none descending", By(61, true, kSortTypeInteger), With("z", value(1)),
       Named("a"), -1},
      {"texts ignore case", By(70, false, 6), With("b", text("ABC")), With("a", text("abd")), -1},
      {"type 1 is never compared", By(70, false, kSortTypeNone), With("b", value(1)),
       With("a", value(9)), 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SignOf(CompareItemSortKeys(c.a, c.b, c.params)), c.expected) << c.what;
    // Swapping the keys must flip the sign and leave 0 as it is, since a sort gets no consistent
    // order from a comparison that contradicts itself.
    EXPECT_EQ(SignOf(CompareItemSortKeys(c.b, c.a, c.params)), -c.expected)
        << c.what << " (swapped)";
  }
}

// ---- whole sorts over items of real files

struct SortFixture : ::testing::Test {
  // The entries really exist because the hub's folder double looks at the disk. "Zfolder" is last
  // by name, so it can lead an ascending list by name only through folders-first.
  void SetUp() override {
    dir = picora::test::MakeTempDir("sort");
    for (const char* name : {"b.jpg", "A.jpg", "c.png", "d.gif"})
      picora::test::WriteFile(dir / name, name);
    fs::create_directory(dir / "Zfolder");
  }
  // Tests change a record through one call and sort a list built by others, so both must reach the
  // same item for a path.
  DirEntryRefCountPtr Item(const std::string& name) {
    return hub.LookupItem((dir / name).string());
  }
  std::vector<std::string> Names(const CDirRefTable& table) {
    std::vector<std::string> out;
    for (const auto& item : table) out.push_back(fs::path(item->GetPath()).filename().string());
    return out;
  }
  // The start order is sorted neither way, so a sort that does nothing cannot pass for one that
  // worked.
  CDirRefTable All() {
    CDirRefTable t;
    for (const char* n : {"c.png", "Zfolder", "b.jpg", "d.gif", "A.jpg"})
      DirRefTableAdd(t, Item(n));
    return t;
  }
  fs::path dir;
  Hub hub;
};

TEST_F(SortFixture, ByNameWithFoldersFirstInBothDirections) {
  CDirRefTable table = All();
  // The hub's folder double answers from the disk, as the file-system folder does.
  SortItems(table, &hub, 1, kSortFieldName, false, false, true, false);
  EXPECT_EQ(Names(table),
            (std::vector<std::string>{"Zfolder", "A.jpg", "b.jpg", "c.png", "d.gif"}));
  // Sorts the list left ascending by the first call. The files reverse, but the folder stays in
  // front.
  SortItems(table, &hub, 1, kSortFieldName, true, false, true, false);
  EXPECT_EQ(Names(table),
            (std::vector<std::string>{"Zfolder", "d.gif", "c.png", "b.jpg", "A.jpg"}));
  EXPECT_EQ(LastItemSortParams().descending, true);
  EXPECT_EQ(hub.session.infoCalls, 0) << "a sort by name asks the catalog nothing";
}

TEST_F(SortFixture, NoFieldKeepsTheOrderTheListHas) {
  // A sort column that names no field leaves group and field -1 (or one of them).
  for (auto [group, field] : {std::pair{-1, -1}, std::pair{1, -1}, std::pair{-1, 4}}) {
    for (bool descending : {false, true}) {
      CDirRefTable table = All();
      // Folders-first is on, yet Zfolder must stay second: with group or field at -1 that rule is
      // not applied either.
      SortItems(table, &hub, group, field, descending, false, true, false);
      EXPECT_EQ(Names(table),
                (std::vector<std::string>{"c.png", "Zfolder", "b.jpg", "d.gif", "A.jpg"}))
          << group << ", " << field << (descending ? " descending" : "");
    }
  }
}

TEST_F(SortFixture, SizeInKilobytesSortsByTheExactSize) {
  CDirRefTable table = All();
  // 1024, 1400 and 1500 are all 1 in whole kilobytes and would tie; the exact sizes put d before b
  // before c, which is not their order by name.
  const std::pair<const char*, double> sizes[] = {
      {"c.png", 1500}, {"b.jpg", 1400}, {"d.gif", 1024}, {"A.jpg", 1023}};
  for (auto [name, size] : sizes) {
    auto item = Item(name);
    catalog::CDBAssetRec* rec = item->LockRecord();
    rec->size = size;
    // The mask bit marks the size as present in the record. The files on disk hold just five
    // bytes, so these sizes exist only here.
    rec->columnMask |= catalog::kAssetMaskSize;
    item->UnlockRecord();
  }
  SortItems(table, &hub, 1, kSortFieldSizeKb, false, false, false, false);
  // The kilobyte column is replaced by the plain size field, compared as a real number.
  EXPECT_EQ(LastItemSortParams().field, kSortFieldSize);
  EXPECT_EQ(LastItemSortParams().valueType, kSortTypeReal);
  // The folder has no size: after every sized item.
  EXPECT_EQ(Names(table),
            (std::vector<std::string>{"A.jpg", "d.gif", "b.jpg", "c.png", "Zfolder"}));
}

TEST_F(SortFixture, StoredPositionsComeFromTheCatalogInOneRequest) {
  // A hand-made order stored earlier: d first, then b; the others have no position.
  for (auto [name, position] : {std::pair{"d.gif", 0}, std::pair{"b.jpg", 1}}) {
    auto item = Item(name);
    // The position is stored in the catalog, so the item needs its asset ID first.
    ASSERT_GT(item->GetAssetId(2), 0);
    item->SetSortOrder(position, true);
    // Forgotten in memory, as items of a new window have it.
    catalog::CDBAssetRec* rec = item->LockRecord();
    rec->sortOrder = -1;
    // The value and its mask bit are both cleared, so the position can come back only from the
    // catalog. The changed mask is left alone, as this is no edit to be written.
    rec->columnMask &= ~catalog::kAssetMaskSortOrder;
    item->UnlockRecord();
  }
  CDirRefTable table = All();
  // Taken after the list is built, so that requests made by the setup do not count.
  const int before = hub.session.infoCalls;
  SortItems(table, &hub, 1, kSortFieldName, false, false, false, true);
  EXPECT_EQ(hub.session.infoCalls - before, 1) << "one request for every item";
  // Positions 0 and 1 put d and b first; the rest follow by name, with Zfolder last because
  // folders-first is off.
  EXPECT_EQ(Names(table),
            (std::vector<std::string>{"d.gif", "b.jpg", "A.jpg", "c.png", "Zfolder"}));
}

TEST_F(SortFixture, CatalogDatesMissingInMemoryAreReadInOneRequest) {
  // A FILETIME counts steps of 100 nanoseconds.
  constexpr std::uint64_t kSecond = 10'000'000;  // in FILETIME units
  // Catalog dates: c oldest, then A; b and d have none and fall back to their write time.
  for (auto [name, date] : {std::pair{"c.png", 100 * kSecond}, std::pair{"A.jpg", 200 * kSecond}}) {
    auto item = Item(name);
    ASSERT_GT(item->GetAssetId(2), 0);
    catalog::CDBAssetRec* rec = item->LockRecord();
    rec->zavDate = catalog::DBDateTime::FromValue(date);
    rec->columnMask |= catalog::kAssetMaskZavDate;
    // Marks the date as changed before the write below, which is meant to carry it to the catalog.
    rec->changedMask |= catalog::kAssetMaskZavDate;
    item->UnlockRecord();
    item->WriteAssetRecord(false);
    rec = item->LockRecord();
    // Cleared only after the write, or the catalog would receive the empty date instead.
    rec->zavDate = catalog::DBDateTime();
    rec->columnMask &= ~catalog::kAssetMaskZavDate;
    item->UnlockRecord();
  }
  for (auto [name, date] : {std::pair{"b.jpg", 300 * kSecond}, std::pair{"d.gif", 400 * kSecond}}) {
    auto item = Item(name);
    catalog::CDBAssetRec* rec = item->LockRecord();
    // Set in memory alone and later than both catalog dates, so the two kinds of date form one
    // series: 100, 200, 300, 400 seconds.
    rec->ftModified = catalog::DBDateTime::FromValue(date);
    rec->columnMask |= catalog::kAssetMaskFtModified;
    item->UnlockRecord();
  }
  CDirRefTable table = All();
  const int before = hub.session.infoCalls;
  SortItems(table, &hub, 1, kSortFieldCatalogDate, false, false, false, false);
  // At most one request, however many items lack the date. Without the dates read back, c and A
  // would fall back to the recent write times of their files and land behind b and d.
  EXPECT_LE(hub.session.infoCalls - before, 1);
  EXPECT_EQ(Names(table),
            (std::vector<std::string>{"c.png", "A.jpg", "b.jpg", "d.gif", "Zfolder"}));
  // Descending is the full mirror image, Zfolder included, as folders-first is off.
  SortItems(table, &hub, 1, kSortFieldCatalogDate, true, false, false, false);
  EXPECT_EQ(Names(table),
            (std::vector<std::string>{"Zfolder", "d.gif", "b.jpg", "A.jpg", "c.png"}));
}

}  // namespace
