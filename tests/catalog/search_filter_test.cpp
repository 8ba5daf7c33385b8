// The search request: file masks, whole words, date ranges and the filter text each query
// phrase becomes, on a real catalog's fields.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "catalog/services/search.h"
#include "catalog/services/search_paths.h"
#include "catalog/storage/tables/field_set_field_table.h"
#include "foundation/util/wildcard.h"
#include "service_fixture.h"
#include "test_env.h"
#include "xbase/table.h"

namespace catalog::test {
namespace {

// Checks how a search request turns into filter text, using the fields of a real catalog, and how
// file masks, words and paths are matched or cut. FieldId finds the ID the catalog gave to a
// column's field, so the tests do not depend on fixed numbers. In SearchFilterTest, Build sets up
// a search from phrases alone and returns the filter text without running the search, and the
// operator test then has the xbase engine compile that text. The mask, word and path tests further
// down call free or static functions and need no catalog.
std::int64_t FieldId(const ServiceCatalog& c, const std::string& column, int kind = -1) {
  foundation::CollectionClass<CDBFieldSetFieldRec> all;
  EXPECT_EQ(c.Table<CDBFieldSetFieldTable>(TableSlot::kFieldSetField)->GetAll(all), kDbOk);
  // A kind below zero accepts the first field on the column; otherwise the data type must match as
  // well.
  for (auto* f = all.GetFirst(); f; f = all.GetNext())
    if (f->columnName == column && (kind < 0 || f->dataType == kind)) return f->id;
  // Records a failure but does not stop the test, so the caller goes on with 0.
  ADD_FAILURE() << "no field " << column;
  return 0;
}

DBDateTime Date(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  // Zeroed first, because the weekday is not set below.
  SYSTEMTIME st{};
  st.wYear = WORD(y);
  st.wMonth = WORD(mo);
  st.wDay = WORD(d);
  st.wHour = WORD(h);
  st.wMinute = WORD(mi);
  st.wSecond = WORD(s);
  st.wMilliseconds = WORD(ms);
  DBDateTime out;
  EXPECT_TRUE(out.FromSystemTime(st));
  return out;
}

struct PhraseCase {
  std::string field;  // "#COLUMN" names a field by the ID of its column
  int op;
  // Several values are joined by the character 4, the separator that query phrases use.
  std::string values;
  int expectRc;
  std::string expect;  // "W" stands for the NAME column's width
};

class SearchFilterTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so each one starts with its own catalog.
  ServiceCatalog c{NewCatalog("searchfilter")};

