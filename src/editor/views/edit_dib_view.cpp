#include "editor/views/edit_dib_view.h"

#include <QPainter>
#include <QRegion>
#include <QResizeEvent>
#include <cmath>
#include <cstdint>
#include <utility>

#include "editor/edit_view_manager.h"
#include "editor/tools/edit_view_tool.h"
#include "frames/host_app_cb.h"
#include "imaging/scaled_draw.h"
#include "ui/draw.h"

namespace editor {

CEditDIBView::CEditDIBView(QWidget* parent) : CLayerView(parent) {}

CEditDIBView::~CEditDIBView() {
  if (tool) tool->installedIn = nullptr;
  tool = nullptr;
  // No view may follow a deleted one.
  SetLinkedView(nullptr);
  for (CEditDIBView* v : linkedFrom) v->linkedView = nullptr;
  if (ownsResult) delete result;
}

void CEditDIBView::SetLinkedView(CEditDIBView* view) {
  if (linkedView) std::erase(linkedView->linkedFrom, this);
  linkedView = view;
  if (linkedView) linkedView->linkedFrom.push_back(this);
}

IHostAppCB* CEditDIBView::Host() const {
  return manager ? manager->GetHost() : nullptr;
}

// ---- the result ----------------------------------------------------------------------------

int CEditDIBView::SetResultImage(imaging::Dib* image, int coversWidth, int coversHeight,
                                 int imageScale, int owned) {
  if (result && ownsResult && result != image) delete result;
  geometryChanged = 0;
  result = image;
  fullWidth = coversWidth;
  fullHeight = coversHeight;
  atImageScale = imageScale;
  ownsResult = owned;
  int num = 1, den = 1;
  GetZoomRatio(&num, &den);
  baseZoom = double(num) / double(den);
  update();
  return 1;
}

void CEditDIBView::SetResultRatio(int num, int den) {
  resultNum = num;
  resultDen = den;
}

void CEditDIBView::SetResultScale(double x, double y) {
  xScale = x;
  yScale = y;
}

void CEditDIBView::SetZoomKeepingResult(int num, int den, bool flag) {
  SetResultRatio(num, den);
  SetZoom(num, den, flag);
}

// ---- scrolling -----------------------------------------------------------------------------

void CEditDIBView::ScrollBy(int dx, int dy) {
  CLayerView::ScrollBy(dx, dy);
  if (manager) manager->RefreshPreview(isEditView ? 1 : 0, isEditView ? 0 : 1);
  // Both sides hold their links while the other follows, so a pair, a view linked to itself
  // or a ring of views scrolls each view once.
  CEditDIBView* other = linkedView;
  if (other && other != this && !linkSuspended) {
    ++linkSuspended;
    ++other->linkSuspended;
    other->ScrollBy(dx, dy);
    --other->linkSuspended;
    --linkSuspended;
  }
  // The label stays where it is while the pixels under it moved.
  if (labelShown) update();
}

void CEditDIBView::ScrollByLinked(int dx, int dy, int withLinked) {
  if (!withLinked) ++linkSuspended;
  ScrollBy(dx, dy);
  if (!withLinked) --linkSuspended;
}

void CEditDIBView::resizeEvent(QResizeEvent* event) {
  CLayerView::resizeEvent(event);
  if (manager && GetImage()) manager->UpdatePreview(1, 1, 0, 0);
}

// ---- tool ----------------------------------------------------------------------------------

int CEditDIBView::SetTool(CEditViewTool* newTool) {
  if (tool && tool != newTool) {
    tool->installedIn = nullptr;
    tool = nullptr;
    // Whatever the leaving tool had started with the mouse ends with it.
    EndDrag();
    setCursor(Qt::ArrowCursor);
  }
  if (!newTool) return 0;
  // A tool lives in one view at a time.
  if (newTool->installedIn && newTool->installedIn != this) newTool->installedIn->SetTool(nullptr);
  tool = newTool;
  tool->installedIn = this;
  return tool->Attach(this);
}

void CEditDIBView::ToolDestroyed(CEditViewTool* dying) {
  if (tool != dying) return;
  tool = nullptr;
  EndDrag();
  setCursor(Qt::ArrowCursor);
}

// ---- selection -----------------------------------------------------------------------------

void CEditDIBView::SetSelection(const RECT* imageRect) {
  RECT r = imageRect ? *imageRect : RECT{};
  // A selection dragged up or to the left counts as the same rectangle.
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  hasSelection = r.IsEmpty() ? 0 : 1;
  selection = hasSelection ? r : RECT{};
}

// ---- label ---------------------------------------------------------------------------------

void CEditDIBView::SetLabel(const std::string& text) {
  label = text;
  SetMessageText(text);
  if (labelShown) update();
}

void CEditDIBView::ShowLabel(int show) {
  labelShown = show ? 1 : 0;
  ShowMessage(labelShown != 0);
  update();
}

// ---- mouse ---------------------------------------------------------------------------------
// Each handler offers the event to the tool first and ends when the tool consumed it; then
// the host hears it when the view forwards to it; then the layer view handles it. Nothing
// touches the tool after it answered: the page may have released it meanwhile.

template <class Handler>
void CEditDIBView::BaseHandler(Handler handler) {
  const bool was = IsToolEnabled();
  SetToolEnabled(true);
  handler();
  SetToolEnabled(was);
}

void CEditDIBView::OnLButtonDown(UINT flags, int x, int y) {
  if (tool && tool->OnButtonDown(flags, x, y)) return;
  if (forwardToHost)
    if (IHostAppCB* host = Host()) host->OnViewButtonDown(flags, x, y);
  BaseHandler([&] { CLayerView::OnLButtonDown(flags, x, y); });
}

void CEditDIBView::OnLButtonUp(UINT flags, int x, int y) {
  if (tool && tool->OnButtonUp(flags, x, y)) return;
  if (forwardToHost)
    if (IHostAppCB* host = Host()) host->OnViewButtonUp(flags | MK_LBUTTON, x, y);
  BaseHandler([&] { CLayerView::OnLButtonUp(flags, x, y); });
}

void CEditDIBView::OnRButtonDown(UINT flags, int x, int y) {
  if (tool && tool->OnButtonDown(flags, x, y)) return;
  if (forwardToHost)
    if (IHostAppCB* host = Host()) host->OnViewButtonDown(flags, x, y);
  BaseHandler([&] { CLayerView::OnRButtonDown(flags, x, y); });
}

void CEditDIBView::OnRButtonUp(UINT flags, int x, int y) {
  if (forwardToHost)
    if (IHostAppCB* host = Host()) host->OnViewButtonUp(flags | MK_RBUTTON, x, y);
  BaseHandler([&] { CLayerView::OnRButtonUp(flags, x, y); });
}

void CEditDIBView::OnLButtonDblClk(UINT flags, int x, int y) {
  if (tool && tool->OnDoubleClick(flags, x, y)) return;
  if (forwardToHost)
    if (IHostAppCB* host = Host()) {
      host->OnViewButtonDown(flags, x, y);
      host->OnViewButtonUp(flags, x, y);
    }
  BaseHandler([&] { CLayerView::OnLButtonDblClk(flags, x, y); });
}

void CEditDIBView::OnRButtonDblClk(UINT flags, int x, int y) {
  // The host hears a click; the window itself does nothing with a right double-click.
  if (forwardToHost)
    if (IHostAppCB* host = Host()) {
      host->OnViewButtonDown(flags, x, y);
      host->OnViewButtonUp(flags, x, y);
    }
}

void CEditDIBView::OnMouseMove(UINT flags, int x, int y) {
  const bool hadTool = tool != nullptr;
  const bool consumed = hadTool && tool->OnMouseMove(flags, x, y);
  const bool changed = flags != lastFlags || x != lastX || y != lastY;
  lastFlags = flags;
  lastX = x;
  lastY = y;
  if (consumed) return;
  if (forwardToHost && !hadTool && changed)
    if (IHostAppCB* host = Host()) host->UpdateCursor(flags, x, y);
  BaseHandler([&] { CLayerView::OnMouseMove(flags, x, y); });
}

bool CEditDIBView::OnSetCursor() {
  const POINT p = CursorPoint();
  const RECT client = ClientRect();
  const int hit =
      p.x >= client.left && p.x < client.right && p.y >= client.top && p.y < client.bottom
          ? HTCLIENT
          : HTNOWHERE;
  if (tool) {
    if (!tool->OnSetCursor(this, hit, kCursorRequestMessage)) setCursor(Qt::ArrowCursor);
    return true;
  }
  if (forwardToHost)
    if (IHostAppCB* host = Host()) host->OnViewSetCursor(hit, kCursorRequestMessage);
  return CLayerView::OnSetCursor();
}

// ---- painting ------------------------------------------------------------------------------

void CEditDIBView::OnPaint(QPainter* dc, const RECT& update) {
  paintDC = dc;
  if (tool && tool->OnPaint()) {
    paintDC = nullptr;
    return;
  }
  if (!result)
    CLayerView::OnPaint(dc, update);
  else
    PaintResult(dc, update);
  paintDC = nullptr;
}

void CEditDIBView::PaintResult(QPainter* dc, const RECT& update) {
  const RECT client = ClientRect();
  const RECT area = ui::IntersectionOfRects(update, client);
  if (area.IsEmpty()) return;
  if (offscreen.width() != client.Width() || offscreen.height() != client.Height())
    offscreen = QImage(client.Width(), client.Height(), QImage::Format_RGB32);
  if (offscreen.isNull()) return;
  QPainter off(&offscreen);
  off.setClipRect(ui::ToQRect(area));
  // 1. Colour management of the off-screen picture.
  if (IsColorManaged()) ApplyColorManagement(&off);

  // 2. Where the result starts: a result of the visible part only begins at the image pixel
  // the view is scrolled into, so only the fraction of that pixel stays as scroll.
  int num = 1, den = 1;
  GetZoomRatio(&num, &den);
  const double z = double(num) / double(den);
  POINT scroll = GetScrollPosition();
  if (!fullWidth) {
    const double g = scroll.x / z;
    scroll.x = LONG(std::lround(z * (g - std::trunc(g))));
  }
  if (!fullHeight) {
    const double g = scroll.y / z;
    scroll.y = LONG(std::lround(z * (g - std::trunc(g))));
  }

  // 3. The drawing ratio. A result computed on a scaled copy is drawn at the view's zoom over
  // the zoom it was computed at (a ratio never set counts as 1 : 1).
  int drawNum = num, drawDen = den;
  if (!atImageScale) {
    const bool ratioSet = resultNum > 0 && resultDen > 0;
    const int rn = ratioSet ? resultNum : 1, rd = ratioSet ? resultDen : 1;
    drawNum = int(std::trunc(double(num) / rn * 1000.0));
    drawDen = int(std::trunc(double(den) / rd * 1000.0));
    // When the ratio was moved to the view's zoom while the result stayed (zooming out with
    // SetZoomKeepingResult), the result is still at the zoom it was set at: shrink it by the
    // part the view zoomed out since. A ratio that still names the result's own zoom already
    // scales it.
    const bool ratioFollowsView = std::int64_t(num) * rd == std::int64_t(den) * rn;
    if (baseZoom != 0.0 && z <= baseZoom && ratioFollowsView)
      drawNum -= int(std::lround(drawDen * (baseZoom - z) / baseZoom));
  }

  // 4. A result of another size than the image stays centred on the image's place.
  if (geometryChanged && GetImage()) {
    const imaging::Dib* image = GetImage();
    const long w1 = std::lround(image->GetWidth() * z), h1 = std::lround(image->GetHeight() * z);
    const long w2 = std::lround(w1 * xScale), h2 = std::lround(h1 * yScale);
    scroll.x += LONG((w2 - w1) / 2);
    scroll.y += LONG((h2 - h1) / 2);
  }

  // 5. The layer view's drawing (deep results go through 24-bit copies of the part drawn).
  RECT painted{};
  DrawImage(result, &area, &off, &painted, scroll.x, scroll.y, drawNum, drawDen);
  // 6. The background around it.
  painted = ui::IntersectionOfRects(painted, area);
  if (painted != area) {
    QRegion rest(ui::ToQRect(area));
    rest -= QRegion(ui::ToQRect(painted));
    for (const QRect& r : rest) off.fillRect(r, ui::ToQColor(GetBackground()));
  }
  // 7. The label.
  if (labelShown) DrawMessage(&off, &client, label);
  if (IsColorManaged()) imaging::SetDeviceColorTransform(&offscreen, nullptr);
  off.end();
  // 8. One copy to the screen.
  dc->drawImage(ui::ToQRect(area), offscreen, ui::ToQRect(area));
}

}  // namespace editor
