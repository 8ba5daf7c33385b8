/*
 * Runs three edge-effect settings pages: two streak pages on a common base, and a coloured-edges
 * page with fields of its own. On the streak pages, control messages update one Values struct,
 * which is then written to a settings document, refilled from one, or passed to an imaging routine
 * by Render. What sets those two pages apart (ids, slider ranges, setting names, defaults,
 * document function) reaches the base constructor as data. Kernel lists are filled from fixed id
 * orders, so a list position leads back to a kernel id. OnInitDialog sets up sliders and lists
 * before showing the stored settings.
 */
#include "editor/filters/pages/effect_edge_pages.h"

#include <algorithm>
#include <charconv>

#include "editor/controls/fancy_slider.h"
#include "editor/document/command_document.h"
#include "editor/document/settings_blob.h"
#include "editor/filters/pages/convolution_dlg.h"
#include "editor/filters/pages/noise_pages.h"
#include "editor/filters/support_controls.h"
#include "foundation/controls/angle_control.h"
#include "foundation/controls/color_picker.h"
#include "imaging/effects/edges.h"
#include "platform/datetime.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"

namespace editor {

namespace {

constexpr UINT kIdsSeedButton = 28116;
constexpr UINT kIdsEdgeKernel = 28171;
constexpr UINT kIdsBlurKernel = 28172;
constexpr UINT kIdsUseBlur = 28173;
constexpr UINT kIdsUseImageColours = 28174;
constexpr UINT kIdsWindColour = 28175;
constexpr UINT kIdsFurColour = 28176;
constexpr UINT kIdsEdgeColour = 28177;
constexpr UINT kIdsDirection = 28178;
constexpr UINT kIdsBackground = 26833;
// The span of the wind and furry-edges pages' own control ids.
constexpr UINT kFirstControlId = 26300;
constexpr UINT kLastControlId = 26506;

// Reads the leading integer of a text box. Empty text, text that starts with no number and a
// number too large for int all give 0, because from_chars then leaves value untouched; "12ab"
// gives 12.
int NumberOf(const std::string& text) {
  int value = 0;
  // Cutting at 16 characters bounds the parse and still holds the longest int with its sign.
  const std::string kept = text.substr(0, 16);
  std::from_chars(kept.data(), kept.data() + kept.size(), value);
  return value;
}

// Brings an angle into 0..359. C++'s remainder keeps the sign of the dividend, hence the added
// turn: -20 gives -20 + 360 = 340, while 380 gives 20 + 360 = 380 and then 20.
int Modulo360(int angle) {
  return ((angle % 360) + 360) % 360;
}

// Builds the layout for either streak page from its ids. The custom controls are given by window
// class name, so their classes are registered before the template is put together. The constructor
// calls this while initialising its base, so it may use its arguments but no member of the page.
ui::DialogTemplate StreakTemplate(const CEdgeStreakPage::Ids& ids, UINT colourCaptionId) {
  CFancySlider::RegisterClass();
  foundation::RegisterColorPickerClasses();
  foundation::RegisterAngleControlClass();
  using namespace ui::tpl;
  ui::DialogTemplate t = Template(ids.templateId).Child();
  t.Row(Stretch());  // the presets bar's place
  // An id of 0 marks an unused slider slot: kWindIds ends its sliders with 0, so the wind page
  // gets three slider rows and the furry page four.
  for (UINT id : ids.sliders)
    if (id) t.Row(Custom(id, kFancySliderClassName).Stretch());
  t.Row(Label(resources::LoadString(kIdsEdgeKernel)), DropList(ids.kernelList).Stretch());
  t.Row(Group(resources::LoadString(kIdsBackground))
            .Stretch()
            .Row(Check(ids.backgroundCheck, resources::LoadString(kIdsUseImageColours)),
                 Custom(ids.backgroundPicker, foundation::kColorPickerClassName)));
  t.Row(Group(resources::LoadString(colourCaptionId))
            .Stretch()
            .Row(Check(ids.colourCheck, resources::LoadString(kIdsUseImageColours)),
                 Custom(ids.colourPicker, foundation::kColorPickerClassName)));
  // An empty label that holds the place of the angle control; OnInitDialog has the angle wrapper
  // replace it.
  t.Row(Label("", ids.anglePlace));
  t.Row(Push(ids.seedButton, resources::LoadString(kIdsSeedButton)),
        Edit(ids.seedEdit, ui::ES_NUMBER).Chars(4), Stretch());
  t.Row(Stretch());
  return t;
}

// Adds the kernels' names in the sequence of `order`. OnKernelChosen and OnLists use the chosen
// list position as an index into that same vector, so each id in it needs a preset and the list
// must keep insertion order; an id without a preset is left out and would shift the positions
// after it.
void FillKernelList(ui::ComboBox* list, const std::vector<int>& order) {
  if (!list) return;
  LetKernelListNarrow(list);
  list->ResetContent();
  imaging::ConvolutionPreset preset;
  for (int id : order)
    if (imaging::GetConvolutionPreset(&preset, id)) list->AddString(preset.name);
}

// Turns a kernel id into its list position, or -1 if the order lacks it. In EdgeKernelOrder, id 8
// is at position 5.
int PositionOf(const std::vector<int>& order, int id) {
  const auto at = std::find(order.begin(), order.end(), id);
  return at == order.end() ? -1 : int(at - order.begin());
}

// The reverse of PositionOf, down to the preset itself. The position is clamped, so -1 picks the
// first kernel and one past the end the last; an empty order skips the lookup and gives a
// default-constructed preset.
imaging::ConvolutionPreset KernelAt(const std::vector<int>& order, int position) {
  imaging::ConvolutionPreset preset;
  if (!order.empty())
    imaging::GetConvolutionPreset(
        &preset, order[std::size_t(std::clamp(position, 0, int(order.size()) - 1))]);
  return preset;
}

}  // namespace

// The edge kernels' ids in list order, 19 of them at positions 0 to 18. The coloured-edges page
// stores positions in its documents, so moving or inserting an id here changes which kernel a
// saved document names. The streak pages store ids and don't depend on the sequence in that way.
const std::vector<int>& EdgeKernelOrder() {
  static const std::vector<int> order = {3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                         13, 14, 15, 25, 26, 27, 28, 16, 17};
  return order;
}

// The blur kernels' ids in list order; position 3, for example, is id 22. Coloured-edges documents
// store these positions too, so new ids belong at the end.
const std::vector<int>& BlurKernelOrder() {
  static const std::vector<int> order = {0, 1, 2, 22, 23, 24};
  return order;
}

// ---- wind and furry edges ----------------------------------------------------------------------

CEdgeStreakPage::CEdgeStreakPage(const PageFacts& facts, const Ids& pageIds,
                                 std::vector<SliderSetup> sliderSetups, const Values& initial,
                                 UINT colourCaption, const Names& settingNames,
                                 DocumentOf documentOf)
    : CBuiltPage(facts, StreakTemplate(pageIds, colourCaption)),
      ids(pageIds),
      setups(std::move(sliderSetups)),
      values(initial),
      colourCaptionId(colourCaption),
      names(settingNames),
      document(documentOf) {
  infoFlags = 7;
  infoOptions = 5;
}

// The map is one static object used by both derived pages, while the control ids differ from page
// to page. It therefore catches the whole id span and leaves the choice to OnControl. A new
// control whose id lies outside the span would not reach OnControl.
const ui::MessageMap& CEdgeStreakPage::BaseMap() {
  using P = CEdgeStreakPage;
  static const auto map =
      ui::MessageMap::For<P>(ui::Dialog::BaseMap())
          .Message(WM_FANCYSLIDER_CHANGED, &P::OnSliderChanged)
          .Message(foundation::WM_ANGLE_CHANGED, &P::OnAngleChanged)
          .Message(foundation::WM_COLORPICKER_CHANGED, &P::OnPickerChanged)
          .Notify(CAngleCtrlWrapper::kAngleEdit, ui::EN_CHANGE, &P::OnAngleEdit)
          // The ids of both pages' boxes, lists and seed controls lie in these spans;
          // OnControl answers this page's own.
          .CommandRange(kFirstControlId, kLastControlId, &P::OnControl)
          .NotifyRange(kFirstControlId, kLastControlId, ui::CBN_SELCHANGE, &P::OnControl)
          .NotifyRange(kFirstControlId, kLastControlId, ui::EN_CHANGE, &P::OnControl);
  return map;
}

bool CEdgeStreakPage::OnInitDialog() {
  CListedPage::OnInitDialog();
  // Setups may hold fewer entries than the four slider slots. Wind passes three, and its fourth
  // slot is left alone in this loop and the similar ones below.
  for (std::size_t i = 0; i < setups.size() && i < 4; ++i)
    SetUpSlider(ids.sliders[i], setups[i].captionId, setups[i].minimum, setups[i].maximum,
                values.sliders[i]);
  // The list has to be filled before ShowValues runs, since that looks up the current kernel by
  // its name in the list.
  FillKernelList(GetDlgItem<ui::ComboBox>(ids.kernelList), EdgeKernelOrder());
  angleWrapper.Init(resources::LoadString(kIdsDirection), nullptr, CAngleCtrlWrapper::kHorizontal);
  angleWrapper.SetInitialAngle(values.angle);
  angleWrapper.ReplaceControl(GetDlgItem(ids.anglePlace));
  if (auto* edit = GetDlgItem<ui::Edit>(ids.seedEdit)) edit->LimitText(3);
  ShowValues();
  SettingsChanged();
  return true;
}

// Copies values into the controls. Before the window exists it does nothing, so settings read
// early simply wait in values until OnInitDialog calls this.
void CEdgeStreakPage::ShowValues() {
  if (!IsCreated()) return;
  // Setting the controls can send the same notifications as a user's edit, such as EN_CHANGE from
  // the seed box. While this flag is set, OnControl and OnAngleEdit ignore them; without it, a
  // half-shown page could be read back as input.
  showing = true;
  // What the slider reports back replaces the stored number, so values matches what is on show.
  for (std::size_t i = 0; i < setups.size() && i < 4; ++i)
    values.sliders[i] = SetSliderValue(ids.sliders[i], values.sliders[i]);
  // The kernel is selected by name, not by position, because values holds an id. An id without a
  // preset clears the selection.
  if (auto* list = GetDlgItem<ui::ComboBox>(ids.kernelList)) {
    imaging::ConvolutionPreset preset;
    list->SetCurSel(imaging::GetConvolutionPreset(&preset, values.kernelId)
                        ? list->FindStringExact(-1, preset.name)
                        : -1);
  }
  CheckDlgButton(ids.backgroundCheck, values.useImageBackground);
  CheckDlgButton(ids.colourCheck, values.useImageColour);
  SendDlgItemMessage(ids.backgroundPicker, foundation::WM_COLORPICKER_SETCOLOR, 0,
                     LPARAM(values.background));
  SendDlgItemMessage(ids.colourPicker, foundation::WM_COLORPICKER_SETCOLOR, 0,
                     LPARAM(values.colour));
  // A picker chooses only while its "use the image's colours" box is off.
  SendDlgItemMessage(ids.backgroundPicker, foundation::WM_COLORPICKER_ENABLE, 0,
                     values.useImageBackground ? 0 : 1);
  SendDlgItemMessage(ids.colourPicker, foundation::WM_COLORPICKER_ENABLE, 0,
                     values.useImageColour ? 0 : 1);
  angleWrapper.SetAngle(values.angle, 1, 1);
  SetDlgItemText(ids.seedEdit, std::to_string(values.seed));
  showing = false;
}

// Refreshes the slider numbers from the controls, held to each setup's range, and returns the
// page's own struct; the other fields are kept up to date by their handlers. The result is a
// reference that later edits change, so Render and ReadSettings take a copy.
const CEdgeStreakPage::Values& CEdgeStreakPage::GetValues() {
  for (std::size_t i = 0; i < setups.size() && i < 4; ++i)
    values.sliders[i] = std::clamp(SliderValue(ids.sliders[i], values.sliders[i]),
                                   setups[i].minimum, setups[i].maximum);
  return values;
}

// Takes over a full set of values after bringing it into range: -90 degrees becomes 270, a flag of
// 5 becomes 1. The kernel id is taken as it is, so the caller checks it first, as ReadSettings
// does. It doesn't call SettingsChanged; that is left to the caller.
void CEdgeStreakPage::SetValues(const Values& v) {
  values = v;
  for (std::size_t i = 0; i < setups.size() && i < 4; ++i)
    values.sliders[i] = std::clamp(values.sliders[i], setups[i].minimum, setups[i].maximum);
  values.seed = std::clamp(values.seed, 0, CNoiseAddDlg::kMaxSeed);
  // A COLORREF holds red, green and blue in its low 24 bits; the mask drops the top byte, which a
  // stored integer may have set.
  values.background &= 0xFFFFFF;
  values.colour &= 0xFFFFFF;
  values.useImageBackground = values.useImageBackground ? 1 : 0;
  values.useImageColour = values.useImageColour ? 1 : 0;
  values.angle = Modulo360(values.angle);
  ShowValues();
}

imaging::ConvolutionPreset CEdgeStreakPage::GetKernel() const {
  imaging::ConvolutionPreset preset;
  imaging::GetConvolutionPreset(&preset, values.kernelId);
  return preset;
}

// The message's parameters aren't used: GetValues reads the page's sliders again, whichever one
// moved.
void CEdgeStreakPage::OnSliderChanged(WPARAM, LPARAM) {
  GetValues();
  SettingsChanged();
}

LRESULT CEdgeStreakPage::OnAngleChanged(WPARAM, LPARAM lParam) {
  // The wrapper's own dial reports whole degrees, whatever another page asked of its dial.
  values.angle = Modulo360(int(lParam));
  angleWrapper.SetAngle(values.angle, 1, 0);
  SettingsChanged();
  return 0;
}

void CEdgeStreakPage::OnAngleEdit() {
  // The text was set by the page or by the angle wrapper itself, not typed, so there is nothing to
  // take over.
  if (showing || angleWrapper.IsBusy()) return;
  const int typed = NumberOf(GetDlgItemText(CAngleCtrlWrapper::kAngleEdit));
  // Typing 380 while the angle is 20 is no change, so the settings aren't reported as changed. The
  // comparison relies on values.angle being kept within 0..359. An emptied box counts as 0.
  if (Modulo360(typed) == values.angle) return;
  values.angle = Modulo360(typed);
  angleWrapper.SetAngle(values.angle, 0, 1);
  SettingsChanged();
}

// Both pickers send this message, so both colours are read again instead of working out which one
// changed.
void CEdgeStreakPage::OnPickerChanged(WPARAM, LPARAM) {
  values.background =
      COLORREF(SendDlgItemMessage(ids.backgroundPicker, foundation::WM_COLORPICKER_GETCOLOR)) &
      0xFFFFFF;
  values.colour =
      COLORREF(SendDlgItemMessage(ids.colourPicker, foundation::WM_COLORPICKER_GETCOLOR)) &
      0xFFFFFF;
  SettingsChanged();
}

// Receives button clicks, list choices and text changes for the whole id span and compares the id
// with this page's own. The check boxes are handled here and fall through to SettingsChanged; the
// kernel and seed handlers report the change themselves, hence the early returns that avoid a
// second report.
void CEdgeStreakPage::OnControl(UINT id) {
  if (showing) return;
  if (id == ids.backgroundCheck || id == ids.colourCheck) {
    values.useImageBackground = IsDlgButtonChecked(ids.backgroundCheck);
    values.useImageColour = IsDlgButtonChecked(ids.colourCheck);
    SendDlgItemMessage(ids.backgroundPicker, foundation::WM_COLORPICKER_ENABLE, 0,
                       values.useImageBackground ? 0 : 1);
    SendDlgItemMessage(ids.colourPicker, foundation::WM_COLORPICKER_ENABLE, 0,
                       values.useImageColour ? 0 : 1);
  } else if (id == ids.kernelList) {
    OnKernelChosen();
    return;
  } else if (id == ids.seedButton) {
    OnSeedButton();
    return;
  } else if (id == ids.seedEdit) {
    OnSeedEdit();
    return;
  } else {
    return;
  }
  SettingsChanged();
}

// Turns the chosen position into a kernel id: position 13 is id 25. With nothing selected (-1) the
// former kernel stays.
void CEdgeStreakPage::OnKernelChosen() {
  const auto* list = GetDlgItem<ui::ComboBox>(ids.kernelList);
  const int chosen = list ? list->GetCurSel() : -1;
  if (chosen >= 0 && chosen < int(EdgeKernelOrder().size()))
    values.kernelId = EdgeKernelOrder()[std::size_t(chosen)];
  SettingsChanged();
}

void CEdgeStreakPage::OnSeedButton() {
  values.seed = CNoiseAddDlg::DrawSeed(platform::GetTickCount());
  // Writing the new seed into the box raises EN_CHANGE. The flag stops that from reaching
  // OnSeedEdit, which would report the same change a second time.
  showing = true;
  SetDlgItemText(ids.seedEdit, std::to_string(values.seed));
  showing = false;
  SettingsChanged();
}

// Keeps the typed seed in range without writing it back to the box, so the user's typing isn't
// disturbed. An empty box gives seed 0.
void CEdgeStreakPage::OnSeedEdit() {
  values.seed = std::clamp(NumberOf(GetDlgItemText(ids.seedEdit)), 0, CNoiseAddDlg::kMaxSeed);
  SettingsChanged();
}

// Calls the derived page's Document through the function pointer given to the constructor. Going
// through GetValues makes sure the current slider positions are the ones written.
void CEdgeStreakPage::Serialize(std::string* text) {
  if (text) *text = document(GetValues());
}

// The int parameters of the page's names (in Values order); settings the document lacks keep
// their values.
int CEdgeStreakPage::ReadSettings(SettingsBlob* blob) {
  // Work is done on a copy of the current values, so a blob that can't be parsed returns 0 with
  // the page unchanged, and settings missing from the document keep their present numbers.
  CommandDocument doc;
  if (!ParseSettings(blob, &doc)) return 0;
  Values v = GetValues();
  int value = 0;
  const auto read = [&](std::string_view name) { return ReadIntSetting(doc, name, &value); };
  // The null check matters for wind, whose fourth name is nullptr: building a string_view from a
  // null pointer is undefined.
  for (int i = 0; i < 4; ++i)
    if (names.sliders[i] && read(names.sliders[i])) v.sliders[i] = value;
  if (read("Angle")) v.angle = value;
  if (read(names.colour)) v.colour = COLORREF(value);
  if (read(names.colourFlag)) v.useImageColour = value;
  if (read("UseOriginalBGColor")) v.useImageBackground = value;
  if (read("BGColor")) v.background = COLORREF(value);
  imaging::ConvolutionPreset preset;
  // A kernel id without a preset is dropped and the former kernel stays. Clamping would make no
  // sense here, since a neighbouring id is a different kernel.
  if (read("EdgeDetectFilter") && imaging::GetConvolutionPreset(&preset, value)) v.kernelId = value;
  if (read("RandomSeed")) v.seed = value;
  // Numbers from the document are still unchecked up to this point; SetValues clamps sliders and
  // seed, masks the colours and wraps the angle.
  SetValues(v);
  SettingsChanged();
  return 1;
}

// ---- wind ------------------------------------------------------------------------------------

namespace {

// Slider slots are matched by position: the ids here, the setups in the constructor, kWindNames
// and the sliders of kWindDefaults must list strength, threshold and chance in the same sequence.
constexpr CEdgeStreakPage::Ids kWindIds{
    26033, {26473, 26472, 26471, 0}, 26474, 26300, 26302, 26506, 26505, 26480, 26476, 26478};

constexpr CEdgeStreakPage::Values kWindDefaults{.sliders = {20, 60, 50},
                                                .kernelId = 3,
                                                .useImageBackground = 1,
                                                .background = 0,
                                                .useImageColour = 0,
                                                .colour = 0xFFFFFF,
                                                .angle = 160,
                                                .seed = 0};

constexpr CEdgeStreakPage::Names kWindNames{
    {"Strength", "Threshold", "ChanceOfWind", nullptr}, "UseOriginalWindColor", "WindColor"};

}  // namespace

CWindDlg::CWindDlg()
    : CEdgeStreakPage({26752, 12923, {40, 72}}, kWindIds,
                      {{26746, 1, 100, 20}, {26725, 1, 255, 60}, {26760, 1, 100, 50}},
                      kWindDefaults, kIdsWindColour, kWindNames, &CWindDlg::Document) {}

// The setting names must agree with kWindNames and with the names spelled out in
// CEdgeStreakPage::ReadSettings, or a setting would be written but not found on reading. The
// kernel is stored as its id, not as a list position.
std::string CWindDlg::Document(const Values& v) {
  return IntDocument(kCommand, {{"Angle", v.angle},
                                {"Strength", v.sliders[kStrength]},
                                {"Threshold", v.sliders[kThreshold]},
                                {"WindColor", int(v.colour)},
                                {"ChanceOfWind", v.sliders[kChanceOfWind]},
                                {"UseOriginalWindColor", v.useImageColour},
                                {"UseOriginalBGColor", v.useImageBackground},
                                {"BGColor", int(v.background)},
                                {"EdgeDetectFilter", v.kernelId},
                                {"RandomSeed", v.seed}});
}

// Writes each row through Document without touching the page's own values. The rows don't pass
// through SetValues, so their numbers have to lie within the slider ranges already.
void CWindDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  struct Row {
    UINT name;
    int angle, strength, threshold, colour, chance, useColour, useBackground, background, kernel,
        seed;
  };
  // Colours are COLORREF numbers with red in the lowest byte: 0x226AE1 is red 225, green 106, blue
  // 34, an orange.
  static constexpr Row rows[] = {
      {26763, 20, 50, 45, 0xFFFFFF, 50, 0, 1, 0, 5, 1},
      {26762, 108, 80, 40, 0x226AE1, 90, 0, 0, 0, 8, 1},
      {26761, 130, 50, 50, 0x3970E1, 80, 1, 0, 0xFFFFFF, 3, 1},
      {26759, 20, 70, 45, 0x3970E1, 86, 1, 1, 0xFFFFFF, 10, 1},
      {26758, 20, 70, 45, 0xFFFFFF, 86, 0, 0, 0, 12, 1},
      {26756, 20, 70, 45, 0, 86, 0, 0, 0xFFFFFF, 12, 1},
      {26754, 20, 50, 34, 0, 86, 1, 0, 0, 27, 1},
      {26750, 20, 14, 84, 0, 86, 1, 0, 0, 28, 1},
  };
  for (const Row& r : rows) {
    Values v;
    v.angle = r.angle;
    v.sliders[kStrength] = r.strength;
    v.sliders[kThreshold] = r.threshold;
    v.colour = COLORREF(r.colour);
    v.sliders[kChanceOfWind] = r.chance;
    v.useImageColour = r.useColour;
    v.useImageBackground = r.useBackground;
    v.background = COLORREF(r.background);
    v.kernelId = r.kernel;
    v.seed = r.seed;
    AddDefaultPreset(set, r.name, Document(v));
  }
}

