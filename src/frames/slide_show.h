#pragma once
// The slide-show engine as the browser and the viewer start it: its settings dialog over the
// window's items, run first when the settings ask for it (or always, to configure). The
// slide-show subsystem fills the slot at start-up; until then the commands are greyed.
#include <memory>
#include <string>

#include "model/item_fwd.h"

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

class SlideShows {
 public:
  virtual ~SlideShows() = default;
  // Shows the dialog when asked to (or when the settings say so) and starts the show.
  virtual void RunSlideShow(const SlideShowRequest& request) = 0;
};

inline SlideShows*& SlideShowsSlot() {
  static SlideShows* shows = nullptr;
  return shows;
}
