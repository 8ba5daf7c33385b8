#pragma once
// Thin POSIX file handle with whole-buffer reads and writes at offsets, and the byte-range
// locks (open-file-description locks) through which processes share tables.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace xbase {

class PosixFile {
 public:
  PosixFile() = default;
  ~PosixFile() { Close(); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;
  PosixFile(PosixFile&& o) noexcept : fd_(o.fd_) { o.fd_ = -1; }
  PosixFile& operator=(PosixFile&& o) noexcept;

  // Returns 0 or the errno of the failure.
  int Open(const std::string& path, int flags, int mode = 0644);
  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  int Close();

  // Whole-buffer I/O: false unless every byte moved (a short read at the end of the file
  // counts as a failure for ReadAt; ReadSome returns what it got, or -1).
  bool ReadAt(void* buf, std::size_t n, std::int64_t offset) const;
  std::int64_t ReadSome(void* buf, std::size_t n, std::int64_t offset) const;
  bool WriteAt(const void* buf, std::size_t n, std::int64_t offset) const;
  std::int64_t Length() const;  // -1 on failure
  bool SetLength(std::int64_t length) const;
  bool Sync() const;

 private:
  int fd_ = -1;
};

// A read-only shared mapping of a file's first bytes, through which a header that other
// processes rewrite is read without a system call. It stays valid while the file it was
// made from is open; its owner resets it whenever that file is closed or replaced.
class MappedHead {
 public:
  MappedHead() = default;
  ~MappedHead() { Reset(); }
  MappedHead(const MappedHead&) = delete;
  MappedHead& operator=(const MappedHead&) = delete;

  // False when the file is shorter than `length` or cannot be mapped (callers then read).
  bool Map(const PosixFile& file, std::size_t length);
  void Reset();
  const unsigned char* data() const { return data_; }

 private:
  unsigned char* data_ = nullptr;
  std::size_t length_ = 0;
};

// Makes the creation or removal of `path` durable (fsync of the folder holding it).
bool SyncParentDirectory(const std::string& path);

// Outcome of one attempt at a byte-range lock.
enum class LockResult { kLocked, kBusy, kError };

LockResult TryLockRange(int fd, std::int64_t start, std::int64_t length, bool exclusive);
bool UnlockRange(int fd, std::int64_t start, std::int64_t length);

}  // namespace xbase
