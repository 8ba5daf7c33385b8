// The slide-show wizard's settings: every value and the stored bytes of its fonts and Flash
// block survive a save and a load; damaged values fall back to their defaults field by field.
#include "create/slideshow/glimmerbox_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/registry/reg_key.h"
#include "platform/registry.h"
#include "test_env.h"

namespace {

using create::CGlimmerboxOptions;
using create::GlimmerboxFlashSettings;

// The whole key is deleted around each test, so it must never name one that holds real settings.
constexpr const char* kKey = "Software\\PicoraTest\\Glimmerbox";

class GlimmerboxOptionsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    picora::test::TempRoot();
    // Also clears what an interrupted earlier run may have left, which would otherwise be loaded
    // in place of the defaults.
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kKey);
  }
  void TearDown() override { platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kKey); }

  // Reads the raw value without going through CGlimmerboxOptions, so that a mistake made alike in
  // saving and loading still shows. A missing value gives an empty vector, the same as a value of
  // no bytes.
  static std::vector<std::uint8_t> Stored(const char* name) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, kKey);
    DWORD size = 0;
    const auto data = key.GetData(name, &size);
    return data ? std::vector<std::uint8_t>(data.get(), data.get() + size)
                : std::vector<std::uint8_t>();
  }
  // Plants bytes as they are, of any length, including ones the options class would not write
  // itself.
  static void Store(const char* name, const std::vector<std::uint8_t>& bytes) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, kKey);
    key.SetBinary(name, bytes.data(), DWORD(bytes.size()));
  }
  static void StoreNumber(const char* name, DWORD value) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, kKey);
    key.SetDWORD(name, value);
  }
};

TEST_F(GlimmerboxOptionsTest, WithNothingStoredEveryDefaultHolds) {
  // The constructor loads and the destructor saves, so each object's scope decides when the
  // registry is read and written.
  CGlimmerboxOptions options(kKey);
  EXPECT_EQ(options.BGColor, 0u);
  EXPECT_EQ(options.Delay, 3u);
  EXPECT_EQ(options.AutoAdvance, 1u);
  EXPECT_EQ(options.CacheSize, 5u);
  EXPECT_EQ(options.Repeat, 1u);
  EXPECT_EQ(options.OutputSize, 5u);
  EXPECT_EQ(options.UseHeaderBG, 1u);
  EXPECT_EQ(options.HeaderAlign, 1u);
  EXPECT_EQ(options.HeaderFontColor, 0xFFFFFFu);
  EXPECT_EQ(options.CaptionFontColor, 0xFFFFFFu);
  EXPECT_TRUE(options.AudioFile.empty());
  EXPECT_EQ(options.Trans, (std::vector<std::uint32_t>{2, 5}));
  // Fonts are compared as their stored bytes, which covers every field of the record at once.
  const auto stock = ui::LogFontToBytes(CGlimmerboxOptions::DefaultFont());
  for (const ui::LOGFONT* font : {&options.HeaderFont, &options.FooterFont, &options.CaptionFont})
    EXPECT_EQ(ui::LogFontToBytes(*font), stock);
  const GlimmerboxFlashSettings& flash = options.Flash;
  EXPECT_EQ(flash.transitionSeconds, 2u);
  EXPECT_EQ(flash.slideSeconds, 2u);
  EXPECT_EQ(flash.frameRate, 30u);
  EXPECT_EQ(flash.autoReplay, 1);
  EXPECT_EQ(flash.writeHtml, 1);
  EXPECT_EQ(flash.width, 400u);
  EXPECT_EQ(flash.height, 400u);
}

