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

ui::DialogTemplate SliderTemplate() {
  CFancySlider::RegisterClass();
  foundation::RegisterColorPickerClasses();
  using namespace ui::tpl;
  using P = CSliderTabFilterPage;
  ui::DialogTemplate t = Template(P::kTemplateId).Child();
  t.Row(Stretch());  // the presets bar's place
  for (UINT id : P::kSliderIds) t.Row(Custom(id, kFancySliderClassName).Stretch().Hidden());
  t.Row(Custom(P::kSpareSlider, kFancySliderClassName).Hidden());
  t.Row(Label("", P::kAnglePlace).Hidden());
  t.Row(Label("", P::kColourPlace).Hidden());
  t.Row(Label("", P::kButtonPlace).Hidden());
  t.Row(Push(P::kSeedButton, resources::LoadString(kIdsSeedButton)).Hidden(),
        Edit(P::kSeedEdit, ui::ES_NUMBER).Chars(4).Hidden(), Stretch());
  t.Row(Label(resources::LoadString(kIdsCentreHint), P::kCentreHint).Hidden());
  t.Row(Stretch());
  return t;
}

std::string WithoutBlanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

int NumberOf(const std::string& text) {
  int value = 0;
  const std::string kept = text.substr(0, 16);
  std::from_chars(kept.data(), kept.data() + kept.size(), value);
  return value;
}

}  // namespace

CSliderTabFilterPage::CSliderTabFilterPage() : CTabFilterPage(SliderTemplate()) {}

const ui::MessageMap& CSliderTabFilterPage::BaseMap() {
  using P = CSliderTabFilterPage;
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
  buttonState2 = buttonTwoId && state2 ? 1 : 0;
}

void CSliderTabFilterPage::EnableCentrePoint(int xSlider, int ySlider) {
  centreOn = true;
  centreX = xSlider;
  centreY = ySlider;
}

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

bool CSliderTabFilterPage::OnInitDialog() {
  CTabFilterPage::OnInitDialog();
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
    if (colourWrapper.ReplaceControl(GetDlgItem(kColourPlace))) colourWrapper.SetColor(colour);
  }
  if (buttonsOn) {
    buttonWrapper.Init(buttonCaption != 0, true, buttonTwo != 0,
                       buttonCaption ? resources::LoadString(buttonCaption) : std::string(),
                       resources::LoadString(buttonOne),
                       buttonTwo ? resources::LoadString(buttonTwo) : std::string(), buttonKind);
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

void CSliderTabFilterPage::SetSliderValue(int index, int value) {
  if (index < 0 || index >= sliderCount) return;
  SliderConfig& s = sliders[index];
  s.value = std::clamp(value, s.minimum, s.maximum);
  if (auto* slider = GetDlgItem<CFancySlider>(kSliderIds[index]); slider && IsCreated())
    slider->SetValue(s.value);
}

std::string CSliderTabFilterPage::SliderParameter(int index) const {
  if (index < 0 || index >= sliderCount || !sliders[index].captionId) return {};
  return WithoutBlanks(resources::LoadString(sliders[index].captionId));
}

int CSliderTabFilterPage::GetAngle() const {
  if (!angleOn) return 0;
  const int a = angleWrapper.GetDial() ? angleWrapper.GetAngle(0) : angle;
  return ((a % 360) + 360) % 360;
}

int CSliderTabFilterPage::GetButton(int which) const {
  if (!buttonsOn) return 0;
  if (buttonWrapper.GetButton(1))
    return which == 1 ? buttonWrapper.GetButton1() : buttonWrapper.GetButton2();
  return which == 1 ? buttonState1 : buttonState2;
}

COLORREF CSliderTabFilterPage::GetColour() const {
  if (!colourOn) return 0;
  return (colourWrapper.GetPicker() ? colourWrapper.GetColor() : colour) & 0xFFFFFF;
}

int CSliderTabFilterPage::GetImageChecked() const {
  if (!colourOn || !colourCheckShown) return 0;
  return colourWrapper.GetCheckBox() ? colourWrapper.IsImageChecked() : (colourChecked ? 1 : 0);
}

// ---- pixels -------------------------------------------------------------------------------------

int CSliderTabFilterPage::Process(const imaging::Dib* source, imaging::Dib** result,
                                  const RECT* /*area*/, int /*scaleNum*/, int /*scaleDen*/,
                                  imaging::DibProgressProc progress,
                                  imaging::DibProgressContext context, int* /*previewFlag*/) {
  if (!source || !result || effectCode < kEffectMirror || effectCode > kEffectTopographicMap)
    return 0;
  imaging::GalleryControls controls;
  for (int i = 0; i < sliderCount; ++i) controls.s[i] = GetSliderValue(i);
  controls.button1 = GetButton(1);
  controls.button2 = GetButton(2);
  controls.color = GetColour();
  controls.colorButton = GetImageChecked();
  controls.angle = GetAngle();
  controls.randomSeed = GetSeed();
  *result = imaging::RunGalleryEffect(effectCode, source, controls, progress, context);
  return *result ? 1 : 0;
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
    seed = std::clamp(value, 0, CNoiseAddDlg::kMaxSeed);
    ShowSeed();
  }
  SettingsChanged();
  return 1;
}

