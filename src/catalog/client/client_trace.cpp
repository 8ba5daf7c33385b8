/*
 * Formats one printf-style line and sends it to the debug trace, if tracing is on.
 */
#include "catalog/client/client_trace.h"

#include <cstdio>
#include <string>

#include "platform/trace.h"

namespace catalog {

void ClientTrace(const char* format, ...) {
  if (!platform::TraceEnabled()) return;
  char buffer[4096];
  va_list args;
  va_start(args, format);
  // Text beyond 4095 characters is cut; the line end is added afterwards and survives.
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  std::string line(buffer);
  line += "\r\n";
  platform::OutputDebugString(line);
}

}  // namespace catalog
