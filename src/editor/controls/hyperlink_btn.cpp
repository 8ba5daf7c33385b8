/*
 * Draws a button as a link and tracks the pointer over its text. SetupText sets the text, icon and
 * fonts, then measures the extent that InSensitiveArea tests. The mouse handlers keep two flags,
 * hovering and pressed, which DrawItem turns into colour, font and offset; hovering also makes
 * sure that a message is posted when the state changes and not on every move. Presses reach
 * ui::Button only while hovering, so the rest of the widget does not act as a button.
 */
#include "editor/controls/hyperlink_btn.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include "editor/controls/drawing_helpers.h"
#include "foundation/controls/alpha_icons.h"
#include "foundation/util/dialog_font.h"
#include "resources/strings.h"
#include "ui/draw.h"
#include "ui/icons.h"
#include "ui/window.h"

namespace editor {

CHyperlinkBtn::CHyperlinkBtn(QWidget* parent)
    : ui::Button({}, parent),
      backgroundA(ui::GetSysColor(ui::COLOR_BTNFACE)),
      backgroundB(ui::GetSysColor(ui::COLOR_BTNFACE)),
      textColor(ui::GetSysColor(ui::COLOR_HIGHLIGHT)) {
  // Without tracking, Qt sends moves only while a button is held, and hovering would go unnoticed.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::TabFocus);
  normalFont = hoverFont = foundation::DefaultGuiFont();
}

void CHyperlinkBtn::Setup(UINT iconId, UINT textId, int size, int isBold) {
  SetupText(iconId, resources::LoadString(textId), size, isBold);
}

void CHyperlinkBtn::SetupText(UINT iconId, const std::string& newText, int size, int isBold) {
  text = newText;
  iconSize = size;
  icon = ui::LoadAlphaIconImage(iconId, size, size);
  bold = isBold;
  QFont font = foundation::DefaultGuiFont();
  if (bold) {
    font.setWeight(QFont::Bold);
    // Bold text keeps one font in both states, so hovering changes its colour but adds no
    // underline.
    normalFont = hoverFont = font;
  } else {
    normalFont = font;
    hoverFont = font;
    hoverFont.setUnderline(true);
  }
  // Has to come last, as it reads the text, icon size and normal font set above.
  MeasureText();
}

void CHyperlinkBtn::SetText(const std::string& newText) {
  text = newText;
  MeasureText();
  repaint();
}

void CHyperlinkBtn::SetBackground(COLORREF a, COLORREF b) {
  backgroundA = a;
  backgroundB = b;
}

// Measured with the font the text is drawn in, so that a bold text is sensitive over its
// whole width.
void CHyperlinkBtn::MeasureText() {
  const QFontMetrics metrics(normalFont);
  textExtent = iconSize + metrics.horizontalAdvance(QString::fromStdString(text)) + 15;
}

bool CHyperlinkBtn::InSensitiveArea(int x, int y) const {
  if (!rect().contains(x, y)) return false;
  // With an icon size of 16 and a text 100 pixels wide, textExtent is 131, so x 20 to 130 reacts
  // at any height. A bold button reacts over its whole area.
  return bold || (x >= 20 && x < textExtent);
}

void CHyperlinkBtn::Notify(UINT message) {
  // Walks up to the nearest ancestor that is a ui::Window, as plain widgets may lie between; with
  // none, the message is dropped.
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (ui::Window* window = ui::Window::FromWidget(w)) {
      window->PostMessage(message, 0, LPARAM(this));
      return;
    }
}

void CHyperlinkBtn::StopHovering() {
  // Cleared before repaint, which paints at once and reads the flag.
  hovering = 0;
  repaint();
  Notify(WM_HYPERLINK_LEAVE);
}

void CHyperlinkBtn::mouseMoveEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (InSensitiveArea(at.x(), at.y())) {
    if (!hovering) {
      hovering = 1;
      repaint();
      Notify(WM_HYPERLINK_HOVER);
    }
  } else if (hovering && !pressed) {
    // While the button is pressed, leaving the text does not end hovering; the first move outside
    // it after the release does.
    StopHovering();
  }
  ui::Button::mouseMoveEvent(event);
}

