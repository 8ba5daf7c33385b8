#include "platform/memory.h"

#include <sys/sysinfo.h>

#include <algorithm>
#include <charconv>
#include <fstream>

namespace platform {

namespace {

// Control-group files are a line or a few; a longer one is not what we think it is.
constexpr std::size_t kMaxSmallFile = 64 * 1024;

std::string ReadSmallFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string text(kMaxSmallFile, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(std::size_t(in.gcount()));
  return text;
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  return text;
}

}  // namespace

std::uint64_t ParseCgroupMemoryMax(std::string_view text) {
  text = Trimmed(text);
  if (text.empty() || text == "max") return 0;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

std::string UnifiedCgroupPath(std::string_view procSelfCgroup) {
  while (!procSelfCgroup.empty()) {
    const std::size_t eol = procSelfCgroup.find('\n');
    const std::string_view line = procSelfCgroup.substr(0, eol);
    if (line.substr(0, 3) == "0::") return std::string(Trimmed(line.substr(3)));
    if (eol == std::string_view::npos) break;
    procSelfCgroup.remove_prefix(eol + 1);
  }
  return {};
}

std::uint64_t LowerToCgroupLimit(std::uint64_t total, const std::string& mountRoot,
                                 const std::string& groupPath) {
  // The path comes from the kernel; one that climbs out of the hierarchy is not used.
  if (total == 0 || groupPath.empty() || groupPath.front() != '/' ||
      groupPath.find("..") != std::string::npos)
    return total;
  // A group's limit binds every group below it, so the smallest on the way up counts.
  std::string path = groupPath;
  for (;;) {
    const std::string file = mountRoot + (path == "/" ? "" : path) + "/memory.max";
    const std::uint64_t limit = ParseCgroupMemoryMax(ReadSmallFile(file));
    if (limit > 0) total = std::min(total, limit);
    if (path == "/") break;
    const std::size_t slash = path.find_last_of('/');
    path = slash == 0 ? std::string("/") : path.substr(0, slash);
  }
  return total;
}

std::uint64_t PhysicalMemoryBytes() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return 0;
  const std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
  const std::uint64_t total = std::uint64_t(info.totalram) * unit;
  return LowerToCgroupLimit(total, "/sys/fs/cgroup",
                            UnifiedCgroupPath(ReadSmallFile("/proc/self/cgroup")));
}

}  // namespace platform
