/*
 * Paints the program's menus, bars, tabs and tool buttons in the colours of the current look. Qt
 * calls drawControl and drawPrimitive, which pick a drawing method by element and hand whatever
 * they do not paint themselves to the base style. Most colours are fetched at each drawing, but
 * the separator pen and the caption and highlight colours are stored by LoadColors, so they follow
 * a change of look only when Install runs again. An open menu and the item or button it came from
 * are drawn to look joined, which is why several methods first ask whether a menu is visible.
 */
#include "panes/visual_style.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>

#include "foundation/controls/theme.h"
#include "ui/draw.h"
#include "ui/frame/tool_bar.h"

namespace {

QColor Q(COLORREF c) {
  return ui::ToQColor(c);
}

COLORREF Sys(int index) {
  return ui::GetSysColor(index);
}

// 90 % of a colour: blended with black.
COLORREF Darker(COLORREF c) {
  return foundation::BlendColor(c, RGB(0, 0, 0), 0.9);
}

// "vertical" means that the colour changes from top to bottom, not that the bands stand upright.
void Gradient(QPainter* p, const QRect& r, COLORREF from, COLORREF to, bool vertical) {
  if (r.isEmpty()) return;
  QLinearGradient g(r.topLeft(), vertical ? r.bottomLeft() : r.topRight());
  g.setColorAt(0, Q(from));
  g.setColorAt(1, Q(to));
  p->fillRect(r, g);
}

// One-pixel frame inside the rectangle.
void Frame(QPainter* p, const QRect& r, COLORREF c) {
  // QRect's right() and bottom() are the last pixels inside: a rectangle at 0 with width 10 has
  // its right edge at 9. Filling four strips also leaves the painter's pen and brush untouched.
  const QColor q = Q(c);
  p->fillRect(QRect(r.left(), r.top(), r.width(), 1), q);
  p->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), q);
  p->fillRect(QRect(r.left(), r.top(), 1, r.height()), q);
  p->fillRect(QRect(r.right(), r.top(), 1, r.height()), q);
}

// Whether the menu item drawn at `rect` of `menu` has its sub-menu open.
bool SubmenuOpen(const QWidget* widget, const QRect& rect) {
  // The style option does not carry the action, so it is looked up under the centre of the item's
  // rectangle. A null widget or one that is not a menu answers false.
  const auto* menu = qobject_cast<const QMenu*>(widget);
  if (!menu) return false;
  QAction* action = menu->actionAt(rect.center());
  return action && action->menu() && action->menu()->isVisible();
}

}  // namespace

CPicoraVisualStyle::CPicoraVisualStyle() {
  LoadColors();
}

// Must run again after a change of look, since the pen and the colour set are copies of the values
// at this moment. It starts from the present set, so the fields not assigned here keep their
// values.
void CPicoraVisualStyle::LoadColors() {
  const COLORREF base =
      foundation::IsThemedLook() ? Sys(ui::COLOR_GRADIENTINACTIVECAPTION) : Sys(ui::COLOR_GRAYTEXT);
  // 80 % of the base colour, blended with black.
  separatorPen_ = QPen(Q(foundation::BlendColor(base, RGB(0, 0, 0), 0.8)), 1);
  // Pane captions: the accent gradient while active, the selection colours otherwise.
  Colors c = GetColors();
  c.captionActiveFrom = foundation::GetLightAccentColor();
  c.captionActiveTo = foundation::GetDarkAccentColor();
  c.captionActiveText = Sys(ui::COLOR_BTNTEXT);
  c.captionInactiveFrom = foundation::GetSelectionColor();
  c.captionInactiveTo = Sys(ui::COLOR_HIGHLIGHT);
  c.captionInactiveText = Sys(ui::COLOR_HIGHLIGHTTEXT);
  c.highlightFrom = foundation::GetLightAccentColor();
  c.highlightTo = foundation::GetDarkAccentColor();
  c.highlightBorder = foundation::GetThemedHotTextColor();
  SetColors(c);
}

CPicoraVisualStyle* CPicoraVisualStyle::Install() {
  if (CPicoraVisualStyle* mine = Installed()) {
    // Each new window installs the style afresh: it takes the look as it is now.
    mine->LoadColors();
    return mine;
  }
  // Reached when no style is installed or the installed one is of another class. The cast holds
  // only as long as the base Install answers the very object it was given.
  return static_cast<CPicoraVisualStyle*>(ui::VisualStyle::Install(new CPicoraVisualStyle));
}

