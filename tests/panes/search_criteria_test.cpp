// The search criteria on their own: the phrase each kind writes for each of its operators
// (the rating's rewrite of less-than and at-most included), ranges put in order, the any-of
// text split into values, typed values checked, and the value texts the list shows.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "catalog/storage/records.h"
#include "model/metadata_field.h"
#include "panes/search/search_property.h"
#include "platform/datetime.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "ui/message_box.h"

namespace {

using catalog::CDBQueryPhraseRec;

// Catalog id given to a test field unless it asks for another. A phrase names its field by this id
// in decimal, so the tests expect "4321" and not the field's code.
constexpr std::int64_t kFieldId = 4321;

// Type and catalog id are set after construction because the constructor is not given them. A
// criterion gets only the raw pointer, so each test keeps the returned owner in a local declared
// before the criterion.
std::unique_ptr<MetadataField> Field(int type, int code = 100, std::int64_t id = kFieldId) {
  auto field = std::make_unique<MetadataField>(code, kFieldSearchCriterion, 0, 0, 0, 0, 0, 0, 0, 0);
  field->type = type;
  field->fieldSetFieldId = id;
  return field;
}

// The phrase's values with '|' between them.
std::string Values(const CDBQueryPhraseRec& phrase) {
  std::string out = phrase.value;
  // Works on a copy, so the phrase keeps its real separators. The values 5 and 9 come out as
  // "5|9".
  for (char& c : out)
    if (c == CDBQueryPhraseRec::kValueSeparator) c = '|';
  return out;
}

SYSTEMTIME Time(int y, int mo, int d, int h, int mi, int s) {
  // Zeroed first, so the milliseconds and the day of the week stay 0; the weekday is not worked
  // out from the date.
  SYSTEMTIME t{};
  t.wYear = WORD(y);
  t.wMonth = WORD(mo);
  t.wDay = WORD(d);
  t.wHour = WORD(h);
  t.wMinute = WORD(mi);
  t.wSecond = WORD(s);
  return t;
}

// Turns a phrase date into text the tables can compare: 3 May 2004 23:59:59 becomes
// "20040503235959", and a date the criterion left unset becomes "-".
std::string Digits(const catalog::DBDateTime& time) {
  if (time.IsEmpty()) return "-";
  const SYSTEMTIME t = time.ToSystemTime();
  // Six WORD fields of at most five digits each need 30 characters and the terminator, so even odd
  // field values fit.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d%02d%02d%02d", t.wYear, t.wMonth, t.wDay, t.wHour,
                t.wMinute, t.wSecond);
  return buf;
}

// Every message box the criteria show, answered OK.
class Boxes {
 public:
  // The hook holds `this`, so the object must stay where it is while the hook is installed. The
  // hook it replaces is kept for the destructor.
  Boxes() {
    previous_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      texts.push_back(r.text);
      return ui::IDOK;
    });
  }
  // Puts the earlier hook back before `texts` is destroyed; otherwise the next message box would
  // write into a dead object.
  ~Boxes() { ui::SetMessageBoxHook(previous_); }
  std::vector<std::string> texts;

 private:
  ui::MessageBoxHook previous_;
};

