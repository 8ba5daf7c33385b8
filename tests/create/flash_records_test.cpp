// The records and tags of the movie, each written by the writer and read back by the tests'
// own reader: the widths every variable field takes, the exact tag codes and bodies, the
// format's limits refused with an error, and the picture character.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "create/swf/flash_bitmap.h"
#include "create/swf/flash_build_error.h"
#include "create/swf/flash_button.h"
#include "create/swf/flash_movie.h"
#include "create/swf/flash_shapes.h"
#include "create/swf/flash_tags.h"
#include "swf_fixtures.h"
#include "swf_reader.h"

namespace {

using namespace create;

// Copies the buffer by its range, so NUL bytes survive and the result can be compared with a
// string of known length.
std::string Bytes(const FlashBuffer& buffer) {
  return {buffer.Bytes().begin(), buffer.Bytes().end()};
}

// One tag in a movie of its own, read back.
swf_test::Movie OneTag(std::unique_ptr<FlashTag> tag) {
  // The tag's ownership passes to a file that lives only for this call; what comes back is the
  // movie read from the serialised bytes.
  FlashMovieFile file;
  file.AddTag(std::move(tag));
  return swf_test::Serialised(file);
}

TEST(FlashRecords, MatricesRectsAndColourTransformsTakeTheWidthsTheirValuesNeed) {
  {
    FlashBuffer b;
    // The arguments are the scale flag and its two terms, the rotate flag and its two terms, then
    // the translation. Stated zeros still take fields: 1 + 1 + 5 + 2 x 1 = 9 bits, padded to 2
    // bytes.
    FlashMatrix(false, 0, 0, false, 0, 0, 0, 0).Write(b);
    ASSERT_EQ(Bytes(b).size(), 2u) << "HasScale 0, HasRotate 0, NTranslateBits 1, two 1-bit zeros";
    const std::string bytes = Bytes(b);
    swf_test::BitReader in(bytes, 0, 2);
    const swf_test::Matrix m = swf_test::ReadMatrix(in);
    EXPECT_FALSE(m.hasScale);
    EXPECT_FALSE(m.hasRotate);
    EXPECT_EQ(m.translateBits, 1);
    EXPECT_EQ(in.Position(), 2u);
  }
  {
    FlashBuffer b;
    // The identity states no translation fields at all: 1 + 1 + 5 zero bits padded to one byte,
    // half the size of the zero translation above.
    FlashMatrix::Identity().Write(b);
    EXPECT_EQ(Bytes(b), std::string(1, '\0'));
  }
  {
    FlashBuffer b;
    // A width is the bits of the larger magnitude plus one for the sign. 65536 takes 17, so the
    // scale has 18; 4 takes 3, so the rotation has 4, although -4 alone would fit in 3; 6000 takes
    // 13, so the translation has 14.
    FlashMatrix(true, 61440, -65536, true, 3, -4, -4000, 6000).Write(b);
    const std::string bytes = Bytes(b);
    swf_test::BitReader in(bytes, 0, bytes.size());
    const swf_test::Matrix m = swf_test::ReadMatrix(in);
    EXPECT_EQ(m.scaleBits, 18);
    EXPECT_EQ(m.scaleX, 61440);
    EXPECT_EQ(m.scaleY, -65536);
    EXPECT_EQ(m.rotateBits, 4);
    EXPECT_EQ(m.skew1, -4);
    EXPECT_EQ(m.translateBits, 14);
    EXPECT_EQ(m.translateX, -4000);
    EXPECT_EQ(m.translateY, 6000);
    // The reader must end exactly at the end: 1 + 5 + 36 + 1 + 5 + 8 + 5 + 28 = 89 bits, padded to
    // 12 bytes.
    EXPECT_EQ(in.Position(), Bytes(b).size());
  }
  {
    FlashBuffer b;
    FlashRect(0, 0, 400 * 20, 300 * 20).Write(b);
    const std::string bytes = Bytes(b);
    swf_test::BitReader in(bytes, 0, bytes.size());
    const swf_test::Rect r = swf_test::ReadRect(in);
    EXPECT_EQ(r.bits, 14) << "8,000 twips";
    EXPECT_EQ(r.xmax, 8000);
    EXPECT_EQ(r.ymax, 6000);
  }
  const struct {
    FlashColorTransformAlpha transform;
    // Rows list single characters in braces, so a zero byte at the end counts as part of the
    // string.
    std::string bytes;
  } transforms[] = {
      // HasAdd 0, HasMult 1, Nbits 1001, 011111111 three times, 001010100, 6 zero bits.
      {FlashColorTransformAlpha::Alpha(84), {'\x65', '\xFE', '\xFF', '\x7F', '\x95', '\x00'}},
      // No terms: 00 0001, padded.
      {FlashColorTransformAlpha::None(), {'\x04'}},
  };
  for (const auto& t : transforms) {
    FlashBuffer b;
    t.transform.Write(b);
    EXPECT_EQ(Bytes(b), t.bytes);
    const std::string bytes = Bytes(b);
    swf_test::BitReader in(bytes, 0, bytes.size());
    const swf_test::ColorTransform read = swf_test::ReadColorTransform(in);
    EXPECT_FALSE(read.hasAdd);
    EXPECT_EQ(in.Position(), t.bytes.size());
  }
}

// Two shapes share one movie: the first takes each kind of record and its field width, the second
// the older tag code and the rectangle helper.
TEST(FlashRecords, ShapesStateTheirStyleAndEdgeWidths) {
  FlashMovieFile file;
  auto shape = std::make_unique<FlashDefineShape3>(7, FlashRect(0, 0, 400, 400));
  shape->AddSolidFill(FlashColor(1, 2, 3, 40));
  shape->AddLineStyle(20, FlashColor(0, 0, 0));
  // Styles are closed before the first record is added, since the records' index widths follow
  // from the number of styles: one fill needs 1 bit, two need 2.
  shape->FinishStyles();
  FlashStyleChangeRecord::Change change;
  change.lineStyle = 1;
  change.fillStyle1 = 1;
  // 300 takes 9 bits and the sign one more, hence the 10 move bits expected below. The change
  // leaves fillStyle0 unset, and it must read back as absent.
  change.moveTo = {-300, 5};
  shape->AddRecord(std::make_unique<FlashStyleChangeRecord>(change));
  shape->AddRecord(std::make_unique<FlashStraightEdgeRecord>(0, -8000));
  shape->AddRecord(std::make_unique<FlashStraightEdgeRecord>(-320, 0));
  shape->AddRecord(std::make_unique<FlashStraightEdgeRecord>(3, -4));
  shape->AddRecord(std::make_unique<FlashStraightEdgeRecord>(0, 0));
  shape->AddRecord(std::make_unique<FlashStraightEdgeRecord>(65535, 0));
  shape->AddRecord(std::make_unique<FlashCurvedEdgeRecord>(-10, 20, 30, -1000));
  shape->AddRecord(std::make_unique<FlashEndShapeRecord>());
  file.AddTag(std::move(shape));
  auto two = std::make_unique<FlashDefineShape>(8, FlashRect(0, 0, 20, 20));
  two->AddFillStyle(std::make_unique<FlashSolidFill>(FlashColor(9, 9, 9)));
  two->AddFillStyle(std::make_unique<FlashSolidFill>(FlashColor(8, 8, 8)));
  two->FinishStyles();
  // The helper writes the whole outline, here with fill style 2: a style change, four edges and
  // the end record, the 6 records checked below. No end record is added by hand as it was for the
  // first shape.
  AddRectangle(*two, 0, 0, 20, 20, 2);
  file.AddTag(std::move(two));
  const swf_test::Movie movie = swf_test::Serialised(file);
  ASSERT_EQ(movie.error, "");
  // One tag more than the two added: the end tag that closes a movie.
  ASSERT_EQ(movie.tags.size(), 3u);
  EXPECT_EQ(movie.tags[0].code, 32);
  EXPECT_EQ(movie.tags[1].code, 2);

  const swf_test::Shape s = swf_test::ReadShape(movie, movie.tags[0]);
  ASSERT_EQ(s.error, "");
  EXPECT_EQ(s.id, 7);
  ASSERT_EQ(s.fills.size(), 1u);
  EXPECT_EQ(s.fills[0].rgba, 0x01020328u) << "code 32 writes the alpha";
  ASSERT_EQ(s.lines.size(), 1u);
  EXPECT_EQ(s.lines[0], std::make_pair(20, 0x000000FFu));
  EXPECT_EQ(s.fillBits, 1);
  EXPECT_EQ(s.lineBits, 1);
  // The style change, five straight edges, one curve and the end record.
  ASSERT_EQ(s.records.size(), 8u);
  EXPECT_EQ(s.records[0].moveX, -300);
  EXPECT_EQ(s.records[0].moveBits, 10);
  EXPECT_EQ(s.records[0].fill1, 1);
  EXPECT_EQ(s.records[0].line, 1);
  EXPECT_FALSE(s.records[0].fill0);
  // An edge along one axis states just that axis, and a general edge states both. The width again
  // covers the larger magnitude and a sign: 8000 gives 13 + 1 = 14, 320 gives 9 + 1 = 10 and 65535
  // gives 16 + 1 = 17. An edge of 0, 0 is written as a vertical one with 2 bits.
  const struct {
    bool general, vertical;
    int bits, dx, dy;
  } edges[] = {
      {false, true, 14, 0, -8000},  // field 12
      {false, false, 10, -320, 0},  {true, false, 4, 3, -4},
      {false, true, 2, 0, 0},  // the field's least width
      {false, false, 17, 65535, 0},
  };
  // Record 0 is the style change, so edge i is record 1 + i.
  for (std::size_t i = 0; i < std::size(edges); ++i) {
    const swf_test::ShapeRecord& r = s.records[1 + i];
    EXPECT_EQ(r.kind, swf_test::ShapeRecord::kStraight);
    EXPECT_EQ(r.general, edges[i].general) << i;
    EXPECT_EQ(r.vertical, edges[i].vertical) << i;
    EXPECT_EQ(r.numBits, edges[i].bits) << i;
    EXPECT_EQ(r.dx, edges[i].dx) << i;
    EXPECT_EQ(r.dy, edges[i].dy) << i;
  }
  EXPECT_EQ(s.records[6].kind, swf_test::ShapeRecord::kCurved);
  // The largest of the curve's four deltas sets one width for all: 1000 takes 10 bits, plus the
  // sign.
  EXPECT_EQ(s.records[6].numBits, 11);
  EXPECT_EQ(s.records[6].anchorDy, -1000);

  const swf_test::Shape r = swf_test::ReadShape(movie, movie.tags[1]);
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.fills[0].rgba, 0x090909FFu) << "code 2 writes no alpha";
  EXPECT_EQ(r.fillBits, 2);
  // No line style was added, so the line index takes no bits.
  EXPECT_EQ(r.lineBits, 0);
  ASSERT_EQ(r.records.size(), 6u);
  EXPECT_EQ(r.records[0].fill1, 2);
  EXPECT_EQ(r.records[0].line, 0) << "the rectangle states line style 0";
  // The outline starts at the right-hand side, x = 20, not at the origin.
  EXPECT_EQ(r.records[0].moveX, 20);
}