void CSliderTabFilterPage::GetDefaultPresets(IDefaultConfigListSet* set) {
  if (!set) return;
  for (const CSliderDialogDefaultPreset& preset : defaults) {
    CommandDocument document;
    document.Create(resources::LoadString(titleId).c_str());
    std::size_t k = 0;
    auto next = [&]() { return k < preset.values.size() ? preset.values[k++] : 0; };
    for (int i = 0; i < sliderCount; ++i)
      document.SetIntParameter(SliderParameter(i).c_str(), next());
    const int a = next(), b1 = next(), b2 = next(), c = next(), cb = next(), s = next();
    if (angleOn) document.SetIntParameter("Angle", a);
    if (buttonsOn) document.SetIntParameter("Button1", b1);
    if (buttonsOn && buttonTwo) document.SetIntParameter("Button2", b2);
    if (colourOn) document.SetIntParameter("Color", c);
    if (colourOn && colourCheckShown) document.SetIntParameter("ColorButton", cb);
    if (seedOn) document.SetIntParameter("RandomSeed", s);
    std::string text;
    document.Write(&text);
    set->AddPreset(preset.name.c_str(), int(text.size()) + 1, text.c_str());
  }
}

// ---- controls -----------------------------------------------------------------------------------

void CSliderTabFilterPage::Activate() {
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
  if (!std::isfinite(point[0]) || !std::isfinite(point[1])) return;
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
  if (!angleOn || angleWrapper.IsBusy()) return;
  const std::string text = GetDlgItemText(CAngleCtrlWrapper::kAngleEdit);
  const int typed = ((NumberOf(text) % 360) + 360) % 360;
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
  if (id == CColorPickerWrapper::kImageCheck) {
    colourChecked = colourWrapper.IsImageChecked() != 0;
    colourWrapper.EnableColor(colourChecked ? 0 : 1);
  } else {
    buttonState1 = buttonWrapper.GetButton1();
    buttonState2 = buttonWrapper.GetButton2();
  }
  SettingsChanged();
}

void CSliderTabFilterPage::ShowSeed() {
  if (!IsCreated()) return;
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
  seed = std::clamp(NumberOf(GetDlgItemText(kSeedEdit)), 0, CNoiseAddDlg::kMaxSeed);
  SettingsChanged();
}

// ---- the pages of the groups
// ---------------------------------------------------------------------

