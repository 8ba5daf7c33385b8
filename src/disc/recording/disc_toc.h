#pragma once
// What the recording layer knows of a medium and of its table of contents, in the terms its
// callers decide by: the medium's status and kind, its sessions (closed data sessions and the
// open one a new session goes into) with their tracks, and which tracks a recording is to
// write and from where their data comes.
#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace disc {

// Medium status: 0 blank; 1 appendable; 2 closed (or read-only). The negative values are no
// usable medium, except -1 and -2, which the callers count as usable as the library's
// status numbers always did.
inline constexpr int kMediumBlank = 0;
inline constexpr int kMediumAppendable = 1;
inline constexpr int kMediumClosed = 2;
inline constexpr int kMediumNoDisc = -3;
inline constexpr int kMediumUnsuitable = -4;
inline constexpr int kMediumNotReady = -5;

inline constexpr DWORD kMediumFlagDvd = 0x200000;
// The presets of the image device's medium: a CD image and a DVD image.
inline constexpr DWORD kCdImageFlags = 0x980000;
inline constexpr DWORD kCdImageCapacity = 360000;
inline constexpr DWORD kDvdImageFlags = 0x3A0010;
inline constexpr DWORD kDvdImageCapacity = 2304000;

// Session kinds.
inline constexpr int kSessionClosedData = 1;
inline constexpr int kSessionClosedOther = 2;  // audio or mixed: nothing to append to
inline constexpr int kSessionOpen = 4;

inline constexpr DWORD kSectorBytes = 2048;
// A CD track is at least four seconds long.
inline constexpr DWORD kMinimumTrackSectors = 300;

// Where the data of a track to write comes from (defined by the layer's recording code).
class TrackSource;

struct CDiscMedium {
  std::string name;  // the device's address, or the image file of the image device
  DWORD capacity = 0;
  DWORD typeFlags = 0;
  bool erasable = false;
  int status = kMediumNoDisc;
  LONG lastErasableAddress = -1;  // -1 when nothing can be erased

  bool IsUsable() const { return status >= 0 || status == -1 || status == -2; }
  bool IsDvd() const { return IsUsable() && (typeFlags & kMediumFlagDvd) != 0; }
};

struct CDiscTrack {
  bool toWrite = false;
  DWORD start = 0;
  DWORD length = 0;
  int mode = 1;  // 1 a data track
  std::shared_ptr<const TrackSource> source;

  // Lengthens a track shorter than the minimum to it.
  void ExtendToMinimum();
};

struct CDiscSession {
  int kind = kSessionOpen;
  DWORD address = 0;  // where the session starts (for the open one: where the next may)
  std::vector<CDiscTrack> tracks;

  int TrackTot() const { return int(tracks.size()); }
  bool NeedProcessing() const;
};

class CDiscToc {
 public:
  CDiscMedium medium;
  std::vector<CDiscSession> sessions;
  int firstSession = 1, lastSession = 1;
  DWORD freeSectors = 0;  // free space of the medium when it was read

  int SessionTot() const { return int(sessions.size()); }
  int TrackTot() const;
  // Sectors used (up to the end of the last track, or where the open session starts),
  // and through `free` the sectors still free once every track to write is written.
  DWORD TOCSize(DWORD* free) const;
  // The start of session i (0 when there is none).
  DWORD SessionAddress(int i) const;
  const CDiscSession* SessionGet(int i) const;
  // The first session that has a track to write, -1 when none has.
  int FirstSessionToProcess() const;
  void Clear();
};

}  // namespace disc
