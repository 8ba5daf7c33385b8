#pragma once
// The records every shape and placement is made of: RECT, MATRIX, colours, the colour
// transform with alpha, fill and line styles and their arrays. Each writes itself into a
// FlashBuffer in the format's order; every variable field width follows SignedWidth.
// Coordinates are twips (1/20 pixel), scales and skews 16.16 fixed point, colour-transform
// terms 8.8 fixed point.
#include <cstdint>
#include <memory>
#include <vector>

#include "create/swf/flash_buffer.h"

namespace create {

struct FlashRect {
  FlashRect(std::int32_t xmin, std::int32_t ymin, std::int32_t xmax, std::int32_t ymax);
  void Write(FlashBuffer& out) const;

  std::int32_t xmin, ymin, xmax, ymax;
  int bits;
};

class FlashMatrix {
 public:
  FlashMatrix(bool hasScale, std::int32_t scaleX, std::int32_t scaleY, bool hasRotate,
              std::int32_t skew0, std::int32_t skew1, std::int32_t translateX,
              std::int32_t translateY);
  // A matrix of a translation alone.
  static FlashMatrix Translation(std::int32_t x, std::int32_t y);
  static FlashMatrix Identity();
  // Written then as one zero byte.
  void SetIdentity() { identity_ = true; }
  void Write(FlashBuffer& out) const;

  bool HasScale() const { return hasScale_; }
  std::int32_t ScaleX() const { return scaleX_; }
  std::int32_t ScaleY() const { return scaleY_; }
  std::int32_t TranslateX() const { return translateX_; }
  std::int32_t TranslateY() const { return translateY_; }

 private:
  bool hasScale_, hasRotate_;
  std::int32_t scaleX_, scaleY_, skew0_, skew1_, translateX_, translateY_;
  int scaleBits_, rotateBits_, translateBits_;
  bool identity_ = false;
};

struct FlashColor {
  FlashColor(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
      : red(r), green(g), blue(b), alpha(a) {}
  void Write(FlashBuffer& out) const;

  std::uint8_t red, green, blue, alpha;
  bool hasAlpha = false;  // the alpha byte is written (shapes of code 32 and their lines)
};

// CXFORMWITHALPHA. The program only multiplies: (255, 255, 255, alpha) for partial
// transparency, or no terms at all, which leaves colours as they are.
class FlashColorTransformAlpha {
 public:
  FlashColorTransformAlpha(bool hasMultiply, bool hasAdd, std::int32_t addRed,
                           std::int32_t addGreen, std::int32_t addBlue, std::int32_t addAlpha,
                           std::int32_t mulRed, std::int32_t mulGreen, std::int32_t mulBlue,
                           std::int32_t mulAlpha);
  // Multiply terms (255, 255, 255, alpha).
  static FlashColorTransformAlpha Alpha(std::int32_t alpha);
  // No terms.
  static FlashColorTransformAlpha None();
  void Write(FlashBuffer& out) const;

 private:
  bool hasMultiply_, hasAdd_;
  std::int32_t add_[4], mul_[4];
  int bits_;
};

class FlashFillStyle {
 public:
  virtual ~FlashFillStyle() = default;
  virtual void Write(FlashBuffer& out) const = 0;
};

class FlashSolidFill : public FlashFillStyle {
 public:
  explicit FlashSolidFill(FlashColor color) : color_(color) {}
  void Write(FlashBuffer& out) const override;

 private:
  FlashColor color_;
};

class FlashBitmapFill : public FlashFillStyle {
 public:
  FlashBitmapFill(bool repeat, std::uint16_t bitmapId, FlashMatrix matrix)
      : repeat_(repeat), bitmapId_(bitmapId), matrix_(matrix) {}
  void Write(FlashBuffer& out) const override;

 private:
  bool repeat_;
  std::uint16_t bitmapId_;
  FlashMatrix matrix_;
};

class FlashLineStyle {
 public:
  FlashLineStyle(std::uint16_t width, FlashColor color) : width_(width), color_(color) {}
  void Write(FlashBuffer& out) const;

 private:
  std::uint16_t width_;
  FlashColor color_;
};

// A count (one byte below 255, else FF and a u16), then each style.
class FlashFillStyleArray {
 public:
  std::size_t Add(std::unique_ptr<FlashFillStyle> style);
  std::size_t Count() const { return styles_.size(); }
  void Write(FlashBuffer& out) const;

 private:
  std::vector<std::unique_ptr<FlashFillStyle>> styles_;
};

class FlashLineStyleArray {
 public:
  std::size_t Add(FlashLineStyle style);
  std::size_t Count() const { return styles_.size(); }
  void Write(FlashBuffer& out) const;

 private:
  std::vector<FlashLineStyle> styles_;
};

}  // namespace create
