/*
 * Parses an SWF movie back from its bytes so that tests can check what the writer produced.
 * ReadMovie splits the file into header fields and a list of tags that hold offsets into
 * movie.bytes, and the tag readers later open a BitReader over one tag's body and decode it.
 * Failures are reported as text in an error string, which stays empty when all is well, and
 * CheckEnd makes a reader account for its tag to the last byte. CheckDisplayList ties these
 * together by replaying the tags in file order while tracking the defined characters and occupied
 * depths.
 */
#include "swf_reader.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>

namespace swf_test {

namespace {

std::string Hex(std::uint32_t value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

std::string At(const char* what, std::size_t offset) {
  return std::string(what) + " at byte " + std::to_string(offset);
}

// A colour of 3 bytes, or 4 with alpha, as 0xRRGGBBAA.
std::uint32_t ReadColor(BitReader& in, bool alpha) {
  // Each declarator is finished before the next starts, so the bytes are taken in file order.
  // Without alpha the colour is opaque: FF 00 00 gives 0xFF0000FF.
  const std::uint32_t r = in.U8(), g = in.U8(), b = in.U8();
  const std::uint32_t a = alpha ? in.U8() : 255;
  return r << 24 | g << 16 | b << 8 | a;
}

// A count byte of 0xFF announces a 16-bit count after it: FF 2C 01 means 300.
std::size_t ReadCount(BitReader& in) {
  const std::size_t count = in.U8();
  return count == 0xFF ? in.U16() : count;
}

// Catches both a reader that ran out of bytes and one that stopped early. Overrun is tested first,
// because after it the position no longer tells where the content ends.
std::string CheckEnd(const BitReader& in, const Tag& tag, const char* what) {
  if (in.Overrun()) return At(what, tag.offset) + " reads past its tag";
  if (in.Position() != tag.body + tag.length)
    return At(what, tag.offset) + " ends at byte " + std::to_string(in.Position()) +
           ", its tag at " + std::to_string(tag.body + tag.length);
  return {};
}

}  // namespace

// Takes bits from the highest of each byte down: from 0x78 (01111000), Bits(5) gives 15. Past the
// end it returns 0, stops advancing and sets a flag, so callers may read several fields and test
// Overrun once.
std::uint32_t BitReader::Bits(int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    if (bit_ >= end_) {
      overrun_ = true;
      return 0;
    }
    const auto byte = std::uint8_t(bytes_[std::size_t(bit_ / 8)]);
    value = value << 1 | ((byte >> (7 - bit_ % 8)) & 1);
    ++bit_;
  }
  return value;
}

// Extends the top bit of a two's complement field: 11110 in 5 bits is 30, and filling the higher
// bits with ones makes it -2. Widths 0 and 32 are kept out of the shifts, which would be undefined
// for them.
std::int32_t BitReader::Signed(int count) {
  const std::uint32_t value = Bits(count);
  if (count == 0) return 0;
  if (count < 32 && (value >> (count - 1)) & 1) return std::int32_t(value | (~0u << count));
  return std::int32_t(value);
}

std::uint32_t BitReader::U16() {
  // The low byte is read in its own statement because C++ does not fix the order in which the
  // operands of | are evaluated.
  const std::uint32_t low = U8();
  return low | U8() << 8;
}

std::uint32_t BitReader::U32() {
  const std::uint32_t low = U16();
  return low | U16() << 16;
}

std::string BitReader::String() {
  std::string text;
  for (;;) {
    const std::uint32_t c = U8();
    // The overrun test also ends the text when its zero byte is missing.
    if (overrun_ || c == 0) return text;
    text += char(c);
  }
}

// The pointers lead into this movie's `tags`, so they hold only while the movie lives and that
// vector is unchanged.
std::vector<const Tag*> Movie::Tags(int code) const {
  std::vector<const Tag*> found;
  for (const Tag& tag : tags)
    if (tag.code == code) found.push_back(&tag);
  return found;
}

int Movie::ShowFrames() const {
  // Code 1 is ShowFrame.
  return int(Tags(1).size());
}

// The tags read before a failure stay in the result beside the error.
Movie ReadMovie(const std::string& bytes) {
  Movie movie;
  movie.bytes = bytes;
  if (bytes.size() < 12) {
    movie.error = "shorter than any header";
    return movie;
  }
  movie.signature = bytes.substr(0, 3);
  BitReader in(movie.bytes, 3, bytes.size());
  movie.version = int(in.U8());
  movie.fileLength = in.U32();
  // One 5-bit width applies to the four edges that follow. A frame 8000 twips wide needs 14 bits,
  // since signed 14-bit values reach 8191.
  movie.frameBits = int(in.Bits(5));
  movie.xmin = in.Signed(movie.frameBits);
  movie.xmax = in.Signed(movie.frameBits);
  movie.ymin = in.Signed(movie.frameBits);
  movie.ymax = in.Signed(movie.frameBits);
  // The edges rarely fill their last byte, and the frame rate starts on the next whole one.
  in.Align();
  movie.rateFraction = int(in.U8());
  movie.rateInteger = int(in.U8());
  movie.frameCount = int(in.U16());
  movie.headerLength = in.Position();
  if (in.Overrun()) {
    movie.error = "the header runs past the file";
    return movie;
  }
  std::size_t position = movie.headerLength;
  while (position < bytes.size()) {
    Tag tag;
    tag.offset = position;
    if (position + 2 > bytes.size()) {
      movie.error = At("a tag header", position) + " is cut off";
      return movie;
    }
    BitReader header(movie.bytes, position, bytes.size());
    const std::uint32_t word = header.U16();
    // The upper 10 bits are the code and the lower 6 the length. The word 0x057F splits into code
    // 21 and length 63, and 63 means that the real length follows in 32 bits.
    tag.code = int(word >> 6);
    tag.length = word & 63;
    if (tag.length == 63) {
      tag.longForm = true;
      tag.length = header.U32();
    }
    tag.body = header.Position();
    // The sum is taken in 64 bits so that a huge length cannot wrap round and seem to fit.
    if (header.Overrun() || tag.body + std::uint64_t(tag.length) > bytes.size()) {
      movie.error = At("a tag", position) + " runs past the file";
      return movie;
    }
    movie.tags.push_back(tag);
    position = tag.body + tag.length;
    // Reading stops at the End tag even if bytes remain, which lets the checks below report them.
    if (tag.code == 0) break;
  }
  // Only the first mismatch is reported. The header's length is compared last, once the tags are
  // known to fill the file exactly.
  if (movie.tags.empty() || movie.tags.back().code != 0)
    movie.error = "no End tag";
  else if (position != bytes.size())
    movie.error = std::to_string(bytes.size() - position) + " bytes after the End tag";
  else if (movie.fileLength != bytes.size())
    movie.error = "the header says " + std::to_string(movie.fileLength) + " bytes, the file has " +
                  std::to_string(bytes.size());
  return movie;
}

Movie ReadMovieFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return ReadMovie(bytes);
}

