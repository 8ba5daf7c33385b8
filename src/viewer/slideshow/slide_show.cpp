/*
 * Steps through the slides as a small state machine on the UI thread: a wait on the current slide,
 * a transition to the coming one, then the next wait. Meanwhile the render thread draws the coming
 * slide. A step starts once the wait is over and the picture is there: OnDelayElapsed and
 * OnTransitionDone each leave a flag for the other, and whichever comes last calls
 * StartTransition. FinishStep then moves the position with Advance, and OnSlideShown starts the
 * slide's medium and prepares the following step. User steps and pauses abort the drawing before
 * they touch the position, and Cleanup ends the thread before the slides go.
 */
#include "viewer/slideshow/slide_show.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <chrono>

#include "foundation/util/format_helpers.h"
#include "ui/draw.h"
#include "ui/ui_thread.h"
#include "viewer/slideshow/display_inhibit.h"
#include "viewer/slideshow/play_control_bar.h"
#include "viewer/slideshow/slide_media.h"
#include "viewer/slideshow/transitions.h"

namespace viewer {

namespace {

constexpr int kCursorHideMs = 1000;  // timer 99

// The clock's count is cut to the width of unsigned, which keeps its fast-changing low part, so
// shows started at different moments normally shuffle differently.
unsigned SeedOfTheShow() {
  return unsigned(std::chrono::steady_clock::now().time_since_epoch().count());
}

}  // namespace

CSlideShow::CSlideShow(std::unique_ptr<SlideShowTimers> timers)
    : timers_(timers ? std::move(timers) : MakeQtSlideShowTimers()), random_(SeedOfTheShow()) {
  timers_->SetCallbacks([this] { OnDelayElapsed(); }, [this] { OnFrameTick(); },
                        [this] { OnEndTimer(); });
  // The ticket travels by value to the UI thread, where OnTransitionDone compares it with the
  // newest request; the show's members are not touched in this callback.
  render_ = std::make_unique<SlideRenderThread>([this](int ticket) {
    ui::PostToUiThread(this, [this, ticket] { OnTransitionDone(ticket); });
  });
  cursorTimer_ = new QTimer(this);
  cursorTimer_->setSingleShot(true);
  connect(cursorTimer_, &QTimer::timeout, this, [this] { OnCursorTimer(); });
  // Qt no longer clears the widget before a paint, which would flicker between transition frames;
  // PaintFrame has to cover the area itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt sends move events only while a button is held, and the cursor and the
  // play bar would not come back on a plain move.
  setMouseTracking(true);
}

// closing_ goes up first so that handlers reached during the teardown return early. After an
// earlier Close, Cleanup finds its work done and returns.
CSlideShow::~CSlideShow() {
  closing_ = true;
  Cleanup();
}

int CSlideShow::IsDirectXAvailable() {
  if (QGuiApplication::primaryScreen()) return 1;
  foundation::DebugTrace("No screen to show a slide show on\n");
  return 0;
}

// ---------------------------------------------------------------- set-up

int CSlideShow::SetTransitionFrames(int frames) {
  // The count sets the length of a step, frames * 50 + 50 ms: 3 frames last 200 ms and 25 last
  // 1300 ms.
  frames_ = std::clamp(frames, 3, 25);
  return 1;
}

int CSlideShow::SetDelay(int ms) {
  // The delay includes the transition, so it may not be shorter than one. The limit uses the frame
  // count set so far, hence SetTransitionFrames comes first: with 10 frames a step takes 550 ms,
  // and SetDelay(300) stores 550.
  delay_ = std::max(ms, StepDuration());
  return 1;
}

int CSlideShow::SetOrder(int mode) {
  // Takes effect at the next Restart, which rebuilds order_.
  order = mode;
  return 1;
}

// Takes ownership of the slide. The gamma is copied now, so a later change of the show's gamma
// does not reach slides already added.
int CSlideShow::AddSlide(CSlideShowItem* slide) {
  if (!slide) return 0;
  slide->gamma = gamma;
  order_.push_back(unsigned(slides_.size()));
  slides_.emplace_back(slide);
  return 1;
}

int CSlideShow::GetTransitionNames(std::vector<std::string>& names) const {
  names.clear();
  for (int i = 0; i < kTransitionCount; ++i) names.push_back(TransitionName(i));
  return 1;
}

// Follows order_, so in a table that starts empty a name's index is the position GoTo expects.
int CSlideShow::GetSlideNames(foundation::Table<char>& names) const {
  names.ownsItems = 1;
  for (unsigned slide : order_) names.Add(foundation::StrDup(slides_[slide]->GetPath().c_str()));
  return 1;
}

// Builds the window without starting the show: showEvent does that. created_ is set last, so a
// set-up that failed on the way is not started when the window is shown.
int CSlideShow::Create(QWidget* /*owner*/) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen || created_) return 0;
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setWindowTitle(kSlideShowTitle);
  setGeometry(screen->geometry());
  size_ = screen->geometry().size();
  if (!render_->Start()) return 0;
  // The display stays awake and the screen saver away for the whole show.
  inhibit_ = std::make_unique<DisplayInhibit>([this] { Close(); });
  CreateBar();
  bar_->setVisible(showControlBar != 0);
  childMode_ = false;
  created_ = true;
  return 1;
}

