// The viewer's item list in a real viewer window: lists arriving from a browser, an open
// request and a followed folder, stepping with the keys, pages of a TIFF, the status texts,
// and files that are still being written.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/settings/options.h"
#include "app/settings/viewer_options.h"
#include "browse/browse_and_scan_manager.h"
#include "bundled_plugins.h"
#include "foundation/threads/thread_lib.h"
#include "model/data_manager.h"
#include "model/folder_factory.h"
#include "panes/status_bar.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "resources/strings.h"
#include "test_env.h"
#include "ui/cmd_ui.h"
#include "ui/message_box.h"
#include "ui/messages.h"
#include "viewer/viewer_frame.h"
#include "viewer/viewer_navigation.h"

namespace {

namespace fs = std::filesystem;

// Distinct solid colours, far apart so that JPEG's error never confuses two of them.
const QColor kColours[] = {QColor(220, 30, 30), QColor(30, 200, 40), QColor(30, 40, 220),
                           QColor(230, 220, 30), QColor(200, 40, 210)};

// A command that fails is recorded as a test failure together with its text, since its own output
// is thrown away. The assertion leaves just this function, so the caller carries on.
void Run(const std::string& command) {
  ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

// Single quotes keep the shell from splitting a path at spaces or expanding characters in it. The
// path must not hold a single quote itself, as that would end the quoting early.
std::string Quote(const fs::path& path) {
  return "'" + path.string() + "'";
}

// Compares each channel with a tolerance below 40, which absorbs JPEG's rounding. The test colours
// lie much further apart in at least one channel: the first and the fourth differ by just 10 in
// red but by 190 in green.
bool Near(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
         std::abs(a.blue() - b.blue()) < 40;
}

// A folder of five solid-colour JPEGs c1..c5, a three-page TIFF and a text file, made once
// for the whole suite.
struct ViewerFolder {
  fs::path folder;
  // File names count from 1 and colours from 0, so c1.jpg has kColours[0] and c5.jpg has
  // kColours[4]. The tests rely on this shift when they compare a shown file with a colour.
  ViewerFolder() {
    folder = picora::test::MakeTempDir("viewer-items");
    for (int i = 0; i < 5; ++i) {
      const QColor c = kColours[i];
      Run("convert -size 96x64 xc:'rgb(" + std::to_string(c.red()) + "," +
          std::to_string(c.green()) + "," + std::to_string(c.blue()) + ")' " +
          Quote(folder / ("c" + std::to_string(i + 1) + ".jpg")));
    }
    // Pages of the TIFF: the first three colours.
    std::string pages;
    for (int i = 0; i < 3; ++i) {
      const fs::path page = folder / ("page" + std::to_string(i) + ".tif");
      const QColor c = kColours[i];
      Run("convert -size 80x60 xc:'rgb(" + std::to_string(c.red()) + "," +
          std::to_string(c.green()) + "," + std::to_string(c.blue()) + ")' -compress none " +
          Quote(page));
      // Each quoted name is followed by a space, so the list can go straight in front of the
      // output name. Its order becomes the order of the pages.
      pages += Quote(page) + " ";
    }
    Run("tiffcp " + pages + Quote(folder / "c6pages.tif"));
    // The single pages have served their purpose once they are joined, and are removed so that the
    // folder holds just the files the tests know.
    for (int i = 0; i < 3; ++i) fs::remove(folder / ("page" + std::to_string(i) + ".tif"));
    picora::test::WriteFile(folder / "notes.txt", "not an image\n");
  }
};

// Fixture with two lifetimes: the sample folder and the registered services last for the whole
// suite, while the data manager, the options and the viewer are made anew for each test.
class ViewerItemsTest : public picora::test::BundledPlugInsSuite {
 protected:
  static void SetUpTestSuite() {
    // A function-local static is initialised once per process, so the two Init calls are not
    // repeated even if the suite is set up again.
    static const bool ready = [] {
      foundation::ThreadLib::Init();
      FolderFactory::Init();
      return true;
    }();
    (void)ready;
    BundledPlugInsSuite::SetUpTestSuite();
    // The service table is copied before the next line changes it, so that TearDownTestSuite can
    // put the earlier entries back for the suites that follow.
    savedServices = new DataManagerServiceTable(DataManagerServices());
    RegisterBrowseAndScanServices();
    files = new ViewerFolder();
  }
  // Undoes the set-up in reverse: the folder object first, then the service table, and the base
  // suite last.
  static void TearDownTestSuite() {
    delete files;
    files = nullptr;
    DataManagerServices() = *savedServices;
    delete savedServices;
    BundledPlugInsSuite::TearDownTestSuite();
  }

  void SetUp() override {
    // The viewer gets raw pointers to the data manager and the options, so both must exist before
    // it and outlive it. TearDown deletes the viewer before it resets either of them.
    hub = std::make_unique<DataManager>("");
    options = std::make_unique<app::COptions>();
    WindowParts parts;
    parts.dataManager = hub.get();
    parts.options = options.get();
    viewer = new Viewer(parts);
    viewer->LoadFrame();
    viewer->resize(640, 480);
  }
  void TearDown() override {
    // The show is stopped and the items are let go while the viewer, the options and the data
    // manager behind the items are all still there.
    viewer->StopSlideShow();
    viewer->ClearItems();
    delete viewer;
    options.reset();
    hub.reset();
  }

  // Sets the three options that decide how a folder listing is merged into the list: whether new
  // files are shown at once, whether files open elsewhere are left out, and whether the list is
  // sorted.
  void SetSync(bool showNew, bool ignoreOpen, bool sort) {
    auto handle = options->GetViewerOptions();
    auto access = handle.Access();
    access->syncShowNewImmed = showNew ? 1 : 0;
    access->syncIgnoreOpen = ignoreOpen ? 1 : 0;
    access->syncSort = sort ? 1 : 0;
  }

  // A listing as the folder watcher delivers it: a payload the viewer takes over, of the
  // watcher run now current.
  void SendListing(const CDirRefTable& listing) {
    auto payload = std::make_unique<viewer::FolderSyncListing>();
    // The payload holds a copy of the table, so a test can change its own listing and send it
    // again, as the removal of a file does.
    payload->items = std::make_shared<CDirRefTable>(listing);
    payload->generation = viewer->GetFolderSync().Generation();
    // Releasing the pointer hands the payload over to the viewer, so this function must not touch
    // it afterwards. The message is sent and not posted, so the list has been updated when the
    // call returns and a test can check it straight away.
    viewer->SendMessage(WM_VIEWER_SET_ITEMS, 0, reinterpret_cast<LPARAM>(payload.release()));
  }

  static fs::path File(const std::string& name) { return files->folder / name; }
  // The item is asked for by path and the file need not exist: one test puts gone.jpg into a list
  // this way.
  DirEntryRefCountPtr Item(const std::string& name) { return hub->GetItem(File(name).string()); }
  CDirRefTable Items(const std::vector<std::string>& names) {
    CDirRefTable table;
    for (const std::string& name : names) table.push_back(Item(name));
    return table;
  }
  // Gives an empty string when there is no current item, so a comparison fails cleanly where a
  // null item would be dereferenced.
  std::string CurrentName() {
    const DirEntryRefCountPtr item = viewer->GetCurrentItem();
    return item ? fs::path(item->GetPath()).filename().string() : std::string();
  }

  // Lets the view's decode thread finish the shown page and its notices arrive.
  void WaitForDecode() {
    QElapsedTimer timer;
    timer.start();
    // Without an image there is nothing to wait for. Otherwise the thread must have stopped, and
    // the page must be decoded or the image must report an error; without the error check, a file
    // that cannot be read would use up the full ten seconds.
    const auto done = [&] {
      plugins::Image* image = viewer->GetCurrentImage();
      if (!image) return true;
      if (viewer->GetView()->IsDecodeThreadRunning()) return false;
      return image->IsPageDecoded() || image->GetLastError() != plugins::kImageOk;
    };
    // Running out of time is not reported here. The check that follows in the test then sees the
    // undecoded state and fails.
    while (timer.elapsed() < 10000 && !done()) {
      QApplication::processEvents();
      QTest::qWait(5);
    }
    // The decode-end notices travel through two posted messages.
    for (int i = 0; i < 5; ++i) QTest::qWait(2);
  }
  QColor ShownColour() {
    WaitForDecode();
    const QImage shot = viewer->GetView()->grab().toImage();
    // The picture lies at the view's origin; its middle is sampled.
    const SIZE shown = viewer->GetView()->GetZoomedSize();
    // The smaller of the view and the zoomed picture is halved, so the point lies inside the
    // picture even if the view is larger: a 96 x 64 picture at full size in a view bigger than
    // that is sampled at (48, 32).
    const int x = std::min<int>(shot.width(), shown.cx) / 2;
    const int y = std::min<int>(shot.height(), shown.cy) / 2;
    return shot.pixelColor(x, y);
  }
  // Asks the viewer for the command's state in the way a menu or a tool bar does. The call must
  // also be answered, so a command that nobody handles is a failure and does not pass for a
  // disabled one.
  bool Enabled(UINT id) {
    ui::CmdUI cmd(id);
    EXPECT_TRUE(viewer->OnCmdMsg(id, ui::CN_UPDATE_COMMAND_UI, &cmd));
    return cmd.IsEnabled();
  }
  std::string Pane(int index) { return viewer->GetViewerStatusBar()->GetPaneText(index); }
  // The click is delivered directly; the events it leaves in the queue are run before the caller
  // looks at the result.
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(viewer, key, modifiers);
    QApplication::processEvents();
  }

  static inline DataManagerServiceTable* savedServices = nullptr;
  static inline ViewerFolder* files = nullptr;
  std::unique_ptr<DataManager> hub;
  std::unique_ptr<app::COptions> options;
  Viewer* viewer = nullptr;
};

TEST_F(ViewerItemsTest, KeysStepThroughTheFolderAndItsPages) {
  const CDirRefTable items =
      Items({"c1.jpg", "c2.jpg", "c3.jpg", "c4.jpg", "c5.jpg", "c6pages.tif"});
  // The list starts at index 1, which is c2.jpg, so there is an item to step to on either side.
  // The pane counts from 1 and shows 2/6.
  ASSERT_TRUE(viewer->SetItems(items, 1, false, true));
  viewer->activateWindow();
  EXPECT_TRUE(Near(ShownColour(), kColours[1])) << ShownColour().name().toStdString();
  EXPECT_EQ(viewer->GetWindowText(), "c2.jpg - Picora 7.0");
  EXPECT_EQ(Pane(0), "2/6");

  Key(Qt::Key_PageDown);
  EXPECT_EQ(CurrentName(), "c3.jpg");
  EXPECT_TRUE(Near(ShownColour(), kColours[2]));
  // This step leaves c3.jpg, so the image kept behind the current one is that of index 2.
  Key(Qt::Key_PageUp);
  EXPECT_EQ(CurrentName(), "c2.jpg");
  EXPECT_TRUE(Near(ShownColour(), kColours[1]));
  // Stepping back onto the image just left takes the kept image: no second decode.
  EXPECT_EQ(viewer->GetItemState().behind.index, 2);

  Key(Qt::Key_End);
  EXPECT_EQ(CurrentName(), "c6pages.tif");
  // At the last of six items the commands that go forward are disabled, while going back stays
  // possible.
  EXPECT_FALSE(Enabled(NEXTIMAGE));
  EXPECT_TRUE(Enabled(PREVIMAGE));
  EXPECT_FALSE(Enabled(VIEWER_VIEW_LAST));
  WaitForDecode();
  // The TIFF opens at its first page, which has the first colour. Going to the next page is
  // therefore possible and going to the previous one is not.
  EXPECT_TRUE(Near(ShownColour(), kColours[0]));
  EXPECT_TRUE(Enabled(VIEWER_VIEW_PAGENEXT));
  EXPECT_FALSE(Enabled(VIEWER_VIEW_PAGEPREV));

  // With Shift the same key moves through the pages of the file and not through the list, so the
  // item stays 6 of 6 while the page becomes 2 of 3.
  Key(Qt::Key_PageDown, Qt::ShiftModifier);
  EXPECT_TRUE(Near(ShownColour(), kColours[1])) << ShownColour().name().toStdString();
  const std::string pageText = " [頁 2/3]";
  // The expected text above is written out by hand, so the format in the resources is checked
  // first. A changed format then shows up here and not as a puzzling pane text.
  ASSERT_EQ(resources::LoadString(1089), " [頁 %d/%d]");
  EXPECT_EQ(Pane(0), "6/6" + pageText);
  EXPECT_TRUE(Enabled(VIEWER_VIEW_PAGEPREV));

  Key(Qt::Key_Home);
  EXPECT_EQ(CurrentName(), "c1.jpg");
  EXPECT_TRUE(Near(ShownColour(), kColours[0]));
  EXPECT_FALSE(Enabled(PREVIMAGE));
  EXPECT_FALSE(Enabled(VIEWER_VIEW_FIRST));
  EXPECT_TRUE(Enabled(NEXTIMAGE));
}

TEST_F(ViewerItemsTest, AStartPastTheEndShowsTheLastItem) {
  // Valid positions in a list of three are 0 to 2, so a start of 3 is brought back to 2. The
  // negative start further down is raised to 0 in the same way.
  ASSERT_TRUE(viewer->SetItems(Items({"c1.jpg", "c2.jpg", "c3.jpg"}), 3, false, true));
  EXPECT_EQ(viewer->GetItemState().current, 2);
  EXPECT_EQ(CurrentName(), "c3.jpg");
  EXPECT_EQ(Pane(0), "3/3");
  ASSERT_TRUE(viewer->SetItems(Items({"c4.jpg"}), -5, false, true));
  EXPECT_EQ(CurrentName(), "c4.jpg");
  // An empty list answers true and shows nothing.
  EXPECT_TRUE(viewer->SetItems({}, 0, false, true));
  EXPECT_FALSE(viewer->GetCurrentItem());
  EXPECT_EQ(Pane(0), "沒有圖像");
  EXPECT_EQ(viewer->GetWindowText(), "Picora 7.0");
  // With no items there is neither a next nor a previous one, so both commands are disabled at
  // once.
  EXPECT_FALSE(Enabled(NEXTIMAGE));
  EXPECT_FALSE(Enabled(PREVIMAGE));
}

TEST_F(ViewerItemsTest, OpenRequestsInsertBeforeOrAfterTheCurrentItem) {
  struct Case {
    int mode;
    // The position expected for the new file. c3.jpg is current at index 2: inserting before it
    // puts the file at 2 and moves c3.jpg to 3, inserting after it puts the file at 3 and leaves
    // c3.jpg at 2.
    int shownAt;
  } cases[] = {{viewer::kOpenInsertBefore, 2}, {viewer::kOpenInsertAfter, 3}};
  for (const Case& c : cases) {
    // The list is set again for each mode, so the second round starts from five items and not from
    // the six left by the first.
    ASSERT_TRUE(viewer->SetItems(Items({"c1.jpg", "c2.jpg", "c3.jpg", "c4.jpg", "c5.jpg"}), 2,
                                 false, true));
    ViewerOpenRequest request;
    request.files = {File("c6pages.tif").string()};
    request.addToList = c.mode;
    ASSERT_TRUE(viewer->OpenFiles(request)) << "mode " << c.mode;
    EXPECT_EQ(viewer->GetItemState().Count(), 6);
    EXPECT_EQ(viewer->GetItemState().current, c.shownAt) << "mode " << c.mode;
    EXPECT_EQ(CurrentName(), "c6pages.tif");
    // The item that was current keeps its place relative to the new one.
    EXPECT_EQ(fs::path(viewer->GetItemState().items[c.mode == 2 ? 3 : 2]->GetPath()).filename(),
              "c3.jpg");
  }
}

TEST_F(ViewerItemsTest, ViewAllKeepsTheRequestedUnknownFileAndDropsTheOthers) {
  const fs::path folder = picora::test::MakeTempDir("view-all");
  // The copies are made in reverse order of their names, so a list in the order of creation would
  // not pass the comparison below.
  fs::copy_file(File("c1.jpg"), folder / "b.jpg");
  fs::copy_file(File("c2.jpg"), folder / "a.jpg");
  picora::test::WriteFile(folder / "wanted.xyz", "unknown bytes");
  picora::test::WriteFile(folder / "other.xyz", "unknown bytes");
  picora::test::WriteFile(folder / "readme.txt", "text");
  fs::create_directory(folder / "sub");
  ViewerOpenRequest request;
  request.files = {(folder / "wanted.xyz").string()};
  // The request names a single file, and this option widens it to the whole folder. Of the six
  // entries three are dropped: other.xyz and readme.txt, which are not known as images, and the
  // subfolder.
  request.options = ViewerOpenRequest::kViewFolder;
  ASSERT_TRUE(viewer->OpenFiles(request));
  std::vector<std::string> names;
  for (const DirEntryRefCountPtr& item : viewer->GetItemState().items)
    names.push_back(fs::path(item->GetPath()).filename().string());
  // The requested file takes its sorted place, third of three, and is still the one shown.
  EXPECT_EQ(names, (std::vector<std::string>{"a.jpg", "b.jpg", "wanted.xyz"}));
  EXPECT_EQ(CurrentName(), "wanted.xyz");
  // No decoder reads it: the status bar says why instead of describing an image.
  WaitForDecode();
  // The bar is brought up to date by hand after the wait, so that the pane reflects how the
  // decoding ended.
  viewer->UpdateStatusBar();
  EXPECT_FALSE(Pane(3).empty());
  EXPECT_EQ(Pane(0), "3/3");
}

TEST_F(ViewerItemsTest, FolderSyncWithSortKeepsTheShownFileCurrent) {
  // Sort on, new files not shown at once: the file on screen must stay the current one
  // after the new files sort in before it.
  const fs::path folder = picora::test::MakeTempDir("sync");
  // The names m and z leave room in front of them, so the files added later sort in before the
  // shown one and push its index up.
  fs::copy_file(File("c4.jpg"), folder / "m.jpg");
  fs::copy_file(File("c5.jpg"), folder / "z.jpg");
  ASSERT_TRUE(viewer->SetItems(
      {hub->GetItem((folder / "m.jpg").string()), hub->GetItem((folder / "z.jpg").string())}, 1,
      false, true));
  ASSERT_EQ(CurrentName(), "z.jpg");
  SetSync(/*showNew=*/false, /*ignoreOpen=*/true, /*sort=*/true);
  fs::copy_file(File("c1.jpg"), folder / "a.jpg");
  fs::copy_file(File("c2.jpg"), folder / "b.jpg");
  // The listing has the new files at the end, as they would come unsorted. Sorting gives a, b, m,
  // z, so z.jpg moves from index 1 to 3 and the pane reads 4/4.
  CDirRefTable listing;
  for (const char* name : {"m.jpg", "z.jpg", "a.jpg", "b.jpg"})
    listing.push_back(hub->GetItem((folder / name).string()));
  SendListing(listing);
  EXPECT_EQ(viewer->GetItemState().Count(), 4);
  EXPECT_EQ(CurrentName(), "z.jpg");
  EXPECT_EQ(viewer->GetItemState().current, 3);
  EXPECT_EQ(Pane(0), "4/4");

  // A file removed from the folder leaves the list; the shown one stays.
  fs::remove(folder / "a.jpg");
  // Index 2 of the listing is a.jpg, because the listing keeps the order it was filled in and not
  // the viewer's sorted one.
  listing.erase(listing.begin() + 2);
  SendListing(listing);
  EXPECT_EQ(viewer->GetItemState().Count(), 3);
  EXPECT_EQ(CurrentName(), "z.jpg");
}

TEST_F(ViewerItemsTest, AFileStillBeingWrittenJoinsOnceItIsClosed) {
  const fs::path folder = picora::test::MakeTempDir("sync-open");
  fs::copy_file(File("c1.jpg"), folder / "a.jpg");
  ASSERT_TRUE(viewer->SetItems({hub->GetItem((folder / "a.jpg").string())}, 0, false, true));
  SetSync(/*showNew=*/true, /*ignoreOpen=*/true, /*sort=*/true);
  const fs::path growing = folder / "b.jpg";
  // The copy is already complete on disk. What marks it as still being written is the open
  // descriptor in the child process, not its size or content.
  fs::copy_file(File("c2.jpg"), growing);
  // A child process holds the file open for writing until its input closes.
  int toChild[2];
  // Made before the fork so that both processes have it. The parent keeps the write end, and
  // closing that end is the signal for the child to finish.
  ASSERT_EQ(pipe(toChild), 0);
  const pid_t child = fork();
  if (child == 0) {
    // The child has to close its own copy of the write end. While any copy is open the read below
    // gets no end of file, and the child would wait for ever.
    close(toChild[1]);
    // Opened for appending with nothing written, so the file counts as open for writing while its
    // picture stays intact.
    const int fd = ::open(growing.c_str(), O_WRONLY | O_APPEND);
    char byte;
    while (read(toChild[0], &byte, 1) > 0) {
    }
    if (fd >= 0) close(fd);
    // Leaves without running exit handlers or static destructors, which belong to the test process
    // the child was copied from.
    _exit(0);
  }
  close(toChild[0]);
  // Wait until the child has the file open.
  QElapsedTimer timer;
  timer.start();
  bool open = false;
  while (!open && timer.elapsed() < 5000) {
    // On Linux this folder has one symbolic link for each open descriptor of the child, and the
    // link of an open file reads as its path.
    const std::string fdDir = "/proc/" + std::to_string(child) + "/fd";
    // The error code overloads keep a descriptor that closes during the scan, or a folder that
    // cannot be read, from throwing; the next round simply looks again.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fdDir, error))
      if (fs::read_symlink(entry.path(), error) == growing) open = true;
    if (!open) QTest::qWait(5);
  }
  ASSERT_TRUE(open);
  CDirRefTable listing{hub->GetItem((folder / "a.jpg").string()), hub->GetItem(growing.string())};
  // The listing names both files, but the one open for writing is held back, so the list stays at
  // one item and the picture does not change.
  SendListing(listing);
  EXPECT_EQ(viewer->GetItemState().Count(), 1);
  EXPECT_EQ(CurrentName(), "a.jpg");
  // Closing the last write end makes the child's read return 0, upon which it closes the file and
  // exits.
  close(toChild[1]);
  int status = 0;
  // Waits for the child to end, which guarantees that its descriptor is closed before the same
  // listing is sent again. Without the wait the second listing could arrive while the file still
  // counts as open.
  waitpid(child, &status, 0);
  SendListing(listing);
  EXPECT_EQ(viewer->GetItemState().Count(), 2);
  EXPECT_EQ(CurrentName(), "b.jpg");  // shown at once
}

TEST_F(ViewerItemsTest, RemovingTheCurrentItemShowsTheNextOne) {
  const fs::path folder = picora::test::MakeTempDir("remove");
  // The three files have the same content, since this test follows the names and not the colours.
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) fs::copy_file(File("c1.jpg"), folder / name);
  CDirRefTable items;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"})
    items.push_back(hub->GetItem((folder / name).string()));
  ASSERT_TRUE(viewer->SetItems(items, 1, false, true));
  fs::remove(folder / "b.jpg");
  viewer->CheckItemsExist();
  EXPECT_EQ(CurrentName(), "c.jpg");
  EXPECT_EQ(viewer->GetItemState().Count(), 2);
  // c.jpg is now the last item, so no next one can take its place. The viewer falls back to a.jpg,
  // and when that goes too the list is empty.
  fs::remove(folder / "c.jpg");
  viewer->CheckItemsExist();
  EXPECT_EQ(CurrentName(), "a.jpg");
  fs::remove(folder / "a.jpg");
  viewer->CheckItemsExist();
  EXPECT_FALSE(viewer->GetCurrentItem());
  EXPECT_EQ(viewer->GetItemState().Count(), 0);
}

