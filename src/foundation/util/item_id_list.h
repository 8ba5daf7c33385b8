#pragma once
// Item id lists: a folder or file named by a sequence of items, each a 16-bit byte count
// (the count's own two bytes included) followed by the item's bytes, ended by a count of 0.
// Our items are the UTF-8 names of the path's components below the file-system root, so the
// empty list (a lone zero count) is the root of the name space. Lists made here come from
// the C heap and are freed with ShellFree.
#include <cstddef>
#include <optional>
#include <string>

#include "platform/wintypes.h"

namespace foundation {

struct ITEMIDLIST;  // opaque: the bytes described above
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;

// Attributes asked for and answered by ParseDisplayName.
inline constexpr ULONG SFGAO_FOLDER = 0x20000000;
inline constexpr ULONG SFGAO_FILESYSTEM = 0x40000000;
// Display-name kinds: the item's own name, or the full path.
inline constexpr DWORD SHGDN_NORMAL = 0x0000;
inline constexpr DWORD SHGDN_INFOLDER = 0x0001;
inline constexpr DWORD SHGDN_FORPARSING = 0x8000;

// Bytes of the list with its closing zero count; 0 for null.
UINT GetPidlSize(LPCITEMIDLIST list);
// False when either is null or their sizes differ; else whether every item is equal.
bool IsSamePidl(LPCITEMIDLIST a, LPCITEMIDLIST b);
LPITEMIDLIST CopyPidl(LPCITEMIDLIST list);
// The parent's items, then the child's, then one zero count; null when both are null.
LPITEMIDLIST CombinePidls(LPCITEMIDLIST parent, LPCITEMIDLIST child);
// A copy without the last item; `last` (when given) gets a list of the last item alone.
LPITEMIDLIST SplitLastPidl(LPCITEMIDLIST list, LPITEMIDLIST* last);
void ShellFree(void* block);

// A list read from outside (a stored value): null unless `size` bytes hold whole items and
// the closing zero count within them, every item a valid path component.
LPITEMIDLIST PidlFromBytes(const BYTE* data, std::size_t size);

// The list of an existing absolute path (null when the path does not exist or is not
// absolute). `attributes`, when given, asks for SFGAO_ bits and receives those that hold.
LPITEMIDLIST PathToPidl(const std::string& path, ULONG* attributes = nullptr);
// The same below a folder list: a relative path is taken inside that folder.
LPITEMIDLIST ParseDisplayName(LPCITEMIDLIST folder, const std::string& path,
                              ULONG* attributes = nullptr);
// The file-system path of a list ("/" for the empty list); nullopt for null.
std::optional<std::string> PidlToPath(LPCITEMIDLIST list);
// The display name of `item` inside `folder` (null = the root): its last name, or with
// SHGDN_FORPARSING its full path; nullopt on failure.
std::optional<std::string> GetShellDisplayName(LPCITEMIDLIST folder, LPCITEMIDLIST item,
                                               DWORD flags);
// The folder a list names, as an existing folder path; nullopt when it is no folder.
std::optional<std::string> BindToShellFolder(LPCITEMIDLIST list);
std::optional<std::string> PathToShellFolder(const std::string& path);

// Owns a list for code that should not free by hand.
struct PidlDeleter {
  void operator()(ITEMIDLIST* p) const { ShellFree(p); }
};

}  // namespace foundation
