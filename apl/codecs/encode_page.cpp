// What every encoder shares: reading the host's page record, and writing a finished file so
// that a failure never leaves a half-written one under the target's name.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "codec.h"
#include "encoder.h"

namespace codecs {
namespace {

// An embedded profile larger than this is not a colour profile.
constexpr size_t kMaxProfileBytes = size_t(64) << 20;

int BitsOf(uint32_t format, uint32_t compression) {
  switch (format) {
    case kBW:
    case kPal1:
      return 1;
    case kGrey4:
    case kPal4:
      return 4;
    case kGrey8:
    case kPal8:
      return 8;
    case kRgb555:
      return compression == PI_BI_RGB ? 16 : 0;
    case kRgb24:
      return 24;
    case kRgb64:
      return compression == PI_BI_RGB64 ? 64 : 0;
    case kGrey16:
      return compression == PI_BI_GRAY16 ? 16 : 0;
    default:
      return 0;
  }
}

}  // namespace

int PageView::Read(const IEP_PageS* page, const IEP_RowSourceS* rows) {
  if (rows && !rows->next) return IEP_ERR_PARAM;
  rows_ = rows;
  if (!page || !page->header || (!page->bits && !rows)) return IEP_ERR_PARAM;
  const PI_BITMAPINFOHEADER& h = *page->header;
  if (h.biSize < 40 || h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN)
    return IEP_ERR_PARAM;
  format = page->pixelFormat;
  bpp = BitsOf(format, h.biCompression);
  if (bpp == 0 || bpp != h.biBitCount) return IEP_ERR_PIXEL_FORMAT;
  width = h.biWidth;
  height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  bottomUp_ = h.biHeight > 0;
  if (PageTooLarge(uint64_t(width), uint64_t(height))) return IEP_ERR_TOO_LARGE;
  stride = DibStride(width, bpp);
  bits_ = static_cast<const uint8_t*>(page->bits);
  palette.clear();
  if (bpp <= 8) {
    const uint32_t full = 1u << bpp;
    const uint32_t used = h.biClrUsed ? std::min(h.biClrUsed, full) : full;
    const auto* table = reinterpret_cast<const PI_RGBQUAD*>(
        reinterpret_cast<const uint8_t*>(page->header) + h.biSize);
    palette.assign(table, table + used);
    palette.resize(full, PI_RGBQUAD{0, 0, 0, 0});
  }
  metadata = page->metadata;
  embedded = (page->flags & IEP_PAGE_EMBEDDED) ? page->embeddedData : nullptr;
  profile.clear();
  if ((page->flags & IEP_PAGE_PROFILE) && page->profilePath &&
      !ReadWholeFile(page->profilePath, profile, kMaxProfileBytes))
    profile.clear();  // a profile that cannot be read is left out, the picture still saved
  return IEP_OK;
}

uint8_t PageView::Index(const uint8_t* row, int x) const {
  switch (bpp) {
    case 1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      return (x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4);
    default:
      return row[x];
  }
}

bool PageView::IsGreyRamp() const {
  const size_t n = palette.size();
  if (n < 2) return false;
  for (size_t i = 0; i < n; ++i) {
    const unsigned v = unsigned(i * 255 / (n - 1));
    const PI_RGBQUAD& c = palette[i];
    if (c.rgbRed != v || c.rgbGreen != v || c.rgbBlue != v) return false;
  }
  return true;
}

bool PageView::HasAlpha() const {
  // Rows handed over one at a time cannot be scanned ahead: the channel is kept.
  if (rows_) return true;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = Row(y);
    for (int x = 0; x < width; ++x)
      if (row[x * 8 + 6] != 0xFF || row[x * 8 + 7] != 0xFF) return true;
  }
  return false;
}

bool ReadWholeFile(const char* path, std::vector<uint8_t>& out, size_t limit) {
  out.clear();
  if (!path || !*path) return false;
  // O_NONBLOCK: a FIFO under the name must not hold the open; only a regular file is read.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= limit;
  if (ok) {
    out.resize(size_t(st.st_size));
    size_t done = 0;
    while (ok && done < out.size()) {
      const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
      if (n > 0)
        done += size_t(n);
      else if (n == 0 || errno != EINTR)
        ok = false;
    }
  }
  ::close(fd);
  if (!ok) out.clear();
  return ok;
}

