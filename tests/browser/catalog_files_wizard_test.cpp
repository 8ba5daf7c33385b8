// The Catalog Files wizard over a real browser window and catalog, driven page by page as a
// user would: a set of three folders catalogued one after another with records and
// thumbnails, the folder list standing for the set row by row, the empty set refused, the
// properties of mixed folders, Finish while it catalogues, and the pictures folder alone.
#include "browser/wizards/catalog_files_wizard.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPointer>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser/wizards/scan_folders_ctrl.h"
#include "browser_window_fixture.h"
#include "catalog/client/db_entry_points.h"
#include "dialog_script.h"
#include "filelist/drop_list_ctrl.h"
#include "foundation/util/item_id_list.h"
#include "imaging/dib.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "model/folder_tree.h"
#include "platform/registry.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/property_sheet.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

// `count` JPEGs of 160x120 in one ImageMagick run: name_000.jpg ...
void MakeJpegs(const fs::path& folder, const std::string& name, int count) {
  // Missing parent folders are made too, so "b/inner" or "2024" can be passed before its parent
  // exists. A folder that is already there is left as it is and just gains the pictures.
  fs::create_directories(folder);
  std::string command = "convert";
  // One input image per picture, all on one command line. The quotes keep the shell off the
  // parentheses of rgb(). The red value steps by 47 modulo 256 (0, 47, 94, ... 235, then 26), so
  // neighbouring pictures differ in colour.
  for (int i = 0; i < count; ++i)
    command += " -size 160x120 xc:'rgb(" + std::to_string((i * 47) % 256) + ",90,160)'";
  command += " -quality 90 '" + (folder / (name + "_%03d.jpg")).string() + "'";
  // A failed ASSERT leaves this helper, not the test that called it: the test runs on and fails
  // again where it misses the pictures.
  ASSERT_EQ(std::system(command.c_str()), 0);
}

