#pragma once
// Shapes: the shape records (style change, straight and curved edges, end), SHAPEWITHSTYLE,
// and the two shape tags, DefineShape (code 2, colours without alpha) and DefineShape3
// (code 32, colours with alpha). Every visible thing of a slide-show movie is one of these.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "create/swf/flash_records.h"
#include "create/swf/flash_tag.h"

namespace create {

class FlashShapeRecord {
 public:
  virtual ~FlashShapeRecord() = default;
  virtual void Write(FlashBuffer& out) const = 0;
  // The index widths of the shape the record belongs to; only a style change uses them.
  virtual void SetFillBits(int) {}
  virtual void SetLineBits(int) {}
};

// Selects styles (1-based indexes; 0 is none) and moves the pen. New style arrays in the
// middle of a shape are never needed here and never written.
class FlashStyleChangeRecord : public FlashShapeRecord {
 public:
  struct Change {
    std::optional<int> lineStyle, fillStyle1, fillStyle0;
    std::optional<std::pair<std::int32_t, std::int32_t>> moveTo;  // twips
  };
  explicit FlashStyleChangeRecord(Change change);
  void Write(FlashBuffer& out) const override;
  void SetFillBits(int bits) override { fillBits_ = bits; }
  void SetLineBits(int bits) override { lineBits_ = bits; }

 private:
  Change change_;
  int moveBits_ = 0;
  int fillBits_ = 0, lineBits_ = 0;
};

// dx 0 gives a vertical line, dy 0 a horizontal one, both non-zero a general line.
class FlashStraightEdgeRecord : public FlashShapeRecord {
 public:
  FlashStraightEdgeRecord(std::int32_t dx, std::int32_t dy);
  void Write(FlashBuffer& out) const override;

 private:
  std::int32_t dx_, dy_;
  int bits_;
};

class FlashCurvedEdgeRecord : public FlashShapeRecord {
 public:
  FlashCurvedEdgeRecord(std::int32_t controlDx, std::int32_t controlDy, std::int32_t anchorDx,
                        std::int32_t anchorDy);
  void Write(FlashBuffer& out) const override;

 private:
  std::int32_t controlDx_, controlDy_, anchorDx_, anchorDy_;
  int bits_;
};

class FlashEndShapeRecord : public FlashShapeRecord {
 public:
  void Write(FlashBuffer& out) const override;
};

class FlashShapeWithStyle {
 public:
  FlashShapeWithStyle(FlashFillStyleArray fills, FlashLineStyleArray lines);
  void AddRecord(std::unique_ptr<FlashShapeRecord> record);
  void Write(FlashBuffer& out) const;
  int FillBits() const { return fillBits_; }
  int LineBits() const { return lineBits_; }

 private:
  FlashFillStyleArray fills_;
  FlashLineStyleArray lines_;
  int fillBits_, lineBits_;
  std::vector<std::unique_ptr<FlashShapeRecord>> records_;
};

// A shape tag: styles are collected first, FinishStyles fixes them, records come after.
class FlashDefineShape : public FlashCharacterTag {
 public:
  FlashDefineShape(std::uint16_t id, FlashRect bounds) : FlashDefineShape(2, id, bounds) {}
  // Appends a fill style; its 1-based index.
  int AddFillStyle(std::unique_ptr<FlashFillStyle> style);
  void FinishStyles();
  // Gives the record the shape's index widths and appends it.
  void AddRecord(std::unique_ptr<FlashShapeRecord> record);
  void Write(FlashBuffer& out) const override;

 protected:
  FlashDefineShape(int code, std::uint16_t id, FlashRect bounds);
  int AddLine(FlashLineStyle style);

 private:
  int code_;
  FlashRect bounds_;
  FlashFillStyleArray fills_;
  FlashLineStyleArray lines_;
  std::optional<FlashShapeWithStyle> shape_;  // once the styles are finished
};

class FlashDefineShape3 : public FlashDefineShape {
 public:
  FlashDefineShape3(std::uint16_t id, FlashRect bounds) : FlashDefineShape(32, id, bounds) {}
  // The colour is written with its alpha; the style's index.
  int AddSolidFill(FlashColor color);
  int AddLineStyle(std::uint16_t width, FlashColor color);
};

// The rectangle of w x h twips with its corner at (x, y), filled with fill style `fill`:
// a style change (no line, the fill, a move to the far corner), four edges, the end.
void AddRectangle(FlashDefineShape& shape, std::int32_t x, std::int32_t y, std::int32_t w,
                  std::int32_t h, int fill);

}  // namespace create
