/*
 * Runs a family of filter pages with one page class, configured by data instead of a subclass per
 * effect. MakeSliderPage finds an effect's row in kSliderPages and replays it through the set-up
 * calls, and OnInitDialog then reveals and fills the controls that were switched on. Each setting
 * lives both in a member and in its control: the getters read the control once it exists and the
 * member before that. Control messages, stored settings and clicks in the image all update this
 * state and end in SettingsChanged. Render copies the current values into GalleryControls and runs
 * the gallery effect for the page's code.
 */
#include "editor/filters/pages/slider_pages.h"

#include <QBoxLayout>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "editor/controls/fancy_slider.h"
#include "editor/document/command_document.h"
#include "editor/document/settings_blob.h"
#include "editor/filters/pages/noise_pages.h"
#include "editor/manager/filter_cb.h"
#include "editor/tools/edit_view_tool.h"
#include "foundation/controls/angle_control.h"
#include "foundation/controls/color_picker.h"
#include "imaging/effects/gallery.h"
#include "platform/datetime.h"
#include "resources/strings.h"
#include "ui/controls/edit.h"

namespace editor {

namespace {

constexpr UINT kIdsSeedButton = 28116;
constexpr UINT kIdsCentreHint = 28170;

// Builds one layout for all slider pages. Apart from the stretches, the rows start hidden, and
// OnInitDialog shows or replaces the ones a page has switched on, so a control that was not
// configured takes no part in the dialog.
ui::DialogTemplate SliderTemplate() {
  // The template refers to its custom controls by class name, so the classes are registered before
  // it is built.
  CFancySlider::RegisterClass();
  foundation::RegisterColorPickerClasses();
  using namespace ui::tpl;
  using P = CSliderTabFilterPage;
  ui::DialogTemplate t = Template(P::kTemplateId).Child();
  t.Row(Stretch());  // the presets bar's place
  for (UINT id : P::kSliderIds) t.Row(Custom(id, kFancySliderClassName).Stretch().Hidden());
  t.Row(Custom(P::kSpareSlider, kFancySliderClassName).Hidden());
  // These three labels are placeholders: OnInitDialog hands them to the angle, colour and button
  // wrappers, which put their own controls in their place.
  t.Row(Label("", P::kAnglePlace).Hidden());
  t.Row(Label("", P::kColourPlace).Hidden());
  t.Row(Label("", P::kButtonPlace).Hidden());
  t.Row(Push(P::kSeedButton, resources::LoadString(kIdsSeedButton)).Hidden(),
        Edit(P::kSeedEdit, ui::ES_NUMBER).Chars(4).Hidden(), Stretch());
  t.Row(Label(resources::LoadString(kIdsCentreHint), P::kCentreHint).Hidden());
  t.Row(Stretch());
  return t;
}

// Removes spaces only; tabs and other characters stay. "Level Count", for example, becomes
// "LevelCount".
std::string WithoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

// Reads a leading integer and ignores what follows it, so "12abc" gives 12. Empty text, text that
// starts with a non-digit other than a minus sign, and a number too large for int all give 0,
// because from_chars then leaves value untouched. Only the first 16 characters are looked at.
int NumberOf(const std::string& text) {
  int value = 0;
  const std::string kept = text.substr(0, 16);
  std::from_chars(kept.data(), kept.data() + kept.size(), value);
  return value;
}

}  // namespace

// The template is the same for every page; the set-up calls make the difference. They have to come
// before OnInitDialog, which reads the configuration once to build the controls.
CSliderTabFilterPage::CSliderTabFilterPage() : CTabFilterPage(SliderTemplate()) {}

const ui::MessageMap& CSliderTabFilterPage::BaseMap() {
  using P = CSliderTabFilterPage;
  // Built on the first call and shared by all pages of this class, with ui::Dialog's map as its
  // base. The image check is registered as a range of one id so that it can share OnButton, which
  // tells its senders apart by id.
  static const auto map =
      ui::MessageMap::For<P>(ui::Dialog::BaseMap())
          .Message(WM_FANCYSLIDER_CHANGED, &P::OnSliderChanged)
          .Message(foundation::WM_ANGLE_CHANGED, &P::OnAngleChanged)
          .Message(foundation::WM_COLORPICKER_CHANGED, &P::OnColourChanged)
          .Notify(CAngleCtrlWrapper::kAngleEdit, ui::EN_CHANGE, &P::OnAngleEdit)
          .CommandRange(CButtonGroupWrapper::kButton1, CButtonGroupWrapper::kButton2, &P::OnButton)
          .CommandRange(CColorPickerWrapper::kImageCheck, CColorPickerWrapper::kImageCheck,
                        &P::OnButton)
          .Command(kSeedButton, &P::OnSeedButton)
          .Notify(kSeedEdit, ui::EN_CHANGE, &P::OnSeedEdit);
  return map;
}

const ui::MessageMap& CSliderTabFilterPage::GetMessageMap() const {
  return BaseMap();
}

// ---- configuration ------------------------------------------------------------------------------

void CSliderTabFilterPage::AddSlider(UINT captionId, int minimum, int maximum, int initial) {
  // Calls beyond kMaxSliders are dropped silently. The order of the calls fixes each slider's
  // index, which Render, the centre point and the presets rely on. The minimum must not exceed the
  // maximum, as std::clamp requires.
  if (sliderCount >= kMaxSliders) return;
  sliders[sliderCount++] = {captionId, minimum, maximum, std::clamp(initial, minimum, maximum)};
}

void CSliderTabFilterPage::SetAngleControl(UINT captionId, double initial) {
  angleOn = true;
  angleCaption = captionId;
  initialAngle = initial;
  angle = int(std::lround(initial));
}

void CSliderTabFilterPage::SetColorControl(UINT captionId, UINT checkTextId, bool checkShown,
                                           bool checked) {
  colourOn = true;
  colourCaption = captionId;
  colourCheckText = checkTextId;
  colourCheckShown = checkShown;
  // A check box that is not shown can't start out checked.
  colourChecked = checkShown && checked;
}

void CSliderTabFilterPage::SetButtons(UINT captionId, UINT buttonOneId, UINT buttonTwoId, int radio,
                                      int state1, int state2) {
  buttonsOn = true;
  buttonCaption = captionId;
  buttonOne = buttonOneId;
  buttonTwo = buttonTwoId;
  buttonKind = radio ? CButtonGroupWrapper::kRadioButtons : CButtonGroupWrapper::kCheckBoxes;
  buttonState1 = state1 ? 1 : 0;
  // Without a second button its state is held at 0, whatever the caller passes.
  buttonState2 = buttonTwoId && state2 ? 1 : 0;
}

// Takes slider indexes, not control ids. An index of -1 means that the axis has no slider, as on
// the mirror page, which passes 0 and -1.
void CSliderTabFilterPage::EnableCentrePoint(int xSlider, int ySlider) {
  centreOn = true;
  centreX = xSlider;
  centreY = ySlider;
}

// The title id serves as the page's description and also names the command in Serialize and
// GetDefaultPresets. The effect code selects what Render runs and how OnNotify reads a click. Call
// this before Initialize, which passes the flags, options and title on to FillInfo.
void CSliderTabFilterPage::SetPageFacts(UINT titleStringId, int code, int help, std::uint32_t flags,
                                        std::uint32_t options) {
  titleId = titleStringId;
  effectCode = code;
  helpId = help;
  infoFlags = flags;
  infoOptions = options;
}

// ---- page operations ---------------------------------------------------------------------------

int CSliderTabFilterPage::Initialize(FilterInfo* info, IFilterCB* newHost) {
  CTabFilterPage::Initialize(info, newHost);
  FillInfo(info, infoFlags, infoOptions, titleId);
  return 1;
}

std::string CSliderTabFilterPage::GetDescription(int /*forHistory*/) {
  return resources::LoadString(titleId);
}

int CSliderTabFilterPage::SupportsFormat(int format) {
  return std::find(formats.begin(), formats.end(), format) != formats.end() ? 1 : 0;
}

// Fills the controls from the members, not from the initial configuration, so settings read before
// the dialog existed show up here.
bool CSliderTabFilterPage::OnInitDialog() {
  CTabFilterPage::OnInitDialog();
  // Compact pages, those with five sliders plus colour and buttons, use a spacing of 3 instead of
  // 7 to fit their rows.
  if (auto* rows = qobject_cast<QBoxLayout*>(layout())) rows->setSpacing(compact ? 3 : 7);
  for (int i = 0; i < sliderCount; ++i) {
    auto* slider = GetDlgItem<CFancySlider>(kSliderIds[i]);
    if (!slider) continue;
    const SliderConfig& s = sliders[i];
    slider->SetRange(s.captionId ? resources::LoadString(s.captionId) : std::string(),
                     float(s.minimum), float(s.maximum), float(s.value), 0);
    slider->CreateControls();
    slider->setMinimumSize(slider->sizeHint());
    slider->show();
  }
  if (angleOn) {
    angleWrapper.Init(resources::LoadString(angleCaption), nullptr, CAngleCtrlWrapper::kHorizontal);
    angleWrapper.SetInitialAngle(angle);
    angleWrapper.ReplaceControl(GetDlgItem(kAnglePlace));
  }
  if (colourOn) {
    colourWrapper.Init(colourCheckShown, resources::LoadString(colourCaption),
                       colourCheckText ? resources::LoadString(colourCheckText) : std::string(),
                       nullptr, colourChecked ? 1 : 0);
    // The colour is set only after the picker has taken the placeholder's place.
    if (colourWrapper.ReplaceControl(GetDlgItem(kColourPlace))) colourWrapper.SetColor(colour);
  }
  if (buttonsOn) {
    buttonWrapper.Init(buttonCaption != 0, true, buttonTwo != 0,
                       buttonCaption ? resources::LoadString(buttonCaption) : std::string(),
                       resources::LoadString(buttonOne),
                       buttonTwo ? resources::LoadString(buttonTwo) : std::string(), buttonKind);
    // Uses the stored states, which ReadSettings may have changed since SetButtons.
    buttonWrapper.SetInitialStates(buttonState1, buttonState2);
    buttonWrapper.ReplaceControl(GetDlgItem(kButtonPlace));
  }
  if (seedOn) {
    if (auto* edit = GetDlgItem<ui::Edit>(kSeedEdit)) edit->LimitText(3);
    ShowDlgItem(kSeedButton, true);
    ShowDlgItem(kSeedEdit, true);
    ShowSeed();
  }
  if (centreOn) ShowDlgItem(kCentreHint, true);
  // Comes last, once all the controls are in place, because the getters now read from them.
  SettingsChanged();
  return true;
}

// ---- values -------------------------------------------------------------------------------------

int CSliderTabFilterPage::GetSliderValue(int index) const {
  if (index < 0 || index >= sliderCount) return 0;
  const SliderConfig& s = sliders[index];
  int value = s.value;
  if (const auto* slider = GetDlgItem<CFancySlider>(kSliderIds[index]); slider && IsCreated())
    value = slider->GetValue();
  return std::clamp(value, s.minimum, s.maximum);
}

// Stores the clamped value first and then moves the control if there is one, so the call works
// before and after creation. On a 1 to 1000 slider, 0 becomes 1.
void CSliderTabFilterPage::SetSliderValue(int index, int value) {
  if (index < 0 || index >= sliderCount) return;
  SliderConfig& s = sliders[index];
  s.value = std::clamp(value, s.minimum, s.maximum);
  if (auto* slider = GetDlgItem<CFancySlider>(kSliderIds[index]); slider && IsCreated())
    slider->SetValue(s.value);
}

// Derives the settings key from the caption's text. Serialize, ReadSettings and GetDefaultPresets
// all have to use this method: a key that differs is not found on reading, and the slider then
// keeps its value. A slider without a caption gets an empty key.
std::string CSliderTabFilterPage::SliderParameter(int index) const {
  if (index < 0 || index >= sliderCount || !sliders[index].captionId) return {};
  return WithoutBlanks(resources::LoadString(sliders[index].captionId));
}

int CSliderTabFilterPage::GetAngle() const {
  if (!angleOn) return 0;
  const int a = angleWrapper.GetDial() ? angleWrapper.GetAngle(0) : angle;
  // Brings any whole angle into 0 to 359. The added 360 is needed because % keeps the sign in C++:
  // -90 gives -90, then 270, and 725 gives 5, then 365, then 5.
  return ((a % 360) + 360) % 360;
}

// Button 1 is asked for with 1; any other number means button 2. The wrapper's live state wins
// once its first button exists.
int CSliderTabFilterPage::GetButton(int which) const {
  if (!buttonsOn) return 0;
  if (buttonWrapper.GetButton(1))
    return which == 1 ? buttonWrapper.GetButton1() : buttonWrapper.GetButton2();
  return which == 1 ? buttonState1 : buttonState2;
}

COLORREF CSliderTabFilterPage::GetColour() const {
  if (!colourOn) return 0;
  // The mask keeps the 24 colour bits, so 0xFF123456 gives 0x123456.
  return (colourWrapper.GetPicker() ? colourWrapper.GetColor() : colour) & 0xFFFFFF;
}

int CSliderTabFilterPage::GetImageChecked() const {
  if (!colourOn || !colourCheckShown) return 0;
  return colourWrapper.GetCheckBox() ? colourWrapper.IsImageChecked() : (colourChecked ? 1 : 0);
}

// ---- pixels -------------------------------------------------------------------------------------

imaging::Dib* CSliderTabFilterPage::Render(const PageRender& run) {
  // A code outside this range returns null before any control is read.
  if (effectCode < kEffectMirror || effectCode > kEffectTopographicMap) return nullptr;
  imaging::GalleryControls controls;
  // The slider index is also the index in the effect's parameter array, so reordering a page's
  // sliders changes what the effect receives.
  for (int i = 0; i < sliderCount; ++i) controls.s[i] = GetSliderValue(i);
  // The getters give 0 for controls the page doesn't have, so these fields can be filled without
  // asking which ones are on.
  controls.button1 = GetButton(1);
  controls.button2 = GetButton(2);
  controls.color = GetColour();
  controls.colorButton = GetImageChecked();
  controls.angle = GetAngle();
  controls.randomSeed = GetSeed();
  return imaging::RunGalleryEffect(effectCode, run.source, controls, run.progress, run.context);
}

// ---- settings -----------------------------------------------------------------------------------

void CSliderTabFilterPage::Serialize(std::string* text) {
  if (!text) return;
  CommandDocument document;
  document.Create(resources::LoadString(titleId).c_str());
  for (int i = 0; i < sliderCount; ++i)
    document.SetIntParameter(SliderParameter(i).c_str(), GetSliderValue(i));
  if (angleOn) document.SetIntParameter("Angle", GetAngle());
  if (buttonsOn) {
    document.SetIntParameter("Button1", GetButton(1));
    if (buttonTwo) document.SetIntParameter("Button2", GetButton(2));
  }
  if (colourOn) {
    document.SetIntParameter("Color", int(GetColour()));
    if (colourCheckShown) document.SetIntParameter("ColorButton", GetImageChecked());
  }
  if (seedOn) document.SetIntParameter("RandomSeed", GetSeed());
  document.Write(text);
}

// Returns 0 and changes nothing if the blob can't be parsed. A parameter that is missing leaves
// its setting as it was, so a partial document changes only what it names. Members are updated
// along with the controls, which lets this run before the dialog is created.
int CSliderTabFilterPage::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  if (!ParseSettings(blob, &document)) return 0;
  int value = 0;
  for (int i = 0; i < sliderCount; ++i)
    if (ReadIntSetting(document, SliderParameter(i), &value)) SetSliderValue(i, value);
  if (angleOn && ReadIntSetting(document, "Angle", &value)) {
    angle = ((value % 360) + 360) % 360;
    angleWrapper.SetAngle(angle, 1, 1);
  }
  if (buttonsOn) {
    // In a radio pair setting one button sets the other to the opposite state.
    if (ReadIntSetting(document, "Button1", &value)) {
      buttonState1 = value ? 1 : 0;
      if (buttonKind == CButtonGroupWrapper::kRadioButtons && buttonTwo)
        buttonState2 = 1 - buttonState1;
      buttonWrapper.SetButton1(buttonState1);
    }
    // Read after Button1, so in a radio pair Button2 decides when the two disagree: with both
    // stored as 1, the members end up as 0 and 1.
    if (buttonTwo && ReadIntSetting(document, "Button2", &value)) {
      buttonState2 = value ? 1 : 0;
      if (buttonKind == CButtonGroupWrapper::kRadioButtons) buttonState1 = 1 - buttonState2;
      buttonWrapper.SetButton2(buttonState2);
    }
  }
  if (colourOn) {
    if (ReadIntSetting(document, "Color", &value)) {
      colour = COLORREF(value) & 0xFFFFFF;
      colourWrapper.SetColor(colour);
    }
    if (colourCheckShown && ReadIntSetting(document, "ColorButton", &value)) {
      colourChecked = value != 0;
      colourWrapper.SetImageChecked(colourChecked ? 1 : 0);
    }
  }
  if (seedOn && ReadIntSetting(document, "RandomSeed", &value)) {
    // Stored seeds are clamped to the same limit as typed ones.
    seed = std::clamp(value, 0, CNoiseAddDlg::kMaxSeed);
    ShowSeed();
  }
  SettingsChanged();
  return 1;
}

