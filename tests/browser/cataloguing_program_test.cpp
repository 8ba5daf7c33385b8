// The built program cataloguing folders as a user starts it, many times over one catalog:
// three programs starting at once on a catalog not made yet, each on a folder of its own; and
// starts killed (SIGKILL, as kill -9 kills) while they catalogue, with new pictures arriving
// before every start. Every picture gets its row, read back by the independent DBF reader.
#include <gtest/gtest.h>
#include <signal.h>

#include <QProcess>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/settings/options_template.h"
#include "platform/registry.h"
#include "test_env.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class CataloguingProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
    dir_ = picora::test::MakeTempDir("cataloguing");
    catalog_ = (dir_ / "catalog").string();
    HKEY key = nullptr;
    ASSERT_EQ(platform::RegCreateKeyEx(platform::HKEY_CURRENT_USER, app::kRegistryRoot, 0,
                                       platform::KEY_ALL_ACCESS, &key),
              ERROR_SUCCESS);
    platform::RegSetValueEx(key, "DBPath", platform::REG_SZ,
                            reinterpret_cast<const BYTE*>(catalog_.c_str()),
                            DWORD(catalog_.size() + 1));
    platform::RegCloseKey(key);
    picture_ = dir_ / "picture.jpg";
    ASSERT_EQ(std::system(("convert -seed 5 -size 160x120 plasma:fractal -quality 85 '" +
                           picture_.string() + "' 2>/dev/null")
                              .c_str()),
              0);
  }
  void TearDown() override {
    for (auto& process : running_)
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(30000);
      }
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, app::kRegistryRoot);
  }

  // A program of its own (its own single-instance channel, `instance`) on `folder`.
  QProcess* Start(const fs::path& folder, const std::string& instance, const std::string& log) {
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("PICORA_TEST_EVENT_LOG", QString::fromStdString(log));
    const fs::path runtime = dir_ / ("runtime-" + instance);
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
    process->setProcessEnvironment(environment);
    process->setWorkingDirectory(QString::fromStdString(dir_.string()));
    process->start(QString::fromStdString((picora::test::ExecutableDir() / "picora").string()),
                   {QString::fromStdString(folder.string())});
    EXPECT_TRUE(process->waitForStarted(30000));
    running_.push_back(std::move(process));
    return running_.back().get();
  }
  static bool WaitFor(const std::string& log, const std::string& part, int seconds) {
    return picora::test::WaitUntil(
        [&] {
          return fs::exists(log) && picora::test::ReadFile(log).find(part) != std::string::npos;
        },
        std::chrono::seconds(seconds));
  }
  // `count` new pictures "<prefix>_<n>.jpg" in `folder`, each its own bytes.
  void AddPictures(const fs::path& folder, const std::string& prefix, int count) {
    fs::create_directories(folder);
    const std::string bytes = picora::test::ReadFile(picture_);
    for (int i = 0; i < count; ++i)
      picora::test::WriteFile(folder / (prefix + "_" + std::to_string(i) + ".jpg"),
                              bytes + prefix + std::to_string(i));
  }
  // The names the asset table holds, as the independent reader reads them.
  std::string Assets() const {
    return picora::test::ReadTableIndependently(catalog_ + "/Asset.dbf");
  }
  static bool HasRow(const std::string& assets, const std::string& name) {
    return assets.find("NAME=" + name + "|") != std::string::npos;
  }
  // How many of a round's forty pictures have their rows.
  int RoundRows(const std::string& prefix) const {
    const std::string assets = Assets();
    int rows = 0;
    for (int i = 0; i < 40; ++i) rows += HasRow(assets, prefix + "_" + std::to_string(i) + ".jpg");
    return rows;
  }
  static void Kill9(QProcess* process) {
    ::kill(pid_t(process->processId()), SIGKILL);
    process->waitForFinished(60000);
  }

  fs::path dir_, picture_;
  std::string catalog_;
  std::vector<std::unique_ptr<QProcess>> running_;
};

// Ten rounds of three programs started at once on a catalog folder that does not exist yet,
// each on a folder of its own: every program catalogues its folder, so every picture of the
// round has its row.
TEST_F(CataloguingProgram, ThreeProgramsOnAFreshCatalogEachCatalogueTheirFolder) {
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(catalog_);
    std::vector<QProcess*> programs;
    std::vector<std::string> logs;
    for (int p = 0; p < 3; ++p) {
      const std::string prefix = "r" + std::to_string(round) + "p" + std::to_string(p);
      AddPictures(dir_ / prefix, prefix, 12);
      logs.push_back((dir_ / (prefix + ".log")).string());
    }
    for (int p = 0; p < 3; ++p)
      programs.push_back(Start(dir_ / ("r" + std::to_string(round) + "p" + std::to_string(p)),
                               std::to_string(p), logs[std::size_t(p)]));
    for (int p = 0; p < 3; ++p)
      EXPECT_TRUE(WaitFor(logs[std::size_t(p)], "job finished", 180))
          << picora::test::ReadFile(logs[std::size_t(p)]);
    for (QProcess* program : programs) Kill9(program);
    running_.clear();
    const std::string assets = Assets();
    for (int p = 0; p < 3; ++p) {
      const std::string prefix = "r" + std::to_string(round) + "p" + std::to_string(p);
      int rows = 0;
      for (int i = 0; i < 12; ++i)
        rows += HasRow(assets, prefix + "_" + std::to_string(i) + ".jpg");
      EXPECT_EQ(rows, 12) << prefix << "\n" << picora::test::ReadFile(logs[std::size_t(p)]);
    }
  }
}

