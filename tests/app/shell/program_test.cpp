// The built program as a user starts it, twice: a later start hands its arguments to the
// first and ends; "/kill" ends the first only when its windows close; a start during the
// first's start-up waits its turn; a busy program refuses; a killed first instance leaves
// nothing that stops the next; a first instance that never answers cannot hold a later
// start; "/p!" ends with the outcome of its print job. Each program writes what it does to an
// event log the test reads.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QProcess>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/app_paths.h"
#include "platform/folders.h"
#include "resources/strings.h"
#include "test_env.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class Program : public ::testing::Test {
 protected:
  // The programs of each test are a user of their own: their settings, catalog and
  // single-instance channel (the runtime folder, which the test reads too) are the test's, so
  // a program killed by an earlier test leaves nothing that a later one meets.
  void SetUp() override {
    dir = picora::test::MakeTempDir("program");
    log = (dir / "events.log").string();
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    previousRuntime_ = runtime ? runtime : "";
    fs::create_directories(dir / "runtime");
    fs::permissions(dir / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
  }
  void TearDown() override {
    for (auto& process : started) {
      if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(5000);
      }
    }
    setenv("XDG_RUNTIME_DIR", previousRuntime_.c_str(), 1);
  }

  QProcessEnvironment Environment(const std::vector<std::pair<std::string, std::string>>& extra) {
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
    // A browser opened without a folder lists the pictures folder: the user's own.
    user("XDG_PICTURES_DIR", dir / "user/Pictures");
    for (const auto& [name, value] : extra)
      environment.insert(QString::fromStdString(name), QString::fromStdString(value));
    return environment;
  }

  QProcess* Start(const std::vector<std::string>& args,
                  const std::vector<std::pair<std::string, std::string>>& extra = {},
                  const fs::path& cwd = {}) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(Environment(extra));
    process->setWorkingDirectory(QString::fromStdString((cwd.empty() ? dir : cwd).string()));
    QStringList list;
    for (const auto& arg : args) list << QString::fromStdString(arg);
    process->start(QString::fromStdString((picora::test::ExecutableDir() / "picora").string()),
                   list);
    EXPECT_TRUE(process->waitForStarted(5000));
    started.push_back(std::move(process));
    return started.back().get();
  }

  // A start that ends by itself (a later start, or one that only ends another): its exit code.
  int RunToEnd(const std::vector<std::string>& args,
               const std::vector<std::pair<std::string, std::string>>& extra = {},
               const fs::path& cwd = {}) {
    QProcess* process = Start(args, extra, cwd);
    EXPECT_TRUE(process->waitForFinished(15000));
    return process->exitCode();
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::string text = picora::test::ReadFile(log);
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find('\n', at);
      lines.push_back(text.substr(at, end - at));
      at = end == std::string::npos ? text.size() : end + 1;
    }
    return lines;
  }
  int IndexOf(const std::string& line) const {
    const auto lines = Lines();
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i] == line) return int(i);
    return -1;
  }
  int Count(const std::string& line) const {
    int count = 0;
    for (const auto& each : Lines()) count += each == line;
    return count;
  }
  bool WaitFor(const std::string& line, std::chrono::milliseconds limit = 15000ms) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (IndexOf(line) >= 0) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  static bool Ends(QProcess* process, int ms = 15000) {
    return process->waitForFinished(ms) && process->exitStatus() == QProcess::NormalExit;
  }

  fs::path dir;
  std::string log;
  std::vector<std::unique_ptr<QProcess>> started;

 private:
  std::string previousRuntime_;
};

