// A real viewer window over a real catalog following a real folder through inotify: images
// that arrive, are still being written, or go; files and subfolders that must not count; the
// options that decide what is shown; stopping and closing while a burst of files arrives;
// and the folder dialog with its history, reached through the viewer's command.
#include "viewer/folder_sync.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/settings/options.h"
#include "app/settings/viewer_options.h"
#include "foundation/util/shell_helpers.h"
#include "foundation/util/window_helpers.h"
#include "frames/help_file.h"
#include "model/data_manager.h"
#include "platform/registry.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/controls/combo_box.h"
#include "ui/dialog.h"
#include "ui/help.h"
#include "viewer/viewer_frame.h"
#include "viewer_window_fixture.h"

namespace {

namespace fs = std::filesystem;
using viewer::FolderSyncListing;
using viewer_test::NameOf;
using viewer_test::Near;
using viewer_test::PumpUntil;

// Far apart, so that JPEG's error never confuses two of them.
const QColor kRed(220, 30, 30), kGreen(30, 200, 40), kBlue(30, 40, 220), kYellow(230, 220, 30);

// A viewer that counts the listings reaching it: those of the watcher run now current, and
// those of a run stopped since.
class CountingViewer : public Viewer {
 public:
  using Viewer::Viewer;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_VIEWER_SET_ITEMS) {
      const auto* listing = reinterpret_cast<const FolderSyncListing*>(lParam);
      if (listing && listing->generation == GetFolderSync().Generation())
        ++current;
      else
        ++stale;
    }
    return Viewer::WindowProc(msg, wParam, lParam);
  }
  int current = 0;
  int stale = 0;
};

// Writes a file from another process in two halves: the first at once, the rest when
// Finish() is called, holding the file open for writing in between.
class SlowWriter {
 public:
  SlowWriter(const fs::path& target, const std::string& bytes) {
    const std::size_t half = bytes.size() / 2;
    int toChild[2];
    if (pipe(toChild) != 0) return;
    child_ = fork();
    if (child_ == 0) {
      ::close(toChild[1]);
      const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (fd < 0) _exit(1);
      if (::write(fd, bytes.data(), half) != ssize_t(half)) _exit(1);
      char byte;
      while (::read(toChild[0], &byte, 1) > 0) {
      }
      const ssize_t rest = ssize_t(bytes.size() - half);
      if (::write(fd, bytes.data() + half, std::size_t(rest)) != rest) _exit(1);
      ::close(fd);
      _exit(0);
    }
    ::close(toChild[0]);
    release_ = toChild[1];
    // The first half is on disk once the file has its size.
    QElapsedTimer clock;
    clock.start();
    std::error_code error;
    while (clock.elapsed() < 5000 && fs::file_size(target, error) != half) QTest::qWait(2);
    started_ = fs::file_size(target, error) == half;
  }
  ~SlowWriter() { Finish(); }
  bool Started() const { return started_; }
  // Lets the child write the rest and close the file; true when it did.
  bool Finish() {
    if (child_ <= 0) return false;
    ::close(release_);
    int status = 0;
    waitpid(child_, &status, 0);
    child_ = 0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  pid_t child_ = 0;
  int release_ = -1;
  bool started_ = false;
};

class FolderSyncTest : public viewer_test::ViewerWindowFixture {
 protected:
  void SetUp() override {
    ViewerWindowFixture::SetUp();
    folder = picora::test::MakeTempDir("followed") / "Camera";
    fs::create_directories(folder);
    spare = picora::test::MakeTempDir("spare");
  }
  void TearDown() override {
    foundation::SetFolderPickerHook(nullptr);
    ViewerWindowFixture::TearDown();
  }

