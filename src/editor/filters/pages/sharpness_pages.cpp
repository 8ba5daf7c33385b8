/*
 * Drives three filter pages: one slider that softens or sharpens, an unsharp mask with three
 * sliders, and a blur of five kinds. Slider messages copy the control values into members and
 * report a settings change, while Render takes most of its numbers straight from the controls and
 * hands them to the imaging functions. Sizes that depend on the preview's scale are reduced with
 * it first. On the blur page the current type governs the rest: which controls show, the amount's
 * range and remembered value, and whether picking a point in the view moves the centre. Restoring
 * settings there must therefore set the type before the values.
 */
#include "editor/filters/pages/sharpness_pages.h"

#include <algorithm>
#include <cmath>

#include "editor/controls/fancy_slider.h"
#include "editor/document/command_document.h"
#include "editor/document/settings_blob.h"
#include "editor/manager/filter_cb.h"
#include "foundation/controls/angle_control.h"
#include "imaging/colour/filters.h"
#include "imaging/effects/blur_noise.h"
#include "imaging/effects/effect.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"

namespace editor {

namespace {

constexpr UINT kIdsBlur = 26639;
constexpr UINT kIdsSharpen = 26640;
constexpr UINT kIdsAmount = 26723;
constexpr UINT kIdsLeastSharp = 28103;
constexpr UINT kIdsMostSharp = 28104;
constexpr UINT kIdsHint = 28105;
constexpr UINT kIdsClockwise = 28106;
constexpr UINT kIdsAnticlockwise = 28107;
constexpr UINT kIdsZoomIn = 28108;
constexpr UINT kIdsZoomOut = 28109;

// These limits serve both the slider ranges and the clamping in SetValues, so stored settings
// cannot exceed what the sliders allow.
constexpr int kMinAmount = 1, kMaxAmount = 300, kMinRadius = 1, kMaxRadius = 30, kMinThreshold = 1,
              kMaxThreshold = 250;

ui::DialogTemplate SimpleTemplate() {
  // The template names the slider by its window class, which must be registered before the dialog
  // is created.
  CFancySlider::RegisterClass();
  using namespace ui::tpl;
  using D = CSharpnessSimpleDlg;
  return Template(D::kTemplateId)
      .Child()
      .Row(Stretch())  // the presets bar's place
      .Row(Custom(D::kStrength, kFancySliderClassName).Stretch())
      .Row(Label(resources::LoadString(kIdsLeastSharp)), Stretch(),
           Label(resources::LoadString(kIdsMostSharp)))
      .Row(Stretch());
}

ui::DialogTemplate UnsharpTemplate() {
  CFancySlider::RegisterClass();
  using namespace ui::tpl;
  using D = CSharpnessUnsharpMaskDlg;
  return Template(D::kTemplateId)
      .Child()
      .Row(Stretch())  // the presets bar's place
      .Row(Custom(D::kAmount, kFancySliderClassName).Stretch())
      .Row(Custom(D::kRadius, kFancySliderClassName).Stretch())
      .Row(Custom(D::kThreshold, kFancySliderClassName).Stretch())
      .Row(Stretch());
}

// Lays out the controls of all five blur kinds at once; ChangeType shows the ones that apply. Each
// pair of radios starts its own group, so choosing a spin direction does not clear the zoom
// direction.
ui::DialogTemplate BlurTemplate() {
  CFancySlider::RegisterClass();
  foundation::RegisterAngleControlClass();
  using namespace ui::tpl;
  using D = CSharpnessBlurDlg;
  return Template(D::kTemplateId)
      .Child()
      .Row(Stretch())  // the presets bar's place
      .Row(DropList(D::kType).Stretch())
      .Row(Custom(D::kAmount, kFancySliderClassName).Stretch())
      .Row(Custom(D::kHorizontal, kFancySliderClassName).Stretch())
      .Row(Custom(D::kVertical, kFancySliderClassName).Stretch())
      .Row(Radio(D::kClockwise, resources::LoadString(kIdsClockwise)).Group(),
           Radio(D::kAnticlockwise, resources::LoadString(kIdsAnticlockwise)))
      .Row(Radio(D::kZoomIn, resources::LoadString(kIdsZoomIn)).Group(),
           Radio(D::kZoomOut, resources::LoadString(kIdsZoomOut)))
      .Row(Custom(D::kAngle, "AngleControl"))
      .Row(Label(resources::LoadString(kIdsHint), D::kHint))
      .Row(Stretch());
}

// The integer part of value * num / den + 0.5: a size in image pixels at the preview's scale.
int Scaled(int value, int num, int den) {
  // A scale that is not positive counts as full size. At 1/4, a value of 20 gives 5.5, cut to 5,
  // and a value of 1 gives 0.75, cut to 0, so small sizes can vanish in a reduced preview.
  const double r = den > 0 && num > 0 ? double(num) / double(den) : 1.0;
  return int(r * value + 0.5);
}

}  // namespace

// ---- simple ------------------------------------------------------------------------------------

CSharpnessSimpleDlg::CSharpnessSimpleDlg()
    : CStrengthPage({26626, 12400, {40, 48, 80}}, SimpleTemplate(), kCommand, -100, 100, 0) {
  infoFlags = 71;
  infoOptions = 7;
}

imaging::Dib* CSharpnessSimpleDlg::Render(const PageRender& run) {
  const int s = GetStrength();
  const double r =
      run.scaleDen > 0 && run.scaleNum > 0 ? double(run.scaleNum) / double(run.scaleDen) : 1.0;
  // The strength shrinks with the preview: 80 at 1/4 scale gives 20.5 and sharpens by 20. The
  // branch below tests the unscaled strength, so a weak negative value still goes to the softening
  // function, even when its scaled amount is 0.
  const double x = r * s + 0.5;
  // Towards zero: -1 at full scale softens by 0, -50 by 49.
  return s < 0 ? imaging::SoftenDib(run.source, -int(x), run.progress, run.context)
               : imaging::SharpenDib(run.source, int(x), run.progress, run.context);
}

std::string CSharpnessSimpleDlg::GetDescription(int forHistory) {
  if (!forHistory) return CListedPage::GetDescription(0);
  // Splits at the same point as Render: a strength of 0 counts as sharpening.
  return resources::LoadString(GetStrength() < 0 ? kIdsBlur : kIdsSharpen);
}

void CSharpnessSimpleDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  AddDefaultPreset(set, 26682, IntDocument(kCommand, {{"Strength", 80}}));
  AddDefaultPreset(set, 26683, IntDocument(kCommand, {{"Strength", -80}}));
}

