// Create Disc from the real browser window over a real catalog, recorded to libburn
// pseudo-drives on files and read back with xorriso and osirrox: the pictures of the chosen
// folders reach the disc byte for byte under names the disc keeps, the settings are stored,
// the staging folder is gone after every run, the sources are removed only when the disc
// holds them, a repeated build redoes only what changed, a cancel stops a recording, the
// media page offers Next only for a blank disc with room, and a handed-over file makes a disc
// of its own.
#include <gtest/gtest.h>

#include <QPushButton>
#include <algorithm>
#include <mutex>

#include "browser/browser_messages.h"
#include "browser/nav_bars.h"
#include "browser/tool_commands.h"
#include "burn_wizard_fixture.h"
#include "disc/wizard/burn_messages.h"
#include "foundation/registry/reg_key.h"
#include "model/category_manager.h"
#include "model/category_tree.h"
#include "model/database_session.h"
#include "panes/image_basket.h"
#include "panes/pane_bars.h"
#include "platform/disc_drives.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "trees/category_tree_ctrl.h"
#include "trees/category_tree_main.h"
#include "ui/controls/combo_box.h"

namespace {

using namespace burn_test;
using disc::CBurnSelMediaPage;
using disc::CBurnSelTypePage;
using disc_test::FileSet;

std::string Text(UINT id) {
  return resources::LoadString(id);
}

DWORD Stored(const char* name) {
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
  return key.GetDWORD(name, 0xDEADBEEF);
}

// The files of a tree as the disc should hold them, below `prefix`.
FileSet Below(const std::string& prefix, const FileSet& files) {
  FileSet out;
  for (const auto& [name, bytes] : files) out[prefix + "/" + name] = bytes;
  return out;
}

FileSet Joined(std::initializer_list<FileSet> sets) {
  FileSet out;
  for (const FileSet& set : sets) out.insert(set.begin(), set.end());
  return out;
}

class BurnWizardTest : public BurnWizardFixture {};

TEST_F(BurnWizardTest, FortyPicturesInTwoFoldersReachTheDiscByteForByte) {
  const fs::path trip = dir / "Trip";
  const FileSet day1 = MakePictures(trip / "Day 1", 20, "a");
  const FileSet day2 = MakePictures(trip / "Day 2", 20, "b");
  OpenBrowser(trip, 2);
  Select({"Day 1", "Day 2"});

  WizardDriver driver;
  std::string summary;
  int result = -1;
  // Made from the file list, the disc's finish page offers to empty no source.
  bool boxes = true;
  StandardSteps(driver, true, "Trip 2024", &summary, &result, [&](CBurnWizardSheet& s) {
    boxes = s.FinishPage().GetDlgItem(disc::CBurnFinishPage::kEmptyCategory)->isVisible() ||
            s.FinishPage().GetDlgItem(disc::CBurnFinishPage::kClearBasket)->isVisible();
  });
  ASSERT_TRUE(RunCreateDisc(driver)) << driver.Left() << " steps left";
  EXPECT_EQ(result, 0);
  EXPECT_FALSE(boxes);

  fs::create_directories(dir / "back");
  ASSERT_TRUE(disc_test::Extract(discFile, dir / "back"));
  EXPECT_EQ(disc_test::ReadTree(dir / "back"),
            Joined({Below("Day 1", day1), Below("Day 2", day2)}));
  const std::string info = disc_test::RunTool({"isoinfo", "-d", "-i", discFile.string()});
  EXPECT_NE(info.find("Volume id: TRIP_2024"), std::string::npos) << info;

  // The summary names the label, the source, the layout and the recorder.
  for (const std::string& line :
       {"- " + Text(698) + ":  Trip 2024", "- " + Text(670), "- " + Text(672), "- " + Text(847),
        "- " + Text(699) + ":  Test disc", "- " + Text(689) + ":  80x (12000 KB/s)"})
    EXPECT_NE(summary.find(line), std::string::npos) << line << "\nin\n" << summary;
  EXPECT_EQ(summary.find(Text(782)), std::string::npos) << "no photo disc was asked for";

  // The options as the pages left them: a data disc kept in its folders, and the recorder.
  EXPECT_EQ(Stored("CreateDiscDiscOptions"), 0x20u | 0x04u);
  EXPECT_EQ(Stored("CreateDiscSetDiscWriterDstDeviceID"), 1u);
  EXPECT_EQ(options.GetCategoryTreeOptions().Access()->burnImageLocation, staging.string());
  // Nothing of the run is left, and no worker.
  EXPECT_FALSE(fs::exists(staging / "Create Disc"));
  EXPECT_TRUE(WizardWorkersEnded()) << "no worker of the wizard left";
  EXPECT_EQ(disc_test::ReadTree(trip), Joined({Below("Day 1", day1), Below("Day 2", day2)}))
      << "the sources are untouched";
}

// Two folders "Trip" of two parents become siblings on the disc: both arrive, under names of
// their own, and names that would meet or that are too long for the disc are mended.
TEST_F(BurnWizardTest, SameNamedFoldersOfTwoParentsBothArriveUnderTheirOwnNames) {
  const std::string longName = std::string(116, 'n') + ".jpg";  // 120 characters
  const FileSet first = Joined({MakePictures(dir / "2023" / "Trip", 2, "x")});
  picora::test::WriteFile(dir / "2023" / "Trip" / longName, "long");
  picora::test::WriteFile(dir / "2023" / "Trip" / "a.jpg", "lower");
  picora::test::WriteFile(dir / "2023" / "Trip" / "A.JPG", "upper");
  const FileSet second = MakePictures(dir / "2024" / "Trip", 3, "y");
  OpenBrowser(dir / "2023", 1);
  // Both parents in the window's scope: the list shows both folders "Trip".
  browser->BrowseFolders(
      {hub->GetItem((dir / "2023").string()), hub->GetItem((dir / "2024").string())}, 0);
  ASSERT_TRUE(picora::test::PumpUntil([&] { return List()->GetItemCount(true) == 2; }, 60000));
  Select();

  WizardDriver driver;
  int result = -1;
  StandardSteps(driver, true, "Trips", nullptr, &result);
  ASSERT_TRUE(RunCreateDisc(driver));
  EXPECT_EQ(result, 0);

  fs::create_directories(dir / "back");
  ASSERT_TRUE(disc_test::Extract(discFile, dir / "back"));
  const FileSet back = disc_test::ReadTree(dir / "back");
  FileSet firstOnDisc = first;
  firstOnDisc[std::string(60, 'n') + ".jpg"] = "long";
  // Of "a.jpg" and "A.JPG" the earlier is numbered; the list's order decides which it is.
  const FileSet lowerFirst = [&] {
    FileSet f = firstOnDisc;
    f["a_1.jpg"] = "lower";
    f["A.JPG"] = "upper";
    return f;
  }();
  const FileSet upperFirst = [&] {
    FileSet f = firstOnDisc;
    f["A_1.JPG"] = "upper";
    f["a.jpg"] = "lower";
    return f;
  }();
  bool matched = false;
  for (const FileSet& one : {lowerFirst, upperFirst})
    for (const auto& [a, b] : {std::pair{"Trip", "Trip (2)"}, std::pair{"Trip (2)", "Trip"}})
      if (back == Joined({Below(a, one), Below(b, second)})) matched = true;
  EXPECT_TRUE(matched) << [&] {
    std::string names;
    for (const auto& [name, bytes] : back) names += name + "\n";
    return names;
  }();
  // Joliet, as Windows readers see it, keeps the shortened name whole.
  const std::vector<std::string> joliet = disc_test::IsoinfoJolietFiles(discFile);
  const std::string shortened = std::string(60, 'n') + ".jpg";
  EXPECT_EQ(std::count_if(joliet.begin(), joliet.end(),
                          [&](const std::string& path) {
                            return path.size() > shortened.size() &&
                                   path.compare(path.size() - shortened.size() - 1,
                                                std::string::npos, "/" + shortened) == 0;
                          }),
            1);
  EXPECT_EQ(joliet.size(), 8u);
}

// The photo disc is added and the sources removed: only the files the disc holds, checked on
// the disc by their size; a file that came after the build stays, and with it its folder.
TEST_F(BurnWizardTest, RemovingTheSourcesTakesOnlyWhatTheDiscHolds) {
  const fs::path trip = dir / "Trip";
  const FileSet day1 = MakePictures(trip / "Day 1", 5, "a");
  OpenBrowser(trip, 1);
  Select({"Day 1"});
  // The recorded disc is mounted where the photo-disc add looks for it.
  const fs::path mounted = dir / "mounted";
  std::mutex lock;
  bool extracted = false;
  platform::SetDiscDriveLister([&]() -> std::vector<platform::DiscDrive> {
    std::lock_guard guard(lock);
    if (!extracted && fs::exists(discFile) && fs::file_size(discFile) > 0) {
      fs::remove_all(mounted);
      fs::create_directories(mounted);
      extracted = disc_test::Extract(discFile, mounted);
    }
    if (!extracted) return {};
    return {{mounted.string(), discFile.string(), platform::DRIVE_CDROM, "TRIP", 0}};
  });

  WizardDriver driver;
  int result = -1;
  driver.Then(OnPage(disc::IDD_BURN_WELCOME));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_OPTIONS));
  driver.Then(Do([](CBurnWizardSheet& s) {
    auto& type = s.TabPage().typePage;
    type.CheckDlgButton(CBurnSelTypePage::kPhotoDiscCheck, 1);
    type.CheckDlgButton(CBurnSelTypePage::kRemoveCheck, 1);
    s.TabPage().advancedPage.CheckDlgButton(disc::CBurnSelAdvancedPage::kStructureCheck, 1);
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_MEDIA));
  driver.Then([](CBurnWizardSheet& s) { return ButtonEnabled(s, ui::ID_WIZNEXT); });
  // Built: a picture that arrives now is not on the disc.
  driver.Then(Do([&](CBurnWizardSheet&) {
    picora::test::WriteFile(trip / "Day 1" / "late.jpg", "arrived after the build");
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_SUMMARY));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_FINISH));
  driver.Then(Do([&](CBurnWizardSheet& s) { result = s.FinishPage().result; }));
  driver.Then(PressWhenEnabled(ui::ID_WIZFINISH));
  ASSERT_TRUE(RunCreateDisc(driver));
  EXPECT_EQ(result, 0);
  EXPECT_NE(std::find(driver.answered.begin(), driver.answered.end(), "name"),
            driver.answered.end())
      << "the disc was added as a photo disc";
  EXPECT_EQ(disc_test::ReadTree(mounted), Below("Day 1", day1));
  EXPECT_EQ(disc_test::ReadTree(trip), (FileSet{{"Day 1/late.jpg", "arrived after the build"}}));
  EXPECT_EQ(Stored("CreateDiscDiscOptions") & 0xC4u, 0xC4u);
}

