/*
 * Builds small composite controls and dialogs and puts them into a page that already exists. Each
 * wrapper is set up with Init, then ReplaceControl creates the real widgets in a frame, swaps that
 * frame in for a placeholder and registers the children the page listens to; until then its child
 * pointers are null and its getters and setters cope with that. The two dialogs keep their numbers
 * in members, show them when they open and take the edits' text back when they close with OK. The
 * gradient strip paints itself from a channel code and a direction, and a few free functions
 * convert numbers and make or read images.
 */
#include "editor/filters/support_controls.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "editor/controls/num_edit.h"
#include "editor/dib_pixel.h"
#include "foundation/controls/angle_control.h"
#include "foundation/controls/color_picker.h"
#include "imaging/colour/colour_space.h"
#include "ui/controls/buttons.h"
#include "ui/controls/edit.h"
#include "ui/controls/spin.h"
#include "ui/dialog_template.h"

namespace editor {

namespace {

// Puts `replacement` where `placeholder` was (in its parent's layout when it has one, else at
// its rectangle). The placeholder is hidden and left to die with its parent: the dialog that
// built it still answers its id with it.
bool TakePlace(QWidget* placeholder, QWidget* replacement) {
  // Without a parent there is neither a layout nor a rectangle to take over, so nothing has been
  // changed when this returns false.
  if (!placeholder || !placeholder->parentWidget()) return false;
  QWidget* parent = placeholder->parentWidget();
  replacement->setParent(parent);
  // The rectangle matters when no layout manages the placeholder; a layout sets its own geometry
  // later.
  replacement->setGeometry(placeholder->geometry());
  if (QLayout* layout = parent->layout()) {
    // replaceWidget hands the old layout item to the caller, so it is deleted here. That frees
    // only the item, not the placeholder widget. The result is null when the placeholder is not in
    // this layout, and then the copied rectangle stands.
    if (QLayoutItem* old = layout->replaceWidget(placeholder, replacement)) delete old;
  }
  placeholder->hide();
  // Qt hides a widget when setParent is called on it, so it has to be shown explicitly.
  replacement->show();
  return true;
}

// Registers a child made by code with the dialog it sits in, so GetDlgItem finds it.
void Register(QWidget* control, UINT id) {
  ui::SetControlId(control, id);
  // The walk stops at the nearest enclosing dialog, so a page nested in another dialog gets the
  // control and the outer dialog does not. With no dialog above it, the control only carries its
  // id.
  for (QWidget* w = control->parentWidget(); w; w = w->parentWidget())
    if (auto* dialog = dynamic_cast<ui::Dialog*>(w)) {
      dialog->AddControl(id, control);
      return;
    }
}

}  // namespace

std::string TwoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof(text), "%.2f", value);
  return text;
}

// Commas become points before strtod reads the text, so "12,5" gives 12.5. "1,234.5" turns into
// "1.234.5", where reading stops at the second point, and is refused. On failure *value is left
// untouched, which lets callers keep a fallback in it.
bool ParseDecimal(const std::string& text, double* value) {
  std::string dotted = text;
  std::replace(dotted.begin(), dotted.end(), ',', '.');
  const char* begin = dotted.c_str();
  char* end = nullptr;
  const double v = std::strtod(begin, &end);
  // end equals begin when no number was found, as with empty text. The finite test refuses "inf",
  // "nan" and numbers too large for a double, such as "1e999".
  if (end == begin || !std::isfinite(v)) return false;
  while (*end == ' ') ++end;
  // Trailing spaces have been skipped, so anything left is foreign text: "12.5 " passes and
  // "12.5%" does not.
  if (*end != '\0') return false;
  if (value) *value = v;
  return true;
}

// ---- the colour composite ---------------------------------------------------------------------

void CColorPickerWrapper::Init(bool checkBox, const std::string& newLabel,
                               const std::string& newCheckText, void* /*module*/, int checked) {
  hasCheck = checkBox;
  label = newLabel;
  if (checkBox) checkText = newCheckText;
  initialCheck = checked;
}

