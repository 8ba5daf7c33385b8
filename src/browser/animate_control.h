#pragma once
// CAnimateControl: the activity indicator at the right end of the browser's status bar. While
// the browser's background jobs (browsing, cataloguing) run it shows how far they got, as a
// percentage followed by a 16 x 16 animation of four frames; a click on it cancels the jobs.
#include <QImage>
#include <array>

#include "platform/wintypes.h"
#include "ui/message_map.h"
#include "ui/window.h"

class CBrowser;

class CAnimateControl : public ui::Wnd {
 public:
  static constexpr UINT kControlId = 101;
  static constexpr UINT kTimerId = 8989;
  static constexpr UINT kFrameMs = 150;
  static constexpr UINT kFirstFrameIcon = 363;  // 363 to 366
  static constexpr int kFrameCount = 4;
  static constexpr int kFrameSize = 16;

  // A hidden child of the browser's status bar.
  CAnimateControl(CBrowser* browser, QWidget* statusBar);
  const ui::MessageMap& GetMessageMap() const override;

  // Shows the indicator at 0 % and starts the animation.
  void Start();
  // done / total as a whole percentage, 0 to 100 (a total of 0 shows 0 %).
  void SetProgress(double done, double total);
  // Hides the indicator and stops the animation.
  void Stop();
  // The width of "100%" in the default GUI font plus the frame, measured once.
  int GetWidth();

  bool IsRunning() const { return running_ != 0; }
  int GetPercent() const { return percent_; }
  int GetFrame() const { return frame_; }
  bool AreFramesLoaded() const { return framesLoaded_ != 0; }
  // The timer's step (public for the tests, as the timer would run it).
  void OnTimer(UINT id);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void LoadFrames();

  CBrowser* browser_;
  int running_ = 0;
  int framesLoaded_ = 0;
  int percent_ = 0;
  int frame_ = 0;
  int width_ = -1;
  std::array<QImage, kFrameCount> frames_;
};
