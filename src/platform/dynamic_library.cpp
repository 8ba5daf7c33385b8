#include "platform/dynamic_library.h"

#include <dlfcn.h>

#include "platform/last_error.h"

namespace platform {
namespace {
thread_local std::string t_loadError;

void Fail(DWORD error) {
  const char* text = dlerror();
  t_loadError = text ? text : "";
  SetLastError(error);
}
}  // namespace

HMODULE LoadLibrary(const std::string& path) {
  dlerror();
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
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

std::string GetLoadErrorText() {
  return t_loadError;
}

}  // namespace platform
