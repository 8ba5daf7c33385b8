/*
 * Asks the process's one ItemIconList which index a file name and folder flag lead to, and which
 * icon names stand behind an index. Both tests use the same instance, so indexes are compared with
 * one another and no fixed number is expected. Threads may ask at the same time and must get the
 * same answers.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "model/item_images_icons.h"

namespace {

TEST(ItemIconList, ItemsOfOneKindShareAnIndex) {
  ItemIconList& list = ItemIconList::Instance();
  struct Case {
    const char* a;
    bool aFolder;
    const char* b;
    bool bFolder;
    bool same;
  };
  const Case cases[] = {
      {"one.jpg", false, "two.JPG", false, true},
      {"one.jpg", false, "three.jpeg", false, true},
      {"one.jpg", false, "one.png", false, false},
      {"Photos", true, "Music.jpg", true, true},  // a folder is a folder whatever its name
      {"Photos", true, "photos.jpg", false, false},
      {"archive.zip", false, "other.zip", false, true},
      {"noextension", false, "another", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    const int a = list.IndexForName(c.a, c.aFolder);
    const int b = list.IndexForName(c.b, c.bFolder);
    EXPECT_GE(a, 0);
    EXPECT_EQ(a == b, c.same);
  }
  EXPECT_EQ(list.NamesAt(list.IndexForName("x.jpg", false)),
            (std::vector<std::string>{"image-jpeg", "image-x-generic"}));
  EXPECT_EQ(list.NamesAt(list.IndexForName("x", true))[0], "folder");
  EXPECT_TRUE(list.NamesAt(-1).empty());
  // Count() is one past the last index, so together with -1 both ends are covered: such an index
  // gives no names and a null icon.
  EXPECT_TRUE(list.NamesAt(list.Count()).empty());
  EXPECT_TRUE(list.IconAt(list.Count()).isNull());
}

// The tree's workers and the thumbnail threads ask for indexes at the same time.
TEST(ItemIconList, IndexesAgreeAcrossThreads) {
  ItemIconList& list = ItemIconList::Instance();
  const char* names[] = {"a.gif", "b.tif", "c.mp4", "d.txt", "e.webp", "f.bmp"};
  std::vector<std::vector<int>> seen(4);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      // Each thread appends to its own inner vector, and the outer one has its four slots before
      // the first thread starts, so the test needs no lock.
      for (const char* n : names) seen[std::size_t(t)].push_back(list.IndexForName(n, false));
    });
  for (auto& t : threads) t.join();
  for (int t = 1; t < 4; ++t) EXPECT_EQ(seen[std::size_t(t)], seen[0]);
}

}  // namespace
