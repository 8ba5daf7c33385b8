// The window's thumbnail cache: sizing from memory and the cell, least-recently-used order,
// the read modes, the store rules, the fetch decisions (shortcuts, larger replacements,
// folders), stored thumbnails loaded and scaled, files decoded by the bundled decoders, the
// byte budget with full-size bitmaps, and many threads on the same keys.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <tuple>

#include "../model/item_doubles.h"
#include "browse/thumbnail_cache_impl.h"
#include "plugins/plugin_manager.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using imaging::SharedDib;
using model_test::Hub;

constexpr std::uint64_t kMiB = std::uint64_t(1) << 20;
constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;

int Shell(const std::string& command) {
  return std::system(command.c_str());
}

std::unique_ptr<imaging::Dib> Picture(int width, int height) {
  auto dib = std::make_unique<imaging::Dib>();
  dib->Create(width, height, 24);
  if (!dib->IsEmpty()) std::memset(dib->bits, 0x80, std::size_t(dib->GetImageSize()));
  return dib;
}

// A counted holder of a new picture; the test's reference goes with the unique_ptr.
struct Release {
  void operator()(SharedDib* d) const {
    if (d) d->Release();
  }
};
using Held = std::unique_ptr<SharedDib, Release>;
Held Shared(int width, int height) {
  return Held(new SharedDib(*Picture(width, height)));
}

// A catalog whose only rows are stored thumbnails, by asset and by folder and name. A gate
// can hold every reader until enough of them arrived.
class StoredThumbnails : public CDatabaseSession {
 public:
  bool ReadStoredThumbnail(std::int64_t assetId, SharedDib*& out, int definition) override {
    return Answer(byAsset_, {assetId, definition}, out, definition);
  }
  bool ReadStoredThumbnailByName(std::int64_t folderId, const std::string& name, SharedDib*& out,
                                 int definition) override {
    return Answer(byName_, {folderId, name, definition}, out, definition);
  }
  void Store(std::int64_t assetId, int definition, int width, int height) {
    byAsset_[{assetId, definition}] = Picture(width, height);
  }
  void StoreByName(std::int64_t folderId, const std::string& name, int definition, int width,
                   int height) {
    byName_[{folderId, name, definition}] = Picture(width, height);
  }
  // Holds each reader until `readers` readers wait together (or a second passes).
  void GateAt(int readers) { gate_ = readers; }

  std::atomic<int> reads{0};
  std::atomic<int> lastDefinition{0};

 private:
  template <class Key>
  bool Answer(const std::map<Key, std::unique_ptr<imaging::Dib>>& rows, const Key& key,
              SharedDib*& out, int definition) {
    ++reads;
    lastDefinition = definition;
    if (gate_ > 0) {
      std::unique_lock lock(gateLock_);
      ++waiting_;
      gateChanged_.notify_all();
      gateChanged_.wait_for(lock, std::chrono::seconds(1), [&] { return waiting_ >= gate_; });
    }
    auto it = rows.find(key);
    out = it == rows.end() ? nullptr : new SharedDib(*it->second);
    return out != nullptr;
  }
  std::map<std::pair<std::int64_t, int>, std::unique_ptr<imaging::Dib>> byAsset_;
  std::map<std::tuple<std::int64_t, std::string, int>, std::unique_ptr<imaging::Dib>> byName_;
  int gate_ = 0;
  std::mutex gateLock_;
  std::condition_variable gateChanged_;
  int waiting_ = 0;
};

// The bundled decoders for every image of the process while a suite runs.
struct Decoders : ::testing::Test {
  static void SetUpTestSuite() {
    static plugins::MemorySettingsStore store;
    manager = new plugins::PlugInManager(&store);
    plugins::InitRecord record;
    record.applicationFolder = picora::test::ExecutableDir().string();
    record.quiet = true;
    manager->Initialize(record);
    manager->RegisterPlugIns(-1);
    manager->RegisterPlugInFile(plugins::kDecoder, PICORA_PREVIEW_DECODER);
    plugins::Image::SetPlugInManager(manager);
  }
  static void TearDownTestSuite() {
    plugins::Image::SetPlugInManager(nullptr);
    delete manager;
    manager = nullptr;
  }
  static inline plugins::PlugInManager* manager = nullptr;
};