// A recording that fails deletes nothing, and leaves nothing in the staging folder.
TEST_F(BurnWizardTest, NothingIsDeletedWhenTheRecordingFails) {
  const fs::path trip = dir / "Trip";
  const FileSet day1 = MakePictures(trip / "Day 1", 3, "a");
  // A recorder that takes nothing: every write to it fails for want of room.
  recorders.reset();
  recorders = std::make_unique<disc_test::ScopedRecorders>(
      std::vector<disc::RecorderAddress>{{"stdio:/dev/full", "Full", 100000}});
  OpenBrowser(trip, 1);
  Select({"Day 1"});

  WizardDriver driver;
  int result = -1;
  driver.Then(OnPage(disc::IDD_BURN_WELCOME));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_OPTIONS));
  driver.Then(Do([](CBurnWizardSheet& s) {
    s.TabPage().typePage.CheckDlgButton(CBurnSelTypePage::kPhotoDiscCheck, 1);
    s.TabPage().typePage.CheckDlgButton(CBurnSelTypePage::kRemoveCheck, 1);
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_MEDIA));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_SUMMARY));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_FINISH));
  std::string stage;
  driver.Then(Do([&](CBurnWizardSheet& s) {
    result = s.FinishPage().result;
    stage = s.ProgressPage().statusText;
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZFINISH));
  ASSERT_TRUE(RunCreateDisc(driver));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(stage, Text(631)) << "the image was made; the recording failed";
  EXPECT_EQ(disc_test::ReadTree(trip), Below("Day 1", day1));
  EXPECT_FALSE(fs::exists(staging / "Create Disc"));
}

