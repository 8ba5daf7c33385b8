/*
 * Mirrors one folder tree into another, one file at a time. Run checks both folders and starts
 * Walk, which lists a source folder and calls itself for subfolders; File compares each regular
 * file with its counterpart and settles whether to replace it, and Copy does the writing. Results
 * go through Report, which keeps the totals and tells the caller's hook, while Fail also sets the
 * stop mark that the loops look at before each entry. The object serves a single run and refers to
 * the caller's settings and hooks, which must outlive it.
 */
#include "acquire/sync/program/sync_mirror.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string_view>
#include <vector>

namespace sync_program {
namespace {

namespace fs = std::filesystem;

// The first step of a copy is kept small so that the `copying` hook is reached early in a large
// file; it is also the size of the read buffer.
constexpr std::size_t kFirstBlock = 1 << 20;
constexpr std::size_t kBlock = 16 << 20;

std::string ErrorText(int error) {
  return std::strerror(error);
}

// Compares down to the nanosecond, which works as a test for "unchanged" because Copy gives each
// finished file the source's own times.
bool SameTime(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Equal times are not newer, so a file with the same time and another size is treated like an
// older one.
bool Newer(const struct stat& a, const struct stat& b) {
  return a.st_mtim.tv_sec != b.st_mtim.tv_sec ? a.st_mtim.tv_sec > b.st_mtim.tv_sec
                                              : a.st_mtim.tv_nsec > b.st_mtim.tv_nsec;
}

// Must match just what mkostemp makes from Copy's pattern, because PrepareFolder deletes what it
// accepts: a leading dot, the mark, then six characters in place of the X's.
// ".a.jpg.picora-sync-Ab12Cd" passes; "a.jpg" or a name with a longer tail does not.
bool IsTemporaryName(std::string_view name) {
  const std::size_t mark = name.rfind(kTemporaryMark);
  return !name.empty() && name.front() == '.' && mark != std::string_view::npos &&
         name.size() == mark + std::strlen(kTemporaryMark) + 6;
}

// Writes all of `size` bytes from `in` to `out`, in the kernel where it can; 0 or errno.
int CopyBytes(int in, int out, off_t size, const std::string& temporary, const MirrorHooks& hooks) {
  bool kernel = true, first = true;
  std::vector<char> buffer;
  off_t done = 0;
  // `size` comes from the folder's listing, so what was added to the source since then is not
  // copied.
  while (done < size) {
    const std::size_t want =
        std::size_t(std::min<off_t>(first ? kFirstBlock : kBlock, size - done));
    ssize_t n = -1;
    if (kernel) {
      n = ::copy_file_range(in, nullptr, out, nullptr, want, 0);
      // These errors mean that the kernel cannot copy between these two files, as across some file
      // systems. Both descriptors keep their own positions and `done` has not moved, so the loop
      // goes on from the same byte with read and write.
      if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)) {
        kernel = false;
        continue;
      }
    } else {
      if (buffer.empty()) buffer.resize(kFirstBlock);
      const ssize_t got = ::read(in, buffer.data(), std::min(want, buffer.size()));
      n = got;
      // A write may take fewer bytes than offered, so the rest is offered again until the whole
      // block is out.
      for (ssize_t at = 0; got > 0 && at < got;) {
        const ssize_t put = ::write(out, buffer.data() + at, std::size_t(got - at));
        if (put < 0) {
          if (errno == EINTR) continue;
          return errno;
        }
        at += put;
      }
    }
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;  // the source became shorter while it was copied
    done += n;
    if (first && hooks.copying) hooks.copying(temporary);
    first = false;
  }
  return 0;
}

class Mirrorer {
 public:
  Mirrorer(const SyncSettings& s, const MirrorHooks& hooks) : s_(s), hooks_(hooks) {}

