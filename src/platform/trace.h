#pragma once
// Debugger trace output and the event log. The program writes English trace lines
// ("PIM: Loading %s\n") for developers; here they go to stderr, and only when the
// environment variable PICORA_TRACE is set to something other than "" or "0". When it is
// not set, a trace call costs one test of a cached flag and formats nothing.
// Events (errors the program records for the user's administrator, such as a worker
// thread that ended through an exception) always go to stderr and to the system log.
#include <cstdarg>
#include <string_view>

namespace platform {

namespace detail {
extern int g_traceState;  // -1 not read yet, 0 off, 1 on
int ReadTraceSetting();
}  // namespace detail

inline bool TraceEnabled() {
  const int state = __atomic_load_n(&detail::g_traceState, __ATOMIC_RELAXED);
  return state < 0 ? detail::ReadTraceSetting() != 0 : state != 0;
}

// Reads PICORA_TRACE again (for a process that changed its environment after the first trace).
void RefreshTraceSetting();

// Writes the text as it stands (callers end their lines with "\n").
void OutputDebugString(std::string_view text);

// printf-style trace; the formatted text is cut at 4095 bytes.
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugTraceV(const char* format, std::va_list args);

enum class EventType { kError, kWarning, kInformation };

// Records "<source>: <text>" in the system log (syslog, user facility) and on stderr.
void ReportEvent(std::string_view source, EventType type, std::string_view text);

}  // namespace platform
