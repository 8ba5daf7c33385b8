// Tools > Batch Rename through the real browser window over a real catalog, with pictures
// made by ImageMagick and tagged by exiftool: thirty files renamed by a template with their
// catalog rows following, names exchanged inside the selection (and every name put back
// when the last pass fails), clashes with a file outside the selection, metadata tokens that
// must not leave the folder, the extension question asked once, and a name past the limit.
#include "batch/rename_wizard.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/settings/options.h"
#include "batch/batch_tools.h"
#include "batch/rename_tool.h"
#include "batch/resize_wizard.h"
#include "batch_wizard_fixture.h"
#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "browser/browser_frame.h"
#include "filelist/file_list_controller.h"
#include "foundation/controls/tip_dialog.h"
#include "foundation/registry/reg_key.h"
#include "foundation/util/window_helpers.h"
#include "frames/batch_tools.h"
#include "model/rename_journal.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/controls/combo_box.h"

namespace {

namespace fs = std::filesystem;
using batch::CRenameMainDialog;
using batch::CRenameTemplateTabDialog;
using batch_test::Bytes;
using picora::test::PumpUntil;

void Make(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// How the driver answers the tool's "do not ask again" questions.
enum class Answer { kOk, kTickAndOk, kCancel };

struct Script {
  std::function<void(CRenameMainDialog&)> onMain;
  Answer answer = Answer::kOk;
};

struct Outcome {
  bool finished = false;             // ended with Finish
  bool cameBack = false;             // the run returned to the main page
  int questions = 0;                 // "do not ask again" questions shown
  std::string lines;                 // the finish page's text
  std::vector<std::string> preview;  // new names the preview showed before Next
};

class RenameWizardTest : public batch_test::BatchWizardFixture {
 protected:
  RenameWizardTest() : BatchWizardFixture("Software\\PicoraTest\\RenameWindow", "rename") {}
  void SetUp() override {
    BatchWizardFixture::SetUp();
    root = folder.parent_path();
  }
  void TearDown() override {
    batch::CBatchRename::SetRenameHookForTesting(nullptr);
    BatchWizardFixture::TearDown();
  }
  fs::path Picture(const std::string& name, const char* colour = "red") {
    const fs::path path = folder / name;
    Make(std::string("convert -size 16x12 xc:") + colour + " '" + path.string() + "'");
    return path;
  }
  bool Lists(const std::string& name) const { return bool(Item(name)); }
  static void SetTemplate(CRenameMainDialog& main, const std::string& text, long long start) {
    CRenameTemplateTabDialog* tab = main.TemplateTab();
    auto* combo =
        dynamic_cast<ui::ComboBox*>(tab->GetDlgItem(CRenameTemplateTabDialog::kTemplateCombo));
    combo->SetWindowText(text);
    tab->SetDlgItemText(CRenameTemplateTabDialog::kStartEdit, std::to_string(start));
    main.RefreshPreview();
  }
  void Store(const char* name, DWORD value) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
    key.SetDWORD(name, value);
  }
  DWORD Stored(const char* name) {
    foundation::RegKey key;
    key.Open(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
    return key.GetDWORD(name, 99);
  }
  // Starts the tool from the browser as the user does and walks the wizard.
  Outcome RunRename(const Script& script) {
    Outcome out;
    bool nextPressed = false;
    QTimer driver;
    driver.setInterval(10);
    QObject::connect(&driver, &QTimer::timeout, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = dynamic_cast<foundation::COkCancelNoShowMessageBox*>(modal)) {
        if (box->property("answered").toBool()) return;
        box->setProperty("answered", true);
        ++out.questions;
        if (script.answer == Answer::kTickAndOk)
          for (QCheckBox* check : box->findChildren<QCheckBox*>()) check->click();
        const UINT button = script.answer == Answer::kCancel ? ui::IDCANCEL : ui::IDOK;
        dynamic_cast<QAbstractButton*>(box->GetDlgItem(button))->click();
        return;
      }
      batch::CWizardSheet* sheet = batch::RunningRenameSheet();
      if (!sheet || !sheet->isVisible() || modal != sheet) return;
      auto* main = dynamic_cast<CRenameMainDialog*>(sheet->GetPage(0));
      auto* progress = dynamic_cast<batch::CRenameProgressDialog*>(sheet->GetPage(1));
      switch (sheet->GetActiveIndex()) {
        case 0:
          if (!nextPressed) {
            nextPressed = true;
            if (script.onMain) script.onMain(*main);
            batch::CRenamePreviewModel* model = main->PreviewModel();
            for (int row = 0; row < model->rowCount(); ++row)
              out.preview.push_back(
                  model->data(model->index(row, 1), Qt::DisplayRole).toString().toStdString());
            sheet->PressButton(ui::PSBTN_NEXT);
          } else if (progress->LastResult() >= 0 && !out.cameBack) {
            out.cameBack = true;
            sheet->PressButton(ui::PSBTN_CANCEL);
          }
          return;
        case 1: {
          if (progress->IsRunning() || progress->LastResult() < 0) return;
          QPushButton* finish = sheet->GetButton(ui::ID_WIZFINISH);
          if (!finish || !finish->isEnabled() || out.finished) return;
          out.finished = true;
          sheet->PressButton(ui::PSBTN_FINISH);
          return;
        }
        case 2:
          if (out.finished) return;
          out.lines = sheet->GetPage(2)->GetDlgItemText(batch::CRenameFinishDialog::kLinesEdit);
          out.finished = true;
          sheet->PressButton(ui::PSBTN_FINISH);
          return;
        default:
          return;
      }
    });
    driver.start();
    ui::CmdUI state(TOOLS_BATCHRENAME);
    state.DoUpdate(QApplication::focusWidget());
    EXPECT_TRUE(state.IsEnabled());
    EXPECT_TRUE(ui::ExecuteCommand(QApplication::focusWidget(), TOOLS_BATCHRENAME));
    return out;
  }
  // The catalog names `path` by the row `assetId` once its writes have landed; asked
  // without making a row for a name it does not know.
  bool CatalogNames(const fs::path& path, std::int64_t assetId) {
    const DirEntryRefCountPtr item = hub->GetItem(path.string());
    if (!item) return false;
    const std::int64_t folderId = item->GetFolderId();
    return PumpUntil(
        [&] {
          std::int64_t id = 0;
          bool found = false;
          hub->GetDatabase()->GetAssetID(folderId, path.filename().string(), id, found);
          return found && id == assetId;
        },
        10000);
  }
  // The catalog's own record for the file, not the item kept in memory.
  DirEntryRefCountPtr FromCatalog(const fs::path& path) {
    if (DirEntryRefCountPtr cached = hub->GetItem(path.string()))
      hub->RemoveItem(cached, false, false);
    return hub->LookupItem(path.string());
  }

