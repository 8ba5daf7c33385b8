#pragma once
// The print dialog's three jobs: the full pages and the contact sheets sent to a printer
// (or a PDF file when the system has no printer), and the contact sheet written as image
// files with their image maps. A job runs on the print thread beside the dialog's modal
// loop; it reaches the user only through a JobUser, whose questions are answered on the
// user-interface thread while the job waits.
#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "print/page_renderer.h"
#include "print/picture_colors.h"
#include "print/print_formats.h"

class QPainter;

namespace print {

// The answer of the overwrite question that also answers every later one the same way.
inline constexpr int kYesToAll = 13018;

class JobUser {
 public:
  virtual ~JobUser() = default;
  // Progress: from any thread.
  virtual void SetText(const std::string& text) = 0;
  virtual void SetPos(int position, int range) = 0;
  virtual void HideProgress() = 0;
  // True once the user cancelled in the progress window.
  virtual bool Cancelled() const = 0;
  // A message box; the caller waits for the answer (IDOK, IDCANCEL, IDYES, IDNO).
  virtual int Ask(const std::string& text, const std::string& caption, UINT type) = 0;
  // The overwrite question: IDYES, IDNO, IDCANCEL or kYesToAll.
  virtual int AskOverwrite(const std::string& text) = 0;
};

enum class JobResult {
  kDone,        // every page went through; the format may be saved
  kCancelled,   // the user stopped the job
  kNoDocument,  // the document could not be started: nothing was printed
  kError,       // a file or the end of the document failed
};

struct PrintJobInput {
  RenderSource render;  // the laid-out pages and what draws them
  PrinterSettings printer;
  bool systemPrinter = true;  // false: a PDF file written at pdfPath
  std::string pdfPath;
  int from = 1, to = 1, copies = 1;
  std::string documentName;
  std::string appTitle;
  bool inMemory = false;
  bool interactive = true;
  std::shared_ptr<const PictureColors> colors;  // matching to the printer, or null
};

// The abort procedure: pumps nothing (the dialog's loop runs on its own thread) and says
// whether the spooler should go on.
bool PrintJobAbortProc(const JobUser& user);

JobResult PrintFullPages(const PrintJobInput& input, JobUser& user);
JobResult PrintContactSheets(const PrintJobInput& input, JobUser& user);

struct FileJobInput {
  RenderSource render;
  uint32_t formatId = 0;
  std::vector<uint8_t> encoderOptions;
  std::string imagePath;  // page 1's image; the job may change its extension
  std::string mapPath;    // page 1's image map
  bool imageMap = false;
  bool interactive = true;
  std::string appTitle;
  std::shared_ptr<const PictureColors> colors;  // matching to the screen, or null
};

// Writes every page; `input.imagePath` holds the name finally used.
JobResult WriteContactSheetFiles(FileJobInput& input, JobUser& user);

// One picture of a cell at print quality: decoded at the size it is printed at (reduced when
// the source holds more than twice that), with the format's gamma, resampled by the program
// when `netDpi` and a filter code 0 to 6 ask for it, matched to the device's profile when
// `colors` says so. Null when it cannot be decoded.
struct FullQualityRequest {
  int wantWidth = 0, wantHeight = 0;  // the picture's size on the target, in its pixels
  double gamma = 1.0;
  int netDpi = 0, deviceDpi = 300;
  int filter = -1;
  bool inMemory = false;
  bool hasSelection = false;
  RECT selection{0, 0, 0, 0};
  const PictureColors* colors = nullptr;  // matches the decoded picture to the device
};
// `cancelled` is asked while decoding; true stops it.
std::shared_ptr<const QImage> DecodeFullQuality(const PrintCell& cell,
                                                const FullQualityRequest& request,
                                                const std::function<bool()>& cancelled);

}  // namespace print