// What the format cannot state is refused, never wrapped into a different record.
TEST(FlashRecords, ValuesBeyondTheFormatsFieldsAreRefused) {
  // Each row is a call that must throw, wrapped so that the table can be built first. An edge
  // width is a 4-bit field holding the width less 2, so 17 bits is the most, and 65,536 would need
  // 18. Matrix and rectangle widths are 5-bit counts, at most 31; 1 << 30 would need 32. INT32_MIN
  // also has a magnitude that no int32 can hold.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"an edge of 65,536 twips", [] { FlashStraightEdgeRecord(0, 65536); }},
      {"a curve of 65,536 twips", [] { FlashCurvedEdgeRecord(0, 0, -65537, 0); }},
      {"a translation of 32 bits", [] { FlashMatrix::Translation(INT32_MAX, 0); }},
      {"a scale of 32 bits", [] { FlashMatrix(true, INT32_MIN, 0, false, 0, 0, 0, 0); }},
      {"a rectangle of 32 bits", [] { FlashRect(0, 0, 1 << 30, 0); }},
      {"a colour term of 16 bits", [] { FlashColorTransformAlpha::Alpha(40000); }},
      {"a frame count of 65,536",
       [] {
         FlashMovieFile file;
         FlashMovie movie(file);
         // The header's frame count has 16 bits, so 65,535 is the most. The refusal must come from
         // ShowFrame itself, as nothing is serialised here.
         for (int i = 0; i < 65536; ++i) movie.ShowFrame();
       }},
      {"a frame rate of 256",
       [] {
         FlashMovieFile file;
         FlashBuffer b;
         // The whole part of the frame rate is one byte, and it is checked when the movie is
         // serialised.
         file.Serialise(b, 20, 20, 256);
       }},
      {"a character id past 65,534",
       [] {
         FlashMovieFile file;
         FlashMovie movie(file);
         // Ids start at 1, so the 65,535th call would hand out 65,535, one past the last id
         // allowed.
         for (int i = 0; i < 65535; ++i) movie.NextCharacterId();
       }},
  };
  for (const auto& [what, make] : cases) EXPECT_THROW(make(), FlashBuildErrorException) << what;
  // The largest values that must still pass: 65,535 fills the 17 bits of an edge, and (1 << 30) -
  // 1 takes 30 bits and a sign, the 31 that a matrix can state.
  EXPECT_NO_THROW(FlashStraightEdgeRecord(0, -65535));
  EXPECT_NO_THROW(FlashMatrix::Translation(-((1 << 30) - 1), (1 << 30) - 1));
}

