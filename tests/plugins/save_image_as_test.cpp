// The Save-As dialog driven headless the way a user does (types chosen in the file-type box,
// names typed, the options button pressed), the files it writes read back by our decoders
// and by ImageMagick, and the encoder options it keeps in the registry.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "imaging/dib.h"
#include "imaging/resize.h"
#include "platform/registry.h"
#include "plugins/image/encoder_options.h"
#include "plugins/image/file_replace.h"
#include "plugins/image/image.h"
#include "plugins/plugin.h"
#include "plugins/plugin_manager.h"
#include "plugins/view/save_image_as_dialog.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace picora::test {
namespace {

namespace fs = std::filesystem;
using imaging::Dib;
using plugins::SaveImageAsDialog;

// PI_FORMAT_ID puts the first character in the lowest byte, as the value name 0047504a for JPEG
// shows further down: 4a is J, 50 is P, 47 is G.
constexpr uint32_t kPng = PI_FORMAT_ID('P', 'N', 'G', 0);
constexpr uint32_t kTif = PI_FORMAT_ID('T', 'I', 'F', 0);
constexpr uint32_t kGif = PI_FORMAT_ID('G', 'I', 'F', 0);
// These two belong to the encoders of the test plug-in folder that SetUp scans; the type box
// offers them as tse and tsm.
constexpr uint32_t kSingle = PI_FORMAT_ID('T', 'S', 'E', '1');
constexpr uint32_t kMulti = PI_FORMAT_ID('T', 'S', 'E', '2');

// Collects what a shell command prints to standard output. The exit status is ignored, so a
// failing tool shows up as text that differs from the expected one. Callers put paths in single
// quotes for the shell.
std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Runs `drive` on the file dialog once it shows.
void WhenDialogShows(std::function<void(QFileDialog*)> drive) {
  // Call this before Run, which blocks until the dialog closes: the timer then fires inside the
  // dialog's own event loop. Callbacks may capture the test's locals by reference because Run
  // returns while those are still alive.
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, drive] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      if (!dialog || !dialog->isVisible()) continue;
      // Stop before driving. A callback that opens a second modal dialog starts another event
      // loop, in which a running timer would find the file dialog again and drive it twice. The
      // timer is in the middle of its own signal here, so it goes through deleteLater instead of a
      // direct delete.
      timer->stop();
      timer->deleteLater();
      drive(dialog);
      return;
    }
  });
  timer->start();
}

// Relies on the object names inside Qt's own widget-based file dialog; a native platform dialog
// has no such children to find.
QLineEdit* NameBox(QFileDialog* d) {
  return d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// Picks the file type whose pattern is "*.<extension>" as a user does in the type box.
void ChooseType(QFileDialog* d, const std::string& extension) {
  auto* combo = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  ASSERT_NE(combo, nullptr);
  // The whole bracketed pattern at the end of the entry has to match: "jpg" finds "JPG - JPEG File
  // Interchange Format (*.jpg)". An entry listing several patterns would not be found.
  const int i = combo->findText(QString::fromStdString("(*." + extension + ")"), Qt::MatchEndsWith);
  ASSERT_GE(i, 0) << extension;
  // Setting the index from code does not emit the activated signals, so they are sent by hand
  // below; without them the dialog would not react as it does to a user's choice.
  combo->setCurrentIndex(i);
  emit combo->activated(i);  // what a click in the box sends
  emit combo->textActivated(combo->itemText(i));
}

// Typing a full path makes the target independent of the folder the dialog happens to show.
void ChooseFile(QFileDialog* d, const fs::path& path) {
  NameBox(d)->setText(QString::fromStdString(path.string()));
  // QFileDialog makes accept protected, while QDialog has it public. The call is virtual, so the
  // file dialog's own version still runs, with its checks of the typed name.
  static_cast<QDialog*>(d)->accept();
}

template <class T>
T* Control(QFileDialog* d, UINT id) {
  // Gives null both when the dialog has no control with this id and when the control is of another
  // class than T.
  return qobject_cast<T*>(ui::FindControl(d, id));
}

// Page `page` of a file decoded at 24 bits.
std::unique_ptr<Dib> Decode(const fs::path& path, int page = 0) {
  // Pages count from 0. Null stands for a page that cannot be selected, a failed decode or a page
  // without a bitmap.
  plugins::Image image(path.c_str());
  if (image.SetCurrentPage(page) != plugins::kImageOk) return nullptr;
  plugins::DecodeParams params;
  if (!image.DecodePage(params)) return nullptr;
  plugins::ImagePage* p = image.GetPage();
  if (!p || !p->bitmap) return nullptr;
  auto dib = std::make_unique<Dib>();
  dib->FromBitmap(p->bitmap.get());
  return dib;
}

bool SamePixels(const Dib& a, const Dib& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() ||
      a.GetBitCount() != b.GetBitCount())
    return false;
  // Compares just the bytes that hold pixels, since DIB rows are padded to a multiple of four. A
  // row of 18 pixels at 24 bits uses 54 of its 56 bytes, and the last two may differ between equal
  // pictures. The division rounds down, so at depths below 8 bits leftover pixels at the row's end
  // would be left out.
  const size_t used = size_t(a.GetWidth()) * size_t(a.GetBitCount()) / 8;
  for (int y = 0; y < a.GetHeight(); ++y)
    if (std::memcmp(a.RowFromTop(y), b.RowFromTop(y), used) != 0) return false;
  return true;
}

