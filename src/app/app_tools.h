#pragma once
// The application's side of the window contract AppTools (frames/app_tools.h): the screen
// capture dialog and the file-association check, run for a window's command.
#include <memory>

class AppTools;

namespace app {

class CPicoraApp;

// Fills the slot for `application` until the returned object goes.
std::unique_ptr<AppTools> InstallAppTools(CPicoraApp& application);

}  // namespace app
