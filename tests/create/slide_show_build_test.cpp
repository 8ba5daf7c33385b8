// The slide-show wizard's builds over real pictures and sounds and a catalog of the test's own:
// the executable slide show (the player with its package, read back by the tests' own reader,
// its sounds by ffprobe and sox, and started as a user starts it, headless), the Flash movie
// of the same list (read by the tests' SWF reader), and the ways a build fails, each leaving
// no file of its own. The wizard's pages come later; here the tests set the settings and the
// slides as the pages would.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <QImage>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "browser_window_fixture.h"
#include "create/slideshow/glimmerbox_wizard.h"
#include "create/slideshow/player_program.h"
#include "create/slideshow/show_records.h"
#include "create/swf/flash_transitions.h"
#include "frames/disc_wizard.h"
#include "qt_environment.h"
#include "slide_show_fixtures.h"
#include "swf_reader.h"
#include "test_env.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;
using create::CGlimmerboxFile;
using create::CGlimmerboxWizard;
using slideshow_test::RawEntry;
using slideshow_test::RawPackage;

// What the build page would show, and its stop button.
struct Progress : create::GlimmerboxBuildProgress {
  void SetRange(int from, int to) override {
    low = from;
    high = to;
  }
  void SetPos(int at) override { position = at; }
  // Steps are counted apart from the position, because SetPos may move the position without any
  // work being done.
  void StepIt() override {
    ++position;
    ++steps;
  }
  void SetStatus(const std::string& text) override { statuses.push_back(text); }
  void ShowBusy(bool on) override { busy.push_back(on); }
  // A negative limit never stops the build. Steps add up over all builds that share this object,
  // so a test that runs several must reset the count or allow for it.
  bool IsStopRequested() const override { return stopAfterSteps >= 0 && steps >= stopAfterSteps; }

  // The -1 values tell a range or position that was never set from one set to 0.
  int low = -1, high = -1, position = -1, steps = 0;
  int stopAfterSteps = -1;
  std::vector<std::string> statuses;
  std::vector<bool> busy;
};

// Lowest byte first, whatever the machine: 1000 is 0x3E8 and becomes E8 03 00 00.
std::string Put32(std::uint32_t value) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[std::size_t(i)] = char(value >> (8 * i));
  return bytes;
}

// The inverse of Put32. Four bytes must exist from the given offset, which callers ensure by
// checking the size first.
std::uint32_t Get32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // The cast to an unsigned byte matters where char is signed: 0xFF would otherwise widen to all
  // ones and overwrite the higher bytes.
  for (int i = 3; i >= 0; --i) value = value << 8 | std::uint8_t(bytes[at + std::size_t(i)]);
  return value;
}

// Entry names are stored with their closing zero, so a comparison needs it too. Appending the
// literal "\0" would add nothing, since it reads as an empty C string; the one-character string
// really adds the byte.
std::string Z(const std::string& text) {
  return text + std::string(1, '\0');
}

// The texts of a slide entry's name, read from its bytes alone.
struct SlideName {
  std::int32_t transition = 0;
  std::vector<std::string> texts;
};
// The name is a signed 32-bit transition followed by zero-terminated texts. FF FF FF FF, "Top", 0,
// 0, "Words", 0 gives -1 and the texts "Top", "" and "Words". A name under four bytes gives 0 and
// no texts, and a tail without its closing zero is dropped.
SlideName ParseSlideName(const std::string& name) {
  SlideName slide;
  if (name.size() < 4) return slide;
  slide.transition = std::int32_t(Get32(name, 0));
  std::size_t at = 4;
  while (at < name.size()) {
    const std::size_t end = name.find('\0', at);
    if (end == std::string::npos) break;
    slide.texts.push_back(name.substr(at, end - at));
    // Stepping past one zero at a time keeps empty texts in the list, so the header, footer and
    // caption stay at positions 0, 1 and 2.
    at = end + 1;
  }
  return slide;
}

