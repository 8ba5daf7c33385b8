/*
 * Finds the 32-bit image of a wanted size in an icon file's bytes and turns it into pictures that
 * can be painted with alpha. Find32 walks the entries from ReadIconDirectory, and DecodeEntry32
 * turns a match into ARGB not yet multiplied by alpha, from a PNG or from the rows that
 * GetIconImageInfo locates. MakePremultipliedBitmap then applies the look and multiplies; drawing
 * skips it only for a normal look on an already multiplied bitmap. Bounds are checked before
 * pixels are touched: the entry's in ReadIconDirectory, the rows' in GetIconImageInfo. The pixel
 * loops rely on that.
 */
#include "foundation/controls/alpha_icons.h"

#include <QBitmap>
#include <QByteArray>
#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace foundation {
namespace {

// Limits the width and, doubled, the stored height, so the row and size sums further down stay
// small whatever the header claims.
constexpr int kMaxIconSide = 1024;

// Copies the value out because fields in a file need not be aligned for their type. It checks no
// bounds: the caller must know that sizeof(T) bytes are there.
template <class T>
T Read(const BYTE* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

bool IsPng(const BYTE* p, std::size_t size) {
  static const BYTE kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  return size >= 8 && std::memcmp(p, kSignature, 8) == 0;
}

// The colour image of one entry as ARGB32 (top row first) with its AND mask, when the entry
// is exactly 32 bits per pixel.
bool DecodeEntry32(const QByteArray& file, const IconDirEntry& e, QImage& colour, QImage* mask) {
  // Needs an entry from ReadIconDirectory, which has already checked that offset plus bytes lies
  // inside this same file.
  const BYTE* data = reinterpret_cast<const BYTE*>(file.constData()) + e.offset;
  const std::size_t size = e.bytes;
  if (IsPng(data, size)) {
    QImage png;
    // A PNG without an alpha channel is refused like a BMP of lower depth, and Find32 goes on to
    // the next entry.
    if (!png.loadFromData(data, int(size), "PNG") || !png.hasAlphaChannel()) return false;
    colour = png.convertToFormat(QImage::Format_ARGB32);
    if (mask) {
      // A PNG entry has no AND mask: the transparent pixels make it.
      *mask = QImage(colour.size(), QImage::Format_Mono);
      // A new QImage holds undefined pixels, and the loop sets only the 1 bits, so the zeros have
      // to be written first.
      mask->fill(0);
      for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x)
          if (qAlpha(colour.pixel(x, y)) == 0) mask->setPixel(x, y, 1);
    }
    return true;
  }
  IconImageInfo info;
  // The depth comes from the image's own header; the directory's bitCount is not consulted.
  if (!GetIconImageInfo(data, size, info) || info.bitsPerPixel != 32) return false;
  const std::size_t row = GetDibRowBytes(32, 1, info.width);
  colour = QImage(info.width, info.height, QImage::Format_ARGB32);
  if (colour.isNull()) return false;
  for (int y = 0; y < info.height; ++y) {
    // Rows are stored bottom first: for a height of 16, output row 0 reads stored row 15. The
    // bytes of a pixel lie in the order blue, green, red, alpha.
    const BYTE* src = data + info.colorOffset + std::size_t(info.height - 1 - y) * row;
    auto* dst = reinterpret_cast<QRgb*>(colour.scanLine(y));
    for (int x = 0; x < info.width; ++x)
      dst[x] = qRgba(src[4 * x + 2], src[4 * x + 1], src[4 * x], src[4 * x + 3]);
  }
  if (mask) {
    // Mask rows are padded to 4 bytes as well: a width of 48 needs 6 bytes of bits but takes 8.
    const std::size_t maskRow = GetDibRowBytes(1, 1, info.width);
    *mask = QImage(info.width, info.height, QImage::Format_Mono);
    if (mask->isNull()) return false;
    for (int y = 0; y < info.height; ++y) {
      const BYTE* src = data + info.maskOffset + std::size_t(info.height - 1 - y) * maskRow;
      // The leftmost pixel is the highest bit: x = 10 reads byte 1, shifted right by 5.
      for (int x = 0; x < info.width; ++x) mask->setPixel(x, y, (src[x / 8] >> (7 - x % 8)) & 1);
    }
  }
  return true;
}

// Both the directory's size and the decoded size must match, since the two are stored separately
// and may differ. An entry that fails to decode is passed over, so a later one of the same size
// can still answer. The mask has meaning only when the returned image is not null.
QImage Find32(const QByteArray& file, int width, int height, QImage* mask) {
  const auto entries = ReadIconDirectory(file);
  if (!entries) return {};
  for (const IconDirEntry& e : *entries) {
    if (e.width != width || e.height != height) continue;
    QImage colour;
    if (DecodeEntry32(file, e, colour, mask) && colour.width() == width &&
        colour.height() == height)
      return colour;
  }
  return {};
}

// A power curve that keeps 0 and 255 in place and lowers what is between: 128 becomes 97.
BYTE Darken(BYTE c) {
  return BYTE(std::pow(c / 255.0, 1.4) * 255.0);
}

}  // namespace

