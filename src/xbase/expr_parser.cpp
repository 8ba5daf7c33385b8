// The grammar of the expression language and the operators' nodes it builds.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "xbase/expr_nodes.h"
#include "xbase/table.h"

namespace xbase {

namespace {

using expr::CallNode;
using expr::ConstNode;
using expr::FieldNode;

// Only the letters a to z change. Bytes of a UTF-8 text outside ASCII stay as they are, and the
// result does not depend on the locale.
std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

// ---------------------------------------------------------------- operators

struct NotNode : ExprNode {
  std::unique_ptr<ExprNode> a;
  // Each node keeps its operands' values as members, so the text buffers are reused from record to
  // record. The price is that one tree cannot be evaluated twice at the same time.
  Value va;
  void Eval(Value& out) override {
    a->Eval(va);
    out.type = ValueType::kLogical;
    out.logical = !va.logical;
  }
};

struct LogicNode : ExprNode {
  // Also the value of the left operand that leaves the result open: .AND. goes on after true, .OR.
  // goes on after false.
  bool isAnd = true;
  std::unique_ptr<ExprNode> a, b;
  Value va;
  void Eval(Value& out) override {
    a->Eval(va);
    out.type = ValueType::kLogical;
    if (va.logical != isAnd) {  // false AND .., true OR ..: decided
      out.logical = va.logical;
      return;
    }
    // The left value is no longer needed here, so its slot takes the right one, which alone
    // decides the result.
    b->Eval(va);
    out.logical = va.logical;
  }
};

struct NegNode : ExprNode {
  std::unique_ptr<ExprNode> a;
  void Eval(Value& out) override {
    // The operand writes straight into the result. The parser admits only numbers under a sign, so
    // the type set by the operand is already right.
    a->Eval(out);
    out.number = -out.number;
  }
};

// The order matters: BinaryNode::Eval takes everything up to kPow as arithmetic and the rest as
// comparisons giving a logical. A new arithmetic operator belongs before kPow.
enum class Op {
  kAdd,
  kSub,
  kMul,
  kDiv,
  kMod,
  kPow,
  kEq,
  kExactEq,
  kNe,
  kLt,
  kGt,
  kLe,
  kGe,
  kContains
};

constexpr std::int64_t kMsPerDay = 86400000;

// A date-time moved by `days` (with their fraction); the empty date-time stays empty, and
// a result outside the years 1 to 9999 is empty too rather than a wrapped-around day.
DateTime ShiftDays(const DateTime& d, double days) {
  if (d.IsEmpty() || !std::isfinite(days)) return DateTime{};
  static const std::int64_t kLastDay = JulianDay(9999, 12, 31);
  // Bounding the shift first keeps the product with kMsPerDay below far within 64 bits, and
  // std::llround has no defined result for a value that does not fit.
  if (std::fabs(days) > double(kLastDay)) return DateTime{};
  // Day and time become one count of milliseconds, so a fraction carries over midnight: 18:00 plus
  // 0.5 days is 64800000 + 43200000 = 108000000 ms, which is the next day at 21600000 ms, 06:00.
  const std::int64_t ms = std::int64_t(d.julianDay) * kMsPerDay + d.milliseconds +
                          std::llround(days * double(kMsPerDay));
  // Integer division truncates toward zero, which would turn a count just below zero into day 0.
  // Such a count gets day -1 instead and goes to the range check.
  const std::int64_t day = ms >= 0 ? ms / kMsPerDay : -1;
  if (day < kJulianDayOfYear1 || day > kLastDay) return DateTime{};
  return DateTime{std::int32_t(day), std::int32_t(ms - day * kMsPerDay)};
}

// An empty date-time on either side gives 0 days, the same as two equal ones. Otherwise the result
// is signed: noon of one day less midnight of the day before is 1.5, and the reverse is -1.5.
double DaysBetween(const DateTime& a, const DateTime& b) {
  if (a.IsEmpty() || b.IsEmpty()) return 0;
  const std::int64_t ms = (std::int64_t(a.julianDay) - b.julianDay) * kMsPerDay +
                          (std::int64_t(a.milliseconds) - b.milliseconds);
  return double(ms) / double(kMsPerDay);
}

// Text compared over equal lengths, the shorter padded with blanks.
int ComparePadded(std::string_view a, std::string_view b) {
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Bytes compare unsigned, so those of non-ASCII characters sort after ASCII whatever the sign
    // of char. The padding also means that a text followed by a byte below the blank, such as a
    // tab, sorts before the text alone.
    const unsigned char x = i < a.size() ? (unsigned char)a[i] : ' ';
    const unsigned char y = i < b.size() ? (unsigned char)b[i] : ' ';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

struct BinaryNode : ExprNode {
  Op op = Op::kAdd;
  std::unique_ptr<ExprNode> a, b;
  Value va, vb;

  // Gives -1, 0 or 1 for va against vb. Looking at the type of va is enough, because ParseCompare
  // refuses operands that differ in type. False sorts before true.
  int Compare() const {
    switch (va.type) {
      case ValueType::kNumber:
        return va.number < vb.number ? -1 : va.number > vb.number ? 1 : 0;
      case ValueType::kDateTime:
        return va.dateTime < vb.dateTime ? -1 : va.dateTime > vb.dateTime ? 1 : 0;
      case ValueType::kLogical:
        return int(va.logical) - int(vb.logical);
      case ValueType::kText:
        return ComparePadded(va.text, vb.text);
    }
    return 0;
  }
  // '=' on text: the left compared over the right operand's length. A right operand
  // longer than the left can never be matched, blanks or not.
  bool TextEquals() const {
    const std::string_view l = va.text, r = vb.text;
    // The test is not symmetric: 'ABC' = 'AB' holds, 'AB' = 'ABC' does not, and an empty right
    // operand matches every left one. The size test comes first because compare would only see the
    // shorter left text.
    return r.size() <= l.size() && l.compare(0, r.size(), r) == 0;
  }
  // For text this differs from Compare() == 0: 'ABC' = 'AB' is true here, while Compare() puts
  // 'ABC' after 'AB', so '=' and '>' both hold for that pair.
  bool Equals() const { return va.type == ValueType::kText ? TextEquals() : Compare() == 0; }

  // The operand types choose the meaning of '+' and '-'. ParseAdd has already refused the other
  // combinations and announced the result type by the same rules, so the two must change together.
  void Arithmetic(Value& out) {
    if (va.type == ValueType::kText) {
      out.type = ValueType::kText;
      if (op == Op::kAdd) {
        out.text = va.text;
      } else {  // '-': the left's trailing blanks go after the right
        out.text = expr::TrimRight(va.text);
        out.text.resize(std::min(out.text.size(), va.text.size()));
      }
      out.text += vb.text;
      // The length is always the sum of both operands, as with '+': 'AB  ' - 'C' is first 'ABC'
      // and then padded to five bytes, 'ABC  '. This agrees with the width ParseAdd gives the
      // node.
      if (op == Op::kSub) out.text.resize(va.text.size() + vb.text.size(), ' ');
      return;
    }
    // Only '+' arrives here with a number on the left, since a number minus a date does not
    // compile. The operands are swapped for ShiftDays.
    if (vb.type == ValueType::kDateTime && va.type == ValueType::kNumber) {  // days + date
      out.type = ValueType::kDateTime;
      out.dateTime = ShiftDays(vb.dateTime, va.number);
      return;
    }
    if (va.type == ValueType::kDateTime) {
      if (vb.type == ValueType::kDateTime) {
        out.type = ValueType::kNumber;
        out.number = DaysBetween(va.dateTime, vb.dateTime);
      } else {
        out.type = ValueType::kDateTime;
        out.dateTime = ShiftDays(va.dateTime, op == Op::kAdd ? vb.number : -vb.number);
      }
      return;
    }
    out.type = ValueType::kNumber;
    const double x = va.number, y = vb.number;
    switch (op) {
      case Op::kAdd:
        out.number = x + y;
        break;
      case Op::kSub:
        out.number = x - y;
        break;
      case Op::kMul:
        out.number = x * y;
        break;
      case Op::kDiv:
        // Dividing by zero gives 0 rather than an infinity, so one record with an empty divisor
        // does not upset a sort or a key. '%' follows the same rule.
        out.number = y == 0 ? 0 : x / y;
        break;
      case Op::kMod:  // the sign of the divisor, as MOD() gives it
        // Rounding the quotient down gives the result the divisor's sign: -7 % 3 is -7 - 3 * -3 =
        // 2, and 7 % -3 is 7 - -3 * -3 = -2. std::fmod would give -1 and 1.
        out.number = y == 0 ? 0 : x - y * std::floor(x / y);
        break;
      case Op::kPow:
        out.number = std::pow(x, y);
        break;
      default:
        break;
    }
  }

  // Both sides are evaluated every time, unlike in LogicNode. The result goes to `out` while va
  // and vb stay intact, which Arithmetic relies on when it reads their sizes after writing the
  // text.
  void Eval(Value& out) override {
    a->Eval(va);
    b->Eval(vb);
    if (op <= Op::kPow) return Arithmetic(out);
    out.type = ValueType::kLogical;
    switch (op) {
      case Op::kEq:
        out.logical = Equals();
        break;
      case Op::kExactEq:
        out.logical = va.type == ValueType::kText ? va.text == vb.text : Compare() == 0;
        break;
      case Op::kNe:
        out.logical = !Equals();
        break;
      case Op::kLt:
        out.logical = Compare() < 0;
        break;
      case Op::kGt:
        out.logical = Compare() > 0;
        break;
      case Op::kLe:
        out.logical = Compare() <= 0;
        break;
      case Op::kGe:
        out.logical = Compare() >= 0;
        break;
      case Op::kContains:
        // The left operand is looked for inside the right one, byte for byte and with case and
        // blanks counting. An empty left operand is found in any text.
        out.logical = vb.text.find(va.text) != std::string::npos;
        break;
      default:
        break;
    }
  }
};

// ---------------------------------------------------------------- lexer

enum class Tok {
  kEnd,
  kNumber,
  kString,
  kIdent,
  kArrow,
  kLParen,
  kRParen,
  kComma,
  kOp,
  kAnd,
  kOr,
  kNot,
  kTrue,
  kFalse
};

// `text` is filled for strings, names and operators, and `number` for numbers alone. `pos` is the
// offset in the source counted from 0, which error messages show counted from 1.
struct Token {
  Tok kind = Tok::kEnd;
  std::string text;
  double number = 0;
  std::size_t pos = 0;
};

class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}
  // Reads one token and moves past it. At the end of the source it gives kEnd with true, however
  // often it is called; false means a fault, with `error` set and t.pos at the place where the
  // token began.
  bool Next(Token& t, std::string& error) {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n'))
      ++i_;
    t = Token{};
    t.pos = i_;
    if (i_ >= s_.size()) return true;
    const char c = s_[i_];
    if (c == '\'' || c == '"') {
      // There is no escape character: a text runs to the next quote of the kind that opened it,
      // and the other kind may stand inside. An empty text is accepted, and its letters keep their
      // case.
      const std::size_t end = s_.find(c, i_ + 1);
      if (end == std::string_view::npos) {
        error = "unterminated text";
        return false;
      }
      t.kind = Tok::kString;
      t.text = std::string(s_.substr(i_ + 1, end - i_ - 1));
      i_ = end + 1;
      return true;
    }
    // A point starts a number only when a digit follows, so .5 is a number and .T. falls through
    // to the dotted words. A sign is never part of a number; ParseUnary deals with it.
    if ((c >= '0' && c <= '9') ||
        (c == '.' && i_ + 1 < s_.size() && s_[i_ + 1] >= '0' && s_[i_ + 1] <= '9')) {
      std::size_t j = i_;
      while (j < s_.size() && ((s_[j] >= '0' && s_[j] <= '9') || s_[j] == '.')) ++j;
      // The scan above takes every digit and point, and the conversion must use them all: for
      // 1.2.3 it stops after 1.2 and the number is refused. A value beyond the range of a double
      // is refused too.
      const auto r = std::from_chars(s_.data() + i_, s_.data() + j, t.number);
      if (r.ec != std::errc() || r.ptr != s_.data() + j) {
        error = "malformed number";
        return false;
      }
      t.kind = Tok::kNumber;
      i_ = j;
      return true;
    }
    if (c == '.') {
      const std::size_t end = s_.find('.', i_ + 1);
      // The closing point may be at most four bytes on, which leaves room for three letters, as in
      // .AND.; a farther point belongs to something else.
      if (end != std::string_view::npos && end - i_ <= 4) {
        const std::string word = UpperAscii(s_.substr(i_ + 1, end - i_ - 1));
        const struct {
          const char* w;
          Tok k;
        } words[] = {{"AND", Tok::kAnd}, {"OR", Tok::kOr},  {"NOT", Tok::kNot}, {"T", Tok::kTrue},
                     {"F", Tok::kFalse}, {"Y", Tok::kTrue}, {"N", Tok::kFalse}};
        for (const auto& w : words) {
          if (word == w.w) {
            t.kind = w.k;
            i_ = end + 1;
            return true;
          }
        }
      }
      error = "unexpected '.'";
      return false;
    }
    if (IsAsciiLetter(c) || c == '_') {
      std::size_t j = i_;
      while (j < s_.size() &&
             (IsAsciiLetter(s_[j]) || (s_[j] >= '0' && s_[j] <= '9') || s_[j] == '_'))
        ++j;
      t.kind = Tok::kIdent;
      // Names are folded here, once, so columns, aliases, calculations and built-ins are all
      // looked up in upper case. FindBuiltin compares exactly and depends on it.
      t.text = UpperAscii(s_.substr(i_, j - i_));
      i_ = j;
      return true;
    }
    // At the last byte of the source, compare sees a single character and finds it unequal, so no
    // separate check of the length is needed.
    auto two = [&](const char* op) { return s_.compare(i_, 2, op) == 0; };
    // The arrow and the two-character operators are tried before the single characters; otherwise
    // A->B would read as a minus and a greater-than, and <= as two operators.
    if (two("->")) {
      t.kind = Tok::kArrow;
      i_ += 2;
      return true;
    }
    for (const char* op : {"==", "<>", "<=", ">=", "!=", "**"}) {
      if (two(op)) {
        t.kind = Tok::kOp;
        t.text = op;
        i_ += 2;
        return true;
      }
    }
    switch (c) {
      case '(':
        t.kind = Tok::kLParen;
        break;
      case ')':
        t.kind = Tok::kRParen;
        break;
      case ',':
        t.kind = Tok::kComma;
        break;
      case '!':
        // Stands for .NOT. alone; a '!' followed by '=' was already taken as an operator above.
        t.kind = Tok::kNot;
        break;
      case '=':
      case '<':
      case '>':
      case '#':
      case '$':
      case '+':
      case '-':
      case '*':
      case '/':
      case '%':
      case '^':
        t.kind = Tok::kOp;
        t.text = std::string(1, c);
        break;
      default:
        error = std::string("unexpected character '") + c + "'";
        return false;
    }
    ++i_;
    return true;
  }