// A matrix starts and ends on a byte boundary. Scale and rotation are optional, each behind its
// own flag bit, but the translation is always present: with neither option and a zero-width
// translation it takes 1 + 1 + 5 bits, padded to one byte.
Matrix ReadMatrix(BitReader& in) {
  Matrix m;
  in.Align();
  m.hasScale = in.Bits(1);
  if (m.hasScale) {
    m.scaleBits = int(in.Bits(5));
    m.scaleX = in.Signed(m.scaleBits);
    m.scaleY = in.Signed(m.scaleBits);
  }
  m.hasRotate = in.Bits(1);
  if (m.hasRotate) {
    m.rotateBits = int(in.Bits(5));
    m.skew0 = in.Signed(m.rotateBits);
    m.skew1 = in.Signed(m.rotateBits);
  }
  m.translateBits = int(in.Bits(5));
  m.translateX = in.Signed(m.translateBits);
  m.translateY = in.Signed(m.translateBits);
  in.Align();
  return m;
}

// The add flag comes before the multiply flag, yet the multiply terms are stored first. Each loop
// reads as many terms as its array holds.
ColorTransform ReadColorTransform(BitReader& in) {
  ColorTransform t;
  in.Align();
  t.hasAdd = in.Bits(1);
  t.hasMultiply = in.Bits(1);
  t.bits = int(in.Bits(4));
  if (t.hasMultiply)
    for (std::int32_t& term : t.multiply) term = in.Signed(t.bits);
  if (t.hasAdd)
    for (std::int32_t& term : t.add) term = in.Signed(t.bits);
  in.Align();
  return t;
}

