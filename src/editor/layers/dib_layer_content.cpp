/*
 * Makes the pictures a layer shows from a fixed image, and lets Qt paint straight into a bitmap's
 * memory. Attaching the content to a layer calls Render, which asks SetSize for the image's own
 * size; later sizes come from the layer's resizing. The results are handed to the layer, which
 * owns them.
 */
#include "editor/layers/dib_layer_content.h"

#include <cstring>

#include "imaging/scaled_draw.h"

namespace editor {

namespace {

// A w x h 8-bit grey image (the mask form of a layer) resampled from `source`.
imaging::Dib* ResampledMask(const imaging::Dib& source, int w, int h) {
  imaging::Dib wide;
  wide.Create(w, h, 24);
  if (wide.IsEmpty() || !imaging::ScaleDibInto(&source, &wide, 1)) return nullptr;
  imaging::RGBQUAD grey[256];
  for (int i = 0; i < 256; ++i) grey[i] = imaging::RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  auto* mask = new imaging::Dib;
  mask->Create(w, h, 8, 256, grey);
  if (mask->IsEmpty()) {
    delete mask;
    return nullptr;
  }
  // A grey source gives equal channels; any other the green one, the weight a mask carries.
  for (int y = 0; y < h; ++y) {
    const BYTE* s = wide.RowFromTop(y);
    BYTE* d = mask->RowFromTop(y);
    // Byte 3x + 1 is the green one of pixel x: for x = 2 that is byte 7.
    for (int x = 0; x < w; ++x) d[x] = s[3 * x + 1];
  }
  return mask;
}

}  // namespace

DibLayerContent::DibLayerContent(const imaging::Dib* i, const imaging::Dib* m, int r)
    : image(i), mask(m), reserved(r) {}

void DibLayerContent::Render() {
  SetSize(image ? image->GetWidth() : 0, image ? image->GetHeight() : 0);
}

// Each size is made from the original image, not from the layer's last picture, so shrinking to a
// few pixels and growing back loses no detail. Both source images must therefore outlive the
// content's use.
void DibLayerContent::SetSize(int width, int height) {
  if (!layer) return;
  imaging::Dib* picture = nullptr;
  imaging::Dib* newMask = nullptr;
  if (image && !image->IsEmpty() && width > 0 && height > 0) {
    if (width == image->GetWidth() && height == image->GetHeight()) {
      std::unique_ptr<imaging::Dib> wide;
      const imaging::Dib* from = image;
      if (image->GetBitCount() == 64) {
        wide.reset(image->ConvertRgb64To24());
        from = wide.get();
      }
      if (from) {
        picture = new imaging::Dib;
        picture->Copy(*from);
      }
      if (mask && !mask->IsEmpty()) {
        newMask = new imaging::Dib;
        newMask->Copy(*mask);
      }
    } else {
      picture = new imaging::Dib;
      picture->Create(width, height, 24);
      if (picture->IsEmpty() || !imaging::ScaleDibInto(image, picture, 1)) {
        delete picture;
        picture = nullptr;
      }
      if (picture && mask && !mask->IsEmpty()) newMask = ResampledMask(*mask, width, height);
    }
  }
  if (picture && picture->IsEmpty()) {
    delete picture;
    picture = nullptr;
  }
  // Called with nulls too, so that the layer drops its earlier picture and mask.
  layer->SetImages(picture, newMask);
}

DibSectionDC::DibSectionDC(int width, int height, bool grey8) {
  if (width <= 0 || height <= 0) return;
  struct {
    imaging::BITMAPINFOHEADER header;
    imaging::RGBQUAD colours[256];
  } info{};
  info.header.biSize = sizeof(imaging::BITMAPINFOHEADER);
  info.header.biWidth = width;
  // A positive height stores the rows bottom-up.
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = WORD(grey8 ? 8 : 24);
  for (int i = 0; i < 256; ++i) info.colours[i] = imaging::RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  BYTE* bits = nullptr;
  bitmap = imaging::CreateDIBSection(reinterpret_cast<const imaging::BITMAPINFO*>(&info),
                                     imaging::DIB_RGB_COLORS, nullptr, &bits);
  if (!bitmap || !bits) {
    if (bitmap) imaging::DeleteObject(bitmap);
    bitmap = nullptr;
    return;
  }
  imaging::DIBSECTION ds;
  imaging::GetDibSection(bitmap, &ds);
  // widthBytes includes the padding to four bytes: 5 pixels of 24 bits need 15 bytes but take 16
  // in each row.
  std::memset(bits, 0, std::size_t(ds.widthBytes) * std::size_t(height));
  // Grey indexes are grey levels, so the painter may draw on them as a grey image.
  surface = QImage(bits, width, height, qsizetype(ds.widthBytes),
                   grey8 ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
  dc = std::make_unique<QPainter>(&surface);
  // The rows are bottom-up: the painter draws picture row y onto stored row h - 1 - y.
  dc->translate(0, height);
  dc->scale(1, -1);
}

DibSectionDC::~DibSectionDC() {
  // The painter must end before its device goes, and the QImage only borrows the rows that
  // DeleteObject frees.
  dc.reset();
  surface = QImage();
  if (bitmap) imaging::DeleteObject(bitmap);
}

// The section and its painter stay in use, so drawing can go on after the copy.
imaging::Dib* DibSectionDC::ToDib() {
  if (!bitmap) return nullptr;
  auto* dib = new imaging::Dib;
  dib->FromBitmap(bitmap);
  return dib;
}

}  // namespace editor
