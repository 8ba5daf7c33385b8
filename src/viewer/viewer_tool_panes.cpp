// The viewer's tool panes: the histogram, magnifier and navigator bars bound to the view, the
// options and the help file, what they are handed as the shown image and the zoom change,
// and the edit panel's show and hide (also while it is pinned to an edge).
#include <cmath>

#include "frames/help_file.h"
#include "model/dir_entry.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "viewer/tool_bars/tool_bars.h"
#include "viewer/viewer_frame.h"

namespace {

// The page `shown` shows, decoded anew from its item at its own size and full depth; null
// when that fails. `fresh` keeps what the answer points into.
imaging::Dib* DeepPage(const DirEntryRefCountPtr& item, const plugins::Image& shown,
                       std::shared_ptr<plugins::Image>& fresh) {
  if (!item) return nullptr;
  fresh = item->GetImage();
  if (!fresh || fresh->SetCurrentPage(shown.GetCurrentPage()) != plugins::kImageOk) return nullptr;
  plugins::DecodeParams p;
  p.width = fresh->GetWidth();
  p.height = fresh->GetHeight();
  p.bitsPerPixel = 64;
  p.raw = 1;
  p.ditherMode = 0;
  if (!fresh->DecodePage(p)) return nullptr;
  return fresh->GetPageDib();
}

}  // namespace

void Viewer::CreateToolPanes() {
  histogramPane_ = new CHistogramBar(this);
  navigatorPane_ = new CSurveyBar(this);
  magnifierPane_ = new CMagnifyBar(this);
  for (CPicoraDockingControlBar* pane : std::initializer_list<CPicoraDockingControlBar*>{
           histogramPane_, navigatorPane_, magnifierPane_})
    pane->EnableDocking(ui::CBRS_ALIGN_ANY);
  histogramPane_->SetHelpFile(app::kHelpFileName);
  histogramPane_->SetOptions(parts_.options);
  histogramPane_->SetWheelTarget(this);
  navigatorPane_->SetHelpFile(app::kHelpFileName);
  navigatorPane_->SetViewer(view_, this, [this](int position) { OnNavigatorZoom(position); });
  magnifierPane_->SetHelpFile(app::kHelpFileName);
  magnifierPane_->SetImageView(view_);
  magnifierPane_->SetOptions(parts_.options);
  magnifierPane_->SetWheelTarget(this);
}

void Viewer::GiveHistogramImage(const imaging::Dib* dib) {
  if (!histogramPane_ || !histogramPane_->isVisible()) return;
  if (dib) {
    histogramPane_->SetDib(dib);
    return;
  }
  if (!view_) return;
  const std::shared_ptr<plugins::Image> shown = view_->GetImage();
  if (!shown) return;
  if (const imaging::Dib* deep = shown->GetPageDib()) {
    histogramPane_->SetDib(deep);
    return;
  }
  // The screen's decode holds 8 bits a channel, often at a smaller size: a deeper page is
  // counted from its own levels at its own size.
  if (shown.get() == GetCurrentImage() && shown->IsHighPrecision()) {
    std::shared_ptr<plugins::Image> fresh;
    if (const imaging::Dib* deep = DeepPage(GetCurrentItem(), *shown, fresh)) {
      histogramPane_->SetDib(deep);
      return;
    }
  }
  histogramPane_->SetImage(shown->GetPageBitmap());
}

void Viewer::RefreshNavigator() {
  if (!navigatorPane_ || !view_) return;
  navigatorPane_->UpdateNavigator();
  // The zoom of the picture as the status bar shows it: the view's own percentage counts
  // from the bitmap decoded at a reduced size.
  navigatorPane_->SetZoomPercent(int(std::lround(view_->GetZoom() * 100)));
}

void Viewer::OnNavigatorZoom(int position) {
  SetZoomFactor(position * 0.1, false);
}

void Viewer::ShowEditPanel(bool show) {
  if (!editPanel_) return;
  if (editPanel_->IsAutoHide()) {
    ShowAutoHideTab(editPanel_, show);
    return;
  }
  editPanel_->setVisible(show);
}
