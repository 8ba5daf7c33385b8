// The image file operations: rotation in place (lossless for JPEG through the encoder's
// transform, else decode, turn and encode), automatic exposure in place and the still-image
// test, checked against independent tools (jpegtran, djpeg, exiftool, ImageMagick) and
// against every way the rewrite can be interrupted.
#include "plugins/image/file_operations.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "foundation/util/message_box.h"
#include "imaging/colour/levels.h"
#include "imaging/dib.h"
#include "imaging/rotate_flip.h"
#include "plugins/image/file_replace.h"
#include "plugins/image/image.h"
#include "plugins/plugin.h"
#include "plugins/plugin_manager.h"
#include "test_env.h"

namespace picora::test {
namespace {

namespace fs = std::filesystem;
using imaging::Dib;

int Shell(const std::string& command) {
  return std::system((command + " >/dev/null 2>&1").c_str());
}

std::string Output(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

std::string Quote(const fs::path& path) {
  return "'" + path.string() + "'";
}

// Page `page` of a file decoded at 24 bits, or an empty record.
std::unique_ptr<Dib> Decode(const fs::path& path, int page = 0) {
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

// Rows of two pictures of one size and depth, byte for byte.
bool SamePixels(const Dib& a, const Dib& b) {
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() ||
      a.GetBitCount() != b.GetBitCount())
    return false;
  const size_t used = size_t(a.GetWidth()) * size_t(a.GetBitCount()) / 8;
  for (int y = 0; y < a.GetHeight(); ++y)
    if (std::memcmp(a.RowFromTop(y), b.RowFromTop(y), used) != 0) return false;
  return true;
}

// The files of a folder apart from `except`: what a failed rewrite must not leave behind.
std::vector<std::string> OtherFiles(const fs::path& folder, const fs::path& except) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path() != except) names.push_back(e.path().filename());
  return names;
}

// A progress function that stops at its n-th call (0: never).
struct StopAt {
  int n = 0;
  int calls = 0;
  static int32_t Report(void* self, int32_t, int32_t) {
    auto* s = static_cast<StopAt*>(self);
    return ++s->calls == s->n ? 0 : 1;
  }
};

int FailingRename(const char*, const char*) {
  errno = EXDEV;
  return -1;
}

class FileOperations : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_ = std::make_unique<plugins::PlugInManager>(&store_);
    plugins::InitRecord record;
    record.applicationFolder = ExecutableDir().string();
    record.quiet = true;
    manager_->Initialize(record);
    manager_->RegisterPlugIns(-1);
    plugins::Image::SetPlugInManager(manager_.get());
    dir_ = MakeTempDir("fileops");
  }
  void TearDown() override {
    plugins::SetReplaceRenameForTesting(nullptr);
    foundation::SetMessageBoxHook(nullptr);
    plugins::Image::SetPlugInManager(nullptr);
  }

  // A copy of a fixture, made writable.
  fs::path Copy(const std::string& fixture, const std::string& name) {
    const fs::path to = dir_ / name;
    fs::copy_file(DataPath("plugins/" + fixture), to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_write, fs::perm_options::add);
    return to;
  }

  // photo.jpg (48 x 32) lying on its side, with its pixel dimensions recorded.
  fs::path SidewaysJpeg(const std::string& name) {
    const fs::path file = Copy("photo.jpg", name);
    EXPECT_EQ(Shell("exiftool -q -overwrite_original -Orientation#=6 -ExifImageWidth=48 "
                    "-ExifImageHeight=32 " +
                    Quote(file)),
              0);
    return file;
  }

  plugins::RotateRequest Request(const fs::path& file, unsigned angle) {
    plugins::RotateRequest request;
    request.path = file.string();
    request.image = std::make_shared<plugins::Image>(file.c_str());
    request.angle = angle;
    return request;
  }

  plugins::MemorySettingsStore store_;
  std::unique_ptr<plugins::PlugInManager> manager_;
  fs::path dir_;
};

