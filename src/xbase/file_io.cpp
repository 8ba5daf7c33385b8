/*
 * Wraps POSIX descriptors, mapped file heads, atomic word access and byte-range locks. Handles
 * that reach the same file in the same access mode through OpenShared or Share use one descriptor;
 * a process-wide table counts them under a mutex, and the last Close really closes it. Reads and
 * writes pass their own offset, so sharing handles need not agree on a file position. Failures
 * come back as an errno value, a false or a negative length, depending on the call.
 */
#include "xbase/file_io.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "platform/positional_io.h"

namespace xbase {
namespace {

// The descriptors handles share, by file (device, inode) and access mode. While one is
// open its inode cannot be reused, so the key names one file for as long as it is here.
struct SharedFiles {
  using Key = std::tuple<dev_t, ino_t, int>;
  // The descriptor stays open while users, the number of handles holding it, is above zero.
  struct Entry {
    int fd;
    int users;
  };
  // Guards both maps and the counts in them, which have to change together.
  std::mutex lock;
  std::map<Key, Entry> byFile;
  // Lets Close get from a bare descriptor back to its entry in byFile.
  std::unordered_map<int, Key> byDescriptor;
};

SharedFiles& Shared() {
  // Never destroyed: handles of static objects may close after the end of main.
  static auto* shared = new SharedFiles;
  return *shared;
}

}  // namespace

// The handle's own descriptor is let go first. A share passes over with its place in the count, so
// users stays the same, and the source is left closed so that its later Close does nothing.
PosixFile& PosixFile::operator=(PosixFile&& o) noexcept {
  if (this != &o) {
    Close();
    fd_ = o.fd_;
    shared_ = o.shared_;
    o.fd_ = -1;
    o.shared_ = false;
  }
  return *this;
}

// The descriptor starts out as the handle's own, and O_CLOEXEC keeps it from programs started with
// exec. Returns 0 or errno.
int PosixFile::Open(const std::string& path, int flags, int mode) {
  Close();
  fd_ = ::open(path.c_str(), flags | O_CLOEXEC, mode);
  return fd_ < 0 ? errno : 0;
}

int PosixFile::OpenShared(const std::string& path, int flags) {
  Close();
  // A file another handle has open the same way is taken without opening it again.
  const int access = flags & O_ACCMODE;
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) {
    SharedFiles& shared = Shared();
    std::lock_guard guard(shared.lock);
    // Only the access mode is compared, so on a hit the other flags have no effect: the handle
    // gets the descriptor as it was first opened.
    auto it = shared.byFile.find(SharedFiles::Key{st.st_dev, st.st_ino, access});
    if (it != shared.byFile.end()) {
      ++it->second.users;
      fd_ = it->second.fd;
      shared_ = true;
      return 0;
    }
  }
  if (const int err = Open(path, flags)) return err;
  // ShareAs looks at the opened descriptor again instead of reusing st, since the path may have
  // come to name another file after the stat.
  ShareAs(access);
  return 0;
}

void PosixFile::Share() {
  if (fd_ < 0 || shared_) return;
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags >= 0) ShareAs(flags & O_ACCMODE);
}

// Needs an open descriptor that is not yet shared. If the file is already listed, the handle's own
// descriptor is closed and replaced, so fd_ can change and locks taken on the old one are lost;
// share before locking.
void PosixFile::ShareAs(int access) {
  struct stat st {};
  // A descriptor that cannot be told apart from others stays the handle's own.
  if (::fstat(fd_, &st) != 0) return;
  const SharedFiles::Key key{st.st_dev, st.st_ino, access};
  SharedFiles& shared = Shared();
  std::lock_guard guard(shared.lock);
  // A new entry starts at 0 users so that the increment below serves both cases.
  auto [it, fresh] = shared.byFile.try_emplace(key, SharedFiles::Entry{fd_, 0});
  ++it->second.users;
  if (fresh) {
    shared.byDescriptor.emplace(fd_, key);
  } else {
    ::close(fd_);
    fd_ = it->second.fd;
  }
  shared_ = true;
}

int PosixFile::Close() {
  if (fd_ < 0) return 0;
  const int fd = std::exchange(fd_, -1);
  if (std::exchange(shared_, false)) {
    SharedFiles& shared = Shared();
    std::lock_guard guard(shared.lock);
    auto key = shared.byDescriptor.find(fd);
    auto entry =
        key == shared.byDescriptor.end() ? shared.byFile.end() : shared.byFile.find(key->second);
    // With two handles the first Close lowers users from 2 to 1 and returns here; the second
    // reaches 0 and goes on to close.
    if (entry != shared.byFile.end() && --entry->second.users > 0) return 0;
    if (entry != shared.byFile.end()) shared.byFile.erase(entry);
    // Both entries go before ::close, because afterwards the system may give the same number to
    // another file, which would then meet a stale key.
    if (key != shared.byDescriptor.end()) shared.byDescriptor.erase(key);
  }
  return ::close(fd) == 0 ? 0 : errno;
}

// Succeeds only if all n bytes arrive; a read that runs into the end of the file fails.
bool PosixFile::ReadAt(void* buf, std::size_t n, std::int64_t offset) const {
  return ReadSome(buf, n, offset) == std::int64_t(n);
}

std::int64_t PosixFile::ReadSome(void* buf, std::size_t n, std::int64_t offset) const {
  return platform::ReadAt(fd_, buf, n, std::uint64_t(offset));
}

bool IsNoRoom(int err) {
  return err == ENOSPC || err == EDQUOT || err == EFBIG;
}

bool PosixFile::WriteAt(const void* buf, std::size_t n, std::int64_t offset) const {
  return platform::WriteAt(fd_, buf, n, std::uint64_t(offset));
}