// A small file system mounted for the lifetime of the object. Mounting needs privileges, so a
// failure is recorded and not thrown, and the caller can pass over the case.
class Tmpfs {
 public:
  Tmpfs(const fs::path& at, const std::string& options, unsigned long flags = 0) : at_(at) {
    fs::create_directories(at);
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", flags, options.c_str()) == 0;
    // The error number has to be read straight after the mount, before another call can change it.
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~Tmpfs() {
    // The detaching unmount succeeds even while a file on the disk is still open. Without a mount
    // of its own the object leaves the folder alone.
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }

 private:
  fs::path at_;
  bool mounted_ = false;
  std::string error_;
};

// Directory order is unspecified, hence the sort. A folder that cannot be read gives an empty
// list, not an exception.
std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The eight pictures of the show, ten pages: the first large enough to be fitted.
struct Picture {
  const char* name;
  int width, height;
  // One colour for each page, so d.tif with three colours has three pages.
  std::vector<std::string> colours;
};
// The order matters, because SetShow picks files by index. The pages of d.tif are slides 3 to 5,
// which moves e.jpg from file 4 to slide 6.
const Picture kPictures[] = {
    {"a.jpg", 1600, 1200, {"red"}},  {"b.jpg", 200, 300, {"lime"}},
    {"c.png", 240, 160, {"blue"}},   {"d.tif", 160, 120, {"yellow", "cyan", "magenta"}},
    {"e.jpg", 100, 100, {"white"}},  {"f.png", 100, 80, {"gray"}},
    {"g.jpg", 150, 150, {"orange"}}, {"h.jpg", 90, 60, {"purple"}},
};

class SlideShowBuild : public browser_test::BrowserWindowFixture {
 protected:
  static void SetUpTestSuite() {
    // This static function hides the one of the base class, so the base's suite setup has to be
    // called by name.
    BrowserWindowFixture::SetUpTestSuite();
    // The pictures and sounds are made once for the suite; every test builds from them.
    if (!made_.empty()) return;
    made_ = picora::test::MakeTempDir("slide-sources");
    for (const Picture& p : kPictures)
      ASSERT_TRUE(slideshow_test::MakePicture(made_ / p.name, p.width, p.height, p.colours));
    // The lengths are chosen against the shows built below. Fifteen seconds outlast ten slides of
    // one second, so the music is cut and faded; beep.wav and tone.wav outlast a single slide of
    // one second; the last three give the slide-time test music that is too short, loopable or
    // exactly divisible.
    ASSERT_TRUE(slideshow_test::MakeSound(made_ / "music.mp3", 15.0));
    ASSERT_TRUE(slideshow_test::MakeSound(made_ / "beep.wav", 2.0, 0.25, 880));
    ASSERT_TRUE(slideshow_test::MakeSound(made_ / "tone.wav", 3.0, 0.25, 330));
    ASSERT_TRUE(slideshow_test::MakeSound(made_ / "short.wav", 2.0));
    ASSERT_TRUE(slideshow_test::MakeSound(made_ / "four.wav", 4.0));
    ASSERT_TRUE(slideshow_test::MakeSound(made_ / "eleven.wav", 11.0));
  }
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    // A new folder for each test, so that listings of it show what this test alone produced.
    out = picora::test::MakeTempDir("slide-output");
  }

  fs::path Source(const std::string& name) const { return made_ / name; }

  // Both output paths are set whatever the kind, which lets tests switch the kind later or check
  // that the other output was left alone. The wizard keeps a pointer to the fixture's progress, so
  // settings changed there afterwards still reach the build. The fixed seed makes random
  // transitions repeat from run to run.
  std::unique_ptr<CGlimmerboxWizard> MakeWizard(int kind) {
    auto wizard = std::make_unique<CGlimmerboxWizard>(hub.get(), nullptr);
    wizard->outputKind = kind;
    wizard->SetOutputPath((out / "Slide Show").string());
    wizard->SetFlashOutputPath((out / "show.swf").string());
    wizard->SetBuildProgress(&progress);
    wizard->SetRandomSeed(7);
    return wizard;
  }
  CGlimmerboxFile* AddFile(CGlimmerboxWizard& wizard, const fs::path& path) {
    auto* file = new CGlimmerboxFile(hub->GetItem(path.string()));
    wizard.files.Add(file);
    return file;
  }
  void AddAllPictures(CGlimmerboxWizard& wizard) {
    for (const Picture& p : kPictures) AddFile(wizard, Source(p.name));
  }
  // The tag that becomes the picture's file name in a caption: for the first file "Caption " and
  // the tag turn into "Caption a.jpg". Without a metadata manager it is empty, and the caption
  // check then fails.
  std::string NameToken() const {
    const CMetadataManager* manager = MetadataManagerOf(hub.get());
    return manager ? CMetadataUtility::BuildTemplateToken(*manager, 1, 4) : std::string();
  }
  // The settings of the show of the first tests: one second a slide, the music played once.
  void SetShow(CGlimmerboxWizard& wizard) {
    create::CGlimmerboxOptions& o = wizard.options;
    // The delay is in seconds here and in milliseconds in the package's record, where it appears
    // as 1000.
    o.Delay = 1;
    // This setting ends up as the record's transition quality, the eighth of its leading numbers.
    o.CacheSize = 5;
    o.AutoAdvance = 1;
    o.Repeat = 0;
    o.AutoHide = 1;
    o.Direction = 0xFFFFFFFF;  // the settings page's empty effect list
    o.StretchImages = 1;
    o.OutputSize = 2;  // 1024 x 768
    o.BGColor = RGB(1, 2, 3);
    // The record stores this mode one higher, as 2, because 0 there means that the show has no
    // music.
    o.AudioMode = 1;  // play once
    o.AudioFile = Source("music.mp3").string();
    o.UseHeader = 1;
    o.HeaderText = "Header";
    o.UseHeaderBG = 1;
    o.HeaderBGColor = RGB(0, 0, 255);
    o.HeaderFontColor = RGB(255, 255, 255);
    o.HeaderAlign = 0;
    // The footer has a text but is switched off, so each slide must carry an empty footer text,
    // while its colours and font are still written to the settings record.
    o.UseFooter = 0;
    o.FooterText = "not shown";
    o.UseCaptionBG = 1;
    o.CaptionBGColor = RGB(0, 255, 0);
    o.CaptionFontColor = RGB(0, 0, 0);
    o.CaptionAlign = 2;
    ui::SetFaceName(o.HeaderFont, "DejaVu Sans");
    // A height that only the header font is given here, so fonts written in the wrong order would
    // show up in the record.
    o.HeaderFont.lfHeight = -20;
    AddAllPictures(wizard);
    CGlimmerboxFile& first = *wizard.files.GetAt(0);
    // From here on single files get settings of their own. The files left alone show the defaults:
    // no caption, transition -1 and no sound entry.
    first.caption = "Caption " + NameToken();
    CGlimmerboxFile& second = *wizard.files.GetAt(1);
    second.audioFile = Source("beep.wav").string();
    second.transition = 2;
    wizard.files.GetAt(2)->audioSource = CGlimmerboxFile::kNoSound;
    wizard.files.GetAt(3)->audioFile = Source("tone.wav").string();
    wizard.files.GetAt(4)->transition = -2;
  }

