#pragma once
// A browser as the panes see it: a frame of its own, a scope with given folder and
// date-range counts, the "StartInLastDir" option, a focused item, and observers kept as
// the real browser keeps them (an event calls each one).
#include <QCoreApplication>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/options.h"
#include "foundation/threads/observer.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "ui/frame/frame_wnd.h"
#include "ui/message_map.h"

namespace browser_test {

class Item : public CDirEntry {
 public:
  Item() : CDirEntry("/photos/a.jpg", nullptr) {}
};

struct Scope {
  int folders = 0, dateRanges = 0;
};

// The frame records the commands the panes pass on to it.
class Frame : public ui::FrameWnd {
 public:
  static constexpr UINT kFrameCommand = 2031;
  const ui::MessageMap& GetMessageMap() const override {
    static const auto map = ui::MessageMap::For<Frame>(ui::FrameWnd::BaseMap())
                                .Command(kFrameCommand, &Frame::OnFrameCommand);
    return map;
  }
  void OnFrameCommand() { ++commands; }
  int commands = 0;
};

class RecordingBrowser : public IBrowser {
 public:
  explicit RecordingBrowser(std::string optionsKey = "Software\\PicoraTest\\Panes")
      : options(std::move(optionsKey)) {}
  DataManager* GetDataManager() override { return nullptr; }
  app::COptions* GetOptions() override { return &options; }
  ui::FrameWnd* GetFrameWnd() override { return &frame; }
  int GetScopeFolderCount() override { return scope.folders; }
  int GetScopeDateRangeCount() override { return scope.dateRanges; }
  void GetFocusedItem(DirEntryRefCountPtr& item, int /*source*/) override { item = focused; }
  void Notify(int code) {
    foundation::ObserverEvent e{code};
    NotifyObservers(&e);
  }
  void SetStartInLastDir(int on) {
    auto handle = options.GetBrowserOptions();
    handle.Access()->startInLastDir = on;
  }

  // The frame (and the panes in it) goes first: the panes leave the observers on the way.
  app::COptions options;
  Scope scope;
  DirEntryRefCountPtr focused;
  Frame frame;
};

}  // namespace browser_test
