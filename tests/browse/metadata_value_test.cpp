// Metadata values: what each setter takes and each getter gives by the field's type, deep
// copies of lists, and the display text of values, EXIF rationals from hostile files too.
#include "model/metadata_value.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <algorithm>
#include <climits>

#include "browse/metadata_manager.h"
#include "foundation/util/format_helpers.h"
#include "platform/datetime.h"
#include "resources/strings.h"

namespace {

// A field of a code and type, as the manager would hold it after start.
MetadataField Field(int code, int type) {
  // The manager is not involved: the field gets its code and type here and zero for the other
  // constructor arguments, so a test can pair a code with whatever type it needs.
  MetadataField f(code, 0, 0, 0, 0, 0, 0, 0, 0, 0);
  f.SetType(type);
  return f;
}

// The arguments are the item's id, the id of the list it belongs to, its key and its value. An id
// of 0 marks an item not yet stored.
catalog::CDBLookupListItemRec Item(std::int64_t id, std::int64_t list, const std::string& key,
                                   const std::string& value) {
  catalog::CDBLookupListItemRec item;
  item.id = id;
  item.lookupListId = list;
  item.key = key;
  item.value = value;
  return item;
}

// Tries six setters on nine fields, one per type, so each of the 54 pairs is checked for
// acceptance or refusal.
TEST(MetadataValues, SettersTakeOnlyTheirTypes) {
  const MetadataField integer = Field(0, kMetaInt), yesNo = Field(13, kMetaBool),
                      real = Field(8, kMetaReal), date = Field(10, kMetaDateTime),
                      text = Field(19, kMetaText), memo = Field(20, kMetaLongText),
                      list = Field(22, kMetaList), cached = Field(28, kMetaCachedList),
                      rational = Field(54, kMetaRational);
  const MetadataField* all[] = {&integer, &yesNo, &real,   &date,    &text,
                                &memo,    &list,  &cached, &rational};
  struct Setter {
    const char* name;
    // The type numbers the setter accepts. Some take two: integers go into int (0) and yes/no (3)
    // fields, strings into short and long text, and lists into plain and cached lists.
    std::vector<int> types;
    // A plain function pointer is enough because the lambdas below capture nothing.
    bool (*set)(MetadataValue&, const MetadataField*);
  };
  const Setter setters[] = {
      {"int", {0, 3}, [](MetadataValue& v, const MetadataField* f) { return v.SetInt(f, 5); }},
      {"real", {2}, [](MetadataValue& v, const MetadataField* f) { return v.SetReal(f, 1.5); }},
      {"date",
       {4},
       [](MetadataValue& v, const MetadataField* f) { return v.SetDateTime(f, 1, 2); }},
      {"string",
       {5, 6},
       [](MetadataValue& v, const MetadataField* f) { return v.SetString(f, "x"); }},
      {"list", {8, 9}, [](MetadataValue& v, const MetadataField* f) { return v.SetList(f, {}); }},
      {"rational",
       {10},
       [](MetadataValue& v, const MetadataField* f) {
         return v.SetRational(f, {1, 2});
       }},
  };
  for (const Setter& s : setters)
    for (const MetadataField* f : all) {
      SCOPED_TRACE(std::string(s.name) + " on type " + std::to_string(f->type));
      // Starting from a set string makes a refusal visible: the value must keep both its text and
      // its old field.
      MetadataValue v(std::string("before"), &text);
      const bool takes = std::count(s.types.begin(), s.types.end(), f->type) > 0;
      EXPECT_EQ(s.set(v, f), takes);
      // An accepted value switches to the new field; a refused one stays with the text field.
      EXPECT_EQ(v.GetField(), takes ? f : &text);
      if (!takes) {
        std::string kept;
        EXPECT_TRUE(v.GetString(kept));
        EXPECT_EQ(kept, "before");
      }
      MetadataValue none;
      // A null field is refused for each setter, and the value stays unset.
      EXPECT_FALSE(s.set(none, nullptr));
      EXPECT_FALSE(none.IsSet());
    }
}

TEST(MetadataValues, GettersReadTheHeldKind) {
  const MetadataField integer = Field(0, kMetaInt), real = Field(8, kMetaReal),
                      rational = Field(54, kMetaRational), date = Field(10, kMetaDateTime);
  MetadataValue v;
  std::int32_t i = 0;
  double d = 0;
  // An unset value gives nothing, and so does a getter of another kind further down: an integer is
  // not converted to a real.
  EXPECT_FALSE(v.GetInt(i));
  ASSERT_TRUE(v.SetInt(&integer, -7));
  EXPECT_TRUE(v.GetInt(i));
  EXPECT_EQ(i, -7);
  EXPECT_FALSE(v.GetReal(d));
  ASSERT_TRUE(v.SetReal(&real, 2.5));
  // Setting a new kind replaces the old one, so the integer is gone once the real is set.
  EXPECT_FALSE(v.GetInt(i));
  EXPECT_TRUE(v.GetReal(d));
  EXPECT_EQ(d, 2.5);
  ASSERT_TRUE(v.SetRational(&rational, {1, 4}));
  EXPECT_TRUE(v.HasRational());
  // A rational is the exception to the kinds: it can also be read as a real, by dividing its
  // parts, 1/4 giving 0.25.
  EXPECT_TRUE(v.GetReal(d));
  EXPECT_EQ(d, 0.25);
  ASSERT_TRUE(v.SetRational(&rational, {3, 0}));
  EXPECT_FALSE(v.GetReal(d));  // no quotient of a zero denominator
  // Unsigned EXIF rational: the parts are the unsigned numbers in the same bits.
  ASSERT_TRUE(v.SetRational(&rational, {INT_MIN, -1}));
  EXPECT_TRUE(v.GetReal(d));
  // INT_MIN has the bits of 2147483648 and -1 those of 4294967295, so the quotient is about 0.5.
  // Signed division would give 2147483648 instead.
  EXPECT_DOUBLE_EQ(d, 2147483648.0 / 4294967295.0);
  // The low half comes first and the high half second; swapped halves would fail the comparison
  // with the 64-bit value.
  ASSERT_TRUE(v.SetDateTime(&date, 0x89ABCDEF, 0x01234567));
  FILETIME ft{};
  EXPECT_TRUE(v.GetDateTime(ft));
  EXPECT_EQ(ft.Value(), 0x0123456789ABCDEFull);
  EXPECT_FALSE(v.HasRational());
  v.Clear();
  EXPECT_FALSE(v.IsSet());
  EXPECT_EQ(v.GetField(), nullptr);
  // Clear drops the field as well, and a value without a field reports type 1.
  EXPECT_EQ(v.GetType(), 1);
}

TEST(MetadataValues, ListsAreDeepCopies) {
  MetadataField keywords = Field(22, kMetaList);
  keywords.SetLookupList(40);
  LookupListValue list = {Item(1, 40, "sea", "Sea"), Item(2, 40, "sky", "Sky")};
  // The value lives on the heap so that it can be destroyed while a copy of it is still in use.
  auto* copy = new MetadataValue(list, &keywords);
  // Changing the source list after construction shows that the value holds its own items.
  list[0].key = "changed";
  MetadataValue second = *copy;
  delete copy;  // the copy's items live on in `second`
  // The output starts with an unrelated item, so the size check proves that GetList replaces the
  // list instead of appending to it.
  LookupListValue out = {Item(9, 9, "old", "old")};
  ASSERT_TRUE(second.GetList(out));
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].key, "sea");
  EXPECT_EQ(out[1].value, "Sky");
  // The list handed out is a copy too: editing it must not change what the value returns next.
  out[1].value = "mine";
  LookupListValue again;
  second.GetList(again);
  EXPECT_EQ(again[1].value, "Sky");

  // An empty list is set but holds nothing.
  MetadataValue empty(LookupListValue{}, &keywords);
  EXPECT_TRUE(empty.IsSet());
  out = {Item(9, 9, "old", "old")};
  // A false result still empties the output list, so a caller is not left with old items.
  EXPECT_FALSE(empty.GetList(out));
  EXPECT_TRUE(out.empty());
}

