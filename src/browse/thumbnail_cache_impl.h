#pragma once
// The window's thumbnail cache behind the items' view of it: a least-recently-used map from
// the item's serial to a counted thumbnail, sized from the machine's memory and the
// configured cell, filled from the catalog's stored thumbnails or by decoding the file.
//
// Two locks, never held together: the cache lock guards the map, the recency list and the
// counts and is never held while the catalog is read or an image decoded; the decode lock
// lets one thumbnail decode run at a time in the window, which bounds memory and CPU.
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "model/thumbnail_cache.h"

class DataManager;

// What the cache reads of the window's settings when it sizes itself, loads or decodes.
struct ThumbnailCacheSettings {
  int thumbWidth = 100;  // the configured thumbnail cell
  int thumbHeight = 75;
  bool useEmbeddedThumbnails = true;  // a decoder may answer the file's own small picture
};

// The cache's view of the machine and the window, replaceable by tests.
struct ThumbnailCacheEnvironment {
  // The window's settings now; empty: the defaults above.
  std::function<ThumbnailCacheSettings()> settings;
  // Physical memory in bytes; empty: platform::PhysicalMemoryBytes().
  std::function<std::uint64_t()> physicalMemory;
};

class CThumbnailCacheImpl final : public CThumbnailCache {
 public:
  // Buckets reserved on the first insert: room for about 120,000 entries without rehashing.
  static constexpr std::size_t kHashBuckets = 119989;
  // The entry limit until the first UpdateCapacity.
  static constexpr std::int64_t kInitialCapacity = 99991;
  // The byte budget never exceeds this, whatever the machine's memory.
  static constexpr std::uint64_t kMaxByteBudget = std::uint64_t(1) << 30;

  // Fetch results.
  static constexpr int kFetchNothing = 0;
  static constexpr int kFetchCachedIsGood = 1;
  static constexpr int kFetchStored = 2;

  explicit CThumbnailCacheImpl(DataManager* hub, ThumbnailCacheEnvironment environment = {});
  ~CThumbnailCacheImpl() override;
  CThumbnailCacheImpl(const CThumbnailCacheImpl&) = delete;
  CThumbnailCacheImpl& operator=(const CThumbnailCacheImpl&) = delete;

  // ---- sizing
  // The share of physical memory the thumbnails may take: 15% up to 256 MiB, 10% up to
  // 512 MiB, 7% above.
  static double MemoryShare(std::uint64_t physicalBytes);
  // Entries of 24-bit thumbnails of the cell that fit the memory share.
  static std::int64_t CapacityFor(std::uint64_t physicalBytes, int thumbWidth, int thumbHeight);
  // Bytes the held bitmaps may take: the same share, at most kMaxByteBudget.
  static std::uint64_t ByteBudgetFor(std::uint64_t physicalBytes);
  // Recomputes the entry capacity and the byte budget, trims to them, and with `clear`
  // empties the cache.
  void UpdateCapacity(bool clear) override;
  // Drops least recently used entries until at most `capacity` remain, then makes it the
  // capacity (also when it grows).
  void TrimTo(std::int64_t capacity);

  // ---- lookups and stores
  // Mode 0 looks in the cache only; modes 1 and 2 also load the small stored thumbnail on
  // a miss; other modes answer false and leave `out` alone. True with one reference in
  // `out` for the caller; false with `out` null.
  bool GetThumbnail(const std::shared_ptr<CDirEntry>& item, imaging::SharedDib*& out, int mode);
  // Stores a thumbnail (the cache takes its own reference). An entry of the key is
  // replaced only with `replace`; a full cache refuses a new key unless `evict`, which
  // drops the least recently used entries to make room. True when stored.
  bool PutThumbnail(const std::shared_ptr<CDirEntry>& item, imaging::SharedDib* thumbnail,
                    bool replace, bool evict);
  // Drops the item's entry; true when there was one.
  bool RemoveThumbnail(const std::shared_ptr<CDirEntry>& item);
  // Drops every entry and frees the hash table.
  void Clear();

  // ---- the items' and fetch threads' interface
  // The thumbnail copied into `out`; `option` is not used by this cache.
  bool GetThumbnail(const std::shared_ptr<CDirEntry>& item, imaging::SharedDib& out, int option,
                    int mode) override;
  // `value` is the replace flag, `option` the evict flag.
  bool Put(const std::shared_ptr<CDirEntry>& item, const imaging::SharedDib& dib, int value,
           int option) override;
  void Remove(const std::shared_ptr<CDirEntry>& item) override;
  int FetchThumbnail(const std::shared_ptr<CDirEntry>& item, int width, int height,
                     bool allowDecode, imaging::DibProgressProc progress = nullptr,
                     imaging::DibProgressContext context = 0) override;

  // ---- state, for the window's status and for checks
  std::size_t GetCount() const;
  std::int64_t GetCapacity() const;
  std::uint64_t GetBytes() const;
  std::uint64_t GetByteBudget() const;
  // Nodes in the recency list; equals GetCount() whenever the cache is consistent.
  std::size_t CountListNodes() const;
  // Serials from least to most recently used.
  std::vector<std::int32_t> RecencyOrder() const;

 private:
  struct Entry;
  using RecencyList = std::list<std::int32_t>;
  // Item handles of dropped entries, released after the cache lock is left (declared
  // before the lock guard, so destroyed after it).
  using Dropped = std::vector<std::shared_ptr<CDirEntry>>;

  // Loads the item's stored thumbnail: the small one as stored, or with `scale` the large
  // one resampled to fit the wanted box. Null when the catalog has none.
  imaging::SharedDib* LoadCatalogThumbnail(const std::shared_ptr<CDirEntry>& item, int width,
                                           int height, bool scale);
  // Decodes the item's file at the wanted box; null for folders, non-images and failures.
  imaging::SharedDib* DecodeThumbnail(const std::shared_ptr<CDirEntry>& item, int width, int height,
                                      imaging::DibProgressProc progress,
                                      imaging::DibProgressContext context);
  ThumbnailCacheSettings Settings() const;

  // ---- under the cache lock
  void EnterLocked(std::int32_t key, imaging::SharedDib* thumbnail,
                   const std::shared_ptr<CDirEntry>& item);
  void EraseLocked(std::unordered_map<std::int32_t, Entry>::iterator it, Dropped& dropped);
  bool EvictHeadLocked(Dropped& dropped);
  // Whether one more thumbnail of `bytes` fits beside the entries.
  bool HasRoomLocked(std::uint64_t bytes) const;
  // Evicts from the head, never `keep`, until one more thumbnail of `bytes` fits.
  void MakeRoomLocked(std::uint64_t bytes, std::int32_t keep, Dropped& dropped);

  DataManager* hub_;
  ThumbnailCacheEnvironment environment_;
  std::mutex decodeLock_;
  mutable std::mutex cacheLock_;
  std::unordered_map<std::int32_t, Entry> map_;
  RecencyList recency_;  // head: least recently used
  std::int64_t capacity_ = kInitialCapacity;
  std::uint64_t byteBudget_ = kMaxByteBudget;
  std::uint64_t bytes_ = 0;
};

// The bytes a held thumbnail counts against the budget: its header, table and rows.
std::uint64_t ThumbnailBytes(const imaging::SharedDib* thumbnail);