  static inline fs::path made_;
  fs::path out;
  Progress progress;
};

TEST_F(SlideShowBuild, ThePackagedShowHoldsItsSettingsSlidesAndSoundsInOrder) {
  auto wizard = MakeWizard(CGlimmerboxWizard::kExecutable);
  SetShow(*wizard);
  ASSERT_EQ(wizard->BuildOutput(), 1) << ::testing::PrintToString(boxes);
  const fs::path show = out / "Slide Show";
  EXPECT_EQ(Entries(out), std::vector<std::string>{"Slide Show"}) << "no temporary left";
  struct stat st {};
  ASSERT_EQ(::stat(show.c_str(), &st), 0);
  // The mask takes in the set-user, set-group and sticky bits, so any of those would fail the test
  // as well.
  EXPECT_EQ(st.st_mode & 07777, 0755u);

  const std::string bytes = picora::test::ReadFile(show);
  const std::string player = picora::test::ReadFile(create::PlayerProgramPath());
  ASSERT_FALSE(player.empty());
  // The package is appended to an unchanged copy of the player. The offset check below adds that
  // the first entry starts on the very next byte.
  EXPECT_EQ(bytes.compare(0, player.size(), player), 0) << "the player program first";
  const RawPackage package = slideshow_test::ReadRawPackage(bytes);
  ASSERT_EQ(package.error, "");
  ASSERT_FALSE(package.entries.empty());
  EXPECT_EQ(package.entries[0].offset, player.size());

  // The entries: the settings, the music, then per page its picture, "Audio" and its sound.
  std::vector<std::string> kinds;
  // Slide names are binary and have no fixed text, so slides are recognised by elimination. This
  // works as long as no caption or header of the test contains ".wma".
  for (const RawEntry& entry : package.entries) {
    if (entry.name == Z("Global Properties") || entry.name == Z("Audio") ||
        entry.name.find(".wma") != std::string::npos)
      kinds.push_back(entry.name.substr(0, entry.name.size() - 1));
    else
      kinds.push_back("slide");
  }
  // A slide's sound is named after its source, the file's index and the page's index, both from 0:
  // tone.wav belongs to file 3 and is stored again for each of its three pages. A slide without
  // sound still has its "Audio" entry, with no sound behind it.
  EXPECT_EQ(kinds, (std::vector<std::string>{"Global Properties",
                                             "music.mp3.wma",  //
                                             "slide",
                                             "Audio",  // a
                                             "slide",
                                             "Audio",
                                             "beep.wav_1_0.wma",  // b
                                             "slide",
                                             "Audio",  // c
                                             "slide",
                                             "Audio",
                                             "tone.wav_3_0.wma",  // d, page 1
                                             "slide",
                                             "Audio",
                                             "tone.wav_3_1.wma",  // page 2
                                             "slide",
                                             "Audio",
                                             "tone.wav_3_2.wma",  // page 3
                                             "slide",
                                             "Audio",
                                             "slide",
                                             "Audio",
                                             "slide",
                                             "Audio",  // e, f, g
                                             "slide",
                                             "Audio"}));  // h

  // The settings record, field by field as the package's readers expect them.
  std::string expected;
  // Ten numbers take 40 bytes. Three text blocks of 16 bytes and a 60-byte font add 228, and the
  // closing sound mode adds 4, which makes 272 in all.
  for (const std::uint32_t value :
       {1u, 0u, 1u, 0u, 0xFFFFFFFFu, 1000u, std::uint32_t(RGB(1, 2, 3)), 5u, 0u, 0u})
    expected += Put32(value);
  const create::CGlimmerboxOptions& o = wizard->options;
  const auto font = [](const ui::LOGFONT& f) {
    const auto b = ui::LogFontToBytes(f);
    return std::string(b.begin(), b.end());
  };
  expected +=
      Put32(RGB(255, 255, 255)) + Put32(1) + Put32(RGB(0, 0, 255)) + Put32(0) + font(o.HeaderFont);
  expected += Put32(o.FooterFontColor) + Put32(o.UseFooterBG) + Put32(o.FooterBGColor) +
              Put32(o.FooterAlign) + font(o.FooterFont);
  expected +=
      Put32(RGB(0, 0, 0)) + Put32(1) + Put32(RGB(0, 255, 0)) + Put32(2) + font(o.CaptionFont);
  expected += Put32(2);  // the music played once
  EXPECT_EQ(slideshow_test::EntryData(bytes, package.entries[0]), expected);

  // Each slide: its JPEG and its texts, the caption's tag expanded for its picture.
  std::vector<const RawEntry*> slides;
  // Seven bytes is the shortest possible slide name: four for the transition and one closing zero
  // for each of three empty texts.
  for (const RawEntry& entry : package.entries)
    if (entry.name.size() >= 7 && entry.name != Z("Global Properties") &&
        entry.name != Z("Audio") && entry.name.find(".wma") == std::string::npos)
      slides.push_back(&entry);
  ASSERT_EQ(slides.size(), 10u);
  const SlideName first = ParseSlideName(slides[0]->name);
  EXPECT_EQ(first.transition, -1);
  EXPECT_EQ(first.texts, (std::vector<std::string>{"Header", "", "Caption a.jpg"}));
  EXPECT_EQ(ParseSlideName(slides[1]->name).transition, 2);
  EXPECT_EQ(ParseSlideName(slides[6]->name).transition, -2);
  for (int page : {3, 4, 5})
    EXPECT_EQ(ParseSlideName(slides[std::size_t(page)]->name).texts,
              (std::vector<std::string>{"Header", "", ""}));
  const fs::path look = picora::test::MakeTempDir("look");
  for (std::size_t i = 0; i < slides.size(); ++i) {
    const std::string jpeg = slideshow_test::EntryData(bytes, *slides[i]);
    ASSERT_GE(jpeg.size(), 2u);
    // FF D8 opens every JPEG file, so the PNG and TIFF sources must have been converted too.
    EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8") << "slide " << i << " is a JPEG";
  }
  // The large picture is fitted into 1024 x 768, the others keep their size.
  picora::test::WriteFile(look / "first.jpg", slideshow_test::EntryData(bytes, *slides[0]));
  const QImage fitted((look / "first.jpg").c_str());
  // Both sizes are 4:3, so 1600 x 1200 shrinks by 0.64 to fill the box exactly. The second picture
  // fits already and must not be enlarged.
  EXPECT_EQ(fitted.size(), QSize(1024, 768));
  picora::test::WriteFile(look / "second.jpg", slideshow_test::EntryData(bytes, *slides[1]));
  EXPECT_EQ(QImage((look / "second.jpg").c_str()).size(), QSize(200, 300));

  // The sounds: WMA at 22,050 Hz; the music cut to the ten slides' ten seconds and one more,
  // faded out in its last second; the slides' sounds cut to the slide's second and one more.
  const double level = slideshow_test::RmsAmplitude(Source("beep.wav"), 0.5, 1.0);
  for (const RawEntry& entry : package.entries) {
    if (entry.name.find(".wma") == std::string::npos) continue;
    SCOPED_TRACE(entry.name);
    const fs::path sound = look / "sound.wma";
    picora::test::WriteFile(sound, slideshow_test::EntryData(bytes, entry));
    const auto probe = slideshow_test::Probe(sound);
    EXPECT_EQ(probe.at("format_name"), "asf");
    EXPECT_EQ(probe.at("codec_name"), "wmav2");
    EXPECT_EQ(probe.at("sample_rate"), "22050");
    const double seconds = std::stod(probe.at("duration"));
    if (entry.name == Z("music.mp3.wma")) {
      EXPECT_NEAR(seconds, 11.0, 0.15);
      const double start = slideshow_test::RmsAmplitude(sound, 0.0, 1.0);
      const double end = slideshow_test::RmsAmplitude(sound, 10.0, 1.0);
      EXPECT_NEAR(start / level, 2.0, 0.3) << "the music at twice its level";
      // If the fade starts 3.8 s before the end, as in the audio tests, the level at 10 s is 2 x 1
      // / 3.8, about 0.53. Falling from there to nothing averages about 0.3, some 15 percent of
      // the doubled start and well under the quarter allowed.
      EXPECT_LT(end, 0.25 * start) << "faded out in the last second";
    } else {
      EXPECT_NEAR(seconds, 2.0, 0.15);
    }
  }
  // What the build page showed.
  EXPECT_EQ(progress.low, 0);
  EXPECT_EQ(progress.high, 9);
  // There are eight steps for ten pages: progress advances once for each file, not for each slide.
  EXPECT_EQ(progress.steps, 8);
  ASSERT_FALSE(progress.statuses.empty());
  EXPECT_EQ(progress.statuses[0], "準備投影片項目中.");
  EXPECT_EQ(progress.statuses[1], "新增項目 " + Source("a.jpg").string() + "。");
  // The busy display must be switched off again, and exactly once.
  EXPECT_EQ(progress.busy, (std::vector<bool>{true, false}));
}