  fs::path root;
};

TEST_F(RenameWizardTest, ThirtyFilesTakeTheTemplateWithTheirCatalogRows) {
  Picture("dsc_100.jpg");
  for (int i = 101; i < 130; ++i)
    fs::copy_file(folder / "dsc_100.jpg", folder / ("dsc_" + std::to_string(i) + ".jpg"));
  OpenBrowser(30);
  ASSERT_GT(Item("dsc_100.jpg")->GetAssetId(2), 0) << "the folder is catalogued";
  Item("dsc_100.jpg")->SetCaption("Harbour at dusk", 1);
  Item("dsc_100.jpg")->SetRating(4, 1);
  Item("dsc_117.jpg")->SetCaption("Lighthouse", 1);
  Item("dsc_117.jpg")->SetRating(2, 1);
  Select();

  std::vector<std::string> proposed;
  const Outcome out = RunRename({[&](CRenameMainDialog& main) {
    proposed.push_back(
        main.TemplateTab()->GetDlgItemText(CRenameTemplateTabDialog::kTemplateCombo));
    proposed.push_back(main.TemplateTab()->GetDlgItemText(CRenameTemplateTabDialog::kStartEdit));
    SetTemplate(main, "Trip_###", 1);
  }});
  ASSERT_TRUE(out.finished);
  EXPECT_EQ(out.lines, "");
  EXPECT_EQ(proposed, (std::vector<std::string>{"dsc_###", "100"})) << "from the first name";
  ASSERT_EQ(out.preview.size(), 30u);
  EXPECT_EQ(out.preview.front(), "Trip_001.jpg");
  EXPECT_EQ(out.preview.back(), "Trip_030.jpg");

  std::vector<std::string> expected;
  for (int i = 1; i <= 30; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "Trip_%03d.jpg", i);
    expected.push_back(name);
  }
  EXPECT_EQ(Names(folder), expected) << "no temporary name is left";
  EXPECT_TRUE(PumpUntil([&] { return Lists("Trip_001.jpg") && Lists("Trip_030.jpg"); }, 30000));
  EXPECT_FALSE(Lists("dsc_100.jpg"));

  const DirEntryRefCountPtr first = FromCatalog(folder / "Trip_001.jpg");
  EXPECT_EQ(first->GetCaption(2), "Harbour at dusk");
  EXPECT_EQ(first->GetRating(2), 4);
  const DirEntryRefCountPtr other = FromCatalog(folder / "Trip_018.jpg");
  EXPECT_EQ(other->GetCaption(2), "Lighthouse");
  EXPECT_EQ(other->GetRating(2), 2);

  std::vector<std::string> history;
  ASSERT_TRUE(foundation::ReadHistoryValue(app::kRegistryRoot, "RenameHistTemplates", history));
  ASSERT_FALSE(history.empty());
  EXPECT_EQ(history.front(), "Trip_###");
}

