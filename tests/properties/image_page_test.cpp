// The image page in the running window: the size with its megapixels, a 1-bit picture in
// colour told from black and white, and the description of an embedded colour profile.
#include "properties/image_page.h"

#include <QLineEdit>
#include <array>
#include <cstdio>

#include "properties/file_page.h"
#include "properties_pane_fixture.h"

namespace properties_test {
namespace {

constexpr const char* kProfile = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";

// The profile's description as exiftool reads it.
std::string ExiftoolDescription(const std::string& path) {
  std::string out;
  if (FILE* pipe = ::popen(("exiftool -s3 -ProfileDescription '" + path + "'").c_str(), "r")) {
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), int(buffer.size()), pipe)) out += buffer.data();
    ::pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

class ImagePageTest : public PropertiesPaneFixture {
 protected:
  CPropsImageDlg* Page() const { return FindPage<CPropsImageDlg>(); }
  std::string Field(UINT id) const { return FieldText(Page(), id); }
};

TEST_F(ImagePageTest, ShowsSizeDepthPagesAndTheEmbeddedProfile) {
  MakeImage("big.jpg", "3000x2000 xc:white");
  // Two colours in a one-bit palette: not greyscale.
  Shell(
      "convert -size 16x16 xc:red -fill blue -draw 'rectangle 0,0 7,7' -colors 2 -depth 1 "
      "-type Palette '" +
      (root / "palette.tif").string() + "'");
  MakeImage("plain.jpg");
  const bool haveProfile = fs::exists(kProfile);
  if (haveProfile) {
    MakeImage("tagged.jpg");
    Shell(std::string("exiftool -q -overwrite_original '-ICC_Profile<=") + kProfile + "' '" +
          (root / "tagged.jpg").string() + "'");
  } else {
    MakeImage("tagged.jpg");
  }
  Open(4);

  Select({"big.jpg"});
  EXPECT_TRUE(Page()->isVisible());
  EXPECT_EQ(Bar()->GetCurrentTab(), kPropertyTabFile);
  EXPECT_EQ(Field(CPropsImageDlg::kDimensionsId), "3000 x 2000 (6.0 MP)");
  EXPECT_EQ(Field(CPropsImageDlg::kPagesId), "1 頁");
  EXPECT_EQ(Field(CPropsImageDlg::kProfileId), "");
  EXPECT_FALSE(Field(CPropsImageDlg::kFileSizeId).empty());

  Select({"palette.tif"});
  EXPECT_EQ(Field(CPropsImageDlg::kDepthId), "1-bit 顏色");

  if (haveProfile) {
    Select({"tagged.jpg"});
    const std::string expected = ExiftoolDescription((root / "tagged.jpg").string());
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Field(CPropsImageDlg::kProfileId), expected);
  }

  // Two items: the page does not apply and shows nothing; the file page stays.
  Select({"big.jpg", "plain.jpg"});
  EXPECT_FALSE(Page()->isVisible());
  EXPECT_EQ(Field(CPropsImageDlg::kDimensionsId), "");
  EXPECT_TRUE(FindPage<CPropsFileDlg>()->isVisible());
}

TEST(ImagePageDepth, GreyscaleAndBlackAndWhiteAreToldApart) {
  struct Case {
    int bits;
    bool grey;
    const char* text;
  };
  for (const Case& c : {Case{1, true, "黑白"}, Case{1, false, "1-bit 顏色"},
                        Case{8, true, "8-bit 灰階"}, Case{24, false, "24-bit 顏色"}}) {
    EXPECT_EQ(CPropsImageDlg::DepthText(c.bits, c.grey), c.text);
  }
}

}  // namespace
}  // namespace properties_test