// Sorted because directory iteration has no defined order. Comparing the full list also catches
// temporary files that a save leaves behind.
std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Takes the place of the rename step when a file is replaced: it reports failure and moves
// nothing.
int FailingRename(const char*, const char*) {
  return -1;
}

// Gives each test a fresh plug-in manager with empty settings, a temporary folder and a registry
// key of its own process, and answers message boxes so that none waits for a user.
class SaveAs : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_ = std::make_unique<plugins::PlugInManager>(&store_);
    plugins::InitRecord record;
    record.applicationFolder = ExecutableDir().string();
    record.quiet = true;
    manager_->Initialize(record);
    // All bits set asks for every kind of plug-in. The test encoders and one test decoder are then
    // added to the bundled ones.
    manager_->RegisterPlugIns(-1);
    manager_->ScanFolder(plugins::kEncoder,
                         (fs::path(PICORA_TEST_PLUGIN_DIR) / "encoders").string());
    manager_->RegisterPlugInFile(plugins::kDecoder,
                                 (fs::path(PICORA_TEST_PLUGIN_DIR) / "id_good.apl").string());
    // Image finds its manager through this process-wide pointer, so it must be set before a test
    // creates an Image and cleared before manager_ is destroyed.
    plugins::Image::SetPlugInManager(manager_.get());
    dir_ = MakeTempDir("saveas");
    // The process id keeps test processes running side by side out of each other's options.
    key_ = "Software\\Zav Systems\\Picora\\SaveAsTest" + std::to_string(::getpid());
    // Each box takes the next prepared answer, or Yes when none is left. With {IDYES, IDOK} the
    // first box gets Yes, the second OK and a third Yes again. The hook captures this fixture, so
    // TearDown has to remove it.
    ui::SetMessageBoxHook([this](const ui::MessageBoxRequest& r) {
      boxes_.push_back(r.text);
      if (answers_.empty()) return ui::IDYES;
      const int answer = answers_.front();
      answers_.erase(answers_.begin());
      return answer;
    });
  }
  void TearDown() override {
    // Both hooks outlive the fixture object. Resetting them here also covers a test that stopped
    // at a failed assertion, which would otherwise pass its failing rename on to the next one.
    plugins::SetReplaceRenameForTesting(nullptr);
    ui::SetMessageBoxHook(nullptr);
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, key_.c_str());
    plugins::Image::SetPlugInManager(nullptr);
  }

  fs::path Copy(const std::string& fixture, const std::string& name) {
    const fs::path to = dir_ / name;
    fs::copy_file(DataPath("plugins/" + fixture), to, fs::copy_options::overwrite_existing);
    // copy_file takes the permissions along, so a read-only fixture would give a read-only copy
    // that cannot be saved over.
    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
    return to;
  }

  // Whether a message of the string table was shown.
  bool Shown(UINT id) const {
    // Compares the complete text, so a message with values filled into it would not be found. The
    // list grows until a test clears it.
    const std::string text = resources::LoadString(id);
    return std::find(boxes_.begin(), boxes_.end(), text) != boxes_.end();
  }

  // Must stay declared before manager_, which holds a pointer to it: members are destroyed in
  // reverse order, so the manager goes first.
  plugins::MemorySettingsStore store_;
  std::unique_ptr<plugins::PlugInManager> manager_;
  fs::path dir_;
  std::string key_;
  std::vector<std::string> boxes_;
  std::vector<int> answers_;
};

