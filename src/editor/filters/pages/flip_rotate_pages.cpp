/*
 * Implements two pages that turn user input into a changed picture: one mirrors it according to
 * two check boxes, the other rotates it by an angle. The flip page keeps its state in the boxes
 * themselves. The rotation page keeps it in angle, which the radios, the edit, the dial and a line
 * drawn with the tool all feed, and Render reads that field rather than the controls. Since
 * writing to the edit runs its change handler, spinGuard and inLineButton mark the page's own
 * updates, so that they do not overwrite the angle or end line drawing.
 */
#include "editor/filters/pages/flip_rotate_pages.h"

#include <QIcon>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "editor/controls/num_edit.h"
#include "editor/document/command_document.h"
#include "editor/manager/filter_cb.h"
#include "editor/tools/rotate_angle_tool.h"
#include "foundation/controls/angle_control.h"
#include "foundation/controls/color_picker.h"
#include "imaging/effects/red_eye_rotate.h"
#include "imaging/pixel_format.h"
#include "imaging/rotate_flip.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"
#include "ui/controls/spin.h"
#include "ui/icons.h"

namespace editor {

namespace {

constexpr UINT kIdsFlipTitle = 26647, kIdsRotateTitle = 26628;
// Right angles are taken when the angle is this close to one.
constexpr double kRightAngleSlack = 0.01;
// The text of the angle edit holds up to this many characters (and its terminator).
constexpr int kCustomAngleChars = 9;

ui::DialogTemplate FlipTemplate() {
  using namespace ui::tpl;
  using D = CFlipDlg;
  return Template(D::kTemplateId)
      .Child()
      .Row(Stretch())  // the presets bar's place
      .Row(Check(D::kVertical, "垂直翻轉"))
      .Row(Check(D::kHorizontal, "水平翻轉"))
      .Row(Stretch());
}

ui::DialogTemplate RotateTemplate() {
  // The template below names both control classes, so they are registered before it is built.
  foundation::RegisterAngleControlClass();
  foundation::RegisterColorPickerClasses();
  using namespace ui::tpl;
  using D = CRotateAngleDlg;
  return Template(D::kTemplateId)
      .Child()
      .Row(Stretch())  // the presets bar's place
      .Row(Radio(D::kRadioNone, "不旋轉").Group(), Radio(D::kRadioLeft, "向左 90°"))
      .Row(Radio(D::kRadio180, "180°"), Radio(D::kRadioRight, "向右 90°"))
      .Row(Radio(D::kRadioCustom, "自訂角度"), Edit(D::kAngleEdit).Chars(7),
           Spin(D::kAngleSpin).Buddy(D::kAngleEdit, true).Range(0, 359))
      .Row(Custom(D::kDial, foundation::kAngleControlClassName), Stretch())
      .Row(Label("背景顏色:", D::kColourLabel),
           Custom(D::kColourPicker, foundation::kColorPickerClassName))
      .Row(Label("沿線拉直:"), Check(D::kPlumbLine, "|"), Check(D::kLevelLine, "-"), Stretch())
      .Row(Stretch());
}

double AtoF(const std::string& text) {
  return std::strtod(text.c_str(), nullptr);
}

// An angle as the edit shows it: up to two decimals, no trailing zeros.
std::string AngleText(double angle) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", angle);
  // The decimal point stops the stripping of zeros, so whole numbers keep theirs: "100.00" becomes
  // "100." and then "100", while "12.50" becomes "12.5". A tiny negative angle prints as "-0.00"
  // and ends as "0".
  std::string text = buffer;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text == "-0" ? "0" : text;
}

// Builds a preset with the same four parameters that Serialize writes and ReadSettings reads; a
// name changed in one place has to change in all three.
std::string RotatePreset(int radio, double angle, const char* custom) {
  CommandDocument document;
  document.Create(CRotateAngleDlg::kCommand);
  document.SetIntParameter("AngleRadio", radio);
  document.SetFloatParameter("Angle", angle);
  document.SetIntParameter("Color", 0);
  document.SetStringParameter("CustomAngle", custom);
  std::string text;
  document.Write(&text);
  return text;
}

}  // namespace