// Turns each preset's flat list of numbers into the same kind of document that Serialize writes,
// so a chosen preset can be read back by ReadSettings.
void CSliderTabFilterPage::GetDefaultPresets(IDefaultConfigListSet* set) {
  if (!set) return;
  for (const CSliderDialogDefaultPreset& preset : defaults) {
    CommandDocument document;
    document.Create(resources::LoadString(titleId).c_str());
    std::size_t k = 0;
    // A list that is too short is filled up with zeros.
    auto next = [&]() { return k < preset.values.size() ? preset.values[k++] : 0; };
    for (int i = 0; i < sliderCount; ++i)
      document.SetIntParameter(SliderParameter(i).c_str(), next());
    // The six values after the sliders are taken in a fixed order, even for controls the page
    // lacks, so their places depend only on the slider count. With two sliders, the angle is value
    // 2, the buttons 3 and 4, the colour 5, its check 6 and the seed 7, counting from 0.
    const int a = next(), b1 = next(), b2 = next(), c = next(), cb = next(), s = next();
    if (angleOn) document.SetIntParameter("Angle", a);
    if (buttonsOn) document.SetIntParameter("Button1", b1);
    if (buttonsOn && buttonTwo) document.SetIntParameter("Button2", b2);
    if (colourOn) document.SetIntParameter("Color", c);
    if (colourOn && colourCheckShown) document.SetIntParameter("ColorButton", cb);
    if (seedOn) document.SetIntParameter("RandomSeed", s);
    std::string text;
    document.Write(&text);
    // The length passed includes the terminating null.
    set->AddPreset(preset.name.c_str(), int(text.size()) + 1, text.c_str());
  }
}

