// A build that cannot write its movie whole fails with the file to blame, and leaves nothing
// of its own: no movie, no temporary file; a movie that stood at the output before stays.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "create/swf/flash_build_error.h"
#include "create/swf/flash_slide_show.h"
#include "swf_fixtures.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using namespace create;

// A small file system of the test's own (the process has a mount namespace of its own where
// it may); unmounted when the object goes.
class Tmpfs {
 public:
  Tmpfs(const fs::path& at, const char* options, unsigned long flags) : at_(at) {
    fs::create_directories(at);
    mounted_ = ::mount("tmpfs", at.c_str(), "tmpfs", flags, options) == 0;
    if (!mounted_) error_ = std::strerror(errno);
  }
  ~Tmpfs() {
    if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
  }
  bool Mounted() const { return mounted_; }
  const std::string& Error() const { return error_; }

 private:
  fs::path at_;
  bool mounted_ = false;
  std::string error_;
};

// Every path below `folder` (hidden ones included) with its size, in order.
std::vector<std::string> Tree(const fs::path& folder) {
  std::vector<std::string> entries;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::error_code error;
    const auto size = entry.is_regular_file(error) ? entry.file_size(error) : 0;
    entries.push_back(fs::relative(entry.path(), folder).string() + " " + std::to_string(size));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST(FlashBuildFailure, AMovieThatCannotBeWrittenWholeFailsAndLeavesNothingOfItsOwn) {
  enum Blame { kOutput, kPicture };
  struct Row {
    const char* what;
    Blame blame;
    // Makes the failure; answers the output path. `picture` is the first slide's JPEG, a
    // copy of the test's own, measured before.
    std::function<fs::path(const fs::path& folder, const fs::path& picture)> prepare;
    const char* mount = nullptr;  // options of a tmpfs at folder/"fs"
    unsigned long mountFlags = 0;
  };
  const Row rows[] = {
      {"the output folder is missing", kOutput,
       [](const fs::path& folder, const fs::path&) { return folder / "missing" / "movie.swf"; }},
      {"the output folder is a file", kOutput,
       [](const fs::path& folder, const fs::path&) {
         picora::test::WriteFile(folder / "file", "a file");
         return folder / "file" / "movie.swf";
       }},
      {"the output name is a folder", kOutput,
       [](const fs::path& folder, const fs::path&) {
         fs::create_directory(folder / "movie.swf");
         return folder / "movie.swf";
       }},
      {"a picture is missing", kPicture,
       [](const fs::path& folder, const fs::path& picture) {
         fs::remove(picture);
         return folder / "movie.swf";
       }},
      {"a picture was truncated after it was measured", kPicture,
       [](const fs::path& folder, const fs::path& picture) {
         fs::resize_file(picture, fs::file_size(picture) / 2);
         return folder / "movie.swf";
       }},
      {"a picture became a folder", kPicture,
       [](const fs::path& folder, const fs::path& picture) {
         fs::remove(picture);
         fs::create_directory(picture);
         return folder / "movie.swf";
       }},
      {"the disk is full", kOutput,
       [](const fs::path& folder, const fs::path&) { return folder / "fs" / "movie.swf"; },
       "size=64k"},
      {"the file system is read-only", kOutput,
       [](const fs::path& folder, const fs::path&) { return folder / "fs" / "movie.swf"; },
       "size=1m", MS_RDONLY},
  };
  const FlashImageInfo big = swf_test::MakeJpeg(800, 800, "plasma:fractal");
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path folder = picora::test::MakeTempDir("failure");
    std::unique_ptr<Tmpfs> tmpfs;
    if (row.mount) {
      tmpfs = std::make_unique<Tmpfs>(folder / "fs", row.mount, row.mountFlags);
      if (!tmpfs->Mounted()) {
        std::printf("[ SKIPPED  ] %s: no tmpfs can be mounted here: %s\n", row.what,
                    tmpfs->Error().c_str());
        continue;
      }
    }
    const fs::path pictures = picora::test::MakeTempDir("pictures");
    fs::copy_file(picora::test::DataPath("create/red_16x12.jpg"), pictures / "red.jpg");
    FlashImageInfo first = swf_test::Fixture("red_16x12.jpg", 16, 12);
    first.path = (pictures / "red.jpg").string();
    FlashSlideImage one(first);
    // The full disk needs a movie larger than it: a picture of its own.
    FlashSlideImage two(row.mount && big.IsValid() ? big : swf_test::Fixture("blue_8x8.jpg", 8, 8));
    FlashSlideShow show(30, 40);
    show.SetShowControls(true);
    show.AddSlide(one, nullptr);
    show.AddSlide(two, nullptr);

    const fs::path output = row.prepare(folder, first.path);
    const auto before = Tree(folder);
    try {
      show.Build(output.string());
      ADD_FAILURE() << "the build did not fail";
    } catch (const FlashBuildErrorException& e) {
      EXPECT_EQ(e.FileName(), row.blame == kOutput ? output.string() : first.path) << e.what();
      EXPECT_FALSE(e.Reason().empty());
    }
    EXPECT_EQ(Tree(folder), before) << "no movie and no temporary";
    std::error_code error;
    EXPECT_FALSE(fs::is_regular_file(output, error));
  }
}

