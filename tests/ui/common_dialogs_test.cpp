// The common dialogs answered through their hooks, and the rules that follow the answer.
#include "ui/common_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "test_env.h"
#include "ui/draw.h"
#include "ui/message_box.h"

namespace {

namespace fs = std::filesystem;

// Installs a hook for the life of a scope. The setter returns the hook it replaces, which the
// destructor puts back, so a case in a loop leaves nothing behind for the next one. Callers wrap
// their lambda in the named hook type because Hook is deduced from the argument, and old_ must be
// able to hold what the setter returns.
template <class Setter, class Hook>
struct ScopedHook {
  ScopedHook(Setter set, Hook hook) : set_(set), old_(set(std::move(hook))) {}
  ~ScopedHook() { set_(std::move(old_)); }
  Setter set_;
  Hook old_;
};

TEST(FileFilter, ReadsPairsUpToTheEmptyEntry) {
  struct Case {
    std::string text;
    std::vector<ui::FileFilter> filters;
  };
  // Entries are separated by bars or by nulls, and an empty entry ends the list, so "ignored" is
  // never read. The null-separated text needs its length: 23 characters are written and the
  // literal's own terminator makes 24, while without a length the string would stop after "BMP".
  // Spaces around a pattern are dropped, as in "*.a; *.b", and a name with no patterns gives no
  // filter.
  const Case cases[] = {
      {"JPEG 檔案 (*.jpg;*.jpeg)|*.jpg;*.jpeg|所有檔案 (*.*)|*.*||",
       {{"JPEG 檔案 (*.jpg;*.jpeg)", {"*.jpg", "*.jpeg"}}, {"所有檔案 (*.*)", {"*.*"}}}},
      {std::string("BMP\0*.bmp\0\0ignored\0*.x\0", 24), {{"BMP", {"*.bmp"}}}},
      {"no end|*.a; *.b", {{"no end", {"*.a", "*.b"}}}},
      {"name without patterns|", {}},
      {"", {}},
  };
  for (const auto& c : cases) {
    const auto got = ui::ParseFileFilter(c.text);
    // The sizes must agree before the loop, which indexes the expected list by the number of
    // filters parsed.
    ASSERT_EQ(got.size(), c.filters.size()) << c.text;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].name, c.filters[i].name);
      EXPECT_EQ(got[i].patterns, c.filters[i].patterns);
    }
  }
}

