/*
 * Answers questions about a table of contents by walking its sessions and tracks on every call;
 * nothing is cached, so changes to the public vectors show at once.
 */
#include "disc/recording/disc_toc.h"

#include <algorithm>

namespace disc {

void CDiscTrack::ExtendToMinimum() {
  length = std::max(length, kMinimumTrackSectors);
}

bool CDiscSession::NeedProcessing() const {
  return std::any_of(tracks.begin(), tracks.end(), [](const CDiscTrack& t) { return t.toWrite; });
}

int CDiscToc::TrackTot() const {
  int total = 0;
  for (const CDiscSession& s : sessions) total += s.TrackTot();
  return total;
}

DWORD CDiscToc::TOCSize(DWORD* free) const {
  DWORD used = 0;
  DWORD toWrite = 0;
  for (const CDiscSession& s : sessions) {
    // An open session without tracks still moves the end of used space, to its address.
    if (s.kind == kSessionOpen && s.tracks.empty()) used = std::max(used, s.address);
    for (const CDiscTrack& t : s.tracks) {
      used = std::max(used, t.start + t.length);
      if (t.toWrite) toWrite += t.length;
    }
  }
  // Unsigned subtraction would wrap: 1000 free with 1200 to write gives 0.
  if (free) *free = freeSectors > toWrite ? freeSectors - toWrite : 0;
  return used;
}

DWORD CDiscToc::SessionAddress(int i) const {
  const CDiscSession* s = SessionGet(i);
  if (!s) return 0;
  // An open session answers with its address even when it holds tracks.
  if (!s->tracks.empty() && s->kind != kSessionOpen) return s->tracks.front().start;
  return s->address;
}

const CDiscSession* CDiscToc::SessionGet(int i) const {
  if (i < 0 || i >= SessionTot()) return nullptr;
  // Points into `sessions`, so it dangles once that vector reallocates or is cleared.
  return &sessions[std::size_t(i)];
}

int CDiscToc::FirstSessionToProcess() const {
  for (int i = 0; i < SessionTot(); ++i)
    if (sessions[std::size_t(i)].NeedProcessing()) return i;
  return -1;
}

void CDiscToc::Clear() {
  // Status becomes kMediumNoDisc, so IsUsable() turns false.
  medium = CDiscMedium{};
  sessions.clear();
  firstSession = lastSession = 1;
  freeSectors = 0;
}

}  // namespace disc
