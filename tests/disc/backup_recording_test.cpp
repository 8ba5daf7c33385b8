// The catalog backup's recording: files added one by one to the image of a new session,
// the previous session carried over, and the session recorded synchronously with progress.
#include <gtest/gtest.h>

#include <algorithm>

#include "disc/recording/burner_codes.h"
#include "disc/recording/burner_wrapper.h"
#include "disc_fixture.h"
#include "foundation/threads/thread_lib.h"
#include "platform/utf8.h"
#include "test_env.h"

namespace {

using namespace disc_test;
using disc::CBurnerWrapper;

// Keeps what the recording reports so that a test can look at it after Record has returned. The
// two vectors grow together, so one index finds a position and the text that came with it. With
// its default values it never asks for a stop.
struct Progress {
  std::vector<int> positions;
  std::vector<std::string> texts;  // "" for none
  // The default of 1000 lies past the range of 100 that the callback expects, so a recording runs
  // to its end unless a test lowers it.
  int stopAt = 1000;               // the first position at or past it answers 0
  bool stopped = false;

  // Static because Record takes a plain function and a separate user pointer; the object comes
  // back through that pointer and has to outlive the recording.
  static int Callback(void* user, int position, int range, const char* text) {
    auto* self = static_cast<Progress*>(user);
    EXPECT_EQ(range, 100);
    self->positions.push_back(position);
    self->texts.push_back(text ? text : "");
    // The stop is asked for once: later calls answer 1 again, so a recorder that forgot the first
    // 0 would run on to the end and fail the test.
    if (!self->stopped && position >= self->stopAt) {
      self->stopped = true;
      return 0;
    }
    return 1;
  }
};

// Gives each test a folder of its own. The disc is an ordinary file in it, reached through a
// "stdio:" address, and other programs can read it once the writers are closed.
struct BackupRecording : ::testing::Test {
  void SetUp() override {
    foundation::ThreadLib::Init();
    dir = picora::test::MakeTempDir("backup");
    disc = dir / "disc.iso";
  }
  // A disc whose first session holds "Backup 2023/old N.jpg".
  FileSet MakeFirstSession() {
    // The keys are paths from the disc's root with forward slashes, the form ReadTree's result is
    // compared in.
    FileSet old;
    for (int i = 0; i < 3; ++i) {
      const std::string name = "Backup 2023/old " + std::to_string(i) + ".jpg";
      // Sizes of 4000, 4100 and 4200 bytes and a different second argument for each file: contents
      // that changed places would not compare equal.
      old[name] = Bytes(4000 + std::size_t(i) * 100, unsigned(100 + i));
      picora::test::WriteFile(dir / "first" / name, old[name]);
    }
    EXPECT_TRUE(disc_test::MakeFirstSession(disc, dir / "first", "FIRST"));
    return old;
  }
  // New files for the backup, of `size` bytes each.
  FileSet MakeNewFiles(int count, std::size_t size) {
    // The keys are bare names and the files lie in "new"; a test that puts them in a folder of the
    // disc adds that folder to the key itself.
    FileSet files;
    for (int i = 0; i < count; ++i) {
      const std::string name = "new " + std::to_string(i) + ".jpg";
      files[name] = Bytes(size, unsigned(200 + i));
      picora::test::WriteFile(dir / "new" / name, files[name]);
    }
    return files;
  }
  fs::path dir, disc;
};

TEST_F(BackupRecording, ASecondSessionKeepsTheFirstOnesFiles) {
  const FileSet old = MakeFirstSession();
  const FileSet added = MakeNewFiles(3, 6000);
  ScopedRecorders recorders({{"stdio:" + disc.string(), "", 0}});
  MessageBoxes boxes;
  Loaded loaded = LoadRecorder();
  ASSERT_TRUE(loaded.ok);
  CBurnerWrapper& w = *loaded.wrapper;
  ASSERT_EQ(w.CreateImageRoot(), 1);
  // Starts at the opposite of the expected answer, so a call that answers 1 without writing its
  // result is noticed.
  int blank = 1;
  ASSERT_EQ(w.IsMediumBlank(blank), 1);
  ASSERT_EQ(blank, 0);
  // Comes before the files are added: the old session's tree has to be in the image for the new
  // session to carry it over.
  ASSERT_EQ(w.ImportLastSession(), 1);
  std::string volume;
  ASSERT_EQ(w.GetVolumeName(volume), 1);
  EXPECT_EQ(volume, "FIRST");
  int contains = 0;
  ASSERT_EQ(w.ImageContains("\\Backup 2023\\old 1.jpg", contains), 1);
  EXPECT_EQ(contains, 1) << "the previous session's files are in the new tree";
  for (const auto& [name, bytes] : added) {
    std::string path = "Backup 2024\\" + name;
    ASSERT_EQ(w.AddFileToImage((dir / "new" / name).string(), path, 100), 1) << w.lastError;
    // The path is passed by reference and rewritten: given without a leading backslash, it comes
    // back with one.
    EXPECT_EQ(path, "\\Backup 2024\\" + name);
  }
  DWORD estimate = 0, free = 0;
  ASSERT_EQ(w.GetImageSize(estimate), 1);
  ASSERT_EQ(w.GetFreeSpace(free), 1);
  // The 100 is the reserve each file above was added with, so the finished tree still has to leave
  // that much room.
  EXPECT_LE(estimate + 100, free);
  ASSERT_EQ(w.PrepareImage("ignored on an appended session", 0), 1);
  const disc::CDiscToc& toc = w.GetTargetToc();
  ASSERT_EQ(toc.SessionTot(), 3) << "the old session, the new one, the open one";
  ASSERT_TRUE(toc.SessionGet(1)->NeedProcessing());
  // Three files of 6000 bytes take three sectors of 2048 each, nine in all, so the content alone
  // is far below the shortest track.
  EXPECT_EQ(toc.SessionGet(1)->tracks[0].length, disc::kMinimumTrackSectors)
      << "a short session is lengthened to the shortest track";
  EXPECT_EQ(toc.SessionGet(1)->tracks[0].start, toc.SessionGet(2)->address);

  Progress progress;
  ASSERT_EQ(w.Record(&Progress::Callback, &progress), 1) << w.lastError;
  EXPECT_TRUE(boxes.texts.empty());
  // The shortest run possible has four calls: 6, then 9 with BURN2, then 90 with BURN3, then 100.
  ASSERT_GE(progress.positions.size(), 4u);
  EXPECT_EQ(progress.positions.front(), 6);
  EXPECT_EQ(progress.positions[1], 9);
  EXPECT_EQ(progress.texts[1], "BURN2");
  EXPECT_EQ(progress.positions.back(), 100);
  const auto burn3 = std::find(progress.texts.begin(), progress.texts.end(), "BURN3");
  ASSERT_NE(burn3, progress.texts.end());
  const std::size_t after = std::size_t(burn3 - progress.texts.begin());
  EXPECT_EQ(progress.positions[after], 90);
  // BURN3 at index k has one entry after it, at k + 1, so the size is k + 2.
  EXPECT_EQ(after + 2, progress.positions.size()) << "then only the end";
  // The copy's positions rise from 9 to at most 94.
  EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.begin() + long(after)));
  // Both checks end before the BURN3 entry, because its 90 may be lower than the last position of
  // the copy.
  EXPECT_LE(progress.positions[after - 1], 94);
  EXPECT_EQ(w.GetTargetToc().SessionTot(), 3) << "read again: two closed sessions, one open";
  w.CloseWriters(0);

  EXPECT_EQ(XorrisoSessionCount(disc), 2);
  ASSERT_TRUE(Extract(disc, dir / "back"));
  // The old files are expected beside the new ones: the second session's tree has to show both.
  // The new keys get forward slashes although the files were added with backslashes.
  FileSet expected = old;
  for (const auto& [name, bytes] : added) expected["Backup 2024/" + name] = bytes;
  EXPECT_EQ(ReadTree(dir / "back"), expected);
}

