/*
 * Identifies the pixel format of a bitmap by a numeric code, ranks the possible conversions
 * between codes and carries them out. ConvertDibFormat is the entry for a whole Dib: it sends the
 * formats with 16 bits per channel (48 and 80) through the Dib methods built on ConvertRows, and
 * the rest through ConvertIntoNew to ConvertDibBits. ConvertDibBits works on a bare header and
 * pixel rows, allocates the target with MakeTarget and hands over to one converter for the target
 * code. Where no direct route exists, 24-bit blue, green, red (code 40) is the meeting point.
 * Progress is reported row by row, and a refusal there ends the conversion as a failure.
 */
#include "imaging/pixel_format.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "imaging/quantizers.h"

namespace imaging {

// ---- format tests ----------------------------------------------------------------------

namespace {

// The colour table starts kHeaderSize bytes after the start of the header, so header and table
// have to lie in one block. A table with no entries counts as grey, which is why IsGreyPalette
// tests the bit depth first.
bool TableIsGrey(const BITMAPINFOHEADER* header) {
  const int n = GetDibColorCount(header);
  const auto* table =
      reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(header) + kHeaderSize);
  for (int i = 0; i < n; ++i)
    if (table[i].rgbBlue != table[i].rgbGreen || table[i].rgbGreen != table[i].rgbRed) return false;
  return true;
}

}  // namespace

int GetDibPixelFormat(const BITMAPINFOHEADER* header) {
  if (!header) return kFormatNone;
  // Must come before the switch: 16-bit grey also has a biBitCount of 16 and would otherwise be
  // taken for 555 colour.
  if (header->biCompression == BI_GRAY16) return kFormatGrey16Bit;
  switch (header->biBitCount) {
    case 1:
    case 4:
    case 8:
      // The code joins a grey or colour flag with the depth: 8 bits with a grey table gives 64 | 8
      // = 72, with a coloured one 128 | 8 = 136. The table's contents decide, so changing a
      // palette entry can change the format.
      return (TableIsGrey(header) ? 64 : 128) | header->biBitCount;
    case 16:
      return kFormatRgb555;
    case 24:
      return kFormatRgb24;
    case 64:
      return kFormatRgb64;
    default:
      return kFormatNone;
  }
}

int IsGreyPalette(const BITMAPINFOHEADER* header) {
  return header && header->biBitCount <= 8 && TableIsGrey(header) ? 1 : 0;
}

int Dib::GetPixelFormat() const {
  return header ? GetDibPixelFormat(header) : 0;
}

bool Dib::IsHighPrecision() const {
  const int f = GetPixelFormat();
  return f == kFormatRgb64 || f == kFormatGrey16Bit;
}

bool Dib::IsGrayscale() const {
  if (!header) return false;
  // Covers grey tables of 1, 4 and 8 bits as well as 16-bit grey. A 24-bit or 64-bit picture
  // answers false even if its pixels are all grey, since no pixel is looked at.
  return header->biCompression == BI_GRAY16 || IsGreyPalette(header);
}

// ---- conversion costs ------------------------------------------------------------------

namespace {

// Position in this list is the row and column number in kCost, so a new code needs a new row and
// column at the same place. Without the added 10, each row of kCost holds the ranks 0 to 9 once,
// with the lossless targets ranked ahead of the lossy ones.
constexpr int kCodes[10] = {37, 40, 48, 65, 68, 72, 80, 129, 132, 136};
// Cost, with 10 added where the conversion loses information.
constexpr int kCost[10][10] = {
    {0, 1, 2, 19, 17, 15, 16, 18, 14, 13},    // 37
    {12, 0, 1, 19, 17, 15, 16, 18, 14, 13},   // 40
    {12, 11, 0, 19, 17, 16, 15, 18, 14, 13},  // 48
    {7, 8, 9, 0, 2, 4, 6, 1, 3, 5},           // 65
    {5, 6, 7, 19, 0, 2, 4, 18, 1, 3},         // 68
    {15, 3, 4, 19, 17, 0, 2, 18, 16, 1},      // 72
    {15, 14, 1, 19, 17, 12, 0, 18, 16, 13},   // 80
    {15, 3, 4, 19, 18, 16, 17, 0, 1, 2},      // 129
    {14, 2, 3, 19, 17, 15, 16, 18, 0, 1},     // 132
    {13, 1, 2, 19, 17, 14, 15, 18, 16, 0},    // 136
};

int CodeIndex(int code) {
  for (int i = 0; i < 10; ++i)
    if (kCodes[i] == code) return i;
  return -1;
}

}  // namespace

// Splits a table entry into rank and loss flag. From 40 to 37 the entry is 12: the cost is 2 and
// lossy becomes 1. From 40 to 48 it is 1: the cost is 1 and lossy becomes 0. An unknown code on
// either side gives -1 with lossy set to 0; lossy may be null.
int FormatConversionCost(int from, int to, int* lossy) {
  const int f = CodeIndex(from), t = CodeIndex(to);
  if (f < 0 || t < 0) {
    if (lossy) *lossy = 0;
    return -1;
  }
  if (lossy) *lossy = kCost[f][t] >= 10 ? 1 : 0;
  return kCost[f][t] % 10;
}

