// The slide-show movie's timeline: its labels and variables per slide, the slide order (as
// added, reversed, or shuffled by the show's one generator), a single slide, the controls and
// the final stop, the picture fitting rule, and the refusals of Build.
#include "create/swf/flash_slide_show.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "swf_fixtures.h"
#include "swf_reader.h"
#include "test_env.h"

namespace {

using namespace create;

// The index is the order of slides the tests expect, so a reversed default show is 2, 1, 0. The
// files must differ in content, because PicturesByShape tells them apart by their bytes.
const char* const kPictures[] = {"red_16x12.jpg", "blue_8x8.jpg", "green_12x8.jpg"};

struct SlideFrame {
  std::string label, prev, next;
  std::string leaving;  // the picture the slide's transition starts from
  // EXPECT_EQ compares whole vectors of frames with this, and prints a mismatch through the
  // operator below.
  bool operator==(const SlideFrame&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SlideFrame& f) {
  return out << f.label << " (prev " << f.prev << ", next " << f.next << ") " << f.leaving;
}

// Which fixture each picture shape shows, by the JPEG its bitmap fill names.
std::map<int, std::string> PicturesByShape(const swf_test::Movie& movie) {
  std::map<int, std::string> jpegs;
  // Tag 21 is DefineBitsJPEG2, whose body opens with the character id, low byte first.
  for (const swf_test::Tag* tag : movie.Tags(21)) {
    const std::string body = movie.Body(*tag);
    const int id = std::uint8_t(body[0]) | std::uint8_t(body[1]) << 8;
    // A fixture is compared with the body from offset 6 up to two bytes before its end: in a body
    // of 108 bytes, the 100 bytes from 6 to 105. A bitmap that equals no fixture gets no entry.
    for (const char* name : kPictures)
      if (body.substr(6, body.size() - 8) ==
          swf_test::ReadBytes(picora::test::DataPath(std::string("create/") + name)))
        jpegs[id] = name;
  }
  std::map<int, std::string> shapes;
  for (const swf_test::Tag* tag : movie.Tags(2)) {
    const swf_test::Shape shape = swf_test::ReadShape(movie, *tag);
    // A picture's shape (tag 2, DefineShape) is known by having exactly two fills, the second a
    // known bitmap. Other shapes are left out, so callers must look for an id before using at().
    if (shape.fills.size() == 2 && jpegs.count(shape.fills[1].bitmap))
      shapes[shape.id] = jpegs[shape.fills[1].bitmap];
  }
  return shapes;
}

// Each labelled frame with the variables set there and the picture its cut leaves.
std::vector<SlideFrame> Timeline(const swf_test::Movie& movie) {
  const auto pictures = PicturesByShape(movie);
  std::vector<SlideFrame> frames;
  // Variables and label are gathered here until a placement completes the slide, so either may
  // come first in the frame.
  SlideFrame pending;
  for (const swf_test::Tag& tag : movie.tags) {
    if (tag.code == 12) {
      std::string error;
      const auto actions = swf_test::ReadDoAction(movie, tag, &error);
      // The two variables take six actions, with their values pushed at indexes 1 and 4. A lone
      // stop is one action and so leaves the pending slide alone.
      if (actions.size() == 6) {
        pending.prev = actions[1].pushed;
        pending.next = actions[4].pushed;
      }
    } else if (tag.code == 43) {
      // The label's body ends in a zero byte, which is dropped.
      pending.label = movie.Body(tag).substr(0, tag.length - 1);
    } else if (tag.code == 26 && !pending.label.empty()) {
      const auto p = swf_test::ReadPlacement(movie, tag);
      // Depth 8 is where the cut puts the picture it leaves. Tags that merely move that picture
      // carry no character and are passed over, and clearing the pending slide keeps each label to
      // one entry.
      if (p.character && p.depth == 8) {
        pending.leaving = pictures.count(*p.character) ? pictures.at(*p.character) : "?";
        frames.push_back(pending);
        pending = {};
      }
    }
  }
  return frames;
}

// A show of the fixtures in `names` order, cut transitions of 1 s at 1 frame per second.
struct Show {
  // The constructor takes the height first: this movie is 40 wide and 30 high.
  explicit Show(std::vector<std::string> names = {kPictures[0], kPictures[1], kPictures[2]})
      : show(30, 40) {
    show.SetFrameRate(1);
    // The vector is filled before AddSlide is given references to its elements, since growing it
    // later could move them.
    for (const std::string& name : names) pictures.emplace_back(swf_test::Fixture(name, 8, 8));
  }
  void AddSlides() {
    for (FlashSlideImage& picture : pictures) {
      auto cut = std::make_unique<FlashImageTrans>();
      // One second is the least SetTimes accepts. At 1 frame per second a cut is then 1 + 1 = 2
      // frames, which keeps the movies short and their frame counts easy to predict.
      cut->SetTimes(1, 1);
      show.AddSlide(picture, std::move(cut));
    }
  }
  // Adds the slides itself, so a test must not call AddSlides first. As a show can be built once,
  // this works once per object. EXPECT is used because gtest's ASSERT macros need a function
  // returning void.
  swf_test::Movie Build() {
    AddSlides();
    const auto path = picora::test::MakeTempDir("show") / "show.swf";
    EXPECT_TRUE(show.Build(path.string()));
    return swf_test::ReadMovieFile(path.string());
  }
  // Builds the movie to learn the order, so it too uses up the show.
  std::vector<std::string> Order() {
    std::vector<std::string> order;
    for (const SlideFrame& f : Timeline(Build())) order.push_back(f.leaving);
    return order;
  }

