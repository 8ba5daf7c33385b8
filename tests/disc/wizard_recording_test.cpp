// The disc wizard's recording: the content tree written into "Image.iso" through the image
// device, then that file burnt onto the disc, both on the record thread.
#include <gtest/gtest.h>

#include <algorithm>

#include "disc/recording/burner_codes.h"
#include "disc/recording/burner_wrapper.h"
#include "disc/recording/image_folder.h"
#include "disc_fixture.h"
#include "foundation/threads/thread_lib.h"
#include "test_env.h"

namespace {

using namespace disc_test;
using disc::CBurnerWrapper;

// Records content trees the way the wizard does: BuildImage writes the nodes into an image file in
// a private staging folder, and BurnImage then copies that image onto a "disc", itself a plain
// file behind a stdio: recorder. StartRecording only starts the work; the outcome arrives as
// messages in a MessageWindow, which a test has to pump. The tests read the finished files back
// with outside tools, and also cover trees and folders that are refused before any job starts, and
// recordings that are cut short.
struct WizardRecording : ::testing::Test {
  void SetUp() override {
    foundation::ThreadLib::Init();
    dir = picora::test::MakeTempDir("wizard");
    staging = disc::MakeImageFolder();
    ASSERT_FALSE(staging.empty());
    disc = dir / "disc.iso";
  }

  // The wizard's steps up to the image: the image device targets "Image.iso" for the
  // recorder, and the content is written into it.
  bool BuildImage(CBurnerWrapper& w, MessageWindow& window, int recorder,
                  const std::vector<const disc::IDiscContentNode*>& content,
                  const std::string& label) {
    // The device must be selected before its medium is loaded, and the short circuit skips the
    // load if the selection failed.
    if (!w.SelectImageWriter((staging / "Image.iso").string(), recorder, 0) || !w.LoadMedium())
      return false;
    CBurnerWrapper::RecordRequest request;
    // Mode 1 writes the content into the image; BurnImage uses mode 0, which needs neither content
    // nor a capacity.
    request.mode = 1;
    request.capacity = disc::kCdImageCapacity;
    request.content = content;
    request.volumeName = label;
    if (!w.StartRecording(request)) return false;
    // The wait is part of building: the image must be complete before its device is closed and the
    // burn reads it.
    return window.WaitForJobEnd(disc::WM_BURN_IMAGE_DONE);
  }
  // Then the image is burnt onto the recorder's disc at `speed`.
  bool BurnImage(CBurnerWrapper& w, int recorder, int speed) {
    // Undoes BuildImage from the inside out: the tree goes first, then the medium, then the image
    // device. Only after that is the real recorder selected.
    w.FreeBuildTree();
    if (!w.ReleaseMedium() || !w.CloseWriters(0)) return false;
    if (!w.SelectWriter(recorder, 0, 0) || !w.LoadMedium() || !w.SetWriteSpeed(speed)) return false;
    w.ejectOnRelease = 1;
    CBurnerWrapper::RecordRequest request;
    request.mode = 0;
    // Returns as soon as the burn has started, so that a caller can abort it halfway; waiting for
    // WM_BURN_RECORD_DONE is left to the caller.
    return w.StartRecording(request) != 0;
  }