// Null when there is no style or it is not of this class; Install relies on that to decide whether
// to create one.
CPicoraVisualStyle* CPicoraVisualStyle::Installed() {
  return dynamic_cast<CPicoraVisualStyle*>(ui::VisualStyle::Instance());
}

// Leaves a line two pixels thick, at rows 2 and 3 below the top, on the pane colour. The rows are
// counted from the top without regard to the height, so the rectangle needs at least four rows.
void CPicoraVisualStyle::DrawTabArea(QPainter* painter, const QRect& r) {
  const QColor pane = Q(foundation::GetPaneBackgroundColor());
  const QColor hot = Q(foundation::GetThemedHotTextColor());
  painter->fillRect(r, pane);
  painter->fillRect(QRect(r.left(), r.top() + 1, r.width(), 2), pane);
  painter->fillRect(QRect(r.left(), r.top() + 2, r.width(), 1), hot);
  painter->fillRect(QRect(r.left(), r.top() + 3, r.width(), 1), hot);
}

void CPicoraVisualStyle::FillBarBackground(QPainter* painter, const QWidget* bar,
                                           const QRect& rect) const {
  const COLORREF pane = foundation::GetPaneBackgroundColor();
  if (!foundation::IsThemedLook()) {
    painter->fillRect(rect, Q(Sys(ui::COLOR_BTNFACE)));
    return;
  }
  // The gradient starts at the frame's left edge, so every bar of the frame lines up.
  const int x0 = bar ? -bar->mapTo(bar->window(), QPoint(0, 0)).x() : 0;
  // For a bar 100 pixels into its window x0 is -100, so the bar's first pixel shows the colour the
  // gradient has at 100. Without a bar the gradient starts at 0.
  const QRect gradient(x0, rect.top(), kBarGradientWidth, rect.height());
  // Covers what lies beyond the gradient's width. The gradient ends in this same colour, so no
  // edge shows where it stops.
  painter->fillRect(rect, Q(pane));
  painter->save();
  // The gradient rectangle usually starts left of the area to paint and may end right of it; the
  // clip keeps it inside.
  painter->setClipRect(rect);
  Gradient(painter, gradient, foundation::GetThemedCaptionColor(), pane, false);
  painter->restore();
}

// Draws one line through the middle: a vertical separator 6 pixels wide at x 0 gets its line at x
// 3. The painter's pen is restored, so callers need not save it.
void CPicoraVisualStyle::DrawSeparator(const QRect& r, bool vertical, QPainter* painter) const {
  painter->save();
  painter->setPen(separatorPen_);
  if (vertical) {
    const int x = r.left() + r.width() / 2;
    painter->drawLine(x, r.top(), x, r.bottom() - 1);
  } else {
    const int y = r.top() + r.height() / 2;
    painter->drawLine(r.left(), y, r.right(), y);
  }
  painter->restore();
}

// Shared by menu items and menu bar items, so that both look the same while their menu is open. It
// paints only fill and frame; the caller draws the text afterwards.
void CPicoraVisualStyle::DrawOpenMenuItem(const QStyleOption* option, QPainter* painter) const {
  painter->fillRect(option->rect, Q(kOpenMenuFill));
  Frame(painter, option->rect, kOpenMenuFrame);
}

