// The conversion rules of the MPV and HighMAT layouts.
#include "disc/transcode/media_rules.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace disc {

namespace {

// Each listed name goes through TypeCode, so names and file types are compared as codes.
bool OneOf(std::uint32_t code, std::initializer_list<const char*> types) {
  for (const char* type : types) {
    if (TypeCode(type) == code) return true;
  }
  return false;
}

int RoundUpTo4(int value) {
  // Adding 3 before the division rounds up: 637 becomes 640, while 640 stays. Zero and negative
  // sizes give 0.
  return value <= 0 ? 0 : (value + 3) / 4 * 4;
}

}  // namespace

// Types on the layout's list are kept and others converted: audio of type "WAV" stays, "OGG" goes
// to WMA. Without a type code nothing is converted.
MediaConversion MpvConversion(MediaClass kind, std::optional<std::uint32_t> typeCode) {
  if (!typeCode) return MediaConversion::kNone;
  switch (kind) {
    case MediaClass::kVideo:
      return OneOf(*typeCode, {"AVI", "QT", "MPG", "WMV", "MOV"}) ? MediaConversion::kNone
                                                                  : MediaConversion::kToWmv;
    case MediaClass::kAudio:
      return OneOf(*typeCode, {"MP3", "WMA", "WAV"}) ? MediaConversion::kNone
                                                     : MediaConversion::kToWma;
    case MediaClass::kImage:
      return OneOf(*typeCode, {"JPG", "GIF", "PNG", "BMP"}) ? MediaConversion::kNone
                                                            : MediaConversion::kToJpeg;
    case MediaClass::kOther:
      break;
  }
  return MediaConversion::kNone;
}

MediaConversion HighMatConversion(MediaClass kind) {
  switch (kind) {
    case MediaClass::kVideo:
      return MediaConversion::kToWmv;
    case MediaClass::kAudio:
      return MediaConversion::kToWma;
    case MediaClass::kImage:
      return MediaConversion::kToJpeg;
    case MediaClass::kOther:
      break;
  }
  return MediaConversion::kNone;
}

// Width and height are limited separately, so the shape may change: 1280 by 360 becomes 640 by
// 360.
HighMatVideo HighMatVideoFor(int width, int height, const std::string& frameRateText) {
  HighMatVideo video;
  video.width = std::min(RoundUpTo4(width), 640);
  video.height = std::min(RoundUpTo4(height), 480);
  int rate = 0;
  // Only the leading whole number counts: "29.97" is read as 29. Text without a number, or a value
  // below 1, gives 25, and "60" is held to 30.
  if (std::sscanf(frameRateText.c_str(), "%d", &rate) != 1) rate = 0;
  video.frameRate = rate < 1 ? 25.0 : rate > 30 ? 30.0 : double(rate);
  return video;
}

}  // namespace disc
