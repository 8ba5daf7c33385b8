// The browse manager over real folders: what a folder browse hands the view filter and the
// window, the master list, cancellation at each of the browse's checks, the manager going
// away while its thread lists a large folder, and the messages' payloads when the window
// goes first.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "browse/browse_and_scan_manager.h"
#include "foundation/threads/thread_lib.h"
#include "model/browse_messages.h"
#include "model/data_manager.h"
#include "model/folder_factory.h"
#include "test_env.h"
#include "test_view_filter.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace fs = std::filesystem;

namespace {

// The condition is tested before the clock, so one that already holds returns true at once without
// handling any event. The timeout is looked at only between passes, so a handler that blocks can
// stretch the wait past it. Whatever is posted to the window arrives only while events are
// processed here or in PumpFor.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// Waits with no condition. The tests use it before they assert that nothing arrived, so that a
// message posted by mistake has time to be delivered and be seen.
void PumpFor(int milliseconds) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < milliseconds) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A JPEG written by Qt's encoder; the browse never opens it, but it is a real picture.
void WriteJpeg(const fs::path& path) {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(qRgb(200, 120, 40));
  // A failed ASSERT leaves only this helper; the calling test goes on and fails later on the
  // missing picture.
  ASSERT_TRUE(image.save(QString::fromStdString(path.string()), "JPEG"));
}

void Touch(const fs::path& path) {
  // The temporary stream is closed at the end of the statement, so the one-byte file is complete
  // when this returns.
  std::ofstream(path) << "x";
}

// The owner window of the jobs: records every message and takes what they carry.
class JobWindow : public ui::Wnd {
 public:
  struct Message {
    UINT id;
    WPARAM wParam;
    LPARAM lParam;
  };
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    // Messages outside the job range go to the base window. Those inside it are all recorded, but
    // only the kinds told apart below have their lParam read as a pointer.
    if ((msg < platform::WM_APP + 2 || msg > platform::WM_APP + 10) && msg != WM_BROWSE_FIRST_ROWS)
      return ui::Wnd::WindowProc(msg, wParam, lParam);
    messages.push_back({msg, wParam, lParam});
    if (msg == WM_BROWSE_FIRST_ROWS) {
      // The lParam is a heap-allocated shared_ptr that the receiver owns. The unique_ptr deletes
      // that carrier, while the copy in the vector keeps the job itself alive.
      std::unique_ptr<std::shared_ptr<ScanJob>> job(
          reinterpret_cast<std::shared_ptr<ScanJob>*>(lParam));
      firstRows.push_back(*job);
    } else if (msg == WM_BROWSE_COMPLETED) {
      std::unique_ptr<std::shared_ptr<ScanJob>> job(
          reinterpret_cast<std::shared_ptr<ScanJob>*>(lParam));
      completed.push_back(*job);
    } else if (msg == WM_BROWSE_RESULTS_PARTIAL || msg == WM_BROWSE_RESULTS) {
      // Here the carrier is the table itself: it is copied into the batches and then freed.
      std::unique_ptr<CDirRefTable> batch(reinterpret_cast<CDirRefTable*>(lParam));
      batches.push_back(*batch);
    }
    return 0;
  }
  std::size_t Count(UINT id) const {
    return std::size_t(std::count_if(messages.begin(), messages.end(),
                                     [&](const Message& m) { return m.id == id; }));
  }
  // The recorded lParam of a message with a payload dangles once WindowProc has returned. Only the
  // id and the wParam may be read from this list.
  std::vector<Message> messages;
  // These references keep the jobs alive, so a finished job still counts in the manager's JobCount
  // until this list is cleared.
  std::vector<std::shared_ptr<ScanJob>> completed;
  std::vector<std::shared_ptr<ScanJob>> firstRows;
  std::vector<CDirRefTable> batches;
};

std::vector<std::string> Names(const CDirRefTable& items) {
  std::vector<std::string> names;
  // A null entry becomes a visible name, so a comparison fails with a readable list instead of a
  // crash.
  for (const DirEntryRefCountPtr& item : items) names.push_back(item ? item->GetName() : "<null>");
  return names;
}

