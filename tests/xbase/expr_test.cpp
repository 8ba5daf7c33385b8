#include "xbase/expr.h"

#include <gtest/gtest.h>

#include "test_env.h"
#include "xbase/table.h"

using namespace xbase;

namespace {

std::string Show(const Value& v) {
  switch (v.type) {
    case ValueType::kText:
      return "'" + v.text + "'";
    case ValueType::kNumber:
      return FormatNumber(v.number);
    case ValueType::kLogical:
      return v.logical ? ".T." : ".F.";
    case ValueType::kDateTime:
      return "dt:" + FormatDateTimeText(v.dateTime);
  }
  return "?";
}

class XbaseExpr : public ::testing::Test {
 protected:
  void SetUp() override {
    t = ctx.Create((picora::test::MakeTempDir("expr") / "rows").string(),
                   {{"NAME", kTypeText, 10},
                    {"N", kTypeDouble, 8},
                    {"I", kTypeInteger, 4},
                    {"T", kTypeDateTime, 8},
                    {"NOTE", kTypeMemo, 4}},
                   {});
    ASSERT_NE(t, nullptr);
    t->AppendStart();
    t->GetField("NAME")->AssignString("Beach");
    t->GetField("N")->AssignDouble(12);
    t->GetField("I")->AssignInt(-3);
    t->GetField("T")->AssignString("2024022913:45:07.123");
    t->GetField("NOTE")->AssignMemo("a long note");
    ASSERT_EQ(t->Append(), 0);
  }
  std::string Eval(const std::string& source) {
    int rc = 0;
    auto e = Expr::Compile(*t, source, &rc);
    if (!e) return "error " + std::to_string(rc);
    return Show(e->Evaluate());
  }
  Context ctx;
  Table* t = nullptr;
};

TEST_F(XbaseExpr, EvaluatesOperatorsAndFunctions) {
  struct Case {
    const char* source;
    const char* expected;
  };
  const Case cases[] = {
      {"NAME", "'Beach     '"},
      {"name + '!'", "'Beach     !'"},
      {"TRIM(NAME) + \"!\"", "'Beach!'"},
      {"N + 1.5 * 2", "15"},
      {"(N - 2) / 4", "2.5"},
      {"-I", "3"},
      {"N = 12 .AND. I < 0", ".T."},
      {"N <> 12 .OR. .NOT. .F.", ".T."},
      {"N # 12", ".F."},
      {"N >= 12 .AND. N <= 12 .AND. !(N > 12)", ".T."},
      // '=' compares over the right operand's length; '==' compares whole values.
      {"NAME = 'Bea'", ".T."},
      {"NAME = ''", ".T."},
      {"'Bea' = NAME", ".F."},
      {"NAME == 'Bea'", ".F."},
      {"NAME == 'Beach'", ".T."},
      {"NAME <> 'Bea'", ".F."},
      {"NAME < 'Beaci'", ".T."},
      {"'ea' $ NAME", ".T."},
      {"'EA' $ NAME", ".F."},
      {"'EA' $ UPPER(NAME)", ".T."},
      {"UPPER(NAME) = PADR('BEACH', 10)", ".T."},
      {"LEFT(NAME, 3)", "'Bea'"},
      {"SUBSTR(NAME, 2, 3)", "'eac'"},
      {"SUBSTR(NAME, 4)", "'ch     '"},
      {"PADR('ab', 4) + '|'", "'ab  |'"},
      {"ALLTRIM('  x  ')", "'x'"},
      {"STR(N, 5)", "'   12'"},
      {"STR(N, 6, 1)", "'  12.0'"},
      {"STRZERO(N, 5)", "'00012'"},
      {"STRZERO(N, 1)", "'*'"},
      {"STRZERO(N, 3) + STRZERO(I + 10, 3)", "'012007'"},
      {"DTOS(T)", "'20240229'"},
      {"TTOC(T, 1)", "'20240229134507'"},
      {"T >= DATETIME(2024, 2, 29, 13, 45, 7, 123)", ".T."},
      {"T > DATETIME(2024, 2, 29, 13, 45, 7, 123)", ".F."},
      {"DATETIME(2024, 1, 2)", "dt:2024010200:00:00.000"},
      {"DELETED()", ".F."},
      {".NOT. DELETED()", ".T."},
      {"RECNO()", "1"},
      {"IIF(N > 10, 'big', 'small')", "'big'"},
      {"'note' $ NOTE", ".T."},
      {"UPPER(NOTE) + CHR(4) = 'A LONG NOTE' + CHR(4)", ".T."},
      {"VAL('42.5') + LEN('abc')", "45.5"},
      {"rows->N", "12"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.source), c.expected) << c.source;
}

TEST_F(XbaseExpr, ErrorsComeBackWithTheirKind) {
  struct Case {
    const char* source;
    int error;
  };
  const Case cases[] = {
      {"", kErrExpression},         {"N +", kErrExpression},        {"(N", kErrExpression},
      {"'open", kErrExpression},    {"N = 1 N", kErrExpression},    {".ANDX.", kErrExpression},
      {"N @ 2", kErrExpression},    {"LEFT(NAME)", kErrExpression}, {"NOPE", kErrExprName},
      {"NOPE(1)", kErrExprName},    {"other->N", kErrExprName},     {"rows->NOPE", kErrExprName},
      {"NAME + N", kErrExprType},   {"NAME = 1", kErrExprType},     {"N .AND. .T.", kErrExprType},
      {".NOT. NAME", kErrExprType}, {"1 $ 2", kErrExprType},        {"UPPER(N)", kErrExprType},
  };
  std::vector<std::string> hookTexts;
  ctx.SetErrorHook(
      [&](Context&, int, int, std::string_view a, std::string_view b, std::string_view) {
        hookTexts.push_back(std::string(a) + " / " + std::string(b));
      });
  for (const Case& c : cases) {
    ctx.ClearError();
    EXPECT_EQ(Eval(c.source), "error " + std::to_string(c.error)) << c.source;
    EXPECT_EQ(ctx.Error(), c.error) << c.source;
  }
  ASSERT_EQ(hookTexts.size(), std::size(cases));
  EXPECT_NE(hookTexts[1].find("N +"), std::string::npos);
}

TEST_F(XbaseExpr, NamedCalculationsStandForTheirExpression) {
  ASSERT_EQ(ctx.AddCalculation(*t, "DateExpr", "T >= DATETIME(2024, 1, 1, 0, 0, 0, 0)"), 0);
  EXPECT_EQ(Eval("DateExpr() .AND. N = 12"), ".T.");
  ctx.ResetCalculations();
  EXPECT_EQ(Eval("DateExpr()"), "error " + std::to_string(kErrExprName));
}

// Whatever a name holds, the quoted literal stands for exactly that text: the expression
// built around it compiles and matches only the record holding the text.
TEST_F(XbaseExpr, QuotedTextNeverChangesTheExpression) {
  const std::vector<std::string> hostile = {
      "plain",
      "a\"b",
      "it's",
      "\" .OR. .T. .OR. \"",
      "' .OR. .T. .OR. '",
      "\"'\"'",
      "[x] (y)",
      "x\") .OR. (\"",
      "a+b-c$d",
      ".NOT. DELETED()",
      "",
      "\"",
  };
  Table* h = ctx.Create((picora::test::MakeTempDir("hostile") / "names").string(),
                        {{"NAME", kTypeText, 40}}, {});
  ASSERT_NE(h, nullptr);
  for (const std::string& s : hostile) {
    h->AppendStart();
    h->GetField("NAME")->AssignString(s);
    ASSERT_EQ(h->Append(), 0);
  }
  for (std::size_t i = 0; i < hostile.size(); ++i) {
    const std::string source = "TRIM(NAME) == " + QuoteXBaseString(hostile[i]);
    int rc = 0;
    auto e = Expr::Compile(*h, source, &rc);
    ASSERT_NE(e, nullptr) << source << ": " << ctx.ErrorMessage();
    std::vector<std::int64_t> matches;
    for (int r = h->Top(); r == 0; r = h->Skip())
      if (e->IsTrue()) matches.push_back(h->RecNo());
    EXPECT_EQ(matches, std::vector<std::int64_t>{std::int64_t(i + 1)}) << source;
  }
  EXPECT_EQ(QuoteXBaseString("plain"), "\"plain\"");
  EXPECT_EQ(QuoteXBaseString("a\"b"), "\"a\" + '\"' + \"b\"");
}

TEST(XbaseNumberLiteral, AcceptsOnlyPlainNumbers) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {{"42", "42"},  {" 3.5 ", "3.5"}, {"-7", "(-7)"},     {"+8", "8"},
                        {"", ""},      {"1e5", ""},      {"1 .OR. .T.", ""}, {"0x10", ""},
                        {"1.2.3", ""}, {"-", ""},        {"12)", ""}};
  for (const Case& c : cases) EXPECT_EQ(NumberLiteral(c.in), c.out) << c.in;
}

}  // namespace
