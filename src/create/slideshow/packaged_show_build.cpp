// The executable slide show and the screen saver: the player program with the show's package
// after it. The file is written under a hidden temporary name beside the output and takes the
// output's name only once it is whole, so a build that fails or is stopped leaves no file of
// its own, and whatever stood at the output before stays until the new show replaces it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "batch/transform_and_save.h"
#include "create/slideshow/glimmerbox_wizard.h"
#include "create/slideshow/package_file.h"
#include "create/slideshow/player_program.h"
#include "create/slideshow/pump_messages.h"
#include "create/slideshow/show_records.h"
#include "create/slideshow/slide_audio.h"
#include "create/slideshow/slide_pictures.h"
#include "foundation/util/format_helpers.h"
#include "foundation/util/path_helpers.h"
#include "imaging/dib.h"
#include "model/dir_entry.h"
#include "platform/new_file.h"
#include "plugins/image/encode.h"
#include "plugins/image/encoder_options.h"
#include "plugins/image/image.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace create {

namespace {

constexpr UINT kStringPreparing = 1460;
constexpr UINT kStringAdding = 1461;
constexpr UINT kStringCreateFailed = 1087;
constexpr UINT kStringSoundTooShort = 52;
constexpr UINT kStringNotASound = 10081;
constexpr const char* kEncodeSettingsName = "ExportEncodeSettings";
constexpr const char* kHiddenPrefix = ".slide-show-";

TextLooks Looks(COLORREF color, DWORD useBackground, COLORREF background, DWORD align,
                const ui::LOGFONT& font) {
  TextLooks looks;
  looks.color = color;
  looks.useBackground = useBackground;
  looks.background = background;
  looks.align = align;
  looks.font = font;
  return looks;
}

// The player program copied to the start of the new file.
bool WritePlayer(int out) {
  const std::string player = PlayerProgramPath();
  if (player.empty()) return false;
  const int in = ::open(player.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st {};
  bool ok = ::fstat(in, &st) == 0;
  if (ok) {
    platform::ByteCopier copier;
    ok = copier.Copy(in, out, std::uint64_t(st.st_size)) == std::int64_t(st.st_size);
  }
  ::close(in);
  return ok;
}

// Converts a sound into `target`, answering whether the show has it.
bool ConvertSound(CGlimmerboxWizard& wizard, const std::string& source, const std::string& target,
                  DWORD limit, bool noLimit, bool fade) {
  SlideAudioExportRequest request;
  request.source = source;
  request.destination = target;
  request.limit = limit;
  request.noLimit = noLimit ? 1 : 0;
  request.fade = fade ? 1 : 0;
  request.callbackContext = &wizard;
  request.callback = &BuildProgressCallback;
  return ExportSlideAudio(request) == 0;
}

// The sounds the user chose must still be there: a show built without one would be reported
// as made while it lacks what was asked for.
bool SoundsAreThere(const CGlimmerboxOptions& options, const CGlimmerboxFileTable& files,
                    std::string& missing) {
  std::error_code ec;
  // The music plays only in a show that advances by itself.
  if (!options.AudioFile.empty() && options.AutoAdvance != 0 &&
      !std::filesystem::is_regular_file(options.AudioFile, ec)) {
    missing = options.AudioFile;
    return false;
  }
  for (int i = 0; i < files.GetCount(); ++i) {
    const CGlimmerboxFile& file = *files.GetAt(i);
    if (file.audioSource == CGlimmerboxFile::kSoundFile && !file.audioFile.empty() &&
        !std::filesystem::is_regular_file(file.audioFile, ec)) {
      missing = file.audioFile;
      return false;
    }
  }
  return true;
}

}  // namespace

int CGlimmerboxWizard::BuildPackagedShow() {
  StorePages();
  const int slides = CountSlides();
  if (!HasEnoughSlides(2)) return 0;
  if (progress_) {
    progress_->SetRange(0, files.GetCount() + 1);
    progress_->SetPos(1);
  }
  ShowStatus(resources::LoadString(kStringPreparing));
  PumpPendingMessages();

  if (std::string missing; !SoundsAreThere(options, files, missing)) {
    ui::MessageBox(this, foundation::FormatResString(kStringNotASound, missing.c_str()));
    return 0;
  }
  const std::string output = GetOutputPath();
  std::string folder;
  foundation::GetFolderOfPath(output, folder);
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec) &&
      !foundation::CreateDirectoryPathOrReport(folder, false))
    return 0;
  platform::NewFile file;
  if (file.Open(output, true, 0755, kHiddenPrefix) != 0 || !WritePlayer(file.Fd())) {
    ui::MessageBox(this, kStringCreateFailed);
    return 0;
  }
  PackageFile package;
  if (!package.Open(file.TemporaryPath(), true)) {
    package.Close();
    return 0;
  }

  // The show's settings, with the slide time fitted to the transitions and the music.
  GlobalProperties show;
  show.stretchImages = options.StretchImages;
  show.autoHide = options.AutoHide;
  show.repeat = options.Repeat;
  show.effect = options.Direction;
  show.slideTimeMs = options.Delay * 1000;
  show.background = options.BGColor;
  show.quality = options.CacheSize;
  show.manualAdvance = options.AutoAdvance == 0 ? 1 : 0;
  show.screenSaver = outputKind == kScreenSaver ? 1 : 0;
  show.header = Looks(options.HeaderFontColor, options.UseHeaderBG, options.HeaderBGColor,
                      options.HeaderAlign, options.HeaderFont);
  show.footer = Looks(options.FooterFontColor, options.UseFooterBG, options.FooterBGColor,
                      options.FooterAlign, options.FooterFont);
  show.caption = Looks(options.CaptionFontColor, options.UseCaptionBG, options.CaptionBGColor,
                       options.CaptionAlign, options.CaptionFont);
  show.soundMode = options.AudioFile.empty() ? 0 : options.AudioMode + 1;
  if (show.manualAdvance) show.soundMode = 0;
  const DWORD transitionMs = DWORD(show.TransitionMs());
  if (show.soundMode == 3) {
    DWORD duration = 0;
    const DWORD perSlide = GetAudioDurationMs(options.AudioFile, duration) == 0 && slides > 0
                               ? DWORD(std::lround(double(duration) / slides))
                               : 0;
    if (perSlide > transitionMs) {
      show.slideTimeMs = perSlide;
    } else {
      if (ui::MessageBox(this, kStringSoundTooShort, 0, ui::MB_YESNO | ui::MB_ICONQUESTION) !=
          ui::IDYES) {
        package.Close();
        return 0;
      }
      show.slideTimeMs = transitionMs + 500;
      show.soundMode = 2;
    }
  } else if (show.slideTimeMs <= transitionMs) {
    show.slideTimeMs = transitionMs + 500;
  }
  int index = 0;
  const auto record = show.ToBytes();
  const auto globalName = EntryName(kGlobalPropertiesEntry);
  if (!package.AddData(index, globalName.data(), std::uint32_t(globalName.size()), record.data(),
                       std::uint32_t(record.size()))) {
    package.Close();
    return 0;
  }

  // The music: a conversion that fails leaves the show without it.
  if (show.soundMode != 0) {
    batch::PrivateTemp music;
    const bool once = show.soundMode == 2;
    if (music.Make("fo") &&
        ConvertSound(*this, options.AudioFile, music.Path(),
                     once ? DWORD(slides) * show.slideTimeMs : 0xFFFFFFFF, !once, once)) {
      const auto name =
          EntryName(std::string(foundation::GetFileNamePart(options.AudioFile)) + ".wma");
      index = 1;
      if (!package.AddFile(index, name.data(), std::uint32_t(name.size()), music.Path())) {
        package.Close();
        return 0;
      }
    }
  }

  batch::PrivateTemp picture;
  if (!picture.Make("FA")) {
    package.Close();
    return 0;
  }
  const plugins::EncoderOptions encoder =
      plugins::LoadEncoderOptions(options.GetKeyPath(), kEncodeSettingsName, batch::kJpegFormatId);
  int width = 0, height = 0;
  GetOutputSize(options.OutputSize, width, height);
  const bool manual = show.manualAdvance != 0;
  for (int i = 0; i < files.GetCount(); ++i) {
    if (progress_) progress_->StepIt();
    PumpPendingMessages();
    if (progress_ && progress_->IsStopRequested()) {
      package.Close();
      return 0;
    }
    const CGlimmerboxFile& slide = *files.GetAt(i);
    const std::string path = GetGlimmerboxFilePath(slide);
    ShowStatus(foundation::FormatResString(kStringAdding, path.c_str()));
    const DirEntryRefCountPtr& item = slide.item;
    if (!item || !item->IsImage() || item->IsVideo() || item->IsAudio()) continue;
    std::unique_ptr<plugins::Image> image(item->GetImage(true, 0));
    if (!image || image->GetFormatId() == 0 || image->GetPageCount() <= 0) continue;
    const std::string header =
        ExpandSlideText(hub_, options.UseHeader ? options.HeaderText : std::string(), item);
    const std::string footer =
        ExpandSlideText(hub_, options.UseFooter ? options.FooterText : std::string(), item);
    const std::string caption = ExpandSlideText(hub_, slide.caption, item);
    for (int page = 0; page < image->GetPageCount(); ++page) {
      std::unique_ptr<imaging::Dib> pixels = DecodeSlidePage(*image, page, width, height);
      if (!pixels || plugins::EncodeDibToFile(*pixels, batch::kJpegFormatId,
                                              encoder.empty() ? nullptr : encoder.data(),
                                              picture.c_str(), nullptr, nullptr) != 0) {
        package.Close();
        return 0;
      }
      SlideEntryHeader entry;
      entry.transition = slide.transition;
      entry.header = header;
      entry.footer = footer;
      entry.caption = caption;
      const std::vector<std::uint8_t> name = entry.ToBytes();
      index = -1;
      if (!package.AddFile(index, name.data(), std::uint32_t(name.size()), picture.Path())) {
        package.Close();
        return 0;
      }

      // The slide's own sound, cut to the slide's time unless the show waits for its user.
      std::string sound, soundName;
      batch::PrivateTemp extracted, converted;
      if (slide.audioSource == CGlimmerboxFile::kSoundFile && !slide.audioFile.empty()) {
        sound = slide.audioFile;
        soundName = std::string(foundation::GetFileNamePart(slide.audioFile));
      } else if (slide.audioSource == CGlimmerboxFile::kImageSound && image->HasAudio() &&
                 extracted.Make("fe") && image->ExtractAudio(extracted.c_str())) {
        sound = extracted.Path();
        soundName = std::string(foundation::GetFileNamePart(path));
      }
      const bool hasSound =
          !sound.empty() && converted.Make("fd") &&
          ConvertSound(*this, sound, converted.Path(), show.slideTimeMs, manual, false);
      const auto audioName = EntryName(kAudioEntry);
      const auto flag = AudioFlagBytes(hasSound);
      index = -1;
      if (!package.AddData(index, audioName.data(), std::uint32_t(audioName.size()), flag.data(),
                           std::uint32_t(flag.size()))) {
        package.Close();
        return 0;
      }
      if (hasSound) {
        const auto name =
            EntryName(soundName + "_" + std::to_string(i) + "_" + std::to_string(page) + ".wma");
        index = -1;
        if (!package.AddFile(index, name.data(), std::uint32_t(name.size()), converted.Path())) {
          package.Close();
          return 0;
        }
      }
    }
    image->Reset(true);
  }
  picture.Remove();
  package.Close();
  // A program: anyone may run it.
  if (::fchmod(file.Fd(), 0755) != 0 || file.Finish(output, true) != 0) {
    ui::MessageBox(this, kStringCreateFailed);
    return 0;
  }
  createdOutput_ = true;
  return 1;
}

}  // namespace create
