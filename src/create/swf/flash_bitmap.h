#pragma once
// DefineBitsJPEG2: a slide's JPEG file as a bitmap character. The file goes in whole, neither
// parsed nor split; its bytes are spliced in when the movie is written.
#include <cstdint>
#include <string>

#include "create/swf/flash_tag.h"

namespace create {

class FlashDefineBitsJpeg2 : public FlashCharacterTag {
 public:
  FlashDefineBitsJpeg2(std::uint16_t id, std::string path, std::uint32_t size)
      : FlashCharacterTag(id), path_(std::move(path)), size_(size) {}
  // CharacterId, FF D9 FF D8, the JPEG file, FF D9: 8 bytes plus the file.
  void Write(FlashBuffer& out) const override;

 private:
  std::string path_;
  std::uint32_t size_;
};

}  // namespace create