// A preview keeps its bar hidden and does not hold the display awake.
int CSlideShow::CreateChild(QWidget* parent, const QRect& rect, int id) {
  if (!parent || created_) return 0;
  setParent(parent);
  setWindowTitle(kSlideShowTitle);
  setObjectName(QString::number(id));
  setGeometry(rect);
  size_ = rect.size();
  if (!render_->Start()) return 0;
  CreateBar();
  bar_->hide();
  childMode_ = true;
  created_ = true;
  return 1;
}

// The play bar along the bottom edge, hiding itself when the settings ask for it.
void CSlideShow::CreateBar() {
  bar_ = new CPlayControlBar(this);
  bar_->SetAutoHide(autoHideControlBar);
  bar_->setGeometry(0, height() - kPlayBarHeight, width(), kPlayBarHeight);
}

// ---------------------------------------------------------------- starting

void CSlideShow::StartShow() {
  // Set before Restart so that a further show event cannot start the show a second time.
  started_ = true;
  size_ = size();
  sizeChanged_ = false;
  if (!Restart()) {
    Close();
    return;
  }
  cursorTimer_->start(kCursorHideMs);
  if (childMode_ || !bar_)
    Resume(1);
  else
    bar_->OnPlay();  // the bar shows the show playing
}

// Goes back to the first slide, rebuilds the order and prepares the first step, but starts no
// wait: Resume does. Returns 0 with fewer than two slides, after closing the show, because Advance
// reads the first two entries of order_.
int CSlideShow::Restart() {
  freshWait_ = true;
  // A negative position makes Advance seed both positions from the start of order_ instead of
  // moving on.
  nextPos_ = -1;
  current_ = next_ = 0;
  atEnd_ = false;
  const unsigned n = unsigned(slides_.size());
  // Built from the slide numbers, not by reversing order_, so a second Restart does not turn it
  // forward again. Three slides give 2, 1, 0; the test comes before the decrement, so the unsigned
  // index ends cleanly at 0.
  if (order == 1) {
    order_.clear();
    for (unsigned i = n; i-- > 0;) order_.push_back(i);
  } else if (order == 2) {
    // Draws without putting back, so each slide appears once. From {0, 1, 2} a random 4 gives 4 %
    // 3 = 1: slide 1 comes first and {0, 2} stay for the next draw. A repeating show keeps this
    // order when it wraps; only Restart shuffles again.
    std::vector<unsigned> left = order_;
    order_.clear();
    while (!left.empty()) {
      const std::size_t i = random_() % left.size();
      order_.push_back(left[i]);
      left.erase(left.begin() + std::ptrdiff_t(i));
    }
  }
  if (n < 2) {
    Close();
    return 0;
  }
  // EnsureFrom below may draw a slide on this thread, so the render thread must have stopped
  // drawing by then.
  render_->Abort();
  transitionRunning_ = false;
  Advance();
  EnsureFrom(current_);
  PrepareTransition();
  PlayEmbeddedAudio();
  imageMode_ = true;
  // A video on the first slide is loaded and held until the show runs.
  if (!slides_[std::size_t(current_)]->isImage && PlayVideo(current_)) {
    media_->Pause();
    imageMode_ = false;
  }
  Present();
  started_ = true;
  return 1;
}

