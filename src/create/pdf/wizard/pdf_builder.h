#pragma once
// The PDF wizard's build over its picture list: a slide show (mode 0), one PDF of every page
// (mode 1) or one PDF per page (mode 2). Pages are converted one at a time; every temporary
// JPEG is gone when the build ends. A failed build leaves what stood before: the documents
// take their names only once whole, and a mode-2 run gives its PDFs their names only when
// every one of them is written.
#include <functional>
#include <string>
#include <vector>

#include "create/pdf/pdf_exporters.h"
#include "model/item_fwd.h"

namespace create {

class PDFOptions;

struct PDFBuildRecord {
  DirEntryRefCountPtr item;
  int transition = -1;  // a transition number of the picture list; -1 none, -2 random
};

class PDFBuilder {
 public:
  enum Mode { kSlideShow = 0, kOneDocument = 1, kDocumentPerPage = 2 };

  PDFBuilder(PDFSlideShowExport& show, PDFImageExport& images) : show_(show), images_(images) {}

  // The bar's position and range, once per record; the window's messages run there too.
  std::function<void(int position, int range)> progress;
  // Any non-negative number, for random transitions.
  std::function<int()> random;

  // `output` is the document of modes 0 and 1, the folder of mode 2. True when written.
  bool Build(int mode, const std::vector<PDFBuildRecord>& records, const std::string& output,
             const PDFOptions& options);
  // What the user is told of the last failure; empty for one without a message (too few
  // pictures, a document that could not be written).
  const std::string& FailureMessage() const { return message_; }
  // Mode 2: the PDFs the last build wrote, in page order.
  const std::vector<std::string>& Outputs() const { return outputs_; }

  // The names of a mode-2 run over the list's pictures, each page its own name. Throws
  // PDFBuildException for a picture that cannot be opened.
  static std::vector<std::string> PlannedNames(const std::vector<PDFBuildRecord>& records);
  // The file options page's check before a mode-2 build, which must never throw out of the
  // page: kExisting when a planned PDF already stands in `folder`, kNone when none does,
  // kUnreadable (with the message the build would show) for a picture that cannot be opened.
  enum ExistingOutputs { kNone = 0, kExisting = 1, kUnreadable = -1 };
  static ExistingOutputs CheckExistingOutputs(const std::vector<PDFBuildRecord>& records,
                                              const std::string& folder, std::string* message);

 private:
  bool Run(int mode, const std::vector<PDFBuildRecord>& records, const std::string& output,
           const PDFOptions& options);
  void Clean(bool failed);

  PDFSlideShowExport& show_;
  PDFImageExport& images_;
  std::vector<std::string> temporaries_;
  std::vector<std::pair<std::string, std::string>> pending_;  // mode 2: written, final name
  std::vector<std::string> outputs_;
  std::string message_;
};

}  // namespace create
