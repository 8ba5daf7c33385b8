#pragma once
// CPlayControlBar: the strip of buttons along the bottom of a full-screen slide show (Play,
// Pause, Stop, Previous, the menu of all slides, Next, Close), a child of the show 34 pixels
// high painted with a vertical gradient. With auto-hide it goes 5 seconds after the mouse
// last moved and comes back when the mouse moves again.
#include <QAbstractButton>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <array>
#include <functional>

#include "platform/wintypes.h"

class QMenu;
class QTimer;

namespace viewer {

class CSlideShow;

inline constexpr int kPlayBarHeight = 34;

// The bar's commands; each button sends its own.
inline constexpr int ID_PLAY = 801;
inline constexpr int ID_STOP = 802;
inline constexpr int ID_NEXT = 803;
inline constexpr int ID_SLIDE_MENU = 804;
inline constexpr int ID_PREVIOUS = 805;
inline constexpr int ID_PAUSE = 806;
inline constexpr int ID_CLOSE = 807;

// An owner-drawn 24 x 24 button showing an icon with per-pixel alpha: pressed it moves one
// pixel right and down, disabled it is drawn in grey.
class CPlayControlButton : public QAbstractButton {
 public:
  CPlayControlButton(QWidget* bar, int command);
  // The program's alpha icon `id` when it is exactly width x height; 0 when it is not.
  int LoadIcon(UINT id, int width, int height);
  const QImage& Icon() const { return icon_; }
  int Command() const { return command_; }
  // The button as drawn now, over the bar's background.
  QImage Drawn();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void DrawItem(QPainter& dc);

  int command_;
  QImage icon_;  // Format_ARGB32_Premultiplied, or null
};

class CPlayControlBar : public QWidget {
 public:
  // Runs the slide menu and answers the chosen item's id (0 for none).
  using MenuRunner = std::function<int(QMenu& menu, QPoint at)>;

  explicit CPlayControlBar(CSlideShow* show);

  void OnPlay();
  void OnPause();
  void OnStop();
  void StopShow(int rewind);
  void OnNext();
  void OnPrevious();
  void OnSlideMenu();
  void OnClose();
  void Touch();
  void SetAutoHide(bool flag) { autoHide_ = flag; }
  bool IsAutoHiding() const { return autoHide_; }
  void OnParentMouseMove(QPoint screen);
  void OnHideTimer();  // timer 200

  CPlayControlButton* Button(int command) const;
  bool IsHideTimerRunning() const;
  int HideDelay() const { return kHideDelay; }
  // Where the slide menu opens for a button at `button` (screen) and a menu `menuHeight`
  // high: above the bar when all items fit there, from the top of the screen otherwise.
  static QPoint SlideMenuPoint(const QRect& button, int menuHeight);
  // The gradient's colour on row y of a bar `height` high.
  QColor RowColour(int y) const;
  void SetMenuRunner(MenuRunner runner) { menuRunner_ = std::move(runner); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;

 private:
  static constexpr int kHideDelay = 5000;
  static constexpr int kMoveSlack = 3;

  CSlideShow* Show() const;
  void OnCommand(int command);
  void StepAround(const std::function<void(CSlideShow&)>& step);
  void FocusShow();
  void Track(QPoint screen);

  CSlideShow* show_;
  std::array<CPlayControlButton*, 7> buttons_{};
  QTimer* hideTimer_;  // timer 200
  bool autoHide_ = true;
  bool tracked_ = false;
  QPoint last_;
  MenuRunner menuRunner_;
};

}  // namespace viewer
