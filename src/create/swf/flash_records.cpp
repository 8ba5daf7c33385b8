/*
 * Packs the format's small records (rectangles, matrices, colours, fills and style lists) into a
 * buffer. The bit-packed ones work out a common field width in their constructor and use it again
 * in Write, so a value too wide for the format is refused when the record is made, not halfway
 * through the output. They end with an alignment, since the next record starts on a byte. The
 * style lists number their entries from 1 in the order they were added.
 */
#include "create/swf/flash_records.h"

#include <algorithm>
#include <string>

#include "create/swf/flash_build_error.h"

namespace create {

namespace {

// The widest field a 5-bit (or 4-bit) width field can state.
constexpr int kMax5BitWidth = 31;
// A 4-bit width field can state at most 15.
constexpr int kMax4BitWidth = 15;

// Style counts: one byte below 255, else FF and a u16.
void WriteStyleCount(FlashBuffer& out, std::size_t count) {
  if (count > 0xFFFF)
    throw FlashBuildErrorException(
        {}, std::to_string(count) + " styles in one shape are more than the format holds");
  // FF marks the long form, so 255 itself needs it: 254 is written as FE, 255 as FF FF 00 and 300
  // as FF 2C 01.
  if (count < 0xFF) {
    out.WriteU8(std::uint32_t(count));
  } else {
    out.WriteU8(0xFF);
    out.WriteU16(std::uint32_t(count));
  }
}

}  // namespace

FlashRect::FlashRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
    : xmin(x0),
      ymin(y0),
      xmax(x1),
      ymax(y1),
      bits(CheckedWidth(SignedWidth(x0, x1, y0, y1), kMax5BitWidth, "a rectangle")) {}

// Both x values go out before the y values, unlike the order of the constructor's arguments.
// Bounds of 0, 0, 800, 800 need 11 bits a field, sign included: 5 + 44 = 49 bits, padded to 7
// bytes.
void FlashRect::Write(FlashBuffer& out) const {
  out.WriteBits(bits, 5);
  out.WriteBits(xmin, bits);
  out.WriteBits(xmax, bits);
  out.WriteBits(ymin, bits);
  out.WriteBits(ymax, bits);
  out.Align();
}

// Each pair shares the width of its wider member. The widths are checked even when a flag leaves
// the pair out of the output, so callers pass 0 for what they do not use.
FlashMatrix::FlashMatrix(bool hasScale, std::int32_t scaleX, std::int32_t scaleY, bool hasRotate,
                         std::int32_t skew0, std::int32_t skew1, std::int32_t translateX,
                         std::int32_t translateY)
    : hasScale_(hasScale),
      hasRotate_(hasRotate),
      scaleX_(scaleX),
      scaleY_(scaleY),
      skew0_(skew0),
      skew1_(skew1),
      translateX_(translateX),
      translateY_(translateY),
      scaleBits_(CheckedWidth(SignedWidth(scaleX, scaleY), kMax5BitWidth, "a matrix's scale")),
      rotateBits_(CheckedWidth(SignedWidth(skew0, skew1), kMax5BitWidth, "a matrix's skew")),
      translateBits_(CheckedWidth(SignedWidth(translateX, translateY), kMax5BitWidth,
                                  "a matrix's translation")) {}

FlashMatrix FlashMatrix::Translation(std::int32_t x, std::int32_t y) {
  return FlashMatrix(false, 0, 0, false, 0, 0, x, y);
}

FlashMatrix FlashMatrix::Identity() {
  FlashMatrix matrix(false, 0, 0, false, 0, 0, 0, 0);
  // Identity is a mark on the matrix and is not deduced from its values.
  matrix.SetIdentity();
  return matrix;
}

void FlashMatrix::Write(FlashBuffer& out) const {
  if (identity_) {
    // One zero byte is a complete matrix: no scale, no rotation, a 5-bit translation width of 0
    // and one bit of padding. An absent scale means 1, not 0.
    out.WriteU8(0);
    return;
  }
  out.WriteBits(hasScale_ ? 1 : 0, 1);
  if (hasScale_) {
    out.WriteBits(scaleBits_, 5);
    out.WriteBits(scaleX_, scaleBits_);
    out.WriteBits(scaleY_, scaleBits_);
  }
  out.WriteBits(hasRotate_ ? 1 : 0, 1);
  if (hasRotate_) {
    out.WriteBits(rotateBits_, 5);
    out.WriteBits(skew0_, rotateBits_);
    out.WriteBits(skew1_, rotateBits_);
  }
  out.WriteBits(translateBits_, 5);
  out.WriteBits(translateX_, translateBits_);
  out.WriteBits(translateY_, translateBits_);
  out.Align();
}

void FlashColor::Write(FlashBuffer& out) const {
  out.WriteU8(red);
  out.WriteU8(green);
  out.WriteU8(blue);
  // The format has colours of three and of four bytes, and a reader knows which to expect from the
  // tag, so hasAlpha has to suit the tag the colour is written into.
  if (hasAlpha) out.WriteU8(alpha);
}

// The flags name multiply first, but the terms that follow start with the add group; swapping the
// two groups would still compile.
FlashColorTransformAlpha::FlashColorTransformAlpha(bool hasMultiply, bool hasAdd,
                                                   std::int32_t addRed, std::int32_t addGreen,
                                                   std::int32_t addBlue, std::int32_t addAlpha,
                                                   std::int32_t mulRed, std::int32_t mulGreen,
                                                   std::int32_t mulBlue, std::int32_t mulAlpha)
    : hasMultiply_(hasMultiply),
      hasAdd_(hasAdd),
      add_{addRed, addGreen, addBlue, addAlpha},
      mul_{mulRed, mulGreen, mulBlue, mulAlpha},
      // The width covers all eight terms, whether written or not.
      bits_(CheckedWidth(std::max(SignedWidth(addRed, addGreen, addBlue, addAlpha),
                                  SignedWidth(mulRed, mulGreen, mulBlue, mulAlpha)),
                         kMax4BitWidth, "a colour transform")) {}

FlashColorTransformAlpha FlashColorTransformAlpha::Alpha(std::int32_t alpha) {
  // The terms are fractions of 256, so 255 keeps the colours all but unchanged. The value 255
  // needs 9 bits with its sign; Alpha(63) thus takes 2 + 4 + 36 = 42 bits, or 6 bytes.
  return FlashColorTransformAlpha(true, false, 0, 0, 0, 0, 255, 255, 255, alpha);
}

FlashColorTransformAlpha FlashColorTransformAlpha::None() {
  return FlashColorTransformAlpha(false, false, 0, 0, 0, 0, 0, 0, 0, 0);
}

void FlashColorTransformAlpha::Write(FlashBuffer& out) const {
  // The add flag comes before the multiply flag, yet the multiply terms come before the add terms.
  // The format fixes both orders.
  out.WriteBits(hasAdd_ ? 1 : 0, 1);
  out.WriteBits(hasMultiply_ ? 1 : 0, 1);
  out.WriteBits(bits_, 4);
  if (hasMultiply_)
    for (const std::int32_t term : mul_) out.WriteBits(term, bits_);
  if (hasAdd_)
    for (const std::int32_t term : add_) out.WriteBits(term, bits_);
  out.Align();
}

void FlashSolidFill::Write(FlashBuffer& out) const {
  out.WriteU8(0x00);
  color_.Write(out);
}

void FlashBitmapFill::Write(FlashBuffer& out) const {
  // The type byte selects a tiled (0x40) or a clipped (0x41) bitmap and tells the reader that a
  // bitmap id and a matrix follow instead of a colour.
  out.WriteU8(repeat_ ? 0x40 : 0x41);
  out.WriteU16(bitmapId_);
  matrix_.Write(out);
}

void FlashLineStyle::Write(FlashBuffer& out) const {
  out.WriteU16(width_);
  color_.Write(out);
}

std::size_t FlashFillStyleArray::Add(std::unique_ptr<FlashFillStyle> style) {
  styles_.push_back(std::move(style));
  // The size after the push is the new style's number, 1 for the first, because shape records use
  // 0 for "no fill".
  return styles_.size();
}

void FlashFillStyleArray::Write(FlashBuffer& out) const {
  WriteStyleCount(out, styles_.size());
  for (const auto& style : styles_) style->Write(out);
}

std::size_t FlashLineStyleArray::Add(FlashLineStyle style) {
  styles_.push_back(style);
  return styles_.size();
}

void FlashLineStyleArray::Write(FlashBuffer& out) const {
  // An empty list still writes its count, a single 0 byte, which the reader needs to find what
  // comes next.
  WriteStyleCount(out, styles_.size());
  for (const FlashLineStyle& style : styles_) style.Write(out);
}

}  // namespace create
