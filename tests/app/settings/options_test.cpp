#include "app/settings/options.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "store_helpers.h"

namespace app {
namespace {

using namespace app::test;

class OptionsTest : public SettingsTest {};

TEST_F(OptionsTest, GroupsAreMadeOnFirstUseAndSavedWhenTheObjectGoes) {
  {
    COptions options;
    options.SaveAll();
    EXPECT_TRUE(ReadAll().empty()) << "no group asked for, nothing written";
    auto thumbs = options.GetThumbnailOptions();
    EXPECT_EQ(thumbs, options.GetThumbnailOptions()) << "one group per object";
    EXPECT_EQ(thumbs.Access()->thumbWidth, 100);
    EXPECT_TRUE(ReadAll().empty()) << "loading writes nothing";
    foundation::RegKey key;
    EXPECT_EQ(key.OpenRead(HKEY_CURRENT_USER, kRegistryRoot), ERROR_SUCCESS)
        << "the first load made the key";
  }
  EXPECT_EQ(GetDWORD("ThumbWidth"), 100u);
  EXPECT_FALSE(Has("FLStyle")) << "the file list group was never made";
}

// The catalog's options belong to no window: its cataloguing threads ask for a group first
// at the same moment, and all must get the one group (two made at once leaked one and left a
// handle to a freed one).
TEST_F(OptionsTest, ThreadsAskingForAGroupFirstAtOnceShareOne) {
  constexpr int kThreads = 8;
  for (int round = 0; round < 20; ++round) {
    COptions options;
    std::atomic<int> ready{0};
    std::vector<CBrowserOptions*> seen(kThreads, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
      threads.emplace_back([&, t] {
        ++ready;
        while (ready.load() < kThreads) std::this_thread::yield();
        seen[std::size_t(t)] = options.GetBrowserOptions().Access().Get();
      });
    for (std::thread& thread : threads) thread.join();
    for (int t = 1; t < kThreads; ++t)
      ASSERT_EQ(seen[std::size_t(t)], seen[0]) << "round " << round << ", thread " << t;
  }
}

// Readers without a window's options take a group's defaults from a group without a store:
// it holds what a new user's group holds, and neither it nor its key ever reaches the store.
TEST_F(OptionsTest, DefaultsOfAGroupWithoutAStore) {
  PutDWORD("ThumbWidth", 160);
  PutDWORD("FLStyle", 4);
  PutDWORD("CalendarTagName", 3);
  const CThumbnailOptions& thumbs = COptionsGroup<CThumbnailOptions>::Defaults();
  const CFileListOptions& list = COptionsGroup<CFileListOptions>::Defaults();
  const CCalendarViewOptions& calendar = COptionsGroup<CCalendarViewOptions>::Defaults();
  EXPECT_EQ(thumbs.thumbWidth, 100) << "the store is not read";
  EXPECT_FLOAT_EQ(thumbs.aspect, 0.75f);
  EXPECT_EQ(list.listStyle, 0);
  EXPECT_EQ(list.highlightStyle, 2);
  EXPECT_EQ(calendar.tagName, 18);
  const auto before = ReadAll();
  const_cast<CFileListOptions&>(list).Save();
  EXPECT_EQ(Names(ReadAll()), Names(before)) << "nothing written";
  EXPECT_FALSE(Has("ThumbWidth", ""));
  EXPECT_FALSE(Has("SortReverse", ""));
}

// Window A changes a value and saves; window B loaded before and closes later. B must not
// put back its old copy of what A changed, and a value both changed ends as B saved it.
TEST_F(OptionsTest, TwoWindowsMeetOnlyWhereBothChangedAValue) {
  auto a = std::make_unique<COptions>();
  auto b = std::make_unique<COptions>();
  a->GetThumbnailOptions();
  b->GetThumbnailOptions();
  a->GetFileListOptions();
  b->GetFileListOptions();
  {
    auto access = a->GetThumbnailOptions().Access();
    access->thumbWidth = 160;
    access->spacingX = 4;
  }
  a->GetFileListOptions().Access()->listStyle = 4;
  a->SaveAll();
  {
    auto access = b->GetThumbnailOptions().Access();
    EXPECT_EQ(access->thumbWidth, 100) << "B keeps its own copy";
    access->spacingX = 8;
  }
  b.reset();
  EXPECT_EQ(GetDWORD("ThumbWidth"), 160u);
  EXPECT_EQ(GetDWORD("FLStyle"), 4u);
  EXPECT_EQ(GetDWORD("ThumbSpacingX"), 8u) << "the last save of a value both changed";
  a.reset();
  EXPECT_EQ(GetDWORD("ThumbSpacingX"), 8u) << "A saved its change already";
  COptions c;
  EXPECT_EQ(c.GetThumbnailOptions().Access()->thumbWidth, 160);
}

TEST_F(OptionsTest, AValueRemovedFromTheStoreIsWrittenAgain) {
  COptions options;
  options.GetThumbnailOptions();
  options.SaveAll();
  foundation::RegKey key;
  key.Open(HKEY_CURRENT_USER, kRegistryRoot);
  key.DeleteValue("ThumbWidth");
  options.SaveAll();
  EXPECT_EQ(GetDWORD("ThumbWidth"), 100u);
}

// Other threads read a group through its handle while the window's thread saves.
TEST_F(OptionsTest, ReadersThroughHandlesWhileSaving) {
  COptions options;
  auto thumbs = options.GetThumbnailOptions();
  auto files = options.GetFileListOptions();
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t) {
    readers.emplace_back([&, thumbs, files] {
      while (!stop.load()) {
        {
          auto access = thumbs.Access();
          if (access->thumbWidth != access->spacingX * 10) bad.fetch_add(1);
        }
        auto access = files.Access();
        if (access->GetThumbsLineCount() < 0) bad.fetch_add(1);
      }
    });
  }
  for (int i = 1; i <= 40; ++i) {
    {
      auto access = thumbs.Access();
      access->spacingX = i;
      access->thumbWidth = i * 10;
    }
    options.SaveAll();
  }
  stop = true;
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_EQ(GetDWORD("ThumbWidth"), 400u);
}

}  // namespace
}  // namespace app
