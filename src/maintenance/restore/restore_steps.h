#pragma once
// The steps of a restore that touch the disk: the fresh folder beside the catalog that the
// backup's catalog is unpacked into, the unpacking of "PicoraDB.zip", the thumbnail tables
// copied back, one backed-up file put back at the place the unpacked catalog records, and
// the error log of what could not be put back. A backup's folder, archive and catalog are
// outside bytes: the archive may only hold bare table names, and a recorded place must be an
// absolute path that is written without following any link.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plugins {
class AM_PlugIn;
}  // namespace plugins

namespace maintenance {

// What the restore's progress page offers the engine; a test's own stand-in runs the steps
// without a window.
class RestoreProgress {
 public:
  virtual ~RestoreProgress() = default;
  virtual void SetRange(int lower, int upper) = 0;
  // Moves the bar and lets the window's events through; false once the user cancelled.
  virtual bool SetPos(int position) = 0;
  virtual void DisableSheetCancel() = 0;
  virtual void SetStepIcon(int control, int icon) = 0;
};

// The step rows' icons.
inline constexpr int kIconPending = 6055, kIconCurrent = 6056, kIconDone = 6057, kIconFailed = 6058;

// The messages of the steps.
inline constexpr unsigned kStringNoArchivePlugIn = 6112, kStringArchiveUnreadable = 6113,
                          kStringCatalogNotRestored = 6161, kStringNoBackupList = 6162,
                          kStringUnitNotFound = 6179, kStringNoFileList = 6180,
                          kStringThumbnailsFailed = 6186, kStringFileFailed = 6187,
                          kStringErrorLogHeading = 6192, kStringNoFreeSpace = 6230;

inline constexpr const char* kCatalogArchiveName = "PicoraDB.zip";

// Makes "<parent of the catalog folder>/Restore", or "Restore1", "Restore2", ... when that
// exists. The new folder's path, empty when none could be made.
std::string CreateRestoreFolder(const std::string& catalogFolder);

// Removes the restore folder with the files in it (never following a link); a folder left
// inside keeps it.
void DeleteRestoreFolder(const std::string& folder);

// The free bytes of the file system that holds a folder; nothing when unknown.
using FreeSpaceQuery = std::function<std::optional<std::uint64_t>(const std::string& folder)>;
std::optional<std::uint64_t> FreeBytesOf(const std::string& folder);

// The catalog archive holds the catalog's tables under bare names: no folder, no separator,
// no "." or "..", no control character.
bool IsBareTableName(std::string_view name);

// Unpacks `archive` into `restoreFolder`, row 1 (`iconControl`) showing the step. 0 on
// success; else the message id of the failure (0 with `cancelled` set on a cancel). Every
// entry must be a file of a bare name; anything else fails the whole unpacking before a
// byte is written. The unpacked catalog itself is checked by the caller.
unsigned UnzipCatalogArchive(plugins::AM_PlugIn* plugIn, const std::string& archive,
                             const std::string& restoreFolder, RestoreProgress* progress,
                             int iconControl, bool& cancelled,
                             const FreeSpaceQuery& freeSpace = FreeBytesOf);

// The thumbnail tables of a backup folder: the files "thumb*" with ".cdx", ".dbf" or ".fpt"
// (any case) but not the definition table "thumbdefn*".
struct ThumbnailTables {
  std::vector<std::string> names;
  std::uint64_t bytes = 0;
  // A table has its three files; a set that is not whole is not copied.
  bool Complete() const { return names.size() % 3 == 0 && bytes > 0; }
};
ThumbnailTables FindThumbnailTables(const std::string& backupFolder);

// Copies the backup's thumbnail tables into the restore folder, row `iconControl` showing
// the step. True when copied or when there are none; false for an incomplete set, a failed
// copy (the copies made are removed) or a cancel (`cancelled` set).
bool RestoreThumbnailTables(const std::string& backupFolder, const std::string& restoreFolder,
                            RestoreProgress* progress, int iconControl, bool& cancelled);

// A place the unpacked catalog records for a file may be written to: absolute, without "."
// or ".." components, control characters or empty names, within the path limit.
bool IsSafeRecordedPath(std::string_view path);
// Where the copy of a file lies: its unit's folder followed by the recorded location, which
// must stay inside that folder. Nothing when it would leave it.
std::optional<std::string> BackupCopyPath(const std::string& unitFolder, std::string_view location);

// Puts `source` back at `destination` (a safe recorded path): the missing folders are made,
// no folder on the way and not the destination itself may be a link, and the copy takes the
// destination's name only once whole. The copy is read-only (the owner's write bit cleared)
// when `readOnly`. 0 on success, else the errno of the failure (ELOOP for a link in the way,
// EINVAL for a refused path).
int RestoreOneFile(const std::string& source, const std::string& destination, bool readOnly);

// The lines of what could not be restored, written at the end into a new file of the
// program's own per-user cache folder.
class RestoreErrorLog {
 public:
  void AddFile(const std::string& path);
  void AddThumbnailFailure();
  bool HasErrors() const { return !text_.empty(); }
  const std::string& Text() const { return text_; }
  // Writes the heading and the lines into a new file below `folder` (the cache folder when
  // empty); its path, empty when it could not be made.
  std::string Write(const std::string& folder = {}) const;

 private:
  std::string text_;
};

}  // namespace maintenance
