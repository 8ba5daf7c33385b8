/*
 * Reads and writes numbered records through an index that lives in the file, one chunk of it in
 * memory at a time. FindEntry turns a record number into an entry, swapping chunks as needed, and
 * the entry's offset leads to the bytes, which ReadRecord keeps in a hashed cache under a use
 * count. A new record takes a freed entry that is large enough or goes to the end offset. Changes
 * to the header and the loaded chunk wait in memory behind two flags until a chunk swap, Flush or
 * Close writes them. Records need a successful Open first, and each read needs its release.
 */
#include "maintenance/convert/ddf_record_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace maintenance::convert {
namespace {

constexpr uint8_t kDefaultSignature[8] = {0x5E, 0x71, 0x9B, 0x2C, 0x44, 0xE8, 0x0F, 0xB1};
// Bucket counts the cache steps through as it grows. The list must stay ascending, because
// GrowCache finds the next size by binary search.
constexpr size_t kBucketSizes[] = {3,       7,       17,      37,       79,      163,
                                   331,     673,     1361,    2729,     5471,    10949,
                                   21911,   43853,   87719,   175447,   350899,  701819,
                                   1403641, 2807303, 5614657, 11229331, 22458671};
constexpr size_t kFirstBuckets = 2729;

// File header fields.
constexpr int kCountAt = 8;
// Head and tail of the free list are record indices, and -1 stands for an empty list because 0 is
// a valid index.
constexpr int kFreeHeadAt = 16;
constexpr int kFreeTailAt = 20;
// The offset where the next index chunk or record goes.
constexpr int kEndAt = 24;
constexpr int kUserSizeAt = 28;
constexpr int kUserOffsetAt = 32;

// Puts the value together from its lowest byte up, so neither the host's byte order nor the
// pointer's alignment matters. Widening to unsigned first lets a top byte of 0x80 or more be
// shifted without overflowing an int.
int32_t GetInt(const uint8_t* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 |
                              static_cast<uint32_t>(p[3]) << 24);
}

void PutInt(uint8_t* p, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// The index is widened before it is negated, since the lowest 32-bit value has no positive
// counterpart. `buckets` must not be 0.
size_t BucketOf(int32_t index, size_t buckets) {
  const int64_t i = index;
  return static_cast<size_t>((i < 0 ? -i : i) % static_cast<int64_t>(buckets));
}

}  // namespace

// Microseconds times 10 give the ticks: one second after 1970 is 1000000 microseconds or 10000000
// ticks, so the result is 116444736010000000.
uint64_t CurrentFileTime() {
  // 100-nanosecond ticks between 1601-01-01 and 1970-01-01.
  constexpr uint64_t kEpochTicks = 116444736000000000ULL;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  return kEpochTicks +
         static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()) *
             10;
}

// The bucket table gets its size here so that lookups such as UseCount work before a file is open;
// with an empty table BucketOf would divide by zero.
DdfRecordFile::DdfRecordFile() {
  std::memcpy(signature_, kDefaultSignature, sizeof signature_);
  buckets_.resize(kFirstBuckets);
}

// Close returns early, with the descriptor still open, when a record in use cannot be written. The
// descriptor and the lock that goes with it are then given up here.
DdfRecordFile::~DdfRecordFile() {
  if (Close() != 0 && fd_ >= 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

// Hands the code back so that a check can set the text and return in one statement. Later
// successes do not clear the text.
int DdfRecordFile::Fail(int code, std::string text) {
  error_ = std::move(text);
  return code;
}

void DdfRecordFile::SetSignature(const uint8_t signature[8]) {
  std::memcpy(signature_, signature, sizeof signature_);
  if (!header_.empty() && (mode_ & ~(kModeReadOnly | 4)) == 0) {
    std::memcpy(header_.data(), signature_, sizeof signature_);
    headerChanged_ = true;
  }
}

// A chunk without slots would have no place for the record AppendEntry is about to put in it, and
// LoadChunk refuses such a chunk.
void DdfRecordFile::SetEntriesPerChunk(int n) {
  entriesPerChunk_ = std::max(1, n);
}

// Works on the header in memory, so header_ must be loaded; the public methods test
// header_.empty() before they get here.
int32_t DdfRecordFile::HeaderInt(int offset) const {
  return GetInt(header_.data() + offset);
}

void DdfRecordFile::SetHeaderInt(int offset, int32_t value) {
  PutInt(header_.data() + offset, value);
  headerChanged_ = true;
}

// With a user header of 256 bytes the first chunk starts at 260 + 256 = 516.
int64_t DdfRecordFile::FirstChunkOffset() const {
  return kHeaderSize + static_cast<int64_t>(HeaderInt(kUserSizeAt));
}

int DdfRecordFile::EntryCount() const {
  return header_.empty() ? 0 : HeaderInt(kCountAt);
}

int DdfRecordFile::FreeListHead() const {
  return header_.empty() ? -1 : HeaderInt(kFreeHeadAt);
}

// The range is checked against fileSize_ before anything is read. pread may deliver less than
// asked, so the loop carries on from there; a return of 0 counts as a failure, or the loop would
// never end.
int DdfRecordFile::ReadAt(int64_t offset, void* data, size_t size) {
  if (offset < 0 || offset + static_cast<int64_t>(size) > fileSize_)
    return Fail(kDamaged, "a place named by the file lies past its end");
  auto* p = static_cast<uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd_, p + done, size - done, offset + static_cast<off_t>(done));
    if (n <= 0) return Fail(kIoError, "the file could not be read");
    done += static_cast<size_t>(n);
  }
  return 0;
}

