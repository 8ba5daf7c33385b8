// Whole movies read back: a show of five large pictures with every effect and the controls,
// walked by the tests' own reader and opened by ffprobe, and a two-slide movie against the
// bytes worked out by hand from the format's tables.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "create/swf/flash_slide_show.h"
#include "swf_fixtures.h"
#include "swf_reader.h"
#include "test_env.h"

namespace {

using namespace create;

TEST(FlashMovieOutput, AShowOfFiveLargePicturesWithEveryEffectReadsBackWhole) {
  struct {
    int w, h;
    const char* source;
    std::unique_ptr<FlashImageTrans> transition;
  } slides[] = {
      {640, 480, "gradient:red-blue", std::make_unique<FlashImageTransDoors>()},
      {1024, 768, "gradient:yellow-green", std::make_unique<FlashImageAlphaTrans>()},
      {1600, 1200, "gradient:white-black", std::make_unique<FlashImageIrisTrans>()},
      {2400, 1600, "gradient:orange-purple", std::make_unique<FlashImageSlideTrans>()},
      {3000, 2000, "gradient:cyan-magenta", std::make_unique<FlashImageStretchTrans>()},
  };
  FlashSlideShow show(300, 400);
  show.SetShowControls(true);
  show.SetBackgroundColor(0x202020);
  show.SetFrameRate(4);
  // Slides are added in a second loop, once this vector has stopped growing, so the pictures keep
  // their addresses from AddSlide until Build has run.
  std::vector<FlashSlideImage> pictures;
  for (const auto& s : slides) {
    const FlashImageInfo info = swf_test::MakeJpeg(s.w, s.h, s.source);
    if (!info.IsValid()) GTEST_SKIP() << "ImageMagick's convert is needed";
    pictures.emplace_back(info);
  }
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    // The times are set before the transition moves into the show, because the row's pointer is
    // null afterwards.
    ASSERT_TRUE(slides[i].transition->SetTimes(1, 1));
    show.AddSlide(pictures[i], std::move(slides[i].transition));
  }
  const auto path = (picora::test::MakeTempDir("five") / "five.swf").string();
  ASSERT_TRUE(show.Build(path));

  const swf_test::Movie movie = swf_test::ReadMovieFile(path);
  ASSERT_EQ(movie.error, "") << "framing and file length";
  EXPECT_EQ(movie.signature, "FWS");
  EXPECT_EQ(movie.version, 4);
  EXPECT_EQ(movie.headerLength, 29u);
  // The constructor takes the height first: 300, 400 reads back as ymax 300 x 20 = 6000 and xmax
  // 400 x 20 = 8000 twips.
  EXPECT_EQ(movie.xmax, 8000);
  EXPECT_EQ(movie.ymax, 6000);
  EXPECT_EQ(movie.rateInteger, 4);
  // At 4 frames per second, 1 s and 1 s: doors 4 + 4, fade 1 + 4 + 4, iris 5 + 4, slide
  // 4 + 4, stretch 2 + 3 + 4.
  EXPECT_EQ(movie.frameCount, 8 + 9 + 9 + 8 + 9);
  // The sum above is 43, and the header has to state as many frames as the body has ShowFrame
  // tags. A transition that counts a frame it does not write, or the reverse, fails here.
  EXPECT_EQ(movie.frameCount, movie.ShowFrames());
  EXPECT_EQ(swf_test::CheckDisplayList(movie), "");
  // The background colour has to be the first tag (code 9). Its body is three bytes, red, green
  // and blue, with no alpha.
  ASSERT_EQ(movie.tags[0].code, 9);
  EXPECT_EQ(movie.Body(movie.tags[0]), "\x20\x20\x20");

  // Each label body keeps its closing NUL, so the expected strings are built with a length: six
  // letters and the NUL make 7. A bare literal would stop before the NUL.
  std::vector<std::string> labels;
  for (const swf_test::Tag* tag : movie.Tags(43)) labels.push_back(movie.Body(*tag));
  EXPECT_EQ(labels,
            (std::vector<std::string>{std::string("SLIDE1\0", 7), std::string("SLIDE2\0", 7),
                                      std::string("SLIDE3\0", 7), std::string("SLIDE4\0", 7),
                                      std::string("SLIDE5\0", 7)}));

  const auto bitmaps = movie.Tags(21);
  ASSERT_EQ(bitmaps.size(), 5u);
  for (std::size_t i = 0; i < bitmaps.size(); ++i) {
    const std::string body = movie.Body(*bitmaps[i]);
    const std::string jpeg = swf_test::ReadBytes(pictures[i].Info().path);
    EXPECT_TRUE(bitmaps[i]->longForm);
    // The 8 extra bytes are a 2-byte character id, the 4 bytes FF D9 FF D8 before the JPEG and the
    // 2 bytes FF D9 after it.
    EXPECT_EQ(body.size(), jpeg.size() + 8);
    EXPECT_EQ(body.substr(2, 4), "\xFF\xD9\xFF\xD8");
    // The comparison is wrapped in EXPECT_TRUE so that a failure does not print two whole JPEGs.
    EXPECT_TRUE(body.substr(6, jpeg.size()) == jpeg) << "slide " << i + 1 << " is its JPEG";
    EXPECT_EQ(body.substr(6 + jpeg.size()), "\xFF\xD9");
  }

