// The player's reading of the package at the end of its own file: a whole show becomes the
// slides the engine plays, pictures read from the package as they are shown and sounds copied
// into private files; a package out of order or with damaged records is refused as a whole,
// and no entry's name is ever used as a path.
#include "create/player/show_package.h"

#include <gtest/gtest.h>

#include <QImage>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "create/slideshow/package_file.h"
#include "create/slideshow/show_records.h"
#include "platform/folders.h"
#include "slide_show_fixtures.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using create::GlobalProperties;
using create::PackageFile;
using create::ShowPackage;
using create::SlideEntryHeader;

// One entry to write: its name bytes and its data.
struct Entry {
  std::vector<std::uint8_t> name;
  std::string data;
};

Entry Named(const std::string& text, std::string data) {
  return {create::EntryName(text), std::move(data)};
}
Entry Slide(int transition, const std::string& header, const std::string& footer,
            const std::string& caption, std::string jpeg) {
  SlideEntryHeader h;
  h.transition = transition;
  h.header = header;
  h.footer = footer;
  h.caption = caption;
  return {h.ToBytes(), std::move(jpeg)};
}
Entry Audio(bool sound) {
  const auto flag = create::AudioFlagBytes(sound);
  return Named("Audio", std::string(flag.begin(), flag.end()));
}
Entry Settings(const GlobalProperties& p) {
  const auto bytes = p.ToBytes();
  return Named("Global Properties", std::string(bytes.begin(), bytes.end()));
}

fs::path WriteShow(const std::vector<Entry>& entries) {
  const fs::path path = picora::test::MakeTempDir("show") / "show";
  picora::test::WriteFile(path, "the player program");
  PackageFile package;
  EXPECT_TRUE(package.Open(path.string(), true));
  for (const Entry& e : entries) {
    int index = -1;
    EXPECT_TRUE(package.AddData(index, e.name.data(), std::uint32_t(e.name.size()), e.data.data(),
                                std::uint32_t(e.data.size())));
  }
  return path;
}

class ShowPackageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const fs::path folder = picora::test::MakeTempDir("jpeg");
    ASSERT_TRUE(slideshow_test::MakePicture(folder / "red.jpg", 400, 300, {"red"}));
    red_ = picora::test::ReadFile(folder / "red.jpg");
  }
  static inline std::string red_;
};

TEST_F(ShowPackageTest, AWholeShowBecomesTheSlidesTheEnginePlays) {
  GlobalProperties p;
  p.slideTimeMs = 2500;
  p.quality = 7;
  p.repeat = 0;
  p.manualAdvance = 1;
  p.stretchImages = 1;
  p.background = 0x00112233;
  p.soundMode = 2;
  p.header.color = 0x0000FF;
  p.header.align = 0;
  p.caption.useBackground = 0;
  ui::SetFaceName(p.caption.font, "DejaVu Serif");
  const fs::path path =
      WriteShow({Settings(p), Named("music.mp3.wma", "MUSIC"),
                 Slide(3, "Top", "Bottom", "Words", red_), Audio(true),
                 Named("/etc/passwd", "SLIDE SOUND"), Slide(-2, "", "", "", red_), Audio(false)});
  std::string sound;
  {
    ShowPackage package;
    std::string error;
    ASSERT_TRUE(package.Open(path.string(), error)) << error;
    EXPECT_EQ(package.SlideCount(), 2);
    const PlayerShow show = package.MakeShow(false);
    EXPECT_EQ(show.delayMs, 2500);
    EXPECT_EQ(show.transitionQuality, 7);
    EXPECT_FALSE(show.repeat);
    EXPECT_TRUE(show.manualAdvance);
    EXPECT_TRUE(show.stretchImages);
    EXPECT_FALSE(show.screenSaver);
    EXPECT_EQ(show.background, 0x00112233u);
    EXPECT_FALSE(show.loopBackgroundSound) << "mode 2 plays the music once";
    EXPECT_EQ(picora::test::ReadFile(show.backgroundSound), "MUSIC");
    ASSERT_EQ(show.slides.size(), 2u);
    const PlayerSlide& first = show.slides[0];
    EXPECT_EQ(first.transition, 3);
    EXPECT_EQ(first.header.text, "Top");
    EXPECT_EQ(first.header.textColor, 0x0000FFu);
    EXPECT_EQ(first.header.align, 0);
    EXPECT_EQ(first.footer.text, "Bottom");
    EXPECT_EQ(first.caption.text, "Words");
    EXPECT_FALSE(first.caption.useBackground);
    EXPECT_EQ(ui::GetFaceName(first.caption.font), "DejaVu Serif");
    // The sound is a private file of the player's, whatever the entry was called.
    EXPECT_EQ(first.soundFile.rfind(platform::GetTempPath(), 0), 0u) << first.soundFile;
    EXPECT_EQ(picora::test::ReadFile(first.soundFile), "SLIDE SOUND");
    EXPECT_EQ(show.slides[1].transition, -2);
    EXPECT_TRUE(show.slides[1].soundFile.empty());
    // Pictures come from the package at their own size, or reduced into the slide's box.
    EXPECT_EQ(first.picture(QSize()).size(), QSize(400, 300));
    EXPECT_EQ(first.picture(QSize(200, 200)).size(), QSize(200, 150));
    const QImage picture = first.picture(QSize(800, 600));
    ASSERT_FALSE(picture.isNull());
    EXPECT_GT(qRed(picture.pixel(200, 150)), 200);
    // As a screen saver the show plays whatever its settings say.
    EXPECT_TRUE(package.MakeShow(true).screenSaver);
    sound = first.soundFile;
  }
  EXPECT_FALSE(fs::exists(sound)) << "the player's sound files go with it";
}