// Back and Next again: the same choices build nothing again; another layout builds the tree
// again. Cancel then ends the wizard with no worker and no staging folder left.
TEST_F(BurnWizardTest, ABuildAgainAfterBackRedoesOnlyWhatChanged) {
  const fs::path trip = dir / "Trip";
  MakePictures(trip / "Day 1", 3, "a");
  OpenBrowser(trip, 1);
  Select({"Day 1"});
  std::vector<std::string> before, same, changed;
  const auto since = [](const std::vector<std::string>& all, std::size_t from) {
    return std::vector<std::string>(all.begin() + std::ptrdiff_t(from), all.end());
  };
  std::size_t mark = 0;
  const auto ready = [](CBurnWizardSheet& s) { return ButtonEnabled(s, ui::ID_WIZNEXT); };

  WizardDriver driver;
  driver.Then(OnPage(disc::IDD_BURN_WELCOME));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_OPTIONS));
  driver.Then(Do([](CBurnWizardSheet& s) {
    s.TabPage().advancedPage.CheckDlgButton(disc::CBurnSelAdvancedPage::kStructureCheck, 1);
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_MEDIA));
  driver.Then(ready);
  driver.Then(Do([&](CBurnWizardSheet& s) {
    before = s.BuildLog();
    mark = before.size();
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZBACK));
  driver.Then(OnPage(disc::IDD_BURN_OPTIONS));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_MEDIA));
  driver.Then(ready);
  driver.Then(Do([&](CBurnWizardSheet& s) {
    same = since(s.BuildLog(), mark);
    mark = s.BuildLog().size();
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZBACK));
  driver.Then(OnPage(disc::IDD_BURN_OPTIONS));
  driver.Then(Do([](CBurnWizardSheet& s) {
    s.TabPage().advancedPage.CheckDlgButton(disc::CBurnSelAdvancedPage::kStructureCheck, 0);
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_MEDIA));
  driver.Then(ready);
  driver.Then(Do([&](CBurnWizardSheet& s) {
    changed = since(s.BuildLog(), mark);
    EXPECT_TRUE(fs::exists(staging / "Create Disc"));
  }));
  driver.Then(Do([](CBurnWizardSheet& s) { s.PressButton(ui::PSBTN_CANCEL); }));
  ASSERT_TRUE(RunCreateDisc(driver));
  EXPECT_EQ(before, (std::vector<std::string>{"build", "tree", "names", "sizes"}));
  EXPECT_EQ(same, (std::vector<std::string>{"build", "sizes"}));
  EXPECT_EQ(changed, (std::vector<std::string>{"build", "tree", "names", "sizes"}));
  EXPECT_FALSE(fs::exists(staging / "Create Disc"));
  EXPECT_TRUE(WizardWorkersEnded()) << "no worker of the wizard left";
  EXPECT_FALSE(fs::exists(discFile)) << "nothing was recorded";
}

// Cancel while the disc is being recorded stops it: the finish page says the wizard stopped,
// and after Finish nothing of the run is left.
TEST_F(BurnWizardTest, ACancelWhileRecordingStopsTheRunAndLeavesNothing) {
  const fs::path trip = dir / "Trip";
  picora::test::WriteFile(trip / "Big" / "big.bin", disc_test::Bytes(3 << 20, 9));
  OpenBrowser(trip, 1);
  Select({"Big"});

  WizardDriver driver;
  int result = -1;
  driver.Then(OnPage(disc::IDD_BURN_WELCOME));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_OPTIONS));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_MEDIA));
  driver.Then([](CBurnWizardSheet& s) { return ButtonEnabled(s, ui::ID_WIZNEXT); });
  // At one time CD speed the 1,500 sectors take ten seconds: far longer than the cancel.
  driver.Then(Do([](CBurnWizardSheet& s) {
    auto* speeds = s.MediaPage().GetDlgItem<ui::ComboBox>(CBurnSelMediaPage::kSpeedCombo);
    const int at = speeds->InsertString(0, "1x (150 KB/s)");
    speeds->SetItemData(at, 1);
    speeds->SetCurSel(at);
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_SUMMARY));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_PROGRESS));
  driver.Then([](CBurnWizardSheet& s) { return s.ProgressPage().progressLabel == Text(791); });
  driver.Then(Do([](CBurnWizardSheet& s) { s.PressButton(ui::PSBTN_CANCEL); }));
  driver.Then(OnPage(disc::IDD_BURN_FINISH));
  driver.Then(Do([&](CBurnWizardSheet& s) {
    result = s.FinishPage().result;
    EXPECT_EQ(s.FinishPage().resultText, Text(639));
    EXPECT_EQ(s.ProgressPage().noteText, Text(638));
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZFINISH));
  ASSERT_TRUE(RunCreateDisc(driver));
  EXPECT_EQ(result, 2);
  EXPECT_FALSE(fs::exists(staging / "Create Disc"));
  EXPECT_TRUE(WizardWorkersEnded()) << "no worker of the wizard left";
  EXPECT_EQ(fs::file_size(trip / "Big" / "big.bin"), std::uintmax_t(3 << 20));
}

