#pragma once
// DibLayerContent: the layer content that shows a fixed image (with an optional second image
// as its mask) at whatever size the layer asks for. DibSectionDC: a zeroed 8-bit grey or
// 24-bit surface that a QPainter draws on (a tool's marks, a text bubble) and that is then
// taken as a Dib.
#include <QImage>
#include <QPainter>
#include <memory>

#include "editor/layers/layers.h"
#include "imaging/dib.h"
#include "imaging/handles.h"

namespace editor {

class DibLayerContent : public CLayerContent {
 public:
  // Neither image is owned; `reserved` is kept and not used.
  DibLayerContent(const imaging::Dib* image, const imaging::Dib* mask, int reserved = 0);
  ~DibLayerContent() override = default;

  // The image's own size: an exact copy (a 64-bit image through its 24-bit form) and a copy
  // of the mask; any other size: the image resampled into a 24-bit picture and the mask into
  // an 8-bit one. A size of 0 gives the layer no picture and no mask.
  void SetSize(int width, int height) override;
  void Render() override;

  const imaging::Dib* image = nullptr;
  const imaging::Dib* mask = nullptr;
  int reserved = 0;
};

class DibSectionDC {
 public:
  // A zeroed w x h section, 8-bit with the grey table (entry i is (i, i, i)) when `grey8`,
  // else 24-bit. IsValid() is false when the size cannot be made.
  DibSectionDC(int width, int height, bool grey8);
  virtual ~DibSectionDC();
  DibSectionDC(const DibSectionDC&) = delete;
  DibSectionDC& operator=(const DibSectionDC&) = delete;

  bool IsValid() const { return bitmap != nullptr; }
  // The painter on the surface, in picture coordinates (y down from the top); null when
  // the surface is not valid.
  QPainter* GetDC() { return dc.get(); }
  imaging::HBITMAP GetBitmap() const { return bitmap; }
  // A new Dib copied from the section; the caller owns it.
  imaging::Dib* ToDib();

 private:
  // The section's rows as the painter's device; the painter ends before the rows go.
  QImage surface;
  std::unique_ptr<QPainter> dc;
  imaging::HBITMAP bitmap = nullptr;
};

}  // namespace editor
