/*
 * Wraps a JPEG file in a bitmap tag; the splice adds the file's size to the tag's length without
 * reading it.
 */
#include "create/swf/flash_bitmap.h"

#include "create/swf/flash_tags.h"

namespace create {

void FlashDefineBitsJpeg2::Write(FlashBuffer& out) const {
  FlashBuffer body;
  body.WriteU16(GetId());
  for (const std::uint8_t byte : {0xFF, 0xD9, 0xFF, 0xD8}) body.WriteU8(byte);
  body.AddSplice(size_, path_);
  body.WriteU8(0xFF);
  body.WriteU8(0xD9);
  WriteTag(out, kTagDefineBitsJpeg2, body);
}

}  // namespace create