// Returns the format code itself, not its position in the list, or -1 when the list is empty or
// holds no known code. Ranks within one row of kCost differ, so two different candidates cannot
// tie and the order of the list does not affect the answer.
int ChooseNearestFormat(int from, const int* formats, int count) {
  int best = -1, bestCost = 0;
  for (int i = count - 1; i >= 0; --i) {
    const int cost = FormatConversionCost(from, formats[i], nullptr);
    // An unknown code costs -1, which would otherwise win against every real cost.
    if (cost < 0) continue;
    if (best < 0 || cost < bestCost) {
      best = formats[i];
      bestCost = cost;
      if (bestCost == 0) break;
    }
  }
  return best;
}

// ---- row helpers -----------------------------------------------------------------------

void Row32To24(const BYTE* source, BYTE* target, int n) {
  // Drops the fourth byte of each pixel. The target falls behind the source as the loop moves on,
  // so a row may be narrowed within its own buffer.
  for (int i = 0; i < n; ++i, source += 4, target += 3) {
    target[0] = source[0];
    target[1] = source[1];
    target[2] = source[2];
  }
}

void Row555To24(const BYTE* source, BYTE* target, int n) {
  for (int i = 0; i < n; ++i, source += 2, target += 3) {
    // Five bits per channel, blue lowest. They land in the top five bits of each byte and the low
    // three stay 0, so full white 0x7FFF becomes 248, 248, 248 and not 255. The output outgrows
    // the input, so the forward loop needs separate buffers.
    const unsigned p = unsigned(source[0]) | (unsigned(source[1]) << 8);
    target[0] = BYTE(p << 3);
    target[1] = BYTE((p >> 2) & 0xF8);
    target[2] = BYTE((p >> 7) & 0xF8);
  }
}

void Row1ToBytes(const BYTE* source, BYTE* target, int n, BYTE value0, BYTE value1) {
  // The leftmost pixel is the highest bit of a byte. Running from the last pixel back lets source
  // and target be the same buffer: a packed byte is overwritten only after the pixels still to
  // come no longer need it. The other widening helpers that start at n - 1 rely on the same order.
  for (int i = n - 1; i >= 0; --i)
    target[i] = (source[i >> 3] >> (7 - (i & 7))) & 1 ? value1 : value0;
}

void Row4ToBytes(const BYTE* source, BYTE* target, int n) {
  for (int i = n - 1; i >= 0; --i)
    target[i] = (i & 1) ? source[i >> 1] & 0x0F : source[i >> 1] >> 4;
}

void RowBytesTo1(const BYTE* source, BYTE* target, int n) {
  for (int i = 0; i < n; i += 8) {
    BYTE b = 0;
    // Takes the lowest bit of each index and fills the byte from the top. Three pixels 1, 0, 1
    // give 0xA0; the unused bits of a last partial byte are 0.
    for (int k = 0; k < 8 && i + k < n; ++k) b |= BYTE((source[i + k] & 1) << (7 - k));
    target[i >> 3] = b;
  }
}

void RowBytesTo4(const BYTE* source, BYTE* target, int n) {
  for (int i = 0; i < n; i += 2) {
    const BYTE hi = BYTE(source[i] << 4);
    // The left pixel goes into the high half: indices 3 and 10 give 0x3A. With an odd width the
    // last byte has 0 in its low half, and no index past the row is read.
    target[i >> 1] = i + 1 < n ? BYTE(hi | (source[i + 1] & 0x0F)) : hi;
  }
}

void Row1To24(const BYTE* source, BYTE* target, int n, const RGBQUAD* palette) {
  // Going backwards matters here too: pixel i is written at 3 * i, past all packed bytes that are
  // still to be read, so the row can be widened in its own buffer if that holds 3 * n bytes.
  for (int i = n - 1; i >= 0; --i) {
    const RGBQUAD& e = palette[(source[i >> 3] >> (7 - (i & 7))) & 1];
    target[3 * i] = e.rgbBlue;
    target[3 * i + 1] = e.rgbGreen;
    target[3 * i + 2] = e.rgbRed;
  }
}

void Row4To24(const BYTE* source, BYTE* target, int n, const RGBQUAD* palette) {
  for (int i = n - 1; i >= 0; --i) {
    const RGBQUAD& e = palette[(i & 1) ? source[i >> 1] & 0x0F : source[i >> 1] >> 4];
    target[3 * i] = e.rgbBlue;
    target[3 * i + 1] = e.rgbGreen;
    target[3 * i + 2] = e.rgbRed;
  }
}

void Row8To24(const BYTE* source, BYTE* target, int n, const RGBQUAD* palette) {
  for (int i = n - 1; i >= 0; --i) {
    const RGBQUAD& e = palette[source[i]];
    target[3 * i] = e.rgbBlue;
    target[3 * i + 1] = e.rgbGreen;
    target[3 * i + 2] = e.rgbRed;
  }
}