// ---- controls -----------------------------------------------------------------------------------

void CSliderTabFilterPage::Activate() {
  // Only a page with a centre point, and with a host, switches to the point-select tool. Attaching
  // the page as an observer is what brings the picked points to OnNotify.
  if (!centreOn || !host) return;
  host->SelectTool(kPointSelectToolGuid);
  if (CEditViewTool* tool = host->GetTool()) {
    tool->Attach(static_cast<IObserver*>(this));
    tool->SetPickActive(1);
  }
}

void CSliderTabFilterPage::OnNotify(int code, void* data) {
  if (code != 0 || !data || !centreOn) return;
  const double* point = static_cast<const double*>(data);
  // NaN would pass through std::clamp unchanged, and converting it to int is undefined, so such
  // points are dropped first.
  if (!std::isfinite(point[0]) || !std::isfinite(point[1])) return;
  // Points outside the image are pulled to its edge. The fractions are then scaled to the sliders'
  // 0 to 1000: a click at 0.25, 0.75 gives 250 and 750. On the mirror page with button 1 off, the
  // single slider takes 750 instead of 250.
  const double x = std::clamp(point[0], 0.0, 1.0), y = std::clamp(point[1], 0.0, 1.0);
  if (effectCode == kEffectMirror && GetButton(1) == 0) {
    // A vertical mirror's axis is a row: the click's height places it.
    SetSliderValue(centreX, int(y * 1000));
  } else {
    if (centreX != -1) SetSliderValue(centreX, int(x * 1000));
    if (centreY != -1) SetSliderValue(centreY, int(y * 1000));
  }
  SettingsChanged();
}

