#include "app/options_dialog/options_dlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <functional>
#include <map>

#include "../settings/store_helpers.h"
#include "foundation/util/window_helpers.h"
#include "resources/strings.h"
#include "ui/controls/buttons.h"
#include "ui/data_exchange.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/page_host.h"

namespace app {
namespace {

using namespace app::test;

// What the stand-in pages did, by page id.
struct PageLog {
  int loads = 0;
  int saves = 0;
  // Set by a test, unlike the counters: while true, the page with this id refuses to validate.
  bool failValidate = false;
};
// Shared by all the tests in the program, so SetUp empties it. Indexing adds a zeroed entry, so
// asking about a page that never loaded gives 0 and needs no check first.
std::map<UINT, PageLog>& Log() {
  static std::map<UINT, PageLog> log;
  return log;
}

// A page with one check box over one browser setting; its defaults check it.
template <UINT Id, int CBrowserOptions::*Field, DWORD Bits>
class SwitchPage : public COptionsDlgTemplate {
 public:
  explicit SwitchPage(const OptionsPageContext& context)
      : COptionsDlgTemplate(ui::tpl::Template(Id).Child().Row(ui::tpl::Check(kBox, "開關")), 0,
                            context.options) {}
  // The box of page 126 is control 4126. Toggle and the help test work out the same sum, so they
  // must change together with this.
  static constexpr UINT kBox = 4000 + Id;
  void Load() override {
    ++Log()[Id].loads;
    // loaded_ keeps the value as read, so that Save can tell a real change from a page that was
    // merely shown.
    value_ = loaded_ = Read(GetOptions()->GetBrowserOptions(), Field) != 0;
  }
  void Save() override {
    // Counted before the comparison: a page that was saved but had nothing to write still shows
    // one save.
    ++Log()[Id].saves;
    if (value_ != loaded_) Write(GetOptions()->GetBrowserOptions(), Field, value_ ? 1 : 0);
  }
  // Leaves loaded_ alone, so a setting that was already on still compares equal and Save writes
  // nothing.
  void SetDefaults() override { value_ = true; }
  bool Validate() override { return !Log()[Id].failValidate; }
  // Gives its bits whether or not the box changed, and adds them to the caller's mask as well.
  // Leaving out the pages that changed nothing is therefore up to the dialog, which is what the
  // mask checks below test.
  DWORD GetChangeFlags(DWORD& mask) override { return mask |= Bits; }
  void DoDataExchange(ui::DataExchange& dx) override { dx.Check(kBox, value_); }