void CPicoraVisualStyle::DrawMenuItem(const QStyleOption* option, QPainter* painter,
                                      const QWidget* widget) const {
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  // This and the other direct calls to QProxyStyle pass over whatever ui::VisualStyle does for the
  // element.
  if (!item) return QProxyStyle::drawControl(CE_MenuItem, option, painter, widget);
  // The menu's window colour with the tinted image column at its left.
  const QRect r = item->rect;
  painter->fillRect(r, Q(Sys(ui::COLOR_WINDOW)));
  const QRect column(0, r.top(), kMenuImageColumn, r.height());
  // Moving the item's left edge to 0 makes the column start at the menu's own edge even when the
  // item is inset; the intersection still cuts it off at the item's right edge.
  Gradient(painter, column.intersected(r.adjusted(-r.left(), 0, 0, 0)),
           foundation::GetThemedCaptionColor(), foundation::GetPaneBackgroundColor(), false);
  if (item->menuItemType == QStyleOptionMenuItem::Separator) {
    // Starts the line to the right of the image, so the tinted column is not crossed by it over
    // its image part.
    const int left = r.left() + kImageMargin + kMenuImageWidth + 1;
    DrawSeparator(QRect(QPoint(left, r.top()), r.bottomRight()), false, painter);
    return;
  }
  // An item that is merely selected, with its sub-menu still closed, goes on to the normal drawing
  // at the end.
  if ((item->state & State_Selected) && SubmenuOpen(widget, r)) {
    DrawOpenMenuItem(option, painter);
    QStyleOptionMenuItem plain = *item;
    // With the selected state left on, the base would paint its highlight over the fill just
    // drawn. The text colours are set to suit that fill, and the transparent brushes keep the base
    // from covering it with a background.
    plain.state &= ~State_Selected;
    plain.palette.setColor(QPalette::Text, Q(Sys(ui::COLOR_BTNTEXT)));
    plain.palette.setColor(QPalette::WindowText, Q(Sys(ui::COLOR_BTNTEXT)));
    plain.palette.setColor(QPalette::ButtonText, Q(Sys(ui::COLOR_BTNTEXT)));
    plain.palette.setBrush(QPalette::Window, Qt::transparent);
    plain.palette.setBrush(QPalette::Base, Qt::transparent);
    plain.palette.setBrush(QPalette::Button, Qt::transparent);
    // The base draws only the label, icon and arrow of an item that is not selected.
    painter->save();
    // One pixel in on each side, so that the base cannot paint over the frame.
    painter->setClipRect(r.adjusted(1, 1, -1, -1));
    QProxyStyle::drawControl(CE_MenuItem, &plain, painter, widget);
    painter->restore();
    return;
  }
  QProxyStyle::drawControl(CE_MenuItem, option, painter, widget);
}

void CPicoraVisualStyle::DrawMenuBarItem(const QStyleOption* option, QPainter* painter,
                                         const QWidget* widget) const {
  const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
  // An item under the pointer is selected but not sunken; it needs both states to count as open,
  // and otherwise gets the base look.
  const bool open = item && (item->state & State_Selected) && (item->state & State_Sunken);
  if (!open) return QProxyStyle::drawControl(CE_MenuBarItem, option, painter, widget);
  DrawOpenMenuItem(option, painter);
  painter->save();
  painter->setPen(Q(Sys(ui::COLOR_BTNTEXT)));
  // The mnemonic flag turns the "&" in the text into an underline instead of showing it.
  painter->drawText(item->rect, Qt::AlignCenter | Qt::TextShowMnemonic, item->text);
  painter->restore();
}

namespace {

// Where the menu of a drop-down button opened, seen from the button: the side the button
// joins it on, or none while its menu is closed.
enum class MenuSide { kNone, kBelow, kAbove, kRight, kLeft };

// Compares screen rectangles, since the menu is a window of its own. For a button at y 100 with
// height 24, bottom() is 123, so a menu whose top is at 123 or lower counts as below. Above and
// below are tested before the sides, and a menu that passes no test, even an overlapping one,
// counts as left.
MenuSide OpenMenuSide(const QWidget* widget) {
  const auto* button = qobject_cast<const QToolButton*>(widget);
  if (!button || !button->menu() || !button->menu()->isVisible()) return MenuSide::kNone;
  const QRect self(button->mapToGlobal(QPoint(0, 0)), button->size());
  const QRect menu = button->menu()->geometry();
  if (menu.top() >= self.bottom()) return MenuSide::kBelow;
  if (menu.bottom() <= self.top()) return MenuSide::kAbove;
  if (menu.left() >= self.right()) return MenuSide::kRight;
  return MenuSide::kLeft;
}

// `r` grown by `by` pixels towards the menu.
QRect TowardsMenu(QRect r, MenuSide side, int by) {
  switch (side) {
    case MenuSide::kBelow:
      return r.adjusted(0, 0, 0, by);
    case MenuSide::kAbove:
      return r.adjusted(0, -by, 0, 0);
    case MenuSide::kRight:
      return r.adjusted(0, 0, by, 0);
    case MenuSide::kLeft:
      return r.adjusted(-by, 0, 0, 0);
    case MenuSide::kNone:
      break;
  }
  return r;
}

// The nearest tool bar among the widget and its parents decides, so this works for a button as
// well as for the bar itself. A null widget or one outside any tool bar answers false.
bool Customizing(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (const auto* bar = dynamic_cast<const ui::ToolBar*>(w)) return bar->IsCustomizing();
  return false;
}

// The shadow beside an open drop-down button, on the side away from its menu's edge: four
// pixels whose brightness climbs from 75 % next to the button back to the full colour.
void DropShadow(QPainter* p, const QRect& band, bool vertical) {
  // With a depth of four the black has alpha 64, 48, 32 and 16 from the button outwards.
  // "vertical" means upright lines, for a shadow at the button's right; otherwise the lines lie
  // below it.
  for (int i = 0; i < CPicoraVisualStyle::kMenuShadowDepth; ++i) {
    const int alpha =
        64 * (CPicoraVisualStyle::kMenuShadowDepth - i) / CPicoraVisualStyle::kMenuShadowDepth;
    const QRect line = vertical ? QRect(band.left() + i, band.top(), 1, band.height())
                                : QRect(band.left(), band.top() + i, band.width(), 1);
    p->fillRect(line, QColor(0, 0, 0, alpha));
  }
}

}  // namespace