// A recording stopped by the callback is no recording: the backup records a unit only when
// Record answers 1, so an unfinished disc is never counted as written.
TEST_F(BackupRecording, AStopAskedByTheCallbackAnswersZeroWithItsCode) {
  const FileSet old = MakeFirstSession();
  // Each file takes 147 sectors, together 588. At single CD speed, 75 sectors a second, that is
  // nearly eight seconds of recording, long enough for the stop to land in the middle.
  const FileSet added = MakeNewFiles(4, 300000);
  ScopedRecorders recorders({{"stdio:" + disc.string(), "", 0}});
  MessageBoxes boxes;
  Loaded loaded = LoadRecorder();
  ASSERT_TRUE(loaded.ok);
  CBurnerWrapper& w = *loaded.wrapper;
  // Builds the image from a new root each time it is called, so the second recording starts from
  // the same steps as the first and leans on nothing left over from the stopped one.
  auto prepare = [&] {
    ASSERT_EQ(w.CreateImageRoot(), 1);
    ASSERT_EQ(w.ImportLastSession(), 1);
    for (const auto& [name, bytes] : added) {
      std::string path = "\\Backup 2024\\" + name;
      ASSERT_EQ(w.AddFileToImage((dir / "new" / name).string(), path, 0), 1);
    }
    ASSERT_EQ(w.PrepareImage("", 0), 1);
  };
  prepare();
  // At one time CD speed the session takes seconds: the callback sees it go step by step.
  ASSERT_EQ(w.SetWriteSpeed(1), 1);
  Progress stop;
  // Past the opening positions 6 and 9 and well below 90, so the stop falls while the data is
  // being copied.
  stop.stopAt = 30;
  EXPECT_EQ(w.Record(&Progress::Callback, &stop), 0);
  EXPECT_EQ(w.lastError, disc::kErrorRecordingStopped);
  EXPECT_TRUE(stop.stopped);
  EXPECT_TRUE(boxes.texts.empty()) << "a stop is asked for, not a failure to report";
  EXPECT_EQ(XorrisoSessionCount(disc), 1);
  EXPECT_EQ(XorrisoFiles(disc).size(), old.size()) << "the stopped session is not on the disc";

  // The disc takes the session when asked again.
  ASSERT_EQ(w.SetWriteSpeed(80), 1);
  prepare();
  Progress full;
  ASSERT_EQ(w.Record(&Progress::Callback, &full), 1) << w.lastError;
  w.CloseWriters(0);
  EXPECT_EQ(XorrisoSessionCount(disc), 2);
  // The sum is right because old and new files lie in different folders and none replaces another.
  EXPECT_EQ(XorrisoFiles(disc).size(), old.size() + added.size());
}

