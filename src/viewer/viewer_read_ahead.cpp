// The viewer's decode-ahead cache: beside the current image it holds the one the next step
// will show (decoded in idle-time slices on this thread, at the size it will be shown at) and
// the one just left (kept completely decoded, so that a step back shows it at once); and the
// synchronous full-size decode that tools working on the pixels need.
#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/settings/options.h"
#include "app/settings/viewer_options.h"
#include "imaging/dib.h"
#include "imaging/handles.h"
#include "imaging/screen.h"
#include "panes/docking_control_bar.h"
#include "panes/status_bar.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "plugins/view/plugin_view.h"
#include "viewer/tool_bars/tool_bars.h"
#include "viewer/viewer_frame.h"
#include "viewer/zoom_steps.h"

namespace {

constexpr int kPaneProgress = 6;
// Open flags of a read-ahead: a protected archive member fails instead of asking for its
// password.
constexpr int kOpenQuiet = 2;

// The ahead image as the idle slices drive it; it keeps the image alive while it decodes.
class AheadBandDecoder : public viewer::BandDecoder {
 public:
  explicit AheadBandDecoder(std::shared_ptr<plugins::Image> image) : image_(std::move(image)) {}
  bool DecodeNextBands(int bands) override { return image_->DecodeNextBands(bands); }
  bool IsPageComplete() override { return image_->IsDecodeComplete(); }
  int BandCount() override {
    const plugins::ImagePage* page = image_->GetPage(-1);
    if (!page) return 1;
    return std::max({1, int(page->pageInfo.width), int(page->pageInfo.height)});
  }
  const plugins::Image* Of() const { return image_.get(); }

 private:
  std::shared_ptr<plugins::Image> image_;
};

const plugins::Image* DecodedImageOf(const viewer::BandDecoder* decoder) {
  return decoder ? static_cast<const AheadBandDecoder*>(decoder)->Of() : nullptr;
}

// The depth the view decodes at for the screen: 8, 16 (for 15 too) or 24 (for more too).
int ScreenDecodeDepth() {
  const int depth = imaging::ScreenBitsPerPixel();
  return depth <= 8 ? 8 : depth <= 16 ? 16 : 24;
}

}  // namespace

// ---------------------------------------------------------------- the two entries

void Viewer::SetAheadImage(int index, std::shared_ptr<plugins::Image> image) {
  if (!ReadItemSettings().readAhead) return;
  if (items_.ahead.image != image) {
    aheadDecoder_.reset();
    items_.ahead.Discard();
  }
  items_.ahead.index = index;
  items_.ahead.image = std::move(image);
}

void Viewer::KeepBehindImage(int index, std::shared_ptr<plugins::Image> image, bool complete) {
  if (image && image == items_.behind.image) return;
  if (view_ && items_.behind.image && view_->GetImage() == items_.behind.image)
    view_->SetImage(nullptr, plugins::kNoRepaint);
  items_.behind.Discard();
  if (ReadItemSettings().cacheBehind && image && complete) {
    items_.behind.index = index;
    items_.behind.image = std::move(image);
  }
}

// ---------------------------------------------------------------- reading ahead

void Viewer::ReadAhead() {
  const viewer::ItemSettings s = ReadItemSettings();
  if (!s.readAhead || items_.Count() < 2) return;
  const bool random =
      stepDirection_ == viewer::kStepRandomForward || stepDirection_ == viewer::kStepRandomBackward;
  if (random && items_.random.sequence.size() != size_t(items_.Count())) items_.BuildRandomOrder();
  const int next = items_.AheadIndex(stepDirection_, s.wrap);
  if (next < 0 || next == items_.current) return;
  // Media items go to the plug-in view, which decodes nothing ahead.
  const DirEntryRefCountPtr item = items_.items[size_t(next)];
  if (plugInView_ && item && plugInView_->CanShow(item->GetName(), item->IsFolder(), true)) {
    SetAheadImage(-1, nullptr);
    return;
  }
  // The picture already read ahead for that place keeps what it has decoded (one that failed
  // is opened again: the file may be back).
  if (items_.ahead.index != next || !items_.ahead.image ||
      items_.ahead.image->GetLastError() != plugins::kImageOk)
    SetAheadImage(next, OpenItemImage(next, kOpenQuiet));

  plugins::Image* ahead = items_.ahead.image.get();
  const bool currentDone = !(view_ && view_->IsDecodeThreadRunning()) &&
                           viewer::IsPageComplete(items_.currentImage.get());
  // Otherwise the decode starts when the view reports the current image decoded.
  if (ahead && currentDone && !ahead->IsPageDecoded() && !ahead->IsDecoding()) StartAheadDecode();
}

