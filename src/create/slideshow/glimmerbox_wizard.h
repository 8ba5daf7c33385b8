#pragma once
// CGlimmerboxWizard: the slide-show wizard. It turns the pictures its user chose into an
// executable slide show, a screen saver (the slide-show player with a package of the show
// appended) or a Flash movie, and hands a finished file to the disc wizard. The whole build
// runs on the user-interface thread and keeps it alive between steps; the pages (made by the
// wizard's page factory) hold the values while it runs, store them into the settings before a
// build, and the build page shows what the build reports through GlimmerboxBuildProgress.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "batch/wizard_pages.h"
#include "batch/wizard_sheet.h"
#include "create/slideshow/glimmerbox_file.h"
#include "create/slideshow/glimmerbox_options.h"
#include "ui/property_sheet.h"

class DataManager;

namespace plugins {
class Image;
}
namespace create {

class FlashSlideShow;
class FlashImageTrans;
struct FlashImageInfo;
class CGlimmerboxWizard;

// Every page of the creation wizards (the slide show's and the PDF's), on the batch wizards'
// page base: F1 on a control opens that control's topic of the program's help (the sheet's
// Help button opens the wizard's topic); idle work, and the values it shows, taken from the
// settings when the wizard opens and stored back before a build.
class CGlimmerboxPropertyPage : public batch::CWizardPage {
 public:
  explicit CGlimmerboxPropertyPage(ui::DialogTemplate t, const std::string& caption = {});
  virtual int OnIdle() { return 0; }
  virtual void LoadFromOptions(CGlimmerboxWizard& /*wizard*/) {}
  virtual void StoreToOptions(CGlimmerboxWizard& /*wizard*/) {}
};

// The pop-up help of the control a help request (WM_HELP's lParam) names, from the program's
// help file with the table of (control, topic) pairs ended by two zeros; then the request is
// answered.
LRESULT ShowGlimmerboxHelp(QWidget* dialog, LPARAM info, const std::vector<DWORD>& topics);

// What a build shows on the build page and asks of it.
class GlimmerboxBuildProgress {
 public:
  virtual ~GlimmerboxBuildProgress() = default;
  virtual void SetRange(int low, int high) = 0;
  virtual void SetPos(int position) = 0;
  virtual void StepIt() = 0;
  virtual void SetStatus(const std::string& text) = 0;
  // The page's stop button (the busy indicator and the button show while a packaged build
  // runs).
  virtual void ShowBusy(bool busy) = 0;
  virtual bool IsStopRequested() const = 0;
};

// The wizard's eight pages, any of them null.
struct GlimmerboxPages {
  CGlimmerboxPropertyPage* intro = nullptr;
  CGlimmerboxPropertyPage* files = nullptr;
  CGlimmerboxPropertyPage* fileSettings = nullptr;
  CGlimmerboxPropertyPage* settings = nullptr;
  CGlimmerboxPropertyPage* flashSettings = nullptr;
  CGlimmerboxPropertyPage* flashOutput = nullptr;
  CGlimmerboxPropertyPage* output = nullptr;
  CGlimmerboxPropertyPage* build = nullptr;
};

class CGlimmerboxWizard : public batch::CWizardSheet {
 public:
  enum OutputKind : int { kExecutable = 0, kScreenSaver = 1, kFlashMovie = 2, kDiscVideo = 3 };
  // Makes the pages; they live as long as the wizard.
  using PageFactory = std::function<GlimmerboxPages(CGlimmerboxWizard&)>;

  CGlimmerboxWizard(DataManager* hub, QWidget* browser, const PageFactory& pages = {},
                    std::string keyPath = CGlimmerboxOptions::DefaultKeyPath());
  ~CGlimmerboxWizard() override;

  // Keeps a page the factory made for as long as the wizard lives; answers it.
  template <class Page>
  Page* Adopt(std::unique_ptr<Page> page) {
    Page* kept = page.get();
    ownedPages_.push_back(std::move(page));
    return kept;
  }
  // The window that opened the wizard.
  QWidget* GetBrowserWidget() const { return browserWidget_; }

