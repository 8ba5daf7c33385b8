#pragma once
// ICC profiles for the colour-matching tests: a linear-light device made with lcms2, the
// Adobe RGB compatible profile Debian ships, and what lcms2 itself makes of a colour.
#include <gtest/gtest.h>
#include <lcms2.h>

#include <QColor>
#include <array>
#include <filesystem>
#include <string>

namespace print_test {

inline const std::filesystem::path kAdobeRgb =
    "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";

// A device that works in linear light: sRGB primaries, gamma 1.
inline std::filesystem::path LinearProfile(const std::filesystem::path& dir) {
  const std::filesystem::path path = dir / "linear.icc";
  cmsCIExyY white{0.3127, 0.3290, 1.0};
  cmsCIExyYTRIPLE primaries{{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  cmsToneCurve* curves[3] = {linear, linear, linear};
  cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
  EXPECT_TRUE(cmsSaveProfileToFile(profile, path.c_str()));
  cmsCloseProfile(profile);
  cmsFreeToneCurve(linear);
  return path;
}

// What lcms2 makes of one colour from `source` (empty: sRGB) to `output`.
inline QColor Expected(const std::string& source, const std::filesystem::path& output, QColor in) {
  cmsHPROFILE from =
      source.empty() ? cmsCreate_sRGBProfile() : cmsOpenProfileFromFile(source.c_str(), "r");
  cmsHPROFILE to = cmsOpenProfileFromFile(output.c_str(), "r");
  cmsHTRANSFORM t = cmsCreateTransform(from, TYPE_RGB_8, to, TYPE_RGB_8, INTENT_PERCEPTUAL, 0);
  std::array<unsigned char, 3> pixel{static_cast<unsigned char>(in.red()),
                                     static_cast<unsigned char>(in.green()),
                                     static_cast<unsigned char>(in.blue())};
  cmsDoTransform(t, pixel.data(), pixel.data(), 1);
  cmsDeleteTransform(t);
  cmsCloseProfile(from);
  cmsCloseProfile(to);
  return QColor(pixel[0], pixel[1], pixel[2]);
}

}  // namespace print_test
