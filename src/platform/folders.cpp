#include "platform/folders.h"

#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : std::string();
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (home.empty()) {
    if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) home = pw->pw_dir;
  }
  return home.empty() ? std::string("/") : home;
}

}  // namespace

bool EnsurePrivateFolder(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) return true;
  const std::filesystem::path p(path);
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
  return std::filesystem::is_directory(path, ec);
}

std::string ConfigFolder() {
  std::string folder = Env("PICORA_CONFIG_DIR");
  if (folder.empty()) {
    std::string base = Env("XDG_CONFIG_HOME");
    if (base.empty()) base = HomeFolder() + "/.config";
    folder = base + "/picora";
  }
  EnsurePrivateFolder(folder);
  return folder;
}

std::string RuntimeFolder() {
  const std::string runtime = Env("XDG_RUNTIME_DIR");
  if (runtime.empty()) return ConfigFolder();
  const std::string folder = runtime + "/picora";
  return EnsurePrivateFolder(folder) ? folder : ConfigFolder();
}

}  // namespace platform
