#pragma once
// Thin POSIX file handle with whole-buffer reads and writes at offsets, and the byte-range
// locks (open-file-description locks) through which processes share tables.
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace xbase {

// A write refused for want of room: the disk is full, the user's quota is used up, or the
// file would pass the size the process may write.
bool IsNoRoom(int err);

class PosixFile {
 public:
  PosixFile() = default;
  ~PosixFile() { Close(); }
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;
  PosixFile(PosixFile&& o) noexcept : fd_(o.fd_), shared_(o.shared_) {
    o.fd_ = -1;
    o.shared_ = false;
  }
  PosixFile& operator=(PosixFile&& o) noexcept;

  // Returns 0 or the errno of the failure.
  int Open(const std::string& path, int flags, int mode = 0644);
  // Open, then Share: for a file read and written only at offsets and never locked.
  int OpenShared(const std::string& path, int flags);
  // Makes the open descriptor one that every handle of the process with the same file open
  // the same way (read-only or writable) uses: a catalog connection opens every table's
  // index and memo file, and the pool keeps several connections, so each its own would
  // hold hundreds of files. Sharing changes nothing these files rely on: they are read and
  // written at offsets, their length is read from the end, and no lock is ever taken on
  // them (the table's locks live in its ".dbf", whose descriptor stays the handle's own,
  // since locks are kept per open file). The descriptor closes with its last user.
  void Share();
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
  // Grows the file to at least `length` bytes with every block taken from the disk now, so
  // that later writes below that length find their room. False (errno set) when there is
  // none; the file's length is then what it was.
  bool Reserve(std::int64_t length) const;
  bool Sync() const;

 private:
  // Share for a descriptor opened with the access mode `access` (O_RDONLY or O_RDWR).
  void ShareAs(int access);

  int fd_ = -1;
  bool shared_ = false;  // fd_ belongs to the process's shared files
};

// A shared mapping of a file's first bytes, through which a header that other processes
// rewrite is read without a system call. It stays valid while the file it was made from is
// open; its owner resets it whenever that file is closed or replaced. Mapped writable, it
// also stores the words others read from it (StoreWord).
class MappedHead {
 public:
  MappedHead() = default;
  ~MappedHead() { Reset(); }
  MappedHead(const MappedHead&) = delete;
  MappedHead& operator=(const MappedHead&) = delete;

  // False when the file is shorter than `length` or cannot be mapped (callers then read,
  // and write through the file). `writable` needs a file open for writing. With `minimum`
  // (not 0) the file need hold only that many bytes, and the mapping reaches past its end,
  // room for it to grow: the owner touches only bytes it knows the file holds, since a touch
  // past the end faults.
  bool Map(const PosixFile& file, std::size_t length, bool writable = false,
           std::size_t minimum = 0);
  void Reset();
  const unsigned char* data() const { return data_; }
  std::size_t length() const { return length_; }
  // The mapping to store words through, or null when it is not mapped writable.
  unsigned char* writable() const { return writable_ ? data_ : nullptr; }

 private:
  unsigned char* data_ = nullptr;
  std::size_t length_ = 0;
  bool writable_ = false;
};

// A header word other handles read from their mappings without a lock (a record count, a
// change counter). A write() may copy its bytes one at a time, and a reader between two of
// them sees part of the old value and part of the new: a count 256 short, a counter that
// matches one long gone. One aligned load and one aligned store of the whole word in the
// shared mapping never do. `p` is aligned to the word; the file holds it little-endian.
std::uint32_t LoadWord32(const unsigned char* p);
std::uint64_t LoadWord64(const unsigned char* p);
void StoreWord32(unsigned char* p, std::uint32_t v);
void StoreWord64(unsigned char* p, std::uint64_t v);

// Gives the file at `from` the name `to` unless that name is taken (then EEXIST, nothing
// moved): 0 or the errno of the failure.
int PlaceFile(const std::string& from, const std::string& to);

// Makes the creation or removal of `path` durable (fsync of the folder holding it).
bool SyncParentDirectory(const std::string& path);

// Outcome of one attempt at a byte-range lock.
enum class LockResult { kLocked, kBusy, kError };

LockResult TryLockRange(int fd, std::int64_t start, std::int64_t length, bool exclusive);
bool UnlockRange(int fd, std::int64_t start, std::int64_t length);

}  // namespace xbase
