#pragma once
// The temporary output of a batch tool: written into a hidden folder of its own beside its
// final name, whose name tells the process that made it, and put in place only when whole
// (over the old file when it replaces one, else only where nothing stands). A run that is
// killed leaves its folder behind, never a file under a final name; the next output written
// into that folder by any run removes what a process no longer running left there.
#include <string>

namespace batch {

class StagedOutput {
 public:
  StagedOutput() = default;
  StagedOutput(const StagedOutput&) = delete;
  StagedOutput& operator=(const StagedOutput&) = delete;
  ~StagedOutput() { Discard(); }

  // Makes the staging folder beside `target`; Path() is then the file to write (named as the
  // target is, so writers that go by the extension find it). False when the folder refuses.
  bool Make(const std::string& target);
  const std::string& Path() const { return path_; }

  // Flushes the written file and gives it `target`'s place: replacing what stands there with
  // `replace`, else only where nothing is (false with errno EEXIST when something is). The
  // file takes the mode a new file gets (a replaced file's own mode). The staging folder goes
  // either way only on success; on failure Discard() removes it.
  bool Place(const std::string& target, bool replace);
  // Removes the staging folder and whatever the writers left in it.
  void Discard();

 private:
  std::string folder_;
  std::string path_;
};

// Removes from `folder` the staging folders of processes no longer running (on this machine,
// since its last start); a folder is looked at once per run.
void RemoveStaleOutputs(const std::string& folder);
// A new run begins (each BatchRun): its outputs look at their folders again.
void BeginStagingRun();

// The prefix of staging folders' names (hidden; the rest names the process and a random part).
inline constexpr const char* kStagingPrefix = ".picora-out-";

}  // namespace batch
