// The text a user reads for a decoder metadata item: each tag's rule, the flash and comment
// rules, the general rule by type, the buffer-fit rule, and the texts of real files tagged by
// exiftool (and the exiv2 tool) as the bundled codec hands them over.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "bundled_codec_host.h"
#include "foundation/util/format_helpers.h"
#include "plugins/image/image.h"
#include "plugins/image/metadata.h"
#include "resources/strings.h"
#include "test_env.h"

namespace picora::test {
namespace {

using plugins::MetadataItem;

template <typename T>
MetadataItem Make(uint16_t tag, uint16_t type, std::vector<T> values) {
  // Six uint32_t values of type RATIONAL are 24 bytes / 8 = 3 components, which is how the GPS
  // rows get degrees, minutes and seconds. A type without a size would divide by zero.
  const uint32_t count = uint32_t(values.size() * sizeof(T) / plugins::MetadataTypeSize(type));
  return MetadataItem(tag, type, count, values.data());
}

// One component per byte. Content with zeros inside must arrive as a std::string built with an
// explicit length, since a bare literal would stop at the first zero.
MetadataItem Bytes(uint16_t tag, uint16_t type, const std::string& bytes) {
  return MetadataItem(tag, type, uint32_t(bytes.size()), bytes.data());
}

// Expected words are loaded by id, so the tests pin which string is chosen and not how it is
// worded.
std::string S(UINT id) {
  return resources::LoadString(id);
}

// The expected text is a std::string because many rows join loaded strings with literals.
struct Case {
  const char* what;
  MetadataItem item;
  std::string text;
};

template <size_t N>
void ExpectTexts(const Case (&cases)[N]) {
  // EXPECT_EQ lets the loop go on after a mismatch, and the trace names the row, so one run
  // reports all the wrong texts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.item.FormatText(), c.text);
  }
}

// Each tag's rule holds only for the type it expects. An exposure stored as SHORT falls back to
// the general rule and loses its unit.
TEST(MetadataItemText, PhotographicValues) {
  // Exposure stays a fraction when the numerator is 1, while 10/2500 is divided out to 0.004.
  // Aperture values are powers of the square root of 2, so 3 gives 2.83, shown as f/2.8; the
  // f-number tag is a plain quotient. Shutter values are negated powers of 2: 8 gives 1/256 s and
  // -1 gives 2 s, with the minus sign allowed in either half. A distance of 0 and one of
  // 0xFFFFFFFF have words of their own.
  const Case cases[] = {
      {"exposure 1/250", Make<uint32_t>(33434, PI_TYPE_RATIONAL, {1, 250}), "1/250 s"},
      {"exposure 10/2500", Make<uint32_t>(33434, PI_TYPE_RATIONAL, {10, 2500}), "0.004 s"},
      {"exposure 10/1", Make<uint32_t>(33434, PI_TYPE_RATIONAL, {10, 1}), "10 s"},
      {"exposure 1/0", Make<uint32_t>(33434, PI_TYPE_RATIONAL, {1, 0}), S(35407) + " s"},
      {"f-number 28/10", Make<uint32_t>(33437, PI_TYPE_RATIONAL, {28, 10}), "f/2.8"},
      {"aperture 2/1", Make<uint32_t>(37378, PI_TYPE_RATIONAL, {2, 1}), "f/2"},
      {"aperture 3/1", Make<uint32_t>(37378, PI_TYPE_RATIONAL, {3, 1}), "f/2.8"},
      {"max aperture 0/1", Make<uint32_t>(37381, PI_TYPE_RATIONAL, {0, 1}), "f/1"},
      {"shutter 8/1", Make<int32_t>(37377, PI_TYPE_SRATIONAL, {8, 1}), "1/256 s"},
      {"shutter -1/1", Make<int32_t>(37377, PI_TYPE_SRATIONAL, {-1, 1}), "2.000000 s"},
      {"shutter 1/-1", Make<int32_t>(37377, PI_TYPE_SRATIONAL, {1, -1}), "2.000000 s"},
      {"brightness unknown", Make<int32_t>(37379, PI_TYPE_SRATIONAL, {-1, 1}), S(35174)},
      {"brightness 1/1", Make<int32_t>(37379, PI_TYPE_SRATIONAL, {1, 1}), "2.000000 foot-Lamberts"},
      {"distance 0", Make<uint32_t>(37382, PI_TYPE_RATIONAL, {0, 1}), S(35174)},
      {"distance infinite", Make<uint32_t>(37382, PI_TYPE_RATIONAL, {0xFFFFFFFF, 1}), S(35407)},
      {"distance 5/2", Make<uint32_t>(37382, PI_TYPE_RATIONAL, {5, 2}), "2.5 m"},
      {"focal length", Make<uint32_t>(37386, PI_TYPE_RATIONAL, {50, 1}), "50 mm"},
      {"35 mm focal length 0", Make<uint16_t>(41989, PI_TYPE_SHORT, {0}), S(35174)},
      {"35 mm focal length", Make<uint16_t>(41989, PI_TYPE_SHORT, {28}), "28 mm"},
      {"pixel width, any type", Make<uint32_t>(40962, PI_TYPE_LONG, {4000}), "4000 pixels"},
      {"exposure of the wrong type", Make<uint16_t>(33434, PI_TYPE_SHORT, {4}), "4"},
  };
  ExpectTexts(cases);
}

// A value outside a tag's list is not an error: it is shown by the general rule, as a number or as
// hex bytes.
TEST(MetadataItemText, EnumeratedValuesAndTheirLimits) {
  // The lists have gaps, so a range check alone is not enough: light 15 and 24 have words but 16
  // does not, and sensing 6 falls between known values. Versions drop the leading zero and a
  // trailing one but keep one decimal, so 0210 is 2.1 and 0100 is 1.0. The subject tag picks its
  // shape by count, two, three or four values, and reads SHORT as signed, hence y= -2.
  const Case cases[] = {
      {"orientation 1", Make<uint16_t>(274, PI_TYPE_SHORT, {1}), S(35204)},
      {"orientation 8", Make<uint16_t>(274, PI_TYPE_SHORT, {8}), S(35211)},
      {"orientation 9: general", Make<uint16_t>(274, PI_TYPE_SHORT, {9}), "9"},
      {"unit inches", Make<uint16_t>(296, PI_TYPE_SHORT, {2}), S(35495)},
      {"focal plane unit cm", Make<uint16_t>(41488, PI_TYPE_SHORT, {3}), S(35496)},
      {"co-sited", Make<uint16_t>(531, PI_TYPE_SHORT, {2}), S(35213)},
      {"program 8", Make<uint16_t>(34850, PI_TYPE_SHORT, {8}), S(35193)},
      {"metering 0", Make<uint16_t>(37383, PI_TYPE_SHORT, {0}), S(35174)},
      {"metering 6", Make<uint16_t>(37383, PI_TYPE_SHORT, {6}), S(35180)},
      {"metering 255", Make<uint16_t>(37383, PI_TYPE_SHORT, {255}), S(35181)},
      {"light 4", Make<uint16_t>(37384, PI_TYPE_SHORT, {4}), S(35222)},
      {"light 15", Make<uint16_t>(37384, PI_TYPE_SHORT, {15}), S(35229)},
      {"light 16: general", Make<uint16_t>(37384, PI_TYPE_SHORT, {16}), "16"},
      {"light 24", Make<uint16_t>(37384, PI_TYPE_SHORT, {24}), S(35237)},
      {"sRGB", Make<uint16_t>(40961, PI_TYPE_SHORT, {1}), S(35202)},
      {"uncalibrated: general", Make<uint16_t>(40961, PI_TYPE_SHORT, {0xFFFF}), "65535"},
      {"sensing 2", Make<uint16_t>(41495, PI_TYPE_SHORT, {2}), S(35196)},
      {"sensing 6: general", Make<uint16_t>(41495, PI_TYPE_SHORT, {6}), "6"},
      {"sensing 8", Make<uint16_t>(41495, PI_TYPE_SHORT, {8}), S(35201)},
      {"file source", Bytes(41728, PI_TYPE_UNDEFINED, "\x03"), S(35257)},
      {"scene type", Bytes(41729, PI_TYPE_UNDEFINED, "\x01"), S(35258)},
      {"white balance manual", Make<uint16_t>(41987, PI_TYPE_SHORT, {1}), S(35268)},
      {"gain 4", Make<uint16_t>(41991, PI_TYPE_SHORT, {4}), S(35273)},
      {"sharpness 2", Make<uint16_t>(41994, PI_TYPE_SHORT, {2}), S(35240)},
      {"distance range 3", Make<uint16_t>(41996, PI_TYPE_SHORT, {3}), S(35283)},
      {"exif version 0210", Bytes(36864, PI_TYPE_UNDEFINED, "0210"), "2.1"},
      {"exif version 0221", Bytes(36864, PI_TYPE_UNDEFINED, "0221"), "2.21"},
      {"flashpix 0100", Bytes(40960, PI_TYPE_UNDEFINED, "0100"), "1.0"},
      {"version not digits", Bytes(36864, PI_TYPE_UNDEFINED, "02a0"), "(30,32,61,30)"},
      {"components YCbCr", Bytes(37121, PI_TYPE_UNDEFINED, std::string("\1\2\3\0", 4)), "YCbCr"},
      {"components bad byte", Bytes(37121, PI_TYPE_UNDEFINED, std::string("\1\7\3\0", 4)),
       "(01,07,03,00)"},
      {"subject point", Make<int16_t>(37396, PI_TYPE_SHORT, {10, -2}), S(35241) + " x= 10, y= -2"},
      {"subject circle", Make<int16_t>(37396, PI_TYPE_SHORT, {1, 2, 3}),
       S(35242) + " x= 1, y= 2, d= 3"},
      {"subject rectangle", Make<int16_t>(37396, PI_TYPE_SHORT, {1, 2, 3, 4}),
       S(35243) + " x= 1, y= 2, w= 3, h= 4"},
  };
  ExpectTexts(cases);
}

// Bit 0 says whether the flash fired, bits 1 and 2 hold the return state, bits 3 and 4 the mode,
// and bit 6 red eye.
TEST(MetadataItemText, FlashBits) {
  // 0x19 is 0x10 + 0x08 + 0x01: fired, with mode 3, auto. 0x49 is 0x40 + 0x08 + 0x01: fired, mode
  // 1, on, with red eye. A space follows the fired and return part even when no mode comes after
  // it, so 0 ends in a space, while the red eye text is joined to the mode without one.
  const Case cases[] = {
      {"0x19 fired, auto", Make<uint16_t>(37385, PI_TYPE_SHORT, {0x19}), S(35214) + " " + S(35220)},
      {"0 not fired", Make<uint16_t>(37385, PI_TYPE_SHORT, {0}), S(35215) + " "},
      {"0x07 return detected", Make<uint16_t>(37385, PI_TYPE_SHORT, {0x07}),
       S(35214) + ", " + S(35216) + " "},
      {"0x05 return not detected", Make<uint16_t>(37385, PI_TYPE_SHORT, {0x05}),
       S(35214) + ", " + S(35217) + " "},
      {"0x10 off", Make<uint16_t>(37385, PI_TYPE_SHORT, {0x10}), S(35215) + " " + S(35218)},
      {"0x49 on, red eye", Make<uint16_t>(37385, PI_TYPE_SHORT, {0x49}),
       S(35214) + " " + S(35219) + S(35221)},
  };
  ExpectTexts(cases);
}

TEST(MetadataItemText, GpsAndMedia) {
  // Marks appear only when all three parts are there; two values become a plain list. Each part is
  // its own quotient, so 4530/100 gives 45.3 minutes. Time parts are padded with a space to two
  // places, not with a zero. Lengths are cut to whole seconds: 125.9 is 2 * 60 + 5, shown as 2:05.
  // The last row, a double, gets the plain number where the same value as LONG gets a word.
  const Case cases[] = {
      {"latitude with marks", Make<uint32_t>(45058, PI_TYPE_RATIONAL, {35, 1, 30, 1, 0, 1}),
       "35° 30′ 0″"},
      {"longitude fractions", Make<uint32_t>(45060, PI_TYPE_RATIONAL, {139, 1, 4530, 100, 15, 10}),
       "139° 45.3′ 1.5″"},
      {"latitude of two values", Make<uint32_t>(45058, PI_TYPE_RATIONAL, {35, 1, 30, 1}),
       "(35,30)"},
      {"altitude ref 1", Make<uint8_t>(45061, PI_TYPE_BYTE, {1}), S(35245)},
      {"altitude", Make<uint32_t>(45062, PI_TYPE_RATIONAL, {1234, 10}), "123.4 m"},
      {"time stamp", Make<uint32_t>(45063, PI_TYPE_RATIONAL, {7, 1, 8, 1, 9, 1}), " 7: 8: 9"},
      {"status A", MetadataItem(45065, "A", -1), S(35246)},
      {"measure 3", MetadataItem(45066, "3", -1), S(35249)},
      {"speed N", MetadataItem(45068, "N", -1), S(35252)},
      {"track T", MetadataItem(45070, "T", -1), S(35253)},
      {"bearing M", MetadataItem(45079, "M", -1), S(35254)},
      {"speed ref unknown", MetadataItem(45068, "X", -1), "X"},
      {"differential 1", Make<uint16_t>(45086, PI_TYPE_SHORT, {1}), S(35256)},
      {"media video", Make<uint8_t>(61440, PI_TYPE_BYTE, {3}), S(35288)},
      {"media audio", Make<uint8_t>(61440, PI_TYPE_BYTE, {5}), S(35289)},
      {"media image", Make<uint8_t>(61440, PI_TYPE_BYTE, {1}), S(35287)},
      {"media unknown", Make<uint8_t>(61440, PI_TYPE_BYTE, {0}), S(35286)},
      {"media length", Make<double>(61441, PI_TYPE_DOUBLE, {125.9}), "2:05"},
      {"channels 2", Make<uint16_t>(61443, PI_TYPE_SHORT, {2}), S(35291)},
      {"samples", Make<uint32_t>(61444, PI_TYPE_LONG, {44100}), foundation::FormatNumber(44100)},
      {"mp3 length", Make<uint32_t>(61704, PI_TYPE_LONG, {61}), "1:01"},
      {"mpeg version 3", Make<uint32_t>(61705, PI_TYPE_LONG, {3}), S(35295)},
      {"channel mode 0", Make<uint32_t>(61710, PI_TYPE_LONG, {0}), S(35291)},
      {"channel mode 3", Make<uint32_t>(61710, PI_TYPE_LONG, {3}), S(35298)},
      {"emphasis 1", Make<uint32_t>(61711, PI_TYPE_LONG, {1}), S(35300)},
      {"emphasis out of line", Make<double>(61711, PI_TYPE_DOUBLE, {1}), "1"},
  };
  ExpectTexts(cases);
}

// These rows use tag 1, which has no rule of its own, so the type alone decides the text.
TEST(MetadataItemText, GeneralRuleByType) {
  // A list gets brackets and commas, a single number neither. The two rational types differ: 1/1
  // is shown as 1 when unsigned but as 1/1 when signed, while -1/-1 is divided out to 1. INT_MIN /
  // -1 must be divided as a real, since 2147483648 does not fit an int32_t; six significant digits
  // make it 2.14748e+09. In the last row the count of 3 leaves no terminator, so only the count
  // ends the text.
  const Case cases[] = {
      {"shorts", Make<uint16_t>(1, PI_TYPE_SHORT, {1, 2, 3}), "(1,2,3)"},
      {"byte", Make<uint8_t>(1, PI_TYPE_BYTE, {200}), "200"},
      {"sbyte", Make<uint8_t>(1, PI_TYPE_SBYTE, {200}), "-56"},
      {"long", Make<uint32_t>(1, PI_TYPE_LONG, {4000000000u}), "4000000000"},
      {"sshort", Make<int16_t>(1, PI_TYPE_SSHORT, {-5}), "-5"},
      {"slong", Make<int32_t>(1, PI_TYPE_SLONG, {INT_MIN}), "-2147483648"},
      {"undefined", Bytes(1, PI_TYPE_UNDEFINED, "\x0a\xff"), "(0a,ff)"},
      {"rational 1/1", Make<uint32_t>(1, PI_TYPE_RATIONAL, {1, 1}), "1"},
      {"rational 1/3", Make<uint32_t>(1, PI_TYPE_RATIONAL, {1, 3}), "1/3"},
      {"srational 1/1", Make<int32_t>(1, PI_TYPE_SRATIONAL, {1, 1}), "1/1"},
      {"srational -1/3", Make<int32_t>(1, PI_TYPE_SRATIONAL, {-1, 3}), "-1/3"},
      {"srational -1/-1", Make<int32_t>(1, PI_TYPE_SRATIONAL, {-1, -1}), "1"},
      {"srational INT_MIN/-1", Make<int32_t>(1, PI_TYPE_SRATIONAL, {INT_MIN, -1}), "2.14748e+09"},
      {"srational x/0", Make<int32_t>(1, PI_TYPE_SRATIONAL, {3, 0}), S(35407)},
      {"float", Make<float>(1, PI_TYPE_FLOAT, {0.5f}), "0.5"},
      {"double", Make<double>(1, PI_TYPE_DOUBLE, {1e-7}), "1e-07"},
      {"ascii stops at its count", MetadataItem(1, "abcdef", 3), "abc"},
  };
  ExpectTexts(cases);
}

// The first eight bytes name the encoding and the rest is the comment, so an item with fewer than
// eight bytes has no text.
TEST(MetadataItemText, UserCommentCodes) {
  const uint16_t tag = plugins::kTagUserComment;
  // Eight zeros still let the rest be read as plain text, but an unknown name gives an empty one.
  // The JIS row's bytes, 93 fa 96 7b, are Shift-JIS. UTF-16 is read low byte first unless the mark
  // fe ff turns the order round, and the mark itself is not shown. A single byte left at the end
  // is dropped, so O\0K yields only O. Explicit lengths keep the zeros in these literals.
  const Case cases[] = {
      {"ascii", Bytes(tag, PI_TYPE_UNDEFINED, std::string("ASCII\0\0\0Hello", 13)), "Hello"},
      {"ascii with padding", Bytes(tag, PI_TYPE_UNDEFINED, std::string("ASCII\0\0\0Hi\0\0", 12)),
       "Hi"},
      {"no code", Bytes(tag, PI_TYPE_UNDEFINED, std::string(8, '\0') + "plain"), "plain"},
      {"jis", Bytes(tag, PI_TYPE_UNDEFINED, std::string("JIS\0\0\0\0\0\x93\xfa\x96\x7b", 12)),
       "日本"},
      {"unicode", Bytes(tag, PI_TYPE_UNDEFINED, std::string("UNICODE\0O\0K\0", 12)), "OK"},
      {"unicode with a mark",
       Bytes(tag, PI_TYPE_UNDEFINED, std::string("UNICODE\0\xfe\xff\0O", 12)), "O"},
      {"unicode odd byte", Bytes(tag, PI_TYPE_UNDEFINED, std::string("UNICODE\0O\0K", 11)), "O"},
      {"other code", Bytes(tag, PI_TYPE_UNDEFINED, std::string("EBCDIC\0\0abc", 11)), ""},
      {"shorter than its code", Bytes(tag, PI_TYPE_UNDEFINED, std::string("ASCII", 5)), ""},
  };
  ExpectTexts(cases);
}

// The returned length leaves out the terminator, but the size passed in has to cover it. A return
// of 0 means that nothing usable was written, so callers must check it before reading the buffer.
TEST(MetadataItemText, TheWholeTextFitsOrNothing) {
  const MetadataItem exposure = Make<uint32_t>(33434, PI_TYPE_RATIONAL, {1, 250});
  char buffer[16];
  // With no zero byte in the buffer beforehand, the string comparison below can pass only if
  // FormatText writes the terminator itself.
  std::memset(buffer, 'x', sizeof buffer);
  EXPECT_EQ(exposure.FormatText(buffer, 8), 7u);  // "1/250 s" and its terminator
  EXPECT_STREQ(buffer, "1/250 s");
  // One byte short: the seven characters would fit, but not the terminator, and the text is
  // refused rather than cut.
  EXPECT_EQ(exposure.FormatText(buffer, 7), 0u);
  EXPECT_EQ(exposure.FormatText(buffer, 0), 0u);
  // A long list stops early instead of growing past the buffer.
  const MetadataItem many = Make<uint32_t>(1, PI_TYPE_LONG, std::vector<uint32_t>(100000, 7));
  EXPECT_EQ(many.FormatText(buffer, sizeof buffer), 0u);
  // The form that returns a string has the same rule, with its limit as the argument: too long
  // gives an empty string, not the first 64 characters.
  EXPECT_EQ(many.FormatText(64), "");
  // Types without a size have no text.
  EXPECT_EQ(MetadataItem(1, 0).FormatText(buffer, sizeof buffer), 0u);
  EXPECT_EQ(MetadataItem(1, 13).FormatText(buffer, sizeof buffer), 0u);
}

// The files exiftool tagged, read through the bundled codec as the host reads any file.
std::string TextOf(plugins::Metadata& metadata, uint16_t tag) {
  const MetadataItem* item = metadata.Find(tag);
  // A missing tag becomes a text that no check expects, so the comparison fails with a readable
  // message instead of dereferencing null.
  return item ? item->FormatText() : "(missing)";
}

using MetadataItemFiles = BundledCodecHost;

// Follows the whole path from a file on disk through the codec to the text, where the tests above
// build their items by hand.
TEST_F(MetadataItemFiles, TextsOfRealFiles) {
  plugins::Image exif(DataPath("metadata/exif.jpg").c_str());
  plugins::Metadata* md = exif.GetMetadata(0);
  // ASSERT and not EXPECT, because the lines below dereference md and the test has to stop here if
  // it is null.
  ASSERT_NE(md, nullptr);
  EXPECT_EQ(TextOf(*md, 271), "Maker Co");
  EXPECT_EQ(TextOf(*md, 272), "Model 7");
  EXPECT_EQ(TextOf(*md, 33434), "1/250 s");
  EXPECT_EQ(TextOf(*md, 33437), "f/2.8");
  EXPECT_EQ(TextOf(*md, 34855), "200");
  // The same pair of strings as the hand-built 0x19 row: fired, in auto mode.
  EXPECT_EQ(TextOf(*md, 37385), S(35214) + " " + S(35220));
  EXPECT_EQ(TextOf(*md, 45058), "35° 30′ 0″");
  EXPECT_EQ(TextOf(*md, 37510), "Plain words");
  SYSTEMTIME taken{};
  // Find gives null for a tag the file lacks, so it is checked before the call through the pointer
  // on the next line.
  ASSERT_NE(md->Find(36867), nullptr);
  EXPECT_TRUE(md->Find(36867)->GetDateTime(taken));
  // The same rule as for hand-built dates: the weekday stays 0 and is not worked out from the
  // date.
  EXPECT_EQ(taken, (SYSTEMTIME{2024, 5, 0, 6, 7, 8, 9, 0}));

  // exiftool stores UTF-16 in the file's big-endian order; the codec hands it over in ours.
  plugins::Image unicode(DataPath("metadata/unicode.jpg").c_str());
  ASSERT_NE(unicode.GetMetadata(0), nullptr);
  // The same text that the UTF-16 writing test stores in an item, here coming from a file.
  EXPECT_EQ(TextOf(*unicode.GetMetadata(0), 37510), "攝影 ok");

  plugins::Image jis(DataPath("metadata/jis.jpg").c_str());
  ASSERT_NE(jis.GetMetadata(0), nullptr);
  // Two-byte and one-byte characters share this comment, so the decoder has to change width in the
  // middle of the text.
  EXPECT_EQ(TextOf(*jis.GetMetadata(0), 37510), "日本語 test");
}

}  // namespace
}  // namespace picora::test
