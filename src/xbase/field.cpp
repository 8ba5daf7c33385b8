/*
 * Converts between the raw bytes of a column in a table's current record and C++ values. Readers
 * switch on the column type and decode from the record buffer held by the Table; writers of record
 * bytes get their pointer from Mutable(), which calls KeepOld and sets changed_ first. Conversions
 * build on one another: text becomes a number through ParseDouble, and numbers reach an integer
 * column through ClampToInt. Memo content stays outside the record: an assignment waits in
 * pendingMemo_, and a read looks there before following the block reference into memo_.
 */
#include "xbase/field.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "xbase/table.h"

namespace xbase {

namespace {
constexpr int kLocField = 20;

// Without trailing blanks and NULs; a run of blanks goes eight bytes at a time.
std::string_view TrimTrailing(std::string_view s) {
  // All eight bytes are alike, so the comparison holds in either byte order. For "AB" and 14
  // blanks n drops from 16 to 8, the next word differs, and the byte loop ends at 2.
  constexpr std::uint64_t kBlanks = 0x2020202020202020ull;
  std::size_t n = s.size();
  while (n >= 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + n - 8, 8);
    if (word != kBlanks) break;
    n -= 8;
  }
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return s.substr(0, n);
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\0')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.remove_suffix(1);
  return s;
}

// Reads the leading number and ignores what follows it: " +12.5 kg" gives 12.5. Empty, non-numeric
// or out-of-range text gives 0. from_chars accepts neither leading blanks nor a plus sign, so both
// are removed first.
double ParseDouble(std::string_view s) {
  s = TrimBlanks(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() ? v : 0.0;
}

// Casting a double that does not fit the integer is undefined, so NaN and both ends are settled
// before the cast. The cast drops the fraction: 2.9 gives 2 and -2.9 gives -2.
std::int32_t ClampToInt(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
  return std::int32_t(v);
}

// A column may start at any offset in the record, so the value is copied out instead of being read
// through a possibly misaligned pointer.
std::int32_t LoadI32(const char* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
}  // namespace

std::string FormatNumber(double v) {
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

const char* Field::Bytes() const {
  return table_->rec_.data() + def_.offset;
}

char* Field::Mutable() {
  // Has to run before the caller writes, while the record still holds its former bytes.
  table_->KeepOld();
  table_->changed_ = true;
  return table_->rec_.data() + def_.offset;
}

std::string_view Field::Raw() const {
  return {Bytes(), std::size_t(def_.info.length)};
}

double Field::AsDouble() const {
  switch (Type()) {
    case kTypeDouble: {
      double v;
      std::memcpy(&v, Bytes(), 8);
      return v;
    }
    case kTypeInteger:
      return LoadI32(Bytes());
    case kTypeText:
      return ParseDouble(Raw());
    case kTypeDateTime: {
      const DateTime dt = AsDateTime();
      // The time becomes a fraction of a day: day 2451545 with 43200000 ms gives 2451545.5.
      return dt.julianDay + dt.milliseconds / 86400000.0;
    }
    default:
      return ParseDouble(Memo());
  }
}

// Fractions are cut, not rounded: text "7.9" reads as 7, whereas AssignDouble stores 7.9 in an
// integer column as 8.
std::int32_t Field::AsInt() const {
  if (Type() == kTypeInteger) return LoadI32(Bytes());
  return ClampToInt(AsDouble());
}

DateTime Field::AsDateTime() const {
  if (Type() == kTypeDateTime) {
    std::int32_t day = LoadI32(Bytes()), ms = LoadI32(Bytes() + 4);
    // Four blanks read as an integer give 0x20202020, so a column filled with blanks counts as
    // empty, like one filled with zeros.
    if (day == 0x20202020) day = 0;
    if (ms == 0x20202020) ms = 0;
    if (day <= 0) return DateTime{};
    return DateTime{day, ms};
  }
  if (Type() == kTypeText) return ParseDateTimeText(Raw()).value_or(DateTime{});
  return DateTime{};
}

std::string Field::Memo() const {
  if (!IsMemo()) return AsString();
  const PendingMemos& pending = table_->pendingMemo_;
  // A memo assigned but not yet stored has to win here, because AssignMemo leaves the block
  // reference in the record as it was.
  if (pending.Has(std::size_t(index_))) return pending.Text(std::size_t(index_));
  std::uint32_t block;
  std::memcpy(&block, Bytes(), 4);
  if (block == 0x20202020u) block = 0;
  std::string out;
  if (!table_->memo_.Read(block, out))
    table_->ctx_->Raise(kErrMemo, kLocField, table_->dbfPath_, Name());
  return out;
}

std::string Field::AsString() const {
  switch (Type()) {
    case kTypeText:
      return std::string(Raw());
    case kTypeDouble:
      return FormatNumber(AsDouble());
    case kTypeInteger:
      return std::to_string(AsInt());
    case kTypeDateTime:
      return FormatDateTimeText(AsDateTime());
    default:
      return Memo();
  }
}

std::string Field::Trimmed() const {
  // A text column is cut in place: most of a wide name column is blanks, and copying
  // them only to drop them one by one cost more than the rest of a record's read.
  if (Type() == kTypeText) return std::string(TrimTrailing(Raw()));
  std::string s = AsString();
  s.resize(TrimTrailing(s).size());
  return s;
}

int Field::AssignDouble(double v) {
  switch (Type()) {
    case kTypeDouble:
      std::memcpy(Mutable(), &v, 8);
      return kSuccess;
    case kTypeInteger: {
      // Halves round away from zero, 2.5 to 3 and -2.5 to -3; the clamp then keeps the result
      // within 32 bits.
      const std::int32_t i = ClampToInt(std::round(v));
      std::memcpy(Mutable(), &i, 4);
      return kSuccess;
    }
    case kTypeDateTime: {
      // Undoes the sum in AsDouble: 2451545.5 splits into day 2451545 and 43200000 ms.
      const double day = std::floor(v);
      return AssignDateTime(
          DateTime{std::int32_t(day), std::int32_t(std::lround((v - day) * 86400000.0))});
    }
    default:
      return AssignString(FormatNumber(v));
  }
}

int Field::AssignInt(std::int32_t v) {
  if (Type() == kTypeInteger) {
    std::memcpy(Mutable(), &v, 4);
    return kSuccess;
  }
  if (Type() == kTypeText || IsMemo()) return AssignString(std::to_string(v));
  return AssignDouble(v);
}

int Field::AssignString(std::string_view v) {
  switch (Type()) {
    case kTypeText: {
      // The cut can be shorter than the column when a multi-byte character straddles its end, and
      // blanks fill the rest: at length 4, "abcé" (five bytes) is stored as "abc" and one blank.
      const std::string_view cut = CutUtf8(v, std::size_t(Length()));
      char* p = Mutable();
      std::memcpy(p, cut.data(), cut.size());
      std::memset(p + cut.size(), ' ', std::size_t(Length()) - cut.size());
      return kSuccess;
    }
    case kTypeDouble:
    case kTypeInteger:
      return AssignDouble(ParseDouble(v));
    case kTypeDateTime: {
      const auto dt = ParseDateTimeText(v);
      // The column keeps its value when the text does not parse; the error quotes at most 64 bytes
      // of it.
      if (!dt)
        return table_->ctx_->Raise(kErrParameter, kLocField, Name(), "not a date-time",
                                   std::string(v.substr(0, 64)));
      return AssignDateTime(*dt);
    }
    default:
      return AssignMemo(v);
  }
}

int Field::AssignDateTime(const DateTime& v) {
  if (Type() == kTypeDateTime) {
    char* p = Mutable();
    const std::int32_t day = v.IsEmpty() ? 0 : v.julianDay;
    const std::int32_t ms = v.IsEmpty() ? 0 : v.milliseconds;
    std::memcpy(p, &day, 4);
    std::memcpy(p + 4, &ms, 4);
    return kSuccess;
  }
  return AssignString(FormatDateTimeText(v));
}

int Field::AssignMemo(std::string_view bytes) {
  if (!IsMemo()) return AssignString(bytes);
  if (table_->readOnly_) return table_->ctx_->Raise(kErrReadOnly, kLocField, Name());
  table_->pendingMemo_.Set(std::size_t(index_), bytes);
  // No record byte changes here, so Mutable() is not used and the flag is set directly.
  table_->changed_ = true;
  return kSuccess;
}

int Field::AssignField(const Field& source) {
  // Equal type and width allow an exact byte copy with no conversion. Memos are kept out because
  // their bytes are only a block reference, which has meaning in the source table's own memo file.
  if (source.Type() == Type() && !IsMemo() && source.Length() == Length()) {
    std::memcpy(Mutable(), source.Bytes(), std::size_t(Length()));
    return kSuccess;
  }
  if (IsMemo() || source.IsMemo()) return AssignMemo(source.Memo());
  switch (Type()) {
    case kTypeText:
      return AssignString(source.Type() == kTypeText ? std::string(source.Raw())
                                                     : source.AsString());
    case kTypeDateTime:
      if (source.Type() == kTypeText) return AssignString(source.Raw());
      return AssignDateTime(source.AsDateTime());
    default:
      return AssignDouble(source.AsDouble());
  }
}

void Field::Blank() {
  char* p = Mutable();
  std::memset(p, Type() == kTypeText ? ' ' : 0, std::size_t(Length()));
  // Memo() asks pendingMemo_ first, so zeroing the block reference alone would leave an earlier
  // assignment readable.
  if (IsMemo()) table_->pendingMemo_.Reset(std::size_t(index_));
}

}  // namespace xbase
