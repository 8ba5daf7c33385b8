#pragma once
// Removing the files a card's rules chose, on a thread of its own while the progress page
// shows which file goes and how far the removal is. A file that cannot be removed is passed
// over; Cancel stops the removal after the file being removed.
#include <cstdint>
#include <string>
#include <vector>

#include "acquire/sync/card_sync.h"

class CDatabaseSession;

namespace acquire {

class CAcquireFLController;

class CardRemovalObserver {
 public:
  virtual ~CardRemovalObserver() = default;
  // Read before each file.
  virtual bool IsCancelRequested() = 0;
  // Once, before the first file: the folder of the first path.
  virtual void ShowFolder(const std::string& /*folder*/) {}
  virtual void ShowFile(const std::string& /*path*/) {}
  // In thousandths of the whole: the files before the one just removed.
  virtual void SetProgress(int /*permille*/) {}
};

struct CardRemovalOutcome {
  int removed = 0;
  int failed = 0;
  bool cancelled = false;
};

// Runs on the calling thread.
CardRemovalOutcome RunCardRemoval(const std::vector<std::string>& paths,
                                  CardRemovalObserver& observer);

// The controller's items as the rules see them, in list order: an item whose file cannot be
// looked at keeps its name with no time and no size.
std::vector<CardFile> ReadCardFiles(CAcquireFLController& controller);

// Checks the items not taken from the card `cardId` before and unchecks the others; the
// number of new items.
int SelectNewCardFiles(CAcquireFLController& controller, CDatabaseSession* session,
                       std::int64_t cardId);

// After a sync copy: works out by the card's rules which items leave the card (their device
// paths, for RunCardRemoval), records the ones that stay and replaces the old records of both.
// `taken` are the items the copy brought whole to their final names; `uncheckedByUser` (one
// per item, may be shorter) the ones the user unchecked in this run. The card's space is read
// at `cardRoot`.
std::vector<std::string> ApplyCardRemovalRules(CAcquireFLController& controller,
                                               CDatabaseSession* session, std::int64_t cardId,
                                               const SyncRules& rules, const std::string& cardRoot,
                                               const std::vector<int>& taken,
                                               const std::vector<bool>& uncheckedByUser);

// The remove page's answer on the items this run took whole (`taken`): the checked ones leave
// the card (a failure is passed over), the unchecked ones are recorded as taken, since they
// stay there copied. An item the run did not take is neither removed nor recorded.
void RecordKeptCardFiles(CAcquireFLController& controller, CDatabaseSession* session,
                         std::int64_t cardId, const std::vector<int>& taken);

}  // namespace acquire
