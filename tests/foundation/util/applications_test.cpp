/*
 * Checks how the application look-up merges MIME associations from several lists and how a desktop
 * file id maps to a path. The fixture builds a private tree of data and config folders, points the
 * XDG variables at it and puts the old values back afterwards. The test then writes the lists and
 * compares the ids found, order included.
 */
#include "foundation/util/applications.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fresh_process.h"
#include "test_env.h"

namespace foundation {
namespace {

namespace fs = std::filesystem;
using picora::test::MakeTempDir;
using picora::test::WriteFile;

// Points the data and config folders at fresh ones for the association look-ups.
class MimeAppsTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = MakeTempDir("xdg");
    Set("XDG_DATA_HOME", root_ / "data");
    Set("XDG_CONFIG_HOME", root_ / "config");
    Set("XDG_DATA_DIRS", root_ / "system");
    Set("XDG_CONFIG_DIRS", root_ / "etc");
    for (const char* id : {"a.desktop", "b.desktop", "c.desktop", "d.desktop"})
      WriteFile(root_ / "data/applications" / id,
                "[Desktop Entry]\nType=Application\nName=X\nExec=true\n");
    // A file in a subfolder gets an id with the folder joined by a dash, so this one is looked up
    // as vendor-e.desktop.
    WriteFile(root_ / "system/applications/vendor/e.desktop",
              "[Desktop Entry]\nType=Application\nName=E\nExec=true\n");
  }
  void TearDown() override {
    for (auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }
  void Set(const char* name, const fs::path& value) {
    const char* old = std::getenv(name);
    // An unset variable is kept as nullopt, apart from an empty one, so that TearDown can unset it
    // again.
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    ::setenv(name, value.c_str(), 1);
  }
  fs::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(MimeAppsTest, DefaultsThenAddedThenCacheWithoutRemoved) {
  if (!picora::test::InFreshProcess()) return;
  WriteFile(root_ / "config/mimeapps.list",
            "[Default Applications]\nimage/png=c.desktop;missing.desktop;\n"
            "[Added Associations]\nimage/png=a.desktop;c.desktop;\n"
            "[Removed Associations]\nimage/png=b.desktop;\n");
  WriteFile(root_ / "data/applications/mimeinfo.cache",
            "[MIME Cache]\nimage/png=b.desktop;d.desktop;vendor-e.desktop;\n");
  // c comes from the defaults, where missing.desktop drops out for having no file; a is added,
  // while the repeated c is not listed twice; the cache then gives d and vendor-e, its b being
  // removed.
  EXPECT_EQ(FindApplicationsForMimeType("image/png"),
            (std::vector<std::string>{"c.desktop", "a.desktop", "d.desktop", "vendor-e.desktop"}));
  EXPECT_EQ(FindDesktopFile("vendor-e.desktop"),
            (root_ / "system/applications/vendor/e.desktop").string());
  EXPECT_FALSE(FindDesktopFile("../a.desktop"));
  EXPECT_TRUE(FindApplicationsForMimeType("image/gif").empty());
}

}  // namespace
}  // namespace foundation
