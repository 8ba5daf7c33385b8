// The built program and the built device detector as a user starts them, each writing what it
// does to an event log the test reads: a later start with "/detect:<mount>" makes the running
// program open the acquire wizard on that card; the detector, watching, sees a FAT image with
// a camera's DCIM folder being mounted (in the test's own mount namespace, which the programs
// share) and hands it to the running program the same way; a second detector start hands over
// and ends; "--quit" ends the one that watches.
#include <gtest/gtest.h>

#include <QProcess>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "acquire/acquire_wizards.h"
#include "acquire_fixture.h"
#include "frames/acquire_wizard.h"
#include "test_env.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// The pages of a wizard opened on a card: welcome, the card's pictures, output, copy, finish.
constexpr const char* kCardPages = "acquire pages 106 118 119 120 121";

class DetectorProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = picora::test::MakeTempDir("detector");
    log = (dir / "events.log").string();
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all, fs::perm_options::replace);
  }
  void TearDown() override {
    for (auto& process : started)
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(5000);
      }
  }

  QProcessEnvironment Environment(
      const std::vector<std::pair<std::string, std::string>>& extra = {}) const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    environment.insert("PICORA_TEST_EVENT_LOG", QString::fromStdString(log));
    const auto user = [&](const char* name, const fs::path& folder) {
      fs::create_directories(folder);
      environment.insert(name, QString::fromStdString(folder.string()));
    };
    user("PICORA_CONFIG_DIR", dir / "user/config/picora");
    user("XDG_CONFIG_HOME", dir / "user/config");
    user("XDG_DATA_HOME", dir / "user/data");
    user("XDG_CACHE_HOME", dir / "user/cache");
    user("XDG_PICTURES_DIR", dir / "user/Pictures");
    environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((dir / "runtime").string()));
    for (const auto& [name, value] : extra)
      environment.insert(QString::fromStdString(name), QString::fromStdString(value));
    return environment;
  }
  QProcess* Start(const char* program, const std::vector<std::string>& args,
                  const std::vector<std::pair<std::string, std::string>>& extra = {}) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(Environment(extra));
    process->setWorkingDirectory(QString::fromStdString(dir.string()));
    QStringList list;
    for (const std::string& arg : args) list << QString::fromStdString(arg);
    process->start(QString::fromStdString((picora::test::ExecutableDir() / program).string()),
                   list);
    EXPECT_TRUE(process->waitForStarted(5000));
    started.push_back(std::move(process));
    return started.back().get();
  }
  int RunToEnd(const char* program, const std::vector<std::string>& args) {
    QProcess* process = Start(program, args);
    EXPECT_TRUE(process->waitForFinished(30000));
    return process->exitCode();
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    const std::string text = picora::test::ReadFile(log);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
  }
  int Count(const std::string& line) const {
    int count = 0;
    for (const std::string& each : Lines()) count += each == line;
    return count;
  }
  // Waits (a bounded poll) until the log has `line` `times` times.
  bool WaitFor(const std::string& line, int times = 1, std::chrono::seconds limit = 60s) const {
    return picora::test::WaitUntil([&] { return Count(line) >= times; }, limit);
  }

  fs::path dir;
  std::string log;
  std::vector<std::unique_ptr<QProcess>> started;
};

TEST_F(DetectorProgram, ADetectStartOpensTheWizardOnThatCard) {
  acquire_test::Mount card;
  acquire_test::MakeCardTree(dir / "tree");
  if (!card.FatImage(dir / "tree", dir / "card.img", dir / "card")) GTEST_SKIP() << card.reason;
  Start("picora", {});
  ASSERT_TRUE(WaitFor("started 1"));
  EXPECT_EQ(RunToEnd("picora", {"/detect:" + card.At().string()}), 0);
  ASSERT_TRUE(WaitFor("acquire wizard " + card.At().string()));
  // On the card's pictures, past the source page.
  EXPECT_TRUE(WaitFor(kCardPages));
}

// A camera named by its model (as the detector names one that is plugged in) opens the
// wizard on the camera the plug-in reaches, past the source page.
TEST_F(DetectorProgram, ACameraNamedByItsModelOpensTheWizardOnIt) {
  acquire_test::MakeCardTree(dir / "camera");
  Start("picora", {}, {{"PICORA_CAMERA_PORT", "disk:" + (dir / "camera").string()}});
  ASSERT_TRUE(WaitFor("started 1"));
  EXPECT_EQ(RunToEnd("picora", {"/detect:wia:Directory Browse"}), 0);
  ASSERT_TRUE(WaitFor("acquire wizard Directory Browse"));
  EXPECT_TRUE(WaitFor(kCardPages));
  // A model no camera plug-in serves leaves the choice to the user.
  EXPECT_EQ(RunToEnd("picora", {"/detect:wia:No Such Camera"}), 0);
}

TEST_F(DetectorProgram, AMountedCardIsHandedToTheRunningProgramAndOneDetectorWatches) {
  Start("picora", {});
  ASSERT_TRUE(WaitFor("started 1"));
  QProcess* detector = Start("picora-devdetect", {});
  ASSERT_TRUE(WaitFor("detector watching"));

  // A second start hands over and ends; the first goes on watching.
  EXPECT_EQ(RunToEnd("picora-devdetect", {}), 0);
  EXPECT_EQ(Count("detector watching"), 1);
  EXPECT_EQ(detector->state(), QProcess::Running);

  // A volume without a camera's folder is nothing to the detector; a card is.
  acquire_test::Mount plain, card;
  if (!plain.Tmpfs(dir / "plain", "1m")) GTEST_SKIP() << plain.reason;
  acquire_test::MakeCardTree(dir / "tree");
  if (!card.FatImage(dir / "tree", dir / "card.img", dir / "card")) GTEST_SKIP() << card.reason;
  const std::string handed = "detector handed /detect:" + card.At().string();
  ASSERT_TRUE(WaitFor(handed));
  ASSERT_TRUE(WaitFor("acquire wizard " + card.At().string()));
  EXPECT_TRUE(WaitFor(kCardPages));
  EXPECT_EQ(Count("detector handed /detect:" + plain.At().string()), 0);
  EXPECT_EQ(Count(handed), 1);

  // "--quit" ends the detector that watches.
  EXPECT_EQ(RunToEnd("picora-devdetect", {"--quit"}), 0);
  ASSERT_TRUE(detector->waitForFinished(30000));
  EXPECT_EQ(detector->exitCode(), 0);
  // With none watching, "--quit" has nothing to end.
  EXPECT_EQ(RunToEnd("picora-devdetect", {"--quit"}), 0);
}

// Tools > Device Detector starts the detector beside the program, which then watches for
// the user.
TEST_F(DetectorProgram, TheProgramsCommandStartsTheDetector) {
  picora::test::ScopedEnv events("PICORA_TEST_EVENT_LOG", log);
  picora::test::ScopedEnv runtime("XDG_RUNTIME_DIR", (dir / "runtime").string());
  acquire::RegisterAcquireWizards();
  ASSERT_NE(AcquireWizardsSlot(), nullptr);
  ASSERT_TRUE(AcquireWizardsSlot()->StartDeviceDetector());
  ASSERT_TRUE(WaitFor("detector watching"));
  EXPECT_EQ(RunToEnd("picora-devdetect", {"--quit"}), 0);
  AcquireWizardsSlot() = nullptr;
}

}  // namespace