void CHyperlinkBtn::leaveEvent(QEvent* event) {
  if (hovering && !pressed) StopHovering();
  ui::Button::leaveEvent(event);
}

void CHyperlinkBtn::mousePressEvent(QMouseEvent* event) {
  // A pointer that rests where the link has just appeared (a page of the panel shown under
  // it) has sent no move: the press tells where it is, as the move would have.
  const QPoint at = event->position().toPoint();
  if (!hovering && !pressed && InSensitiveArea(at.x(), at.y())) {
    hovering = 1;
    Notify(WM_HYPERLINK_HOVER);
  }
  // A press outside the text is swallowed.
  if (event->button() != Qt::LeftButton || !hovering || pressed) {
    // ui::Button is not called, so it does not see this press. The same goes for other mouse
    // buttons and for a second press while one is held.
    event->accept();
    return;
  }
  pressed = 1;
  repaint();
  ui::Button::mousePressEvent(event);
}

void CHyperlinkBtn::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !pressed) {
    event->accept();
    return;
  }
  // Cleared before ui::Button handles the release, so code run from there already finds
  // IsPressed() false.
  pressed = 0;
  ui::Button::mouseReleaseEvent(event);
  update();
}

void CHyperlinkBtn::changeEvent(QEvent* event) {
  // A button disabled under the pointer gets no more moves: it stops hovering now.
  if (event->type() == QEvent::EnabledChange && !isEnabled()) {
    // A disabled widget gets no mouse release from Qt, so the flag would otherwise stay set.
    pressed = 0;
    if (hovering) StopHovering();
  }
  ui::Button::changeEvent(event);
}

void CHyperlinkBtn::paintEvent(QPaintEvent*) {
  QPainter dc(this);
  ui::DRAWITEMSTRUCT item;
  item.CtlType = ui::ODT_BUTTON;
  item.CtlID = ui::ControlId(this);
  item.itemState = (isEnabled() ? 0 : ui::ODS_DISABLED) | (isDown() ? ui::ODS_SELECTED : 0) |
                   (hasFocus() ? ui::ODS_FOCUS : 0);
  item.hwndItem = this;
  item.hDC = &dc;
  item.rcItem = RECT{0, 0, width(), height()};
  // DrawItem is virtual, so a derived class can change the look and keep this state handling.
  DrawItem(item);
}

void CHyperlinkBtn::DrawItem(const ui::DRAWITEMSTRUCT& item) {
  QPainter& dc = *item.hDC;
  const RECT& rc = item.rcItem;
  if (backgroundA == backgroundB)
    ui::FillSolidRect(dc, rc, backgroundA);
  else
    FillGradientBand(dc, rc, backgroundA, backgroundB, true);

  // Disabled wins over pressed and hovering.
  const int state = (item.itemState & ui::ODS_DISABLED) ? foundation::kLookGrey
                    : (pressed || hovering)             ? foundation::kLookDark
                                                        : foundation::kLookNormal;
  const int offset = pressed ? 1 : 0;
  if (!icon.isNull()) {
    // Centres the icon: in a height of 30 an icon of 16 starts at y 7, or 8 when pressed.
    const int y = (rc.bottom - rc.top - iconSize) / 2 + offset;
    foundation::DrawAlphaBitmap(dc, 0, 0, iconSize, iconSize, 20 + offset, rc.top + y, icon, state,
                                false);
  }

  DCSelectionSaver saver;
  // The painter belongs to the caller, so the pen and font changes below are bracketed by Save and
  // Restore.
  saver.Save(dc);
  COLORREF colour = textColor;
  const QFont* font = &normalFont;
  if (state == foundation::kLookGrey) {
    colour = ui::GetSysColor(ui::COLOR_GRAYTEXT);
  } else if (state == foundation::kLookDark) {
    colour = hoverColor;
    font = &hoverFont;
  }
  dc.setPen(ui::ToQColor(colour));
  dc.setFont(*font);
  RECT textRect = rc;
  textRect.left = GetTextLeft();
  textRect = ui::ShiftedRect(textRect, offset, offset);
  ui::DrawText(dc, text, textRect, ui::DT_SINGLELINE | ui::DT_VCENTER | ui::DT_END_ELLIPSIS);
  saver.Restore();
}

}  // namespace editor