// Each test starts with a folder holding one file with the default extension and one without any.
// The streams are temporaries, closed at the end of their statements, so both files are complete
// before a dialog looks for them. Removing the folder afterwards also removes whatever the test
// added.
struct FileDialogFixture : testing::Test {
  FileDialogFixture() : dir(picora::test::MakeTempDir("filedialog")) {
    std::ofstream(dir / "old.jpg") << "x";
    std::ofstream(dir / "noext") << "x";
  }
  ~FileDialogFixture() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(FileDialogFixture, SaveGivesTheDefaultExtensionAndAsksBeforeReplacing) {
  // The hook answers what the user typed; the message-box hook answers the replace question.
  struct Case {
    std::string typed;
    int replaceAnswer;  // 0: no question expected
    int result;
    std::string path;
  };
  // In the third case "old" becomes "old.jpg", which exists, so the question is asked and IDYES
  // lets the save through. In the fourth IDNO sends the user back to the dialog, whose second
  // showing is cancelled, and DoModal answers IDCANCEL.
  const Case cases[] = {
      {"new", 0, ui::IDOK, "new.jpg"},          // no extension: the default one
      {"new.png", 0, ui::IDOK, "new.png"},      // an extension of its own stays
      {"old", ui::IDYES, ui::IDOK, "old.jpg"},  // exists once extended: replaced when agreed
      {"old", ui::IDNO, ui::IDCANCEL, ""},      // refused: the dialog comes back; user cancels
  };
  for (const auto& c : cases) {
    int asked = 0, shown = 0;
    ScopedHook boxes(ui::SetMessageBoxHook, ui::MessageBoxHook([&](const ui::MessageBoxRequest& r) {
                       ++asked;
                       EXPECT_EQ(r.type & ui::MB_TYPEMASK, ui::MB_YESNO);
                       EXPECT_NE(r.text.find("old.jpg"), std::string::npos);
                       return c.replaceAnswer;
                     }));
    ScopedHook files(ui::SetFileDialogHook, ui::FileDialogHook([&](const ui::FileDialogRequest& r) {
                       EXPECT_FALSE(r.open);
                       // The constructor was given ".jpg": the leading dot is gone by the time the
                       // request is made.
                       EXPECT_EQ(r.defaultExt, "jpg");
                       EXPECT_EQ(r.filters.size(), 2u);
                       ui::FileDialogAnswer a;
                       // Only the first showing gets a typed name. On the second the answer keeps
                       // its default values, which count as Cancel, and the request must now offer
                       // the refused path, already extended, instead of the "photo" passed to the
                       // constructor.
                       if (shown++ == 0) {
                         a.result = ui::IDOK;
                         a.paths = {(dir / c.typed).string()};
                         a.filterIndex = 2;
                       } else {
                         EXPECT_EQ(r.fileName, (dir / "old.jpg").string());  // comes back
                       }
                       return a;
                     }));
    ui::FileDialog dialog(false, ".jpg", "photo", ui::OFN_OVERWRITEPROMPT | ui::OFN_PATHMUSTEXIST,
                          "JPEG|*.jpg|PNG|*.png||");
    dialog.SetInitialFolder(dir.string());
    EXPECT_EQ(dialog.DoModal(), c.result) << c.typed;
    EXPECT_EQ(asked, c.replaceAnswer ? 1 : 0) << c.typed;
    if (c.result == ui::IDOK) {
      EXPECT_EQ(dialog.GetPathName(), (dir / c.path).string());
      EXPECT_EQ(dialog.GetFileName(), c.path);
      EXPECT_EQ(dialog.GetFolderPath(), dir.string());
      EXPECT_EQ(dialog.GetFilterIndex(), 2);
    }
  }
}

TEST_F(FileDialogFixture, OpenChecksThatFilesAndFoldersExist) {
  struct Case {
    std::vector<std::string> answered;
    DWORD flags;
    int result;
    std::vector<std::string> paths;
    bool warned;
  };
  const auto at = [&](const char* name) { return (dir / name).string(); };
  // The flags decide what is checked. The same missing file is refused with OFN_FILEMUSTEXIST and
  // accepted with no flags, and OFN_PATHMUSTEXIST refuses a name whose folder does not exist. A
  // refusal warns and shows the dialog again.
  const Case cases[] = {
      {{at("old.jpg")}, ui::OFN_FILEMUSTEXIST, ui::IDOK, {at("old.jpg")}, false},
      {{at("old")}, ui::OFN_FILEMUSTEXIST, ui::IDOK, {at("old.jpg")}, false},  // default ext
      {{at("noext")}, ui::OFN_FILEMUSTEXIST, ui::IDOK, {at("noext")}, false},  // exists as typed
      {{at("missing.jpg")}, ui::OFN_FILEMUSTEXIST, ui::IDCANCEL, {}, true},
      {{at("missing.jpg")}, 0, ui::IDOK, {at("missing.jpg")}, false},
      {{at("nofolder/a.jpg")}, ui::OFN_PATHMUSTEXIST, ui::IDCANCEL, {}, true},
      {{at("old.jpg"), at("noext")},
       ui::OFN_ALLOWMULTISELECT,
       ui::IDOK,
       {at("old.jpg"), at("noext")},
       false},
      {{at("old.jpg"), at("noext")}, 0, ui::IDOK, {at("old.jpg")}, false},  // one without multi
  };
  for (const auto& c : cases) {
    bool warned = false;
    int shown = 0;
    ScopedHook boxes(ui::SetMessageBoxHook, ui::MessageBoxHook([&](const ui::MessageBoxRequest&) {
                       warned = true;
                       return ui::IDOK;
                     }));
    ScopedHook files(ui::SetFileDialogHook, ui::FileDialogHook([&](const ui::FileDialogRequest&) {
                       ui::FileDialogAnswer a;
                       if (shown++ == 0) a = {ui::IDOK, c.answered, 0};
                       return a;  // shown again after a refusal: Cancel
                     }));
    ui::FileDialog dialog(true, "jpg", {}, c.flags, "JPEG|*.jpg||");
    EXPECT_EQ(dialog.DoModal(), c.result) << c.answered.front();
    // After a Cancel the list of paths is empty: the refused name must not remain in it.
    EXPECT_EQ(dialog.GetPathNames(), c.paths) << c.answered.front();
    EXPECT_EQ(warned, c.warned) << c.answered.front();
  }
}

// Without a hook the dialog is shown: its filters match names without case, as the
// program's filters expect, and show only their names.
TEST_F(FileDialogFixture, TheShownDialogFiltersWithoutCase) {
  std::ofstream(dir / "PHOTO.JPG") << "x";
  QStringList filters;
  // DoModal blocks, so the steps that drive the dialog are queued first and run inside its event
  // loop, when it is the active modal widget.
  QTimer::singleShot(0, [&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    // Copied out here because the dialog can be examined only while it is showing; the comparison
    // comes after DoModal returns.
    filters = d->nameFilters();
    d->selectFile("PHOTO.JPG");
    // QFileDialog's accept is protected, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(d, "accept");
  });
  ui::FileDialog dialog(true, "jpg", {}, ui::OFN_FILEMUSTEXIST,
                        "JPEG (*.jpg)|*.jpg|所有檔案|*.*||");
  dialog.SetInitialFolder(dir.string());
  ASSERT_EQ(dialog.DoModal(), ui::IDOK);
  EXPECT_EQ(dialog.GetPathName(), (dir / "PHOTO.JPG").string());
  // Each letter of the pattern becomes a pair of both cases, so "*.jpg" matches PHOTO.JPG on a
  // file system that tells case apart. "*.*" becomes "*", which also shows files that have no dot
  // in their name.
  EXPECT_EQ(filters, (QStringList{"JPEG (*.jpg) (*.[jJ][pP][gG])", "所有檔案 (*)"}));
}

TEST(FolderPicker, AnswersTheHooksFolderWholeOrCancel) {
  // 5 + 300 + 7 bytes, 312 in all with the two Chinese characters in UTF-8, well past the 260 at
  // which a fixed path buffer would cut it.
  const std::string longName = "/tmp/" + std::string(300, 'a') + "/相片";
  for (const std::optional<std::string>& answer :
       {std::optional<std::string>(longName), std::optional<std::string>()}) {
    ui::FolderPickerRequest seen;
    ScopedHook hook(ui::SetFolderPickerHook,
                    ui::FolderPickerHook([&](const ui::FolderPickerRequest& r) {
                      seen = r;
                      return answer;
                    }));
    // Must survive a Cancel: the function answers false and leaves the caller's string as it was.
    std::string chosen = "unchanged";
    EXPECT_EQ(ui::BrowseForFolder(nullptr, "選擇資料夾", "/home", chosen), answer.has_value());
    EXPECT_EQ(chosen, answer ? longName : "unchanged");  // never cut at 260 characters
    EXPECT_EQ(seen.title, "選擇資料夾");
    EXPECT_EQ(seen.initialFolder, "/home");
  }
}

TEST(ColorDialog, KeepsTheSixteenCustomColoursOnOkAndCancel) {
  // Shared by both rounds on purpose: what the first dialog writes back is what the second must
  // offer. Slot 5 starts as (1, 2, 3) and is (200, 0, 0) in round two.
  ui::CustomColors mine;
  mine.fill(RGB(1, 2, 3));
  struct Case {
    DWORD flags;
    int result;
    COLORREF expectInitial;
  };
  const Case cases[] = {
      {ui::CC_RGBINIT, ui::IDOK, RGB(10, 20, 30)},
      {0, ui::IDCANCEL, RGB(0, 0, 0)},  // without CC_RGBINIT: black
  };
  int round = 0;
  for (const auto& c : cases) {
    ++round;
    ScopedHook hook(ui::SetColorDialogHook,
                    ui::ColorDialogHook([&](const ui::ColorDialogRequest& r) {
                      EXPECT_EQ(r.initial, c.expectInitial);
                      EXPECT_EQ(r.custom[5], round == 1 ? RGB(1, 2, 3) : RGB(200, 0, 0));
                      // Starts from the colours that were offered, so slots other than 5 and 15 go
                      // back unchanged.
                      ui::ColorDialogAnswer a{c.result, RGB(40, 50, 60), r.custom};
                      a.custom[5] = RGB(200, 0, 0);
                      a.custom[15] = RGB(0, 0, 200 + round);
                      return a;
                    }));
    ui::ColorDialog dialog(RGB(10, 20, 30), c.flags);
    dialog.SetCustomColors(&mine);
    EXPECT_EQ(dialog.DoModal(), c.result);
    if (c.result == ui::IDOK) {
      EXPECT_EQ(dialog.GetColor(), RGB(40, 50, 60));
    }
    // Slot 15 holds blue 201 after the OK and 202 after the Cancel, so a write-back skipped on
    // Cancel would leave 201 here.
    EXPECT_EQ(mine[15], RGB(0, 0, 200 + round));  // written back on OK and Cancel
  }
  // The process-wide set is used when no array is given, and starts white.
  EXPECT_EQ(ui::ColorDialog::GetSavedCustomColors()[0], RGB(255, 255, 255));
}

}  // namespace