// "YYYY:MM:DD hh:mm:ss\n" then one to three digits of sub-seconds and a line end.
// (No std::regex: GCC 12 warns inside it under the sanitizer build.)
bool LooksLikeExifStampWithSubSeconds(const std::string& s) {
  const std::string shape = "dddd:dd:dd dd:dd:dd\n";
  if (s.size() < shape.size() + 2 || s.size() > shape.size() + 4 || s.back() != '\n') return false;
  for (size_t i = 0; i < shape.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(s[i])) != 0;
    if (shape[i] == 'd' ? !digit : s[i] != shape[i]) return false;
  }
  for (size_t i = shape.size(); i + 1 < s.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// The user turns the picture as it shows, upright by its tag: a quarter turn of a sideways
// photo (stored turned a quarter back) turns the stored pixels by a half, in one transform.
TEST_F(FileOperations, QuarterTurnOfAJpegIsLosslessEvenAfterTheEncoderWasUnloaded) {
  const fs::path file = SidewaysJpeg("turn.jpg");
  const fs::path theirs = dir_ / "theirs.jpg";
  ASSERT_EQ(Shell("jpegtran -rotate 180 -perfect -copy all -outfile " + Quote(theirs) + " " +
                  Quote(file)),
            0);
  int index = -1;
  plugins::IE_PlugIn* encoder = manager_->FindEncoderById(PI_FORMAT_JPG, &index);
  ASSERT_NE(encoder, nullptr);
  encoder->Unload();
  ASSERT_EQ(encoder->module, nullptr);

  ASSERT_TRUE(plugins::RotateImageFile(Request(file, 90)));
  const std::string ours = Output("djpeg -pnm " + Quote(file));
  ASSERT_FALSE(ours.empty());
  EXPECT_EQ(ours, Output("djpeg -pnm " + Quote(theirs)));
  EXPECT_EQ(Output("exiftool -s -s -s -n -Orientation -ImageWidth -ImageHeight -ExifImageWidth "
                   "-ExifImageHeight -Software -DateTimeOriginal " +
                   Quote(file)),
            "1\n48\n32\n48\n32\nZav Systems 數碼成像\n2004:10:06 12:34:56\n");
  // Now, to the second, and its milliseconds.
  // DateTime is exiftool's ModifyDate.
  const std::string stamp = Output("exiftool -s -s -s -ModifyDate -SubSecTime " + Quote(file));
  EXPECT_TRUE(LooksLikeExifStampWithSubSeconds(stamp)) << stamp;
  EXPECT_EQ(OtherFiles(dir_, file), std::vector<std::string>{"theirs.jpg"});
}

// Turns that go through decoding: every page of the file, its metadata kept and set upright.
TEST_F(FileOperations, DecodedTurnsRewriteEveryPageWithItsMetadata) {
  struct Case {
    const char* fixture;
    unsigned angle;
    bool allowLossless;
    int pages;
  };
  const Case cases[] = {
      {"rgb.png", 90, true, 1},
      {"pages.tif", 270, true, 3},
      {"photo.jpg", 90, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fixture << " " << c.angle);
    const fs::path file =
        Copy(c.fixture, std::string("turn.") + fs::path(c.fixture).extension().string().substr(1));
    ASSERT_EQ(Shell("exiftool -q -overwrite_original -Orientation#=6 "
                    "-DateTimeOriginal='2004:10:06 12:34:56' " +
                    Quote(file)),
              0);
    std::vector<std::unique_ptr<Dib>> before;
    for (int i = 0; i < c.pages; ++i) before.push_back(Decode(file, i));
    plugins::RotateRequest request = Request(file, c.angle);
    request.allowLossless = c.allowLossless;
    ASSERT_TRUE(plugins::RotateImageFile(request));

    plugins::Image after(file.c_str());
    ASSERT_EQ(after.GetPageCount(), c.pages);
    for (int i = 0; i < c.pages; ++i) {
      const std::unique_ptr<Dib> turned(imaging::RotateDib(before[size_t(i)].get(), int(c.angle)));
      const std::unique_ptr<Dib> read = Decode(file, i);
      ASSERT_TRUE(read) << i;
      ASSERT_EQ(read->GetWidth(), turned->GetWidth()) << i;
      ASSERT_EQ(read->GetHeight(), turned->GetHeight()) << i;
      if (std::string(c.fixture) != "photo.jpg") {
        EXPECT_TRUE(SamePixels(*read, *turned)) << i;
      }
    }
    EXPECT_EQ(Output("exiftool -s -s -s -n -Orientation -DateTimeOriginal " + Quote(file)),
              "1\n2004:10:06 12:34:56\n");
    EXPECT_EQ(OtherFiles(dir_, file), std::vector<std::string>{});
    fs::remove(file);
  }
}

// A quarter turn of a photo in any of the eight orientations turns the picture as it shows
// (upright by its tag), by the lossless transform and by decoding alike, and leaves it
// saying Orientation 1: the turned upright picture of red, green over blue, yellow quarters.
TEST_F(FileOperations, EveryOrientationTurnsAsItShows) {
  for (int o = 1; o <= 8; ++o) {
    for (bool lossless : {true, false}) {
      SCOPED_TRACE(testing::Message() << "orientation " << o << (lossless ? " lossless" : ""));
      const fs::path file = Copy("orientation/o" + std::to_string(o) + ".jpg", "turn.jpg");
      plugins::RotateRequest request = Request(file, 90);
      request.allowLossless = lossless;
      ASSERT_TRUE(plugins::RotateImageFile(request));
      EXPECT_EQ(Output("exiftool -s -s -s -n -Orientation " + Quote(file)), "1\n");
      const std::unique_ptr<Dib> read = Decode(file);
      ASSERT_TRUE(read);
      ASSERT_EQ(read->GetWidth(), 48);
      ASSERT_EQ(read->GetHeight(), 64);
      const struct {
        int x, y, r, g, b;
      } quarters[] = {
          {12, 16, 0, 0, 255}, {36, 16, 255, 0, 0}, {12, 48, 255, 255, 0}, {36, 48, 0, 255, 0}};
      for (const auto& q : quarters) {
        const uint8_t* px = read->RowFromTop(q.y) + q.x * 3;
        EXPECT_TRUE(std::abs(px[2] - q.r) < 40 && std::abs(px[1] - q.g) < 40 &&
                    std::abs(px[0] - q.b) < 40)
            << q.x << "," << q.y << ": " << int(px[2]) << " " << int(px[1]) << " " << int(px[0]);
      }
      fs::remove(file);
    }
  }
}

TEST_F(FileOperations, FreeAngleTurnNeverTakesTheLosslessPath) {
  const fs::path file = Copy("photo.jpg", "free.jpg");
  ASSERT_TRUE(plugins::RotateImageFile(Request(file, 45)));
  // The whole turned picture on a larger canvas: about 57 x 57 for 48 x 32.
  const std::string size = Output("identify -format '%w %h' " + Quote(file));
  int w = 0, h = 0;
  ASSERT_EQ(std::sscanf(size.c_str(), "%d %d", &w, &h), 2) << size;
  EXPECT_GE(w, 55);
  EXPECT_GE(h, 55);
  EXPECT_LE(std::abs(w - h), 1);
}

TEST_F(FileOperations, ReadOnlyFilesStayReadOnly) {
  for (bool lossless : {true, false}) {
    SCOPED_TRACE(lossless);
    const fs::path file = Copy("photo.jpg", "locked.jpg");
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);
    const std::string before = ReadFile(file);
    plugins::RotateRequest request = Request(file, 90);
    request.allowLossless = lossless;
    ASSERT_TRUE(plugins::RotateImageFile(request));
    EXPECT_NE(ReadFile(file), before);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    fs::remove(file);
  }
}

