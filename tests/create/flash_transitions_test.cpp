// The transitions' frames: how many each writes, where and at what scale it shows a picture,
// and that the display list each one leaves behind is sound (every depth it takes is given
// back), all read back from a written movie by the tests' own reader.
#include "create/swf/flash_transitions.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "create/swf/flash_build_error.h"
#include "swf_fixtures.h"
#include "swf_reader.h"

namespace {

using namespace create;

struct Kind {
  const char* name;
  std::function<std::unique_ptr<FlashImageTrans>()> make;
};

const Kind kKinds[] = {
    {"cut", [] { return std::make_unique<FlashImageTrans>(); }},
    {"fade", [] { return std::make_unique<FlashImageAlphaTrans>(); }},
    {"slide", [] { return std::make_unique<FlashImageSlideTrans>(); }},
    {"iris", [] { return std::make_unique<FlashImageIrisTrans>(); }},
    {"stretch", [] { return std::make_unique<FlashImageStretchTrans>(); }},
    {"doors", [] { return std::make_unique<FlashImageTransDoors>(); }},
};

// A movie of two pictures (a red 16 x 12 and a blue 8 x 8 JPEG, described at the sizes given).
struct TwoPictures {
  explicit TwoPictures(int width = 400, int height = 300, int fromW = 16, int fromH = 12,
                       int toW = 8, int toH = 8)
      : movie(file) {
    movie.SetSize(width, height);
    from = movie.AddImage(swf_test::Fixture("red_16x12.jpg", fromW, fromH));
    to = movie.AddImage(swf_test::Fixture("blue_8x8.jpg", toW, toH));
  }
  swf_test::Movie Read() { return swf_test::WriteAndRead(file, movie.Width(), movie.Height(), 30); }