TEST_F(GlimmerboxOptionsTest, EveryValueAndTheStoredBytesSurviveSaveAndLoad) {
  ui::LOGFONT header, footer, caption;
  ui::SetFaceName(header, "DejaVu Serif");
  header.lfHeight = -19;
  header.lfWeight = ui::FW_BOLD;
  header.lfItalic = 1;
  // A face name outside ASCII, whose several bytes per character must survive the record's
  // fixed-size name field.
  ui::SetFaceName(footer, "新細明體");
  footer.lfHeight = -12;
  ui::SetFaceName(caption, "Liberation Mono");
  caption.lfUnderline = 1;
  caption.lfPitchAndFamily = ui::FIXED_PITCH | ui::FF_MODERN;
  // Declared outside the block because the options object, and its Flash settings with it, is gone
  // by the time the stored bytes are checked.
  std::array<std::uint8_t, GlimmerboxFlashSettings::kSize> flashBytes{};
  {
    CGlimmerboxOptions options(kKey);
    // The 26 numbers run from 100 for BGColor to 125 for CaptionFontColor. Flags such as
    // AutoAdvance get values beyond 0 and 1 too, so this also requires that loading does not clamp
    // them.
    DWORD value = 100;
    // Every number gets a value of its own, so that two swapped values show.
    for (DWORD* number :
         {&options.BGColor,         &options.Delay,           &options.AutoAdvance,
          &options.PlayExif,        &options.StretchImages,   &options.StretchVideo,
          &options.CacheSize,       &options.AutoHide,        &options.Direction,
          &options.Repeat,          &options.OutputSize,      &options.AudioMode,
          &options.UseHeader,       &options.UseHeaderBG,     &options.HeaderAlign,
          &options.HeaderBGColor,   &options.HeaderFontColor, &options.UseFooter,
          &options.UseFooterBG,     &options.FooterAlign,     &options.FooterBGColor,
          &options.FooterFontColor, &options.UseCaptionBG,    &options.CaptionAlign,
          &options.CaptionBGColor,  &options.CaptionFontColor})
      *number = value++;
    options.AudioFile = "/music/背景.mp3";
    options.HeaderText = "<檔案:名稱> header";
    options.FooterText = "footer";
    options.CaptionText = "caption";
    // The middle entry needs all 32 bits, so a narrowed or signed conversion would show.
    options.Trans = {7, 0xFFFFFFFE, 3};
    options.HeaderFont = header;
    options.FooterFont = footer;
    options.CaptionFont = caption;
    // The pointer leads to the object's own Flash member, so what is set through it is saved with
    // the rest.
    GlimmerboxFlashSettings& flash = *options.GetFlashSettings();
    flash.transitionSeconds = 4;
    flash.slideSeconds = 9;
    flash.frameRate = 48;
    flash.stretch = 1;
    flash.autoReplay = 0;
    flash.showControls = 1;
    flash.writeHtml = 0;
    flash.manualAdvance = 1;
    flash.width = 640;
    flash.height = 360;
    flash.order = 2;
    // A COLORREF holds red in its lowest byte: red 0x99, green 0x66, blue 0x33. Three different
    // values make a swapped pair visible.
    flash.SetColorRef(0x00336699);
    // Must be taken before the brace below, where the destructor writes the block.
    flashBytes = flash.ToBytes();
  }  // saved here
  EXPECT_EQ(Stored("GlimmerboxHeaderFont").size(), 60u);
  const auto headerBytes = ui::LogFontToBytes(header);
  EXPECT_EQ(Stored("GlimmerboxHeaderFont"),
            std::vector<std::uint8_t>(headerBytes.begin(), headerBytes.end()));
  EXPECT_EQ(Stored("GlimmerboxFlash"),
            std::vector<std::uint8_t>(flashBytes.begin(), flashBytes.end()));
  // Each entry is four bytes, lowest first, so 0xFFFFFFFE starts with 0xFE.
  EXPECT_EQ(Stored("GlimmerboxTrans"),
            (std::vector<std::uint8_t>{7, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0}));

  CGlimmerboxOptions loaded(kKey);
  // This list must keep the order of the one above, since each number is known only by its place
  // in the count from 100.
  DWORD value = 100;
  for (const DWORD* number :
       {&loaded.BGColor,         &loaded.Delay,           &loaded.AutoAdvance,
        &loaded.PlayExif,        &loaded.StretchImages,   &loaded.StretchVideo,
        &loaded.CacheSize,       &loaded.AutoHide,        &loaded.Direction,
        &loaded.Repeat,          &loaded.OutputSize,      &loaded.AudioMode,
        &loaded.UseHeader,       &loaded.UseHeaderBG,     &loaded.HeaderAlign,
        &loaded.HeaderBGColor,   &loaded.HeaderFontColor, &loaded.UseFooter,
        &loaded.UseFooterBG,     &loaded.FooterAlign,     &loaded.FooterBGColor,
        &loaded.FooterFontColor, &loaded.UseCaptionBG,    &loaded.CaptionAlign,
        &loaded.CaptionBGColor,  &loaded.CaptionFontColor})
    EXPECT_EQ(*number, value++);
  EXPECT_EQ(loaded.AudioFile, "/music/背景.mp3");
  EXPECT_EQ(loaded.HeaderText, "<檔案:名稱> header");
  EXPECT_EQ(loaded.FooterText, "footer");
  EXPECT_EQ(loaded.CaptionText, "caption");
  EXPECT_EQ(loaded.Trans, (std::vector<std::uint32_t>{7, 0xFFFFFFFE, 3}));
  EXPECT_EQ(ui::LogFontToBytes(loaded.HeaderFont), headerBytes);
  EXPECT_EQ(ui::LogFontToBytes(loaded.FooterFont), ui::LogFontToBytes(footer));
  EXPECT_EQ(ui::LogFontToBytes(loaded.CaptionFont), ui::LogFontToBytes(caption));
  EXPECT_EQ(loaded.Flash.ToBytes(), flashBytes);
  // Read through the accessor as well, to show that the conversion from the stored colour undoes
  // the one made when it was set.
  EXPECT_EQ(loaded.Flash.GetColorRef(), 0x00336699u);
}