TEST(SearchCriteria, EachKindWritesItsPhrase) {
  auto intField = Field(kMetaInt);
  CIntSearchProperty number(nullptr, 1, intField.get());
  // Both bounds are set once and survive the operator changes below. Operators 1 to 6 write only
  // the lower one, 5; operator 7, between, writes "5|9".
  number.SetBounds(5, 9);
  const struct {
    int op;
    const char* values;
  } numbers[] = {{1, "5"}, {2, "5"}, {3, "5"}, {4, "5"}, {5, "5"}, {6, "5"}, {7, "5|9"}};
  for (const auto& c : numbers) {
    ASSERT_TRUE(number.SetOperator(c.op));
    CDBQueryPhraseRec phrase;
    ASSERT_EQ(number.AddToQuery(&phrase), 1);
    EXPECT_EQ(phrase.fieldName, "4321");
    EXPECT_EQ(phrase.oper, c.op);
    EXPECT_EQ(Values(phrase), c.values) << c.op;
  }
  // A refused operator must leave the current one in place, which is still the 7 of the loop's
  // last round.
  EXPECT_FALSE(number.SetOperator(8)) << "integers offer no any-of";
  EXPECT_EQ(number.GetOperator(), 7);

  auto realField = Field(kMetaReal);
  CDoubleSearchProperty real(nullptr, 1, realField.get());
  real.SetBounds(-2.5, 3);
  real.SetOperator(7);
  CDBQueryPhraseRec realPhrase;
  real.AddToQuery(&realPhrase);
  // The phrase keeps six decimals even for a whole number, while the text shown for the same 3 is
  // just "3". A fraction such as -2.5 reads the same in both.
  EXPECT_EQ(Values(realPhrase), "-2.500000|3.000000");
  EXPECT_EQ(CDoubleSearchProperty::FormatValue(-2.5), "-2.500000");
  EXPECT_EQ(CDoubleSearchProperty::FormatValue(3.0), "3");

  // A yes/no criterion says True or False by its operator alone.
  auto boolField = Field(kMetaBool);
  CBooleanSearchProperty yesNo(nullptr, 1, boolField.get());
  EXPECT_EQ(yesNo.GetOperators(), (std::vector<int>{1, 2}));
  for (int op : {1, 2}) {
    yesNo.SetOperator(op);
    CDBQueryPhraseRec phrase;
    EXPECT_EQ(yesNo.AddToQuery(&phrase), 1);
    EXPECT_EQ(phrase.oper, op);
    EXPECT_EQ(phrase.value, "");
    // The operator text is the same string for both operators, so it cannot tell them apart; only
    // the phrase's operator number can.
    EXPECT_EQ(yesNo.GetOperatorText(), resources::LoadString(kFirstOperatorString + 1));
  }

  auto listField = Field(kMetaList);
  listField->lookupListId = 77;
  // The last argument makes this a multi-value list, which adds operator 9 to the operator 8 that
  // the single-value list below offers alone.
  CListSearchProperty list(nullptr, 2, listField.get(), true);
  EXPECT_EQ(list.GetKind(), kCriterionMultiList);
  EXPECT_EQ(list.GetOperators(), (std::vector<int>{8, 9}));
  // The middle id does not fit in 32 bits, and the ids are out of order to show that the phrase
  // keeps them as given, unsorted.
  list.ids = {12, 5000000000LL, 3};
  list.SetOperator(9);
  CDBQueryPhraseRec listPhrase;
  list.AddToQuery(&listPhrase);
  EXPECT_EQ(listPhrase.oper, 9);
  EXPECT_EQ(Values(listPhrase), "12|5000000000|3") << "ids are kept whole";
  auto cachedField = Field(kMetaCachedList);
  CListSearchProperty cached(nullptr, 2, cachedField.get(), false);
  EXPECT_EQ(cached.GetKind(), kCriterionList);
  EXPECT_EQ(cached.GetOperators(), (std::vector<int>{8}));

  // A field id past 32 bits still names its own field.
  auto wideField = Field(kMetaInt, 100, (std::int64_t(1) << 32) + 7);
  CIntSearchProperty wide(nullptr, 1, wideField.get());
  CDBQueryPhraseRec widePhrase;
  wide.AddToQuery(&widePhrase);
  EXPECT_EQ(widePhrase.fieldName, "4294967303");
}

// An unrated item counts as 0, so a plain "less than 3" would find it too. The criterion therefore
// writes a range that starts at 1.
TEST(SearchCriteria, TheRatingNeverMatchesUnratedItemsBelowAValue) {
  auto rating = Field(kMetaInt, kRatingField);
  // Operator 3 is less-than and 4 is at-most. Less than 3 becomes between 1 and 2, and at most 3
  // becomes between 1 and 3. A range of one value becomes operator 1: at most 1 is written as
  // equal to 1. Less than 1 leaves no rated value and asks for 0 itself; less than 0 passes
  // through unchanged, as do operators 1 and 5.
  const struct {
    int op;
    int value;
    int wantOp;
    const char* values;
  } cases[] = {
      {4, 1, 1, "1"}, {3, 1, 1, "0"}, {3, 3, 7, "1|2"}, {4, 3, 7, "1|3"},
      {5, 3, 5, "3"}, {3, 0, 3, "0"}, {1, 0, 1, "0"},   {4, 5, 7, "1|5"},
  };
  for (const auto& c : cases) {
    CIntSearchProperty criterion(nullptr, kRatingGroup, rating.get());
    criterion.SetOperator(c.op);
    criterion.SetBounds(c.value, c.value);
    CDBQueryPhraseRec phrase;
    ASSERT_EQ(criterion.AddToQuery(&phrase), 1);
    EXPECT_EQ(phrase.oper, c.wantOp) << c.op << " " << c.value;
    EXPECT_EQ(Values(phrase), c.values) << c.op << " " << c.value;
  }
  // The same code in another group is an ordinary number.
  CIntSearchProperty other(nullptr, 5, rating.get());
  other.SetOperator(3);
  other.SetBounds(3, 3);
  CDBQueryPhraseRec phrase;
  other.AddToQuery(&phrase);
  EXPECT_EQ(phrase.oper, 3);
  EXPECT_EQ(Values(phrase), "3");
}

