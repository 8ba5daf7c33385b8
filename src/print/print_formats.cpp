/*
 * Converts custom print sizes and printer settings to and from their stored forms, and gives both
 * format records their starting fonts. Sizes are text, written as height and width with bars
 * between pairs; reading them skips bad entries and keeps the others. Printer settings are a
 * tagged byte block, which is accepted whole or refused. Each writer and its parser have to agree
 * on field order.
 */
#include "print/print_formats.h"

#include <charconv>
#include <cstring>

#include "resources/strings.h"

namespace print {
namespace {

// The face the three bands start with (a Song-style typeface).
constexpr UINT kStringPrintFace = 13302;
constexpr LONG kDefaultPrintPoints = 12;

// What "%f" writes, independent of the user's locale.
std::string SixDecimals(float value) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, static_cast<double>(value),
                                 std::chars_format::fixed, 6);
  return std::string(text, end.ptr);
}

// The first decimal number of `field` after blanks, as a C conversion reads it; 0 when the
// field starts with none.
float LeadingFloat(std::string_view field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  // std::from_chars does not accept a plus sign.
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  double value = 0;
  // A failed conversion leaves `value` at 0, which ParseCustomFormats treats as an unusable size.
  std::from_chars(field.data(), field.data() + field.size(), value);
  return static_cast<float>(value);
}

// The blank-separated tokens of `field`.
std::vector<std::string_view> Tokens(std::string_view field) {
  // The tokens are views into the caller's text and must not outlive it.
  std::vector<std::string_view> tokens;
  std::size_t at = 0;
  while (at < field.size()) {
    const std::size_t start = field.find_first_not_of(' ', at);
    if (start == std::string_view::npos) break;
    // The last token has no blank after it; find then gives npos, and min turns that into the end
    // of the field.
    const std::size_t end = std::min(field.find(' ', start), field.size());
    tokens.push_back(field.substr(start, end - start));
    at = end;
  }
  return tokens;
}

// ---- the printer settings' stored form: a tag, a version, the name's length and bytes,
// then the five numbers, each little-endian 32-bit.
constexpr BYTE kSettingsTag[4] = {'P', 'R', 'S', 'T'};
constexpr DWORD kSettingsVersion = 1;
constexpr std::size_t kMaxPrinterName = 1024;

void PutDword(std::vector<BYTE>& out, DWORD value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(BYTE(value >> shift));
}

bool TakeDword(const BYTE*& at, const BYTE* end, DWORD& value) {
  // Checks the room left before reading; on failure neither the position nor the value moves.
  if (end - at < 4) return false;
  value = DWORD(at[0]) | DWORD(at[1]) << 8 | DWORD(at[2]) << 16 | DWORD(at[3]) << 24;
  at += 4;
  return true;
}

}  // namespace

std::vector<PrintSize> ParseCustomFormats(const std::string& text) {
  std::vector<PrintSize> sizes;
  std::string_view rest(text);
  while (!rest.empty()) {
    const std::size_t bar = rest.find('|');
    const std::string_view field = rest.substr(0, bar);
    rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
    const std::vector<std::string_view> tokens = Tokens(field);
    // "4 6|bad|5 7" gives two sizes, because the middle field has a single token. Tokens after the
    // second are ignored.
    if (tokens.size() < 2) continue;
    const PrintSize size{LeadingFloat(tokens[0]), LeadingFloat(tokens[1])};
    if (size.height != 0 && size.width != 0) sizes.push_back(size);
  }
  return sizes;
}

std::string FormatCustomFormats(const std::vector<PrintSize>& sizes) {
  std::string text;
  for (const PrintSize& size : sizes) {
    // The bar goes before each entry except the first, so an empty list gives an empty text.
    if (!text.empty()) text += '|';
    text += SixDecimals(size.height) + ' ' + SixDecimals(size.width);
  }
  return text;
}

std::vector<BYTE> SerializePrinterSettings(const PrinterSettings& settings) {
  std::vector<BYTE> out(std::begin(kSettingsTag), std::end(kSettingsTag));
  PutDword(out, kSettingsVersion);
  // Cut to the length the parser accepts; a longer name would make the whole block unreadable.
  const std::string name = settings.printerName.substr(0, kMaxPrinterName);
  PutDword(out, static_cast<DWORD>(name.size()));
  out.insert(out.end(), name.begin(), name.end());
  // This order is the layout: the parser assigns its five numbers by position.
  for (int value : {settings.pageSizeId, settings.orientation, settings.duplex, settings.resolution,
                    settings.copies})
    PutDword(out, static_cast<DWORD>(value));
  return out;
}

// Fills a local record and moves it to `out` at the end, so a refused block leaves `out`
// unchanged. A block with a 5-byte name has to be exactly 37 bytes: 12 of header, 5 of name and 20
// of numbers.
bool ParsePrinterSettings(const BYTE* data, std::size_t size, PrinterSettings& out) {
  if (!data || size < sizeof kSettingsTag || std::memcmp(data, kSettingsTag, 4) != 0) return false;
  const BYTE* at = data + 4;
  const BYTE* end = data + size;
  DWORD version = 0, nameLength = 0;
  if (!TakeDword(at, end, version) || version != kSettingsVersion) return false;
  // The length comes from the data, so it is compared with the bytes left before the name is read.
  if (!TakeDword(at, end, nameLength) || nameLength > kMaxPrinterName ||
      nameLength > static_cast<std::size_t>(end - at))
    return false;
  PrinterSettings read;
  read.printerName.assign(reinterpret_cast<const char*>(at), nameLength);
  at += nameLength;
  DWORD numbers[5];
  for (DWORD& number : numbers)
    if (!TakeDword(at, end, number)) return false;
  // Leftover bytes make the block invalid too.
  if (at != end) return false;
  read.pageSizeId = static_cast<int>(numbers[0]);
  read.orientation = static_cast<int>(numbers[1]);
  read.duplex = static_cast<int>(numbers[2]);
  read.resolution = static_cast<int>(numbers[3]);
  read.copies = static_cast<int>(numbers[4]);
  // Stored numbers above the int range turn negative in the casts and fail here. The page size
  // identifier is taken without a range check.
  if (read.orientation < 0 || read.orientation > 1 || read.duplex < 0 || read.duplex > 3 ||
      read.resolution < 0 || read.resolution > 100000 || read.copies < 1 || read.copies > 9999)
    return false;
  out = std::move(read);
  return true;
}

ui::LOGFONT DefaultPrintFont() {
  ui::LOGFONT font;
  font.lfHeight = kDefaultPrintPoints;
  font.lfWeight = ui::FW_NORMAL;
  font.lfCharSet = 1;  // DEFAULT_CHARSET
  font.lfQuality = ui::ANTIALIASED_QUALITY;
  font.lfPitchAndFamily = ui::FF_ROMAN;
  // The face name comes from the string resources, so constructing either format record performs a
  // resource lookup.
  ui::SetFaceName(font, resources::LoadString(kStringPrintFace));
  return font;
}

FullPageFormat::FullPageFormat() {
  fntCaption = fntHeader = fntFooter = DefaultPrintFont();
}

ContactSheetFormat::ContactSheetFormat() {
  fntCaption = fntHeader = fntFooter = DefaultPrintFont();
}

}  // namespace print
