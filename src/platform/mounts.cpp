#include "platform/mounts.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>

#include "platform/files.h"

namespace platform {
namespace {

// Kernel file systems that are no volume a user would keep photos on.
constexpr std::array<std::string_view, 25> kPseudo = {
    "proc",     "sysfs",       "devtmpfs",        "devpts",    "cgroup", "cgroup2",    "securityfs",
    "debugfs",  "tracefs",     "pstore",          "bpf",       "mqueue", "hugetlbfs",  "configfs",
    "fusectl",  "binfmt_misc", "autofs",          "efivarfs",  "nsfs",   "rpc_pipefs", "selinuxfs",
    "squashfs", "fuse.portal", "fuse.gvfsd-fuse", "fuse.lxcfs"};

constexpr std::array<std::string_view, 17> kRemote = {
    "nfs",        "nfs4",        "cifs",        "smb3",      "smbfs",  "ncpfs",
    "afs",        "9p",          "ceph",        "glusterfs", "lustre", "davfs",
    "fuse.sshfs", "fuse.rclone", "fuse.davfs2", "fuse.s3fs", "afpfs"};

bool In(std::string_view value, const auto& set) {
  return std::find(set.begin(), set.end(), value) != set.end();
}

// Mountinfo escapes blanks and backslashes as three octal digits ("\040").
std::string UnescapeOctal(std::string_view s) {
  const auto octal = [](char c) { return c >= '0' && c <= '7'; };
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 3 < s.size() && octal(s[i + 1]) && octal(s[i + 2]) && octal(s[i + 3])) {
      out += char(((s[i + 1] - '0') << 6) | ((s[i + 2] - '0') << 3) | (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

// udev escapes label characters as "\xHH" in /dev/disk/by-label names.
std::string UnescapeHex(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    unsigned value = 0;
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] == 'x' &&
        std::from_chars(s.data() + i + 2, s.data() + i + 4, value, 16).ptr == s.data() + i + 4) {
      out += char(value);
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

std::string ReadFirstLine(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

std::string RealPath(const std::string& path) {
  char buffer[PATH_MAX];
  return ::realpath(path.c_str(), buffer) ? std::string(buffer) : std::string();
}

// A partition's "removable" flag lives on its whole disk, one folder up in sysfs.
bool IsRemovableDevice(const MountProbe& probe, unsigned major, unsigned minor) {
  const std::string dev =
      probe.sysBlock + "/" + std::to_string(major) + ":" + std::to_string(minor);
  for (const std::string& file : {dev + "/removable", dev + "/../removable"}) {
    const std::string value = ReadFirstLine(file);
    if (!value.empty()) return value == "1";
  }
  return false;
}

// The name in by-label/ or by-uuid/ whose link leads to the device.
std::string LinkNameFor(const MountProbe& probe, const char* kind, const std::string& device) {
  const std::string folder = probe.diskById + "/" + kind;
  DIR* dir = OpenFolderListing(folder);
  if (!dir) return {};
  std::string found;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    if (RealPath(folder + "/" + entry->d_name) == device) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
}

}  // namespace

UINT ClassifyMount(std::string_view fsType, std::string_view source, bool removableDevice) {
  if (In(fsType, kPseudo)) return DRIVE_UNKNOWN;
  if (fsType == "tmpfs" || fsType == "ramfs") return DRIVE_RAMDISK;
  if (In(fsType, kRemote) || fsType.substr(0, 4) == "nfs") return DRIVE_REMOTE;
  const std::string_view device =
      source.substr(source.rfind('/') == std::string_view::npos ? 0 : source.rfind('/') + 1);
  if (fsType == "iso9660" || fsType == "udf" || device.substr(0, 2) == "sr" ||
      device.substr(0, 3) == "scd")
    return DRIVE_CDROM;
  if (removableDevice) return DRIVE_REMOVABLE;
  return DRIVE_FIXED;
}

std::string VolumeSerialText(const MountPoint& mount) {
  DWORD serial = mount.serial;
  if (serial == 0) {
    struct statfs st {};
    if (::statfs(mount.mountPoint.c_str(), &st) == 0) {
      int words[2];
      static_assert(sizeof(words) == sizeof(st.f_fsid));
      std::memcpy(words, &st.f_fsid, sizeof(words));
      serial = DWORD(words[0]) ^ DWORD(words[1]);
    }
  }
  char text[16];
  std::snprintf(text, sizeof(text), "%08X", unsigned(serial));
  return text;
}

bool IsNetworkFileSystem(std::string_view fs) {
  return In(fs, kRemote) || fs == "sshfs" || fs.substr(0, 3) == "nfs";
}

std::string ServerOfSource(std::string_view source) {
  std::string_view server;
  if (source.starts_with("//") || source.starts_with("\\\\")) {
    const std::size_t end = source.find_first_of("/\\", 2);
    server = source.substr(2, end == std::string_view::npos ? std::string_view::npos : end - 2);
  } else if (source.starts_with('[')) {
    // An IPv6 address: "[addr]:/path".
    const std::size_t close = source.find(']');
    if (close == std::string_view::npos || close + 1 >= source.size() || source[close + 1] != ':')
      return {};
    server = source.substr(1, close - 1);
  } else {
    const std::size_t colon = source.find(':');
    if (colon == std::string_view::npos) return {};
    server = source.substr(0, colon);
    if (const std::size_t at = server.rfind('@'); at != std::string_view::npos)
      server = server.substr(at + 1);
  }
  std::string out(server);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return out;
}

DWORD SerialFromUuid(std::string_view uuid) {
  std::string hex;
  for (char c : uuid)
    if (std::isxdigit(static_cast<unsigned char>(c))) hex += c;
  if (hex.empty()) return 0;
  DWORD value = 0;
  const std::string first = hex.substr(0, 8);
  std::from_chars(first.data(), first.data() + first.size(), value, 16);
  return value;
}

std::vector<MountPoint> ParseMountInfo(std::string_view text, const MountProbe& probe) {
  std::vector<MountPoint> mounts;
  std::istringstream in{std::string(text)};
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::vector<std::string> f;
    for (std::string field; fields >> field;) f.push_back(field);
    // id parent major:minor root mountpoint options [optional...] - fstype source superoptions
    const auto dash = std::find(f.begin(), f.end(), "-");
    if (f.size() < 7 || dash == f.end() || dash - f.begin() < 6 || f.end() - dash < 3) continue;
    MountPoint m;
    const std::string& devno = f[2];
    const std::size_t colon = devno.find(':');
    if (colon != std::string::npos) {
      std::from_chars(devno.data(), devno.data() + colon, m.major);
      std::from_chars(devno.data() + colon + 1, devno.data() + devno.size(), m.minor);
    }
    m.root = UnescapeOctal(f[3]);
    m.mountPoint = UnescapeOctal(f[4]);
    m.fsType = UnescapeOctal(*(dash + 1));
    m.source = UnescapeOctal(*(dash + 2));
    m.pseudo = In(m.fsType, kPseudo);
    // Only block devices appear in sysfs by number; anonymous devices (0:n) never do.
    const bool removable = m.major != 0 && IsRemovableDevice(probe, m.major, m.minor);
    m.driveType = ClassifyMount(m.fsType, m.source, removable);
    if (!m.source.empty() && m.source[0] == '/') {
      const std::string device = RealPath(m.source);
      if (!device.empty()) {
        m.label = UnescapeHex(LinkNameFor(probe, "by-label", device));
        m.uuid = LinkNameFor(probe, "by-uuid", device);
        m.serial = SerialFromUuid(m.uuid);
      }
    }
    mounts.push_back(std::move(m));
  }
  return mounts;
}

namespace {

// The mount table, read and parsed again only when it changed. The kernel raises POLLPRI
// (with POLLERR) on an open mountinfo file at each change of the table, so asking with a
// poll that does not wait costs one system call where a read and the probes of every mount
// in sysfs and /dev/disk cost hundreds; file lists ask for each item they show.
class MountTableCache {
 public:
  std::vector<MountPoint> Mounts() {
    std::lock_guard lock(mutex_);
    // The file shows the table of the process that opened it: a forked child opens its own.
    if (fd_ >= 0 && pid_ != ::getpid()) {
      ::close(fd_);
      fd_ = -1;
      valid_ = false;
    }
    if (fd_ < 0) {
      fd_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
      pid_ = ::getpid();
    }
    if (fd_ < 0) return ParseMountInfo(ReadAll());  // no file to watch: read each time
    pollfd p{fd_, POLLPRI, 0};
    const bool changed = ::poll(&p, 1, 0) > 0 && (p.revents & (POLLPRI | POLLERR));
    if (changed || !valid_) {
      mounts_ = ParseMountInfo(ReadAll());
      valid_ = true;
    }
    return mounts_;
  }

 private:
  std::string ReadAll() {
    std::string text;
    if (fd_ < 0) {
      std::ifstream in("/proc/self/mountinfo");
      std::stringstream all;
      all << in.rdbuf();
      return all.str();
    }
    char block[8192];
    for (off_t at = 0;;) {
      const ssize_t n = ::pread(fd_, block, sizeof block, at);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      text.append(block, std::size_t(n));
      at += n;
    }
    return text;
  }

  std::mutex mutex_;
  int fd_ = -1;
  pid_t pid_ = 0;
  bool valid_ = false;
  std::vector<MountPoint> mounts_;
};

std::vector<MountPoint> AllMounts() {
  static MountTableCache cache;
  return cache.Mounts();
}

}  // namespace

std::vector<MountPoint> ListMountPoints() {
  std::vector<MountPoint> mounts = AllMounts();
  std::erase_if(mounts, [](const MountPoint& m) { return m.pseudo; });
  return mounts;
}

std::optional<MountPoint> FindMountPoint(const std::string& path) {
  const std::string real = RealPath(path);
  if (real.empty()) return std::nullopt;
  std::optional<MountPoint> best;
  for (MountPoint& m : AllMounts()) {
    const std::string& mp = m.mountPoint;
    const bool holds =
        mp == "/" || real == mp || (real.rfind(mp, 0) == 0 && real[mp.size()] == '/');
    // A later mount over the same or a deeper point hides the earlier one.
    if (holds && (!best || mp.size() >= best->mountPoint.size())) best = std::move(m);
  }
  return best;
}

UINT GetDriveType(const std::string& path) {
  const auto mount = FindMountPoint(path);
  return mount ? mount->driveType : DRIVE_NO_ROOT_DIR;
}

}  // namespace platform