  FlashSlideShow show;
  std::vector<FlashSlideImage> pictures;
};

TEST(FlashSlideShow, EachSlideIsLabelledWhereItsTransitionStartsAndKnowsItsNeighbours) {
  Show s;
  const swf_test::Movie movie = s.Build();
  ASSERT_EQ(swf_test::CheckDisplayList(movie), "");
  // The neighbours wrap round: the first slide's previous is SLIDE3 and the last one's next is
  // SLIDE1.
  EXPECT_EQ(Timeline(movie),
            (std::vector<SlideFrame>{{"SLIDE1", "SLIDE3", "SLIDE2", kPictures[0]},
                                     {"SLIDE2", "SLIDE1", "SLIDE3", kPictures[1]},
                                     {"SLIDE3", "SLIDE2", "SLIDE1", kPictures[2]}}));
  EXPECT_EQ(movie.frameCount, 3 * 2);
  EXPECT_EQ(movie.frameCount, movie.ShowFrames());
  // The last transition returns to the first picture, held last.
  const auto pictures = PicturesByShape(movie);
  std::optional<std::uint16_t> last;
  // Moves without a character are skipped, so this ends on the last picture newly placed.
  for (const swf_test::Tag* tag : movie.Tags(26))
    if (const auto p = swf_test::ReadPlacement(movie, *tag); p.character) last = p.character;
  ASSERT_TRUE(last && pictures.count(*last));
  EXPECT_EQ(pictures.at(*last), kPictures[0]);
  // Without replay the movie stops after its last frame's tags.
  const swf_test::Tag& stop = movie.tags[movie.tags.size() - 2];
  // The movie's closing tag is last, so the action stands just before it; 07 is the code of the
  // stop action.
  ASSERT_EQ(stop.code, 12);
  std::string error;
  EXPECT_EQ(swf_test::ActionTexts(swf_test::ReadDoAction(movie, stop, &error)),
            std::vector<std::string>{"07"});
}

TEST(FlashSlideShow, TheOrderIsAsAddedReversedOrShuffledByTheShowsGenerator) {
  {
    Show s;
    s.show.SetOrder(FlashSlideShow::kReversed);
    // The refused value must also leave the earlier choice standing, which the reversed order
    // below proves.
    s.show.SetOrder(3);  // not an order: ignored
    EXPECT_EQ(s.Order(), (std::vector<std::string>{kPictures[2], kPictures[1], kPictures[0]}));
  }
  // The same seed gives the same order; the orders of different seeds differ.
  std::set<std::vector<std::string>> orders;
  for (std::uint32_t seed = 1; seed <= 12; ++seed) {
    std::vector<std::string> first, second;
    // Each order needs a fresh show, seeded before it is built.
    for (auto* order : {&first, &second}) {
      Show s;
      s.show.SetOrder(FlashSlideShow::kRandom);
      s.show.SetSeed(seed);
      *order = s.Order();
    }
    EXPECT_EQ(first, second) << "seed " << seed;
    orders.insert(first);
  }
  // Three slides have 6 possible orders; the 12 seeds must reach at least three of them.
  EXPECT_GT(orders.size(), 2u);
  // Shows made one after the other without a seed each draw their own order: with 12
  // slides two equal orders would come once in 479 million.
  std::vector<std::string> twelve;
  for (int i = 0; i < 12; ++i) twelve.push_back(kPictures[i % 3]);
  std::vector<std::vector<int>> drawn;
  for (int round = 0; round < 2; ++round) {
    FlashSlideShow show(30, 40);
    show.SetOrder(FlashSlideShow::kRandom);
    std::vector<FlashSlideImage> pictures;
    for (const std::string& name : twelve) pictures.emplace_back(swf_test::Fixture(name, 8, 8));
    for (FlashSlideImage& p : pictures) show.AddSlide(p, nullptr);
    const auto path = picora::test::MakeTempDir("unseeded") / "show.swf";
    ASSERT_TRUE(show.Build(path.string()));
    const swf_test::Movie movie = swf_test::ReadMovieFile(path.string());
    std::vector<int> leaving;
    for (const swf_test::Tag* tag : movie.Tags(26)) {
      const auto p = swf_test::ReadPlacement(movie, *tag);
      // Character ids are compared, not picture names. Each picture occurs four times, so orders
      // that differ by swapping its copies would look equal by name, leaving 34,650 distinct
      // sequences.
      if (p.character && p.depth == 8) leaving.push_back(*p.character);
    }
    drawn.push_back(leaving);
  }
  EXPECT_NE(drawn[0], drawn[1]);
}

TEST(FlashSlideShow, ASingleSlideIsOneFrameOfTheCentredPicture) {
  Show s({kPictures[1]});
  // Asked for on purpose: a single slide must come out without buttons all the same.
  s.show.SetShowControls(true);
  const swf_test::Movie movie = s.Build();
  std::map<int, int> depths;
  ASSERT_EQ(swf_test::CheckDisplayList(movie, &depths), "");
  EXPECT_EQ(movie.frameCount, 1);
  EXPECT_TRUE(movie.Tags(43).empty()) << "no labels";
  EXPECT_TRUE(movie.Tags(12).empty()) << "no actions";
  EXPECT_TRUE(movie.Tags(34).empty()) << "no buttons";
  EXPECT_EQ(depths.size(), 2u) << "the clip layer and the picture";
  // Both depths are still taken at the end: 1 by the clip layer, 10 by the picture.
  EXPECT_TRUE(depths.count(1) && depths.count(10));
}

TEST(FlashSlideShow, ControlsComeInTheFirstFrame) {
  const struct {
    bool manual, controls;
    std::vector<int> buttonDepths;
    bool stopFirst;
  } cases[] = {
      {false, false, {}, false},
      {false, true, {302, 306, 310, 312, 316}, false},
      {true, false, {302, 306}, true},
      {true, true, {302, 306}, true},  // manual advance wins
  };
  for (const auto& c : cases) {
    // The trace reads manual, then controls: "01" is automatic advance with controls.
    SCOPED_TRACE(std::to_string(c.manual) + std::to_string(c.controls));
    Show s;
    s.show.SetManualAdvance(c.manual);
    s.show.SetShowControls(c.controls);
    s.show.SetAutoReplay(true);
    const swf_test::Movie movie = s.Build();
    ASSERT_EQ(swf_test::CheckDisplayList(movie), "");
    std::vector<int> depths;
    std::size_t lastButton = 0;
    for (std::size_t i = 0; i < movie.tags.size(); ++i) {
      if (movie.tags[i].code != 26) continue;
      const auto p = swf_test::ReadPlacement(movie, movie.tags[i]);
      // Of the depths above 300, the even ones are counted as buttons.
      if (p.depth > 300 && p.depth % 2 == 0) {
        depths.push_back(p.depth);
        lastButton = i;
      }
    }
    EXPECT_EQ(depths, c.buttonDepths);
    // Tags returns pointers into movie.tags, so the subtraction gives the index of the first
    // ShowFrame (tag 1). A button beyond it would belong to a later frame.
    EXPECT_LT(lastButton, std::size_t(movie.Tags(1)[0] - movie.tags.data()));
    std::string error;
    // With manual advance the first action is the stop; otherwise it is something else, such as a
    // slide's variables.
    const auto first = movie.Tags(12).front();
    const bool stop = swf_test::ActionTexts(swf_test::ReadDoAction(movie, *first, &error)) ==
                      std::vector<std::string>{"07"};
    EXPECT_EQ(stop, c.stopFirst);
    // Tag 28 removes an object, so the last frame ends by clearing a depth and not with an action.
    EXPECT_EQ(movie.tags[movie.tags.size() - 2].code, 28) << "replay: no stop at the end";
  }
}

TEST(FlashSlideShow, PicturesAreFittedByTheirLargerExcess) {
  // Height first again: the limits are 400 wide and 300 high. For 800 x 1000 the excesses are 400
  // and 700, so the height decides and the width becomes 800 x 300 / 1000 = 240. The other side is
  // rounded up: 401 x 300 gives 299.25, hence 300. A picture within both limits is not enlarged.
  FlashSlideShow show(300, 400);
  const struct {
    int w, h, outW, outH;
  } cases[] = {
      {1000, 800, 400, 320},  // the width's excess of 600 is the larger
      {800, 1000, 240, 300}, {300, 200, 300, 200}, {401, 300, 400, 300}, {3000, 2000, 400, 267},
  };
  for (const auto& c : cases) {
    int w = -1, h = -1;
    ASSERT_TRUE(show.FitSize(c.w, c.h, &w, &h));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(c.outW, c.outH)) << c.w << "x" << c.h;
  }
  int w = 7, h = 7;
  EXPECT_FALSE(show.FitSize(0, 10, &w, &h));
  EXPECT_FALSE(show.FitSize(10, 10, nullptr, &h));
  // A refused call leaves the caller's values as they were, even when just one pointer is null.
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(7, 7));
  show.SetStretch(true);
  // With stretching on, the size comes back unchanged although it exceeds both limits.
  ASSERT_TRUE(show.FitSize(1000, 800, &w, &h));
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(1000, 800));
}