TEST_F(Program, LaterStartHandsOverAbsolutePathsAndKillEndsTheFirst) {
  QProcess* first = Start({});
  ASSERT_TRUE(WaitFor("started 1"));
  ASSERT_TRUE(WaitFor("browser "));  // an empty command line opens a browser

  const fs::path elsewhere = picora::test::MakeTempDir("elsewhere");
  EXPECT_EQ(RunToEnd({"a b.jpg"}, {}, elsewhere), 0);
  const std::string file = (elsewhere / "a b.jpg").string();
  EXPECT_TRUE(WaitFor("viewer open add=0 options=1 " + file));

  EXPECT_EQ(RunToEnd({"/KILL"}), 0);
  ASSERT_TRUE(Ends(first));
  EXPECT_EQ(first->exitCode(), 0);
  const int released = IndexOf("plug-ins released");
  EXPECT_GE(released, 0);
  EXPECT_LT(released, IndexOf("ended"));
  EXPECT_FALSE(fs::exists(app::InstanceSocketPath()));
}

TEST_F(Program, KillLeavesAProgramWhoseWindowRefusedToClose) {
  QProcess* first = Start({}, {{"PICORA_TEST_REFUSE_CLOSE", "1"}});
  ASSERT_TRUE(WaitFor("started 1"));
  EXPECT_EQ(RunToEnd({"/kill"}), 0);
  ASSERT_TRUE(WaitFor("dispatch [cmd-line(\"/kill\")]"));
  EXPECT_FALSE(first->waitForFinished(300));  // still running, its window and work intact
}

TEST_F(Program, StartDuringStartUpRunsAfterTheFirstsOwnCommandLine) {
  const std::string gate = (dir / "gate").string();
  const fs::path own = picora::test::MakeTempDir("own");
  const fs::path handed = picora::test::MakeTempDir("handed");
  QProcess* first = Start({own.string()}, {{"PICORA_TEST_STARTUP_GATE", gate}});
  const auto end = std::chrono::steady_clock::now() + 15s;
  while (!fs::exists(app::InstanceSocketPath()) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(5ms);
  EXPECT_EQ(RunToEnd({handed.string()}), 0);  // answered at once, though not run yet
  EXPECT_EQ(IndexOf("browser " + handed.string()), -1);
  picora::test::WriteFile(gate, "");
  ASSERT_TRUE(WaitFor("browser " + handed.string()));
  EXPECT_LT(IndexOf("browser " + own.string()), IndexOf("browser " + handed.string()));
  EXPECT_EQ(RunToEnd({"/kill"}), 0);
  EXPECT_TRUE(Ends(first));
}

TEST_F(Program, BusyProgramAnswersStringElevenAndNothingElse) {
  Start({}, {{"PICORA_TEST_BUSY", "1"}});
  ASSERT_TRUE(WaitFor("started 1"));
  EXPECT_EQ(RunToEnd({}), 0);
  ASSERT_TRUE(WaitFor("message " + resources::LoadString(11)));
  EXPECT_EQ(Count("browser "), 1);  // the first's own, no second
}

TEST_F(Program, KilledFirstInstanceLeavesNothingThatStopsTheNext) {
  QProcess* crashed = Start({"/tray"});
  ASSERT_TRUE(WaitFor("started 1"));
  crashed->kill();
  ASSERT_TRUE(crashed->waitForFinished(5000));
  ASSERT_TRUE(fs::exists(app::InstanceSocketPath()));  // left behind

  QProcess* first = Start({"/tray"});
  const auto end = std::chrono::steady_clock::now() + 15s;
  while (Count("started 1") < 2 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(5ms);
  ASSERT_EQ(Count("started 1"), 2);
  EXPECT_EQ(RunToEnd({"photo.jpg"}), 0);
  EXPECT_TRUE(WaitFor("viewer open add=0 options=1 " + (dir / "photo.jpg").string()));
  EXPECT_EQ(RunToEnd({"/kill"}), 0);
  EXPECT_TRUE(Ends(first));
}

// "/p!" prints without a window and ends: its exit status says whether the job went through.
// Without a printer the job writes a PDF into the documents folder.
TEST_F(Program, PrintWithoutTheDialogEndsWithTheJobsOutcome) {
  const fs::path home = dir / "home";
  fs::create_directories(home / "Documents");
  ASSERT_EQ(
      std::system(("convert -size 40x30 xc:red '" + (dir / "red.jpg").string() + "'").c_str()), 0);
  const std::vector<std::pair<std::string, std::string>> env = {{"HOME", home.string()}};
  EXPECT_EQ(RunToEnd({"/p!", "red.jpg"}, env), 0);
  std::vector<fs::path> written;
  for (const auto& entry : fs::directory_iterator(home / "Documents"))
    if (entry.path().extension() == ".pdf" && fs::file_size(entry.path()) > 0)
      written.push_back(entry.path());
  EXPECT_EQ(written.size(), 1u) << "the job's document";
  EXPECT_EQ(IndexOf("print failed"), -1);

  // A file that is not there: nothing can be printed, which the status says.
  EXPECT_NE(RunToEnd({"/p!", "missing.jpg"}, env), 0);
  EXPECT_GE(IndexOf("print failed"), 0);
  // A documents folder that cannot take the file: the job cannot start.
  fs::remove_all(home / "Documents");
  EXPECT_NE(RunToEnd({"/p!", "red.jpg"}, env), 0);
}

TEST_F(Program, FirstInstanceThatNeverAnswersLetsTheLaterStartEnd) {
  Start({"/tray"}, {{"PICORA_TEST_SILENT_CHANNEL", "1"}});
  ASSERT_TRUE(WaitFor("started 1"));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunToEnd({"x.jpg"}, {{"PICORA_HANDOVER_TIMEOUT_MS", "300"}}), 1);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, 300ms);
  EXPECT_LT(waited, 10s);
}

