// The browser's background messages and timers on a real browser window over a real data hub
// and browse manager: changed folders batched by timer 8, job progress, the total size,
// the clipboard watch, drive events from an injected drive watcher, the rating pop-up's
// answer, payloads of every message freed in every branch, and a close in the middle of a
// slow browse with the total-size worker running.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>
#include <utility>

#include "acquire_wizards_double.h"
#include "app/settings/color_manager.h"
#include "app/settings/options.h"
#include "browse/browse_and_scan_manager.h"
#include "browse/folder_enumeration.h"
#include "browser/browser_frame.h"
#include "browser/browser_messages.h"
#include "browser/drive_watcher.h"
#include "browser/total_size_worker.h"
#include "browser/viewfilter/view_filter.h"
#include "browser/wizard_entry_points.h"
#include "browser_window_fixture.h"
#include "filelist/file_list_controller.h"
#include "foundation/threads/thread_lib.h"
#include "foundation/util/format_helpers.h"
#include "frames/db_maintenance.h"
#include "frames/disc_wizard.h"
#include "model/browse_messages.h"
#include "model/data_manager.h"
#include "model/db_notification_handlers.h"
#include "model/folder_factory.h"
#include "platform/disc_burner.h"
#include "platform/named_sync.h"
#include "platform/thread.h"
#include "qt_environment.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using picora::test::PumpUntil;
void PumpFor(int ms) {
  PumpUntil([] { return false; }, ms);
}

void Touch(const fs::path& path, std::size_t bytes = 10) {
  std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

// A browser whose host-interface calls the background messages make are recorded, and whose
// protected state the tests may look at.
class TestBrowser : public CBrowser {
 public:
  using CBrowser::CBrowser;
  void Rebrowse() override { ++rebrowses; }
  void ItemsChanged(const CDirRefTable& items) override { changed.push_back(items); }
  void AddItemsToScope(DirEntryRefCountPtr folder, const CDirRefTable& items, int value) override {
    added.push_back({folder, items, value});
  }
  void RemoveFoldersFromScope(const std::vector<std::string>& paths) override {
    removed.push_back(paths);
  }
  void BroadcastEvent(BrowserEvent* event) override {
    events.push_back(event->code);
    CBrowser::BroadcastEvent(event);
  }
  int Count(int code) const { return int(std::count(events.begin(), events.end(), code)); }

  using CBrowser::activity_;
  using CBrowser::changedFolders_;
  using CBrowser::clipboardMarkerItem_;
  using CBrowser::clipboardMarkerText_;
  using CBrowser::totalSizeText_;
  using CBrowser::viewFilter_;
  using CBrowser::watchedFolders_;

  struct Added {
    DirEntryRefCountPtr folder;
    CDirRefTable items;
    int value;
  };
  int rebrowses = 0;
  std::vector<CDirRefTable> changed;
  std::vector<Added> added;
  std::vector<std::vector<std::string>> removed;
  std::vector<int> events;
};

class BrowserMessagesTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    root = picora::test::MakeTempDir("browsermsg");
    options.GetDisplayOptions().Access()->showTipOfDay = 0;  // no modal dialog at start
    browser = std::make_unique<TestBrowser>(WindowParts{hub.get(), nullptr, &options, &colors});
    ASSERT_TRUE(browser->LoadFrame());
  }
  void TearDown() override {
    CloseBrowser();
    TotalSizeWorkers::ItemHookForTests() = nullptr;
    browse::FolderOpenFaultHook() = nullptr;
    DBMaintenanceMakerSlot() = nullptr;
    BrowserWindowFixture::TearDown();
  }
  void CloseBrowser() { CloseWindow(browser); }
  HWND Hwnd() const { return browser->GetSafeHwnd(); }
  LRESULT Send(UINT msg, WPARAM w = 0, LPARAM l = 0) { return browser->SendMessage(msg, w, l); }

  // Browses `folder` and waits for the completed browse.
  void BrowseAndWait(const fs::path& folder) {
    const int before = browser->Count(kBrowserEventBrowseCompleted);
    browser->BrowsePath(folder.string());
    ASSERT_TRUE(PumpUntil([&] { return browser->Count(kBrowserEventBrowseCompleted) > before; }));
  }
  std::size_t Listed() {
    CDirRefTable items;
    browser->GetListedItems(items);
    return items.size();
  }

  app::COptions options{"Software\\PicoraTest\\BrowserMessages"};
  app::CPicoraColorManager colors;
  fs::path root;
  std::unique_ptr<TestBrowser> browser;
};

