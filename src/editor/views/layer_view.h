#pragma once
// CLayerView: the scrolling, zooming image window the editor works on. It shows one Dib (not
// owned) at a rational zoom num/den with scroll bars, drag panning, display gamma, optional
// colour matching, a one-line message box and a frame rectangle with eight grab handles. Mouse
// and key input goes first to an attached layer tracker (a CLayerInput) while the tool is
// enabled. The view never changes the image.
//
// Coordinates: view coordinates are client pixels; image coordinates are pixels of the shown
// picture, y downward from its top whatever the row order. With r = den / num:
//   view -> image: i = trunc((v + s) x r - r);  image -> view: v = trunc((i + r) / r) - s.
// The one-pixel term is deliberate: at 1:1 view (10, 10) is image (9, 9). Scaled sizes and
// centres round with MulDiv. The scroll position (sx, sy) is negative when the scaled image
// is smaller than the client area, which centres it.
#include <QImage>
#include <QRegion>
#include <QScrollBar>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "editor/views/layer_input.h"
#include "imaging/dib.h"
#include "imaging/gamma.h"
#include "imaging/scaled_draw.h"
#include "platform/wintypes.h"
#include "ui/window.h"

class QPainter;

namespace editor {

class CLayerList;

// Mouse-message key flags, as the tracker and the editing tools receive them.
inline constexpr UINT MK_LBUTTON = 0x0001;
inline constexpr UINT MK_RBUTTON = 0x0002;
inline constexpr UINT MK_SHIFT = 0x0004;
inline constexpr UINT MK_CONTROL = 0x0008;
inline constexpr UINT MK_MBUTTON = 0x0010;

// The display record the viewer reads from one view and writes to the others.
struct LayerViewOptions {
  int paletteDisplayOption = 1;    // repaints only on an 8-bit screen
  int highColorDisplayOption = 1;  // repaints only on a 16-bit screen
  double gamma = 1.0;
  int mouseMode = 1;  // 1: a left drag no tracker takes pans the image
  int reserved1 = 0;
  int reserved2 = 1;
  int reserved3 = 0;
  int reserved4 = 0;
  int reserved5 = 0;
  int reserved6 = 0;
  int reserved7 = 0;
  int reserved8 = 1;
  int ownCursor = 0;  // the owner sets the cursor; the view leaves it alone
};

class CLayerView : public QWidget, public ui::Window {
 public:
  // The frame handles' squares: 8 x 8, numbered 1-8 from the top left (see GetHandleRect).
  static constexpr int kHandleSize = 8;
  static constexpr COLORREF kHandleColour = 0x0000C8FF;  // RGB(255, 200, 0)

  explicit CLayerView(QWidget* parent = nullptr);
  ~CLayerView() override;

  const ui::MessageMap& GetMessageMap() const override;

  // ---- image and zoom
  void SetImage(imaging::Dib* image, bool redraw);
  imaging::Dib* GetImage() const { return image; }
  void SetZoom(int num, int den, bool flag);
  double GetZoom() const { return double(zoomNum) / double(zoomDen); }
  void GetZoomRatio(int* num, int* den) const;
  void CenterOn(const POINT* centre, bool redraw);
  virtual void ScrollBy(int dx, int dy);
  bool IsScrollable() const;
  POINT GetScrollPosition() const { return POINT{sx, sy}; }
  RECT GetScrollRange() const { return RECT{scrollMinX, scrollMinY, scrollMaxX, scrollMaxY}; }

  // The client area: the widget less the scroll bars that are shown.
  RECT ClientRect() const;

  // ---- coordinates
  POINT ViewToImage(int x, int y) const;
  POINT ImageToView(int x, int y) const;
  RECT ViewToImageRect(int l, int t, int r, int b) const;
  RECT ImageToViewRect(int l, int t, int r, int b) const;
  // The visible part of the image, right and bottom naming the last visible pixel; empty
  // without an image.
  RECT GetVisibleImageRect() const;
  void InvalidateImageRect(const RECT* r, bool erase);
  void InvalidateImageRectWithMargin(const RECT* r, bool erase);

