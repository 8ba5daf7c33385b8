/*
 * Lets the user pick two exposure thresholds with sliders and shows the effect while they move. A
 * slider reports a change by message, and OnSliderChanged then reads both sliders back into the
 * members, recolours the swatches and sends the pair to the parent. The setters and OnInitDialog
 * end in the same handler, so the members take the values the sliders accepted. Before the
 * controls exist the setters only store a value, which OnInitDialog later hands to the sliders.
 */
#include "viewer/comparator/exposure_threshold_dlg.h"

#include <QPainter>
#include <QWidget>

#include "editor/controls/fancy_slider.h"
#include "resources/strings.h"

namespace viewer {

namespace {

constexpr UINT kUnderCaption = 57;
constexpr UINT kOverCaption = 58;
// The ranges meet at 128, so values that have passed through the sliders cannot cross: the under
// threshold is at most 128 and the over threshold at least 128.
constexpr int kUnderMin = 1, kUnderMax = 128;
constexpr int kOverMin = 128, kOverMax = 254;
constexpr int kSwatchSide = 32;

// A square filled with one grey level.
class GreySwatch : public QWidget {
 public:
  explicit GreySwatch(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSwatchSide, kSwatchSide);
    // Qt does not erase the background first, so paintEvent has to fill the whole rectangle, as it
    // does.
    setAttribute(Qt::WA_OpaquePaintEvent);
  }
  void SetLevel(int level) {
    if (level == level_) return;
    level_ = level;
    update();
  }
  int Level() const { return level_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter dc(this);
    dc.fillRect(rect(), QColor(level_, level_, level_));
  }

 private:
  int level_ = 0;
};

}  // namespace

CExposureWarningThresholdDlg::CExposureWarningThresholdDlg(QWidget* parent)
    : ui::Dialog(Template(), parent) {
  // The template declares the swatches as labels; this swaps in GreySwatch when the controls are
  // created. The casts in SwatchLevel and OnSliderChanged find nothing without it.
  for (UINT id : {IDC_UNDER_SWATCH, IDC_OVER_SWATCH})
    SetControlClass(id, [](QWidget* p, const ui::ControlTemplate&) { return new GreySwatch(p); });
}

ui::DialogTemplate CExposureWarningThresholdDlg::Template() {
  // The class is registered before the template below refers to it by name.
  editor::CFancySlider::RegisterClass();
  using namespace ui::tpl;
  using editor::kFancySliderClassName;
  return ui::tpl::Template(IDD_EXPOSURE_THRESHOLD, "曝光限度警告")
      .Row(Group("曝光不足")
               .Row(Label({}, IDC_UNDER_SWATCH), Label("像素暗比這個暗會在圖像上偏綠。").Stretch())
               .Row(Custom(IDC_UNDER_SLIDER, kFancySliderClassName).Stretch())
               .Stretch())
      .Row(Group("曝光過度")
               .Row(Label({}, IDC_OVER_SWATCH), Label("像素比這個亮會在圖像上偏紅。").Stretch())
               .Row(Custom(IDC_OVER_SLIDER, kFancySliderClassName).Stretch())
               .Stretch())
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

const ui::MessageMap& CExposureWarningThresholdDlg::BaseMap() {
  using D = CExposureWarningThresholdDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Message(editor::WM_FANCYSLIDER_CHANGED, &D::OnSliderChanged);
  return map;
}

editor::CFancySlider* CExposureWarningThresholdDlg::UnderSlider() const {
  return GetDlgItem<editor::CFancySlider>(IDC_UNDER_SLIDER);
}

editor::CFancySlider* CExposureWarningThresholdDlg::OverSlider() const {
  return GetDlgItem<editor::CFancySlider>(IDC_OVER_SLIDER);
}

int CExposureWarningThresholdDlg::SwatchLevel(UINT id) const {
  // A missing control or one of another class gives -1, which no grey level can be.
  const auto* swatch = dynamic_cast<const GreySwatch*>(GetDlgItem(id));
  return swatch ? swatch->Level() : -1;
}

void CExposureWarningThresholdDlg::SetUnderThreshold(int value) {
  under_ = value;
  if (editor::CFancySlider* slider = UnderSlider()) {
    slider->SetValue(value);
    // Reads the slider back, so an out-of-range value is replaced by the clamped one, and the
    // parent gets a preview for a value set by code too.
    OnSliderChanged(0, 0);
  }
}

void CExposureWarningThresholdDlg::SetOverThreshold(int value) {
  over_ = value;
  if (editor::CFancySlider* slider = OverSlider()) {
    slider->SetValue(value);
    OnSliderChanged(0, 0);
  }
}

bool CExposureWarningThresholdDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  struct Setup {
    editor::CFancySlider* slider;
    UINT caption;
    int min, max, value;
  };
  const Setup sliders[] = {{UnderSlider(), kUnderCaption, kUnderMin, kUnderMax, under_},
                           {OverSlider(), kOverCaption, kOverMin, kOverMax, over_}};
  for (const Setup& s : sliders) {
    if (!s.slider) continue;
    s.slider->SetRange(resources::LoadString(s.caption), float(s.min), float(s.max), float(s.value),
                       0);
    s.slider->CreateControls();
    s.slider->setMinimumSize(s.slider->sizeHint());
  }
  // Once more through the sliders, which keep each value within its range.
  if (editor::CFancySlider* slider = UnderSlider()) slider->SetValue(under_);
  if (editor::CFancySlider* slider = OverSlider()) slider->SetValue(over_);
  // Sets the swatches and sends the parent a first preview before the user has moved anything.
  OnSliderChanged(0, 0);
  return true;
}

LRESULT CExposureWarningThresholdDlg::OnSliderChanged(WPARAM, LPARAM) {
  // The message parameters are ignored and both sliders read, whichever moved. A missing slider
  // leaves its member as it was.
  if (const editor::CFancySlider* slider = UnderSlider()) under_ = slider->GetValue();
  if (const editor::CFancySlider* slider = OverSlider()) over_ = slider->GetValue();
  if (auto* swatch = dynamic_cast<GreySwatch*>(GetDlgItem(IDC_UNDER_SWATCH)))
    swatch->SetLevel(under_ & 0xFF);
  if (auto* swatch = dynamic_cast<GreySwatch*>(GetDlgItem(IDC_OVER_SWATCH)))
    swatch->SetLevel(over_ & 0xFF);
  if (ui::Window* parent = GetParent())
    parent->SendMessage(WM_EXPOSURE_THRESHOLD_PREVIEW, WPARAM(under_), LPARAM(over_));
  return 0;
}

}  // namespace viewer