TEST_F(ViewerItemsTest, AFileThatIsGoneIsReportedAndLeavesNoImage) {
  std::vector<std::pair<std::string, std::string>> boxes;
  // Takes the place of the current hook for a single call. The function refers to the local
  // vector, so the previous hook is put back straight after SetItems and before the checks.
  const ui::MessageBoxHook previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& box) {
    boxes.emplace_back(box.text, box.caption);
    return ui::IDOK;
  });
  // The answer is false because the item could not be shown, yet the list and the current index
  // are set all the same.
  const bool shown = viewer->SetItems(Items({"c1.jpg", "gone.jpg"}), 1, false, true);
  ui::SetMessageBoxHook(previous);
  EXPECT_FALSE(shown);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].first, resources::LoadString(1511));
  EXPECT_EQ(boxes[0].second, "錯誤");
  // The index moved to the item; nothing is shown, and a step back still works.
  EXPECT_EQ(CurrentName(), "gone.jpg");
  EXPECT_EQ(viewer->GetCurrentImage(), nullptr);
  // Going back from the failed item needs no image to start from, and c1.jpg is then shown as
  // usual.
  viewer->SendCommand(PREVIMAGE);
  EXPECT_EQ(CurrentName(), "c1.jpg");
  EXPECT_NE(viewer->GetCurrentImage(), nullptr);
}

