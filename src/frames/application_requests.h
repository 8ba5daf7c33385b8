#pragma once
// What a window asks of the application beyond the parts it was built from: a new browser
// window, the tray icon brought in line with changed options, and the Options dialog. The
// application fills the slot at start-up; a window made outside the program finds it empty
// and the request does nothing. A test puts its own answers in.
#include <functional>
#include <string>

#include "platform/wintypes.h"

class DataManager;
class QWidget;
namespace app {
class COptions;
}  // namespace app

// The Options dialog over a window's settings.
struct OptionsDialogRequest {
  QWidget* parent = nullptr;  // null: a top-level dialog
  app::COptions* options = nullptr;
  DataManager* dataManager = nullptr;
  bool fromBrowser = true;  // which window's pages come first
  int startPage = -1;       // the page shown first; -1: the dialog's own choice
};

// What the dialog answered; the columns and filters flags hold whatever the answer, because
// their own dialogs stored them already.
struct OptionsDialogResult {
  int answer = 0;  // IDOK or IDCANCEL
  DWORD mask = 0;  // the bits of the option groups the dialog changed
  bool detailsChanged = false;
  bool filtersChanged = false;
};

struct ApplicationRequests {
  // A new browser window, showing `folder` when given.
  std::function<void(const std::string* folder)> newBrowserWindow;
  std::function<void()> updateTrayIcon;
  std::function<OptionsDialogResult(const OptionsDialogRequest& request)> runOptionsDialog;
};

inline ApplicationRequests& ApplicationRequestsSlot() {
  static ApplicationRequests requests;
  return requests;
}
