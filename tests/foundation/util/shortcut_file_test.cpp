// Hostile ".lnk" shortcuts: sizes their blocks declare beyond the file's bytes are refused
// before the library that reads shortcuts sees them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/util/shell_helpers.h"
#include "test_env.h"

namespace fs = std::filesystem;

namespace {

// The process's peak of address space, in kB, from /proc/self/status.
long PeakAddressSpaceKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmPeak:", 0) == 0) return std::stol(line.substr(7));
  return -1;
}

// Resolves the shortcut in a child process: 0 when refused without the child's address
// space growing by 256 MB or more, 1 when it grew, 2 when the shortcut resolved.
int ResolveInChild(const fs::path& shortcut) {
  const pid_t child = fork();
  if (child == 0) {
    const long before = PeakAddressSpaceKb();
    std::string target;
    const foundation::HRESULT rc =
        foundation::ResolveShortcut(nullptr, shortcut.string(), &target, 0, false, false);
    const long grown = PeakAddressSpaceKb() - before;
    _exit(rc == foundation::S_OK ? 2 : grown >= 256 * 1024 ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(ShortcutFile, DeclaredSizesBeyondTheFileAreRefusedBeforeTheLibrary) {
  const fs::path dir = picora::test::MakeTempDir("lnk");
  // 97 bytes whose location block declares a gigabyte: the library asked for all of it.
  const fs::path hostile = dir / "hostile.lnk";
  fs::copy_file(picora::test::DataPath("foundation/hostile_location.lnk"), hostile);
  ASSERT_EQ(fs::file_size(hostile), 97u);
  EXPECT_EQ(ResolveInChild(hostile), 0);
}

}  // namespace
