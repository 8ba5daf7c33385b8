// The viewer's commands on the shown file, through real viewer windows over a real catalog
// and real files: Save As (a new name, over the file, a cancelled save with a selection),
// cut and paste into a browser's folder, copy and paste of a picture, delete to the trash,
// rename, rating and the audio annotation.
#include "viewer/viewer_file_commands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "app/clipboard_save_as.h"
#include "app/settings/file_operation_options.h"
#include "app/settings/photo_editors.h"
#include "catalog/storage/records.h"
#include "dialog_script.h"
#include "filelist/clipboard_paste.h"
#include "foundation/util/ui_helpers.h"
#include "frames/browser_dialogs.h"
#include "frames/clipboard_save.h"
#include "model/category_manager.h"
#include "model/category_tree.h"
#include "model/database_session.h"
#include "model/drop_data.h"
#include "model/virtual_folder.h"
#include "panes/menu_bar.h"
#include "plugins/view/mci_player.h"
#include "qt_environment.h"
#include "resources/menus.h"
#include "resources/strings.h"
#include "trees/dialogs/filters_dialog.h"
#include "trees/dialogs/move_copy_dialog.h"
#include "ui/dialog.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "viewer/edit_commands.h"
#include "viewer/viewer_frame_tables.h"
#include "viewer_window_fixture.h"
#include "window_host_double.h"

namespace {

namespace fs = std::filesystem;
using viewer_test::Convert;
using viewer_test::NameOf;
using viewer_test::PumpUntil;
using namespace viewer;

using viewer_test::ChooseFile;
using viewer_test::FileDialogStep;
using viewer_test::Identify;

// A player that plays nothing but says what it was asked.
// Stands for the sound output: what it was told to play, a copy of the file made when it
// started, and whether it plays now.
struct FakeOutput : plugins::AudioOutput {
  // The log is a local of the test and each output holds only a pointer to it, so the test can
  // still read it after the player has destroyed its FakeOutput.
  struct Log {
    std::string played;
    // These are the bytes as they were at Start. A later change or removal of the file does not
    // alter them, so their size tells which sound was started.
    std::string copy;
    bool playing = false;
  };
  // The pointer is borrowed: the log must outlive every output made on it.
  explicit FakeOutput(Log* log) : log(log) {}
  // The finish callback is dropped and the error argument left untouched, so a sound never ends by
  // itself here. Even a 0.2 second wave counts as playing until Stop is called.
  bool Start(const std::string& path, std::function<void()>, int&) override {
    log->played = path;
    std::ifstream in(path, std::ios::binary);
    log->copy.assign(std::istreambuf_iterator<char>(in), {});
    log->playing = true;
    return true;
  }
  // The played path and the copy stay after a stop, so a test can tell a stopped sound (path set,
  // not playing) from one that was never started (path empty).
  void Stop() override { log->playing = false; }
  Log* log;
};

// Each test starts with a fresh folder A holding a red p1.jpg and a blue p2.png, and an empty
// folder B. Tests add further files to A themselves.
class ViewerFileCommandsTest : public viewer_test::ViewerWindowFixture {
 protected:
  // The program, for the tests that need one; it outlives every window the test made.
  picora::test::WindowHostDouble program_;

 protected:
  void SetUp() override {
    ViewerWindowFixture::SetUp();
    root = picora::test::MakeTempDir("viewer-file-commands");
    fs::create_directories(root / "A");
    fs::create_directories(root / "B");
    // 120x80 is deliberately not square: a quarter turn gives 80x120, so width and height alone
    // show whether a rotation reached a file.
    ASSERT_TRUE(Convert("-size 120x80 xc:red '" + (root / "A/p1.jpg").string() + "'"));
    ASSERT_TRUE(Convert("-size 120x80 xc:blue '" + (root / "A/p2.png").string() + "'"));
    auto files = options->GetFileOperationOptions();
    // With the confirmation off, the one question the delete tests expect is the one about unsaved
    // edits. The recycle bin switch is what the trash test relies on.
    files.Access()->confirmDelete = 0;
    files.Access()->useRecycleBin = 1;
  }
  void TearDown() override {
    // These three settings are process-wide, so they would carry over into the next test. The
    // audio factory matters most: the tests install one that refers to a local log, which no
    // longer exists once the test body has returned.
    ClipboardSaveAsSlot() = nullptr;
    plugins::SetAudioOutputFactory(nullptr);
    PasteFolder().clear();
    ViewerWindowFixture::TearDown();
  }

  // A viewer alone on the given files of folder A, showing the first.
  Viewer* ViewAlone(const std::vector<std::string>& names) {
    // The window is shown before it gets its items, and index 0 makes the first name the current
    // one.
    Viewer* viewer = MakeViewer();
    viewer->show();
    std::vector<fs::path> files;
    for (const std::string& name : names) files.push_back(root / "A" / name);
    viewer->SetItems(Items(files), 0, false, true);
    // EXPECT is used because ASSERT returns without a value and so cannot stand in a function that
    // returns a pointer. A failed decode marks the test as failed, but the viewer is still
    // returned.
    EXPECT_TRUE(Decoded(viewer));
    return viewer;
  }

  // The command as a key or a menu sends it: refused when its update greys it.
  static bool Run(Viewer* viewer, UINT id) {
    // The result says only that the command was enabled and sent, not that it did its work. A
    // cancelled or refused command still gives true, so callers check the effect separately.
    if (!Enabled(viewer, id)) return false;
    viewer->SendCommand(id);
    return true;
  }

  // A key as the viewer's accelerator table takes it.
  static void Key(Viewer* viewer, int key, Qt::KeyboardModifiers modifiers) {
    // The event goes straight to the accelerator table and not through Qt's event delivery, so
    // neither focus nor an active window is needed. Whether the table took the key is not
    // reported; the tests look at the effect.
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    viewer->GetAccelerators().Translate(press);
  }