// Run in a process of its own by AKilledRunIsFinishedOrUndoneByTheNextLook: a 200-file run
// over the folder PICORA_RENAME_FOLDER (every name shifted one up, so that each new name is
// another file's old one), killed as kill -9 kills it just before rename step
// PICORA_RENAME_KILL_AT.
TEST_F(RenameWizardTest, DISABLED_KilledRunInner) {
  const char* where = std::getenv("PICORA_RENAME_FOLDER");
  const char* killAt = std::getenv("PICORA_RENAME_KILL_AT");
  if (!where || !killAt) GTEST_SKIP() << "run by AKilledRunIsFinishedOrUndoneByTheNextLook";
  folder = where;
  OpenBrowser(200);
  CDirRefTable items;
  for (int i = 0; i < 200; ++i) items.push_back(List()->GetItem(i));
  std::list<std::string> changed;
  batch::CBatchRename tool(browser.get(), &changed, nullptr, nullptr, "");
  tool.ReadSettings("Software\\PicoraTest\\RenameKilled", &items);
  tool.Template = "p_###";
  tool.StartNumber = 1;
  tool.NoWarnExtensionChange = tool.AutoResolveConflicts = true;
  const int at = std::atoi(killAt);
  int step = 0;
  batch::CBatchRename::SetRenameHookForTesting([&](int, const std::string&) {
    if (++step == at) ::raise(SIGKILL);
    return true;
  });
  EXPECT_EQ(tool.RenameFiles(nullptr, nullptr), batch::CBatchRename::kRenameDone);
}

// A 200-file rename killed at random points of either pass (in a child process): the next
// look at the folder finishes the run or undoes it, and tells the user. Every file is then
// under its old name or every file under its new one, bytes unchanged, nothing under a
// temporary name, no journal left.
TEST_F(RenameWizardTest, AKilledRunIsFinishedOrUndoneByTheNextLook) {
  Picture("base.jpg");
  const std::string base = Bytes(folder / "base.jpg");
  fs::remove(folder / "base.jpg");
  const auto name = [](int n) {
    char text[32];
    std::snprintf(text, sizeof text, "p_%03d.jpg", n);
    return std::string(text);
  };
  // Each file's bytes are its own: the picture and its number after its end.
  for (int i = 0; i < 200; ++i)
    std::ofstream(folder / name(i), std::ios::binary) << base << "#" << i;
  std::random_device seed;
  std::mt19937 random(seed());
  // Rename steps 1 to 200 are the first pass, 201 to 400 the second.
  std::vector<int> points = {1, 200, 201, 400};
  for (int i = 0; i < 3; ++i) points.push_back(1 + int(random() % 200));
  for (int i = 0; i < 3; ++i) points.push_back(201 + int(random() % 200));
  int forward = 0, back = 0;
  for (const int at : points) {
    SCOPED_TRACE("killed before rename step " + std::to_string(at));
    const int child = picora::test::SpawnSelf(
        "RenameWizardTest.DISABLED_KilledRunInner",
        {"GTEST_ALSO_RUN_DISABLED_TESTS=1", "PICORA_RENAME_FOLDER=" + folder.string(),
         "PICORA_RENAME_KILL_AT=" + std::to_string(at)});
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "killed as asked";
    ASSERT_TRUE(fs::exists(model::RenameJournal::PathIn(folder.string())));

    // The next look: the browser opening the folder.
    boxes.clear();
    CloseWindow(browser);
    OpenBrowser(200);
    ASSERT_EQ(boxes.size(), 1u) << "the user is told once";
    EXPECT_NE(boxes[0].find(folder.string()), std::string::npos) << boxes[0];
    EXPECT_FALSE(fs::exists(model::RenameJournal::PathIn(folder.string())));
    const bool shifted = fs::exists(folder / name(200));
    (shifted ? forward : back)++;
    EXPECT_EQ(shifted, at > 200) << "the second pass is finished, the first undone";
    std::vector<std::string> expected;
    for (int i = 0; i < 200; ++i) {
      const std::string now = name(shifted ? i + 1 : i);
      expected.push_back(now);
      EXPECT_EQ(Bytes(folder / now), base + "#" + std::to_string(i)) << now;
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Names(folder), expected) << "nothing under a temporary name";
    // Back to the old names for the next round.
    if (shifted)
      for (int i = 0; i < 200; ++i) fs::rename(folder / name(i + 1), folder / name(i));
  }
  EXPECT_GT(forward, 0);
  EXPECT_GT(back, 0);
}

