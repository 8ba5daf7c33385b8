#pragma once
// The expression language of keys, filters, queries, sorts and named calculations:
// columns (also alias->column of another open table), text in '...' or "...", numbers,
// .T./.F., the operators + - * / % ^ ** = == <> # != < > <= >= $ .AND. .OR. .NOT., and the
// functions the catalog uses (the table in expr_functions.cpp). An expression is compiled
// once against its table and then evaluated on the table's current record.
//
// Text rules: '+' joins texts; '-' joins them with the left's trailing blanks moved to the
// end; '==' compares exactly, trailing blanks included; '=' compares over the right
// operand's length (a right operand longer than the left is never equal); '<' and '>'
// compare as if the shorter were padded with blanks. Date-times: date + days, date - days,
// date - date (days, with the fraction of a day). LEFT, RIGHT and SUBSTR count characters;
// PADR and PADL give a width in bytes, as a text column has, cut at a character boundary.
// UPPER follows the program's case rule (platform::FoldCase), as every key does; a change
// to what it gives must raise kCaseRuleVersion (index.h) so that indexes are rebuilt.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/datetime.h"

namespace xbase {

// Nesting an expression may have; deeper is a syntax error (a crafted tag expression must
// not exhaust the stack when its index opens).
inline constexpr int kMaxExprDepth = 200;

// The widest text a function makes (the widest text column): PADR(x, 2147483647) and the
// like are cut to it instead of allocating whatever a field asks for.
inline constexpr int kMaxTextWidth = 65535;

class Context;
class Field;
class Table;

enum class ValueType { kText, kNumber, kLogical, kDateTime };

struct Value {
  ValueType type = ValueType::kLogical;
  double number = 0;
  bool logical = false;
  DateTime dateTime;
  std::string text;
};

struct ExprNode;  // compiled form (expr.cpp)

// An expression compiled against the columns of the tables it reads. Those columns may end
// (the table closes, or AddFields/DropFields rebuild them): from then on the expression is
// no longer Valid() and evaluates to the blank value of its type without touching them.
class Expr {
 public:
  // Compiles `source` against `table`; null on a syntax or name error, which is raised
  // on the table's context (kErrExpression, kErrExprName or kErrExprType) with a text.
  static std::unique_ptr<Expr> Compile(Table& table, std::string_view source,
                                       int* result = nullptr);
  ~Expr();

  const std::string& Source() const { return source_; }
  // Whether the expression reads `table`.
  bool Uses(const Table* table) const;
  const std::vector<const Table*>& TablesUsed() const { return tables_; }
  // False once a table it reads has closed or changed its columns.
  bool Valid() const;
  ValueType Type() const;
  // For text results: the width a key of this expression takes (bytes).
  int Width() const;

  const Value& Evaluate();  // on the current records; the reference lives until the next call
  bool IsTrue();            // a logical expression; false for other types
  // The index key of the current record: text padded to Width(), numbers and date-times
  // as 8 bytes that sort like the values.
  void Key(std::string& out);

 private:
  Expr() = default;
  std::string source_;
  std::vector<const Table*> tables_;
  std::vector<std::weak_ptr<const void>> lives_;  // each table's ColumnsLife, in order
  std::unique_ptr<ExprNode> root_;
  Value value_;
  // Shapes read without the tree, found once at compile: a column alone (most keys) and
  // `.NOT. DELETED()` (most filters). They give what the tree gives.
  Field* column_ = nullptr;
  const Table* notDeletedOf_ = nullptr;
  // A key made of its own table's columns alone (no RECNO(), DELETED() or calculation) is
  // the same for the same bytes of those columns: the last key is kept with them, and given
  // again while they stay (the rows of one asset share a key, a rewrite keeps most keys).
  std::vector<const Field*> keyInputs_;  // empty: nothing kept
  std::string lastInputs_, lastKey_, inputsScratch_;
  bool haveLastKey_ = false;
  void EvaluateKey(std::string& out);
};

// Key encodings shared by the index and the seeks.
void NumberKey(double v, std::string& out);
void DateTimeKey(const DateTime& v, std::string& out);

// A literal of the language that stands for `text` exactly, whatever it holds: a name or a
// search phrase pasted into an expression through it can never change what the expression
// does. Runs of double quotes inside become pieces quoted with single quotes, joined with
// '+'; a text of many such pieces groups them in parentheses, so that it compiles however
// many quotes it holds.
std::string QuoteXBaseString(std::string_view text);

// `text` as a number literal of the language, or "" when it is not a plain decimal number
// (so that a value pasted unquoted into an expression cannot carry anything else).
std::string NumberLiteral(std::string_view text);

}  // namespace xbase