void CSharpnessSimpleDlg::ResetToDefaults() {
  SetStrength(0);
  SettingsChanged();
}

// ---- unsharp mask ------------------------------------------------------------------------------

CSharpnessUnsharpMaskDlg::CSharpnessUnsharpMaskDlg()
    : CBuiltPage({26630, 12410, {40, 48}}, UnsharpTemplate()) {
  infoFlags = 7;
  infoOptions = 7;
}

// All three sliders report through one message, so a single handler serves them.
const ui::MessageMap& CSharpnessUnsharpMaskDlg::BaseMap() {
  using D = CSharpnessUnsharpMaskDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Message(WM_FANCYSLIDER_CHANGED, &D::OnSliderChanged);
  return map;
}

bool CSharpnessUnsharpMaskDlg::OnInitDialog() {
  CListedPage::OnInitDialog();
  // The values array holds amount, radius and threshold in that order, and OnSliderChanged and
  // SetValues index it the same way.
  SetUpSlider(kAmount, 26723, kMinAmount, kMaxAmount, values[0]);
  SetUpSlider(kRadius, 26724, kMinRadius, kMaxRadius, values[1]);
  SetUpSlider(kThreshold, 26725, kMinThreshold, kMaxThreshold, values[2]);
  SettingsChanged();
  return true;
}

// The message's parameters are not used to tell which slider moved; all three are read again.
void CSharpnessUnsharpMaskDlg::OnSliderChanged(WPARAM, LPARAM) {
  values[0] = GetAmount();
  values[1] = GetRadius();
  values[2] = GetThreshold();
  SettingsChanged();
}