// A step that fails is reported by its message box and answers 0 with its code: the
// backup does not count the unit.
TEST_F(BackupRecording, AFailedRecordingAnswersZero) {
  MakeFirstSession();
  MakeNewFiles(2, 5000);
  // The image's writer reads ahead as soon as the session is prepared, up to its buffer (2 MB):
  // a first file larger than that holds it back until the recording starts, so the second
  // file is surely gone before it is read.
  picora::test::WriteFile(dir / "new" / "new 0.jpg", Bytes(4 << 20, 200));
  ScopedRecorders recorders({{"stdio:" + disc.string(), "", 0}});
  MessageBoxes boxes;
  Loaded loaded = LoadRecorder();
  ASSERT_TRUE(loaded.ok);
  CBurnerWrapper& w = *loaded.wrapper;
  ASSERT_EQ(w.CreateImageRoot(), 1);
  ASSERT_EQ(w.ImportLastSession(), 1);
  std::string a = "\\x\\new 0.jpg", b = "\\x\\new 1.jpg";
  ASSERT_EQ(w.AddFileToImage((dir / "new" / "new 0.jpg").string(), a, 0), 1);
  ASSERT_EQ(w.AddFileToImage((dir / "new" / "new 1.jpg").string(), b, 0), 1);
  // Has to succeed while both sources still exist, so that the failure comes from Record and not
  // from the preparation.
  ASSERT_EQ(w.PrepareImage("", 0), 1);
  // The source goes before its bytes are read: the image cannot be made whole.
  fs::remove(dir / "new" / "new 1.jpg");
  Progress progress;
  EXPECT_EQ(w.Record(&Progress::Callback, &progress), 0);
  EXPECT_EQ(w.lastError, disc::kErrorRecordingFailed);
  ASSERT_EQ(boxes.texts.size(), 1u);
  // Searching backwards from position 0 can match only at the start, so this compares the
  // beginning of the message and leaves its ending open.
  EXPECT_EQ(boxes.texts[0].rfind("刻錄到光碟出錯。 ", 0), 0u) << boxes.texts[0];
  w.CloseWriters(0);
  EXPECT_EQ(XorrisoSessionCount(disc), 1);
}