 private:
  static bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

  // Not owned: the source text must stay alive until parsing is done. Tokens hold copies, so the
  // tree does not need it.
  std::string_view s_;
  std::size_t i_ = 0;
};

// ---------------------------------------------------------------- parser

class Parser {
 public:
  Parser(Table& table, std::string_view source) : table_(table), lex_(source) {}

  std::unique_ptr<ExprNode> Parse() {
    // Loads the first token. From here each parsing method starts with tok_ on the first token of
    // its part and leaves it on the first token after that part.
    if (!Advance()) return nullptr;
    auto node = ParseOr();
    // The grammar stops at the first token it cannot use, so leftovers have to be caught here: A =
    // 1 B would otherwise compile as A = 1.
    if (node && tok_.kind != Tok::kEnd)
      return Fail(kErrExpression, "unexpected text after the expression");
    return node;
  }
  // Results for ParseExpression to collect after Parse(): `error` stays 0 without a fault, and
  // `used` may already hold tables when a later part of the source fails.
  int error = 0;
  std::string message;
  std::vector<Table*> used;

 private:
  // Bounds the parser's own recursion (parentheses, arguments, signs and .NOT.s).
  class Nesting {
   public:
    // The destructor takes the level back on every way out, early returns included. The count
    // therefore follows the nesting at the moment, not the number of parentheses in the whole
    // source.
    explicit Nesting(Parser& p) : p_(p) { ++p_.depth_; }
    ~Nesting() { --p_.depth_; }
    bool TooDeep() const { return p_.depth_ > kMaxExprDepth; }

