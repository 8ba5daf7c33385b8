// The bit and byte buffer every SWF record goes through: field widths, bit packing and
// alignment read back by the tests' own reader, the two tag header forms, splices moved with
// their bytes, and spliced files copied in their place when the buffer is written out.
#include "create/swf/flash_buffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "create/swf/flash_build_error.h"
#include "create/swf/flash_movie_file.h"
#include "swf_fixtures.h"
#include "swf_reader.h"
#include "test_env.h"

namespace {

using create::BitWidth;
using create::FlashBuffer;
using create::SignedWidth;

std::string Committed(const FlashBuffer& buffer) {
  return {buffer.Bytes().begin(), buffer.Bytes().end()};
}

TEST(FlashBuffer, BitWidthsFollowTheMagnitudeOfEachValue) {
  const struct {
    std::uint64_t value;
    int extra, width;
  } cases[] = {
      {0, 0, 0},
      {1, 0, 1},
      {2, 0, 2},
      {255, 0, 8},
      {256, 0, 9},
      {8000, 0, 13},
      {0xFFFFFFFFu, 0, 32},
      {std::uint64_t(1) << 32, 0, 33},
      {0, 1, 1},
      {1, 1, 2},
      {65535, 1, 17},
      {65536, 1, 18},
  };
  for (const auto& c : cases)
    EXPECT_EQ(BitWidth(c.value, c.extra), c.width) << c.value << " + " << c.extra;
  EXPECT_EQ(create::MaxAbs4(3, -9, 4, 0), 9u);
  EXPECT_EQ(create::MaxAbs4(INT32_MIN, 0, 0, 0), std::uint64_t(1) << 31);
}

// Every boundary value of every width, written at the signed width the format's records give
// it, each behind a 3-bit marker so that no field starts on a byte: the reader gets each back.
TEST(FlashBuffer, SignedFieldsAtEveryWidthBoundaryReadBack) {
  struct Field {
    std::int64_t value;
    int width;  // one more than the magnitude needs
  };
  std::vector<Field> fields = {{0, 1}, {1, 2}, {-1, 2}};
  for (int n = 1; n <= 30; ++n) {
    fields.push_back({(std::int64_t(1) << n) - 1, n + 1});
    fields.push_back({-(std::int64_t(1) << n), n + 2});
  }
  FlashBuffer buffer;
  int bits = 0;
  for (const Field& f : fields) {
    ASSERT_EQ(SignedWidth(f.value), f.width) << f.value;
    buffer.WriteBits(5, 3);
    buffer.WriteBits(f.value, f.width);
    bits += 3 + f.width;
  }
  buffer.WriteBits(1, 1);  // the last bit of a partial byte, then zeros to the boundary
  buffer.Align();
  ++bits;
  const std::string bytes = Committed(buffer);
  ASSERT_EQ(bytes.size(), std::size_t((bits + 7) / 8));
  swf_test::BitReader in(bytes, 0, bytes.size());
  for (const Field& f : fields) {
    EXPECT_EQ(in.Bits(3), 5u);
    EXPECT_EQ(in.Signed(f.width), f.value) << "width " << f.width;
  }
  EXPECT_EQ(in.Bits(1), 1u);
  EXPECT_EQ(in.Bits(-bits & 7), 0u) << "the padding of the last byte is zero";
  EXPECT_FALSE(in.Overrun());
}

TEST(FlashBuffer, ValuesAreCutToTheirWidthAndIntegersGoLowByteFirstWithoutAligning) {
  FlashBuffer buffer;
  buffer.WriteBits(-1, 3);     // 111
  buffer.WriteBits(0x1FF, 5);  // the low 5 bits: 11111
  buffer.WriteBits(0, 0);      // nothing
  buffer.WriteU16(0xABCD);     // aligned here by the 8 bits before
  buffer.WriteBits(1, 1);
  buffer.WriteU16(0x8001);  // straddles bytes: not aligned first
  buffer.Align();
  buffer.Align();  // a second align adds nothing
  buffer.WriteU32(0x01020304);
  buffer.WriteString("ab", true);
  buffer.WriteString("c", false);
  // 1, then 0x01 and 0x80 from the second bit on: 10000000 11000000 0(0000000).
  const std::string expected = {'\xFF', '\xCD', '\xAB', '\x80', '\xC0', '\x00', '\x04',
                                '\x03', '\x02', '\x01', 'a',    'b',    '\0',   'c'};
  EXPECT_EQ(Committed(buffer), expected);
}

TEST(FlashBuffer, TagHeadersTakeTheLongFormAbove62Bytes) {
  const struct {
    int code;
    std::uint64_t length;
    std::string header;
  } cases[] = {
      {1, 0, {'\x40', '\x00'}},
      {12, 62, {'\x3E', '\x03'}},
      {12, 63, {'\x3F', '\x03', '\x3F', '\0', '\0', '\0'}},
      {21, 64, {'\x7F', '\x05', '\x40', '\0', '\0', '\0'}},
      {21, 0x12345678, {'\x7F', '\x05', '\x78', '\x56', '\x34', '\x12'}},
  };
  for (const auto& c : cases) {
    FlashBuffer buffer;
    buffer.WriteTagHeader(c.code, c.length, nullptr);
    EXPECT_EQ(Committed(buffer), c.header) << c.length;
  }
  FlashBuffer tooLong;
  EXPECT_THROW(tooLong.WriteTagHeader(21, std::uint64_t(1) << 32, nullptr),
               create::FlashBuildErrorException);
}

TEST(FlashBuffer, AppendingMovesSplicesToTheirPlaceAmongTheBytes) {
  FlashBuffer body;
  body.WriteU8(1);
  body.AddSplice(5, "first");
  body.WriteU16(2);
  body.AddSplice(7, "second");
  FlashBuffer movie;
  movie.WriteU8(9);
  movie.WriteTagHeader(21, body.Length(), &body);
  EXPECT_EQ(body.Length(), 3u) << "the splices left the appended buffer";
  EXPECT_TRUE(body.Splices().empty());
  ASSERT_EQ(movie.Splices().size(), 2u);
  // 1 byte before, the short header (2 bytes for 15), then the body's own bytes before each.
  EXPECT_EQ(movie.Splices()[0].offset, 1u + 2u + 1u);
  EXPECT_EQ(movie.Splices()[1].offset, 1u + 2u + 3u);
  EXPECT_EQ(movie.Splices()[1].path, "second");
  EXPECT_EQ(movie.Length(), 1u + 2u + 3u + 5u + 7u);
}

// The first `count` bytes of each file go in its place, read when the buffer is written.
TEST(FlashBuffer, WritingCopiesEachSplicedFileInItsPlace) {
  const auto folder = picora::test::MakeTempDir("splices");
  picora::test::WriteFile(folder / "a", "AAAA");
  picora::test::WriteFile(folder / "b", "BBBBBBBB");
  FlashBuffer buffer;
  buffer.WriteString("<", false);
  buffer.AddSplice(4, (folder / "a").string());
  buffer.WriteString("|", false);
  buffer.AddSplice(3, (folder / "b").string());
  buffer.AddSplice(0, (folder / "b").string());
  buffer.WriteString(">", false);
  const auto out = folder / "out";
  const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  buffer.WriteToFile(fd, out.string());
  ::close(fd);
  EXPECT_EQ(picora::test::ReadFile(out), "<AAAA|BBB>");
  EXPECT_EQ(buffer.Length(), 10u);
}

TEST(FlashMovieFile, AMovieWithoutTagsIsTheHeaderAndTheEndTag) {
  create::FlashMovieFile file;
  const swf_test::Movie movie = swf_test::WriteAndRead(file, 400, 300, 12);
  ASSERT_EQ(movie.error, "");
  EXPECT_EQ(movie.bytes.size(), 31u);
  EXPECT_EQ(movie.signature, "FWS");
  EXPECT_EQ(movie.version, 4);
  EXPECT_EQ(movie.headerLength, 29u);
  EXPECT_EQ(movie.frameBits, 31) << "always 31, not the width the size needs";
  EXPECT_EQ(movie.xmax, 8000);
  EXPECT_EQ(movie.ymax, 6000);
  EXPECT_EQ(movie.rateFraction, 0);
  EXPECT_EQ(movie.rateInteger, 12);
  EXPECT_EQ(movie.frameCount, 0);
  ASSERT_EQ(movie.tags.size(), 1u);
  EXPECT_EQ(movie.tags[0].code, 0);
}

}  // namespace
