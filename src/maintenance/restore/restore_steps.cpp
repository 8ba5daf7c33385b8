// The disk steps of a restore. Everything a backup brings along is taken as outside bytes:
// the archive's names, the places its catalog records and the folders on the way to them.
#include "maintenance/restore/restore_steps.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <QDir>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/file_copy.h"
#include "platform/member_path.h"
#include "plugins/archive_session.h"
#include "resources/strings.h"

namespace maintenance {

namespace {

// Compared with >=, so the longest recorded path accepted has 4095 bytes.
constexpr std::size_t kPathLimit = 4096;
// Restore folders are numbered on; this many taken ones mean something else is wrong.
constexpr int kMaxRestoreFolders = 1000;

// Stops at one character, so "/" stays the root instead of turning into an empty path; "/a/b//"
// becomes "/a/b".
std::string WithoutTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// The bytes are taken as unsigned: where char is signed, the bytes of a UTF-8 name from 0x80 up
// would otherwise be negative and count as below 0x20.
bool HasControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

// The components of a safe recorded path (the last is the file's name).
std::vector<std::string> Components(std::string_view path) {
  std::vector<std::string> parts;
  // Starts behind the first character, so the caller must have made sure that it is '/'.
  // "/a/b.jpg" gives "a" and "b.jpg"; "/a//b" gives an empty part in the middle and "/a/" an empty
  // last one, which is how IsSafeRecordedPath notices doubled and trailing slashes.
  std::size_t at = 1;
  while (at <= path.size()) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    parts.emplace_back(path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

// Owns one descriptor and closes it at the end of the scope, so the early returns below need no
// cleanup; -1 means none. It cannot be copied, since two owners would close the same number twice,
// and by then the number may belong to another file.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  void Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

// Opens the folder `name` below `parent`, making it when missing; never through a link.
int OpenOrMakeFolder(int parent, const std::string& name) {
  // O_NOFOLLOW guards only the last component of a path, which is enough here because `name` is a
  // single component and `parent` is already open.
  int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0 || errno != ENOENT) {
    if (fd < 0) {
      // Linux answers ENOTDIR for a link opened with both O_DIRECTORY and O_NOFOLLOW, just as for
      // a plain file; a look at the entry itself tells the link apart and reports it as ELOOP.
      struct stat st {};
      if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        errno = ELOOP;
    }
    return fd;
  }
  // EEXIST is no failure: another process may have made the folder since the first open. The
  // second open applies the same checks to whatever stands there now.
  if (::mkdirat(parent, name.c_str(), 0755) != 0 && errno != EEXIST) return -1;
  return ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

int CopyBytes(int from, int to) {
  // The kernel copies between the two files itself where it can (no trip of the bytes
  // through this process); where it cannot, the bytes go through a buffer.
  for (;;) {
    // With null offsets the call moves both files' own positions, so the buffer loop below goes on
    // where the kernel stopped instead of starting over. Each call asks for up to 1 GiB, and 0
    // means the end of the source.
    const ssize_t copied = ::copy_file_range(from, nullptr, to, nullptr, std::size_t(1) << 30, 0);
    if (copied > 0) continue;
    if (copied == 0) return 0;
    if (errno == EINTR) continue;
    // These errors say that the kernel cannot copy between this pair of files, which the buffer
    // loop may still manage. Others, such as a full disk, would fail there too and are returned at
    // once.
    if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP &&
        errno != EBADF && errno != EPERM)
      return errno;
    break;
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (got == 0) return 0;
    // write may take fewer bytes than offered, so the rest of the buffer is offered again from
    // `done` on.
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(to, buffer + done, std::size_t(got - done));
      if (put < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      done += put;
    }
  }
}

std::string Insert(std::string text, const std::string& value) {
  // Only the first placeholder is replaced, and a text without one comes back unchanged.
  const std::size_t at = text.find("%1!s!");
  if (at != std::string::npos) text.replace(at, 5, value);
  return text;
}

// Whether the file ends as a whole ZIP archive does: with its end record (signature, fixed
// part of 22 bytes, then a comment of the length it states, up to 65535 bytes). A copy cut
// short on the way loses it, while the entries before the cut may still read well.
bool HasZipEndRecord(const std::string& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat st {};
  if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < 22)
    return false;
  // The record can begin at most 22 + 65535 = 65557 bytes before the end, so no more is read: of a
  // file of 100000 bytes, the part from offset 34443.
  const std::size_t tail = std::size_t(std::min<off_t>(st.st_size, 22 + 0xFFFF));
  std::string bytes(tail, '\0');
  if (::pread(fd.get(), bytes.data(), tail, st.st_size - off_t(tail)) != ssize_t(tail))
    return false;
  // Searches backwards from the last place where 22 bytes still fit; for a tail of 100 bytes that
  // is 78, so that at + 21 is at most 99 and stays inside the buffer.
  for (std::size_t at = tail - 22 + 1; at-- > 0;) {
    if (bytes.compare(at, 4, "PK\5\6") != 0) continue;
    // The comment's length is stored low byte first: the bytes 5 and 1 mean 5 + 256 = 261.
    const std::size_t comment =
        std::size_t(std::uint8_t(bytes[at + 20])) | std::size_t(std::uint8_t(bytes[at + 21])) << 8;
    // The record counts only when its comment ends exactly at the end of the file; a signature
    // that turns up by chance in the data or in the comment fails this and the search goes on.
    if (at + 22 + comment == tail) return true;
  }
  return false;
}

}  // namespace

std::string CreateRestoreFolder(const std::string& catalogFolder) {
  const std::string folder = WithoutTrailingSlashes(catalogFolder);
  // A name without any '/' has no parent to work in and gives an empty result. For a folder
  // directly below the root the parent is the empty string, which leads to "/Restore".
  const std::size_t slash = folder.rfind('/');
  if (folder.empty() || slash == std::string::npos) return {};
  const std::string parent = folder.substr(0, slash);
  for (int n = 0; n < kMaxRestoreFolders; ++n) {
    const std::string path = parent + "/Restore" + (n ? std::to_string(n) : std::string());
    // mkdir tests and claims the name in one step, so a folder that already exists is never taken
    // over. Only EEXIST moves on to the next number, up to "Restore999"; another error would most
    // likely meet every number alike. The folder is open to its owner alone.
    if (::mkdir(path.c_str(), 0700) == 0) return path;
    if (errno != EEXIST) return {};
  }
  return {};
}

void DeleteRestoreFolder(const std::string& folder) {
  if (folder.empty()) return;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  // From here the stream owns `fd`, and closedir closes it too; only when fdopendir fails must the
  // descriptor be closed by itself.
  if (DIR* dir = ::fdopendir(fd)) {
    // The names are gathered before anything is removed, because readdir need not give a reliable
    // listing of a folder that changes under it.
    std::vector<std::string> names;
    while (const dirent* e = ::readdir(dir)) {
      const std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      struct stat st {};
      // A link is judged as itself, so it is listed and removed while its target stays. Subfolders
      // are passed over, and one that remains makes the final rmdir fail.
      if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(st.st_mode))
        names.push_back(name);
    }
    for (const std::string& name : names) ::unlinkat(fd, name.c_str(), 0);
    ::closedir(dir);
  } else {
    ::close(fd);
  }
  ::rmdir(folder.c_str());
}

