#include "platform/disc_burner.h"

#include <dlfcn.h>

namespace platform {

bool CanLoadDiscBurner(const char* soname) {
  if (soname == nullptr || *soname == '\0') return false;
  // Loaded lazily and locally: only its presence is asked, nothing of it is called here.
  void* handle = dlopen(soname, RTLD_LAZY | RTLD_LOCAL);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

bool IsDiscBurningAvailable() {
  static const bool available = CanLoadDiscBurner("libburn.so.4");
  return available;
}

}  // namespace platform
