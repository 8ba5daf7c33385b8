#pragma once
// The program's own modules: the code that calls a large library the first window never needs
// (FFmpeg's, for one) is built into a shared object of its own and loaded the first time it is
// called, so that the program does not map that library and everything it pulls in at every
// start. A module exports one C entry function that returns its table of calls; the program's
// side of the module forwards its functions through that table.
//
// Modules lie in "modules" beside the executable in a build tree (the tests and benchmarks
// of the tree find them there too), and in lib/picora/modules of the install prefix otherwise.
#include <string>

namespace platform {

// The folder the program's modules are looked up in.
std::string GetModuleFolder();

// The table of calls that the entry function `entry` of the module file "<name>.so" returns,
// the module loaded once for the life of the process (from any thread). Null when the module
// or its entry is missing; that is reported on stderr once per module, and every later call
// answers null at once.
const void* LoadModuleCalls(const char* name, const char* entry);

template <class Calls>
const Calls* ModuleCalls(const char* name, const char* entry) {
  return static_cast<const Calls*>(LoadModuleCalls(name, entry));
}

}  // namespace platform
