#include "frames/sync_profile.h"

#include <unistd.h>

#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/folders.h"

namespace sync_settings {
namespace {

// Field offsets of the record.
constexpr std::size_t kConflict = 0;
constexpr std::size_t kSource = 4;
constexpr std::size_t kDestination = kSource + kPathField;
constexpr std::size_t kLogFile = kDestination + kPathField;
constexpr std::size_t kStopOnErrors = kLogFile + kPathField;  // 784
constexpr std::size_t kAutoReplace = kStopOnErrors + 4;
constexpr std::size_t kLogDetails = kAutoReplace + 4;
constexpr std::size_t kCompletion = kLogDetails + 4;
constexpr std::size_t kSignature = kCompletion + 4;  // 800
static_assert(kSignature + 4 == kRecordSize);

bool HasControl(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

void PutInt(std::string& record, std::size_t at, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) record[at + std::size_t(i)] = char((bits >> (8 * i)) & 0xff);
}

std::int32_t GetInt(std::string_view record, std::size_t at) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i)
    bits |= std::uint32_t(static_cast<unsigned char>(record[at + std::size_t(i)])) << (8 * i);
  return static_cast<std::int32_t>(bits);
}

bool PutPath(std::string& record, std::size_t at, const std::string& path) {
  if (path.size() >= kPathField || HasControl(path)) return false;
  record.replace(at, path.size(), path);
  return true;
}

// The text before the field's terminator; none when the field has none.
std::optional<std::string> GetPath(std::string_view record, std::size_t at) {
  const std::string_view field = record.substr(at, kPathField);
  const std::size_t end = field.find('\0');
  if (end == std::string_view::npos) return std::nullopt;
  return std::string(field.substr(0, end));
}

std::string Number(std::int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

}  // namespace

std::optional<std::string> Pack(const SyncSettings& s) {
  std::string record(kRecordSize, '\0');
  PutInt(record, kConflict, s.conflictResult);
  if (!PutPath(record, kSource, s.sourcePath) ||
      !PutPath(record, kDestination, s.destinationPath) ||
      !PutPath(record, kLogFile, s.logFilePath))
    return std::nullopt;
  PutInt(record, kStopOnErrors, s.stopOnErrors ? 1 : 0);
  PutInt(record, kAutoReplace, s.autoReplaceOldFiles ? 1 : 0);
  PutInt(record, kLogDetails, s.logFileDetails ? 1 : 0);
  PutInt(record, kCompletion, s.showCompletionDialog ? 1 : 0);
  PutInt(record, kSignature, s.destDriveSignature);
  return record;
}

std::optional<SyncSettings> Unpack(std::string_view record) {
  if (record.size() != kRecordSize) return std::nullopt;
  SyncSettings s;
  std::optional<std::string> source = GetPath(record, kSource);
  std::optional<std::string> destination = GetPath(record, kDestination);
  std::optional<std::string> log = GetPath(record, kLogFile);
  if (!source || !destination || !log) return std::nullopt;
  s.conflictResult = GetInt(record, kConflict);
  s.sourcePath = std::move(*source);
  s.destinationPath = std::move(*destination);
  s.logFilePath = std::move(*log);
  s.stopOnErrors = GetInt(record, kStopOnErrors) != 0;
  s.autoReplaceOldFiles = GetInt(record, kAutoReplace) != 0;
  s.logFileDetails = GetInt(record, kLogDetails) != 0;
  s.showCompletionDialog = GetInt(record, kCompletion) != 0;
  s.destDriveSignature = GetInt(record, kSignature);
  return s;
}

bool IsValidName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find('/') == std::string_view::npos && !HasControl(name);
}

std::optional<std::string> FileText(const std::string& name, const SyncSettings& s) {
  if (!IsValidName(name)) return std::nullopt;
  for (const std::string* path : {&s.sourcePath, &s.destinationPath, &s.logFilePath})
    if (HasControl(*path)) return std::nullopt;
  // The program's profile files end their lines as the program's other profile files do.
  const auto line = [](std::string key, const std::string& value) {
    return key + "=" + value + "\r\n";
  };
  std::string text = "[" + std::string(kSection) + "]\r\n";
  text += line("ConflictResult", Number(s.conflictResult));
  text += line("srcpath", s.sourcePath);
  text += line("dstpath", s.destinationPath);
  text += line("LogFilePath", s.logFilePath);
  text += line("StopOnErrors", Number(s.stopOnErrors ? 1 : 0));
  text += line("AutoReplaceOldFiles", Number(s.autoReplaceOldFiles ? 1 : 0));
  text += line("LogFileDetails", Number(s.logFileDetails ? 1 : 0));
  text += line("ShowCompletionDiag", Number(s.showCompletionDialog ? 1 : 0));
  text += line("DestDriveSignature", Number(s.destDriveSignature));
  text += line("syncname", name);
  return text;
}

