#pragma once
// The smaller parts of the browser window whose subsystems are still to come: the Properties
// pane, the rating pop-up and the slide show. Each keeps just what the frame and its tests
// need of it (a state id, a running flag), so the frame can be built, laid out and saved as
// it will be with the real parts.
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

// The Properties pane: follows the browser's events and keeps the page the user last chose.
class CPropertyBar2 : public CPicoraDockingControlBar, public foundation::Observer {
 public:
  static constexpr UINT kId = 2002;
  CPropertyBar2(DataManager* dataManager, IBrowser* browser, QWidget* parent);

  int OnNotify(foundation::Observable* source, foundation::ObserverEvent* event) override;
  // Stores the current page in the window's options before they are saved.
  void StoreCurrentPage(app::COptions* options);
  int GetEventCount() const { return events_; }

 private:
  DataManager* dataManager_;
  IBrowser* browser_;
  int events_ = 0;
};

// The pop-up that sets an item's rating from the file list.
class CRatingPopup {
 public:
  CRatingPopup(QWidget* owner, int mode) : owner_(owner), mode_(mode) {}
  QWidget* GetOwner() const { return owner_; }
  int GetMode() const { return mode_; }

 private:
  QWidget* owner_;
  int mode_;
};

// A slide show started from the window.
class CSlideShow {
 public:
  virtual ~CSlideShow() = default;
};