// Moves the descriptor's file position to the end, for every handle sharing it, so nothing may
// rely on that position.
std::int64_t PosixFile::Length() const {
  const off_t end = ::lseek(fd_, 0, SEEK_END);
  return end < 0 ? -1 : std::int64_t(end);
}

// Growing this way may leave a hole that reads as zeros without disk space behind it; Reserve
// allocates the space.
bool PosixFile::SetLength(std::int64_t length) const {
  while (::ftruncate(fd_, off_t(length)) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool PosixFile::Reserve(std::int64_t length) const {
  const std::int64_t had = Length();
  if (had < 0) return false;
  if (had >= length) return true;
  int err = 0;
  // Only the missing part is requested: from 1000 to 4096 bytes that is 3096 bytes at offset 1000.
  // The call returns its error instead of setting errno.
  while ((err = ::posix_fallocate(fd_, off_t(had), off_t(length - had))) == EINTR) {
  }
  if (err == 0) return true;
  // Whatever a refused reservation added goes again: the file stays as it was.
  if (Length() != had) SetLength(had);
  // Set last, since the calls that restore the length can overwrite errno.
  errno = err;
  return false;
}

int PlaceFile(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  // Only these two errors mean the no-replace rename is unsupported; others, such as a taken name,
  // are final.
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the no-replace rename: a new link is refused just as well where
  // the name is taken.
  if (::link(from.c_str(), to.c_str()) != 0) return errno;
  ::unlink(from.c_str());
  return 0;
}

// Flushes the data and the metadata needed to read it back, such as the length. The name of a new
// file needs SyncParentDirectory as well.
bool PosixFile::Sync() const {
  return ::fdatasync(fd_) == 0;
}

bool MappedHead::Map(const PosixFile& file, std::size_t length, bool writable,
                     std::size_t minimum) {
  Reset();
  // A nonzero minimum lets the mapping reach past the end of the file: length 8192 with minimum
  // 512 accepts a file of 1024 bytes. Touching a page wholly beyond the end raises SIGBUS, so
  // callers must check the file's length before going further.
  const std::size_t needed = minimum != 0 ? std::min(minimum, length) : length;
  if (!file.IsOpen() || length == 0 || file.Length() < std::int64_t(needed)) return false;
  const int prot = writable ? PROT_READ | PROT_WRITE : PROT_READ;
  void* p = ::mmap(nullptr, length, prot, MAP_SHARED, file.fd(), 0);
  if (p == MAP_FAILED) return false;
  data_ = static_cast<unsigned char*>(p);
  length_ = length;
  writable_ = writable;
  return true;
}

void MappedHead::Reset() {
  if (data_) ::munmap(data_, length_);
  data_ = nullptr;
  length_ = 0;
  writable_ = false;
}

namespace {
// Swapping is its own inverse, so the same function serves loads and stores.
std::uint32_t FromLittle(std::uint32_t v) {
  return std::endian::native == std::endian::little ? v : __builtin_bswap32(v);
}
std::uint64_t FromLittle(std::uint64_t v) {
  return std::endian::native == std::endian::little ? v : __builtin_bswap64(v);
}
}  // namespace

// Acquire pairs with the release in StoreWord32: whoever sees the new word also sees what was
// written before it. The address must be aligned to four bytes, or eight for the 64-bit pair.
std::uint32_t LoadWord32(const unsigned char* p) {
  return FromLittle(__atomic_load_n(reinterpret_cast<const std::uint32_t*>(p), __ATOMIC_ACQUIRE));
}

std::uint64_t LoadWord64(const unsigned char* p) {
  return FromLittle(__atomic_load_n(reinterpret_cast<const std::uint64_t*>(p), __ATOMIC_ACQUIRE));
}

void StoreWord32(unsigned char* p, std::uint32_t v) {
  __atomic_store_n(reinterpret_cast<std::uint32_t*>(p), FromLittle(v), __ATOMIC_RELEASE);
}

void StoreWord64(unsigned char* p, std::uint64_t v) {
  __atomic_store_n(reinterpret_cast<std::uint64_t*>(p), FromLittle(v), __ATOMIC_RELEASE);
}

bool SyncParentDirectory(const std::string& path) {
  std::string dir = std::filesystem::path(path).parent_path().string();
  // A bare file name has no parent part, and its directory is the current one.
  if (dir.empty()) dir = ".";
  PosixFile d;
  if (d.Open(dir, O_RDONLY | O_DIRECTORY) != 0) return false;
  return ::fsync(d.fd()) == 0;
}

// Does not wait. The lock belongs to the open file description, not the process, so handles
// sharing a descriptor do not block each other, while separately opened ones do. A length of 0
// reaches to the end of the file, however far it grows.
LockResult TryLockRange(int fd, std::int64_t start, std::int64_t length, bool exclusive) {
  struct flock fl {};
  fl.l_type = exclusive ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = off_t(start);
  fl.l_len = off_t(length);
  fl.l_pid = 0;  // required for open-file-description locks
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return LockResult::kLocked;
    if (errno == EINTR) continue;
    // Both codes can mean that someone else holds a conflicting lock; anything else is a real
    // failure.
    return (errno == EAGAIN || errno == EACCES) ? LockResult::kBusy : LockResult::kError;
  }
}

// Releasing a range that is not locked also succeeds, and part of a locked range may be released
// on its own.
bool UnlockRange(int fd, std::int64_t start, std::int64_t length) {
  struct flock fl {};
  fl.l_type = F_UNLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = off_t(start);
  fl.l_len = off_t(length);
  fl.l_pid = 0;
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &fl) == 0) return true;
    if (errno != EINTR) return false;
  }
}

}  // namespace xbase
