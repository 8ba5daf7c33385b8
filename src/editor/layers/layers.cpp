/*
 * Keeps a stack of pictures with masks, blends it into one 24-bit canvas and lets the mouse
 * select, move and resize its layers. A change to a layer only marks a rectangle through
 * CLayerList::Invalidate; Composite later redraws that area and shows it in the view. The tracker
 * turns view events into steps on its current layer, composites after each step and reports to the
 * layer's handler. Layer, content and handler point at one another, and each destructor here
 * unlinks itself from the survivors. The list owns its layers, the canvas and the tracker.
 */
#include "editor/layers/layers.h"

#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "editor/views/layer_view.h"
#include "imaging/colour/blend.h"
#include "ui/draw.h"
#include "ui/window.h"

namespace editor {

namespace {

// The layer's picture with every pixel the mask shows (every pixel without a mask) halfway to
// the highlight colour.
std::unique_ptr<imaging::Dib> Tinted(const imaging::Dib& image, const imaging::Dib* mask) {
  auto copy = std::make_unique<imaging::Dib>();
  copy->Copy(image);
  // A picture of another depth comes back as an untinted copy.
  if (copy->IsEmpty() || copy->GetBitCount() != 24) return copy;
  const COLORREF h = ui::GetSysColor(ui::COLOR_HIGHLIGHT);
  // Ordered blue, green, red like the pixel bytes, while a COLORREF has red in its lowest byte.
  // Halving both parts first keeps the sum within a byte, at most 127 + 127: a pixel value of 200
  // with a highlight value of 100 gives 100 + 50 = 150.
  const int half[3] = {int((h >> 16) & 0xFF) / 2, int((h >> 8) & 0xFF) / 2, int(h & 0xFF) / 2};
  const int w = copy->GetWidth(), ht = copy->GetHeight();
  // A mask that is not 8-bit or is smaller than the picture is ignored here, and then the whole
  // picture is tinted.
  const bool masked = mask && !mask->IsEmpty() && mask->GetBitCount() == 8 &&
                      mask->GetWidth() >= w && mask->GetHeight() >= ht;
  for (int y = 0; y < ht; ++y) {
    BYTE* p = copy->RowFromTop(y);
    const BYTE* m = masked ? mask->RowFromTop(y) : nullptr;
    for (int x = 0; x < w; ++x, p += 3) {
      if (m && m[x] == 0) continue;
      for (int c = 0; c < 3; ++c) p[c] = BYTE(p[c] / 2 + half[c]);
    }
  }
  return copy;
}

}  // namespace

// ---- the empty base behaviour of the two interfaces ----------------------------------------

void CLayerContent::SetSize(int, int) {}
void CLayerContent::Render() {}

void CLayerHandler::OnDoubleClick(int, int) {}
void CLayerHandler::OnMoveBegin(RECT*) {}
void CLayerHandler::OnMoving(RECT*) {}
void CLayerHandler::OnMoveEnd(RECT*) {}
void CLayerHandler::OnResizeBegin(RECT*) {}
void CLayerHandler::OnResizing(RECT*) {}
void CLayerHandler::OnResizeEnd(RECT*) {}

CLayerHandler::~CLayerHandler() {
  // The layer may have been given another handler since; that link must stay.
  if (layer && layer->handler == this) layer->handler = nullptr;
  layer = nullptr;
}

// ---- CLayer --------------------------------------------------------------------------------

CLayer::CLayer(CLayerContent* c, CLayerList* l, bool owns)
    : ownsContent(owns ? 1 : 0), list(l), content(c) {
  if (content) {
    // Set before Render, because a content such as DibLayerContent produces nothing while it has
    // no layer.
    content->layer = this;
    content->Render();
  }
}

CLayer::~CLayer() {
  delete image;
  delete mask;
  image = mask = nullptr;
  // A tool that outlives its layer (the list was dropped under it) must not reach it.
  if (handler && handler->layer == this) handler->layer = nullptr;
  // Unlinked before the delete, so that the content's destructor finds no layer. A content the
  // layer does not own lives on and may not reach it either; the handler is never deleted here.
  if (content && content->layer == this) content->layer = nullptr;
  if (ownsContent) delete content;
  content = nullptr;
}

void CLayer::SetHandler(CLayerHandler* h) {
  handler = h;
  if (h) h->layer = this;
}

// The size is the picture's own, with right and bottom exclusive. Without a picture the rectangle
// is empty, and Invalidate ignores it.
RECT CLayer::GetRect() const {
  const int w = image ? image->GetWidth() : 0, h = image ? image->GetHeight() : 0;
  return RECT{x, y, x + w, y + h};
}

void CLayer::MarkDirty(const RECT& r) {
  if (list) list->Invalidate(&r);
}

// Takes ownership of both images; passing the pointer already held keeps that image. The area is
// marked before and after, since the old size is lost with the old picture: going from 100 x 100
// to 50 x 50 must still redraw the full 100 x 100.
void CLayer::SetImages(imaging::Dib* newImage, imaging::Dib* newMask) {
  MarkDirty(GetRect());
  if (image != newImage) delete image;
  if (mask != newMask) delete mask;
  image = newImage;
  mask = newMask;
  MarkDirty(GetRect());
}

void CLayer::SetPosition(int nx, int ny) {
  MarkDirty(GetRect());
  x = nx;
  y = ny;
  if (list && list->tracker) list->tracker->RefreshFrame();
  MarkDirty(GetRect());
}

void CLayer::SetVisible(int v) {
  visible = v;
  MarkDirty(GetRect());
}

void CLayer::SetOpacity(int percent) {
  opacity = percent;
  MarkDirty(GetRect());
}

// Unlike SetPosition this leaves the tracker's frame alone; Drag sets the frame itself before it
// calls here.
void CLayer::Offset(int dx, int dy) {
  x += dx;
  y += dy;
  // The moved rectangle grown by twice the step covers where the layer was too.
  MarkDirty(ui::InflatedRect(GetRect(), 2 * std::abs(dx), 2 * std::abs(dy)));
}

// Positive amounts push an edge outward, negative ones pull it in. For a layer spanning 10 to 30,
// dl = 5 gives 5 to 30, and dr = -25 gives 10 to 5, a crossed rectangle that ApplyBounds puts in
// order.
void CLayer::Grow(int dl, int dt, int dr, int db) {
  const RECT r = GetRect();
  ApplyBounds(RECT{r.left - dl, r.top - dt, r.right + dr, r.bottom + db});
}

void CLayer::SetBounds(const RECT* r) {
  if (r) ApplyBounds(*r);
}

void CLayer::ApplyBounds(RECT r) {
  MarkDirty(GetRect());
  // Must see the rectangle before the swaps below, because crossed edges are how it knows that the
  // drag has passed the opposite side.
  if (list && list->tracker) list->tracker->AdjustHandle(r);
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  x = r.left;
  y = r.top;
  // The content replaces the picture, and so the size that GetRect reports. Without a content only
  // the position changes.
  if (content) content->SetSize(r.right - r.left, r.bottom - r.top);
  MarkDirty(GetRect());
}

void CLayer::SetSelected(int s) {
  if (highlightSelected && s != selected) MarkDirty(GetRect());
  selected = s;
  // Reached on deselecting too, which moves the frame to the layer being deselected. Callers
  // therefore deselect the others first and select the wanted layer last.
  if (list && list->tracker) list->tracker->OnLayerSelected(this);
}

bool CLayer::HitTest(int px, int py, int threshold) const {
  const RECT r = GetRect();
  if (px < r.left || px >= r.right || py < r.top || py >= r.bottom) return false;
  if (!hitByMask || !mask || mask->IsEmpty()) return true;
  const int mx = px - x, my = py - y;
  // A mask of another depth or size than the picture says nothing about this point.
  if (mask->GetBitCount() != 8 || mx >= mask->GetWidth() || my >= mask->GetHeight()) return false;
  // A mask value equal to the threshold still counts as a miss.
  return mask->RowFromTop(my)[mx] > threshold;
}

// ---- CLayerList ----------------------------------------------------------------------------

CLayerList::CLayerList(CLayerView* v) : view(v), tracker(new CLayerTracker) {
  if (view) {
    view->SetLayerList(this);
    view->SetLayerTracker(tracker);
  }
  tracker->list = this;
  tracker->view = view;
}

CLayerList::~CLayerList() {
  // First, while the canvas, view and tracker it uses are still there. The view then lets go of
  // the canvas before the canvas is deleted.
  RemoveAll();
  if (view) {
    view->SetLayerList(nullptr);
    view->SetLayerTracker(nullptr);
    if (view->GetImage() == canvas) view->SetImage(nullptr, true);
    view->TrackImageChanges(nullptr);
  }
  delete canvas;
  canvas = nullptr;
  delete tracker;
  tracker = nullptr;
}

void CLayerList::SetCanvasSize(int width, int height) {
  if (canvas) {
    if (view) {
      // The view must drop the old canvas before it is freed.
      view->SetImage(nullptr, true);
      view->TrackImageChanges(nullptr);
    }
    delete canvas;
    canvas = nullptr;
  }
  canvas = new imaging::Dib;
  canvas->Create(width, height, 24);
  if (!canvas->IsEmpty()) std::memset(canvas->bits, 0, std::size_t(canvas->GetImageSize()));
  if (view) {
    view->SetImage(canvas, true);
    // Every change of the canvas's pixels comes from Composite, which reports it.
    view->TrackImageChanges(canvas);
  }
}

CLayer* CLayerList::AddLayer(CLayerContent* content, CLayerHandler* handler, bool ownsContent) {
  auto* layer = new CLayer(content, this, ownsContent);
  layer->x = 0;
  layer->y = 0;
  layer->visible = 1;
  layer->SetHandler(handler);
  // Added at the end, so the new layer lies on top. It belongs to the list, and it appears on the
  // canvas with the next Composite.
  layers.Add(layer);
  const RECT r = layer->GetRect();
  Invalidate(&r);
  return layer;
}

CLayer* CLayerList::HitTest(int x, int y) const {
  // From the top down, the reverse of the drawing order, so the uppermost layer that is hit wins.
  for (int i = layers.GetCount() - 1; i >= 0; --i) {
    CLayer* layer = layers.GetAt(i);
    if (layer && layer->HitTest(x, y, kHitThreshold)) return layer;
  }
  return nullptr;
}

void CLayerList::Invalidate(const RECT* r) {
  // Without a canvas there is nothing to composite into yet.
  if (!canvas || canvas->IsEmpty() || !r || r->IsEmpty()) return;
  // One rectangle stands for all pending changes: (0, 0, 10, 10) and (90, 90, 100, 100) together
  // make (0, 0, 100, 100). It is cut to the canvas because Composite writes into the rows with it
  // directly.
  RECT d = isDirty ? ui::UnionOfRects(dirty, *r) : *r;
  d.left = std::max<LONG>(d.left, 0);
  d.top = std::max<LONG>(d.top, 0);
  d.right = std::min<LONG>(d.right, canvas->GetWidth());
  d.bottom = std::min<LONG>(d.bottom, canvas->GetHeight());
  // A first change wholly off the canvas leaves nothing to do: on a canvas 100 wide, 120 to 140
  // becomes 120 to 100, which is empty.
  if (d.IsEmpty() && !isDirty) return;
  dirty = d;
  isDirty = 1;
}

void CLayerList::Composite() {
  if (!isDirty || !canvas || canvas->IsEmpty()) return;
  isDirty = 0;
  const RECT area = dirty;
  if (area.IsEmpty()) return;
  // 1. The dirty part starts black.
  for (int y = area.top; y < area.bottom; ++y)
    std::memset(canvas->RowFromTop(y) + 3 * std::ptrdiff_t(area.left), 0,
                std::size_t(area.right - area.left) * 3);
  // 2, 3. Every visible layer from the bottom up, a selected highlighted one tinted.
  for (int i = 0; i < layers.GetCount(); ++i) {
    CLayer* layer = layers.GetAt(i);
    if (!layer || !layer->visible || !layer->image || layer->image->IsEmpty()) continue;
    imaging::BlendSettings settings;
    settings.x = layer->x;
    settings.y = layer->y;
    settings.mode = layer->blendMode;
    settings.opacity = layer->opacity;
    // Only the cleared area may be drawn. Outside it the canvas still holds the earlier blend, and
    // a half-transparent layer would be laid over it a second time.
    settings.clip = &area;
    const imaging::Dib* mask = layer->mask && !layer->mask->IsEmpty() ? layer->mask : nullptr;
    if (layer->selected && layer->highlightSelected) {
      // The tint goes into a temporary copy, so the layer's own picture keeps its colours.
      const auto tinted = Tinted(*layer->image, mask);
      imaging::BlendLayer(canvas, nullptr, tinted.get(), mask, settings);
    } else {
      imaging::BlendLayer(canvas, nullptr, layer->image, mask, settings);
    }
  }
  // 4. Shown at once.
  if (view) {
    view->ImagePixelsChanged(area);
    view->InvalidateImageRect(&area, false);
    const RECT v = view->ImageToViewRect(area.left, area.top, area.right, area.bottom);
    // Painted now, not queued, so each step of a drag is seen as it happens.
    if (view->isVisible()) view->repaint(ui::ToQRect(v));
  }
}

void CLayerList::RemoveAll() {
  while (layers.GetCount() > 0) {
    CLayer* layer = layers.GetAt(0);
    // Taken while the layer still exists; its area is redrawn by the next Composite.
    const RECT r = layer->GetRect();
    Invalidate(&r);
    layers.RemoveAt(0);
    delete layer;
    if (tracker) {
      // Forget compares the address and reads nothing of the layer. It must come before
      // RefreshFrame, which reads the rectangle of the current layer.
      tracker->Forget(layer);
      tracker->RefreshFrame();
    }
  }
}

// ---- CLayerTracker -------------------------------------------------------------------------

void CLayerTracker::DeselectOthers(CLayer* keep) {
  if (!list) return;
  for (int i = 0; i < list->GetCount(); ++i) {
    CLayer* layer = list->GetAt(i);
    if (layer && layer != keep && layer->selected) layer->SetSelected(0);
  }
}

void CLayerTracker::OnButtonDown(UINT, int x, int y) {
  if (!view || !list) return;
  const POINT p = view->ViewToImage(x, y);
  // Handles are tested first, in view coordinates, so they win over any layer beneath them. The
  // resize then applies to the layer that is already current.
  if (const int h = view->HitTestHandle(x, y)) {
    BeginResizeWithHandle(h, p.x, p.y);
    return;
  }
  CLayer* hit = list->HitTest(p.x, p.y);
  // A click beside all layers, or on one that cannot be selected, keeps the present selection.
  if (hit && hit->selectable) {
    CLayer* previous = current;
    current = hit;
    DeselectOthers(current);
    current->SetSelected(1);
    // Selecting changes canvas pixels only where a tint comes or goes; otherwise the frame alone
    // changes.
    if (current->highlightSelected || (previous && previous->highlightSelected)) list->Composite();
    BeginMove(p.x, p.y);
  }
  view->update();
}

void CLayerTracker::OnMouseMove(UINT, int x, int y) {
  if (!dragging || !view) return;
  const POINT p = view->ViewToImage(x, y);
  Drag(p.x, p.y);
}

// Takes image coordinates and works in steps from `last`, not from where the drag began. The
// handler is called in the middle and must leave the layer in the list, since its rectangle is
// read again afterwards.
void CLayerTracker::Drag(int x, int y) {
  if (!current) return;
  const int dx = x - last.x, dy = y - last.y;
  if (dx != 0 || dy != 0) {
    if (resizing) {
      view->SetFrameRect(nullptr, false);
      // Handles 1 to 3 run along the top from left to right, 4 and 5 are the left and right sides,
      // 6 to 8 run along the bottom. A left or top edge takes the negated step: dx = -5 on handle
      // 1 becomes dl = 5 and widens the layer by 5.
      switch (handle) {
        case 1:
          current->Grow(-dx, -dy, 0, 0);
          break;
        case 2:
          current->Grow(0, -dy, 0, 0);
          break;
        case 3:
          current->Grow(0, -dy, dx, 0);
          break;
        case 4:
          current->Grow(-dx, 0, 0, 0);
          break;
        case 5:
          current->Grow(0, 0, dx, 0);
          break;
        case 6:
          current->Grow(-dx, 0, 0, dy);
          break;
        case 7:
          current->Grow(0, 0, 0, dy);
          break;
        case 8:
          current->Grow(0, 0, dx, dy);
          break;
        default:
          break;
      }
      // Read back from the layer, because the edges may have crossed and the content decides the
      // picture's real size. The handler gets a copy, so changing it does not alter the layer.
      RECT r = current->GetRect();
      view->SetFrameRect(&r, (current->flags & CLayer::kFlagHandles) != 0);
      list->Composite();
      if (current->handler) current->handler->OnResizing(&r);
    } else {
      RECT moved = ui::ShiftedRect(current->GetRect(), dx, dy);
      view->SetFrameRect(&moved, (current->flags & CLayer::kFlagHandles) != 0);
      current->Offset(dx, dy);
      list->Composite();
      if (current->handler) current->handler->OnMoving(&moved);
    }
  }
  const RECT around = ui::InflatedRect(current->GetRect(), std::abs(dx), std::abs(dy));
  view->InvalidateImageRectWithMargin(&around, false);
  last = POINT{x, y};
}

void CLayerTracker::OnButtonUp(UINT, int, int) {
  const bool wasDragging = dragging != 0;
  // Cleared before the handler is told, so the drag is already over when its code runs.
  dragging = 0;
  if (view) view->ReleaseMouseCapture();
  // Only a drag that began ends: a click that started none has nothing to report.
  if (wasDragging && current && current->handler) {
    RECT r = current->GetRect();
    if (resizing)
      current->handler->OnResizeEnd(&r);
    else
      current->handler->OnMoveEnd(&r);
  }
}

void CLayerTracker::OnDoubleClick(UINT, int x, int y) {
  if (!view || !current || !current->handler) return;
  const POINT p = view->ViewToImage(x, y);
  // Handed over relative to the layer's corner: a click at (120, 80) on a layer at (100, 50)
  // arrives as (20, 30).
  current->handler->OnDoubleClick(p.x - current->x, p.y - current->y);
}

void CLayerTracker::OnKeyDown(UINT, UINT, UINT) {}

// A layer that is not selectable becomes current without being marked, and the others keep their
// marks. Null only clears the current layer.
void CLayerTracker::Select(CLayer* layer) {
  current = layer;
  if (layer && layer->selectable) {
    DeselectOthers(layer);
    layer->SetSelected(1);
  }
}

void CLayerTracker::Forget(CLayer* layer) {
  if (current == layer) current = nullptr;
}

void CLayerTracker::RefreshFrame() {
  if (!view) return;
  // Invalidated before and after the change, so that both the old place of the frame and the new
  // one are repainted.
  view->InvalidateFrame(false);
  if (current) {
    const RECT r = current->GetRect();
    view->SetFrameRect(&r, (current->flags & CLayer::kFlagHandles) != 0);
  } else {
    view->SetFrameRect(nullptr, false);
  }
  view->InvalidateFrame(false);
}

void CLayerTracker::OnLayerSelected(CLayer* layer) {
  if (!view || !layer) return;
  const RECT r = layer->GetRect();
  view->SetFrameRect(&r, (layer->flags & CLayer::kFlagHandles) != 0);
}

// Needs a current layer, which its callers check. The drag state is set before the handler is
// called.
void CLayerTracker::BeginDrag(int x, int y, bool resize) {
  last = POINT{x, y};
  dragging = 1;
  resizing = resize ? 1 : 0;
  if (current->handler) {
    RECT r = current->GetRect();
    if (resize)
      current->handler->OnResizeBegin(&r);
    else
      current->handler->OnMoveBegin(&r);
  }
  if (view) view->CaptureMouse();
}

void CLayerTracker::BeginResize(int x, int y) {
  if (current) BeginDrag(x, y, true);
}

void CLayerTracker::BeginResizeWithHandle(int h, int x, int y) {
  if (!current) return;
  handle = h;
  BeginResize(x, y);
}

// Only moving depends on this flag; resizing by a handle does not ask for it.
void CLayerTracker::BeginMove(int x, int y) {
  if (current && (current->flags & CLayer::kFlagMovable)) BeginDrag(x, y, false);
}

// When an edge is dragged past its opposite, the pointer holds the other edge from then on. For a
// layer from 10 to 20, handle 5 moved by -15 gives left 10 and right 5: the handle becomes 4, the
// bounds become 5 to 10, and further steps move the left edge. Equal edges count as crossed.
void CLayerTracker::AdjustHandle(const RECT& r) {
  // Indexed by handle number, with row 0 as filler. The columns are the new handle after a
  // horizontal crossing, a vertical one and both: handle 1 becomes 3, 6 or 8.
  static constexpr int kSwap[9][3] = {{0, 0, 0}, {3, 6, 8}, {7, 7, 7}, {1, 8, 6}, {5, 5, 5},
                                      {4, 4, 4}, {8, 1, 3}, {2, 2, 2}, {6, 3, 1}};
  const bool horizontal = r.left >= r.right, vertical = r.top >= r.bottom;
  if ((!horizontal && !vertical) || handle < 1 || handle > 8) return;
  handle = kSwap[handle][horizontal && vertical ? 2 : horizontal ? 0 : 1];
}

}  // namespace editor
