#pragma once
// The smaller parts of the browser window whose subsystems are still to come: the status
// bar's activity indicator and the slide show. Each
// keeps just what the frame and its tests need of it (a state id, a running flag), so the
// frame can be built, laid out and saved as it will be with the real parts.
#include <QWidget>
#include <cstdint>
#include <string>

#include "foundation/threads/observer.h"
#include "model/dir_entry.h"
#include "panes/docking_control_bar.h"
#include "platform/wintypes.h"

class IBrowser;
class DataManager;
namespace app {
class COptions;
}  // namespace app

// The activity indicator in the status bar: runs while browse or scan jobs work.
class CAnimateControl : public QWidget {
 public:
  static constexpr UINT kControlId = 101;
  explicit CAnimateControl(QWidget* statusBar);
  void Start() { running_ = true; }
  void Stop() { running_ = false; }
  bool IsRunning() const { return running_; }

 private:
  bool running_ = false;
};

// A slide show started from the window.
class CSlideShow {
 public:
  virtual ~CSlideShow() = default;
};