 private:
  bool value_ = false;
  bool loaded_ = false;
};

using B = CBrowserOptions;
// Each row gives the page id, the parent page id (0 for a top-level page), the condition for
// having the page, and its maker. 124 and 176 sit under 135 and share bit 0x1000, so a mask cannot
// tell which of them changed. 132 exists only on a screen with few colours.
const OptionsPageRow kTable[] = {
    {136, 0, PageCondition::Always, &MakePage<SwitchPage<136, &B::clearHistoryOnExit, 0x281>>},
    {132, 0, PageCondition::LowColorScreen,
     &MakePage<SwitchPage<132, &B::showPreviewPlaceHolder, 0x10>>},
    {126, 0, PageCondition::Always, &MakePage<SwitchPage<126, &B::showFullPathInTitle, 0x40>>},
    {135, 0, PageCondition::Always, &MakePage<SwitchPage<135, &B::hotTracking, 0x800>>},
    {124, 135, PageCondition::Always, &MakePage<SwitchPage<124, &B::startInLastDir, 0x1000>>},
    {176, 135, PageCondition::Always, &MakePage<SwitchPage<176, &B::previewMCI, 0x1000>>},
    {129, 0, PageCondition::Always,
     &MakePage<SwitchPage<129, &B::imageBasketDeleteFromFileSystem, 0x4000>>},
};

class OptionsDlgTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    Log().clear();
    // Fixes the colour depth so that page 132 is absent whatever screen the tests run on; the
    // start page test sets its own depth.
    foundation::SetScreenBitDepthOverride(24);
    previousBox_ = ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      boxes.push_back(r.text);
      return boxAnswer;
    });
  }
  void TearDown() override {
    ui::SetMessageBoxHook(previousBox_);
    foundation::SetScreenBitDepthOverride(0);
    SettingsTest::TearDown();
  }
  // The test owns the returned dialog, which ends with the test body, before TearDown and before
  // the options it points to.
  std::unique_ptr<COptionsDlg> Open(bool fromBrowser, UINT startPage = 0) {
    // As the opener does: what the window holds (its browser group, as every window's) is
    // stored before the dialog runs.
    options.GetBrowserOptions();
    options.SaveAll();
    // Taken after SaveAll, so values written merely because the store lacked them are not counted
    // as changes made by the dialog.
    baseline_ = Snapshot();
    auto dlg = std::make_unique<COptionsDlg>(nullptr, &options, nullptr, fromBrowser, kTable);
    // 0 leaves the choice of the first page to the dialog.
    if (startPage) dlg->SetStartPage(startPage);
    dlg->Create();
    return dlg;
  }
  // Answers the id of the page shown, or 0 when there is none, and checks on the way that the page
  // area and the header agree with the dialog.
  static UINT Shown(const COptionsDlg& dlg) {
    const COptionsPage* page = dlg.GetActivePage();
    if (!page) return 0;
    // The page shown is the one on the page area, under its title.
    const auto* area = dlg.GetDlgItem<ui::PageHost>(COptionsDlg::kPageAreaId);
    EXPECT_EQ(area->GetActivePage(), page);
    EXPECT_EQ(dlg.GetDlgItemText(COptionsDlg::kHeaderId), page->GetTitle());
    return page->GetPageId();
  }
  // Flips the box and not the page's value, so the dialog has to carry the new state over by data
  // exchange. The page must have been shown before, since its controls exist only from then on.
  static void Toggle(COptionsDlg& dlg, UINT pageId) {
    auto* page = dlg.GetPage(pageId);
    auto* box = page->GetDlgItem<ui::CheckBox>(4000 + pageId);
    box->SetCheck(box->GetCheck() ? 0 : 1);
  }
  static std::map<std::string, std::vector<BYTE>> Snapshot() {
    std::map<std::string, std::vector<BYTE>> values;
    // The remembered page is written after Cancel too, so its two values are left out and checked
    // separately.
    for (const auto& v : ReadAll())
      if (v.name != "LastOptionPage" && v.name != "LastOptionPageName") values[v.name] = v.data;
    return values;
  }
  // The option values stored since the dialog opened (new or different).
  std::vector<std::string> StoredOptionNames() {
    std::vector<std::string> names;
    for (const auto& [name, data] : Snapshot()) {
      const auto it = baseline_.find(name);
      if (it == baseline_.end() || it->second != data) names.push_back(name);
    }
    return names;
  }

  COptions options;
  std::vector<std::string> boxes;
  int boxAnswer = ui::IDOK;

 private:
  std::map<std::string, std::vector<BYTE>> baseline_;
  ui::MessageBoxHook previousBox_;
};

// A page given by the caller comes before the remembered one: 135 wins over 176. A page the dialog
// does not have, such as 171, or 132 on a 24-bit screen, falls back to 126 for the browser and 129
// for the viewer.
TEST_F(OptionsDlgTest, TheStartPageComesFromTheCallerTheStoreOrTheOpener) {
  struct Case {
    const char* what;
    bool fromBrowser;
    DWORD remembered;  // 0: none stored
    UINT start;
    int depth;
    UINT shown;
  } cases[] = {
      {"viewer, nothing remembered", false, 0, 0, 24, 129},
      {"browser, nothing remembered", true, 0, 0, 24, 126},
      {"remembered child page", true, 176, 0, 24, 176},
      {"caller's page wins", false, 176, 135, 24, 135},
      {"page of another dialog, browser", true, 0, 171, 24, 126},
      {"page of another dialog, viewer", false, 0, 171, 24, 129},
      {"dithering on a true-colour screen", true, 132, 0, 24, 126},
      {"dithering on a 16-bit screen", true, 132, 0, 16, 132},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each Open stores values, so the store is emptied to keep one case from feeding the next.
    foundation::DeleteRegistryTree(HKEY_CURRENT_USER, kRegistryRoot);
    if (c.remembered) PutDWORD("LastOptionPage", c.remembered);
    // Must come before Open, since the depth decides which pages the dialog is made with.
    foundation::SetScreenBitDepthOverride(c.depth);
    auto dlg = Open(c.fromBrowser, c.start);
    EXPECT_EQ(Shown(*dlg), c.shown);
    EXPECT_EQ(dlg->GetPage(132) != nullptr, c.depth == 16);
  }
  // A remembered page stored in another shape: three bytes are not read, four give a
  // number no page carries.
  foundation::SetScreenBitDepthOverride(24);
  // With its terminator "17" takes three bytes and "176" four. Read as a little-endian number
  // those four are 0x00363731, not 176, so both cases end at the browser's default page.
  for (const char* text : {"17", "176"}) {
    SCOPED_TRACE(text);
    foundation::DeleteRegistryTree(HKEY_CURRENT_USER, kRegistryRoot);
    PutString("LastOptionPage", text);
    EXPECT_EQ(Shown(*Open(true)), 126u);
  }
}

