#pragma once
// ImageView: the display control every window uses to show an Image. A child widget of its
// host that shows one page or animation frame at a zoom, scrolls and pans it, lets the user
// draw and resize a selection with eight handles, animates multi-frame images on a timer, and
// decodes the image band by band on a thread of its own so that the picture grows while the
// user already scrolls. Hosts derive their own views from it and override its virtual
// operations.
//
// Threads: the decode thread never touches the widget. It holds a shared reference to the
// image and to the decode state, works on the image only under that state's one lock, and
// posts what it decoded (band rectangles) to the view's handle. Painting and every other use
// of the image on the UI thread take the same lock, so the bitmap rows and the filled area
// are read whole. Stopping is cooperative; a view that replaces or drops its image never
// waits for a decoder that does not answer: the thread lets go of the image when it ends.
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "imaging/gamma.h"
#include "imaging/handles.h"
#include "imaging/scaled_draw.h"
#include "platform/wintypes.h"
#include "plugins/image/decoded_results.h"
#include "plugins/view/magnify_window.h"
#include "plugins/view/survey_window.h"
#include "ui/window.h"

namespace plugins {

class Image;
struct ImageViewDecode;

// Private messages of the view's window.
inline constexpr UINT WM_IMAGEVIEW_DECODE_STEP = 0x0400;  // lParam: the bands (owned)
inline constexpr UINT WM_IMAGEVIEW_DECODE_END = 0x0401;   // wParam: 1 complete, 0 not
inline constexpr UINT WM_IMAGEVIEW_SCROLL_TO = 0x0416;    // lParam: POINT* to scroll to
inline constexpr UINT WM_IMAGEVIEW_GET_SCROLL = 0x041A;   // lParam: POINT* receiving it

// Key and button flags of the mouse operations.
inline constexpr UINT MK_LBUTTON = 0x0001;
inline constexpr UINT MK_RBUTTON = 0x0002;
inline constexpr UINT MK_SHIFT = 0x0004;
inline constexpr UINT MK_CONTROL = 0x0008;
inline constexpr UINT MK_MBUTTON = 0x0010;

// SetImage flags.
inline constexpr UINT kKeepOldPages = 1;
inline constexpr UINT kNoRepaint = 2;
inline constexpr UINT kOwnImage = 4;
inline constexpr UINT kFreeNewPages = 8;

// Timers of the view.
inline constexpr UINT kAnimationTimer = 1;
inline constexpr UINT kAutoScrollTimer = 2;
inline constexpr UINT kStillnessTimer = 3;

struct MagnifierSettings {
  int round = 1;
  int smoothing = 1;
  int docked = 0;
  double power = 1.0;
  int size = 200;
};

class ImageView : public QWidget, public ui::Window {
 public:
  explicit ImageView(QWidget* host);
  ~ImageView() override;
  ImageView(const ImageView&) = delete;
  ImageView& operator=(const ImageView&) = delete;

  // ---- virtual operations, in the order hosts know them ----
  // Scrolls by the delta clamped to the range; the delta applied.
  virtual POINT ScrollBy(int dx, int dy);
  // Called on the UI thread after each decode step.
  virtual void OnDecodeStep() {}
  // A hook no window is known to call; answers 0.
  virtual int Hook() { return 0; }
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  virtual void Paint(QPainter& dc, const QRect& rect);
  virtual void DrawBackground(QPainter& dc, const QRect& rect);
  virtual void OnMouseMove(int x, int y, UINT keys);
  virtual void OnButtonDown(int x, int y, UINT keys);
  virtual void OnButtonUp(int x, int y, UINT keys);
  virtual void OnTimer(UINT id);
  virtual void OnSelectionMade() {}
  virtual void OnClickInSelection() {}

  const ui::MessageMap& GetMessageMap() const override;

