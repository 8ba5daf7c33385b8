/*
 * Turns numbers, sizes, dates and resource strings into text for the user, and holds the smaller
 * text helpers around that. The locale's separators, markers and date and time pictures are read
 * once into a shared cache, which the formatters and the number parser use until it is reset. Qt's
 * formats are translated into the program's picture letters when the cache is filled, so one
 * expander serves both the locale's pictures and those a caller supplies. The printf-style
 * functions all pass through one bounded formatter, and the profile writer works on plain lines
 * independently of the rest.
 */
#include "foundation/util/format_helpers.h"

#include <QLocale>
#include <QString>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "foundation/util/message_box.h"
#include "platform/datetime.h"
#include "platform/last_error.h"
#include "platform/text_case.h"
#include "platform/trace.h"
#include "platform/utf8.h"
#include "resources/strings.h"

namespace foundation {
namespace {

std::string ToUtf8(const QString& s) {
  return s.toStdString();
}

// Qt's picture letters to the ones the program's settings use: h/hh are 12-hour only when
// an AM/PM marker is present (else H/HH), the marker becomes t/tt, and time zone and
// milliseconds are left out.
std::string QtToPicture(const QString& qtFormat, bool time) {
  const std::string in = ToUtf8(qtFormat);
  // 'B' and 'b' are the common data's day periods ("上午", "下午"): Qt does not expand them,
  // so they become the AM/PM marker of a twelve-hour time.
  const bool twelveHour =
      time && (in.find("AP") != std::string::npos || in.find("ap") != std::string::npos ||
               in.find('A') != std::string::npos || in.find('a') != std::string::npos ||
               in.find('B') != std::string::npos || in.find('b') != std::string::npos);
  std::string out;
  for (std::size_t i = 0; i < in.size();) {
    const char c = in[i];
    // Quoted text is copied with its quotes, because the result is a picture that ExpandPicture
    // reads again; a quote that is not closed runs to the end.
    if (c == '\'') {
      const std::size_t end = in.find('\'', i + 1);
      const std::size_t stop = end == std::string::npos ? in.size() : end + 1;
      out += in.substr(i, stop - i);
      i = stop;
      continue;
    }
    std::size_t run = 1;
    while (i + run < in.size() && in[i + run] == c) ++run;
    if (time && (c == 'A' || c == 'a')) {
      // Qt writes the marker as "AP" or "ap", or as a lone "A" or "a". "h:mm:ss AP" becomes
      // "h:mm:ss tt", and a single letter becomes the one-character marker "t".
      out += (i + 1 < in.size() && (in[i + 1] == 'P' || in[i + 1] == 'p')) ? "tt" : "t";
      i += (i + 1 < in.size() && (in[i + 1] == 'P' || in[i + 1] == 'p')) ? 2 : 1;
      continue;
    }
    if (time && (c == 'B' || c == 'b')) {
      // The whole run becomes one marker, however many letters it has.
      out += "tt";
      i += run;
      continue;
    }
    // The blank or dot that led up to the dropped field goes too, so "HH:mm:ss t" ends as
    // "HH:mm:ss" without a trailing space.
    if (time && (c == 't' || c == 'z')) {  // time zone, milliseconds
      while (!out.empty() && (out.back() == ' ' || out.back() == '.')) out.pop_back();
      i += run;
      // The brackets around a zone go with it ("[t]").
      if (!out.empty() && i < in.size() &&
          ((out.back() == '[' && in[i] == ']') || (out.back() == '(' && in[i] == ')'))) {
        out.pop_back();
        ++i;
        while (!out.empty() && out.back() == ' ') out.pop_back();
      }
      continue;
    }
    // In Qt, h means a 24-hour value when the format has no marker, but FormatTimeWithPicture
    // always takes h as 12-hour. The letter is therefore raised to H, or 14:05 would show as 2:05
    // with nothing to tell it from the morning.
    if (time && c == 'h' && !twelveHour) {
      out.append(run, 'H');
    } else {
      out.append(in, i, run);
    }
    i += run;
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

struct LocaleCache {
  bool filled = false;
  std::string decimal, group, minus, datePicture, timePicture, am, pm;
  QLocale locale;
};

// Guards the filling and the clearing of the cache.
std::mutex g_cacheLock;
LocaleCache g_cache;

const LocaleCache& Locale() {
  std::lock_guard lock(g_cacheLock);
  if (!g_cache.filled) {
    // A default-constructed QLocale takes the default in force at this moment, so a later change
    // of locale shows only after ResetLocaleCaches.
    const QLocale loc;  // the user's locale (or the default a test set)
    g_cache.locale = loc;
    g_cache.decimal = ToUtf8(QString(loc.decimalPoint()));
    g_cache.group = ToUtf8(QString(loc.groupSeparator()));
    g_cache.minus = ToUtf8(QString(loc.negativeSign()));
    g_cache.datePicture = QtToPicture(loc.dateFormat(QLocale::ShortFormat), false);
    g_cache.timePicture = QtToPicture(loc.timeFormat(QLocale::LongFormat), true);
    g_cache.am = ToUtf8(loc.amText());
    g_cache.pm = ToUtf8(loc.pmText());
    g_cache.filled = true;
  }
  return g_cache;
}

std::string Grouped(std::int64_t value) {
  const LocaleCache& loc = Locale();
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also covers the smallest 64-bit value, whose positive
  // counterpart does not fit a signed one.
  const std::uint64_t magnitude =
      negative ? std::uint64_t(0) - std::uint64_t(value) : std::uint64_t(value);
  const std::string digits = std::to_string(magnitude);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    // A separator goes in wherever the digits still to come are a multiple of three: 1234567 gets
    // one before the 2 and one before the 5. The group size is three in every locale.
    if (i && (digits.size() - i) % 3 == 0) out += loc.group;
    out += digits[i];
  }
  return negative ? loc.minus + out : out;
}

std::string TwoDigits(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v);
  return buf;
}

// Expands one picture; `expand` handles a run of one letter (returns false when the letter
// is not a picture letter, so it is copied as it stands).
template <class Expand>
std::string ExpandPicture(std::string_view picture, Expand expand) {
  std::string out;
  for (std::size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (c == '\'') {
      const std::size_t end = picture.find('\'', i + 1);
      if (end == i + 1) {
        out += '\'';  // '' is a quote
        i += 2;
        continue;
      }
      // Without a closing quote the rest of the picture counts as quoted text.
      const std::size_t stop = end == std::string_view::npos ? picture.size() : end;
      out += picture.substr(i + 1, stop - i - 1);
      i = stop == picture.size() ? stop : stop + 1;
      continue;
    }
    std::size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    if (!expand(c, run, out)) out.append(run, c);
    i += run;
  }
  return out;
}

}  // namespace

void ResetLocaleCaches() {
  // Only empties the cache; the next formatter that needs it reads the locale again.
  std::lock_guard lock(g_cacheLock);
  g_cache = LocaleCache{};
}

std::string FormatNumber(std::int32_t value) {
  return Grouped(value);
}
std::string FormatNumber64(std::int64_t value) {
  return Grouped(value);
}

// Each unit is left at 1000 of it rather than 1024, so 1000 bytes already show as "1.0 KB" (1000 /
// 1024 rounded) and 1024000 bytes as "1.0 MB". The size is split into 32-bit halves: a positive
// high half means at least 4 GB, and a small negative size such as -5 comes out as "-5 bytes".
std::string FormatFileSize(std::int64_t size) {
  const auto high = std::int32_t(std::uint64_t(size) >> 32);
  const auto low = std::uint32_t(std::uint64_t(size) & 0xFFFFFFFFu);
  std::string number, unit;
  auto oneDecimal = [](double v) {
    char buf[64];
    // to_chars writes a dot whatever the C locale is, so the replacement of the decimal sign below
    // has a fixed character to look for.
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 1);
    return std::string(buf, res.ptr);
  };
  if (high > 0) {
    number = oneDecimal(double(size) / 1073741824.0), unit = " GB";
  } else if (high < 0 || low < 1000) {
    number = std::to_string(std::int32_t(low)), unit = " bytes";
  } else if (low < 1024000) {
    number = oneDecimal(double(size) / 1024.0), unit = " KB";
  } else if (low < 1048576000) {
    number = oneDecimal(double(size) / 1048576.0), unit = " MB";
  } else {
    number = oneDecimal(double(size) / 1073741824.0), unit = " GB";
  }
  const std::string& decimal = Locale().decimal;
  if (!decimal.empty() && decimal != ".") {
    // The search resumes behind the inserted sign, so a sign that itself holds a dot is not
    // replaced again.
    for (std::size_t at = number.find('.'); at != std::string::npos;
         at = number.find('.', at + decimal.size())) {
      number.replace(at, 1, decimal);
    }
  }
  return number + unit;
}

