#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include "platform/last_error.h"

namespace platform {
namespace {
thread_local std::string t_loadError;

// The leak checker walks every thread's storage at exit; a plug-in unloaded after one of its
// threads used thread-local storage leaves it pointing into unmapped code, and the checker
// crashes instead of reporting. Sanitizer builds keep the modules mapped.
#ifdef __SANITIZE_ADDRESS__
constexpr int kKeepLoaded = RTLD_NODELETE;
#else
constexpr int kKeepLoaded = 0;
#endif

void Fail(DWORD error) {
  const char* text = dlerror();
  t_loadError = text ? text : "";
  SetLastError(error);
}
}  // namespace

HMODULE LoadLibrary(const std::string& path) {
  dlerror();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | kKeepLoaded);
  if (!handle) {
    Fail(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return static_cast<HMODULE>(handle);
}

void* GetProcAddress(HMODULE module, const char* name) {
  if (!module || !name) {
    t_loadError = "no module or name";
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  dlerror();
  void* symbol = dlsym(module, name);
  if (!symbol) {
    Fail(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return symbol;
}

bool FreeLibrary(HMODULE module) {
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  return dlclose(module) == 0;
}

bool FreeLibraryUnmaps() {
  return kKeepLoaded == 0;
}

std::string GetLoadErrorText() {
  return t_loadError;
}

}  // namespace platform