// ---- CMYK ------------------------------------------------------------------------------

void CmykConverter::Init() {
  // Lets ConvertRow look up a value v as clamp_[256 + v]: the lower half turns negative values
  // into 0, the upper half returns 0 to 255 unchanged. The table has to be filled before the first
  // row is converted.
  for (int i = 0; i < 512; ++i) clamp_[i] = i < 256 ? 0 : BYTE(i - 256);
}

void CmykConverter::ConvertRow(const BYTE* source, BYTE* target, int n, int inverted,
                               int planar) const {
  for (int i = 0; i < n; ++i, target += 3) {
    int c, m, y, k;
    // Planar rows hold n bytes of each ink one after another, in the order c, m, y, k; otherwise
    // the four inks of a pixel lie side by side.
    if (planar) {
      c = source[i];
      m = source[n + i];
      y = source[2 * n + i];
      k = source[3 * n + i];
    } else {
      c = source[4 * i];
      m = source[4 * i + 1];
      y = source[4 * i + 2];
      k = source[4 * i + 3];
    }
    // Inverted data stores 255 for no ink. It is turned round first so that the formula below has
    // to deal with one meaning.
    if (inverted) {
      c = 255 - c;
      m = 255 - m;
      y = 255 - y;
      k = 255 - k;
    }
    // Black is added to the ink scaled by what black leaves over, and the sum is taken from 255.
    // With y = 100 and k = 51: 100 * 204 / 255 = 80, plus 51 is 131, so blue is 124. Yellow
    // controls blue, magenta green and cyan red, which gives the blue, green, red order of a
    // 24-bit row.
    target[0] = clamp_[256 + 255 - (y * (255 - k) / 255 + k)];
    target[1] = clamp_[256 + 255 - (m * (255 - k) / 255 + k)];
    target[2] = clamp_[256 + 255 - (c * (255 - k) / 255 + k)];
  }
}

// ---- direct Dib conversions ------------------------------------------------------------

namespace {

// Makes a Dib of the source's size and runs `convert` over every row pair, reporting
// progress per row; null when the source has the wrong format, memory runs out or the
// callback stops.
template <typename Convert>
Dib* ConvertRows(const Dib& source, int sourceFormat, int bitCount, int grey16,
                 DibProgressProc progress, DibProgressContext context, Convert convert) {
  // The format test is what allows `convert` to step through the source with a fixed number of
  // bytes per pixel.
  if (source.IsEmpty() || source.GetPixelFormat() != sourceFormat) return nullptr;
  auto result = std::unique_ptr<Dib>(new (std::nothrow) Dib);
  if (!result) return nullptr;
  result->Create(source.GetWidth(), source.GetHeight(), bitCount, 0, nullptr, nullptr, grey16);
  if (result->IsEmpty()) return nullptr;
  const int width = source.GetWidth(), height = source.GetHeight();
  for (int y = 0; y < height; ++y) {
    convert(source.Row(y), result->Row(y), width);
    // On a stop the unfinished picture is freed by the unique_ptr, so the caller gets either a
    // complete Dib or null.
    if (!ReportRow(progress, context, y, height)) return nullptr;
  }
  return result.release();
}

// Samples are stored low byte first. Going byte by byte makes the row pointers free of alignment
// needs.
inline WORD Word(const BYTE* p) {
  return WORD(p[0] | (p[1] << 8));
}
inline void PutWord(BYTE* p, unsigned v) {
  p[0] = BYTE(v);
  p[1] = BYTE(v >> 8);
}

// Products of each channel with its weight, so that the per-pixel sum uses exactly the same
// double values as computing them in place.
struct GreyWeights {
  double blue[256], green[256], red[256];
  GreyWeights() {
    for (int i = 0; i < 256; ++i) {
      blue[i] = 0.11 * i;
      green[i] = 0.59 * i;
      red[i] = 0.30 * i;
    }
  }
};

}  // namespace

Dib* Dib::ConvertRgb64To24(DibProgressProc progress, DibProgressContext context) const {
  return ConvertRows(*this, kFormatRgb64, 24, 0, progress, context,
                     [](const BYTE* s, BYTE* t, int n) {
                       for (int x = 0; x < n; ++x, s += 8, t += 3) {
                         // A 64-bit pixel is red, green, blue and a fourth word, 16 bits each. The
                         // odd offsets are the high bytes, so values are cut and not rounded:
                         // 0x12FF becomes 0x12.
                         t[0] = s[5];
                         t[1] = s[3];
                         t[2] = s[1];
                       }
                     });
}

Dib* Dib::ConvertRgb24To64(DibProgressProc progress, DibProgressContext context) const {
  return ConvertRows(*this, kFormatRgb24, 64, 0, progress, context,
                     [](const BYTE* s, BYTE* t, int n) {
                       for (int x = 0; x < n; ++x, s += 3, t += 8) {
                         // The byte becomes the high byte and the low one stays 0, so 255 turns
                         // into 0xFF00. ConvertRgb64To24 takes the high bytes back and restores
                         // the 24-bit values exactly.
                         PutWord(t, unsigned(s[2]) << 8);
                         PutWord(t + 2, unsigned(s[1]) << 8);
                         PutWord(t + 4, unsigned(s[0]) << 8);
                         PutWord(t + 6, 0xFFFF);
                       }
                     });
}