std::optional<std::uint64_t> FreeBytesOf(const std::string& folder) {
  struct statvfs vfs {};
  if (::statvfs(folder.c_str(), &vfs) != 0) return std::nullopt;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize; 1000 blocks of 4096
  // bytes are 4096000 bytes. The count is widened first so that the product is formed in 64 bits.
  return std::uint64_t(vfs.f_bavail) * vfs.f_frsize;
}

bool IsBareTableName(std::string_view name) {
  // The backslash and the colon are refused along with '/', as they separate folders and drives in
  // Windows names. The longest name accepted has 255 bytes.
  return !name.empty() && name != "." && name != ".." && name.size() < 256 &&
         name.find_first_of("/\\:") == std::string_view::npos && !HasControlCharacter(name);
}

unsigned UnzipCatalogArchive(plugins::AM_PlugIn* plugIn, const std::string& archive,
                             const std::string& restoreFolder, RestoreProgress* progress,
                             int iconControl, bool& cancelled, const FreeSpaceQuery& freeSpace) {
  // Marks the row as failed and passes the message through. A cancel uses it with 0, so its row
  // shows the failed icon as well; a success leaves the row's icon as it is.
  const auto fail = [&](unsigned message) {
    if (progress) progress->SetStepIcon(iconControl, kIconFailed);
    return message;
  };
  if (!plugIn) return fail(kStringNoArchivePlugIn);
  plugins::ArchiveSession session(plugIn);
  // The end record is looked for first, so the plug-in is not even asked to open an archive that
  // was cut short.
  if (!HasZipEndRecord(archive) || session.Open(archive, nullptr) != 0)
    return fail(kStringArchiveUnreadable);
  const std::vector<AMP_FileInfoS>& members = session.Members();
  // The whole listing is judged before anything is written: one entry that is not a bare
  // table file means the archive is not the catalog's.
  std::uint64_t total = 0;
  for (const AMP_FileInfoS& m : members) {
    if ((m.flags & AMP_FILE_FOLDER) || !IsBareTableName(plugins::ArchiveSession::NameOf(m)))
      return fail(kStringArchiveUnreadable);
    total += m.size;
  }
  if (members.empty()) return fail(kStringArchiveUnreadable);
  // Without a query, or when the query knows no answer, the step fails as if there were no room.
  const std::optional<std::uint64_t> free = freeSpace ? freeSpace(restoreFolder) : std::nullopt;
  if (!free || total > *free) return fail(kStringNoFreeSpace);
  // The bar's range stops at 65535 entries, and the positions below are capped alike; a larger
  // archive is still unpacked in full.
  const int count = int(std::min<std::size_t>(members.size(), 0xFFFF));
  if (progress) progress->SetRange(0, count);
  for (std::size_t i = 0; i < members.size(); ++i) {
    std::string written;
    if (session.ExtractToFolder(members[i], restoreFolder, &written) != 0)
      return fail(kStringArchiveUnreadable);
    ::chmod(written.c_str(), 0644);
    // The position is the index of the entry just written, so the bar reaches its end only with
    // the call after the loop. A cancel is noticed between entries, never within one, and the
    // files written so far stay in the restore folder. The 0 returned equals that of a success, so
    // the caller must look at `cancelled`.
    if (progress && !progress->SetPos(int(std::min<std::size_t>(i, 0xFFFF)))) {
      cancelled = true;
      return fail(0);
    }
  }
  if (progress && !progress->SetPos(count)) {
    cancelled = true;
    return fail(0);
  }
  return 0;
}

