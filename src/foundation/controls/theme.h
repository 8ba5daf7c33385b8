#pragma once
// Theme colours and themed drawing. "Styles active" means the program's own visual style
// (ui::VisualStyle) is the application's style; without it every colour takes its classic
// variant and the ThemeApi drawing calls answer E_FAIL without drawing. The state is
// checked once per process, as a change of look while the program runs is not followed.
#include <QImage>
#include <string>

#include "foundation/util/hresult.h"
#include "platform/wintypes.h"

class QPainter;
class QWidget;

namespace foundation {

// Per channel (1 - weight) x background + weight x foreground, truncated to a byte.
COLORREF BlendColor(COLORREF foreground, COLORREF background, double weight);

// A black width x height image with per-pixel alpha (premultiplied, so it composes over
// anything with SourceOver), cleared to transparent; a null image for a size below 1 or one
// too large to allocate.
QImage CreateAlphaBitmap(int width, int height);

// Soft shadow falling right of and below a rectangle: two strips fading from alpha 128 to
// nothing and three corner squares that fade with the distance from where the strips meet.
class CDropShadow {
 public:
  CDropShadow() = default;
  virtual ~CDropShadow() = default;
  // Paints a shadow `width` pixels deep outside the right and bottom edges of (left, top,
  // right, bottom); non-zero when something was composed. Width 0 draws nothing.
  int Draw(QPainter& dc, int left, int top, int right, int bottom, int width);
  // One corner square at (x, y): kind 0 bottom-left, 1 top-right, 2 bottom-right. Each
  // kind's square is kept for the next corner of the same size.
  int DrawCorner(QPainter& dc, int x, int y, int kind, int size);
  // The alpha of a corner pixel (column i, row j from the top).
  static int CornerAlpha(int kind, int size, int i, int j);

  static constexpr int kMaxOpacity = 128;

 private:
  QImage corners_[3];
  // The last strips made; a page of thumbnails of one size reuses them.
  QImage below_;
  QImage beside_;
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
// The cell colour of a selected item while its list has the focus (the highlight blended
// in at 0.7 in the themed look, the plain highlight otherwise), and without the focus.
COLORREF GetFocusedSelectionColor(COLORREF cellColour);
COLORREF GetUnfocusedSelectionColor(COLORREF cellColour);

// Fills the rectangle with the colour; the painter's background is left as it was.
void FillSolidRect(QPainter& dc, const RECT& rc, COLORREF colour);
// The four one-pixel edges of the rectangle in the colour.
void DrawFrameRect(QPainter& dc, const RECT& rc, COLORREF colour);
// The same outline along the rectangle's inner edges, by the name the file lists use.
inline void DrawRectOutline(QPainter& dc, const RECT& rc, COLORREF colour) {
  DrawFrameRect(dc, rc, colour);
}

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
