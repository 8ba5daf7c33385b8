#pragma once
// The paged record file of the older catalogs' store: numbered variable-length records, an
// index kept in chunks chained through the file, a 260-byte header with an 8-byte signature
// and a small user header for the owner. Records read are held in a cache with a byte budget.
//
// The file comes from elsewhere and may be damaged or hostile: every offset, size, count and
// chain is checked against the bytes of the file before it is used, so a bad file gives a
// clear code and text (ErrorText), never a read past the end, a loop or a huge allocation.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace maintenance::convert {

class DdfRecordFile {
 public:
  // Results: 0 or an index for success, else one of these.
  static constexpr int kIoError = -1;  // a read or write failed, or the index lies outside
  static constexpr int kNotOpen = -2;
  static constexpr int kCannotOpen = -3;
  static constexpr int kBadSignature = -4;
  static constexpr int kNoRecord = -5;
  static constexpr int kReadOnly = -6;
  static constexpr int kDamaged = -7;  // a size, offset or chain of the file is not possible

  // Open modes.
  static constexpr int kModeReadOnly = 1;
  static constexpr int kModeCheckSignature = 2;

  static constexpr int kHeaderSize = 260;
  static constexpr int kChunkHeaderSize = 16;
  static constexpr int kEntrySize = 20;
  static constexpr int kRecordHeaderSize = 32;
  static constexpr int64_t kCacheBudget = 1048576;

  DdfRecordFile();
  ~DdfRecordFile();
  DdfRecordFile(const DdfRecordFile&) = delete;
  DdfRecordFile& operator=(const DdfRecordFile&) = delete;

  // The signature expected at the next open (and written by Create).
  void SetSignature(const uint8_t signature[8]);
  // Slots of the index chunks made from now on.
  void SetEntriesPerChunk(int n);

  // Makes a new, empty file with a zeroed user header of `userHeaderSize` bytes and opens it
  // read-write with the signature checked. Fails when the file exists.
  int Create(const std::string& path, int userHeaderSize);
  int Open(const std::string& path, int mode);
  int Close();
  bool IsOpen() const { return fd_ >= 0; }

  // The loaded user header (null when its size is 0); marked changed, since the caller may
  // write into it.
  int GetUserHeader(uint8_t** data, int* size);

  // The record's data, type and length; the record stays cached until released as often.
  int ReadRecord(int index, const uint8_t** data, int* type, int* length);
  int ReleaseRecord(int index, bool writeBack);
  int WriteBack(int index);
  int AddRecord(const void* data, int type, int length);
  int FreeRecord(int index);
  int Flush();

  // What went wrong last, in words.
  const std::string& ErrorText() const { return error_; }

  int EntryCount() const;
  int FreeListHead() const;
  size_t CacheBuckets() const { return buckets_.size(); }
  int64_t CachedBytes() const { return cachedBytes_; }
  // The use count of a cached record, -1 when it is not cached.
  int UseCount(int index) const;

 private:
  struct Entry {
    int32_t offset = 0;
    int32_t room = 0;
    int32_t length = 0;
    int32_t next = -1;
    int32_t prev = -1;
  };
  struct CacheEntry {
    int32_t index = 0;
    std::vector<uint8_t> buffer;  // record header and data
    int32_t offset = 0;
    uint16_t uses = 0;
    std::unique_ptr<CacheEntry> next;
  };

  int Fail(int code, std::string text);
  int OpenLoaded();
  int32_t HeaderInt(int offset) const;
  void SetHeaderInt(int offset, int32_t value);
  int64_t FirstChunkOffset() const;
  bool Writable() const { return (mode_ & kModeReadOnly) == 0; }

  int ReadAt(int64_t offset, void* data, size_t size);
  int WriteAt(int64_t offset, const void* data, size_t size);
  int LoadChunk(int64_t offset);
  int WriteChunk();
  int FindEntry(int index, Entry** entry);
  int ReadEntry(int index, Entry* entry);
  int StoreEntry(int index, const Entry& entry);
  int CheckRecordPlace(int index, const Entry& entry) const;
  int TakeFreeEntry(int length, int* index);
  int AppendEntry(int length, int* index);

  CacheEntry* FindCached(int index) const;
  void InsertCached(std::unique_ptr<CacheEntry> entry);
  void DropCached(int index);
  void GrowCache();
  void TrimCache();
  int WriteCached(const CacheEntry& entry);
  void ResetState();

  std::string path_;
  int fd_ = -1;
  int mode_ = 0;
  int64_t fileSize_ = 0;
  uint8_t signature_[8];
  int entriesPerChunk_ = 200;
  std::vector<uint8_t> header_;  // file header and user header
  bool headerChanged_ = false;

  int64_t chunkOffset_ = -1;
  int32_t chunkSlots_ = 0;
  int32_t chunkFirst_ = 0;
  int32_t chunkLast_ = -1;
  int32_t chunkNext_ = 0;
  std::vector<Entry> chunk_;
  bool chunkChanged_ = false;

  std::vector<std::unique_ptr<CacheEntry>> buckets_;
  size_t cachedRecords_ = 0;
  int64_t cachedBytes_ = 0;
  std::deque<int32_t> releaseRing_;
  std::string error_;
};

// The FILETIME (100 ns since 1601, UTC) of now.
uint64_t CurrentFileTime();

}  // namespace maintenance::convert
