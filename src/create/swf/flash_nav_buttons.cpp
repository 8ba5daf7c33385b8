/*
 * Builds a control as a run of tags: a disc and its two placements, four copies of an icon, a
 * button made of them and the button's placement. The subclasses differ in the Kind they hand to
 * the base constructor and in Actions(), whose list moves into the button. Measures derive from
 * the movie's size when AddToMovie is called, so the size has to be set by then. Geometry is
 * worked out in doubles and cut to twips edge by edge. Shapes are added to the movie before the
 * tags that refer to their ids.
 */
#include "create/swf/flash_nav_buttons.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "create/swf/flash_button.h"
#include "create/swf/flash_shapes.h"
#include "create/swf/flash_tags.h"

namespace create {

namespace {

using Edges = std::initializer_list<std::pair<double, double>>;

// A path of straight edges in twips, each value truncated separately, filled with `fill`;
// the line style is left as it is.
void AddPath(FlashDefineShape3& shape, int fill, std::int32_t x, std::int32_t y, Edges edges) {
  // The start is a point in the shape's own coordinates, while every edge after it is an offset
  // from where the last one ended. A new figure therefore needs its own call, as the two bars of
  // PauseIcon do.
  FlashStyleChangeRecord::Change change;
  change.fillStyle1 = fill;
  change.moveTo = {x, y};
  shape.AddRecord(std::make_unique<FlashStyleChangeRecord>(change));
  for (const auto& [dx, dy] : edges)
    shape.AddRecord(std::make_unique<FlashStraightEdgeRecord>(Truncated(dx), Truncated(dy)));
}

// An icon: a square shape of 40 r twips with one solid fill and the paths `draw` adds.
template <class Draw>
std::uint16_t Icon(FlashColor color, double r, FlashMovie& movie, Draw draw) {
  // 40 r twips are 2 r pixels, the full size of the control: r = 20 gives a side of 800 twips, or
  // 40 pixels.
  const std::int32_t side = Truncated(40 * r);
  auto shape =
      std::make_unique<FlashDefineShape3>(movie.NextCharacterId(), FlashRect(0, 0, side, side));
  const int fill = shape->AddSolidFill(color);
  shape->FinishStyles();
  draw(*shape, fill);
  shape->AddRecord(std::make_unique<FlashEndShapeRecord>());
  const std::uint16_t id = shape->GetId();
  movie.AddTag(std::move(shape));
  return id;
}

// The fraction is dropped while the value is still in pixels, so the result lies on a whole pixel:
// 13.4 gives 260 twips, not 268.
std::int32_t PixelsAsTwips(double pixels) {
  return Twips(Truncated(pixels));
}

// Takes the actions as a parameter pack because an initializer list has const elements, from which
// a unique_ptr cannot be moved. The fold appends from left to right, which keeps the order in
// which the actions run.
template <class... Actions>
std::vector<std::unique_ptr<FlashAction>> ActionList(Actions... actions) {
  std::vector<std::unique_ptr<FlashAction>> list;
  (list.push_back(std::move(actions)), ...);
  return list;
}

// The actions of the previous and next buttons: go to the label the variable holds, and stop.
std::vector<std::unique_ptr<FlashAction>> GoToLabelIn(const char* variable) {
  // GetVariable replaces the pushed name with the variable's value, such as "SLIDE3", and
  // GotoFrame2 takes that label from the stack.
  return ActionList(std::make_unique<FlashActionPush>(variable),
                    std::make_unique<FlashActionGetVariable>(),
                    std::make_unique<FlashActionGotoFrame2>(0));
}

}  // namespace

void FlashNavButton::AddToMovie(FlashMovie& movie) const {
  const double w = movie.Width(), h = movie.Height();
  // A control is a tenth of the shorter side, so five slots take up at most half the width. At 400
  // x 400, g is 40 and r is 20; slot 1 then lies at (7200, 7200) twips and slot 5 at (4000, 7200).
  const double g = std::min(0.1 * w, 0.1 * h);
  const double r = g * 0.5;
  const FlashMatrix position =
      FlashMatrix::Translation(Truncated((w - kind_.slot * g) * 20), Truncated((h - g) * 20));

  const std::uint16_t disc = Disc(FlashColor(255, 255, 255), int(g), movie);
  // This placement leaves the position and the translucency to the move that follows at the same
  // depth. No ShowFrame comes between the two, so both take effect in one frame.
  movie.AddTag(FlashPlaceObject2::Place(kind_.discDepth, disc, std::nullopt, 0));
  FlashPlaceObject2::Fields discMove;
  discMove.move = true;
  discMove.depth = kind_.discDepth;
  discMove.matrix = position;
  // Multiply terms are 8.8 fixed-point numbers in which 256 means 1, so 84 leaves the disc about a
  // third opaque.
  discMove.colorTransform = FlashColorTransformAlpha::Alpha(84);
  discMove.ratio = 0;
  movie.AddTag(std::make_unique<FlashPlaceObject2>(discMove));

  std::uint16_t icons[4];
  // Every state gets a shape of its own, four equal drawings with consecutive ids.
  for (std::uint16_t& icon : icons) icon = kind_.icon(kind_.color, r, movie);

  // The button's id comes after its icons'.
  auto button = std::make_unique<FlashDefineButton2>(movie.NextCharacterId(), false);
  const FlashMatrix identity = FlashMatrix::Identity();
  // The up state shows its icon at about a quarter of full opacity (63 of 256); over and down show
  // it in full, so the icon lights up under the pointer. The hit test record is not drawn: its
  // shape marks the area that reacts to the mouse. The states can share depth 1 because they are
  // alternatives.
  button->AddRecord(FlashButtonRecord(false, false, false, true, icons[0], 1, identity,
                                      FlashColorTransformAlpha::Alpha(63)));
  button->AddRecord(FlashButtonRecord(false, false, true, false, icons[1], 1, identity,
                                      FlashColorTransformAlpha::None()));
  button->AddRecord(FlashButtonRecord(false, true, false, false, icons[2], 1, identity,
                                      FlashColorTransformAlpha::None()));
  button->AddRecord(FlashButtonRecord(true, false, false, false, icons[3], 1, identity,
                                      FlashColorTransformAlpha::None()));
  auto released = std::make_unique<FlashButtonCondAction>();
  // Runs the actions on release over the button, so a press that is dragged off before the release
  // does not trigger them.
  released->SetCondition(FlashButtonCondAction::kOverDownToOverUp);
  for (auto& action : Actions()) released->AddAction(std::move(action));
  button->AddCondAction(std::move(released));
  const std::uint16_t buttonId = button->GetId();
  movie.AddTag(std::move(button));

  FlashPlaceObject2::Fields place;
  place.depth = kind_.buttonDepth;
  // This is the button's id, not an icon's: the icons reach the screen through the button's
  // records.
  place.character = buttonId;
  place.matrix = position;
  if (kind_.ratio) place.ratio = 0;
  movie.AddTag(std::make_unique<FlashPlaceObject2>(place));
}

std::uint16_t FlashNavButton::Disc(FlashColor color, int diameter, FlashMovie& movie) {
  const std::int32_t side = Twips(diameter);
  auto shape =
      std::make_unique<FlashDefineShape3>(movie.NextCharacterId(), FlashRect(0, 0, side, side));
  const int fill = shape->AddSolidFill(color);
  const int line = shape->AddLineStyle(20, FlashColor(0, 0, 0, 255));
  shape->FinishStyles();
  const double c = side, b = side;
  FlashStyleChangeRecord::Change change;
  change.lineStyle = line;
  change.fillStyle1 = fill;
  // The circle touches the sides of its bounds. 0.8535 is 0.5 + 0.5 cos 45°, the point at the
  // lower right; 0.1465 is what remains to 1, and 0.207 is 0.5 tan 22.5°, the distance from a
  // touching point to the control point of a 45° arc. With a side of 800 twips the path starts at
  // (682, 682).
  change.moveTo = {Truncated(0.8535 * c), Truncated(0.8535 * b)};
  shape->AddRecord(std::make_unique<FlashStyleChangeRecord>(change));
  // Eight quadratic arcs around the circle, from the lower right.
  const double curves[8][4] = {
      {-0.1465 * c, 0.1465 * b, -0.207 * c, 0},  {-0.207 * c, 0, -0.1465 * c, -0.1465 * b},
      {-0.1465 * c, -0.1465 * b, 0, -0.207 * b}, {0, -0.207 * b, 0.1465 * c, -0.1465 * b},
      {0.1465 * c, -0.1465 * b, 0.207 * c, 0},   {0.207 * c, 0, 0.1465 * c, 0.1465 * b},
      {0.1465 * c, 0.1465 * b, 0, 0.207 * b},    {0, 0.207 * b, -0.1465 * c, 0.1465 * b}};
  // Each row holds the offset to the control point and then the offset from there to the arc's
  // end. Every length occurs equally often with both signs on each axis, and truncation toward
  // zero treats the signs alike, so the outline closes exactly.
  for (const auto& curve : curves)
    shape->AddRecord(std::make_unique<FlashCurvedEdgeRecord>(
        Truncated(curve[0]), Truncated(curve[1]), Truncated(curve[2]), Truncated(curve[3])));
  shape->AddRecord(std::make_unique<FlashEndShapeRecord>());
  const std::uint16_t id = shape->GetId();
  movie.AddTag(std::move(shape));
  return id;
}

// A bar with a triangle pointing left: skip back.
std::uint16_t FlashNavButton::PrevIcon(FlashColor color, double r, FlashMovie& movie) {
  return Icon(color, r, movie, [r](FlashDefineShape3& shape, int fill) {
    // Starts halfway up the bar's right edge, goes round the bar back to that point, and from
    // there draws the triangle, whose tip thus touches the bar. 14.14212 r twips are r / √2
    // pixels, so both parts are about 1.41 r pixels high. With r = 20 the path starts at (260,
    // 400) and the bar is 68 twips wide.
    AddPath(shape, fill, PixelsAsTwips(r - 0.33 * r), PixelsAsTwips(r),
            {{0, -14.14212 * r},
             {-3.4 * r, 0},
             {0, 28.28424 * r},
             {3.4 * r, 0},
             {0, -14.14212 * r},
             {14.14212 * r, -14.14212 * r},
             {0, 28.28424 * r},
             {-14.14212 * r, -14.14212 * r}});
  });
}

// A bar with a triangle pointing right: skip forward.
std::uint16_t FlashNavButton::NextIcon(FlashColor color, double r, FlashMovie& movie) {
  return Icon(color, r, movie, [r](FlashDefineShape3& shape, int fill) {
    // PrevIcon's figure with the horizontal offsets reversed: it starts halfway up the bar's left
    // edge, at x = 520 twips for r = 20.
    AddPath(shape, fill, PixelsAsTwips(1.33 * r), PixelsAsTwips(r),
            {{0, -14.14212 * r},
             {3.4 * r, 0},
             {0, 28.28424 * r},
             {-3.4 * r, 0},
             {0, -14.14212 * r},
             {-14.14212 * r, 14.14212 * r},
             {0, -28.28424 * r},
             {14.14212 * r, 14.14212 * r}});
  });
}

// A stop sign.
std::uint16_t FlashNavButton::SquareIcon(FlashColor color, double r, FlashMovie& movie) {
  return Icon(color, r, movie, [r](FlashDefineShape3& shape, int fill) {
    // The path starts at the lower right corner. The square reaches from about 0.533 r to 1.467 r
    // pixels on both axes, which centres it on r; with r = 20 the corner is at 586 twips and the
    // side is 373.
    const std::int32_t corner = Truncated(1.466689 * r * 20);
    const double s = 0.933337 * r;
    AddPath(shape, fill, corner, corner, {{0, -20 * s}, {-20 * s, 0}, {0, 20 * s}, {20 * s, 0}});
  });
}

// A triangle pointing right.
std::uint16_t FlashNavButton::PlayIcon(FlashColor color, double r, FlashMovie& movie) {
  return Icon(color, r, movie, [r](FlashDefineShape3& shape, int fill) {
    // Starts at the right tip. The offsets make an equilateral triangle with sides of r pixels, as
    // 17.3205 and 10 are the legs of a right triangle whose long side is 20. With r = 20 the tip
    // is at (600, 400) and the left edge at x = 254.
    AddPath(shape, fill, Truncated(1.5 * r * 20), Truncated(20 * r),
            {{-17.3205 * r, 10 * r}, {0, -20 * r}, {17.3205 * r, 10 * r}});
  });
}

// Two bars.
std::uint16_t FlashNavButton::PauseIcon(FlashColor color, double r, FlashMovie& movie) {
  return Icon(color, r, movie, [r](FlashDefineShape3& shape, int fill) {
    // Each bar starts halfway up its inner edge and is drawn away from the centre. With r = 20 the
    // inner edges come to 360 and 420 twips, a gap of three pixels.
    AddPath(
        shape, fill, PixelsAsTwips(r - 0.08 * r), PixelsAsTwips(r),
        {{0, -14.14212 * r}, {-3.4 * r, 0}, {0, 28.28424 * r}, {3.4 * r, 0}, {0, -14.14212 * r}});
    AddPath(
        shape, fill, PixelsAsTwips(1.08 * r), PixelsAsTwips(r),
        {{0, -14.14212 * r}, {3.4 * r, 0}, {0, 28.28424 * r}, {-3.4 * r, 0}, {0, -14.14212 * r}});
  });
}

// The disc's depth is one below the button's, which puts it behind the icon. A depth holds one
// object at a time, so each control needs a pair that no other control uses.
FlashPrevButton::FlashPrevButton()
    : FlashNavButton({&FlashNavButton::PrevIcon, FlashColor(0, 0, 255), 2, 301, 302, true}) {}

std::vector<std::unique_ptr<FlashAction>> FlashPrevButton::Actions() const {
  return GoToLabelIn("prev");
}

FlashNextButton::FlashNextButton()
    : FlashNavButton({&FlashNavButton::NextIcon, FlashColor(0, 0, 255), 1, 305, 306, false}) {}

std::vector<std::unique_ptr<FlashAction>> FlashNextButton::Actions() const {
  return GoToLabelIn("next");
}

FlashRewindButton::FlashRewindButton()
    : FlashNavButton({&FlashNavButton::SquareIcon, FlashColor(255, 0, 0), 3, 309, 310, false}) {}

std::vector<std::unique_ptr<FlashAction>> FlashRewindButton::Actions() const {
  // No Play follows the jump, so the movie stays stopped until it is started again.
  return ActionList(std::make_unique<FlashActionStop>(), std::make_unique<FlashActionGotoFrame>(1));
}

// Slot 5 is the leftmost place; from left to right the row reads play, pause, rewind, previous,
// next.
FlashPlayButton::FlashPlayButton()
    : FlashNavButton({&FlashNavButton::PlayIcon, FlashColor(0, 255, 0), 5, 311, 312, false}) {}

std::vector<std::unique_ptr<FlashAction>> FlashPlayButton::Actions() const {
  return ActionList(std::make_unique<FlashActionPlay>());
}

FlashPauseButton::FlashPauseButton()
    : FlashNavButton({&FlashNavButton::PauseIcon, FlashColor(255, 255, 0), 4, 315, 316, true}) {}

std::vector<std::unique_ptr<FlashAction>> FlashPauseButton::Actions() const {
  // Stop leaves the playhead where it is, so the play button goes on from the same frame.
  return ActionList(std::make_unique<FlashActionStop>());
}

}  // namespace create
