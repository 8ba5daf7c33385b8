#include "platform/trace.h"

#include <syslog.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/utf8.h"

namespace platform {
namespace detail {

int g_traceState = -1;

int ReadTraceSetting() {
  const char* value = std::getenv("PICORA_TRACE");
  const int on = value && *value && std::strcmp(value, "0") != 0 ? 1 : 0;
  __atomic_store_n(&g_traceState, on, __ATOMIC_RELAXED);
  return on;
}

}  // namespace detail

namespace {
std::mutex g_outputLock;  // keeps lines of different threads whole
}

void RefreshTraceSetting() {
  detail::ReadTraceSetting();
}

void OutputDebugString(std::string_view text) {
  if (!TraceEnabled() || text.empty()) return;
  std::lock_guard lock(g_outputLock);
  const char* p = text.data();
  std::size_t left = text.size();
  while (left > 0) {
    const ssize_t n = ::write(STDERR_FILENO, p, left);
    if (n <= 0) return;
    p += n;
    left -= std::size_t(n);
  }
}

void DebugTraceV(const char* format, std::va_list args) {
  if (!TraceEnabled()) return;
  // Formatted with room for one more character than is kept, so that the cut below sees
  // whether the last kept byte ends a character: half a character would garble the line.
  constexpr std::size_t kLimit = 4095;
  char buffer[kLimit + 5];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) return;
  const std::string_view text(buffer, std::min<std::size_t>(std::size_t(n), sizeof buffer - 1));
  OutputDebugString(utf8::Cut(text, kLimit));
}

void DebugTrace(const char* format, ...) {
  if (!TraceEnabled()) return;
  std::va_list args;
  va_start(args, format);
  DebugTraceV(format, args);
  va_end(args);
}

void ReportEvent(std::string_view source, EventType type, std::string_view text) {
  const int priority = type == EventType::kError     ? LOG_ERR
                       : type == EventType::kWarning ? LOG_WARNING
                                                     : LOG_INFO;
  const std::string line = std::string(source) + ": " + std::string(text);
  ::syslog(LOG_USER | priority, "%s", line.c_str());
  std::lock_guard lock(g_outputLock);
  const std::string withNewline = line + "\n";
  if (::write(STDERR_FILENO, withNewline.data(), withNewline.size()) < 0) {
    // Nowhere left to report to.
  }
}

}  // namespace platform
