/*
 * Stretches an image's levels by an amount taken from one strength slider. ClipPercent turns the
 * slider value into a percentage, and Run finds black and white points for it, then builds the
 * stretched image. Render and IsModified both go through Run, so the picture and the answer to
 * whether anything changes follow the same rules. Settings travel as a command document with
 * Strength, Levels and Warning, and can be read before the window exists; the fields hold them
 * until then.
 */
#include "editor/filters/pages/exposure_auto_dlg.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "editor/controls/fancy_slider.h"
#include "editor/document/command_document.h"
#include "editor/document/settings_blob.h"
#include "editor/manager/filter_cb.h"
#include "imaging/colour/levels.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"

namespace editor {

namespace {

constexpr UINT kIdsWarning = 26991;
constexpr UINT kIdsMoreContrast = 26674;

ui::DialogTemplate AutoTemplate() {
  // The slider's control class is registered before the template that names it is used.
  CFancySlider::RegisterClass();
  using namespace ui::tpl;
  using D = CExposureAutoDlg;
  return Template(D::kTemplateId)
      .Child()
      .Row(Stretch())  // the presets bar's place
      .Row(Custom(D::kStrength, kFancySliderClassName).Stretch())
      .Row(Label("最少"), Stretch(), Label("最多"))
      .Row(Radio(D::kMatchColour, "自動配合色彩").Group())
      .Row(Radio(D::kMatch, "自動配合"))
      .Row(Check(D::kWarning, resources::LoadString(kIdsWarning)))
      .Row(Stretch());
}

// Serialize and the default preset both write through here, and ReadSettings looks for the same
// three names. Renaming one here means renaming it there.
std::string PresetText(int strength, int levels, int warning) {
  CommandDocument document;
  document.Create(CExposureAutoDlg::kCommand);
  document.SetIntParameter("Strength", strength);
  document.SetIntParameter("Levels", levels);
  document.SetIntParameter("Warning", warning);
  std::string text;
  document.Write(&text);
  return text;
}

imaging::LevelsParams Points(int black, int white) {
  imaging::LevelsParams p;
  p.blackPoint = black;
  p.whitePoint = white;
  return p;
}

}  // namespace

CExposureAutoDlg::CExposureAutoDlg()
    : CBuiltPage({26633, 12100, {40, 48, 72}, kIdsPresetKey}, AutoTemplate()) {
  infoFlags = 7;
  infoOptions = 71;
}

const ui::MessageMap& CExposureAutoDlg::BaseMap() {
  using D = CExposureAutoDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Message(WM_FANCYSLIDER_CHANGED, &D::OnChanged)
                              .Command(kMatchColour, &D::OnMatchColour)
                              .Command(kMatch, &D::OnMatch)
                              .Command(kWarning, &D::OnWarning);
  return map;
}

CFancySlider* CExposureAutoDlg::Slider() const {
  return GetDlgItem<CFancySlider>(kStrength);
}

bool CExposureAutoDlg::OnInitDialog() {
  CListedPage::OnInitDialog();
  if (CFancySlider* slider = Slider()) {
    // The slider starts at the stored strength, so settings read before the window was created
    // show up in it.
    slider->SetRange(std::string(), float(kMinStrength), float(kMaxStrength), float(strength), 0);
    slider->CreateControls();
    slider->setMinimumSize(slider->sizeHint());
  }
  SetMatchColour(matchColour);
  CheckDlgButton(kWarning, warning);
  SettingsChanged();
  // A grey image cannot show the clipping colours.
  if (host) {
    const imaging::Dib* image = host->GetImage(0);
    if (image && image->IsGrayscale()) ShowDlgItem(kWarning, false);
  }
  return true;
}

// Moving the slider does not update the strength field, so while the window exists the control
// holds the true value. Read settings through the getters, not the fields.
int CExposureAutoDlg::GetStrength() const {
  const CFancySlider* s = Slider();
  return s ? s->GetValue() : strength;
}

int CExposureAutoDlg::GetMatchColour() const {
  return IsCreated() ? IsDlgButtonChecked(kMatchColour) : matchColour;
}

int CExposureAutoDlg::GetWarning() const {
  return IsCreated() ? IsDlgButtonChecked(kWarning) : warning;
}

// Out-of-range values are held to the limits, so 70 becomes 50. Listeners are not told here;
// ReadSettings calls SettingsChanged once after setting everything.
void CExposureAutoDlg::SetStrength(int value) {
  strength = std::clamp(value, kMinStrength, kMaxStrength);
  if (CFancySlider* s = Slider()) s->SetValue(strength);
}

void CExposureAutoDlg::SetMatchColour(int on) {
  matchColour = on ? 1 : 0;
  if (IsCreated()) {
    CheckDlgButton(kMatchColour, matchColour);
    // Both radio buttons are set explicitly, so exactly one is checked after a change made from
    // code.
    CheckDlgButton(kMatch, matchColour ? 0 : 1);
  }
}

void CExposureAutoDlg::OnMatchColour() {
  SetMatchColour(1);
  SettingsChanged();
}

void CExposureAutoDlg::OnMatch() {
  SetMatchColour(0);
  SettingsChanged();
}

// The upper half is 0.5 * 20^p and the lower half a straight line; they meet at 0.5 when s is 0.
// The line is what lets the low end reach exactly 0, which the power curve never would. For s =
// 25, p is 0.5 and the result about 2.24; for s = -25, p is -0.5 and the result 0.25.
double CExposureAutoDlg::ClipPercent(int s) {
  const double p = 0.02 * s;
  return p >= 0 ? 0.5 * std::pow(10.0, p) / std::pow(0.5, p) : 0.5 * (p + 1.0);
}

// With a null `result` only the outcome is worked out and no image is built. Otherwise the caller
// owns the image stored in it, whether it is stretched or an unchanged copy.
CExposureAutoDlg::Outcome CExposureAutoDlg::Run(const imaging::Dib* source,
                                                const imaging::DibHistogram* histogram, double x,
                                                bool perChannel, bool warning,
                                                imaging::Dib** result,
                                                imaging::DibProgressProc progress,
                                                imaging::DibProgressContext context) {
  if (!source || source->IsEmpty()) return Outcome::kFailed;
  const bool fromPixels = source->GetPixelFormat() == 72;
  const auto unchanged = [&] {
    if (!result) return Outcome::kUnchanged;
    auto copy = std::make_unique<imaging::Dib>();
    copy->Copy(*source);
    if (copy->IsEmpty()) return Outcome::kFailed;
    *result = copy.release();
    return Outcome::kUnchanged;
  };
  // Reached only when `result` is given: each path returns earlier without one, because a new
  // image would then have no owner.
  const auto made = [&](imaging::Dib* dib) {
    if (result) *result = dib;
    return dib || !result ? Outcome::kStretched : Outcome::kFailed;
  };
  int black[3] = {}, white[3] = {};
  if (fromPixels) {
    // The pixels themselves: both variants stretch the grey levels.
    if (!imaging::FindLevelPointsOf(source->header, source->bits, x, x, nullptr, 0, &black[0],
                                    &white[0]))
      return Outcome::kFailed;
    // Points that meet or cross leave no range to stretch. Black 90 with white 90 counts as flat,
    // while 90 with 91 is still stretched.
    if (black[0] >= white[0]) return unchanged();
    if (!result) return Outcome::kStretched;
    return made(perChannel ? imaging::AutoLevelsDib(source, x, x, progress, context)
                           : imaging::AutoContrastDib(source, x, x, progress, context));
  }
  if (!perChannel) {
    if (!imaging::FindLevelPoints(source->header, histogram, x, x, nullptr, 0, &black[0],
                                  &white[0]))
      return Outcome::kFailed;
    if (black[0] >= white[0]) return unchanged();
    if (!result) return Outcome::kStretched;
    return made(
        imaging::AutoContrastFromHistogramDib(source, x, x, histogram, progress, context, warning));
  }
  if (!imaging::FindChannelLevelPoints(source->header, histogram, x, x, nullptr, 0, black, white))
    return Outcome::kFailed;
  // Counts the channels without a usable range: 3 gives a copy, 0 the plain automatic levels, and
  // 1 or 2 the mixed case below.
  int flat = 0;
  for (int c = 0; c < 3; ++c) flat += black[c] >= white[c];
  if (flat == 3) return unchanged();
  if (!result) return Outcome::kStretched;
  if (flat == 0)
    return made(
        imaging::AutoLevelsFromHistogramDib(source, x, x, histogram, progress, context, warning));
  // A flat channel (a red-blue gradient has no green) keeps its values; the others stretch.
  const int top = source->GetBitCount() == 64 ? 65535 : 255;
  imaging::LevelsParams params[3];
  for (int c = 0; c < 3; ++c)
    params[c] = black[c] < white[c] ? Points(black[c], white[c]) : Points(0, top);
  return made(imaging::ChannelLevelsDib(source, params[0], params[1], params[2], progress, context,
                                        warning));
}

imaging::Dib* CExposureAutoDlg::Render(const PageRender& run) {
  if (!host) return nullptr;
  const bool fromPixels = run.source->GetPixelFormat() == 72;
  // The counts come from the page's source image when it has one, so the histogram's levels need
  // not be those of run.source. Format 72 takes no histogram, and Run counts the pixels of
  // run.source itself.
  const imaging::Dib* counted = GetSourceImage() ? GetSourceImage() : run.source;
  const imaging::DibHistogram* histogram = fromPixels ? nullptr : host->GetHistogram(counted);
  if (!fromPixels && !histogram) return nullptr;
  // Clipping colours belong to the preview alone and must not end up in the applied image.
  const bool showClipping = run.preview && GetWarning();
  // A failed run leaves no image.
  imaging::Dib* result = nullptr;
  // The outcome can be ignored: an unchanged image arrives as a copy, and a failure leaves null.
  Run(run.source, histogram, ClipPercent(GetStrength()), GetMatchColour() != 0, showClipping,
      &result, run.progress, run.context);
  return result;
}

// Answers 1 when there is no host or image to judge by, and also when Run fails. Only a definite
// kUnchanged gives 0.
int CExposureAutoDlg::IsModified() {
  if (!host) return 1;
  const imaging::Dib* image = host->GetImage(0);
  if (!image) return 1;
  const bool fromPixels = image->GetPixelFormat() == 72;
  const imaging::DibHistogram* histogram = fromPixels ? nullptr : host->GetHistogram(nullptr);
  return Run(image, histogram, ClipPercent(GetStrength()), GetMatchColour() != 0, false, nullptr) ==
                 Outcome::kUnchanged
             ? 0
             : 1;
}

void CExposureAutoDlg::Serialize(std::string* text) {
  if (text) *text = PresetText(GetStrength(), GetMatchColour(), GetWarning());
}

int CExposureAutoDlg::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  if (!ParseSettings(blob, &document)) return 0;
  // A document without Strength sets the slider to 0, while missing Levels or Warning keep their
  // present values.
  int s = 0, levels = GetMatchColour(), w = GetWarning();
  ReadIntSetting(document, "Strength", &s);
  ReadIntSetting(document, "Levels", &levels);
  ReadIntSetting(document, "Warning", &w);
  SetStrength(s);
  SetMatchColour(levels);
  warning = w != 0 ? 1 : 0;
  if (IsCreated()) CheckDlgButton(kWarning, warning);
  SettingsChanged();
  return 1;
}

void CExposureAutoDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  // Strength 40 clips about 5.5 percent at each end, with Levels 0 selecting the stretch that is
  // not per channel.
  AddDefaultPreset(set, kIdsMoreContrast, PresetText(40, 0, 0));
}

}  // namespace editor
