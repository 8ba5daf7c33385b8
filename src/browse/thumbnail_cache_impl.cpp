#include "browse/thumbnail_cache_impl.h"

#include <algorithm>

#include "imaging/resize.h"
#include "model/data_manager.h"
#include "model/database_session.h"
#include "model/dir_entry.h"
#include "model/virtual_folder.h"
#include "platform/memory.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/image.h"

namespace {

// Stored thumbnail definitions: 1 the large one, 2 the small one of the configured cell.
constexpr int kLargeDefinition = 1;
constexpr int kSmallDefinition = 2;

// TIFF pages are decoded band by band so that a huge strip layout never sits in one call.
constexpr int kTiffBandRows = 100;
constexpr std::uint32_t kTiffFormat = PI_FORMAT_ID('T', 'I', 'F', 0);

// Decoder hints: 1 a full decode, 3 the decoder may answer an embedded thumbnail.
constexpr int kDecodeFull = 1;
constexpr int kDecodeEmbeddedAllowed = 3;

// A holder that takes the rows of `dib` over without copying them.
imaging::SharedDib* AdoptDib(imaging::Dib&& dib) {
  auto* holder = new imaging::SharedDib(imaging::HGLOBAL(nullptr));
  holder->dib = std::move(dib);
  if (holder->dib.IsEmpty()) {
    holder->Release();
    return nullptr;
  }
  return holder;
}

// The fetch thread's stop question, asked by the decoder.
struct DecodeProgress {
  imaging::DibProgressProc progress;
  imaging::DibProgressContext context;
  static std::int32_t Ask(void* self, std::int32_t done, std::int32_t total) {
    const auto* p = static_cast<const DecodeProgress*>(self);
    return p->progress(p->context, done, total);
  }
};

}  // namespace

std::uint64_t ThumbnailBytes(const imaging::SharedDib* thumbnail) {
  if (!thumbnail || !thumbnail->dib.header) return 0;
  const imaging::Dib& dib = thumbnail->dib;
  const int bits = dib.GetBitCount();
  const std::uint64_t entryBytes = bits == 48 || bits == 64 ? 8 : 4;
  return std::uint64_t(imaging::kHeaderSize) + std::uint64_t(dib.GetColorCount()) * entryBytes +
         std::uint64_t(std::max<std::int64_t>(dib.GetImageSize(), 0));
}

struct CThumbnailCacheImpl::Entry {
  imaging::SharedDib* thumbnail = nullptr;  // one reference held by the entry
  std::shared_ptr<CDirEntry> item;          // keeps the item alive while cached
  RecencyList::iterator node;
  std::uint64_t bytes = 0;
};

CThumbnailCacheImpl::CThumbnailCacheImpl(DataManager* hub, ThumbnailCacheEnvironment environment)
    : hub_(hub), environment_(std::move(environment)) {}

CThumbnailCacheImpl::~CThumbnailCacheImpl() {
  Clear();
}

// ---- sizing --------------------------------------------------------------------------------

double CThumbnailCacheImpl::MemoryShare(std::uint64_t physicalBytes) {
  const std::uint64_t megabytes = physicalBytes >> 20;
  return megabytes <= 256 ? 0.15 : megabytes <= 512 ? 0.10 : 0.07;
}

std::int64_t CThumbnailCacheImpl::CapacityFor(std::uint64_t physicalBytes, int thumbWidth,
                                              int thumbHeight) {
  const std::int64_t w = std::max(thumbWidth, 1), h = std::max(thumbHeight, 1);
  // A 24-bit bitmap of the cell with rows padded to 4 bytes.
  const std::int64_t perThumbnail = h * (((24 * w + 31) >> 3) & ~std::int64_t(3));
  return std::int64_t(MemoryShare(physicalBytes) * double(physicalBytes) / double(perThumbnail));
}

std::uint64_t CThumbnailCacheImpl::ByteBudgetFor(std::uint64_t physicalBytes) {
  const auto share = std::uint64_t(MemoryShare(physicalBytes) * double(physicalBytes));
  return std::min(share, kMaxByteBudget);
}

