// User files are opened only when they are regular files, and never by waiting: a FIFO, a
// socket or a device named like a picture is refused at once, by the opener and by the copy
// built on it.
#include "platform/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/file_copy.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;

TEST(RegularFile, OnlyRegularFilesOpenAndNothingWaits) {
  const fs::path dir = picora::test::MakeTempDir("regular");
  picora::test::WriteFile(dir / "a.jpg", "bytes");
  ASSERT_EQ(::mkfifo((dir / "fifo.jpg").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, (dir / "sock.jpg").c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  fs::create_symlink(dir / "fifo.jpg", dir / "link.jpg");
  fs::create_symlink(dir / "a.jpg", dir / "good-link.jpg");
  fs::create_directory(dir / "folder.jpg");

  struct Case {
    const char* name;
    int error;  // 0: opens
  } cases[] = {
      {"a.jpg", 0},        {"good-link.jpg", 0},   {"fifo.jpg", EINVAL},    {"link.jpg", EINVAL},
      {"sock.jpg", ENXIO}, {"folder.jpg", EISDIR}, {"missing.jpg", ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / c.name).string();
    errno = 0;
    const int fd = platform::OpenRegularFile(path);
    EXPECT_EQ(platform::IsRegularFile(path), c.error == 0);
    if (c.error == 0) {
      ASSERT_GE(fd, 0);
      EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);  // reads block as usual
      char buffer[8] = {};
      EXPECT_EQ(::read(fd, buffer, sizeof buffer), 5);
      ::close(fd);
    } else {
      EXPECT_EQ(fd, -1);
      EXPECT_EQ(errno, c.error);
      // The copy takes only what the opener takes.
      EXPECT_NE(platform::CopyFileContents(path, (dir / "copy.jpg").string(), true, nullptr), 0);
      EXPECT_FALSE(fs::exists(dir / "copy.jpg"));
    }
  }
  // A character device is no picture either.
  EXPECT_EQ(platform::OpenRegularFile("/dev/zero"), -1);
  EXPECT_EQ(errno, EINVAL);
  ::close(sock);
}

}  // namespace