  FlashMovieFile file;
  FlashMovie movie;
  std::uint16_t from = 0, to = 0;
};

std::vector<swf_test::Placement> Placements(const swf_test::Movie& movie, int depth) {
  std::vector<swf_test::Placement> found;
  for (const swf_test::Tag* tag : movie.Tags(26)) {
    swf_test::Placement p = swf_test::ReadPlacement(movie, *tag);
    if (p.depth == depth) found.push_back(p);
  }
  return found;
}

TEST(FlashTransitions, EachWritesItsFramesAndGivesBackEveryDepth) {
  const struct {
    const char* kind;
    int frames;  // at 30 frames per second, 2 s and 2 s
    std::vector<int> depths;
  } cases[] = {
      {"cut", 1 + 60, {8, 10}},           {"fade", 1 + 60 + 60, {2, 10}},
      {"slide", 60 + 60, {5, 10, 15}},    {"iris", 61 + 60, {5, 10, 11, 12, 13, 14, 15, 16, 17}},
      {"stretch", 30 + 31 + 60, {5, 10}}, {"doors", 60 + 60, {2, 5, 10, 15, 20}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    TwoPictures show;
    std::unique_ptr<FlashImageTrans> trans;
    for (const Kind& k : kKinds)
      if (std::string(k.name) == c.kind) trans = k.make();
    trans->AddFrames(show.from, show.to, show.movie);
    EXPECT_EQ(show.file.FrameCount(), std::uint64_t(c.frames));
    const swf_test::Movie movie = show.Read();
    std::map<int, int> left;
    ASSERT_EQ(swf_test::CheckDisplayList(movie, &left), "");
    EXPECT_EQ(movie.frameCount, c.frames);
    EXPECT_EQ(movie.ShowFrames(), c.frames);
    EXPECT_TRUE(left.empty()) << left.size() << " depths left taken";
    std::vector<int> used;
    for (const swf_test::Tag* tag : movie.Tags(26)) {
      const int depth = swf_test::ReadPlacement(movie, *tag).depth;
      if (std::find(used.begin(), used.end(), depth) == used.end()) used.push_back(depth);
    }
    std::sort(used.begin(), used.end());
    EXPECT_EQ(used, c.depths);
  }
}

TEST(FlashTransitions, PicturesAreScaledToFitAndCentred) {
  const struct {
    int movieW, movieH, pictureW, pictureH;
    bool stretch;
    std::int32_t scaleX, scaleY, x, y;  // 16.16 and twips
  } cases[] = {
      {400, 400, 200, 100, false, 65536, 65536, 100 * 20, 150 * 20},
      // The height's excess is the larger: 300/320, shown 375 wide.
      {400, 300, 400, 320, false, 61440, 61440, 13 * 20, 0},
      // The width's: 400/420, shown 286 (285.7 rounded up) high.
      {400, 300, 420, 300, false, 62415, 62415, 0, 7 * 20},
      // Still 320 high after the width decided: it reaches past the movie.
      {400, 300, 1000, 800, false, 26214, 26214, 0, -10 * 20},
      {400, 300, 200, 100, true, 131072, 196608, 0, 0},
      {400, 300, 800, 600, true, 32768, 32768, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.pictureW) + "x" + std::to_string(c.pictureH));
    TwoPictures show(c.movieW, c.movieH, c.pictureW, c.pictureH);
    show.movie.SetStretch(c.stretch);
    FlashImageTrans().AddFrames(show.from, show.to, show.movie);
    const swf_test::Movie movie = show.Read();
    const auto placed = Placements(movie, 8);
    ASSERT_EQ(placed.size(), 2u);
    ASSERT_TRUE(placed[1].move && placed[1].matrix);
    const swf_test::Matrix& m = *placed[1].matrix;
    EXPECT_TRUE(m.hasScale);
    EXPECT_EQ(m.scaleX, c.scaleX);
    EXPECT_EQ(m.scaleY, c.scaleY);
    EXPECT_EQ(m.translateX, c.x);
    EXPECT_EQ(m.translateY, c.y);
  }
}

TEST(FlashTransitions, EffectsMoveTheirLayersAsTheyRun) {
  // The fade: the new picture from alpha 0 up to floor(59/60 x 255), the old one down.
  {
    TwoPictures show;
    FlashImageAlphaTrans().AddFrames(show.from, show.to, show.movie);
    const swf_test::Movie movie = show.Read();
    const auto in = Placements(movie, 2), out = Placements(movie, 10);
    ASSERT_EQ(in.size(), 2u + 60u);
    EXPECT_EQ(in.front().transform->multiply[3], 0);
    EXPECT_EQ(in.back().transform->multiply[3], 250);
    EXPECT_EQ(out.back().transform->multiply[3], 5);
    EXPECT_EQ(in.back().transform->multiply[0], 255);
  }
  // The slide: the background and the old picture go left by ceil(400 / 60) = 7 pixels a frame.
  {
    TwoPictures show;
    FlashImageSlideTrans().AddFrames(show.from, show.to, show.movie);
    const swf_test::Movie movie = show.Read();
    const auto background = Placements(movie, 10), old = Placements(movie, 15);
    ASSERT_EQ(background.size(), 1u + 60u);
    EXPECT_EQ(background[2].matrix->translateX, -7 * 20);
    EXPECT_EQ(background.back().matrix->translateX, -59 * 7 * 20);
    EXPECT_EQ(old.back().matrix->translateX, (200 - 8 - 59 * 7) * 20);
  }
  // The iris: at the last step every tile and quarter has gone half the movie outwards.
  {
    TwoPictures show;
    FlashImageIrisTrans().AddFrames(show.from, show.to, show.movie);
    const swf_test::Movie movie = show.Read();
    const auto tile = Placements(movie, 13), quarter = Placements(movie, 14);
    EXPECT_EQ(tile.back().matrix->translateX, (200 + 200) * 20);
    EXPECT_EQ(tile.back().matrix->translateY, (150 + 150) * 20);
    EXPECT_EQ(quarter.back().matrix->translateX, (200 - 8 - 200) * 20);
    EXPECT_EQ(quarter.back().matrix->translateY, (150 - 6 - 150) * 20);
  }
  // The stretch: the new picture grows from a horizontal scale of 0 to its own.
  {
    TwoPictures show;
    FlashImageStretchTrans().AddFrames(show.from, show.to, show.movie);
    const swf_test::Movie movie = show.Read();
    const auto grow = Placements(movie, 10);
    ASSERT_EQ(grow.size(), 1u + 31u);
    EXPECT_EQ(grow[1].matrix->scaleX, 0);
    EXPECT_EQ(grow[1].matrix->translateX, 200 * 20);
    EXPECT_EQ(grow.back().matrix->scaleX, 65536);
    EXPECT_EQ(grow.back().matrix->scaleY, 65536);
  }
  // The doors: the halves part by ceil(400 / 60 x 2) = 14 pixels a frame each way.
  {
    TwoPictures show;
    FlashImageTransDoors().AddFrames(show.from, show.to, show.movie);
    const swf_test::Movie movie = show.Read();
    const auto left = Placements(movie, 15), right = Placements(movie, 20);
    EXPECT_EQ(left[2].matrix->translateX, (200 - 8 - 14) * 20);
    EXPECT_EQ(right[2].matrix->translateX, (200 - 8 + 14) * 20);
  }
}

TEST(FlashTransitions, BackgroundsAreMadeOncePerObjectWhereTheyAreKept) {
  const struct {
    const char* kind;
    int firstShapes, secondShapes;  // shapes defined by the first and a second call
  } cases[] = {
      {"slide", 1, 0},     // the background, kept
      {"iris", 1 + 4, 4},  // the tile, kept, and the four quarters every time
      {"doors", 1 + 2, 1 + 2},
      {"cut", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    std::unique_ptr<FlashImageTrans> trans;
    for (const Kind& k : kKinds)
      if (std::string(k.name) == c.kind) trans = k.make();
    TwoPictures show;
    const auto shapes = [&] { return show.Read().Tags(2).size() - 2; };
    trans->AddFrames(show.from, show.to, show.movie);
    EXPECT_EQ(shapes(), std::size_t(c.firstShapes));
    trans->AddFrames(show.to, show.from, show.movie);
    EXPECT_EQ(shapes(), std::size_t(c.firstShapes + c.secondShapes));
    // A copy keeps what its original made.
    trans->Clone()->AddFrames(show.from, show.to, show.movie);
    EXPECT_EQ(shapes(), std::size_t(c.firstShapes + 2 * c.secondShapes));
    ASSERT_EQ(swf_test::CheckDisplayList(show.Read()), "");
  }
}

TEST(FlashTransitions, TimesBelowOneSecondAreRefusedAndCopiesKeepTheirClass) {
  FlashImageIrisTrans iris;
  EXPECT_FALSE(iris.SetTimes(0, 3));
  EXPECT_FALSE(iris.SetTimes(3, 0));
  EXPECT_EQ(iris.TransitionSeconds(), 2);
  EXPECT_EQ(iris.HoldSeconds(), 2);
  EXPECT_TRUE(iris.SetTimes(1, 3));
  const auto copy = iris.Clone();
  EXPECT_NE(dynamic_cast<FlashImageIrisTrans*>(copy.get()), nullptr);
  EXPECT_EQ(copy->HoldSeconds(), 3);
  TwoPictures show;
  copy->AddFrames(show.from, show.to, show.movie);
  EXPECT_EQ(show.file.FrameCount(), 31u + 90u);
}

TEST(FlashTransitions, TheSinglePictureAndTheClipLayer) {
  TwoPictures show;
  FlashClipLayer().AddFrames(0, 0, show.movie);
  FlashImageCut().AddFrames(show.from, show.to, show.movie);  // two pictures: nothing
  EXPECT_EQ(show.file.FrameCount(), 0u);
  FlashImageCut().AddFrames(show.from, show.from, show.movie);
  EXPECT_EQ(show.file.FrameCount(), 1u);
  const swf_test::Movie movie = show.Read();
  std::map<int, int> left;
  ASSERT_EQ(swf_test::CheckDisplayList(movie, &left), "");
  const auto clip = Placements(movie, 1);
  ASSERT_EQ(clip.size(), 1u);
  EXPECT_EQ(clip[0].flags, 0x42);
  EXPECT_EQ(clip[0].clipDepth, 500);
  const swf_test::Shape mask = swf_test::ReadShape(movie, *movie.Tags(2)[2]);
  EXPECT_EQ(mask.bounds.xmax, 8000);
  EXPECT_EQ(mask.bounds.ymax, 6000);
  EXPECT_EQ(left, (std::map<int, int>{{1, mask.id}, {10, show.from}}));
}

}  // namespace
