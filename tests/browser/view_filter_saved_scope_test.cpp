// The scope one browser window leaves for the next ("StartInLastDir"): handed over through
// real windows over a real catalog, folders of JPEGs made by ImageMagick and a zip of them, folders
// gone on disk left out (or, when none is left, said so and the pictures folder taken), and damaged
// saved values read only as far as they are whole.
#include <gtest/gtest.h>

#include <QApplication>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browser/browser_frame.h"
#include "browser/viewfilter/saved_scope.h"
#include "browser/viewfilter/view_filter.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "foundation/registry/reg_key.h"
#include "model/category_manager.h"
#include "model/data_manager.h"
#include "platform/folders.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "view_filter_fixture.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

// Runs two browser windows one after the other over the same catalog and options, and checks that
// the second takes up the scope the first one left. The shared fixture builds two picture folders,
// a zip and two categories, then opens and closes windows on demand. A second fixture does without
// the window: it writes chosen values under the options key, creates a view filter over them and
// reads the scope back. Both kinds of test also look at the recorded message boxes, since a lost
// folder scope has to be told to the user. The options key is deleted before and after each test,
// so no saved scope leaks into the next one.
constexpr const char* kOptionsKey = "Software\\PicoraTest\\SavedScope";

// The two xc: images and the %d in the output name give two files, p_0.jpg and p_1.jpg, so each
// folder made here holds two pictures. An existing folder is accepted, which lets a test call this
// again to bring back a removed one. A failed ASSERT leaves this helper alone; the caller goes on.
void MakePictures(const fs::path& folder) {
  fs::create_directories(folder);
  const std::string command =
      "convert -size 64x48 xc:red xc:green -quality 90 '" + (folder / "p_%d.jpg").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// Covers whole days within one month, from 00:00:00 on the first to 23:59:59 on the last:
// Range(2004, 2, 1, 29) is all of a leap February, and Range(2011, 7, 3, 3) a single day.
catalog::CCalendarDateRange Range(WORD year, WORD month, WORD day, WORD endDay) {
  SYSTEMTIME from{year, month, 0, day, 0, 0, 0, 0}, to{year, month, 0, endDay, 23, 59, 59, 0};
  catalog::DBDateTime start, end;
  start.FromSystemTime(from);
  end.FromSystemTime(to);
  return {start, end};
}

// A null item becomes an empty path, so it shows up as a mismatch in the comparison instead of
// being dereferenced.
std::vector<std::string> Paths(const CDirRefTable& items) {
  std::vector<std::string> paths;
  for (const DirEntryRefCountPtr& item : items) paths.push_back(item ? item->GetPath() : "");
  return paths;
}

// A scope is a set of places: archives come back before plain folders.
std::vector<std::string> SortedPaths(const CDirRefTable& items) {
  std::vector<std::string> paths = Paths(items);
  std::sort(paths.begin(), paths.end());
  return paths;
}

// Flattens the ranges to start, end, start, end, so two ranges give four numbers that gtest can
// compare and print.
std::vector<std::uint64_t> Values(const std::vector<catalog::CCalendarDateRange>& ranges) {
  std::vector<std::uint64_t> values;
  for (const auto& range : ranges) {
    values.push_back(range.GetStart().Value());
    values.push_back(range.GetEnd().Value());
  }
  return values;
}

class SavedScopeTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    // Deleted before a window opens, or values left by an earlier run would be restored as if the
    // test had saved them.
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kOptionsKey);
    OpenCatalog();
    root = picora::test::MakeTempDir("saved-scope");
    for (const char* name : {"A", "B"}) MakePictures(root / name);
    // The shell changes into A first, so the archive's entries carry bare file names, and *.jpg
    // needs the pictures made just above. The zip lies beside A and not in it, which keeps A at
    // two items.
    const std::string zip =
        "cd '" + (root / "A").string() + "' && zip -q '" + (root / "C.zip").string() + "' *.jpg";
    ASSERT_EQ(std::system(zip.c_str()), 0);
    pictures = platform::GetUserFolder(platform::UserFolder::kPictures);
    // This folder is the expected fallback when no saved folder is left, so it has to exist on
    // disk.
    fs::create_directories(pictures);
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    options.GetBrowserOptions().Access()->startInLastDir = 1;
    CCategoryTree* tree = hub->GetCategoryManager()->BuildCategoryTree();
    CCategoryTreeNode* top = CCategoryTree::GetFirstChild(tree->GetRootNode());
    ASSERT_TRUE(top);
    for (const char* name : {"Sea", "Sky"}) {
      CCategoryTreeNode* node = tree->CreateNode(top, name, 0);
      ASSERT_TRUE(node);
      // Stored by value in creation order: categories[0] is Sea and categories[1] is Sky, which
      // the tests rely on.
      categories.push_back(*CCategoryTreeNode::GetCategory(node));
    }
  }
  // The window goes first, while the catalog and options it was given still exist. The key is
  // deleted last, so whatever closing the window saved is removed as well.
  void TearDown() override {
    Close();
    BrowserWindowFixture::TearDown();
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kOptionsKey);
  }
  // A window, made as the program makes one; its view filter has read the saved scope.
  void Open() {
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(900, 600);
    browser->ShowFirstTime();
  }
  void Close() { CloseWindow(browser); }
  DirEntryRefCountPtr Item(const fs::path& path) { return hub->GetItem(path.string()); }
  CViewFilter* Filter() const { return browser->GetViewFilter(); }
  CDirRefTable ScopeFolders() const {
    CDirRefTable folders;
    Filter()->GetFolders(folders, true);
    return folders;
  }
  // The first window browses `folders`, then leaves.
  void LeaveFolders(const std::vector<fs::path>& folders) {
    Open();
    // The browse comes before the scope is set: view_filter_test.cpp shows that setters such as
    // SetFolders are ignored until a first browse has run.
    browser->BrowsePath("");
    CHistoryItem scope;
    for (const fs::path& folder : folders) scope.folders.push_back(Item(folder));
    scope.mode = CViewFilter::kModeFolders;
    browser->SetSelectiveScope(scope);
    Close();
  }

  app::COptions options{kOptionsKey};
  app::CPicoraColorManager colors;
  fs::path root, pictures;
  std::vector<CCategory> categories;
  std::unique_ptr<CBrowser> browser;
};

