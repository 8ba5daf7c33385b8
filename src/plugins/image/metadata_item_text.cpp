// The text a user reads for a decoder metadata item: enumerated EXIF values by their names
// from the string table, exposure and aperture in photographic notation, GPS positions in
// degrees, minutes and seconds, media properties in their own forms, and every other value
// printed by its TIFF type.
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/util/code_page.h"
#include "foundation/util/format_helpers.h"
#include "plugins/image/metadata.h"
#include "resources/strings.h"

namespace plugins {
namespace {

// Ids into the string table. The rules below name further ids by number, and their ranges need the
// strings to sit at consecutive ids.
constexpr UINT kTextUnknown = 35174;
constexpr UINT kTextInfinite = 35407;
// A flash text part is loaded with at most this many bytes.
constexpr size_t kFlashPartLimit = 64;

using Text = std::optional<std::string>;

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  // Measuring uses up `args`, so the writing pass needs its own copy.
  va_copy(again, args);
  const int needed = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(needed > 0 ? size_t(needed) : 0, '\0');
  // The size passed includes the terminator, which lands on the string's own one.
  if (needed > 0) std::vsnprintf(text.data(), text.size() + 1, format, again);
  va_end(again);
  return text;
}

std::string String(UINT id) {
  return resources::LoadString(id);
}

// The index counts units of T, so the two halves of rational i are units 2i and 2i + 1. The caller
// vouches for the range.
template <typename T>
T Value(const MetadataItem& item, size_t index) {
  T value{};
  std::memcpy(&value, item.Data() + index * sizeof(T), sizeof(T));
  return value;
}

bool Is(const MetadataItem& item, uint16_t type, uint32_t count) {
  return item.type() == type && item.count() == count;
}

// The string of `value` from a table of ids starting at `first`, or nothing past its end.
Text FromRange(uint32_t value, uint32_t low, uint32_t high, UINT first) {
  // Tested before the subtraction, which is unsigned and would wrap below `low`.
  if (value < low || value > high) return std::nullopt;
  return String(first + (value - low));
}

// For values whose ids do not run in step; a value without an entry gives nothing, and the caller
// falls back to the general rule.
Text FromList(uint32_t value, std::initializer_list<std::pair<uint32_t, UINT>> list) {
  for (const auto& [key, id] : list)
    if (key == value) return String(id);
  return std::nullopt;
}

std::string_view Ascii(const MetadataItem& item) {
  const auto* data = reinterpret_cast<const char*>(item.Data());
  return {data, strnlen(data, item.DataSize())};
}

// "%g" as the general rule prints reals.
std::string Real(double value) {
  return Printf("%g", value);
}

// One component by the item's type, as the general rule prints it.
std::string Component(const MetadataItem& item, size_t i) {
  switch (item.type()) {
    case PI_TYPE_BYTE:
      return Printf("%d", int(item.Data()[i]));
    case PI_TYPE_SBYTE:
      return Printf("%d", int(int8_t(item.Data()[i])));
    case PI_TYPE_SHORT:
      return Printf("%u", unsigned(Value<uint16_t>(item, i)));
    case PI_TYPE_LONG:
      return Printf("%u", Value<uint32_t>(item, i));
    case PI_TYPE_SSHORT:
      return Printf("%hd", Value<int16_t>(item, i));
    case PI_TYPE_SLONG:
      return Printf("%d", Value<int32_t>(item, i));
    case PI_TYPE_UNDEFINED:
      return Printf("%02x", unsigned(item.Data()[i]));
    case PI_TYPE_RATIONAL: {
      const uint32_t numerator = Value<uint32_t>(item, 2 * i);
      const uint32_t denominator = Value<uint32_t>(item, 2 * i + 1);
      // Tested before the division; a zero denominator reads as infinite, 0/0 included.
      if (denominator == 0) return String(kTextInfinite);
      // One over something stays a fraction: 1/125 gives "1/125", while 10/1250 gives "0.008".
      if (numerator == 1 && denominator != 1) return Printf("1/%u", denominator);
      return Real(double(numerator) / denominator);
    }
    case PI_TYPE_SRATIONAL: {
      const int32_t numerator = Value<int32_t>(item, 2 * i);
      const int32_t denominator = Value<int32_t>(item, 2 * i + 1);
      if (denominator == 0) return String(kTextInfinite);
      if (numerator == 1 || (numerator == -1 && denominator != 1 && denominator != -1))
        return Printf("%d/%d", numerator, denominator);
      return Real(double(numerator) / denominator);
    }
    case PI_TYPE_FLOAT:
      return Real(Value<float>(item, i));
    case PI_TYPE_DOUBLE:
      return Real(Value<double>(item, i));
    default:
      return {};
  }
}

// ASCII gives its text; other types their components, in brackets when there are several.
// Stops, giving nothing, once the text grows past `limit` bytes.
Text General(const MetadataItem& item, std::string_view prefix, std::string_view suffix,
             size_t limit) {
  // ASCII text ignores both the affixes and the limit, so FormatText checks the length again.
  if (item.type() == PI_TYPE_ASCII) return std::string(Ascii(item));
  std::string text(prefix);
  const bool several = item.count() > 1;
  if (several) text += '(';
  for (size_t i = 0; i < item.count(); ++i) {
    if (i) text += ',';
    text += Component(item, i);
    // Tested after each component, so an item with a huge count ends early. The closing bracket
    // and the suffix come later and are left to FormatText's own check.
    if (text.size() >= limit) return std::nullopt;
  }
  if (several) text += ')';
  text += suffix;
  return text;
}

// The first byte of the values, 0 when there are none.
uint8_t FirstByte(const MetadataItem& item) {
  return item.DataSize() ? item.Data()[0] : 0;
}

// The values as the 32-bit word they form in place; nothing when they sit behind a pointer.
std::optional<uint32_t> InlineWord(const MetadataItem& item) {
  if (item.DataSize() > 4) return std::nullopt;
  uint32_t word = 0;
  // Only the item's own bytes are copied onto a zeroed word, so a SHORT of 2 gives 2 on a
  // little-endian machine.
  std::memcpy(&word, item.Data(), item.DataSize());
  return word;
}

std::string MinutesSeconds(int64_t seconds) {
  // The precision pads the seconds to two digits: 125 gives "2:05".
  return Printf("%lld:%2.2lld", static_cast<long long>(seconds / 60),
                static_cast<long long>(seconds % 60));
}

std::string LoadBounded(UINT id, size_t limit) {
  std::string text = String(id);
  foundation::CutAtCharBoundary(text, limit);
  return text;
}

// Bit 0 picks the first part, bit 2 tells whether bit 1 is looked at, bits 3 and 4 index kModes
// and bit 6 adds the last part. 0x1F gives 35214, then 35216 after a comma, then 35220.
std::string FlashText(uint16_t v) {
  std::string text = LoadBounded(v & 1 ? 35214 : 35215, kFlashPartLimit);
  if (v & 4) text += ", " + LoadBounded(v & 2 ? 35216 : 35217, kFlashPartLimit);
  text += ' ';
  static constexpr UINT kModes[4] = {0, 35219, 35218, 35220};
  if (const UINT mode = kModes[(v >> 3) & 3]) text += LoadBounded(mode, kFlashPartLimit);
  if (v & 0x40) text += LoadBounded(35221, kFlashPartLimit);
  return text;
}

std::string Utf16Text(const uint8_t* bytes, size_t size) {
  // UTF-16 in the machine's order; a byte-order mark, when there is one, decides instead.
  bool big = false;
  if (size >= 2 &&
      ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE))) {
    // The mark picks the byte order and is stepped over, so it never becomes part of the text.
    big = bytes[0] == 0xFE;
    bytes += 2;
    size -= 2;
  }
  std::u16string wide;
  wide.reserve(size / 2);
  // An odd last byte has no partner and is dropped.
  for (size_t i = 0; i + 1 < size; i += 2) {
    const char16_t c =
        big ? char16_t(bytes[i] << 8 | bytes[i + 1]) : char16_t(bytes[i + 1] << 8 | bytes[i]);
    if (c == 0) break;
    wide.push_back(c);
  }
  return foundation::Utf16ToUtf8(wide);
}

