#pragma once
// How much memory the program may count on, in place of GlobalMemoryStatus: the machine's
// physical memory, lowered to the memory limit of the process's control group, since a
// container's limit and not the host's size is what the kernel enforces on us.
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Physical memory in bytes (sysinfo(2)), lowered to the cgroup v2 "memory.max" of the
// process's group or of any group above it when one is set; 0 when nothing can be read.
std::uint64_t PhysicalMemoryBytes();

// Memory the program can take now without swapping, in place of GlobalMemoryStatus's free
// physical memory: "MemAvailable" of /proc/meminfo, lowered to what the cgroup v2 limit of
// the process's group (or of a group above it) leaves, "memory.max" less "memory.current";
// 0 when nothing can be read.
std::uint64_t AvailablePhysicalMemoryBytes();

// The pieces, for tests and for callers that know their own group.
// The byte limit a "memory.max" text states; 0 for "max", an empty or a malformed text.
std::uint64_t ParseCgroupMemoryMax(std::string_view text);
// The group path of the unified hierarchy in a "/proc/self/cgroup" text (the "0::" line,
// e.g. "/user.slice/app"); empty when there is none.
std::string UnifiedCgroupPath(std::string_view procSelfCgroup);
// `total` lowered to the smallest "memory.max" found from `groupPath` up to the hierarchy
// mounted at `mountRoot` (e.g. "/sys/fs/cgroup"). `total` 0 stays 0.
std::uint64_t LowerToCgroupLimit(std::uint64_t total, const std::string& mountRoot,
                                 const std::string& groupPath);

// The "MemAvailable" figure of a /proc/meminfo text in bytes; 0 when it is missing or
// malformed.
std::uint64_t ParseMemAvailable(std::string_view meminfo);
// `available` lowered to the smallest room "memory.max" less "memory.current" leaves in the
// groups from `groupPath` up to `mountRoot`; a group without a limit leaves it as it is.
std::uint64_t LowerToCgroupRoom(std::uint64_t available, const std::string& mountRoot,
                                const std::string& groupPath);

}  // namespace platform
