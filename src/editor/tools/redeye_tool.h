#pragma once
// CRedeyeTool: the red-eye page's mouse tool. It marks one eye with an ellipse drawn as a
// layer over the edit view and shows inside it the image corrected by the library's red-eye
// routine with the page's amount and colour. The user drags out a new ellipse, or moves and
// resizes the one there with the view's layer tracker; while the ellipse moves only its
// outline shows, and the correction is made again when the move ends. The tool is the
// layer's content and its handler; it reports nothing to the page.
#include "editor/tools/layer_tool.h"

namespace editor {

class CRedeyeTool : public CLayerTool {
 public:
  // A press this close to the ellipse (view pixels) goes to the tracker.
  static constexpr int kGrabMargin = 5;

  int Attach(CEditDIBView* view) override;
  int OnButtonDown(UINT flags, int x, int y) override;
  void OnImageChanged() override;

  // ---- CLayerHandler
  void OnMoveBegin(RECT* rect) override;
  void OnMoveEnd(RECT* rect) override;
  void OnResizeBegin(RECT* rect) override;
  void OnResizeEnd(RECT* rect) override;

  // ---- CLayerContent
  void SetSize(int w, int h) override;
  void Render() override;

  // ---- what the red-eye page sets; each renders and recomposites
  void SetAmount(int value);
  void SetColorMode(int mode);
  // Also sets the colour mode to 4 (custom).
  void SetCustomColor(COLORREF colour);
  void SetShowOutline(int show);
  // The ellipse's box in image pixels.
  void GetEllipseRect(RECT* out) const;

  // ---- state the tests read
  int IsSettled() const { return settled; }
  int GetAmount() const { return amount; }
  int GetColorMode() const { return colorMode; }
  COLORREF GetCustomColor() const { return customColor; }
  POINT GetPressPoint() const { return POINT{pressX, pressY}; }

 private:
  // Makes the tool layer list afresh with the ellipse at `pos`.
  void Place(POINT pos);
  void SetSettled(int on);

  int pressX = 0, pressY = 0;
  int settled = 1;
  int amount = 0;
  int colorMode = 0;
  COLORREF customColor = 0;
  int showOutline = 0;
};

}  // namespace editor