TEST_F(SaveAs, AFormatNoEncoderWritesBecomesJpeg) {
  const fs::path source = dir_ / "clip.tst";
  // The two bytes after the signature are the width 2 and the height 1, the size identify reports
  // for the finished JPEG at the end.
  WriteFile(source, std::string("TST1") + char(2) + char(1) + "ab");
  plugins::Image image(source.c_str());
  ASSERT_EQ(image.GetFormatId(), PI_FORMAT_ID('T', 'S', 'T', '1'));
  SaveImageAsDialog dialog;
  dialog.image = &image;
  dialog.fileName = (dir_ / "clip.tst").string();
  // An id that no encoder claims, which forces the fallback. The dialog must then change its name,
  // its filter and its formatId member together.
  dialog.formatId = PI_FORMAT_ID('N', 'O', 'N', 'E');
  std::string shownName, shownFilter;
  WhenDialogShows([&](QFileDialog* d) {
    // Read into locals while the dialog is open; its widgets are not touched after Run.
    shownName = NameBox(d)->text().toStdString();
    shownFilter = d->selectedNameFilter().toStdString();
    static_cast<QDialog*>(d)->accept();
  });
  ASSERT_EQ(dialog.Run(), 1);
  EXPECT_EQ(shownName, "clip.jpg");
  EXPECT_EQ(shownFilter, "JPG - JPEG File Interchange Format (*.jpg)");
  EXPECT_EQ(dialog.formatId, PI_FORMAT_JPG);
  EXPECT_EQ(dialog.fileName, (dir_ / "clip.jpg").string());
  EXPECT_EQ(Output("identify -format '%m %w %h' '" + dialog.fileName + "'"), "JPEG 2 1");
}

// What the controls of ours show as the type changes: the options button follows the
// format's options flag, the profile controls show only for a format that keeps profiles
// when there is a profile name, and a type change renames the file and drops the options.
TEST_F(SaveAs, TheControlsFollowTheChosenType) {
  struct Case {
    const char* extension;
    uint32_t formatId;
    bool options;
    bool profile;  // with a profile name
  };
  const Case cases[] = {
      {"png", kPng, true, true},          {"gif", kGif, true, false},
      {"tse", kSingle, false, false},     {"tsm", kMulti, true, false},
      {"jpg", PI_FORMAT_JPG, true, true},
  };
  for (const char* profileName : {"sRGB IEC61966-2.1", ""}) {
    SCOPED_TRACE(profileName);
    Dib picture;
    picture.Create(8, 8, 24);
    SaveImageAsDialog dialog;
    dialog.dib = &picture;
    // The bmp ending disagrees with the TIFF format on purpose: the name must already read
    // picture.tif before any type is chosen.
    dialog.fileName = "picture.bmp";
    dialog.initialDir = dir_.string();
    dialog.profileName = profileName;
    dialog.formatId = kTif;
    WhenDialogShows([&](QFileDialog* d) {
      auto* options = Control<QPushButton>(d, SaveImageAsDialog::kOptionsButton);
      auto* embed = Control<QCheckBox>(d, SaveImageAsDialog::kEmbedProfile);
      auto* name = Control<QLineEdit>(d, SaveImageAsDialog::kProfileName);
      ASSERT_TRUE(options && embed && name);
      EXPECT_EQ(NameBox(d)->text().toStdString(), "picture.tif");
      for (const Case& c : cases) {
        SCOPED_TRACE(c.extension);
        // Refilled for each type, so the empty check below proves that this very change dropped
        // the options. Left empty from the round before, it would pass without testing anything.
        dialog.encodeParams = {16, 0, 0, 0, 1, 0, 0, 0};
        ChooseType(d, c.extension);
        EXPECT_EQ(dialog.formatId, c.formatId);
        EXPECT_TRUE(dialog.encodeParams.empty());
        EXPECT_EQ(NameBox(d)->text().toStdString(), std::string("picture.") + c.extension);
        EXPECT_EQ(options->isEnabled(), c.options);
        const bool profile = c.profile && *profileName;
        // True only for a format that keeps profiles and a name that is not empty, so the second
        // outer round expects the profile controls hidden for all five types.
        EXPECT_EQ(embed->isVisibleTo(d), profile);
        EXPECT_EQ(name->isVisibleTo(d), profile);
        if (profile) {
          EXPECT_EQ(name->text().toStdString(), profileName);
          EXPECT_TRUE(name->isReadOnly());
        }
      }
      d->reject();
    });
    // Cancelling gives 0, and the empty folder checked after the loop shows that changing types
    // writes nothing.
    EXPECT_EQ(dialog.Run(), 0);
  }
  EXPECT_EQ(FilesIn(dir_), std::vector<std::string>{});
}

