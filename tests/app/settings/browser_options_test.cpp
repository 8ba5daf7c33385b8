/*
 * Checks the browser, tree, calendar, search and properties option classes against the settings
 * store. An options object loads its values when it is constructed and writes them back when it is
 * destroyed, so the tests work by scopes: put raw values in the store, let an object live and die,
 * then read the store or build a second object. Besides plain numbers they cover the order in
 * which values are written, the defaults that texts fall back to, and two binary values, the
 * default folder and the table of property group states. Damaged binary data must lead back to the
 * defaults.
 */
#include "app/settings/browser_options.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>

#include "foundation/util/ui_helpers.h"
#include "platform/folders.h"
#include "store_helpers.h"
#include "test_env.h"

namespace app {
namespace {

using namespace app::test;

class BrowserOptionsTest : public SettingsTest {};

TEST_F(BrowserOptionsTest, Numbers) {
  using B = CBrowserOptions;
  // Each row ties a value name to the member that holds it, followed by two numbers for the check.
  // The two are independent and neither can be worked out from the other: PreviewDelay has 10 and
  // 10, while FolderTreeConfirmMove further down has 0 and 1. A new row needs both.
  CheckNumbers<B>({
      {"PreviewMode", &B::previewMode, 4, 4},
      {"PreviewDelay", &B::previewDelay, 10, 10},
      {"GetOpenDialogDefaultFilter", &B::openDialogDefaultFilter, 0, -1},
      {"StatusbarDateType", &B::statusbarDateType, 0, -1},
      {"PreviewMCI", &B::previewMCI, 0, 0},
      {"ClearHistoryOnExit", &B::clearHistoryOnExit, 0, 0},
      {"ShowArchivesInTree", &B::showArchivesInTree, 0, 0},
      {"StartInLastDir", &B::startInLastDir, 0, 0},
      {"ShowFullPathInTitle", &B::showFullPathInTitle, 0, 0},
      {"ShowOpenDialogPreview", &B::showOpenDialogPreview, 1, -1},
      {"ShowPreviewPlaceHolder", &B::showPreviewPlaceHolder, 0, 0},
      {"HotTracking", &B::hotTracking, 1, 1},
      {"InformAboutPhotoDiscs", &B::informAboutPhotoDiscs, 1, -1},
      {"InformAboutFolderExclusion", &B::informAboutFolderExclusion, 1, -1},
      {"ImageBasketDeleteFromFileSystem", &B::imageBasketDeleteFromFileSystem, 0, -1},
      {"OutputCustomFormatSelected", &B::outputCustomFormatSelected, 0, 0},
  });
  using G = CGenericOptions;
  // The member pointers belong to one class, so every options class needs a call of its own with
  // that class as the template argument.
  CheckNumbers<G>({
      {"LockContext", &G::lockContext, 1, -1},
      {"StretchWallpaper", &G::stretchWallpaper, 1, 1},
      {"ShowShellContextAsDefault", &G::showShellContextAsDefault, 0, 0},
  });
  using F = CFolderTreeOptions;
  CheckNumbers<F>({
      {"ShowFolderTreeEasySelect", &F::easySelect, 1, 1},
      {"EnableFolderTreeEasySelectTooltip", &F::easySelectTooltip, 1, 1},
      {"FolderTreeMode", &F::treeMode, 0, 0},
      {"FolderTreeConfirmMove", &F::confirmMove, 0, 1},
      {"FolderTreeShowExcludedOverlay", &F::showExcludedOverlay, 1, 1},
  });
  using K = CCategoryTreeOptions;
  CheckNumbers<K>({
      {"ShowCategoryTreeEasySelect", &K::easySelect, 1, 1},
      {"EnableCategoryTreeEasySelectTooltip", &K::easySelectTooltip, 1, 1},
      {"CategoryTreeMatchAll", &K::matchAll, 0, -1},
      {"CategoryTreeIncludeSubCategories", &K::includeSubCategories, 1, -1},
      {"CategoryConfirmDelWithAssigned", &K::confirmDelWithAssigned, 1, 1},
      {"CategoryConfirmDelWithSubDirs", &K::confirmDelWithSubDirs, 1, 1},
      {"CategoryConfirmFileRemoval", &K::confirmFileRemoval, 1, 1},
      {"CategoryExpandedStates", &K::expandedStates, 15, 15},
      {"ShowImageWellDlg", &K::showImageWellDlg, 1, 1},
      {"ShowUncategorizedDlg", &K::showUncategorizedDlg, 1, 1},
      {"ShowUnratedDlg", &K::showUnratedDlg, 1, 1},
  });
  using Cal = CCalendarViewOptions;
  CheckNumbers<Cal>({
      {"CalendarViewMode", &Cal::viewMode, 0, -1},
      {"CalendarGroupName", &Cal::groupName, 2, 2},
      {"CalendarTagName", &Cal::tagName, 18, 18},
      {"CalendarUse24HourClock", &Cal::use24HourClock, 0, 0},
      {"CalendarStartOfWeek", &Cal::startOfWeek, 0, 0},
      {"CalendarUseFileListFilters", &Cal::useFileListFilters, 0, 0},
  });
  using S = CSearchOptions;
  CheckNumbers<S>({
      {"SearchQuickFlags", &S::quickFlags, 93, -1},
      {"SearchBasicFlags", &S::basicFlags, 3, -1},
      {"SearchType", &S::searchType, 0, -1},
      {"SearchPaneFlags", &S::paneFlags, 7, -1},
      {"SearchUseBrowserSettings", &S::useBrowserSettings, 1, -1},
      {"SearchFastDBSearch", &S::fastDBSearch, 1, -1},
  });
  using P = CPropertiesOptions;
  CheckNumbers<P>({
      {"DefaultPropertyTab", &P::defaultTab, 0, 2},
      {"ExifLabelWidth", &P::labelWidth, 0, 0},
      {"ExifSummaryLabelWidth", &P::summaryLabelWidth, 0, -1},
  });
}

// The whole list of names is compared in order, so a value that is added, dropped, renamed or
// moved in a save shows up here.
TEST_F(BrowserOptionsTest, SavedOrders) {
  struct Case {
    // Builds an options object and lets it go at once; its destructor does the save that is then
    // read back.
    std::function<void()> make;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {[] { CBrowserOptions g; },
       {"PreviewMode", "ClearHistoryOnExit", "ShowArchivesInTree", "StartInLastDir",
        "ShowFullPathInTitle", "PreviewMCI", "PreviewDelay", "ShowOpenDialogPreview",
        "GetOpenDialogDefaultFilter", "ShowPreviewPlaceHolder", "HotTracking",
        "InformAboutPhotoDiscs", "InformAboutFolderExclusion", "ImageBasketDeleteFromFileSystem",
        "StatusbarDateType", "OutputCustomFormatSelected", "OutputCustomDateFormat",
        "OutputCustomTimeFormat", "DefaultFolderPIDL"}},
      {[] { CCategoryTreeOptions g; },
       {"ShowCategoryTreeEasySelect", "EnableCategoryTreeEasySelectTooltip", "CategoryTreeMatchAll",
        "CategoryTreeIncludeSubCategories", "CategoryConfirmDelWithAssigned",
        "CategoryConfirmDelWithSubDirs", "CategoryConfirmFileRemoval", "CategoryBurnImageLocation",
        "CategoryExpandedStates", "ShowImageWellDlg", "ShowUncategorizedDlg", "ShowUnratedDlg"}},
      {[] { CCalendarViewOptions g; },
       {"CalendarViewMode", "CalendarUse24HourClock", "CalendarStartOfWeek",
        "CalendarUseFileListFilters", "CalendarGroupName", "CalendarTagName", "CalendarYearTime",
        "CalendarMonthTime", "CalendarDayTime"}},
      {[] { CSearchOptions g; },
       {"SearchQuickFlags", "SearchBasicFlags", "SearchPaneFlags", "SearchType",
        "SearchUseBrowserSettings", "SearchFastDBSearch"}},
      {[] { CPropertiesOptions g; },
       {"DefaultPropertyTab", "ExifGroupPropertyStates", "ExifLabelWidth",
        "ExifSummaryLabelWidth"}},
  };
  for (const Case& c : cases) {
    // A fresh start for every class: ReadAll returns all that is stored, so values left by the
    // class before would spoil the comparison.
    SettingsTest::SetUp();
    c.make();
    EXPECT_EQ(Names(ReadAll()), c.names);
  }
}

TEST_F(BrowserOptionsTest, TextsFallBackToTheirDefaults) {
  PutString("OutputCustomDateFormat", "");
  PutString("CategoryBurnImageLocation", "");
  // A text that is present is taken as it stands, beside the two that fall back.
  PutString("CalendarMonthTime", "三月");
  {
    CBrowserOptions browser;
    EXPECT_EQ(browser.GetOutputCustomDateFormat(), "yyyy/MM/dd");
    // No time format was stored at all, so this is the default for a missing value.
    EXPECT_EQ(browser.outputTimeFormat, "HH:mm:ss");
    CCategoryTreeOptions category;
    // The fallback for the burn location is built from the user's application data folder, so it
    // is computed here rather than written out.
    EXPECT_EQ(category.burnImageLocation,
              platform::GetUserFolder(platform::UserFolder::kAppData) + "/picora");
    EXPECT_EQ(CCalendarViewOptions().monthTime, "三月");
  }
  // The objects above have been destroyed and have saved by now; a new one must still arrive at
  // the default format.
  EXPECT_EQ(CBrowserOptions().GetOutputCustomDateFormat(), "yyyy/MM/dd");
}

// The path of the default folder, or "(none)" when the list has no path. GetDefaultFolder hands
// out the same list twice, as its result and through the pointer, and the caller owns it.
std::string FolderOf(CBrowserOptions& browser) {
  foundation::LPITEMIDLIST out = nullptr;
  // One owner for both pointers: out is only compared, since freeing it as well would free the
  // list twice.
  std::unique_ptr<foundation::ITEMIDLIST, foundation::PidlDeleter> list(
      browser.GetDefaultFolder(&out));
  EXPECT_EQ(out, list.get());
  return foundation::PidlToPath(list.get()).value_or("(none)");
}

TEST_F(BrowserOptionsTest, DefaultFolder) {
  foundation::LPITEMIDLIST pictures = nullptr;
  ASSERT_TRUE(foundation::GetMyPicturesPidl(&pictures));
  const std::string picturesPath = *foundation::PidlToPath(pictures);
  // The path has been copied into a string, so the list can go.
  foundation::ShellFree(pictures);
  { CBrowserOptions browser; }
  foundation::RegKey key;
  key.OpenRead(HKEY_CURRENT_USER, kRegistryRoot);
  DWORD size = 0;
  auto data = key.GetData("DefaultFolderPIDL", &size);
  ASSERT_TRUE(data);
  // The object above was never given a folder, and it saved a single zero byte as a mark for that,
  // too short to be an item list.
  EXPECT_EQ(size, 1u);
  EXPECT_EQ(data[0], 0);
  {
    // Loading that mark and asking for the folder gives My Pictures. Asking also makes the object
    // remember it, so the destructor at the end of this block writes a real list.
    CBrowserOptions browser;
    EXPECT_EQ(FolderOf(browser), picturesPath);
  }
  // Read again, because data still holds the single byte from before that save.
  data = key.GetData("DefaultFolderPIDL", &size);
  std::unique_ptr<foundation::ITEMIDLIST, foundation::PidlDeleter> stored(
      foundation::PidlFromBytes(data.get(), size));
  EXPECT_EQ(foundation::PidlToPath(stored.get()).value_or(""), picturesPath)
      << "My Pictures is kept for the next save";

  // A folder of our own survives a save and a load.
  const auto dir = picora::test::MakeTempDir("start folder");
  {
    CBrowserOptions browser;
    std::unique_ptr<foundation::ITEMIDLIST, foundation::PidlDeleter> list(
        foundation::PathToPidl(dir.string()));
    // list is declared after browser and so is freed first, before browser's destructor saves. The
    // round trip therefore works only if SetDefaultFolder keeps a copy of its own.
    browser.SetDefaultFolder(list.get());
  }
  CBrowserOptions browser;
  EXPECT_EQ(FolderOf(browser), dir.string());
}

// A stored list that is cut short or lacks its end mark names no folder.
TEST_F(BrowserOptionsTest, DamagedDefaultFolder) {
  std::unique_ptr<foundation::ITEMIDLIST, foundation::PidlDeleter> good(
      foundation::PathToPidl(picora::test::TempRoot().string()));
  ASSERT_TRUE(good);
  // Points into good, which has to outlive the cases built from it.
  const auto* bytes = reinterpret_cast<const BYTE*>(good.get());
  // The size counts the end mark. That mark is two bytes long, so the first case takes size - 2
  // bytes to lose exactly the mark.
  const UINT size = foundation::GetPidlSize(good.get());
  foundation::LPITEMIDLIST pictures = nullptr;
  ASSERT_TRUE(foundation::GetMyPicturesPidl(&pictures));
  const std::string picturesPath = *foundation::PidlToPath(pictures);
  foundation::ShellFree(pictures);
  // The count in front claims more bytes than the array has, so a reader that trusted it would run
  // off the end.
  const BYTE overrun[] = {0xF0, 0x00, 'a', 'b', 0, 0};
  struct Case {
    const char* what;
    std::vector<BYTE> stored;
  };
  const Case cases[] = {
      {"no end mark", std::vector<BYTE>(bytes, bytes + size - 2)},
      {"cut inside an item", std::vector<BYTE>(bytes, bytes + 5)},
      {"count past the end", std::vector<BYTE>(std::begin(overrun), std::end(overrun))},
      {"one byte", {7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Starts each case from a fresh store; the object of the case before has saved its folder at
    // the end of its pass.
    SettingsTest::SetUp();
    PutBinary("DefaultFolderPIDL", c.stored.data(), static_cast<DWORD>(c.stored.size()));
    // Built after the damaged bytes are in place, since the constructor is what reads them. Every
    // case must end up at My Pictures instead of failing or naming some other folder.
    CBrowserOptions browser;
    EXPECT_EQ(FolderOf(browser), picturesPath);
  }
}

TEST_F(BrowserOptionsTest, PropertiesGroupStates) {
  CPropertiesOptions properties;
  void* block = nullptr;
  // The caller receives a copy of the table in a block made with new[] of BYTE and has to release
  // it as such, hence the cast at the delete[] below.
  properties.GetGroupStates(&block);
  ASSERT_TRUE(block);
  INT states[24];
  std::memcpy(states, block, sizeof states);
  delete[] static_cast<BYTE*>(block);
  // The table is 12 pairs of INT. The first of each pair runs from 6 to 17, so states[0] is 6 and
  // states[22] is 17; the second is 0 by default.
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(states[2 * i], 6 + i);
    EXPECT_EQ(states[2 * i + 1], 0);
  }
  states[1] = 1;
  properties.SetGroupStates(states);
  // A null table has to leave the one just set alone, which the 1 read back below confirms. A null
  // target for the copy is likewise accepted.
  properties.SetGroupStates(nullptr);
  properties.GetGroupStates(nullptr);
  // Saved by hand, because properties lives on to the end of the test and its destructor would
  // come too late for the next line.
  properties.Save();
  EXPECT_EQ(CPropertiesOptions().groupStates[1], 1);
  // Another size is not a table of ours.
  const BYTE longer[100] = {9};
  // 100 bytes, where 24 INTs take 96. The table is refused as a whole, not cut to fit: the first
  // entry is 6 and not taken from the stored bytes, and the 1 saved earlier is gone as well.
  PutBinary("ExifGroupPropertyStates", longer, sizeof longer);
  CPropertiesOptions reloaded;
  EXPECT_EQ(reloaded.groupStates[0], 6);
  EXPECT_EQ(reloaded.groupStates[1], 0);
}

}  // namespace
}  // namespace app
