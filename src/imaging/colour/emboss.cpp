/*
 * Shades a picture as if its grey levels were heights lit by a distant lamp. The source is first
 * brought to 8-bit grey if needed; then each inner pixel gets a surface normal from its eight
 * neighbours, and the dot product with the light vector becomes its brightness. The border, which
 * lacks neighbours, takes the shade of flat ground.
 */
#include <cmath>
#include <memory>

#include "imaging/colour/filters.h"
#include "imaging/colour/format_bridge.h"

namespace imaging {

Dib* EmbossDib(const Dib* source, int convertBack, int azimuth, int elevation, int depthWidth,
               DibProgressProc progress, DibProgressContext context) {
  // depthWidth divides below, so 0 is refused.
  if (source == nullptr || source->IsEmpty() || depthWidth == 0) return nullptr;
  std::unique_ptr<Dib> grey;
  const Dib* src = source;
  if (!IsGrey8(*source)) {
    grey.reset(ConvertToGrey8(*source));
    if (!grey) return nullptr;
    src = grey.get();
  }
  RGBQUAD ramp[256];
  for (int i = 0; i < 256; ++i) ramp[i] = {BYTE(i), BYTE(i), BYTE(i), 0};
  auto result = std::make_unique<Dib>();
  result->Create(src->GetWidth(), src->GetHeight(), 8, 256, ramp);
  if (result->IsEmpty()) return nullptr;

  constexpr double kRadians = 0.017453292519943295;
  const double az = azimuth * kRadians, el = elevation * kRadians;
  // The light vector is at most 255.9 long, so the shade, its projection on the normal, truncates
  // to 255 at most. An elevation of 30 degrees gives lz = 127.
  const int lx = int(std::cos(az) * std::cos(el) * 255.9);
  const int ly = int(std::sin(az) * std::cos(el) * 255.9);
  const int lz = int(std::sin(el) * 255.9);
  const BYTE background = BYTE(lz);
  // A larger depthWidth flattens nz and so steepens the relief; above 1530 it becomes 0.
  const int nz = 1530 / depthWidth;
  const Raster s = RasterOf(*src), d = RasterOf(*result);
  const int w = s.width, h = s.height;

  std::fill(d.Row(0), d.Row(0) + w, background);
  std::fill(d.Row(h - 1), d.Row(h - 1) + w, background);
  for (int row = 1; row < h - 1; ++row) d.Row(row)[0] = d.Row(row)[w - 1] = background;
  const auto doRow = [&](int row) {
    const BYTE* prev = s.Row(row - 1);
    const BYTE* cur = s.Row(row);
    const BYTE* next = s.Row(row + 1);
    BYTE* out = d.Row(row);
    for (int x = 1; x < w - 1; ++x) {
      const int nx =
          (prev[x - 1] + cur[x - 1] + next[x - 1]) - (prev[x + 1] + cur[x + 1] + next[x + 1]);
      const int ny = (next[x - 1] + next[x] + next[x + 1]) - (prev[x - 1] + prev[x] + prev[x + 1]);
      // Besides saving the square root, this avoids 0 / 0 when nz is 0.
      if (nx == 0 && ny == 0) {
        out[x] = background;
        continue;
      }
      const int dot = lx * nx + ly * ny + lz * nz;
      out[x] =
          dot < 0 ? 0
                  : BYTE(int(dot / std::sqrt(double(nx) * nx + double(ny) * ny + double(nz) * nz)));
    }
  };
  // Smaller pictures are all border and are already filled.
  if (h >= 3) {
    const Progress p{progress, context};
    if (!ForRowsReporting(
            h - 2, std::size_t(w) * 8, [&](int i) { doRow(i + 1); },
            [&](int i) { return p(i + 2, h); }))
      return nullptr;
  }
  if (convertBack && !IsGrey8(*source)) return ConvertLike(*result, *source);
  return result.release();
}

}  // namespace imaging