  fs::path root;
};

// ---------------------------------------------------------------- Save As

TEST_F(ViewerFileCommandsTest, SaveAsWritesTheEditedImageUnderANewNameAndShowsIt) {
  Viewer* viewer = ViewAlone({"p2.png"});
  viewer->SendCommand(VIEWER_ROTATE_CW);
  ASSERT_TRUE(viewer->IsModified());
  // The step is set up before the command because the dialog opens and closes while Run is still
  // inside SendCommand.
  FileDialogStep save([&](QFileDialog* d) { ChooseFile(d, root / "A/turned.png"); });
  ASSERT_TRUE(Run(viewer, VIEWER_FILE_SAVEAS));
  EXPECT_EQ(Identify(root / "A/turned.png", "%w %h %m"), "80 120 PNG");
  // The new file is shown after the old one, without a question about the edits.
  EXPECT_EQ(NameOf(viewer->GetCurrentItem()), "turned.png");
  // Moving to the new file drops the edit history with the old item: nothing is modified and there
  // is nothing to undo. The source on disk is still 120x80, so the rotation went into the new file
  // alone.
  EXPECT_FALSE(viewer->IsModified());
  EXPECT_EQ(viewer->GetHistory().GetUndoCount(), 0);
  EXPECT_EQ(Identify(root / "A/p2.png", "%w %h"), "120 80");
}

TEST_F(ViewerFileCommandsTest, SaveAsOverTheFileKeepsItsFormatAndQuality) {
  ASSERT_TRUE(
      Convert("-size 64x48 plasma:fractal -quality 70 '" + (root / "A/q.jpg").string() + "'"));
  Viewer* viewer = ViewAlone({"q.jpg"});
  viewer->SendCommand(VIEWER_ROTATE_CW);
  // The question whether to replace the file is answered yes.
  auto previous = ui::SetMessageBoxHook([](const ui::MessageBoxRequest&) { return ui::IDYES; });
  // The same name is chosen again, so this save has to replace the file the viewer is showing. The
  // 64x48 source comes back as 48x64.
  FileDialogStep save([&](QFileDialog* d) { ChooseFile(d, root / "A/q.jpg"); });
  ASSERT_TRUE(Run(viewer, VIEWER_FILE_SAVEAS));
  ui::SetMessageBoxHook(previous);
  EXPECT_EQ(Identify(root / "A/q.jpg", "%w %h %m"), "48 64 JPEG");
  // The source was made with quality 70, and 90 is expected after the save.
  EXPECT_EQ(Identify(root / "A/q.jpg", "%Q"), "90");
  EXPECT_FALSE(viewer->IsModified());
  EXPECT_EQ(NameOf(viewer->GetCurrentItem()), "q.jpg");
}

TEST_F(ViewerFileCommandsTest, ACancelledSaveWithASelectionKeepsTheWholePage) {
  Viewer* viewer = ViewAlone({"p2.png"});
  viewer->SendCommand(VIEWER_ROTATE_CW);
  // The selection is 20 wide and 30 high inside the turned 80x120 page. Had the cancelled save
  // left the page cropped to it, the second save would write 20x30 and not 80x120.
  viewer->GetView()->SetSelectionRect(RECT{10, 10, 30, 40});
  {
    // The block ends this step's life before the next one is made, so only one of them is waiting
    // for a dialog at a time.
    FileDialogStep cancel([](QFileDialog* d) { static_cast<QDialog*>(d)->reject(); });
    ASSERT_TRUE(Run(viewer, VIEWER_FILE_SAVEAS));
  }
  // Cancelling must not count as saving: the rotation is still an unsaved edit.
  EXPECT_TRUE(viewer->IsModified());
  // The next save, without a selection, writes the whole turned picture.
  viewer->GetView()->ClearSelection();
  FileDialogStep save([&](QFileDialog* d) { ChooseFile(d, root / "A/whole.png"); });
  ASSERT_TRUE(Run(viewer, VIEWER_FILE_SAVEAS));
  EXPECT_EQ(Identify(root / "A/whole.png", "%w %h"), "80 120");
}

// The save writes the history's current bitmap where it stands: undo and edits sent while it
// writes (here from the warning about the samples' precision) change nothing.
TEST_F(ViewerFileCommandsTest, EditsSentDuringASaveLeaveTheHistoryAndTheFileAlone) {
  Viewer* viewer = ViewAlone({"p1.jpg"});
  // JPEG is written with 8 bits a sample here, so saving a 64-bit picture brings up the precision
  // warning. That gives the test a moment in the middle of the save. The conversion itself is the
  // one undo step.
  viewer->SendCommand(VIEWER_COLOR_64_BIT);
  ASSERT_EQ(viewer->GetHistory().GetUndoCount(), 1);
  // The address is kept, not the content, so the later comparison tells whether the history still
  // holds the very same bitmap object.
  const imaging::Dib* saved = viewer->GetHistory().GetCurrentDib();
  int warnings = 0;
  auto previous = foundation::SetMessageBoxHook([&](const foundation::MessageBoxRequest&) {
    ++warnings;
    // SendCommand is called directly and not through Run, so greying is not what holds these
    // commands back; the viewer itself has to ignore them during the save.
    viewer->SendCommand(VIEWER_EDIT_UNDO);
    viewer->SendCommand(VIEWER_ROTATE_CW);
    EXPECT_EQ(viewer->GetHistory().GetUndoCount(), 1);
    // The count alone would not prove it: an undo followed by a rotation goes from 1 to 0 and back
    // to 1. The bitmap's address would differ in that case.
    EXPECT_EQ(viewer->GetHistory().GetCurrentDib(), saved);
    return foundation::IDOK;
  });
  FileDialogStep save([&](QFileDialog* d) { ChooseFile(d, root / "A/deep.jpg"); });
  ASSERT_TRUE(Run(viewer, VIEWER_FILE_SAVEAS));
  foundation::SetMessageBoxHook(previous);
  // Exactly one warning shows both that the hook ran, so the edits really were sent, and that they
  // did not start a second save.
  EXPECT_EQ(warnings, 1);
  EXPECT_EQ(Identify(root / "A/deep.jpg", "%w %h"), "120 80");
}

// ---------------------------------------------------------------- clipboard

TEST_F(ViewerFileCommandsTest, ACutFileMovesWhenPastedIntoAnotherFolder) {
  Viewer* viewer = ViewAlone({"p1.jpg", "p2.png"});
  ASSERT_TRUE(Run(viewer, VIEWER_EDIT_CUT));
  // The item leaves the list; the file stays until the paste.
  EXPECT_EQ(NameOf(viewer->GetCurrentItem()), "p2.png");
  EXPECT_TRUE(fs::exists(root / "A/p1.jpg"));
  const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
  ASSERT_TRUE(clip);
  // The path is offered in three forms: a URI list, the GNOME file format and plain text. The URI
  // list alone does not say whether the files were cut or copied.
  EXPECT_EQ(dropformats::DecodeUriList(clip->data(dropformats::kUriList)),
            std::vector<std::string>{(root / "A/p1.jpg").string()});
  // The first line of this format is the operation. It is what lets the receiving folder move the
  // file; "copy" in its place would leave the source where it is.
  EXPECT_TRUE(clip->data(dropformats::kGnomeCopiedFiles).startsWith("cut\n"));
  EXPECT_EQ(clip->text().toStdString(), (root / "A/p1.jpg").string());

  // A browser on the other folder takes it in with its own Paste.
  viewer->hide();
  OpenBrowser(root / "B");
  browser->activateWindow();
  // A widget reports focus only while its window is the active one, so the window is waited for
  // before the list is given the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(browser.get()));
  QWidget* list = Controller()->GetList();
  list->setFocus();
  ASSERT_TRUE(PumpUntil([&] { return list->hasFocus(); }, 60000));
  // The command is sent to the focused widget, which is why the list had to have the focus first.
  // The move is finished when the call returns, as the checks below do not wait.
  ASSERT_TRUE(ui::ExecuteCommand(QApplication::focusWidget(), EDIT_PASTE1));
  EXPECT_FALSE(fs::exists(root / "A/p1.jpg"));
  EXPECT_TRUE(fs::exists(root / "B/p1.jpg"));
}

TEST_F(ViewerFileCommandsTest, CopyAndMoveToOpenTheDestinationDialogOnTheShownFile) {
  // The registration replaces a process-wide slot, so the old value is kept and put back once both
  // commands have run.
  BrowserDialogs* saved = BrowserDialogsSlot();
  RegisterBrowserDialogs();
  Viewer* viewer = ViewAlone({"p1.jpg", "p2.png"});
  // Every destination dialog is answered with `destination`.
  fs::path destination = root / "B";
  int opened = 0;
  QTimer answer;
  // Run blocks while the dialog is open, but the dialog's own event loop still delivers timer
  // ticks, so this function can answer it from inside.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* dialog = dynamic_cast<CMoveCopyFilesToDlg*>(QApplication::activeModalWidget());
    // The timer ticks every 10 ms and may fire again before an answered dialog is gone. The
    // property marks it, so each dialog is answered and counted once.
    if (!dialog || dialog->property("answered").toBool()) return;
    dialog->setProperty("answered", true);
    ++opened;
    dialog->SetDlgItemText(CMoveCopyFilesToDlg::kDestinationId, destination.string());
    dialog->OnOK();
  });
  answer.start(10);
  ASSERT_TRUE(Run(viewer, VIEWER_EDIT_COPYTO));
  EXPECT_TRUE(fs::exists(root / "A/p1.jpg"));
  EXPECT_TRUE(fs::exists(root / "B/p1.jpg"));
  // The timer's function captured this variable by reference, so the new value is what the second
  // dialog gets. Folder C has to exist before the move starts.
  destination = root / "C";
  fs::create_directories(destination);
  ASSERT_TRUE(Run(viewer, VIEWER_EDIT_MOVETO));
  BrowserDialogsSlot() = saved;
  EXPECT_EQ(opened, 2);
  EXPECT_FALSE(fs::exists(root / "A/p1.jpg"));
  EXPECT_TRUE(fs::exists(root / "C/p1.jpg"));
  // The viewer may leave the moved file only after Run has returned, so this is waited for and not
  // checked at once.
  EXPECT_TRUE(PumpUntil([&] { return NameOf(viewer->GetCurrentItem()) == "p2.png"; }, 60000));
}