// Holds the window, its settings and the folders for the tests below. Each test queues a
// DialogScript step and then calls RunWizard. The step runs while the wizard is open inside that
// call, so it has to end by pressing Finish or Cancel, or the command would not return.
class CatalogFilesWizardTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    // Each test starts from the settings' defaults, whatever an earlier one stored.
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, "Software\\PicoraTest\\CatalogWizard");
    OpenCatalog();
    t = picora::test::MakeTempDir("catalog-wizard");
    pictures = t / "pictures";
    fs::create_directories(pictures);
    // The pictures folder is the wizard's default: never the real home.
    previousPictures = Env("XDG_PICTURES_DIR");
    // Set before the browser is made, so that whatever asks for the pictures folder from here on
    // gets the temporary one.
    setenv("XDG_PICTURES_DIR", pictures.c_str(), 1);
    options.GetDisplayOptions().Access()->showTipOfDay = 0;
    browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
    browser->resize(1024, 700);
    browser->ShowFirstTime();
  }
  void TearDown() override {
    // The window was built over the hub of the base fixture, so it is closed before the base takes
    // its own parts down.
    CloseWindow(browser);
    // A variable that was not set before is unset again, not left behind as an empty string: the
    // two are different to whoever reads the environment next.
    if (previousPictures)
      setenv("XDG_PICTURES_DIR", previousPictures->c_str(), 1);
    else
      unsetenv("XDG_PICTURES_DIR");
    BrowserWindowFixture::TearDown();
  }
  // The value is copied into a string at once, because the pointer from getenv may not survive the
  // setenv that follows in SetUp.
  static std::optional<std::string> Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
  }
  // Runs command 2053 with `script` answering the wizard and whatever it opens.
  void RunWizard() { ui::ExecuteCommand(browser.get(), DATABASE_CATALOGFILES); }

  // The catalog knows the file and holds its thumbnail.
  bool Catalogued(const fs::path& file) {
    const DirEntryRefCountPtr item = hub->LookupItem(file.string());
    // An unknown file and one without a positive asset id both give false and not a failure, so
    // tests can also use this to show that a file was left out.
    if (!item || item->GetAssetId(1) <= 0) return false;
    imaging::SharedDib* dib = nullptr;
    if (!item->GetStoredThumbnail(item, dib) || !dib) return false;
    // The lookup hands the bitmap over with a reference that belongs to the caller. Here it is
    // given back, as only its presence matters.
    dib->Release();
    return true;
  }
  // The result owns the list and frees it. Used as Pidl(p).get() in a call, the list lives until
  // the end of that full expression and no longer.
  static std::unique_ptr<foundation::ITEMIDLIST, foundation::PidlDeleter> Pidl(const fs::path& p) {
    return std::unique_ptr<foundation::ITEMIDLIST, foundation::PidlDeleter>(
        foundation::PathToPidl(p.string()));
  }
  // Gives null, with a failure noted, when the modal is some other dialog. ASSERT cannot be used
  // in a function that returns a value, so the callers assert on the result themselves.
  static CScanWizard* Sheet(QWidget* modal) {
    auto* sheet = dynamic_cast<CScanWizard*>(modal);
    EXPECT_TRUE(sheet) << "the wizard is the dialog shown";
    return sheet;
  }
  // From page 1 to the folder set.
  static CScanWiz2Tab1Dlg* ToFolderSet(CScanWizard* sheet) {
    // The choice made here decides where Next leads: the folder set goes to page 2, while the
    // pictures folder goes straight to the progress page.
    sheet->GetPage1()->CheckRadioButton(CScanPage1::kMyPicturesId, CScanPage1::kFolderSetId,
                                        CScanPage1::kFolderSetId);
    sheet->PressButton(ui::PSBTN_NEXT);
    EXPECT_EQ(sheet->GetActivePage(), sheet->GetPage2());
    return sheet->GetPage2()->GetFoldersTab();
  }
  static void SelectRows(CScanWiz2Tab1Dlg* tab, const std::vector<int>& rows) {
    CDropListCtrl* list = tab->GetList();
    // The mask limits the change to the selected bit. Clearing all rows first leaves exactly the
    // given rows selected, whatever was selected before.
    for (int i = 0; i < list->GetItemCount(); ++i) list->SetItemState(i, 0, ui::LVIS_SELECTED);
    for (int row : rows) list->SetItemState(row, ui::LVIS_SELECTED, ui::LVIS_SELECTED);
  }
  // OnRemove works on the selection, so every row is selected first. Tests call this to get rid of
  // the pictures folder that an empty set starts with, which would otherwise take row 0 and be
  // catalogued as well.
  static void RemoveAllRows(CScanWiz2Tab1Dlg* tab) {
    std::vector<int> all;
    for (int i = 0; i < tab->GetList()->GetItemCount(); ++i) all.push_back(i);
    SelectRows(tab, all);
    tab->OnRemove();
  }

  fs::path t, pictures;
  std::optional<std::string> previousPictures;
  app::COptions options{"Software\\PicoraTest\\CatalogWizard"};
  app::CPicoraColorManager colors;
  // Declared last so that it is destroyed first: the window holds pointers to the options and
  // colors above.
  std::unique_ptr<CBrowser> browser;
};

