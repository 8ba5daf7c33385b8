#include "imaging/colour/colour_space.h"

namespace imaging {
namespace {

// Channels already scaled to 0..1.
Hsl HslOfUnit(float r, float g, float b) {
  Hsl out;
  const float mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const float mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  out.l = (mx + mn) / 2.0f;
  if (mx == mn) return out;
  const float delta = mx - mn;
  out.s = out.l <= 0.5f ? delta / (mx + mn) : delta / (2.0f - mx - mn);
  const float rd = (mx - r) / delta;
  const float gd = (mx - g) / delta;
  const float bd = (mx - b) / delta;
  float h;
  if (r == mx)
    h = g == mn ? 5.0f + bd : 1.0f - gd;
  else if (g == mx)
    h = b == mn ? 1.0f + rd : 3.0f - bd;
  else
    h = r == mn ? 3.0f + gd : 5.0f - rd;
  out.h = h / 6.0f;
  return out;
}

// Writes the three channels in 0..1 (before scaling); true when the colour is a grey.
bool UnitOfHsl(const Hsl& c, float& r, float& g, float& b) {
  if (c.s == 0.0f || c.h == -1.0f) {
    r = g = b = c.l;
    return true;
  }
  const float v = c.l <= 0.5f ? c.l * (1.0f + c.s) : c.l + c.s - c.l * c.s;
  const float m = 2.0f * c.l - v;
  const float h6 = c.h * 6.0f;
  const int sextant = int(h6);
  const float f = h6 - float(sextant);
  const float up = m + f * (v - m);
  const float down = v - f * (v - m);
  switch (sextant) {
    case 1:
      r = down, g = v, b = m;
      break;
    case 2:
      r = m, g = v, b = up;
      break;
    case 3:
      r = m, g = down, b = v;
      break;
    case 4:
      r = up, g = m, b = v;
      break;
    case 5:
      r = v, g = m, b = down;
      break;
    default:
      r = v, g = up, b = m;
      break;
  }
  return false;
}

}  // namespace

Hsl RgbToHsl(BYTE r, BYTE g, BYTE b) {
  constexpr float k = 1.0f / 255.0f;
  return HslOfUnit(float(r) * k, float(g) * k, float(b) * k);
}

Hsl RgbToHsl16(WORD r, WORD g, WORD b) {
  constexpr float k = 1.0f / 65535.0f;
  return HslOfUnit(float(r) * k, float(g) * k, float(b) * k);
}

void HslToRgb(const Hsl& hsl, BYTE& r, BYTE& g, BYTE& b) {
  float fr, fg, fb;
  UnitOfHsl(hsl, fr, fg, fb);
  r = BYTE(int(fr * 255.0f + 0.5f));
  g = BYTE(int(fg * 255.0f + 0.5f));
  b = BYTE(int(fb * 255.0f + 0.5f));
}

void HslToRgb16(const Hsl& hsl, WORD& r, WORD& g, WORD& b) {
  float fr, fg, fb;
  UnitOfHsl(hsl, fr, fg, fb);
  r = WORD(int(fr * 65535.0f + 0.5f));
  g = WORD(int(fg * 65535.0f + 0.5f));
  b = WORD(int(fb * 65535.0f + 0.5f));
}

Yiq RgbToYiq(double r, double g, double b) {
  return {0.299 * r + 0.587 * g + 0.114 * b, 0.596 * r - 0.275 * g - 0.321 * b,
          0.212 * r - 0.528 * g + 0.311 * b};
}

}  // namespace imaging
