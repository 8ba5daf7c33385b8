#include "share/server/settings/session_bus.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace share {

bool SessionBusThere() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (address && *address) return true;
  // systemd's user bus, which clients find without an address.
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  return runtime && *runtime && ::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 &&
         S_ISSOCK(st.st_mode);
}

}  // namespace share