TEST_F(CatalogFilesWizardTest, ThreeFoldersAreCataloguedOneAfterAnother) {
  MakeJpegs(t / "a", "a", 5);
  MakeJpegs(t / "b", "b", 4);
  MakeJpegs(t / "b/inner", "i", 3);
  MakeJpegs(t / "c", "c", 2);
  MakeJpegs(t / "c/skipped", "s", 2);

  picora::test::DialogScript script;
  // Filled inside the step and checked after RunWizard, when the sheet may be gone. maxFolder
  // starts below the first folder index, which is 0.
  int maxFolder = -1, finalCount = 0;
  bool cancelHidden = false, finishEnabled = false;
  std::string doneText;
  script.Then([&](QWidget* modal) {
    CScanWizard* sheet = Sheet(modal);
    ASSERT_TRUE(sheet);
    CScanWiz2Tab1Dlg* tab = ToFolderSet(sheet);
    ASSERT_TRUE(tab);
    EXPECT_EQ(tab->GetList()->GetItemCount(), 1) << "an empty set starts with the pictures folder";
    RemoveAllRows(tab);
    EXPECT_TRUE(sheet->GetData().folders.empty());
    // The second argument is the rescan flag and the third includes subfolders: b takes "inner"
    // with it, while c is rescanned without "skipped". The settings read back at the end show the
    // same flags.
    EXPECT_TRUE(tab->AddFolderEntry(Pidl(t / "a").get(), 0, 0));
    EXPECT_TRUE(tab->AddFolderEntry(Pidl(t / "b").get(), 0, 1));
    EXPECT_TRUE(tab->AddFolderEntry(Pidl(t / "c").get(), 1, 0));
    sheet->PressButton(ui::PSBTN_NEXT);
    EXPECT_EQ(sheet->GetActivePage(), sheet->GetAdvancedPage());
    sheet->GetAdvancedPage()->CheckDlgButton(CScanAdv::kCaptionCheckId, 1);
    sheet->GetAdvancedPage()->SetDlgItemText(CScanAdv::kCaptionId, "假期");
    sheet->PressButton(ui::PSBTN_NEXT);
    CScanPage3* progress = sheet->GetProgressPage();
    EXPECT_EQ(sheet->GetActivePage(), progress);
    EXPECT_FALSE(sheet->GetButton(ui::ID_WIZFINISH)->isEnabled()) << "while it catalogues";
    EXPECT_TRUE(PumpUntil(
        [&] {
          // Updated before the state is tested, so the last pass also records the index reached at
          // the end. The folders are 0, 1 and 2, and 3 means that the set is used up.
          maxFolder = std::max(maxFolder, progress->GetCurrentFolder());
          return progress->GetState() == CScanPage3::State::kDone;
        },
        60000));
    finalCount = progress->GetCataloguedCount();
    cancelHidden = !sheet->GetButton(UINT(ui::IDCANCEL))->isVisible();
    finishEnabled = sheet->GetButton(ui::ID_WIZFINISH)->isEnabled();
    doneText = progress->GetDlgItemText(CScanPage3::kFolderId);
    sheet->PressButton(ui::PSBTN_FINISH);
  });
  RunWizard();
  EXPECT_EQ(script.Left(), 0u);
  EXPECT_EQ(finalCount, 5 + 4 + 3 + 2) << "b with its subfolder, c without";
  EXPECT_EQ(maxFolder, 3) << "the three folders in turn, then the end";
  EXPECT_TRUE(cancelHidden);
  EXPECT_TRUE(finishEnabled);
  EXPECT_EQ(doneText, resources::LoadString(CScanPage3::kDoneTextId));
  for (const auto& [folder, name, count] :
       {std::tuple{"a", "a", 5}, std::tuple{"b", "b", 4}, std::tuple{"b/inner", "i", 3},
        std::tuple{"c", "c", 2}}) {
    // The file names are built with the same %03d pattern that MakeJpegs gives to ImageMagick,
    // counting from 0: three pictures in b/inner end at i_002.jpg.
    for (int i = 0; i < count; ++i) {
      char file[32];
      std::snprintf(file, sizeof file, "%s_%03d.jpg", name, i);
      EXPECT_TRUE(Catalogued(t / folder / file)) << folder << "/" << file;
    }
  }
  EXPECT_FALSE(Catalogued(t / "c/skipped/s_000.jpg")) << "c without its subfolders";
  const DirEntryRefCountPtr first = hub->LookupItem((t / "a/a_000.jpg").string());
  EXPECT_EQ(first->GetCaption(0), "假期") << "the caption went into every record";

  // The set and the switches went into the window's settings, and come back from the store.
  options.SaveAll();
  app::COptions reread{"Software\\PicoraTest\\CatalogWizard"};
  auto scanner = reread.GetScannerOptions();
  auto access = scanner.Access();
  ASSERT_EQ(access->GetFolderCount(), 3);
  EXPECT_EQ(foundation::PidlToPath(access->GetFolder(1)->list), (t / "b").string());
  EXPECT_EQ(access->GetFolder(1)->includeSubfolders, 1);
  EXPECT_EQ(access->GetFolder(2)->rescan, 1);
  // 0 because the folder set was chosen on page 1. The test of the pictures folder alone expects 1
  // here.
  EXPECT_EQ(access->scanMyPictures, 0);
}

