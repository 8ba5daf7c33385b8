/*
 * Converts a font description between three forms: the LOGFONT structure, its 60 stored bytes and
 * a QFont. The byte conversions mirror each other offset by offset and must change together. The
 * QFont conversions share one table for family and style hint, and they do not round-trip exactly,
 * as heights come back as character heights and only the first family name is kept.
 */
#include "ui/logfont.h"

#include <QFont>
#include <QFontMetrics>
#include <QStringList>
#include <cmath>
#include <cstring>

#include "platform/utf8.h"

namespace ui {
namespace {

// The font families and the style hints that stand for them, both ways.
struct FamilyHint {
  int family;
  QFont::StyleHint hint;
};
// FF_DONTCARE has no row: it sets no style hint, and a hint missing from the table turns into it
// on the way back.
constexpr FamilyHint kFamilyHints[] = {
    {FF_ROMAN, QFont::Serif},    {FF_SWISS, QFont::SansSerif},    {FF_MODERN, QFont::TypeWriter},
    {FF_SCRIPT, QFont::Cursive}, {FF_DECORATIVE, QFont::Fantasy},
};

// Going through the unsigned type keeps the shifts well defined for negative heights: -13 is
// stored as F3 FF FF FF.
void PutLong(BYTE* p, LONG v) {
  const auto u = static_cast<DWORD>(v);
  for (int i = 0; i < 4; ++i) p[i] = BYTE(u >> (8 * i));
}

LONG GetLong(const BYTE* p) {
  DWORD u = 0;
  for (int i = 0; i < 4; ++i) u |= DWORD(p[i]) << (8 * i);
  return static_cast<LONG>(u);
}

}  // namespace

void SetFaceName(LOGFONT& lf, const std::string& face) {
  // Clearing the whole array supplies the terminator and keeps remains of a longer, earlier name
  // out of the stored record.
  std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
  // No character is cut in two.
  const std::string_view cut = platform::utf8::Cut(face, sizeof lf.lfFaceName - 1);
  std::memcpy(lf.lfFaceName, cut.data(), cut.size());
}

std::string GetFaceName(const LOGFONT& lf) {
  // The bounded length keeps the read inside the array even if all 32 bytes are in use.
  return std::string(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName));
}

// Five 4-byte numbers fill offsets 0 to 19, eight single bytes 20 to 27, and the face name 28 to
// 59.
std::array<BYTE, 60> LogFontToBytes(const LOGFONT& lf) {
  std::array<BYTE, 60> b{};
  PutLong(&b[0], lf.lfHeight);
  PutLong(&b[4], lf.lfWidth);
  PutLong(&b[8], lf.lfEscapement);
  PutLong(&b[12], lf.lfOrientation);
  PutLong(&b[16], lf.lfWeight);
  const BYTE bytes[8] = {lf.lfItalic,  lf.lfUnderline,     lf.lfStrikeOut,
                         lf.lfCharSet, lf.lfOutPrecision,  lf.lfClipPrecision,
                         lf.lfQuality, lf.lfPitchAndFamily};
  std::memcpy(&b[20], bytes, 8);
  std::memcpy(&b[28], lf.lfFaceName, 32);
  b[59] = 0;  // always terminated
  return b;
}

bool LogFontFromBytes(const BYTE* data, std::size_t size, LOGFONT& lf) {
  if (!data || size != 60) return false;
  LOGFONT r;
  r.lfHeight = GetLong(data);
  r.lfWidth = GetLong(data + 4);
  r.lfEscapement = GetLong(data + 8);
  r.lfOrientation = GetLong(data + 12);
  r.lfWeight = GetLong(data + 16);
  r.lfItalic = data[20];
  r.lfUnderline = data[21];
  r.lfStrikeOut = data[22];
  r.lfCharSet = data[23];
  r.lfOutPrecision = data[24];
  r.lfClipPrecision = data[25];
  r.lfQuality = data[26];
  r.lfPitchAndFamily = data[27];
  std::memcpy(r.lfFaceName, data + 28, 32);
  // A stored name may fill all 32 bytes, so the terminator is forced here. Only the size decides
  // on refusal; the field values are taken as they are.
  r.lfFaceName[31] = 0;
  lf = r;
  return true;
}

