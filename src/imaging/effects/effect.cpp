/*
 * Holds the shared helpers that need no template: line numbering for progress, brightness, the
 * text form of convolution kernels, and thin wrappers for blur, blending and drawing. The two
 * record functions are a pair and must agree on field order and count. The blur and blend wrappers
 * leave their source untouched and return a new image that the caller owns, or null.
 */
#include "imaging/effects/effect.h"

#include <charconv>
#include <cstring>
#include <vector>

#include "imaging/colour/filters.h"
#include "imaging/scaled_draw.h"

namespace imaging {

// Brings negative angles into 0..359 first, so -90 counts as 270. The sine is that of about 45
// degrees: width 100 at angle 30 gives -141.
int LineTableFirstOffset(int width, int height, int angle) {
  angle = ((angle % 360) + 360) % 360;
  const double s = std::sin(0.78525);
  if (angle <= 45 || (angle > 180 && angle <= 225)) return -int(width / s);
  if ((angle > 45 && angle <= 90) || (angle > 225 && angle <= 270)) return -int(height / s);
  return 0;
}

long double Luminance(const BYTE* pixel) {
  return 0.59L * pixel[1] + 0.3L * pixel[2] + 0.11L * pixel[0];
}

// The name must hold no comma, because ParseKernelRecord splits at commas. A 3x3 kernel makes 13
// fields.
std::string FormatKernelRecord(const ConvolutionPreset& preset) {
  std::string text = std::string(preset.name) + ",";
  const int size = std::clamp(preset.size, 0, 7);
  text += std::to_string(preset.size) + ",";
  for (int k = 0; k < size * size; ++k) text += std::to_string(preset.kernel[k]) + ",";
  text += std::to_string(preset.divisor) + "," + std::to_string(preset.bias);
  return text;
}

bool ParseKernelRecord(const std::string& text, ConvolutionPreset* preset) {
  if (preset == nullptr) return false;
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    fields.push_back(
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // The number must fill the whole field: an empty one, a leading space or trailing text is
  // refused.
  auto number = [](const std::string& s, int* out) {
    const char* end = s.data() + s.size();
    return !s.empty() && std::from_chars(s.data(), end, *out).ptr == end;
  };
  // Stored settings are outside input: the size must be one the convolution can use and
  // every value must be there, or the record would be read past its kernel.
  ConvolutionPreset parsed;
  if (fields.size() < 2 || !number(fields[1], &parsed.size)) return false;
  // Size 0 is the empty kernel a cleared grid writes; it carries no values.
  if (parsed.size < 0 || parsed.size > 7 || (parsed.size != 0 && parsed.size % 2 == 0))
    return false;
  const std::size_t values = std::size_t(parsed.size * parsed.size);
  // Name, size, divisor and bias make the 4; an exact match means the indexing below stays within
  // the fields.
  if (fields.size() != values + 4) return false;
  for (std::size_t k = 0; k < values; ++k)
    if (!number(fields[2 + k], &parsed.kernel[k])) return false;
  if (!number(fields[values + 2], &parsed.divisor) || !number(fields[values + 3], &parsed.bias))
    return false;
  std::strncpy(parsed.name, fields[0].c_str(), sizeof(parsed.name) - 1);
  // The index is not part of the text, so the caller's is kept. The caller's record is overwritten
  // only now, after the checks have passed.
  parsed.index = preset->index;
  *preset = parsed;
  return true;
}

// Does not go through RunEffect, so there is no 24-bit test here; a failed or stopped blur frees
// the result and gives null.
Dib* GaussianBlurDib(const Dib* source, int radius, DibProgressProc progress,
                     DibProgressContext context) {
  if (source == nullptr || source->IsEmpty()) return nullptr;
  std::unique_ptr<Dib> result(NewDibLike(*source));
  if (!result) return nullptr;
  if (!GaussianBlur(RasterOf(*source), RasterOf(*result), radius, progress, context))
    return nullptr;
  return result.release();
}

// Only an empty base or a failed copy gives null; otherwise the copy is returned whatever
// BlendLayer did with it.
Dib* BlendOverDib(const Dib* base, const Dib* destinationMask, const Dib* layer,
                  const Dib* layerMask, const BlendSettings& settings, int unused1, int unused2) {
  if (base == nullptr || base->IsEmpty()) return nullptr;
  Dib* result = CopyOfDib(*base);
  if (result) BlendLayer(result, destinationMask, layer, layerMask, settings, unused1, unused2);
  return result;
}

// Returns 0 without drawing when there is no holder or its image is empty, otherwise what
// DrawDibScaled returns.
int DrawSharedDib(QPainter* dc, int x, int y, int width, int height, const SharedDib* shared,
                  int sx, int sy, int sw, int sh, int bottomUp) {
  if (shared == nullptr || shared->dib.IsEmpty()) return 0;
  const Dib& dib = shared->dib;
  return DrawDibScaled(dc, x, y, width, height, dib.header, dib.bits, sx, sy,
                       sw ? sw : dib.GetWidth(), sh ? sh : dib.GetHeight(), bottomUp);
}

}  // namespace imaging