// Each test gets a fresh hub, folder, filter, window and manager. The filter and the manager share
// the one hub, so entries looked up through Item() belong to the hub that the browse uses.
class BrowseFixture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The function-local static runs the initialisation once per process, even when the suite is
    // set up again, as with repeated test runs.
    static const bool ready = [] {
      foundation::ThreadLib::Init();
      FolderFactory::Init();
      return true;
    }();
    (void)ready;
  }

  void SetUp() override {
    root = picora::test::MakeTempDir("browse");
    manager = std::make_unique<CBrowseAndScanManager>(&hub);
  }
  void TearDown() override {
    // The manager goes first: its end cancels the browses and waits for their threads, which call
    // into the filter. Only then are the filter's items let go.
    manager.reset();
    filter.SetItems({});
  }

  DirEntryRefCountPtr Item(const fs::path& path) { return hub.LookupItem(path.string()); }

  // Browses the folders for the filter and the window; with `wait` until the window heard
  // WM_BROWSE_COMPLETED.
  bool BrowseFolders(const std::vector<fs::path>& folders, bool reset = false, bool wait = true) {
    CBrowseParam request;
    request.kind = CBrowseParam::kFolders;
    request.viewFilter = &filter;
    request.resetMasterList = reset;
    for (const fs::path& folder : folders) request.items.push_back(Item(folder));
    // Counted before the browse starts, so a completion left from an earlier browse cannot satisfy
    // the wait.
    const std::size_t before = window.completed.size();
    if (!manager->Browse(request, window.GetSafeHwnd())) return false;
    // False means that the browse was not started or that its completion did not arrive within the
    // default five seconds. Without `wait`, true says only that it was started.
    return !wait || PumpUntil([&] { return window.completed.size() > before; });
  }

  // Members are destroyed in reverse order, so the hub outlives the filter and the manager, which
  // both hold its address.
  DataManager hub{""};
  fs::path root;
  TestViewFilter filter{&hub};
  JobWindow window;
  std::unique_ptr<CBrowseAndScanManager> manager;
};

// ---------------------------------------------------------------- a folder browse

TEST_F(BrowseFixture, FolderBrowseHandsTheSortedListToFilterAndJob) {
  WriteJpeg(root / "b.jpg");
  WriteJpeg(root / "a.jpg");
  Touch(root / ".hidden");
  fs::create_directory(root / "sub");
  ASSERT_TRUE(BrowseFolders({root}));

  // Nothing is left out for being hidden; folders come first, then names.
  const std::vector<std::string> expected{"sub", ".hidden", "a.jpg", "b.jpg"};
  EXPECT_EQ(Names(filter.Items()), expected);
  ASSERT_EQ(window.completed.size(), 1u);
  const std::shared_ptr<ScanJob>& job = window.completed[0];
  EXPECT_EQ(Names(job->GetItems()), expected);
  // All four entries are still to be scanned: the browse lists them but scans none.
  EXPECT_EQ(job->GetRemaining(), 4u);
  EXPECT_EQ(job->GetState(), ScanJob::kBrowseDone);
  EXPECT_EQ(job->GetScanType(), ScanJob::kFullCatalogue);
  EXPECT_TRUE(job->IsWindowJob());
  EXPECT_EQ(window.messages[0].wParam, 1u);
  // Exactly one switch to busy and one back; a second pair or a missing end would fail.
  EXPECT_EQ(filter.BusyHistory(), (std::vector<bool>{true, false}));
  EXPECT_EQ(filter.FolderFlag(), 0);
}