// ---- flip -------------------------------------------------------------------------------------

CFlipDlg::CFlipDlg() : CBuiltPage({kIdsFlipTitle, 12850, {}}, FlipTemplate()) {
  infoFlags = 71;
  infoOptions = 37;
}

const ui::MessageMap& CFlipDlg::BaseMap() {
  using D = CFlipDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Command(kVertical, &D::OnBox)
                              .Command(kHorizontal, &D::OnBox);
  return map;
}

imaging::Dib* CFlipDlg::Render(const PageRender& run) {
  if (run.source->IsEmpty()) return nullptr;
  // FlipDib takes the horizontal flag first. Box gives 0 while the dialog is not created, so the
  // picture is then not mirrored at all.
  return imaging::FlipDib(run.source, Box(kHorizontal), Box(kVertical), run.progress, run.context);
}

void CFlipDlg::Serialize(std::string* text) {
  if (text)
    *text = IntDocument(kCommand, {{"Vertical", Box(kVertical)}, {"Horizontal", Box(kHorizontal)}});
}

int CFlipDlg::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  // The boxes are the page's only store for these settings, so without a created dialog there is
  // nowhere to put them and 0 is returned.
  if (!ParseSettings(blob, &document) || !IsCreated()) return 0;
  int vertical = 0, horizontal = 0;
  ReadIntSetting(document, "Vertical", &vertical);
  ReadIntSetting(document, "Horizontal", &horizontal);
  CheckDlgButton(kVertical, vertical ? 1 : 0);
  CheckDlgButton(kHorizontal, horizontal ? 1 : 0);
  SettingsChanged();
  return 1;
}

void CFlipDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  AddDefaultPreset(set, kIdsMirror, IntDocument(kCommand, {{"Vertical", 0}, {"Horizontal", 1}}));
}

void CFlipDlg::ResetToDefaults() {
  if (!IsCreated()) return;
  CheckDlgButton(kVertical, 0);
  CheckDlgButton(kHorizontal, 0);
  SettingsChanged();
}

int CFlipDlg::IsModified() {
  return Box(kVertical) || Box(kHorizontal) ? 1 : 0;
}

// ---- rotate by an angle -----------------------------------------------------------------------

CRotateAngleDlg::CRotateAngleDlg()
    : CBuiltPage({kIdsRotateTitle, 12800, {}, kIdsPresetKey}, RotateTemplate()) {
  infoFlags = 71;
  infoOptions = 37;
  // Set in the constructor so that the choice is in place before the dialog makes its controls.
  SetControlClass(kAngleEdit, [](QWidget* p, const ui::ControlTemplate&) {
    return new CNumEdit(CNumEdit::kAllowDecimal, p);
  });
}

const ui::MessageMap& CRotateAngleDlg::BaseMap() {
  using D = CRotateAngleDlg;
  // The range covers the four consecutive ids 26384 to 26387. The "no rotation" radio has the id
  // 26415, outside that range, and so needs its own entry.
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .CommandRange(kRadioLeft, kRadioCustom, &D::OnRadio)
                              .Command(kRadioNone, &D::OnRadioNone)
                              .Notify(kAngleEdit, ui::EN_CHANGE, &D::OnAngleTyped)
                              .Message(foundation::WM_ANGLE_CHANGED, &D::OnDialChanged)
                              .Message(foundation::WM_COLORPICKER_CHANGED, &D::OnColourChanged)
                              .Command(kPlumbLine, &D::OnPlumbLine)
                              .Command(kLevelLine, &D::OnLevelLine);
  return map;
}

