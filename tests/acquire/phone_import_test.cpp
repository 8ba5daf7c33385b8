// The phone-folder import job over real files: JPEGs made by ImageMagick with their dates set
// by exiftool, copied by the job's worker into dated subfolders, remembered in the registry
// and taken again only when new or changed; a pause in the middle of a pass and the resume;
// "remove photos" removing only what was copied whole; copies that fail on a full or
// read-only file system (a tmpfs of the test's own) kept on the phone and tried again.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "acquire/phone/mobile_phone_job.h"
#include "acquire_fixture.h"
#include "browser_window_fixture.h"
#include "platform/file_copy.h"
#include "platform/registry.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using acquire::MobilePhoneImportJob;
using acquire_test::Quoted;
using picora::test::WaitUntil;

constexpr const char* kAppKey = "Software\\PicoraTest\\Phone";

// Counts what the worker tells, from its thread.
struct Sink : acquire::MobilePhoneCopySink {
  std::atomic<int> copied{0};
  std::atomic<int> passes{0};
  void ItemCopied(int n) override { copied = n; }
  void PassDone() override { ++passes; }
};

// Every regular file below `folder`, by its path below it.
std::set<std::string> Tree(const fs::path& folder) {
  std::set<std::string> out;
  if (!fs::exists(folder)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    if (fs::is_regular_file(fs::symlink_status(entry.path())))
      out.insert(fs::relative(entry.path(), folder).string());
  return out;
}

std::string Bytes(const fs::path& path) {
  return picora::test::ReadFile(path);
}

class PhoneImportTest : public browser_test::BrowserWindowFixture {
 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    root = picora::test::MakeTempDir("phone");
    phone = root / "phone";
    fs::create_directories(phone);
  }
  void TearDown() override {
    platform::SetCopyFaultHook({});
    BrowserWindowFixture::TearDown();
  }

  // JPEGs of their own content at the paths below `folder`: one picture by ImageMagick,
  // each copy given its own date by one exiftool run.
  void MakePictures(const fs::path& folder, const std::vector<std::string>& paths) {
    const fs::path base = root / "base.jpg";
    if (!fs::exists(base)) {
      ASSERT_EQ(acquire_test::Run("convert -size 64x48 -seed 7 plasma:fractal -quality 90 " +
                                  Quoted(base)),
                0);
    }
    const fs::path args = root / "exif.args";
    std::ofstream out(args);
    for (const std::string& path : paths) {
      const fs::path file = folder / path;
      fs::create_directories(file.parent_path());
      fs::copy_file(base, file, fs::copy_options::overwrite_existing);
      const int n = ++dated;
      char date[64];
      std::snprintf(date, sizeof date, "2024:%02d:%02d %02d:%02d:%02d", 1 + n / 600 % 12,
                    1 + n / 24 % 28, n % 24, n % 60, (n * 7) % 60);
      out << "-q\n-overwrite_original\n-DateTimeOriginal=" << date << "\n"
          << file.string() << "\n-execute\n";
    }
    out.close();
    ASSERT_EQ(acquire_test::Run("exiftool -@ " + Quoted(args)), 0);
  }
  // Noise that JPEG cannot squeeze: a picture of about `kilobytes`.
  void MakeBigPicture(const fs::path& file, int side) {
    fs::create_directories(file.parent_path());
    ASSERT_EQ(
        acquire_test::Run("convert -size " + std::to_string(side) + "x" + std::to_string(side) +
                          " xc:gray +noise Random -quality 98 " + Quoted(file)),
        0);
  }

  std::unique_ptr<MobilePhoneImportJob> Job(const fs::path& destination, bool remove = false) {
    auto job = std::make_unique<MobilePhoneImportJob>(kAppKey, hub.get());
    job->Settings().sourceFolder = phone.string();
    job->Settings().destinationFolder = destination.string();
    job->Settings().removePhotos = remove ? 1 : 0;
    return job;
  }
  // One whole pass: the scan of everything, the copy, its end.
  void RunPass(MobilePhoneImportJob& job, Sink& sink, bool subfolder) {
    job.PrepareTarget(subfolder);
    job.ScanAll();
    const int before = sink.passes;
    job.StartCopy(&sink);
    ASSERT_TRUE(WaitUntil([&] { return sink.passes > before; }));
    ASSERT_TRUE(WaitUntil([&] { return job.Worker().IsIdle(); }));
  }
  std::string Registry(const std::string& sub, const char* value) {
    HKEY key = nullptr;
    const std::string path =
        std::string(kAppKey) + "\\MobilePhoneSync" + (sub.empty() ? "" : "\\" + sub);
    if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, path.c_str(), platform::KEY_READ,
                               &key) != 0)
      return "<no key>";
    char data[1024] = {};
    DWORD type = 0, size = sizeof data - 1;
    const DWORD rc =
        platform::RegQueryValueEx(key, value, &type, reinterpret_cast<BYTE*>(data), &size);
    platform::RegCloseKey(key);
    return rc == 0 ? std::string(data) : "<no value>";
  }
  // The files a scan subkey records, read back as the next run reads them.
  std::size_t Recorded(const std::string& scan) {
    HKEY key = nullptr;
    const std::string path = std::string(kAppKey) + "\\MobilePhoneSync\\" + scan;
    if (platform::RegOpenKeyEx(platform::HKEY_CURRENT_USER, path.c_str(), platform::KEY_READ,
                               &key) != 0)
      return 0;
    acquire::MobilePhoneScanRecord record;
    record.LoadFiles(key, {});
    platform::RegCloseKey(key);
    return record.KnownCount();
  }

  fs::path root, phone;
  int dated = 0;
};

