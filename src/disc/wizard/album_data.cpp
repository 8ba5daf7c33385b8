// data.js and Autorun.inf of an album disc. See album_data.h for why every value is written
// as an escaped, pure-ASCII JavaScript literal.
#include "disc/wizard/album_data.h"

#include <cstdint>
#include <cstdio>

namespace disc {

// Builds the album's script data and the autorun texts as strings in memory; writing them to disc
// is left to the caller. FormatAlbumData puts each name through EscapeJsString, which decodes one
// code point at a time with NextCodePoint and writes it with AppendEscaped. Line and AppendArray
// then set the escaped text into assignments and arrays. The arrays run in parallel: one index
// stands for the same picture in each of them.
const char* const kAlbumHomeUrl = "https://picora.example.org/";
const char* const kLauncherFileName = "ShellExe.exe";
const char* const kAutorunFileName = "Autorun.inf";

namespace {

// The next code point of `text` at `pos` (advancing it); U+FFFD for a byte that does not
// start a well-formed, shortest-form sequence (that byte alone is consumed).
char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
  // char may be signed; without the cast, bytes from 0x80 up would be negative and the range tests
  // would go wrong.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  int length = 0;
  char32_t cp = 0, minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    // `minimum` is the smallest code point that needs this length; the check at the end uses it to
    // refuse longer spellings.
    length = 2, cp = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, cp = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, cp = lead & 0x07, minimum = 0x10000;
  } else {
    ++pos;
    return 0xFFFD;
  }
  // A sequence cut off by the end of the text gives one U+FFFD for each byte left: E2 82 gives
  // two.
  if (pos + length > text.size()) {
    ++pos;
    return 0xFFFD;
  }
  for (int i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) {
      // Skipping the lead byte alone keeps the character after it: C3 41 gives U+FFFD and then
      // "A".
      ++pos;
      return 0xFFFD;
    }
    // Each following byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    cp = (cp << 6) | (next & 0x3F);
  }
  // C0 AF would decode to 0x2F, below the minimum of 0x80, so it does not pass for a "/".
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++pos;
    return 0xFFFD;
  }
  pos += length;
  return cp;
}

void AppendUnit(std::string& out, unsigned unit) {
  char buffer[8];
  // The mask holds the unit to four hex digits, so the text with its ending zero takes 7 of the 8
  // bytes.
  std::snprintf(buffer, sizeof buffer, "\\u%04X", unit & 0xFFFF);
  out += buffer;
}

void AppendEscaped(std::string& out, char32_t cp) {
  switch (cp) {
    case '"':
      out += "\\\"";
      return;
    case '\'':
      out += "\\'";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    default:
      break;
  }
  if (cp >= 0x20 && cp < 0x7F && cp != '<' && cp != '>' && cp != '&') {
    out += static_cast<char>(cp);
  } else if (cp < 0x10000) {
    AppendUnit(out, unsigned(cp));
  } else {
    const char32_t v = cp - 0x10000;
    AppendUnit(out, unsigned(0xD800 + (v >> 10)));
    AppendUnit(out, unsigned(0xDC00 + (v & 0x3FF)));
  }
}

// `format` with its one "%s" replaced by the escaped `value`.
std::string Line(std::string_view format, std::string_view value) {
  // `format` must contain "%s". It is searched before the value goes in, so a "%s" inside the
  // value stays as it is.
  const std::size_t at = format.find("%s");
  std::string out(format.substr(0, at));
  out += EscapeJsString(value);
  out += format.substr(at + 2);
  return out;
}

// An array of `items` (each already a whole entry with its ",\r\n"), the comma after the
// last removed; an empty array keeps its opening text as it is.
void AppendArray(std::string& out, std::string_view opening, std::vector<std::string> items,
                 std::string_view closing) {
  out += opening;
  if (!items.empty()) {
    std::string& last = items.back();
    // Counts on each item ending in exactly these three characters. The entries are arguments of
    // new Array(...), where older script engines reject a trailing comma.
    last.erase(last.size() - 3, 1);  // ",\r\n" -> "\r\n"
  }
  for (const std::string& item : items) out += item;
  out += closing;
}

}  // namespace

std::string EscapeJsString(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // NextCodePoint moves `pos` on by at least one byte even for bad input, so the loop ends.
  std::size_t pos = 0;
  while (pos < text.size()) AppendEscaped(out, NextCodePoint(text, pos));
  return out;
}

std::string FormatAlbumData(const AlbumDataStyle& style,
                            const std::vector<AlbumDataEntry>& entries) {
  std::string out = "var title = \"\"\r\n";
  out += Line("var subTitle = \"%s\"\r\n", style.subTitle);
  out += Line("var URL = \"%s\"\r\n", style.url);
  out += Line("var BGCOLOR = \"%s\"\r\n", "#000000");
  out += Line("var TEXT = \"%s\"\r\n", "#FFFFFF");
  out += Line("var LINK = \"%s\"\r\n", "#000000");
  out += Line("var VLINK = \"%s\"\r\n", "#141414");
  out += Line("var ALINK = \"%s\"\r\n", "#141414");
  out += Line("var pageFontFamily = \"font-family: %s;\"\r\n", "Arial");
  out += Line("var pageFontSize = \"font-size: %s;\"\r\n", "medium");
  out += Line("var thumbFontFamily = \"font-family: %s;\"\r\n", "Arial");
  out += Line("var thumbFontSize = \"font-size: %s;\"\r\n", "medium");
  out += Line("var thumbFontColor = \"color: %s\";\r\n", "#FFFFFF");
  out += Line("var imageFontFamily = \"font-family: %s;\"\r\n", "Arial");
  out += Line("var imageFontSize = \"font-size: %s;\"\r\n", "medium");
  out += Line("var imageFontColor = \"color: %s\";\r\n", "#FFFFFF");
  out += "var rows = \"" + std::to_string(entries.size()) + "\"\r\n";
  out += "var columns = \"1\"\r\n";

  std::vector<std::string> thumbs, images, metadata;
  // Each entry adds one item to all three lists, which keeps their indexes in step.
  for (const AlbumDataEntry& entry : entries) {
    thumbs.push_back("\"" + EscapeJsString(entry.thumbnail) + "\",\r\n");
    images.push_back("\"" + EscapeJsString(entry.image) + "\",\r\n");
    metadata.emplace_back("\"\",\"\",\"\",\"\",\"\",\"\",\r\n");
  }
  AppendArray(out, "var thumbDB = new Array(\r\n", std::move(thumbs), ")\r\n\r\n");
  AppendArray(out, "var imageDB = new Array(\r\n", std::move(images), ")\r\n");
  // Passed as a copy because the same lines are needed once more; only the last use may move them.
  AppendArray(out, "var thumbMetadataDB = new Array(\r\n", metadata, ")\r\n");
  AppendArray(out, "var imageMetadataDB = new Array(\r\n", std::move(metadata), ")\r\n");
  return out;
}

std::string AlbumAutorunText() {
  // The path holds a space, so it needs the quotes to reach the launcher as one argument.
  return std::string("[autorun]\r\nOPEN=") + kLauncherFileName + " \"Slide show\\index.htm\"";
}

std::optional<std::string> FileAutorunText(const std::string& fileName) {
  if (fileName.empty()) return std::nullopt;
  for (const char c : fileName) {
    // Without the cast a signed char from 0x80 up would count as below 0x20, and names with
    // non-ASCII letters would be refused.
    if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return std::nullopt;
  }
  return std::string("[autorun]\r\nOPEN=") + kLauncherFileName + " \"" + fileName + "\"";
}

}  // namespace disc