TEST_F(ViewerFileCommandsTest, ACopiedPictureIsPastedAsAClipFileAndShown) {
  Viewer* viewer = ViewAlone({"p1.jpg"});
  ASSERT_TRUE(Run(viewer, VIEWER_EDIT_COPY));
  ASSERT_TRUE(QGuiApplication::clipboard()->mimeData()->hasImage());
  // Only the picture stays on the clipboard, as another program leaves it.
  const QImage picture = QGuiApplication::clipboard()->image();
  // The image was taken out first because setImage replaces all the clipboard holds. Any file path
  // goes with it, so the paste has to write a new file and cannot just open p1.jpg.
  QGuiApplication::clipboard()->setImage(picture);
  // The slot stands in for what the program installs and uses a settings key of its own. TearDown
  // empties it again.
  ClipboardSaveAsSlot() = [](QWidget* owner, const std::string& folder, const std::string& name,
                             std::string& chosen) {
    return app::SaveClipboardImageAs(owner, "Software\\PicoraTest\\ViewerPaste", folder, name,
                                     chosen);
  };
  // A clip of the name is there already: the paste takes the next free one.
  ASSERT_TRUE(Convert("-size 8x8 xc:red '" + (root / "A/片段.png").string() + "'"));
  std::string proposed;
  FileDialogStep save([&](QFileDialog* d) {
    // The proposed name is read before ChooseFile puts another one in its place.
    proposed = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text().toStdString();
    ChooseFile(d, root / "A/片段_2.png");
  });
  ASSERT_TRUE(Run(viewer, VIEWER_EDIT_PASTE));
  // rfind with position 0 matches at the start only, so this is a prefix test: the proposal may
  // carry an extension or not.
  EXPECT_EQ(proposed.rfind("片段_2", 0), 0u) << proposed;
  // The clip already in the folder is 8x8, so 120x80 can only be the pasted picture.
  EXPECT_EQ(Identify(root / "A/片段_2.png", "%w %h"), "120 80");
  EXPECT_EQ(NameOf(viewer->GetCurrentItem()), "片段_2.png");
  EXPECT_EQ(PasteFolder(), (root / "A").string());
}

