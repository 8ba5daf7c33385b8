/*
 * Turns the size typed into one of three groups of fields (pixels, percent or print size) into a
 * scale per axis, and from that scale refills the other groups and resamples the image. An edit's
 * change lands in OnFieldChanged, which stores the text in a cache, works out the partner side
 * when the ratio is kept, and calls SyncFields. The mode picks the group that Ratios reads, and
 * the rest is derived from it. Programmatic writes go through WriteField, whose flag stops them
 * from coming back as user edits. Settings are stored as a command document, which ReadSettings
 * replays through the same edit handlers.
 */
#include "editor/filters/pages/resize_dlg.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "editor/document/command_document.h"
#include "editor/filters/support_controls.h"
#include "editor/manager/filter_cb.h"
#include "imaging/resize.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/spin.h"

namespace editor {

namespace {

constexpr UINT kIdsTitle = 26627;
constexpr UINT kIdsOwnRatio = 26654;
constexpr UINT kIdsCustomRatio = 26657;
constexpr UINT kIdsInches = 26659, kIdsCentimetres = 26660, kIdsMillimetres = 26661;
constexpr UINT kIdsFirstFilter = 26701;  // to 26707, in filter-code order
constexpr UINT kIdsHalfSize = 26602, kIdsDoubleSize = 26700;
constexpr UINT kIds640 = 26811, kIds800 = 26812, kIds1024 = 26813;
constexpr const char* kResolutions[] = {"72", "96", "120", "300", "600"};
constexpr const char* kFixedRatios[] = {"1 x 1", "2 x 3", "3 x 2", "3 x 5", "5 x 3"};
// Height divided by width, index for index with kFixedRatios, whose texts read width x height: "2
// x 3" gives 3 / 2 = 1.5.
constexpr double kFixedRatioValues[] = {1.0, 1.5, 0.6666666666666666, 1.6666666666666667, 0.6};
constexpr double kMinActual = 0.01, kMaxActual = 32767.0;
// Shown in place of the megapixels when the fields give no size the page can make.
constexpr const char* kNoSize = "無法調整為此大小";

// The number at the start of the text, as the page reads typed numbers: 0 when there is
// none, held to the int range.
int AtoI(const std::string& text) {
  errno = 0;
  // strtol stops at the first character that does not fit, so "12.50" reads as 12. It saturates at
  // the range of long, and the clamp matters where long is wider than int.
  const long v = std::strtol(text.c_str(), nullptr, 10);
  return int(std::clamp<long>(v, INT_MIN, INT_MAX));
}

// Gives 0 when no number leads the text, but can also give infinity or NaN ("1e400", "nan"), so
// callers test the result or use comparisons that NaN fails.
double AtoF(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

std::string Format(const char* format, double value) {
  char buffer[64];
  // snprintf cuts the text at 63 characters, so a huge value loses its end but never overruns the
  // buffer.
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string FormatInt(int value) {
  return std::to_string(value);
}

// The pixel and percent spins work on whole numbers within the ranges given here. The print-size
// spins are different: their positions carry no meaning, and OnActualSpin moves the text by
// hundredths instead.
ui::DialogTemplate ResizeTemplate() {
  using namespace ui::tpl;
  return Template(CResizeDlg::kTemplateId)
      .Child()
      .Row(Stretch())  // the presets bar's place
      .Row(Radio(CResizeDlg::kRadioPixels, "像素").Group(), Edit(CResizeDlg::kPixelWidth).Chars(6),
           Spin(CResizeDlg::kPixelWidthSpin)
               .Buddy(CResizeDlg::kPixelWidth, true)
               .Range(2, CResizeDlg::kMaxSide),
           Label("x"), Edit(CResizeDlg::kPixelHeight).Chars(6),
           Spin(CResizeDlg::kPixelHeightSpin)
               .Buddy(CResizeDlg::kPixelHeight, true)
               .Range(2, CResizeDlg::kMaxSide))
      .Row(Radio(CResizeDlg::kRadioPercent, "百分比"), Edit(CResizeDlg::kPercentWidth).Chars(6),
           Spin(CResizeDlg::kPercentWidthSpin)
               .Buddy(CResizeDlg::kPercentWidth, true)
               .Range(1, 10000),
           Label("x"), Edit(CResizeDlg::kPercentHeight).Chars(6),
           Spin(CResizeDlg::kPercentHeightSpin)
               .Buddy(CResizeDlg::kPercentHeight, true)
               .Range(1, 10000))
      // Five characters a size ("12.50") let the row fit the edit panel.
      .Row(
          Radio(CResizeDlg::kRadioActual, "實際大小"), Edit(CResizeDlg::kActualWidth).Chars(5),
          Spin(CResizeDlg::kActualWidthSpin).Buddy(CResizeDlg::kActualWidth).Range(-32768, 32767),
          Label("x"), Edit(CResizeDlg::kActualHeight).Chars(5),
          Spin(CResizeDlg::kActualHeightSpin).Buddy(CResizeDlg::kActualHeight).Range(-32768, 32767))
      .Row(Label("單位:"), DropList(CResizeDlg::kUnit), Label("解析度 (dpi):"),
           DropDown(CResizeDlg::kResolution).Chars(6))
      .Row(Check(CResizeDlg::kKeepAspect, "保持長寬比"), DropList(CResizeDlg::kRatio).Stretch())
      .Row(Label("重新取樣:"), DropList(CResizeDlg::kFilter).Stretch())
      .Row(Label("百萬像素:"), Label("", CResizeDlg::kMegapixels).Stretch())
      .Row(Push(CResizeDlg::kEstimateButton, "估計檔案大小"),
           Label("---", CResizeDlg::kEstimate).Stretch())
      .Row(Stretch());
}

// Builds the same set of parameters that Serialize writes, with width and height going to the
// percent pair or the pixel pair and 0 to the others. The ratio is not kept, so ReadSettings
// applies both sides independently. A ratio of 0 means none is set yet, and ApplyAspectRatio then
// takes the image's own.
std::string PresetText(int percent, int width, int height, double ratio) {
  CommandDocument document;
  document.Create(CResizeDlg::kCommand);
  document.SetIntParameter("ActualUnit", 0);
  document.SetIntParameter("ActualResolution", 300);
  document.SetIntParameter("AspectRatioSel", 0);
  document.SetFloatParameter("AspectRatio", ratio);
  document.SetIntParameter("Filter", imaging::kFilterLanczos3);
  document.SetIntParameter("KeepAspectRatio", 0);
  document.SetIntParameter("RadioPixels", percent ? 0 : 1);
  document.SetIntParameter("RadioPercent", percent ? 1 : 0);
  document.SetIntParameter("RadioActual", 0);
  document.SetIntParameter("EditPixelWidth", percent ? 0 : width);
  document.SetIntParameter("EditPixelHeight", percent ? 0 : height);
  document.SetIntParameter("EditPercentWidth", percent ? width : 0);
  document.SetIntParameter("EditPercentHeight", percent ? height : 0);
  document.SetIntParameter("EditActualWidth", 0);
  document.SetIntParameter("EditActualHeight", 0);
  std::string text;
  document.Write(&text);
  return text;
}

}  // namespace

// The estimate's reports are written straight into the page's label through the captured this, so
// the estimate must not outlive the page.
CResizeDlg::CResizeDlg()
    : CBuiltPage({kIdsTitle, 12600, {}, kIdsPresetKey}, ResizeTemplate()),
      estimate(this, [this](const std::string& text) { SetDlgItemText(kEstimate, text); }) {
  infoFlags = 6;
  infoOptions = 33;
}

CResizeDlg::~CResizeDlg() {
  // The worker reads nothing of the page, but its reports are the page's: it ends first.
  estimate.Stop();
}

const ui::MessageMap& CResizeDlg::BaseMap() {
  // Built once and shared by all pages of this class. The print-size edits are also watched for
  // losing focus, because their limits are applied only then: holding them during typing would
  // fight half-typed values such as "0.".
  static const auto map =
      ui::MessageMap::For<CResizeDlg>(ui::Dialog::BaseMap())
          .Notify(kPixelWidth, ui::EN_CHANGE, &CResizeDlg::OnPixelWidth)
          .Notify(kPixelHeight, ui::EN_CHANGE, &CResizeDlg::OnPixelHeight)
          .Notify(kPercentWidth, ui::EN_CHANGE, &CResizeDlg::OnPercentWidth)
          .Notify(kPercentHeight, ui::EN_CHANGE, &CResizeDlg::OnPercentHeight)
          .Notify(kActualWidth, ui::EN_CHANGE, &CResizeDlg::OnActualWidth)
          .Notify(kActualHeight, ui::EN_CHANGE, &CResizeDlg::OnActualHeight)
          .Notify(kActualWidth, ui::EN_KILLFOCUS, &CResizeDlg::OnActualWidthLeft)
          .Notify(kActualHeight, ui::EN_KILLFOCUS, &CResizeDlg::OnActualHeightLeft)
          .Notify(kActualWidthSpin, ui::UDN_DELTAPOS, &CResizeDlg::OnActualWidthSpin)
          .Notify(kActualHeightSpin, ui::UDN_DELTAPOS, &CResizeDlg::OnActualHeightSpin)
          .Command(kRadioPixels, &CResizeDlg::OnRadioPixels)
          .Command(kRadioPercent, &CResizeDlg::OnRadioPercent)
          .Command(kRadioActual, &CResizeDlg::OnRadioActual)
          .Notify(kResolution, ui::CBN_EDITCHANGE, &CResizeDlg::OnResolutionTyped)
          .Notify(kResolution, ui::CBN_SELCHANGE, &CResizeDlg::OnUnitOrResolutionChosen)
          .Notify(kUnit, ui::CBN_SELCHANGE, &CResizeDlg::OnUnitOrResolutionChosen)
          .Command(kKeepAspect, &CResizeDlg::OnKeepAspect)
          .Notify(kRatio, ui::CBN_SELCHANGE, &CResizeDlg::OnRatio)
          .Notify(kFilter, ui::CBN_SELCHANGE, &CResizeDlg::OnFilter)
          .Command(kEstimateButton, &CResizeDlg::OnEstimate);
  return map;
}

UINT CResizeDlg::FieldId(int field) {
  // The order must follow the Field enum, which puts each width at an even index and its height
  // right after it. OnFieldChanged relies on that pairing.
  static constexpr UINT ids[kFieldCount] = {kPixelWidth,    kPixelHeight, kPercentWidth,
                                            kPercentHeight, kActualWidth, kActualHeight};
  return ids[field];
}

int CResizeDlg::RoundHeld(double value) {
  // Converting NaN or infinity to int is undefined, so they become 0 first.
  if (!std::isfinite(value)) return 0;
  // Stopping one short of each end leaves room for the added half. The cast then truncates: 2.4 +
  // 0.5 gives 2, 2.5 + 0.5 gives 3, and -2.5 + 0.5 gives -2.
  value = std::clamp(value, double(INT_MIN) + 1.0, double(INT_MAX) - 1.0);
  return int(value + 0.5);
}

// Gives 0 x 0 when there is no host or no image, so callers that divide by a side must cope with
// zero.
void CResizeDlg::ImageSize(int* width, int* height) const {
  const imaging::Dib* image = host ? host->GetImage(0) : nullptr;
  *width = image ? image->GetWidth() : 0;
  *height = image ? image->GetHeight() : 0;
}

// Inches per chosen unit, so that length * dpi * factor is a number of pixels: 10 cm at 300 dpi is
// 10 * 300 * 0.3937 = 1181.1. The unit is recognised by its text, not its index, and inches are
// the fallback when nothing is selected.
double CResizeDlg::UnitFactor() const {
  const auto* combo = GetDlgItem<ui::ComboBox>(kUnit);
  if (!combo || combo->GetCurSel() < 0) return 1.0;
  const std::string text = combo->GetLBText(combo->GetCurSel());
  if (text == resources::LoadString(kIdsMillimetres)) return 0.0394;
  if (text == resources::LoadString(kIdsCentimetres)) return 0.3937;
  return 1.0;
}

// Gives the scale per axis, target over source, from the cached texts of the active mode. With no
// image the divisors are 0 and the floating-point results become infinite or NaN, not a crash;
// ComputeTargetSize and RoundHeld filter those. Example: 500 typed for an image 2000 wide gives
// 0.25.
bool CResizeDlg::Ratios(double* rw, double* rh) const {
  int w = 0, h = 0;
  ImageSize(&w, &h);
  switch (mode) {
    case kPixels:
      *rw = AtoF(texts[kPixW]) / w;
      *rh = AtoF(texts[kPixH]) / h;
      return true;
    case kPercent:
      *rw = AtoF(texts[kPctW]) * 0.01;
      *rh = AtoF(texts[kPctH]) * 0.01;
      return true;
    case kActual: {
      // Dots per unit of length, which turns a print length into pixels before it is divided by
      // the image side.
      const double dots = double(GetResolution()) * UnitFactor();
      *rw = AtoF(texts[kActW]) * dots / w;
      *rh = AtoF(texts[kActH]) * dots / h;
      return true;
    }
    default:
      return false;
  }
}

// The cap works on each side separately and comes before the conversion to int: a request for 8000
// x 3000 becomes 5000 x 3000. There is no lower limit here, so 0 or a negative side can come out;
// Render and OnEstimate raise the sides to 3 themselves.
bool CResizeDlg::ComputeTargetSize(int* width, int* height) const {
  double rw = 0, rh = 0;
  if (!Ratios(&rw, &rh)) return false;
  int w = 0, h = 0;
  ImageSize(&w, &h);
  const double tw = w * rw, th = h * rh;
  // A typed "1e400" or a missing image gives no size: it is refused, never rounded.
  if (!std::isfinite(tw) || !std::isfinite(th)) return false;
  *width = RoundHeld(std::min(tw, double(kMaxSide)));
  *height = RoundHeld(std::min(th, double(kMaxSide)));
  *width = std::min(*width, kMaxSide);
  *height = std::min(*height, kMaxSide);
  return true;
}

// Shows the capped target size, so the figure matches what Render makes for ordinary sizes: 1920 x
// 1080 reads 2.07.
void CResizeDlg::UpdateMegapixels() {
  int w = 0, h = 0;
  if (!ComputeTargetSize(&w, &h)) {
    SetDlgItemText(kMegapixels, kNoSize);
    return;
  }
  SetDlgItemText(kMegapixels, Format("%.2f", double(w) * double(h) * 0.000001));
}

void CResizeDlg::WriteField(int field, const std::string& text) {
  // The cache is set first, so that code run by the edit's change notification already finds the
  // new text there.
  texts[std::size_t(field)] = text;
  // The old value is put back instead of false, so a write nested in another quiet stretch does
  // not end it early.
  const bool was = quiet;
  quiet = true;
  SetDlgItemText(FieldId(field), text);
  quiet = was;
}

void CResizeDlg::SetField(int field, const std::string& text) {
  // A busy field is the one the user is typing in. Rewriting it would turn "3." into "3.00" under
  // the cursor, so it keeps the typed text in both the edit and the cache.
  if (busy[std::size_t(field)] || texts[std::size_t(field)] == text) return;
  WriteField(field, text);
}

// Rewrites all three groups from the active one. For a 2000 x 1000 image with 1000 x 500 pixels
// typed, both scales are 0.5, so percent shows 50 x 50 and, at 300 dpi, the print size is 3.33 x
// 1.67 inches. Fields whose text would not change are left alone.
void CResizeDlg::SyncFields() {
  if (!IsCreated()) return;
  double rw = 0, rh = 0;
  // The scales are taken before any field is written, because the writes below also reach the
  // active group's own texts.
  if (!Ratios(&rw, &rh)) return;
  int w = 0, h = 0;
  ImageSize(&w, &h);
  UpdateMegapixels();
  SetField(kPctW, FormatInt(RoundHeld(rw * 100)));
  SetField(kPctH, FormatInt(RoundHeld(rh * 100)));
  int tw = 0, th = 0;
  // The pixel fields show the capped size and keep their old texts when there is none.
  if (ComputeTargetSize(&tw, &th)) {
    SetField(kPixW, FormatInt(tw));
    SetField(kPixH, FormatInt(th));
  }
  // Never zero: the resolution is held at 1 or more and every unit factor is positive, so the
  // divisions below are defined.
  const double dots = double(GetResolution()) * UnitFactor();
  SetField(kActW, Format("%.2f", w * rw / dots));
  SetField(kActH, Format("%.2f", h * rh / dots));
  SettingsChanged();
}

// Lets the widths lead and recomputes the three heights. It writes the fields without reporting a
// change, so callers follow it with SyncFields where the other groups and the megapixels must
// agree.
void CResizeDlg::ApplyAspectRatio() {
  int w = 0, h = 0;
  ImageSize(&w, &h);
  // 0 stands for a ratio not chosen yet, and the image's own height over width is used from here
  // on.
  if (aspectRatio == 0.0 && w > 0) aspectRatio = double(h) / w;
  if (h <= 0) return;
  WriteField(kPixH, FormatInt(RoundHeld(AtoI(texts[kPixW]) * aspectRatio)));
  // Percent is relative to each side's own length, so it has to go through pixels. For a 2000 x
  // 1000 image at 50% width and ratio 1, the width is 1000 pixels, the height must be 1000 too,
  // and that is 100% of the original height.
  WriteField(kPctH, FormatInt(RoundHeld(AtoF(texts[kPctW]) * w * aspectRatio * 0.01 / h * 100)));
  WriteField(kActH, Format("%.2f", AtoF(texts[kActW]) * aspectRatio));
}

bool CResizeDlg::OnInitDialog() {
  CListedPage::OnInitDialog();
  // Holds off the edit and resolution handlers while the controls are filled; they would otherwise
  // compute from half-filled fields.
  ready = false;
  int w = 0, h = 0;
  ImageSize(&w, &h);
  // Without an image the fields start from 100 x 100, which also keeps the ratio below from
  // dividing by zero.
  if (w == 0) w = 100;
  if (h == 0) h = 100;
  SetDlgItemText(kEstimate, "---");
  if (auto* unit = GetDlgItem<ui::ComboBox>(kUnit)) {
    for (UINT id : {kIdsInches, kIdsCentimetres, kIdsMillimetres})
      unit->AddString(resources::LoadString(id));
    unit->SetCurSel(0);
  }
  if (auto* combo = GetDlgItem<ui::ComboBox>(kResolution)) {
    for (const char* text : kResolutions) combo->AddString(text);
    // Entry 3 is "300", which must agree with the resolution set right after it and with the 300.0
    // that the first print sizes are divided by.
    combo->SetCurSel(3);
  }
  resolution = 300;
  if (auto* ratio = GetDlgItem<ui::ComboBox>(kRatio)) {
    ratio->AddString(resources::LoadString(kIdsOwnRatio));
    for (const char* text : kFixedRatios) ratio->AddString(text);
    ratio->AddString(resources::LoadString(kIdsCustomRatio));
    ratio->SetCurSel(0);
  }
  if (auto* filter = GetDlgItem<ui::ComboBox>(kFilter)) {
    // The index in this list is the filter code itself: Render and Serialize use the selection
    // unchanged, so the strings must stay in code order.
    for (UINT i = 0; i < 7; ++i) filter->AddString(resources::LoadString(kIdsFirstFilter + i));
    filter->SetCurSel(imaging::kFilterLanczos3);
  }
  WriteField(kPixW, FormatInt(w));
  WriteField(kPixH, FormatInt(h));
  WriteField(kPctW, "100");
  WriteField(kPctH, "100");
  WriteField(kActW, Format("%.2f", w / 300.0));
  WriteField(kActH, Format("%.2f", h / 300.0));
  CheckDlgButton(kKeepAspect, 1);
  aspectRatio = double(h) / w;
  SetMode(kPixels);
  // From here on edits count as the user's. The two calls that follow bring all the groups into
  // step with the initial mode and ratio.
  ready = true;
  ApplyAspectRatio();
  SyncFields();
  return true;
}

// Makes one group the source for Ratios and enables only its controls. The unit and resolution
// lists go with the print size. No text is rewritten and no settings change is reported here. Any
// mode other than pixels or percent checks the print-size radio.
void CResizeDlg::SetMode(int newMode) {
  mode = newMode;
  CheckRadioButton(kRadioPixels, kRadioActual,
                   newMode == kPixels    ? kRadioPixels
                   : newMode == kPercent ? kRadioPercent
                                         : kRadioActual);
  for (UINT id : {kPixelWidth, kPixelWidthSpin, kPixelHeight, kPixelHeightSpin})
    EnableDlgItem(id, newMode == kPixels);
  for (UINT id : {kPercentWidth, kPercentWidthSpin, kPercentHeight, kPercentHeightSpin})
    EnableDlgItem(id, newMode == kPercent);
  for (UINT id :
       {kActualWidth, kActualWidthSpin, kActualHeight, kActualHeightSpin, kUnit, kResolution})
    EnableDlgItem(id, newMode == kActual);
}

void CResizeDlg::OnFieldChanged(int field) {
  // Ignores notifications from setup, from WriteField and from before the window exists, leaving
  // the ones that come from typing, the spins, or a deliberate SetDlgItemText.
  if (!ready || quiet || !IsCreated()) return;
  const std::size_t f = std::size_t(field);
  // Flipping the lowest bit swaps width and height within a pair: 2 becomes 3 and 3 becomes 2.
  const int partner = field ^ 1;
  // Keeps SyncFields from rewriting this edit while its own change is being handled. It must be
  // cleared at the end, or the field would no longer follow the others.
  busy[f] = true;
  const std::string text = GetDlgItemText(FieldId(field));
  if (!IsDlgButtonChecked(kKeepAspect)) {
    // With the ratio free, the partner keeps its value and only the other groups are derived
    // again.
    texts[f] = text;
    SyncFields();
  } else if (text != texts[f]) {
    // Reached only when the text really differs from the cache, so a repeated notification for the
    // same text does not recompute the partner.
    texts[f] = text;
    int w = 0, h = 0;
    ImageSize(&w, &h);
    if (aspectRatio <= 0.0 && w > 0) aspectRatio = double(h) / w;
    const double r = aspectRatio, v = AtoF(text);
    std::string other;
    switch (field) {
      case kPixW:
        // The ratio is height over width: at 0.75, a width of 800 gives a height of 600, and the
        // next case gives 800 back from 600.
        other = FormatInt(RoundHeld(v * r));
        break;
      case kPixH:
        other = FormatInt(RoundHeld(v / r));
        break;
      case kPctW:
        // Goes through pixels as ApplyAspectRatio does, since equal percentages match only when
        // the ratio is the image's own.
        other = FormatInt(RoundHeld(v * w * 0.01 * r / h * 100));
        break;
      case kPctH:
        other = FormatInt(RoundHeld(v * h * 0.01 / r / w * 100));
        break;
      case kActW:
        other = Format("%.2f", v * r);
        break;
      default:
        other = Format("%.2f", v / r);
        break;
    }
    // The partner must be in the cache before SyncFields runs, because Ratios reads both sides of
    // the pair.
    WriteField(partner, other);
    SyncFields();
  }
  busy[f] = false;
}

// Holds a print size between 0.01 and 32767 once the user leaves the field. The second test is
// written as a negation so that NaN, which fails every comparison, also ends at the minimum. The
// plain SetDlgItemText lets the change handler run, so the other groups follow.
void CResizeDlg::OnActualLeft(UINT id) {
  const double v = AtoF(GetDlgItemText(id));
  if (v > kMaxActual)
    SetDlgItemText(id, Format("%.2f", kMaxActual));
  else if (!(v >= kMinActual))
    SetDlgItemText(id, Format("%.2f", kMinActual));
}

// Moves the text by 0.01 per step, so "3.33" with a delta of 1 becomes "3.34". A step that would
// leave the limits is dropped, not clamped. The new text reaches the other fields through the
// edit's change handler.
void CResizeDlg::OnActualSpin(UINT edit, ui::NotifyHeader& header, LRESULT& result) {
  result = 0;
  const double v =
      AtoF(GetDlgItemText(edit)) + 0.01 * static_cast<const ui::NMUPDOWN&>(header).iDelta;
  if (v >= kMinActual && v <= kMaxActual) SetDlgItemText(edit, Format("%.2f", v));
}

void CResizeDlg::OnResolutionTyped() {
  auto* combo = GetDlgItem<ui::ComboBox>(kResolution);
  if (!combo || !ready) return;
  const std::string text = combo->GetWindowText();
  const int typed = AtoI(text);
  // Below 1 dot per inch the print sizes divide by zero: the field keeps its last good
  // value (an empty field keeps it too, without being rewritten while the user types).
  if (typed < 1) {
    if (!text.empty()) {
      combo->SetWindowText(FormatInt(resolution));
      combo->SetEditSel(-1, -1);
    }
    return;
  }
  // A number over the limit is rewritten in the field at once: "1200" becomes "1000".
  const int held = std::min(typed, kMaxResolution);
  // Comparing with the plain form of the number also catches leading zeros and trailing
  // characters, such as "0300" or "300x".
  if (FormatInt(held) != text) {
    combo->SetWindowText(FormatInt(held));
    combo->SetEditSel(-1, -1);
  }
  // Must be set before SyncFields, which divides by it. In pixel mode a new resolution changes the
  // print size (1200 pixels are 4.00 inches at 300 dpi, 2.00 at 600); in print-size mode it
  // changes the pixels.
  resolution = held;
  SyncFields();
  UpdateMegapixels();
  SettingsChanged();
}

void CResizeDlg::OnUnitOrResolutionChosen() {
  if (!ready) return;
  if (const auto* combo = GetDlgItem<ui::ComboBox>(kResolution)) {
    const int sel = combo->GetCurSel();
    // The list entry is read when there is a selection because, when a selection notification
    // arrives, the edit part may still hold the previous text.
    const int chosen = AtoI(sel >= 0 ? combo->GetLBText(sel) : combo->GetWindowText());
    // Anything that does not read as 1 or more leaves the last good resolution in force.
    if (chosen >= 1) resolution = std::min(chosen, kMaxResolution);
  }
  SyncFields();
  UpdateMegapixels();
  SettingsChanged();
}

// Turning the option on recomputes the heights from the widths at once. Turning it off leaves the
// sizes as they are and only disables the ratio list.
void CResizeDlg::OnKeepAspect() {
  const bool on = IsDlgButtonChecked(kKeepAspect) != 0;
  EnableDlgItem(kRatio, on);
  if (on) {
    ApplyAspectRatio();
    SyncFields();
  }
  SettingsChanged();
}

void CResizeDlg::OnRatio() {
  auto* combo = GetDlgItem<ui::ComboBox>(kRatio);
  if (!combo) return;
  const int sel = combo->GetCurSel();
  if (sel < 0) return;
  const std::string custom = resources::LoadString(kIdsCustomRatio);
  // An earlier custom choice renamed the custom entry: it gets its plain text back unless it
  // is the one chosen now.
  if (combo->FindStringExact(-1, custom) < 0) {
    // The renamed entry begins with the plain text, as in "...(4x3)", so a prefix search finds it.
    // Index 0 is the image's own ratio and is excluded.
    const int old = combo->FindString(-1, custom);
    if (old > 0 && old != sel) {
      combo->DeleteString(old);
      combo->InsertString(old, custom);
      // Removing an entry can disturb the selection, so the user's choice is set again.
      combo->SetCurSel(sel);
    }
  }
  int w = 0, h = 0;
  ImageSize(&w, &h);
  // Entries are told apart by text. A custom entry that still carries its sides matches none of
  // the branches, so selecting it again keeps the current ratio and opens no dialog.
  const std::string text = combo->GetLBText(sel);
  if (text == resources::LoadString(kIdsOwnRatio)) {
    if (w > 0) aspectRatio = double(h) / w;
  } else if (text == custom) {
    CResizeCustomRatioDlg dialog(this);
    dialog.SetRatio(customRatioWidth, customRatioHeight);
    // Cancelling keeps both the stored sides and the ratio used so far.
    if (dialog.DoModal() == ui::IDOK) {
      dialog.GetRatio(&customRatioWidth, &customRatioHeight);
      // A width of 0 would divide by zero, so the old ratio stays. For 4 x 3 the result is 3 / 4 =
      // 0.75.
      if (customRatioWidth > 0) aspectRatio = double(customRatioHeight) / customRatioWidth;
      char suffix[48];
      std::snprintf(suffix, sizeof suffix, "(%dx%d)", customRatioWidth, customRatioHeight);
      // The entry is replaced by one that shows the chosen sides, at the same index, so that index
      // keeps its meaning in the saved AspectRatioSel.
      combo->DeleteString(sel);
      combo->InsertString(sel, custom + suffix);
      combo->SetCurSel(sel);
    }
  } else {
    for (std::size_t i = 0; i < std::size(kFixedRatios); ++i)
      if (text == kFixedRatios[i]) aspectRatio = kFixedRatioValues[i];
  }
  ApplyAspectRatio();
  SyncFields();
}

// The filter affects only how pixels are computed, so no size field needs syncing; Render reads
// the selection itself.
void CResizeDlg::OnFilter() {
  SettingsChanged();
}

void CResizeDlg::OnEstimate() {
  const imaging::Dib* image = host ? host->GetImage(0) : nullptr;
  int w = 0, h = 0;
  if (!image || image->IsEmpty() || !ComputeTargetSize(&w, &h)) return;
  // The worker gets its own copy: the editor's image may change while it runs.
  auto copy = std::make_unique<imaging::Dib>();
  copy->Copy(*image);
  // The copy is checked separately from the source, since it can come out empty even when the
  // source is not.
  if (copy->IsEmpty()) return;
  SetDlgItemText(kEstimate, FileSizeEstimate::kSpinner[0]);
  // Ownership of the copy passes to the estimate. The sides are raised to 3 exactly as in Render,
  // so the estimate is for the size that would be made.
  estimate.Start(std::move(copy), std::max(w, 3), std::max(h, 3), encoderFormat);
}

imaging::Dib* CResizeDlg::Render(const PageRender& run) {
  if (run.source->IsEmpty()) return nullptr;
  // An estimate still running is stopped before an application, which replaces the image.
  if (!run.preview) estimate.Stop();
  int w = 0, h = 0;
  // Measured against the host's image, not run.source, so the result has the size the fields state
  // for a preview as well.
  if (!ComputeTargetSize(&w, &h)) return nullptr;
  w = std::max(w, 3);
  h = std::max(h, 3);
  // Refused before any allocation: more bytes than the library makes for one image.
  const std::int64_t bytes =
      imaging::DibStride64(w, std::max(run.source->GetBitCount(), 24)) * std::int64_t(h);
  // Sources below 24 bits are counted as 24. At the largest size, 5000 x 5000 with 32 bits, a row
  // is 20000 bytes and the image 100 million.
  if (bytes <= 0 || bytes > imaging::kMaxDibImageBytes) {
    SetDlgItemText(kMegapixels, kNoSize);
    return nullptr;
  }
  const auto* filter = GetDlgItem<ui::ComboBox>(kFilter);
  const int code =
      filter && filter->GetCurSel() >= 0 ? filter->GetCurSel() : int(imaging::kFilterLanczos3);
  return imaging::ResampleDib(run.source, w, h, code, run.progress, run.context);
}

void CResizeDlg::Serialize(std::string* text) {
  if (!text) return;
  const auto* unit = GetDlgItem<ui::ComboBox>(kUnit);
  const auto* ratio = GetDlgItem<ui::ComboBox>(kRatio);
  const auto* filter = GetDlgItem<ui::ComboBox>(kFilter);
  CommandDocument document;
  document.Create(kCommand);
  // With no selection the index is -1, which is stored as 0.
  document.SetIntParameter("ActualUnit", unit ? std::max(unit->GetCurSel(), 0) : 0);
  document.SetIntParameter("ActualResolution", GetResolution());
  document.SetIntParameter("AspectRatioSel", ratio ? std::max(ratio->GetCurSel(), 0) : 0);
  // Rounds the ratio to six decimals, so 2 / 3 is stored as 0.666667.
  document.SetFloatParameter("AspectRatio", std::floor(aspectRatio * 1000000 + 0.5) / 1000000);
  document.SetIntParameter("Filter", filter ? std::max(filter->GetCurSel(), 0) : 5);
  document.SetIntParameter("KeepAspectRatio", IsCreated() ? IsDlgButtonChecked(kKeepAspect) : 1);
  document.SetIntParameter("RadioPixels", mode == kPixels);
  document.SetIntParameter("RadioPercent", mode == kPercent);
  document.SetIntParameter("RadioActual", mode == kActual);
  // Only the active mode's fields are stored; the other two pairs are written as 0, the same shape
  // PresetText produces.
  const auto pair = [&](Mode m, int a, int b) {
    return mode == m ? std::pair(AtoI(GetDlgItemText(FieldId(a))), AtoI(GetDlgItemText(FieldId(b))))
                     : std::pair(0, 0);
  };
  const auto pixels = pair(kPixels, kPixW, kPixH);
  const auto percent = pair(kPercent, kPctW, kPctH);
  const auto actual = pair(kActual, kActW, kActH);
  document.SetIntParameter("EditPixelWidth", pixels.first);
  document.SetIntParameter("EditPixelHeight", pixels.second);
  document.SetIntParameter("EditPercentWidth", percent.first);
  document.SetIntParameter("EditPercentHeight", percent.second);
  document.SetIntParameter("EditActualWidth", actual.first);
  document.SetIntParameter("EditActualHeight", actual.second);
  document.Write(text);
}

void CResizeDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  // The percent presets need no ratio and pass 0; the pixel presets below pass 0.75, which is 480
  // / 640 and equally 768 / 1024.
  AddDefaultPreset(set, kIdsHalfSize, PresetText(1, 50, 50, 0));
  AddDefaultPreset(set, kIdsDoubleSize, PresetText(1, 200, 200, 0));
  AddDefaultPreset(set, kIds640, PresetText(0, 640, 480, 0.75));
  AddDefaultPreset(set, kIds800, PresetText(0, 800, 600, 0.75));
  AddDefaultPreset(set, kIds1024, PresetText(0, 1024, 768, 0.75));
}

int CResizeDlg::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  if (!ParseSettings(blob, &document)) return 0;
  // The settings live in the controls, so without a window nothing is applied and 0 is returned,
  // as for a blob that cannot be parsed.
  if (!IsCreated()) return 0;
  int value = 0;
  // A missing, negative or too large index leaves the current selection in place.
  const auto select = [&](UINT id, const char* name) {
    auto* combo = GetDlgItem<ui::ComboBox>(id);
    if (combo && ReadIntSetting(document, name, &value) && value >= 0 && value < combo->GetCount())
      combo->SetCurSel(value);
  };
  select(kUnit, "ActualUnit");
  if (ReadIntSetting(document, "ActualResolution", &value) && value >= 1) {
    resolution = std::min(value, kMaxResolution);
    if (auto* combo = GetDlgItem<ui::ComboBox>(kResolution)) {
      // A resolution that is in the list is selected there; any other, such as 150, is put in as
      // typed text.
      const int index = combo->FindStringExact(-1, FormatInt(resolution));
      if (index >= 0)
        combo->SetCurSel(index);
      else
        combo->SetWindowText(FormatInt(resolution));
    }
  }
  select(kRatio, "AspectRatioSel");
  select(kFilter, "Filter");
  double ratio = 0;
  // A missing, negative or non-finite ratio is ignored; 0 is accepted because it means the image's
  // own.
  if (document.GetFloatParameter("AspectRatio", &ratio) && std::isfinite(ratio) && ratio >= 0)
    aspectRatio = ratio;
  if (ReadIntSetting(document, "KeepAspectRatio", &value)) {
    CheckDlgButton(kKeepAspect, value ? 1 : 0);
    EnableDlgItem(kRatio, value != 0);
    if (value) ApplyAspectRatio();
  }
  const struct {
    const char* radio;
    Mode mode;
    const char* width;
    const char* height;
    int field;
  } radios[] = {
      {"RadioPixels", kPixels, "EditPixelWidth", "EditPixelHeight", kPixW},
      {"RadioPercent", kPercent, "EditPercentWidth", "EditPercentHeight", kPctW},
      {"RadioActual", kActual, "EditActualWidth", "EditActualHeight", kActW},
  };
  // Looks for the mode whose flag is set. With none set, the current mode and sizes stay; with
  // several, the last one wins.
  for (const auto& r : radios) {
    if (!ReadIntSetting(document, r.radio, &value) || !value) continue;
    // The mode comes before the texts, because the handlers they wake take the scale from the
    // active group.
    SetMode(r.mode);
    int sides[2] = {0, 0};
    ReadIntSetting(document, r.width, &sides[0]);
    ReadIntSetting(document, r.height, &sides[1]);
    // The spins read their buddies: the texts are their positions.
    for (int i = 0; i < 2; ++i) {
      // Written as typed: the handlers bring the other groups along.
      // (An unchanged text wakes no handler: it is run here then.)
      texts[std::size_t(r.field + i)].clear();
      SetDlgItemText(FieldId(r.field + i), FormatInt(sides[i]));
      // Emptying the cache beforehand makes the handler treat the text as new. If it ran, the
      // cache now holds this text; if not, it is still empty and the handler is called here. With
      // the ratio kept, the width is applied first and then the height, so the stored height has
      // the last word and the width is recomputed from it.
      if (texts[std::size_t(r.field + i)] != FormatInt(sides[i])) OnFieldChanged(r.field + i);
    }
  }
  SettingsChanged();
  return 1;
}

}  // namespace editor
