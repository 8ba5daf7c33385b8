/*
 * Writes the actions that carry data: a code byte, a u16 length that leaves out code and length,
 * then the data.
 */
#include "create/swf/flash_actions.h"

#include "create/swf/flash_build_error.h"

namespace create {

void FlashActionGotoFrame::Write(FlashBuffer& out) const {
  out.WriteU8(0x81);
  out.WriteU16(2);
  out.WriteU16(frame_);
}

// Checking here keeps Write free of failures over length; the longest text is 65,533 bytes.
FlashActionPush::FlashActionPush(std::string text) : text_(std::move(text)) {
  // The record's length (type byte, text, terminating zero) is a u16.
  if (text_.size() + 2 > 0xFFFF)
    throw FlashBuildErrorException({}, "a pushed text of " + std::to_string(text_.size()) +
                                           " bytes is longer than an action holds");
}

void FlashActionPush::Write(FlashBuffer& out) const {
  out.WriteU8(0x96);
  // "stop" gives 4 + 2 = 6.
  out.WriteU16(std::uint32_t(text_.size() + 2));
  out.WriteU8(0x00);  // a string
  out.WriteString(text_, true);
}

void FlashActionGotoFrame2::Write(FlashBuffer& out) const {
  out.WriteU8(0x9F);
  out.WriteU16(1);
  out.WriteU8(flags_);
}

}  // namespace create
