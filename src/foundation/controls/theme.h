#pragma once
// Theme colours and themed drawing. "Styles active" means the program's own visual style
// (ui::VisualStyle) is the application's style; without it every colour takes its classic
// variant and the ThemeApi drawing calls answer E_FAIL without drawing. The state is
// checked once per process, as a change of look while the program runs is not followed.
#include <string>

#include "foundation/util/hresult.h"
#include "platform/wintypes.h"

class QPainter;
class QWidget;

namespace foundation {

// Per channel (1 - weight) x background + weight x foreground, truncated to a byte.
COLORREF BlendColor(COLORREF foreground, COLORREF background, double weight);

// Soft shadow along the right and bottom edges of a rectangle.
class CDropShadow {
 public:
  CDropShadow() = default;
  // Paints a shadow `depth` pixels deep outside the right and bottom edges of
  // (left, top, right, bottom) by alpha-blending gradient strips.
  void Draw(QPainter& dc, int left, int top, int right, int bottom, int depth) const;
};

void CheckThemeState();
bool IsThemedLook();
// Tests: force the classic (false) or themed (true) look, or go back to checking the
// installed style (Reset).
void SetThemedLookForTesting(bool themed);
void ResetThemeStateForTesting();

COLORREF GetLightAccentColor();
COLORREF GetDarkAccentColor();
COLORREF GetHighlightColor();
COLORREF GetThemedCaptionColor();
COLORREF GetThemedHotTextColor();
COLORREF GetHighlightTextColor();
COLORREF GetPaleAccentColor();
COLORREF GetGradientLightColor();
COLORREF GetGradientDarkColor();
COLORREF GetSelectionColor();
COLORREF GetDimmedCaptionColor();
COLORREF GetPaneBackgroundColor();
COLORREF GetThemedSelectionBlend(COLORREF colour);
COLORREF BlendWithHighlight(COLORREF colour);

// Fills the rectangle with the colour; the painter's background is left as it was.
void FillSolidRect(QPainter& dc, const RECT& rc, COLORREF colour);
// The four one-pixel edges of the rectangle in the colour.
void DrawFrameRect(QPainter& dc, const RECT& rc, COLORREF colour);

// An open theme: the window class it draws, empty when closed.
struct ThemeHolder {
  std::string theme;
  bool IsOpen() const { return !theme.empty(); }
};

// Push-button parts and states that callers draw.
inline constexpr int BP_PUSHBUTTON = 1;
inline constexpr int PBS_NORMAL = 1;
inline constexpr int PBS_HOT = 2;
inline constexpr int PBS_PRESSED = 3;
inline constexpr int PBS_DISABLED = 4;
inline constexpr int PBS_DEFAULTED = 5;
inline constexpr unsigned ETDT_ENABLETAB = 6;

// The themed-drawing entry points. Only the BUTTON class is drawn (through QStyle).
class ThemeApi {
 public:
  // Whether the themed drawing is available (the visual style is installed).
  static bool Load();
  static BOOL IsAppThemed();
  // Closes the holder's theme first; true when the class list names a class we draw.
  static bool OpenThemeData(ThemeHolder& holder, QWidget* window, const std::string& classList);
  static HRESULT CloseThemeData(ThemeHolder& holder);
  static HRESULT DrawThemeBackground(const ThemeHolder& holder, QPainter& dc, int part, int state,
                                     const RECT& rect, const RECT* clip);
  static HRESULT DrawThemeParentBackground(QWidget* window, QPainter& dc, const RECT* rect);
  static HRESULT EnableThemeDialogTexture(QWidget* window, unsigned flags);
};

}  // namespace foundation