   private:
    Parser& p_;
  };

  // Keeps each table once, in the order of first use.
  void Use(Table* t) {
    if (std::find(used.begin(), used.end(), t) == used.end()) used.push_back(t);
  }
  std::unique_ptr<ExprNode> Fail(int code, std::string text) {
    // The first fault wins: it lies deepest, and a method further out that fails as a consequence
    // must not replace its text. The null returned lets callers write the failure as one return.
    if (error == 0) {
      error = code;
      message = std::move(text) + " (at " + std::to_string(tok_.pos + 1) + ")";
    }
    return nullptr;
  }
  std::unique_ptr<ExprNode> TooDeep() {
    return Fail(kErrExpression,
                "expression nested deeper than " + std::to_string(kMaxExprDepth) + " levels");
  }
  // Sets the node's height from its children; a chain of operators makes a deep tree
  // without deep parsing, and evaluating or freeing that tree recurses as deep.
  template <typename N>
  std::unique_ptr<ExprNode> Grown(std::unique_ptr<N> n,
                                  std::initializer_list<const ExprNode*> kids) {
    // A leaf has height 1 and each operator in a chain adds one: 1+1+... with 200 terms reaches
    // 200 and compiles, while a 201st term is refused. Nesting does not see this, because the
    // loops build such a chain without recursing.
    int h = 0;
    for (const ExprNode* k : kids) h = std::max(h, k->height);
    n->height = h + 1;
    if (n->height > kMaxExprDepth) return TooDeep();
    return n;
  }
  bool Advance() {
    std::string e;
    if (!lex_.Next(tok_, e)) {
      Fail(kErrExpression, e);
      return false;
    }
    return true;
  }
  // Compares the whole operator, so "=" does not match a "==" token.
  bool IsOp(const char* op) const { return tok_.kind == Tok::kOp && tok_.text == op; }

