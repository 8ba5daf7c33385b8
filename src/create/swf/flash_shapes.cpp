/*
 * Turns shape records and style lists into the bits of a shape tag. A caller adds fill and line
 * styles, calls FinishStyles, then adds records. FinishStyles moves the styles into shape_, whose
 * counts set the index widths that AddRecord hands to each record. Write builds the body in its
 * own buffer and passes it to WriteTag. Calls out of this order throw std::logic_error.
 */
#include "create/swf/flash_shapes.h"

#include <algorithm>
#include <stdexcept>

#include "create/swf/flash_build_error.h"

namespace create {

namespace {

// An edge states its width less 2 in 4 bits: 2 to 17 bits, so no delta beyond 65,535 twips
// (3,276 pixels). A zero-length edge still takes the 2 bits the field cannot go below.
constexpr int kMinEdgeBits = 2;
constexpr int kMaxEdgeBits = 17;

// One width serves all the deltas of an edge, so the widest decides it; a straight edge leaves c
// and d at 0.
int EdgeBits(std::int64_t a, std::int64_t b, std::int64_t c = 0, std::int64_t d = 0) {
  return CheckedWidth(std::max(SignedWidth(a, b, c, d), kMinEdgeBits), kMaxEdgeBits,
                      "a shape edge");
}

}  // namespace

FlashStyleChangeRecord::FlashStyleChangeRecord(Change change) : change_(change) {
  // The limit is 31 because Write states this width in 5 bits.
  if (change_.moveTo)
    moveBits_ = CheckedWidth(SignedWidth(change_.moveTo->first, change_.moveTo->second), 31,
                             "a shape's move");
}

// At least one field of the change must be set: with none, the six zero flags would read as the
// end record. An index of 0 is still written and selects no style, while an unset one keeps the
// current style.
void FlashStyleChangeRecord::Write(FlashBuffer& out) const {
  out.WriteBits(0, 1);  // TypeFlag: a non-edge record
  out.WriteBits(0, 1);  // StateNewStyles
  out.WriteBits(change_.lineStyle ? 1 : 0, 1);
  out.WriteBits(change_.fillStyle1 ? 1 : 0, 1);
  out.WriteBits(change_.fillStyle0 ? 1 : 0, 1);
  out.WriteBits(change_.moveTo ? 1 : 0, 1);
  if (change_.moveTo) {
    out.WriteBits(moveBits_, 5);
    out.WriteBits(change_.moveTo->first, moveBits_);
    out.WriteBits(change_.moveTo->second, moveBits_);
  }
  // The indexes go out as fill 0, fill 1, line, the reverse of their flags.
  if (change_.fillStyle0) out.WriteBits(*change_.fillStyle0, fillBits_);
  if (change_.fillStyle1) out.WriteBits(*change_.fillStyle1, fillBits_);
  if (change_.lineStyle) out.WriteBits(*change_.lineStyle, lineBits_);
}

FlashStraightEdgeRecord::FlashStraightEdgeRecord(std::int32_t dx, std::int32_t dy)
    : dx_(dx), dy_(dy), bits_(EdgeBits(dx, dy)) {}

void FlashStraightEdgeRecord::Write(FlashBuffer& out) const {
  out.WriteBits(1, 1);  // TypeFlag: an edge
  out.WriteBits(1, 1);  // StraightFlag
  // A width of 2 is stored as 0 and 17 as 15, the most 4 bits hold.
  out.WriteBits(bits_ - 2, 4);
  const bool general = dx_ != 0 && dy_ != 0;
  out.WriteBits(general ? 1 : 0, 1);
  if (general) {
    out.WriteBits(dx_, bits_);
    out.WriteBits(dy_, bits_);
    return;
  }
  // Only the non-zero delta is written. An edge of (0, 0) counts as vertical with length 0.
  const bool vertical = dx_ == 0;
  out.WriteBits(vertical ? 1 : 0, 1);
  out.WriteBits(vertical ? dy_ : dx_, bits_);
}

// The control point is relative to the edge's start, the anchor to the control point.
FlashCurvedEdgeRecord::FlashCurvedEdgeRecord(std::int32_t controlDx, std::int32_t controlDy,
                                             std::int32_t anchorDx, std::int32_t anchorDy)
    : controlDx_(controlDx),
      controlDy_(controlDy),
      anchorDx_(anchorDx),
      anchorDy_(anchorDy),
      bits_(EdgeBits(controlDx, controlDy, anchorDx, anchorDy)) {}

void FlashCurvedEdgeRecord::Write(FlashBuffer& out) const {
  out.WriteBits(1, 1);  // TypeFlag: an edge
  out.WriteBits(0, 1);  // StraightFlag: curved
  out.WriteBits(bits_ - 2, 4);
  out.WriteBits(controlDx_, bits_);
  out.WriteBits(controlDy_, bits_);
  out.WriteBits(anchorDx_, bits_);
  out.WriteBits(anchorDy_, bits_);
}

void FlashEndShapeRecord::Write(FlashBuffer& out) const {
  // A zero type flag and five zero state flags mark the end.
  out.WriteBits(0, 6);
  out.Align();
}

// The counts come from the members, as the parameters have already been moved from; fills_ and
// lines_ must stay declared before the widths.
FlashShapeWithStyle::FlashShapeWithStyle(FlashFillStyleArray fills, FlashLineStyleArray lines)
    : fills_(std::move(fills)),
      lines_(std::move(lines)),
      fillBits_(CheckedWidth(BitWidth(fills_.Count(), 0), 15, "a shape's fill styles")),
      lineBits_(CheckedWidth(BitWidth(lines_.Count(), 0), 15, "a shape's line styles")) {}

void FlashShapeWithStyle::AddRecord(std::unique_ptr<FlashShapeRecord> record) {
  record->SetFillBits(fillBits_);
  record->SetLineBits(lineBits_);
  records_.push_back(std::move(record));
}

// No end record is added here, so the last record added must be a FlashEndShapeRecord.
void FlashShapeWithStyle::Write(FlashBuffer& out) const {
  fills_.Write(out);
  lines_.Write(out);
  out.WriteBits(fillBits_, 4);
  out.WriteBits(lineBits_, 4);
  for (const auto& record : records_) record->Write(out);
  out.Align();
}

FlashDefineShape::FlashDefineShape(int code, std::uint16_t id, FlashRect bounds)
    : FlashCharacterTag(id), code_(code), bounds_(bounds) {}

int FlashDefineShape::AddFillStyle(std::unique_ptr<FlashFillStyle> style) {
  if (shape_) throw std::logic_error("a fill style added after the shape's styles were finished");
  return int(fills_.Add(std::move(style)));
}

int FlashDefineShape::AddLine(FlashLineStyle style) {
  if (shape_) throw std::logic_error("a line style added after the shape's styles were finished");
  return int(lines_.Add(style));
}

void FlashDefineShape::FinishStyles() {
  // A repeated call must do nothing: it would replace shape_ with one made from moved-from arrays
  // and lose its records.
  if (!shape_) shape_.emplace(std::move(fills_), std::move(lines_));
}

void FlashDefineShape::AddRecord(std::unique_ptr<FlashShapeRecord> record) {
  if (!shape_) throw std::logic_error("a shape record added before the shape's styles");
  shape_->AddRecord(std::move(record));
}

void FlashDefineShape::Write(FlashBuffer& out) const {
  if (!shape_) throw std::logic_error("a shape written before its styles were finished");
  FlashBuffer body;
  body.WriteU16(GetId());
  bounds_.Write(body);
  shape_->Write(body);
  WriteTag(out, code_, body);
}

int FlashDefineShape3::AddSolidFill(FlashColor color) {
  color.hasAlpha = true;
  return AddFillStyle(std::make_unique<FlashSolidFill>(color));
}

int FlashDefineShape3::AddLineStyle(std::uint16_t width, FlashColor color) {
  color.hasAlpha = true;
  return AddLine(FlashLineStyle(width, color));
}

// Needs FinishStyles first, and closes the shape, so nothing may follow. With x = y = 0, w = 200,
// h = 100 the pen runs (200,100), (0,100), (0,0), (200,0), (200,100). That is clockwise with y
// downwards, which keeps the inside on the right, the side fillStyle1 paints.
void AddRectangle(FlashDefineShape& shape, std::int32_t x, std::int32_t y, std::int32_t w,
                  std::int32_t h, int fill) {
  FlashStyleChangeRecord::Change change;
  change.lineStyle = 0;
  change.fillStyle1 = fill;
  change.moveTo = {x + w, y + h};
  shape.AddRecord(std::make_unique<FlashStyleChangeRecord>(change));
  shape.AddRecord(std::make_unique<FlashStraightEdgeRecord>(-w, 0));
  shape.AddRecord(std::make_unique<FlashStraightEdgeRecord>(0, -h));
  shape.AddRecord(std::make_unique<FlashStraightEdgeRecord>(w, 0));
  shape.AddRecord(std::make_unique<FlashStraightEdgeRecord>(0, h));
  shape.AddRecord(std::make_unique<FlashEndShapeRecord>());
}

}  // namespace create