std::string FormatDateWithPicture(const SYSTEMTIME& t, std::string_view picture) {
  const LocaleCache& loc = Locale();
  // The trip through a file time works out the weekday from the date, so callers need not fill
  // wDayOfWeek. If the date does not convert, the weekday they passed is used.
  SYSTEMTIME withDay = t;
  FILETIME ft;
  if (platform::SystemTimeToFileTime(&t, &ft)) platform::FileTimeToSystemTime(&ft, &withDay);
  const int qtDay = withDay.wDayOfWeek == 0 ? 7 : withDay.wDayOfWeek;  // Qt counts Monday as 1
  // Runs of one and two letters give the plain and the zero-padded number, three the short name
  // and four or more the long one. For 5 March, "d" gives 5, "dd" 05 and "MMM" the locale's short
  // month name.
  return ExpandPicture(picture, [&](char c, std::size_t run, std::string& out) {
    if (c == 'd') {
      if (run == 1)
        out += std::to_string(t.wDay);
      else if (run == 2)
        out += TwoDigits(t.wDay);
      else
        out += ToUtf8(
            loc.locale.dayName(qtDay, run == 3 ? QLocale::ShortFormat : QLocale::LongFormat));
    } else if (c == 'M') {
      if (run == 1)
        out += std::to_string(t.wMonth);
      else if (run == 2)
        out += TwoDigits(t.wMonth);
      else
        out += ToUtf8(
            loc.locale.monthName(t.wMonth, run == 3 ? QLocale::ShortFormat : QLocale::LongFormat));
    } else if (c == 'y') {
      // For 2005, "y" gives 5 and "yy" 05; three or more letters give the full year.
      if (run <= 2)
        out += run == 1 ? std::to_string(t.wYear % 100) : TwoDigits(t.wYear % 100);
      else
        out += std::to_string(t.wYear);
    } else if (c == 'g') {
      // era: none in the Gregorian calendar as used here
    } else {
      // Returning false has the run copied as it stands, so separators such as "/" pass through.
      // The era letter returns true without output and so disappears.
      return false;
    }
    return true;
  });
}

