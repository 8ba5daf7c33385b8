// The built program with its catalog on a file system of 3 MB (a tmpfs mounted for the test;
// where none can be mounted the test is skipped and says why): browsing a folder of many
// pictures fills the disk while they are catalogued. The program tells the user once, stops
// cataloguing and goes on running; the asset table stays readable by the independent reader
// at the end; and the next start opens the catalog with nothing to repair.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/settings/options_template.h"
#include "catalog/storage/error_log.h"
#include "platform/registry.h"
#include "resources/strings.h"
#include "test_env.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Passed to resources::LoadString. The loaded text is used only up to its "%s", since the
// program's log holds the text with that place filled in.
constexpr unsigned kTextDiskFull = 22903;

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
int Count(const std::string& text, const std::string& part) {
  int seen = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++seen;
  return seen;
}

// Only the catalog lives on the small disk_. The pictures and logs go straight into dir_, so they
// take none of the 3 MB.
class FullDiskProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    // Settings left under this key by an earlier run would reach the started program, so the key
    // is deleted here and again in TearDown.
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
    dir_ = picora::test::MakeTempDir("fulldisk");
    disk_ = dir_ / "disk";
    fs::create_directories(disk_);
    // GTEST_SKIP returns from SetUp at once. TearDown still runs, and mounted_, still false, keeps
    // it from unmounting anything.
    if (::mount("tmpfs", disk_.c_str(), "tmpfs", 0, "size=3m") != 0)
      GTEST_SKIP() << "no 3 MB tmpfs can be mounted here (" << std::strerror(errno)
                   << "): the full disk needs a small file system of its own";
    // Set right after the mount, so that a failing ASSERT further down still leaves TearDown to
    // unmount.
    mounted_ = true;
    catalog_ = (disk_ / "catalog").string();
    HKEY key = nullptr;
    ASSERT_EQ(platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, app::kRegistryRoot, 0,
                                       platform::KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    // The size counts the terminating null, as REG_SZ data requires.
    platform::RegSetValueEx(key, "DBPath", platform::REG_SZ,
                            reinterpret_cast<const BYTE*>(catalog_.c_str()),
                            DWORD(catalog_.size() + 1));
    platform::RegCloseKey(key);
  }
  void TearDown() override {
    // The unmount must come before remove_all, which cannot remove a directory that is a mount
    // point. MNT_DETACH detaches it even while a process still has files open there.
    if (mounted_) ::umount2(disk_.c_str(), MNT_DETACH);
    std::error_code ec;
    fs::remove_all(dir_, ec);
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
  }

  // Each process gets a log of its own, so a wait on one run can't be met by lines from another.
  // The caller owns the process, and destroying a QProcess that still runs kills it. A failed
  // start is only an EXPECT, so the pointer comes back either way.
  std::unique_ptr<QProcess> Start(const QStringList& args, const std::string& log) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("PICORA_TEST_EVENT_LOG", QString::fromStdString(log));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(QString::fromStdString(dir_.string()));
    process->start(QString::fromStdString((picora::test::ExecutableDir() / "picora").string()),
                   args);
    EXPECT_TRUE(process->waitForStarted(5000));
    return process;
  }
  // Reads the whole log again every 50 ms until the text appears or the time is up. With 0 seconds
  // it returns false without reading.
  static bool WaitFor(const std::string& log, const std::string& part, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (picora::test::ReadFile(log).find(part) != std::string::npos) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  // A second instance started with /kill asks the running one to end. Both must finish within 15
  // seconds, and the first with exit code 0, so a crash on the way out fails the test.
  void Kill(QProcess& program) {
    std::unique_ptr<QProcess> kill = Start({"/kill"}, (dir_ / "kill.log").string());
    EXPECT_TRUE(kill->waitForFinished(15000));
    EXPECT_TRUE(program.waitForFinished(15000));
    EXPECT_EQ(program.exitCode(), 0);
  }

  fs::path dir_, disk_;
  std::string catalog_;
  bool mounted_ = false;
};

TEST_F(FullDiskProgram, AFullDiskIsToldOnceCataloguingStopsAndTheNextStartRepairsNothing) {
  // Pictures enough that their rows and thumbnails cannot fit beside the new catalog.
  const fs::path pictures = dir_ / "pictures";
  fs::create_directories(pictures);
  // One generated picture is copied 699 times, which is far quicker than 700 runs of convert. The
  // names run from p0000.jpg to p0699.jpg, and the checks on the asset table rely on both ends.
  const fs::path first = pictures / "p0000.jpg";
  ASSERT_EQ(std::system(("convert -seed 3 -size 320x240 plasma:fractal -quality 90 '" +
                         first.string() + "' 2>/dev/null")
                            .c_str()),
            0);
  for (int i = 1; i < 700; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "p%04d.jpg", i);
    fs::copy_file(first, pictures / name);
  }
  const std::string full = resources::LoadString(kTextDiskFull);
  // Without a "%s" in the text, find gives npos and substr keeps the whole string.
  const std::string fullStart = full.substr(0, full.find("%s"));

  const std::string log = (dir_ / "first.log").string();
  std::unique_ptr<QProcess> program = Start({QString::fromStdString(pictures.string())}, log);
  ASSERT_TRUE(WaitFor(log, "message " + fullStart, 120)) << picora::test::ReadFile(log);
  // Still running, and told once however many writes the full disk refused.
  std::this_thread::sleep_for(2s);
  EXPECT_EQ(program->state(), QProcess::Running);
  EXPECT_EQ(Count(picora::test::ReadFile(log), "message " + fullStart), 1);
  // The program has to be gone before the table is read, so that the reader sees what was left on
  // the disk and not a file in use.
  Kill(*program);

  const std::string assets = picora::test::ReadTableIndependently(catalog_ + "/Asset.dbf");
  // "Traceback" is how Python heads an uncaught exception, so its absence means the reader got
  // through the table.
  EXPECT_EQ(assets.find("Traceback"), std::string::npos) << assets.substr(0, 2000);
  EXPECT_NE(assets.find("NAME=p0000.jpg|"), std::string::npos) << "some pictures were catalogued";
  // Together with the line above this shows a partial catalogue: the first name is there, the last
  // is not. The closing "|" makes the match end with the name.
  EXPECT_EQ(assets.find("NAME=p0699.jpg|"), std::string::npos) << "not all of them";

  const std::string errors = catalog::ErrorLogPath();
  // Only what the next start adds to the error log matters. With 500 bytes before and 620 after,
  // just the last 120 are searched for "repaired".
  const std::size_t before = fs::exists(errors) ? picora::test::ReadFile(errors).size() : 0;
  const std::string next = (dir_ / "next.log").string();
  std::unique_ptr<QProcess> again = Start({}, next);
  ASSERT_TRUE(WaitFor(next, "tip of the day", 60)) << picora::test::ReadFile(next);
  // The newline in the pattern keeps a longer number that begins with the same digits from
  // matching.
  EXPECT_NE(picora::test::ReadFile(next).find("catalog 622\n"), std::string::npos)
      << picora::test::ReadFile(next);
  EXPECT_EQ(picora::test::ReadFile(next).find("catalog notice"), std::string::npos);
  const std::string logged = fs::exists(errors) ? picora::test::ReadFile(errors) : std::string();
  // substr throws when its start lies past the end, so min covers a log that is now shorter than
  // before.
  EXPECT_EQ(logged.substr(std::min(before, logged.size())).find("repaired"), std::string::npos);
  Kill(*again);
}

}  // namespace