TEST_F(ViewerItemsTest, TheAutoAdvanceStepsAndStopsAtTheEndWithoutWrap) {
  {
    // The braces let go of the options before the viewer starts working with them. Wrapping is
    // turned off, so the show has an end to reach, and the short delay keeps the test quick.
    auto handle = options->GetViewerOptions();
    auto access = handle.Access();
    access->ssFlipDelay = 20;
    access->ssWrap = 0;
    access->ssSequenceMode = 0;
  }
  ASSERT_TRUE(viewer->SetItems(Items({"c1.jpg", "c2.jpg", "c3.jpg"}), 0, false, true));
  viewer->SendCommand(VIEWER_TOOLS_STOPRESUME);
  EXPECT_TRUE(viewer->IsSlideShowRunning());
  // The program's idle step decodes the next picture; each flip waits for it.
  QElapsedTimer timer;
  timer.start();
  // No program loop calls the idle step here, so the test calls it in turn with short waits in
  // which the timer can fire. The limit of five seconds ends the loop if the show does not stop by
  // itself.
  while (viewer->IsSlideShowRunning() && timer.elapsed() < 5000) {
    viewer->OnIdle(0);
    QTest::qWait(5);
  }
  EXPECT_FALSE(viewer->IsSlideShowRunning());
  EXPECT_EQ(CurrentName(), "c3.jpg");
  // Paused, the timer keeps firing and nothing moves.
  viewer->SendCommand(VIEWER_VIEW_FIRST);
  // The show has ended, so this command starts it anew from c1.jpg. The wait after the pause is
  // several times the delay of 20, long enough for a step to show if pausing did not hold it back.
  viewer->SendCommand(VIEWER_TOOLS_STOPRESUME);
  viewer->SendCommand(VIEWER_SS_PAUSE);
  QTest::qWait(150);
  EXPECT_EQ(CurrentName(), "c1.jpg");
  // A paused show still counts as running; the manual step below is what ends it.
  EXPECT_TRUE(viewer->IsSlideShowRunning());
  // A manual step ends the auto advance.
  viewer->SendCommand(NEXTIMAGE);
  EXPECT_FALSE(viewer->IsSlideShowRunning());
  EXPECT_EQ(CurrentName(), "c2.jpg");
}

