#pragma once
// EditorHost: what the viewer's edit mode asks of the image editor, in one interface: the
// edit manager (reset, attach, the image to edit, preview refresh, opening a filter group,
// closing the filter, its current result) and the view-tab manager (the widget that takes
// the image window's place, its view and edit tabs, their bitmaps and zoom), with the edit
// panel and preview bar windows the viewer docks beside it.
//
// The viewer makes its editor on first entering edit mode: through the slot below when a maker
// stands in it (tests put recording editors there), else the viewer's own editor over the
// edit manager and its windows.
//
// Bitmaps handed to the editor stay the viewer's (they live in its image history or its
// current image until the editor is given others or reset); the editor's result is the
// editor's, and the viewer copies what it keeps of it.
#include <QSize>
#include <memory>
#include <string>

class IHostAppCB;
class QWidget;

namespace imaging {
class Dib;
}  // namespace imaging

namespace viewer {

class EditorHost {
 public:
  virtual ~EditorHost() = default;

  // ---- the edit manager
  // Forgets the filter, the image and the host; also before a group is opened directly.
  virtual void Reset() = 0;
  // Ties the editor to its host window: help file and context, the host's callbacks, the host
  // kind (0 the viewer) and the window that owns its dialogs.
  virtual void Attach(IHostAppCB* host, int hostKind, QWidget* owner, const std::string& helpFile,
                      int helpContext) = 0;
  // The image to edit (null: none), a second image (the original, or null) and the format id
  // of the image's file.
  virtual void SetImage(const imaging::Dib* image, const imaging::Dib* second, int formatId) = 0;
  virtual void RefreshPreview() = 0;
  // The rectangle the user had selected in the image (image pixels, right and bottom
  // exclusive), for the editing tools that start from it; an empty one clears it.
  virtual void SetSelection(const RECT& /*imageRect*/) {}
  // Opens a filter group at a page (-1: the group's own choice); false when there is no such
  // group.
  virtual bool OpenFilterGroup(const std::string& group, int page) = 0;
  // For the next OpenFilterGroup: show only the opened page of its sheet (`single`) and keep
  // the filter window shown (`keepBar`).
  virtual void SetSinglePageMode(int /*single*/, int /*keepBar*/) {}
  // Stops the preview and releases the filter group that is open.
  virtual void CloseFilter() = 0;
  // The open filter group's Cancel, as its button (or Escape in it) runs it.
  virtual void CancelFilter() { CloseFilter(); }
  // The first layer view's bitmap, the editor's current result; null when it shows none.
  virtual const imaging::Dib* GetResult() const = 0;
  // A render or an apply runs and pumps the event queue: the bitmaps it reads must stay.
  virtual bool IsBusy() const { return false; }
  // The open group offers the preview bar; turning the bar on or off stores the group's state.
  virtual bool IsPreviewBarOffered() const { return false; }
  virtual void SetPreviewBarVisible(bool /*on*/) {}

  // ---- the windows the viewer places; the editor owns them and deletes them with itself.
  virtual QWidget* GetViewTabManager() = 0;
  virtual QWidget* GetEditPanel() = 0;
  virtual QWidget* GetPreviewBar() = 0;

  // ---- the view-tab manager
  // 0 the view tab, 1 the edit tab.
  virtual void SelectTab(int tab) = 0;
  virtual void ShowEditTab(bool show) = 0;
  virtual void SetEditTabText(const std::string& text) = 0;
  // The current state's tab names the step it shows (empty: the image as loaded).
  virtual void SetCurrentTabText(const std::string& /*text*/) {}
  // The view tab's bitmap, and the second layer view's (the image as decoded).
  virtual void SetViewImage(const imaging::Dib* dib) = 0;
  virtual void SetSecondImage(const imaging::Dib* dib) = 0;
  virtual void ClearViews() = 0;
  virtual void SetGamma(double gamma) = 0;
  // The edit panel's zoom as a ratio (1.0 = 100 %); 0 when it has none.
  virtual double GetZoom() const = 0;
  // Sets the edit panel's zoom slider to a zoom in tenths (the view's zoom x 10, rounded).
  virtual void SetZoomSlider(int zoomTimesTen) = 0;
  // The view tabs' zoom as a factor (1.0 is 100 %), and the image and the client area of the
  // tab shown: the viewer fits the edited picture into that area as it fits its own view.
  virtual void SetViewZoom(double /*factor*/) {}
  virtual QSize GetViewImageSize() const { return {}; }
  virtual QSize GetViewClientSize() const { return {}; }
  virtual void ShowPreviewBar(bool show) = 0;
  // The window whose caption names what the edit panel shows ("編輯控制台 : " and the page):
  // the pane that holds the panel.
  virtual void SetPanelCaptionWindow(QWidget* /*window*/) {}
  // The pane holding the preview bar was shown or hidden: the preview bar tells its preview
  // object. Nothing for an editor whose preview bar keeps none.
  virtual void PreviewWindowShown(bool /*shown*/) {}
  // The preview window's zoom level (0 .. 34, 17 = 100 %), 999999 when it fits the image or
  // is disabled; and setting it.
  virtual int GetPreviewZoomLevel() const = 0;
  virtual void SetPreviewZoomLevel(int level) = 0;
  // Which edit cursor the edit view wants at a point of it: -1 the pointer is not over the
  // image, 0 the first cursor, 1 the second.
  virtual int CursorAt(int x, int y) const = 0;
};

class EditorFactory {
 public:
  virtual ~EditorFactory() = default;
  virtual std::unique_ptr<EditorHost> NewEditor(QWidget* owner) = 0;
};

// An editor maker in place of the viewer's own; empty normally.
inline EditorFactory*& EditorFactorySlot() {
  static EditorFactory* factory = nullptr;
  return factory;
}

}  // namespace viewer