// With the order {2, 0, 1} the first call makes slide 2 current and 0 next, the second 0 and 1.
// The third makes slide 1 current and runs past the list, so the end is noticed as the last slide
// appears, not after its wait.
void CSlideShow::Advance() {
  if (current_ < 0 || next_ < 0 || nextPos_ < 0) {
    currentPos_ = 0;
    current_ = int(order_[0]);
    nextPos_ = 1;
    next_ = int(order_[1]);
    return;
  }
  current_ = next_;
  currentPos_ = nextPos_;
  ++nextPos_;
  if (nextPos_ >= int(order_.size()))
    OnEndOfOrder();
  else
    next_ = int(order_[std::size_t(nextPos_)]);
}

// The first slide becomes the next one in either case. A manual or repeating show simply wraps;
// otherwise atEnd_ blocks the step and the end timer gives the last slide its full delay.
void CSlideShow::OnEndOfOrder() {
  atEnd_ = true;
  if (manual || repeat)
    atEnd_ = false;
  else
    timers_->StartEnd(delay_);
  nextPos_ = 0;
  next_ = int(order_[0]);
}

void CSlideShow::OnEndTimer() {
  timers_->StopEnd();
  if (closing_ || manual) return;
  if (bar_)
    bar_->StopShow(0);
  else
    Pause(0);
  // Pause releases the medium only for a video, so the last picture's sound is let go here.
  if (playEmbeddedAudio) ReleaseMedia();
}

// ---------------------------------------------------------------- waits

bool CSlideShow::HasTransition(int slide) const {
  if (slide < 0 || slide >= int(slides_.size()) || frames_ <= 0) return false;
  const int index = slides_[std::size_t(slide)]->PeekTransition();
  return index >= 0 && index < kTransitionCount;
}

// The transition's time is taken out of the delay to keep the rhythm: 3000 ms with 10 frames means
// 2450 ms of waiting and 550 ms of transition. A slide left by a plain cut waits the full 3000.
int CSlideShow::WaitBudget(int slide) const {
  return HasTransition(slide) ? std::max(0, delay_ - StepDuration()) : delay_;
}

void CSlideShow::StartFreshWait(int slide) {
  budgetLeft_ = WaitBudget(slide);
  freshWait_ = false;
  // PauseInPlace subtracts the time since this moment from the budget, so it is renewed whenever
  // the delay timer starts.
  scheduledAt_ = timers_->Now();
  timers_->StartDelay(std::min(budgetLeft_, largestWait_));
}

// After PauseInPlace freshWait_ is still false and budgetLeft_ holds the rest of the interrupted
// wait, which goes on here instead of beginning again.
void CSlideShow::ScheduleDelay() {
  if (freshWait_) {
    StartFreshWait(current_);
    return;
  }
  scheduledAt_ = timers_->Now();
  timers_->StartDelay(std::min(budgetLeft_, largestWait_));
}

void CSlideShow::OnDelayElapsed() {
  timers_->StopDelay();
  if (closing_) return;
  // A budget above largestWait_ is waited in pieces: 2,500,000 ms with the limit at 1,000,000 runs
  // as 1,000,000, 1,000,000 and 500,000.
  if (budgetLeft_ > largestWait_) {
    budgetLeft_ -= largestWait_;
    scheduledAt_ = timers_->Now();
    timers_->StartDelay(std::min(budgetLeft_, largestWait_));
    return;
  }
  budgetLeft_ = 0;
  freshWait_ = true;
  // On the last slide of a show that does not repeat, the end timer takes over.
  if (atEnd_) return;
  if (framesReady_)
    StartTransition();
  else
    delayExpired_ = true;
}