ThumbnailTables FindThumbnailTables(const std::string& backupFolder) {
  ThumbnailTables tables;
  const int fd = ::open(backupFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A folder that cannot be opened gives an empty set, which RestoreThumbnailTables takes as
  // nothing to copy and thus as a success.
  if (fd < 0) return tables;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return tables;
  }
  while (const dirent* e = ::readdir(dir)) {
    const std::string name = e->d_name;
    const std::string lower = Lower(name);
    // Nine characters are "thumb" and an extension with its dot, as in "thumb.dbf"; the check also
    // keeps the substr below within the name.
    if (lower.size() < 9 || lower.rfind("thumb", 0) != 0 || lower.rfind("thumbdefn", 0) == 0)
      continue;
    const std::string ext = lower.substr(lower.size() - 4);
    if (ext != ".cdx" && ext != ".dbf" && ext != ".fpt") continue;
    struct stat st {};
    if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
      continue;
    // The name is kept in its own case, since the copy must open it on a file system that may tell
    // the cases apart.
    tables.names.push_back(name);
    tables.bytes += std::uint64_t(st.st_size);
  }
  ::closedir(dir);
  // readdir gives the names in no fixed order; sorting makes the order of the copies the same each
  // time.
  std::sort(tables.names.begin(), tables.names.end());
  return tables;
}

