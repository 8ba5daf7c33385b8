#pragma once
#include "platform/wintypes.h"

namespace editor {

// What takes the view's mouse and key input first while the tool is enabled: the layer list's
// tracker. Coordinates are the view's. The view knows its tracker only through this, so the
// views stay below the layers that drive them.
class CLayerInput {
 public:
  virtual void OnButtonDown(UINT flags, int x, int y) = 0;
  virtual void OnMouseMove(UINT flags, int x, int y) = 0;
  virtual void OnButtonUp(UINT flags, int x, int y) = 0;
  virtual void OnDoubleClick(UINT flags, int x, int y) = 0;
  virtual void OnKeyDown(UINT key, UINT repeat, UINT flags) = 0;

 protected:
  ~CLayerInput() = default;
};

}  // namespace editor