  // ---- showing ----
  // Shows `image` (may be null) at `page` (-1: its current page); flags kKeepOldPages,
  // kNoRepaint, kOwnImage, kFreeNewPages. Returns 1.
  int SetImage(std::shared_ptr<Image> image, UINT flags = 0, int page = -1);
  const std::shared_ptr<Image>& GetImage() const { return image_; }
  void SetPage(int n);
  int GetShownFrame() const { return frame_; }
  void Layout();
  // A 24-bit placeholder shown over the part not yet decoded; the mode is kept even without
  // one, and a section of another depth is refused.
  void SetPlaceholder(OwnedBitmap placeholder, int mode);
  imaging::HBITMAP GetPlaceholder() const { return placeholder_.get(); }
  void SetBackgroundImage(std::shared_ptr<Image> image);
  void SetBackgroundColor(COLORREF colour);
  void SetGamma(double g);
  void SetResampleMode(int mode);
  void SetNotifyTarget(HWND target, UINT message);
  void SetDecodeQuanta(int initialMs, int paintMs, int stepMs);
  void SetDecodePaletteFlag(int flag) { paletteVariant_ = flag; }
  void SetBottomUp(int flag) { bottomUp_ = flag; }
  void SetClippingMarks(bool shadows, bool highlights, int shadowLevel = 1,
                        int highlightLevel = 254);
  const imaging::ExposureWarnings& GetClippingMarks() const { return marks_; }
  void SetAnimate(bool on) { animate_ = on; }
  // What the viewer's option changes compare and tests read back.
  double GetGamma() const { return gamma_; }
  int GetResampleMode() const { return resampleMode_; }
  bool IsAnimate() const { return animate_; }
  bool IsFullQuality() const { return quick_ == 0; }
  int GetDecodePaletteFlag() const { return paletteVariant_; }
  int GetDither8() const { return dither8_; }
  int GetDither16() const { return dither16_; }
  const std::shared_ptr<Image>& GetBackgroundImage() const { return backgroundImage_; }
  QColor GetBackgroundColor() const { return background_; }
  // Full quality: the view's decodes scale with filtering rather than the quick way.
  void SetFullQuality(bool on) { quick_ = on ? 0 : 1; }
  // Decodes at the screen's colour depth (with its dithering) rather than at 24 bits.
  void SetMatchScreen(bool on) { matchScreen_ = on; }
  void SetDithering(int dither8, int dither16) {
    dither8_ = dither8;
    dither16_ = dither16;
  }
  void SetSelectionEnabled(bool on) { selectionEnabled_ = on; }
  void SetHandlesShown(bool on) { handlesShown_ = on; }
  // Selection mode (the zoom-area drag): the next left drag draws a selection.
  void SetSelectionMode(bool on) { selectionMode_ = on; }
  bool IsSelectionMode() const { return selectionMode_; }
  void SetHideCursor(bool on) { hideCursor_ = on; }

  // Invalidates a rectangle of the decoded bitmap where it shows in the window.
  void InvalidateImageRect(const RECT& rect);

  // ---- zoom and scrolling ----
  void SetZoom(double zoom);
  // Zooms the image to fit the box; a page already decoded smaller than the fit needs is
  // decoded again.
  void FitToSize(int width, int height);
  double GetZoom() const { return zoom_; }
  bool IsExplicitZoom() const { return explicitZoom_; }
  int GetZoomPercent();
  SIZE GetZoomedSize();
  // The shown page's own size as it stands on screen (sides exchanged for a page turned by
  // 90 or 270 degrees): what the zoom multiplies. Zero without an image.
  SIZE GetPageSize() const;
  void UpdateScrollRange();
  POINT GetScrollPos() const { return scroll_; }
  POINT GetScrollRange() const { return range_; }
  bool IsScrollable() const { return range_.x > 0 || range_.y > 0; }

  // ---- decoding ----
  // The box a page of width x height is decoded into for a zoom the view was given: what
  // a picture decoded elsewhere for this view (read ahead) must match to be shown as is.
  static SIZE DecodeBoxAtZoom(int width, int height, double zoom);
  bool BeginDecode(bool repaint);
  bool DecodeSteps(int rows, bool invalidate);
  bool DecodeChunk(int milliseconds, bool invalidate);
  // Priority: a platform THREAD_PRIORITY_* level (0 normal). Mode: -1 adaptive time slices,
  // -2 the whole page per step, n rows per step.
  void StartBackgroundDecode(int priority, int mode);
  // True while a decode thread of this view works in the shown image (also one told to
  // stop that has not ended yet), or is to start when such a thread ends.
  bool IsDecodeThreadRunning() const;
  // Asks the thread to stop and waits a short while for it; a thread that does not answer
  // in that time goes on alone and lets go of the image when it ends.
  void StopBackgroundDecode();
  // The shown image's band-by-band decode: its progress 0..10000, or -1 when it is not
  // decoding (or a decode step holds it just now); and whether it was asked to stop.
  int GetDecodeProgress();
  bool IsDecodeAbandoned() const;