  // Turns #CAPTION into the text of that field's ID, since a phrase accepts an ID in place of a
  // name. Names without the mark pass through unchanged, which lets Bogus and 999999 reach the
  // search as they are.
  std::string Field(const std::string& f) const {
    if (f.empty() || f[0] != '#') return f;
    return std::to_string(FieldId(c, f.substr(1)));
  }
  int Build(const std::vector<CDBQueryPhraseRec>& phrases, std::string& out) {
    // Declared before the search, which is given a pointer to it, so it is destroyed after the
    // search.
    CDBAssetRecList results;
    CDBSearch search(c.AssetRows());
    // Masks, folders, dates and flags stay empty, so the filter text comes from the phrases alone.
    EXPECT_EQ(search.Init("", nullptr, 0, nullptr, 0, nullptr, 0, 0, phrases.data(),
                          int(phrases.size()), 0, &results, nullptr),
              kDbOk);
    return search.BuildPhraseFilter(out);
  }
  // Read from the open table, so the expected text follows the column's definition instead of
  // repeating its width.
  std::string NameWidth() const {
    return std::to_string(c.AssetRows()->GetDataHandle()->GetField("NAME")->Length());
  }
};

TEST_F(SearchFilterTest, EachKindAndOperatorGivesItsTerm) {
  const std::string sep(1, '\x04');
  // Several values under operator 1 are joined with .OR., since one match is enough, and under
  // operator 2 with .AND., since the column must differ from all of them. Operator 7 takes two
  // values as lower and upper bound and is refused with one.
  const std::vector<PhraseCase> cases = {
      // Text: upper-cased, quoted, padded to the column.
      {"NAME", 1, "abc" + sep + "x", kDbOk,
       "((UPPER(NAME) = PADR(\"ABC\",W)).OR.(UPPER(NAME) = PADR(\"X\",W)))"},
      {"name", 2, "a", kDbOk, "((UPPER(NAME) <> PADR(\"A\",W)))"},
      {"NAME", 3, "", kDbBadOperator, ""},
      {"NAME", 5, "", kDbOk, "(UPPER(NAME) > PADR(\"\",W))"},
      {"NAME", 7, "a" + sep + "c", kDbOk,
       "((UPPER(NAME) >= PADR(\"A\",W)) .AND. (UPPER(NAME) <= PADR(\"C\",W)))"},
      {"NAME", 7, "a", kDbBadOperator, ""},
      {"NAME", 10, "jp", kDbOk, "((\"JP\" $ UPPER(NAME)))"},
      {"NAME", 10, "", kDbBadOperator, ""},
      {"NAME", 11, "im", kDbOk, "((UPPER(NAME) = \"IM\"))"},
      {"NAME", 9, "x", kDbBadOperator, ""},
      // Hostile texts stay literals.
      {"NAME", 10, "a\"b", kDbOk, "((\"A\" + '\"' + \"B\" $ UPPER(NAME)))"},
      {"NAME", 10, "\") .OR. .T. .OR. (\"", kDbOk,
       "(('\"' + \") .OR. .T. .OR. (\" + '\"' $ UPPER(NAME)))"},
      // Numbers.
      {"CRC", 1, "7", kDbOk, "((CRC = 7))"},
      {"SortOrder", 2, "1" + sep + "2", kDbOk, "((SORT_ORDER <> 1).AND.(SORT_ORDER <> 2))"},
      {"AssetID", 4, "10", kDbOk, "(ASSET_ID <= 10)"},
      {"FolderID", 6, "3", kDbOk, "(FOLDER_ID >= 3)"},
      {"CRC", 7, "3" + sep + "9", kDbOk, "((CRC >= 3) .AND. (CRC <= 9))"},
      {"CRC", 7, "3", kDbBadOperator, ""},
      {"CRC", 3, "1" + sep + "2", kDbBadOperator, ""},
      {"CRC", 10, "1", kDbBadOperator, ""},
      // Values that are no plain number never reach the filter.
      {"CRC", 1, "0 .OR. .T.", kDbBadOperator, ""},
      {"CRC", 1, "abc", kDbBadOperator, ""},
      {"CRC", 1, "", kDbBadOperator, ""},
      {"FileTypeID", 1, "1) .OR. (1", kDbBadOperator, ""},
      // Booleans ignore the values.
      {"#ISREADONLY", 1, "whatever", kDbOk, "(ISREADONLY = 1)"},
      {"#ISREADONLY", 2, "", kDbOk, "(ISREADONLY <> 1)"},  // stored as 0 and 1
      {"#ISREADONLY", 3, "", kDbBadOperator, ""},
      // Memo text: an end mark makes '=' exact.
      {"#CAPTION", 1, "sun", kDbOk, "((UPPER(CAPTION)+'\x04' = \"SUN\x04\"))"},
      {"#CAPTION", 2, "sun", kDbOk, "((UPPER(CAPTION)+'\x04' <> \"SUN\x04\"))"},
      {"#CAPTION", 11, "su", kDbOk, "(UPPER(CAPTION) = \"SU\")"},
      {"#CAPTION", 11, "a" + sep + "b", kDbOk,
       "((UPPER(CAPTION) = \"A\").OR.(UPPER(CAPTION) = \"B\"))"},
      {"#CAPTION", 5, "a", kDbBadOperator, ""},
      // Field names that name nothing.
      {"Bogus", 1, "1", kDbInvalidArg, ""},
      {"999999", 1, "1", kDbNotFound, ""},
  };
  for (const PhraseCase& k : cases) {
    std::string out;
    const CDBQueryPhraseRec phrase(Field(k.field), k.op, k.values);
    const int rc = Build({phrase}, out);
    EXPECT_EQ(rc, k.expectRc) << k.field << " " << k.op << " " << k.values;
    // A refused phrase has no filter text to compare or compile.
    if (rc != kDbOk) continue;
    std::string expect = k.expect;
    // Puts the real width in place of W: with a width of 64, PADR("A",W) becomes PADR("A",64). The
    // comma and bracket belong to the pattern so that no other W is hit, and the loop ends because
    // the replacement does not contain the pattern.
    for (std::size_t at; (at = expect.find(",W)")) != std::string::npos;)
      expect.replace(at, 3, "," + NameWidth() + ")");
    EXPECT_EQ(out, expect) << k.field << " " << k.op;
    // What the search builds, the engine takes.
    auto expr = xbase::Expr::Compile(*c.AssetRows()->GetDataHandle(), out);
    // Equal text is not enough: this also fails when the engine cannot compile the expression
    // against the asset table.
    EXPECT_TRUE(expr) << out;
  }
}

TEST_F(SearchFilterTest, DatePhrasesAndRanges) {
  const std::string exif = Field("#EXIFDATE");
  struct Case {
    int op;
    // The second date matters to the range operator 7; the other cases leave it empty.
    DBDateTime a, b;
    int rc;
    std::string expect;
  };
  // An upper bound alone gets a floor in the year 1000, while a lower bound alone gives a single
  // comparison. A range with both ends empty succeeds with no text at all.
  const std::vector<Case> cases = {
      {4,
       Date(2020, 5, 6, 7, 8, 9, 10),
       {},
       kDbOk,
       "(EXIFDATE > DATETIME( 1000, 1, 1, 0, 0, 0, 0) .AND. EXIFDATE <= DATETIME( 2020, 5, 6, "
       "7, 8, 9, 10))"},
      {6, Date(2001, 1, 2), {}, kDbOk, "EXIFDATE >= DATETIME( 2001, 1, 2, 0, 0, 0, 0)"},
      {7, Date(2001, 1, 2), Date(2002, 3, 4), kDbOk,
       "(EXIFDATE >= DATETIME( 2001, 1, 2, 0, 0, 0, 0) .AND. EXIFDATE <= DATETIME( 2002, 3, 4, "
       "0, 0, 0, 0))"},
      {7, {}, {}, kDbOk, ""},
      {3, Date(2001, 1, 2), {}, kDbBadOperator, ""},
      {5, Date(2001, 1, 2), {}, kDbBadOperator, ""},
  };
  for (const Case& k : cases) {
    std::string out;
    EXPECT_EQ(Build({CDBQueryPhraseRec(exif, k.op, "", k.a, k.b)}, out), k.rc) << k.op;
    // Compared for refused operators too, where the output must stay empty.
    EXPECT_EQ(out, k.expect) << k.op;
  }
  // Two phrases: the empty term adds nothing, the rest are joined.
  std::string out;
  EXPECT_EQ(Build({CDBQueryPhraseRec(exif, 7, ""), CDBQueryPhraseRec("CRC", 1, "2"),
                   CDBQueryPhraseRec("CRC", 5, "1")},
                  out),
            kDbOk);
  EXPECT_EQ(out, "((CRC = 2)) .AND. (CRC > 1)");
}

TEST_F(SearchFilterTest, DateRangesBecomeOneCalculation) {
  const std::int64_t exif = FieldId(c, "EXIFDATE");
  // A closed range, one with both ends empty and one open at the end. The empty one adds no term,
  // so the calculation below joins just two with .OR.
  const CCalendarDateRange ranges[] = {
      {Date(2001, 1, 1), Date(2001, 12, 31)}, {{}, {}}, {Date(2010, 6, 1), {}}};
  CDBAssetRecList results;
  CDBSearch search(c.AssetRows());
  ASSERT_EQ(
      search.Init("", nullptr, 0, nullptr, 0, ranges, 3, exif, nullptr, 0, 0, &results, nullptr),
      kDbOk);
  ASSERT_EQ(search.BuildDateExpr(), kDbOk);
  // The filter holds only a call by name. The condition itself is stored in the code base as a
  // calculation, which is why the next check looks there for the date comparisons.
  EXPECT_EQ(search.FilterText(), "DateExpr()");
  auto calc = c.AssetRows()->GetCodeBase()->Calculation("DATEEXPR");
  ASSERT_TRUE(calc);
  EXPECT_EQ(calc->Source(),
            "(EXIFDATE >= DATETIME( 2001, 1, 1, 0, 0, 0, 0) .AND. EXIFDATE <= DATETIME( 2001, "
            "12, 31, 0, 0, 0, 0)) .OR. EXIFDATE >= DATETIME( 2010, 6, 1, 0, 0, 0, 0)");
  // A date field that is not a date: refused; an unknown one: not found.
  for (const auto& [field, rc] : std::vector<std::pair<std::int64_t, int>>{
           {FieldId(c, "CRC"), kDbInvalidArg}, {987654, kDbNotFound}}) {
    CDBSearch other(c.AssetRows());
    // Init accepts both wrong fields; the check comes in BuildDateExpr, which therefore has to be
    // called before the codes differ.
    ASSERT_EQ(
        other.Init("", nullptr, 0, nullptr, 0, ranges, 1, field, nullptr, 0, 0, &results, nullptr),
        kDbOk);
    EXPECT_EQ(other.BuildDateExpr(), rc);
  }
}

TEST_F(SearchFilterTest, LookupPhrasesCheckEveryValue) {
  const std::string keyword = std::to_string(c.KeywordField().id);
  const std::string sep(1, '\x04');
  // One bad value spoils the whole phrase even after a good 17: 0 is no usable ID, and x is no
  // number. Operator 1 is refused for a lookup field although its value is fine.
  const std::vector<std::pair<CDBQueryPhraseRec, int>> cases = {
      {CDBQueryPhraseRec(keyword, 8, "17" + sep + "0"), kDbBadOperator},
      {CDBQueryPhraseRec(keyword, 9, "17" + sep + "x"), kDbBadOperator},
      {CDBQueryPhraseRec(keyword, 9, "17 .OR. .T."), kDbBadOperator},
      {CDBQueryPhraseRec(keyword, 1, "17"), kDbBadOperator},
      {CDBQueryPhraseRec(keyword, 8, "17" + sep + "18"), kDbOk},
  };
  for (const auto& [phrase, rc] : cases) {
    std::string out;
    EXPECT_EQ(Build({phrase}, out), rc) << phrase.value;
    EXPECT_EQ(out, "");  // lookups relate tables; they add no term
  }
}

TEST_F(SearchFilterTest, InitNeedsACriterion) {
  CDBAssetRecList results;
  {
    CDBSearch s(c.AssetRows());
    // A null mask text is no criterion, whereas the empty text in the last block is accepted.
    EXPECT_EQ(
        s.Init(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, 0, &results, nullptr),
        kDbInvalidArg);
  }
  {
    // Uncategorized-only is a criterion; the flag without it is none.
    CDBSearch s(c.AssetRows());
    // The same empty arguments as in the block above; the flag alone makes the request valid.
    EXPECT_EQ(s.Init(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0,
                     kSearchUncategorized, &results, nullptr),
              kDbOk);
  }
  {
    // An empty mask text with nothing else: success and nothing found.
    c.NewAsset(c.Root(), "a.jpg");
    CDBSearch s(c.AssetRows());
    ASSERT_EQ(s.Init("", nullptr, 0, nullptr, 0, nullptr, 0, 0, nullptr, 0, 0, &results, nullptr),
              kDbOk);
    EXPECT_EQ(s.DoSearch(), kDbOk);
    // The catalog does hold an asset, so 0 shows that the empty mask found nothing, not that there
    // was nothing to find.
    EXPECT_EQ(results.GetCount(), 0);
  }
}

TEST(SearchMasks, SplitFileMasks) {
  // Blanks and semicolons both separate masks, and empty masks are dropped. Quotes protect
  // separators, and a closing quote ends the mask, so "a;b"c gives a;b and c. An opening quote
  // without a partner is dropped and the rest is split as usual, while a quote inside a mask is an
  // ordinary character.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"*.jpg; \"my photo*\" x", {"*.jpg", "my photo*", "x"}},
      {"a;b c", {"a", "b", "c"}},
      {" ;\"\"; \" ", {}},
      {"", {}},
      {"\"open quote", {"open", "quote"}},
      {"\"a;b\"c", {"a;b", "c"}},
      {"é*;漢字", {"é*", "漢字"}},
      {"x\"y", {"x\"y"}},
  };
  for (const auto& [text, masks] : cases) EXPECT_EQ(CDBSearch::SplitFileMasks(text), masks) << text;
}

