// Pictures matched to a device's ICC profile as the print request's colour settings say,
// through the application's colour matching (lcms2): a linear-light profile made with lcms2
// as the device, pictures in sRGB and with an embedded Adobe RGB compatible profile (the one
// Debian ships), each compared with what lcms2 itself makes of the same colours.
#include "print/picture_colors.h"

#include <gtest/gtest.h>

#include <QColor>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/settings/profile_color_matching.h"
#include "bundled_plugins.h"
#include "frames/color_matching.h"
#include "plugins/image/image.h"
#include "print/preview_decode.h"
#include "test_env.h"
#include "test_icc_profiles.h"

namespace {

namespace fs = std::filesystem;
using print::ColorDevice;
using print::PictureColors;
using print_test::Expected;
using print_test::kAdobeRgb;
using print_test::LinearProfile;

bool Near(QColor a, QColor b, int tolerance = 2) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// Serves both as the rgb() argument of convert and in failure messages.
std::string Text(QColor c) {
  return std::to_string(c.red()) + "," + std::to_string(c.green()) + "," + std::to_string(c.blue());
}

class PictureColorsTest : public picora::test::BundledPlugInsSuite {
 protected:
  void SetUp() override {
    // The slot outlives this fixture, so the earlier matching is kept before another is installed,
    // and TearDown puts it back.
    previous_ = ColorMatchingSlot();
    app::InstallColorMatching();
    dir = picora::test::MakeTempDir("picture-colors");
    linear = LinearProfile(dir);
    request.colorManaged = true;
    // One profile stands for both devices, so one expected colour serves screen and printer.
    request.monitorProfile = linear.string();
    request.printerProfile = linear.string();
  }
  void TearDown() override { ColorMatchingSlot() = previous_; }

  // A picture of one colour made by ImageMagick, with `profile` embedded when given.
  fs::path Picture(const std::string& name, QColor colour, const fs::path& profile = {}) {
    const fs::path path = dir / name;
    // The picture has no profile yet, so -profile attaches this one and leaves the colour numbers
    // as they are.
    const std::string command = "convert -size 16x12 xc:'rgb(" + Text(colour) + ")' " +
                                (profile.empty() ? "" : "-profile '" + profile.string() + "' ") +
                                "'" + path.string() + "'";
    // The helper returns a value, so it cannot use ASSERT, and the path is returned even after a
    // failure.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return path;
  }

  fs::path dir, linear;
  PrintRequest request;
  ColorMatching* previous_ = nullptr;
};

TEST_F(PictureColorsTest, PicturesAreMatchedFromTheirOwnProfileToTheDevices) {
  const QColor colour(200, 100, 50);
  const fs::path plain = Picture("plain.png", colour);
  const fs::path tagged = Picture("tagged.jpg", colour, kAdobeRgb);
  if (!fs::exists(kAdobeRgb)) GTEST_SKIP() << kAdobeRgb << " is missing (icc-profiles-free)";
  const QColor fromSrgb = Expected({}, linear, colour);
  const QColor fromAdobe = Expected(kAdobeRgb.string(), linear, colour);
  // Results are accepted within 3 of the wanted colour, so two colours more than 6 apart in some
  // channel cannot both match one picture. The next check does the same for a colour left
  // unmatched.
  ASSERT_FALSE(Near(fromSrgb, fromAdobe, 6)) << "the two sources must tell apart";
  ASSERT_FALSE(Near(fromSrgb, colour, 6));

  const PictureColors screen(request, ColorDevice::kScreen);
  ASSERT_TRUE(screen.Active());
  struct Case {
    const char* what;
    fs::path file;
    QColor want;
  };
  for (const Case& c : {Case{"no profile: sRGB", plain, fromSrgb},
                        Case{"its embedded profile", tagged, fromAdobe}}) {
    SCOPED_TRACE(c.what);
    // The screen's colours go in by pointer, so decoding and matching are one call here, while the
    // picture in memory below is matched in place by Match.
    const QImage picture = print::DecodePreviewPicture(c.file.string(), 0, 16, 12, 1.0, &screen);
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(Near(picture.pixelColor(8, 6), c.want, 3))
        << Text(picture.pixelColor(8, 6)) << " want " << Text(c.want);
  }
  // A picture only in memory is taken as sRGB.
  QImage memory(4, 4, QImage::Format_RGB32);
  memory.fill(colour);
  PictureColors(request, ColorDevice::kPrinter).Match(memory, nullptr);
  EXPECT_TRUE(Near(memory.pixelColor(1, 1), fromSrgb)) << Text(memory.pixelColor(1, 1));
}

TEST_F(PictureColorsTest, PicturesStayAsDecodedWhenNothingMatchesThem) {
  const QColor colour(200, 100, 50);
  // The temporary stream is closed at the end of the statement, so the file is complete before a
  // profile is read.
  std::ofstream(dir / "broken.icc") << "not a profile";
  struct Case {
    const char* what;
    bool managed;
    fs::path printer;
    bool installed;
  };
  // One condition fails per case while the others hold, so a case cannot pass through the failure
  // of another.
  for (const Case& c :
       {Case{"management off", false, linear, true},
        Case{"a printer profile that is no profile", true, dir / "broken.icc", true},
        Case{"a printer profile that is not there", true, dir / "none.icc", true},
        Case{"no colour matching in the program", true, linear, false}}) {
    SCOPED_TRACE(c.what);
    request.colorManaged = c.managed;
    request.printerProfile = c.printer.string();
    // The slot is emptied before PictureColors is built, and filled again at the end of the pass
    // for the case after it.
    if (!c.installed) ColorMatchingSlot() = nullptr;
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(colour);
    PictureColors(request, ColorDevice::kPrinter).Match(picture, nullptr);
    // Compared exactly: a picture that is not matched must not change even by rounding.
    EXPECT_EQ(picture.pixelColor(1, 1), colour) << Text(picture.pixelColor(1, 1));
    app::InstallColorMatching();
  }
}

}  // namespace