TEST_F(Program, StalledLocalConnectionsNeverCostALaterStartItsArguments) {
  QProcess* first = Start({"/tray"});
  ASSERT_TRUE(WaitFor("started 1"));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, app::InstanceSocketPath().c_str());
  std::vector<int> stalled;
  for (int i = 0; i < 18; ++i) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    stalled.push_back(fd);
  }
  EXPECT_EQ(RunToEnd({"/tray"}), 0);
  EXPECT_TRUE(WaitFor("dispatch [cmd-line(\"/tray\")]"));
  for (int fd : stalled) ::close(fd);
  EXPECT_EQ(RunToEnd({"/kill"}), 0);
  EXPECT_TRUE(Ends(first));
}

// A FIFO named like a picture, among real pictures: listing, scanning and thumbnails pass
// it by, and "/kill" ends the program (a reader opening the FIFO would wait for a writer for
// ever).
TEST_F(Program, FifoNamedLikeAPictureNeverHoldsTheProgram) {
  const fs::path folder = dir / "pictures";
  fs::create_directories(folder);
  fs::copy_file(picora::test::DataPath("metadata/exif.jpg"), folder / "a.jpg");
  ASSERT_EQ(::mkfifo((folder / "x.jpg").c_str(), 0600), 0);
  fs::copy_file(picora::test::DataPath("metadata/plain.jpg"), folder / "z.jpg");
  QProcess* first = Start({folder.string()});
  ASSERT_TRUE(WaitFor("started 1"));
  ASSERT_TRUE(WaitFor("job finished"));
  EXPECT_EQ(RunToEnd({"/kill"}), 0);
  EXPECT_TRUE(Ends(first));
}

TEST_F(Program, KillAloneEndsAtOnceWithoutStarting) {
  EXPECT_EQ(RunToEnd({"/kill"}), 0);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(Program, OnlyTheFirstInstanceRemovesTemporarySounds) {
  QProcess* first = Start({"/tray"});
  ASSERT_TRUE(WaitFor("started 1"));
  const std::string sound = platform::GetTempPath() + "Zav3.wav";
  picora::test::WriteFile(sound, "RIFF");
  EXPECT_EQ(RunToEnd({"/tray"}), 0);  // a later start ends without touching them
  ASSERT_TRUE(WaitFor("dispatch [cmd-line(\"/tray\")]"));
  EXPECT_TRUE(fs::exists(sound));
  EXPECT_EQ(RunToEnd({"/kill"}), 0);
  ASSERT_TRUE(Ends(first));
  EXPECT_FALSE(fs::exists(sound));
}

}  // namespace
