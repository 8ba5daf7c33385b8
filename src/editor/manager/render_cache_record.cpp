#include "editor/manager/render_cache_record.h"

namespace editor {

void RenderCacheRecord::Store(const SettingsBlob& newSettings, int newClip, int newScaleDown,
                              const RECT& newRect, double newZoom, int newComplete) {
  settings.Assign(newSettings);
  clip = newClip;
  scaleDown = newScaleDown;
  rect = newRect;
  zoom = newZoom;
  complete = newComplete;
  valid = 1;
}

void RenderCacheRecord::Clear() {
  settings.Free();
  clip = 0;
  scaleDown = 0;
  complete = 0;
  valid = 0;
}

int RenderCacheRecord::NeedsRender(const SettingsBlob& newSettings, int newClip, int newScaleDown,
                                   const RECT& newRect, double newZoom) const {
  // 1. Other settings or flags always render.
  if (!valid || !settings.Equals(newSettings) || (clip != 0) != (newClip != 0) ||
      (scaleDown != 0) != (newScaleDown != 0))
    return 1;
  // 2. A render of the whole image at image scale serves every view of it.
  if (complete) return 0;
  if (clip) {
    // 3, 4. A clipped render serves only the same part at the same zoom.
    const bool same = newRect.left == rect.left && newRect.top == rect.top &&
                      newRect.right == rect.right && newRect.bottom == rect.bottom &&
                      newZoom == zoom;
    return same ? 0 : 1;
  }
  // 4. A whole render on a scaled copy falls short only when the view zoomed in past it.
  return zoom < 1.0 && zoom < newZoom ? 1 : 0;
}

}  // namespace editor