// The layout of the Flash block, byte by byte, with a red background (COLORREF 0x000000FF)
// stored as blue, green, red.
TEST_F(GlimmerboxOptionsTest, TheFlashBlockIsLaidOutAsStoredAndRedIsBlueGreenRed) {
  GlimmerboxFlashSettings flash;
  flash.SetColorRef(0x000000FF);
  // The last of the 36 bytes. A value other than zero shows that it is carried along and not
  // cleared.
  flash.unused35 = 0x5A;  // kept as it came
  const auto bytes = flash.ToBytes();
  // Three numbers of four bytes come first: 2, 2 and 30. The ones at offsets 13 and 15 are the
  // flags on by default, autoReplay and writeHtml. Width and height start at 20 and 24, each 0x90
  // + 1 x 256 = 400. The colour takes offsets 32 to 34, with red last, and the spare byte is 35.
  const std::array<std::uint8_t, 36> expected = {2,    0, 0, 0, 2, 0, 0, 0, 30,   0,    0,    0,
                                                 0,    1, 0, 1, 0, 0, 0, 0, 0x90, 1,    0,    0,
                                                 0x90, 1, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0xFF, 0x5A};
  EXPECT_EQ(bytes, expected);
  GlimmerboxFlashSettings back;
  ASSERT_TRUE(back.FromBytes(bytes));
  EXPECT_EQ(back.GetColorRef(), 0x000000FFu);
  // The colour is read from three bytes: 0, 0 and 0xFF give 0x00FF0000, and the 0x5A that follows
  // must not turn up in its top byte.
  EXPECT_EQ(back.color, 0x00FF0000u);
}

