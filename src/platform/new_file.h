#pragma once
// Writing a new file so that no reader ever sees it half made: the bytes go to a file without
// a name in the target's folder (or, to replace a target or where the file system has no such
// files, a hidden temporary name beside it) and take the target's name only once complete.
// A write that fails (a full disk, a refused folder, a source that ends early) leaves whatever
// stood at the target untouched and nothing of its own in the folder.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Writes all `size` bytes; false with errno (EIO for a write that makes no progress).
bool WriteAll(int fd, const void* data, std::size_t size);

// Copies bytes from one descriptor's position to another's: in the kernel (copy_file_range)
// while the two file systems allow it, else through a buffer of its own, so a large file
// never passes through memory whole.
class ByteCopier {
 public:
  // Up to `length` bytes: the bytes copied (0 at the source's end), or -1 with errno.
  ssize_t CopySome(int in, int out, std::size_t length) {
    return CopySome(in, out, length, inKernel_);
  }
  // `length` bytes unless the source ends first: the bytes copied, or -1 with errno. Bytes
  // that land at another place within a page than they come from (a file spliced into
  // another after a header) go through the buffer: the kernel's copy then touches two
  // pages for every one and takes about half as long again as a buffer does.
  std::int64_t Copy(int in, int out, std::uint64_t length);

 private:
  ssize_t CopySome(int in, int out, std::size_t length, bool inKernel);

  bool inKernel_ = true;  // false for good once the file systems cannot copy in the kernel
  std::vector<char> buffer_;
};

// The file being written: Open, write to Fd(), then Finish (or Discard, which the destructor
// does for a file never finished).
class NewFile {
 public:
  NewFile() = default;
  ~NewFile() { Discard(0); }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  // 0 or the errno of the failure. With `replace` the finished file will replace what stands
  // at `target`; the hidden temporary name starts with `hiddenPrefix` (a leading dot).
  int Open(const std::string& target, bool replace, mode_t mode, std::string_view hiddenPrefix);
  int Fd() const { return fd_; }
  // The hidden temporary name the file is written under (a file opened to replace its target
  // always has one); empty for a file without a name.
  const std::string& TemporaryPath() const { return temporary_; }
  // Drops what was written; answers `error`.
  int Discard(int error);
  // Closes the complete file and gives it the target's name: replacing what stands there
  // only with `replace`, else failing with EEXIST. 0 or the errno (nothing left on failure).
  int Finish(const std::string& target, bool replace);

 private:
  int fd_ = -1;
  std::string temporary_;  // empty for an unnamed file
};

}  // namespace platform
