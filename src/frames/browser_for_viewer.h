#pragma once
// The browser a viewer that runs alone goes back to: the application makes it over the
// viewer's own parts (its hub, settings and colour manager), shows it on `folder` and keeps
// it in its table of browsers. The application fills the slot at start-up; while it is
// empty such a viewer has no browser to go back to.
#include <string>

#include "frames/browser.h"

using BrowserForViewer = BrowserWindow* (*)(const WindowParts& parts, const std::string& folder);

inline BrowserForViewer& BrowserForViewerSlot() {
  static BrowserForViewer make = nullptr;
  return make;
}