TEST_F(GlimmerboxOptionsTest, DamagedValuesFallBackToTheirDefaults) {
  struct Row {
    const char* what;
    // Plants the damaged value before the options are loaded; check then looks at the result. Both
    // are plain function pointers, so the lambdas in the rows cannot capture anything.
    void (*store)();
    void (*check)(const CGlimmerboxOptions&);
  };
  const Row rows[] = {
      {"a Flash block cut short leaves the whole block at its defaults",
       [] { Store("GlimmerboxFlash", std::vector<std::uint8_t>(35, 0x77)); },
       [](const CGlimmerboxOptions& o) {
         // One byte short is enough to drop the block, including the fields that lie wholly within
         // the 35 bytes.
         EXPECT_EQ(o.Flash.ToBytes(), GlimmerboxFlashSettings{}.ToBytes());
       }},
      {"a longer Flash block gives its first 36 bytes",
       [] {
         std::vector<std::uint8_t> block(40, 0);
         // Offset 20 is the width's lowest byte.
         block[20] = 0x20;  // width 32
         Store("GlimmerboxFlash", block);
       },
       [](const CGlimmerboxOptions& o) {
         EXPECT_EQ(o.Flash.width, 32u);
         // The zero is taken as stored and not replaced by the default of 30: a block that is long
         // enough is not checked field by field.
         EXPECT_EQ(o.Flash.frameRate, 0u);
       }},
      {"a count of 0 leaves the list empty",
       [] {
         // The list becomes empty and does not return to the default of 2 and 5, which holds when
         // nothing is stored.
         StoreNumber("GlimmerboxTransCount", 0);
         Store("GlimmerboxTrans", {1, 0, 0, 0});
       },
       [](const CGlimmerboxOptions& o) { EXPECT_TRUE(o.Trans.empty()); }},
      {"a list shorter than its count leaves it empty",
       [] {
         // Three entries need 12 bytes and 8 are there. The two complete entries are not used
         // either.
         StoreNumber("GlimmerboxTransCount", 3);
         Store("GlimmerboxTrans", {1, 0, 0, 0, 2, 0, 0, 0});
       },
       [](const CGlimmerboxOptions& o) { EXPECT_TRUE(o.Trans.empty()); }},
      {"a count far beyond what is stored allocates nothing and leaves it empty",
       [] {
         // At four bytes an entry this asks for 8,589,934,588 bytes, which in 32-bit arithmetic
         // would wrap to 0xFFFFFFFC. The count therefore has to be held against the stored size
         // before memory is taken.
         StoreNumber("GlimmerboxTransCount", 0x7FFFFFFF);
         Store("GlimmerboxTrans", {1, 0, 0, 0});
       },
       [](const CGlimmerboxOptions& o) { EXPECT_TRUE(o.Trans.empty()); }},
      {"a font record of the wrong size is the stock font",
       [] { Store("GlimmerboxFooterFont", std::vector<std::uint8_t>(59, 1)); },
       [](const CGlimmerboxOptions& o) {
         // The planted record is 59 bytes, one short of the 60 a font takes.
         EXPECT_EQ(ui::LogFontToBytes(o.FooterFont),
                   ui::LogFontToBytes(CGlimmerboxOptions::DefaultFont()));
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Needed in every round: the options of the row before saved a full set of values when they
    // went out of scope, and those would mix with this row's.
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kKey);
    row.store();
    CGlimmerboxOptions options(kKey);
    row.check(options);
  }
}

// Saving an empty list writes the count 0 and leaves an older list in place; a wizard
// cancelled at once still writes every value back.
TEST_F(GlimmerboxOptionsTest, AnEmptyListWritesItsCountAndKeepsTheOlderListStored) {
  // Planted without a count, so the bytes found afterwards can be told from anything this save
  // might write.
  Store("GlimmerboxTrans", {9, 0, 0, 0});
  {
    CGlimmerboxOptions options(kKey);
    // Cleared explicitly, so that the save meets an empty list whatever was loaded.
    options.Trans.clear();
  }
  EXPECT_EQ(Stored("GlimmerboxTransCount"), (std::vector<std::uint8_t>{0, 0, 0, 0}));
  // The old entry does no harm on the next load, as a count of 0 gives an empty list whatever
  // bytes are stored.
  EXPECT_EQ(Stored("GlimmerboxTrans"), (std::vector<std::uint8_t>{9, 0, 0, 0}));
  // Nothing was stored for the delay, so the default of 3 is what gets written, as a four-byte
  // number.
  EXPECT_EQ(Stored("GlimmerboxDelay"), (std::vector<std::uint8_t>{3, 0, 0, 0}));
  EXPECT_EQ(Stored("GlimmerboxCaptionFont").size(), 60u);
}

}  // namespace
