// A details page scrolled through: the text of ten columns of 10,000 catalogued items read
// through CDirEntry::GetFieldValue in mode 3 (what the list does while it paints), beside
// SQLite selecting the same ten columns of 10,000 rows as text. Both report fields per second;
// the ratio of the two is the figure to watch.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "browse/metadata_manager.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "model/metadata_value.h"

namespace {

constexpr int kItems = 10'000;
// One column of the page: group and code address the field in GetFieldValue, and type is what the
// Metadata constructor gives that field.
struct Column {
  int group, code, type;
};
// Name, size text, modified, created, dimensions, width, height, caption, rating, pixel size;
// with the types a catalog gives the fields.
constexpr Column kColumns[] = {
    {1, 4, kMetaText},  {1, 9, kMetaText},  {1, 10, kMetaDateTime}, {1, 11, kMetaDateTime},
    {3, 31, kMetaText}, {3, 29, kMetaInt},  {3, 26, kMetaInt},      {2, 19, kMetaText},
    {2, 21, kMetaInt},  {3, 33, kMetaText},
};
// Also the bound of the peer's column loop, so the SELECT there has to name exactly this many
// columns.
constexpr int kColumnCount = int(std::size(kColumns));
// Ties the records' imageType to the one entry Metadata can look up; both sides must use the same
// number.
constexpr std::int64_t kJpegTypeId = 7;

// The window's metadata manager with the JPEG image type the catalog would list.
class Metadata : public CMetadataManager {
 public:
  // Runs while the Hub is being built, so the field types are set before World makes its first
  // item.
  Metadata() {
    for (const Column& c : kColumns) GetField(c.group, c.code)->SetType(c.type);
  }
  bool FindImageTypeItem(std::int64_t itemId, catalog::CDBLookupListItemRec& out) const override {
    if (itemId != kJpegTypeId) return false;
    out.id = kJpegTypeId;
    // The key is the format number written as decimal text, the same number that
    // FindImageTypeItemByNumber compares with.
    out.key = std::to_string(FormatKey("JPG"));
    out.value = "JPEG";
    return true;
  }
  bool FindImageTypeItemByNumber(std::uint32_t number,
                                 catalog::CDBLookupListItemRec& out) const override {
    return number == FormatKey("JPG") && FindImageTypeItem(kJpegTypeId, out);
  }
};

// A hub reduced to its metadata manager: it hands out no folder and no category manager, so
// reading a field can't get either from here.
class Hub : public DataManager {
 public:
  ItemMetadata* GetMetadataManager() override { return &metadata; }
  FolderPtr GetFolder(const std::string&, const PidlHolder*, const FolderPtr&) override {
    return {};
  }
  CCategoryManager* GetCategoryManager() override { return nullptr; }
  Metadata metadata;
};

// Items made from catalog records with every column loaded, as a browse of a catalogued
// folder leaves them.
struct World {
  World() {
    for (int i = 0; i < kItems; ++i) {
      auto rec = std::make_unique<catalog::CDBAssetRec>();
      rec->id = i + 1;
      rec->folderId = 1;
      rec->fileTypeId = 10;
      rec->name = "IMG_" + std::to_string(10000 + i) + ".JPG";
      rec->fullPath = "/photos/" + rec->name;
      rec->imageType = kJpegTypeId;
      // The product and remainder are taken before the sum: item 0 has 2,000,000 and item 9,999
      // has 2,000,000 + 129,987 = 2,129,987. The peer's rows repeat the formula.
      rec->size = 2'000'000 + i * 13 % 999'983;
      // The ull suffix makes the product 64 bits wide; for item 9,999 it is 99,990,000,000, which
      // an int can't hold.
      rec->ftModified =
          catalog::DBDateTime::FromValue(133'000'000'000'000'000ull + i * 10'000'000ull);
      rec->ftCreated = rec->ftModified;
      rec->lastScanComplete = rec->ftModified;
      rec->width = 6000 - i % 7;
      rec->height = 4000;
      rec->bpp = 24;
      rec->numPages = 1;
      // Every third item (0, 3, 6 and so on) has an empty caption, so the empty case is read too.
      rec->caption = i % 3 ? "Caption " + std::to_string(i) : std::string();
      rec->rating = i % 6;
      rec->columnMask = catalog::kAssetMaskAllColumns;
      items.push_back(std::make_shared<CDirEntry>(std::move(rec), &hub));
    }
  }
  // Declared before items because each entry is given its address: the hub is then built first and
  // destroyed last.
  Hub hub;
  std::vector<DirEntryRefCountPtr> items;
};

World& TheWorld() {
  static World world;
  return world;
}

void BM_ItemFieldTexts(benchmark::State& state) {
  // The first call builds all the items, so it stays ahead of the timed loop.
  World& world = TheWorld();
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const DirEntryRefCountPtr& item : world.items) {
      for (const Column& c : kColumns) {
        // Value and text are new for each field; when GetFieldValue returns false, the text stays
        // empty and adds 0 bytes, though the field still counts as processed.
        MetadataValue value;
        std::string text;
        if (item->GetFieldValue(c.group, c.code, value, 3)) value.FormatExifValue(text);
        bytes += text.size();
      }
    }
  }
  benchmark::DoNotOptimize(bytes);
  // One iteration counts 10,000 x 10 = 100,000 fields, as in the peer, which keeps the two rates
  // comparable.
  state.SetItemsProcessed(state.iterations() * kItems * kColumnCount);
}
BENCHMARK(BM_ItemFieldTexts)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMillisecond);

