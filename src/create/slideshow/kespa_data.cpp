/*
 * Turns the list of pictures and their texts into one byte string and back, and moves that string
 * to and from the disk. Writing encodes everything in memory first, so the file is put in place as
 * a whole. Reading checks the kind and size of the file, then the version, then the lengths of one
 * entry after another, and both readers empty the caller's list before anything else.
 */
#include "create/slideshow/kespa_data.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <limits>

#include "platform/folders.h"
#include "platform/new_file.h"

namespace create {

namespace {

// The lowest byte goes first whatever the machine's own order: the version 100 becomes the bytes
// 100, 0, 0, 0.
void Put32(std::string& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(char((value >> (8 * i)) & 0xFF));
}

// The caller makes sure that four bytes follow `at`. The cast to an unsigned byte keeps a char of
// 0x80 or more from spreading its sign over the higher bits.
std::uint32_t Get32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
  return value;
}

}  // namespace

std::string KespaDataPath() {
  return platform::DataFolder() + "/" + kKespaDataName;
}

std::string EncodeKespaData(const std::vector<KespaEntry>& entries) {
  std::string out;
  Put32(out, kKespaDataVersion);
  for (const KespaEntry& entry : entries) {
    // A text longer than its 32-bit length could say has no place in the file.
    constexpr std::size_t kMax = std::numeric_limits<std::uint32_t>::max();
    if (entry.path.size() > kMax || entry.header.size() > kMax || entry.footer.size() > kMax)
      continue;
    // The three lengths stand together before the texts, so an entry with a path of 10 bytes, no
    // header and a footer of 3 takes 12 + 13 = 25 bytes.
    Put32(out, std::uint32_t(entry.path.size()));
    Put32(out, std::uint32_t(entry.header.size()));
    Put32(out, std::uint32_t(entry.footer.size()));
    out += entry.path;
    out += entry.header;
    out += entry.footer;
  }
  return out;
}

bool DecodeKespaData(const std::string& bytes, std::vector<KespaEntry>& entries) {
  entries.clear();
  if (bytes.size() < 4 || Get32(bytes, 0) != kKespaDataVersion) return false;
  std::size_t at = 4;
  // `at` never passes the end, so the subtraction cannot wrap. Fewer than 12 bytes left over are
  // ignored and the result is still true.
  while (bytes.size() - at >= 12) {
    // The lengths are held in 64 bits because the sum of three 32-bit numbers can overflow 32.
    const std::uint64_t p = Get32(bytes, at), h = Get32(bytes, at + 4), f = Get32(bytes, at + 8);
    // Every length is bounded by the bytes that follow: no text is read past the end.
    if (p + h + f > bytes.size() - at - 12) break;
    at += 12;
    KespaEntry entry;
    entry.path = bytes.substr(at, std::size_t(p));
    entry.header = bytes.substr(at + std::size_t(p), std::size_t(h));
    entry.footer = bytes.substr(at + std::size_t(p + h), std::size_t(f));
    at += std::size_t(p + h + f);
    entries.push_back(std::move(entry));
  }
  return true;
}

bool ReadKespaData(const std::string& path, std::vector<KespaEntry>& entries, std::uint64_t limit) {
  entries.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  std::string bytes;
  // The size is compared with the limit before memory is taken for it.
  bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && std::uint64_t(st.st_size) <= limit;
  if (ok) {
    bytes.resize(std::size_t(st.st_size));
    std::size_t got = 0;
    while (got < bytes.size()) {
      const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got += std::size_t(n);
    }
    // A file that shrank while read: what was read counts.
    bytes.resize(got);
  }
  ::close(fd);
  return ok && DecodeKespaData(bytes, entries);
}

int WriteKespaData(const std::string& path, const std::vector<KespaEntry>& entries) {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(path).parent_path();
  // The error code is not looked at here: a folder that could not be made shows up as the failure
  // of Open below.
  if (!folder.empty()) std::filesystem::create_directories(folder, ec);
  const std::string bytes = EncodeKespaData(entries);
  platform::NewFile file;
  if (const int error = file.Open(path, true, 0644, ".kespa")) return error;
  if (!platform::WriteAll(file.Fd(), bytes.data(), bytes.size())) return file.Discard(errno);
  // The bytes are on the disk before they take the old file's place.
  if (::fsync(file.Fd()) != 0) return file.Discard(errno);
  return file.Finish(path, true);
}

}  // namespace create
