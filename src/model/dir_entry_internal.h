#pragma once
// Helpers the item record's source files share.
#include <cstdint>
#include <optional>
#include <string>

#include "model/dir_entry.h"

namespace model_detail {

// The file type of folders.
inline constexpr std::int64_t kFolderFileTypeId = 1;
// The file type of files without an extension.
inline constexpr std::int64_t kNoExtensionFileTypeId = 2;

// The last component of a path ("/" for the root).
std::string LastComponent(const std::string& path);
// The folder part of a path: "/" for a top-level name, empty without a separator.
std::string FolderPart(const std::string& path);

// The documents folder's path (empty before the special folders are bound).
std::string DocumentsPath();
// True for the item id list of the desktop folder or of the top of the name space.
bool IsTopLevelList(const void* list);

// Read modes shared by every getter that may fetch a value.
inline constexpr int kModeCatalogOrFile = 0;
inline constexpr int kModeCatalogOnly = 1;
inline constexpr int kModeReload = 2;
inline constexpr int kModeHeld = 3;
inline constexpr int kModeFileAndWrite = 4;
inline constexpr int kModeFileOnly = 5;

// Runs `op` on the target of a shortcut (false for a shortcut whose target is gone);
// nullopt for an item that is no shortcut, which then answers for itself.
template <class Op>
std::optional<bool> OnShortcutTarget(CDirEntry& item, Op op) {
  if (!item.IsShortcut()) return std::nullopt;
  const DirEntryRefCountPtr target = item.GetShortcutTarget();
  return target && op(*target);
}

}  // namespace model_detail

using model_detail::kFolderFileTypeId;
using model_detail::kNoExtensionFileTypeId;