Dib* Dib::ConvertRgb24ToGray16(DibProgressProc progress, DibProgressContext context) const {
  // Built once, on the first call, and shared by later ones. Being static, it can be used by the
  // lambda without a capture.
  static const GreyWeights w;
  return ConvertRows(*this, kFormatRgb24, 16, 1, progress, context,
                     [](const BYTE* s, BYTE* t, int n) {
                       for (int x = 0; x < n; ++x, s += 3, t += 2) {
                         const double v = w.blue[s[0]] + w.green[s[1]] + w.red[s[2]];
                         // Scales 0..255 to the full 0..65535 and then truncates. This differs
                         // from the plain shift in ConvertRgb24To64: a grey of 128 comes out near
                         // 32896 here, but as 32768 there.
                         PutWord(t, unsigned(int((v * 0.00392156862745098) * 65535)));
                       }
                     });
}

Dib* Dib::ConvertGray16To24(DibProgressProc progress, DibProgressContext context) const {
  return ConvertRows(*this, kFormatGrey16Bit, 24, 0, progress, context,
                     [](const BYTE* s, BYTE* t, int n) {
                       for (int x = 0; x < n; ++x, s += 2, t += 3) t[0] = t[1] = t[2] = s[1];
                     });
}

Dib* Dib::ConvertGray16To64(DibProgressProc progress, DibProgressContext context) const {
  return ConvertRows(*this, kFormatGrey16Bit, 64, 0, progress, context,
                     [](const BYTE* s, BYTE* t, int n) {
                       for (int x = 0; x < n; ++x, s += 2, t += 8) {
                         const unsigned v = Word(s);
                         PutWord(t, v);
                         PutWord(t + 2, v);
                         PutWord(t + 4, v);
                         PutWord(t + 6, 0xFFFF);
                       }
                     });
}

Dib* Dib::ConvertRgb64ToGray16(DibProgressProc progress, DibProgressContext context) const {
  return ConvertRows(*this, kFormatRgb64, 16, 1, progress, context,
                     [](const BYTE* s, BYTE* t, int n) {
                       for (int x = 0; x < n; ++x, s += 8, t += 2) {
                         // The weights add up to 1, so the sum keeps to the 16-bit range of its
                         // inputs. The three words are read in the order blue, green, red, as red
                         // comes first in the pixel.
                         const double v = 0.11 * Word(s + 4) + 0.59 * Word(s + 2) + 0.30 * Word(s);
                         PutWord(t, unsigned(int(v)));
                       }
                     });
}

Dib* Dib::ConvertRgb64RedToGray16(DibProgressProc progress, DibProgressContext context) const {
  return ConvertRows(*this, kFormatRgb64, 16, 1, progress, context,
                     [](const BYTE* s, BYTE* t, int n) {
                       // Takes the red word as it is, without weights. For a picture made by
                       // ConvertGray16To64, where red, green and blue are equal, this gives back
                       // the original samples with no rounding.
                       for (int x = 0; x < n; ++x, s += 8, t += 2) PutWord(t, Word(s));
                     });
}

// ---- header-and-bits conversion --------------------------------------------------------

namespace {

// A read-only view of the picture being converted. It owns nothing: header, table and rows belong
// to the caller and have to outlive the conversion.
struct Source {
  int format;
  const BITMAPINFOHEADER* header;
  const BYTE* bits;
  int width, height, bpp;
  std::int64_t stride;
  const RGBQUAD* table;
  int colours;
  const BYTE* Row(int y) const { return bits + stride * y; }
};

bool IsPaletteCode(int f) {
  return f == 65 || f == 68 || f == 72 || f == 129 || f == 132 || f == 136;
}

// Widens a row of a source to 24-bit blue, green, red; 40 is returned as it is.
const BYTE* Expand(const Source& s, int y, BYTE* work) {
  // For code 40 the result points into the source itself and `work` stays untouched, so callers
  // must use the returned pointer and must not write through it. For the others `work` needs 3 *
  // width bytes. A null result means the format cannot be widened here.
  const BYTE* row = s.Row(y);
  switch (s.format) {
    case 40:
      return row;
    case 37:
      Row555To24(row, work, s.width);
      return work;
    case 65:
    case 129:
      Row1To24(row, work, s.width, s.table);
      return work;
    case 68:
    case 132:
      Row4To24(row, work, s.width, s.table);
      return work;
    case 72:
    case 136:
      Row8To24(row, work, s.width, s.table);
      return work;
    default:
      return nullptr;
  }
}

// The target's header block and rows, placed in the outputs at once so that a failing
// converter leaves them for the caller to free.
struct Target {
  BITMAPINFOHEADER* header = nullptr;
  BYTE* bits = nullptr;
  std::int64_t stride = 0;
  RGBQUAD* table() const {
    return reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(header) + kHeaderSize);
  }
  BYTE* Row(int y) const { return bits + stride * y; }
};

