/*
 * Turns slider positions and a picked colour into colour corrections of a picture, with small
 * samples on the page that show the effect beforehand. In the shift pages a slider message copies
 * the positions into values, reports the change and redraws the adjusted strip through the same
 * virtual Adjust that Render uses. The cast page keeps a strength and a colour that arrives from
 * the colour-select tool through OnNotify. Settings travel as command documents: Serialize writes
 * them, ReadSettings takes them back, and the default presets are documents of the same form. The
 * automatic page measures a histogram and derives its levels while rendering.
 */
#include "editor/filters/pages/colour_pages.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>

#include "editor/controls/fancy_slider.h"
#include "editor/document/command_document.h"
#include "editor/document/settings_blob.h"
#include "editor/filters/support_controls.h"
#include "editor/manager/filter_cb.h"
#include "editor/views/edit_dib_view.h"
#include "imaging/colour/adjust.h"
#include "imaging/colour/levels.h"
#include "imaging/effects/light.h"
#include "resources/strings.h"

namespace editor {

namespace {

constexpr UINT kIdsLeast = 28100;
constexpr UINT kIdsMost = 28101;
constexpr UINT kIdsPickCast = 28102;
// Least size of a sample view, and so the size of the hue strip when the view is not visible yet
// at start-up.
constexpr int kSampleWidth = 160, kSampleHeight = 24;

// The rows name the sliders by window class, so the class is registered here, while the page's
// constructor is still building its base.
ui::DialogTemplate ShiftTemplate(UINT id, const CColorShiftPage::Slider (&sliders)[3]) {
  CFancySlider::RegisterClass();
  using namespace ui::tpl;
  return Template(id)
      .Child()
      .Row(Stretch())  // the presets bar's place
      .Row(Custom(sliders[0].id, kFancySliderClassName).Stretch())
      .Row(Custom(sliders[1].id, kFancySliderClassName).Stretch())
      .Row(Custom(sliders[2].id, kFancySliderClassName).Stretch())
      .Row(Image(CColorShiftPage::kOriginalSample).Stretch())
      .Row(Image(CColorShiftPage::kAdjustedSample).Stretch())
      .Row(Stretch());
}

// An extraId of 0 leaves out the row with the swatch; the automatic page uses it that way, the
// cast page passes kSwatch.
ui::DialogTemplate StrengthTemplate(UINT id, UINT strengthId, UINT extraId = 0) {
  CFancySlider::RegisterClass();
  using namespace ui::tpl;
  auto t = Template(id)
               .Child()
               .Row(Stretch())  // the presets bar's place
               .Row(Custom(strengthId, kFancySliderClassName).Stretch())
               .Row(Label(resources::LoadString(kIdsLeast)), Stretch(),
                    Label(resources::LoadString(kIdsMost)));
  if (extraId) t.Row(Label(resources::LoadString(kIdsPickCast)), Image(extraId));
  t.Row(Stretch());
  return t;
}

// The order of the entries is the order of the arguments to Adjust and Text. The parameter names
// are the keys in stored settings, so renaming one cuts the page off from settings already saved.
constexpr CColorShiftPage::Slider kRgbSliders[3] = {
    {CColorRGBDlg::kRed, 26697, "Red", -100, 100},
    {CColorRGBDlg::kGreen, 26698, "Green", -100, 100},
    {CColorRGBDlg::kBlue, 26699, "Blue", -100, 100}};
constexpr CColorShiftPage::Slider kHslSliders[3] = {
    {CColorHSLDlg::kHue, 26795, "Hue", -50, 50},
    {CColorHSLDlg::kSaturation, 26796, "Saturation", -100, 100},
    {CColorHSLDlg::kLightness, 26797, "Lightness", -100, 100}};

// Picture bytes run blue, green, red, while a COLORREF has red in its low byte: the bytes {255, 0,
// 0}, pure blue, become 0xFF0000.
COLORREF ColorRefOf(const BYTE bgr[3]) {
  return RGB(bgr[2], bgr[1], bgr[0]);
}

QColor QColorOf(COLORREF c) {
  return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// The cast swatch: the cast colour with the corrected colour in its lower right triangle.
class CastSwatch : public QWidget {
 public:
  // The page is borrowed, not owned, and must outlive the swatch, which asks it for its colours on
  // each paint.
  CastSwatch(const CColorCastDlg* page, QWidget* parent) : QWidget(parent), page(page) {
    setMinimumSize(48, 24);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // Both colours are fetched afresh here, so a plain update() is enough after the strength or
    // the cast has changed.
    const COLORREF cast = page->GetCastColor();
    const QColor corrected = QColorOf(CColorCastDlg::CorrectedColor(page->GetStrength(), cast));
    const QRect r = rect();
    p.fillRect(r, QColorOf(cast));
    QPainterPath triangle;
    // From bottom left to top right and down to bottom right: the diagonal leaves the upper left
    // half in the cast colour.
    triangle.moveTo(r.left(), r.bottom());
    triangle.lineTo(r.right(), r.top());
    triangle.lineTo(r.right(), r.bottom());
    triangle.closeSubpath();
    // The pen matches the brush, so the triangle gets no outline of another colour.
    p.setPen(corrected);
    p.setBrush(corrected);
    p.drawPath(triangle);
  }

 private:
  const CColorCastDlg* page;
};

}  // namespace

// ---- RGB and HSL --------------------------------------------------------------------------------

CColorShiftPage::CColorShiftPage(const PageFacts& facts, UINT templateId, const char* command,
                                 const Slider (&pageSliders)[3])
    : CBuiltPage(facts, ShiftTemplate(templateId, pageSliders)), command(command) {
  // The page keeps its own copy of the slider table, so nothing refers to the caller's array
  // afterwards.
  std::copy(std::begin(pageSliders), std::end(pageSliders), std::begin(sliders));
  infoFlags = 71;
  infoOptions = 7;
  for (UINT id : {kOriginalSample, kAdjustedSample})
    SetControlClass(id, [](QWidget* parent, const ui::ControlTemplate&) -> QWidget* {
      // SampleView looks for exactly this class, so another widget here would leave both samples
      // blank.
      auto* view = new CEditDIBView(parent);
      view->setMinimumSize(kSampleWidth, kSampleHeight);
      return view;
    });
}

// The views were given bare pointers to sample and adjusted. Those members are destroyed before
// the base class part of the page, so views that still exist then would point at freed images.
CColorShiftPage::~CColorShiftPage() {
  // The views let go of the samples before they are freed.
  for (UINT id : {kOriginalSample, kAdjustedSample})
    if (CEditDIBView* view = SampleView(id)) view->SetImage(nullptr, false);
}

const ui::MessageMap& CColorShiftPage::BaseMap() {
  using D = CColorShiftPage;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Message(WM_FANCYSLIDER_CHANGED, &D::OnSliderChanged);
  return map;
}

// Gives null when the control does not exist or is of another class; callers test for that.
CEditDIBView* CColorShiftPage::SampleView(UINT id) const {
  return dynamic_cast<CEditDIBView*>(GetDlgItem(id));
}

// The sliders start from values, so settings made before the window existed show up in it. The hue
// strip has to be made before the adjusted sample, which is computed from it.
bool CColorShiftPage::OnInitDialog() {
  CListedPage::OnInitDialog();
  for (int i = 0; i < 3; ++i)
    SetUpSlider(sliders[i].id, sliders[i].captionId, sliders[i].min, sliders[i].max, values[i]);
  SettingsChanged();
  if (CEditDIBView* view = SampleView(kOriginalSample)) {
    // A view not laid out yet has no size of its own: the sample takes the control's least.
    const QSize size =
        view->isVisible() ? view->size().expandedTo(view->minimumSize()) : view->minimumSize();
    sample.reset(MakeHueStrip(size.width(), size.height()));
    view->SetImage(sample.get(), true);
  }
  RefreshAdjustedSample();
  return true;
}

void CColorShiftPage::RefreshAdjustedSample() {
  CEditDIBView* view = SampleView(kAdjustedSample);
  if (!view || !sample) return;
  // The view lets go of the old image first, because the reset on the next line frees it.
  view->SetImage(nullptr, false);
  adjusted.reset(Adjust(sample.get(), GetValue(0), GetValue(1), GetValue(2), nullptr, 0));
  view->SetImage(adjusted.get(), true);
}

// An index outside 0 to 2 gives 0, the neutral shift, instead of reading past the tables.
int CColorShiftPage::GetValue(int which) const {
  if (which < 0 || which > 2) return 0;
  return SliderValue(sliders[which].id, values[which]);
}

void CColorShiftPage::SetValues(int first, int second, int third) {
  const int wanted[3] = {first, second, third};
  for (int i = 0; i < 3; ++i) {
    // Values from stored settings may lie outside the range: a hue of 80 is held to 50, a
    // saturation of 80 stays.
    values[i] = std::clamp(wanted[i], sliders[i].min, sliders[i].max);
    SetSliderValue(sliders[i].id, values[i]);
  }
  RefreshAdjustedSample();
}

// The message does not say here which slider moved; all three are read again, so values matches
// the controls before the editor hears of the change.
void CColorShiftPage::OnSliderChanged(WPARAM, LPARAM) {
  for (int i = 0; i < 3; ++i) values[i] = GetValue(i);
  SettingsChanged();
  RefreshAdjustedSample();
}

imaging::Dib* CColorShiftPage::Render(const PageRender& run) {
  // The picture takes the same path as the adjusted sample, which is why the sample foretells the
  // result; the sample just runs without progress reports.
  return Adjust(run.source, GetValue(0), GetValue(1), GetValue(2), run.progress, run.context);
}

// Serialize and the default presets both build their text here, with the parameter names
// ReadSettings looks up.
std::string CColorShiftPage::Text(int first, int second, int third) const {
  return IntDocument(command, {{sliders[0].parameter, first},
                               {sliders[1].parameter, second},
                               {sliders[2].parameter, third}});
}

void CColorShiftPage::Serialize(std::string* text) {
  if (text) *text = Text(GetValue(0), GetValue(1), GetValue(2));
}

int CColorShiftPage::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  // A blob that cannot be parsed is refused before a value is touched, so the page keeps its
  // settings.
  if (!ParseSettings(blob, &document)) return 0;
  int read[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) ReadIntSetting(document, sliders[i].parameter, &read[i]);
  // SetValues does not report to the editor, so the report follows once all three values are in
  // place.
  SetValues(read[0], read[1], read[2]);
  SettingsChanged();
  return 1;
}

void CColorShiftPage::ResetToDefaults() {
  SetValues(0, 0, 0);
  SettingsChanged();
}

// Modified means different from 0, 0, 0, the state ResetToDefaults restores; the two must change
// together.
int CColorShiftPage::IsModified() {
  return GetValue(0) != 0 || GetValue(1) != 0 || GetValue(2) != 0 ? 1 : 0;
}

CColorRGBDlg::CColorRGBDlg()
    : CColorShiftPage({26634, 12230, {40, 48}}, kTemplateId, kCommand, kRgbSliders) {}

void CColorRGBDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  AddDefaultPreset(set, 26638, Text(0, 40, 0));
}