  std::unique_ptr<ExprNode> ParseOr() {
    // Parentheses and arguments both come back through this method, so counting here bounds them.
    // The operator levels between here and ParsePrimary add a fixed number of calls per level.
    Nesting nest(*this);
    if (nest.TooDeep()) return TooDeep();
    auto left = ParseAnd();
    // The lowest precedence: A .OR. B .AND. C is A .OR. (B .AND. C). Repeated operators group from
    // the left, as they do in the other loops below.
    while (left && tok_.kind == Tok::kOr) {
      if (!Advance()) return nullptr;
      auto right = ParseAnd();
      if (!right) return nullptr;
      left = MakeLogic(false, std::move(left), std::move(right));
    }
    return left;
  }
  std::unique_ptr<ExprNode> ParseAnd() {
    auto left = ParseNot();
    while (left && tok_.kind == Tok::kAnd) {
      if (!Advance()) return nullptr;
      auto right = ParseNot();
      if (!right) return nullptr;
      left = MakeLogic(true, std::move(left), std::move(right));
    }
    return left;
  }
  std::unique_ptr<ExprNode> MakeLogic(bool isAnd, std::unique_ptr<ExprNode> a,
                                      std::unique_ptr<ExprNode> b) {
    if (!a || !b) return nullptr;
    if (a->type != ValueType::kLogical || b->type != ValueType::kLogical)
      return Fail(kErrExprType,
                  isAnd ? ".AND. needs logical operands" : ".OR. needs logical operands");
    auto n = std::make_unique<LogicNode>();
    n->isAnd = isAnd;
    // The plain pointers are taken before the moves empty a and b. The nodes themselves live on in
    // n, so Grown can still read their heights.
    const ExprNode *ka = a.get(), *kb = b.get();
    n->a = std::move(a);
    n->b = std::move(b);
    return Grown(std::move(n), {ka, kb});
  }
  std::unique_ptr<ExprNode> ParseNot() {
    if (tok_.kind == Tok::kNot) {
      Nesting nest(*this);
      if (nest.TooDeep()) return TooDeep();
      if (!Advance()) return nullptr;
      // The operand may be another .NOT. or a whole comparison, so .NOT. A = B negates the
      // comparison and not A.
      auto a = ParseNot();
      if (!a) return nullptr;
      if (a->type != ValueType::kLogical)
        return Fail(kErrExprType, ".NOT. needs a logical operand");
      auto n = std::make_unique<NotNode>();
      const ExprNode* ka = a.get();
      n->a = std::move(a);
      return Grown(std::move(n), {ka});
    }
    return ParseCompare();
  }
  std::unique_ptr<ExprNode> ParseCompare() {
    auto left = ParseAdd();
    if (!left) return nullptr;
    static const struct {
      const char* text;
      Op op;
    } ops[] = {{"=", Op::kEq},  {"==", Op::kExactEq}, {"<>", Op::kNe}, {"#", Op::kNe},
               {"!=", Op::kNe}, {"<", Op::kLt},       {">", Op::kGt},  {"<=", Op::kLe},
               {">=", Op::kGe}, {"$", Op::kContains}};
    for (const auto& o : ops) {
      // The order of the table has no effect, because the lexer has already told "<" from "<=" and
      // IsOp compares whole operators.
      if (!IsOp(o.text)) continue;
      if (!Advance()) return nullptr;
      auto right = ParseAdd();
      if (!right) return nullptr;
      if (left->type != right->type)
        return Fail(kErrExprType, std::string("operands of '") + o.text + "' differ in type");
      if (o.op == Op::kContains && left->type != ValueType::kText)
        return Fail(kErrExprType, "'$' needs text operands");
      // Returns after one comparison, so comparisons do not chain: 1 < 2 < 3 leaves the second '<'
      // over and Parse() refuses it. In parentheses, (1 < 2) = .T. compiles.
      return MakeBinary(o.op, ValueType::kLogical, 0, std::move(left), std::move(right));
    }
    return left;
  }
  std::unique_ptr<ExprNode> MakeBinary(Op op, ValueType type, long long width,
                                       std::unique_ptr<ExprNode> a, std::unique_ptr<ExprNode> b) {
    auto n = std::make_unique<BinaryNode>();
    n->op = op;
    n->type = type;
    // The width arrives as long long so that the sum of two large widths cannot overflow, and is
    // cut to the widest text column before it is narrowed.
    n->width = int(std::min<long long>(width, kMaxTextWidth));
    const ExprNode *ka = a.get(), *kb = b.get();
    n->a = std::move(a);
    n->b = std::move(b);
    return Grown(std::move(n), {ka, kb});
  }
  std::unique_ptr<ExprNode> ParseAdd() {
    auto left = ParseMul();
    while (left && (IsOp("+") || IsOp("-"))) {
      // Noted before Advance() replaces the operator token.
      const bool add = IsOp("+");
      if (!Advance()) return nullptr;
      auto right = ParseMul();
      if (!right) return nullptr;
      const ValueType l = left->type, r = right->type;
      ValueType result;
      if (l == ValueType::kText && r == ValueType::kText) {
        result = ValueType::kText;
      } else if (l == ValueType::kNumber && r == ValueType::kNumber) {
        result = ValueType::kNumber;
      } else if ((l == ValueType::kDateTime && r == ValueType::kNumber) ||
                 (add && l == ValueType::kNumber && r == ValueType::kDateTime)) {
        result = ValueType::kDateTime;  // a number of days added on either side
      } else if (!add && l == ValueType::kDateTime && r == ValueType::kDateTime) {
        result = ValueType::kNumber;  // days between
      } else {
        return Fail(kErrExprType, add ? "'+' needs two texts, two numbers or a date and a number"
                                      : "'-' needs two texts, two numbers, two dates or a date "
                                        "and a number");
      }
      // Must be read before the call below moves left and right away. A column 10 bytes wide
      // joined with 'ABC' gives a key width of 13.
      const long long width =
          result == ValueType::kText ? (long long)left->width + right->width : 0;
      left =
          MakeBinary(add ? Op::kAdd : Op::kSub, result, width, std::move(left), std::move(right));
    }
    return left;
  }
  std::unique_ptr<ExprNode> ParseMul() {
    auto left = ParseUnary();
    while (left && (IsOp("*") || IsOp("/") || IsOp("%"))) {
      const Op op = IsOp("*") ? Op::kMul : IsOp("/") ? Op::kDiv : Op::kMod;
      if (!Advance()) return nullptr;
      auto right = ParseUnary();
      if (!right) return nullptr;
      if (left->type != ValueType::kNumber || right->type != ValueType::kNumber)
        return Fail(kErrExprType, "'*', '/' and '%' need numbers");
      left = MakeBinary(op, ValueType::kNumber, 0, std::move(left), std::move(right));
    }
    return left;
  }
  std::unique_ptr<ExprNode> ParseUnary() {
    if (IsOp("-") || IsOp("+")) {
      Nesting nest(*this);
      if (nest.TooDeep()) return TooDeep();
      const bool neg = IsOp("-");
      if (!Advance()) return nullptr;
      // A sign covers the powers after it: -2^2 is -(2^2) = -4. Signs can repeat, each one a level
      // of recursion, which is why they are counted.
      auto a = ParseUnary();
      if (!a) return nullptr;
      if (a->type != ValueType::kNumber) return Fail(kErrExprType, "a sign needs a number");
      // A plus sign leaves no node behind; it only requires a number.
      if (!neg) return a;
      auto n = std::make_unique<NegNode>();
      n->type = ValueType::kNumber;
      const ExprNode* ka = a.get();
      n->a = std::move(a);
      return Grown(std::move(n), {ka});
    }
    return ParsePower();
  }
  // '^' and '**' bind tighter than the other operators and group from the left.
  std::unique_ptr<ExprNode> ParsePower() {
    // Grouping from the left makes 2^3^2 equal to (2^3)^2 = 64, not 2^9.
    auto left = ParsePrimary();
    while (left && (IsOp("^") || IsOp("**"))) {
      if (!Advance()) return nullptr;
      // An exponent may carry a sign, as in 2^-1 = 0.5, although signs otherwise belong to the
      // level above this one.
      auto right = IsOp("-") || IsOp("+") ? ParseUnary() : ParsePrimary();
      if (!right) return nullptr;
      if (left->type != ValueType::kNumber || right->type != ValueType::kNumber)
        return Fail(kErrExprType, "'^' needs numbers");
      left = MakeBinary(Op::kPow, ValueType::kNumber, 0, std::move(left), std::move(right));
    }
    return left;
  }