// A folder of real files, a hub over it with the stored-thumbnail catalog, and a cache with
// a chosen cell and memory.
struct Cache : Decoders {
  void SetUp() override {
    root = picora::test::MakeTempDir("thumbs");
    hub.database = &catalog;
    // The folder's catalog row, so that items without an asset ID are found by name.
    std::int64_t assetId = 0;
    hub.Folder(root.string())->GetFolderRecord(folderId, assetId, &hub, true);
    Make();
  }
  void Make(std::uint64_t memory = 256 * kMiB) {
    physical = memory;
    ThumbnailCacheEnvironment environment;
    environment.settings = [this] { return settings; };
    environment.physicalMemory = [this] { return physical.load(); };
    cache = std::make_unique<CThumbnailCacheImpl>(&hub, environment);
    cache->UpdateCapacity(false);
  }
  std::string P(const std::string& name) const { return (root / name).string(); }
  // An item with a catalog asset and the image size its record holds; the file need not be
  // there.
  DirEntryRefCountPtr Asset(const std::string& name, std::int64_t id, int width = 0,
                            int height = 0) {
    auto record = std::make_unique<catalog::CDBAssetRec>();
    record->fullPath = P(name);
    record->name = name;
    record->id = id;
    record->width = width;
    record->height = height;
    return hub.GetItemForAsset(std::move(record), nullptr, hub.Folder(root.string()));
  }
  // A picture made by ImageMagick.
  DirEntryRefCountPtr Photo(const std::string& name, const std::string& options) {
    EXPECT_EQ(Shell("convert " + options + " '" + P(name) + "'"), 0) << name;
    return hub.GetItem(P(name));
  }
  static std::pair<int, int> SizeOf(SharedDib* d) {
    return d ? std::make_pair(d->dib.GetWidth(), d->dib.GetHeight()) : std::make_pair(0, 0);
  }
  std::pair<int, int> Cached(const DirEntryRefCountPtr& item) {
    SharedDib* out = nullptr;
    if (!cache->GetThumbnail(item, out, 0)) return {0, 0};
    Held held(out);
    return SizeOf(out);
  }

  fs::path root;
  Hub hub;
  StoredThumbnails catalog;
  std::int64_t folderId = 0;
  ThumbnailCacheSettings settings{100, 75, true};
  std::atomic<std::uint64_t> physical{0};
  std::unique_ptr<CThumbnailCacheImpl> cache;
};

// ---- sizing ------------------------------------------------------------------------------

TEST(ThumbnailCacheSizing, CapacityAndBudgetFollowMemoryAndCell) {
  struct Case {
    std::uint64_t memory;
    int width, height;
    std::int64_t capacity;
    std::uint64_t budget;
  } cases[] = {
      // 0.15 x 268435456 / (90 x 360)
      {256 * kMiB, 120, 90, 1242, 40265318},
      // one MiB more is the next share
      {257 * kMiB, 120, 90, 831, 26948403},
      {512 * kMiB, 100, 75, 2386, 53687091},
      // rows of 33 pixels pad 99 bytes to 100
      {256 * kMiB, 33, 10, 40265, 40265318},
      // 7% of 64 GiB is far more than the cache should ever hold in bitmaps
      {64 * kGiB, 100, 75, 213793, kGiB},
      {0, 100, 75, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CThumbnailCacheImpl::CapacityFor(c.memory, c.width, c.height), c.capacity)
        << c.memory << " " << c.width << "x" << c.height;
    EXPECT_EQ(CThumbnailCacheImpl::ByteBudgetFor(c.memory), c.budget) << c.memory;
  }
}