ThumbnailCacheSettings CThumbnailCacheImpl::Settings() const {
  return environment_.settings ? environment_.settings() : ThumbnailCacheSettings{};
}

void CThumbnailCacheImpl::UpdateCapacity(bool clear) {
  const ThumbnailCacheSettings settings = Settings();
  const std::uint64_t physical =
      environment_.physicalMemory ? environment_.physicalMemory() : platform::PhysicalMemoryBytes();
  // Memory that cannot be read says nothing: the cache keeps the limits it has rather than
  // shrinking to nothing.
  if (physical == 0) {
    if (clear) Clear();
    return;
  }
  {
    Dropped dropped;
    std::lock_guard lock(cacheLock_);
    byteBudget_ = ByteBudgetFor(physical);
    while (bytes_ > byteBudget_ && EvictHeadLocked(dropped)) {
    }
  }
  TrimTo(CapacityFor(physical, settings.thumbWidth, settings.thumbHeight));
  if (clear) Clear();
}

void CThumbnailCacheImpl::TrimTo(std::int64_t capacity) {
  capacity = std::max<std::int64_t>(capacity, 0);
  Dropped dropped;
  std::lock_guard lock(cacheLock_);
  while (std::int64_t(map_.size()) > capacity && EvictHeadLocked(dropped)) {
  }
  capacity_ = capacity;
}

// ---- entries under the cache lock ------------------------------------------------------------

bool CThumbnailCacheImpl::HasRoomLocked(std::uint64_t bytes) const {
  return std::int64_t(map_.size()) < capacity_ && bytes_ + bytes <= byteBudget_;
}

void CThumbnailCacheImpl::EnterLocked(std::int32_t key, imaging::SharedDib* thumbnail,
                                      const std::shared_ptr<CDirEntry>& item) {
  // The table is sized once, on the first insert, so that a full cache never rehashes.
  if (map_.empty() && map_.bucket_count() < kHashBuckets) map_.reserve(kHashBuckets);
  thumbnail->AddRef();
  Entry& entry = map_[key];
  entry.thumbnail = thumbnail;
  entry.item = item;
  entry.node = recency_.insert(recency_.end(), key);
  entry.bytes = ThumbnailBytes(thumbnail);
  bytes_ += entry.bytes;
}

void CThumbnailCacheImpl::EraseLocked(std::unordered_map<std::int32_t, Entry>::iterator it,
                                      Dropped& dropped) {
  recency_.erase(it->second.node);
  bytes_ -= it->second.bytes;
  // The thumbnail's last release only frees memory. The item's may take the hub's item
  // lock, under which the hub calls into this cache: it waits until the lock is left.
  it->second.thumbnail->Release();
  dropped.push_back(std::move(it->second.item));
  map_.erase(it);
}

bool CThumbnailCacheImpl::EvictHeadLocked(Dropped& dropped) {
  if (recency_.empty()) return false;
  EraseLocked(map_.find(recency_.front()), dropped);
  return true;
}

void CThumbnailCacheImpl::MakeRoomLocked(std::uint64_t bytes, std::int32_t keep, Dropped& dropped) {
  while (!recency_.empty()) {
    const bool countFull = std::int64_t(map_.size()) >= capacity_;
    if (!countFull && bytes_ + bytes <= byteBudget_) return;
    std::int32_t victim = recency_.front();
    if (victim == keep) {
      if (recency_.size() == 1) return;
      victim = *std::next(recency_.begin());
    }
    EraseLocked(map_.find(victim), dropped);
  }
}

// ---- lookups and stores ---------------------------------------------------------------------

