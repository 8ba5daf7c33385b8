#pragma once
// CRotateAngleTool: the rotate-by-angle page's line tool. While the page has it active, the
// user draws a line along something that should be level (or plumb); the tool paints the view
// itself (the image and the line, inverted over it) and reports the line's angle in degrees
// (code 0, a double) when the button is released. Inactive, it leaves everything but the
// cursor to the view.
#include <QCursor>
#include <QImage>
#include <QPointer>

#include "editor/tools/edit_view_tool.h"

namespace editor {

class CRotateAngleTool : public CEditViewTool {
 public:
  // The two line cursors; each cursor's hot spot is its centre.
  static constexpr UINT kCursor0Icon = 26132;
  static constexpr UINT kCursor1Icon = 26131;
  static constexpr int kHotSpot = 16;
  // The width of the line drawn while dragging, in view pixels.
  static constexpr int kLineWidth = 10;

  CRotateAngleTool();
  ~CRotateAngleTool() override;

  using CEditViewTool::Attach;  // the subject's, for the page
  int Attach(CEditDIBView* view) override;
  int OnButtonDown(UINT flags, int x, int y) override;
  int OnButtonUp(UINT flags, int x, int y) override;
  int OnMouseMove(UINT flags, int x, int y) override;
  int OnPaint() override;
  int OnSetCursor(CEditDIBView* window, int hitTest, UINT message) override;
  void OnImageChanged() override;

  // Line drawing on (repainting the view) or off.
  void SetActive(int on);
  int IsActive() const { return active; }
  // 0: cursor 0, 1: cursor 1, any other: the arrow.
  void SetCursorKind(int kind) { cursorKind = kind; }
  int GetCursorKind() const { return cursorKind; }
  const QCursor& GetCursor(int kind) const { return kind == 0 ? cursor0 : cursor1; }

  // The angle of the line from (x0, y0) to (x1, y1) in view pixels: 90 for a vertical line
  // (or a point), otherwise atan(dy / dx) in degrees, positive for a line falling to the
  // right.
  static double LineAngle(int x0, int y0, int x1, int y1);

 private:
  QPointer<CEditDIBView> view;
  int startX = 0, startY = 0;
  int curX = 0, curY = 0;
  int cursorKind = 2;
  QCursor cursor0, cursor1;
  int active = 0;
  QImage offscreen;
};

}  // namespace editor