TEST(SearchMasks, MatchFileMasksFoldsCaseAndAddsStars) {
  struct Case {
    std::vector<std::string> masks;
    std::string name;
    bool match;
  };
  // An empty list of masks lets any name through, unlike an empty mask text given to a whole
  // search, which finds nothing. Case is folded for ranges too: Bird fits [a-c]*.
  const std::vector<Case> cases = {
      {{}, "anything", true},
      {{"*.JPG"}, "a.jpg", true},
      {{"*.jpg"}, "A.JPEG", false},
      {{"É*"}, "école.png", true},
      {{"jpg"}, "photo.jpg.bak", true},       // no star: contained
      {{"*.png", "*.jpg"}, "x.jpg  ", true},  // trailing blanks dropped
      {{"[a-c]*"}, "Bird", true},
      {{"[!a-c]*"}, "bird", false},
      {{"?"}, "漢", true},
  };
  for (const Case& k : cases)
    EXPECT_EQ(CDBSearch::MatchFileMasks(k.masks, k.name), k.match) << k.name;
}

TEST(SearchMasks, MatchWildcardByCodePoint) {
  struct Case {
    const char* text;
    const char* pattern;
    int match;
  };
  // Characters are compared as code points, not bytes: ? takes one whole 漢, which is three bytes
  // in UTF-8, and a range can run from 丁 to 龠. A backslash makes the star literal, a dash at the
  // edge of a set is no range, and a set without its closing bracket matches nothing.
  const Case cases[] = {
      {"a.jpg", "*.jpg", 1}, {".jpg", "*.jpg", 1}, {"a.jpeg", "*.jpg", 0}, {"abc", "a?c", 1},
      {"ac", "a?c", 0},      {"bx", "[a-c]x", 1},  {"dx", "[a-c]x", 0},    {"dx", "[!a-c]x", 1},
      {"ab*", "ab\\*", 1},   {"abc", "ab\\*", 0},  {"ab", "ab*", 1},       {"", "*", 1},
      {"", "*x", 0},         {"", "x", 0},         {"漢字", "漢?", 1},     {"字", "[丁-龠]", 1},
      {"a", "[丁-龠]", 0},   {"-", "[-a]", 1},     {"b", "[a-]", 0},       {"a", "[a", 0},
      {"é", "[!e]", 1},
  };
  for (const Case& k : cases)
    EXPECT_EQ(foundation::MatchWildcard(k.text, k.pattern), k.match) << k.text << " " << k.pattern;
}

