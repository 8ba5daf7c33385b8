// The export target's checks on POSIX paths: the name rules of the catalog's exchange (the
// exported copy must stay readable where those names are refused), the lengths of this file
// system, and the mount the target lies on.
#include "maintenance/tools/export_target.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include "platform/mounts.h"
#include "plugins/plugin_manager.h"

namespace maintenance {

namespace {

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return text;
}

// The nearest folder at or above `path` that exists: the mount a new folder would be made on.
std::string ExistingAncestor(std::string path) {
  struct stat st {};
  while (!path.empty() && ::stat(path.c_str(), &st) != 0) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
  return path;
}

bool IsReadOnlyOrOptical(const std::string& path) {
  const std::string at = ExistingAncestor(path);
  if (at.empty()) return false;
  if (platform::GetDriveType(at) == platform::DRIVE_CDROM) return true;
  struct statvfs vfs {};
  return ::statvfs(at.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY) != 0;
}

// The path's last component, a trailing '/' ignored.
std::string LastComponent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

bool AnyComponentTooLong(std::string_view path) {
  std::size_t from = 0;
  while (from <= path.size()) {
    std::size_t to = path.find('/', from);
    if (to == std::string_view::npos) to = path.size();
    if (to - from > NAME_MAX) return true;
    from = to + 1;
  }
  return false;
}

}  // namespace

bool IsValidFolderName(const std::string& name) {
  static constexpr const char* kReserved[] = {"CLOCK$", "AUX",  "CON",  "NUL",  "PRN",  "COM1",
                                              "COM2",   "COM3", "COM4", "COM5", "COM6", "COM7",
                                              "COM8",   "COM9", "LPT1", "LPT2", "LPT3", "LPT4",
                                              "LPT5",   "LPT6", "LPT7", "LPT8", "LPT9"};
  for (const char* reserved : kReserved)
    if (name == reserved) return false;
  return name.find_first_of("\"*/:<>?\\|") == std::string::npos;
}

bool CheckTargetPath(const std::string& path, int& reason) {
  reason = kTargetWritable;
  if (IsReadOnlyOrOptical(path)) {
    reason = kTargetNotWritable;
    return false;
  }
  if (path.size() >= PATH_MAX || AnyComponentTooLong(path) ||
      (path != "/" && !IsValidFolderName(Upper(LastComponent(path))))) {
    reason = kTargetBadName;
    return false;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return true;
  switch (errno) {
    case ENOENT:
    case ENOTDIR:
      return true;  // to be made
    case ENAMETOOLONG:
      reason = kTargetBadName;
      return false;
    case ENOMEDIUM:
      reason = kTargetNotReady;
      return false;
    default:
      reason = kTargetInvalid;
      return false;
  }
}

void BuildImageTypeMap(plugins::PlugInManager& plugIns, catalog::ImageTypeMap& map) {
  map.clear();
  plugins::PlugInTable decoders;
  plugIns.GetDecoderPlugIns(decoders);
  for (plugins::PlugIn* plugIn : decoders) {
    if (!plugIn || (plugIn->flags.load() & plugins::PlugIn::kEnabled) == 0) continue;
    const auto info = plugIn->Info();
    if (!info) continue;
    for (const plugins::FormatEntry& format : info->formats)
      for (const std::string& extension : format.ExtensionList())
        map.emplace(Upper(extension), int(format.formatId));  // the first decoder keeps it
  }
}

}  // namespace maintenance