TEST(SearchCriteria, RangesArePutInOrder) {
  auto intField = Field(kMetaInt);
  CIntSearchProperty number(nullptr, 1, intField.get());
  // The criterion still has its starting operator, which uses one value, so the reversed pair 5
  // and 2 must stay as it is.
  number.SetBounds(5, 2);
  number.NormalizeRange();
  EXPECT_EQ(number.GetUpper(), 2) << "only a between-criterion is put in order";
  number.SetOperator(7);
  number.NormalizeRange();
  EXPECT_EQ(number.GetUpper(), 5);

  auto realField = Field(kMetaReal);
  CDoubleSearchProperty real(nullptr, 1, realField.get());
  real.SetOperator(7);
  real.SetBounds(1.5, -1);
  real.NormalizeRange();
  EXPECT_EQ(real.GetUpper(), 1.5);

  auto ratioField = Field(kMetaRational);
  CRationalSearchProperty ratio(nullptr, 1, ratioField.get());
  ratio.SetOperator(7);
  // Ratios are ordered by quotient: 1/60 is about 0.0167 and 1/250 is 0.004, so the pair is
  // reversed although 60 is less than 250. The last argument of SetBound picks the upper bound.
  ratio.SetBound(1, 60, false);
  ratio.SetBound(1, 250, true);
  ratio.NormalizeRange();
  EXPECT_EQ(ratio.GetBound(true).denominator, 60);
  // An unset bound is left alone.
  CRationalSearchProperty half(nullptr, 1, ratioField.get());
  half.SetOperator(7);
  half.SetBound(1, 60, false);
  half.NormalizeRange();
  EXPECT_EQ(half.GetBound(true).denominator, 0);

  auto dateField = Field(kMetaDateTime);
  CDateSearchProperty date(nullptr, 8, dateField.get());
  date.SetOperator(7);
  // The whole timestamps change places, time of day included, so the upper bound ends as 3 May at
  // 23:59:59 and not at midnight.
  date.lower = Time(2004, 5, 3, 23, 59, 59);
  date.upper = Time(2004, 5, 1, 0, 0, 0);
  date.NormalizeRange();
  EXPECT_EQ(date.upper.wDay, 3);
  EXPECT_EQ(date.upper.wHour, 23);
}

TEST(SearchCriteria, DatesGoIntoThePhraseByOperator) {
  auto dateField = Field(kMetaDateTime);
  CDateSearchProperty date(nullptr, 8, dateField.get());
  EXPECT_EQ(date.GetOperators(), (std::vector<int>{4, 6, 7}));
  EXPECT_EQ(date.GetOperatorText(), resources::LoadString(kBeforeString));
  // Made today: from midnight to the day's last second.
  SYSTEMTIME now{};
  platform::GetLocalTime(&now);
  EXPECT_EQ(date.lower.wDay, now.wDay);
  // The fields are unsigned, so a sum of 0 means that hour, minute and second are each 0.
  EXPECT_EQ(date.lower.wHour + date.lower.wMinute + date.lower.wSecond, 0);
  EXPECT_EQ(date.upper.wHour * 10000 + date.upper.wMinute * 100 + date.upper.wSecond, 235959);

  date.lower = Time(2004, 5, 1, 0, 0, 0);
  date.upper = Time(2004, 5, 3, 23, 59, 59);
  // The dates travel in date1 and date2 while the text value stays empty. Operator 4 puts the
  // upper bound in date1, operator 6 the lower one, and only operator 7 fills both. Code that
  // reads date1 must therefore look at the operator to know which bound it holds.
  const struct {
    int op;
    const char* first;
    const char* second;
  } cases[] = {{4, "20040503235959", "-"},
               {6, "20040501000000", "-"},
               {7, "20040501000000", "20040503235959"}};
  for (const auto& c : cases) {
    date.SetOperator(c.op);
    CDBQueryPhraseRec phrase;
    ASSERT_EQ(date.AddToQuery(&phrase), 1);
    EXPECT_EQ(phrase.oper, c.op);
    EXPECT_EQ(phrase.value, "");
    EXPECT_EQ(Digits(phrase.date1), c.first) << c.op;
    EXPECT_EQ(Digits(phrase.date2), c.second) << c.op;
  }
  EXPECT_EQ(CDateSearchProperty::FormatValue(date.lower), "05/01/2004 00:00:00");
}

