// Copying a run of bytes from one file's position into another's, at the same place within a
// page (in the kernel) or at another (through the buffer): the bytes arrive in order, no more
// than asked, and a source that ends first says how far it came.
#include "platform/new_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "test_env.h"

namespace {

TEST(ByteCopier, CopiesTheBytesAskedForWhereverTheyLand) {
  std::string source;
  for (int i = 0; i < 3 * 4096 + 123; ++i) source += char('a' + i % 26);
  const struct {
    std::size_t before;  // bytes written to the target first
    std::size_t skip;    // bytes of the source passed over first
    std::uint64_t length;
    std::int64_t copied;
  } cases[] = {
      {0, 0, source.size(), std::int64_t(source.size())},
      {4096, 0, 5000, 5000},
      {6, 0, source.size(), std::int64_t(source.size())},  // another place within a page
      {6, 10, 100, 100},
      {0, 10, source.size(), std::int64_t(source.size() - 10)},  // the source ends first
      {6, 0, source.size() + 50, std::int64_t(source.size())},
      {0, 0, 0, 0},
  };
  const auto folder = picora::test::MakeTempDir("copier");
  picora::test::WriteFile(folder / "source", source);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " " + std::to_string(c.skip) + " " +
                 std::to_string(c.length));
    const int in = ::open((folder / "source").c_str(), O_RDONLY);
    const int out = ::open((folder / "target").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_TRUE(in >= 0 && out >= 0);
    const std::string header(c.before, '#');
    ASSERT_TRUE(platform::WriteAll(out, header.data(), header.size()));
    ASSERT_EQ(::lseek(in, off_t(c.skip), SEEK_SET), off_t(c.skip));
    platform::ByteCopier copier;
    EXPECT_EQ(copier.Copy(in, out, c.length), c.copied);
    ::close(in);
    ::close(out);
    EXPECT_TRUE(picora::test::ReadFile(folder / "target") ==
                header + source.substr(c.skip, std::size_t(c.copied)));
  }
}

}  // namespace