// Settings and kernel are copied into locals first, so the callback works on one fixed set. The
// callback refers to those locals, so it must not be kept beyond this call.
imaging::Dib* CWindDlg::Render(const PageRender& run) {
  const Values v = GetValues();
  const imaging::ConvolutionPreset kernel = GetKernel();
  return RunThroughColour(run.source, [&](const imaging::Dib* image) {
    return imaging::WindDib(image, Modulo360(v.angle), v.sliders[kStrength], v.sliders[kThreshold],
                            v.colour, v.sliders[kChanceOfWind], v.useImageColour,
                            v.useImageBackground, v.background, kernel, v.seed, run.progress,
                            run.context);
  });
}

// ---- furry edges -----------------------------------------------------------------------------

namespace {

constexpr CEdgeStreakPage::Ids kFurryIds{
    26035, {26475, 26489, 26477, 26479}, 26482, 26488, 26483, 26487, 26484, 26490, 26485, 26486};

constexpr CEdgeStreakPage::Values kFurryDefaults{.sliders = {200, 60, 150, 30},
                                                 .kernelId = 8,
                                                 .useImageBackground = 1,
                                                 .background = 0xFFFFFF,
                                                 .useImageColour = 0,
                                                 .colour = 0,
                                                 .angle = 90,
                                                 .seed = 1};

constexpr CEdgeStreakPage::Names kFurryNames{{"Frequency", "Threshold", "FurLength", "Variance"},
                                             "UseOriginalFurryEdgesColor",
                                             "FurryEdgesColor"};

}  // namespace

