#pragma once
// Path and file-name helpers over native Linux paths: '/' separates components, the root is
// "/" or the mount point of a separate file system (network shares are mounts too), and file
// names compare with case. Extensions, being identifiers, compare without case.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/messages.h"
#include "platform/wintypes.h"

namespace foundation {

inline constexpr char kPathSeparator = '/';

// Joining, splitting, extensions.

// Appends a separator (when the path is not empty, lacks a trailing one and the name is not
// empty) and the name.
void AppendPathComponent(std::string& path, std::string_view name);
// Adds one trailing separator ('/') unless present, or removes a final one. The name keeps
// the program's own; the separator is the Linux one.
void SetTrailingBackslash(std::string& path, bool add);
// folder + separator + name; an empty name leaves the folder without a trailing separator,
// and one leading separator of the name is skipped.
std::string CombinePath(std::string_view folder, std::string_view name);
// Replaces the extension (the text after a '.' that follows the last separator), appends one
// when there is none, or removes it with its dot for an empty extension.
std::string ReplaceExtension(std::string_view path, std::string_view extension);
// True when the path's extension equals `extension` (a leading '.' ignored) without regard
// to case; a path without a '.' matches only an empty extension.
bool HasExtension(std::string_view path, std::string_view extension);
// The text after the last separator, else the whole path.
std::string_view GetFileNamePart(std::string_view path);
// The text before the last separator ("/" for a name right below the root), else empty.
std::string GetFolderPart(std::string_view path);
// Mode -1 splits at the first separator (after a leading one), any other mode at the last;
// without a separator the whole path goes to the folder (mode -1) or to the name.
void SplitPath(std::string_view path, std::string& folder, std::string& name, int mode);
// At the last separator: true; without one the whole path is the name, the folder stays
// untouched and the result is false.
bool SplitPathString(std::string_view path, std::string& folder, std::string& name);
// The absolute form of the path cut before its file part, without a trailing separator
// unless it is "/". False when the absolute path has no file part (`folder` then holds it).
bool GetFolderOfPath(std::string_view path, std::string& folder);
// The parent folder; false (path unchanged) for a root or a path without a separator.
bool GetParentPath(std::string& path);
// The same as a value: empty for a root or a path without a separator.
std::string ParentPathOf(const std::string& path);
// The path as the file system names it: symbolic links, "." and ".." resolved as far as the
// path exists, no trailing separator; empty for an empty path. Two names of one place then
// compare equal exactly (names have case here).
std::string CanonicalPath(const std::string& path);

// Roots and volumes.

// Cuts an absolute path to the mount point of its file system, with a trailing separator;
// false for an empty or relative path.
bool GetPathRoot(std::string& path);
// True for "/" and for a mount point written with its trailing separator.
bool IsRootPath(std::string_view path);
// The label of the file system mounted at `root`; false when it has none.
bool GetVolumeLabel(const std::string& root, std::string& label);
// Bytes available to the caller and the total size of the file system holding `path`.
bool GetDiskFreeSpace64(const std::string& path, UINT64* freeBytes, UINT64* totalBytes);

// Files and folders.

// True when the name is taken: a file, a folder or a link (not followed) stands there.
bool PathExists(const std::string& path);

// Last-write time (UTC) and size of a file that can be opened for reading.
bool GetFileTimeAndSize(const std::string& path, FILETIME* lastWrite, UINT64* size);
// Creates every missing folder of the path; false as soon as one cannot be made.
bool CreateDirectoryPath(const std::string& path);
// CreateDirectoryPath; on failure, unless quiet, the system's text of the error in a message
// box captioned "New Folder Failed".
bool CreateDirectoryPathOrReport(const std::string& path, bool quiet);
// CreateDirectoryPath; on failure ReportFileError with caption string 3001.
bool CreateDirectoryPathOrReportId(const std::string& path, HWND owner);
// Tries to create every prefix of the path ending at a separator and the path itself with
// `mode`, ignoring every failure.
void CreateDirectoryChain(const std::string& path, mode_t mode);
// Deletes a folder with everything below it; true at once when it does not exist. Symbolic
// links are removed as links: their targets are never entered or deleted.
bool DeleteFolderTree(const std::string& folder);
// Whether a file can be created in the folder (one is created and deleted again).
bool IsFolderWritable(const std::string& folder);
// Creates a new empty file in the per-user temporary folder whose name starts with the first
// three characters of `prefix`; its path goes to `path` (emptied first).
bool MakeTempFileName(std::string& path, std::string_view prefix);
// The path with its last component as the file system stores it; a wildcard name ('*', '?')
// is kept and joined to the resolved folder. False when the file does not exist.
bool GetLongFileName(const std::string& path, std::string& longName);
// The first of path, name_2.ext, name_3.ext, ... that does not exist (with `separator`,
// '_' for 0). With `prefixMatch` a candidate also counts as existing when any file of its
// folder starts with its name.
std::string MakeUniqueFileName(const std::string& path, char separator = 0,
                               bool prefixMatch = false);
// Refuses an empty name (string 1118), one with any of \ / : * ? " < > | (1119), and "." or
// ".." (604); with an owner window the refusal is shown (caption 1109, warning icon).
bool ValidateFileName(HWND owner, std::string_view name);

}  // namespace foundation
