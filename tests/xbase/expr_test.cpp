#include "xbase/expr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "platform/utf8.h"
#include "test_env.h"
#include "xbase/relation.h"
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
      {"NAME == 'Beach'", ".F."},  // exact: the column's trailing blanks count
      {"NAME == 'Beach     '", ".T."},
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
      {"1 - T", kErrExprType},      {"NAME + T", kErrExprType},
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

// The language's documented rules, on the fixture's record (NAME "Beach" in a C(10)
// column, N 12, I -3, T 2024-02-29 13:45:07.123).
TEST_F(XbaseExpr, FollowsTheLanguageRules) {
  struct Case {
    const char* source;
    const char* expected;
  };
  const Case cases[] = {
      // '==' is exact, trailing blanks included; '=' compares over the right operand.
      {"NAME == 'Beach'", ".F."},
      {"TRIM(NAME) == 'Beach'", ".T."},
      {"'ab' == 'ab '", ".F."},
      {"'ab' = 'ab '", ".F."},
      {"'ab ' = 'ab'", ".T."},
      {"NAME = 'Beach     x'", ".F."},
      {"NAME # 'Beach      '", ".T."},
      {"N == 12", ".T."},
      // Date arithmetic counts days, with their fraction.
      {"T + 1", "dt:2024030113:45:07.123"},
      {"T - 29", "dt:2024013113:45:07.123"},
      {"T + 0.5", "dt:2024030101:45:07.123"},
      {"1 + T", "dt:2024030113:45:07.123"},  // a number of days on either side
      {"DTOS(30 + T)", "'20240330'"},
      {"10 ^ 300 + T", "dt:"},
      {"T - DATETIME(2024, 2, 28, 13, 45, 7, 123)", "1"},
      {"DATETIME(2024, 3, 1) - DATETIME(2023, 3, 1)", "366"},
      {"DATETIME(2024, 1, 1, 12, 0, 0, 0) - DATETIME(2024, 1, 1)", "0.5"},
      // A result no date can hold is the empty date-time, never a wrapped-around day.
      {"T + 10 ^ 300", "dt:"},
      {"T - 5000000", "dt:"},
      {"DATETIME(9999, 12, 31) + 1", "dt:"},
      {"DATETIME(1, 1, 1) - 1", "dt:"},
      {"DATETIME(2024, 1, 1) - DATETIME(0, 0, 0)", "0"},
      // Text '-' moves the left's trailing blanks to the end.
      {"'ab  ' - 'cd'", "'abcd  '"},
      {"NAME - '!'", "'Beach!     '"},
      {"LEN(NAME - 'xyz')", "13"},
      // '%' takes the divisor's sign; '^' and '**' raise, grouping from the left.
      {"7 % 3", "1"},
      {"-7 % 3", "2"},
      {"N % 5 + 7 % 0", "2"},
      {"2 ^ 10", "1024"},
      {"2 ** 3 ** 2", "64"},
      {"-2 ^ 2", "-4"},
      {"2 ^ -1", "0.5"},
      // STR rounds halves away from zero.
      {"STR(2.5)", "'         3'"},
      {"STR(-2.5, 3)", "' -3'"},
      {"STR(0.125, 5, 2)", "' 0.13'"},
      {"STR(3.5, 1)", "'4'"},
      {"STRZERO(2.5, 3)", "'003'"},
      // Upper and lower case beyond ASCII, by the program's one case rule.
      {"UPPER('café ñandú')", "'CAFÉ ÑANDÚ'"},
      {"UPPER('ΣΑ σα') == 'ΣΑ ΣΑ'", ".T."},
      {"LOWER('CAFÉ ÑANDÚ')", "'café ñandú'"},
      {"LOWER(UPPER('école')) == 'école'", ".T."},
      // Character functions count characters and never split one; PADR and PADL make a
      // column's width in bytes.
      {"LEFT('日本語', 2)", "'日本'"},
      {"RIGHT('日本語', 4)", "'日本語'"},
      {"RIGHT('日本語', 1)", "'語'"},
      {"SUBSTR('日本語', 2, 3)", "'本語'"},
      {"SUBSTR('日本語', 2, 1)", "'本'"},
      {"SUBSTR('日本語', 4)", "''"},
      {"PADL('日本', 8)", "'  日本'"},
      {"PADR('日本語', 7)", "'日本 '"},
      {"PADL('日本語', 5)", "'  日'"},
      {"LEN('日本語')", "3"},
      // Widths and counts from outside are kept in range.
      {"LEN(PADR('x', 2147483647))", "65535"},
      {"LEN(PADL('x', 10 ^ 300))", "65535"},
      {"PADR('x', -4) + '|'", "'|'"},
      {"LEFT(NAME, -5) + '|'", "'|'"},
      {"SUBSTR(NAME, -10 ^ 300, 2)", "'Be'"},
      {"SUBSTR(NAME, 10 ^ 300, 2)", "''"},
      {"LEN(STR(N, 10 ^ 300))", "64"},
      {"LEN(CHR(-10 ^ 300))", "1"},
      {"DATETIME(10 ^ 300, 99, 99, 99, 99, 99, 99999)", "dt:9999123123:59:59.999"},
      {"DATETIME(-10 ^ 300, -1, -1)", "dt:0001010100:00:00.000"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.source), c.expected) << c.source;

  // A width read from a record is capped as a literal one is.
  t->GetField("I")->AssignInt(2147483647);
  EXPECT_EQ(Eval("LEN(PADR(NAME, I)) + LEN(PADL(NAME, I))"), "131070");
  EXPECT_EQ(Eval("LEN(SUBSTR(NAME, 2, I))"), "9");
}

