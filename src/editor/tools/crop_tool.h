#pragma once
// CCropTool: the crop page's mouse tool. While installed it paints the whole view: the crop
// rectangle over the image at full brightness, everything outside it darkened, a white frame,
// a centre cross and eight handles. The user draws a new rectangle, moves it or drags its
// corners and edges, optionally at a fixed height / width ratio; the view scrolls while the
// pointer is held near its border during a drag. Every change made with the mouse is reported
// with code 0 and the rectangle in image pixels; a double-click inside reports code 1.
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <memory>

#include "editor/tools/edit_view_tool.h"
#include "editor/views/layer_view.h"
#include "imaging/dib.h"

namespace editor {

class CCropTool : public CEditViewTool {
 public:
  // Hit zones around the corners and edges, in view pixels.
  static constexpr int kHitMargin = 10;
  // During a drag, the pointer this close to the view's border scrolls the view, again every
  // kScrollPeriodMs while it is held there.
  static constexpr int kScrollMargin = 16;
  static constexpr int kScrollPeriodMs = 50;
  static constexpr COLORREF kHandleColour = RGB(255, 200, 0);
  enum Handle {
    kNone = 0,
    kTopLeft = 1,
    kTopRight = 2,
    kBottomLeft = 3,
    kBottomRight = 4,
    kTop = 5,
    kLeft = 6,
    kRight = 7,
    kBottom = 8,
    kInside = 9
  };

  CCropTool();
  ~CCropTool() override;

  using CEditViewTool::Attach;  // the subject's, for the page
  int Attach(CEditDIBView* view) override;
  int OnButtonDown(UINT flags, int x, int y) override;
  int OnButtonUp(UINT flags, int x, int y) override;
  int OnDoubleClick(UINT flags, int x, int y) override;
  int OnMouseMove(UINT flags, int x, int y) override;
  int OnPaint() override;
  int OnSetCursor(CEditDIBView* window, int hitTest, UINT message) override;
  void OnImageChanged() override;

  // ---- what the crop page asks
  void GetRect(RECT* out) const;
  // Stored clamped to the image, then the view repainted.
  void SetRect(int left, int top, int right, int bottom);
  void GetOrigin(POINT* out) const;
  void GetSize(SIZE* out) const;
  // Keeps the top-left corner; 0 (and nothing changed) for a size of 0 or less or one that
  // leaves the image.
  int SetSize(int width, int height);
  // Height / width to keep while dragging; 0 or less: free.
  void SetAspect(double ratio);
  // Stores the ratio and reshapes the rectangle to it from its longer side; a ratio of 0 or
  // less frees the aspect and leaves the rectangle. `out` gets the resulting size.
  void FitAspect(double ratio, SIZE* out);
  void SetDimLevel(int level);

  // ---- state the tests read
  double GetAspect() const { return aspect; }
  int GetDimLevel() const { return dimLevel; }
  int GetHandle() const { return handle; }
  int IsDragging() const { return dragging; }
  int IsFromSelection() const { return fromSelection; }
  const imaging::Dib* GetDimmed() const { return dimmed.get(); }
  const imaging::Dib* GetBright() const { return bright; }
  // The hit zone (0-9) of a view point.
  int HitTest(int x, int y) const;

 private:
  RECT ImageRectInView() const;
  RECT RectInView() const;
  void BuildDimmed();
  // The rectangle the pointer may move in while `h` is dragged from `p` (view pixels).
  RECT ComputeLimit(int h, POINT p) const;
  // Height / width of `r` brought to the aspect by moving the edges handle `h` drags.
  RECT ConstrainAspect(RECT r, int h) const;
  // Keeps the top-left corner and brings the other corner in to the aspect.
  RECT Fit(RECT r) const;
  void RepaintUnion(const RECT& before);
  void SetHandleCursor(int h);
  void OnScrollTimer();
  void ClampToImage();

  QPointer<CEditDIBView> view;
  std::unique_ptr<imaging::Dib> dimmed;
  const imaging::Dib* bright = nullptr;  // the edit manager's image, not owned
  RECT rect{300, 300, 600, 600};
  RECT dragLimit{};
  int handle = 0;
  double aspect = 0.0;
  int dimLevel = -40;
  int lastX = 0, lastY = 0;
  int dragging = 0;
  int fromSelection = 0;

  // The pointer's last position during a drag, fed again by the scroll timer.
  int heldX = 0, heldY = 0;
  UINT heldFlags = 0;
  QTimer scrollTimer;
  QImage offscreen;
  // The darkened copy and the image as the view shows them, drawn over the whole client
  // area once for the view's scroll and zoom: a drag step only moves the border between
  // them and does not scale the picture again.
  struct Scaled {
    QImage outside, inside;
    RECT covered{};  // where the image lies in the client area
    CLayerView::DrawState state;
    const imaging::Dib* source = nullptr;  // the `bright` it was drawn from
    bool valid = false;
  } scaled;
  void UpdateScaled();
};

}  // namespace editor
