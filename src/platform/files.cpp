#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "platform/datetime.h"
#include "platform/last_error.h"
#include "platform/text_case.h"
#include "platform/utf8.h"

namespace platform {

mode_t NewFileMode() {
  mode_t mask = 022;
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[128];
    while (std::fgets(line, sizeof line, status)) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = mode_t(value);
        break;
      }
    }
    std::fclose(status);
  }
  return 0666 & ~mask;
}
namespace {

bool InGroup(gid_t gid) {
  if (gid == ::getegid()) return true;
  gid_t groups[256];
  const int n = ::getgroups(256, groups);
  return std::find(groups, groups + std::max(n, 0), gid) != groups + std::max(n, 0);
}

// Write permission for the current user, judged by the mode bits that apply to them.
bool UserMayWrite(const struct statx& st, uid_t user) {
  if (st.stx_uid == user) return st.stx_mode & S_IWUSR;
  if (InGroup(st.stx_gid)) return st.stx_mode & S_IWGRP;
  return st.stx_mode & S_IWOTH;
}

FILETIME FromStatx(const statx_timestamp& t) {
  return FileTimeFromUnix(t.tv_sec, t.tv_nsec);
}

bool StatPath(const std::string& path, struct statx* st) {
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, st) == 0) return true;
  // A link whose target is gone is still listed, with the link's own data.
  return errno == ENOENT && ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW,
                                    STATX_BASIC_STATS | STATX_BTIME, st) == 0;
}

// `user` is the effective user, asked once by a caller that fills many entries.
void Fill(const struct statx& st, const std::string& name, FindData* data,
          uid_t user = ::geteuid()) {
  const bool dir = S_ISDIR(st.stx_mode);
  DWORD attributes = 0;
  if (dir) attributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (!name.empty() && name[0] == '.' && name != "." && name != "..")
    attributes |= FILE_ATTRIBUTE_HIDDEN;
  if (!dir && !UserMayWrite(st, user)) attributes |= FILE_ATTRIBUTE_READONLY;
  if (!dir && !S_ISREG(st.stx_mode) && !S_ISLNK(st.stx_mode))
    attributes |= FILE_ATTRIBUTE_SYSTEM;  // devices, pipes
  if (attributes == 0) attributes = FILE_ATTRIBUTE_NORMAL;
  data->attributes = attributes;
  data->lastWriteTime = FromStatx(st.stx_mtime);
  data->lastAccessTime = FromStatx(st.stx_atime);
  data->creationTime = (st.stx_mask & STATX_BTIME) ? FromStatx(st.stx_btime) : data->lastWriteTime;
  data->size = dir ? 0 : st.stx_size;
  data->name = name;
}

// StatPath for an entry of an open folder.
bool StatAt(int folder, const char* name, struct statx* st) {
  if (::statx(folder, name, 0, STATX_BASIC_STATS | STATX_BTIME, st) == 0) return true;
  return errno == ENOENT &&
         ::statx(folder, name, AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, st) == 0;
}

// Whether a listed entry is a folder: the listing's own word, or (a link, or a file system
// that does not say) the entry's stat, which `st` then holds with `statted` set. False when
// the entry went meanwhile.
bool EntryIsFolder(int folder, const dirent& entry, struct statx* st, bool* statted,
                   bool* isFolder) {
  *statted = false;
  *isFolder = entry.d_type == DT_DIR;
  if (entry.d_type != DT_UNKNOWN && entry.d_type != DT_LNK) return true;
  if (!StatAt(folder, entry.d_name, st)) return false;
  *statted = true;
  *isFolder = S_ISDIR(st->stx_mode);
  return true;
}

// Sorts a folder's entries in FileFinder's order: by case-folded name, the name as it is
// breaking ties. Each name is folded once: folding inside the comparison would fold every
// name some thirty times over in a folder of ten thousand.
template <class Entry, class NameOf>
void SortByName(std::vector<Entry>& entries, NameOf nameOf) {
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i)
    keys.emplace_back(FoldCase(nameOf(entries[i])), i);
  std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first
                              : nameOf(entries[a.second]) < nameOf(entries[b.second]);
  });
  std::vector<Entry> sorted;
  sorted.reserve(entries.size());
  for (const auto& key : keys) sorted.push_back(std::move(entries[key.second]));
  entries.swap(sorted);
}

