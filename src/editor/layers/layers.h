#pragma once
// Layers: movable, resizable objects the editing tools (red-eye marks, text bubbles) put over
// the photo. A CLayer is an image with an optional 8-bit mask, a position, an opacity and a
// blend mode; the CLayerList of one CLayerView composites its layers into the 24-bit canvas
// the view shows and owns the CLayerTracker, the view's mouse handler that selects, moves and
// resizes layers with the eight handles of the view's frame. What a layer shows and what a
// move or a resize does is decided by the tools through CLayerContent and CLayerHandler.
//
// Rectangles are image coordinates, right and bottom exclusive.
#include <string>

#include "editor/views/layer_input.h"
#include "foundation/containers/table.h"
#include "imaging/dib.h"
#include "platform/wintypes.h"

namespace editor {

class CLayer;
class CLayerList;
class CLayerTracker;
class CLayerView;

// What a layer shows. The base does nothing.
class CLayerContent {
 public:
  virtual ~CLayerContent() { layer = nullptr; }
  // The layer was resized: render at the new size and hand the layer its new image and mask
  // (CLayer::SetImages).
  virtual void SetSize(int width, int height);
  // Called once when the layer is made, for its first image.
  virtual void Render();

  CLayer* layer = nullptr;  // filled in by the layer
};

// What a tool hears of its layer. Rectangles are the layer's at that moment. The base does
// nothing.
class CLayerHandler {
 public:
  // Lets go of its layer, so a layer that outlives its handler never calls a dead one.
  virtual ~CLayerHandler();
  // A double click on the selected layer, in the layer's own pixels.
  virtual void OnDoubleClick(int x, int y);
  virtual void OnMoveBegin(RECT* rect);
  virtual void OnMoving(RECT* rect);
  virtual void OnMoveEnd(RECT* rect);
  virtual void OnResizeBegin(RECT* rect);
  virtual void OnResizing(RECT* rect);
  virtual void OnResizeEnd(RECT* rect);

  CLayer* layer = nullptr;  // filled in by CLayer::SetHandler
};

class CLayer {
 public:
  // Flag bits.
  static constexpr int kFlagHandles = 1;  // the frame shows handles while selected
  static constexpr int kFlagMovable = 2;

  CLayer(CLayerContent* content, CLayerList* list, bool ownsContent);
  virtual ~CLayer();
  CLayer(const CLayer&) = delete;
  CLayer& operator=(const CLayer&) = delete;

  void SetHandler(CLayerHandler* h);
  void AddFlags(int bits) { flags |= bits; }
  RECT GetRect() const;
  POINT GetPosition() const { return POINT{x, y}; }
  // Takes both images over (either may be null).
  void SetImages(imaging::Dib* newImage, imaging::Dib* newMask);
  void SetPosition(int nx, int ny);
  void SetVisible(int v);
  void SetOpacity(int percent);
  void Offset(int dx, int dy);
  void Grow(int dl, int dt, int dr, int db);
  void SetBounds(const RECT* r);
  void SetSelected(int s);
  // Inside the rectangle, and (with hitByMask and a mask) on a mask byte above `threshold`.
  bool HitTest(int px, int py, int threshold) const;

  // ---- fields, in this order
  int x = 0, y = 0;
  std::string name;
  int visible = 0;
  int blendMode = 0;
  int opacity = 100;
  int selected = 0;
  int flags = 0;
  int reserved = 0;
  int ownsContent = 0;
  int selectable = 1;
  int hitByMask = 1;
  int highlightSelected = 0;
  imaging::Dib* image = nullptr;
  imaging::Dib* mask = nullptr;
  CLayerList* list = nullptr;
  CLayerContent* content = nullptr;
  CLayerHandler* handler = nullptr;

 private:
  void MarkDirty(const RECT& r);
  void ApplyBounds(RECT r);
};

class CLayerList {
 public:
  // Hit tests of the list look through mask bytes up to this value.
  static constexpr int kHitThreshold = 25;

  explicit CLayerList(CLayerView* view);
  virtual ~CLayerList();
  CLayerList(const CLayerList&) = delete;
  CLayerList& operator=(const CLayerList&) = delete;

  void SetCanvasSize(int width, int height);
  CLayer* AddLayer(CLayerContent* content, CLayerHandler* handler, bool ownsContent);
  CLayer* GetAt(int i) const { return layers.GetAt(i); }
  int GetCount() const { return layers.GetCount(); }
  CLayer* HitTest(int x, int y) const;
  // Adds the rectangle to the part to composite again; nothing without a canvas.
  void Invalidate(const RECT* r);
  void Composite();
  void RemoveAll();

  imaging::Dib* GetCanvas() const { return canvas; }
  CLayerView* GetView() const { return view; }
  CLayerTracker* GetTracker() const { return tracker; }
  bool IsDirty() const { return isDirty != 0; }
  RECT GetDirtyRect() const { return dirty; }

  // ---- fields, in this order
  imaging::Dib* canvas = nullptr;
  foundation::Table<CLayer> layers{32};
  RECT dirty{};
  int isDirty = 0;
  CLayerView* view = nullptr;
  CLayerTracker* tracker = nullptr;
};

class CLayerTracker : public CLayerInput {
 public:
  CLayerTracker() = default;
  virtual ~CLayerTracker() = default;
  CLayerTracker(const CLayerTracker&) = delete;
  CLayerTracker& operator=(const CLayerTracker&) = delete;

  // The view calls these four with view coordinates.
  void OnButtonDown(UINT flags, int x, int y) override;
  void OnMouseMove(UINT flags, int x, int y) override;
  void OnButtonUp(UINT flags, int x, int y) override;
  void OnDoubleClick(UINT flags, int x, int y) override;
  void OnKeyDown(UINT key, UINT repeat, UINT flags) override;

  void Select(CLayer* layer);
  void Forget(CLayer* layer);
  void RefreshFrame();
  void OnLayerSelected(CLayer* layer);
  void BeginResize(int x, int y);
  void BeginResizeWithHandle(int h, int x, int y);
  void BeginMove(int x, int y);
  // Grow's handle adjustment: the handle that keeps dragging the same visual corner or edge
  // of the inverted rectangle `r`.
  void AdjustHandle(const RECT& r);

  CLayer* GetCurrent() const { return current; }
  int GetHandle() const { return handle; }
  bool IsDragging() const { return dragging != 0; }
  bool IsResizing() const { return resizing != 0; }

  // ---- fields, in this order
  CLayerView* view = nullptr;
  CLayerList* list = nullptr;
  POINT last{};
  int dragging = 0;
  int resizing = 0;
  CLayer* current = nullptr;
  int handle = 0;
  int reserved = 1;

 private:
  void DeselectOthers(CLayer* keep);
  void Drag(int x, int y);
  // The start both drags share: the point, the mode, the handler told, the mouse captured.
  void BeginDrag(int x, int y, bool resize);
};

}  // namespace editor