TEST_F(ViewerItemsTest, UnsavedEditsAreAskedAboutBeforeAStep) {
  ASSERT_TRUE(viewer->SetItems(Items({"c1.jpg", "c2.jpg"}), 0, false, true));
  // One entry in the history is what makes the viewer ask before it leaves the image.
  viewer->GetHistory().Add(std::make_unique<imaging::Dib>(), "Sharpen");
  std::vector<std::string> asked;
  // The hook refers to this variable, so changing it later changes the reply to the next question
  // without installing another hook.
  int answer = ui::IDCANCEL;
  const ui::MessageBoxHook previous = ui::SetMessageBoxHook([&](const ui::MessageBoxRequest& box) {
    asked.push_back(box.caption);
    return answer;
  });
  viewer->SendCommand(NEXTIMAGE);
  EXPECT_EQ(CurrentName(), "c1.jpg");  // cancelled: nothing moves
  answer = ui::IDNO;
  // Answering no discards the edits and lets the step go through, so the history is empty at the
  // new image.
  viewer->SendCommand(NEXTIMAGE);
  EXPECT_EQ(CurrentName(), "c2.jpg");
  EXPECT_EQ(viewer->GetHistory().GetUndoCount(), 0);
  ui::SetMessageBoxHook(previous);
  // One question for each attempt: the cancelled step asked once, and the repeated one asked
  // again.
  EXPECT_EQ(asked, (std::vector<std::string>{"儲存變更", "儲存變更"}));
}

}  // namespace
