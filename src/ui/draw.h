#pragma once
// Drawing helpers over QPainter with the Windows drawing rules that window classes are
// written against: COLORREF and RECT (right and bottom exclusive), DrawText with DT_
// flags, gradients, focus rectangles, 3-D edges and the system colours.
#include <string>

#include "platform/wintypes.h"

class QColor;
class QFontMetrics;
class QPainter;
class QRect;

namespace ui {

// ---- DrawText flags
inline constexpr UINT DT_TOP = 0x0000;
inline constexpr UINT DT_LEFT = 0x0000;
inline constexpr UINT DT_CENTER = 0x0001;
inline constexpr UINT DT_RIGHT = 0x0002;
inline constexpr UINT DT_VCENTER = 0x0004;
inline constexpr UINT DT_BOTTOM = 0x0008;
inline constexpr UINT DT_WORDBREAK = 0x0010;
inline constexpr UINT DT_SINGLELINE = 0x0020;
inline constexpr UINT DT_EXPANDTABS = 0x0040;
inline constexpr UINT DT_NOCLIP = 0x0100;
inline constexpr UINT DT_CALCRECT = 0x0400;
inline constexpr UINT DT_NOPREFIX = 0x0800;
inline constexpr UINT DT_PATH_ELLIPSIS = 0x4000;
inline constexpr UINT DT_END_ELLIPSIS = 0x8000;
inline constexpr UINT DT_WORD_ELLIPSIS = 0x40000;

// ---- system colour indexes
inline constexpr int COLOR_SCROLLBAR = 0;
inline constexpr int COLOR_BACKGROUND = 1;
inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_MENU = 4;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWFRAME = 6;
inline constexpr int COLOR_MENUTEXT = 7;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_ACTIVEBORDER = 10;
inline constexpr int COLOR_INACTIVEBORDER = 11;
inline constexpr int COLOR_APPWORKSPACE = 12;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;
inline constexpr int COLOR_INFOTEXT = 23;
inline constexpr int COLOR_INFOBK = 24;
inline constexpr int COLOR_HOTLIGHT = 26;
inline constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
inline constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
inline constexpr int COLOR_MENUHILIGHT = 29;
inline constexpr int COLOR_MENUBAR = 30;
inline constexpr int kSysColorCount = 31;

// ---- DrawEdge
inline constexpr UINT BDR_RAISEDOUTER = 0x0001;
inline constexpr UINT BDR_SUNKENOUTER = 0x0002;
inline constexpr UINT BDR_RAISEDINNER = 0x0004;
inline constexpr UINT BDR_SUNKENINNER = 0x0008;
inline constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
inline constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
inline constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
inline constexpr UINT BF_LEFT = 0x0001;
inline constexpr UINT BF_TOP = 0x0002;
inline constexpr UINT BF_RIGHT = 0x0004;
inline constexpr UINT BF_BOTTOM = 0x0008;
inline constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
inline constexpr UINT BF_ADJUST = 0x2000;  // the rectangle shrinks by the edge drawn

// ---- conversions
QColor ToQColor(COLORREF c);
COLORREF ToColorRef(const QColor& c);
QRect ToQRect(const RECT& r);
RECT ToRect(const QRect& r);

// ---- rectangle arithmetic
// Grown by dx on the left and right and dy on the top and bottom (negative values shrink).
RECT InflatedRect(RECT r, int dx, int dy);
// Moved by (dx, dy).
RECT ShiftedRect(const RECT& r, int dx, int dy);
// The smallest rectangle holding both.
RECT UnionOfRects(const RECT& a, const RECT& b);
// The part both cover; an empty RECT{} where they do not overlap.
RECT IntersectionOfRects(const RECT& a, const RECT& b);

// The text with & prefixes resolved ("&&" -> "&", "&x" -> "x").
std::string StripPrefix(const std::string& text);

// `text` shortened to fit `width` pixels with "..." as DT_END_ELLIPSIS or
// DT_PATH_ELLIPSIS ask (the latter keeps the last path component, '\' or '/'); the text
// itself when it fits or when no ellipsis flag is given.
std::string EllipsizeText(const QFontMetrics& fm, const std::string& text, int width, UINT flags);

// Draws `text` in `rc` with the painter's pen and font as the DT_ flags say; answers the
// height of the text. With DT_CALCRECT nothing is drawn and `rc` is set to the text's
// extent (its width kept when DT_WORDBREAK is given). Prefix underlines are not drawn.
// With an ellipsis flag a text too wide is shortened at its end, never clipped at both
// ends: a single line (DT_SINGLELINE outweighs DT_WORDBREAK) as EllipsizeText does, wrapped
// text to the lines the box holds, the last of them ended in "..." when text is left.
int DrawText(QPainter& p, const std::string& text, RECT& rc, UINT format);

SIZE GetTextExtent(const QFontMetrics& fm, const std::string& text);

void FillSolidRect(QPainter& p, const RECT& rc, COLORREF colour);
// Linear gradient from `from` to `to`, left to right or, when `vertical`, top to bottom.
void GradientFill(QPainter& p, const RECT& rc, COLORREF from, COLORREF to, bool vertical = false);
void DrawFocusRect(QPainter& p, const RECT& rc);
// A one-pixel frame: top and left in one colour, right and bottom in the other.
void Draw3dRect(QPainter& p, const RECT& rc, COLORREF topLeft, COLORREF bottomRight);
void DrawEdge(QPainter& p, RECT& rc, UINT edge, UINT flags);

// The system colour of `index` from the application palette (or an override set by the
// visual style); black for an unknown index.
COLORREF GetSysColor(int index);
// The average character width a dialog unit is measured in, as Windows measures it: the
// width of the 52 Latin letters over 26, halved and rounded. A font's own average width is no
// such measure: a font covering Chinese reports the width of its wide glyphs, and everything
// laid out in dialog units would come out twice as wide as its window.
int DialogCharWidth(const QFontMetrics& metrics);
// Overrides (or, with `reset`, restores) a system colour for the whole program.
void SetSysColorOverride(int index, COLORREF colour, bool reset = false);

}  // namespace ui