// Nothing for a comment shorter than its 8-byte character code.
Text UserComment(const MetadataItem& item) {
  // Only UNDEFINED items come here, so the count equals the byte size; below 8 the subtraction
  // that follows would wrap.
  if (item.count() < 8) return std::nullopt;
  const uint8_t* data = item.Data();
  const size_t size = item.DataSize() - 8;
  const uint8_t* rest = data + 8;
  const std::string_view code(reinterpret_cast<const char*>(data), 8);
  // Cut at the first zero byte, which suits the byte-wise encodings. In UTF-16 a plain letter has
  // a zero byte of its own, so that branch takes `rest` with the full size.
  const std::string_view bytes(reinterpret_cast<const char*>(rest),
                               strnlen(reinterpret_cast<const char*>(rest), size));
  // The lengths are spelled out because the codes contain zero bytes; a view made from the bare
  // literal would end at the first one.
  if (code == std::string_view("ASCII\0\0\0", 8) || code == std::string_view("\0\0\0\0\0\0\0\0", 8))
    return std::string(bytes);
  if (code == std::string_view("JIS\0\0\0\0\0", 8)) return foundation::ToUtf8From(bytes, "CP932");
  if (code == std::string_view("UNICODE\0", 8)) return Utf16Text(rest, size);
  return std::string();
}