TEST(FlashRecords, TagsCarryTheirCodesAndBodies) {
  const auto place = [] {
    FlashPlaceObject2::Fields f;
    f.depth = 3;
    f.character = 9;
    // A ratio of 0 is still a stated ratio: the flags read 0x12, 0x10 for the ratio and 0x02 for
    // the character, and two zero bytes follow at the end.
    f.ratio = 0;
    return std::make_unique<FlashPlaceObject2>(f);
  };
  // Each label becomes a push action. SLIDE12 gives 96, the length 9 (a type byte, 7 letters and a
  // NUL), those bytes, and then the zero that ends the action list: 13 bytes in all.
  const auto doAction = [](std::initializer_list<std::string> labels) {
    auto tag = std::make_unique<FlashDoAction>();
    for (const std::string& label : labels)
      tag->AddAction(std::make_unique<FlashActionPush>(label));
    return tag;
  };
  // Numbers in the bodies are low byte first, so character 0x0203 reads 03 02 and clip depth 500
  // reads F4 01. Placement bodies open with flags: 0x42 is clip depth and character, 0x0D is move,
  // matrix and colour transform. Bodies holding NULs are given an explicit length. The bitmap
  // names an empty source of size 0, which leaves just its id and the marker bytes.
  const struct {
    const char* what;
    std::unique_ptr<FlashTag> tag;
    int code;
    std::string body;
  } cases[] = {
      {"ShowFrame", std::make_unique<FlashShowFrame>(), 1, ""},
      {"SetBackgroundColor", std::make_unique<FlashSetBackgroundColor>(FlashColor(1, 2, 3, 4)), 9,
       "\x01\x02\x03"},
      {"an empty DoAction", std::make_unique<FlashDoAction>(), 12, std::string(1, '\0')},
      {"a DoAction pushing SLIDE12", doAction({"SLIDE12"}), 12,
       std::string("\x96\x09\x00\x00SLIDE12\x00\x00", 13)},
      {"a bitmap", std::make_unique<FlashDefineBitsJpeg2>(5, "/dev/null", 0), 21,
       std::string("\x05\x00\xFF\xD9\xFF\xD8\xFF\xD9", 8)},
      {"a clip placement", FlashPlaceObject2::Clip(1, 0x0203, 500), 26,
       std::string("\x42\x01\x00\x03\x02\xF4\x01", 7)},
      {"a placement with a ratio", place(), 26, std::string("\x12\x03\x00\x09\x00\x00\x00", 7)},
      {"a move with a transform",
       FlashPlaceObject2::Move(10, FlashMatrix::Identity(), FlashColorTransformAlpha::None()), 26,
       std::string("\x0D\x0A\x00\x00\x04", 5)},
      {"RemoveObject2", std::make_unique<FlashRemoveObject2>(0x1234), 28, "\x34\x12"},
      {"FrameLabel", std::make_unique<FlashFrameLabel>("SLIDE3"), 43, std::string("SLIDE3\0", 7)},
  };
  for (const auto& c : cases) {
    FlashBuffer b;
    c.tag->Write(b);
    const std::string bytes = Bytes(b);
    ASSERT_GE(bytes.size(), 2u) << c.what;
    // A short tag header is one 16-bit word, low byte first, with the code above 6 bits of length.
    // FrameLabel is 43 x 64 + 7 = 0x0AC7, and shifting by 6 gives 43. These bodies are all under
    // 63 bytes, so the header is 2 bytes and the body starts at offset 2.
    EXPECT_EQ((std::uint8_t(bytes[0]) | std::uint8_t(bytes[1]) << 8) >> 6, c.code) << c.what;
    EXPECT_EQ(bytes.substr(2), c.body) << c.what;
  }
}

