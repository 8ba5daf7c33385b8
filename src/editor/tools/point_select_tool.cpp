/*
 * Presses and left-button moves go through Pick, which maps them to the image, drops points
 * outside it and notifies the page last, so no member is touched once the page has heard.
 */
#include "editor/tools/point_select_tool.h"

#include "editor/views/edit_dib_view.h"

namespace editor {

int CPointSelectTool::Attach(CEditDIBView* v) {
  view = v;
  return 1;
}

void CPointSelectTool::Pick(int x, int y) {
  const imaging::Dib* image = view ? view->GetImage() : nullptr;
  if (!image || image->IsEmpty()) return;
  const POINT p = view->ViewToImage(x, y);
  const int w = image->GetWidth(), h = image->GetHeight();
  if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) return;
  // On a 200 by 100 image, pixel 50,25 gives 0.25 and 0.75; the bottom row gives 0.01, not 0.
  double point[2] = {double(p.x) / w, 1.0 - double(p.y) / h};
  Notify(0, point);
}

int CPointSelectTool::OnButtonDown(UINT, int x, int y) {
  Pick(x, y);
  // Zero even after a pick: the press is not consumed.
  return 0;
}

int CPointSelectTool::OnMouseMove(UINT flags, int x, int y) {
  // Decided before the report: the page may release (delete) the tool while it hears it.
  const int consumed = active ? 1 : 0;
  if (flags & MK_LBUTTON) Pick(x, y);
  return consumed;
}

int CPointSelectTool::OnSetCursor(CEditDIBView* window, int hitTest, UINT) {
  if (hitTest != HTCLIENT) return 0;
  CEditDIBView* target = window ? window : view;
  if (target) target->setCursor(active ? Qt::CrossCursor : Qt::ArrowCursor);
  return 1;
}

}  // namespace editor