  MirrorTotals Run() {
    std::error_code ec;
    const fs::path source = s_.sourcePath, destination = s_.destinationPath;
    if (!source.is_absolute() || !destination.is_absolute() || !fs::is_directory(source, ec)) {
      Fail("", "the source is no folder");
      return totals_;
    }
    // A destination inside the source would be copied into itself on every run.
    const fs::path src = fs::weakly_canonical(source, ec);
    // Works for a destination that does not exist yet, and resolves links, so a link cannot hide
    // that it lies in the source.
    const fs::path dst = fs::weakly_canonical(destination, ec);
    // The slash at the end keeps "/a/bc" from passing for a folder inside "/a/b". The source
    // itself given as the destination is refused by the same test.
    const std::string srcText = src.string() + "/";
    if ((dst.string() + "/").rfind(srcText, 0) == 0) {
      Fail("", "the destination lies inside the source");
      return totals_;
    }
    fs::create_directories(destination, ec);
    if (!fs::is_directory(destination, ec)) {
      Fail("", "the destination cannot be made: " + ec.message());
      return totals_;
    }
    source_ = source.string();
    destination_ = destination.string();
    Walk("");
    return totals_;
  }

 private:
  bool Stopped() const { return totals_.stopped; }

  void Report(Outcome outcome, const std::string& relative, const std::string& reason = {}) {
    switch (outcome) {
      case Outcome::kCopied:
        ++totals_.copied;
        break;
      case Outcome::kUnchanged:
        ++totals_.unchanged;
        break;
      case Outcome::kSkipped:
        ++totals_.skipped;
        break;
      case Outcome::kFailed:
        ++totals_.failed;
        break;
    }
    if (hooks_.each) hooks_.each(outcome, relative, reason);
  }

  void Fail(const std::string& relative, const std::string& reason) {
    Report(Outcome::kFailed, relative, reason);
    if (s_.stopOnErrors) totals_.stopped = true;
  }

