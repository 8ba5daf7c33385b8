/*
 * Builds two filter pages, one that adds noise and one that removes it, and turns their controls
 * into calls of the imaging routines. A control's handler copies its state into the page's fields
 * and then calls SettingsChanged; Render works from the sliders and those fields. The same
 * settings travel as text: Serialize writes them under fixed keys, and ReadSettings parses them,
 * updates fields and controls, and reports a single change. Settings can be read before the window
 * exists, so the methods on that path test IsCreated before they touch a control, and the fields
 * hold the values until OnInitDialog shows them.
 */
#include "editor/filters/pages/noise_pages.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "editor/controls/fancy_slider.h"
#include "editor/document/command_document.h"
#include "editor/document/settings_blob.h"
#include "editor/manager/filter_cb.h"
#include "foundation/controls/color_picker.h"
#include "imaging/colour/filters.h"
#include "imaging/effects/blur_noise.h"
#include "platform/datetime.h"
#include "platform/rand.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"
#include "ui/controls/edit.h"

namespace editor {

namespace {

constexpr UINT kIdsNoiseColour = 28110;
constexpr UINT kIdsRandomColour = 28111;
constexpr UINT kIdsMonochrome = 28112;
constexpr UINT kIdsAdjustColour = 28113;
constexpr UINT kIdsPlacement = 28114;
constexpr UINT kIdsAdjustArea = 28115;
constexpr UINT kIdsSeedButton = 28116;
constexpr UINT kIdsDespeckle = 28117;
constexpr UINT kIdsMedian = 28118;
constexpr UINT kIdsSquare = 28119;
constexpr UINT kIdsCross = 28120;
constexpr UINT kIdsPlus = 28121;

ui::DialogTemplate AddTemplate() {
  // The template below names the slider and picker by window class, so both classes are registered
  // first. This function runs while the constructor's base initialiser is being evaluated, when no
  // member of the page exists yet.
  CFancySlider::RegisterClass();
  foundation::RegisterColorPickerClasses();
  using namespace ui::tpl;
  using D = CNoiseAddDlg;
  return Template(D::kTemplateId)
      .Child()
      .Row(Stretch())  // the presets bar's place
      .Row(Custom(D::kIntensity, kFancySliderClassName).Stretch())
      .Row(Custom(D::kProximity, kFancySliderClassName).Stretch())
      .Row(Group(resources::LoadString(kIdsNoiseColour))
               .Stretch()
               .Row(Radio(D::kRandomColour, resources::LoadString(kIdsRandomColour)).Group())
               .Row(Radio(D::kMonochrome, resources::LoadString(kIdsMonochrome)))
               .Row(Radio(D::kAdjustColour, resources::LoadString(kIdsAdjustColour)))
               .Row(Custom(D::kNoisePicker, foundation::kColorPickerClassName)))
      .Row(Group(resources::LoadString(kIdsPlacement))
               .Stretch()
               .Row(Check(D::kAdjustArea, resources::LoadString(kIdsAdjustArea)))
               .Row(Custom(D::kAreaPicker, foundation::kColorPickerClassName)))
      .Row(Push(D::kSeedButton, resources::LoadString(kIdsSeedButton)),
           Edit(D::kSeedEdit, ui::ES_NUMBER).Chars(4))
      .Row(Stretch());
}

ui::DialogTemplate RemoveTemplate() {
  using namespace ui::tpl;
  using D = CNoiseRemoveDlg;
  return Template(D::kTemplateId)
      .Child()
      .Row(Stretch())  // the presets bar's place
      .Row(Radio(D::kDespeckle, resources::LoadString(kIdsDespeckle)).Group())
      .Row(Group(resources::LoadString(kIdsMedian))
               .Stretch()
               .Row(Radio(D::kSquare, resources::LoadString(kIdsSquare)))
               .Row(Radio(D::kCross, resources::LoadString(kIdsCross)))
               .Row(Radio(D::kPlus, resources::LoadString(kIdsPlus))))
      .Row(Stretch());
}

std::string AddText(int intensity, int proximity, int adjustColour, int adjustArea, int monochrome,
                    COLORREF noiseColour, COLORREF areaColour, int seed) {
  // Serialize and the built-in presets share this list, so a preset has the same form as saved
  // settings. The keys must match the ones ReadSettings asks for; renaming one here alone would
  // cut that setting off. The page's colours are masked to 0xFFFFFF, so they stay positive as int.
  return CListedPage::IntDocument(CNoiseAddDlg::kCommand, {{"Intensity", intensity},
                                                           {"Proximity", proximity},
                                                           {"AdjustColor", adjustColour},
                                                           {"AdjustArea", adjustArea},
                                                           {"Monochrome", monochrome},
                                                           {"NoiseColor", int(noiseColour)},
                                                           {"AreaColor", int(areaColour)},
                                                           {"RandomSeed", seed}});
}

}  // namespace

// ---- add noise ---------------------------------------------------------------------------------

CNoiseAddDlg::CNoiseAddDlg() : CBuiltPage({26629, 12510, {40}}, AddTemplate()) {
  // CListedPage::Initialize passes these two values to FillInfo, so they must be set by the time
  // it runs.
  infoFlags = 7;
  infoOptions = 3;
}

const ui::MessageMap& CNoiseAddDlg::BaseMap() {
  using D = CNoiseAddDlg;
  // The map is built on the first call and shared by all pages of this class. The command range
  // runs from 26376 to 26379 and so covers random colour, monochrome, adjust colour and adjust
  // area; these ids must stay consecutive, with nothing unrelated between them.
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Message(WM_FANCYSLIDER_CHANGED, &D::OnSliderChanged)
                              .Message(foundation::WM_COLORPICKER_CHANGED, &D::OnPickerChanged)
                              .CommandRange(kRandomColour, kAdjustArea, &D::OnOption)
                              .Command(kSeedButton, &D::OnSeedButton)
                              .Notify(kSeedEdit, ui::EN_CHANGE, &D::OnSeedEdit);
  return map;
}

int CNoiseAddDlg::DrawSeed(UINT ticks) {
  // A 15-bit draw, so that r * 999 / 32767 stays within the seed edit's three digits.
  platform::ClassicRand generator(ticks);
  // Multiplying before dividing keeps the fraction: a draw of 16384 gives 16367616 / 32767 = 499.
  // Only the largest draw, 32767, gives 999. The largest product, 32734233, fits an int.
  return generator.Next() * kMaxSeed / platform::kRandMax;
}

bool CNoiseAddDlg::OnInitDialog() {
  CListedPage::OnInitDialog();
  // The slider limits here are repeated as clamps in ReadSettings, so a change of range has to be
  // made in both places.
  SetUpSlider(kIntensity, 26831, 1, 1000, intensity);
  SetUpSlider(kProximity, 26801, 1, 255, proximity);
  if (auto* edit = GetDlgItem<ui::Edit>(kSeedEdit)) edit->LimitText(3);
  SendDlgItemMessage(kNoisePicker, foundation::WM_COLORPICKER_SETCOLOR, 0, LPARAM(noiseColour));
  SendDlgItemMessage(kAreaPicker, foundation::WM_COLORPICKER_SETCOLOR, 0, LPARAM(areaColour));
  ShowOptions();
  // Opening the page replaces whatever seed it held, the initial 1 or one read from settings, with
  // a fresh draw. SettingsChanged comes last, so the editor hears of the page once its controls
  // and fields agree.
  SetSeed(DrawSeed(platform::GetTickCount()));
  SettingsChanged();
  return true;
}

void CNoiseAddDlg::ShowOptions() {
  if (!IsCreated()) return;
  CheckDlgButton(kMonochrome, monochrome);
  // Three radio buttons show two flags, and monochrome wins. With monochrome 1 and adjustColour 1,
  // which a settings document may hold, only Monochrome is checked and the noise picker is
  // disabled. Random colour has no flag of its own: it is the case where both are 0.
  CheckDlgButton(kAdjustColour, !monochrome && adjustColour ? 1 : 0);
  CheckDlgButton(kRandomColour, !monochrome && !adjustColour ? 1 : 0);
  CheckDlgButton(kAdjustArea, adjustArea);
  SendDlgItemMessage(kAreaPicker, foundation::WM_COLORPICKER_ENABLE, 0, adjustArea);
  SendDlgItemMessage(kNoisePicker, foundation::WM_COLORPICKER_ENABLE, 0,
                     !monochrome && adjustColour ? 1 : 0);
}

// The reverse of ShowOptions. Since the three colour choices are radio buttons, adjustColour can
// only be 1 here when monochrome is 0, so the picker's state needs no second test.
void CNoiseAddDlg::ReadOptions() {
  monochrome = IsDlgButtonChecked(kMonochrome);
  adjustColour = IsDlgButtonChecked(kAdjustColour);
  adjustArea = IsDlgButtonChecked(kAdjustArea);
  // Each picker is usable only while its option is on, and this has to be renewed on every click
  // because the click itself changes only the buttons.
  SendDlgItemMessage(kAreaPicker, foundation::WM_COLORPICKER_ENABLE, 0, adjustArea);
  SendDlgItemMessage(kNoisePicker, foundation::WM_COLORPICKER_ENABLE, 0, adjustColour);
}

void CNoiseAddDlg::OnOption(UINT) {
  ReadOptions();
  SettingsChanged();
}

void CNoiseAddDlg::OnPickerChanged(WPARAM, LPARAM) {
  // The message is not asked which picker sent it; both colours are read again, which gives the
  // same result either way. The mask keeps the 24 colour bits and drops the top byte of the
  // COLORREF.
  noiseColour =
      COLORREF(SendDlgItemMessage(kNoisePicker, foundation::WM_COLORPICKER_GETCOLOR)) & 0xFFFFFF;
  areaColour =
      COLORREF(SendDlgItemMessage(kAreaPicker, foundation::WM_COLORPICKER_GETCOLOR)) & 0xFFFFFF;
  SettingsChanged();
}

void CNoiseAddDlg::OnSliderChanged(WPARAM, LPARAM) {
  intensity = GetIntensity();
  proximity = GetProximity();
  SettingsChanged();
}

void CNoiseAddDlg::SetSeed(int value) {
  // The field is set even without a window, so a seed from a preset is kept. For example, 1234
  // becomes 999 and -5 becomes 0.
  seed = std::clamp(value, 0, kMaxSeed);
  if (!IsCreated()) return;
  // Writing the text raises the edit's change notification, which arrives at OnSeedEdit. The flag
  // makes that handler return, so callers decide themselves when to call SettingsChanged.
  showingSeed = true;
  SetDlgItemText(kSeedEdit, std::to_string(seed));
  showingSeed = false;
}

void CNoiseAddDlg::OnSeedButton() {
  SetSeed(DrawSeed(platform::GetTickCount()));
  SettingsChanged();
}

void CNoiseAddDlg::OnSeedEdit() {
  if (showingSeed) return;
  const std::string text = GetDlgItemText(kSeedEdit).substr(0, 50);
  int value = 0;
  // The result code is not needed: on empty text or text without a leading number from_chars
  // leaves value at 0, and the seed becomes 0. The edit is not rewritten here, so the user's
  // typing and caret are left alone.
  std::from_chars(text.data(), text.data() + text.size(), value);
  seed = std::clamp(value, 0, kMaxSeed);
  SettingsChanged();
}

imaging::Dib* CNoiseAddDlg::Render(const PageRender& run) {
  // The sliders are read through their getters, which fall back to the fields without a window,
  // while the options, colours and seed come from the fields alone. Passing the stored seed, and
  // not a new draw, keeps repeated renders of the same settings on the same noise.
  return imaging::AddNoiseDib(run.source, GetIntensity(), GetProximity(), adjustColour, adjustArea,
                              monochrome, noiseColour, areaColour, seed, run.progress, run.context);
}

void CNoiseAddDlg::Serialize(std::string* text) {
  if (text)
    *text = AddText(GetIntensity(), GetProximity(), adjustColour, adjustArea, monochrome,
                    noiseColour, areaColour, seed);
}

int CNoiseAddDlg::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  // A document that cannot be parsed leaves the page untouched and is answered with 0.
  if (!ParseSettings(blob, &document)) return 0;
  // Unlike the settings further down, these two start at 0, so a document without them ends at the
  // lower limit of 1. The fields take the value the slider reports back, or the clamped value when
  // there is no slider.
  int i = 0, p = 0;
  ReadIntSetting(document, "Intensity", &i);
  ReadIntSetting(document, "Proximity", &p);
  intensity = SetSliderValue(kIntensity, std::clamp(i, 1, 1000));
  proximity = SetSliderValue(kProximity, std::clamp(p, 1, 255));
  // What the document lacks keeps its value.
  int s = seed, area = adjustArea, mono = monochrome, adjust = adjustColour;
  // Colours pass through int because ReadIntSetting fills an int; they are masked back to 24 bits
  // below.
  int noise = int(noiseColour), areaC = int(areaColour);
  ReadIntSetting(document, "RandomSeed", &s);
  ReadIntSetting(document, "AdjustArea", &area);
  ReadIntSetting(document, "Monochrome", &mono);
  ReadIntSetting(document, "AdjustColor", &adjust);
  ReadIntSetting(document, "NoiseColor", &noise);
  ReadIntSetting(document, "AreaColor", &areaC);
  // Any nonzero number counts as on, so a stored 5 becomes 1 and the flags stay 0 or 1, as the
  // button and picker calls expect.
  adjustArea = area ? 1 : 0;
  monochrome = mono ? 1 : 0;
  adjustColour = adjust ? 1 : 0;
  noiseColour = COLORREF(noise) & 0xFFFFFF;
  areaColour = COLORREF(areaC) & 0xFFFFFF;
  if (IsCreated()) {
    SendDlgItemMessage(kNoisePicker, foundation::WM_COLORPICKER_SETCOLOR, 0, LPARAM(noiseColour));
    SendDlgItemMessage(kAreaPicker, foundation::WM_COLORPICKER_SETCOLOR, 0, LPARAM(areaColour));
  }
  // Has to follow the flags above, since it derives the buttons and the enabled state of both
  // pickers from them.
  ShowOptions();
  // A seed outside the edit's three digits (a hand-edited or foreign preset) is held to them.
  SetSeed(s);
  SettingsChanged();
  return 1;
}

void CNoiseAddDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  AddDefaultPreset(set, 26678, AddText(200, 200, 0, 0, 1, 0, 0, 1));
  // COLORREF keeps red in the lowest byte, so 255 is pure red for the noise and 16777215
  // (0xFFFFFF) is white for the area.
  AddDefaultPreset(set, 26679, AddText(700, 100, 1, 1, 0, 255, 16777215, 1));
}

// ---- remove noise ------------------------------------------------------------------------------

CNoiseRemoveDlg::CNoiseRemoveDlg() : CBuiltPage({26650, 12500, {40}}, RemoveTemplate()) {
  infoFlags = 7;
  infoOptions = 7;
}

const ui::MessageMap& CNoiseRemoveDlg::BaseMap() {
  using D = CNoiseRemoveDlg;
  // The range spans ids 26370 to 26373, exactly the four radio buttons of this page.
  static const auto map =
      ui::MessageMap::For<D>(ui::Dialog::BaseMap()).CommandRange(kDespeckle, kPlus, &D::OnButton);
  return map;
}

bool CNoiseRemoveDlg::OnInitDialog() {
  CListedPage::OnInitDialog();
  // Shows the kind already held, which ReadSettings may have set before the window existed.
  SetKind(kind);
  SettingsChanged();
  return true;
}