TEST_F(ViewerFileCommandsTest, PasteTakesWholePathsAndLeavesOutMissingOnes) {
  // The name is 200 + 4 = 204 bytes, within the usual limit of 255 for one name. With its
  // 120-character folder the path passes 320 characters, so a buffer of 260 would cut it short.
  const std::string longName = std::string(200, 'n') + ".jpg";
  fs::create_directories(root / std::string(120, 'd'));
  const fs::path deep = root / std::string(120, 'd') / longName;
  ASSERT_TRUE(Convert("-size 20x20 xc:green '" + deep.string() + "'"));
  // The clipboard takes ownership of the data in setMimeData, so it is not deleted here.
  auto* clip = new QMimeData;
  clip->setData(dropformats::kUriList,
                dropformats::EncodeUriList({deep.string(), (root / "A/gone.jpg").string()}));
  QGuiApplication::clipboard()->setMimeData(clip);
  Viewer* viewer = ViewAlone({"p1.jpg"});
  ASSERT_TRUE(Run(viewer, VIEWER_EDIT_PASTE));
  // Two is p1.jpg, already open, plus the long path. The missing gone.jpg is not added and does
  // not stop the paste. The pasted file becomes the current one.
  ASSERT_EQ(viewer->GetItemState().Count(), 2);
  EXPECT_EQ(viewer->GetCurrentItem()->GetPath(), deep.string());
}

// ---------------------------------------------------------------- delete

TEST_F(ViewerFileCommandsTest, DeleteSendsTheFileToTheTrashAndShowsTheNext) {
  Viewer* viewer = ViewAlone({"p1.jpg", "p2.png"});
  ASSERT_TRUE(Run(viewer, VIEWER_EDIT_DELETE));
  // The desktop trash lies under this folder, in Trash/files. The variable has to be set, since
  // the check builds its path from it.
  const char* data = std::getenv("XDG_DATA_HOME");
  ASSERT_TRUE(data);
  EXPECT_FALSE(fs::exists(root / "A/p1.jpg"));
  EXPECT_TRUE(fs::exists(fs::path(data) / "Trash/files/p1.jpg"));
  EXPECT_EQ(NameOf(viewer->GetCurrentItem()), "p2.png");
}

TEST_F(ViewerFileCommandsTest, DeleteWithEditsAsksFirstAndNoKeepsTheFile) {
  Viewer* viewer = ViewAlone({"p1.jpg"});
  viewer->SendCommand(VIEWER_ROTATE_CW);
  std::string asked;
  // The hook both records the question and answers No. Without an answer the message box would
  // wait for a user.
  auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    asked = r.text;
    return ui::IDNO;
  });
  ASSERT_TRUE(Run(viewer, VIEWER_EDIT_DELETE));
  ui::SetMessageBoxHook(previous);
  EXPECT_EQ(asked, resources::LoadString(723));
  EXPECT_TRUE(fs::exists(root / "A/p1.jpg"));
  // No calls off the whole command: the file stays on disk and the rotation stays in the viewer,
  // still unsaved.
  EXPECT_TRUE(viewer->IsModified());
}

TEST_F(ViewerFileCommandsTest, WithExitAfterDeleteTheViewerGoesBackToItsBrowser) {
  SetViewerOption(&app::CViewerOptions::exitAfterDelete, 1);
  OpenBrowser(root / "A");
  Viewer* viewer = DoubleClick("p1.jpg");
  ASSERT_TRUE(viewer);
  ASSERT_TRUE(Decoded(viewer));
  ASSERT_TRUE(Run(viewer, VIEWER_EDIT_DELETE));
  EXPECT_FALSE(fs::exists(root / "A/p1.jpg"));
  // Going back and dropping the entry from the browser's list are waited for separately, since the
  // window can be up before its list has caught up with the deletion. A negative index means the
  // name is not listed.
  EXPECT_TRUE(PumpUntil([&] { return !viewer->isVisible() && browser->isVisible(); }, 60000));
  EXPECT_TRUE(PumpUntil([&] { return IndexOf("p1.jpg") < 0; }, 10000));
}

// ---------------------------------------------------------------- rename

TEST_F(ViewerFileCommandsTest, RenameRefusesInvalidNamesAndRenamesOnDiskAndInTheTitle) {
  Viewer* viewer = ViewAlone({"p1.jpg", "p2.png"});
  // 256 characters is one more than the 255 a file name can have on the usual Linux file systems.
  const std::string tooLong = std::string(256, 'x');
  struct Case {
    std::string name;
    bool accepted;
  };
  const Case cases[] = {{"", false},      {"a/b.jpg", false}, {"a:b.jpg", false}, {"..", false},
                        {tooLong, false}, {"p2.png", true},   {"new.jpg", true}};
  // Each refused name keeps the dialog open; the collision with p2.png is the item model's
  // to refuse; the last name is the one the file takes.
  std::vector<std::string> refusals;
  // Messages can come through either of two hooks, ui or foundation. Both add to the same list, so
  // a refusal is counted whichever way it is shown.
  auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    refusals.push_back(r.text);
    return ui::IDOK;
  });
  auto previousFoundation =
      foundation::SetMessageBoxHook([&](const foundation::MessageBoxRequest& r) {
        refusals.push_back(r.text);
        return foundation::IDOK;
      });
  picora::test::DialogScript script;
  script.Then([&](QWidget* d) {
    auto* dialog = dynamic_cast<ui::Dialog*>(d);
    // ASSERT leaves only this function and not the test, so the checks after Run still go ahead if
    // it fails.
    ASSERT_TRUE(dialog);
    for (const Case& c : cases) {
      // p2.png is a valid name and would get past the dialog's check, so it is skipped here. The
      // name new.jpg has to stay last because an accepted name closes the dialog.
      if (c.accepted && c.name != "new.jpg") continue;
      dialog->SetDlgItemText(foundation::kRenameEditId, c.name);
      const std::size_t before = refusals.size();
      dialog->OnOK();
      if (!c.accepted) {
        // Exactly one message per refused name: none would mean it was accepted silently, and two
        // that it was refused twice.
        EXPECT_EQ(refusals.size(), before + 1) << c.name;
        EXPECT_TRUE(d->isVisible()) << c.name;
      }
    }
  });
  ASSERT_TRUE(Run(viewer, VIEWER_EDIT_RENAME));
  ui::SetMessageBoxHook(previous);
  foundation::SetMessageBoxHook(previousFoundation);
  EXPECT_FALSE(fs::exists(root / "A/p1.jpg"));
  EXPECT_TRUE(fs::exists(root / "A/new.jpg"));
  EXPECT_EQ(NameOf(viewer->GetCurrentItem()), "new.jpg");
  EXPECT_NE(viewer->windowTitle().toStdString().find("new.jpg"), std::string::npos);
}

