#pragma once
// Drawing a Dib, or a region of it, at another size into a painter (the device context),
// and scaling into a new 24-bit Dib. Four ways trade quality for speed: cubic and linear
// interpolation and pixel replication for enlarging, block sampling for reducing. Every
// routine builds a 24-bit image of the destination size, passes it through the display
// gamma when one is given, and paints it; palette, 5-5-5 and 24-bit sources draw alike.
//
// Common arguments: painter; destination x, y, width, height; source header and bits; the
// colour table (needed for 8 bits or fewer); the source region x, y, width, height with y
// counted from the top of the picture; bottomUp (set for every Dib of this system: rows
// stored bottom-up; clear: rows taken as stored top-down, so a bottom-up image draws upside
// down); and last a GammaTable or null. The result is the number of rows painted, 0 when a
// size is 0, the region leaves the image, bits are missing or a palette source has no table.
//
// A colour transform attached to the painter's device (SetDeviceColorTransform) is applied to
// every destination image after the gamma step: colour management of a window's drawing.
#include <QRect>
#include <cstdint>
#include <memory>

#include "imaging/dib.h"

class QImage;
class QPaintDevice;

namespace imaging {

class GammaTable;

// A colour transform of rows of 24-bit pixels in DIB order (blue, green, red), made by whoever
// manages colour; safe to apply from several threads at once.
class DeviceColorTransform {
 public:
  virtual ~DeviceColorTransform() = default;
  virtual void ApplyBgrInPlace(BYTE* row, int width) const = 0;
};

// Attaches `transform` to `device`; null detaches. A widget's transform goes with the widget;
// any other device (an image, a pixmap) keeps it until it is detached, so the one who attached
// it detaches it before the device ends.
void SetDeviceColorTransform(QPaintDevice* device,
                             std::shared_ptr<const DeviceColorTransform> transform);
std::shared_ptr<const DeviceColorTransform> GetDeviceColorTransform(const QPaintDevice* device);

// Exposure warnings: a pixel whose three channels are all below the shadow level is painted
// pure green when shadows are shown; otherwise one whose channels are all above the highlight
// level is painted pure red when highlights are shown.
struct ExposureWarnings {
  int showShadows = 0;
  int showHighlights = 0;
  int shadowLevel = 1;
  int highlightLevel = 254;
};

int DrawEnlargedCubic(QPainter* dc, int x, int y, int width, int height,
                      const BITMAPINFOHEADER* header, const BYTE* bits, const RGBQUAD* colours,
                      int sx, int sy, int sw, int sh, int bottomUp, const GammaTable* gamma);
int DrawEnlargedLinear(QPainter* dc, int x, int y, int width, int height,
                       const BITMAPINFOHEADER* header, const BYTE* bits, const RGBQUAD* colours,
                       int sx, int sy, int sw, int sh, int bottomUp, const GammaTable* gamma);
int DrawEnlargedReplicated(QPainter* dc, int x, int y, int width, int height,
                           const BITMAPINFOHEADER* header, const BYTE* bits, const RGBQUAD* colours,
                           int sx, int sy, int sw, int sh, int bottomUp,
                           const ExposureWarnings& warnings, const GammaTable* gamma);
int DrawReducedSampled(QPainter* dc, int x, int y, int width, int height,
                       const BITMAPINFOHEADER* header, const BYTE* bits, const RGBQUAD* colours,
                       int sx, int sy, int sw, int sh, int bottomUp,
                       const ExposureWarnings& warnings, const GammaTable* gamma);

// The same four for a DIB section, with the section's own colour table.
int DrawBitmapEnlargedCubic(QPainter* dc, int x, int y, int width, int height, HBITMAP section,
                            int sx, int sy, int sw, int sh, int bottomUp, const GammaTable* gamma);
int DrawBitmapEnlargedLinear(QPainter* dc, int x, int y, int width, int height, HBITMAP section,
                             int sx, int sy, int sw, int sh, int bottomUp, const GammaTable* gamma);
int DrawBitmapEnlargedReplicated(QPainter* dc, int x, int y, int width, int height, HBITMAP section,
                                 int sx, int sy, int sw, int sh, int bottomUp,
                                 const ExposureWarnings& warnings, const GammaTable* gamma);
int DrawBitmapReducedSampled(QPainter* dc, int x, int y, int width, int height, HBITMAP section,
                             int sx, int sy, int sw, int sh, int bottomUp,
                             const ExposureWarnings& warnings, const GammaTable* gamma);

// Equal sizes: the region itself; both dimensions grow or stay: cubic; both shrink or
// stay: block sampling without warnings; one grows while the other shrinks: 0.
int DrawDibScaled(QPainter* dc, int x, int y, int width, int height, const BITMAPINFOHEADER* header,
                  const BYTE* bits, int sx, int sy, int sw, int sh, int bottomUp);

// Scales the whole source into an existing 24-bit target of another size (cubic when both
// dimensions grow, block sampling when both shrink or stay, otherwise through an
// intermediate image). 1 or 0.
int ScaleDibInto(const Dib* source, Dib* target, int bottomUp);
// A new 24-bit width x height Dib in *out filled by ScaleDibInto. 1 or 0.
int ScaleDibTo24(const Dib* source, Dib** out, int width, int height);

// One row of 24-bit pixels in DIB order as 32-bit pixels 0xFFRRGGBB (QImage::Format_RGB32).
// Qt draws 3-byte rows through its general span path, which shares a tall image's lines out
// over its own thread pool and waits for every part; 32-bit rows it copies as they are.
void WidenBgrRow(const BYTE* bgr, int width, std::uint32_t* out);

// Paints rows held in storage order (see StorageImage) into `target`, showing the picture
// rectangle `source` (y from the top) of a bottom-up image right side up, without copying
// the rows.
void DrawStorageImage(QPainter* dc, const QRect& target, const QImage& storageRows,
                      const QRect& source, bool bottomUp = true);

}  // namespace imaging
