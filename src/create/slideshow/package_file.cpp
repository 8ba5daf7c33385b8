/*
 * Keeps a package of named data blocks at the end of another file, such as a program. After the
 * file's own bytes come the entries' data, then a table of names, offsets and sizes, then the
 * table's offset and a signature. Open finds the package by reading from the end backwards; adding
 * an entry shifts the later data and writes a new table behind it. The first error is kept and
 * makes further additions fail until the file is closed or opened again, and the offsets in memory
 * must match the file before an entry is read.
 */
#include "create/slideshow/package_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/folders.h"
#include "platform/new_file.h"

namespace create {

namespace {

// Offsets and sizes are stored in 32 bits, so this bounds the whole file, table and signature
// included.
constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
// The table's fixed part after the entries: its offset and the signature.
constexpr std::uint64_t kTrailerSize = 4 + kPackageSignature.size();
// An entry's fixed part in the table: name length, offset and size.
constexpr std::uint64_t kEntryFixedSize = 12;

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(std::uint8_t(value >> (8 * i)));
}

// Each byte is widened to unsigned before its shift, so a high byte of 0x80 or more does not run
// into the sign of an int.
std::uint32_t Get32(const std::uint8_t* in) {
  return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 |
         std::uint32_t(in[3]) << 24;
}

// All `length` bytes at `at`; false when the file ends first or a read fails.
bool ReadAt(int fd, std::uint64_t at, void* out, std::size_t length) {
  auto* bytes = static_cast<std::uint8_t*>(out);
  while (length > 0) {
    // pread takes its own offset and leaves the descriptor's position alone, unlike the read in
    // Copy, which goes on from that position.
    const ssize_t got = ::pread(fd, bytes, length, off_t(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    bytes += got;
    at += std::uint64_t(got);
    length -= std::size_t(got);
  }
  return true;
}

bool ReadU32(int fd, std::uint64_t at, std::uint32_t& value) {
  std::uint8_t bytes[4];
  if (!ReadAt(fd, at, bytes, sizeof bytes)) return false;
  value = Get32(bytes);
  return true;
}

bool SeekTo(int fd, std::uint64_t at) {
  return ::lseek(fd, off_t(at), SEEK_SET) == off_t(at);
}

// A descriptor closed when it goes.
struct Descriptor {
  int fd = -1;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

PackageFile::PackageFile()
    : entries_(foundation::Table<PackageEntry>::kDefaultCapacity),
      buffer_(new std::uint8_t[kCopyBufferSize]) {
  // The table owns its entries: they are handed over with release() and are not deleted anywhere
  // else here.
  entries_.ownsItems = 1;
  Reset();
}

PackageFile::~PackageFile() {
  if (opened_) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    FreeEntries();
    Reset();
  }
}

// Clears the stored error too, which makes the object usable again. It does not close the
// descriptor but only forgets it, so callers close it first.
void PackageFile::Reset() {
  error_ = kNoError;
  entries_.RemoveAll();
  entries_.ownsItems = 1;
  fd_ = -1;
  opened_ = false;
  writing_ = false;
}

void PackageFile::FreeEntries() {
  entries_.RemoveAll();
}

// The result is always false, so a caller can record the error and return in one statement.
bool PackageFile::Fail(int code) {
  error_ = code;
  return false;
}

bool PackageFile::Close() {
  if (opened_ && fd_ >= 0) ::close(fd_);
  fd_ = -1;
  FreeEntries();
  Reset();
  return true;
}

bool PackageFile::Open(const std::string& path, bool forWriting) {
  if (opened_) Close();
  // Set before the file is opened, so that Close and the destructor also clear up after an Open
  // that failed.
  opened_ = true;
  writing_ = forWriting;
  fd_ = ::open(path.c_str(), (forWriting ? O_RDWR : O_RDONLY) | O_CLOEXEC);
  // No one else writes the package while it is open; readers share it.
  if (fd_ >= 0 && ::flock(fd_, (forWriting ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ < 0) return Fail(kOpenFailed);
  path_ = path;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return Fail(kReadFailed);
  const std::uint64_t size = std::uint64_t(st.st_size);
  // Every offset of a package is a 32-bit number.
  if (size > kLargest) return Fail(kReadFailed);
  // A file shorter than the signature holds no package: its entries start after its bytes.
  std::array<std::uint8_t, kPackageSignature.size()> tail{};
  if (size >= tail.size()) {
    if (!ReadAt(fd_, size - tail.size(), tail.data(), tail.size())) return Fail(kReadFailed);
    // A file without the signature opens well with no entries, but one that has it must also have
    // a readable table.
    if (tail == kPackageSignature && !ReadTable(size)) return Fail(kReadFailed);
  }
  // The place where the package's data begins, which later additions keep. For a plain program of
  // 50000 bytes it is 50000; when entries exist already, it is the offset of the first.
  dataStart_ = entries_.GetCount() > 0 ? entries_.GetAt(0)->offset : std::uint32_t(size);
  return true;
}

// The table the signature ends: it must lie inside the file before its own offset field, and
// each entry's data before the table.
bool PackageFile::ReadTable(std::uint64_t fileSize) {
  if (fileSize < kTrailerSize) return false;
  const std::uint64_t trailer = fileSize - kTrailerSize;
  std::uint32_t offset = 0, count = 0;
  // The four bytes of the entry count must fit between the table's offset and the trailer. The sum
  // is made in 64 bits so that an offset near the 32-bit limit cannot wrap.
  if (!ReadU32(fd_, trailer, offset) || std::uint64_t(offset) + 4 > trailer) return false;
  tableOffset_ = offset;
  if (!ReadU32(fd_, offset, count)) return false;
  std::uint64_t at = std::uint64_t(offset) + 4;
  // Each entry needs at least 12 bytes, so 120 bytes of room allow a count of 10 at most. Dividing
  // the room keeps a huge count from starting the loop.
  if (count > (trailer - at) / kEntryFixedSize) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    auto entry = std::make_unique<PackageEntry>();
    if (!ReadU32(fd_, at, entry->nameLength)) return false;
    at += 4;
    // The length is checked against the bytes left before memory is taken for the name.
    if (entry->nameLength > trailer - at) return false;
    if (entry->nameLength != 0) {
      entry->name.reset(new std::uint8_t[entry->nameLength]);
      if (!ReadAt(fd_, at, entry->name.get(), entry->nameLength)) return false;
      at += entry->nameLength;
    }
    if (trailer - at < 8 || !ReadU32(fd_, at, entry->offset) || !ReadU32(fd_, at + 4, entry->size))
      return false;
    at += 8;
    if (std::uint64_t(entry->offset) + entry->size > offset) return false;
    entries_.Add(entry.release());
  }
  return true;
}

// An index outside the present entries means the end, and the caller's variable is set to the
// place really used. All offsets are then laid out anew without gaps: sizes 10 and 20 at 1000 and
// 1010, with 5 inserted at index 1, give 1000, 1010 and 1015. Only the table in memory changes;
// Add moves the bytes.
int PackageFile::InsertEntry(int& index, const std::uint8_t* name, std::uint32_t nameLength,
                             std::uint32_t size) {
  const int count = entries_.GetCount();
  if (index < 0 || index >= count) index = count;
  auto entry = std::make_unique<PackageEntry>();
  entry->nameLength = nameLength;
  // An entry without a name keeps a null pointer, which must not be given to memcpy.
  if (nameLength != 0) {
    entry->name.reset(new std::uint8_t[nameLength]);
    std::memcpy(entry->name.get(), name, nameLength);
  }
  entry->size = size;
  entries_.InsertAt(index, entry.release());
  std::uint32_t offset = dataStart_;
  for (int i = 0; i < entries_.GetCount(); ++i) {
    PackageEntry* e = entries_.GetAt(i);
    e->offset = offset;
    offset += e->size;
  }
  return entries_.GetCount();
}

// Relies on tableOffset_ being the end of the last entry's data. One entry of 100 bytes at 1000
// with a name of 3 bytes puts the table at 1100: 4 bytes of count, 15 for the entry, 4 of offset,
// then the signature.
bool PackageFile::WriteTable() {
  std::vector<std::uint8_t> table;
  Put32(table, std::uint32_t(entries_.GetCount()));
  for (int i = 0; i < entries_.GetCount(); ++i) {
    const PackageEntry* e = entries_.GetAt(i);
    Put32(table, e->nameLength);
    table.insert(table.end(), e->name.get(), e->name.get() + e->nameLength);
    Put32(table, e->offset);
    Put32(table, e->size);
  }
  Put32(table, tableOffset_);
  table.insert(table.end(), kPackageSignature.begin(), kPackageSignature.end());
  if (!SeekTo(fd_, tableOffset_) || !platform::WriteAll(fd_, table.data(), table.size()))
    return false;
  // Open looks for the signature in the very last bytes, so anything beyond it has to be cut off.
  return ::ftruncate(fd_, off_t(std::uint64_t(tableOffset_) + table.size())) == 0;
}

// Copies exactly `length` bytes between the current positions of both descriptors and moves both
// on. A source that ends early counts as a read failure. It works through buffer_, which the
// object's other copying shares.
bool PackageFile::Copy(int from, int to, std::uint64_t length) {
  while (length > 0) {
    const std::size_t chunk = std::size_t(std::min<std::uint64_t>(length, kCopyBufferSize));
    ssize_t got;
    do got = ::read(from, buffer_.get(), chunk);
    while (got < 0 && errno == EINTR);
    if (got <= 0) return Fail(kReadFailed);
    if (!platform::WriteAll(to, buffer_.get(), std::size_t(got))) return Fail(kTableWriteFailed);
    length -= std::uint64_t(got);
  }
  return true;
}

// Makes room, lets `writeData` fill it, puts the later entries back and writes the table last.
// `writeData` finds fd_ at the new entry's offset, must write exactly `size` bytes there, and
// records its own error when it fails.
bool PackageFile::Add(int& index, const std::uint8_t* name, std::uint32_t nameLength,
                      std::uint32_t size, const std::function<bool()>& writeData) {
  // Everything the package will hold must stay within 32-bit offsets.
  std::uint64_t total = std::uint64_t(dataStart_) + size;
  // The new table is counted before anything is changed: the entry count, the new entry, the
  // trailer and, in the loop, the existing entries. A package that would grow too large is refused
  // with its file untouched.
  std::uint64_t tableSize = 4 + kEntryFixedSize + nameLength + kTrailerSize;
  for (int i = 0; i < entries_.GetCount(); ++i) {
    total += entries_.GetAt(i)->size;
    tableSize += kEntryFixedSize + entries_.GetAt(i)->nameLength;
  }
  if (total + tableSize > kLargest) return Fail(kTableWriteFailed);

  // The end of the present data must be worked out before InsertEntry gives the entries their new
  // offsets.
  const std::uint32_t oldTable = entries_.GetCount() > 0
                                     ? entries_.GetAt(entries_.GetCount() - 1)->offset +
                                           entries_.GetAt(entries_.GetCount() - 1)->size
                                     : dataStart_;
  InsertEntry(index, name, nameLength, size);
  const PackageEntry* added = entries_.GetAt(index);
  if (!SeekTo(fd_, added->offset)) return Fail(kReadFailed);

  // The entries after the new one move up by its size, through a temporary file.
  Descriptor moved;
  std::string movedPath;
  const bool last = index == entries_.GetCount() - 1;
  if (!last) {
    movedPath = platform::MakeTempFile("exb");
    if (movedPath.empty()) return Fail(kReadFailed);
    moved.fd = ::open(movedPath.c_str(), O_RDWR | O_CLOEXEC);
    if (moved.fd < 0) {
      ::unlink(movedPath.c_str());
      return Fail(kReadFailed);
    }
  }
  // Removes the temporary file's name on each way out; its descriptor is closed by `moved`.
  const auto dropMoved = [&movedPath] {
    if (!movedPath.empty()) ::unlink(movedPath.c_str());
  };
  if (!last) {
    // The new entry takes over the offset of the one it displaces, so the old data from there to
    // the old end is what must move. With 10 and 20 bytes at 1000 and 1010 and 5 inserted at index
    // 1, the 20 bytes from 1010 to 1030 are set aside.
    if (!Copy(fd_, moved.fd, oldTable - added->offset)) {
      // A write to the temporary file is the temporary file's failure.
      error_ = kReadFailed;
      dropMoved();
      return false;
    }
    // The copy left both positions at the end of what it moved: the package goes back to the gap
    // and the temporary file to its start.
    if (!SeekTo(fd_, added->offset) || ::lseek(moved.fd, 0, SEEK_SET) != 0) {
      dropMoved();
      return Fail(kReadFailed);
    }
  }
  if (!writeData()) {
    dropMoved();
    return false;
  }
  if (!last) {
    // fd_ now stands right behind the new data, so the saved bytes follow without another seek: in
    // the example above they land at 1015.
    const bool back = Copy(moved.fd, fd_, oldTable - added->offset);
    dropMoved();
    if (!back) return false;
  }
  const PackageEntry* final = entries_.GetAt(entries_.GetCount() - 1);
  tableOffset_ = final->offset + final->size;
  if (!WriteTable()) return Fail(kTableWriteFailed);
  return true;
}

bool PackageFile::AddData(int& index, const std::uint8_t* name, std::uint32_t nameLength,
                          const void* data, std::uint32_t size) {
  if (error_ != kNoError) return false;
  if (fd_ < 0) return Fail(kNotOpen);
  return Add(index, name, nameLength, size, [this, data, size] {
    // Fail answers false, so the expression records the error and gives the result at once.
    return platform::WriteAll(fd_, data, size) || Fail(kTableWriteFailed);
  });
}

bool PackageFile::AddFile(int& index, const std::uint8_t* name, std::uint32_t nameLength,
                          const std::string& sourcePath) {
  if (error_ != kNoError) return false;
  if (fd_ < 0) return Fail(kNotOpen);
  Descriptor source;
  // The source is opened and measured before Add runs, so a missing file leaves the package's
  // bytes as they were.
  source.fd = ::open(sourcePath.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (source.fd < 0 || ::fstat(source.fd, &st) != 0 || !S_ISREG(st.st_mode))
    return Fail(kOpenFailed);
  if (std::uint64_t(st.st_size) > kLargest) return Fail(kTableWriteFailed);
  const auto size = std::uint32_t(st.st_size);
  // The source must give every byte it had when it was measured.
  return Add(index, name, nameLength, size,
             [this, &source, size] { return Copy(source.fd, fd_, size); });
}

// `at` counts from the start of the entry. It is compared with the size first so that the
// subtraction cannot wrap: in an entry of 100 bytes, 20 bytes at 90 are refused because only 10
// are left.
bool PackageFile::ReadEntry(int index, std::uint64_t at, void* out, std::size_t length) {
  const PackageEntry* entry = entries_.GetAt(index);
  if (!entry || fd_ < 0 || at > entry->size || length > entry->size - at) return false;
  return ReadAt(fd_, entry->offset + at, out, length);
}

bool PackageFile::ReadEntryData(int index, std::vector<std::uint8_t>& out, std::uint32_t limit) {
  const PackageEntry* entry = entries_.GetAt(index);
  // The limit is checked before the buffer grows, so an oversized entry costs no memory.
  if (!entry || entry->size > limit) return false;
  out.resize(entry->size);
  return ReadEntry(index, 0, out.data(), out.size());
}

// An existing file at `path` is emptied first, and a new one is readable by its owner only. An
// entry of size 0 gives an empty file.
bool PackageFile::CopyEntryToFile(int index, const std::string& path) {
  const PackageEntry* entry = entries_.GetAt(index);
  if (!entry || fd_ < 0) return false;
  Descriptor target;
  target.fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (target.fd < 0) return false;
  std::uint64_t done = 0;
  while (done < entry->size) {
    const std::size_t chunk =
        std::size_t(std::min<std::uint64_t>(entry->size - done, kCopyBufferSize));
    if (!ReadAt(fd_, entry->offset + done, buffer_.get(), chunk) ||
        !platform::WriteAll(target.fd, buffer_.get(), chunk))
      return false;
    done += chunk;
  }
  // Closed by hand because close can report a late write error, which the destructor would drop.
  // Setting the field to -1 keeps the descriptor from being closed twice.
  const int fd = target.fd;
  target.fd = -1;
  return ::close(fd) == 0;
}

}  // namespace create