// Clamps first and then keeps what SetSliderValue returns. Callers report the change themselves,
// as ReadSettings does, so three new values cause one update.
void CSharpnessUnsharpMaskDlg::SetValues(int amount, int radius, int threshold) {
  values[0] = SetSliderValue(kAmount, std::clamp(amount, kMinAmount, kMaxAmount));
  values[1] = SetSliderValue(kRadius, std::clamp(radius, kMinRadius, kMaxRadius));
  values[2] = SetSliderValue(kThreshold, std::clamp(threshold, kMinThreshold, kMaxThreshold));
}

// Only the radius is a distance in image pixels, so only it follows the preview's scale: 20
// becomes 10 at half size. Amount and threshold are passed unchanged.
imaging::Dib* CSharpnessUnsharpMaskDlg::Render(const PageRender& run) {
  return imaging::UnsharpMaskDib(run.source, GetAmount(),
                                 Scaled(GetRadius(), run.scaleNum, run.scaleDen), GetThreshold(),
                                 run.progress, run.context);
}

void CSharpnessUnsharpMaskDlg::Serialize(std::string* text) {
  if (text)
    *text = IntDocument(
        kCommand,
        {{"Amount", GetAmount()}, {"Radius", GetRadius()}, {"Threshold", GetThreshold()}});
}

int CSharpnessUnsharpMaskDlg::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  if (!ParseSettings(blob, &document)) return 0;
  // A parameter missing from the document stays 0, which SetValues then lifts to the minimum of 1.
  int a = 0, r = 0, t = 0;
  ReadIntSetting(document, "Amount", &a);
  ReadIntSetting(document, "Radius", &r);
  ReadIntSetting(document, "Threshold", &t);
  SetValues(a, r, t);
  SettingsChanged();
  return 1;
}

void CSharpnessUnsharpMaskDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  AddDefaultPreset(set, 26680,
                   IntDocument(kCommand, {{"Amount", 275}, {"Radius", 20}, {"Threshold", 1}}));
  AddDefaultPreset(set, 26681,
                   IntDocument(kCommand, {{"Amount", 120}, {"Radius", 3}, {"Threshold", 20}}));
}

// ---- blur --------------------------------------------------------------------------------------

const CSharpnessBlurDlg::TypeFacts CSharpnessBlurDlg::kTypes[kTypeCount] = {
    {26607, 50, 10}, {26644, 100, 30}, {26643, 100, 10}, {26645, 1000, 300}, {26646, 1000, 150}};

namespace {

// Serialize and the default presets both build their text here, so they use the same names that
// ReadSettings looks up.
std::string BlurText(int strength, int horizontal, int vertical, int type, int angle, int spinCW,
                     int zoomIn) {
  return CListedPage::IntDocument(CSharpnessBlurDlg::kCommand, {{"Strength", strength},
                                                                {"Horizontal", horizontal},
                                                                {"Vertical", vertical},
                                                                {"Type", type},
                                                                {"Angle", angle},
                                                                {"SpinCW", spinCW},
                                                                {"ZoomIn", zoomIn}});
}

}  // namespace

CSharpnessBlurDlg::CSharpnessBlurDlg() : CBuiltPage({26639, 12420, {40}, 26757}, BlurTemplate()) {
  infoFlags = 7;
  infoOptions = 7;
  // Each blur kind remembers its own amount, starting from its table entry, so switching kinds and
  // back restores the earlier setting.
  for (int t = 0; t < kTypeCount; ++t) amounts[t] = kTypes[t].initialAmount;
}

// The four direction radios are routed as one id range from kClockwise to kZoomOut, so their ids
// have to lie between those two.
const ui::MessageMap& CSharpnessBlurDlg::BaseMap() {
  using D = CSharpnessBlurDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Message(WM_FANCYSLIDER_CHANGED, &D::OnAmountChanged)
                              .Message(foundation::WM_ANGLE_CHANGED, &D::OnAngleChanged)
                              .Notify(kType, ui::CBN_SELCHANGE, &D::OnTypeChanged)
                              .CommandRange(kClockwise, kZoomOut, &D::OnDirection);
  return map;
}