  std::unique_ptr<ExprNode> Constant(Value v, int width = 0) {
    auto n = std::make_unique<ConstNode>();
    n->type = v.type;
    n->width = std::min(width, kMaxTextWidth);
    n->v = std::move(v);
    return n;
  }

  std::unique_ptr<ExprNode> ParsePrimary() {
    // A copy, because Advance() overwrites tok_ while the name or value is still needed.
    const Token t = tok_;
    switch (t.kind) {
      case Tok::kNumber: {
        if (!Advance()) return nullptr;
        Value v;
        v.type = ValueType::kNumber;
        v.number = t.number;
        return Constant(std::move(v));
      }
      case Tok::kString: {
        if (!Advance()) return nullptr;
        Value v;
        v.type = ValueType::kText;
        v.text = t.text;
        // The width is the literal's size in bytes, limited before it becomes an int. The text
        // itself is kept whole.
        return Constant(std::move(v), int(std::min<std::size_t>(t.text.size(), kMaxTextWidth)));
      }
      case Tok::kTrue:
      case Tok::kFalse: {
        if (!Advance()) return nullptr;
        Value v;
        v.type = ValueType::kLogical;
        v.logical = t.kind == Tok::kTrue;
        return Constant(std::move(v));
      }
      case Tok::kLParen: {
        if (!Advance()) return nullptr;
        auto n = ParseOr();
        if (!n) return nullptr;
        if (tok_.kind != Tok::kRParen) return Fail(kErrExpression, "')' expected");
        if (!Advance()) return nullptr;
        // Parentheses leave no node, so .NOT. (DELETED()) has the same tree as .NOT. DELETED() and
        // NotDeletedOf recognizes both.
        return n;
      }
      case Tok::kIdent: {
        if (!Advance()) return nullptr;
        // The token after the name decides what it is: '->' makes it an alias, '(' a call,
        // anything else a column of the compiled table. A column may therefore share its name with
        // a function.
        if (tok_.kind == Tok::kArrow) {
          if (!Advance()) return nullptr;
          if (tok_.kind != Tok::kIdent)
            return Fail(kErrExpression, "column name expected after '->'");
          const std::string column = tok_.text;
          if (!Advance()) return nullptr;
          Table* other = FindAlias(t.text);
          if (!other) return Fail(kErrExprName, "unknown table alias '" + t.text + "'");
          Field* f = other->GetField(column);
          if (!f) return Fail(kErrExprName, "unknown column '" + t.text + "->" + column + "'");
          // Recorded so that Expr can follow the life of the other table too, and stop reading its
          // column once that table closes.
          Use(other);
          return std::make_unique<FieldNode>(f);
        }
        if (tok_.kind == Tok::kLParen) return ParseCall(t.text);
        Field* f = table_.GetField(t.text);
        if (!f) return Fail(kErrExprName, "unknown column '" + t.text + "'");
        Use(&table_);
        return std::make_unique<FieldNode>(f);
      }
      case Tok::kEnd:
        return Fail(kErrExpression, "expression incomplete");
      default:
        return Fail(kErrExpression,
                    "unexpected '" + (t.text.empty() ? std::string("token") : t.text) + "'");
    }
  }