// Leaves the end timer running; callers that must stop it too do so themselves.
void CSlideShow::KillTimers() {
  timers_->StopDelay();
  timers_->StopFrames();
}

// ---------------------------------------------------------------- steps

// Chooses the transition of the step from the current slide and has the render thread draw
// the next slide; 1 when the step has a transition.
int CSlideShow::PrepareTransition() {
  render_->Abort();
  transition_ = -1;
  framesReady_ = false;
  delayExpired_ = false;
  progress_ = 0.0;
  transitionElapsed_ = 0;
  // The transition belongs to the slide being left, the same one whose wait was shortened for it.
  // A value of -1 stands for a plain cut.
  if (HasTransition(current_))
    transition_ = slides_[std::size_t(current_)]->NextTransition(random_);
  if (transition_ >= kTransitionCount) {
    foundation::DebugTrace("m_pCurrentTransition is null\n");
    transition_ = -1;
  }
  RequestNext();
  return transition_ >= 0 ? 1 : 0;
}

void CSlideShow::RequestNext() {
  // A picture already drawn for this slide at this size is used again, and the step is ready
  // without the render thread.
  if (toSlide_ == next_ && !to_.isNull() && to_.size() == size_) {
    framesReady_ = true;
    return;
  }
  to_ = QImage();
  toSlide_ = -1;
  pendingSlide_ = next_;
  CSlideShowItem* slide = slides_[std::size_t(next_)].get();
  const QSize size = size_;
  const bool stretch = stretchImages;
  // The job gets copies of the size and the stretch option, so it does not read members the UI
  // thread may change. The slide pointer stays valid because Cleanup ends the thread before it
  // clears slides_. The new ticket makes earlier results stale.
  render_->Post(++ticket_, [slide, size, stretch] {
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    slide->Render(QRect(QPoint(0, 0), size), painter, stretch);
    // The painter must let go of the image before it is handed on.
    painter.end();
    slide->ReleaseImage();
    return picture;
  });
}

void CSlideShow::OnTransitionDone(int ticket) {
  // A queued notice can arrive after a newer request or after Close; its picture would belong to
  // the wrong step.
  if (closing_ || ticket != ticket_) return;
  QImage picture;
  if (!render_->Take(ticket, picture)) return;
  to_ = std::move(picture);
  toSlide_ = pendingSlide_;
  framesReady_ = true;
  if (delayExpired_) StartTransition();
}

QImage CSlideShow::RenderNow(int slide) const {
  // An empty size would give a null image, which a QPainter cannot paint on.
  QImage picture(size_.isEmpty() ? QSize(1, 1) : size_, QImage::Format_RGB32);
  QPainter painter(&picture);
  CSlideShowItem& item = *slides_[std::size_t(slide)];
  item.Render(picture.rect(), painter, stretchImages);
  painter.end();
  item.ReleaseImage();
  return picture;
}

// The slide on screen is `slide`: taken from the coming picture when it is that one, drawn
// now otherwise. The render thread must be idle.
void CSlideShow::EnsureFrom(int slide) {
  if (fromSlide_ == slide && from_.size() == size_) return;
  if (toSlide_ == slide && to_.size() == size_) {
    from_ = std::move(to_);
    to_ = QImage();
    // to_ has just been emptied; clearing its slide number keeps the two in step for RequestNext.
    toSlide_ = -1;
  } else {
    from_ = RenderNow(slide);
  }
  fromSlide_ = slide;
}