void Viewer::StartAheadDecode() {
  const std::shared_ptr<plugins::Image> ahead = items_.ahead.image;
  if (!ahead) return;
  bandsPerStep_ = 1;
  if (ahead->GetLastError() != plugins::kImageOk) return;
  plugins::DecodeParams p;
  // The box the view will decode the picture into once it is shown, computed as it will be
  // then: a box one pixel off gives a bitmap of another size, which the view would show
  // scaled by a hair instead of as decoded.
  std::optional<double> zoom;
  if ((zoomMode_ == viewer::kZoomLock || IsPanLocked()) && view_)
    zoom = view_->GetZoom();  // the kept factor
  else if (viewer::IsFitMode(zoomMode_) && view_)
    zoom = FitZoomFor(SIZE{ahead->GetWidth(), ahead->GetHeight()}, false);
  if (zoom) {
    const SIZE box =
        plugins::ImageView::DecodeBoxAtZoom(ahead->GetWidth(), ahead->GetHeight(), *zoom);
    p.width = box.cx;
    p.height = box.cy;
  } else {
    const SIZE box = GetAutoSizeFitBox();
    p.width = box.cx;
    p.height = box.cy;
  }
  const bool fullDepth = (histogramPane_ && histogramPane_->isVisible()) ||
                         (navigatorPane_ && navigatorPane_->isVisible());
  p.bitsPerPixel = fullDepth ? 24 : ScreenDecodeDepth();
  const viewer::ItemSettings s = ReadItemSettings();
  p.ditherMode = p.bitsPerPixel == 8 ? s.dither8 : p.bitsPerPixel == 16 ? s.dither16 : 0;
  p.allPages = ahead->IsAnimated() ? 1 : 0;
  // Full quality; the palette of the background tile's kind at 8 bits; nothing else: the
  // bitmap as the view itself would decode it (vector pages are drawn by the view).
  p.quick = 0;
  int backgroundStyle = 0;
  if (parts_.options) {
    auto handle = parts_.options->GetViewerOptions();
    backgroundStyle = handle.Access()->backgroundStyle;
  }
  p.paletteVariant = backgroundStyle == 2 && p.bitsPerPixel == 8 ? 1 : 0;
  p.topDown = 0;
  p.renderVector = 0;
  p.oversampleVector = 0;
  aheadDecoder_.reset();
  if (!ahead->BeginProgressiveDecode(p)) {
    // What could be decoded stays with the image; the entry goes.
    if (ahead->IsDecoding()) ahead->EndProgressiveDecode(true);
    items_.ahead.Discard();
    return;
  }
  aheadDecoder_ = std::make_unique<AheadBandDecoder>(ahead);
  aheadGeneration_ = items_.generation;
}

// ---------------------------------------------------------------- idle slices

