#include "platform/positional_io.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace platform {
namespace {

constexpr std::uint64_t kMaxChunk = std::uint64_t(1) << 30;

}  // namespace

std::int64_t ReadAt(int fd, void* data, std::uint64_t length, std::uint64_t offset) {
  auto* p = static_cast<char*>(data);
  std::uint64_t done = 0;
  while (done < length) {
    const std::size_t chunk = std::size_t(std::min(length - done, kMaxChunk));
    const ssize_t r = ::pread(fd, p + done, chunk, off_t(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    done += std::uint64_t(r);
  }
  return std::int64_t(done);
}

bool WriteAt(int fd, const void* data, std::uint64_t length, std::uint64_t offset) {
  const auto* p = static_cast<const char*>(data);
  std::uint64_t done = 0;
  while (done < length) {
    const std::size_t chunk = std::size_t(std::min(length - done, kMaxChunk));
    const ssize_t r = ::pwrite(fd, p + done, chunk, off_t(offset + done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (r == 0) {
      errno = ENOSPC;
      return false;
    }
    done += std::uint64_t(r);
  }
  return true;
}

}  // namespace platform