TEST(FlashRecords, AButtonPointsAtItsActionsAndSizesAllButTheLastCondition) {
  auto button = std::make_unique<FlashDefineButton2>(12, false);
  // The four flags run from hit test to up, so state 0 sets the last one and reads back as 1,
  // while state 3 sets the first and reads back as 8.
  for (int state = 0; state < 4; ++state)
    button->AddRecord(FlashButtonRecord(
        state == 3, state == 2, state == 1, state == 0, std::uint16_t(20 + state), 1,
        FlashMatrix::Identity(),
        state == 0 ? FlashColorTransformAlpha::Alpha(63) : FlashColorTransformAlpha::None()));
  auto first = std::make_unique<FlashButtonCondAction>();
  first->SetCondition(6);
  first->AddAction(std::make_unique<FlashActionPush>("next"));
  first->AddAction(std::make_unique<FlashActionGetVariable>());
  first->AddAction(std::make_unique<FlashActionGotoFrame2>(0));
  auto second = std::make_unique<FlashButtonCondAction>();
  // Conditions add up: 1 and 2 together read back as 0x0180, and the 10 after them changes
  // nothing.
  second->SetCondition(1);
  second->SetCondition(2);
  second->SetCondition(10);  // not a condition: nothing
  second->AddAction(std::make_unique<FlashActionStop>());
  second->AddAction(std::make_unique<FlashActionGotoFrame>(1));
  button->AddCondAction(std::move(first));
  button->AddCondAction(std::move(second));
  const swf_test::Movie movie = OneTag(std::move(button));
  ASSERT_EQ(movie.error, "");
  ASSERT_EQ(movie.tags[0].code, 34);
  const swf_test::Button b = swf_test::ReadButton(movie, movie.tags[0]);
  ASSERT_EQ(b.error, "");
  EXPECT_EQ(b.id, 12);
  EXPECT_EQ(b.flags, 0) << "a push button";
  ASSERT_EQ(b.records.size(), 4u);
  // The offset counts from its own field, so it is that field's 2 bytes plus the records.
  EXPECT_EQ(b.actionOffset, 2 + b.recordBytes);
  const int states[] = {1, 2, 4, 8};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(b.records[i].states, states[i]);
    EXPECT_EQ(b.records[i].character, 20 + i);
    EXPECT_EQ(b.records[i].depth, 1);
  }
  EXPECT_TRUE(b.records[0].transform.hasMultiply);
  EXPECT_EQ(b.records[0].transform.multiply[3], 63);
  EXPECT_FALSE(b.records[1].transform.hasMultiply);
  ASSERT_EQ(b.conditions.size(), 2u);
  // 2 + 2 + the actions (9 + 1 + 4) + 1.
  EXPECT_EQ(b.conditions[0].size, 19);
  EXPECT_EQ(b.conditions[0].conditions, 0x0008) << "released over the button";
  EXPECT_EQ(swf_test::ActionTexts(b.conditions[0].actions),
            (std::vector<std::string>{"96:next", "1C", "9F:00"}));
  // Size 0 marks the last entry, so a reader stops there instead of stepping on.
  EXPECT_EQ(b.conditions[1].size, 0) << "the last condition action";
  EXPECT_EQ(b.conditions[1].conditions, 0x0180);
  EXPECT_EQ(swf_test::ActionTexts(b.conditions[1].actions),
            (std::vector<std::string>{"07", "81:0100"}));
}

