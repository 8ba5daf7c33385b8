/*
 * Takes paths apart and joins them as text, and queries, creates and deletes the files and folders
 * they name. Most text functions work on the characters alone, but the root and parent functions
 * also consult the mount table, because a mount point counts as a root as well as "/". Several
 * functions that fail in a system call store its errno as the last error, which the reporting
 * variants then show in a message box.
 */
#include "foundation/util/path_helpers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <filesystem>
#include <vector>

#include "foundation/util/message_box.h"
#include "foundation/util/mount_points.h"
#include "platform/datetime.h"
#include "platform/last_error.h"
#include "platform/text_case.h"
#include "platform/utf8.h"

namespace foundation {
namespace {

bool EndsWithSeparator(std::string_view p) {
  return !p.empty() && p.back() == kPathSeparator;
}

// Removes the entries of the open folder `dir` (consumed) depth first, never following links.
bool EmptyFolderAt(int dirFd) {
  // fdopendir takes over the descriptor, so closedir closes it at the end; when it fails, the
  // descriptor still has to be closed by hand.
  DIR* dir = fdopendir(dirFd);
  if (!dir) {
    close(dirFd);
    return false;
  }
  while (dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    struct stat st {};
    if (fstatat(dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (S_ISDIR(st.st_mode)) {
      // Entries are opened relative to the open folder rather than by full path. O_NOFOLLOW makes
      // the open fail if the entry has become a link since it was examined.
      const int child =
          openat(dirfd(dir), entry->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (child >= 0) EmptyFolderAt(child);
      // A child that could not be emptied stays, because this call refuses a folder with entries.
      // The rmdir in DeleteFolderTree then fails too and reports the error.
      unlinkat(dirfd(dir), entry->d_name, AT_REMOVEDIR);
    } else {
      unlinkat(dirfd(dir), entry->d_name, 0);  // files and links alike; failures ignored
    }
  }
  closedir(dir);
  return true;
}

}  // namespace

void AppendPathComponent(std::string& path, std::string_view name) {
  // "a" and "b" give "a/b", "/" and "b" give "/b", and an empty name adds nothing. A separator at
  // the front of the name is kept, unlike in CombinePath.
  if (!path.empty() && !EndsWithSeparator(path) && !name.empty()) path += kPathSeparator;
  path += name;
}

void SetTrailingBackslash(std::string& path, bool add) {
  if (add) {
    // The size test below keeps a lone "/" from becoming empty. Adding to an empty path gives "/".
    if (!EndsWithSeparator(path)) path += kPathSeparator;
  } else if (EndsWithSeparator(path) && path.size() > 1) {
    path.pop_back();
  }
}

std::string CombinePath(std::string_view folder, std::string_view name) {
  std::string out(folder);
  // An empty name removes the folder's trailing separator: "/a/" and "" give "/a", while "/a/" and
  // "/b" give "/a/b".
  if (!out.empty()) SetTrailingBackslash(out, !name.empty());
  if (!name.empty() && name.front() == kPathSeparator) name.remove_prefix(1);
  out += name;
  return out;
}

std::string ReplaceExtension(std::string_view path, std::string_view extension) {
  std::string out(path);
  const std::size_t slash = out.rfind(kPathSeparator);
  const std::size_t dot = out.rfind('.');
  // A dot counts just when it follows the last separator: "/a.b/c" with "txt" becomes
  // "/a.b/c.txt". Of several extensions the last goes, so "x.tar.gz" with "zip" becomes
  // "x.tar.zip".
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  if (hasExtension) out.erase(dot);
  if (!extension.empty()) {
    out += '.';
    out += extension;
  }
  return out;
}

// The extension may be given with or without its dot, and case is ignored. An empty one matches a
// path without a dot, or one that ends in a dot.
bool HasExtension(std::string_view path, std::string_view extension) {
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return extension.empty();
  return platform::EqualsNoCase(path.substr(dot + 1), extension);
}

std::string_view GetFileNamePart(std::string_view path) {
  const std::size_t slash = path.rfind(kPathSeparator);
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string GetFolderPart(std::string_view path) {
  const std::size_t slash = path.rfind(kPathSeparator);
  if (slash == std::string_view::npos) return {};
  // The separator is kept when it is the first character, so "/a" gives "/" and not an empty
  // folder.
  return std::string(path.substr(0, slash == 0 ? 1 : slash));
}

// Mode -1 cuts at the first separator after a leading one: "/usr/lib/x" gives "/usr" and "lib/x".
// Other modes cut at the last: "/usr/lib" and "x". `path` must not be a view of either output, as
// both are cleared before it is read.
void SplitPath(std::string_view path, std::string& folder, std::string& name, int mode) {
  folder.clear();
  name.clear();
  std::size_t at;
  if (mode == -1) {
    at = path.find(kPathSeparator, !path.empty() && path.front() == kPathSeparator ? 1 : 0);
  } else {
    at = path.rfind(kPathSeparator);
  }
  if (at == std::string_view::npos) {
    (mode == -1 ? folder : name) = path;
    return;
  }
  folder = path.substr(0, at);
  name = path.substr(at + 1);
}

bool SplitPathString(std::string_view path, std::string& folder, std::string& name) {
  const std::size_t at = path.rfind(kPathSeparator);
  if (at == std::string_view::npos) {
    // `folder` keeps its earlier value here, so callers have to check the result. For "/a" the
    // result is true with an empty folder.
    name = path;
    return false;
  }
  folder = path.substr(0, at);
  name = path.substr(at + 1);
  return true;
}

bool GetFolderOfPath(std::string_view path, std::string& folder) {
  std::error_code ec;
  // A relative path is completed from the current directory, and ".." is resolved as text without
  // following links.
  std::string full =
      std::filesystem::absolute(std::filesystem::path(path), ec).lexically_normal().string();
  if (ec) full = std::string(path);
  const std::size_t slash = full.rfind(kPathSeparator);
  // A path that ends in a separator is taken as a folder itself and returned whole with false.
  if (slash == std::string::npos || slash + 1 == full.size()) {
    folder = full;
    return false;
  }
  folder = full.substr(0, slash == 0 ? 1 : slash);
  return true;
}

bool GetParentPath(std::string& path) {
  if (IsRootPath(path)) return false;
  std::string work = path;
  if (EndsWithSeparator(work)) work.pop_back();
  const std::size_t slash = work.rfind(kPathSeparator);
  if (slash == std::string::npos) return false;
  // The separator is kept for the root test, which needs it to recognize mount points, and dropped
  // afterwards for ordinary folders. "/a/b/" becomes "/a", but "/mnt/usb/x" becomes "/mnt/usb/"
  // when a file system is mounted there. `path` is changed on success alone.
  work.erase(slash + 1);
  if (!IsRootPath(work)) work.pop_back();
  path = work;
  return true;
}

std::string ParentPathOf(const std::string& path) {
  std::string parent = path;
  return GetParentPath(parent) ? parent : std::string();
}

std::string CanonicalPath(const std::string& path) {
  if (path.empty()) return {};
  std::error_code error;
  // Links are resolved in the part of the path that exists, and the rest is normalized as text. If
  // that fails, the whole path is normalized as text.
  std::filesystem::path p = std::filesystem::weakly_canonical(path, error);
  if (error) p = std::filesystem::path(path).lexically_normal();
  std::string text = p.string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

bool GetPathRoot(std::string& path) {
  if (path.empty() || path.front() != kPathSeparator) return false;
  path = MountPointOf(path);
  return true;
}

bool IsRootPath(std::string_view path) {
  if (path == "/") return true;
  // Mount points carry a trailing separator in the list, so "/mnt/usb" without one is not taken as
  // a root even when it is mounted. The list is fetched anew on each call that gets this far.
  if (!EndsWithSeparator(path)) return false;
  const auto points = MountPoints();
  return std::find(points.begin(), points.end(), path) != points.end();
}

bool GetVolumeLabel(const std::string& root, std::string& label) {
  label = VolumeLabelOf(root);
  return !label.empty();
}

bool GetDiskFreeSpace64(const std::string& path, UINT64* freeBytes, UINT64* totalBytes) {
  std::string root = path;
  if (!GetPathRoot(root)) root = path;  // used as it is when no root could be cut
  struct statvfs vfs {};
  if (statvfs(root.c_str(), &vfs) != 0) {
    platform::SetLastErrorFromErrno();
    return false;
  }
  // f_bavail counts the blocks open to ordinary users, which can be fewer than all free blocks.
  // Widening before the multiplication keeps the product in 64 bits; 1000 blocks of 4096 bytes
  // give 4,096,000.
  if (freeBytes) *freeBytes = UINT64(vfs.f_bavail) * vfs.f_frsize;
  if (totalBytes) *totalBytes = UINT64(vfs.f_blocks) * vfs.f_frsize;
  return true;
}

bool PathExists(const std::string& path) {
  struct stat st {};
  // lstat looks at the entry itself, so a link whose target is gone still counts as existing and
  // its name as taken.
  return lstat(path.c_str(), &st) == 0;
}

bool GetFileTimeAndSize(const std::string& path, FILETIME* lastWrite, UINT64* size) {
  // Asked of the entry, never by opening it: opening a FIFO waits for a writer.
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    platform::SetLastErrorFromErrno();
    return false;
  }
  if (lastWrite) *lastWrite = platform::FileTimeFromTimespec(st.st_mtim);
  if (size) *size = UINT64(st.st_size);
  return true;
}

// Builds the path one component at a time: "/a//b" makes "/a", then "/a/b". Folders made before a
// failure stay in place, and an empty path succeeds without making anything.
bool CreateDirectoryPath(const std::string& path) {
  std::string prefix;
  std::size_t start = 0;
  if (!path.empty() && path.front() == kPathSeparator) {
    prefix = "";
    start = 1;
  }
  while (start <= path.size()) {
    std::size_t end = path.find(kPathSeparator, start);
    if (end == std::string::npos) end = path.size();
    const std::string_view component(path.data() + start, end - start);
    if (!component.empty()) {
      // The first component of a relative path gets no separator in front, which would make it
      // absolute.
      if (!prefix.empty() || path.front() == kPathSeparator) prefix += kPathSeparator;
      prefix += component;
      // EEXIST is accepted because another process may create the folder between the test and
      // mkdir; the stat below then decides whether it really is a folder.
      if (!PathExists(prefix) && mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST) {
        platform::SetLastErrorFromErrno();
        return false;
      }
      // A file where a folder should be is a failure, not a folder that exists.
      struct stat st {};
      const int statResult = stat(prefix.c_str(), &st);
      if (statResult != 0 || !S_ISDIR(st.st_mode)) {
        if (statResult == 0) errno = ENOTDIR;
        platform::SetLastErrorFromErrno();
        return false;
      }
    }
    start = end + 1;
  }
  return true;
}

bool CreateDirectoryPathOrReport(const std::string& path, bool quiet) {
  const bool ok = CreateDirectoryPath(path);
  // The text comes from the last error that CreateDirectoryPath left, so nothing that changes it
  // may run in between.
  if (!ok && !quiet) ShowLastErrorMessage(nullptr, "New Folder Failed");
  return ok;
}

bool CreateDirectoryPathOrReportId(const std::string& path, HWND owner) {
  const bool ok = CreateDirectoryPath(path);
  if (!ok) ReportFileError(owner, kStringNewFolderFailed);
  return ok;
}

void CreateDirectoryChain(const std::string& path, mode_t mode) {
  std::string work = path;
  if (EndsWithSeparator(work) && work.size() > 1) work.pop_back();
  for (std::size_t at = work.find(kPathSeparator); at != std::string::npos;
       at = work.find(kPathSeparator, at + 1)) {
    // Results are ignored because existing folders fail here as a matter of course: "/a/b" tries
    // "/", "/a/" and "/a/b". Callers that need to know whether the folder exists have to test it
    // afterwards.
    mkdir(work.substr(0, at + 1).c_str(), mode);
  }
  mkdir(work.c_str(), mode);
}

bool DeleteFolderTree(const std::string& folder) {
  struct stat st {};
  // An entry that is not there counts as deleted.
  if (lstat(folder.c_str(), &st) != 0) return true;
  if (S_ISLNK(st.st_mode)) return unlink(folder.c_str()) == 0;  // the link goes, not its target
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // When the folder cannot be opened, rmdir is still tried and succeeds if it is empty. A plain
  // file fails both steps and is kept.
  if (fd >= 0) EmptyFolderAt(fd);
  if (rmdir(folder.c_str()) != 0) {
    platform::SetLastErrorFromErrno();
    return false;
  }
  return true;
}

bool IsFolderWritable(const std::string& folder) {
  std::string name = CombinePath(folder, "zavXXXXXX.tmp");
  // Creating a real file also catches read-only file systems, which permission bits do not show.
  // The 4 is the length of ".tmp", which mkstemps leaves alone while it replaces the six X
  // characters.
  const int fd = mkstemps(name.data(), 4);
  if (fd < 0) return false;
  close(fd);
  unlink(name.c_str());
  return true;
}

bool MakeTempFileName(std::string& path, std::string_view prefix) {
  path.clear();
  const std::string folder = TempFolder();
  if (folder.empty()) return false;
  // The first three characters (not bytes) of the prefix.
  std::string name =
      CombinePath(folder, std::string(platform::utf8::Left(prefix, 3)) + "XXXXXX.tmp");
  const int fd = mkstemps(name.data(), 4);
  if (fd < 0) {
    platform::SetLastErrorFromErrno();
    return false;
  }
  // The empty file is left on disk to hold the name, so the caller has to reuse or delete it. On
  // failure `path` is empty.
  close(fd);
  path = name;
  return true;
}

bool GetLongFileName(const std::string& path, std::string& longName) {
  const std::string_view name = GetFileNamePart(path);
  if (name.find_first_of("*?") != std::string_view::npos) {
    std::string folder;
    GetFolderOfPath(path, folder);
    std::string resolved;
    if (!GetLongFileName(folder, resolved)) return false;
    longName = CombinePath(resolved, name);
    return true;
  }
  if (!PathExists(path)) {
    platform::SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  std::string folder;
  if (!GetFolderOfPath(path, folder)) {  // a folder given with its trailing separator
    longName = folder;
    return true;
  }
  longName = CombinePath(folder, name);
  return true;
}

// Counts up until a name is free. "img.jpg" is followed by "img_2.jpg", since a name without a
// number counts as the first; "img_7.jpg" is followed by "img_8.jpg".
std::string MakeUniqueFileName(const std::string& path, char separator, bool prefixMatch) {
  if (separator == 0) separator = '_';
  auto exists = [&](const std::string& candidate) {
    if (PathExists(candidate)) return true;
    // With prefixMatch a name is also taken when an entry merely begins with it: "img" is blocked
    // by "img.jpg". A folder that cannot be listed blocks nothing.
    if (!prefixMatch) return false;
    std::string folder, name;
    if (!SplitPathString(candidate, folder, name)) folder = ".";
    // SplitPathString gives an empty folder for an entry directly below the root.
    if (folder.empty()) folder = "/";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      if (entry.path().filename().string().compare(0, name.size(), name) == 0) return true;
    }
    return false;
  };
  std::string candidate = path;
  while (exists(candidate)) {
    // Working on the last name alone keeps dots and separator characters in folder names out of
    // the search.
    const std::size_t nameStart = candidate.size() - GetFileNamePart(candidate).size();
    std::string name = candidate.substr(nameStart);
    const std::size_t dot = name.rfind('.');
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    std::size_t s = dot == std::string::npos ? name.size() : dot;
    // Walk back over the digits before the extension, never past the first character.
    long number = 1;
    if (s > 0) {
      std::size_t p = s - 1;
      while (p > 0 && name[p] >= '0' && name[p] <= '9') --p;
      if (name[p] == separator) {
        // from_chars leaves this 0 when there are no digits or the number does not fit, so the
        // next name ends in 1.
        number = 0;
        std::from_chars(name.data() + p + 1, name.data() + s, number);
        // The old separator and digits are cut off, so the new number replaces them instead of
        // being added behind.
        s = p;
      }
    }
    name = name.substr(0, s) + separator + std::to_string(number + 1) + extension;
    candidate = candidate.substr(0, nameStart) + name;
  }
  return candidate;
}

// Besides the characters other systems refuse, a NUL ends a name early and no file system
// here holds a name longer than NAME_MAX bytes.
bool ValidateFileName(HWND owner, std::string_view name) {
  // The limit is in bytes, so a name in non-ASCII letters reaches it with fewer characters.
  constexpr std::size_t kNameMaxBytes = NAME_MAX;
  auto isBlank = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
  };
  // The trimmed view serves just for judging: " . " is refused like ".", but the caller's name is
  // not changed and its length is measured with the blanks.
  std::string_view trimmed = name;
  while (!trimmed.empty() && isBlank(trimmed.front())) trimmed.remove_prefix(1);
  while (!trimmed.empty() && isBlank(trimmed.back())) trimmed.remove_suffix(1);
  UINT refusal = 0;
  if (trimmed.empty()) {
    refusal = kStringFileNameRequired;
  } else if (name.find_first_of("\\/:*?\"<>|") != std::string_view::npos ||
             name.find('\0') != std::string_view::npos) {
    refusal = kStringFileNameBadCharacters;
  } else if (trimmed == "." || trimmed == ".." || name.size() > kNameMaxBytes) {
    refusal = kStringFileNameInvalid;
  }
  if (!refusal) return true;
  // Without an owner window the name is refused silently, and the caller learns of it from the
  // result alone.
  if (owner) ResMessageBox(owner, refusal, kStringCannotRename, MB_ICONWARNING);
  return false;
}

}  // namespace foundation