// ---------------------------------------------------------------- changed folders

TEST_F(BrowserMessagesTest, ThreeChangesWithin900MsRereadTheFolderOnceASecondAfterTheLast) {
  Touch(root / "a.jpg");
  BrowseAndWait(root);
  ASSERT_EQ(Listed(), 1u);
  const int browsesBefore = browser->Count(kBrowserEventBrowseCompleted);

  Clock::time_point first, last;
  for (int i = 0; i < 3; ++i) {
    if (i) PumpFor(400);
    Touch(root / ("new" + std::to_string(i) + ".jpg"));
    last = Clock::now();
    if (i == 0) first = last;
  }
  // The folder is not read while changes keep coming in...
  PumpFor(700);
  // A pump returns only once the handler it is in has ended: on a machine slow enough (a
  // sanitizer build beside a full suite) the three changes no longer come within 900 ms, or
  // the pause outlasts the second the window waits, and what is checked is not the case.
  const auto pause = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last);
  if (last - first >= std::chrono::milliseconds(900) || pause.count() >= 950)
    GTEST_SKIP() << "too slow for the case: the changes took "
                 << std::chrono::duration_cast<std::chrono::milliseconds>(last - first).count()
                 << " ms, the pause after them " << pause.count() << " ms";
  EXPECT_EQ(browser->Count(kBrowserEventBrowseCompleted), browsesBefore);
  // ... and once, a second after the last one.
  ASSERT_TRUE(
      PumpUntil([&] { return browser->Count(kBrowserEventBrowseCompleted) > browsesBefore; }));
  const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - last);
  EXPECT_GE(after.count(), 950);
  PumpFor(1500);
  EXPECT_EQ(browser->Count(kBrowserEventBrowseCompleted), browsesBefore + 1);
  EXPECT_EQ(Listed(), 4u);
}

TEST_F(BrowserMessagesTest, ChangedPathsQueueOnceEachAndComparedWithCase) {
  for (const char* path : {"/p/A", "/p/a", "/p/A"})
    browser->PostMessage(WM_FOLDER_CHANGED, 0, LPARAM(new std::string(path)));
  PumpFor(50);
  EXPECT_EQ(browser->changedFolders_, (std::vector<std::string>{"/p/A", "/p/a"}));
  EXPECT_TRUE(browser->HasTimer(kChangedFoldersTimer));
}

TEST_F(BrowserMessagesTest, AClosingWindowDropsQueuedFoldersAndTimer8) {
  browser->PostMessage(WM_FOLDER_CHANGED, 0, LPARAM(new std::string(root.string())));
  PumpFor(50);
  ASSERT_TRUE(browser->HasTimer(kChangedFoldersTimer));
  browser->QuitTotalSizeWorkers();  // the first step of the close
  EXPECT_TRUE(browser->changedFolders_.empty());
  EXPECT_FALSE(browser->HasTimer(kChangedFoldersTimer));
  // A change the monitor posted before it stopped is freed and not queued.
  browser->PostMessage(WM_FOLDER_CHANGED, 0, LPARAM(new std::string(root.string())));
  PumpFor(50);
  EXPECT_TRUE(browser->changedFolders_.empty());
  EXPECT_FALSE(browser->HasTimer(kChangedFoldersTimer));
}

// ---------------------------------------------------------------- job progress