void CSliderTabFilterPage::OnSliderChanged(WPARAM, LPARAM) {
  // The message's parameters are not used; all sliders are read again and stored.
  for (int i = 0; i < sliderCount; ++i) sliders[i].value = GetSliderValue(i);
  SettingsChanged();
}

LRESULT CSliderTabFilterPage::OnAngleChanged(WPARAM, LPARAM lParam) {
  // The wrapper's dial reports whole degrees: it switched its own double reports off.
  angle = ((int(lParam) % 360) + 360) % 360;
  angleWrapper.SetAngle(angle, 1, 0);
  SettingsChanged();
  return 0;
}

void CSliderTabFilterPage::OnAngleEdit() {
  // The wrapper reports busy while it is working on its controls, and edit changes that arrive
  // then are not treated as typing.
  if (!angleOn || angleWrapper.IsBusy()) return;
  const std::string text = GetDlgItemText(CAngleCtrlWrapper::kAngleEdit);
  const int typed = ((NumberOf(text) % 360) + 360) % 360;
  // Compared after wrapping, so typing 405 with the dial at 45 triggers no new change.
  if (typed == GetAngle()) return;
  angle = typed;
  angleWrapper.SetAngle(typed, 0, 1);
  SettingsChanged();
}

void CSliderTabFilterPage::OnColourChanged(WPARAM, LPARAM) {
  colour = GetColour();
  SettingsChanged();
}