TEST_F(OptionsDlgTest, TheTreeHoldsThePagesInTableOrderWithTheirTitles) {
  auto dlg = Open(true);
  std::vector<UINT> ids;
  for (auto* page : dlg->GetPages()) ids.push_back(page->GetPageId());
  EXPECT_EQ(ids, (std::vector<UINT>{136, 126, 135, 124, 176, 129}));
  // Only the page shown has a window.
  for (auto* page : dlg->GetPages()) EXPECT_EQ(page->IsCreated(), page->GetPageId() == 126);
  auto* tree = dlg->GetDlgItem<ui::TreeCtrl>(COptionsDlg::kTreeId);
  // The top level runs 136, 126, 135, so two steps from the root reach 135, the parent of 124 and
  // 176.
  ui::HTREEITEM fileList = tree->GetNextSiblingItem(tree->GetNextSiblingItem(tree->GetRootItem()));
  ui::HTREEITEM child = tree->GetChildItem(fileList);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(reinterpret_cast<COptionsDlgTemplate*>(tree->GetItemData(child))->GetPageId(), 124u);
  EXPECT_TRUE(tree->GetItemState(fileList, ui::TVIS_EXPANDED));
}

TEST_F(OptionsDlgTest, OkWithoutAChangeAnswersCancelAndWritesOnlyTheRememberedPage) {
  auto dlg = Open(true);
  // Showing the page is enough to have it loaded, and so saved on OK.
  ASSERT_TRUE(dlg->SelectPage(135));
  dlg->OnOK();
  EXPECT_EQ(dlg->GetResult(), ui::IDCANCEL);
  EXPECT_EQ(dlg->GetChangeMask(), 0u);
  options.SaveAll();
  EXPECT_EQ(StoredOptionNames(), std::vector<std::string>{});
  EXPECT_EQ(GetDWORD("LastOptionPage"), 135u);
  // Shown pages were saved (and found nothing to write); the others never loaded.
  EXPECT_EQ(Log()[126].saves, 1);
  EXPECT_EQ(Log()[135].saves, 1);
  EXPECT_EQ(Log()[136].loads, 0);
}

TEST_F(OptionsDlgTest, OkSavesTheChangedPagesAndCollectsTheirBits) {
  auto dlg = Open(true);
  Toggle(*dlg, 126);
  ASSERT_TRUE(dlg->SelectPage(124));
  Toggle(*dlg, 124);
  ASSERT_TRUE(dlg->SelectPage(136));  // shown, not changed
  dlg->OnOK();
  EXPECT_EQ(dlg->GetResult(), ui::IDOK);
  // 0x40 comes from page 126 and 0x1000 from page 124. Page 136 was shown but left alone, so its
  // 0x281 is missing.
  EXPECT_EQ(dlg->GetChangeMask(), 0x40u | 0x1000u);
  options.SaveAll();
  EXPECT_EQ(StoredOptionNames(),
            (std::vector<std::string>{"ShowFullPathInTitle", "StartInLastDir"}));
  EXPECT_EQ(GetDWORD("ShowFullPathInTitle"), 1u);
  EXPECT_EQ(GetDWORD("StartInLastDir"), 1u);
  EXPECT_EQ(GetDWORD("LastOptionPage"), 136u);
}

TEST_F(OptionsDlgTest, ResetThenOkSavesEveryPageEvenThoseNeverShown) {
  auto dlg = Open(false);
  boxAnswer = ui::IDCANCEL;
  // Passing true asks first. Cancel must stop the reset before a page is made, which the load
  // count of a page not yet shown proves.
  dlg->ResetToDefaults(true);
  EXPECT_EQ(boxes, std::vector<std::string>{resources::LoadString(1047)});
  EXPECT_EQ(Log()[136].loads, 0) << "refused: nothing made";
  boxAnswer = ui::IDOK;
  dlg->ResetToDefaults(true);
  for (auto* page : dlg->GetPages()) EXPECT_TRUE(page->IsCreated()) << page->GetPageId();
  EXPECT_EQ(Shown(*dlg), 129u) << "reset keeps the page shown";
  dlg->OnOK();
  EXPECT_EQ(dlg->GetResult(), ui::IDOK);
  // Hot tracking was on already: that page wrote nothing and adds no bit.
  EXPECT_EQ(dlg->GetChangeMask(), 0x281u | 0x40u | 0x1000u | 0x4000u);
  options.SaveAll();
  for (const char* name : {"ClearHistoryOnExit", "ShowFullPathInTitle", "StartInLastDir",
                           "PreviewMCI", "ImageBasketDeleteFromFileSystem"})
    EXPECT_EQ(GetDWORD(name), 1u) << name;
}