TEST_F(SaveAs, AHelpRequestOnAControlCallsTheHelpFunction) {
  Dib picture;
  picture.Create(8, 8, 24);
  SaveImageAsDialog dialog;
  dialog.dib = &picture;
  std::vector<std::pair<QWidget*, std::vector<DWORD>>> calls;
  dialog.helpFunction = [&](QWidget* control, UINT command, const DWORD* table) {
    EXPECT_EQ(command, 12u);
    // Copies the entries during the call, so the check after Run does not depend on the table
    // still existing. Four values cover one pair and the two zeros after it.
    calls.emplace_back(control, std::vector<DWORD>(table, table + 4));
  };
  QWidget* button = nullptr;
  WhenDialogShows([&](QFileDialog* d) {
    button = ui::FindControl(d, SaveImageAsDialog::kOptionsButton);
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(2, 2),
                           button->mapToGlobal(QPoint(2, 2)));
    // sendEvent delivers at once, so the help function has run before reject closes the dialog. A
    // posted event might come too late.
    QApplication::sendEvent(button, &menu);
    d->reject();
  });
  EXPECT_EQ(dialog.Run(), 0);
  ASSERT_EQ(calls.size(), 1u);
  // The button is used here for its address alone; it is not dereferenced once the dialog has
  // ended.
  EXPECT_EQ(calls[0].first, button);
  EXPECT_EQ(calls[0].second, (std::vector<DWORD>{3402, 2186, 0, 0}));
}

TEST_F(SaveAs, TheOptionsButtonStoresWhatTheEncoderDialogRemembers) {
  Dib picture;
  picture.Create(8, 8, 24);
  SaveImageAsDialog dialog;
  dialog.dib = &picture;
  dialog.optionsKey = key_;
  dialog.optionsName = "SaveTest";
  dialog.formatId = PI_FORMAT_JPG;
  WhenDialogShows([&](QFileDialog* d) {
    // The encoder's own dialog: quality 55, remembered.
    QTimer::singleShot(20, [] {
      // Scheduled before the click below, because click does not return while the encoder's modal
      // dialog is open. The file dialog is a top-level QDialog too, hence the test of the object
      // name.
      for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* options = qobject_cast<QDialog*>(w);
        if (!options || w->objectName() != "encodeOptions" || !w->isVisible()) continue;
        w->findChild<QSpinBox*>(QStringLiteral("quality"))->setValue(55);
        w->findChild<QCheckBox*>(QStringLiteral("remember"))->setChecked(true);
        options->accept();
      }
    });
    Control<QPushButton>(d, SaveImageAsDialog::kOptionsButton)->click();
    ChooseFile(d, dir_ / "q55.jpg");
  });
  ASSERT_EQ(dialog.Run(), 1);
  // The same bytes must be in the registry and in encodeParams, and must differ from the defaults,
  // or the quality would not have been taken over. identify then derives 55 from the written file
  // itself, which shows that the options reached the encoder.
  const plugins::EncoderOptions stored =
      plugins::LoadEncoderOptions(key_, "SaveTest", PI_FORMAT_JPG);
  EXPECT_EQ(stored, dialog.encodeParams);
  EXPECT_NE(stored, plugins::GetDefaultEncoderOptions(PI_FORMAT_JPG));
  EXPECT_EQ(Output("identify -format '%Q' '" + (dir_ / "q55.jpg").string() + "'"), "55");
}

