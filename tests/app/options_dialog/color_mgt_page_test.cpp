// The colour page over the Debian profiles (icc-profiles-free and colord-data), in the
// Options dialog and standing alone, read back from the store.
#include "app/options_dialog/color_mgt_page.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <filesystem>

#include "app/settings/color_manager.h"
#include "cups_scheduler.h"
#include "page_fixture.h"
#include "platform/printers.h"
#include "test_env.h"
#include "ui/controls/combo_box.h"

namespace app {
namespace {

using namespace app::test;
namespace fs = std::filesystem;
using D = COptionsColorMgtDlg;

// Both files have the same name in different folders, so a list that kept or compared names alone
// would confuse them.
const std::string kSrgbV2 = "/usr/share/color/icc/sRGB.icc";         // icc-profiles-free
const std::string kSrgbV4 = "/usr/share/color/icc/colord/sRGB.icc";  // colord-data

// Replaces the source of the default printer with one that reads the printer member at the time of
// the call. A test can therefore set printer at any point before it opens the page.
class ColorPageTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    if (!fs::exists(kSrgbV2) || !fs::exists(kSrgbV4))
      GTEST_SKIP() << "icc-profiles-free and colord-data are needed (scripts/install-deps)";
    previousPrinter_ = SetDefaultPrinterSource([this] { return printer; });
  }
  void TearDown() override {
    // The installed source captures this fixture, so it has to be taken out before the fixture is
    // destroyed.
    SetDefaultPrinterSource(previousPrinter_);
    PageTest::TearDown();
  }
  // No value stands for a system without a default printer, which is also the state each test
  // starts in.
  std::optional<DefaultPrinterInfo> printer;

 private:
  DefaultPrinterSource previousPrinter_;
};

TEST_F(ColorPageTest, SrgbIsChosenInEveryProfileListWhenNoneIsStored) {
  D* page = Open<D>(D::kPageId);
  ASSERT_NE(page, nullptr);
  // Only the file name is compared, since either of the two sRGB files may be the one chosen.
  for (UINT id : {D::kInputListId, D::kMonitorListId, D::kPrinterListId, D::kProofProfileId})
    EXPECT_EQ(ProfileFileName(page->GetSelectedPath(id)), "sRGB.icc") << id;
  EXPECT_EQ(page->GetDlgItem<ui::ComboBox>(D::kBasicIntentId)->GetCurSel(), 0);
  EXPECT_EQ(page->GetDlgItem<ui::ComboBox>(D::kProofIntentId)->GetCurSel(), 1);
}

// Two "sRGB.icc" files (and names that begin like others) must each be stored as chosen.
TEST_F(ColorPageTest, TheTwoSrgbFilesAreStoredApart) {
  D* page = Open<D>(D::kPageId);
  ASSERT_TRUE(page->SelectPath(D::kMonitorListId, kSrgbV4));
  ASSERT_TRUE(page->SelectPath(D::kPrinterListId, kSrgbV2));
  // Each of the two files goes to two lists, so a list that fell back to the first "sRGB.icc" it
  // found would store a wrong path in at least one of them.
  ASSERT_TRUE(page->SelectPath(D::kInputListId, kSrgbV2));
  ASSERT_TRUE(page->SelectPath(D::kProofProfileId, kSrgbV4));
  // Ok() answers IDOK when something was changed and IDCANCEL when nothing was, so its result
  // doubles as a check for changes.
  EXPECT_EQ(Ok(), ui::IDOK);
  // All four changed profiles are reported through this one bit.
  EXPECT_EQ(Mask(), 0x10000u);
  EXPECT_EQ(StoredText("ColorMgt-MonitorProfile"), kSrgbV4);
  EXPECT_EQ(StoredText("ColorMgt-PrinterProfile"), kSrgbV2);
  EXPECT_EQ(StoredText("ColorMgt-InputProfile"), kSrgbV2);
  EXPECT_EQ(StoredText("ColorMgt-ProofProfile"), kSrgbV4);

  page = Open<D>(D::kPageId);
  EXPECT_EQ(page->GetSelectedPath(D::kMonitorListId), kSrgbV4);
  EXPECT_EQ(page->GetSelectedPath(D::kPrinterListId), kSrgbV2);
  EXPECT_EQ(Ok(), ui::IDCANCEL) << "shown again, nothing changed";
}