Rect ReadRect(BitReader& in) {
  Rect r;
  in.Align();
  r.bits = int(in.Bits(5));
  r.xmin = in.Signed(r.bits);
  r.xmax = in.Signed(r.bits);
  r.ymin = in.Signed(r.bits);
  r.ymax = in.Signed(r.bits);
  in.Align();
  return r;
}

Shape ReadShape(const Movie& movie, const Tag& tag) {
  Shape shape;
  // Code 32 is DefineShape3, whose colours carry an alpha byte.
  const bool alpha = tag.code == 32;
  BitReader in(movie.bytes, tag.body, tag.body + tag.length);
  shape.id = std::uint16_t(in.U16());
  shape.bounds = ReadRect(in);
  const std::size_t fills = ReadCount(in);
  for (std::size_t i = 0; i < fills && !in.Overrun(); ++i) {
    FillStyle fill;
    fill.type = int(in.U8());
    if (fill.type == 0x00) {
      fill.rgba = ReadColor(in, alpha);
    } else if (fill.type >= 0x40 && fill.type <= 0x43) {
      fill.bitmap = std::uint16_t(in.U16());
      fill.matrix = ReadMatrix(in);
    } else {
      // The length of an unknown fill is not known, so nothing after it could be found.
      shape.error = At("a fill style of an unexpected type", tag.offset);
      return shape;
    }
    shape.fills.push_back(fill);
  }
  const std::size_t lines = ReadCount(in);
  for (std::size_t i = 0; i < lines && !in.Overrun(); ++i) {
    // The width is read in its own statement, since function arguments have no fixed order of
    // evaluation and the colour might otherwise be read first.
    const int width = int(in.U16());
    shape.lines.emplace_back(width, ReadColor(in, alpha));
  }
  // These widths apply to every style change below, which is why a shape that brings new styles is
  // refused: it would replace them.
  shape.fillBits = int(in.Bits(4));
  shape.lineBits = int(in.Bits(4));
  while (!in.Overrun()) {
    ShapeRecord record;
    // The first bit separates style changes and the end (0) from edges (1). All five flag bits at
    // 0 mean the end.
    if (in.Bits(1) == 0) {
      const std::uint32_t flags = in.Bits(5);
      if (flags == 0) {
        record.kind = ShapeRecord::kEnd;
        shape.records.push_back(record);
        break;
      }
      if (flags & 16) {
        shape.error = At("a shape with new styles (not read here)", tag.offset);
        return shape;
      }
      record.kind = ShapeRecord::kStyle;
      record.moveTo = flags & 1;
      if (record.moveTo) {
        record.moveBits = int(in.Bits(5));
        record.moveX = in.Signed(record.moveBits);
        record.moveY = in.Signed(record.moveBits);
      }
      // The fields follow in the order of their flag bits, move first, and an absent one takes up
      // no bits.
      if (flags & 2) record.fill0 = int(in.Bits(shape.fillBits));
      if (flags & 4) record.fill1 = int(in.Bits(shape.fillBits));
      if (flags & 8) record.line = int(in.Bits(shape.lineBits));
    } else if (in.Bits(1) == 1) {
      record.kind = ShapeRecord::kStraight;
      // The stored width is two less than the real one, so 4 bits cover widths from 2 to 17.
      record.numBits = int(in.Bits(4)) + 2;
      record.general = in.Bits(1);
      if (record.general) {
        record.dx = in.Signed(record.numBits);
        record.dy = in.Signed(record.numBits);
      } else {
        // A horizontal or vertical line stores a single delta, and this bit says which; the other
        // keeps its default.
        record.vertical = in.Bits(1);
        (record.vertical ? record.dy : record.dx) = in.Signed(record.numBits);
      }
    } else {
      record.kind = ShapeRecord::kCurved;
      record.numBits = int(in.Bits(4)) + 2;
      record.dx = in.Signed(record.numBits);
      record.dy = in.Signed(record.numBits);
      record.anchorDx = in.Signed(record.numBits);
      record.anchorDy = in.Signed(record.numBits);
    }
    shape.records.push_back(record);
  }
  in.Align();
  // Missing bits read as 0, so a shape cut off between records can seem to have an end record.
  // CheckEnd then reports the overrun.
  if (shape.records.empty() || shape.records.back().kind != ShapeRecord::kEnd)
    shape.error = At("a shape without its end record", tag.offset);
  else
    shape.error = CheckEnd(in, tag, "a shape");
  return shape;
}

