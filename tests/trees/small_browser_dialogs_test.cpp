// The small browser dialogs: the favourites name (a dot in the name stays, a forbidden
// character is refused with message 1119, the link made from it resolves to the folder), the
// archive password (OK only with text, nothing on Cancel, the dialog's copy wiped, and an
// encrypted zip browsed in the real window asks through it) and the open dialog with the
// caller's check box (its text in full, its state after OK).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/archive_prompts.h"
#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browser/browser_frame.h"
#include "browser_window_fixture.h"
#include "dialog_script.h"
#include "filelist/file_list_controller.h"
#include "foundation/util/shell_helpers.h"
#include "frames/archive_password_dialog.h"
#include "frames/browser_dialogs.h"
#include "model/archive_folder.h"
#include "model/favorites_folder.h"
#include "plugins/image/image.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "trees/dialogs/add_to_favorites_dialog.h"
#include "trees/dialogs/arc_password_dialog.h"
#include "trees/dialogs/check_box_file_dialog.h"
#include "trees/dialogs/filters_dialog.h"
#include "ui/controls/edit.h"
#include "ui/controls/static.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;
using F = CAddToFavoritesDlg;
using P = CArcPasswordDlg;

// Finds the button by id and clicks it in code. Qt ignores click() on a disabled button, so
// clicking a disabled OK changes nothing. The ASSERT leaves only this helper, and the calling test
// runs on after a missing button.
void Click(ui::Dialog& dialog, UINT id) {
  auto* button = qobject_cast<QAbstractButton*>(dialog.GetDlgItem(id));
  ASSERT_NE(button, nullptr) << id;
  button->click();
}

// The control is used without a null check, so the id must belong to the dialog. isEnabled() is
// also false when a parent widget is disabled.
bool Enabled(ui::Dialog& dialog, UINT id) {
  return dialog.GetDlgItem(id)->isEnabled();
}

// Replaces the whole text of the edit in one step, with no key events. The tests read the state of
// OK straight afterwards, so the dialog has to react to a text set this way.
void Type(ui::Dialog& dialog, UINT id, const std::string& text) {
  dialog.GetDlgItem<ui::Edit>(id)->SetWindowText(text);
}

// ---------------------------------------------------------------- favourites

class FavoritesDialogTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    root = picora::test::MakeTempDir("favourites");
  }
  // Uses Create() and not DoModal(), so the call returns at once with the dialog up and the test
  // can drive it directly. The check is an EXPECT because gtest's ASSERT macros need a function
  // that returns void.
  std::unique_ptr<F> Open(const fs::path& path) {
    auto dialog = std::make_unique<F>(nullptr, nullptr, hub->LookupItem(path.string()));
    EXPECT_TRUE(dialog->Create());
    return dialog;
  }
  fs::path root;
};

TEST_F(FavoritesDialogTest, TheProposedNameIsTheTargetsTitleWithoutForbiddenCharacters) {
  // The three targets differ in how the title is formed: a folder keeps its ".5", "a*b?c|d" loses
  // its three forbidden characters and gives "abcd", and a file loses only its last extension, so
  // "photo.final.jpg" gives "photo.final".
  fs::create_directories(root / "Trip 2.5");
  fs::create_directories(root / "a*b?c|d");
  picora::test::WriteFile(root / "photo.final.jpg", "x");
  struct Case {
    fs::path target;
    std::string proposed;
  } cases[] = {
      {root / "Trip 2.5", "Trip 2.5"},
      {root / "a*b?c|d", "abcd"},
      {root / "photo.final.jpg", "photo.final"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.string());
    auto dialog = Open(c.target);
    EXPECT_EQ(dialog->GetDlgItemText(F::kTargetId), c.target.string());
    EXPECT_EQ(dialog->GetDlgItemText(F::kNameId), c.proposed);
    // The item's own icon (none where the icon theme has none for it).
    const bool iconless = hub->LookupItem(c.target.string())->GetIcon(true).isNull();
    EXPECT_EQ(dialog->GetDlgItem<ui::Static>(F::kIconId)->pixmap().isNull(), iconless);
  }
}