int DdfRecordFile::WriteAt(int64_t offset, const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pwrite(fd_, p + done, size - done, offset + static_cast<off_t>(done));
    if (n <= 0) return Fail(kIoError, "the file could not be written");
    done += static_cast<size_t>(n);
  }
  // The growth has to be noted, or ReadAt would refuse a record just appended beyond the old end.
  fileSize_ = std::max(fileSize_, offset + static_cast<int64_t>(size));
  return 0;
}

// Forgets what belongs to one file, but keeps the signature, the chunk size and the error text, so
// settings made before Open hold and a failure can still be explained after it. An empty header_
// is what the other methods take for a file that is not open. The descriptor is the caller's to
// close.
void DdfRecordFile::ResetState() {
  header_.clear();
  headerChanged_ = false;
  chunk_.clear();
  chunkOffset_ = -1;
  chunkChanged_ = false;
  buckets_.clear();
  buckets_.resize(kFirstBuckets);
  cachedRecords_ = 0;
  cachedBytes_ = 0;
  releaseRing_.clear();
}

// Lays out the header, the user header and one empty index chunk in memory, writes them in one go
// and then opens the result like any other file, so a new file passes the same checks.
int DdfRecordFile::Create(const std::string& path, int userHeaderSize) {
  Close();
  if (userHeaderSize < 0) return Fail(kIoError, "a user header cannot be of negative size");
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return Fail(kCannotOpen, "the file " + path + " could not be made");
  // With a user header of 256 bytes and 200 slots, the chunk starts at 516 and takes 16 + 200 * 20
  // = 4016 bytes, which puts the end offset at 4532.
  const int64_t chunkAt = kHeaderSize + static_cast<int64_t>(userHeaderSize);
  const int64_t chunkBytes = kChunkHeaderSize + static_cast<int64_t>(kEntrySize) * entriesPerChunk_;
  std::vector<uint8_t> bytes(static_cast<size_t>(chunkAt + chunkBytes), 0);
  std::memcpy(bytes.data(), signature_, sizeof signature_);
  PutInt(&bytes[kFreeHeadAt], -1);
  PutInt(&bytes[kFreeTailAt], -1);
  PutInt(&bytes[kEndAt], static_cast<int32_t>(chunkAt + chunkBytes));
  PutInt(&bytes[kUserSizeAt], userHeaderSize);
  PutInt(&bytes[kUserOffsetAt], kHeaderSize);
  uint8_t* chunk = &bytes[static_cast<size_t>(chunkAt)];
  PutInt(chunk, entriesPerChunk_);
  PutInt(chunk + 4, 0);
  // First index 0 with last index -1 is an empty chunk. The link to the next chunk stays 0 from
  // the fill, which ends the chain.
  PutInt(chunk + 8, -1);
  const bool written =
      ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
  ::close(fd);
  if (!written) return Fail(kIoError, "the file " + path + " could not be written");
  return Open(path, kModeCheckSignature);
}