// Rounds of a start killed while it catalogues, forty new pictures before each: every start
// catalogues what is new (the round's pictures get rows before the kill, however the starts
// before it ended), and a last start that runs to the end leaves every picture with its row.
// Every other start is killed at a random moment, whatever it was doing.
TEST_F(CataloguingProgram, AStartAfterAKilledOneCataloguesTheNewFiles) {
  const fs::path folder = dir_ / "arriving";
  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string prefix = "n" + std::to_string(round);
    AddPictures(folder, prefix, 40);
    const std::string log = (dir_ / (prefix + ".log")).string();
    QProcess* program = Start(folder, "killed", log);
    if (round % 2 == 1) {
      // Killed at a random point of its start: at once (making or repairing the catalog,
      // listing) or once a random number of the round's pictures have their rows. The next
      // start still catalogues this round's pictures with its own.
      const int rows = int(random() % 41);
      if (rows > 0) {
        EXPECT_TRUE(picora::test::WaitUntil([&] { return RoundRows(prefix) >= rows; }, 180s))
            << picora::test::ReadFile(log);
      }
      Kill9(program);
      running_.clear();
      continue;
    }
    ASSERT_TRUE(WaitFor(log, "browse listed", 120)) << picora::test::ReadFile(log);
    // Killed once a random number (at least one) of the round's pictures have their rows.
    const int rows = 1 + int(random() % 40);
    EXPECT_TRUE(picora::test::WaitUntil([&] { return RoundRows(prefix) >= rows; }, 180s))
        << "the start catalogued too little\n"
        << picora::test::ReadFile(log);
    Kill9(program);
    running_.clear();
  }
  const std::string log = (dir_ / "last.log").string();
  Start(folder, "last", log);
  ASSERT_TRUE(WaitFor(log, "job finished", 300)) << picora::test::ReadFile(log);
  Kill9(running_.back().get());
  const std::string assets = Assets();
  for (int round = 0; round < 12; ++round)
    for (int i = 0; i < 40; ++i) {
      const std::string name = "n" + std::to_string(round) + "_" + std::to_string(i) + ".jpg";
      EXPECT_TRUE(HasRow(assets, name)) << name;
    }
}

// A folder holding a link to itself ("selfdir -> .") and a sub-folder holding a link back
// to it, opened by the program under its own path and through each link, and catalogued with
// what it shows each time: every picture has one row, and no folder row is made for a path
// through a link.
TEST_F(CataloguingProgram, PicturesSeenThroughALinkToTheirFolderHaveOneRow) {
  const fs::path folder = dir_ / "linked";
  AddPictures(folder, "s", 6);
  AddPictures(folder / "sub", "u", 2);
  fs::create_directory_symlink(".", folder / "selfdir");
  fs::create_directory_symlink("..", folder / "sub" / "up");
  const std::vector<fs::path> opened = {folder, folder / "selfdir", folder / "sub" / "up",
                                        folder / "selfdir" / "sub" / "up" / "selfdir"};
  for (std::size_t start = 0; start < opened.size(); ++start) {
    SCOPED_TRACE(opened[start].string());
    const std::string log = (dir_ / ("linked" + std::to_string(start) + ".log")).string();
    QProcess* program = Start(opened[start], "linked", log);
    ASSERT_TRUE(WaitFor(log, "job finished", 180)) << picora::test::ReadFile(log);
    Kill9(program);
    running_.clear();
  }
  const std::string assets = Assets();
  for (int i = 0; i < 6; ++i) {
    const std::string row = "NAME=s_" + std::to_string(i) + ".jpg|";
    std::size_t rows = 0;
    for (std::size_t at = assets.find(row); at != std::string::npos; at = assets.find(row, at + 1))
      ++rows;
    EXPECT_EQ(rows, 1u) << row << "\n" << assets;
  }
  const std::string folders = picora::test::ReadTableIndependently(catalog_ + "/Folder.dbf");
  EXPECT_EQ(folders.find("NAME=selfdir|"), std::string::npos) << folders;
  EXPECT_EQ(folders.find("NAME=up|"), std::string::npos) << folders;
}

}  // namespace
