#pragma once
// The Flash slide-show movie: made with the movie size, given the show's settings, fed one
// picture and one transition per slide, then built and written. It decides the slide order
// (one random generator per show, so a test fixes it by its seed), lays out the timeline
// (controls, clip layer, per-slide label and variables, the transitions in a loop back to the
// first slide, the final stop) and writes the SWF file.
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "create/swf/flash_movie.h"
#include "create/swf/flash_movie_file.h"
#include "create/swf/flash_transitions.h"

namespace create {

// One slide's picture before it is in the movie.
class FlashSlideImage {
 public:
  explicit FlashSlideImage(const FlashImageInfo& info) : info_(info) {}
  virtual ~FlashSlideImage() = default;
  // Adds the picture (its bitmap and shape) and keeps the picture's id.
  virtual void AddToMovie(FlashMovie& movie);
  virtual std::uint16_t GetId() const { return id_; }
  virtual void SetId(std::uint16_t id) { id_ = id; }
  const FlashImageInfo& Info() const { return info_; }

 private:
  std::uint16_t id_ = 0;
  FlashImageInfo info_;
};

// An index from 0 to bound - 1 drawn from the generator alone (the standard's distributions
// may differ between libraries, and a seed must give the same show everywhere).
std::size_t RandomIndex(std::mt19937& generator, std::size_t bound);

class FlashSlideShow {
 public:
  enum Order : int { kAsAdded = 0, kReversed = 1, kRandom = 2 };

  // 400 by 400 pixels unless both sizes are above 0.
  FlashSlideShow(int height, int width);

  // Adds the SetBackgroundColor tag at once (0x00RRGGBB).
  void SetBackgroundColor(std::uint32_t color);
  // 0, 1 or 2; any other value is ignored.
  void SetOrder(int order);
  // 1 to 255 frames per second (the header holds the integer rate in a byte); any other
  // value is ignored and false.
  bool SetFrameRate(int framesPerSecond);
  void SetStretch(bool stretch);
  void SetShowControls(bool show) { showControls_ = show; }
  void SetAutoReplay(bool replay) { autoReplay_ = replay; }
  void SetManualAdvance(bool manual) { manualAdvance_ = manual; }
  // Seeds the show's one generator (seeded from the system's entropy otherwise); the random
  // order draws from it, and so may the build's random transitions (Random()).
  void SetSeed(std::uint32_t seed) { random_.seed(seed); }
  std::mt19937& Random() { return random_; }

  // The size at which to encode a picture of w x h for this movie. False, outputs untouched,
  // when an output is missing or a dimension is below 1.
  bool FitSize(int w, int h, int* outWidth, int* outHeight) const;
  // Adds the picture to the movie; a picture that yields no id is not added. No transition
  // means a plain cut. Throws FlashBuildErrorException for a picture the movie cannot hold.
  void AddSlide(FlashSlideImage& picture, std::unique_ptr<FlashImageTrans> transition);
  std::size_t SlideCount() const { return slides_.size(); }

  // Lays out the timeline and writes the movie to `path`. False (nothing written) without a
  // path of at least 2 characters, without slides, or when the show was built before.
  // Throws FlashBuildErrorException when the movie cannot be written whole: no file of the
  // failed build is left, and what stood at `path` before stays.
  bool Build(const std::string& path);

 private:
  struct Slide {
    std::uint16_t id;
    std::unique_ptr<FlashImageTrans> transition;
  };
  void Arrange();
  void AddControls();
  void AddTimeline();

  FlashMovieFile file_;
  FlashMovie movie_;
  std::vector<Slide> slides_;
  int frameRate_ = 30;
  int order_ = kAsAdded;
  int height_ = 400, width_ = 400;
  bool showControls_ = false, autoReplay_ = false, manualAdvance_ = false;
  bool built_ = false;
  std::mt19937 random_;
};

}  // namespace create