// Fills frame, picker and, in the check box form, check. The other form leaves check null, and the
// check box methods use that to tell the forms apart.
bool CColorPickerWrapper::ReplaceControl(QWidget* placeholder) {
  if (!placeholder || !placeholder->parentWidget()) return false;
  QWidget* parent = placeholder->parentWidget();
  if (hasCheck) {
    auto* group = new ui::GroupBox(label, parent);
    auto* row = new QHBoxLayout(group);
    check = new ui::CheckBox(checkText, false, group);
    picker = new foundation::ColorPicker(group);
    picker->setFixedSize(60, 20);
    row->addWidget(check);
    row->addSpacing(10);
    row->addWidget(picker);
    row->addStretch(1);
    frame = group;
  } else {
    frame = new QWidget(parent);
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    auto* text = new QLabel(QString::fromStdString(label), frame);
    picker = new foundation::ColorPicker(frame);
    picker->setFixedSize(60, 20);
    row->addWidget(text);
    row->addSpacing(20);
    row->addWidget(picker);
    row->addStretch(1);
  }
  if (!TakePlace(placeholder, frame)) return false;
  // Going through SetImageChecked rather than the check box alone also brings the picker to the
  // matching enabled state.
  if (check) {
    Register(check, kImageCheck);
    SetImageChecked(initialCheck);
  }
  return true;
}

// Gives 0, which is black as a COLORREF, before the picker exists.
COLORREF CColorPickerWrapper::GetColor() const {
  return picker ? COLORREF(picker->SendMessage(foundation::WM_COLORPICKER_GETCOLOR)) : 0;
}

void CColorPickerWrapper::SetColor(COLORREF colour) {
  if (picker) picker->SendMessage(foundation::WM_COLORPICKER_SETCOLOR, 0, LPARAM(colour));
}

// Exactly 1 counts as checked; a missing box or another state gives 0.
int CColorPickerWrapper::IsImageChecked() const {
  return check && check->GetCheck() == 1 ? 1 : 0;
}

void CColorPickerWrapper::SetImageChecked(int state) {
  if (!check) return;
  check->SetCheck(state);
  // Box and picker are opposites: state 1 disables the colour, state 0 enables it. Code that sets
  // the check box directly bypasses this link.
  EnableColor(state == 0 ? 1 : 0);
}

void CColorPickerWrapper::EnableColor(int enable) {
  if (picker) picker->SendMessage(foundation::WM_COLORPICKER_ENABLE, 0, enable ? 1 : 0);
}

// ---- the angle composite ----------------------------------------------------------------------

void CAngleCtrlWrapper::Init(const std::string& newLabel, void* /*module*/, int newLayout) {
  label = newLabel;
  layout = newLayout;
  foundation::RegisterAngleControlClass();
}

// Builds the dial, edit and spin under one frame, then lays them out by the direction given to
// Init, which must have been called first. The initial angle is applied last, once all three
// controls exist.
bool CAngleCtrlWrapper::ReplaceControl(QWidget* placeholder, QWidget* insertAfter) {
  if (!placeholder || !placeholder->parentWidget()) return false;
  QWidget* parent = placeholder->parentWidget();
  // The dial is square and at least 40 pixels a side: a placeholder 24 high gives 40, one 90 high
  // gives 90.
  const int side = std::max(placeholder->height(), 40);
  auto* frame = new QWidget(parent);
  text = new QLabel(QString::fromStdString(label), frame);
  dial = new foundation::AngleControl(frame);
  edit = new ui::Edit(0, frame);
  // As tall as its font needs.
  edit->setFixedWidth(60);
  spin = new ui::SpinButton(frame);
  spin->SetBuddy(edit);
  spin->SetBuddyInt(true);
  // One full turn in whole degrees; 360 is left out because it is the same direction as 0.
  spin->SetRange(0, 359);
  auto* number = new QHBoxLayout;
  number->setSpacing(0);
  number->addWidget(edit);
  number->addWidget(spin);
  if (layout == kVertical) {
    auto* rows = new QVBoxLayout(frame);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->addWidget(text);
    // Only a minimum here, so the dial grows with the stretch factor of 1 below; the horizontal
    // form fixes its size instead.
    dial->setMinimumSize(side, side);
    rows->addWidget(dial, 1);
    auto* centred = new QHBoxLayout;
    centred->addStretch(1);
    centred->addLayout(number);
    centred->addStretch(1);
    rows->addLayout(centred);
    rows->addSpacing(20);
  } else {
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(text);
    row->addSpacing(10);
    dial->setFixedSize(side, side);
    row->addWidget(dial);
    row->addSpacing(10);
    row->addLayout(number);
    row->addStretch(1);
  }
  if (!TakePlace(placeholder, frame)) return false;
  // Only the edit gets an id in the dialog; the dial and the spin are reached through GetDial and
  // GetSpin.
  Register(edit, kAngleEdit);
  if (insertAfter) {
    // Each call places its second widget after its first, so the chain has to be built from front
    // to back.
    QWidget::setTabOrder(insertAfter, dial);
    QWidget::setTabOrder(dial, edit);
    QWidget::setTabOrder(edit, spin);
  }
  // Whole degrees: the page reads lParam as the angle.
  dial->SendMessage(foundation::WM_ANGLE_REPORTDOUBLE, 0, 0);
  // Adding a half before the cut rounds to the nearest degree: 44.6 becomes 45 and 44.4 becomes
  // 44. Both flags are 1 so that the new edit and dial show the value.
  SetAngle(int(initialAngle + 0.5), 1, 1);
  return true;
}