void CNoiseRemoveDlg::SetKind(int type) {
  // Unknown numbers fall to the X shape, so kind stays within 0 to 3 and can be compared with the
  // loop index below. A stored 7, for example, becomes 3.
  kind = type == kDespeckleType || type == kSquareType || type == kPlusType ? type : kCrossType;
  if (!IsCreated()) return;
  // Ordered by Type value, not by control id: Plus is type 2 but has a higher id than Cross, which
  // is type 3. Setting all four buttons leaves exactly one checked, including Despeckle, which
  // stands outside the median group box.
  const UINT ids[4] = {kDespeckle, kSquare, kPlus, kCross};
  for (int t = 0; t < 4; ++t) CheckDlgButton(ids[t], t == kind ? 1 : 0);
}

void CNoiseRemoveDlg::OnButton(UINT id) {
  // The type cannot be had by subtracting ids: kCross - kDespeckle is 2, while kCrossType is 3.
  switch (id) {
    case kDespeckle:
      kind = kDespeckleType;
      break;
    case kSquare:
      kind = kSquareType;
      break;
    case kPlus:
      kind = kPlusType;
      break;
    case kCross:
      kind = kCrossType;
      break;
    default:
      return;
  }
  // The click already gave kind its value; this call brings the other buttons into line with it.
  SetKind(kind);
  SettingsChanged();
}