TEST_F(BrowseFixture, AFolderSortedAsListedShowsItsFirstRowsBeforeTheRestIsListed) {
  struct Case {
    bool sortsAsListed;
    int files;
    bool firstRows;
  };
  // The first case meets both conditions for early rows. The second has the same number of files
  // but needs sorting, so its first rows are unknown until all are listed. The third is in the
  // right order but too short.
  const Case cases[] = {{true, 1500, true}, {false, 1500, false}, {true, 999, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.files) + (c.sortsAsListed ? " as listed" : " sorted"));
    // The three cases get the folders f1500l, f1500s and f999l, so none lists the files of
    // another.
    const fs::path folder = root / ("f" + std::to_string(c.files) + (c.sortsAsListed ? "l" : "s"));
    fs::create_directory(folder);
    // Names that the listing's order and the view's sort agree on, made in reverse.
    for (int i = c.files - 1; i >= 0; --i) {
      char name[32];
      // Padding to five digits makes the text order equal to the number order: p00999.jpg comes
      // before p01000.jpg, where unpadded names would put 1000 first.
      std::snprintf(name, sizeof name, "p%05d.jpg", i);
      Touch(folder / name);
    }
    // The checks below use the front message and exact counts, so what the previous case received
    // must be gone.
    window.messages.clear();
    window.firstRows.clear();
    window.completed.clear();
    filter.SetSortsAsListed(c.sortsAsListed);
    ASSERT_TRUE(BrowseFolders({folder}, true));

    ASSERT_EQ(window.completed.size(), 1u);
    const CDirRefTable all = window.completed[0]->GetItems();
    EXPECT_EQ(all.size(), std::size_t(c.files)) << "the whole list still ends up there";
    EXPECT_EQ(Names(filter.Items()), Names(all));
    ASSERT_EQ(window.firstRows.size(), c.firstRows ? 1u : 0u);
    if (!c.firstRows) continue;
    // Posted before the browse completed, so shown while the rest was listed; they are the
    // whole list's first rows, in its order.
    ASSERT_EQ(window.messages.front().id, WM_BROWSE_FIRST_ROWS);
    // The wParam tells how many rows the message carries.
    EXPECT_EQ(window.messages.front().wParam, browse::kFirstItemsListed);
    const std::shared_ptr<ScanJob>& rows = window.firstRows[0];
    const CDirRefTable first(all.begin(), all.begin() + std::ptrdiff_t(browse::kFirstItemsListed));
    EXPECT_EQ(Names(rows->GetItems()), Names(first));
    // A window job of its own, for the window to start: nothing scans it yet.
    EXPECT_NE(rows.get(), window.completed[0].get());
    EXPECT_TRUE(rows->IsWindowJob());
    EXPECT_EQ(rows->GetState(), ScanJob::kNew);
    EXPECT_EQ(rows->GetRemaining(), browse::kFirstItemsListed);
  }
}

TEST_F(BrowseFixture, AFolderShownBeforeIsReadAgainOnlyWithTheResetFlag) {
  struct Case {
    bool reset;
    bool newFileSeen;
  };
  for (const Case c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.reset);
    const fs::path folder = picora::test::MakeTempDir("again");
    WriteJpeg(folder / "first.jpg");
    // The first browse reads the folder afresh in both cases, so only the flag of the second
    // browse decides whether second.jpg is seen: one item without the reset, two with it.
    ASSERT_TRUE(BrowseFolders({folder}, true));
    WriteJpeg(folder / "second.jpg");
    ASSERT_TRUE(BrowseFolders({folder}, c.reset));
    EXPECT_EQ(filter.Items().size(), c.newFileSeen ? 2u : 1u);
  }
}

TEST_F(BrowseFixture, SeveralFoldersKeepTheirEntriesAndANewSetReadsOnlyTheNewOnes) {
  const fs::path a = root / "a", b = root / "b", c = root / "c";
  for (const fs::path& d : {a, b, c}) fs::create_directory(d);
  WriteJpeg(a / "a1.jpg");
  WriteJpeg(b / "b1.jpg");
  WriteJpeg(c / "c1.jpg");
  ASSERT_TRUE(BrowseFolders({a, b}));
  EXPECT_EQ(manager->MasterListSize(), 2u);
  WriteJpeg(b / "b2.jpg");  // b stays shown: not read again
  WriteJpeg(c / "c2.jpg");  // c is new: read now
  ASSERT_TRUE(BrowseFolders({b, c}));
  // The size counts folders, not files: b and c make two entries although three files are shown.
  // The entry of a is gone because the new set does not name it.
  EXPECT_EQ(manager->MasterListSize(), 2u);
  EXPECT_EQ(Names(filter.Items()), (std::vector<std::string>{"b1.jpg", "c1.jpg", "c2.jpg"}));
}

// An item that is no folder neither fails the request nor is shown itself; the folder beside it is
// still listed.
TEST_F(BrowseFixture, ItemsThatAreNoFoldersAreSkipped) {
  WriteJpeg(root / "photo.jpg");
  fs::create_directory(root / "d");
  WriteJpeg(root / "d" / "inside.jpg");
  ASSERT_TRUE(BrowseFolders({root / "photo.jpg", root / "d"}));
  EXPECT_EQ(Names(filter.Items()), (std::vector<std::string>{"inside.jpg"}));
}