TEST_F(BrowserMessagesTest, ProgressStartsAtZeroAndStopsWhenDoneEqualsTotal) {
  struct Step {
    WPARAM done;
    LPARAM total;
    bool running;
    int percent;
  };
  const Step steps[] = {{0, 10, true, 0},  {4, 10, true, 40},   {10, 10, false, 40},
                        {0, 200, true, 0}, {50, 200, true, 25}, {199, 200, true, 99},
                        {5, 0, true, 0},   {0, 5, true, 0},     {0, 0, false, 0}};
  for (const Step& s : steps) {
    Send(WM_JOB_PROGRESS, s.done, s.total);
    EXPECT_EQ(browser->activity_->IsRunning(), s.running) << s.done << " of " << s.total;
    EXPECT_EQ(!browser->activity_->isHidden(), s.running) << s.done << " of " << s.total;
    EXPECT_EQ(browser->activity_->GetPercent(), s.percent) << s.done << " of " << s.total;
  }
  // Nothing to do with something done, and more done than there is, stay within 0..100.
  CAnimateControl& indicator = *browser->activity_;
  indicator.SetProgress(300, 200);
  EXPECT_EQ(indicator.GetPercent(), 100);
  indicator.SetProgress(-1, 200);
  EXPECT_EQ(indicator.GetPercent(), 0);
}

TEST_F(BrowserMessagesTest, IndicatorAnimatesFourFramesAndPaintsThePercentage) {
  CAnimateControl& indicator = *browser->activity_;
  Send(WM_JOB_PROGRESS, 0, 8);
  Send(WM_JOB_PROGRESS, 2, 8);
  ASSERT_TRUE(indicator.IsRunning());
  // Placed at the status bar's right end, "100%" wide plus the frame, 16 high.
  EXPECT_EQ(indicator.width(), indicator.GetWidth());
  EXPECT_EQ(indicator.height(), CAnimateControl::kFrameSize);
  EXPECT_GT(indicator.GetWidth(), CAnimateControl::kFrameSize);
  std::vector<int> frames;
  for (int i = 0; i < 5; ++i) {
    frames.push_back(indicator.GetFrame());
    indicator.OnTimer(CAnimateControl::kTimerId);
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 1, 2, 3, 0}));
  indicator.OnTimer(1);  // another timer's id changes nothing
  EXPECT_EQ(indicator.GetFrame(), 1);
  const QImage painted = indicator.grab().toImage();
  EXPECT_TRUE(indicator.AreFramesLoaded());
  // The frame is drawn at the right end: the painting there is not the background alone.
  const QRgb background = painted.pixel(0, 0);
  bool frameDrawn = false;
  for (int y = 0; y < painted.height(); ++y)
    for (int x = painted.width() - CAnimateControl::kFrameSize; x < painted.width(); ++x)
      frameDrawn = frameDrawn || painted.pixel(x, y) != background;
  EXPECT_TRUE(frameDrawn);
  Send(WM_JOB_PROGRESS, 8, 8);
  EXPECT_TRUE(indicator.isHidden());
}

// ---------------------------------------------------------------- total size

TEST_F(BrowserMessagesTest, ANewBrowseWhileTheSumRunsShowsOnlyTheNewTotal) {
  CDirRefTable many;
  for (int i = 0; i < 10000; ++i)
    many.emplace_back(new CDirEntry("/nowhere/p" + std::to_string(i) + ".jpg", nullptr));
  std::latch release(1);
  std::atomic<int> reached{0};
  TotalSizeWorkers::ItemHookForTests() = [&](std::size_t index) {
    if (index == 5000 && reached.fetch_add(1) == 0) release.wait();
  };
  browser->viewFilter_->SetItems(many);
  browser->StartTotalSizeThread();
  ASSERT_TRUE(PumpUntil([&] { return reached.load() > 0; }));

  Touch(root / "one.bin", 3000);
  DirEntryRefCountPtr one(new CDirEntry((root / "one.bin").string(), nullptr));
  one->ReadFileData();
  browser->viewFilter_->SetItems({one});
  browser->StartTotalSizeThread();
  release.count_down();
  ASSERT_TRUE(PumpUntil([&] { return !browser->totalSizeText_.empty(); }));
  PumpFor(100);
  EXPECT_EQ(browser->totalSizeText_, foundation::FormatFileSize(3000));
}

// ---------------------------------------------------------------- clipboard watch