// The caller has checked for three rationals, which are six 32-bit words. 48/1, 51/1 and 2999/100
// give "48° 51′ 29.99″".
Text GpsPosition(const MetadataItem& item) {
  double parts[3];
  for (int i = 0; i < 3; ++i) {
    const uint32_t denominator = Value<uint32_t>(item, 2 * i + 1);
    parts[i] = double(Value<uint32_t>(item, 2 * i)) / denominator;
  }
  return Printf("%g° %g′ %g″", parts[0], parts[1], parts[2]);
}

// "f/%.1f" of the square root of 2 to the power of the APEX value, without a final ".0".
std::string Aperture(double apex) {
  // An APEX value of 5 gives the square root of 2 to the fifth power, 5.657, and so "f/5.7".
  std::string text = Printf("f/%.1f", std::pow(std::sqrt(2.0), apex));
  // With one decimal printed, a last '0' can only belong to ".0": "f/4.0" becomes "f/4".
  if (text.size() >= 2 && text.back() == '0') text.resize(text.size() - 2);
  return text;
}

// Takes four digit characters, two before the point and two after it, and drops a zero at either
// end. "0230" gives "2.3", "0221" gives "2.21" and "0100" gives "1.0"; anything but digits leaves
// the bytes to the general rule.
Text ExifVersion(const MetadataItem& item) {
  const uint8_t* d = item.Data();
  for (int i = 0; i < 4; ++i)
    if (d[i] < '0' || d[i] > '9') return std::nullopt;
  std::string text;
  if (d[0] != '0') text += char(d[0]);
  text += char(d[1]);
  text += '.';
  text += char(d[2]);
  if (d[3] != '0') text += char(d[3]);
  return text;
}

// Bytes 1, 2, 3, 0 give "YCbCr" and 4, 5, 6, 0 give "RGB". A 0 adds nothing, and a byte above 6
// sends the whole item to the general rule.
Text Components(const MetadataItem& item) {
  static constexpr const char* kNames[7] = {"", "Y", "Cb", "Cr", "R", "G", "B"};
  std::string text;
  for (int i = 0; i < 4; ++i) {
    const uint8_t b = item.Data()[i];
    if (b > 6) return std::nullopt;
    text += kNames[b];
  }
  return text;
}

Text SubjectArea(const MetadataItem& item) {
  const auto c = [&](size_t i) { return int(Value<int16_t>(item, i)); };
  // The count picks the form, and with it how many values may be read; other counts go to the
  // general rule.
  switch (item.count()) {
    case 2:
      return String(35241) + Printf(" x= %d, y= %d", c(0), c(1));
    case 3:
      return String(35242) + Printf(" x= %d, y= %d, d= %d", c(0), c(1), c(2));
    case 4:
      return String(35243) + Printf(" x= %d, y= %d, w= %d, h= %d", c(0), c(1), c(2), c(3));
    default:
      return std::nullopt;
  }
}

// Both are views, so a rule may only assign text of static lifetime; General reads them after the
// rule has returned.
struct Affixes {
  std::string_view prefix;
  std::string_view suffix;
};