TEST_F(ColorPageTest, AStoredProfileWhoseFileIsGoneStaysStored) {
  PutString("ColorMgt-MonitorProfile", "/gone/Display.icc");
  // The other three lists get a file that exists, which leaves the monitor list as the only one
  // without a match.
  for (const char* name :
       {"ColorMgt-InputProfile", "ColorMgt-PrinterProfile", "ColorMgt-ProofProfile"})
    PutString(name, kSrgbV2);
  PutDWORD("ColorMgt-Enabled", 1);
  D* page = Open<D>(D::kPageId);
  // An empty path means that nothing is selected. The page must not take this for a choice of the
  // user, or OK would wipe the stored path.
  EXPECT_EQ(page->GetSelectedPath(D::kMonitorListId), "");
  EXPECT_EQ(Ok(), ui::IDCANCEL);
  EXPECT_EQ(StoredText("ColorMgt-MonitorProfile"), "/gone/Display.icc");
}

// The proofing controls need both the main switch and the proofing radio; the other controls
// checked here need the switch alone.
TEST_F(ColorPageTest, EnablingRuleFollowsTheSwitchAndTheProofingRadio) {
  PutDWORD("ColorMgt-Enabled", 1);
  D* page = Open<D>(D::kPageId);
  EXPECT_TRUE(Enabled(page, D::kEditorId));
  EXPECT_TRUE(Enabled(page, D::kMonitorListId));
  EXPECT_FALSE(Enabled(page, D::kProofProfileId)) << "basic management";
  Click(page, D::kProofId);
  EXPECT_TRUE(Enabled(page, D::kProofProfileId));
  EXPECT_TRUE(Enabled(page, D::kProofIntentLabelId));
  Click(page, D::kEnableId);  // off
  for (UINT id :
       {D::kEditorId, D::kInputListId, D::kProofId, D::kProofProfileId, D::kUseEmbeddedId})
    EXPECT_FALSE(Enabled(page, id)) << id;
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(GetDWORD("ColorMgt-Enabled"), 0u);
  // The radio was disabled when OK was pressed, yet its choice is stored, so proofing is still
  // chosen when management is switched on again.
  EXPECT_EQ(GetDWORD("ColorMgt-Proof"), 1u);
}

TEST_F(ColorPageTest, ResetToDefaultsClearsProfilesAndTheEmbeddedSwitch) {
  PutDWORD("ColorMgt-UseEmbedded", 1);
  PutDWORD("ColorMgt-Enabled", 1);
  PutString("ColorMgt-InputProfile", kSrgbV4);
  D* page = Open<D>(D::kPageId);
  EXPECT_EQ(page->IsDlgButtonChecked(D::kUseEmbeddedId), 1);
  // The reset only changes what the controls show. The store follows with Ok(), which is why its
  // values are read after that.
  dlg->ResetToDefaults(false);
  EXPECT_EQ(page->IsDlgButtonChecked(D::kUseEmbeddedId), 0);
  EXPECT_EQ(Ok(), ui::IDOK);
  EXPECT_EQ(GetDWORD("ColorMgt-UseEmbedded"), 0u);
  EXPECT_EQ(GetDWORD("ColorMgt-Enabled"), 0u);
  // The defaults name no profile: the lists then offer sRGB, which is what is stored.
  EXPECT_EQ(ProfileFileName(StoredText("ColorMgt-InputProfile")), "sRGB.icc");
}

TEST_F(ColorPageTest, ThePrinterLabelNamesTheDefaultPrinter) {
  // The label prefers the second text of the record, falls back to the queue name when that is
  // empty, and has no brackets at all without a printer.
  struct Case {
    std::optional<DefaultPrinterInfo> printer;
    std::string label;
  } cases[] = {
      {DefaultPrinterInfo{"office", "Laser Printer 9000"}, "印表機簡介(&N): (Laser Printer 9000)"},
      {DefaultPrinterInfo{"office", ""}, "印表機簡介(&N): (office)"},
      {std::nullopt, "印表機簡介(&N):"},
  };
  for (const Case& c : cases) {
    printer = c.printer;
    D* page = Open<D>(D::kPageId);
    EXPECT_EQ(page->GetDlgItemText(D::kPrinterLabelId), c.label);
    // Only the start of the monitor label is compared, because what follows the number depends on
    // the machine.
    EXPECT_NE(page->GetDlgItemText(D::kMonitorLabelId).find("螢幕簡介(&M): (1. "),
              std::string::npos);
  }
}