int DdfRecordFile::Open(const std::string& path, int mode) {
  Close();
  if (fd_ >= 0) {  // a failed close (a signature mismatch left the handle) still ends here
    ::close(fd_);
    fd_ = -1;
  }
  ResetState();
  path_ = path;
  mode_ = mode;
  const bool readOnly = (mode & kModeReadOnly) != 0;
  // Not blocking, so a FIFO given as the file is refused below instead of waited on.
  fd_ = ::open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) return Fail(kCannotOpen, "the file " + path + " could not be opened");
  // No sharing while it is written; readers share.
  struct stat st {};
  if (::flock(fd_, (readOnly ? LOCK_SH : LOCK_EX) | LOCK_NB) != 0 || ::fstat(fd_, &st) != 0 ||
      !S_ISREG(st.st_mode)) {
    ::close(fd_);
    fd_ = -1;
    return Fail(kCannotOpen, "the file " + path + " is in use or not a regular file");
  }
  // Taken once the lock is held; the bounds checks that follow go by this size.
  fileSize_ = st.st_size;
  int rc = OpenLoaded();
  // After a signature mismatch the descriptor and the fixed header stay, so IsOpen is still true
  // and the caller has to call Close. Any other failure puts the object back to its unopened
  // state.
  if (rc != 0 && rc != kBadSignature) {
    ::close(fd_);
    fd_ = -1;
    ResetState();
  }
  return rc;
}

int DdfRecordFile::OpenLoaded() {
  if (fileSize_ < kHeaderSize) return Fail(kDamaged, "the file is shorter than its header");
  // Only the fixed part is loaded at first, because the size of the user header comes from it and
  // has to be checked before header_ grows to hold both.
  header_.resize(kHeaderSize);
  if (int rc = ReadAt(0, header_.data(), kHeaderSize); rc != 0) return rc;
  if ((mode_ & kModeCheckSignature) && std::memcmp(header_.data(), signature_, 8) != 0)
    return Fail(kBadSignature, "the file does not begin with the store's signature");
  const int32_t userSize = HeaderInt(kUserSizeAt);
  if (userSize < 0 || kHeaderSize + static_cast<int64_t>(userSize) > fileSize_)
    return Fail(kDamaged, "the user header runs past the end of the file");
  if (HeaderInt(kUserOffsetAt) != kHeaderSize)
    return Fail(kDamaged, "the user header is not where the header says");
  // An entry takes 20 bytes, so a file of 1000 bytes can name at most 50 records.
  const int32_t count = HeaderInt(kCountAt);
  // Every index needs a slot of its own in the file.
  if (count < 0 || static_cast<int64_t>(count) * kEntrySize > fileSize_)
    return Fail(kDamaged, "the file names more records than it can hold");
  // The end offset is used for appending only, so a file opened for reading is not refused because
  // of it.
  if (Writable()) {
    const int32_t end = HeaderInt(kEndAt);
    if (end < FirstChunkOffset() + kChunkHeaderSize || end > fileSize_)
      return Fail(kDamaged, "the end offset lies outside the file");
  }
  header_.resize(static_cast<size_t>(kHeaderSize + userSize));
  if (int rc = ReadAt(kHeaderSize, header_.data() + kHeaderSize, static_cast<size_t>(userSize));
      rc != 0)
    return rc;
  if (int rc = LoadChunk(FirstChunkOffset()); rc != 0) return rc;
  if (chunkFirst_ != 0) return Fail(kDamaged, "the first index chunk does not begin at index 0");
  // Record 0, when in use, is read once as a trial, so that a wrong place for it fails the open
  // and not a later read. The release evens out the use count, and the record stays in the cache.
  if (count > 0 && chunk_[0].room != 0 && chunk_[0].length != 0) {
    const uint8_t* data = nullptr;
    int type = 0;
    int length = 0;
    if (int rc = ReadRecord(0, &data, &type, &length); rc < 0) return rc;
    ReleaseRecord(0, false);
  }
  return 0;
}

// Writes what is pending and then lets go of the descriptor and all state. Closing a file that is
// not open succeeds.
int DdfRecordFile::Close() {
  if (fd_ < 0) return 0;
  if (!header_.empty() && Writable()) {
    // Only records still in use are written here. A change to a record already released must have
    // gone out through WriteBack or a release with writeBack set. If a write fails, the file stays
    // open with its cache intact.
    for (const auto& head : buckets_)
      for (const CacheEntry* e = head.get(); e; e = e->next.get())
        if (e->uses > 0 && WriteCached(*e) != 0) return kIoError;
    if (chunkChanged_) WriteChunk();
    // WriteChunk writes a changed header itself and clears the flag, so this covers a header that
    // changed without its chunk.
    if (headerChanged_) WriteAt(0, header_.data(), header_.size());
  }
  ::close(fd_);
  fd_ = -1;
  ResetState();
  return 0;
}

