/*
 * Turns a press or a left-button drag on the view into a colour report, and sets the cursor by the
 * mode. Both mouse handlers go through Pick, which reports nothing until Attach has given a view
 * that shows an image. OnSetCursor chooses among three cursors made once in the constructor.
 */
#include "editor/tools/color_select_tool.h"

#include <QPixmap>
#include <string>

#include "editor/dib_pixel.h"
#include "editor/views/edit_dib_view.h"
#include "ui/icons.h"

namespace editor {
namespace {

QCursor DropperCursor(UINT icon) {
  const QPixmap picture = ui::LoadAlphaIconPixmap(icon);
  if (picture.isNull()) return QCursor(Qt::CrossCursor);
  return QCursor(picture, CColorSelectTool::kHotSpotX, CColorSelectTool::kHotSpotY);
}

}  // namespace

CColorSelectTool::CColorSelectTool()
    : blackCursor(DropperCursor(kBlackPointIcon)),
      greyCursor(DropperCursor(kGreyPointIcon)),
      whiteCursor(DropperCursor(kWhitePointIcon)) {}

CColorSelectTool::~CColorSelectTool() {
  // The view the tool leaves shows the arrow again.
  if (CEditDIBView* v = GetInstalledView()) v->setCursor(Qt::ArrowCursor);
}

// A null view is taken too: Pick then finds no image and stays silent.
int CColorSelectTool::Attach(CEditDIBView* v) {
  view = v;
  return 1;
}

void CColorSelectTool::Pick(int x, int y) {
  const imaging::Dib* image = view ? view->GetImage() : nullptr;
  if (!image || image->IsEmpty()) return;
  const POINT p = view->ViewToImage(x, y);
  // Points beside the image are dropped, not clamped: at width 100, x = 100 reports nothing.
  if (p.x < 0 || p.y < 0 || p.x >= image->GetWidth() || p.y >= image->GetHeight()) return;
  BYTE bgr[3];
  GetDibPixel(image, p.x, p.y, bgr);
  // The bytes live in this stack frame, so a listener that keeps them has to copy them.
  Notify(0, bgr);
}

int CColorSelectTool::OnButtonDown(UINT, int x, int y) {
  Pick(x, y);
  return 0;
}

int CColorSelectTool::OnMouseMove(UINT flags, int x, int y) {
  // Decided before the report: the page may release (delete) the tool while it hears it.
  const int consumed = mode >= 1 && mode <= 4 ? 1 : 0;
  if (flags & MK_LBUTTON) Pick(x, y);
  return consumed;
}

int CColorSelectTool::OnSetCursor(CEditDIBView* window, int hitTest, UINT) {
  if (hitTest != HTCLIENT) return 0;
  CEditDIBView* target = window ? window : view;
  if (!target) return 1;
  switch (mode) {
    case 1:
    case 3:
      target->setCursor(greyCursor);
      break;
    case 2:
      target->setCursor(blackCursor);
      break;
    case 4:
      target->setCursor(whiteCursor);
      break;
    default:
      target->setCursor(Qt::ArrowCursor);
      break;
  }
  return 1;
}

}  // namespace editor