QFont FontFromLogFont(const LOGFONT& lf, int dpi) {
  QFont f;
  const std::string face = GetFaceName(lf);
  if (!face.empty()) f.setFamilies({QString::fromStdString(face)});
  // The high four bits hold the family and the low two the pitch, so 0x31 means FF_MODERN with
  // FIXED_PITCH.
  for (const FamilyHint& row : kFamilyHints)
    if ((lf.lfPitchAndFamily & 0xF0) == row.family) f.setStyleHint(row.hint);
  if ((lf.lfPitchAndFamily & 0x03) == FIXED_PITCH) f.setFixedPitch(true);
  // A height of 0 meets neither branch and leaves the default font's size.
  if (lf.lfHeight < 0) {
    f.setPixelSize(int(-lf.lfHeight));
  } else if (lf.lfHeight > 0) {
    // A cell height: scale the em size so that ascent + descent come to it.
    f.setPixelSize(int(lf.lfHeight));
    // Measured at the wanted height first, then corrected in proportion: if 20 pixels give a cell
    // of 24, the size becomes 20 * 20 / 24, rounded to 17. The product is formed in double so that
    // large heights do not overflow.
    const int cell = QFontMetrics(f).height();
    if (cell > 0)
      f.setPixelSize(std::max(1, int(std::lround(double(lf.lfHeight) * lf.lfHeight / cell))));
  }
  (void)dpi;
  // Zero or less means normal weight, 400; the rest is held to 1 to 1000, the range QFont accepts.
  f.setWeight(QFont::Weight(lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<LONG>(lf.lfWeight, 1, 1000)));
  f.setItalic(lf.lfItalic != 0);
  f.setUnderline(lf.lfUnderline != 0);
  f.setStrikeOut(lf.lfStrikeOut != 0);
  if (lf.lfQuality == NONANTIALIASED_QUALITY)
    f.setStyleStrategy(QFont::NoAntialias);
  else if (lf.lfQuality == ANTIALIASED_QUALITY)
    f.setStyleStrategy(QFont::PreferAntialias);
  return f;
}

LOGFONT LogFontFromFont(const QFont& font, int dpi) {
  LOGFONT lf;
  // pixelSize() is -1 for a font set in points, which is then converted: 10 points at 96 dpi are
  // 13.33, so 13 pixels and a height of -13. The minus sign marks a character height, not a cell
  // height.
  const int px =
      font.pixelSize() > 0 ? font.pixelSize() : int(std::lround(font.pointSizeF() * dpi / 72.0));
  lf.lfHeight = -px;
  lf.lfWeight = LONG(font.weight());
  lf.lfItalic = font.italic() ? 1 : 0;
  lf.lfUnderline = font.underline() ? 1 : 0;
  lf.lfStrikeOut = font.strikeOut() ? 1 : 0;
  if (font.styleStrategy() & QFont::NoAntialias)
    lf.lfQuality = NONANTIALIASED_QUALITY;
  else if (font.styleStrategy() & QFont::PreferAntialias)
    lf.lfQuality = ANTIALIASED_QUALITY;
  BYTE family = FF_DONTCARE;
  for (const FamilyHint& row : kFamilyHints)
    if (font.styleHint() == row.hint) family = row.family;
  lf.lfPitchAndFamily = BYTE(family | (font.fixedPitch() ? FIXED_PITCH : 0));
  const QStringList families = font.families();
  // families() can be empty, hence the fallback to family(). SetFaceName shortens a name that is
  // too long.
  SetFaceName(lf, (families.isEmpty() ? font.family() : families.front()).toStdString());
  return lf;
}

}  // namespace ui