TEST(MetadataValues, ListFromTextFindsTheCachedItemOrMakesANewOne) {
  MetadataField imageType = Field(28, kMetaCachedList);
  imageType.SetLookupList(12);
  // These items are the cache that SetListFromText and SetListById search: the text is compared
  // with the key, not with the displayed value.
  imageType.SetLookupItems({Item(101, 12, "4673610", "JPEG"), Item(102, 12, "4673104", "PNG")});
  MetadataField keywords = Field(22, kMetaList);
  keywords.SetLookupList(40);
  EXPECT_FALSE(keywords.HasLookupCache());  // a plain list keeps no items

  struct Case {
    MetadataField* field;
    std::string text;
    std::int64_t id, list;
    std::string key, value;
  };
  const Case cases[] = {
      {&imageType, "4673104", 102, 12, "4673104", "PNG"},
      {&imageType, "4673104 ", 0, 12, "4673104 ", "4673104 "},  // keys match exactly
      {&keywords, "Harbour", 0, 40, "Harbour", "Harbour"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The value begins with something else, so the call has to replace it by a list of exactly one
    // item.
    MetadataValue v(3, &keywords);
    ASSERT_TRUE(v.SetListFromText(c.field, c.text));
    LookupListValue out;
    ASSERT_TRUE(v.GetList(out));
    ASSERT_EQ(out.size(), 1u);
    // A new item has no id yet (the record's writer adds it) and names its list.
    EXPECT_EQ(out[0].id, c.id);
    EXPECT_EQ(out[0].lookupListId, c.list);
    EXPECT_EQ(out[0].key, c.key);
    EXPECT_EQ(out[0].value, c.value);
  }
  MetadataValue byId;
  // An id found in the cache brings the whole item, so its value can be shown. The unknown id 555
  // is still accepted, but the item carries the id with an empty key.
  ASSERT_TRUE(byId.SetListById(&imageType, 101));
  std::string text;
  ASSERT_TRUE(byId.FormatExifValue(text));
  EXPECT_EQ(text, "JPEG");
  ASSERT_TRUE(byId.SetListById(&imageType, 555));
  LookupListValue out;
  ASSERT_TRUE(byId.GetList(out));
  EXPECT_EQ(out[0].id, 555);
  EXPECT_EQ(out[0].key, "");
}

// ---------------------------------------------------------------- display text

struct FormatCase {
  // The code picks the format and the type says which setter fills the value.
  int code, type;
  // 64 bits wide, so that unsigned 32-bit parts such as 4294967295 can be written as they are. For
  // integers b is not used.
  std::int64_t a, b;     // integer, or numerator and denominator
  const char* expected;  // null: nothing is shown
};

std::string S(unsigned id) {
  return resources::LoadString(id);
}

// Traces by code: for 156, 125 is 2 minutes and 5 seconds. For 63, the bytes are read from the
// lowest up to the first zero, so 0x00030201 gives Y, Cb, Cr and 0x06050400 nothing. For 54, 10/1
// shows as whole seconds, 1/250 stays a fraction and 3/10 becomes a decimal. For 42, 600/2 is
// reduced to 300/1. Codes 65, 66 and 69 hold exponents: 8 gives 1/2^8 = 1/256 s, and an aperture
// of 3 gives 2^(3/2), about f/2.8.
TEST(MetadataValues, FormatIntegersAndRationalsByCode) {
  // clang-format off
  const FormatCase cases[] = {
      {21, 0, 0, 0, nullptr},      {21, 0, 3, 0, "3"},        {58, 0, -5, 0, nullptr},
      {82, 0, 640, 0, "640"},      {102, 0, 0, 0, nullptr},   {102, 0, 50, 0, "50 mm"},
      {63, 0, 0x00030201, 0, "YCbCr"}, {63, 0, 0x06050400, 0, ""}, {63, 0, 0x00000709, 0, ""},
      {63, 0, 0x04050607, 0, "BGR"},
      {156, 0, 125, 0, "2:05"},    {156, 0, 59, 0, "0:59"},   {0, 0, INT_MIN, 0, "-2147483648"},
      {157, 0, 4, 0, nullptr},     {162, 0, -1, 0, nullptr},  {163, 0, 9, 0, nullptr},
      // rationals
      {54, 10, 1, 250, "1/250 s"}, {54, 10, 10, 1, "10 s"},   {54, 10, 0, 1, "0 s"},
      {54, 10, 0, 0, nullptr},     {54, 10, 3, 10, "0.3 s"},
      {42, 10, 72, 1, "72/1"},     {42, 10, 300, 7, "300/7"}, {42, 10, 600, 2, "300/1"},
      {89, 10, 4294967295, 1, "4294967295/1"},
      {55, 10, 28, 10, "f/2.8"},   {55, 10, 1, 2, "f/1/2"},
      {66, 10, 2, 1, "f/2"},       {69, 10, 3, 1, "f/2.8"},   {66, 10, 1, 0, "f/1"},
      {68, 10, 1, 3, "0.33 EV"},   {68, 10, -1, 3, "-0.33 EV"}, {68, 10, 5, 0, "0.00 EV"},
      {65, 10, 8, 1, "1/256 s"},   {65, 10, -2, 1, "4.000000 s"}, {65, 10, 1, 0, "1/1 s"},
      {70, 10, 3, 2, "1.5 m"},     {74, 10, 35, 1, "35 mm"},
      {117, 10, 1, 2, "1/2 m"},    {37, 10, 1, 1, "1"},       {37, 10, 2, 4, "0.5"},
      // crafted parts: a signed field's INT_MIN / -1, an unsigned field's largest parts
      {67, 10, INT_MIN, -1, "2.14748e+09"}, {42, 10, INT_MIN, -1, "2147483648/4294967295"},
      {54, 10, INT_MIN, -1, "0.5 s" /* n does not divide d */},
      {54, 10, -1, -1, "1/1 s"},   {68, 10, INT_MIN, -1, "2147483648.00 EV"},
      {37, 10, 0x80000000LL, 0xFFFFFFFFLL, "0.5"},
  };
  // clang-format on
  for (const FormatCase& c : cases) {
    // The code and both parts go into the trace, since many cases share a code.
    SCOPED_TRACE("code " + std::to_string(c.code) + " " + std::to_string(c.a) + "/" +
                 std::to_string(c.b));
    const MetadataField f = Field(c.code, c.type);
    MetadataValue v;
    // Rationals are cast through uint32 first, so 4294967295 keeps its bits and arrives as -1; the
    // format then decides by code whether the part is signed.
    if (c.type == kMetaInt)
      ASSERT_TRUE(v.SetInt(&f, std::int32_t(c.a)));
    else
      ASSERT_TRUE(
          v.SetRational(&f, {std::int32_t(std::uint32_t(c.a)), std::int32_t(std::uint32_t(c.b))}));
    std::string text = "before";
    // A null expectation means the call must return false. An empty expected string is different:
    // the call succeeds and shows nothing.
    EXPECT_EQ(v.FormatExifValue(text), c.expected != nullptr);
    if (c.expected) {
      EXPECT_EQ(text, c.expected);
    }
  }
}

// Compares with the string table instead of fixed words, so the test holds whatever the strings
// say. In code 157 the id is 35292 plus the value, so 3 gives 35295; the value 4 lies past the end
// and shows nothing, as the test above checks. A zero denominator gives 35407 for 42, 54 and 37,
// but 0/0 in code 54 shows nothing. For code 70 a numerator of -1, with its 32 bits all set, gives
// that same string.
TEST(MetadataValues, FormatTextsFromTheStringTable) {
  struct Case {
    int code, type;
    std::int64_t a, b;
    unsigned id;
  };
  const Case cases[] = {
      {157, 0, 0, 0, 35292},  {157, 0, 3, 0, 35295}, {162, 0, 0, 0, 35291}, {162, 0, 3, 0, 35298},
      {163, 0, 1, 0, 35300},  {163, 0, 3, 0, 35302}, {13, 3, 1, 0, 1201},   {13, 3, 0, 0, 1202},
      {42, 10, 5, 0, 35407},  {54, 10, 5, 0, 35407}, {37, 10, 5, 0, 35407}, {67, 10, -1, 5, 35174},
      {70, 10, -1, 5, 35407}, {70, 10, 0, 5, 35174},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + std::to_string(c.a));
    const MetadataField f = Field(c.code, c.type);
    MetadataValue v;
    if (c.type == kMetaRational)
      v.SetRational(&f, {std::int32_t(c.a), std::int32_t(c.b)});
    else
      v.SetInt(&f, std::int32_t(c.a));
    std::string text;
    ASSERT_TRUE(v.FormatExifValue(text));
    EXPECT_EQ(text, S(c.id));
  }
  // A yes/no value other than 0 or 1 leaves the text as it was.
  const MetadataField flag = Field(13, kMetaBool);
  MetadataValue odd;
  // The setter does not check the range of a yes/no field, so 2 is stored and the formatter has to
  // cope with it.
  odd.SetInt(&flag, 2);
  std::string text = "as it was";
  EXPECT_TRUE(odd.FormatExifValue(text));
  EXPECT_EQ(text, "as it was");
}