TEST_F(SlideShowBuild, TheBuiltShowStartedAsAUserStartsItShowsItsFirstSlide) {
  auto wizard = MakeWizard(CGlimmerboxWizard::kExecutable);
  SetShow(*wizard);
  // The music is removed, but the slides keep their own sounds, so the player still opens a
  // package that contains audio.
  wizard->options.AudioFile.clear();
  ASSERT_EQ(wizard->BuildOutput(), 1) << ::testing::PrintToString(boxes);
  const fs::path frame = out / "first.png";
  const auto run =
      slideshow_test::RunProgram({(out / "Slide Show").string(), "--first-frame", frame.string()},
                                 {"QT_QPA_PLATFORM=offscreen"});
  // The run's error output is printed on failure, since the player is a separate process and
  // leaves no other trace here.
  ASSERT_EQ(run.status, 0) << run.err;
  const QImage picture(frame.c_str());
  ASSERT_FALSE(picture.isNull());
  const int w = picture.width(), h = picture.height();
  // The red picture fills the screen (4:3, stretched), the header's blue band hangs from the
  // top, and the caption's green band stands on the bottom, right-aligned.
  const auto near = [](QRgb pixel, int r, int g, int b) {
    // The tolerance of 40 in each channel absorbs JPEG rounding and scaling, yet still tells the
    // pure colours apart.
    return std::abs(qRed(pixel) - r) < 40 && std::abs(qGreen(pixel) - g) < 40 &&
           std::abs(qBlue(pixel) - b) < 40;
  };
  EXPECT_TRUE(near(picture.pixel(w / 2, h / 2), 255, 0, 0));
  bool blue = false, green = false;
  // A band need not span the screen, so one matching pixel anywhere in its row is enough. The
  // left-edge check further down then shows on which side the caption stands.
  for (int x = 0; x < w; ++x) {
    blue = blue || near(picture.pixel(x, 2), 0, 0, 255);
    green = green || near(picture.pixel(x, h - 50 - 3), 0, 255, 0);
  }
  EXPECT_TRUE(blue) << "the header";
  EXPECT_TRUE(green) << "the caption";
  EXPECT_FALSE(near(picture.pixel(3, h - 50 - 3), 0, 255, 0)) << "the caption is right-aligned";

  // The player alone holds no show.
  const auto bare =
      slideshow_test::RunProgram({create::PlayerProgramPath()}, {"QT_QPA_PLATFORM=offscreen"});
  // With the same program and no package the start must fail, which shows that the picture above
  // came from the appended show.
  EXPECT_EQ(bare.status, 1);
  EXPECT_NE(bare.err.find("no slide show"), std::string::npos) << bare.err;
}

