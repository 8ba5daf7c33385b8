// Lists and statistics over a catalog of 100,000 assets: one folder of 10,000 assets listed
// (alone, with the 120-pixel thumbnails of all of them, and with those of the first screen of
// 200), the calendar's count of assets per day over every asset, and a pack of every table
// after a tenth of the assets were deleted. The peer is SQLite with the same rows and indexes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "catalog/storage/catalog.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"
#include "catalog/storage/tables/asset_table.h"
#include "catalog/storage/tables/thumb_table.h"
#include "xbase/datetime.h"
#include "xbase/field.h"
#include "xbase/table.h"

using namespace catalog;

namespace {

// The sizes depend on each other: kAssets has to be a multiple of kPerFolder, here giving ten
// folders of exactly 10,000, because the benchmarks abort when the listed folder returns any other
// count. The peer's SQL spells the listed folder out as the literal 3, so a change of
// kListedFolder has to be made there too.
constexpr int kAssets = 100000;
constexpr int kPerFolder = 10000;
constexpr int kDays = 1500;
constexpr int kListedFolder = 3;
// The thumbnail definition of 120 pixels, an image of its typical size, and one screen.
constexpr std::int64_t kSmallThumbs = 2;
// ThumbImage makes images of exactly this size, and ListWithThumbnails compares a fetched
// thumbnail with it.
constexpr std::size_t kThumbBytes = 4 * 1024;
constexpr int kFirstScreen = 200;

// The bytes follow from the seed alone, so the catalog and the peer store the same image for the
// same asset. For seed 2 the first byte is 262 & 0xff = 6 and the next is 269 & 0xff = 13.
std::string ThumbImage(int seed) {
  std::string bytes(kThumbBytes, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((seed * 131 + int(i) * 7) & 0xff);
  return bytes;
}

// The directory is made at the first call and shared by everything after it. Both environment
// variables have to be set before a catalog is opened, which holds because Catalog() and PeerDb()
// get their paths from here.
const std::string& BenchDir() {
  static const std::string dir = [] {
    const char* tmp = getenv("TMPDIR");
    // TMPDIR is copied into the string before setenv replaces it below, as the pointer from getenv
    // may not survive that call.
    std::string templ = std::string(tmp && *tmp ? tmp : "/tmp") + "/list-bench-XXXXXX";
    // mkdtemp writes the final name over the six X characters in place, so templ holds the real
    // path from here on.
    if (!mkdtemp(templ.data())) abort();
    setenv("PICORA_CONFIG_DIR", (templ + "/config").c_str(), 1);
    setenv("TMPDIR", templ.c_str(), 1);
    // The catalogs and the peer's files are gone when the run ends (after the tables,
    // opened later, have closed).
    static std::string made;  // outlives the handler, being made before it is registered
    made = templ;
    // Exit handlers and destructors of statics run in reverse order. The static dir is complete
    // only after this registration, so it is already destroyed when the handler runs; that is why
    // the path is kept in made.
    std::atexit([] { std::filesystem::remove_all(made); });
    return templ;
  }();
  return dir;
}

// The cast is unchecked and holds because the slot asked for is the asset table's.
CDBAssetTable* Assets(CDBConnectionCore& core) {
  return static_cast<CDBAssetTable*>(core.GetCatalog()->GetTable(TableSlot::kAsset));
}

// Assets are dealt to the folders in turn: index 0 goes to folder 1, index 2 to folder 3, index 9
// to folder 10 and index 10 to folder 1 again. One folder's records are therefore spread over the
// whole table, ten apart.
int FolderOf(int i) {
  return 1 + i % (kAssets / kPerFolder);
}

// The catalog with 100,000 assets in ten folders, made once.
const std::string& Catalog() {
  static const std::string folder = [] {
    const std::string f = BenchDir() + "/catalog/";
    // The core is local to the lambda, so it is gone before the path is returned and an Open
    // connects to the finished catalog.
    CDBConnectionCore core(nullptr);
    if (core.CreateCatalog(f, true, false) != kDbOk) abort();
    xbase::Table* t = Assets(core)->GetDataHandle();
    // The bracket spans all the appends and is closed by EndOptimization after the thumbnails are
    // in.
    core.StartOptimization(kOptimizeAssets);
    for (int i = 0; i < kAssets; ++i) {
      t->AppendStart();
      t->Blank();
      // Adding 100000 keeps the number at six digits, from IMG_100000 to IMG_199999, so all names
      // have the same length.
      t->GetField("NAME")->AssignString("IMG_" + std::to_string(100000 + i) + ".JPG");
      t->GetField("FOLDER_ID")->AssignDouble(FolderOf(i));
      t->GetField("FILE_TP_ID")->AssignDouble(2);
      // 7919 and 1500 share no factor, so any 1,500 consecutive assets fall on 1,500 different
      // days and each day gets 66 or 67 assets. Asset 1 lands on day 7919 % 1500 = 419. The
      // products stay below the int limit: 99,999 * 7919 is about 792 million.
      t->GetField("ZAVDATE")->AssignDateTime(
          xbase::DateTime{xbase::JulianDay(2020, 1, 1) + (i * 7919) % kDays, (i * 977) % 86400000});
      if (t->Append() != 0) abort();
    }
    // The listed folder's assets have their 120-pixel thumbnails.
    CDBThumbTable* thumbs = core.GetCatalog()->GetThumbTable(kSmallThumbs);
    if (!thumbs || thumbs->StartOptimization(true) != kDbOk) abort();
    for (int i = 0; i < kAssets; ++i) {
      if (FolderOf(i) != kListedFolder) continue;
      CDBThumbnailRec rec;
      // IDs start at 1 and follow the order of appending, so index i has ID i + 1. The peer's
      // thumbnails use the same rule.
      rec.assetId = i + 1;
      rec.width = 120;
      rec.height = 90;
      // The image is a named string so that the pointer given to SetData stays valid until
      // AppendRecord has returned.
      const std::string image = ThumbImage(i);
      rec.SetData(image.data(), std::uint32_t(image.size()));
      if (thumbs->AppendRecord(rec) != kDbOk) abort();
    }
    thumbs->EndOptimization();
    core.EndOptimization();
    return f;
  }();
  return folder;
}

// Each benchmark holds a connection of its own for as long as this object lives. A failed connect
// ends the run, so code after the construction can use the core without a check.
struct Open {
  CDBConnectionCore core{nullptr};
  explicit Open(const std::string& folder) {
    if (core.Connect(folder, kConnNormal, false) != kDbOk) abort();
  }
};

void BM_GetAssetsInFolder(benchmark::State& state) {
  Open c(Catalog());
  for (auto _ : state) {
    // The list is made and destroyed inside the loop, so releasing its 10,000 records is part of
    // the measured time.
    foundation::CollectionClass<CDBAssetRec> list;
    if (Assets(c.core)->GetAssetsInFolder(kListedFolder, false, list) != kDbOk) abort();
    if (list.GetCount() != kPerFolder) abort();
  }
  state.SetItemsProcessed(state.iterations() * kPerFolder);
}
// The CPU time is that of the whole process, so work done on other threads would be counted as
// well.
BENCHMARK(BM_GetAssetsInFolder)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The folder listed and the thumbnails of its first `count` assets fetched in one batch,
// as the browser fills its first screen (200) or the whole list (10,000).
void ListWithThumbnails(benchmark::State& state, int count) {
  Open c(Catalog());
  CDBThumbTable* thumbs = c.core.GetCatalog()->GetThumbTable(kSmallThumbs);
  if (!thumbs) abort();
  // The batch is allocated once, outside the timed loop, and its records are used again by every
  // run.
  std::vector<CDBThumbnailRec> batch(static_cast<std::size_t>(count));
  auto run = [&] {
    foundation::CollectionClass<CDBAssetRec> list;
    if (Assets(c.core)->GetAssetsInFolder(kListedFolder, false, list) != kDbOk) abort();
    int i = 0;
    // The whole folder has been listed by now, whatever the count; this loop copies just the first
    // count IDs. It also stops at the end of the list, and the check after it catches a list that
    // was too short.
    for (CDBAssetRec* rec = list.GetFirst(); rec && i < count; rec = list.GetNext(), ++i)
      batch[std::size_t(i)].assetId = rec->id;
    if (i != count) abort();
    // The count is passed as 16 bits, so it may not exceed 65,535. Both callers, with 200 and
    // 10,000, stay below that.
    if (thumbs->GetBatch(batch.data(), std::uint16_t(count)) != kDbOk) abort();
    if (batch.back().GetSize() != std::int32_t(kThumbBytes)) abort();
  };
  run();  // warm
  for (auto _ : state) run();
  // Items are thumbnails, not listed assets. The first-screen run still lists 10,000 assets but
  // reports 200 items, so its items per second cannot be set against those of the full run.
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_ListFolderWithThumbnails(benchmark::State& state) {
  ListWithThumbnails(state, kPerFolder);
}
BENCHMARK(BM_ListFolderWithThumbnails)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_ListFolderFirstScreenThumbnails(benchmark::State& state) {
  ListWithThumbnails(state, kFirstScreen);
}
BENCHMARK(BM_ListFolderFirstScreenThumbnails)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_GetDateCountByDay(benchmark::State& state) {
  Open c(Catalog());
  const CDBAssetTable::DateFilter none;
  for (auto _ : state) {
    DateCountMap counts;
    if (Assets(c.core)->GetDateCount("ZAVDATE", none, {}, {}, 2, counts) != kDbOk) abort();
    // Every one of the 1,500 days has assets, by the way Catalog() spreads the dates, so a smaller
    // or larger map means a wrong grouping.
    if (counts.Size() != std::size_t(kDays)) abort();
  }
  state.SetItemsProcessed(state.iterations() * kAssets);
}
BENCHMARK(BM_GetDateCountByDay)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// A fresh copy of the catalog with every tenth asset deleted.
std::string CopyWithDeletions(int round) {
  namespace fs = std::filesystem;
  const std::string to = BenchDir() + "/pack" + std::to_string(round) + "/";
  // The copy below fails on files that already exist, so anything left under this name has to go
  // first. Removing a path that does not exist is no error.
  fs::remove_all(to);
  fs::copy(Catalog(), to);
  Open c(to);
  xbase::Table* t = Assets(c.core)->GetDataHandle();
  // Records 1, 11, 21 and so on up to 99,991 are marked, 10,000 in all. They have the indexes 0,
  // 10, 20, which is the whole of folder 1, so the deletions are evenly spaced through the table.
  // The peer deletes the same assets with id % 10 = 1.
  for (std::int64_t r = 1; r <= kAssets; r += 10) {
    t->Go(r);
    t->Delete();
  }
  t->Flush();
  return to;
}

void BM_PackAllTables(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string folder = CopyWithDeletions(round++);
    {
      Open c(folder);
      state.ResumeTiming();
      if (c.core.GetCatalog()->PackAllTables(1, nullptr) != kDbOk) abort();
      state.PauseTiming();
      // 100,000 less 10,000 leaves 90,000 records, which shows that the pack dropped the deleted
      // ones.
      if (Assets(c.core)->GetDataHandle()->RecCount() != kAssets - kAssets / 10) abort();
    }
    std::filesystem::remove_all(folder);
    // The timer has to run again at the end of the body, since the next iteration begins by
    // pausing it.
    state.ResumeTiming();
  }
}
// The number of iterations is fixed because the library would otherwise choose it from the timed
// part alone, while each iteration also pays for an untimed copy of the catalog.
BENCHMARK(BM_PackAllTables)->MeasureProcessCPUTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------- the peer

sqlite3* PeerDb() {
  // One handle is built at the first call and shared by the peer benchmarks. The tables are filled
  // inside a single transaction, from this BEGIN to the COMMIT at the end; without it each insert
  // would be a transaction of its own.
  static sqlite3* db = [] {
    sqlite3* d = nullptr;
    if (sqlite3_open((BenchDir() + "/peer.db").c_str(), &d) != SQLITE_OK) abort();
    sqlite3_exec(d,
                 "CREATE TABLE asset(id INTEGER PRIMARY KEY, name TEXT, folder INTEGER,"
                 " filetype INTEGER, sortorder INTEGER, zavdate TEXT, ts REAL);"
                 "CREATE INDEX asset_folder ON asset(folder);"
                 "CREATE INDEX asset_zavdate ON asset(zavdate);"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    // No ID is given, so SQLite numbers the rows from 1 in the order of insertion, which matches
    // the catalog's i + 1. datetime() yields text such as 2020-01-01 00:00:00, whose first ten
    // characters are the day.
    sqlite3_prepare_v2(d,
                       "INSERT INTO asset(name, folder, filetype, sortorder, zavdate, ts)"
                       " VALUES(?, ?, 2, 0, datetime('2020-01-01', ?), 0)",
                       -1, &ins, nullptr);
    for (int i = 0; i < kAssets; ++i) {
      const std::string name = "IMG_" + std::to_string(100000 + i) + ".JPG";
      const std::string offset = "+" + std::to_string((i * 7919) % kDays) + " days";
      // SQLITE_TRANSIENT makes SQLite keep its own copy. A binding lasts beyond sqlite3_reset,
      // while the string ends with this pass of the loop.
      sqlite3_bind_text(ins, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(ins, 2, FolderOf(i));
      sqlite3_bind_text(ins, 3, offset.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(ins);
      // A statement that has been stepped must be reset before new values can be bound to it.
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(d,
                 "CREATE TABLE thumb(id INTEGER PRIMARY KEY, asset INTEGER, width INTEGER,"
                 " height INTEGER, image BLOB);"
                 "CREATE INDEX thumb_asset ON thumb(asset);",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(d, "INSERT INTO thumb(asset, width, height, image) VALUES(?, 120, 90, ?)",
                       -1, &ins, nullptr);
    for (int i = 0; i < kAssets; ++i) {
      if (FolderOf(i) != kListedFolder) continue;
      const std::string image = ThumbImage(i);
      sqlite3_bind_int64(ins, 1, i + 1);
      sqlite3_bind_blob(ins, 2, image.data(), int(image.size()), SQLITE_TRANSIENT);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(d, "COMMIT;", nullptr, nullptr, nullptr);
    return d;
  }();
  return db;
}

void BM_SqliteAssetsInFolder(benchmark::State& state) {
  sqlite3* db = PeerDb();
  sqlite3_stmt* q = nullptr;
  // All rows were inserted with file type 2, so the second condition drops none and the full
  // 10,000 come back.
  sqlite3_prepare_v2(db,
                     "SELECT id, folder, filetype, name, sortorder, ts FROM asset"
                     " WHERE folder = 3 AND filetype <> 1",
                     -1, &q, nullptr);
  for (auto _ : state) {
    int n = 0;
    while (sqlite3_step(q) == SQLITE_ROW) {
      // DoNotOptimize keeps the compiler from discarding column reads whose results are not used.
      benchmark::DoNotOptimize(sqlite3_column_int64(q, 0));
      benchmark::DoNotOptimize(sqlite3_column_text(q, 3));
      ++n;
    }
    sqlite3_reset(q);
    if (n != kPerFolder) abort();
  }
  sqlite3_finalize(q);
  state.SetItemsProcessed(state.iterations() * kPerFolder);
}
BENCHMARK(BM_SqliteAssetsInFolder)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

// The peer lists the folder and then fetches each listed asset's thumbnail by its asset.
void SqliteListWithThumbnails(benchmark::State& state, int count) {
  sqlite3* db = PeerDb();
  sqlite3_stmt* list = nullptr;
  sqlite3_stmt* thumb = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT id, folder, filetype, name, sortorder, ts FROM asset"
                     " WHERE folder = 3 AND filetype <> 1",
                     -1, &list, nullptr);
  sqlite3_prepare_v2(db, "SELECT id, width, height, image FROM thumb WHERE asset = ?", -1, &thumb,
                     nullptr);
  std::vector<std::int64_t> ids;
  std::vector<std::string> images(static_cast<std::size_t>(count));
  for (auto _ : state) {
    // clear() keeps the capacity, so after the first iteration the ID list no longer allocates.
    ids.clear();
    while (sqlite3_step(list) == SQLITE_ROW) {
      ids.push_back(sqlite3_column_int64(list, 0));
      benchmark::DoNotOptimize(sqlite3_column_text(list, 3));
    }
    sqlite3_reset(list);
    if (ids.size() != std::size_t(kPerFolder)) abort();
    for (int i = 0; i < count; ++i) {
      sqlite3_bind_int64(thumb, 1, ids[std::size_t(i)]);
      if (sqlite3_step(thumb) != SQLITE_ROW) abort();
      // The blob pointer is valid only until the statement is stepped or reset, so the bytes are
      // copied into the string before the reset below.
      images[std::size_t(i)].assign(static_cast<const char*>(sqlite3_column_blob(thumb, 3)),
                                    std::size_t(sqlite3_column_bytes(thumb, 3)));
      sqlite3_reset(thumb);
    }
    benchmark::DoNotOptimize(images.back().size());
  }
  sqlite3_finalize(list);
  sqlite3_finalize(thumb);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_SqliteListFolderWithThumbnails(benchmark::State& state) {
  SqliteListWithThumbnails(state, kPerFolder);
}
BENCHMARK(BM_SqliteListFolderWithThumbnails)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_SqliteListFolderFirstScreenThumbnails(benchmark::State& state) {
  SqliteListWithThumbnails(state, kFirstScreen);
}
BENCHMARK(BM_SqliteListFolderFirstScreenThumbnails)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);

void BM_SqliteDateCountByDay(benchmark::State& state) {
  sqlite3* db = PeerDb();
  sqlite3_stmt* q = nullptr;
  // The first ten characters of the text are the date, so one row comes back per day, in date
  // order.
  sqlite3_prepare_v2(db,
                     "SELECT min(zavdate), count(*) FROM asset WHERE zavdate IS NOT NULL"
                     " AND filetype <> 1 GROUP BY substr(zavdate, 1, 10) ORDER BY 1",
                     -1, &q, nullptr);
  for (auto _ : state) {
    int n = 0;
    while (sqlite3_step(q) == SQLITE_ROW) ++n;
    sqlite3_reset(q);
    if (n != kDays) abort();
  }
  sqlite3_finalize(q);
  state.SetItemsProcessed(state.iterations() * kAssets);
}
BENCHMARK(BM_SqliteDateCountByDay)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);

void BM_SqlitePackAfterDeletions(benchmark::State& state) {
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = BenchDir() + "/peer-pack" + std::to_string(round++) + ".db";
    std::filesystem::copy_file(BenchDir() + "/peer.db", path,
                               std::filesystem::copy_options::overwrite_existing);
    sqlite3* d = nullptr;
    if (sqlite3_open(path.c_str(), &d) != SQLITE_OK) abort();
    // This runs outside any transaction and is committed at once, which VACUUM needs: it refuses
    // to run inside an open transaction.
    sqlite3_exec(d, "DELETE FROM asset WHERE id % 10 = 1;", nullptr, nullptr, nullptr);
    state.ResumeTiming();
    // VACUUM rebuilds the entire file, thumbnails included, as the catalog's pack covers all its
    // tables. Copying, deleting and closing are left out of the time.
    sqlite3_exec(d, "VACUUM;", nullptr, nullptr, nullptr);
    state.PauseTiming();
    sqlite3_close(d);
    std::filesystem::remove(path);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SqlitePackAfterDeletions)
    ->MeasureProcessCPUTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
