#pragma once
// The slide-show engine as the browser starts it: its settings dialog over the window's
// items, run first when the settings ask for it (or always, to configure). The slide-show
// subsystem fills the slot at start-up; until then a slide show is the viewer's automatic
// advance and configuring is greyed.
#include <string>

#include "model/item_fwd.h"

class DataManager;
class QWidget;

struct SlideShowRequest {
  QWidget* owner = nullptr;
  DataManager* hub = nullptr;
  std::string registryRoot;  // the settings live here with the value prefix "SlideShow"
  double gamma = 1.0;
  CDirRefTable listSelection;    // the file list's selected items
  CDirRefTable listedItems;      // every item the view filter lists
  CDirRefTable basketSelection;  // the image basket's selected items
  bool configure = false;        // always run the dialog; start only on OK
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
