#pragma once
// A memory-mapped file of numbered records found through a chain of directory blocks.
// Reading a record stamps its last-access time unless the file is open read-only. Every
// offset, length and link taken from the file is checked against the mapping, so a damaged
// or crafted file gives an error, never a pointer outside it; a looping chain ends the walk.
//
// Layout (32-bit little-endian): a 260-byte header {magic[8], record count, first block
// offset, -1, -1, size at creation, user area size, user area offset (260), zeros}; the user
// area; directory blocks of 16 + 200 x 20 bytes {entries (200), first record, last record
// (-1 while empty), next block offset (0: none), entries {record offset, 0, data length, 0,
// 0}}; records {kind, FILETIME last access, reserved up to 32 bytes, data}.
#include <cstdint>
#include <string>

#include "platform/wintypes.h"

namespace foundation {

class RecordCacheFile {
 public:
  enum Flags { kReadOnly = 1, kCheckMagic = 2 };
  enum Result { kOk = 0, kOpenFailed = -1, kNotOpen = -2, kCreateFailed = -3, kNoRecord = -5 };
  static constexpr int kHeaderSize = 260;
  static constexpr int kEntriesPerBlock = 200;
  static constexpr int kEntrySize = 20;
  static constexpr int kBlockSize = 16 + kEntriesPerBlock * kEntrySize;
  static constexpr int kRecordHeaderSize = 32;
  static constexpr BYTE kDefaultMagic[8] = {0x5E, 0x71, 0x9B, 0x2C, 0x44, 0xE8, 0x0F, 0xB1};

  RecordCacheFile();
  RecordCacheFile(const RecordCacheFile&) = delete;
  RecordCacheFile& operator=(const RecordCacheFile&) = delete;
  ~RecordCacheFile();

  // Stores the magic; a file open for writing without the magic check gets it too.
  void SetMagic(const BYTE magic[8]);
  // Opens an existing file exclusively and maps all of it; kCheckMagic requires the magic.
  int Open(const std::string& path, int flags);
  // Creates (or takes over) the file with an empty directory and `userAreaSize` user bytes;
  // with `mustBeNew` an existing file is left alone and the answer is kCreateFailed.
  int Create(const std::string& path, int userAreaSize, bool mustBeNew = false);
  // The record's data (valid until Close), kind and data length.
  int GetRecord(int number, const BYTE** data, int* kind, int* length);
  int Close();

  bool IsOpen() const { return view_ != nullptr; }

 private:
  int MapWhole(bool writable);
  std::uint32_t ReadU32(std::size_t offset) const;
  void WriteU32(std::size_t offset, std::uint32_t value);

  std::string path_;
  BYTE magic_[8];
  int fd_ = -1;
  BYTE* view_ = nullptr;
  std::size_t size_ = 0;
  int flags_ = 0;
};

}  // namespace foundation
