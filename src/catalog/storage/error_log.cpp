#include "catalog/storage/error_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "catalog/storage/result_codes.h"
#include "foundation/registry/reg_key.h"
#include "platform/datetime.h"
#include "platform/folders.h"
#include "xbase/codes.h"

namespace catalog {
namespace {

// Appends from every thread of the process go through this one lock; it lives as long as
// the process, so a log written while no connection exists is serialised too.
std::mutex& LogLock() {
  static std::mutex lock;
  return lock;
}

std::string_view SeverityWord(int severity) {
  switch (severity) {
    case kSeverityInformation:
      return "Information";
    case kSeverityWarning:
      return "Warning";
    case kSeverityError:
      return "Error";
    default:
      return "";
  }
}

// The text-mode form of the entry: every line end becomes CR LF.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void AppendEntry(int code, std::string_view severity, std::string_view description) {
  SYSTEMTIME now;
  platform::GetSystemTime(&now);
  char when[64];
  std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d.%03d", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  const std::string type = code == kDbEngineError ? "Codebase" : std::to_string(code);
  std::string entry;
  entry.append(when).append("; Error Type: ").append(type).append("; Error Severity: ");
  entry.append(severity).append("\n\tDescription: ").append(description).append("\n\n");
  const std::string bytes = WithCrLf(entry);

  std::lock_guard guard(LogLock());
  const std::string path = ErrorLogPath();
  if (path.empty()) return;
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;  // the log never fails its caller: the entry is dropped
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += std::size_t(n);
  }
  ::close(fd);
}

}  // namespace

std::string ErrorLogPath() {
  const std::string folder = platform::GetTempPath();
  if (folder.empty()) return {};
  return folder + "DBErrors.log";
}

void LogDBError(xbase::Context*, int code, int severity, std::string_view description) {
  AppendEntry(code, SeverityWord(severity), description);
}

void LogDBError(xbase::Context*, int code, std::string_view severityWord,
                std::string_view description) {
  AppendEntry(code, severityWord, description);
}

void OnEngineError(xbase::Context& ctx, int error, int location, std::string_view text1,
                   std::string_view text2, std::string_view text3) {
  std::string desc =
      "Codebase Error=" + std::to_string(error) + " (" + std::to_string(location) + "), file=";
  desc.append(text1).append(", desc=").append(xbase::ErrorText(error)).append("\n");
  if (!text2.empty()) desc.append("\t\tdesc2 = ").append(text2).append("\n");
  if (!text3.empty()) desc.append("\t\tdesc3 = ").append(text3);
  LogDBError(&ctx, kDbEngineError, kSeverityError, desc);
  // A file that is not a valid data file is mended by the header repair at its open; any
  // other engine error may have left an index behind its records.
  if (error != xbase::kErrData) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, kServerKey);
    key.SetDWORD(kRebuildIndexesValue, 1);
  }
}

}  // namespace catalog
