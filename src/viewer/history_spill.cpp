#include "viewer/history_spill.h"

#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "imaging/bitmap_info.h"
#include "platform/folders.h"
#include "platform/positional_io.h"

namespace viewer {

namespace {

std::string ErrorText(int error) {
  return std::strerror(error);
}

bool WriteAll(int fd, const void* data, std::uint64_t length, std::uint64_t offset, int* error) {
  if (platform::WriteAt(fd, data, length, offset)) return true;
  *error = errno;
  return false;
}

bool ReadAll(int fd, void* data, std::uint64_t length, std::uint64_t offset, int* error) {
  const std::int64_t got = platform::ReadAt(fd, data, length, offset);
  if (got == std::int64_t(length)) return true;
  *error = got < 0 ? errno : EIO;  // the file ends short of the slot
  return false;
}

}  // namespace

HistorySpill::HistorySpill() = default;

HistorySpill::~HistorySpill() {
  if (fd_ >= 0) ::close(fd_);
}

std::uint64_t HistorySpill::BytesOf(const imaging::Dib& dib) {
  return std::uint64_t(imaging::kHeaderSize) + std::uint64_t(dib.GetColorCount()) * 4 +
         std::uint64_t(dib.GetImageSize());
}

bool HistorySpill::Open(std::string* error) {
  if (fd_ >= 0) return true;
  std::string folder = folder_.empty() ? platform::GetTempPath() : folder_;
  if (folder.empty()) {
    *error = ErrorText(ENOENT);
    return false;
  }
  // Never a name that another process could open, and never memory again (memfd).
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd_ < 0) {
    // File systems without unnamed files: a private name, gone the moment it exists.
    if (folder.back() != '/') folder += '/';
    std::string name = folder + "spillXXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    fd_ = ::mkostemp(buffer.data(), O_CLOEXEC);
    if (fd_ >= 0) ::unlink(buffer.data());
  }
  if (fd_ < 0) {
    *error = ErrorText(errno);
    return false;
  }
  return true;
}

std::uint64_t HistorySpill::FreeSpace() const {
  if (freeSpace_) return freeSpace_();
  struct statvfs info {};
  if (fd_ >= 0 && ::fstatvfs(fd_, &info) == 0) return std::uint64_t(info.f_bavail) * info.f_frsize;
  const std::string folder = folder_.empty() ? platform::GetTempPath() : folder_;
  if (::statvfs(folder.c_str(), &info) == 0) return std::uint64_t(info.f_bavail) * info.f_frsize;
  return 0;
}

bool HistorySpill::HasRoomFor(std::uint64_t bytes) {
  if (spilled_ + bytes > kMaxBytes) return false;
  const std::uint64_t free = FreeSpace();
  return free > kFreeReserve && bytes <= free - kFreeReserve;
}

bool HistorySpill::Write(const imaging::Dib& dib, Slot* slot, std::string* error) {
  if (dib.IsEmpty()) {
    *error = ErrorText(EINVAL);
    return false;
  }
  if (!Open(error)) return false;
  const std::uint64_t tableBytes = std::uint64_t(dib.GetColorCount()) * 4;
  const std::uint64_t rowBytes = std::uint64_t(dib.GetImageSize());
  const Slot at{end_, BytesOf(dib)};
  int failure = fault_ ? fault_(true) : 0;
  if (failure == 0 &&
      WriteAll(fd_, reinterpret_cast<const BYTE*>(dib.header), imaging::kHeaderSize + tableBytes,
               at.offset, &failure) &&
      WriteAll(fd_, dib.bits, rowBytes, at.offset + imaging::kHeaderSize + tableBytes, &failure)) {
    end_ += at.length;
    spilled_ += at.length;
    *slot = at;
    return true;
  }
  // What was written of the bitmap gives its blocks back.
  ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(at.offset), off_t(at.length));
  *error = ErrorText(failure);
  return false;
}

std::unique_ptr<imaging::Dib> HistorySpill::Read(const Slot& slot, std::string* error) {
  int failure = fault_ ? fault_(false) : 0;
  if (failure == 0 && (fd_ < 0 || slot.length < std::uint64_t(imaging::kHeaderSize))) failure = EIO;
  imaging::BITMAPINFOHEADER header{};
  if (failure == 0)
    ReadAll(fd_, reinterpret_cast<BYTE*>(&header), imaging::kHeaderSize, slot.offset, &failure);
  auto dib = std::make_unique<imaging::Dib>();
  if (failure == 0) {
    // The header is ours, but a bitmap is only made when it accounts for the slot exactly.
    const int colours = imaging::GetDibColorCount(&header);
    std::vector<imaging::RGBQUAD> table(std::size_t(std::max(colours, 0)));
    if (colours < 0 || colours > 256 ||
        (colours > 0 &&
         !ReadAll(fd_, reinterpret_cast<BYTE*>(table.data()), std::uint64_t(colours) * 4,
                  slot.offset + imaging::kHeaderSize, &failure))) {
      if (failure == 0) failure = EIO;
    } else {
      const LONG width = header.biWidth;
      const LONG height = header.biHeight;
      const auto magnitude = [](LONG v) { return v < 0 ? int(-std::int64_t(v)) : int(v); };
      dib->Create(magnitude(width), magnitude(height), header.biBitCount, colours,
                  colours ? table.data() : nullptr, nullptr, header.biCompression == 1000 ? 1 : 0);
      if (dib->IsEmpty() || BytesOf(*dib) != slot.length) {
        failure = EIO;
      } else {
        // The stored header as it was: orientation, resolution and markers included.
        std::memcpy(dib->header, &header, imaging::kHeaderSize);
        ReadAll(fd_, dib->bits, std::uint64_t(dib->GetImageSize()),
                slot.offset + imaging::kHeaderSize + std::uint64_t(colours) * 4, &failure);
      }
    }
  }
  if (failure != 0) {
    *error = ErrorText(failure);
    return nullptr;
  }
  return dib;
}

void HistorySpill::Free(const Slot& slot) {
  if (fd_ < 0 || slot.length == 0) return;
  ::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, off_t(slot.offset),
              off_t(slot.length));
  spilled_ -= std::min(spilled_, slot.length);
  if (spilled_ == 0) Clear();
}

void HistorySpill::Clear() {
  if (fd_ >= 0 && ::ftruncate(fd_, 0) != 0) {
    // The blocks stay allocated until the process ends; the offsets still start again.
  }
  end_ = 0;
  spilled_ = 0;
}

}  // namespace viewer
