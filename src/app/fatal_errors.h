#pragma once
// The program's last word when it fails beyond recovery. An exception nobody caught stops
// the catalog client (so the catalog is left consistent) and tells the user with string 659
// on the UI thread before the process ends. A processor fault outside the plug-in guards
// writes the same text to stderr (nothing else is safe inside a signal handler) and ends the
// process with the same signal, so that the desktop's crash handling still sees it.
namespace app {

// Installed first thing in main, before the plug-in guards chain to it.
void InstallFatalErrorHandlers();

// Called by the uncaught-exception handler before the message (the application sets it).
using FatalCleanup = void (*)();
void SetFatalCleanup(FatalCleanup cleanup);

}  // namespace app
