#pragma once
// What the edit views ask of the edit manager that drives them: a fresh preview after a scroll
// or a resize, and the host window their mouse is passed on to. The edit manager implements
// it; a view without one scrolls and resizes without asking for previews.
class IHostAppCB;

namespace editor {

class IEditViewManager {
 public:
  // Schedules a render of the edit view (edit) and of the preview bar's "after" view (bar);
  // invalidate removes the results that the render will replace, force renders even when the
  // last render still covers the view.
  virtual void UpdatePreview(int edit, int bar, int invalidate, int force) = 0;
  // A fresh preview of one view after it moved.
  virtual void RefreshPreview(int edit, int bar) { UpdatePreview(edit, bar, 1, 0); }
  // The window hosting the editor; null while there is none.
  virtual IHostAppCB* GetHost() = 0;

 protected:
  ~IEditViewManager() = default;
};

}  // namespace editor
