#pragma once
// CEditDIBView: the image window of the edit mode, a CLayerView that also
//  - shows a filter's result (the edit manager's preview) in place of the image;
//  - offers every mouse event, paint and cursor request to an installed editing tool first,
//    then (when it forwards to its host) to the host window, then to the layer view;
//  - asks its edit manager for a fresh preview when it scrolls or resizes, and scrolls a
//    linked view along (the preview bar's "before" and "after" views).
// The result is drawn from an off-screen picture of the client size, copied once.
#include <QImage>
#include <string>
#include <vector>

#include "editor/views/layer_view.h"

class IHostAppCB;

namespace editor {

class CEditViewTool;
class IEditViewManager;

class CEditDIBView : public CLayerView {
 public:
  explicit CEditDIBView(QWidget* parent = nullptr);
  ~CEditDIBView() override;

  // ---- the result
  // Shows `image` in place of the view's image: fullWidth / fullHeight say it covers the
  // image's whole width / height (else the visible part only), atImageScale that it was
  // computed at image scale (else on a copy scaled by the result ratio); owned results are
  // deleted when replaced. Null removes the result. Answers 1.
  int SetResultImage(imaging::Dib* image, int fullWidth, int fullHeight, int atImageScale,
                     int owned);
  int HasResult() const { return result ? 1 : 0; }
  const imaging::Dib* GetResult() const { return result; }
  // The view's zoom when the result was computed; 0 : 0 counts as 1 : 1.
  void SetResultRatio(int num, int den);
  // Output size over source size of the result, across and down.
  void SetResultScale(double x, double y);
  // The result comes from a group that changes the picture's size (resize, rotate): it is
  // drawn centred on the image's place.
  void SetGeometryChanged(int changed) { geometryChanged = changed; }
  // Zooms the view and takes the new ratio as the result's, so the result shown stays.
  void SetZoomKeepingResult(int num, int den, bool flag);

  // ---- scrolling
  void ScrollBy(int dx, int dy) override;
  // ScrollBy, with the linked view left out when withLinked is 0.
  void ScrollByLinked(int dx, int dy, int withLinked);
  void SetLinkedView(CEditDIBView* view);
  CEditDIBView* GetLinkedView() const { return linkedView; }

  // ---- manager, host and tool
  void SetManager(IEditViewManager* m) { manager = m; }
  IEditViewManager* GetManager() const { return manager; }
  // Mouse events also go to the host (the viewer's three panes).
  void SetForwardToHost(int forward) { forwardToHost = forward; }
  int IsForwardingToHost() const { return forwardToHost; }
  // Installs `tool` (not owned) and answers its Attach(this); null removes the tool and
  // answers 0. The tool that leaves ends any drag the view had captured.
  int SetTool(CEditViewTool* newTool);
  CEditViewTool* GetTool() const { return tool; }
  // The colour around the image.
  COLORREF GetBackgroundColour() const { return GetBackground(); }
  // Where the pointer was at the last mouse move, in client pixels (for a tool's cursor).
  POINT GetCursorPoint() const { return CursorPoint(); }
  // The painter of the paint in progress, for a tool that paints the view itself; null
  // outside a paint.
  QPainter* PaintDC() const { return paintDC; }

  // ---- the selection handed over by the window the editor runs in
  // The rectangle (image pixels, right and bottom exclusive) the user had selected before
  // editing; kept until a tool takes it. Null or an empty rectangle clears it.
  void SetSelection(const RECT* imageRect);
  bool HasSelection() const { return hasSelection != 0; }
  RECT GetSelection() const { return selection; }
  void ClearSelection() { SetSelection(nullptr); }

  // ---- label and role
  void SetLabel(const std::string& text);
  const std::string& GetLabel() const { return label; }
  void ShowLabel(int show);
  // The preview bar's two views: not the edit view.
  void SetInPreviewBar(int inBar) { isEditView = inBar ? 0 : 1; }
  int IsEditView() const { return isEditView; }

  // ---- the layer view's slots
  void OnLButtonDown(UINT flags, int x, int y) override;
  void OnLButtonUp(UINT flags, int x, int y) override;
  void OnRButtonDown(UINT flags, int x, int y) override;
  void OnRButtonUp(UINT flags, int x, int y) override;
  void OnLButtonDblClk(UINT flags, int x, int y) override;
  void OnRButtonDblClk(UINT flags, int x, int y) override;
  void OnMouseMove(UINT flags, int x, int y) override;
  void OnPaint(QPainter* dc, const RECT& update) override;
  bool OnSetCursor() override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  friend class CEditViewTool;
  // A tool being deleted while installed.
  void ToolDestroyed(CEditViewTool* dying);
  IHostAppCB* Host() const;
  // Runs a layer-view mouse handler with the tool switch on.
  template <class Handler>
  void BaseHandler(Handler handler);
  void PaintResult(QPainter* dc, const RECT& update);

  // ---- state, in the order of the design
  int ownsResult = 0;
  imaging::Dib* result = nullptr;
  int fullWidth = 0, fullHeight = 0;
  int atImageScale = 0;
  int geometryChanged = 0;
  int resultNum = 0, resultDen = 0;
  IEditViewManager* manager = nullptr;
  CEditDIBView* linkedView = nullptr;
  CEditViewTool* tool = nullptr;
  int forwardToHost = 0;
  std::string label;
  int isEditView = 1;
  UINT lastFlags = 0;
  int lastX = -1, lastY = -1;
  double xScale = 1.0, yScale = 1.0;
  double baseZoom = 0.0;
  int labelShown = 0;
  RECT selection{};
  int hasSelection = 0;

  // The views whose linked view this one is: a view that goes unlinks them.
  std::vector<CEditDIBView*> linkedFrom;
  // While set, a scroll does not carry over to the linked view.
  int linkSuspended = 0;
  QPainter* paintDC = nullptr;
  // The off-screen picture, kept between paints of the same size.
  QImage offscreen;
};

}  // namespace editor
