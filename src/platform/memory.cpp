/*
 * Reports the machine's total and available memory, lowered to what the process's control groups
 * allow. Each figure starts from the system's number and is then reduced while walking from the
 * process's own group up to the root of the hierarchy. The parsers return 0 for missing or
 * unreadable input, and for a group's limit 0 means that none applies. The files are read anew on
 * each call.
 */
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
  // Reaching the end of the file sets the stream's fail state, yet gcount still holds the bytes
  // read. Files under /proc report a size of 0, so the length has to come from reading.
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

// "536870912\n" gives 536870912, while "max", "12k" and a number too large for 64 bits all give 0.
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
    // The unified hierarchy's line starts with "0::", so "0::/a/b" gives "/a/b". Lines of other
    // hierarchies are skipped.
    if (line.substr(0, 3) == "0::") return std::string(Trimmed(line.substr(3)));
    if (eol == std::string_view::npos) break;
    procSelfCgroup.remove_prefix(eol + 1);
  }
  return {};
}

namespace {

// Calls `visit` with the folder of each group from `groupPath` up to the hierarchy's root.
// The path comes from the kernel; one that climbs out of the hierarchy is not walked.
template <class Visit>
void ForEachGroupUp(const std::string& mountRoot, const std::string& groupPath, Visit visit) {
  if (groupPath.empty() || groupPath.front() != '/' || groupPath.find("..") != std::string::npos)
    return;
  std::string path = groupPath;
  for (;;) {
    // For "/a/b" the visits are root/a/b, root/a and root. The top group adds nothing to the mount
    // root, so no doubled slash appears.
    visit(mountRoot + (path == "/" ? "" : path));
    if (path == "/") break;
    const std::size_t slash = path.find_last_of('/');
    // "/a" must become "/" and not an empty string, because the loop ends only at "/".
    path = slash == 0 ? std::string("/") : path.substr(0, slash);
  }
}

}  // namespace

std::uint64_t LowerToCgroupLimit(std::uint64_t total, const std::string& mountRoot,
                                 const std::string& groupPath) {
  // 0 means that the total is unknown, and a limit must not take its place.
  if (total == 0) return total;
  // A group's limit binds every group below it, so the smallest on the way up counts.
  ForEachGroupUp(mountRoot, groupPath, [&](const std::string& folder) {
    const std::uint64_t limit = ParseCgroupMemoryMax(ReadSmallFile(folder + "/memory.max"));
    if (limit > 0) total = std::min(total, limit);
  });
  return total;
}

std::uint64_t ParseMemAvailable(std::string_view meminfo) {
  constexpr std::string_view kKey = "MemAvailable:";
  std::size_t at = 0;
  while (at < meminfo.size()) {
    const std::size_t eol = meminfo.find('\n', at);
    std::string_view line = meminfo.substr(at, eol == std::string_view::npos ? eol : eol - at);
    // `at` moves on before the line is tested, so the `continue` below cannot read the same line
    // twice.
    at = eol == std::string_view::npos ? meminfo.size() : eol + 1;
    if (line.substr(0, kKey.size()) != kKey) continue;
    line = Trimmed(line.substr(kKey.size()));
    std::uint64_t kilobytes = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), kilobytes);
    // Only blanks and "kB" may follow the digits, because the factor 1024 below rests on that
    // unit. "MemAvailable: 2048 kB" gives 2097152.
    if (error != std::errc() ||
        Trimmed({end, std::size_t(line.data() + line.size() - end)}) != "kB")
      return 0;
    // A product beyond 64 bits would wrap to a small, believable number, so it is reported as
    // unknown.
    if (kilobytes > UINT64_MAX / 1024) return 0;
    return kilobytes * 1024;
  }
  return 0;
}

std::uint64_t LowerToCgroupRoom(std::uint64_t available, const std::string& mountRoot,
                                const std::string& groupPath) {
  ForEachGroupUp(mountRoot, groupPath, [&](const std::string& folder) {
    const std::uint64_t limit = ParseCgroupMemoryMax(ReadSmallFile(folder + "/memory.max"));
    if (limit == 0) return;
    // "memory.current" is one number; a missing one counts as nothing used.
    const std::uint64_t used = ParseCgroupMemoryMax(ReadSmallFile(folder + "/memory.current"));
    // Usage can be above the limit, for instance after the limit was lowered, and the unsigned
    // difference would then wrap to a huge value. A limit of 512 MiB with 600 MiB used leaves 0.
    available = std::min(available, limit > used ? limit - used : 0);
  });
  return available;
}

// A result of 0 can mean no room left as well as an unreadable /proc/meminfo.
std::uint64_t AvailablePhysicalMemoryBytes() {
  return LowerToCgroupRoom(ParseMemAvailable(ReadSmallFile("/proc/meminfo")), "/sys/fs/cgroup",
                           UnifiedCgroupPath(ReadSmallFile("/proc/self/cgroup")));
}

std::uint64_t PhysicalMemoryBytes() {
  struct sysinfo info {};
  if (sysinfo(&info) != 0) return 0;
  // totalram counts in units of mem_unit bytes; a unit of 0 is taken as plain bytes. The product
  // is formed in 64 bits because totalram may be only 32 bits wide.
  const std::uint64_t unit = info.mem_unit ? info.mem_unit : 1;
  const std::uint64_t total = std::uint64_t(info.totalram) * unit;
  return LowerToCgroupLimit(total, "/sys/fs/cgroup",
                            UnifiedCgroupPath(ReadSmallFile("/proc/self/cgroup")));
}

}  // namespace platform
