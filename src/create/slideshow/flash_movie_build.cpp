// The Flash slide-show movie: every page of every picture decoded, fitted to the movie, saved
// as a JPEG of the private temporary folder and given the movie transition its number
// chooses; the movie writer then writes the movie, whole or not at all. The temporary
// pictures go when the build ends, whatever happened.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "batch/transform_and_save.h"
#include "create/slideshow/glimmerbox_wizard.h"
#include "create/slideshow/path_analyzer.h"
#include "create/slideshow/pump_messages.h"
#include "create/slideshow/slide_pictures.h"
#include "create/swf/flash_build_error.h"
#include "create/swf/flash_slide_show.h"
#include "foundation/util/format_helpers.h"
#include "foundation/util/path_helpers.h"
#include "imaging/dib.h"
#include "imaging/resize.h"
#include "model/dir_entry.h"
#include "platform/folders.h"
#include "plugins/image/encode.h"
#include "plugins/image/encoder_options.h"
#include "plugins/image/image.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace create {

namespace {

constexpr UINT kStringPreparing = 1460;
constexpr UINT kStringAdding = 1461;
constexpr const char* kEncodeSettingsName = "ExportEncodeSettings";
// The image library's filter the pictures are fitted with.
constexpr int kFitFilter = 5;

// The build's temporary pictures go when it ends, however it ends.
class RemoveWhenDone {
 public:
  // Keeps a reference, not a copy, so paths added after it is made are removed too. The vector
  // must outlive it.
  explicit RemoveWhenDone(std::vector<std::string>& paths) : paths_(paths) {}
  RemoveWhenDone(const RemoveWhenDone&) = delete;
  RemoveWhenDone& operator=(const RemoveWhenDone&) = delete;
  ~RemoveWhenDone() {
    // The result is ignored: a picture already gone must not stop the others from being removed.
    for (const std::string& path : paths_) ::unlink(path.c_str());
    paths_.clear();
  }

 private:
  std::vector<std::string>& paths_;
};

}  // namespace

// Maps a slide's transition number to a new transition object. The number -2 draws one of five,
// and the draw has its own numbering: a draw of 2 gives the iris, while the number 2 gives the
// alpha transition. A number without a case, such as 1, gives the plain base class.
std::unique_ptr<FlashImageTrans> CGlimmerboxWizard::ChooseTransition(int number,
                                                                     std::mt19937& random) {
  if (number == -2) {
    switch (RandomIndex(random, 5)) {
      case 0:
        return std::make_unique<FlashImageTransDoors>();
      case 1:
        return std::make_unique<FlashImageAlphaTrans>();
      case 2:
        return std::make_unique<FlashImageIrisTrans>();
      case 3:
        return std::make_unique<FlashImageSlideTrans>();
      default:
        return std::make_unique<FlashImageStretchTrans>();
    }
  }
  switch (number) {
    case 0:
      return std::make_unique<FlashImageTransDoors>();
    case 2:
      return std::make_unique<FlashImageAlphaTrans>();
    case 4:
      return std::make_unique<FlashImageIrisTrans>();
    case 7:
      return std::make_unique<FlashImageSlideTrans>();
    case 9:
      return std::make_unique<FlashImageStretchTrans>();
    default:
      return std::make_unique<FlashImageTrans>();
  }
}

// Takes one page through decoding, fitting, encoding and measuring, and throws at the first step
// that fails. The info is written only at the end, so a failure leaves it as it was. It is also
// reset there, so the caller must set the transition afterwards.
void CGlimmerboxWizard::PrepareFlashPicture(FlashImageInfo& info, plugins::Image& image, int page,
                                            FlashSlideShow& movie) {
  // A null name becomes an empty string, since a std::string must not be built from a null
  // pointer.
  const std::string source = image.GetSourceName() ? image.GetSourceName() : std::string();
  std::unique_ptr<imaging::Dib> pixels = DecodeSlidePage(image, page, 0, 0);
  if (!pixels) throw FlashBuildErrorException(source, "the picture cannot be decoded");
  int width = 0, height = 0;
  // A bitmap's height can be negative to mark its row order, so only magnitudes go into the
  // fitting.
  if (!movie.FitSize(std::abs(pixels->GetWidth()), std::abs(pixels->GetHeight()), &width, &height))
    throw FlashBuildErrorException(source, "the picture has no size");
  std::unique_ptr<imaging::Dib> fitted;
  // A picture that already fits is encoded as it is: 640 by -480 with a fitted size of 640 by 480
  // needs no resampling.
  if (width != pixels->GetWidth() || height != std::abs(pixels->GetHeight())) {
    imaging::Dib* out = nullptr;
    if (imaging::ResampleDibInto(pixels.get(), &out, width, height, kFitFilter) != 0 || !out)
      throw FlashBuildErrorException(source, "the picture cannot be fitted to the movie");
    fitted.reset(out);
  }
  const std::string jpeg = platform::MakeTempFile("PDF", ".jpg");
  if (jpeg.empty()) throw FlashBuildErrorException(source, "no temporary file can be made");
  // Recorded before the encoder runs, so a half-written file is removed as well when encoding
  // throws.
  flashPictures_.push_back(jpeg);
  const plugins::EncoderOptions encoder =
      plugins::LoadEncoderOptions(options.GetKeyPath(), kEncodeSettingsName, batch::kJpegFormatId);
  if (plugins::EncodeDibToFile(fitted ? *fitted : *pixels, batch::kJpegFormatId,
                               encoder.empty() ? nullptr : encoder.data(), jpeg.c_str(), nullptr,
                               nullptr) != 0)
    throw FlashBuildErrorException(jpeg, "the picture cannot be written");
  // The size is read back from the written file, so the info describes the JPEG itself and not the
  // bitmap in memory.
  plugins::Image written(jpeg.c_str());
  struct stat st {};
  if (::stat(jpeg.c_str(), &st) != 0) throw FlashBuildErrorException(jpeg, "it cannot be read");
  info = FlashImageInfo{};
  // Sides are narrowed to 16 bits, so the fitted picture must stay within 65535 pixels each way.
  info.width = std::uint16_t(written.GetDecodedWidth());
  info.height = std::uint16_t(written.GetDecodedHeight());
  info.size = std::uint32_t(st.st_size);
  info.path = jpeg;
}