CFurryEdgesDlg::CFurryEdgesDlg()
    : CEdgeStreakPage(
          {26766, 12909, {40, 72}}, kFurryIds,
          {{26832, 1, 1000, 200}, {26725, 1, 255, 60}, {26864, 1, 1000, 150}, {26865, 1, 359, 30}},
          kFurryDefaults, kIdsFurColour, kFurryNames, &CFurryEdgesDlg::Document) {}

// As with wind, these names must match kFurryNames and the common names that ReadSettings looks
// up.
std::string CFurryEdgesDlg::Document(const Values& v) {
  return IntDocument(kCommand, {{"Frequency", v.sliders[kFrequency]},
                                {"Threshold", v.sliders[kThreshold]},
                                {"FurryEdgesColor", int(v.colour)},
                                {"FurLength", v.sliders[kFurLength]},
                                {"Variance", v.sliders[kVariance]},
                                {"Angle", v.angle},
                                {"UseOriginalFurryEdgesColor", v.useImageColour},
                                {"UseOriginalBGColor", v.useImageBackground},
                                {"BGColor", int(v.background)},
                                {"EdgeDetectFilter", v.kernelId},
                                {"RandomSeed", v.seed}});
}

void CFurryEdgesDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  static constexpr Values kFur{.sliders = {345, 38, 302, 100},
                               .kernelId = 8,
                               .useImageBackground = 1,
                               .background = 0,
                               .useImageColour = 0,
                               .colour = 0,
                               .angle = 0,
                               .seed = 1};
  AddDefaultPreset(set, 26767, Document(kFur));
}