// STR and STRZERO give printf's text of the number rounded half away from zero, over
// IDs, fractions, negatives, a negative zero, numbers too wide and numbers past 2^52.
TEST_F(XbaseExpr, NumberTextMatchesPrintf) {
  const double values[] = {0,         -0.0,        -0.004,   7,         -7,         12.5,
                           -12.5,     0.05,        -0.05,    99.995,    1234567,    9999999999,
                           123456789, 2147483648., -1e9 - 1, 0.1234567, 1e14 + 0.5, 4e15,
                           1e15 + 1,  -3e15,       1e300,    123.456};
  const int widths[] = {1, 3, 5, 10, 20};
  const int places[] = {0, 1, 2, 3, 7, 9};
  for (double v : values) {
    t->GetField("N")->AssignDouble(v);
    for (int w : widths) {
      for (int d : places) {
        for (bool zeros : {false, true}) {
          double r = v;
          if (std::fabs(r) < 1e15) r = std::round(r * std::pow(10.0, d)) / std::pow(10.0, d);
          char buf[400];
          std::snprintf(buf, sizeof buf, zeros ? "%0*.*f" : "%*.*f", w, d, r);
          std::string want = buf;
          if (want.size() > std::size_t(w)) want.assign(std::size_t(w), '*');
          const std::string source = std::string(zeros ? "STRZERO" : "STR") + "(N, " +
                                     std::to_string(w) + ", " + std::to_string(d) + ")";
          EXPECT_EQ(Eval(source), "'" + want + "'") << source << " of " << v;
        }
      }
    }
  }
}

TEST_F(XbaseExpr, NestingBeyondTheLimitIsASyntaxError) {
  auto nested = [](const std::string& open, const std::string& middle, const std::string& close,
                   int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += open;
    s += middle;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
  };
  const std::string deep[] = {
      nested("(", "1", ")", 10000),           nested("UPPER(", "NAME", ")", 10000),
      nested(".NOT. ", ".T.", "", 10000),     nested("-", "1", "", 10000),
      nested("", "1", " + 1", 10000),  // a long chain makes a deep tree too
      nested("", ".T.", " .AND. .T.", 10000), nested("IIF(.T., ", "1", ", 2)", 10000),
  };
  for (const std::string& source : deep) {
    ctx.ClearError();
    EXPECT_EQ(Eval(source), "error " + std::to_string(kErrExpression)) << source.substr(0, 40);
  }
  // Depths a person writes stay well within.
  EXPECT_EQ(Eval(nested("(", "N", " + 1)", 100)), "112");

  // A tag whose expression nests too deep is refused like any bad expression.
  ctx.ClearError();
  Table* bad =
      ctx.Create((picora::test::MakeTempDir("deep") / "deep").string(), {{"NAME", kTypeText, 10}},
                 {{"DEEP", nested("UPPER(", "NAME", ")", 10000), ""}});
  EXPECT_EQ(bad, nullptr);
  EXPECT_EQ(ctx.Error(), kErrExpression);
}