int CreateTempBeside(const char* path, std::string& temp) {
  temp.clear();
  if (!path || !*path) return -1;
  const std::string target(path);
  const size_t slash = target.rfind('/');
  const std::string folder =
      slash == std::string::npos ? std::string("./") : target.substr(0, slash + 1);
  // Made with 0666 for the kernel to take the user's mask off, so a new picture gets the mode
  // the user's other new files get without the process's mask being read (changing it to read
  // it would change it for every thread for a moment).
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[16];
    std::snprintf(name, sizeof name, ".zav%08x", unsigned(random()));
    temp = folder + name;
    const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EEXIST) break;
  }
  temp.clear();
  return -1;
}

int CommitTemp(const std::string& temp, const char* path) {
  const int fd = ::open(temp.c_str(), O_RDWR | O_CLOEXEC);
  bool ok = fd >= 0;
  if (ok) {
    // An existing file keeps its mode; a new one has the mode it was made with.
    struct stat old {};
    if (::stat(path, &old) == 0) (void)::fchmod(fd, old.st_mode & 07777);
    ok = ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
  }
  ok = ok && ::rename(temp.c_str(), path) == 0;
  if (!ok) {
    ::unlink(temp.c_str());
    return IEP_ERR_WRITE;
  }
  const std::string target(path);
  const size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return IEP_OK;
}

ReplacingFile::~ReplacingFile() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(temp_.c_str());
  }
}

int ReplacingFile::Open(const char* path) {
  fd_ = CreateTempBeside(path, temp_);
  if (fd_ < 0) return path && *path ? IEP_ERR_WRITE : IEP_ERR_PARAM;
  path_ = path;
  return IEP_OK;
}

bool ReplacingFile::Write(const uint8_t* data, size_t size) {
  if (fd_ < 0 || failed_) return false;
  if (buffer_.size() + size < kSlice) {
    buffer_.insert(buffer_.end(), data, data + size);
    return true;
  }
  if (!Flush()) return false;
  if (size < kSlice) {
    buffer_.assign(data, data + size);
    return true;
  }
  return Put(data, size);
}

bool ReplacingFile::Flush() {
  const bool ok = Put(buffer_.data(), buffer_.size());
  buffer_.clear();
  return ok;
}

// Written a slice at a time, the disk told to start on each slice at once: it writes the
// first ones while the later ones are made, and the sync before the rename waits only for the
// rest. The sync stays what makes the file safe; this only starts it early.
bool ReplacingFile::Put(const uint8_t* data, size_t size) {
  size_t done = 0;
  while (!failed_ && done < size) {
    const ssize_t n = ::write(fd_, data + done, std::min(kSlice, size - done));
    if (n > 0) {
      done += size_t(n);
      written_ += size_t(n);
    } else if (!(n < 0 && errno == EINTR)) {
      failed_ = true;
    }
    if (!failed_ && written_ - started_ >= kSlice) {
      (void)::sync_file_range(fd_, off_t(started_), off_t(written_ - started_),
                              SYNC_FILE_RANGE_WRITE);
      started_ = written_;
    }
  }
  return !failed_;
}

int ReplacingFile::Commit() {
  if (fd_ < 0) return IEP_ERR_WRITE;
  bool ok = Flush();
  ok = (::close(fd_) == 0) && ok;
  fd_ = -1;
  if (!ok) {
    ::unlink(temp_.c_str());
    return IEP_ERR_WRITE;
  }
  return CommitTemp(temp_, path_.c_str());
}

int ReplaceFile(const char* path, const std::vector<uint8_t>& bytes) {
  ReplacingFile file;
  if (const int rc = file.Open(path); rc != IEP_OK) return rc;
  if (!file.Write(bytes.data(), bytes.size())) return IEP_ERR_WRITE;
  return file.Commit();
}

}  // namespace codecs