  // Buttons come in file order: previous, next, rewind, play, pause. The first two push a
  // variable's name, read it (1C) and go to the frame it names without playing (9F:00). Rewind
  // stops (07) and goes to frame index 1 (81:0100, low byte first), which is the second frame
  // since the index counts from zero.
  std::vector<std::vector<std::string>> buttonActions;
  for (const swf_test::Tag* tag : movie.Tags(34)) {
    const swf_test::Button button = swf_test::ReadButton(movie, *tag);
    ASSERT_EQ(button.error, "");
    ASSERT_EQ(button.conditions.size(), 1u);
    buttonActions.push_back(swf_test::ActionTexts(button.conditions[0].actions));
  }
  EXPECT_EQ(buttonActions, (std::vector<std::vector<std::string>>{{"96:prev", "1C", "9F:00"},
                                                                  {"96:next", "1C", "9F:00"},
                                                                  {"07", "81:0100"},
                                                                  {"06"},
                                                                  {"07"}}));

  std::vector<std::vector<std::string>> programs;
  for (const swf_test::Tag* tag : movie.Tags(12)) {
    std::string error;
    programs.push_back(swf_test::ActionTexts(swf_test::ReadDoAction(movie, *tag, &error)));
    EXPECT_EQ(error, "");
  }
  // Each slide's program sets (1D) the variables prev and next to the labels of its neighbours.
  // These are the variables the first two buttons read, so the names here and there must agree.
  const auto slideActions = [](int prev, int next) {
    return std::vector<std::string>{"96:prev", "96:SLIDE" + std::to_string(prev), "1D",
                                    "96:next", "96:SLIDE" + std::to_string(next), "1D"};
  };
  // Neighbours wrap round: slide 1 has 5 before it and slide 5 has 1 after it. The sixth program
  // belongs to no slide's variables; it only stops the movie.
  EXPECT_EQ(programs, (std::vector<std::vector<std::string>>{slideActions(5, 2),
                                                             slideActions(1, 3),
                                                             slideActions(2, 4),
                                                             slideActions(3, 5),
                                                             slideActions(4, 1),
                                                             {"07"}}));

  // FFmpeg's SWF reader, independent of both: the pictures are one MJPEG stream.
  const std::string probe = swf_test::CommandOutput(
      {"/usr/bin/ffprobe", "-v", "error", "-count_packets", "-show_entries",
       "stream=codec_type,codec_name,nb_read_packets", "-of", "default=noprint_wrappers=1", path});
  EXPECT_NE(probe.find("codec_type=video"), std::string::npos) << probe;
  EXPECT_NE(probe.find("codec_name=mjpeg"), std::string::npos) << probe;
  // One packet per picture: a JPEG that FFmpeg could not find in its tag would lower the count.
  EXPECT_NE(probe.find("nb_read_packets=5"), std::string::npos) << probe;
}

TEST(FlashMovieOutput, ATwoSlideMovieHasTheBytesWorkedOutByHand) {
  FlashSlideShow show(30, 40);
  show.SetBackgroundColor(0x336699);
  // The order is random, so the seed has to be fixed as well for the bytes to be comparable with a
  // stored file.
  show.SetOrder(FlashSlideShow::kRandom);
  show.SetSeed(5489);
  show.SetFrameRate(1);
  show.SetStretch(false);
  FlashSlideImage red(swf_test::Fixture("red_16x12.jpg", 16, 12));
  FlashSlideImage blue(swf_test::Fixture("blue_8x8.jpg", 8, 8));
  for (FlashSlideImage* picture : {&red, &blue}) {
    auto cut = std::make_unique<FlashImageTrans>();
    ASSERT_TRUE(cut->SetTimes(1, 1));
    show.AddSlide(*picture, std::move(cut));
  }
  const auto path = (picora::test::MakeTempDir("golden") / "two.swf").string();
  ASSERT_TRUE(show.Build(path));
  const std::string expected =
      swf_test::ReadHexFile(picora::test::DataPath("create/two_slides.swf.hex"));
  const std::string written = swf_test::ReadBytes(path);
  std::size_t first = 0;
  // Finds the first difference without reading past the shorter string. If the written file is cut
  // short, the loop ends at its size and the offset check fails; if it has extra bytes at the end,
  // the offset equals expected.size() and only the size check catches it.
  while (first < expected.size() && first < written.size() && expected[first] == written[first])
    ++first;
  EXPECT_EQ(written.size(), expected.size());
  EXPECT_EQ(first, expected.size()) << "the first byte that differs is at offset " << first;
}

}  // namespace