  // `relative` is "" or "a/b/" (with its trailing '/').
  void Walk(const std::string& relative) {
    const std::string folder = source_ + "/" + relative;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) {
      Fail(relative, ErrorText(errno));
      return;
    }
    struct Entry {
      std::string name;
      struct stat st;
      int error;  // of looking at it
    };
    // The listing is read whole and the folder closed before going deeper, so nested folders do
    // not each hold a source handle open.
    std::vector<Entry> entries;
    while (dirent* e = ::readdir(dir)) {
      const std::string_view name = e->d_name;
      if (name == "." || name == "..") continue;
      Entry entry{std::string(name), {}, 0};
      if (::fstatat(::dirfd(dir), e->d_name, &entry.st, AT_SYMLINK_NOFOLLOW) != 0) {
        entry.error = errno;
      } else if (!S_ISDIR(entry.st.st_mode) && !S_ISREG(entry.st.st_mode)) {
        // Links are not followed out of the source; devices and pipes are no pictures.
        Report(Outcome::kSkipped, relative + entry.name, "not a regular file");
        continue;
      }
      entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // The destination folder, to look at its files by name alone: -1 when it is still to be
    // made (every file is new), -2 when it cannot be opened (each file's path tells why).
    int into = ::open((destination_ + "/" + relative).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (into < 0) into = errno == ENOENT ? -1 : -2;
    for (const Entry& e : entries) {
      if (Stopped()) return;
      if (e.error)
        Fail(relative + e.name, ErrorText(e.error));
      else if (S_ISDIR(e.st.st_mode))
        Walk(relative + e.name + "/");
      else
        File(relative + e.name, e.name, e.st, into);
    }
    if (into >= 0) ::close(into);
  }

  // `src`: the source file as the folder's listing saw it.
  // `into`: the destination folder (see Walk).
  void File(const std::string& relative, const std::string& name, const struct stat& src,
            int into) {
    const std::string from = source_ + "/" + relative;
    const std::string to = destination_ + "/" + relative;
    struct stat dst;
    // When the destination folder is still to be made, neither lookup below runs; these starting
    // values then have to read as "no such file" for the tests that follow.
    int looked = -1;
    errno = ENOENT;  // a folder still to be made holds nothing
    if (into == -2)
      looked = ::lstat(to.c_str(), &dst);
    else if (into >= 0)
      looked = ::fstatat(into, name.c_str(), &dst, AT_SYMLINK_NOFOLLOW);
    if (looked == 0) {
      if (!S_ISREG(dst.st_mode)) {
        Fail(relative, "the destination is not a file");
        return;
      }
      if (dst.st_size == src.st_size && SameTime(dst, src)) {
        Report(Outcome::kUnchanged, relative);
        return;
      }
      const bool newer = Newer(dst, src);
      bool replace = false;
      // Rule 1 replaces a newer destination file and rule 2 keeps it; any other value goes on to
      // the question. "Replace old files" speaks for files that are not newer, so it does not
      // settle this case.
      if (newer && s_.conflictResult == 1)
        replace = true;
      else if (newer && s_.conflictResult == 2) {
        Report(Outcome::kSkipped, relative, "the destination is newer");
        return;
      } else if (!newer && s_.autoReplaceOldFiles)
        replace = true;
      else if (!hooks_.ask) {
        Report(Outcome::kSkipped, relative, "nobody to ask whether to replace it");
        return;
      } else
        replace = hooks_.ask(relative, newer);
      if (!replace) {
        Report(Outcome::kSkipped, relative, "kept at the user's answer");
        return;
      }
    } else if (errno != ENOENT) {
      Fail(relative, ErrorText(errno));
      return;
    }
    Copy(relative, from, to, src);
  }

  // The destination folder of `to`, made when missing and cleared of a killed run's copies.
  bool PrepareFolder(const std::string& folder) {
    // Once per run is enough: later copies into the folder clean up after themselves.
    if (prepared_.count(folder)) return true;
    std::error_code ec;
    fs::create_directories(folder, ec);
    // The result of making the folder is not looked at, since opening it shows whether it is
    // usable and leaves in errno the reason that Copy reports.
    if (DIR* dir = ::opendir(folder.c_str())) {
      while (dirent* e = ::readdir(dir))
        if (IsTemporaryName(e->d_name)) ::unlinkat(::dirfd(dir), e->d_name, 0);
      ::closedir(dir);
    } else {
      return false;
    }
    prepared_.insert(folder);
    return true;
  }

  void Copy(const std::string& relative, const std::string& from, const std::string& to,
            const struct stat& src) {
    const std::size_t slash = to.rfind('/');
    const std::string folder = to.substr(0, slash);
    if (!PrepareFolder(folder)) {
      Fail(relative, ErrorText(errno));
      return;
    }
    // Made in the target's own folder so that the rename stays within one file system and puts the
    // new file in place in a single step.
    std::string temporary = folder + "/." + to.substr(slash + 1) + kTemporaryMark + "XXXXXX";
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
      Fail(relative, ErrorText(errno));
      return;
    }
    const int out = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (out < 0) {
      // Kept before closing, which may change errno.
      const int error = errno;
      ::close(in);
      Fail(relative, ErrorText(error));
      return;
    }
    // The first error is the one kept, and each later step is left out once there is one. The
    // times are set after the data, because writing would change them again and the next run would
    // find the file altered.
    int error = CopyBytes(in, out, src.st_size, temporary, hooks_);
    const timespec times[2] = {src.st_atim, src.st_mtim};
    if (!error && ::fchmod(out, src.st_mode & 07777) != 0) error = errno;
    if (!error && ::futimens(out, times) != 0) error = errno;
    ::close(in);
    // Closing can bring up a write error that was held back, so it has to come before the rename.
    if (::close(out) != 0 && !error) error = errno;
    if (!error && ::rename(temporary.c_str(), to.c_str()) != 0) error = errno;
    if (error) {
      ::unlink(temporary.c_str());
      Fail(relative, ErrorText(error));
      return;
    }
    Report(Outcome::kCopied, relative);
  }

  const SyncSettings& s_;
  const MirrorHooks& hooks_;
  std::string source_, destination_;
  std::set<std::string> prepared_;
  MirrorTotals totals_;
};

}  // namespace

MirrorTotals Mirror(const SyncSettings& settings, const MirrorHooks& hooks) {
  return Mirrorer(settings, hooks).Run();
}

}  // namespace sync_program
