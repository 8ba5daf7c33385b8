// The PDF wizard's settings: the defaults, a round trip through the registry, and a saved
// transition time of 0 that makes every other saved value count for nothing.
#include "create/pdf/wizard/pdf_options.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/registry/reg_key.h"
#include "platform/registry.h"
#include "test_env.h"

namespace {

using create::PDFOptions;

// A key of the tests' own, deleted before and after each test so that no value carries over.
constexpr const char* kKey = "Software\\PicoraTest\\PDF";

class PDFOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    picora::test::TempRoot();
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kKey);
  }
  void TearDown() override { platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kKey); }
  // Writes a value straight to the registry, without a PDFOptions object, which would store its
  // whole set of values.
  static void StoreNumber(const char* name, DWORD value) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, kKey);
    key.SetDWORD(name, value);
  }
};

void ExpectDefaults(const PDFOptions& options) {
  EXPECT_EQ(options.transitionTime, 2u);
  EXPECT_EQ(options.delay, 2u);
  EXPECT_FALSE(options.repeat);
  EXPECT_FALSE(options.manual);
  EXPECT_FALSE(options.fullScreen);
  EXPECT_EQ(options.direction, 0u);
  EXPECT_EQ(options.backgroundColour, 0u);
  EXPECT_TRUE(options.dirPath.empty());
}

TEST_F(PDFOptionsTest, EveryValueSurvivesTheWizardClosing) {
  {
    // There is no save call: the values are written when `fresh` is destroyed, so the inner block
    // has to end before `loaded` reads them.
    PDFOptions fresh(kKey);
    ExpectDefaults(fresh);
    fresh.transitionTime = 4;
    fresh.delay = 9;
    fresh.repeat = true;
    fresh.manual = true;
    fresh.fullScreen = true;
    fresh.direction = 2;
    fresh.backgroundColour = 0x8000FF;
    fresh.dirPath = "/home/u/PDF (mine)/";
  }
  PDFOptions loaded(kKey);
  EXPECT_EQ(loaded.transitionTime, 4u);
  EXPECT_EQ(loaded.delay, 9u);
  EXPECT_TRUE(loaded.repeat);
  EXPECT_TRUE(loaded.manual);
  EXPECT_TRUE(loaded.fullScreen);
  EXPECT_EQ(loaded.direction, 2u);
  EXPECT_EQ(loaded.backgroundColour, 0x8000FFu);
  EXPECT_EQ(loaded.dirPath, "/home/u/PDF (mine)/");
}

// The saved transition time serves as the sign that settings exist. Missing or 0, it leaves the
// delay at 2 although 7 is stored, and likewise the manual flag and the colour.
TEST_F(PDFOptionsTest, WithoutASavedTransitionTimeNothingElseIsRead) {
  for (const bool present : {false, true}) {
    SCOPED_TRACE(present);
    // The options object of the previous pass wrote its defaults on destruction, a transition time
    // of 2 among them. Left in place, that would make the values stored below count.
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kKey);
    if (present) StoreNumber("PDFTransTime", 0);
    StoreNumber("PDFDelay", 7);
    StoreNumber("PDFManual", 1);
    StoreNumber("PDFBGColor", 0xFFFFFF);
    PDFOptions options(kKey);
    ExpectDefaults(options);
  }
}

}  // namespace
