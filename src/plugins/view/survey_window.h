#pragma once
// The navigator: a companion window of the display control that shows the whole image small,
// with a rectangle marking the part the view shows; dragging in it scrolls the view. It is
// driven entirely by the messages below. Its small picture is made from the page's bitmap at
// once or by the program's one thumbnail thread, which never touches a window: it hands the
// finished picture over by a posted message that a navigator destroyed meanwhile drops.
#include <QCursor>
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <string>

#include "imaging/dib.h"
#include "imaging/handles.h"
#include "platform/wintypes.h"
#include "plugins/image/decoded_results.h"
#include "ui/window.h"

namespace plugins {

// Messages of the navigator (lParam as each says).
inline constexpr UINT WM_SURVEY_SET_METAFILE = 0x0410;      // HMETAFILE (copied), or null
inline constexpr UINT WM_SURVEY_SET_SIZE = 0x0411;          // const SIZE*: the image size
inline constexpr UINT WM_SURVEY_SET_BITMAP = 0x0412;        // HBITMAP (copied)
inline constexpr UINT WM_SURVEY_SET_VIEW = 0x0413;          // HWND of the view
inline constexpr UINT WM_SURVEY_SET_ZOOM = 0x0417;          // const double*
inline constexpr UINT WM_SURVEY_SET_SCROLL_POS = 0x0418;    // const POINT*
inline constexpr UINT WM_SURVEY_SET_SCROLL_RANGE = 0x0419;  // const POINT*
inline constexpr UINT WM_SURVEY_SET_DIB = 0x041B;           // const Dib*, kept by the caller
inline constexpr UINT WM_SURVEY_SET_DRIVE_VIEW = 0x041C;    // flag
inline constexpr UINT WM_SURVEY_SET_TOP_MARGIN = 0x041D;    // pixels
inline constexpr UINT WM_SURVEY_STOP = 0x041F;
inline constexpr UINT WM_SURVEY_SET_BITMAP_ASYNC = 0x0420;  // HBITMAP (copied), or null
// Private: the thumbnail thread's picture (lParam, owned), wParam the job it was made for.
inline constexpr UINT WM_SURVEY_THUMBNAIL_READY = 0x0421;

// The timer that takes a finished thumbnail over.
inline constexpr UINT kThumbnailTimer = 53236;

class SurveyWindow : public QWidget, public ui::Window {
 public:
  // The visible part of the image as fractions of its size.
  struct Fractions {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool valid = false;  // false without an image size
  };

  SurveyWindow(QWidget* parent, bool child);
  ~SurveyWindow() override;

  const ui::MessageMap& GetMessageMap() const override;

  Fractions GetFractions() const;
  // The marker in client coordinates (empty without an image size).
  QRect GetMarkerRect() const;
  SIZE GetImageSize() const { return SIZE{imageWidth_, imageHeight_}; }
  bool HasThumbnail() const { return thumbnail_ != nullptr; }
  bool IsDragging() const { return dragging_; }
  // The picture of the window as painted: the picture, then the marker.
  QImage Render();

  // The program's thumbnail thread: whether it works now, and how many it has started.
  static bool IsThumbnailThreadRunning();
  static int ThumbnailThreadsStarted();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  LRESULT OnSetMetafile(WPARAM, LPARAM metafile);
  LRESULT OnSetSize(WPARAM, LPARAM size);
  LRESULT OnSetBitmap(WPARAM, LPARAM bitmap);
  LRESULT OnSetView(WPARAM, LPARAM view);
  LRESULT OnSetZoom(WPARAM, LPARAM value);
  LRESULT OnSetScrollPos(WPARAM, LPARAM point);
  LRESULT OnSetScrollRange(WPARAM, LPARAM point);
  LRESULT OnSetDib(WPARAM, LPARAM dib);
  LRESULT OnSetDriveView(WPARAM, LPARAM flag);
  // WM_MOUSEMOVE sent as a message: lParam the client point (x low, y high, signed words).
  LRESULT OnMouseMoveMessage(WPARAM flags, LPARAM point);
  LRESULT OnSetTopMargin(WPARAM, LPARAM pixels);
  LRESULT OnStop(WPARAM, LPARAM);
  LRESULT OnSetBitmapAsync(WPARAM, LPARAM bitmap);
  LRESULT OnThumbnailReady(WPARAM job, LPARAM dib);
  void OnTimer(UINT id);

  // Drops every picture and what was made of them; a thumbnail still being made for this
  // window is no longer wanted.
  void DropPicture();
  void SizeFromBitmap(imaging::HBITMAP bitmap);
  void ResizeToImage();
  QRect KeepAspect(const QRect& proposed, bool move) const;
  void MoveView(int x, int y);
  void ChooseCursor(const QPoint& p);
  void BuildBackBuffer();

  const bool child_;
  HWND view_ = nullptr;
  std::string metafile_;  // SVG of a vector page
  bool hasMetafile_ = false;
  QImage backBuffer_;
  std::unique_ptr<imaging::Dib> thumbnail_;
  std::unique_ptr<imaging::Dib> pendingThumbnail_;
  const imaging::Dib* givenDib_ = nullptr;
  std::uint64_t wantedJob_ = 0;
  bool dragging_ = false;
  int imageWidth_ = 0, imageHeight_ = 0;
  double zoom_ = 0;
  POINT scrollPos_{0, 0};
  POINT scrollRange_{0, 0};
  int driveView_ = 1;
  int topMargin_ = 0;
  QRect lastShaped_;
};

// A navigator 200 x 200, a child of `parent` when `child`, else a pop-up with a sizing frame
// owned by it. Hidden until shown; its owner destroys it.
SurveyWindow* CreateSurveyWindow(QWidget* parent, bool child);

}  // namespace plugins
