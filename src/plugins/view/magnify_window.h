#pragma once
// The magnifier: a small companion window of the display control that shows an enlarged piece
// of the image around a point. It floats over the view, following the pointer and letting the
// mouse through to the view beneath it, or sits docked in a bar. It is driven entirely by the
// messages below; the Image it shows is borrowed from the view, which keeps it alive while the
// magnifier shows it and says through SetImageLocker how to keep its decode thread out of it
// while a paint reads the page.
#include <QImage>
#include <QWidget>
#include <functional>
#include <mutex>

#include "platform/wintypes.h"
#include "ui/window.h"

namespace plugins {

class Image;

// Messages of the magnifier (lParam as each says).
inline constexpr UINT WM_MAGNIFY_SET_VIEW_ZOOM = 0x040C;  // const double*
inline constexpr UINT WM_MAGNIFY_SET_POINT = 0x040D;      // const POINT*, image coordinates
inline constexpr UINT WM_MAGNIFY_SET_SMOOTHING = 0x040E;  // 0 nearest, 1 linear, 2 cubic
inline constexpr UINT WM_MAGNIFY_SET_ROUND = 0x0410;      // flag
inline constexpr UINT WM_MAGNIFY_SET_IMAGE = 0x0411;      // Image*, may be null
inline constexpr UINT WM_MAGNIFY_SET_SIZE = 0x0413;       // const SIZE*
inline constexpr UINT WM_MAGNIFY_SET_POWER = 0x0414;      // const double*
inline constexpr UINT WM_MAGNIFY_SET_DOCKED = 0x0415;     // flag
inline constexpr UINT WM_MAGNIFY_SET_RELATIVE = 0x0416;   // flag

class MagnifyWindow : public QWidget, public ui::Window {
 public:
  struct State {
    POINT centre{0, 0};
    SIZE size{200, 200};
    int round = 1;
    int docked = 0;
    double power = 1.0;
    double viewZoom = 1.0;
    int relative = 1;  // the power multiplies the view's zoom
    int smoothing = 0;
    Image* image = nullptr;
  };

  explicit MagnifyWindow(QWidget* parent);
  ~MagnifyWindow() override;

  const ui::MessageMap& GetMessageMap() const override;

  // Answers the lock under which the image may be read, or one not owned when it cannot be
  // had now (the window then paints black and tries again at the next paint).
  using ImageLocker = std::function<std::unique_lock<std::mutex>()>;
  void SetImageLocker(ImageLocker locker) { locker_ = std::move(locker); }

  const State& GetState() const { return state_; }
  // The picture of the window at its client size, as painted: black where nothing shows,
  // then the frame.
  QImage Render();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  LRESULT OnSetViewZoom(WPARAM, LPARAM value);
  LRESULT OnSetPoint(WPARAM, LPARAM point);
  LRESULT OnSetSmoothing(WPARAM, LPARAM value);
  LRESULT OnSetRound(WPARAM, LPARAM flag);
  LRESULT OnSetImage(WPARAM, LPARAM image);
  LRESULT OnSetSize(WPARAM, LPARAM size);
  LRESULT OnSetPower(WPARAM, LPARAM value);
  LRESULT OnSetDocked(WPARAM, LPARAM flag);
  LRESULT OnSetRelative(WPARAM, LPARAM flag);

  void UpdateShape();
  void PaintImage(QImage& buffer);

  State state_;
  ImageLocker locker_;
};

// A magnifier as a child of `parent`, of size 0 until it is given one, hidden until shown.
// Its owner destroys it.
MagnifyWindow* CreateMagnifyWindow(QWidget* parent);

}  // namespace plugins