void CSlideShow::StartTransition() {
  if (closing_) return;
  if (!framesReady_) {
    delayExpired_ = true;
    return;
  }
  delayExpired_ = false;
  if (transition_ < 0 || frames_ <= 0) {
    FinishStep();
    return;
  }
  transitionRunning_ = true;
  // The start is set back by the time played before a pause. Paused 200 ms into a 550 ms step and
  // resumed at 10000, it counts from 9800 and goes on at 200 ms.
  transitionStart_ = timers_->Now() - transitionElapsed_;
  timers_->StartFrames();
}

void CSlideShow::OnFrameTick() {
  if (closing_ || !transitionRunning_) return;
  // Progress comes from the clock, not from a count of ticks, so late ticks drop frames instead of
  // stretching the step: 275 of 550 ms is 0.5.
  const std::int64_t elapsed = timers_->Now() - transitionStart_;
  if (elapsed >= StepDuration()) {
    FinishStep();
    return;
  }
  framesShown_ = true;
  progress_ = double(std::max<std::int64_t>(0, elapsed)) / StepDuration();
  Present();
}

// The coming slide is on screen: it becomes the current one.
void CSlideShow::FinishStep() {
  timers_->StopFrames();
  transitionRunning_ = false;
  framesShown_ = false;
  transitionElapsed_ = 0;
  progress_ = 0.0;
  freshWait_ = true;
  // Called before Advance, while next_ still names the slide that is becoming current. The time
  // OnSlideShown then needs counts as part of this wait.
  if (autoAdvance) StartFreshWait(next_);
  Advance();
  OnSlideShown();
}

void CSlideShow::OnSlideShown() {
  imageMode_ = true;
  if (slides_[std::size_t(current_)]->isImage) {
    PlayEmbeddedAudio();
  } else {
    // A video holds the show until it ends; one that cannot play waits like a picture.
    KillTimers();
    // If the video is the last slide, Advance has just started the end timer, which would stop the
    // show in the middle of it.
    timers_->StopEnd();
    if (PlayVideo(current_)) {
      RunMedia();
      imageMode_ = false;
    } else {
      OnVideoFailed();
    }
  }
  // A new size is applied between steps, so both pictures of a running transition keep the same
  // size. The old pictures are dropped first, which forces a redraw.
  if (sizeChanged_) {
    sizeChanged_ = false;
    size_ = size();
    fromSlide_ = -1;
    to_ = QImage();
    toSlide_ = -1;
    EnsureFrom(current_);
    Present();
    if (!atEnd_) PrepareTransition();
    return;
  }
  // Normally just moves the coming picture into from_. It has to happen before PrepareTransition,
  // which needs to_ for the following slide and sets the render thread working again.
  EnsureFrom(current_);
  Present();
  if (atEnd_) return;  // nothing is prepared: the end timer stops the show
  PrepareTransition();
}

// The sound of the slide now current replaces the previous slide's; it plays while the show
// does.
void CSlideShow::PlayEmbeddedAudio() {
  if (!playEmbeddedAudio || !slides_[std::size_t(current_)]->isImage) return;
  // Released before the file is looked up, so a slide without sound still ends the previous
  // slide's.
  ReleaseMedia();
  const std::string file = slides_[std::size_t(current_)]->GetAudioFile();
  if (file.empty() || !OpenAudio(file)) return;
  if ((playState_ == 0 && manual) || autoAdvance) RunMedia();
}

// ---------------------------------------------------------------- user steps

void CSlideShow::BeginUserStep() {
  // Clears waits, media and transition for a step asked for by the user. framesShown_ is left as
  // it is, because Next and GoTo read it afterwards.
  if (IsVideoShowing()) {
    imageMode_ = true;
    StopMedia();
    ReleaseMedia();
  }
  render_->Abort();
  KillTimers();
  timers_->StopEnd();
  freshWait_ = true;
  atEnd_ = false;
  transitionRunning_ = false;
  progress_ = 0.0;
  transitionElapsed_ = 0;
}