// ---------------------------------------------------------------- the master list

TEST_F(BrowseFixture, MasterListAnswersAddsAndRemovesByFolder) {
  const fs::path a = root / "Alpha", b = root / "beta";
  fs::create_directory(a);
  fs::create_directory(b);
  WriteJpeg(a / "x.jpg");
  WriteJpeg(b / "y.jpg");
  ASSERT_TRUE(BrowseFolders({a, b}));

  // The same table serves every lookup without being cleared. A successful lookup must replace its
  // content, since a list that was added to would fail the exact comparisons below.
  CDirRefTable items;
  bool anyFolder = false;
  // The folder path compares with its case (another case is another folder); an unknown
  // folder matches nothing.
  ASSERT_TRUE(manager->LookupMasterList(a.string(), items, anyFolder));
  EXPECT_EQ(Names(items), (std::vector<std::string>{"x.jpg"}));
  EXPECT_FALSE(anyFolder);
  EXPECT_FALSE(manager->LookupMasterList((root / "ALPHA").string(), items, anyFolder));
  EXPECT_FALSE(manager->LookupMasterList((root / "gamma").string(), items, anyFolder));

  // A new item joins the entry of its parent folder only.
  WriteJpeg(b / "z.jpg");
  // z.jpg was written after the browse and no new browse runs, so only this call can bring it into
  // the list.
  manager->AddItemToMasterList(Item(b / "z.jpg"));
  ASSERT_TRUE(manager->LookupMasterList(b.string(), items, anyFolder));
  EXPECT_EQ(Names(items), (std::vector<std::string>{"y.jpg", "z.jpg"}));
  ASSERT_TRUE(manager->LookupMasterList(a.string(), items, anyFolder));
  EXPECT_EQ(items.size(), 1u);

  manager->RemoveItemFromMasterList((b / "Y.JPG").string());  // another file's name
  ASSERT_TRUE(manager->LookupMasterList(b.string(), items, anyFolder));
  EXPECT_EQ(Names(items), (std::vector<std::string>{"y.jpg", "z.jpg"}));
  manager->RemoveItemFromMasterList((b / "y.jpg").string());
  ASSERT_TRUE(manager->LookupMasterList(b.string(), items, anyFolder));
  EXPECT_EQ(Names(items), (std::vector<std::string>{"z.jpg"}));

  // With one folder shown, an item joins it whatever its folder.
  ASSERT_TRUE(BrowseFolders({a}, true));
  manager->AddItemToMasterList(Item(b / "z.jpg"));
  ASSERT_TRUE(manager->LookupMasterList(a.string(), items, anyFolder));
  EXPECT_EQ(Names(items), (std::vector<std::string>{"x.jpg", "z.jpg"}));
}

TEST_F(BrowseFixture, ApplyingTheMasterListRepublishesThroughTheFilter) {
  WriteJpeg(root / "keep.jpg");
  Touch(root / "drop.txt");
  ASSERT_TRUE(BrowseFolders({root}));
  EXPECT_EQ(filter.Items().size(), 2u);
  // Set after the browse, so both files passed at first. Applying the master list again asks the
  // predicate about each of its items, and drop.txt falls out without the folder being browsed
  // again.
  filter.SetPredicate([](CDirEntry& item) { return item.GetName().ends_with(".jpg"); });
  manager->ApplyMasterListToFilter(&filter);
  EXPECT_EQ(Names(filter.Items()), (std::vector<std::string>{"keep.jpg"}));
}

// ---------------------------------------------------------------- cancellation