TEST_F(Cache, UpdateCapacityTrimsTheLeastRecentAndClearsWhenAsked) {
  settings = {120, 90, true};
  cache->UpdateCapacity(false);
  EXPECT_EQ(cache->GetCapacity(), 1242);
  EXPECT_EQ(cache->GetByteBudget(), 40265318u);

  std::vector<DirEntryRefCountPtr> items;
  for (int i = 0; i < 5; ++i) {
    items.push_back(Asset("t" + std::to_string(i) + ".jpg", 100 + i));
    ASSERT_TRUE(cache->PutThumbnail(items.back(), Shared(12, 9).get(), false, false));
  }
  // A cell this large leaves room for two.
  settings = {4000, 3354, true};
  ASSERT_EQ(CThumbnailCacheImpl::CapacityFor(256 * kMiB, 4000, 3354), 1);
  settings = {2000, 3354, true};
  ASSERT_EQ(CThumbnailCacheImpl::CapacityFor(256 * kMiB, 2000, 3354), 2);
  cache->UpdateCapacity(false);
  EXPECT_EQ(cache->GetCapacity(), 2);
  EXPECT_EQ(cache->RecencyOrder(),
            (std::vector<std::int32_t>{items[3]->GetSerial(), items[4]->GetSerial()}));
  cache->UpdateCapacity(true);
  EXPECT_EQ(cache->GetCount(), 0u);
  EXPECT_EQ(cache->GetBytes(), 0u);
  // Growing again keeps what is there and raises the limit.
  cache->TrimTo(10);
  EXPECT_EQ(cache->GetCapacity(), 10);
  // Memory that cannot be read leaves the limits as they are.
  physical = 0;
  cache->UpdateCapacity(false);
  EXPECT_EQ(cache->GetCapacity(), 10);
  EXPECT_EQ(cache->GetByteBudget(), 40265318u);
}

// ---- lookups -----------------------------------------------------------------------------

TEST_F(Cache, AHitMovesTheEntryToTheMostRecentEnd) {
  cache->TrimTo(2);
  DirEntryRefCountPtr a = Asset("a.jpg", 1), b = Asset("b.jpg", 2), c = Asset("c.jpg", 3);
  for (std::int64_t id : {1, 2, 3}) catalog.Store(id, 2, 100, 75);
  for (const auto& item : {a, b, a, c}) {
    SharedDib* out = nullptr;
    ASSERT_TRUE(cache->GetThumbnail(item, out, 1));
    Held held(out);
  }
  EXPECT_EQ(cache->RecencyOrder(), (std::vector<std::int32_t>{a->GetSerial(), c->GetSerial()}));
  EXPECT_EQ(catalog.reads, 3) << "the second look at A was a hit";
  EXPECT_EQ(Cached(b), std::make_pair(0, 0));
}

TEST_F(Cache, ReadModes) {
  DirEntryRefCountPtr item = Asset("m.jpg", 9);
  catalog.Store(9, 2, 100, 75);
  catalog.Store(9, 1, 640, 480);
  Held sentinel = Shared(1, 1);
  struct Case {
    int mode;
    bool found;
    bool outTouched;
    int reads;
  } cases[] = {
      {0, false, true, 0},                        // the cache only: a miss stays a miss
      {3, false, false, 0},                       // unknown modes answer nothing and touch nothing
      {-1, false, false, 0}, {1, true, true, 1},  // a miss loads the small stored thumbnail
      {0, true, true, 1},                         // now it is cached
      {2, true, true, 1},
  };
  for (const Case& c : cases) {
    SharedDib* out = sentinel.get();
    EXPECT_EQ(cache->GetThumbnail(item, out, c.mode), c.found) << c.mode;
    EXPECT_EQ(out != sentinel.get(), c.outTouched) << c.mode;
    EXPECT_EQ(catalog.reads, c.reads) << c.mode;
    if (c.found) {
      EXPECT_EQ(SizeOf(out), std::make_pair(100, 75)) << "definition 2 as stored";
      out->Release();
    } else if (c.outTouched) {
      EXPECT_EQ(out, nullptr);
    }
  }
  EXPECT_EQ(catalog.lastDefinition, 2);
  // Mode 2 by folder and name for an item the catalog knows no asset ID of.
  catalog.StoreByName(folderId, "byname.jpg", 2, 80, 60);
  SharedDib* out = nullptr;
  ASSERT_TRUE(cache->GetThumbnail(hub.GetItem(P("byname.jpg")), out, 2));
  Held held(out);
  EXPECT_EQ(SizeOf(out), std::make_pair(80, 60));
  // The items' copying form gives the same picture.
  SharedDib* copy = new SharedDib(*Picture(1, 1));
  EXPECT_TRUE(cache->GetThumbnail(item, *copy, 0, 0));
  EXPECT_EQ(SizeOf(copy), std::make_pair(100, 75));
  copy->Release();
}

