/*
 * Keeps the crop tool's rectangle, the two size edits and a height-over-width proportion in step.
 * The tool holds the rectangle in image pixels; the page holds the unit, the resolution and the
 * last accepted edit texts, and converts between them. Typing or spinning goes through OnSideTyped
 * to the tool, while dragging comes back through OnNotify and ShowSize, which write the edits with
 * `quiet` set so that the change does not return to the tool. Render and OnEstimate both take the
 * tool's rectangle, clamp it to the picture and cut it out. OnInitDialog has to select the tool
 * first, since Tool() answers null for any other.
 */
#include "editor/filters/pages/crop_dlg.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "editor/controls/fancy_slider.h"
#include "editor/controls/num_edit.h"
#include "editor/document/command_document.h"
#include "editor/filters/support_controls.h"
#include "editor/manager/edit_panel_seams.h"
#include "editor/manager/filter_cb.h"
#include "editor/tools/crop_tool.h"
#include "frames/host_app_cb.h"
#include "imaging/resize.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/spin.h"
#include "ui/window.h"

namespace editor {

namespace {

constexpr UINT kIdsTitle = 26623;
constexpr UINT kIdsOwnProportion = 26654, kIdsWallet = 26655, kIdsSquare = 26656;
constexpr UINT kIdsCustom = 26657;
constexpr UINT kIdsUnits[4] = {26658, 26659, 26660, 26661};
constexpr UINT kIdsOriginalSize = 26663;
constexpr UINT kIdsDimming = 26798;
// `value` is the second number over the first, height over width like `proportion`: "2 x 3" gives
// 3 / 2 = 1.5 and "4 x 3" gives 3 / 4 = 0.75. The text is both the list entry and the key
// OnProportionChosen looks up, so it must stay unique.
struct FixedProportion {
  const char* text;
  double value;
};
constexpr FixedProportion kFixed[] = {{"1 x 1", 1.0},  {"2 x 3", 1.5},  {"3 x 5", 5.0 / 3.0},
                                      {"4 x 3", 0.75}, {"4 x 5", 1.25}, {"4 x 6", 1.5},
                                      {"5 x 7", 1.4},  {"8 x 10", 1.25}};

// Reads the number at the start of the text after any leading blanks, which FormatValue's padding
// needs. Empty text, text that is no number, infinity and NaN all give 0.
double AtoF(const std::string& text) {
  const double v = std::strtod(text.c_str(), nullptr);
  return std::isfinite(v) ? v : 0.0;
}

// Whole pixels the way the page rounds them: add a half and truncate, held to the int range.
int ToPixels(double value) {
  // NaN would pass through the clamp unchanged, and converting it to int is undefined.
  if (!std::isfinite(value)) return 0;
  // The clamp stops one short of each int limit so that adding the half cannot leave the range.
  // 2.5 becomes 3 and 2.4 becomes 2; truncation goes towards zero, so -0.7 becomes 0.
  return int(std::clamp(value, double(INT_MIN) + 1.0, double(INT_MAX) - 1.0) + 0.5);
}

ui::DialogTemplate CropTemplate() {
  // The slider's window class is registered before the template that names it is built.
  CFancySlider::RegisterClass();
  using namespace ui::tpl;
  return Template(CCropDlg::kTemplateId)
      .Child()
      .Row(Stretch())  // the presets bar's place
      .Row(Check(CCropDlg::kForce, "固定裁切比例"))
      .Row(DropList(CCropDlg::kProportion).Stretch(), Check(CCropDlg::kLandscape, "橫向"))
      .Row(Line())
      .Row(Label("寬度"), Label("高度"), Label("單位"))
      // Five characters a size ("4096", "20.00") let the row fit the edit panel beside the
      // panel's scroll bar.
      .Row(Edit(CCropDlg::kWidth).Chars(5), Spin(CCropDlg::kWidthSpin).Range(-32768, 32767),
           Label("x"), Edit(CCropDlg::kHeight).Chars(5),
           Spin(CCropDlg::kHeightSpin).Range(-32768, 32767), DropList(CCropDlg::kUnits))
      .Row(Edit(CCropDlg::kResolution).Chars(6),
           Spin(CCropDlg::kResolutionSpin).Buddy(CCropDlg::kResolution, true), Label("點/英吋"))
      .Row(Label("", CCropDlg::kOriginal).Stretch())
      .Row(Push(CCropDlg::kEstimateButton, "估計新檔案大小"),
           Label("---", CCropDlg::kEstimate).Stretch())
      .Row(Custom(CCropDlg::kDimming, kFancySliderClassName).Stretch())
      .Row(Stretch());
}

}  // namespace

// The width and height edits become number edits that take a decimal point, for the print units;
// the resolution edit takes none. The estimate reports through a callback that captures this page
// and writes its text into the kEstimate label.
CCropDlg::CCropDlg()
    : CBuiltPage({kIdsTitle, 12700, {}}, CropTemplate()),
      estimate(this, [this](const std::string& text) { SetDlgItemText(kEstimate, text); }) {
  infoFlags = 134;
  infoOptions = 1;
  for (UINT id : {kWidth, kHeight})
    SetControlClass(id, [](QWidget* p, const ui::ControlTemplate&) {
      return new CNumEdit(CNumEdit::kAllowDecimal, p);
    });
  SetControlClass(kResolution,
                  [](QWidget* p, const ui::ControlTemplate&) { return new CNumEdit(0, p); });
}

CCropDlg::~CCropDlg() {
  // The estimate's callback writes to this page, so it is stopped while the page is still whole.
  estimate.Stop();
}

const ui::MessageMap& CCropDlg::BaseMap() {
  static const auto map = ui::MessageMap::For<CCropDlg>(ui::Dialog::BaseMap())
                              .Notify(kWidth, ui::EN_CHANGE, &CCropDlg::OnWidthTyped)
                              .Notify(kHeight, ui::EN_CHANGE, &CCropDlg::OnHeightTyped)
                              .Notify(kWidthSpin, ui::UDN_DELTAPOS, &CCropDlg::OnWidthSpin)
                              .Notify(kHeightSpin, ui::UDN_DELTAPOS, &CCropDlg::OnHeightSpin)
                              .Notify(kResolution, ui::EN_CHANGE, &CCropDlg::OnResolutionTyped)
                              .Notify(kUnits, ui::CBN_SELCHANGE, &CCropDlg::OnUnitChosen)
                              .Command(kForce, &CCropDlg::OnForce)
                              .Command(kLandscape, &CCropDlg::OnLandscape)
                              .Notify(kProportion, ui::CBN_SELCHANGE, &CCropDlg::OnProportionChosen)
                              .Message(WM_FANCYSLIDER_CHANGED, &CCropDlg::OnDimming)
                              .Command(kEstimateButton, &CCropDlg::OnEstimate);
  return map;
}

// Looked up afresh on each call and never stored, because the host's current tool can change. Null
// without a host or while another kind of tool is selected, so callers test it.
CCropTool* CCropDlg::Tool() const {
  return host ? dynamic_cast<CCropTool*>(host->GetTool()) : nullptr;
}

double CCropDlg::ConvertUnits(double value, int from, int to, double dotsPerInch) {
  if (from == to) return value;
  double factor = dotsPerInch;
  if (from != kPixels)
    factor = to != kPixels ? 1.0 : dotsPerInch;
  else
    factor = 1.0 / dotsPerInch;
  value *= factor;
  // The two centimetre factors are reciprocals of each other, as are the two millimetre ones
  // below, so a value converted there and back stays the same but for floating-point rounding.
  // Change them in pairs. Equal units returned above, so one branch at most applies in each pair.
  if (from == kCentimetres)
    value *= 0.3937;
  else if (to == kCentimetres)
    value *= 2.54000508001016;
  if (from == kMillimetres)
    value *= 0.0394;
  else if (to == kMillimetres)
    value *= 25.38071065989848;
  return value;
}

// Inches get two decimals, centimetres one, pixels and millimetres none. Short numbers are padded
// with blanks on the left: 1.5 inches becomes four blanks and "1.50". The widths are minimums, so
// longer numbers are not cut to them.
std::string CCropDlg::FormatValue(double value, int unit) {
  char buffer[64];
  const char* format = unit == kInches ? "%8.2f" : unit == kCentimetres ? "%7.1f" : "%5.0f";
  std::snprintf(buffer, sizeof buffer, format, std::isfinite(value) ? value : 0.0);
  return buffer;
}

// Right and bottom are capped first, because left and top are then compared with the capped
// values. In an 800 x 600 picture {-10, 50, 900, 700} becomes {0, 50, 800, 600}. A left edge
// beyond the right one goes to 0, not to the right edge.
RECT CCropDlg::ClampToImage(RECT r, int width, int height) {
  r.right = std::min<LONG>(r.right, width);
  r.bottom = std::min<LONG>(r.bottom, height);
  if (r.left < 0 || r.left > r.right) r.left = 0;
  if (r.top < 0 || r.top > r.bottom) r.top = 0;
  return r;
}

// The room runs from the rectangle's origin to the picture's far edge, not over the whole picture.
// With a picture 3000 pixels wide and the origin at 600, 2400 pixels are left, or 8 inches at 300
// dots per inch. Without a tool or a picture nothing fits, which makes typing and spinning do
// nothing.
bool CCropDlg::Fits(double value, bool width) const {
  const CCropTool* tool = Tool();
  const imaging::Dib* image = host ? host->GetImage(0) : nullptr;
  if (!tool || !image) return false;
  POINT origin{};
  tool->GetOrigin(&origin);
  const int room = width ? image->GetWidth() - origin.x : image->GetHeight() - origin.y;
  const double limit = ConvertUnits(room, kPixels, unit, resolution);
  return value >= 0 && value <= limit;
}

// Changes an edit without its change handler acting on it: OnSideTyped and OnResolutionTyped
// return at once while `quiet` is set. The former value is restored rather than cleared, so a
// Write inside another quiet stretch does not end it early.
void CCropDlg::Write(UINT id, const std::string& text) {
  const bool was = quiet;
  quiet = true;
  SetDlgItemText(id, text);
  quiet = was;
}

// Takes pixels and shows them in the current unit, so `unit` and `resolution` must be set before
// the call.
void CCropDlg::ShowSize(int width, int height) {
  // The texts first: the edits' handlers then see nothing new and leave the tool alone.
  widthText = FormatValue(ConvertUnits(width, kPixels, unit, resolution), unit);
  heightText = FormatValue(ConvertUnits(height, kPixels, unit, resolution), unit);
  Write(kWidth, widthText);
  Write(kHeight, heightText);
}

void CCropDlg::ShowToolSize() {
  if (const CCropTool* tool = Tool()) {
    SIZE size{};
    tool->GetSize(&size);
    ShowSize(size.cx, size.cy);
  }
}

bool CCropDlg::OnInitDialog() {
  if (host) {
    // The tool is selected before the rest of the set-up, as everything below that asks Tool()
    // depends on it. The page then attaches as an observer to receive OnNotify.
    host->SelectTool(kCropToolGuid);
    if (CEditViewTool* tool = host->GetTool()) tool->Attach(static_cast<IObserver*>(this));
  }
  CListedPage::OnInitDialog();
  SetDlgItemText(kEstimate, "---");
  CheckDlgButton(kForce, 0);
  CheckDlgButton(kLandscape, 0);
  EnableDlgItem(kLandscape, false);
  SetUpSlider(kDimming, kIdsDimming, -50, 0, -40);
  if (auto* list = GetDlgItem<ui::ComboBox>(kProportion)) {
    list->AddString(resources::LoadString(kIdsOwnProportion));
    for (const FixedProportion& fixed : kFixed) list->AddString(fixed.text);
    for (UINT id : {kIdsWallet, kIdsSquare, kIdsCustom}) list->AddString(resources::LoadString(id));
    list->SetCurSel(0);
  }
  EnableDlgItem(kProportion, false);
  const imaging::Dib* image = host ? host->GetImage(0) : nullptr;
  const int w = image ? image->GetWidth() : 0, h = image ? image->GetHeight() : 0;
  // Without a picture the proportion is 1, which avoids a division by zero.
  proportion = w > 0 ? double(h) / w : 1.0;
  CCropTool* tool = Tool();
  // The starting rectangle is the middle half of the picture each way: 1000 x 800 gives {250, 200,
  // 750, 600}.
  RECT rect{w / 4, h / 4, w / 2 + w / 4, h / 2 + h / 4};
  // A rectangle the user had marked in the view stays.
  if (tool && tool->IsFromSelection()) tool->GetRect(&rect);
  if (tool) tool->SetRect(rect.left, rect.top, rect.right, rect.bottom);
  if (auto* units = GetDlgItem<ui::ComboBox>(kUnits)) {
    for (UINT id : kIdsUnits) units->AddString(resources::LoadString(id));
    units->SetCurSel(0);
  }
  unit = kPixels;
  resolution = 300;
  if (auto* spin = GetDlgItem<ui::SpinButton>(kResolutionSpin)) {
    spin->SetRange(1, kMaxResolution);
    Write(kResolution, "300");
  }
  // The resolution plays no part while the unit is pixels; OnUnitChosen enables the field for the
  // print units.
  EnableDlgItem(kResolution, false);
  EnableDlgItem(kResolutionSpin, false);
  if (tool) tool->SetRect(rect.left, rect.top, rect.right, rect.bottom);
  ShowToolSize();
  if (host)
    if (IHostAppCB* app = host->GetHost()) app->FitImage();
  return true;
}

// Handles typing in either edit. `own` is the text last accepted for that side, so a text equal to
// it changes no size. A value that does not fit leaves the stored texts and the tool as they were,
// while the edit keeps what was typed.
void CCropDlg::OnSideTyped(bool width) {
  if (quiet || !IsCreated()) return;
  const UINT id = width ? kWidth : kHeight;
  const std::string text = GetDlgItemText(id);
  std::string& own = width ? widthText : heightText;
  std::string& other = width ? heightText : widthText;
  const double v = AtoF(text);
  double o = AtoF(other);
  if (!Fits(v, width)) return;
  if (text != own && IsDlgButtonChecked(kForce)) {
    // The proportion is height over width: at 1.5 a typed width of 400 gives height 600, and a
    // typed height of 600 gives width 400. If the derived side does not fit, the typed one is
    // refused too.
    o = width ? v * proportion : (proportion > 0 ? v / proportion : 0.0);
    if (!Fits(o, !width)) return;
    other = FormatValue(o, unit);
    Write(width ? kHeight : kWidth, other);
  }
  const double w = width ? v : o, h = width ? o : v;
  if (text != own) {
    own = text;
    // The tool gets both sides in whole pixels, whichever one was typed.
    if (CCropTool* tool = Tool())
      tool->SetSize(ToPixels(ConvertUnits(w, unit, kPixels, resolution)),
                    ToPixels(ConvertUnits(h, unit, kPixels, resolution)));
  }
  CheckDlgButton(kLandscape, w > h ? 1 : 0);
}

// One step is the last decimal FormatValue shows: 0.01 inch, 0.1 centimetre, or 1 for pixels and
// millimetres. The new value is worked out from the edit's text, not from the spin's own position.
void CCropDlg::OnSpin(UINT edit, ui::NotifyHeader& header, LRESULT& result) {
  result = 0;
  const double step = unit == kInches ? 0.01 : unit == kCentimetres ? 0.1 : 1.0;
  const double v =
      AtoF(GetDlgItemText(edit)) + step * static_cast<const ui::NMUPDOWN&>(header).iDelta;
  // Written without `quiet` on purpose: the edit's change handler then runs OnSideTyped, which
  // updates the other side and the tool.
  if (Fits(v, edit == kWidth)) SetDlgItemText(edit, FormatValue(v, unit));
}

void CCropDlg::OnResolutionTyped() {
  if (quiet || !IsCreated()) return;
  const std::string text = GetDlgItemText(kResolution);
  const long typed = std::strtol(text.c_str(), nullptr, 10);
  // Below 1 dot per inch the print units divide by zero: the field keeps its last good value.
  if (typed < 1) {
    // An empty field is left empty so that a new number can be typed into it.
    if (!text.empty()) Write(kResolution, std::to_string(resolution));
    return;
  }
  resolution = int(std::min<long>(typed, kMaxResolution));
  // The print size is kept and the pixel size follows: 4 inches are 1200 pixels at 300 dots per
  // inch and 600 at 150. In pixels ConvertUnits returns the value unchanged, so the size stays.
  if (CCropTool* tool = Tool())
    tool->SetSize(ToPixels(ConvertUnits(AtoF(widthText), unit, kPixels, resolution)),
                  ToPixels(ConvertUnits(AtoF(heightText), unit, kPixels, resolution)));
}

void CCropDlg::OnUnitChosen() {
  const auto* units = GetDlgItem<ui::ComboBox>(kUnits);
  if (!units || units->GetCurSel() < 0) return;
  const std::string text = units->GetLBText(units->GetCurSel());
  // The unit is found by the entry's text, so the list's order is free here; a text matching none
  // of the first three counts as millimetres.
  unit = text == resources::LoadString(kIdsUnits[0])   ? kPixels
         : text == resources::LoadString(kIdsUnits[1]) ? kInches
         : text == resources::LoadString(kIdsUnits[2]) ? kCentimetres
                                                       : kMillimetres;
  // The rectangle itself does not change with the unit; its pixel size is written again in the new
  // one.
  ShowToolSize();
  EnableDlgItem(kResolution, unit != kPixels);
  EnableDlgItem(kResolutionSpin, unit != kPixels);
  update();
}

// The tool works out the new size and hands it back, so the edits show the rectangle the tool
// really took, not one computed here.
void CCropDlg::FitToProportion() {
  if (CCropTool* tool = Tool()) {
    SIZE size{};
    tool->FitAspect(proportion, &size);
    ShowSize(size.cx, size.cy);
  }
}

// Ticking the box fits the rectangle at once. Unticking passes aspect 0, which releases the tool,
// and leaves the rectangle's size alone.
void CCropDlg::OnForce() {
  const bool on = IsDlgButtonChecked(kForce) != 0;
  EnableDlgItem(kProportion, on);
  EnableDlgItem(kLandscape, on);
  if (on)
    FitToProportion();
  else if (CCropTool* tool = Tool())
    tool->SetAspect(0);
}

void CCropDlg::OnLandscape() {
  // Swaps portrait and landscape: 1.25 becomes 0.8, and a second click brings 1.25 back. The guard
  // avoids dividing by zero.
  if (proportion > 0) proportion = 1.0 / proportion;
  FitToProportion();
}

void CCropDlg::OnProportionChosen() {
  auto* list = GetDlgItem<ui::ComboBox>(kProportion);
  if (!list) return;
  const int sel = list->GetCurSel();
  if (sel < 0) return;
  const std::string custom = resources::LoadString(kIdsCustom);
  // After a custom ratio is entered, its list entry carries the ratio, as in "(3x5)" behind the
  // name. No exact match therefore means the suffix is there, and the search by beginning finds
  // the entry. When another entry is chosen, the plain name is put back so that the custom entry
  // can be recognised by `custom` next time.
  if (list->FindStringExact(-1, custom) < 0) {
    const int old = list->FindString(-1, custom);
    if (old > 0 && old != sel) {
      list->DeleteString(old);
      list->InsertString(old, custom);
      // Deleting and inserting at the same index leaves the other indices as they were, so `sel`
      // still names the chosen entry.
      list->SetCurSel(sel);
    }
  }
  const std::string text = list->GetLBText(sel);
  const imaging::Dib* image = host ? host->GetImage(0) : nullptr;
  const int w = image ? image->GetWidth() : 0, h = image ? image->GetHeight() : 0;
  if (text == resources::LoadString(kIdsOwnProportion)) {
    if (w > 0) proportion = double(h) / w;
  } else if (text == resources::LoadString(kIdsWallet)) {
    proportion = 1.4;
  } else if (text == resources::LoadString(kIdsSquare)) {
    proportion = 1.0;
  } else if (text == custom) {
    CResizeCustomRatioDlg dialog(this);
    dialog.SetRatio(1, 1);
    // Each part may run up to the picture's longer side; the 1 keeps the range valid without a
    // picture.
    dialog.SetLimits(1, std::max({w, h, 1}));
    if (dialog.DoModal() == ui::IDOK) {
      int rw = 1, rh = 1;
      dialog.GetRatio(&rw, &rh);
      // The dialog gives width and height, the page stores height over width: 3 and 5 give 1.667.
      if (rw > 0) proportion = double(rh) / rw;
      char suffix[48];
      std::snprintf(suffix, sizeof suffix, "(%dx%d)", rw, rh);
      list->DeleteString(sel);
      list->InsertString(sel, custom + suffix);
      list->SetCurSel(sel);
    }
  } else {
    for (const FixedProportion& fixed : kFixed)
      if (text == fixed.text) proportion = fixed.value;
  }
  // The landscape tick turns the ratio over: "2 x 3" with 1.5 becomes 0.667, wider than high.
  if (IsDlgButtonChecked(kLandscape) && proportion > 0) proportion = 1.0 / proportion;
  FitToProportion();
}

LRESULT CCropDlg::OnDimming(WPARAM, LPARAM) {
  if (CCropTool* tool = Tool()) tool->SetDimLevel(SliderValue(kDimming, -40));
  return 0;
}

// Code 0 carries a RECT and changes the edits alone, never the tool, so the notice cannot come
// back round. Code 1 carries the double-click and needs no data.
void CCropDlg::OnNotify(int code, void* data) {
  if (code == 0 && data) {
    const RECT& r = *static_cast<const RECT*>(data);
    if (IsCreated()) ShowSize(r.right - r.left, r.bottom - r.top);
  } else if (code == 1) {
    // The filter host applies the crop when it hears of the double-click.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
      if (dynamic_cast<IFilterHostDlg*>(w)) {
        // Posted, not called, so the apply runs after the tool has finished with its double-click.
        // The nearest parent that is a filter host gets it, and the search ends there.
        if (ui::Window* window = ui::Window::FromWidget(w)) window->PostMessage(WM_FILTER_APPLY);
        break;
      }
  }
}

void CCropDlg::OnEstimate() {
  const imaging::Dib* image = host ? host->GetImage(0) : nullptr;
  const CCropTool* tool = Tool();
  if (!image || image->IsEmpty() || !tool) return;
  RECT rect{};
  tool->GetRect(&rect);
  // The estimate gets a crop of its own and takes over its ownership, so it does not depend on the
  // host's picture.
  std::unique_ptr<imaging::Dib> cropped(
      imaging::CropDib(image, ClampToImage(rect, image->GetWidth(), image->GetHeight())));
  if (!cropped) return;
  SetDlgItemText(kEstimate, FileSizeEstimate::kSpinner[0]);
  estimate.Start(std::move(cropped), 0, 0, encoderFormat);
}

// Answers a new picture, or null for an empty source or when the crop tool is not current. The
// rectangle is used unscaled, so the source must be in the same pixel coordinates as the tool.
imaging::Dib* CCropDlg::Render(const PageRender& run) {
  if (run.source->IsEmpty()) return nullptr;
  // An estimate still running is stopped before an application, which replaces the image.
  if (!run.preview) estimate.Stop();
  char size[64];
  std::snprintf(size, sizeof size, " %d x %d", run.source->GetWidth(), run.source->GetHeight());
  if (IsCreated()) SetDlgItemText(kOriginal, resources::LoadString(kIdsOriginalSize) + size);
  const CCropTool* tool = Tool();
  if (!host || !tool) return nullptr;
  RECT rect{};
  tool->GetRect(&rect);
  return imaging::CropDib(run.source,
                          ClampToImage(rect, run.source->GetWidth(), run.source->GetHeight()),
                          run.progress, run.context);
}

// Lists are stored by index, with "nothing chosen" (-1) written as 0, and the rectangle in image
// pixels whatever the unit. Before the page's controls exist, the ticks are written as 0 and the
// texts empty.
void CCropDlg::Serialize(std::string* text) {
  if (!text) return;
  const auto* list = GetDlgItem<ui::ComboBox>(kProportion);
  const auto* units = GetDlgItem<ui::ComboBox>(kUnits);
  RECT rect{};
  if (const CCropTool* tool = Tool()) tool->GetRect(&rect);
  CommandDocument document;
  document.Create(kCommand);
  document.SetIntParameter("CropPortion", IsCreated() ? IsDlgButtonChecked(kForce) : 0);
  document.SetIntParameter("CropLandscape", IsCreated() ? IsDlgButtonChecked(kLandscape) : 0);
  document.SetIntParameter("Proportion", list ? std::max(list->GetCurSel(), 0) : 0);
  document.SetIntParameter("Units", units ? std::max(units->GetCurSel(), 0) : 0);
  document.SetStringParameter("Width", IsCreated() ? GetDlgItemText(kWidth).c_str() : "");
  document.SetStringParameter("Height", IsCreated() ? GetDlgItemText(kHeight).c_str() : "");
  document.SetStringParameter("DPI", IsCreated() ? GetDlgItemText(kResolution).c_str() : "");
  document.SetIntParameter("RectLeft", rect.left);
  document.SetIntParameter("RectTop", rect.top);
  document.SetIntParameter("RectRight", rect.right);
  document.SetIntParameter("RectBottom", rect.bottom);
  document.Write(text);
}

int CCropDlg::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  if (!ParseSettings(blob, &document) || !IsCreated()) return 0;
  RECT rect{};
  // The present rectangle fills in for edges the settings do not name. It is read here, before the
  // calls below can alter the tool's size.
  if (const CCropTool* tool = Tool()) tool->GetRect(&rect);
  int left = rect.left, top = rect.top, right = rect.right, bottom = rect.bottom;
  ReadIntSetting(document, "RectLeft", &left);
  ReadIntSetting(document, "RectTop", &top);
  ReadIntSetting(document, "RectRight", &right);
  ReadIntSetting(document, "RectBottom", &bottom);
  int force = 0, landscape = 0, index = -1;
  ReadIntSetting(document, "CropPortion", &force);
  ReadIntSetting(document, "CropLandscape", &landscape);
  if (auto* list = GetDlgItem<ui::ComboBox>(kProportion);
      list && ReadIntSetting(document, "Proportion", &index) && index >= 0 &&
      index < list->GetCount())
    list->SetCurSel(index);
  if (auto* units = GetDlgItem<ui::ComboBox>(kUnits);
      units && ReadIntSetting(document, "Units", &index) && index >= 0 && index < units->GetCount())
    units->SetCurSel(index);
  char text[10] = {};
  // Written without `quiet`, so OnResolutionTyped takes the number into `resolution` before
  // OnUnitChosen converts sizes with it.
  if (document.GetStringParameter("DPI", text, sizeof text)) SetDlgItemText(kResolution, text);
  CheckDlgButton(kForce, force ? 1 : 0);
  CheckDlgButton(kLandscape, landscape ? 1 : 0);
  OnForce();
  OnUnitChosen();
  for (const auto& [name, id] : {std::pair("Width", kWidth), std::pair("Height", kHeight)}) {
    char side[10] = {};
    if (document.GetStringParameter(name, side, sizeof side)) SetDlgItemText(id, side);
  }
  if (CCropTool* tool = Tool()) {
    // The stored rectangle is set last. OnForce and the side texts above may have resized the
    // tool's rectangle, and this puts the saved edges in place.
    tool->SetRect(left, top, right, bottom);
    // The proportion comes from the stored edges, height over width; a rectangle without width
    // gives 0 instead of a division by zero.
    tool->SetAspect(right > left ? (double(bottom) - top) / (double(right) - left) : 0.0);
  }
  SettingsChanged();
  return 1;
}

void CCropDlg::ResetToDefaults() {
  // The cast picks the view overload of Attach; OnInitDialog uses the observer one. No control or
  // field of the page is changed here.
  if (CCropTool* tool = Tool()) tool->Attach(static_cast<CEditDIBView*>(nullptr));
}

}  // namespace editor
