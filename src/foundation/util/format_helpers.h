#pragma once
// Numbers, file sizes and dates as text in the user's locale; the EXIF date text; locale
// decimal numbers typed by the user; texts formatted from the string table; trace with the
// last error; and small text conversions. Locale settings are read once and cached.
#include <cstdarg>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/messages.h"
#include "platform/trace.h"
#include "platform/wintypes.h"

namespace foundation {

// Numbers with the user's digit grouping and no decimals ("1,234,567").
std::string FormatNumber(std::int32_t value);
std::string FormatNumber64(std::int64_t value);
// "999 bytes", "1.0 KB", "1.5 MB", "4.0 GB" with the user's decimal sign.
std::string FormatFileSize(std::int64_t size);
// The user's short date and/or time, one blank between them.
std::string FormatDateTime(const SYSTEMTIME& time, bool withDate, bool withTime);
// A date or time after a picture of the kind the locale settings use: d dd ddd dddd, M MM MMM
// MMMM, y yy yyyy; h hh (12-hour) H HH m mm s ss t tt (AM/PM); text in single quotes.
std::string FormatDateWithPicture(const SYSTEMTIME& time, std::string_view picture);
std::string FormatTimeWithPicture(const SYSTEMTIME& time, std::string_view picture);
// The UTC file time in local time, as FormatDateTime.
std::string FormatFileTimeLocal(const FILETIME& time, bool withDate, bool withTime);
// The user's short-date and/or time pictures themselves ("yyyy/MM/dd HH:mm:ss").
std::string GetLocaleDateTimePattern(bool withDate, bool withTime);
// "YYYY:MM:DD hh:mm:ss".
std::string FormatExifDateTime(const SYSTEMTIME& time);
bool IsValidSystemDate(const SYSTEMTIME& time);
bool IsFileTimeSet(const FILETIME& time);
// Replaces the first locale decimal sign in `text` (in place) by '.' and reads the number
// independently of the process locale; 0 when there is no number.
double ParseLocaleDouble(std::string& text);
// Accepts an optional sign, digits and at most one '.'; otherwise, with an owner window,
// shows string 1110 with the caption (warning icon) and returns false.
bool ValidateNumberText(HWND owner, const std::string& caption, std::string_view text);

// Formats the string-table text `id` with printf arguments; empty when there is no such
// string. The result is bounded (kFormatLimit bytes), cut at a character boundary.
inline constexpr std::size_t kFormatLimit = 4095;
std::string FormatResString(UINT id, ...);
std::string FormatResStringV(UINT id, std::va_list args);
// printf into a bounded text cut at a character boundary (kFormatLimit bytes).
std::string FormatBounded(const char* format, std::va_list args);
// Developer trace (shown when PICORA_TRACE is set): the formatted text, bounded and cut at a
// character boundary.
using platform::DebugTrace;
// The formatted trace followed by " : " and the text of the last error; false, tracing
// nothing, when there is no text for the error.
bool DebugTraceLastError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A new[] copy of the text (the caller frees it with delete[]); an empty text for null.
char* StrDup(const char* text);
char16_t* WcsDup(const char16_t* text);
// UTF-16 and UTF-8; surrogate pairs become (and come from) one four-byte sequence.
std::string Utf16ToUtf8(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
// Cuts `text` to at most `maxBytes` without splitting a UTF-8 sequence.
void CutAtCharBoundary(std::string& text, std::size_t maxBytes);

// Writes "key=value" into [section] of an INI-style profile file (replaced whole).
bool WriteProfileInt(const std::string& section, const std::string& key, int value,
                     const std::string& file);

// Locale caches are filled on first use; tests that change the locale refill them.
void ResetLocaleCaches();

}  // namespace foundation