TEST_F(FavoritesDialogTest, TheNameKeepsItsDotsAndALinkMadeFromItReachesTheFolder) {
  const fs::path trip = root / "Trip 2.5";
  fs::create_directories(trip);
  // The ending is appended and does not replace what follows the last dot: "Trip 2.5" becomes
  // "Trip 2.5.lnk". Spaces around the name are trimmed first, and a typed ".LNK" counts as the
  // ending whatever its case, so it is not doubled.
  struct Case {
    std::string typed;
    std::string shortcut;
  } cases[] = {
      {"Trip 2.5", "Trip 2.5.lnk"},
      {"  Beach  ", "Beach.lnk"},
      {"Old.LNK", "Old.LNK"},
  };
  for (const Case& c : cases) {
    auto dialog = Open(trip);
    Type(*dialog, F::kNameId, c.typed);
    Click(*dialog, ui::IDOK);
    EXPECT_EQ(dialog->GetResult(), ui::IDOK) << c.typed;
    EXPECT_EQ(dialog->GetShortcutName(), c.shortcut) << c.typed;
  }

  // The folder tree's part: the link in the favourites folder under that name.
  auto dialog = Open(trip);
  // Nothing is typed here, so the proposed name itself goes through OK and becomes the name of the
  // link.
  Click(*dialog, ui::IDOK);
  std::string favourites;
  ASSERT_TRUE(GetFavoritesFolderPath(favourites));
  const fs::path link = fs::path(favourites) / dialog->GetShortcutName();
  ASSERT_EQ(foundation::CreateShellLinkFromPath(dialog->GetTarget(), link.string(), nullptr),
            foundation::S_OK);
  std::string target;
  ASSERT_EQ(foundation::ResolveShortcut(nullptr, link.string(), &target, foundation::SLR_NO_UI,
                                        true, false),
            foundation::S_OK);
  EXPECT_EQ(fs::path(target), trip);
}

TEST_F(FavoritesDialogTest, AForbiddenNameIsRefusedAndAnEmptyOneCannotBeGiven) {
  fs::create_directories(root / "Trip");
  auto dialog = Open(root / "Trip");
  // A name of spaces only counts as empty and turns OK off. A forbidden character such as the
  // colon below leaves OK on and is refused only when OK is clicked.
  Type(*dialog, F::kNameId, "   ");
  EXPECT_FALSE(Enabled(*dialog, ui::IDOK));
  Type(*dialog, F::kNameId, "Trip: day one");
  EXPECT_TRUE(Enabled(*dialog, ui::IDOK));
  // Emptied just before the click, so the comparison below covers only the message this click
  // brings up.
  boxes.clear();
  Click(*dialog, ui::IDOK);
  EXPECT_EQ(boxes, std::vector<std::string>{resources::LoadString(F::kForbiddenNameText)});
  EXPECT_TRUE(dialog->isVisible()) << "the dialog stays for another name";
  // A refused name is not kept: the shortcut name stays empty until OK accepts one.
  EXPECT_TRUE(dialog->GetShortcutName().empty());
}

// ---------------------------------------------------------------- archive password