std::unique_ptr<CSliderTabFilterPage> MakeSliderPage(int code) {
  auto page = std::make_unique<CSliderTabFilterPage>();
  CSliderTabFilterPage& p = *page;
  p.AddSupportedFormat(40);
  switch (code) {
    case kEffectLightSpot:
      p.SetPageFacts(26734, code, 12919, 7, 5);
      p.AddSlider(26735, 0, 1000, 200);
      p.AddSlider(26736, 0, 1000, 800);
      p.AddSlider(26737, 1, 100, 45);
      p.EnableCentrePoint(0, 1);
      break;
    case kEffectPosterize:
      p.SetPageFacts(26728, code, 12913, 7, 7);
      p.AddSlider(26727, 2, 150, 7);
      break;
    case kEffectSolarize:
      p.SetPageFacts(26862, code, 12918, 7, 7);
      p.AddSlider(26725, 0, 255, 200);
      p.SetButtons(26818, 26862, 26817, 1, 1, 0);
      break;
    case kEffectMirror:
      p.SetPageFacts(26726, code, 12910, 7, 5);
      p.AddSlider(26789, 1, 1000, 500);
      p.SetButtons(26835, 26784, 26785, 1, 1, 0);
      p.EnableCentrePoint(0, -1);
      break;
    case kEffectBulge:
      p.SetPageFacts(26744, code, 12905, 7, 5);
      p.AddSlider(26735, 0, 1000, 500);
      p.AddSlider(26736, 0, 1000, 500);
      p.AddSlider(26724, 1, 1000, 200);
      p.AddSlider(26746, -1000, 1000, 30);
      p.SetButtons(26820, 26784, 26785, 0, 1, 1);
      p.SetColorControl(26833, 26834, true, false);
      p.EnableCentrePoint(0, 1);
      break;
    case kEffectBathroomWindow:
      p.SetPageFacts(26775, code, 12903, 7, 5);
      p.AddSlider(26774, 1, 20, 9);
      p.SetButtons(26783, 26785, 26784, 1, 1, 0);
      break;
    case kEffectPixelate:
      p.SetPageFacts(26840, code, 12912, 7, 5);
      p.AddSlider(26841, 1, 100, 10);
      p.AddSlider(26842, 1, 100, 10);
      p.SetButtons(0, 26656, 0, 0, 1, 0);
      break;
    case kEffectRipple:
      p.SetPageFacts(26852, code, 12914, 7, 5);
      p.AddSlider(26735, 0, 1000, 500);
      p.AddSlider(26736, 0, 1000, 500);
      p.AddSlider(26849, 1, 100, 8);
      p.AddSlider(26850, 1, 100, 20);
      p.AddSlider(26851, 1, 100, 30);
      p.SetColorControl(26833, 26834, true, true);
      p.SetButtons(26853, 26854, 26855, 0, 1, 1);
      p.EnableCentrePoint(0, 1);
      p.SetCompactLayout(true);
      break;
    case kEffectTransform:
      p.SetPageFacts(26861, code, 12917, 7, 5);
      p.AddSlider(26746, 1, 1000, 50);
      p.AddSlider(26841, 1, 1000, 10);
      p.SetAngleControl(26782, 45);
      p.SetColorControl(26833, 26834, true, false);
      break;
    case kEffectSwirl:
      p.SetPageFacts(26821, code, 12920, 7, 5);
      p.AddSlider(26735, 0, 1000, 500);
      p.AddSlider(26736, 0, 1000, 500);
      p.AddSlider(26724, 1, 1000, 600);
      p.AddSlider(26746, -200, 200, 100);
      p.AddSlider(26822, 1, 100, 6);
      p.SetColorControl(26833, 26834, true, true);
      p.SetButtons(26823, 26824, 26825, 0, 1, 1);
      p.EnableCentrePoint(0, 1);
      p.SetCompactLayout(true);
      break;
    case kEffectBlinds:
      p.SetPageFacts(26781, code, 12904, 7, 5);
      p.AddSlider(26779, 1, 1000, 30);
      p.AddSlider(26780, 1, 99, 68);
      p.SetAngleControl(26782, 0);
      p.SetColorControl(26786, 0, false, false);
      break;
    case kEffectContours:
      p.SetPageFacts(26788, code, 12907, 7, 3);
      p.AddSlider(26863, 1, 30, 10);
      p.AddSlider(26828, 2, 30, 8);
      p.AddSlider(26829, 0, 100, 45);
      p.SetColorControl(26787, 0, false, false);
      break;
    case kEffectSmudge:
      p.SetPageFacts(26830, code, 12908, 7, 7);
      p.AddSlider(26831, 1, 1000, 500);
      p.AddSlider(26832, 1, 1000, 200);
      p.SetColorControl(26833, 26834, true, true);
      p.EnableRandomSeed();
      break;
    case kEffectEmboss:
      p.SetPageFacts(26738, code, 12925, 7, 7);
      p.AddSlider(26740, 0, 90, 15);
      p.AddSlider(26742, 1, 15, 15);
      p.SetAngleControl(26739, 0);
      break;
    case kEffectOilPaint:
      p.SetPageFacts(26836, code, 12924, 7, 3);
      p.AddSlider(26837, 0, 25, 2);
      p.AddSlider(26838, 0, 255, 20);
      p.AddSlider(26839, 0, 10, 2);
      break;
    case kEffectPixelExplosion:
      p.SetPageFacts(26845, code, 12911, 7, 5);
      p.AddSlider(26843, 0, 1000, 500);
      p.AddSlider(26844, 0, 1000, 500);
      p.AddSlider(26831, 1, 100, 45);
      p.SetButtons(26846, 26847, 26848, 0, 1, 1);
      p.EnableRandomSeed();
      p.EnableCentrePoint(0, 1);
      break;
    case kEffectDiffuseTiles:
      p.SetPageFacts(26730, code, 12915, 7, 5);
      p.AddSlider(26755, 1, 1000, 600);
      p.AddSlider(26733, 1, 1000, 80);
      p.SetColorControl(26833, 0, false, false);
      p.EnableRandomSeed();
      break;
    case kEffectSheetMetal:
      p.SetPageFacts(26856, code, 12916, 7, 5);
      p.AddSlider(26863, 0, 30, 4);
      p.AddSlider(26819, 2, 30, 5);
      p.SetAngleControl(26782, 45);
      p.SetColorControl(26857, 0, false, false);
      p.SetButtons(26858, 26859, 26860, 1, 0, 1);
      break;
    case kEffectTopographicMap:
      p.SetPageFacts(26826, code, 12921, 7, 3);
      p.AddSlider(26863, 1, 30, 5);
      p.AddSlider(26827, 2, 30, 7);
      break;
    default:
      return nullptr;
  }
  return page;
}

namespace {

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