bool RestoreThumbnailTables(const std::string& backupFolder, const std::string& restoreFolder,
                            RestoreProgress* progress, int iconControl, bool& cancelled) {
  if (progress) {
    progress->SetRange(0, 100);
    progress->SetStepIcon(iconControl, kIconCurrent);
  }
  const ThumbnailTables tables = FindThumbnailTables(backupFolder);
  // Common end of the step: sets the icon and fills the bar, for a failure too. After a cancel the
  // bar is left alone.
  const auto done = [&](bool ok) {
    if (progress) {
      progress->SetStepIcon(iconControl, ok ? kIconDone : kIconFailed);
      if (!cancelled) progress->SetPos(100);
    }
    return ok;
  };
  // Must come before the test for a whole set, because an empty set has no bytes and Complete()
  // would call it a failure. That same test keeps the division by tables.bytes below from dividing
  // by zero.
  if (tables.names.empty()) return done(true);
  if (!tables.Complete()) return done(false);
  std::uint64_t copied = 0;
  int shown = 0;
  std::vector<std::string> made;
  bool ok = true;
  for (const std::string& name : tables.names) {
    const std::string target = restoreFolder + "/" + name;
    const std::uint64_t before = copied;
    const int rc = platform::CopyFileContents(
        backupFolder + "/" + name, target, true, [&](std::uint64_t bytes, std::uint64_t) {
          copied = before + bytes;
          // The bytes of the current file count on top of the files before it: with 1000 bytes in
          // all, 100 done and 150 of the next file, this gives 25. The cap covers a file that grew
          // after it was listed.
          const int percent = int(std::min<std::uint64_t>(100, copied * 100 / tables.bytes));
          // The bar is moved only when the whole percentage rises, so a cancel is noticed at these
          // moments and not at each call.
          if (percent > shown && progress) {
            shown = percent;
            if (!progress->SetPos(percent)) {
              cancelled = true;
              return false;
            }
          }
          return true;
        });
    if (rc != 0) {
      ok = false;
      break;
    }
    made.push_back(target);
  }
  if (!ok)
    for (const std::string& path : made) ::unlink(path.c_str());
  return done(ok);
}

bool IsSafeRecordedPath(std::string_view path) {
  // The leading '/' must be checked before Components runs, as that skips the first character
  // unseen. "/" alone is too short, for it names no file.
  if (path.size() < 2 || path.size() >= kPathLimit || path.front() != '/' ||
      HasControlCharacter(path))
    return false;
  for (const std::string& part : Components(path))
    if (part.empty() || part == "." || part == ".." || part.size() > 255) return false;
  return true;
}

std::optional<std::string> BackupCopyPath(const std::string& unitFolder,
                                          std::string_view location) {
  // Leading separators of either kind are dropped, so that a location recorded as "/photos/a.jpg"
  // is looked up below the unit's folder and not below the root.
  while (!location.empty() && (location.front() == '/' || location.front() == '\\'))
    location.remove_prefix(1);
  const std::optional<std::string> relative = platform::SafeMemberPath(location);
  if (!relative || relative->empty() || unitFolder.empty()) return std::nullopt;
  return WithoutTrailingSlashes(unitFolder) + "/" + *relative;
}