// The label of a first session reaches both volume descriptors cleaned: control characters
// gone, cut to Joliet's sixteen characters and to the ISO 9660 descriptor's 32 bytes, never
// inside a character.
TEST_F(BackupRecording, AFirstSessionTakesACleanedLabel) {
  const FileSet added = MakeNewFiles(1, 3000);
  const struct {
    const char* label;
    // The first label loses its tab, its control character and its line end, then is cut after
    // sixteen characters. The second is cut earlier: its characters take three bytes each, so ten
    // make 30 bytes and an eleventh would make 33, over the 32 of the ISO 9660 descriptor. The
    // Joliet label is expected to stop at the same ten.
    const char* joliet;
  } cases[] = {
      {"\tBackup\x01 2024 of the family catalog\n", "Backup 2024 of t"},
      {"家庭相簿備份二〇二四年十二月的目錄", "家庭相簿備份二〇二四"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.joliet);
    // The label is taken only by a first session, so the disc of the round before has to go. In
    // the first round there is no file, which remove accepts.
    fs::remove(disc);
    ScopedRecorders recorders({{"stdio:" + disc.string(), "", 0}});
    Loaded loaded = LoadRecorder();
    ASSERT_TRUE(loaded.ok);
    CBurnerWrapper& w = *loaded.wrapper;
    ASSERT_EQ(w.CreateImageRoot(), 1);
    std::string path = "new 0.jpg";
    ASSERT_EQ(w.AddFileToImage((dir / "new" / "new 0.jpg").string(), path, 0), 1);
    ASSERT_EQ(w.PrepareImage(c.label, 0), 1);
    // Recording without a callback is allowed: nothing is reported and nothing can ask for a stop.
    ASSERT_EQ(w.Record(nullptr, nullptr), 1) << w.lastError;
    w.CloseWriters(0);
    const std::string bytes = picora::test::ReadFile(disc);
    // The two descriptors read below are sectors 16 and 17, so the file must reach past the end of
    // sector 17 before they are indexed.
    ASSERT_GT(bytes.size(), 18u * 2048);
    // The volume identifier begins at byte 40 of the descriptor and is 32 bytes long, filled up
    // with spaces that are stripped before the check.
    std::string pvd = bytes.substr(16 * 2048 + 40, 32);
    while (!pvd.empty() && pvd.back() == ' ') pvd.pop_back();
    EXPECT_TRUE(platform::utf8::IsValid(pvd)) << pvd;
    std::u16string joliet;
    for (std::size_t i = 0; i < 32; i += 2) {
      // Joliet stores its units high byte first. The casts matter for bytes from 0x80 up: in
      // U+5BB6 the low byte B6 would be negative as a signed char and would overwrite the high
      // byte with ones.
      const char16_t unit = char16_t((unsigned char)bytes[17 * 2048 + 40 + i] << 8 |
                                     (unsigned char)bytes[17 * 2048 + 41 + i]);
      joliet.push_back(unit);
    }
    while (!joliet.empty() && joliet.back() == u' ') joliet.pop_back();
    std::string jolietUtf8;
    for (char16_t unit : joliet) platform::utf8::Encode(unit, jolietUtf8);
    EXPECT_EQ(jolietUtf8, c.joliet);
    ASSERT_TRUE(Extract(disc, dir / "back"));
    EXPECT_EQ(ReadTree(dir / "back"), added);
    // Otherwise the next round would read this round's extracted files along with its own.
    fs::remove_all(dir / "back");
  }
}