// The media page's answer for each kind of disc in the recorder: Next only for a blank disc
// with room, a used rewritable one once it was erased from the page.
TEST_F(BurnWizardTest, TheMediaPageOffersNextOnlyForABlankDiscWithRoom) {
  const fs::path trip = dir / "Trip";
  MakePictures(trip / "Day 1", 2, "a");
  fs::create_directories(dir / "content");
  picora::test::WriteFile(dir / "content" / "old.txt", "what the disc held");
  ASSERT_TRUE(disc_test::MakeFirstSession(dir / "used.iso", dir / "content", "USED"));
  fs::copy_file(dir / "used.iso", dir / "closed.iso");
  disc_test::ReadOnlyDisc closed(dir / "closed.iso");
  OpenBrowser(trip, 1);
  struct Case {
    const char* name;
    disc::RecorderAddress recorder;
    UINT status;
    bool next;
    bool erase;  // the erase button is offered, and pressed
  } cases[] = {
      {"no recorder to be had",
       {"stdio:" + (dir / "missing" / "d.iso").string(), "", 0},
       634,
       false,
       false},
      {"a disc too small", {"stdio:" + (dir / "small.iso").string(), "", 4000}, 1419, false, false},
      {"a closed disc", {closed.Address(), "", 0}, 1416, false, false},
      {"a rewritable disc with data",
       {"stdio:" + (dir / "used.iso").string(), "", 0},
       1418,
       true,
       true},
      {"a blank disc", {"stdio:" + (dir / "blank.iso").string(), "", 0}, 1418, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    recorders.reset();
    recorders = std::make_unique<disc_test::ScopedRecorders>(
        std::vector<disc::RecorderAddress>{c.recorder});
    Select({"Day 1"});
    bool nextSeen = false, eraseSeen = false;
    std::string status;
    WizardDriver driver;
    driver.Then(OnPage(disc::IDD_BURN_WELCOME));
    driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
    driver.Then(OnPage(disc::IDD_BURN_OPTIONS));
    driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
    driver.Then(OnPage(disc::IDD_BURN_MEDIA));
    if (c.erase) {
      driver.Then([&](CBurnWizardSheet& s) {
        return s.MediaPage().statusText == Text(1417) &&
               s.MediaPage().GetDlgItem(CBurnSelMediaPage::kEraseButton)->isVisible();
      });
      driver.Then(Do([&](CBurnWizardSheet& s) {
        eraseSeen = true;
        EXPECT_FALSE(ButtonEnabled(s, ui::ID_WIZNEXT));
        static_cast<QPushButton*>(s.MediaPage().GetDlgItem(CBurnSelMediaPage::kEraseButton))
            ->click();
      }));
    }
    driver.Then([&](CBurnWizardSheet& s) { return s.MediaPage().statusText == Text(c.status); });
    driver.Then([&](CBurnWizardSheet& s) {
      // The answer holds on the drive's next poll too.
      return !c.next || ButtonEnabled(s, ui::ID_WIZNEXT);
    });
    driver.Then(Do([&](CBurnWizardSheet& s) {
      status = s.MediaPage().statusText;
      nextSeen = ButtonEnabled(s, ui::ID_WIZNEXT);
      s.PressButton(ui::PSBTN_CANCEL);
    }));
    ASSERT_TRUE(RunCreateDisc(driver));
    EXPECT_EQ(status, Text(c.status));
    EXPECT_EQ(nextSeen, c.next);
    EXPECT_EQ(eraseSeen, c.erase);
  }
  EXPECT_TRUE(disc_test::XorrisoFiles(dir / "used.iso").empty()) << "the erase emptied it";
}

// The burn-disc category as the source: its own items at the disc's top, each sub-category a
// folder (or every item at the top when flat); the finish page then offers to empty it.
TEST_F(BurnWizardTest, TheBurnCategoryGivesItsItemsInItsStructure) {
  const fs::path pictures = dir / "Pictures";
  const FileSet all = MakePictures(pictures, 3, "c");
  OpenBrowser(pictures, 3);
  CCategoryTree* tree = hub->GetCategoryManager()->BuildCategoryTree();
  CCategoryTreeNode* burn = tree->GetAttrib4Root();
  ASSERT_TRUE(burn);
  CCategoryTreeNode* beach = tree->CreateNode(burn, "Beach", 0);
  ASSERT_TRUE(beach);
  const auto item = [&](const char* name) { return hub->GetItem((pictures / name).string()); };
  ASSERT_TRUE(tree->AddItemsToCategory(burn, {item("c00.jpg"), item("c01.jpg")}));
  ASSERT_TRUE(tree->AddItemsToCategory(beach, {item("c02.jpg")}));
  const struct {
    bool structure;
    FileSet disc;
  } cases[] = {
      {true,
       {{"c00.jpg", all.at("c00.jpg")},
        {"c01.jpg", all.at("c01.jpg")},
        {"Beach/c02.jpg", all.at("c02.jpg")}}},
      {false, all},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.structure ? "in its structure" : "flat");
    fs::remove(discFile);
    fs::remove_all(dir / "back");
    Select({"none of them"});  // nothing chosen in the list: the category is the one source
    WizardDriver driver;
    std::string summary;
    int result = -1;
    bool offered = false;
    driver.Then(OnPage(disc::IDD_BURN_WELCOME));
    driver.Then(Do([](CBurnWizardSheet& s) {
      EXPECT_TRUE(s.IsSourceBurnCategory());
      EXPECT_FALSE(s.WelcomePage().GetDlgItem(disc::CBurnWelcomePage::kFileListRadio)->isEnabled());
    }));
    driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
    driver.Then(OnPage(disc::IDD_BURN_OPTIONS));
    driver.Then(Do([&](CBurnWizardSheet& s) {
      s.TabPage().advancedPage.CheckDlgButton(disc::CBurnSelAdvancedPage::kStructureCheck,
                                              c.structure ? 1 : 0);
    }));
    driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
    driver.Then(OnPage(disc::IDD_BURN_MEDIA));
    driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
    driver.Then(OnPage(disc::IDD_BURN_SUMMARY));
    driver.Then(Do([&](CBurnWizardSheet& s) { summary = s.SummaryPage().summary; }));
    driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
    driver.Then(OnPage(disc::IDD_BURN_FINISH));
    driver.Then(Do([&](CBurnWizardSheet& s) {
      result = s.FinishPage().result;
      offered = s.FinishPage().GetDlgItem(disc::CBurnFinishPage::kEmptyCategory)->isVisible();
      EXPECT_FALSE(s.FinishPage().GetDlgItem(disc::CBurnFinishPage::kClearBasket)->isVisible());
    }));
    driver.Then(PressWhenEnabled(ui::ID_WIZFINISH));
    ASSERT_TRUE(RunCreateDisc(driver));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(offered);
    EXPECT_NE(summary.find("- " + Text(669)), std::string::npos) << summary;
    EXPECT_NE(summary.find("- " + Text(c.structure ? 672 : 686)), std::string::npos) << summary;
    fs::create_directories(dir / "back");
    ASSERT_TRUE(disc_test::Extract(discFile, dir / "back"));
    EXPECT_EQ(disc_test::ReadTree(dir / "back"), c.disc);
  }
}

