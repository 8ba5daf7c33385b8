/*
 * Turns a member name into a checked relative path and creates the file or folder below a given
 * root. SafeMemberPath judges the text alone; WalkFolders then goes down one component at a time
 * through open descriptors, so links on disk are caught as well. Both creating functions need the
 * two steps in this order. Errors travel in errno, which is saved around each close that could
 * change it.
 */
#include "platform/member_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace platform {
namespace {

bool IsSeparator(char c) {
  return c == '/' || c == '\\';
}

// Splits at '/' only, which is enough for the output of SafeMemberPath. The views point into
// `path`, so that string must outlive them.
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = start;
    while (end < path.size() && path[end] != '/') ++end;
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Opens (making it when missing) each folder of `parts` below `dirFd`, never through a link;
// returns the descriptor of the last one, or -1 with errno. Closes `dirFd` unless it is the
// caller's root.
int WalkFolders(int rootFd, const std::vector<std::string_view>& parts, size_t count) {
  int current = rootFd;
  for (size_t i = 0; i < count; ++i) {
    const std::string name(parts[i]);
    // An existing entry is accepted here whatever it is; the openat below decides whether it is a
    // real folder.
    if (mkdirat(current, name.c_str(), 0755) != 0 && errno != EEXIST) {
      const int saved = errno;
      if (current != rootFd) close(current);
      errno = saved;
      return -1;
    }
    // Opening relative to the held descriptor ties each step to the folder already reached, even
    // if its path is renamed meanwhile.
    const int next = openat(current, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    const int saved = errno;
    if (current != rootFd) close(current);
    if (next < 0) {
      // A link where a folder should be reads as ENOTDIR with O_DIRECTORY|O_NOFOLLOW.
      errno = saved == ENOTDIR ? ELOOP : saved;
      return -1;
    }
    current = next;
  }
  return current;
}

}  // namespace

// The name "a\.\b//c.jpg" gives "a/b/c.jpg". A ".." is refused even where it would stay inside, as
// in "a/../b".
std::optional<std::string> SafeMemberPath(std::string_view name) {
  if (name.empty() || IsSeparator(name.front())) return std::nullopt;
  // A drive ("C:") or any other colon prefix in the first component names another root.
  for (char c : name) {
    if (IsSeparator(c)) break;
    if (c == ':') return std::nullopt;
  }
  std::string out;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::string_view part = name.substr(start, end - start);
    start = end + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") return std::nullopt;
    // The bytes are compared as unsigned; as signed char, UTF-8 bytes from 0x80 up could be
    // negative and would count as control characters.
    for (unsigned char c : part)
      if (c < 0x20 || c == 0x7f) return std::nullopt;
    if (!out.empty()) out += '/';
    out += part;
  }
  // A name such as "./" leaves nothing. Refusing it guarantees the callers at least one component,
  // which parts.size() - 1 and parts.back() rely on.
  if (out.empty()) return std::nullopt;
  return out;
}

int CreateMemberFile(const std::string& folder, std::string_view name, std::string* createdPath) {
  const std::optional<std::string> relative = SafeMemberPath(name);
  if (!relative) {
    errno = EINVAL;
    return -1;
  }
  const int root = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return -1;
  const std::vector<std::string_view> parts = Components(*relative);
  // All components but the last are folders. For a bare file name the count is 0 and WalkFolders
  // returns `root` itself, hence the comparison before `parent` is closed.
  const int parent = WalkFolders(root, parts, parts.size() - 1);
  if (parent < 0) {
    const int saved = errno;
    close(root);
    errno = saved;
    return -1;
  }
  const std::string leaf(parts.back());
  const int fd =
      openat(parent, leaf.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  const int saved = errno;
  if (parent != root) close(parent);
  close(root);
  errno = saved;
  if (fd >= 0 && createdPath) {
    *createdPath = folder;
    if (createdPath->empty() || createdPath->back() != '/') *createdPath += '/';
    *createdPath += *relative;
  }
  return fd;
}

bool CreateMemberFolder(const std::string& folder, std::string_view name) {
  const std::optional<std::string> relative = SafeMemberPath(name);
  if (!relative) {
    errno = EINVAL;
    return false;
  }
  const int root = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root < 0) return false;
  const std::vector<std::string_view> parts = Components(*relative);
  // Here the last component is a folder too. One that already exists counts as success, so
  // repeated folder members do no harm.
  const int last = WalkFolders(root, parts, parts.size());
  const int saved = errno;
  if (last >= 0 && last != root) close(last);
  close(root);
  errno = saved;
  return last >= 0;
}

}  // namespace platform
