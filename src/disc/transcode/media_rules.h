#pragma once
// Which of a disc's media the consumer-player layouts convert, and to what. MPV players take
// a small set of formats, so only media outside it are converted; HighMAT players take one
// profile of each kind, so every video, sound and picture is.
#include <cstdint>
#include <optional>
#include <string>

namespace disc {

enum class MediaClass { kOther, kVideo, kAudio, kImage };
enum class MediaConversion { kNone, kToWmv, kToWma, kToJpeg };

// A type code: up to three capital letters packed little-endian ("QT" has two).
constexpr std::uint32_t TypeCode(const char* letters) {
  std::uint32_t code = 0;
  for (int i = 0; i < 3 && letters[i]; ++i)
    code |= std::uint32_t(std::uint8_t(letters[i])) << (8 * i);
  return code;
}

// What an MPV disc makes of a file of `kind` whose type code is `typeCode` (none when it
// cannot be read: such a file stays as it is).
MediaConversion MpvConversion(MediaClass kind, std::optional<std::uint32_t> typeCode);
// What a HighMAT disc makes of a file of `kind`.
MediaConversion HighMatConversion(MediaClass kind);

// The video a HighMAT disc asks for: the source's size rounded up to a multiple of 4 and
// limited to 640 x 480, and its frame rate (the text of its frame-rate field, read as a whole
// number) within 1 ... 30, an unknown rate being 25.
struct HighMatVideo {
  int width = 0;
  int height = 0;
  double frameRate = 25.0;
};
HighMatVideo HighMatVideoFor(int width, int height, const std::string& frameRateText);

}  // namespace disc
