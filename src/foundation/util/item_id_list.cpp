/*
 * Turns absolute paths into lists of counted items and back, and copies, joins, splits and
 * compares such lists. A list is first broken into views of its items, and those views are then
 * laid out in one new zeroed block, so the source has to stay alive until the new list is built.
 * On the way from a path, the file system is asked whether the entry exists before the path is cut
 * into components. Lists are walked by their counts alone with no known size, so bytes from
 * outside have to pass PidlFromBytes first.
 */
#include "foundation/util/item_id_list.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace foundation {
namespace {

const BYTE* Bytes(LPCITEMIDLIST list) {
  return reinterpret_cast<const BYTE*>(list);
}

// Copied with memcpy because items may have odd lengths, which leaves the next count at an odd
// address. With a first item "a" (3 bytes), the second count starts at offset 3.
WORD ReadCount(const BYTE* p) {
  WORD count;
  std::memcpy(&count, p, sizeof count);
  return count;
}

// The zero fill doubles as the closing count in Build, FromComponents and PidlFromBytes. The block
// has to come from the malloc family because ShellFree passes it to free.
LPITEMIDLIST Allocate(std::size_t size) {
  return static_cast<LPITEMIDLIST>(std::calloc(1, size));
}

// The items of a list as (pointer, byte count with the count word).
std::vector<std::pair<const BYTE*, WORD>> Items(LPCITEMIDLIST list) {
  // The pairs point into the list itself and are valid just as long as it is. A null list gives no
  // items, the same as the empty list.
  std::vector<std::pair<const BYTE*, WORD>> items;
  for (const BYTE* p = Bytes(list); p; p += ReadCount(p)) {
    const WORD count = ReadCount(p);
    if (count == 0) break;
    items.emplace_back(p, count);
  }
  return items;
}

LPITEMIDLIST Build(const std::vector<std::pair<const BYTE*, WORD>>& items) {
  // Two bytes are set aside for the closing zero count, so no items at all still give a valid
  // empty list.
  std::size_t size = 2;
  for (const auto& item : items) size += item.second;
  LPITEMIDLIST list = Allocate(size);
  if (!list) return nullptr;
  BYTE* out = reinterpret_cast<BYTE*>(list);
  for (const auto& item : items) {
    std::memcpy(out, item.first, item.second);
    out += item.second;
  }
  return list;  // calloc left the closing zero count
}

// A '/' inside an item would turn into two components in PidlToPath, and a zero byte would end the
// path early when it is handed to stat.
bool IsValidComponent(const BYTE* name, std::size_t size) {
  if (size == 0) return false;
  if ((size == 1 && name[0] == '.') || (size == 2 && name[0] == '.' && name[1] == '.'))
    return false;
  for (std::size_t i = 0; i < size; ++i)
    if (name[i] == '/' || name[i] == 0) return false;
  return true;
}

// Splits an absolute path into its components; nullopt for "." or ".." components.
std::optional<std::vector<std::string>> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    // Empty pieces are skipped, so "/a//b/" gives "a" and "b", and "/" gives no parts, which
    // becomes the empty list.
    if (end > start) {
      std::string part = path.substr(start, end - start);
      if (part == "." || part == "..") return std::nullopt;
      parts.push_back(std::move(part));
    }
    start = end + 1;
  }
  return parts;
}

// The name "ab" becomes a count of 4 followed by its two bytes; with the closing count the whole
// list takes 6 bytes.
LPITEMIDLIST FromComponents(const std::vector<std::string>& parts) {
  std::size_t size = 2;
  for (const std::string& part : parts) {
    if (part.size() + 2 > 0xFFFF) return nullptr;  // an item count is 16 bits
    size += part.size() + 2;
  }
  LPITEMIDLIST list = Allocate(size);
  if (!list) return nullptr;
  BYTE* out = reinterpret_cast<BYTE*>(list);
  for (const std::string& part : parts) {
    const WORD count = static_cast<WORD>(part.size() + 2);
    std::memcpy(out, &count, 2);
    std::memcpy(out + 2, part.data(), part.size());
    out += count;
  }
  return list;
}

}  // namespace

UINT GetPidlSize(LPCITEMIDLIST list) {
  if (!list) return 0;
  UINT size = 2;
  for (const auto& item : Items(list)) size += item.second;
  return size;
}

bool IsSamePidl(LPCITEMIDLIST a, LPCITEMIDLIST b) {
  if (!a || !b) return false;
  // Equal sizes have to be established first, since memcmp then stays within both blocks.
  const UINT size = GetPidlSize(a);
  if (size != GetPidlSize(b)) return false;
  return std::memcmp(a, b, size) == 0;
}