TEST_F(BrowserMessagesTest, Timer6KeepsTheMarksOnlyWhileTheClipboardHoldsTheMarker) {
  struct Row {
    const char* clipboard;  // null: no text
    bool kept;
  };
  const Row rows[] = {{"marked", true}, {"other text", false}, {nullptr, false}};
  DirEntryRefCountPtr item(new CDirEntry((root / "a.jpg").string(), nullptr));
  for (const Row& row : rows) {
    browser->clipboardMarkerText_ = "marked";
    browser->clipboardMarkerItem_ = item;
    browser->SetTimer(kClipboardWatchTimer, 100000);
    if (row.clipboard)
      QApplication::clipboard()->setText(row.clipboard);
    else
      QApplication::clipboard()->clear();
    Send(platform::WM_TIMER, kClipboardWatchTimer);
    EXPECT_EQ(browser->HasTimer(kClipboardWatchTimer), row.kept) << row.clipboard;
    EXPECT_EQ(browser->clipboardMarkerText_.empty(), !row.kept);
    EXPECT_EQ(bool(browser->clipboardMarkerItem_), row.kept);
  }
}

// ---------------------------------------------------------------- drives

// A mount table the test changes, and no media source. The watcher learns of a change only
// through the descriptor it polls, so each change wakes it, as the kernel's mount table does.
class FakeMounts : public DriveWatcher::MountSource {
 public:
  FakeMounts() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
  ~FakeMounts() override { ::close(fd_); }
  int PollFd() const override { return fd_; }
  short PollEvents() const override { return POLLIN; }
  std::vector<platform::MountPoint> Read() override {
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(fd_, &count, sizeof count);
    std::lock_guard lock(mutex_);
    return table_;
  }
  void Set(std::vector<platform::MountPoint> table) {
    {
      std::lock_guard lock(mutex_);
      table_ = std::move(table);
    }
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd_, &one, sizeof one);
  }

 private:
  int fd_;
  std::mutex mutex_;
  std::vector<platform::MountPoint> table_;
};

TEST_F(BrowserMessagesTest, DriveEventsRebrowseOrAddOrRemoveTheDrive) {
  const fs::path drive = root / "drive";
  fs::create_directories(drive / "photos");
  Touch(drive / "photos" / "a.jpg");
  const fs::path elsewhere = root / "elsewhere";
  fs::create_directories(elsewhere);

  auto post = [&](LONG code, const fs::path& path) {
    auto record = std::make_unique<DriveChangeRecord>();
    record->eventCode = code;
    record->path = path.string();
    ui::PostOwned(Hwnd(), WM_SHELL_DRIVE_CHANGE, 0, std::move(record));
    PumpFor(30);
  };

  // Media in a drive the scope lies on: the scope is read again.
  BrowseAndWait(drive / "photos");
  post(SHCNE_MEDIAINSERTED, drive);
  EXPECT_EQ(browser->rebrowses, 1);
  EXPECT_TRUE(browser->changed.empty());

  // Media out of another drive: only that drive's item changes.
  BrowseAndWait(elsewhere);
  post(SHCNE_MEDIAREMOVED, drive);
  EXPECT_EQ(browser->rebrowses, 1);
  ASSERT_EQ(browser->changed.size(), 1u);
  ASSERT_EQ(browser->changed[0].size(), 1u);
  EXPECT_EQ(browser->changed[0][0]->GetPath(), drive.string());

  // A drive added comes into the scope under its parent; a drive removed leaves it.
  post(SHCNE_DRIVEADD, drive);
  ASSERT_EQ(browser->added.size(), 1u);
  EXPECT_EQ(browser->added[0].folder->GetPath(), root.string());
  ASSERT_EQ(browser->added[0].items.size(), 1u);
  EXPECT_EQ(browser->added[0].items[0]->GetPath(), drive.string());
  post(SHCNE_DRIVEREMOVED, drive);
  EXPECT_EQ(browser->removed, (std::vector<std::vector<std::string>>{{drive.string()}}));

  // Other events and a record without a path do nothing.
  post(0x2000, drive);
  post(SHCNE_DRIVEREMOVED, "");
  EXPECT_EQ(browser->removed.size(), 1u);
}