// Refusals and warnings: nothing is written.
TEST_F(SaveAs, ReadOnlyTargetsAndUnkeptAudioOrProfilesWriteNothing) {
  const fs::path locked = Copy("photo.jpg", "locked.jpg");
  const std::string lockedBytes = ReadFile(locked);
  fs::permissions(locked, fs::perms::owner_read, fs::perm_options::replace);
  const fs::path sound = dir_ / "sound.wav";
  WriteFile(sound, "RIFF");
  struct Case {
    const char* name;
    const char* target;
    uint32_t formatId;
    bool audio;
    bool profile;
    UINT message;
  };
  const Case cases[] = {
      {"read-only", "locked.jpg", PI_FORMAT_JPG, false, false, 3418},
      {"audio", "sound.jpg", PI_FORMAT_JPG, true, false, 3414},
      {"profile", "flat.gif", kGif, false, true, 3420},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Dib picture;
    picture.Create(8, 8, 24);
    SaveImageAsDialog dialog;
    dialog.dib = &picture;
    dialog.formatId = c.formatId;
    if (c.audio) dialog.audioPath = sound.string();
    if (c.profile) dialog.profilePath = DataPath("plugins/photo.jpg").string();
    // Emptied per case, so that Shown cannot find a message from an earlier one. For locked.jpg
    // the Yes goes to the replace question and the OK to the read-only message; the other two
    // targets do not exist and meet their warning first.
    boxes_.clear();
    // Yes to replacing an existing file; Cancel to a warning.
    answers_ = fs::exists(dir_ / c.target) ? std::vector<int>{ui::IDYES, ui::IDOK}
                                           : std::vector<int>{ui::IDCANCEL};
    WhenDialogShows([&](QFileDialog* d) { ChooseFile(d, dir_ / c.target); });
    EXPECT_EQ(dialog.Run(), 0);
    EXPECT_TRUE(Shown(c.message)) << boxes_.size();
  }
  // Run returning 0 is not enough: the locked file must keep its bytes and the folder must hold
  // just the two files made above.
  EXPECT_EQ(ReadFile(locked), lockedBytes);
  EXPECT_EQ(FilesIn(dir_), (std::vector<std::string>{"locked.jpg", "sound.wav"}));
  fs::permissions(locked, fs::perms::owner_write, fs::perm_options::add);
}

// Page 1 of three, cropped: a multi-page format gets all three pages with the chosen one
// cropped; a one-page format only the chosen page.
TEST_F(SaveAs, AMultiPageSourceKeepsItsOtherPagesWhereTheFormatCan) {
  const fs::path source = Copy("pages.tif", "source.tif");
  std::vector<std::unique_ptr<Dib>> pages;
  for (int i = 0; i < 3; ++i) pages.push_back(Decode(source, i));
  // Right and bottom are exclusive: 20 - 2 by 15 - 3 gives the 18x12 that identify reports for the
  // second page.
  const RECT crop{2, 3, 20, 15};
  const std::unique_ptr<Dib> cropped(imaging::CropDib(pages[1].get(), crop));
  ASSERT_TRUE(cropped);

  struct Case {
    const char* extension;
    uint32_t formatId;
    int pages;
  };
  for (const Case& c : {Case{"tif", kTif, 3}, Case{"png", kPng, 1}}) {
    SCOPED_TRACE(c.extension);
    plugins::Image image(source.c_str());
    SaveImageAsDialog dialog;
    dialog.image = &image;
    dialog.page = 1;
    dialog.cropRect = crop;
    dialog.sourcePath = source.string();
    dialog.fileName = source.string();
    WhenDialogShows([&](QFileDialog* d) {
      // The type comes first because choosing one renames the file; the full path typed afterwards
      // is what counts.
      ChooseType(d, c.extension);
      ChooseFile(d, dir_ / (std::string("out.") + c.extension));
    });
    ASSERT_EQ(dialog.Run(), 1);
    const fs::path out = dir_ / (std::string("out.") + c.extension);
    plugins::Image written(out.c_str());
    ASSERT_EQ(written.GetPageCount(), c.pages);
    // Exact pixel comparison works since neither TIFF nor PNG loses anything here. A lossy format
    // could not be added to the list without another check.
    if (c.pages == 3) {
      EXPECT_TRUE(SamePixels(*Decode(out, 0), *pages[0]));
      EXPECT_TRUE(SamePixels(*Decode(out, 1), *cropped));
      EXPECT_TRUE(SamePixels(*Decode(out, 2), *pages[2]));
      EXPECT_EQ(Output("identify -format '%wx%h ' '" + out.string() + "'"), "48x32 18x12 16x16 ");
    } else {
      EXPECT_TRUE(SamePixels(*Decode(out, 0), *cropped));
    }
  }
}

