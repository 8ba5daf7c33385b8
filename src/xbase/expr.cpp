#include "xbase/expr.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>

#include "xbase/table.h"

namespace xbase {

namespace {
constexpr int kLocExpr = 400;

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

// Text compared over equal lengths, the shorter padded with blanks.
int ComparePadded(std::string_view a, std::string_view b) {
  const std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? (unsigned char)a[i] : ' ';
    const unsigned char y = i < b.size() ? (unsigned char)b[i] : ' ';
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

void PadTo(std::string& s, std::size_t width) {
  if (s.size() > width) s.resize(CutUtf8(s, width).size());
  s.resize(width, ' ');
}

std::string TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return std::string(s);
}
std::string TrimLeft(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

// Fixed-width number text as the xBase STR() and STRZERO() give it; asterisks when the
// number does not fit.
std::string NumberText(double v, int width, int decimals, bool zeros) {
  if (width <= 0) width = 10;
  if (width > 64) width = 64;
  if (decimals < 0) decimals = 0;
  if (decimals > 15) decimals = 15;
  char buf[400];
  std::snprintf(buf, sizeof buf, zeros ? "%0*.*f" : "%*.*f", width, decimals, v);
  std::string s(buf);
  if (s.size() > std::size_t(width)) return std::string(std::size_t(width), '*');
  if (zeros && v < 0) {
    // "%0*f" puts the sign first already; keep it.
  }
  return s;
}
}  // namespace

// ---------------------------------------------------------------- nodes

struct ExprNode {
  virtual ~ExprNode() = default;
  ValueType type = ValueType::kLogical;
  int width = 0;  // text results: bytes a key takes
  virtual void Eval(Value& out) = 0;
};

namespace {

struct ConstNode : ExprNode {
  Value v;
  void Eval(Value& out) override {
    out.type = v.type;
    switch (v.type) {
      case ValueType::kText:
        out.text = v.text;
        break;
      case ValueType::kNumber:
        out.number = v.number;
        break;
      case ValueType::kLogical:
        out.logical = v.logical;
        break;
      case ValueType::kDateTime:
        out.dateTime = v.dateTime;
        break;
    }
  }
};

struct FieldNode : ExprNode {
  Field* field;
  explicit FieldNode(Field* f) : field(f) {
    switch (f->Type()) {
      case kTypeText:
        type = ValueType::kText;
        width = f->Length();
        break;
      case kTypeMemo:
      case kTypeBinaryMemo:
        type = ValueType::kText;
        width = 0;
        break;
      case kTypeDateTime:
        type = ValueType::kDateTime;
        break;
      default:
        type = ValueType::kNumber;
        break;
    }
  }
  void Eval(Value& out) override {
    out.type = type;
    switch (field->Type()) {
      case kTypeText: {
        const std::string_view raw = field->Raw();
        out.text.assign(raw.data(), raw.size());
        break;
      }
      case kTypeMemo:
      case kTypeBinaryMemo:
        out.text = field->Memo();
        break;
      case kTypeDateTime:
        out.dateTime = field->AsDateTime();
        break;
      default:
        out.number = field->AsDouble();
        break;
    }
  }
};

struct NotNode : ExprNode {
  std::unique_ptr<ExprNode> a;
  Value va;
  void Eval(Value& out) override {
    a->Eval(va);
    out.type = ValueType::kLogical;
    out.logical = !va.logical;
  }
};

struct LogicNode : ExprNode {
  bool isAnd;
  std::unique_ptr<ExprNode> a, b;
  Value va;
  void Eval(Value& out) override {
    a->Eval(va);
    out.type = ValueType::kLogical;
    if (va.logical != isAnd) {  // false AND .., true OR ..: decided
      out.logical = va.logical;
      return;
    }
    b->Eval(va);
    out.logical = va.logical;
  }
};

struct NegNode : ExprNode {
  std::unique_ptr<ExprNode> a;
  void Eval(Value& out) override {
    a->Eval(out);
    out.number = -out.number;
  }
};

enum class Op { kAdd, kSub, kMul, kDiv, kEq, kExactEq, kNe, kLt, kGt, kLe, kGe, kContains };

struct BinaryNode : ExprNode {
  Op op;
  std::unique_ptr<ExprNode> a, b;
  Value va, vb;