TEST_F(BrowserMessagesTest, TheInjectedWatcherReachesTheWindow) {
  auto owned = std::make_unique<FakeMounts>();
  FakeMounts* mounts = owned.get();
  DriveWatcher watcher(std::move(owned), nullptr);
  ASSERT_TRUE(watcher.Start(Hwnd()));
  const fs::path drive = root / "stick";
  fs::create_directories(drive);
  platform::MountPoint mount;
  mount.mountPoint = drive.string();
  mounts->Set({mount});
  ASSERT_TRUE(PumpUntil([&] { return !browser->added.empty(); }, 10000));
  ASSERT_EQ(browser->added[0].items.size(), 1u);
  EXPECT_EQ(browser->added[0].items[0]->GetPath(), drive.string());
  EXPECT_EQ(browser->added[0].folder->GetPath(), root.string());
  mounts->Set({});
  ASSERT_TRUE(PumpUntil([&] { return !browser->removed.empty(); }, 10000));
  EXPECT_EQ(browser->removed[0], (std::vector<std::string>{drive.string()}));
  watcher.Stop();
}

// ---------------------------------------------------------------- devices and discs

TEST_F(BrowserMessagesTest, OneAcquireWizardAtATimeAndTheDestinationBrowsedAfterFinish) {
  const fs::path destination = root / "imported";
  fs::create_directories(destination);
  Touch(destination / "img1.jpg");
  Touch(destination / "img2.jpg");
  // The window has made its first browse, as every window the program opens has.
  BrowseAndWait(root);
  const int browsed = browser->Count(kBrowserEventBrowseCompleted);
  AcquireWizardsDouble acquire;
  const DirEntryRefCountPtr taken = hub->GetItem((destination / "img2.jpg").string());
  ASSERT_TRUE(taken);
  acquire.next = {wizards::kWizardFinish, true, destination.string(), {taken}};
  // A second device arrives while the wizard runs: refused, its record only freed.
  acquire.whileRunning = [&] {
    auto second = std::make_unique<DeviceArrivalRecord>();
    second->text = "second camera";
    browser->SendMessage(WM_DEVICE_ARRIVED, 1, LPARAM(second.release()));
  };
  auto record = std::make_unique<DeviceArrivalRecord>();
  record->kind = DeviceArrivalRecord::kDeviceName;
  record->text = "camera";
  Send(WM_DEVICE_ARRIVED, 1, LPARAM(record.release()));
  ASSERT_EQ(acquire.calls.size(), 1u);
  EXPECT_EQ(acquire.calls[0].device, "camera");
  EXPECT_EQ(acquire.calls[0].kind, DeviceArrivalRecord::kDeviceName);
  EXPECT_TRUE(acquire.calls[0].scanner);
  EXPECT_EQ(acquire.calls[0].browser, static_cast<IBrowser*>(browser.get()));
  ASSERT_TRUE(PumpUntil([&] { return browser->Count(kBrowserEventBrowseCompleted) > browsed; }));
  CDirRefTable folders;
  browser->viewFilter_->GetFolders(folders, false);
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0]->GetPath(), destination.string());
  // The new files are the list's selection once it shows them.
  ASSERT_TRUE(PumpUntil([&] {
    return browser->GetFileListController()->GetSelectedSerials() ==
           std::vector<std::int32_t>{taken->GetSerial()};
  }));

  // After the wizard ended, the next device gets one; without browsing afterwards the
  // window stays where it is.
  acquire.whileRunning = nullptr;
  acquire.next = {wizards::kWizardFinish, false, root.string(), {}};
  Send(WM_DEVICE_ARRIVED, 0, LPARAM(new DeviceArrivalRecord{0, "phone"}));
  ASSERT_EQ(acquire.calls.size(), 2u);
  EXPECT_FALSE(acquire.calls[1].scanner);
  browser->viewFilter_->GetFolders(folders, false);
  ASSERT_EQ(folders.size(), 1u);
  EXPECT_EQ(folders[0]->GetPath(), destination.string());
}

