#pragma once
// The Photo CD packs of photo_cd_files.h are decoded in the module "photo_cd_decode"
// (platform/modules.h), the one part of the program that links ImageMagick: this is the table
// of calls it hands the program.
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace model {

struct PhotoCDCalls {
  // The pack's picture at base/16 (small) or base resolution, upright, as rows of 8-bit BGR
  // from the top; false when the coder cannot read it.
  bool (*decodePixels)(const std::string& packPath, bool small, int& width, int& height,
                       std::vector<BYTE>& bgr);
};

inline constexpr const char* kPhotoCDModule = "photo_cd_decode";
inline constexpr const char* kPhotoCDEntry = "picora_photo_cd_calls";

}  // namespace model