double CRotateAngleDlg::NormalizeAngle(double value) {
  // The remainder gives what repeated steps of 360 would, without a loop that a typed "1e300"
  // could keep going for ever.
  if (!std::isfinite(value)) return 0.0;
  // fmod keeps the sign of its first operand, so -90 stays -90 here and becomes 270 by the next
  // step. A tiny negative remainder can round up to exactly 360 when 360 is added, which the last
  // step turns into 0.
  double r = std::fmod(value, 360.0);
  if (r < 0) r += 360.0;
  if (r >= 360.0) r -= 360.0;
  return r;
}

// Null when the page has no host or another kind of tool is selected; the callers test for it and
// then just update the page's own controls.
CRotateAngleTool* CRotateAngleDlg::Tool() const {
  return host ? dynamic_cast<CRotateAngleTool*>(host->GetTool()) : nullptr;
}

bool CRotateAngleDlg::OnInitDialog() {
  CListedPage::OnInitDialog();
  const std::pair<UINT, UINT> lines[] = {{kPlumbLine, kPlumbIcon}, {kLevelLine, kLevelIcon}};
  for (const auto& [id, icon] : lines) {
    auto* button = GetDlgItem<ui::Button>(id);
    if (!button) continue;
    if (const QPixmap picture = ui::LoadAlphaIconPixmap(icon); !picture.isNull())
      button->SetIcon(QIcon(picture));
    button->setIconSize(QSize(16, 16));
  }
  // Six characters are enough for the longest angle with two decimals, such as "359.99".
  if (auto* edit = GetDlgItem<ui::Edit>(kAngleEdit)) edit->LimitText(kCustomAngleChars - 3);
  SendDlgItemMessage(kColourPicker, foundation::WM_COLORPICKER_SETCOLOR, 0,
                     LPARAM(backgroundColor));
  // OnDialChanged reads lParam as a pointer to a double, so the dial has to be switched to
  // reporting doubles.
  SendDlgItemMessage(kDial, foundation::WM_ANGLE_REPORTDOUBLE, 0, 1);
  if (auto* spin = GetDlgItem<ui::SpinButton>(kAngleSpin)) {
    spin->SetRange(0, 359);
    spin->SetWrap(true);
  }
  SelectAngleType(kNone);
  return true;
}

void CRotateAngleDlg::SetEditText(const std::string& text) {
  SetDlgItemText(kAngleEdit, text);
}

void CRotateAngleDlg::ShowDial() {
  // The dial's scale is a quarter turn ahead of the page's: angle 0 is shown at 90, and 300 at 30.
  // OnDialChanged takes the 90 off again, so the two must change together. The message gets the
  // address of a local, which is valid just during the call.
  double shown = NormalizeAngle(angle + 90.0);
  SendDlgItemMessage(kDial, foundation::WM_ANGLE_SETANGLEDOUBLE, 0, LPARAM(&shown));
}

void CRotateAngleDlg::UpdateColourEnabling() {
  // The editor holds no second image to turn alike, so the corners always take the colour.
  SendDlgItemMessage(kColourPicker, foundation::WM_COLORPICKER_ENABLE, 0, 1);
  EnableDlgItem(kColourLabel, true);
  if (QWidget* dial = GetDlgItem(kDial)) dial->update();
}

void CRotateAngleDlg::ExitLineMode() {
  // StartLine selects the custom type while it sets up drawing, and that call comes through here;
  // without this test it would switch off the mode being started.
  if (inLineButton) return;
  if (CRotateAngleTool* tool = Tool()) {
    tool->SetCursorKind(2);
    tool->SetActive(0);
  }
  if (IsCreated()) {
    CheckDlgButton(kPlumbLine, 0);
    CheckDlgButton(kLevelLine, 0);
  }
}