TEST(ArcPasswordDialog, OkOnlyWithTextCancelGivesNothingAndTheCopyIsWiped) {
  // `end` is the button clicked and `result` what DoModal() returns. They differ for Cancel, which
  // ends the dialog with 0 and not with IDCANCEL.
  struct Case {
    const char* name;
    std::string typed;
    UINT end;
    int result;
    std::string password;
  } cases[] = {
      {"given", "s3cret", ui::IDOK, ui::IDOK, "s3cret"},
      {"cancelled after typing", "s3cret", ui::IDCANCEL, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    P dialog;
    dialog.SetPrompt("/photos/locked.zip");
    picora::test::DialogScript script;
    // The step is queued before DoModal(), which blocks until the dialog closes, so the checks on
    // the open dialog have to run from inside it. The captured references stay valid because
    // DoModal() returns within the same loop pass.
    script.Then([&](QWidget* widget) {
      auto* shown = dynamic_cast<P*>(widget);
      ASSERT_EQ(shown, &dialog);
      EXPECT_EQ(shown->GetDlgItemText(P::kPromptId), "/photos/locked.zip");
      EXPECT_FALSE(Enabled(*shown, ui::IDOK));
      // Calling the handler directly goes round the disabled button, so this checks that OnOK()
      // itself refuses an empty password.
      shown->OnOK();  // Enter with nothing typed
      EXPECT_TRUE(shown->isVisible());
      Type(*shown, P::kPasswordId, c.typed);
      EXPECT_TRUE(Enabled(*shown, ui::IDOK));
      Click(*shown, c.end);
    });
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_TRUE(dialog.GetDlgItemText(P::kPasswordId).empty()) << "the edit is emptied";
    // The starting text shows that GetPassword() overwrites its argument even when there is
    // nothing to give: after Cancel the string must be empty, not "left over".
    std::string password = "left over";
    dialog.GetPassword(password);
    EXPECT_EQ(password, c.password);
    dialog.GetPassword(password);
    EXPECT_EQ(password, "") << "handed over once";
  }
}

class EncryptedArchiveWindowTest : public browser_test::BrowserWindowFixture {
 protected:
  // The prompts are registered before a test builds its window. They sit in slots outside the
  // fixture, which is why TearDown has to clear them.
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    RegisterBrowserDialogs();
    RegisterArchivePasswordDialog();
    app::InstallArchivePrompts();
  }
  // The window is closed first, while the slots and the base fixture's hub are still in place. The
  // slots are then emptied so that later tests in the same process do not find these prompts, and
  // the base class goes last.
  void TearDown() override {
    CloseWindow(browser);
    ArchivePromptSlot() = {};
    ArchivePasswordDialogSlot() = nullptr;
    BrowserDialogsSlot() = nullptr;
    BrowserWindowFixture::TearDown();
  }
  app::COptions options{"Software\\PicoraTest\\EncryptedArchiveWindow"};
  app::CPicoraColorManager colors;
  // Declared after the options and colours because it is given plain pointers to both: members are
  // destroyed in reverse order, so the browser goes before what it points to.
  std::unique_ptr<CBrowser> browser;
};

TEST_F(EncryptedArchiveWindowTest, BrowsingAnEncryptedZipAsksThroughTheDialog) {
  const fs::path src = picora::test::MakeTempDir("zip-source");
  // The test needs the `convert` and `zip` commands on the machine; a non-zero exit status from
  // either stops it here.
  ASSERT_EQ(std::system(
                ("convert -size 40x30 xc:orange '" + (src / "inside.jpg").string() + "'").c_str()),
            0);
  const fs::path zip = picora::test::MakeTempDir("zip-target") / "locked.zip";
  // Changing into the source folder first stores the member as plain "inside.jpg", the name the
  // list is expected to show. The password is quoted for the shell because it contains a space.
  ASSERT_EQ(std::system(("cd '" + src.string() + "' && zip -q -P 'open sesame' '" + zip.string() +
                         "' inside.jpg")
                            .c_str()),
            0);
  int asked = 0;
  picora::test::DialogScript script;
  script.Then([&](QWidget* widget) {
    auto* dialog = dynamic_cast<P*>(widget);
    ASSERT_NE(dialog, nullptr) << "the archive password dialog asks";
    ++asked;
    EXPECT_EQ(dialog->GetDlgItemText(P::kPromptId), zip.string());
    Type(*dialog, P::kPasswordId, "open sesame");
    Click(*dialog, ui::IDOK);
  });

  // Set before the window is built, so that a tip does not come up and take the script's single
  // step, which expects the password dialog.
  options.GetDisplayOptions().Access()->showTipOfDay = 0;
  browser = std::make_unique<CBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
  ASSERT_TRUE(browser->LoadFrame());
  browser->ShowFirstTime();
  browser->BrowsePath(zip.string());
  CFileListController* list = browser->GetFileListController();
  // The list fills while events are pumped, so the test waits for its content. The count is tested
  // first, and GetItem(0) is reached only once there is an item.
  ASSERT_TRUE(PumpUntil(
      [&] { return list->GetItemCount(true) == 1 && list->GetItem(0)->GetName() == "inside.jpg"; },
      30000));
  EXPECT_EQ(asked, 1);

  // The member opens with the password given.
  FolderPtr folder = hub->GetFolder(zip.string(), nullptr, nullptr);
  ASSERT_TRUE(folder);
  // A member's path is the archive's path with the member name joined on, as in
  // ".../locked.zip/inside.jpg". The unique_ptr takes ownership of the returned image.
  std::unique_ptr<plugins::Image> image(folder->OpenImage((zip / "inside.jpg").string(), 0));
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->EnsureOpen());
  // Still one: neither getting the folder again nor opening the image asked a second time.
  EXPECT_EQ(asked, 1);
}

