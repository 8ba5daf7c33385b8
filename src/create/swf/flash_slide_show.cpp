/*
 * Collects pictures and transitions, then lays them out as one looping timeline and writes it
 * through file_. AddSlide puts each picture into movie_ at once and keeps only its id with the
 * transition, so Arrange can reorder slides without touching the pictures. Build works once: it
 * sets the frame rate, arranges, adds the timeline and only then writes the file.
 */
#include "create/swf/flash_slide_show.h"

#include <algorithm>
#include <cmath>

#include "create/swf/flash_build_error.h"
#include "create/swf/flash_nav_buttons.h"
#include "create/swf/flash_tags.h"

namespace create {

namespace {

std::unique_ptr<FlashDoAction> StopAction() {
  auto action = std::make_unique<FlashDoAction>();
  action->AddAction(std::make_unique<FlashActionStop>());
  return action;
}

}  // namespace

void FlashSlideImage::AddToMovie(FlashMovie& movie) {
  SetId(movie.AddImage(info_));
}

std::size_t RandomIndex(std::mt19937& generator, std::size_t bound) {
  // Rejection keeps every index equally likely: draws in the incomplete last span go again.
  const std::uint64_t range = std::uint64_t(std::mt19937::max()) + 1;
  // The bound must be at least 1. With bound 3 the range 4294967296 leaves remainder 1, so the
  // limit is 4294967295 and only that one draw is repeated. The range needs 64 bits.
  const std::uint64_t limit = range - range % bound;
  std::uint64_t draw;
  do draw = generator();
  while (draw >= limit);
  return std::size_t(draw % bound);
}

// One bad side discards both, so the movie stays 400 by 400. movie_ is made from file_, which must
// stay declared before it.
FlashSlideShow::FlashSlideShow(int height, int width)
    : movie_(file_), random_(std::random_device{}()) {
  if (height > 0 && width > 0) {
    height_ = height;
    width_ = width;
  }
  movie_.SetSize(width_, height_);
}

void FlashSlideShow::SetBackgroundColor(std::uint32_t color) {
  // Each cast keeps the low byte: 0x336699 gives 0x33, 0x66, 0x99.
  movie_.SetBackgroundColor(std::uint8_t(color >> 16), std::uint8_t(color >> 8),
                            std::uint8_t(color));
}

void FlashSlideShow::SetOrder(int order) {
  if (order == kAsAdded || order == kReversed || order == kRandom) order_ = order;
}

bool FlashSlideShow::SetFrameRate(int framesPerSecond) {
  if (framesPerSecond < 1 || framesPerSecond > 255) return false;
  frameRate_ = framesPerSecond;
  return true;
}

void FlashSlideShow::SetStretch(bool stretch) {
  movie_.SetStretch(stretch);
}

bool FlashSlideShow::FitSize(int w, int h, int* outWidth, int* outHeight) const {
  if (!outWidth || !outHeight || w < 1 || h < 1) return false;
  double factor = 1.0;
  if (!movie_.IsStretch() && (w > width_ || h > height_))
    factor = (h - height_) < (w - width_) ? double(w) / width_ : double(h) / height_;
  *outWidth = int(std::ceil(w / factor));
  *outHeight = int(std::ceil(h / factor));
  return true;
}

void FlashSlideShow::AddSlide(FlashSlideImage& picture,
                              std::unique_ptr<FlashImageTrans> transition) {
  picture.AddToMovie(movie_);
  // An id of 0 means that the movie took no picture.
  if (picture.GetId() == 0) return;
  if (!transition) transition = std::make_unique<FlashImageTrans>();
  slides_.push_back({picture.GetId(), std::move(transition)});
}

void FlashSlideShow::Arrange() {
  if (order_ == kReversed) std::reverse(slides_.begin(), slides_.end());
  // A Fisher-Yates shuffle: slide i swaps with one of the slides 0 to i, itself included, which
  // makes all orders equally likely.
  if (order_ == kRandom)
    for (std::size_t i = 1; i < slides_.size(); ++i)
      std::swap(slides_[i], slides_[RandomIndex(random_, i + 1)]);
}

void FlashSlideShow::AddControls() {
  // Manual advance wins over showControls_ and gets the previous and next buttons alone.
  if (manualAdvance_) {
    movie_.AddTag(StopAction());
    FlashPrevButton().AddToMovie(movie_);
    FlashNextButton().AddToMovie(movie_);
  } else if (showControls_) {
    FlashPrevButton().AddToMovie(movie_);
    FlashNextButton().AddToMovie(movie_);
    FlashRewindButton().AddToMovie(movie_);
    FlashPlayButton().AddToMovie(movie_);
    FlashPauseButton().AddToMovie(movie_);
  }
}

// One loop: each slide's label marks the first frame of the transition that leaves it, and
// the last transition returns to the first picture.
void FlashSlideShow::AddTimeline() {
  const int n = int(slides_.size());
  AddControls();
  FlashClipLayer().AddFrames(0, 0, movie_);
  for (int i = 1; i <= n; ++i) {
    // Slide numbers are 1-based and wrap: with 3 slides, slide 1 has previous 3 and next 2, and
    // slide 3 has next 1. Build calls this only for two slides or more.
    const int previous = i == 1 ? n : i - 1;
    const int next = i == n ? 1 : i + 1;
    movie_.SlideActions(previous, next, i);
    slides_[i - 1].transition->AddFrames(slides_[i - 1].id, slides_[next - 1].id, movie_);
  }
  if (!autoReplay_) movie_.AddTag(StopAction());
}

bool FlashSlideShow::Build(const std::string& path) {
  if (path.size() < 2 || slides_.empty() || built_) return false;
  // Set before anything can throw, so a failed build cannot be run again on a half-filled movie.
  built_ = true;
  if (width_ > FlashMovie::kMaxSidePixels || height_ > FlashMovie::kMaxSidePixels)
    throw FlashBuildErrorException(
        path, "a movie of " + std::to_string(width_) + " x " + std::to_string(height_) +
                  " pixels is larger than the " + std::to_string(FlashMovie::kMaxSidePixels) +
                  " pixels a side can be");
  movie_.SetFrameRate(frameRate_);
  Arrange();
  try {
    // A lone slide gets no controls, labels or stop action, and its own transition is not used.
    if (slides_.size() == 1) {
      FlashClipLayer().AddFrames(slides_[0].id, slides_[0].id, movie_);
      FlashImageCut().AddFrames(slides_[0].id, slides_[0].id, movie_);
    } else {
      AddTimeline();
    }
  } catch (const FlashBuildErrorException& e) {
    // Errors raised while laying out the timeline may not know the file, so the path is added
    // here.
    if (!e.FileName().empty()) throw;
    throw FlashBuildErrorException(path, e.Reason());
  }
  file_.WriteFile(path, Twips(width_), Twips(height_), frameRate_);
  return true;
}

}  // namespace create
