#pragma once
// The application base: the last command target of every routing, the idle step, the
// start-up and shut-down stages and the main window. The program's application object
// derives from it. It needs a QApplication; it does not own it (the program's main and
// the tests create that).
//
//   class CPicoraApp : public ui::App {
//    public:
//     CPicoraApp() {
//       AddStartupStage("open instance channel", [this] { return OpenChannel(); });
//       AddStartupStage("create tray window", [this] { SetMainWnd(&m_tray); return true; });
//       AddShutdownStage("close instance channel", [this] { m_channel.Close(); });
//     }
//   };
//   int main(int argc, char** argv) { QApplication qt(argc, argv); CPicoraApp app; return
//   app.Run(); }
#include <functional>
#include <memory>
#include <string>

#include "platform/wintypes.h"
#include "ui/message_map.h"

class QEvent;
class QObject;
class QWidget;

namespace ui {

class App : public CmdTarget {
 public:
  App();
  ~App() override;
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  // The one App of the process, or null.
  static App* Instance();

  // ---- idle
  // Called when the event queue has emptied, with count 0, 1, 2, ... and again while it
  // answers true; an event that IsIdleMessage accepts starts again at 0. The base runs
  // the idle command-state updates (tool bars, command buttons) at count 0 and answers
  // false. Keep it cheap.
  virtual bool OnIdle(LONG count);
  // Whether handling `event` restarts idle processing. Input, the window system's events,
  // posted messages and queued calls do. Timer ticks never do (a window with a 50 ms
  // timer would otherwise run its idle updates without end); neither do paints, a mouse
  // move to the position of the last one, nor what Qt sends itself while objects are
  // made, polished, laid out and deleted.
  virtual bool IsIdleMessage(QObject* receiver, const QEvent& event);

  // Registers an update run by OnIdle(0) for as long as `owner` lives.
  void AddIdleUpdate(QObject* owner, std::function<void()> update);
  // Runs every registered idle update now.
  void RunIdleUpdates();

  // ---- stages
  // Start-up runs its stages in the order added; a stage answering false ends start-up
  // there (the later ones do not run). Shut-down runs its stages in the order added,
  // each once, also after a failed start-up. The names appear in the trace and in
  // GetFailedStage.
  void AddStartupStage(std::string name, std::function<bool()> stage);
  void AddShutdownStage(std::string name, std::function<void()> stage);
  // The start-up stage that answered false, or empty.
  const std::string& GetFailedStage() const;

  // Runs the start-up stages; true when all of them passed.
  virtual bool InitInstance();
  // Runs the shut-down stages (once) and answers the exit code.
  virtual int ExitInstance();

  // ---- the run
  // InitInstance; when it passed and the main window has not closed meanwhile, the event
  // loop until the main window closes (or the application quits); then ExitInstance,
  // whose answer is returned. A failed start-up answers 1 unless a stage set a code.
  int Run();
  // Ends the run: called from a start-up stage, Run goes on to ExitInstance without the event
  // loop; while the loop runs, it ends with the exit code.
  void EndRun();
  // The exit code ExitInstance answers (the event loop's, or set here).
  void SetExitCode(int code);
  int GetExitCode() const;

  // The main window: once it has accepted a close (or is destroyed) the run ends, even
  // while other windows are open; with a main window set, closing the last visible window
  // no longer ends it (a hidden main window keeps a program without windows running).
  void SetMainWnd(QWidget* window);
  QWidget* GetMainWnd() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// While one lives, the program does not end: a close of the main window is refused. Work
// that pumps events with its state on the stack (a file operation with its progress window)
// holds one, so that nothing is torn down under it.
class QuitBlocker {
 public:
  QuitBlocker();
  ~QuitBlocker();
  QuitBlocker(const QuitBlocker&) = delete;
  QuitBlocker& operator=(const QuitBlocker&) = delete;
  static bool IsQuitBlocked();
};

// Handles every event waiting now, for long work on the UI thread that must keep the
// windows alive between steps (progress dialogs). Answers false once the application quits.
bool PumpWaitingMessages();

}  // namespace ui