// Create Disc from the Categories pane's own command, and from the image basket: the disc
// holds the source's items, and the finish page's box empties that source afterwards.
TEST_F(BurnWizardTest, TheFinishPageEmptiesTheSourceTheDiscCameFrom) {
  const fs::path pictures = dir / "Pictures";
  const FileSet all = MakePictures(pictures, 3, "e");
  OpenBrowser(pictures, 3);
  const auto item = [&](const char* name) { return hub->GetItem((pictures / name).string()); };
  CCategoryTreeBar* categories = browser->GetCategoryBar();
  browser->ShowPane(categories, true, false, true);
  CCategoryTreeCtrl* tree = nullptr;
  ASSERT_TRUE(picora::test::PumpUntil(
      [&] {
        tree = categories->GetTreeMain().GetTree();
        return tree && tree->GetModel() && tree->GetModel()->GetAttrib4Root();
      },
      60000));
  CCategoryTree* model = tree->GetModel();
  CCategoryTreeNode* burn = model->GetAttrib4Root();
  const auto burnItemCount = [&] {
    constexpr std::uint16_t kQueryCategories = 0x400, kQueryIncludeSubCategories = 0x2;
    CatalogQuery query;
    query.flags = kQueryCategories | kQueryIncludeSubCategories;
    query.categoryIds = {CCategoryTreeNode::GetCategory(burn)->GetCategoryID()};
    int count = -1;
    EXPECT_TRUE(hub->GetDatabase()->CountQueryResults(query, count));
    return count;
  };
  CImageBasketBar* basketBar = browser->GetImageBasketBar();
  browser->ShowPane(basketBar, true, false, true);
  ASSERT_TRUE(picora::test::PumpUntil([&] { return basketBar->GetBasket() != nullptr; }, 60000));
  CImageBasket* basket = basketBar->GetBasket();

  const struct {
    const char* name;
    bool fromCategory;  // else the image basket
    bool empty;         // the finish page's box ticked
    FileSet disc;
  } cases[] = {
      {"the category, emptied",
       true,
       true,
       {{"e00.jpg", all.at("e00.jpg")}, {"Beach/e01.jpg", all.at("e01.jpg")}}},
      {"the category, kept",
       true,
       false,
       {{"e00.jpg", all.at("e00.jpg")}, {"Beach/e01.jpg", all.at("e01.jpg")}}},
      {"the basket, cleared",
       false,
       true,
       {{"e01.jpg", all.at("e01.jpg")}, {"e02.jpg", all.at("e02.jpg")}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove(discFile);
    fs::remove_all(dir / "back");
    Select({"none of them"});
    if (c.fromCategory) {
      if (!CCategoryTree::GetFirstChild(burn)) {
        CCategoryTreeNode* beach = model->CreateNode(burn, "Beach", 0);
        ASSERT_TRUE(beach);
        ASSERT_TRUE(model->AddItemsToCategory(beach, {item("e01.jpg")}));
        ASSERT_TRUE(model->AddItemsToCategory(burn, {item("e00.jpg")}));
      }
      tree->setFocus();
    } else {
      basket->AddItems(CDirRefTable{item("e01.jpg"), item("e02.jpg")});
      basketBar->setFocusPolicy(Qt::StrongFocus);
      basketBar->setFocus();
      ASSERT_TRUE(picora::test::PumpUntil(
          [&] { return browser->GetFocusedPane() == kPaneImageBasket; }, 30000));
    }
    WizardDriver driver;
    int result = -1;
    driver.Then(OnPage(disc::IDD_BURN_WELCOME));
    driver.Then(Do([&](CBurnWizardSheet& s) {
      EXPECT_EQ(s.IsSourceBurnCategory(), c.fromCategory);
      EXPECT_EQ(s.IsSourceImageBasket(), !c.fromCategory);
    }));
    driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
    driver.Then(OnPage(disc::IDD_BURN_OPTIONS));
    driver.Then(Do([](CBurnWizardSheet& s) {
      s.TabPage().advancedPage.CheckDlgButton(disc::CBurnSelAdvancedPage::kStructureCheck, 1);
    }));
    driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
    driver.Then(OnPage(disc::IDD_BURN_MEDIA));
    driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
    driver.Then(OnPage(disc::IDD_BURN_SUMMARY));
    driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
    driver.Then(OnPage(disc::IDD_BURN_FINISH));
    driver.Then(Do([&](CBurnWizardSheet& s) {
      result = s.FinishPage().result;
      const UINT box = c.fromCategory ? disc::CBurnFinishPage::kEmptyCategory
                                      : disc::CBurnFinishPage::kClearBasket;
      EXPECT_TRUE(s.FinishPage().GetDlgItem(box)->isVisible());
      s.FinishPage().CheckDlgButton(box, c.empty ? 1 : 0);
    }));
    driver.Then(PressWhenEnabled(ui::ID_WIZFINISH));
    ASSERT_TRUE(driver.Run([&] {
      if (c.fromCategory)
        tree->OnCmdMsg(CREATE_CREATECD, ui::CN_COMMAND, nullptr);
      else
        browser->SendCommand(CREATE_CREATECD);
    }));
    EXPECT_EQ(result, 0);
    fs::create_directories(dir / "back");
    ASSERT_TRUE(disc_test::Extract(discFile, dir / "back"));
    EXPECT_EQ(disc_test::ReadTree(dir / "back"), c.disc);
    if (c.fromCategory) {
      EXPECT_EQ(burnItemCount(), c.empty ? 0 : 2);
      EXPECT_EQ(CCategoryTree::GetFirstChild(burn) == nullptr, c.empty);
    } else {
      EXPECT_EQ(basket->GetItemCount(true), c.empty ? 0 : 2);
    }
  }
}

// The stored options as the options page takes them: a set bit turns its option on, a clear
// one leaves the page's own start; layouts the program cannot build are neither offered nor
// chosen; a wizard cancelled stores nothing.
TEST_F(BurnWizardTest, TheStoredOptionsReachTheOptionsPage) {
  const fs::path trip = dir / "Trip";
  MakePictures(trip / "Day 1", 1, "a");
  OpenBrowser(trip, 1);
  const struct {
    DWORD stored;
    int standardDisc, catalog, album, structure, mpv, photoDisc, removeSources;
  } cases[] = {{0, 1, 0, 0, 0, 0, 0, 0},
               {0x27, 1, 1, 1, 1, 0, 0, 0},
               {0x08, 0, 0, 0, 0, 1, 0, 0},
               {0x60, 1, 0, 0, 0, 0, 1, 0},
               {0xE0, 1, 0, 0, 0, 0, 1, 1},
               // HighMAT cannot be chosen here: a data disc, the stored bit kept as it was.
               {0x10, 1, 0, 0, 0, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    {
      foundation::RegKey key;
      key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
      key.SetDWORD("CreateDiscDiscOptions", c.stored);
    }
    Select({"Day 1"});
    WizardDriver driver;
    driver.Then(OnPage(disc::IDD_BURN_WELCOME));
    driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
    driver.Then(OnPage(disc::IDD_BURN_OPTIONS));
    driver.Then(Do([&](CBurnWizardSheet& s) {
      const auto& tab = s.TabPage();
      EXPECT_EQ(tab.standardDisc, c.standardDisc);
      EXPECT_EQ(tab.catalog, c.catalog);
      EXPECT_EQ(tab.album, c.album);
      EXPECT_EQ(tab.structure, c.structure);
      EXPECT_EQ(tab.mpv, c.mpv);
      EXPECT_EQ(tab.highMat, 0);
      EXPECT_EQ(tab.photoDisc, c.photoDisc);
      EXPECT_EQ(tab.removeSources, c.removeSources);
      const auto& type = tab.typePage;
      for (UINT offered : {CBurnSelTypePage::kCatalogCheck, CBurnSelTypePage::kAlbumCheck,
                           CBurnSelTypePage::kMpvRadio, CBurnSelTypePage::kHighMatRadio,
                           CBurnSelTypePage::kHighMatNote})
        EXPECT_FALSE(type.GetDlgItem(offered)->isHidden()) << offered;
      // The HighMAT layout is in sight but cannot be chosen, and says why.
      EXPECT_FALSE(type.GetDlgItem(CBurnSelTypePage::kHighMatRadio)->isEnabled());
      EXPECT_NE(type.GetDlgItemText(CBurnSelTypePage::kHighMatNote).find("HighMAT"),
                std::string::npos);
      for (UINT feature : {CBurnSelTypePage::kCatalogCheck, CBurnSelTypePage::kAlbumCheck,
                           CBurnSelTypePage::kPhotoDiscCheck})
        EXPECT_EQ(type.GetDlgItem(feature)->isEnabled(), c.standardDisc != 0)
            << "the data disc's features go with the data disc";
      EXPECT_EQ(type.GetDlgItem(CBurnSelTypePage::kRemoveCheck)->isEnabled(),
                c.standardDisc != 0 && c.photoDisc != 0)
          << "removing the sources follows the photo disc";
      s.PressButton(ui::PSBTN_CANCEL);
    }));
    ASSERT_TRUE(RunCreateDisc(driver));
    EXPECT_EQ(Stored("CreateDiscDiscOptions"), c.stored);
  }
}

// A chosen file gone before the build: the media page names it (a long path cut before the
// file's name), offers only Finish, and the wizard leaves no staging folder behind.
TEST_F(BurnWizardTest, AFileGoneBeforeTheBuildIsNamedAndEndsTheWizard) {
  const fs::path folder = dir / std::string(70, 'p');
  const FileSet files = MakePictures(folder, 2, "g");
  OpenBrowser(folder, 2);
  Select();
  std::string status;
  bool finishOnly = false;
  WizardDriver driver;
  driver.Then(OnPage(disc::IDD_BURN_WELCOME));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_OPTIONS));
  driver.Then(Do([&](CBurnWizardSheet&) { fs::remove(folder / "g01.jpg"); }));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_MEDIA));
  driver.Then([](CBurnWizardSheet& s) { return ButtonEnabled(s, ui::ID_WIZFINISH); });
  driver.Then(Do([&](CBurnWizardSheet& s) {
    status = s.MediaPage().statusText;
    finishOnly = !ButtonEnabled(s, ui::ID_WIZNEXT) && !ButtonEnabled(s, ui::ID_WIZBACK);
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZFINISH));
  ASSERT_TRUE(RunCreateDisc(driver));
  const std::string path = (folder / "g01.jpg").string();
  const std::string shown = path.substr(0, 60 - std::string("g01.jpg").size()) + ".../" + "g01.jpg";
  EXPECT_EQ(status, Text(703) + "\n\n" + shown);
  EXPECT_TRUE(finishOnly);
  EXPECT_FALSE(fs::exists(staging / "Create Disc"));
  EXPECT_FALSE(fs::exists(discFile));
}