// A rewrite stopped at any point, or whose final rename fails, leaves the file as it was and
// nothing beside it.
TEST_F(FileOperations, AnInterruptedRewriteLeavesTheFileAsItWas) {
  struct Case {
    const char* fixture;
    unsigned angle;
    bool lossless;
  };
  const Case cases[] = {{"photo.jpg", 90, true},
                        {"rgb.png", 90, true},
                        {"pages.tif", 270, true},
                        {"pages.tif", 30, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fixture << " " << c.angle);
    const fs::path file = Copy(c.fixture, c.fixture);
    const std::string before = ReadFile(file);
    int stops = 0;
    for (int n = 1;; ++n) {
      StopAt stop{n};
      plugins::RotateRequest request = Request(file, c.angle);
      request.progress = StopAt::Report;
      request.progressContext = &stop;
      const bool done = plugins::RotateImageFile(request);
      ASSERT_EQ(OtherFiles(dir_, file), std::vector<std::string>{}) << n;
      if (stop.calls < n) {
        // It never reached the n-th report: the whole rewrite ran.
        ASSERT_TRUE(done);
        break;
      }
      if (done) {
        // A last report whose answer comes too late to stop anything.
        ASSERT_NE(ReadFile(file), before) << n;
        WriteFile(file, before);
        continue;
      }
      ++stops;
      ASSERT_EQ(ReadFile(file), before) << "stopped at report " << n;
    }
    EXPECT_GT(stops, 1);

    WriteFile(file, before);
    plugins::SetReplaceRenameForTesting(FailingRename);
    EXPECT_FALSE(plugins::RotateImageFile(Request(file, c.angle)));
    plugins::SetReplaceRenameForTesting(nullptr);
    EXPECT_EQ(ReadFile(file), before);
    EXPECT_EQ(OtherFiles(dir_, file), std::vector<std::string>{});
    fs::remove(file);
  }
}

TEST_F(FileOperations, DamagedOrMissingFilesAreRefusedUntouched) {
  const std::string whole = ReadFile(DataPath("plugins/pages.tif"));
  const fs::path file = dir_ / "damaged.tif";
  WriteFile(file, whole.substr(0, whole.size() / 3));
  EXPECT_FALSE(plugins::RotateImageFile(Request(file, 90)));
  EXPECT_EQ(ReadFile(file), whole.substr(0, whole.size() / 3));
  EXPECT_FALSE(plugins::RotateImageFile(Request(dir_ / "missing.jpg", 90)));
  plugins::RotateRequest empty;
  EXPECT_FALSE(plugins::RotateImageFile(empty));
  EXPECT_EQ(OtherFiles(dir_, file), std::vector<std::string>{});
}

