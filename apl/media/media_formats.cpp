/*
 * Matches a file's first bytes against the marks of known containers, one test after another, and
 * answers at the first that fits. A match on the bytes is always needed; where one container
 * carries several formats, the extension, and for some the brand behind the mark, picks among
 * them. No state is kept between calls, and data too short for a mark simply does not match it.
 */
#include "media/media_formats.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "plugins/plugin_abi.h"

namespace media {

namespace {

// The length is passed in because some marks hold zero bytes, which would end a C string. The size
// is checked before the compare, so nothing past the data is read: the "AVI " mark needs 8 + 4 =
// 12 bytes.
bool At(const uint8_t* data, size_t size, size_t offset, const char* magic, size_t length) {
  return size >= offset + length && std::memcmp(data + offset, magic, length) == 0;
}

// A dot counts only after the last slash: "clips.d/take" gives an empty string, "clips.d/take.MP4"
// gives "mp4". OneOf compares exactly, so the lower case is needed.
std::string Extension(const std::string& name) {
  const std::string::size_type slash = name.find_last_of('/');
  const std::string::size_type dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = name.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return ext;
}

bool OneOf(const std::string& ext, std::initializer_list<const char*> names) {
  return std::any_of(names.begin(), names.end(), [&](const char* n) { return ext == n; });
}

}  // namespace

MediaFormat SniffMediaFormat(const uint8_t* data, size_t size, const std::string& name) {
  if (!data) return {0, false};
  const std::string ext = Extension(name);
  if (At(data, size, 0, "RIFF", 4) && At(data, size, 8, "AVI ", 4))
    return {PI_FORMAT_ID('M', 'A', 'V', 'I'), true};
  // The sound test comes first and wins: a file named ".mov" whose brand is "M4A " is still a
  // sound. Any other name and brand falls through to MP4.
  if (At(data, size, 4, "ftyp", 4)) {
    if (OneOf(ext, {"m4a"}) || At(data, size, 8, "M4A ", 4))
      return {PI_FORMAT_ID('M', 'M', '4', 'A'), false};
    if (OneOf(ext, {"mov"}) || At(data, size, 8, "qt  ", 4))
      return {PI_FORMAT_ID('M', 'M', 'O', 'V'), true};
    return {PI_FORMAT_ID('M', 'M', 'P', '4'), true};
  }
  if (At(data, size, 4, "moov", 4) || At(data, size, 4, "mdat", 4) || At(data, size, 4, "wide", 4))
    return {PI_FORMAT_ID('M', 'M', 'O', 'V'), true};
  if (At(data, size, 0, "\x1A\x45\xDF\xA3", 4)) {
    if (OneOf(ext, {"webm"})) return {PI_FORMAT_ID('M', 'W', 'B', 'M'), true};
    return {PI_FORMAT_ID('M', 'M', 'K', 'V'), true};
  }
  if (At(data, size, 0, "\x00\x00\x01\xBA", 4) || At(data, size, 0, "\x00\x00\x01\xB3", 4))
    return {PI_FORMAT_ID('M', 'M', 'P', 'G'), true};
  if (At(data, size, 0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11", 8)) {
    if (OneOf(ext, {"wma"})) return {PI_FORMAT_ID('M', 'W', 'M', 'A'), false};
    return {PI_FORMAT_ID('M', 'W', 'M', 'V'), true};
  }
  // Only the name tells the two apart here, so an Ogg file with any extension but "ogv" counts as
  // a sound.
  if (At(data, size, 0, "OggS", 4)) {
    if (OneOf(ext, {"ogv"})) return {PI_FORMAT_ID('M', 'O', 'G', 'V'), true};
    return {PI_FORMAT_ID('M', 'O', 'G', 'G'), false};
  }
  if (At(data, size, 0, "fLaC", 4)) return {PI_FORMAT_ID('M', 'F', 'L', 'A'), false};
  // MPEG audio: an ID3 tag, or a frame header (eleven set sync bits, layer not 0) on a file
  // named as one; the header alone is too weak a sign for any other name.
  if (At(data, size, 0, "ID3", 3) || (ext == "mp3" && size >= 2 && data[0] == 0xFF &&
                                      (data[1] & 0xE0) == 0xE0 && (data[1] & 0x06) != 0))
    return {PI_FORMAT_ID('M', 'M', 'P', '3'), false};
  return {0, false};
}

}  // namespace media