  Table* FindAlias(const std::string& alias) {
    // The expression's own table comes first, so its alias wins when another open table carries
    // the same one. After it, the first match in the context's order is taken.
    if (table_.Alias() == alias) return &table_;
    for (const auto& t : table_.context().Tables())
      if (t->Alias() == alias) return t.get();
    return nullptr;
  }

  std::unique_ptr<ExprNode> ParseCall(const std::string& name);
  std::unique_ptr<ExprNode> CheckCall(const std::string& name, std::unique_ptr<CallNode> call);

  Table& table_;
  Lexer lex_;
  Token tok_;
  int depth_ = 0;
};

// Upper and lower case ask for the same type, since case only marks an argument as optional. Any
// other letter, such as '*', accepts every type.
bool ArgFits(char letter, ValueType type) {
  switch (letter) {
    case 'C':
    case 'c':
      return type == ValueType::kText;
    case 'N':
    case 'n':
      return type == ValueType::kNumber;
    case 'D':
    case 'd':
      return type == ValueType::kDateTime;
    case 'L':
    case 'l':
      return type == ValueType::kLogical;
    default:
      return true;
  }
}

std::unique_ptr<ExprNode> Parser::ParseCall(const std::string& name) {
  if (!Advance()) return nullptr;  // '('
  auto call = std::make_unique<CallNode>();
  if (tok_.kind != Tok::kRParen) {
    for (;;) {
      // An argument is a full expression. After a comma one must follow, so F(1,) fails here on
      // the closing parenthesis.
      auto arg = ParseOr();
      if (!arg) return nullptr;
      call->args.push_back(std::move(arg));
      if (tok_.kind == Tok::kComma) {
        if (!Advance()) return nullptr;
        continue;
      }
      break;
    }
  }
  if (tok_.kind != Tok::kRParen)
    return Fail(kErrExpression, "')' expected after the arguments of " + name);
  if (!Advance()) return nullptr;

  // Named calculations registered on the context come first.
  if (std::shared_ptr<Expr> calc = table_.context().Calculation(name)) {
    // The lookup precedes the built-ins, so a calculation named like a built-in replaces it in
    // expressions compiled from then on.
    if (!call->args.empty()) return Fail(kErrExpression, "a calculation takes no arguments");
    // The tables behind the calculation count as read by this expression too, so the end of any of
    // them makes it invalid as well. Use() only stores the pointer.
    for (const Table* u : calc->TablesUsed()) Use(const_cast<Table*>(u));
    auto c = std::make_unique<expr::CalcNode>();
    c->type = calc->Type();
    c->width = calc->Width();
    // Comes last, since the move empties the pointer from which type and width were read.
    c->calc = std::move(calc);
    return c;
  }
  return CheckCall(name, std::move(call));
}

std::unique_ptr<ExprNode> Parser::CheckCall(const std::string& name,
                                            std::unique_ptr<CallNode> call) {
  const expr::Builtin* fn = expr::FindBuiltin(name);
  if (!fn) return Fail(kErrExprName, "unknown function '" + name + "'");
  const std::size_t n = call->args.size();
  // Whatever is not a lower-case letter is required, '*' included: "Nnn" takes one to three
  // arguments, "L**" exactly three.
  const std::size_t required = std::size_t(
      std::count_if(fn->args.begin(), fn->args.end(), [](char c) { return c < 'a' || c > 'z'; }));
  if (n < required || n > fn->args.size())
    return Fail(kErrExpression, "wrong number of arguments to " + name);
  int h = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!ArgFits(fn->args[i], call->args[i]->type))
      return Fail(kErrExprType,
                  "argument " + std::to_string(i + 1) + " of " + name + " has the wrong type");
    h = std::max(h, call->args[i]->height);
  }
  call->fn = fn;
  call->table = &table_;
  // Sized once, before the loop below fills in the literals; a literal's slot is not written again
  // by Eval.
  call->vals.resize(n);
  // Only a bare literal counts as constant. A signed one such as -5 is a NegNode, so it goes into
  // `varying` and is evaluated at every call.
  for (std::size_t i = 0; i < n; ++i) {
    if (dynamic_cast<const expr::ConstNode*>(call->args[i].get()))
      call->args[i]->Eval(call->vals[i]);
    else
      call->varying.push_back(i);
  }
  if (fn->check)
    if (const char* why = fn->check(*call)) return Fail(kErrExprType, name + " " + why);
  // The check has to come before this: IIF takes its type from the second argument, which is right
  // only once both values are known to agree.
  call->type = fn->resultOf ? fn->resultOf(*call) : fn->result;
  call->width = fn->width ? std::clamp(fn->width(*call), 0, kMaxTextWidth) : 0;
  // DELETED() and RECNO() name no column, so without this an expression made of them alone would
  // seem to read no table.
  if (fn->readsRecord) Use(&table_);
  // Counted by hand because Grown takes a fixed list of children, while a call has as many as its
  // arguments.
  call->height = h + 1;
  if (call->height > kMaxExprDepth) return TooDeep();
  return call;
}

}  // namespace

