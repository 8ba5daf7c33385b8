#include "xbase/expr.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/utf8.h"
#include "xbase/expr_nodes.h"
#include "xbase/table.h"

namespace xbase {

namespace {
constexpr int kLocExpr = 400;
}  // namespace

// ---------------------------------------------------------------- helpers

namespace expr {

long long ToInt(double v, long long lo, long long hi) {
  if (std::isnan(v)) return std::clamp(0LL, lo, hi);
  if (v <= double(lo)) return lo;
  if (v >= double(hi)) return hi;
  return (long long)v;
}

std::size_t TextWidth(double v) {
  return std::size_t(ToInt(v, 0, kMaxTextWidth));
}

int WidthOfChars(int width, long long chars) {
  if (chars < 0) return width;
  // A character takes up to four bytes; the text itself may be narrower.
  const long long bytes = std::min<long long>(chars * 4, kMaxTextWidth);
  return int(width > 0 ? std::min<long long>(width, bytes) : bytes);
}

std::string TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return std::string(s);
}

std::string TrimLeft(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return std::string(s);
}

void PadTo(std::string& s, std::size_t width) {
  if (s.size() > width) s.resize(platform::utf8::Cut(s, width).size());
  s.resize(width, ' ');
}

// ---------------------------------------------------------------- leaves

void ConstNode::Eval(Value& out) {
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

FieldNode::FieldNode(Field* f) : field(f) {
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

void FieldNode::Eval(Value& out) {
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

}  // namespace expr

// ---------------------------------------------------------------- Expr

Expr::~Expr() = default;

std::unique_ptr<Expr> Expr::Compile(Table& table, std::string_view source, int* result) {
  int error = 0;
  std::string message;
  std::vector<Table*> used;
  auto root = ParseExpression(table, source, error, message, used);
  if (!root) {
    const int code = error ? error : kErrExpression;
    table.context().Raise(code, kLocExpr, std::string(source.substr(0, 512)), message);
    if (result) *result = code;
    return nullptr;
  }
  std::unique_ptr<Expr> e(new Expr());
  e->source_ = std::string(source);
  for (Table* t : used) {
    e->tables_.push_back(t);
    e->lives_.push_back(t->ColumnsLife());
  }
  e->root_ = std::move(root);
  if (const auto* column = dynamic_cast<const expr::FieldNode*>(e->root_.get()))
    if (!column->field->IsMemo()) e->column_ = column->field;
  e->notDeletedOf_ = NotDeletedOf(*e->root_);
  if (!e->column_ && e->tables_.size() == 1 && e->tables_[0] == &table) {
    std::vector<const Field*> inputs;
    if (ColumnsOnlyOf(*e->root_, inputs) && !inputs.empty()) e->keyInputs_ = std::move(inputs);
  }
  if (result) *result = kSuccess;
  return e;
}

bool Expr::Uses(const Table* table) const {
  return std::find(tables_.begin(), tables_.end(), table) != tables_.end();
}

bool Expr::Valid() const {
  return std::none_of(lives_.begin(), lives_.end(), [](const auto& l) { return l.expired(); });
}

namespace {
// The blank value of a type: what an expression whose tables ended gives.
void Blank(ValueType type, int width, Value& out) {
  out = Value{};
  out.type = type;
  if (type == ValueType::kText) out.text.assign(std::size_t(width), ' ');
}
}  // namespace

ValueType Expr::Type() const {
  return root_->type;
}
int Expr::Width() const {
  return root_->width;
}

const Value& Expr::Evaluate() {
  if (!Valid())
    Blank(root_->type, root_->width, value_);
  else
    root_->Eval(value_);
  return value_;
}

bool Expr::IsTrue() {
  if (notDeletedOf_ && Valid()) return !notDeletedOf_->Deleted();
  const Value& v = Evaluate();
  return v.type == ValueType::kLogical && v.logical;
}

namespace {
// The eight bytes of `bits`, most significant first, as the whole of `out`.
void StoreBigEndian64(std::uint64_t bits, std::string& out) {
  if constexpr (std::endian::native == std::endian::little) bits = __builtin_bswap64(bits);
  out.resize(8);
  std::memcpy(out.data(), &bits, 8);
}
}  // namespace

void NumberKey(double v, std::string& out) {
  if (v == 0) v = 0;  // one key for -0 and +0
  std::uint64_t bits;
  std::memcpy(&bits, &v, 8);
  bits = (bits & 0x8000000000000000ull) ? ~bits : bits | 0x8000000000000000ull;
  StoreBigEndian64(bits, out);
}

void DateTimeKey(const DateTime& v, std::string& out) {
  const std::uint64_t bits =
      std::uint64_t(std::uint32_t(v.julianDay)) << 32 | std::uint32_t(v.milliseconds);
  StoreBigEndian64(bits, out);
}

void Expr::Key(std::string& out) {
  if (column_ && Valid()) {
    switch (column_->Type()) {
      case kTypeText: {
        const std::string_view raw = column_->Raw();
        out.assign(raw.data(), raw.size());
        expr::PadTo(out, std::size_t(Width()));
        return;
      }
      case kTypeDateTime:
        DateTimeKey(column_->AsDateTime(), out);
        return;
      default:
        NumberKey(column_->AsDouble(), out);
        return;
    }
  }
  if (!keyInputs_.empty() && Valid()) {
    std::string& inputs = inputsScratch_;
    inputs.clear();
    for (const Field* f : keyInputs_) inputs.append(f->Raw());
    if (haveLastKey_ && inputs == lastInputs_) {
      out = lastKey_;
      return;
    }
    EvaluateKey(out);
    lastInputs_.swap(inputs);
    lastKey_ = out;
    haveLastKey_ = true;
    return;
  }
  EvaluateKey(out);
}

void Expr::EvaluateKey(std::string& out) {
  const Value& v = Evaluate();
  switch (v.type) {
    case ValueType::kText:
      out = v.text;
      expr::PadTo(out, std::size_t(Width()));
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

namespace {

// A chain of this many literals joined with '+' is one level of the quoted text; longer texts
// group their chains in parentheses, level over level, so that the tree the parser builds
// stays a few levels high however many quotes the text holds.
constexpr std::size_t kQuoteChain = 16;

std::string JoinQuoted(const std::vector<std::string>& pieces, std::size_t first,
                       std::size_t count) {
  std::string out;
  for (std::size_t i = first; i < first + count; ++i) {
    if (i != first) out += " + ";
    out += pieces[i];
  }
  return out;
}

}  // namespace

std::string QuoteXBaseString(std::string_view text) {
  // Runs without a double quote go between double quotes, runs of double quotes between
  // single ones: the language has no escape inside a literal.
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < text.size();) {
    const bool quotes = text[at] == '"';
    std::size_t end = at;
    while (end < text.size() && (text[end] == '"') == quotes) ++end;
    const char delimiter = quotes ? '\'' : '"';
    pieces.push_back(delimiter + std::string(text.substr(at, end - at)) + delimiter);
    at = end;
  }
  if (pieces.empty()) return "\"\"";
  while (pieces.size() > kQuoteChain) {
    std::vector<std::string> grouped;
    for (std::size_t first = 0; first < pieces.size(); first += kQuoteChain) {
      const std::size_t count = std::min(kQuoteChain, pieces.size() - first);
      grouped.push_back(count == 1 ? pieces[first] : "(" + JoinQuoted(pieces, first, count) + ")");
    }
    pieces = std::move(grouped);
  }
  return JoinQuoted(pieces, 0, pieces.size());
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