TEST(MetadataValues, FormatOtherTypes) {
  // The two real fields differ by code alone: code 8 is shown without decimals, code 99 with six.
  const MetadataField size = Field(8, kMetaReal), real = Field(99, kMetaReal),
                      text = Field(19, kMetaText), list = Field(22, kMetaList),
                      reserved = Field(1, kMetaReserved), seven = Field(2, kMetaReserved7),
                      odd = Field(3, 11);
  std::string out;
  // 1234.5 lies exactly between two integers, so the even one, 1234, is printed.
  EXPECT_TRUE(MetadataValue(1234.5, &size).FormatExifValue(out));
  EXPECT_EQ(out, "1234");  // rounded half to even by printf
  EXPECT_TRUE(MetadataValue(0.25, &real).FormatExifValue(out));
  EXPECT_EQ(out, "0.250000");
  // A huge real must not be cut to a fixed buffer; the length check below covers the full text.
  EXPECT_TRUE(MetadataValue(1e300, &real).FormatExifValue(out));
  EXPECT_EQ(out.size(), 308u);  // 301 digits, the point and six decimals
  EXPECT_TRUE(MetadataValue("caption", &text).FormatExifValue(out));
  EXPECT_EQ(out, "caption");
  // Items of the catalog show their value, items without a list their key.
  const LookupListValue items = {Item(1, 40, "k1", "Sea"), Item(0, 0, "new", "ignored"),
                                 Item(2, 40, "k2", "Sky")};
  EXPECT_TRUE(MetadataValue(items, &list).FormatExifValue(out));
  EXPECT_EQ(out, "Sea, new, Sky");
  // The text is set once and checked at the end, so none of the refused calls in between may have
  // changed it.
  out = "kept";
  EXPECT_FALSE(MetadataValue(LookupListValue{}, &list).FormatExifValue(out));
  EXPECT_FALSE(MetadataValue(5, &reserved).FormatExifValue(out));
  EXPECT_FALSE(MetadataValue(5, &seven).FormatExifValue(out));
  EXPECT_FALSE(MetadataValue(5, &odd).FormatExifValue(out));
  EXPECT_FALSE(MetadataValue().FormatExifValue(out));
  // A value of another kind than its field's type shows nothing rather than reading it.
  EXPECT_FALSE(MetadataValue(5, &text).FormatExifValue(out));
  EXPECT_EQ(out, "kept");
}