int DdfRecordFile::GetUserHeader(uint8_t** data, int* size) {
  if (header_.empty()) return Fail(kNotOpen, "the file is not open");
  *size = HeaderInt(kUserSizeAt);
  *data = *size > 0 ? header_.data() + kHeaderSize : nullptr;
  // The flag is set even if the caller only reads; for a read-only file Flush and Close pass over
  // it. The pointer leads into header_ and is good until the file is closed.
  headerChanged_ = true;
  return 0;
}

// Checks a chunk completely before any member is replaced, so after a refusal the chunk loaded
// earlier is still in place.
int DdfRecordFile::LoadChunk(int64_t offset) {
  uint8_t head[kChunkHeaderSize];
  if (offset < FirstChunkOffset() || ReadAt(offset, head, sizeof head) != 0)
    return Fail(kDamaged, "an index chunk lies outside the file");
  const int32_t slots = GetInt(head);
  const int32_t first = GetInt(head + 4);
  const int32_t last = GetInt(head + 8);
  const int32_t next = GetInt(head + 12);
  // The slots that fit between the chunk's header and the end of the file: for a chunk at 516 in a
  // file of 4532 bytes, (4532 - 516 - 16) / 20 = 200. The slot count is held to this before memory
  // is taken for it.
  const int64_t room = (fileSize_ - offset - kChunkHeaderSize) / kEntrySize;
  if (slots <= 0 || slots > room)
    return Fail(kDamaged, "an index chunk has no slots or more than the file holds");
  // The last index may be one below the first, which means no entries yet. With first 200 and 200
  // slots it may lie from 199 to 399.
  if (first < 0 || static_cast<int64_t>(first) + slots > INT32_MAX || last < first - 1 ||
      last > first + slots - 1)
    return Fail(kDamaged, "an index chunk names slots it does not have");
  std::vector<uint8_t> bytes(static_cast<size_t>(slots) * kEntrySize);
  if (int rc = ReadAt(offset + kChunkHeaderSize, bytes.data(), bytes.size()); rc != 0) return rc;
  chunk_.assign(static_cast<size_t>(slots), Entry{});
  for (int32_t i = 0; i < slots; ++i) {
    const uint8_t* p = &bytes[static_cast<size_t>(i) * kEntrySize];
    chunk_[static_cast<size_t>(i)] = {GetInt(p), GetInt(p + 4), GetInt(p + 8), GetInt(p + 12),
                                      GetInt(p + 16)};
  }
  chunkOffset_ = offset;
  chunkSlots_ = slots;
  chunkFirst_ = first;
  chunkLast_ = last;
  chunkNext_ = next;
  chunkChanged_ = false;
  return 0;
}

// A changed header goes out ahead of the chunk, so that the count and end offset in the file move
// on along with the entries. Each flag is cleared only after its write succeeded, which leaves a
// failed part to be tried again.
int DdfRecordFile::WriteChunk() {
  if (chunkOffset_ < 0) return 0;
  if (headerChanged_ && WriteAt(0, header_.data(), header_.size()) == 0) headerChanged_ = false;
  std::vector<uint8_t> bytes(kChunkHeaderSize + chunk_.size() * kEntrySize);
  PutInt(&bytes[0], chunkSlots_);
  PutInt(&bytes[4], chunkFirst_);
  PutInt(&bytes[8], chunkLast_);
  PutInt(&bytes[12], chunkNext_);
  for (size_t i = 0; i < chunk_.size(); ++i) {
    uint8_t* p = &bytes[kChunkHeaderSize + i * kEntrySize];
    PutInt(p, chunk_[i].offset);
    PutInt(p + 4, chunk_[i].room);
    PutInt(p + 8, chunk_[i].length);
    PutInt(p + 12, chunk_[i].next);
    PutInt(p + 16, chunk_[i].prev);
  }
  const int rc = WriteAt(chunkOffset_, bytes.data(), bytes.size());
  if (rc == 0) chunkChanged_ = false;
  return rc;
}

