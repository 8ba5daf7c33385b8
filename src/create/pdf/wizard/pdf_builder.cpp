/*
 * Runs a whole PDF build: Build wraps Run, turns its exceptions into a message and calls Clean on
 * success and failure alike. Run converts the pages record by record and gathers the entries for
 * one export at the end, or exports each page at once under a pending name in document-per-page
 * mode. The member lists record the files made so far, and Clean deletes by them, so a path must
 * be entered before the next step that can fail. The two exporters belong to the caller and are
 * emptied after each build.
 */
#include "create/pdf/wizard/pdf_builder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <random>

#include "batch/transform_and_save.h"
#include "create/pdf/wizard/pdf_build.h"
#include "create/pdf/wizard/pdf_options.h"
#include "create/slideshow/path_analyzer.h"
#include "model/dir_entry.h"
#include "plugins/image/encoder_options.h"
#include "plugins/image/image.h"

namespace create {

namespace {

constexpr const char* kEncodeSettingsName = "ExportEncodeSettings";

std::string Folder(std::string folder) {
  // An empty folder stays empty, so names joined to it remain relative instead of landing in the
  // root.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

std::unique_ptr<plugins::Image> OpenPicture(const DirEntryRefCountPtr& item) {
  // Null stands for whatever cannot become a page, videos and sounds included; Run turns it into
  // an error that names the item.
  if (!item || !item->IsImage() || item->IsVideo() || item->IsAudio()) return nullptr;
  std::unique_ptr<plugins::Image> image(item->GetImage(true, 0));
  if (!image || image->GetFormatId() == 0 || image->GetPageCount() <= 0) return nullptr;
  return image;
}

std::string BuildErrorText(const std::string& path) {
  return "PDF Build Error: " + path + " is invalid.";
}

std::string ItemPath(const DirEntryRefCountPtr& item) {
  return item ? item->GetPath() : "";
}

// A name in the output folder that no user's file has, for a PDF until the run is whole.
std::string PendingName(const std::string& folder) {
  std::string path = folder + ".picora-pdf-XXXXXX";
  // mkstemp creates the file as well as the name, which reserves it until the export writes there.
  // Being in the output folder, it can later be renamed without crossing file systems.
  const int fd = ::mkstemp(path.data());
  if (fd < 0) return {};
  ::close(fd);
  return path;
}

}  // namespace

// Opens each picture just to count its pages. The result is one flat list in record and page
// order, which Run walks with a single index.
std::vector<std::string> PDFBuilder::PlannedNames(const std::vector<PDFBuildRecord>& records) {
  std::vector<PDFSourcePages> sources;
  for (const PDFBuildRecord& record : records) {
    // Every picture the build takes counts, so the names match the pages it writes.
    const std::string path = ItemPath(record.item);
    plugins::Image image(path.c_str());
    if (image.Open() != plugins::kImageOk || image.GetPageCount() <= 0)
      throw PDFBuildException(path);
    sources.push_back({path, image.GetPageCount()});
  }
  return PlanOutputNames(sources);
}

PDFBuilder::ExistingOutputs PDFBuilder::CheckExistingOutputs(
    const std::vector<PDFBuildRecord>& records, const std::string& folder, std::string* message) {
  try {
    return HasExistingOutputs(folder, PlannedNames(records)) ? kExisting : kNone;
  } catch (const PDFBuildException& e) {
    if (message) *message = BuildErrorText(e.Path());
    return kUnreadable;
  }
}

bool PDFBuilder::Build(int mode, const std::vector<PDFBuildRecord>& records,
                       const std::string& output, const PDFOptions& options) {
  // Results of the previous build are dropped first, so a failure without a message leaves the
  // text empty.
  message_.clear();
  outputs_.clear();
  bool built = false;
  try {
    built = Run(mode, records, output, options);
  } catch (const PDFBuildException& e) {
    message_ = BuildErrorText(e.Path());
  } catch (const CPathAnalyzerException& e) {
    message_ = PathErrorText(e.GetCode());
  } catch (const std::exception&) {
    message_ = PathErrorText(CPathAnalyzerException::kUnknown);
  }
  // Reached after a false result as well as after a caught exception, so the temporaries are
  // removed in both cases.
  Clean(!built);
  // The bar is full, however the build ended.
  const int range = static_cast<int>(records.size()) + 1;
  if (progress) progress(range, range);
  return built;
}

bool PDFBuilder::Run(int mode, const std::vector<PDFBuildRecord>& records,
                     const std::string& output, const PDFOptions& options) {
  if (mode < kSlideShow || mode > kDocumentPerPage) return false;
  if (records.empty()) return false;
  // A lone record must have at least one page. It fails here without a message, before any file is
  // made.
  if (records.size() == 1) {
    std::int32_t pages = 0;
    if (!records[0].item || !records[0].item->GetPageCount(pages, 0) || pages < 1) return false;
  }
  const int range = static_cast<int>(records.size()) + 1;
  if (progress) progress(1, range);

  if (mode == kSlideShow) {
    show_.manual = options.manual;
    // Red is in the lowest byte: 0x00204080 gives red 128, green 64 and blue 32.
    show_.red = static_cast<int>(options.backgroundColour & 0xFF);
    show_.green = static_cast<int>((options.backgroundColour >> 8) & 0xFF);
    show_.blue = static_cast<int>((options.backgroundColour >> 16) & 0xFF);
    show_.SetOrder(static_cast<int>(options.direction));
    show_.loop = options.repeat;
  } else {
    images_.fullScreen = options.fullScreen;
  }
  // For a single document the folder is cut from its path: "out/a.pdf" gives "out/", and "a.pdf"
  // gives "./".
  const std::string folder = Folder(mode == kDocumentPerPage ? output : [&] {
    const auto slash = output.rfind('/');
    return slash == std::string::npos ? std::string(".") : output.substr(0, slash + 1);
  }());
  CPathAnalyzer analyzer(folder, true);

  std::vector<std::string> names;
  // Planned before any conversion, so a picture that cannot be opened ends the run before a JPEG
  // is made.
  if (mode == kDocumentPerPage) names = PlannedNames(records);
  std::size_t nextName = 0;
  std::mt19937 fallback{std::random_device{}()};
  // The caller's generator wins if it is set. The shift drops one of the 32 random bits, so the
  // value fits a non-negative int, as TransitionStyleFor needs.
  const std::function<int()> draw =
      random ? random : std::function<int()>([&] { return static_cast<int>(fallback() >> 1); });
  const plugins::EncoderOptions jpeg = plugins::LoadEncoderOptions(
      PDFOptions::DefaultKeyPath(), kEncodeSettingsName, batch::kJpegFormatId);

  std::vector<PDFImageEntry> slides;
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (progress) progress(static_cast<int>(i) + 1, range);
    const DirEntryRefCountPtr& item = records[i].item;
    std::unique_ptr<plugins::Image> image = OpenPicture(item);
    if (!image) throw PDFBuildException(ItemPath(item));
    const int pages = image->GetPageCount();
    for (int page = 0; page < pages; ++page) {
      PDFImageEntry entry = ConvertPage(*image, page, jpeg);
      // Entered right after the conversion, which has handed over the file; a throw from a later
      // step then still gets it deleted.
      temporaries_.push_back(entry.jpegPath);
      analyzer.HasFreeSpace(static_cast<std::uint32_t>(entry.byteSize));
      if (mode == kSlideShow) {
        // A page turns to its picture with the transition chosen for the one before it.
        const PDFBuildRecord& previous = records[i == 0 ? records.size() - 1 : i - 1];
        entry.transitionStyle = TransitionStyleFor(previous.transition, draw);
        entry.transitionTime = static_cast<std::int32_t>(options.transitionTime);
        entry.displayTime = static_cast<std::int32_t>(options.delay);
        slides.push_back(entry);
      } else if (mode == kOneDocument) {
        images_.AddEntry(entry);
      } else {
        // A picture whose page count changed since the names were planned fails the run
        // rather than take a name another page has.
        if (nextName >= names.size()) throw PDFBuildException(ItemPath(item));
        const std::string name = names[nextName++];
        const std::string pending = PendingName(folder);
        if (pending.empty()) throw CPathAnalyzerException(CPathAnalyzerException::kNotWritable);
        // Recorded before the export, so a PDF left half written is found and removed by Clean.
        pending_.emplace_back(pending, folder + name);
        images_.AddEntry(entry);
        const bool written = images_.Export(pending);
        // The exporter is reused for the next page; without this each PDF would also hold the
        // pages before it.
        images_.Images().clear();
        if (!written) return false;
      }
    }
  }
  if (mode == kSlideShow) {
    // The show is filled only after all pages have been converted.
    for (const PDFImageEntry& entry : slides) show_.AddEntry(entry);
    return show_.Export(output);
  }
  if (mode == kOneDocument) return images_.Export(output);
  // Every page is written: the PDFs take their names.
  for (const auto& [pending, final] : pending_) {
    // On a failed rename, pending_ still lists the files not yet renamed and outputs_ those
    // already renamed, so Clean can remove both.
    if (std::rename(pending.c_str(), final.c_str()) != 0)
      throw CPathAnalyzerException(CPathAnalyzerException::kNotWritable);
    outputs_.push_back(final);
  }
  pending_.clear();
  return true;
}

void PDFBuilder::Clean(bool failed) {
  // After a complete document-per-page run this list is already empty. For a file that was already
  // renamed, unlink simply finds nothing under the pending name.
  for (const auto& [pending, final] : pending_) ::unlink(pending.c_str());
  pending_.clear();
  if (failed) {
    // Run fills outputs_ only in document-per-page mode, so this does not touch the single
    // document of the other modes.
    for (const std::string& written : outputs_) ::unlink(written.c_str());
    outputs_.clear();
  }
  // The JPEGs go after success too, as their bytes have been copied into the PDFs by then.
  for (const std::string& temporary : temporaries_) ::unlink(temporary.c_str());
  temporaries_.clear();
  // The entries point to the JPEGs just deleted, so keeping them would make the next build fail on
  // missing files.
  show_.Images().clear();
  images_.Images().clear();
}

}  // namespace create