TEST_F(BurnWizardTest, WithoutARecorderTheWelcomePageOnlyCloses) {
  const fs::path trip = dir / "Trip";
  MakePictures(trip / "Day 1", 1, "a");
  recorders.reset();
  recorders = std::make_unique<disc_test::ScopedRecorders>(std::vector<disc::RecorderAddress>{});
  OpenBrowser(trip, 1);
  Select({"Day 1"});
  std::string next;
  WizardDriver driver;
  driver.Then(OnPage(disc::IDD_BURN_WELCOME));
  driver.Then(Do([&](CBurnWizardSheet& s) {
    next = s.WelcomePage().nextStep;
    EXPECT_FALSE(s.GetButton(ui::ID_WIZNEXT)->isVisible());
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZFINISH));
  ASSERT_TRUE(RunCreateDisc(driver));
  EXPECT_EQ(next, Text(691));
}

// A finished slide show handed to the browser becomes a disc of that one file.
TEST_F(BurnWizardTest, AHandedOverFileMakesADiscOfThatFileAlone) {
  const fs::path shows = dir / "Shows";
  picora::test::WriteFile(shows / "Slide Show.exe", disc_test::Bytes(5000, 3));
  picora::test::WriteFile(shows / "other.jpg", "not on the disc");
  OpenBrowser(shows, 2);
  std::string summary, intro;
  int result = -1;
  WizardDriver driver;
  driver.Then(OnPage(disc::IDD_BURN_WELCOME));
  driver.Then(Do([&](CBurnWizardSheet& s) {
    intro = s.WelcomePage().intro;
    EXPECT_TRUE(s.IsSingleFileMode());
    EXPECT_TRUE(s.GetButton(ui::IDHELP)->isVisible()) << "the single-file form has Help";
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_OPTIONS));
  driver.Then(Do([](CBurnWizardSheet& s) {
    EXPECT_FALSE(s.TabPage()
                     .advancedPage.GetDlgItem(disc::CBurnSelAdvancedPage::kStructureCheck)
                     ->isEnabled());
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_MEDIA));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_SUMMARY));
  driver.Then(Do([&](CBurnWizardSheet& s) {
    summary = s.SummaryPage().summary;
    EXPECT_TRUE(s.SummaryPage().note.empty());
  }));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_FINISH));
  driver.Then(Do([&](CBurnWizardSheet& s) { result = s.FinishPage().result; }));
  driver.Then(PressWhenEnabled(ui::ID_WIZFINISH));
  ASSERT_TRUE(driver.Run([&] {
    browser->SendMessage(WM_CREATE_DISC_FROM_PATH, 0,
                         LPARAM(new std::string((shows / "Slide Show.exe").string())));
  }));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(intro, Text(1506));
  // The file with its autorun start: the launcher opens it by its quoted name.
  std::vector<std::string> files = disc_test::XorrisoFiles(discFile);
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"/Autorun.inf", "/ShellExe.exe", "/Slide Show.exe"}));
  fs::create_directories(dir / "back");
  ASSERT_TRUE(disc_test::Extract(discFile, dir / "back"));
  EXPECT_EQ(picora::test::ReadFile(dir / "back" / "Autorun.inf"),
            "[autorun]\r\nOPEN=ShellExe.exe \"Slide Show.exe\"");
  EXPECT_EQ(picora::test::ReadFile(dir / "back" / "ShellExe.exe").substr(0, 2), "MZ");
  EXPECT_NE(summary.find("- " + Text(854)), std::string::npos) << summary;
  EXPECT_EQ(summary.find(Text(672)), std::string::npos) << "no layout lines";
  EXPECT_EQ(summary.find(Text(686)), std::string::npos) << "no layout lines";
  EXPECT_FALSE(fs::exists(staging / "Create Disc"));
}