// The entry handed out points into chunk_ and is lost as soon as another chunk is loaded. Code
// that touches several entries therefore works on copies through ReadEntry and StoreEntry.
int DdfRecordFile::FindEntry(int index, Entry** entry) {
  if (header_.empty()) return Fail(kNotOpen, "the file is not open");
  if (index < 0 || index >= HeaderInt(kCountAt)) return Fail(kIoError, "no such index");
  if (chunkOffset_ < 0 || index < chunkFirst_ || index > chunkLast_) {
    // Loading replaces chunk_, so entries changed in it have to reach the file first.
    if (chunkChanged_ && Writable()) WriteChunk();
    // A chunk header is 16 bytes at least, so a chain longer than that many steps loops.
    int64_t steps = fileSize_ / kChunkHeaderSize + 1;
    // Chunks are linked forward only, so every search begins with the first one.
    int64_t offset = FirstChunkOffset();
    for (;;) {
      if (--steps < 0) return Fail(kDamaged, "the chain of index chunks loops");
      if (int rc = LoadChunk(offset); rc != 0) return rc;
      // A last index of -1 belongs to an empty first chunk; the walk stops there and the range
      // test after the loop decides.
      if (chunkLast_ != -1 && chunkLast_ < index) {
        if (chunkNext_ == 0) return Fail(kIoError, "no index chunk holds the index");
        // Read as unsigned, a negative link becomes an offset beyond 2 GB, which LoadChunk
        // measures against the file size like any other.
        offset = static_cast<uint32_t>(chunkNext_);
        continue;
      }
      break;
    }
    if (index < chunkFirst_ || index > chunkLast_)
      return Fail(kDamaged, "the index chunks are out of order");
  }
  *entry = &chunk_[static_cast<size_t>(index - chunkFirst_)];
  return 0;
}

int DdfRecordFile::ReadEntry(int index, Entry* entry) {
  Entry* found = nullptr;
  if (int rc = FindEntry(index, &found); rc != 0) return rc;
  *entry = *found;
  return 0;
}

// Changes the loaded chunk only; WriteChunk brings it to the file later.
int DdfRecordFile::StoreEntry(int index, const Entry& entry) {
  Entry* found = nullptr;
  if (int rc = FindEntry(index, &found); rc != 0) return rc;
  *found = entry;
  chunkChanged_ = true;
  return 0;
}

// The room includes the 32-byte record header and the length does not, so a room of 132 holds up
// to 100 bytes of data. Subtracting from the room, once it is known to be 32 or more, cannot
// overflow, while adding to the length could.
int DdfRecordFile::CheckRecordPlace(int index, const Entry& e) const {
  (void)index;
  if (e.length < 0 || e.room < kRecordHeaderSize || e.length > e.room - kRecordHeaderSize ||
      e.offset < FirstChunkOffset() ||
      static_cast<int64_t>(e.offset) + kRecordHeaderSize + e.length > fileSize_)
    return kDamaged;
  return 0;
}

DdfRecordFile::CacheEntry* DdfRecordFile::FindCached(int index) const {
  for (CacheEntry* e = buckets_[BucketOf(index, buckets_.size())].get(); e; e = e->next.get())
    if (e->index == index) return e;
  return nullptr;
}

// Relinks the existing nodes into a larger table instead of copying them, so data pointers given
// out by ReadRecord survive. At the largest size the table stays as it is and the chains just get
// longer.
void DdfRecordFile::GrowCache() {
  const auto* next =
      std::upper_bound(std::begin(kBucketSizes), std::end(kBucketSizes), buckets_.size());
  if (next == std::end(kBucketSizes)) return;
  std::vector<std::unique_ptr<CacheEntry>> grown(*next);
  for (auto& head : buckets_) {
    while (head) {
      std::unique_ptr<CacheEntry> e = std::move(head);
      head = std::move(e->next);
      auto& bucket = grown[BucketOf(e->index, grown.size())];
      e->next = std::move(bucket);
      bucket = std::move(e);
    }
  }
  buckets_ = std::move(grown);
}

void DdfRecordFile::InsertCached(std::unique_ptr<CacheEntry> entry) {
  // For 2729 buckets the mark is 2729 * 9 / 10 = 2456, so the insertion that finds 2457 records
  // already cached moves the table to 5471.
  if (cachedRecords_ > buckets_.size() * 9 / 10) GrowCache();
  // The budget counts data without record headers. DropCached has to subtract the same amount, or
  // the total would drift.
  cachedBytes_ += static_cast<int64_t>(entry->buffer.size()) - kRecordHeaderSize;
  ++cachedRecords_;
  auto& bucket = buckets_[BucketOf(entry->index, buckets_.size())];
  entry->next = std::move(bucket);
  bucket = std::move(entry);
}

