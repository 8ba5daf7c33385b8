#pragma once
// CBubbleTextTool: the "Add Text" page's tool. It holds the page's text bubble as one layer
// over the edit view: the page hands it a TextBubble (SetBubble), the bubble renderer turns
// it into the layer's picture and mask, and the user moves and resizes the layer with the
// view's layer tracker. The tool reports the bubble's rectangle (code 0, image pixels) when
// it is placed and whenever the user has moved or resized it.
#include <memory>

#include "editor/tools/layer_tool.h"
#include "editor/tools/text_bubble.h"

namespace editor {

class CBubbleTextTool : public CLayerTool {
 public:
  // Also the page's way to re-place the layer in the current view (null: the same view).
  int Attach(CEditDIBView* view) override;
  void OnImageChanged() override;

  // ---- CLayerHandler
  void OnMoveEnd(RECT* rect) override;
  void OnResizeEnd(RECT* rect) override;

  // ---- CLayerContent
  void SetSize(int w, int h) override;
  void Render() override;

  // Takes ownership of `bubble` (the previous one is deleted), renders it fitted to its own
  // rectangle as far as that is visible, and recomposites.
  void SetBubble(TextBubble* bubble);
  const TextBubble* GetBubble() const { return bubble.get(); }
  // The layer's rectangle in image pixels.
  RECT GetBubbleRect() const { return LayerRect(); }
  // Each coordinate of `rect` outside the view's visible image brought onto its border.
  void ClampToVisible(RECT* rect) const;

 private:
  // Renders the description into the layer; answers whether the fitted rectangle is to be
  // reported.
  bool RenderBubble(bool fit);
  void Place(POINT pos, bool report);

  std::unique_ptr<TextBubble> bubble;
  int fromSelection = 0;
  int restored = 0;
};

}  // namespace editor
