/*
 * Turns pointer moves over a button into moves inside another window. A press records its position
 * and tells the nearest ui::Window ancestor; SetNavigator supplies the target window and anchor.
 * mouseMoveEvent combines anchor, press and current position and sends the result on. All three
 * mouse handlers still pass their event to ui::Button.
 */
#include "editor/controls/survey_button.h"

#include <QMouseEvent>

#include "plugins/view/image_view.h"
#include "plugins/view/survey_window.h"
#include "ui/window.h"

namespace editor {

namespace {

WPARAM MouseFlags(const QMouseEvent* event) {
  WPARAM flags = 0;
  // buttons() gives those held during the event; for a move, button() would be none.
  if (event->buttons() & Qt::LeftButton) flags |= plugins::MK_LBUTTON;
  if (event->buttons() & Qt::RightButton) flags |= plugins::MK_RBUTTON;
  if (event->buttons() & Qt::MiddleButton) flags |= plugins::MK_MBUTTON;
  if (event->modifiers() & Qt::ShiftModifier) flags |= plugins::MK_SHIFT;
  if (event->modifiers() & Qt::ControlModifier) flags |= plugins::MK_CONTROL;
  return flags;
}

}  // namespace

CSurveyButton::CSurveyButton(const std::string& text, QWidget* parent) : ui::Button(text, parent) {
  // Lets moves arrive with no mouse button held.
  setMouseTracking(true);
}

void CSurveyButton::SetNavigator(HWND navigator, int anchorX, int anchorY) {
  navigator_ = navigator;
  anchorX_ = anchorX;
  anchorY_ = anchorY;
}

void CSurveyButton::TellParent(UINT message) {
  for (QWidget* w = parentWidget(); w; w = w->parentWidget())
    if (ui::Window* window = ui::Window::FromWidget(w)) {
      window->SendMessage(message, 0, 0);
      return;
    }
}

void CSurveyButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const QPoint at = event->position().toPoint();
    // Stored before the parent is told, so the offset is ready for any move that follows.
    pressX_ = at.x();
    pressY_ = at.y();
    TellParent(WM_SURVEY_BUTTON_DOWN);
  }
  ui::Button::mousePressEvent(event);
}

void CSurveyButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) TellParent(WM_SURVEY_BUTTON_UP);
  ui::Button::mouseReleaseEvent(event);
}

void CSurveyButton::mouseMoveEvent(QMouseEvent* event) {
  // The bar destroys the navigator at the release while moves may still arrive.
  if (navigator_ && ui::IsWindow(navigator_)) {
    const QPoint at = event->position().toPoint();
    // With the anchor at (40, 30) and a press at (5, 6), a pointer at (9, 4) is sent as (44, 28).
    // WORD keeps the low 16 bits, so -3 travels as 65533.
    const int x = anchorX_ + at.x() - pressX_, y = anchorY_ + at.y() - pressY_;
    ui::SendMessage(navigator_, ui::WM_MOUSEMOVE, MouseFlags(event),
                    LPARAM(MAKELONG(WORD(x), WORD(y))));
    ui::SendMessage(navigator_, plugins::WM_SURVEY_SET_DRIVE_VIEW, 0, 1);
  }
  ui::Button::mouseMoveEvent(event);
}

}  // namespace editor