  int Compare() {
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
  // xBase '=' on text: the right operand compared over its own length.
  bool TextEquals() {
    const std::string_view r = vb.text;
    const std::string_view l = va.text;
    if (r.size() > l.size()) {
      // the left is shorter: equal only when the rest of the right is blanks
      if (l != r.substr(0, l.size())) return false;
      return r.find_first_not_of(' ', l.size()) == std::string_view::npos;
    }
    return l.compare(0, r.size(), r) == 0;
  }

  void Eval(Value& out) override {
    a->Eval(va);
    b->Eval(vb);
    switch (op) {
      case Op::kAdd:
        if (va.type == ValueType::kText) {
          out.type = ValueType::kText;
          out.text = va.text;
          out.text += vb.text;
        } else if (va.type == ValueType::kDateTime) {
          out.type = ValueType::kDateTime;
          out.dateTime = va.dateTime;
          out.dateTime.julianDay += std::int32_t(vb.number);
        } else {
          out.type = ValueType::kNumber;
          out.number = va.number + vb.number;
        }
        return;
      case Op::kSub:
        out.type = ValueType::kNumber;
        out.number = va.number - vb.number;
        return;
      case Op::kMul:
        out.type = ValueType::kNumber;
        out.number = va.number * vb.number;
        return;
      case Op::kDiv:
        out.type = ValueType::kNumber;
        out.number = vb.number == 0 ? 0 : va.number / vb.number;
        return;
      default:
        break;
    }
    out.type = ValueType::kLogical;
    switch (op) {
      case Op::kEq:
        out.logical = va.type == ValueType::kText ? TextEquals() : Compare() == 0;
        break;
      case Op::kExactEq:
        out.logical =
            va.type == ValueType::kText ? TrimRight(va.text) == TrimRight(vb.text) : Compare() == 0;
        break;
      case Op::kNe:
        out.logical = va.type == ValueType::kText ? !TextEquals() : Compare() != 0;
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
        out.logical = vb.text.find(va.text) != std::string::npos;
        break;
      default:
        break;
    }
  }
};

struct FuncNode : ExprNode {
  std::vector<std::unique_ptr<ExprNode>> args;
  std::vector<Value> vals;
  std::function<void(FuncNode&, Value&)> fn;
  void Eval(Value& out) override {
    for (std::size_t i = 0; i < args.size(); ++i) args[i]->Eval(vals[i]);
    fn(*this, out);
  }
};

struct CalcNode : ExprNode {
  Expr* calc;
  void Eval(Value& out) override { out = calc->Evaluate(); }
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

struct Token {
  Tok kind = Tok::kEnd;
  std::string text;
  double number = 0;
  std::size_t pos = 0;
};

class Lexer {
 public:
  explicit Lexer(std::string_view s) : s_(s) {}
  bool Next(Token& t, std::string& error) {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\t' || s_[i_] == '\r' || s_[i_] == '\n'))
      ++i_;
    t = Token{};
    t.pos = i_;
    if (i_ >= s_.size()) return true;
    const char c = s_[i_];
    if (c == '\'' || c == '"') {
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
    if ((c >= '0' && c <= '9') ||
        (c == '.' && i_ + 1 < s_.size() && s_[i_ + 1] >= '0' && s_[i_ + 1] <= '9')) {
      std::size_t j = i_;
      while (j < s_.size() && ((s_[j] >= '0' && s_[j] <= '9') || s_[j] == '.')) ++j;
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
      if (end != std::string_view::npos) {
        const std::string word = Upper(s_.substr(i_ + 1, end - i_ - 1));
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
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      std::size_t j = i_;
      while (j < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[j])) || s_[j] == '_'))
        ++j;
      t.kind = Tok::kIdent;
      t.text = Upper(s_.substr(i_, j - i_));
      i_ = j;
      return true;
    }
    auto two = [&](const char* op) { return s_.compare(i_, 2, op) == 0; };
    if (two("->")) {
      t.kind = Tok::kArrow;
      i_ += 2;
      return true;
    }
    for (const char* op : {"==", "<>", "<=", ">=", "!="}) {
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
  std::string_view s_;
  std::size_t i_ = 0;
};

// ---------------------------------------------------------------- parser

class Parser {
 public:
  Parser(Table& table, std::string_view source) : table_(table), lex_(source) {}

  std::unique_ptr<ExprNode> Parse() {
    if (!Advance()) return nullptr;
    auto node = ParseOr();
    if (node && tok_.kind != Tok::kEnd)
      return Fail(kErrExpression, "unexpected text after the expression");
    return node;
  }
  int error = 0;
  std::string message;
  std::vector<const Table*> used;