COLORREF CPicoraVisualStyle::MenuBorderColor() {
  return Sys(ui::COLOR_BTNSHADOW);
}

// Shadows need the setting, a bar that is not being customized and a screen with more than 8 bits
// per pixel. Without a widget the primary screen is asked, and without any screen the answer is
// false.
bool CPicoraVisualStyle::MenuShadowsDrawn(const QWidget* widget) const {
  if (!menuShadows_ || Customizing(widget)) return false;
  const QScreen* screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
  return screen && screen->depth() > 8;
}

// drawPrimitive sends only enabled buttons here that are hot, pressed or checked. The room for the
// shadow is taken off first, because fill and frame are both measured from what remains. While
// customizing only the frame is drawn, without the fill.
void CPicoraVisualStyle::DrawToolButtonPanel(const QStyleOption* option, QPainter* painter,
                                             const QWidget* widget) const {
  COLORREF from = foundation::GetLightAccentColor();
  COLORREF to = foundation::GetDarkAccentColor();
  const bool pressed = option->state & State_Sunken;
  const bool checked = option->state & State_On;
  const bool highlighted = option->state & State_MouseOver;
  const MenuSide menu = OpenMenuSide(widget);
  // An open drop-down button keeps room for its shadow on the side along its menu's edge.
  QRect button = option->rect;
  QRect shadow;
  const bool alongMenu = menu == MenuSide::kBelow || menu == MenuSide::kAbove;
  if (menu != MenuSide::kNone && MenuShadowsDrawn(widget)) {
    if (alongMenu) {
      // With a depth of four, a button covering x 0 to 29 is cut to end at 25 and its shadow
      // covers 26 to 29.
      button.setRight(button.right() - kMenuShadowDepth);
      shadow = QRect(button.right() + 1, button.top(), kMenuShadowDepth, button.height());
    } else {
      button.setBottom(button.bottom() - kMenuShadowDepth);
      shadow = QRect(button.left(), button.bottom() + 1, button.width(), kMenuShadowDepth);
    }
  }
  // Darkening can happen twice: a checked button that is pressed under the pointer is darkened
  // here and again below, to about 81 % of the accent colours.
  if (pressed) {
    from = Darker(from);
    to = Darker(to);
  }
  QRect r = button;
  // A checked button is filled over its whole area, any other one pixel in from each edge.
  if (!checked)
    r.adjust(1, 1, -1, -1);
  else if (highlighted) {
    from = Darker(from);
    to = Darker(to);
  }
  // An open drop-down button runs on into its menu: its edge on that side is not drawn.
  if (!Customizing(widget)) Gradient(painter, TowardsMenu(r, menu, kMenuJoin), from, to, true);

  // The frame leaves the last column and row to the neighbour. A checked button at rest
  // keeps the base look's frame colour; an open drop-down button takes the menu's border.
  COLORREF frameColor = foundation::GetThemedHotTextColor();
  if (checked && !pressed && !highlighted)
    frameColor = ui::VisualStyle::DefaultColors().highlightBorder;
  // Comes after the checked case, so that an open menu decides the frame colour whatever the
  // button's state.
  if (menu != MenuSide::kNone) frameColor = MenuBorderColor();
  Frame(painter, TowardsMenu(button.adjusted(0, 0, -1, -1), menu, kMenuJoin), frameColor);
  // The rectangle is empty unless room was set aside above, so buttons without an open menu get no
  // shadow.
  if (!shadow.isEmpty()) DropShadow(painter, shadow, alongMenu);
}

