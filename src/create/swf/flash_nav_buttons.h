#pragma once
// The on-screen controls of a slide-show movie, in a row at its bottom right: previous, next,
// stop and rewind, pause and play. Each is a half-transparent white disc under a push button
// whose face is a coloured icon; the buttons act through the variables "prev" and "next" that
// every slide's first frame sets, or through the movie's play state.
#include <cstdint>
#include <memory>
#include <vector>

#include "create/swf/flash_actions.h"
#include "create/swf/flash_movie.h"
#include "create/swf/flash_records.h"

namespace create {

class FlashNavButton {
 public:
  virtual ~FlashNavButton() = default;
  // The disc, four icons, the button and their placements, into the frame being built.
  void AddToMovie(FlashMovie& movie) const;

  // A DefineShape3 disc of `diameter` pixels with a one-pixel black outline; its id.
  static std::uint16_t Disc(FlashColor color, int diameter, FlashMovie& movie);
  // The icons, `r` being half the controls' size in pixels; each call defines a new shape.
  static std::uint16_t PrevIcon(FlashColor color, double r, FlashMovie& movie);
  static std::uint16_t NextIcon(FlashColor color, double r, FlashMovie& movie);
  static std::uint16_t SquareIcon(FlashColor color, double r, FlashMovie& movie);
  static std::uint16_t PlayIcon(FlashColor color, double r, FlashMovie& movie);
  static std::uint16_t PauseIcon(FlashColor color, double r, FlashMovie& movie);

 protected:
  using IconBuilder = std::uint16_t (*)(FlashColor, double, FlashMovie&);
  struct Kind {
    IconBuilder icon;
    FlashColor color;
    int slot;  // the place in the row counted from the right edge, 1 for the rightmost
    std::uint16_t discDepth, buttonDepth;
    bool ratio;  // the button's placement carries a Ratio of 0
  };
  explicit FlashNavButton(Kind kind) : kind_(kind) {}
  // The actions run when the button is released over it.
  virtual std::vector<std::unique_ptr<FlashAction>> Actions() const = 0;

 private:
  Kind kind_;
};

class FlashPrevButton : public FlashNavButton {
 public:
  FlashPrevButton();

 protected:
  std::vector<std::unique_ptr<FlashAction>> Actions() const override;
};

class FlashNextButton : public FlashNavButton {
 public:
  FlashNextButton();

 protected:
  std::vector<std::unique_ptr<FlashAction>> Actions() const override;
};

class FlashRewindButton : public FlashNavButton {
 public:
  FlashRewindButton();

 protected:
  std::vector<std::unique_ptr<FlashAction>> Actions() const override;
};

class FlashPlayButton : public FlashNavButton {
 public:
  FlashPlayButton();

 protected:
  std::vector<std::unique_ptr<FlashAction>> Actions() const override;
};

class FlashPauseButton : public FlashNavButton {
 public:
  FlashPauseButton();

 protected:
  std::vector<std::unique_ptr<FlashAction>> Actions() const override;
};

}  // namespace create