TEST(FlashBuildFailure, AMovieThatStoodAtTheOutputStaysWhenTheNewOneFails) {
  const fs::path folder = picora::test::MakeTempDir("kept");
  const fs::path output = folder / "movie.swf";
  picora::test::WriteFile(output, "the movie of an earlier build");
  const fs::path picture = folder / "red.jpg";
  fs::copy_file(picora::test::DataPath("create/red_16x12.jpg"), picture);
  FlashImageInfo info = swf_test::Fixture("red_16x12.jpg", 16, 12);
  info.path = picture.string();
  FlashSlideImage one(info), two(swf_test::Fixture("blue_8x8.jpg", 8, 8));
  FlashSlideShow show(30, 40);
  show.AddSlide(one, nullptr);
  show.AddSlide(two, nullptr);
  fs::resize_file(picture, 10);
  EXPECT_THROW(show.Build(output.string()), FlashBuildErrorException);
  EXPECT_EQ(picora::test::ReadFile(output), "the movie of an earlier build");
  EXPECT_EQ(swf_test::FolderEntries(folder), (std::vector<std::string>{"movie.swf", "red.jpg"}));
}

// A movie whose header could not say what it holds is refused before anything is written.
TEST(FlashBuildFailure, AMovieBeyondTheHeadersFieldsIsRefused) {
  const fs::path folder = picora::test::MakeTempDir("limits");
  {
    FlashSlideShow wide(100, 3277);
    FlashSlideImage one(swf_test::Fixture("blue_8x8.jpg", 8, 8));
    FlashSlideImage two(swf_test::Fixture("red_16x12.jpg", 16, 12));
    wide.AddSlide(one, nullptr);
    wide.AddSlide(two, nullptr);
    EXPECT_THROW(wide.Build((folder / "wide.swf").string()), FlashBuildErrorException);
  }
  {
    // 60 s of transition at 255 frames per second, twice, is more than 65,535 frames.
    FlashSlideShow longShow(30, 40);
    longShow.SetFrameRate(255);
    std::vector<FlashSlideImage> pictures(3,
                                          FlashSlideImage(swf_test::Fixture("blue_8x8.jpg", 8, 8)));
    for (FlashSlideImage& p : pictures) {
      auto fade = std::make_unique<FlashImageAlphaTrans>();
      fade->SetTimes(60, 60);
      longShow.AddSlide(p, std::move(fade));
    }
    try {
      longShow.Build((folder / "long.swf").string());
      ADD_FAILURE() << "a movie of too many frames was written";
    } catch (const FlashBuildErrorException& e) {
      EXPECT_EQ(e.FileName(), (folder / "long.swf").string());
      EXPECT_NE(e.Reason().find("65,535"), std::string::npos) << e.Reason();
    }
  }
  EXPECT_TRUE(swf_test::FolderEntries(folder).empty());
}

}  // namespace