// Differs from wind in two ways that are easy to miss when copying code: the angle goes through
// RoutineAngle after being wrapped, and each use-image flag comes before its colour, where WindDib
// takes the colour first for the streak and the flag first for the background.
imaging::Dib* CFurryEdgesDlg::Render(const PageRender& run) {
  const Values v = GetValues();
  const imaging::ConvolutionPreset kernel = GetKernel();
  return RunThroughColour(run.source, [&](const imaging::Dib* image) {
    return imaging::FurryEdgesDib(
        image, v.sliders[kFrequency], v.sliders[kThreshold], v.sliders[kFurLength], kernel,
        v.useImageColour, v.colour, v.useImageBackground, v.background,
        RoutineAngle(Modulo360(v.angle)), v.sliders[kVariance], v.seed, run.progress, run.context);
  });
}

// ---- coloured edges --------------------------------------------------------------------------

namespace {

ui::DialogTemplate ColouredTemplate() {
  CFancySlider::RegisterClass();
  foundation::RegisterColorPickerClasses();
  using namespace ui::tpl;
  using D = CColoredEdgesDlg;
  return Template(D::kTemplateId)
      .Child()
      .Row(Stretch())  // the presets bar's place
      .Row(Custom(D::kIntensity, kFancySliderClassName).Stretch())
      .Row(Label(resources::LoadString(kIdsEdgeColour)),
           Custom(D::kPicker, foundation::kColorPickerClassName), Stretch())
      .Row(Label(resources::LoadString(kIdsEdgeKernel)), DropList(D::kEdgeList).Stretch())
      .Row(Check(D::kUseBlur, resources::LoadString(kIdsUseBlur)))
      .Row(Label(resources::LoadString(kIdsBlurKernel)), DropList(D::kBlurList).Stretch())
      .Row(Stretch());
}

// blur and edge are list positions, not kernel ids, so blur 3 stands for kernel id 22. Blur comes
// before edge in the parameters, and both are plain ints, so the compiler won't notice a swap.
std::string ColouredDocument(int intensity, COLORREF colour, int useBlur, int blur, int edge) {
  return CListedPage::IntDocument(CColoredEdgesDlg::kCommand, {{"Intensity", intensity},
                                                               {"Color", int(colour)},
                                                               {"Use_Blur", useBlur},
                                                               {"Blur_Filters", blur},
                                                               {"Edge_Filters", edge}});
}

}  // namespace

