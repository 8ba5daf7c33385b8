#pragma once
// Tells a browser window when a volume is mounted or unmounted and when a medium is put into
// or taken out of a removable drive, so that its folder tree and its list follow.
//
// Posts WM_SHELL_DRIVE_CHANGE with wParam 0 and lParam a heap DriveChangeRecord through
// ui::PostOwned (the window takes it over). Two sources feed it: the process's mount table
// (/proc/self/mountinfo, which signals a change through POLLPRI; old and new tables are
// compared by mount point) gives drives added and removed, and udev's "block" change events
// of removable devices give media inserted and removed, reported for the mount points of the
// device and its partitions. Both sources can be replaced, so tests feed their own.
#include <memory>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/mounts.h"

inline constexpr UINT WM_SHELL_DRIVE_CHANGE = platform::WM_APP + 11;

// The event codes a drive change carries.
inline constexpr LONG SHCNE_MEDIAINSERTED = 0x20;
inline constexpr LONG SHCNE_MEDIAREMOVED = 0x40;
inline constexpr LONG SHCNE_DRIVEREMOVED = 0x80;
inline constexpr LONG SHCNE_DRIVEADD = 0x100;

struct DriveChangeRecord {
  LONG eventCode = 0;
  std::string path;  // the mount point
};

class DriveWatcher {
 public:
  // The mount table: a descriptor to poll for `PollEvents` (-1: nothing to wait on) and the
  // table as it stands now.
  class MountSource {
   public:
    virtual ~MountSource() = default;
    virtual int PollFd() const = 0;
    virtual short PollEvents() const = 0;
    virtual std::vector<platform::MountPoint> Read() = 0;
  };

  // A removable device's medium came or went; `devnode` is the device ("/dev/sr0",
  // "/dev/sdb"): its mounts and those of its partitions ("/dev/sdb1") are reported.
  struct MediaEvent {
    bool inserted = false;
    std::string devnode;
  };
  // The media events: a descriptor to poll for input (-1: none) and the events waiting.
  class MediaSource {
   public:
    virtual ~MediaSource() = default;
    virtual int PollFd() const = 0;
    virtual std::vector<MediaEvent> Receive() = 0;
  };

  // The real sources: /proc/self/mountinfo and udev (without udev, mounts only).
  DriveWatcher();
  DriveWatcher(std::unique_ptr<MountSource> mounts, std::unique_ptr<MediaSource> media);
  ~DriveWatcher();  // stops
  DriveWatcher(const DriveWatcher&) = delete;
  DriveWatcher& operator=(const DriveWatcher&) = delete;

  // Takes the mount table as it stands as the starting point (no events for what is
  // mounted already) and watches for `target` on a thread of its own. False when already
  // running or the thread did not start.
  bool Start(HWND target);
  // When it returns the thread has ended and posts nothing more.
  void Stop();
  bool IsRunning() const;

  // The real sources on their own, for the watcher's owner and its tests.
  static std::unique_ptr<MountSource> SystemMounts();
  static std::unique_ptr<MediaSource> UdevMedia();  // null when udev is not available

 private:
  struct State;
  std::unique_ptr<State> state_;
};
