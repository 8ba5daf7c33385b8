#include "catalog/storage/error_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "catalog/storage/catalog_repair.h"
#include "catalog/storage/result_codes.h"
#include "foundation/registry/reg_key.h"
#include "platform/datetime.h"
#include "platform/state_folder.h"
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

// The log is cut over to "DBErrors.log.1" (replacing the one before) once it passes this.
constexpr off_t kRotateBytes = off_t(4) << 20;

// The entry last written, and how often the same entry came again since: a fault met in a
// loop is one entry and a count, not thousands of lines.
struct LastEntry {
  std::string key;
  long repeats = 0;
};

LastEntry& Last() {
  static LastEntry last;
  return last;
}

std::string Stamp() {
  SYSTEMTIME now;
  platform::GetSystemTime(&now);
  char when[64];
  std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d.%03d", now.wYear, now.wMonth,
                now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  return when;
}

std::string RepeatLine(long repeats) {
  return WithCrLf(Stamp() + "; The entry above was repeated " + std::to_string(repeats) +
                  " more times\n\n");
}

void WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += std::size_t(n);
  }
}

int OpenLog(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return fd;
  struct stat st;
  if (::fstat(fd, &st) != 0 || st.st_size < kRotateBytes) return fd;
  ::close(fd);
  ::rename(path.c_str(), (path + ".1").c_str());
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

void AppendEntry(int code, std::string_view severity, std::string_view description) {
  const std::string type = code == kDbEngineError ? "Codebase" : std::to_string(code);
  std::string head;
  head.append("; Error Type: ").append(type).append("; Error Severity: ");
  head.append(severity).append("\n\tDescription: ").append(description).append("\n\n");

  std::lock_guard guard(LogLock());
  LastEntry& last = Last();
  std::string bytes;
  if (head == last.key) {
    // Counted; written out at every thousandth repeat and before the next other entry.
    if (++last.repeats % 1000 != 0) return;
    bytes = RepeatLine(last.repeats);
    last.repeats = 0;
  } else {
    if (last.repeats > 0) bytes = RepeatLine(last.repeats);
    bytes += WithCrLf(Stamp() + head);
    last.key = head;
    last.repeats = 0;
  }
  const std::string path = ErrorLogPath();
  if (path.empty()) return;
  const int fd = OpenLog(path);
  if (fd < 0) return;  // the log never fails its caller: the entry is dropped
  WriteAll(fd, bytes);
  ::close(fd);
}

}  // namespace

std::string ErrorLogPath() {
  return platform::StateFolder() + "/DBErrors.log";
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
  if (error == xbase::kErrNoRoom) {
    const std::string file(text1);
    const std::size_t slash = file.rfind('/');
    NoteDiskFull(slash == std::string::npos ? std::string() : file.substr(0, slash + 1));
  }
  // A file that is not a valid data file is mended by the header repair at its open; a
  // damaged memo file by the memo repair at start-up; a refused write (read-only, no room)
  // changed nothing. Any other engine error may have left an index behind its records.
  if (error != xbase::kErrData && error != xbase::kErrMemo && error != xbase::kErrReadOnly &&
      error != xbase::kErrNoRoom) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, kServerKey);
    key.SetDWORD(kRebuildIndexesValue, 1);
  }
}

}  // namespace catalog