// "10.jpg" and "9.jpg" are listed in that order; counting from 9 exchanges their names.
// With the third file's last rename failing, every file must be back under its own name.
TEST_F(RenameWizardTest, ExchangedNamesWorkAndAFailureInTheLastPassPutsEveryNameBack) {
  const struct {
    const char* name;
    bool failLast;
  } cases[] = {{"the exchange goes through", false}, {"the last rename fails", true}};
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CloseWindow(browser);
    folder = root / ("Swap" + std::to_string(run++));
    fs::create_directories(folder);
    Picture("10.jpg", "red");
    Picture("9.jpg", "blue");
    Picture("c.jpg", "green");
    const std::string ten = Bytes(folder / "10.jpg"), nine = Bytes(folder / "9.jpg"),
                      cee = Bytes(folder / "c.jpg");
    OpenBrowser(3);
    ASSERT_EQ(List()->GetItem(0)->GetName(), "10.jpg");
    Item("10.jpg")->SetCaption("ten", 1);
    const std::int64_t tenId = Item("10.jpg")->GetAssetId(2);
    Select();
    batch::CBatchRename::SetRenameHookForTesting(
        [fail = c.failLast](int index, const std::string& name) {
          return !(fail && index == 2 && name == "11.jpg");
        });
    const Outcome out = RunRename({[](CRenameMainDialog& main) { SetTemplate(main, "#", 9); }});
    batch::CBatchRename::SetRenameHookForTesting(nullptr);
    ASSERT_TRUE(out.finished);
    EXPECT_EQ(out.preview, (std::vector<std::string>{"9.jpg", "10.jpg", "11.jpg"}));
    if (!c.failLast) {
      EXPECT_EQ(out.lines, "");
      EXPECT_EQ(Names(folder), (std::vector<std::string>{"10.jpg", "11.jpg", "9.jpg"}));
      EXPECT_EQ(Bytes(folder / "9.jpg"), ten);
      EXPECT_EQ(Bytes(folder / "10.jpg"), nine);
      EXPECT_EQ(Bytes(folder / "11.jpg"), cee);
      EXPECT_TRUE(CatalogNames(folder / "9.jpg", tenId));
      EXPECT_EQ(FromCatalog(folder / "9.jpg")->GetCaption(2), "ten") << "the row followed";
      continue;
    }
    EXPECT_EQ(out.lines.rfind(resources::LoadString(4038), 0), 0u) << out.lines;
    EXPECT_EQ(Names(folder), (std::vector<std::string>{"10.jpg", "9.jpg", "c.jpg"}));
    EXPECT_EQ(Bytes(folder / "10.jpg"), ten);
    EXPECT_EQ(Bytes(folder / "9.jpg"), nine);
    EXPECT_EQ(Bytes(folder / "c.jpg"), cee);
    EXPECT_TRUE(CatalogNames(folder / "10.jpg", tenId));
    EXPECT_EQ(FromCatalog(folder / "10.jpg")->GetCaption(2), "ten");
  }
}

// "x.jpg" is not selected; "p.jpg" is to take its name.
TEST_F(RenameWizardTest, AClashWithAFileOutsideTheSelectionNeverReplacesIt) {
  const struct {
    const char* name;
    bool autoResolve;
    std::vector<std::string> names;
    int questions;
  } cases[] = {{"resolved by itself", true, {"x.jpg", "x_1.jpg"}, 0},
               {"refused by the user", false, {"p.jpg", "x.jpg"}, 1}};
  int run = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CloseWindow(browser);
    folder = root / ("Clash" + std::to_string(run++));
    fs::create_directories(folder);
    Picture("p.jpg", "red");
    const std::string outside = Bytes(Picture("x.jpg", "blue"));
    Store("BatchRenameAutoResolveConflicts", c.autoResolve ? 1 : 0);
    OpenBrowser(2);
    Select({"p.jpg"});
    Script script{[](CRenameMainDialog& main) { SetTemplate(main, "x", 0); }, Answer::kCancel};
    const Outcome out = RunRename(script);
    EXPECT_EQ(out.questions, c.questions);
    EXPECT_EQ(Names(folder), c.names);
    EXPECT_EQ(Bytes(folder / "x.jpg"), outside) << "the outside file is untouched";
    if (c.autoResolve) {
      EXPECT_TRUE(out.finished);
      EXPECT_EQ(out.lines, "");
    } else {
      EXPECT_NE(out.lines.find("p.jpg : "), std::string::npos) << out.lines;
      EXPECT_NE(out.lines.find("x.jpg"), std::string::npos) << out.lines;
    }
  }
}

