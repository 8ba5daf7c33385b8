#pragma once
// The program's look for every bar, menu and pane: warm accent gradients for active pane
// captions, tabs and hot buttons, the selection colours for inactive captions, bar
// backgrounds that line up across the frame, a tinted image column in pop-up menus, and thin
// separators. Colours come from the foundation's theme colours; in the classic look (no
// theme) bars keep the plain button face.
#include <QPen>

#include "platform/wintypes.h"
#include "ui/frame/visual_style.h"

class CPicoraVisualStyle : public ui::VisualStyle {
 public:
  CPicoraVisualStyle();

  // Makes a CPicoraVisualStyle the application's style (once), with the colours of the look
  // in use now; answers it.
  static CPicoraVisualStyle* Install();

  // The image column of pop-up menus: the image width plus twice the margin, plus 1.
  static constexpr int kMenuImageWidth = 16;
  static constexpr int kImageMargin = 3;
  static constexpr int kMenuImageColumn = kMenuImageWidth + 2 * kImageMargin + 1;
  // The bar gradient's width from the frame's left edge.
  static constexpr int kBarGradientWidth = 700;
  // The fill and frame of a menu item whose sub-menu is open.
  static constexpr COLORREF kOpenMenuFill = RGB(255, 238, 194);
  static constexpr COLORREF kOpenMenuFrame = RGB(0, 45, 150);

  // An open drop-down button reaches this far into its menu, framed in the menu's border
  // colour, with a shadow this deep beside it (when menu shadows are on, nobody customises
  // the bar and the screen has more than 256 colours).
  static constexpr int kMenuJoin = 4;
  static constexpr int kMenuShadowDepth = 4;
  static COLORREF MenuBorderColor();
  void SetMenuShadows(bool on) { menuShadows_ = on; }
  bool MenuShadows() const { return menuShadows_; }

  const QPen& GetSeparatorPen() const { return separatorPen_; }
  // The background of a status bar or tool bar of the program in `rect` of `bar`.
  void FillBarBackground(QPainter* painter, const QWidget* bar, const QRect& rect) const;
  // The area behind the tabs of a tab group.
  static void DrawTabArea(QPainter* painter, const QRect& rect);
  // The installed program style, or null when another style is in use.
  static CPicoraVisualStyle* Installed();

  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;

 private:
  void LoadColors();
  void DrawMenuItem(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
  void DrawMenuBarItem(const QStyleOption* option, QPainter* painter, const QWidget* widget) const;
  void DrawOpenMenuItem(const QStyleOption* option, QPainter* painter) const;
  void DrawToolButtonPanel(const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const;
  bool MenuShadowsDrawn(const QWidget* widget) const;
  void DrawTab(const QStyleOption* option, QPainter* painter) const;
  void DrawSeparator(const QRect& r, bool vertical, QPainter* painter) const;

  QPen separatorPen_;
  bool menuShadows_ = true;
};