// A handed-over file whose name the launcher would split into more than one argument goes on
// the disc alone, without an autorun start that would open something else.
TEST_F(BurnWizardTest, AHandedOverFileOfAQuotedNameGetsNoAutorunStart) {
  const fs::path shows = dir / "Shows";
  const std::string name = "Show \"1\" now.exe";
  picora::test::WriteFile(shows / name, disc_test::Bytes(3000, 5));
  OpenBrowser(shows, 1);
  int result = -1;
  WizardDriver driver;
  driver.Then(OnPage(disc::IDD_BURN_WELCOME));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_OPTIONS));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_MEDIA));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_SUMMARY));
  driver.Then(PressWhenEnabled(ui::ID_WIZNEXT));
  driver.Then(OnPage(disc::IDD_BURN_FINISH));
  driver.Then(Do([&](CBurnWizardSheet& s) { result = s.FinishPage().result; }));
  driver.Then(PressWhenEnabled(ui::ID_WIZFINISH));
  ASSERT_TRUE(driver.Run([&] {
    browser->SendMessage(WM_CREATE_DISC_FROM_PATH, 0,
                         LPARAM(new std::string((shows / name).string())));
  }));
  EXPECT_EQ(result, 0);
  const std::vector<std::string> files = disc_test::XorrisoFiles(discFile);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].find("Autorun"), std::string::npos);
  EXPECT_FALSE(fs::exists(staging / "Create Disc"));
}

}  // namespace