TEST_F(OptionsDlgTest, AFailingPageStopsOkAndIsShownWithNothingSaved) {
  auto dlg = Open(true);
  ASSERT_TRUE(dlg->SelectPage(124));
  Toggle(*dlg, 124);
  ASSERT_TRUE(dlg->SelectPage(176));
  Toggle(*dlg, 176);
  ASSERT_TRUE(dlg->SelectPage(126));
  Toggle(*dlg, 126);
  // Set only now, because leaving a page validates it: any earlier and the move from 124 to 176
  // would have been refused.
  Log()[124].failValidate = true;  // the file list's first child; its later sibling is fine
  dlg->OnOK();
  EXPECT_EQ(Shown(*dlg), 124u);
  EXPECT_TRUE(dlg->isVisible()) << "the dialog stays open";
  // None was saved, not even the pages that validate, so validation has to finish for all of them
  // before the first save.
  for (UINT id : {126u, 124u, 176u}) EXPECT_EQ(Log()[id].saves, 0) << id;
  EXPECT_FALSE(Has("LastOptionPage"));

  // Leaving the failing page is refused too; once mended, OK goes through.
  EXPECT_FALSE(dlg->SelectPage(135));
  EXPECT_EQ(Shown(*dlg), 124u);
  Log()[124].failValidate = false;
  dlg->OnOK();
  EXPECT_EQ(dlg->GetResult(), ui::IDOK);
  EXPECT_EQ(dlg->GetChangeMask(), 0x40u | 0x1000u);
}

TEST_F(OptionsDlgTest, CancelWritesTheRememberedPageAndNothingElse) {
  auto dlg = Open(true);
  ASSERT_TRUE(dlg->SelectPage(176));
  Toggle(*dlg, 176);
  // Stands for a change that took effect while the dialog was open, which Cancel cannot take back.
  dlg->SetDetailsChanged();
  dlg->OnCancel();
  EXPECT_EQ(dlg->GetResult(), ui::IDCANCEL);
  EXPECT_TRUE(dlg->GetDetailsChanged()) << "counts after Cancel";
  EXPECT_FALSE(dlg->GetFiltersChanged());
  options.SaveAll();
  EXPECT_EQ(StoredOptionNames(), std::vector<std::string>{});
  EXPECT_EQ(GetDWORD("LastOptionPage"), 176u);
  foundation::RegKey key;
  key.OpenRead(HKEY_CURRENT_USER, kRegistryRoot);
  DWORD size = 0;
  auto name = key.GetString("LastOptionPageName", &size);
  ASSERT_NE(name, nullptr);
  // The title is stored next to the id, so the remembered page is kept both as a number and as
  // text.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.get())), dlg->GetPage(176)->GetTitle());
}

TEST_F(OptionsDlgTest, HelpOpensTheDialogsTopicAndPopUpsForControls) {
  std::vector<std::pair<UINT, std::uintptr_t>> calls;
  std::vector<DWORD> topics;
  // The handler refers to the locals above, so the previous one is put back before the test ends.
  auto previous = ui::SetHelpHandler(
      [&](QWidget* owner, const std::string& file, UINT command, std::uintptr_t data) {
        EXPECT_EQ(file, "Picora7.chm");
        // For a pop-up, data is the address of a table and differs from run to run, so 0 is
        // recorded in its place.
        calls.emplace_back(command, command == ui::HH_HELP_CONTEXT ? data : 0);
        if (command != ui::HH_HELP_CONTEXT) {
          // The pop-up names the control; its pair is in the table handed over.
          const auto* pairs = reinterpret_cast<const DWORD*>(data);
          // The table is a run of control id and topic pairs ended by a zero id.
          for (; pairs[0]; pairs += 2)
            if (pairs[0] == ui::ControlId(owner)) topics.push_back(pairs[1]);
        }
        return true;
      });
  auto dlg = Open(true);
  dlg->GetDlgItem<ui::Button>(COptionsDlg::kHelpId)->click();
  ui::HELPINFO info;
  info.item = dlg->GetPage(126)->GetDlgItem(4126);
  info.ctrlId = 4126;
  dlg->GetPage(126)->SendMessage(ui::WM_HELP, 0, LPARAM(&info));
  ui::SetHelpHandler(previous);
  EXPECT_EQ(calls, (std::vector<std::pair<UINT, std::uintptr_t>>{{ui::HH_HELP_CONTEXT, 100000},
                                                                 {ui::HH_TP_HELP_WM_HELP, 0}}));
  // The topic is the page id times 10000 plus the control id: 126 and 4126 give 1264126.
  EXPECT_EQ(topics, std::vector<DWORD>{126 * 10000 + 4126});
}

}  // namespace
}  // namespace app