// ---- stores ------------------------------------------------------------------------------

TEST_F(Cache, StoreReplaceEvictAndRemove) {
  cache->TrimTo(2);
  DirEntryRefCountPtr a = Asset("a.jpg", 1), b = Asset("b.jpg", 2), c = Asset("c.jpg", 3);
  Held first = Shared(10, 10), second = Shared(20, 20);
  EXPECT_TRUE(cache->PutThumbnail(a, first.get(), false, false));
  EXPECT_FALSE(cache->PutThumbnail(a, second.get(), false, false)) << "not without replace";
  EXPECT_EQ(Cached(a), std::make_pair(10, 10));
  EXPECT_TRUE(cache->PutThumbnail(a, second.get(), true, false));
  EXPECT_EQ(Cached(a), std::make_pair(20, 20));
  EXPECT_EQ(first->count.load(), 1) << "the replaced thumbnail was released";
  EXPECT_TRUE(cache->PutThumbnail(b, first.get(), false, false));
  // Full: a new key needs evict, and then the least recently used entry goes.
  EXPECT_FALSE(cache->PutThumbnail(c, Shared(5, 5).get(), true, false));
  EXPECT_EQ(cache->GetCount(), 2u);
  EXPECT_TRUE(cache->PutThumbnail(c, Shared(5, 5).get(), false, true));
  EXPECT_EQ(cache->RecencyOrder(), (std::vector<std::int32_t>{b->GetSerial(), c->GetSerial()}));
  EXPECT_EQ(second->count.load(), 1) << "the evicted entry released its thumbnail";
  // The items' form: value is replace, option is evict.
  EXPECT_FALSE(cache->Put(a, *second, 1, 0));
  EXPECT_TRUE(cache->Put(a, *second, 1, 1));
  EXPECT_EQ(second->count.load(), 2) << "shared, not copied";

  EXPECT_TRUE(cache->RemoveThumbnail(a));
  EXPECT_FALSE(cache->RemoveThumbnail(a));
  cache->Remove(c);
  EXPECT_EQ(cache->GetCount(), 0u);
  EXPECT_EQ(cache->CountListNodes(), 0u);
  EXPECT_EQ(cache->GetBytes(), 0u);
  EXPECT_EQ(second->count.load(), 1);
  EXPECT_FALSE(cache->PutThumbnail(a, nullptr, true, true));
}

TEST_F(Cache, CachedEntriesKeepTheirItemsAlive) {
  std::weak_ptr<CDirEntry> watched;
  {
    DirEntryRefCountPtr item = Asset("alive.jpg", 4);
    watched = item;
    ASSERT_TRUE(cache->PutThumbnail(item, Shared(8, 8).get(), false, false));
  }
  EXPECT_FALSE(watched.expired());
  cache->Clear();
  EXPECT_TRUE(watched.expired());
}

