#pragma once
// CSlideShow: the slide-show engine. A caller fills it with slides, sets the timing and the
// order, and creates it as a top-most full-screen window (the show) or as a child window
// (the transition previews). It shows one slide at a time and steps to the next through a
// transition drawn at the display's rate from the two slide pictures, while its render
// thread already draws the coming slide. Every timer runs on the show's thread; only the
// render thread works apart.
//
// Calling order: construct; set the display gamma; AddSlide each prepared slide;
// SetTransitionFrames; SetDelay; the options; Create or CreateChild; show the window (the
// first show starts it). The owner deletes the object; Close ends the show before that.
#include <QImage>
#include <QWidget>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/containers/table.h"
#include "frames/slide_show.h"
#include "viewer/slideshow/render_thread.h"
#include "viewer/slideshow/slide_show_item.h"
#include "viewer/slideshow/slide_show_timers.h"

namespace viewer {

class CPlayControlBar;
class DisplayInhibit;
class SlideMedia;

// The player tells the show of its medium's end (a queued call, after the player's own signal
// has returned).
inline constexpr int WM_SLIDESHOW_GRAPH_EVENT = 0x0400 + 100;

// The window title of a running show.
inline constexpr const char* kSlideShowTitle = "Zav Slideshow";

class CSlideShow : public QWidget, public SlideShowWindow {
 public:
  explicit CSlideShow(std::unique_ptr<SlideShowTimers> timers = nullptr);
  ~CSlideShow() override;

  // 1 when the show can paint; callers show string 1478 otherwise.
  static int IsDirectXAvailable();

  int SetTransitionFrames(int frames);
  int SetDelay(int ms);
  int SetOrder(int mode);
  void SetShowControlBar(int show) { showControlBar = show; }
  int AddSlide(CSlideShowItem* slide);
  int GetSlideCount() const { return int(slides_.size()); }
  // Slide `index` in the order added; null outside.
  const CSlideShowItem* GetSlide(int index) const {
    return index >= 0 && index < GetSlideCount() ? slides_[size_t(index)].get() : nullptr;
  }
  int GetTransitionNames(std::vector<std::string>& names) const;

  int Create(QWidget* owner);
  int CreateChild(QWidget* parent, const QRect& rect, int id);

  int Pause(int rewind);
  int PauseInPlace();
  int Resume(int start);
  int Next();
  int Previous();
  int GoTo(int position);
  // Heap copies (StrDup) of the slides' paths in play order; `names` must delete arrays.
  int GetSlideNames(foundation::Table<char>& names) const;
  int IsAutoAdvancing() const { return autoAdvance ? 1 : 0; }
  void Close();

  // The one player of the show, shared by video slides and the sound of picture slides:
  // building one for a new medium releases the previous one first.
  int OpenAudio(const std::string& path);
  int PlayVideo(int slide);
  int RunMedia();
  int StopMedia();
  int ReleaseMedia();
  // The medium's waiting event: kMediaComplete, kMediaFailed, or 0 for none.
  int GetMediaEvent();
  static QRect FitVideoRect(const QRect& area, int width, int height);
  // The client area less 34 pixels on every side, where a video plays.
  QRect VideoArea() const;
  // The player's state, for tests and the benchmark: a medium is built, its file, and the
  // video's place on the show (null without a video).
  bool HasMedia() const;
  std::string MediaFile() const;
  QWidget* VideoWidget() const;
  bool IsImageMode() const { return imageMode_; }
  CPlayControlBar* Bar() const { return bar_; }

  QWidget* Widget() override { return this; }
  bool IsRunning() const override { return started_ && !closing_; }

  // Options, set before Create.
  int order = 0;  // 0 forward, 1 reverse, 2 shuffle
  bool autoAdvance = true;
  bool manual = false;
  bool repeat = true;
  bool stretchImages = false;
  bool stretchVideo = false;
  bool playEmbeddedAudio = false;
  int showControlBar = 1;
  bool autoHideControlBar = true;
  double gamma = 1.0;