TEST_F(BackupRecording, FoldersOfTheLastSessionAreFoundByTheStartOfTheirName) {
  picora::test::WriteFile(dir / "first" / "Backup 2023" / "a.jpg", "a");
  picora::test::WriteFile(dir / "first" / "My Backup" / "b.jpg", "b");
  picora::test::WriteFile(dir / "first" / "Backup.txt", "c");
  ASSERT_TRUE(disc_test::MakeFirstSession(disc, dir / "first", "FIRST"));
  ScopedRecorders recorders({{"stdio:" + disc.string(), "", 0}});
  Loaded loaded = LoadRecorder();
  ASSERT_TRUE(loaded.ok);
  const struct {
    const char* prefix;
    // "Backup" finds the folder "Backup 2023". "ackup" is inside two folder names but starts
    // neither, "Backup." starts only the name of a file, and "backup" differs in case.
    int found;
  } cases[] = {{"Backup", 1}, {"My", 1}, {"ackup", 0}, {"Backup.", 0}, {"backup", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    int found = -1;
    ASSERT_EQ(loaded.wrapper->FindFolderInLastSession(c.prefix, found), 1);
    EXPECT_EQ(found, c.found);
  }
}

// AddFileToImage: folders made on the way, the caller's path prefixed, and nothing left
// behind by an addition that is refused.
TEST_F(BackupRecording, FilesAreAddedWholeOrNotAtAll) {
  picora::test::WriteFile(dir / "x.jpg", Bytes(5000, 1));
  picora::test::WriteFile(dir / "big.jpg", Bytes(800 * 2048, 2));
  // The last number limits the disc to 600 sectors; big.jpg needs 800 for its bytes alone, while
  // x.jpg needs three.
  ScopedRecorders recorders({{"stdio:" + disc.string(), "", 600}});
  Loaded loaded = LoadRecorder();
  ASSERT_TRUE(loaded.ok);
  CBurnerWrapper& w = *loaded.wrapper;
  std::string path = "a\\b\\x.jpg";
  EXPECT_EQ(w.AddFileToImage((dir / "x.jpg").string(), path, 0), 0) << "no image root yet";
  EXPECT_EQ(w.lastError, disc::kErrorInImageOrNoRoot);
  ASSERT_EQ(w.CreateImageRoot(), 1);
  ASSERT_EQ(w.AddFileToImage((dir / "x.jpg").string(), path, 0), 1);
  EXPECT_EQ(path, "\\a\\b\\x.jpg");
  DWORD size = 0;
  // The size with one file in the tree is the measure that each refusal below is compared with.
  ASSERT_EQ(w.GetImageSize(size), 1);
  const struct {
    const char* name;
    std::string source, path;
    // Room that must stay free, in sectors. With 590 of 600 kept, too little is left for x.jpg and
    // the tree. With 601 the reserve exceeds the disc: the type is unsigned, so a plain 600 - 601
    // would wrap to 4294967295 and let the file in.
    DWORD reserve;
    int error;
  } cases[] = {
      {"the same path again", (dir / "x.jpg").string(), "\\a\\b\\x.jpg", 0,
       disc::kErrorInImageOrNoRoot},
      {"a file where a folder should be", (dir / "x.jpg").string(), "\\a\\b\\x.jpg\\y.jpg", 0,
       disc::kErrorInImageOrNoRoot},
      {"a path that climbs", (dir / "x.jpg").string(), "\\c\\..\\d.jpg", 0,
       disc::kErrorInImageOrNoRoot},
      {"a source that is missing", (dir / "missing.jpg").string(), "\\m\\n\\missing.jpg", 0,
       disc::kErrorSourceUnreadable},
      {"a source that is a folder", dir.string(), "\\m\\folder", 0, disc::kErrorSourceUnreadable},
      {"a file larger than the room", (dir / "big.jpg").string(), "\\big\\big.jpg", 0,
       disc::kErrorNoRoom},
      {"room kept free", (dir / "x.jpg").string(), "\\kept\\x.jpg", 590, disc::kErrorNoRoom},
      {"a reserve larger than the disc", (dir / "x.jpg").string(), "\\kept\\x.jpg", 601,
       disc::kErrorNoRoom},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A copy, because the call takes the path by reference and may rewrite it, while the cases are
    // constant.
    std::string p = c.path;
    EXPECT_EQ(w.AddFileToImage(c.source, p, c.reserve), 0);
    EXPECT_EQ(w.lastError, c.error);
    DWORD now = 0;
    ASSERT_EQ(w.GetImageSize(now), 1);
    EXPECT_EQ(now, size) << "the tree is as it was";
    // The folders are looked for as well as the files: "\m" would stay behind if the way to a
    // missing source were made and not taken back.
    for (const char* gone : {"\\m", "\\big", "\\kept", "\\c", "\\a\\b\\x.jpg\\y.jpg"}) {
      int in = 1;
      ASSERT_EQ(w.ImageContains(gone, in), 1);
      EXPECT_EQ(in, 0) << gone;
    }
  }
  // The middle path has no leading backslash and is found all the same.
  for (const char* there : {"\\a", "a\\b", "\\a\\b\\x.jpg"}) {
    int in = 0;
    ASSERT_EQ(w.ImageContains(there, in), 1);
    EXPECT_EQ(in, 1) << there;
  }
}

// The room each file is checked against comes from the tree's own count, which must never
// fall below what libisofs makes of it, nor lie far above.
TEST_F(BackupRecording, TheRoomCheckNeverUnderestimatesTheImage) {
  const FileSet files = MakeTree(dir / "source", 200);
  ScopedRecorders recorders({{"stdio:" + disc.string(), "", 0}});
  Loaded loaded = LoadRecorder();
  ASSERT_TRUE(loaded.ok);
  CBurnerWrapper& w = *loaded.wrapper;
  ASSERT_EQ(w.CreateImageRoot(), 1);
  for (const auto& [relative, bytes] : files) {
    std::string path = relative;
    // The set's keys use forward slashes, the image's paths backslashes.
    std::replace(path.begin(), path.end(), '/', '\\');
    ASSERT_EQ(w.AddFileToImage((dir / "source" / relative).string(), path, 0), 1) << relative;
  }
  DWORD estimate = 0;
  // Has to be asked before PrepareImage, while the answer is still the tree's own count; the exact
  // length is read afterwards from the prepared session.
  ASSERT_EQ(w.GetImageSize(estimate), 1);
  ASSERT_EQ(w.PrepareImage("X", 0), 1);
  const DWORD exact = w.GetTargetToc().SessionGet(0)->tracks[0].length;
  // A track lengthened to the minimum would say nothing about the size of the image, and the
  // comparison below would be empty.
  ASSERT_GT(exact, disc::kMinimumTrackSectors) << "the tree is larger than the shortest track";
  EXPECT_GE(estimate, exact);
  // For an exact length of 1000 sectors the estimate may be at most 1000 + 250 + 64 = 1314.
  EXPECT_LE(estimate, exact + exact / 4 + 64);
}

// Bad inputs of every kind: each is refused with its code and leaves the user's files as
// they were.
TEST_F(BackupRecording, BadInputsAreRefusedAndLeaveTheSourcesAlone) {
  const FileSet sources = MakeNewFiles(3, 4000);
  picora::test::WriteFile(dir / "big" / "big.jpg", Bytes(300 * 2048, 9));
  fs::create_directories(dir / "content");
  picora::test::WriteFile(dir / "content" / "a.txt", "alpha");
  ASSERT_TRUE(disc_test::MakeFirstSession(dir / "closed.iso", dir / "content", "CLOSED"));
  const std::string closedBytes = picora::test::ReadFile(dir / "closed.iso");
  ReadOnlyDisc closed(dir / "closed.iso");
  const std::string blank = "stdio:" + (dir / "blank.iso").string();
  const struct {
    const char* name;
    disc::RecorderAddress recorder;
    std::function<int(CBurnerWrapper&)> act;  // the refused call's result
    int error;
  } cases[] = {
      {"a full medium: the file does not fit",
       {blank, "", 200},
       [&](CBurnerWrapper& w) {
         // The result is not looked at here: without a root the addition would fail with
         // kErrorInImageOrNoRoot, and the check of the code would show it.
         w.CreateImageRoot();
         std::string p = "big.jpg";
         return w.AddFileToImage((dir / "big" / "big.jpg").string(), p, 0);
       },
       disc::kErrorNoRoom},
      {"a full medium: the image does not fit",
       {blank, "", 200},
       [&](CBurnerWrapper& w) {
         // Answers -1 when a step before the tested one fails, so that a broken setup is not taken
         // for the expected refusal, which is 0.
         if (!w.CloseWriters(0) ||
             !w.SelectImageWriter((dir / "img" / "Image.iso").string(), 1, 0) || !w.LoadMedium())
           return -1;
         const auto nodes = NodesOf(dir / "big");
         CBurnerWrapper::RecordRequest request;
         request.mode = 1;
         request.capacity = 200;
         request.content = Pointers(nodes);
         return w.StartRecording(request);
       },
       disc::kErrorImageTooLarge},
      {"a missing source file",
       {blank, "", 0},
       [&](CBurnerWrapper& w) {
         w.CreateImageRoot();
         std::string p = "gone.jpg";
         return w.AddFileToImage((dir / "new" / "gone.jpg").string(), p, 0);
       },
       disc::kErrorSourceUnreadable},
      {"an unwritable image folder",
       {blank, "", 0},
       [&](CBurnerWrapper& w) {
         w.CloseWriters(0);
         // The folder asked for lies beneath a regular file, so it cannot be made by any user,
         // whatever the permissions.
         return w.SelectImageWriter((dir / "new" / "new 0.jpg" / "Image.iso").string(), 1, 0);
       },
       disc::kErrorOpenWriter},
      {"a closed disc asked to append",
       {closed.Address(), "", 0},
       [&](CBurnerWrapper& w) {
         int open = 1;
         if (!w.CreateImageRoot() || !w.IsLastSessionOpen(open) || open) return -1;
         return w.PrepareImage("", 0);
       },
       disc::kErrorImageTooLarge},
      {"erasing a disc that cannot be rewritten",
       {closed.Address(), "", 0},
       [&](CBurnerWrapper& w) { return w.Erase(1); },
       disc::kErrorNotErasable},
  };
  fs::create_directories(dir / "img");
  fs::permissions(dir / "img", fs::perms::owner_all, fs::perm_options::replace);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedRecorders recorders({c.recorder});
    MessageBoxes boxes;
    MessageWindow window;
    Loaded loaded = LoadRecorder(window.hwnd());
    ASSERT_TRUE(loaded.ok);
    EXPECT_EQ(c.act(*loaded.wrapper), 0);
    EXPECT_EQ(loaded.wrapper->lastError, c.error);
    EXPECT_FALSE(loaded.wrapper->IsRecording());
    // The wrapper is destroyed before the folders are compared, so anything it writes or removes
    // on its way out is seen too.
    loaded.wrapper.reset();
    EXPECT_EQ(ReadTree(dir / "new"), sources);
    EXPECT_FALSE(fs::exists(dir / "blank.iso")) << "nothing was written";
  }
  // Compared after all the cases: neither the append nor the erase may have changed a byte of the
  // closed disc.
  EXPECT_EQ(picora::test::ReadFile(dir / "closed.iso"), closedBytes);
}

}  // namespace