TEST_F(CatalogFilesWizardTest, TheFolderListStandsForTheSetRowByRow) {
  for (const char* f : {"a", "b", "c"}) fs::create_directories(t / f);
  picora::test::DialogScript script;
  script.Then([&](QWidget* modal) {
    CScanWizard* sheet = Sheet(modal);
    ASSERT_TRUE(sheet);
    CScanWiz2Tab1Dlg* tab = ToFolderSet(sheet);
    RemoveAllRows(tab);

    // Nothing to catalogue: the page says so and stays.
    sheet->PressButton(ui::PSBTN_NEXT);
    // An ASSERT, because the next line reads the first box and must not run on an empty list.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], resources::LoadString(CScanPage2::kEmptySetId));
    EXPECT_EQ(sheet->GetActivePage(), sheet->GetPage2());

    EXPECT_TRUE(tab->AddFolderEntry(Pidl(t / "a").get(), 1, 0));
    // A refused entry also leaves the listed one alone: both repeats of a ask for subfolders, yet
    // its flag is still 0 when it is checked further down.
    EXPECT_FALSE(tab->AddFolderEntry(Pidl(t / "a").get(), 0, 1)) << "a folder is listed once";
    EXPECT_FALSE(tab->AddFolderEntry(Pidl(t / "b/../a").get(), 0, 1)) << "by its canonical path";
    EXPECT_TRUE(tab->AddFolderEntry(Pidl(t / "b").get(), 1, 1));
    EXPECT_TRUE(tab->AddFolderEntry(Pidl(t / "c").get(), 1, 1));
    ASSERT_EQ(tab->GetList()->GetItemCount(), 3);
    ASSERT_EQ(sheet->GetData().folders.size(), 3u);

    // Remove acts on the folder of its row.
    SelectRows(tab, {1});
    tab->OnRemove();
    ASSERT_EQ(sheet->GetData().folders.size(), 2u);
    EXPECT_EQ(sheet->GetData().folders[0]->GetPath(), (t / "a").string());
    EXPECT_EQ(sheet->GetData().folders[1]->GetPath(), (t / "c").string());
    EXPECT_EQ(tab->GetList()->GetItemText(1, 1), (t / "c").string());
    // Compares addresses, not paths: a row has to lead to the very entry in the set, also after
    // the removal moved c from row 2 to row 1.
    for (int row = 0; row < 2; ++row)
      EXPECT_EQ(tab->EntryOfRow(row), sheet->GetData().folders[std::size_t(row)].get());

    // Mixed subfolder flags start the properties indeterminate; OK untouched keeps them and
    // clears every rescan flag.
    SelectRows(tab, {0, 1});
    int shownState = -1;
    // The step runs inside the outer script's timer: a dialog it opens needs a script of its own.
    picora::test::DialogScript inner;
    inner.Then([&](QWidget* properties) {
      auto* dialog = dynamic_cast<CScasnFolderPropDlg*>(properties);
      ASSERT_TRUE(dialog);
      shownState = dialog->IsDlgButtonChecked(CScasnFolderPropDlg::kSubfoldersId);
      dynamic_cast<QAbstractButton*>(dialog->GetDlgItem(ui::IDOK))->click();
    });
    // Returns once the inner script has closed the dialog, so shownState is filled by the next
    // line.
    tab->OnProperties();
    // 2 is the indeterminate state: a was added without subfolders and c with them. Both were
    // added with rescan 1, so the zeros below come from OK.
    EXPECT_EQ(shownState, 2);
    EXPECT_EQ(sheet->GetData().folders[0]->includeSubfolders, 0);
    EXPECT_EQ(sheet->GetData().folders[1]->includeSubfolders, 1);
    EXPECT_EQ(sheet->GetData().folders[0]->rescan, 0);
    EXPECT_EQ(sheet->GetData().folders[1]->rescan, 0);

    // Ticked for both: the column says so. (A fresh script: the dialog comes back at the
    // same address.)
    picora::test::DialogScript again;
    again.Then([&](QWidget* properties) {
      auto* dialog = dynamic_cast<CScasnFolderPropDlg*>(properties);
      ASSERT_TRUE(dialog);
      dialog->CheckDlgButton(CScasnFolderPropDlg::kSubfoldersId, 1);
      dynamic_cast<QAbstractButton*>(dialog->GetDlgItem(ui::IDOK))->click();
    });
    // Rows 0 and 1 are still selected from the first pass, so the tick reaches both folders.
    tab->OnProperties();
    EXPECT_EQ(sheet->GetData().folders[0]->includeSubfolders, 1);
    EXPECT_EQ(tab->GetList()->GetItemText(0, 2), resources::LoadString(CDropListCtrl::kYesString));
    sheet->PressButton(ui::PSBTN_CANCEL);
  });
  RunWizard();
  EXPECT_EQ(script.Left(), 0u);
}

