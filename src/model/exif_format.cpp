// The text shown for a metadata value: by the field's type and, for the EXIF and media
// fields whose numbers mean something more, by its code.
#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "foundation/util/format_helpers.h"
#include "model/metadata_value.h"
#include "platform/datetime.h"
#include "resources/strings.h"

namespace {

// Declared apart from its body to carry the attribute, which lets the compiler check the arguments
// against the format string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// snprintf into a string of the size the text needs: "%f" of a huge double is long.
std::string Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The measuring call uses up args, so the writing call needs its own copy, taken beforehand.
  va_list again;
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out;
  if (length > 0) {
    // One byte more than the text, for the NUL that vsnprintf writes; the second resize drops it
    // again. A length of zero or an error gives an empty string.
    out.resize(std::size_t(length) + 1);
    std::vsnprintf(out.data(), out.size(), format, again);
    out.resize(std::size_t(length));
  }
  va_end(again);
  return out;
}

std::string Text(unsigned id) {
  return resources::LoadString(id);
}

// A positive count or dimension; nothing below 1.
bool FormatPositive(std::int32_t value, const char* suffix, std::string& out) {
  // On false, out is left untouched, so callers must look at the result first.
  if (value < 1) return false;
  out = Printf("%d%s", value, suffix);
  return true;
}

// One of four texts by value 0 to 3.
bool FormatChoice(std::int32_t value, const unsigned (&ids)[4], std::string& out) {
  if (value < 0 || value > 3) return false;
  out = Text(ids[value]);
  return true;
}

// Codes without a case of their own are shown as plain decimal numbers. False means the value is
// outside the range its code allows.
bool FormatInteger(int code, std::int32_t value, std::string& out) {
  switch (code) {
    case 21:
    case 58:
    case 82:
    case 83:
    case 85:
      return FormatPositive(value, "", out);
    case 63: {
      // The components' order, one byte each from the lowest, up to the first zero.
      static const char* const kComponents[] = {"", "Y", "Cb", "Cr", "R", "G", "B"};
      std::string text;
      // Unsigned, so that the shifts bring in zeros for a negative value as well.
      const auto bits = std::uint32_t(value);
      for (int i = 0; i < 4; ++i) {
        const std::uint32_t byte = (bits >> (8 * i)) & 0xFF;
        if (byte == 0) break;
        // For example 0x00030201 gives the bytes 1, 2, 3, 0 and so "YCbCr". A byte above 6 has no
        // name and is passed over without ending the loop.
        if (byte <= 6) text += kComponents[byte];
      }
      out = text;
      return true;
    }
    case 102:
      return FormatPositive(value, " mm", out);
    case 156:
      // Minutes and two-digit seconds when the value is read as seconds: 125 gives "2:05".
      out = Printf("%d:%2.2d", value / 60, value % 60);
      return true;
    case 157:
      return FormatChoice(value, {35292, 35293, 35294, 35295}, out);
    case 162:
      return FormatChoice(value, {35291, 35296, 35297, 35298}, out);
    case 163:
      return FormatChoice(value, {35299, 35300, 35301, 35302}, out);
    default:
      out = Printf("%d", value);
      return true;
  }
}

// The general rule of a fraction: infinite for a zero denominator, 1/d for a unit fraction,
// else the quotient.
std::string GeneralRational(std::int64_t n, std::int64_t d, const char* prefix,
                            const char* suffix) {
  // Prefix and suffix are put around all three forms. With "f/", 28 over 10 gives "f/2.8"; 1 over
  // 3 stays "1/3", while 1 over 1 goes through the quotient and gives "1".
  std::string text = prefix;
  if (d == 0)
    text += Text(35407);
  else if (n == 1 && d != 1)
    text += Printf("1/%lld", static_cast<long long>(d));
  else
    text += Printf("%g", double(n) / double(d));
  return text + suffix;
}