// 2024-03-05 14:07:09 as a file time, taken as it is (no zone change).
FILETIME SampleTime() {
  SYSTEMTIME st{};
  st.wYear = 2024;
  st.wMonth = 3;
  st.wDay = 5;
  st.wHour = 14;
  st.wMinute = 7;
  st.wSecond = 9;
  FILETIME ft{};
  EXPECT_TRUE(platform::SystemTimeToFileTime(&st, &ft));
  return ft;
}

TEST(MetadataValues, DatesInTheUsersLocale) {
  const MetadataField date = Field(10, kMetaDateTime);
  const FILETIME ft = SampleTime();
  MetadataValue v(ft, &date);
  std::string out = "before";
  MetadataValue zero(FILETIME{}, &date);
  // A zero date succeeds and empties the text, unlike an unset value, which returns false and
  // leaves it alone.
  EXPECT_TRUE(zero.FormatExifValue(out));
  EXPECT_EQ(out, "");

  const QLocale saved;
  // The expected start of the text per locale: the same date in two orders of year, month and day.
  const std::pair<const char*, const char*> locales[] = {{"zh_TW", "2024/3/5 "},
                                                         {"en_US", "3/5/24 "}};
  // Empty at first, so the comparison means something from the second locale on: text left over
  // from a stale cache would equal the first one and fail.
  std::string first;
  for (auto [name, date] : locales) {
    SCOPED_TRACE(name);
    QLocale::setDefault(QLocale(name));
    // Without this reset the helpers could go on formatting with the previous locale.
    foundation::ResetLocaleCaches();
    ASSERT_TRUE(v.FormatExifValue(out));
    // The locale's short date, a blank, then its time.
    EXPECT_EQ(out.rfind(date, 0), 0u) << out;
    // The hour is left out because a locale may show it as 14 or as 2; minutes and seconds are the
    // same in both.
    EXPECT_NE(out.find(":07:09"), std::string::npos) << out;
    EXPECT_NE(out, first);
    first = out;
  }
  // The default locale is shared by the whole process, so it is put back and the caches are reset
  // once more for the tests that follow.
  QLocale::setDefault(saved);
  foundation::ResetLocaleCaches();
}

}  // namespace
