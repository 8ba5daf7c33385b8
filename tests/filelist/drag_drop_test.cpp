// The drop-target base over real folders of a real catalog hub: which effects a target
// accepts and which one the keys choose, a drop handed to a program, the drop source's
// answers, and the auto-scroll of a list held near its edge by real drag events.
#include "ui/drag_drop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QScrollBar>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../model/catalog_hub.h"
#include "bundled_plugins.h"
#include "filelist/drop_source.h"
#include "filelist/drop_target.h"
#include "filelist/drop_target_handler.h"
#include "model/dir_entries_data_object.h"
#include "model/drop_data.h"
#include "qt_environment.h"
#include "test_env.h"
#include "ui/views/list_ctrl.h"

namespace {

namespace fs = std::filesystem;
using picora::test::PumpUntil;

// A window whose item under every point is the test's.
class Target : public CMyDropTargetHandler {
 public:
  using CMyDropTargetHandler::CMyDropTargetHandler;
  // A null point answers with no item, and an effect of -1 leaves `marks` as it is; any other
  // effect is appended.
  void GetTargetAt(DirEntryRefCountPtr& out, const POINT* point, int effect) override {
    out = point ? target : nullptr;
    if (effect != -1) marks.push_back(effect);
  }
  DirEntryRefCountPtr target;
  std::vector<int> marks;
};

// The stream is a temporary, so the file is flushed and closed before its permissions change. A
// test may start the file right afterwards, and Linux refuses to execute a file that is still open
// for writing.
void WriteExecutable(const fs::path& path, const std::string& text) {
  std::ofstream(path) << text;
  fs::permissions(path, fs::perms::owner_all);
}

struct DragDrop : model_test::CatalogHubTest<> {
  // Archives are told by the bundled archive plug-in.
  static void SetUpTestSuite() { picora::test::BundledPlugInsSuite::SetUpTestSuite(); }
  static void TearDownTestSuite() { picora::test::BundledPlugInsSuite::TearDownTestSuite(); }
  void SetUp() override {
    CatalogHubTest::SetUp();
    src = t / "src";
    fs::create_directories(src / "sub" / "inner");
    // "su" is a prefix of its neighbour "sub". Dropping it into "sub/inner" shows whether paths
    // are compared by whole components: a plain string prefix test would take "src/su" for a
    // parent of "src/sub/inner".
    fs::create_directories(src / "su");
    fs::create_directories(t / "dest");
    std::ofstream(src / "a.jpg") << "a";
    std::ofstream(t / "notes.txt") << "words";
    // Only the name suggests a program: unlike tool.sh, this file gets no execute permission.
    std::ofstream(t / "tool.exe") << "not a program here";
    WriteExecutable(t / "tool.sh", "#!/bin/sh\n");
    // Running zip inside `t` stores the member as plain "notes.txt", the name under which a later
    // test looks it up in the archive. The set-up fails if the zip command is absent or returns an
    // error.
    ASSERT_EQ(std::system(("cd '" + t.string() + "' && zip -q pics.zip notes.txt").c_str()), 0);
  }
  DirEntryRefCountPtr Item(const fs::path& p) { return hub->LookupItem(p.string()); }