// The disc wizard's slot as the disc subsystem fills it: what the browser hands it.
struct DiscWizardCalls : DiscWizards {
  struct Call {
    std::string caption;
    IBrowser* browser = nullptr;
    std::string itemPath;
  };
  void RunBurnWizard(const std::string& caption, IBrowser* browser, bool, bool) override {
    calls.push_back({caption, browser, {}});
  }
  void RunBurnWizardForItem(const std::string& caption, IBrowser* browser,
                            const DirEntryRefCountPtr& item) override {
    calls.push_back({caption, browser, item ? item->GetPath() : std::string()});
  }
  std::vector<Call> calls;
};

TEST_F(BrowserMessagesTest, OneDiscWizardOnTheMachine) {
  DiscWizardCalls wizards;
  DiscWizards* const previous = DiscWizardsSlot();
  DiscWizardsSlot() = &wizards;
  struct Restore {
    DiscWizards* previous;
    ~Restore() { DiscWizardsSlot() = previous; }
  } restore{previous};
  if (!platform::IsDiscBurningAvailable()) {
    Send(WM_CREATE_DISC_FROM_PATH, 0, LPARAM(new std::string(root.string())));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], resources::LoadString(45));
    EXPECT_TRUE(wizards.calls.empty());
    return;
  }
  // Another window (here: this process, as another would) holds the wizard's lock.
  {
    auto other = platform::NamedMutex::Create("Picora7CreateDiscWizard", true);
    Send(WM_CREATE_DISC_FROM_PATH, 0, LPARAM(new std::string(root.string())));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], resources::LoadString(1510));
    EXPECT_TRUE(wizards.calls.empty());
  }
  Send(WM_CREATE_DISC_FROM_PATH, 0, LPARAM(new std::string(root.string())));
  ASSERT_EQ(wizards.calls.size(), 1u);
  EXPECT_EQ(wizards.calls[0].caption, "Create Disc Wizard");
  EXPECT_EQ(wizards.calls[0].itemPath, root.string());
  EXPECT_EQ(wizards.calls[0].browser, static_cast<IBrowser*>(browser.get()));
}

// ---------------------------------------------------------------- rating

// The rating the catalog holds for `path`, read by a hub of its own (-1: not catalogued).
int StoredRating(const std::string& catalogFolder, const fs::path& path) {
  DataManager reader(catalogFolder);
  DirEntryRefCountPtr item = reader.GetItem(path.string());
  if (!item || !item->EnsureFileColumns(catalog::kAssetMaskRating, 1)) return -1;
  int rating = -1;
  item->ReadRecord([&](const catalog::CDBAssetRec& rec) { rating = int(rec.rating); });
  return rating;
}

TEST_F(BrowserMessagesTest, TheRatingActsOnTheClickedItemOnlyAndNotOnCancel) {
  const std::string command = "convert -size 8x8 xc:red '" + (root / "a.jpg").string() +
                              "' && convert -size 8x8 xc:blue '" + (root / "b.jpg").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  BrowseAndWait(root);
  DirEntryRefCountPtr clicked = hub->GetItem((root / "a.jpg").string());
  ASSERT_TRUE(clicked);
  auto post = [&](int value, bool changed) {
    auto change = std::make_unique<RatingChange>();
    change->item = clicked;
    change->value = value;
    change->changed = changed;
    ui::PostOwned(Hwnd(), platform::RegisterWindowMessage(kRatingChangedMessage), 0,
                  std::move(change));
    PumpFor(20);
  };
  post(4, false);  // Escape
  EXPECT_TRUE(browser->changed.empty());
  post(4, true);
  ASSERT_EQ(browser->changed.size(), 1u);
  ASSERT_EQ(browser->changed[0].size(), 1u);
  EXPECT_TRUE(browser->changed[0][0]->IsSameEntry(clicked));
  // The rating reached the catalog, for the clicked picture alone.
  EXPECT_EQ(StoredRating(catalogFolder, root / "a.jpg"), 4);
  EXPECT_LE(StoredRating(catalogFolder, root / "b.jpg"), 0);
}

// ---------------------------------------------------------------- backup at start