TEST_F(BrowseFixture, ACancelAtEachCheckOfThePublishingPostsNothing) {
  WriteJpeg(root / "a.jpg");
  enum Where { kSortField, kFilter, kSetItems };
  for (Where where : {kSortField, kFilter, kSetItems}) {
    SCOPED_TRACE(int(where));
    TestViewFilter hooked(&hub);
    // The hooks run on the browse thread, as a window's cancel would land meanwhile.
    std::atomic<bool> cancelled{false};
    // The predicate can be called for many items, but the exchange lets only the first call
    // cancel. The hook uses the call that does not wait, because it runs on the very thread a wait
    // would be waiting for.
    auto cancel = [&] {
      if (!cancelled.exchange(true)) manager->CancelAllJobs();
    };
    if (where == kFilter)
      hooked.SetPredicate([&](CDirEntry&) {
        cancel();
        return true;
      });
    if (where == kSetItems) hooked.SetOnSetItems(cancel);
    struct SortFieldHook : TestViewFilter {
      using TestViewFilter::TestViewFilter;
      // The hook runs before the sort field is answered, so the cancel lands before the list can
      // be sorted.
      void GetSortField(int& code) override {
        if (onSortField) onSortField();
        TestViewFilter::GetSortField(code);
      }
      std::function<void()> onSortField;
    };
    SortFieldHook sortHook(&hub);
    if (where == kSortField) sortHook.onSortField = cancel;
    IBrowseTarget* used = where == kSortField ? static_cast<IBrowseTarget*>(&sortHook) : &hooked;

    CBrowseParam request;
    request.viewFilter = used;
    request.resetMasterList = true;
    request.items.push_back(Item(root));
    const std::size_t before = window.messages.size();
    ASSERT_TRUE(manager->Browse(request, window.GetSafeHwnd()));
    // A cancelled browse sends no completion to wait for, so the end is read from the manager. The
    // filters are locals of this loop and must not go out of scope while the browse still uses
    // them.
    ASSERT_TRUE(PumpUntil([&] { return !manager->HasActiveJobs(); }));
    PumpFor(30);
    EXPECT_TRUE(cancelled.load());
    EXPECT_EQ(window.messages.size(), before);
    // A cancelled browse never sorts the list nor hands it on; its view is not busy.
    TestViewFilter& seen = where == kSortField ? sortHook : hooked;
    EXPECT_FALSE(seen.IsBusy());
    // With kSetItems the cancel comes from inside SetItems, so that call has already been made.
    // Only the two earlier checks can demand a count of zero.
    if (where != kSetItems) {
      EXPECT_EQ(seen.SetItemsCalls(), 0);
    }
  }
}

TEST_F(BrowseFixture, ANewBrowseCancelsTheRunningOneAndItsJobGoesWithItsThread) {
  const fs::path big = root / "big";
  fs::create_directory(big);
  // Many entries make the first listing long, so that the second browse is asked for while the
  // first is still at work.
  for (int i = 0; i < 2000; ++i) Touch(big / ("f" + std::to_string(i)));
  WriteJpeg(root / "small.jpg");
  ASSERT_TRUE(BrowseFolders({big}, true, false));
  ASSERT_TRUE(BrowseFolders({root}, true));
  ASSERT_TRUE(PumpUntil([&] { return manager->JobCount() == 1; }));
  PumpFor(30);
  // Only the second browse reached the window; the first job is gone once its thread ended,
  // and the job the window holds is the only one listed.
  ASSERT_EQ(window.completed.size(), 1u);
  // The two items are the folder big and small.jpg; the 2000 files belong to the cancelled browse.
  EXPECT_EQ(window.completed[0]->GetItemCount(), 2u);
  EXPECT_EQ(manager->JobCount(), 1u);
  // The window held the last reference. The count falls to zero because the manager's own list
  // does not keep a finished job alive.
  window.completed.clear();
  EXPECT_EQ(manager->JobCount(), 0u);
}

TEST_F(BrowseFixture, WaitingGivesUpWhenAWorkerNeverReachesACheck) {
  WriteJpeg(root / "a.jpg");
  std::mutex gate;
  std::condition_variable opened;
  bool open = false;
  std::atomic<bool> entered{false};
  // Blocks the browse thread inside SetItems, where it cannot reach the next cancel check.
  // `entered` is atomic because the test reads it without the lock, while `open` is guarded by the
  // gate.
  filter.SetOnSetItems([&] {
    entered = true;
    std::unique_lock lock(gate);
    opened.wait(lock, [&] { return open; });
  });
  ASSERT_TRUE(BrowseFolders({root}, true, false));
  // The worker must be inside the hook before the clock starts, or the cancel could stop it at an
  // earlier check and the wait would succeed.
  ASSERT_TRUE(PumpUntil([&] { return entered.load(); }));
  QElapsedTimer timer;
  timer.start();
  // The wait reports failure instead of hanging, and only after about two seconds; giving up at
  // once would fail the lower bound below.
  EXPECT_FALSE(manager->CancelAllJobsAndWait());
  EXPECT_GE(timer.elapsed(), 1900);
  {
    std::lock_guard lock(gate);
    open = true;
  }
  opened.notify_all();
  // Once released, the worker leaves the hook, meets the cancel and ends. That is why this wait
  // succeeds and no completion is posted.
  EXPECT_TRUE(manager->CancelAllJobsAndWait());
  PumpFor(30);
  EXPECT_TRUE(window.completed.empty());
  // The hook refers to locals of this test, and TearDown calls SetItems on the same filter, so it
  // must be removed before they go out of scope.
  filter.SetOnSetItems(nullptr);
}

