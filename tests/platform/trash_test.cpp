// The trash over real file systems mounted for the test (a tmpfs for the home, a ramfs beside
// it; where none can be mounted the test is skipped and says why): names with a line break,
// a '%', a blank and bytes that are no UTF-8 go to the home trash wherever the account keeps
// it, or to the trash of their own file system, and each is put back from its ".trashinfo"
// by the shared trash layout's rules, byte for byte. A file system with no trash refuses, and
// the refusal is told. Each move runs in a child process of its own: GIO reads the account's
// folders once per process.
#include "platform/trash.h"

#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "test_env.h"

namespace {

namespace fs = std::filesystem;

const std::vector<std::string>& HostileNames() {
  static const std::vector<std::string> names = {"line\nbreak.jpg",
                                                 "100%.jpg",
                                                 "%41 not an escape.jpg",
                                                 "a blank.jpg",
                                                 std::string("no utf-8 \xFF\xFE.jpg"),
                                                 "翻轉.jpg"};
  return names;
}

std::string ContentOf(std::size_t i) {
  return "picture " + std::to_string(i) + std::string(i * 37, char('a' + i));
}

// The value of a '%'-escaped Path key, as bytes; nothing when an escape is broken.
std::optional<std::string> Unescape(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const std::string hex = text.substr(i + 1, 2);
    if (!std::isxdigit(static_cast<unsigned char>(hex[0])) ||
        !std::isxdigit(static_cast<unsigned char>(hex[1])))
      return std::nullopt;
    out += char(std::stoi(hex, nullptr, 16));
    i += 2;
  }
  return out;
}

// The original path of a trashed item by the shared trash layout's rules: the "[Trash Info]" group
// first, its Path key '%'-escaped (no byte outside the allowed set left bare), relative to the
// trash's top folder when it does not start with '/', and a DeletionDate beside it.
std::optional<std::string> OriginalPath(const fs::path& info, const fs::path& topdir) {
  const std::string text = picora::test::ReadFile(info);
  if (text.rfind("[Trash Info]\n", 0) != 0) return std::nullopt;
  std::optional<std::string> path;
  bool dated = false;
  std::size_t at = text.find('\n') + 1;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    if (line.rfind("Path=", 0) == 0) {
      const std::string value = line.substr(5);
      for (const char c : value)
        if (static_cast<unsigned char>(c) >= 0x80 || c == ' ' || c == '\n') return std::nullopt;
      path = Unescape(value);
      if (path && path->front() != '/') path = (topdir / *path).string();
    }
    if (line.rfind("DeletionDate=", 0) == 0) dated = line.size() == 13 + 19 && line[23] == 'T';
  }
  return dated ? path : std::nullopt;
}

struct Account {
  const char* what;
  fs::path home;
  std::optional<fs::path> dataHome;  // XDG_DATA_HOME, or unset
  fs::path files;                    // where the items stand
  std::optional<fs::path> trash;     // where they must go; none: refused
  fs::path topdir;                   // what a relative Path is relative to
};

class Trash : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = picora::test::MakeTempDir("trash");
    for (const char* mount : {"home-fs", "other-fs", "no-trash-fs"})
      fs::create_directory(root_ / mount);
    // The home and a file system without a trash (GIO keeps none on a tmpfs that is not the
    // home's), and a ramfs that takes a trash of its own.
    if (!Mount("tmpfs", root_ / "home-fs") || !Mount("ramfs", root_ / "other-fs") ||
        !Mount("tmpfs", root_ / "no-trash-fs"))
      GTEST_SKIP() << "no file system can be mounted here (" << std::strerror(errno)
                   << "): the trash of another file system needs one of its own";
    fs::create_directories(root_ / "home-fs/home");
    fs::create_directories(root_ / "cwd");
  }
  void TearDown() override {
    for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it)
      ::umount2(it->c_str(), MNT_DETACH);
  }
  bool Mount(const char* type, const fs::path& at) {
    if (::mount(type, at.c_str(), type, 0, std::strcmp(type, "tmpfs") == 0 ? "size=8m" : "") != 0)
      return false;
    mounted_.push_back(at);
    return true;
  }

  // Moves each path to the trash in a child started afresh with the setup's account: a bit
  // per path moved.
  unsigned MoveInChild(const Account& s, const std::vector<fs::path>& paths) {
    const pid_t child = fork();
    if (child == 0) {
      ::setenv("HOME", s.home.c_str(), 1);
      if (s.dataHome)
        ::setenv("XDG_DATA_HOME", s.dataHome->c_str(), 1);
      else
        ::unsetenv("XDG_DATA_HOME");
      if (::chdir((root_ / "cwd").c_str()) != 0) _exit(255);
      unsigned moved = 0;
      for (std::size_t i = 0; i < paths.size(); ++i) {
        std::string reason;
        const bool ok = platform::MoveToTrash(paths[i].string(), &reason);
        if (ok && !reason.empty()) _exit(254);
        if (!ok && reason.empty()) _exit(253);  // a refusal always says why
        if (ok) moved |= 1u << i;
      }
      _exit(int(moved));
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return ~0u;
    return unsigned(WEXITSTATUS(status));
  }

  fs::path root_;
  std::vector<fs::path> mounted_;
};