// What the tag rules read of an item.
struct Facts {
  const MetadataItem& item;
  // True only for exactly one value of the type, so a rule that tests a flag may read that value
  // without a further check.
  bool short1, rational1, srational1;
  uint32_t s;  // the first SHORT, 0 for other types
  char first;  // the first character of an ASCII item
};

// A tag's own rule. Nothing means the general rule, with the affixes the rule names.
using Rule = Text (*)(const Facts&, Affixes&);

// The bounds are template arguments, not captures, so each instance is a plain function that fits
// the Rule pointer. <1, 8, 35204> turns 6 into id 35209.
template <uint32_t low, uint32_t high, UINT first>
Text ShortRange(const Facts& f, Affixes&) {
  return f.short1 ? FromRange(f.s, low, high, first) : std::nullopt;
}

// Suffixes and prefixes of a single rational.
constexpr char kSeconds[] = " s";
constexpr char kMetres[] = " m";
constexpr char kMillimetres[] = " mm";
constexpr char kFNumber[] = "f/";
// A pointer template argument must name an object with static storage, not a literal, hence the
// arrays above.
template <const char* suffix>
Text RationalSuffix(const Facts& f, Affixes& affixes) {
  // The number itself is left to General: 1/125 comes out as "1/125 s".
  if (f.rational1) affixes.suffix = suffix;
  return std::nullopt;
}

// The media properties whose value is one word in place.
template <uint32_t low, uint32_t high, UINT first>
Text WordRange(const Facts& f, Affixes&) {
  const auto word = InlineWord(f.item);
  return word ? FromRange(*word, low, high, first) : std::nullopt;
}

Text ByVersion(const Facts& f, Affixes&) {
  return Is(f.item, PI_TYPE_UNDEFINED, 4) ? ExifVersion(f.item) : std::nullopt;
}

// Shares its name with the helper taking a double; in the table the Rule type picks this overload.
Text Aperture(const Facts& f, Affixes&) {
  if (!f.rational1) return std::nullopt;
  return Aperture(double(Value<uint32_t>(f.item, 0)) / Value<uint32_t>(f.item, 1));
}

Text GpsPosition(const Facts& f, Affixes&) {
  return Is(f.item, PI_TYPE_RATIONAL, 3) ? GpsPosition(f.item) : std::nullopt;
}

Text GpsReference(const Facts& f, Affixes&) {
  // `first` is '\0' unless the item holds ASCII text, and no key matches that, so no type test is
  // needed.
  return FromList(uint8_t(f.first), {{'M', 35254}, {'T', 35253}});
}

// The APEX value v stands for 2 to the power of -v seconds. 7/1 gives "1/128 s", and -1/1, a time
// above one second, gives "2.000000 s".
Text ShutterSpeed(const Facts& f, Affixes&) {
  if (!f.srational1) return std::nullopt;
  const int32_t numerator = Value<int32_t>(f.item, 0);
  const int32_t denominator = Value<int32_t>(f.item, 1);
  const double v = double(numerator) / denominator;
  if ((numerator < 0) != (denominator < 0)) return Printf("%f s", std::pow(2.0, -v));
  return Printf("1/%.0f s", std::pow(2.0, v));
}

Text Brightness(const Facts& f, Affixes&) {
  if (!f.srational1) return std::nullopt;
  // A numerator with all bits set reads as -1 and stands for an unknown brightness, whatever the
  // denominator. Otherwise 3/1 gives 2 cubed, "8.000000 foot-Lamberts".
  if (Value<int32_t>(f.item, 0) == -1) return String(kTextUnknown);
  return Printf("%f foot-Lamberts",
                std::pow(2.0, double(Value<int32_t>(f.item, 0)) / Value<int32_t>(f.item, 1)));
}

Text SubjectDistance(const Facts& f, Affixes& affixes) {
  if (!f.rational1) return std::nullopt;
  // The numerators 0 and 0xFFFFFFFF are marks, not distances, and are tested before any division.
  // 25/10 goes on to General and gives "2.5 m".
  if (Value<uint32_t>(f.item, 0) == 0) return String(kTextUnknown);
  if (Value<uint32_t>(f.item, 0) == 0xFFFFFFFFu) return String(kTextInfinite);
  affixes.suffix = " m";
  return std::nullopt;
}