// The current slide on screen, then the step to the next one as soon as it is drawn.
void CSlideShow::ShowStep() {
  EnsureFrom(current_);
  Present();
  PrepareTransition();
  // Set after PrepareTransition, which clears it. If the picture is not drawn yet,
  // OnTransitionDone sees the flag and starts the step.
  delayExpired_ = true;
  if (framesReady_) StartTransition();
}

int CSlideShow::Next() {
  if (closing_ || order_.size() < 2) return 1;
  BeginUserStep();
  const int n = int(order_.size());
  // Frames of an automatic step were on screen, so its target counts as reached: during a step
  // from position 1 to 2, Next goes from 2 to 3. In a user step currentPos_ already equals
  // nextPos_ and must not move twice.
  if (framesShown_) {
    framesShown_ = false;
    if (currentPos_ != nextPos_) currentPos_ = (currentPos_ + 1) % n;
  }
  current_ = int(order_[std::size_t(currentPos_)]);
  nextPos_ = (currentPos_ + 1) % n;
  next_ = int(order_[std::size_t(nextPos_)]);
  // While a user step runs, currentPos_ already names the coming slide, so a second press
  // continues from there.
  currentPos_ = nextPos_;
  ShowStep();
  return 1;
}

int CSlideShow::Previous() {
  if (closing_ || order_.size() < 2) return 1;
  BeginUserStep();
  // A half-shown automatic step from 1 to 2 is dropped rather than counted, so going back leads
  // from 1 to 0. Position 0 wraps to the last.
  framesShown_ = false;
  const int n = int(order_.size());
  current_ = int(order_[std::size_t(currentPos_)]);
  nextPos_ = currentPos_ - 1 < 0 ? n - 1 : currentPos_ - 1;
  next_ = int(order_[std::size_t(nextPos_)]);
  currentPos_ = nextPos_;
  ShowStep();
  return 1;
}

int CSlideShow::GoTo(int position) {
  if (closing_ || order_.size() < 2) return 1;
  BeginUserStep();
  const int n = int(order_.size());
  if (framesShown_) {
    framesShown_ = false;
    if (currentPos_ != nextPos_) currentPos_ = (currentPos_ + 1) % n;
  }
  current_ = int(order_[std::size_t(currentPos_)]);
  // The position counts in play order, not in the order added; one outside the list means the
  // first slide.
  nextPos_ = position < 0 || position >= n ? 0 : position;
  next_ = int(order_[std::size_t(nextPos_)]);
  currentPos_ = nextPos_;
  ShowStep();
  return 1;
}

// Stops the show. With `rewind` it returns to the first slide; without, the slide at currentPos_
// stays on screen and the first slide becomes the next.
int CSlideShow::Pause(int rewind) {
  if (closing_) return 0;
  KillTimers();
  autoAdvance = false;
  playState_ = 2;
  if (IsVideoShowing()) {
    imageMode_ = true;
    StopMedia();
    ReleaseMedia();
  }
  if (rewind) {
    Restart();
    return 0;
  }
  render_->Abort();
  freshWait_ = true;
  atEnd_ = false;
  current_ = int(order_[std::size_t(currentPos_)]);
  nextPos_ = 0;
  next_ = int(order_[0]);
  EnsureFrom(current_);
  Present();
  PrepareTransition();
  // Resume(1) plays the step to the first slide at once.
  transitionRunning_ = true;
  return 0;
}

int CSlideShow::PauseInPlace() {
  if (closing_) return 0;
  autoAdvance = false;
  playState_ = 1;
  if (transitionRunning_ && progress_ > 0.0) transitionElapsed_ = timers_->Now() - transitionStart_;
  KillTimers();
  // The time already waited comes off the budget, not below zero: 1000 ms into a wait of 2450
  // leaves 1450 for Resume.
  budgetLeft_ = int(std::max<std::int64_t>(0, budgetLeft_ - (timers_->Now() - scheduledAt_)));
  if ((IsVideoShowing() || playEmbeddedAudio) && media_) media_->Pause();
  return 0;
}

