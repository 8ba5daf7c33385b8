#pragma once
// Printing as the command line and the browser ask for it: the request and the print
// dialogs. The printing subsystem fills the slot at start-up; while it is empty printing is
// not installed.
#include <memory>
#include <string>
#include <vector>

#include "model/data_manager.h"

class QWidget;

struct PrintRequest {
  QWidget* owner = nullptr;
  std::string productName;
  std::string optionsKey;  // the registry key of the print options
  std::string helpFile;
  std::string layoutHelpFile;
  double scale = 1.0;
  int fullDialog = 1;  // 0: the print-images dialog (full-page layouts only)
  // ---- colour management, when the window's colour manager is on
  bool colorManaged = false;
  bool proofing = false;
  std::string monitorProfile;
  std::string proofProfile;
  std::string printerProfile;
};

class PrintDialogs {
 public:
  virtual ~PrintDialogs() = default;
  // Full-page and contact-sheet layouts.
  virtual void ShowPrintDialog(const PrintRequest& request, DataManager& hub,
                               const std::vector<DirEntryRefCountPtr>& items) = 0;
  // Full-page layouts only.
  virtual void ShowPrintImagesDialog(const PrintRequest& request, DataManager& hub,
                                     const std::vector<DirEntryRefCountPtr>& items) = 0;
  // ---- the contact sheets, printed or written to a file
  virtual void ShowPrintContactSheetDialog(const PrintRequest& /*request*/, DataManager& /*hub*/,
                                           const std::vector<DirEntryRefCountPtr>& /*items*/) {}
  virtual void ShowCreateContactSheetDialog(const PrintRequest& /*request*/, DataManager& /*hub*/,
                                            const std::vector<DirEntryRefCountPtr>& /*items*/) {}
};

inline PrintDialogs*& PrintDialogsSlot() {
  static PrintDialogs* dialogs = nullptr;
  return dialogs;
}