TEST_F(Cache, TheByteBudgetHoldsFullSizeBitmaps) {
  // 8 MiB of memory: 15% is 1,258,291 bytes, room for three 400 x 300 bitmaps, while the
  // entry count of 100 x 75 cells would allow 55.
  Make(8 * kMiB);
  ASSERT_EQ(cache->GetCapacity(), 55);
  const std::uint64_t budget = cache->GetByteBudget();
  ASSERT_EQ(budget, 1258291u);
  std::vector<DirEntryRefCountPtr> items;
  for (int i = 0; i < 10; ++i) {
    items.push_back(Asset("big" + std::to_string(i) + ".jpg", 200 + i));
    EXPECT_TRUE(cache->PutThumbnail(items.back(), Shared(400, 300).get(), false, true)) << i;
    EXPECT_LE(cache->GetBytes(), budget) << i;
  }
  EXPECT_EQ(cache->RecencyOrder(),
            (std::vector<std::int32_t>{items[7]->GetSerial(), items[8]->GetSerial(),
                                       items[9]->GetSerial()}));
  // Without evict a new bitmap that does not fit is refused and the old ones stay.
  DirEntryRefCountPtr extra = Asset("extra.jpg", 300);
  EXPECT_FALSE(cache->PutThumbnail(extra, Shared(400, 300).get(), false, false));
  EXPECT_EQ(cache->GetCount(), 3u);
  // One bitmap beyond the whole budget is never stored, and empties nothing.
  EXPECT_FALSE(cache->PutThumbnail(extra, Shared(800, 600).get(), true, true));
  EXPECT_EQ(cache->GetCount(), 3u);
  // Small entries count bytes too; replacing one by a full-size bitmap pushes the oldest out.
  cache->Clear();
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(cache->PutThumbnail(items[std::size_t(i)], Shared(100, 75).get(), false, true));
  ASSERT_TRUE(cache->PutThumbnail(items[0], Shared(800, 500).get(), true, false));
  EXPECT_LE(cache->GetBytes(), budget);
  EXPECT_EQ(Cached(items[0]), std::make_pair(800, 500));
  EXPECT_EQ(cache->GetCount(), 3u) << "two of the small ones made room";
}

// ---- fetching ----------------------------------------------------------------------------

TEST_F(Cache, FetchDecisions) {
  struct Case {
    const char* name;
    int imageWidth, imageHeight;    // in the item's record
    int cachedWidth, cachedHeight;  // 0: nothing cached first
    int wantWidth, wantHeight;
    int largeWidth, largeHeight;  // the stored definition 1 (0: none)
    int result;
    int endWidth, endHeight;  // the cached thumbnail afterwards
  } cases[] = {
      // Nothing cached, the cell suffices: the small stored one as it is.
      {"fresh", 1600, 1200, 0, 0, 100, 75, 320, 240, 2, 100, 75},
      // A smaller cached thumbnail is replaced by the large stored one scaled up to the want.
      {"larger", 1600, 1200, 100, 75, 400, 300, 320, 240, 2, 400, 300},
      // Wanting past the image's size wants the image's size.
      {"capped", 200, 150, 100, 75, 300, 300, 320, 240, 2, 200, 150},
      // A cached thumbnail of the image's own size is as good as it gets.
      {"own size", 100, 75, 100, 75, 400, 300, 320, 240, 1, 100, 75},
      // Larger in one direction is good enough.
      {"wide", 1600, 1200, 400, 75, 300, 225, 320, 240, 1, 400, 75},
      // Nothing cached and the want beyond the cell: the large one fitted, portrait by height.
      {"portrait", 3000, 4000, 0, 0, 200, 200, 300, 400, 2, 150, 200},
      {"sliver", 1, 1000, 0, 0, 200, 200, 1, 1000, 2, 1, 200},
      {"landscape", 4000, 3000, 0, 0, 200, 200, 400, 300, 2, 200, 150},
      // The catalog has nothing and decoding is not allowed.
      {"none", 1600, 1200, 0, 0, 400, 300, 0, 0, 0, 0, 0},
  };
  std::int64_t id = 500;
  for (const Case& c : cases) {
    ++id;
    DirEntryRefCountPtr item = Asset(std::string(c.name) + ".jpg", id, c.imageWidth, c.imageHeight);
    if (c.largeWidth) {
      catalog.Store(id, 2, 100, 75);
      catalog.Store(id, 1, c.largeWidth, c.largeHeight);
    }
    if (c.cachedWidth) {
      ASSERT_TRUE(
          cache->PutThumbnail(item, Shared(c.cachedWidth, c.cachedHeight).get(), false, false));
    }
    EXPECT_EQ(cache->FetchThumbnail(item, c.wantWidth, c.wantHeight, false), c.result) << c.name;
    EXPECT_EQ(Cached(item), std::make_pair(c.endWidth, c.endHeight)) << c.name;
    if (c.result == 2) {
      EXPECT_EQ(cache->FetchThumbnail(item, c.wantWidth, c.wantHeight, false), 1)
          << c.name << ": what was just stored is good enough";
    }
  }
}

