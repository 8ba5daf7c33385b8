/*
 * Derives the program's data, log and socket paths from the platform's folders and clears its
 * temporary sounds. The browser and print log getters also create the log folder; the viewer's
 * only names its path.
 */
#include "app/app_paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "foundation/util/wildcard.h"
#include "platform/folders.h"
#include "platform/state_folder.h"

namespace fs = std::filesystem;

namespace app {

std::string GetMakerAppDataFolder() {
  return platform::DataFolder();
}

std::string GetClientLogFolder() {
  return platform::StateFolder();
}

std::string BrowserClientLogPath() {
  // A failure here is dropped and the path is returned all the same, so the caller learns of it
  // only on opening the log.
  std::error_code ec;
  fs::create_directories(GetClientLogFolder(), ec);
  return GetClientLogFolder() + "/Picora7ClientDBLog.txt";
}

std::string ViewerClientLogPath() {
  return GetClientLogFolder() + "/Picora7ClientDBLog.txt";
}

std::string PrintClientLogPath() {
  std::error_code ec;
  fs::create_directories(GetClientLogFolder(), ec);
  return GetClientLogFolder() + "/Picora6ClientDBLog.txt";
}

std::string InstanceSocketPath() {
  return platform::RuntimeFolder() + "/instance.sock";
}

int RemoveTemporarySounds() {
  const std::string folder = platform::GetTempPath();
  int removed = 0;
  std::error_code ec;
  // Each increment resets ec, so a file that cannot be removed is just not counted; an unreadable
  // folder ends the loop.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!it->is_regular_file(ec) || !(foundation::MatchWildcard(name, "Zav*.wav") ||
                                      foundation::MatchWildcard(name, "Pic*.wav")))
      continue;
    if (fs::remove(it->path(), ec)) ++removed;
  }
  return removed;
}

}  // namespace app