TEST_F(ViewerFileCommandsTest, RenameNeverReplacesAnotherFile) {
  Viewer* viewer = ViewAlone({"p1.jpg"});
  // The file is made after the viewer has opened and is not among its items, so the collision can
  // only be noticed on disk.
  ASSERT_TRUE(Convert("-size 8x8 xc:red '" + (root / "A/taken.jpg").string() + "'"));
  const auto before = fs::file_size(root / "A/taken.jpg");
  picora::test::DialogScript script;
  script.Then([&](QWidget* d) {
    auto* dialog = dynamic_cast<ui::Dialog*>(d);
    ASSERT_TRUE(dialog);
    dialog->SetDlgItemText(foundation::kRenameEditId, "taken.jpg");
    dialog->OnOK();
  });
  ASSERT_TRUE(Run(viewer, VIEWER_EDIT_RENAME));
  EXPECT_TRUE(fs::exists(root / "A/p1.jpg"));
  // The size stands for the content: p1.jpg is a 120x80 picture and this one 8x8, so a replacement
  // would be expected to change it.
  EXPECT_EQ(fs::file_size(root / "A/taken.jpg"), before);
}

// ---------------------------------------------------------------- back to the browser

CBrowser* g_madeBrowser = nullptr;

TEST_F(ViewerFileCommandsTest, AViewerAloneGoesBackToABrowserMadeOnTheItemsFolder) {
  // The host is set before ViewAlone makes the viewer, so that the window is created with it.
  host = &program_;
  Viewer* viewer = ViewAlone({"p1.jpg", "p2.png"});
  viewer->SendCommand(2153);  // the second picture
  ASSERT_TRUE(Decoded(viewer));
  options->GetFileListOptions().Access()->listStyle = 0;
  // The function captures nothing and hands the new browser out through the global pointer, where
  // the test picks it up after the command.
  program_.makeBrowserForViewer = [](const WindowParts& parts, const std::string& folder) {
    auto* made = new CBrowser(parts);
    made->LoadFrame();
    made->resize(1024, 768);
    made->ShowFirstTime();
    made->BrowsePath(folder);
    g_madeBrowser = made;
    return static_cast<BrowserWindow*>(made);
  };
  ASSERT_TRUE(Run(viewer, viewer::VIEWER_FILE_BROWSER));
  ASSERT_TRUE(g_madeBrowser);
  // The fixture's pointer owns the browser from here on, so it is destroyed with the fixture and
  // the helpers that work on the fixture's browser can be used on it.
  browser.reset(g_madeBrowser);
  EXPECT_FALSE(viewer->isVisible());
  // The hidden viewer gives up its items when it goes back, but stays paired with the browser for
  // the next picture.
  EXPECT_EQ(viewer->GetItemState().Count(), 0);
  EXPECT_EQ(viewer->GetPairedBrowser(), static_cast<BrowserWindow*>(browser.get()));
  EXPECT_TRUE(PumpUntil([&] { return IndexOf("p2.png") >= 0; }, 10000));
}