CColoredEdgesDlg::CColoredEdgesDlg() : CBuiltPage({26748, 12906, {40, 72}}, ColouredTemplate()) {
  infoFlags = 7;
  infoOptions = 3;
  // The starting kernels are given by id and turned into positions: edge id 8 becomes position 5,
  // blur id 0 becomes position 0.
  edgePosition = PositionOf(EdgeKernelOrder(), 8);
  blurPosition = PositionOf(BlurKernelOrder(), 0);
}

const ui::MessageMap& CColoredEdgesDlg::BaseMap() {
  using D = CColoredEdgesDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Message(WM_FANCYSLIDER_CHANGED, &D::OnChanged)
                              .Message(foundation::WM_COLORPICKER_CHANGED, &D::OnChanged)
                              .Command(kUseBlur, &D::OnUseBlur)
                              .Notify(kEdgeList, ui::CBN_SELCHANGE, &D::OnLists)
                              .Notify(kBlurList, ui::CBN_SELCHANGE, &D::OnLists);
  return map;
}

bool CColoredEdgesDlg::OnInitDialog() {
  CListedPage::OnInitDialog();
  SetUpSlider(kIntensity, 26831, 1, 100, intensity);
  // Both lists are filled before Show, which selects by position and needs the entries to be
  // there.
  FillKernelList(GetDlgItem<ui::ComboBox>(kEdgeList), EdgeKernelOrder());
  FillKernelList(GetDlgItem<ui::ComboBox>(kBlurList), BlurKernelOrder());
  Show();
  SettingsChanged();
  return true;
}

