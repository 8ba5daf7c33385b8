#pragma once
// The transitions of the slide show: each writes the frames that lead from its picture to the
// next one and then holds the next picture on screen, and removes every depth it used, so
// consecutive transitions never collide. FlashImageTrans is the plain cut and the base of the
// effects; FlashImageCut shows a single picture and FlashClipLayer lays the movie-sized mask.
#include <cstdint>
#include <memory>
#include <utility>

#include "create/swf/flash_movie.h"
#include "create/swf/flash_records.h"

namespace create {

class FlashImageTrans;

class FlashFrame {
 public:
  virtual ~FlashFrame() = default;
  // Adds the frames from picture `from` to picture `to` (picture shape ids).
  virtual void AddFrames(std::uint16_t from, std::uint16_t to, FlashMovie& movie) = 0;
  virtual std::unique_ptr<FlashImageTrans> Clone() const = 0;
};

class FlashImageTrans : public FlashFrame {
 public:
  // Both at least 1 second; else false and nothing changes.
  bool SetTimes(int transitionSeconds, int holdSeconds);
  int TransitionSeconds() const { return transition_; }
  int HoldSeconds() const { return hold_; }

  void AddFrames(std::uint16_t from, std::uint16_t to, FlashMovie& movie) override;
  std::unique_ptr<FlashImageTrans> Clone() const override;

  // The picture scaled to fit (or, with the stretch flag, to fill) the movie and centred.
  static FlashMatrix CenterMatrix(std::uint16_t picture, const FlashMovie& movie);
  // The same with `dx`, `dy` pixels added to the centring offsets.
  static FlashMatrix CenterMatrixAt(const FlashImageInfo& picture, const FlashMovie& movie, int dx,
                                    int dy);
  // A shape of one solid fill (RGB), `width` x `height` pixels at (x, y); added to the movie.
  static std::uint16_t MakeBackground(int x, int y, int width, int height, std::uint32_t color,
                                      FlashMovie& movie);

 protected:
  // The divisors (sx, sy): the picture is shown at 1/sx by 1/sy.
  static std::pair<double, double> Scale(const FlashImageInfo& picture, const FlashMovie& movie);
  // ceil(rate x transition seconds) and ceil(rate x hold seconds).
  int TransitionFrames(const FlashMovie& movie) const;
  // The hold frames.
  void Hold(FlashMovie& movie) const;

 private:
  int transition_ = 2, hold_ = 2;
};

// Cross-fade: the new picture fades in under the old one fading out.
class FlashImageAlphaTrans : public FlashImageTrans {
 public:
  void AddFrames(std::uint16_t from, std::uint16_t to, FlashMovie& movie) override;
  std::unique_ptr<FlashImageTrans> Clone() const override;
};

// The old picture and a background slide out to the left over the new one.
class FlashImageSlideTrans : public FlashImageTrans {
 public:
  void AddFrames(std::uint16_t from, std::uint16_t to, FlashMovie& movie) override;
  std::unique_ptr<FlashImageTrans> Clone() const override;

 private:
  std::uint16_t background_ = 0;
  bool hasBackground_ = false;
};

// The old picture splits into quarters that fly to the corners.
class FlashImageIrisTrans : public FlashImageTrans {
 public:
  void AddFrames(std::uint16_t from, std::uint16_t to, FlashMovie& movie) override;
  std::unique_ptr<FlashImageTrans> Clone() const override;
  // A shape of the picture's bounds showing only its w x h part at (x, y) (pixels).
  static std::uint16_t MakeQuarter(const FlashImageInfo& picture, int x, int y, int w, int h,
                                   FlashMovie& movie);

 private:
  std::uint16_t background_ = 0;
  bool hasBackground_ = false;
};

// The old picture is squeezed to a vertical line, the new one grows out of it.
class FlashImageStretchTrans : public FlashImageTrans {
 public:
  void AddFrames(std::uint16_t from, std::uint16_t to, FlashMovie& movie) override;
  std::unique_ptr<FlashImageTrans> Clone() const override;
  // The centre matrix with the horizontal scale times `f`, centred for that width.
  static FlashMatrix SqueezeMatrix(const FlashImageInfo& picture, const FlashMovie& movie,
                                   double f);
};

// The old picture opens like two doors.
class FlashImageTransDoors : public FlashImageTrans {
 public:
  void AddFrames(std::uint16_t from, std::uint16_t to, FlashMovie& movie) override;
  std::unique_ptr<FlashImageTrans> Clone() const override;
  // The left or right half of the picture, as MakeQuarter makes a quarter.
  static std::uint16_t MakeHalf(const FlashImageInfo& picture, bool right, FlashMovie& movie);
  // The centre matrix with `dx` pixels added to the horizontal offset.
  static FlashMatrix DoorMatrix(const FlashImageInfo& picture, const FlashMovie& movie, int dx);
};

// A show of one picture: the picture centred for one frame.
class FlashImageCut : public FlashImageTrans {
 public:
  void AddFrames(std::uint16_t from, std::uint16_t to, FlashMovie& movie) override;
  std::unique_ptr<FlashImageTrans> Clone() const override;
};

// The movie-sized mask at depth 1 that clips depths 2 to 500 to the movie (the ids are not
// used).
class FlashClipLayer : public FlashImageTrans {
 public:
  void AddFrames(std::uint16_t from, std::uint16_t to, FlashMovie& movie) override;
  std::unique_ptr<FlashImageTrans> Clone() const override;
};

}  // namespace create
