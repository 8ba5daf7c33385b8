#pragma once
// The two subclasses of the display control that windows of the viewer's subsystem show
// their images with.
//
// VImageView is the viewer's: it routes the mouse over the image to the viewer (the zoom
// tool's click, zoom to a selection, the right button's context menu, drag-out and full
// screen, the middle button, Shift's pixel information and decode progress) and tells the
// viewer when the decode progresses.
//
// CCImageView is a pane's of the comparator: it owns the image it shows and a colour manager
// of its own, scrolls its sibling panes along when the pane asks for that, and places itself
// in the middle of its pane.
#include <QPoint>
#include <memory>

#include "platform/wintypes.h"
#include "plugins/view/image_view.h"
#include "viewer/text_overlays.h"

class Viewer;
class QContextMenuEvent;
namespace app {
class COptions;
class CPicoraColorManager;
}  // namespace app

namespace viewer {

// How far the right button may move before the press becomes a drag (in x or in y).
inline constexpr int kRightDragThreshold = 9;

class VImageView : public plugins::ImageView {
 public:
  VImageView(Viewer& viewer, QWidget* host);
  ~VImageView() override;

  Viewer& GetViewer() const { return viewer_; }
  // Painting can be switched off while the viewer rebuilds what the view shows.
  void SetPaintEnabled(bool on) { paintEnabled_ = on; }
  bool IsPaintEnabled() const { return paintEnabled_; }
  // The current item was dragged out of the view since the right button went down.
  bool WasDragged() const { return dragged_; }

  // ---- the header and footer drawn over the image
  // Takes a copy of expanded overlays: the old overlay areas are repainted and the new ones
  // drawn.
  void SetOverlays(const CTextOverlaySettings& overlays);
  const CTextOverlaySettings& GetOverlays() const { return overlays_; }
  // Where the last paint drew the header and the footer (empty when not drawn).
  QRect GetHeaderRect() const { return headerRect_; }
  QRect GetFooterRect() const { return footerRect_; }
  // Scrolling moves the image under the overlays, which stay where they are.
  POINT ScrollBy(int dx, int dy) override;

  // ---- the overridden operations
  void OnDecodeStep() override;
  void Paint(QPainter& dc, const QRect& rect) override;
  void OnButtonDown(int x, int y, UINT keys) override;
  void OnButtonUp(int x, int y, UINT keys) override;
  void OnSelectionMade() override;
  void OnClickInSelection() override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  bool RightPointSet() const { return rightDown_.x != 0x7FFF; }

  // The overlay areas and where the last scroll carried their pixels, to be painted again.
  void RepaintOverlays(int dx = 0, int dy = 0);

  Viewer& viewer_;
  CTextOverlaySettings overlays_;
  QRect headerRect_, footerRect_;
  bool paintEnabled_ = true;
  POINT rightDown_{0x7FFF, 0x7FFF};
  bool dragged_ = false;
};

// What a pane of the comparator gives the view it hosts.
class ComparatorPane {
 public:
  virtual ~ComparatorPane() = default;
  // The pane's window, in which the view lives, and the pane's settings.
  virtual QWidget* GetPaneWindow() = 0;
  virtual app::COptions* GetPaneOptions() = 0;
  // Whether the pane keeps its siblings scrolled with it (its copy of the pan lock).
  virtual bool IsScrollSynchronised() = 0;
  // The view was asked to scroll to (x, y) (before clamping): the siblings follow.
  virtual void FollowScroll(int x, int y) = 0;
  // The right button went down over the view, at this screen point.
  virtual void ShowContextMenu(const QPoint& global) = 0;
};

class CCImageView : public plugins::ImageView {
 public:
  explicit CCImageView(ComparatorPane& pane);
  ~CCImageView() override;

  // Replaces the shown image (or shows none): the image held so far loses its pages and
  // goes; the view owns the new one. The colour space of the new image is made when colour
  // management is on. Answers what the display control answers.
  int SetImage(std::unique_ptr<plugins::Image> image, UINT flags = 0, int page = -1);
  plugins::Image* GetOwnedImage() const { return owned_.get(); }
  // Places the view in the middle of its pane, 4 pixels from the edges, as large as the
  // zoomed image or the pane allows. Nothing without an image.
  void FitToPane();
  // Scrolls to (x, y), clamped to this view's range, without telling the pane.
  void ScrollToQuiet(int x, int y);
  app::CPicoraColorManager& GetColorManager() const { return *colors_; }

  // ---- the overridden operations
  POINT ScrollBy(int dx, int dy) override;
  void Paint(QPainter& dc, const QRect& rect) override;
  void OnButtonDown(int x, int y, UINT keys) override;

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void FocusPane();

  ComparatorPane& pane_;
  std::shared_ptr<plugins::Image> owned_;
  std::unique_ptr<app::CPicoraColorManager> colors_;
  bool colourManaged_ = false;
  bool quiet_ = false;
};

}  // namespace viewer