int CAngleCtrlWrapper::GetAngle(int modulo) const {
  // C++ keeps the sign of the dividend in %, so 360 is added and the remainder taken again: -30
  // gives 330, and 725 gives 5. With modulo 0 the stored angle comes back as it is.
  return modulo ? ((angle % 360) + 360) % 360 : angle;
}

// The edit, dial and spin can each report a change when they are written to. busy is set for the
// whole update, so a handler can ask IsBusy and ignore changes that come from here. A handler
// reacting to one control can pass 0 for that control's flag to leave it alone.
void CAngleCtrlWrapper::SetAngle(int degrees, int updateEdit, int updateDial) {
  busy = true;
  angle = degrees;
  if (spin && spin->GetPos() != degrees) spin->SetPos(degrees);
  if (updateDial && dial && dial->SendMessage(foundation::WM_ANGLE_GETANGLE) != degrees)
    dial->SendMessage(foundation::WM_ANGLE_SETANGLE, 0, degrees);
  if (updateEdit && edit) {
    const std::string shown = edit->GetWindowText();
    char* end = nullptr;
    const long number = std::strtol(shown.c_str(), &end, 10);
    // The text is compared as a number, so "045" stays as typed when the angle is 45. Empty text,
    // "45x" or another number is rewritten.
    if (end == shown.c_str() || *end != '\0' || number != degrees)
      edit->SetWindowText(std::to_string(degrees));
  }
  busy = false;
}

// ---- one or two buttons -----------------------------------------------------------------------

void CButtonGroupWrapper::Init(bool newHasCaption, bool newHasButton1, bool newHasButton2,
                               const std::string& newCaption, const std::string& newText1,
                               const std::string& newText2, int newKind, void* /*module*/,
                               int /*value*/) {
  hasCaption = newHasCaption;
  hasButton1 = newHasButton1;
  hasButton2 = newHasButton2;
  caption = newCaption;
  text1 = newText1;
  text2 = newText2;
  kind = newKind;
}

// The states from SetInitialStates are read here, so they must be set earlier to take effect.
bool CButtonGroupWrapper::ReplaceControl(QWidget* placeholder) {
  if (!placeholder || !placeholder->parentWidget()) return false;
  QWidget* parent = placeholder->parentWidget();
  QWidget* frame = hasCaption ? new ui::GroupBox(caption, parent) : new QWidget(parent);
  auto* rows = new QVBoxLayout(frame);
  if (!hasCaption) rows->setContentsMargins(0, 0, 0, 0);
  // The kind is decided at run time, so both button types are held as QWidget pointers and cast
  // back when used. Any kind other than kRadioButtons gives check boxes.
  auto make = [&](const std::string& text) -> QWidget* {
    QWidget* b = kind == kRadioButtons
                     ? static_cast<QWidget*>(new ui::RadioButton(text, frame))
                     : static_cast<QWidget*>(new ui::CheckBox(text, false, frame));
    rows->addWidget(b);
    return b;
  };
  if (hasButton1) button1 = make(text1);
  if (hasButton2) button2 = make(text2);
  rows->addStretch(1);
  if (!TakePlace(placeholder, frame)) return false;
  if (button1) Register(button1, kButton1);
  if (button2) Register(button2, kButton2);
  SetButton1(initial1);
  // In a radio pair each call also sets the partner, so this second call has the last word:
  // initial states 1 and 0 leave the first button checked, and so do 0 and 0.
  SetButton2(initial2);
  return true;
}