// `link` is the pointer that owns the node, either the bucket's head or the `next` of the node
// before, so one unlinking step serves both cases. An index that is not cached is ignored, which
// lets FreeRecord call this without asking.
void DdfRecordFile::DropCached(int index) {
  std::unique_ptr<CacheEntry>* link = &buckets_[BucketOf(index, buckets_.size())];
  while (*link && (*link)->index != index) link = &(*link)->next;
  if (!*link) return;
  cachedBytes_ -= static_cast<int64_t>((*link)->buffer.size()) - kRecordHeaderSize;
  --cachedRecords_;
  std::unique_ptr<CacheEntry> gone = std::move(*link);
  *link = std::move(gone->next);
}

// Goes through released records, the longest released first. One that was taken up again has a
// count above 0 and is passed over; its next release to 0 queues it anew. Records in use stay, so
// the cache can exceed its budget.
void DdfRecordFile::TrimCache() {
  while (cachedBytes_ > kCacheBudget && !releaseRing_.empty()) {
    const int32_t index = releaseRing_.front();
    releaseRing_.pop_front();
    const CacheEntry* e = FindCached(index);
    if (e && e->uses == 0) DropCached(index);
  }
}

int DdfRecordFile::WriteCached(const CacheEntry& entry) {
  return WriteAt(entry.offset, entry.buffer.data(), entry.buffer.size());
}

int DdfRecordFile::UseCount(int index) const {
  const CacheEntry* e = FindCached(index);
  return e ? e->uses : -1;
}

// A cached record just gains a use. Otherwise the entry is looked up and checked, the bytes are
// read and the record enters the cache with one use. The data pointer holds as long as that use is
// not released.
int DdfRecordFile::ReadRecord(int index, const uint8_t** data, int* type, int* length) {
  if (header_.empty()) return Fail(kNotOpen, "the file is not open");
  if (index < 0 || index >= HeaderInt(kCountAt)) return Fail(kIoError, "no such index");
  CacheEntry* cached = FindCached(index);
  if (!cached) {
    Entry e;
    if (int rc = ReadEntry(index, &e); rc != 0) return rc;
    if (e.length == 0) return Fail(kNoRecord, "the record is free");
    if (CheckRecordPlace(index, e) != 0)
      return Fail(kDamaged, "record " + std::to_string(index) + " lies outside the file");
    TrimCache();
    auto entry = std::make_unique<CacheEntry>();
    entry->index = index;
    entry->offset = e.offset;
    entry->buffer.resize(static_cast<size_t>(kRecordHeaderSize) + static_cast<size_t>(e.length));
    if (int rc = ReadAt(e.offset, entry->buffer.data(), entry->buffer.size()); rc != 0) return rc;
    // The time goes into bytes 4 to 11 of the cached header, and reaches the file only if the
    // record is written back.
    if (Writable()) {
      const uint64_t now = CurrentFileTime();
      PutInt(&entry->buffer[4], static_cast<int32_t>(now & 0xFFFFFFFFu));
      PutInt(&entry->buffer[8], static_cast<int32_t>(now >> 32));
    }
    // The plain pointer stays good after the move below, since only ownership changes hands and
    // the node keeps its address.
    cached = entry.get();
    InsertCached(std::move(entry));
  } else if (cached->uses == UINT16_MAX) {
    // The count is 16 bits wide; one more use would wrap it to 0 and let TrimCache drop a record
    // that is being read.
    return Fail(kIoError, "the record is in use too often");
  } else {
    ++cached->uses;
    *data = cached->buffer.data() + kRecordHeaderSize;
    *type = GetInt(cached->buffer.data());
    *length = static_cast<int>(cached->buffer.size()) - kRecordHeaderSize;
    return 0;
  }
  cached->uses = 1;
  *data = cached->buffer.data() + kRecordHeaderSize;
  *type = GetInt(cached->buffer.data());
  *length = static_cast<int>(cached->buffer.size()) - kRecordHeaderSize;
  return 0;
}

// A count that falls to 0 does not drop the record; it joins the queue and can be read again from
// memory until TrimCache needs the space.
int DdfRecordFile::ReleaseRecord(int index, bool writeBack) {
  if (CacheEntry* e = FindCached(index)) {
    if (e->uses > 0 && --e->uses == 0) releaseRing_.push_back(index);
    // This has to come before TrimCache, which may delete the very node `e` points to.
    if (writeBack && Writable()) WriteCached(*e);
  }
  TrimCache();
  return 0;
}

int DdfRecordFile::WriteBack(int index) {
  if (const CacheEntry* e = FindCached(index); e && Writable()) WriteCached(*e);
  return 0;
}