std::unique_ptr<ExprNode> ParseExpression(Table& table, std::string_view source, int& error,
                                          std::string& message, std::vector<Table*>& used) {
  Parser p(table, source);
  auto root = p.Parse();
  error = p.error;
  message = std::move(p.message);
  used = std::move(p.used);
  return root;
}

// Walks the tree and stops at the first part that rules it out, so after false `columns` may hold
// a partial list. A column read twice is added twice, and the columns of other tables pass as
// well; whose they are is not tested here.
bool ColumnsOnlyOf(const ExprNode& n, std::vector<const Field*>& columns) {
  if (dynamic_cast<const ConstNode*>(&n)) return true;
  if (const auto* f = dynamic_cast<const expr::FieldNode*>(&n)) {
    if (f->field->IsMemo()) return false;
    columns.push_back(f->field);
    return true;
  }
  if (const auto* c = dynamic_cast<const CallNode*>(&n)) {
    // A built-in that reads more than its arguments must have readsRecord set in its row, or keys
    // would be reused after its value had changed.
    if (!c->fn || c->fn->readsRecord) return false;
    for (const auto& a : c->args)
      if (!ColumnsOnlyOf(*a, columns)) return false;
    return true;
  }
  if (const auto* x = dynamic_cast<const NotNode*>(&n)) return ColumnsOnlyOf(*x->a, columns);
  if (const auto* x = dynamic_cast<const NegNode*>(&n)) return ColumnsOnlyOf(*x->a, columns);
  if (const auto* x = dynamic_cast<const LogicNode*>(&n))
    return ColumnsOnlyOf(*x->a, columns) && ColumnsOnlyOf(*x->b, columns);
  if (const auto* x = dynamic_cast<const BinaryNode*>(&n))
    return ColumnsOnlyOf(*x->a, columns) && ColumnsOnlyOf(*x->b, columns);
  return false;  // a named calculation, or anything not known here
}

// Goes by the tree and not by the source, so !deleted() counts too. A calculation registered under
// the name DELETED makes a CalcNode and gives null.
const Table* NotDeletedOf(const ExprNode& root) {
  const auto* n = dynamic_cast<const NotNode*>(&root);
  const auto* call = n ? dynamic_cast<const CallNode*>(n->a.get()) : nullptr;
  return call && call->fn && call->fn->name == "DELETED" ? call->table : nullptr;
}

}  // namespace xbase