TEST_F(SavedScopeTest, TheNextWindowStartsWithTheWholeScopeOfTheLastOne) {
  Open();
  browser->BrowsePath("");
  CHistoryItem scope;
  scope.folders = {Item(root / "A"), Item(root / "B"), Item(root / "C.zip")};
  scope.dateRanges = {Range(2004, 2, 1, 29), Range(2011, 7, 3, 3)};
  scope.mode = CViewFilter::kModeSelective | CViewFilter::kModeFolders |
               CViewFilter::kModeCategories | CViewFilter::kModeCalendar;
  browser->SetSelectiveScope(scope);
  // Categories, ratings and flags are added by a second call. The assert after it makes sure this
  // call kept the folder and calendar parts of the mode, otherwise the restore below would be
  // checked against a smaller scope.
  browser->BrowseCategories(categories, 0, {5, 3}, CViewFilter::kCategoryRatings);
  ASSERT_EQ(Filter()->GetMode(), scope.mode);
  Close();

  Open();
  // Nothing has been browsed in this second window, so all that is read from here on was restored
  // while the window was being made.
  EXPECT_EQ(Filter()->GetMode(), scope.mode);
  EXPECT_EQ(SortedPaths(ScopeFolders()), SortedPaths(scope.folders));
  std::vector<CCategory> restored;
  Filter()->GetCategories(restored);
  ASSERT_EQ(restored.size(), 2u);
  EXPECT_EQ(restored[0].GetCategoryID(), categories[0].GetCategoryID());
  EXPECT_EQ(restored[1].GetName(), "Sky");
  EXPECT_EQ(Filter()->GetRatings(), (std::vector<int>{5, 3}));
  EXPECT_EQ(Filter()->GetCategoryFlags(), CViewFilter::kCategoryRatings);
  std::vector<catalog::CCalendarDateRange> ranges;
  Filter()->GetDateRanges(ranges);
  EXPECT_EQ(Values(ranges), Values(scope.dateRanges));
  EXPECT_EQ(Filter()->GetDateRangeCount(), 2);
  EXPECT_TRUE(boxes.empty());
}

TEST_F(SavedScopeTest, FoldersGoneOnDiskAreLeftOutAndNoneLeftIsSaid) {
  struct Case {
    const char* what;
    std::vector<const char*> removed;
    std::vector<std::string> scope;  // after the restore
    bool told;
  };
  const std::vector<Case> cases = {
      {"one of two gone", {"B"}, {(root / "A").string()}, false},
      {"all gone", {"A", "B"}, {pictures.string()}, true},
  };
  // Each case makes both folders anew, because the case before it has removed at least one of
  // them.
  for (const Case& c : cases) {
    for (const char* name : {"A", "B"}) MakePictures(root / name);
    LeaveFolders({root / "A", root / "B"});
    for (const char* name : c.removed) fs::remove_all(root / name);
    // Cleared after the first window has closed, so that the boxes counted below come from the
    // second window alone.
    boxes.clear();

    Open();
    EXPECT_EQ(Paths(ScopeFolders()), c.scope) << c.what;
    EXPECT_EQ(boxes, c.told ? std::vector<std::string>{resources::LoadString(29)}
                            : std::vector<std::string>{})
        << c.what;
    // The restored scope is what the window's first browse lists.
    if (!c.told) {
      browser->BrowsePath("");
      // The remaining folder A holds the two pictures from MakePictures. The fallback case skips
      // this count, since what lies in the pictures folder is not under the test's control.
      EXPECT_TRUE(PumpUntil(
          [&] { return browser->GetFileListController()->GetItemCount(true) == 2; }, 20000))
          << c.what;
    }
    Close();
  }
}