TEST_F(Cache, AFolderItemsCachedThumbnailIsAlwaysGood) {
  fs::create_directories(root / "sub");
  DirEntryRefCountPtr folder = hub.GetItem(P("sub"));
  ASSERT_TRUE(folder->IsFolder(true, false));
  ASSERT_TRUE(cache->PutThumbnail(folder, Shared(4, 4).get(), false, false));
  EXPECT_EQ(cache->FetchThumbnail(folder, 800, 600, true), 1);
  EXPECT_EQ(Cached(folder), std::make_pair(4, 4));
  EXPECT_EQ(catalog.reads, 0);
}

TEST_F(Cache, AShortcutFetchesItsTargetsThumbnail) {
  catalog.StoreByName(folderId, "target.jpg", 2, 100, 75);
  picora::test::WriteFile(root / "target.jpg", "not read");
  model_test::WriteLink(root / "to-target.lnk", u"target.jpg");
  model_test::WriteLink(root / "gone.lnk", u"nothing-here.jpg");
  DirEntryRefCountPtr link = hub.GetItem(P("to-target.lnk"));
  DirEntryRefCountPtr target = hub.GetItem(P("target.jpg"));
  ASSERT_TRUE(link->IsShortcut());
  EXPECT_EQ(cache->FetchThumbnail(link, 100, 75, false), 2);
  EXPECT_EQ(Cached(target), std::make_pair(100, 75)) << "kept under the target's serial";
  EXPECT_EQ(Cached(link), std::make_pair(0, 0));
  EXPECT_EQ(cache->FetchThumbnail(hub.GetItem(P("gone.lnk")), 100, 75, true), 0);
  EXPECT_EQ(cache->GetCount(), 1u);
}

// ---- decoding real files -------------------------------------------------------------------

