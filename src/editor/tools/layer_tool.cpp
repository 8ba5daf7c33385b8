/*
 * Ties a tool to one layer in the view manager's tool layer list. AddLayerAt makes that list
 * afresh and places the layer, then Track and Recomposite show it. The destructor takes the list
 * down and cuts the links.
 */
#include "editor/tools/layer_tool.h"

#include "editor/edit_view_manager.h"
#include "editor/views/edit_dib_view.h"

namespace editor {

CLayerTool::~CLayerTool() {
  IEditViewManager* m = view ? view->GetManager() : nullptr;
  if (m && CLayerContent::layer && CLayerContent::layer->list == m->GetToolLayers())
    m->RemoveToolLayer();
  // Read again, since removing the list may have cleared it; a layer that survives must not call
  // into the freed tool.
  if (CLayer* l = CLayerContent::layer) {
    l->content = nullptr;
    l->handler = nullptr;
  }
  if (view && GetInstalledView() == view) view->setCursor(Qt::ArrowCursor);
}

int CLayerTool::OnSetCursor(CEditDIBView* window, int hitTest, UINT) {
  CLayer* l = CLayerContent::layer;
  CEditDIBView* target = window ? window : view.data();
  if (hitTest != HTCLIENT || !l || !target) return 0;
  const POINT c = target->GetCursorPoint();
  const POINT p = target->ViewToImage(c.x, c.y);
  const RECT r = l->GetRect();
  // Right and bottom are exclusive: a layer from 10 to 110 is hit at 109, not at 110.
  if (p.x < r.left || p.x >= r.right || p.y < r.top || p.y >= r.bottom) return 0;
  target->setCursor(Qt::SizeAllCursor);
  return 1;
}

CLayer* CLayerTool::AddLayerAt(POINT pos) {
  IEditViewManager* m = view ? view->GetManager() : nullptr;
  if (!m) return nullptr;
  m->RemoveToolLayer();
  m->AddToolLayer();
  CLayerList* list = m->GetToolLayers();
  if (!list) return nullptr;
  // CRedeyeTool::Render returns at once while this is set, so its Place renders after AddLayerAt.
  placing = 1;
  CLayer* l = list->AddLayer(this, this, false);
  placing = 0;
  if (CLayer* bottom = list->GetAt(0); bottom && bottom != l) bottom->selectable = 0;
  l->AddFlags(CLayer::kFlagHandles | CLayer::kFlagMovable);
  l->hitByMask = 0;
  l->SetPosition(pos.x, pos.y);
  lastPosition = pos;
  return l;
}

void CLayerTool::Track(CLayer* layer) {
  if (CLayerTracker* tracker = layer && layer->list ? layer->list->GetTracker() : nullptr) {
    tracker->Select(layer);
    tracker->RefreshFrame();
  }
}

void CLayerTool::Recomposite() {
  if (CLayer* l = CLayerContent::layer)
    if (l->list) l->list->Composite();
}

RECT CLayerTool::LayerRect() const {
  const CLayer* l = CLayerContent::layer;
  const POINT p = l ? l->GetPosition() : lastPosition;
  // The size is the tool's own, so position 20,30 at 100 by 100 gives 20,30,120,130 even without a
  // layer.
  return RECT{p.x, p.y, p.x + width, p.y + height};
}

}  // namespace editor