TEST(SearchMasks, ContainsWholeWords) {
  struct Case {
    const char* text;
    const char* word;
    bool found;
  };
  // Words end at white space, tabs included, but not at punctuation: a is not found in a-b. An
  // empty word is not found either, not even between the two blanks of x  y.
  const Case cases[] = {
      {"red sunset\tover sea", "SUNSET", true},
      {"sunsets", "sunset", false},
      {"ÉCOLE d'été", "école", true},
      {"a-b", "a", false},
      {"", "a", false},
      {"x  y", "", false},
      {"漢字 かな", "かな", true},
  };
  for (const Case& k : cases)
    EXPECT_EQ(CDBSearch::ContainsWord(k.text, k.word), k.found) << k.text << " " << k.word;
}

TEST(SearchPaths, RootOfPathAndCharacters) {
  const std::vector<std::tuple<std::string, int, std::string>> cases = {
      {"/photos/x", 1, "/"}, {"/", 1, "/"}, {"photos/x", 0, "photos/x"}, {"", 0, ""}};
  for (auto [path, rc, cut] : cases) {
    // GetRootOfPath cuts the string it is given, so it works on a copy and the original stays
    // available for the message.
    std::string p = path;
    EXPECT_EQ(GetRootOfPath(p), rc) << path;
    // A rooted path is cut down to / and answered with 1; a relative or empty one stays as it is,
    // with 0.
    EXPECT_EQ(p, cut);
  }
  EXPECT_EQ(GetMBChar("a漢", 1), U'漢');
  // A byte that is not valid UTF-8 comes back as its own value, so the caller still gets a
  // character.
  EXPECT_EQ(GetMBChar("a\xff", 1), char32_t(0xff));
  // Reading past the end gives 0.
  EXPECT_EQ(GetMBChar("a", 5), char32_t(0));
}

TEST(SearchPaths, CreateFolderPath) {
  const std::filesystem::path base = picora::test::MakeTempDir("mkpath");
  const std::string existing = base.string();
  // A folder that already exists counts as success.
  EXPECT_TRUE(CreateFolderPath(existing));
  // Several missing levels are made in one call, and the doubled slash does not count as a level
  // of its own: the result is a/b/c.
  const std::string deep = existing + "/a/b//c";
  EXPECT_TRUE(CreateFolderPath(deep));
  EXPECT_TRUE(std::filesystem::is_directory(existing + "/a/b/c"));
  // A file in the way, in the middle or at the end, is a failure.
  std::ofstream(existing + "/file") << "x";
  EXPECT_FALSE(CreateFolderPath(existing + "/file/sub"));
  EXPECT_FALSE(CreateFolderPath(existing + "/file"));
  // errno still belongs to the call in the check just above, so nothing that could change it may
  // be put between the two.
  EXPECT_EQ(errno, ENOTDIR);
  // Quiet: no message; shown: the message hook hears of it.
  EXPECT_FALSE(CreateFolderChecked(existing + "/file/x", true));
}

}  // namespace
}  // namespace catalog::test