std::optional<std::vector<IconDirEntry>> ReadIconDirectory(const QByteArray& file) {
  const auto* p = reinterpret_cast<const BYTE*>(file.constData());
  const std::size_t size = std::size_t(file.size());
  // The header is three words: 0, the type 1 for icons, and the number of entries. Another type
  // gives nullopt.
  if (size < 6 || Read<WORD>(p) != 0 || Read<WORD>(p + 2) != 1) return std::nullopt;
  const std::size_t count = Read<WORD>(p + 4);
  // The whole directory is checked here, so the loop can read its 16-byte entries without further
  // tests.
  if (6 + 16 * count > size) return std::nullopt;
  std::vector<IconDirEntry> entries;
  for (std::size_t i = 0; i < count; ++i) {
    const BYTE* e = p + 6 + 16 * i;
    IconDirEntry entry;
    entry.width = e[0] ? e[0] : 256;
    entry.height = e[1] ? e[1] : 256;
    entry.colorCount = e[2];
    entry.planes = Read<WORD>(e + 4);
    entry.bitCount = Read<WORD>(e + 6);
    entry.bytes = Read<DWORD>(e + 8);
    entry.offset = Read<DWORD>(e + 12);
    // Added in 64 bits, as two large DWORDs could wrap to a small sum and pass. One entry out of
    // bounds rejects the whole file, not just that entry.
    if (std::uint64_t(entry.offset) + entry.bytes > size) return std::nullopt;
    entries.push_back(entry);
  }
  return entries;
}

std::size_t GetDibRowBytes(int bitCount, int planes, int width) {
  // Rounds the bits up to whole 32-bit units: 24 bits at width 5 are 120 bits, (120 + 31) / 32 = 4
  // units, 16 bytes.
  return ((std::size_t(bitCount) * std::size_t(planes) * std::size_t(width) + 31) / 32) * 4;
}

std::size_t GetPackedDibBits(const BYTE* header, std::size_t size) {
  if (!header || size < 40) return 0;
  const DWORD headerSize = Read<DWORD>(header);
  if (headerSize < 40 || headerSize > size) return 0;
  const WORD bits = Read<WORD>(header + 14);
  const DWORD used = Read<DWORD>(header + 32);
  // A stored colour count takes precedence over the depth's default table. The 64-bit product
  // keeps a huge count from wrapping, so it fails the size test below.
  std::uint64_t colours = used        ? std::uint64_t(used) * 4
                          : bits == 1 ? 8
                          : bits == 4 ? 64
                          : bits == 8 ? 1024
                                      : 0;
  const std::uint64_t offset = headerSize + colours;
  return offset > size ? 0 : std::size_t(offset);
}

bool GetIconImageInfo(const BYTE* data, std::size_t size, IconImageInfo& info) {
  if (!data || size < 40) return false;
  // The stored height covers the colour rows and the mask rows together, so the image is half as
  // high. On false, info may already be partly filled and must not be used.
  const LONG width = Read<LONG>(data + 4);
  const LONG doubleHeight = Read<LONG>(data + 8);
  const WORD planes = Read<WORD>(data + 12);
  const WORD bits = Read<WORD>(data + 14);
  if (width <= 0 || width > kMaxIconSide || doubleHeight <= 0 || doubleHeight > 2 * kMaxIconSide)
    return false;
  info.width = width;
  info.height = doubleHeight / 2;
  info.bitsPerPixel = planes * bits;
  info.colorOffset = GetPackedDibBits(data, size);
  if (info.colorOffset == 0 || info.height == 0 || info.bitsPerPixel == 0 || info.bitsPerPixel > 32)
    return false;
  // For 16 x 16 at 32 bits with a 40-byte header and no colour table: colours take 64 x 16 = 1024
  // bytes, the mask starts at 1064 and takes 4 x 16 = 64, so 1128 bytes are needed.
  const std::uint64_t colourBytes =
      std::uint64_t(GetDibRowBytes(bits, planes, width)) * std::uint64_t(info.height);
  const std::uint64_t maskBytes = std::uint64_t(GetDibRowBytes(1, 1, width)) * info.height;
  info.maskOffset = std::size_t(info.colorOffset + colourBytes);
  return info.colorOffset + colourBytes + maskBytes <= size;
}

QImage LoadIconResourceAsDib(const QByteArray& file, int width, int height, bool premultiply) {
  QImage colour = Find32(file, width, height, nullptr);
  if (colour.isNull() || !premultiply) return colour;
  return MakePremultipliedBitmap(colour, 0, 0, 0, 0, kLookNormal);
}

QImage LoadAlphaIconDib(const QByteArray& file, int width, int height, QImage* mask) {
  QImage colour = Find32(file, width, height, mask);
  // A caller that asked for a mask gets either both images or a null result, so testing the
  // returned image is enough.
  if (mask && !colour.isNull() && mask->isNull()) return {};
  return colour;
}