LPITEMIDLIST CopyPidl(LPCITEMIDLIST list) {
  if (!list) return nullptr;
  return Build(Items(list));
}

LPITEMIDLIST CombinePidls(LPCITEMIDLIST parent, LPCITEMIDLIST child) {
  if (!parent && !child) return nullptr;
  // A single null list counts as empty here, so the result is a copy of the other one.
  auto items = Items(parent);
  const auto more = Items(child);
  items.insert(items.end(), more.begin(), more.end());
  return Build(items);
}

LPITEMIDLIST SplitLastPidl(LPCITEMIDLIST list, LPITEMIDLIST* last) {
  if (last) *last = nullptr;
  if (!list) return nullptr;
  auto items = Items(list);
  // For the empty list `last` stays null and the result is another empty list. The source is not
  // changed; both results are separate blocks that the caller frees.
  if (!items.empty()) {
    if (last) *last = Build({items.back()});
    items.pop_back();
  }
  return Build(items);
}

void ShellFree(void* block) {
  std::free(block);
}

LPITEMIDLIST PidlFromBytes(const BYTE* data, std::size_t size) {
  if (!data) return nullptr;
  std::size_t at = 0;
  while (at + 2 <= size) {
    const WORD count = ReadCount(data + at);
    // Bytes after the closing count are ignored: the copy ends with it.
    if (count == 0) {
      LPITEMIDLIST list = Allocate(at + 2);
      if (list) std::memcpy(list, data, at);
      return list;
    }
    // The smallest item is 3 bytes, a count and one character. The loop condition keeps `at` below
    // `size`, so the subtraction cannot wrap.
    if (count < 3 || count > size - at) return nullptr;
    if (!IsValidComponent(data + at + 2, count - 2u)) return nullptr;
    at += count;
  }
  return nullptr;  // no closing zero count within the bytes
}

LPITEMIDLIST PathToPidl(const std::string& path, ULONG* attributes) {
  return ParseDisplayName(nullptr, path, attributes);
}

LPITEMIDLIST ParseDisplayName(LPCITEMIDLIST folder, const std::string& path, ULONG* attributes) {
  std::string full = path;
  // A relative path needs a folder: "b" below "/a" becomes "/a/b", and below the root "/b",
  // without a doubled separator.
  if (full.empty() || full[0] != '/') {
    const auto base = PidlToPath(folder);
    if (!folder || !base) return nullptr;
    full = (*base == "/" ? "" : *base) + "/" + path;
  }
  // stat follows links, so a link to a folder is reported as a folder and a link without a target
  // gives null. On failure `attributes` is left as it was.
  struct stat st {};
  if (::stat(full.c_str(), &st) != 0) return nullptr;
  const auto parts = Components(full);
  if (!parts) return nullptr;
  if (attributes) {
    ULONG found = SFGAO_FILESYSTEM;
    if (S_ISDIR(st.st_mode)) found |= SFGAO_FOLDER;
    *attributes &= found;
  }
  return FromComponents(*parts);
}

std::optional<std::string> PidlToPath(LPCITEMIDLIST list) {
  if (!list) return std::nullopt;
  std::string path;
  for (const auto& item : Items(list)) {
    path += '/';
    path.append(reinterpret_cast<const char*>(item.first + 2), item.second - 2u);
  }
  return path.empty() ? std::string("/") : path;
}

std::optional<std::string> GetShellDisplayName(LPCITEMIDLIST folder, LPCITEMIDLIST item,
                                               DWORD flags) {
  if (!item) return std::nullopt;
  // Both branches give a new list, so the deleter can free it without touching the caller's lists.
  std::unique_ptr<ITEMIDLIST, PidlDeleter> full(folder ? CombinePidls(folder, item)
                                                       : CopyPidl(item));
  auto path = PidlToPath(full.get());
  if (!path) return std::nullopt;
  if (flags & SHGDN_FORPARSING) return path;
  // The root has no last name; cutting after its '/' would leave an empty text.
  if (*path == "/") return path;
  return path->substr(path->rfind('/') + 1);
}

std::optional<std::string> BindToShellFolder(LPCITEMIDLIST list) {
  auto path = PidlToPath(list);
  if (!path) return std::nullopt;
  struct stat st {};
  if (::stat(path->c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
  return path;
}

std::optional<std::string> PathToShellFolder(const std::string& path) {
  // A null list from a path that could not be parsed passes through as nullopt.
  std::unique_ptr<ITEMIDLIST, PidlDeleter> list(PathToPidl(path));
  return BindToShellFolder(list.get());
}

}  // namespace foundation
