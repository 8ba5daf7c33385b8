#include "foundation/util/mount_points.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/folders.h"
#include "platform/mounts.h"

namespace foundation {
namespace {

std::string WithSeparator(std::string path) {
  if (path.empty() || path.back() != '/') path += '/';
  return path;
}

}  // namespace

std::vector<std::string> MountPoints() {
  std::vector<std::string> points{"/"};
  for (const platform::MountPoint& m : platform::ListMountPoints()) {
    std::string point = WithSeparator(m.mountPoint);
    if (std::find(points.begin(), points.end(), point) == points.end()) points.push_back(point);
  }
  std::stable_sort(points.begin(), points.end(),
                   [](const auto& a, const auto& b) { return a.size() > b.size(); });
  return points;
}

std::string MountPointOf(const std::string& path) {
  if (path.empty() || path[0] != '/') return {};
  // The mount table answers for existing paths: ask for the nearest one that exists.
  std::filesystem::path probe = std::filesystem::path(path).lexically_normal();
  std::error_code ec;
  while (!std::filesystem::exists(probe, ec) && probe.has_relative_path())
    probe = probe.parent_path();
  const auto mount = platform::FindMountPoint(probe.string());
  return mount ? WithSeparator(mount->mountPoint) : std::string("/");
}

std::string VolumeLabelOf(const std::string& mountPoint) {
  const auto mount = platform::FindMountPoint(mountPoint);
  return mount ? mount->label : std::string();
}

std::string TempFolder() {
  // The platform's folder: its owner and mode are checked and a link in its place is
  // never followed, so no other user can see or plant the program's temporary files.
  std::string folder = platform::GetTempPath();
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

}  // namespace foundation