  // The steps, driven by the timers (public so that a test's clock can drive them).
  int Restart();
  void Advance();
  void OnEndOfOrder();
  void ScheduleDelay();
  void OnDelayElapsed();
  void StartTransition();
  void OnFrameTick();
  void OnSlideShown();
  void OnTransitionDone(int ticket);
  void OnEndTimer();

  // What the show is at, for tests and the coming play bar.
  int GetDelay() const { return delay_; }
  int GetTransitionFrames() const { return frames_; }
  const std::vector<unsigned>& GetOrder() const { return order_; }
  int CurrentSlide() const { return current_; }
  int NextSlide() const { return next_; }
  int CurrentPosition() const { return currentPos_; }
  int NextPosition() const { return nextPos_; }
  int BudgetLeft() const { return budgetLeft_; }
  int PlayState() const { return playState_; }
  bool IsTransitionRunning() const { return transitionRunning_; }
  bool IsFramesReady() const { return framesReady_; }
  bool IsAtEnd() const { return atEnd_; }
  bool IsClosing() const { return closing_; }
  bool IsCleanedUp() const { return cleanedUp_; }
  int CurrentTransition() const { return transition_; }
  double Progress() const { return progress_; }
  // The largest single wait; longer budgets are waited in several.
  void SetLargestWait(int ms) { largestWait_ = ms; }
  // The picture on screen now (the transition's frame while one runs).
  QImage Frame() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  int StepDuration() const { return frames_ * 50 + 50; }
  int WaitBudget(int slide) const;
  bool HasTransition(int slide) const;
  void StartFreshWait(int slide);
  void KillTimers();
  void BeginUserStep();
  void ShowStep();
  void EnsureFrom(int slide);
  void PaintFrame(QPainter& painter) const;
  void FinishStep();
  void CompleteCut();
  int PrepareTransition();
  void RequestNext();
  QImage RenderNow(int slide) const;
  void ShowCurrent();
  void Present() { update(); }
  void OnCursorTimer();
  void PlayEmbeddedAudio();
  void CreateBar();
  void OnGraphEvent();  // WM_SLIDESHOW_GRAPH_EVENT
  void OnVideoEnded();
  void OnVideoFailed();
  bool IsVideoShowing() const;
  void PostGraphEvent();
  void PlaceVideo();
  void StartShow();
  void Cleanup();
  QColor FirstBackground() const;

  std::unique_ptr<SlideShowTimers> timers_;
  std::vector<std::unique_ptr<CSlideShowItem>> slides_;
  std::vector<unsigned> order_;
  std::minstd_rand random_;
  std::unique_ptr<SlideRenderThread> render_;
  std::unique_ptr<DisplayInhibit> inhibit_;
  std::unique_ptr<SlideMedia> media_;
  CPlayControlBar* bar_ = nullptr;
  QTimer* cursorTimer_ = nullptr;  // timer 99

  // Position.
  int current_ = 0;
  int next_ = 0;
  int currentPos_ = 0;
  int nextPos_ = -1;
  // Timing.
  int delay_ = 3000;
  int frames_ = 10;
  int largestWait_ = 1000000;
  int budgetLeft_ = 0;
  bool freshWait_ = true;
  std::int64_t scheduledAt_ = 0;
  std::int64_t transitionStart_ = 0;
  std::int64_t transitionElapsed_ = 0;  // kept while paused mid-step
  // Pictures: the slide on screen and the coming one, with the slides they hold.
  QImage from_;
  QImage to_;
  int fromSlide_ = -1;
  int toSlide_ = -1;
  QSize size_;
  int ticket_ = 0;
  int pendingSlide_ = -1;  // the slide the render thread draws for ticket_
  int transition_ = -1;
  double progress_ = 0.0;
  // Run state.
  bool started_ = false;
  bool closing_ = false;
  bool cleanedUp_ = false;
  bool imageMode_ = true;
  bool transitionRunning_ = false;
  bool framesShown_ = false;
  bool framesReady_ = false;
  bool delayExpired_ = false;
  bool atEnd_ = false;
  bool sizeChanged_ = false;
  bool childMode_ = false;
  bool created_ = false;
  int playState_ = 2;  // 0 playing, 1 paused in place, 2 stopped
};

}  // namespace viewer