TEST_F(Cache, FilesAreDecodedWhereTheCatalogHasNothing) {
  DirEntryRefCountPtr jpeg = Photo("photo.jpg", "-size 640x480 gradient:red-blue");
  // Catalogued but with no stored thumbnail: only when decoding is allowed.
  EXPECT_EQ(cache->FetchThumbnail(jpeg, 160, 120, false), 0);
  EXPECT_EQ(cache->FetchThumbnail(jpeg, 160, 120, true), 2);
  EXPECT_EQ(Cached(jpeg), std::make_pair(160, 120));

  // A multi-strip TIFF goes through the banded decode, to its last row.
  DirEntryRefCountPtr tiff =
      Photo("tall.tif", "-size 90x1050 gradient:black-white -define tiff:rows-per-strip=7");
  EXPECT_EQ(cache->FetchThumbnail(tiff, 90, 1050, true), 2);
  ASSERT_EQ(Cached(tiff), std::make_pair(90, 1050));
  SharedDib* out = nullptr;
  ASSERT_TRUE(cache->GetThumbnail(tiff, out, 0));
  Held held(out);
  BYTE top[3], bottom[3];
  out->dib.GetPixelColor(45, 0, top);
  out->dib.GetPixelColor(45, 1049, bottom);
  EXPECT_LT(top[0], 15);
  EXPECT_GT(bottom[0], 240) << "the last band was decoded";

  // Banded decoding fits the box as a single call does.
  DirEntryRefCountPtr wide = Photo("wide.tif", "-size 600x400 gradient:black-white");
  EXPECT_EQ(cache->FetchThumbnail(wide, 150, 150, true), 2);
  EXPECT_EQ(Cached(wide), std::make_pair(150, 100));

  // A decode the fetch thread stops stores nothing.
  DirEntryRefCountPtr stopped = Photo("stopped.png", "-size 300x200 gradient:green-white");
  auto stop = [](imaging::DibProgressContext, int, int) { return 0; };
  EXPECT_EQ(cache->FetchThumbnail(stopped, 150, 100, true, stop, 0), 0);
  EXPECT_EQ(Cached(stopped), std::make_pair(0, 0));

  // Neither a folder nor a file that is no picture gives a thumbnail.
  fs::create_directories(root / "dir");
  picora::test::WriteFile(root / "notes.txt", "words");
  EXPECT_EQ(cache->FetchThumbnail(hub.GetItem(P("dir")), 100, 75, true), 0);
  EXPECT_EQ(cache->FetchThumbnail(hub.GetItem(P("notes.txt")), 100, 75, true), 0);
  picora::test::WriteFile(root / "broken.jpg", std::string("\xFF\xD8\xFF\xE0", 4) + "garbage");
  EXPECT_EQ(cache->FetchThumbnail(hub.GetItem(P("broken.jpg")), 100, 75, true), 0);
}

TEST_F(Cache, AnExcludedItemIsDecodedEvenWithoutLeaveToDecode) {
  hub.Folder(root.string())->excluded = true;
  DirEntryRefCountPtr jpeg = Photo("excluded.jpg", "-size 400x300 gradient:red-blue");
  catalog.StoreByName(folderId, "excluded.jpg", 2, 10, 10);
  EXPECT_EQ(cache->FetchThumbnail(jpeg, 200, 150, false), 2);
  EXPECT_EQ(Cached(jpeg), std::make_pair(200, 150)) << "never the catalog's";
  EXPECT_EQ(catalog.reads, 0);
}

TEST_F(Cache, EitherEmbeddedChoiceGivesThePictureAtTheWantedSize) {
  // A camera-like JPEG with a 160 x 120 red preview in its EXIF block: a preview that does
  // not fit the wanted box is never what the cache keeps.
  DirEntryRefCountPtr photo = Photo("camera.jpg", "-size 800x600 gradient:yellow-navy");
  ASSERT_EQ(Shell("convert -size 160x120 xc:red '" + P("preview.jpg") + "'"), 0);
  ASSERT_EQ(Shell("exiftool -q -overwrite_original '-ThumbnailImage<=" + P("preview.jpg") + "' '" +
                  P("camera.jpg") + "'"),
            0);
  for (bool embedded : {true, false}) {
    settings.useEmbeddedThumbnails = embedded;
    cache->Clear();
    EXPECT_EQ(cache->FetchThumbnail(photo, 400, 300, true), 2) << embedded;
    SharedDib* out = nullptr;
    ASSERT_TRUE(cache->GetThumbnail(photo, out, 0));
    Held held(out);
    EXPECT_EQ(SizeOf(out), std::make_pair(400, 300)) << embedded;
    BYTE corner[3];
    out->dib.GetPixelColor(0, 0, corner);
    EXPECT_GT(corner[1], 200) << "the picture itself, not the red preview";
  }
}

