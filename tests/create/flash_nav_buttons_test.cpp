// The on-screen controls: where each sits, what it defines and places, its button states and
// the actions it runs, read back from a written movie.
#include "create/swf/flash_nav_buttons.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "swf_fixtures.h"
#include "swf_reader.h"

namespace {

using namespace create;

// Each control goes alone into a fresh movie, so tags can be picked by position: the first shape
// is the disc, the next four are the icons, and the three placements are the disc, its move and
// the button.
TEST(FlashNavButtons, EachControlSitsInTheRowAndActsAsItsKindDoes) {
  const struct {
    const char* name;
    // A factory rather than an object, because the rows are const and each run needs a button of
    // its own.
    std::function<std::unique_ptr<FlashNavButton>()> make;
    int x;  // pixels, in a 400 x 300 movie (row 270)
    // The button sits one depth above its disc, so the icon is drawn over it.
    int discDepth, buttonDepth;
    // Whether the button's own placement carries the ratio field; the disc's two placements have
    // it in all five cases.
    bool ratio;
    std::uint32_t color;  // the icon's RGBA
    std::vector<std::string> actions;
  } cases[] = {
      {"previous",
       [] { return std::make_unique<FlashPrevButton>(); },
       340,
       301,
       302,
       true,
       0x0000FFFF,
       {"96:prev", "1C", "9F:00"}},
      {"next",
       [] { return std::make_unique<FlashNextButton>(); },
       370,
       305,
       306,
       false,
       0x0000FFFF,
       {"96:next", "1C", "9F:00"}},
      {"stop and rewind",
       [] { return std::make_unique<FlashRewindButton>(); },
       310,
       309,
       310,
       false,
       0xFF0000FF,
       {"07", "81:0100"}},
      {"play",
       [] { return std::make_unique<FlashPlayButton>(); },
       250,
       311,
       312,
       false,
       0x00FF00FF,
       {"06"}},
      {"pause",
       [] { return std::make_unique<FlashPauseButton>(); },
       280,
       315,
       316,
       true,
       0xFFFF00FF,
       {"07"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FlashMovieFile file;
    FlashMovie movie(file);
    movie.SetSize(400, 300);
    // The control is a temporary that is gone before the movie is serialised, so the tags it
    // leaves in the file must not depend on it.
    c.make()->AddToMovie(movie);
    const swf_test::Movie read = swf_test::Serialised(file);
    std::map<int, int> depths;
    ASSERT_EQ(swf_test::CheckDisplayList(read, &depths), "");
    // Code 32 is a shape with alpha and code 34 a button: five shapes and one button make 6.
    EXPECT_EQ(read.Tags(32).size() + read.Tags(34).size(), 6u) << "disc, four icons, button";
    ASSERT_EQ(read.Tags(26).size(), 3u);
    ASSERT_EQ(read.Tags(34).size(), 1u);

    const auto disc = swf_test::ReadShape(read, *read.Tags(32)[0]);
    EXPECT_EQ(disc.bounds.xmax, 30 * 20) << "G = 30 pixels";
    EXPECT_EQ(disc.fills[0].rgba, 0xFFFFFFFFu);
    EXPECT_EQ(disc.lines[0], std::make_pair(20, 0x000000FFu));
    EXPECT_EQ(disc.records[0].moveX, 512) << "trunc(0.8535 x 600)";
    // One style change that moves to the start, eight curves round the disc, and the end record.
    EXPECT_EQ(disc.records.size(), 1u + 8u + 1u);
    for (std::size_t i = 1; i <= 8; ++i)
      EXPECT_EQ(disc.records[i].kind, swf_test::ShapeRecord::kCurved);
    const auto icon = swf_test::ReadShape(read, *read.Tags(32)[1]);
    EXPECT_EQ(icon.bounds.xmax, 600) << "trunc(40 r), r = 15";
    EXPECT_EQ(icon.fills[0].rgba, c.color);
    EXPECT_TRUE(icon.lines.empty());
    EXPECT_FALSE(icon.records[0].line) << "an icon leaves the line style unset";

    const auto placeDisc = swf_test::ReadPlacement(read, *read.Tags(26)[0]);
    const auto moveDisc = swf_test::ReadPlacement(read, *read.Tags(26)[1]);
    const auto placeButton = swf_test::ReadPlacement(read, *read.Tags(26)[2]);
    EXPECT_EQ(placeDisc.depth, c.discDepth);
    EXPECT_EQ(placeDisc.ratio, 0);
    EXPECT_EQ(moveDisc.ratio, 0);
    // Multiply terms count in 256ths and the fourth is alpha, so 84 shows the disc at about a
    // third of full opacity. The move carries this transform, so dropping that second placement
    // would lose it.
    EXPECT_EQ(moveDisc.transform->multiply[3], 84);
    EXPECT_EQ(placeButton.depth, c.buttonDepth);
    EXPECT_EQ(placeButton.ratio.has_value(), c.ratio);
    for (const auto* p : {&moveDisc, &placeButton}) {
      // Positions are in twips: the previous button at 340 pixels reads back as 6800, and the row
      // at 270 as 5400. Disc and button must share the position or the icon leaves its disc.
      EXPECT_EQ(p->matrix->translateX, c.x * 20);
      EXPECT_EQ(p->matrix->translateY, 270 * 20);
    }

    const swf_test::Button button = swf_test::ReadButton(read, *read.Tags(34)[0]);
    ASSERT_EQ(button.error, "");
    EXPECT_EQ(placeButton.character, button.id);
    EXPECT_GT(button.id, icon.id) << "the button takes its id after its icons";
    ASSERT_EQ(button.records.size(), 4u);
    const int states[] = {1, 2, 4, 8};  // up, over, down, hit test
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(button.records[i].states, states[i]);
      EXPECT_EQ(button.records[i].depth, 1);
      EXPECT_EQ(button.records[i].character, icon.id + i) << "four icons of their own";
    }
    // Only the first record, the up state, is checked for its alpha: 63 of 256, about a quarter.
    EXPECT_EQ(button.records[0].transform.multiply[3], 63);
    ASSERT_EQ(button.conditions.size(), 1u);
    EXPECT_EQ(button.conditions[0].conditions, 0x0008);
    EXPECT_EQ(swf_test::ActionTexts(button.conditions[0].actions), c.actions);
  }
}

// Half the controls' size in pixels, from 0.1 of the smaller side: tiny movies still draw
// sound shapes (an edge truncated to nothing keeps the field's least width).
TEST(FlashNavButtons, ControlsOfAnyMovieSizeAreSoundShapes) {
  // The smaller side sets the size, so 64 x 3000 works from 6.4 pixels and 5 x 5 from half a
  // pixel. 3276 is the largest side whose twips still fit an edge: 3276 x 20 = 65,520, under
  // 65,535. The first element names the pair type for the bare braces after it.
  for (const auto& [w, h] : {std::pair{400, 300}, {5, 5}, {64, 3000}, {3276, 3276}}) {
    FlashMovieFile file;
    FlashMovie movie(file);
    movie.SetSize(w, h);
    // All five controls share one movie here, so their character ids and depths must not clash.
    FlashPrevButton().AddToMovie(movie);
    FlashNextButton().AddToMovie(movie);
    FlashRewindButton().AddToMovie(movie);
    FlashPlayButton().AddToMovie(movie);
    FlashPauseButton().AddToMovie(movie);
    const swf_test::Movie read = swf_test::Serialised(file, w, h);
    EXPECT_EQ(swf_test::CheckDisplayList(read), "") << w << " x " << h;
    // Five controls with six definitions each.
    EXPECT_EQ(read.Tags(32).size() + read.Tags(34).size(), 30u);
  }
}

}  // namespace