void CRotateAngleDlg::SelectAngleType(int type) {
  if (!IsCreated()) return;
  // The clamped value is the index into radios below, so a type read from stored settings cannot
  // reach outside the table.
  angleType = std::clamp(type, int(kNone), int(kCustom));
  ExitLineMode();
  for (UINT id : {kRadioNone, kRadioLeft, kRadio180, kRadioRight, kRadioCustom})
    CheckDlgButton(id, 0);
  if (!inLineButton) {
    CheckDlgButton(kPlumbLine, 0);
    CheckDlgButton(kLevelLine, 0);
  }
  UpdateColourEnabling();
  static constexpr UINT radios[] = {kRadioNone, kRadioLeft, kRadio180, kRadioRight, kRadioCustom};
  static constexpr const char* texts[] = {"0", "90", "180", "270"};
  CheckDlgButton(radios[angleType], 1);
  // For a right angle the text carries the value: the edit's change handler reads it back into
  // angle, so kRight ends with 270. The custom type has no entry in texts and keeps what the edit
  // holds.
  if (angleType != kCustom) SetEditText(texts[angleType]);
  SettingsChanged();
  update();
}

void CRotateAngleDlg::OnRadio(UINT id) {
  const int type = id == kRadioNone    ? kNone
                   : id == kRadioLeft  ? kLeft
                   : id == kRadio180   ? k180
                   : id == kRadioRight ? kRight
                                       : kCustom;
  SelectAngleType(type);
}

void CRotateAngleDlg::OnAngleTyped() {
  // Set while UpdateAngleEdit writes the spin and the edit; reading the rounded text back would
  // lose decimals of angle.
  if (spinGuard || !IsCreated()) return;
  ExitLineMode();
  // Whatever was typed ("abc", "1e9", "-720") becomes an angle in [0, 360).
  angle = NormalizeAngle(AtoF(GetDlgItemText(kAngleEdit)));
  ShowDial();
  // An angle such as 45 moves the selection to the custom radio. This cannot loop, because
  // SelectAngleType leaves the edit's text alone for the custom type.
  if (std::fmod(angle, 90.0) >= kRightAngleSlack && !IsDlgButtonChecked(kRadioCustom))
    SelectAngleType(kCustom);
  SettingsChanged();
}

LRESULT CRotateAngleDlg::OnDialChanged(WPARAM, LPARAM lParam) {
  const auto* reported = reinterpret_cast<const double*>(lParam);
  if (!reported) return 0;
  ExitLineMode();
  const double candidate = NormalizeAngle(*reported - 90.0);
  // A report within 0.01 of the present angle is dropped: with angle 30, a dial value of 120.004
  // gives 30.004 and changes nothing. Line drawing has already been ended by then.
  if (std::fabs(candidate - angle) < kRightAngleSlack) return 0;
  angle = candidate;
  if (std::fmod(angle, 90.0) >= kRightAngleSlack && !IsDlgButtonChecked(kRadioCustom)) {
    angleType = kCustom;
    CheckDlgButton(kRadioCustom, 1);
  }
  UpdateAngleEdit();
  SettingsChanged();
  return 0;
}

LRESULT CRotateAngleDlg::OnColourChanged(WPARAM, LPARAM) {
  // The mask keeps the three colour bytes of the COLORREF and clears the top one.
  backgroundColor =
      COLORREF(SendDlgItemMessage(kColourPicker, foundation::WM_COLORPICKER_GETCOLOR)) & 0xFFFFFF;
  SettingsChanged();
  return 0;
}

void CRotateAngleDlg::UpdateAngleEdit() {
  if (!IsCreated()) return;
  ShowDial();
  spinGuard = 1;
  // The spin holds whole degrees from 0 to 359: 359.7 rounds to 360, which the remainder turns
  // into 0. The edit is the spin's buddy, so the text with decimals is written after it.
  if (auto* spin = GetDlgItem<ui::SpinButton>(kAngleSpin)) spin->SetPos(int(angle + 0.5) % 360);
  spinGuard = 0;
  // The edit's handler takes the angle back from the text; the shown text is the angle.
  const double kept = angle;
  const int kType = angleType;
  spinGuard = 1;
  SetEditText(AngleText(angle));
  spinGuard = 0;
  angle = kept;
  angleType = kType;
}