  // A solid-colour JPEG at `path`.
  static void MakeJpeg(const fs::path& path, const QColor& c, int width = 160, int height = 120) {
    ASSERT_TRUE(viewer_test::Convert("-size " + std::to_string(width) + "x" +
                                     std::to_string(height) + " xc:" + viewer_test::Rgb(c) +
                                     " -quality 92 '" + path.string() + "'"))
        << path;
  }
  // The bytes of a solid-colour JPEG made outside the followed folder.
  std::string JpegBytes(const QColor& c, const std::string& name) {
    MakeJpeg(spare / name, c);
    return picora::test::ReadFile(spare / name);
  }

  void SetSync(bool showNew, bool ignoreOpen, bool sort) {
    SetViewerOption(&app::CViewerOptions::syncShowNewImmed, showNew ? 1 : 0);
    SetViewerOption(&app::CViewerOptions::syncIgnoreOpen, ignoreOpen ? 1 : 0);
    SetViewerOption(&app::CViewerOptions::syncSort, sort ? 1 : 0);
  }

  CountingViewer* Follow() {
    auto* viewer = MakeViewer<CountingViewer>(640, 480);
    viewer->show();
    EXPECT_EQ(viewer->SyncToFolder(folder.string()), 1);
    return viewer;
  }

  static std::vector<std::string> Names(Viewer* viewer) {
    std::vector<std::string> names;
    for (const DirEntryRefCountPtr& item : viewer->GetItemState().items)
      names.push_back(NameOf(item));
    return names;
  }
  static bool Lists(Viewer* viewer, const std::string& name) {
    const std::vector<std::string> names = Names(viewer);
    return std::find(names.begin(), names.end(), name) != names.end();
  }

  // Pumps for `ms`, long enough for the watcher to report what it saw.
  static void Settle(int ms = 600) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
      QApplication::processEvents(QEventLoop::AllEvents, 10);
      QTest::qWait(5);
    }
  }

  // The middle of the picture on screen, once its decode has ended.
  static QColor ShownColour(Viewer* viewer) {
    PumpUntil(
        [&] {
          plugins::Image* image = viewer->GetCurrentImage();
          return image && !viewer->GetView()->IsDecodeThreadRunning() && image->IsPageDecoded();
        },
        10000);
    QTest::qWait(10);
    const QImage shot = viewer->GetView()->grab().toImage();
    const SIZE shown = viewer->GetView()->GetZoomedSize();
    return shot.pixelColor(std::min<int>(shot.width(), shown.cx) / 2,
                           std::min<int>(shot.height(), shown.cy) / 2);
  }

  std::string HistoryKey() const { return options->GetKeyPath(); }
  std::vector<std::string> StoredHistory() const {
    std::vector<std::string> texts;
    foundation::ReadHistoryValue(HistoryKey(), viewer::kSyncHistoryValue, texts);
    return texts;
  }
  std::string StoredHistoryBytes() const {
    HKEY key = nullptr;
    std::string bytes;
    if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, HistoryKey().c_str(),
                               platform::KEY_READ, &key) != ERROR_SUCCESS)
      return bytes;
    DWORD type = 0, size = 0;
    platform::RegQueryValueEx(key, viewer::kSyncHistoryValue, &type, nullptr, &size);
    bytes.assign(size, '\0');
    platform::RegQueryValueEx(key, viewer::kSyncHistoryValue, &type,
                              reinterpret_cast<BYTE*>(bytes.data()), &size);
    platform::RegCloseKey(key);
    return bytes;
  }
  void StoreHistoryBytes(const std::string& bytes) {
    HKEY key = nullptr;
    ASSERT_EQ(platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, HistoryKey().c_str(), 0,
                                       platform::KEY_WRITE, &key),
              ERROR_SUCCESS);
    platform::RegSetValueEx(key, viewer::kSyncHistoryValue, platform::REG_BINARY,
                            reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()));
    platform::RegCloseKey(key);
  }
  static std::string HistoryBytes(const std::vector<std::string>& texts) {
    std::string bytes;
    for (const std::string& text : texts) bytes += text + '\0';
    return bytes + '\0';
  }

  // Runs `drive` on the folder dialog once it is up.
  static void WhenDialogShows(std::function<void(ui::Dialog*, ui::ComboBox*)> drive) {
    QTimer::singleShot(0, [drive = std::move(drive)] {
      auto* dialog = dynamic_cast<ui::Dialog*>(QApplication::activeModalWidget());
      ASSERT_TRUE(dialog);
      ASSERT_EQ(dialog->GetTemplate().id, viewer::IDD_SYNC_FOLDER);
      auto* combo = dialog->GetDlgItem<ui::ComboBox>(viewer::IDC_SYNC_FOLDER);
      ASSERT_TRUE(combo);
      drive(dialog, combo);
      // A failed assertion must not leave the modal loop running.
      if (dialog->isVisible()) dialog->OnCancel();
    });
  }

  fs::path folder;
  fs::path spare;
};