// ---------------------------------------------------------------- the check-box file dialog

TEST(CheckBoxFileDialog, TheBoxsStateAfterOkIsTheReadOnlyFlag) {
  const fs::path folder = picora::test::MakeTempDir("check-box-dialog");
  picora::test::WriteFile(folder / "descript.ion", "photo.jpg A photo\n");
  // `flags` sets the box's state on opening, `answer` is the state at OK, and `checked` is what
  // the caller must read back. In the second case the box starts checked and is cleared, so the
  // result must be false and not the initial flag.
  struct Case {
    DWORD flags;
    bool answer;
    bool checked;
  } cases[] = {{0, true, true}, {ui::OFN_READONLY, false, false}, {ui::OFN_READONLY, true, true}};
  for (const Case& c : cases) {
    std::string seenText;
    // Starts as the opposite of the expected value, so the check below fails if the hook never
    // runs. With flags 0 it starts true and the hook must make it false.
    bool seenState = !(c.flags & ui::OFN_READONLY);
    // The hook answers in place of a real file dialog and records the request it was given.
    auto previous = ui::SetFileDialogHook([&](const ui::FileDialogRequest& r) {
      seenText = r.checkBoxText;
      seenState = (r.flags & ui::OFN_READONLY) != 0;
      ui::FileDialogAnswer answer;
      answer.result = ui::IDOK;
      answer.paths = {(folder / "descript.ion").string()};
      answer.checkBoxChecked = c.answer;
      return answer;
    });
    CCheckBoxFileDialog dialog(true, {}, {}, c.flags | ui::OFN_FILEMUSTEXIST, "描述|*.ion||");
    dialog.SetCheckBoxText("匯入 descript.ion 檔案在子資料夾");
    EXPECT_EQ(dialog.DoModal(), ui::IDOK);
    // Put back before the captured locals go out of scope. No ASSERT stands between setting and
    // restoring the hook, so a failed check cannot skip this line.
    ui::SetFileDialogHook(previous);
    EXPECT_EQ(seenText, "匯入 descript.ion 檔案在子資料夾");
    EXPECT_EQ(seenState, (c.flags & ui::OFN_READONLY) != 0);
    EXPECT_EQ(dialog.IsChecked(), c.checked);
  }
}

TEST(CheckBoxFileDialog, TheRealDialogShowsTheTextInFull) {
  const fs::path folder = picora::test::MakeTempDir("check-box-real");
  picora::test::WriteFile(folder / "descript.ion", "photo.jpg A photo\n");
  const std::string text = "匯入 descript.ion 檔案在子資料夾";
  picora::test::DialogScript script;
  // No hook is set here, so a real QFileDialog opens and the step works on its child widgets.
  script.Then([&](QWidget* widget) {
    auto* dialog = qobject_cast<QFileDialog*>(widget);
    ASSERT_NE(dialog, nullptr);
    auto* box = dialog->findChild<QCheckBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), text);
    EXPECT_TRUE(box->isVisible());
    EXPECT_GE(box->width(), box->sizeHint().width()) << "the text is not cut";
    // The flags passed below lack OFN_READONLY, so the box starts clear; the click then gives the
    // checked state read at the end.
    EXPECT_FALSE(box->isChecked());
    box->click();
    // The name typed as the user types it: the dialog's own selectFile leaves the name line
    // alone while that line has the focus, which it takes or not by when the window came up.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText("descript.ion");
    // The bare name must already resolve against the initial folder before the dialog is accepted.
    ASSERT_EQ(dialog->selectedFiles(),
              QStringList{QString::fromStdString((folder / "descript.ion").string())});
    // accept() is protected in QFileDialog, so it is called by name through the meta-object
    // system.
    QMetaObject::invokeMethod(dialog, "accept");
  });
  CCheckBoxFileDialog dialog(true, {}, {}, ui::OFN_FILEMUSTEXIST);
  dialog.SetCheckBoxText(text);
  dialog.SetInitialFolder(folder.string());
  ASSERT_EQ(dialog.DoModal(), ui::IDOK);
  EXPECT_EQ(fs::path(dialog.GetPathName()), folder / "descript.ion");
  EXPECT_TRUE(dialog.IsChecked());
}

}  // namespace