bool CSharpnessBlurDlg::OnInitDialog() {
  CListedPage::OnInitDialog();
  // The entries follow the order of kTypes, which makes the combo's index the blur type itself.
  if (auto* combo = GetDlgItem<ui::ComboBox>(kType))
    for (const TypeFacts& facts : kTypes) combo->AddString(resources::LoadString(facts.nameId));
  angle = 0;
  // Set up for the first kind only to begin with; SetType at the end gives the slider the range
  // and amount of the actual type.
  SetUpSlider(kAmount, kIdsAmount, 1, kTypes[0].maxAmount, amounts[0]);
  SetUpSlider(kHorizontal, 26735, 0, 1000, horizontal);
  SetUpSlider(kVertical, 26736, 0, 1000, vertical);
  ShowRadios();
  // OnAngleChanged reads its parameter as a pointer to a double, so the control is put into that
  // reporting mode before the user can turn it.
  SendDlgItemMessage(kAngle, foundation::WM_ANGLE_REPORTDOUBLE, 0, 1);
  // Comes last because it shows, hides and re-ranges controls that must already be set up.
  SetType(type);
  return true;
}

void CSharpnessBlurDlg::ShowRadios() {
  // Without a window only the members count; OnInitDialog calls this again once the radios exist.
  if (!IsCreated()) return;
  CheckDlgButton(kClockwise, clockwise);
  CheckDlgButton(kAnticlockwise, clockwise ? 0 : 1);
  CheckDlgButton(kZoomIn, zoomIn);
  CheckDlgButton(kZoomOut, zoomIn ? 0 : 1);
}

// The programmatic way to change the kind. Setting a combo's selection does not send the selection
// notification, so ChangeType is called directly; OnTypeChanged is the route for the user's
// choice.
void CSharpnessBlurDlg::SetType(int newType) {
  type = newType;
  if (auto* combo = GetDlgItem<ui::ComboBox>(kType)) combo->SetCurSel(type);
  ChangeType();
}

void CSharpnessBlurDlg::OnTypeChanged() {
  // This can be -1 when nothing is selected. Table lookups therefore go through Clamped, and
  // Render gives no image for such a type.
  if (const auto* combo = GetDlgItem<ui::ComboBox>(kType)) type = combo->GetCurSel();
  ChangeType();
}

// Brings the controls, the view's tool and the host's filter state into line with the type. It
// changes no amount, but resets the angle for all kinds except the line blur.
void CSharpnessBlurDlg::ChangeType() {
  const int t = Clamped(type);
  // Radial and zoom blurs turn or spread around a point, so only these two need the centre
  // sliders, the hint and picking in the view.
  const bool centred = type == kRadial || type == kZoom;
  if (IsCreated()) {
    for (UINT id : {kHorizontal, kVertical, kHint}) ShowDlgItem(id, centred);
    // Hides both radio pairs first, so that the branches below only have to show the one that
    // belongs to the type.
    for (UINT id : {kClockwise, kAnticlockwise, kZoomIn, kZoomOut}) ShowDlgItem(id, false);
    // Range and value are set together because the kinds differ widely: an amount of 300 is valid
    // where the maximum is 1000 but not where it is 50.
    if (auto* slider = GetDlgItem<CFancySlider>(kAmount))
      slider->SetRangeAndValue(1.0f, float(kTypes[t].maxAmount), float(amounts[t]));
    ShowDlgItem(kAngle, type == kLine);
    if (type == kRadial) {
      ShowDlgItem(kClockwise, true);
      ShowDlgItem(kAnticlockwise, true);
    } else if (type == kZoom) {
      ShowDlgItem(kZoomIn, true);
      ShowDlgItem(kZoomOut, true);
    }
  }
  // Only the line blur has an angle; the others forget it.
  if (type != kLine) angle = 0;
  if (host) {
    if (CEditViewTool* tool = host->GetTool()) tool->SetPickActive(centred ? 1 : 0);
    FilterInfo info;
    FillInfo(&info, 7, centred ? 5 : 7, 0);
    const std::string title = GetDescription(0);
    // The title is cut to fit the fixed-size name field and is always terminated.
    std::snprintf(info.name, sizeof(info.name), "%s", title.c_str());
    host->SetFilterState(info, 0);
  }
  SettingsChanged();
}

