// The filter sheet: which pages a group admits, its tabs, the page it opens on, what it asks
// of the editor when the tab changes, and the Z key held in a page.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTabBar>
#include <QTest>

#include "editor/filters/filter_groups.h"
#include "editor/manager/filter_group_table.h"
#include "filter_test_support.h"
#include "foundation/registry/reg_key.h"
#include "platform/process_state.h"

namespace editor::test {
namespace {

// A page that is only declared: it keeps the base's SupportsFormat.
class DeclaredPage : public CListedPage {
 public:
  // The base gets an empty list in its first argument, and no override follows, so what the base
  // answers for a format is what the admission tests see.
  DeclaredPage() : CListedPage({26623, 0, {}}, ui::tpl::Template(0).Child()) {}
};

class DeclaredSheet : public CTabFilterSheet {
 public:
  // The page member is constructed before this body runs, so AdmitPage receives a finished object.
  // Whether the page gets in is settled here, once, by the format passed.
  explicit DeclaredSheet(int format) : CTabFilterSheet("Declared") { AdmitPage(&page, format); }
  DeclaredPage page;
};

class FilterSheetTest : public ::testing::Test {
 protected:
  // A last used tab or stored presets left in the registry would change which page opens and which
  // settings it loads, so each test starts with both trees gone.
  FilterSheetTest() {
    foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER, CTabFilterSheet::kLastUsedTabKey);
    foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER,
                                   "Software\\Zav Systems\\ReziZiz\\Presets");
    parent.resize(400, 500);
  }
  // The group's window in `parent`, as the editor opens it.
  void Open(IFilterBase& group) {
    // Must be set before Initialize: the callback reaches the group through this pointer to load
    // and save presets, and with null it only logs.
    cb.group = &group;
    // 40 is passed even for a sheet built for 48. The 64-bit test still finds one page afterwards,
    // so the pages admitted in the constructor are the ones that count.
    group.SetImageFormat(40);
    FilterInfo info;
    group.Initialize(&info, &cb);
    QWidget* window = nullptr;
    // A failed ASSERT returns from Open alone; the calling test carries on with its next line.
    ASSERT_EQ(group.CreateWindow(&parent, &window), 1);
    ASSERT_NE(window, nullptr);
    window->show();
  }
  // The user chooses tab `index`.
  static void ChooseTab(CTabFilterSheet& sheet, int index) {
    // Going through the Qt tab bar raises its change signal, as a click would. Choosing the tab
    // that is already current raises none.
    sheet.GetTabCtrl()->tabBar()->setCurrentIndex(index);
  }

  platform::OwnedProcessState state;
  RecordingFilterCB cb;
  QWidget parent;
};

TEST_F(FilterSheetTest, EveryFactoryKeyCreatesItsGroupThroughTheTable) {
  FilterGroupTable table;
  InstallFilterGroups(table);
  const std::pair<const char*, const char*> names[] = {{"COLOR", "Color"},
                                                       {"EXPOSURE", "Exposure"},
                                                       {"SHARPNESS", "Sharpness"},
                                                       {"NOISE", "Noise"},
                                                       {"EFFECTS", "Effects"},
                                                       {"ROTATE", "Rotate/Flip"},
                                                       {"RESIZE", "Resize"},
                                                       {"REDEYE", "Red Eye"},
                                                       {"CROP", "Crop"},
                                                       {"BUBBLETEXT", "Add Text"},
                                                       {"DISTORT", "Distort"},
                                                       {"ARTISTIC", "Artistic"},
                                                       {"USER_DEFINED", "UserDefined"},
                                                       {"EFFECTS_COLOR", "Effects Color"},
                                                       {"LIGHT", "Light"}};
  for (const auto& [key, name] : names) {
    const std::unique_ptr<IFilterBase> group = table.Create(key, 40, &cb);
    ASSERT_NE(group, nullptr) << key;
    EXPECT_EQ(group->GetName(), name);
  }
  // An unknown key gives null, not some default group.
  EXPECT_EQ(table.Create("BLUR", 40, &cb), nullptr);
  // The groups whose pages are judged pixel by pixel open at 100 % with the bar shown.
  for (const char* key : {"NOISE", "SHARPNESS"}) {
    // The results are used without a null check, which holds because the loop above has already
    // asserted that both keys create a group.
    EXPECT_EQ(table.Create(key, 40, &cb)->GetDefaultZoom(), 17);
    EXPECT_EQ(table.Create(key, 40, &cb)->GetDefaultPreviewBarState(), 1);
  }
  EXPECT_EQ(table.Create("EXPOSURE", 40, &cb)->GetDefaultZoom(), 999999);
}