// Returns 1 when the movie was written and 0 otherwise. It works in two passes: the first turns
// every page into a temporary JPEG, the second adds the slides, and only then is the movie built.
// One unusable file ends the whole build; it is not skipped.
int CGlimmerboxWizard::BuildFlashMovie() {
  StorePages();
  // The output is the movie's before anything is checked: a failed check must never touch
  // the executable's output of an earlier build.
  outputPath_ = flashOutputPath_;
  if (!HasEnoughSlides(1)) return 0;
  // A copy, so messages pumped during the build cannot change the settings halfway.
  const GlimmerboxFlashSettings flash = *options.GetFlashSettings();
  if (progress_) {
    // One position more than there are files: with 3 files the range is 0 to 4 and preparing takes
    // position 1, which leaves one for each file.
    progress_->SetRange(0, files.GetCount() + 1);
    progress_->SetPos(1);
  }
  ShowStatus(resources::LoadString(kStringPreparing));
  PumpPendingMessages();

  const std::string output = GetOutputPath();
  // Declared outside the try block, so the pictures are still there while the movie is built and
  // go only after the movie object and any error message.
  const RemoveWhenDone pictures(flashPictures_);
  int result = 1;
  try {
    std::string folder;
    foundation::GetFolderOfPath(output, folder);
    std::error_code ec;
    // With the error code this test does not throw; a folder that cannot be examined counts as
    // missing.
    if (!std::filesystem::is_directory(folder, ec)) foundation::CreateDirectoryPath(folder);
    CPathAnalyzer analyzer(output, true);
    // The height comes first here, unlike in FitSize, and swapped arguments would still compile.
    FlashSlideShow movie(int(flash.height), int(flash.width));
    movie.SetSeed(NextSeed());
    movie.SetShowControls(flash.showControls == 1);
    movie.SetAutoReplay(flash.autoReplay == 1);
    movie.SetManualAdvance(flash.manualAdvance == 1);
    movie.SetBackgroundColor(flash.color);
    movie.SetOrder(int(flash.order));
    movie.SetFrameRate(int(flash.frameRate));
    movie.SetStretch(flash.stretch != 0);

    std::vector<FlashImageInfo> list;
    for (int i = 0; i < files.GetCount(); ++i) {
      if (progress_) progress_->StepIt();
      PumpPendingMessages();
      const CGlimmerboxFile& slide = *files.GetAt(i);
      const std::string path = GetGlimmerboxFilePath(slide);
      ShowStatus(foundation::FormatResString(kStringAdding, path.c_str()));
      PumpPendingMessages();
      const DirEntryRefCountPtr& item = slide.item;
      // An item that also counts as video or audio is refused even if it calls itself an image.
      if (!item || !item->IsImage() || item->IsVideo() || item->IsAudio())
        throw FlashBuildErrorException(path, "not a picture");
      std::unique_ptr<plugins::Image> image(item->GetImage(true, 0));
      if (!image || image->GetFormatId() == 0)
        throw FlashBuildErrorException(path, "the picture cannot be opened");
      // Each page becomes a slide of its own: a picture of 3 pages gives 3 slides with the same
      // transition number, and for -2 each draws separately.
      for (int page = 0; page < image->GetPageCount(); ++page) {
        FlashImageInfo info;
        PrepareFlashPicture(info, *image, page, movie);
        info.transition = slide.transition;
        if (!info.IsValid()) throw FlashBuildErrorException(path, "the picture is empty");
        list.push_back(info);
        analyzer.HasFreeSpace(info.size);
      }
    }
    for (const FlashImageInfo& info : list) {
      std::unique_ptr<FlashImageTrans> transition =
          ChooseTransition(info.transition, movie.Random());
      // Both times must be at least 1 or neither is set: 0 and 5 leave the transition with the
      // times it was made with.
      if (flash.transitionSeconds >= 1 && flash.slideSeconds >= 1)
        transition->SetTimes(int(flash.transitionSeconds), int(flash.slideSeconds));
      FlashSlideImage picture(info);
      movie.AddSlide(picture, std::move(transition));
    }
    if (!movie.Build(output)) throw FlashBuildErrorException(output, "no movie was written");
    createdOutput_ = true;
  } catch (const FlashBuildErrorException& e) {
    // The message names the file; the reason from the exception appears only when there is no file
    // name.
    const std::string name = e.FileName().empty() ? std::string(e.what()) : e.FileName();
    ui::MessageBox(this, "Flash Build Error: " + name + " is invalid.", {}, ui::MB_OK);
    result = 0;
  } catch (const CPathAnalyzerException& e) {
    ReportPathError(e.GetCode(), this);
    result = 0;
  } catch (const std::exception&) {
    // The general handler stands last because handlers are tried in order, and higher up it would
    // also take the more specific exceptions derived from std::exception.
    ReportPathError(CPathAnalyzerException::kUnknown, this);
    result = 0;
  }
  // A movie written is whole: nothing after its writing can fail.
  if (result == 0) createdOutput_ = false;
  return result;
}

}  // namespace create
