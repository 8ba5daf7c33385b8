#include "imaging/clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QMimeData>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "imaging/pixel_format.h"
#include "imaging/screen.h"

namespace imaging {

namespace {

constexpr char kBitmapMime[] = "image/bmp";
constexpr char kSvgMime[] = "image/svg+xml";

const QMimeData* ClipboardData() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  return QGuiApplication::clipboard()->mimeData();
}

// A 16-bit colour mask must be one run of bits inside the pixel; anything else has no
// channel layout to convert from.
bool IsPixelMask16(DWORD mask) {
  if (mask > 0xFFFF) return false;
  if (mask == 0) return true;
  const DWORD low = mask & (~mask + 1);  // lowest set bit
  return ((mask + low) & mask) == 0;     // adding it clears the run and leaves no other bits
}

// True when some pixel of the palette rows indexes past the first `entries` table entries.
bool IndexPastTable(const BYTE* pixels, std::int64_t stride, int width, int height, int bpp,
                    int entries) {
  if (entries >= (1 << bpp)) return false;
  for (int y = 0; y < height; ++y) {
    const BYTE* row = pixels + stride * y;
    for (int x = 0; x < width; ++x) {
      const int index = bpp == 8   ? row[x]
                        : bpp == 4 ? ((x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4)
                                   : (row[x >> 3] >> (7 - (x & 7))) & 1;
      if (index >= entries) return true;
    }
  }
  return false;
}

}  // namespace

namespace {

// An image format other than the two above that Qt can decode ("image/png", ...), or empty.
QString DecodableFormat(const QMimeData* data) {
  const QList<QByteArray> known = QImageReader::supportedMimeTypes();
  for (const QString& format : data->formats())
    if (format.startsWith("image/") && known.contains(format.toLatin1())) return format;
  return {};
}

}  // namespace

int IsImageOnClipboard() {
  const QMimeData* data = ClipboardData();
  return data && (data->hasFormat(kBitmapMime) || data->hasFormat(kSvgMime) || data->hasImage() ||
                  !DecodableFormat(data).isEmpty())
             ? 1
             : 0;
}

Dib* DibFromPackedBytes(const BYTE* data, std::size_t size) {
  if (!data) return nullptr;
  // A BMP file begins with a 14-byte file header ("BM") before the packed bitmap.
  if (size >= 14 && data[0] == 'B' && data[1] == 'M') {
    data += 14;
    size -= 14;
  }
  if (size < sizeof(BITMAPINFOHEADER)) return nullptr;
  BITMAPINFOHEADER h;
  std::memcpy(&h, data, sizeof(h));
  const int bpp = h.biBitCount;
  if (h.biSize < 40 || h.biSize > size || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biHeight == LONG(0x80000000))
    return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  const bool bitfields = h.biCompression == BI_BITFIELDS;
  if (h.biCompression != BI_RGB && !(bitfields && (bpp == 16 || bpp == 32))) return nullptr;

  const int entries = GetDibColorCount(&h);
  const std::int64_t headerBlock = std::int64_t(h.biSize) + 4 * std::int64_t(entries);
  // Masks follow a 40-byte header; larger headers carry them inside.
  const std::int64_t maskAt = h.biSize >= 52 ? 40 : headerBlock;
  const std::int64_t pixelsAt = (bitfields && h.biSize < 52) ? headerBlock + 12 : headerBlock;
  const int width = h.biWidth, height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  const std::int64_t stride = DibStride64(width, bpp);
  // The rows must be there: compared by division, since a hostile width and height near
  // 2^31 make stride * height overflow even 64 bits.
  const std::int64_t rowBytes = std::int64_t(size) - pixelsAt;
  if (rowBytes < 0 || rowBytes / stride < height || (bitfields && maskAt + 12 > std::int64_t(size)))
    return nullptr;
  DWORD masks[3] = {};
  if (bitfields) std::memcpy(masks, data + maskAt, 12);
  if (bitfields && bpp == 16 &&
      !(IsPixelMask16(masks[0]) && IsPixelMask16(masks[1]) && IsPixelMask16(masks[2])))
    return nullptr;
  const BYTE* pixels = data + pixelsAt;

  // A table shorter than the depth allows is common, but every reader of the image indexes
  // the table with the pixel values: when a pixel points past it, the table is completed
  // with black, which is how such pixels show.
  const int outBpp = bpp == 32 ? 24 : bpp;
  std::vector<RGBQUAD> table;
  if (bpp <= 8) {
    const auto* given = reinterpret_cast<const RGBQUAD*>(data + h.biSize);
    table.assign(given, given + entries);
    if (IndexPastTable(pixels, stride, width, height, bpp, entries))
      table.resize(std::size_t(1) << bpp, RGBQUAD{0, 0, 0, 0});
  }
  auto dib = std::unique_ptr<Dib>(new Dib);
  dib->Create(width, height, outBpp, int(table.size()), table.empty() ? nullptr : table.data());
  if (dib->IsEmpty()) return nullptr;
  for (int y = 0; y < height; ++y) {
    // Top-down rows (negative height) are stored bottom-up like every Dib.
    const BYTE* src = pixels + stride * (h.biHeight < 0 ? height - 1 - y : y);
    BYTE* dst = dib->Row(y);
    if (bpp == 32) {
      Row32To24(src, dst, width);
    } else if (bpp == 16 && bitfields) {
      RowBitfieldsTo555(masks, src, dst, width, 1, 16);
    } else {
      std::memcpy(dst, src, std::size_t(stride));
    }
  }
  return dib.release();
}

namespace {

// Draws the picture on white straight into the rows of a 24-bit Dib of its size (transparent
// parts show on white, as when such a picture is drawn on a page), through a mirrored painter
// because the rows are stored bottom-up.
void DrawOnWhite(Dib& dib, const QImage& picture) {
  QImage rows(dib.bits, dib.GetWidth(), dib.GetHeight(), dib.GetStride(), QImage::Format_BGR888);
  rows.fill(Qt::white);
  QPainter painter(&rows);
  painter.translate(0, dib.GetHeight());
  painter.scale(1, -1);
  painter.drawImage(QPoint(0, 0), picture);
  painter.end();
}

}  // namespace

Dib* DibFromSvg(const QByteArray& svg) {
  QBuffer buffer;
  buffer.setData(svg);
  if (!buffer.open(QIODevice::ReadOnly)) return nullptr;
  QImageReader reader(&buffer, "svg");
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return nullptr;
  auto dib = std::unique_ptr<Dib>(new Dib);
  dib->Create(size.width(), size.height(), 24);
  if (dib->IsEmpty()) return nullptr;
  QImage picture = reader.read();
  if (picture.isNull()) return nullptr;
  DrawOnWhite(*dib, picture);
  return dib.release();
}

Dib* PasteDibFromClipboard() {
  const QMimeData* data = ClipboardData();
  if (!data) return nullptr;
  if (data->hasFormat(kBitmapMime)) {
    const QByteArray bytes = data->data(kBitmapMime);
    return DibFromPackedBytes(reinterpret_cast<const BYTE*>(bytes.constData()),
                              std::size_t(bytes.size()));
  }
  if (data->hasFormat(kSvgMime)) return DibFromSvg(data->data(kSvgMime));
  if (data->hasImage()) return DibFromImage(qvariant_cast<QImage>(data->imageData()));
  const QString other = DecodableFormat(data);
  if (!other.isEmpty()) return DibFromImage(QImage::fromData(data->data(other)));
  return nullptr;
}

Dib* DibFromImage(const QImage& image) {
  if (image.isNull()) return nullptr;
  auto dib = std::unique_ptr<Dib>(new Dib);
  dib->Create(image.width(), image.height(), 24);
  if (dib->IsEmpty()) return nullptr;
  DrawOnWhite(*dib, image);
  return dib.release();
}

namespace {

QImage View(const BITMAPINFOHEADER* header, BYTE* bits, const RGBQUAD* table, int colours) {
  if (!header || !bits) return {};
  const int w = std::abs(header->biWidth), h = std::abs(header->biHeight);
  const int stride = int(DibStride64(w, header->biBitCount));
  QList<QRgb> colourTable;
  for (int i = 0; i < colours; ++i)
    colourTable.push_back(qRgb(table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue));
  QImage::Format format = QImage::Format_Invalid;
  switch (header->biBitCount) {
    case 1:
      format = QImage::Format_Mono;
      break;
    case 8:
      format = QImage::Format_Indexed8;
      break;
    case 16:
      format = header->biCompression == BI_RGB ? QImage::Format_RGB555 : QImage::Format_Invalid;
      break;
    case 24:
      format = QImage::Format_BGR888;
      break;
    case 32:
      format = QImage::Format_RGB32;
      break;
    default:
      break;
  }
  if (format != QImage::Format_Invalid) {
    // Indices past a short table show black rather than whatever lies beyond it.
    if (format == QImage::Format_Indexed8 || format == QImage::Format_Mono)
      while (colourTable.size() < (format == QImage::Format_Mono ? 2 : 256))
        colourTable.push_back(qRgb(0, 0, 0));
    QImage image(bits, w, h, stride, format);
    if (!colourTable.isEmpty()) image.setColorTable(colourTable);
    return image;
  }
  // No shared layout: widen to 24 bits through the library's own conversions.
  Dib borrowed;
  borrowed.header = const_cast<BITMAPINFOHEADER*>(header);
  borrowed.bits = bits;
  std::unique_ptr<Dib> rgb;
  const int f = borrowed.GetPixelFormat();
  Dib* converted = f ? ConvertDibFormat(&borrowed, kFormatRgb24) : nullptr;
  borrowed.header = nullptr;
  borrowed.bits = nullptr;
  if (!converted) return {};
  rgb.reset(converted);
  return QImage(rgb->bits, w, h, rgb->GetStride(), QImage::Format_BGR888).copy();
}

}  // namespace

QImage StorageImage(const Dib& dib) {
  return View(dib.header, dib.bits, dib.GetPalette(),
              dib.GetBitCount() <= 8 ? dib.GetColorCount() : 0);
}

QImage StorageImage(HBITMAP section) {
  DIBSECTION ds;
  if (!GetDibSection(section, &ds)) return {};
  RGBQUAD table[256];
  const int colours = ds.dsBmih.biBitCount <= 8 ? GetDIBColorTable(section, 0, 256, table) : 0;
  // Bit-field sections other than the plain 5-5-5 and 8-8-8 layouts are not shared.
  if (ds.dsBmih.biCompression == BI_BITFIELDS) {
    Dib copy;
    copy.FromBitmap(section);
    return StorageImage(copy).copy();
  }
  return View(&ds.dsBmih, ds.bits, table, colours);
}

}  // namespace imaging

// ---- the screen -------------------------------------------------------------------------

namespace imaging {

int ScreenBitsPerPixel() {
  // Screens belong to the UI thread: other threads get the depth it saw last.
  static std::atomic<int> known{24};
  auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  if (app && QThread::currentThread() == app->thread())
    if (const QScreen* screen = QGuiApplication::primaryScreen()) known = screen->depth();
  return known;
}

}  // namespace imaging
