#pragma once
// The slide-show engine as the browser and the viewer start it: its settings dialog over the
// window's items, run first when the settings ask for it (or always, to configure). The
// slide-show subsystem fills the slot at start-up; until then the commands are greyed.
#include <QRect>
#include <memory>
#include <string>
#include <vector>

#include "model/item_fwd.h"
#include "platform/wintypes.h"

class DataManager;
class QWidget;

// A show a window started: the window keeps it and deletes it before it starts another.
class SlideShowWindow {
 public:
  virtual ~SlideShowWindow() = default;
  virtual QWidget* Widget() = 0;
  virtual bool IsRunning() const = 0;
};

struct SlideShowRequest {
  QWidget* owner = nullptr;
  DataManager* hub = nullptr;
  std::string registryRoot;  // the settings live here with the value prefix "SlideShow"
  double gamma = 1.0;
  CDirRefTable listSelection;    // the file list's selected items
  CDirRefTable listedItems;      // every item the view filter lists
  CDirRefTable basketSelection;  // the image basket's selected items
  bool configure = false;        // always run the dialog; start only on OK
  bool viewerMode = false;       // the viewer's list: no file-selection page, always the dialog
  // The window's last show: deleted before the next one starts, then holding the new one.
  std::unique_ptr<SlideShowWindow>* show = nullptr;
};

// A live preview of one transition between two pictures of the program's own, as the
// creation tools' transition chooser shows it: a child window that plays them in turn.
class TransitionPreview {
 public:
  virtual ~TransitionPreview() = default;
  virtual QWidget* Widget() = 0;
  // -1 none, -2 any of the engine's, else the engine's index; the preview starts again with it.
  virtual void SetTransition(int transition) = 0;
  virtual int GetTransition() const = 0;
};

class SlideShows {
 public:
  virtual ~SlideShows() = default;
  // Shows the dialog when asked to (or when the settings say so) and starts the show.
  virtual void RunSlideShow(const SlideShowRequest& request) = 0;
  // The names of the engine's transitions, in its order (a slide's transition number
  // indexes them).
  virtual std::vector<std::string> GetTransitionNames() const { return {}; }
  // The preview as a child of `parent` over `area` with the control id, playing
  // `transition`; null when the engine cannot show one.
  virtual std::unique_ptr<TransitionPreview> CreateTransitionPreview(QWidget* parent,
                                                                     const QRect& area, UINT id,
                                                                     int transition) {
    (void)parent, (void)area, (void)id, (void)transition;
    return nullptr;
  }
  // The slide-show settings dialog in its screen-saver form over the screen saver's settings
  // (the value prefix "Kespa" under `registryRoot`), saved when it closes; IDOK, IDCANCEL,
  // or -1 when it cannot run.
  virtual int ConfigureScreenSaver(QWidget* owner, DataManager* hub,
                                   const std::string& registryRoot) {
    (void)owner, (void)hub, (void)registryRoot;
    return -1;
  }
};

inline SlideShows*& SlideShowsSlot() {
  static SlideShows* shows = nullptr;
  return shows;
}
