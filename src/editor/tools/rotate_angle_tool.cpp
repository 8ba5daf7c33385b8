/*
 * A press stores both ends of the line, moves with the left button held drag the second end and
 * ask for a repaint, and the release measures the angle, clears the ends and reports it to the
 * observers. While the tool is active it does the view's whole painting: image, line and
 * background go into an off-screen picture that reaches the view's painter in one copy. Equal ends
 * mean no line, so zeroing the four coordinates is how a line is dismissed. The button, move and
 * paint handlers return 0 while inactive, which leaves the event to the view.
 */
#include "editor/tools/rotate_angle_tool.h"

#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <cmath>
#include <numbers>
#include <string>

#include "editor/edit_view_manager.h"
#include "editor/views/edit_dib_view.h"
#include "ui/draw.h"
#include "ui/icons.h"

namespace editor {
namespace {

QCursor LineCursor(UINT icon) {
  const QPixmap picture = ui::LoadAlphaIconPixmap(icon);
  if (picture.isNull()) return QCursor(Qt::CrossCursor);
  return QCursor(picture, CRotateAngleTool::kHotSpot, CRotateAngleTool::kHotSpot);
}

}  // namespace

CRotateAngleTool::CRotateAngleTool()
    : cursor0(LineCursor(kCursor0Icon)), cursor1(LineCursor(kCursor1Icon)) {}

CRotateAngleTool::~CRotateAngleTool() {
  // The cursor is put back only while this tool is still the one installed, so a cursor set by a
  // later tool is left alone.
  if (view && GetInstalledView() == view) view->setCursor(Qt::ArrowCursor);
}

double CRotateAngleTool::LineAngle(int x0, int y0, int x1, int y1) {
  if (x1 == x0) return 90.0;
  // The signs cancel for a line drawn backwards: (0, 0) to (10, 10) and (10, 10) to (0, 0) both
  // give 45.
  return std::atan(double(y1 - y0) / double(x1 - x0)) * 180.0 / std::numbers::pi;
}

int CRotateAngleTool::Attach(CEditDIBView* v) {
  if (v) view = v;
  if (view && active) view->update();
  return 1;
}

void CRotateAngleTool::SetActive(int on) {
  active = on ? 1 : 0;
  if (active && view) view->update();
}

void CRotateAngleTool::OnImageChanged() {
  // The image is read afresh at every paint; the line drawn on the old one goes.
  startX = startY = curX = curY = 0;
  if (view) view->update();
}

int CRotateAngleTool::OnButtonDown(UINT, int x, int y) {
  if (!active) return 0;
  startX = curX = x;
  startY = curY = y;
  return 1;
}

int CRotateAngleTool::OnMouseMove(UINT flags, int x, int y) {
  if (!active) return 0;
  if (flags & MK_LBUTTON) {
    curX = x;
    curY = y;
    if (view) view->update();
  }
  return 1;
}

int CRotateAngleTool::OnButtonUp(UINT, int x, int y) {
  if (!active) return 0;
  // Measured to the release point, not the last move, and before the ends are cleared below.
  double angle = LineAngle(startX, startY, x, y);
  startX = startY = curX = curY = 0;
  if (view) view->update();
  // Last: the page may release (delete) the tool while it hears the report.
  Notify(0, &angle);
  return 1;
}

int CRotateAngleTool::OnPaint() {
  if (!active) return 0;
  QPainter* dc = view ? view->PaintDC() : nullptr;
  if (!dc) return 0;
  const RECT client = view->ClientRect();
  if (client.IsEmpty()) return 1;
  // The picture is kept between paints and made again only when the client size changes.
  if (offscreen.width() != client.Width() || offscreen.height() != client.Height())
    offscreen = QImage(client.Width(), client.Height(), QImage::Format_RGB32);
  if (offscreen.isNull()) return 1;
  QPainter off(&offscreen);
  // The image as the manager has it now, with the view's zoom and scroll.
  const imaging::Dib* image = nullptr;
  if (IEditViewManager* m = view->GetManager()) image = m->GetEditImage(1);
  if (!image) image = view->GetImage();
  RECT painted{};
  if (image) view->DrawImage(image, &client, &off, &painted);
  painted = ui::IntersectionOfRects(painted, client);
  // The line, inverting what lies under it.
  if (startX != curX || startY != curY) {
    // Against white, each channel v becomes 255 - v: 0 turns to 255 and 200 to 55.
    off.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    off.setPen(QPen(Qt::white, kLineWidth, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    off.drawLine(startX, startY, curX, curY);
    off.setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  // The view's background around the image.
  QRegion rest(ui::ToQRect(client));
  // Filled after the line, so whatever part of the line ran outside the image is covered again.
  if (!painted.IsEmpty()) rest -= QRegion(ui::ToQRect(painted));
  for (const QRect& r : rest) off.fillRect(r, ui::ToQColor(view->GetBackgroundColour()));
  off.end();
  dc->drawImage(QPoint(client.left, client.top), offscreen);
  return 1;
}

int CRotateAngleTool::OnSetCursor(CEditDIBView* window, int hitTest, UINT) {
  if (hitTest != HTCLIENT) return 0;
  CEditDIBView* target = window ? window : view.data();
  if (!target) return 1;
  if (cursorKind == 0)
    target->setCursor(cursor0);
  else if (cursorKind == 1)
    target->setCursor(cursor1);
  else
    target->setCursor(Qt::ArrowCursor);
  return 1;
}

}  // namespace editor
