// A decoder's metadata items as the host keeps them: the conversions to numbers, dates and
// lookup keys (with the values a crafted file can hold), the setters, and the text setter.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/image/metadata.h"

namespace picora::test {
namespace {

using plugins::MetadataItem;

template <typename T>
MetadataItem Make(uint16_t tag, uint16_t type, std::vector<T> values) {
  // The count is the total bytes over the size of one component, so the RATIONAL {7, 2} is 8 bytes
  // / 8 = 1 value. The type must have a nonzero size, because it is the divisor here; items of
  // type 13 are built with the constructor instead.
  const uint32_t count = uint32_t(values.size() * sizeof(T) / plugins::MetadataTypeSize(type));
  return MetadataItem(tag, type, count, values.data());
}

// A length of -1 takes the whole text and counts its terminator too, so "N" gives a count of 2.
MetadataItem Ascii(uint16_t tag, const std::string& text) {
  return MetadataItem(tag, text.c_str(), -1);
}

// Runs GetInt and GetReal over the same rows. One ok flag serves both, so a row fits only when the
// two conversions succeed or fail together.
TEST(MetadataItem, IntegerAndRealOfEveryType) {
  struct Case {
    const char* what;
    MetadataItem item;
    bool ok;
    int32_t integer;
    double real;
  };
  // The edge rows show where the two conversions part. 0xFFFFFFFF / 1 keeps its low 32 bits as an
  // integer, giving -1, while the real is 4294967295. INT_MIN / -1 is 2^31, one more than an
  // int32_t holds, so it stops at INT_MAX. A zero denominator fails, but text without digits
  // succeeds with 0.
  const Case cases[] = {
      {"byte", Make<uint8_t>(1, PI_TYPE_BYTE, {200, 7}), true, 200, 200},
      {"undefined", Make<uint8_t>(1, PI_TYPE_UNDEFINED, {0xFF}), true, 255, 255},
      {"sbyte", Make<uint8_t>(1, PI_TYPE_SBYTE, {0xFE}), true, -2, -2},
      {"short is unsigned", Make<uint16_t>(1, PI_TYPE_SHORT, {65535}), true, 65535, 65535},
      {"sshort", Make<int16_t>(1, PI_TYPE_SSHORT, {-300}), true, -300, -300},
      {"long", Make<uint32_t>(1, PI_TYPE_LONG, {123456}), true, 123456, 123456},
      {"slong", Make<int32_t>(1, PI_TYPE_SLONG, {-5}), true, -5, -5},
      {"rational", Make<uint32_t>(1, PI_TYPE_RATIONAL, {7, 2}), true, 3, 3.5},
      {"rational above 2^31", Make<uint32_t>(1, PI_TYPE_RATIONAL, {0xFFFFFFFF, 1}), true, -1,
       4294967295.0},
      {"rational over 0", Make<uint32_t>(1, PI_TYPE_RATIONAL, {1, 0}), false, 0, 0},
      {"srational", Make<int32_t>(1, PI_TYPE_SRATIONAL, {-7, 2}), true, -3, -3.5},
      {"INT_MIN / -1 saturates", Make<int32_t>(1, PI_TYPE_SRATIONAL, {INT_MIN, -1}), true, INT_MAX,
       2147483648.0},
      {"srational over 0", Make<int32_t>(1, PI_TYPE_SRATIONAL, {5, 0}), false, 0, 0},
      {"float truncates", Make<float>(1, PI_TYPE_FLOAT, {2.75f}), true, 2, 2.75},
      {"double truncates", Make<double>(1, PI_TYPE_DOUBLE, {-9.5}), true, -9, -9.5},
      {"huge double saturates", Make<double>(1, PI_TYPE_DOUBLE, {1e300}), true, INT_MAX, 1e300},
      {"ascii number", Ascii(1, "  42 apples"), true, 42, 42},
      {"ascii real", Ascii(1, "-3.25"), true, -3, -3.25},
      {"ascii without digits", Ascii(1, "none"), true, 0, 0},
      {"no values", MetadataItem(1, PI_TYPE_SHORT), false, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t integer = 0;
    double real = 0;
    EXPECT_EQ(c.item.GetInt(integer), c.ok);
    EXPECT_EQ(c.item.GetReal(real), c.ok);
    // After a failure the outputs are not compared, so the zeros in the failing rows say nothing
    // about what a caller finds there.
    if (!c.ok) continue;
    EXPECT_EQ(integer, c.integer);
    EXPECT_DOUBLE_EQ(real, c.real);
  }
  // A NaN has no integer.
  int32_t integer = 0;
  // It cannot be a row of the table, since EXPECT_DOUBLE_EQ does not accept a NaN even against
  // another NaN.
  EXPECT_FALSE(Make<double>(1, PI_TYPE_DOUBLE, {std::nan("")}).GetInt(integer));
}

TEST(MetadataItem, DateTimeNeedsTheExifForm) {
  struct Case {
    const char* what;
    MetadataItem item;
    bool ok;
  };
  // The date is 19 characters, so it needs 20 components with its terminator; 24 also pass, 19 do
  // not. The 20-character text fails although its first 19 characters form a valid date. The row
  // with too few parts is padded to 19 characters, so its length is right and only the missing
  // time can reject it.
  const Case cases[] = {
      {"exif date", Ascii(306, "2024:05:06 07:08:09"), true},
      {"longer field, same text", MetadataItem(306, "2024:05:06 07:08:09", 24), true},
      {"19 components", MetadataItem(306, "2024:05:06 07:08:09", 19), false},
      {"text of 20 characters", Ascii(306, "2024:05:06 07:08:090"), false},
      {"a part without a digit", Ascii(306, "2024:05:xx 07:08:09"), false},
      {"too few parts", Ascii(306, "2024:05:06         "), false},
      {"not ascii", Make<uint8_t>(306, PI_TYPE_UNDEFINED, std::vector<uint8_t>(20, '1')), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SYSTEMTIME time{};
    // A weekday set beforehand shows that success overwrites this member as well: the expected
    // value has 0 there.
    time.wDayOfWeek = 3;
    EXPECT_EQ(c.item.GetDateTime(time), c.ok);
    if (!c.ok) continue;
    // The members run year, month, weekday, day, so the 0 in third place is the weekday. The extra
    // parentheses keep the macro from splitting its arguments at the commas inside the braces.
    EXPECT_EQ(time, (SYSTEMTIME{2024, 5, 0, 6, 7, 8, 9, 0}));
  }
}

// The return value says whether the tag is enumerated, not whether this item has a key. An
// enumerated tag whose value fails its type test still returns true, with an empty key.
TEST(MetadataItem, EnumKeysFollowTheTagsTypeTest) {
  struct Case {
    const char* what;
    MetadataItem item;
    bool known;
    const char* key;
  };
  // Tag 37383 turns 0xFFFF into "-1", while GetInt reads the same SHORT as 65535, so the key does
  // not follow GetInt. The 8-byte double gives tag 61440 no key, though GetInt could convert it.
  const Case cases[] = {
      {"orientation", Make<uint16_t>(274, PI_TYPE_SHORT, {6}), true, "6"},
      {"short taken as signed", Make<uint16_t>(37383, PI_TYPE_SHORT, {0xFFFF}), true, "-1"},
      {"two shorts fail the test", Make<uint16_t>(274, PI_TYPE_SHORT, {6, 1}), true, ""},
      {"a long fails the test", Make<uint32_t>(274, PI_TYPE_LONG, {6}), true, ""},
      {"file source", Make<uint8_t>(41728, PI_TYPE_UNDEFINED, {3}), true, "3"},
      {"media type in place", Make<uint32_t>(61440, PI_TYPE_LONG, {5}), true, "5"},
      {"media type out of line has no word", Make<double>(61440, PI_TYPE_DOUBLE, {5}), true, ""},
      {"latitude ref", Ascii(45057, "N"), true, "N"},
      {"altitude ref", Make<uint8_t>(45061, PI_TYPE_BYTE, {1}), true, "1"},
      {"speed ref: first character", Ascii(45068, "Kmh"), true, "K"},
      {"speed ref empty", Ascii(45068, ""), true, ""},
      {"not enumerated", Make<uint16_t>(1, PI_TYPE_SHORT, {6}), false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The old content shows that the key is cleared in every row without one, including the row
    // that returns false.
    std::string key = "stale";
    EXPECT_EQ(c.item.GetEnumKey(key), c.known);
    EXPECT_EQ(key, c.key);
  }
}

TEST(MetadataItem, TextConstructorCopiesNoMoreThanTheText) {
  const MetadataItem whole(270, "abcdef", -1);
  EXPECT_EQ(whole.count(), 7u);
  EXPECT_STREQ(reinterpret_cast<const char*>(whole.Data()), "abcdef");
  // Three components leave no room for a terminator, so the data is compared by length and not as
  // a C string.
  const MetadataItem head(270, "abcdef", 3);
  EXPECT_EQ(head.count(), 3u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(head.Data()), 3), "abc");
  // A length past the text reads nothing beyond its terminator; the rest stays zero.
  const MetadataItem padded(270, "ab", 12);
  ASSERT_EQ(padded.count(), 12u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(padded.Data()), 12),
            std::string("ab\0\0\0\0\0\0\0\0\0\0", 12));
}

// One item passes through all the setters, so each starts from what the last one left. The long
// text comes first to make SetByte replace data held out of line, and SetDouble later brings back
// a value of 8 bytes.
TEST(MetadataItem, SettersReplaceWhateverTheItemHeld) {
  MetadataItem item(270, "a text long enough to sit out of line", -1);
  int32_t integer = 0;
  double real = 0;
  item.SetByte(9);
  EXPECT_EQ(item.type(), PI_TYPE_BYTE);
  EXPECT_TRUE(item.GetInt(integer));
  EXPECT_EQ(integer, 9);
  // 65000 is above the int16_t range; read as signed it would come back as -536.
  item.SetShort(65000);
  EXPECT_TRUE(item.GetInt(integer));
  EXPECT_EQ(integer, 65000);
  item.SetSShort(-2);
  EXPECT_TRUE(item.GetInt(integer));
  EXPECT_EQ(integer, -2);
  item.SetDouble(2.5);
  EXPECT_EQ(item.type(), PI_TYPE_DOUBLE);
  EXPECT_EQ(item.DataSize(), 8u);
  EXPECT_TRUE(item.GetReal(real));
  EXPECT_EQ(real, 2.5);
  item.SetLong(40000);
  EXPECT_TRUE(item.GetReal(real));
  EXPECT_EQ(real, 40000.0);
  item.SetSLong(-7);
  EXPECT_TRUE(item.GetInt(integer));
  EXPECT_EQ(integer, -7);
  const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  item.SetUndefined(bytes, sizeof bytes);
  EXPECT_EQ(item.type(), PI_TYPE_UNDEFINED);
  EXPECT_EQ(std::memcmp(item.Data(), bytes, 6), 0);
  item.SetText("ok");
  EXPECT_EQ(item.FormatText(), "ok");
}

// The type the item already has decides how the text is read, and it can change on the way: SBYTE
// ends as BYTE and FLOAT as DOUBLE.
TEST(MetadataItem, SetFromTextByType) {
  struct Case {
    uint16_t type;
    const char* text;
    int32_t length;
    bool ok;
    uint16_t resultType;
    const char* shown;
  };
  // BYTE takes the code of the first character and does not parse a number, so "Zed" gives 90.
  // UNDEFINED takes the raw bytes up to the length, here 61, 62, 63 in hex. RATIONAL reports
  // success yet keeps its old 1/250.
  const Case cases[] = {
      {PI_TYPE_BYTE, "Zed", -1, true, PI_TYPE_BYTE, "90"},
      {PI_TYPE_SBYTE, "A", -1, true, PI_TYPE_BYTE, "65"},
      {PI_TYPE_ASCII, "new text", -1, true, PI_TYPE_ASCII, "new text"},
      {PI_TYPE_SHORT, "640", -1, true, PI_TYPE_SHORT, "640"},
      {PI_TYPE_LONG, "123456789", -1, true, PI_TYPE_LONG, "123456789"},
      {PI_TYPE_SSHORT, "-12", -1, true, PI_TYPE_SSHORT, "-12"},
      {PI_TYPE_SLONG, "-70000", -1, true, PI_TYPE_SLONG, "-70000"},
      {PI_TYPE_FLOAT, "2.5", -1, true, PI_TYPE_DOUBLE, "2.5"},
      {PI_TYPE_UNDEFINED, "abcdef", 3, true, PI_TYPE_UNDEFINED, "(61,62,63)"},
      {PI_TYPE_RATIONAL, "9", -1, true, PI_TYPE_RATIONAL, "1/250"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The rational row starts with a value so that "left unchanged" can be told from "empty"; the
    // other rows start with no values.
    MetadataItem item = [&] {
      if (c.type == PI_TYPE_RATIONAL) return Make<uint32_t>(1, PI_TYPE_RATIONAL, {1, 250});
      return MetadataItem(1, c.type);
    }();
    EXPECT_EQ(item.SetFromText(c.text, c.length), c.ok);
    EXPECT_EQ(item.type(), c.resultType);
    EXPECT_EQ(item.FormatText(), c.shown);
  }
  MetadataItem unknown(1, 13);
  EXPECT_FALSE(unknown.SetFromText("1", -1));
}

TEST(MetadataItem, UserCommentIsWrittenAsUtf16) {
  MetadataItem comment(plugins::kTagUserComment, PI_TYPE_ASCII);
  ASSERT_TRUE(comment.SetFromText("攝影 ok", -1));
  EXPECT_EQ(comment.type(), PI_TYPE_UNDEFINED);
  // Eight bytes of character code, then two bytes for each of five UTF-16 units: two ideographs, a
  // space, "o" and "k".
  ASSERT_EQ(comment.count(), 8u + 2 * 5);
  const std::string bytes(reinterpret_cast<const char*>(comment.Data()), comment.count());
  // Low bytes come first, so 1d 65 is U+651D. The length of 18 is given because the literal holds
  // zeros that would end it early.
  EXPECT_EQ(bytes, std::string("UNICODE\0\x1d\x65\x71\x5f \0o\0k\0", 18));
  EXPECT_EQ(comment.FormatText(), "攝影 ok");
}

TEST(MetadataBlockList, FindsBlocksByTheirWholeId) {
  // The two blocks cover both kinds of storage, bytes inside the block and a heap pointer. Their
  // ids differ only in the last word, so a search comparing fewer than four words would return the
  // wrong one.
  PI_MetadataBlockS second{{1, 2, 3, 5}, 0, 4, {{9, 0, 0, 0, 0, 0, 0, 0}}, nullptr};
  PI_MetadataBlockS first{{1, 2, 3, 4}, PI_BLOCK_KIND_HEAP, 3, {}, &second};
  char heap[3] = {'a', 'b', 'c'};
  first.data.pointer = heap;
  const plugins::MetadataBlockList list(&first);
  // The id in none matches first in its last word and differs in the third, so comparing the ends
  // alone is not enough either.
  const uint32_t a[4] = {1, 2, 3, 4}, b[4] = {1, 2, 3, 5}, none[4] = {1, 2, 4, 4};
  ASSERT_NE(list.Find(a), nullptr);
  EXPECT_NE(list.Find(a)->data.pointer, static_cast<void*>(heap));  // a copy of its own
  EXPECT_EQ(std::memcmp(list.Find(a)->data.pointer, "abc", 3), 0);
  ASSERT_NE(list.Find(b), nullptr);
  EXPECT_EQ(list.Find(b)->data.bytes[0], 9);
  EXPECT_EQ(list.Find(none), nullptr);
}

}  // namespace
}  // namespace picora::test
