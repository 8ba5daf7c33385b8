/*
 * Supplies colours, soft shadows and push-button drawing that depend on whether the program's
 * visual style is active. That answer is found once, on the first check, and kept in one
 * process-wide state that the colour functions and the ThemeApi calls share. Blended colours all
 * go through BlendColor, which works channel by channel. The shadow code builds small
 * premultiplied black images and keeps them, so repeated drawing at one size only composes them.
 */
#include "foundation/controls/theme.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>
#include <algorithm>
#include <cctype>
#include <cmath>

#include "ui/draw.h"
#include "ui/frame/visual_style.h"

namespace foundation {
namespace {

// `active` picks between themed and classic colours. `available` is false only before the first
// check or after a test has forced the classic look; a real check sets it to true whatever the
// style is.
struct ThemeState {
  bool checked = false;
  bool available = false;
  bool active = false;
};

ThemeState& State() {
  static ThemeState state;
  return state;
}

// The fraction is cut off, not rounded: 255 over 0 at weight 0.7 is 178.5 and gives 178. The clamp
// keeps weights outside 0 to 1 from wrapping round in the byte.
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
  // The `<=` lets a list that ends in ';' yield one last empty name. The loop still ends, because
  // the last name sets start to size + 1.
  while (start <= list.size()) {
    const std::size_t end = std::min(list.find(';', start), list.size());
    std::string name = list.substr(start, end - start);
    // For a name of blanks only, the search gives npos and this clears the whole string. The next
    // search then gives npos too, and npos + 1 is 0, a valid position in an empty string.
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

QImage CreateAlphaBitmap(int width, int height) {
  if (width < 1 || height < 1) return {};
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return {};
  // A new QImage has undefined pixels, so it must be cleared before anyone composes it.
  image.fill(Qt::transparent);
  return image;
}

namespace {

// Black at `alpha`, premultiplied.
QRgb Shade(int alpha) {
  // Black has zero in each colour channel, so the value is already premultiplied at any alpha.
  return qRgba(0, 0, 0, alpha);
}

// A strip of black fading from kMaxOpacity at its start to nothing at its end, across
// `depth` pixels along x (horizontal) or y.
QImage FadingStrip(int width, int height, int depth, bool horizontal) {
  QImage strip = CreateAlphaBitmap(width, height);
  if (strip.isNull()) return strip;
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<QRgb*>(strip.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const int step = horizontal ? x : y;
      // With a depth of 4 the steps are 128, 96, 64 and 32: the last line is still faintly visible
      // and the next pixel outside would be 0.
      row[x] = Shade(CDropShadow::kMaxOpacity * (depth - step) / depth);
    }
  }
  return strip;
}

}  // namespace

// For the rectangle (0, 0, 100, 80) and width 8, the strip below is 92 x 8 at (8, 80), the one
// beside is 8 x 72 at (100, 8), and the corners sit at (0, 80), (100, 0) and (100, 80). A
// rectangle no larger than the shadow in either direction gets none, as its strips would have no
// length.
int CDropShadow::Draw(QPainter& dc, int left, int top, int right, int bottom, int width) {
  const int w = width;
  if (w <= 0 || right - left <= w || bottom - top <= w) return 0;
  dc.save();
  dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
  // The size alone is enough as the key, because a strip's pixels depend on nothing else. A strip
  // that could not be allocated stays null, so its size differs and the next call tries again.
  if (below_.size() != QSize(right - left - w, w))
    below_ = FadingStrip(right - left - w, w, w, false);
  if (beside_.size() != QSize(w, bottom - top - w))
    beside_ = FadingStrip(w, bottom - top - w, w, true);
  const QImage& below = below_;
  const QImage& beside = beside_;
  int done = 0;
  if (!below.isNull()) {
    dc.drawImage(QPoint(left + w, bottom), below);
    done = 1;
  }
  if (!beside.isNull()) {
    dc.drawImage(QPoint(right, top + w), beside);
    done = 1;
  }
  dc.restore();
  DrawCorner(dc, left, bottom, 0, w);
  DrawCorner(dc, right, top, 1, w);
  // Non-zero needs the bottom-right corner and at least one strip; the results of the other two
  // corners are not looked at.
  return DrawCorner(dc, right, bottom, 2, w) && done;
}

// Linear fall-off with distance. For kind 2 and size 8 the factor is 16, so pixel (3, 4) at
// distance 5 gets 128 - 80 = 48. Pixel (7, 7) lies farther away than 8 and is clamped to 0.
int CDropShadow::CornerAlpha(int kind, int size, int i, int j) {
  // The point where the full shadow meets the corner, in the square's coordinates.
  const int px = kind == 0 ? size : 0;
  const int py = kind == 1 ? size : 0;
  const float f = float(kMaxOpacity) / float(size);
  const float r = std::sqrt(float((i - px) * (i - px) + (j - py) * (j - py)));
  return std::max(0, int(float(kMaxOpacity) - r * f));
}

int CDropShadow::DrawCorner(QPainter& dc, int x, int y, int kind, int size) {
  if (size <= 0 || kind < 0 || kind > 2) return 0;
  // One square is kept per kind, so a change of size rebuilds it, and alternating between two
  // sizes rebuilds it on each call.
  QImage& corner = corners_[kind];
  if (corner.width() != size) {
    corner = CreateAlphaBitmap(size, size);
    if (corner.isNull()) return 0;  // the next call tries again
    for (int j = 0; j < size; ++j) {
      auto* row = reinterpret_cast<QRgb*>(corner.scanLine(j));
      for (int i = 0; i < size; ++i) row[i] = Shade(CornerAlpha(kind, size, i, j));
    }
  }
  dc.save();
  dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
  dc.drawImage(QPoint(x, y), corner);
  dc.restore();
  return 1;
}

void CheckThemeState() {
  ThemeState& s = State();
  // The first answer sticks. A check made before the visual style is installed records the classic
  // look until the state is reset.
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
  // The weight is the share of the highlight colour: 60 percent over the window colour when
  // themed, 40 percent in the classic look.
  const double weight = IsThemedLook() ? 0.6 : 0.4;
  return BlendColor(ui::GetSysColor(ui::COLOR_HIGHLIGHT), ui::GetSysColor(ui::COLOR_WINDOW),
                    weight);
}

COLORREF GetDimmedCaptionColor() {
  const int index = IsThemedLook() ? ui::COLOR_GRADIENTINACTIVECAPTION : ui::COLOR_GRAYTEXT;
  // Blending with black at 0.8 simply darkens: a channel of 101 becomes 80.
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

COLORREF GetFocusedSelectionColor(COLORREF cellColour) {
  if (!IsThemedLook()) return ui::GetSysColor(ui::COLOR_HIGHLIGHT);
  return BlendColor(ui::GetSysColor(ui::COLOR_HIGHLIGHT), cellColour, 0.7);
}

COLORREF GetUnfocusedSelectionColor(COLORREF cellColour) {
  return BlendWithHighlight(cellColour);
}

void FillSolidRect(QPainter& dc, const RECT& rc, COLORREF colour) {
  // This has to be a copy: the next line replaces the painter's brush, and the old one is put back
  // at the end.
  const QBrush previous = dc.background();
  dc.setBackground(ui::ToQColor(colour));
  dc.fillRect(ui::ToQRect(rc), dc.background());
  dc.setBackground(previous);
}

void DrawFrameRect(QPainter& dc, const RECT& rc, COLORREF colour) {
  // Right and bottom are exclusive, so the last column is right - 1 and the last row is bottom -
  // 1. The edges overlap in the corner pixels.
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
  // The old theme is dropped before the tests, so after a false result the holder is closed, not
  // left with its former class.
  CloseThemeData(holder);
  if (!Load() || !NamesButtonClass(classList)) return false;
  holder.theme = "BUTTON";
  return true;
}

HRESULT ThemeApi::CloseThemeData(ThemeHolder& holder) {
  // The result tells whether themed drawing is available, not whether anything was open; closing
  // twice gives the same answer.
  if (!holder.IsOpen()) return Load() ? S_OK : E_FAIL;
  holder.theme.clear();
  return Load() ? S_OK : E_FAIL;
}

HRESULT ThemeApi::DrawThemeBackground(const ThemeHolder& holder, QPainter& dc, int part, int state,
                                      const RECT& rect, const RECT* clip) {
  if (!Load() || !holder.IsOpen() || part != BP_PUSHBUTTON) return E_FAIL;
  QStyleOptionButton option;
  option.rect = ui::ToQRect(rect);
  // Starts as a raised button and adjusts from there. A pressed one swaps raised for sunken but
  // stays enabled, a default one is marked as a feature and not as a state, and a state value not
  // tested here is drawn as a normal enabled button.
  option.state = QStyle::State_Raised;
  if (state != PBS_DISABLED) option.state |= QStyle::State_Enabled;
  if (state == PBS_HOT) option.state |= QStyle::State_MouseOver;
  if (state == PBS_PRESSED)
    option.state = (option.state & ~QStyle::State_Raised) | QStyle::State_Sunken;
  if (state == PBS_DEFAULTED) option.features |= QStyleOptionButton::DefaultButton;
  dc.save();
  // Intersecting narrows a clip the caller may have set already; save and restore bring that one
  // back.
  if (clip) dc.setClipRect(ui::ToQRect(*clip), Qt::IntersectClip);
  QApplication::style()->drawControl(QStyle::CE_PushButtonBevel, &option, &dc, nullptr);
  dc.restore();
  return S_OK;
}

HRESULT ThemeApi::DrawThemeParentBackground(QWidget* window, QPainter& dc, const RECT* rect) {
  if (!Load() || !window) return E_FAIL;
  // A window without a parent uses its own palette.
  const QWidget* parent = window->parentWidget() ? window->parentWidget() : window;
  const QRect area = rect ? ui::ToQRect(*rect) : window->rect();
  dc.fillRect(area, parent->palette().brush(parent->backgroundRole()));
  return S_OK;
}

// The flag covers two bits and both must be set: 6 or 7 turns the background on, while 2 or 4
// alone turns it off.
HRESULT ThemeApi::EnableThemeDialogTexture(QWidget* window, unsigned flags) {
  if (!Load() || !window) return E_FAIL;
  // The tab-page texture is the window's own background under our style.
  window->setAutoFillBackground((flags & ETDT_ENABLETAB) == ETDT_ENABLETAB);
  return S_OK;
}

}  // namespace foundation
