// The built-in functions of the expression language, one row each.
#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/text_case.h"
#include "platform/utf8.h"
#include "xbase/expr_nodes.h"
#include "xbase/table.h"

namespace xbase::expr {

namespace {

namespace utf8 = platform::utf8;
using V = ValueType;

constexpr double kPowers[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6, 1e7};  // exact, every one

// The text printf gives a number already rounded to `decimals` places, made from its
// scaled integer: index keys of IDs (STRZERO(ID, 10)) are built for every record written,
// and printf costs most of such a key. False (nothing made) where the integer would not
// stand for the number exactly, or for a negative zero (printf keeps its sign).
bool ScaledText(double v, int width, int decimals, bool zeros, std::string& out) {
  // Past 1e15 NumberText leaves the rounding to printf (ties to even).
  if (decimals >= int(std::size(kPowers)) || !(std::fabs(v) < 1e15)) return false;
  const double scaled = std::round(v * kPowers[decimals]);
  // Below 2^52 the scaled integer is exact, and printf's text of it over the scale, to
  // `decimals` places, is its digits.
  if (std::fabs(scaled) >= 4503599627370496.0 || (scaled == 0 && std::signbit(v))) return false;
  const bool negative = scaled < 0;
  // The digits, led by zeros up to one before the point: "0.05", never ".05".
  char digits[32];
  char* const first = digits + 8;
  char* end = std::to_chars(first, digits + sizeof digits, std::uint64_t(std::fabs(scaled))).ptr;
  char* start = first;
  while (end - start < decimals + 1) *--start = '0';
  const int n = int(end - start);
  const int length = int(negative) + n + (decimals > 0 ? 1 : 0);
  if (length > width) {
    out.assign(std::size_t(width), '*');
    return true;
  }
  out.clear();
  out.reserve(std::size_t(width));
  if (!zeros) out.append(std::size_t(width - length), ' ');
  if (negative) out.push_back('-');
  if (zeros) out.append(std::size_t(width - length), '0');
  out.append(start, std::size_t(n - decimals));
  if (decimals > 0) {
    out.push_back('.');
    out.append(end - decimals, std::size_t(decimals));
  }
  return true;
}

// Fixed-width number text as STR() and STRZERO() give it, rounded half away from zero;
// asterisks when the number does not fit.
std::string NumberText(double v, double widthArg, double decimalsArg, bool zeros) {
  int width = int(ToInt(widthArg, 0, 64));
  if (width == 0) width = 10;
  const int decimals = int(ToInt(decimalsArg, 0, 15));
  // printf rounds a tie to even ("2" for 2.5); round the scaled value first. Past 1e15
  // the digits after the point are not held anyway.
  if (std::isfinite(v) && std::fabs(v) < 1e15) {
    // The powers of the table where they reach (every ID key has no decimals).
    const double scale =
        decimals < int(std::size(kPowers)) ? kPowers[decimals] : std::pow(10.0, decimals);
    v = std::round(v * scale) / scale;
  }
  if (std::string s; ScaledText(v, width, decimals, zeros, s)) return s;
  char buf[400];
  std::snprintf(buf, sizeof buf, zeros ? "%0*.*f" : "%*.*f", width, decimals, v);
  std::string s(buf);
  if (s.size() > std::size_t(width)) return std::string(std::size_t(width), '*');
  return s;
}

std::string DateTimeDigits(const DateTime& dt, std::size_t blanks) {
  const std::string t = FormatDateTimeText(dt);  // "YYYYMMDDhh:mm:ss.fff"
  if (t.empty()) return std::string(blanks, ' ');
  return t.substr(0, 8) + t.substr(8, 2) + t.substr(11, 2) + t.substr(14, 2);
}

Value& Text(Value& out) {
  out.type = V::kText;
  return out;
}

// ---------------------------------------------------------------- widths

int WidthOfArg(const CallNode& c) {
  return c.args[0]->width;
}
int WidthOfCharsArg(const CallNode& c) {
  return WidthOfChars(c.args[0]->width, c.ConstArg(1));
}
int WidthOfSubstr(const CallNode& c) {
  return c.args.size() == 3 ? WidthOfChars(c.args[0]->width, c.ConstArg(2)) : c.args[0]->width;
}
int WidthOfPad(const CallNode& c) {
  const long long w = c.ConstArg(1);
  return w >= 0 ? int(std::min<long long>(w, kMaxTextWidth)) : c.args[0]->width;
}
int WidthOfStr(const CallNode& c) {
  const long long w = c.args.size() >= 2 ? c.ConstArg(1) : 10;
  return w > 0 ? int(std::min<long long>(w, 64)) : 10;
}
int WidthOfIif(const CallNode& c) {
  return std::max(c.args[1]->width, c.args[2]->width);
}
template <int kWidth>
int Fixed(const CallNode&) {
  return kWidth;
}
int WidthOfTtoc(const CallNode& c) {
  return c.args.size() == 2 ? 14 : 20;
}

// ---------------------------------------------------------------- evaluators

void Upper(CallNode& c, Value& out) {
  Text(out).text = platform::FoldCase(c.vals[0].text);
}
void Lower(CallNode& c, Value& out) {
  Text(out).text = platform::LowerCase(c.vals[0].text);
}
void Left(CallNode& c, Value& out) {
  Text(out).text = utf8::Left(c.vals[0].text, TextWidth(c.vals[1].number));
}
void Right(CallNode& c, Value& out) {
  Text(out).text = utf8::Right(c.vals[0].text, TextWidth(c.vals[1].number));
}
void Substr(CallNode& c, Value& out) {
  const std::size_t start = std::size_t(ToInt(c.vals[1].number, 1, kMaxTextWidth + 1)) - 1;
  const std::size_t count =
      c.vals.size() == 3 ? TextWidth(c.vals[2].number) : std::string_view::npos;
  Text(out).text = utf8::Mid(c.vals[0].text, start, count);
}
// PADR and PADL make a value as wide as a text column of `n` bytes is (so that a column
// compares equal to PADR(value, its width)), cut at a character boundary.
void Padr(CallNode& c, Value& out) {
  Text(out).text = c.vals[0].text;
  PadTo(out.text, TextWidth(c.vals[1].number));
}
void Padl(CallNode& c, Value& out) {
  const std::size_t w = TextWidth(c.vals[1].number);
  const std::string_view s = utf8::Cut(c.vals[0].text, w);
  Text(out).text.assign(w - s.size(), ' ');
  out.text += s;
}
void Trim(CallNode& c, Value& out) {
  Text(out).text = TrimRight(c.vals[0].text);
}
void Ltrim(CallNode& c, Value& out) {
  Text(out).text = TrimLeft(c.vals[0].text);
}
void Alltrim(CallNode& c, Value& out) {
  Text(out).text = TrimLeft(TrimRight(c.vals[0].text));
}
template <bool kZeros>
void Str(CallNode& c, Value& out) {
  const double w = c.vals.size() >= 2 ? c.vals[1].number : 10;
  const double d = c.vals.size() >= 3 ? c.vals[2].number : 0;
  Text(out).text = NumberText(c.vals[0].number, w, d, kZeros);
}
void Val(CallNode& c, Value& out) {
  std::string_view s = c.vals[0].text;
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  double v = 0;
  std::from_chars(s.data(), s.data() + s.size(), v);
  out.type = V::kNumber;
  out.number = v;
}
void Len(CallNode& c, Value& out) {
  out.type = V::kNumber;
  out.number = double(utf8::Count(c.vals[0].text));
}
void Chr(CallNode& c, Value& out) {
  Text(out).text.assign(1, char(ToInt(c.vals[0].number, 0, 255)));
}
void Dtos(CallNode& c, Value& out) {
  Text(out).text = DateKey(c.vals[0].dateTime);
}
void Ttos(CallNode& c, Value& out) {
  Text(out).text = DateTimeDigits(c.vals[0].dateTime, 14);
}
// TTOC(t, 1): "YYYYMMDDhhmmss", the sortable form; TTOC(t): the engine's text form.
void Ttoc(CallNode& c, Value& out) {
  if (c.vals.size() == 2) {
    Text(out).text = DateTimeDigits(c.vals[0].dateTime, 14);
  } else {
    const std::string t = FormatDateTimeText(c.vals[0].dateTime);
    Text(out).text = t.empty() ? std::string(20, ' ') : t;
  }
}
void MakeDateTime(CallNode& c, Value& out) {
  out.type = V::kDateTime;
  double p[7] = {0, 0, 0, 0, 0, 0, 0};
  for (std::size_t i = 0; i < c.vals.size(); ++i) p[i] = c.vals[i].number;
  if (p[0] == 0 && p[1] == 0 && p[2] == 0) {
    out.dateTime = DateTime{};
    return;
  }
  // Each part within its range, so the day number and the milliseconds cannot overflow.
  const int year = int(ToInt(p[0], 1, 9999)), month = int(ToInt(p[1], 1, 12)),
            day = int(ToInt(p[2], 1, 31));
  const long long ms =
      ((ToInt(p[3], 0, 23) * 60 + ToInt(p[4], 0, 59)) * 60 + ToInt(p[5], 0, 59)) * 1000 +
      ToInt(p[6], 0, 999);
  out.dateTime = DateTime{JulianDay(year, month, day), std::int32_t(ms)};
}
void Deleted(CallNode& c, Value& out) {
  out.type = V::kLogical;
  out.logical = c.table->Deleted();
}
void Recno(CallNode& c, Value& out) {
  out.type = V::kNumber;
  out.number = double(c.table->RecNo());
}
void Iif(CallNode& c, Value& out) {
  out = c.vals[0].logical ? c.vals[1] : c.vals[2];
}
const char* IifCheck(const CallNode& c) {
  return c.args[1]->type == c.args[2]->type ? nullptr : "needs two values of one type";
}
ValueType IifType(const CallNode& c) {
  return c.args[1]->type;
}

const Builtin kBuiltins[] = {
    // name       arguments  result      key width         evaluator
    {"ALLTRIM", "C", V::kText, WidthOfArg, Alltrim},
    {"CHR", "N", V::kText, Fixed<1>, Chr},
    {"DATETIME", "NNNnnnn", V::kDateTime, nullptr, MakeDateTime},
    {"DELETED", "", V::kLogical, nullptr, Deleted, nullptr, nullptr, true},
    {"DTOS", "D", V::kText, Fixed<8>, Dtos},
    {"IIF", "L**", V::kLogical, WidthOfIif, Iif, IifCheck, IifType},
    {"LEFT", "CN", V::kText, WidthOfCharsArg, Left},
    {"LEN", "C", V::kNumber, nullptr, Len},
    {"LOWER", "C", V::kText, WidthOfArg, Lower},
    {"LTRIM", "C", V::kText, WidthOfArg, Ltrim},
    {"PADL", "CN", V::kText, WidthOfPad, Padl},
    {"PADR", "CN", V::kText, WidthOfPad, Padr},
    {"RECNO", "", V::kNumber, nullptr, Recno, nullptr, nullptr, true},
    {"RIGHT", "CN", V::kText, WidthOfCharsArg, Right},
    {"RTRIM", "C", V::kText, WidthOfArg, Trim},
    {"STR", "Nnn", V::kText, WidthOfStr, Str<false>},
    {"STRZERO", "Nnn", V::kText, WidthOfStr, Str<true>},
    {"SUBSTR", "CNn", V::kText, WidthOfSubstr, Substr},
    {"TRIM", "C", V::kText, WidthOfArg, Trim},
    {"TTOC", "Dn", V::kText, WidthOfTtoc, Ttoc},
    {"TTOS", "D", V::kText, Fixed<14>, Ttos},
    {"UPPER", "C", V::kText, WidthOfArg, Upper},
    {"VAL", "C", V::kNumber, nullptr, Val},
};

}  // namespace

const Builtin* FindBuiltin(std::string_view name) {
  for (const Builtin& b : kBuiltins)
    if (b.name == name) return &b;
  return nullptr;
}

long long CallNode::ConstArg(std::size_t i) const {
  if (i >= args.size()) return -1;
  if (auto* c = dynamic_cast<const ConstNode*>(args[i].get()); c && c->type == V::kNumber)
    return ToInt(c->v.number, -1, kMaxTextWidth);
  return -1;
}

}  // namespace xbase::expr
