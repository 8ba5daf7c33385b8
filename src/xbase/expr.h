#pragma once
// The expression language of keys, filters, queries, sorts and named calculations:
// columns (also alias->column of another open table), text in '...' or "...", numbers,
// .T./.F., the operators + - * / = == <> # != < > <= >= $ .AND. .OR. .NOT., and the
// functions the catalog uses. An expression is compiled once against its table and then
// evaluated on the table's current record.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/datetime.h"

namespace xbase {

class Context;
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

class Expr {
 public:
  // Compiles `source` against `table`; null on a syntax or name error, which is raised
  // on the table's context (kErrExpression, kErrExprName or kErrExprType) with a text.
  static std::unique_ptr<Expr> Compile(Table& table, std::string_view source,
                                       int* result = nullptr);
  ~Expr();

  const std::string& Source() const { return source_; }
  // Whether the expression reads `table` (so it must not outlive it).
  bool Uses(const Table* table) const;
  const std::vector<const Table*>& TablesUsed() const { return tables_; }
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
  std::unique_ptr<ExprNode> root_;
  Value value_;
};

// Key encodings shared by the index and the seeks.
void NumberKey(double v, std::string& out);
void DateTimeKey(const DateTime& v, std::string& out);

// A literal of the language that stands for `text` exactly, whatever it holds: a name or a
// search phrase pasted into an expression through it can never change what the expression
// does. Double quotes inside become a separately quoted piece joined with '+'.
std::string QuoteXBaseString(std::string_view text);

// `text` as a number literal of the language, or "" when it is not a plain decimal number
// (so that a value pasted unquoted into an expression cannot carry anything else).
std::string NumberLiteral(std::string_view text);

}  // namespace xbase