bool CThumbnailCacheImpl::GetThumbnail(const std::shared_ptr<CDirEntry>& item,
                                       imaging::SharedDib*& out, int mode) {
  if (mode < 0 || mode > 2) return false;
  out = nullptr;
  if (!item) return false;
  const std::int32_t key = item->GetSerial();
  {
    Dropped dropped;
    std::lock_guard lock(cacheLock_);
    auto it = map_.find(key);
    if (it != map_.end()) {
      recency_.splice(recency_.end(), recency_, it->second.node);
      out = it->second.thumbnail;
      out->AddRef();
      return true;
    }
    if (mode == 0) return false;
    if (std::int64_t(map_.size()) >= capacity_) EvictHeadLocked(dropped);
  }
  const ThumbnailCacheSettings settings = Settings();
  imaging::SharedDib* loaded =
      LoadCatalogThumbnail(item, settings.thumbWidth, settings.thumbHeight, false);
  if (!loaded) return false;
  const std::uint64_t bytes = ThumbnailBytes(loaded);
  Dropped dropped;
  std::lock_guard lock(cacheLock_);
  // Another thread may have entered the key while the catalog was read: the first entry
  // stays and this caller gets it, so each key keeps one entry and one list node.
  auto it = map_.find(key);
  if (it != map_.end()) {
    loaded->Release();
    recency_.splice(recency_.end(), recency_, it->second.node);
    out = it->second.thumbnail;
    out->AddRef();
    return true;
  }
  out = loaded;  // the load's own reference goes to the caller
  if (bytes <= byteBudget_) {
    MakeRoomLocked(bytes, key, dropped);
    EnterLocked(key, loaded, item);
  }
  return true;
}

bool CThumbnailCacheImpl::PutThumbnail(const std::shared_ptr<CDirEntry>& item,
                                       imaging::SharedDib* thumbnail, bool replace, bool evict) {
  if (!item || !thumbnail || thumbnail->dib.IsEmpty()) return false;
  const std::int32_t key = item->GetSerial();
  const std::uint64_t bytes = ThumbnailBytes(thumbnail);
  Dropped dropped;
  std::lock_guard lock(cacheLock_);
  // A thumbnail larger than the whole budget would only empty the cache for itself.
  if (bytes > byteBudget_) return false;
  auto it = map_.find(key);
  if (it != map_.end()) {
    if (!replace) return false;
    Entry& entry = it->second;
    if (entry.thumbnail != thumbnail) {
      thumbnail->AddRef();
      entry.thumbnail->Release();
      entry.thumbnail = thumbnail;
    }
    bytes_ = bytes_ - entry.bytes + bytes;
    entry.bytes = bytes;
    recency_.splice(recency_.end(), recency_, entry.node);
    // A larger thumbnail may push the others past the byte budget.
    while (bytes_ > byteBudget_ && recency_.front() != key && EvictHeadLocked(dropped)) {
    }
    return true;
  }
  if (!HasRoomLocked(bytes)) {
    if (!evict) return false;
    MakeRoomLocked(bytes, key, dropped);
    if (!HasRoomLocked(bytes)) return false;
  }
  EnterLocked(key, thumbnail, item);
  return true;
}

bool CThumbnailCacheImpl::RemoveThumbnail(const std::shared_ptr<CDirEntry>& item) {
  if (!item) return false;
  Dropped dropped;
  std::lock_guard lock(cacheLock_);
  auto it = map_.find(item->GetSerial());
  if (it == map_.end()) return false;
  EraseLocked(it, dropped);
  return true;
}

void CThumbnailCacheImpl::Clear() {
  std::unordered_map<std::int32_t, Entry> old;
  {
    std::lock_guard lock(cacheLock_);
    old.swap(map_);
    recency_.clear();
    bytes_ = 0;
  }
  // Released outside the lock: the items' last handles may take the hub's item lock.
  for (auto& [key, entry] : old) entry.thumbnail->Release();
}

// ---- the items' interface ----------------------------------------------------------------

bool CThumbnailCacheImpl::GetThumbnail(const std::shared_ptr<CDirEntry>& item,
                                       imaging::SharedDib& out, int /*option*/, int mode) {
  imaging::SharedDib* found = nullptr;
  if (!GetThumbnail(item, found, mode)) return false;
  out.dib.Copy(found->dib);
  found->Release();
  return !out.dib.IsEmpty();
}

bool CThumbnailCacheImpl::Put(const std::shared_ptr<CDirEntry>& item, const imaging::SharedDib& dib,
                              int value, int option) {
  // Holders are counted heap objects shared by every holder of the picture: the cache
  // takes a reference instead of copying the rows.
  return PutThumbnail(item, const_cast<imaging::SharedDib*>(&dib), value != 0, option != 0);
}