// Writes the same things as Close, but the file stays open and the use counts stay as they are.
int DdfRecordFile::Flush() {
  if (header_.empty() || !Writable()) return 0;
  for (const auto& head : buckets_)
    for (const CacheEntry* e = head.get(); e; e = e->next.get())
      if (e->uses > 0) WriteCached(*e);
  if (headerChanged_ && WriteAt(0, header_.data(), header_.size()) == 0) headerChanged_ = false;
  if (chunkChanged_) WriteChunk();
  return 0;
}

// Takes the first free entry with enough room, walking from the head. A result of 0 with the index
// still -1 means that none fits, and AddRecord then appends.
int DdfRecordFile::TakeFreeEntry(int length, int* index) {
  *index = -1;
  // Each index is on the list once at most; more steps than indices mean a loop.
  int32_t steps = HeaderInt(kCountAt);
  for (int32_t at = HeaderInt(kFreeHeadAt); at != -1;) {
    if (--steps < 0) return Fail(kDamaged, "the free list loops");
    Entry e;
    if (int rc = ReadEntry(at, &e); rc != 0) return rc;
    if (e.length != 0) return Fail(kDamaged, "the free list holds a record in use");
    if (static_cast<int64_t>(e.room) - kRecordHeaderSize >= length) {
      if (e.offset < FirstChunkOffset() || static_cast<int64_t>(e.offset) + e.room > fileSize_)
        return Fail(kDamaged, "a free record lies outside the file");
      // The neighbours may sit in other chunks, and loading one replaces chunk_; each is read as a
      // copy, changed and stored in turn.
      if (e.prev != -1) {
        Entry p;
        if (int rc = ReadEntry(e.prev, &p); rc != 0) return rc;
        p.next = e.next;
        if (int rc = StoreEntry(e.prev, p); rc != 0) return rc;
      } else {
        SetHeaderInt(kFreeHeadAt, e.next);
      }
      if (e.next != -1) {
        Entry n;
        if (int rc = ReadEntry(e.next, &n); rc != 0) return rc;
        n.prev = e.prev;
        if (int rc = StoreEntry(e.next, n); rc != 0) return rc;
      } else {
        SetHeaderInt(kFreeTailAt, e.prev);
      }
      // The room is left alone: an entry with a room of 132 that is reused for 40 bytes can take
      // 100 again once it is freed.
      e.length = length;
      e.next = e.prev = -1;
      if (int rc = StoreEntry(at, e); rc != 0) return rc;
      headerChanged_ = true;
      *index = at;
      return 0;
    }
    at = e.next;
  }
  return 0;
}

int DdfRecordFile::AppendEntry(int length, int* index) {
  const int32_t count = HeaderInt(kCountAt);
  if (count == INT32_MAX) return Fail(kIoError, "the file holds as many records as it can");
  // The new entry follows the last one, so the chunk holding that has to be loaded; for an empty
  // file it is the first chunk.
  if (count > 0) {
    Entry* last = nullptr;
    if (int rc = FindEntry(count - 1, &last); rc != 0) return rc;
  } else if (chunkOffset_ != FirstChunkOffset()) {
    if (chunkChanged_) WriteChunk();
    if (int rc = LoadChunk(FirstChunkOffset()); rc != 0) return rc;
  }
  const int64_t end = static_cast<uint32_t>(HeaderInt(kEndAt));
  // The chunk is full when its last slot lies below the new index: with first 0, 200 slots and a
  // count of 200, slot 199 is below 200 and a new chunk is chained on.
  if (static_cast<int64_t>(chunkFirst_) + chunkSlots_ - 1 < count) {
    const int64_t chunkBytes =
        kChunkHeaderSize + static_cast<int64_t>(kEntrySize) * entriesPerChunk_;
    // Offsets are stored as signed 32-bit values, so the sum is tested in 64 bits, before the
    // chunk or the header is changed.
    if (end + chunkBytes + kRecordHeaderSize + length > INT32_MAX)
      return Fail(kIoError, "the file would grow past its largest size");
    // The old chunk must be written with its new link before the members are reused for the chunk
    // that follows it.
    chunkNext_ = static_cast<int32_t>(end);
    chunkChanged_ = true;
    if (int rc = WriteChunk(); rc != 0) return rc;
    chunkOffset_ = end;
    chunkSlots_ = entriesPerChunk_;
    chunkFirst_ = count;
    // One below the first index, so the chunk is written as an empty one and gains its entry
    // further down.
    chunkLast_ = count - 1;
    chunkNext_ = 0;
    chunk_.assign(static_cast<size_t>(entriesPerChunk_), Entry{});
    SetHeaderInt(kEndAt, static_cast<int32_t>(end + chunkBytes));
    if (int rc = WriteChunk(); rc != 0) return rc;
  }
  const int64_t at = static_cast<uint32_t>(HeaderInt(kEndAt));
  if (at + kRecordHeaderSize + length > INT32_MAX)
    return Fail(kIoError, "the file would grow past its largest size");
  chunkLast_ = count;
  // A record of 100 bytes placed at 4532 gets a room of 132, and the end offset moves on to 4664.
  chunk_[static_cast<size_t>(count - chunkFirst_)] = {static_cast<int32_t>(at),
                                                      length + kRecordHeaderSize, length, -1, -1};
  chunkChanged_ = true;
  SetHeaderInt(kCountAt, count + 1);
  SetHeaderInt(kEndAt, static_cast<int32_t>(at + kRecordHeaderSize + length));
  *index = count;
  return 0;
}