TEST_F(SlideShowBuild, TheFlashMovieOfTheSameListLabelsEveryPage) {
  auto wizard = MakeWizard(CGlimmerboxWizard::kFlashMovie);
  SetShow(*wizard);
  // A file that belongs to the user, next to the output. The build may neither overwrite it nor
  // sweep it away with its own temporary files.
  picora::test::WriteFile(out / "Test.tst", "the user's own file");
  ASSERT_EQ(wizard->BuildOutput(), 1) << ::testing::PrintToString(boxes);
  // The path answered follows the output kind, although the executable's path was set as well.
  EXPECT_EQ(wizard->GetOutputPath(), (out / "show.swf").string());
  const swf_test::Movie movie = swf_test::ReadMovieFile((out / "show.swf").string());
  ASSERT_EQ(movie.error, "");
  int labels = 0;
  // Tag 43 is FrameLabel in the SWF format.
  for (const swf_test::Tag* tag : movie.Tags(43))
    if (movie.Body(*tag).rfind("SLIDE", 0) == 0) ++labels;
  EXPECT_EQ(labels, 10);
  EXPECT_EQ(picora::test::ReadFile(out / "Test.tst"), "the user's own file");
  // Upper case sorts before lower case in a byte-wise sort, so "Test.tst" comes first.
  EXPECT_EQ(Entries(out), (std::vector<std::string>{"Test.tst", "show.swf"}));
}

TEST_F(SlideShowBuild, ABuildThatFailsLeavesNoFileOfItsOwnAndSaysWhy) {
  struct Row {
    const char* what;
    int kind;
    // Prepares the failure in the wizard; answers the folder the output goes to.
    std::function<fs::path(CGlimmerboxWizard&, std::unique_ptr<Tmpfs>&)> prepare;
    // The boxes are compared only for rows that give a message here.
    std::string message;  // the box the build shows, empty for none
  };
  const auto mountAt = [](const fs::path& at, const std::string& options, unsigned long flags,
                          std::unique_ptr<Tmpfs>& disk) {
    // The object is kept even if the mount failed, because the skip notice takes its reason from
    // it.
    disk = std::make_unique<Tmpfs>(at, options, flags);
    return disk->Mounted();
  };
  const std::uint64_t player = create::PlayerProgramSize();
  const Row rows[] = {
      {"the disk fills after the player", CGlimmerboxWizard::kExecutable,
       [&, this](CGlimmerboxWizard& w, std::unique_ptr<Tmpfs>& disk) {
         const fs::path folder = out / "full";
         // There is room for the whole player and 16 KiB more, so the copy succeeds and the disk
         // runs out while the package is being added.
         const std::string size = "size=" + std::to_string(player + 16 * 1024);
         if (!mountAt(folder, size, 0, disk)) return fs::path();
         w.SetOutputPath((folder / "Slide Show").string());
         return folder;
       },
       ""},
      {"the folder is read-only", CGlimmerboxWizard::kExecutable,
       [&, this](CGlimmerboxWizard& w, std::unique_ptr<Tmpfs>& disk) {
         const fs::path folder = out / "ro";
         // A read-only mount refuses writes even to root, which permission bits would not, and a
         // test able to mount usually runs as root.
         if (!mountAt(folder, "size=1m", MS_RDONLY, disk)) return fs::path();
         w.SetOutputPath((folder / "Slide Show").string());
         return folder;
       },
       "建立檔案失敗"},
      {"the movie's folder is read-only", CGlimmerboxWizard::kFlashMovie,
       [&, this](CGlimmerboxWizard& w, std::unique_ptr<Tmpfs>& disk) {
         const fs::path folder = out / "ro";
         // The folder name can be used again, because the earlier row's disk was unmounted at the
         // end of its turn of the loop.
         if (!mountAt(folder, "size=1m", MS_RDONLY, disk)) return fs::path();
         w.SetFlashOutputPath((folder / "show.swf").string());
         return folder;
       },
       "寫入目標檔案失敗，存取被拒。"},
      {"a slide's sound is gone", CGlimmerboxWizard::kExecutable,
       [this](CGlimmerboxWizard& w, std::unique_ptr<Tmpfs>&) {
         // This replaces the sound SetShow gave the second file with a path that does not exist.
         w.files.GetAt(1)->audioFile = (out / "gone.wav").string();
         return out;
       },
       ""},  // its text names the file: checked below
      {"the user stops the build", CGlimmerboxWizard::kExecutable,
       [this](CGlimmerboxWizard&, std::unique_ptr<Tmpfs>&) {
         // Three of the eight files have been stepped through by then, so the build is stopped
         // with part of the package already written.
         progress.stopAfterSteps = 3;
         return out;
       },
       ""},
      {"a sound in the Flash list", CGlimmerboxWizard::kFlashMovie,
       [this](CGlimmerboxWizard& w, std::unique_ptr<Tmpfs>&) {
         // The sound joins the eight pictures as a ninth file, so a single entry that is no
         // picture must fail the whole movie.
         AddFile(w, Source("beep.wav"));
         return out;
       },
       "Flash Build Error: " + (made_ / "beep.wav").string() + " is invalid."},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    boxes.clear();
    // The reset has to come before the row's preparation, which may set the stop.
    progress = Progress();
    auto wizard = MakeWizard(row.kind);
    SetShow(*wizard);
    wizard->options.AudioFile.clear();
    std::unique_ptr<Tmpfs> disk;
    // The preparation runs after SetShow, so what it changes in the wizard is what the build sees.
    // An empty path means the disk could not be mounted.
    const fs::path folder = row.prepare(*wizard, disk);
    if (folder.empty()) {
      std::printf("[ SKIPPED  ] %s: no tmpfs here: %s\n", row.what,
                  disk ? disk->Error().c_str() : "");
      continue;
    }
    // The listing is taken after the preparation, because the output folder may already hold the
    // empty mount points of earlier rows.
    const auto before = Entries(folder);
    EXPECT_EQ(wizard->BuildOutput(), 0);
    EXPECT_EQ(Entries(folder), before) << "no output and no temporary file";
    if (!row.message.empty()) {
      EXPECT_EQ(boxes, std::vector<std::string>{row.message});
    }
    if (std::string(row.what) == "a slide's sound is gone") {
      EXPECT_EQ(boxes, std::vector<std::string>{"檔案 " + (out / "gone.wav").string() +
                                                " 不是一個正確的音效檔案。"});
    }
  }
}