imaging::Dib* CColorRGBDlg::Adjust(const imaging::Dib* source, int red, int green, int blue,
                                   imaging::DibProgressProc progress,
                                   imaging::DibProgressContext context) const {
  return imaging::RgbAdjustDib(source, red, green, blue, progress, context);
}

CColorHSLDlg::CColorHSLDlg()
    : CColorShiftPage({26635, 12220, {40, 48}}, kTemplateId, kCommand, kHslSliders) {}

void CColorHSLDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  AddDefaultPreset(set, 26675, Text(0, 30, 0));
  AddDefaultPreset(set, 26684, Text(0, -60, 0));
  // Hue 50 is the upper end of that slider, so a larger preset value would be cut back by
  // SetValues.
  AddDefaultPreset(set, 26685, Text(50, 0, 0));
}

imaging::Dib* CColorHSLDlg::Adjust(const imaging::Dib* source, int hue, int saturation,
                                   int lightness, imaging::DibProgressProc progress,
                                   imaging::DibProgressContext context) const {
  return imaging::HslAdjustDib(source, hue, saturation, lightness, progress, context);
}

// ---- colour cast --------------------------------------------------------------------------------

CColorCastDlg::CColorCastDlg()
    : CBuiltPage({26636, 12210, {40, 48}}, StrengthTemplate(kTemplateId, kStrength, kSwatch)) {
  infoFlags = 7;
  infoOptions = 7;
  // The factory captures the page itself, since the swatch draws from the page's current strength
  // and cast.
  SetControlClass(kSwatch, [this](QWidget* parent, const ui::ControlTemplate&) -> QWidget* {
    return new CastSwatch(this, parent);
  });
}