std::string Folder() {
  return platform::GetUserFolder(platform::UserFolder::kAppData) + "/Zav Systems/Sync";
}

std::string FileName(const std::string& name) {
  return name + ".ini";
}

bool WriteFile(const std::string& folder, const std::string& name, const SyncSettings& s) {
  const std::optional<std::string> text = FileText(name, s);
  if (!text) return false;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::create_directories(folder, ec);
  const fs::path target = fs::path(folder) / FileName(name);
  const fs::path temp = fs::path(folder) / (FileName(name) + ".tmp");
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(text->data(), std::streamsize(text->size()));
    if (!out.flush()) {
      fs::remove(temp, ec);
      return false;
    }
  }
  fs::rename(temp, target, ec);
  if (!ec) return true;
  std::error_code ignored;
  fs::remove(temp, ignored);
  return false;
}

std::string GetSyncProfilePath(const std::string& name) {
  if (!IsValidName(name)) return {};
  return Folder() + "/" + FileName(name);
}

std::string MakeSyncProfilePath(const std::string& name) {
  std::error_code ec;
  std::filesystem::create_directories(Folder(), ec);
  return GetSyncProfilePath(name);
}

bool WriteSyncProfile(const std::string& name, const SyncSettings& settings) {
  return WriteFile(Folder(), name, settings);
}

namespace {

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

bool ReadNumber(std::string_view text, std::int32_t& out) {
  const char* end = text.data() + text.size();
  const auto [at, ec] = std::from_chars(text.data(), end, out);
  return ec == std::errc() && at == end;
}

}  // namespace

std::optional<SyncProfile> ParseFileText(std::string_view text) {
  if (text.size() > kMaxFileSize) return std::nullopt;
  std::map<std::string, std::string> values;  // of the Settings section, by lower-case key
  bool inSettings = false, sawSettings = false;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = Trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos) return std::nullopt;
      inSettings = Lower(Trim(line.substr(1, close - 1))) == Lower(kSection);
      sawSettings = sawSettings || inSettings;
      continue;
    }
    const std::size_t equals = line.find('=');
    if (!inSettings || equals == std::string_view::npos) continue;
    // The first of a key counts, as the system's profile reader takes it.
    values.emplace(Lower(Trim(line.substr(0, equals))), std::string(Trim(line.substr(equals + 1))));
  }
  if (!sawSettings) return std::nullopt;
  SyncProfile profile;
  SyncSettings& s = profile.settings;
  // A new synchronisation's values where the file is silent.
  s.stopOnErrors = s.autoReplaceOldFiles = s.logFileDetails = true;
  const auto text_of = [&](const char* key, std::string& out) {
    const auto it = values.find(Lower(key));
    if (it == values.end()) return true;
    if (it->second.size() >= kPathField || HasControl(it->second)) return false;
    out = it->second;
    return true;
  };
  const auto number_of = [&](const char* key, std::int32_t& out) {
    const auto it = values.find(Lower(key));
    return it == values.end() || ReadNumber(it->second, out);
  };
  const auto switch_of = [&](const char* key, bool& out) {
    std::int32_t n = out ? 1 : 0;
    if (!number_of(key, n)) return false;
    out = n != 0;
    return true;
  };
  if (!number_of("ConflictResult", s.conflictResult) || !text_of("srcpath", s.sourcePath) ||
      !text_of("dstpath", s.destinationPath) || !text_of("LogFilePath", s.logFilePath) ||
      !switch_of("StopOnErrors", s.stopOnErrors) ||
      !switch_of("AutoReplaceOldFiles", s.autoReplaceOldFiles) ||
      !switch_of("LogFileDetails", s.logFileDetails) ||
      !switch_of("ShowCompletionDiag", s.showCompletionDialog) ||
      !number_of("DestDriveSignature", s.destDriveSignature) || !text_of("syncname", profile.name))
    return std::nullopt;
  return profile;
}

bool FindSyncProgram(std::string& path) {
  namespace fs = std::filesystem;
  const char* search = std::getenv("PATH");
  std::string_view folders = search ? search : "";
  while (!folders.empty()) {
    const std::size_t colon = folders.find(':');
    const std::string_view folder = folders.substr(0, colon);
    folders.remove_prefix(colon == std::string_view::npos ? folders.size() : colon + 1);
    // An empty entry or a relative one would make the program depend on the working folder.
    if (folder.empty() || folder.front() != '/') continue;
    const std::string candidate = std::string(folder) + "/" + kProgram;
    std::error_code ec;
    if (fs::is_regular_file(candidate, ec) && ::access(candidate.c_str(), X_OK) == 0) {
      path = candidate;
      return true;
    }
  }
  const std::string beside = platform::GetProgramFolder() + "/" + kProgram;
  if (::access(beside.c_str(), X_OK) != 0) return false;
  path = beside;
  return true;
}

}  // namespace sync_settings