TEST(PhoneRecordNames, EscapedNamesRoundTripAndNeverHoldTheKeySeparator) {
  for (const std::string name :
       {"plain.jpg", "a\\b.jpg", "100%5C.jpg", "%", "\\\\", "%25%", "名稱.JPG", "x%y"}) {
    const std::string escaped = acquire::EscapeRecordName(name);
    EXPECT_EQ(escaped.find('\\'), std::string::npos) << name;
    EXPECT_EQ(acquire::UnescapeRecordName(escaped), name);
  }
  EXPECT_NE(acquire::EscapeRecordName("a\\b"), acquire::EscapeRecordName("a%5Cb"));
}

TEST_F(PhoneImportTest, TheSecondImportTakesOnlyTheSixteenNewOrChangedOfTwoHundred) {
  std::vector<std::string> paths;
  for (int i = 1; i <= 148; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "DCIM/Camera/IMG_%04d.JPG", i);
    paths.push_back(name);
  }
  for (int i = 1; i <= 50; ++i)
    paths.push_back("DCIM/Screenshots/shot_" + std::to_string(i) + ".jpg");
  // Names the record must keep apart and read back: the store's separator and its escape.
  paths.push_back("DCIM/Camera/a\\b.jpg");
  paths.push_back("DCIM/Camera/100%5C.jpg");
  ASSERT_NO_FATAL_FAILURE(MakePictures(phone, paths));
  picora::test::WriteFile(phone / "DCIM/notes.txt", "not a picture");
  // Links that lead out of the phone folder are not followed.
  const fs::path outside = root / "outside";
  ASSERT_NO_FATAL_FAILURE(MakePictures(outside, {"x1.jpg", "x2.jpg"}));
  fs::create_directory_symlink(outside, phone / "DCIM/elsewhere");
  fs::create_symlink(outside / "x1.jpg", phone / "DCIM/Camera/linked.jpg");

  const fs::path dest = root / "dest";
  fs::create_directories(dest);
  Sink sink;
  fs::path first;
  {
    auto job = Job(dest);
    ASSERT_NO_FATAL_FAILURE(RunPass(*job, sink, true));
    first = job->GetTargetFolder();
    EXPECT_EQ(job->GetCopiedCount(), 200);
    EXPECT_TRUE(job->GetFailedItems().empty());
  }
  EXPECT_EQ(first.parent_path(), dest);
  EXPECT_TRUE(std::regex_match(first.filename().string(), std::regex("[0-9]{8}_[0-9]{6}")))
      << first;
  const std::set<std::string> expected(paths.begin(), paths.end());
  EXPECT_EQ(Tree(first), expected);
  for (const std::string& path : paths) EXPECT_EQ(Bytes(first / path), Bytes(phone / path)) << path;
  EXPECT_EQ(Registry({}, "MobilePhoneDatabase"), "MobilePhoneLastScan1");
  EXPECT_EQ(Registry("MobilePhoneLastScan1", "MobilePhoneFolder"), phone.string());
  EXPECT_EQ(Recorded("MobilePhoneLastScan1"), 200u);

  // Five touched, ten added, one grown.
  std::set<std::string> changed;
  for (int i : {3, 40, 77, 120, 148}) {
    const fs::path file = phone / paths[std::size_t(i - 1)];
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::hours(1));
    changed.insert(paths[std::size_t(i - 1)]);
  }
  std::vector<std::string> added;
  for (int i = 1; i <= 10; ++i) added.push_back("DCIM/Camera/NEW_" + std::to_string(i) + ".JPG");
  ASSERT_NO_FATAL_FAILURE(MakePictures(phone, added));
  changed.insert(added.begin(), added.end());
  {
    const fs::path grown = phone / "DCIM/Screenshots/shot_9.jpg";
    const auto time = fs::last_write_time(grown);
    std::ofstream(grown, std::ios::app) << "more";
    fs::last_write_time(grown, time);  // the same time: only the size tells
    changed.insert("DCIM/Screenshots/shot_9.jpg");
  }
  ASSERT_EQ(changed.size(), 16u);

  const fs::path dest2 = root / "dest2";
  fs::create_directories(dest2);
  fs::path second;
  {
    auto job = Job(dest2);
    ASSERT_NO_FATAL_FAILURE(RunPass(*job, sink, true));
    second = job->GetTargetFolder();
    EXPECT_EQ(job->GetCopiedCount(), 16);
  }
  EXPECT_EQ(Tree(second), changed);
  for (const std::string& path : changed) EXPECT_EQ(Bytes(second / path), Bytes(phone / path));
  EXPECT_EQ(Registry({}, "MobilePhoneDatabase"), "MobilePhoneLastScan2");
  EXPECT_EQ(Registry("MobilePhoneLastScan1", "MobilePhoneFolder"), "<no key>");
  EXPECT_EQ(Recorded("MobilePhoneLastScan2"), 210u);

  // Nothing new: nothing copied, and the run's empty dated folder goes again.
  const fs::path dest3 = root / "dest3";
  fs::create_directories(dest3);
  {
    auto job = Job(dest3);
    ASSERT_NO_FATAL_FAILURE(RunPass(*job, sink, true));
    EXPECT_EQ(job->GetCopiedCount(), 0);
  }
  EXPECT_TRUE(fs::is_empty(dest3));
}