  fs::path dir, staging, disc;
};

// What a recording job posts, in order: progress with rising percents, at most one "all
// written" (1, 0), then the end (result, 1).
void ExpectJobMessages(const std::vector<Posted>& messages, UINT progress, UINT done,
                       bool success) {
  // Starts below zero so that a first report of 0 percent counts as rising.
  int last = -1;
  bool allWritten = false;
  ASSERT_FALSE(messages.empty());
  // Stops one short of the end, since the last message follows its own rule and is checked after
  // the loop. A job with a single message skips the loop.
  for (std::size_t i = 0; i + 1 < messages.size(); ++i) {
    const Posted& m = messages[i];
    if (m.message == progress) {
      EXPECT_FALSE(allWritten) << "progress after all was written";
      EXPECT_GE(int(m.wParam), last) << "percents rise";
      EXPECT_LE(m.wParam, 100u);
      last = int(m.wParam);
    } else {
      ASSERT_EQ(m.message, done);
      EXPECT_EQ(m.lParam, 0);
      EXPECT_EQ(m.wParam, success ? 1u : 0u);
      // lParam tells a step (0) from the end of the job (1), and wParam tells success from
      // failure. A failed job may report more than one failed step, so the limit of one applies to
      // success only.
      if (success) {
        EXPECT_FALSE(allWritten) << "one 'all written' at most";
      }
      allWritten = true;
    }
  }
  EXPECT_EQ(messages.back().message, done);
  EXPECT_EQ(messages.back().lParam, 1);
  EXPECT_EQ(messages.back().wParam, success ? 1u : 0u);
}

// Turns the relative source names into the absolute paths that the disc readers print. Joliet
// names go through IsoinfoName first, since isoinfo shows them in its own form. Sorting makes the
// result independent of the order in which the files were made.
std::vector<std::string> ExpectedPaths(const FileSet& files, bool joliet) {
  std::vector<std::string> paths;
  for (const auto& [relative, bytes] : files) {
    std::string path;
    for (const auto& part : fs::path(relative))
      path += "/" + (joliet ? IsoinfoName(part.string()) : part.string());
    paths.push_back(path);
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

TEST_F(WizardRecording, TwoHundredFilesReachTheDiscWholeAndInOrder) {
  const FileSet files = MakeTree(dir / "source", 200);
  const auto nodes = NodesOf(dir / "source");
  // The stdio: prefix makes the recorder treat a regular file as its disc, so no drive is needed.
  ScopedRecorders recorders({{"stdio:" + disc.string(), "Test disc", 0}});
  MessageWindow window;
  Loaded loaded = LoadRecorder(window.hwnd());
  ASSERT_TRUE(loaded.ok);
  CBurnerWrapper& w = *loaded.wrapper;
  // The media page erases the disc first: a blank one is answered at once.
  ASSERT_EQ(w.StartErase(), 1);
  ASSERT_TRUE(window.PumpUntil([&] { return !window.messages.empty(); }));
  // Erasing a blank disc posts a single message and no progress before it.
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages[0].message, disc::WM_BURN_ERASE_DONE);
  EXPECT_EQ(window.messages[0].wParam, 1u);
  // The wrapper has to let go of the recorder's disc before BuildImage selects the image device.
  ASSERT_EQ(w.ReleaseMedium(), 1);
  ASSERT_EQ(w.CloseWriters(0), 1);
  // Cleared between jobs, because ExpectJobMessages reads the whole list as the story of one job.
  window.messages.clear();

  ASSERT_TRUE(BuildImage(w, window, loaded.recorder, Pointers(nodes), "Trip 2024")) << w.lastError;
  ExpectJobMessages(window.messages, disc::WM_BURN_IMAGE_PROGRESS, disc::WM_BURN_IMAGE_DONE, true);
  window.messages.clear();
  ASSERT_TRUE(BurnImage(w, loaded.recorder, 4)) << w.lastError;
  ASSERT_TRUE(window.WaitForJobEnd(disc::WM_BURN_RECORD_DONE));
  ExpectJobMessages(window.messages, disc::WM_BURN_RECORD_PROGRESS, disc::WM_BURN_RECORD_DONE,
                    true);
  EXPECT_GE(
      std::count_if(window.messages.begin(), window.messages.end(),
                    [](const Posted& p) { return p.message == disc::WM_BURN_RECORD_PROGRESS; }),
      2)
      << "at four times CD speed a disc of this size takes more than one step";
  EXPECT_EQ(w.ReleaseMedium(), 1) << "a file has no tray to open";
  w.CloseWriters(0);

  // The same files are checked under both sets of names, the plain one and Joliet, and then byte
  // for byte from the extracted copy.
  EXPECT_EQ(XorrisoFiles(disc), ExpectedPaths(files, false));
  EXPECT_EQ(IsoinfoJolietFiles(disc), ExpectedPaths(files, true));
  ASSERT_TRUE(Extract(disc, dir / "back"));
  EXPECT_EQ(ReadTree(dir / "back"), files);
  const std::string info = RunTool({"isoinfo", "-d", "-i", disc.string()});
  // The plain volume name is limited to capitals, digits and underscores, so "Trip 2024" is stored
  // as TRIP_2024.
  EXPECT_NE(info.find("Volume id: TRIP_2024"), std::string::npos) << info;
  // Only the first part of the disc is compared, as long as the image, because the disc file may
  // be longer than what was burnt.
  EXPECT_EQ(picora::test::ReadFile(staging / "Image.iso"),
            picora::test::ReadFile(disc).substr(0, fs::file_size(staging / "Image.iso")))
      << "the disc holds the image as it was built";
  EXPECT_EQ(ReadTree(dir / "source"), files) << "the sources are untouched";
}

// A folder node without an item becomes a plain folder that still holds its children; a
// file node without one is left out.
TEST_F(WizardRecording, NodesWithoutItemsAsTheContentTreeMeansThem) {
  picora::test::WriteFile(dir / "a.jpg", Bytes(3000, 1));
  Node root("Album", true);
  root.Add(std::make_unique<Node>("a.jpg", false, (dir / "a.jpg").string()));
  root.Add(std::make_unique<Node>("no item.jpg", false));
  ScopedRecorders recorders({{"stdio:" + disc.string(), "", 0}});
  MessageWindow window;
  Loaded loaded = LoadRecorder(window.hwnd());
  ASSERT_TRUE(loaded.ok);
  ASSERT_EQ(loaded.wrapper->CloseWriters(0), 1);
  ASSERT_TRUE(BuildImage(*loaded.wrapper, window, loaded.recorder, {&root}, "X"));
  // The root node itself becomes the folder /Album, and the only file in it is the one whose node
  // had a source path.
  EXPECT_EQ(XorrisoFiles(staging / "Image.iso"), std::vector<std::string>{"/Album/a.jpg"});
}

// Two siblings of one name: the build refuses, starts nothing and keeps no tree, rather than
// leave one of them off the disc.
TEST_F(WizardRecording, SiblingsOfOneNameAreRefusedNotDropped) {
  picora::test::WriteFile(dir / "one" / "Trip.jpg", Bytes(100, 1));
  picora::test::WriteFile(dir / "two" / "Trip.jpg", Bytes(100, 2));
  // This file exists, yet the node named gone.jpg points at nowhere.jpg: the source path decides,
  // not the name or a file of that name nearby.
  picora::test::WriteFile(dir / "gone.jpg", "x");
  struct Case {
    const char* name;
    // A function and not a finished tree, so that each case builds its nodes freshly inside the
    // loop and owns them there.
    std::function<std::unique_ptr<Node>()> tree;
    int error;
  };
  const Case cases[] = {
      {"two files",
       [&] {
         auto root = std::make_unique<Node>("Trip", true);
         root->Add(std::make_unique<Node>("Trip.jpg", false, (dir / "one" / "Trip.jpg").string()));
         root->Add(std::make_unique<Node>("Trip.jpg", false, (dir / "two" / "Trip.jpg").string()));
         return root;
       },
       disc::kErrorInImageOrNoRoot},
      {"a folder and a file",
       [&] {
         auto root = std::make_unique<Node>("Trip", true);
         root->Add(std::make_unique<Node>("Trip.jpg", true))
             ->Add(std::make_unique<Node>("x.jpg", false, (dir / "one" / "Trip.jpg").string()));
         root->Add(std::make_unique<Node>("Trip.jpg", false, (dir / "two" / "Trip.jpg").string()));
         return root;
       },
       disc::kErrorInImageOrNoRoot},
      {"a missing source",
       [&] {
         auto root = std::make_unique<Node>("Trip", true);
         root->Add(std::make_unique<Node>("gone.jpg", false, (dir / "nowhere.jpg").string()));
         return root;
       },
       disc::kErrorSourceUnreadable},
  };
  ScopedRecorders recorders({{"stdio:" + disc.string(), "", 0}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MessageWindow window;
    Loaded loaded = LoadRecorder(window.hwnd());
    ASSERT_TRUE(loaded.ok);
    CBurnerWrapper& w = *loaded.wrapper;
    // LoadRecorder leaves the recorder selected, so it is closed before the image device takes its
    // place.
    ASSERT_EQ(w.CloseWriters(0), 1);
    ASSERT_EQ(w.SelectImageWriter((staging / "Image.iso").string(), loaded.recorder, 0), 1);
    ASSERT_EQ(w.LoadMedium(), 1);
    // Owns the nodes while the request holds only a raw pointer to them, so it must stay alive
    // through StartRecording.
    const auto tree = c.tree();
    CBurnerWrapper::RecordRequest request;
    request.mode = 1;
    request.capacity = disc::kCdImageCapacity;
    request.content = {tree.get()};
    EXPECT_EQ(w.StartRecording(request), 0);
    EXPECT_EQ(w.lastError, c.error);
    EXPECT_FALSE(w.IsRecording());
    // The condition never holds, so the pump can't end early on a first message; whatever was
    // posted by now would show up in the list.
    window.PumpUntil([] { return false; }, 0);
    EXPECT_TRUE(window.messages.empty());
    // A refused build must not leave even an empty image behind, though the image device was
    // already selected and loaded.
    EXPECT_FALSE(fs::exists(staging / "Image.iso"));
  }
}

TEST_F(WizardRecording, AnImageLargerThanItsDiscStartsNothing) {
  MakeTree(dir / "source", 20);
  const auto nodes = NodesOf(dir / "source");
  ScopedRecorders recorders({{"stdio:" + disc.string(), "", 0}});
  MessageWindow window;
  Loaded loaded = LoadRecorder(window.hwnd());
  ASSERT_TRUE(loaded.ok);
  CBurnerWrapper& w = *loaded.wrapper;
  ASSERT_EQ(w.CloseWriters(0), 1);
  ASSERT_EQ(w.SelectImageWriter((staging / "Image.iso").string(), loaded.recorder, 0), 1);
  ASSERT_EQ(w.LoadMedium(), 1);
  int tooLarge = 0;
  CBurnerWrapper::RecordRequest request;
  request.mode = 1;
  // An optional output: set to 1 when the content doesn't fit, which lets a caller tell this
  // refusal from others besides reading lastError.
  request.tooLarge = &tooLarge;
  // Far too small for twenty files, while the other tests pass kCdImageCapacity; the size is thus
  // compared before the thread starts.
  request.capacity = 40;
  request.content = Pointers(nodes);
  EXPECT_EQ(w.StartRecording(request), 0);
  EXPECT_EQ(tooLarge, 1);
  EXPECT_EQ(w.lastError, disc::kErrorImageTooLarge);
  EXPECT_FALSE(w.IsRecording());
}

// The image has a fixed name: it goes only into a folder that is the user's alone.
TEST_F(WizardRecording, TheImageGoesOnlyIntoAPrivateWritableFolder) {
  const std::string other = disc::MakeImageFolder();
  ASSERT_FALSE(other.empty());
  EXPECT_NE(fs::path(other), staging) << "a new folder each time";
  // Read, write and search for the owner and nothing for anyone else, which is mode 0700.
  EXPECT_EQ(fs::status(other).permissions(), fs::perms::owner_all);
  picora::test::WriteFile(dir / "a file", "x");
  fs::create_directories(dir / "shared");
  // Set explicitly, since the umask would otherwise take write permission away from the new folder
  // and the case would test nothing.
  fs::permissions(dir / "shared", fs::perms::all, fs::perm_options::replace);
  const struct {
    const char* name;
    fs::path image;
  } cases[] = {
      {"a folder that is missing", dir / "missing" / "Image.iso"},
      {"below a file", dir / "a file" / "Image.iso"},
      {"a folder anyone may write", dir / "shared" / "Image.iso"},
  };
  ScopedRecorders recorders({{"stdio:" + disc.string(), "", 0}});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CBurnerWrapper w;
    ASSERT_EQ(w.Initialize(), 1);
    // The refusal comes at selection, before a medium is loaded or any content is given.
    EXPECT_EQ(w.SelectImageWriter(c.image.string(), 1, 0), 0);
    EXPECT_EQ(w.lastError, disc::kErrorOpenWriter);
    EXPECT_FALSE(fs::exists(c.image));
  }
  // The case below a file must not replace that file with a folder to make room for the image.
  EXPECT_EQ(picora::test::ReadFile(dir / "a file"), "x");
}

// An abort, or the wrapper going while it records, stops the thread: a failed step is
// reported at once, the job's last message follows and no thread is left.
TEST_F(WizardRecording, AnAbortOrTheWrappersEndStopsTheRecording) {
  // 3 << 20 is 3145728 bytes, which fills 1536 sectors of 2048 bytes.
  picora::test::WriteFile(dir / "source" / "big.bin", Bytes(3 << 20, 5));
  const auto nodes = NodesOf(dir / "source");
  for (const bool viaDestructor : {false, true}) {
    SCOPED_TRACE(viaDestructor ? "the wrapper goes" : "AbortRecording");
    // The first round leaves a partly written disc, so the second one starts again from a blank.
    fs::remove(disc);
    ScopedRecorders recorders({{"stdio:" + disc.string(), "", 0}});
    // Declared outside the inner block so that it outlives the wrapper and still receives what the
    // thread posts while the wrapper is being destroyed.
    MessageWindow window;
    // Taken before the wrapper exists, as the number to get back to once it is gone.
    const int threads = foundation::ThreadLib::GetThreadCount();
    {
      Loaded loaded = LoadRecorder(window.hwnd());
      ASSERT_TRUE(loaded.ok);
      CBurnerWrapper& w = *loaded.wrapper;
      ASSERT_EQ(w.CloseWriters(0), 1);
      ASSERT_TRUE(BuildImage(w, window, loaded.recorder, Pointers(nodes), "BIG"));
      window.messages.clear();
      // One time CD speed: the 1,500 sectors take ten seconds, far longer than the abort.
      ASSERT_TRUE(BurnImage(w, loaded.recorder, 1));
      // Waits for the first progress report, so that the abort or the destructor meets a burn that
      // is really running and not one about to start.
      ASSERT_TRUE(window.PumpUntil([&] {
        return std::any_of(window.messages.begin(), window.messages.end(), [](const Posted& p) {
          return p.message == disc::WM_BURN_RECORD_PROGRESS;
        });
      }));
      if (!viaDestructor) {
        ASSERT_EQ(w.AbortRecording(), 1);
        ASSERT_TRUE(window.WaitForJobEnd(disc::WM_BURN_RECORD_DONE));
        ExpectJobMessages(window.messages, disc::WM_BURN_RECORD_PROGRESS, disc::WM_BURN_RECORD_DONE,
                          false);
        EXPECT_EQ(window.messages[window.messages.size() - 2].message, disc::WM_BURN_RECORD_DONE)
            << "the failed step comes before the end";
      }
      // The wrapper goes here, waiting for its thread.
    }
    EXPECT_EQ(foundation::ThreadLib::GetThreadCount(), threads);
    // In this round nobody pumped messages while the wrapper ended, so the job's last message is
    // fetched only now. Its wParam of 0 marks the recording as failed.
    if (viaDestructor) {
      ASSERT_TRUE(window.WaitForJobEnd(disc::WM_BURN_RECORD_DONE));
      EXPECT_EQ(window.messages.back().wParam, 0u);
    }
  }
}

}  // namespace