QImage MakePremultipliedBitmap(const QImage& source, int x, int y, int width, int height,
                               int look) {
  if (source.isNull()) return {};
  if (width == 0) width = source.width();
  if (height == 0) height = source.height();
  // The looks are computed on plain colours, so a source that is already multiplied is converted
  // back first.
  const QImage src = source.format() == QImage::Format_ARGB32
                         ? source
                         : source.convertToFormat(QImage::Format_ARGB32);
  QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) return {};
  // Parts of the rectangle outside the source are skipped below and stay fully transparent because
  // of this fill.
  out.fill(0);
  for (int r = 0; r < height; ++r) {
    const int sy = y + r;
    if (sy < 0 || sy >= src.height()) continue;
    const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
    auto* dst = reinterpret_cast<QRgb*>(out.scanLine(r));
    for (int c = 0; c < width; ++c) {
      const int sx = x + c;
      if (sx < 0 || sx >= src.width()) continue;
      int red = qRed(in[sx]), green = qGreen(in[sx]), blue = qBlue(in[sx]);
      const int alpha = qAlpha(in[sx]);
      if (look == kLookDark) {
        red = Darken(BYTE(red));
        green = Darken(BYTE(green));
        blue = Darken(BYTE(blue));
      } else if (look == kLookGrey) {
        // The weights add up to 1, and the square root lightens the grey: 64 in all three channels
        // gives 127.
        const double g = (0.587 * green + 0.299 * red + 0.114 * blue) / 255.0;
        red = green = blue = int(std::sqrt(g) * 255.0);
      }
      // The look must come before this step. Red 200 at alpha 128 is stored as 100, and no channel
      // can exceed alpha, as the format requires.
      dst[c] = qRgba(red * alpha / 255, green * alpha / 255, blue * alpha / 255, alpha);
    }
  }
  return out;
}

bool DrawBitmapAlphaBlend(QPainter& dc, int srcX, int srcY, int width, int height, int dstX,
                          int dstY, const QImage& bitmap, int look, bool premultiplied,
                          int constantAlpha) {
  if (bitmap.isNull()) return false;
  if (width == 0) width = bitmap.width();
  if (height == 0) height = bitmap.height();
  QImage image;
  QRect from(srcX, srcY, width, height);
  if (look == kLookNormal && premultiplied) {
    image = bitmap.format() == QImage::Format_ARGB32_Premultiplied
                ? bitmap
                : bitmap.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  } else {
    image = MakePremultipliedBitmap(bitmap, srcX, srcY, width, height, look);
    // The copy holds only the wanted rectangle, so the source offset is already used up and must
    // not be applied again.
    from = QRect(0, 0, width, height);
  }
  // The caller's painter gets its own composition mode and opacity back at restore().
  dc.save();
  dc.setCompositionMode(QPainter::CompositionMode_SourceOver);
  dc.setOpacity(std::clamp(constantAlpha, 0, 255) / 255.0);
  dc.drawImage(QPoint(dstX, dstY), image, from);
  dc.restore();
  return true;
}

bool DrawAlphaBitmap(QPainter& dc, int srcX, int srcY, int width, int height, int dstX, int dstY,
                     const QImage& bitmap, int look, bool blackWhereTransparent) {
  QImage image = MakePremultipliedBitmap(bitmap, srcX, srcY, width, height, look);
  if (image.isNull()) return false;
  if (blackWhereTransparent) {
    // Opaque black where the icon is transparent: the AND mask keeps those parts clear.
    const QImage src = bitmap.convertToFormat(QImage::Format_ARGB32);
    // Alpha is read from the source at the shifted position; pixels of the rectangle outside the
    // source stay transparent, not black.
    for (int r = 0; r < image.height(); ++r) {
      auto* dst = reinterpret_cast<QRgb*>(image.scanLine(r));
      for (int c = 0; c < image.width(); ++c) {
        const QPoint at(srcX + c, srcY + r);
        if (src.valid(at) && qAlpha(src.pixel(at)) == 0) dst[c] = qRgba(0, 0, 0, 255);
      }
    }
  }
  dc.drawImage(QPoint(dstX, dstY), image);
  return true;
}

QIcon MakeIconFromAlphaResource(const QByteArray& file, int width, int height,
                                const QColor& background) {
  QImage mask;
  const QImage colour = LoadAlphaIconDib(file, width, height, &mask);
  if (colour.isNull()) return {};
  QPixmap pixmap(width, height);
  // A mask is one bit per pixel, so half-transparent edges are blended into this background for
  // good.
  pixmap.fill(background);
  {
    // The inner scope ends the painter before setMask, which Qt does not allow on a pixmap still
    // being painted.
    QPainter p(&pixmap);
    DrawAlphaBitmap(p, 0, 0, 0, 0, 0, 0, colour, kLookNormal, true);
  }
  // The AND mask marks transparent pixels with 1; a pixmap mask marks the opaque ones.
  QImage opaque = mask.convertToFormat(QImage::Format_Mono);
  opaque.invertPixels();
  opaque.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});  // index 1: color1, opaque
  pixmap.setMask(QBitmap::fromImage(opaque));
  return QIcon(pixmap);
}

}  // namespace foundation