bool Viewer::IdleDecodeAhead() {
  plugins::Image* ahead = items_.ahead.image.get();
  // A decode begun for an entry that has gone, or for an earlier list, is dropped with its
  // image; nothing of it is decoded further.
  if (aheadDecoder_ &&
      (DecodedImageOf(aheadDecoder_.get()) != ahead || aheadGeneration_ != items_.generation))
    aheadDecoder_.reset();
  if (!ahead) return false;
  // Never under a modal dialog or an open menu: their loops call the idle step too.
  if (QApplication::activeModalWidget() || QApplication::activePopupWidget()) return false;
  // The current image decodes first: the bands so far stay, the page counts as not done,
  // and the decode begins afresh when the current image is in.
  if ((view_ && view_->IsDecodeThreadRunning()) || IsCurrentDecodingBands()) {
    if (ahead->IsDecoding()) EndAheadSession();
    return false;
  }
  // The view's notice of the current image's end may come while its thread is still
  // winding down: the decode that had to wait then begins here.
  if (!aheadDecoder_ && GetCurrentImage() && items_.shownPages <= 1 && !ahead->IsPageDecoded() &&
      !ahead->IsDecoding())
    StartAheadDecode();
  if (aheadDecoder_ && !viewer::IsPageComplete(ahead) &&
      ahead->GetLastError() == plugins::kImageOk) {
    DecodeAheadStep();
    return aheadDecoder_ != nullptr;
  }
  if (ahead->IsDecoding()) EndAheadSession();
  return false;
}

void Viewer::EndAheadSession() {
  if (plugins::Image* ahead = items_.ahead.image.get(); ahead && ahead->IsDecoding())
    ahead->EndProgressiveDecode(!ahead->IsDecodeComplete());
  aheadDecoder_.reset();
}

void Viewer::DecodeAheadStep() {
  if (!aheadDecoder_) return;
  // The slice stops where the window has gone or the list has changed under it.
  if (!isVisible() || aheadGeneration_ != items_.generation ||
      DecodedImageOf(aheadDecoder_.get()) != items_.ahead.image.get()) {
    aheadDecoder_.reset();
    return;
  }
  const viewer::DecodeAheadResult result =
      viewer::RunDecodeAhead(*aheadDecoder_, bandsPerStep_, [this] { return Tick(); });
  if (!result.ended) return;
  EndAheadSession();
  if (result.completed) {
    statusBar_->EnablePaneProgressBar(kPaneProgress, 0);
    statusBar_->SetPaneText(kPaneProgress, {});
  }
  if (advancePending_) {
    advancePending_ = false;
    OnAutoAdvanceTimer();
  }
}

// ---------------------------------------------------------------- full size

bool Viewer::EnsureFullResolution(plugins::Image& image, int page, bool matchDepth,
                                  bool allowHighDepth) {
  const bool shown = view_ && view_->GetImage().get() == &image;
  // A decode thread that does not stop in time still works in the image: it is not ours.
  const auto stop = [&] {
    if (shown) view_->StopBackgroundDecode();
    if (shown && view_->IsDecodeThreadRunning()) return false;
    if (image.IsDecoding()) image.EndProgressiveDecode(true);
    return true;
  };
  if (!stop()) return false;
  if (page >= 0 && page != image.GetCurrentPage() && image.SetCurrentPage(page) != 0) return false;
  int width = 0, height = 0, depth = 0;
  imaging::DIBSECTION ds;
  if (imaging::HBITMAP bitmap = image.GetPageBitmap(page);
      bitmap && imaging::GetDibSection(bitmap, &ds)) {
    width = std::abs(ds.dsBmih.biWidth);
    height = std::abs(ds.dsBmih.biHeight);
    depth = ds.dsBmih.biBitCount;
  } else if (const imaging::Dib* dib = image.GetPageDib(page)) {
    width = dib->GetWidth();
    height = dib->GetHeight();
    depth = dib->IsGrayscale() ? 16 : 48;
  }
  const bool wrongDepth = matchDepth && depth != image.GetBitsPerPixel(page);
  const bool whole = image.IsPageDecoded(page);
  if (whole && width == image.GetWidth(page) && height == image.GetHeight(page) && !wrongDepth)
    return true;
  if (!stop()) return false;
  plugins::DecodeParams p;
  p.width = image.GetWidth(page);
  p.height = image.GetHeight(page);
  p.bitsPerPixel = allowHighDepth ? 64 : 24;
  p.raw = allowHighDepth ? 1 : 0;
  p.ditherMode = 0;
  p.oversampleVector = 1;
  const bool decoded = image.DecodePage(p);
  // The view learns the new size of what it shows.
  if (shown) {
    view_->SetImage(view_->GetImage(), plugins::kNoRepaint);
    view_->update();
  }
  return decoded;
}
