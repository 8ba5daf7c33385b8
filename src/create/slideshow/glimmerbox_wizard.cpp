#include "create/slideshow/glimmerbox_wizard.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "create/slideshow/player_program.h"
#include "create/slideshow/pump_messages.h"
#include "create/slideshow/slide_audio.h"
#include "frames/disc_wizard.h"
#include "frames/help_file.h"
#include "platform/folders.h"
#include "plugins/image/image.h"
#include "ui/app.h"
#include "ui/dialog.h"
#include "ui/help.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace create {

namespace {

constexpr UINT kStringWizardTitle = 1466;
constexpr UINT kHeaderBitmap = 503;
constexpr UINT kWatermarkBitmap = 504;
constexpr UINT kHelpContext = 6500;

// The bytes a second of the shows' sound takes, about.
constexpr double kSoundBytesPerSecond = 2867.2;

unsigned SoundBytes(double ms) {
  return unsigned(ms * 0.001 * kSoundBytesPerSecond + 0.5);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::exists(path, ec);
}

}  // namespace

CGlimmerboxWizard::CGlimmerboxWizard(DataManager* hub, QWidget* browser, const PageFactory& pages,
                                     std::string keyPath)
    : batch::CWizardSheet(kStringWizardTitle, browser, kHeaderBitmap, kWatermarkBitmap),
      options(std::move(keyPath)),
      files(CGlimmerboxFileTable::kDefaultCapacity, &DeleteGlimmerboxFile),
      hub_(hub) {
  files.ownsItems = 1;
  browserWidget_ = browser;
  if (const ui::Window* window = ui::Window::FromWidget(browser)) browser_ = window->GetSafeHwnd();
  outputPath_ = DefaultOutputPath(kExecutable);
  flashOutputPath_ = DefaultOutputPath(kFlashMovie);
  if (pages) pages_ = pages(*this);
  for (CGlimmerboxPropertyPage* page :
       {pages_.intro, pages_.files, pages_.fileSettings, pages_.settings, pages_.flashSettings,
        pages_.flashOutput, pages_.output, pages_.build})
    if (page) AddPage(page);
  LoadPages();
  if (ui::App* app = ui::App::Instance()) app->AddIdleUpdate(this, [this] { RunPageIdle(); });
}

CGlimmerboxWizard::~CGlimmerboxWizard() {
  // The pages go first: they show the files.
  for (CGlimmerboxPropertyPage* page :
       {pages_.intro, pages_.files, pages_.fileSettings, pages_.settings, pages_.flashSettings,
        pages_.flashOutput, pages_.output, pages_.build})
    if (page && GetPageIndex(page) >= 0) RemovePage(page);
  pages_ = {};
  ownedPages_.clear();
  files.RemoveAll();
  pending_.clear();
}

// ---------------------------------------------------------------- help

CGlimmerboxPropertyPage::CGlimmerboxPropertyPage(ui::DialogTemplate t, const std::string& caption)
    : batch::CWizardPage(std::move(t), app::kHelpFileName, 0, caption) {}

LRESULT ShowGlimmerboxHelp(QWidget* dialog, LPARAM info, const std::vector<DWORD>& topics) {
  return batch::ShowControlHelpTopic(dialog, app::kHelpFileName, topics, info);
}

// ---------------------------------------------------------------- pages

void CGlimmerboxWizard::UseFlashPages() {
  pending_.clear();
  for (CGlimmerboxPropertyPage* page :
       {pages_.files, pages_.fileSettings, pages_.flashSettings, pages_.flashOutput, pages_.build})
    if (page) pending_.push_back(page);
  ApplyPageSequence();
}

void CGlimmerboxWizard::UseProgramPages() {
  pending_.clear();
  for (CGlimmerboxPropertyPage* page :
       {pages_.files, pages_.fileSettings, pages_.settings, pages_.output, pages_.build})
    if (page) pending_.push_back(page);
  ApplyPageSequence();
}

void CGlimmerboxWizard::ApplyPageSequence() {
  if (GetPageCount() >= 2) {
    while (GetPageCount() > 1) RemovePage(GetPageCount() - 1);
    for (ui::PropertyPage* page : pending_) AddPage(page);
  }
  pending_.clear();
}

void CGlimmerboxWizard::LoadPages() {
  for (CGlimmerboxPropertyPage* page :
       {pages_.intro, pages_.files, pages_.fileSettings, pages_.settings, pages_.flashSettings,
        pages_.flashOutput, pages_.output, pages_.build})
    if (page) page->LoadFromOptions(*this);
}

void CGlimmerboxWizard::StorePages() {
  for (CGlimmerboxPropertyPage* page :
       {pages_.intro, pages_.files, pages_.fileSettings, pages_.settings, pages_.flashSettings,
        pages_.flashOutput, pages_.output, pages_.build})
    if (page) page->StoreToOptions(*this);
}

void CGlimmerboxWizard::RunPageIdle() {
  if (auto* page = dynamic_cast<CGlimmerboxPropertyPage*>(GetActivePage())) page->OnIdle();
}

void CGlimmerboxWizard::OnHelp() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, kHelpContext);
}

// ---------------------------------------------------------------- outputs

std::string CGlimmerboxWizard::DefaultOutputPath(int kind) {
  const std::string desktop = platform::GetUserFolder(platform::UserFolder::kDesktop);
  const char* name = kind == kScreenSaver  ? "Screen Saver"
                     : kind == kFlashMovie ? "FlashSlideShow.swf"
                                           : "Slide Show";
  return (std::filesystem::path(desktop) / name).string();
}