// Puts the fields into the controls, and does nothing until the window exists, so ReadSettings can
// run earlier. The positions go straight to the lists, which FillKernelList filled in the same
// order.
void CColoredEdgesDlg::Show() {
  if (!IsCreated()) return;
  intensity = SetSliderValue(kIntensity, intensity);
  SendDlgItemMessage(kPicker, foundation::WM_COLORPICKER_SETCOLOR, 0, LPARAM(colour));
  CheckDlgButton(kUseBlur, useBlur);
  if (auto* list = GetDlgItem<ui::ComboBox>(kEdgeList)) list->SetCurSel(edgePosition);
  if (auto* list = GetDlgItem<ui::ComboBox>(kBlurList)) list->SetCurSel(blurPosition);
}

// Serves the slider and the colour picker alike, so it reads both again on either message.
void CColoredEdgesDlg::OnChanged(WPARAM, LPARAM) {
  intensity = GetIntensity();
  colour = COLORREF(SendDlgItemMessage(kPicker, foundation::WM_COLORPICKER_GETCOLOR)) & 0xFFFFFF;
  SettingsChanged();
}

void CColoredEdgesDlg::OnUseBlur() {
  useBlur = IsDlgButtonChecked(kUseBlur);
  SettingsChanged();
}

// Either list may have sent the notification, so both are read. A list with no selection reports
// -1, which is skipped so that the stored position stays valid.
void CColoredEdgesDlg::OnLists() {
  if (const auto* list = GetDlgItem<ui::ComboBox>(kEdgeList); list && list->GetCurSel() >= 0)
    edgePosition = list->GetCurSel();
  if (const auto* list = GetDlgItem<ui::ComboBox>(kBlurList); list && list->GetCurSel() >= 0)
    blurPosition = list->GetCurSel();
  SettingsChanged();
}