TEST(FlashMovie, CharacterIdsStartAtOneInEveryMovie) {
  // The second round would start at 3 if the counter were shared between movies rather than held
  // by each one.
  for (int round = 0; round < 2; ++round) {
    FlashMovieFile file;
    FlashMovie movie(file);
    EXPECT_EQ(movie.NextCharacterId(), 1);
    EXPECT_EQ(movie.NextCharacterId(), 2);
    swf_test::WriteAndRead(file, 40, 30, 1);
  }
}

TEST(FlashMovie, APictureIsABitmapAndAShapeFilledWithItAtOnePixelPerPixel) {
  FlashMovieFile file;
  FlashMovie movie(file);
  // Uses up id 1, so that the bitmap gets 2 and the shape 3, and a fixed id could not pass.
  // AddImage answers the shape's id, which is the one to place.
  movie.NextCharacterId();
  const FlashImageInfo red = swf_test::Fixture("red_16x12.jpg", 16, 12);
  const std::uint16_t id = movie.AddImage(red);
  EXPECT_EQ(id, 3);
  EXPECT_EQ(movie.GetImage(id).bitmapId, 2);
  EXPECT_EQ(movie.GetImage(id).path, red.path);
  EXPECT_EQ(movie.GetImage(99).width, 0) << "an unknown id has no picture";
  // The lookup of id 99 must not insert an empty entry, as a map's operator[] would.
  EXPECT_EQ(movie.ImageCount(), 1u) << "asking for it added none";

  const swf_test::Movie read = swf_test::WriteAndRead(file, 40, 30, 1);
  ASSERT_EQ(swf_test::CheckDisplayList(read), "");
  ASSERT_EQ(read.tags.size(), 3u);
  EXPECT_EQ(read.tags[0].code, 21);
  EXPECT_EQ(read.tags[0].length, red.size + 8);
  const swf_test::Shape shape = swf_test::ReadShape(read, read.tags[1]);
  ASSERT_EQ(shape.error, "");
  EXPECT_EQ(shape.bounds.xmax, 320);
  EXPECT_EQ(shape.bounds.ymax, 240);
  ASSERT_EQ(shape.fills.size(), 2u);
  EXPECT_EQ(shape.fills[0].type, 0x41);
  EXPECT_EQ(shape.fills[0].bitmap, 4095) << "the first fill names 4095, whatever the bitmap";
  EXPECT_EQ(shape.fills[0].matrix.scaleX, 655360);
  EXPECT_EQ(shape.fills[1].bitmap, 2);
  // The scale is 16.16 fixed point: 1310720 / 65536 = 20, so one bitmap pixel covers 20 twips,
  // which is one pixel on screen. The first fill's 655360 is 10, but the outline selects fill 2.
  EXPECT_EQ(shape.fills[1].matrix.scaleY, 1310720);
  EXPECT_EQ(shape.fillBits, 2);
  EXPECT_EQ(shape.records[0].fill1, 2);
  EXPECT_EQ(shape.records[0].moveX, 320);
  EXPECT_EQ(shape.records[0].moveY, 240);
}