// ---------------------------------------------------------------- following the folder

TEST_F(FolderSyncTest, ImagesJoinAndLeaveAsTheFolderChanges) {
  MakeJpeg(folder / "a.jpg", kRed);
  MakeJpeg(folder / "b.jpg", kGreen);
  MakeJpeg(folder / "c.jpg", kBlue);
  picora::test::WriteFile(folder / "notes.txt", "not an image\n");
  SetSync(/*showNew=*/false, /*ignoreOpen=*/true, /*sort=*/true);
  CountingViewer* viewer = Follow();
  // The first listing is merged before the command returns.
  EXPECT_EQ(Names(viewer), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));
  EXPECT_EQ(viewer->current, 1);
  EXPECT_EQ(NameOf(viewer->GetCurrentItem()), "a.jpg");  // an empty viewer shows the first

  // A new subfolder, and files inside it, are not the folder's images: no listing at all.
  fs::create_directory(folder / "sub");
  MakeJpeg(folder / "sub" / "inner.jpg", kYellow);
  Settle();
  EXPECT_EQ(viewer->current, 1);

  // A text file changes the folder but never joins the list.
  picora::test::WriteFile(folder / "later.txt", "still not an image\n");
  ASSERT_TRUE(PumpUntil([&] { return viewer->current >= 2; }, 60000));
  EXPECT_EQ(Names(viewer), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg"}));

  // A deleted image leaves the list.
  fs::remove(folder / "b.jpg");
  EXPECT_TRUE(PumpUntil([&] { return !Lists(viewer, "b.jpg"); }, 60000));
  EXPECT_EQ(Names(viewer), (std::vector<std::string>{"a.jpg", "c.jpg"}));
}

TEST_F(FolderSyncTest, AnImageStillBeingWrittenWaitsForItsCloseOnlyWhenAsked) {
  struct Case {
    bool ignoreOpen;
    bool listedWhileOpen;
  };
  for (const Case& c : {Case{true, false}, Case{false, true}}) {
    SCOPED_TRACE(c.ignoreOpen ? "ignoring open files" : "taking open files");
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    MakeJpeg(folder / "a.jpg", kRed);
    MakeJpeg(folder / "b.jpg", kGreen);
    MakeJpeg(folder / "c.jpg", kBlue);
    SetSync(/*showNew=*/false, c.ignoreOpen, /*sort=*/true);
    CountingViewer* viewer = Follow();
    ASSERT_EQ(viewer->GetItemState().Count(), 3);

    const int before = viewer->current;
    SlowWriter writer(folder / "d.jpg", JpegBytes(kYellow, "d.jpg"));
    ASSERT_TRUE(writer.Started());
    // The watcher reports the new file while the second process still writes it.
    ASSERT_TRUE(PumpUntil([&] { return viewer->current > before; }, 60000));
    if (c.listedWhileOpen) {
      EXPECT_TRUE(PumpUntil([&] { return Lists(viewer, "d.jpg"); }, 60000));
    } else {
      Settle(400);
      EXPECT_FALSE(Lists(viewer, "d.jpg"));
    }
    ASSERT_TRUE(writer.Finish());
    EXPECT_TRUE(PumpUntil([&] { return Lists(viewer, "d.jpg"); }, 60000));
    EXPECT_EQ(viewer->GetItemState().Count(), 4);
    viewer->GetFolderSync().Stop();
    viewer->hide();
  }
}