std::string FormatTimeWithPicture(const SYSTEMTIME& t, std::string_view picture) {
  const LocaleCache& loc = Locale();
  return ExpandPicture(picture, [&](char c, std::size_t run, std::string& out) {
    // Midnight and noon both show as 12 on a 12-hour clock; 13 becomes 1.
    const int hour12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
    switch (c) {
      case 'h':
        out += run == 1 ? std::to_string(hour12) : TwoDigits(hour12);
        return true;
      case 'H':
        out += run == 1 ? std::to_string(t.wHour) : TwoDigits(t.wHour);
        return true;
      case 'm':
        out += run == 1 ? std::to_string(t.wMinute) : TwoDigits(t.wMinute);
        return true;
      case 's':
        out += run == 1 ? std::to_string(t.wSecond) : TwoDigits(t.wSecond);
        return true;
      case 't': {
        const std::string& marker = t.wHour < 12 ? loc.am : loc.pm;
        // The cut counts characters, not bytes, so a marker such as "上午" gives "上" whole.
        if (run == 1 && !marker.empty()) {  // the first character only
          out += platform::utf8::Left(marker, 1);
        } else {
          out += marker;
        }
        return true;
      }
      default:
        return false;
    }
  });
}

std::string FormatDateTime(const SYSTEMTIME& time, bool withDate, bool withTime) {
  std::string out;
  if (withDate) out = FormatDateWithPicture(time, Locale().datePicture);
  if (withTime) {
    // The space goes in only between two parts, so a time alone or an empty date text starts
    // without one.
    if (!out.empty()) out += ' ';
    out += FormatTimeWithPicture(time, Locale().timePicture);
  }
  return out;
}

std::string FormatFileTimeLocal(const FILETIME& time, bool withDate, bool withTime) {
  FILETIME localTime;
  SYSTEMTIME local;
  // A time that cannot be converted gives empty text.
  if (!platform::FileTimeToLocalFileTime(&time, &localTime) ||
      !platform::FileTimeToSystemTime(&localTime, &local)) {
    return {};
  }
  return FormatDateTime(local, withDate, withTime);
}

// Joins the pictures in the same way as FormatDateTime joins its texts, so the pattern matches
// what that function shows.
std::string GetLocaleDateTimePattern(bool withDate, bool withTime) {
  std::string out;
  if (withDate) out = Locale().datePicture;
  if (withTime) {
    if (!out.empty()) out += ' ';
    out += Locale().timePicture;
  }
  return out;
}