  // ---- frame rectangle (image coordinates) and its handles
  void SetFrameRect(const RECT* r, bool handles);
  RECT GetFrameRect() const { return frameRect; }
  bool HasFrameHandles() const { return frameHandles != 0; }
  void InvalidateFrame(bool erase);
  static RECT GetHandleRect(const RECT& viewFrame, int handle);
  int HitTestHandle(int x, int y) const;

  // ---- drawing
  // What DrawImage's picture depends on besides the image's pixels: while it stays equal, a
  // picture drawn before may be shown again.
  struct DrawState {
    int scrollX = 0, scrollY = 0, num = 1, den = 1, smooth = 0;
    double gamma = 1.0;
    RECT client{};
    bool operator==(const DrawState&) const = default;
  };
  DrawState GetDrawState() const;
  // An image whose every change of pixels is reported through ImagePixelsChanged (the layer
  // list's canvas; null for none). While the view shows it, its picture at the view's scale
  // is kept, and a paint draws again only what changed: a layer moved over a large photograph
  // does not scale the whole photograph again.
  void TrackImageChanges(const imaging::Dib* trackedImage);
  void ImagePixelsChanged(const RECT& imageRect);
  // Draws the part of `image` inside `area` (view coordinates) with the view's scroll and
  // zoom; `outPainted` gets the view rectangle covered. False when nothing was drawn.
  bool DrawImage(const imaging::Dib* image, const RECT* area, QPainter* dc, RECT* outPainted);
  // The same with an explicit scroll and zoom.
  bool DrawImage(const imaging::Dib* image, const RECT* area, QPainter* dc, RECT* outPainted,
                 int scrollX, int scrollY, int num, int den);
  void ApplyColorManagement(QPainter* dc);
  // `colorSpace` is the profile file of the image's colour space (empty: sRGB); the profile
  // names are files lcms2 opens. Takes effect at the next paint.
  void SetColorManagement(bool enabled, const std::string& colorSpace,
                          const std::string& monitorProfile, const std::string& targetProfile,
                          bool proof);
  void DrawMessage(QPainter* dc, const RECT* client, const std::string& text);
  void SetMessageText(const std::string& text);
  void ShowMessage(bool show);
  // The box DrawMessage draws for the text in the client rectangle; empty for no text.
  RECT MessageBoxRect(const RECT& client, const std::string& text) const;

  // ---- options, tool and layers
  void GetViewOptions(LayerViewOptions* out) const;
  void SetViewOptions(const LayerViewOptions* in);
  void SetSmoothReduce(bool smooth);
  void SetToolEnabled(bool enabled) { toolEnabled = enabled ? 1 : 0; }
  bool IsToolEnabled() const { return toolEnabled != 0; }
  void SetShowScrollBars(bool show);
  void SetLayerList(CLayerList* list) { layerList = list; }
  void SetLayerTracker(CLayerInput* t) { tracker = t; }
  CLayerList* GetLayerList() const { return layerList; }
  CLayerInput* GetLayerTracker() const { return tracker; }
  void SetBackground(COLORREF colour) { background = colour; }

  // Mouse capture: a press already holds the mouse for the view until its release (Qt's
  // implicit grab); outside a press the view grabs it explicitly.
  void CaptureMouse();
  void ReleaseMouseCapture();
  bool HasMouseCapture() const { return captured; }

  // ---- the overridable handlers, in this order
  virtual void OnLButtonDown(UINT flags, int x, int y);
  virtual void OnLButtonUp(UINT flags, int x, int y);
  virtual void OnRButtonDown(UINT flags, int x, int y);
  virtual void OnRButtonUp(UINT flags, int x, int y);
  virtual void OnLButtonDblClk(UINT flags, int x, int y);
  // The second press of a right double-click; the view takes it as a press.
  virtual void OnRButtonDblClk(UINT flags, int x, int y);
  virtual void OnMouseMove(UINT flags, int x, int y);
  virtual void OnPaint(QPainter* dc, const RECT& update);
  virtual bool OnEraseBkgnd(QPainter* dc);
  // The cursor request of every mouse move, before the move's handler runs. False when the
  // view leaves the cursor to its owner; true when it set it.
  virtual bool OnSetCursor();