TEST_F(CatalogFilesWizardTest, FinishWaitsForTheLastFolderAndCancelStopsTheCataloguing) {
  // Enough pictures that the cataloguing outlasts the presses below.
  MakeJpegs(t / "many", "m", 1);
  // Copying one picture 399 times is much quicker than having ImageMagick draw 400, and the names
  // carry on from m_000.jpg.
  for (int i = 1; i < 400; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "m_%03d.jpg", i);
    fs::copy_file(t / "many/m_000.jpg", t / "many" / name);
  }
  MakeJpegs(t / "more", "n", 20);
  // Becomes null by itself when the sheet is deleted, which a plain pointer could not show after
  // the command returns.
  QPointer<CScanWizard> wizard;
  bool finishIgnored = false;
  picora::test::DialogScript script;
  script.Then([&](QWidget* modal) {
    CScanWizard* sheet = Sheet(modal);
    ASSERT_TRUE(sheet);
    wizard = sheet;
    CScanWiz2Tab1Dlg* tab = ToFolderSet(sheet);
    RemoveAllRows(tab);
    tab->AddFolderEntry(Pidl(t / "many").get(), 0, 0);
    tab->AddFolderEntry(Pidl(t / "more").get(), 0, 0);
    // The first Next leads to the advanced page, the second to the progress page, where the
    // cataloguing starts.
    sheet->PressButton(ui::PSBTN_NEXT);
    sheet->PressButton(ui::PSBTN_NEXT);
    CScanPage3* progress = sheet->GetProgressPage();
    ASSERT_EQ(int(progress->GetState()), int(CScanPage3::State::kCataloguing));
    sheet->PressButton(ui::PSBTN_FINISH);  // disabled until the last folder is done
    // Read straight after the press and before Cancel. All three must hold: the sheet is still
    // shown, Finish did not hide it to work on, and the job is still running.
    finishIgnored = sheet->isVisible() && !progress->WasHiddenByFinish() &&
                    progress->GetState() == CScanPage3::State::kCataloguing;
    sheet->PressButton(ui::PSBTN_CANCEL);
  });
  RunWizard();
  EXPECT_EQ(script.Left(), 0u);
  EXPECT_TRUE(finishIgnored);
  EXPECT_TRUE(wizard.isNull()) << "a cancelled wizard goes as its command returns";
  // Cancel stopped the jobs: the second folder was never started.
  EXPECT_FALSE(Catalogued(t / "more/n_019.jpg"));
}

