/*
 * Selects tab 0 through the manager on a left press and tab 1 on its release; without a manager it
 * acts as a plain ui::Button.
 */
#include "editor/panels/push_button.h"

#include <QMouseEvent>

#include "editor/manager/filter_cb.h"

namespace editor {

CPushButton::CPushButton(const std::string& text, QWidget* parent) : ui::Button(text, parent) {}

void CPushButton::mousePressEvent(QMouseEvent* event) {
  // The switch comes before the base class's own handling, which runs for every mouse button.
  if (event->button() == Qt::LeftButton && editMgr) editMgr->SelectViewOrEditTab(0);
  ui::Button::mousePressEvent(event);
}

void CPushButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && editMgr) editMgr->SelectViewOrEditTab(1);
  ui::Button::mouseReleaseEvent(event);
}

}  // namespace editor