TEST_F(ColorPageTest, TheRealDefaultPrinterWhereThePrintSystemHasOne) {
  // A scheduler of the test's own, whose one queue is the default.
  picora::test::CupsScheduler cups;
  // A non-empty text is the reason why no scheduler could be used here, and becomes the skip
  // message.
  if (!cups.skip.empty()) GTEST_SKIP() << cups.skip;
  const std::optional<platform::PrinterInfo> real =
      platform::FindPrinter(platform::GetDefaultPrinterName());
  ASSERT_TRUE(real.has_value());
  EXPECT_EQ(real->name, "PDF");
  // Takes out the fixture's source so that the page asks the print system. It has to happen before
  // the page is opened; TearDown restores the earlier source in any case.
  SetDefaultPrinterSource(nullptr);
  D* page = Open<D>(D::kPageId);
  // The same choice as in the label: the model when there is one, else the queue name.
  const std::string expected = real->makeAndModel.empty() ? real->name : real->makeAndModel;
  EXPECT_NE(page->GetDlgItemText(D::kPrinterLabelId).find(expected), std::string::npos);
}

TEST_F(ColorPageTest, TheReportNamesEveryProfileAsLcmsReadsIt) {
  D* page = Open<D>(D::kPageId);
  const std::string report = page->BuildReport();
  const auto v4 = ReadColorProfileInfo(kSrgbV4);
  ASSERT_TRUE(v4);
  // The tabs and the line break are part of the search, so the path must be the whole value of its
  // line and not a piece of a longer one.
  EXPECT_NE(report.find("檔案:\t\t" + kSrgbV4 + "\n"), std::string::npos);
  EXPECT_NE(report.find("描述:\t" + v4->description + "\n"), std::string::npos);
}

// Folders without any profile leave the lists empty and the switches unset: saving must not
// take those empty controls for the user's choices.
TEST_F(ColorPageTest, WithoutProfilesNothingIsSaved) {
  // Both switches are stored as on, so an unset control that was wrongly saved would show up as 0.
  PutDWORD("ColorMgt-Enabled", 1);
  PutDWORD("ColorMgt-UseEmbedded", 1);
  PutString("ColorMgt-InputProfile", kSrgbV2);
  COptions opts;
  {
    D page(nullptr, &opts, true);
    // The folders must be set before Create, which fills the lists from them.
    page.SetDirectories({picora::test::MakeTempDir("noicc").string()});
    page.Create();
    EXPECT_TRUE(page.GetProfiles().empty());
    page.OnOK();
    EXPECT_FALSE(page.IsChanged());
  }
  // The page is already gone by now. Saving the options as a whole must not bring its empty
  // controls into the store either.
  opts.SaveAll();
  EXPECT_EQ(GetDWORD("ColorMgt-Enabled"), 1u);
  EXPECT_EQ(GetDWORD("ColorMgt-UseEmbedded"), 1u);
  EXPECT_EQ(StoredText("ColorMgt-InputProfile"), kSrgbV2);
}

TEST_F(ColorPageTest, StandingAloneThePlacementBoxesStayDisabled) {
  PutDWORD("ColorMgt-Enabled", 1);
  COptions opts;
  D page(nullptr, &opts, true);
  page.Create();
  // The first round runs with colour management on, the second after the click has switched it
  // off. The input list follows the switch, while the three placement boxes stay disabled in both
  // rounds.
  for (int round = 0; round < 2; ++round) {
    for (UINT id : {D::kEditorId, D::kViewerId, D::kPreviewId}) EXPECT_FALSE(Enabled(&page, id));
    EXPECT_EQ(Enabled(&page, D::kInputListId), round == 0);
    Click(&page, D::kEnableId);
  }
  EXPECT_NE(page.GetDlgItem(ui::IDOK), nullptr);
  EXPECT_NE(page.GetDlgItem(D::kHelpId), nullptr);
}

TEST_F(ColorPageTest, TheColourManagerRunsThePageAloneAndStoresOnOk) {
  COptions opts;
  CPicoraColorManager manager;
  manager.SetOptions(&opts);
  // The action is set up beforehand because RunColorOptionsDialog does not return until the page
  // is closed; OnOK inside the action is what closes it.
  WhenModalOpens<D>([](D& page) {
    page.SelectPath(D::kMonitorListId, kSrgbV4);
    Click(&page, D::kEnableId);
    page.OnOK();
  });
  EXPECT_EQ(manager.RunColorOptionsDialog(nullptr), 1);
  // Stored at once, before the options are saved or destroyed.
  EXPECT_EQ(GetDWORD("ColorMgt-Enabled"), 1u);
  EXPECT_EQ(StoredText("ColorMgt-MonitorProfile"), kSrgbV4);

  // Management is stored as on at this point, so the click turns it off on the page. Had Cancel
  // stored anything, the value below would be 0.
  WhenModalOpens<D>([](D& page) {
    Click(&page, D::kEnableId);
    page.OnCancel();
  });
  manager.RunColorOptionsDialog(nullptr);
  EXPECT_EQ(GetDWORD("ColorMgt-Enabled"), 1u) << "Cancel stores nothing";
}

}  // namespace
}  // namespace app
