// Metadata templates: tokens naming a group and a field by their displayed names, replaced by
// an item's values between literal text, with and without separator and labels.
#include <gtest/gtest.h>

#include <QLocale>
#include <map>
#include <set>

#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "foundation/util/format_helpers.h"
#include "platform/datetime.h"
#include "resources/strings.h"

namespace {

// An item's values by code, read as the record would give them.
struct Item {
  // The manager is held by reference and must outlive the item; the fixture below declares it
  // first for that reason.
  const CMetadataManager& manager;
  std::map<int, MetadataValue> values;
  std::set<int> unreadable;
  CMetadataUtility::FieldValueReader Reader() {
    // The reader captures this, so the Item must stay alive while it is used. It ignores the
    // group, so the codes in these tests stand for one field whatever group a token names.
    return [this](int, int code, MetadataValue& out) {
      // There are two ways to have no value: false means the read failed, while a code without an
      // entry succeeds with an unset value. ValuesThatShowNothing depends on the difference.
      if (unreadable.count(code)) return false;
      auto it = values.find(code);
      out = it == values.end() ? MetadataValue() : it->second;
      return true;
    };
  }
};

std::string Expand(const CMetadataManager& m, Item& item, const std::string& tmpl,
                   const char* separator = nullptr, bool labels = false, bool custom = false,
                   const std::string& date = "", const std::string& time = "") {
  // The old text must be replaced, not appended to; otherwise "stale" would appear in front of the
  // results.
  std::string out = "stale";
  CMetadataUtility::ExpandMetadataTemplate(m, tmpl, out, item.Reader(), separator, labels, custom,
                                           date, time);
  return out;
}

FILETIME Sample() {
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

struct Templates : ::testing::Test {
  void SetUp() override {
    // The types have to match the values stored below, because a value of another kind than its
    // field's type formats to nothing.
    m.GetField(0, 10)->SetType(kMetaDateTime);
    m.GetField(0, 18)->SetType(kMetaDateTime);
    m.GetField(0, 21)->SetType(kMetaInt);
    item.values[4] = MetadataValue(std::string("DSC_0001.JPG"), m.GetField(0, 4));
    item.values[10] = MetadataValue(Sample(), m.GetField(0, 10));
    // An all-zero file time stands for no date, and the 0 below for no rating. Both are set
    // values, unlike a code missing from the map.
    item.values[18] = MetadataValue(FILETIME{}, m.GetField(0, 18));
    item.values[21] = MetadataValue(0, m.GetField(0, 21));
  }
  std::string Token(int group, int code) {
    return CMetadataUtility::BuildTemplateToken(m, group, code);
  }
  CMetadataManager m;
  Item item{m, {}, {}};
  const std::string fileName = resources::LoadString(1172);
};

TEST_F(Templates, TokensNameGroupAndFieldAsDisplayed) {
  EXPECT_EQ(Token(1, 4), "<" + resources::LoadString(1157) + ":" + fileName + ">");
  EXPECT_EQ(CMetadataUtility::BuildTemplateTokens(m, {1, 2}, {4, 19}), Token(1, 4) + Token(2, 19));
  // Groups and codes are paired by index, so the second group, which has no code, yields no token.
  EXPECT_EQ(CMetadataUtility::BuildTemplateTokens(m, {1, 2}, {4}), Token(1, 4));
}

TEST_F(Templates, LiteralsAndTokensWithAndWithoutSeparatorAndLabels) {
  const std::string tmpl = "IMG_" + Token(1, 4) + "_x";
  EXPECT_EQ(Expand(m, item, tmpl), "IMG_DSC_0001.JPG_x");
  // The separator follows each piece, the last one included, and the label counts as a piece of
  // its own: "IMG_", the label with its colon, the value and "_x" give four line ends.
  EXPECT_EQ(Expand(m, item, tmpl, "\n", true), "IMG_\n" + fileName + ":\nDSC_0001.JPG\n_x\n");
  EXPECT_EQ(Expand(m, item, tmpl, ", ", false), "IMG_, DSC_0001.JPG, _x, ");
}

TEST_F(Templates, StrayBracketsAndBadTokensVanish) {
  const std::string group = resources::LoadString(1157);
  // A bracket without a partner is dropped and its text kept, so "a<b" gives "ab". A closed pair
  // that names no known field is dropped with its content, so "<no colon>" gives nothing. In the
  // doubled brackets the inner token still expands.
  const std::pair<std::string, std::string> cases[] = {
      {"a<b", "ab"},
      {"a>b", "ab"},
      {"<>", ""},
      {"", ""},
      {"<no colon>", ""},
      {"<:" + fileName + ">", ""},
      {"x<" + group + ":no such field>y", "xy"},
      {"<" + resources::LoadString(1158) + ":" + fileName + ">", ""},  // another group's name
      {"<<" + group + ":" + fileName + ">>", "DSC_0001.JPG"},
      {"a|b<c", "a|bc"},
  };
  for (const auto& [tmpl, expected] : cases) EXPECT_EQ(Expand(m, item, tmpl), expected) << tmpl;
}

TEST_F(Templates, ValuesThatShowNothing) {
  item.unreadable.insert(19);
  // A zero date gives nothing, not even its label; an unset value gives label and nothing;
  // a rating of 0 shows nothing; a value that cannot be read gives nothing.
  EXPECT_EQ(Expand(m, item, Token(2, 18), "|", true), "");
  // Code 20 has no entry, so the reader succeeds with an unset value: label, separator, empty
  // value, separator.
  EXPECT_EQ(Expand(m, item, Token(2, 20), "|", true), resources::LoadString(1190) + ":||");
  EXPECT_EQ(Expand(m, item, Token(2, 21) + "-"), "-");
  // Code 19 cannot be read, so it adds neither label nor separator; what remains is the literal
  // "-" with its own separator.
  EXPECT_EQ(Expand(m, item, Token(2, 19) + "-", "|", true), "-|");
}

TEST_F(Templates, DatesWithCustomPicturesOrTheLocale) {
  EXPECT_EQ(Expand(m, item, Token(1, 10), nullptr, false, true, "yyyy/MM/dd", "HH:mm:ss"),
            "2024/03/05 14:07:09");
  // An empty picture drops its part together with the blank that would join date and time.
  EXPECT_EQ(Expand(m, item, Token(1, 10), nullptr, false, true, "yyyy", ""), "2024");
  EXPECT_EQ(Expand(m, item, Token(1, 10), nullptr, false, true, "", "HH"), "14");
  const QLocale saved;
  QLocale::setDefault(QLocale("en_US"));
  // The format helpers cache what they take from the locale, so the caches must be reset after
  // each change of the default, also when it is restored for later tests.
  foundation::ResetLocaleCaches();
  // rfind from position 0 tests for a prefix. The time after the blank is left unchecked.
  EXPECT_EQ(Expand(m, item, Token(1, 10)).rfind("3/5/24 ", 0), 0u);
  QLocale::setDefault(saved);
  foundation::ResetLocaleCaches();
}

TEST(TemplatePieces, LabelSeparatorAndValue) {
  std::string out = "x";
  // Pieces are appended to what is already there, so out grows through the three calls. A label
  // without a separator is joined as "L:v"; with ";" it becomes "L:;v;".
  CMetadataUtility::AppendTemplatePiece("L", "v", out, nullptr, false);
  EXPECT_EQ(out, "xv");
  CMetadataUtility::AppendTemplatePiece("L", "v", out, nullptr, true);
  EXPECT_EQ(out, "xvL:v");
  CMetadataUtility::AppendTemplatePiece("L", "v", out, ";", true);
  EXPECT_EQ(out, "xvL:vL:;v;");
}

}  // namespace