TEST(FlashSlideShow, BuildRefusesWhatItCannotWrite) {
  const auto folder = picora::test::MakeTempDir("refused");
  {
    Show s;
    // With slides present, the path alone can be the cause of the two refusals.
    s.AddSlides();
    EXPECT_FALSE(s.show.Build(""));
    EXPECT_FALSE(s.show.Build("a"));
  }
  {
    FlashSlideShow empty(30, 40);
    EXPECT_FALSE(empty.Build((folder / "empty.swf").string()));
  }
  {
    Show s;
    s.AddSlides();
    EXPECT_TRUE(s.show.Build((folder / "once.swf").string()));
    // A different path is used, so the refusal does not come from the first file being there.
    EXPECT_FALSE(s.show.Build((folder / "twice.swf").string())) << "a show is built once";
  }
  {
    Show s;
    EXPECT_FALSE(s.show.SetFrameRate(0));
    // The movie header keeps the whole part of the rate in one byte, so 256 would not fit.
    EXPECT_FALSE(s.show.SetFrameRate(256));
    EXPECT_TRUE(s.show.SetFrameRate(60));
    EXPECT_EQ(s.Build().rateInteger, 60);
  }
  // Refused builds leave no file behind. The movie at 60 frames per second is absent because Build
  // writes to a folder of its own.
  EXPECT_EQ(swf_test::FolderEntries(folder), std::vector<std::string>{"once.swf"});
}

}  // namespace
