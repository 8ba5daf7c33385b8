#pragma once
// Command routing and command-state updates. A command id reaches, in order, the window
// that has the keyboard focus, its parents up to the frame, and the application; the first
// map with an entry handles it. Before a command runs, its update handler is asked: a
// command that is disabled is never executed, whoever sends it.
#include <optional>
#include <string>

#include "platform/wintypes.h"

class QWidget;

namespace ui {

// The state an update handler sets for one command: the menu item, tool-bar button or
// command button showing it applies the state (derived classes), or a plain CmdUI just
// records it.
class CmdUI {
 public:
  explicit CmdUI(UINT id = 0) : id_(id) {}
  virtual ~CmdUI() = default;

  UINT Id() const { return id_; }

  virtual void Enable(bool on = true);
  // 0 unchecked, 1 checked, 2 indeterminate.
  virtual void SetCheck(int check = 1);
  virtual void SetRadio(bool on = true);
  virtual void SetText(const std::string& text);

  bool IsEnabled() const { return enabled_; }
  int GetCheck() const { return check_; }
  bool IsRadio() const { return radio_; }
  const std::optional<std::string>& GetText() const { return text_; }
  bool EnableChanged() const { return enableChanged_; }

  // Routes the update request from `start`. When no update handler answers and
  // `disableIfNoHandler` is set, the command is enabled exactly when some target has a
  // handler for it. True when an update handler answered.
  bool DoUpdate(QWidget* start, bool disableIfNoHandler = true);

 protected:
  UINT id_;
  bool enabled_ = true;
  int check_ = 0;
  bool radio_ = false;
  bool enableChanged_ = false;
  std::optional<std::string> text_;
};

// Offers a command message (CN_COMMAND or CN_UPDATE_COMMAND_UI) to every command target
// from `start` up through its parent widgets (not past a dialog), then to the application.
// True when one handled it.
bool RouteCmdMsg(QWidget* start, UINT id, int code, CmdUI* ui, bool queryOnly = false);

// Runs command `id` from `start` when its update state allows: false when the command is
// disabled or nobody handles it.
bool ExecuteCommand(QWidget* start, UINT id);

// Where routing starts for commands sent to `target`: the focused widget when it lies
// inside `target`, else `target` itself.
QWidget* CommandStart(QWidget* target);

}  // namespace ui
