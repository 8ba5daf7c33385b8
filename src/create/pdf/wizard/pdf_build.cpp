/*
 * Converts single picture pages to temporary JPEG files and works out transition styles and output
 * names for the PDF build. ConvertPage decodes, encodes and then reopens its own result, so the
 * entry describes the file that will be embedded. The naming functions build on each other:
 * PlanOutputNames asks OutputNameFor for a base name and makes it unique within the run, and
 * HasExistingOutputs tests the finished list against a folder.
 */
#include "create/pdf/wizard/pdf_build.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <set>
#include <utility>

#include "batch/transform_and_save.h"
#include "create/slideshow/slide_pictures.h"
#include "imaging/dib.h"
#include "platform/folders.h"
#include "plugins/image/encode.h"
#include "plugins/image/image.h"

namespace create {

namespace {

// Removes the temporary JPEG of a page that failed.
class TemporaryJpeg {
 public:
  explicit TemporaryJpeg(std::string path) : path_(std::move(path)) {}
  ~TemporaryJpeg() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& Path() const { return path_; }
  // Empties the path, which disarms the destructor and leaves the file to the caller.
  std::string Keep() { return std::exchange(path_, std::string()); }

 private:
  std::string path_;
};

std::string Lower(std::string text) {
  // The lambda takes unsigned char because tolower is undefined for negative values, which bytes
  // above 127 can be as plain char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// "name.pdf" with `suffix` before the extension.
std::string WithSuffix(const std::string& name, const std::string& suffix) {
  // "a.pdf" with "_2" becomes "a_2.pdf"; a name without a dot gets the suffix at its end.
  const auto dot = name.rfind('.');
  return dot == std::string::npos ? name + suffix : name.substr(0, dot) + suffix + name.substr(dot);
}

}  // namespace

PDFImageEntry ConvertPage(plugins::Image& image, int page, const plugins::EncoderOptions& jpeg) {
  const std::string source = image.GetFilePath();
  std::unique_ptr<imaging::Dib> pixels = DecodeSlidePage(image, page, 0, 0);
  if (!pixels) throw PDFBuildException(source);
  const std::string made = platform::MakeTempFile("PDF", ".jpg");
  if (made.empty()) throw PDFBuildException(platform::GetTempPath() + "PDF.jpg");
  // Guards the file from here on, so each throw below also removes it.
  TemporaryJpeg temporary(made);
  if (plugins::EncodeDibToFile(*pixels, batch::kJpegFormatId, jpeg.empty() ? nullptr : jpeg.data(),
                               temporary.Path().c_str(), nullptr, nullptr) != 0)
    throw PDFBuildException(temporary.Path());
  const bool grey = pixels->IsGrayscale();
  // Frees the decoded pixels before the JPEG is opened; the grey flag had to be read first.
  pixels.reset();

  PDFImageEntry entry;
  entry.colourKind = grey ? 1 : 0;
  // The page's size as the JPEG holds it: the PDF page is as large as its picture.
  plugins::Image written(temporary.Path().c_str());
  if (written.Open() != plugins::kImageOk) throw PDFBuildException(temporary.Path());
  entry.width = written.GetWidth(0);
  entry.height = written.GetHeight(0);
  struct stat status {};
  // The entry holds the size in 32 signed bits, so 2147483647 bytes is the limit. An empty file or
  // a side of zero would give a page without a picture.
  if (::stat(temporary.Path().c_str(), &status) != 0 || status.st_size <= 0 ||
      status.st_size > 0x7FFFFFFF || entry.width <= 0 || entry.height <= 0)
    throw PDFBuildException(temporary.Path());
  entry.byteSize = static_cast<std::int32_t>(status.st_size);
  // Nothing after this can fail, so the caller now has to delete the file.
  entry.jpegPath = temporary.Keep();
  return entry;
}

int TransitionStyleFor(int transition, const std::function<int()>& random) {
  switch (transition) {
    case 0:
      return 1;  // Split
    case 1:
      return 2;  // Blinds
    case 2:
      return 5;  // Dissolve
    case 3:
      return 4;  // Wipe
    case 8:
      return 3;  // Box
    case -2:
      // The remainder is 0 to 4, so the style is 1 to 5; a draw of 7 gives 3. A negative draw
      // would fall outside that range.
      return random() % 5 + 1;
    default:
      return 7;  // a plain replace
  }
}

std::string OutputNameFor(const std::string& sourcePath, int page, int pageCount) {
  std::string path = sourcePath;
  // Page 0 of a three-page "scans/b.tif" gives "b_1.pdf", while a single-page file gives "b.pdf".
  if (pageCount >= 2) path = WithSuffix(path, "_" + std::to_string(page + 1));
  const auto slash = path.find_last_of("/\\:");
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const auto dot = name.rfind('.');
  // Only the last extension goes: "a.b.jpg" becomes "a.b.pdf".
  if (dot != std::string::npos) name.resize(dot);
  return name + ".pdf";
}

std::vector<std::string> PlanOutputNames(const std::vector<PDFSourcePages>& sources) {
  std::vector<std::string> names;
  // Compared without case: the folder may be on a file system that ignores it.
  std::set<std::string> taken;
  for (const PDFSourcePages& source : sources) {
    for (int page = 0; page < source.pageCount; ++page) {
      const std::string name = OutputNameFor(source.path, page, source.pageCount);
      std::string unique = name;
      // Each try starts again from the base name, giving "a_2.pdf" and then "a_3.pdf", not
      // "a_2_3.pdf". With "a.jpg" followed by "A.tif" the second page becomes "A_2.pdf".
      for (int n = 2; taken.count(Lower(unique)) != 0; ++n)
        unique = WithSuffix(name, "_" + std::to_string(n));
      taken.insert(Lower(unique));
      names.push_back(unique);
    }
  }
  return names;
}

bool HasExistingOutputs(const std::string& folder, const std::vector<std::string>& names) {
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  for (const std::string& name : names) {
    struct stat status {};
    // lstat does not follow links, so a symbolic link whose target is gone still counts as an
    // existing output.
    if (::lstat((base + name).c_str(), &status) == 0) return true;
  }
  return false;
}

}  // namespace create