Text MeteringMode(const Facts& f, Affixes&) {
  if (!f.short1) return std::nullopt;
  if (f.s == 0) return String(kTextUnknown);
  if (f.s == 255) return String(35181);
  // Ids run in step only for 1 to 6, so 5 gives 35179; a value from 7 to 254 is printed as its
  // number.
  return FromRange(f.s, 1, 6, 35175);
}

Text LightSource(const Facts& f, Affixes&) {
  if (!f.short1) return std::nullopt;
  if (f.s == 0) return String(kTextUnknown);
  if (f.s == 4) return String(35222);
  if (f.s == 255) return String(35181);
  // The remaining names come in blocks: 1 to 3, 9 to 15 (ids 35223 to 35229) and 17 to 24 (from
  // 35230). The gaps, such as 5 or 16, end up as a plain number.
  if (Text t = FromRange(f.s, 1, 3, 35182)) return t;
  if (Text t = FromRange(f.s, 9, 15, 35223)) return t;
  return FromRange(f.s, 17, 24, 35230);
}

Text GpsTimeStamp(const Facts& f, Affixes&) {
  if (!Is(f.item, PI_TYPE_RATIONAL, 3)) return std::nullopt;
  const auto part = [&](size_t i) {
    return double(Value<uint32_t>(f.item, 2 * i)) / Value<uint32_t>(f.item, 2 * i + 1);
  };
  // Two significant digits in a width of two: 45.6 seconds show as "46", and 9 is padded with a
  // blank.
  return Printf("%2.2g:%2.2g:%2.2g", part(0), part(1), part(2));
}

Text MediaType(const Facts& f, Affixes&) {
  // The bits are tested in the order 2, 4, 1, so a byte of 3 gives 35288. An item without values
  // counts as 0 and gives 35286.
  const uint8_t b = FirstByte(f.item);
  if (b & 2) return String(35288);
  if (b & 4) return String(35289);
  return String(b & 1 ? 35287 : 35286);
}

Text MediaLength(const Facts& f, Affixes&) {
  double seconds = 0;
  // Converting a non-finite or too large double to int64_t is undefined, and GetReal can read such
  // values even from text.
  if (!f.item.GetReal(seconds) || !std::isfinite(seconds) || std::fabs(seconds) > 1e15)
    return std::nullopt;
  // The cast drops the fraction: 185.9 gives "3:05".
  return MinutesSeconds(int64_t(seconds));
}

struct TagRuleRow {
  uint16_t tag;
  Rule rule;
};