bool MakeTarget(const Source& s, int bpp, int entries, BITMAPINFOHEADER** outHeader, BYTE** outBits,
                Target& t) {
  // The trailing parentheses zero the block, so header fields not set below, and table entries a
  // converter does not fill, are 0.
  auto* block = new (std::nothrow) BYTE[std::size_t(kHeaderSize) + 4 * std::size_t(entries)]();
  if (!block) return false;
  t.header = reinterpret_cast<BITMAPINFOHEADER*>(block);
  *outHeader = t.header;
  t.header->biSize = kHeaderSize;
  t.header->biWidth = s.width;
  t.header->biHeight = s.height;
  t.header->biPlanes = 1;
  t.header->biBitCount = WORD(bpp);
  t.header->biCompression = BI_RGB;
  t.stride = DibStride64(s.width, bpp);
  // If this fails, the outputs hold a header and null bits. They are left like that on purpose for
  // the caller to free, as ConvertIntoNew does by taking both into a Dib.
  t.bits = new (std::nothrow) BYTE[std::size_t(std::max<std::int64_t>(t.stride * s.height, 1))];
  *outBits = t.bits;
  return t.bits != nullptr;
}

void SetTableCount(Target& t, int n) {
  t.header->biClrUsed = t.header->biClrImportant = DWORD(n);
}

int ToRgb24(const Source& s, Target& t, DibProgressProc progress, DibProgressContext context) {
  // Has to reject other formats here, because the result of Expand is not looked at in the loop.
  if (s.format != 40 && s.format != 37 && !IsPaletteCode(s.format)) return 0;
  for (int y = 0; y < s.height; ++y) {
    // Expand would return the source row for 40 and leave the target unwritten, so this case
    // copies. The other formats are widened straight into the target row, without a work buffer.
    if (s.format == 40)
      std::memcpy(t.Row(y), s.Row(y), std::size_t(s.width) * 3);
    else
      Expand(s, y, t.Row(y));
    if (!ReportRow(progress, context, y, s.height)) return 0;
  }
  return 1;
}

int To555(const Source& s, Target& t, DibProgressProc progress, DibProgressContext context) {
  if (s.format == 37) {
    std::memcpy(t.bits, s.bits, std::size_t(t.stride * s.height));
    return 1;
  }
  if (s.format != 40 && !IsPaletteCode(s.format)) return 0;
  auto q = std::make_unique<ColorCubeQuantizer>();
  if (!q->Init(32878, ColorCubeQuantizer::kOrdered555, s.width, 24, nullptr)) return 0;
  std::vector<BYTE> work(std::size_t(s.width) * 3 + 4);
  for (int y = 0; y < s.height; ++y) {
    // The quantizer is set up for 24-bit input, so every source passes through Expand first. The
    // row number goes along with the pixels.
    q->QuantizeRow(Expand(s, y, work.data()), t.Row(y), y);
    if (!ReportRow(progress, context, y, s.height)) return 0;
  }
  return 1;
}