Placement ReadPlacement(const Movie& movie, const Tag& tag) {
  Placement p;
  BitReader in(movie.bytes, tag.body, tag.body + tag.length);
  // Each flag bit announces one optional field, and the fields follow in the order read here.
  // Skipping one that is present would shift all those after it.
  p.flags = int(in.U8());
  p.move = p.flags & 0x01;
  p.depth = std::uint16_t(in.U16());
  if (p.flags & 0x02) p.character = std::uint16_t(in.U16());
  if (p.flags & 0x04) p.matrix = ReadMatrix(in);
  if (p.flags & 0x08) p.transform = ReadColorTransform(in);
  if (p.flags & 0x10) p.ratio = std::uint16_t(in.U16());
  // The name is read only to step over it.
  if (p.flags & 0x20) in.String();
  if (p.flags & 0x40) p.clipDepth = std::uint16_t(in.U16());
  if (p.flags & 0x80)
    p.error = At("a placement with clip actions", tag.offset);
  else
    p.error = CheckEnd(in, tag, "a placement");
  return p;
}

// Reads up to the zero byte that ends the actions. `error` is written only on failure, so callers
// pass it in empty and test it afterwards.
std::vector<Action> ReadActions(BitReader& in, std::string* error) {
  std::vector<Action> actions;
  for (;;) {
    Action action;
    action.code = int(in.U8());
    if (in.Overrun()) {
      *error = "actions without their end byte";
      return actions;
    }
    if (action.code == 0) return actions;
    // Only codes from 0x80 up carry a length and data; lower ones are a single byte.
    if (action.code >= 0x80) {
      const std::uint32_t length = in.U16();
      for (std::uint32_t i = 0; i < length && !in.Overrun(); ++i) action.data += char(in.U8());
      if (action.code == 0x96) {
        // The data must be a type byte 0, the text and a closing zero. For "abc" that is 5 bytes,
        // of which the middle 3 are kept; 2 bytes give an empty string.
        if (action.data.size() < 2 || action.data[0] != 0 || action.data.back() != 0) {
          *error = "a push that is not one terminated string";
          return actions;
        }
        action.pushed = action.data.substr(1, action.data.size() - 2);
      }
    }
    actions.push_back(action);
  }
}

std::vector<Action> ReadDoAction(const Movie& movie, const Tag& tag, std::string* error) {
  BitReader in(movie.bytes, tag.body, tag.body + tag.length);
  auto actions = ReadActions(in, error);
  // The end is checked only after a full read, so that an earlier error is not overwritten.
  if (error->empty()) *error = CheckEnd(in, tag, "a DoAction");
  return actions;
}

// Gives one short line for each action for tests to compare: a push of "abc" becomes "96:abc",
// code 0x81 with the data 05 00 becomes "81:0500", and a bare code 0x06 becomes "06".
std::vector<std::string> ActionTexts(const std::vector<Action>& actions) {
  std::vector<std::string> texts;
  for (const Action& action : actions) {
    std::string text = Hex(std::uint32_t(action.code), 2);
    if (action.code == 0x96) {
      text += ":" + action.pushed;
    } else if (!action.data.empty()) {
      text += ":";
      for (const char c : action.data) text += Hex(std::uint8_t(c), 2);
    }
    texts.push_back(text);
  }
  return texts;
}

Button ReadButton(const Movie& movie, const Tag& tag) {
  Button button;
  BitReader in(movie.bytes, tag.body, tag.body + tag.length);
  button.id = std::uint16_t(in.U16());
  button.flags = int(in.U8());
  button.actionOffset = std::uint16_t(in.U16());
  const std::size_t recordsStart = in.Position();
  for (;;) {
    const std::uint32_t first = in.U8();
    if (in.Overrun()) {
      button.error = At("button records without their end", tag.offset);
      return button;
    }
    if (first == 0) break;
    // The low four bits are the button states. Higher bits would announce further fields that are
    // not decoded here.
    if (first & 0xF0) {
      button.error = At("a button record with flags beyond its states", tag.offset);
      return button;
    }
    ButtonRecord record;
    record.states = int(first);
    record.character = std::uint16_t(in.U16());
    record.depth = std::uint16_t(in.U16());
    record.matrix = ReadMatrix(in);
    record.transform = ReadColorTransform(in);
    button.records.push_back(record);
  }
  button.recordBytes = in.Position() - recordsStart;
  // The offset counts from its own two bytes, and recordBytes includes the zero byte ending the
  // records. Records of 20 bytes with that zero thus need an offset of 22.
  if (button.actionOffset != 2 + button.recordBytes) {
    button.error = At("a button whose action offset misses its actions", tag.offset);
    return button;
  }
  for (;;) {
    const std::size_t start = in.Position();
    CondAction condition;
    condition.size = std::uint16_t(in.U16());
    condition.conditions = std::uint16_t(in.U16());
    condition.actions = ReadActions(in, &button.error);
    if (!button.error.empty()) return button;
    button.conditions.push_back(condition);
    // A size of 0 marks the last condition, so its length is not compared; CheckEnd below covers
    // it.
    if (condition.size == 0) break;
    // The size includes its own two bytes and the two of the conditions. With one single-byte
    // action and the end byte it is 2 + 2 + 2 = 6.
    if (in.Position() - start != condition.size) {
      button.error = At("a condition action whose size misses its end", tag.offset);
      return button;
    }
  }
  button.error = CheckEnd(in, tag, "a button");
  return button;
}

