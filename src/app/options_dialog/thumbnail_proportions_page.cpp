/*
 * Lets the user set the shape of thumbnail cells with a slider or two preset buttons and shows it
 * as a ratio text and a drawn sample. One number, aspect_, drives everything: below 1 it is the
 * height as a share of the width, above 1 the width is 2 minus it as a share of the height. A
 * handler changes aspect_ first, then Refresh derives the ratio text and repaints, and UpdateData
 * carries radio_ and ratio_ to the controls. The stored option changes only in Save.
 */
#include <QPainter>
#include <QPixmap>
#include <cmath>

#include "app/options_dialog/options_pages.h"
#include "foundation/controls/theme.h"
#include "ui/controls/slider.h"
#include "ui/controls/static.h"
#include "ui/data_exchange.h"
#include "ui/draw.h"

namespace app {
namespace {

using D = COptionsThumbnailAppearance;

// Slider positions are hundredths of aspect_: 50 gives 2:1, 100 a square, 150 gives 1:2. Neither
// side falls below half of the other.
constexpr int kSliderLow = 50, kSliderHigh = 150;

ui::DialogTemplate ProportionsTemplate() {
  using namespace ui::tpl;
  return Template(176)
      .Child()
      .Row(Label("在此您可改變縮圖的長寬比。這將為您產生最佳人物、景色或自訂長寬比的縮圖。")
               .Stretch())
      .Row(Group("縮圖長寬比")
               .Row(Radio(D::kCustomId, "自訂").Group(), Radio(D::kPortraitId, "人物"),
                    Radio(D::kLandscapeId, "景色"), Stretch())
               .Row(Slider(D::kSliderId).Range(kSliderLow, kSliderHigh).Stretch()))
      // The preview is drawn by the page over this empty area.
      .Row(Stretch(), Label("", D::kPreviewId).Chars(24).Lines(8), Stretch())
      .Row(Stretch(), Label("", D::kRatioId), Stretch())
      .Row(Stretch());
}

// The tolerance absorbs float rounding yet stays well under one slider step of 0.01, so position
// 76 is not taken for the 0.75 preset.
bool Near(float a, float b) {
  return std::fabs(a - b) < 0.001f;
}

}  // namespace

COptionsThumbnailAppearance::COptionsThumbnailAppearance(const OptionsPageContext& context)
    : COptionsDlgTemplate(ProportionsTemplate(), 1434, context.options) {
  SetChangeBits(kChangeBits);
}

const ui::MessageMap& COptionsThumbnailAppearance::BaseMap() {
  // The custom radio has no handler here: clicking it leaves aspect_ as it is.
  static const auto map = ui::MessageMap::For<D>(COptionsDlgTemplate::BaseMap())
                              .Message(ui::WM_HSCROLL, &D::OnSlider)
                              .Notify(kPortraitId, ui::BN_CLICKED, &D::OnPortrait)
                              .Notify(kLandscapeId, ui::BN_CLICKED, &D::OnLandscape);
  return map;
}

// Narrows a bracket lo <= r < hi around the fractional part of x by adding multiples of one end to
// the other. For 0.75 the first step gives k = 4, so lo becomes 3/4 and hi 4/5; the next finds lo
// exact and returns 3/4.
COptionsThumbnailAppearance::Fraction COptionsThumbnailAppearance::Approximate(float x) {
  const long whole = long(x);
  const float r = x - float(whole);
  Fraction lo{0, 1};
  Fraction hi{1, 1};
  Fraction answer = hi;
  for (int step = 0; step < 100; ++step) {
    const float dlo = float(lo.q) * r - float(lo.p);
    const float dhi = float(hi.p) - float(hi.q) * r;
    // Dividing by the denominator shows the test: the end lies less than 0.005 from r. Both tests
    // come before the divisions below, which keeps dlo and dhi above zero there.
    if (dhi < 0.005f * float(hi.q)) {
      answer = hi;
      break;
    }
    if (dlo < 0.005f * float(lo.q)) {
      answer = lo;
      break;
    }
    if (step % 2 == 0) {
      // k is the first multiple that carries the sum past r, so candidate becomes the new upper
      // end and k - 1, still not past r, the new lower one.
      const long k = long(dlo / dhi) + 1;
      const Fraction candidate{lo.p + k * hi.p, lo.q + k * hi.q};
      if (candidate.p > 65536 || candidate.q > 65536) {
        answer = hi;
        break;
      }
      lo = {lo.p + (k - 1) * hi.p, lo.q + (k - 1) * hi.q};
      hi = candidate;
    } else {
      const long k = long(dhi / dlo) + 1;
      const Fraction candidate{hi.p + k * lo.p, hi.q + k * lo.q};
      if (candidate.p > 32768 || candidate.q > 65536) {
        answer = hi;
        break;
      }
      hi = {hi.p + (k - 1) * lo.p, hi.q + (k - 1) * lo.q};
      lo = candidate;
    }
    answer = hi;
  }
  // Puts the whole part back: x = 1 leaves 0/1 here and returns 1/1.
  return {answer.p + whole * answer.q, answer.q};
}

std::string COptionsThumbnailAppearance::RatioText(float aspect) {
  // Above 1 the cell is higher than wide: its width is 2 - a of its height.
  if (aspect > 1.0f) {
    // This fraction is already width over height: 1.25 gives 0.75, so 3/4 and "3:4".
    const Fraction f = Approximate(2.0f - aspect);
    return std::to_string(f.p) + ":" + std::to_string(f.q);
  }
  // Here the fraction is height over width, so the denominator is written first: 0.75 gives 3/4
  // and "4:3".
  const Fraction f = Approximate(aspect);
  return std::to_string(f.q) + ":" + std::to_string(f.p);
}

bool COptionsThumbnailAppearance::OnInitDialog() {
  COptionsDlgTemplate::OnInitDialog();
  auto* slider = GetDlgItem<ui::SliderCtrl>(kSliderId);
  slider->SetRange(kSliderLow, kSliderHigh);
  slider->SetPos(int(aspect_ * 100.0f));
  // radio_ and ratio_ have to be current before UpdateData(false) shows them.
  UpdateRadio();
  ratio_ = RatioText(aspect_);
  UpdateData(false);
  return true;
}

void COptionsThumbnailAppearance::DoDataExchange(ui::DataExchange& dx) {
  dx.Radio(kCustomId, radio_);
  dx.Text(kRatioId, ratio_);
}

void COptionsThumbnailAppearance::UpdateRadio() {
  radio_ = Near(aspect_, 1.25f) ? kPortrait : Near(aspect_, 0.75f) ? kLandscape : kCustom;
}

void COptionsThumbnailAppearance::Refresh() {
  ratio_ = RatioText(aspect_);
  SetDlgItemText(kRatioId, ratio_);
  update();
}

LRESULT COptionsThumbnailAppearance::OnSlider(WPARAM, LPARAM control) {
  auto* slider = GetDlgItem<ui::SliderCtrl>(kSliderId);
  if (reinterpret_cast<QWidget*>(control) != slider) return 0;
  const float aspect = float(slider->GetPos() * 0.01);
  // Equal slider positions give the same float, so an exact comparison is enough to skip needless
  // repaints.
  if (aspect != aspect_) {
    aspect_ = aspect;
    Refresh();
    UpdateRadio();
  }
  UpdateData(false);
  return 0;
}

void COptionsThumbnailAppearance::SetPreset(float aspect) {
  aspect_ = aspect;
  GetDlgItem<ui::SliderCtrl>(kSliderId)->SetPos(int(std::lround(aspect * 100.0f)));
  // Takes the clicked radio into radio_. This also reads the old ratio text, which Refresh then
  // replaces.
  UpdateData(true);
  Refresh();
}

void COptionsThumbnailAppearance::paintEvent(QPaintEvent*) {
  QWidget* area = GetDlgItem(kPreviewId);
  QPixmap buffer(size());
  QPainter dc(&buffer);
  dc.fillRect(rect(), ui::ToQColor(ui::GetSysColor(ui::COLOR_BTNFACE)));
  if (area) {
    const QRect box = area->geometry();
    const int d = box.width();
    // The longer side fills the area's width d. With d = 160, an aspect of 1.25 gives 120 by 160
    // and 0.75 gives 160 by 120.
    const int width = aspect_ > 1.0f ? int((2.0f - aspect_) * float(d)) : d;
    const int height = aspect_ > 1.0f ? d : int(aspect_ * float(d));
    const int left = (box.left() + box.right() + 1) / 2 - width / 2 + 1;
    const int top = (box.top() + box.bottom() + 1) / 2 - height / 2 + 1;
    const QRect sample(left, top, width, height);
    const QRect outer = sample.adjusted(-2, -2, 2, 2);
    foundation::CDropShadow().Draw(dc, outer.left(), outer.top(), outer.right() + 1,
                                   outer.bottom() + 1, 4);
    const QColor frame = ui::ToQColor(ui::GetSysColor(ui::COLOR_WINDOWFRAME));
    dc.setPen(frame);
    dc.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and higher than given, hence the -1. The
    // fill comes next and the inner frame last, or the fill would cover it.
    dc.drawRect(outer.adjusted(0, 0, -1, -1));
    dc.fillRect(outer.adjusted(1, 1, -1, -1), ui::ToQColor(ui::GetSysColor(ui::COLOR_WINDOW)));
    dc.drawRect(sample.adjusted(-1, -1, 0, 0));
  }
  dc.end();
  QPainter(this).drawPixmap(0, 0, buffer);
}

void COptionsThumbnailAppearance::Load() {
  aspect_ = loadedAspect_ = Read(GetOptions()->GetThumbnailOptions(), &CThumbnailOptions::aspect);
}

void COptionsThumbnailAppearance::Save() {
  // loadedAspect_ still holds the value from Load, so an unchanged page writes nothing.
  if (aspect_ != loadedAspect_)
    Write(GetOptions()->GetThumbnailOptions(), &CThumbnailOptions::aspect, aspect_);
}

void COptionsThumbnailAppearance::SetDefaults() {
  aspect_ = 0.75f;
  GetDlgItem<ui::SliderCtrl>(kSliderId)->SetPos(75);
  radio_ = kLandscape;
  Refresh();
  UpdateData(false);
}

}  // namespace app
