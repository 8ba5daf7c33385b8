// The image packs of a Photo CD decoded through ImageMagick's Photo CD coder: the one caller of
// ImageMagick, in the module "photo_cd_decode" (platform/modules.h), so that the program
// starts without it.
#include <Magick++.h>

#include <mutex>

#include "model/photodisc/photo_cd_calls.h"

namespace model {
namespace {

void InitializeMagickOnce() {
  static std::once_flag once;
  std::call_once(once, [] { Magick::InitializeMagick(nullptr); });
}

bool DecodePixels(const std::string& packPath, bool small, int& width, int& height,
                  std::vector<BYTE>& bgr) {
  InitializeMagickOnce();
  try {
    Magick::Image picture;
    // The coder picks the resolution by scene: 1 is base/16, 3 the base. It turns the
    // picture upright by the pack's orientation itself.
    picture.read("PCD:" + packPath + (small ? "[1]" : "[3]"));
    width = int(picture.columns());
    height = int(picture.rows());
    bgr.resize(size_t(width) * 3 * size_t(height));
    if (!bgr.empty())
      picture.write(0, 0, size_t(width), size_t(height), "BGR", Magick::CharPixel, bgr.data());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

constexpr PhotoCDCalls kCalls{&DecodePixels};

}  // namespace
}  // namespace model

extern "C" __attribute__((visibility("default"))) const void* picora_photo_cd_calls() {
  return &model::kCalls;
}