TEST_F(Trash, HostileNamesGoToTheirTrashAndComeBackWhole) {
  const fs::path home = root_ / "home-fs/home";
  const std::string uid = std::to_string(::getuid());
  const Account setups[] = {
      {"XDG_DATA_HOME names a folder that does not exist", home, home / "missing/data",
       root_ / "home-fs/pictures", home / "missing/data/Trash", "/"},
      {"a fresh account: no ~/.local/share", home, std::nullopt, root_ / "home-fs/pictures",
       home / ".local/share/Trash", "/"},
      {"the home trash in use", home, home / "data", root_ / "home-fs/pictures",
       home / "data/Trash", "/"},
      {"another file system", home, home / "data", root_ / "other-fs/pictures",
       root_ / ("other-fs/.Trash-" + uid), root_ / "other-fs"},
      {"a file system without a trash", home, home / "data", root_ / "no-trash-fs/pictures",
       std::nullopt, "/"},
  };
  fs::create_directories(home / "data/Trash/files");
  fs::create_directories(home / "data/Trash/info");
  for (const Account& s : setups) {
    SCOPED_TRACE(s.what);
    fs::create_directories(s.files);
    std::vector<fs::path> paths;
    for (std::size_t i = 0; i < HostileNames().size(); ++i) {
      paths.push_back(s.files / HostileNames()[i]);
      picora::test::WriteFile(paths.back(), ContentOf(i));
    }
    const unsigned moved = MoveInChild(s, paths);
    const unsigned all = (1u << paths.size()) - 1;
    EXPECT_TRUE(fs::is_empty(root_ / "cwd")) << "nothing in the working folder";
    if (!s.trash) {
      EXPECT_EQ(moved, 0u) << "every item is refused, and says so";
      for (std::size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(picora::test::ReadFile(paths[i]), ContentOf(i)) << "left where it stood";
      EXPECT_EQ(std::distance(fs::directory_iterator(s.files.parent_path()), {}), 1)
          << "no trash made beside them";
      continue;
    }
    ASSERT_EQ(moved, all);
    EXPECT_TRUE(fs::is_empty(s.files));
    // Put back by the rules alone: the info file names the original, the item lies under
    // the same name in "files".
    std::size_t restored = 0;
    for (const auto& entry : fs::directory_iterator(*s.trash / "info")) {
      const std::string infoName = entry.path().filename().string();
      ASSERT_EQ(entry.path().extension(), ".trashinfo") << infoName;
      const fs::path item = *s.trash / "files" / infoName.substr(0, infoName.size() - 10);
      const std::optional<std::string> original = OriginalPath(entry.path(), s.topdir);
      ASSERT_TRUE(original) << picora::test::ReadFile(entry.path());
      ASSERT_TRUE(fs::exists(item)) << item;
      ASSERT_FALSE(fs::exists(*original));
      fs::rename(item, *original);
      fs::remove(entry.path());
      ++restored;
    }
    EXPECT_EQ(restored, paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i)
      EXPECT_EQ(picora::test::ReadFile(paths[i]), ContentOf(i)) << paths[i];
    for (const fs::path& p : paths) fs::remove(p);
  }
}

}  // namespace
