#pragma once
// The trees subsystem's dialogs that other windows open: the item-selection dialog offered
// to command-extension plug-ins and the file-list filter dialog. The subsystem fills the
// slot at start-up.
#include <string>
#include <vector>

class IBrowser;
class QWidget;
namespace app {
class COptions;
}  // namespace app

class BrowserDialogs {
 public:
  virtual ~BrowserDialogs() = default;
  // The item-selection dialog: 1 with the chosen paths, 0 when cancelled, -1 when it cannot
  // run.
  virtual int RunSelectItemsDialog(QWidget* owner, IBrowser* host,
                                   std::vector<std::string>& paths) = 0;
  // The filter dialog: writes each changed "Show..." choice into `options`; true when
  // something changed.
  virtual bool RunFiltersDialog(QWidget* parent, app::COptions& options) = 0;
};

inline BrowserDialogs*& BrowserDialogsSlot() {
  static BrowserDialogs* dialogs = nullptr;
  return dialogs;
}