TEST_F(PhoneImportTest, APausedPassResumedCopiesEveryFileOnce) {
  std::vector<std::string> paths;
  for (int i = 1; i <= 60; ++i) paths.push_back("DCIM/P" + std::to_string(i) + ".jpg");
  ASSERT_NO_FATAL_FAILURE(MakePictures(phone, paths));
  const fs::path dest = root / "dest";
  fs::create_directories(dest);

  // The 21st copy waits until the pause has been asked for.
  std::mutex lock;
  std::condition_variable wake;
  std::atomic<int> asked{0};
  bool release = false;
  platform::SetCopyFaultHook([&](const std::string&) {
    if (++asked == 21) {
      std::unique_lock guard(lock);
      wake.wait(guard, [&] { return release; });
    }
    return 0;
  });
  auto job = Job(dest);
  Sink sink;
  job->PrepareTarget(false);
  job->ScanAll();
  job->StartCopy(&sink);
  ASSERT_TRUE(WaitUntil([&] { return asked >= 21; }));
  std::thread pauser([&] { job->Pause(); });
  ASSERT_TRUE(WaitUntil([&] { return job->Worker().IsPauseRequested(); }));
  {
    std::lock_guard guard(lock);
    release = true;
  }
  wake.notify_all();
  pauser.join();
  EXPECT_TRUE(job->Worker().IsIdle());
  EXPECT_EQ(job->GetCopiedCount(), 21);
  EXPECT_EQ(sink.passes, 0);
  EXPECT_EQ(Tree(dest).size(), 21u);

  job->StartCopy(&sink);
  ASSERT_TRUE(WaitUntil([&] { return sink.passes == 1; }));
  EXPECT_EQ(job->GetCopiedCount(), 60);
  const std::set<std::string> expected(paths.begin(), paths.end());
  EXPECT_EQ(Tree(dest), expected);
  for (const std::string& path : paths) EXPECT_EQ(Bytes(dest / path), Bytes(phone / path));
}

