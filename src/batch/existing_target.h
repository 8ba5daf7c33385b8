#pragma once
// What a tool does when the file it is to write already exists, and the four-answer prompt
// it asks with (also for a read-only source). With several files written at once a chosen
// target is reserved: a run's claims are kept under a lock, an existing file is claimed by
// one file of the run only, and a target the run has written stays claimed, so two files of
// one run never write one target; a file takes a new name only where nothing stands when it
// is done.
#include <functional>
#include <mutex>
#include <set>
#include <string>

class QWidget;

namespace batch {

enum ConfirmAnswer : int { kAnswerYes = 0, kAnswerYesToAll = 1, kAnswerNo = 2, kAnswerNoToAll = 3 };

struct ConfirmAllRequest {
  int answer = kAnswerNo;
  std::string text;     // cut at 256 bytes
  std::string caption;  // cut at 80 bytes
};

// Dialog 4205 over `owner`: yes, yes to all, no, no to all; Esc and the close box do nothing.
void ConfirmAllPrompt(ConfirmAllRequest& request, QWidget* owner);

// Tests answer the prompt instead of a person (an empty hook restores the dialog).
using ConfirmAllHook = std::function<int(const ConfirmAllRequest&)>;
ConfirmAllHook SetConfirmAllHookForTesting(ConfirmAllHook hook);

// The existing-target setting: 0 ask, 1 skip, 2 replace, 3 rename.
enum OverwritePolicy : int {
  kOverwriteAsk = 0,
  kOverwriteSkip = 1,
  kOverwriteReplace = 2,
  kOverwriteRename = 3
};

// The targets one run has taken.
class TargetClaims {
 public:
  // Whether a file is at `path` or this run has taken it.
  bool IsTaken(const std::string& path);
  // Whether a file of this run is writing `path` or has written it.
  bool IsClaimed(const std::string& path);
  // Takes `path` for this run when it is free: nothing there and no claim. Nothing is made on
  // disk (`created` stays false): the finished output takes the name without replacing.
  bool ClaimFree(const std::string& path, bool& created);
  // Takes an existing `path` for replacing; false when another file of this run holds it.
  bool ClaimExisting(const std::string& path);
  // Gives up the claim of a file that was not written; an empty placeholder this run made
  // is removed.
  void Release(const std::string& path, bool removePlaceholder);
  // The file is written: the claim stays for the rest of the run.
  void Keep(const std::string& path);

 private:
  std::mutex lock_;
  std::set<std::string> claimed_;
};

// The run's remembered answers and the way it asks; shared by every worker of a run.
struct ExistingTargetRule {
  int overwrite = kOverwriteAsk;
  bool yesToAll = false;
  bool noToAll = false;
  // Asks on the user-interface thread, one question at a time; answers one of ConfirmAnswer.
  std::function<int(ConfirmAllRequest&)> ask;
  TargetClaims* claims = nullptr;
  std::mutex answersLock;
};

struct ResolvedTarget {
  bool write = false;        // false: skip the file
  bool placeholder = false;  // an empty file was created for a new name
  bool existed = false;      // the target held a file before this run wrote it
};

// Decides for `target` (changed to the free name when renaming). Counting "_2", "_3", ...
// goes on until a free name is found, so no existing file is replaced unasked. A target
// another file of this run holds or wrote is never written again: unless the rule skips
// existing targets, the file takes the next free name.
// `ask`, when given, asks in place of the rule's own (a worker's way to the GUI thread).
ResolvedTarget ResolveExistingTarget(std::string& target, ExistingTargetRule& rule,
                                     const std::function<int(ConfirmAllRequest&)>& ask = nullptr);

// The run's answers to "the source is read-only; replace it?" (by default strings 4185 and
// 4175), shared by its workers; Yes to all and No to all last for the run.
class ReadOnlyQuestion {
 public:
  ReadOnlyQuestion(unsigned questionId = 4185, unsigned captionId = 4175)
      : questionId_(questionId), captionId_(captionId) {}
  void Reset();
  // True to replace `source`; false for No (the caller writes the skipped line). `ask`
  // asks on the user-interface thread.
  bool Confirm(const std::string& source, const std::function<int(ConfirmAllRequest&)>& ask);

 private:
  const unsigned questionId_;
  const unsigned captionId_;
  std::mutex lock_;
  bool yesToAll_ = false;
  bool noToAll_ = false;
};

// The candidate name "<path without extension>_<n><extension>".
std::string NumberedName(const std::string& path, int n);

}  // namespace batch