std::string FormatExifDateTime(const SYSTEMTIME& t) {
  char buf[64];
  // EXIF separates the date parts with colons too, as in "2024:03:05 14:07:09"; the layout is
  // fixed and does not follow the locale.
  std::snprintf(buf, sizeof buf, "%04hd:%02hd:%02hd %02hd:%02hd:%02hd", short(t.wYear),
                short(t.wMonth), short(t.wDay), short(t.wHour), short(t.wMinute), short(t.wSecond));
  return buf;
}

bool IsValidSystemDate(const SYSTEMTIME& t) {
  // A coarse range check: years 1701 to 2399, months up to 12 and days up to 31, with 0 let
  // through for both and no look at the month's length.
  return t.wYear > 1700 && t.wYear < 2400 && t.wMonth <= 12 && t.wDay < 32;
}

bool IsFileTimeSet(const FILETIME& t) {
  // The all-zero value stands for no time, so 1601-01-01 00:00 itself counts as not set.
  return t.dwLowDateTime != 0 || t.dwHighDateTime != 0;
}

// Changes the caller's text: the first decimal sign of the locale becomes a dot, so "1,5" under a
// comma locale is left as "1.5" and returns 1.5. Text without a number gives 0.
double ParseLocaleDouble(std::string& text) {
  const std::string& decimal = Locale().decimal;
  // An empty sign would be found at position 0 and put a dot in front of the number.
  if (!decimal.empty()) {
    const std::size_t at = text.find(decimal);
    if (at != std::string::npos) text.replace(at, decimal.size(), ".");
  }
  // As atof: leading blanks, an optional sign, then as much of a number as there is.
  std::size_t start = text.find_first_not_of(" \t\n\r\f\v");
  if (start == std::string::npos) return 0.0;
  // from_chars takes a minus but no plus, so the plus is stepped over here.
  if (text[start] == '+') ++start;
  double value = 0.0;
  std::from_chars(text.data() + start, text.data() + text.size(), value);
  return value;
}

// Accepts an optional sign, digits and at most one dot, so "-1.5" passes and "1.2.3" stops at the
// second dot. Empty text and a lone sign pass as well. The locale's decimal sign is not considered
// here.
bool ValidateNumberText(HWND owner, const std::string& caption, std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  bool dot = false, ok = true;
  for (; i < text.size(); ++i) {
    if (text[i] == '.' && !dot) {
      dot = true;
    } else if (text[i] < '0' || text[i] > '9') {
      ok = false;
      break;
    }
  }
  // With a null owner the check runs silently and only the result tells.
  if (!ok && owner) ResMessageBoxText(owner, kStringInvalidNumber, caption, MB_ICONWARNING);
  return ok;
}

void CutAtCharBoundary(std::string& text, std::size_t maxBytes) {
  text.resize(platform::utf8::Cut(text, maxBytes).size());
}

std::string FormatBounded(const char* format, std::va_list args) {
  if (!format) return {};
  std::va_list copy;
  // The measuring pass uses up the list it is given, so it runs on a copy and leaves the original
  // for the pass that writes.
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A negative count is a formatting error and 0 is empty output; both give empty text.
  if (needed <= 0) return {};
  // vsnprintf also writes a terminator, so the buffer has one byte more, which the resize then
  // drops. The text is formatted at full length and only then cut to the limit.
  std::string out(std::size_t(needed) + 1, '\0');
  std::vsnprintf(out.data(), out.size(), format, args);
  out.resize(std::size_t(needed));
  CutAtCharBoundary(out, kFormatLimit);
  return out;
}

std::string FormatResStringV(UINT id, std::va_list args) {
  if (!resources::HasString(id)) return {};
  // The resource text is the format, so the arguments must match its placeholders in number, order
  // and type.
  const std::string format = resources::LoadString(id);
  return FormatBounded(format.c_str(), args);
}

std::string FormatResString(UINT id, ...) {
  std::va_list args;
  va_start(args, id);
  std::string out = FormatResStringV(id, args);
  va_end(args);
  return out;
}

bool DebugTraceLastError(const char* format, ...) {
  // The error is fetched before anything else, since the calls that follow could replace it. When
  // it has no text, nothing is traced and the result is false.
  const std::string error = SystemErrorText(platform::GetLastError());
  if (error.empty()) return false;
  std::va_list args;
  va_start(args, format);
  std::string text = FormatBounded(format, args);
  va_end(args);
  text += " : " + error + "\n";
  // The message was bounded before the error text was added, so the joined line is cut once more.
  CutAtCharBoundary(text, kFormatLimit);
  platform::OutputDebugString(text);
  return true;
}

