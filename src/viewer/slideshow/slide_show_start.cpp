#include "viewer/slideshow/slide_show_start.h"

#include <new>

#include "app/settings/slide_show_options.h"
#include "foundation/util/path_helpers.h"
#include "model/dir_entry.h"
#include "plugins/image/image.h"
#include "ui/message_box.h"
#include "viewer/slideshow/slide_show.h"

namespace viewer {

namespace {

constexpr UINT kStringNeedsDisplay = 1478;
constexpr UINT kStringSlideShowCaption = 32;
constexpr UINT kStringCreateFailed = 728;
constexpr UINT kStringTooFewSlides = 1502;

constexpr const char* kVideoExtensions[] = {"avi", "mpeg", "mpg", "mpe", "asf", "wm", "wmv"};

bool IsVideoFile(const std::string& path) {
  for (const char* extension : kVideoExtensions)
    if (foundation::HasExtension(path, extension)) return true;
  return false;
}

void Caption(CSlideShowItem& slide, const app::CSlideShowOptions& o) {
  ui::LOGFONT font;
  if (o.useHeader) {
    slide.SetHeader(o.GetHeaderText(), o.useHeaderBG != 0, o.headerBGColor, o.headerAlign);
    o.GetHeaderFont(&font);
    slide.SetHeaderFont(font, o.headerFontColor);
  }
  if (o.useFooter) {
    slide.SetFooter(o.GetFooterText(), o.useFooterBG != 0, o.footerBGColor, o.footerAlign);
    o.GetFooterFont(&font);
    slide.SetFooterFont(font, o.footerFontColor);
  }
}

CSlideShowItem* MakeSlide(const std::string& path, const app::CSlideShowOptions& o,
                          const std::vector<int>& transitions) {
  auto* slide = new CSlideShowItem(path);
  slide->SetTransitions(transitions, -1);
  slide->background = o.bgColor;
  Caption(*slide, o);
  return slide;
}

// The items a show of this request plays: the selection, or every listed item when one or
// none is selected.
const CDirRefTable& ChosenItems(const SlideShowRequest& request) {
  return request.listSelection.size() >= 2 ? request.listSelection : request.listedItems;
}

class EngineSlideShows : public SlideShows {
 public:
  void RunSlideShow(const SlideShowRequest& request) override {
    if (!CSlideShow::IsDirectXAvailable()) {
      ui::MessageBox(request.owner, kStringNeedsDisplay, kStringSlideShowCaption,
                     ui::MB_OK | ui::MB_ICONINFORMATION);
      return;
    }
    if (request.show) request.show->reset();
    std::unique_ptr<CSlideShow> show(new (std::nothrow) CSlideShow);
    if (!show) {
      ui::MessageBox(request.owner, kStringCreateFailed, kStringSlideShowCaption, ui::MB_OK);
      return;
    }
    show->gamma = request.gamma;
    app::CSlideShowOptions options(request.registryRoot, app::kSlideShowPrefix);
    BuildSlides(*show, ChosenItems(request), options);
    if (show->GetSlideCount() < 2) {
      ui::MessageBox(request.owner, kStringTooFewSlides, kStringSlideShowCaption, ui::MB_OK);
      return;
    }
    ApplyOptions(*show, options);
    if (!show->Create(request.owner)) return;
    show->showFullScreen();
    show->raise();
    show->activateWindow();
    show->setFocus();
    if (request.show)
      *request.show = std::move(show);
    else
      show.release()->setAttribute(Qt::WA_DeleteOnClose);
  }
};

}  // namespace

void BuildSlides(CSlideShow& show, const CDirRefTable& items, const app::CSlideShowOptions& o) {
  std::vector<int> transitions;
  o.GetTransitions(transitions);
  for (const DirEntryRefCountPtr& item : items) {
    if (!item || item->IsFolder() || !item->Exists(true)) continue;
    const std::string path = item->GetPath();
    if (IsVideoFile(path)) {
      CSlideShowItem* slide = MakeSlide(path, o, transitions);
      slide->isImage = false;
      show.AddSlide(slide);
      continue;
    }
    plugins::Image image(path.c_str());
    if (!image.EnsureOpen() || image.GetDecodedWidth() <= 0) continue;
    const int pages = image.GetPageCount();
    for (int page = 0; page < pages; ++page) {
      CSlideShowItem* slide = MakeSlide(path, o, transitions);
      slide->pageIndex = page;
      show.AddSlide(slide);
    }
  }
}

void ApplyOptions(CSlideShow& show, const app::CSlideShowOptions& o) {
  show.SetTransitionFrames(o.cacheSize);
  show.SetDelay(o.delay * 1000);
  show.SetOrder(o.direction);
  show.stretchImages = o.stretchImages != 0;
  show.stretchVideo = o.stretchVideo != 0;
  show.autoHideControlBar = o.autoHide != 0;
  show.playEmbeddedAudio = o.playExif != 0;
  show.repeat = o.repeat != 0;
  show.SetShowControlBar(1);
  show.autoAdvance = o.autoAdvance != 0;
  show.manual = !show.autoAdvance;
}

void RegisterSlideShows() {
  static EngineSlideShows shows;
  SlideShowsSlot() = &shows;
}

}  // namespace viewer
