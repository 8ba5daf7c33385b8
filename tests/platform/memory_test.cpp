#include "platform/memory.h"

#include <gtest/gtest.h>
#include <sys/sysinfo.h>

#include "test_env.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;
constexpr std::uint64_t kGiB = std::uint64_t(1) << 30;

TEST(Memory, MemoryMaxTexts) {
  struct Case {
    const char* text;
    std::uint64_t limit;
  } cases[] = {
      {"max\n", 0},   {"", 0},     {"536870912\n", 536870912},       {" 4096 \n", 4096},
      {"12abc\n", 0}, {"-5\n", 0}, {"99999999999999999999999\n", 0},  // beyond 64 bits is no limit
                                                                      // we can use
  };
  for (const Case& c : cases) EXPECT_EQ(ParseCgroupMemoryMax(c.text), c.limit) << c.text;
}

TEST(Memory, UnifiedGroupFromProcSelfCgroup) {
  EXPECT_EQ(UnifiedCgroupPath("0::/user.slice/app.scope\n"), "/user.slice/app.scope");
  // A hybrid layout lists the v1 controllers first.
  EXPECT_EQ(UnifiedCgroupPath("4:memory:/x\n1:cpu:/\n0::/\n"), "/");
  EXPECT_EQ(UnifiedCgroupPath("4:memory:/x\n1:cpu:/"), "");
  EXPECT_EQ(UnifiedCgroupPath(""), "");
}

TEST(Memory, TheSmallestLimitOnTheWayUpCounts) {
  const fs::path root = picora::test::MakeTempDir("cgroup");
  picora::test::WriteFile(root / "a/memory.max", std::to_string(4 * kGiB) + "\n");
  picora::test::WriteFile(root / "a/b/memory.max", "max\n");
  picora::test::WriteFile(root / "a/b/c/memory.max", std::to_string(6 * kGiB) + "\n");
  picora::test::WriteFile(root / "solo/memory.max", std::to_string(kGiB / 2) + "\n");
  struct Case {
    std::uint64_t total;
    const char* group;
    std::uint64_t expected;
  } cases[] = {
      {16 * kGiB, "/a/b/c", 4 * kGiB},  // the parent's limit binds the child
      {16 * kGiB, "/a/b", 4 * kGiB},
      {2 * kGiB, "/a/b/c", 2 * kGiB},  // a limit above the machine changes nothing
      {16 * kGiB, "/solo", kGiB / 2},
      {16 * kGiB, "/none/here", 16 * kGiB},  // no files: no limit
      {16 * kGiB, "/", 16 * kGiB},
      {16 * kGiB, "", 16 * kGiB},
      {16 * kGiB, "/a/../solo", 16 * kGiB},  // a path that climbs out is not followed
      {0, "/solo", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LowerToCgroupLimit(c.total, root.string(), c.group), c.expected) << c.group;
}

TEST(Memory, TheMachineAnswersAtMostItsPhysicalMemory) {
  struct sysinfo info {};
  ASSERT_EQ(sysinfo(&info), 0);
  const std::uint64_t machine = std::uint64_t(info.totalram) * info.mem_unit;
  const std::uint64_t answer = PhysicalMemoryBytes();
  EXPECT_GT(answer, 0u);
  EXPECT_LE(answer, machine);
}

TEST(Memory, MemAvailableOfMeminfoTexts) {
  struct Case {
    const char* text;
    std::uint64_t bytes;
  } cases[] = {
      {"MemTotal:       16315124 kB\nMemFree:  100 kB\nMemAvailable:   8000000 kB\n",
       8000000ull * 1024},
      {"MemAvailable: 12 kB", 12 * 1024},  // the last line without its line end
      {"MemTotal: 5 kB\n", 0},             // a kernel without the figure
      {"MemAvailable: lots kB\n", 0},
      {"MemAvailable: 12 MB\n", 0},  // a unit we do not know is not guessed
      {"MemAvailable: 99999999999999999999 kB\n", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseMemAvailable(c.text), c.bytes) << c.text;
}

TEST(Memory, AGroupsLimitLeavesOnlyItsRoom) {
  const fs::path root = picora::test::MakeTempDir("cgroup-room");
  picora::test::WriteFile(root / "a/memory.max", std::to_string(4 * kGiB) + "\n");
  picora::test::WriteFile(root / "a/memory.current", std::to_string(3 * kGiB) + "\n");
  picora::test::WriteFile(root / "a/b/memory.max", "max\n");
  picora::test::WriteFile(root / "a/b/memory.current", std::to_string(3 * kGiB) + "\n");
  picora::test::WriteFile(root / "full/memory.max", std::to_string(kGiB) + "\n");
  picora::test::WriteFile(root / "full/memory.current", std::to_string(2 * kGiB) + "\n");
  struct Case {
    std::uint64_t available;
    const char* group;
    std::uint64_t expected;
  } cases[] = {
      {8 * kGiB, "/a/b", kGiB},       // the parent's room binds the child without a limit
      {kGiB / 2, "/a", kGiB / 2},     // less free than the room: the machine's figure
      {8 * kGiB, "/full", 0},         // over its limit: no room at all
      {8 * kGiB, "/none", 8 * kGiB},  // no group files
      {8 * kGiB, "/a/../full", 8 * kGiB},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LowerToCgroupRoom(c.available, root.string(), c.group), c.expected) << c.group;
}

TEST(Memory, AvailableMemoryIsAtMostThePhysicalMemory) {
  const std::uint64_t available = AvailablePhysicalMemoryBytes();
  EXPECT_GT(available, 0u);
  EXPECT_LE(available, PhysicalMemoryBytes());
}

}  // namespace