namespace {

// Qt's own file dialog speaks the program's language once the toolkit's translations are in;
// a process without them (a machine without the translations package) keeps English.
TEST(ToolkitTranslations, TheFileDialogsButtonsAndLabelsAreTraditionalChinese) {
  // Looks for the translation file itself, so that a machine without it skips the test instead of
  // failing it.
  const bool installed = fs::exists(
      QLibraryInfo::path(QLibraryInfo::TranslationsPath).toStdString() + "/qtbase_zh_TW.qm");
  if (!installed) GTEST_SKIP() << "qt6-translations-l10n is not installed";
  // Declared before the dialog, so it is destroyed after it: the translations stay in place for as
  // long as the dialog exists.
  QObject owner;
  ASSERT_TRUE(ui::InstallToolkitTranslations(&owner));
  QFileDialog dialog(nullptr, "Save As");
  // The widget version of the dialog is needed, since a native one would offer no child buttons
  // and labels to search.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  auto* buttons = dialog.findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  ASSERT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
  EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text().toStdString(), "取消");
  std::vector<std::string> labels;
  for (QLabel* label : dialog.findChildren<QLabel*>())
    labels.push_back(label->text().toStdString());
  // Checks only that the English texts are gone, so the wording of the translated labels may
  // change freely.
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "Look in:"), 0);
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "File &name:"), 0);
  // The translations go with their owner: Qt speaks English again.
}

// Run after the test above in the same process, this also shows that the translations left
// together with their owner.
TEST(ToolkitTranslations, WithoutThemTheToolkitKeepsItsOwnTexts) {
  QDialogButtonBox box(QDialogButtonBox::Cancel);
  EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().toStdString(), "Cancel");
}

}  // namespace