void CSharpnessBlurDlg::OnAmountChanged(WPARAM, LPARAM) {
  // Stored in the current type's slot only, so the amounts of the other kinds stay as they were.
  amounts[Clamped(type)] = GetAmount();
  horizontal = GetHorizontal();
  vertical = GetVertical();
  SettingsChanged();
}

// The limit and the slot both depend on the current type, so the type has to be set before the
// amount.
void CSharpnessBlurDlg::SetAmount(int value) {
  const int t = Clamped(type);
  amounts[t] = SetSliderValue(kAmount, std::clamp(value, 1, kTypes[t].maxAmount));
}

// The centre is in thousandths of the image's width and height: 500, 500 is the middle. Values
// outside 0 to 1000 are held at the edge.
void CSharpnessBlurDlg::SetCentre(int x, int y) {
  horizontal = SetSliderValue(kHorizontal, std::clamp(x, 0, 1000));
  vertical = SetSliderValue(kVertical, std::clamp(y, 0, 1000));
}

void CSharpnessBlurDlg::SetAngle(int degrees) {
  angle = degrees;
  // The message carries the address of this local. That works because sending returns only after
  // the control has handled it; a posted message would find the variable gone.
  double value = degrees;
  SendDlgItemMessage(kAngle, foundation::WM_ANGLE_SETANGLEDOUBLE, 0, LPARAM(&value));
}

// Any nonzero value becomes 1, the form in which the flag is handed to the blur function and
// saved. Like SetZoomIn, it leaves reporting the change to the caller.
void CSharpnessBlurDlg::SetClockwise(int on) {
  clockwise = on ? 1 : 0;
  ShowRadios();
}

void CSharpnessBlurDlg::SetZoomIn(int on) {
  zoomIn = on ? 1 : 0;
  ShowRadios();
}

// Each pair of radios changes only its own flag. An id in the mapped range that is none of the
// four is ignored and reports no change.
void CSharpnessBlurDlg::OnDirection(UINT id) {
  switch (id) {
    case kClockwise:
      clockwise = 1;
      break;
    case kAnticlockwise:
      clockwise = 0;
      break;
    case kZoomIn:
      zoomIn = 1;
      break;
    case kZoomOut:
      zoomIn = 0;
      break;
    default:
      return;
  }
  SettingsChanged();
}

LRESULT CSharpnessBlurDlg::OnAngleChanged(WPARAM, LPARAM lParam) {
  // A null or non-finite report keeps the old angle. The clamp keeps the cast within int, and the
  // fraction is dropped: 45.7 becomes 45.
  if (const auto* reported = reinterpret_cast<const double*>(lParam);
      reported && std::isfinite(*reported))
    angle = int(std::clamp(*reported, -1e6, 1e6));
  SettingsChanged();
  return 0;
}

void CSharpnessBlurDlg::Activate() {
  if (!host) return;
  // The tool is selected before it is fetched, so the page attaches itself to the point tool and
  // not to the one that was active before.
  host->SelectTool(kPointSelectToolGuid);
  if (CEditViewTool* tool = host->GetTool()) {
    tool->Attach(static_cast<IObserver*>(this));
    // Set here as well as in ChangeType, because the type may have been chosen while another tool
    // was active.
    tool->SetPickActive(type == kRadial || type == kZoom ? 1 : 0);
  }
}

// Receives a point picked in the view as two fractions of the image and turns it into the centre:
// 0.25 and 0.5 become 250 and 500. Kinds without a centre ignore it.
void CSharpnessBlurDlg::OnNotify(int code, void* data) {
  if (code != 0 || !data || (type != kRadial && type != kZoom)) return;
  const double* point = static_cast<const double*>(data);
  // Checked before the clamp, which lets NaN through and would leave an undefined conversion to
  // int.
  if (!std::isfinite(point[0]) || !std::isfinite(point[1])) return;
  SetCentre(int(std::clamp(point[0], 0.0, 1.0) * 1000), int(std::clamp(point[1], 0.0, 1.0) * 1000));
  SettingsChanged();
}