TEST_F(Cache, AnEmbeddedPreviewIsKeptOnlyWhenItFitsTheBox) {
  // The test decoder answers a 4 x 3 preview (grey 200) when a decoder may use one, and
  // the 40 x 30 picture (grey 50) otherwise.
  picora::test::WriteFile(root / "camera.prv", std::string("PRV1") + char(40) + char(30));
  DirEntryRefCountPtr item = hub.GetItem(P("camera.prv"));
  struct Case {
    bool embedded;
    int wantWidth, wantHeight;
    int width, height, grey;
  } cases[] = {
      {true, 40, 30, 40, 30, 50},    // fits in neither direction: decoded again in full
      {true, 4, 100, 4, 3, 200},     // as wide as wanted: the preview will do
      {true, 100, 3, 4, 3, 200},     // as high as wanted
      {false, 40, 100, 40, 30, 50},  // previews not allowed
  };
  for (const Case& c : cases) {
    settings.useEmbeddedThumbnails = c.embedded;
    cache->Clear();
    ASSERT_EQ(cache->FetchThumbnail(item, c.wantWidth, c.wantHeight, true), 2) << c.wantWidth;
    SharedDib* out = nullptr;
    ASSERT_TRUE(cache->GetThumbnail(item, out, 0));
    Held held(out);
    EXPECT_EQ(SizeOf(out), std::make_pair(c.width, c.height)) << c.wantWidth << "x" << c.wantHeight;
    BYTE grey[3];
    out->dib.GetPixelColor(0, 0, grey);
    EXPECT_EQ(grey[0], c.grey) << c.wantWidth << "x" << c.wantHeight;
  }
}

// ---- many threads ----------------------------------------------------------------------------

TEST_F(Cache, ThreadsMissingOneKeyTogetherLeaveOneEntry) {
  constexpr int kThreads = 8;
  DirEntryRefCountPtr item = Asset("shared.jpg", 77);
  catalog.Store(77, 2, 100, 75);
  catalog.GateAt(kThreads);
  std::atomic<int> found{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      SharedDib* out = nullptr;
      if (cache->GetThumbnail(item, out, 1)) {
        ++found;
        out->Release();
      }
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(found, kThreads);
  EXPECT_EQ(cache->GetCount(), 1u);
  EXPECT_EQ(cache->CountListNodes(), 1u);
}

TEST_F(Cache, EightThreadsGettingPuttingAndRemovingTheSameKeys) {
  constexpr int kKeys = 12;
  cache->TrimTo(8);
  std::vector<DirEntryRefCountPtr> items;
  for (int i = 0; i < kKeys; ++i) {
    items.push_back(Asset("k" + std::to_string(i) + ".jpg", 1000 + i, 640, 480));
    catalog.Store(1000 + i, 2, 16, 12);
    catalog.Store(1000 + i, 1, 64, 48);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&, t] {
      std::mt19937 random(unsigned(t) * 7919u + 1u);
      for (int n = 0; n < 1500; ++n) {
        const DirEntryRefCountPtr& item = items[random() % kKeys];
        switch (random() % 5) {
          case 0: {
            SharedDib* out = nullptr;
            if (cache->GetThumbnail(item, out, int(random() % 3))) out->Release();
            break;
          }
          case 1:
            cache->PutThumbnail(item, Shared(16, 12).get(), random() % 2, random() % 2);
            break;
          case 2:
            cache->RemoveThumbnail(item);
            break;
          case 3:
            cache->FetchThumbnail(item, 32, 24, false);
            break;
          default:
            if (random() % 50 == 0) cache->Clear();
            break;
        }
      }
    });
  for (auto& thread : threads) thread.join();
  const std::vector<std::int32_t> order = cache->RecencyOrder();
  EXPECT_EQ(cache->GetCount(), order.size());
  EXPECT_EQ(std::set<std::int32_t>(order.begin(), order.end()).size(), order.size())
      << "one node per key";
  EXPECT_LE(std::int64_t(order.size()), cache->GetCapacity());
  std::uint64_t bytes = 0;
  for (const auto& item : items) {
    SharedDib* out = nullptr;
    if (!cache->GetThumbnail(item, out, 0)) continue;
    bytes += ThumbnailBytes(out);
    out->Release();
  }
  EXPECT_EQ(cache->GetBytes(), bytes);
}

}  // namespace