// The error for a path that could not be found: whether its folder exists decides.
DWORD MissingError(const std::string& path) {
  const auto parent = std::filesystem::path(path).parent_path();
  std::error_code ec;
  return parent.empty() || std::filesystem::is_directory(parent, ec) ? ERROR_FILE_NOT_FOUND
                                                                     : ERROR_PATH_NOT_FOUND;
}

bool FailFor(const std::string& path) {
  const int err = errno;
  SetLastError(err == ENOENT ? MissingError(path) : ErrorFromErrno(err), err);
  return false;
}

// Matches code points, so '?' stands for one character, not one byte.
bool Match(const std::u32string& p, std::size_t pi, const std::u32string& n, std::size_t ni) {
  while (pi < p.size()) {
    if (p[pi] == U'*') {
      while (pi < p.size() && p[pi] == U'*') ++pi;
      if (pi == p.size()) return true;
      for (std::size_t k = ni; k <= n.size(); ++k)
        if (Match(p, pi, n, k)) return true;
      return false;
    }
    if (ni == n.size() || (p[pi] != U'?' && p[pi] != n[ni])) return false;
    ++pi;
    ++ni;
  }
  return ni == n.size();
}

std::u32string CodePoints(const std::string& s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    char32_t cp;
    const std::size_t len = utf8::Decode(s, i, &cp);
    // A stray byte stands for itself, kept apart from every real character.
    if (len == 0) cp = 0xDC00 + static_cast<unsigned char>(s[i]);
    out += cp;
    i += len ? len : 1;
  }
  return out;
}

}  // namespace

bool MatchesWildcard(const std::string& pattern, const std::string& name) {
  if (pattern == "*.*" || pattern == "*") return true;
  return Match(CodePoints(FoldCase(pattern)), 0, CodePoints(FoldCase(name)), 0);
}

bool FileFinder::FindFirst(const std::string& pattern) {
  return FindFirst(pattern, {});
}

bool FileFinder::FindFirst(const std::string& pattern, const EntryFilter& wanted) {
  Close();
  const std::size_t slash = pattern.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : pattern.substr(0, slash);
  const std::string name = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
  const bool wildcard = name.find_first_of("*?") != std::string::npos;
  const uid_t user = ::geteuid();
  if (!wildcard) {
    // A plain name: the entry itself, spelt as the folder holds it.
    struct statx st;
    if (name.empty() || !StatPath(pattern, &st)) return FailFor(pattern);
    FindData data;
    Fill(st, name, &data, user);
    if (wanted && !wanted(name, data.IsDirectory())) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return false;
    }
    entries_.push_back(std::move(data));
  } else {
    DIR* dir = OpenFolderListing(folder);
    if (!dir) {
      const int err = errno;
      SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err),
                   err);
      return false;
    }
    // Each entry is asked relative to the open folder, as find does: a full path would make
    // the kernel walk every component of the folder again for each of thousands of files.
    const int at = ::dirfd(dir);
    for (;;) {
      // A read that fails part-way (a failing disk, a volume gone) fails the listing: a
      // shorter listing would be taken for files that were removed.
      errno = 0;
      const dirent* entry = ::readdir(dir);
      if (!entry) break;
      if (!MatchesWildcard(name, entry->d_name)) continue;
      struct statx st;
      bool known = false;
      if (wanted) {
        bool isFolder = false;
        if (!EntryIsFolder(at, *entry, &st, &known, &isFolder)) continue;  // gone meanwhile
        if (!wanted(entry->d_name, isFolder)) continue;
      }
      if (!known && !StatAt(at, entry->d_name, &st)) continue;  // gone meanwhile
      FindData data;
      Fill(st, entry->d_name, &data, user);
      entries_.push_back(std::move(data));
    }
    const int readError = errno;
    ::closedir(dir);
    if (readError != 0) {
      Close();
      SetLastError(ErrorFromErrno(readError), readError);
      return false;
    }
  }
  if (entries_.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  SortByName(entries_, [](const FindData& data) -> const std::string& { return data.name; });
  index_ = 0;
  return true;
}

bool FileFinder::FindFirstEach(const std::string& folder) {
  Close();
  DIR* dir = OpenFolderListing(folder);
  if (!dir) {
    const int err = errno;
    SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err), err);
    return false;
  }
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir);
    if (!entry) break;
    names_.emplace_back(entry->d_name);
  }
  const int readError = errno;
  // The folder stays open for the stats of the walk.
  folder_ = readError == 0 ? ::fcntl(::dirfd(dir), F_DUPFD_CLOEXEC, 0) : -1;
  const int dupError = errno;
  ::closedir(dir);
  if (readError != 0 || folder_ < 0) {
    Close();
    const int err = readError != 0 ? readError : dupError;
    SetLastError(ErrorFromErrno(err), err);
    return false;
  }
  SortByName(names_, [](const std::string& name) -> const std::string& { return name; });
  lazy_ = true;
  index_ = 0;
  if (StatNext()) return true;
  Close();
  SetLastError(ERROR_FILE_NOT_FOUND);
  return false;
}