// A backup is due and the user wants it now.
class BackupNow : public DBMaintenanceCommands {
 public:
  using DBMaintenanceCommands::DBMaintenanceCommands;
  bool IsBackupDue() override { return true; }
  bool ShowBackupReminder(QWidget*, bool& keepReminding) override {
    keepReminding = true;
    return true;
  }
  bool RunBackupWizard(QWidget*, DataManager*, bool) override {
    ++runs;
    return true;
  }
  static inline int runs = 0;
};

TEST_F(BrowserMessagesTest, ABackupAtStartResumesTheCancelledWorkAndTheWatch) {
  const fs::path picture = root / "a.jpg";
  ASSERT_EQ(std::system(("convert -size 8x8 xc:red '" + picture.string() + "'").c_str()), 0);
  {
    auto display = options.GetDisplayOptions();
    display.Access()->showBackupReminder = 1;
  }
  options.GetFileListOptions().Access()->autoRefresh = 1;
  BackupNow::runs = 0;
  DBMaintenanceMakerSlot() = [](const std::string& catalog, const std::string& root) {
    return std::make_unique<BackupNow>(catalog, root);
  };
  // The window's start finds a slow browse running, which the backup cancels.
  browse::FolderOpenFaultHook() = [](const std::string&) {
    platform::Sleep(300);
    return 0;
  };
  browser->BrowsePath(root.string());
  browser->viewFilter_->SetItems({hub->GetItem(picture.string())});
  ASSERT_TRUE(PumpUntil([] { return BackupNow::runs > 0; }));

  // Afterwards the listed pictures are catalogued after all and the scope is watched again.
  EXPECT_EQ(browser->watchedFolders_, (std::vector<std::string>{root.string()}));
  bool catalogued = false;
  for (int i = 0; i < 100 && !catalogued; ++i) {
    PumpFor(50);
    catalogued = StoredRating(catalogFolder, picture) >= 0;
  }
  EXPECT_TRUE(catalogued);
}

// ---------------------------------------------------------------- catalog changes

TEST_F(BrowserMessagesTest, ACatalogChangeIsEvent31) {
  Send(WM_DATABASE_CHANGED, 0x5);
  EXPECT_EQ(browser->Count(kBrowserEventCatalogChanged), 1);
}

// A folder's items are shown while it is still being listed; the browse's end fills the list
// again from the whole result. The user's pick among the early items must survive that.
TEST_F(BrowserMessagesTest, WhatTheUserSelectedBeforeTheBrowseEndedStaysSelected) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) Touch(root / name);
  BrowseAndWait(root);
  CFileListController* list = browser->GetFileListController();
  ASSERT_EQ(list->GetItemCount(true), 3);
  const std::int32_t picked = list->GetItem(2)->GetSerial();
  list->SelectItemsById({picked});
  // The end of the same browse, arriving after the pick.
  ui::PostOwned(Hwnd(), WM_BROWSE_COMPLETED, 0, std::make_unique<std::shared_ptr<ScanJob>>());
  const int before = browser->Count(kBrowserEventBrowseCompleted);
  ASSERT_TRUE(PumpUntil([&] { return browser->Count(kBrowserEventBrowseCompleted) > before; }));
  EXPECT_EQ(list->GetSelectedSerials(), std::vector<std::int32_t>{picked});
}

// The folder is listed again by a rebrowse, or by a change another program made in it while
// the window follows its folders: either way the list is emptied meanwhile, and the picked
// files stay picked.
TEST_F(BrowserMessagesTest, ARelistKeepsTheSelectionAndListsWhatChanged) {
  const std::pair<const char*, std::function<void()>> relists[] = {
      {"rebrowse", [&] { browser->CBrowser::Rebrowse(); }},
      {"folder changed",
       [&] {
         ui::PostOwned(Hwnd(), WM_FOLDER_CHANGED, 0, std::make_unique<std::string>(root.string()));
       }},
  };
  int listed = 3;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) Touch(root / name);
  BrowseAndWait(root);
  CFileListController* list = browser->GetFileListController();
  ASSERT_EQ(list->GetItemCount(true), listed);
  for (const auto& [name, relist] : relists) {
    SCOPED_TRACE(name);
    std::vector<std::int32_t> picked = {list->GetItem(0)->GetSerial(),
                                        list->GetItem(2)->GetSerial()};
    list->SelectItemsById(picked);
    Touch(root / (std::string(name) + ".jpg"));
    ++listed;
    const int before = browser->Count(kBrowserEventBrowseCompleted);
    relist();
    ASSERT_TRUE(PumpUntil([&] { return browser->Count(kBrowserEventBrowseCompleted) > before; }));
    EXPECT_EQ(list->GetItemCount(true), listed);
    std::vector<std::int32_t> selected = list->GetSelectedSerials();
    std::sort(selected.begin(), selected.end());
    std::sort(picked.begin(), picked.end());
    EXPECT_EQ(selected, picked);
  }
}