// Searched from the top by tag, so a second row for a tag would never be reached. Lambdas without
// captures convert to the Rule pointer. A tag without a row gets the general rule.
constexpr TagRuleRow kTagRules[] = {
    {kTagOrientation, ShortRange<1, 8, 35204>},
    {kTagResolutionUnit,
     [](const Facts& f, Affixes&) -> Text {
       return f.short1 ? FromList(f.s, {{2, 35495}, {3, 35496}}) : std::nullopt;
     }},
    {kTagFocalPlaneResolutionUnit,
     [](const Facts& f, Affixes&) -> Text {
       return f.short1 ? FromList(f.s, {{2, 35495}, {3, 35496}}) : std::nullopt;
     }},
    {kTagYCbCrPositioning, ShortRange<1, 2, 35212>},
    {kTagExposureTime, RationalSuffix<kSeconds>},
    {kTagFNumber,
     [](const Facts& f, Affixes& affixes) -> Text {
       if (f.rational1) affixes.prefix = kFNumber;
       return std::nullopt;
     }},
    {kTagExposureProgram, ShortRange<0, 8, 35185>},
    {kTagExifVersion, ByVersion},
    {kTagFlashpixVersion, ByVersion},
    {kTagComponentsConfiguration,
     [](const Facts& f, Affixes&) -> Text {
       return Is(f.item, PI_TYPE_UNDEFINED, 4) ? Components(f.item) : std::nullopt;
     }},
    {kTagShutterSpeedValue, ShutterSpeed},
    {kTagApertureValue, Aperture},
    {kTagMaxApertureValue, Aperture},
    {kTagBrightnessValue, Brightness},
    {kTagSubjectDistance, SubjectDistance},
    {kTagMeteringMode, MeteringMode},
    {kTagLightSource, LightSource},
    {kTagFlash,
     [](const Facts& f, Affixes&) -> Text {
       // The explicit Text is needed: a string and std::nullopt have no common type for the
       // conditional.
       return f.short1 ? Text(FlashText(uint16_t(f.s))) : std::nullopt;
     }},
    {kTagFocalLength, RationalSuffix<kMillimetres>},
    {kTagSubjectArea,
     [](const Facts& f, Affixes&) -> Text {
       return f.item.type() == PI_TYPE_SHORT ? SubjectArea(f.item) : std::nullopt;
     }},
    {kTagColorSpace,
     [](const Facts& f, Affixes&) -> Text {
       return f.short1 ? FromList(f.s, {{1, 35202}}) : std::nullopt;
     }},
    {kTagPixelXDimension,
     [](const Facts&, Affixes& affixes) -> Text {
       // Set without a type test, so a SHORT and a LONG both get it: 1920 gives "1920 pixels".
       affixes.suffix = " pixels";
       return std::nullopt;
     }},
    {kTagPixelYDimension,
     [](const Facts&, Affixes& affixes) -> Text {
       affixes.suffix = " pixels";
       return std::nullopt;
     }},
    {kTagSensingMethod,
     [](const Facts& f, Affixes&) -> Text {
       if (!f.short1) return std::nullopt;
       // 6 has no string, so the values split into two ranges.
       if (Text t = FromRange(f.s, 1, 5, 35195)) return t;
       return FromRange(f.s, 7, 8, 35200);
     }},
    {kTagFileSource,
     [](const Facts& f, Affixes&) -> Text {
       // A byte other than 3 goes to the general rule and prints in hex, 2 as "02".
       return Is(f.item, PI_TYPE_UNDEFINED, 1) ? FromList(FirstByte(f.item), {{3, 35257}})
                                               : std::nullopt;
     }},
    {kTagSceneType,
     [](const Facts& f, Affixes&) -> Text {
       return Is(f.item, PI_TYPE_UNDEFINED, 1) ? FromList(FirstByte(f.item), {{1, 35258}})
                                               : std::nullopt;
     }},
    {kTagCustomRendered, ShortRange<0, 1, 35284>},
    {kTagExposureMode, ShortRange<0, 2, 35263>},
    {kTagWhiteBalance,
     [](const Facts& f, Affixes&) -> Text {
       return f.short1 ? FromList(f.s, {{0, 35266}, {1, 35268}}) : std::nullopt;
     }},
    {kTagFocalLengthIn35mmFilm,
     [](const Facts& f, Affixes& affixes) -> Text {
       if (!f.short1) return std::nullopt;
       // 0 is a mark here, not a length; 50 goes on to General and gives "50 mm".
       if (f.s == 0) return String(kTextUnknown);
       affixes.suffix = kMillimetres;
       return std::nullopt;
     }},
    {kTagSceneCaptureType, ShortRange<0, 3, 35259>},
    {kTagGainControl, ShortRange<0, 4, 35269>},
    {kTagContrast, ShortRange<0, 2, 35274>},
    {kTagSaturation, ShortRange<0, 2, 35277>},
    {kTagSharpness, ShortRange<0, 2, 35238>},
    {kTagSubjectDistanceRange, ShortRange<0, 3, 35280>},
    {kTagGpsLatitude, GpsPosition},
    {kTagGpsLongitude, GpsPosition},
    {kTagGpsDestLatitude, GpsPosition},
    {kTagGpsDestLongitude, GpsPosition},
    {kTagGpsAltitudeRef,
     [](const Facts& f, Affixes&) -> Text {
       return Is(f.item, PI_TYPE_BYTE, 1) ? FromRange(FirstByte(f.item), 0, 1, 35244)
                                          : std::nullopt;
     }},
    {kTagGpsAltitude, RationalSuffix<kMetres>},
    {kTagGpsTimeStamp, GpsTimeStamp},
    {kTagGpsStatus,
     [](const Facts& f, Affixes&) -> Text {
       return FromList(uint8_t(f.first), {{'A', 35246}, {'V', 35247}});
     }},
    {kTagGpsMeasureMode,
     [](const Facts& f, Affixes&) -> Text {
       return FromList(uint8_t(f.first), {{'2', 35248}, {'3', 35249}});
     }},
    {kTagGpsSpeedRef,
     [](const Facts& f, Affixes&) -> Text {
       return FromList(uint8_t(f.first), {{'K', 35250}, {'M', 35251}, {'N', 35252}});
     }},
    {kTagGpsTrackRef, GpsReference},
    {kTagGpsImgDirectionRef, GpsReference},
    {kTagGpsDestBearingRef, GpsReference},
    {kTagGpsDifferential, ShortRange<0, 1, 35255>},
    {kTagMediaType, MediaType},
    {kTagMediaLength, MediaLength},
    {kTagMediaChannels, WordRange<1, 2, 35290>},
    {kTagMediaSamplesPerSecond,
     [](const Facts& f, Affixes&) -> Text {
       const auto word = InlineWord(f.item);
       return word ? Text(foundation::FormatNumber64(*word)) : std::nullopt;
     }},
    {kTagMp3Length,
     [](const Facts& f, Affixes&) -> Text {
       const auto word = InlineWord(f.item);
       return word ? Text(MinutesSeconds(*word)) : std::nullopt;
     }},
    {kTagMpegVersion, WordRange<0, 3, 35292>},
    {kTagMpegChannelMode,
     [](const Facts& f, Affixes&) -> Text {
       const auto word = InlineWord(f.item);
       // Mode 0 shares id 35291 with a channel count of 2, away from the ids of the other modes.
       return word ? FromList(*word, {{0, 35291}, {1, 35296}, {2, 35297}, {3, 35298}})
                   : std::nullopt;
     }},
    {kTagMpegEmphasis, WordRange<0, 3, 35299>},
};

