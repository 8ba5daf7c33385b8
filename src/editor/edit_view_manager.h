#pragma once
// What the edit views ask of the edit manager that drives them: a fresh preview after a scroll
// or a resize, and the host window their mouse is passed on to. The edit manager implements
// it; a view without one scrolls and resizes without asking for previews.
class IHostAppCB;

namespace imaging {
class Dib;
}

namespace editor {

class CLayerList;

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

  // What the editing tools installed in the view take from the manager. The image under
  // edit (with for8bit, the 24-bit form of a deep image); null without one.
  virtual imaging::Dib* GetEditImage(int /*for8bit*/) { return nullptr; }
  // The tool layer list over the edit view: the image as its bottom layer, made afresh by
  // AddToolLayer and removed (the view showing the image again) by RemoveToolLayer.
  virtual void AddToolLayer() {}
  virtual void RemoveToolLayer() {}
  virtual CLayerList* GetToolLayers() { return nullptr; }

 protected:
  ~IEditViewManager() = default;
};

}  // namespace editor