  // ---- magnifier and navigator
  // The magnifier follows the pointer over the view (the pointer hidden) or sits docked; its
  // settings apply when it is shown.
  void ShowMagnifier(bool on);
  void SetMagnifierSettings(const MagnifierSettings& settings);
  const MagnifierSettings& GetMagnifierSettings() const { return magnifier_; }
  // The windows the magnifier and the navigator are made in (the host when not set).
  void SetMagnifierParent(QWidget* parent) { magnifierParent_ = parent; }
  void SetNavigatorParent(QWidget* parent) { navigatorParent_ = parent; }
  // Makes the navigator (a child of its parent) when there is none and gives it the page.
  void ShowNavigator(int topMargin);
  // Tells the navigator the scroll position, range and zoom, and repaints it.
  void UpdateNavigator();
  MagnifyWindow* GetMagnifier() const { return magnifierWnd_.data(); }
  SurveyWindow* GetNavigator() const { return navigatorWnd_.data(); }
  void AfterViewChange();

  // ---- selection ----
  RECT GetSelectionRect(int mode) const;
  RECT GetDragRect(int mode) const;
  bool IsPointInSelection(int x, int y) const;
  void ClearSelection();
  void SetSelectionRect(const RECT& imageRect) { selection_ = imageRect; }
  bool IsSelecting() const { return selecting_; }
  bool IsPanning() const { return panning_; }
  int GetGrabbedHandle() const { return handle_; }

  // ---- tool modes ----
  void SetToolNone() { tool_ = Tool::None; }
  void SetToolSelect() { tool_ = Tool::Select; }
  void SetToolZoom() {
    tool_ = Tool::Zoom;
    selectionMode_ = false;
  }
  bool IsToolNone() const { return tool_ == Tool::None; }
  bool IsToolSelect() const { return tool_ == Tool::Select; }
  bool IsToolZoom() const { return tool_ == Tool::Zoom; }
  bool WasScrolledInTool() const { return scrolledInTool_; }
  void ClearScrolledInTool() { scrolledInTool_ = false; }

  // ---- animation ----
  bool StartAnimation();
  void StopAnimation();
  bool IsAnimationWaiting() const;

  // The cursor the view shows for what a click would do now (also set on the widget).
  enum class CursorKind {
    None,
    Arrow,
    Busy,
    OpenHand,
    ClosedHand,
    Cross,
    Magnifier,
    SizeNWSE,
    SizeNESW,
    SizeWE,
    SizeNS
  };
  CursorKind GetCursorKind() const { return cursorKind_; }
  // Sets the cursor again for where the pointer is and the keys held now.
  void RefreshCursor() { RecomputeCursor(); }
  // The cursors' own pictures (resources 3201-3204).
  static QCursor LoadViewCursor(UINT resource);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  enum class Tool { None, Select, Zoom };

  LRESULT OnDecodeStepMessage(WPARAM, LPARAM bands);
  LRESULT OnDecodeEnd(WPARAM complete, LPARAM);
  LRESULT OnScrollTo(WPARAM, LPARAM point);
  LRESULT OnGetScroll(WPARAM, LPARAM point);
  void OnTimerMessage(UINT id) { OnTimer(id); }

