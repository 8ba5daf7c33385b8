#pragma once
// A small file system of the test's own (the test process has a mount namespace of its own
// where it may): a full disk, a read-only folder. Unmounted when the object goes.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

namespace create_test {

class TestTmpfs {
 public:
  TestTmpfs(const std::filesystem::path& at, const char* options, unsigned long flags = 0)
      : at_(at) {
    std::filesystem::create_directories(at);
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", flags, options) == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~TestTmpfs() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  TestTmpfs(const TestTmpfs&) = delete;
  TestTmpfs& operator=(const TestTmpfs&) = delete;
  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }

 private:
  std::filesystem::path at_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace create_test