void CColoredEdgesDlg::Serialize(std::string* text) {
  if (text) *text = ColouredDocument(GetIntensity(), colour, useBlur, blurPosition, edgePosition);
}

// Stores settings straight into the fields, each one checked as it is read. A blob that can't be
// parsed returns 0 before a field is touched, and a missing setting leaves its field alone. An
// edge position of 99 becomes 18, the last in the list.
int CColoredEdgesDlg::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  if (!ParseSettings(blob, &document)) return 0;
  int value = 0;
  if (ReadIntSetting(document, "Intensity", &value)) intensity = std::clamp(value, 1, 100);
  if (ReadIntSetting(document, "Color", &value)) colour = COLORREF(value) & 0xFFFFFF;
  if (ReadIntSetting(document, "Use_Blur", &value)) useBlur = value ? 1 : 0;
  // List positions: held to the lists, so a stored position always names a kernel.
  if (ReadIntSetting(document, "Blur_Filters", &value))
    blurPosition = std::clamp(value, 0, int(BlurKernelOrder().size()) - 1);
  if (ReadIntSetting(document, "Edge_Filters", &value))
    edgePosition = std::clamp(value, 0, int(EdgeKernelOrder().size()) - 1);
  Show();
  SettingsChanged();
  return 1;
}

void CColoredEdgesDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  AddDefaultPreset(set, 26747, ColouredDocument(20, 0, 1, 0, 8));
}

// Turns the two stored positions into kernels and reads the slider before the run starts. The blur
// kernel is passed along even when blurring is off; useBlur tells the imaging routine which case
// applies. colour and useBlur are read from the page itself when the callback runs.
imaging::Dib* CColoredEdgesDlg::Render(const PageRender& run) {
  const imaging::ConvolutionPreset edge = KernelAt(EdgeKernelOrder(), edgePosition);
  const imaging::ConvolutionPreset blur = KernelAt(BlurKernelOrder(), blurPosition);
  const int strength = GetIntensity();
  return RunThroughColour(run.source, [&](const imaging::Dib* image) {
    return imaging::ColoredEdgesDib(image, strength, colour, edge, blur, useBlur, run.progress,
                                    run.context);
  });
}

}  // namespace editor