// Keys built from character functions over Chinese names are whole characters, and a
// seek with the same characters finds the record.
TEST(XbaseExprKeys, ChineseTextThroughCharacterFunctions) {
  Context ctx;
  const std::vector<std::string> names = {"日本語", "中文名字", "照片", "Ab日c"};
  struct TagCase {
    const char* name;
    const char* expression;
    std::vector<std::string> keys;  // per record, without the padding
  };
  const TagCase tags[] = {
      {"L2", "LEFT(CN, 2)", {"日本", "中文", "照片", "Ab"}},
      {"R2", "RIGHT(TRIM(CN), 2)", {"本語", "名字", "照片", "日c"}},
      {"S23", "SUBSTR(CN, 2, 3)", {"本語", "文名字", "片", "b日c"}},
      {"PL", "PADL(TRIM(CN), 10)", {" 日本語", " 中文名", "    照片", "    Ab日c"}},
      {"UP", "UPPER(CN)", {"日本語", "中文名字", "照片", "AB日C"}},
  };
  TagList list;
  for (const TagCase& c : tags) list.push_back({c.name, c.expression, ""});
  Table* t = ctx.Create((picora::test::MakeTempDir("keys") / "names").string(),
                        {{"CN", kTypeText, 12}}, list);
  ASSERT_NE(t, nullptr) << ctx.ErrorMessage();
  for (const std::string& n : names) {
    t->AppendStart();
    t->GetField("CN")->AssignString(n);
    ASSERT_EQ(t->Append(), 0);
  }
  for (const TagCase& c : tags) {
    auto e = Expr::Compile(*t, c.expression);
    ASSERT_NE(e, nullptr) << c.expression;
    ASSERT_EQ(t->SelectTag(c.name), 0);
    for (std::size_t r = 0; r < names.size(); ++r) {
      ASSERT_EQ(t->Go(std::int64_t(r + 1)), 0);
      std::string key;
      e->Key(key);
      EXPECT_TRUE(platform::utf8::IsValid(key)) << c.expression << " on " << names[r];
      std::string trimmed = key;
      while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
      EXPECT_EQ(trimmed, c.keys[r]) << c.expression << " on " << names[r];
      EXPECT_EQ(t->Seek(c.keys[r]), 0) << c.expression << " seeking " << c.keys[r];
      EXPECT_EQ(t->RecNo(), std::int64_t(r + 1)) << c.expression << " seeking " << c.keys[r];
    }
  }
}

