/*
 * Puts a file at a new path by hard link, or by a checked copy where linking fails, and builds a
 * fallback file name from the clock.
 */
#include "acquire/twain/scan_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "foundation/util/format_helpers.h"
#include "platform/datetime.h"
#include "platform/files.h"
#include "platform/new_file.h"

namespace acquire {

int MoveFileNoReplace(const std::string& from, const std::string& to) {
  // Link makes the new name in one step and fails if it exists, so no separate check can be
  // overtaken by another process.
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  if (errno == EEXIST) return EEXIST;
  // Across file systems, or where there are no hard links: a copy that appears whole.
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return errno;
  struct stat info {};
  if (::fstat(in, &info) != 0) {
    const int error = errno;
    ::close(in);
    return error;
  }
  platform::NewFile out;
  int error = out.Open(to, false, platform::NewFileMode(), ".zav");
  if (error == 0) {
    platform::ByteCopier copier;
    const std::int64_t copied = copier.Copy(in, out.Fd(), std::uint64_t(info.st_size));
    // A short copy counts as failure: 900 of 1000 bytes gives EIO.
    if (copied != info.st_size) error = out.Discard(copied < 0 ? errno : EIO);
  }
  ::close(in);
  if (error == 0) error = out.Finish(to, false);
  if (error == 0) ::unlink(from.c_str());
  return error;
}

std::string ScanDateTimeName() {
  SYSTEMTIME now{};
  platform::GetLocalTime(&now);
  std::string text = foundation::FormatDateTime(now, true, true);
  if (text.size() > 255) text.resize(255);
  // Strchr also matches the terminating zero, so a NUL becomes "-" too; "14:05" becomes "14-05".
  for (char& c : text)
    if (std::strchr("\\/:*?\"<>|", c) || static_cast<unsigned char>(c) < 0x20) c = '-';
  return text;
}

}  // namespace acquire