int CSlideShow::Resume(int start) {
  if (closing_) return 0;
  playState_ = 0;
  autoAdvance = !manual;
  if (!start) return 0;
  // A video holds the show by itself, so no wait is scheduled beside it.
  if (IsVideoShowing() && media_) {
    RunMedia();
    return 0;
  }
  if (transitionRunning_) {
    // StartTransition sets the flag again when frames really start; until the picture is there, no
    // transition counts as running.
    transitionRunning_ = false;
    StartTransition();  // waits for the coming picture when it is not drawn yet
  } else if (autoAdvance) {
    ScheduleDelay();
  }
  if (playEmbeddedAudio && media_) RunMedia();
  return 0;
}

// ---------------------------------------------------------------- ending

void CSlideShow::Close() {
  if (closing_ && cleanedUp_) return;
  closing_ = true;
  KillTimers();
  timers_->StopEnd();
  Cleanup();
  hide();
}

void CSlideShow::Cleanup() {
  if (cleanedUp_) return;
  // Set before the work, so a call that gets back here during the teardown returns at once.
  cleanedUp_ = true;
  timers_->StopDelay();
  timers_->StopFrames();
  timers_->StopEnd();
  // The render thread ends before the slides it may be drawing go.
  render_->Quit();
  inhibit_.reset();
  cursorTimer_->stop();
  // The player lets go of a slide's sound file before the slide deletes it.
  StopMedia();
  ReleaseMedia();
  if (bar_) bar_->hide();
  slides_.clear();
  order_.clear();
  from_ = QImage();
  to_ = QImage();
  fromSlide_ = toSlide_ = -1;
}

// ---------------------------------------------------------------- window

QColor CSlideShow::FirstBackground() const {
  if (slides_.empty()) return Qt::black;
  return ui::ToQColor(slides_[std::size_t(started_ ? current_ : 0)]->background);
}

void CSlideShow::PaintFrame(QPainter& painter) const {
  if (from_.isNull()) {
    painter.fillRect(QRect(QPoint(0, 0), size()), FirstBackground());
    return;
  }
  // Until progress is above zero the plain slide is drawn. This covers a stopped show, where Pause
  // leaves transitionRunning_ set with nothing played.
  if (transitionRunning_ && progress_ > 0.0 && transition_ >= 0 && to_.size() == from_.size())
    DrawTransition(transition_, painter, from_, to_, progress_);
  else
    painter.drawImage(0, 0, from_);
}

QImage CSlideShow::Frame() const {
  QImage frame(size(), QImage::Format_RGB32);
  QPainter painter(&frame);
  PaintFrame(painter);
  return frame;
}

void CSlideShow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintFrame(painter);
}

void CSlideShow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Hiding and showing the window again does not restart the show, and a closed one stays closed.
  if (!started_ && !closing_ && created_) StartShow();
}

void CSlideShow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (started_ && size() != size_) sizeChanged_ = true;
  if (bar_) bar_->setGeometry(0, height() - kPlayBarHeight, width(), kPlayBarHeight);
  PlaceVideo();
  update();
}

void CSlideShow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    Close();
  } else if (event->key() == Qt::Key_Space) {
    Next();
  } else {
    QWidget::keyPressEvent(event);
  }
}

void CSlideShow::mouseMoveEvent(QMouseEvent* event) {
  unsetCursor();
  if (bar_ && showControlBar && bar_->IsAutoHiding())
    bar_->OnParentMouseMove(event->globalPosition().toPoint());
  cursorTimer_->start(kCursorHideMs);
  QWidget::mouseMoveEvent(event);
}

void CSlideShow::OnCursorTimer() {
  if (childMode_) return;
  // The pointer is hidden only over the show, and a preview leaves it alone altogether.
  if (rect().contains(mapFromGlobal(QCursor::pos()))) setCursor(Qt::BlankCursor);
}

// Alt+F4 and the window manager's close do not end a show: Esc does.
void CSlideShow::closeEvent(QCloseEvent* event) {
  if (closing_)
    event->accept();
  else
    event->ignore();
}

}  // namespace viewer