Text TagRule(const MetadataItem& item, Affixes& affixes) {
  const auto row = std::find_if(std::begin(kTagRules), std::end(kTagRules),
                                [&](const TagRuleRow& r) { return r.tag == item.tag(); });
  if (row == std::end(kTagRules)) return std::nullopt;
  const std::string_view ascii = item.type() == PI_TYPE_ASCII ? Ascii(item) : std::string_view();
  // `s` is filled from one or more SHORTs, so rules test short1 before they use it.
  const Facts facts{item,
                    Is(item, PI_TYPE_SHORT, 1),
                    Is(item, PI_TYPE_RATIONAL, 1),
                    Is(item, PI_TYPE_SRATIONAL, 1),
                    item.type() == PI_TYPE_SHORT && item.count() ? Value<uint16_t>(item, 0) : 0u,
                    ascii.empty() ? '\0' : ascii[0]};
  return row->rule(facts, affixes);
}

Text ItemText(const MetadataItem& item, size_t limit) {
  if (MetadataTypeSize(item.type()) == 0) return std::nullopt;
  // Comes before the rules, because the text depends on the comment's character code; a comment of
  // another type goes the general way.
  if (item.tag() == kTagUserComment && item.type() == PI_TYPE_UNDEFINED) return UserComment(item);
  Affixes affixes;
  // The rule may return nothing and still fill `affixes`, so General has to run after it with the
  // same object.
  if (Text text = TagRule(item, affixes)) return text;
  return General(item, affixes.prefix, affixes.suffix, limit);
}

}  // namespace

size_t MetadataItem::FormatText(char* buffer, size_t size) const {
  if (!buffer || size == 0) return 0;
  // Each failure below leaves the caller an empty string.
  buffer[0] = '\0';
  // General stops at `size` bytes, since a text of that length has no room for its terminator.
  const Text text = ItemText(*this, size);
  if (!text || text->empty() || text->size() + 1 > size) return 0;
  std::memcpy(buffer, text->c_str(), text->size() + 1);
  return text->size();
}

std::string MetadataItem::FormatText(size_t limit) const {
  // General refuses a text that reaches its limit, so one more lets a text of exactly `limit`
  // bytes through.
  const Text text = ItemText(*this, limit + 1);
  // ASCII text, rule results and suffixes are not measured on the way, so the length is tested
  // here.
  if (!text || text->size() > limit) return {};
  return *text;
}

}  // namespace plugins
