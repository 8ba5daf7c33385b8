#pragma once
// The journal of a batch rename in one folder: which files went to which temporary names and
// where each is to go, written and synced before the first file moves, rewritten (atomically)
// whenever the run changes phase, and removed when the run is over. A run cut short (a
// crash, a power cut, a kill) leaves it behind, and the next look at the folder finishes the
// rename or puts every file back, so that no file stays under a temporary name.
//
// The phases say where every file of the journal may be, which decides the way back:
//   kLeaving    files are at their old names or their temporary ones: put back
//   kArriving   at their temporary names or their new ones: finished forward
//   kReturning  at their temporary names or their new ones, going back: put back
//   kRestoring  at their temporary names or their old ones: put back
// A file is never moved over an entry that holds something: one whose name is taken gets a
// numbered name beside it.
#include <string>
#include <vector>

class DataManager;

namespace model {

struct RenameJournalEntry {
  std::string temporary;  // names in the journal's folder
  std::string old;
  std::string target;
};

enum class RenamePhase { kLeaving, kArriving, kReturning, kRestoring };

class RenameJournal {
 public:
  // The journal's file in `folder` (a hidden name the program's listings pass over).
  static std::string PathIn(const std::string& folder);

  // Writes the journal of `folder` for `phase` and syncs it with the folder; false (with
  // errno) when it could not be made whole, and then no old journal is changed.
  static bool Write(const std::string& folder, RenamePhase phase,
                    const std::vector<RenameJournalEntry>& entries);
  // Removes the journal of `folder` and syncs the folder.
  static void Remove(const std::string& folder);

  // Reads a journal; false when there is none or it is not one whole (a damaged journal is
  // left where it is and nothing moves).
  static bool Read(const std::string& folder, RenamePhase& phase,
                   std::vector<RenameJournalEntry>& entries);
};

// What the recovery of a folder did.
struct RenameRecovery {
  bool found = false;    // a journal was there
  int finished = 0;      // files given their new names
  int restored = 0;      // files put back under their old names
  int renamedAside = 0;  // files whose name was taken: under a numbered name beside it
  std::vector<std::string> stillTemporary;  // files that could not be moved (their paths)
};

// Finishes or undoes the run a journal in `folder` tells of, then removes the journal when
// no file is left under a temporary name. The files move through `data` when given (their
// catalog records and the windows follow), else on disk alone.
RenameRecovery RecoverRenameJournal(const std::string& folder, DataManager* data);

// What the user is told of a recovery of `folder`: how many files took their new names and
// how many their old ones, and the files still under a temporary name; empty when no journal
// was found.
std::string RenameRecoveryText(const std::string& folder, const RenameRecovery& recovery);

// Whether `folder` holds a journal (one look, no read).
bool HasRenameJournal(const std::string& folder);

}  // namespace model
