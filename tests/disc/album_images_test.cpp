// The album's reduced pictures: the size each fits its box at, and names that never meet a
// file already in the album folder.
#include "disc/wizard/album_images.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using disc::AlbumSize;

TEST(AlbumImages, FitKeepsProportionsWithinTheBox) {
  const struct {
    int width, height;
    AlbumSize box;
    int outWidth, outHeight;
    bool scaled;
  } cases[] = {
      {3000, 2000, {640, 480}, 640, 426, true},
      {2000, 3000, {640, 480}, 320, 480, true},
      {80, 60, {100, 100}, 80, 60, false},
      {100, 100, {100, 100}, 100, 100, false},
      {-4000, 300, {100, 100}, 100, 7, true},  // negative heights of bottom-up pages count whole
      {10000, 1, {100, 100}, 100, 1, true},    // never below one pixel
      {1, 10000, {100, 100}, 1, 100, true},
      {640, 480, {0, 0}, 1, 1, true},  // a box of nothing is one pixel
  };
  for (const auto& c : cases) {
    bool scaled = !c.scaled;
    const AlbumSize out = disc::FitAlbumImage(c.width, c.height, c.box, scaled);
    EXPECT_EQ(out.width, c.outWidth) << c.width << "x" << c.height;
    EXPECT_EQ(out.height, c.outHeight) << c.width << "x" << c.height;
    EXPECT_EQ(scaled, c.scaled) << c.width << "x" << c.height;
  }
}

TEST(AlbumImages, NamesNeverMeetAFileThere) {
  char pattern[] = "/tmp/album_images_XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path dir = pattern;
  const std::string folder = dir.string();
  const auto take = [&](const std::string& path) {
    picora::test::WriteFile(path, "x");
    return fs::path(path).filename().string();
  };
  // Two sources of one name from different folders, and a picture of another format.
  EXPECT_EQ(take(disc::AlbumImagePath(folder, "photo.jpg", "JPG", false)), "photo.jpg");
  EXPECT_EQ(take(disc::AlbumImagePath(folder, "photo.jpg", "JPG", false)), "photo_01.jpg");
  EXPECT_EQ(take(disc::AlbumImagePath(folder, "photo.jpg", "jpg", true)), "Thumb_photo.jpg");
  EXPECT_EQ(take(disc::AlbumImagePath(folder, "photo.jpg", "jpg", true)), "Thumb_photo_01.jpg");
  EXPECT_EQ(take(disc::AlbumImagePath(folder, "photo.tif", "jpg", false)), "photo_02.jpg");
  EXPECT_EQ(take(disc::AlbumImagePath(folder, "no extension", "jpg", false)), "no extension.jpg");
  EXPECT_EQ(take(disc::AlbumImagePath(folder, "a.b.png", "jpg", false)), "a.b.jpg");
  // A dangling link takes its name as well as a file does.
  fs::create_symlink(dir / "nowhere", dir / "link.jpg");
  EXPECT_EQ(disc::AlbumImagePath(folder, "link.png", "jpg", false), folder + "/link_01.jpg");
  fs::remove_all(dir);
}

}  // namespace