TEST_F(ShowPackageTest, APackageOutOfOrderOrDamagedIsRefusedAsAWhole) {
  GlobalProperties silent;
  GlobalProperties withMusic;
  withMusic.soundMode = 1;
  const auto short271 = [&] {
    Entry e = Settings(silent);
    e.data.pop_back();
    return e;
  };
  struct Row {
    const char* what;
    std::vector<Entry> entries;
    const char* error;
  };
  const Row rows[] = {
      {"no package at all", {}, "no slide show"},
      {"the settings are not first",
       {Slide(-1, "", "", "", red_), Audio(false), Settings(silent)},
       "no slide show"},
      {"the settings record is a byte short",
       {short271(), Slide(-1, "", "", "", red_), Audio(false)},
       "damaged"},
      {"a slide's name holds no texts",
       {Settings(silent), Named("picture", red_), Audio(false)},
       "slide 1 is damaged"},
      {"a slide without its Audio entry",
       {Settings(silent), Slide(-1, "", "", "", red_), Slide(-1, "", "", "", red_), Audio(false)},
       "slide 1 is damaged"},
      {"an Audio entry of three bytes",
       {Settings(silent), Slide(-1, "", "", "", red_),
        Named("Audio", std::string("\x01\x00\x00", 3))},
       "slide 1 is damaged"},
      {"a sound promised and missing",
       {Settings(silent), Slide(-1, "", "", "", red_), Audio(true)},
       "sound of slide 1 is missing"},
      {"music and no slides", {Settings(withMusic), Named("music.wma", "M")}, "no slides"},
      {"settings alone", {Settings(silent)}, "no slides"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path path = WriteShow(row.entries);
    ShowPackage package;
    std::string error;
    EXPECT_FALSE(package.Open(path.string(), error));
    EXPECT_NE(error.find(row.error), std::string::npos) << error;
  }
}

// A picture entry that is no JPEG, or one larger than a player reads, draws the background
// alone: the show goes on.
TEST_F(ShowPackageTest, APictureThatCannotBeReadDrawsNothing) {
  const fs::path path =
      WriteShow({Settings(GlobalProperties{}), Slide(-1, "", "", "", "not a jpeg"), Audio(false),
                 Slide(-1, "", "", "", red_), Audio(false)});
  ShowPackage package;
  std::string error;
  ASSERT_TRUE(package.Open(path.string(), error)) << error;
  const PlayerShow show = package.MakeShow(false);
  EXPECT_TRUE(show.slides[0].picture(QSize(100, 100)).isNull());
  EXPECT_FALSE(show.slides[1].picture(QSize(100, 100)).isNull());
}

}  // namespace
