/*
 * Copies pixels between Dibs and Qt pictures row by row, asking the Dib for its rows from the top
 * so that its own row order does not matter here. Input that cannot be used gives a null pointer
 * or a null picture. A new Dib stays in a unique_ptr until it is complete, so an early return
 * frees it; after the release it belongs to the caller.
 */
#include "editor/tools/tool_pictures.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace editor {

imaging::Dib* CopyDibRegion(const imaging::Dib* source, int x, int y, int width, int height,
                            RECT* inside) {
  // Cleared before any test, so every early return leaves it empty.
  if (inside) *inside = RECT{};
  if (!source || source->IsEmpty() || source->GetBitCount() != 24 || width <= 0 || height <= 0)
    return nullptr;
  auto patch = std::make_unique<imaging::Dib>();
  patch->Create(width, height, 24);
  if (patch->IsEmpty()) return nullptr;
  std::memset(patch->bits, 0, std::size_t(patch->GetImageSize()));
  // The box clamped to the source: a mark dragged partly off the image reads nothing beyond
  // it.
  const std::int64_t left = std::max<std::int64_t>(x, 0);
  const std::int64_t top = std::max<std::int64_t>(y, 0);
  // Added in 64 bits, because x + width can pass the range of int for a box far to the right.
  const std::int64_t right = std::min<std::int64_t>(std::int64_t(x) + width, source->GetWidth());
  const std::int64_t bottom = std::min<std::int64_t>(std::int64_t(y) + height, source->GetHeight());
  if (left >= right || top >= bottom) return patch.release();
  const std::size_t bytes = std::size_t(right - left) * 3;
  for (std::int64_t row = top; row < bottom; ++row) {
    // For x = -5 and width 20 on a source 100 wide, left is 0 and right 15: each row copies 45
    // bytes from source column 0 to patch column 5, and `inside` runs from 5 to 20 across.
    const BYTE* s = source->RowFromTop(int(row)) + 3 * left;
    BYTE* d = patch->RowFromTop(int(row - y)) + 3 * (left - x);
    std::memcpy(d, s, bytes);
  }
  if (inside) *inside = RECT{LONG(left - x), LONG(top - y), LONG(right - x), LONG(bottom - y)};
  return patch.release();
}

QImage PictureOfDib(const imaging::Dib& dib) {
  if (dib.IsEmpty() || dib.GetBitCount() != 24) return QImage();
  // This format has the Dib's byte order (blue, green, red), so whole rows can be copied without
  // swapping channels.
  QImage picture(dib.GetWidth(), dib.GetHeight(), QImage::Format_BGR888);
  if (picture.isNull()) return picture;
  // Only the pixels' bytes are copied, since the row strides of the two sides may differ.
  const std::size_t bytes = std::size_t(dib.GetWidth()) * 3;
  for (int y = 0; y < dib.GetHeight(); ++y)
    std::memcpy(picture.scanLine(y), dib.RowFromTop(y), bytes);
  return picture;
}

imaging::Dib* Dib24OfPicture(const QImage& picture) {
  if (picture.isNull()) return nullptr;
  // A picture in another order, such as the RGB888 that bubbles are drawn on, is converted first;
  // otherwise red and blue would change places.
  const QImage bgr = picture.format() == QImage::Format_BGR888
                         ? picture
                         : picture.convertToFormat(QImage::Format_BGR888);
  auto dib = std::make_unique<imaging::Dib>();
  dib->Create(bgr.width(), bgr.height(), 24);
  if (dib->IsEmpty()) return nullptr;
  // The row copies do not reach the padding at the row ends, so it is zeroed here.
  std::memset(dib->bits, 0, std::size_t(dib->GetImageSize()));
  const std::size_t bytes = std::size_t(bgr.width()) * 3;
  for (int y = 0; y < bgr.height(); ++y)
    std::memcpy(dib->RowFromTop(y), bgr.constScanLine(y), bytes);
  return dib.release();
}

imaging::Dib* Grey8OfPicture(const QImage& picture) {
  if (picture.isNull()) return nullptr;
  const QImage grey = picture.format() == QImage::Format_Grayscale8
                          ? picture
                          : picture.convertToFormat(QImage::Format_Grayscale8);
  imaging::RGBQUAD table[256];
  // The pixels of an 8-bit Dib are indexes into this table; with entry i being grey i, the levels
  // can be copied unchanged as indexes.
  for (int i = 0; i < 256; ++i) table[i] = imaging::RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  auto dib = std::make_unique<imaging::Dib>();
  dib->Create(grey.width(), grey.height(), 8, 256, table);
  if (dib->IsEmpty()) return nullptr;
  const std::size_t stride = std::size_t(dib->GetStride());
  for (int y = 0; y < grey.height(); ++y) {
    BYTE* d = dib->RowFromTop(y);
    std::memset(d, 0, stride);
    std::memcpy(d, grey.constScanLine(y), std::size_t(grey.width()));
  }
  return dib.release();
}

}  // namespace editor
