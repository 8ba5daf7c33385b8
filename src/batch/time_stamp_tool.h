#pragma once
// The Adjust time stamp tool: sets one date of every selected file (its last-modified time,
// its creation time as the catalog keeps it, its EXIF date or its catalog date) to another
// date of the same file, a fixed date, a new start for the earliest file (the others keep
// their distance to it) or the present value shifted by hours.
//
// Dates the user sees and enters, EXIF and catalog dates are local times; file times are
// UTC. A conversion uses the offset in force at that date, so a summer date keeps its hour
// when the tool runs in winter.
//
// The work is small: the progress page runs it on one worker, file by file. The first task
// looks at every file first (read-only ones, and in spread mode the earliest present value),
// then each task changes its own file.
#include <string>

#include "batch/batch_tool.h"
#include "platform/wintypes.h"

namespace batch {

class BatchRun;

// What StampToChange and GetStamp name.
enum TimeStampKind : int {
  kStampModified = 0,
  kStampCreated = 1,
  kStampExif = 2,
  kStampDatabase = 3
};
// NewTimeMode.
enum TimeStampMode : int { kModeSync = 0, kModeChosen = 1, kModeSpread = 2, kModeShift = 3 };
// SyncTo: the date copied in sync mode (ordered unlike the kinds above).
enum TimeStampSource : int {
  kSyncCreated = 0,
  kSyncModified = 1,
  kSyncNow = 2,
  kSyncExif = 3,
  kSyncDatabase = 4
};

// Results of GetStamp and ComputeNewTime.
inline constexpr int kStampOk = 0;
inline constexpr int kStampNoExifDate = 1;
inline constexpr int kStampNoDatabaseDate = 2;
inline constexpr int kStampNoFile = 3;  // the file's own times cannot be read

// One hour in file-time units.
inline constexpr long long kFileTimeHour = 36000000000LL;

class BatchToolTimeStamp : public BatchTool {
 public:
  using BatchTool::BatchTool;

  // ---- settings
  int StampToChange = kStampModified;
  int NewTimeMode = kModeSync;
  int SyncTo = kSyncCreated;
  int ShiftBackward = 0;
  int ShiftHours = 1;
  FILETIME ChosenTime{};  // local time
  int SkipOptions = 0;
  int AutoClose = 0;
  int SaveSettings = 1;
  std::string RegistryKeyPath;
  // The user refused to go on with read-only files.
  bool Declined = false;

  void ReadSettings(const std::string& keyPath);
  void WriteSettings() const;

  // Drops the items on a CD or DVD (saying so), then runs the wizard modally over `owner`;
  // true when it ended with Finish.
  bool RunWizard(const std::string& keyPath, const std::string& defaultFolder,
                 const CDirRefTable* items, QWidget* owner);

  // Whether the catalog can keep a creation time for the items: Linux cannot set a file's
  // birth time, so "created" is a catalog date; items outside the catalog have none.
  bool CanSetCreated() const;

  // The present value of item `index`'s stamp of `kind` (UTC for the file's times, local for
  // the EXIF and catalog dates): kStampOk, or why there is none.
  int GetStamp(int index, int kind, FILETIME& out);
  // The new value of the stamp to change, in the form the mode gives it (see StampFile).
  int ComputeNewTime(int index, FILETIME& out, int mode, const FILETIME& reference);

  // ---- the run
  // User-interface thread, before a run: the paths, the run's remembered state forgotten.
  void PrepareRun();
  // The first pass over every file: read-only files are asked about once, and in spread mode
  // the reference is the earliest present value among the files that will be changed. False
  // ends the run (declined, cancelled, or no file has the stamp to spread).
  bool ExamineFiles(BatchRun* run);
  // Sets the stamp of item `index`; true when it was set. A file that is not changed gets a
  // result line. Runs on a worker of `run` (null: on the calling thread).
  bool StampFile(int index, BatchRun* run);
  // Both passes over every item on the calling thread.
  void StampFiles();

 private:
  bool SetStamp(int index, const FILETIME& value);
  bool IsReadOnlyFile(int index) const;
  int Ask(BatchRun* run, UINT textId, UINT captionId, UINT type);

  FILETIME now_{};
  bool haveNow_ = false;
  FILETIME reference_{};
  bool haveReference_ = false;
};

}  // namespace batch