int CNoiseRemoveDlg::ShapeOf(int type) {
  // Maps types 1, 2 and 3 to shapes 0, 1 and 2. Despeckle would also give 2, but Render takes its
  // other branch for that type and never asks.
  return type == kSquareType ? 0 : type == kPlusType ? 1 : 2;
}

imaging::Dib* CNoiseRemoveDlg::Render(const PageRender& run) {
  return kind == kDespeckleType
             ? imaging::DespeckleDib(run.source, run.progress, run.context)
             : imaging::RemoveNoiseDib(run.source, ShapeOf(kind), run.progress, run.context);
}

std::string CNoiseRemoveDlg::GetDescription(int forHistory) {
  // Only the undo history names the method used; elsewhere the page goes by its title.
  if (!forHistory) return CListedPage::GetDescription(0);
  return resources::LoadString(kind == kDespeckleType ? 26641 : 26642);
}

void CNoiseRemoveDlg::Serialize(std::string* text) {
  if (text) *text = IntDocument(kCommand, {{"Type", kind}});
}

int CNoiseRemoveDlg::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  if (!ParseSettings(blob, &document)) return 0;
  // A document without a type selects Despeckle, since 0 is kDespeckleType.
  int type = 0;
  ReadIntSetting(document, "Type", &type);
  SetKind(type);
  SettingsChanged();
  return 1;
}

void CNoiseRemoveDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  AddDefaultPreset(set, 26641, IntDocument(kCommand, {{"Type", 0}}));
}

}  // namespace editor
