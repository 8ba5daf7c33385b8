#pragma once
// The erase and record jobs of the recording wrapper, each on a thread of the program's
// thread library, reporting to a window by posted messages (burner_codes.h). Each object runs
// at most one job at a time and waits for it before it goes: its destructor tells the job to
// quit (a recording then stops as an abort does), waits until the job is over and joins
// its thread.
#include "disc/recording/disc_toc.h"
#include "foundation/containers/interlocked.h"
#include "foundation/threads/thread_store.h"
#include "platform/messages.h"
#include "platform/sync.h"

namespace disc {

class DriveHandle;

// The share of a recording done, 0 to 100.
int PercentDone(DWORD position, DWORD total);
// The remaining time in ms as the recording's speed factor promises it (a factor of 1 being
// 150 kB a second), kNoEstimate for a speed of 0.
LPARAM RemainingMs(DWORD total, DWORD position, unsigned speedFactor);

class CBurnerErase {
 public:
  CBurnerErase() = default;
  virtual ~CBurnerErase();
  CBurnerErase(const CBurnerErase&) = delete;
  CBurnerErase& operator=(const CBurnerErase&) = delete;

  // Erases the medium in `writer` on a thread of its own and posts (window, message,
  // result, 0) when done. False, starting nothing, while a job still runs or when no thread
  // could be made.
  bool Start(HWND window, UINT message, DriveHandle* writer, bool quick);
  bool IsRunning() const { return running_.Get() != 0; }
  // Tells a running job to quit, waits until it is over and joins its thread.
  void QuitAndWait();

 private:
  struct Job;
  static int Thread(void* argument);

  foundation::CThreadStore store_;
  foundation::CWhenZero<unsigned char> running_;
  DWORD thread_ = 0;
};

// What a recording needs, copied when it starts.
struct RecordJob {
  HWND window = nullptr;
  UINT progressMessage = 0;
  UINT doneMessage = 0;
  DriveHandle* target = nullptr;  // not owned
  CDiscToc toc;                   // the tracks to write, with their sources
  platform::Event* abort = nullptr;
  unsigned writeSpeed = 0;  // speed factor, for the estimate and (unless the target is the
  bool limitSpeed = false;  // image device's file) for the drive
  bool dvd = false, bd = false;
};

class CBurnerRecord {
 public:
  CBurnerRecord() = default;
  virtual ~CBurnerRecord();
  CBurnerRecord(const CBurnerRecord&) = delete;
  CBurnerRecord& operator=(const CBurnerRecord&) = delete;

  // Writes the job's tracks on a thread of its own: progress messages as the data goes,
  // at most one done message (1, 0) once all of it is written, a done message (0, 0) for a
  // step that failed and always a last done message (result, 1). An abort (the job's event
  // set, or the quit this object's destructor asks) stops the write. False, starting
  // nothing, while a job still runs or when no thread could be made.
  bool Start(const RecordJob& job);
  bool IsRunning() const { return running_.Get() != 0; }
  // Tells a running job to quit (its recording stops), waits until it is over and joins
  // its thread.
  void QuitAndWait();

 private:
  struct Job;
  static int Thread(void* argument);

  foundation::CThreadStore store_;
  foundation::CWhenZero<unsigned char> running_;
  DWORD thread_ = 0;
};

}  // namespace disc