// A structure change rebuilds the table's columns and a close frees them: what was
// compiled on them (named calculations, expressions built with those, relations) reads
// them no more and answers blank or kErrState. Under AddressSanitizer this is where a read
// of the freed columns would show.
TEST(XbaseExprLifetime, WhatReadsATableEndsWithItsColumns) {
  Context ctx;
  const auto dir = picora::test::MakeTempDir("life");
  Table* t =
      ctx.Create((dir / "photos").string(), {{"NAME", kTypeText, 10}, {"N", kTypeDouble, 8}}, {});
  ASSERT_NE(t, nullptr);
  t->AppendStart();
  t->GetField("NAME")->AssignString("Beach");
  t->GetField("N")->AssignDouble(12);
  ASSERT_EQ(t->Append(), 0);

  ASSERT_EQ(ctx.AddCalculation(*t, "Twice", "N * 2"), 0);
  auto uses = Expr::Compile(*t, "Twice() + 1");
  auto direct = Expr::Compile(*t, "TRIM(NAME) + '!'");
  ASSERT_TRUE(uses && direct);
  Relation rel(*t);
  ASSERT_EQ(rel.SetQuery("N > 0 .AND. Twice() = 24"), 0);
  EXPECT_EQ(rel.Count(), 1);

  // Redefining or resetting the name leaves what was compiled with it on the old one.
  ASSERT_EQ(ctx.AddCalculation(*t, "Twice", "N * 3"), 0);
  ASSERT_EQ(t->Go(1), 0);
  EXPECT_EQ(uses->Evaluate().number, 25);
  ctx.ResetCalculations();
  EXPECT_EQ(uses->Evaluate().number, 25);
  ASSERT_EQ(ctx.AddCalculation(*t, "Twice", "N * 2"), 0);

  ASSERT_EQ(t->AddFields({{"EXTRA", kTypeText, 40}}), 0) << ctx.ErrorMessage();
  EXPECT_FALSE(uses->Valid());
  EXPECT_FALSE(direct->Valid());
  EXPECT_EQ(uses->Evaluate().number, 0);
  EXPECT_EQ(direct->Evaluate().text, std::string(11, ' '));
  EXPECT_EQ(ctx.Calculation("TWICE"), nullptr) << "a calculation on the old columns is gone";
  int rc = 0;
  EXPECT_EQ(Expr::Compile(*t, "Twice()", &rc), nullptr);
  EXPECT_EQ(rc, kErrExprName);
  ctx.ClearError();
  EXPECT_EQ(rel.Top(), kErrState);
  EXPECT_EQ(ctx.Error(), kErrState);
  EXPECT_EQ(rel.Count(), 0);
  ctx.ClearError();

  // Compiled anew, expressions read the new columns; a drop ends them again.
  auto fresh = Expr::Compile(*t, "TRIM(NAME) + TRIM(EXTRA)");
  ASSERT_NE(fresh, nullptr);
  ASSERT_EQ(t->Go(1), 0);
  EXPECT_EQ(fresh->Evaluate().text, "Beach");
  ASSERT_EQ(t->DropFields({"EXTRA"}), 0);
  EXPECT_FALSE(fresh->Valid());
  EXPECT_EQ(fresh->Evaluate().text, std::string(50, ' '));

  // Relations whose slave or master closed.
  Table* s =
      ctx.Create((dir / "places").string(), {{"NAME", kTypeText, 10}}, {{"S_NAME", "NAME", ""}});
  ASSERT_NE(s, nullptr);
  Relation withSlave(*t);
  ASSERT_EQ(
      withSlave.AddSlave(-1, *s, "NAME", "S_NAME", RelationType::kExact, RelationMissing::kBlank),
      0);
  EXPECT_EQ(withSlave.Top(), 0);
  ASSERT_EQ(ctx.Close(s), 0);
  ctx.ClearError();
  EXPECT_EQ(withSlave.Top(), kErrState);
  EXPECT_EQ(withSlave.Skip(), kErrState);

  Relation onMaster(*t);
  auto name = Expr::Compile(*t, "NAME");
  ASSERT_EQ(ctx.Close(t), 0);
  EXPECT_EQ(onMaster.Top(), kErrState);
  EXPECT_EQ(onMaster.Count(), 0);
  EXPECT_EQ(withSlave.Bottom(), kErrState);
  EXPECT_FALSE(name->Valid());
  EXPECT_EQ(name->Evaluate().text, std::string(10, ' '));
}

