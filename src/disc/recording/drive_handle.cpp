#include "disc/recording/drive_handle.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <iterator>
#include <string>
#include <thread>

#include "disc/recording/recorder_devices.h"
#include "platform/trace.h"

namespace disc {
namespace {

int g_heldDrives = 0;  // under DriveListLock()

// libisoburn's acquisition flags: ACLs and extended attributes of the sources are not
// carried (a disc for anyone to read); bit 8 asks an acquired drive again.
constexpr int kAcquireNoAclNoXattr = 32 | 64;
constexpr int kAcquireReassess = 256;

bool StartOnce() {
  char message[1024] = {};
  if (!isoburn_initialize(message, 0)) {
    std::fprintf(stderr, "picora: the disc-recording libraries did not start: %s\n", message);
    return false;
  }
  // The libraries' own messages are for developers (a stop the user asked for is a "fatal"
  // error to libburn): on stderr while the program traces, never queued.
  burn_msgs_set_severities(const_cast<char*>("NEVER"),
                           const_cast<char*>(platform::TraceEnabled() ? "SORRY" : "NEVER"),
                           const_cast<char*>("picora disc: "));
  // A file opened for reading only is a read-only (closed) medium rather than a writable one.
  burn_allow_drive_role_4(1);
  // Every name the program hands on is UTF-8, whatever the process's locale says.
  iso_set_local_charset(const_cast<char*>("UTF-8"), 0);
  // A source file that cannot be read stops the image: a disc never holds a file's place
  // filled with zeros instead of its bytes.
  iso_set_abort_severity(const_cast<char*>("SORRY"));
  return true;
}

}  // namespace

bool StartRecordingLibraries() {
  static const bool started = StartOnce();
  return started;
}

std::mutex& DriveListLock() {
  static std::mutex lock;
  return lock;
}

int HeldDriveCountLocked() {
  return g_heldDrives;
}

int KbpsPerSpeedFactor(bool dvd, bool bd) {
  // libburn counts a CD's 1x as 176.4 kB/s (rounded up), a DVD's as 1385 kB/s and a BD's
  // as 4496 kB/s.
  if (bd) return 4496;
  if (dvd) return 1385;
  return 177;
}

void SleepForPoll() {
  std::this_thread::sleep_for(std::chrono::milliseconds(kDrivePollMs));
}

namespace {

std::vector<int> TaskIds() {
  std::vector<int> ids;
  if (DIR* dir = ::opendir("/proc/self/task")) {
    while (dirent* entry = ::readdir(dir))
      if (entry->d_name[0] != '.') ids.push_back(std::atoi(entry->d_name));
    ::closedir(dir);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

bool TaskAlive(int id) {
  struct stat st {};
  return ::stat(("/proc/self/task/" + std::to_string(id)).c_str(), &st) == 0;
}

// A job's threads end within moments of its end (libburn may be pacing a pseudo-drive's
// last step); the bound is only there for a thread that another part of the program
// happened to start at the same instant.
constexpr auto kLibraryThreadBound = std::chrono::seconds(30);

}  // namespace

LibraryThreads::LibraryThreads(const std::function<void()>& start) {
  const std::vector<int> before = TaskIds();
  start();
  const std::vector<int> after = TaskIds();
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(started_));
}

void LibraryThreads::WaitUntilEnded() const {
  const auto deadline = std::chrono::steady_clock::now() + kLibraryThreadBound;
  for (int id : started_)
    while (TaskAlive(id) && std::chrono::steady_clock::now() < deadline) SleepForPoll();
}

std::unique_ptr<DriveHandle> DriveHandle::Grab(const std::string& address, Kind kind) {
  if (address.empty() || !StartRecordingLibraries()) return nullptr;
  std::unique_ptr<DriveHandle> handle(new DriveHandle);
  handle->address_ = address;
  handle->kind_ = kind;
  std::lock_guard lock(DriveListLock());
  int result = 0;
  if (kind == Kind::kRecorder)
    result = isoburn_drive_aquire(&handle->infos_, const_cast<char*>(address.c_str()),
                                  kAcquireNoAclNoXattr);
  else
    result = burn_drive_scan_and_grab(&handle->infos_, const_cast<char*>(address.c_str()), 0);
  if (result <= 0 || handle->infos_ == nullptr) {
    if (handle->infos_) burn_drive_info_free(handle->infos_);
    handle->infos_ = nullptr;
    platform::DebugTrace("disc: %s cannot be held (%d)", address.c_str(), result);
    return nullptr;
  }
  handle->drive_ = handle->infos_[0].drive;
  handle->role_ = burn_drive_get_drive_role(handle->drive_);
  handle->held_ = true;
  ++g_heldDrives;
  return handle;
}

DriveHandle::~DriveHandle() {
  std::lock_guard lock(DriveListLock());
  if (held_) {
    if (kind_ == Kind::kRecorder)
      isoburn_drive_release(drive_, 0);
    else
      burn_drive_release(drive_, 0);
    held_ = false;
  }
  if (infos_) {
    burn_drive_info_free(infos_);
    --g_heldDrives;
  }
}

bool DriveHandle::Release(bool eject) {
  std::lock_guard lock(DriveListLock());
  if (!held_) return true;
  if (kind_ == Kind::kRecorder)
    isoburn_drive_release(drive_, eject ? 1 : 0);
  else
    burn_drive_release(drive_, eject ? 1 : 0);
  held_ = false;
  return true;
}

bool DriveHandle::Regrab(bool load) {
  std::lock_guard lock(DriveListLock());
  if (held_) return true;
  const int result = kind_ == Kind::kRecorder ? isoburn_drive_grab(drive_, load ? 1 : 0)
                                              : burn_drive_grab(drive_, load ? 1 : 0);
  held_ = result > 0;
  return held_;
}

enum burn_disc_status DriveHandle::Status() const {
  if (!held_) return BURN_DISC_UNGRABBED;
  return kind_ == Kind::kRecorder ? isoburn_disc_get_status(drive_) : burn_disc_get_status(drive_);
}

int DriveHandle::Profile() const {
  if (!held_) return 0;
  int profile = 0;
  char name[80] = {};
  if (burn_disc_get_profile(drive_, &profile, name) <= 0) return 0;
  return profile;
}

bool DriveHandle::ProfileIsDvd() const {
  const int profile = Profile();
  return profile >= 0x10 && profile < 0x40;
}

bool DriveHandle::ProfileIsBd() const {
  const int profile = Profile();
  return profile >= 0x40 && profile < 0x50;
}

bool DriveHandle::SessionsEmulated() const {
  if (!held_) return false;
  if (kind_ != Kind::kRecorder) return true;
  return isoburn_needs_emulation(drive_) != 0;
}

DWORD DriveHandle::NextWritableAddress() const {
  if (!held_) return 0;
  int lba = 0, nwa = 0;
  const int valid = kind_ == Kind::kRecorder
                        ? isoburn_disc_track_lba_nwa(drive_, nullptr, 0, &lba, &nwa)
                        : burn_disc_track_lba_nwa(drive_, nullptr, 0, &lba, &nwa);
  return valid == 1 && nwa > 0 ? DWORD(nwa) : 0;
}

namespace {

int StatusNumber(enum burn_disc_status status) {
  switch (status) {
    case BURN_DISC_BLANK:
      return kMediumBlank;
    case BURN_DISC_APPENDABLE:
      return kMediumAppendable;
    case BURN_DISC_FULL:
      return kMediumClosed;
    case BURN_DISC_EMPTY:
      return kMediumNoDisc;
    case BURN_DISC_UNSUITABLE:
      return kMediumUnsuitable;
    default:
      return kMediumNotReady;
  }
}

DWORD SectorsOf(off_t bytes) {
  if (bytes <= 0) return 0;
  const off_t sectors = bytes / off_t(kSectorBytes);
  return sectors > off_t(0x7FFFFFF0) ? DWORD(0x7FFFFFF0) : DWORD(sectors);
}

// The emulated or real table of contents as libisoburn reports it: closed sessions first,
// then those still open.
void ReadSessions(burn_drive* drive, CDiscToc& toc) {
  isoburn_toc_disc* disc = isoburn_toc_drive_get_disc(drive);
  if (!disc) return;
  int complete = 0;
  isoburn_toc_session** sessions = isoburn_toc_disc_get_sessions(disc, &complete);
  const int incomplete = std::max(0, isoburn_toc_disc_get_incmpl_sess(disc));
  for (int i = 0; sessions && i < complete + incomplete; ++i) {
    CDiscSession session;
    int count = 0;
    isoburn_toc_track** tracks = isoburn_toc_session_get_tracks(sessions[i], &count);
    bool data = true;
    for (int k = 0; tracks && k < count; ++k) {
      burn_toc_entry entry{};
      isoburn_toc_track_get_entry(tracks[k], &entry);
      CDiscTrack track;
      track.start = entry.start_lba > 0 ? DWORD(entry.start_lba) : 0;
      track.length = entry.track_blocks > 0 ? DWORD(entry.track_blocks) : 0;
      track.mode = (entry.control & 4) ? 1 : 0;  // the control field's data bit
      data = data && track.mode == 1;
      session.tracks.push_back(track);
    }
    if (i >= complete)
      session.kind = kSessionOpen;
    else
      session.kind = data && !session.tracks.empty() ? kSessionClosedData : kSessionClosedOther;
    session.address = session.tracks.empty() ? 0 : session.tracks.front().start;
    toc.sessions.push_back(std::move(session));
  }
  isoburn_toc_disc_free(disc);
}

}  // namespace

bool DriveHandle::ReadMedium(CDiscMedium& medium, DWORD capacityLimit) const {
  if (!held_) return false;
  medium.status = StatusNumber(Status());
  medium.typeFlags = ProfileIsDvd() ? kMediumFlagDvd : 0;
  // A file opened for reading alone can be erased no more than it can be written.
  const int erasable =
      kind_ == Kind::kRecorder ? isoburn_disc_erasable(drive_) : burn_disc_erasable(drive_);
  medium.erasable = erasable != 0 && role_ != 4 && medium.IsUsable();
  medium.lastErasableAddress = medium.erasable && medium.status != kMediumBlank ? 0 : -1;
  CDiscToc toc;
  if (medium.IsUsable()) ReadToc(toc, capacityLimit);
  DWORD free = 0;
  const DWORD used = toc.TOCSize(&free);
  medium.capacity = used + free;
  return true;
}

bool DriveHandle::ReadToc(CDiscToc& toc, DWORD capacityLimit) const {
  if (!held_) return false;
  toc.sessions.clear();
  const int status = StatusNumber(Status());
  if (status == kMediumNotReady) return false;
  toc.medium.status = status;
  if (status == kMediumAppendable || status == kMediumClosed) {
    if (kind_ == Kind::kRecorder) ReadSessions(drive_, toc);
  }
  const bool hasOpen = std::any_of(toc.sessions.begin(), toc.sessions.end(),
                                   [](const CDiscSession& s) { return s.kind == kSessionOpen; });
  if ((status == kMediumBlank || status == kMediumAppendable) && !hasOpen) {
    CDiscSession open;
    open.kind = kSessionOpen;
    open.address = status == kMediumBlank ? 0 : NextWritableAddress();
    toc.sessions.push_back(open);
  }
  for (CDiscSession& s : toc.sessions)
    if (s.kind == kSessionOpen && s.tracks.empty() && s.address == 0 && status != kMediumBlank)
      s.address = NextWritableAddress();
  DWORD used = toc.TOCSize(nullptr);
  DWORD free = 0;
  if (status == kMediumBlank || status == kMediumAppendable) {
    const off_t available = kind_ == Kind::kRecorder ? isoburn_disc_available_space(drive_, nullptr)
                                                     : burn_disc_available_space(drive_, nullptr);
    free = SectorsOf(available);
    if (capacityLimit != 0) free = std::min(free, capacityLimit > used ? capacityLimit - used : 0);
  }
  toc.freeSectors = free;
  toc.firstSession = 1;
  toc.lastSession = std::max(1, toc.SessionTot());
  return true;
}

bool DriveHandle::Reassess() {
  std::lock_guard lock(DriveListLock());
  if (!held_) return false;
  if (kind_ != Kind::kRecorder) return true;  // libburn asks a file every time
  return isoburn_drive_aquire(&infos_, const_cast<char*>(address_.c_str()),
                              kAcquireNoAclNoXattr | kAcquireReassess) > 0;
}

bool DriveHandle::EraseAndWait(bool quick) {
  if (!held_) return false;
  const LibraryThreads eraser([&] {
    if (kind_ == Kind::kRecorder)
      isoburn_disc_erase(drive_, quick ? 1 : 0);
    else
      burn_disc_erase(drive_, quick ? 1 : 0);
  });
  WaitIdle([](const burn_progress&) {});
  eraser.WaitUntilEnded();
  Reassess();
  return Status() == BURN_DISC_BLANK;
}

bool DriveHandle::Eject(int waitMs) {
  if (IsPseudo()) {
    // A file has no tray: the drive lets go of the file while whoever stands for the user
    // may change it, and takes whatever file is there then.
    Release(false);
    ChangePseudoDisc(address_);
    return Regrab(true);
  }
  Release(true);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  for (;;) {
    if (Regrab(false) && Status() == BURN_DISC_EMPTY) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    Release(false);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
}

bool DriveHandle::LoadTray() {
  if (IsPseudo()) return true;
  Release(false);
  return Regrab(true);
}

void DriveHandle::SetWriteRhythm(burn_write_opts* options) const {
  // 32 sectors (64 kB) is the smallest step libburn takes.
  if (kind_ == Kind::kRecorder && IsPseudo()) burn_write_opts_set_stdio_fsync(options, 32);
  // The image file is read back at once to be burnt and made again should the machine stop
  // meanwhile: it is left to the kernel's writeback rather than forced out every 16 MB.
  if (kind_ == Kind::kImageFile) burn_write_opts_set_stdio_fsync(options, -1);
}

std::vector<int> DriveHandle::WriteSpeedsKbps() const {
  std::vector<int> speeds;
  if (!held_ || IsPseudo()) return speeds;
  burn_speed_descriptor* list = nullptr;
  if (burn_drive_get_speedlist(drive_, &list) <= 0 || list == nullptr) return speeds;
  for (burn_speed_descriptor* s = list; s; s = s->next)
    if (s->write_speed > 0 &&
        std::find(speeds.begin(), speeds.end(), s->write_speed) == speeds.end())
      speeds.push_back(s->write_speed);
  burn_drive_free_speedlist(&list);
  std::sort(speeds.rbegin(), speeds.rend());
  return speeds;
}

}  // namespace disc