void CSliderTabFilterPage::OnButton(UINT id) {
  // The image check shares this handler with the two buttons. While it is on, the colour is
  // disabled; when it is off, the colour can be chosen again.
  if (id == CColorPickerWrapper::kImageCheck) {
    colourChecked = colourWrapper.IsImageChecked() != 0;
    colourWrapper.EnableColor(colourChecked ? 0 : 1);
  } else {
    // Both states are read again whichever button was pressed, since in a radio pair one click
    // changes two of them.
    buttonState1 = buttonWrapper.GetButton1();
    buttonState2 = buttonWrapper.GetButton2();
  }
  SettingsChanged();
}

void CSliderTabFilterPage::ShowSeed() {
  if (!IsCreated()) return;
  // Setting the text can raise the edit's change notice. The flag makes OnSeedEdit ignore it;
  // otherwise showing a seed would count as typing and report another settings change.
  showingSeed = true;
  SetDlgItemText(kSeedEdit, std::to_string(seed));
  showingSeed = false;
}

void CSliderTabFilterPage::OnSeedButton() {
  seed = CNoiseAddDlg::DrawSeed(platform::GetTickCount());
  ShowSeed();
  SettingsChanged();
}

void CSliderTabFilterPage::OnSeedEdit() {
  if (showingSeed) return;
  // An empty box counts as seed 0.
  seed = std::clamp(NumberOf(GetDlgItemText(kSeedEdit)), 0, CNoiseAddDlg::kMaxSeed);
  SettingsChanged();
}

