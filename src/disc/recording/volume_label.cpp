/*
 * Filters a label character by character, so invalid bytes and control characters are gone before
 * lengths are counted, then trims the blanks the cut may leave at the end.
 */
#include "disc/recording/volume_label.h"

#include "platform/utf8.h"

namespace disc {
namespace {

bool IsControl(char32_t cp) {
  return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

}  // namespace

std::string CleanVolumeLabel(std::string_view label) {
  std::string kept;
  std::size_t units = 0;
  for (std::size_t at = 0; at < label.size();) {
    char32_t cp = 0;
    const std::size_t length = platform::utf8::Decode(label, at, &cp);
    if (length == 0) {  // a byte that starts no character
      ++at;
      continue;
    }
    at += length;
    if (IsControl(cp)) continue;
    if (kept.empty() && cp == U' ') continue;
    const std::size_t need = cp > 0xFFFF ? 2 : 1;
    // Ten three-byte characters fill 30 bytes, so an eleventh ends the label though only 10 units
    // are used.
    if (units + need > kJolietVolumeIdUnits || kept.size() + length > kIsoVolumeIdBytes) break;
    units += need;
    platform::utf8::Encode(cp, kept);
  }
  while (!kept.empty() && kept.back() == ' ') kept.pop_back();
  return kept;
}

}  // namespace disc
