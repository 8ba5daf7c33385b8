/*
 * Maps RGB to YIQ linearly, so scaled input gives equally scaled output.
 */
#include "imaging/colour/colour_space.h"

namespace imaging {
Yiq RgbToYiq(double r, double g, double b) {
  return {0.299 * r + 0.587 * g + 0.114 * b, 0.596 * r - 0.275 * g - 0.321 * b,
          0.212 * r - 0.528 * g + 0.311 * b};
}

}  // namespace imaging