void CPicoraVisualStyle::DrawTab(const QStyleOption* option, QPainter* painter) const {
  const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
  const QRect r = option->rect;
  painter->save();
  if (option->state & State_Selected) {
    const QRect fill(QPoint(r.left() + 2, r.top() + 2), QPoint(r.right(), r.bottom() - 1));
    Gradient(painter, fill, foundation::GetLightAccentColor(), foundation::GetDarkAccentColor(),
             true);
    painter->setPen(Q(foundation::GetThemedHotTextColor()));
    // Left, bottom and right edges only: the top stays open, so the selected tab runs into what
    // lies above it. The fill begins two pixels in from the left and top.
    painter->drawLine(fill.topLeft(), fill.bottomLeft());
    painter->drawLine(fill.bottomLeft(), fill.bottomRight());
    painter->drawLine(fill.bottomRight(), fill.topRight());
  } else if (!tab || tab->selectedPosition != QStyleOptionTab::NextIsSelected) {
    // A divider at the right edge, left out when the next tab is the selected one, which draws its
    // own left edge there. If the option is not a tab option, the divider is drawn.
    painter->setPen(separatorPen_);
    painter->drawLine(r.right(), r.top() + 5, r.right(), r.bottom() - 3);
  }
  painter->restore();
}

void CPicoraVisualStyle::drawControl(ControlElement element, const QStyleOption* option,
                                     QPainter* painter, const QWidget* widget) const {
  switch (element) {
    case CE_MenuItem:
      return DrawMenuItem(option, painter, widget);
    case CE_MenuBarItem:
      return DrawMenuBarItem(option, painter, widget);
    case CE_ToolBar:
      return FillBarBackground(painter, widget, option->rect);
    case CE_TabBarTabShape:
      // The ground goes first, because DrawTab paints an unselected tab as no more than a divider.
      painter->fillRect(option->rect, Q(foundation::GetPaneBackgroundColor()));
      return DrawTab(option, painter);
    case CE_ToolButtonLabel:
      if (!(option->state & State_Enabled)) {
        // Disabled buttons show their text in the application workspace colour.
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
          // The option is const, so a copy is changed. The colour goes into all three palette
          // groups, so it shows whichever group the base reads the text from.
          QStyleOptionToolButton copy = *button;
          const QColor c = Q(Sys(ui::COLOR_APPWORKSPACE));
          for (auto role : {QPalette::ButtonText, QPalette::WindowText, QPalette::Text})
            for (auto group : {QPalette::Disabled, QPalette::Active, QPalette::Inactive})
              copy.palette.setColor(group, role, c);
          return QProxyStyle::drawControl(element, &copy, painter, widget);
        }
      }
      break;
    default:
      break;
  }
  ui::VisualStyle::drawControl(element, option, painter, widget);
}

void CPicoraVisualStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                       QPainter* painter, const QWidget* widget) const {
  switch (element) {
    case PE_PanelMenu:
      painter->fillRect(option->rect, Q(Sys(ui::COLOR_WINDOW)));
      // The same column that DrawMenuItem paints behind each item, here for the parts of the menu
      // no item covers. A change to one needs the same change in the other.
      Gradient(
          painter,
          QRect(option->rect.left(), option->rect.top(), kMenuImageColumn, option->rect.height()),
          foundation::GetThemedCaptionColor(), foundation::GetPaneBackgroundColor(), false);
      return;
    case PE_IndicatorToolBarSeparator:
      // Separators of a horizontal bar run vertically.
      return DrawSeparator(option->rect, option->state & State_Horizontal, painter);
    case PE_FrameStatusBarItem: {
      const QRect& r = option->rect;
      painter->save();
      painter->setPen(separatorPen_);
      // An upright divider 5 pixels in from the right edge, stopping 3 pixels short of top and
      // bottom.
      painter->drawLine(r.right() - 5, r.top() + 3, r.right() - 5, r.bottom() - 3);
      painter->restore();
      return;
    }
    case PE_FrameDockWidget:
      // The border of a bar standing on its own (a floating pane).
      painter->fillRect(option->rect, Q(foundation::GetThemedHotTextColor()));
      return;
    case PE_IndicatorDockWidgetResizeHandle:
      painter->fillRect(option->rect, Q(foundation::GetPaneBackgroundColor()));
      return;
    case PE_FrameTabBarBase:
      painter->fillRect(option->rect, Q(foundation::GetPaneBackgroundColor()));
      return;
    case PE_PanelButtonTool:
      // A disabled button, or one that is neither hot, pressed nor checked, gets its panel from
      // the base style.
      if ((option->state & State_Enabled) &&
          (option->state & (State_MouseOver | State_Sunken | State_On)))
        return DrawToolButtonPanel(option, painter, widget);
      break;
    default:
      break;
  }
  ui::VisualStyle::drawPrimitive(element, option, painter, widget);
}
