#pragma once
// RenderCacheRecord: what was last rendered into one preview view, so that a request for the
// same settings, flags, rectangle and zoom renders nothing.
#include "editor/document/settings_blob.h"
#include "platform/wintypes.h"

namespace editor {

class RenderCacheRecord {
 public:
  // Keeps a copy of everything and marks the record valid.
  void Store(const SettingsBlob& settings, int clip, int scaleDown, const RECT& rect, double zoom,
             int complete);
  // Frees the settings; the record is no longer valid.
  void Clear();
  // 1 when a render with these values would show something the view does not show yet.
  int NeedsRender(const SettingsBlob& settings, int clip, int scaleDown, const RECT& rect,
                  double zoom) const;
  int IsValid() const { return valid; }

  // ---- fields, in this order
  SettingsBlob settings;
  int clip = 0;
  int scaleDown = 0;
  RECT rect{};
  double zoom = 0.0;
  int complete = 0;  // the source had the image's full size
  int valid = 0;
};

}  // namespace editor