int RestoreOneFile(const std::string& source, const std::string& destination, bool readOnly) {
  if (!IsSafeRecordedPath(destination)) return EINVAL;
  Fd from(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (from.get() < 0) return errno;
  struct stat st {};
  // The checks look at the opened descriptor, not at the path again, so the file judged is the
  // very file copied.
  if (::fstat(from.get(), &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) return EINVAL;
  // Walk down from the root one folder at a time, so that no folder on the way is a link
  // (a damaged backup's catalog, or a link planted in a shared folder, could else lead the
  // copy anywhere).
  const std::vector<std::string> parts = Components(destination);
  Fd folder(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() < 0) return errno;
  // The last part is the file's own name and is not walked: for "/home/u/a.jpg" the loop opens
  // "home" and then "u".
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    const int next = OpenOrMakeFolder(folder.get(), parts[i]);
    // ENOTDIR is reported as ELOOP as well, so a plain file standing where a folder is needed
    // gives the same error as a link.
    if (next < 0) return errno == ENOTDIR ? ELOOP : errno;
    folder.Reset(next);
  }
  const std::string& name = parts.back();
  struct stat existing {};
  // A missing destination makes the call fail, and the restore goes on. A regular file is accepted
  // and stays untouched until the rename replaces it.
  if (::fstatat(folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(existing.st_mode)) return ELOOP;
    if (!S_ISREG(existing.st_mode)) return EISDIR;
  }
  // The copy goes to a new hidden name beside the target and takes the target's name whole.
  std::string temporary;
  Fd to;
  for (int attempt = 0; attempt < 100 && to.get() < 0; ++attempt) {
    // The name is cut to 200 bytes so that the dot, ".restore", the process id and the attempt
    // still fit into the usual limit of 255. O_EXCL refuses a name that is taken, such as a
    // leftover, and the next attempt tries another number.
    temporary = "." + name.substr(0, 200) + ".restore" + std::to_string(::getpid()) + "-" +
                std::to_string(attempt);
    to.Reset(::openat(folder.get(), temporary.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    // `to` held no descriptor before, so Reset closed nothing and errno is still that of openat.
    if (to.get() < 0 && errno != EEXIST) return errno;
  }
  if (to.get() < 0) return EEXIST;
  int rc = CopyBytes(from.get(), to.get());
  // Only the permission bits are carried over, not the set-id or sticky ones. A source of 0644
  // becomes 0444 when read-only; a source of 0444 becomes 0644 when not.
  mode_t mode = st.st_mode & 0777;
  mode = readOnly ? (mode & ~mode_t(S_IWUSR)) : (mode | S_IWUSR);
  if (rc == 0 && ::fchmod(to.get(), mode) != 0) rc = errno;
  if (rc == 0) {
    // The times are set after the bytes, since writing would renew the modification time. A
    // failure here does not fail the restore.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(to.get(), times);
  }
  // Both names lie in the same open folder, so the rename swaps the whole file in at once and any
  // reader finds either the old file or the new one.
  if (rc == 0 && ::renameat(folder.get(), temporary.c_str(), folder.get(), name.c_str()) != 0)
    rc = errno;
  if (rc != 0) ::unlinkat(folder.get(), temporary.c_str(), 0);
  return rc;
}

void RestoreErrorLog::AddFile(const std::string& path) {
  text_ += Insert(resources::LoadString(kStringFileFailed), path);
}

void RestoreErrorLog::AddThumbnailFailure() {
  text_ += resources::LoadString(kStringThumbnailsFailed);
}

std::string RestoreErrorLog::Write(const std::string& folder) const {
  std::string where = folder;
  if (where.empty())
    where = QStandardPaths::writableLocation(QStandardPaths::CacheLocation).toStdString();
  if (where.empty() || !QDir().mkpath(QString::fromStdString(where))) return {};
  // A new file of a name no one can foresee, never one that stands there already.
  std::string path = where + "/RestoreErrorLog-XXXXXX.txt";
  // The 4 is the length of ".txt", which must follow the six X; mkstemps writes the chosen name
  // into `path`, which is returned below.
  const int fd = ::mkstemps(path.data(), 4);
  if (fd < 0) return {};
  const std::string bytes = resources::LoadString(kStringErrorLogHeading) + text_;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += std::size_t(put);
  }
  ::close(fd);
  // A log that was not written whole is removed, so an empty result leaves no half file behind.
  if (done != bytes.size()) {
    ::unlink(path.c_str());
    return {};
  }
  return path;
}

}  // namespace maintenance