// A bitmap handed over is written as it is, or only its selection; either way the caller's
// bitmap stays as it was.
TEST_F(SaveAs, AGivenBitmapIsWrittenWholeOrAsItsSelectionAndStaysUntouched) {
  Dib picture;
  picture.Create(40, 30, 24);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      BYTE* p = static_cast<BYTE*>(picture.RowFromTop(y)) + 3 * x;
      // Gives every pixel its own colour, so a selection shifted by one pixel would be noticed.
      // The largest values are 39 * 6 = 234, 29 * 8 = 232 and 68 * 3 = 204, so no byte wraps
      // around.
      p[0] = BYTE(x * 6), p[1] = BYTE(y * 8), p[2] = BYTE((x + y) * 3);
    }
  Dib before;
  // A second copy to compare with after each save, as the dialog works on the caller's bitmap
  // through a pointer.
  before.Copy(picture);
  const RECT selection{5, 7, 25, 19};
  const std::unique_ptr<Dib> cut(imaging::CropDib(&picture, selection));
  ASSERT_TRUE(cut);
  for (const bool cropped : {false, true}) {
    SCOPED_TRACE(cropped);
    const fs::path out = dir_ / (cropped ? "part.png" : "whole.png");
    SaveImageAsDialog dialog;
    dialog.dib = &picture;
    dialog.formatId = kPng;
    if (cropped) dialog.cropRect = selection;
    WhenDialogShows([&](QFileDialog* d) { ChooseFile(d, out); });
    ASSERT_EQ(dialog.Run(), 1);
    EXPECT_TRUE(SamePixels(*Decode(out, 0), cropped ? *cut : picture));
    EXPECT_TRUE(SamePixels(picture, before));
  }
}

// Saving onto the file the picture came from replaces it only with a complete new file.
TEST_F(SaveAs, SavingOntoTheSourceReplacesItOnlyAfterSuccess) {
  const fs::path source = Copy("pages.tif", "same.tif");
  const std::string before = ReadFile(source);
  // The failing round runs first and must leave the file intact, since the second round saves the
  // same source again and expects its original other pages.
  for (bool renameFails : {true, false}) {
    SCOPED_TRACE(renameFails);
    plugins::SetReplaceRenameForTesting(renameFails ? FailingRename : nullptr);
    plugins::Image image(source.c_str());
    SaveImageAsDialog dialog;
    dialog.image = &image;
    dialog.page = 2;
    dialog.cropRect = RECT{0, 0, 8, 8};
    dialog.sourcePath = source.string();
    dialog.fileName = source.string();
    boxes_.clear();
    // No answers are prepared, so the question about replacing the existing file gets the hook's
    // default Yes.
    WhenDialogShows([&](QFileDialog* d) { ChooseFile(d, source); });
    EXPECT_EQ(dialog.Run(), renameFails ? 0 : 1);
    EXPECT_EQ(Shown(3408), renameFails);
    // Holds for both outcomes: neither a failed nor a successful replacement may leave its
    // temporary file in the folder.
    EXPECT_EQ(FilesIn(dir_), std::vector<std::string>{"same.tif"});
    if (renameFails) {
      EXPECT_EQ(ReadFile(source), before);
    } else {
      EXPECT_EQ(Output("identify -format '%wx%h ' '" + source.string() + "'"), "48x32 32x48 8x8 ");
    }
  }
}

