#pragma once
// The application base: the last command target of every routing, and the idle step.
// The program's application object derives from it. It needs a QApplication; it does
// not own it (the program's main and the tests create that).
#include <functional>
#include <memory>

#include "platform/wintypes.h"
#include "ui/message_map.h"

class QObject;

namespace ui {

class App : public CmdTarget {
 public:
  App();
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The one App of the process, or null.
  static App* Instance();

  // Called when the event queue has emptied, with count 0, 1, 2, ... and again while it
  // answers true; a new event starts again at 0. The base runs the idle command-state
  // updates (tool bars, command buttons) at count 0 and answers false. Keep it cheap.
  virtual bool OnIdle(LONG count);

  // Runs the event loop until the application quits; answers its exit code.
  int Run();

  // Registers an update run by OnIdle(0) for as long as `owner` lives.
  void AddIdleUpdate(QObject* owner, std::function<void()> update);
  // Runs every registered idle update now.
  void RunIdleUpdates();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Handles every event waiting now, for long work on the UI thread that must keep the
// windows alive between steps (progress dialogs). Answers false once the application quits.
bool PumpWaitingMessages();

}  // namespace ui
