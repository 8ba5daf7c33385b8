#pragma once
// The movie context every frame generator works through: the character ids, the pictures by
// their shape's id, the movie's size, rate, background and stretch flag, and the tag sink.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "create/swf/flash_movie_file.h"

namespace create {

// What the movie knows of one picture.
struct FlashImageInfo {
  std::uint16_t width = 0, height = 0;  // pixels
  std::uint32_t size = 0;               // bytes of its JPEG file
  std::string path;                     // the JPEG file
  std::uint16_t bitmapId = 0;           // filled when the picture is added
  int transition = 0;                   // kept for the build that chooses the slide's effect

  bool IsValid() const { return width != 0 && height != 0 && size > 0 && !path.empty(); }
};

class FlashMovie {
 public:
  // The largest picture or movie side, in pixels: a shape edge holds at most 65,535 twips.
  static constexpr int kMaxSidePixels = 65535 / 20;

  explicit FlashMovie(FlashMovieFile& sink) : sink_(sink) {}

  // The next character id of this movie: 1 for its first character. Throws
  // FlashBuildErrorException past the last id the format can give a character.
  std::uint16_t NextCharacterId();
  // A null tag is ignored.
  void AddTag(std::unique_ptr<FlashTag> tag);
  void ShowFrame();

  // Stores the colour and adds the SetBackgroundColor tag.
  void SetBackgroundColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
  // 0x00RRGGBB.
  std::uint32_t GetBackgroundColor() const;
  bool IsStretch() const { return stretch_; }
  void SetStretch(bool stretch) { stretch_ = stretch; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetSize(int width, int height) {
    width_ = width;
    height_ = height;
  }
  double FrameRate() const { return frameRate_; }
  void SetFrameRate(double rate) { frameRate_ = rate; }

  // The picture stored under a picture shape's id; an all-zero record for any other id.
  const FlashImageInfo& GetImage(std::uint16_t id) const;
  std::size_t ImageCount() const { return images_.size(); }
  // Defines the picture's bitmap and a shape filled with it, and keeps the picture under the
  // shape's id, which it returns: that id is the picture to every frame generator. 0 for a
  // picture that is not valid. Throws FlashBuildErrorException (naming the JPEG) for a
  // picture larger than a shape can draw.
  std::uint16_t AddImage(const FlashImageInfo& picture);
  // A shape of the picture's whole bounds that shows only its `w` x `h` pixel part at (x, y),
  // drawn with the picture's bitmap at one bitmap pixel per movie pixel; added to the movie.
  // The picture's bitmap must be defined (its bitmapId filled).
  std::uint16_t AddPictureShape(const FlashImageInfo& picture, int x, int y, int w, int h);

  // "SLIDE" and `n`, where an `n` below 1 or above the picture count means the last picture.
  std::string SlideLabel(int n) const;
  // The first frame of a slide: the variables "prev" and "next" set to the labels of slides
  // `previous` and `next`, and the label of slide `current`.
  void SlideActions(int previous, int next, int current);

 private:
  FlashMovieFile& sink_;
  std::uint32_t lastId_ = 0;
  std::map<std::uint16_t, FlashImageInfo> images_;
  int width_ = 400, height_ = 400;
  bool stretch_ = false;
  double frameRate_ = 30.0;
  std::uint8_t red_ = 0, green_ = 0, blue_ = 0;
};

// Pixels to twips; refused (FlashBuildErrorException) beyond the format's 32-bit numbers.
std::int32_t Twips(std::int64_t pixels);
// A double truncated toward zero, refused beyond the format's 32-bit numbers.
std::int32_t Truncated(double value);

// The fill every picture shape names first: character 4095 at scale 10, never drawn with.
inline constexpr std::uint16_t kUnusedBitmapId = 4095;

}  // namespace create