TEST_F(FilterSheetTest, ExposureAdmitsThePagesThatTakeTheFormat) {
  // Automatic exposure and brightness take 24-bit and 64-bit colour and 8-bit grey; levels and
  // curves colour only.
  const struct {
    int format;
    int pages;
  } cases[] = {{40, 4}, {48, 4}, {72, 2}, {80, 0}, {136, 0}};
  for (const auto& c : cases) {
    CExposureDlg group(c.format);
    EXPECT_EQ(group.GetPageCount(), c.pages) << c.format;
    // The group's own answer has to agree with its pages: 72 admits two of the four and gives 1,
    // while 80 admits none and gives 0.
    EXPECT_EQ(group.SupportsImageFormat(c.format), c.pages > 0 ? 1 : 0) << c.format;
  }
  // A page that is only declared is never admitted, whatever the format; a slider page takes
  // 24-bit colour alone.
  for (int format : {40, 48, 72, 80, 136}) {
    // No window is needed, since the constructors do the admitting and the count can be read from
    // a temporary.
    EXPECT_EQ(DeclaredSheet(format).GetPageCount(), 0);
    EXPECT_EQ(CLightDlg(format).GetPageCount(), format == 40 ? 1 : 0);
  }
}

TEST_F(FilterSheetTest, AGroupWithoutPagesAnswersNothing) {
  DeclaredSheet group(40);
  Open(group);
  EXPECT_EQ(group.GetCurrentPage(), nullptr);
  RECT rect{0, 0, 1, 1};
  imaging::Dib source, *out = nullptr;
  int flag = 1;
  // With no page to run, the refusal shows in the return value and the result pointer stays as the
  // caller set it, so there is nothing to free.
  EXPECT_EQ(group.Apply(&source, &out, &rect, 1, 1, nullptr, 0, &flag), 0);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(group.IsModified(), 0);
  EXPECT_EQ(group.GetHelpId(), 0);
  EXPECT_EQ(group.GetDescription(0), "");
  SettingsBlob blob;
  group.WriteSettings(&blob);
  EXPECT_EQ(blob.GetData(), nullptr);
}

TEST_F(FilterSheetTest, OpensOnTheLastUsedTabWhenItExists) {
  const struct {
    DWORD stored;  // 99: none stored
    int opened;
  } cases[] = {{99, 0}, {2, 2}, {3, 3}, {5, 0}, {0xFFFFFFFF, 0}};
  // Four pages make 0 to 3 the valid tabs. 5 is past the end and 0xFFFFFFFF becomes -1 as an int,
  // so both fall back to tab 0, as does a missing value.
  for (const auto& c : cases) {
    // Clears what the previous round stored, so each case sees its own value or none.
    foundation::DeleteRegistryTree(platform::HKEY_CURRENT_USER, CTabFilterSheet::kLastUsedTabKey);
    if (c.stored != 99) StoreLastTab("CopyGroup", c.stored);
    CopySheet sheet(40);
    Open(sheet);
    EXPECT_EQ(sheet.GetTabCtrl()->GetCurSel(), c.opened) << c.stored;
    EXPECT_EQ(sheet.GetCurrentPage(), sheet.GetPage(c.opened)) << c.stored;
    EXPECT_TRUE(!sheet.GetPage(c.opened)->isHidden());
  }
}