// ---- the pages of the groups
// ---------------------------------------------------------------------

namespace {

// One slider page: its facts and the controls it shows, as the page's set-up calls take them.
struct SliderPageRow {
  // The key MakeSliderPage searches by; if two rows had the same code, the first would be used.
  int code;
  struct {
    UINT title;
    int help;
    std::uint32_t flags, options;
  } facts;
  // Entries a row leaves out keep caption 0 and are skipped when the page is built.
  struct {
    UINT caption = 0;  // 0: no more sliders
    int minimum = 0, maximum = 0, initial = 0;
  } sliders[CSliderTabFilterPage::kMaxSliders];
  struct {
    bool on = false;
    UINT caption = 0;
    double initial = 0;
  } angle = {};
  struct {
    bool on = false;
    UINT caption = 0, checkText = 0;
    bool checkShown = false, checked = false;
  } colour = {};
  // A non-zero radio makes the two buttons exclusive; 0 makes them independent check boxes. An id
  // of 0 for the second leaves a single button, as in the pixelate row.
  struct {
    bool on = false;
    UINT caption = 0, one = 0, two = 0;
    int radio = 0, state1 = 0, state2 = 0;
  } buttons = {};
  // Indexes into this row's own sliders, with -1 for an axis that has none.
  struct {
    bool on = false;
    int xSlider = 0, ySlider = 0;
  } centre = {};
  bool randomSeed = false;
  bool compactLayout = false;
};

// Controls a row doesn't mention stay off through the defaults above. The order of a row's sliders
// matters in three places: Render passes them on by index, the centre refers to them by index, and
// preset values follow the same order. In the mirror row, {true, 0, -1} means that a click moves
// slider 0 only.
constexpr SliderPageRow kSliderPages[] = {
    {.code = kEffectLightSpot,
     .facts = {26734, 12919, 7, 5},
     .sliders = {{26735, 0, 1000, 200}, {26736, 0, 1000, 800}, {26737, 1, 100, 45}},
     .centre = {true, 0, 1}},
    {.code = kEffectPosterize, .facts = {26728, 12913, 7, 7}, .sliders = {{26727, 2, 150, 7}}},
    {.code = kEffectSolarize,
     .facts = {26862, 12918, 7, 7},
     .sliders = {{26725, 0, 255, 200}},
     .buttons = {true, 26818, 26862, 26817, 1, 1, 0}},
    {.code = kEffectMirror,
     .facts = {26726, 12910, 7, 5},
     .sliders = {{26789, 1, 1000, 500}},
     .buttons = {true, 26835, 26784, 26785, 1, 1, 0},
     .centre = {true, 0, -1}},
    {.code = kEffectBulge,
     .facts = {26744, 12905, 7, 5},
     .sliders = {{26735, 0, 1000, 500},
                 {26736, 0, 1000, 500},
                 {26724, 1, 1000, 200},
                 {26746, -1000, 1000, 30}},
     .colour = {true, 26833, 26834, true, false},
     .buttons = {true, 26820, 26784, 26785, 0, 1, 1},
     .centre = {true, 0, 1}},
    {.code = kEffectBathroomWindow,
     .facts = {26775, 12903, 7, 5},
     .sliders = {{26774, 1, 20, 9}},
     .buttons = {true, 26783, 26785, 26784, 1, 1, 0}},
    {.code = kEffectPixelate,
     .facts = {26840, 12912, 7, 5},
     .sliders = {{26841, 1, 100, 10}, {26842, 1, 100, 10}},
     .buttons = {true, 0, 26656, 0, 0, 1, 0}},
    {.code = kEffectRipple,
     .facts = {26852, 12914, 7, 5},
     .sliders = {{26735, 0, 1000, 500},
                 {26736, 0, 1000, 500},
                 {26849, 1, 100, 8},
                 {26850, 1, 100, 20},
                 {26851, 1, 100, 30}},
     .colour = {true, 26833, 26834, true, true},
     .buttons = {true, 26853, 26854, 26855, 0, 1, 1},
     .centre = {true, 0, 1},
     .compactLayout = true},
    {.code = kEffectTransform,
     .facts = {26861, 12917, 7, 5},
     .sliders = {{26746, 1, 1000, 50}, {26841, 1, 1000, 10}},
     .angle = {true, 26782, 45},
     .colour = {true, 26833, 26834, true, false}},
    {.code = kEffectSwirl,
     .facts = {26821, 12920, 7, 5},
     .sliders = {{26735, 0, 1000, 500},
                 {26736, 0, 1000, 500},
                 {26724, 1, 1000, 600},
                 {26746, -200, 200, 100},
                 {26822, 1, 100, 6}},
     .colour = {true, 26833, 26834, true, true},
     .buttons = {true, 26823, 26824, 26825, 0, 1, 1},
     .centre = {true, 0, 1},
     .compactLayout = true},
    {.code = kEffectBlinds,
     .facts = {26781, 12904, 7, 5},
     .sliders = {{26779, 1, 1000, 30}, {26780, 1, 99, 68}},
     .angle = {true, 26782, 0},
     .colour = {true, 26786, 0, false, false}},
    {.code = kEffectContours,
     .facts = {26788, 12907, 7, 3},
     .sliders = {{26863, 1, 30, 10}, {26828, 2, 30, 8}, {26829, 0, 100, 45}},
     .colour = {true, 26787, 0, false, false}},
    {.code = kEffectSmudge,
     .facts = {26830, 12908, 7, 7},
     .sliders = {{26831, 1, 1000, 500}, {26832, 1, 1000, 200}},
     .colour = {true, 26833, 26834, true, true},
     .randomSeed = true},
    {.code = kEffectEmboss,
     .facts = {26738, 12925, 7, 7},
     .sliders = {{26740, 0, 90, 15}, {26742, 1, 15, 15}},
     .angle = {true, 26739, 0}},
    {.code = kEffectOilPaint,
     .facts = {26836, 12924, 7, 3},
     .sliders = {{26837, 0, 25, 2}, {26838, 0, 255, 20}, {26839, 0, 10, 2}}},
    {.code = kEffectPixelExplosion,
     .facts = {26845, 12911, 7, 5},
     .sliders = {{26843, 0, 1000, 500}, {26844, 0, 1000, 500}, {26831, 1, 100, 45}},
     .buttons = {true, 26846, 26847, 26848, 0, 1, 1},
     .centre = {true, 0, 1},
     .randomSeed = true},
    {.code = kEffectDiffuseTiles,
     .facts = {26730, 12915, 7, 5},
     .sliders = {{26755, 1, 1000, 600}, {26733, 1, 1000, 80}},
     .colour = {true, 26833, 0, false, false},
     .randomSeed = true},
    {.code = kEffectSheetMetal,
     .facts = {26856, 12916, 7, 5},
     .sliders = {{26863, 0, 30, 4}, {26819, 2, 30, 5}},
     .angle = {true, 26782, 45},
     .colour = {true, 26857, 0, false, false},
     .buttons = {true, 26858, 26859, 26860, 1, 0, 1}},
    {.code = kEffectTopographicMap,
     .facts = {26826, 12921, 7, 3},
     .sliders = {{26863, 1, 30, 5}, {26827, 2, 30, 7}}},
};

}  // namespace