// An earlier build's executable stays when a Flash build fails its first check, and a show of
// one single-page picture is a Flash movie but no executable.
TEST_F(SlideShowBuild, AFlashBuildThatFailsItsCheckKeepsTheEarlierExecutable) {
  const fs::path earlier = out / "Slide Show";
  picora::test::WriteFile(earlier, "an earlier build's show");
  auto wizard = MakeWizard(CGlimmerboxWizard::kFlashMovie);
  // The list is empty, so the build ends at its first check, before it touches either output.
  EXPECT_EQ(wizard->BuildOutput(), 0) << "no pictures";
  EXPECT_EQ(picora::test::ReadFile(earlier), "an earlier build's show");
  EXPECT_EQ(wizard->GetOutputPath(), (out / "show.swf").string());

  auto one = MakeWizard(CGlimmerboxWizard::kExecutable);
  AddFile(*one, Source("b.jpg"));
  // The default output already exists from the start of the test, so this build needs a path of
  // its own for the check that nothing was written.
  one->SetOutputPath((out / "One").string());
  EXPECT_EQ(one->BuildOutput(), 0);
  EXPECT_FALSE(fs::exists(out / "One"));
  // The same wizard and list, with nothing but the kind changed, so the one page must be what kept
  // the executable from being built.
  one->outputKind = CGlimmerboxWizard::kFlashMovie;
  EXPECT_EQ(one->BuildOutput(), 1);
  EXPECT_TRUE(fs::exists(out / "show.swf"));
  // A packaged build that fails keeps the show an earlier build made at its output.
  auto stopped = MakeWizard(CGlimmerboxWizard::kExecutable);
  AddAllPictures(*stopped);
  // The counter is not reset here, so steps made by the earlier builds of this test count towards
  // the two, and the stop comes after two steps at the latest.
  progress.stopAfterSteps = 2;
  EXPECT_EQ(stopped->BuildOutput(), 0);
  EXPECT_EQ(picora::test::ReadFile(earlier), "an earlier build's show");
  // The stop has to be lifted before the next build. The steps counted so far stay, and would end
  // that build as well.
  progress.stopAfterSteps = -1;
  // One picture of three pages is enough for an executable.
  auto three = MakeWizard(CGlimmerboxWizard::kExecutable);
  AddFile(*three, Source("d.tif"));
  EXPECT_EQ(three->BuildOutput(), 1) << ::testing::PrintToString(boxes);
}

