#pragma once
// The disc-creation wizard as the browser starts it, and the lock that keeps it to one per
// user in the whole system. The disc subsystem fills the slot at start-up; while it is empty
// the create-disc command is greyed.
#include <string>

#include "model/item_fwd.h"
#include "platform/messages.h"

class IBrowser;

// Posted to a browser window by a tool that made one file to record (the slide-show wizard):
// lParam a heap std::string, the file's path, which the window takes over; it opens the disc
// wizard on that file.
inline constexpr UINT WM_CREATE_DISC_FROM_PATH = platform::WM_APP + 14;

class DiscWizards {
 public:
  virtual ~DiscWizards() = default;
  // CBurnWizardSheet, modal over the browser's frame: the caption, the browser whose lists
  // and burn-disc category give the files, and which of the two lists had the focus.
  virtual void RunBurnWizard(const std::string& caption, IBrowser* browser, bool fileListFocused,
                             bool basketFocused) = 0;
  // The same for a disc of one prepared file (a finished slide show handed over).
  virtual void RunBurnWizardForItem(const std::string& caption, IBrowser* browser,
                                    const DirEntryRefCountPtr& item) = 0;
};

inline DiscWizards*& DiscWizardsSlot() {
  static DiscWizards* wizards = nullptr;
  return wizards;
}
