/*
 * Finds the program's modules on disk, loads them on demand and remembers the outcome for each
 * pair of module and entry name.
 */
#include "platform/modules.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include "platform/dynamic_library.h"
#include "platform/folders.h"
#include "platform/trace.h"

namespace fs = std::filesystem;

namespace platform {

std::string GetModuleFolder() {
  const fs::path program(GetProgramFolder());
  std::error_code ec;
  // With the error code, a missing or unreadable folder counts as false instead of throwing, and
  // the install layout is used.
  if (fs::is_directory(program / "modules", ec)) return (program / "modules").string();
  return (program.parent_path() / "lib/picora/modules").string();
}

const void* LoadModuleCalls(const char* name, const char* entry) {
  // A module stays loaded: the tables it handed out point into it.
  static std::mutex mutex;
  static std::map<std::string, const void*> loaded;
  std::lock_guard lock(mutex);
  // The separator keeps pairs apart: "ab" with "c" and "a" with "bc" would otherwise share a key.
  const std::string key = std::string(name) + '\n' + entry;
  if (auto found = loaded.find(key); found != loaded.end()) return found->second;
  const void* calls = nullptr;
  const std::string path = GetModuleFolder() + "/" + name + ".so";
  if (HMODULE module = LoadLibrary(path)) {
    using Entry = const void* (*)();
    if (auto function = GetProcAddressAs<Entry>(module, entry)) calls = function();
  }
  if (calls)
    DebugTrace("Module %s loaded\n", path.c_str());
  else
    std::fprintf(stderr, "picora: the module %s cannot be used: %s\n", path.c_str(),
                 GetLoadErrorText().c_str());
  // Null is stored too, so a failed load is neither retried nor reported again.
  loaded.emplace(key, calls);
  return calls;
}

}  // namespace platform