void CThumbnailCacheImpl::Remove(const std::shared_ptr<CDirEntry>& item) {
  RemoveThumbnail(item);
}

// ---- loading and decoding ------------------------------------------------------------------

imaging::SharedDib* CThumbnailCacheImpl::LoadCatalogThumbnail(
    const std::shared_ptr<CDirEntry>& item, int width, int height, bool scale) {
  ItemHub* hub = item->GetHub() ? item->GetHub() : hub_;
  CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
  if (!session) return nullptr;
  const int definition = scale ? kLargeDefinition : kSmallDefinition;
  imaging::SharedDib* stored = nullptr;
  if (const std::int64_t assetId = item->GetAssetId(0); assetId != 0) {
    session->ReadStoredThumbnail(assetId, stored, definition);
  } else {
    FolderPtr parent = item->GetParentFolder();
    std::int64_t folderId = 0, folderAssetId = 0;
    if (parent && parent->GetFolderRecord(folderId, folderAssetId, hub, false) && folderId != 0)
      session->ReadStoredThumbnailByName(folderId, item->GetName(), stored, definition);
  }
  if (!stored) return nullptr;
  if (stored->dib.IsEmpty()) {
    stored->Release();
    return nullptr;
  }
  if (!scale) return stored;
  const std::int64_t w = stored->dib.GetWidth(), h = stored->dib.GetHeight();
  std::int64_t newWidth, newHeight;
  if (w < h) {
    newHeight = height;
    newWidth = w * height / h;
  } else {
    newWidth = width;
    newHeight = h * width / w;
  }
  newWidth = std::max<std::int64_t>(newWidth, 1);
  newHeight = std::max<std::int64_t>(newHeight, 1);
  std::unique_ptr<imaging::Dib> resized(imaging::ResizeDib(
      &stored->dib, int(std::min<std::int64_t>(newWidth, INT32_MAX)),
      int(std::min<std::int64_t>(newHeight, INT32_MAX)), imaging::kResizeAreaSharpen));
  stored->Release();
  return resized ? AdoptDib(std::move(*resized)) : nullptr;
}

imaging::SharedDib* CThumbnailCacheImpl::DecodeThumbnail(const std::shared_ptr<CDirEntry>& item,
                                                         int width, int height,
                                                         imaging::DibProgressProc progress,
                                                         imaging::DibProgressContext context) {
  if (item->IsFolder(true, false) || !item->IsImage()) return nullptr;
  std::unique_ptr<plugins::Image> image(item->GetImage(true, 2));
  if (!image) return nullptr;
  const bool embedded = Settings().useEmbeddedThumbnails;
  DecodeProgress ask{progress, context};
  plugins::DecodeParams params;
  params.width = width;
  params.height = height;
  params.decoderHint = embedded ? kDecodeEmbeddedAllowed : kDecodeFull;
  if (progress) {
    params.progress = &DecodeProgress::Ask;
    params.progressContext = &ask;
  }
  bool threw = false;
  auto decode = [&] {
    try {
      if (image->GetFormatId() != kTiffFormat) return image->DecodePage(params);
      if (!image->BeginProgressiveDecode(params)) return false;
      const std::int64_t height = std::max(image->GetHeight(), 0);
      const std::int64_t bands = (height + kTiffBandRows - 1) / kTiffBandRows;
      // A decoder whose bands hold fewer rows (or that goes over the page twice) needs more
      // calls; the bound keeps one that never finishes from holding the decode lock forever.
      const std::int64_t most = std::max<std::int64_t>(bands, 2 * height + 2);
      bool ok = true;
      for (std::int64_t i = 0; ok && (i < bands || (!image->IsDecodeComplete() && i < most)); ++i)
        ok = image->DecodeNextBands(kTiffBandRows);
      ok = ok && image->IsDecodeComplete();
      image->EndProgressiveDecode(!ok);
      return ok;
    } catch (...) {
      // A decoder's fault spoils this image only.
      threw = true;
      if (image->IsDecoding()) image->EndProgressiveDecode(true);
      return false;
    }
  };
  std::unique_lock lock(decodeLock_);
  bool ok = decode();
  if (!ok) return nullptr;
  // An embedded picture that fits the box in neither direction is not the thumbnail we
  // want: decode the file itself.
  if (!threw && embedded && image->GetDecodedWidth() != width &&
      image->GetDecodedHeight() != height) {
    image->Reset(false);
    params.decoderHint = kDecodeFull;
    ok = decode();
  }
  lock.unlock();
  if (!ok) return nullptr;
  imaging::SharedDib* result = nullptr;
  if (imaging::HBITMAP page = image->GetPageBitmap(-1)) {
    result = new imaging::SharedDib(page);
  } else if (std::unique_ptr<imaging::Dib> deep = image->DetachPageDib(-1)) {
    result = AdoptDib(std::move(*deep));
  }
  image->Close();
  if (result && result->dib.IsEmpty()) {
    result->Release();
    result = nullptr;
  }
  return result;
}