// Token soup, as a damaged or crafted index may hold in a tag expression: every text
// either compiles or is refused with an expression error, and what compiles evaluates
// and gives a key without fault (AddressSanitizer watches the run).
TEST_F(XbaseExpr, ArbitraryTextCompilesOrIsRefused) {
  const char* pieces[] = {
      "NAME",   "N",    "I",         "T",        "NOTE",  "(",      ")",       ",",      "+",
      "-",      "*",    "/",         "%",        "^",     "**",     "=",       "==",     "<>",
      "<",      ">=",   "$",         ".AND.",    ".OR.",  ".NOT.",  "!",       ".T.",    "'日本'",
      "'a '",   "0",    "2.5",       "99999",    "LEFT(", "RIGHT(", "SUBSTR(", "PADL(",  "PADR(",
      "UPPER(", "STR(", "DATETIME(", "IIF(",     "CHR(",  "LEN(",   "TTOC(",   "rows->", "\xFF",
      "'",      "\"",   ".",         "DELETED()"};
  std::uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
  };
  ctx.SetErrorHook(nullptr);
  int compiled = 0;
  // Valid expressions, cut and spliced with pieces, reach deeper than token soup alone.
  const std::string seeds[] = {
      "UPPER(LEFT(NAME, 4)) + PADR(STR(N, 5, 1), 8) - TRIM(NOTE)",
      "IIF(N % 5 > 1 .AND. .NOT. DELETED(), SUBSTR(NAME, 2, 3), RIGHT(NAME, 2))",
      "T + N - DATETIME(2024, 2, 28) > 2 ^ I .OR. 'ea' $ NAME",
      "PADL(TTOC(T, 1), 20) + CHR(4) == STRZERO(LEN(NAME), 3)",
  };
  for (int round = 0; round < 4000; ++round) {
    std::string source;
    if (round % 2 == 0) {
      const int n = 1 + int(next() % 12);
      for (int i = 0; i < n; ++i) source += std::string(pieces[next() % std::size(pieces)]) + " ";
    } else {
      source = seeds[next() % std::size(seeds)];
      for (int m = 1 + int(next() % 3); m > 0; --m) {
        const std::size_t at = next() % (source.size() + 1);
        if (next() % 2)
          source.insert(at, pieces[next() % std::size(pieces)]);
        else
          source.erase(at, next() % 6);
      }
    }
    ctx.ClearError();
    int rc = 0;
    auto e = Expr::Compile(*t, source, &rc);
    if (!e) {
      EXPECT_TRUE(rc == kErrExpression || rc == kErrExprType || rc == kErrExprName) << source;
      continue;
    }
    ++compiled;
    std::string key;
    e->Evaluate();
    e->Key(key);
    EXPECT_LE(key.size(), std::size_t(kMaxTextWidth)) << source;
  }
  EXPECT_GT(compiled, 0);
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

// Random texts, many of them dense with both kinds of quote (a hundred double quotes and more
// among them): each quoted literal compiles, evaluates to the text byte for byte and compares
// equal to it inside a search-like expression.
TEST_F(XbaseExpr, AnyQuotedTextCompilesAndStandsForItself) {
  static const std::vector<std::string> alphabet = {"\"", "\"", "\"", "'", "'", "a",  " ", "[",
                                                    "]",  "(",  ")",  "+", ".", "\t", "翻"};
  std::mt19937 random(181);
  std::vector<std::string> texts = {std::string(100, '"'), std::string(5000, '"'),
                                    std::string(300, '\''), ""};
  std::string alternating;
  for (int i = 0; i < 2000; ++i) alternating += i % 2 ? "'" : "\"";
  texts.push_back(alternating);
  for (int n = 0; n < 400; ++n) {
    std::string text;
    const std::size_t length = random() % (n % 10 == 0 ? 3000 : 120);
    for (std::size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
    texts.push_back(text);
  }
  int dense = 0;
  for (const std::string& text : texts) {
    if (std::count(text.begin(), text.end(), '"') >= 100) ++dense;
    const std::string literal = QuoteXBaseString(text);
    int rc = 0;
    auto e = Expr::Compile(*t, literal, &rc);
    ASSERT_NE(e, nullptr) << literal.substr(0, 200) << ": " << ctx.ErrorMessage();
    const Value v = e->Evaluate();
    ASSERT_EQ(v.type, ValueType::kText);
    EXPECT_EQ(v.text, text) << literal.substr(0, 200);
    auto same = Expr::Compile(*t, "TRIM(" + literal + " + \"x\") == " + literal + " + \"x\"", &rc);
    ASSERT_NE(same, nullptr) << ctx.ErrorMessage();
    EXPECT_TRUE(same->IsTrue()) << literal.substr(0, 200);
  }
  EXPECT_GT(dense, 20) << "the texts should hold many quotes";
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