TEST_F(BrowseFixture, TheManagerGoingAwayInsideALargeListingWaitsForItsThread) {
  const fs::path big = root / "big";
  fs::create_directory(big);
  for (int i = 0; i < 5000; ++i) Touch(big / ("item" + std::to_string(i) + ".jpg"));
  // The delays let the manager's end fall at different points of the run: right after the start,
  // or some way into the listing.
  for (int delayMs : {0, 2, 10}) {
    SCOPED_TRACE(delayMs);
    manager = std::make_unique<CBrowseAndScanManager>(&hub);
    ASSERT_TRUE(BrowseFolders({big}, true, false));
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    manager.reset();  // cancels and waits: nothing of the browse runs afterwards
    PumpFor(20);
  }
  // Whatever reached the window was whole, and nothing arrived after the manager went.
  for (const auto& job : window.completed) EXPECT_EQ(job->GetItemCount(), 5000u);
  const std::size_t seen = window.messages.size();
  PumpFor(50);
  EXPECT_EQ(window.messages.size(), seen);
}

// ---------------------------------------------------------------- the window going first

TEST_F(BrowseFixture, WhatIsPostedToAGoneWindowIsFreedWithTheJob) {
  WriteJpeg(root / "a.jpg");
  // Held by pointer so that the test can destroy the window while a message to it is still
  // waiting.
  auto gone = std::make_unique<JobWindow>();
  CBrowseParam request;
  request.viewFilter = &filter;
  request.items.push_back(Item(root));
  ASSERT_TRUE(manager->Browse(request, gone->GetSafeHwnd()));
  // The browse ends and posts before the window is pumped; then the window goes.
  ASSERT_TRUE(PumpUntil([&] { return filter.SetItemsCalls() == 1 && !filter.IsBusy(); }));
  // Sleeping handles no events, so a completion posted in this time stays in the queue.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(manager->JobCount(), 1u);  // the message holds the job
  gone.reset();
  PumpFor(30);
  // The payload was freed without WindowProc ever taking it; a leaked carrier would keep the job
  // alive and the count at one.
  EXPECT_EQ(manager->JobCount(), 0u);
}

// ---------------------------------------------------------------- synchronous listing