  fs::path src;
};

// The order is that of the columns in `Case::effects`. A key state added here needs a column there
// and a higher bound in the loop over `k`.
constexpr DWORD kKeys[] = {0, kDragControl, kDragShift, kDragControl | kDragShift, kDragAlt};

TEST_F(DragDrop, EffectsFollowTheTargetTheDroppedPathsAndTheKeys) {
  // A second file system for the default of a move; the shared memory one where it is one.
  const fs::path other = "/dev/shm";
  struct stat a {
  }, b{};
  // The foreign row needs both paths to answer stat, their device numbers to differ and the other
  // place to be writable. If one of these fails, the row is left out instead of failing.
  const bool otherFileSystem = ::stat(other.c_str(), &a) == 0 && ::stat(t.c_str(), &b) == 0 &&
                               a.st_dev != b.st_dev && ::access(other.c_str(), W_OK) == 0;
  // This file lies outside the test's own folder, so the process id keeps simultaneous runs apart
  // and the test has to remove it itself.
  const fs::path foreign = other / ("picora-drag-" + std::to_string(::getpid()) + ".jpg");
  if (otherFileSystem) std::ofstream(foreign) << "f";

  constexpr DWORD C = ui::DROPEFFECT_COPY, M = ui::DROPEFFECT_MOVE, L = ui::DROPEFFECT_LINK;
  // `allowed` is the expected answer of GetAllowedEffects when the source offers everything (7),
  // and `effects` is what ChooseEffect makes of that answer for each entry of `kKeys`.
  struct Case {
    const char* name;
    fs::path target;
    std::vector<fs::path> dropped;
    DWORD allowed;
    DWORD effects[5];  // per key state: none, Ctrl, Shift, Ctrl+Shift, Alt
  };
  // Within one file system the default is a move: a.jpg onto "dest" gives M without keys, C with
  // Ctrl, M with Shift, and L with Ctrl+Shift or Alt. Where a single effect is allowed, the keys
  // cannot change it: a folder over its own sub-folder stays a link even with Ctrl, and a program
  // takes a copy even with Shift.
  std::vector<Case> cases = {
      {"a file into another folder", t / "dest", {src / "a.jpg"}, 7, {M, C, M, L, L}},
      {"a file into its own folder", src, {src / "a.jpg"}, 0, {0, 0, 0, 0, 0}},
      {"a folder onto itself", src / "sub", {src / "sub"}, 0, {0, 0, 0, 0, 0}},
      {"a folder into its parent", src, {src / "sub"}, 0, {0, 0, 0, 0, 0}},
      {"a folder into its own sub-folder",
       src / "sub" / "inner",
       {src / "sub"},
       L,
       {L, L, L, L, L}},
      {"a folder named by a longer path", src / "sub" / "inner", {src / "su"}, 7, {M, C, M, L, L}},
      {"a folder written another way",
       t / "dest" / ".." / "src",
       {src / "a.jpg"},
       0,
       {0, 0, 0, 0, 0}},
      {"onto a program", t / "tool.sh", {src / "a.jpg"}, C, {C, C, C, C, C}},
      {"onto a file named like a program", t / "tool.exe", {src / "a.jpg"}, 0, {0, 0, 0, 0, 0}},
      {"onto a text file", t / "notes.txt", {src / "a.jpg"}, 0, {0, 0, 0, 0, 0}},
      {"onto an archive", t / "pics.zip", {src / "a.jpg"}, 0, {0, 0, 0, 0, 0}},
  };
  // Case matters on Linux: "Src" is another folder than "src".
  fs::create_directories(t / "Src");
  // A comparison that ignored case would see a.jpg returning to its own folder here and answer 0
  // instead of 7.
  cases.push_back({"a folder differing in case", t / "Src", {src / "a.jpg"}, 7, {M, C, M, L, L}});
  // Across file systems the default without keys turns from move to copy; Shift still forces the
  // move.
  if (otherFileSystem)
    cases.push_back({"a file from another file system", t / "dest", {foreign}, 7, {C, C, M, L, L}});

  // One handler serves all rows, so SetDroppedFiles has to replace the previous list. If "sub"
  // stayed in it, the following row, "su" into "sub/inner", would get a link only instead of 7.
  Target handler(hub.get());
  for (const Case& c : cases) {
    std::vector<std::string> dropped;
    for (const fs::path& p : c.dropped) dropped.push_back(p.string());
    handler.SetDroppedFiles(dropped);
    const DirEntryRefCountPtr target = Item(c.target);
    ASSERT_TRUE(target) << c.name;
    const DWORD allowed = handler.GetAllowedEffects(target, 7);
    EXPECT_EQ(allowed, c.allowed) << c.name;
    // ChooseEffect is asked only when something is allowed; for a refused target the 0 stands in
    // for its answer.
    for (int k = 0; k < 5; ++k)
      EXPECT_EQ(allowed ? handler.ChooseEffect(target, allowed, kKeys[k]) : 0, c.effects[k])
          << c.name << ", keys " << kKeys[k];
  }
  if (otherFileSystem) fs::remove(foreign);
  if (!otherFileSystem) GTEST_LOG_(INFO) << "no second file system: its cases were left out";
}

TEST_F(DragDrop, NothingIsDroppedIntoAnArchiveAndAFolderTakesOnlyWhatTheSourceOffers) {
  Target handler(hub.get());
  QMimeData data;
  data.setData(dropformats::kUriList, dropformats::EncodeUriList({(src / "a.jpg").string()}));
  handler.target = Item(t / "dest");
  // Shift would choose a move, as in the table above, but the source offers only a copy, so the
  // answer falls back to copy.
  handler.SetOfferedEffects(ui::DROPEFFECT_COPY);
  EXPECT_EQ(handler.OnDragEnter(nullptr, &data, kDragShift, POINT{1, 1}), ui::DROPEFFECT_COPY);
  handler.OnDragLeave(nullptr);
  // Leaving has to forget the paths taken in on entry, or the next drag would start with stale
  // ones.
  EXPECT_TRUE(handler.GetDroppedFiles().empty());
  // A member of an archive lies in an archive folder.
  handler.SetOfferedEffects(7);
  handler.target = Item(t / "pics.zip" / "notes.txt");
  ASSERT_TRUE(handler.target);
  const FolderPtr container = handler.target->GetParentFolder();
  // The skip returns from the test, so the checks below run only where the archive plug-in opened
  // the file.
  if (!container || !container->IsArchiveFolder()) GTEST_SKIP() << "no archive plug-in";
  // The data is the same as before and all effects are offered now, so the refusal can only come
  // from the target.
  EXPECT_EQ(handler.OnDragEnter(nullptr, &data, 0, POINT{1, 1}), ui::DROPEFFECT_NONE);
  // Data without files is refused outright.
  QMimeData text;
  text.setText("just words");
  // This folder accepted the file data above, which leaves the missing file list as the reason for
  // the refusal.
  handler.target = Item(t / "dest");
  EXPECT_EQ(handler.OnDragEnter(nullptr, &text, 0, POINT{1, 1}), ui::DROPEFFECT_NONE);
}

TEST_F(DragDrop, FilesDroppedOnAProgramAreItsArgumentsOneStartEach) {
  const fs::path log = t / "args.log";
  // The script appends each argument followed by "|" and ends its run with a newline. A start with
  // one path therefore logs "path|", while a single start with both would log "path1|path2|" on
  // one line.
  WriteExecutable(t / "record.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s|' \"$a\" >> '" +
                                       log.string() + "'; done\necho >> '" + log.string() + "'\n");
  std::ofstream(src / "with blank.jpg") << "b";
  // Had the path passed through a shell unquoted, ";" would split the command and "$(x)" would be
  // expanded.
  std::ofstream(src / "semi;colon $(x).jpg") << "c";
  QMimeData data;
  const std::vector<std::string> dropped = {(src / "with blank.jpg").string(),
                                            (src / "semi;colon $(x).jpg").string()};
  data.setData(dropformats::kUriList, dropformats::EncodeUriList(dropped));
  Target handler(hub.get());
  handler.target = Item(t / "record.sh");
  ASSERT_EQ(handler.OnDragEnter(nullptr, &data, 0, POINT{1, 1}), ui::DROPEFFECT_COPY);
  EXPECT_EQ(handler.OnDrop(nullptr, &data, ui::DROPEFFECT_COPY, POINT{1, 1}), 1);
  std::string text;
  // The started programs run on their own, so the log is read again until it holds two newlines.
  // `text` is captured by reference and keeps the last reading for the checks below.
  ASSERT_TRUE(PumpUntil(
      [&] {
        text = picora::test::ReadFile(log);
        return std::count(text.begin(), text.end(), '\n') == 2;
      },
      10000));
  // One line per start, each path whole in one argument; the order of the starts is free.
  EXPECT_NE(text.find(dropped[0] + "|\n"), std::string::npos) << text;
  EXPECT_NE(text.find(dropped[1] + "|\n"), std::string::npos) << text;
  // This is the name that remains if a shell replaces "$(x)" with nothing.
  EXPECT_FALSE(fs::exists(src / "semi;colon .jpg"));

  // A plain file takes nothing.
  handler.target = Item(t / "notes.txt");
  // The data still holds two valid files, so the 0 is due to the target.
  EXPECT_EQ(handler.OnDrop(nullptr, &data, ui::DROPEFFECT_COPY, POINT{1, 1}), 0);
}

TEST(DropSource, EscapeCancelsButtonsGoOnAndAReleaseDrops) {
  auto* data = new DirEntriesDataObject;
  CDropSource source(data);
  struct Case {
    bool escape;
    DWORD keys;
    foundation::HRESULT answer;
  };
  // Escape wins over a held button. Either mouse button keeps the drag going, while a modifier key
  // alone does not: Ctrl without a button counts as a release, just like 0.
  const Case cases[] = {
      {true, kDragLeftButton, DRAGDROP_S_CANCEL},
      {false, kDragLeftButton, foundation::S_OK},
      {false, kDragRightButton, foundation::S_OK},
      {false, kDragControl, DRAGDROP_S_DROP},
      {false, 0, DRAGDROP_S_DROP},
  };
  for (const Case& c : cases) {
    // Set anew for each row, because a row that ends in a drop clears it.
    data->SetInShellDragLoop(1);
    EXPECT_EQ(source.QueryContinueDrag(c.escape, c.keys), c.answer) << c.keys;
    // Only a drop ends the shell drag loop; cancelling and going on both leave the flag at 1.
    EXPECT_EQ(data->GetInShellDragLoop(), c.answer == DRAGDROP_S_DROP ? 0u : 1u) << c.keys;
  }
  // The two values with several effect bits set answer S_OK; the two with a single bit ask for the
  // default cursors.
  EXPECT_EQ(source.GiveFeedback(3), foundation::S_OK);
  EXPECT_EQ(source.GiveFeedback(7), foundation::S_OK);
  EXPECT_EQ(source.GiveFeedback(1), DRAGDROP_S_USEDEFAULTCURSORS);
  EXPECT_EQ(source.GiveFeedback(4), DRAGDROP_S_USEDEFAULTCURSORS);
  delete data;
}

TEST(AutoScroll, PeriodShortensTowardsTheEdgeAndNeverReachesZero) {
  // The period is 150 - 3 x distance with a floor of 6: 13 gives 111 and 48 gives exactly 6.
  // Without the floor, 50 would give 0 and 500 a negative period.
  const std::pair<int, int> cases[] = {{1, 147}, {13, 111}, {28, 66}, {32, 54},
                                       {48, 6},  {50, 6},   {500, 6}, {0, 150}};
  for (const auto& [distance, period] : cases)
    EXPECT_EQ(CMyDropTargetHandler::ScrollPeriod(distance), period) << distance;
}

// A report list of 300 rows, 200 pixels high, registered as a drop target; drags are the
// events Qt delivers.
struct ScrollingList : ::testing::Test {
  void SetUp() override {
    list.SetView(ui::LVS_REPORT);
    list.InsertColumn(0, "名稱", ui::LVCFMT_LEFT, 200);
    list.SetOwnerData(true);
    list.SetItemCount(300);
    list.resize(300, 200);
    list.show();
    ASSERT_TRUE(target.Register(&list, &handler));
    data.setData(dropformats::kUriList, dropformats::EncodeUriList({"/tmp/a.jpg"}));
  }
  // A test may end with the scroll timer running. The leave event stops it while the list and the
  // handler still exist.
  void TearDown() override {
    QDragLeaveEvent leave;
    QApplication::sendEvent(list.viewport(), &leave);
  }
  // `p` is in viewport coordinates, since a Qt scroll area takes drag events on its viewport. The
  // enter event comes first and must be accepted, as in a real drag. A failed ASSERT here returns
  // from this helper only, not from the calling test.
  void DragAt(QPoint p) {
    QDragEnterEvent enter(p, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(p, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list.viewport(), &move);
  }
  int Scrolled() { return list.verticalScrollBar()->value(); }

  // Members are destroyed in reverse order, so `target` goes before the handler and the list it
  // was registered with.
  ui::ListCtrl list;
  Target handler{nullptr};
  CMyDropTarget target;
  QMimeData data;
};

TEST_F(ScrollingList, ADragHeldNearTheBottomScrollsByLinesAtItsPeriod) {
  const int height = list.viewport()->height();
  // The test scrolls at least six lines, so the list needs room below its first page.
  ASSERT_GT(list.verticalScrollBar()->maximum(), 10);
  DragAt(QPoint(100, height - 5));
  EXPECT_EQ(Scrolled(), 0);
  // The first step waits 300 ms, then one line per period: 150 - 3 x (5 pixels from the
  // edge: 28 into the 33-pixel band).
  EXPECT_EQ(handler.GetScrollTimerPeriod(), CMyDropTargetHandler::kScrollDelay);
  ASSERT_TRUE(PumpUntil([&] { return Scrolled() >= 1; }, 60000));
  EXPECT_EQ(handler.GetScrollTimerPeriod(), 66);
  const int step = list.verticalScrollBar()->singleStep();
  // The position must be a whole number of lines, however many ticks the pump let through.
  EXPECT_EQ(Scrolled() % step, 0);
  QElapsedTimer clock;
  clock.start();
  // The first step has already happened, so what is measured from here contains periods only.
  const int first = Scrolled();
  ASSERT_TRUE(PumpUntil([&] { return Scrolled() >= first + 5 * step; }, 60000));
  // Five periods of 66 ms, with room for a slow machine but not for the first delay.
  EXPECT_GE(clock.elapsed(), 5 * 66 - 40);
}

TEST_F(ScrollingList, ADragInTheMiddleScrollsNothing) {
  DragAt(QPoint(100, list.viewport()->height() / 2));
  EXPECT_EQ(handler.GetScrollTimerPeriod(), 0);
  // 500 ms is longer than the 300 ms before a first step, so a timer started by mistake would show
  // up as movement.
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_EQ(Scrolled(), 0);
}

TEST_F(ScrollingList, LeavingStopsTheScrolling) {
  DragAt(QPoint(100, list.viewport()->height() - 2));
  // Without a running timer the check after the leave event would prove nothing.
  ASSERT_NE(handler.GetScrollTimerPeriod(), 0);
  QDragLeaveEvent leave;
  QApplication::sendEvent(list.viewport(), &leave);
  EXPECT_EQ(handler.GetScrollTimerPeriod(), 0);
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 500) QApplication::processEvents(QEventLoop::AllEvents, 50);
  // The leave event came during the initial delay, before any step, so the list must still be at
  // its top.
  EXPECT_EQ(Scrolled(), 0);
}

}  // namespace