// Enter and Shift+Enter, on the main keys and the keypad, go back to the browser with the
// shown picture; the File menu names the key and full screen has none of its own.
TEST_F(ViewerFileCommandsTest, EnterGoesBackToTheBrowserWithTheShownPicture) {
  OpenBrowser(root / "A");
  const struct {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
  } keys[] = {{"Enter", Qt::Key_Return, Qt::NoModifier},
              {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
              {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier},
              {"Shift+keypad Enter", Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.name);
    Viewer* viewer = DoubleClick("p2.png");
    ASSERT_TRUE(viewer);
    ASSERT_TRUE(Decoded(viewer));
    // A real key press follows, sent through Qt to the window and not straight to the accelerator
    // table, so the viewer is made active first.
    ASSERT_TRUE(picora::test::ActivateWindowOf(viewer));
    QTest::keyClick(viewer, Qt::Key(k.key), k.modifiers);
    ASSERT_TRUE(PumpUntil([&] { return !viewer->isVisible() && browser->isVisible(); }, 10000));
    EXPECT_EQ(viewer->GetItemState().Count(), 0);
    // The picture has to be both focused and the only one selected; a selection left over from the
    // pass before would make the count larger.
    ASSERT_TRUE(PumpUntil(
        [&] {
          return NameOf(Controller()->GetFocusedItem()) == "p2.png" &&
                 Controller()->GetSelectedCount() == 1;
        },
        10000));
  }
  // What the viewer's menu says agrees with the keys.
  const resources::Menu* menu = resources::FindMenu(kViewerMenu);
  ASSERT_NE(menu, nullptr);
  // The search calls itself for submenus, which needs a named std::function, as a lambda held in
  // auto cannot refer to itself. It goes depth first, skips popups as matches and gives an empty
  // string when the id is not found.
  std::function<std::string(const std::vector<resources::MenuItem>&, UINT)> text =
      [&](const std::vector<resources::MenuItem>& items, UINT id) -> std::string {
    for (const resources::MenuItem& item : items) {
      if (!item.IsPopup() && item.id == id) return item.text;
      if (std::string found = text(item.items, id); !found.empty()) return found;
    }
    return {};
  };
  EXPECT_EQ(text(menu->items, VIEWER_FILE_BROWSER), "瀏覽(&B)...\tEnter");
  const std::string fullScreen = text(menu->items, VIEWER_VIEW_FULLSCREEN);
  // An empty text would also contain no "Enter", so the item must be found before its absence
  // means anything.
  ASSERT_FALSE(fullScreen.empty());
  EXPECT_EQ(fullScreen.find("Enter"), std::string::npos);
}

// ---------------------------------------------------------------- external editors

TEST_F(ViewerFileCommandsTest, AnEditorCommandGivesTheShownFileAsOneArgument) {
  // A recorder standing for the editor: its folder and arguments, one a line.
  const fs::path record = root / "record.txt";
  const fs::path script = root / "recorder.sh";
  {
    std::FILE* out = std::fopen(script.c_str(), "w");
    ASSERT_TRUE(out);
    // The script writes to a .part file and renames it at the end, so once the record exists it is
    // complete. The doubled percent signs come out as single ones for the shell's own printf.
    std::fprintf(out,
                 "#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%%s\\n' \"$a\"; done; } > "
                 "'%s.part'\nmv '%s.part' '%s'\n",
                 record.c_str(), record.c_str(), record.c_str());
    // The file is closed before it is run: the text may still be in the buffer until then, and
    // Linux refuses to execute a file that is open for writing.
    std::fclose(out);
    fs::permissions(script, fs::perms::owner_all);
  }
  // A shell would split this name at the space, end the command at the semicolon and run the part
  // in $(). It arrives whole only if it is passed as one argument with no shell reading it.
  const fs::path odd = root / "A" / "a b;$(x).jpg";
  ASSERT_TRUE(Convert("-size 16x16 xc:red '" + odd.string() + "'"));
  Viewer* viewer = MakeViewer();
  viewer->show();
  viewer->SetItems(Items({odd}), 0, false, true);
  ASSERT_TRUE(Decoded(viewer));
  app::PhotoEditorList* editors = viewer->GetPhotoEditors();
  ASSERT_TRUE(
      editors->AddEditor(std::make_unique<app::PhotoEditor>(script.c_str(), "Recorder", 0, 0)));
  // The new editor is the last in the list and ids count up from the first: with three editors it
  // would be the first id plus 2.
  const UINT id = UINT(app::kFirstEditorCommand + editors->GetSize() - 1);
  ASSERT_TRUE(Run(viewer, id));
  // The editor is a separate process, so the command returns before the record is written.
  ASSERT_TRUE(PumpUntil([&] { return fs::exists(record); }, 60000));
  std::FILE* in = std::fopen(record.c_str(), "r");
  ASSERT_TRUE(in);
  char line[1024];
  std::vector<std::string> lines;
  while (std::fgets(line, sizeof line, in)) {
    std::string text(line);
    if (!text.empty() && text.back() == '\n') text.pop_back();
    lines.push_back(text);
  }
  std::fclose(in);
  // The first line is the working folder, which is the picture's own. Exactly one more line
  // follows, so the path came as a single argument.
  EXPECT_EQ(lines, (std::vector<std::string>{(root / "A").string(), odd.string()}));
}

// ---------------------------------------------------------------- rating and audio

TEST_F(ViewerFileCommandsTest, CtrlKeypadThreeRatesTheShownPictureInTheCatalogAndTheBrowser) {
  OpenBrowser(root / "A");
  Viewer* viewer = DoubleClick("p1.jpg");
  ASSERT_TRUE(viewer);
  ASSERT_TRUE(Decoded(viewer));
  Key(viewer, Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier);
  const DirEntryRefCountPtr item = viewer->GetCurrentItem();
  ASSERT_TRUE(item);
  EXPECT_EQ(item->GetRating(1), 3);
  // The catalog holds it, as another hub reads it.
  DataManager reader(catalogFolder);
  DirEntryRefCountPtr stored = reader.GetItem((root / "A/p1.jpg").string());
  // The rating column is loaded before the record is read. The starting value of -1 keeps a record
  // that was never read from passing as a rating.
  ASSERT_TRUE(stored && stored->EnsureFileColumns(catalog::kAssetMaskRating, 1));
  int rating = -1;
  stored->ReadRecord([&](const catalog::CDBAssetRec& rec) { rating = int(rec.rating); });
  EXPECT_EQ(rating, 3);
  // The browser's list shows the same item, rated.
  const int index = IndexOf("p1.jpg");
  ASSERT_GE(index, 0);
  EXPECT_EQ(Controller()->GetItem(index)->GetRating(1), 3);
}

TEST_F(ViewerFileCommandsTest, TheGraveKeyTogglesTheAnnotationOfAPictureWithASiblingWave) {
  // The wave belongs to the picture by name alone: p1.wav lies beside p1.jpg, while p2.png has
  // none. The sox program must be installed, and any exit code but 0 ends the test here.
  ASSERT_EQ(std::system(("sox -n -r 8000 -c 1 '" + (root / "A/p1.wav").string() +
                         "' synth 0.2 sine 440 >/dev/null 2>&1")
                            .c_str()),
            0);
  FakeOutput::Log output;
  plugins::SetAudioOutputFactory([&output] { return std::make_unique<FakeOutput>(&output); });
  Viewer* viewer = ViewAlone({"p1.jpg", "p2.png"});
  ASSERT_TRUE(Enabled(viewer, VIEWER_AUDIO_PLAY));
  EXPECT_FALSE(Enabled(viewer, VIEWER_AUDIO_STOP));
  Key(viewer, Qt::Key_QuoteLeft, Qt::NoModifier);
  EXPECT_TRUE(output.playing);
  // The player is given a temporary copy and not the wave beside the picture. The equal size in
  // bytes shows that the copy was complete when the sound started.
  EXPECT_EQ(output.played, viewer->GetTempAudioPath());
  EXPECT_EQ(output.copy.size(), fs::file_size(root / "A/p1.wav"));
  EXPECT_EQ(Checked(viewer, VIEWER_AUDIO_PLAY), 1);
  EXPECT_TRUE(Enabled(viewer, VIEWER_AUDIO_STOP));
  // The same key now stops the sound. FakeOutput never finishes by itself, so it is this second
  // press that ends it.
  Key(viewer, Qt::Key_QuoteLeft, Qt::NoModifier);
  EXPECT_FALSE(output.playing);
  EXPECT_FALSE(Enabled(viewer, VIEWER_AUDIO_STOP));
  // The second picture has no annotation: play is greyed there.
  viewer->SendCommand(2153);
  ASSERT_TRUE(Decoded(viewer));
  EXPECT_FALSE(Enabled(viewer, VIEWER_AUDIO_PLAY));
}

// Audio > Remove on a picture with a sibling wave: asked first, No keeps it, Yes removes the
// file and the command is greyed after.
TEST_F(ViewerFileCommandsTest, RemoveTakesTheAnnotationAwayAfterAsking) {
  ASSERT_EQ(std::system(("sox -n -r 8000 -c 1 '" + (root / "A/p1.wav").string() +
                         "' synth 0.2 sine 440 >/dev/null 2>&1")
                            .c_str()),
            0);
  FakeOutput::Log output;
  plugins::SetAudioOutputFactory([&output] { return std::make_unique<FakeOutput>(&output); });
  Viewer* viewer = ViewAlone({"p1.jpg", "p2.png"});
  ASSERT_TRUE(Run(viewer, VIEWER_AUDIO_PLAY));
  ASSERT_TRUE(output.playing);
  std::vector<std::string> asked;
  // The hook reads this variable by reference each time it is asked, so changing it later turns
  // the second answer into Yes.
  int answer = ui::IDNO;
  const auto previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& r) {
    asked.push_back(r.text);
    return answer;
  });
  ASSERT_TRUE(Run(viewer, VIEWER_AUDIO_DELETE));
  EXPECT_TRUE(fs::exists(root / "A/p1.wav"));
  answer = ui::IDYES;
  ASSERT_TRUE(Run(viewer, VIEWER_AUDIO_DELETE));
  ui::SetMessageBoxHook(previous);
  // The same question is expected both times and no other message in between.
  EXPECT_EQ(asked, std::vector<std::string>(2, resources::LoadString(1299)));
  EXPECT_FALSE(output.playing) << "the sound stops before it goes";
  EXPECT_FALSE(fs::exists(root / "A/p1.wav"));
  EXPECT_FALSE(Enabled(viewer, VIEWER_AUDIO_DELETE));
  EXPECT_FALSE(Enabled(viewer, VIEWER_AUDIO_PLAY));
}