sqlite3* PeerDb() {
  // Filled once and kept open, since an in-memory database lasts only as long as its connection.
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    if (sqlite3_open(":memory:", &d) != SQLITE_OK) std::abort();
    // The BEGIN at the end puts all the inserts into one transaction, which the COMMIT after the
    // loop closes.
    sqlite3_exec(d,
                 "CREATE TABLE asset(name TEXT, size REAL, modified INTEGER, created INTEGER,"
                 " dims TEXT, width INTEGER, height INTEGER, caption TEXT, rating INTEGER,"
                 " pixels TEXT); BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(d, "INSERT INTO asset VALUES(?,?,?,?,?,?,?,?,?,?)", -1, &insert, nullptr);
    for (int i = 0; i < kItems; ++i) {
      const std::string name = "IMG_" + std::to_string(10000 + i) + ".JPG";
      const std::string dims = std::to_string(6000 - i % 7) + "x4000x24b";
      const std::string pixels = std::to_string(6000 - i % 7) + "x4000";
      const std::string caption = i % 3 ? "Caption " + std::to_string(i) : std::string();
      // SQLITE_TRANSIENT has SQLite copy the text at once.
      sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      // Bound as a double for the REAL column, so reading it as text includes a conversion:
      // 2000000 comes back as "2000000.0".
      sqlite3_bind_double(insert, 2, 2'000'000 + i * 13 % 999'983);
      sqlite3_bind_int64(insert, 3, 133'000'000'000'000'000ll + i * 10'000'000ll);
      sqlite3_bind_int64(insert, 4, 133'000'000'000'000'000ll + i * 10'000'000ll);
      sqlite3_bind_text(insert, 5, dims.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 6, 6000 - i % 7);
      sqlite3_bind_int(insert, 7, 4000);
      sqlite3_bind_text(insert, 8, caption.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 9, i % 6);
      sqlite3_bind_text(insert, 10, pixels.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
      // A stepped statement must be reset before it takes new bindings; the old ones survive the
      // reset, so each row binds all ten again.
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(d, "COMMIT;", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

// The same ten columns of every row, each read as text as a list would show it.
void BM_PeerSelectColumns(benchmark::State& state) {
  sqlite3_stmt* select = nullptr;
  if (sqlite3_prepare_v2(PeerDb(),
                         "SELECT name, size, modified, created, dims, width, height, caption,"
                         " rating, pixels FROM asset",
                         -1, &select, nullptr) != SQLITE_OK)
    std::abort();
  std::size_t bytes = 0;
  for (auto _ : state) {
    while (sqlite3_step(select) == SQLITE_ROW)
      for (int c = 0; c < kColumnCount; ++c) {
        // The text is asked for before its length: this call converts numbers to UTF-8, and
        // sqlite3_column_bytes then gives the size of that result. A null pointer counts as 0
        // bytes.
        const unsigned char* text = sqlite3_column_text(select, c);
        bytes += text ? std::size_t(sqlite3_column_bytes(select, c)) : 0;
      }
    // Rewinds the prepared statement so the next iteration reads from the first row, without
    // preparing it again inside the timing.
    sqlite3_reset(select);
  }
  sqlite3_finalize(select);
  // Makes the byte total count as used, so the compiler can't drop the work that leads to it.
  benchmark::DoNotOptimize(bytes);
  state.SetItemsProcessed(state.iterations() * kItems * kColumnCount);
}
BENCHMARK(BM_PeerSelectColumns)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