  // The WM_HSCROLL / WM_VSCROLL handling: code in the low word, position in the high word.
  void OnHScroll(int code, int pos);
  void OnVScroll(int code, int pos);

 protected:
  // What a view built on this one draws and asks with.
  bool IsColorManaged() const { return icmEnabled != 0; }
  COLORREF GetBackground() const { return background; }
  // Where the pointer was at the last mouse move, in client pixels.
  POINT CursorPoint() const { return cursorPoint; }
  // Ends a pan in progress and lets the mouse go.
  void EndDrag();

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  LRESULT OnHScrollMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnVScrollMessage(WPARAM wParam, LPARAM lParam);
  void OnScroll(bool horizontal, int code, int pos);
  POINT VisibleCentre() const;
  void PushScrollBars(bool redraw);
  void LayOutScrollBars();
  void InvalidateView(const RECT& r);
  void DrawFrame(QPainter* dc);
  // The tracked image's part of a paint, from its kept picture; the view rectangle it covers.
  RECT DrawTrackedImage(QPainter* dc, const RECT& update);
  // Row-by-row and palette paths of DrawImage over `source`, whose pixel (0, 0) is image pixel
  // (originX, originY).
  bool DrawRows(const imaging::Dib* source, int originX, int originY, QPainter* dc, int left,
                int top, int srcW, int srcH, int dstLeft, int dstTop, int dstW, int dstH, int num,
                int den);
  bool DrawPalette(const imaging::Dib* source, QPainter* dc, int left, int top, int srcW, int srcH,
                   int dstLeft, int dstTop, int dstW, int dstH);
  BYTE* ScanBuffer(int pixels);
  static UINT KeyFlags(const QMouseEvent* event);

  // ---- state, in the order of the design
  int mouseTracking = 0;
  imaging::Dib* image = nullptr;
  int scrollMinX = 0, scrollMinY = 0, scrollMaxX = 0, scrollMaxY = 0;
  RECT frameRect{};
  int frameHandles = 0;
  int zoomNum = 1, zoomDen = 1;
  // One output row; grows with the widest destination row drawn.
  std::vector<BYTE> scanBuffer;
  COLORREF background = 0;
  CLayerList* layerList = nullptr;
  CLayerInput* tracker = nullptr;
  POINT panAnchor{};
  int panning = 0;
  int showScrollBars = 1;
  int toolEnabled = 1;
  int sx = 0, sy = 0;
  struct {
    UINT flags = 0;
    int x = -1, y = -1;
  } lastMove;
  std::string messageText;
  int showMessage = 0;
  int smoothReduce = 0;
  int icmEnabled = 0, icmProof = 0;
  std::string colorSpace, monitorProfile, targetProfile;
  LayerViewOptions options;
  std::unique_ptr<imaging::GammaTable> gammaTables;

  // The transform the colour settings make, built at the first paint after they change.
  std::shared_ptr<const imaging::DeviceColorTransform> icmTransform;
  bool icmDirty = true;
  QScrollBar* hBar = nullptr;
  QScrollBar* vBar = nullptr;
  bool layingOut = false;
  Qt::MouseButtons pressed;
  bool captured = false;
  bool grabbed = false;
  POINT cursorPoint{-1, -1};
  struct {
    const imaging::Dib* image = nullptr;
    QImage picture;   // the whole client area as drawn
    RECT covered{};   // where the image lies in it
    DrawState state;  // what it was drawn with
    QRegion stale;    // view parts whose pixels changed since
    bool valid = false;
  } tracked;
};

}  // namespace editor