// ---------------------------------------------------------------- damaged saved values

class DamagedSavedScopeTest : public SavedScopeTest {
 protected:
  // One registry value. Empty bytes select the DWORD branch in Restore, so an empty binary value
  // cannot be expressed with this type.
  struct Value {
    const char* name;
    std::vector<BYTE> bytes;  // empty: a DWORD
    DWORD number = 0;
  };
  // A filter created over the values, as a window's creation makes it.
  std::unique_ptr<CViewFilter> Restore(const std::vector<Value>& values) {
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, kOptionsKey);
    {
      foundation::RegKey key;
      key.Open(platform::HKEY_CURRENT_USER, kOptionsKey);
      // The low three bits put folders, categories and calendar in force beside the selective
      // flag, so every case has all parts read.
      key.SetDWORD("ViewFilterMode", CViewFilter::kModeSelective | 0x7);
      for (const Value& v : values)
        if (v.bytes.empty())
          key.SetDWORD(v.name, v.number);
        else
          key.SetBinary(v.name, v.bytes.data(), DWORD(v.bytes.size()));
    }
    host = std::make_unique<view_filter_test::Host>(hub.get(), kOptionsKey);
    host->options.GetBrowserOptions().Access()->startInLastDir = 1;
    auto filter = std::make_unique<CViewFilter>();
    filter->Create(host.get(), &host->frame, false, host.get());
    return filter;
  }
  // Takes the bytes by value, so the encoded originals stay whole for the later cases.
  static std::vector<BYTE> Cut(std::vector<BYTE> bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
  }
  static std::vector<BYTE> Join(std::vector<BYTE> a, const std::vector<BYTE>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }

  std::unique_ptr<view_filter_test::Host> host;
};

