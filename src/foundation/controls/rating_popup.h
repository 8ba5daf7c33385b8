#pragma once
// CRatingPopup: the small strip of six 16 x 16 cells (ratings 1 to 5, then "no rating") that
// sets an item's rating. The browser floats one next to a thumbnail's rating overlay; the
// properties dialog embeds one in its catalog page. Either way a choice is reported with the
// signal ratingChanged(), and the owner reads the chosen value back with GetRating().
//
// The floating form is a pop-up: it grabs the mouse while shown, and Escape or a click
// outside it closes it without reporting anything, so a cancel never rates an item. The
// embedded form has no grab and no hover tracking: the cell follows the click.
#include <QImage>
#include <QWidget>
#include <array>

#include "platform/wintypes.h"

class CRatingPopup : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kWidth = 98;
  static constexpr int kHeight = 18;
  static constexpr UINT kControlId = 100;

  // `captureMouse` true makes the floating pop-up form, false the embedded child.
  CRatingPopup(QWidget* parent, bool captureMouse);

  void SetRating(int value);
  // Moves the window, keeping its size, to a point in the parent's client coordinates.
  void MoveTo(int x, int y);
  void Show();
  void Hide();
  int GetRating() const { return chosenRating_; }
  int GetHotRating() const { return hotRating_; }
  void SetTrackHover(bool on) { trackHover_ = on; }
  bool IsCapturing() const { return captureMouse_; }

  // The cell of a horizontal client position: 1 to 5, or 0 for the no-rating cell and the
  // right border (left of the window counts as 1).
  static int CellAt(int x);

 signals:
  void ratingChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void LoadImages();
  void SetHot(int value);

  std::array<QImage, 6> images_;  // ratings 1-5, then no rating
  int hotRating_ = 0;
  int chosenRating_ = 0;
  bool painted_ = false;
  bool trackHover_ = true;
  bool captureMouse_;
};