  // What the view knows of the shown page, read under the image lock.
  struct PageFacts {
    int width = 0, height = 0;
    double decodedScale = 1.0;
    bool rotated = false;
    int pageCount = 0;
    int decodedHeight = 0;
  };
  void RefreshFacts();
  // The decode state of the image now shown (a fresh one once a thread was left to stop).
  ImageViewDecode& Decode();
  std::shared_ptr<ImageViewDecode> DecodeStateFor(const std::shared_ptr<Image>& image);
  bool ImageBusy() const;
  void ScrollContent(int dx, int dy);
  void PaintBitmap(QPainter& dc, const QRect& rect, imaging::HBITMAP bitmap, const RECT& valid,
                   int decodedW, int decodedH);
  void PaintVector(QPainter& dc, const QRect& rect, const VectorPicture& picture);
  QRegion PaintPlaceholder(QPainter& dc, const QRect& rect, const RECT& valid, int decodedW,
                           int decodedH);
  void DrawSelection(QPainter& dc);
  void EraseBand(const RECT& band);
  void UpdateCursor(int x, int y, UINT keys);
  void RecomputeCursor();
  // Begins the decode when it has not begun, then runs one step of it on this thread.
  template <class Step>
  bool DecodeOnThisThread(Step step);
  void SetCursorKind(CursorKind kind);
  int HandleAt(int x, int y) const;
  RECT HandleRect(const RECT& band, int handle) const;
  void MoveHandle(int dx, int dy);
  void SendNotify(int code);
  UINT KeysNow() const;
  // Decodes again at the zoom when the decoded bitmap is smaller than it needs.
  void RedecodeIfNeeded();
  void RedecodeAtZoom();

  QWidget* host_;
  HWND notifyTarget_ = nullptr;
  UINT notifyMessage_ = 0;

  std::shared_ptr<Image> image_;
  bool ownsImage_ = false;
  int frame_ = 0;
  PageFacts facts_;
  std::shared_ptr<ImageViewDecode> decode_;
  bool redecodePending_ = false;
  int lastProgress_ = -1;
  std::optional<std::pair<int, int>> pendingStart_;  // priority and mode
  // States of threads told to stop that may still be inside their images.
  std::vector<std::weak_ptr<ImageViewDecode>> orphans_;

  double zoom_ = 1.0;
  bool explicitZoom_ = false;
  int fitWidth_ = 0, fitHeight_ = 0;
  POINT scroll_{0, 0};
  POINT range_{0, 0};

  QColor background_{0, 0, 0};
  std::shared_ptr<Image> backgroundImage_;
  QPixmap backgroundTile_;  // the background image right side up
  imaging::HBITMAP backgroundTileOf_ = nullptr;
  OwnedBitmap placeholder_;
  int placeholderMode_ = 2;
  double gamma_ = 1.0;
  imaging::GammaTable gammaTable_;
  int resampleMode_ = 2;
  imaging::ExposureWarnings marks_{0, 0, 1, 254};
  bool paintingEnabled_ = true;
  bool repaintWhole_ = false;  // a paint could not read the image: paint it all once it can
  QImage vectorCache_;
  const void* vectorCacheKey_ = nullptr;

  int bottomUp_ = 1;
  int paletteVariant_ = 0;
  bool matchScreen_ = true;
  int dither8_ = 1, dither16_ = 1;
  int quick_ = 0;
  bool animate_ = true;
  int initialQuantum_ = 100, paintQuantum_ = 20, stepQuantum_ = 10;

  MagnifierSettings magnifier_;
  bool magnifierOn_ = false;
  QWidget* magnifierParent_ = nullptr;
  QWidget* navigatorParent_ = nullptr;
  QPointer<MagnifyWindow> magnifierWnd_;
  QPointer<SurveyWindow> navigatorWnd_;
  // Gives a shown magnifier the zoom and the point under the pointer (view coordinates).
  void FollowWithMagnifier(const QPoint& pointer);

  // Selection and interaction.
  bool selectionEnabled_ = false;
  RECT selection_{0, 0, 0, 0};
  RECT band_{0, 0, 0, 0};
  POINT anchor_{0x7FFF, 0x7FFF};
  bool selecting_ = false;
  bool panning_ = false;
  bool selectionMode_ = false;
  bool handlesShown_ = false;
  int handle_ = 0;
  POINT last_{0x7FFF, 0x7FFF};
  bool hideCursor_ = false;
  bool autoScrolling_ = false;
  bool scrolledInTool_ = false;
  Tool tool_ = Tool::None;
  CursorKind cursorKind_ = CursorKind::Arrow;
  QCursor openHand_, closedHand_, cross_, magnifierCursor_;
};

}  // namespace plugins