TEST_F(BrowseFixture, EnumerateFolderKeepsWhatTheFlagsAskFor) {
  Touch(root / "notes.txt");
  WriteJpeg(root / "photo.jpg");
  fs::create_directory(root / "sub");
  Touch(root / "sub" / "deep.txt");
  struct Case {
    const char* name;
    bool foldersOnly, recurse, keepEverything;
    // The order is compared too. Unlike in a browse for the filter, folders are not put first, and
    // what a recursion finds follows the entries of the upper folder: deep.txt comes after sub.
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"all", false, false, false, {"notes.txt", "photo.jpg", "sub"}},
      {"folders only", true, false, false, {"sub"}},
      {"recursing", false, true, false, {"notes.txt", "photo.jpg", "sub", "deep.txt"}},
      {"everything", false, false, true, {"notes.txt", "photo.jpg", "sub"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CDirRefTable out;
    // The null fourth argument is the quit flag, so nothing can stop these listings. The `true`
    // after the recursion and its following flag is the quiet argument.
    ASSERT_TRUE(manager->EnumerateFolder(root.string(), nullptr, out, nullptr, c.foldersOnly,
                                         c.recurse, false, true, {}, false, c.keepEverything));
    EXPECT_EQ(Names(out), c.expected);
  }
}

TEST_F(BrowseFixture, ARecursiveListingDoesNotFollowALinkBackUpThePath) {
  Touch(root / "a.txt");
  fs::create_directory(root / "sub");
  fs::create_directory_symlink(root, root / "sub" / "loop");
  CDirRefTable out;
  ASSERT_TRUE(manager->EnumerateFolder(root.string(), nullptr, out, nullptr, false, true, false,
                                       true, {}, false, false));
  // The link is listed as an entry but not entered; following it would list a.txt and sub a second
  // time.
  EXPECT_EQ(Names(out), (std::vector<std::string>{"a.txt", "sub", "loop"}));
}

TEST_F(BrowseFixture, AMissingFolderIsAFailureToldOnceUnlessQuiet) {
  std::vector<std::string> boxes;
  // The hook stands in for the box and answers at once, so no test run waits for a click. The
  // previous hook is put back before the ASSERT below, which could leave the test while the hook
  // still refers to `boxes`.
  ui::MessageBoxHook previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& box) {
    boxes.push_back(box.text);
    return 1;
  });
  const std::string missing = (root / "missing").string();
  for (bool quiet : {true, false}) {
    CDirRefTable out;
    EXPECT_FALSE(manager->EnumerateFolder(missing, nullptr, out, nullptr, false, false, false,
                                          quiet, {}, false, false));
    EXPECT_TRUE(out.empty());
  }
  ui::SetMessageBoxHook(previous);
  // Two listings failed but only the one that was not quiet may tell it. The size is asserted
  // first because the next line reads the first box.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(missing), std::string::npos);
}

TEST_F(BrowseFixture, AQuitFlagStopsTheListingAsAFailure) {
  for (int i = 0; i < 50; ++i) Touch(root / ("f" + std::to_string(i)));
  std::atomic<bool> quit{true};
  CDirRefTable out;
  EXPECT_FALSE(manager->EnumerateFolder(root.string(), nullptr, out, &quit, false, false, false,
                                        true, {}, false, false));
  // One entry is allowed, since the flag may be looked at only after an entry was taken; more
  // would mean that the listing ran on.
  EXPECT_LE(out.size(), 1u);
}

TEST_F(BrowseFixture, AFolderThatWentAwayReportsNoRemovals) {
  // A copy of the process-wide service table, which the registration below changes. It is assigned
  // back at the end so that later tests find the table as it was.
  DataManagerServiceTable saved = DataManagerServices();
  RegisterBrowseAndScanServices();
  DataManager windowHub("");
  const fs::path folder = root / "share";
  fs::create_directory(folder);
  for (const char* name : {"a.jpg", "b.jpg"}) WriteJpeg(folder / name);
  DirEntryRefCountPtr folderItem = windowHub.LookupItem(folder.string());
  CDirRefTable shown;
  ASSERT_EQ(windowHub.EnumerateFolder(folder.string(), nullptr, shown, EnumerateFolderArgs{}), 0);
  ASSERT_EQ(shown.size(), 2u);
  std::vector<std::string> boxes;
  ui::MessageBoxHook previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& box) {
    boxes.push_back(box.text);
    return 1;
  });
  CDirRefTable added;
  std::vector<std::string> removed;
  fs::remove(folder / "b.jpg");
  // The folder can still be listed here, so the missing b.jpg counts as a removal.
  windowHub.DiffFolderContents(folderItem, shown, added, removed, false);
  EXPECT_EQ(removed.size(), 1u);  // a real removal is told
  // Emptied so that the check after the second comparison sees only what that one reports.
  removed.clear();
  fs::remove_all(folder);  // an unmounted share looks like this: nothing can be listed
  EnumerateFolderArgs quiet;
  quiet.quiet = true;
  EXPECT_EQ(windowHub.EnumerateFolder(folder.string(), nullptr, shown, quiet), -1);
  windowHub.DiffFolderContents(folderItem, shown, added, removed, false);
  // A listing that fails must not be taken for an empty folder, or the pictures of a share that is
  // briefly away would be reported as deleted.
  EXPECT_TRUE(removed.empty());
  EXPECT_TRUE(added.empty());
  ui::SetMessageBoxHook(previous);
  DataManagerServices() = saved;
}

}  // namespace