imaging::Dib* CSharpnessBlurDlg::Render(const PageRender& run) {
  const int amount = GetAmount();
  switch (type) {
    case kGaussian:
      // The only kind whose amount follows the preview's scale: 10 at half size becomes 5. The
      // other kinds receive the slider value as it is.
      return imaging::GaussianBlurDib(run.source, Scaled(amount, run.scaleNum, run.scaleDen),
                                      run.progress, run.context);
    case kLine:
      // The angle comes from the member, which OnAngleChanged and SetAngle maintain, while the
      // amount is read from the slider.
      return imaging::LinearBlurDib(run.source, angle, amount, run.progress, run.context);
    case kRadial:
      return imaging::RadialBlurDib(run.source, GetHorizontal(), GetVertical(), amount, clockwise,
                                    run.progress, run.context);
    case kStretch:
      return imaging::StretchBlurDib(run.source, amount, amount, 0, run.progress, run.context);
    case kZoom:
      return imaging::ZoomBlurDib(run.source, GetHorizontal(), GetVertical(), amount, zoomIn,
                                  run.progress, run.context);
    default:
      // Reached when no listed kind is selected; there is then no result.
      return nullptr;
  }
}

std::string CSharpnessBlurDlg::GetDescription(int forHistory) {
  if (!forHistory) return CListedPage::GetDescription(0);
  // The history names the kind of blur used, not the page's general title.
  return resources::LoadString(kTypes[Clamped(type)].nameId);
}

void CSharpnessBlurDlg::Serialize(std::string* text) {
  if (text)
    *text = BlurText(GetAmount(), GetHorizontal(), GetVertical(), type, angle, clockwise, zoomIn);
}

int CSharpnessBlurDlg::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  if (!ParseSettings(blob, &document)) return 0;
  // Numbers missing from the document count as 0: the amount then ends at its minimum of 1 and the
  // centre in the corner at 0, 0.
  int strength = 0, x = 0, y = 0, newType = 0, newAngle = 0;
  ReadIntSetting(document, "Strength", &strength);
  ReadIntSetting(document, "Horizontal", &x);
  ReadIntSetting(document, "Vertical", &y);
  ReadIntSetting(document, "Type", &newType);
  ReadIntSetting(document, "Angle", &newAngle);
  // The directions keep their values when the document lacks them.
  int cw = clockwise, in = zoomIn;
  ReadIntSetting(document, "SpinCW", &cw);
  ReadIntSetting(document, "ZoomIn", &in);
  clockwise = cw ? 1 : 0;
  zoomIn = in ? 1 : 0;
  // A stored type the combo does not list would fail every preview: the Gaussian stands in.
  SetType(newType >= 0 && newType < kTypeCount ? newType : kGaussian);
  // The flags were written directly to the members above, so the radios have to be brought up to
  // date.
  ShowRadios();
  // Follows SetType, which selects the slot and the maximum used here. In the other order, a
  // strength of 700 could be cut to the previous kind's limit.
  SetAmount(strength);
  SetCentre(x, y);
  // Also after SetType, which resets the angle for kinds other than the line blur.
  SetAngle(newAngle);
  SettingsChanged();
  return 1;
}

void CSharpnessBlurDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  AddDefaultPreset(set, 26691, BlurText(50, 0, 0, kLine, 180, 0, 0));
  AddDefaultPreset(set, 26692, BlurText(10, 0, 0, kGaussian, 0, 0, 0));
  // The radial preset here and the zoom preset below it place the centre in the middle, 500 of
  // 1000 each way; the other kinds do not use one and pass 0.
  AddDefaultPreset(set, 26693, BlurText(70, 500, 500, kRadial, 0, 0, 0));
  AddDefaultPreset(set, 26694, BlurText(100, 500, 500, kZoom, 0, 0, 1));
  AddDefaultPreset(set, 26695, BlurText(200, 0, 0, kStretch, 0, 0, 0));
}

}  // namespace editor