// Returns null for a code without a row. Otherwise the page comes back configured but not yet
// initialized, and the caller owns it.
std::unique_ptr<CSliderTabFilterPage> MakeSliderPage(int code) {
  const auto row = std::find_if(std::begin(kSliderPages), std::end(kSliderPages),
                                [code](const SliderPageRow& r) { return r.code == code; });
  if (row == std::end(kSliderPages)) return nullptr;
  auto page = std::make_unique<CSliderTabFilterPage>();
  CSliderTabFilterPage& p = *page;
  p.AddSupportedFormat(40);
  p.SetPageFacts(row->facts.title, code, row->facts.help, row->facts.flags, row->facts.options);
  for (const auto& slider : row->sliders)
    if (slider.caption != 0)
      p.AddSlider(slider.caption, slider.minimum, slider.maximum, slider.initial);
  if (row->angle.on) p.SetAngleControl(row->angle.caption, row->angle.initial);
  const auto& colour = row->colour;
  if (colour.on)
    p.SetColorControl(colour.caption, colour.checkText, colour.checkShown, colour.checked);
  const auto& buttons = row->buttons;
  if (buttons.on)
    p.SetButtons(buttons.caption, buttons.one, buttons.two, buttons.radio, buttons.state1,
                 buttons.state2);
  if (row->centre.on) p.EnableCentrePoint(row->centre.xSlider, row->centre.ySlider);
  if (row->randomSeed) p.EnableRandomSeed();
  if (row->compactLayout) p.SetCompactLayout(true);
  return page;
}

namespace {

// Keeps the order of the codes, so the lists below set the order of their pages. Each code they
// pass has a row in kSliderPages; one without a row would put a null entry in the list.
SliderPageList PagesOf(std::initializer_list<int> codes) {
  SliderPageList pages;
  for (int code : codes) pages.push_back(MakeSliderPage(code));
  return pages;
}

}  // namespace

SliderPageList MakeLightPages() {
  return PagesOf({kEffectLightSpot});
}

SliderPageList MakeEffectsColorPages() {
  return PagesOf({kEffectPosterize, kEffectSolarize});
}

SliderPageList MakeDistortPages() {
  return PagesOf({kEffectMirror, kEffectBulge, kEffectBathroomWindow, kEffectPixelate,
                  kEffectRipple, kEffectTransform, kEffectSwirl});
}

}  // namespace editor
