/*
 * Writes a button tag: its id and menu flag, the records that place characters in its states, then
 * the actions run on its conditions. Records and actions are first written to buffers of their
 * own, because the u16 offsets before them state their sizes. The offsets chain the parts
 * together, and an offset of 0 marks the last condition action.
 */
#include "create/swf/flash_button.h"

#include "create/swf/flash_build_error.h"
#include "create/swf/flash_tags.h"

namespace create {

namespace {

// Offsets and sizes inside a button are u16.
std::uint32_t CheckedU16(std::uint64_t value, const char* what) {
  if (value > 0xFFFF)
    throw FlashBuildErrorException({}, std::string(what) + " of " + std::to_string(value) +
                                           " bytes is longer than a button holds");
  return std::uint32_t(value);
}

}  // namespace

FlashButtonRecord::FlashButtonRecord(bool hitTest, bool down, bool over, bool up,
                                     std::uint16_t character, std::uint16_t depth,
                                     FlashMatrix matrix, FlashColorTransformAlpha transform)
    : hitTest_(hitTest),
      down_(down),
      over_(over),
      up_(up),
      character_(character),
      depth_(depth),
      matrix_(matrix),
      transform_(transform) {}

// Four zero bits and the four state flags make up one byte: hit test and up together give 0x09. At
// least one state must be set, since a first byte of 0 reads as the end of the records.
void FlashButtonRecord::Write(FlashBuffer& out) const {
  out.WriteBits(0, 4);
  out.WriteBits(hitTest_ ? 1 : 0, 1);
  out.WriteBits(down_ ? 1 : 0, 1);
  out.WriteBits(over_ ? 1 : 0, 1);
  out.WriteBits(up_ ? 1 : 0, 1);
  out.WriteU16(character_);
  out.WriteU16(depth_);
  matrix_.Write(out);
  transform_.Write(out);
}

// Calls add up. Kind 2 sets 0x80, kind 3 0x40 and so on down to 0x01 for kind 9; kind 1 sets
// 0x0100, and other kinds change nothing.
void FlashButtonCondAction::SetCondition(int kind) {
  if (kind >= 2 && kind <= 9) conditions_ |= std::uint16_t(0x80 >> (kind - 2));
  if (kind == 1) conditions_ |= 0x0100;
}

void FlashButtonCondAction::AddAction(std::unique_ptr<FlashAction> action) {
  actions_.push_back(std::move(action));
}

void FlashButtonCondAction::Write(FlashBuffer& out, bool last) const {
  FlashBuffer actions;
  for (const auto& action : actions_) action->Write(actions);
  actions.Align();
  // Counts this field, the conditions, the actions and the closing zero: a single one-byte action
  // gives 2 + 2 + 1 + 1 = 6.
  out.WriteU16(last ? 0 : CheckedU16(2 + 2 + actions.Length() + 1, "a condition action"));
  out.WriteU16(conditions_);
  out.Append(actions);
  out.WriteU8(0x00);
}

void FlashDefineButton2::AddRecord(FlashButtonRecord record) {
  records_.push_back(record);
}

void FlashDefineButton2::AddCondAction(std::unique_ptr<FlashButtonCondAction> action) {
  actions_.push_back(std::move(action));
}

void FlashDefineButton2::Write(FlashBuffer& out) const {
  FlashBuffer records;
  for (const FlashButtonRecord& record : records_) record.Write(records);
  records.WriteU8(0x00);  // end of button records
  FlashBuffer body;
  body.WriteU16(GetId());
  body.WriteU8(trackAsMenu_ ? 1 : 0);
  // Counted from this field to the first condition action.
  body.WriteU16(CheckedU16(2 + records.Length(), "a button's records"));
  body.Append(records);
  // Only the final action may be written as last, because its zero offset ends the chain.
  for (std::size_t i = 0; i < actions_.size(); ++i)
    actions_[i]->Write(body, i + 1 == actions_.size());
  WriteTag(out, kTagDefineButton2, body);
}

}  // namespace create
