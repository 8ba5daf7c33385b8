#pragma once
// What the edit view and tool tests share: a recording edit manager and host, and a view in a
// real top-level window.
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "editor/edit_view_manager.h"
#include "editor/views/edit_dib_view.h"
#include "frames/host_app_cb.h"
#include "layer_view_fixture.h"

namespace editor::test {

// One log the recorders below write to, so the order across them shows.
using Log = std::vector<std::string>;

inline std::string Entry(const std::string& what, unsigned flags, int x, int y) {
  return what + " " + std::to_string(flags) + " " + std::to_string(x) + "," + std::to_string(y);
}

class RecordingHost : public IHostAppCB {
 public:
  explicit RecordingHost(Log* l) : log(l) {}
  void OnViewButtonDown(unsigned flags, int x, int y) override {
    log->push_back(Entry("host down", flags, x, y));
  }
  void OnViewButtonUp(unsigned flags, int x, int y) override {
    log->push_back(Entry("host up", flags, x, y));
  }
  void UpdateCursor(unsigned flags, int x, int y) override {
    log->push_back(Entry("host cursor", flags, x, y));
  }
  void OnViewSetCursor(int hitTest, unsigned message) override {
    ++cursorRequests;
    lastHitTest = hitTest;
    lastMessage = message;
  }
  Log* log;
  int cursorRequests = 0;
  int lastHitTest = -1;
  unsigned lastMessage = 0;
};

class RecordingManager : public IEditViewManager {
 public:
  explicit RecordingManager(IHostAppCB* h = nullptr) : host(h) {}
  void UpdatePreview(int edit, int bar, int invalidate, int force) override {
    calls.push_back("update " + std::to_string(edit) + " " + std::to_string(bar) + " " +
                    std::to_string(invalidate) + " " + std::to_string(force));
  }
  void RefreshPreview(int edit, int bar) override {
    calls.push_back("refresh " + std::to_string(edit) + " " + std::to_string(bar));
  }
  IHostAppCB* GetHost() override { return host; }
  IHostAppCB* host;
  std::vector<std::string> calls;
};

// An edit view inside a shown top-level window.
struct ViewWindow {
  explicit ViewWindow(int w = 400, int h = 300) {
    top.resize(w, h);
    view = new CEditDIBView(&top);
    view->setGeometry(0, 0, w, h);
    top.show();
  }
  QWidget top;
  CEditDIBView* view;
};

}  // namespace editor::test