TEST(FlashMovie, PicturesTooLargeOrInvalidAreNotAdded) {
  FlashMovieFile file;
  FlashMovie movie(file);
  FlashImageInfo invalid = swf_test::Fixture("red_16x12.jpg", 16, 0);
  // An invalid picture is answered with 0, which is no character's id since ids start at 1; one
  // that is too large throws instead.
  EXPECT_EQ(movie.AddImage(invalid), 0);
  FlashImageInfo huge = swf_test::Fixture("red_16x12.jpg", 3277, 100);
  try {
    movie.AddImage(huge);
    ADD_FAILURE() << "a picture of 3,277 pixels was taken";
  } catch (const FlashBuildErrorException& e) {
    EXPECT_EQ(e.FileName(), huge.path);
    EXPECT_NE(e.Reason().find("3276"), std::string::npos) << e.Reason();
  }
  // Both checks must come before the bitmap tag is added, or a refused picture would leave a
  // definition behind.
  EXPECT_EQ(file.TagCount(), 0u) << "nothing of the refused pictures was defined";
  // 3276 x 20 = 65,520 twips still fits an edge, while 3277 x 20 = 65,540 does not. The size comes
  // from the info, not from the 16 x 12 file behind it.
  EXPECT_NE(movie.AddImage(swf_test::Fixture("red_16x12.jpg", 3276, 3276)), 0);
}

TEST(FlashMovie, SlideLabelsNameThePicturesAndFallBackToTheLast) {
  FlashMovieFile file;
  FlashMovie movie(file);
  for (int i = 0; i < 5; ++i) movie.AddImage(swf_test::Fixture("blue_8x8.jpg", 8, 8));
  // Slides count from 1. Any number outside 1 to 5 gives the last label, so 0 serves as the slide
  // before the first, but 7 does not wrap to SLIDE1: a caller that wants the first slide after the
  // last has to ask for 1.
  const std::pair<int, const char*> cases[] = {{1, "SLIDE1"}, {3, "SLIDE3"},  {5, "SLIDE5"},
                                               {0, "SLIDE5"}, {-2, "SLIDE5"}, {7, "SLIDE5"}};
  for (const auto& [n, label] : cases) EXPECT_EQ(movie.SlideLabel(n), label) << n;
}

}  // namespace