TEST_F(CatalogFilesWizardTest, ThePicturesFolderSkipsTheSetAndTakesItsSubfolders) {
  MakeJpegs(pictures, "p", 2);
  MakeJpegs(pictures / "2024", "q", 2);
  picora::test::DialogScript script;
  int count = 0;
  script.Then([&](QWidget* modal) {
    CScanWizard* sheet = Sheet(modal);
    ASSERT_TRUE(sheet);
    sheet->GetPage1()->CheckRadioButton(CScanPage1::kMyPicturesId, CScanPage1::kFolderSetId,
                                        CScanPage1::kMyPicturesId);
    sheet->PressButton(ui::PSBTN_NEXT);
    CScanPage3* progress = sheet->GetProgressPage();
    EXPECT_EQ(sheet->GetActivePage(), progress) << "straight to the progress page";
    EXPECT_TRUE(PumpUntil([&] { return progress->GetState() == CScanPage3::State::kDone; }, 60000));
    count = progress->GetCataloguedCount();
    sheet->PressButton(ui::PSBTN_FINISH);
  });
  RunWizard();
  // Two pictures in the folder itself and two in "2024", with no subfolder switch touched on the
  // way.
  EXPECT_EQ(count, 4);
  EXPECT_TRUE(Catalogued(pictures / "2024/q_001.jpg"));
  EXPECT_EQ(options.GetScannerOptions().Access()->scanMyPictures, 1);
}

// ---- the Add button's check-box folder tree

TEST_F(CatalogFilesWizardTest, TheAddFoldersTreeTurnsTheTicksIntoEntries) {
  for (const char* f : {"a", "b/inner", "b/other"}) fs::create_directories(t / f);
  picora::test::DialogScript script;
  std::vector<std::pair<std::string, int>> entries;
  script.Then([&](QWidget* modal) {
    CScanWizard* sheet = Sheet(modal);
    ASSERT_TRUE(sheet);
    CScanWiz2Tab1Dlg* tab = ToFolderSet(sheet);
    RemoveAllRows(tab);
    picora::test::DialogScript inner;
    inner.Then([&](QWidget* shown) {
      auto* dialog = dynamic_cast<CScanWizardAddFoldersTreeDlg*>(shown);
      ASSERT_TRUE(dialog);
      CScanFoldersCtrl* tree = dialog->GetTree();
      CFolderTree* model = hub->GetFolderTree();
      // Null until the model knows the folder and the tree has an item for it, so the waits below
      // can poll it.
      const auto row = [&](const fs::path& path) -> ui::HTREEITEM {
        const auto node = model->FindNode(hub->GetItem(path.string()));
        return node ? tree->ItemOfNodeId(node) : nullptr;
      };
      // Revealing b brings in the level that a shares with it. The children of b get their rows
      // only after the expand below, and a row has to exist before it can be ticked.
      model->RevealItem(hub->GetItem((t / "b").string()), 0);
      ASSERT_TRUE(PumpUntil([&] { return row(t / "a") && row(t / "b"); }, 15000));
      tree->Expand(row(t / "b"), ui::TVE_EXPAND);
      ASSERT_TRUE(PumpUntil([&] { return row(t / "b/inner") && row(t / "b/other"); }));
      // A tree view keeps the index of an item's state image in bits 12 to 15 of its state, hence
      // the shift.
      const UINT checked = UINT(CCheckBoxFolderTreeCtrl::kStateChecked) << 12;
      const UINT empty = UINT(CCheckBoxFolderTreeCtrl::kStateEmpty) << 12;
      // b/inner is never ticked by itself: it gets its tick from b. For that reason b/other is
      // cleared after b is ticked, which leaves b partly ticked.
      tree->SetItemCheck(row(t / "a"), checked);
      tree->SetItemCheck(row(t / "b"), checked);
      tree->SetItemCheck(row(t / "b/other"), empty);
      dynamic_cast<QAbstractButton*>(dialog->GetDlgItem(ui::IDOK))->click();
    });
    tab->OnAdd();
    // Copied out before Cancel, while the sheet and its data are still there.
    for (const auto& folder : sheet->GetData().folders)
      entries.emplace_back(folder->GetPath(), folder->includeSubfolders);
    sheet->PressButton(ui::PSBTN_CANCEL);
  });
  RunWizard();
  EXPECT_EQ(script.Left(), 0u);
  // A ticked folder with all below it ticked is taken whole; one with an unticked sub-folder
  // is taken alone and its ticked sub-folders on their own.
  EXPECT_EQ(entries,
            (std::vector<std::pair<std::string, int>>{
                {(t / "a").string(), 1}, {(t / "b").string(), 0}, {(t / "b/inner").string(), 1}}));
}

}  // namespace