// Returns the first problem found, or an empty string. `finalDepths` may be null and is filled
// only when the whole movie passes.
std::string CheckDisplayList(const Movie& movie, std::map<int, int>* finalDepths) {
  if (!movie.error.empty()) return movie.error;
  // Bitmap fills must name an id from `bitmaps`, while placements and buttons accept any defined
  // character. Both sets grow in tag order, so using something before its definition is an error.
  std::set<int> defined, bitmaps;
  std::map<int, int> depths;  // depth -> character
  for (const Tag& tag : movie.tags) {
    switch (tag.code) {
      case 21: {
        BitReader in(movie.bytes, tag.body, tag.body + tag.length);
        const int id = int(in.U16());
        defined.insert(id);
        bitmaps.insert(id);
        break;
      }
      case 2:
      case 32: {
        const Shape shape = ReadShape(movie, tag);
        if (!shape.error.empty()) return shape.error;
        for (const FillStyle& fill : shape.fills)
          if (fill.type >= 0x40 && fill.bitmap != 4095 && !bitmaps.count(fill.bitmap))
            return At("a fill of an undefined bitmap", tag.offset);
        // insert reports false in `second` when the id was already there, so one call both tests
        // and records it.
        if (!defined.insert(shape.id).second) return At("a character defined twice", tag.offset);
        break;
      }
      case 34: {
        const Button button = ReadButton(movie, tag);
        if (!button.error.empty()) return button.error;
        for (const ButtonRecord& record : button.records)
          if (!defined.count(record.character))
            return At("a button of an undefined character", tag.offset);
        if (!defined.insert(button.id).second) return At("a character defined twice", tag.offset);
        break;
      }
      case 26: {
        const Placement p = ReadPlacement(movie, tag);
        if (!p.error.empty()) return p.error;
        // A placement with a character needs a free depth unless its move flag is set, in which
        // case it replaces the character there. One without a character only changes what the
        // depth already holds.
        if (p.character) {
          if (!defined.count(*p.character))
            return At("a placement of an undefined character", tag.offset);
          if (!p.move && depths.count(p.depth))
            return At(("a placement on the taken depth " + std::to_string(p.depth)).c_str(),
                      tag.offset);
          depths[p.depth] = *p.character;
        } else if (!depths.count(p.depth)) {
          // The temporary string lives until the end of the whole expression, long enough for At
          // to copy its text.
          return At(("a move of the empty depth " + std::to_string(p.depth)).c_str(), tag.offset);
        }
        break;
      }
      case 28: {
        BitReader in(movie.bytes, tag.body, tag.body + tag.length);
        const int depth = int(in.U16());
        // erase returns how many entries it removed, so 0 means that nothing stood at that depth.
        if (!depths.erase(depth))
          return At(("a removal of the empty depth " + std::to_string(depth)).c_str(), tag.offset);
        if (const std::string e = CheckEnd(in, tag, "a removal"); !e.empty()) return e;
        break;
      }
      case 12: {
        std::string error;
        ReadDoAction(movie, tag, &error);
        if (!error.empty()) return error;
        break;
      }
      case 43:
        // The length is tested first, because an empty tag has no last byte of its own to look at.
        if (tag.length == 0 || movie.bytes[tag.body + tag.length - 1] != 0)
          return At("a label without its zero byte", tag.offset);
        break;
      default:
        break;
    }
  }
  if (finalDepths) *finalDepths = depths;
  return {};
}

}  // namespace swf_test