// The Tools menu's category submenu is the Properties pane's category tree: the shown
// picture's categories are checked, a choice assigns it, and the last item clears them, as
// the catalog's rows show.
TEST_F(ViewerFileCommandsTest, TheCategoryMenuAssignsAndClearsTheShownPicturesCategories) {
  CCategoryTree* model = hub->GetCategoryManager()->BuildCategoryTree();
  CCategoryTreeNode* family = model->CreateNode(nullptr, "Family", 0);
  CCategoryTreeNode* garden = model->CreateNode(nullptr, "Garden", 0);
  ASSERT_TRUE(family && garden);
  OpenBrowser(root / "A");
  Viewer* viewer = DoubleClick("p1.jpg");
  ASSERT_TRUE(viewer);
  ASSERT_TRUE(Decoded(viewer));
  const DirEntryRefCountPtr item = viewer->GetCurrentItem();
  // Garden is assigned before the menu is opened, so the first look shows one checked and one
  // unchecked category.
  ASSERT_TRUE(model->AddItemsToCategory(garden, {item}));
  // The members are asked of the database by category id, so the checks see stored rows and not
  // the state of the menu or the tree.
  const auto members = [&](CCategoryTreeNode* node) {
    CatalogQuery query;
    query.categoryIds = {CCategoryTreeNode::GetCategory(node)->GetCategoryID()};
    std::vector<std::shared_ptr<CDirEntry>> found;
    EXPECT_TRUE(hub->GetDatabase()->QueryItems(query, found));
    std::set<std::string> names;
    for (const auto& entry : found) names.insert(entry->GetName());
    return names;
  };
  // The submenu as the menu bar opens it.
  const auto open = [&]() -> QMenu* {
    for (QAction* top : viewer->GetMenuBar()->actions()) {
      QMenu* menu = top->menu();
      if (!menu) continue;
      // No menu is really popped up, so the signal that refreshes it is sent by hand, first for
      // the top menu and then for the submenu. The submenu is known by its CATEGORY_DUMMY1 item,
      // which must still be found when it is opened a second time.
      emit menu->aboutToShow();
      for (QAction* action : menu->actions())
        if (QMenu* sub = action->menu(); sub && ui::FindMenuItem(sub, viewer::CATEGORY_DUMMY1)) {
          emit sub->aboutToShow();
          return sub;
        }
    }
    return nullptr;
  };
  const auto byName = [](QMenu* menu) {
    // Hidden entries and separators are left out, so the map holds just what a user could choose,
    // keyed by its text.
    std::map<std::string, QAction*> named;
    for (QAction* action : menu->actions())
      if (action->isVisible() && !action->isSeparator())
        named[action->text().toStdString()] = action;
    return named;
  };
  QMenu* menu = open();
  ASSERT_NE(menu, nullptr);
  auto items = byName(menu);
  ASSERT_TRUE(items.count("Family") && items.count("Garden"));
  EXPECT_FALSE(items["Family"]->isChecked());
  EXPECT_TRUE(items["Garden"]->isChecked());
  EXPECT_FALSE(items["Garden"]->icon().isNull());
  const QList<QAction*> shown = menu->actions();
  EXPECT_EQ(ui::CommandOf(shown.back()), kCategoryClear);
  EXPECT_EQ(shown.back()->text().toStdString(), resources::LoadString(1480));
  ASSERT_GE(ui::CommandOf(items["Family"]), kCategoryFirst);

  // A choice adds to the picture's categories and does not replace them: after Family is chosen,
  // p1.jpg is still in Garden too.
  items["Family"]->trigger();
  EXPECT_EQ(members(family), std::set<std::string>{"p1.jpg"});
  EXPECT_EQ(members(garden), std::set<std::string>{"p1.jpg"});
  // The submenu is opened again because its check marks are brought up to date as it opens.
  menu = open();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(byName(menu)["Family"]->isChecked()) << "the menu follows the picture";

  ASSERT_TRUE(Enabled(viewer, kCategoryClear));
  ui::FindMenuItem(menu, kCategoryClear)->trigger();
  EXPECT_TRUE(members(family).empty());
  EXPECT_TRUE(members(garden).empty());
}

