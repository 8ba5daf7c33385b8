#pragma once
// Files as the browsing, catalogue and maintenance code looks at them, in place of
// FindFirstFile and the attribute and time calls: folder enumeration with attributes,
// sizes and FILETIME times; attributes, times and sizes of one path; folder creation.
//
// Linux has no attribute bits: a name starting with '.' is hidden; a file the user has no
// write permission for (by its owner, group and other bits) is read-only.
#include <dirent.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace platform {

// The mode a new file of this process gets: 0666 less the process's umask, read without
// changing it (umask(2) changes it for every thread for a moment, so a file another thread
// made meanwhile would come out writable by all).
mode_t NewFileMode();

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x01;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x02;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x04;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x20;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

struct FindData {
  DWORD attributes = 0;
  FILETIME creationTime;  // the birth time where the file system keeps one, else the last write
  FILETIME lastAccessTime;
  FILETIME lastWriteTime;
  UINT64 size = 0;   // 0 for folders
  std::string name;  // the name alone, without its folder
  DWORD SizeHigh() const { return DWORD(size >> 32); }
  DWORD SizeLow() const { return DWORD(size); }
  bool IsDirectory() const { return attributes & FILE_ATTRIBUTE_DIRECTORY; }
};

// Enumerates the entries of a folder whose names match a pattern. The pattern is a path
// whose last component may hold '*' (any run) and '?' (any one character), compared without
// regard to case as the program's users expect; "*.*" matches every name. Entries come in
// name order; "." and ".." are included when the pattern matches them. Links are followed.
class FileFinder {
 public:
  // Asked of each matching entry, with its name and whether it is a folder (as the listing
  // tells, links followed), before the entry is looked at more closely: false leaves it out.
  using EntryFilter = std::function<bool(const std::string& name, bool isFolder)>;

  // False with ERROR_PATH_NOT_FOUND when the folder is missing, ERROR_FILE_NOT_FOUND when
  // nothing matches, and with the read's error when the folder fails part-way.
  bool FindFirst(const std::string& pattern);
  // Only the entries `wanted` admits, each stat'ed only once admitted: a listing that keeps
  // the folders among a million files reads the folder once, not the million files' data.
  bool FindFirst(const std::string& pattern, const EntryFilter& wanted);
  // Every entry of `folder` ("." and ".." too) in the same order, each stat'ed only when the
  // walk reaches it: the first entries of a folder of a million files are there after one
  // read of its names, not after a million stats. An entry gone by then is passed over.
  bool FindFirstEach(const std::string& folder);
  // False with ERROR_NO_MORE_FILES after the last entry.
  bool FindNext();
  const FindData& Data() const { return lazy_ ? current_ : entries_[index_]; }
  void Close();

  FileFinder() = default;
  ~FileFinder() { Close(); }
  FileFinder(const FileFinder&) = delete;
  FileFinder& operator=(const FileFinder&) = delete;

 private:
  // The next entry of a walk by name that can still be stat'ed, into `current_`.
  bool StatNext();

  std::vector<FindData> entries_;
  std::size_t index_ = 0;
  // A walk by name: the sorted names, the folder held open for their stats, the entry now.
  bool lazy_ = false;
  std::vector<std::string> names_;
  int folder_ = -1;
  FindData current_;
};

// opendir, with the folder opened by open(2) first: the race checker sees the descriptor made,
// so a listing closed on one thread is not taken to race with an earlier holder of the same
// descriptor number on another (it does not watch opendir make one). Null with errno set.
DIR* OpenFolderListing(const std::string& folder);

// Walks a folder's entries in the order the file system keeps them ("." and ".." left out)
// until `visit` answers true, and says whether it did. Unlike FileFinder it stops early and
// stats an entry only when the listing does not tell its kind (a link is followed, as
// FileFinder follows it), so asking "has this folder any sub-folder" costs one read of the
// folder, not a stat of each of its thousands of files. False too when it cannot be read.
bool AnyFolderEntry(const std::string& folder,
                    const std::function<bool(const std::string& name, bool isFolder)>& visit);

// Whether `name` matches a wildcard pattern, as FileFinder matches.
bool MatchesWildcard(const std::string& pattern, const std::string& name);

// INVALID_FILE_ATTRIBUTES with the last error (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND)
// when the path does not exist.
DWORD GetFileAttributes(const std::string& path);
// Only FILE_ATTRIBUTE_READONLY has an effect: it removes every write permission bit, and
// clearing it gives the owner write permission back.
bool SetFileAttributes(const std::string& path, DWORD attributes);

// The entry's data as FileFinder reports it.
bool GetFileData(const std::string& path, FindData* data);
bool GetFileTimes(const std::string& path, FILETIME* creation, FILETIME* lastAccess,
                  FILETIME* lastWrite);
// Null times are left unchanged; the creation time cannot be set and is ignored.
bool SetFileTimes(const std::string& path, const FILETIME* creation, const FILETIME* lastAccess,
                  const FILETIME* lastWrite);
bool GetFileSize64(const std::string& path, UINT64* size);

// One folder: ERROR_ALREADY_EXISTS when something has the name, ERROR_PATH_NOT_FOUND when
// its parent is missing.
bool CreateDirectory(const std::string& path);
// The folder and every missing parent; true when it exists afterwards.
bool CreateDirectories(const std::string& path);

}  // namespace platform