bool FormatRational(const MetadataField* field, const MetadataRational& r, std::string& out) {
  // Zero over zero means there is no value to show; a zero denominator under another numerator
  // goes on to the cases below.
  if (r.numerator == 0 && r.denominator == 0) return false;
  std::int64_t n = 0, d = 0;
  RationalParts(field, r, n, d);
  // The quotient is for the cases that compute with it; the others work on n and d to keep the
  // fraction exact.
  const double v = d == 0 ? 0.0 : double(n) / double(d);
  switch (field->code) {
    case 42:
    case 43:
    case 88:
    case 89:
      // The zero test has to come before the remainder, as an integer remainder by zero is
      // undefined. 6 over 2 gives "3/1", and 7 over 2 stays "7/2".
      if (d == 0)
        out = Text(35407);
      else if (n % d == 0)
        out = Printf("%lld/1", static_cast<long long>(n / d));
      else
        out = Printf("%lld/%lld", static_cast<long long>(n), static_cast<long long>(d));
      return true;
    case 54:
      // Reduces to a unit fraction where n divides d: 10 over 1250 gives "1/125 s". 3 over 10 does
      // not divide and gives "0.3 s". The test of n guards the remainder by n.
      if (d == 0)
        out = Text(35407);
      else if (n != 0 && d % n == 0)
        out = Printf("1/%lld s", static_cast<long long>(d / n));
      else
        out = GeneralRational(n, d, "", " s");
      return true;
    case 55:
      out = GeneralRational(n, d, "f/", "");
      return true;
    case 65:
      // The value is an exponent of two: 7 gives "1/128 s", and -2 gives 2 to the power 2,
      // "4.000000 s".
      out = v < 0 ? Printf("%f s", std::pow(2.0, -v)) : Printf("1/%.0f s", std::pow(2.0, v));
      return true;
    case 66:
    case 69:
      out = Printf("f/%.1f", std::pow(std::sqrt(2.0), v));
      // The format leaves exactly one decimal, so a final '0' is that decimal and goes together
      // with its point: 4 gives "f/4.0" and then "f/4", while 3 gives "f/2.8".
      if (!out.empty() && out.back() == '0') out.resize(out.size() - 2);
      return true;
    case 67:
      // The marker -1 is looked for in the stored numerator, not in the n that RationalParts
      // delivers.
      out = r.numerator == -1 ? Text(35174) : GeneralRational(n, d, "", "");
      return true;
    case 68:
      out = Printf("%0.2f EV", v);
      return true;
    case 70:
      // The marker comes first, then zero; only the remaining values are formatted as a distance
      // in metres.
      if (r.numerator == -1)
        out = Text(35407);
      else if (n == 0)
        out = Text(35174);
      else
        out = GeneralRational(n, d, "", " m");
      return true;
    case 74:
      out = GeneralRational(n, d, "", " mm");
      return true;
    case 117:
      out = GeneralRational(n, d, "", " m");
      return true;
    default:
      out = GeneralRational(n, d, "", "");
      return true;
  }
}

bool FormatList(const LookupListValue& items, std::string& out) {
  if (items.empty()) return false;
  std::string text;
  for (const auto& item : items) {
    if (!text.empty()) text += ", ";
    // An item with a positive list id shows its value, any other its key.
    text += item.lookupListId > 0 ? item.value : item.key;
  }
  out = text;
  return true;
}

}  // namespace

// False means there is no text: the value is unset, has no field, holds another alternative than
// the field's type calls for, or was refused by its formatter. The type picks the alternative to
// read, and get_if answers null on a mismatch instead of throwing.
bool MetadataValue::FormatExifValue(std::string& out) const {
  if (!set_ || !field_) return false;
  switch (field_->type) {
    case kMetaInt: {
      const auto* value = std::get_if<std::int32_t>(&value_);
      return value && FormatInteger(field_->code, *value, out);
    }
    case kMetaReal: {
      const auto* value = std::get_if<double>(&value_);
      if (!value) return false;
      out = Printf(field_->code == 8 ? "%.0f" : "%f", *value);
      return true;
    }
    case kMetaBool: {
      // Booleans are held as 32-bit integers, so this reads the same alternative as kMetaInt.
      const auto* value = std::get_if<std::int32_t>(&value_);
      if (!value) return false;
      if (*value == 1) out = Text(1201);
      if (*value == 0) out = Text(1202);
      return true;
    }
    case kMetaDateTime: {
      const auto* value = std::get_if<FILETIME>(&value_);
      if (!value) return false;
      // A zero time counts as an empty date: the call succeeds with empty text and no conversion
      // is tried.
      if (value->Value() == 0) {
        out.clear();
        return true;
      }
      SYSTEMTIME time{};
      if (!platform::FileTimeToSystemTime(value, &time)) return false;
      out = foundation::FormatDateTime(time, true, true);
      return true;
    }
    case kMetaText:
    case kMetaLongText: {
      const auto* value = std::get_if<std::string>(&value_);
      if (!value) return false;
      out = *value;
      return true;
    }
    case kMetaCachedList:
    case kMetaList: {
      const auto* value = std::get_if<LookupListValue>(&value_);
      return value && FormatList(*value, out);
    }
    case kMetaRational: {
      const auto* value = std::get_if<MetadataRational>(&value_);
      return value && FormatRational(field_, *value, out);
    }
    default:
      return false;
  }
}
