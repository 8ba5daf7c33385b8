#pragma once
// The 60-byte font record that settings store (registry binary values and settings
// documents), with its conversion to and from QFont. The face name is UTF-8 here, at most
// 31 bytes and never cut inside a character.
#include <array>
#include <cstddef>
#include <string>

#include "platform/wintypes.h"

class QFont;

namespace ui {

struct LOGFONT {
  LONG lfHeight = 0;  // < 0: character height in pixels; > 0: cell height; 0: default
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = 0;  // 0 default, 400 normal, 700 bold
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = 1;  // DEFAULT_CHARSET
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
};
static_assert(sizeof(LOGFONT) == 60, "the stored record is 60 bytes");

inline constexpr BYTE FF_DONTCARE = 0x00, FF_ROMAN = 0x10, FF_SWISS = 0x20, FF_MODERN = 0x30,
                      FF_SCRIPT = 0x40, FF_DECORATIVE = 0x50;
inline constexpr BYTE FIXED_PITCH = 0x01, VARIABLE_PITCH = 0x02;
inline constexpr BYTE ANTIALIASED_QUALITY = 4, NONANTIALIASED_QUALITY = 3;
inline constexpr LONG FW_NORMAL = 400, FW_BOLD = 700;

void SetFaceName(LOGFONT& lf, const std::string& face);
std::string GetFaceName(const LOGFONT& lf);

// The stored form: little-endian, fields in order, the face name zero-padded.
std::array<BYTE, 60> LogFontToBytes(const LOGFONT& lf);
// False (and `lf` untouched) unless `size` is 60.
bool LogFontFromBytes(const BYTE* data, std::size_t size, LOGFONT& lf);

// Heights are pixels at `dpi` dots per inch (96 unless the caller knows better).
QFont FontFromLogFont(const LOGFONT& lf, int dpi = 96);
LOGFONT LogFontFromFont(const QFont& font, int dpi = 96);

}  // namespace ui