// ---------------------------------------------------------------- payload ownership

// Every heap payload the window is posted, each to a window that is already gone and to a
// live window in a branch that does nothing with it. The leak checker of the sanitizer
// builds fails the test when one is not freed.
void PostEveryPayload(HWND hwnd) {
  ui::PostOwned(hwnd, WM_BROWSE_COMPLETED, 0, std::make_unique<std::shared_ptr<ScanJob>>());
  ui::PostOwned(hwnd, WM_FOLDER_CHANGED, 0, std::make_unique<std::string>("/gone"));
  ui::PostOwned(hwnd, WM_DEVICE_ARRIVED, 0, std::make_unique<DeviceArrivalRecord>());
  ui::PostOwned(hwnd, WM_BROWSE_RESULTS_PARTIAL, 0, std::make_unique<CDirRefTable>());
  ui::PostOwned(hwnd, WM_BROWSE_RESULTS, 0, std::make_unique<CDirRefTable>());
  ui::PostOwned(hwnd, WM_SHELL_DRIVE_CHANGE, 0, std::make_unique<DriveChangeRecord>());
  ui::PostOwned(hwnd, WM_MEDIA_INSERTED, 0, std::make_unique<DeviceArrivalRecord>());
  ui::PostOwned(hwnd, WM_TOTAL_SIZE_TEXT, 0, std::make_unique<TotalSizeText>());
  ui::PostOwned(hwnd, platform::RegisterWindowMessage(kRatingChangedMessage), 0,
                std::make_unique<RatingChange>());
}

TEST_F(BrowserMessagesTest, EveryPayloadIsFreedWhenTheWindowIsGoneOrDoesNothingWithIt) {
  AcquireWizardsDouble acquire;
  PostEveryPayload(Hwnd());  // queued for a live window, which closes before delivery
  const HWND gone = Hwnd();
  CloseBrowser();
  PostEveryPayload(gone);  // refused at once
  PumpFor(50);
  EXPECT_FALSE(platform::IsWindow(gone));
}

// ---------------------------------------------------------------- close

TEST_F(BrowserMessagesTest, CloseDuringASlowBrowseWithTheSumRunningNeitherCrashesNorHangs) {
  for (int i = 0; i < 20; ++i) Touch(root / ("f" + std::to_string(i) + ".jpg"));
  std::atomic<int> opens{0};
  browse::FolderOpenFaultHook() = [&](const std::string&) {
    ++opens;
    platform::Sleep(300);  // a slow network folder
    return 0;
  };
  static std::atomic<int> summed;
  summed = 0;
  TotalSizeWorkers::ItemHookForTests() = [](std::size_t) {
    ++summed;
    platform::Sleep(1);
  };
  CDirRefTable many;
  for (int i = 0; i < 10000; ++i)
    many.emplace_back(new CDirEntry("/nowhere/p" + std::to_string(i) + ".jpg", nullptr));
  browser->viewFilter_->SetItems(many);
  browser->StartTotalSizeThread();
  browser->BrowsePath(root.string());
  ASSERT_TRUE(PumpUntil([&] { return opens.load() > 0; }));

  browser->close();  // the frame's close: workers quit and joined, jobs cancelled
  CloseBrowser();
  // The sum stopped where it was (10 s of items in all): the close did not wait for its end.
  EXPECT_LT(summed.load(), 10000);
}

}  // namespace