 private:
  void Use(const Table* t) {
    if (std::find(used.begin(), used.end(), t) == used.end()) used.push_back(t);
  }
  std::unique_ptr<ExprNode> Fail(int code, std::string text) {
    if (error == 0) {
      error = code;
      message = std::move(text) + " (at " + std::to_string(tok_.pos + 1) + ")";
    }
    return nullptr;
  }
  bool Advance() {
    std::string e;
    if (!lex_.Next(tok_, e)) {
      Fail(kErrExpression, e);
      return false;
    }
    return true;
  }
  bool IsOp(const char* op) const { return tok_.kind == Tok::kOp && tok_.text == op; }

  std::unique_ptr<ExprNode> ParseOr() {
    auto left = ParseAnd();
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
    n->a = std::move(a);
    n->b = std::move(b);
    return n;
  }
  std::unique_ptr<ExprNode> ParseNot() {
    if (tok_.kind == Tok::kNot) {
      if (!Advance()) return nullptr;
      auto a = ParseNot();
      if (!a) return nullptr;
      if (a->type != ValueType::kLogical)
        return Fail(kErrExprType, ".NOT. needs a logical operand");
      auto n = std::make_unique<NotNode>();
      n->a = std::move(a);
      return n;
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
      if (!IsOp(o.text)) continue;
      if (!Advance()) return nullptr;
      auto right = ParseAdd();
      if (!right) return nullptr;
      if (left->type != right->type)
        return Fail(kErrExprType, std::string("operands of '") + o.text + "' differ in type");
      if (o.op == Op::kContains && left->type != ValueType::kText)
        return Fail(kErrExprType, "'$' needs text operands");
      auto n = std::make_unique<BinaryNode>();
      n->op = o.op;
      n->type = ValueType::kLogical;
      n->a = std::move(left);
      n->b = std::move(right);
      return n;
    }
    return left;
  }
  std::unique_ptr<ExprNode> ParseAdd() {
    auto left = ParseMul();
    while (left && (IsOp("+") || IsOp("-"))) {
      const bool add = IsOp("+");
      if (!Advance()) return nullptr;
      auto right = ParseMul();
      if (!right) return nullptr;
      const bool textAdd = add && left->type == ValueType::kText && right->type == ValueType::kText;
      const bool numbers = left->type == ValueType::kNumber && right->type == ValueType::kNumber;
      const bool dateShift =
          add && left->type == ValueType::kDateTime && right->type == ValueType::kNumber;
      if (!textAdd && !numbers && !dateShift)
        return Fail(kErrExprType, add ? "'+' needs two texts or two numbers" : "'-' needs numbers");
      auto n = std::make_unique<BinaryNode>();
      n->op = add ? Op::kAdd : Op::kSub;
      n->type = left->type;
      n->width = textAdd ? left->width + right->width : 0;
      n->a = std::move(left);
      n->b = std::move(right);
      left = std::move(n);
    }
    return left;
  }
  std::unique_ptr<ExprNode> ParseMul() {
    auto left = ParseUnary();
    while (left && (IsOp("*") || IsOp("/"))) {
      const bool mul = IsOp("*");
      if (!Advance()) return nullptr;
      auto right = ParseUnary();
      if (!right) return nullptr;
      if (left->type != ValueType::kNumber || right->type != ValueType::kNumber)
        return Fail(kErrExprType, "'*' and '/' need numbers");
      auto n = std::make_unique<BinaryNode>();
      n->op = mul ? Op::kMul : Op::kDiv;
      n->type = ValueType::kNumber;
      n->a = std::move(left);
      n->b = std::move(right);
      left = std::move(n);
    }
    return left;
  }
  std::unique_ptr<ExprNode> ParseUnary() {
    if (IsOp("-") || IsOp("+")) {
      const bool neg = IsOp("-");
      if (!Advance()) return nullptr;
      auto a = ParseUnary();
      if (!a) return nullptr;
      if (a->type != ValueType::kNumber) return Fail(kErrExprType, "a sign needs a number");
      if (!neg) return a;
      auto n = std::make_unique<NegNode>();
      n->type = ValueType::kNumber;
      n->a = std::move(a);
      return n;
    }
    return ParsePrimary();
  }

  std::unique_ptr<ExprNode> Constant(Value v, int width = 0) {
    auto n = std::make_unique<ConstNode>();
    n->type = v.type;
    n->width = width;
    n->v = std::move(v);
    return n;
  }

