/*
 * Wraps the library's format conversion so that callers always own what they get. The public
 * converters pick a target format and go through ConvertTo, which returns null for an empty
 * source.
 */
#include "imaging/colour/format_bridge.h"

#include "imaging/colour/raster.h"
#include "imaging/pixel_format.h"

namespace imaging {
namespace {

Dib* ConvertTo(const Dib& source, int target, DibProgressProc progress = nullptr,
               DibProgressContext context = 0) {
  if (source.IsEmpty()) return nullptr;
  Dib* converted = ConvertDibFormat(&source, target, progress, context);
  // The conversion can hand back its own input; without a copy the caller would free the source
  // along with the result.
  if (converted == &source) return CopyOfDib(source);
  return converted;
}

}  // namespace

bool IsGrey8(const Dib& dib) {
  // Emptiness is tested first, so the header is read only when there is a picture.
  return !dib.IsEmpty() && GetDibPixelFormat(dib.header) == kFormatGrey256;
}

Dib* ConvertToRgb24(const Dib& source, DibProgressProc progress, DibProgressContext context) {
  return ConvertTo(source, kFormatRgb24, progress, context);
}

Dib* ConvertToGrey8(const Dib& source, DibProgressProc progress, DibProgressContext context) {
  return ConvertTo(source, kFormatGrey256, progress, context);
}

Dib* ConvertToGrey8OrRgb24(const Dib& source) {
  if (source.IsEmpty()) return nullptr;
  static const int choices[2] = {kFormatGrey256, kFormatRgb24};
  const int target = ChooseNearestFormat(GetDibPixelFormat(source.header), choices, 2);
  // A negative choice means neither format was suitable.
  if (target < 0) return nullptr;
  return ConvertTo(source, target);
}

Dib* ConvertLike(const Dib& image, const Dib& model) {
  if (model.IsEmpty()) return nullptr;
  const int target = GetDibPixelFormat(model.header);
  if (target == kFormatNone) return nullptr;
  return ConvertTo(image, target);
}

}  // namespace imaging
