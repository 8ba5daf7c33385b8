#include "platform/disc_burner.h"

#include <dlfcn.h>

namespace platform {
namespace {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kKeepBurnerLoaded = RTLD_NODELETE;
#else
constexpr int kKeepBurnerLoaded = 0;
#endif
}  // namespace

bool CanLoadDiscBurner(const char* soname) {
  if (soname == nullptr || *soname == '\0') return false;
  // Loaded lazily and locally: only its presence is asked, nothing of it is called here.
  // Sanitizer builds keep it mapped, as they keep plug-ins: the leak checker crashes on the
  // thread-local storage of a library unloaded before the process ends, and the race checker
  // ends the process when a library its suppressions name is unloaded.
  void* handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL | kKeepBurnerLoaded);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

bool IsDiscBurningAvailable() {
  static const bool available = CanLoadDiscBurner("libburn.so.4");
  return available;
}

}  // namespace platform
