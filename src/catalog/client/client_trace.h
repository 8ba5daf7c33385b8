#pragma once
// The client layer's diagnostic lines: one line each, ending in carriage return and line
// feed, to the debug trace (never to a file).
#include <cstdarg>

namespace catalog {

void ClientTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace catalog
