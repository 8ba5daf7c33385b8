#include "create/swf/flash_transitions.h"

#include <cmath>

#include "create/swf/flash_shapes.h"
#include "create/swf/flash_tags.h"

namespace create {

namespace {

// A frame count from a rate and a time, kept within what a movie can hold (a longer one is
// refused by FlashMovie::ShowFrame).
int Frames(double count) {
  if (!(count > 0)) return 0;
  return count > 65536.0 ? 65536 : int(count);
}

void Place(FlashMovie& movie, std::uint16_t depth, std::uint16_t character,
           std::optional<FlashColorTransformAlpha> transform = std::nullopt) {
  movie.AddTag(FlashPlaceObject2::Place(depth, character, transform));
}

void Move(FlashMovie& movie, std::uint16_t depth, const FlashMatrix& matrix,
          std::optional<FlashColorTransformAlpha> transform = std::nullopt) {
  movie.AddTag(FlashPlaceObject2::Move(depth, matrix, transform));
}

void Remove(FlashMovie& movie, std::initializer_list<std::uint16_t> depths) {
  for (const std::uint16_t depth : depths)
    movie.AddTag(std::make_unique<FlashRemoveObject2>(depth));
}

// The matrix of a translation of (x, y) twips.
FlashMatrix Shift(double x, double y) {
  return FlashMatrix::Translation(Truncated(x), Truncated(y));
}

}  // namespace

bool FlashImageTrans::SetTimes(int transitionSeconds, int holdSeconds) {
  if (transitionSeconds < 1 || holdSeconds < 1) return false;
  transition_ = transitionSeconds;
  hold_ = holdSeconds;
  return true;
}

std::pair<double, double> FlashImageTrans::Scale(const FlashImageInfo& picture,
                                                 const FlashMovie& movie) {
  const double iw = picture.width, ih = picture.height;
  const double mw = movie.Width(), mh = movie.Height();
  // A picture the movie does not know has no size to scale by.
  if (iw == 0 || ih == 0 || mw <= 0 || mh <= 0) return {1.0, 1.0};
  if (movie.IsStretch()) return {iw / mw, ih / mh};
  if (iw <= mw && ih <= mh) return {1.0, 1.0};
  // The axis with the larger excess in pixels decides, not the larger ratio.
  const double s = (ih - mh) < (iw - mw) ? iw / mw : ih / mh;
  return {s, s};
}

FlashMatrix FlashImageTrans::CenterMatrixAt(const FlashImageInfo& picture, const FlashMovie& movie,
                                            int dx, int dy) {
  const auto [sx, sy] = Scale(picture, movie);
  const double x = std::floor(movie.Width() / 2) - std::floor(std::ceil(picture.width / sx) / 2);
  const double y = std::floor(movie.Height() / 2) - std::floor(std::ceil(picture.height / sy) / 2);
  return FlashMatrix(true, Truncated(1 / sx * 65536), Truncated(1 / sy * 65536), false, 0, 0,
                     Twips(Truncated(x) + std::int64_t(dx)),
                     Twips(Truncated(y) + std::int64_t(dy)));
}

FlashMatrix FlashImageTrans::CenterMatrix(std::uint16_t picture, const FlashMovie& movie) {
  return CenterMatrixAt(movie.GetImage(picture), movie, 0, 0);
}

std::uint16_t FlashImageTrans::MakeBackground(int x, int y, int width, int height,
                                              std::uint32_t color, FlashMovie& movie) {
  auto shape = std::make_unique<FlashDefineShape>(movie.NextCharacterId(),
                                                  FlashRect(0, 0, Twips(width), Twips(height)));
  const int fill = shape->AddFillStyle(std::make_unique<FlashSolidFill>(
      FlashColor(std::uint8_t(color >> 16), std::uint8_t(color >> 8), std::uint8_t(color))));
  shape->FinishStyles();
  AddRectangle(*shape, Twips(x), Twips(y), Twips(width), Twips(height), fill);
  const std::uint16_t id = shape->GetId();
  movie.AddTag(std::move(shape));
  return id;
}

int FlashImageTrans::TransitionFrames(const FlashMovie& movie) const {
  return Frames(std::ceil(movie.FrameRate() * transition_));
}

void FlashImageTrans::Hold(FlashMovie& movie) const {
  const int frames = Frames(std::ceil(movie.FrameRate() * hold_));
  for (int i = 0; i < frames; ++i) movie.ShowFrame();
}

// The cut: the old picture for one frame, then the new one held.
void FlashImageTrans::AddFrames(std::uint16_t from, std::uint16_t to, FlashMovie& movie) {
  Place(movie, 8, from);
  Move(movie, 8, CenterMatrix(from, movie));
  movie.ShowFrame();
  Remove(movie, {8});
  Place(movie, 10, to);
  Move(movie, 10, CenterMatrix(to, movie));
  Hold(movie);
  Remove(movie, {10});
}

std::unique_ptr<FlashImageTrans> FlashImageTrans::Clone() const {
  return std::make_unique<FlashImageTrans>(*this);
}

void FlashImageAlphaTrans::AddFrames(std::uint16_t from, std::uint16_t to, FlashMovie& movie) {
  Place(movie, 2, to, FlashColorTransformAlpha::Alpha(0));
  Place(movie, 10, from);
  const FlashMatrix toMatrix = CenterMatrix(to, movie), fromMatrix = CenterMatrix(from, movie);
  Move(movie, 2, toMatrix);
  Move(movie, 10, fromMatrix);
  movie.ShowFrame();
  const int n = Frames(std::floor(movie.FrameRate() * TransitionSeconds()));
  for (int i = 0; i < n; ++i) {
    const int m = int(std::floor(double(i) / n * 255));
    Move(movie, 2, toMatrix, FlashColorTransformAlpha::Alpha(m));
    Move(movie, 10, fromMatrix, FlashColorTransformAlpha::Alpha(255 - m));
    movie.ShowFrame();
  }
  Hold(movie);
  Remove(movie, {2, 10});
}

std::unique_ptr<FlashImageTrans> FlashImageAlphaTrans::Clone() const {
  return std::make_unique<FlashImageAlphaTrans>(*this);
}

void FlashImageSlideTrans::AddFrames(std::uint16_t from, std::uint16_t to, FlashMovie& movie) {
  const FlashImageInfo& fromPicture = movie.GetImage(from);
  Place(movie, 5, to);
  Move(movie, 5, CenterMatrixAt(movie.GetImage(to), movie, 0, 0));
  Place(movie, 15, from);
  if (!hasBackground_) {
    background_ =
        MakeBackground(0, 0, movie.Width(), movie.Height(), movie.GetBackgroundColor(), movie);
    hasBackground_ = true;
  }
  Place(movie, 10, background_);
  const int n = TransitionFrames(movie);
  const int step = n > 0 ? int(std::ceil(double(movie.Width()) / n)) : 0;
  for (int q = 0; q < n; ++q) {
    Move(movie, 10, FlashMatrix::Translation(Twips(-std::int64_t(q) * step), 0));
    Move(movie, 15, CenterMatrixAt(fromPicture, movie, -q * step, 0));
    movie.ShowFrame();
  }
  Hold(movie);
  Remove(movie, {5, 15, 10});
}

std::unique_ptr<FlashImageTrans> FlashImageSlideTrans::Clone() const {
  return std::make_unique<FlashImageSlideTrans>(*this);
}

std::uint16_t FlashImageIrisTrans::MakeQuarter(const FlashImageInfo& picture, int x, int y, int w,
                                               int h, FlashMovie& movie) {
  return movie.AddPictureShape(picture, x, y, w, h);
}

void FlashImageIrisTrans::AddFrames(std::uint16_t from, std::uint16_t to, FlashMovie& movie) {
  const FlashImageInfo& picture = movie.GetImage(from);
  const double hw = movie.Width() * 0.5, hh = movie.Height() * 0.5;
  const int tileW = int(hw), tileH = int(hh);
  if (!hasBackground_) {
    background_ = MakeBackground(0, 0, tileW, tileH, movie.GetBackgroundColor(), movie);
    hasBackground_ = true;
  }
  const int qw = (picture.width + 1) / 2, qh = (picture.height + 1) / 2;
  const std::uint16_t quarters[4] = {
      MakeQuarter(picture, 0, 0, qw, qh, movie), MakeQuarter(picture, qw, 0, qw, qh, movie),
      MakeQuarter(picture, 0, qh, qw, qh, movie), MakeQuarter(picture, qw, qh, qw, qh, movie)};
  for (std::uint16_t depth = 10; depth <= 13; ++depth) Place(movie, depth, background_);
  for (int i = 0; i < 4; ++i) Place(movie, std::uint16_t(14 + i), quarters[i]);
  Place(movie, 5, to);
  Move(movie, 5, CenterMatrix(to, movie));
  const int k = TransitionFrames(movie);
  const double stepX = k > 0 ? hw / k : 0, stepY = k > 0 ? hh / k : 0;
  for (int i = 0; i <= k; ++i) {
    const double x = i * stepX, y = i * stepY;
    Move(movie, 10, Shift(-x * 20, -y * 20));
    Move(movie, 11, Shift((x + tileW) * 20, -y * 20));
    Move(movie, 12, Shift(-x * 20, (y + tileH) * 20));
    Move(movie, 13, Shift((x + tileW) * 20, (y + tileH) * 20));
    const int ox = Truncated(x), oy = Truncated(y);
    Move(movie, 14, CenterMatrixAt(picture, movie, -ox, -oy));
    Move(movie, 15, CenterMatrixAt(picture, movie, ox, -oy));
    Move(movie, 16, CenterMatrixAt(picture, movie, -ox, oy));
    Move(movie, 17, CenterMatrixAt(picture, movie, ox, oy));
    movie.ShowFrame();
  }
  Hold(movie);
  Remove(movie, {5, 10, 11, 12, 13, 14, 15, 16, 17});
}

std::unique_ptr<FlashImageTrans> FlashImageIrisTrans::Clone() const {
  return std::make_unique<FlashImageIrisTrans>(*this);
}

FlashMatrix FlashImageStretchTrans::SqueezeMatrix(const FlashImageInfo& picture,
                                                  const FlashMovie& movie, double f) {
  const auto [sx, sy] = Scale(picture, movie);
  const double x =
      std::floor(movie.Width() / 2) - std::floor(std::ceil(picture.width * f / sx) / 2);
  const double y = std::floor(movie.Height() / 2) - std::floor(std::ceil(picture.height / sy) / 2);
  return FlashMatrix(true, Truncated(f / sx * 65536), Truncated(1 / sy * 65536), false, 0, 0,
                     Twips(Truncated(x)), Twips(Truncated(y)));
}

void FlashImageStretchTrans::AddFrames(std::uint16_t from, std::uint16_t to, FlashMovie& movie) {
  const int c = Frames(std::ceil(movie.FrameRate() * TransitionSeconds() * 0.5));
  Place(movie, 5, from);
  for (int i = 0; i < c; ++i) {
    Move(movie, 5, SqueezeMatrix(movie.GetImage(from), movie, 1 - double(i) / c));
    movie.ShowFrame();
  }
  Remove(movie, {5});
  Place(movie, 10, to);
  for (int i = 0; i <= c; ++i) {
    Move(movie, 10, SqueezeMatrix(movie.GetImage(to), movie, c > 0 ? double(i) / c : 1.0));
    movie.ShowFrame();
  }
  Hold(movie);
  Remove(movie, {10});
}

std::unique_ptr<FlashImageTrans> FlashImageStretchTrans::Clone() const {
  return std::make_unique<FlashImageStretchTrans>(*this);
}

std::uint16_t FlashImageTransDoors::MakeHalf(const FlashImageInfo& picture, bool right,
                                             FlashMovie& movie) {
  const int half = (picture.width + 1) / 2;
  return movie.AddPictureShape(picture, right ? half : 0, 0, half, picture.height);
}

FlashMatrix FlashImageTransDoors::DoorMatrix(const FlashImageInfo& picture, const FlashMovie& movie,
                                             int dx) {
  return CenterMatrixAt(picture, movie, dx, 0);
}

void FlashImageTransDoors::AddFrames(std::uint16_t from, std::uint16_t to, FlashMovie& movie) {
  const FlashImageInfo& picture = movie.GetImage(from);
  const int hw = int(std::ceil(movie.Width() * 0.5));
  // Made anew for every call.
  const std::uint16_t background =
      MakeBackground(0, 0, hw, movie.Height(), movie.GetBackgroundColor(), movie);
  const std::uint16_t left = MakeHalf(picture, false, movie);
  const std::uint16_t right = MakeHalf(picture, true, movie);
  Place(movie, 2, to);
  Place(movie, 5, background);
  Place(movie, 10, background);
  Place(movie, 15, left);
  Place(movie, 20, right);
  Move(movie, 2, CenterMatrix(to, movie));
  const int n = TransitionFrames(movie);
  const int a = n > 0 ? int(std::ceil(double(movie.Width()) / n * 2)) : 0;
  for (int j = 0; j < n; ++j) {
    const std::int64_t open = std::int64_t(j) * a;
    Move(movie, 5, FlashMatrix::Translation(Twips(-open), 0));
    Move(movie, 10, FlashMatrix::Translation(Twips(hw + open), 0));
    Move(movie, 15, DoorMatrix(picture, movie, -int(open)));
    Move(movie, 20, DoorMatrix(picture, movie, int(open)));
    movie.ShowFrame();
  }
  Hold(movie);
  Remove(movie, {2, 5, 10, 15, 20});
}

std::unique_ptr<FlashImageTrans> FlashImageTransDoors::Clone() const {
  return std::make_unique<FlashImageTransDoors>(*this);
}

void FlashImageCut::AddFrames(std::uint16_t from, std::uint16_t to, FlashMovie& movie) {
  if (from != to) return;
  Place(movie, 10, from);
  Move(movie, 10, CenterMatrix(from, movie));
  movie.ShowFrame();
}

std::unique_ptr<FlashImageTrans> FlashImageCut::Clone() const {
  return std::make_unique<FlashImageCut>(*this);
}

void FlashClipLayer::AddFrames(std::uint16_t, std::uint16_t, FlashMovie& movie) {
  const std::uint16_t background =
      MakeBackground(0, 0, movie.Width(), movie.Height(), movie.GetBackgroundColor(), movie);
  movie.AddTag(FlashPlaceObject2::Clip(1, background, 500));
}

std::unique_ptr<FlashImageTrans> FlashClipLayer::Clone() const {
  return std::make_unique<FlashClipLayer>(*this);
}

}  // namespace create
