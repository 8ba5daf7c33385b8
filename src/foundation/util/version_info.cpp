/*
 * Answers version queries from a record compiled into the program, since only its own executable
 * has one. A VersionInfo gets its record at construction, or an error when the path names some
 * other file. The first string query picks a translation and remembers its index, and later ones
 * search the strings of that same index. The error state is shared by all queries and is not
 * cleared, so after one failed lookup the string and number queries of that object fail too.
 */
#include "foundation/util/version_info.h"

#include <unistd.h>

#include <cstring>
#include <filesystem>

namespace foundation {

#ifndef PICORA_VERSION_MAJOR
// Only the major number is tested, so a build that defines it must define the minor and patch
// numbers as well.
#define PICORA_VERSION_MAJOR 0
#define PICORA_VERSION_MINOR 0
#define PICORA_VERSION_PATCH 0
#endif

// Built once, on the first call. `translations` and `strings` run in parallel: the strings at
// index 0 belong to the translation at index 0.
const VersionRecord& OwnVersionRecord() {
  static const VersionRecord record = [] {
    VersionRecord r;
    const std::string version = std::to_string(PICORA_VERSION_MAJOR) + "." +
                                std::to_string(PICORA_VERSION_MINOR) + "." +
                                std::to_string(PICORA_VERSION_PATCH) + ".0";
    r.translations = {{VersionInfo::kUserLanguage, VersionInfo::kAnsiCodePage}};
    r.strings = {{{"ProductName", "Picora"},
                  {"CompanyName", "Zav Systems"},
                  {"ProductVersion", version},
                  {"FileVersion", version},
                  {"FileDescription", "Picora"}}};
    r.fileVersionMS = r.productVersionMS =
        (DWORD(PICORA_VERSION_MAJOR) << 16) | DWORD(PICORA_VERSION_MINOR);
    r.fileVersionLS = r.productVersionLS = DWORD(PICORA_VERSION_PATCH) << 16;
    return r;
  }();
  return record;
}

int ChooseTranslation(const std::vector<VersionTranslation>& entries, WORD userLanguage,
                      WORD ansiCodePage) {
  if (entries.empty()) return -1;
  // A single entry is taken whatever its language, without scoring.
  if (entries.size() == 1) return 0;
  int best = 0, bestScore = -1;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const VersionTranslation& t = entries[i];
    int score = 0;
    if (t.language == userLanguage) {
      // The low ten bits hold the primary language. For user language 0x0404 and code page 950,
      // the entry 0x0409/950 scores 1, 0x0000/950 scores 3 and 0x0804/1200 scores 4, so the last
      // one wins.
      score = 6;
    } else if ((t.language & 0x3FF) == (userLanguage & 0x3FF)) {
      score = 4;
    } else if ((t.language & 0x3FF) == 0) {
      score = 2;
    }
    if (t.codePage == ansiCodePage) ++score;
    // The strict comparison keeps the earlier entry on a tie, and starting from -1 lets even a
    // score of 0 be recorded.
    if (score > bestScore) best = int(i), bestScore = score;
  }
  return best;
}

namespace {
// Gives an empty string when the link cannot be read, in which case no resolved path matches it.
std::string OwnExecutable() {
  std::error_code ec;
  return std::filesystem::read_symlink("/proc/self/exe", ec).string();
}
}  // namespace

VersionInfo::VersionInfo(const std::string& path) {
  std::error_code ec;
  const auto resolved = std::filesystem::weakly_canonical(path, ec);
  // The path is resolved first, so a symbolic link or a relative path to the running program is
  // recognised too.
  if (!ec && !path.empty() && resolved.string() == OwnExecutable()) {
    record_ = OwnVersionRecord();
  } else {
    error_ = kNoVersionResource;
  }
}

VersionInfo VersionInfo::ForOwnModule() {
  return VersionInfo(OwnVersionRecord());
}

VersionInfo::VersionInfo(VersionRecord record) : record_(std::move(record)) {}

// Returns a pointer into the object's own record, valid only as long as the object lives. A name
// that is not found sets kQueryFailed.
const std::string* VersionInfo::Lookup(std::string_view name) {
  if (error_) return nullptr;
  if (translation_ < 0) {
    if (record_.translations.empty()) {
      error_ = kNoTranslation;
      return nullptr;
    }
    translation_ = ChooseTranslation(record_.translations, kUserLanguage, kAnsiCodePage);
  }
  if (std::size_t(translation_) >= record_.strings.size()) {
    error_ = kQueryFailed;
    return nullptr;
  }
  for (const auto& [key, value] : record_.strings[std::size_t(translation_)]) {
    if (key == name) return &value;
  }
  error_ = kQueryFailed;
  return nullptr;
}

int VersionInfo::QueryString(char* buffer, int size, std::string_view name) {
  const std::string* value = Lookup(name);
  if (!value) return 0;
  const int length = int(value->size()) + 1;
  if (!buffer || size <= 0) return length;
  const int copied = std::min(length, size);
  std::memcpy(buffer, value->c_str(), std::size_t(copied));
  return copied;
}

// A missing value and an empty one both give an empty string; GetError tells them apart.
std::string VersionInfo::Query(std::string_view name) {
  const std::string* value = Lookup(name);
  return value ? *value : std::string();
}

// In the error case the four outputs are left untouched, so check the result before reading them.
int VersionInfo::GetFileVersion(DWORD& major, DWORD& minor, DWORD& build, DWORD& revision) {
  if (error_) return 1;
  major = HIWORD(record_.fileVersionMS), minor = LOWORD(record_.fileVersionMS);
  build = HIWORD(record_.fileVersionLS), revision = LOWORD(record_.fileVersionLS);
  return 0;
}

int VersionInfo::GetProductVersion(DWORD& major, DWORD& minor, DWORD& build, DWORD& revision) {
  if (error_) return 1;
  major = HIWORD(record_.productVersionMS), minor = LOWORD(record_.productVersionMS);
  build = HIWORD(record_.productVersionLS), revision = LOWORD(record_.productVersionLS);
  return 0;
}

}  // namespace foundation