TEST(SearchCriteria, AnyOfSplitsTheTextIntoValues) {
  // Spaces, commas and semicolons separate values, and runs of them yield no empty ones. A quoted
  // part is one value without its quotes, and an empty pair yields nothing. A quote that is never
  // closed is an ordinary character, so that text still splits at its space and keeps the quote.
  // Backslashes and apostrophes are ordinary too.
  const struct {
    const char* text;
    std::vector<std::string> items;
  } cases[] = {
      {"a b;c,\"d e\"", {"a", "b", "c", "d e"}},
      {"sea, \"blue sky\"; pier", {"sea", "blue sky", "pier"}},
      {"  ;, ", {}},
      {"", {}},
      {"\"a;b,c\\d\" x", {"a;b,c\\d", "x"}},
      {"\"open quote", {"\"open", "quote"}},
      {"x \"\" y", {"x", "y"}},
      {"o'brien;雪", {"o'brien", "雪"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CStringSearchProperty::SplitAnyOf(c.text), c.items) << c.text;

  auto textField = Field(kMetaText);
  CStringSearchProperty text(nullptr, 2, textField.get());
  EXPECT_EQ(text.GetOperators(), (std::vector<int>{1, 2, 8, 10, 11}));
  // Holds quotes, both separators and a backslash at once. Only operator 8, any-of, may split it,
  // into say, hi, a, b and c:\dir; the other operators must pass it on untouched.
  text.text = R"(say "hi"; a,b c:\dir)";
  for (int op : {1, 2, 10, 11}) {
    text.SetOperator(op);
    CDBQueryPhraseRec phrase;
    text.AddToQuery(&phrase);
    EXPECT_EQ(phrase.value, text.text) << "unchanged for operator " << op;
  }
  text.SetOperator(8);
  CDBQueryPhraseRec anyOf;
  text.AddToQuery(&anyOf);
  EXPECT_EQ(Values(anyOf), R"(say|hi|a|b|c:\dir)");
}

TEST(SearchCriteria, ARatioWithoutDenominatorWritesNoPhrase) {
  auto ratioField = Field(kMetaRational);
  CRationalSearchProperty ratio(nullptr, 1, ratioField.get());
  CDBQueryPhraseRec phrase;
  // A new ratio has denominator 0, which marks the bound as unset. AddToQuery then returns 0, the
  // number of phrases written, so callers can tell that the criterion was left out.
  EXPECT_FALSE(ratio.CanSearch());
  EXPECT_EQ(ratio.AddToQuery(&phrase), 0);
  ratio.SetBound(1, 0, false);
  EXPECT_EQ(ratio.GetBound(false).denominator, 0) << "a denominator of 0 changes nothing";
  // The sign is kept and the quotient is written with six decimals: -1 / 250 is -0.004000.
  ratio.SetBound(-1, 250, false);
  EXPECT_TRUE(ratio.CanSearch());
  ASSERT_EQ(ratio.AddToQuery(&phrase), 1);
  EXPECT_EQ(phrase.value, "-0.004000");
  ratio.SetOperator(7);
  EXPECT_FALSE(ratio.CanSearch()) << "between needs its upper bound too";
  EXPECT_EQ(ratio.AddToQuery(&phrase), 0);
}

TEST(SearchCriteria, TypedValuesAreChecked) {
  Boxes boxes;
  auto intField = Field(kMetaInt);
  auto rating = Field(kMetaInt, kRatingField);
  const std::string notANumber = resources::LoadString(kNotANumberString);
  const std::string badRating = resources::LoadString(kInvalidRatingString);
  // `second` says which value box the text was typed in, and `box` which message is expected, null
  // for none. Bad numbers and ratings outside 0 to 5 bring a message, but a bound that would cross
  // the other is refused silently: 6 as the lower bound of 2 to 5. Fractions are cut, so "+3.7"
  // stores 3, and empty text stores 0. Without between there is no second value, so the last row's
  // 9 goes to the lower bound.
  const struct {
    bool rating;
    int op;
    int lower, upper;
    const char* text;
    bool second;
    bool stored;
    int wantLower, wantUpper;
    const char* box;
  } cases[] = {
      {false, 1, 4, 0, "abc", false, false, 4, 0, "number"},
      {false, 1, 4, 0, "1.2.3", false, false, 4, 0, "number"},
      {false, 1, 4, 0, "-0", false, true, 0, 0, nullptr},
      {false, 1, 4, 0, "", false, true, 0, 0, nullptr},
      {false, 1, 4, 0, "+3.7", false, true, 3, 0, nullptr},
      {false, 1, 4, 0, "99999999999", false, false, 4, 0, "number"},
      {true, 1, 2, 0, "6", false, false, 2, 0, "rating"},
      {true, 1, 2, 0, "-1", false, false, 2, 0, "rating"},
      {true, 1, 2, 0, "5", false, true, 5, 0, nullptr},
      {false, 7, 2, 5, "6", false, false, 2, 5, nullptr},
      {false, 7, 2, 5, "1", true, false, 2, 5, nullptr},
      {false, 7, 2, 5, "4", true, true, 2, 4, nullptr},
      {false, 3, 2, 5, "9", true, true, 9, 5, nullptr},
  };
  for (const auto& c : cases) {
    // The hook collects across rounds, so the list is emptied for the size check to count this
    // case's boxes alone.
    boxes.texts.clear();
    CIntSearchProperty criterion(nullptr, c.rating ? kRatingGroup : 1,
                                 c.rating ? rating.get() : intField.get());
    criterion.SetOperator(c.op);
    criterion.SetBounds(c.lower, c.upper);
    EXPECT_EQ(criterion.SetValue(c.text, c.second), c.stored) << c.text;
    EXPECT_EQ(criterion.GetLower(), c.wantLower) << c.text;
    EXPECT_EQ(criterion.GetUpper(), c.wantUpper) << c.text;
    if (!c.box) {
      EXPECT_TRUE(boxes.texts.empty()) << c.text;
    } else {
      ASSERT_EQ(boxes.texts.size(), 1u) << c.text;
      EXPECT_EQ(boxes.texts[0], std::string(c.box) == "rating" ? badRating : notANumber);
    }
  }
  auto realField = Field(kMetaReal);
  CDoubleSearchProperty real(nullptr, 1, realField.get());
  EXPECT_TRUE(real.SetValue("-2.5", false));
  EXPECT_EQ(real.GetLower(), -2.5);
  EXPECT_TRUE(real.SetValue(".5", false));
  EXPECT_EQ(real.GetLower(), 0.5);
  // Exponent notation is refused for reals, and the 0.5 stored just before must survive the
  // refusal.
  EXPECT_FALSE(real.SetValue("1e5", false));
  EXPECT_EQ(real.GetLower(), 0.5);
}

TEST(SearchCriteria, EveryValueTypeHasItsKind) {
  const struct {
    int type;
    int kind;
  } cases[] = {{kMetaInt, kCriterionInt},         {kMetaReal, kCriterionDouble},
               {kMetaBool, kCriterionBool},       {kMetaDateTime, kCriterionDate},
               {kMetaText, kCriterionText},       {kMetaLongText, kCriterionText},
               {kMetaCachedList, kCriterionList}, {kMetaList, kCriterionMultiList},
               {kMetaRational, kCriterionRatio}};
  for (const auto& c : cases) {
    auto field = Field(c.type);
    auto made = CSearchProperty::Make(nullptr, 1, field.get());
    ASSERT_NE(made, nullptr) << c.type;
    EXPECT_EQ(made->GetKind(), c.kind);
    // A new criterion starts on the first operator of its own list, so that order decides the
    // default: 4 for dates, 8 for lists, 1 for integers.
    EXPECT_EQ(made->GetOperator(), made->GetOperators().front());
  }
  // Types with no kind of criterion give null, so a caller of Make has to test the result before
  // using it.
  for (int type : {int(kMetaReserved), int(kMetaReserved7), 11}) {
    auto field = Field(type);
    EXPECT_EQ(CSearchProperty::Make(nullptr, 1, field.get()), nullptr) << type;
  }
}

}  // namespace