int ToGrey256(const Source& s, Target& t, DibProgressProc progress, DibProgressContext context) {
  for (int i = 0; i < 256; ++i) t.table()[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  SetTableCount(t, 256);
  // Integer weights that add up to 1024, so the shift by 10 keeps white at 255. Pure red gives 306
  // * 255 = 78030, and 78030 >> 10 is 76.
  auto grey = [](int r, int g, int b) { return BYTE((306 * r + 601 * g + 117 * b) >> 10); };
  BYTE entryGrey[256] = {};
  // The grey of each palette entry is worked out once, so palette rows below need one lookup per
  // pixel. Indices past the source's table find 0 and come out black.
  for (int i = 0; i < s.colours; ++i)
    entryGrey[i] = grey(s.table[i].rgbRed, s.table[i].rgbGreen, s.table[i].rgbBlue);
  std::vector<BYTE> work(std::size_t(s.width) + 8);
  for (int y = 0; y < s.height; ++y) {
    const BYTE* src = s.Row(y);
    BYTE* out = t.Row(y);
    if (s.format == 40) {
      for (int x = 0; x < s.width; ++x, src += 3) out[x] = grey(src[2], src[1], src[0]);
    } else if (s.format == 37) {
      for (int x = 0; x < s.width; ++x) {
        const unsigned p = unsigned(src[2 * x]) | (unsigned(src[2 * x + 1]) << 8);
        // Channels are moved to the top of a byte with the low bits 0, as in Row555To24, so white
        // in 555 ends as grey 248.
        out[x] = grey(int((p >> 10) & 31) << 3, int((p >> 5) & 31) << 3, int(p & 31) << 3);
      }
    } else {
      const BYTE* idx = src;
      if (s.bpp == 1)
        Row1ToBytes(src, work.data(), s.width);
      else if (s.bpp == 4)
        Row4ToBytes(src, work.data(), s.width);
      // 8-bit rows are already one index per byte and are read in place; 1-bit and 4-bit rows were
      // unpacked into `work` just above.
      if (s.bpp != 8) idx = work.data();
      for (int x = 0; x < s.width; ++x) out[x] = entryGrey[idx[x]];
    }
    if (!ReportRow(progress, context, y, s.height)) return 0;
  }
  return 1;
}

// Maps every expanded row onto a fixed palette with a dithering median-cut quantizer and
// packs the indices to the target depth.
int MapOntoPalette(const Source& s, Target& t, const RGBQUAD* palette, int count, int bpp,
                   DibProgressProc progress, DibProgressContext context, bool halfProgress) {
  auto q = std::unique_ptr<MedianCutQuantizer>(new (std::nothrow) MedianCutQuantizer);
  if (!q || !q->Init(count, true, s.width, nullptr)) return 0;
  // The palette has to be set before any row is mapped. No colours are counted here, unlike in
  // TwoPass, because the palette is given.
  q->SetPalette(palette);
  std::vector<BYTE> work(std::size_t(s.width) * 3 + 4), indices(std::size_t(s.width) + 8);
  for (int y = 0; y < s.height; ++y) {
    const BYTE* row = Expand(s, y, work.data());
    if (!row) return 0;
    // The quantizer writes one index per byte. That is the final form for 8 bits, so it goes
    // directly into the target row; smaller depths pass through `indices` to be packed.
    BYTE* out = bpp == 8 ? t.Row(y) : indices.data();
    q->MapRow(row, out, s.width);
    if (bpp == 4)
      RowBytesTo4(out, t.Row(y), s.width);
    else if (bpp == 1)
      RowBytesTo1(out, t.Row(y), s.width);
    // With halfProgress the rows are reported as the second half of a job twice as long: for a
    // height of 100, the first row is reported as 100 of 200.
    const bool go = halfProgress ? ReportRow(progress, context, s.height + y, 2 * s.height)
                                 : ReportRow(progress, context, y, s.height);
    if (!go) return 0;
  }
  return 1;
}

// Builds a palette of `count` colours from the image itself, then maps onto it.
int TwoPass(const Source& s, Target& t, int count, int bpp, DibProgressProc progress,
            DibProgressContext context) {
  auto q = std::unique_ptr<MedianCutQuantizer>(new (std::nothrow) MedianCutQuantizer);
  if (!q || !q->Init(count, true, s.width, nullptr)) return 0;
  std::vector<BYTE> work(std::size_t(s.width) * 3 + 4), indices(std::size_t(s.width) + 8);
  for (int y = 0; y < s.height; ++y) {
    const BYTE* row = Expand(s, y, work.data());
    if (!row) return 0;
    // The first pass just gathers colours. All rows must be counted before SelectColors, and the
    // palette must exist before the first MapRow, so the image is expanded twice. Both passes
    // share one progress range of 2 * height.
    q->CountRow(row);
    if (!ReportRow(progress, context, y, 2 * s.height)) return 0;
  }
  q->SelectColors();
  // The table count is what GetPalette returns, which need not be `count`.
  SetTableCount(t, q->GetPalette(t.table()));
  for (int y = 0; y < s.height; ++y) {
    BYTE* out = bpp == 8 ? t.Row(y) : indices.data();
    q->MapRow(Expand(s, y, work.data()), out, s.width);
    if (bpp == 4) RowBytesTo4(out, t.Row(y), s.width);
    if (!ReportRow(progress, context, s.height + y, 2 * s.height)) return 0;
  }
  return 1;
}

// Copies the source's table and rows unchanged (a palette source already in the target depth).
int CopyIndexed(const Source& s, Target& t, DibProgressProc progress, DibProgressContext context) {
  std::memcpy(t.table(), s.table, 4 * std::size_t(s.colours));
  SetTableCount(t, s.colours);
  for (int y = 0; y < s.height; ++y) {
    // Copies a whole target stride from the source row, which is right only when both have the
    // same depth and therefore the same stride.
    std::memcpy(t.Row(y), s.Row(y), std::size_t(t.stride));
    if (!ReportRow(progress, context, y, s.height)) return 0;
  }
  return 1;
}

// Keeps the source's table and rewrites each index into the target depth.
int WidenIndices(const Source& s, Target& t, int bpp, DibProgressProc progress,
                 DibProgressContext context) {
  // Colours stay exact, since indices keep their values and only take up more bits. The table
  // count remains that of the source: a 1-bit picture widened to 4 bits still declares its own
  // entries, not 16.
  std::memcpy(t.table(), s.table, 4 * std::size_t(s.colours));
  SetTableCount(t, s.colours);
  std::vector<BYTE> indices(std::size_t(s.width) + 8);
  for (int y = 0; y < s.height; ++y) {
    if (s.bpp == 1)
      Row1ToBytes(s.Row(y), indices.data(), s.width);
    else
      Row4ToBytes(s.Row(y), indices.data(), s.width);
    if (bpp == 8)
      std::memcpy(t.Row(y), indices.data(), std::size_t(s.width));
    else
      RowBytesTo4(indices.data(), t.Row(y), s.width);
    if (!ReportRow(progress, context, y, s.height)) return 0;
  }
  return 1;
}

int ToBlackWhite(const Source& s, Target& t, DibProgressProc progress, DibProgressContext context) {
  const RGBQUAD bw[2] = {{0, 0, 0, 0}, {255, 255, 255, 0}};
  std::memcpy(t.table(), bw, sizeof(bw));
  SetTableCount(t, 2);
  return MapOntoPalette(s, t, bw, 2, 1, progress, context, false);
}

int ToGrey16(const Source& s, Target& t, DibProgressProc progress, DibProgressContext context) {
  // A 1-bit or 4-bit grey source already fits, so its own greys are kept. Anything else is
  // dithered onto the even ramp 0, 17, 34 up to 255.
  if (s.format == 65) return WidenIndices(s, t, 4, progress, context);
  if (s.format == 68) return CopyIndexed(s, t, progress, context);
  RGBQUAD greys[16];
  for (int i = 0; i < 16; ++i) greys[i] = RGBQUAD{BYTE(i * 17), BYTE(i * 17), BYTE(i * 17), 0};
  std::memcpy(t.table(), greys, sizeof(greys));
  SetTableCount(t, 16);
  return MapOntoPalette(s, t, greys, 16, 4, progress, context, false);
}

int ToPal256(const Source& s, Target& t, DibProgressProc progress, DibProgressContext context,
             const RGBQUAD* palette, int paletteCount) {
  // A count of 0 means a full table of 256.
  const int count = paletteCount ? paletteCount : 256;
  if (palette) {
    auto q = std::unique_ptr<MedianCutQuantizer>(new (std::nothrow) MedianCutQuantizer);
    if (!q || !q->Init(count, true, s.width, nullptr)) return 0;
    q->SetPalette(palette);
    // This quantizer serves to write the given palette into the target's table and to tell its
    // size; MapOntoPalette sets up its own for the pixels.
    SetTableCount(t, q->GetPalette(t.table()));
    return MapOntoPalette(s, t, palette, count, 8, progress, context, true);
  }
  switch (s.format) {
    case 37:
    case 40:
      return TwoPass(s, t, 256, 8, progress, context);
    case 65:
    case 68:
    case 129:
    case 132:
      return WidenIndices(s, t, 8, progress, context);
    case 72:
    case 136:
      // Copying a 72 source keeps its grey table, so GetDibPixelFormat still reports the result as
      // 72 although 136 was asked for.
      return CopyIndexed(s, t, progress, context);
    default:
      return 0;
  }
}

int ToPal16(const Source& s, Target& t, DibProgressProc progress, DibProgressContext context,
            const RGBQUAD* palette, int paletteCount) {
  const int count = paletteCount ? paletteCount : 16;
  if (palette) {
    auto q = std::unique_ptr<MedianCutQuantizer>(new (std::nothrow) MedianCutQuantizer);
    if (!q || !q->Init(count, true, s.width, nullptr)) return 0;
    q->SetPalette(palette);
    SetTableCount(t, q->GetPalette(t.table()));
    return MapOntoPalette(s, t, palette, count, 4, progress, context, true);
  }
  switch (s.format) {
    case 37:
    case 40:
    case 72:
    case 136:
      // 8-bit sources may use more colours than 4 bits can index, so they are reduced like true
      // colour. The smaller depths below keep their table.
      return TwoPass(s, t, count, 4, progress, context);
    case 65:
    case 129:
      return WidenIndices(s, t, 4, progress, context);
    case 68:
    case 132:
      return CopyIndexed(s, t, progress, context);
    default:
      return 0;
  }
}

}  // namespace

