/*
 * Paints pane captions, tool bar backgrounds and hot or pressed tool buttons with gradients from
 * one colour set, and leaves other drawing to the wrapped platform style. One instance is current
 * at a time: a file-level pointer remembers it, while the application owns the object. Paint calls
 * read the colour set afresh, so a colour change needs only a repaint of the widgets to show.
 */
#include "ui/frame/visual_style.h"

#include <QApplication>
#include <QDockWidget>
#include <QLinearGradient>
#include <QPainter>
#include <QStyleOption>
#include <QStyleOptionDockWidget>
#include <QWidget>

#include "ui/draw.h"
#include "ui/views/tree_ctrl.h"

namespace ui {
namespace {
// Not an owner: it is cleared when the application destroys the style, so Instance() answers null
// afterwards and not a dangling pointer.
VisualStyle* g_style = nullptr;

// The line from one corner to the next gives the direction. QRect's bottomLeft and topRight lie on
// the last row and column inside the rectangle, so `to` is reached at the edge itself.
void Gradient(QPainter* p, const QRect& r, COLORREF from, COLORREF to, bool vertical) {
  QLinearGradient g(r.topLeft(), vertical ? r.bottomLeft() : r.topRight());
  g.setColorAt(0, ToQColor(from));
  g.setColorAt(1, ToQColor(to));
  p->fillRect(r, g);
}
}  // namespace

// The system colours are read here, once; a later change of them shows only after SetColors.
VisualStyle::VisualStyle() : colors_(DefaultColors()) {}

VisualStyle* VisualStyle::Instance() {
  return g_style;
}

VisualStyle* VisualStyle::Install() {
  return g_style ? g_style : Install(new VisualStyle);
}

// Passing null or the style already in use changes nothing and answers the current one. Any other
// style passes to the application, so it must be allocated with new and not deleted by the caller.
VisualStyle* VisualStyle::Install(VisualStyle* style) {
  if (!style || style == g_style) return g_style;
  // The application deletes the style it replaces; that one must not clear the new one.
  if (g_style) QObject::disconnect(g_style, &QObject::destroyed, nullptr, nullptr);
  g_style = style;
  QApplication::setStyle(style);  // the application owns it from now on
  // The lambda only compares the captured address and never follows it, since the object is
  // already being destroyed when it runs.
  QObject::connect(style, &QObject::destroyed, [style] {
    if (g_style == style) g_style = nullptr;
  });
  return g_style;
}

// barGradient stays false here, so tool bars keep the platform's look until SetColors turns it on.
VisualStyle::Colors VisualStyle::DefaultColors() {
  Colors c;
  c.captionActiveFrom = GetSysColor(COLOR_ACTIVECAPTION);
  c.captionActiveTo = GetSysColor(COLOR_GRADIENTACTIVECAPTION);
  c.captionActiveText = GetSysColor(COLOR_CAPTIONTEXT);
  c.captionInactiveFrom = GetSysColor(COLOR_INACTIVECAPTION);
  c.captionInactiveTo = GetSysColor(COLOR_GRADIENTINACTIVECAPTION);
  c.captionInactiveText = GetSysColor(COLOR_INACTIVECAPTIONTEXT);
  c.barFrom = GetSysColor(COLOR_BTNFACE);
  c.barTo = GetSysColor(COLOR_BTNFACE);
  c.highlightFrom = GetSysColor(COLOR_HIGHLIGHT);
  c.highlightTo = GetSysColor(COLOR_HIGHLIGHT);
  c.highlightBorder = GetSysColor(COLOR_HOTLIGHT);
  return c;
}

void VisualStyle::SetColors(const Colors& colors) {
  colors_ = colors;
  for (QWidget* w : QApplication::allWidgets()) w->update();
}

void VisualStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
  if (element == CE_DockWidgetTitle) {
    const auto* dock = qobject_cast<const QDockWidget*>(widget);
    const QWidget* focus = QApplication::focusWidget();
    // A pane counts as active while the keyboard focus is on it or on a widget inside it. Without
    // a focus widget, or when `widget` is no dock widget, the inactive colours are used.
    const bool active = dock && focus && (dock == focus || dock->isAncestorOf(focus));
    const QRect r = option->rect;
    Gradient(painter, r, active ? colors_.captionActiveFrom : colors_.captionInactiveFrom,
             active ? colors_.captionActiveTo : colors_.captionInactiveTo, true);
    if (const auto* title = qstyleoption_cast<const QStyleOptionDockWidget*>(option)) {
      painter->save();
      painter->setPen(ToQColor(active ? colors_.captionActiveText : colors_.captionInactiveText));
      painter->drawText(r.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, title->title);
      painter->restore();
    }
    return;
  }
  if (element == CE_ToolBar && colors_.barGradient) {
    const bool horizontal = !(option->state & State_Horizontal) ? false : true;
    Gradient(painter, option->rect, colors_.barFrom, colors_.barTo, !horizontal);
    return;
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void VisualStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                                QPainter* painter, const QWidget* widget) const {
  // Idle and disabled buttons fall through to the platform style.
  if (element == PE_PanelButtonTool &&
      (option->state & (State_MouseOver | State_Sunken | State_On)) &&
      (option->state & State_Enabled)) {
    Gradient(painter, option->rect.adjusted(0, 0, -1, -1), colors_.highlightFrom,
             colors_.highlightTo, true);
    painter->save();
    painter->setPen(ToQColor(colors_.highlightBorder));
    // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and height,
    // so it is shrunk by one: a 24-pixel button gets a 23-pixel rectangle and its border stays
    // inside.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
    painter->restore();
    return;
  }
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

int VisualStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const {
  // A tree of ours marks the label of its selected row, never the indent before it: a band
  // across the indent reads as a selected empty row.
  if (hint == SH_ItemView_ShowDecorationSelected && widget && widget->inherits("QTreeWidget") &&
      dynamic_cast<const TreeCtrl*>(widget))
    return 0;
  return QProxyStyle::styleHint(hint, option, widget, returnData);
}

}  // namespace ui
