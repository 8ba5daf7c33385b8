#include "ui/cmd_ui.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include "ui/app.h"
#include "ui/messages.h"
#include "ui/window.h"

namespace ui {

void CmdUI::Enable(bool on) {
  enabled_ = on;
  enableChanged_ = true;
}
void CmdUI::SetCheck(int check) {
  check_ = check;
}
void CmdUI::SetRadio(bool on) {
  radio_ = on;
  check_ = on ? 1 : 0;
}
void CmdUI::SetText(const std::string& text) {
  text_ = text;
}

bool CmdUI::DoUpdate(QWidget* start, bool disableIfNoHandler) {
  enableChanged_ = false;
  if (RouteCmdMsg(start, id_, CN_UPDATE_COMMAND_UI, this)) return true;
  if (disableIfNoHandler && !enableChanged_)
    Enable(RouteCmdMsg(start, id_, CN_COMMAND, nullptr, true));
  return false;
}

bool RouteCmdMsg(QWidget* start, UINT id, int code, CmdUI* ui, bool queryOnly) {
  for (QWidget* w = start; w; w = w->parentWidget()) {
    if (Window* window = Window::FromWidget(w)) {
      if (window->OnCmdMsg(id, code, ui, queryOnly)) return true;
    }
    // A dialog's commands are its own: they do not reach the window that owns it (a
    // floating pane, also a window of its own, still routes to its frame).
    if (w->isWindow() && qobject_cast<QDialog*>(w)) break;
  }
  if (App* app = App::Instance()) return app->OnCmdMsg(id, code, ui, queryOnly);
  return false;
}

bool ExecuteCommand(QWidget* start, UINT id) {
  CmdUI state(id);
  state.DoUpdate(start, true);
  if (!state.IsEnabled()) return false;
  return RouteCmdMsg(start, id, CN_COMMAND, nullptr, false);
}

QWidget* CommandStart(QWidget* target) {
  QWidget* focus = QApplication::focusWidget();
  if (target && focus && (focus == target || target->isAncestorOf(focus))) return focus;
  return target;
}

}  // namespace ui