bool FileFinder::StatNext() {
  const uid_t user = ::geteuid();
  while (index_ < names_.size()) {
    std::string& name = names_[index_++];
    struct statx st;
    if (!StatAt(folder_, name.c_str(), &st)) continue;  // gone meanwhile
    Fill(st, name, &current_, user);
    std::string().swap(name);  // the walk lets go of what it has passed
    return true;
  }
  return false;
}

DIR* OpenFolderListing(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    const int err = errno;
    ::close(fd);
    errno = err;
  }
  return dir;
}

bool AnyFolderEntry(const std::string& folder,
                    const std::function<bool(const std::string& name, bool isFolder)>& visit) {
  DIR* dir = OpenFolderListing(folder);
  if (!dir) return false;
  const int at = ::dirfd(dir);
  bool found = false;
  while (!found) {
    const dirent* entry = ::readdir(dir);
    if (!entry) break;
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct statx st;
    bool statted = false, isFolder = false;
    if (!EntryIsFolder(at, *entry, &st, &statted, &isFolder)) continue;  // gone meanwhile
    found = visit(name, isFolder);
  }
  ::closedir(dir);
  return found;
}

bool FileFinder::FindNext() {
  if (lazy_) {
    if (StatNext()) return true;
    SetLastError(ERROR_NO_MORE_FILES);
    return false;
  }
  if (index_ + 1 >= entries_.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return false;
  }
  ++index_;
  return true;
}

void FileFinder::Close() {
  entries_.clear();
  index_ = 0;
  lazy_ = false;
  names_.clear();
  if (folder_ >= 0) ::close(folder_);
  folder_ = -1;
}

bool GetFileData(const std::string& path, FindData* data) {
  struct statx st;
  if (!StatPath(path, &st)) return FailFor(path);
  const std::size_t slash = path.rfind('/');
  Fill(st, slash == std::string::npos ? path : path.substr(slash + 1), data);
  return true;
}

DWORD GetFileAttributes(const std::string& path) {
  FindData data;
  return GetFileData(path, &data) ? data.attributes : INVALID_FILE_ATTRIBUTES;
}

bool SetFileAttributes(const std::string& path, DWORD attributes) {
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return FailFor(path);
  mode_t mode = st.st_mode & 07777;
  if (attributes & FILE_ATTRIBUTE_READONLY)
    mode &= ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH);
  else if (!(mode & (S_IWUSR | S_IWGRP | S_IWOTH)))
    mode |= S_IWUSR;
  if (::chmod(path.c_str(), mode) != 0) return FailFor(path);
  return true;
}

bool GetFileTimes(const std::string& path, FILETIME* creation, FILETIME* lastAccess,
                  FILETIME* lastWrite) {
  FindData data;
  if (!GetFileData(path, &data)) return false;
  if (creation) *creation = data.creationTime;
  if (lastAccess) *lastAccess = data.lastAccessTime;
  if (lastWrite) *lastWrite = data.lastWriteTime;
  return true;
}

bool SetFileTimes(const std::string& path, const FILETIME*, const FILETIME* lastAccess,
                  const FILETIME* lastWrite) {
  timespec times[2];
  times[0] = lastAccess ? TimespecFromFileTime(*lastAccess) : timespec{0, UTIME_OMIT};
  times[1] = lastWrite ? TimespecFromFileTime(*lastWrite) : timespec{0, UTIME_OMIT};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) return FailFor(path);
  return true;
}

bool GetFileSize64(const std::string& path, UINT64* size) {
  FindData data;
  if (!GetFileData(path, &data)) return false;
  if (size) *size = data.size;
  return true;
}

bool CreateDirectory(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) == 0) return true;
  const int err = errno;
  SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : ErrorFromErrno(err), err);
  return false;
}

bool CreateDirectories(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (std::filesystem::is_directory(path, ec)) return true;
  if (ec) {
    SetLastErrorFromErrno(ec.value());
  } else {
    SetLastError(ERROR_ALREADY_EXISTS);
  }
  return false;
}

}  // namespace platform
