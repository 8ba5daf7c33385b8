#pragma once
// CBubbleTextTool: the "Add Text" page's tool. It holds the page's text bubble as one layer
// over the edit view: the page hands it a TextBubble (SetBubble), the bubble renderer turns
// it into the layer's picture and mask, and the user moves and resizes the layer with the
// view's layer tracker. The tool reports the bubble's rectangle (code 0, image pixels) when
// it is placed and whenever the user has moved or resized it.
#include <QPointer>
#include <memory>

#include "editor/layers/layers.h"
#include "editor/tools/edit_view_tool.h"
#include "editor/tools/text_bubble.h"

namespace editor {

class CBubbleTextTool : public CEditViewTool, public CLayerHandler, public CLayerContent {
 public:
  CBubbleTextTool() = default;
  ~CBubbleTextTool() override;

  using CEditViewTool::Attach;  // the subject's, for the page
  // Also the page's way to re-place the layer in the current view (null: the same view).
  int Attach(CEditDIBView* view) override;
  int OnSetCursor(CEditDIBView* window, int hitTest, UINT message) override;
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
  RECT GetBubbleRect() const;
  // Each coordinate of `rect` outside the view's visible image brought onto its border.
  void ClampToVisible(RECT* rect) const;

  CLayer* GetLayer() const { return CLayerContent::layer; }

 private:
  // Renders the description into the layer; answers whether the fitted rectangle is to be
  // reported.
  bool RenderBubble(bool fit);
  void Place(POINT pos, bool report);

  std::unique_ptr<TextBubble> bubble;
  QPointer<CEditDIBView> view;
  int width = 100, height = 100;
  int fromSelection = 0;
  int restored = 0;
  // While the layer is being made, its first render waits for its position.
  int placing = 0;
  POINT lastPosition{};
};

}  // namespace editor
