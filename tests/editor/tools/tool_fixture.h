#pragma once
// What the editing-tool tests share: the edit manager over a real edit view (EditMgrTest), a
// page observer that records the tools' reports, and mouse events sent as a user's arrive.
#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <vector>

#include "../manager/edit_mgr_fixture.h"
#include "editor/tools/edit_view_tool.h"
#include "editor/tools/subject.h"

namespace editor::test {

// The page's side of the link: every report with its rectangle or angle.
struct PageObserver : IObserver {
  struct Report {
    int code = -1;
    RECT rect{};
    double angle = 0.0;
  };
  void OnNotify(int code, void* data) override {
    Report r;
    r.code = code;
    if (data && kind == Kind::kRect) r.rect = *static_cast<const RECT*>(data);
    if (data && kind == Kind::kAngle) r.angle = *static_cast<const double*>(data);
    reports.push_back(r);
  }
  int Count(int code) const {
    int n = 0;
    for (const Report& r : reports) n += r.code == code ? 1 : 0;
    return n;
  }
  enum class Kind { kRect, kAngle } kind = Kind::kRect;
  std::vector<Report> reports;
};

class ToolTest : public EditMgrTest {
 protected:
  // Selects the tool of `guid` as its page would and attaches the observer.
  template <class Tool>
  Tool* Select(const ToolGuid& guid) {
    manager->SelectTool(guid);
    auto* tool = dynamic_cast<Tool*>(manager->GetTool());
    if (tool) tool->CEditViewTool::Attach(static_cast<IObserver*>(&page));
    return tool;
  }

  CEditDIBView* View() const { return window.view; }
  POINT ToView(int x, int y) const { return window.view->ImageToView(x, y); }

  void Press(POINT p, Qt::MouseButton b = Qt::LeftButton) {
    Mouse(View(), QEvent::MouseButtonPress, b, b, p.x, p.y);
  }
  void MoveTo(POINT p, Qt::MouseButtons held = Qt::LeftButton) {
    Mouse(View(), QEvent::MouseMove, Qt::NoButton, held, p.x, p.y);
  }
  void Release(POINT p, Qt::MouseButton b = Qt::LeftButton) {
    Mouse(View(), QEvent::MouseButtonRelease, b, Qt::NoButton, p.x, p.y);
  }
  void DoubleClick(POINT p) {
    Press(p);
    Release(p);
    Mouse(View(), QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, p.x, p.y);
    Release(p);
  }

  PageObserver page;
};

}  // namespace editor::test
