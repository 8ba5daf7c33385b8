#pragma once
// A browser window as its view filter sees it: a frame that hears WM_BROWSE_COMPLETED, a
// host interface with the window's options and hub whose observers record the events the
// view filter posts, and the window's file list counting the thumbnail resets. The view
// filter under test records the requests it hands to the browse manager, or (`pass`) hands
// them on to the real one.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/browse_job.h"
#include "browser/viewfilter/view_filter.h"
#include "foundation/threads/observer.h"
#include "frames/browser.h"
#include "frames/search_record.h"
#include "model/browse_messages.h"
#include "model/data_manager.h"
#include "ui/frame/frame_wnd.h"

namespace view_filter_test {

inline bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 30000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// The frame counts the completions; a completion's job (when it carries one) is dropped.
class Frame : public ui::FrameWnd {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_BROWSE_COMPLETED) {
      ++completed;
      delete reinterpret_cast<std::shared_ptr<ScanJob>*>(lParam);
      return 0;
    }
    return ui::FrameWnd::WindowProc(msg, wParam, lParam);
  }
  int completed = 0;
};

// One posted event, with what the tests read of its payload.
struct Event {
  int code = 0;
  int value = 0;
  CDirRefTable items;
  std::vector<std::string> paths;
};

class Host : public IBrowser, public IViewFilterWindow, public foundation::Observer {
 public:
  Host(DataManager* hub, std::string optionsKey) : options(std::move(optionsKey)), hub_(hub) {
    AddObserver(this);
  }
  ~Host() { RemoveObserver(this); }
  DataManager* GetDataManager() override { return hub_; }
  app::COptions* GetOptions() override { return &options; }
  ui::FrameWnd* GetFrameWnd() override { return &frame; }

  void DropPendingThumbnails() override { ++thumbnailResets; }

  int OnNotify(foundation::Observable*, foundation::ObserverEvent* e) override {
    Event seen;
    seen.code = e->code;
    switch (e->code) {
      case kBrowserEventFolderScope: {
        auto& event = static_cast<BrowserFolderScopeEvent&>(*e);
        seen.value = event.value;
        seen.items = event.folders;
        break;
      }
      case kBrowserEventItemsAdded: {
        auto& event = static_cast<BrowserItemsAddedEvent&>(*e);
        seen.value = event.select;
        seen.items = event.items;
        break;
      }
      case kBrowserEventFoldersRemoved:
        seen.paths = static_cast<BrowserPathsEvent&>(*e).paths;
        break;
      default:
        break;
    }
    events.push_back(seen);
    return 1;
  }
  std::vector<int> Codes() const {
    std::vector<int> codes;
    for (const Event& e : events) codes.push_back(e.code);
    return codes;
  }

  app::COptions options;
  Frame frame;
  std::vector<Event> events;
  std::atomic<int> thumbnailResets{0};

 private:
  DataManager* hub_;
};

// A view filter that keeps its requests instead of browsing.
class RecordingFilter : public CViewFilter {
 public:
  std::vector<CBrowseParam> requests;

 protected:
  bool IssueRequest(const CBrowseParam& request) override {
    requests.push_back(request);
    return true;
  }
};

}  // namespace view_filter_test