TEST_F(DamagedSavedScopeTest, OnlyWholeRecordsThatAreThereComeBack) {
  const std::string a = (root / "A").string(), b = (root / "B").string();
  const auto folders = saved_scope::EncodeFolderPaths({a, b});
  // 999999 is an id with no category behind it. It sits between two real ones to show that it is
  // skipped and does not end the walk.
  const auto ids = saved_scope::EncodeIds(
      {categories[0].GetCategoryID(), 999999, categories[1].GetCategoryID()});
  const auto ratings = saved_scope::EncodeRatings({1, 4, 2});
  const std::vector<catalog::CCalendarDateRange> twoRanges = {Range(2004, 2, 1, 29),
                                                              Range(2011, 7, 3, 3)};
  const auto ranges = saved_scope::EncodeDateRanges(twoRanges);
  // A length that claims far more than the value holds.
  const std::vector<BYTE> hugeLength = {0xFF, 0xFF, 0xFF, 0x7F, '/', 't'};
  std::vector<BYTE> badMonth = ranges;
  // Each range takes 32 bytes, two 16-byte SYSTEMTIMEs, and the month is the second 16-bit field.
  // Byte 34 is thus the low byte of the second start month, and 13 names no month.
  badMonth[32 + 2] = 13;  // the second range's start month

  struct Case {
    const char* what;
    std::vector<Value> values;
    std::vector<std::string> folders;
    std::vector<std::int64_t> categoryIds;
    std::vector<int> ratings;
    // How many of twoRanges, counted from the front, are expected back.
    std::size_t ranges;
    bool told;
  };
  // Records are 8 bytes for an id, 4 for a rating and 32 for a range. Cutting ids to 23 bytes
  // leaves two whole ones, the real first and the unknown 999999, so one category returns; 9 bytes
  // of ratings leave {1, 4}. Folder values differ by kind of loss: with no folder value at all the
  // scope is simply empty, but a value that yields no folder brings the box and the pictures
  // folder.
  const std::vector<Case> cases = {
      {"whole values, counts as written",
       {{"ViewFilterSavedFolderCount", {}, 2},
        {"ViewFilterSavedFolderPIDLArraySize", {}, DWORD(folders.size())},
        {"ViewFilterSavedFolder", folders},
        {"ViewFilterSavedCatCount", {}, 3},
        {"ViewFilterSavedCat", ids},
        {"ViewFilterSavedRatingsCount", {}, 3},
        {"ViewFilterSavedRatings", ratings},
        {"ViewFilterSavedCalDateRangesCount", {}, 2},
        {"ViewFilterSavedCalDateRanges", ranges}},
       {a, b},
       {categories[0].GetCategoryID(), categories[1].GetCategoryID()},
       {1, 4, 2},
       2,
       false},
      {"counts far above the values",
       {{"ViewFilterSavedFolderCount", {}, 0xFFFFFFFF},
        {"ViewFilterSavedFolderPIDLArraySize", {}, 0xFFFFFFFF},
        {"ViewFilterSavedFolder", folders},
        {"ViewFilterSavedCatCount", {}, 0x7FFFFFFF},
        {"ViewFilterSavedCat", Cut(ids, 8)},
        {"ViewFilterSavedRatingsCount", {}, 0xFFFFFFFF},
        {"ViewFilterSavedRatings", Cut(ratings, 8)},
        {"ViewFilterSavedCalDateRangesCount", {}, 0xFFFFFFFF},
        {"ViewFilterSavedCalDateRanges", Cut(ranges, 32)}},
       {a, b},
       {categories[0].GetCategoryID()},
       {1, 4},
       1,
       false},
      {"values cut inside their last record",
       {{"ViewFilterSavedFolderCount", {}, 2},
        {"ViewFilterSavedFolderPIDLArraySize", {}, DWORD(folders.size())},
        {"ViewFilterSavedFolder", Cut(folders, folders.size() - 1)},
        {"ViewFilterSavedCatCount", {}, 3},
        {"ViewFilterSavedCat", Cut(ids, 23)},
        {"ViewFilterSavedRatingsCount", {}, 3},
        {"ViewFilterSavedRatings", Cut(ratings, 9)},
        {"ViewFilterSavedCalDateRangesCount", {}, 2},
        {"ViewFilterSavedCalDateRanges", Cut(ranges, 63)}},
       {a},
       {categories[0].GetCategoryID()},
       {1, 4},
       1,
       false},
      {"a length past the end stops the walk there",
       {{"ViewFilterSavedFolderCount", {}, 3},
        {"ViewFilterSavedFolderPIDLArraySize", {}, 100},
        {"ViewFilterSavedFolder", Join(saved_scope::EncodeFolderPaths({b}), hugeLength)}},
       {b},
       {},
       {},
       0,
       false},
      {"a range that names no date ends the ranges",
       {{"ViewFilterSavedCalDateRangesCount", {}, 2}, {"ViewFilterSavedCalDateRanges", badMonth}},
       {},
       {},
       {},
       1,
       false},
      {"nothing whole of the folders: said, the pictures folder instead",
       {{"ViewFilterSavedFolderCount", {}, 1},
        {"ViewFilterSavedFolderPIDLArraySize", {}, 6},
        {"ViewFilterSavedFolder", hugeLength}},
       {pictures.string()},
       {},
       {},
       0,
       true},
      {"a value shorter than its first length",
       {{"ViewFilterSavedFolderCount", {}, 1},
        {"ViewFilterSavedFolderPIDLArraySize", {}, 2},
        {"ViewFilterSavedFolder", {0x10, 0x00}}},
       {pictures.string()},
       {},
       {},
       0,
       true},
  };
  for (const Case& c : cases) {
    boxes.clear();
    std::unique_ptr<CViewFilter> filter = Restore(c.values);
    CDirRefTable scope;
    filter->GetFolders(scope, true);
    EXPECT_EQ(Paths(scope), c.folders) << c.what;
    std::vector<CCategory> restored;
    filter->GetCategories(restored);
    std::vector<std::int64_t> restoredIds;
    for (const CCategory& category : restored) restoredIds.push_back(category.GetCategoryID());
    EXPECT_EQ(restoredIds, c.categoryIds) << c.what;
    EXPECT_EQ(filter->GetRatings(), c.ratings) << c.what;
    std::vector<catalog::CCalendarDateRange> restoredRanges;
    filter->GetDateRanges(restoredRanges);
    // Builds the expected prefix: with c.ranges at 1 it holds the first range, so two numbers are
    // compared; at 0 both sides are empty.
    EXPECT_EQ(Values(restoredRanges),
              Values({twoRanges.begin(), twoRanges.begin() + std::ptrdiff_t(c.ranges)}))
        << c.what;
    EXPECT_EQ(boxes.size(), c.told ? 1u : 0u) << c.what;
    // The filter was created with pointers into the host, so it has to go before the host does.
    filter.reset();
    host.reset();
  }
}

}  // namespace