// Stored options: a block of today's size is taken back; one whose length field lies, or of
// another size than the encoder's block (an older encoder), gives the encoder's defaults.
TEST_F(SaveAs, StoredOptionsAreTakenBackOnlyWhenTheyFitTheEncoder) {
  const plugins::EncoderOptions defaults = plugins::GetDefaultEncoderOptions(PI_FORMAT_JPG);
  ASSERT_GE(defaults.size(), 8u);
  plugins::EncoderOptions changed = defaults;
  // An exclusive or with a non-zero value is sure to change the byte, whatever the default is. The
  // size check above keeps this last byte clear of the length field at the front.
  changed.back() ^= 0x5A;
  plugins::EncoderOptions grown = changed;
  // This block agrees with its own length field but is four bytes longer than the encoder's, while
  // the lying one has the right size and a wrong length. Each therefore fails a different check.
  grown.resize(grown.size() + 4);
  grown[0] = uint8_t(grown.size());  // the length field of a whole block
  plugins::EncoderOptions lying = changed;
  lying[0] ^= 1;

  // The name, a dash and the format id as eight lower-case hex digits, so each format keeps its
  // own options under one name.
  EXPECT_EQ(plugins::EncoderOptionsValueName("Clip", PI_FORMAT_JPG), "Clip-0047504a");
  ASSERT_TRUE(plugins::SaveEncoderOptions(key_, "Clip", PI_FORMAT_JPG, changed));
  EXPECT_EQ(plugins::LoadEncoderOptions(key_, "Clip", PI_FORMAT_JPG), changed);
  // Three ways of finding nothing, an unknown name, a missing key and an empty key path, all end
  // in the defaults.
  EXPECT_EQ(plugins::LoadEncoderOptions(key_, "Other", PI_FORMAT_JPG), defaults);
  EXPECT_EQ(plugins::LoadEncoderOptions(key_ + "\\Missing", "Clip", PI_FORMAT_JPG), defaults);
  EXPECT_EQ(plugins::LoadEncoderOptions("", "Clip", PI_FORMAT_JPG), defaults);

  // Written as an older program or another hand left them.
  HKEY key = nullptr;
  ASSERT_EQ(platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, key_.c_str(),
                                   platform::KEY_ALL_ACCESS, &key),
            ERROR_SUCCESS);
  // Writes straight to the registry, so a block can also be stored under a wrong value type.
  const auto put = [&](const plugins::EncoderOptions& block, DWORD type = platform::REG_BINARY) {
    platform::RegSetValueEx(key, "Clip-0047504a", type, block.data(), DWORD(block.size()));
  };
  // Saving does not compare the size with the encoder's; loading does. Had the save been refused,
  // the earlier block would still be stored and the next line would not get the defaults.
  plugins::SaveEncoderOptions(key_, "Clip", PI_FORMAT_JPG, grown);
  EXPECT_EQ(plugins::LoadEncoderOptions(key_, "Clip", PI_FORMAT_JPG), defaults);
  put(lying);
  EXPECT_EQ(plugins::LoadEncoderOptions(key_, "Clip", PI_FORMAT_JPG), defaults);
  // Too short even to hold a length field, so loading must look at the size before reading one.
  put({1, 2});
  EXPECT_EQ(plugins::LoadEncoderOptions(key_, "Clip", PI_FORMAT_JPG), defaults);
  // The bytes are the valid block from before; the value type alone makes loading reject it.
  put(changed, platform::REG_SZ);
  EXPECT_EQ(plugins::LoadEncoderOptions(key_, "Clip", PI_FORMAT_JPG), defaults);
  platform::RegCloseKey(key);

  // A format no encoder writes keeps what was stored; it has no defaults to fall back on.
  const uint32_t none = PI_FORMAT_ID('N', 'O', 'N', 'E');
  // Without an encoder there is no block size to compare with, so the block that was refused for
  // JPEG comes back unchanged here, and a missing value gives an empty result.
  ASSERT_TRUE(plugins::SaveEncoderOptions(key_, "Clip", none, grown));
  EXPECT_EQ(plugins::LoadEncoderOptions(key_, "Clip", none), grown);
  EXPECT_TRUE(plugins::LoadEncoderOptions(key_, "Gone", none).empty());
  // An empty block and an empty key path are refused with false.
  EXPECT_FALSE(plugins::SaveEncoderOptions(key_, "Clip", none, {}));
  EXPECT_FALSE(plugins::SaveEncoderOptions("", "Clip", none, changed));
}

}  // namespace
}  // namespace picora::test
