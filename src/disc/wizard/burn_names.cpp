/*
 * Fits names into a budget of UTF-16 code units while the text itself stays UTF-8. File names are
 * split into base and extension, and a joining step then shortens the base so that the tail
 * survives. Measuring and cutting use the same cost, two units above U+FFFF and one otherwise, so
 * they agree on what fits.
 */
#include "disc/wizard/burn_names.h"

#include "platform/utf8.h"

namespace disc {

namespace {

// The longest extension kept whole when a name is cut.
constexpr std::size_t kMaxKeptExtensionUnits = 16;

// The first characters of `text` that fit in `units` code units.
std::string LeftUnits(std::string_view text, std::size_t units) {
  std::size_t used = 0, at = 0;
  while (at < text.size()) {
    char32_t cp = 0;
    const std::size_t length = platform::utf8::Decode(text, at, &cp);
    // A byte that does not decode counts as one byte and one unit, so the loop still advances on
    // malformed text.
    const std::size_t step = length == 0 ? 1 : length;
    const std::size_t cost = length != 0 && cp > 0xFFFF ? 2 : 1;
    if (used + cost > units) break;
    used += cost;
    at += step;
  }
  return std::string(text.substr(0, at));
}

// `base` + `tail`, `base` cut so that the whole fits.
std::string Joined(const std::string& base, const std::string& tail, std::size_t maxUnits) {
  const std::size_t tailUnits = Utf16Units(tail);
  // A tail that fills the budget leaves no room for the base, so the joined text is cut from the
  // right: "photo" and "_12.jpg" within 7 units give "photo_1".
  if (tailUnits >= maxUnits) return LeftUnits(base + tail, maxUnits);
  return LeftUnits(base, maxUnits - tailUnits) + tail;
}

void SplitExtension(const std::string& name, std::string& base, std::string& extension) {
  const std::size_t dot = name.find_last_of('.');
  // A leading dot starts no extension: ".profile" is all base.
  if (dot == std::string::npos || dot == 0) {
    base = name;
    extension.clear();
    return;
  }
  base = name.substr(0, dot);
  extension = name.substr(dot);  // with its dot
}

}  // namespace

std::size_t Utf16Units(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t at = 0; at < text.size();) {
    char32_t cp = 0;
    const std::size_t length = platform::utf8::Decode(text, at, &cp);
    units += length != 0 && cp > 0xFFFF ? 2 : 1;
    at += length != 0 ? length : 1;
  }
  return units;
}

std::string ShortenDiscName(const std::string& name, std::size_t maxUnits) {
  if (Utf16Units(name) <= maxUnits) return name;
  std::string base, extension;
  SplitExtension(name, base, extension);
  if (extension.empty() || Utf16Units(extension) > kMaxKeptExtensionUnits)
    return LeftUnits(name, maxUnits);
  return Joined(base, extension, maxUnits);
}

std::string NumberedFileName(const std::string& name, int n, std::size_t maxUnits) {
  std::string base, extension;
  SplitExtension(name, base, extension);
  return Joined(base, "_" + std::to_string(n) + extension, maxUnits);
}

std::string NumberedFolderName(const std::string& name, int n, std::size_t maxUnits) {
  return Joined(name, " (" + std::to_string(n) + ")", maxUnits);
}

}  // namespace disc