// The annotation's copy is written beside the file a player may still be reading and then
// renamed over it: the reader keeps the whole sound before, a failed write leaves nothing.
TEST(SoundFileCopy, AReaderOfTheCopyBeforeKeepsItWholeAndAFailedWriteLeavesNothing) {
  const fs::path dir = picora::test::MakeTempDir("sound-copy");
  const std::string target = (dir / "Zav1.wav").string();
  // This makes a writer for ReplaceSoundFile, which calls it with the path to write to and takes
  // its result as success or failure.
  auto writing = [](std::string text) {
    return [text](const std::string& to) {
      std::ofstream(to, std::ios::binary) << text;
      return true;
    };
  };
  auto contents = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  ASSERT_TRUE(plugins::ReplaceSoundFile(target, writing("the first sound")));
  // The stream is opened on the first sound and kept open across the next replacement. On POSIX
  // systems a rename over a name leaves the old file alive for whoever has it open, so this reader
  // still gets "the first sound" while a new one gets "second".
  std::ifstream player(target, std::ios::binary);
  ASSERT_TRUE(plugins::ReplaceSoundFile(target, writing("second")));
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(player), {}), "the first sound");
  EXPECT_EQ(contents(target), "second");
  // This writer fails after it has already written something, so the replacement has to throw away
  // a partial file and leave the target as it was.
  EXPECT_FALSE(plugins::ReplaceSoundFile(target, [](const std::string& to) {
    std::ofstream(to) << "half";
    return false;
  }));
  EXPECT_EQ(contents(target), "second");
  // Only the target is left in the folder: neither the two good writes nor the failed one leave a
  // second file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  fs::remove_all(dir);
}

// With "play audio" on, a slide show plays each picture's sound as the picture comes; with it
// off it plays none. Each picture has a sound of its own length, so the copy the player got
// tells whose it is.
TEST_F(ViewerFileCommandsTest, ASlideShowPlaysEachPicturesSoundAsItComesWhenAskedTo) {
  // At 8000 samples a second the two sounds have 1600 and 4000 samples, so their files differ in
  // size and the size of the copy names the picture.
  for (const auto& [name, seconds] : {std::pair{"p1", "0.2"}, std::pair{"p2", "0.5"}})
    ASSERT_EQ(std::system(("sox -n -r 8000 -c 1 '" + (root / "A" / name).string() + ".wav' synth " +
                           seconds + " sine 440 >/dev/null 2>&1")
                              .c_str()),
              0);
  for (const int playAudio : {1, 0}) {
    SCOPED_TRACE(playAudio);
    {
      // The options are changed in a block of their own, before the viewer is made, so the slide
      // show starts with them in place.
      auto viewerOptions = options->GetViewerOptions();
      viewerOptions.Access()->ssPlayAudio = playAudio;
      viewerOptions.Access()->ssFlipDelay = 150;
    }
    // The log belongs to one pass, so the pass with the sound off starts with an empty played
    // path.
    FakeOutput::Log output;
    plugins::SetAudioOutputFactory([&output] { return std::make_unique<FakeOutput>(&output); });
    Viewer* viewer = ViewAlone({"p1.jpg", "p2.png"});
    viewer->StartSlideShow();
    // The size counts only while the sound plays. A sound that was started and stopped again gives
    // 0 and matches neither wave.
    const auto played = [&] { return output.playing ? output.copy.size() : 0u; };
    // The program's idle step decodes the next picture, which each flip waits for.
    const auto shows = [&](const char* name) {
      return PumpUntil(
          [&] {
            // Waiting handles events only, so the idle step is called by hand on each check.
            // Without it the next picture would not be decoded and the flip would not come.
            viewer->OnIdle(0);
            return NameOf(viewer->GetCurrentItem()) == name;
          },
          5000);
    };
    if (playAudio) {
      // The first sound is checked without waiting: it has to play as soon as the slide show
      // starts.
      EXPECT_EQ(played(), fs::file_size(root / "A/p1.wav"));
      ASSERT_TRUE(shows("p2.png"));
      EXPECT_EQ(played(), fs::file_size(root / "A/p2.wav"));
    } else {
      // The flip is awaited with the sound off too, so that both pictures have had their turn
      // before silence is checked. Stop never clears the played path, so an empty one means that
      // nothing was started at all.
      ASSERT_TRUE(shows("p2.png"));
      EXPECT_FALSE(output.playing);
      EXPECT_TRUE(output.played.empty());
    }
    // The viewer outlives this pass but the log does not, so the slide show and the sound are
    // dealt with and the factory is removed while the log still exists.
    viewer->StopSlideShow();
    viewer->PlayItemAudio(0);
    plugins::SetAudioOutputFactory(nullptr);
  }
}

}  // namespace