  void UseImageBasket() { fromImageBasket_ = true; }
  bool UsesImageBasket() const { return fromImageBasket_; }

  // The page sequence of the chosen output, after the intro page.
  void UseFlashPages();
  void UseProgramPages();
  void ApplyPageSequence();

  // The output file of the executable or screen saver (the output page's), and of the Flash
  // movie (the Flash output page's).
  std::string GetOutputPath() const { return outputPath_; }
  void SetOutputPath(const std::string& path) { outputPath_ = path; }
  std::string GetFlashOutputPath() const { return flashOutputPath_; }
  void SetFlashOutputPath(const std::string& path) { flashOutputPath_ = path; }
  // The file the output pages propose: "Slide Show" or "Screen Saver" or
  // "FlashSlideShow.swf" on the desktop.
  static std::string DefaultOutputPath(int kind);
  // The largest picture of the output size index: 640x480 ... 1600x1200, or 0x0 (each
  // picture keeps its own size).
  static void GetOutputSize(DWORD index, int& width, int& height);

  // 1 success, 0 failure; a failed build leaves no file of its own at the output path.
  int BuildOutput();
  int BuildPackagedShow();
  int BuildFlashMovie();
  void PrepareFlashPicture(FlashImageInfo& info, plugins::Image& image, int page,
                           FlashSlideShow& movie);
  // A new transition for the slide's transition number; random numbers come from `random`.
  static std::unique_ptr<FlashImageTrans> ChooseTransition(int number, std::mt19937& random);

  // Posts the output file to the browser window, which opens the disc wizard on it.
  void SendToDisc();
  // The bytes the executable or screen saver will take, about.
  unsigned EstimateOutputSize();
  unsigned EstimateAudioBytes();
  // The pages of every file's image.
  int CountSlides();

  // The pages store their values into the settings / take them from there.
  void StorePages();
  void LoadPages();
  // The active page's idle work; the wizard runs it whenever the program is idle.
  void RunPageIdle();
  const GlimmerboxPages& Pages() const { return pages_; }

  void SetBuildProgress(GlimmerboxBuildProgress* progress) { progress_ = progress; }
  GlimmerboxBuildProgress* GetBuildProgress() const { return progress_; }
  // The seed of each build's random choices (slide order, random transitions); without one
  // every build draws a fresh seed.
  void SetRandomSeed(std::uint32_t seed) { seed_ = seed; }
  DataManager* GetDataManager() const { return hub_; }
  HWND GetBrowserWindow() const { return browser_; }

  int outputKind = kExecutable;
  CGlimmerboxOptions options;
  CGlimmerboxFileTable files;

 protected:
  void OnHelp() override;

 private:
  // Two or more files, or one whose item knows its page count, and at least `pages` pages.
  bool HasEnoughSlides(int pages);
  void ShowStatus(const std::string& text);
  std::uint32_t NextSeed();

  DataManager* hub_;
  HWND browser_ = nullptr;
  GlimmerboxPages pages_;
  std::vector<ui::PropertyPage*> pending_;
  std::string outputPath_;
  std::string flashOutputPath_;
  GlimmerboxBuildProgress* progress_ = nullptr;
  bool fromImageBasket_ = false;
  bool createdOutput_ = false;              // this build put a file at the output path
  std::vector<std::string> flashPictures_;  // the Flash build's temporary JPEG files
  std::optional<std::uint32_t> seed_;
  QWidget* browserWidget_ = nullptr;
  // Last: the pages go before the files and the settings they show.
  std::vector<std::unique_ptr<CGlimmerboxPropertyPage>> ownedPages_;
};

// The progress callback of a build's sound conversions: with the wizard as `context` it keeps
// the wizard alive and answers false once its build page asks to stop; true at once without
// one.
BOOL BuildProgressCallback(void* context, UINT64 position, UINT64 total);

}  // namespace create
