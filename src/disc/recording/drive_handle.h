#pragma once
// One drive held by the recording layer, over libburn (the image device's file) or
// libisoburn (a recorder: sessions of overwritable media and of files are emulated as
// libisoburn does for every writer of ISO images). Included by the .cpp files of this folder
// alone; it names the libraries' types.
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "disc/recording/burn_libraries.h"
#include "disc/recording/disc_toc.h"

namespace disc {

// Starts libisofs, libburn and libisoburn once in the process; false when they cannot be
// started (the answer of the first call is kept).
bool StartRecordingLibraries();

// Guards libburn's process-wide list of drives: scans, grabs and releases.
std::mutex& DriveListLock();
// Drives held now (the caller holds DriveListLock()); libburn scans only while none is.
int HeldDriveCountLocked();

// The speed factor of one "x": kB/s for CD, DVD and BD media.
int KbpsPerSpeedFactor(bool dvd, bool bd);

class DriveHandle {
 public:
  enum class Kind {
    kImageFile,  // the image device's file: libburn alone, always written from its start
    kRecorder,   // a recorder: through libisoburn
  };

  // Grabs the drive at a libburn address; null when it cannot be had.
  static std::unique_ptr<DriveHandle> Grab(const std::string& address, Kind kind);
  ~DriveHandle();
  DriveHandle(const DriveHandle&) = delete;
  DriveHandle& operator=(const DriveHandle&) = delete;

  burn_drive* drive() const { return drive_; }
  const std::string& address() const { return address_; }
  Kind kind() const { return kind_; }
  // libburn's drive role: 1 an optical drive, 2 a file read and written, 3 written only,
  // 4 read only.
  int role() const { return role_; }
  bool IsPseudo() const { return role_ != 1; }
  bool CanRead() const { return role_ == 1 || role_ == 2 || role_ == 4; }
  bool IsHeld() const { return held_; }

  enum burn_disc_status Status() const;
  // The profile of the loaded medium (0 when none), and whether it is a DVD or a BD.
  int Profile() const;
  bool ProfileIsDvd() const;
  bool ProfileIsBd() const;
  // Whether sessions on it are emulated (overwritable media, files): then a session can
  // never be closed.
  bool SessionsEmulated() const;

  bool ReadMedium(CDiscMedium& medium, DWORD capacityLimit) const;
  bool ReadToc(CDiscToc& toc, DWORD capacityLimit) const;
  // Where the next session would start.
  DWORD NextWritableAddress() const;

  // Asks the drive and the medium again (after a write or an erase).
  bool Reassess();
  // Erases and waits until the drive is idle again; true when the medium is blank then.
  bool EraseAndWait(bool quick);
  // Opens the tray (a file has none: nothing to do); false when a disc is still in the
  // drive `waitMs` after the eject.
  bool Eject(int waitMs);
  // Closes the tray and takes the disc in; false when the drive refused.
  bool LoadTray();

  // Write options as this drive takes them: a pseudo-drive that stands for a recorder
  // writes its file in small steps, so that its progress and its speed follow the disc it
  // stands for (libburn reports progress and keeps to the speed once a step); the image
  // device's file is never forced out to the disk on the way.
  void SetWriteRhythm(burn_write_opts* options) const;

  // The write speeds the medium takes, in kB/s, fastest first (empty for a file).
  std::vector<int> WriteSpeedsKbps() const;

  // Waits until the drive is idle; while it is not, `step` is called between polls.
  template <class Step>
  void WaitIdle(Step step) const;

 private:
  DriveHandle() = default;
  bool Release(bool eject);
  bool Regrab(bool load);

  burn_drive_info* infos_ = nullptr;
  burn_drive* drive_ = nullptr;
  std::string address_;
  Kind kind_ = Kind::kRecorder;
  int role_ = 0;
  bool held_ = false;
};

// The threads libburn starts for a job of a drive (its writer or eraser, its buffer). The
// drive reports itself idle a little before they end, and libburn refuses a new job of a
// drive whose last one still has its thread; so a job is over only once they are gone.
class LibraryThreads {
 public:
  // Runs `start`, which has libburn start a job, and notes the threads it started.
  explicit LibraryThreads(const std::function<void()>& start);
  // Waits until each of them has ended (at most a generous bound).
  void WaitUntilEnded() const;

 private:
  std::vector<int> started_;
};

// How often a wait on a drive asks it again.
inline constexpr int kDrivePollMs = 20;

void SleepForPoll();

template <class Step>
void DriveHandle::WaitIdle(Step step) const {
  burn_progress progress{};
  while (burn_drive_get_status(drive_, &progress) != BURN_DRIVE_IDLE) {
    step(progress);
    SleepForPoll();
  }
}

}  // namespace disc
