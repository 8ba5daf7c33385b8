#pragma once
// The compiled form of an expression: a tree of nodes that the parser builds, the built-in
// functions fill in and Expr evaluates. Internal to the engine.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "xbase/expr.h"

namespace xbase {

class Field;

struct ExprNode {
  virtual ~ExprNode() = default;
  ValueType type = ValueType::kLogical;
  int width = 0;   // text results: bytes a key takes
  int height = 1;  // levels of the tree below and including this node
  virtual void Eval(Value& out) = 0;
};

namespace expr {

// `v` as an integer in [lo, hi] (NaN as 0): numbers from records and literals may be
// anything, and a double out of an integer's range has no defined conversion.
long long ToInt(double v, long long lo, long long hi);
// A width computed from a record or an argument, kept within what a text column holds.
std::size_t TextWidth(double v);
// The bytes `chars` characters of a text at most `width` bytes wide (0: unknown) can take.
int WidthOfChars(int width, long long chars);

std::string TrimRight(std::string_view s);
std::string TrimLeft(std::string_view s);
// Exactly `width` bytes: cut at a character boundary, or padded with blanks.
void PadTo(std::string& s, std::size_t width);

struct ConstNode : ExprNode {
  Value v;
  void Eval(Value& out) override;
};

struct FieldNode : ExprNode {
  Field* field;
  explicit FieldNode(Field* f);
  void Eval(Value& out) override;
};

// A named calculation of the context: shared, so redefining or resetting the name leaves
// the expressions compiled with the old definition working.
struct CalcNode : ExprNode {
  std::shared_ptr<Expr> calc;
  void Eval(Value& out) override { out = calc->Evaluate(); }
};

struct CallNode;

// One built-in function: adding a function is adding one row to the table of
// expr_functions.cpp.
struct Builtin {
  std::string_view name;
  // One letter per argument: C text, N number, D date-time, L logical, * any type;
  // lower case for an optional argument (optional ones come last).
  std::string_view args;
  ValueType result;
  // The key width of a text result (null: none); `check` refuses argument combinations
  // the letters cannot say (null: none), with the error text.
  int (*width)(const CallNode&);
  void (*eval)(CallNode&, Value& out);
  const char* (*check)(const CallNode&) = nullptr;
  ValueType (*resultOf)(const CallNode&) = nullptr;  // when the result follows the arguments
  bool readsRecord = false;  // reads the record's state (DELETED(), RECNO()), not a column
};

struct CallNode : ExprNode {
  const Builtin* fn = nullptr;
  Table* table = nullptr;  // the table the call was compiled on (DELETED(), RECNO())
  std::vector<std::unique_ptr<ExprNode>> args;
  std::vector<Value> vals;  // the arguments' values (evaluators only read them)
  // The arguments evaluated at every call: a literal's value is put in `vals` once, when the
  // call is compiled (a key's widths and counts, made again for every record otherwise).
  std::vector<std::size_t> varying;
  void Eval(Value& out) override {
    for (const std::size_t i : varying) args[i]->Eval(vals[i]);
    fn->eval(*this, out);
  }
  // A literal integer argument (for widths), or -1.
  long long ConstArg(std::size_t i) const;
};

// The built-in of that (upper-case) name, or null.
const Builtin* FindBuiltin(std::string_view name);

}  // namespace expr

// Builds the tree for `source` on `table`: null with `error` (a kErrExpr* code) and
// `message` set on a fault. `used` receives every table the expression reads.
std::unique_ptr<ExprNode> ParseExpression(Table& table, std::string_view source, int& error,
                                          std::string& message, std::vector<Table*>& used);

// The table of an expression that is `.NOT. DELETED()` alone (the filter of most live-row
// tags), else null.
const Table* NotDeletedOf(const ExprNode& root);

// Whether the value of the tree depends on nothing but the bytes of the columns it reads
// (none a memo), which are added to `columns`: false for RECNO(), DELETED() and named
// calculations, which may change while the columns stay.
bool ColumnsOnlyOf(const ExprNode& root, std::vector<const Field*>& columns);

}  // namespace xbase
