#include "editor/dib_pixel.h"

namespace editor {

void GetDibPixel(const imaging::Dib* image, int x, int y, BYTE out[3]) {
  if (!image) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  // The image's own reading of a pixel already knows every depth the editor works on.
  image->GetPixelColor(x, y, out);
}

}  // namespace editor