void CRotateAngleDlg::StartLine(int reference) {
  // Held until the end of the method, because selecting the type and changing the edit can both
  // lead to ExitLineMode.
  inLineButton = 1;
  // Remembered for OnNotify, which needs to know whether the drawn line is to become plumb (1) or
  // level (0).
  lineReference = reference;
  const UINT pressed = reference ? kPlumbLine : kLevelLine;
  const UINT other = reference ? kLevelLine : kPlumbLine;
  if (!IsDlgButtonChecked(kRadioCustom)) SelectAngleType(kCustom);
  if (CRotateAngleTool* tool = Tool()) {
    tool->SetCursorKind(reference ? 0 : 1);
    tool->SetActive(1);
  }
  // The angle of an earlier line or entry is dropped, so drawing starts from an unturned picture.
  angle = 0;
  angleType = kCustom;
  UpdateAngleEdit();
  CheckDlgButton(pressed, 1);
  CheckDlgButton(other, 0);
  if (QWidget* dial = GetDlgItem(kDial)) dial->update();
  inLineButton = 0;
}

void CRotateAngleDlg::OnNotify(int code, void* data) {
  if (code != 0 || !data) return;
  const double x = *static_cast<const double*>(data);
  if (!std::isfinite(x)) return;
  // For a plumb line the sign of x picks the base: 30 gives 300, -30 gives 60, and 0 gives 90. For
  // a level line x is added to a full turn, so -5 gives 355.
  if (lineReference)
    angle = x == 0 ? 90.0 : x > 0 ? 270.0 + x : 90.0 + x;
  else
    angle = 360.0 + x;
  if (IsCreated()) {
    CheckDlgButton(kPlumbLine, 0);
    CheckDlgButton(kLevelLine, 0);
  }
  UpdateAngleEdit();
  ExitLineMode();
  SettingsChanged();
  update();
}

void CRotateAngleDlg::Activate() {
  if (!host) return;
  host->SelectTool(kRotateAngleToolGuid);
  // The tool is fetched after SelectTool, so the page attaches to the newly selected one; as its
  // observer the page can receive the drawn line's angle in OnNotify.
  if (CEditViewTool* tool = host->GetTool()) tool->Attach(static_cast<IObserver*>(this));
  if (IsCreated()) {
    CheckDlgButton(kPlumbLine, 0);
    CheckDlgButton(kLevelLine, 0);
  }
}

// Turns right angles with RotateDib and all others with RotateDibByAngle. Both get the angle in
// the opposite sense to the page's counter-clockwise one: 90 is passed as 270, and 45 as 315. The
// source is never freed here.
imaging::Dib* CRotateAngleDlg::RotateByPageAngle(const imaging::Dib* source, double value,
                                                 COLORREF fill, imaging::DibProgressProc progress,
                                                 imaging::DibProgressContext context) {
  if (!source || source->IsEmpty()) return nullptr;
  const double a = NormalizeAngle(value);
  // An angle such as 90.005 is taken as 90, which spares the picture the fill colour and a
  // conversion of its format.
  if (std::fmod(a, 90.0) < kRightAngleSlack)
    return imaging::RotateDib(source, 360 - int(a + 0.5), progress, context);
  const int format = source->GetPixelFormat();
  if (format == 40 || format == 48 || format == 80)
    return imaging::RotateDibByAngle(source, ReverseAngle(a), 1, fill, progress, context);
  // Other formats turn as 24-bit colour and come back to their own format.
  imaging::Dib* wide = imaging::ConvertDibFormat(source, 40, progress, context);
  if (!wide) return nullptr;
  // The conversion may hand back the source itself, which belongs to the caller; owning it here
  // would delete the caller's picture.
  std::unique_ptr<imaging::Dib> owned(wide == source ? nullptr : wide);
  std::unique_ptr<imaging::Dib> turned(
      imaging::RotateDibByAngle(wide, ReverseAngle(a), 1, fill, progress, context));
  // The 24-bit copy is freed before converting back, so that three large pictures are not held at
  // once.
  owned.reset();
  if (!turned) return nullptr;
  imaging::Dib* back = imaging::ConvertDibFormat(turned.get(), format, progress, context);
  // When no conversion was needed, back is the picture turned owns. Releasing it keeps it alive
  // for the caller; otherwise it would be deleted on return. A failed conversion returns null and
  // turned is freed.
  if (back == turned.get()) return turned.release();
  return back;
}