const ui::MessageMap& CColorCastDlg::BaseMap() {
  using D = CColorCastDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Message(WM_FANCYSLIDER_CHANGED, &D::OnSliderChanged);
  return map;
}

bool CColorCastDlg::OnInitDialog() {
  CListedPage::OnInitDialog();
  SetUpSlider(kStrength, 0, 0, 100, strength);
  SettingsChanged();
  return true;
}

void CColorCastDlg::SetStrength(int value) {
  // The member takes what SetSliderValue returns, not the requested number. The editor is not
  // told; that is left to the caller.
  strength = SetSliderValue(kStrength, std::clamp(value, 0, 100));
  RepaintSwatch();
}

COLORREF CColorCastDlg::GetCastColor() const {
  return ColorRefOf(cast);
}

void CColorCastDlg::SetCastColor(COLORREF colour) {
  // Red goes to index 2 because cast is kept in picture order, the form the removal routine takes.
  cast[2] = GetRValue(colour);
  cast[1] = GetGValue(colour);
  cast[0] = GetBValue(colour);
  RepaintSwatch();
}

// Swaps to picture order for the imaging routine and back again for the caller. It is static and
// takes its strength as an argument, so a colour can be tried without changing a page.
COLORREF CColorCastDlg::CorrectedColor(int strength, COLORREF colour) {
  const BYTE picked[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
  BYTE out[3] = {0, 0, 0};
  imaging::CorrectCastColor(out, strength, picked);
  return ColorRefOf(out);
}

void CColorCastDlg::RepaintSwatch() {
  if (QWidget* swatch = GetDlgItem(kSwatch)) swatch->update();
}

void CColorCastDlg::OnSliderChanged(WPARAM, LPARAM) {
  strength = GetStrength();
  SettingsChanged();
  RepaintSwatch();
}

void CColorCastDlg::Activate() {
  if (!host) return;
  // The tool is selected before it is fetched, so that the observer and the pick mode go to the
  // tool just chosen. From then on its picks come in through OnNotify.
  host->SelectTool(kColorSelectToolGuid);
  if (CEditViewTool* tool = host->GetTool()) {
    tool->Attach(static_cast<IObserver*>(this));
    tool->SetPickMode(kPickMode);
  }
}

void CColorCastDlg::OnNotify(int code, void* data) {
  // Other codes and empty reports are ignored; for code 0 the data must hold at least three bytes,
  // which are copied.
  if (code != 0 || !data) return;
  const BYTE* bgr = static_cast<const BYTE*>(data);
  std::copy(bgr, bgr + 3, cast);
  RepaintSwatch();
  SettingsChanged();
}

imaging::Dib* CColorCastDlg::Render(const PageRender& run) {
  return imaging::RemoveColorCastDib(run.source, GetStrength(), cast);
}

void CColorCastDlg::Serialize(std::string* text) {
  if (text)
    *text = IntDocument(kCommand, {{"Strength", GetStrength()}, {"Color", int(GetCastColor())}});
}

int CColorCastDlg::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  if (!ParseSettings(blob, &document)) return 0;
  int s = 0, colour = 0;
  ReadIntSetting(document, "Strength", &s);
  ReadIntSetting(document, "Color", &colour);
  strength = SetSliderValue(kStrength, std::clamp(s, 0, 100));
  // The mask drops the byte above the three colours: a stored -1 becomes 0xFFFFFF, which is white.
  SetCastColor(COLORREF(colour) & 0xFFFFFF);
  SettingsChanged();
  return 1;
}

void CColorCastDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  // Color is a COLORREF: 65280 is 0x00FF00, so this removes a pure green cast.
  AddDefaultPreset(set, 26686, IntDocument(kCommand, {{"Strength", 90}, {"Color", 65280}}));
}

// ---- automatic colour ---------------------------------------------------------------------------

CColorAutoDlg::CColorAutoDlg()
    : CStrengthPage({26637, 12200, {40}}, StrengthTemplate(kTemplateId, kStrength), kCommand,
                    kMinStrength, kMaxStrength, kInitialStrength) {
  infoFlags = 7;
  infoOptions = 5;
}

imaging::Dib* CColorAutoDlg::Render(const PageRender& run) {
  if (!host) return nullptr;
  // The page's source image is counted when there is one, so the levels come from it even if
  // run.source is a different image.
  const imaging::Dib* counted = GetSourceImage() ? GetSourceImage() : run.source;
  const imaging::DibHistogram* histogram = host->GetHistogram(counted);
  if (!histogram) return nullptr;
  // The same percentage is clipped at the dark and the light end: strength 20 gives 0.2 percent,
  // the maximum of 400 gives 4.
  const double x = ClipPercent(GetStrength());
  int black[3] = {}, white[3] = {};
  if (!imaging::FindChannelLevelPoints(run.source->header, histogram, x, x, nullptr, 0, black,
                                       white))
    return nullptr;
  // A flat channel has no range to stretch: the balance leaves the picture as it is rather
  // than failing the editor's apply.
  for (int c = 0; c < 3; ++c) {
    // With black 120 and white 120 in one channel the whole picture is returned as a copy, even if
    // the other two channels could be stretched.
    if (black[c] < white[c]) continue;
    return UnchangedCopy(*run.source);
  }
  // Uses the same percentages and histogram as the check above, so the check speaks for this call.
  return imaging::AutoColorDib(run.source, x, x, histogram, run.progress, run.context);
}

void CColorAutoDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  // Strength 80 clips 0.8 percent at each end, and the 20 below, also the page's initial strength,
  // clips 0.2.
  AddDefaultPreset(set, 26676, IntDocument(kCommand, {{"Strength", 80}}));
  AddDefaultPreset(set, 26677, IntDocument(kCommand, {{"Strength", 20}}));
}

}  // namespace editor