int ConvertDibBits(int sourceFormat, const BITMAPINFOHEADER* sourceHeader, const BYTE* sourceBits,
                   int target, BITMAPINFOHEADER** outHeader, BYTE** outBits,
                   DibProgressProc progress, DibProgressContext context, const RGBQUAD* palette,
                   int paletteCount) {
  if (!sourceHeader || !sourceBits || !outHeader || !outBits) return 0;
  *outHeader = nullptr;
  *outBits = nullptr;
  // Nothing to convert: the outputs are the caller's own pointers, so compare them with the input
  // before freeing. A palette matters up to 8 bits only; 136 to 136 with a palette goes on and
  // remaps the pixels.
  if (sourceFormat == target && (sourceHeader->biBitCount > 8 || palette == nullptr)) {
    *outHeader = const_cast<BITMAPINFOHEADER*>(sourceHeader);
    *outBits = const_cast<BYTE*>(sourceBits);
    return 1;
  }
  if (paletteCount < 0 || paletteCount > 256) return 0;
  Source s;
  s.format = sourceFormat;
  s.header = sourceHeader;
  s.bits = sourceBits;
  s.width = std::abs(sourceHeader->biWidth);
  s.height = std::abs(sourceHeader->biHeight);
  s.bpp = sourceHeader->biBitCount;
  s.stride = DibStride64(s.width, s.bpp);
  s.table =
      reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const BYTE*>(sourceHeader) + kHeaderSize);
  s.colours = GetDibColorCount(sourceHeader);
  if (s.width > 0x3FFFFFFF) return 0;

  Target t;
  switch (target) {
    case 37:
      if (!MakeTarget(s, 16, 0, outHeader, outBits, t)) return 0;
      return To555(s, t, progress, context);
    case 40:
    case 48:
      if (!MakeTarget(s, 24, 0, outHeader, outBits, t)) return 0;
      return ToRgb24(s, t, progress, context);
    case 65:
      if (!MakeTarget(s, 1, 2, outHeader, outBits, t)) return 0;
      return ToBlackWhite(s, t, progress, context);
    case 68:
      if (!MakeTarget(s, 4, 16, outHeader, outBits, t)) return 0;
      return ToGrey16(s, t, progress, context);
    case 72:
      if (!MakeTarget(s, 8, 256, outHeader, outBits, t)) return 0;
      return ToGrey256(s, t, progress, context);
    case 129:
      if (!MakeTarget(s, 1, 2, outHeader, outBits, t)) return 0;
      // Keeps the two colours of the source. Other sources become black and white, and as that
      // table is grey, GetDibPixelFormat reports the result as 65.
      if (s.format == 129) return CopyIndexed(s, t, progress, context);
      return ToBlackWhite(s, t, progress, context);
    case 132:
      if (!MakeTarget(s, 4, 16, outHeader, outBits, t)) return 0;
      return ToPal16(s, t, progress, context, palette, paletteCount);
    case 136:
      if (!MakeTarget(s, 8, 256, outHeader, outBits, t)) return 0;
      return ToPal256(s, t, progress, context, palette, paletteCount);
    default:
      return 0;
  }
}

