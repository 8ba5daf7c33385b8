#pragma once
// Conversions between RGB and the HSL and YIQ colour spaces, shared by the adjustments, the
// blend modes that work on hue, saturation or lightness, and the effects.
#include "platform/wintypes.h"

namespace imaging {

// Hue, saturation and lightness in 0..1; hue is -1 for a colour without hue (a grey).
struct Hsl {
  float h = -1.0f;
  float s = 0.0f;
  float l = 0.0f;
};

// The conversions are defined here so that the per-pixel loops of the adjustments inline
// them.
namespace colour_space_detail {

// Channels already scaled to 0..1.
inline Hsl HslOfUnit(float r, float g, float b) {
  Hsl out;
  const float mx = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const float mn = r < g ? (r < b ? r : b) : (g < b ? g : b);
  out.l = (mx + mn) / 2.0f;
  if (mx == mn) return out;
  const float delta = mx - mn;
  out.s = out.l <= 0.5f ? delta / (mx + mn) : delta / (2.0f - mx - mn);
  // Only the distance the hue's sextant needs is divided.
  float h;
  if (r == mx)
    h = g == mn ? 5.0f + (mx - b) / delta : 1.0f - (mx - g) / delta;
  else if (g == mx)
    h = b == mn ? 1.0f + (mx - r) / delta : 3.0f - (mx - b) / delta;
  else
    h = r == mn ? 3.0f + (mx - g) / delta : 5.0f - (mx - r) / delta;
  out.h = h / 6.0f;
  return out;
}

// Writes the three channels in 0..1 (before scaling); true when the colour is a grey.
inline bool UnitOfHsl(const Hsl& c, float& r, float& g, float& b) {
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

}  // namespace colour_space_detail

inline Hsl RgbToHsl(BYTE r, BYTE g, BYTE b) {
  constexpr float k = 1.0f / 255.0f;
  return colour_space_detail::HslOfUnit(float(r) * k, float(g) * k, float(b) * k);
}

inline Hsl RgbToHsl16(WORD r, WORD g, WORD b) {
  constexpr float k = 1.0f / 65535.0f;
  return colour_space_detail::HslOfUnit(float(r) * k, float(g) * k, float(b) * k);
}

inline void HslToRgb(const Hsl& hsl, BYTE& r, BYTE& g, BYTE& b) {
  float fr, fg, fb;
  colour_space_detail::UnitOfHsl(hsl, fr, fg, fb);
  r = BYTE(int(fr * 255.0f + 0.5f));
  g = BYTE(int(fg * 255.0f + 0.5f));
  b = BYTE(int(fb * 255.0f + 0.5f));
}

inline void HslToRgb16(const Hsl& hsl, WORD& r, WORD& g, WORD& b) {
  float fr, fg, fb;
  colour_space_detail::UnitOfHsl(hsl, fr, fg, fb);
  r = WORD(int(fr * 65535.0f + 0.5f));
  g = WORD(int(fg * 65535.0f + 0.5f));
  b = WORD(int(fb * 65535.0f + 0.5f));
}

struct Yiq {
  double y = 0, i = 0, q = 0;
};
Yiq RgbToYiq(double r, double g, double b);

}  // namespace imaging
