#pragma once
// CLayerTool: a tool that shows itself as one layer over the edit view, moved and resized with
// the view's layer tracker. The tool is the layer's content and its handler; the layer lives
// in the view manager's tool layer list, over the image.
#include <QPointer>

#include "editor/layers/layers.h"
#include "editor/tools/edit_view_tool.h"

namespace editor {

class CLayerTool : public CEditViewTool, public CLayerHandler, public CLayerContent {
 public:
  CLayerTool() = default;
  // The tool layer list goes with the tool; a list that outlives it keeps no way back to it.
  ~CLayerTool() override;

  using CEditViewTool::Attach;  // the subject's, for the page
  // The size-all cursor over the layer.
  int OnSetCursor(CEditDIBView* window, int hitTest, UINT message) override;

  CLayer* GetLayer() const { return CLayerContent::layer; }

 protected:
  // Makes the tool layer list afresh with the tool's layer at `pos` (image pixels), movable
  // with handles, the image below it no longer selectable; null when the view has no list.
  CLayer* AddLayerAt(POINT pos);
  // The tracker selects `layer` and draws its frame.
  static void Track(CLayer* layer);
  void Recomposite();
  // The layer's rectangle in image pixels (where it was, once it is gone).
  RECT LayerRect() const;

  QPointer<CEditDIBView> view;
  int width = 100, height = 100;
  // While the layer is being made, its first render waits for its position.
  int placing = 0;
  // Where the layer was, for the layer made again over a new image.
  POINT lastPosition{};
};

}  // namespace editor
