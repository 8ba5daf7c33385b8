#pragma once
// The files of a Photo CD read without the disc maker's toolkit: the disc information of
// INFO.PCD (our own reader of its fixed fields) and the image packs, decoded through
// ImageMagick's Photo CD coder at the base/16 (thumbnail) or base resolution.
//
// INFO.PCD (big-endian): "PHOTO_CD" at 0, the version at 8, the authoring software at 10,
// the 12-byte serial number at 12, the creation and modification times (seconds since
// 1970) at 24 and 28, the number of image packs at 32.
#include <array>
#include <cstdint>
#include <string>

#include "imaging/dib.h"
#include "platform/wintypes.h"

namespace model {

struct PhotoCDInfo {
  std::array<BYTE, 12> serial{};
  std::int64_t created = 0;  // seconds since 1970-01-01
  int imageCount = 0;
};

// False when the file cannot be read whole up to the image count or lacks its signature.
bool ReadPhotoCDInfo(const std::string& path, PhotoCDInfo* info);

// The orientation of an image pack: 0 upright, 1 turned 90 degrees counter-clockwise, 2
// upside down, 3 turned 90 degrees clockwise; -1 when the pack is too short to say.
int PhotoCDOrientation(const std::string& packPath);

// The pack's picture as a 24-bit Dib, turned upright by its orientation; the small form is
// the base/16 resolution (192 x 128), the other the base (768 x 512). False on failure.
bool DecodePhotoCDPack(const std::string& packPath, bool small, imaging::Dib* out);

}  // namespace model