TEST_F(FilterSheetTest, InitialisationActivatesEachPageOnceThenTheRemembered) {
  StoreLastTab("CopyGroup", 1);
  CopySheet sheet(40);
  Open(sheet);
  ASSERT_EQ(sheet.GetTabCtrl()->GetItemCount(), 4);
  EXPECT_EQ(sheet.GetTabCtrl()->GetItemText(2), "C");
  EXPECT_EQ(sheet.a.activations, 1);
  // One activation comes from the walk through all pages and one from selecting the stored tab 1.
  // A and D are only walked through, so they stay at one.
  EXPECT_EQ(sheet.b.activations, 2);
  EXPECT_EQ(sheet.d.activations, 1);
  // Only the last page's tool survives the walk through the pages.
  EXPECT_EQ(cb.Count("release tool"), 3);
  // The name comes from the page's title by way of CopyPage::Initialize. It shows that the last
  // state handed to the editor was the remembered page's, not that of D, where the walk ended.
  EXPECT_EQ(std::string(cb.lastInfo.name), "B");
}

TEST_F(FilterSheetTest, OnA64BitImageTheTabsCountAdmittedPagesOnly) {
  StoreLastTab("CopyGroup", 0);
  CopySheet sheet(48);
  Open(sheet);
  ASSERT_EQ(sheet.GetPageCount(), 1);
  // Indices run over admitted pages, so the stored 0 means D here, although D is the fourth page
  // of the sheet.
  EXPECT_EQ(sheet.GetCurrentPage(), &sheet.d);
  EXPECT_EQ(sheet.GetTabCtrl()->GetItemText(0), "D");
}

TEST_F(FilterSheetTest, ChangingTabsSavesBeforeAndRendersAfter) {
  CopySheet sheet(40);
  Open(sheet);
  // Opening has already logged its own requests; only those of the tab change are compared.
  cb.log.clear();
  ChooseTab(sheet, 2);
  // The whole sequence is compared, so order matters as well as content: both saves come before
  // the new page's state is announced, and the bar is restored before a new rendering is
  // requested.
  const std::vector<std::string> expected = {"save presets", "save bar", "state C", "restore bar",
                                             "settings changed 0"};
  EXPECT_EQ(cb.log, expected);
  EXPECT_EQ(sheet.GetCurrentPage(), &sheet.c);
  EXPECT_TRUE(sheet.a.isHidden());
  EXPECT_FALSE(sheet.c.isHidden());
  EXPECT_EQ(StoredLastTab("CopyGroup"), 2);
}

TEST_F(FilterSheetTest, SelectPageOutsideTheTableSelectsNothing) {
  CopySheet sheet(40);
  // Before the window: nothing at all.
  sheet.SelectPage(1);
  EXPECT_EQ(sheet.GetCurrentPage(), nullptr);
  Open(sheet);
  // Starting from the last page makes a wrong index visible: a fallback to tab 0 would show A
  // instead of leaving D selected.
  sheet.SelectPage(3);
  ASSERT_EQ(sheet.GetCurrentPage(), &sheet.d);
  for (int index : {4, 32, 1000, -1}) {
    sheet.SelectPage(index);
    EXPECT_EQ(sheet.GetCurrentPage(), &sheet.d) << index;
  }
}

TEST_F(FilterSheetTest, KeepOnlyCurrentPageLeavesTheSelectedOneAsTabZero) {
  CopySheet sheet(40);
  Open(sheet);
  sheet.SelectPage(2);
  sheet.KeepOnlyCurrentPage();
  EXPECT_EQ(sheet.GetTabCtrl()->GetItemCount(), 1);
  EXPECT_EQ(sheet.GetPageCount(), 1);
  EXPECT_EQ(sheet.GetTabCtrl()->GetCurSel(), 0);
  EXPECT_EQ(sheet.GetCurrentPage(), &sheet.c);
  // The dropped pages are members of the sheet and live as long as it does, so they are hidden
  // rather than deleted.
  for (CopyPage* other : {&sheet.a, &sheet.b, &sheet.d}) EXPECT_TRUE(other->isHidden());
}