// The slide time follows the transitions and the music: fitted to the music in its mode,
// raised above the transition, and a show that waits for its user has no music and keeps its
// slides' sounds whole.
TEST_F(SlideShowBuild, TheSlideTimeFitsTheTransitionsAndTheMusic) {
  struct Row {
    const char* what;
    DWORD mode;  // the settings' music mode
    const char* music;
    DWORD delay, quality, autoAdvance;
    int answer;  // to the question of a music too short
    int result;
    DWORD slideMs, soundMode;
    bool asked;
  };
  // In mode 2 the delay of 3 s gives way to the music: 11 s over ten slides is 1100 ms, but 2 s
  // would leave 200 ms, too little for the transition, so the user is asked. The raised times are
  // the transition and 500 ms: 300 + 500 = 800 at quality 5, and 1000 + 500 = 1500 at quality 19.
  const Row rows[] = {
      {"ten slides over 11 s of music: 1.1 s each", 2, "eleven.wav", 3, 5, 1, ui::IDYES, 1, 1100, 3,
       false},
      {"a music too short, Yes: played once, the transition and half a second", 2, "short.wav", 3,
       5, 1, ui::IDYES, 1, 800, 2, true},
      {"a music too short, No: no show", 2, "short.wav", 3, 5, 1, ui::IDNO, 0, 0, 0, true},
      {"one second with a 1 s transition becomes 1.5 s", 0, "four.wav", 1, 19, 1, ui::IDYES, 1,
       1500, 1, false},
      {"advancing by hand: no music", 0, "four.wav", 3, 5, 0, ui::IDYES, 1, 3000, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    auto wizard = MakeWizard(CGlimmerboxWizard::kExecutable);
    SetShow(*wizard);
    wizard->options.AudioMode = row.mode;
    wizard->options.AudioFile = Source(row.music).string();
    wizard->options.Delay = row.delay;
    wizard->options.CacheSize = row.quality;
    wizard->options.AutoAdvance = row.autoAdvance;
    bool asked = false;
    // The hook answers in place of the user, so no box waits for a click. It refers to locals of
    // this turn of the loop, so the earlier hook is put back right after the build, before any
    // assertion can leave the test.
    const auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
      asked = r.text.find("背景音樂與投影片不合") != std::string::npos;
      return row.answer;
    });
    const int result = wizard->BuildOutput();
    ui::SetMessageBoxHook(previous);
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(asked, row.asked);
    if (result == 0) {
      EXPECT_FALSE(fs::exists(out / "Slide Show"));
      // A refused show has no package to read, so the row ends here.
      continue;
    }
    const std::string bytes = picora::test::ReadFile(out / "Slide Show");
    const RawPackage package = slideshow_test::ReadRawPackage(bytes);
    ASSERT_EQ(package.error, "");
    const std::string record = slideshow_test::EntryData(bytes, package.entries[0]);
    // The size is checked first because the reads below go up to the last four bytes, 268 to 271.
    ASSERT_EQ(record.size(), 272u);
    // Offset 20 is the sixth number, the slide time; 268 is the closing sound mode; 32 is the
    // ninth number, which is 1 when the user advances by hand.
    EXPECT_EQ(Get32(record, 20), row.slideMs);
    EXPECT_EQ(Get32(record, 268), row.soundMode);
    EXPECT_EQ(Get32(record, 32), row.autoAdvance ? 0u : 1u);
    // The music, if there is any, comes straight after the settings. Otherwise the second entry is
    // the first slide, whose name has no ".wma" in it.
    const bool music = package.entries[1].name.find(".wma") != std::string::npos;
    EXPECT_EQ(music, row.soundMode != 0);
    if (row.autoAdvance == 0) {
      // The slide's sound is not cut to the slide's time: 2 s and a second.
      for (const RawEntry& entry : package.entries) {
        if (entry.name != Z("beep.wav_1_0.wma")) continue;
        const fs::path sound = out / "beep.wma";
        picora::test::WriteFile(sound, slideshow_test::EntryData(bytes, entry));
        // In a timed show of one-second slides the same sound comes out at 2 s. Here its full 2 s
        // are kept and the extra second makes 3.
        EXPECT_NEAR(std::stod(slideshow_test::Probe(sound).at("duration")), 3.0, 0.15);
      }
    }
    // Without this the next row would find the old show, and the check that a refused build leaves
    // no file could not be trusted.
    fs::remove(out / "Slide Show");
  }
}

TEST_F(SlideShowBuild, TheEstimateCountsThePlayerThePicturesAtTheirSizeAndTheSounds) {
  auto wizard = MakeWizard(CGlimmerboxWizard::kExecutable);
  AddFile(*wizard, Source("a.jpg"));  // 1600 x 1200
  const fs::path tall = out / "tall.png";
  // Narrow and high, so it is the height that limits it, while the wide picture is limited by its
  // width.
  ASSERT_TRUE(slideshow_test::MakePicture(tall, 300, 1000, {"black"}));
  AddFile(*wizard, tall);
  const std::uint64_t player = create::PlayerProgramSize();
  ASSERT_GT(player, 0u);
  struct Row {
    DWORD outputSize;
    // The estimate counts a sixth of a byte for each pixel after fitting. In 640 x 480 the first
    // picture gives 51,200 bytes; the tall one becomes 300 x 480 / 1000 = 144 wide and gives
    // 11,520. The last two sizes leave both pictures as they are.
    std::uint64_t pictures;
  };
  // 640 x 480: the wide picture to the width, the tall one to the height (144 x 480).
  const Row rows[] = {{0, 640 * 480 / 6 + 144 * 480 / 6},
                      {1, 800 * 600 / 6 + 180 * 600 / 6},
                      {4, 1600 * 1200 / 6 + 300 * 1000 / 6},
                      {5, 1600 * 1200 / 6 + 300 * 1000 / 6}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.outputSize);
    wizard->options.OutputSize = row.outputSize;
    EXPECT_EQ(wizard->EstimateOutputSize(), player + row.pictures);
  }
  // Four seconds of looped music and a slide's sound of three seconds a slide.
  wizard->options.AudioMode = 0;
  wizard->options.AudioFile = Source("four.wav").string();
  wizard->options.Delay = 3;
  wizard->files.GetAt(0)->audioFile = Source("beep.wav").string();
  // Both sums come to about 2867.2 bytes a second: four seconds make 11,468.8 and three make
  // 8,601.6, each rounded to a whole byte.
  EXPECT_EQ(wizard->EstimateAudioBytes(), 11469u + 8602u);
}

