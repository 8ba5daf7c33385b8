#pragma once
// The comparator's mini viewer: a small top-level frame (CMiniViewerFrame) with a tool bar and
// an image window (CImageViewWnd2) that steps through the pictures the list hands it and
// through their pages, zooms in fixed steps, fills the screen and back, and sizes itself
// around the picture within the work area. Its owner (the comparator) stays disabled while it
// is open; whatever ends the mini viewer, even its owner going first, enables the owner again.
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "platform/wintypes.h"
#include "ui/frame/frame_wnd.h"
#include "ui/window.h"

class CPicoraToolBar;
namespace plugins {
class ImageView;
}  // namespace plugins

namespace viewer {

// ---- resources and commands of the mini viewer
inline constexpr UINT kMiniViewerToolBar = 23028;
inline constexpr UINT kMiniViewerImages = 23041;
inline constexpr UINT kMiniViewerImageWindow = 23030;
inline constexpr int kMiniViewerToolBarHeight = 30;
inline constexpr UINT MV_ZOOM_IN = 23055;
inline constexpr UINT MV_ZOOM_OUT = 23056;
inline constexpr UINT MV_ZOOM_100 = 23057;
inline constexpr UINT MV_PREVIOUS_IMAGE = 23069;
inline constexpr UINT MV_NEXT_IMAGE = 23070;
inline constexpr UINT MV_PREVIOUS_PAGE = 23071;
inline constexpr UINT MV_NEXT_PAGE = 23072;
inline constexpr UINT MV_FULL_SCREEN = 23073;

// The zoom steps of the mini viewer, in percent.
inline constexpr int kMiniZoomSteps[] = {5,   10,  15,  20,   30,   50,   70,   100,  150,  200,
                                         300, 500, 700, 1000, 1500, 2000, 3000, 5000, 7000, 10000};
// The first step above `percent` (10000 when none), the last below it (5 when none).
int MiniZoomIn(int percent);
int MiniZoomOut(int percent);

// Where the frame goes for a client area of `client`: the frame's size for it (`frame` the
// frame's borders), at least 200 wide and at most the work area, centred on the centre of
// `current` and then moved back inside the work area.
QRect FitMiniViewerFrame(QSize client, const QRect& current, const QRect& workArea,
                         const QMargins& frame);

class CMiniViewerFrame;

class CImageViewWnd2 : public QWidget, public ui::Window {
 public:
  explicit CImageViewWnd2(CMiniViewerFrame& frame);
  ~CImageViewWnd2() override;

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  void SetGamma(double gamma);
  void AddPath(const std::string& path);
  int GetCount() const { return int(paths_.size()); }
  int GetIndex() const { return index_; }
  const std::string& GetCurrentPath() const;

  // Makes the display control and shows the first path.
  void Create();
  void LoadCurrent();
  // To the next / previous path; at the end (start) to the other end only when wrapping.
  void Next(bool wrap);
  void Previous(bool wrap);
  void GotoPage(bool forward);
  bool CanPageForward() const;
  bool CanPageBack() const;
  void ZoomIn();
  void ZoomOut();
  void ZoomTo100();
  void SetZoomPercent(int percent);
  int GetZoomPercent() const { return zoomPercent_; }
  // Sizes the frame around the picture (not while maximised or full screen).
  void FitFrame();
  void UpdateTitle();
  plugins::ImageView* GetView() const { return view_; }
  int GetPage() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // The display control's zoom in whole percent.
  int CurrentZoom() const;
  void OnViewDoubleClick();

  CMiniViewerFrame& frame_;
  std::vector<std::string> paths_;
  int index_ = 0;
  int zoomPercent_ = 100;
  double gamma_ = 1.0;
  plugins::ImageView* view_ = nullptr;
};

class CMiniViewerFrame : public ui::FrameWnd {
 public:
  CMiniViewerFrame();
  ~CMiniViewerFrame() override;

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  CImageViewWnd2* GetImageWindow() const { return image_; }
  CPicoraToolBar* GetToolBar() const { return toolBar_; }
  QWidget* GetOwner() const { return owner_; }
  bool IsFullScreenOn() const { return fullScreen_; }

  // Remembers the owner (disabled until the mini viewer ends, which also ends with it),
  // builds the tool bar and the image window and shows the first picture.
  void Open(QWidget* owner);
  void ToggleFullScreen();
  // An image, page or zoom command ran: full screen then returns to a fitted frame.
  void NoteChange() {
    if (fullScreen_) changedInFullScreen_ = true;
  }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Runs a command of the tool bar or of a key; a tool-bar click puts the pointer back on its
  // button, which fitting the frame may have moved.
  void Run(UINT id, bool wrap, bool fromKey);
  void OnCommand(UINT id);
  void OnUpdateCommand(ui::CmdUI& cmd);
  void EnableOwner();

  QPointer<QWidget> owner_;
  CPicoraToolBar* toolBar_ = nullptr;
  CImageViewWnd2* image_ = nullptr;
  bool fullScreen_ = false;
  bool changedInFullScreen_ = false;
  QRect savedRect_;
};

// Registers the mini viewer's tool bar and its images (once per process).
void RegisterMiniViewerTables();

}  // namespace viewer