TEST_F(FilterSheetTest, ApplyRunsTheCurrentPageAndForwardsItsAnswers) {
  CopySheet sheet(40);
  Open(sheet);
  sheet.SelectPage(1);
  imaging::Dib source;
  source.Create(8, 4, 24);
  RECT rect{0, 0, 8, 4};
  imaging::Dib* out = nullptr;
  int flag = 1;
  sheet.SetSourceImage(&source);
  EXPECT_EQ(sheet.b.GetSourceImage(), &source);
  ASSERT_EQ(sheet.Apply(&source, &out, &rect, 1, 2, nullptr, 0, &flag), 1);
  // Apply hands the result over to the caller, so it is owned here as soon as success is asserted.
  std::unique_ptr<imaging::Dib> owned(out);
  EXPECT_EQ(sheet.b.processed, 1);
  // The page saw the 1 that flag held, so the caller's pointer reached Process.
  EXPECT_EQ(sheet.b.lastPreviewFlag, 1);
  // Still 8 at scale 1 / 2, because CopyPage ignores the scale and copies the source whole.
  EXPECT_EQ(owned->GetWidth(), 8);
  EXPECT_EQ(sheet.GetDescription(1), "B");
  // Two different questions: the current page B takes only 40, while the group answers 1 because D
  // takes 48.
  EXPECT_EQ(sheet.PageSupportsImageFormat(48), 0);
  EXPECT_EQ(sheet.SupportsImageFormat(48), 1);
}

TEST_F(FilterSheetTest, WriteSettingsStoresTheTextWithItsNul) {
  class AbcPage : public CopyPage {
   public:
    AbcPage() : CopyPage("abc") {}
    void Serialize(std::string* text) override { *text = "abc"; }
  } page;
  SettingsBlob blob;
  ASSERT_EQ(page.WriteSettings(&blob), 1);
  int size = 0;
  const char* data = blob.GetData(&size);
  // Three characters and the NUL make 4. Counting the NUL lets the data be read as a C string, as
  // the next check does.
  EXPECT_EQ(size, 4);
  EXPECT_STREQ(data, "abc");
}

TEST_F(FilterSheetTest, HoldingZInAPageShowsTheUneditedImage) {
  CopySheet sheet(40);
  Open(sheet);
  QWidget* target = sheet.GetCurrentPage();
  cb.log.clear();
  const auto send = [&](QEvent::Type type, Qt::KeyboardModifiers mods, bool repeat) {
    QKeyEvent key(type, Qt::Key_Z, mods, "z", repeat);
    // sendEvent delivers before it returns, so the key event can live on the stack and the log can
    // be checked straight away.
    QApplication::sendEvent(target, &key);
  };
  send(QEvent::KeyPress, Qt::NoModifier, false);
  // A held key repeats its press; only the first press may switch the view, so the log must still
  // hold a single entry.
  send(QEvent::KeyPress, Qt::NoModifier, true);
  send(QEvent::KeyPress, Qt::NoModifier, true);
  EXPECT_EQ(cb.log, std::vector<std::string>{"view or edit 0"});
  // A release marked as auto-repeat does not mean the key is up. Only the real release that
  // follows may bring the edited image back.
  send(QEvent::KeyRelease, Qt::NoModifier, true);
  send(QEvent::KeyRelease, Qt::NoModifier, false);
  EXPECT_EQ(cb.log, (std::vector<std::string>{"view or edit 0", "view or edit 1"}));
  // With Ctrl or Shift the key is the page's own.
  cb.log.clear();
  send(QEvent::KeyPress, Qt::ControlModifier, false);
  send(QEvent::KeyPress, Qt::ShiftModifier, false);
  EXPECT_TRUE(cb.log.empty());
}

}  // namespace
}  // namespace editor::test
