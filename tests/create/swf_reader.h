#pragma once
// The tests' own SWF reader, written from the file format and independent of the writer: the
// header, the tag framing, and the records the slide-show movie uses, read bit by bit. Every
// read is bounded by the bytes there; a fault is kept as a text, never a crash.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace swf_test {

class BitReader {
 public:
  BitReader(const std::string& bytes, std::size_t begin, std::size_t end)
      : bytes_(bytes), bit_(std::uint64_t(begin) * 8), end_(std::uint64_t(end) * 8) {}
  // The reader keeps a reference: never to a temporary.
  BitReader(std::string&&, std::size_t, std::size_t) = delete;

  std::uint32_t Bits(int count);
  std::int32_t Signed(int count);
  void Align() { bit_ = (bit_ + 7) / 8 * 8; }
  std::uint32_t U8() { return Align(), Bits(8); }
  std::uint32_t U16();
  std::uint32_t U32();
  std::string String();  // up to its zero byte
  // The byte the next aligned read starts at.
  std::size_t Position() const { return std::size_t((bit_ + 7) / 8); }
  bool Overrun() const { return overrun_; }

 private:
  const std::string& bytes_;
  std::uint64_t bit_, end_;
  bool overrun_ = false;
};

struct Tag {
  int code = 0;
  std::uint32_t length = 0;
  std::size_t offset = 0;  // of the header
  std::size_t body = 0;    // of the body
  bool longForm = false;
};

struct Movie {
  std::string bytes;
  std::string signature;
  int version = 0;
  std::uint32_t fileLength = 0;
  int frameBits = 0;
  std::int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  int rateFraction = 0, rateInteger = 0;
  int frameCount = 0;
  std::size_t headerLength = 0;
  std::vector<Tag> tags;  // the End tag included
  std::string error;      // the first fault of the framing, empty when none

  std::vector<const Tag*> Tags(int code) const;
  int ShowFrames() const;
  std::string Body(const Tag& tag) const { return bytes.substr(tag.body, tag.length); }
};

// The file's bytes read; `error` says the first thing that is wrong with its framing.
Movie ReadMovie(const std::string& bytes);
Movie ReadMovieFile(const std::string& path);

struct Matrix {
  bool hasScale = false, hasRotate = false;
  int scaleBits = 0, rotateBits = 0, translateBits = 0;
  std::int32_t scaleX = 0, scaleY = 0, skew0 = 0, skew1 = 0, translateX = 0, translateY = 0;
};
Matrix ReadMatrix(BitReader& in);

struct ColorTransform {
  bool hasAdd = false, hasMultiply = false;
  int bits = 0;
  std::int32_t multiply[4] = {}, add[4] = {};
};
ColorTransform ReadColorTransform(BitReader& in);

struct Rect {
  int bits = 0;
  std::int32_t xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};
Rect ReadRect(BitReader& in);

struct FillStyle {
  int type = -1;
  std::uint32_t rgba = 0;  // solid fills: 0xRRGGBBAA (AA 255 without alpha)
  std::uint16_t bitmap = 0;
  Matrix matrix;
};

struct ShapeRecord {
  enum Kind { kStyle, kStraight, kCurved, kEnd } kind = kEnd;
  int numBits = 0;      // edges: the stated width
  bool moveTo = false;  // style change
  std::int32_t moveX = 0, moveY = 0;
  int moveBits = 0;
  std::optional<int> fill0, fill1, line;
  std::int32_t dx = 0, dy = 0;              // straight; curved: the control deltas
  std::int32_t anchorDx = 0, anchorDy = 0;  // curved
  bool general = false, vertical = false;   // straight
};

struct Shape {
  std::uint16_t id = 0;
  Rect bounds;
  std::vector<FillStyle> fills;
  std::vector<std::pair<int, std::uint32_t>> lines;  // width, rgba
  int fillBits = 0, lineBits = 0;
  std::vector<ShapeRecord> records;
  std::string error;  // empty when the body reads exactly to its end
};
// A DefineShape (2) or DefineShape3 (32) tag.
Shape ReadShape(const Movie& movie, const Tag& tag);

struct Placement {
  int flags = 0;
  bool move = false;
  std::uint16_t depth = 0;
  std::optional<std::uint16_t> character, ratio, clipDepth;
  std::optional<Matrix> matrix;
  std::optional<ColorTransform> transform;
  std::string error;
};
Placement ReadPlacement(const Movie& movie, const Tag& tag);

struct Action {
  int code = 0;
  std::string data;    // the bytes after a length field
  std::string pushed;  // ActionPush of a string: the string
};
// Action records up to their end byte; `error` set when they do not end there.
std::vector<Action> ReadActions(BitReader& in, std::string* error);
std::vector<Action> ReadDoAction(const Movie& movie, const Tag& tag, std::string* error);
// "06", "1C", "96:prev", "9F:00", "81:0100": one text per action, for comparisons.
std::vector<std::string> ActionTexts(const std::vector<Action>& actions);

struct ButtonRecord {
  int states = 0;  // hit-test 8, down 4, over 2, up 1
  std::uint16_t character = 0, depth = 0;
  Matrix matrix;
  ColorTransform transform;
};
struct CondAction {
  std::uint16_t size = 0, conditions = 0;
  std::vector<Action> actions;
};
struct Button {
  std::uint16_t id = 0;
  int flags = 0;
  std::uint16_t actionOffset = 0;
  std::size_t recordBytes = 0;  // the records and their end byte
  std::vector<ButtonRecord> records;
  std::vector<CondAction> conditions;
  std::string error;
};
Button ReadButton(const Movie& movie, const Tag& tag);

// Walks the display list as a player would and says the first fault: a character placed
// before it is defined, a placement on a taken depth, a move or removal of an empty depth, a
// fill naming a bitmap not defined (4095 excepted: the picture shapes' unused first fill), a
// record that does not read to its tag's end. Empty when there is none.
// `depths` (when given) receives what stands at each depth after the last tag.
std::string CheckDisplayList(const Movie& movie, std::map<int, int>* depths = nullptr);

}  // namespace swf_test
