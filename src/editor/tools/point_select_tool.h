#pragma once
// CPointSelectTool: reports the image point under the mouse to the page as two doubles,
// x / width and 1 - y / height (code 0), on a press and while the left button drags. While
// active it shows the cross cursor and keeps a drag from panning the view.
#include "editor/tools/edit_view_tool.h"

namespace editor {

class CPointSelectTool : public CEditViewTool {
 public:
  using CEditViewTool::Attach;  // the subject's, for the page
  int Attach(CEditDIBView* view) override;
  int OnButtonDown(UINT flags, int x, int y) override;
  int OnMouseMove(UINT flags, int x, int y) override;
  int OnSetCursor(CEditDIBView* window, int hitTest, UINT message) override;
  void SetPickActive(int on) override { active = on; }

  int IsPickActive() const { return active; }

 private:
  void Pick(int x, int y);

  CEditDIBView* view = nullptr;
  int active = 0;
};

}  // namespace editor
