#pragma once
// One copy, move, shortcut, delete or rename of items, filled by whatever window or tool
// changes files and run by the hub on its target folder. The engine prunes the item list to
// the items it handled and lists the targets it made or replaced, which callers read to
// select or refresh the new items.
#include <string>
#include <vector>

#include "model/dir_entry.h"
#include "model/virtual_folder.h"
#include "platform/messages.h"
#include "platform/wintypes.h"

enum class FileOperationKind : int {
  Copy = 0,
  Move = 1,
  CreateShortcut = 2,
  Delete = 3,
  Rename = 4
};

// The progress callback of a request: (callback data, kind of report, the report record, a
// FileOperationProgress). Answers: 0 cancel everything; 1 retry the item (after a failure);
// 2 go on, overwrite or use the rewritten target name; -1 skip the item.
using FileOperationCallback = int (*)(void* data, int kind, void* record);

struct FileOperationRequest {
  FileOperationKind operation = FileOperationKind::Copy;
  HWND ownerWindow = nullptr;
  CDirRefTable items;
  FolderPtr targetFolder;
  std::string newName;
  DWORD flags = 0;
  FileOperationCallback callback = nullptr;
  void* callbackData = nullptr;
  // Full paths of the targets that did not exist before, and of those that were replaced.
  std::vector<std::string> createdTargets;
  std::vector<std::string> replacedTargets;
  // The items that are still where they were (not deleted, not moved), each with the
  // system's reason (empty when it gave none), in the order they came; the items list keeps
  // only the others.
  struct LeftItem {
    std::string path;
    std::string reason;
  };
  std::vector<LeftItem> leftBehind;
};

// Outcome codes of a file operation.
inline constexpr int kFileOperationDone = 0;
inline constexpr int kFileOperationFailed = -1;
inline constexpr int kFileOperationUnsupported = -5;  // the item cannot be renamed
inline constexpr int kFileOperationNoItem = -6;       // no item, or an unknown operation
inline constexpr int kFileOperationCancelled = -7;
inline constexpr int kFileOperationSystemError = -8;  // the errno is in the progress record
inline constexpr int kFileOperationIntoItself = -9;   // a folder copied or moved into itself
inline constexpr int kFileOperationNoTargetFolder = -10;
inline constexpr int kFileOperationCopySkipped = -11;  // an existing target was not replaced
inline constexpr int kFileOperationMoveSkipped = -14;
inline constexpr int kFileOperationNoLocalFile = -15;
inline constexpr int kFileOperationPathTooLong = -16;
inline constexpr int kFileOperationPartly = -17;     // some items went, the rest are left behind
inline constexpr int kFileOperationLeftOut = -1000;  // nothing to do for the item

// Bits of a request's flags.
namespace FileOperationFlags {
inline constexpr DWORD DeletePermanently = 0x02;      // delete without the trash
inline constexpr DWORD NoConfirmFiles = 0x04;         // delete: files need no confirmation
inline constexpr DWORD NoConfirmFolders = 0x08;       // delete: folders need no confirmation
inline constexpr DWORD NoConfirmReadOnly = 0x10;      // read-only items need no confirmation
inline constexpr DWORD NoRemoveNotification = 0x20;   // listeners are not told of dropped items
inline constexpr DWORD WarnOnExtensionChange = 0x40;  // rename: ask before the extension changes
}  // namespace FileOperationFlags
