#include "acquire/wizard/acquire_naming.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "acquire/wizard/acquire_copy_thread.h"
#include "batch/rename_template.h"
#include "browse/metadata_manager.h"
#include "model/data_manager.h"
#include "platform/utf8.h"
#include "resources/strings.h"

namespace acquire {
namespace {

// The date taken, which the default template names its pictures by.
constexpr int kDefaultTokenGroup = 8;
constexpr int kDefaultTokenField = 61;
// The expansion works in a buffer of this many characters, as names always have.
constexpr std::size_t kMaxTemplateChars = 259;
// The widest number a "#" run asks for: "%0*d" of a longer run only adds zeros.
constexpr std::size_t kMaxNumberWidth = 64;

// The rename tool's refused characters, and the C1 control characters as well.
bool IsRefusedCharacter(char32_t cp) {
  if (cp < 0x80) return batch::IsRefusedNameChar(static_cast<unsigned char>(cp));
  return cp <= 0x9F;
}

// Every refused character becomes "-"; `kept` tells whether anything that names a file is
// left (a character other than a replaced one, a dot or a space).
std::string ReplaceRefused(std::string_view text, bool& kept) {
  std::string out;
  out.reserve(text.size());
  kept = false;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t next = platform::utf8::Next(text, at);
    char32_t cp = 0;
    const bool valid = platform::utf8::Decode(text, at, &cp) == next - at;
    if (valid && IsRefusedCharacter(cp)) {
      out += '-';
    } else {
      out.append(text.substr(at, next - at));
      if (!(valid && (cp == '.' || cp == ' '))) kept = true;
    }
    at = next;
  }
  return out;
}

std::string Number(int sequence, std::size_t width) {
  char buffer[kMaxNumberWidth + 16];
  std::snprintf(buffer, sizeof buffer, "%0*d", int(std::min(width, kMaxNumberWidth)), sequence);
  return buffer;
}

std::string NumberRuns(const std::string& text, int sequence) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] != '#') {
      out += text[at++];
      continue;
    }
    std::size_t run = 0;
    while (at < text.size() && text[at] == '#') ++at, ++run;
    out += Number(sequence, run);
  }
  return out;
}

bool Exists(const std::string& path, struct stat& info) {
  return ::lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::string DefaultAcquireNameTemplate(const CMetadataManager& manager) {
  return CMetadataUtility::BuildTemplateToken(manager, kDefaultTokenGroup, kDefaultTokenField) +
         "_####";
}

std::string FinishAcquireName(const std::string& expanded, int sequence,
                              const std::string& fallback) {
  bool kept = false;
  std::string name = ReplaceRefused(expanded, kept);
  name = std::string(platform::utf8::Left(name, kMaxTemplateChars));
  // "#" is plain text to the replacement above, so a value's own "#" is numbered too.
  name = NumberRuns(name, sequence);
  const std::size_t firstNotDot = name.find_first_not_of('.');
  name.erase(0, firstNotDot == std::string::npos ? name.size() : firstNotDot);
  if (!kept || name.empty()) {
    name = ReplaceRefused(fallback, kept);
    const std::size_t start = name.find_first_not_of('.');
    name.erase(0, start == std::string::npos ? name.size() : start);
    if (name.empty()) name = "_";
  }
  return std::string(platform::utf8::Cut(name, kMaxAcquireStemBytes));
}

std::string ExpandAcquireName(const CMetadataManager& manager, const std::string& tmpl,
                              const CMetadataUtility::FieldValueReader& read, bool customDate,
                              const std::string& dateFormat, const std::string& timeFormat,
                              int sequence, const std::string& fallback) {
  std::string expanded;
  CMetadataUtility::ExpandMetadataTemplate(manager, tmpl, expanded, read, nullptr, false,
                                           customDate, dateFormat, timeFormat);
  return FinishAcquireName(expanded, sequence, fallback);
}

int ExpandAcquireNameTemplate(const std::string& tmpl, std::string& out,
                              const DirEntryRefCountPtr& item, int sequence,
                              const std::string& fallback) {
  if (!item) {
    out = resources::LoadString(kStringNameUnavailable);
    return 0;
  }
  auto* hub = dynamic_cast<DataManager*>(item->GetHub());
  const CMetadataManager* manager = MetadataManagerOf(hub);
  if (!manager) {
    // Without the window's field model no token can be named: the literal text stays.
    const CMetadataManager none;
    out = ExpandAcquireName(
        none, tmpl, [](int, int, MetadataValue&) { return false; }, false, {}, {}, sequence,
        fallback);
    return 1;
  }
  std::string date, time;
  hub->GetCustomDateFormat(date);
  hub->GetCustomTimeFormat(time);
  const auto read = [&item](int group, int code, MetadataValue& value) {
    return item->GetFieldValue(group, code, value, 1);
  };
  out = ExpandAcquireName(*manager, tmpl, read, hub->IsCustomDateFormatSelected(), date, time,
                          sequence, fallback);
  return 1;
}

bool ResolveDuplicateFileName(int& choice, std::string& path, const DuplicateQuestion& ask,
                              bool& cancel, bool& skip) {
  struct stat info {};
  if (!Exists(path, info)) return true;
  if (choice == kAskDuplicate && ask) choice = ask();
  switch (choice) {
    case kUniqueName: {
      std::string free = MakeUniqueAcquireName(path);
      if (free.empty()) return false;
      path = std::move(free);
      return true;
    }
    case kSkipReceived:
      skip = true;
      return true;
    case kReplaceExisting:
      // Only a file (or a link, never what it points to) gives way to a received one.
      if (S_ISDIR(info.st_mode)) return false;
      if (!S_ISLNK(info.st_mode) && !(info.st_mode & S_IWUSR))
        ::chmod(path.c_str(), info.st_mode | S_IWUSR);
      return ::unlink(path.c_str()) == 0;
    default:
      cancel = true;
      return false;
  }
}

}  // namespace acquire
