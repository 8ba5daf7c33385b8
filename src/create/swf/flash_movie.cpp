/*
 * Turns pictures and slide steps into tags for the sink, numbering the characters from one
 * counter. A picture becomes two characters, a bitmap and a rectangle filled with it, and the
 * shape's id is the key under which the picture is found again. Slide labels depend on how many
 * pictures are stored, so pictures have to be added before the labels that name them are built.
 * Values the format cannot hold are refused with an exception while the tags are being built.
 */
#include "create/swf/flash_movie.h"

#include <cstdint>

#include "create/swf/flash_bitmap.h"
#include "create/swf/flash_build_error.h"
#include "create/swf/flash_shapes.h"
#include "create/swf/flash_tags.h"

namespace create {

namespace {

// 65535 is no character to the format (a bitmap fill of it means "no bitmap").
constexpr std::uint32_t kLastCharacterId = 65534;

// A bitmap fill at `scale` (16.16), anchored at the shape's origin.
std::unique_ptr<FlashBitmapFill> ClippedBitmap(std::uint16_t bitmap, std::int32_t scale) {
  return std::make_unique<FlashBitmapFill>(false, bitmap,
                                           FlashMatrix(true, scale, scale, false, 0, 0, 0, 0));
}

}  // namespace

std::int32_t Twips(std::int64_t pixels) {
  // The product is formed in 64 bits so that the range test sees its true value: 107,374,182
  // pixels give 2,147,483,640 twips and pass, one pixel more is refused.
  const std::int64_t twips = pixels * 20;
  if (twips < INT32_MIN || twips > INT32_MAX)
    throw FlashBuildErrorException({}, std::to_string(pixels) + " pixels are beyond the format");
  return std::int32_t(twips);
}

std::int32_t Truncated(double value) {
  // Written so that NaN fails too.
  if (!(value > -2147483649.0 && value < 2147483648.0))
    throw FlashBuildErrorException({}, "a position or scale is beyond the format");
  // The cast drops the fraction, which is why the bounds above lie one beyond the 32-bit range:
  // 2147483647.9 still fits, and -7.9 becomes -7.
  return std::int32_t(value);
}

std::uint16_t FlashMovie::NextCharacterId() {
  // Tested before the increment, so a refused call leaves the counter where it was.
  if (lastId_ >= kLastCharacterId)
    throw FlashBuildErrorException(
        {}, "the movie needs more than " + std::to_string(kLastCharacterId) + " characters");
  return std::uint16_t(++lastId_);
}

void FlashMovie::AddTag(std::unique_ptr<FlashTag> tag) {
  if (tag) sink_.AddTag(std::move(tag));
}

void FlashMovie::ShowFrame() {
  // The header counts frames in 16 bits; stopping here also bounds what a long show builds.
  if (sink_.FrameCount() >= 0xFFFF)
    throw FlashBuildErrorException({}, "the movie needs more than 65,535 frames");
  AddTag(std::make_unique<FlashShowFrame>());
}

void FlashMovie::SetBackgroundColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
  red_ = red;
  green_ = green;
  blue_ = blue;
  AddTag(std::make_unique<FlashSetBackgroundColor>(FlashColor(red, green, blue)));
}

std::uint32_t FlashMovie::GetBackgroundColor() const {
  return std::uint32_t(red_) << 16 | std::uint32_t(green_) << 8 | blue_;
}

const FlashImageInfo& FlashMovie::GetImage(std::uint16_t id) const {
  // Static because the function returns a reference, which has to outlive the call.
  static const FlashImageInfo none;
  const auto found = images_.find(id);
  return found == images_.end() ? none : found->second;
}

std::uint16_t FlashMovie::AddImage(const FlashImageInfo& picture) {
  if (!picture.IsValid()) return 0;
  if (picture.width > kMaxSidePixels || picture.height > kMaxSidePixels)
    throw FlashBuildErrorException(picture.path, "is " + std::to_string(picture.width) + " x " +
                                                     std::to_string(picture.height) +
                                                     " pixels; a movie picture can be at most " +
                                                     std::to_string(kMaxSidePixels) +
                                                     " pixels wide and high");
  auto bitmap =
      std::make_unique<FlashDefineBitsJpeg2>(NextCharacterId(), picture.path, picture.size);
  // The id is read first: once the tag is moved into the sink, `bitmap` is null.
  const std::uint16_t bitmapId = bitmap->GetId();
  AddTag(std::move(bitmap));

  // The shape is filled through the record's bitmapId, so the id goes into a copy before the shape
  // is built. In a new movie the first picture gets bitmap 1 and shape 2, and 2 is returned.
  FlashImageInfo kept = picture;
  kept.bitmapId = bitmapId;
  const std::uint16_t id = AddPictureShape(kept, 0, 0, picture.width, picture.height);
  images_[id] = std::move(kept);
  return id;
}

std::uint16_t FlashMovie::AddPictureShape(const FlashImageInfo& picture, int x, int y, int w,
                                          int h) {
  auto shape = std::make_unique<FlashDefineShape>(
      NextCharacterId(), FlashRect(0, 0, Twips(picture.width), Twips(picture.height)));
  shape->AddFillStyle(ClippedBitmap(kUnusedBitmapId, 10 << 16));
  // At scale 20 one bitmap pixel covers one movie pixel.
  const int fill = shape->AddFillStyle(ClippedBitmap(picture.bitmapId, 20 << 16));
  shape->FinishStyles();
  AddRectangle(*shape, Twips(x), Twips(y), Twips(w), Twips(h), fill);
  const std::uint16_t id = shape->GetId();
  AddTag(std::move(shape));
  return id;
}

std::string FlashMovie::SlideLabel(int n) const {
  const int count = int(images_.size());
  // With five pictures both 0 and 6 give "SLIDE5", so a step back from the first slide wraps to
  // the last while a step past the last stays there. With no pictures the label is "SLIDE0".
  if (n < 1 || n > count) n = count;
  return "SLIDE" + std::to_string(n);
}

void FlashMovie::SlideActions(int previous, int next, int current) {
  auto actions = std::make_unique<FlashDoAction>();
  // SetVariable pops the value and then the name, so the name is pushed first.
  actions->AddAction(std::make_unique<FlashActionPush>("prev"));
  actions->AddAction(std::make_unique<FlashActionPush>(SlideLabel(previous)));
  actions->AddAction(std::make_unique<FlashActionSetVariable>());
  actions->AddAction(std::make_unique<FlashActionPush>("next"));
  actions->AddAction(std::make_unique<FlashActionPush>(SlideLabel(next)));
  actions->AddAction(std::make_unique<FlashActionSetVariable>());
  AddTag(std::move(actions));
  AddTag(std::make_unique<FlashFrameLabel>(SlideLabel(current)));
}

}  // namespace create