TEST_F(SlideShowBuild, ThePageSequenceFollowsTheOutputAndTheFileGoesToTheDiscWizard) {
  // The wizard gets plain pointers, so this list owns the pages. It is declared before the wizard
  // and is therefore destroyed after it.
  std::vector<std::unique_ptr<create::CGlimmerboxPropertyPage>> made;
  const auto page = [&made](const char* name) {
    made.push_back(std::make_unique<create::CGlimmerboxPropertyPage>(ui::DialogTemplate(), name));
    // The pointer stays valid while the list grows, since growing moves the owners and not the
    // pages they own.
    return made.back().get();
  };
  CGlimmerboxWizard wizard(hub.get(), nullptr, [&](CGlimmerboxWizard&) {
    create::GlimmerboxPages pages;
    pages.intro = page("intro");
    pages.files = page("files");
    pages.fileSettings = page("file settings");
    pages.settings = page("settings");
    pages.flashSettings = page("Flash settings");
    pages.flashOutput = page("Flash output");
    pages.output = page("output");
    pages.build = page("build");
    return pages;
  });
  // The captions are read from the wizard at each call, so the same helper shows the sequence
  // after every switch.
  const auto sequence = [&wizard] {
    std::vector<std::string> names;
    for (int i = 0; i < wizard.GetPageCount(); ++i)
      names.push_back(wizard.GetPage(i)->GetCaption());
    return names;
  };
  // Until an output is chosen, the pages of both kinds are in the sequence.
  EXPECT_EQ(sequence(),
            (std::vector<std::string>{"intro", "files", "file settings", "settings",
                                      "Flash settings", "Flash output", "output", "build"}));
  wizard.UseFlashPages();
  EXPECT_EQ(sequence(), (std::vector<std::string>{"intro", "files", "file settings",
                                                  "Flash settings", "Flash output", "build"}));
  // This switches straight from the Flash sequence, so the pages removed for it must come back in
  // their old places.
  wizard.UseProgramPages();
  EXPECT_EQ(sequence(), (std::vector<std::string>{"intro", "files", "file settings", "settings",
                                                  "output", "build"}));
  EXPECT_EQ(wizard.windowTitle().toStdString(), "投影片建立精靈");

  // The finished file goes to the browser window, which takes the path over.
  struct Browser : ui::Wnd {
    const ui::MessageMap& GetMessageMap() const override {
      static const auto map = ui::MessageMap::For<Browser>(ui::Wnd::BaseMap())
                                  .Message(WM_CREATE_DISC_FROM_PATH, &Browser::OnCreateDisc);
      return map;
    }
    LRESULT OnCreateDisc(WPARAM, LPARAM lParam) {
      // The message carries a string on the heap, and the receiver has to free it. Taking it into
      // an owning pointer first frees it on every way out.
      std::unique_ptr<std::string> path(reinterpret_cast<std::string*>(lParam));
      paths.push_back(*path);
      return 0;
    }
    std::vector<std::string> paths;
  } browser;
  // The browser is declared before this wizard and so outlives it, as the wizard holds a pointer
  // to it.
  CGlimmerboxWizard sending(hub.get(), &browser);
  sending.SetOutputPath("/home/someone/Desktop/Slide Show");
  sending.SendToDisc();
  // The message may come through the queue, so the test keeps pumping until it has arrived.
  ASSERT_TRUE(picora::test::PumpUntil([&] { return !browser.paths.empty(); }, 30000));
  EXPECT_EQ(browser.paths, std::vector<std::string>{"/home/someone/Desktop/Slide Show"});
  // Without a context there is nobody to ask about stopping, so the answer is 1, which lets an
  // audio export go on.
  EXPECT_EQ(create::BuildProgressCallback(nullptr, 0, 1), 1);
}

TEST(GlimmerboxTransitions, TheSlidesNumberChoosesTheMovieTransition) {
  // A fixed seed, so the random part below gives the same draws in every run.
  std::mt19937 random(3);
  struct Row {
    int number;
    const std::type_info& type;
  };
  // Five numbers have an effect of their own. The others listed, -1 and 11 among them, fall back
  // to the plain transition and do not fail.
  const Row rows[] = {
      {0, typeid(create::FlashImageTransDoors)},   {2, typeid(create::FlashImageAlphaTrans)},
      {4, typeid(create::FlashImageIrisTrans)},    {7, typeid(create::FlashImageSlideTrans)},
      {9, typeid(create::FlashImageStretchTrans)}, {1, typeid(create::FlashImageTrans)},
      {3, typeid(create::FlashImageTrans)},        {5, typeid(create::FlashImageTrans)},
      {6, typeid(create::FlashImageTrans)},        {8, typeid(create::FlashImageTrans)},
      {-1, typeid(create::FlashImageTrans)},       {11, typeid(create::FlashImageTrans)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.number);
    const auto transition = CGlimmerboxWizard::ChooseTransition(row.number, random);
    ASSERT_TRUE(transition);
    // Applied to the object itself, typeid gives its exact class, so an effect derived from the
    // plain transition does not pass for it.
    EXPECT_EQ(typeid(*transition), row.type);
  }
  // Random: one of the five effects, each of them in time, never the plain cut.
  std::set<std::string> seen;
  // With five effects drawn evenly, the chance that one is missing after 200 draws is negligible,
  // so a count below five points to an effect that cannot be chosen.
  for (int i = 0; i < 200; ++i) {
    const auto transition = CGlimmerboxWizard::ChooseTransition(-2, random);
    EXPECT_NE(typeid(*transition), typeid(create::FlashImageTrans));
    seen.insert(typeid(*transition).name());
  }
  EXPECT_EQ(seen.size(), 5u);
}

}  // namespace
