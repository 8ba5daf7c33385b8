/*
 * Writes the tags that control frames, the display list and actions. Except for ShowFrame, which
 * is a bare header, each Write fills a local buffer and hands it to WriteTag, which needs the
 * finished length for the header. PlaceObject2 objects come from Place, Move or Clip, which differ
 * only in the optional fields they set; Write derives its flags from those.
 */
#include "create/swf/flash_tags.h"

namespace create {

void FlashShowFrame::Write(FlashBuffer& out) const {
  out.WriteTagHeader(kTagShowFrame, 0, nullptr);
}

FlashSetBackgroundColor::FlashSetBackgroundColor(FlashColor color) : color_(color) {
  // This tag's colour is three bytes, so any alpha setting of the caller is dropped.
  color_.hasAlpha = false;
}

void FlashSetBackgroundColor::Write(FlashBuffer& out) const {
  FlashBuffer body;
  color_.Write(body);
  WriteTag(out, kTagSetBackgroundColor, body);
}

std::unique_ptr<FlashPlaceObject2> FlashPlaceObject2::Place(
    std::uint16_t depth, std::uint16_t character, std::optional<FlashColorTransformAlpha> transform,
    std::optional<std::uint16_t> ratio) {
  Fields fields;
  fields.depth = depth;
  fields.character = character;
  fields.matrix = FlashMatrix::Identity();
  fields.colorTransform = transform;
  fields.ratio = ratio;
  return std::make_unique<FlashPlaceObject2>(std::move(fields));
}

std::unique_ptr<FlashPlaceObject2> FlashPlaceObject2::Move(
    std::uint16_t depth, std::optional<FlashMatrix> matrix,
    std::optional<FlashColorTransformAlpha> transform) {
  // No character is set, so the one at the depth stays; an unset matrix or transform leaves the
  // current one in force.
  Fields fields;
  fields.move = true;
  fields.depth = depth;
  fields.matrix = matrix;
  fields.colorTransform = transform;
  return std::make_unique<FlashPlaceObject2>(std::move(fields));
}

std::unique_ptr<FlashPlaceObject2> FlashPlaceObject2::Clip(std::uint16_t depth,
                                                           std::uint16_t character,
                                                           std::uint16_t clipDepth) {
  Fields fields;
  fields.depth = depth;
  fields.character = character;
  fields.clipDepth = clipDepth;
  return std::make_unique<FlashPlaceObject2>(std::move(fields));
}

void FlashPlaceObject2::Write(FlashBuffer& out) const {
  FlashBuffer body;
  // The eight flags fill one byte, highest bit first, and must agree with the fields below. A
  // Place with a colour transform gives 0x0E, a Move with only a matrix 0x05, a Clip 0x42.
  body.WriteBits(0, 1);  // HasClipActions
  body.WriteBits(fields_.clipDepth ? 1 : 0, 1);
  body.WriteBits(0, 1);  // HasName
  body.WriteBits(fields_.ratio ? 1 : 0, 1);
  body.WriteBits(fields_.colorTransform ? 1 : 0, 1);
  body.WriteBits(fields_.matrix ? 1 : 0, 1);
  body.WriteBits(fields_.character ? 1 : 0, 1);
  body.WriteBits(fields_.move ? 1 : 0, 1);
  body.WriteU16(fields_.depth);
  if (fields_.character) body.WriteU16(*fields_.character);
  if (fields_.matrix) fields_.matrix->Write(body);
  if (fields_.colorTransform) fields_.colorTransform->Write(body);
  if (fields_.ratio) body.WriteU16(*fields_.ratio);
  // The clip depth goes last although its flag comes second.
  if (fields_.clipDepth) body.WriteU16(*fields_.clipDepth);
  WriteTag(out, kTagPlaceObject2, body);
}

void FlashRemoveObject2::Write(FlashBuffer& out) const {
  FlashBuffer body;
  // The depth alone identifies what to remove.
  body.WriteU16(depth_);
  WriteTag(out, kTagRemoveObject2, body);
}

void FlashFrameLabel::Write(FlashBuffer& out) const {
  FlashBuffer body;
  body.WriteString(label_, true);
  WriteTag(out, kTagFrameLabel, body);
}

// Actions are written in the order added; the pointer must not be null, as Write dereferences it.
void FlashDoAction::AddAction(std::unique_ptr<FlashAction> action) {
  actions_.push_back(std::move(action));
}

void FlashDoAction::Write(FlashBuffer& out) const {
  FlashBuffer body;
  for (const auto& action : actions_) action->Write(body);
  body.WriteU8(0x00);  // end of actions
  WriteTag(out, kTagDoAction, body);
}

}  // namespace create
