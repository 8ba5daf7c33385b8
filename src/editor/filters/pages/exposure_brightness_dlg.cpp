/*
 * Applies brightness, contrast and gamma to an image through a single LevelsDib call. Three
 * sliders supply the values: the getters read them live once the controls exist and fall back on
 * the fields before that. Changes made by the user are copied into the fields, and changes made by
 * code go through SetValues, which updates fields and sliders together. Each such change should
 * end in SettingsChanged, which SetValues leaves to its caller.
 */
#include "editor/filters/pages/exposure_brightness_dlg.h"

#include <algorithm>
#include <cmath>

#include "editor/controls/fancy_slider.h"
#include "editor/document/command_document.h"
#include "editor/document/settings_blob.h"
#include "editor/manager/filter_cb.h"
#include "imaging/colour/levels.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"

namespace editor {

namespace {

constexpr UINT kIdsTitle = 26632;
constexpr UINT kIdsBrightness = 26737;
constexpr UINT kIdsContrast = 26799;
constexpr UINT kIdsGamma = 26800;
constexpr UINT kIdsWarning = 26991;
constexpr UINT kIdsBrightenShadows = 26671;
constexpr UINT kIdsMoreContrast = 26674;

ui::DialogTemplate BrightnessTemplate() {
  CFancySlider::RegisterClass();
  using namespace ui::tpl;
  using D = CExposureBrightnessDlg;
  return Template(D::kTemplateId)
      .Child()
      .Row(Stretch())  // the presets bar's place
      .Row(Custom(D::kBrightness, kFancySliderClassName).Stretch())
      .Row(Custom(D::kContrast, kFancySliderClassName).Stretch())
      .Row(Custom(D::kGamma, kFancySliderClassName).Stretch())
      .Row(Check(D::kWarning, resources::LoadString(kIdsWarning)))
      .Row(Stretch());
}

// Both ends of the range are allowed values.
int Clamp(int value, const CExposureBrightnessDlg::Range& range) {
  return std::clamp(value, range.min, range.max);
}

// The one place that writes the settings text, for Serialize and the presets alike. The names must
// match those ReadSettings looks up.
std::string PresetText(int brightness, int contrast, int gamma, int warning) {
  CommandDocument document;
  document.Create(CExposureBrightnessDlg::kCommand);
  document.SetIntParameter("Brightness", brightness);
  document.SetIntParameter("Contrast", contrast);
  document.SetIntParameter("Gamma", gamma);
  document.SetIntParameter("Warning", warning);
  std::string text;
  document.Write(&text);
  return text;
}

}  // namespace

CExposureBrightnessDlg::CExposureBrightnessDlg()
    : CBuiltPage({kIdsTitle, 12110, {40, 48, 72}, kIdsPresetKey}, BrightnessTemplate()) {
  infoFlags = 71;
  infoOptions = 71;
}

const ui::MessageMap& CExposureBrightnessDlg::BaseMap() {
  using D = CExposureBrightnessDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Message(WM_FANCYSLIDER_CHANGED, &D::OnSliderChanged)
                              .Command(kWarning, &D::OnWarning);
  return map;
}

CFancySlider* CExposureBrightnessDlg::Slider(UINT id) const {
  return GetDlgItem<CFancySlider>(id);
}

bool CExposureBrightnessDlg::OnInitDialog() {
  CListedPage::OnInitDialog();
  const std::pair<UINT, std::pair<UINT, Range>> sliders[] = {
      {kBrightness, {kIdsBrightness, kBrightnessRange}},
      {kContrast, {kIdsContrast, kContrastRange}},
      {kGamma, {kIdsGamma, kGammaRange}}};
  for (const auto& [id, setup] : sliders) {
    CFancySlider* slider = Slider(id);
    // A slider missing from the window is skipped; its getter then keeps answering from the field.
    if (!slider) continue;
    const auto& [caption, range] = setup;
    slider->SetRange(resources::LoadString(caption), float(range.min), float(range.max),
                     float(range.initial), 0);
    slider->CreateControls();
    slider->setMinimumSize(slider->sizeHint());
  }
  // The loop above starts each slider at its range's initial value. This puts the stored values in
  // their place, which may have been read from settings before the window existed, so it has to
  // come after the loop.
  SetValues(brightness, contrast, gamma);
  CheckDlgButton(kWarning, warning);
  // A grey image cannot show the clipping colours.
  if (host) {
    const imaging::Dib* image = host->GetImage(0);
    if (image && image->IsGrayscale()) ShowDlgItem(kWarning, false);
  }
  return true;
}

int CExposureBrightnessDlg::GetBrightness() const {
  const CFancySlider* s = Slider(kBrightness);
  return s ? s->GetValue() : brightness;
}

int CExposureBrightnessDlg::GetContrast() const {
  const CFancySlider* s = Slider(kContrast);
  return s ? s->GetValue() : contrast;
}

int CExposureBrightnessDlg::GetGamma() const {
  const CFancySlider* s = Slider(kGamma);
  return s ? s->GetValue() : gamma;
}

// Unlike the sliders, the box is tested through IsCreated, as there is no control pointer to
// check.
int CExposureBrightnessDlg::GetWarning() const {
  return IsCreated() ? IsDlgButtonChecked(kWarning) : warning;
}

// Values are held to their ranges before being stored, so fields and sliders receive the same
// numbers. The warning flag is not covered and has to be set separately.
void CExposureBrightnessDlg::SetValues(int newBrightness, int newContrast, int newGamma) {
  brightness = Clamp(newBrightness, kBrightnessRange);
  contrast = Clamp(newContrast, kContrastRange);
  gamma = Clamp(newGamma, kGammaRange);
  if (CFancySlider* s = Slider(kBrightness)) s->SetValue(brightness);
  if (CFancySlider* s = Slider(kContrast)) s->SetValue(contrast);
  if (CFancySlider* s = Slider(kGamma)) s->SetValue(gamma);
}

// A logarithmic scale on which 50 slider steps multiply gamma by ten. Slider 50 gives 10^0, a
// neutral gamma of 1.0; 71 gives 10^0.42, about 2.63; 0 gives 0.1. The result is positive for
// every slider value, so gamma never becomes zero.
double CExposureBrightnessDlg::GammaOf(int sliderValue) {
  return std::pow(10.0, 0.02 * sliderValue - 1.0);
}

// The message's arguments are not used to tell which slider moved; all three are read again.
void CExposureBrightnessDlg::OnSliderChanged(WPARAM, LPARAM) {
  brightness = GetBrightness();
  contrast = GetContrast();
  gamma = GetGamma();
  SettingsChanged();
}

void CExposureBrightnessDlg::OnWarning() {
  warning = GetWarning();
  SettingsChanged();
}

imaging::Dib* CExposureBrightnessDlg::Render(const PageRender& run) {
  imaging::LevelsParams params;
  params.blackPoint = 0;
  // Black and white points span the whole range of the pixel depth, 65535 for 64-bit images and
  // 255 for the rest. The points themselves therefore stretch nothing, and only contrast,
  // brightness and gamma act.
  params.whitePoint = run.source->GetBitCount() == 64 ? 65535 : 255;
  params.contrast = GetContrast();
  params.brightness = GetBrightness();
  params.gamma = GammaOf(GetGamma());
  // The warning colours are limited to the preview, so the applied image is the same with the box
  // on or off.
  const bool showClipping = run.preview && GetWarning();
  return imaging::LevelsDib(run.source, params, run.progress, run.context, showClipping);
}

void CExposureBrightnessDlg::Serialize(std::string* text) {
  if (text) *text = PresetText(GetBrightness(), GetContrast(), GetGamma(), GetWarning());
}

int CExposureBrightnessDlg::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  // Text that cannot be parsed returns 0 before any setting is touched.
  if (!ParseSettings(blob, &document)) return 0;
  // What the document lacks keeps its present value; what it holds is held to the ranges.
  int b = GetBrightness(), c = GetContrast(), g = GetGamma(), w = GetWarning();
  ReadIntSetting(document, "Brightness", &b);
  ReadIntSetting(document, "Contrast", &c);
  ReadIntSetting(document, "Gamma", &g);
  ReadIntSetting(document, "Warning", &w);
  SetValues(b, c, g);
  // Any non-zero number counts as on, and the field is stored even without a window so that
  // OnInitDialog can check the box later.
  warning = w != 0 ? 1 : 0;
  if (IsCreated()) CheckDlgButton(kWarning, warning);
  // Sent once, after all four values are in place, so that listeners do not see a half-read set.
  SettingsChanged();
  return 1;
}

void CExposureBrightnessDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  // Only gamma differs from neutral here: 71 raises it to about 2.63. The next preset keeps gamma
  // neutral at 50 and sets contrast to 80.
  AddDefaultPreset(set, kIdsBrightenShadows, PresetText(0, 0, 71, 0));
  AddDefaultPreset(set, kIdsMoreContrast, PresetText(0, 80, 50, 0));
}

// The warning box keeps its state, as it is a display choice and not part of the adjustment.
void CExposureBrightnessDlg::ResetToDefaults() {
  SetValues(kBrightnessRange.initial, kContrastRange.initial, kGammaRange.initial);
  SettingsChanged();
}

// Compares the same three values that ResetToDefaults restores, so a reset page counts as
// unmodified. The warning is left out because it does not alter the applied image.
int CExposureBrightnessDlg::IsModified() {
  return GetBrightness() != kBrightnessRange.initial || GetContrast() != kContrastRange.initial ||
                 GetGamma() != kGammaRange.initial
             ? 1
             : 0;
}

}  // namespace editor
