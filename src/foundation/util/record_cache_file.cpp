/*
 * Serves numbered records straight out of a locked, memory-mapped file. Open and Create both begin
 * with Close, then take the lock and set up the mapping that ReadU32, WriteU32 and GetRecord work
 * on; when a step fails they call Close again, so the object ends up closed. GetRecord follows the
 * directory chain to a record's entry and hands out a pointer into the mapping, without copying.
 */
#include "foundation/util/record_cache_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <set>

#include "platform/datetime.h"

namespace foundation {

RecordCacheFile::RecordCacheFile() {
  std::memcpy(magic_, kDefaultMagic, sizeof magic_);
}

RecordCacheFile::~RecordCacheFile() {
  Close();
}

// Assembles the value byte by byte, so neither host byte order nor alignment matters. It checks no
// bounds: callers must first know that offset + 4 lies within size_.
std::uint32_t RecordCacheFile::ReadU32(std::size_t offset) const {
  const BYTE* p = view_ + offset;
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

void RecordCacheFile::WriteU32(std::size_t offset, std::uint32_t value) {
  BYTE* p = view_ + offset;
  for (int i = 0; i < 4; ++i) p[i] = BYTE(value >> (8 * i));
}

// Open with kCheckMagic compares against this value and Create writes it, so a custom magic has to
// be set before either call.
void RecordCacheFile::SetMagic(const BYTE magic[8]) {
  std::memcpy(magic_, magic, sizeof magic_);
  if (view_ && !(flags_ & kReadOnly) && !(flags_ & kCheckMagic) && size_ >= 8)
    std::memcpy(view_, magic_, 8);
}

int RecordCacheFile::MapWhole(bool writable) {
  struct stat st {};
  // An empty file is refused here, since mmap cannot map zero bytes.
  if (fstat(fd_, &st) != 0 || st.st_size <= 0) return -1;
  size_ = std::size_t(st.st_size);
  void* view =
      mmap(nullptr, size_, writable ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, fd_, 0);
  if (view == MAP_FAILED) return -1;
  view_ = static_cast<BYTE*>(view);
  return 0;
}

int RecordCacheFile::Open(const std::string& path, int flags) {
  Close();
  const bool readOnly = flags & kReadOnly;
  fd_ = open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_CLOEXEC);
  // Exclusive: no other opener of the file, in this process or another.
  if (fd_ < 0 || flock(fd_, LOCK_EX | LOCK_NB) != 0 || MapWhole(!readOnly) != 0 ||
      ((flags & kCheckMagic) && (size_ < 8 || std::memcmp(view_, magic_, 8) != 0))) {
    Close();
    return kOpenFailed;
  }
  path_ = path;
  flags_ = flags;
  return kOk;
}

int RecordCacheFile::Create(const std::string& path, int userAreaSize, bool mustBeNew) {
  Close();
  if (userAreaSize < 0) return kCreateFailed;
  // O_TRUNC is left out because the lock is not held yet: truncating here would wipe a file that
  // another opener is using.
  fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | (mustBeNew ? O_EXCL : 0), 0644);
  if (fd_ < 0 || flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    Close();
    return kCreateFailed;
  }
  // With a user area of 100 bytes this is 260 + 100 + 4016 = 4376, and the first block starts at
  // 360.
  const std::size_t wanted = std::size_t(kHeaderSize) + std::size_t(userAreaSize) + kBlockSize;
  struct stat st {};
  // The file only ever grows; a longer existing one keeps its length, but just the first `wanted`
  // bytes are mapped.
  if (fstat(fd_, &st) != 0 ||
      (std::size_t(st.st_size) < wanted && ftruncate(fd_, off_t(wanted)) != 0)) {
    Close();
    return kCreateFailed;
  }
  void* view = mmap(nullptr, wanted, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, 0);
  if (view == MAP_FAILED) {
    Close();
    return kCreateFailed;
  }
  view_ = static_cast<BYTE*>(view);
  size_ = wanted;
  path_ = path;
  flags_ = 0;

  std::memset(view_, 0, kHeaderSize);
  std::memcpy(view_, magic_, 8);
  const std::uint32_t firstBlock = std::uint32_t(kHeaderSize + userAreaSize);
  WriteU32(8, 0);
  WriteU32(12, firstBlock);
  WriteU32(16, 0xFFFFFFFFu);
  WriteU32(20, 0xFFFFFFFFu);
  WriteU32(24, std::uint32_t(wanted));
  WriteU32(28, std::uint32_t(userAreaSize));
  WriteU32(32, kHeaderSize);
  std::memset(view_ + firstBlock, 0, kBlockSize);
  WriteU32(firstBlock, kEntriesPerBlock);
  WriteU32(firstBlock + 4, 0);
  WriteU32(firstBlock + 8, 0xFFFFFFFFu);
  WriteU32(firstBlock + 12, 0);
  return kOk;
}

int RecordCacheFile::GetRecord(int number, const BYTE** data, int* kind, int* length) {
  if (!view_) return kNotOpen;
  if (size_ < std::size_t(kHeaderSize)) return kNoRecord;
  if (number < 0 || std::uint32_t(number) >= ReadU32(8)) return kNoRecord;

  std::uint32_t block = ReadU32(12);
  std::set<std::uint32_t> visited;  // a chain that comes back to a block is damaged
  for (;;) {
    if (block == 0 || block < std::uint32_t(kHeaderSize) ||
        std::size_t(block) + kBlockSize > size_ || !visited.insert(block).second) {
      return kNoRecord;
    }
    const auto last = std::int32_t(ReadU32(block + 8));
    // An empty block has last = -1, so no number matches it and the walk moves on to the next
    // block.
    if (number <= last) break;
    block = ReadU32(block + 12);
  }
  const auto first = std::int32_t(ReadU32(block + 4));
  const auto entries = std::int32_t(ReadU32(block));
  // If a block's first record is 200, record 250 has index 50 and its entry lies 16 + 50 * 20 =
  // 1016 bytes into the block.
  const std::int64_t index = std::int64_t(number) - first;
  if (index < 0 || index >= kEntriesPerBlock || index >= entries) return kNoRecord;

  const std::size_t entry = std::size_t(block) + 16 + std::size_t(index) * kEntrySize;
  const std::uint32_t offset = ReadU32(entry);
  const std::uint32_t dataLength = ReadU32(entry + 8);
  // The length must fit the int handed back, and the 64-bit sum cannot wrap around past the size
  // check.
  if (offset < std::uint32_t(kHeaderSize) || dataLength > 0x7FFFFFFFu ||
      std::uint64_t(offset) + kRecordHeaderSize + dataLength > size_) {
    return kNoRecord;
  }
  // A read-only mapping lacks PROT_WRITE, so stamping the time there would crash the process.
  if (!(flags_ & kReadOnly)) {
    FILETIME now;
    platform::GetSystemTimeAsFileTime(&now);
    WriteU32(offset + 4, now.dwLowDateTime);
    WriteU32(offset + 8, now.dwHighDateTime);
  }
  if (data) *data = view_ + offset + kRecordHeaderSize;
  if (kind) *kind = std::int32_t(ReadU32(offset));
  if (length) *length = std::int32_t(dataLength);
  return kOk;
}

// Works from any partly opened state and can be repeated; magic_ survives for the next Open or
// Create.
int RecordCacheFile::Close() {
  if (view_) munmap(view_, size_);
  view_ = nullptr;
  size_ = 0;
  if (fd_ >= 0) close(fd_);  // also drops the exclusive lock
  fd_ = -1;
  flags_ = 0;
  return kOk;
}

}  // namespace foundation