imaging::Dib* CRotateAngleDlg::Render(const PageRender& run) {
  if (run.source->IsEmpty()) return nullptr;
  return RotateByPageAngle(run.source, angle, backgroundColor, run.progress, run.context);
}

void CRotateAngleDlg::Serialize(std::string* text) {
  if (!text) return;
  CommandDocument document;
  document.Create(kCommand);
  document.SetIntParameter("AngleRadio", angleType);
  // Rounded to two decimals like the edit's text: 33.333 becomes 3333.8 after scaling and adding a
  // half, then 3333, and is stored as 33.33.
  document.SetFloatParameter("Angle", std::floor(angle * 100 + 0.5) / 100);
  document.SetIntParameter("Color", int(backgroundColor));
  document.SetStringParameter("CustomAngle",
                              IsCreated() ? GetDlgItemText(kAngleEdit).c_str() : "0");
  document.Write(text);
}

int CRotateAngleDlg::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  if (!ParseSettings(blob, &document) || !IsCreated()) return 0;
  int type = angleType, colour = int(backgroundColor);
  ReadIntSetting(document, "AngleRadio", &type);
  double stored = angle;
  document.GetFloatParameter("Angle", &stored);
  ReadIntSetting(document, "Color", &colour);
  char custom[kCustomAngleChars] = {};
  const bool hasCustom = document.GetStringParameter("CustomAngle", custom, kCustomAngleChars);
  backgroundColor = COLORREF(colour) & 0xFFFFFF;
  SendDlgItemMessage(kColourPicker, foundation::WM_COLORPICKER_SETCOLOR, 0,
                     LPARAM(backgroundColor));
  SelectAngleType(std::clamp(type, int(kNone), int(kCustom)));
  if (hasCustom) SetEditText(custom);
  // Assigned last on purpose: selecting the type and writing the custom text both run the edit's
  // handler, which sets angle from the text. The stored number is the one to keep.
  angle = NormalizeAngle(stored);
  ShowDial();
  SettingsChanged();
  return 1;
}

void CRotateAngleDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  AddDefaultPreset(set, kIdsUpsideDown, RotatePreset(k180, 180, "180"));
  AddDefaultPreset(set, kIdsFortyFive, RotatePreset(kCustom, 45, "45"));
  // The quarter turn of this preset is to the left: its radio says so too.
  AddDefaultPreset(set, kIdsNinety, RotatePreset(kLeft, 90, "90"));
}

void CRotateAngleDlg::ResetToDefaults() {
  if (!IsCreated()) return;
  angle = 0;
  angleType = kNone;
  for (UINT id : {kRadioNone, kRadioLeft, kRadio180, kRadioRight, kRadioCustom})
    CheckDlgButton(id, id == kRadioNone);
  // The fields are set directly and the edit is written under the guard, so its handler does not
  // run the change handling a second time.
  UpdateAngleEdit();
  UpdateColourEnabling();
  SettingsChanged();
}

int CRotateAngleDlg::IsModified() {
  // The angle alone decides; a different background colour with no rotation does not count as a
  // change.
  return std::fabs(angle) >= kRightAngleSlack ? 1 : 0;
}

}  // namespace editor
