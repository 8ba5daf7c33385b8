#pragma once
// One copy, move, shortcut, delete or rename of items, filled by whatever window or tool
// changes files and run by the hub on its target folder. What the engine needs beyond
// these fields joins the request with the engine.
#include <string>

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

// The progress callback of a request: (callback data, kind of report, the report record).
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
};

// Outcome codes of a file operation.
inline constexpr int kFileOperationDone = 0;
inline constexpr int kFileOperationUnsupported = -5;
inline constexpr int kFileOperationCancelled = -7;
inline constexpr int kFileOperationTargetGone = -9;
inline constexpr int kFileOperationNameTooLong = -15;
inline constexpr int kFileOperationUnreachable = -16;

// Bits of a request's flags.
namespace FileOperationFlags {
inline constexpr DWORD DeletePermanently = 0x02;      // delete without the trash
inline constexpr DWORD NoConfirmFiles = 0x04;         // delete: files need no confirmation
inline constexpr DWORD NoConfirmFolders = 0x08;       // delete: folders need no confirmation
inline constexpr DWORD NoConfirmReadOnly = 0x10;      // read-only items need no confirmation
inline constexpr DWORD NoRemoveNotification = 0x20;   // listeners are not told of dropped items
inline constexpr DWORD WarnOnExtensionChange = 0x40;  // rename: ask before the extension changes
}  // namespace FileOperationFlags
