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
  std::string productName;  // prefix of the dialog's title, message captions and job name
  std::string optionsKey;   // the registry key of the print options
  std::string helpFile;
  std::string layoutHelpFile;  // the help file the link to more print tools opens
  double scale = 1.0;          // the viewer's zoom, for printing at the image's own size
  int fullDialog = 1;          // 0: the print-images dialog (full-page layouts only)
  bool inMemory = false;       // the images exist only in memory: never decoded again
  // ---- colour management, when the window's colour manager is on
  bool colorManaged = false;
  bool proofing = false;
  int intent = 0;  // the stored rendering intent (perceptual, relative, saturation, absolute)
  std::string monitorProfile;
  std::string proofProfile;
  std::string printerProfile;
  int selectionLeft = 0, selectionTop = 0, selectionRight = 0, selectionBottom = 0;  // pixels
  bool interactive = true;  // false: print at once with the stored settings, showing nothing
  bool showColorButton = false;
};

// What an entry point answers: nothing shown (an argument missing, loading cancelled), the
// dialog ran, or a print without the dialog could not start its document.
inline constexpr int kPrintNotShown = 0;
inline constexpr int kPrintShown = 1;
inline constexpr int kPrintFailed = -1;

namespace plugins {
class Image;
}

class PrintDialogs {
 public:
  virtual ~PrintDialogs() = default;
  // Full-page and contact-sheet layouts.
  virtual int ShowPrintDialog(const PrintRequest& request, DataManager& hub,
                              const std::vector<DirEntryRefCountPtr>& items) = 0;
  // Full-page layouts only.
  virtual int ShowPrintImagesDialog(const PrintRequest& request, DataManager& hub,
                                    const std::vector<DirEntryRefCountPtr>& items) = 0;
  // ---- the contact sheets, printed or written to a file
  virtual int ShowPrintContactSheetDialog(const PrintRequest& /*request*/, DataManager& /*hub*/,
                                          const std::vector<DirEntryRefCountPtr>& /*items*/) {
    return kPrintNotShown;
  }
  virtual int ShowCreateContactSheetDialog(const PrintRequest& /*request*/, DataManager& /*hub*/,
                                           const std::vector<DirEntryRefCountPtr>& /*items*/) {
    return kPrintNotShown;
  }
  // Full-page layouts of pictures that exist only in memory (the viewer's edited picture);
  // the images stay the caller's.
  virtual int ShowPrintDialogForImages(const PrintRequest& /*request*/,
                                       const std::vector<plugins::Image*>& /*images*/) {
    return kPrintNotShown;
  }
};

inline PrintDialogs*& PrintDialogsSlot() {
  static PrintDialogs* dialogs = nullptr;
  return dialogs;
}