// Takes the button to change and its possible partner. Check boxes are independent, so other
// matters only for radio buttons; a missing button is ignored.
void CButtonGroupWrapper::Set(QWidget* button, QWidget* other, int state) {
  if (!button) return;
  auto* radio = dynamic_cast<ui::RadioButton*>(button);
  if (radio) {
    // Both states are set by hand: a radio pair of our own must also be clearable.
    radio->setAutoExclusive(false);
    radio->SetCheck(state);
    if (auto* partner = dynamic_cast<ui::RadioButton*>(other)) {
      partner->setAutoExclusive(false);
      partner->SetCheck(state ? 0 : 1);
      partner->setAutoExclusive(true);
    }
    // A radio button without a partner stays non-exclusive, so that it can be switched off again.
    radio->setAutoExclusive(other != nullptr);
    return;
  }
  if (auto* box = dynamic_cast<ui::CheckBox*>(button)) box->SetCheck(state);
}

void CButtonGroupWrapper::SetButton1(int state) {
  Set(button1, button2, state);
}

void CButtonGroupWrapper::SetButton2(int state) {
  Set(button2, button1, state);
}

// The casts find out which kind was built; a null pointer fails both and reads as 0.
int CButtonGroupWrapper::GetButton1() const {
  if (auto* r = dynamic_cast<ui::RadioButton*>(button1)) return r->GetCheck();
  if (auto* c = dynamic_cast<ui::CheckBox*>(button1)) return c->GetCheck();
  return 0;
}

int CButtonGroupWrapper::GetButton2() const {
  if (auto* r = dynamic_cast<ui::RadioButton*>(button2)) return r->GetCheck();
  if (auto* c = dynamic_cast<ui::CheckBox*>(button2)) return c->GetCheck();
  return 0;
}

// ---- the gradient strip -----------------------------------------------------------------------

