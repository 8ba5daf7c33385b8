#pragma once
// The pieces of the PDF wizard's build that stand apart from its window: a picture page as
// a temporary JPEG, the transition a page gets, and the names of the one-PDF-per-page mode.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "create/pdf/pdf_image_entry.h"
#include "plugins/image/encoder_options.h"

namespace plugins {
class Image;
}

namespace create {

// The file that could not be used (a picture, a temporary JPEG): its path is the text.
class PDFBuildException : public std::runtime_error {
 public:
  explicit PDFBuildException(const std::string& path) : std::runtime_error(path) {}
  std::string Path() const { return what(); }
};

// Page `page` of the picture re-encoded as a new temporary JPEG ("PDF…jpg" in the private
// temporary folder) with the user's JPEG settings; the entry describes it. Throws
// PDFBuildException with the picture's path when it cannot be decoded, with the temporary
// path when it cannot be written or read back; nothing of a failed page is left.
PDFImageEntry ConvertPage(plugins::Image& image, int page, const plugins::EncoderOptions& jpeg);

// The PDF transition style for a transition of the picture list; -2 (random) draws one of
// the five styles from `random` (any non-negative number), a new one for every page.
int TransitionStyleFor(int transition, const std::function<int()>& random);

// The name mode 2 gives a page's PDF: "_<page+1>" before the extension when the picture has
// two or more pages, the file name only, with "pdf" for its extension.
std::string OutputNameFor(const std::string& sourcePath, int page, int pageCount);

// The names of a whole mode-2 run, one per page in order: a name taken earlier in the run
// ("a.jpg" and "a.tif", or two "a.jpg" of different folders) gets "_2", "_3" … before its
// extension, so no page of the run overwrites another's PDF.
struct PDFSourcePages {
  std::string path;
  int pageCount = 1;
};
std::vector<std::string> PlanOutputNames(const std::vector<PDFSourcePages>& sources);

// True when any of the planned names already stands in `folder`.
bool HasExistingOutputs(const std::string& folder, const std::vector<std::string>& names);

}  // namespace create