// Finds an entry first and then writes the record straight to its offset, without caching it.
// FreeRecord has dropped the cached copy of a reused index, so the next read fetches the new
// bytes.
int DdfRecordFile::AddRecord(const void* data, int type, int length) {
  if (header_.empty()) return Fail(kNotOpen, "the file is not open");
  if (!Writable()) return Fail(kReadOnly, "the file is open read-only");
  // A data length of 0 marks a free entry, so an empty record could not be told from one.
  if (length <= 0 || length > INT32_MAX - kRecordHeaderSize)
    return Fail(kIoError, "a record needs some data");
  int index = -1;
  if (int rc = TakeFreeEntry(length, &index); rc != 0) return rc;
  if (index < 0)
    if (int rc = AppendEntry(length, &index); rc != 0) return rc;
  Entry e;
  if (int rc = ReadEntry(index, &e); rc != 0) return rc;
  std::vector<uint8_t> record(static_cast<size_t>(kRecordHeaderSize) + static_cast<size_t>(length),
                              0);
  PutInt(&record[0], type);
  const uint64_t now = CurrentFileTime();
  PutInt(&record[4], static_cast<int32_t>(now & 0xFFFFFFFFu));
  PutInt(&record[8], static_cast<int32_t>(now >> 32));
  std::memcpy(&record[kRecordHeaderSize], data, static_cast<size_t>(length));
  if (WriteAt(e.offset, record.data(), record.size()) != 0) return kIoError;
  return index;
}

int DdfRecordFile::FreeRecord(int index) {
  if (header_.empty()) return Fail(kNotOpen, "the file is not open");
  if (!Writable()) return Fail(kReadOnly, "the file is open read-only");
  Entry e;
  // An index outside the file comes back from FindEntry as kIoError; here it is reported as
  // kNoRecord, like a record that is already free.
  if (int rc = ReadEntry(index, &e); rc != 0) return rc == kIoError ? kNoRecord : rc;
  if (e.length == 0) return Fail(kNoRecord, "the record is already free");
  e.length = 0;
  const int32_t count = HeaderInt(kCountAt);
  // The last index is given up by lowering the count and does not go on the free list. Any other
  // index becomes the head of that list, so that its number can be used again.
  if (index == count - 1) {
    if (int rc = StoreEntry(index, e); rc != 0) return rc;
    SetHeaderInt(kCountAt, count - 1);
    // StoreEntry has just loaded the chunk of this index, so chunkLast_ belongs to it. One below
    // the first index is the lowest value LoadChunk accepts.
    chunkLast_ = std::max(chunkFirst_ - 1, chunkLast_ - 1);
  } else {
    const int32_t head = HeaderInt(kFreeHeadAt);
    e.next = head;
    e.prev = -1;
    if (int rc = StoreEntry(index, e); rc != 0) return rc;
    if (head != -1) {
      Entry h;
      if (int rc = ReadEntry(head, &h); rc != 0) return rc;
      h.prev = index;
      if (int rc = StoreEntry(head, h); rc != 0) return rc;
    }
    SetHeaderInt(kFreeHeadAt, index);
    // Entries are added at the head, so the tail changes only when the list was empty.
    if (HeaderInt(kFreeTailAt) == -1) SetHeaderInt(kFreeTailAt, index);
  }
  // The cached copy goes whatever its use count, so data pointers from ReadRecord for this index
  // end here.
  DropCached(index);
  return 0;
}

}  // namespace maintenance::convert