void CGlimmerboxWizard::GetOutputSize(DWORD index, int& width, int& height) {
  static const int kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}};
  if (index < std::size(kSizes)) {
    width = kSizes[index][0];
    height = kSizes[index][1];
  } else {
    width = height = 0;
  }
}

void CGlimmerboxWizard::ShowStatus(const std::string& text) {
  if (progress_) progress_->SetStatus(text);
}

std::uint32_t CGlimmerboxWizard::NextSeed() {
  if (seed_) return *seed_;
  std::random_device device;
  return device();
}

int CGlimmerboxWizard::BuildOutput() {
  createdOutput_ = false;
  int result = 0;
  switch (outputKind) {
    case kExecutable:
    case kScreenSaver:
      if (progress_) progress_->ShowBusy(true);
      result = BuildPackagedShow();
      if (progress_) progress_->ShowBusy(false);
      break;
    case kFlashMovie:
      result = BuildFlashMovie();
      break;
    default:
      return 0;
  }
  // Only a file this build put there goes: a failed build never removes an earlier one.
  if (result == 0 && createdOutput_) {
    std::error_code ec;
    std::filesystem::remove(GetOutputPath(), ec);
  }
  return result != 0 ? 1 : 0;
}

void CGlimmerboxWizard::SendToDisc() {
  ui::PostOwned(browser_, WM_CREATE_DISC_FROM_PATH, 0,
                std::make_unique<std::string>(GetOutputPath()));
}

// ---------------------------------------------------------------- counts and estimates

int CGlimmerboxWizard::CountSlides() {
  int pages = 0;
  for (int i = 0; i < files.GetCount(); ++i) {
    const std::string path = GetGlimmerboxFilePath(*files.GetAt(i));
    if (path.empty()) continue;
    plugins::Image image(path.c_str());
    if (image.GetFormatId() != 0) pages += std::max(0, image.GetPageCount());
  }
  return pages;
}

bool CGlimmerboxWizard::HasEnoughSlides(int pages) {
  const int count = files.GetCount();
  bool enough = count >= 2;
  if (count == 1) {
    CGlimmerboxFile* file = files.GetAt(0);
    std::int32_t known = 0;
    enough = file->item && file->item->GetPageCount(known, 0);
  }
  return enough && CountSlides() >= pages;
}

unsigned CGlimmerboxWizard::EstimateAudioBytes() {
  std::uint64_t bytes = 0;
  const DWORD mode = FileExists(options.AudioFile) ? options.AudioMode + 1 : 0;
  double slideMs = double(options.Delay) * 1000;
  DWORD duration = 0;
  if (mode != 0 && GetAudioDurationMs(options.AudioFile, duration) == 0) {
    const int slides = CountSlides();
    double played = duration;
    if (mode == 2) played = std::min(played, double(slides) * slideMs);
    bytes += SoundBytes(played);
    const double transitionMs = double(options.CacheSize + 1) * 50;
    if (mode == 3 && slides > 0)
      slideMs = std::round(double(duration) / slides);
    else if (mode != 3 && slideMs <= transitionMs)
      slideMs = transitionMs + 500;
  }
  for (int i = 0; i < files.GetCount(); ++i) {
    const CGlimmerboxFile& file = *files.GetAt(i);
    const std::string path = GetGlimmerboxFilePath(file);
    if (path.empty()) continue;
    plugins::Image image(path.c_str());
    const bool sound =
        (file.audioSource == CGlimmerboxFile::kSoundFile && !file.audioFile.empty()) ||
        (file.audioSource == CGlimmerboxFile::kImageSound && image.HasAudio());
    if (sound) bytes += std::uint64_t(std::max(0, image.GetPageCount())) * SoundBytes(slideMs);
  }
  return unsigned(std::min<std::uint64_t>(bytes, std::numeric_limits<unsigned>::max()));
}

unsigned CGlimmerboxWizard::EstimateOutputSize() {
  StorePages();
  std::uint64_t bytes = PlayerProgramSize();
  int outWidth = 0, outHeight = 0;
  GetOutputSize(options.OutputSize, outWidth, outHeight);
  for (int i = 0; i < files.GetCount(); ++i) {
    const std::string path = GetGlimmerboxFilePath(*files.GetAt(i));
    if (path.empty()) continue;
    plugins::Image image(path.c_str());
    if (!image.EnsureOpen()) continue;
    for (int page = 0; page < image.GetPageCount(); ++page) {
      if (image.SetCurrentPage(page) != plugins::kImageOk) continue;
      double width = image.GetDecodedWidth(), height = image.GetDecodedHeight();
      if (width <= 0 || height <= 0) continue;
      if ((outWidth != 0 || outHeight != 0) && (width > outWidth || height > outHeight)) {
        const double byWidth = double(outWidth) * height / width;
        if (outHeight < byWidth) {
          width = std::trunc(double(outHeight) * width / height);
          height = outHeight;
        } else {
          height = std::trunc(byWidth);
          width = outWidth;
        }
      }
      bytes += std::uint64_t(width) * std::uint64_t(height) / 6;
    }
  }
  bytes += EstimateAudioBytes();
  return unsigned(std::min<std::uint64_t>(bytes, std::numeric_limits<unsigned>::max()));
}

BOOL BuildProgressCallback(void* context, UINT64 /*position*/, UINT64 /*total*/) {
  if (!context) return 1;
  auto* wizard = static_cast<CGlimmerboxWizard*>(context);
  PumpPendingMessages();
  const GlimmerboxBuildProgress* progress = wizard->GetBuildProgress();
  return progress && progress->IsStopRequested() ? 0 : 1;
}

}  // namespace create