CGradientWindow::CGradientWindow(QWidget* parent) : QWidget(parent), ui::Window(this) {
  // Tells Qt not to clear the background first, which obliges paintEvent to cover every pixel.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

// Calling this again is harmless because a known name returns at once. The factory ignores the
// template's details and gives the new strip to its parent.
void CGradientWindow::RegisterClass() {
  if (ui::IsControlClassRegistered(kGradientWindowClassName)) return;
  ui::RegisterControlClass(kGradientWindowClassName,
                           [](QWidget* parent, const ui::ControlTemplate&) -> QWidget* {
                             return new CGradientWindow(parent);
                           });
}

void CGradientWindow::SetChannel(int code) {
  channel = code;
  update();
}

void CGradientWindow::SetVertical() {
  vertical = true;
  update();
}

void CGradientWindow::SetHorizontal() {
  vertical = false;
  update();
}

QRgb CGradientWindow::LineColour(int channel, int i, int n) {
  const int v = n > 0 ? int(double(i) / double(n) * 255.0) : 0;
  switch (channel) {
    case 0:
      return qRgb(v, 0, 0);
    case 1:
      return qRgb(0, 0, v);
    case 2:
      return qRgb(0, v, 0);
    default:
      return qRgb(v, v, v);
  }
}

void CGradientWindow::paintEvent(QPaintEvent*) {
  // Drawn off screen and copied in one go.
  QImage strip(std::max(1, width()), std::max(1, height()), QImage::Format_RGB32);
  if (vertical) {
    const int n = strip.height();
    for (int i = 0; i < n; ++i) {
      QRgb* row = reinterpret_cast<QRgb*>(strip.scanLine(n - 1 - i));
      std::fill(row, row + strip.width(), LineColour(channel, i, n));
    }
  } else {
    const int n = strip.width();
    for (int y = 0; y < strip.height(); ++y) {
      QRgb* row = reinterpret_cast<QRgb*>(strip.scanLine(y));
      for (int i = 0; i < n; ++i) row[i] = LineColour(channel, i, n);
    }
  }
  QPainter(this).drawImage(0, 0, strip);
}

// ---- the clipping tolerance ---------------------------------------------------------------------

namespace {

ui::DialogTemplate ToleranceTemplate() {
  using namespace ui::tpl;
  using D = CExposureLevelsToleranceDlg;
  return Template(D::kTemplateId, "容差")
      .Row(Label("剪裁 (%):"), Edit(D::kEdit).Chars(8), Spin(D::kSpin).Buddy(D::kEdit).Range(0, 10))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

// The spins get no range here because the limits are members that may be set later; OnInitDialog
// applies them.
ui::DialogTemplate RatioTemplate() {
  using namespace ui::tpl;
  using D = CResizeCustomRatioDlg;
  return Template(D::kTemplateId, "自訂長寬比")
      .Row(Label("寬度:"), Edit(D::kWidthEdit).Chars(8), Spin(D::kWidthSpin).Buddy(D::kWidthEdit))
      .Row(Label("高度:"), Edit(D::kHeightEdit).Chars(8),
           Spin(D::kHeightSpin).Buddy(D::kHeightEdit))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

}  // namespace

CExposureLevelsToleranceDlg::CExposureLevelsToleranceDlg(QWidget* parent)
    : ui::Dialog(ToleranceTemplate(), parent) {
  // The tolerance is fractional, so its edit is a CNumEdit that accepts a decimal sign; the ratio
  // dialog passes 0 instead.
  SetControlClass(kEdit, [](QWidget* p, const ui::ControlTemplate&) {
    return new CNumEdit(CNumEdit::kAllowDecimal, p);
  });
}

const ui::MessageMap& CExposureLevelsToleranceDlg::BaseMap() {
  using D = CExposureLevelsToleranceDlg;
  // Built once, on the first call, and chained to the base dialog's map so that its messages are
  // still handled.
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(kSpin, ui::UDN_DELTAPOS, &D::OnSpin)
                              .Notify(kEdit, ui::EN_KILLFOCUS, &D::OnKillFocus);
  return map;
}

const ui::MessageMap& CExposureLevelsToleranceDlg::GetMessageMap() const {
  return BaseMap();
}

bool CExposureLevelsToleranceDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  if (auto* spin = GetDlgItem<ui::SpinButton>(kSpin)) spin->SetRange(0, 10);
  SetDlgItemText(kEdit, TwoDecimals(tolerance));
  return true;
}

// Before the dialog is created this only stores the value, and OnInitDialog shows it. The range is
// not applied here but when the edit is read back.
void CExposureLevelsToleranceDlg::SetTolerance(double value) {
  tolerance = value;
  if (IsCreated()) SetDlgItemText(kEdit, TwoDecimals(tolerance));
}

// Steps the number in the edit by a hundredth per unit of iDelta: "0.50" with a delta of 1 becomes
// "0.51". Unreadable text starts from the stored tolerance. The member itself changes only in
// OnKillFocus.
void CExposureLevelsToleranceDlg::OnSpin(ui::NotifyHeader& header, LRESULT& result) {
  const auto& step = static_cast<const ui::NMUPDOWN&>(header);
  result = 1;  // the number is written here, not by the spin
  double v = 0;
  if (!ParseDecimal(GetDlgItemText(kEdit), &v)) v = tolerance;
  v += 0.01 * step.iDelta;
  // A step that would leave the range is dropped, not clamped, so the text stays as it was.
  if (v >= 0 && v <= 10) SetDlgItemText(kEdit, TwoDecimals(v));
}

// Makes the edit's text the stored tolerance. Unreadable text falls back to the last value, and
// "12,5" with the default maximum of 10 is stored as 10 and shown as "10.00". The maximum must not
// be negative, since std::clamp needs ordered bounds.
void CExposureLevelsToleranceDlg::OnKillFocus() {
  double v = 0;
  if (!ParseDecimal(GetDlgItemText(kEdit), &v)) v = tolerance;
  tolerance = std::clamp(v, 0.0, double(maximum));
  SetDlgItemText(kEdit, TwoDecimals(tolerance));
}

void CExposureLevelsToleranceDlg::OnOK() {
  OnKillFocus();  // the number still being typed counts
  ui::Dialog::OnOK();
}

// ---- the custom aspect ratio ------------------------------------------------------------------

CResizeCustomRatioDlg::CResizeCustomRatioDlg(QWidget* parent)
    : ui::Dialog(RatioTemplate(), parent) {
  for (UINT id : {kWidthEdit, kHeightEdit})
    SetControlClass(id, [](QWidget* p, const ui::ControlTemplate&) { return new CNumEdit(0, p); });
}

const ui::MessageMap& CResizeCustomRatioDlg::BaseMap() {
  using D = CResizeCustomRatioDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(kWidthEdit, ui::EN_CHANGE, &D::OnWidthChanged)
                              .Notify(kHeightEdit, ui::EN_CHANGE, &D::OnHeightChanged);
  return map;
}

const ui::MessageMap& CResizeCustomRatioDlg::GetMessageMap() const {
  return BaseMap();
}

bool CResizeCustomRatioDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  const std::pair<UINT, int> spins[] = {{kWidthSpin, width}, {kHeightSpin, height}};
  for (const auto& [id, pos] : spins)
    if (auto* spin = GetDlgItem<ui::SpinButton>(id)) {
      spin->SetBuddyInt(true);
      // The range goes in before the position, so that the position is set against this dialog's
      // limits.
      spin->SetRange(minimum, maximum);
      spin->SetPos(pos);
    }
  SetDlgItemInt(kWidthEdit, width);
  SetDlgItemInt(kHeightEdit, height);
  return true;
}

// Corrects a number outside the limits as soon as it is typed: with the defaults "5000" becomes
// "1000" and "0" becomes "1". If the rewrite reports another change, the second pass finds a value
// within the limits and stops.
void CResizeCustomRatioDlg::Hold(UINT edit) {
  if (!IsCreated()) return;
  const std::string text = GetDlgItemText(edit);
  if (text.empty()) return;  // still being typed
  char* end = nullptr;
  // strtoll saturates on overflow, so even a very long row of digits still compares as above the
  // maximum.
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (end == text.c_str()) return;
  if (v > maximum)
    SetDlgItemText(edit, std::to_string(maximum));
  else if (v < minimum)
    SetDlgItemText(edit, std::to_string(minimum));
}

// Hold lets an empty edit stand, so each number is checked again here. One that cannot be read
// keeps its previous value, independently of the other.
void CResizeCustomRatioDlg::OnOK() {
  bool ok = false;
  const int w = GetDlgItemInt(kWidthEdit, &ok);
  if (ok) width = std::clamp(w, minimum, maximum);
  const int h = GetDlgItemInt(kHeightEdit, &ok);
  if (ok) height = std::clamp(h, minimum, maximum);
  ui::Dialog::OnOK();
}

// Gives the numbers as entered, not reduced: 16 and 8 stay 16 and 8. A null pointer skips that
// half.
void CResizeCustomRatioDlg::GetRatio(int* outWidth, int* outHeight) const {
  if (outWidth) *outWidth = width;
  if (outHeight) *outHeight = height;
}

// ---- images -----------------------------------------------------------------------------------

imaging::Dib* MakeHueStrip(int width, int height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto strip = std::make_unique<imaging::Dib>();
  strip->Create(width, height, 24);
  if (strip->IsEmpty()) return nullptr;
  // Every row is the same, so one is computed and copied. It holds only the pixels: a width of 5
  // takes 15 bytes, while a DIB row is padded to 16.
  std::vector<BYTE> row(std::size_t(width) * 3);
  for (int i = 0; i < width; ++i) {
    imaging::Hsl hsl;
    // The hue runs from 0 up to but not including 1, so the red of the first column is not
    // repeated at the end: in a strip 360 wide, column 90 has 0.25.
    hsl.h = float(double(i) / double(width));
    hsl.s = 1.0f;
    hsl.l = 0.5f;
    BYTE r = 0, g = 0, b = 0;
    imaging::HslToRgb(hsl, r, g, b);
    // 24-bit DIB pixels are stored blue first.
    row[std::size_t(i) * 3] = b;
    row[std::size_t(i) * 3 + 1] = g;
    row[std::size_t(i) * 3 + 2] = r;
  }
  for (int y = 0; y < height; ++y) std::copy(row.begin(), row.end(), strip->RowFromTop(y));
  return strip.release();
}

void ReadPixelColor(const imaging::Dib* image, int x, int row, BYTE out[3]) {
  if (!out) return;
  GetDibPixel(image, x, row, out);
}

void LetKernelListNarrow(QComboBox* list) {
  if (!list) return;
  // What the list shows of a name when its row is narrow.
  constexpr int kShownChars = 8;
  // This policy makes the size hint follow the minimum length set next instead of the longest
  // item.
  list->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  list->setMinimumContentsLength(kShownChars);
}

}  // namespace editor