// Copies that fail on the destination: none of them is recorded or removed from the phone,
// and the next import takes exactly them.
TEST_F(PhoneImportTest, RemovePhotosRemovesOnlyWholeCopiesAndFailedOnesAreTriedAgain) {
  struct Case {
    const char* name;
    bool readOnly;  // else a small file system that fills up
  };
  for (const Case& c : {Case{"full", false}, Case{"read-only", true}}) {
    SCOPED_TRACE(c.name);
    fs::remove_all(phone);
    fs::create_directories(phone);
    ASSERT_NO_FATAL_FAILURE(MakePictures(phone, {"DCIM/K1.jpg", "DCIM/K2.jpg"}));
    // Taken before: known, and so never removed.
    {
      const fs::path before = root / (std::string(c.name) + "-before");
      fs::create_directories(before);
      auto job = Job(before);
      Sink sink;
      ASSERT_NO_FATAL_FAILURE(RunPass(*job, sink, false));
      ASSERT_EQ(job->GetCopiedCount(), 2);
    }
    ASSERT_NO_FATAL_FAILURE(MakePictures(phone, {"DCIM/S1.jpg", "DCIM/S2.jpg"}));
    for (const char* big : {"DCIM/B1.jpg", "DCIM/B2.jpg", "DCIM/B3.jpg"})
      ASSERT_NO_FATAL_FAILURE(MakeBigPicture(phone / big, 600));
    ASSERT_GT(fs::file_size(phone / "DCIM/B1.jpg"), 200u * 1024);
    const fs::path pristine = root / (std::string(c.name) + "-pristine");
    fs::copy(phone, pristine, fs::copy_options::recursive);

    const fs::path small = root / (std::string(c.name) + "-small");
    acquire_test::Mount mount;
    const bool mounted = mount.Tmpfs(small, "128k");
    std::set<std::string> expectCopied;
    if (!c.readOnly) expectCopied = {"DCIM/S1.jpg", "DCIM/S2.jpg"};
    if (!mounted) {
      // Without a file system of our own the disk refuses as that one would.
      fs::create_directories(small);
      platform::SetCopyFaultHook([&](const std::string& target) {
        if (c.readOnly) return EROFS;
        return target.find("/B") != std::string::npos ? ENOSPC : 0;
      });
    }
    std::set<std::string> failedNames;
    {
      auto job = Job(small, true);
      Sink sink;
      job->PrepareTarget(false);
      job->ScanAll();
      if (mounted && c.readOnly) {
        fs::create_directories(small / "DCIM");
        ASSERT_TRUE(mount.MakeReadOnly()) << mount.reason;
      }
      job->StartCopy(&sink);
      ASSERT_TRUE(WaitUntil([&] { return sink.passes == 1; }));
      ASSERT_TRUE(WaitUntil([&] { return job->Worker().IsIdle(); }));
      EXPECT_EQ(job->GetCopiedCount(), int(expectCopied.size()));
      for (const std::string& line : job->GetFailedItems())
        failedNames.insert(fs::path(line.substr(0, line.find(": "))).filename().string());
    }
    platform::SetCopyFaultHook({});
    const std::set<std::string> expectFailed =
        c.readOnly ? std::set<std::string>{"B1.jpg", "B2.jpg", "B3.jpg", "S1.jpg", "S2.jpg"}
                   : std::set<std::string>{"B1.jpg", "B2.jpg", "B3.jpg"};
    EXPECT_EQ(failedNames, expectFailed);
    // Only whole copies stand at the destination, and only their sources are gone.
    EXPECT_EQ(Tree(small), expectCopied);
    for (const std::string& path : expectCopied)
      EXPECT_EQ(Bytes(small / path), Bytes(pristine / path));
    std::set<std::string> left = Tree(pristine);
    for (const std::string& path : expectCopied) left.erase(path);
    EXPECT_EQ(Tree(phone), left);
    mount.Unmount();

    // The next import, to a roomy folder that already has a picture of one of the names:
    // exactly the failed files, the clash under the next free name.
    const fs::path roomy = root / (std::string(c.name) + "-roomy");
    picora::test::WriteFile(roomy / "DCIM/B1.jpg", "already here");
    {
      auto job = Job(roomy, true);
      Sink sink;
      ASSERT_NO_FATAL_FAILURE(RunPass(*job, sink, false));
      EXPECT_EQ(job->GetCopiedCount(), int(failedNames.size()));
      EXPECT_TRUE(job->GetFailedItems().empty());
    }
    EXPECT_EQ(Bytes(roomy / "DCIM/B1.jpg"), "already here");
    EXPECT_EQ(Bytes(roomy / "DCIM/B1_2.jpg"), Bytes(pristine / "DCIM/B1.jpg"));
    for (const std::string& name : failedNames) {
      if (name == "B1.jpg") continue;
      EXPECT_EQ(Bytes(roomy / "DCIM" / name), Bytes(pristine / "DCIM" / name));
    }
    EXPECT_EQ(Tree(phone), (std::set<std::string>{"DCIM/K1.jpg", "DCIM/K2.jpg"}));
  }
}

}  // namespace
