#pragma once
// One prepared picture page: a JPEG file on disk and what its page shows.
#include <cstdint>
#include <string>

namespace create {

struct PDFImageEntry {
  std::int32_t bitsPerComponent = 8;
  std::int32_t colourKind = 0;  // 1 for a grey image, 0 for colour
  std::int32_t width = 0, height = 0;
  std::int32_t byteSize = 0;  // of the JPEG file
  std::int32_t transitionStyle = 0;
  std::int32_t transitionTime = 2;  // seconds; a transition only from 1
  std::int32_t displayTime = 2;     // seconds
  std::string jpegPath;
};

}  // namespace create