TEST_F(FolderSyncTest, TheOptionsDecideWhichImageIsOnScreen) {
  struct Case {
    const char* label;
    bool showNew;
    bool sort;
    const char* arriving;  // sorts before the shown m.jpg
    const char* shown;
    QColor colour;
    int currentIndex;
  };
  const Case cases[] = {
      {"shown at once, sorted", true, true, "a.jpg", "a.jpg", kYellow, 0},
      {"shown at once, appended", true, false, "a.jpg", "a.jpg", kYellow, 1},
      {"kept, sorted in before it", false, true, "a.jpg", "m.jpg", kGreen, 1},
      {"kept, appended", false, false, "a.jpg", "m.jpg", kGreen, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
    MakeJpeg(folder / "m.jpg", kGreen);
    SetSync(c.showNew, /*ignoreOpen=*/true, c.sort);
    CountingViewer* viewer = Follow();
    ASSERT_EQ(NameOf(viewer->GetCurrentItem()), "m.jpg");
    ASSERT_TRUE(Near(ShownColour(viewer), kGreen));

    // Made aside and moved in: it arrives complete.
    MakeJpeg(spare / c.arriving, kYellow);
    fs::rename(spare / c.arriving, folder / c.arriving);
    ASSERT_TRUE(PumpUntil([&] { return Lists(viewer, c.arriving); }, 60000));
    EXPECT_EQ(NameOf(viewer->GetCurrentItem()), c.shown);
    EXPECT_EQ(viewer->GetItemState().current, c.currentIndex);
    const QColor shown = ShownColour(viewer);
    EXPECT_TRUE(Near(shown, c.colour)) << shown.name().toStdString();
    viewer->GetFolderSync().Stop();
    viewer->hide();
  }
}

TEST_F(FolderSyncTest, AFolderThatCannotBeWatchedGivesOneListing) {
  MakeJpeg(folder / "a.jpg", kRed);
  auto* viewer = MakeViewer<CountingViewer>(640, 480);
  // A file is no folder to watch; a missing path is refused as the command line asks.
  EXPECT_EQ(viewer->SyncToFolder((folder / "missing").string()), 0);
  EXPECT_TRUE(viewer->StartFolderSync((folder / "a.jpg").string()));
  EXPECT_EQ(viewer->current, 1);
  EXPECT_FALSE(viewer->GetFolderSync().IsRunning());
  EXPECT_EQ(Checked(viewer, VIEWER_TOOLS_SYNCTOFOLDER), 0);
}

// ---------------------------------------------------------------- stopping under load

// Writes `count` copies of `bytes` into `folder`, `gapMs` apart.
std::thread Burst(const fs::path& folder, const std::string& bytes, int count, int gapMs = 0) {
  return std::thread([=] {
    for (int i = 0; i < count; ++i) {
      picora::test::WriteFile(folder / ("burst" + std::to_string(1000 + i) + ".jpg"), bytes);
      if (gapMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(gapMs));
    }
  });
}

TEST_F(FolderSyncTest, StopDuringABurstIsPromptAndNothingFollowsIt) {
  MakeJpeg(folder / "a.jpg", kRed);
  SetSync(/*showNew=*/true, /*ignoreOpen=*/false, /*sort=*/true);
  // The viewer's thread is busy meanwhile: listings wait in its queue. A machine too busy to
  // have made one before the stop runs the burst again, waiting longer before the stop.
  for (int waitMs = 150;; waitMs *= 2) {
    CountingViewer* viewer = Follow();
    std::thread writer = Burst(folder, JpegBytes(kGreen, "burst.jpg"), 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
    // The watcher never waits for this thread, which is busy in the call: the stop returns.
    viewer->GetFolderSync().Stop();
    const std::vector<std::string> listedAtStop = Names(viewer);
    writer.join();
    Settle(800);
    // Nothing the stopped watcher listed reaches the list, however long it waited.
    EXPECT_EQ(Names(viewer), listedAtStop);
    EXPECT_FALSE(viewer->GetFolderSync().IsRunning());
    if (viewer->stale >= 1 || waitMs >= 20000) {
      EXPECT_GE(viewer->stale, 1) << "no listing was made before the stop";
      break;
    }
  }
}

TEST_F(FolderSyncTest, ABurstGivesFewListingsTheLastAfterTheLastChange) {
  MakeJpeg(folder / "a.jpg", kRed);
  SetSync(/*showNew=*/false, /*ignoreOpen=*/false, /*sort=*/true);
  CountingViewer* viewer = Follow();
  const int before = viewer->current;
  // A camera's pace: a file every 10 ms for about two seconds.
  QElapsedTimer clock;
  clock.start();
  std::thread writer = Burst(folder, JpegBytes(kGreen, "burst.jpg"), 200, 10);
  PumpUntil([&] { return false; }, 1000);
  writer.join();
  ASSERT_TRUE(PumpUntil([&] { return viewer->GetItemState().Count() == 201; }, 60000));
  // A listing each quarter of a second, give or take (one at once, one after the last
  // change), however long a busy machine took over the burst: not one per file.
  const int listings = viewer->current - before;
  EXPECT_LE(listings, 3 + int(clock.elapsed() / viewer::kCoalesceMs));
  EXPECT_LT(listings, 100);
}

TEST_F(FolderSyncTest, ClosingTheViewerDuringABurstIsClean) {
  MakeJpeg(folder / "a.jpg", kRed);
  SetSync(/*showNew=*/true, /*ignoreOpen=*/true, /*sort=*/true);
  auto* viewer = new Viewer(WindowParts{hub.get(), nullptr, options.get(), &colors});
  viewer->LoadFrame();
  ASSERT_EQ(viewer->SyncToFolder(folder.string()), 1);
  std::thread writer = Burst(folder, JpegBytes(kGreen, "burst.jpg"), 200);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  QApplication::processEvents();
  delete viewer;
  // What the watcher posted before it ended is dropped with the window.
  Settle(300);
  writer.join();
}

// ---------------------------------------------------------------- the dialog

TEST_F(FolderSyncTest, TheCommandAsksForTheFolderAndFollowsIt) {
  MakeJpeg(folder / "a.jpg", kRed);
  MakeJpeg(spare / "shown.jpg", kGreen);
  const std::string missing = (folder / "missing").string();
  SetSync(/*showNew=*/false, /*ignoreOpen=*/true, /*sort=*/true);
  StoreHistoryBytes(HistoryBytes({"/first", folder.string(), "/third"}));
  auto* viewer = MakeViewer<CountingViewer>(640, 480);
  viewer->show();
  ASSERT_TRUE(viewer->SetItems(Items({spare / "shown.jpg"}), 0, false, true));

  std::vector<std::string> seen;
  WhenDialogShows([&](ui::Dialog* dialog, ui::ComboBox* combo) {
    // The current image's folder is not in the history: typed in, nothing selected.
    EXPECT_EQ(combo->GetWindowText(), spare.string());
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(dialog->IsDlgButtonChecked(viewer::IDC_SYNC_SHOW_NEW), 0);
    EXPECT_EQ(dialog->IsDlgButtonChecked(viewer::IDC_SYNC_IGNORE_OPEN), 1);
    EXPECT_EQ(dialog->IsDlgButtonChecked(viewer::IDC_SYNC_SORT), 1);

    // A folder that does not exist is refused; the dialog stays with the text selected.
    combo->SetWindowText(missing);
    dialog->OnOK();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(combo->lineEdit()->selectedText().toStdString(), missing);

    // The second history entry, with the options changed.
    combo->SetCurSel(1);
    dialog->CheckDlgButton(viewer::IDC_SYNC_SHOW_NEW, 1);
    dialog->CheckDlgButton(viewer::IDC_SYNC_IGNORE_OPEN, 0);
    dialog->CheckDlgButton(viewer::IDC_SYNC_SORT, 0);
    dialog->OnOK();
    seen.push_back("ok");
  });
  boxes.clear();
  EXPECT_TRUE(viewer->SendCommand(VIEWER_TOOLS_SYNCTOFOLDER));
  EXPECT_EQ(seen, std::vector<std::string>{"ok"});
  EXPECT_EQ(boxes, std::vector<std::string>{resources::LoadString(viewer::kStringInvalidPathName)});

  // The options are the viewer's; the chosen folder heads the history.
  auto handle = options->GetViewerOptions();
  EXPECT_EQ(handle.Access()->syncShowNewImmed, 1);
  EXPECT_EQ(handle.Access()->syncIgnoreOpen, 0);
  EXPECT_EQ(handle.Access()->syncSort, 0);
  EXPECT_EQ(StoredHistory(), (std::vector<std::string>{folder.string(), "/first", "/third"}));

  // Another folder than the shown image's: the list is the folder's alone, and follows it.
  EXPECT_EQ(Names(viewer), std::vector<std::string>{"a.jpg"});
  EXPECT_EQ(Checked(viewer, VIEWER_TOOLS_SYNCTOFOLDER), 1);
  MakeJpeg(spare / "b.jpg", kBlue);
  fs::rename(spare / "b.jpg", folder / "b.jpg");
  EXPECT_TRUE(PumpUntil([&] { return Lists(viewer, "b.jpg"); }, 60000));

  // Chosen again, the command only stops following.
  EXPECT_TRUE(viewer->SendCommand(VIEWER_TOOLS_SYNCTOFOLDER));
  EXPECT_EQ(Checked(viewer, VIEWER_TOOLS_SYNCTOFOLDER), 0);
  const int listings = viewer->current;
  MakeJpeg(folder / "c.jpg", kYellow);
  Settle(400);
  EXPECT_EQ(viewer->current, listings);
  EXPECT_FALSE(Lists(viewer, "c.jpg"));
}

TEST_F(FolderSyncTest, CancelStoresNothingAndTheDialogsHelpAndPickerWork) {
  MakeJpeg(folder / "a.jpg", kRed);
  StoreHistoryBytes(HistoryBytes({"/first", "/second"}));
  std::vector<std::pair<UINT, std::uintptr_t>> help;
  std::vector<DWORD> popupTable;
  const ui::HelpHandler previous =
      ui::SetHelpHandler([&](QWidget*, const std::string& file, UINT command, std::uintptr_t data) {
        EXPECT_EQ(file, app::kHelpFileName);
        help.emplace_back(command, data);
        if (command == ui::HH_TP_HELP_WM_HELP)
          for (const DWORD* at = reinterpret_cast<const DWORD*>(data); at[0] || at[1]; at += 2)
            popupTable.insert(popupTable.end(), {at[0], at[1]});
        return true;
      });
  std::string pickerStart;
  foundation::SetFolderPickerHook([&](const std::string& start) -> std::optional<std::string> {
    pickerStart = start;
    return folder.string();
  });

  auto* viewer = MakeViewer<CountingViewer>(640, 480);
  viewer::FolderSync& sync = viewer->GetFolderSync();
  sync.target = viewer->GetSafeHwnd();
  sync.registryRoot = HistoryKey();
  sync.path.clear();
  WhenDialogShows([&](ui::Dialog* dialog, ui::ComboBox* combo) {
    // No path: the newest history entry is selected.
    EXPECT_EQ(combo->GetCurSel(), 0);
    EXPECT_EQ(combo->GetWindowText(), "/first");
    // The picker starts from the nearest folder that exists and its choice is typed in.
    combo->SetWindowText((folder / "not" / "there").string());
    qobject_cast<QPushButton*>(dialog->GetDlgItem(viewer::IDC_SYNC_BROWSE))->click();
    EXPECT_EQ(pickerStart, folder.string());
    EXPECT_EQ(combo->GetWindowText(), folder.string());

    qobject_cast<QPushButton*>(dialog->GetDlgItem(ui::IDHELP))->click();
    ui::HELPINFO info;
    info.ctrlId = viewer::IDC_SYNC_IGNORE_OPEN;
    info.item = dialog->GetDlgItem(viewer::IDC_SYNC_IGNORE_OPEN);
    dialog->SendMessage(ui::WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    dialog->OnCancel();
  });
  EXPECT_FALSE(sync.ShowDialog());
  EXPECT_TRUE(sync.path.empty());
  EXPECT_EQ(StoredHistory(), (std::vector<std::string>{"/first", "/second"}));
  ASSERT_EQ(help.size(), 2u);
  EXPECT_EQ(help[0], std::make_pair(ui::HH_HELP_CONTEXT, std::uintptr_t(11400)));
  EXPECT_EQ(help[1].first, ui::HH_TP_HELP_WM_HELP);
  EXPECT_EQ(popupTable, (std::vector<DWORD>{3451, 11401, 3452, 11402, 3454, 11403, 3467, 11404}));
  ui::SetHelpHandler(previous);
}

TEST_F(FolderSyncTest, TheHistoryKeepsWholeEntriesWithinItsBytes) {
  const std::string chosen = folder.string();
  // Entries sized so that the stored list (each text's zero and the closing zero) lands just
  // at, or just over, 1024 bytes with the chosen folder on top.
  const std::size_t head = chosen.size() + 1;
  auto filler = [](char c, std::size_t textBytes) { return "/" + std::string(textBytes - 1, c); };
  const std::size_t room = 1024 - head - 1;  // what the other entries may take, zeros included
  struct Case {
    const char* label;
    std::string stored;  // the value as it is before
    std::vector<std::string> kept;
  };
  const std::string a = filler('a', room / 2 - 1), b = filler('b', room - room / 2 - 1);
  const std::string bOver = filler('b', room - room / 2);
  const std::string longEntry = filler('l', room), shortEntry = "/s";
  const std::string unterminated = std::string("/x") + '\0' + "/cut-short";
  const Case cases[] = {
      {"exactly full", HistoryBytes({a, b}), {chosen, a, b}},
      {"one byte over drops the whole last entry", HistoryBytes({a, bOver}), {chosen, a}},
      {"a long entry ends the list though a later one would fit",
       HistoryBytes({longEntry, shortEntry}),
       {chosen}},
      {"the chosen entry moves up instead of repeating",
       HistoryBytes({"/p", chosen, "/q"}),
       {chosen, "/p", "/q"}},
      {"a value without its last zero is read to its end",
       unterminated,
       {chosen, "/x", "/cut-short"}},
  };
  auto* viewer = MakeViewer<CountingViewer>(640, 480);
  viewer::FolderSync& sync = viewer->GetFolderSync();
  sync.target = viewer->GetSafeHwnd();
  sync.registryRoot = HistoryKey();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StoreHistoryBytes(c.stored);
    sync.path = chosen;
    WhenDialogShows([&](ui::Dialog* dialog, ui::ComboBox*) { dialog->OnOK(); });
    ASSERT_TRUE(sync.ShowDialog());
    EXPECT_EQ(StoredHistory(), c.kept);
    const std::string bytes = StoredHistoryBytes();
    EXPECT_LE(bytes.size(), 1024u);
    EXPECT_EQ(bytes, HistoryBytes(c.kept));
  }
}

}  // namespace
