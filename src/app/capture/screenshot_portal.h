#pragma once
// Where the program cannot read the screen itself (Wayland), the desktop portal takes the
// picture and, when asked to be interactive, lets the user pick the window or the region.
#include <QImage>
#include <functional>

namespace app {

// True on the Wayland platforms, where captures go through the portal.
bool UsesScreenshotPortal();

// Asks the portal for a screenshot on a worker thread, so the program keeps running while
// the user picks, and calls `done` on the GUI thread with the picture: a null picture when
// the user cancelled, the portal refused or none runs.
void RequestPortalScreenshot(bool interactive, std::function<void(QImage)> done);

}  // namespace app