TEST_F(RenameWizardTest, MetadataTokensNameTheFileButNeverMoveIt) {
  for (const char* name : {"d1.jpg", "d2.jpg"}) {
    const fs::path path = Picture(name);
    Make(
        "exiftool -q -overwrite_original -DateTimeOriginal='2021:07:14 09:30:00' "
        "-Artist='../up/x' '" +
        path.string() + "'");
  }
  OpenBrowser(2);
  // The tokens are read from the catalog only: the rename starts once the background
  // catalogue has stored both fields of both files (read again from the catalog each time).
  constexpr int kReadCatalogAgain = 2;
  const auto stored = [&](const char* name) {
    MetadataValue date, artist;
    const DirEntryRefCountPtr item = Item(name);
    return item && item->GetFieldValue(8, 61, date, kReadCatalogAgain) &&
           item->GetFieldValue(8, 47, artist, kReadCatalogAgain);
  };
  ASSERT_TRUE(PumpUntil([&] { return stored("d1.jpg") && stored("d2.jpg"); }, 30000));
  const CMetadataManager* manager = MetadataManagerOf(hub.get());
  ASSERT_TRUE(manager);
  const std::string tokens = CMetadataUtility::BuildTemplateTokens(*manager, {8, 8}, {61, 47});
  ASSERT_FALSE(tokens.empty());
  Select();
  const Outcome out =
      RunRename({[&](CRenameMainDialog& main) { SetTemplate(main, tokens + "_#", 1); }});
  ASSERT_TRUE(out.finished);
  EXPECT_EQ(out.lines, "");
  const std::vector<std::string> names = Names(folder);
  ASSERT_EQ(names.size(), 2u);
  for (const std::string& name : names) {
    EXPECT_NE(name.find("14"), std::string::npos) << "the day taken: " << name;
    EXPECT_NE(name.find("__up_x"), std::string::npos) << name;
  }
  std::vector<std::string> shown = out.preview;
  std::sort(shown.begin(), shown.end());
  EXPECT_EQ(names, shown) << "the preview showed what the run did";
  EXPECT_EQ(Names(root), std::vector<std::string>{"Trip"}) << "nothing left the folder";
}

TEST_F(RenameWizardTest, AnExtensionChangeAsksOnceAndDoNotAskIsKept) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) Picture(name);
  OpenBrowser(3);
  Select();
  Script script{[](CRenameMainDialog& main) { SetTemplate(main, "*.jpeg", 0); },
                Answer::kTickAndOk};
  Outcome out = RunRename(script);
  ASSERT_TRUE(out.finished);
  EXPECT_EQ(out.questions, 1) << "once for the run, not once per file";
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"a.jpeg", "b.jpeg", "c.jpeg"}));
  EXPECT_EQ(Stored("BatchRenameNoWarnAboutExtensionChange"), 1u);

  ASSERT_TRUE(PumpUntil([&] { return Lists("a.jpeg") && Lists("c.jpeg"); }, 30000));
  Select();
  script.onMain = [](CRenameMainDialog& main) { SetTemplate(main, "*.jpg", 0); };
  out = RunRename(script);
  ASSERT_TRUE(out.finished);
  EXPECT_EQ(out.questions, 0);
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
}

TEST_F(RenameWizardTest, ANameLongerThanTheLimitIsRefusedAndNothingMoves) {
  for (const char* name : {"a.jpg", "b.jpg"}) Picture(name);
  OpenBrowser(2);
  Select();
  // 260 letters: the box's own limit, past any file system's name limit.
  const Outcome out = RunRename({[](CRenameMainDialog& main) {
    dynamic_cast<QAbstractButton*>(
        main.TemplateTab()->GetDlgItem(CRenameTemplateTabDialog::kLettersRadio))
        ->click();
    SetTemplate(main, std::string(260, '#'), 0);
  }});
  EXPECT_TRUE(out.cameBack) << "back to the settings";
  EXPECT_NE(std::find(boxes.begin(), boxes.end(), resources::LoadString(4212)), boxes.end());
  EXPECT_EQ(Names(folder), (std::vector<std::string>{"a.jpg", "b.jpg"}));
}

}  // namespace