  std::unique_ptr<ExprNode> ParsePrimary() {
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
        return Constant(std::move(v), int(t.text.size()));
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
        return n;
      }
      case Tok::kIdent: {
        if (!Advance()) return nullptr;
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
    if (table_.Alias() == alias) return &table_;
    for (const auto& t : table_.context().Tables())
      if (t->Alias() == alias) return t.get();
    return nullptr;
  }

  std::unique_ptr<ExprNode> ParseCall(const std::string& name);

  Table& table_;
  Lexer lex_;
  Token tok_;
};

// Literal integer argument (for widths), or -1.
int ConstInt(const ExprNode& n) {
  if (auto* c = dynamic_cast<const ConstNode*>(&n); c && c->type == ValueType::kNumber)
    return int(c->v.number);
  return -1;
}

std::unique_ptr<ExprNode> Parser::ParseCall(const std::string& name) {
  if (!Advance()) return nullptr;  // '('
  auto fn = std::make_unique<FuncNode>();
  if (tok_.kind != Tok::kRParen) {
    for (;;) {
      auto arg = ParseOr();
      if (!arg) return nullptr;
      fn->args.push_back(std::move(arg));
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
  fn->vals.resize(fn->args.size());
  auto& a = fn->args;
  const std::size_t n = a.size();
  auto argc = [&](std::size_t lo, std::size_t hi) {
    if (n < lo || n > hi) {
      Fail(kErrExpression, "wrong number of arguments to " + name);
      return false;
    }
    return true;
  };
  auto types = [&](std::initializer_list<ValueType> ts) {
    std::size_t i = 0;
    for (ValueType t : ts) {
      if (i < n && a[i]->type != t) {
        Fail(kErrExprType,
             "argument " + std::to_string(i + 1) + " of " + name + " has the wrong type");
        return false;
      }
      ++i;
    }
    return true;
  };
  using V = ValueType;
  Table* table = &table_;

  // Named calculations registered on the context come first.
  if (Expr* calc = table_.context().Calculation(name)) {
    if (n != 0) return Fail(kErrExpression, "a calculation takes no arguments");
    auto c = std::make_unique<CalcNode>();
    for (const Table* u : calc->TablesUsed()) Use(u);
    c->calc = calc;
    c->type = calc->Type();
    c->width = calc->Width();
    return c;
  }

  if (name == "UPPER" || name == "LOWER") {
    if (!argc(1, 1) || !types({V::kText})) return nullptr;
    const bool up = name == "UPPER";
    fn->type = V::kText;
    fn->width = a[0]->width;
    fn->fn = [up](FuncNode& f, Value& out) {
      out.type = V::kText;
      out.text = f.vals[0].text;
      for (char& c : out.text) {
        if (up && c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        if (!up && c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
      }
    };
  } else if (name == "LEFT" || name == "RIGHT" || name == "PADR" || name == "PADL") {
    if (!argc(2, 2) || !types({V::kText, V::kNumber})) return nullptr;
    fn->type = V::kText;
    const int w = ConstInt(*a[1]);
    fn->width = w >= 0 ? w : a[0]->width;
    const std::string nm = name;
    fn->fn = [nm](FuncNode& f, Value& out) {
      out.type = V::kText;
      const std::string& s = f.vals[0].text;
      const std::size_t w = std::size_t(std::max(0.0, f.vals[1].number));
      if (nm == "LEFT") {
        out.text = std::string(CutUtf8(s, w));
      } else if (nm == "RIGHT") {
        out.text = s.size() <= w ? s : s.substr(s.size() - w);
      } else if (nm == "PADR") {
        out.text = s;
        PadTo(out.text, w);
      } else {
        out.text = s.size() >= w ? std::string(CutUtf8(s, w)) : std::string(w - s.size(), ' ') + s;
      }
    };
  } else if (name == "SUBSTR") {
    if (!argc(2, 3) || !types({V::kText, V::kNumber, V::kNumber})) return nullptr;
    fn->type = V::kText;
    fn->width = n == 3 && ConstInt(*a[2]) >= 0 ? ConstInt(*a[2]) : a[0]->width;
    fn->fn = [](FuncNode& f, Value& out) {
      out.type = V::kText;
      const std::string& s = f.vals[0].text;
      const std::size_t start = std::size_t(std::max(1.0, f.vals[1].number)) - 1;
      if (start >= s.size()) {
        out.text.clear();
        return;
      }
      const std::size_t len =
          f.vals.size() == 3 ? std::size_t(std::max(0.0, f.vals[2].number)) : std::string::npos;
      out.text = s.substr(start, len);
    };
  } else if (name == "TRIM" || name == "RTRIM" || name == "LTRIM" || name == "ALLTRIM") {
    if (!argc(1, 1) || !types({V::kText})) return nullptr;
    fn->type = V::kText;
    fn->width = a[0]->width;
    const bool left = name == "LTRIM" || name == "ALLTRIM", right = name != "LTRIM";
    fn->fn = [left, right](FuncNode& f, Value& out) {
      out.type = V::kText;
      out.text = f.vals[0].text;
      if (right) out.text = TrimRight(out.text);
      if (left) out.text = TrimLeft(out.text);
    };
  } else if (name == "STR" || name == "STRZERO") {
    if (!argc(1, 3) || !types({V::kNumber, V::kNumber, V::kNumber})) return nullptr;
    fn->type = V::kText;
    fn->width = n >= 2 ? ConstInt(*a[1]) : 10;
    if (fn->width < 0) fn->width = 10;
    const bool zeros = name == "STRZERO";
    fn->fn = [zeros](FuncNode& f, Value& out) {
      out.type = V::kText;
      const int w = f.vals.size() >= 2 ? int(f.vals[1].number) : 10;
      const int d = f.vals.size() >= 3 ? int(f.vals[2].number) : 0;
      out.text = NumberText(f.vals[0].number, w, d, zeros);
    };
  } else if (name == "VAL") {
    if (!argc(1, 1) || !types({V::kText})) return nullptr;
    fn->type = V::kNumber;
    fn->fn = [](FuncNode& f, Value& out) {
      out.type = V::kNumber;
      std::string_view s = f.vals[0].text;
      while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
      double v = 0;
      std::from_chars(s.data(), s.data() + s.size(), v);
      out.number = v;
    };
  } else if (name == "LEN") {
    if (!argc(1, 1) || !types({V::kText})) return nullptr;
    fn->type = V::kNumber;
    fn->fn = [](FuncNode& f, Value& out) {
      out.type = V::kNumber;
      out.number = double(f.vals[0].text.size());
    };
  } else if (name == "CHR") {
    if (!argc(1, 1) || !types({V::kNumber})) return nullptr;
    fn->type = V::kText;
    fn->width = 1;
    fn->fn = [](FuncNode& f, Value& out) {
      out.type = V::kText;
      out.text.assign(1, char(int(f.vals[0].number) & 0xFF));
    };
  } else if (name == "DTOS" || name == "TTOS") {
    if (!argc(1, 1) || !types({V::kDateTime})) return nullptr;
    fn->type = V::kText;
    fn->width = name == "DTOS" ? 8 : 14;
    const bool full = name == "TTOS";
    fn->fn = [full](FuncNode& f, Value& out) {
      out.type = V::kText;
      out.text = DateKey(f.vals[0].dateTime);
      if (full) {
        const std::string t = FormatDateTimeText(f.vals[0].dateTime);
        out.text +=
            t.empty() ? std::string(6, ' ') : t.substr(8, 2) + t.substr(11, 2) + t.substr(14, 2);
      }
    };
  } else if (name == "TTOC") {
    // TTOC(t, 1): "YYYYMMDDhhmmss", the sortable form; TTOC(t): the engine's text form.
    if (!argc(1, 2) || !types({V::kDateTime, V::kNumber})) return nullptr;
    fn->type = V::kText;
    fn->width = n == 2 ? 14 : 20;
    fn->fn = [](FuncNode& f, Value& out) {
      out.type = V::kText;
      const std::string t = FormatDateTimeText(f.vals[0].dateTime);
      if (f.vals.size() == 2) {
        out.text =
            t.empty() ? std::string(14, ' ') : t.substr(0, 10) + t.substr(11, 2) + t.substr(14, 2);
      } else {
        out.text = t.empty() ? std::string(20, ' ') : t;
      }
    };
  } else if (name == "DATETIME") {
    if (!argc(3, 7)) return nullptr;
    for (auto& x : a)
      if (x->type != V::kNumber) return Fail(kErrExprType, "DATETIME takes numbers");
    fn->type = V::kDateTime;
    fn->fn = [](FuncNode& f, Value& out) {
      out.type = V::kDateTime;
      int p[7] = {0, 0, 0, 0, 0, 0, 0};
      for (std::size_t i = 0; i < f.vals.size(); ++i) p[i] = int(f.vals[i].number);
      if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
        out.dateTime = DateTime{};
        return;
      }
      out.dateTime.julianDay = JulianDay(p[0], std::clamp(p[1], 1, 12), std::clamp(p[2], 1, 31));
      out.dateTime.milliseconds = ((p[3] * 60 + p[4]) * 60 + p[5]) * 1000 + p[6];
    };
  } else if (name == "DELETED" || name == "RECNO") {
    if (!argc(0, 0)) return nullptr;
    Use(table);
    const bool del = name == "DELETED";
    fn->type = del ? V::kLogical : V::kNumber;
    fn->fn = [table, del](FuncNode&, Value& out) {
      if (del) {
        out.type = V::kLogical;
        out.logical = table->Deleted();
      } else {
        out.type = V::kNumber;
        out.number = double(table->RecNo());
      }
    };
  } else if (name == "IIF") {
    if (!argc(3, 3)) return nullptr;
    if (a[0]->type != V::kLogical || a[1]->type != a[2]->type)
      return Fail(kErrExprType, "IIF needs a condition and two values of one type");
    fn->type = a[1]->type;
    fn->width = std::max(a[1]->width, a[2]->width);
    fn->fn = [](FuncNode& f, Value& out) { out = f.vals[0].logical ? f.vals[1] : f.vals[2]; };
  } else {
    return Fail(kErrExprName, "unknown function '" + name + "'");
  }
  return fn;
}

}  // namespace

// ---------------------------------------------------------------- Expr

Expr::~Expr() = default;

std::unique_ptr<Expr> Expr::Compile(Table& table, std::string_view source, int* result) {
  Parser p(table, source);
  auto root = p.Parse();
  if (!root) {
    const int code = p.error ? p.error : kErrExpression;
    table.context().Raise(code, kLocExpr, std::string(source.substr(0, 512)), p.message);
    if (result) *result = code;
    return nullptr;
  }
  std::unique_ptr<Expr> e(new Expr());
  e->source_ = std::string(source);
  e->tables_ = std::move(p.used);
  e->root_ = std::move(root);
  if (result) *result = kSuccess;
  return e;
}

bool Expr::Uses(const Table* table) const {
  return std::find(tables_.begin(), tables_.end(), table) != tables_.end();
}

ValueType Expr::Type() const {
  return root_->type;
}
int Expr::Width() const {
  return root_->width;
}

const Value& Expr::Evaluate() {
  root_->Eval(value_);
  return value_;
}

bool Expr::IsTrue() {
  root_->Eval(value_);
  return value_.type == ValueType::kLogical && value_.logical;
}

void NumberKey(double v, std::string& out) {
  if (v == 0) v = 0;  // one key for -0 and +0
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  bits = (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
  out.resize(8);
  for (int i = 0; i < 8; ++i) out[std::size_t(i)] = char(bits >> (56 - 8 * i));
}

void DateTimeKey(const DateTime& v, std::string& out) {
  const std::uint64_t bits =
      std::uint64_t(std::uint32_t(v.julianDay)) << 32 | std::uint32_t(v.milliseconds);
  out.resize(8);
  for (int i = 0; i < 8; ++i) out[std::size_t(i)] = char(bits >> (56 - 8 * i));
}

void Expr::Key(std::string& out) {
  const Value& v = Evaluate();
  switch (v.type) {
    case ValueType::kText:
      out = v.text;
      PadTo(out, std::size_t(Width()));
      break;
    case ValueType::kNumber:
      NumberKey(v.number, out);
      break;
    case ValueType::kDateTime:
      DateTimeKey(v.dateTime, out);
      break;
    case ValueType::kLogical:
      out.assign(1, v.logical ? 'T' : 'F');
      break;
  }
}

std::string QuoteXBaseString(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '"')
      out += "\" + '\"' + \"";
    else
      out += c;
  }
  out += '"';
  return out;
}

std::string NumberLiteral(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
  if (digits.empty()) return {};
  bool dot = false, any = false;
  for (char c : digits) {
    if (c == '.' && !dot) {
      dot = true;
    } else if (c >= '0' && c <= '9') {
      any = true;
    } else {
      return {};
    }
  }
  if (!any) return {};
  // A leading sign becomes an operator of the language; keep it attached by parentheses.
  return text.front() == '-' ? "(" + std::string(text) + ")" : std::string(digits);
}

}  // namespace xbase
