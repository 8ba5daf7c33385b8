#pragma once
// The copying of picora-sync: a source folder mirrored into a destination folder. New files
// and changed files are written under a temporary name beside their place and renamed over
// it only when complete, with the source's time and permissions, so a run that is killed
// leaves every file of the destination whole (the temporary files of a killed run are taken
// away by the next one). Nothing else at the destination is ever deleted.
//
// When the destination file is newer than the source's, the conflict rule decides (ask,
// replace, keep); when it is older, "replace old files" replaces it or the user is asked.
// A question nobody can answer (a scheduled run) keeps the destination's file.
#include <cstdint>
#include <functional>
#include <string>

#include "frames/device_sync.h"

namespace sync_program {

enum class Outcome { kCopied, kUnchanged, kSkipped, kFailed };

struct MirrorTotals {
  int copied = 0, unchanged = 0, skipped = 0, failed = 0;
  bool stopped = false;  // ended at the first error
};

struct MirrorHooks {
  // Whether to replace `destination` (newer or older than the source, as `newer` says);
  // empty: nobody can answer, the file is kept.
  std::function<bool(const std::string& relative, bool newer)> ask;
  // Every file's outcome, with the reason of a skip or a failure.
  std::function<void(Outcome, const std::string& relative, const std::string& reason)> each;
  // After the first block of a copy is written (tests hold the run there).
  std::function<void(const std::string& temporary)> copying;
};

// The temporary name of a copy to `name` ends with this, after a dot and the name.
inline constexpr const char* kTemporaryMark = ".picora-sync-";

MirrorTotals Mirror(const SyncSettings& settings, const MirrorHooks& hooks);

}  // namespace sync_program
