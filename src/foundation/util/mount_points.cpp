#include "foundation/util/mount_points.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/folders.h"

namespace foundation {
namespace {

// mountinfo escapes blanks and a few other bytes as \ooo.
std::string Unescape(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string octal = field.substr(i + 1, 3);
      if (octal.size() == 3 && std::all_of(octal.begin(), octal.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out += char(std::strtol(octal.c_str(), nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

// udev escapes blanks and other bytes of label link names as \xHH.
std::string UnescapeHex(const std::string& name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x' && std::isxdigit((unsigned char)name[i + 2]) &&
        std::isxdigit((unsigned char)name[i + 3])) {
      out += char(std::strtol(name.substr(i + 2, 2).c_str(), nullptr, 16));
      i += 3;
      continue;
    }
    out += name[i];
  }
  return out;
}

struct Mount {
  std::string point;   // ends in '/'
  std::string device;  // major:minor
};

std::vector<Mount> ReadMounts() {
  std::vector<Mount> mounts;
  std::ifstream in("/proc/self/mountinfo");
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, point;
    if (!(fields >> id >> parent >> device >> root >> point)) continue;
    point = Unescape(point);
    if (point.empty() || point.back() != '/') point += '/';
    mounts.push_back({point, device});
  }
  if (mounts.empty()) mounts.push_back({"/", ""});
  std::stable_sort(mounts.begin(), mounts.end(),
                   [](const Mount& a, const Mount& b) { return a.point.size() > b.point.size(); });
  return mounts;
}

}  // namespace

std::vector<std::string> MountPoints() {
  std::vector<std::string> points;
  for (const Mount& m : ReadMounts()) {
    if (std::find(points.begin(), points.end(), m.point) == points.end()) points.push_back(m.point);
  }
  return points;
}

std::string MountPointOf(const std::string& path) {
  if (path.empty() || path[0] != '/') return {};
  std::string probe = path;
  if (probe.back() != '/') probe += '/';
  for (const std::string& point : MountPoints()) {
    if (probe.compare(0, point.size(), point) == 0) return point;
  }
  return "/";
}

std::string VolumeLabelOf(const std::string& mountPoint) {
  std::string wanted;
  std::string probe = mountPoint;
  if (probe.empty() || probe.back() != '/') probe += '/';
  for (const Mount& m : ReadMounts()) {
    if (m.point == probe) {
      wanted = m.device;
      break;
    }
  }
  if (wanted.empty()) return {};
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/disk/by-label", ec)) {
    struct stat st {};
    if (stat(entry.path().c_str(), &st) != 0 || !S_ISBLK(st.st_mode)) continue;
    const std::string device = std::to_string(major(st.st_rdev)) + ":" + std::to_string(minor(st.st_rdev));
    if (device == wanted) return UnescapeHex(entry.path().filename().string());
  }
  return {};
}

std::string TempFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string folder = base && *base ? base : "/tmp";
  if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  folder += "/picora-" + std::to_string(getuid());
  return platform::EnsurePrivateFolder(folder) ? folder : std::string();
}

}  // namespace foundation
