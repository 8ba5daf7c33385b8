/*
 * Builds a file's new name from a template, and proposes a template from an existing name.
 * ExpandTemplate works in passes whose order matters: counters, old name and escapes first, then
 * metadata tokens, then the sweep of refused characters, the extension, search and replace, and
 * letter case last. The functions share no state, so the result depends on the arguments and the
 * item's metadata alone. Names are UTF-8 bytes; case changes and caseless comparison go through
 * QString so that letters beyond ASCII are handled too.
 */
#include "batch/rename_template.h"

#include <QString>
#include <algorithm>
#include <charconv>
#include <climits>
#include <string_view>

#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"

namespace batch {

namespace {

// The start number the wizard's up-down control can show.
constexpr long long kMaxStartNumber = 999999999;

QString Q(const std::string& text) {
  return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string S(const QString& text) {
  return text.toUtf8().toStdString();
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Bytes of the UTF-8 character that starts with `lead` (1 for a stray byte).
std::size_t CharBytes(unsigned char lead) {
  // Continuation bytes (0x80 to 0xBF) and leads from 0xF8 up both end at 1, so the caller always
  // moves forward.
  if (lead >= 0xF0 && lead < 0xF8) return 4;
  if (lead >= 0xE0) return lead < 0xF0 ? 3 : 1;
  if (lead >= 0xC0) return 2;
  return 1;
}

std::string FormatCounterDigits(int width, long long number) {
  const bool negative = number < 0;
  // Written from the unsigned value, so the most negative number has its digits too.
  const unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(number)
                                                : static_cast<unsigned long long>(number);
  std::string digits = std::to_string(magnitude);
  // The minus sign counts towards the width: -7 at width 4 leaves room for three digits and gives
  // "-007".
  const int room = width - (negative ? 1 : 0);
  if (int(digits.size()) < room) digits.insert(0, std::size_t(room) - digits.size(), '0');
  return negative ? "-" + digits : digits;
}

// A token's value must stay inside the file's name: a separator or a parent reference would
// move the file into another folder.
std::string KeepInFolder(std::string value) {
  std::replace(value.begin(), value.end(), '/', '_');
  // Runs after the slashes are replaced: "../a" becomes ".._a" and then "__a". The search resumes
  // behind each inserted '_'.
  for (std::size_t at = value.find(".."); at != std::string::npos; at = value.find("..", at)) {
    value.replace(at, 2, "_");
    ++at;
  }
  return value;
}

// The metadata tokens of `text` replaced by the item's values, each value kept inside the
// name; stray brackets vanish, as in every other metadata template.
std::string ExpandTokens(const std::string& text, const DirEntryRefCountPtr& item) {
  if (text.find('<') == std::string::npos) return text;
  auto* hub = item ? dynamic_cast<DataManager*>(item->GetHub()) : nullptr;
  const CMetadataManager* manager = MetadataManagerOf(hub);
  std::string date, time;
  bool custom = false;
  if (hub) {
    hub->GetCustomDateFormat(date);
    hub->GetCustomTimeFormat(time);
    custom = hub->IsCustomDateFormatSelected();
  }
  const auto read = [&item](int group, int code, MetadataValue& value) {
    return item->GetFieldValue(group, code, value, 1);
  };
  std::string out;
  const auto literal = [&out](std::string_view run) {
    for (const char c : run)
      if (c != '>') out += c;
  };
  const std::string_view view(text);
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('<', at);
    if (open == std::string::npos) {
      literal(view.substr(at));
      break;
    }
    literal(view.substr(at, open - at));
    const std::size_t close = text.find('>', open + 1);
    const std::size_t nextOpen = text.find('<', open + 1);
    // A second '<' before the next '>' makes the first one stray: in "a<b<c>" the 'b' is plain
    // text and only "<c>" is a token.
    if (close == std::string::npos || (nextOpen != std::string::npos && nextOpen < close)) {
      at = open + 1;  // a stray '<'
      continue;
    }
    // Without a metadata manager the whole token is dropped and the text around it stays.
    if (manager) {
      std::string value;
      CMetadataUtility::ExpandMetadataTemplate(*manager, text.substr(open, close + 1 - open), value,
                                               read, nullptr, false, custom, date, time);
      out += KeepInFolder(std::move(value));
    }
    at = close + 1;
  }
  return out;
}

// Needs a non-empty `search`, which ExpandTemplate checks. The scan resumes behind the inserted
// text, so replacing "a" with "aa" ends instead of matching its own output.
std::string ReplaceExact(std::string text, const std::string& search, const std::string& replace) {
  for (std::size_t at = text.find(search); at != std::string::npos;
       at = text.find(search, at + replace.size()))
    text.replace(at, search.size(), replace);
  return text;
}

std::string Lower(const std::string& text) {
  return S(Q(text).toLower());
}

std::string Upper(const std::string& text) {
  return S(Q(text).toUpper());
}

}  // namespace

// Bytes from 0x80 up pass, so a name's multi-byte UTF-8 characters stay whole when ExpandTemplate
// tests it byte by byte.
bool IsRefusedNameChar(unsigned char c) {
  if (c < 0x20 || c == 0x7F) return true;
  switch (c) {
    case '\\':
    case '/':
    case ':':
    case '*':
    case '?':
    case '"':
    case '<':
    case '>':
    case '|':
      return true;
    default:
      return false;
  }
}

bool HasRefusedNameChar(const std::string& name) {
  return std::any_of(name.begin(), name.end(),
                     [](char c) { return IsRefusedNameChar(static_cast<unsigned char>(c)); });
}

// Base 26 with 'A' as zero, lowest digit first and then reversed: 27 gives "BB", and "ABB" at
// width 3. Zero yields no letters of its own, only the padding.
std::string FormatCounterLetters(int width, long long number) {
  std::string letters;
  for (long long n = number; n > 0; n /= 26) letters.push_back(char('A' + n % 26));
  std::reverse(letters.begin(), letters.end());
  if (int(letters.size()) < width) letters.insert(0, std::size_t(width) - letters.size(), 'A');
  return letters;
}

// The inverse of FormatCounterLetters: "ABB" runs through 0, 1 and 27. Leading 'A's add nothing,
// and an empty string gives 0.
std::optional<long long> ParseCounterLetters(const std::string& letters) {
  if (letters.size() > kMaxCounterLetters) return std::nullopt;
  long long value = 0;
  for (const char c : letters) {
    const long long digit = static_cast<unsigned char>(c) - 'A';
    // Other characters count by the same formula, and so may take the value out of range
    // either way: checked at each step rather than after the fact.
    if (__builtin_mul_overflow(value, 26LL, &value) || __builtin_add_overflow(value, digit, &value))
      return std::nullopt;
  }
  return value;
}

std::string ReplaceNoCase(const std::string& text, const std::string& search,
                          const std::string& replace) {
  if (search.empty()) return text;
  QString result = Q(text);
  result.replace(Q(search), Q(replace), Qt::CaseInsensitive);
  return S(result);
}

std::string ApplyNameCase(const std::string& name, int nameCase) {
  if (nameCase == kCaseAllUpper) return Upper(name);
  if (nameCase == kCaseAllLower) return Lower(name);
  const std::size_t dot = name.rfind('.');
  std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
  if (dot != std::string::npos) {
    if (nameCase == kCaseExtensionUpper) extension = Upper(extension);
    if (nameCase == kCaseExtensionLower) extension = Lower(extension);
  }
  if (nameCase == kCaseNameUpper) stem = Upper(stem);
  if (nameCase == kCaseNameLower) stem = Lower(stem);
  // An empty extension takes its dot with it: "Photo." comes back as "Photo", even with the case
  // unchanged. The two whole-name cases return earlier and keep the dot.
  return extension.empty() ? stem : stem + "." + extension;
}

bool ExtensionChanged(const std::string& oldName, const std::string& newName) {
  const std::size_t oldDot = oldName.rfind('.');
  const std::size_t newDot = newName.rfind('.');
  // The dot alone decides here: "a." against "a" counts as changed although neither has extension
  // letters.
  if ((oldDot == std::string::npos) != (newDot == std::string::npos)) return true;
  if (oldDot == std::string::npos) return false;
  const std::string oldExtension = oldName.substr(oldDot + 1);
  const std::string newExtension = newName.substr(newDot + 1);
  if (oldExtension.empty() && newExtension.empty()) return false;
  return Q(oldExtension).compare(Q(newExtension), Qt::CaseInsensitive) != 0;
}

// With the template "Trip_##", counter 7 and numbers on, "IMG_1.JPG" becomes "Trip_07.JPG";
// kCaseExtensionLower makes it "Trip_07.jpg".
std::string ExpandTemplate(const std::string& oldName, const RenameExpansion& settings,
                           const DirEntryRefCountPtr& item) {
  const std::string& t = settings.templateText;
  std::string result;
  for (std::size_t i = 0; i < t.size();) {
    const char c = t[i];
    if (c == '#') {
      std::size_t run = 0;
      while (i + run < t.size() && t[i + run] == '#') ++run;
      // The template box keeps runs short; a longer one (typed elsewhere) is only longer.
      const int width = int(std::min<std::size_t>(run, INT_MAX));
      result += settings.useNumbers ? FormatCounterDigits(width, settings.counter)
                                    : FormatCounterLetters(width, settings.counter);
      i += run;
    } else if (c == '*') {
      result += oldName;
      if (const std::size_t dot = result.rfind('.'); dot != std::string::npos) result.erase(dot);
      ++i;
    } else if (c == '\\') {
      // A '\' at the very end has nothing to take and stands for nothing.
      if (i + 1 < t.size()) {
        // The escaped character is copied with all its UTF-8 bytes, so none of them is read as
        // template text; the minimum keeps a cut-off sequence inside the string.
        const std::size_t bytes =
            std::min(CharBytes(static_cast<unsigned char>(t[i + 1])), t.size() - i - 1);
        result.append(t, i + 1, bytes);
        i += 1 + bytes;
      } else {
        ++i;
      }
    } else {
      result += c;
      ++i;
    }
  }

  // Tokens must be expanded before the sweep below, which would turn their '<' and '>' into '-'.
  // The sweep then covers metadata values as well: "12:30" becomes "12-30".
  result = ExpandTokens(result, item);
  for (char& ch : result)
    if (IsRefusedNameChar(static_cast<unsigned char>(ch))) ch = '-';

  // The template is asked, not the result, so a dot that came in with a metadata value does not
  // stop the old extension from being added.
  const std::size_t templateDot = t.rfind('.');
  if (templateDot == std::string::npos) {
    if (const std::size_t dot = oldName.rfind('.'); dot != std::string::npos) {
      std::string extension = oldName.substr(dot);
      // Cased already here so that a case-sensitive search below meets the final extension: ".jpg"
      // rather than ".JPG" with kCaseExtensionLower.
      if (settings.nameCase == kCaseExtensionLower) extension = Lower(extension);
      if (settings.nameCase == kCaseExtensionUpper) extension = Upper(extension);
      result += extension;
    }
  } else if (templateDot + 1 == t.size() && !result.empty()) {
    // A template ending in a dot asks for no extension: "Trip." gives "Trip".
    result.pop_back();
  }

  // The extension is part of the searched text, so replacing "jpg" with "jpeg" changes it too.
  if (settings.useSearchAndReplace && !settings.searchFor.empty())
    result = settings.caseSensitive
                 ? ReplaceExact(result, settings.searchFor, settings.replaceWith)
                 : ReplaceNoCase(result, settings.searchFor, settings.replaceWith);
  return ApplyNameCase(result, settings.nameCase);
}

DerivedTemplate DeriveTemplate(const std::string& fileName) {
  DerivedTemplate derived;
  std::string text = fileName;
  std::size_t end = text.rfind('.');
  // Digits in the extension are not counter digits: "clip.mp4" gives "clip###" with start number
  // 0. A dot in first place does not start an extension here.
  if (end == std::string::npos || end == 0) end = text.size();
  std::size_t last = end;
  while (last > 0 && !IsDigit(text[last - 1])) --last;
  if (last > 0) {
    std::size_t first = last;
    while (first > 0 && IsDigit(text[first - 1])) --first;
    long long value = 0;
    const auto [ptr, error] = std::from_chars(text.data() + first, text.data() + last, value);
    (void)ptr;
    // A run too long for the number fails to parse and gets the same cap as a value that is merely
    // too large for the up-down control.
    derived.startNumber = error == std::errc() ? std::min(value, kMaxStartNumber) : kMaxStartNumber;
    // One '#' per digit keeps the width, so 42 from "0042" prints as "0042" again. Only the last
    // run changes: "a12b3.jpg" gives "a12b#".
    std::fill(text.begin() + std::ptrdiff_t(first), text.begin() + std::ptrdiff_t(last), '#');
  }
  if (const std::size_t dot = text.rfind('.'); dot != std::string::npos) text.erase(dot);
  // A '#' already in the file name counts as a counter as well, so "a#b.jpg" gives "a#b" with
  // nothing appended.
  if (text.find('#') == std::string::npos) text += "###";
  derived.templateText = std::move(text);
  return derived;
}

}  // namespace batch
