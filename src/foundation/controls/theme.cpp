#include "foundation/controls/theme.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>
#include <cctype>

#include "ui/draw.h"
#include "ui/frame/visual_style.h"

namespace foundation {
namespace {

struct ThemeState {
  bool checked = false;
  bool available = false;
  bool active = false;
};

ThemeState& State() {
  static ThemeState state;
  return state;
}

BYTE BlendChannel(BYTE fg, BYTE bg, double weight) {
  const double v = (1.0 - weight) * bg + weight * fg;
  return static_cast<BYTE>(std::clamp(v, 0.0, 255.0));
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The class list is a ';'-separated list of window classes; the first one we draw wins.
bool NamesButtonClass(const std::string& classList) {
  std::string list = Lower(classList);
  std::size_t start = 0;
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(';', start), list.size());
    std::string name = list.substr(start, end - start);
    name.erase(0, name.find_first_not_of(' '));
    name.erase(name.find_last_not_of(' ') + 1);
    if (name == "button") return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

COLORREF BlendColor(COLORREF foreground, COLORREF background, double weight) {
  return RGB(BlendChannel(GetRValue(foreground), GetRValue(background), weight),
             BlendChannel(GetGValue(foreground), GetGValue(background), weight),
             BlendChannel(GetBValue(foreground), GetBValue(background), weight));
}

void CDropShadow::Draw(QPainter& dc, int left, int top, int right, int bottom, int depth) const {
  if (depth <= 0 || right <= left || bottom <= top) return;
  dc.save();
  // The shadow starts below and right of the rectangle's corner so the light seems to come
  // from the top left; its strips fade from a third of black to nothing.
  const QColor dark(0, 0, 0, 85);
  const QColor clear(0, 0, 0, 0);
  QLinearGradient right_strip(right, 0, right + depth, 0);
  right_strip.setColorAt(0, dark);
  right_strip.setColorAt(1, clear);
  dc.fillRect(QRect(right, top + depth, depth, bottom - top - depth), right_strip);
  QLinearGradient bottom_strip(0, bottom, 0, bottom + depth);
  bottom_strip.setColorAt(0, dark);
  bottom_strip.setColorAt(1, clear);
  dc.fillRect(QRect(left + depth, bottom, right - left - depth, depth), bottom_strip);
  QRadialGradient corner(QPointF(right, bottom), depth);
  corner.setColorAt(0, dark);
  corner.setColorAt(1, clear);
  dc.fillRect(QRect(right, bottom, depth, depth), corner);
  dc.restore();
}

void CheckThemeState() {
  ThemeState& s = State();
  if (s.checked) return;
  s.available = true;
  s.active = ui::VisualStyle::Instance() != nullptr;
  s.checked = true;
}

bool IsThemedLook() {
  CheckThemeState();
  return State().active;
}

void SetThemedLookForTesting(bool themed) {
  ThemeState& s = State();
  s.checked = true;
  s.available = themed;
  s.active = themed;
}

void ResetThemeStateForTesting() {
  State() = ThemeState{};
}

COLORREF GetLightAccentColor() {
  return RGB(255, 213, 140);
}
COLORREF GetDarkAccentColor() {
  return RGB(255, 173, 85);
}
COLORREF GetHighlightColor() {
  return ui::GetSysColor(ui::COLOR_HIGHLIGHT);
}

COLORREF GetThemedCaptionColor() {
  return ui::GetSysColor(IsThemedLook() ? ui::COLOR_GRADIENTINACTIVECAPTION : ui::COLOR_BTNFACE);
}

COLORREF GetThemedHotTextColor() {
  return ui::GetSysColor(IsThemedLook() ? ui::COLOR_HOTLIGHT : ui::COLOR_BTNTEXT);
}

COLORREF GetHighlightTextColor() {
  return ui::GetSysColor(ui::COLOR_HIGHLIGHTTEXT);
}
COLORREF GetPaleAccentColor() {
  return RGB(255, 238, 194);
}
COLORREF GetGradientLightColor() {
  return RGB(254, 252, 227);
}
COLORREF GetGradientDarkColor() {
  return RGB(253, 219, 148);
}

COLORREF GetSelectionColor() {
  const double weight = IsThemedLook() ? 0.6 : 0.4;
  return BlendColor(ui::GetSysColor(ui::COLOR_HIGHLIGHT), ui::GetSysColor(ui::COLOR_WINDOW),
                    weight);
}

COLORREF GetDimmedCaptionColor() {
  const int index = IsThemedLook() ? ui::COLOR_GRADIENTINACTIVECAPTION : ui::COLOR_GRAYTEXT;
  return BlendColor(ui::GetSysColor(index), RGB(0, 0, 0), 0.8);
}

COLORREF GetPaneBackgroundColor() {
  if (!IsThemedLook()) return ui::GetSysColor(ui::COLOR_BTNFACE);
  return BlendColor(ui::GetSysColor(ui::COLOR_ACTIVECAPTION), ui::GetSysColor(ui::COLOR_WINDOW),
                    0.23);
}

COLORREF GetThemedSelectionBlend(COLORREF colour) {
  // No check of its own: the look is whatever the last check found.
  if (!State().active) return ui::GetSysColor(ui::COLOR_HIGHLIGHT);
  return BlendColor(ui::GetSysColor(ui::COLOR_HIGHLIGHT), colour, 0.7);
}

COLORREF BlendWithHighlight(COLORREF colour) {
  return BlendColor(ui::GetSysColor(ui::COLOR_HIGHLIGHT), colour, 0.4);
}

void FillSolidRect(QPainter& dc, const RECT& rc, COLORREF colour) {
  const QBrush previous = dc.background();
  dc.setBackground(ui::ToQColor(colour));
  dc.fillRect(ui::ToQRect(rc), dc.background());
  dc.setBackground(previous);
}

void DrawFrameRect(QPainter& dc, const RECT& rc, COLORREF colour) {
  FillSolidRect(dc, RECT{rc.left, rc.top, rc.right, rc.top + 1}, colour);
  FillSolidRect(dc, RECT{rc.left, rc.bottom - 1, rc.right, rc.bottom}, colour);
  FillSolidRect(dc, RECT{rc.left, rc.top, rc.left + 1, rc.bottom}, colour);
  FillSolidRect(dc, RECT{rc.right - 1, rc.top, rc.right, rc.bottom}, colour);
}

bool ThemeApi::Load() {
  CheckThemeState();
  return State().available && State().active;
}

BOOL ThemeApi::IsAppThemed() {
  return Load() ? 1 : 0;
}

bool ThemeApi::OpenThemeData(ThemeHolder& holder, QWidget*, const std::string& classList) {
  CloseThemeData(holder);
  if (!Load() || !NamesButtonClass(classList)) return false;
  holder.theme = "BUTTON";
  return true;
}

HRESULT ThemeApi::CloseThemeData(ThemeHolder& holder) {
  if (!holder.IsOpen()) return Load() ? S_OK : E_FAIL;
  holder.theme.clear();
  return Load() ? S_OK : E_FAIL;
}

HRESULT ThemeApi::DrawThemeBackground(const ThemeHolder& holder, QPainter& dc, int part, int state,
                                      const RECT& rect, const RECT* clip) {
  if (!Load() || !holder.IsOpen() || part != BP_PUSHBUTTON) return E_FAIL;
  QStyleOptionButton option;
  option.rect = ui::ToQRect(rect);
  option.state = QStyle::State_Raised;
  if (state != PBS_DISABLED) option.state |= QStyle::State_Enabled;
  if (state == PBS_HOT) option.state |= QStyle::State_MouseOver;
  if (state == PBS_PRESSED)
    option.state = (option.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
  if (state == PBS_DEFAULTED) option.features |= QStyleOptionButton::DefaultButton;
  dc.save();
  if (clip) dc.setClipRect(ui::ToQRect(*clip), Qt::IntersectClip);
  QApplication::style()->drawControl(QStyle::CE_PushButtonBevel, &option, &dc, nullptr);
  dc.restore();
  return S_OK;
}

HRESULT ThemeApi::DrawThemeParentBackground(QWidget* window, QPainter& dc, const RECT* rect) {
  if (!Load() || !window) return E_FAIL;
  const QWidget* parent = window->parentWidget() ? window->parentWidget() : window;
  const QRect area = rect ? ui::ToQRect(*rect) : window->rect();
  dc.fillRect(area, parent->palette().brush(parent->backgroundRole()));
  return S_OK;
}

HRESULT ThemeApi::EnableThemeDialogTexture(QWidget* window, unsigned flags) {
  if (!Load() || !window) return E_FAIL;
  // The tab-page texture is the window's own background under our style.
  window->setAutoFillBackground((flags & ETDT_ENABLETAB) == ETDT_ENABLETAB);
  return S_OK;
}

}  // namespace foundation