int CThumbnailCacheImpl::FetchThumbnail(const std::shared_ptr<CDirEntry>& requested, int width,
                                        int height, bool allowDecode,
                                        imaging::DibProgressProc progress,
                                        imaging::DibProgressContext context) {
  if (!requested) return kFetchNothing;
  std::shared_ptr<CDirEntry> item = requested;
  if (item->IsShortcut()) {
    item = item->GetShortcutTarget();
    if (!item) return kFetchNothing;
  }
  const bool folder = item->IsFolder(true, false);
  int imageWidth = 0, imageHeight = 0;
  if (!folder) {
    if (const catalog::CDBAssetRec* record = item->LockRecord()) {
      imageWidth = record->width;
      imageHeight = record->height;
    }
    item->UnlockRecord();
  }
  const ThumbnailCacheSettings settings = Settings();
  bool larger = false;
  {
    std::lock_guard lock(cacheLock_);
    auto it = map_.find(item->GetSerial());
    if (it != map_.end()) {
      if (folder) return kFetchCachedIsGood;
      const int cw = it->second.thumbnail->dib.GetWidth();
      const int ch = it->second.thumbnail->dib.GetHeight();
      if (cw == imageWidth && ch == imageHeight) return kFetchCachedIsGood;
      if (!(cw < width && ch < height)) return kFetchCachedIsGood;
      larger = true;
      // Nothing is gained past the image's own size.
      if (imageWidth > 0 && imageHeight > 0 && (width >= imageWidth || height >= imageHeight)) {
        width = imageWidth;
        height = imageHeight;
      }
    } else {
      larger = settings.thumbWidth < width && settings.thumbHeight < height;
    }
  }
  imaging::SharedDib* thumbnail = nullptr;
  bool decoded = false;
  if (item->IsExcluded()) {
    thumbnail = DecodeThumbnail(item, width, height, progress, context);
    decoded = true;
  } else {
    thumbnail = LoadCatalogThumbnail(item, width, height, larger);
    if (!thumbnail && allowDecode) {
      thumbnail = DecodeThumbnail(item, width, height, progress, context);
      decoded = true;
    }
  }
  if (!thumbnail) return kFetchNothing;
  const bool stored = PutThumbnail(item, thumbnail, larger || decoded, true);
  thumbnail->Release();
  return stored ? kFetchStored : kFetchNothing;
}

std::size_t CThumbnailCacheImpl::GetCount() const {
  std::lock_guard lock(cacheLock_);
  return map_.size();
}

std::int64_t CThumbnailCacheImpl::GetCapacity() const {
  std::lock_guard lock(cacheLock_);
  return capacity_;
}

std::uint64_t CThumbnailCacheImpl::GetBytes() const {
  std::lock_guard lock(cacheLock_);
  return bytes_;
}

std::uint64_t CThumbnailCacheImpl::GetByteBudget() const {
  std::lock_guard lock(cacheLock_);
  return byteBudget_;
}

std::size_t CThumbnailCacheImpl::CountListNodes() const {
  std::lock_guard lock(cacheLock_);
  return std::size_t(std::distance(recency_.begin(), recency_.end()));
}

std::vector<std::int32_t> CThumbnailCacheImpl::RecencyOrder() const {
  std::lock_guard lock(cacheLock_);
  return {recency_.begin(), recency_.end()};
}