// A process killed at any moment of a rewrite leaves the old picture or the new one, whole.
TEST_F(FileOperations, AKilledRewriteLeavesAWholePicture) {
  const fs::path file = Copy("photo.jpg", "killed.jpg");
  const std::string original = ReadFile(file);
  std::mt19937 random(5);
  for (int round = 0; round < 12; ++round) {
    WriteFile(file, original);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      for (bool lossless = true;; lossless = !lossless) {
        plugins::RotateRequest request = Request(file, 90);
        request.allowLossless = lossless;
        plugins::RotateImageFile(request);
      }
    }
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + random() % 40000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    const std::string warnings = Output("djpeg -pnm " + Quote(file) + " 2>&1 >/dev/null");
    EXPECT_EQ(warnings, "") << "round " << round;
    EXPECT_EQ(Shell("djpeg -pnm " + Quote(file)), 0) << "round " << round;
  }
}

TEST_F(FileOperations, AutoExposureAsksFirstAndKeepsMetadataAndPages) {
  std::vector<std::string> asked;
  int answer = 7;  // No
  foundation::SetMessageBoxHook([&](const foundation::MessageBoxRequest& r) {
    asked.push_back(r.text);
    return answer;
  });
  for (const char* fixture : {"pages.tif", "rgb.png"}) {
    SCOPED_TRACE(fixture);
    const fs::path file = Copy(fixture, fixture);
    ASSERT_EQ(Shell("exiftool -q -overwrite_original -DateTimeOriginal='2004:10:06 12:34:56' " +
                    Quote(file)),
              0);
    const std::string before = ReadFile(file);
    answer = 7;
    asked.clear();
    EXPECT_FALSE(plugins::AutoExposeFileInPlace(
        file.string(), std::make_shared<plugins::Image>(file.c_str()), nullptr, nullptr));
    EXPECT_EQ(asked,
              std::vector<std::string>{"This is going to replace your original.  Are you sure?"});
    EXPECT_EQ(ReadFile(file), before);

    plugins::Image original(file.c_str());
    const int pages = original.GetPageCount();
    std::vector<std::unique_ptr<Dib>> expected;
    for (int i = 0; i < pages; ++i) {
      const std::unique_ptr<Dib> page = Decode(file, i);
      ASSERT_TRUE(page);
      expected.emplace_back(imaging::AutoLevelsDib(page.get(), 0, 0.5));
    }
    answer = foundation::IDYES;
    ASSERT_TRUE(plugins::AutoExposeFileInPlace(
        file.string(), std::make_shared<plugins::Image>(file.c_str()), nullptr, nullptr));
    plugins::Image after(file.c_str());
    ASSERT_EQ(after.GetPageCount(), pages);
    for (int i = 0; i < pages; ++i) {
      const std::unique_ptr<Dib> read = Decode(file, i);
      ASSERT_TRUE(read);
      EXPECT_TRUE(SamePixels(*read, *expected[size_t(i)])) << i;
    }
    EXPECT_NE(ReadFile(file), before);
    EXPECT_EQ(Output("exiftool -s -s -s -DateTimeOriginal " + Quote(file)),
              "2004:10:06 12:34:56\n");
    EXPECT_EQ(OtherFiles(dir_, file), std::vector<std::string>{});
    fs::remove(file);
  }
}

TEST_F(FileOperations, StillImagesAreImagesWithPixelsNotOfTheVideoDecoder) {
  // The test decoder under the video decoder's name.
  const fs::path video = dir_ / "do_vuzir.AZU";
  fs::copy_file(fs::path(PICORA_TEST_PLUGIN_DIR) / "id_good.apl", video);
  ASSERT_TRUE(manager_->RegisterPlugInFile(plugins::kDecoder, video.string()));
  WriteFile(dir_ / "clip.tst", std::string("TST1") + char(2) + char(1) + "ab");
  WriteFile(dir_ / "notes.txt", "not a picture");
  WriteFile(dir_ / "empty.jpg", "");

  const struct {
    fs::path path;
    bool still;
  } cases[] = {
      {DataPath("plugins/photo.jpg"), true}, {DataPath("plugins/pages.tif"), true},
      {DataPath("plugins/anim.gif"), true},  {dir_ / "clip.tst", false},
      {dir_ / "notes.txt", false},           {dir_ / "empty.jpg", false},
      {dir_ / "missing.png", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plugins::IsStillImageFile(c.path.string()), c.still) << c.path;
}

}  // namespace
}  // namespace picora::test