// ---- whole-Dib conversion --------------------------------------------------------------

namespace {

// Runs ConvertDibBits into a new owned Dib; null (and nothing leaked) on failure.
Dib* ConvertIntoNew(const Dib& source, int target, DibProgressProc progress,
                    DibProgressContext context, const RGBQUAD* palette, int paletteCount) {
  auto result = std::unique_ptr<Dib>(new (std::nothrow) Dib);
  if (!result) return nullptr;
  BITMAPINFOHEADER* h = nullptr;
  BYTE* b = nullptr;
  const int ok = ConvertDibBits(source.GetPixelFormat(), source.header, source.bits, target, &h, &b,
                                progress, context, palette, paletteCount);
  if (h == source.header) {  // nothing converted: give back a copy so ownership stays simple
    if (!ok) return nullptr;
    result->Copy(source);
    return result->IsEmpty() ? nullptr : result.release();
  }
  // The new Dib takes over both blocks before success is checked, so that after a failure or a
  // stop its destruction frees whatever ConvertDibBits had allocated.
  result->header = h;
  result->bits = b;
  result->ownsHeader = 1;
  result->ownsBits = 1;
  return ok && b ? result.release() : nullptr;
}

}  // namespace

Dib* ConvertDibFormat(const Dib* source, int target, DibProgressProc progress,
                      DibProgressContext context, const RGBQUAD* palette, int paletteCount) {
  if (!source || source->IsEmpty()) return nullptr;
  const int from = source->GetPixelFormat();
  // Returns the source itself, not a copy, when there is nothing to do. A caller must compare the
  // pointers before deleting the result, or it would delete its own picture.
  if (target == from && (source->GetBitCount() > 8 || palette == nullptr))
    return const_cast<Dib*>(source);
  // The two deep formats convert directly into each other, because the detour through 24 bits
  // would cut the samples to 8 bits.
  if (from == 48 && target == 80) return source->ConvertRgb64ToGray16(progress, context);
  if (from == 80 && target == 48) return source->ConvertGray16To64(progress, context);
  if (target != 48 && target != 80) {
    if (from == 48 || from == 80) {
      // ConvertDibBits has no reader for the deep formats, so they are brought to 24 bits first.
      // When a second step follows, progress runs through its range once more.
      std::unique_ptr<Dib> rgb(from == 48 ? source->ConvertRgb64To24(progress, context)
                                          : source->ConvertGray16To24(progress, context));
      if (!rgb) return nullptr;
      if (target == 40) return rgb.release();
      return ConvertIntoNew(*rgb, target, progress, context, palette, paletteCount);
    }
    return ConvertIntoNew(*source, target, progress, context, palette, paletteCount);
  }
  if (from == 40)
    return target == 48 ? source->ConvertRgb24To64(progress, context)
                        : source->ConvertRgb24ToGray16(progress, context);
  // Palette and 555 sources reach the deep formats by way of 24 bits. The caller's palette is left
  // out, since neither step produces a palette picture.
  std::unique_ptr<Dib> rgb(ConvertIntoNew(*source, 40, progress, context, nullptr, 0));
  if (!rgb) return nullptr;
  return target == 48 ? rgb->ConvertRgb24To64(progress, context)
                      : rgb->ConvertRgb24ToGray16(progress, context);
}

}  // namespace imaging