// Null is copied as an empty string, so the result is never null. The caller owns it and releases
// it with delete[].
char* StrDup(const char* text) {
  if (!text) text = "";
  const std::size_t n = std::strlen(text);
  char* copy = new char[n + 1];
  std::memcpy(copy, text, n + 1);
  return copy;
}

char16_t* WcsDup(const char16_t* text) {
  static const char16_t kEmpty[1] = {0};
  if (!text) text = kEmpty;
  std::size_t n = 0;
  while (text[n]) ++n;
  // Owned by the caller like the copy from StrDup, and released with delete[]; the length counts
  // UTF-16 units and includes the terminator.
  auto* copy = new char16_t[n + 1];
  std::memcpy(copy, text, (n + 1) * sizeof(char16_t));
  return copy;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      // Each half carries ten bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200, which is U+1F600.
      // The extra step of i skips the second half.
      c = 0x10000 + ((c - 0xD800) << 10) + (char32_t(text[i + 1]) - 0xDC00);
      ++i;
    }
    platform::utf8::Encode(c, out);  // a lone surrogate becomes U+FFFD
  }
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = platform::utf8::kReplacement;
    const std::size_t len = platform::utf8::Decode(text, i, &c);
    // A length of 0 still moves on by one byte, or the loop would never end on bytes that do not
    // decode.
    i += len ? len : 1;
    if (c >= 0x10000) {
      // The reverse split: U+1F600 less 0x10000 is 0xF600, whose upper ten bits give D83D and
      // lower ten DE00.
      c -= 0x10000;
      out += char16_t(0xD800 + (c >> 10));
      out += char16_t(0xDC00 + (c & 0x3FF));
    } else {
      out += char16_t(c);
    }
  }
  return out;
}

// Sections and keys match without case and lines end in CR LF, as in the profile files it
// edits; GLib's key-file writer does neither, so the file is edited here line by line.
bool WriteProfileInt(const std::string& section, const std::string& key, int value,
                     const std::string& file) {
  std::vector<std::string> lines;
  {
    // A file that does not exist yet gives no lines, so the section and the entry below become its
    // whole content.
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
      // The line end is taken off here and written again for every line, so files with either kind
      // of line end come out as CR LF without doubled CRs.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines.push_back(line);
    }
  }
  auto trimmed = [](std::string s) {
    s.erase(0, s.find_first_not_of(" \t"));
    s.erase(s.find_last_not_of(" \t") + 1);
    return s;
  };
  const std::string entry = key + "=" + std::to_string(value);
  constexpr std::size_t kNone = std::string::npos;
  std::size_t header = kNone, lastInSection = kNone;
  bool replaced = false;
  for (std::size_t i = 0; i < lines.size() && !replaced; ++i) {
    const std::string t = trimmed(lines[i]);
    if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
      // Only the first section of that name is searched; a second one further down is left alone.
      if (header != kNone) break;  // past our section
      if (platform::EqualsNoCase(trimmed(t.substr(1, t.size() - 2)), section))
        header = lastInSection = i;
      continue;
    }
    // Blank lines do not move lastInSection, so a new key joins the last entry instead of landing
    // after the gap before the next section. With "[A]", "x=1", "", "[B]", a new key for A is
    // inserted at index 2, directly below "x=1".
    if (header == kNone || t.empty()) continue;
    lastInSection = i;
    const std::size_t eq = t.find('=');
    if (eq != kNone && platform::EqualsNoCase(trimmed(t.substr(0, eq)), key)) {
      // The whole line is replaced, so the key takes the caller's spelling and any indentation is
      // dropped.
      lines[i] = entry;
      replaced = true;
    }
  }
  if (!replaced && header == kNone) {
    lines.push_back("[" + section + "]");
    lines.push_back(entry);
  } else if (!replaced) {
    lines.insert(lines.begin() + std::ptrdiff_t(lastInSection + 1), entry);
  }
  // Replace the file only when the new one is complete.
  const std::string temp = file + ".tmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    for (const std::string& line : lines) out << line << "\r\n";
    // A failed write, such as on a full disk, returns before the rename, so the existing file
    // keeps its content.
    if (!out.flush()) return false;
  }
  std::error_code ec;
  // The temporary file lies beside the target and therefore in the same folder, where a rename
  // replaces the old file in one step. The inner block has closed the stream by then.
  std::filesystem::rename(temp, file, ec);
  return !ec;
}

}  // namespace foundation
