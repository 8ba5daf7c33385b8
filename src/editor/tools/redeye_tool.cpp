#include "editor/tools/redeye_tool.h"

#include <QPainter>
#include <algorithm>
#include <memory>

#include "editor/edit_view_manager.h"
#include "editor/tools/tool_pictures.h"
#include "editor/views/edit_dib_view.h"
#include "frames/host_app_cb.h"
#include "imaging/effects/red_eye_rotate.h"
#include "ui/draw.h"

namespace editor {
namespace {

void DashedEllipse(QPainter& p, int w, int h) {
  p.setPen(QPen(Qt::black, 1, Qt::DashLine));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(0.5, 0.5, w - 1, h - 1));
}

}  // namespace

int CRedeyeTool::Attach(CEditDIBView* v) {
  if (v) view = v;
  if (!view) return 0;
  width = height = 0;
  POINT pos{};
  if (view->HasSelection()) {
    const RECT s = view->GetSelection();
    view->ClearSelection();
    if (!s.IsEmpty()) {
      pos = POINT{s.left, s.top};
      width = s.Width();
      height = s.Height();
    }
  }
  settled = 0;
  Place(pos);
  return 1;
}

void CRedeyeTool::Place(POINT pos) {
  CLayer* l = AddLayerAt(pos);
  if (!l) return;
  Render();
  Track(l);
  l->list->Composite();
}

void CRedeyeTool::OnImageChanged() {
  // The list showed the image that went; it is made again over the new one, the ellipse
  // where it was.
  if (view) Place(lastPosition);
}

int CRedeyeTool::OnButtonDown(UINT flags, int x, int y) {
  CLayer* l = CLayerContent::layer;
  if (!view || !l) return 0;
  const RECT r = l->GetRect();
  const RECT around = ui::InflatedRect(view->ImageToViewRect(r.left, r.top, r.right, r.bottom),
                                       kGrabMargin, kGrabMargin);
  if (x >= around.left && x < around.right && y >= around.top && y < around.bottom) {
    // On the ellipse: the tracker moves or resizes it.
    pressX = pressY = -1;
    return 0;
  }
  if (!(flags & MK_LBUTTON)) return 0;
  // Elsewhere a new ellipse starts at the press and the drag sizes it.
  const POINT p = view->ViewToImage(x, y);
  pressX = p.x;
  pressY = p.y;
  width = height = 1;
  Render();
  l->SetPosition(p.x, p.y);
  lastPosition = p;
  if (CLayerTracker* tracker = l->list ? l->list->GetTracker() : nullptr) {
    tracker->Select(l);
    tracker->BeginResizeWithHandle(1, p.x, p.y);
  }
  return 1;
}

// ---- the tracker's reports -------------------------------------------------------------------

void CRedeyeTool::SetSettled(int on) {
  settled = on;
  Render();
  Recomposite();
}

void CRedeyeTool::OnMoveBegin(RECT*) {
  SetSettled(0);
}

void CRedeyeTool::OnResizeBegin(RECT*) {
  SetSettled(0);
}

void CRedeyeTool::OnMoveEnd(RECT*) {
  SetSettled(1);
}

void CRedeyeTool::OnResizeEnd(RECT*) {
  SetSettled(1);
}

// ---- the layer's content ---------------------------------------------------------------------

void CRedeyeTool::SetSize(int w, int h) {
  width = w > 0 ? w : 1;
  height = h > 0 ? h : 1;
  Render();
}

void CRedeyeTool::Render() {
  CLayer* l = CLayerContent::layer;
  if (placing || !l) return;
  lastPosition = l->GetPosition();
  const int w = width, h = height;
  if (w < 1 || h < 1) {
    l->SetImages(nullptr, nullptr);
    return;
  }
  IEditViewManager* m = view ? view->GetManager() : nullptr;
  const imaging::Dib* bottom = l->list && l->list->GetCount() > 0 && l->list->GetAt(0) != l
                                   ? l->list->GetAt(0)->image
                                   : nullptr;
  RECT inside{0, 0, w, h};
  std::unique_ptr<imaging::Dib> picture;
  if (settled) {
    // 1. The image under the ellipse, corrected.
    IHostAppCB* host = m ? m->GetHost() : nullptr;
    if (host) host->BeginProgress(0);
    std::unique_ptr<imaging::Dib> patch(CopyDibRegion(bottom, l->x, l->y, w, h, &inside));
    if (patch) {
      const RECT box{0, 0, w, h};
      picture.reset(imaging::RedEyeDib(patch.get(), amount, &box, colorMode, customColor));
    }
    if (host) {
      host->ReportProgress(0, 0, 0);
      // Begun here, ended here: the host must not stay busy after a preview this small.
      host->EndProgress();
    }
    // A failed correction leaves the layer its previous pictures.
    if (!picture) return;
    if (showOutline) {
      QImage drawn = PictureOfDib(*picture);
      if (!drawn.isNull()) {
        QPainter p(&drawn);
        DashedEllipse(p, w, h);
        p.end();
        if (imaging::Dib* outlined = Dib24OfPicture(drawn)) picture.reset(outlined);
      }
    }
  } else {
    // 2. Only the outline while the ellipse moves.
    QImage drawn(w, h, QImage::Format_RGB888);
    if (drawn.isNull()) return;
    drawn.fill(0);
    QPainter p(&drawn);
    DashedEllipse(p, w, h);
    p.end();
    picture.reset(Dib24OfPicture(drawn));
    if (!picture) return;
  }
  // 3. The mask: the filled ellipse when settled, its outline while moving; nothing of the
  // ellipse beyond the image.
  QImage shape(w, h, QImage::Format_Grayscale8);
  if (shape.isNull()) return;
  shape.fill(0);
  {
    QPainter p(&shape);
    p.setPen(QPen(Qt::white, 1));
    p.setBrush(settled ? QBrush(Qt::white) : QBrush(Qt::NoBrush));
    p.drawEllipse(QRectF(0.5, 0.5, w - 1, h - 1));
  }
  if (settled) {
    for (int y = 0; y < h; ++y) {
      uchar* row = shape.scanLine(y);
      if (y < inside.top || y >= inside.bottom) {
        std::fill(row, row + w, uchar(0));
        continue;
      }
      // The picture's part may start left of the ellipse's box or end right of it.
      const int left = std::clamp<int>(inside.left, 0, w);
      const int right = std::clamp<int>(inside.right, left, w);
      std::fill(row, row + left, uchar(0));
      std::fill(row + right, row + w, uchar(0));
    }
  }
  imaging::Dib* mask = Grey8OfPicture(shape);
  // 4. The layer takes both; a preview follows.
  l->SetImages(picture.release(), mask);
  if (m) m->UpdatePreview(0, 0, 0, 0);
}

// ---- the page's settings ---------------------------------------------------------------------

void CRedeyeTool::SetAmount(int value) {
  amount = value;
  Render();
  Recomposite();
}

void CRedeyeTool::SetColorMode(int mode) {
  colorMode = mode;
  Render();
  Recomposite();
}

void CRedeyeTool::SetCustomColor(COLORREF colour) {
  customColor = colour;
  colorMode = imaging::kEyeCustom;
  Render();
  Recomposite();
}

void CRedeyeTool::SetShowOutline(int show) {
  showOutline = show;
  Render();
  Recomposite();
}

void CRedeyeTool::GetEllipseRect(RECT* out) const {
  if (out) *out = LayerRect();
}

}  // namespace editor
